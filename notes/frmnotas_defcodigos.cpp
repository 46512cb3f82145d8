#include "notes/frmnotas_defcodigos.h"

#include "core/aborta.h"
#include "core/documentos.h"
#include "core/formularios.h"
#include "core/numerosdatas.h"
#include "core/textos.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

void CompletaPaginasCodigos(QStringList& codigos, QStringList& descricoes, QStringList& quantidades,
                            QStringList& valores) {
    while (codigos.size() % 10 != 0) {
        codigos << QString();
        descricoes << QString();
        quantidades << QString();
        valores << QString();
    }
}

std::vector<LinhaCodigoImportado> LinhasPaginaCodigos(const QStringList& codigos,
                                                      const QStringList& descricoes,
                                                      const QStringList& quantidades,
                                                      const QStringList& valores, int pagina, int itens) {
    std::vector<LinhaCodigoImportado> linhas;
    for (int n = 1; n <= 10; ++n) {
        const int i = (pagina - 1) * 10 + n - 1;
        LinhaCodigoImportado l;
        // Rows past the items stay empty, their number too.
        if (i >= 0 && i < itens && i < codigos.size()) {
            l.item = ZerosEsquerda(i + 1, 3);
            l.codigo = codigos.at(i);
            l.descricao = descricoes.value(i);
            l.quantidade = quantidades.value(i);
            l.valor = valores.value(i);
        }
        linhas.push_back(l);
    }
    return linhas;
}

bool PedeCodigosDoEmitente(const QString& cnpjEmitente, const QString& cnpjEmpresa) {
    return NormalizaCPFCNPJ(cnpjEmitente).left(8) != NormalizaCPFCNPJ(cnpjEmpresa).left(8);
}

TfrmNotas_DefCodigos::TfrmNotas_DefCodigos(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmNotas_DefCodigos"));
    setWindowTitle(QStringLiteral("Códigos dos Ítens"));
    auto* tudo = new QVBoxLayout(this);
    auto* titulo =
        new QLabel(QStringLiteral("Informe os códigos correspondentes para cada ítem da nota fiscal:"), this);
    titulo->setObjectName(QStringLiteral("labTitulo"));
    tudo->addWidget(titulo);
    auto* g = new QGridLayout;
    tudo->addLayout(g);
    const char* titulos[] = {"",           "Código Nota",    "Descrição Nota",
                             "Quantidade", "Valor Unitário", "Código Zorb"};
    for (int c = 0; c < 6; ++c)
        g->addWidget(new QLabel(QString::fromUtf8(titulos[c]), this), 0, c);
    const auto rotulo = [this](const char* prefixo, int n, bool direita) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(prefixo) + QString::number(n));
        if (direita) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    for (int i = 0; i < 10; ++i) {
        const int n = i + 1;
        labI[i] = rotulo("labI", n, false);
        labC[i] = rotulo("labC", n, false);
        labD[i] = rotulo("labD", n, false);
        labQ[i] = rotulo("labQ", n, true);
        labV[i] = rotulo("labV", n, true);
        edtC[i] = new QLineEdit(this);
        edtC[i]->setObjectName(QStringLiteral("edtC") + QString::number(n));
        edtC[i]->setMaxLength(20);
        BitBtn[i] = new QPushButton(this);
        BitBtn[i]->setObjectName(QStringLiteral("BitBtn") + QString::number(n));
        BitBtn[i]->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
        BitBtn[i]->setAutoDefault(false);
        QWidget* linha[] = {labI[i], labC[i], labD[i], labQ[i], labV[i], edtC[i], BitBtn[i]};
        for (int c = 0; c < 7; ++c)
            g->addWidget(linha[c], n, c);
    }
    g->setColumnStretch(2, 1);
    cmdOk = new QPushButton(QStringLiteral("Confirmar"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdC = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdC->setObjectName(QStringLiteral("cmdC"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdOk);
    botoes->addWidget(cmdC);
    tudo->addLayout(botoes);
    // Both close; the import reads the typed codes of a confirmed dialog.
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdC, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmNotas_DefCodigos::FormActivate() {
    const int itens = static_cast<int>(strCodigosL.size());
    CompletaPaginasCodigos(strCodigosL, strDescricoesL, strQuantidadesL, strValoresL);
    paginas = static_cast<int>(strCodigosL.size() / 10);
    paginaAtual = 1;
    const std::vector<LinhaCodigoImportado> linhas =
        LinhasPaginaCodigos(strCodigosL, strDescricoesL, strQuantidadesL, strValoresL, paginaAtual, itens);
    for (int i = 0; i < 10; ++i) {
        labI[i]->setText(linhas[i].item);
        labC[i]->setText(linhas[i].codigo);
        labD[i]->setText(linhas[i].descricao);
        labQ[i]->setText(linhas[i].quantidade);
        labV[i]->setText(linhas[i].valor);
    }
}

void TfrmNotas_DefCodigos::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (ativado_) return;
    ativado_ = true;
    ExecutaProtegido([this] { FormActivate(); });
}

QStringList MostraCodigosItensImportados(const QStringList& codigos, const QStringList& descricoes,
                                         const QStringList& quantidades, const QStringList& valores) {
    // Codes typed and then thrown away would leave the import unable to match a single item.
    QStringList proprios;
    AbreFormModal(QStringLiteral("TfrmNotas_DefCodigos"), {}, [&](QDialog& d) {
        auto* f = qobject_cast<TfrmNotas_DefCodigos*>(&d);
        if (!f) return;
        f->strCodigosL << codigos;
        f->strDescricoesL << descricoes;
        f->strQuantidadesL << quantidades;
        f->strValoresL << valores;
        const int itens = static_cast<int>(codigos.size());
        QObject::connect(f, &QDialog::accepted, f, [f, itens, &proprios] {
            for (int i = 0; i < 10 && i < itens; ++i) {
                const QString codigo = f->edtC[i]->text().trimmed();
                if (codigo.isEmpty()) break;
                proprios << codigo;
            }
        });
    });
    return proprios;
}

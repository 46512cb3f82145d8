#include "notes/pendencias.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/formularios.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"

#include <QFont>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr qint64 MsPorDia = 86400000;

const Moeda Bloqueio = Moeda(100);
const Moeda Aviso = Moeda(30);

// A weight of `fator` points per day of age beyond `carencia` days, to the nearest ten-thousandth
// (halves away from zero); never negative.
Moeda Peso(int fator, const QDateTime& agora, const QDateTime& data, int carencia) {
    if (!data.isValid()) return Moeda();
    const qint64 ms = data.msecsTo(agora) - carencia * MsPorDia;
    if (ms <= 0) return Moeda();
    const __int128 numerador = static_cast<__int128>(fator) * ms * Moeda::Escala;
    return Moeda::DeBruto(static_cast<std::int64_t>((numerador + MsPorDia / 2) / MsPorDia));
}

// "#0.0" and "#0.00" with the decimal comma of the screens.
QString Decimal(Moeda valor, int casas) {
    return valor.Texto(casas).replace(u'.', u',');
}

int MesCorrido(QDate d) {
    return d.year() * 12 + d.month();
}

struct Fonte {
    QString rotulo;
    QString consulta;
    bool ehOrcamento;
};

const Fonte Fontes[] = {
    {QStringLiteral("Orça    "),
     QStringLiteral("select not_id,not_dh,not_num,fis_cfop,cf_nome,not_vtotal from notas a where "
                    "not_situacao=\"O\" order by not_dh"),
     true},
    {QStringLiteral("Nota    "),
     QStringLiteral("select not_id,not_dh,not_num,fis_cfop,cf_nome,not_vtotal from notas where "
                    "not_situacao=\"N\" and not_dh_c is null and not_lan_emi=\"E\" and not_status_xml is not "
                    "null and not_status_xml<>3"),
     false},
    {QStringLiteral("Estoque "),
     QStringLiteral("select not_id,not_dh,not_num,fis_cfop,cf_nome,not_vtotal from notas where "
                    "not_situacao=\"N\" and coalesce(not_posicao,\"\")<>\"T\" and not_dh_c is null and "
                    "not_auditoria is null and est_id>0 and not_dh>=") +
         DataSQL(QDate(2020, 1, 1)),
     false},
};

QString Linha(const QString& rotulo, TZorbQuery& q, Moeda peso) {
    const QDateTime data = q.Fields(1).AsDateTime();
    return rotulo + AlinhaDireita(q.Fields(0).AsString().trimmed(), 9) + QStringLiteral("  ") +
           PreencheDireita(data.isValid() ? FormataData(data.date()) : QString(), 10, u' ') + u' ' +
           AlinhaDireita(q.Fields(2).AsString().trimmed(), 9) + QStringLiteral("  ") +
           PreencheDireita(q.Fields(3).AsString().trimmed(), 4, u' ') + QStringLiteral("  ") +
           PreencheDireita(q.Fields(4).AsString().trimmed(), 30, u' ') + u' ' +
           AlinhaDireita(Decimal(q.Fields(5).AsMoeda(), 2), 10) + QStringLiteral("  ") +
           AlinhaDireita(Decimal(peso, 1), 7) + u'%';
}

bool EstacaoPedidoAutomatico() {
    QStringList linhas;
    CarregaArquivoLista(plataforma::ArquivoPastaExecutavel(ArquivoPedidoAutomatico), linhas);
    for (const QString& l : linhas)
        if (!l.trimmed().isEmpty()) return true;
    return false;
}

void MostraLista(const QStringList& linhas) {
    AbreFormModal([&]() -> std::unique_ptr<QDialog> {
        auto f = std::make_unique<TfrmNfePendente>();
        f->Preenche(linhas);
        return f;
    });
}

} // namespace

TfrmNfePendente::TfrmNfePendente(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("TfrmNfePendente"));
    setWindowTitle(QStringLiteral("Informativo de Notas Pendentes"));
    lbx = new QListWidget(this);
    lbx->setObjectName(QStringLiteral("lbx"));
    QFont fonte(QStringLiteral("Courier New"));
    fonte.setStyleHint(QFont::Monospace);
    fonte.setFixedPitch(true);
    fonte.setBold(true);
    fonte.setPixelSize(16);
    lbx->setFont(fonte);
    lbx->setStyleSheet(QStringLiteral("QListWidget { background-color: yellow; color: black; }"));
    cmdFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    cmdFechar->setObjectName(QStringLiteral("cmdFechar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdFechar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(lbx);
    tudo->addLayout(botoes);
    resize(1100, 600);
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmNfePendente::Preenche(const QStringList& linhas) {
    lbx->clear();
    lbx->addItems(linhas);
}

Moeda NfePendente(bool lista) {
    if (!InterruptorEmpresa(InterruptorIndicePendencias, CNPJEmpresa)) return Moeda();
    if (EstacaoPedidoAutomatico()) return Moeda();
    return NfePendenteEm(AgoraEmpresa(), lista);
}

Moeda NfePendenteEm(const QDateTime& agora, bool lista) {
    if (!InterruptorEmpresa(InterruptorIndicePendencias, CNPJEmpresa)) return Moeda();
    if (EstacaoPedidoAutomatico()) return Moeda();
    QStringList linhas;
    if (lista)
        linhas << QString()
               << QStringLiteral(
                      "Tipo           ID  Data          Numero  CFOP  Destinatario                      "
                      "  Valor  Bloqueio")
               << QString();
    Moeda total;
    for (const Fonte& fonte : Fontes) {
        TNQuery q(fonte.consulta);
        for (; !q.Eof(); q.Next()) {
            const QDateTime data = q.Fields(1).AsDateTime();
            Moeda peso;
            if (fonte.ehOrcamento) {
                peso = Peso(2, agora, data, 3);
            } else {
                // A note left from an earlier month weighs double.
                const bool mesAnterior = data.isValid() && MesCorrido(data.date()) < MesCorrido(agora.date());
                peso = Peso(mesAnterior ? 16 : 8, agora, data, 0);
            }
            total += peso;
            if (lista && (!fonte.ehOrcamento || peso > Moeda())) linhas << Linha(fonte.rotulo, q, peso);
        }
    }
    // Over the weekend nobody can fix the notes: the block waits for Monday.
    const QString dia = DiaDaSemana(agora.date());
    if (total >= Bloqueio && (dia == QStringLiteral("Sábado") || dia == QStringLiteral("Domingo")))
        total = Moeda::DeBruto(999000);
    if (lista) {
        linhas << QString()
               << AlinhaDireita(QStringLiteral("Bloqueio total: "), 90) +
                      AlinhaDireita(Decimal(total, 1), 7) + u'%';
        const QString suporte =
            QStringLiteral("Caso não consiga resolver o problema, entre em contato com o suporte.");
        if (total >= Bloqueio)
            linhas << QString()
                   << QStringLiteral(
                          "Atenção, o \"bloqueio total\" atingiu \"100%\". Não será possível transmitir "
                          "novas notas fiscais. ")
                   << QString() << suporte;
        else if (total >= Aviso)
            linhas << QString() << QStringLiteral("Atenção, o \"bloqueio total\" atingiu \"30%\".")
                   << QString() << suporte;
        MostraLista(linhas);
    }
    return total;
}

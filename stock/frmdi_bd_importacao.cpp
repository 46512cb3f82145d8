// The import declaration screen's imports (the extract text, the declaration sheet, codes guessed from
// the descriptions) and its calculation spreadsheet. The rules are stock/di_texto.h, stock/di_planilha.h
// and stock/di_relatorio.h.
#include "core/aborta.h"
#include "core/dialogos.h"
#include "core/transacao_banco.h"
#include "core/zorbdbgrid.h"
#include "stock/declaracoes_importacao.h"
#include "stock/di_planilha.h"
#include "stock/di_relatorio.h"
#include "stock/di_texto.h"
#include "stock/frmdi_bd.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

void TfrmDI_BD::ImportarDInovo1Click() {
    QStringList texto;
    if (!PedeStringList(QStringLiteral("Informe o texto:"), texto)) return;
    ImportaTextoDI(texto);
}

bool TfrmDI_BD::ImportaTextoDI(const QStringList& texto) {
    DI::DeclaracaoTexto di;
    QString erro;
    if (!DI::LeTextoDI(texto, di, erro)) return false;
    // A calculated declaration holds the values its notes were built from.
    if (!di.nova && DI::Calculada(di_id)) {
        MostraMensagem(QStringLiteral("Esta DI já foi calculada e não recebe o texto importado. Abra a DI "
                                      "antes de importar nela, ou importe um texto com a linha "
                                      "\"Declaração:\" para criar uma nova."));
        return false;
    }
    const int anterior = di_id;
    int falho = -1;
    // A new declaration, its header and its additions in one operation that claims it still open: a
    // refusal leaves no empty declaration behind. The header's own checks report bad values; the
    // additions are read all the same.
    const bool gravou = EmTransacao([&](TransacaoBanco&) {
        if (di.nova) {
            CarregaDI(DI::NovaDI());
            edtDI->setText(di.numero);
            if (di.data.isValid()) edtD->setDate(di.data);
        }
        const auto poe = [](QLineEdit* e, const std::optional<double>& v) {
            if (v) e->setText(DI::TextoCampo(*v));
        };
        poe(edtP, di.peso);
        poe(edtF, di.frete);
        poe(edtS, di.seguro);
        poe(edtV, di.vmld);
        poe(edtPis, di.pis);
        poe(edtCof, di.cofins);
        poe(edtC, di.taxa);
        poe(edtCap, di.capatazia);
        poe(edtSis, di.siscomex);
        if (!DI::GravaNaDIAberta(QString::number(di_id), [&](TransacaoBanco& t) {
                falho = DI::SalvaCabecalho(t, lida_, CamposDaTela());
                if (!DI::InsereAdicoesTexto(di_id, di.adicoes)) throw AbortaSilencioso{};
            }))
            throw AbortaSilencioso{};
    });
    if (!gravou) {
        // Refused and told: the declaration as it now stands (the one shown before, for a new one).
        di_id = anterior;
        Recarrega();
        return false;
    }
    if (falho < 0) {
        lida_ = DI::DILida(di_id);
        cmdS->setEnabled(false);
    }
    AbreAdicoes();
    if (grdA->model() && grdA->model()->rowCount() > 0)
        grdA->setCurrentIndex(grdA->model()->index(grdA->model()->rowCount() - 1, 0));
    return true;
}

bool TfrmDI_BD::GravaPlanilha(const QString& arquivo) {
    const bool gravou = DI::GravaPlanilhaDI(di_id, arquivo);
    AbreAdicoes();
    return gravou;
}

void TfrmDI_BD::GerarPlanilhodaDIparapreenchimento1Click() {
    QString arquivo = QStringLiteral("c:\\tempzorb\\") + DI::NomePlanilhaDI(edtDI->text());
    if (!PedeTexto(QStringLiteral("Salvar a Planilha da DI (*.csv) como:"), arquivo) ||
        arquivo.trimmed().isEmpty())
        return;
    if (!arquivo.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) arquivo += QStringLiteral(".csv");
    GravaPlanilha(arquivo.trimmed());
}

bool TfrmDI_BD::ImportaPlanilha(const QString& arquivo) {
    const bool importou = DI::ImportaPlanilhaDI(di_id, arquivo);
    AbreAdicoes();
    return importou;
}

void TfrmDI_BD::GerarPlanilhodaDIparapreenchimento2Click() {
    QString arquivo = QStringLiteral("c:\\tempzorb\\");
    if (!EscolheArquivo(QStringLiteral("Arquivo CSV (*.csv)"), arquivo) || arquivo.trimmed().isEmpty())
        return;
    ImportaPlanilha(arquivo);
}

void TfrmDI_BD::entaridentificarcdigospeladescrio1Click() {
    DI::IdentificaCodigosPelaDescricao(di_id);
    AbreAdicoes();
}

void TfrmDI_BD::cmdRClick() {
    if (SITUACAO != u'F') return;
    DI::GeraPlanilhaCalculo(di_id, {edtDI->text(), edtD->date(), edtC->text(), edtSis->text(), edtP->text(),
                                    edtF->text(), edtS->text(), edtCap->text()});
}

// The lot screen's redefinitions of the selected lot: customer, notes, document, alpha code, validity
// and lot dates, label remarks, product, service cost and the detailed notes.
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/frm2obs.h"
#include "production/frmproducao1.h"
#include "production/lotes_alteracoes.h"
#include "production/lotes_apoio.h"
#include "taxrules/bloqueio_fiscal.h"

#include <QHeaderView>

#include <functional>
#include <vector>

namespace {

constexpr int DireitoAdministrador = 0;
constexpr int DireitoAlteraLotes = 18; // USU_IA_PROD
constexpr int TamanhoAlpha = 20;       // LOP_ALPHA

bool Administrador() {
    return TemDireito(DireitoAdministrador);
}

QString Texto(const QSqlRecord& r, const char* campo) {
    const QVariant v = r.value(QLatin1String(campo));
    return v.isNull() ? QString() : v.toString().trimmed();
}

// `coluna` holding the value the screen showed (`lido`), for a claim: a text as trimmed (empty and NULL
// alike), a number to the fourth decimal, a moment to the millisecond.
QString ComoLido(const QString& coluna, const QVariant& lido) {
    if (lido.typeId() == QMetaType::QString)
        return QStringLiteral("coalesce(trim(") + coluna + QStringLiteral("),\"\")=") +
               TextoSQL(lido.toString().trimmed());
    if (lido.isNull() || !lido.isValid()) return coluna + QStringLiteral(" is null");
    if (lido.typeId() == QMetaType::QDateTime)
        return coluna + QStringLiteral("=cast(") +
               Aspas(lido.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))) +
               QStringLiteral(" as timestamp)");
    return QStringLiteral("abs(") + coluna + u'-' + NumeroSQL(lido.toDouble()) + QStringLiteral(")<0.00005");
}

// A column the user changed: the new value as SQL and the value the screen showed.
struct Campo {
    QString coluna;
    QString valor;
    QVariant lido;
};

// The changed columns in one transaction, each claimed on the value the screen showed; `soAberto`: also
// only while the lot is open. Another workstation's change meanwhile is told and nothing is written; its
// write of the lot at the same instant (a reservation) only makes this one start over.
// `junto`: more of the same operation, after the fields.
bool GravaCampos(int lop_id, const std::vector<Campo>& campos, bool soAberto = false,
                 const std::function<void(TransacaoBanco&)>& junto = {}) {
    if (campos.empty()) return true;
    return EmTransacaoRepetindo([&](TransacaoBanco& t) {
        if (soAberto) ReivindicaLoteAberto(t, lop_id);
        for (const Campo& c : campos)
            t.Reivindica(QStringLiteral("update lotep set %1=%2 where lop_id=%3 and %4")
                             .arg(c.coluna, c.valor, QString::number(lop_id), ComoLido(c.coluna, c.lido)),
                         MsgLoteAlteradoOutraEstacao);
        if (junto) junto(t);
    });
}

bool GravaCampo(int lop_id, const char* coluna, const QString& valor, const QVariant& lido,
                bool soAberto = false, const std::function<void(TransacaoBanco&)>& junto = {}) {
    return GravaCampos(lop_id, {{QLatin1String(coluna), valor, lido}}, soAberto, junto);
}

// A confirmed lot stops the change: for everyone, or (`administradorSegue`) for all but administrators,
// who go on after the same message.
bool RecusaConfirmado(int lop_id, bool administradorSegue) {
    if (SituacaoGravadaLote(lop_id) != LoteCodigos::Confirmado) return false;
    if (administradorSegue && Administrador()) {
        MostraMensagem(QStringLiteral("Este lote já foi confirmado."));
        return false;
    }
    MostraMensagem(QStringLiteral("Este lote já foi confirmado."));
    return true;
}

// The validity rule skips the message for administrators altogether.
bool RecusaConfirmadoSalvoAdministrador(int lop_id) {
    if (Administrador()) return false;
    return RecusaConfirmado(lop_id, false);
}

QDateTime DataDoCampo(const QSqlRecord& r, const char* campo) {
    const QVariant v = r.value(QLatin1String(campo));
    return v.isNull() ? DataHoraServidor : v.toDateTime();
}

} // namespace

QSqlRecord TfrmProducao1::LoteAtual() const {
    return queItem->record(grd->currentIndex().row());
}

void TfrmProducao1::ReselecionaLote(int lop_id) {
    CarregaLotes(true);
    int linha = Linhas() - 1;
    while (linha > 0 && queItem->record(linha).value(QStringLiteral("LOP_ID")).toInt() != lop_id)
        --linha;
    // A new date may have taken the lot out of the view's period: the view follows the lot.
    if (linha < 0 || queItem->record(linha).value(QStringLiteral("LOP_ID")).toInt() != lop_id) {
        LocalizaLote(lop_id);
        grd->setFocus();
        return;
    }
    grd->setCurrentIndex(queItem->index(linha, grd->horizontalHeader()->logicalIndex(0)));
    CarregaItens();
    grd->setFocus();
}

void TfrmProducao1::RedefinirCliente1Click() {
    if (Linhas() == 0 || !TestaDireito(DireitoAlteraLotes)) return;
    const int lote = LoteSelecionado();
    const QVariant lido = LoteAtual().value(QStringLiteral("P_ID"));
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja redefinir o cliente desse lote de produção?"),
                    FocoNao))
        return;
    int p_id = 0;
    if (LocalizaCliente(p_id, QStringLiteral("o Cliente:"), QString(), false) != u'L') return;
    if (!ChecaInativoLotes(p_id)) return;
    if (!GravaCampo(lote, "p_id", QString::number(p_id), lido)) return;
    ReselecionaLote(lote);
}

void TfrmProducao1::LimparDefinicaodoCliente1Click() {
    if (Linhas() == 0 || !TestaDireito(DireitoAlteraLotes)) return;
    const int lote = LoteSelecionado();
    if (!PerguntaSN(
            QStringLiteral("Tem certeza que deseja limpar a definição do \rcliente desse lote de produção?"),
            FocoNao))
        return;
    if (!GravaCampo(lote, "p_id", QStringLiteral("null"), LoteAtual().value(QStringLiteral("P_ID")))) return;
    ReselecionaLote(lote);
}

void TfrmProducao1::ObservacoesdoLotedeProducao1Click() {
    if (Linhas() == 0 || !TestaDireito(DireitoAlteraLotes)) return;
    const int lote = LoteSelecionado();
    const QSqlRecord r = LoteAtual();
    QString obs = Texto(r, "LOP_OBS");
    QString obs2 = Texto(r, "LOP_OBS2");
    if (!Pede2Obs(QStringLiteral("Observações:"), obs, obs2)) return;
    std::vector<Campo> mudados;
    if (obs != Texto(r, "LOP_OBS"))
        mudados.push_back(
            {QStringLiteral("lop_obs"), TextoSQL(obs.left(100)), r.value(QStringLiteral("LOP_OBS"))});
    if (obs2 != Texto(r, "LOP_OBS2"))
        mudados.push_back(
            {QStringLiteral("lop_obs2"), TextoSQL(obs2.left(100)), r.value(QStringLiteral("LOP_OBS2"))});
    if (!GravaCampos(lote, mudados)) return;
    ReselecionaLote(lote);
}

void TfrmProducao1::DefinirNumerodoDocumentoPCP1Click() {
    if (Linhas() == 0 || !TestaDireito(DireitoAlteraLotes)) return;
    const int lote = LoteSelecionado();
    if (RecusaConfirmado(lote, true)) return;
    Moeda numero;
    const double atual = LoteAtual().value(QStringLiteral("LOP_DOC")).toDouble();
    if (!PedeValor(numero, QStringLiteral("Digite o novo número: "),
                   QStringLiteral("Número de Documento / PCP Inválido"), u'I', atual))
        return;
    if (!GravaCampo(lote, "lop_doc", QString::number(numero.Bruto() / Moeda::Escala),
                    LoteAtual().value(QStringLiteral("LOP_DOC"))))
        return;
    ReselecionaLote(lote);
}

void TfrmProducao1::RedefinirLoteAlpha1Click() {
    if (Linhas() == 0) return;
    const int lote = LoteSelecionado();
    QString alpha = Bdfb->Select_Campo(QStringLiteral("LOP_ALPHA"), QStringLiteral("LOTEP"),
                                       QStringLiteral("LOP_ID"), lote);
    const QVariant lido(alpha);
    if (!PedeTexto(QStringLiteral("Informe o Lote Alpha:"), alpha)) return;
    if (!GravaCampo(lote, "lop_alpha", TextoSQL(alpha.left(TamanhoAlpha)), lido)) return;
    ReselecionaLote(lote);
}

void TfrmProducao1::RedefinirDatadeValidade1Click() {
    if (Linhas() == 0 || !TestaDireito(DireitoAlteraLotes)) return;
    const int lote = LoteSelecionado();
    if (RecusaConfirmadoSalvoAdministrador(lote)) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja alterar a \rdata de validade desse lote?"),
                    FocoNao))
        return;
    QDateTime data = DataDoCampo(LoteAtual(), "LOP_DT_VALIDADE");
    if (!PedeData(QStringLiteral("\r\rDefina a Nova data de validade do lote:"), data)) return;
    if (!DataLoteAceita(data.date())) {
        MostraMensagem(QStringLiteral("Data Inválida."));
        return;
    }
    if (!GravaCampo(lote, "lop_dt_validade", DataSQL(data.date()),
                    LoteAtual().value(QStringLiteral("LOP_DT_VALIDADE")), !Administrador()))
        return;
    ReselecionaLote(lote);
}

void TfrmProducao1::Redefinirobservacoesdasetiquetas1Click() {
    if (Linhas() == 0 || !TestaDireito(DireitoAlteraLotes)) return;
    const int lote = LoteSelecionado();
    const EtiquetasLote lidas = LeEtiquetasLote(lote);
    QString texto1 = lidas.texto1, texto2 = lidas.texto2;
    if (!Pede2Obs(QStringLiteral("Observações das etiquetas:"), texto1, texto2)) return;
    GravaEtiquetasLote(lote, lidas, texto1, texto2);
}

void TfrmProducao1::MudarProdutodoLote1Click() {
    if (Linhas() == 0 || !TestaDireito(DireitoAlteraLotes)) return;
    const int lote = LoteSelecionado();
    if (RecusaConfirmado(lote, false)) return;
    if (!PerguntaSN(
            QStringLiteral("Tem certeza que deseja alterar o Produto montado \rque será produzido nesse lote "
                           "mantendo a estrutura definida atualmente?"),
            FocoNao))
        return;
    const QString atual = Texto(LoteAtual(), "MAT_ID");
    QString produto;
    if (LocalizaMaterial(produto,
                         QStringLiteral("b.mat_pm=\"S\" and b.mat_ativo=\"S\" and not ") +
                             CampoIgualTexto(QStringLiteral("b.mat_id"), atual),
                         QStringLiteral("Escolha o Novo Produto"), false, QString(), 0) != u'L')
        return;
    if (!MudaProdutoLote(lote, produto)) return;
    ReselecionaLote(lote);
}

void TfrmProducao1::AlterarDatadoLote1Click() {
    if (Linhas() == 0 || !TestaDireito(DireitoAlteraLotes)) return;
    const int lote = LoteSelecionado();
    if (RecusaConfirmadoSalvoAdministrador(lote)) return;
    if (!LoteNoPeriodoAberto(lote)) return;
    // As it was when asked: a change on another workstation meanwhile is refused by the claims below.
    const bool confirmado = SituacaoGravadaLote(lote) == LoteCodigos::Confirmado;
    // Its production and its stock movements go together: a cancelled lot's reversal stays where it was
    // made.
    if (confirmado && !LoteAtual().value(QStringLiteral("LOP_DATA_C")).isNull()) {
        MostraMensagem(QStringLiteral("Este lote foi cancelado. A data dele não pode ser alterada."));
        return;
    }
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja alterar a \rdata desse lote?"), FocoNao)) return;
    QDateTime data = DataDoCampo(LoteAtual(), "LOP_DATA");
    if (!PedeData(QStringLiteral("\r\rDefina a Nova data do lote:"), data)) return;
    if (!DataLoteAceita(data.date())) {
        MostraMensagem(QStringLiteral("Data Inválida."));
        return;
    }
    // A confirmed lot is not moved into a filed month either.
    if (confirmado && !PeriodoFiscalAberto(data)) return;
    const auto movimentos = [&](TransacaoBanco& t) {
        if (confirmado) MovimentosAcompanhamDataLote(t, lote, data.date());
    };
    if (!GravaCampo(lote, "lop_data", DataSQL(data.date()), LoteAtual().value(QStringLiteral("LOP_DATA")),
                    !confirmado, movimentos))
        return;
    ReselecionaLote(lote);
}

void TfrmProducao1::LimparNmerodoDocumentoPCP1Click() {
    if (Linhas() == 0 || !TestaDireito(DireitoAlteraLotes)) return;
    const int lote = LoteSelecionado();
    if (RecusaConfirmado(lote, true)) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja limpar o \rnúmero do documento / PCP?"), FocoNao))
        return;
    if (!GravaCampo(lote, "lop_doc", QStringLiteral("null"), LoteAtual().value(QStringLiteral("LOP_DOC"))))
        return;
    ReselecionaLote(lote);
}

void TfrmProducao1::Definircustodoserviounitario1Click() {
    if (Linhas() == 0 || !TestaDireito(DireitoAlteraLotes)) return;
    const int lote = LoteSelecionado();
    if (RecusaConfirmado(lote, false)) return;
    Moeda custo;
    const double atual = LoteAtual().value(QStringLiteral("LOP_CUSTO_SERV_UNIT")).toDouble();
    // A cancelled prompt keeps the cost the lot has.
    if (!PedeValor(custo, QStringLiteral("Informe um custo de serviço de fabricação unitário: "),
                   QStringLiteral("Valor Inválido"), u'F', atual))
        return;
    if (custo < Moeda()) return;
    if (GravaCampo(lote, "lop_custo_serv_unit", NumeroSQL(custo.ParaDouble()),
                   LoteAtual().value(QStringLiteral("LOP_CUSTO_SERV_UNIT")), true))
        LocalizaLote(lote);
}

void TfrmProducao1::ObservaesExtra1Click() {
    if (Linhas() == 0) return;
    MostraObservacoes(u'1', LoteSelecionado(), !TemDireito(DireitoAlteraLotes));
}

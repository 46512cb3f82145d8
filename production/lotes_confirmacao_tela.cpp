// The lot screen's "Confirmar": the checks before anything is written, then the lot marked confirmed,
// its stock moved, its serials settled and its movements audited.
#include "core/antes_de_confirmar.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/frm2obs.h"
#include "production/frmproducao1.h"
#include "production/lotes_alteracoes.h"
#include "production/lotes_confirmacao.h"
#include "production/lotes_criacao.h"
#include "production/lotes_posse.h"
#include "production/lotes_quantidade.h"
#include "production/lotes_reserva.h"
#include "production/numeros_serie.h"
#include "shell/autorizacao_administrador.h"
#include "shell/menuprincipal.h"
#include "stock/compromissos.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"

#include <QHeaderView>
#include <QSqlRecord>

namespace {

constexpr int DireitoConfirmaLotes = 20; // USU_CONFIRM_L

const QString LoteJaConfirmado = QStringLiteral("Este lote já foi confirmado.");

QString Texto(const QSqlRecord& r, const char* campo) {
    const QVariant v = r.value(QLatin1String(campo));
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Every component, or the product of a dismantling lot, must be free in the normal stock.
bool EstoqueSuficiente(int lote, Moeda lop_quant, const QString& produto) {
    if (lop_quant <= Moeda()) {
        if (Moeda(TdmoB::SaldoLinhaMontagem(produto)) <=
            TdmoB::SaldoEstoque(TdmoB::mat_pk(produto), TdmoB::EstoqueNormal))
            return true;
        MostraMensagem(MsgSemEstoque + QStringLiteral(" o ítem \"") + produto + u'-' +
                       TdmoB::MATDESCRICAO(produto) + QStringLiteral("\".\rLote não confirmado."));
        return false;
    }
    QStringList codigos;
    Bdfb->Consulta_Em_StringList(QStringLiteral("select distinct mat_id from itemlp where lop_id=") +
                                     QString::number(lote) + QStringLiteral(" order by mat_id"),
                                 &codigos);
    QStringList faltas;
    for (const QString& codigo : codigos) {
        const Moeda disponivel = DisponivelEstoqueNormal(codigo);
        if (disponivel < Moeda(0))
            faltas << QStringLiteral("   ") + codigo + QStringLiteral(" - ") + TdmoB::MATDESCRICAO(codigo) +
                          QStringLiteral(", falta(m) ") + FormataValorMilhar(-disponivel);
    }
    if (faltas.isEmpty()) return true;
    MostraMensagem(MsgSemEstoque + QStringLiteral(" o(s) seguinte(s) ítem(ns):") + u'\r' +
                   faltas.join(u'\r'));
    return false;
}

} // namespace

void ConfirmarLote(TfrmProducao1& f) {
    if (!TestaDireito(DireitoConfirmaLotes) || f.Linhas() == 0) return;
    const QSqlRecord r = f.queItem->record(f.grd->currentIndex().row());
    const int lote = r.value(QStringLiteral("LOP_ID")).toInt();
    const Moeda lop_quant = QuantidadeLida(r.value(QStringLiteral("LOP_QUANT")));
    const QString produto = Texto(r, "MAT_ID");
    const QString situacaoAntes = SituacaoGravadaLote(lote);
    if (situacaoAntes == LoteCodigos::Confirmado) {
        MostraMensagem(LoteJaConfirmado);
        return;
    }
    // A fraction of a serial-controlled product, whichever way the lot got it or is confirmed, never
    // enters a stock.
    if (!QuantidadeLoteAceita(produto, lop_quant)) return;
    if (!Texto(r, "LOP_POSSE").isEmpty()) {
        // A lot in another party's possession is confirmed through its process stock.
        ConfirmaLoteIndustrializacao(f);
        return;
    }
    // Decided from the list: the company's own lot, its own stock moves.
    const QString posse;
    // Recorded by the confirmation's write.
    std::optional<Autorizacao> autorizacao;
    if (lop_quant > Moeda()) {
        if (!ConfereNumerosSerieLote(lote)) {
            MostraMensagem(QStringLiteral("Os Números de Série não foram definidos corretamente."));
            autorizacao = PedeAutorizacao(OperacaoGuardada::ConfirmarLoteSemSeries,
                                          QStringLiteral("Lote ") + QString::number(lote));
            if (!autorizacao) return;
        }
        if (!PerguntaSN(
                QStringLiteral("Este evento fará a saída dos componentes \re a entrada dos produtos "
                               "acabados no estoque.\r\rTem certeza que deseja confirmar este lote de "
                               "produção?"),
                FocoNao))
            return;
    } else if (!PerguntaSN(QStringLiteral("Este evento fará a saída dos produtos acabados \re a entrada dos "
                                          "componentes no estoque. \r\rTem certeza que deseja confirmar este "
                                          "lote de produção?"),
                           FocoNao)) {
        return;
    }
    // Another workstation may have given the lot to another party while the question was up.
    if (!PosseLoteConfere(lote, posse)) {
        f.LocalizaLote(lote);
        return;
    }
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from itemlp where lop_id=") +
                            QString::number(lote)) == u"0") {
        MostraMensagem(QStringLiteral(
            "Os componentes desse lote de produção não foram definidos.\rLote não confirmado."));
        return;
    }
    if (lop_quant > Moeda() && SituacaoSeparacaoLote(lote) != u'S') {
        {
            // A save before the confirmation: the authorization waits for the confirmation's own write.
            const EscritaForaDaOperacao preparo(*Bdfb);
            f.SepararTodooLoteClick();
        }
        // The separation refuses a lot another party took meanwhile without a word.
        if (!PosseLoteConfere(lote, posse) || SituacaoSeparacaoLote(lote) != u'S') return;
    }
    QString obs1 = Texto(r, "LOP_OBS"), obs2 = Texto(r, "LOP_OBS2");
    if (!Pede2Obs(QStringLiteral("Observações:"), obs1, obs2)) return;
    if (!EstoqueSuficiente(lote, lop_quant, produto)) return;

    Moeda custo;
    if (!ConfirmaComEstoque(lote, posse, lop_quant, obs1, obs2, [&custo](TransacaoBanco& t, int l) {
            return MovimentaConfirmacaoLote(t, l, custo);
        })) {
        f.LocalizaLote(lote);
        return;
    }
    AuditaEstoqueLote(lote);

    f.DefineVisao(VisaoLotes::Confirmados);
    f.CarregaLotes(true);
    int linha = f.Linhas() - 1;
    while (linha > 0 && f.queItem->record(linha).value(QStringLiteral("LOP_ID")).toInt() != lote)
        --linha;
    if (linha >= 0)
        f.grd->setCurrentIndex(f.queItem->index(linha, f.grd->horizontalHeader()->logicalIndex(0)));
    f.CarregaItens();
}

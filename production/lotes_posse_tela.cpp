// The lot screen's "Posse" menu and the confirmation of a lot in another party's possession: the lot tied
// to an industrialisation process, its components taken from the process stock and its product put
// into it.
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/pede_faixa.h"
#include "core/servicossistema.h"
#include "core/tab_notas.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/frm2obs.h"
#include "production/frmproducao1.h"
#include "production/lotes_alteracoes.h"
#include "production/lotes_confirmacao.h"
#include "production/lotes_posse.h"
#include "production/lotes_quantidade.h"
#include "production/lotes_reserva.h"
#include "production/numeros_serie.h"
#include "shell/autorizacao_administrador.h"
#include "stock/quantidades.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSqlRecord>

#include <limits>

namespace {

constexpr int DireitoConfirmaLotes = 20; // USU_CONFIRM_L

const QString LoteJaConfirmado = QStringLiteral("Este lote já foi confirmado.");
const QString SomenteProprioComSerie =
    QStringLiteral("Somente lotes proprios podem ter definição de Números de Série.");

QString Texto(const QSqlRecord& r, const char* campo) {
    const QVariant v = r.value(QLatin1String(campo));
    return v.isNull() ? QString() : v.toString().trimmed();
}

int ProcessoDoLote(int lote) {
    return Bdfb
        ->SelectUmValor(QStringLiteral("select coalesce(ind_processo,0)from lotep where lop_id=") +
                        QString::number(lote))
        .toInt();
}

// The view chosen, the list reloaded and the lot found stepping back from the newest row.
void Reseleciona(TfrmProducao1& f, VisaoLotes visao, int lote) {
    f.DefineVisao(visao);
    f.CarregaLotes(true);
    int linha = f.Linhas() - 1;
    while (linha > 0 && f.queItem->record(linha).value(QStringLiteral("LOP_ID")).toInt() != lote)
        --linha;
    if (linha >= 0)
        f.grd->setCurrentIndex(f.queItem->index(linha, f.grd->horizontalHeader()->logicalIndex(0)));
    f.CarregaItens();
    f.grd->setFocus();
}

// Ties the lot to a process of its person chosen or typed by the user; false when nothing was tied.
bool VinculaProcesso(TfrmProducao1& f, int lote, const QString& posse, int p_id) {
    int processo = 0;
    const QString busca =
        QStringLiteral("select ind_processo,\"ID Nota: \"||coalesce(cast(not_id as varchar(12)),\"\")||\"  "
                       "CFOP: \"||coalesce(cast(ind_cfop as varchar(12)),\"\") as descricao from "
                       "industrializacao_pro where ind_situacao=\"A\" and p_id=") +
        QString::number(p_id);
    if (Localiza2(processo, Bdfb->FDCon, QStringLiteral("IND_PROCESSO"), QStringLiteral("DESCRICAO"), busca,
                  QStringLiteral("Selecione o Processo:"), false) != u'L') {
        if (!PedeInteiroNaFaixa(processo, QStringLiteral("Informe o número do processo:"),
                                QStringLiteral("Número inválido."), 1, std::numeric_limits<int>::max(), 0))
            return false;
    }
    const QString recusa = RecusaProcessoLote(processo, posse, p_id);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa);
        return false;
    }
    // Tied once, to the open lot of the possession chosen from: another workstation may have tied,
    // confirmed or given it otherwise since it was read.
    const bool ligou = EmTransacao([&](TransacaoBanco& t) {
        t.Reivindica(
            QStringLiteral("update lotep set ind_processo=") + QString::number(processo) +
                QStringLiteral(" where lop_id=") + QString::number(lote) +
                QStringLiteral(" and coalesce(ind_processo,0)=0 and lop_situacao is distinct from "
                               "\"C\" and coalesce(lop_posse,\"\")=") +
                TextoSQL(posse),
            QStringLiteral("Este lote foi alterado em outra estação enquanto o processo era escolhido."
                           "\rLote não confirmado."));
    });
    f.LocalizaLote(lote);
    if (!ligou) return false;
    MostraMensagem(QStringLiteral("Processo ") + QString::number(processo) + QStringLiteral(" aceito.\r\r") +
                   TextoPosse(posse) + QStringLiteral(" de \"Serviço de Industrialização."));
    return true;
}

} // namespace

void DefinePosseLote(TfrmProducao1& f, const QString& posse) {
    if (!TestaDireito(DireitoConfirmaLotes) || f.Linhas() == 0) return;
    const int lote = f.LoteSelecionado();
    const QString situacao = SituacaoGravadaLote(lote);
    if (situacao.isEmpty()) return; // deleted meanwhile
    if (situacao == LoteCodigos::Confirmado) {
        MostraMensagem(LoteJaConfirmado);
        return;
    }
    const bool comBens = posse == LoteCodigos::PosseContratacao || posse == LoteCodigos::PossePrestacao;
    if (comBens && SeriesLigadasLote(lote) > 0) {
        MostraMensagem(SomenteProprioComSerie);
        return;
    }
    const QString id = QString::number(lote);
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        // The lot locked and read again: confirmed on another workstation meanwhile, its stock has moved
        // as its own and its possession stays.
        t.Trava(QStringLiteral("update lotep set lop_situacao=lop_situacao where lop_id=") + id);
        const QString agora = SituacaoGravadaLote(lote);
        if (agora.isEmpty()) t.Recusa(MsgRegistroApagadoOutraEstacao);
        if (agora == LoteCodigos::Confirmado) t.Recusa(LoteJaConfirmado);
        // The linked process stays: it is set once, at the first confirmation attempt.
        t.Reivindica(QStringLiteral("update lotep set lop_posse=") +
                         (posse.isEmpty() ? QStringLiteral("null") : TextoSQL(posse)) +
                         QStringLiteral(" where lop_id=") + id +
                         QStringLiteral(" and lop_situacao is distinct from ") +
                         TextoSQL(LoteCodigos::Confirmado),
                     LoteJaConfirmado);
        if (!posse.isEmpty()) {
            // Commitments of the own stock make no sense for goods held under a process.
            TTab_ITEMLP::Update_Lote_Zera_Separacao(lote);
            TTab_ITEMLP::Update_Zera_Reserva(lote);
            AtualizaSituacaoReservaLote(lote);
        }
    });
    if (!gravou) {
        f.LocalizaLote(lote);
        return;
    }
    Reseleciona(f, VisaoLotes::ComPendencia, lote);
}

void ConfirmaLoteIndustrializacao(TfrmProducao1& f) {
    if (f.Linhas() == 0) return;
    const QSqlRecord r = f.queItem->record(f.grd->currentIndex().row());
    const int lote = r.value(QStringLiteral("LOP_ID")).toInt();
    const QString posse = Texto(r, "LOP_POSSE");
    const QString pessoa = Texto(r, "P_ID");
    if (pessoa.isEmpty()) {
        MostraMensagem(QStringLiteral("A pessoa não foi definida."));
        return;
    }
    const Moeda lop_quant = QuantidadeLida(r.value(QStringLiteral("LOP_QUANT")));
    if (lop_quant < Moeda()) {
        MostraMensagem(QStringLiteral("Só lotes próprios podem ser negativos."));
        return;
    }
    if (ProcessoDoLote(lote) == 0 && !VinculaProcesso(f, lote, posse, pessoa.toInt())) return;
    const int processo = ProcessoDoLote(lote);
    if (processo == 0) return;

    if (Bdfb->SelectUmValor(
                QStringLiteral("select count(*)from itemlp where lop_id=") + QString::number(lote) +
                // Whole units are counted rounded; where fractions are the company's
                // units, 0,4 kg reserved is a reservation.
                (QuantidadesFracionadas() ? QStringLiteral(" and (coalesce(ilp_quant_r,0)>0 or "
                                                           "coalesce(ilp_quant_s,0)>0)")
                                          : QStringLiteral(" and (round(coalesce(ilp_quant_r,0))>=1 or "
                                                           "round(coalesce(ilp_quant_s,0))>=1)")))
            .toInt() > 0) {
        MostraMensagem(QStringLiteral("Só lotes próprios podem ter reserva ou separação."));
        return;
    }
    const bool virtual_ = posse == LoteCodigos::PossePrestacaoVirtual;
    // Recorded by the confirmation's write.
    std::optional<Autorizacao> autorizacao;
    if (!virtual_) {
        if (SeriesLigadasLote(lote) > 0) {
            MostraMensagem(SomenteProprioComSerie);
            return;
        }
        if (!PerguntaSN(
                QStringLiteral("Este evento fará a saída dos componentes \re a entrada dos produtos "
                               "acabados.\r\rTem certeza que deseja confirmar este lote de produção?"),
                FocoNao))
            return;
    } else {
        if (!ConfereNumerosSerieLote(lote)) {
            MostraMensagem(QStringLiteral("Os Números de Série não foram definidos corretamente."));
            autorizacao = PedeAutorizacao(OperacaoGuardada::ConfirmarLoteSemSeries,
                                          QStringLiteral("Lote ") + QString::number(lote));
            if (!autorizacao) return;
        }
        if (!PerguntaSN(QStringLiteral("Tem certeza que deseja confirmar este lote de produção?"), FocoNao))
            return;
    }
    // Another workstation may have changed the lot's possession while the question was up.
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
    QString obs1 = f.edtObs->text(), obs2 = f.edtObs2->text();
    if (!Pede2Obs(QStringLiteral("Observações:"), obs1, obs2)) return;
    if (SituacaoGravadaLote(lote) == LoteCodigos::Confirmado) {
        MostraMensagem(LoteJaConfirmado);
        return;
    }
    if (!virtual_ && !EstoqueProcessoSuficiente(lote, processo)) return;

    Moeda custo;
    if (!ConfirmaComEstoque(lote, posse, lop_quant, obs1, obs2, [&custo, virtual_](TransacaoBanco& t, int l) {
            return virtual_ || MovimentaConfirmacaoPosse(t, l, custo);
        })) {
        f.LocalizaLote(lote);
        return;
    }
    Reseleciona(f, VisaoLotes::Confirmados, lote);
}

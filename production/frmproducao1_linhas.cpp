// The lot screen's line actions: "Trocar Ítem", the two removals and "Importar Requisição".
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/frmproducao1.h"
#include "production/frmserie1.h"
#include "production/lotes_alteracoes.h"
#include "production/lotes_apoio.h"
#include "production/lotes_linhas.h"
#include "production/lotes_quantidade.h"
#include "shell/autorizacao_administrador.h"
#include "shell/instalacao.h"

#include <QSqlRecord>

namespace {

constexpr int DireitoAlteraLotes = 18; // USU_IA_PROD

QString Campo(const QSqlRecord& r, const char* nome) {
    return r.value(QLatin1String(nome)).toString().trimmed();
}

} // namespace

bool TfrmProducao1::LoteDeOutroUsuarioConfirmado() {
    return AlteraLoteDeOutroUsuario(LoteAtual().value(QStringLiteral("USU_ID")).toInt());
}

void TfrmProducao1::cmdTrocar_ItemClick() {
    if (!TestaDireito(DireitoAlteraLotes) || Linhas() == 0 || LinhasItens() == 0) return;
    if (!LoteDeOutroUsuarioConfirmado()) return;
    const int lote = LoteSelecionado();
    const QSqlRecord linha = qR->record(LinhaItemAtual());
    const int ilp_id = linha.value(QStringLiteral("ILP_ID")).toInt();
    if (SeparacaoImpedeTroca(ilp_id)) return;
    const QString atual = Campo(linha, "MAT_ID");
    const QString ncm =
        Bdfb->SelectUmValor(QStringLiteral("select mat_ncm from materiais where mat_id=") + TextoSQL(atual))
            .trimmed();
    QString novo;
    if (LocalizaMaterial(novo,
                         QStringLiteral("b.MAT_ATIVO=\"S\" and b.mat_ncm=") + TextoSQL(ncm) +
                             QStringLiteral(" and b.mat_id<>") + TextoSQL(atual),
                         QString(), false, QString(), 0) != u'L')
        return;
    if (!TrocaMaterialLinha(lote, ilp_id, novo.trimmed())) return;
    // The reservation follows the swapped line.
    RelocalizaLote(lote, ilp_id);
    ReservaQuantidadeTotaldoMatSelecionado1Click();
}

void TfrmProducao1::Removertemselecionado1Click() {
    if (!TestaDireito(DireitoAlteraLotes) || Linhas() == 0 || LinhasItens() == 0) return;
    if (!LoteDeOutroUsuarioConfirmado()) return;
    const int lote = LoteSelecionado();
    const QSqlRecord l = LoteAtual();
    const QSqlRecord linha = qR->record(LinhaItemAtual());
    const int ilp_id = linha.value(QStringLiteral("ILP_ID")).toInt();
    const bool confirmadoNaLista = Campo(l, "LOP_SITUACAO") == LoteCodigos::Confirmado;
    if (!confirmadoNaLista && linha.value(QStringLiteral("ILP_QUANT_S")).toDouble() > 0) {
        MostraMensagem(QStringLiteral("A separação desse ítem deve ser removida."));
        return;
    }
    if (!PerguntaSN(
            QStringLiteral("Tem certeza que deseja remover desse \rlote de produção o ítem selecionado?"),
            FocoNao))
        return;
    if (SituacaoGravadaLote(lote) != LoteCodigos::Confirmado) {
        if (RemoveLinhaLote(lote, ilp_id)) LocalizaLote(lote);
        return;
    }
    MostraMensagem(QStringLiteral("Este lote já foi confirmado."));
    if (!InterruptorEmpresa(InterruptorRemoveItemLoteConfirmado, CNPJEmpresa)) return;
    if (QuantidadeLida(l.value(QStringLiteral("LOP_QUANT"))) < Moeda() || !Campo(l, "LOP_POSSE").isEmpty())
        return;
    const auto autorizacao = PedeAutorizacao(OperacaoGuardada::RemoverItemDeLoteConfirmado,
                                             QStringLiteral("Lote ") + QString::number(lote));
    if (!autorizacao) return;
    if (RemoveLinhaLoteConfirmado(lote, ilp_id)) CarregaItens();
}

void TfrmProducao1::Romovertodosostensdolote1Click() {
    if (!TestaDireito(DireitoAlteraLotes) || Linhas() == 0 || LinhasItens() == 0) return;
    if (!LoteDeOutroUsuarioConfirmado()) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja remover todos os ítens?"), FocoNao)) return;
    const int lote = LoteSelecionado();
    if (SituacaoGravadaLote(lote) == LoteCodigos::Confirmado) {
        MostraMensagem(QStringLiteral("Este lote já foi confirmado."));
        return;
    }
    if (RemoveTodasLinhasLote(lote)) LocalizaLote(lote);
}

bool TfrmProducao1::CarregaTextoRequisicao() {
    const int lote = LoteSelecionado();
    QStringList linhas;
    if (!PedeStringList(QStringLiteral("Informe o texto:"), linhas)) return false;
    QStringList series;
    int quant = 0;
    if (!ImportaRequisicaoLote(lote, linhas, series, &quant)) return false;
    // The import claimed the lot open: its serials are asked when it makes products.
    if (quant >= 1) TdmoB::DefineNS1(0, lote, u' ', u'0', u'E', false, series);
    return true;
}

void TfrmProducao1::ImportarRequisicao1Click() {
    if (!TestaDireito(DireitoAlteraLotes) || Linhas() == 0) return;
    if (CarregaTextoRequisicao()) CarregaItens();
}

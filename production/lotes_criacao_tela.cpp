// The lot screen's "Inserir", "Inserir Ítem" and "Mudar Quantidade".
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/localiza.h"
#include "core/pede_faixa.h"
#include "core/reivindica_registro.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/estruturas.h"
#include "production/frm2obs.h"
#include "production/frmproducao1.h"
#include "production/livro_producao.h"
#include "production/lotes.h"
#include "production/lotes_alteracoes.h"
#include "production/lotes_apoio.h"
#include "production/lotes_criacao.h"
#include "production/lotes_quantidade.h"
#include "production/lotes_reserva.h"
#include "shell/autorizacao_administrador.h"
#include "shell/instalacao.h"
#include "stock/compromissos.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"
#include "stock/quantidades.h"

#include <QCursor>
#include <QHeaderView>
#include <QSqlRecord>

#include <cmath>

namespace {

constexpr int DireitoAlteraLotes = 18; // USU_IA_PROD

// Per-company rules of lot creation and of lines added to a confirmed lot.
const QString InterruptorCustoServicoNaCriacao = QStringLiteral("LoteCustoServicoNaCriacao");
const QString InterruptorItemEmLoteConfirmado = QStringLiteral("LoteItemEmLoteConfirmado");

const QString QuantidadeInvalida = QStringLiteral("Quantidade Inválida");
const QString LoteJaConfirmado = QStringLiteral("Este lote já foi confirmado.");

QSqlRecord LoteAtual(const TfrmProducao1& f) {
    return f.queItem->record(f.grd->currentIndex().row());
}

QString Config(const char* campo) {
    return Bdfb
        ->SelectUmValor(QStringLiteral("select first 1 ") + QLatin1String(campo) +
                        QStringLiteral(" from config"))
        .trimmed();
}

const QString MsgComponenteSeparado =
    QStringLiteral("Esse ítem já faz parte do lote e para ser reinserido com outra quantidade, sua separação "
                   "deve ser removida.");

void SelecionaLinha(TfrmProducao1& f, int ilp_id) {
    for (int i = 0; i < f.LinhasItens(); ++i)
        if (f.qR->record(i).value(QStringLiteral("ILP_ID")).toInt() == ilp_id) {
            f.grdI->setCurrentIndex(f.qR->index(i, f.grdI->horizontalHeader()->logicalIndex(0)));
            return;
        }
}

// The customer of a new lot, with the register button of the search.
void DefineClienteNovoLote(int lote) {
    if (!PerguntaSN(QStringLiteral("Deseja definir o cliente para o qual este lote está sendo produzido?"),
                    FocoNao))
        return;
    int p_id = 0;
    const QChar r = LocalizaClienteCadastrando(p_id, QStringLiteral("o Cliente:"), QString());
    if (r != u'L' || p_id <= 0 || !ChecaInativoLotes(p_id)) return;
    // The lot was made without one: another workstation's customer set meanwhile is not overwritten.
    ReivindicaRegistro(QStringLiteral("update lotep set p_id=") + QString::number(p_id) +
                           QStringLiteral(" where lop_id=") + QString::number(lote) +
                           QStringLiteral(" and p_id is null"),
                       MsgLoteAlteradoOutraEstacao);
}

void GravaObservacoes(int lote) {
    QString obs1, obs2;
    if (!Pede2Obs(QStringLiteral("Observações:"), obs1, obs2)) return;
    if (obs1.trimmed().isEmpty() && obs2.trimmed().isEmpty()) return;
    // The lot was made without notes: another workstation's notes written meanwhile stay.
    ReivindicaRegistro(
        QStringLiteral("update lotep set lop_obs=") + TextoSQL(obs1) + QStringLiteral(",lop_obs2=") +
            TextoSQL(obs2) + QStringLiteral(" where lop_id=") + QString::number(lote) +
            QStringLiteral(" and coalesce(lop_obs,\"\")=\"\" and coalesce(lop_obs2,\"\")=\"\""),
        MsgLoteAlteradoOutraEstacao);
}

} // namespace

void InserirLote(TfrmProducao1& f) {
    if (!TestaDireito(DireitoAlteraLotes)) return;
    QString produto;
    if (LocalizaMaterial(produto, QStringLiteral("mat_pm=\"S\" and MAT_ATIVO=\"S\""),
                         QStringLiteral("o Produto:"), false, QString(), 0) != u'L' ||
        produto.isEmpty() || produto == u"0")
        return;
    // Nothing to produce is refused; a negative quantity dismantles the product, unless the company
    // forbids dismantling lots.
    Moeda quant;
    if (!PedeValorNaFaixa(quant, QStringLiteral("Digite a quantidade a ser produzida:"), QuantidadeInvalida,
                          TipoQuantidadeLote(), Moeda(-MaiorQuantidadeLote), Moeda(MaiorQuantidadeLote), 1))
        return;
    if (quant == Moeda()) {
        MostraMensagem(QuantidadeInvalida);
        return;
    }
    if (quant < Moeda() && Config("PRO_DESMONTE") == QStringLiteral("N")) return;
    if (!QuantidadeLoteAceita(produto, quant)) return;

    // No structure (told by the choice) or the choice cancelled: a lot without lines could never be
    // confirmed nor sold, so none is made.
    const QString versao = TdmoB::EscolheVersaoEstruturaPM(produto).trimmed();
    if (versao.isEmpty()) return;
    const int lote = CriaLoteDaEstrutura(produto, quant, versao);
    DefineClienteNovoLote(lote);
    GravaObservacoes(lote);
    f.LocalizaLote(lote);
    if (quant > Moeda() && PerguntaSN(QStringLiteral("Deseja reservar agora?"), FocoSim))
        f.ReservaTodooLote1Click();
    if (InterruptorEmpresa(InterruptorCustoServicoNaCriacao, CNPJEmpresa))
        f.Definircustodoserviounitario1Click();
    if (f.Linhas() > 0) OrdemFabricacao(f.LoteSelecionado(), true);
    QCursor::setPos(100, 500);
}

void InserirItemLote(TfrmProducao1& f) {
    if (!TestaDireito(DireitoAlteraLotes) || f.Linhas() == 0) return;
    const QSqlRecord r = LoteAtual(f);
    const int lote = r.value(QStringLiteral("LOP_ID")).toInt();
    const QString produto = r.value(QStringLiteral("MAT_ID")).toString().trimmed();
    const Moeda lop_quant = QuantidadeLida(r.value(QStringLiteral("LOP_QUANT")));
    if (!AlteraLoteDeOutroUsuario(r.value(QStringLiteral("USU_ID")).toInt())) return;

    QString componente;
    if (LocalizaMaterial(componente,
                         QStringLiteral("MAT_ATIVO=\"S\" and not ") +
                             CampoIgualTexto(QStringLiteral("b.mat_id"), produto),
                         QStringLiteral("o Componente:"), false, QString(), 0) != u'L' ||
        componente.isEmpty() || componente == u"0")
        return;
    QuantidadePorUnidade quant;
    if (!EstruturaProduto::PedeQuantidadePorUnidade(quant, QuantidadeInvalida, 1)) return;
    if (SeparadoNoLote(lote, componente) >= Moeda(1)) {
        MostraMensagem(MsgComponenteSeparado);
        return;
    }

    if (SituacaoGravadaLote(lote) != LoteCodigos::Confirmado) {
        // Still open and the component still not separated, as checked: another workstation may have
        // confirmed the lot or separated the component since.
        int ilp_id = 0;
        EmTransacao([&](TransacaoBanco& t) {
            ReivindicaLoteAberto(t, lote);
            if (SeparadoNoLote(lote, componente) >= Moeda(1)) t.Recusa(MsgComponenteSeparado);
            ilp_id = SubstituiLinhaLote(lote, componente, quant);
            if (ilp_id != 0) t.Confirma();
        });
        if (ilp_id == 0) {
            f.CarregaItens();
            return;
        }
        f.CarregaItens();
        SelecionaLinha(f, ilp_id);
        f.ReservaQuantidadeTotaldoMatSelecionado1Click();
        return;
    }

    MostraMensagem(LoteJaConfirmado);
    if (!InterruptorEmpresa(InterruptorItemEmLoteConfirmado, CNPJEmpresa)) return;
    if (lop_quant < Moeda() || !r.value(QStringLiteral("LOP_POSSE")).toString().trimmed().isEmpty()) return;
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from itemlp where lop_id=") +
                            QString::number(lote) + QStringLiteral(" and ") +
                            CampoIgualTexto(QStringLiteral("mat_id"), componente)) != u"0") {
        MostraMensagem(QStringLiteral("Esse ítem já faz parte do lote."));
        return;
    }
    const auto autorizacao = PedeAutorizacao(OperacaoGuardada::IncluirItemEmLoteConfirmado,
                                             QStringLiteral("Lote ") + QString::number(lote));
    if (!autorizacao) return;
    const Moeda saldo = TdmoB::SaldoEstoque(TdmoB::mat_pk(componente), TdmoB::EstoqueNormal);
    const Moeda necessidade = NecessidadeLinhaLote(quant, lop_quant);
    MostraMensagemNumero(saldo.ParaDouble());
    MostraMensagemNumero(necessidade.ParaDouble());
    if (necessidade > saldo) {
        MostraMensagem(QStringLiteral("Saldo insuficiente."));
        return;
    }
    // The line and its stock exit together, on the lot held still confirmed and still without that
    // component: the same line added on two workstations at once took the stock out twice.
    const QString semLinha = QStringLiteral("Esse ítem já faz parte do lote.");
    EmTransacao([&](TransacaoBanco& t) {
        ReivindicaLoteConfirmadoProprio(t, lote);
        t.Reivindica(QStringLiteral("update lotep set lop_situacao=lop_situacao where lop_id=") +
                         QString::number(lote) +
                         QStringLiteral(" and lop_situacao=\"C\" and not exists(select "
                                        "1 from itemlp i where i.lop_id=lotep.lop_id "
                                        "and ") +
                         CampoIgualTexto(QStringLiteral("i.mat_id"), componente) + u')',
                     semLinha);
        // A refused exit (another workstation took the balance) was told: the line goes with it.
        if (SubstituiLinhaLote(lote, componente, quant) == 0 ||
            !TdmoB::Movimenta_Estoque(t, TdmoB::EstoqueNormal, componente, -necessidade, Moeda(), false,
                                      FluxoProducao, lote, -1, -1, QString())) {
            t.Condena();
            throw AbortaSilencioso{};
        }
    });
    f.CarregaItens();
}

void MudarQuantidadeLote(TfrmProducao1& f) {
    if (!TestaDireito(DireitoAlteraLotes) || f.Linhas() == 0) return;
    const QSqlRecord r = LoteAtual(f);
    const int lote = r.value(QStringLiteral("LOP_ID")).toInt();
    const Moeda atual = QuantidadeLida(r.value(QStringLiteral("LOP_QUANT")));
    if (SituacaoGravadaLote(lote) == LoteCodigos::Confirmado) {
        MostraMensagem(LoteJaConfirmado);
        return;
    }
    if (atual < Moeda()) {
        MostraMensagem(QStringLiteral("Esta opção não está disponível para Lotes de Produção negativos. "
                                      "Remova-o e insira novamente com a quantidade certa."));
        return;
    }
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja alterar a\rquantidade de produção?"), FocoNao))
        return;
    Moeda nova;
    if (!PedeValorNaFaixa(nova, QStringLiteral("Digite a quantidade a ser produzida:"), QuantidadeInvalida,
                          TipoQuantidadeLote(), MenorQuantidade(QuantidadesFracionadas()),
                          Moeda(MaiorQuantidadeLote), atual.ParaDouble()))
        return;
    if (nova == atual) return;
    const QString produto = r.value(QStringLiteral("MAT_ID")).toString().trimmed();
    if (!QuantidadeLoteAceita(produto, nova)) return;

    if (nova > atual) {
        QStringList codigos, quants;
        Bdfb->Consulta_Em_StringList(QStringLiteral("select mat_id,ilp_quant from itemlp where lop_id=") +
                                         QString::number(lote) + QStringLiteral(" order by mat_id"),
                                     &codigos, &quants);
        for (qsizetype i = 0; i < codigos.size(); ++i) {
            const Moeda adicional = NecessidadeLinhaLote(QuantidadePorUnidade::Lida(quants[i]), nova - atual);
            if (adicional <= DisponivelEstoqueNormal(codigos[i])) continue;
            if (!PerguntaSN(MsgSemEstoque + QStringLiteral(" o ítem \r\"") + codigos[i] + u'-' +
                                TdmoB::MATDESCRICAO(codigos[i]) +
                                QStringLiteral("\".\rDeseja mesmo assim continuar?"),
                            FocoNao))
                return;
        }
    } else if (nova < Moeda(SeriesEntradasPeloLote(lote))) {
        MostraMensagem(
            QStringLiteral("A nova quantidade é menor do que os números de série que foram definidos. "
                           "Antes de alterar a quantidade altere a definição de números de série."));
        return;
    }

    // The quantity the decision started from, on a lot still open: another workstation may have
    // confirmed the lot or changed its quantity while this one asked.
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        ReivindicaLoteAberto(t, lote);
        t.Reivindica(
            QStringLiteral("update lotep set lop_data=") + DataSQL(HojeEmpresa()) +
                QStringLiteral(",lop_quant=") + QuantidadeSQL(nova) + QStringLiteral(" where lop_id=") +
                QString::number(lote) + QStringLiteral(" and ") +
                QuantidadeComoLida(QStringLiteral("lop_quant"), atual),
            QStringLiteral("A quantidade desse lote foi alterada em outra estação. Nada foi gravado."));
        AtualizaSituacaoReservaLote(lote);
        t.Confirma();
    });
    f.LocalizaLote(lote);
    if (gravou) f.ObservacoesdoLotedeProducao1Click();
}

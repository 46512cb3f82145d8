#include "notes/estoque_nota.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/localiza.h"
#include "core/moeda.h"
#include "core/reivindica_registro.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/confirma_nota.h"
#include "notes/notas_estados.h"
#include "production/numeros_serie.h"
#include "shell/autorizacao_administrador.h"
#include "shell/instalacao.h"
#include "stock/compromissos.h"
#include "stock/custo_entrada.h"
#include "stock/dmob_estoque.h"
#include "stock/estoque_processos.h"
#include "stock/movimenta_estoque.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/cfop.h"

#include <QMap>
#include <QStringList>

#include <initializer_list>

namespace {

constexpr int FluxoNota = 1;

const QString MsgNotaConfirmada = QStringLiteral("Esta é uma nota confirmada e não pode ser alterada.");
const QString MsgNaoEstaEmTransito = QStringLiteral("Esta não é uma Nota Fiscal em Trânsito");
const QString MsgItemMudado = QStringLiteral(
    "Um ítem da nota foi alterado em outra estação enquanto o estoque era movimentado. Nada foi gravado.");
const QString MsgNaoMovido =
    QStringLiteral("O estoque da nota não foi movimentado; ela continua em trânsito.");

bool Em(int v, std::initializer_list<int> lista) {
    for (int x : lista)
        if (x == v) return true;
    return false;
}

bool Entre(int v, int de, int ate) {
    return v >= de && v <= ate;
}

bool EhRemessa(int cfop, int ct) {
    QString tipo;
    QChar remOuDev, novoOuPede;
    TCfopClass::ChecaTipoRemessa(cfop, ct, tipo, remOuDev, novoOuPede);
    return !tipo.trimmed().isEmpty();
}

QChar TipoProcesso(const QString& mov) {
    return mov == u"IC" ? u'C' : u'P';
}

bool EhProcesso(const QString& mov) {
    return mov == u"IC" || mov == u"IP";
}

// The columns of one note that the stock routines read.
struct NotaEstoque {
    bool existe = false;
    int ct = 0;
    int estId = 0;
    int pId = -1;
    int cfop = 0;
    int numero = -1;
    int processo = 0;
    QString situacao, posicao, es, vinculada, auditoria;
    bool cancelada = false;
    // Denied by the authority, or its number voided: no goods move under it.
    bool semDocumento = false;
    QDateTime dh;
};

NotaEstoque LeNota(int not_id) {
    NotaEstoque n;
    TNQuery q(QStringLiteral("select not_ct,est_id,p_id,fis_cfop,not_num,ind_processo,not_situacao,"
                             "not_posicao,not_es,not_vinculada,not_auditoria,not_dh_c,not_dh,not_status_xml,"
                             "not_desfeita from notas "
                             "where not_id=") +
              NumeroSQL(not_id));
    if (q.Eof()) return n;
    n.existe = true;
    n.ct = q.FieldByName(QStringLiteral("NOT_CT")).AsInteger();
    n.estId = q.FieldByName(QStringLiteral("EST_ID")).AsInteger();
    const TCampo pessoa = q.FieldByName(QStringLiteral("P_ID"));
    n.pId = pessoa.IsNull() ? -1 : pessoa.AsInteger();
    n.cfop = q.FieldByName(QStringLiteral("FIS_CFOP")).AsInteger();
    const TCampo numero = q.FieldByName(QStringLiteral("NOT_NUM"));
    n.numero = numero.IsNull() ? -1 : numero.AsInteger();
    n.processo = q.FieldByName(QStringLiteral("IND_PROCESSO")).AsInteger();
    n.situacao = q.FieldByName(QStringLiteral("NOT_SITUACAO")).AsString().trimmed();
    n.posicao = q.FieldByName(QStringLiteral("NOT_POSICAO")).AsString().trimmed();
    n.es = q.FieldByName(QStringLiteral("NOT_ES")).AsString().trimmed();
    n.vinculada = q.FieldByName(QStringLiteral("NOT_VINCULADA")).AsString().trimmed();
    n.auditoria = q.FieldByName(QStringLiteral("NOT_AUDITORIA")).AsString().trimmed();
    n.cancelada = !q.FieldByName(QStringLiteral("NOT_DH_C")).IsNull();
    n.dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
    const QString status = q.FieldByName(QStringLiteral("NOT_STATUS_XML")).AsString().trimmed();
    n.semDocumento = q.FieldByName(QStringLiteral("NOT_DESFEITA")).AsString().trimmed() == NotaCodigos::Sim ||
                     status == QString::number(NotaCodigos::StatusDenegada) ||
                     status == QString::number(NotaCodigos::StatusInutilizada);
    return n;
}

// Per product, the quantities of a list of (product, quantity) rows; products without a code and
// products that come to nothing are left out, so a movement and its reversal cancel out.
using QuantidadesPorProduto = QMap<QString, Moeda>;

void Acumula(QuantidadesPorProduto& mapa, const QString& produto, Moeda quant) {
    if (produto.trimmed().isEmpty()) return;
    mapa[produto.trimmed()] += quant;
}

void DescartaZeros(QuantidadesPorProduto& mapa) {
    for (auto it = mapa.begin(); it != mapa.end();)
        it = it.value() == Moeda() ? mapa.erase(it) : std::next(it);
}

// The goods of the note per product. An item whose own CFOP moves no goods (the processing a processor
// charges on its return, x124 and x125: a value without a quantity of its own) moves none, whatever the
// note's CFOP moves.
QuantidadesPorProduto MercadoriasDaNota(int not_id) {
    QuantidadesPorProduto mapa;
    for (TNQuery q(QStringLiteral("select mat_id,itn_quant,coalesce(itn_cfop,0) from itemns where not_id=") +
                   NumeroSQL(not_id));
         !q.Eof(); q.Next())
        if (!TCfopClass::SemMovimentoFisico(q.Fields(2).AsInteger()))
            Acumula(mapa, q.Fields(0).AsString(), q.Fields(1).AsMoeda());
    return mapa;
}

// The process routine has already told why its batch failed; the rest of the chain stops as with the
// own stock's movement.
void MovimentaProcesso(const NotaEstoque& n, QChar tipo, const QString& produto, Moeda quant, Moeda custo,
                       int fluTipo, int not_id) {
    if (!TdmoB::Movimenta_Est_Indust(n.cfop, tipo, n.processo, n.pId, produto, quant, custo, fluTipo, not_id))
        throw AbortaSilencioso{};
}

} // namespace

int DefineEstoqueNota(int cfop, int CT) {
    const bool saida = cfop >= 5000;
    const bool entrada = !saida;
    const int t = cfop % 1000;
    if (InterruptorEmpresa(QStringLiteral("RegraSemEstoqueNotas"), CNPJEmpresa)) return EstoqueNota::Nenhum;
    if (InterruptorEmpresa(QStringLiteral("RegraEstoqueAssistencia"), CNPJEmpresa) && t == 949 &&
        ((saida && CT == 208) || (entrada && CT == 116)))
        return EstoqueNota::Assistencia;
    if (entrada && Em(t, {901, 912, 915})) return EstoqueNota::Terceiros;
    if (saida && Em(t, {902, 913, 916})) return EstoqueNota::Terceiros;
    if (saida && t == 915) return EstoqueNota::NaoConforme;
    if (t == 949) {
        if (entrada && CT == 115) return EstoqueNota::NaoConforme;
        if (saida && CT == 234) return EstoqueNota::NaoConforme;
        if (entrada && CT == 105) return EstoqueNota::Terceiros;
        if (saida && (CT == 216 || CT == 244)) return EstoqueNota::Terceiros;
    }
    if (Em(t, {406, 412, 551, 552, 553, 554})) return EstoqueNota::AtivoFixo;
    if (Em(t, {119, 124, 603, 922})) return EstoqueNota::Nenhum;
    if (t == 949 && saida && CT == 240) return EstoqueNota::Nenhum;
    return EstoqueNota::Normal;
}

namespace NotaS {

bool ReservaOrcamento(int not_id, bool pergunta, QString* faltas) {
    const NotaEstoque n = LeNota(not_id);
    if (!n.existe || !n.vinculada.isEmpty() || n.estId != EstoqueNota::Normal || EhRemessa(n.cfop, n.ct) ||
        n.ct < 200 || Em(n.ct, {207, 209, 210, 216, 219, 221, 222, 223, 233, 234, 238, 239, 244}) ||
        Entre(n.ct, 225, 231))
        return true;
    if (pergunta && !PerguntaSN(QStringLiteral("Deseja reservar os ítens desse orçamento?"), FocoNao))
        return true;
    struct Pendente {
        QString item, produto;
        Moeda quant;
    };
    QList<Pendente> pendentes;
    {
        TNQuery q(QStringLiteral("select itn_id,mat_id,itn_quant from itemns where itn_reservado is null and "
                                 "not_id=") +
                  NumeroSQL(not_id));
        for (; !q.Eof(); q.Next())
            pendentes.append(
                {q.Fields(0).AsString(), q.Fields(1).AsString().trimmed(), q.Fields(2).AsMoeda()});
    }
    bool tudo = true;
    for (const Pendente& p : pendentes) {
        // A line without a product (a service) holds nothing in stock.
        if (p.produto.isEmpty()) continue;
        const int produto = TdmoB::mat_pk(p.produto);
        // The product's balance row in the normal place.
        const QString linhaSaldo = QStringLiteral(" where est_id=") + QString::number(EstoqueNota::Normal) +
                                   QStringLiteral(" and mat_pk=") + QString::number(produto);
        bool reservado = false;
        Moeda livre;
        if (!EmTransacaoRepetindo([&](TransacaoBanco& t) {
                // The product's lock first, the one every commitment and movement of it takes: they go one
                // after the other, each reading what the one before committed.
                TdmoB::TravaProduto(t, produto);
                // The free quantity claimed in the write; the commitments count the quote items reserved so
                // far.
                reservado =
                    t.Executa(
                        QStringLiteral("update itemns set itn_reservado=\"S\" where itn_id=") + p.item +
                        QStringLiteral(" and itn_reservado is null and coalesce((select sum(ms_saldo) from "
                                       "materiais_saldo") +
                        linhaSaldo +
                        QStringLiteral("),0)-coalesce((select RESULTADO from SALDO_LINHA_MONTAGEM_10(") +
                        TextoSQL(p.produto) + QStringLiteral(")),0)>=") + p.quant.Texto(4)) > 0;
                // What was free when the claim failed, under the same lock: the shortage told is exact.
                if (!reservado)
                    livre = TdmoB::SaldoEstoque(produto, EstoqueNota::Normal) -
                            TdmoB::SaldoLinhaMontagem(p.produto);
            }))
            return false;
        if (!reservado) {
            if (faltas)
                *faltas +=
                    TdmoB::LinhaFaltaEstoque(p.produto, livre > Moeda() ? p.quant - livre : p.quant, p.quant);
            tudo = false;
        }
    }
    return tudo;
}

QString TextoFaltasReserva(const QString& faltas) {
    if (faltas.isEmpty()) return {};
    return QStringLiteral("\r\rNão existe saldo disponível no estoque ") +
           TdmoB::NomeEstoque(EstoqueNota::Normal) + QStringLiteral(" para o(s) seguinte(s) ítem(ns):\r\r") +
           faltas;
}

bool ChecaSaldoNota(int not_id, bool cancelamento) {
    const NotaEstoque n = LeNota(not_id);
    if (!n.existe) return true;
    QStringList produtos, quantidades;
    const QuantidadesPorProduto mercadorias = MercadoriasDaNota(not_id);
    for (auto m = mercadorias.cbegin(); m != mercadorias.cend(); ++m) {
        produtos << m.key();
        quantidades << m.value().Texto(4);
    }
    QString movE, movS;
    bool calculaCusto = false;
    TCfopClass::Tipo_Movimento_nota(n.cfop, cancelamento, movE, movS, calculaCusto, n.ct);
    if (n.estId == EstoqueNota::Nenhum) movS.clear();

    if (movS == u"E") {
        int local = n.estId;
        // The same switch the stock routine moves place -1 by, so check and movement agree.
        if (local == EstoqueNota::Terceiros &&
            InterruptorEmpresa(TdmoB::InterruptorTerceirosNoNormal, CNPJEmpresa))
            local = EstoqueNota::Normal;
        if (local != EstoqueNota::Nenhum && n.vinculada.isEmpty())
            return TdmoB::Checa_Saldo_Saida(local, produtos, quantidades);
        return true;
    }
    if (EhProcesso(movS))
        return TdmoB::Checa_Saldo_Indust(n.cfop, TipoProcesso(movS), n.processo, n.pId, produtos,
                                         quantidades);
    return true;
}

bool MovimentaEstoqueNota(int not_id, bool cancelamento) {
    const NotaEstoque n = LeNota(not_id);
    if (!n.existe || n.estId == EstoqueNota::Nenhum) return true;
    QString movE, movS;
    bool calculaCusto = false;
    TCfopClass::Tipo_Movimento_nota(n.cfop, cancelamento, movE, movS, calculaCusto, n.ct);
    const int tipoProcesso = cancelamento ? TdmoB::FluxoRemessaCancelaNota : TdmoB::FluxoRemessaNota;

    // The note's movements together; a refused exit writes nothing and the others go on.
    TransacaoBanco t;
    bool tudo = true;
    const auto movimenta = [&tudo](bool feito) { tudo = tudo && feito; };
    QStringList itens, produtos, quantidades, precos, cfops;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral(
            "select itn_id,MAT_ID,ITN_QUANT,ITN_PRVEN,coalesce(ITN_CFOP,0) from itemNS where not_id=") +
            NumeroSQL(not_id) + QStringLiteral(" order by 1"),
        &itens, &produtos, &quantidades, &precos, &cfops);
    // The processing charged for a product's goods is part of their cost: spread over the units it comes
    // back with.
    QMap<QString, double> acrescimo;
    if (calculaCusto) {
        const QuantidadesPorProduto mercadorias = MercadoriasDaNota(not_id);
        for (int i = 0; i < itens.size(); ++i) {
            Moeda quant;
            if (!TCfopClass::SemMovimentoFisico(cfops[i].toInt()) || !Moeda::DeTexto(quantidades[i], quant))
                continue;
            const Moeda voltam = mercadorias.value(produtos[i].trimmed());
            if (voltam > Moeda())
                acrescimo[produtos[i].trimmed()] +=
                    CustoUnitarioItemEntrada(itens[i].toInt()) * quant.ParaDouble() / voltam.ParaDouble();
        }
    }
    for (int i = 0; i < itens.size(); ++i) {
        const QString& item = itens[i];
        const QString& produto = produtos[i];
        // A line without a product (a service) has nothing in stock to move.
        if (produto.isEmpty() || TCfopClass::SemMovimentoFisico(cfops[i].toInt())) continue;
        Moeda quant, preco;
        Moeda::DeTexto(quantidades[i], quant);
        Moeda::DeTexto(precos[i], preco);

        if (movE == u"E") {
            const Moeda custo = calculaCusto ? Moeda::DeDouble(CustoUnitarioItemEntrada(item.toInt()) +
                                                               acrescimo.value(produto.trimmed()))
                                             : Moeda();
            movimenta(TdmoB::Movimenta_Estoque(t, n.estId, produto, quant, custo, calculaCusto, FluxoNota,
                                               not_id, n.numero, n.pId, QStringLiteral("ITEMNS"),
                                               QStringLiteral("FLU_ID"), QStringLiteral("ITN_ID"), item, {}));
        } else if (EhProcesso(movE)) {
            // Own goods sent to a party keep the cost they leave the stock at, which the inventory values
            // them by; the note's price is the operation's value. Another party's goods come at their note's.
            const Moeda custo = movS == u"E" ? TdmoB::MAT_PRCOM(produto) : preco;
            MovimentaProcesso(n, TipoProcesso(movE), produto, quant, custo, tipoProcesso, not_id);
        }

        if (movS == u"E") {
            movimenta(TdmoB::Movimenta_Estoque(t, n.estId, produto, -quant, Moeda(), false, FluxoNota, not_id,
                                               n.numero, n.pId, QStringLiteral("ITEMNS"),
                                               QStringLiteral("FLU_ID"), QStringLiteral("ITN_ID"), item, {}));
            // The cost the goods left at, on the item as it was moved: one changed meanwhile undoes the
            // note's movement.
            t.Reivindica(QStringLiteral("UPDATE ItemNS SET ITN_PRCOM=") +
                             NumeroSQL(TdmoB::MAT_PRCOM(produto).ParaDouble()) +
                             QStringLiteral(" WHERE ITN_ID=") + NumeroSQL(item.toInt()) +
                             QStringLiteral(" and ") + CampoIgualTexto(QStringLiteral("MAT_ID"), produto) +
                             QStringLiteral(" and cast(ITN_QUANT as numeric(18,4))=") + quant.Texto(4),
                         MsgItemMudado);
        } else if (EhProcesso(movS)) {
            MovimentaProcesso(n, TipoProcesso(movS), produto, -quant, preco, tipoProcesso, not_id);
        }
    }
    t.Confirma();
    return tudo;
}

void AuditaEstoqueNota(int not_id) {
    const NotaEstoque n = LeNota(not_id);
    if (!n.existe || n.situacao != NotaCodigos::SituacaoNota || n.estId <= 0) return;
    const QString id = NumeroSQL(not_id);

    // What the note's own-stock sides must have left in the ledger: process stocks write no ledger rows,
    // and CFOPs that move nothing expect nothing. A cancelled note's reversal nets each product to
    // nothing; the ledger must net the same.
    const auto sinalProprio = [&](bool cancelamento) {
        QString movE, movS;
        bool calculaCusto = false;
        TCfopClass::Tipo_Movimento_nota(n.cfop, cancelamento, movE, movS, calculaCusto, n.ct);
        return (movE == u"E" ? 1 : 0) - (movS == u"E" ? 1 : 0);
    };
    const int sinal = sinalProprio(false) + (n.cancelada ? sinalProprio(true) : 0);
    QuantidadesPorProduto esperado = MercadoriasDaNota(not_id);
    for (Moeda& quant : esperado)
        quant = quant * Moeda(sinal);
    QuantidadesPorProduto razao;
    bool razaoVazia = true;
    {
        TNQuery q(QStringLiteral("select mat_id,sum(flu_quant)from fluxo_novo a,materiais b where "
                                 "a.mat_pk=b.mat_pk and flu_tipo=1 and flu_doc=") +
                  id + QStringLiteral(" and flu_data>") + DataSQL(n.dh.addDays(-360)) +
                  QStringLiteral(" group by 1"));
        for (; !q.Eof(); q.Next()) {
            razaoVazia = false;
            Acumula(razao, q.Fields(0).AsString(), q.Fields(1).AsMoeda());
        }
    }
    DescartaZeros(esperado);
    DescartaZeros(razao);
    // The note as it was audited: one cancelled, moved or audited meanwhile keeps what it has.
    const QString comoLida = QStringLiteral(" and not_situacao=") + TextoSQL(n.situacao) +
                             QStringLiteral(" and not_posicao is not distinct from ") +
                             (n.posicao.isEmpty() ? QStringLiteral("null") : TextoSQL(n.posicao)) +
                             QStringLiteral(" and not_dh_c is ") +
                             (n.cancelada ? QStringLiteral("not null") : QStringLiteral("null"));
    if (esperado == razao) {
        Bdfb->ExecSQL(QStringLiteral("update notas set not_auditoria=\"S\" where not_id=") + id + comoLida +
                      QStringLiteral(" and not_auditoria is distinct from \"S\""));
        return;
    }
    // A cancelled note is never sent into transit: nothing of it is left to move.
    if (razaoVazia && !n.cancelada && n.posicao != NotaCodigos::PosicaoTransito) {
        MostraMensagem(QStringLiteral("Nota sem fluxo de estoque."));
        // In transit, a filed entry would leave the month's file: told, never asked.
        if (!NotaNoPeriodoAberto(not_id)) return;
        if (const auto autorizacao =
                PedeAutorizacao(OperacaoGuardada::ColocarNotaEmTransito, MotivoNota(not_id)))
            ReivindicaRegistro(QStringLiteral("update notas set not_posicao=\"T\" where not_id=") + id +
                                   QStringLiteral(" and not_posicao<>\"T\"") + comoLida,
                               MsgRegistroMudouOutraEstacao);
    }
}

const QString CondicaoLoteUtilizavel = QStringLiteral("lop_situacao=\"C\" and lop_data_c is null");

QString RecusaLoteItem(int lote, const QString& produto) {
    TNQuery q(QStringLiteral("select mat_id,iif(") + CondicaoLoteUtilizavel +
              QStringLiteral(",1,0) from lotep where lop_id=") + NumeroSQL(lote));
    if (lote < 1 || q.Eof() || (!produto.isEmpty() && q.Fields(0).AsString().trimmed() != produto.trimmed()))
        return QStringLiteral("Código do Lote de Produção Inválido.");
    if (q.Fields(1).AsInteger() != 1)
        return QStringLiteral("Lote não está confirmado, está cancelado ou não existe.");
    return {};
}

bool ChecaLotesNota(int not_id) {
    QStringList lotes, produtos, quantidades;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select lop_id,mat_id,itn_quant from itemns where lop_id is not null and not_id=") +
            NumeroSQL(not_id),
        &lotes, &produtos, &quantidades);
    for (int i = 0; i < lotes.size(); ++i) {
        const QString& lote = lotes[i];
        QString produtoLote, situacao;
        bool cancelado = false;
        {
            TNQuery q(QStringLiteral("select mat_id,lop_situacao,lop_data_c from lotep where lop_id=") +
                      lote);
            if (!q.Eof()) {
                produtoLote = q.Fields(0).AsString().trimmed();
                situacao = q.Fields(1).AsString().trimmed();
                cancelado = !q.Fields(2).IsNull();
            }
        }
        QString erro;
        if (produtoLote.isEmpty())
            erro = QStringLiteral("Existe um ítem nessa nota ligado ao lote ") + lote +
                   QStringLiteral(" que foi apagado. Essa nota não será confirmada");
        else if (produtoLote != produtos[i])
            erro = QStringLiteral("Existe um ítem \"") + produtos[i] +
                   QStringLiteral("\" nessa nota ligado ao lote ") + lote +
                   QStringLiteral("\r cujo produto é \"") + produtoLote +
                   QStringLiteral("\". Essa nota não será confirmada");
        else if (situacao != u"C")
            erro = QStringLiteral("Existe um ítem nessa nota ligado ao lote ") + lote +
                   QStringLiteral(" que está em aberto. Essa nota não será confirmada");
        else if (cancelado)
            erro = QStringLiteral("Existe um ítem nessa nota ligado ao lote ") + lote +
                   QStringLiteral(" que foi cancelado. Essa nota não será confirmada");
        if (!erro.isEmpty()) {
            MostraMensagem(erro);
            return false;
        }
    }
    return true;
}

bool MovimentaNotaTransito(int not_id) {
    if (!TestaDireito(29)) return false;
    const NotaEstoque n = LeNota(not_id);
    if (!n.existe) return false;
    if (n.situacao != NotaCodigos::SituacaoNota) {
        MostraMensagem(QStringLiteral("Esta não é uma nota confirmada."));
        return false;
    }
    if (n.cancelada) {
        MostraMensagem(QStringLiteral("Esta é uma nota cancelada."));
        return false;
    }
    if (n.posicao != NotaCodigos::PosicaoTransito) {
        MostraMensagem(MsgNaoEstaEmTransito);
        return false;
    }
    if (n.semDocumento) {
        MostraMensagem(MsgNotaSemDocumentoNaoMove);
        return false;
    }
    // Out of transit, the note would join a filed month's file.
    if (!NotaNoPeriodoAberto(not_id)) return false;
    if (!ChecaLotesNota(not_id) || !ChecaSaldoNota(not_id, false)) return false;
    // The note leaves transit before its stock moves, in one transaction: a second workstation doing the
    // same finds it gone out and moves nothing; one that met the other's claim on the way starts over and
    // finds the same.
    if (!EmTransacaoRepetindo([&](TransacaoBanco& t) {
            t.Reivindica(QStringLiteral("UPDATE NotaS SET NOT_posicao=") + TextoSQL(n.es) +
                             QStringLiteral(",USU_ID_T=") + NumeroSQL(IdUsuario) +
                             QStringLiteral(",not_maquina=\"\" WHERE NOT_ID=") + NumeroSQL(not_id) +
                             QStringLiteral(" and not_posicao=") + TextoSQL(NotaCodigos::PosicaoTransito) +
                             QStringLiteral(" and not_situacao=") + TextoSQL(NotaCodigos::SituacaoNota) +
                             QStringLiteral(" and not_dh_c is null") + DocumentoVivoSQL(),
                         MsgNaoEstaEmTransito);
            // An exit refused since the check (another workstation took the goods) keeps the note in transit.
            if (!MovimentaEstoqueNota(not_id, false)) t.Recusa(MsgNaoMovido);
        }))
        return false;
    AuditaEstoqueNota(not_id);
    return true;
}

void Reservaooramentoselecionado1Click(int not_id) {
    if (not_id == 0) return;
    QString faltas;
    if (!ReservaOrcamento(not_id, true, &faltas))
        MostraMensagem(QStringLiteral("O orçamento não foi completamente reservado.") +
                       TextoFaltasReserva(faltas));
}

void Romoverreservadooramentoselecionado2Click(int not_id) {
    if (not_id == 0) return;
    if (!PerguntaSN(QStringLiteral("Deseja remover a reserva desse orçamento?"), FocoNao)) return;
    Bdfb->ExecSQL(QStringLiteral("update itemns set itn_reservado=null where not_id=") + NumeroSQL(not_id));
    MostraMensagem(QStringLiteral("Reserva removida."));
}

bool AlterarEstoquedeMovimentao1Click(int not_id) {
    if (not_id == 0) return false;
    const NotaEstoque n = LeNota(not_id);
    if (!n.existe) return false;
    if (n.situacao == NotaCodigos::SituacaoNota && n.posicao != NotaCodigos::PosicaoTransito) {
        MostraMensagem(MsgNotaConfirmada);
        return false;
    }
    const QString atual = Bdfb->Select_Campo(QStringLiteral("est_id"), QStringLiteral("NOTAS"),
                                             QStringLiteral("NOT_ID"), not_id);
    const int local = atual.isEmpty() ? EstoqueNota::Normal : atual.toInt();
    std::optional<Autorizacao> autorizacao;
    if (local == EstoqueNota::Nenhum || local == EstoqueNota::Terceiros) {
        MostraMensagem(QStringLiteral("O estoque dessa nota não pode ser alterado."));
        autorizacao = PedeAutorizacao(OperacaoGuardada::AlterarEstoqueBloqueadoDaNota, MotivoNota(not_id));
        if (!autorizacao) return false;
    }
    const QString escolhido =
        Localiza(Bdfb->FDCon, QStringLiteral("EST_ID"), QStringLiteral("EST_NOME"),
                 QStringLiteral("select est_id,est_id||\" - \"||est_nome as est_nome from "
                                "estoques order by est_id"),
                 QStringLiteral("Defina o estoque:"));
    bool ok = false;
    const int novo = escolhido.trimmed().toInt(&ok);
    if (!ok || novo == 0) return false;
    // Still a quote or a note in transit, on the place the authorization was asked for.
    return EmTransacao([&](TransacaoBanco& t) {
        t.Reivindica(QStringLiteral("update notas set est_id=") + NumeroSQL(novo) +
                         QStringLiteral(" where not_id=") + NumeroSQL(not_id) +
                         QStringLiteral(" and (not_situacao<>") + TextoSQL(NotaCodigos::SituacaoNota) +
                         QStringLiteral(" or not_posicao=") + TextoSQL(NotaCodigos::PosicaoTransito) +
                         QStringLiteral(") and coalesce(est_id,") + NumeroSQL(EstoqueNota::Normal) +
                         QStringLiteral(")=") + NumeroSQL(local),
                     MsgNotaConfirmada);
        if (novo != EstoqueNota::Normal)
            t.Executa(QStringLiteral("update itemns set itn_reservado=null where not_id=") +
                      NumeroSQL(not_id));
    });
}

bool LimparEstoquedeMovimentao1Click(int not_id) {
    if (not_id == 0) return false;
    const NotaEstoque n = LeNota(not_id);
    if (!n.existe) return false;
    if (n.situacao == NotaCodigos::SituacaoNota) {
        MostraMensagem(MsgNotaConfirmada);
        return false;
    }
    std::optional<Autorizacao> autorizacao;
    if (!InterruptorEmpresa(QStringLiteral("RegraLimpaEstoqueSemSenha"), CNPJEmpresa)) {
        autorizacao = PedeAutorizacao(OperacaoGuardada::LimparEstoqueDaNota, MotivoNota(not_id));
        if (!autorizacao) return false;
    }
    return EmTransacao([&](TransacaoBanco& t) {
        t.Reivindica(QStringLiteral("update notas set est_id=0 where not_id=") + NumeroSQL(not_id) +
                         QStringLiteral(" and not_situacao<>") + TextoSQL(NotaCodigos::SituacaoNota),
                     MsgNotaConfirmada);
        t.Executa(QStringLiteral("update itemns set itn_reservado=null where not_id=") + NumeroSQL(not_id));
    });
}

void Movimentarestoquedenotasemmovimentao1Click(int not_id) {
    if (not_id == 0) return;
    MovimentaNotaTransito(not_id);
}

void MovimentarestoquedenotaemTRNSITO1Click(const QList<int>& notasDaLista) {
    for (int not_id : notasDaLista) {
        const QString posicao = Bdfb->Select_Campo(QStringLiteral("not_posicao"), QStringLiteral("NOTAS"),
                                                   QStringLiteral("NOT_ID"), not_id);
        if (posicao == NotaCodigos::PosicaoTransito) MovimentaNotaTransito(not_id);
    }
}

bool InformarentradadeImportaoemTrnsito1Click(int not_id, bool listaDeNotas) {
    if (!TestaDireito(29)) return false;
    if (not_id == 0 || !listaDeNotas) return false;
    TNQuery q(
        QStringLiteral("select not_situacao,not_posicao,not_uf,not_ct,not_obs,not_dh_c from notas where "
                       "not_id=") +
        NumeroSQL(not_id));
    if (q.Eof()) return false;
    const auto texto = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsString().trimmed(); };
    if (texto("NOT_SITUACAO") != NotaCodigos::SituacaoNota || !texto("NOT_DH_C").isEmpty() ||
        texto("NOT_POSICAO") != NotaCodigos::PosicaoTransito || texto("NOT_UF") != QLatin1String("EX") ||
        q.FieldByName(QStringLiteral("NOT_CT")).AsInteger() > 102) {
        MostraMensagem(QStringLiteral("Esta não é uma Nota Fiscal de Importação em Trânsito"));
        return false;
    }
    if (LeNota(not_id).semDocumento) {
        MostraMensagem(MsgNotaSemDocumentoNaoMove);
        return false;
    }
    // The entry dates the note again: a filed month's note is told before anything is asked.
    if (!NotaNoPeriodoAberto(not_id)) return false;
    QString obs = texto("NOT_OBS");
    std::optional<Autorizacao> autorizacao;
    if (ConfereSeriesOuDispensa(not_id, u'E', obs, autorizacao) != SeriesNota::Conferidas) return false;
    if (!PerguntaSN(
            QStringLiteral("Esta é uma nota fiscal de importação que está em Trânsito e este \revento "
                           "fará com que seus ítens entrem no estoque.\r\rTem certeza que deseja "
                           "confirmar essa entrada?"),
            FocoNao))
        return false;
    // Stock, note and serials together: the goods never enter while the note stays in transit.
    try {
        TransacaoBanco t;
        // A refused entry (told) leaves the note in transit with nothing of it written.
        if (!MovimentaEstoqueNota(not_id, false)) return false;
        QStringList nada;
        if (!ConfirmaNotaBD(not_id, QString(), obs.trimmed(), nada, NotaCodigos::Entrada.at(0), true))
            return false;
        TdmoB::ConfirmacaoNS(not_id, 0, u'E', u'E');
        t.Confirma();
    } catch (const AbortaSilencioso&) {
        return false;
    }
    AuditaEstoqueNota(not_id);
    return true;
}

void AuditoriaEstoque1Click(int not_id) {
    if (not_id == 0) return;
    AuditaEstoqueNota(not_id);
}

void AuditoriaFluxodaNFSelecionada1Click() {
    AbreFormModal(QStringLiteral("RelAuditoriaFluxoNotas"));
}

} // namespace NotaS

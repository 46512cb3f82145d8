#include "taxbooks/efd_icms_blocos_finais.h"
#include "taxbooks/efd_icms.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "production/lotes.h"
#include "shell/instalacao.h"
#include "shell/inventario_fechamento.h"
#include "taxbooks/efd_blocos.h"
#include "taxbooks/efd_linhas.h"
#include "taxrules/aliquotas_icms.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int CampoVlItemH010 = 6; // position of VL_ITEM in the split line

QString InventarioDoMes(int mes, int ano) {
    return QStringLiteral(
               "select a.*,b.mat_unid,b.mat_tipop from inventario a,materiais b where a.mat_id=b.mat_id "
               "and inv_mes=") +
           NumeroSQL(mes) + QStringLiteral(" and inv_ano=") + NumeroSQL(ano);
}

QString TipoItemDoInventario(const TZorbQuery& q) {
    return TipoItemSped(q.FieldByName(QStringLiteral("MAT_TIPOP")).AsString());
}

// The inventory of H010 is the printed book's: goods held at the date, not the fixed assets (TIPO_ITEM
// 08), which are no stock, nor a row with nothing in it (Guia Prático EFD ICMS/IPI, H010; RICMS
// Convênio SINIEF s/nº de 1970, art. 63: the goods in stock).
bool NoInventarioH010(const TZorbQuery& q) {
    return TipoItemDoInventario(q) != u"08" &&
           q.FieldByName(QStringLiteral("INV_SALDO")).AsMoeda() != Moeda();
}

// K200 takes only the items of TIPO_ITEM 00 to 06 and 10 (Guia Prático EFD ICMS/IPI, K200 field 03):
// use and consumption (07), fixed assets (08) and others (99) are refused by the validator.
bool NoEstoqueK200(const TZorbQuery& q) {
    const QString tipo = TipoItemDoInventario(q);
    return (tipo >= u"00" && tipo <= u"06") || tipo == u"10";
}

// The party of an inventory row (COD_PART): only goods held by or for another party have one.
QString ParteDoInventario(const TZorbQuery& q) {
    if (q.FieldByName(QStringLiteral("INV_PROPRIEDADE")).AsString().trimmed() == u"0") return {};
    return q.FieldByName(QStringLiteral("P_ID")).AsString();
}

// The product and a named owner of an inventory row join the collections.
void Coleciona(ExecucaoSpedFiscal& e, const TZorbQuery& q) {
    AdicionaColecao(e.colecoes.itens, q.FieldByName(QStringLiteral("MAT_ID")).AsString());
    const QString p_id = ParteDoInventario(q);
    if (!p_id.isEmpty()) AdicionaColecao(e.colecoes.participantes, p_id);
}

void BlocoH(ExecucaoSpedFiscal& e) {
    if (e.ini.month() != 2) {
        e.arquivo << QStringLiteral("|H001|1|") << QStringLiteral("|H990|2|");
        return;
    }
    Moeda total;
    for (const QString& linha : e.inventario) {
        Moeda valor;
        Moeda::DeTexto(linha.split(u'|').value(CampoVlItemH010), valor);
        total += valor;
    }
    e.arquivo << QStringLiteral("|H001|0|");
    e.arquivo << LinhaSped(QStringLiteral("H005"), {SpedData(SomaMeses(-1, e.ini).addDays(-1)),
                                                    SpedValor(total), QStringLiteral("01")});
    e.arquivo << e.inventario;
    e.arquivo << QStringLiteral("|H990|") + QString::number(e.inventario.size() + 3) + u'|';
}

struct LoteDoMes {
    QString id, produto, tipop;
    QDate data;
    Moeda quant;
};

// Whose production a lot is: the company's own, done here to another party's order with its inputs
// (possession "P", the process of goods received for processing) or done by a processor the company
// contracted with the goods it sent (possession "C"). A virtual service lot ("V") moves no goods.
enum class ProducaoDe { Propria, PorEncomenda, EmTerceiros };

QString CondicaoPosse(ProducaoDe de) {
    switch (de) {
    case ProducaoDe::PorEncomenda:
        return QStringLiteral("l.lop_posse=") + TextoSQL(LoteCodigos::PossePrestacao);
    case ProducaoDe::EmTerceiros:
        return QStringLiteral("l.lop_posse=") + TextoSQL(LoteCodigos::PosseContratacao);
    case ProducaoDe::Propria:
        break;
    }
    return QStringLiteral("coalesce(l.lop_posse,\"\")=\"\"");
}

// The lots confirmed in the month and not cancelled by its end, of that production, producing (quantity
// above zero) or dismantling (below), in lot order.
QList<LoteDoMes> LotesDoMes(const ExecucaoSpedFiscal& e, ProducaoDe de, bool desmontagem) {
    QList<LoteDoMes> lotes;
    TNQuery q(QStringLiteral("select l.lop_id,l.mat_id,l.lop_data,l.lop_quant,m.mat_tipop from lotep l left "
                             "join materiais m on m.mat_id=l.mat_id where l.lop_situacao=\"C\" and ") +
              CondicaoPosse(de) + QStringLiteral(" and l.lop_quant") + (desmontagem ? u'<' : u'>') +
              QStringLiteral("0 and ") + PeriodoSQL(QStringLiteral("l.lop_data"), e.ini, e.fim) +
              QStringLiteral(" and (l.lop_data_c is null or l.lop_data_c>") + DataSQL(e.fim) +
              QStringLiteral(") order by l.lop_id"));
    for (; !q.Eof(); q.Next())
        lotes.append({q.FieldByName(QStringLiteral("LOP_ID")).AsString(),
                      q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(),
                      q.FieldByName(QStringLiteral("MAT_TIPOP")).AsString(),
                      q.FieldByName(QStringLiteral("LOP_DATA")).AsDate(),
                      q.FieldByName(QStringLiteral("LOP_QUANT")).AsMoeda()});
    return lotes;
}

struct ComponenteMovido {
    QString codigo, tipop;
    Moeda quant;
};

// What the lot's production movements of the period moved of each component (not its own product), by
// code, with the sign the ledger gives it: a production takes components out, a dismantling puts them back
// in. An own lot moves the company's stock; a lot of another party's possession moves its process's stock.
// A later correction of the lot (a line removed, the audit's adjustment, its cancellation) is dated when it
// is made and stays out: the exit date must fall within the period (Guia Prático EFD ICMS/IPI, K235 field
// 02 DT_SAIDA), and a closed month's file is the same when made again.
QList<ComponenteMovido> ComponentesMovidos(const ExecucaoSpedFiscal& e, const LoteDoMes& l, ProducaoDe de) {
    const bool propria = de == ProducaoDe::Propria;
    QList<ComponenteMovido> movidos;
    TNQuery c(QStringLiteral("select b.mat_id,b.mat_tipop,sum(a.flu_quant)as quant from ") +
              (propria ? QStringLiteral("fluxo_novo") : QStringLiteral("fluxo_remessa")) +
              QStringLiteral(" a join materiais b on b.mat_pk=a.mat_pk where a.flu_tipo=") +
              QString::number(FluxoProducao) + QStringLiteral(" and a.flu_doc=") + l.id +
              QStringLiteral(" and ") + PeriodoSQL(QStringLiteral("a.flu_data"), e.ini, e.fim) +
              QStringLiteral(" and not ") + CampoIgualTexto(QStringLiteral("b.mat_id"), l.produto) +
              QStringLiteral(" group by b.mat_id,b.mat_tipop order by b.mat_id"));
    for (; !c.Eof(); c.Next())
        movidos.append({c.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(),
                        c.FieldByName(QStringLiteral("MAT_TIPOP")).AsString(),
                        c.FieldByName(QStringLiteral("QUANT")).AsMoeda()});
    return movidos;
}

// The produced item of K230 and K250 is a product in process (03) or a finished product (04); the input of
// K235 and K255 (and the origin and destination of K210/K215) is of TIPO_ITEM 00 to 05 or 10 (Guia Prático
// EFD ICMS/IPI 3.1.x, K230 field 05, K235 field 03, K250 field 03, K255 field 03): an intermediate product
// (06), use and consumption, an asset or another item is refused by the validator.
bool ItemProduzidoNoBlocoK(const QString& tipop) {
    const QString tipo = TipoItemSped(tipop);
    return tipo == u"03" || tipo == u"04";
}

bool InsumoNoBlocoK(const QString& tipop) {
    const QString tipo = TipoItemSped(tipop);
    return (tipo >= u"00" && tipo <= u"05") || tipo == u"10";
}

// A lot whose product the registry doesn't keep as made here is left out, and the user told which.
bool ProdutoAceito(ExecucaoSpedFiscal& e, const LoteDoMes& l, const QString& registro) {
    if (ItemProduzidoNoBlocoK(l.tipop)) return true;
    e.avisos << QStringLiteral("Lote de produção ") + l.id + QStringLiteral(": o produto ") + l.produto +
                    QStringLiteral(" não está cadastrado como PRODUTO INDUSTRIALIZADO (Tipo de Produto); "
                                   "o lote ficou fora do ") +
                    registro + u'.';
    return false;
}

// K210 per dismantling lot (a negative lot: its product taken apart) and K215 per component it put back
// into stock, fractions as counted (0,5 kg). Registers of the 2017 layout; block K has contents only
// from 2018.
void DesmontagemDoMes(ExecucaoSpedFiscal& e) {
    for (const LoteDoMes& l : LotesDoMes(e, ProducaoDe::Propria, true)) {
        AdicionaColecao(e.colecoes.itens, l.produto);
        const QString data = SpedData(l.data);
        e.blocoK << LinhaSped(QStringLiteral("K210"),
                              {data, data, l.id, l.produto, SpedDecimais((-l.quant).ParaDouble(), 6)});
        for (const ComponenteMovido& m : ComponentesMovidos(e, l, ProducaoDe::Propria)) {
            if (m.quant <= Moeda() || !InsumoNoBlocoK(m.tipop)) continue;
            AdicionaColecao(e.colecoes.itens, m.codigo);
            e.blocoK << LinhaSped(QStringLiteral("K215"), {m.codigo, SpedDecimais(m.quant.ParaDouble(), 6)});
        }
    }
}

// What a lot's production took out of each input, fractions as counted, the inputs K235/K255 accept.
QList<ComponenteMovido> Consumo(const ExecucaoSpedFiscal& e, const LoteDoMes& l, ProducaoDe de) {
    QList<ComponenteMovido> consumo;
    for (ComponenteMovido m : ComponentesMovidos(e, l, de)) {
        m.quant = -m.quant;
        if (m.quant > Moeda() && InsumoNoBlocoK(m.tipop)) consumo.append(m);
    }
    return consumo;
}

// K230 per production lot done here and confirmed in the month, not cancelled by its end, and K235 per
// input it consumed: the lot's own quantity and what its production movements took out of stock, fractions
// as counted (2,5 kg). A lot made to another party's order is production here too, its inputs those the
// ordering party sent (Guia Prático EFD ICMS/IPI 3.1.x, K235: "na industrialização efetuada para terceiro
// por encomenda devem ser considerados os insumos recebidos do encomendante"). The simplified layout is
// relieved of K235 (Guia Prático 3.1.x, K235: "o optante pelo tipo de leiaute simplificado é desobrigado de
// informar este registro"); the consumption stays in the lots for the inspection.
void ProducaoDoMes(ExecucaoSpedFiscal& e, bool comConsumo) {
    QList<std::pair<LoteDoMes, ProducaoDe>> lotes;
    for (ProducaoDe de : {ProducaoDe::Propria, ProducaoDe::PorEncomenda})
        for (const LoteDoMes& l : LotesDoMes(e, de, false))
            lotes.append({l, de});
    std::sort(lotes.begin(), lotes.end(),
              [](const auto& a, const auto& b) { return a.first.id.toLongLong() < b.first.id.toLongLong(); });
    for (const auto& [l, de] : std::as_const(lotes)) {
        if (!ProdutoAceito(e, l, QStringLiteral("K230"))) continue;
        AdicionaColecao(e.colecoes.itens, l.produto);
        const QString data = SpedData(l.data);
        e.blocoK << LinhaSped(QStringLiteral("K230"),
                              {data, data, l.id, l.produto, SpedDecimais(l.quant.ParaDouble(), 6)});
        if (!comConsumo) continue;
        for (const ComponenteMovido& m : Consumo(e, l, de)) {
            AdicionaColecao(e.colecoes.itens, m.codigo);
            e.blocoK << LinhaSped(QStringLiteral("K235"),
                                  {data, m.codigo, SpedDecimais(m.quant.ParaDouble(), 6), QString()});
        }
    }
}

// K250 per lot a contracted processor made of the company's goods, recognised on the lot's confirmation
// in the month, and K255 per input of the company's it consumed (Guia Prático EFD ICMS/IPI 3.1.x, K250 and
// K255: the production and the consumption in the third party's establishment); K255 only in the complete
// book, the simplified layout relieved of it like K235.
void ProducaoEmTerceirosDoMes(ExecucaoSpedFiscal& e, bool comConsumo) {
    for (const LoteDoMes& l : LotesDoMes(e, ProducaoDe::EmTerceiros, false)) {
        if (!ProdutoAceito(e, l, QStringLiteral("K250"))) continue;
        AdicionaColecao(e.colecoes.itens, l.produto);
        const QString data = SpedData(l.data);
        e.blocoK << LinhaSped(QStringLiteral("K250"),
                              {data, l.produto, SpedDecimais(l.quant.ParaDouble(), 6)});
        if (!comConsumo) continue;
        for (const ComponenteMovido& m : Consumo(e, l, ProducaoDe::EmTerceiros)) {
            AdicionaColecao(e.colecoes.itens, m.codigo);
            e.blocoK << LinhaSped(QStringLiteral("K255"),
                                  {data, m.codigo, SpedDecimais(m.quant.ParaDouble(), 6), QString()});
        }
    }
}

// K220 takes the goods of TIPO_ITEM 00 to 05 and 10 on both sides (Guia Prático EFD ICMS/IPI, K220
// fields 03 and 04): use and consumption, intermediate products and assets are no moves between goods.
bool NaMovimentacaoK220(const QString& tipop) {
    const QString tipo = TipoItemSped(tipop);
    return (tipo >= u"00" && tipo <= u"05") || tipo == u"10";
}

// K220 per reclassification of the month: one product turned into another, the same quantity leaving
// the origin and entering the destination (QTD_DEST of the 2018 layout; block K has moves from 2018).
void MovimentacoesDoMes(ExecucaoSpedFiscal& e) {
    TNQuery q(QStringLiteral("select r.rm_data,r.mat_id_o,r.mat_id_d,r.rm_quant,o.mat_tipop as tipo_o,"
                             "d.mat_tipop as tipo_d from reclass_mat r join materiais o on o.mat_id="
                             "r.mat_id_o join materiais d on d.mat_id=r.mat_id_d where ") +
              PeriodoSQL(QStringLiteral("r.rm_data"), e.ini, e.fim) + QStringLiteral(" order by r.rm_id"));
    for (; !q.Eof(); q.Next()) {
        if (!NaMovimentacaoK220(q.FieldByName(QStringLiteral("TIPO_O")).AsString()) ||
            !NaMovimentacaoK220(q.FieldByName(QStringLiteral("TIPO_D")).AsString()))
            continue;
        const QString origem = q.FieldByName(QStringLiteral("MAT_ID_O")).AsString().trimmed();
        const QString destino = q.FieldByName(QStringLiteral("MAT_ID_D")).AsString().trimmed();
        AdicionaColecao(e.colecoes.itens, origem);
        AdicionaColecao(e.colecoes.itens, destino);
        const QString quant =
            SpedDecimais(q.FieldByName(QStringLiteral("RM_QUANT")).AsMoeda().ParaDouble(), 6);
        e.blocoK << LinhaSped(
            QStringLiteral("K220"),
            {SpedData(q.FieldByName(QStringLiteral("RM_DATA")).AsDate()), origem, destino, quant, quant});
    }
}

// Block 1 with the month's registers `registros` (the exports' 1100 and 1105) and its 1010, whose every
// indicator answers whether the file holds its register (Guia Prático EFD ICMS/IPI, 1010): IND_EXP 1100,
// IND_CCRF 1200, IND_COMB 1300, IND_USINA 1390, IND_VA 1400, IND_EE 1500, IND_CART 1600, IND_FORM 1700,
// IND_AER 1800; from 2019 IND_GIAF1 1960, IND_GIAF3 1970, IND_GIAF4 1980; from 2020
// IND_REST_RESSARC_COMPL_ICMS 1250.
QStringList Bloco1(QDate ini, const QStringList& registros = {}) {
    QStringList indicadores{"1100", "1200", "1300", "1390", "1400", "1500", "1600", "1700", "1800"};
    // the questions each layout version added (013 of 2019, 014 of 2020)
    const QString versao = VersaoLeiauteSpedFiscal(ini);
    if (versao >= u"013")
        indicadores << QStringLiteral("1960") << QStringLiteral("1970") << QStringLiteral("1980");
    if (versao >= u"014") indicadores << QStringLiteral("1250");
    QStringList respostas;
    for (const QString& registro : std::as_const(indicadores)) {
        const QString inicio = u'|' + registro + u'|';
        const bool tem = std::any_of(registros.begin(), registros.end(),
                                     [&inicio](const QString& l) { return l.startsWith(inicio); });
        respostas << (tem ? QStringLiteral("S") : QStringLiteral("N"));
    }
    QStringList bloco{QStringLiteral("|1001|0|"), LinhaSped(QStringLiteral("1010"), respostas)};
    bloco << registros;
    bloco << QStringLiteral("|1990|") + QString::number(bloco.size() + 1) + u'|';
    return bloco;
}

} // namespace

void InventarioSpedFiscal(ExecucaoSpedFiscal& e) {
    const bool comIr = e.ini >= QDate(2015, 1, 1);
    TNQuery q(InventarioDoMes(12, e.ini.year() - 1));
    for (; !q.Eof(); q.Next()) {
        if (!NoInventarioH010(q)) continue;
        Coleciona(e, q);
        // A balance counted by weight keeps its fractions (QTD takes three decimals).
        const Moeda saldo = q.FieldByName(QStringLiteral("INV_SALDO")).AsMoeda();
        const double custo = q.FieldByName(QStringLiteral("INV_CUSTO")).AsFloat();
        const QString valor = SpedValor(ValorDaLinhaDoInventario(saldo, custo));
        QStringList campos{q.FieldByName(QStringLiteral("MAT_ID")).AsString(),
                           q.FieldByName(QStringLiteral("MAT_UNID")).AsString().toUpper(),
                           SpedDecimais(saldo.ParaDouble(), 3),
                           // the cost's six decimals, so that QTD × VL_UNIT gives VL_ITEM
                           SpedDecimais(custo, 6), valor,
                           q.FieldByName(QStringLiteral("INV_PROPRIEDADE")).AsString(), ParteDoInventario(q),
                           QString(), QStringLiteral("00001")};
        if (comIr) campos << valor;
        e.inventario << LinhaSped(QStringLiteral("H010"), campos);
    }
}

bool BlocoKComMovimento(QDate ini, const QString& indAtiv, const QString& cnpj) {
    // a wholesaler (CNAE groups 462 to 469) keeps it too, named by its book in the installation file
    if (BlocoKSaldosTodosOsIndustriais(ini) &&
        (indAtiv == u"0" || !ValorDaEmpresa(QStringLiteral("BlocoK"), cnpj).trimmed().isEmpty()))
        return true;
    return BlocoKSegundoPrazo(ini) && InterruptorEmpresa(InterruptorBlocoKSpedFiscal, cnpj);
}

LeiauteBlocoK LeiauteBlocoKDaEmpresa(QDate ini, const QString& cnpj) {
    const QString escolhido = ValorDaEmpresa(QStringLiteral("BlocoK"), cnpj).trimmed().toLower();
    if (escolhido == u"completo") return LeiauteBlocoK::Completo;
    // the simplified layout came with the 2023 one; before it the complete book was the only other
    if (escolhido == u"simplificado")
        return BlocoKComK010(ini) ? LeiauteBlocoK::Simplificado : LeiauteBlocoK::Completo;
    return LeiauteBlocoK::Restrito;
}

QString AvisoBlocoK(QDate ini) {
    const bool industrial =
        Bdfb->SelectUmValor(QStringLiteral("select pro_industrial from config")).trimmed() == u"S";
    // the file's own rule for the month shown, so the line never promises what the file won't have
    if (BlocoKComMovimento(ini, industrial ? QStringLiteral("0") : QStringLiteral("1"), CNPJEmpresa)) {
        const QString conteudo = LeiauteBlocoKDaEmpresa(ini, CNPJEmpresa) == LeiauteBlocoK::Restrito
                                     ? QStringLiteral("Bloco K: saldos de estoque do mês, sem a produção "
                                                      "(escrituração completa: completo em [BlocoK] do "
                                                      "ZORB_INSTALACAO.INI)")
                                     : QStringLiteral("Bloco K: estoque e produção do mês");
        return conteudo + (industrial ? QStringLiteral(" (estabelecimento industrial, Industrial=S em "
                                                       "[Empresa] do ZORB_INSTALACAO.INI).")
                                      : QStringLiteral(" (ligado para esta empresa)."));
    }
    if (industrial)
        return QStringLiteral(
            "Bloco K sem movimento neste mês: o estabelecimento industrial (Industrial=S em "
            "[Empresa] do ZORB_INSTALACAO.INI) o informa a partir de janeiro de 2019.");
    return QStringLiteral(
        "Bloco K sem movimento: a empresa não está cadastrada como industrial. Estabelecimento "
        "industrial ou equiparado: Industrial=S em [Empresa] do ZORB_INSTALACAO.INI.");
}

void GeraBlocoKSpedFiscal(ExecucaoSpedFiscal& e) {
    if (e.ini < QDate(2016, 1, 1)) return;
    if (!BlocoKComMovimento(e.ini, e.indAtiv, CNPJEmpresa)) {
        e.blocoK << QStringLiteral("|K001|1|") << QStringLiteral("|K990|2|");
        return;
    }
    e.blocoK << QStringLiteral("|K001|0|");
    // The layout indicator exists from the 2023 layout on; an earlier file with it is refused.
    const LeiauteBlocoK leiaute = LeiauteBlocoKDaEmpresa(e.ini, CNPJEmpresa);
    if (BlocoKComK010(e.ini))
        e.blocoK << LinhaSped(QStringLiteral("K010"),
                              {leiaute == LeiauteBlocoK::Simplificado ? QStringLiteral("0")
                               : leiaute == LeiauteBlocoK::Completo   ? QStringLiteral("1")
                                                                      : QStringLiteral("2")});
    e.blocoK << LinhaSped(QStringLiteral("K100"), {SpedData(e.ini), SpedData(e.fim)});
    {
        TNQuery q(InventarioDoMes(e.fim.month(), e.fim.year()));
        for (; !q.Eof(); q.Next()) {
            if (!NoEstoqueK200(q)) continue;
            Coleciona(e, q);
            e.blocoK << LinhaSped(QStringLiteral("K200"),
                                  {SpedData(e.fim), q.FieldByName(QStringLiteral("MAT_ID")).AsString(),
                                   SpedDecimais(q.FieldByName(QStringLiteral("INV_SALDO")).AsFloat(), 3),
                                   q.FieldByName(QStringLiteral("INV_PROPRIEDADE")).AsString(),
                                   ParteDoInventario(q)});
        }
    }
    // the simplified layout relieves only K235, K255, K292 and K302 (Guia Prático 3.0.9 on), so it keeps
    // the dismantling (K210, K215) and the moves between goods (K220); the balances' one has no production
    if (leiaute != LeiauteBlocoK::Restrito) {
        DesmontagemDoMes(e);
        MovimentacoesDoMes(e);
        ProducaoDoMes(e, leiaute == LeiauteBlocoK::Completo);
        ProducaoEmTerceirosDoMes(e, leiaute == LeiauteBlocoK::Completo);
    }
    // Every line of the block and the K990 itself.
    e.blocoK << QStringLiteral("|K990|") + QString::number(e.blocoK.size() + 1) + u'|';
}

void GeraBlocoBSpedFiscal(ExecucaoSpedFiscal& e) {
    if (e.ini > QDate(2018, 12, 31)) e.arquivo << QStringLiteral("|B001|1|") << QStringLiteral("|B990|2|");
}

void GeraBlocosGHK1SpedFiscal(ExecucaoSpedFiscal& e) {
    if (e.ini > QDate(2010, 12, 31)) e.arquivo << QStringLiteral("|G001|1|") << QStringLiteral("|G990|2|");
    BlocoH(e);
    e.arquivo << e.blocoK;
    e.arquivo << Bloco1(e.ini, e.exportacoes);
}

// The month's revenue totals of the EFD-Contribuições file and the two registers of block 0 built from
// them: 0111 (apportionment of the revenue) and 0145 (payroll relief, which also switches block P on).
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/pis_cofins_simulado.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_contribuicoes_notas.h"
#include "taxbooks/efd_linhas.h"
#include "taxrules/cfop_receita.h"

#include <QSet>

namespace {

const QString CfopsVenda = CfopsReceitaVenda();
const QString CfopsVendaExportacao = CfopsReceitaVendaExportacao();
const QString CfopsDevolucaoItens = CfopsDevolucaoVendaItens();
const QString CfopsDevolucaoNotas = CfopsDevolucaoVendaNotas();

// What the sums read, as the database gives them; `log` is the session's SQL-log switch.
struct ParametrosReceitas {
    QDate ini, fim;
    bool grupo = false;
    bool sergipe = false; // the company is in SE: its coupons to distributors count
    bool log = false;
};

struct SomasLidas {
    std::vector<Moeda> itens, notas;
    Moeda cupons, cuponsIsentos, servicos, cuponsDistribuidor;
};

// An empty sum counts as 0.
Moeda Soma(const QSqlDatabase& banco, const ParametrosReceitas& p, const QString& sql) {
    TZorbQuery q(banco, sql, p.log);
    return q.Eof() ? Moeda() : q.Fields(0).AsMoeda();
}

// Confirmed, not cancelled notes of the month.
QString NotaDoMes(const ParametrosReceitas& p) {
    return NotaConfirmadaSQL(QStringLiteral("a.")) + QStringLiteral(" and a.not_dh_c is null and ") +
           PeriodoSQL(QStringLiteral("a.not_dh"), p.ini, p.fim);
}

// Coupon items of the month that count: neither the coupon nor the item cancelled, no service coupon.
QString CupomValido(const ParametrosReceitas& p) {
    return QStringLiteral("a.cf_id=b.cf_id and a.cf_cancelado is null and b.icf_cancelado is null and "
                          "a.cf_servico is null and ") +
           PeriodoSQL(QStringLiteral("a.cf_dh"), p.ini, p.fim);
}

// A missing expense or quantity counts as 0 instead of dropping the item's value from the sum.
const QString ValorItem = QStringLiteral("b.itn_quant*b.itn_prven+coalesce(b.itn_despesa,0)");
const QString ValorNotaSemItem = QStringLiteral("a.not_vp+coalesce(a.not_despesa,0)");
// The exempt units of an item with its expenses; only an item with exempt units brings them, a taxed
// item's expenses being taxed revenue.
QString ReceitaIsenta(const QString& quantIsenta) {
    return quantIsenta + QStringLiteral("*b.itn_prven+coalesce(b.itn_despesa,0)");
}
// The situations of goods sold without PIS/COFINS by their registry, whose whole item is untaxed revenue
// (05, the substitute's contribution, is taxed revenue of M210).
const QString CstsSemContribuicao = QStringLiteral("'04','06','07','08','09'");
bool CstSemContribuicao(const QString& cst) {
    return cst == u"04" || cst == u"06" || cst == u"07" || cst == u"08" || cst == u"09";
}
// With the notes joined to their recipients first: a look-up per note, not per item. Only the
// distributors' sums need them; without any distributor those are 0 and the notes are read alone.
QString NotasDoMes(bool distribuidores) {
    return distribuidores ? QStringLiteral(" from notas a left join cliente c on c.p_id=a.p_id")
                          : QStringLiteral(" from notas a");
}
const QString Distribuidor = QStringLiteral("c.cli_distribuidor='S'");

bool HaDistribuidores(const QSqlDatabase& banco, const ParametrosReceitas& p) {
    return !TZorbQuery(banco, QStringLiteral("select first 1 1 from cliente c where ") + Distribuidor, p.log)
                .Eof();
}

// sum(case when <condicao> then <valor> end): each total of one read over the month's rows. Every row
// meets each condition: the narrow test goes before a long CFOP list.
QString SomaSe(const QString& condicao, const QString& valor) {
    return QStringLiteral("sum(case when ") + condicao + QStringLiteral(" then ") + valor +
           QStringLiteral(" end)");
}

QString Cfops(const QString& coluna, const QString& cfops) {
    return coluna + QStringLiteral(" in(") + cfops + u')';
}

// The values of one row of sums; an empty sum counts as 0.
std::vector<Moeda> Somas(const QSqlDatabase& banco, const ParametrosReceitas& p, const QString& sql) {
    TZorbQuery q(banco, sql, p.log);
    std::vector<Moeda> somas;
    for (int i = 0; i < q.FieldCount(); ++i)
        somas.push_back(q.Eof() ? Moeda() : q.Fields(i).AsMoeda());
    return somas;
}

// The ITEMNS column of the exempt units: the group's notes of April and May 2018 were issued before
// their exempt quantities were known.
QString ColunaQuantIsenta(const ParametrosReceitas& p) {
    const bool simulado = p.grupo && NaJanelaPisCofinsSimulado(p.ini);
    return simulado ? QStringLiteral("itn_ipc_quant_simulado") : QStringLiteral("itn_ipc_quant");
}

// The sums of the month's notes and items, by the engine: where no walk of the notes took them.
void LeSomasNotas(const QSqlDatabase& banco, const ParametrosReceitas& p, bool distribuidores,
                  SomasLidas& s) {
    const QString quantIsenta = QStringLiteral("b.") + ColunaQuantIsenta(p);
    // Items of notes not linked to another one.
    const QString item = QStringLiteral("b.itn_cfop");
    s.itens = Somas(
        banco, p,
        QStringLiteral("select ") + SomaSe(Cfops(item, CfopsVendaExportacao), ValorItem) + u',' +
            SomaSe(quantIsenta + QStringLiteral(">0 and ") + Cfops(item, CfopsVenda),
                   ReceitaIsenta(quantIsenta)) +
            u',' +
            SomaSe(QStringLiteral("coalesce(") + quantIsenta + QStringLiteral(",0)<=0 and b.pis_cst in(") +
                       CstsSemContribuicao + QStringLiteral(") and ") + Cfops(item, CfopsVenda),
                   ValorItem) +
            u',' + SomaSe(Cfops(item, CfopsDevolucaoItens), ValorItem) + u',' +
            (distribuidores
                 ? SomaSe(Distribuidor + QStringLiteral(" and ") + Cfops(item, CfopsVenda), ValorItem)
                 : QStringLiteral("0")) +
            NotasDoMes(distribuidores) +
            QStringLiteral(" join itemns b on b.not_id=a.not_id where a.not_vinculada is null and ") +
            NotaDoMes(p));
    // the exempt units and the goods without contribution, both untaxed revenue
    s.itens[1] += s.itens[2];
    s.itens.erase(s.itens.begin() + 2);
    // Notes without items not linked to another one, by the header's CFOP; freight, insurance and discount
    // by it too, linked notes included, and exports.
    const QString semItem = QStringLiteral("a.not_sem_item='S' and a.not_vinculada is null and ");
    const QString cabecalho = QStringLiteral("a.fis_cfop");
    s.notas = Somas(
        banco, p,
        QStringLiteral("select ") +
            SomaSe(semItem + Cfops(cabecalho, CfopsVendaExportacao), ValorNotaSemItem) + u',' +
            SomaSe(semItem + Cfops(cabecalho, CfopsDevolucaoNotas), ValorNotaSemItem) + u',' +
            (distribuidores
                 ? SomaSe(semItem + Cfops(cabecalho, CfopsVenda) + QStringLiteral(" and ") + Distribuidor,
                          ValorNotaSemItem)
                 : QStringLiteral("0")) +
            u',' + SomaSe(Cfops(cabecalho, CfopsVendaExportacao), QStringLiteral("a.not_frete")) + u',' +
            SomaSe(Cfops(cabecalho, CfopsVendaExportacao), QStringLiteral("a.not_seguro")) + u',' +
            SomaSe(Cfops(cabecalho, CfopsVendaExportacao), QStringLiteral("a.not_desconto")) + u',' +
            SomaSe(Cfops(cabecalho, CfopsReceitaExportacaoNota()), QStringLiteral("a.not_vtotal")) +
            NotasDoMes(distribuidores) + QStringLiteral(" where ") + NotaDoMes(p));
}

// The sums of the month's coupons and services.
void LeSomasOutras(const QSqlDatabase& banco, const ParametrosReceitas& p, SomasLidas& s) {
    s.cupons = Soma(banco, p,
                    QStringLiteral("select sum(b.icf_quant*b.icf_valor) from ecf a,item_ecf b where ") +
                        CupomValido(p));
    s.cuponsIsentos = Soma(
        banco, p,
        QStringLiteral("select sum(coalesce(b.icf_ipc_quant,0)*b.icf_valor) from ecf a,item_ecf b where ") +
            CupomValido(p));
    s.servicos = Soma(banco, p,
                      QStringLiteral("select sum(spe_vl_doc) from sped_a100 where spe_ind_oper='1' and "
                                     "spe_cod_sit='00' and ") +
                          PeriodoSQL(QStringLiteral("spe_dt_doc"), p.ini, p.fim));
    if (p.sergipe)
        s.cuponsDistribuidor = Soma(
            banco, p,
            QStringLiteral("select sum(b.icf_quant*b.icf_valor) from ecf a,item_ecf b,cliente c where ") +
                CupomValido(p) + QStringLiteral(" and c.p_id=a.p_id and c.cli_distribuidor='S'"));
}

// The revenue of the sums as 0111 splits it.
ReceitasDoPeriodo Rateio(const SomasLidas& s) {
    const Moeda total =
        s.itens[0] + s.notas[0] + s.cupons + s.servicos + s.notas[3] + s.notas[4] - s.notas[5];
    const Moeda naoTributada = s.itens[1] + s.cuponsIsentos;
    const Moeda exportacao = s.notas[6];
    return {total - naoTributada - exportacao, naoTributada, exportacao};
}

} // namespace

namespace {

QSet<int> ListaCfops(const QString& lista) {
    QSet<int> cfops;
    for (const QString& cfop : lista.split(u','))
        cfops.insert(cfop.toInt());
    return cfops;
}

// The lists of the statements, as the walk looks them up.
struct ListasCfops {
    QSet<int> vendaExportacao = ListaCfops(CfopsVendaExportacao), venda = ListaCfops(CfopsVenda),
              devolucaoItens = ListaCfops(CfopsDevolucaoItens),
              devolucaoNotas = ListaCfops(CfopsDevolucaoNotas),
              exportacao = ListaCfops(CfopsReceitaExportacaoNota());
};

const ListasCfops& Listas() {
    static const ListasCfops listas;
    return listas;
}

// sum(case when <condicao> then <valor> end) as the database sums a row: a null value adds nothing.
void SomaSe(Moeda& soma, bool condicao, const notas_contribuicoes::Numero& valor) {
    if (condicao && !valor.nulo) soma += Moeda::DeDouble(valor.valor);
}

// A value plus an expense that counts as 0 when missing: null with the value.
notas_contribuicoes::Numero MaisDespesa(const notas_contribuicoes::Numero& valor,
                                        const notas_contribuicoes::Numero& despesa) {
    if (valor.nulo) return {};
    return {valor.valor + (despesa.nulo ? 0.0 : despesa.valor), false};
}

notas_contribuicoes::Numero Produto(const notas_contribuicoes::Numero& a,
                                    const notas_contribuicoes::Numero& b) {
    if (a.nulo || b.nulo) return {};
    return {a.valor * b.valor, false};
}

} // namespace

QString notas_contribuicoes::ReceitasDasNotas::Condicao() {
    return QStringLiteral("n.not_dh_c is null");
}

// The same rules as the engine's statements of LeSomasNotas, row by row.
void notas_contribuicoes::ReceitasDasNotas::Soma(const NotaLida& n) {
    const Cabecalho& c = n.cabecalho;
    const ReceitaDaNota& r = n.receita;
    if (c.cancelada) return;
    const ListasCfops& l = Listas();
    const bool distribuidor = distribuidores_ && r.distribuidor;
    if (!r.vinculada) {
        for (const Item& i : n.itens) {
            const Numero valor = MaisDespesa(Produto(i.quant, i.prven), i.despesa);
            const bool venda = l.venda.contains(i.cfopNumero);
            SomaSe(itens[0], l.vendaExportacao.contains(i.cfopNumero), valor);
            const bool unidadesIsentas = !i.ipcReceita.nulo && i.ipcReceita.valor > 0;
            SomaSe(itens[1], unidadesIsentas && venda,
                   MaisDespesa(Produto(i.ipcReceita, i.prven), i.despesa));
            SomaSe(itens[1], !unidadesIsentas && CstSemContribuicao(i.pisCst) && venda, valor);
            SomaSe(itens[2], l.devolucaoItens.contains(i.cfopNumero), valor);
            SomaSe(itens[3], distribuidor && venda, valor);
        }
    }
    // A null CFOP is read as 0, in no list.
    const int cfop = c.fisCfopNumero;
    const bool semItem = r.semItem && !r.vinculada;
    const bool vendaExportacao = l.vendaExportacao.contains(cfop);
    const Numero valorSemItem = MaisDespesa(r.vp, r.despesa);
    SomaSe(notas[0], semItem && vendaExportacao, valorSemItem);
    SomaSe(notas[1], semItem && l.devolucaoNotas.contains(cfop), valorSemItem);
    SomaSe(notas[2], semItem && l.venda.contains(cfop) && distribuidor, valorSemItem);
    SomaSe(notas[3], vendaExportacao, r.frete);
    SomaSe(notas[4], vendaExportacao, r.seguro);
    SomaSe(notas[5], vendaExportacao, r.desconto);
    SomaSe(notas[6], l.exportacao.contains(cfop), r.vtotal);
}

namespace {

bool HaDistribuidoresNaSessao(const ParametrosReceitas& p) {
    LeiturasJuntas::AntesDeLer(*Bdfb);
    return HaDistribuidores(Bdfb->FDCon, p);
}

} // namespace

// The sums of a run, read on the session's connection: inside the run's view of the month they are
// the month the notes walk reads. Those of the notes and items are taken by the walk, which reads the
// same rows; where none did, the engine sums them when they are asked for.
class LeituraReceitasSpedContribuicoes {
public:
    explicit LeituraReceitasSpedContribuicoes(const ParametrosReceitas& p)
        : parametros(p), distribuidores(HaDistribuidoresNaSessao(p)),
          notas(ColunaQuantIsenta(p), distribuidores) {
        LeSomasOutras(Bdfb->FDCon, p, somas);
    }
    const SomasLidas& Somas() {
        if (somadas) return somas;
        if (notas.somadas) {
            somas.itens.assign(notas.itens.begin(), notas.itens.end());
            somas.notas.assign(notas.notas.begin(), notas.notas.end());
        } else {
            LeiturasJuntas::AntesDeLer(*Bdfb);
            LeSomasNotas(Bdfb->FDCon, parametros, distribuidores, somas);
        }
        somadas = true;
        return somas;
    }
    // The month's revenue by the engine, before the walk: the CST of the credits the walk writes.
    ReceitasDoPeriodo Rateio() {
        SomasLidas engine = somas;
        LeiturasJuntas::AntesDeLer(*Bdfb);
        LeSomasNotas(Bdfb->FDCon, parametros, distribuidores, engine);
        return ::Rateio(engine);
    }
    // The CST of the credits, with the branches' revenue: from the walk's sums once it went over the
    // month, by the engine when a credit is written before that.
    QString CstCredito() {
        ReceitasDoPeriodo receitas = somadas || notas.somadas ? ::Rateio(Somas()) : Rateio();
        receitas.tributadaMercadoInterno += filiais.tributadaMercadoInterno;
        receitas.naoTributadaMercadoInterno += filiais.naoTributadaMercadoInterno;
        receitas.exportacao += filiais.exportacao;
        return CstCreditoPelaReceita(receitas);
    }
    ParametrosReceitas parametros;
    bool distribuidores;
    notas_contribuicoes::ReceitasDasNotas notas;
    SomasLidas somas;
    ReceitasDoPeriodo filiais; // the branches' revenue, as 0111 splits it
    bool somadas = false;      // Somas() took them
};

notas_contribuicoes::ReceitasDasNotas*
notas_contribuicoes::ReceitasASomarSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    return e.receitasLidas && !e.receitasLidas->notas.somadas ? &e.receitasLidas->notas : nullptr;
}

void IniciaReceitasSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    e.receitaTotal = e.receitaNaoTributada = e.receitaExportacao = Moeda();
    e.devolucoes = e.vendasDistribuidor = e.vendasMes = Moeda();
    e.vendasNotas = e.vendasCupons = e.vendasServicos = Moeda();
    if (e.matriz) {
        if (const auto& filiais = EtapasFormSpedContribuicoes().ImportaFilial0111) filiais(e);
    }
    e.receitasLidas = std::make_shared<LeituraReceitasSpedContribuicoes>(
        ParametrosReceitas{e.ini, e.fim, e.grupo, UFEmpresa == u"SE", Bdfb && Bdfb->LogSQL});
    e.receitasLidas->filiais = {e.receitaTotal - e.receitaNaoTributada - e.receitaExportacao,
                                e.receitaNaoTributada, e.receitaExportacao};
    // The credits' CST is worked out where the first one is written: a month without credits before its
    // notes are walked sums its notes once, in the walk.
    e.cstCredito.reset();
}

namespace {

ReceitasDoPeriodo ReceitasDoMes(QDate ini, QDate fim, bool grupo) {
    return LeituraReceitasSpedContribuicoes(
               ParametrosReceitas{ini, fim, grupo, UFEmpresa == u"SE", Bdfb && Bdfb->LogSQL})
        .Rateio();
}

} // namespace

ReceitasDoPeriodo ReceitasRateioSpedContribuicoes(QDate ini, QDate fim) {
    return ReceitasDoMes(ini, fim, LeDadosInstalacao().EhDoGrupo(CNPJEmpresa));
}

Moeda DevolucoesDistribuidorSpedContribuicoes(QDate ini, QDate fim) {
    const ParametrosReceitas p{ini, fim, false, false, Bdfb && Bdfb->LogSQL};
    const QString valida =
        NotaDoMes(p) + QStringLiteral(" and a.not_vinculada is null and c.p_id=a.p_id and ") + Distribuidor;
    LeiturasJuntas::AntesDeLer(*Bdfb);
    return Soma(Bdfb->FDCon, p,
                QStringLiteral("select sum(b.itn_quant*b.itn_prven+coalesce(b.itn_despesa,0)) from notas a,"
                               "itemns b,cliente c where a.not_id=b.not_id and ") +
                    valida + QStringLiteral(" and ") +
                    Cfops(QStringLiteral("b.itn_cfop"), CfopsDevolucaoItens)) +
           Soma(Bdfb->FDCon, p,
                QStringLiteral(
                    "select sum(a.not_vp+coalesce(a.not_despesa,0)) from notas a,cliente c where ") +
                    valida + QStringLiteral(" and a.not_sem_item='S' and ") +
                    Cfops(QStringLiteral("a.fis_cfop"), CfopsDevolucaoNotas));
}

QString CstCreditoSped(ExecucaoSpedContribuicoes& e, const QString& cst) {
    if (!CstDeCredito(cst)) return cst;
    if (!e.cstCredito)
        e.cstCredito = e.receitasLidas ? e.receitasLidas->CstCredito()
                                       : CstCreditoPelaReceita(ReceitasDoMes(e.ini, e.fim, e.grupo));
    return *e.cstCredito;
}

void ConcluiReceitasSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    const std::shared_ptr<LeituraReceitasSpedContribuicoes> lidas = std::move(e.receitasLidas);
    e.receitasLidas.reset();
    const SomasLidas& s = lidas->Somas();
    if (!e.cstCredito) e.cstCredito = lidas->CstCredito();
    const std::vector<Moeda>& itens = s.itens;
    const std::vector<Moeda>& notas = s.notas;

    e.vendasMes += itens[0];
    e.vendasMes += notas[0];
    e.receitaNaoTributada += itens[1];

    e.vendasMes += s.cupons;
    e.receitaNaoTributada += s.cuponsIsentos;

    e.vendasMes += s.servicos;
    e.vendasMes += notas[3] + notas[4] - notas[5];
    e.vendasNotas = itens[0] + notas[0] + notas[3] + notas[4] - notas[5];
    e.vendasCupons = s.cupons;
    e.vendasServicos = s.servicos;
    e.receitaTotal += e.vendasMes;

    e.devolucoes += itens[2];
    e.devolucoes += notas[1];

    e.vendasDistribuidor += itens[3];
    e.vendasDistribuidor += notas[2];
    e.vendasDistribuidor += s.cuponsDistribuidor;

    e.receitaExportacao += notas[6];

    if (e.cumulativo) return;
    // Only credits tied to more than one kind of revenue (CST 53 to 56) are shared: then 0110 names the
    // method, the proportional one by the month's gross revenue of 0111, the one this book works out (Lei
    // 10.833/2003 art. 3º § 8º II; the direct one needs an integrated cost accounting, § 8º I). Otherwise
    // 0110 names none and 0111 is left out (Guia Prático da EFD-Contribuições, 0110 field 03, and 0111);
    // a branch's file keeps it, for its head office reads the branch's revenue there.
    if (!CreditosComuns(*e.cstCredito)) {
        for (QString& linha : e.arquivo)
            if (linha == QLatin1String("|0110|1|2|1||")) linha = QStringLiteral("|0110|1||1||");
        if (e.matriz) return;
    }
    e.arquivo << LinhaSped(QStringLiteral("0111"),
                           {SpedValor(e.receitaTotal - e.receitaNaoTributada - e.receitaExportacao),
                            SpedValor(e.receitaNaoTributada), SpedValor(e.receitaExportacao),
                            QStringLiteral("0"), SpedValor(e.receitaTotal)});
}

void ReceitasSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    IniciaReceitasSpedContribuicoes(e);
    ConcluiReceitasSpedContribuicoes(e);
}

void PerguntaDesoneracaoSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    e.desoneracao = BlocoPCprbEscriturado(e.fim) && !e.automatico() &&
                    PerguntaSN(QStringLiteral("Gerar Desoneração da Folha?"), FocoSim);
}

void Registro0145SpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    // The regime of a contribution that no longer exists in the month is no regime to declare.
    if (!e.desoneracao || !AliquotaCprb(QStringLiteral("00000025"), e.ini)) return;
    // Only revenue from activities outside the contribution keeps part of the payroll's (Lei 12.546/2011
    // art. 9º § 1º): code 2; without it the contribution is on the revenue alone, code 1.
    const QString incidencia = e.vendasDistribuidor > Moeda() ? QStringLiteral("2") : QStringLiteral("1");
    e.arquivo << LinhaSped(QStringLiteral("0145"), {incidencia, SpedValor(e.receitaTotal),
                                                    SpedValor(e.receitaTotal - e.vendasDistribuidor),
                                                    SpedValor(e.vendasDistribuidor), QString()});
}

// The month's revenue totals of the EFD-Contribuições file and the two registers of block 0 built from
// them: 0111 (apportionment of the revenue) and 0145 (payroll relief, which also switches block P on).
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_linhas.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {

// The CFOP lists of the totals, as numbers.
using ListaCfops = std::vector<int>;
const ListaCfops CfopsVenda{5100, 5101, 5102, 5113, 5120, 5124, 5403, 5405, 5933, 6100, 6101, 6102,
                            6124, 6403, 6404, 6099, 6107, 6108, 6109, 6113, 6933, 5922, 6922};
const ListaCfops CfopsExportacao{7101, 7102};
const ListaCfops CfopsExportacaoTotal{7100, 7101, 7102};
const ListaCfops CfopsDevolucaoItens{1201, 1202, 1411, 2201, 2202, 2411};
const ListaCfops CfopsDevolucaoNotas{1200, 1201, 1202, 1411, 2200, 2201, 2202, 2411};

// An empty sum counts as 0.
Moeda Soma(const QString& sql) {
    TNQuery q(sql);
    return q.Eof() ? Moeda() : q.Fields(0).AsMoeda();
}

// Confirmed, not cancelled notes of the month.
QString NotaDoMes(const ExecucaoSpedContribuicoes& e) {
    return NotaConfirmadaSQL(QStringLiteral("a.")) + QStringLiteral(" and a.not_dh_c is null and ") +
           PeriodoSQL(QStringLiteral("a.not_dh"), e.ini, e.fim);
}

// Coupon items of the month that count: neither the coupon nor the item cancelled, no service coupon.
QString CupomValido(const ExecucaoSpedContribuicoes& e) {
    return QStringLiteral("a.cf_id=b.cf_id and a.cf_cancelado is null and b.icf_cancelado is null and "
                          "a.cf_servico is null and ") +
           PeriodoSQL(QStringLiteral("a.cf_dh"), e.ini, e.fim);
}

// A value of a row as the engine computes it: null stays null through every operation.
using ValorSQL = std::optional<double>;
ValorSQL Valor(const QVariant& v) {
    return v.isNull() ? ValorSQL() : ValorSQL(v.toDouble());
}
double OuZero(const ValorSQL& v) {
    return v.value_or(0);
}
// a * b + c, null when a or b is.
ValorSQL VezesMais(const ValorSQL& a, const ValorSQL& b, double c) {
    return a && b ? ValorSQL(*a * *b + c) : ValorSQL();
}

// The month's sums are added up here row by row, in the order the engine reads them, instead of by
// conditional sums in the statement: each of those cost the engine the CFOP list again on every row.
class SomaSQL {
public:
    void Anexa(bool conta, const ValorSQL& v) {
        if (conta && v) soma_ += *v;
    }
    Moeda Total() const { return Moeda::DeDouble(soma_); }

private:
    double soma_ = 0;
};

bool Em(const QVariant& cfop, const ListaCfops& lista) {
    if (cfop.isNull()) return false;
    return std::find(lista.begin(), lista.end(), cfop.toInt()) != lista.end();
}
bool Em(const QVariant& cfop, const ListaCfops& lista, const ListaCfops& outra) {
    return Em(cfop, lista) || Em(cfop, outra);
}

// The recipients that are distributors, read once instead of joined to every note.
std::unordered_set<int> Distribuidores() {
    std::unordered_set<int> ids;
    for (TNQuerySequencial q(QStringLiteral("select p_id from cliente where cli_distribuidor='S'")); !q.Eof();
         q.Next())
        if (!q.Fields(0).IsNull()) ids.insert(q.Fields(0).AsInteger());
    return ids;
}

bool DeDistribuidor(const QVariant& pId, const std::unordered_set<int>& distribuidores) {
    return !pId.isNull() && distribuidores.contains(pId.toInt());
}

struct SomasItens {
    SomaSQL vendas, isentas, devolucoes, distribuidor;
};

// Items of notes not linked to another one.
SomasItens SomaItens(const ExecucaoSpedContribuicoes& e, const QString& quantIsenta,
                     const std::unordered_set<int>& distribuidores) {
    SomasItens s;
    TNQuerySequencial q(QStringLiteral("select b.itn_cfop,b.itn_quant,b.itn_prven,b.itn_despesa,") +
                        quantIsenta +
                        QStringLiteral(",a.p_id from notas a join itemns b on b.not_id=a.not_id where "
                                       "a.not_vinculada is null and ") +
                        NotaDoMes(e));
    for (; !q.Eof(); q.Next()) {
        const QVariant cfop = q.Valor(0);
        const ValorSQL prven = Valor(q.Valor(2));
        const double despesa = OuZero(Valor(q.Valor(3)));
        // A missing expense counts as 0 instead of dropping the item's value from the sum.
        const ValorSQL valor = VezesMais(Valor(q.Valor(1)), prven, despesa);
        const bool venda = Em(cfop, CfopsVenda);
        s.vendas.Anexa(venda || Em(cfop, CfopsExportacao), valor);
        s.isentas.Anexa(venda, VezesMais(OuZero(Valor(q.Valor(4))), prven, despesa));
        s.devolucoes.Anexa(Em(cfop, CfopsDevolucaoItens), valor);
        s.distribuidor.Anexa(venda && DeDistribuidor(q.Valor(5), distribuidores), valor);
    }
    return s;
}

struct SomasNotas {
    SomaSQL vendasSemItem, devolucoesSemItem, distribuidorSemItem, frete, seguro, desconto, exportacao;
};

// Notes without items not linked to another one, by the header's CFOP; freight, insurance and discount
// by it too, linked notes included, and exports.
SomasNotas SomaNotas(const ExecucaoSpedContribuicoes& e, const std::unordered_set<int>& distribuidores) {
    SomasNotas s;
    TNQuerySequencial q(
        QStringLiteral("select a.fis_cfop,a.not_sem_item,a.not_vinculada,a.not_vp,a.not_despesa,"
                       "a.not_frete,a.not_seguro,a.not_desconto,a.not_vtotal,a.p_id from "
                       "notas a where ") +
        NotaDoMes(e));
    for (; !q.Eof(); q.Next()) {
        const QVariant cfop = q.Valor(0);
        const bool semItem = q.Valor(1).toString() == u"S" && q.Valor(2).isNull();
        const ValorSQL valorSemItem = VezesMais(Valor(q.Valor(3)), 1.0, OuZero(Valor(q.Valor(4))));
        const bool venda = Em(cfop, CfopsVenda, CfopsExportacao);
        s.vendasSemItem.Anexa(semItem && venda, valorSemItem);
        s.devolucoesSemItem.Anexa(semItem && Em(cfop, CfopsDevolucaoNotas), valorSemItem);
        s.distribuidorSemItem.Anexa(
            semItem && Em(cfop, CfopsVenda) && DeDistribuidor(q.Valor(9), distribuidores), valorSemItem);
        s.frete.Anexa(venda, Valor(q.Valor(5)));
        s.seguro.Anexa(venda, Valor(q.Valor(6)));
        s.desconto.Anexa(venda, Valor(q.Valor(7)));
        s.exportacao.Anexa(Em(cfop, CfopsExportacaoTotal), Valor(q.Valor(8)));
    }
    return s;
}

} // namespace

void ReceitasSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    e.receitaTotal = e.receitaNaoTributada = e.receitaExportacao = Moeda();
    e.devolucoes = e.vendasDistribuidor = e.vendasMes = Moeda();
    if (e.matriz) {
        if (const auto& filiais = EtapasFormSpedContribuicoes().ImportaFilial0111) filiais(e);
    }

    // The group's notes of April and May 2018 were issued before its exempt quantities were known.
    const bool simulado = e.grupo && (e.ini == QDate(2018, 4, 1) || e.ini == QDate(2018, 5, 1));
    const QString quantIsenta =
        simulado ? QStringLiteral("b.itn_ipc_quant_simulado") : QStringLiteral("b.itn_ipc_quant");
    const std::unordered_set<int> distribuidores = Distribuidores();
    const SomasItens itens = SomaItens(e, quantIsenta, distribuidores);
    const SomasNotas notas = SomaNotas(e, distribuidores);

    e.vendasMes += itens.vendas.Total();
    e.vendasMes += notas.vendasSemItem.Total();
    e.receitaNaoTributada += itens.isentas.Total();

    e.vendasMes += Soma(QStringLiteral("select sum(b.icf_quant*b.icf_valor) from ecf a,item_ecf b where ") +
                        CupomValido(e));
    e.receitaNaoTributada += Soma(
        QStringLiteral("select sum(coalesce(b.icf_ipc_quant,0)*b.icf_valor) from ecf a,item_ecf b where ") +
        CupomValido(e));

    e.vendasMes += Soma(QStringLiteral("select sum(spe_vl_doc) from sped_a100 where spe_ind_oper='1' and "
                                       "spe_cod_sit='00' and ") +
                        PeriodoSQL(QStringLiteral("spe_dt_doc"), e.ini, e.fim));
    e.vendasMes += notas.frete.Total() + notas.seguro.Total() - notas.desconto.Total();
    e.receitaTotal += e.vendasMes;

    e.devolucoes += itens.devolucoes.Total();
    e.devolucoes += notas.devolucoesSemItem.Total();

    e.vendasDistribuidor += itens.distribuidor.Total();
    e.vendasDistribuidor += notas.distribuidorSemItem.Total();
    if (UFEmpresa == u"SE")
        e.vendasDistribuidor += Soma(
            QStringLiteral("select sum(b.icf_quant*b.icf_valor) from ecf a,item_ecf b,cliente c where ") +
            CupomValido(e) + QStringLiteral(" and c.p_id=a.p_id and c.cli_distribuidor='S'"));

    e.receitaExportacao += notas.exportacao.Total();

    if (e.cumulativo) return;
    e.arquivo << LinhaSped(QStringLiteral("0111"),
                           {SpedValor(e.receitaTotal - e.receitaNaoTributada - e.receitaExportacao),
                            SpedValor(e.receitaNaoTributada), SpedValor(e.receitaExportacao),
                            QStringLiteral("0"), SpedValor(e.receitaTotal)});
}

void Registro0145SpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    e.desoneracao = e.fim > QDate(2012, 12, 31) && !e.automatico() &&
                    PerguntaSN(QStringLiteral("Gerar Desoneração da Folha?"), FocoSim);
    if (!e.desoneracao) return;
    e.arquivo << LinhaSped(QStringLiteral("0145"), {QStringLiteral("2"), SpedValor(e.receitaTotal),
                                                    SpedValor(e.receitaTotal - e.vendasDistribuidor),
                                                    SpedValor(e.vendasDistribuidor), QString()});
}

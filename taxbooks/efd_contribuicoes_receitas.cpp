// The month's revenue totals of the EFD-Contribuições file and the two registers of block 0 built from
// them: 0111 (apportionment of the revenue) and 0145 (payroll relief, which also switches block P on).
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_linhas.h"

namespace {

const QString CfopsVenda = QStringLiteral("5100,5101,5102,5113,5120,5124,5403,5405,5933,6100,6101,6102,6124,"
                                          "6403,6404,6099,6107,6108,6109,6113,6933,5922,6922");
const QString CfopsVendaExportacao = CfopsVenda + QStringLiteral(",7101,7102");
const QString CfopsDevolucaoItens = QStringLiteral("1201,1202,1411,2201,2202,2411");
const QString CfopsDevolucaoNotas = QStringLiteral("1200,1201,1202,1411,2200,2201,2202,2411");

// An empty sum counts as 0.
Moeda Soma(const QString& sql) {
    TNQuery q(sql);
    return q.Eof() ? Moeda() : q.Fields(0).AsMoeda();
}

// Valid note of the month: confirmed, not cancelled, not linked to another note.
QString NotaValida(const ExecucaoSpedContribuicoes& e) {
    return QStringLiteral("a.not_situacao='N' and a.not_dh_c is null and a.not_vinculada is null and ") +
           PeriodoSQL(QStringLiteral("a.not_dh"), e.ini, e.fim);
}

// Coupon items of the month that count: neither the coupon nor the item cancelled, no service coupon.
QString CupomValido(const ExecucaoSpedContribuicoes& e) {
    return QStringLiteral("a.cf_id=b.cf_id and a.cf_cancelado is null and b.icf_cancelado is null and "
                          "a.cf_servico is null and ") +
           PeriodoSQL(QStringLiteral("a.cf_dh"), e.ini, e.fim);
}

// A missing expense or quantity counts as 0 instead of dropping the item's value from the sum.
const QString ValorItem = QStringLiteral("b.itn_quant*b.itn_prven+coalesce(b.itn_despesa,0)");

Moeda SomaItens(const ExecucaoSpedContribuicoes& e, const QString& valor, const QString& cfops,
                const QString& juncao = {}, const QString& condicao = {}) {
    return Soma(QStringLiteral("select sum(") + valor + QStringLiteral(") from notas a,itemns b") + juncao +
                QStringLiteral(" where a.not_id=b.not_id and ") + NotaValida(e) +
                QStringLiteral(" and b.itn_cfop in(") + cfops + u')' + condicao);
}

Moeda SomaNotasSemItem(const ExecucaoSpedContribuicoes& e, const QString& cfops, const QString& juncao = {},
                       const QString& condicao = {}) {
    return Soma(QStringLiteral("select sum(a.not_vp+coalesce(a.not_despesa,0)) from notas a") + juncao +
                QStringLiteral(" where ") + NotaValida(e) +
                QStringLiteral(" and a.not_sem_item='S' and "
                               "a.fis_cfop in(") +
                cfops + u')' + condicao);
}

} // namespace

void ReceitasSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    e.receitaTotal = e.receitaNaoTributada = e.receitaExportacao = Moeda();
    e.devolucoes = e.vendasDistribuidor = e.vendasMes = Moeda();
    if (e.matriz) {
        if (const auto& filiais = EtapasFormSpedContribuicoes().ImportaFilial0111) filiais(e);
    }

    e.vendasMes += SomaItens(e, ValorItem, CfopsVendaExportacao);
    e.vendasMes += SomaNotasSemItem(e, CfopsVendaExportacao);
    // The group's notes of April and May 2018 were issued before its exempt quantities were known.
    const bool simulado = e.grupo && (e.ini == QDate(2018, 4, 1) || e.ini == QDate(2018, 5, 1));
    const QString quantIsenta =
        simulado ? QStringLiteral("b.itn_ipc_quant_simulado") : QStringLiteral("b.itn_ipc_quant");
    e.receitaNaoTributada += SomaItens(e,
                                       QStringLiteral("coalesce(") + quantIsenta +
                                           QStringLiteral(",0)*b.itn_prven+coalesce(b.itn_despesa,0)"),
                                       CfopsVenda);

    e.vendasMes += Soma(QStringLiteral("select sum(b.icf_quant*b.icf_valor) from ecf a,item_ecf b where ") +
                        CupomValido(e));
    e.receitaNaoTributada += Soma(
        QStringLiteral("select sum(coalesce(b.icf_ipc_quant,0)*b.icf_valor) from ecf a,item_ecf b where ") +
        CupomValido(e));

    e.vendasMes += Soma(QStringLiteral("select sum(spe_vl_doc) from sped_a100 where spe_ind_oper='1' and "
                                       "spe_cod_sit='00' and ") +
                        PeriodoSQL(QStringLiteral("spe_dt_doc"), e.ini, e.fim));
    // Freight, insurance and discount go by the header's CFOP, linked notes included.
    e.vendasMes += Soma(QStringLiteral("select coalesce(sum(not_frete),0)+coalesce(sum(not_seguro),0)-"
                                       "coalesce(sum(not_desconto),0) from notas where not_situacao='N' and "
                                       "not_dh_c is null and ") +
                        PeriodoSQL(QStringLiteral("not_dh"), e.ini, e.fim) +
                        QStringLiteral(" and fis_cfop in(") + CfopsVendaExportacao + u')');
    e.receitaTotal += e.vendasMes;

    e.devolucoes += SomaItens(e, ValorItem, CfopsDevolucaoItens);
    e.devolucoes += SomaNotasSemItem(e, CfopsDevolucaoNotas);

    const QString cliente = QStringLiteral(",cliente c");
    const QString distribuidor = QStringLiteral(" and c.p_id=a.p_id and c.cli_distribuidor='S'");
    e.vendasDistribuidor += SomaItens(e, ValorItem, CfopsVenda, cliente, distribuidor);
    e.vendasDistribuidor += SomaNotasSemItem(e, CfopsVenda, cliente, distribuidor);
    if (UFEmpresa == u"SE")
        e.vendasDistribuidor += Soma(
            QStringLiteral("select sum(b.icf_quant*b.icf_valor) from ecf a,item_ecf b,cliente c where ") +
            CupomValido(e) + distribuidor);

    e.receitaExportacao +=
        Soma(QStringLiteral("select sum(not_vtotal) from notas where fis_cfop in(7100,7101,7102) "
                            "and not_situacao='N' and not_dh_c is null and ") +
             PeriodoSQL(QStringLiteral("not_dh"), e.ini, e.fim));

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

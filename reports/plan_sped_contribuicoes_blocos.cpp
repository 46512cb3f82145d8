// The layout of the EFD-Contribuições conference sheet: one table per kind of operation, the totals per
// CST and what no block took.
#include "core/numerosdatas.h"
#include "reports/plan_sped_contribuicoes.h"
#include "taxrules/aliquotas_contribuicoes.h"
#include "taxrules/cst_credito.h"

#include <map>

namespace {

const QString Marcada = QStringLiteral("xxx");
const QString LinhaVazia =
    QStringLiteral("<tr><td></td><td></td><td></td><td></td><td></td><td></td><td></td><td></td></tr>");

QString V(Moeda m) {
    return FormataValorVirgula(m);
}

QString Cabecalho(const QString& primeira, bool bloco) {
    return QStringLiteral("<table border=1><tr bgcolor=\"FF0000\"><td><b>") + primeira +
           (bloco ? QStringLiteral("</td><td><b>CST</td><td><b>Valor Total do Item</td><td><b>Valor Icms</td>"
                                   "<td><b>Valor Despesa</td><td><b>Base Calc.</td><td><b>Valor Pis</td>"
                                   "<td><b>Valor Cofins</td></tr>")
                  : QStringLiteral(
                        "</td><td><b>CST</td><td><b>Valor</td><td><b>Valor Icms</td><td><b>Despesa</td>"
                        "<td><b>BC</td><td><b>Valor Pis</td><td><b>Valor Cofins</td></tr>"));
}

QString Valores(const LinhaConfSpedContrib& l) {
    return QStringList{V(l.valor), V(l.icms), V(l.despesa), V(l.base), V(l.pis), V(l.cofins)}.join(
        QStringLiteral("</td><td>"));
}

QString LinhaDados(const LinhaConfSpedContrib& l) {
    return QStringLiteral("<tr><td align=\"Right\">") + l.cfop.toHtmlEscaped() +
           QStringLiteral("</td><td>'") + l.cst.toHtmlEscaped() + QStringLiteral("</td><td>") + Valores(l) +
           QStringLiteral("</td></tr>");
}

void Soma(LinhaConfSpedContrib& total, const LinhaConfSpedContrib& l) {
    total.valor += l.valor;
    total.icms += l.icms;
    total.despesa += l.despesa;
    total.base += l.base;
    total.pis += l.pis;
    total.cofins += l.cofins;
}

// C56: any credit's CST (50 to 56), the one the month's revenue gives.
enum class Cst { Qualquer, C01, C06, C08, C56, C98 };

bool CstServe(Cst c, const QString& cst) {
    switch (c) {
    case Cst::Qualquer:
        return true;
    case Cst::C01:
        return cst == u"01";
    case Cst::C06:
        return cst == u"06";
    case Cst::C08:
        return cst == u"08";
    case Cst::C56:
        return CstDeCredito(cst);
    case Cst::C98:
        return cst == u"98";
    }
    return false;
}

// Takes the block's rows; the shown ones go to the document with the block's totals.
void Bloco(QStringList& doc, std::vector<LinhaConfSpedContrib>& tabela, const QString& titulo,
           const QStringList& rotulos, Cst cst, bool mostra = true) {
    QStringList linhas;
    LinhaConfSpedContrib total;
    for (LinhaConfSpedContrib& l : tabela) {
        if (l.cfop == Marcada || !rotulos.contains(l.cfop) || !CstServe(cst, l.cst)) continue;
        const bool mostrada = mostra && (l.valor != Moeda() || l.base != Moeda());
        if (mostrada) {
            linhas << LinhaDados(l);
            Soma(total, l);
        }
        l.cfop = Marcada;
    }
    if (linhas.isEmpty()) return;
    doc << titulo << Cabecalho(QStringLiteral("Cfop"), true) << linhas << LinhaVazia
        << QStringLiteral("<tr><td>Totais</td><td></td><td>") + Valores(total) + QStringLiteral("</td></tr>")
        << QStringLiteral("</table>") << QStringLiteral("<br>");
}

// A line of the "Outros" and "Despesas" tables, whose amounts go into the table already taken so that
// they reach the totals per CST.
QString Credito(std::vector<LinhaConfSpedContrib>& tabela, const QString& rotulo, const QString& cst, Moeda v,
                Moeda base, Moeda pis, Moeda cofins) {
    tabela.push_back({Marcada, cst, v, {}, {}, base, pis, cofins});
    return QStringLiteral("<tr><td>") + rotulo + QStringLiteral("</td><td>'") + cst +
           QStringLiteral("</td><td>") + V(v) + QStringLiteral("</td><td></td><td></td><td>") + V(base) +
           QStringLiteral("</td><td>") + V(pis) + QStringLiteral("</td><td>") + V(cofins) +
           QStringLiteral("</td></tr>");
}

// The same at the non-cumulative regime's rates (the cumulative regime takes no credit).
QString CreditoNasAliquotas(std::vector<LinhaConfSpedContrib>& tabela, const QString& rotulo,
                            const QString& cst, Moeda v, bool cumulativo, QDate fim) {
    const Moeda pis = cumulativo ? Moeda() : v * AliquotaPisRegime(false, fim) / Moeda(100);
    const Moeda cofins = cumulativo ? Moeda() : v * AliquotaCofinsRegime(false, fim) / Moeda(100);
    return Credito(tabela, rotulo, cst, v, v, pis, cofins);
}

QString Resumo(const QString& rotulo, Moeda valor) {
    return QStringLiteral("<tr><td>") + rotulo + QStringLiteral("</td><td></td><td>") + V(valor) +
           QStringLiteral("</td><td></td><td></td><td></td><td></td><td></td></tr>");
}

QStringList Rotulos(std::initializer_list<const char*> lista) {
    QStringList r;
    for (const char* t : lista)
        r << QString::fromUtf8(t);
    return r;
}

} // namespace

QStringList MontaConferenciaSpedContrib(std::vector<LinhaConfSpedContrib>& tabela,
                                        const SomasConfSpedContrib& somas, bool semCompras) {
    QStringList doc{QStringLiteral("<html><head><title>Conferência Sped Contribuições</title></head><body>")};
    const QStringList& receitas = CfopsReceitaConfSpedContrib();

    Bloco(doc, tabela, QStringLiteral("Receitas Tributadas"), receitas, Cst::C01);
    Bloco(doc, tabela, QStringLiteral("Receitas Isentas"), receitas, Cst::C06);
    Bloco(doc, tabela, QStringLiteral("Receitas Exportações"), receitas, Cst::C08);
    Bloco(doc, tabela, QStringLiteral("Devoluções de Compras"),
          Rotulos({"5201", "5202", "5411", "6201", "6201 MANAUS", "6202", "6202 MANAUS", "6410", "6411"}),
          Cst::Qualquer, !semCompras);
    if (somas.cfop5927 > Moeda()) {
        doc << Cabecalho(QStringLiteral("Outros"), true)
            << CreditoNasAliquotas(tabela, QStringLiteral("Cfop 5.927"), QStringLiteral("49"), somas.cfop5927,
                                   somas.cumulativo, somas.fim)
            << QStringLiteral("</table>") << QStringLiteral("<br>");
    }
    Bloco(
        doc, tabela, QStringLiteral("Aquisições"),
        Rotulos({"1101", "1102", "1113", "1117", "1124", "1403", "2101", "2101 MANAUS", "2102", "2102 MANAUS",
                 "2113", "2117", "2124", "2403", "2403 MANAUS", "3101", "3102", "SERVIÇOS TOMADOS"}),
        Cst::Qualquer, !semCompras);
    Bloco(doc, tabela, QStringLiteral("Devoluções de Vendas Tributadas"),
          Rotulos(
              {"1201", "1202", "1411", "2201", "2201 MANAUS", "2202", "2202 MANAUS", "2411", "2411 MANAUS"}),
          Cst::C56);
    Bloco(doc, tabela, QStringLiteral("Conhecimentos de Transporte"),
          Rotulos({"1352", "1353", "2352", "2353"}), Cst::Qualquer);
    if (somas.aluguel > Moeda() || somas.energia > Moeda()) {
        doc << Cabecalho(QStringLiteral("Despesas"), true);
        if (somas.aluguel > Moeda())
            doc << Credito(tabela, QStringLiteral("Aluguel"), somas.cstCredito, somas.aluguel, somas.aluguel,
                           somas.aluguelPis, somas.aluguelCofins);
        if (somas.energia > Moeda())
            doc << Credito(tabela, QStringLiteral("Energia"), somas.cstCredito, somas.energia,
                           somas.energiaBase, somas.energiaPis, somas.energiaCofins);
        doc << QStringLiteral("</table>") << QStringLiteral("<br>");
    }
    Bloco(doc, tabela, QStringLiteral("Aquisições Isentas"), Rotulos({"3551", "3556"}), Cst::C98);
    Bloco(doc, tabela, QStringLiteral("Devoluções de Vendas Isentas"),
          Rotulos({"1201", "1202", "1411", "2201", "2201 MANAUS", "2202", "2411"}), Cst::C98);

    // Every row counts per CST, taken or not; the map orders the groups by their CST text.
    std::map<QString, LinhaConfSpedContrib> porCst;
    for (const LinhaConfSpedContrib& l : tabela) {
        LinhaConfSpedContrib& grupo = porCst[l.cst];
        grupo.cst = l.cst;
        Soma(grupo, l);
    }
    doc << QStringLiteral("Totais por CST") << Cabecalho(QString(), false);
    for (const auto& [cst, grupo] : porCst)
        doc << QStringLiteral("<tr><td align=\"Right\"></td><td>'") + cst.toHtmlEscaped() +
                   QStringLiteral("</td><td>") + Valores(grupo) + QStringLiteral("</td></tr>");
    // The summary lines restate the file's own totals: what the blocks show is checked against them.
    doc << LinhaVazia << Resumo(QStringLiteral("Total Receitas"), somas.receitas)
        << Resumo(QStringLiteral("Faturamento Revenda"), somas.revendaVendas)
        << Resumo(QStringLiteral("Total Devoluções Vendas"), somas.devolucoes)
        << Resumo(QStringLiteral("Devoluções Revenda"), somas.revendaDevolucoes) << QStringLiteral("</table>")
        << QStringLiteral("<br>");

    doc << QStringLiteral("CFOPs não identificados") << Cabecalho(QStringLiteral("Cfop"), false);
    for (const LinhaConfSpedContrib& l : tabela)
        if (l.cfop != Marcada) doc << LinhaDados(l);
    doc << QStringLiteral("</table>") << QString() << QString() << QString()
        << QStringLiteral("</body></html>");
    return doc;
}

#include "taxrules/cfop_receita.h"

#include "taxrules/cfop.h"

QString CfopsReceitaVenda() {
    // The billing sales of both directions; 6099 as the file always counted it.
    static const QString lista =
        TCfopClass::Cfops_So_Faturamento(true, true, false, false, false, false, false).trimmed() +
        QStringLiteral(",6099");
    return lista;
}

QString CfopsReceitaVendaExportacao() {
    return CfopsReceitaVenda() + u',' + TCfopClass::Cfops_Receita_Exportacao();
}

QString CfopsReceitaExportacaoNota() {
    return QStringLiteral("7100,") + TCfopClass::Cfops_Receita_Exportacao();
}

QString CfopsDevolucaoVendaItens() {
    return QStringLiteral("1201,1202,1410,1411,2201,2202,2410,2411");
}

QString CfopsDevolucaoVendaNotas() {
    return QStringLiteral("1200,1201,1202,1410,1411,2200,2201,2202,2410,2411");
}

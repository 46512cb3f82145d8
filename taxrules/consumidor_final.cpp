#include "taxrules/consumidor_final.h"

bool CfopDeConsumidorFinal(int cfop) {
    const int operacao = cfop % 1000;
    return operacao == 107 || operacao == 108 || operacao == 406 || operacao == 407 || operacao == 412 ||
           operacao == 413 || (operacao >= 551 && operacao <= 557);
}

bool SemInscricaoEstadual(const QString& ie) {
    const QString inscricao = ie.trimmed();
    return inscricao.isEmpty() || inscricao.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0;
}

QString SemInscricaoEstadualSQL(const QString& coluna) {
    return QStringLiteral("coalesce(upper(trim(") + coluna + QStringLiteral(")),'') in('','ISENTO')");
}

// The IPI stays out of the ICMS base only in an operation between contributors of goods meant for
// industrialisation or trade (CF art. 155 §2º XI; LC 87/1996 art. 13 §2º): a contributor buying for
// its own use, consumption or fixed assets is a final consumer (EC 87/2015), and so says indFinal.
bool ConsumidorFinal(int modelo, const QString& ie, const QString& uso, int cfop) {
    if (modelo == 65) return true;
    if (SemInscricaoEstadual(ie)) return true;
    return ContribuinteConsumidorFinal(uso, cfop);
}

bool ContribuinteConsumidorFinal(const QString& uso, int cfop) {
    const QString escolhido = uso.trimmed();
    if (escolhido == UsoConsumoAtivo) return true;
    if (escolhido == UsoRevendaIndustrializacao) return false;
    return CfopDeConsumidorFinal(cfop);
}

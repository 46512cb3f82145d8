#include "taxrules/credito_pessoa.h"

#include "core/bdfb.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "shell/regime_contribuicoes.h"

bool PessoaDaCreditoContribuicoes(int p_id) {
    return Bdfb->SelectUmValor(QStringLiteral("select p_pfpj from cliente where p_id=") + NumeroSQL(p_id))
               .trimmed()
               .toUpper() != u"F";
}

QString MsgSemCreditoPessoaFisica(const QString& oQue) {
    return oQue + QStringLiteral(" a pessoa física não dá crédito de PIS/COFINS (Leis 10.637/2002 e "
                                 "10.833/2003, art. 3º, IV e § 3º): só o de pessoa jurídica.");
}

bool EmpresaCumulativaContribuicoes(QDate dia) {
    return RegimeCumulativoNoDia(dia);
}

QString MsgSemCreditoCumulativa(const QString& oQue) {
    return QStringLiteral("A empresa está no regime cumulativo do PIS e da COFINS: ") + oQue +
           QStringLiteral(" não dá crédito e não é lançado aqui.");
}

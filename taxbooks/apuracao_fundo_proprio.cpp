#include "taxbooks/apuracao_fundo_proprio.h"

#include "core/consulta.h"
#include "core/fabricante.h"
#include "core/registros_apuracao.h"
#include "core/textosql.h"
#include "taxbooks/apuracao_saldos.h"

const QString DescricaoAjusteFundoProprio =
    QStringLiteral("FUNDO DE COMBATE À POBREZA DAS OPERAÇÕES PRÓPRIAS DO MÊS, RECOLHIDO EM SEPARADO");

std::optional<CodigosFundoProprio> CodigosAjusteFundoProprio(const QString& uf) {
    if (uf != u"BA") return std::nullopt;
    const QString especial = LeValorInstalacao(QStringLiteral("EFD/CodAjE111FCPDEBESP")).trimmed().toUpper();
    if (!CodigoAjusteE111NaForma(uf, especial) || TipoAjusteE111(especial) != 5) return std::nullopt;
    // Portaria 133/2002, art. 1º, III, a names the reversal's code.
    return CodigosFundoProprio{QStringLiteral("BA030012"), especial};
}

QStringList ComandosAjusteFundoProprio(int apu_id, const std::optional<CodigosFundoProprio>& codigos,
                                       Moeda valor) {
    QStringList comandos{QStringLiteral("DELETE FROM APURACAO_SPED_E111 WHERE APU_ID=") + NumeroSQL(apu_id) +
                         QStringLiteral(" AND DESCR_COMPL_AJ=") + TextoSQL(DescricaoAjusteFundoProprio)};
    if (codigos && valor > Moeda())
        comandos << TextoAPURACAO_SPED_E111_Insert(apu_id, codigos->estorno, DescricaoAjusteFundoProprio,
                                                   valor)
                 << TextoAPURACAO_SPED_E111_Insert(apu_id, codigos->debitoEspecial,
                                                   DescricaoAjusteFundoProprio, valor);
    return comandos;
}

Moeda FundoProprioDosDebitosEspeciais(int apu_id) {
    const TNQuery q(
        QStringLiteral("select coalesce(sum(vl_aj_apur),0) from apuracao_sped_e111 where apu_id=") +
        NumeroSQL(apu_id) +
        QStringLiteral(" and substring(cod_aj_apur from 4 for 1)='5' and descr_compl_aj=") +
        TextoSQL(DescricaoAjusteFundoProprio));
    return q.Fields(0).AsMoeda();
}

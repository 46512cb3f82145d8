#include "reports/aliquota_compra.h"

#include "core/documentos.h"
#include "core/fabricante.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"
#include "stock/custos.h"
#include "taxrules/aliquotas_icms.h"

#include <QSettings>

Moeda AliquotaCompraUF(const QString& uf, const QString& ncm, const QDateTime& dataCompra, QChar origem) {
    const QString fornecedor = uf.trimmed().toUpper();
    const QString propria = UFEmpresa.trimmed().toUpper();
    // A supplier of no known state: no rate can be told.
    if (fornecedor.isEmpty()) return Moeda();
    if (fornecedor == QLatin1String("EX") || fornecedor == propria) {
        // Inside the state, and an import's clearance, pay the company's own state's internal rate.
        Moeda fcp, baseDifal;
        return TdmoB::AliqIcmsInterna(propria, false, ncm, fcp, dataCompra, baseDifal);
    }
    if (const auto importado = AliqIcmsInterestadualImportado(origem, dataCompra.date())) return *importado;
    return TdmoB::AliqIcmsInterestadual(fornecedor, propria, dataCompra);
}

Moeda IcmsDaCompra::Credito(Moeda quant) const {
    return Arredonda(quant * porUnidade);
}

namespace {

// The tax situations (the CST's last two digits) that charge no ICMS of the operation itself.
bool SituacaoSemIcms(const QString& cst) {
    static const QStringList semIcms = {"40", "41", "50", "51", "60"};
    return cst.size() >= 2 && semIcms.contains(cst.right(2));
}

} // namespace

IcmsDaCompra IcmsCobradoNaCompra(const TdmoB::DadosUltimaCompra& compra, const QString& ncm) {
    IcmsDaCompra icms;
    if (!compra.IcmsNaoInformado) {
        if (compra.ValICMS <= Moeda()) return icms;
        icms.porUnidade = compra.ValICMS;
        if (compra.AliqICMS > Moeda())
            icms.aliquota = compra.AliqICMS;
        else if (compra.itn_prvenE > Moeda())
            icms.aliquota = Arredonda(compra.ValICMS * Moeda(100) / compra.itn_prvenE);
        return icms;
    }
    if (SituacaoSemIcms(compra.itn_cstE)) return icms;
    icms.aliquota = compra.AliqICMS > Moeda()
                        ? compra.AliqICMS
                        : AliquotaCompraUF(compra.p_ufE, ncm, compra.not_dhE,
                                           compra.itn_cstE.isEmpty() ? QChar(u'0') : compra.itn_cstE.at(0));
    // A reduced base (CST 20, 70) charges the rate on what is left of the price.
    Moeda base = compra.itn_prvenE;
    const QString situacao = compra.itn_cstE.right(2);
    if ((situacao == QLatin1String("20") || situacao == QLatin1String("70")) &&
        compra.ReducaoBaseICMS > Moeda() && compra.ReducaoBaseICMS < Moeda(100))
        base = base * (Moeda(100) - compra.ReducaoBaseICMS) / Moeda(100);
    icms.porUnidade = base * icms.aliquota / Moeda(100);
    return icms;
}

bool FornecedorDoGrupo(const QString& cnpj) {
    return !NormalizaCPFCNPJ(cnpj).isEmpty() && InterruptorEmpresa(QStringLiteral("FornecedoresGrupo"), cnpj);
}

bool CidadeDoGrupo(const QString& cidade) {
    const std::unique_ptr<QSettings> arquivoInstalacao = AbreArquivoInstalacao();
    QSettings& ini = *arquivoInstalacao;
    const QString grupo = LimpaTextoSped(
        RemoveAcentos(ini.value(QStringLiteral("Interruptores/CidadeGrupo")).toString().trimmed()));
    return !grupo.isEmpty() && LimpaTextoSped(RemoveAcentos(cidade.trimmed())) == grupo;
}

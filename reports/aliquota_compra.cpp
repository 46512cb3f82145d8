#include "reports/aliquota_compra.h"

#include "core/documentos.h"
#include "core/fabricante.h"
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

Moeda AliquotaCreditoCompra(const TdmoB::DadosUltimaCompra& compra, const QString& ncm) {
    if (compra.AliqICMS > Moeda()) return compra.AliqICMS;
    // A note that carried no ICMS gave no credit; one that did without its rate (older than the rate's
    // column) gets the rule.
    if (compra.ValICMS <= Moeda()) return Moeda();
    return AliquotaCompraUF(compra.p_ufE, ncm, compra.not_dhE,
                            compra.itn_cstE.isEmpty() ? QChar(u'0') : compra.itn_cstE.at(0));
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

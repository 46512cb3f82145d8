#include "reports/aliquota_compra.h"

#include "core/documentos.h"
#include "core/fabricante.h"
#include "core/ncmestados.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"
#include "stock/custos.h"
#include "taxrules/aliquotas_icms.h"

#include <QSettings>

Moeda AliquotaCompraUF(const QString& uf, bool cargaReduzida, const QDateTime& dataCompra, QChar origem) {
    static const QStringList Doze = {"AC", "AL", "AP", "AM", "CE", "DF", "ES", "GO", "MA", "MT",
                                     "MS", "PA", "PB", "PE", "PI", "RN", "RO", "RR", "SE", "TO"};
    const QString u = uf.trimmed();
    if (u == QLatin1String("EX")) {
        // The customs clearance paid the company's own state's internal rate.
        const QString propria = UFEmpresa.trimmed().toUpper();
        if (propria == QLatin1String("BA")) return AliquotaCompraUF(propria, cargaReduzida, dataCompra);
        Moeda fcp, baseDifal;
        return TdmoB::AliqIcmsInterna(propria, false, QString(), fcp, dataCompra, baseDifal);
    }
    if (!u.isEmpty() && u != QLatin1String("BA"))
        if (const auto importado = AliqIcmsInterestadualImportado(origem, dataCompra.date()))
            return *importado;
    if (Doze.contains(u)) return Moeda(12);
    if (u == QLatin1String("BA")) {
        if (cargaReduzida) return dataCompra.date() >= DataInicioMidiaBA ? Moeda(12) : Moeda(7);
        // The state's dated rate of the purchase's day (an empty NCM: no reduced list here).
        Moeda fcp, baseDifal;
        return TdmoB::AliqIcmsInterna(u, false, QString(), fcp, dataCompra, baseDifal);
    }
    return Moeda(7);
}

Moeda AliquotaCreditoCompra(const TdmoB::DadosUltimaCompra& compra, bool cargaReduzida) {
    // A note without a rate (typed without taxes, or older than the rate's column) gets the rule.
    if (compra.AliqICMS > Moeda()) return compra.AliqICMS;
    return AliquotaCompraUF(compra.p_ufE, cargaReduzida, compra.not_dhE,
                            compra.itn_cstE.isEmpty() ? QChar(u'0') : compra.itn_cstE.at(0));
}

bool CargaReduzidaCompra(const QString& ncm, const QString& descricao, const QDateTime& dataCompra) {
    return NcmCargaReduzidaBA(SoNumeros(ncm), descricao, dataCompra,
                              QDateTime(DataInicioMidiaBA, QTime(0, 0))) == u'S';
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

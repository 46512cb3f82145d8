#include "reports/aliquota_compra.h"

#include "core/documentos.h"
#include "core/fabricante.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"
#include "taxrules/aliquotas_icms.h"

#include <QSettings>

Moeda AliquotaCompraUF(const QString& uf, bool cargaReduzida, const QDateTime& dataCompra) {
    static const QStringList Doze = {"AC", "AL", "AP", "AM", "CE", "DF", "ES", "GO", "MA", "MT",
                                     "MS", "PA", "PB", "PE", "PI", "RN", "RO", "RR", "SE", "TO"};
    const QString u = uf.trimmed();
    if (Doze.contains(u)) return Moeda(12);
    if (u == QLatin1String("BA")) {
        if (cargaReduzida) return dataCompra.date() >= DataInicioMidiaBA ? Moeda(12) : Moeda(7);
        // The state's dated rate of the purchase's day (an empty NCM: no reduced list here).
        Moeda fcp, baseDifal;
        return TdmoB::AliqIcmsInterna(u, false, QString(), fcp, dataCompra, baseDifal);
    }
    return Moeda(7);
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

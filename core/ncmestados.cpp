#include "core/ncmestados.h"

#include "core/textos.h"

#include <span>

namespace {

// An eight-digit entry is a whole code; a shorter one is a prefix of the code.
using Lista = std::span<const char* const>;

bool Consta(const QString& codigo, Lista lista) {
    for (const char* entrada : lista) {
        const QLatin1StringView e(entrada);
        if (e.size() == 8 ? codigo == e : codigo.startsWith(e)) return true;
    }
    return false;
}

// clang-format off
constexpr const char* CargaReduzidaBA[] = {
    "3215", "4811", "8443", "8471", "8542",
    "85284", "85285",
    "847330", "847340", "847350", "852351",
    "8470501", "8472902", "8517623", "8517624", "8517625", "9032891",
    "00000000", "48204000", "49111090", "84145910", "85044040", "85258919", "85340000", "96121000",
};

// Media headings that leave the Bahia list at the cut-off date.
constexpr const char* MidiasBA[] = {"852329", "85234"};

constexpr const char* SubstituicaoSE[] = {
    "852352",
    "04051000", "04061090", "07133321", "09012100", "10063029", "11010010", "11041900", "19021900",
    "19023000", "19053100", "19053200", "19059090", "21011110", "22011000", "22021000", "22029000",
    "22030000", "25010020", "30059090", "33061000", "34011900", "34052000", "85078000", "85171300",
    "85171431", "96190000",
};

// From 1 January 2020.
constexpr const char* CargaReduzidaSE2020[] = {
    "3215", "4811", "8443", "8471", "8542",
    "85284", "85285",
    "482040", "847050", "847330", "847340", "847350", "852351",
    "8472902", "8517623", "8517624", "8517625", "9032891",
    "84145910", "85044040", "85258929", "85340000", "96121000",
};

// Before 2020.
constexpr const char* CargaReduzidaSEAnterior[] = {
    "8443", "8471", "8542",
    "85234", "85284", "85285",
    "847330", "847340", "847350", "852329",
    "8470501", "8472902", "8517624",
    "85176254", "85176255", "85340000",
};
// clang-format on

} // namespace

bool NcmConstaLista(const QString& codigo, std::span<const char* const> lista) {
    return Consta(codigo, lista);
}

QChar NcmCargaReduzidaBA(const QString& ncm, const QString& /*descricao*/, const QDateTime& data,
                         const QDateTime& dataCorte) {
    const QString codigo = SoNumeros(ncm);
    if (Consta(codigo, CargaReduzidaBA)) return QChar('S');
    if (Consta(codigo, MidiasBA) && data < dataCorte) return QChar('S');
    return QChar('N');
}

bool NcmSubstituicaoSE(const QString& ncm) {
    return Consta(SoNumeros(ncm), SubstituicaoSE);
}

QString AtoSubstituicaoSE(const QString& ncm) {
    // Sergipe's substitution follows the goods of Convênio ICMS 142/2018's annexes (RICMS/SE, Decreto
    // 21.400/2002, art. 681, cites them); the provision of RICMS/SE that takes each of these NCMs in was not
    // found for every one, the industrialised cakes' among them.
    if (SoNumeros(ncm) == u"19059090")
        return QStringLiteral(
            "Convênio ICMS 142/2018, Anexo XVII, CEST 17.062.00, bolos industrializados e "
            "produtos de panificação; o dispositivo do RICMS/SE (Decreto 21.400/2002) que os "
            "põe sob substituição em Sergipe não foi achado: confira com a SEFAZ/SE");
    return QStringLiteral(
        "lista de substituição tributária de Sergipe do programa, mercadorias dos anexos do "
        "Convênio ICMS 142/2018 (RICMS/SE, Decreto 21.400/2002); o dispositivo de cada NCM não "
        "foi conferido: confira com a SEFAZ/SE");
}

bool NcmCargaReduzidaSE(const QString& ncm, const QDate& data) {
    const QString codigo = SoNumeros(ncm);
    if (data >= QDate(2020, 1, 1)) return Consta(codigo, CargaReduzidaSE2020);
    return Consta(codigo, CargaReduzidaSEAnterior);
}

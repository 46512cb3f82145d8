// Stored family codes and their items, document kinds and the exchange of a note's CFOP.
#include "taxrules/cfop.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "taxrules/cfop_interno.h"
#include "taxrules/consumidor_final.h"

#include <QDate>

using cfop_interno::NaLista;

namespace {

// A stored code: its text, whether it stands for two CFOPs, and the item CFOP for purpose "I" and for
// any other purpose (0: unchanged; -1: the lowest / highest item CFOP of the note).
struct Familia {
    int codigo;
    const char* texto; // null: the number itself
    bool dois;
    int itemI;
    int itemOutro;
};

constexpr int PeloItem = -1;

const Familia familias[] = {
    {1000, nullptr, true, PeloItem, PeloItem},
    {2000, nullptr, true, PeloItem, PeloItem},
    {3000, nullptr, true, PeloItem, PeloItem},
    {5000, nullptr, true, 0, 0},
    {6000, nullptr, true, 0, 0},
    {7000, nullptr, true, 0, 0},
    {1100, "1.101/1.102", false, 0, 0},
    {1150, "1.151/1.152", false, 0, 0},
    {1200, "1.201/1.202", true, 1201, 1202},
    {1900, "1.902/1.124", true, 1902, 1902},
    {1960, "1.949", false, 1949, 1949},
    {2100, "2.101/2.102", false, 0, 0},
    {2150, "2.151/2.152", false, 0, 0},
    {2200, "2.201/2.202", true, 2201, 2202},
    {2900, "2.902/2.124", true, 2902, 2902},
    {2960, "2.949", false, 2949, 2949},
    {3100, "3.101/3.102", false, 0, 0},
    {3200, "3.201/3.202", false, 0, 0},
    {3960, "3.949", false, 3949, 3949},
    {5097, "5.113/5.114", true, 5113, 5114},
    {5098, "5.116/5.117", true, 5116, 5117},
    {5099, "5.101/5.102", true, 5101, 5102},
    {5100, "5.101/5.102", true, 5101, 5102},
    {5150, "5.151/5.152", true, 5151, 5152},
    {5200, "5.201/5.202", false, 0, 0},
    {5900, "5.902/5.124", true, 5902, 5902},
    {5960, "5.949", false, 5949, 5949},
    {6096, "6.118/6.119", true, 6118, 6119},
    {6097, "6.113/6.114", true, 6113, 6114},
    {6098, "6.116/6.117", true, 6116, 6117},
    {6099, "6.107/6.108", true, 6107, 6108},
    {6100, "6.101/6.102", true, 6101, 6102},
    {6150, "6.151/6.152", true, 6151, 6152},
    {6200, "6.201/6.202", false, 0, 0},
    {6900, "6.902/6.124", true, 6902, 6902},
    {6960, "6.949", false, 6949, 6949},
    {7099, "7.101/7.102", false, 0, 0},
    {7100, "7.101/7.102", true, 7101, 7102},
    {7200, "7.201/7.202", false, 0, 0},
    {7960, "7.949", false, 7949, 7949},
};

const Familia* AchaFamilia(int codigo) {
    for (const Familia& f : familias)
        if (f.codigo == codigo) return &f;
    return nullptr;
}

QString ComPonto(int cfop) {
    const QString n = QString::number(cfop);
    return n.left(1) + u'.' + n.mid(1);
}

// The value of a purpose: asset, trade, industrialisation, anything else.
struct PorFinalidade {
    int A, C, I, outro;
    int De(QChar finalidade) const {
        if (finalidade == u'A') return A;
        if (finalidade == u'C') return C;
        if (finalidade == u'I') return I;
        return outro;
    }
};

int Par(QChar finalidade, int cfopI, int cfopOutro) {
    return finalidade == u'I' ? cfopI : cfopOutro;
}

// The item CFOP the note's kind gives; 0 when the kind leaves it to the family code.
int PeloTipo(const QString& tipo, int digito, QChar sit, QChar fin, int not_id) {
    const bool stCobrada = sit == u'1' || sit == u'3' || sit == u'7';
    const bool stPaga = sit == u'6';
    const bool comST = stCobrada || stPaga;

    if (tipo == QLatin1String("V") || tipo == QLatin1String("VC")) {
        switch (digito) {
        case 5:
            // Own production under substitution is 5401, bought goods 5403 (CFOP table, group 5.400).
            return stPaga ? 5405 : stCobrada ? Par(fin, 5401, 5403) : Par(fin, 5101, 5102);
        case 6: {
            if (stPaga) return 6404;
            if (stCobrada) return Par(fin, 6401, 6403);
            // A note without its recipient's copy is taken for a contributor's.
            TNQuery q(QStringLiteral("select dest_ie from notas_dest where not_id=%1").arg(not_id));
            return !q.Eof() && SemInscricaoEstadual(q.Fields(0).AsString()) ? Par(fin, 6107, 6108)
                                                                            : Par(fin, 6101, 6102);
        }
        case 7:
            return Par(fin, 7101, 7102);
        }
    } else if (tipo == QLatin1String("DV")) {
        switch (digito) {
        case 1:
            // The return of own production under substitution is 1410, of bought goods 1411.
            return comST ? Par(fin, 1410, 1411) : Par(fin, 1201, 1202);
        case 2:
            return comST ? Par(fin, 2410, 2411) : Par(fin, 2201, 2202);
        case 3:
            return Par(fin, 3201, 3202);
        }
    } else if (tipo == QLatin1String("T")) {
        switch (digito) {
        case 5:
            return comST ? Par(fin, 5408, 5409) : Par(fin, 5151, 5152);
        case 6:
            return comST ? Par(fin, 6408, 6409) : Par(fin, 6151, 6152);
        }
    } else if (tipo == QLatin1String("TE")) {
        switch (digito) {
        case 1:
            return (stPaga ? PorFinalidade{1552, 1409, 1408, 1557} : PorFinalidade{1552, 1152, 1151, 1557})
                .De(fin);
        case 2:
            return (stPaga ? PorFinalidade{2552, 2409, 2408, 2557} : PorFinalidade{2552, 2152, 2151, 2557})
                .De(fin);
        }
    } else if (tipo == QLatin1String("C")) {
        switch (digito) {
        case 1:
            return (stPaga ? PorFinalidade{1406, 1403, 1401, 1407} : PorFinalidade{1551, 1102, 1101, 1556})
                .De(fin);
        case 2:
            return (stPaga ? PorFinalidade{2406, 2403, 2401, 2407} : PorFinalidade{2551, 2102, 2101, 2556})
                .De(fin);
        case 3:
            return PorFinalidade{3551, 3102, 3101, 3556}.De(fin);
        }
    } else if (tipo == QLatin1String("DC")) {
        switch (digito) {
        case 5:
            return (comST ? PorFinalidade{5412, 5411, 5410, 5413} : PorFinalidade{5553, 5202, 5201, 5556})
                .De(fin);
        case 6:
            return (comST ? PorFinalidade{6412, 6411, 6410, 6413} : PorFinalidade{6553, 6202, 6201, 6556})
                .De(fin);
        case 7:
            return PorFinalidade{7553, 7202, 7201, 7556}.De(fin);
        }
    }
    return 0;
}

} // namespace

int TCfopClass::acha_cfop_item(const QString& not_tipo, int cfop_armazenado, const QString& cst,
                               QChar finalidade, int not_id) {
    if (finalidade == u'I' && cfop_interno::NaoIndustrial()) finalidade = u'C';
    const QChar sit = PreencheDireita(cst, 3, u' ').at(1);

    if (const int cfop = PeloTipo(not_tipo.trimmed(), cfop_armazenado / 1000, sit, finalidade, not_id))
        return cfop;

    int cfop = cfop_armazenado;
    if (const Familia* f = AchaFamilia(cfop_armazenado)) {
        const int item = finalidade == u'I' ? f->itemI : f->itemOutro;
        if (item == PeloItem) {
            const QString extremo = Bdfb->SelectUmValor(
                QStringLiteral("select first 1 itn_cfop from itemns where not_id=%1 group by 1 order by 1")
                    .arg(not_id) +
                (finalidade == u'I' ? QString() : QStringLiteral(" desc")));
            bool ok = false;
            const int lido = extremo.toInt(&ok);
            if (ok) cfop = lido;
        } else if (item != 0) {
            cfop = item;
        }
    }

    // Purchases with tax substitution already paid have CFOPs of their own.
    struct ParST {
        int sem, com;
    };
    static constexpr ParST pares[] = {{1101, 1401}, {1102, 1403}, {2101, 2401}, {2102, 2403}};
    for (const ParST& p : pares) {
        if (sit == u'6' && cfop == p.sem) return p.com;
        if (sit != u'6' && cfop == p.com) return p.sem;
    }
    return cfop;
}

QString TCfopClass::acha_texto_cfop(int cfop_armazenado) {
    const Familia* f = AchaFamilia(cfop_armazenado);
    if (f && f->texto) return QString::fromLatin1(f->texto);
    return ComPonto(cfop_armazenado);
}

bool TCfopClass::Eh_Cfop_Devolucao_Armazenado(int cfop_armazenado) {
    if (Eh_Cfop_Devolucao(cfop_armazenado)) return true;
    const Familia* f = AchaFamilia(cfop_armazenado);
    if (!f || !f->texto) return false;
    for (const QString& cfop : QString::fromLatin1(f->texto).remove(u'.').split(u'/'))
        if (!Eh_Cfop_Devolucao(cfop.toInt())) return false;
    return true;
}

bool TCfopClass::tem_2_cfop(int cfop_armazenado) {
    const Familia* f = AchaFamilia(cfop_armazenado);
    return f && f->dois;
}

namespace {

struct TipoPorCfop {
    const char* tipo;
    std::initializer_list<int> cfops;
};

// Ranges written out: a kind is implied only by the exact CFOPs listed.
const TipoPorCfop tipos[] = {
    {"V",
     {5101, 5102, 5113, 5401, 5402, 5403, 5405, 6101, 6102, 6107, 6108, 6113, 6401, 6402, 6403, 6404, 7101,
      7102}},
    {"VIN", {5929, 6929}},
    {"DV", {1201, 1202, 1410, 1411, 2201, 2202, 2410, 2411, 3201, 3202}},
    {"T", {5151, 5152, 5408, 5409, 6151, 6152, 6408, 6409}},
    {"TE", {1151, 1152, 1408, 1409, 1552, 1557, 2151, 2152, 2408, 2409, 2552, 2557}},
    {"C", {1101, 1102, 1401, 1403, 1406, 1407, 1551, 1556, 2101, 2102,
           2401, 2403, 2406, 2407, 2551, 2556, 3101, 3102, 3551, 3556}},
    {"DC", {5201, 5202, 5210, 5410, 5411, 5553, 5556, 6201, 6202, 6210, 6410, 6411, 6553, 6556, 7201, 7202}},
    {"DT", {5208, 5209, 6208, 6209}},
    {"I", {5124, 6124}},
    {"IE", {1124, 2124}},
    {"RI", {1901, 2901}},
    {"REI", {1902, 1903, 2902, 2903}},
    {"EI", {5901, 6901}},
    {"DRI", {5902, 5903, 6902, 6903}},
    {"EBB", {1910, 2910}},
    {"SBB", {5910, 6910}},
    {"DRD", {1912, 2912}},
    {"RED", {1913, 2913}},
    {"ED", {5912, 6912}},
    {"RD", {5913, 6913}},
    {"RC", {1915, 2915}},
    {"REC", {1916, 2916}},
    {"EC", {5915, 6915}},
    {"DRC", {5916, 6916}},
    {"ERM", {1926}},
    {"SRM", {5926}},
};

} // namespace

QString TCfopClass::DefineNot_Tipo(int cfop) {
    for (const TipoPorCfop& t : tipos)
        for (int c : t.cfops)
            if (c == cfop) return QString::fromLatin1(t.tipo);
    return {};
}

bool TCfopClass::PodeTrocarCFOP(int cfop) {
    return !NaLista(cfop, {{1900, 1903}, {2900, 2903}, {5900, 5903}, {6900, 6903}});
}

bool TCfopClass::TrocaCfop(int Cfop_Velho, int Cfop_N, const QDateTime& data) {
    if (!PodeTrocarCFOP(Cfop_N)) return false;
    if (data.date() < QDate(2003, 1, 1)) return false;
    const auto quatroDigitos = [](int c) { return c >= 1000 && c <= 9999; };
    if (!quatroDigitos(Cfop_Velho) || !quatroDigitos(Cfop_N)) return false;
    if (Cfop_Velho / 1000 != Cfop_N / 1000) return false;
    return NaLista(
        Cfop_N,
        {1101,         1102,         1111,         1113,         {1116, 1118}, {1120, 1122}, {1124, 1126},
         1151,         1152,         1154,         {1200, 1204}, 1208,         1209,         1252,
         1253,         1302,         1303,         1403,         1407,         1411,         1451,
         1452,         1501,         1503,         1504,         {1551, 1557}, 1601,         1602,
         {1901, 1926}, 1933,         1949,         1960,         2101,         2102,         2111,
         2113,         {2116, 2118}, {2120, 2122}, {2124, 2126}, 2151,         2152,         2154,
         {2200, 2204}, 2208,         2209,         2252,         2253,         2302,         2303,
         2403,         2407,         2411,         2501,         2503,         2504,         {2551, 2557},
         {2901, 2925}, 2933,         2949,         2960,         3101,         3102,         3126,
         3127,         3201,         3202,         3211,         3503,         3551,         3553,
         3556,         3930,         3933,         3949,         3960,         {5097, 5106}, {5109, 5120},
         {5122, 5125}, {5150, 5152}, 5155,         5156,         5201,         5202,         5206,
         {5208, 5210}, 5411,         5451,         {5501, 5503}, {5551, 5557}, 5601,         5602,
         {5901, 5929}, 5933,         5949,         5960,         {6096, 6120}, {6122, 6125}, {6150, 6152},
         6155,         6156,         6201,         6202,         6206,         {6208, 6210}, 6411,
         {6501, 6503}, {6551, 6557}, {6901, 6925}, 6929,         6933,         6949,         6960,
         7101,         7102,         7105,         7106,         7127,         7201,         7202,
         7210,         7211,         7501,         7551,         7553,         7556,         7930,
         7933,         7949,         7960});
}

// The classes of CFOPs the rest of the system acts on. Nothing here writes to the database.
#include "taxrules/cfop.h"

#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "taxrules/cfop_interno.h"
#include "taxrules/drawback.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <iterator>

#include <utility>

using cfop_interno::NaLista;

namespace {

bool GrupoVesko() {
    return InterruptorEmpresa(QStringLiteral("GrupoVesko"), CNPJEmpresa);
}

bool EhSaida(int cfop) {
    return cfop > 4999;
}

// Twins of another state behave as those of the own state.
int GemeoInterno(int cfop) {
    const int digito = cfop / 1000;
    if (digito == 2 || digito == 6) return cfop - 1000;
    return cfop;
}

QList<int> Numeros(const QString& lista) {
    QList<int> numeros;
    for (const QString& c : lista.split(u',', Qt::SkipEmptyParts))
        numeros << c.trimmed().toInt();
    return numeros;
}

bool EhOutrasEntradas(int cfop) {
    return cfop == 1949 || cfop == 2949 || cfop == 3949;
}

bool EhOutrasSaidas(int cfop) {
    return cfop == 5949 || cfop == 6949 || cfop == 7949;
}

} // namespace

bool TCfopClass::CFOP_Eh_Venda_ou_Transf(int cfop) {
    return NaLista(
        cfop, {1151, 1152, 2151, 2152, {5100, 5102}, 5113, {5150, 5152}, {6099, 6102}, 6113, {6150, 6152}});
}

bool TCfopClass::CFOP_Inside_Pis_Cofins(int cfop) {
    if (NaLista(cfop,
                {1101,         1102,         1113, 1117, 1118,         {1120, 1122}, 1124, 1125, {1200, 1202},
                 {1251, 1257}, 1401,         1403, 1410, 1411,         2101,         2102, 2113, 2117,
                 2118,         {2120, 2122}, 2124, 2125, {2200, 2202}, {2251, 2257}, 2401, 2403, 2410,
                 2411,         3101,         3102, 3251, 3551,         5201,         5202, 5210, 5410,
                 5411,         5927,         6099, 6201, 6202,         6210,         6410, 6411, 7201,
                 7202}))
        return true;
    // The sales are those the month's revenue counts (0111), the free zone's (x109, x110) among them.
    static const QList<int> vendas =
                                Numeros(Cfops_So_Faturamento(true, true, false, false, false, false, false)),
                            comEntregaFutura =
                                Numeros(Cfops_So_Faturamento(true, true, false, false, false, false, true));
    if (vendas.contains(cfop)) return true;
    return comEntregaFutura.contains(cfop) &&
           InterruptorEmpresa(QStringLiteral("RegraPisCofinsEntregaFutura"), CNPJEmpresa);
}

bool TCfopClass::CFOP_Inside_Pis_Cofins_Data(int cfop, const QDateTime& data) {
    if (data.date() < QDate(2007, 6, 1)) {
        if (NaLista(cfop, {5098, 5116, 5117, 6098, 6116, 6117})) return true;
        if (cfop == 5922 || cfop == 6922) return false;
    }
    return CFOP_Inside_Pis_Cofins(cfop);
}

bool TCfopClass::CFOP_Inside_Ipi(int cfop) {
    // x124/x125: the processing to order goes back to its origin with the IPI suspended (RIPI art. 43 VII)
    return NaLista(cfop, {{5100, 5123}, {5126, 5199}, {6100, 6123}, {6126, 6199}, {5096, 5099}, {5401, 5404},
                          5408,         5409,         5414,         5415,         5917,         5922,
                          5927,         5928,         5949,         {6096, 6099}, {6401, 6404}, 6408,
                          6409,         6414,         6415,         6917,         6922,         6949});
}

bool TCfopClass::Eh_Cfop_Devolucao(int cfop) {
    return NaLista(cfop,
                   {{1201, 1204}, 1208,         1209, 1410,         1411,         {1503, 1506}, 1553,
                    {1660, 1662}, 1918,         1919, {2201, 2204}, 2208,         2209,         2410,
                    2411,         {2503, 2506}, 2553, {2660, 2662}, 2918,         2919,         3201,
                    3202,         3211,         3503, 3553,         5201,         5202,         {5208, 5210},
                    {5410, 5413}, 5503,         5553, 5555,         5556,         {5660, 5662}, 5918,
                    5919,         5921,         6201, 6202,         {6208, 6210}, {6410, 6413}, 6503,
                    6553,         6555,         6556, {6660, 6662}, 6918,         6919,         6921,
                    7201,         7202,         7210, 7211,         7553,         7556});
}

bool TCfopClass::Eh_Cfop_Remessa_Entrega_Futura(int cfop) {
    return NaLista(cfop, {5098, 5116, 5117, 6098, 6116, 6117});
}

bool TCfopClass::Eh_Cfop_Gratuita(int cfop) {
    return NaLista(cfop, {5910, 5911, 6910, 6911});
}

bool TCfopClass::Eh_Cfop_Ressarcimento_St(int cfop) {
    return cfop == 1603 || cfop == 2603;
}

bool TCfopClass::Eh_Cfop_Energia(int cfop) {
    return NaLista(cfop, {{1251, 1257}, {2251, 2257}, 3251});
}

QString TCfopClass::Classe_Consumo_Energia(int cfop) {
    if (cfop % 1000 == 252) return QStringLiteral("04");
    if (cfop % 1000 == 256) return QStringLiteral("07");
    return QStringLiteral("01");
}

namespace {

constexpr int CfopsReceitaExportacao[] = {5501, 5502, 6501, 6502, 7101, 7102, 7105, 7106, 7127, 7501};

} // namespace

bool TCfopClass::Eh_Receita_Exportacao(int cfop) {
    return std::find(std::begin(CfopsReceitaExportacao), std::end(CfopsReceitaExportacao), cfop) !=
           std::end(CfopsReceitaExportacao);
}

QString TCfopClass::Cfops_Receita_Exportacao() {
    QStringList lista;
    for (const int cfop : CfopsReceitaExportacao)
        lista << QString::number(cfop);
    return lista.join(u',');
}

QString TCfopClass::CFOP_Cst_Pis_Cofins(int cfop, Moeda quant, Moeda quant_ipc) {
    // Exports and sales with the end of export: no contribution is levied (Lei 10.637/2002, art. 5º).
    if (Eh_Receita_Exportacao(cfop)) return QStringLiteral("08");
    if (cfop == CfopImportacaoDrawback(3102)) return CstPisCofinsDrawback;
    const bool saida = EhSaida(cfop);
    const bool tributado = NaLista(
        cfop,
        {1101, 1102,         1113,         1118,         {1120, 1122}, 1124, 1125,         1201, 1202,
         1401, 1403,         1410,         1411,         2101,         2102, 2113,         2118, {2120, 2122},
         2124, 2125,         2201,         2202,         2401,         2403, 2410,         2411, 3101,
         3102, {5101, 5106}, {5111, 5115}, {5118, 5120}, {5122, 5125}, 5210, {5401, 5403}, 5405, 5922,
         5933, {6101, 6108}, {6111, 6115}, {6118, 6120}, {6122, 6125}, 6210, {6401, 6404}, 6922, 6933});
    if (tributado) {
        // A negative exempt quantity means none as well.
        if (quant_ipc <= Moeda()) return saida ? QStringLiteral("01") : QStringLiteral("56");
        if (quant_ipc < quant) return saida ? QStringLiteral("49") : QStringLiteral("56");
        return saida ? QStringLiteral("06") : QStringLiteral("98");
    }
    if (NaLista(cfop, {1551, 2551, 1556, 2556})) return QStringLiteral("70");
    return saida ? QStringLiteral("49") : QStringLiteral("98");
}

bool TCfopClass::ChecaSeGeraFinanceiro(int cfop, int CT, QChar& cpr_ondegera, QChar& cpr_sinal) {
    if (UsaFinanceiro == u'N') return false;
    const int tipo = (EhSaida(cfop) ? 5000 : 1000) + cfop % 1000;
    const auto gera = [&](QChar onde, QChar sinal) {
        cpr_ondegera = onde;
        cpr_sinal = sinal;
        return true;
    };
    if (NaLista(
            tipo,
            {1000, {1100, 1102}, 1111, 1113, 1118, {1120, 1122}, {1124, 1127}, 1252, 1551, 1556, 1922, 1933}))
        return gera(u'P', u'+');
    if (NaLista(tipo, {{1201, 1204}, 1211, 1553})) return gera(u'R', u'-');
    if (NaLista(tipo, {5000, {5099, 5115}, {5118, 5120}, {5122, 5125}, 5127, 5405, 5551, 5922, 5933}))
        return gera(u'R', u'+');
    if (NaLista(tipo, {5201, 5202, 5210, 5211, 5553, 5556})) return gera(u'P', u'-');
    cpr_ondegera = u'N';
    return false;
}

void TCfopClass::ChecaTipoRemessa(int cfop, int CT, QString& tipo, QChar& rem_ou_dev, QChar& novo_ou_pede) {
    tipo.clear();
    rem_ou_dev = u' ';
    novo_ou_pede = u' ';
    const auto define = [&](const char* t, QChar r, QChar n) {
        tipo = QString::fromLatin1(t);
        rem_ou_dev = r;
        novo_ou_pede = n;
    };

    if (NaLista(cfop, {1900, 1902, 1903, 2900, 2902, 2903})) return define("C", u'D', u'P');
    if (cfop == 1901 || cfop == 2901) return define("P", u'R', u'?');
    if (NaLista(cfop, {5900, 5902, 5903, 6900, 6902, 6903})) return define("P", u'D', u'P');
    if (cfop == 5901 || cfop == 6901) return define("C", u'R', u'?');

    // The other remittances are not processes for the customer group.
    if (GrupoVesko()) return;
    if (NaLista(cfop, {1554, 1906, 1907, 1909, 1913, 1914, 1916, 1918, 2554, 2906, 2907, 2909, 2913, 2914,
                       2916, 2918}))
        return define("R", u'D', u'P');
    if (NaLista(cfop, {1555, 1905, 1908, 1912, 1915, 1917, 2555, 2905, 2908, 2912, 2915, 2917}))
        return define("R", u'R', u'N');
    if (NaLista(cfop, {5554, 5905, 5908, 5912, 5914, 5915, 5917, 6554, 6905, 6908, 6912, 6914, 6915, 6917}))
        return define("R", u'R', u'N');
    if (NaLista(cfop, {5555, 5906, 5907, 5909, 5913, 5916, 5918, 6555, 6906, 6907, 6909, 6913, 6916, 6918}))
        return define("R", u'D', u'P');
    if (EhOutrasEntradas(cfop)) {
        if (CT == 115 || CT == 116) return define("R", u'D', u'P');
        if (CT == 124) return define("R", u'R', u'N');
    }
    if (EhOutrasSaidas(cfop)) {
        if (CT == 208 || CT == 234) return define("R", u'R', u'N');
        if (CT == 244) return define("R", u'D', u'P');
    }
}

bool TCfopClass::ConfereCFOPDevolucao(int cfop, int cfop_dev) {
    struct Contrapartida {
        int abertura;
        std::initializer_list<int> fechamentos;
    };
    static const Contrapartida contrapartidas[] = {
        {1901, {5900, 5902, 5903}},
        {2901, {6900, 6902, 6903}},
        {5901, {1900, 1902, 1903}},
        {6901, {2900, 2902, 2903}},
        {1555, {5555}},
        {2555, {6555}},
        {1905, {5906, 5907}},
        {2905, {6906, 6907}},
        {1908, {5909}},
        {2908, {6909}},
        {1912, {5913}},
        {2912, {6913}},
        {1915, {5916}},
        {2915, {6916}},
        {1917, {5918}},
        {2917, {6918}},
        {1949, {5949}},
        {2949, {6949}},
        {3949, {7949}},
        {5554, {1554}},
        {6554, {2554}},
        {5905, {1906, 1907}},
        {6905, {2906, 2907}},
        {5908, {1909}},
        {6908, {2909}},
        {5912, {1913}},
        {6912, {2913}},
        {5914, {1914}},
        {6914, {2914}},
        {5915, {1916}},
        {6915, {2916}},
        {5917, {1918}},
        {6917, {2918}},
        {5949, {1949}},
        {6949, {2949}},
        {7949, {3949}},
    };
    for (const Contrapartida& c : contrapartidas) {
        if (c.abertura != cfop) continue;
        if (cfop_dev == cfop) return true;
        for (int f : c.fechamentos)
            if (f == cfop_dev) return true;
        return false;
    }
    return false;
}

bool TCfopClass::SemMovimentoFisico(int cfop) {
    // a ressarcimento of ST (x603) settles tax only: no goods come or go
    return NaLista(cfop, {1603,         2603,         5603, 6603, 1111, 1113,         1118,
                          {1120, 1122}, 1124,         1125, 1922, 2111, 2113,         2118,
                          {2120, 2122}, 2124,         2125, 2922, 5097, {5111, 5114}, {5118, 5120},
                          {5122, 5125}, 5922,         5929, 5933, 6096, 6097,         {6111, 6114},
                          {6118, 6120}, {6122, 6125}, 6922, 6929, 6933});
}

void TCfopClass::Tipo_Movimento_nota(int cfop, bool cancelamento, QString& movE, QString& movS,
                                     bool& CalculaCusto, int CT) {
    const QString E = QStringLiteral("E");
    const QString IC = QStringLiteral("IC");
    const QString IP = QStringLiteral("IP");
    const bool vesko = GrupoVesko();
    const int gemeo = GemeoInterno(cfop);
    const auto define = [&](const QString& e, const QString& s) {
        movE = e;
        movS = s;
    };

    if (cfop > 5000)
        define({}, E);
    else
        define(E, {});

    if (SemMovimentoFisico(cfop))
        define({}, {});
    else if (NaLista(gemeo, {1554, 1906, 1907, 1909, 1913, 1914, 1916, 1918}))
        define(E, vesko ? QString() : IC);
    else if (NaLista(gemeo, {1555, 1905, 1908, 1912, 1915, 1917}))
        define(vesko ? E : IP, {});
    else if (NaLista(cfop, {1900, 1902, 1903, 2900, 2902, 2903}))
        define(E, IC);
    else if (cfop == 1901 || cfop == 2901)
        define(IP, {});
    else if (EhOutrasEntradas(cfop) && (CT == 115 || CT == 116))
        define(E, vesko ? QString() : IC);
    else if (EhOutrasEntradas(cfop) && CT == 124)
        define(vesko ? E : IP, {});
    else if (EhOutrasEntradas(cfop))
        define(E, {});
    else if (NaLista(gemeo, {5554, 5905, 5908, 5912, 5914, 5915, 5917}))
        define(vesko ? QString() : IC, E);
    else if (NaLista(gemeo, {5555, 5906, 5907, 5909, 5913, 5916, 5918}))
        define({}, vesko ? E : IP);
    else if (NaLista(cfop, {5900, 5902, 5903, 6900, 6902, 6903}))
        define({}, IP);
    else if (cfop == 5901 || cfop == 6901)
        define(IC, E);
    else if (cfop == 5904 || cfop == 6904)
        define({}, E);
    else if (EhOutrasSaidas(cfop) && (CT == 208 || CT == 234))
        define(vesko ? QString() : IC, E);
    else if (EhOutrasSaidas(cfop) && CT == 244)
        define({}, vesko ? E : IP);
    else if (EhOutrasSaidas(cfop))
        define({}, E);

    CalculaCusto = movE == E && !cancelamento &&
                   !NaLista(cfop, {1201, 1202, 1554, 1913, 1914, 1916, 1918, 2201, 2202, 2554, 2913, 2914,
                                   2916, 2918, 3201, 3202}) &&
                   !(EhOutrasEntradas(cfop) && (CT == 115 || CT == 116));

    if (cancelamento) std::swap(movE, movS);
}

QString TCfopClass::Cfops_So_Faturamento(bool int_, bool fora, bool ex, bool intDev, bool foraDev, bool exDev,
                                         bool remessaEntFutura) {
    QString s;
    if (int_) {
        s += QStringLiteral(
            "5100,5101,5102,5103,5104,5105,5106,5109,5110,5111,5112,5113,5114,5115,5118,5119,");
        s += QStringLiteral("5120,5122,5123,5124,5125,5401,5402,5403,5405,5922,5933,");
        if (remessaEntFutura) s += QStringLiteral("5116,5117,");
    }
    if (fora) {
        s += QStringLiteral(
            "6100,6101,6102,6103,6104,6105,6106,6107,6108,6109,6110,6111,6112,6113,6114,6115,");
        s += QStringLiteral("6118,6119,6120,6122,6123,6124,6125,6401,6402,6403,6404,6922,6933,");
        if (remessaEntFutura) s += QStringLiteral("6116,6117,");
    }
    if (ex) s += QStringLiteral("7100,7101,7102,7105,7106,7107,");
    if (intDev) s += QStringLiteral("1200,1201,1202,1203,1204,1410,1411,");
    if (foraDev) s += QStringLiteral("2200,2201,2202,2203,2204,2410,2411,");
    if (exDev) s += QStringLiteral("3200,3201,3202,");
    if (!s.isEmpty()) s[s.size() - 1] = u' ';
    return s;
}

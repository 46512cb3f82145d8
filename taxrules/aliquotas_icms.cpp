#include "taxrules/aliquotas_icms.h"

#include "core/ncmestados.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "taxrules/ncm_excecoes.h"

#include <QDate>
#include <QTime>

#include <initializer_list>
#include <vector>

namespace {

Moeda Taxa(double percentual) {
    return Moeda::DeDouble(percentual);
}

// A rate in force from the start of `desde` (any hour of that day already takes it).
struct Degrau {
    QDate desde;
    double taxa;
};

// `degraus` from the latest change back; `antes` before the earliest.
struct Escada {
    std::vector<Degrau> degraus;
    double antes;
};

Moeda PorData(const QDateTime& data, const Escada& escada) {
    for (const Degrau& d : escada.degraus)
        if (data >= QDateTime(d.desde, QTime(0, 0))) return Taxa(d.taxa);
    return Taxa(escada.antes);
}

Moeda PorData(const QDateTime& data, std::initializer_list<Degrau> degraus, double antes) {
    return PorData(data, Escada{degraus, antes});
}

// The states whose products carry a printer code of the rate: their steps are also listed
// (TaxasInternasDoEstado).
const Escada& GeralBA() {
    static const Escada e{{{QDate(2024, 2, 7), 20.5}, {QDate(2023, 3, 22), 19}}, 18};
    return e;
}
const double ReduzidaBA = 12;
const Escada& GeralSE() {
    static const Escada e{{{QDate(2023, 4, 17), 19}, {QDate(2023, 3, 20), 22}, {QDate(2015, 12, 22), 18}},
                          17};
    return e;
}
const Escada& ReduzidaSE() {
    static const Escada e{{{QDate(2020, 1, 1), 12}}, 7};
    return e;
}

void Acrescenta(std::vector<Moeda>& taxas, const Escada& escada) {
    for (const Degrau& d : escada.degraus)
        taxas.push_back(Taxa(d.taxa));
    taxas.push_back(Taxa(escada.antes));
}

bool SemReducaoCePbPe() {
    return InterruptorEmpresa(QStringLiteral("RegraSemReducaoCePbPe"), CNPJEmpresa);
}

Moeda TaxaInterna(const QString& uf, bool ppb, const QString& ncm, const QDateTime& d,
                  Moeda& baseCreditoDifal) {
    using namespace TdmoB;
    if (uf == u"AC" || uf == u"AL") return PorData(d, {{QDate(2023, 4, 1), 19}}, 17);
    if (uf == u"AM") return PorData(d, {{QDate(2023, 3, 29), 20}}, 18);
    if (uf == u"AP") return Taxa(18);
    if (uf == u"BA") {
        // The list's media headings left it on the cut-off date; judged on today's date, not the note's.
        if (NcmCargaReduzidaBA(ncm, QString(), DataHoraServidor, QDateTime(DataInicioMidiaBA, QTime(0, 0))) ==
            u'S')
            return Taxa(ReduzidaBA);
        return PorData(d, GeralBA());
    }
    if (uf == u"CE") {
        if (!SemReducaoCePbPe() && NcmListaCE(ncm)) {
            baseCreditoDifal = Taxa(0.3889);
            return Taxa(7);
        }
        return PorData(d, {{QDate(2024, 1, 1), 20}}, 18);
    }
    if (uf == u"DF") {
        if (NcmListaDF(ncm) && !NcmCelular(ncm)) return Taxa(12);
        return PorData(d, {{QDate(2024, 1, 21), 20}}, 18);
    }
    if (uf == u"ES" || uf == u"MS" || uf == u"MT") return Taxa(17);
    if (uf == u"GO") return NcmListaGO(ncm) ? Taxa(7) : PorData(d, {{QDate(2024, 4, 1), 19}}, 17);
    if (uf == u"MA")
        return NcmListaMA(ncm) ? Taxa(12)
                               : PorData(d, {{QDate(2024, 2, 19), 22}, {QDate(2023, 4, 1), 20}}, 18);
    if (uf == u"MG") return ppb && NcmListaMG(ncm) ? Taxa(7) : Taxa(18);
    if (uf == u"PA") return PorData(d, {{QDate(2023, 3, 16), 19}}, 17);
    if (uf == u"PB") {
        if (!SemReducaoCePbPe() && NcmListaPB(ncm)) return Taxa(7);
        return PorData(d, {{QDate(2024, 1, 1), 20}}, 18);
    }
    if (uf == u"PE") {
        if (!SemReducaoCePbPe()) {
            if (NcmListaPE7(ncm)) return Taxa(7.41);
            if (NcmListaPE12(ncm)) return Taxa(12.7);
        }
        return PorData(d, {{QDate(2024, 1, 1), 20.5}}, 18);
    }
    if (uf == u"PI") return NcmListaPI(ncm) ? Taxa(12) : PorData(d, {{QDate(2023, 3, 8), 21}}, 18);
    if (uf == u"PR") return PorData(d, {{QDate(2024, 3, 12), 19.5}, {QDate(2023, 3, 13), 19}}, 18);
    if (uf == u"RJ") {
        if (ppb && !NcmCelular(ncm)) return Taxa(7);
        return PorData(d, {{QDate(2024, 3, 20), 22}}, 18);
    }
    // The 20 % lasted only through 2023.
    if (uf == u"RN") return PorData(d, {{QDate(2024, 1, 1), 18}, {QDate(2023, 4, 1), 20}}, 18);
    if (uf == u"RO") return PorData(d, {{QDate(2024, 1, 1), 18}}, 17.5);
    if (uf == u"RR") return PorData(d, {{QDate(2023, 3, 30), 20}}, 17);
    if (uf == u"RS") return Taxa(18);
    if (uf == u"SC") return NcmListaSC(ncm) ? Taxa(12) : Taxa(17);
    if (uf == u"SE") {
        if (NcmCargaReduzidaSE(ncm, d.date())) return PorData(d, ReduzidaSE());
        return PorData(d, GeralSE());
    }
    if (uf == u"SP") {
        if (SoNumeros(ncm) == u"85423190" && d >= QDateTime(QDate(2022, 4, 26), QTime(0, 0)) &&
            d < QDateTime(QDate(2023, 1, 16), QTime(0, 0)))
            return Taxa(13.3);
        if ((ppb && !NcmCelular(ncm)) || NcmListaSP(ncm)) return Taxa(12);
        return Taxa(18);
    }
    if (uf == u"TO") return PorData(d, {{QDate(2023, 4, 1), 20}}, 18);
    return Moeda();
}

} // namespace

double ParteDestinoPartilha(int ano) {
    if (ano < 2016) return 0;
    if (ano == 2016) return 0.4;
    if (ano == 2017) return 0.6;
    if (ano == 2018) return 0.8;
    return 1;
}

namespace TdmoB {

Moeda AliqIcmsInterestadual(const QString& uf_origem, const QString& uf_destino) {
    const QString origem = uf_origem.trimmed().toUpper();
    const QString destino = uf_destino.trimmed().toUpper();
    if (origem == destino) {
        Moeda fcp, difal;
        return AliqIcmsInterna(origem, false, QString(), fcp, DataHoraServidor, difal);
    }
    static const QStringList sulSudeste{"MG", "PR", "RS", "RJ", "SC", "SP"};
    if (sulSudeste.contains(origem) && !sulSudeste.contains(destino)) return Taxa(7);
    return Taxa(12);
}

std::vector<Moeda> TaxasInternasDoEstado(const QString& uf, bool reduzida) {
    std::vector<Moeda> taxas;
    if (uf == u"BA") {
        if (reduzida)
            taxas.push_back(Taxa(ReduzidaBA));
        else
            Acrescenta(taxas, GeralBA());
    } else if (uf == u"SE") {
        Acrescenta(taxas, reduzida ? ReduzidaSE() : GeralSE());
    }
    return taxas;
}

Moeda AliqIcmsInterna(const QString& uf, bool ppb, const QString& ncm, Moeda& pFCP, const QDateTime& dataNf,
                      Moeda& baseCreditoDifal) {
    baseCreditoDifal = Taxa(1);
    if (uf == u"AL")
        pFCP = Taxa(1);
    else if (uf == u"RJ")
        pFCP = dataNf >= QDateTime(QDate(2016, 3, 30), QTime(0, 0)) ? Taxa(2) : Taxa(1);
    else
        pFCP = Moeda();
    return TaxaInterna(uf, ppb, ncm, dataNf, baseCreditoDifal);
}

} // namespace TdmoB

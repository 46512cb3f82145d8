#include "taxrules/situacao_icms.h"

#include "taxrules/aliquotas_icms.h"

#include <QList>

QStringList OrigensMercadoria() {
    return {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
            QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")};
}

bool SemIcmsProprio(const QString& cst) {
    static const QStringList situacoes{QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("41"),
                                       QStringLiteral("50"), QStringLiteral("51")};
    const QString c = cst.trimmed();
    return c.size() == 3 && OrigensMercadoria().contains(c.left(1)) && situacoes.contains(c.mid(1, 2));
}

bool SuspensaoConsertoBA(const QString& ufEmpresa, int cfop) {
    static const QList<int> conserto{1915, 1916, 2915, 2916, 5915, 5916, 6915, 6916};
    return ufEmpresa == u"BA" && conserto.contains(cfop);
}

bool MunicipioZonaFrancaOuLivreComercio(int codigoIbge) {
    static const QList<int> municipios{
        1302603, 1303536, 1303569, // Manaus, Presidente Figueiredo, Rio Preto da Eva
        1304062,                   // Tabatinga (AM)
        1100106,                   // Guajará-Mirim (RO)
        1600303, 1600600,          // Macapá e Santana (AP)
        1400100, 1400159,          // Boa Vista e Bonfim (RR)
        1200104, 1200252, 1200203, // Brasiléia, Epitaciolândia e Cruzeiro do Sul (AC)
    };
    return municipios.contains(codigoIbge);
}

QString IsencaoAmostraGratis(const QString& ufEmpresa, int cfop, QDate dia) {
    if (cfop != 5911 && cfop != 6911) return {};
    if (ufEmpresa == u"BA")
        return RicmsBa2012(dia) ? QStringLiteral("RICMS/BA, Decreto 13.780/2012, art. 264, XXI")
                                : QStringLiteral("RICMS/BA, Decreto 6.284/1997, art. 16");
    if (ufEmpresa == u"SE") return QStringLiteral("RICMS/SE, Decreto 21.400/2002, Anexo I, Tabela I, item 1");
    return {};
}

QString IncisoSuspensaoBA(const QString& ufEmpresa, int cfop, QDate dia) {
    if (ufEmpresa != u"BA" || !RicmsBa2012(dia)) return {};
    static const QList<int> industrializacao{1901, 1902, 1903, 2901, 2902, 2903,
                                             5901, 5902, 5903, 6901, 6902, 6903};
    static const QList<int> demonstracaoInterna{1912, 1913, 5912, 5913};
    static const QList<int> exposicao{1914, 2914, 5914, 6914};
    if (SuspensaoConsertoBA(ufEmpresa, cfop) || industrializacao.contains(cfop)) return QStringLiteral("I");
    if (demonstracaoInterna.contains(cfop)) return QStringLiteral("IV");
    if (exposicao.contains(cfop)) return QStringLiteral("V");
    return {};
}

#pragma once
// Import declarations in the stock tests' database: a declaration, its additions and items written
// directly, the rows emptied before and after each test (their keys point at products and persons that
// other tests empty).
#include "tests/stock/banco_estoque.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QDate>
#include <QString>

inline QString ValorDI(const QString& sql) {
    return ValorTeste(sql).toString().trimmed();
}

inline double NumeroDI(const QString& sql) {
    return ValorTeste(sql).toDouble();
}

inline void EsvaziaDI() {
    EsvaziaTabelas({"di_item", "di_adicao", "di"});
}

inline void InsereDI(int di, const QString& numero, QDate data, const QString& situacao = "A") {
    ExecutaTeste(
        QStringLiteral("insert into di(di_id,di_numero,di_data,di_peso,di_frete,di_seguro,di_vmld,di_pis,"
                       "di_cofins,di_taxa,di_capatazia,di_siscomex,di_total_produtos,di_total_ipi,"
                       "di_total,di_situacao) values(%1,'%2','%3',0,0,0,0,0,0,0,0,0,0,0,0,'%4')")
            .arg(di)
            .arg(numero, data.toString("yyyy-MM-dd"), situacao));
}

struct AdicaoTeste {
    int ad, di, numero, p_id;
    double peso, ii, ipi, pis, cofins;
    QString exportador = {};
    int ncm = 84713012;
};

inline void InsereAdicaoTeste(const AdicaoTeste& a) {
    ExecutaTeste(
        QStringLiteral("insert into di_adicao(ad_id,di_id,ad_numero,p_id,ad_ncm,ad_peso,ad_ii,ad_ipi,"
                       "ad_pis,ad_cofins,ad_exportador,ad_pis_aliq,ad_cofins_aliq) "
                       "values(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,2.1,9.65)")
            .arg(a.ad)
            .arg(a.di)
            .arg(a.numero)
            .arg(a.p_id > 0 ? QString::number(a.p_id) : QStringLiteral("null"))
            .arg(a.ncm)
            .arg(a.peso)
            .arg(a.ii)
            .arg(a.ipi)
            .arg(a.pis)
            .arg(a.cofins)
            .arg(a.exportador.isEmpty() ? QStringLiteral("null") : "'" + a.exportador + "'"));
}

inline void InsereItemTeste(int dii, int ad, const QString& mat_id, int quant, double vucv) {
    ExecutaTeste(
        QStringLiteral("insert into di_item(dii_id,ad_id,mat_id,dii_quant,dii_vucv) values(%1,%2,%3,%4,%5)")
            .arg(dii)
            .arg(ad)
            .arg(mat_id.isEmpty() ? QStringLiteral("null") : "'" + mat_id + "'")
            .arg(quant)
            .arg(vucv));
}

inline void InsereMaterialImportado(int pk, const QString& mat_id, const QString& descricao,
                                    const QString& origem = "1") {
    InsereMaterial(pk, mat_id, descricao);
    ExecutaTeste(QStringLiteral("update materiais set mat_origem='%1',mat_ncm='8471.30.12' where mat_pk=%2")
                     .arg(origem)
                     .arg(pk));
}

#pragma once
// Rows of the serial-number tests: serials of the three families, notes, loose movement documents; the
// fixture empties them with the production tables.
#include "tests/production/banco_producao.h"
#include "tests/production/roteiro_apoio.h"
#include "tests/support/dialogos_roteiro.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class SerieTela : public ::testing::Test {
protected:
    // Also the notes and documents these tests write, which hold persons and products.
    static void Esvazia() {
        for (const char* t :
             {"fluxo_novo", "materiais_saldo", "item_rma", "rma", "ns_prod_teste", "ns_fab_mov", "ns_fab",
              "ns_lote", "ns_comp", "ns_prod", "nsavulso", "itemns", "notas_dest", "notas"})
            Executa(QStringLiteral("delete from ") + QLatin1String(t));
        EsvaziaProducao();
    }
    void SetUp() override {
        Esvazia();
        InserePessoa(1, "EMPRESA PROPRIA");
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(2, "PLACA", "PLACA MAE");
        InsereMaterial(3, "HD", "DISCO");
        InsereMaterial(4, "CABO", "CABO SEM CONTROLE");
        Executa("update materiais set mat_ns='P' where mat_pk=1");
        Executa("update materiais set mat_ns='C' where mat_pk=2");
        Executa("update materiais set mat_ns='F' where mat_pk=3");
        Executa("update materiais set mat_ns='N' where mat_pk=4");
        Roteiro().Limpa();
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
        Esvazia();
    }

    static void Comp(qint64 id, const QString& sit, const QString& e = "A", const QString& le = "null",
                     const QString& s = "null", const QString& ls = "null", int mat_pk = 2) {
        Executa(
            QStringLiteral("insert into ns_comp(nsc_id,mat_pk,nsc_e,ln_id_e,nsc_s,ln_id_s,ns_situacao) "
                           "values(%1,%2,%3,%4,%5,%6,'%7')")
                .arg(id)
                .arg(mat_pk)
                .arg(e == "null" ? e : u'\'' + e + u'\'', le, s == "null" ? s : u'\'' + s + u'\'', ls, sit));
    }
    static void Prod(qint64 id, const QString& sit, const QString& e = "L", const QString& le = "null",
                     const QString& s = "null", const QString& ns = "null") {
        Executa(
            QStringLiteral("insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,nsp_s,not_id_s,ns_situacao) "
                           "values(%1,1,%2,%3,%4,%5,'%6')")
                .arg(id)
                .arg(e == "null" ? e : u'\'' + e + u'\'', le, s == "null" ? s : u'\'' + s + u'\'', ns, sit));
    }
    static void Fab(int pk, const QString& ns_id, const QString& sit, int mat_pk = 3) {
        Executa(
            QStringLiteral(
                "insert into ns_fab(ns_pk,mat_pk,ns_id,ns_situacao,ns_defeito) values(%1,%2,'%3','%4','N')")
                .arg(pk)
                .arg(mat_pk)
                .arg(ns_id, sit));
    }
    static void Nota(int not_id, int ct, const QString& num = "500", int p_id = 1) {
        Executa(
            QStringLiteral("insert into notas(not_id,not_uf,not_num,not_ct,not_dh,p_id) values(%1,'SP',%2,%3,"
                           "'2024-03-05 10:00:00',%4)")
                .arg(not_id)
                .arg(num)
                .arg(ct)
                .arg(p_id));
    }
    static void ItemNota(int itn_id, int not_id, const QString& mat_id) {
        Executa(QStringLiteral(
                    "insert into itemns(itn_id,not_id,mat_id,itn_quant,itn_prven,cst_id,itn_cfop,itn_icms,"
                    "itn_bc_icms,itn_vipi,itn_vicms_st,itn_st_pago,itn_despesa,itn_fret_seg,itn_pm,"
                    "itn_icms_st) values(%1,%2,'%3',1,0,'000',5101,0,0,0,0,0,0,0,'N',0)")
                    .arg(itn_id)
                    .arg(not_id)
                    .arg(mat_id));
    }
    // "situation|exit kind|exit link" of a component / product serial; "-" when gone.
    static QString EstadoComp(qint64 id) {
        const QString v = Valor(
            QStringLiteral("select trim(ns_situacao)||'|'||coalesce(nsc_e,'')||'|'||coalesce(ln_id_e,'')"
                           "||'|'||trim(coalesce(nsc_s,''))||'|'||coalesce(cast(cast(ln_id_s as bigint) as "
                           "varchar(20)),'') from ns_comp where nsc_id=%1")
                .arg(id));
        return v.isEmpty() ? QStringLiteral("-") : v;
    }
    static QString EstadoProd(qint64 id) {
        const QString v = Valor(
            QStringLiteral("select trim(ns_situacao)||'|'||coalesce(nsp_e,'')||'|'||coalesce(ln_id_e,'')"
                           "||'|'||trim(coalesce(nsp_s,''))||'|'||coalesce(not_id_s,'') from ns_prod where "
                           "nsp_id=%1")
                .arg(id));
        return v.isEmpty() ? QStringLiteral("-") : v;
    }
    static QString EstadoFab(const QString& ns_id) {
        return Valor(
            QStringLiteral("select list(trim(ns_situacao)) from ns_fab where ns_id='%1'").arg(ns_id));
    }
    static QString HistoricoFab(const QString& ns_id) {
        return Valor(QStringLiteral("select list(m.ns_es||m.ns_tip||':'||coalesce(cast(m.ns_doc as "
                                    "bigint),-1), ' ') from ns_fab_mov m "
                                    "join ns_fab f on f.ns_pk=m.ns_pk where f.ns_id='%1'")
                         .arg(ns_id));
    }
    static bool Contem(const QStringList& stl, const QString& linha) { return stl.contains(linha); }
};

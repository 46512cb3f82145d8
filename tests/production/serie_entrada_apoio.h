#pragma once
// Rows the serial-entry tests share: serial-controlled materials, notes with their items, serial rows,
// and reading them back.
#include "core/varglobal.h"
#include "production/serie_entrada_regras.h"
#include "tests/production/banco_producao.h"
#include "tests/support/dialogos_roteiro.h"

#include <gtest/gtest.h>

#include <ostream>

class SerieEntradaBase : public ::testing::Test {
protected:
    void SetUp() override {
        Limpa();
        EsvaziaProducao();
        Material(1, "PROD1", 'P');
        Material(2, "PLACA", 'C');
        Material(3, "HD", 'F');
        Material(4, "CABO", 'N');
        Material(5, "FONTE", 'P');
        direitosAntes_ = Direitos;
        Direitos.fill(u'N');
        Roteiro().Limpa();
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
        Direitos = direitosAntes_;
        Limpa();
    }

    // The notes and items of these tests go first: the items hold the materials.
    static void Limpa() {
        Executa(QStringLiteral("delete from itemns where not_id between 7100 and 7199"));
        Executa(QStringLiteral("delete from notas where not_id between 7100 and 7199"));
    }
    static void Material(int pk, const char* id, char ns) {
        InsereMaterial(pk, QString::fromLatin1(id), QStringLiteral("DESCR ") + QString::fromLatin1(id));
        Executa(QStringLiteral("update materiais set mat_ns='%1' where mat_pk=%2")
                    .arg(QChar::fromLatin1(ns))
                    .arg(pk));
    }
    static void Nota(int not_id) {
        Executa(QStringLiteral("insert into notas(not_id,not_uf) values(%1,'SP')").arg(not_id));
    }
    static void Item(int itn_id, int not_id, const char* mat_id, const char* quant) {
        Executa(
            QStringLiteral("insert into itemns(itn_id,not_id,mat_id,itn_quant,itn_pm,itn_cfop,itn_bc_icms,"
                           "itn_icms_st) values(%1,%2,'%3',%4,'N',5102,0,0)")
                .arg(itn_id)
                .arg(not_id)
                .arg(QString::fromLatin1(mat_id), QString::fromLatin1(quant)));
    }
    static void Produto(qint64 id, int mat_pk, const char* e, int ln_e, const char* sit) {
        Executa(QStringLiteral("insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao,nsp_s) "
                               "values(%1,%2,'%3',%4,'%5','N')")
                    .arg(id)
                    .arg(mat_pk)
                    .arg(QString::fromLatin1(e))
                    .arg(ln_e)
                    .arg(QString::fromLatin1(sit)));
    }
    static void Componente(qint64 id, int mat_pk, const char* e, int ln_e, const char* sit) {
        Executa(QStringLiteral("insert into ns_comp(nsc_id,mat_pk,nsc_e,ln_id_e,ns_situacao) "
                               "values(%1,%2,'%3',%4,'%5')")
                    .arg(id)
                    .arg(mat_pk)
                    .arg(QString::fromLatin1(e))
                    .arg(ln_e)
                    .arg(QString::fromLatin1(sit)));
    }
    static void Fabricante(int pk, const char* ns_id, const char* sit) {
        Executa(QStringLiteral("insert into ns_fab(ns_pk,mat_pk,ns_id,ns_situacao,ns_defeito) "
                               "values(%1,3,'%2','%3','N')")
                    .arg(pk)
                    .arg(QString::fromLatin1(ns_id), QString::fromLatin1(sit)));
    }
    // "material|entry kind|entry doc|situation|exit kind|exit doc" of a product serial; "-" when absent.
    static QString Prod(qint64 id) {
        const QString l =
            Valor(QStringLiteral("select mat_pk||'|'||nsp_e||'|'||ln_id_e||'|'||trim(ns_situacao)||'|'||"
                                 "trim(coalesce(nsp_s,''))||'|'||coalesce(not_id_s,'') from ns_prod "
                                 "where nsp_id=%1")
                      .arg(id));
        return l.isEmpty() ? QStringLiteral("-") : l;
    }
    static QString Comp(qint64 id) {
        const QString l = Valor(
            QStringLiteral(
                "select mat_pk||'|'||nsc_e||'|'||ln_id_e||'|'||trim(ns_situacao)||'|'||"
                "trim(coalesce(nsc_s,''))||'|'||coalesce(cast(cast(ln_id_s as bigint) as varchar(20)),'') "
                "from ns_comp where nsc_id=%1")
                .arg(id));
        return l.isEmpty() ? QStringLiteral("-") : l;
    }
    // "situation|kind|document" of every row of a manufacturer serial text, joined by ";".
    static QString Fab(const QString& ns_id) {
        return Valor(QStringLiteral("select list(trim(ns_situacao)||'|'||trim(coalesce(ns_tip,''))||'|'||"
                                    "coalesce(cast(cast(ns_doc as bigint) as varchar(20)),''),';') from "
                                    "(select * from ns_fab where ns_id='%1' order by ns_pk)")
                         .arg(ns_id));
    }

    static DocumentoNS NotaEntrada(int not_id) {
        DocumentoNS d;
        d.not_id = not_id;
        return d;
    }
    static DocumentoNS NotaSaida(int not_id) {
        DocumentoNS d;
        d.not_id = not_id;
        d.ent_sai = u'S';
        d.ns_sit_i = u'E';
        d.ns_sit_f = u'N';
        return d;
    }
    static DocumentoNS Lote(int lop_id) {
        DocumentoNS d;
        d.lop_id = lop_id;
        return d;
    }

private:
    std::array<QChar, QuantidadeDireitos> direitosAntes_{};
};

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

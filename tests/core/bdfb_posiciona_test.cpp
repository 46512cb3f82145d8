#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/zorbdbgrid.h"
#include "tests/support/banco_teste.h"

#include <QSqlQueryModel>

#include <gtest/gtest.h>

namespace {

class PosicionaGrade : public ::testing::Test {
protected:
    void SetUp() override {
        BancoTeste();
        RecriaTabelaTeste("TESTE_POSICIONA", "ID integer, NOME varchar(20)");
        for (const char* linha : {"1,'ANA'", "2,'BIA'", "3,'ANA'", "4,'DAN'"})
            ExecutaTeste(QStringLiteral("insert into TESTE_POSICIONA values(%1)").arg(QLatin1String(linha)));
        modelo = new QSqlQueryModel(&grade);
        modelo->setQuery("select ID,NOME from TESTE_POSICIONA order by ID", BancoTeste().FDCon);
        grade.setModel(modelo);
    }
    int Atual() const { return modelo->record(grade.currentIndex().row()).value("ID").toInt(); }

    TZorbDBGrid grade;
    QSqlQueryModel* modelo = nullptr;
};

TEST_F(PosicionaGrade, RegistroProcuradoNaDirecaoPedida) {
    struct Caso {
        const char* valor;
        QChar direcao;
        bool achou;
        int id;
    } casos[] = {
        {"ANA", u'A', true, 3},                           // from the end backwards: the last ANA
        {"ANA", u'D', true, 1},                           // from the start: the first ANA
        {"DAN", u'D', true, 4},  {"ZEZ", u'A', false, 1}, // not found: stops at the beginning
        {"ZEZ", u'D', false, 4},                          // or at the end
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(BancoTeste().Posiciona_Registro(grade, "NOME", c.valor, c.direcao), c.achou) << c.valor;
        EXPECT_EQ(Atual(), c.id) << c.valor << ' ' << QString(c.direcao).toStdString();
    }
}

TEST_F(PosicionaGrade, UltimoVeLinhasGravadasDepoisDeAbrir) {
    ExecutaTeste("insert into TESTE_POSICIONA values(5,'EVA')");
    BancoTeste().Posiciona_Ultimo(grade);
    EXPECT_EQ(Atual(), 5);
    EXPECT_EQ(modelo->rowCount(), 5);
}

} // namespace

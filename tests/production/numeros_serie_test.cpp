// Settling the serial numbers of a confirmed note or lot, and reversing them when it is withdrawn.
#include "core/aborta.h"
#include "production/numeros_serie.h"
#include "tests/production/banco_producao.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

QString Texto(const QString& t) {
    return t.isNull() ? QStringLiteral("null") : u'\'' + t + u'\'';
}

class NumerosSerie : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaProducao();
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(2, "PLACA", "PLACA");
        InsereMaterial(3, "HD", "DISCO");
        Roteiro().Limpa();
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }

    static void Produto(qint64 id, const QString& e, int ln_e, const QString& sit, const QString& s = "N",
                        std::optional<int> not_s = {}) {
        Executa(QStringLiteral("insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao,nsp_s,not_id_s) "
                               "values(%1,1,%2,%3,%4,%5,%6)")
                    .arg(id)
                    .arg(Texto(e))
                    .arg(ln_e)
                    .arg(Texto(sit), Texto(s), not_s ? QString::number(*not_s) : QStringLiteral("null")));
    }
    static void Componente(qint64 id, const QString& e, int ln_e, const QString& sit, const QString& s = {},
                           qint64 ln_s = 0) {
        Executa(QStringLiteral("insert into ns_comp(nsc_id,mat_pk,nsc_e,ln_id_e,ns_situacao,nsc_s,ln_id_s) "
                               "values(%1,2,%2,%3,%4,%5,%6)")
                    .arg(id)
                    .arg(Texto(e))
                    .arg(ln_e)
                    .arg(Texto(sit), Texto(s), s.isNull() ? QStringLiteral("null") : QString::number(ln_s)));
    }
    static void Fabricante(int pk, const QString& sit, const QString& tip = {}, qint64 doc = 0) {
        Executa(
            QStringLiteral("insert into ns_fab(ns_pk,mat_pk,ns_id,ns_situacao,ns_tip,ns_doc,ns_defeito) "
                           "values(%1,3,'FAB%1',%2,%3,%4,'N')")
                .arg(pk)
                .arg(Texto(sit), Texto(tip), tip.isNull() ? QStringLiteral("null") : QString::number(doc)));
    }
    static void Historico(int pk, const QString& es, const QString& tip, qint64 doc,
                          const QString& quando = QStringLiteral("2024-01-01")) {
        Executa(
            QStringLiteral("insert into ns_fab_mov(ns_pk,ns_es,ns_tip,ns_doc,ns_dh) values(%1,'%2','%3',%4,"
                           "'%5')")
                .arg(pk)
                .arg(es, tip)
                .arg(doc)
                .arg(quando));
    }
    // "situation|exit kind|exit link" of a product or component serial; "-" when it is gone.
    static QString Prod(qint64 id) {
        const QString linha =
            Valor(QStringLiteral("select trim(ns_situacao)||'|'||coalesce(nsp_s,'')||'|'||"
                                 "coalesce(cast(not_id_s as varchar(20)),'') from ns_prod where nsp_id=%1")
                      .arg(id));
        return linha.isEmpty() ? QStringLiteral("-") : QString(linha).remove(u' ');
    }
    static QString Comp(qint64 id) {
        const QString linha = Valor(
            QStringLiteral("select trim(ns_situacao)||'|'||coalesce(nsc_s,'')||'|'||"
                           "coalesce(cast(cast(ln_id_s as bigint) as varchar(20)),'') from ns_comp where "
                           "nsc_id=%1")
                .arg(id));
        return linha.isEmpty() ? QStringLiteral("-") : QString(linha).remove(u' ');
    }
    // "situation|kind|document" of a manufacturer serial; "-" when it is gone.
    static QString Fab(int pk) {
        const QString linha =
            Valor(QStringLiteral(
                      "select ns_situacao||'|'||coalesce(ns_tip,'')||'|'||"
                      "coalesce(cast(cast(ns_doc as bigint) as varchar(20)),'') from ns_fab where ns_pk=%1")
                      .arg(pk));
        return linha.isEmpty() ? QStringLiteral("-") : QString(linha).remove(u' ');
    }
    // The history rows written by the routine (those dated today), "es tip doc" each, in key order.
    static QStringList Novos(int pk) {
        QStringList linhas;
        const int n = Contagem(
            QStringLiteral("select count(*) from ns_fab_mov where ns_pk=%1 and ns_dh>'2024-01-02'").arg(pk));
        for (int i = 0; i < n; ++i)
            linhas << Valor(
                QStringLiteral("select ns_es||' '||ns_tip||' '||cast(ns_doc as bigint) from ns_fab_mov where "
                               "ns_pk=%1 and ns_dh>'2024-01-02' order by ns_es,ns_tip,ns_doc "
                               "rows %2 to %2")
                    .arg(pk)
                    .arg(i + 1));
        return linhas;
    }
};

TEST_F(NumerosSerie, ConfirmacaoDoLoteAssentaSeriesEFabricantes) {
    Produto(5001, "L", 700, "0");
    Produto(5002, "L", 700, "0");
    Produto(5003, "L", 800, "0"); // another lot
    Componente(6001, "L", 700, "0");
    Componente(6002, "N", 900, "L", "L", 5001); // bought, built into the lot's product
    Fabricante(1, "0E", "3", 700);
    Fabricante(2, "SE", "3", 700);
    Fabricante(3, "ES", "5", 5002); // built into one of the lot's products
    Fabricante(4, "0E", "3", 800);
    Fabricante(5, "ES", "1", 700); // a note of the same number

    TdmoB::ConfirmacaoNS(0, 700, u'E', u'E');

    EXPECT_EQ(Prod(5001), "E|N|");
    EXPECT_EQ(Prod(5002), "E|N|");
    EXPECT_EQ(Prod(5003), "0|N|");
    EXPECT_EQ(Comp(6001), "E||");
    EXPECT_EQ(Comp(6002), "L|L|5001");
    EXPECT_EQ(Fab(1), "E||");
    EXPECT_EQ(Novos(1), QStringList{"E 3 700"});
    EXPECT_EQ(Fab(2), "E||");
    EXPECT_EQ(Fab(3), "S||");
    EXPECT_EQ(Novos(3), QStringList{"S 5 5002"});
    EXPECT_EQ(Fab(4), "0E|3|800");
    EXPECT_EQ(Fab(5), "ES|1|700");
    EXPECT_TRUE(Novos(4).isEmpty());
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

TEST_F(NumerosSerie, DesistenciaDoLoteConfirmadoDesfazTudo) {
    Produto(5001, "L", 700, "E");
    Produto(5002, "L", 700, "E");
    Componente(6001, "L", 700, "E");
    Componente(6002, "N", 900, "L", "L", 5001);
    Componente(6003, "N", 900, "L", "L", 5002);
    Componente(6004, "N", 900, "L", "L", 7777); // bound to a product of another lot
    Fabricante(1, "E");
    Historico(1, "E", "3", 700); // the lot produced it
    Fabricante(2, "S");
    Historico(2, "S", "5", 5002); // built into a product of the lot
    Fabricante(3, "S");
    Historico(3, "S", "5", 7777);

    TdmoB::DesistenciaNS(0, 700, u' ', u'E');

    EXPECT_EQ(Prod(5001), "-");
    EXPECT_EQ(Prod(5002), "-");
    EXPECT_EQ(Comp(6001), "-");
    EXPECT_EQ(Comp(6002), "E||");
    EXPECT_EQ(Comp(6003), "E||");
    EXPECT_EQ(Comp(6004), "L|L|7777");
    EXPECT_EQ(Fab(1), "S||");
    EXPECT_EQ(Novos(1), QStringList{"S 4 700"});
    EXPECT_EQ(Fab(2), "E||");
    EXPECT_EQ(Novos(2), QStringList{"E 4 5002"});
    EXPECT_EQ(Fab(3), "S||");
    EXPECT_TRUE(Novos(3).isEmpty());
}

TEST_F(NumerosSerie, DesistenciaDoLoteAbertoDescartaSeusPendentes) {
    Produto(5001, "L", 700, "0");
    Fabricante(1, "0E", "3", 700);
    Fabricante(2, "SE", "3", 700);
    Fabricante(3, "ES", "5", 5001);
    Fabricante(4, "0S", "5", 5001);
    Fabricante(5, "0E", "3", 800);

    TdmoB::DesistenciaNS(0, 700, u' ', u'E');

    EXPECT_EQ(Prod(5001), "-");
    EXPECT_EQ(Fab(1), "-");
    EXPECT_EQ(Fab(2), "S||");
    EXPECT_EQ(Fab(3), "E||");
    EXPECT_EQ(Fab(4), "-");
    EXPECT_EQ(Fab(5), "0E|3|800");
    EXPECT_EQ(Contagem("select count(*) from ns_fab_mov where ns_dh>'2024-01-02'"), 0);
}

TEST_F(NumerosSerie, NotaDeSaidaConfirmadaEDepoisRetirada) {
    Produto(5001, "N", 100, "EN", "N", 300);
    Produto(5002, "L", 700, "EN", "N", 300);
    Produto(5003, "L", 700, "EN", "N", 301);
    Componente(6001, "N", 100, "EN", "N", 300);
    Fabricante(1, "ES", "1", 300);
    Fabricante(2, "0S", "1", 300);
    Fabricante(3, "ES", "1", 301);

    TdmoB::ConfirmacaoNS(300, 0, u'N', u'S');
    EXPECT_EQ(Prod(5001), "N|N|300");
    EXPECT_EQ(Prod(5002), "N|N|300");
    EXPECT_EQ(Prod(5003), "EN|N|301");
    EXPECT_EQ(Comp(6001), "N|N|300");
    EXPECT_EQ(Fab(1), "S||");
    EXPECT_EQ(Novos(1), QStringList{"S 1 300"});
    EXPECT_EQ(Fab(2), "S||");
    EXPECT_EQ(Fab(3), "ES|1|301");

    TdmoB::DesistenciaNS(300, 0, u'E', u'S');
    EXPECT_EQ(Prod(5001), "E|N|") << "livre para outra nota, o tipo de saída fica";
    EXPECT_EQ(Prod(5002), "E|N|");
    EXPECT_EQ(Comp(6001), "E||");
    EXPECT_EQ(Fab(1), "E||");
    EXPECT_EQ(Novos(1), (QStringList{"E 2 300", "S 1 300"}));
    EXPECT_EQ(Fab(2), "E||");
    EXPECT_EQ(Fab(3), "ES|1|301");

    // Another note can now take the same serial.
    Executa("update ns_prod set ns_situacao='EN',not_id_s=302 where nsp_id=5001");
    TdmoB::ConfirmacaoNS(302, 0, u'N', u'S');
    EXPECT_EQ(Prod(5001), "N|N|302");
}

// A withdrawn note reverses only the serials whose latest movement is still its own: one that moved on
// with another note since stays where that note left it. An entry note whose unit left since is not
// withdrawn at all: removing it would take the other note's record of the unit.
TEST_F(NumerosSerie, RetiradaNaoMexeEmSerieQueOutraNotaMovimentouDepois) {
    struct Caso {
        const char* nome;
        QStringList historico; // "es tip doc date" in order
        const char* situacao;
        int nota;
        QChar situacaoVolta, entradaSaida;
        bool recusada = false;
    };
    const Caso casos[] = {
        {"vendido com 300, devolvido e vendido com 320",
         {"S 1 300 2024-01-01", "E 1 310 2024-02-01", "S 1 320 2024-03-01"},
         "S",
         300,
         u'E',
         u'S'},
        {"entrou com 400, vendido com 410 e devolvido com 420",
         {"E 1 400 2024-01-01", "S 1 410 2024-02-01", "E 1 420 2024-03-01"},
         "E",
         400,
         u' ',
         u'E'},
        {"entrou com 400 e vendido com 410",
         {"E 1 400 2024-01-01", "S 1 410 2024-02-01"},
         "S",
         400,
         u' ',
         u'E',
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("delete from ns_fab_mov");
        Executa("delete from ns_fab");
        Fabricante(1, QString::fromLatin1(c.situacao));
        for (const QString& h : c.historico) {
            const QStringList p = h.split(u' ');
            Historico(1, p[0], p[1], p[2].toLongLong(), p[3]);
        }
        if (c.recusada) {
            Roteiro().EsperaMensagem(
                "O número de série FAB1 que entrou com esta nota não está mais no estoque");
            EXPECT_THROW(TdmoB::DesistenciaNS(c.nota, 0, c.situacaoVolta, c.entradaSaida), AbortaSilencioso);
        } else {
            TdmoB::DesistenciaNS(c.nota, 0, c.situacaoVolta, c.entradaSaida);
        }
        EXPECT_EQ(Fab(1), QString::fromLatin1(c.situacao) + QStringLiteral("||"));
        EXPECT_EQ(Contagem("select count(*) from ns_fab_mov"), c.historico.size());
    }
}

TEST_F(NumerosSerie, NotaDeSaidaRetiradaAntesDeConfirmar) {
    Produto(5001, "N", 100, "EN", "N", 300);
    Fabricante(1, "ES", "1", 300);
    Fabricante(2, "0S", "1", 300);
    TdmoB::DesistenciaNS(300, 0, u'E', u'S');
    EXPECT_EQ(Prod(5001), "E|N|");
    EXPECT_EQ(Fab(1), "E||");
    EXPECT_EQ(Fab(2), "-");
    EXPECT_EQ(Contagem("select count(*) from ns_fab_mov"), 0);
}

TEST_F(NumerosSerie, NotaSemSeriesNadaMuda) {
    Produto(5001, "N", 100, "EN", "N", 300);
    Fabricante(1, "ES", "1", 300);
    TdmoB::ConfirmacaoNS(999, 0, u'N', u'S');
    TdmoB::ConfirmacaoNS(0, 0, u'N', u'S');
    TdmoB::DesistenciaNS(0, 0, u' ', u'E');
    EXPECT_EQ(Prod(5001), "EN|N|300");
    EXPECT_EQ(Fab(1), "ES|1|300");
    EXPECT_EQ(Contagem("select count(*) from ns_fab_mov"), 0);
}

TEST_F(NumerosSerie, NotaDeEntradaConfirmadaEDepoisRetirada) {
    Produto(5001, "N", 400, "0");
    Componente(6001, "N", 400, "0");
    Componente(6002, "N", 401, "0");
    Fabricante(1, "0E", "1", 400);
    Fabricante(2, "SE", "1", 400);

    TdmoB::ConfirmacaoNS(400, 0, u'E', u'E');
    EXPECT_EQ(Prod(5001), "E|N|");
    EXPECT_EQ(Comp(6001), "E||");
    EXPECT_EQ(Comp(6002), "0||");
    EXPECT_EQ(Fab(1), "E||");
    EXPECT_EQ(Novos(1), QStringList{"E 1 400"});
    EXPECT_EQ(Novos(2), QStringList{"E 1 400"});

    TdmoB::DesistenciaNS(400, 0, u' ', u'E');
    EXPECT_EQ(Prod(5001), "-");
    EXPECT_EQ(Comp(6001), "-");
    EXPECT_EQ(Comp(6002), "0||");
    EXPECT_EQ(Fab(1), "S||");
    EXPECT_EQ(Novos(1), (QStringList{"E 1 400", "S 2 400"}));
    EXPECT_EQ(Fab(2), "S||");
}

TEST_F(NumerosSerie, NotaDeEntradaRetiradaAntesDeConfirmar) {
    Fabricante(1, "0E", "1", 400);
    Fabricante(2, "SE", "1", 400);
    TdmoB::DesistenciaNS(400, 0, u' ', u'E');
    EXPECT_EQ(Fab(1), "-");
    EXPECT_EQ(Fab(2), "S||");
    EXPECT_EQ(Contagem("select count(*) from ns_fab_mov"), 0);
}

TEST_F(NumerosSerie, EntradaSemSuasSeriesSoDescartaPendentesDoFabricante) {
    Produto(5001, "N", 400, "0");
    Componente(6001, "N", 400, "0");
    Fabricante(1, "0E", "1", 400);
    Fabricante(2, "E");
    Historico(2, "E", "1", 400);
    TdmoB::DesistenciaNS(400, 0, u'E', u'E');
    EXPECT_EQ(Prod(5001), "0|N|");
    EXPECT_EQ(Comp(6001), "0||");
    EXPECT_EQ(Fab(1), "-");
    EXPECT_EQ(Fab(2), "E||") << "o movimento assentado fica";
}

TEST_F(NumerosSerie, FalhaNoMeioNaoMudaNada) {
    InsereLote({700, "C"});
    Produto(5001, "N", 400, "E");
    Componente(6001, "N", 400, "E");
    Executa("insert into ns_lote(nsc_id,lop_id) values(6001,700)");
    Fabricante(1, "E");
    Historico(1, "E", "1", 400);
    Roteiro().EsperaMensagem("há registros em NS_LOTE ligados a ele");
    EXPECT_THROW(TdmoB::DesistenciaNS(400, 0, u' ', u'E'), AbortaSilencioso);
    EXPECT_EQ(Prod(5001), "E|N|") << "a série de produto apagada antes da falha volta";
    EXPECT_EQ(Comp(6001), "E||");
    EXPECT_EQ(Fab(1), "E||");
    EXPECT_TRUE(Novos(1).isEmpty());
}

// A product serial above 32 bits is a document the history keeps like any other (it used to refuse the
// whole confirmation).
TEST_F(NumerosSerie, SerieDeProdutoGrandeEntraNoHistorico) {
    const qint64 grande = 3000000000LL;
    Produto(grande, "L", 700, "0");
    Produto(5001, "L", 700, "0");
    Fabricante(1, "ES", "5", grande);
    TdmoB::ConfirmacaoNS(0, 700, u'E', u'E');
    EXPECT_EQ(Prod(5001), "E|N|");
    EXPECT_EQ(Fab(1), "S||");
    EXPECT_EQ(Novos(1), QStringList{QStringLiteral("S 5 %1").arg(grande)});
}

// A lot id and a product serial are two kinds of document: withdrawing or confirming a lot touches no
// manufacturer serial bound to a product serial of the same number, and the other way round.
TEST_F(NumerosSerie, LoteEProdutoDeMesmoNumeroNaoSeConfundem) {
    struct Caso {
        const char* nome;
        bool confirma;
    };
    for (const Caso c : {Caso{"retirada", false}, Caso{"confirmação", true}}) {
        SCOPED_TRACE(c.nome);
        Executa("delete from ns_fab_mov");
        Executa("delete from ns_fab");
        Executa("delete from ns_prod");
        Produto(700, "L", 800, "E"); // lot 800's product serial 700
        Produto(5001, "L", 700, "0");
        Fabricante(1, "ES", "5", 700); // being built into product serial 700
        Fabricante(2, "S");
        Historico(2, "S", "5", 700);    // built into product serial 700
        Fabricante(3, "0E", "3", 700);  // lot 700 creates it
        Fabricante(4, "ES", "5", 5001); // being built into lot 700's product
        Fabricante(5, "0E", "3", 5001); // lot 5001 creates it
        if (c.confirma)
            TdmoB::ConfirmacaoNS(0, 700, u'E', u'E');
        else
            TdmoB::DesistenciaNS(0, 700, u' ', u'E');
        EXPECT_EQ(Fab(1), "ES|5|700");
        EXPECT_EQ(Fab(2), "S||");
        EXPECT_TRUE(Novos(2).isEmpty());
        EXPECT_EQ(Fab(3), c.confirma ? "E||" : "-");
        EXPECT_EQ(Fab(4), c.confirma ? "S||" : "E||");
        EXPECT_EQ(Fab(5), "0E|3|5001");
        EXPECT_EQ(Prod(700), "E|N|");
    }
}

// An entry note's serials are removed with it only while all of them are still in stock, checked and
// held in the withdrawal's own transaction: a unit sold meanwhile on another workstation keeps its
// record and the note stays.
TEST_F(NumerosSerie, EntradaComUnidadeVendidaNaoERetirada) {
    struct Caso {
        const char* nome;
        const char* venda; // the other workstation's statement
        const char* serie;
    };
    const Caso casos[] = {
        {"produto vendido", "update ns_prod set ns_situacao='N',not_id_s=500 where nsp_id=5001", "5001"},
        {"produto escolhido por outra nota",
         "update ns_prod set ns_situacao='EN',not_id_s=500 where nsp_id=5001", "5001"},
        {"componente montado", "update ns_comp set ns_situacao='L',nsc_s='L',ln_id_s=9 where nsc_id=6001",
         "6001"},
        {"fabricante saindo", "update ns_fab set ns_situacao='ES',ns_tip='1',ns_doc=500 where ns_pk=1",
         "FAB1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("delete from ns_fab_mov");
        Executa("delete from ns_fab");
        Executa("delete from ns_comp");
        Executa("delete from ns_prod");
        Produto(5001, "N", 400, "E");
        Componente(6001, "N", 400, "E");
        Fabricante(1, "E");
        Historico(1, "E", "1", 400);
        SegundaEstacao b;
        b.AntesDaEscrita([&] { Executa(QString::fromUtf8(c.venda)); });
        Roteiro().EsperaMensagem(QStringLiteral("O número de série %1 que entrou com esta nota não está mais "
                                                "no estoque")
                                     .arg(QString::fromUtf8(c.serie)));
        EXPECT_THROW(TdmoB::DesistenciaNS(400, 0, u' ', u'E'), AbortaSilencioso);
        EXPECT_NE(Prod(5001), "-");
        EXPECT_NE(Comp(6001), "-");
        EXPECT_NE(Fab(1), "S||");
        EXPECT_TRUE(Novos(1).isEmpty());
    }
}

} // namespace

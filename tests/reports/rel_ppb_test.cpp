// The PPB cost listing: sales and returns of computers with the cost of their batches' PPB components.
#include "reports/rel_ppb.h"

#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class RelatorioPPB : public BancoListagens {
protected:
    void SetUp() override {
        BancoListagens::SetUp();
        Roteiro().Limpa();
        ApagaNotas(7000, 7099);
        Material("RPCPU", "8471.50.10", "COMPUTADOR PPB");
        Material("RPCPU2", "8471.50.10", "COMPUTADOR REDUZIDO", "N", 50);
        Material("RPOUTRO", "8471.30.12", "NOTEBOOK");
        Material("RPPLACA", "8473.30.41", "PLACA MAE", "S", 0, 150);
        Material("RPGAB", "8473.30.49", "GABINETE", "S");
        Material("RPCABO", "8544.42.00", "CABO", "N", 0, 5);
        Lote(7001, "RPCPU");
        ComponenteLote(70011, 7001, "RPPLACA", 1);
        ComponenteLote(70012, 7001, "RPGAB", 2);
        ComponenteLote(70013, 7001, "RPCABO", 1);
        // The cabinet's last purchase gives its cost; the board has only its average cost.
        Nota({.id = 7010,
              .num = 9010,
              .dh = QDateTime(QDate(2024, 4, 2), QTime(9, 0)),
              .es = "E",
              .fis_cfop = 1102});
        Item(7010, {.mat = "RPGAB", .quant = 10, .prven = 80, .cfop = 1102});
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoListagens::TearDown();
    }

    // The listing after the company header.
    QStringList Corpo() const {
        const qsizetype inicio = listagem.indexOf(QRegularExpression(QStringLiteral("^Relatorio de PPB.*")));
        return inicio < 0 ? QStringList() : listagem.mid(inicio);
    }
};

void ComparaLinhas(const QStringList& obtidas, const QStringList& esperadas) {
    for (qsizetype i = 0; i < qMax(obtidas.size(), esperadas.size()); ++i)
        EXPECT_EQ(obtidas.value(i).toStdString(), esperadas.value(i).toStdString()) << "linha " << i;
}

const QString Cabecalho = QStringLiteral(
    "     Nota Data     Produto                                                       Quant    Vlr.Unit.    "
    "Vlr.Total     Vlr.Icms    Lote Custo C/ PPB");
const QString Tracos(141, u'-');

TEST_F(RelatorioPPB, VendasDevolucoesEComponentes) {
    Nota({.id = 7001, .num = 501, .dh = QDateTime(QDate(2024, 5, 3), QTime(10, 0))});
    Item(7001, {.mat = "RPCPU",
                .quant = 2,
                .prven = 1000,
                .cfop = 5101,
                .icms = 12,
                .lop = "7001",
                .bcIcms = 2000,
                .vicms = 240});
    Nota({.id = 7002, .num = 502, .dh = QDateTime(QDate(2024, 5, 4), QTime(10, 0))});
    // Sold with the product's reduction of 50 %, which the registry has changed since.
    Item(7002, {.mat = "RPCPU2",
                .prven = 1000,
                .cst = "020",
                .cfop = 6101,
                .icms = 12,
                .rbc = 50,
                .bcIcms = 500,
                .vicms = 60});
    ExecutaTeste("update materiais set mat_rbc_icms=12.19 where mat_id='RPCPU2'");
    Nota({.id = 7003,
          .num = 503,
          .dh = QDateTime(QDate(2024, 5, 10), QTime(10, 0)),
          .es = "E",
          .fis_cfop = 1202});
    Item(7003, {.mat = "RPCPU",
                .quant = 2,
                .prven = 1000,
                .cfop = 1202,
                .icms = 12,
                .lop = "7001",
                .bcIcms = 2000,
                .vicms = 240});
    // Left out: a CFOP outside the list, a cancelled note, another NCM.
    Nota({.id = 7004, .num = 504, .dh = QDateTime(QDate(2024, 5, 5), QTime(10, 0))});
    Item(7004, {.mat = "RPCPU", .prven = 1000, .cfop = 5102, .icms = 12});
    Nota({.id = 7005, .num = 505, .dh = QDateTime(QDate(2024, 5, 5), QTime(10, 0)), .cancelada = true});
    Item(7005, {.mat = "RPCPU", .prven = 1000, .cfop = 5101, .icms = 12});
    Nota({.id = 7006, .num = 506, .dh = QDateTime(QDate(2024, 5, 5), QTime(10, 0))});
    Item(7006, {.mat = "RPOUTRO", .prven = 1000, .cfop = 5101, .icms = 12});

    RespondePeriodo(QDate(2024, 5, 1), QDate(2024, 5, 31));
    RelPPB();
    ASSERT_EQ(mostradas, 1);
    const QString totais = QString(78, u' ');
    ComparaLinhas(Corpo(),
                  {
                      "Relatorio de PPB no Intervalo de 01/05/2024 a 31/05/2024",
                      Tracos,
                      Cabecalho,
                      "      501 03/05/24 RPCPU                COMPUTADOR PPB                      5101     "
                      "2      1000,00"
                      "      2000,00       240,00    7001       620,00",
                      "      502 04/05/24 RPCPU2               COMPUTADOR REDUZIDO                 6101     "
                      "1      1000,00"
                      "      1000,00        60,00                 0,00",
                      Tracos,
                      totais + "       3                   3000,00                            620,00",
                      Tracos,
                      Tracos,
                      "DEVOLUCOES",
                      "",
                      Cabecalho,
                      "      503 10/05/24 RPCPU                COMPUTADOR PPB                      1202    "
                      "-2      1000,00"
                      "     -2000,00       240,00    7001       620,00",
                      Tracos,
                      totais + "      -2                  -2000,00                            620,00",
                      Tracos,
                      "                RPPLACA              PLACA MAE                               4"
                      "                                          600,00",
                      "                RPGAB                GABINETE                                8"
                      "                                          640,00",
                  });
    // Each caption ends where its column ends.
    const QString linha = Corpo().value(3);
    for (const char* titulo :
         {"Nota", "Quant", "Vlr.Unit.", "Vlr.Total", "Vlr.Icms", "Lote", "Custo C/ PPB"}) {
        const qsizetype fim = Cabecalho.indexOf(QLatin1String(titulo)) + qstrlen(titulo);
        EXPECT_NE(linha.at(fim - 1), u' ') << titulo;
        if (fim < linha.size()) EXPECT_EQ(linha.at(fim), u' ') << titulo;
    }
}

// The line's ICMS is the one the note stores, which the apportionment adds: a sale of 1000,00 with 100,00 of
// expenses at 12 % bore 132,00 (the price times the rate gave 120,00).
TEST_F(RelatorioPPB, IcmsDaLinhaComoANotaGuarda) {
    Nota({.id = 7040, .num = 540, .dh = QDateTime(QDate(2024, 9, 5), QTime(10, 0))});
    Item(7040, {.mat = "RPCPU", .prven = 1000, .cfop = 5101, .icms = 12, .bcIcms = 1100, .vicms = 132});
    ExecutaTeste("update itemns set itn_despesa=100 where not_id=7040");
    RespondePeriodo(QDate(2024, 9, 1), QDate(2024, 9, 30));
    RelPPB();
    ASSERT_EQ(mostradas, 1);
    const QStringList linha = Corpo().filter(QStringLiteral("      540 05/09/24"));
    ASSERT_EQ(linha.size(), 1);
    EXPECT_EQ(linha[0].mid(112, 13).trimmed(), "132,00");
}

TEST_F(RelatorioPPB, ComponenteSemCustoParaSemListagem) {
    Material("RPSEMCUSTO", "8473.30.42", "MEMORIA", "S");
    Lote(7002, "RPCPU");
    ComponenteLote(70021, 7002, "RPSEMCUSTO", 1);
    Nota({.id = 7020, .num = 520, .dh = QDateTime(QDate(2024, 6, 3), QTime(10, 0))});
    Item(7020, {.mat = "RPCPU", .prven = 1000, .cfop = 5101, .icms = 12, .lop = "7002"});
    RespondePeriodo(QDate(2024, 6, 1), QDate(2024, 6, 30));
    Roteiro().EsperaMensagem(QStringLiteral(
        "O ítem RPSEMCUSTO está com o custo zerado. Atualize seu custo e repita esta operação."));
    RelPPB();
    EXPECT_EQ(mostradas, 0);
}

TEST_F(RelatorioPPB, PeriodoSemVendasTemSecoesZeradas) {
    DataHoraServidor = QDateTime(QDate(2023, 7, 31), QTime(16, 0));
    RespondePeriodo(QDate(2023, 7, 1), QDate(2023, 7, 31));
    RelPPB();
    ASSERT_EQ(mostradas, 1);
    // Proposed: the last 30 days.
    EXPECT_EQ(Roteiro().Mostrados().at(0).data1.date(), QDate(2023, 7, 1));
    const QString zeros =
        QString(78, u' ') + "       0                      0,00                              0,00";
    ComparaLinhas(Corpo(),
                  {"Relatorio de PPB no Intervalo de 01/07/2023 a 31/07/2023", Tracos, Cabecalho, Tracos,
                   zeros, Tracos, Tracos, "DEVOLUCOES", "", Cabecalho, Tracos, zeros, Tracos});
}

// Only documents count: an issued note the authority denied, voided or never authorised is no sale.
TEST_F(RelatorioPPB, NotasQueNaoSaoDocumentoFicamDeFora) {
    struct Caso {
        const char* nome;
        const char* lan_emi;
        int status;
        bool listada;
    } casos[] = {
        {"autorizada", "E", 3, true},   {"lançada de fornecedor", "L", 1, true}, {"denegada", "E", 8, false},
        {"inutilizada", "E", 9, false}, {"nunca transmitida", "E", 1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ApagaNotas(7030, 7030);
        Nota({.id = 7030, .num = 530, .dh = QDateTime(QDate(2024, 8, 5), QTime(10, 0))});
        Item(7030, {.mat = "RPCPU", .quant = 3, .prven = 1000, .cfop = 5101, .icms = 12});
        ExecutaTeste(QStringLiteral("update notas set not_lan_emi='%1',not_status_xml=%2 where not_id=7030")
                         .arg(QLatin1String(c.lan_emi))
                         .arg(c.status));
        RespondePeriodo(QDate(2024, 8, 1), QDate(2024, 8, 31));
        mostradas = 0;
        RelPPB();
        ASSERT_EQ(mostradas, 1);
        const QStringList corpo = Corpo();
        EXPECT_EQ(corpo.filter(QStringLiteral("      530 05/08/24")).size(), c.listada ? 1 : 0);
        EXPECT_EQ(corpo.value(c.listada ? 5 : 4).mid(78, 8).trimmed(), c.listada ? "3" : "0");
    }
}

TEST_F(RelatorioPPB, PeriodoCanceladoNaoMostraNada) {
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    RelPPB();
    EXPECT_EQ(mostradas, 0);
}

} // namespace

// The PIS/COFINS audit CSV: exit note items and coupon items split into exempt and taxed shares.
#include "reports/csv_fiscalizacao_pis_cofins.h"

#include "core/textosql.h"
#include "reports/quadro_relatorios.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <gtest/gtest.h>

namespace {

const QDate Dia(2024, 11, 23);

class CsvPisCofins : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
        ApagaNotas(31400, 31499);
        ExecutaTeste("delete from item_ecf where cf_id between 31400 and 31499");
        ExecutaTeste("delete from ecf where cf_id between 31400 and 31499");
        ExecutaTeste("delete from cliente where p_id=31401");
        ExecutaTeste(
            "insert into cliente(p_id,p_nome,p_ie,cli_distribuidor)values(31401,'REVENDA','111','S')");
        if (ValorTeste("select count(*) from ecf_equip where num_equip=31401").toInt() == 0)
            ExecutaTeste("insert into ecf_equip(num_equip,num_ns)values(31401,'BE31401')");
        Material("PCNOTE", "8471.30.12", "NOTEBOOK; 14");
        ExecutaTeste("update materiais set mat_unid='pc' where mat_id='PCNOTE'");

        Nota({.id = 31401, .num = 401, .dh = QDateTime(Dia, QTime(9, 0))});
        ExecutaTeste("update notas set cf_nome='CLIENTE; SA',p_id=31401,not_vtotal=50 where not_id=31401");
        Item(31401, {.mat = "PCNOTE", .quant = 5, .prven = 10});
        ExecutaTeste("update itemns set itn_ipc_quant=3,itn_ipc_quant2=null,pis_cst='07',itn_idx=1 where "
                     "not_id=31401");
        // Outside the PIS/COFINS scope.
        Nota({.id = 31402, .num = 402, .dh = QDateTime(Dia, QTime(10, 0)), .fis_cfop = 5915});
        Item(31402, {.mat = "PCNOTE", .quant = 4, .prven = 10, .cfop = 5915});
        ExecutaTeste("update itemns set itn_ipc_quant=4,itn_ipc_quant2=4 where not_id=31402");
        // Without items, inside and outside.
        Nota({.id = 31403, .num = 403, .dh = QDateTime(Dia, QTime(11, 0)), .vipi = 5});
        ExecutaTeste("update notas set not_vtotal=300 where not_id=31403");
        Nota({.id = 31404, .num = 404, .dh = QDateTime(Dia, QTime(12, 0)), .fis_cfop = 5915});
        ExecutaTeste("update notas set not_vtotal=70 where not_id=31404");
        // Left out: an entry and a cancelled exit.
        Nota({.id = 31405, .num = 405, .dh = QDateTime(Dia, QTime(13, 0)), .es = "E", .fis_cfop = 1102});
        Item(31405, {.mat = "PCNOTE", .cfop = 1102});
        Nota({.id = 31406, .num = 406, .dh = QDateTime(Dia, QTime(13, 0)), .cancelada = true});
        Item(31406, {.mat = "PCNOTE"});

        ExecutaTeste(
            "insert into ecf(cf_id,cf_coo,p_id,p_nome,p_cnpj_cpf,cf_dh,cf_valor,num_equip)values(31401,"
            "777,31401,'REVENDA;X','12345678000195','2024-11-23 15:00:00',15,31401)");
        ExecutaTeste("insert into item_ecf(icf_id,cf_id,icf_item,mat_id,icf_quant,icf_valor,icf_ipc_quant,"
                     "icf_ipc_quant2,icf_cst_pis_cof)values(31401,31401,1,'PCNOTE',1.5,10,1,0,'06')");
        ExecutaTeste("insert into item_ecf(icf_id,cf_id,icf_item,mat_id,icf_quant,icf_valor,icf_cancelado)"
                     "values(31402,31401,2,'PCNOTE',1,99,'S')");
        ExecutaTeste("insert into ecf(cf_id,cf_coo,cf_dh,cf_valor,cf_cancelado,num_equip)values(31402,778,"
                     "'2024-11-23 16:00:00',9,'S',31401)");
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }
};

TEST_F(CsvPisCofins, NotasECuponsComAsDuasDivisoes) {
    const QStringList linhas = MontaCsvFiscalizacaoPisCofins(Dia, Dia);
    ASSERT_EQ(linhas.size(), 6);
    EXPECT_EQ(linhas[0].count(u';'), 27);
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral(";CST PIS/COF;Ipi Do Item total")));
    for (const QString& l : linhas)
        EXPECT_EQ(l.count(u';'), 27) << l.toStdString();

    const QStringList item = linhas[1].split(u';');
    EXPECT_EQ(item.mid(0, 18), (QStringList{"23/11/2024", "11.222.333/0001-81", "", "123456789", "CLIENTE SA",
                                            "5102", "NT", "401", "1", "PCNOTE", "NOTEBOOK 14", "8471.30.12",
                                            "PC", "10", "5", "50,00", "50,00", "S"}));
    EXPECT_EQ(item.mid(18),
              (QStringList{"0", "5", "0,00", "50,00", "3", "2", "30,00", "20,00", "07", "0,00"}));

    const QStringList fora = linhas[2].split(u';');
    EXPECT_EQ(fora[5], QStringLiteral("5915"));
    EXPECT_EQ(fora.mid(18, 8), (QStringList{"0", "0", "0,00", "0,00", "0", "0", "0,00", "0,00"}));

    const QStringList semDentro = linhas[3].split(u';');
    EXPECT_EQ(semDentro.mid(5),
              (QStringList{"5102",   "NT", "403",    "",       "SEM ITEM", "SEM ITEM", "",    "",
                           "300,00", "1",  "300,00", "300,00", "",         "0",        "1",   "0",
                           "300,00", "0",  "1",      "0",      "300,00",   "01",       "5,00"}));
    const QStringList semFora = linhas[4].split(u';');
    EXPECT_EQ(semFora.mid(18, 8), (QStringList{"0", "0", "0", "0,00", "0", "0", "0", "0,00"}));

    // The coupon keeps fractions; its cancelled item and the cancelled coupon are left out.
    const QStringList cupom = linhas[5].split(u';');
    EXPECT_EQ(cupom.mid(2), (QStringList{"12.345.678/0001-95",
                                         "111",
                                         "REVENDAX",
                                         "5102",
                                         "CF",
                                         "777",
                                         "1",
                                         "PCNOTE",
                                         "NOTEBOOK 14",
                                         "8471.30.12",
                                         "PC",
                                         "10",
                                         "1,5",
                                         "15,00",
                                         "15,00",
                                         "S",
                                         "0",
                                         "1,5",
                                         "0,00",
                                         "15,00",
                                         "1",
                                         "0,5",
                                         "10,00",
                                         "5,00",
                                         "06",
                                         "0"}));
}

// Goods sold by weight: a note's fractional quantities split as they are, none rounded to a unit.
TEST_F(CsvPisCofins, NotaComQuantidadesFracionadas) {
    const QDate dia(2024, 11, 25);
    Nota({.id = 31410, .num = 410, .dh = QDateTime(dia, QTime(9, 0))});
    ExecutaTeste("update notas set not_vtotal=19 where not_id=31410");
    const struct {
        double quant;
        const char* isenta;  // ITN_IPC_QUANT
        QStringList divisao; // C25 and correct splits: exempt and taxed quantities and values
    } casos[] = {
        {1.5, "1", {"0", "1,5", "0,00", "15,00", "1", "0,5", "10,00", "5,00"}},
        {0.4, "null", {"0", "0,4", "0,00", "4,00", "0", "0,4", "0,00", "4,00"}},
    };
    int idx = 0;
    for (const auto& c : casos) {
        Item(31410, {.mat = "PCNOTE", .quant = c.quant, .prven = 10});
        ExecutaTeste(QStringLiteral("update itemns set itn_idx=%1,itn_ipc_quant=%2,itn_ipc_quant2=null where "
                                    "not_id=31410 and itn_idx is null")
                         .arg(++idx)
                         .arg(QLatin1String(c.isenta)));
    }
    const QStringList linhas = MontaCsvFiscalizacaoPisCofins(dia, dia);
    ASSERT_EQ(linhas.size(), 3);
    for (int i = 0; i < 2; ++i) {
        const QStringList l = linhas[i + 1].split(u';');
        SCOPED_TRACE(linhas[i + 1].toStdString());
        EXPECT_EQ(l[15], QString::number(casos[i].quant * 10, 'f', 2).replace(u'.', u','));
        EXPECT_EQ(l.mid(18, 8), casos[i].divisao);
    }
}

TEST_F(CsvPisCofins, PeriodoSemMovimentoSoCabecalho) {
    EXPECT_EQ(MontaCsvFiscalizacaoPisCofins(QDate(2005, 10, 1), QDate(2005, 10, 31)).size(), 1);
}

TEST_F(CsvPisCofins, CanceladoNoArquivoNadaGrava) {
    auto anterior = EscolheArquivoRelatorio;
    EscolheArquivoRelatorio = [](const QString&, const QString&, const QString&) { return QString(); };
    RespostaDialogo r;
    r.confirmado = true;
    r.data1 = r.data2 = QDateTime(Dia, QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, r, QStringLiteral("\r\rDetermine o período:"));
    CsvFiscalizacaoPisCofins();
    EscolheArquivoRelatorio = anterior;
    EXPECT_EQ(Roteiro().Mostrados().front().data1.date(), QDate(2005, 10, 1));
    EXPECT_TRUE(Roteiro().Mensagens().isEmpty());
}

} // namespace

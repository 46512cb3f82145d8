// The rent rows of a new month copied from the previous month's with the values asked.
#include "core/bdfb.h"
#include "core/varglobal.h"
#include "taxrules/aluguel_mensal.h"
#include "taxrules/credito_pessoa.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/regime_contribuicoes_teste.h"
#include "tests/support/segunda_estacao.h"

#include <QDate>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

class AluguelMensal : public ::testing::Test {
protected:
    void SetUp() override {
        BancoTeste();
        ExecutaTeste("delete from sped_f100");
        ExecutaTeste("delete from cliente where p_id in (9101,9102,9103)");
        ExecutaTeste("insert into cliente(p_id,p_nome,p_ativo) values(9101,'IMOBILIARIA SOL','S')");
        ExecutaTeste("insert into cliente(p_id,p_nome,p_ativo) values(9102,'JOSE DA SILVA','S')");
    }

    static void Linha(int id, int parte, const QString& item, QDate data, double valor,
                      const QString& descricao = QStringLiteral("ALUGUEL DA LOJA")) {
        ExecutaTeste(
            QStringLiteral("insert into sped_f100(spe_id,spe_ind_oper,spe_cod_part,spe_cod_item,spe_dt_oper,"
                           "spe_vl_oper,spe_cst_pis,spe_vl_bc_pis,spe_aliq_pis,spe_vl_pis,spe_cst_cofins,"
                           "spe_vl_bc_cofins,spe_aliq_cofins,spe_vl_cofins,spe_nat_bc_cred,"
                           "spe_ind_orig_cred,spe_cod_cta,spe_cod_ccus,spe_desc_doc_oper)values(%1,'0',%2,"
                           "'%3','%4',%5,'50',%5,1.65,0,'50',%5,7.6,0,'04','0','3.1.1','CC1','%6')")
                .arg(id)
                .arg(parte)
                .arg(item, data.toString("yyyy-MM-dd"))
                .arg(valor)
                .arg(descricao));
    }

    static void RespondeValor(double valor, const QString& contem) {
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = valor;
        Roteiro().Responde(TipoDialogo::PedeValor, r, contem);
    }

    // The new rows (key above 100) as "part date value basePIS PIS baseCOFINS COFINS copied...".
    static QStringList Novas() {
        QStringList linhas;
        const int n = ValorTeste("select count(*) from sped_f100 where spe_id>100").toInt();
        for (int i = 1; i <= n; ++i) {
            QStringList campos;
            for (const char* c :
                 {"spe_ind_oper", "spe_cod_part", "spe_cod_item", "spe_dt_oper", "spe_vl_oper", "spe_cst_pis",
                  "spe_vl_bc_pis", "spe_aliq_pis", "spe_vl_pis", "spe_cst_cofins", "spe_vl_bc_cofins",
                  "spe_aliq_cofins", "spe_vl_cofins", "spe_nat_bc_cred", "spe_ind_orig_cred", "spe_cod_cta",
                  "spe_cod_ccus", "spe_desc_doc_oper"}) {
                const QVariant v =
                    ValorTeste(QStringLiteral("select %1 from sped_f100 where spe_id>100 order by "
                                              "spe_id rows %2 to %2")
                                   .arg(c)
                                   .arg(i));
                campos << (v.typeId() == QMetaType::QDateTime ? v.toDate().toString("dd/MM/yyyy")
                                                              : v.toString().trimmed());
            }
            linhas << campos.join('|');
        }
        return linhas;
    }
};

// A company of the cumulative regime takes no credit on rent (Lei 10.637/2002 and 10.833/2003, art. 3º,
// IV, credits of the non-cumulative regime alone; Lei 9.718/1998 gives the cumulative none): the month's
// copy is refused in words and writes nothing (it took 1,65 and 7,6).
TEST_F(AluguelMensal, EmpresaCumulativaNaoCopiaCredito) {
    Linha(101, 9101, "ALUGUEL", QDate(2024, 5, 31), 1200);
    const QString cnpj = CNPJEmpresa;
    CNPJEmpresa = QStringLiteral("12345678000195");
    {
        RegimeContribuicoesTeste cumulativa(true);
        Roteiro().EsperaMensagem(QStringLiteral("A empresa está no regime cumulativo do PIS e da COFINS: o "
                                                "aluguel não dá crédito e não é lançado aqui. Nenhum aluguel "
                                                "foi copiado para o mês."));
        TdmoB::SpedC_pedeAluguel(QDateTime(QDate(2024, 6, 15), QTime(9, 0)));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    CNPJEmpresa = cnpj;
    EXPECT_EQ(ValorTeste("select count(*) from sped_f100").toInt(), 1);
}

TEST_F(AluguelMensal, CopiaCadaAluguelComOValorInformado) {
    Linha(101, 9101, "ALUGUEL", QDate(2024, 5, 31), 1200);
    Linha(102, 9102, "ALUGUEL", QDate(2024, 5, 31), 800);
    Linha(103, 9101, "ENERGIA", QDate(2024, 5, 31), 300); // not rent
    Linha(104, 9102, "ALUGUEL", QDate(2024, 4, 30), 700); // before the previous month
    // the previous month's first day counts: the landlord's second rent, named apart
    Linha(105, 9102, "ALUGUEL", QDate(2024, 5, 1), 50, QStringLiteral("ALUGUEL DO DEPÓSITO"));
    ExecutaTeste("update sped_f100 set spe_cod_cta=null where spe_id=105");
    // Rates a row was written with are not carried: the copy takes its own date's.
    ExecutaTeste("update sped_f100 set spe_aliq_pis=1,spe_aliq_cofins=3 where spe_id=101");

    RespondeValor(55.5, "Informe o valor do aluguel para JOSE DA SILVA");
    RespondeValor(1000, "Informe o valor do aluguel para IMOBILIARIA SOL");
    Roteiro().Cancela(TipoDialogo::PedeValor, "JOSE DA SILVA");
    TdmoB::SpedC_pedeAluguel(QDateTime(QDate(2024, 6, 15), QTime(9, 0)));

    const auto& mostrados = Roteiro().Mostrados();
    ASSERT_EQ(mostrados.size(), 3u);
    EXPECT_EQ(mostrados[0].valorInicial, 50);
    EXPECT_EQ(mostrados[0].textoInvalido, "Valor inválido.");
    EXPECT_EQ(mostrados[1].valorInicial, 1200);
    EXPECT_EQ(mostrados[2].valorInicial, 800);

    ExecutaTeste("delete from sped_f100 where spe_id<=105");
    EXPECT_EQ(
        Novas(),
        QStringList({
            "0|9102|ALUGUEL|30/06/2024|55.5|50|55.5|1.65|0.92|50|55.5|7.6|4.22|04|0||CC1|ALUGUEL DO DEPÓSITO",
            "0|9101|ALUGUEL|30/06/2024|1000|50|1000|1.65|16.5|50|1000|7.6|76|04|0|3.1.1|CC1|ALUGUEL DA LOJA",
        }));
}

// The copy takes the PIS/COFINS credit of its own month from the dated rates: the contributions end on
// 31/12/2026, so January 2027's rent gives none whatever December's carried.
TEST_F(AluguelMensal, CopiaTomaAsAliquotasDoProprioMes) {
    const struct {
        QDate anterior, mes;
        QString esperado; // aliquots and values of PIS and COFINS on 1000
    } casos[] = {
        {QDate(2026, 5, 31), QDate(2026, 6, 30), "1.65|16.50|7.60|76.00"},
        {QDate(2026, 12, 31), QDate(2027, 1, 31), "0.00|0.00|0.00|0.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mes.toString("MM/yyyy").toStdString());
        ExecutaTeste("delete from sped_f100");
        Linha(101, 9101, "ALUGUEL", c.anterior, 1000);
        RespondeValor(1000, "IMOBILIARIA SOL");
        TdmoB::SpedC_pedeAluguel(QDateTime(c.mes, QTime(0, 0)));
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select cast(spe_aliq_pis as numeric(15,2))||'|'||cast(spe_vl_pis as "
                                      "numeric(15,2))||'|'||cast(spe_aliq_cofins as numeric(15,2))||'|'||"
                                      "cast(spe_vl_cofins as numeric(15,2)) from sped_f100 where "
                                      "spe_dt_oper='%1'")
                           .arg(c.mes.toString("yyyy-MM-dd")))
                .toString(),
            c.esperado);
    }
}

// A rent typed on the month's first day is that month's rent: the month's run neither copies it into its
// own month nor adds the previous month's copy for its landlord (its credit counted twice); the next
// month copies it as any other.
TEST_F(AluguelMensal, AluguelDigitadoNoPrimeiroDiaNaoDuplica) {
    Linha(101, 9101, "ALUGUEL", QDate(2024, 5, 31), 1000);
    Linha(102, 9102, "ALUGUEL", QDate(2024, 5, 31), 800);
    Linha(103, 9101, "ALUGUEL", QDate(2024, 6, 1), 1000);
    const auto junho = [] {
        return ValorTeste("select list(spe_cod_part || ':' || cast(spe_vl_oper as numeric(18,2)), ' ') from "
                          "(select spe_cod_part,spe_vl_oper from sped_f100 where spe_dt_oper>='2024-06-01' "
                          "and spe_dt_oper<'2024-07-01' order by spe_id)")
            .toString();
    };
    for (const double valor : {850.0, 870.0}) { // a run, then the run repeated
        RespondeValor(valor, "JOSE DA SILVA");
        TdmoB::SpedC_pedeAluguel(QDateTime(QDate(2024, 6, 20), QTime(0, 0)));
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(junho(), QStringLiteral("9101:1000.00 9102:%1.00").arg(valor));
    }

    RespondeValor(1000, "IMOBILIARIA SOL");
    RespondeValor(870, "JOSE DA SILVA");
    TdmoB::SpedC_pedeAluguel(QDateTime(QDate(2024, 7, 1), QTime(0, 0)));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(ValorTeste("select count(*) from sped_f100 where spe_dt_oper='2024-07-31'").toInt(), 2);
}

// The first rent's rows name their kind: a building's rent copied goes as 05 and machines' as 06, those
// written before as 04 (electric energy) and 05 too; a row of another description keeps its nature.
TEST_F(AluguelMensal, CopiaDaANaturezaDoTipoDeAluguel) {
    Linha(101, 9101, "ALUGUEL", QDate(2024, 5, 31), 1000);
    Linha(102, 9102, "ALUGUEL", QDate(2024, 5, 31), 500);
    ExecutaTeste("update sped_f100 set spe_desc_doc_oper='ALUGUEL DE PRÉDIO' where spe_id=101");
    ExecutaTeste("update sped_f100 set spe_desc_doc_oper='ALUGUEL DE MÁQUINAS',spe_nat_bc_cred='05' where "
                 "spe_id=102");
    RespondeValor(1000, "IMOBILIARIA SOL");
    RespondeValor(500, "JOSE DA SILVA");
    TdmoB::SpedC_pedeAluguel(QDateTime(QDate(2024, 6, 30), QTime(0, 0)));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(
        ValorTeste("select list(spe_cod_part||':'||spe_nat_bc_cred,' ') from (select "
                   "spe_cod_part,spe_nat_bc_cred from sped_f100 where spe_dt_oper='2024-06-30' order by "
                   "spe_id)")
            .toString(),
        QStringLiteral("9101:05 9102:06"));
}

// A rent paid to a natural person gives no credit (Leis 10.637/2002 and 10.833/2003, art. 3º, IV): a row of
// such a landlord, written before the first rent refused it, was once copied into each new month with its
// PIS/COFINS. It is left out, its value not asked, the user told once; the legal person's rent is copied.
TEST_F(AluguelMensal, AluguelDePessoaFisicaNaoECopiadoComCredito) {
    ExecutaTeste("insert into cliente(p_id,p_nome,p_ativo,p_pfpj) values(9103,'MARIA SOUZA','S','F')");
    ExecutaTeste("update cliente set p_pfpj='J' where p_id=9101");
    Linha(101, 9101, "ALUGUEL", QDate(2024, 5, 31), 1000);
    Linha(102, 9103, "ALUGUEL", QDate(2024, 5, 31), 600);
    Linha(103, 9103, "ALUGUEL", QDate(2024, 5, 31), 200, QStringLiteral("ALUGUEL DA GARAGEM"));
    RespondeValor(1000, "IMOBILIARIA SOL");
    Roteiro().EsperaMensagem(QStringLiteral("pessoa física não dá crédito de PIS/COFINS"));
    TdmoB::SpedC_pedeAluguel(QDateTime(QDate(2024, 6, 30), QTime(0, 0)));
    EXPECT_FALSE(Roteiro().Pendentes());
    const QStringList mensagens = Roteiro().Mensagens();
    ASSERT_EQ(mensagens.size(), 1) << mensagens.join(" | ").toStdString();
    EXPECT_TRUE(mensagens.constFirst().contains("MARIA SOUZA")) << mensagens.constFirst().toStdString();
    EXPECT_EQ(ValorTeste("select list(spe_cod_part||':'||cast(spe_vl_pis as numeric(15,2)),' ') from "
                         "sped_f100 where spe_dt_oper='2024-06-30'")
                  .toString(),
              QStringLiteral("9101:16.50"));
}

TEST_F(AluguelMensal, ValorZeroPula) {
    Linha(101, 9101, "ALUGUEL", QDate(2024, 1, 31), 1000);
    RespondeValor(0, "IMOBILIARIA SOL");
    TdmoB::SpedC_pedeAluguel(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_EQ(ValorTeste("select count(*) from sped_f100").toInt(), 1);
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(AluguelMensal, RepeticaoNoMesmoMesSubstituiSemDuplicar) {
    // Two properties of one landlord, each its own rent, and one of another.
    Linha(101, 9101, "ALUGUEL", QDate(2024, 1, 31), 1000);
    Linha(102, 9101, "ALUGUEL", QDate(2024, 1, 31), 500, QStringLiteral("ALUGUEL DO GALPÃO"));
    Linha(103, 9102, "ALUGUEL", QDate(2024, 1, 31), 800);
    // Another item on the same day is no rent row and stays.
    Linha(90, 9101, "ENERGIA", QDate(2024, 2, 29), 300);
    const auto fevereiro = [] {
        return ValorTeste("select list(spe_cod_part || ':' || cast(spe_vl_oper as numeric(18,2)), ' ') from "
                          "(select spe_cod_part,spe_vl_oper from sped_f100 where spe_dt_oper='2024-02-29' "
                          "and spe_cod_item='ALUGUEL' order by spe_id)")
            .toString();
    };

    const struct {
        const char* nome;
        QDate dia;
        double respostas[3]; // -1: prompt cancelled
        QString esperado;
    } rodadas[] = {
        {"primeira", QDate(2024, 2, 1), {1000, 500, 800}, "9101:1000.00 9101:500.00 9102:800.00"},
        {"repetida", QDate(2024, 2, 10), {1100, 500, 850}, "9101:1100.00 9101:500.00 9102:850.00"},
        {"cancelada ou zero mantém",
         QDate(2024, 2, 29),
         {-1, 0, 900},
         "9101:1100.00 9101:500.00 9102:900.00"},
    };
    for (const auto& r : rodadas) {
        SCOPED_TRACE(r.nome);
        for (double v : r.respostas) {
            if (v < 0)
                Roteiro().Cancela(TipoDialogo::PedeValor, "Informe o valor do aluguel para");
            else
                RespondeValor(v, "Informe o valor do aluguel para");
        }
        TdmoB::SpedC_pedeAluguel(QDateTime(r.dia, QTime(0, 0)));
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(fevereiro(), r.esperado);
        EXPECT_EQ(ValorTeste("select count(*) from sped_f100").toInt(), 7);
        // The rows written before stay as they were.
        EXPECT_EQ(ValorTeste("select count(*) from sped_f100 where spe_id<=103").toInt(), 4);
    }
    EXPECT_EQ(ValorTeste("select spe_vl_pis from sped_f100 where spe_vl_oper=1100").toDouble(), 18.15);
    EXPECT_EQ(ValorTeste("select spe_vl_bc_cofins from sped_f100 where spe_vl_oper=1100").toDouble(), 1100);
    EXPECT_EQ(ValorTeste("select spe_vl_oper from sped_f100 where spe_id=90").toDouble(), 300);
}

} // namespace

namespace {

// Another workstation wrote the month's rent while this one asked the values: this run writes nothing
// (no row twice) and says so.
TEST_F(AluguelMensal, OutraEstacaoInformouOMesEnquantoPerguntava) {
    Linha(101, 9101, "ALUGUEL", QDate(2024, 1, 31), 1000);
    RespondeValor(1100, "IMOBILIARIA SOL");
    Roteiro().Durante([] {
        SegundaEstacao b;
        b.Faz([] {
            Bdfb->ExecSQL("insert into sped_f100(spe_id,spe_ind_oper,spe_cod_part,spe_cod_item,spe_dt_oper,"
                          "spe_vl_oper) values(150,'0',9101,'ALUGUEL','2024-02-29',1200)");
        });
    });
    Roteiro().EsperaMensagem(QStringLiteral("informados em outra estação"));
    TdmoB::SpedC_pedeAluguel(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(ValorTeste("select count(*) from sped_f100 where spe_dt_oper='2024-02-29'").toInt(), 1);
    EXPECT_EQ(ValorTeste("select cast(spe_vl_oper as integer) from sped_f100 where spe_id=150").toInt(),
              1200);
}

} // namespace

// The check of Sergipe's anticipation statement: the company's charges found among its notes, and the
// ICMS-ST of the sales from Bahia worked out again with Sergipe's MVA and internal rate.
#include "reports/plan_checagem_dia_sergipe.h"

#include "core/planilha.h"
#include "core/varglobal.h"
#include "notes/notas_itens_totais.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/planilha_lida.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Forma = QStringLiteral("ANTECIPAÇÃO TRIBUTÁRIA COM ENCERRAMENTO DE FASE");
const QString Empresa = QStringLiteral("11222333000181");

// One statement line: number, emission date, total, amount to pay, issuer and payment form.
QString Cobranca(int numero, const QString& emissao, const QString& total, const QString& recolher,
                 const QString& emitente = Empresa, const QString& forma = Forma) {
    return QStringList{"1",
                       "DIA",
                       QString::number(numero),
                       emissao,
                       "05/06/2016",
                       "x",
                       total,
                       "y",
                       recolher,
                       emitente,
                       QStringLiteral("2816%1").arg(numero),
                       forma}
        .join(u'\t');
}

class PlanilhaChecagemDIASergipe : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
        UFEmpresa = QStringLiteral("BA");
        ApagaNotas(83000, 83099);
        ExecutaTeste("delete from ta_mva_se where mva_id in (83001,83002)");
        ExecutaTeste(
            "insert into ta_mva_se(mva_id,mva_ncm,mva_int,mva_decreto)values(83001,'22011000',40,'v0017')");
        Material("CDS1", "2201.10.00", "AGUA MINERAL");
        Material("CDS2", "8471.30.12", "NOTEBOOK");
        Material("CDS3", "3306.10.00", "CREME DENTAL"); // under substitution, no margin row
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        // Another suite's products share the NCM of the row some cases add.
        ExecutaTeste("delete from ta_mva_se where mva_id=83002");
        BancoRelatorios::TearDown();
    }

    // A note issued by the company to Sergipe, numbered as its key.
    static void Venda(int id, int dia, const QString& es = QStringLiteral("S"),
                      const QString& ie = QStringLiteral("123456789"), double total = 0, double st = 0) {
        Nota({.id = id,
              .num = double(id),
              .dh = QDateTime(QDate(2016, 6, dia), QTime(9, 0)),
              .es = es,
              .ie = ie,
              .uf = "SE"});
        ExecutaTeste(QStringLiteral("update notas set not_lan_emi='E',not_vtotal=%1,not_v_icms_s=%2 where "
                                    "not_id=%3")
                         .arg(total)
                         .arg(st)
                         .arg(id));
    }
    static void ItemVenda(int not_id, const QString& mat, double quant, double prven, double icms,
                          double bc_icms, double vipi = 0, double despesa = 0) {
        Item(not_id, {.mat = mat, .quant = quant, .prven = prven, .cfop = 6102, .icms = icms, .vipi = vipi});
        ExecutaTeste(QStringLiteral("update itemns set itn_despesa=%1,itn_bc_icms=%2,itn_vicms=%3,itn_mva=30,"
                                    "itn_bc_st=%4,itn_icms_st=18,itn_vicms_st=7 where itn_id=(select "
                                    "max(itn_id) from itemns where not_id=%5)")
                         .arg(despesa)
                         .arg(bc_icms)
                         .arg(bc_icms * icms / 100)
                         .arg(bc_icms * 1.3)
                         .arg(not_id));
    }
    PlanilhaLida Monta(const QStringList& linhas) {
        TPlanilha p(QStringLiteral("N"));
        MontaPlanChecagemDIASergipe(linhas, p);
        const QString arquivo = p.Gerar(pasta.filePath(QStringLiteral("checagem")), false);
        EXPECT_FALSE(arquivo.isEmpty());
        return LePlanilha(arquivo);
    }
    static bool Marcada(const PlanilhaLida& l, const QString& ref) {
        return !l[ref].fundo.isEmpty() && l[ref].borda;
    }

    QTemporaryDir pasta;
};

TEST_F(PlanilhaChecagemDIASergipe, CobrancasDaEmpresaComNotasERecalculo) {
    InterruptorTeste filial(QStringLiteral("RecalculoST"), Empresa);
    Venda(83001, 2, "S", "123456789", 1234.5, 40);
    ItemVenda(83001, "CDS1", 2, 100, 12, 200, 10); // credit at the operation's 12 %
    ItemVenda(83001, "CDS1", 1, 50, 20, 50);       // the whole own ICMS at 20 % deducted
    ItemVenda(83001, "CDS2", 1, 300, 12, 300);     // outside Sergipe's list
    Venda(83002, 3, "S", "ISENTO", 99, 5);
    ItemVenda(83002, "CDS1", 1, 100, 12, 100);
    Venda(83003, 4, "S", "123456789", 10, 1); // all items outside the list or without margin
    ItemVenda(83003, "CDS2", 1, 10, 12, 10);
    ItemVenda(83003, "CDS3", 1, 10, 12, 10);
    Venda(83004, 4); // dated before the statement's emission: not this charge
    Venda(83005, 10);
    Roteiro().EsperaMensagem(QStringLiteral("CDS3"));

    const QString primeira = Cobranca(83006, "01/06/2016", "1,00", "1,00", "99888777000166");
    const PlanilhaLida l = Monta(
        {primeira, Cobranca(83001, "01/06/2016", "1.234,50", "1.036,39"),
         Cobranca(83001, "01/06/2016", "1.234,50", "5,00", Empresa, "OUTRA FORMA"), "linha\tcurta",
         Cobranca(83002, "03/06/2016", "99,00", "5,00"), Cobranca(83099, "01/06/2016", "7,00", "2,00"),
         Cobranca(83003, "01/06/2016", "10,00", "1,00"), Cobranca(83004, "05/06/2016", "3,00", "1,00")});

    EXPECT_EQ(l["A1"].valor, "Relatório Checagem DIA Sergipe");
    EXPECT_EQ(l["A2"].valor, primeira);
    EXPECT_EQ(l["A3"].valor, "Emitente: 11222333000181");
    EXPECT_EQ(l["A4"].valor, "Forma Recolhimento: " + Forma);
    EXPECT_EQ(l["H6"].valor, "Nota Zorb");
    EXPECT_EQ(l["T6"].valor, "Recalculado");
    EXPECT_EQ(l["F7"].valor, "Vl. Recolher");
    EXPECT_EQ(l["T7"].valor, "Valor Icms ST");

    // The kept charges in the statement's order.
    const QStringList numeros{"83001", "83002", "83099", "83003", "83004"};
    for (int k = 0; k < numeros.size(); ++k)
        EXPECT_EQ(l[QStringLiteral("B%1").arg(8 + k)].valor, numeros[k]) << k;
    EXPECT_FALSE(l.Tem("B13"));

    // MVA 50,24 adjusted to 12 %; MVA 40 at 20 %. Base and tax are money, in cents (they were 315,504
    // and 32,7907). The second deducts its whole own ICMS, 10,00, as the note does (it was credited at
    // Sergipe's 18 %, 9,00, and gave 3,60).
    const double st1 = 32.79, st2 = 2.6;
    EXPECT_EQ(l["A8"].valor, "83001");
    EXPECT_DOUBLE_EQ(l["E8"].Numero(), 1234.5);
    EXPECT_DOUBLE_EQ(l["F8"].Numero(), 1036.39);
    EXPECT_EQ(l["G8"].valor, "281683001");
    EXPECT_DOUBLE_EQ(l["H8"].Numero(), 1234.5);
    EXPECT_DOUBLE_EQ(l["O8"].Numero(), 40);
    EXPECT_NEAR(l["T8"].Numero(), st1 + st2, 1e-9);
    // Exempt recipient: its figures, no recalculation and no mark there.
    EXPECT_EQ(l["A9"].valor, "83002");
    EXPECT_DOUBLE_EQ(l["T9"].Numero(), 0);
    EXPECT_FALSE(Marcada(l, "T9"));
    // No note: the statement's figures, zeros and the mark.
    EXPECT_FALSE(l.Tem("A10"));
    EXPECT_DOUBLE_EQ(l["E10"].Numero(), 7);
    EXPECT_DOUBLE_EQ(l["H10"].Numero(), 0);
    EXPECT_DOUBLE_EQ(l["O10"].Numero(), 0);
    EXPECT_TRUE(Marcada(l, "T10"));
    // Worked out, but nothing to add.
    EXPECT_EQ(l["A11"].valor, "83003");
    EXPECT_DOUBLE_EQ(l["T11"].Numero(), 0);
    EXPECT_TRUE(Marcada(l, "T11"));
    EXPECT_FALSE(l.Tem("A12"));
    for (int r = 8; r <= 12; ++r) {
        EXPECT_TRUE(Marcada(l, QStringLiteral("F%1").arg(r))) << r;
        EXPECT_TRUE(Marcada(l, QStringLiteral("O%1").arg(r))) << r;
    }
    EXPECT_TRUE(Marcada(l, "T8"));

    // Items section after three empty rows.
    EXPECT_EQ(l["H16"].valor, "Nota Zorb");
    EXPECT_EQ(l["Q16"].valor, "Recalculado");
    EXPECT_EQ(l["M17"].valor, "Base Icms ST");
    const QStringList produtos{"CDS1", "CDS1", "CDS2", "CDS2", "CDS3"};
    for (int k = 0; k < produtos.size(); ++k)
        EXPECT_EQ(l[QStringLiteral("F%1").arg(18 + k)].valor, produtos[k]) << k;
    EXPECT_FALSE(l.Tem("F23"));
    EXPECT_EQ(l["A18"].valor, "83001");
    EXPECT_EQ(l["D18"].valor, "2201.10.00");
    EXPECT_DOUBLE_EQ(l["H18"].Numero(), 200);
    EXPECT_DOUBLE_EQ(l["Q18"].Numero(), 50.24);
    EXPECT_NEAR(l["R18"].Numero(), 315.50, 1e-9);
    EXPECT_DOUBLE_EQ(l["S18"].Numero(), 18);
    EXPECT_NEAR(l["T18"].Numero(), st1, 1e-9);
    EXPECT_DOUBLE_EQ(l["Q19"].Numero(), 40);
    EXPECT_NEAR(l["T19"].Numero(), st2, 1e-9);
    // Not worked out: empty texts, which the money columns of the row read as 0.
    for (const char* vazia : {"Q20", "R20", "T20", "T21", "Q22", "T22"})
        EXPECT_DOUBLE_EQ(l[vazia].Numero(), 0) << vazia;
    EXPECT_TRUE(Marcada(l, "O18"));
    EXPECT_TRUE(Marcada(l, "T22"));

    const QStringList mensagens = Roteiro().Mensagens();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0], "O ítem \"CDS3 - CREME DENTAL\" não pode ser calculado.\rMVA SE não encontrado.\r"
                            "3306.10.00\r\rTente atualizar tabelas.");
}

TEST_F(PlanilhaChecagemDIASergipe, ForaDaRegraDoRecalculoMostraZeroSemMarca) {
    struct Caso {
        const char* nome;
        QString uf, es, filial;
    } casos[] = {
        {"empresa fora da Bahia", "SE", "S", Empresa},
        {"nota de entrada", "BA", "E", Empresa},
        {"empresa fora das filiais", "BA", "S", "99888777000166"},
        {"dentro da regra", "BA", "S", Empresa},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ApagaNotas(83010, 83010);
        Venda(83010, 2, c.es, "123456789", 100, 3);
        ItemVenda(83010, "CDS1", 1, 100, 12, 100);
        UFEmpresa = c.uf;
        InterruptorTeste filial(QStringLiteral("RecalculoST"), c.filial);
        const PlanilhaLida l = Monta({Cobranca(83010, "01/06/2016", "100,00", "3,00")});
        EXPECT_EQ(l["A8"].valor, "83010");
        const bool recalcula = QString::fromLatin1(c.nome) == u"dentro da regra";
        EXPECT_EQ(l["T8"].Numero() > 0, recalcula);
        EXPECT_EQ(Marcada(l, "T8"), recalcula);
        EXPECT_EQ(l.Tem("F14"), recalcula);
    }
}

// The tax is the one the note retains: its base at Sergipe's rate less the whole own ICMS, never below zero.
// At 20 % on 50,00 with a margin of 5 % the own 10,00 exceeds 52,50 x 18 % = 9,45: nothing is due (the
// sheet credited 18 % of the base and showed 0,45).
TEST_F(PlanilhaChecagemDIASergipe, IcmsProprioAcimaDaStNadaARecolher) {
    InterruptorTeste filial(QStringLiteral("RecalculoST"), Empresa);
    ExecutaTeste(
        "insert into ta_mva_se(mva_id,mva_ncm,mva_int,mva_decreto)values(83002,'22021000',5,'v0017')");
    Material("CDS4", "2202.10.00", "REFRIGERANTE");
    Venda(83020, 2, "S", "123456789", 50, 0);
    ItemVenda(83020, "CDS4", 1, 50, 20, 50);
    const PlanilhaLida l = Monta({Cobranca(83020, "01/06/2016", "50,00", "1,00")});
    EXPECT_EQ(l["F14"].valor, "CDS4");
    EXPECT_DOUBLE_EQ(l["Q14"].Numero(), 5);
    EXPECT_NEAR(l["R14"].Numero(), 52.5, 1e-9);
    EXPECT_DOUBLE_EQ(l["T14"].Numero(), 0);
    EXPECT_DOUBLE_EQ(l["T8"].Numero(), 0);
}

// The recomputed ST of a note with freight is the one the note computes at the same margin and rate: the
// item's operation takes its share of the note's freight (the sheet took goods, IPI and expenses alone:
// 1.585,03 and 153,31).
TEST_F(PlanilhaChecagemDIASergipe, FreteDaNotaNaBaseComoANotaCalcula) {
    InterruptorTeste filial(QStringLiteral("RecalculoST"), Empresa);
    Venda(83040, 2, "S", "123456789", 1290.35, 180.35);
    ExecutaTeste("update notas set not_vp=1000,not_frete=100 where not_id=83040");
    ItemVenda(83040, "CDS1", 1, 1000, 12, 1000);
    // The note's own recomputation at Sergipe's 50,24 and 18 %: IPI 5 % on the operation, 55.
    ExecutaTeste("update itemns set cst_id='010',mat_ipi=5,itn_mva=50.24 where not_id=83040");
    RecalculaIcmsItens(83040);
    const double bcNota = ValorTeste("select itn_bc_st from itemns where not_id=83040").toDouble();
    const double stNota = ValorTeste("select itn_vicms_st from itemns where not_id=83040").toDouble();
    // 1.100 + 55 = 1.155 x 1,5024; 312,3486 less the own 132.
    EXPECT_DOUBLE_EQ(bcNota, 1735.27);
    EXPECT_DOUBLE_EQ(stNota, 180.35);

    const PlanilhaLida l = Monta({Cobranca(83040, "01/06/2016", "1.290,35", "180,35")});
    EXPECT_EQ(l["F14"].valor, "CDS1");
    EXPECT_DOUBLE_EQ(l["Q14"].Numero(), 50.24);
    EXPECT_NEAR(l["R14"].Numero(), bcNota, 1e-9);
    EXPECT_NEAR(l["T14"].Numero(), stNota, 1e-9);
    EXPECT_NEAR(l["T8"].Numero(), stNota, 1e-9);
}

// The charge names its note by the access key on the statement line; without a key, an NFC-e of the
// number is not the charge's note, and two notes that could be are asked about by name. The first
// note of the number on or after the date used to be taken.
TEST_F(PlanilhaChecagemDIASergipe, CobrancaAchaANotaPelaChaveOuPergunta) {
    const QString chave = QStringLiteral("28160611222333000181550020000830301000830307");
    struct Caso {
        const char* nome;
        QString chaveLinha;
        int escolha; // 0: no question
        QString id;  // the note found; empty: none
    } casos[] = {
        {"chave da linha acha a nota da série 2", chave, 0, "83031"},
        {"chave de outra nota não acha nenhuma",
         QStringLiteral("28160611222333000181550030000830301000830309"),
         0,
         {}},
        {"sem chave: NFC-e fora, duas NF-e perguntadas", {}, 2, "83031"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ApagaNotas(83030, 83033);
        // 83030: NF-e series 1; 83031: NF-e series 2 with the key; 83032: an NFC-e; all numbered 83030.
        Venda(83030, 2);
        Venda(83031, 3);
        Venda(83032, 4);
        ExecutaTeste("update notas set not_num=83030,not_modelo='55',not_serie=1 where not_id=83030");
        ExecutaTeste(QStringLiteral("update notas set not_num=83030,not_modelo='55',not_serie=2,"
                                    "not_chave_nfe='%1' where not_id=83031")
                         .arg(chave));
        ExecutaTeste("update notas set not_num=83030,not_modelo='65',not_serie=1 where not_id=83032");
        QStringList campos = Cobranca(83030, "01/06/2016", "1,00", "1,00").split(u'\t');
        campos[10] = c.chaveLinha;
        if (c.escolha)
            Roteiro().Responde(TipoDialogo::EscolheOpcao, {true, c.escolha},
                               QStringLiteral("Há mais de um documento com o número 83030"));
        const PlanilhaLida l = Monta({campos.join(u'\t')});
        if (c.id.isEmpty())
            EXPECT_FALSE(l.Tem("A8"));
        else
            EXPECT_EQ(l["A8"].valor, c.id);
        if (c.escolha) {
            ASSERT_EQ(Roteiro().Mostrados().size(), 1u);
            const QStringList opcoes = Roteiro().Mostrados()[0].opcoes;
            ASSERT_EQ(opcoes.size(), 2);
            EXPECT_TRUE(
                opcoes[0].startsWith(QStringLiteral("NF-e (55) série 1 nº 83030, saída de 02/06/2016")));
            EXPECT_TRUE(
                opcoes[1].startsWith(QStringLiteral("NF-e (55) série 2 nº 83030, saída de 03/06/2016")));
        } else {
            EXPECT_TRUE(Roteiro().Mostrados().empty());
        }
        Roteiro().Limpa();
    }
}

TEST_F(PlanilhaChecagemDIASergipe, SemCobrancaDaEmpresaSoTitulosECabecalho) {
    const PlanilhaLida l = Monta({Cobranca(83020, "01/06/2016", "1,00", "1,00", "99888777000166"),
                                  Cobranca(83020, "data ruim", "1,00", "1,00")});
    EXPECT_EQ(l["A7"].valor, "ID Zorb");
    // A date that doesn't read finds no note rather than stopping the check.
    EXPECT_EQ(l["B8"].valor, "83020");
    EXPECT_FALSE(l.Tem("A8"));
    EXPECT_FALSE(l.Tem("B9"));
    const PlanilhaLida vazia = Monta({QStringLiteral("cabeçalho")});
    EXPECT_EQ(vazia["A2"].valor, "cabeçalho");
    EXPECT_FALSE(vazia.Tem("B8"));
}

TEST_F(PlanilhaChecagemDIASergipe, TextoVazioOuCanceladoNaoFazNada) {
    Roteiro().Cancela(TipoDialogo::PedeStringList, QStringLiteral("Informe o texto:"));
    PlanChecagemDIASergipe();
    RespostaDialogo branco;
    branco.confirmado = true;
    branco.linhas = QStringList{"  ", ""};
    Roteiro().Responde(TipoDialogo::PedeStringList, branco);
    PlanChecagemDIASergipe();
    EXPECT_EQ(Roteiro().Mostrados().size(), 2u);
}

} // namespace

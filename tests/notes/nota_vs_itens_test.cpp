// Header totals against the sums of the items: rounding, cent moves and the report lines.
#include "notes/nota_vs_itens.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "tests/notes/nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/segunda_estacao.h"

#include <gtest/gtest.h>

namespace {

class NotaVsItens : public BancoNota {
protected:
    static bool Compara(int id, QStringList& linhas) { return TdmoB::Nota_VS_Itens(id, linhas); }
    static double Item(int itn_id, const QString& coluna) {
        return Numero(QStringLiteral("select %1 from itemns where itn_id=%2").arg(coluna).arg(itn_id));
    }
    static double Cabecalho(int id, const QString& coluna) {
        return Numero(QStringLiteral("select %1 from notas where not_id=%2").arg(coluna).arg(id));
    }
    using BancoNota::Item;
};

TEST_F(NotaVsItens, NotaSemItensSoMarcada) {
    Nota(7501, "not_vp=10.005,not_vtotal=3");
    QStringList linhas;
    EXPECT_TRUE(Compara(7501, linhas));
    EXPECT_TRUE(linhas.isEmpty());
    EXPECT_EQ(TextoChar("select not_sem_item from notas where not_id=7501"), "S");
    EXPECT_DOUBLE_EQ(Cabecalho(7501, "not_vp"), 10.005);
}

TEST_F(NotaVsItens, NotaCanceladaNadaCompara) {
    Nota(7502, "not_vp=10.005,not_vipi=5,not_dh_c='2024-05-20 10:00:00'");
    Item(7502, {.prven = 3, .vipi = 1});
    QStringList linhas;
    EXPECT_TRUE(Compara(7502, linhas));
    EXPECT_TRUE(linhas.isEmpty());
    EXPECT_DOUBLE_EQ(Cabecalho(7502, "not_vp"), 10.005);
    EXPECT_DOUBLE_EQ(Cabecalho(7502, "not_vipi"), 5);
}

TEST_F(NotaVsItens, ProdutosComToleranciaDeCincoCentavos) {
    Nota(7503, "not_vp=100.05,not_vtotal=100,not_sem_item='S'");
    Item(7503, {.quant = 2, .prven = 50});
    QStringList linhas{"linha anterior"};
    EXPECT_TRUE(Compara(7503, linhas));
    EXPECT_EQ(linhas, QStringList{"linha anterior"});
    EXPECT_TRUE(Nulo("select not_sem_item from notas where not_id=7503"));

    Nota(7504, "not_vp=100.06,not_vtotal=100");
    Item(7504, {.quant = 2, .prven = 50});
    EXPECT_FALSE(Compara(7504, linhas));
    EXPECT_EQ(linhas, (QStringList{"linha anterior",
                                   "Nota ID:    7504  S  Diferença no Valor dos Produto       0,0600"}));
}

TEST_F(NotaVsItens, FracoesDoCabecalhoArredondadas) {
    Nota(7505, "not_vp=100.004,not_vtotal=100.001,not_frete=0.0001");
    Item(7505, {.prven = 100});
    QStringList linhas;
    EXPECT_TRUE(Compara(7505, linhas));
    EXPECT_DOUBLE_EQ(Cabecalho(7505, "not_vp"), 100);
    EXPECT_DOUBLE_EQ(Cabecalho(7505, "not_vtotal"), 100);
    EXPECT_DOUBLE_EQ(Cabecalho(7505, "not_frete"), 0);
}

TEST_F(NotaVsItens, BaseIcmsDeUmCentavoCorrigidaNosItens) {
    Nota(7506, "not_vp=100,not_vtotal=100,not_bc_icms=100.01");
    const int a = Item(7506, {.prven = 50, .bcIcms = 50.004});
    const int b = Item(7506, {.prven = 50, .bcIcms = 50});
    QStringList linhas;
    EXPECT_FALSE(Compara(7506, linhas));
    EXPECT_EQ(linhas, QStringList{"Nota ID:    7506  S  Diferença na Base de Icms:           0,0100"});
    EXPECT_DOUBLE_EQ(Item(a, "itn_bc_icms"), 50.01);
    EXPECT_DOUBLE_EQ(Item(b, "itn_bc_icms"), 50);
    linhas.clear();
    EXPECT_TRUE(Compara(7506, linhas)) << linhas.join('\n').toStdString();
}

TEST_F(NotaVsItens, IcmsZeradoNoCabecalhoZeraOsItens) {
    Nota(7507, "not_vp=100,not_vtotal=100,not_bc_icms=0,not_v_icms=0");
    const int a = Item(7507, {.prven = 60, .bcIcms = 60, .vicms = 10.8});
    const int b = Item(7507, {.prven = 40, .bcIcms = 40, .vicms = 7.2});
    QStringList linhas;
    EXPECT_TRUE(Compara(7507, linhas));
    EXPECT_TRUE(linhas.isEmpty());
    for (int i : {a, b}) {
        EXPECT_DOUBLE_EQ(Item(i, "itn_bc_icms"), 0);
        EXPECT_DOUBLE_EQ(Item(i, "itn_vicms"), 0);
    }
}

TEST_F(NotaVsItens, DiferencaDeIpiDistribuidaCentavoACentavo) {
    struct Caso {
        int id;
        double cabecalho;
        double esperadoA, esperadoB;
        const char* linha;
    } casos[] = {
        // 0.25 is above what may be spread: reported, nothing moved.
        {7508, 2.25, 1, 1, "Nota ID:    7508  S  Diferença no Ipi:                    0,2500"},
        // 0.03 over two items: one cent each, one cent left.
        {7509, 2.03, 1.01, 1.01, "Nota ID:    7509  S  Diferença no Ipi:                    0,0300"},
        {7510, 1.98, 0.99, 0.99, "Nota ID:    7510  S  Diferença no Ipi:                    0,0200"},
    };
    for (const Caso& c : casos) {
        Nota(c.id, QStringLiteral("not_vp=100,not_vtotal=102,not_vipi=%1").arg(c.cabecalho));
        const int a = Item(c.id, {.prven = 50, .vipi = 1});
        const int b = Item(c.id, {.prven = 50, .vipi = 1});
        QStringList linhas;
        EXPECT_FALSE(Compara(c.id, linhas));
        EXPECT_EQ(linhas, QStringList{c.linha});
        EXPECT_DOUBLE_EQ(Item(a, "itn_vipi"), c.esperadoA) << c.id;
        EXPECT_DOUBLE_EQ(Item(b, "itn_vipi"), c.esperadoB) << c.id;
    }
}

TEST_F(NotaVsItens, PisComValoresDaNotaEDosItens) {
    Nota(7511, "not_vp=100,not_vtotal=100,not_vpis=2.01,not_vcofins=4");
    const int a = Item(7511, {.prven = 50, .pis = 1.004, .cofins = 2});
    const int b = Item(7511, {.prven = 50, .pis = 1, .cofins = 2});
    QStringList linhas;
    EXPECT_FALSE(Compara(7511, linhas));
    EXPECT_EQ(linhas, QStringList{"Nota ID:    7511  S  Diferença na Pis:                      0,01"
                                  "     Vlr Nf:          2,01     Vlr It:          2,00"});
    EXPECT_DOUBLE_EQ(Item(a, "pis_valor"), 1.01);
    EXPECT_DOUBLE_EQ(Item(b, "pis_valor"), 1);
}

TEST_F(NotaVsItens, ValorContabilDeImportacaoSomaImpostos) {
    const QString cabecalho = "not_vp=100,not_bc_icms=100,not_v_icms=18,not_vpis=1.65,not_vcofins=7.6,"
                              "not_vipi=10,not_frete=5,not_desconto=2,not_vtotal=140.25";
    const ItemNota item{.prven = 100, .bcIcms = 100, .vicms = 18, .vipi = 10, .pis = 1.65, .cofins = 7.6};
    Nota(7512, "not_uf='EX',not_es='E'," + cabecalho);
    Item(7512, item);
    Nota(7513, cabecalho);
    Item(7513, item);
    QStringList linhas;
    EXPECT_TRUE(Compara(7512, linhas)) << linhas.join('\n').toStdString();
    EXPECT_FALSE(Compara(7513, linhas));
    EXPECT_EQ(linhas, QStringList{"Nota ID:    7513  S  Diferença no Valor Contabil:        27,2500"});
}

TEST_F(NotaVsItens, CstTributadoComAliquotaZero) {
    Nota(7514, "not_vp=30,not_vtotal=30,not_num=321");
    Item(7514, {.prven = 10, .cst = "000", .icms = 0, .idx = 1, .mat = "TN1"});
    Item(7514, {.prven = 10, .cst = "000", .icms = 18, .idx = 2, .mat = "TN2"});
    Item(7514, {.prven = 10, .cst = "200", .icms = 0, .idx = 3, .mat = "TN3"});
    Item(7514, {.prven = 0, .cst = "040", .icms = 0, .idx = 4, .mat = "TN4"});
    QStringList linhas;
    EXPECT_FALSE(Compara(7514, linhas));
    EXPECT_EQ(linhas,
              (QStringList{
                  "Nota ID:    7514  Número Nota:     321  S  CST tributado com aliquota zero:        "
                  "Ítem 1    Código: TN1",
                  "Nota ID:    7514  Número Nota:     321  S  CST tributado com aliquota zero:        "
                  "Ítem 3    Código: TN3",
              }));
}

TEST_F(NotaVsItens, DistribuicaoSemItensSuficientesDeixaResto) {
    Nota(7515);
    const int a = Item(7515, {.vipi = 1});
    const int b = Item(7515, {.vipi = 0});
    const auto distribui = [](double diferenca) {
        TransacaoBanco t;
        TdmoB::DistribuiDiferencaItens(t, 7515, "ITN_VIPI", Moeda::DeDouble(diferenca));
        t.Confirma();
    };
    distribui(-0.03);
    EXPECT_DOUBLE_EQ(Item(a, "itn_vipi"), 0.99);
    EXPECT_DOUBLE_EQ(Item(b, "itn_vipi"), 0);
    distribui(0.21);
    EXPECT_DOUBLE_EQ(Item(a, "itn_vipi"), 0.99);
}

// A note with a fraction in its header, a two-cent IPI difference over two items and the "no items" mark
// left from before: every kind of write the comparison makes.
class NotaVsItensCorrigida : public NotaVsItens {
protected:
    static constexpr int Id = 7520;
    void SetUp() override {
        NotaVsItens::SetUp();
        Nota(Id, "not_vp=100.004,not_vtotal=102.024,not_vipi=2.02,not_sem_item='S'");
        a = Item(Id, {.prven = 50, .vipi = 1});
        b = Item(Id, {.prven = 50, .vipi = 1});
    }
    // Nothing of the note was written.
    void ComoEra() const {
        EXPECT_DOUBLE_EQ(Cabecalho(Id, "not_vp"), 100.004);
        EXPECT_DOUBLE_EQ(Cabecalho(Id, "not_vipi"), 2.02);
        EXPECT_EQ(TextoChar(QStringLiteral("select not_sem_item from notas where not_id=%1").arg(Id)), "S");
        EXPECT_DOUBLE_EQ(Item(a, "itn_vipi"), 1);
        EXPECT_DOUBLE_EQ(Item(b, "itn_vipi"), 1);
    }
    int a = 0, b = 0;
    const QStringList linhaIpi{"Nota ID:    7520  S  Diferença no Ipi:                    0,0200"};
};

// The month of April 2024 apportioned: the fiscal lock falls on 30/04/2024.
class AbrilApurado {
public:
    AbrilApurado() { ExecutaTeste("insert into apuracao(apu_id,apu_mes,apu_ano) values(9301,4,2024)"); }
    ~AbrilApurado() { ExecutaTeste("delete from apuracao where apu_id=9301"); }
};

TEST_F(NotaVsItensCorrigida, NotaDoPeriodoFiscalFechadoFicaComoEstava) {
    const AbrilApurado abril;
    const struct {
        const char* data;
        bool corrigida;
    } casos[] = {
        {"2024-04-02 08:00:00", false},
        {"2024-04-30 23:59:00", false}, // the lock day itself
        {"2024-05-01 00:00:00", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.data);
        AlteraNota(Id, QStringLiteral("not_dh='%1',not_vp=100.004,not_vipi=2.02,not_sem_item='S'")
                           .arg(QLatin1String(c.data)));
        ExecutaTeste(QStringLiteral("update itemns set itn_vipi=1 where not_id=%1").arg(Id));
        QStringList linhas;
        EXPECT_FALSE(Compara(Id, linhas));
        EXPECT_EQ(linhas, linhaIpi);
        if (!c.corrigida) {
            ComoEra();
            continue;
        }
        EXPECT_DOUBLE_EQ(Cabecalho(Id, "not_vp"), 100);
        EXPECT_TRUE(Nulo(QStringLiteral("select not_sem_item from notas where not_id=%1").arg(Id)));
        EXPECT_DOUBLE_EQ(Item(a, "itn_vipi"), 1.01);
        EXPECT_DOUBLE_EQ(Item(b, "itn_vipi"), 1.01);
    }
}

TEST_F(NotaVsItensCorrigida, FalhaNoMeioDaNotaADeixaInteira) {
    // the second item's cent, the last write of the note (the rounding leaves whole cents untouched)
    const FalhaNaLinha falha(QStringLiteral("ITEMNS"), 2, QStringLiteral("update"));
    Roteiro().EsperaMensagem();
    QStringList linhas;
    EXPECT_THROW(Compara(Id, linhas), AbortaSilencioso);
    EXPECT_FALSE(Roteiro().Pendentes());
    ComoEra();
}

// A walk over a month read the note; another workstation corrected its IPI before the walk wrote: the
// note is judged again as it is, and no cent is moved on top of the other workstation's correction.
TEST_F(NotaVsItensCorrigida, DuasEstacoesNotaMudadaDepoisDaLeituraJulgadaDeNovo) {
    ConferenciaNota lida;
    {
        TNQuery q(QStringLiteral("select %1 from itemns where not_id=%2 order by itn_id")
                      .arg(ConferenciaNota::ColunasItem())
                      .arg(Id));
        for (; !q.Eof(); q.Next())
            lida.AnexaItem(q);
        TNQuery h(QStringLiteral("select %1 from notas where not_id=%2")
                      .arg(ConferenciaNota::ColunasCabecalho())
                      .arg(Id));
        lida.LeCabecalho(h);
    }
    QStringList linhas;
    std::vector<EscritaNota> escritas;
    EXPECT_FALSE(lida.Avalia(Id, linhas, escritas));
    EXPECT_EQ(linhas, linhaIpi);
    SegundaEstacao outra;
    outra.Faz(
        [] { Bdfb->ExecSQL(QStringLiteral("update itemns set itn_vipi=1.01 where not_id=%1").arg(Id)); });
    for (const auto& escreve : escritas)
        escreve();
    EXPECT_DOUBLE_EQ(Item(a, "itn_vipi"), 1.01);
    EXPECT_DOUBLE_EQ(Item(b, "itn_vipi"), 1.01);
    EXPECT_DOUBLE_EQ(Cabecalho(Id, "not_vp"), 100);
}

} // namespace

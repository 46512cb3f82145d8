// Lots of goods counted by weight where the company allows fractional quantities: 2,5 kg created from the
// screen, reserved, separated and confirmed, its components taken at 2,5 x their quantity per kg, exactly,
// and the stock ledger stating 2,5; a product controlled by serial number stays whole; without the setting
// the lot keeps whole units.
#include "core/formularios.h"
#include "core/frmlocalizamat.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/frm2obs.h"
#include "production/frmpmontado.h"
#include "production/frmproducao1.h"
#include "production/livro_producao.h"
#include "production/lotes_cancelamento.h"
#include "production/lotes_criacao.h"
#include "production/lotes_quantidade.h"
#include "production/lotes_quebra.h"
#include "tests/core/dialogos_qt_teste.h"
#include "tests/production/banco_producao.h"
#include "tests/production/roteiro_apoio.h"
#include "tests/support/dialogos_roteiro.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSqlRecord>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LotesFracionadosTeste : public ::testing::Test {
protected:
    void SetUp() override {
        Limpa();
        InsereMaterial(1, "MASSA", "MASSA FRESCA");
        InsereMaterial(2, "FARINHA", "FARINHA DE TRIGO");
        InsereMaterial(3, "OVO", "OVO LIQUIDO");
        Executa("update materiais set mat_pm='S' where mat_pk=1");
        Executa("update materiais set mat_prcom=4 where mat_pk=2");
        Executa("update materiais set mat_prcom=10 where mat_pk=3");
        Executa("update or insert into estoques(est_id,est_nome)values(1,'GERAL')matching(est_id)");
        configInserida_ = Contagem("select count(*) from config") == 0;
        if (configInserida_) Executa("insert into config(pro_cnpj,pro_uf) values('11222333000181','SP')");
        Executa("update config set pro_ntc='S',pro_desmonte='S'");
        // Per kg of pasta: 0,35 kg of flour and 0,3 kg of egg.
        Executa(
            "insert into itempm(mat_id_p,mat_id_c,ipm_quant,ipm_versao) values('MASSA','FARINHA',0.35,'V1')");
        Executa("insert into itempm(mat_id_p,mat_id_c,ipm_quant,ipm_versao) values('MASSA','OVO',0.3,'V1')");
        Saldo(2, 10);
        Saldo(3, 10);
        fracionadaAntes_ = QuantFracionada;
        QuantFracionada = u'S';
        direitosAntes_ = Direitos;
        Direitos.fill(QChar());
        usuarioAntes_ = IdUsuario;
        InsereUsuario(9001, QStringLiteral("QUILOS"));
        IdUsuario = 9001;
        Roteiro().Limpa();
        // The notes prompts go on with what they show.
        InstalaInterceptadorFormularios([](QDialog& d, const QString&) {
            auto* f = dynamic_cast<Tfrm2Obs*>(&d);
            if (!f) return d.exec();
            f->cmdOKClick();
            return 0;
        });
    }
    void TearDown() override {
        InstalaInterceptadorFormularios({});
        QuantFracionada = fracionadaAntes_;
        Direitos = direitosAntes_;
        IdUsuario = usuarioAntes_;
        if (configInserida_) Executa("delete from config");
        Limpa();
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }
    static void Limpa() {
        Executa("delete from materiais_saldo");
        Executa("delete from fluxo_novo");
        Executa("delete from itempm");
        EsvaziaProducao();
    }
    static void Saldo(int mat_pk, double saldo) {
        Executa(QStringLiteral("insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo) values(%1,1,%1,%2)")
                    .arg(mat_pk)
                    .arg(saldo));
    }
    static QString SaldoDe(int mat_pk) {
        return Valor(QStringLiteral("select coalesce(cast(sum(ms_saldo) as numeric(12,4)),0) from "
                                    "materiais_saldo where est_id=1 and mat_pk=%1")
                         .arg(mat_pk));
    }
    static QString Coluna(int lote, const char* coluna) {
        return Valor(
            QStringLiteral("select coalesce(cast(%1 as varchar(60)),'<null>') from lotep where lop_id=%2")
                .arg(coluna)
                .arg(lote));
    }
    // Each line as material=per unit/reserved/separated, four decimals.
    static QString Linhas(int lote) {
        return Valor(QStringLiteral("select list(trim(mat_id)||'='||cast(ilp_quant as numeric(9,4))||'/'||"
                                    "cast(ilp_quant_r as numeric(9,4))||'/'||cast(ilp_quant_s as "
                                    "numeric(9,4)),' ') from (select * from itemlp where lop_id=%1 order "
                                    "by mat_id)")
                         .arg(lote));
    }
    static QString Fluxos(int lote) {
        return Valor(QStringLiteral("select list(mat_pk||':'||cast(flu_quant as numeric(12,4)),' ') from "
                                    "(select * from fluxo_novo where flu_tipo=3 and flu_doc=%1 order by "
                                    "flu_id)")
                         .arg(lote));
    }
    static void EscolheMaterial(const char* codigo) {
        AoAbrir<TfrmLocalizaMat>([c = QString(codigo)](TfrmLocalizaMat* l) {
            QTest::keyClicks(l->edt1, c);
            l->cmdSeguir->click();
        });
    }
    // The lot screen's "Inserir" of `quant` of the pasta, reserved at once.
    static void InsereLotePelaTela(TfrmProducao1& f, double quant) {
        EscolheMaterial("MASSA");
        RespondeValor(quant, "quantidade a ser produzida");
        Roteiro().RespondeSN(false, "definir o cliente");
        Roteiro().RespondeSN(true, "Deseja reservar agora?");
        f.cmdInserir->click();
    }

private:
    bool configInserida_ = false;
    QChar fracionadaAntes_;
    int usuarioAntes_ = 0;
    std::array<QChar, QuantidadeDireitos> direitosAntes_;
};

// 2,5 kg from creation to the stock: the need of each line is 2,5 x its quantity per kg (0,875 and 0,75),
// reserved, separated and taken out as such; the pasta enters 2,5 kg at 0,35 x 4 + 0,3 x 10 = 4,40 per kg.
// Whole-number code cut the prompt's 2,5 to 2 (or refused it), reserved 1 and 1, and never confirmed the
// separation of 0,875.
TEST_F(LotesFracionadosTeste, LoteDeDoisQuilosEMeioDaCriacaoAoEstoque) {
    TfrmProducao1 f;
    InsereLotePelaTela(f, 2.5);
    ASSERT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Coluna(100, "cast(lop_quant as numeric(9,4))||'/'||lop_situacao"), "2.5000/A");
    EXPECT_EQ(Linhas(100), "FARINHA=0.3500/0.8750/0.0000 OVO=0.3000/0.7500/0.0000");
    const QStringList ordem = LinhasOrdemFabricacao(100, false);
    EXPECT_TRUE(ordem.contains(QStringLiteral("Quantidade    : 2,5"))) << ordem.join(u'\n').toStdString();

    ASSERT_TRUE(f.LocalizaLote(100));
    Roteiro().RespondeSN(true, "Tem certeza que deseja confirmar este lote de produção?");
    Roteiro().EsperaMensagem("1. Nenhuma diferença encontrada.");
    f.cmdConfirmar->click();
    ASSERT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Coluna(100, "lop_situacao||'/'||lop_auditoria"), "C/S");
    EXPECT_EQ(Linhas(100), "FARINHA=0.3500/0.0000/0.8750 OVO=0.3000/0.0000/0.7500");
    EXPECT_EQ(Fluxos(100), "2:-0.8750 3:-0.7500 1:2.5000");
    EXPECT_EQ(SaldoDe(2), "9.125");
    EXPECT_EQ(SaldoDe(3), "9.25");
    EXPECT_EQ(SaldoDe(1), "2.5");
    EXPECT_EQ(Valor("select cast(mat_prcom as numeric(9,4)) from materiais where mat_pk=1"), "4.4");
    // The production book states the lot as made.
    const QDate hoje = HojeEmpresa();
    const QStringList livro = LinhasLivroProducao(hoje, hoje);
    EXPECT_TRUE(livro.contains(QStringLiteral("Quantidade    : 2,5"))) << livro.join(u'\n').toStdString();
}

// Another open lot holds back 0,5 kg of the 1,375 kg of flour: the 0,875 kg the new lot needs is free and
// reserved whole (the commitment counted in whole units held back 1 and left 0,375).
TEST_F(LotesFracionadosTeste, ReservaContaOQueOutroLoteReservouComoEsta) {
    Executa("delete from materiais_saldo where mat_pk=2");
    Saldo(2, 1.375);
    InsereLote({50, "E", "2024-05-20 09:00:00", "MASSA", 0, "lop_quant=2"});
    InsereItemLote(501, 50, "FARINHA", 0.25, 0.5);
    TfrmProducao1 f;
    InsereLotePelaTela(f, 2.5);
    ASSERT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Linhas(100), "FARINHA=0.3500/0.8750/0.0000 OVO=0.3000/0.7500/0.0000");
    EXPECT_EQ(Coluna(100, "lop_situacao"), "A");
}

// 1,25 kg split off a reserved lot of 2,5 takes its share of each reservation (0,4375 and 0,375); a
// confirmed lot of 2,5 kg cancelled gives back 0,875 and 0,75 and takes the 2,5 kg out. Whole-number code
// refused the 1,25 at the prompt and moved 2 units of the pasta and 1 of each component back.
TEST_F(LotesFracionadosTeste, QuebraECancelamentoEmQuilos) {
    InsereLote({100, "A", "2024-05-20 09:00:00", "MASSA", 0, "lop_quant=2.5"});
    InsereItemLote(1, 100, "FARINHA", 0.35, 0.875);
    InsereItemLote(2, 100, "OVO", 0.3, 0.75);
    TfrmProducao1 f;
    ASSERT_TRUE(f.LocalizaLote(100));
    RespondeValor(1.25, "quantidade a ser quebrada");
    Roteiro().RespondeSN(true, "Tem certeza que deseja quebrar esse lote?");
    QuebrarLote(f);
    ASSERT_FALSE(Roteiro().Pendentes());
    const int novo = Valor("select max(lop_id) from lotep").toInt();
    ASSERT_GT(novo, 100);
    EXPECT_EQ(Coluna(100, "cast(lop_quant as numeric(9,4))"), "1.2500");
    EXPECT_EQ(Coluna(novo, "cast(lop_quant as numeric(9,4))"), "1.2500");
    EXPECT_EQ(Linhas(100), "FARINHA=0.3500/0.4375/0.0000 OVO=0.3000/0.3750/0.0000");
    EXPECT_EQ(Linhas(novo), "FARINHA=0.3500/0.4375/0.0000 OVO=0.3000/0.3750/0.0000");

    InsereLote({200, "C", "2024-05-20 09:00:00", "MASSA", 0, "lop_quant=2.5"});
    InsereItemLote(901, 200, "FARINHA", 0.35);
    InsereItemLote(902, 200, "OVO", 0.3);
    Saldo(1, 2.5);
    Roteiro().RespondeSN(true, "Tem certeza que deseja cancelar o lote selecionado?");
    EXPECT_TRUE(CancelaLoteConfirmado(200));
    EXPECT_EQ(SaldoDe(1), "0");
    EXPECT_EQ(SaldoDe(2), "10.875");
    EXPECT_EQ(SaldoDe(3), "10.75");
}

// A dismantling lot of 2,5 kg: its confirmation takes the 2,5 kg of pasta out and gives 0,875 and 0,75 back
// at no cost; cancelled, each goes back where it was (whole-number code took 3 out and gave 1 and 1 back).
TEST_F(LotesFracionadosTeste, DesmonteDeDoisQuilosEMeio) {
    Saldo(1, 2.5);
    Executa("update materiais set mat_prcom=4.4 where mat_pk=1");
    TfrmProducao1 f;
    EscolheMaterial("MASSA");
    RespondeValor(-2.5, "quantidade a ser produzida");
    Roteiro().RespondeSN(false, "definir o cliente");
    f.cmdInserir->click();
    ASSERT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Coluna(100, "cast(lop_quant as numeric(9,4))"), "-2.5000");
    ASSERT_TRUE(f.LocalizaLote(100));
    Roteiro().RespondeSN(true, "saída dos produtos acabados");
    Roteiro().EsperaMensagem("1. Nenhuma diferença encontrada.");
    f.cmdConfirmar->click();
    ASSERT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Fluxos(100), "2:0.8750 3:0.7500 1:-2.5000");
    EXPECT_EQ(SaldoDe(1), "0");
    EXPECT_EQ(SaldoDe(2), "10.875");

    Roteiro().RespondeSN(true, "Tem certeza que deseja cancelar o lote selecionado?");
    EXPECT_TRUE(CancelaLoteConfirmado(100));
    EXPECT_EQ(SaldoDe(1), "2.5");
    EXPECT_EQ(SaldoDe(2), "10");
    EXPECT_EQ(SaldoDe(3), "10");
}

// A cake maker set up as the README says (QuantidadeFracionada=S, nothing about the structure) writes its
// recipe per kg from what it weighs for a 40,5 kg batch, 30 kg of flour and 12,25 kg of sugar (30/40,5 =
// 0,74074 and 12,25/40,5 = 0,30247 to the five decimals the work order prints), makes the batch, separates
// the weighed 30 kg and confirms: exactly 30 and 12,25 leave the stock. The structure only took whole
// numbers ("Quantidade Inválida"), and four decimals (0,7407) reserved 29,9984 and refused the weighed 30
// ("Faltam 0,0016").
TEST_F(LotesFracionadosTeste, BoloPorPesoComAConfiguracaoDoReadme) {
    Executa("update config set pro_ntc=null");
    InsereMaterial(4, "ACUCAR", "ACUCAR CRISTAL");
    InsereMaterial(5, "BOLO", "BOLO DE FUBA");
    Executa("update materiais set mat_pm='S' where mat_pk=5");
    Executa("delete from materiais_saldo where mat_pk=2");
    Saldo(2, 50);
    Saldo(4, 20);

    {
        TfrmPMontado estrutura;
        estrutura.edtCodigo->setText(QStringLiteral("BOLO"));
        estrutura.edtDe->setText(QStringLiteral("BOLO DE FUBA"));
        estrutura.FormActivate();
        Roteiro().RespondeSN(true, "criar uma nova versão");
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "1", "Informe a versão:");
        EscolheMaterial("FARINHA");
        RespondeValor(0.74074, "Digite a Quantidade:");
        estrutura.cmdIClick();
        EscolheMaterial("ACUCAR");
        RespondeValor(0.30247, "Digite a Quantidade:");
        estrutura.cmdIClick();
        ASSERT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(Valor("select list(trim(mat_id_c)||'='||cast(ipm_quant as numeric(9,5)),' ') from (select * "
                    "from itempm where mat_id_p='BOLO' order by mat_id_c)"),
              "ACUCAR=0.30247 FARINHA=0.74074");

    TfrmProducao1 f;
    EscolheMaterial("BOLO");
    RespondeValor(40.5, "quantidade a ser produzida");
    Roteiro().RespondeSN(false, "definir o cliente");
    Roteiro().RespondeSN(true, "Deseja reservar agora?");
    f.cmdInserir->click();
    ASSERT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Linhas(100), "ACUCAR=0.3025/12.2500/0.0000 FARINHA=0.7407/30.0000/0.0000");

    ASSERT_TRUE(f.LocalizaLote(100));
    for (int i = 0; i < f.LinhasItens(); ++i)
        if (f.qR->record(i).value("MAT_ID").toString().trimmed() == QLatin1String("FARINHA"))
            f.grdI->setCurrentIndex(f.qR->index(i, f.grdI->horizontalHeader()->logicalIndex(0)));
    RespondeValor(30, "quantidade a ser separada");
    f.MenuItem9Click();
    ASSERT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Linhas(100), "ACUCAR=0.3025/12.2500/0.0000 FARINHA=0.7407/0.0000/30.0000");

    Roteiro().RespondeSN(true, "Tem certeza que deseja confirmar este lote de produção?");
    Roteiro().EsperaMensagem("1. Nenhuma diferença encontrada.");
    f.cmdConfirmar->click();
    ASSERT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Fluxos(100), "4:-12.2500 2:-30.0000 5:40.5000");
    EXPECT_EQ(SaldoDe(2), "20");
    EXPECT_EQ(SaldoDe(4), "7.75");
    EXPECT_EQ(SaldoDe(5), "40.5");
}

// The structure of a company that counts whole units takes whole numbers per unit, and a fraction is refused
// saying where the installation file allows them; nothing is written.
TEST_F(LotesFracionadosTeste, EstruturaDeUnidadesInteirasDizOndeAceitarFracoes) {
    Executa("update config set pro_ntc='N'");
    QuantFracionada = u'N';
    InsereMaterial(5, "BOLO", "BOLO DE FUBA");
    Executa("update materiais set mat_pm='S' where mat_pk=5");
    TfrmPMontado estrutura;
    estrutura.edtCodigo->setText(QStringLiteral("BOLO"));
    estrutura.FormActivate();
    Roteiro().RespondeSN(true, "criar uma nova versão");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "1", "Informe a versão:");
    EscolheMaterial("FARINHA");
    RespondeValor(0.74, "Digite a Quantidade:");
    Roteiro().EsperaMensagem("EstruturaFracionada=S na seção [Empresa] do arquivo ZORB_INSTALACAO.INI");
    estrutura.cmdIClick();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Contagem("select count(*) from itempm where mat_id_p='BOLO'"), 0);
}

// A quantity per unit typed negative (a component production would add to stock), zero, or beyond what a
// lot takes (14 digits became another number) is refused in words, in the structure and on the lot's line,
// and nothing is written; the smallest and the largest taken go in.
TEST_F(LotesFracionadosTeste, QuantidadePorUnidadeForaDaFaixaRecusadaNaEstruturaENoLote) {
    InsereMaterial(4, "ACUCAR", "ACUCAR CRISTAL");
    TfrmPMontado estrutura;
    estrutura.edtCodigo->setText(QStringLiteral("MASSA"));
    estrutura.FormActivate();
    TfrmProducao1 f;
    InsereLotePelaTela(f, 2);
    ASSERT_FALSE(Roteiro().Pendentes());
    const QString faixa =
        QStringLiteral("Quantidade Inválida\rA quantidade por unidade vai de 0,00001 a 999.999");
    for (const double digitada : {-1.0, -0.5, 0.0, 0.000004, 999999.00001, 12345678901234.0}) {
        SCOPED_TRACE(digitada);
        EscolheMaterial("ACUCAR");
        RespondeValor(digitada, "Digite a Quantidade:");
        Roteiro().EsperaMensagem(faixa);
        estrutura.cmdIClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Contagem("select count(*) from itempm where mat_id_c='ACUCAR'"), 0);

        ASSERT_TRUE(f.LocalizaLote(100));
        EscolheMaterial("ACUCAR");
        RespondeValor(digitada, "Digite a Quantidade:");
        Roteiro().EsperaMensagem(faixa);
        f.cmdInserir_Item->click();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Contagem("select count(*) from itemlp where mat_id='ACUCAR'"), 0);
    }
    for (const auto& [digitada, gravada] :
         {std::pair{0.00001, "0.00001"}, std::pair{999999.0, "999999.00000"}}) {
        EscolheMaterial("ACUCAR");
        RespondeValor(digitada, "Digite a Quantidade:");
        estrutura.cmdIClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Valor("select cast(cast(ipm_quant as numeric(11,5)) as varchar(20)) from itempm where "
                        "mat_id_c='ACUCAR'"),
                  gravada);
    }
}

// A product controlled by serial number takes one serial per unit: a fraction is refused naming the
// product, at creation and at the quantity change, and nothing is written; a whole quantity goes on.
TEST_F(LotesFracionadosTeste, ProdutoComNumeroDeSerieSoEmUnidadesInteiras) {
    Executa("update materiais set mat_ns='P' where mat_pk=1");
    TfrmProducao1 f;
    EscolheMaterial("MASSA");
    RespondeValor(2.5, "quantidade a ser produzida");
    Roteiro().EsperaMensagem("O produto \"MASSA-MASSA FRESCA\" é controlado por número de série");
    f.cmdInserir->click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Contagem("select count(*) from lotep"), 0);

    InsereLotePelaTela(f, 2);
    ASSERT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Coluna(100, "cast(lop_quant as numeric(9,4))"), "2.0000");
    ASSERT_TRUE(f.LocalizaLote(100));
    Roteiro().RespondeSN(true, "alterar a\rquantidade de produção");
    RespondeValor(2.5, "quantidade a ser produzida");
    Roteiro().EsperaMensagem(
        "é controlado por número de série e só pode ser produzido em quantidade inteira");
    MudarQuantidadeLote(f);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Coluna(100, "cast(lop_quant as numeric(9,4))"), "2.0000");
}

// Without the setting a lot is made of whole units, its lines need whole units (0,35 x 3 = 1,05 takes 2),
// and 2,5 is refused by the prompt.
TEST_F(LotesFracionadosTeste, SemQuantidadeFracionadaUnidadesInteiras) {
    QuantFracionada = u'N';
    TfrmProducao1 f;
    EscolheMaterial("MASSA");
    RespondeValor(2.5, "quantidade a ser produzida");
    Roteiro().EsperaMensagem("Quantidade Inválida");
    f.cmdInserir->click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Contagem("select count(*) from lotep"), 0);
    InsereLotePelaTela(f, 3);
    ASSERT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Linhas(100), "FARINHA=0.3500/2.0000/0.0000 OVO=0.3000/1.0000/0.0000");
}

// What a line needs for the whole lot, with and without fractions.
TEST_F(LotesFracionadosTeste, NecessidadeDaLinha) {
    struct Caso {
        QChar fracionada;
        double porUnidade, lote;
        const char* necessidade;
    };
    for (const Caso& c :
         {Caso{u'S', 0.35, 2.5, "0.8750"}, Caso{u'S', 0.3333, 3, "0.9999"}, Caso{u'S', 2, -1.5, "-3.0000"},
          // Five decimals per unit: 0,74074 x 40,5 = 29,99997 and 0,30247 x 40,5 = 12,250035 to stock's four.
          Caso{u'S', 0.74074, 40.5, "30.0000"}, Caso{u'S', 0.30247, 40.5, "12.2500"},
          Caso{u'S', 0.7407, 40.5, "29.9984"}, Caso{u'S', 0.00005, 1, "0.0001"},
          Caso{u'S', -0.00005, 1, "-0.0001"}, Caso{u'N', 0.35, 2.5, "1.0000"}, Caso{u'N', 0.5, 3, "2.0000"},
          Caso{u'N', 2, 3, "6.0000"}, Caso{u'N', 0.5, -3, "-2.0000"}}) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 x %3").arg(c.fracionada).arg(c.porUnidade).arg(c.lote).toStdString());
        QuantFracionada = c.fracionada;
        EXPECT_EQ(NecessidadeLinhaLote(QuantidadePorUnidade::DeDouble(c.porUnidade), Moeda::DeDouble(c.lote))
                      .Texto(4),
                  QLatin1String(c.necessidade));
    }
}

} // namespace

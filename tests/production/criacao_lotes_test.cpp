// A lot created from one version of its product's structure (number, lines, customer, notes, the
// reservation offered), a line added or replaced while open, and the quantity changed.
#include "core/aborta.h"
#include "core/formularios.h"
#include "core/frmlocalizamat.h"
#include "core/servicossistema.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/frm2obs.h"
#include "production/frmproducao1.h"
#include "production/lotes_alteracoes.h"
#include "production/lotes_apoio.h"
#include "production/lotes_criacao.h"
#include "tests/core/dialogos_qt_teste.h"
#include "tests/production/banco_producao.h"
#include "tests/production/roteiro_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/segunda_estacao.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

class CriacaoLotes : public ::testing::Test {
protected:
    void SetUp() override {
        Limpa();
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(2, "C1", "PLACA");
        InsereMaterial(3, "C2", "GABINETE");
        InsereMaterial(4, "PROD2", "SEM ESTRUTURA");
        Executa("update materiais set mat_pm='S' where mat_pk in (1,4)");
        Executa("update or insert into estoques(est_id,est_nome)values(1,'GERAL')matching(est_id)");
        configInserida_ = Contagem("select count(*) from config") == 0;
        if (configInserida_) Executa("insert into config(pro_cnpj,pro_uf) values('11222333000181','SP')");
        Executa("update config set pro_ntc='N',pro_desmonte='S'");
        Estrutura("V1", "C2", 0.5);
        Estrutura("V1", "C1", 2);
        direitosAntes_ = Direitos;
        Direitos.fill(QChar());
        usuarioAntes_ = IdUsuario;
        IdUsuario = 0;
        Roteiro().Limpa();
    }
    void TearDown() override {
        InstalaInterceptadorFormularios({});
        if (configInserida_) Executa("delete from config");
        Direitos = direitosAntes_;
        IdUsuario = usuarioAntes_;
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
    bool configInserida_ = false;
    static void Estrutura(const char* versao, const char* componente, double quant,
                          const char* produto = "PROD1") {
        Executa(QStringLiteral(
                    "insert into itempm(mat_id_p,mat_id_c,ipm_quant,ipm_versao) values('%1','%2',%3,'%4')")
                    .arg(produto, componente)
                    .arg(quant)
                    .arg(versao));
    }
    static void Saldo(int mat_pk, double saldo) {
        Executa(QStringLiteral("insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo) values(%1,1,%1,%2)")
                    .arg(mat_pk)
                    .arg(saldo));
    }
    static QString Coluna(int lote, const char* coluna) {
        return Valor(
            QStringLiteral("select coalesce(cast(%1 as varchar(60)),'<null>') from lotep where lop_id=%2")
                .arg(coluna)
                .arg(lote));
    }
    static QString Linhas(int lote) {
        return Valor(
            QStringLiteral("select list(trim(mat_id)||'='||cast(ilp_quant as numeric(9,2))||'/'||"
                           "cast(ilp_quant_r as integer)||'/'||cast(ilp_quant_s as integer),' ') from "
                           "(select * from itemlp where lop_id=%1 order by mat_id)")
                .arg(lote));
    }
    static void ValorDigitado(double valor, const QString& contem = {}) { RespondeValor(valor, contem); }
    // The two-line prompts answered with these texts; every other form shows as usual.
    static void Responde2Obs(const QString& t1, const QString& t2) {
        InstalaInterceptadorFormularios([=](QDialog& d, const QString&) {
            auto* f = dynamic_cast<Tfrm2Obs*>(&d);
            if (!f) return d.exec();
            QTest::keyClicks(f->edtSenha, t1);
            QTest::keyClicks(f->edt2, t2);
            f->cmdOKClick();
            return 0;
        });
    }
    static void EscolheMaterial(const char* codigo) {
        AoAbrir<TfrmLocalizaMat>([c = QString(codigo)](TfrmLocalizaMat* l) {
            QTest::keyClicks(l->edt1, c);
            l->cmdSeguir->click();
        });
    }

private:
    std::array<QChar, QuantidadeDireitos> direitosAntes_;
    int usuarioAntes_ = 0;
};

TEST_F(CriacaoLotes, LoteCopiaAsLinhasDaVersaoEscolhida) {
    Estrutura("V2", "C1", 7);
    InsereLote({250, "C"});
    const int lote = CriaLoteDaEstrutura("PROD1", 3, "V1");
    EXPECT_EQ(lote, 300);
    EXPECT_EQ(Coluna(lote, "lop_situacao||'/'||cast(lop_quant as integer)||'/'||lop_versao"), "E/3/V1");
    EXPECT_EQ(Coluna(lote, "cast(lop_data as date)"), Valor("select current_date from rdb$database"));
    EXPECT_EQ(Coluna(lote, "lop_posse"), "<null>");
    EXPECT_EQ(Coluna(lote, "usu_id"), "<null>");
    EXPECT_EQ(Linhas(lote), "C1=2.00/0/0 C2=0.50/0/0") << "só a versão escolhida";
    EXPECT_EQ(
        Contagem(
            QStringLiteral("select count(*) from itemlp where lop_id=%1 and ilp_custo is null").arg(lote)),
        2);

    // No version, or a version without lines: refused and no lot, also for dismantling.
    const struct {
        const char* produto;
        int quant;
        const char* versao;
    } semLinhas[] = {{"PROD2", -5, ""}, {"PROD2", 5, ""}, {"PROD1", 2, "V9"}, {"PROD1", -2, ""}};
    for (const auto& c : semLinhas) {
        SCOPED_TRACE((c.produto + QString::number(c.quant) + c.versao).toStdString());
        Roteiro().EsperaMensagem("Não existe estrutura cadastrada nesse ítem.");
        EXPECT_THROW(CriaLoteDaEstrutura(c.produto, c.quant, c.versao), AbortaSilencioso);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(Contagem("select count(*) from lotep"), 2);
    EXPECT_EQ(Contagem("select count(*) from itemlp"), 2);
}

TEST_F(CriacaoLotes, FalhaNumaLinhaNaoDeixaLoteNenhum) {
    {
        FalhaNaLinha falha(QStringLiteral("itemlp"), 2, QStringLiteral("insert"));
        Roteiro().EsperaMensagem("ITEMLP");
        EXPECT_THROW(CriaLoteDaEstrutura("PROD1", 3, "V1"), AbortaSilencioso);
    }
    EXPECT_EQ(Contagem("select count(*) from lotep"), 0);
    EXPECT_EQ(Contagem("select count(*) from itemlp"), 0);
}

TEST_F(CriacaoLotes, LinhaEmLoteDeOutroUsuarioSoComSim) {
    InsereUsuario(9077, "OUTRO");
    Saldo(3, 100);
    InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 4, "usu_id=9077"});
    InsereItemLote(90001, 100, "C1", 2); // clear of the keys the program draws
    TfrmProducao1 f;
    ASSERT_TRUE(f.LocalizaLote(100));
    Roteiro().RespondeSN(false, "Deseja mesmo alterar o lote de outro usuário?");
    f.cmdInserir_Item->click();
    EXPECT_EQ(Linhas(100), "C1=2.00/0/0") << "nada mais foi perguntado nem gravado";
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().back()), "Não");

    Roteiro().RespondeSN(true, "Deseja mesmo alterar o lote de outro usuário?");
    EscolheMaterial("C2");
    ValorDigitado(1, "Digite a Quantidade:");
    f.cmdInserir_Item->click();
    EXPECT_EQ(Linhas(100), "C1=2.00/0/0 C2=1.00/4/0");
}

TEST_F(CriacaoLotes, InserirPelaTelaGravaNotasEReservaAgora) {
    Saldo(2, 100);
    Saldo(3, 100);
    TfrmProducao1 f;
    EscolheMaterial("PROD1");
    ValorDigitado(3, "quantidade a ser produzida");
    Roteiro().RespondeSN(false, "definir o cliente");
    Responde2Obs("PRIMEIRA", "SEGUNDA");
    Roteiro().RespondeSN(true, "Deseja reservar agora?");
    f.cmdInserir->click();
    EXPECT_EQ(Coluna(100, "lop_versao||'/'||lop_obs||'/'||lop_obs2"), "V1/PRIMEIRA/SEGUNDA");
    EXPECT_EQ(Linhas(100), "C1=2.00/6/0 C2=0.50/2/0") << "a reserva arredonda a necessidade para cima";
    EXPECT_EQ(Coluna(100, "lop_situacao"), "A");
    EXPECT_EQ(f.LoteSelecionado(), 100);
}

// Another workstation writes the new lot's notes while this one is still asked about its customer: the
// notes typed here do not overwrite them, and the user is told.
TEST_F(CriacaoLotes, NotasDoLoteNovoGravadasEmOutraEstacaoNaoSobrescritas) {
    TfrmProducao1 f;
    EscolheMaterial("PROD1");
    ValorDigitado(3, "quantidade a ser produzida");
    Roteiro().RespondeSN(false, "definir o cliente");
    SegundaEstacao b;
    Roteiro().Durante(
        [&b] { b.Faz([] { Bdfb->ExecSQL("update lotep set lop_obs='DA OUTRA' where lop_id=100"); }); });
    Responde2Obs("PRIMEIRA", "SEGUNDA");
    Roteiro().EsperaMensagem("O lote foi alterado em outra estação. Nada foi gravado.");
    Roteiro().RespondeSN(false, "Deseja reservar agora?");
    f.cmdInserir->click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Coluna(100, "lop_obs||'/'||coalesce(lop_obs2,'-')"), "DA OUTRA/-");
}

// A negative quantity dismantles the product: the lot keeps its sign and nothing is reserved for it.
TEST_F(CriacaoLotes, QuantidadeNegativaCriaLoteDeDesmonte) {
    TfrmProducao1 f;
    EscolheMaterial("PROD1");
    ValorDigitado(-2, "quantidade a ser produzida");
    Roteiro().RespondeSN(false, "definir o cliente");
    Responde2Obs("", "");
    f.cmdInserir->click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Coluna(100, "cast(lop_quant as integer)||'/'||lop_situacao||'/'||lop_versao"), "-2/E/V1");
    EXPECT_EQ(Linhas(100), "C1=2.00/0/0 C2=0.50/0/0");
}

TEST_F(CriacaoLotes, InserirRecusas) {
    TfrmProducao1 f;
    // Without the right nothing is asked.
    Direitos.fill(u'N');
    Roteiro().EsperaMensagem();
    f.cmdInserir->click();
    Direitos.fill(QChar());
    // Nothing to produce is told and creates nothing; a negative quantity is a dismantling lot, which
    // the configuration may forbid (then nothing is created and nothing said).
    for (const double quant : {0.0, 0.9, -0.9}) {
        SCOPED_TRACE(quant);
        EscolheMaterial("PROD1");
        ValorDigitado(quant, "quantidade a ser produzida");
        Roteiro().EsperaMensagem("Quantidade Inválida");
        f.cmdInserir->click();
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    // A whole number beyond a lot's quantity once wrapped into another (999999999999 made a lot of
    // -727.379.969, 4294967295 one of -1): the prompt states its range and refuses what is outside it.
    for (const double quant : {999999999999.0, 4294967295.0, 1000000.0, -1000000.0}) {
        SCOPED_TRACE(quant);
        EscolheMaterial("PROD1");
        ValorDigitado(quant, "Digite a quantidade a ser produzida: (de -999.999 a 999.999)");
        Roteiro().EsperaMensagem("Quantidade Inválida\rO valor aceito vai de -999.999 a 999.999.");
        f.cmdInserir->click();
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    // "Cancelar" at the quantity, or at the choice of a structure's version, stops with nothing written.
    EscolheMaterial("PROD1");
    Roteiro().Cancela(TipoDialogo::PedeValor, "quantidade a ser produzida");
    f.cmdInserir->click();
    Estrutura("V2", "C1", 1);
    EscolheMaterial("PROD1");
    ValorDigitado(5, "quantidade a ser produzida");
    Roteiro().Cancela(TipoDialogo::EscolheOpcao, "Escolha a versão:");
    f.cmdInserir->click();
    EXPECT_FALSE(Roteiro().Pendentes());
    Executa("update config set pro_desmonte='N'");
    EscolheMaterial("PROD1");
    ValorDigitado(-3, "quantidade a ser produzida");
    f.cmdInserir->click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Contagem("select count(*) from lotep"), 0);
    EXPECT_EQ(Contagem("select count(*) from itemlp"), 0);
    Executa("update config set pro_desmonte='S'");
    // A product without structure is told and gets no lot, to produce or to dismantle: a lot without
    // lines could be neither confirmed nor sold.
    for (const double quant : {5.0, -2.0}) {
        SCOPED_TRACE(quant);
        EscolheMaterial("PROD2");
        ValorDigitado(quant);
        Roteiro().EsperaMensagem("Não existe estrutura cadastrada nesse ítem.");
        f.cmdInserir->click();
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(Contagem("select count(*) from lotep"), 0);
    EXPECT_EQ(Contagem("select count(*) from itemlp"), 0);
}

// The version emptied on another workstation after it was chosen: the lot is refused, none is left.
TEST_F(CriacaoLotes, DuasEstacoesEstruturaApagadaDepoisDaEscolhaNaoFazLote) {
    TfrmProducao1 f;
    SegundaEstacao outra;
    EscolheMaterial("PROD1");
    ValorDigitado(5, "quantidade a ser produzida");
    outra.AntesDaEscrita([] { Bdfb->ExecSQL(QStringLiteral("delete from itempm where mat_id_p='PROD1'")); });
    Roteiro().EsperaMensagem("Não existe estrutura cadastrada nesse ítem.");
    f.cmdInserir->click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Contagem("select count(*) from lotep"), 0);
    EXPECT_EQ(Contagem("select count(*) from itemlp"), 0);
}

TEST_F(CriacaoLotes, LinhaReinseridaSubstituiAAnteriorEReserva) {
    Saldo(2, 100);
    InsereLote({100, "A", "2024-05-20 09:00:00", "PROD1", 4});
    InsereItemLote(1, 100, "C1", 2, 8);
    TfrmProducao1 f;
    ASSERT_TRUE(f.LocalizaLote(100));
    EscolheMaterial("C1");
    ValorDigitado(3, "Digite a Quantidade:");
    f.cmdInserir_Item->click();
    EXPECT_EQ(Linhas(100), "C1=3.00/12/0");
    EXPECT_EQ(Contagem("select count(*) from itemlp where ilp_id=1"), 0) << "a linha antiga saiu";
    EXPECT_EQ(Coluna(100, "lop_situacao"), "A");

    // A separated component must have its separation removed first.
    Executa("update itemlp set ilp_quant_s=1 where lop_id=100");
    EscolheMaterial("C1");
    ValorDigitado(5);
    Roteiro().EsperaMensagem("sua separação deve ser removida.");
    f.cmdInserir_Item->click();
    EXPECT_EQ(Linhas(100), "C1=3.00/12/1");
}

// The component separated, or the lot confirmed, by another workstation after the checks: the line and
// its separation stay as they are.
TEST_F(CriacaoLotes, OutraEstacaoSeparaOuConfirmaAntesDaLinhaReinserida) {
    Saldo(2, 100);
    InsereLote({100, "A", "2024-05-20 09:00:00", "PROD1", 4});
    InsereItemLote(1, 100, "C1", 2, 8);
    TfrmProducao1 f;
    ASSERT_TRUE(f.LocalizaLote(100));
    SegundaEstacao outra;
    const QList<QPair<QString, QString>> casos = {
        {"update itemlp set ilp_quant_s=2 where ilp_id=1", "sua separação deve ser removida."},
        {"update lotep set lop_situacao='C' where lop_id=100", "Este lote já foi confirmado."}};
    for (const auto& [daOutra, mensagem] : casos) {
        EscolheMaterial("C1");
        ValorDigitado(5, "Digite a Quantidade:");
        outra.AntesDaEscrita([sql = daOutra] { Bdfb->ExecSQL(sql); });
        Roteiro().EsperaMensagem(mensagem);
        f.cmdInserir_Item->click();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Contagem("select count(*) from itemlp where ilp_id=1 and ilp_quant=2"), 1)
            << mensagem.toStdString();
        Executa("update itemlp set ilp_quant_s=0 where ilp_id=1");
    }
}

TEST_F(CriacaoLotes, ItemEmLoteConfirmadoSaiDoEstoqueComAutorizacao) {
    Executa("delete from autorizacao_operacao");
    const QString cnpjAntes = CNPJEmpresa;
    CNPJEmpresa = QStringLiteral("11222333000181");
    InterruptorTeste interruptor(QStringLiteral("LoteItemEmLoteConfirmado"), CNPJEmpresa);
    std::optional<AutorizacaoAutomatica> administrador(std::in_place, true);
    InsereLote({100, "C", "2024-05-20 09:00:00", "PROD1", 3});
    InsereItemLote(900001, 100, "C1", 2); // a key the sequence does not reach
    Saldo(3, 10);
    TfrmProducao1 f;
    f.DefineVisao(VisaoLotes::Confirmados);
    ASSERT_TRUE(f.LocalizaLote(100));
    EscolheMaterial("C2");
    ValorDigitado(2);
    Roteiro().EsperaMensagem("Este lote já foi confirmado.");
    Roteiro().EsperaMensagem("10");
    Roteiro().EsperaMensagem("6");
    f.cmdInserir_Item->click();
    EXPECT_EQ(Linhas(100), "C1=2.00/0/0 C2=2.00/0/0");
    EXPECT_EQ(Valor("select cast(ms_saldo as integer) from materiais_saldo where mat_pk=3"), "4");
    EXPECT_EQ(Valor("select flu_tipo||'/'||cast(flu_quant as integer) from fluxo_novo where flu_doc=100"),
              "3/-6");
    // The authorization recorded with the line it let in.
    EXPECT_EQ(Valor("select count(*) from autorizacao_operacao where auo_operacao='Incluir item em lote de "
                    "produção confirmado' and auo_motivo='Lote 100'"),
              "1");
    // A component already in the lot is refused.
    EscolheMaterial("C2");
    ValorDigitado(1);
    Roteiro().EsperaMensagem("Este lote já foi confirmado.");
    Roteiro().EsperaMensagem("Esse ítem já faz parte do lote.");
    f.cmdInserir_Item->click();
    administrador.reset();
    CNPJEmpresa = cnpjAntes;
}

// A wrong password, or the line's stock exit failing in the database, leave no record of the
// authorization, no line and the stock as it was.
TEST_F(CriacaoLotes, ItemEmLoteConfirmadoSemSenhaOuComFalhaNaoRegistraAutorizacao) {
    const QString cnpjAntes = CNPJEmpresa;
    CNPJEmpresa = QStringLiteral("11222333000181");
    InterruptorTeste interruptor(QStringLiteral("LoteItemEmLoteConfirmado"), CNPJEmpresa);
    InsereLote({100, "C", "2024-05-20 09:00:00", "PROD1", 3});
    InsereItemLote(900001, 100, "C1", 2);
    Saldo(3, 10);
    TfrmProducao1 f;
    f.DefineVisao(VisaoLotes::Confirmados);
    ASSERT_TRUE(f.LocalizaLote(100));
    for (const bool senhaCerta : {false, true}) {
        SCOPED_TRACE(senhaCerta);
        Executa("delete from autorizacao_operacao");
        AutorizacaoAutomatica administrador(senhaCerta);
        EscolheMaterial("C2");
        ValorDigitado(2);
        Roteiro().EsperaMensagem("Este lote já foi confirmado.");
        std::optional<FalhaNaLinha> falha;
        if (senhaCerta) {
            Roteiro().EsperaMensagem("10");
            Roteiro().EsperaMensagem("6");
            falha.emplace(QStringLiteral("FLUXO_NOVO"), 1, QStringLiteral("insert"));
            Roteiro().EsperaMensagem();
        } else {
            Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        }
        f.cmdInserir_Item->click();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Linhas(100), "C1=2.00/0/0");
        EXPECT_EQ(Valor("select cast(ms_saldo as integer) from materiais_saldo where mat_pk=3"), "10");
        EXPECT_EQ(Valor("select count(*) from autorizacao_operacao"), "0");
    }
    CNPJEmpresa = cnpjAntes;
}

// A lot cancelled on another workstation after this one listed it as confirmed: its components went back
// already, so a line added now would take stock out that nothing ever returns.
TEST_F(CriacaoLotes, ItemEmLoteCanceladoNaoSaiDoEstoque) {
    Executa("delete from autorizacao_operacao");
    const QString cnpjAntes = CNPJEmpresa;
    CNPJEmpresa = QStringLiteral("11222333000181");
    InterruptorTeste interruptor(QStringLiteral("LoteItemEmLoteConfirmado"), CNPJEmpresa);
    std::optional<AutorizacaoAutomatica> administrador(std::in_place, true);
    InsereLote({100, "C", "2024-05-20 09:00:00", "PROD1", 3});
    InsereItemLote(900001, 100, "C1", 2);
    Saldo(3, 10);
    TfrmProducao1 f;
    f.DefineVisao(VisaoLotes::Confirmados);
    ASSERT_TRUE(f.LocalizaLote(100));
    Executa("update lotep set lop_data_c='2024-05-21' where lop_id=100");
    EscolheMaterial("C2");
    ValorDigitado(2);
    Roteiro().EsperaMensagem("Este lote já foi confirmado.");
    Roteiro().EsperaMensagem("10");
    Roteiro().EsperaMensagem("6");
    Roteiro().EsperaMensagem(MsgLoteNaoMaisConfirmado);
    f.cmdInserir_Item->click();
    EXPECT_EQ(Linhas(100), "C1=2.00/0/0");
    EXPECT_EQ(Valor("select cast(ms_saldo as integer) from materiais_saldo where mat_pk=3"), "10");
    EXPECT_EQ(Contagem("select count(*) from fluxo_novo where flu_doc=100"), 0);
    // Refused after its authorization: no record of a line that never entered.
    EXPECT_EQ(Valor("select count(*) from autorizacao_operacao where auo_operacao='Incluir item em lote de "
                    "produção confirmado' and auo_motivo='Lote 100'"),
              "0");
    administrador.reset();
    CNPJEmpresa = cnpjAntes;
}

// The same component added to the confirmed lot on another workstation after the checks: one line, one
// stock exit (both workstations used to write their line and take the stock out).
TEST_F(CriacaoLotes, ItemEmLoteConfirmadoDeOutraEstacaoSaiUmaVezDuasEstacoes) {
    const QString cnpjAntes = CNPJEmpresa;
    CNPJEmpresa = QStringLiteral("11222333000181");
    InterruptorTeste interruptor(QStringLiteral("LoteItemEmLoteConfirmado"), CNPJEmpresa);
    std::optional<AutorizacaoAutomatica> administrador(std::in_place, true);
    InsereLote({100, "C", "2024-05-20 09:00:00", "PROD1", 3});
    InsereItemLote(900001, 100, "C1", 2);
    Saldo(3, 10);
    TfrmProducao1 f;
    f.DefineVisao(VisaoLotes::Confirmados);
    ASSERT_TRUE(f.LocalizaLote(100));
    SegundaEstacao outra;
    outra.AntesDaEscrita([] {
        Bdfb->ExecSQL("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant,ilp_quant_s,ilp_quant_r)values("
                      "900002,100,'C2',2,0,0)");
    });
    EscolheMaterial("C2");
    ValorDigitado(2);
    Roteiro().EsperaMensagem("Este lote já foi confirmado.");
    Roteiro().EsperaMensagem("10");
    Roteiro().EsperaMensagem("6");
    Roteiro().EsperaMensagem("Esse ítem já faz parte do lote.");
    f.cmdInserir_Item->click();
    EXPECT_EQ(Contagem("select count(*) from itemlp where lop_id=100 and mat_id='C2'"), 1);
    EXPECT_EQ(Valor("select cast(ms_saldo as integer) from materiais_saldo where mat_pk=3"), "10");
    EXPECT_EQ(Contagem("select count(*) from fluxo_novo where flu_doc=100"), 0);
    administrador.reset();
    CNPJEmpresa = cnpjAntes;
}

TEST_F(CriacaoLotes, MudarQuantidadeMoveEntreReservadoEPendente) {
    InsereLote({100, "A", "2024-05-20 09:00:00", "PROD1", 4});
    InsereItemLote(1, 100, "C1", 2, 8);
    Saldo(2, 8);
    TfrmProducao1 f;
    ASSERT_TRUE(f.LocalizaLote(100));
    // Above the free stock: asked, and "no" keeps the lot as it was.
    Roteiro().RespondeSN(true, "alterar a\rquantidade");
    ValorDigitado(5);
    Roteiro().RespondeSN(false, "\"C1-PLACA\".\rDeseja mesmo assim continuar?");
    f.Item("Mudar Quantidade")->trigger();
    EXPECT_EQ(Coluna(100, "cast(lop_quant as integer)||lop_situacao"), "4A");
    Roteiro().RespondeSN(true);
    ValorDigitado(5);
    Roteiro().RespondeSN(true, "Deseja mesmo assim continuar?");
    Responde2Obs("", "");
    f.Item("Mudar Quantidade")->trigger();
    EXPECT_EQ(Coluna(100, "cast(lop_quant as integer)||lop_situacao"), "5E");
    EXPECT_EQ(Linhas(100), "C1=2.00/8/0") << "reservas intactas";
    // Back down to what the reservation covers.
    Roteiro().RespondeSN(true);
    ValorDigitado(4);
    f.Item("Mudar Quantidade")->trigger();
    EXPECT_EQ(Coluna(100, "cast(lop_quant as integer)||lop_situacao"), "4A");

    // Not below the serials entered: product serials, or manufacturer serials the lot brings in.
    const char* const series[] = {
        "insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao) values(%1,1,'L',100,'0E')",
        "insert into ns_fab(ns_pk,mat_pk,ns_id,ns_situacao,ns_tip,ns_doc,ns_defeito) "
        "values(%1,1,'FAB-'||%1,'0E','3',100,'N')",
    };
    for (const char* insere : series) {
        SCOPED_TRACE(insere);
        Executa("delete from ns_prod");
        Executa("delete from ns_fab");
        for (int i = 1; i <= 3; ++i)
            Executa(QString::fromLatin1(insere).arg(500 + i));
        Roteiro().RespondeSN(true);
        ValorDigitado(2);
        Roteiro().EsperaMensagem("A nova quantidade é menor do que os números de série que foram definidos.");
        f.Item("Mudar Quantidade")->trigger();
        EXPECT_EQ(Coluna(100, "cast(lop_quant as integer)"), "4");
    }
    Executa("delete from ns_fab");
}

TEST_F(CriacaoLotes, MudarQuantidadeRecusas) {
    InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", -2});
    TfrmProducao1 f;
    ASSERT_TRUE(f.LocalizaLote(100));
    Roteiro().EsperaMensagem("Esta opção não está disponível para Lotes de Produção negativos.");
    f.Item("Mudar Quantidade")->trigger();
    // Confirmed by another workstation meanwhile.
    Executa("update lotep set lop_situacao='C',lop_quant=2 where lop_id=100");
    Roteiro().EsperaMensagem("Este lote já foi confirmado.");
    f.Item("Mudar Quantidade")->trigger();
    EXPECT_EQ(Coluna(100, "cast(lop_quant as integer)"), "2");
}

// The new quantity is written only to the lot still open as it was read: another workstation that
// confirmed it while the quantity was being typed keeps its confirmation and quantity.
TEST_F(CriacaoLotes, OutraEstacaoConfirmaAntesDaNovaQuantidade) {
    InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 4});
    TfrmProducao1 f;
    ASSERT_TRUE(f.LocalizaLote(100));
    SegundaEstacao outra;
    Roteiro().RespondeSN(true, "alterar a\rquantidade");
    ValorDigitado(3);
    outra.AntesDaEscrita([] { Bdfb->ExecSQL("update lotep set lop_situacao='C' where lop_id=100"); });
    Roteiro().EsperaMensagem("Este lote já foi confirmado.");
    f.Item("Mudar Quantidade")->trigger();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Coluna(100, "cast(lop_quant as integer)||lop_situacao"), "4C");
}

} // namespace

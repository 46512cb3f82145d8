#include "finance/centro_custos.h"
#include "finance/frmcentrocustos.h"

#include "core/bdfb.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "tests/finance/banco_financeiro.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <functional>

namespace {

const QString CodigoInvalido = QStringLiteral("Código inválido.");
const QString PaiNaoExiste = QStringLiteral("O Centro de Custos Pai do código informado não existe.");

class CentrosCusto : public BancoFinanceiro {
protected:
    void SetUp() override {
        BancoFinanceiro::SetUp();
        InsereCentro(1, "05", "VENDAS");
        InsereCentro(2, "05.007", "LOJA");
        InsereCentro(3, "05.007.0012", "BALCAO");
        tela = std::make_unique<TfrmCentroCustos>();
        tela->FormActivate();
    }
    void TearDown() override {
        tela.reset();
        BancoFinanceiro::TearDown();
    }

    // Selects the row holding `cod`.
    void SelecionaCodigo(const QString& cod) {
        for (int i = 0; i < tela->Linhas(); ++i) {
            tela->Seleciona(i);
            if (tela->CodigoSelecionado() == cod) return;
        }
        FAIL() << "código fora da lista: " << cod.toStdString();
    }
    static QString CodigoDe(int id) {
        return TextoTeste(QStringLiteral("select cc_cod from centro_custo where cc_id=%1").arg(id));
    }
    static int Centros() { return Contagem(QStringLiteral("select count(*) from centro_custo")); }

    std::unique_ptr<TfrmCentroCustos> tela;
};

TEST_F(CentrosCusto, ListaMostraCadaCentroLogoAposSeuPai) {
    InsereCentro(4, "06", "COMPRAS");
    InsereCentro(5, "05.002", "FILIAL");
    tela->FormActivate();
    QStringList ordem;
    for (int i = 0; i < tela->Linhas(); ++i) {
        tela->Seleciona(i);
        ordem << tela->CodigoSelecionado();
    }
    EXPECT_EQ(ordem, QStringList({"05", "05.002", "05.007", "05.007.0012", "06"}));
    tela->Seleciona(0);
    EXPECT_EQ(tela->NomeSelecionado(), "VENDAS");
    EXPECT_EQ(tela->IdSelecionado(), 1);
}

TEST_F(CentrosCusto, InsercaoPreencheOSegmentoComZerosSobOPai) {
    struct Caso {
        QString pai; // empty: first level
        QString digitado;
        QString gravado;  // empty: refused
        QString mensagem; // empty: none
        QString mostrado; // what the code box shows afterwards
    };
    const Caso casos[] = {
        {"", "6", "06", "", "06"},
        {"", "0", "", CodigoInvalido, "0"},
        {"", "AB", "", CodigoInvalido, "AB"},
        {"", "+5", "", CodigoInvalido, "+5"},
        {"", "", "", CodigoInvalido, ""},
        {"", "5", "", "Já existe outro Centro de Custos com esse código.", "05"},
        {"05", "9", "05.009", "", "009"},
        {"05", "7", "", "Já existe outro Centro de Custos com esse código.", "007"},
        {"05.007", "3", "05.007.0003", "", "0003"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.pai + " / " + c.digitado).toStdString());
        const int antes = Centros();
        if (c.pai.isEmpty()) {
            tela->InserirCentrodeCustosdePrimeiroNvel1Click();
        } else {
            SelecionaCodigo(c.pai);
            tela->InserirCentrodeCustosDependente1Click();
            EXPECT_EQ(tela->edtPai->text(), c.pai);
        }
        EXPECT_FALSE(tela->pan1->isHidden());
        EXPECT_TRUE(tela->pan->isHidden());
        tela->edtC->setText(c.digitado);
        tela->edtCC->setText("NOVO CENTRO");
        if (!c.mensagem.isEmpty()) Roteiro().EsperaMensagem(c.mensagem);
        tela->Button5Click();
        EXPECT_FALSE(Roteiro().Pendentes());
        if (c.gravado.isEmpty()) {
            EXPECT_EQ(Centros(), antes);
            EXPECT_FALSE(tela->pan1->isHidden()) << "o painel fica aberto com o que foi digitado";
            EXPECT_EQ(tela->edtC->text(), c.mostrado);
            tela->Button4Click();
        } else {
            EXPECT_EQ(Centros(), antes + 1);
            EXPECT_EQ(Contagem(QStringLiteral("select count(*) from centro_custo where cc_cod='%1' and "
                                              "cc_nome='NOVO CENTRO'")
                                   .arg(c.gravado)),
                      1);
            EXPECT_TRUE(tela->pan1->isHidden());
            EXPECT_EQ(tela->CodigoSelecionado(), c.gravado) << "a lista volta no centro inserido";
        }
        EXPECT_TRUE(tela->pan1->isHidden());
    }
}

TEST_F(CentrosCusto, InsercaoSemDescricaoSoMudaOFoco) {
    tela->show();
    tela->InserirCentrodeCustosdePrimeiroNvel1Click();
    tela->edtC->setText("8");
    tela->edtCC->setText("   ");
    tela->Button5Click();
    EXPECT_EQ(Centros(), 3);
    EXPECT_EQ(tela->focusWidget(), tela->edtCC);
    EXPECT_EQ(tela->edtC->text(), "08");
    tela->Button4Click();
    tela->hide();
}

TEST_F(CentrosCusto, CaixaDoCodigoLimitadaPeloNivel) {
    tela->InserirCentrodeCustosdePrimeiroNvel1Click();
    EXPECT_EQ(tela->edtC->maxLength(), 2);
    EXPECT_TRUE(tela->edtPai->isHidden());
    tela->Button4Click();
    SelecionaCodigo("05");
    tela->InserirCentrodeCustosDependente1Click();
    EXPECT_EQ(tela->edtC->maxLength(), 3);
    EXPECT_EQ(tela->edtPaiN->text(), "VENDAS");
    tela->Button4Click();
    SelecionaCodigo("05.007");
    tela->InserirCentrodeCustosDependente1Click();
    EXPECT_EQ(tela->edtC->maxLength(), 4);
    tela->Button4Click();
}

TEST_F(CentrosCusto, DependenteDeTerceiroNivelNaoFazNada) {
    SelecionaCodigo("05.007.0012");
    tela->InserirCentrodeCustosDependente1Click();
    EXPECT_TRUE(tela->pan1->isHidden());
    EXPECT_FALSE(tela->pan->isHidden());
}

TEST_F(CentrosCusto, RecodificacaoConfereCodigoEPai) {
    struct Caso {
        int id;
        QString novo;
        QString mensagem; // empty: recoded
    };
    InsereCentro(4, "07", "SEM FILHOS");
    tela->FormActivate();
    const Caso casos[] = {
        {3, "06.001", PaiNaoExiste},   // 06 doesn't exist yet
        {3, "05-007", CodigoInvalido}, // length 6 without the dot
        {3, "05.0A7", CodigoInvalido},
        {3, "05.000", CodigoInvalido},
        {3, "05.00+", CodigoInvalido},
        {3, "5.7", CodigoInvalido},
        {3, "05.007.0012", "Código já existe."}, // its own code
        {3, "05.007", "Código já existe."},
        {3, "05.007.00.1", CodigoInvalido},
        {3, "05.007.0000", CodigoInvalido},
        {4, "07.001", PaiNaoExiste}, // under itself
        {4, "00", CodigoInvalido},
        {4, "09", ""},
        {3, "09.001", ""}, // moved to another level under an existing parent
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.novo.toStdString());
        const QString antes = CodigoDe(c.id);
        SelecionaCodigo(antes);
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, c.novo, "Digite o novo código:");
        if (!c.mensagem.isEmpty()) Roteiro().EsperaMensagem(c.mensagem);
        tela->DefinirCdigo1Click();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(CodigoDe(c.id), c.mensagem.isEmpty() ? c.novo : antes);
        if (c.mensagem.isEmpty()) {
            EXPECT_EQ(tela->IdSelecionado(), c.id) << "a lista volta no mesmo centro";
        }
    }
}

TEST_F(CentrosCusto, RecodificacaoDeCentroComDependentesRecusadaSemPerguntar) {
    SelecionaCodigo("05.007");
    Roteiro().EsperaMensagem("O código desse centro de custos não pode ser modificado porque existe algum "
                             "outro cadastrado dependente dele");
    tela->DefinirCdigo1Click();
    EXPECT_EQ(CodigoDe(2), "05.007");
}

TEST_F(CentrosCusto, RecodificacaoCanceladaNaoMudaNada) {
    SelecionaCodigo("05.007.0012");
    Roteiro().Cancela(TipoDialogo::PedeTexto);
    tela->DefinirCdigo1Click();
    EXPECT_EQ(CodigoDe(3), "05.007.0012");
}

TEST_F(CentrosCusto, RecodificacaoParaPrimeiroNivelDoProprioDependente) {
    // 05 to 05.001: it would have to become its own dependant.
    ExecutaTeste("delete from centro_custo where cc_id in (2,3)");
    tela->FormActivate();
    SelecionaCodigo("05");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "05.001");
    Roteiro().EsperaMensagem(PaiNaoExiste);
    tela->DefinirCdigo1Click();
    EXPECT_EQ(CodigoDe(1), "05");
}

// What the recoding checked changed on another workstation before it wrote: the recoding claims it and
// tells what happened.
TEST_F(CentrosCusto, RecodificacaoComCentroMudadoEmOutraEstacaoEnquantoPerguntava) {
    const QString dependentes = QStringLiteral("O código desse centro de custos não pode ser modificado "
                                               "porque existe algum outro cadastrado dependente dele");
    const struct {
        const char* nome;
        QString outra; // the other workstation's statement while the question is up
        QString recusa;
    } casos[] = {
        {"dependente cadastrado",
         "insert into centro_custo(cc_id,cc_cod,cc_nome) values(11,'06.001','FILHO')", dependentes},
        {"apagado", "delete from centro_custo where cc_id=10", MsgRegistroApagadoOutraEstacao},
        {"recodificado", "update centro_custo set cc_cod='08' where cc_id=10",
         MsgRegistroAlteradoOutraEstacao},
        {"pai novo apagado", "delete from centro_custo where cc_id=12", PaiNaoExiste},
        {"código novo tomado", "insert into centro_custo(cc_id,cc_cod,cc_nome) values(11,'07.001','OUTRO')",
         "Código já existe."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("delete from centro_custo where cc_id>=10");
        InsereCentro(10, "06", "COMPRAS");
        InsereCentro(12, "07", "DESTINO");
        SegundaEstacao b;
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "07.001", "Digite o novo código:");
        b.AntesDaEscrita([&] { Bdfb->ExecSQL(c.outra); });
        Roteiro().EsperaMensagem(c.recusa);
        EXPECT_FALSE(CentroCustos::Recodifica(10, "06"));
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Contagem("select count(*) from centro_custo where cc_id=10 and cc_cod='07.001'"), 0);
    }
}

TEST_F(CentrosCusto, RenomearComCentroMudadoEmOutraEstacaoEnquantoPerguntava) {
    const struct {
        const char* nome;
        QString outra;
        QString recusa;
        const char* fica;
    } casos[] = {
        {"renomeado", "update centro_custo set cc_nome='OUTRO NOME' where cc_id=2",
         MsgRegistroAlteradoOutraEstacao, "OUTRO NOME"},
        {"apagado", "delete from centro_custo where cc_id=3", MsgRegistroApagadoOutraEstacao, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = c.fica ? 2 : 3;
        const QString nome =
            TextoTeste(QStringLiteral("select cc_nome from centro_custo where cc_id=%1").arg(id));
        SegundaEstacao b;
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "NOME NOVO", "Defina a nova descrição:");
        Roteiro().Durante([&] { b.Faz([&] { Bdfb->ExecSQL(c.outra); }); });
        Roteiro().EsperaMensagem(c.recusa);
        EXPECT_FALSE(CentroCustos::Renomeia(id, nome));
        EXPECT_FALSE(Roteiro().Pendentes());
        if (c.fica)
            EXPECT_EQ(TextoTeste(QStringLiteral("select cc_nome from centro_custo where cc_id=%1").arg(id)),
                      c.fica);
    }
}

TEST_F(CentrosCusto, RenomearGravaODigitadoSemBrancosECortadoNaColuna) {
    SelecionaCodigo("05.007");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "  LOJA CENTRO  ", "Defina a nova descrição:");
    tela->AlterarDescriodoCentrodeCustos1Click();
    EXPECT_EQ(TextoTeste("select cc_nome from centro_custo where cc_id=2"), "LOJA CENTRO");
    EXPECT_EQ(tela->IdSelecionado(), 2);
    EXPECT_TRUE(Roteiro().Mostrados().back().textoInicial == "LOJA");

    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QString(150, u'X'));
    tela->AlterarDescriodoCentrodeCustos1Click();
    EXPECT_EQ(TextoTeste("select cc_nome from centro_custo where cc_id=2"), QString(100, u'X'));
}

TEST_F(CentrosCusto, ApagarComDependentesRecusado) {
    SelecionaCodigo("05");
    Roteiro().RespondeSN(true, "Tem certeza que deseja apagar o centro de custos selecionado?");
    Roteiro().EsperaMensagem(
        "Esse centro de custos não pode ser apagado porque existe algum outro cadastrado dependente dele");
    tela->Button2Click();
    EXPECT_EQ(Centros(), 3);
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().front()), "Não");
}

// A centre still in use stays. The CFOP mapping once let it go, and every later note of that CFOP then
// failed writing its accounts on the foreign key to the deleted centre.
TEST_F(CentrosCusto, ApagarCentroEmUsoMostraOAviso) {
    const struct {
        const char* nome;
        std::function<void()> usa;
        QString aviso;
    } casos[] = {
        {"conta", [] { InsereConta({.id = 1, .vencimento = QDate(2024, 3, 1), .centro = 3}); },
         "Este centro de custos não pode ser apagado porque existem lançamentos ligados a ele."},
        {"CFOP", [] { ExecutaTeste("insert into centro_custo_param1(id,cfop,cc_id) values(1,'5102',3)"); },
         "Este centro de custos não pode ser apagado porque está ligado a CFOPs, de onde as notas fiscais "
         "tiram o centro de custo de suas contas."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        c.usa();
        tela->FormActivate();
        SelecionaCodigo("05.007.0012");
        Roteiro().RespondeSN(true);
        Roteiro().EsperaMensagem(c.aviso);
        tela->Button2Click();
        EXPECT_EQ(Centros(), 3);
        EXPECT_EQ(tela->Linhas(), 3);
        EXPECT_FALSE(Roteiro().Pendentes());
        ExecutaTeste("delete from conta_pr");
        ExecutaTeste("delete from centro_custo_param1");
    }
}

TEST_F(CentrosCusto, ApagarComCentroMudadoEmOutraEstacaoEnquantoPerguntava) {
    const struct {
        const char* nome;
        QString outra; // the other workstation's statement while the question is up
        QString recusa;
        int centros;
    } casos[] = {
        {"dependente cadastrado",
         "insert into centro_custo(cc_id,cc_cod,cc_nome) values(11,'06.001','FILHO')",
         "Esse centro de custos não pode ser apagado porque existe algum outro cadastrado dependente dele",
         5},
        {"apagado", "delete from centro_custo where cc_id=10", MsgRegistroApagadoOutraEstacao, 3},
        {"recodificado", "update centro_custo set cc_cod='07' where cc_id=10",
         MsgRegistroAlteradoOutraEstacao, 4},
        {"renomeado", "update centro_custo set cc_nome='COMPRAS GERAIS' where cc_id=10",
         MsgRegistroAlteradoOutraEstacao, 4},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("delete from centro_custo where cc_id>=10");
        InsereCentro(10, "06", "COMPRAS");
        SegundaEstacao b;
        b.AntesDaEscrita([&] { Bdfb->ExecSQL(c.outra); });
        Roteiro().RespondeSN(true, "Tem certeza que deseja apagar o centro de custos selecionado?");
        Roteiro().EsperaMensagem(c.recusa);
        EXPECT_FALSE(CentroCustos::Apaga(10, "06"));
        EXPECT_EQ(Centros(), c.centros);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

TEST_F(CentrosCusto, DependenteDePaiApagadoEmOutraEstacaoNaoEGravado) {
    InsereCentro(10, "06", "COMPRAS");
    SegundaEstacao b;
    b.AntesDaEscrita([] { Bdfb->ExecSQL("delete from centro_custo where cc_id=10"); });
    Roteiro().EsperaMensagem(PaiNaoExiste);
    EXPECT_FALSE(CentroCustos::Insere("06", "1", "FILHO").gravado);
    EXPECT_EQ(Centros(), 3);
}

TEST_F(CentrosCusto, ApagarSemDependentesNemContas) {
    SelecionaCodigo("05.007.0012");
    Roteiro().RespondeSN(false);
    tela->Button2Click();
    EXPECT_EQ(Centros(), 3);

    Roteiro().RespondeSN(true);
    tela->Button2Click();
    EXPECT_EQ(Centros(), 2);
    EXPECT_EQ(tela->Linhas(), 2);
}

TEST_F(CentrosCusto, CentroSemCodigoNaoTemDependentes) {
    InsereCentro(9, "", "SEM CODIGO");
    EXPECT_FALSE(CentroCustos::TemDependentes(""));
    EXPECT_TRUE(CentroCustos::TemDependentes("05"));
    EXPECT_FALSE(CentroCustos::TemDependentes("05.007.0012"));
    Roteiro().RespondeSN(true);
    EXPECT_TRUE(CentroCustos::Apaga(9, ""));
}

TEST_F(CentrosCusto, ListaVaziaNaoFazNada) {
    EsvaziaFinanceiro();
    tela->FormActivate();
    ASSERT_EQ(tela->Linhas(), 0);
    tela->Button2Click();
    tela->DefinirCdigo1Click();
    tela->AlterarDescriodoCentrodeCustos1Click();
    tela->InserirCentrodeCustosDependente1Click();
    EXPECT_TRUE(tela->pan1->isHidden());
}

TEST_F(CentrosCusto, TelaDesenhada) {
    tela->resize(620, 420);
    const QString arquivo = QDir::temp().filePath("centros_custo.png");
    EXPECT_TRUE(tela->grab().save(arquivo));
    SelecionaCodigo("05.007");
    tela->InserirCentrodeCustosDependente1Click();
    EXPECT_TRUE(tela->grab().save(QDir::temp().filePath("centros_custo_entrada.png")));
    tela->Button4Click();
}

} // namespace

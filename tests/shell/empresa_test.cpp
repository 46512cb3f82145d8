// The company data screen and the about screen on the real schema: the fourteen checks in their order,
// the save, view and edit modes, rights, and the repair state at start-up.
#include "core/formularios.h"
#include "core/labeledcombobox.h"
#include "core/varglobal.h"
#include "shell/empresa.h"
#include "shell/estrutura_bd.h"
#include "shell/sobre.h"
#include "tests/shell/recusa_uf_readme.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/estrutura_teste.h"
#include "tests/support/regime_contribuicoes_teste.h"
#include "tests/support/segunda_estacao.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString CNPJValido = QStringLiteral("11222333000181");
const QString IEValidaSE = QStringLiteral("279018347");
const QString SemAcesso = QStringLiteral("Você não tem acesso a esta opção do sistema.");

QString Config(const QString& coluna) {
    return ValorTeste("select " + coluna + " from CONFIG").toString().trimmed();
}

class TelaEmpresa : public ::testing::Test {
protected:
    void SetUp() override {
        BancoTeste();
        static const bool estrutura = [] {
            if (ValorTeste("select count(*) from rdb$relations where rdb$relation_name='CONFIG'").toInt() ==
                0) {
                const ModoDaExecucao comum(QString{});
                EstruturaBD();
            }
            return true;
        }();
        (void)estrutura;
        // The row other tests of this binary rely on comes back afterwards.
        QSqlQuery q(BancoTeste().FDCon);
        q.exec("select * from CONFIG");
        if (q.next()) guardada_ = q.record();
        ExecutaTeste("delete from CONFIG");
        ExecutaTeste(
            "insert into CONFIG(PRO_CNPJ,PRO_IE,PRO_NOME,PRO_MUNICIPIO,PRO_UF,PRO_LOGRADOURO,PRO_NUMERO,"
            "PRO_COMPLEMENTO,PRO_BAIRRO,PRO_CEP,PRO_CONTATO,PRO_TEL,PRO_FAX,PRO_HAB_DIFERIMENTO,"
            "REAL_PRESUMIDO,COD_PROSOFT,SERIE_NF,FILIAL,SERIE_NFC,LENG_MAT_ID,QUANT_FRAC,FINANCEIRO)"
            "values('" +
            CNPJValido + "','" + IEValidaSE +
            "','EMPRESA TESTE LTDA','ARACAJU','SE',"
            "'RUA UM','120','','CENTRO','24020000','MARIA','2126200000','','','R',7,'1',0,'2',20,'N','N')");
        // The company's city comes from the city table.
        ExecutaTeste(
            "update or insert into TA_CIDADE(CODIGO,UF,NOME)values(2800308,'SE','ARACAJU')matching(CODIGO)");
        ExecutaTeste(
            "update or insert into TA_CIDADE(CODIGO,UF,NOME)values(2804805,'SE','NOSSA SENHORA DO SOCORRO')"
            "matching(CODIGO)");
        cnpj_ = CNPJEmpresa;
        uf_ = UFEmpresa;
        CNPJEmpresa = CNPJValido;
        UFEmpresa = QStringLiteral("SE");
        msg_ = MsgSemAcesso;
        MsgSemAcesso = SemAcesso;
        direitos_ = Direitos;
        Direitos.fill(QChar('S'));
        fim_ = PedeFimAplicacao;
        PedeFimAplicacao = [this] { ++fins_; };
        Roteiro().Limpa();
        RegistraFormulario("TfrmEmp", [] { return std::make_unique<TfrmEmp>(); });
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
        PedeFimAplicacao = fim_;
        Direitos = direitos_;
        MsgSemAcesso = msg_;
        CNPJEmpresa = cnpj_;
        UFEmpresa = uf_;
        InstalaInterceptadorFormularios({});
        ExecutaTeste("delete from CONFIG");
        if (guardada_.isEmpty()) return;
        QStringList colunas, marcas;
        for (int i = 0; i < guardada_.count(); ++i) {
            colunas << guardada_.fieldName(i);
            marcas << "?";
        }
        QSqlQuery q(BancoTeste().FDCon);
        q.prepare("insert into CONFIG(" + colunas.join(',') + ")values(" + marcas.join(',') + ")");
        for (int i = 0; i < guardada_.count(); ++i)
            q.addBindValue(guardada_.value(i));
        EXPECT_TRUE(q.exec());
    }

    int fins_ = 0;

private:
    QSqlRecord guardada_;
    QString cnpj_, uf_, msg_;
    std::array<QChar, QuantidadeDireitos> direitos_{};
    std::function<void()> fim_;
};

TEST_F(TelaEmpresa, IdentidadeValidaAbreSoParaVer) {
    TfrmEmp tela;
    EXPECT_FALSE(tela.EmEdicao());
    EXPECT_FALSE(tela.EmReparo());
    EXPECT_EQ(tela.edtCNPJ->text(), "11.222.333/0001-81");
    EXPECT_EQ(tela.edtNome->text(), "EMPRESA TESTE LTDA");
    EXPECT_EQ(tela.cboRegime->Text(), "LUCRO REAL");
    EXPECT_EQ(tela.edtCodigoFiscal->text(), "7");
    for (QLineEdit* e : tela.findChildren<QLineEdit*>(Qt::FindChildrenRecursively))
        if (e->parent() != tela.cboRegime && e->parent() != tela.cboRegimeContribuicoes)
            EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
    EXPECT_FALSE(tela.cmdAlterar->isHidden());
    EXPECT_TRUE(tela.cmdConfirmar->isHidden());

    tela.grab().save(QDir::temp().filePath("empresa.png"));
}

// The regime of PIS/COFINS is chosen for a calendar year and holds from it on: a year whose month is closed
// keeps the regime it was closed in (the option is for the whole year, Lei 10.833/2003 art. 10), and so does
// every earlier year; what the screen shows is this year's regime and the year it holds from.
TEST_F(TelaEmpresa, RegimeDoPisCofinsGuardadoDesdeOAnoDigitado) {
    const RegimeContribuicoesTeste antes;
    RegimeContribuicoesTeste::Grava({QStringLiteral("2024:S")});
    ExecutaTeste("delete from apuracao where apu_id=974101");
    ExecutaTeste("insert into apuracao(apu_id,apu_mes,apu_ano) values(974101,1,2025)");
    const struct {
        const char* ano;
        int regime;           // 0 not cumulative, 1 cumulative
        const char* recusa;   // the start of the refusal; empty: kept
        const char* guardado; // the rows after
    } casos[] = {
        // January 2025 is closed: 2025 keeps the regime of 2024
        {"2025", 0, "O regime do PIS/COFINS a partir de 2025 não foi gravado: o mês 01/2025 já está fechado",
         "2024:S"},
        // and so does 2024, which governs it
        {"2024", 0, "O regime do PIS/COFINS a partir de 2024 não foi gravado: o mês 01/2025", "2024:S"},
        // a year not yet closed changes from it on; the earlier ones stay
        {"2026", 0, "", "2024:S,2026:N"},
        {"2026", 1, "", "2024:S,2026:S"},
        // a year no option is made for yet, or before the non-cumulative regime existed
        {"", 0, "Informe o ano-calendário desde o qual vale o regime do PIS/COFINS: de 2002 a ",
         "2024:S,2026:S"},
        {"9999", 0, "Informe o ano-calendário desde o qual vale o regime", "2024:S,2026:S"},
        {"7777", 0, "Informe o ano-calendário desde o qual vale o regime", "2024:S,2026:S"},
        {"2147", 0, "Informe o ano-calendário desde o qual vale o regime", "2024:S,2026:S"},
        {"2001", 0, "Informe o ano-calendário desde o qual vale o regime", "2024:S,2026:S"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.ano) + " " + std::to_string(c.regime));
        TfrmEmp tela;
        tela.cmdAlterarClick();
        ASSERT_TRUE(tela.EmEdicao());
        tela.cboRegimeContribuicoes->setItemIndex(c.regime);
        tela.edtRegimeDesde->setText(QString::fromLatin1(c.ano));
        if (*c.recusa) Roteiro().EsperaMensagem(QString::fromUtf8(c.recusa));
        tela.cmdConfirmarClick();
        EXPECT_EQ(tela.EmEdicao(), *c.recusa != 0);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(ValorTeste("select list(rc_ano||':'||rc_cumulativo,',') from (select rc_ano,rc_cumulativo "
                             "from regime_contribuicoes order by rc_ano)")
                      .toString()
                      .toStdString(),
                  c.guardado);
    }
    // 2025 and 2024 read 2024's regime; 2026 on, its own
    EXPECT_TRUE(RegimeContribuicoesDoAno(2025).cumulativo);
    EXPECT_EQ(RegimeContribuicoesDoAno(2025).desde, 2024);
    EXPECT_EQ(RegimeContribuicoesDoAno(2030).desde, 2026);
    if (const QString pasta = qEnvironmentVariable("ZORB_TESTES_TELAS"); !pasta.isEmpty()) {
        TfrmEmp tela;
        tela.grab().save(pasta + QStringLiteral("/empresa_regime_contribuicoes.png"));
    }
    ExecutaTeste("delete from apuracao where apu_id=974101");
}

// The "lucro presumido" has no choice of PIS/COFINS regime: it is cumulative (Lei 10.637/2002 art. 8º II, Lei
// 10.833/2003 art. 10 II). Saved with the non-cumulative one, its notes took the cumulative rates while its
// EFD-Contribuições declared the other regime; now the screen refuses it in words and writes nothing. The
// "lucro real" keeps its choice.
TEST_F(TelaEmpresa, LucroPresumidoSoNoRegimeCumulativo) {
    const RegimeContribuicoesTeste antes;
    const struct {
        int regime,
            contribuicoes; // the combos' positions: presumido 0, real 1; not cumulative 0, cumulative 1
        bool recusado;
        const char* gravado; // REAL_PRESUMIDO after
    } casos[] = {{0, 0, true, "R"}, {0, 1, false, "P"}, {1, 0, false, "R"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.regime) + " " + std::to_string(c.contribuicoes));
        ExecutaTeste("update CONFIG set REAL_PRESUMIDO='R'");
        // the regime shown is the one chosen: only the refusal can keep the save from the table
        RegimeContribuicoesTeste::Grava({QStringLiteral("2002:") + (c.contribuicoes == 1 ? u'S' : u'N')});
        TfrmEmp tela;
        tela.cmdAlterarClick();
        tela.cboRegime->setItemIndex(c.regime);
        tela.cboRegimeContribuicoes->setItemIndex(c.contribuicoes);
        if (c.recusado)
            Roteiro().EsperaMensagem(
                QStringLiteral("A empresa do lucro presumido está no regime cumulativo"));
        tela.cmdConfirmarClick();
        EXPECT_EQ(tela.EmEdicao(), c.recusado);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Config("REAL_PRESUMIDO"), c.gravado);
    }
}

// The screen proposes the PIS/COFINS regime the income-tax regime calls for: a "lucro presumido" shown or
// chosen with "NÃO CUMULATIVO" was offered a save the screen then refused (Lei 10.637/2002 art. 8º II, Lei
// 10.833/2003 art. 10 II); a regime kept for the year is shown as kept.
TEST_F(TelaEmpresa, RegimeDoPisCofinsPropostoPeloRegimeDoLucro) {
    const RegimeContribuicoesTeste antes;
    const struct {
        const char* gravado;   // REAL_PRESUMIDO
        const char* guardados; // the regime rows; empty: none kept yet
        int escolhido;         // the income-tax regime chosen in the edit: -1 none, 0 presumido, 1 real
        const char* mostrado;
    } casos[] = {
        {"P", "", -1, "CUMULATIVO"},       {"R", "", -1, "NÃO CUMULATIVO"},
        {"R", "", 0, "CUMULATIVO"},        {"P", "", 1, "NÃO CUMULATIVO"},
        {"R", "2002:N", 0, "CUMULATIVO"},  {"P", "2002:S", 1, "NÃO CUMULATIVO"},
        {"R", "2002:S", -1, "CUMULATIVO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.gravado) + " " + c.guardados + " " + std::to_string(c.escolhido));
        ExecutaTeste(QStringLiteral("update CONFIG set REAL_PRESUMIDO='%1'").arg(QLatin1String(c.gravado)));
        RegimeContribuicoesTeste::Grava(QString::fromLatin1(c.guardados).split(u',', Qt::SkipEmptyParts));
        TfrmEmp tela;
        tela.cmdAlterarClick();
        if (c.escolhido >= 0) tela.cboRegime->setItemIndex(c.escolhido);
        EXPECT_EQ(tela.cboRegimeContribuicoes->Text(), QString::fromUtf8(c.mostrado));
        if (const QString pasta = qEnvironmentVariable("ZORB_TESTES_TELAS");
            !pasta.isEmpty() && c.escolhido == 0)
            tela.grab().save(pasta +
                             QStringLiteral("/empresa_presumido_%1.png").arg(QLatin1String(c.gravado)));
    }
    // Viewing only: what is kept is shown, nothing proposed over it.
    RegimeContribuicoesTeste::Grava({QStringLiteral("2002:N")});
    ExecutaTeste("update CONFIG set REAL_PRESUMIDO='R'");
    TfrmEmp tela;
    tela.cboRegime->setItemIndex(0);
    EXPECT_EQ(tela.cboRegimeContribuicoes->Text(), QStringLiteral("NÃO CUMULATIVO"));
}

TEST_F(TelaEmpresa, TelaMostraOCNPJDaSessaoENaoOdaColuna) {
    ExecutaTeste("update CONFIG set PRO_CNPJ='00000000000000'");
    TfrmEmp tela;
    EXPECT_FALSE(tela.EmReparo());
    EXPECT_EQ(tela.DadosDaTela().cnpj, CNPJValido);
}

struct CasoCheck {
    const char* nome;
    std::function<void(TfrmEmp&)> muda;
    const char* mensagem; // empty: the registration check's own message, checked by `contem`
    QLineEdit* TfrmEmp::*foco;
};

// Each case breaks its field and every field after it, so that the check's place in the order shows.
TEST_F(TelaEmpresa, CatorzeChecksNaOrdemComMensagemEFoco) {
    const std::vector<CasoCheck> casos = {
        // a company of a state whose notes the program can't issue, in the words the fiscal rules quote
        {"uf sem emissão", [](TfrmEmp& t) { t.edtUF->setText("MG"); }, RecusaUFMGDoReadme(), &TfrmEmp::edtUF},
        {"nome", [](TfrmEmp& t) { t.edtNome->setText("  "); }, "O Campo \"Empresa\" é obrigatório.",
         &TfrmEmp::edtNome},
        {"cnpj", [](TfrmEmp& t) { t.edtCNPJ->setText("11222333000182"); }, "CNPJ Inválido.",
         &TfrmEmp::edtCNPJ},
        {"ie", [](TfrmEmp& t) { t.edtIE->setText("279018348"); }, "", &TfrmEmp::edtIE},
        {"municipio", [](TfrmEmp& t) { t.edtMunicipio->setText(" "); },
         "O Campo \"Município\" é obrigatório.", &TfrmEmp::edtMunicipio},
        {"municipio fora da tabela", [](TfrmEmp& t) { t.edtMunicipio->setText("Aracaju Velho"); },
         "Cidade \"ARACAJU VELHO\" inexistente em \"SE\".", &TfrmEmp::edtMunicipio},
        {"logradouro", [](TfrmEmp& t) { t.edtLogradouro->clear(); }, "O Campo \"Logradouro\" é obrigatório.",
         &TfrmEmp::edtLogradouro},
        {"numero",
         [](TfrmEmp& t) {
             t.edtNumero->setText("000");
             t.edtComplemento->clear();
         },
         "O número ou complemento deve ser preenchido.", &TfrmEmp::edtNumero},
        // more zeros than the old padded comparison's width are still nothing but zeros
        {"numero com seis zeros",
         [](TfrmEmp& t) {
             t.edtNumero->setText("000000");
             t.edtComplemento->clear();
         },
         "O número ou complemento deve ser preenchido.", &TfrmEmp::edtNumero},
        {"cep", [](TfrmEmp& t) { t.edtCep->setText("00000000"); },
         "O Campo \"CEP\" deve ser numérico e diferente de zero.", &TfrmEmp::edtCep},
        {"contato", [](TfrmEmp& t) { t.edtContato->clear(); }, "O Campo \"Nome do Contato\" é obrigatório.",
         &TfrmEmp::edtContato},
        {"telefone", [](TfrmEmp& t) { t.edtTelefone->setText(" "); }, "O Campo \"Telefone\" é obrigatório.",
         &TfrmEmp::edtTelefone},
        {"telefone zeros", [](TfrmEmp& t) { t.edtTelefone->setText("0000"); }, "Telefone Inválido.",
         &TfrmEmp::edtTelefone},
        {"telefone com treze zeros", [](TfrmEmp& t) { t.edtTelefone->setText("0000000000000"); },
         "Telefone Inválido.", &TfrmEmp::edtTelefone},
        {"codigo", [](TfrmEmp& t) { t.edtCodigoFiscal->clear(); }, "Código no Prosoft inválido.",
         &TfrmEmp::edtCodigoFiscal},
        {"serie nfe reservada", [](TfrmEmp& t) { t.edtSerieNFe->setText("900"); },
         "Série da NFe inválida.\r\rAs séries 890 a 999 são reservadas pelo Fisco; a empresa emite nas "
         "séries 0 a "
         "889.",
         &TfrmEmp::edtSerieNFe},
        {"serie nfe", [](TfrmEmp& t) { t.edtSerieNFe->clear(); }, "Série da NFe inválida.",
         &TfrmEmp::edtSerieNFe},
        {"serie nfce", [](TfrmEmp& t) { t.edtSerieNFCe->clear(); }, "Série da NFCe inválida.",
         &TfrmEmp::edtSerieNFCe},
        {"filial", [](TfrmEmp& t) { t.edtFilial->setText("100"); }, "Número da filial inválido.",
         &TfrmEmp::edtFilial},
    };
    ASSERT_STRNE(RecusaUFMGDoReadme(), "") << "as regras fiscais não citam a recusa de MG";
    TfrmEmp tela;
    tela.cmdAlterarClick();
    ASSERT_TRUE(tela.EmEdicao());
    // Repair state, so that the tax id and registration can be broken too.
    tela.edtCNPJ->setReadOnly(false);
    tela.edtIE->setReadOnly(false);
    // From the last check to the first, each field broken on top of the later ones: the earlier check wins.
    for (auto c = casos.rbegin(); c != casos.rend(); ++c) {
        SCOPED_TRACE(c->nome);
        c->muda(tela);
        Roteiro().EsperaMensagem(*c->mensagem
                                     ? QString(c->mensagem)
                                     : QStringLiteral("Inscrição Estadual 279018348 inválida para SE"));
        tela.cmdConfirmarClick();
        EXPECT_EQ(Roteiro().Mensagens().size(), 1);
        // The city's edit box hands its focus to its list, as Qt does.
        QWidget* foco = tela.*(c->foco);
        while (foco->focusProxy())
            foco = foco->focusProxy();
        EXPECT_EQ(tela.focusWidget(), foco);
        Roteiro().Limpa();
        EXPECT_TRUE(tela.EmEdicao());
        EXPECT_EQ(Config("PRO_NOME"), "EMPRESA TESTE LTDA");
    }
}

// A company under the Simples Nacional is refused in the README's words, nothing saved: its notes would
// have stated CRT 3, the normal regime, without a word.
TEST_F(TelaEmpresa, SimplesNacionalRecusadoComAsPalavrasDoReadme) {
    ASSERT_STRNE(RecusaSimplesNacionalDoReadme(), "") << "as regras fiscais não citam a recusa do Simples Nacional";
    TfrmEmp tela;
    tela.cmdAlterarClick();
    ASSERT_TRUE(tela.EmEdicao());
    tela.edtNome->setText("LOJA DO SIMPLES LTDA");
    tela.cboRegime->setItemIndex(2);
    ASSERT_EQ(tela.cboRegime->Text(), "SIMPLES NACIONAL");
    Roteiro().EsperaMensagem(QString::fromUtf8(RecusaSimplesNacionalDoReadme()));
    tela.cmdConfirmarClick();
    EXPECT_EQ(Roteiro().Mensagens().size(), 1);
    EXPECT_EQ(Roteiro().Mensagens().value(0), QString::fromUtf8(RecusaSimplesNacionalDoReadme()));
    EXPECT_TRUE(tela.EmEdicao());
    EXPECT_EQ(Config("REAL_PRESUMIDO"), "R");
    EXPECT_EQ(Config("PRO_NOME"), "EMPRESA TESTE LTDA");
}

struct CasoLimite {
    const char* nome;
    QLineEdit* TfrmEmp::*campo;
    const char* valor;
    bool aceito;
};

TEST_F(TelaEmpresa, LimitesDeSeriesFilialCodigoENumero) {
    const std::vector<CasoLimite> casos = {
        {"serie nfe 1", &TfrmEmp::edtSerieNFe, "1", true},
        // 890 to 999 are the authority's (its own site, issuers with a CPF): a CNPJ's note there is refused
        {"serie nfe 889", &TfrmEmp::edtSerieNFe, "889", true},
        {"serie nfe 890", &TfrmEmp::edtSerieNFe, "890", false},
        {"serie nfe 900", &TfrmEmp::edtSerieNFe, "900", false},
        {"serie nfe 999", &TfrmEmp::edtSerieNFe, "999", false},
        // 0: the single series of a company without series.
        {"serie nfe 0", &TfrmEmp::edtSerieNFe, "0", true},
        {"serie nfe vazia", &TfrmEmp::edtSerieNFe, "", false},
        {"serie nfce 1", &TfrmEmp::edtSerieNFCe, "1", true},
        {"serie nfce 889", &TfrmEmp::edtSerieNFCe, "889", true},
        {"serie nfce 890", &TfrmEmp::edtSerieNFCe, "890", false},
        {"serie nfce 999", &TfrmEmp::edtSerieNFCe, "999", false},
        {"serie nfce 0", &TfrmEmp::edtSerieNFCe, "0", true},
        {"serie nfce vazia", &TfrmEmp::edtSerieNFCe, "", false},
        {"filial 0", &TfrmEmp::edtFilial, "0", true},
        {"filial 99", &TfrmEmp::edtFilial, "99", true},
        {"filial 100", &TfrmEmp::edtFilial, "100", false},
        {"codigo 0", &TfrmEmp::edtCodigoFiscal, "0", true},
        {"codigo 999", &TfrmEmp::edtCodigoFiscal, "999", true},
        {"codigo vazio", &TfrmEmp::edtCodigoFiscal, "", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TfrmEmp tela;
        tela.cmdAlterarClick();
        (tela.*caso.campo)->setText(caso.valor);
        if (!caso.aceito) Roteiro().EsperaMensagem();
        tela.cmdConfirmarClick();
        EXPECT_EQ(tela.EmEdicao(), !caso.aceito);
        Roteiro().Limpa();
    }
}

TEST_F(TelaEmpresa, ComplementoSemNumeroAceitoEGravaTudoComUFIntacta) {
    // the "lucro presumido" chosen below is cumulative
    const RegimeContribuicoesTeste antes;
    RegimeContribuicoesTeste::Grava({QStringLiteral("2002:S")});
    TfrmEmp tela;
    tela.cmdAlterarClick();
    tela.edtNumero->clear();
    tela.edtComplemento->setText("SALA 3");
    tela.edtNome->setText("NOVA D'ARC LTDA");
    tela.cboRegime->setItemIndex(0);
    tela.edtSerieNFe->setText("12");
    tela.edtFilial->setText("5");
    tela.edtCodigoFiscal->setText("999");
    tela.edtFax->setText("2126201111");
    tela.cmdConfirmarClick();
    EXPECT_FALSE(tela.EmEdicao());
    EXPECT_TRUE(tela.cmdConfirmar->isHidden());
    EXPECT_EQ(Config("PRO_NUMERO"), "");
    EXPECT_EQ(Config("PRO_COMPLEMENTO"), "SALA 3");
    // The quote is dropped by the literal builder.
    EXPECT_EQ(Config("PRO_NOME"), "NOVA DARC LTDA");
    EXPECT_EQ(Config("REAL_PRESUMIDO"), "P");
    EXPECT_EQ(Config("SERIE_NF"), "12");
    EXPECT_EQ(Config("FILIAL"), "5");
    EXPECT_EQ(Config("COD_PROSOFT"), "999");
    EXPECT_EQ(Config("PRO_FAX"), "2126201111");
    EXPECT_EQ(Config("PRO_UF"), "SE");
    EXPECT_EQ(Config("PRO_CNPJ"), CNPJValido);
    EXPECT_TRUE(tela.edtUF->isReadOnly());
    // The session's copies are not refreshed by an ordinary save.
    EXPECT_EQ(CNPJEmpresa, CNPJValido);
}

struct CasoDuasEstacoes {
    const char* nome;
    std::function<void(TfrmEmp&)> daOutra; // saved first, on the other workstation
    std::function<void(TfrmEmp&)> desta;   // typed here before that, saved after it
    const char* recusa;                    // empty: both saves kept
    std::vector<std::pair<const char*, const char*>> gravado;
};

// Both workstations open the edit on the same row; the other saves first. The later save writes only what
// its user changed, so the other's fields stay; the same field changed on both is refused in words and
// nothing of the later save is written.
TEST_F(TelaEmpresa, DuasEstacoesAlteramAEmpresaAoMesmoTempo) {
    // the "lucro presumido" one of them chooses is cumulative
    const RegimeContribuicoesTeste antes;
    RegimeContribuicoesTeste::Grava({QStringLiteral("2002:S")});
    const std::vector<CasoDuasEstacoes> casos = {
        {"campos diferentes",
         [](TfrmEmp& t) { t.edtTelefone->setText("2133334444"); },
         [](TfrmEmp& t) { t.edtNome->setText("NOME DESTA"); },
         "",
         {{"PRO_NOME", "NOME DESTA"}, {"PRO_TEL", "2133334444"}, {"PRO_CONTATO", "MARIA"}}},
        {"regime e serie",
         [](TfrmEmp& t) { t.cboRegime->setItemIndex(0); },
         [](TfrmEmp& t) {
             t.edtSerieNFe->setText("7");
             t.edtFilial->setText("3");
         },
         "",
         {{"REAL_PRESUMIDO", "P"}, {"SERIE_NF", "7"}, {"FILIAL", "3"}}},
        {"municipio e numero",
         [](TfrmEmp& t) { t.edtMunicipio->setText("nossa senhora do socorro"); },
         [](TfrmEmp& t) { t.edtNumero->setText("9"); },
         "",
         {{"PRO_MUNICIPIO", "NOSSA SENHORA DO SOCORRO"}, {"PRO_NUMERO", "9"}}},
        {"mesmo campo",
         [](TfrmEmp& t) { t.edtNome->setText("NOME DA OUTRA"); },
         [](TfrmEmp& t) {
             t.edtNome->setText("NOME DESTA");
             t.edtContato->setText("JOSE");
         },
         "O campo \"Empresa (Razão Social)\" foi alterado em outra estação",
         {{"PRO_NOME", "NOME DA OUTRA"}, {"PRO_CONTATO", "MARIA"}}},
        {"mesmo codigo fiscal",
         [](TfrmEmp& t) { t.edtCodigoFiscal->setText("8"); },
         [](TfrmEmp& t) { t.edtCodigoFiscal->setText("9"); },
         "O campo \"Código no Sistema Fiscal\" foi alterado em outra estação",
         {{"COD_PROSOFT", "8"}}},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste(
            "update CONFIG set PRO_NOME='EMPRESA TESTE LTDA',PRO_TEL='2126200000',PRO_CONTATO='MARIA',"
            "REAL_PRESUMIDO='R',SERIE_NF='1',FILIAL=0,PRO_MUNICIPIO='ARACAJU',PRO_NUMERO='120',"
            "COD_PROSOFT=7");
        TfrmEmp tela;
        tela.cmdAlterarClick();
        c.desta(tela);
        outra.Faz([&c] {
            TfrmEmp dela;
            dela.cmdAlterarClick();
            c.daOutra(dela);
            dela.cmdConfirmarClick();
            EXPECT_FALSE(dela.EmEdicao());
        });
        if (*c.recusa) Roteiro().EsperaMensagem(QString::fromUtf8(c.recusa));
        tela.cmdConfirmarClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        // Refused, the edit stays open with what was typed.
        EXPECT_EQ(tela.EmEdicao(), *c.recusa != 0);
        for (const auto& [coluna, valor] : c.gravado)
            EXPECT_EQ(Config(coluna), QString::fromUtf8(valor)) << coluna;
        Roteiro().Limpa();
    }
}

TEST_F(TelaEmpresa, SalvarSemMudarNadaNaoDesfazOQueOutraEstacaoGravou) {
    TfrmEmp tela;
    tela.cmdAlterarClick();
    // Another workstation's change after this one's read is not put back by a save that changed nothing.
    ExecutaTeste("update CONFIG set PRO_TEL='2130001111'");
    tela.cmdConfirmarClick();
    EXPECT_FALSE(tela.EmEdicao());
    EXPECT_EQ(Config("PRO_TEL"), "2130001111");
}

TEST_F(TelaEmpresa, MunicipioEscolhidoDaTabelaDeCidadesDoEstado) {
    TfrmEmp tela;
    // Only the cities of the company's state are offered.
    QStringList cidades;
    for (int i = 0; i < tela.cboMunicipio->count(); ++i)
        cidades << tela.cboMunicipio->itemText(i);
    EXPECT_TRUE(cidades.contains("ARACAJU"));
    EXPECT_TRUE(cidades.contains("NOSSA SENHORA DO SOCORRO"));
    for (const QString& c : cidades)
        EXPECT_EQ(ValorTeste("select UF from TA_CIDADE where NOME='" + c + "'").toString().trimmed(), "SE")
            << c.toStdString();
    EXPECT_FALSE(tela.cboMunicipio->isEnabled());
    tela.cmdAlterarClick();
    EXPECT_TRUE(tela.cboMunicipio->isEnabled());
    // Typed as a person would, stored as the table keeps it, so the notes find its code.
    tela.edtMunicipio->setText(" nossa senhora do socorro ");
    tela.cmdConfirmarClick();
    EXPECT_FALSE(tela.EmEdicao());
    EXPECT_EQ(Config("PRO_MUNICIPIO"), "NOSSA SENHORA DO SOCORRO");
}

TEST_F(TelaEmpresa, CancelarNormalReleDadosGravados) {
    TfrmEmp tela;
    tela.cmdAlterarClick();
    tela.edtNome->setText("OUTRO NOME");
    tela.cmdCancelarClick();
    EXPECT_FALSE(tela.EmEdicao());
    EXPECT_EQ(tela.edtNome->text(), "EMPRESA TESTE LTDA");
    EXPECT_EQ(Config("PRO_NOME"), "EMPRESA TESTE LTDA");
    EXPECT_EQ(fins_, 0);
}

TEST_F(TelaEmpresa, AlterarPedeAdministradorOuDireito14) {
    Direitos.fill(QChar('N'));
    {
        TfrmEmp tela;
        Roteiro().EsperaMensagem(SemAcesso);
        tela.cmdAlterarClick();
        EXPECT_FALSE(tela.EmEdicao());
    }
    Direitos[14] = QChar('S');
    TfrmEmp tela;
    tela.cmdAlterarClick();
    EXPECT_TRUE(tela.EmEdicao());
    EXPECT_FALSE(tela.EmReparo());
    EXPECT_TRUE(tela.edtCNPJ->isReadOnly());
    EXPECT_TRUE(tela.edtIE->isReadOnly());
}

TEST_F(TelaEmpresa, CamposNumericosRecusamLetrasEEnterPassaAoProximo) {
    TfrmEmp tela;
    tela.show();
    tela.activateWindow();
    tela.cmdAlterarClick();
    tela.edtTelefone->clear();
    tela.edtTelefone->setFocus();
    for (const char* t : {"2", "a", "1", "X"}) {
        QKeyEvent tecla(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(t));
        QApplication::sendEvent(tela.edtTelefone, &tecla);
    }
    EXPECT_EQ(tela.edtTelefone->text(), "21");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(tela.edtTelefone, &enter);
    EXPECT_EQ(tela.focusWidget(), tela.edtFax);
    // Typed text goes in upper case.
    tela.edtNome->clear();
    QKeyEvent letra(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("é"));
    QApplication::sendEvent(tela.edtNome, &letra);
    EXPECT_EQ(tela.edtNome->text(), "É");
}

// Tab walks every field in the order they stand, the city's list too (it was skipped from "Bairro" to "UF").
TEST_F(TelaEmpresa, TabPassaPorTodosOsCamposNaOrdem) {
    TfrmEmp tela;
    tela.show();
    tela.activateWindow();
    tela.cmdAlterarClick();
    const QList<QWidget*> ordem{tela.edtNome,
                                tela.edtLogradouro,
                                tela.edtNumero,
                                tela.edtComplemento,
                                tela.edtBairro,
                                tela.cboMunicipio,
                                tela.edtUF,
                                tela.edtCep,
                                tela.edtContato,
                                tela.edtTelefone,
                                tela.edtFax,
                                tela.edtDiferimento,
                                tela.cboRegime->subCombo(),
                                tela.edtCodigoFiscal,
                                tela.cboRegimeContribuicoes->subCombo(),
                                tela.edtRegimeDesde,
                                tela.edtSerieNFe,
                                tela.edtFilial,
                                tela.edtSerieNFCe};
    tela.edtNome->setFocus();
    for (int i = 1; i < ordem.size(); ++i) {
        QWidget* foco = tela.focusWidget();
        ASSERT_NE(foco, nullptr);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(foco, &tab);
        QWidget* agora = tela.focusWidget();
        // the city's line and its combo are one field
        if (agora == tela.edtMunicipio) agora = tela.cboMunicipio;
        EXPECT_EQ(agora, ordem[i]) << "after " << ordem[i - 1]->objectName().toStdString() << " came "
                                   << (agora ? agora->objectName().toStdString() : "none");
    }
}

TEST_F(TelaEmpresa, InscricaoInvalidaAbreEmReparoMesmoPelaArvore) {
    ExecutaTeste("update CONFIG set PRO_IE='279018348'");
    TfrmEmp tela;
    EXPECT_TRUE(tela.EmEdicao());
    EXPECT_TRUE(tela.EmReparo());
    EXPECT_FALSE(tela.edtIE->isReadOnly());
    EXPECT_TRUE(tela.edtUF->isReadOnly());
    // Esc doesn't leave the repair state.
    tela.reject();
    EXPECT_TRUE(tela.EmEdicao());
}

TEST_F(TelaEmpresa, InicioComInscricaoInvalidaCanceladoEncerraPrograma) {
    ExecutaTeste("update CONFIG set PRO_IE='279018348'");
    bool abriu = false;
    InstalaInterceptadorFormularios([&](QDialog& f, const QString& nome) {
        abriu = true;
        EXPECT_EQ(nome, "TfrmEmp");
        auto& tela = static_cast<TfrmEmp&>(f);
        EXPECT_TRUE(tela.EmReparo());
        Roteiro().EsperaMensagem(MsgEmpresaNaoConfirmada);
        tela.cmdCancelarClick();
        return tela.result();
    });
    EXPECT_FALSE(VerificaEmpresaInicio());
    EXPECT_TRUE(abriu);
    EXPECT_EQ(fins_, 1);
    EXPECT_EQ(Config("PRO_IE"), "279018348");
}

TEST_F(TelaEmpresa, InicioReparadoRecarregaEmpresaDaSessao) {
    ExecutaTeste("update CONFIG set PRO_CNPJ='', PRO_UF='BA', PRO_IE='47615845', PRO_MUNICIPIO='SALVADOR'");
    ExecutaTeste(
        "update or insert into TA_CIDADE(CODIGO,UF,NOME)values(2927408,'BA','SALVADOR')matching(CODIGO)");
    CNPJEmpresa.clear();
    UFEmpresa = QStringLiteral("BA");
    InstalaInterceptadorFormularios([&](QDialog& f, const QString&) {
        auto& tela = static_cast<TfrmEmp&>(f);
        EXPECT_TRUE(tela.EmReparo());
        EXPECT_FALSE(tela.edtCNPJ->isReadOnly());
        tela.edtCNPJ->setText(CNPJValido);
        tela.cmdConfirmarClick();
        return tela.result();
    });
    EXPECT_TRUE(VerificaEmpresaInicio());
    EXPECT_EQ(fins_, 0);
    EXPECT_EQ(Config("PRO_CNPJ"), CNPJValido);
    EXPECT_EQ(CNPJEmpresa.trimmed(), CNPJValido);
    EXPECT_EQ(UFEmpresa.trimmed(), "BA");
}

// A company registered since July 2026: its CNPJ typed in lower case goes in upper case, is accepted,
// stored with its letters, and the next start lets the company in without its screen.
TEST_F(TelaEmpresa, InicioComCnpjAlfanumericoDigitadoEmMinusculas) {
    ExecutaTeste("update CONFIG set PRO_CNPJ=''");
    CNPJEmpresa.clear();
    InstalaInterceptadorFormularios([&](QDialog& f, const QString&) {
        auto& tela = static_cast<TfrmEmp&>(f);
        EXPECT_TRUE(tela.EmReparo());
        tela.show();
        tela.activateWindow();
        tela.edtCNPJ->setFocus();
        tela.edtCNPJ->setCursorPosition(0);
        for (const QChar c : QStringLiteral("zb4k7q2w000103")) {
            QKeyEvent tecla(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(tela.edtCNPJ, &tecla);
        }
        EXPECT_EQ(tela.edtCNPJ->text(), "ZB.4K7.Q2W/0001-03");
        tela.cmdConfirmarClick();
        return tela.result();
    });
    EXPECT_TRUE(VerificaEmpresaInicio());
    EXPECT_EQ(fins_, 0);
    EXPECT_EQ(Config("PRO_CNPJ"), "ZB4K7Q2W000103");
    EXPECT_EQ(CNPJEmpresa.trimmed(), "ZB4K7Q2W000103");
    InstalaInterceptadorFormularios([](QDialog&, const QString& nome) {
        ADD_FAILURE() << "abriu " << nome.toStdString();
        return 0;
    });
    EXPECT_TRUE(VerificaEmpresaInicio());
}

TEST_F(TelaEmpresa, InicioComIdentidadeValidaNaoAbreTela) {
    InstalaInterceptadorFormularios([](QDialog&, const QString& nome) {
        ADD_FAILURE() << "abriu " << nome.toStdString();
        return 0;
    });
    EXPECT_TRUE(VerificaEmpresaInicio());
}

TEST(TelaSobre, MostraVersaoETelefoneDaSessao) {
    const QDate antes = DataVersao;
    const QString telefone = TelefoneSuporte;
    DataVersao = QDate(2024, 3, 5);
    TelefoneSuporte = QStringLiteral("(21) 2620-0000");
    {
        TfrmSobre tela;
        EXPECT_EQ(tela.windowTitle(), "Sobre este Programa");
        EXPECT_EQ(tela.labVersao->text(), "Versão: 05/03/2024");
        EXPECT_EQ(tela.labTelefone->text(), "(21) 2620-0000");
        EXPECT_TRUE(tela.windowFlags() & Qt::FramelessWindowHint);
        tela.cmdFechar->click();
        EXPECT_EQ(tela.result(), QDialog::Accepted);
        tela.grab().save(QDir::temp().filePath("sobre.png"));
    }
    DataVersao = antes;
    TelefoneSuporte = telefone;
}

} // namespace

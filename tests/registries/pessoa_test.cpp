// The persons registry on the test database: the insert panel, the checks of a save in their order,
// loading, the seller and the walk through the last search.
#include "core/formularios.h"
#include "core/frmlocalizacli.h"
#include "core/labeledcombobox.h"
#include "core/localiza.h"
#include "core/reivindica_registro.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "registries/frmpessoa.h"
#include "tests/registries/pessoa_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

const QString CnpjLivre = QStringLiteral("11222333000181");
const QString CnpjOutro = QStringLiteral("45997418000153");
const QString CpfLivre = QStringLiteral("11144477735");
const QString CpfOutro = QStringLiteral("52998224725");

class RegistroPessoas : public Pessoas {
protected:
    // A new legal person on the data panel, the CNPJ typed in the insert panel.
    static void NovaJuridica(TfrmPessoa& f, const QString& cnpj = CnpjLivre) {
        f.cmdNovo1Click();
        f.edtInsertCpfCnpj->setText(cnpj);
    }
    static int Pessoas() { return Contagem("select count(*) from cliente"); }
};

TEST_F(RegistroPessoas, PainelDeInsercaoCompletaSozinhoComOsDadosDaEmpresa) {
    TfrmPessoa f;
    f.cmdNovo1Click();
    EXPECT_FALSE(f.panInsert->isHidden());
    EXPECT_TRUE(f.panBot->isHidden());
    EXPECT_EQ(f.OpcaoFJE(), 1);
    EXPECT_EQ(f.labInsertCpfCnpj->text(), "CNPJ");
    f.edtInsertCpfCnpj->setText(CnpjLivre.left(13));
    EXPECT_EQ(f.acao, u'X') << "13 digits wait for the last one";
    f.edtInsertCpfCnpj->setText(CnpjLivre);

    EXPECT_EQ(f.acao, u'I');
    EXPECT_TRUE(f.panInsert->isHidden());
    EXPECT_FALSE(f.panForm1->isHidden());
    EXPECT_EQ(f.edtPessoa->text(), "JURÍDICA");
    EXPECT_EQ(f.edtCpfCnpj->text(), "11.222.333/0001-81");
    EXPECT_EQ(f.cboPais->currentText(), "BRASIL");
    EXPECT_EQ(f.edtCod_Pais->text(), "1058");
    EXPECT_EQ(f.cboUF->count(), 27);
    EXPECT_EQ(f.cboUF->currentText(), "SP");
    EXPECT_EQ(f.cboCidade->currentText(), "CAMPINAS");
    EXPECT_EQ(f.cboCidade->count(), 2);
    EXPECT_EQ(f.cboDT_CAD->date(), AgoraTeste.date());
    // no birth date assumed: the picker shows blank
    EXPECT_EQ(f.cboDT_ABER->date(), TfrmPessoa::SemNascimento);
    EXPECT_EQ(f.cboDT_ABER->text().trimmed(), "");
    EXPECT_FALSE(f.edtIE->isHidden());
    EXPECT_FALSE(f.edtA->isHidden());
    EXPECT_TRUE(f.edtCodigo->isHidden());
    EXPECT_TRUE(f.cboAtivo->ReadOnly());
    EXPECT_FALSE(f.cmdOk1->isHidden());
    EXPECT_EQ(f.edtLC->text(), "0,00");

    f.cmdInsertCancelaClick();
    EXPECT_EQ(f.acao, u'X');
    EXPECT_TRUE(f.panForm1->isHidden());
    EXPECT_FALSE(f.panBot->isHidden());
}

TEST_F(RegistroPessoas, PainelDeInsercaoRecusaDocumentoInvalidoEAchaOJaCadastrado) {
    InserePessoa({7, "JOAO JA CADASTRADO", CpfLivre});
    TfrmPessoa f;
    f.cmdNovo1Click();
    f.DefineOpcaoFJE(0);
    f.radFJEClick();
    EXPECT_EQ(f.labInsertCpfCnpj->text(), "CPF");
    Roteiro().EsperaMensagem("CPF Inválido.");
    f.edtInsertCpfCnpj->setText("11144477736");
    EXPECT_FALSE(f.panInsert->isHidden());
    EXPECT_EQ(f.acao, u'X');

    Roteiro().EsperaMensagem("Pessoa já cadastrada.");
    f.edtInsertCpfCnpj->setText(CpfLivre);
    EXPECT_EQ(f.acao, u'C');
    EXPECT_EQ(f.edtCodigo->text(), "7");
    EXPECT_EQ(f.edtNome->text(), "JOAO JA CADASTRADO");
    EXPECT_EQ(f.edtPessoa->text(), "FÍSICA");
    EXPECT_EQ(f.labCpfCnpj->text(), "CPF");
    EXPECT_EQ(f.edtCpfCnpj->text(), "111.444.777-35");
    EXPECT_FALSE(f.edtIE->isHidden()) << "a natural person may be a rural producer with a registration";
    EXPECT_TRUE(f.edtIM->isHidden());
    EXPECT_EQ(Pessoas(), 1);
}

TEST_F(RegistroPessoas, EstrangeiroEscolheOPaisOuVoltaAoInicio) {
    {
        Buscas buscas;
        buscas.Responde(u'A', 0);
        TfrmPessoa f;
        f.cmdNovo1Click();
        f.DefineOpcaoFJE(2);
        f.radFJEClick();
        EXPECT_EQ(f.acao, u'X');
        EXPECT_TRUE(f.panInsert->isHidden());
        EXPECT_TRUE(f.panForm1->isHidden());
        EXPECT_EQ(buscas.titulos, QStringList{"Escolha o País:"});
        EXPECT_EQ(buscas.condicoes, QStringList{"select * from ta_pais where codigo<>1058"});
    }
    Buscas buscas;
    buscas.Responde(u'L', 2496);
    TfrmPessoa f;
    f.cmdNovo1Click();
    f.DefineOpcaoFJE(2);
    f.radFJEClick();
    ASSERT_EQ(f.acao, u'I');
    EXPECT_EQ(f.edtPessoa->text(), "ESTRANGEIRO");
    EXPECT_EQ(f.cboPais->count(), 2);
    EXPECT_EQ(f.cboPais->currentText(), "ESTADOS UNIDOS");
    EXPECT_EQ(f.cboUF->currentText(), "EX");
    EXPECT_EQ(f.edtCod_Pais->text(), "2496");
    EXPECT_TRUE(f.edtCpfCnpj->isHidden());
    EXPECT_TRUE(f.cboT->isHidden());

    f.edtNome->setText("JOHN SMITH");
    f.cmdOk1Click();
    EXPECT_EQ(f.acao, u'C');
    const int id = f.edtCodigo->text().toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(
        ColunaPessoa(id, "p_uf||'|'||p_cod_cidade||'|'||p_pais||'|'||p_cod_pais||'|'||p_ie||'|'||p_pfpj"),
        "EX|9999999|ESTADOS UNIDOS|2496|ISENTO|E");
    EXPECT_EQ(ColunaPessoa(id, "coalesce(p_cpf_cnpj,'')"), "");
}

TEST_F(RegistroPessoas, JuridicaIsentaGravadaSoComSim) {
    TfrmPessoa f;
    NovaJuridica(f);
    f.edtNome->setText("ACME D'AVILA \"ALFA\" LTDA");
    f.edtA->setText("ACME");
    f.edtTelDDD->setText("(19)");
    f.edtTel->setText("3232-1010");

    Roteiro().RespondeSN(false, "Tem certeza que esta empresa é  ISENTA (não tem Inscrição Estadual)?");
    f.cmdOk1Click();
    EXPECT_EQ(f.acao, u'I');
    EXPECT_EQ(f.edtIE->text(), "ISENTO");
    EXPECT_EQ(Pessoas(), 0);
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().back()), "Não");

    Roteiro().RespondeSN(true, "ISENTA");
    f.cmdOk1Click();
    ASSERT_EQ(f.acao, u'C');
    const int id = f.edtCodigo->text().toInt();
    // The writer turns the quotes into blanks.
    EXPECT_EQ(ColunaPessoa(id, "p_nome"), "ACME D AVILA  ALFA  LTDA");
    EXPECT_EQ(ColunaPessoa(id, "p_cpf_cnpj||'|'||p_ie||'|'||p_pfpj||'|'||p_ativo||'|'||p_cod_cidade"),
              "11222333000181|ISENTO|J|S|3509502");
    EXPECT_EQ(ColunaPessoa(id, "p_tel_ddd||'|'||p_tel_num"), "19|32321010");
    EXPECT_EQ(Valor(QStringLiteral("select p_dt_aber from cliente where p_id=%1").arg(id)).toDate(),
              AgoraTeste.date());
    EXPECT_EQ(f.edtTel->text(), "32321010");
    EXPECT_TRUE(f.labUsuC->text().startsWith("Usuário que cadastrou: 1 - "))
        << f.labUsuC->text().toStdString();
}

// The area code stays apart from the number, every digit typed is kept, and a phone that can't be
// one is refused before anything is written.
TEST_F(RegistroPessoas, TelefoneGuardaDDDApartadoESemPerderDigitos) {
    const struct {
        const char *ddd, *numero, *campo, *gravado, *recusa;
    } casos[] = {
        {"11", "3333abc4444", "tel", "11|33334444", ""},
        {"(011)", "9 8765-4321", "tel", "11|987654321", ""},
        {"", "(71) 3333-4444", "cel", "71|33334444", ""},
        {"", "", "fax", "|", ""},
        {"11", "3333444", "tel", "",
         "Telefone inválido: informe o DDD com 2 dígitos e o número com 8 ou 9 dígitos."},
        {"1", "33334444", "fax", "",
         "Fax inválido: informe o DDD com 2 dígitos e o número com 8 ou 9 dígitos."},
        {"11", "", "cel", "", "Celular inválido: informe o DDD com 2 dígitos e o número com 8 ou 9 dígitos."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.numero);
        Executa("delete from cliente");
        TfrmPessoa f;
        NovaJuridica(f);
        f.edtNome->setText("EMPRESA FONE LTDA");
        f.edtIE->setText("ISENTO");
        const QString campo = QLatin1String(c.campo);
        QLineEdit* ddd = campo == "tel" ? f.edtTelDDD : campo == "fax" ? f.edtFaxDDD : f.edtCelDDD;
        QLineEdit* numero = campo == "tel" ? f.edtTel : campo == "fax" ? f.edtFax : f.edtCel;
        ddd->setText(QString::fromUtf8(c.ddd));
        numero->setText(QString::fromUtf8(c.numero));
        Roteiro().RespondeSN(true, "ISENTA");
        if (*c.recusa) Roteiro().EsperaMensagem(QString::fromUtf8(c.recusa));
        f.cmdOk1Click();
        EXPECT_FALSE(Roteiro().Pendentes());
        if (*c.recusa) {
            EXPECT_EQ(Pessoas(), 0);
            EXPECT_EQ(f.acao, u'I');
        } else {
            ASSERT_EQ(f.acao, u'C');
            EXPECT_EQ(
                ColunaPessoa(f.edtCodigo->text().toInt(),
                             QStringLiteral("coalesce(p_%1_ddd,'')||'|'||coalesce(p_%1_num,'')").arg(campo)),
                QString::fromLatin1(c.gravado));
        }
        Roteiro().Limpa();
    }
}

TEST_F(RegistroPessoas, ConferenciasNaOrdemCadaUmaComSuaMensagem) {
    InserePessoa({7, "OUTRA EMPRESA", CnpjOutro});
    struct Caso {
        const char* nome;
        std::function<void(TfrmPessoa&)> digita;
        QString mensagem;
    };
    const Caso casos[] = {
        {"nome vazio antes de tudo",
         [](TfrmPessoa& f) {
             f.edtNome->setText("  ");
             f.cboCidade->setEditText("NENHUMA");
             f.edtLC->setText("-1");
         },
         "O preenchimento do campo Nome / Empresa é obrigatório."},
        {"cidade inexistente antes do documento",
         [](TfrmPessoa& f) {
             f.cboCidade->setEditText("Nárnia");
             f.edtCpfCnpj->setText("123");
         },
         "Cidade \"NARNIA\" inexistente em \"SP\"."},
        {"cidade de outro estado", [](TfrmPessoa& f) { f.cboCidade->setEditText("RIO DE JANEIRO"); },
         "Cidade \"RIO DE JANEIRO\" inexistente em \"SP\"."},
        {"cnpj invalido", [](TfrmPessoa& f) { f.edtCpfCnpj->setText("11.222.333/0001-82"); },
         "CNPJ Inválido."},
        {"documento vazio", [](TfrmPessoa& f) { f.edtCpfCnpj->clear(); }, "CNPJ Inválido."},
        {"cpf invalido", [](TfrmPessoa& f) { f.edtCpfCnpj->setText("111.444.777-36"); }, "CPF Inválido."},
        {"limite negativo antes da comissao",
         [](TfrmPessoa& f) {
             f.edtLC->setText("-0,01");
             f.edtCV->setText("x");
         },
         "Limíte de Crédito Inválido."},
        {"limite vazio", [](TfrmPessoa& f) { f.edtLC->clear(); }, "Limíte de Crédito Inválido."},
        // A credit limit is money: a fraction of a cent is told, not taken.
        {"limite com fracao de centavo", [](TfrmPessoa& f) { f.edtLC->setText("1.500,005"); },
         MensagemCentavos},
        {"comissao texto", [](TfrmPessoa& f) { f.edtCV->setText("dez"); }, "Comissão do Vendedor Inválida."},
        {"prazo negativo", [](TfrmPessoa& f) { f.edtPD->setText("-3"); }, "Prazo Inválido."},
        {"prazo com decimais", [](TfrmPessoa& f) { f.edtPD->setText("1,5"); }, "Prazo Inválido."},
        {"documento de outra pessoa pela pontuacao",
         [](TfrmPessoa& f) { f.edtCpfCnpj->setText("45.997.418/0001-53"); },
         "Este CNPJ ou CPF já foi definido para o Cliente de código 7."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmPessoa f;
        NovaJuridica(f);
        f.edtNome->setText("NOVA EMPRESA");
        f.edtIE->setText("ISENTO");
        c.digita(f);
        const QString nome = f.edtNome->text();
        const bool pergunta = c.mensagem.startsWith("Limíte") || c.mensagem == MensagemCentavos ||
                              c.mensagem.startsWith("Comissão") || c.mensagem.startsWith("Prazo") ||
                              c.mensagem.startsWith("Este CNPJ");
        if (pergunta) Roteiro().RespondeSN(true, "ISENTA");
        Roteiro().EsperaMensagem(c.mensagem);
        f.cmdOk1Click();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(f.acao, u'I');
        EXPECT_FALSE(f.panForm1->isHidden());
        EXPECT_EQ(f.edtNome->text(), nome);
        EXPECT_TRUE(f.edtCodigo->text().isEmpty());
        EXPECT_EQ(Pessoas(), 1);
        Roteiro().Limpa();
    }
}

TEST_F(RegistroPessoas, InscricaoEstadualRecusadaPelaConferenciaDoEstado) {
    TfrmPessoa f;
    NovaJuridica(f);
    f.edtNome->setText("EMPRESA COM IE");
    f.edtIE->setText("123.456");
    Roteiro().EsperaMensagem();
    f.cmdOk1Click();
    EXPECT_EQ(f.edtIE->text(), "123456") << "normalised before the check";
    EXPECT_EQ(f.acao, u'I');
    EXPECT_EQ(Pessoas(), 0);
}

// A rural producer is a natural person with a state registration (the note import and the recipient
// dialog record it). The screen hid and emptied it, so any save of the person, a new phone say, wiped the
// registration, and the next note to the producer went out as to a non-contributor.
TEST_F(RegistroPessoas, ProdutorRuralComCpfGuardaAInscricaoEstadual) {
    const struct {
        const char* nome;
        const char* guardada; // P_IE before the change
        const char* digitada; // typed over it; nullptr keeps what was loaded
        bool grava;
        const char* depois; // P_IE after the save
    } casos[] = {
        {"inscrição carregada e mantida", "110042490114", nullptr, true, "110042490114"},
        {"inscrição digitada com ponto", "ISENTO", "110042490.114", true, "110042490114"},
        {"isento continua isento", "ISENTO", nullptr, true, "ISENTO"},
        {"inscrição que o estado não aceita", "ISENTO", "123456", false, "ISENTO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("delete from cliente");
        InserePessoa({9, "PRODUTOR RURAL", CpfLivre});
        Executa(QStringLiteral("update cliente set p_ie='%1' where p_id=9").arg(QLatin1String(c.guardada)));
        Buscas buscas;
        buscas.Responde(u'L', 9);
        TfrmPessoa f;
        f.cmdConsClick();
        ASSERT_EQ(f.acao, u'C');
        EXPECT_EQ(f.edtIE->text(), QLatin1String(c.guardada));
        f.cmdModificar1Click();
        ASSERT_EQ(f.acao, u'A');
        EXPECT_FALSE(f.edtIE->isReadOnly());
        f.edtNome->setText("PRODUTOR RURAL DA SILVA");
        if (c.digitada) f.edtIE->setText(QLatin1String(c.digitada));
        if (!c.grava) Roteiro().EsperaMensagem();
        f.cmdOk1Click();
        EXPECT_EQ(f.acao, c.grava ? u'C' : u'A');
        EXPECT_EQ(ColunaPessoa(9, "p_ie"), QLatin1String(c.depois));
        EXPECT_EQ(ColunaPessoa(9, "p_nome"),
                  c.grava ? QStringLiteral("PRODUTOR RURAL DA SILVA") : QStringLiteral("PRODUTOR RURAL"));
        Roteiro().Limpa();
    }
}

TEST_F(RegistroPessoas, CidadeComAcentoEMinusculaGravadaComoNaTabela) {
    TfrmPessoa f;
    f.cmdNovo1Click();
    f.DefineOpcaoFJE(0);
    f.radFJEClick();
    f.edtInsertCpfCnpj->setText(CpfLivre);
    ASSERT_EQ(f.acao, u'I');
    EXPECT_EQ(f.edtPessoa->text(), "FÍSICA");
    EXPECT_FALSE(f.edtIE->isHidden());
    EXPECT_FALSE(f.panDT_ABER->isHidden());
    f.edtNome->setText("MARIA");
    f.cboCidade->setEditText(" são paulo ");
    f.cboDT_ABER->setDate(QDate(1980, 5, 17));
    f.cmdOk1Click();
    ASSERT_EQ(f.acao, u'C');
    const int id = f.edtCodigo->text().toInt();
    EXPECT_EQ(ColunaPessoa(id, "p_cidade||'|'||p_cod_cidade||'|'||p_pfpj||'|'||p_ie"),
              "SAO PAULO|3550308|F|ISENTO");
    EXPECT_EQ(Valor(QStringLiteral("select p_dt_aber from cliente where p_id=%1").arg(id)).toDate(),
              QDate(1980, 5, 17));
}

// A new person's birth date is blank, not today: left so, a natural person keeps none and shows blank when
// read again; given, it is kept (a legal person, whose picker is hidden, keeps the registration's date:
// JuridicaIsentaGravadaSoComSim).
TEST_F(RegistroPessoas, NascimentoNaoInformadoFicaEmBranco) {
    TfrmPessoa f;
    f.cmdNovo1Click();
    f.DefineOpcaoFJE(0);
    f.radFJEClick();
    f.edtInsertCpfCnpj->setText(CpfLivre);
    ASSERT_EQ(f.acao, u'I');
    EXPECT_EQ(f.cboDT_ABER->date(), TfrmPessoa::SemNascimento);
    if (const QString pasta = qEnvironmentVariable("ZORB_TESTES_TELAS"); !pasta.isEmpty()) {
        f.show();
        f.grab().save(pasta + QStringLiteral("/pessoa_nova_fisica.png"));
    }
    f.edtNome->setText("SEM NASCIMENTO");
    f.cmdOk1Click();
    ASSERT_EQ(f.acao, u'C');
    const int id = f.edtCodigo->text().toInt();
    const auto nascimento = [id] {
        return Valor(QStringLiteral("select p_dt_aber from cliente where p_id=%1").arg(id));
    };
    EXPECT_TRUE(nascimento().isNull());
    f.cboDT_ABER->setDate(QDate(1980, 5, 17));
    f.cli_consulta = id;
    ASSERT_TRUE(f.CarregaPessoa());
    EXPECT_EQ(f.cboDT_ABER->date(), TfrmPessoa::SemNascimento);
    EXPECT_EQ(f.cboDT_ABER->text().trimmed(), "");
}

TEST_F(RegistroPessoas, InativoGravadoSemConferirDocumentos) {
    InserePessoa({7, "DONO DO CPF", CpfOutro});
    InserePessoa({8, "PESSOA SEM DOCUMENTO", ""});
    Buscas buscas;
    buscas.Responde(u'L', 8);
    TfrmPessoa f;
    f.cmdModificar1Click();
    ASSERT_EQ(f.acao, u'A');
    EXPECT_FALSE(f.cboAtivo->ReadOnly());
    f.cboAtivo->setItemIndex(1);
    f.edtCpfCnpj->setText("111"); // neither CPF nor CNPJ
    f.cmdOk1Click();
    EXPECT_EQ(f.acao, u'C');
    EXPECT_EQ(ColunaPessoa(8, "p_ativo"), "N");
    EXPECT_EQ(f.cboAtivo->Text(), "INATIVO");

    // Inactive, it may even hold a tax id already used.
    buscas.Responde(u'L', 8);
    f.cli_consulta = 0;
    f.edtCodigo->clear();
    f.cmdModificar1Click();
    f.edtCpfCnpj->setText(CpfOutro);
    f.cmdOk1Click();
    EXPECT_EQ(f.acao, u'C');
    EXPECT_EQ(ColunaPessoa(8, "p_cpf_cnpj"), CpfOutro);

    // Active again, the same id is refused with the other person's key.
    f.cmdModificar1Click();
    f.cboAtivo->setItemIndex(0);
    Roteiro().EsperaMensagem("Este CNPJ ou CPF já foi definido para o Cliente de código 7.");
    f.cmdOk1Click();
    EXPECT_EQ(f.acao, u'A');
    EXPECT_EQ(ColunaPessoa(8, "p_ativo"), "N");
}

TEST_F(RegistroPessoas, AlterarGuardaSoOQueMudouEMantemOProprioDocumento) {
    InserePessoa({9, "ANTIGO NOME", CpfLivre});
    Buscas buscas;
    buscas.Responde(u'L', 9);
    TfrmPessoa f;
    f.cmdConsClick();
    ASSERT_EQ(f.acao, u'C');
    EXPECT_TRUE(f.edtNome->isReadOnly());
    EXPECT_TRUE(f.cmdOk1->isHidden());
    EXPECT_EQ(f.labUsuC->text(), "Usuário que cadastrou: NÃO DEFINIDO");
    EXPECT_EQ(f.labUsuA->text(), "Usuário que alterou:  NÃO DEFINIDO");
    f.cmdModificar1Click(); // the shown person, no search
    ASSERT_EQ(f.acao, u'A');
    EXPECT_FALSE(f.edtNome->isReadOnly());
    EXPECT_TRUE(f.edtCpfCnpj->isReadOnly());
    f.edtNome->setText("NOVO NOME");
    f.cmdOk1Click();
    EXPECT_EQ(f.acao, u'C');
    EXPECT_EQ(ColunaPessoa(9, "p_nome||'|'||p_cidade||'|'||usu_id_a"), "NOVO NOME|CAMPINAS|1");
    EXPECT_EQ(Pessoas(), 1);
}

// Who withholds PIS/COFINS at source when paying the company is chosen by the table's words, kept as the
// code the EFD-Contribuições states (F600 field 02), shown again as chosen, and taken back to not stated.
TEST_F(RegistroPessoas, NaturezaDaRetencaoNaFonteEscolhidaPelasPalavrasDaTabela) {
    InserePessoa({10, "CLIENTE QUE RETEM", CpfLivre});
    Buscas buscas;
    buscas.Responde(u'L', 10);
    TfrmPessoa f;
    f.cmdConsClick();
    ASSERT_EQ(f.acao, u'C');
    EXPECT_TRUE(f.cboNatRet->ReadOnly());
    EXPECT_EQ(f.cboNatRet->Text(), "(não informada)");
    const struct {
        int item;
        const char* texto;
        const char* guardado; // empty: NULL
    } casos[] = {
        {3, "03 - Retenção por pessoas jurídicas de direito privado", "03"},
        {1, "01 - Retenção por órgãos, autarquias e fundações federais", "01"},
        {6, "99 - Outras retenções", "99"},
        {0, "(não informada)", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        f.cmdModificar1Click();
        ASSERT_EQ(f.acao, u'A');
        EXPECT_FALSE(f.cboNatRet->ReadOnly());
        f.cboNatRet->setItemIndex(c.item);
        EXPECT_EQ(f.cboNatRet->Text(), QString::fromUtf8(c.texto));
        f.cmdOk1Click();
        EXPECT_EQ(f.acao, u'C');
        EXPECT_EQ(ColunaPessoa(10, "coalesce(p_nat_ret,'')"), c.guardado);
        EXPECT_EQ(f.cboNatRet->Text(), QString::fromUtf8(c.texto));
    }
    if (const QString pasta = qEnvironmentVariable("ZORB_TESTES_TELAS"); !pasta.isEmpty())
        f.grab().save(pasta + QStringLiteral("/pessoa_natureza_retencao.png"));
}

// A nature of withholding stored outside the list (an older release's code) showed as not stated, and saving
// only the e-mail wrote NULL over it. What the user didn't touch stays as stored; choosing another one tells
// him the stored code was not one of the list.
TEST_F(RegistroPessoas, NaturezaDaRetencaoForaDaListaFicaAoGravarOutroCampo) {
    InserePessoa({11, "CLIENTE ANTIGO", CpfLivre});
    ExecutaTeste("update cliente set p_nat_ret='51' where p_id=11");
    Buscas buscas;
    buscas.Responde(u'L', 11);
    TfrmPessoa f;
    f.cmdConsClick();
    ASSERT_EQ(f.acao, u'C');
    EXPECT_EQ(f.cboNatRet->Text(), "(não informada)");
    f.cmdModificar1Click();
    Roteiro().Limpa();
    f.edtEmail->setText("NOVO@CLIENTE.COM");
    f.cmdOk1Click();
    EXPECT_EQ(f.acao, u'C');
    EXPECT_EQ(ColunaPessoa(11, "p_email||'|'||coalesce(p_nat_ret,'')"), "NOVO@CLIENTE.COM|51");
    EXPECT_TRUE(Roteiro().Mostrados().empty()) << Roteiro().Mensagens().join(" | ").toStdString();

    f.cmdModificar1Click();
    f.cboNatRet->setItemIndex(3);
    Roteiro().EsperaMensagem(
        "A natureza da retenção na fonte que estava gravada (\"51\") não é uma das da lista e "
        "foi trocada pela escolhida.");
    f.cmdOk1Click();
    EXPECT_EQ(f.acao, u'C');
    EXPECT_EQ(ColunaPessoa(11, "coalesce(p_nat_ret,'')"), "03");
    EXPECT_FALSE(Roteiro().Pendentes());
}

// The person changed or deleted on another workstation while this one edits it: the later save put the
// values it had read back over the other's change, or wrote a deleted person again. Now it is refused in
// words, nothing written, and the edit stays open.
TEST_F(RegistroPessoas, DuasEstacoesPessoaAlteradaOuApagadaDuranteAEdicaoNaoEhGravadaPorCima) {
    const struct {
        const char* nome;
        std::function<void()> daOutra;
        QString mensagem;
        const char* fica; // p_nome|p_email, empty when gone
        bool buscaDaOutra;
    } casos[] = {
        {"alterada pela tela da outra",
         [] {
             TfrmPessoa g;
             g.cmdConsClick();
             g.cmdModificar1Click();
             g.edtEmail->setText("OUTRA@EMPRESA.COM");
             g.cmdOk1Click();
             EXPECT_EQ(g.acao, u'C');
         },
         MsgRegistroMudouOutraEstacao, "ANTIGO NOME|OUTRA@EMPRESA.COM", true},
        {"apagada", [] { Bdfb->ExecSQL("delete from cliente where p_id=9"); }, MsgRegistroApagadoOutraEstacao,
         "", false},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("delete from cliente");
        InserePessoa({9, "ANTIGO NOME", CpfLivre});
        Buscas buscas;
        buscas.Responde(u'L', 9);
        if (c.buscaDaOutra) buscas.Responde(u'L', 9);
        TfrmPessoa f;
        f.cmdConsClick();
        f.cmdModificar1Click();
        f.edtNome->setText("NOVO NOME");
        outra.Faz(c.daOutra);
        Roteiro().EsperaMensagem(c.mensagem);
        f.cmdOk1Click();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(f.acao, u'A');
        EXPECT_EQ(f.edtNome->text(), "NOVO NOME");
        EXPECT_EQ(Valor("select coalesce(max(p_nome||'|'||coalesce(p_email,'')),'') from cliente").toString(),
                  c.fica);
        Roteiro().Limpa();
    }
}

TEST_F(RegistroPessoas, FalhaDoBancoNaoPassaPorSucessoEMantemODigitado) {
    TfrmPessoa f;
    NovaJuridica(f);
    f.edtNome->setText(QStringLiteral("EMPRESA 漢字"));
    f.edtIE->setText("ISENTO");
    Roteiro().RespondeSN(true, "ISENTA");
    Roteiro().EsperaMensagem(); // the gateway's error
    f.cmdOk1Click();
    EXPECT_EQ(f.acao, u'I');
    EXPECT_FALSE(f.panForm1->isHidden());
    EXPECT_EQ(f.edtNome->text(), QStringLiteral("EMPRESA 漢字"));
    EXPECT_TRUE(f.edtCodigo->text().isEmpty()) << "still a new person";
    EXPECT_EQ(Pessoas(), 0);

    Roteiro().RespondeSN(true, "ISENTA");
    f.edtNome->setText("EMPRESA");
    f.cmdOk1Click();
    EXPECT_EQ(f.acao, u'C');
    EXPECT_EQ(Pessoas(), 1);
}

TEST_F(RegistroPessoas, SemDireitoNaoInsereNemAltera) {
    Direitos.fill(QChar('N'));
    TfrmPessoa f;
    Roteiro().EsperaMensagem("Acesso negado.");
    f.cmdNovo1Click();
    EXPECT_TRUE(f.panInsert->isHidden());
    EXPECT_EQ(f.acao, u'X');
    Roteiro().EsperaMensagem("Acesso negado.");
    f.cmdModificar1Click();
    EXPECT_EQ(f.acao, u'X');
}

TEST_F(RegistroPessoas, AspasNaoEntramPeloTeclado) {
    TfrmPessoa f;
    NovaJuridica(f);
    QTest::keyClicks(f.edtNome, "D'AVILA \"ALFA\"");
    EXPECT_EQ(f.edtNome->text(), "DAVILA ALFA");
    QTest::keyClicks(f.edtEndereco, "rua d'ajuda");
    EXPECT_EQ(f.edtEndereco->text(), "RUA DAJUDA");
}

TEST_F(RegistroPessoas, CadastroNaHoraAbreNoPainelDeInsercao) {
    RegistraFormulario("TfrmPessoa", [] { return std::make_unique<TfrmPessoa>(); });
    bool painel = false;
    InstalaInterceptadorFormularios([&](QDialog& d, const QString&) {
        if (auto* f = qobject_cast<TfrmPessoa*>(&d)) painel = !f->panInsert->isHidden() && f->OpcaoFJE() == 1;
        return 0;
    });
    CadastroPessoaNaHora();
    EXPECT_TRUE(painel);
    Direitos.fill(QChar('N'));
    painel = false;
    Roteiro().EsperaMensagem("Acesso negado.");
    EXPECT_EQ(CadastroPessoaNaHora(), 0);
    EXPECT_FALSE(painel);
}

TEST_F(RegistroPessoas, CadastroPedidoNaBuscaAbreOPainelDeInsercao) {
    Buscas buscas;
    buscas.Responde(u'C', 0);
    TfrmPessoa f;
    f.cmdConsClick();
    EXPECT_FALSE(f.panInsert->isHidden());
    EXPECT_EQ(f.acao, u'X');
    EXPECT_EQ(buscas.titulos, QStringList{"Selecione a Pessoa:"});
}

// A person saved on the registry opened from a search's "Cadastro" is handed back by its key (the
// signal of a new person), and the search that follows, without the button, stands on it; a registry
// closed without saving hands back nobody.
TEST_F(RegistroPessoas, CadastroNaBuscaEntregaAPessoaGravadaEABuscaFicaNela) {
    InserePessoa({901, "AAA PRIMEIRA DA LISTA"});
    InserePessoa({902, "ZZZ ULTIMA DA LISTA"});
    RegistraFormulario("TfrmPessoa", [] { return std::make_unique<TfrmPessoa>(); });
    const std::function<int()> anterior = InstalaCadastroPessoaNova(CadastroPessoaNaHora);
    for (const bool grava : {true, false}) {
        SCOPED_TRACE(grava);
        int buscas = 0, naSegundaBusca = -1, gravada = 0;
        bool botaoNaSegundaBusca = true;
        QList<int> sinais;
        InstalaInterceptadorFormularios([&](QDialog& d, const QString& nome) {
            if (auto* cli = qobject_cast<TfrmLocalizaCli*>(&d)) {
                if (buscas++ == 0) {
                    cli->op = u'C';
                } else {
                    naSegundaBusca = cli->id;
                    botaoNaSegundaBusca = !cli->cmdCadastro->isHidden();
                    cli->op = cli->id > 0 ? u'L' : u'A';
                }
                d.done(QDialog::Accepted);
                return int(QDialog::Accepted);
            }
            auto* p = qobject_cast<TfrmPessoa*>(&d);
            if (!p) {
                ADD_FAILURE() << "unexpected form " << nome.toStdString();
                return 0;
            }
            QObject::connect(p, &TfrmPessoa::PessoaCadastrada, p, [&sinais](int k) { sinais << k; });
            if (!grava) return int(QDialog::Rejected);
            p->edtInsertCpfCnpj->setText(CnpjLivre);
            p->edtNome->setText("NOVA DA BUSCA LTDA");
            Roteiro().RespondeSN(true, "ISENTA");
            p->cmdOk1Click();
            gravada = p->edtCodigo->text().toInt();
            return int(QDialog::Accepted);
        });
        int id = 0;
        const QChar r = LocalizaClienteCadastrando(id, QStringLiteral("a Pessoa:"), QString());
        InstalaInterceptadorFormularios({});
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(buscas, 2);
        EXPECT_FALSE(botaoNaSegundaBusca);
        if (grava) {
            ASSERT_GT(gravada, 0);
            EXPECT_EQ(ColunaPessoa(gravada, "p_nome"), "NOVA DA BUSCA LTDA");
            EXPECT_EQ(sinais, QList<int>{gravada});
            EXPECT_EQ(naSegundaBusca, gravada);
            EXPECT_EQ(r, u'L');
            EXPECT_EQ(id, gravada);
        } else {
            EXPECT_TRUE(sinais.isEmpty());
            EXPECT_EQ(naSegundaBusca, 0);
            EXPECT_EQ(r, u'A');
            EXPECT_EQ(id, 0);
        }
    }
    InstalaCadastroPessoaNova(anterior);
}

TEST_F(RegistroPessoas, VendedorTrocadoSoComDireito) {
    InserePessoa({3, "VENDEDOR UM", CpfOutro, "SP", "S", {}, "C", "S"});
    InserePessoa({4, "VENDEDOR DOIS", "", "SP", "S", {}, "C", "S"});
    InserePessoa({9, "CLIENTE", CpfLivre, "SP", "S", {}, "C", "N", 3});
    Buscas buscas;
    buscas.Responde(u'L', 9);
    TfrmPessoa f;
    f.cmdConsClick();
    EXPECT_EQ(f.edtV->text(), "3");
    EXPECT_EQ(f.edtNV->text(), "VENDEDOR UM");
    f.cmdVClick(); // consultation: nothing
    f.cmdLVClick();
    EXPECT_EQ(f.edtV->text(), "3");

    Direitos.fill(QChar('N'));
    Direitos[2] = u'S';
    f.cmdModificar1Click();
    EXPECT_TRUE(f.edtLC->isReadOnly()) << "credit limit needs right 68";
    Roteiro().EsperaMensagem("Acesso negado.");
    f.cmdVClick();
    EXPECT_EQ(f.edtV->text(), "3");
    f.cmdLVClick();
    EXPECT_TRUE(f.edtV->text().isEmpty());
    buscas.Responde(u'L', 4);
    f.cmdVClick(); // no seller set: no right needed
    EXPECT_EQ(buscas.titulos.last(), "Selecione o Vendedor:");
    EXPECT_EQ(buscas.condicoes.last(), "P_vendedor=\"S\"");
    EXPECT_EQ(f.edtNV->text(), "VENDEDOR DOIS");
    f.cmdOk1Click();
    EXPECT_EQ(ColunaPessoa(9, "p_id_vend"), "4");

    f.cmdModificar1Click();
    f.cmdLVClick();
    f.cmdOk1Click();
    EXPECT_EQ(ColunaPessoa(9, "coalesce(p_id_vend,0)"), "0");
}

TEST_F(RegistroPessoas, AnteriorEProximoAndamPelosAtivosPorNome) {
    InserePessoa({1, "CARLOS"});
    InserePessoa({2, "ANA"});
    InserePessoa({3, "BRUNO", "", "SP", "N"});
    InserePessoa({4, "BEATRIZ"});
    Buscas buscas;
    buscas.Responde(u'L', 2);
    TfrmPessoa f;
    f.cmdConsClick();
    EXPECT_EQ(f.prox_ant, QStringList({"2", "4", "1"}));
    f.cmdAClick();
    EXPECT_EQ(f.edtCodigo->text(), "2");
    f.cmdPClick();
    EXPECT_EQ(f.edtCodigo->text(), "4");
    f.cmdPClick();
    EXPECT_EQ(f.edtCodigo->text(), "1");
    f.cmdPClick();
    EXPECT_EQ(f.edtCodigo->text(), "1");
    EXPECT_EQ(f.edtNome->text(), "CARLOS");
}

TEST_F(RegistroPessoas, EmpresaDoGrupoEscondeOsCamposComerciais) {
    EmpresaDoGrupo = u'S';
    TfrmPessoa f;
    f.FormActivate();
    NovaJuridica(f);
    EXPECT_TRUE(f.edtA->isHidden());
    EXPECT_TRUE(f.edtLC->isHidden());
    EXPECT_TRUE(f.edtV->isHidden());
    EXPECT_TRUE(f.cmdV->isHidden());
    EXPECT_TRUE(f.panD->isHidden());
    EXPECT_FALSE(f.edtIM->isHidden());
}

} // namespace

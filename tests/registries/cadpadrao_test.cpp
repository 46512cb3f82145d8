#include "core/cadpadrao.h"

#include "core/formularios.h"
#include "core/frmtopo.h"
#include "core/reivindica_registro.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "tests/registries/banco_cadastros.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class CadastroPadraoTela : public BancoCadastros {
protected:
    void SetUp() override {
        BancoCadastros::SetUp();
        // GRUPO_MATERIAL and UNIDADE_M are referenced by products.
        EsvaziaTabelas({"materiais", "grupo_material", "unidade_m"});
    }

    static void Grupos(TfrmCadPadrao& f) {
        f.tab = "GRUPO_MATERIAL";
        f.ord = "GMAT_NOME";
        f.cam = {"GMAT_ID", "GMAT_NOME"};
        f.ncam = {"Código", "Nome do Grupo"};
        f.tip = {"INTEGER", "STRING"};
        f.maxl = {"0", "30"};
        f.FormActivate();
    }

    static void Unidades(TfrmCadPadrao& f) {
        f.tab = "UNIDADE_M";
        f.ord = "UN_ID";
        f.cam = {"UN_ID", "UN_NOME"};
        f.ncam = {"Unidade", "Descrição"};
        f.tip = {"STRING", "STRING"};
        f.maxl = {"5", "30"};
        f.FormActivate();
    }

    static void InsereGrupo(TfrmCadPadrao& f, const QString& nome) {
        f.cmdInserirClick();
        f.edtN->setText(nome);
        f.cmdConfirmarClick();
    }
};

TEST_F(CadastroPadraoTela, ArgumentosErradosAvisamSemAbrir) {
    struct Caso {
        QString tabela, titulo;
        QStringList campos, nomes, tipos, tamanhos;
        QString mensagem;
    };
    const QStringList dois = {"A", "B"};
    const Caso casos[] = {
        {"", "Grupos", dois, dois, dois, dois, "Defina tabela."},
        {"GRUPO_MATERIAL", "  ", dois, dois, dois, dois, "Defina tabela."},
        {"GRUPO_MATERIAL", "Grupos", {}, {}, {}, {}, "Defina Campos da tabela."},
        {"GRUPO_MATERIAL", "Grupos", dois, {"A"}, dois, dois, "Defina Campos da tabela."},
        {"GRUPO_MATERIAL", "Grupos", {"A"}, {"A"}, {"A"}, {"A"}, "Defina Campos da tabela."},
        {"GRUPO_MATERIAL",
         "Grupos",
         {"A", "B", "C"},
         {"A", "B", "C"},
         {"A", "B", "C"},
         {"A", "B", "C"},
         "Esse módulo não está preparado para esse número de campos."},
    };
    bool abriu = false;
    InstalaInterceptadorFormularios([&](QDialog&, const QString&) {
        abriu = true;
        return 0;
    });
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        Roteiro().EsperaMensagem(c.mensagem);
        CadastroPadrao(c.tabela, c.titulo, "B", c.campos, c.nomes, c.tipos, c.tamanhos);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_FALSE(abriu);
}

TEST_F(CadastroPadraoTela, UnidadesAbremComTituloELista) {
    Executa("insert into unidade_m(un_id,un_nome) values('UN','UNIDADE')");
    QString cabecalho;
    int linhas = -1;
    QString nome;
    InstalaInterceptadorFormularios([&](QDialog& form, const QString& n) {
        nome = n;
        auto& f = dynamic_cast<TfrmCadPadrao&>(form);
        cabecalho = f.frmTopo->labTopo->text();
        f.FormActivate();
        linhas = f.Linhas();
        return 0;
    });
    CadastroUnidades();
    EXPECT_EQ(nome, "frmCadPadrao");
    EXPECT_EQ(cabecalho, "  Cadastro de Unidades de Medida");
    EXPECT_EQ(linhas, 1);
}

TEST_F(CadastroPadraoTela, TabelaVaziaPropoeChave1EAlterarNadaFaz) {
    TfrmCadPadrao f;
    Grupos(f);
    EXPECT_EQ(f.Linhas(), 0);
    f.cmdAlterarClick();
    EXPECT_TRUE(f.pan->isHidden());
    EXPECT_TRUE(f.op.isNull());
    f.cmdInserirClick();
    EXPECT_EQ(f.edtC->text(), "1");
    EXPECT_EQ(f.op, u'I');
    EXPECT_FALSE(f.pan->isHidden());
    EXPECT_TRUE(f.panB->isHidden());
}

TEST_F(CadastroPadraoTela, GrupoInseridoAlteradoERepetidoRecusado) {
    TfrmCadPadrao f;
    Grupos(f);
    InsereGrupo(f, "FERRAGENS");
    InsereGrupo(f, "TINTAS");
    EXPECT_EQ(Contagem("select count(*) from grupo_material"), 2);
    EXPECT_EQ(Valor("select gmat_nome from grupo_material where gmat_id=2").toString(), "TINTAS");
    EXPECT_EQ(f.DescricaoAtual(), "TINTAS"); // positioned on the last row
    EXPECT_TRUE(f.pan->isHidden());

    // The same name again is refused and the panel stays open.
    f.cmdInserirClick();
    f.edtN->setText(" TINTAS ");
    Roteiro().EsperaMensagem("Registro repetido.");
    f.cmdConfirmarClick();
    EXPECT_FALSE(f.pan->isHidden());
    EXPECT_EQ(Contagem("select count(*) from grupo_material"), 2);
    f.cmdCancelarClick();
    EXPECT_TRUE(f.pan->isHidden());
    EXPECT_FALSE(f.panB->isHidden());

    // Its own current name is no repetition; another group's name is.
    f.grd->setCurrentIndex(f.grd->model()->index(0, 0));
    ASSERT_EQ(f.DescricaoAtual(), "FERRAGENS");
    f.cmdAlterarClick();
    EXPECT_EQ(f.edtC->text(), "1");
    EXPECT_EQ(f.edtN->text(), "FERRAGENS");
    f.cmdConfirmarClick();
    EXPECT_TRUE(f.pan->isHidden());
    f.cmdAlterarClick();
    f.edtN->setText("TINTAS");
    Roteiro().EsperaMensagem("Registro repetido.");
    f.cmdConfirmarClick();
    f.edtN->setText("FERRAMENTAS");
    f.cmdConfirmarClick();
    EXPECT_EQ(Valor("select gmat_nome from grupo_material where gmat_id=1").toString(), "FERRAMENTAS");
    EXPECT_EQ(f.ChaveAtual(), "1");
}

TEST_F(CadastroPadraoTela, DescricaoVaziaPedePreenchimento) {
    TfrmCadPadrao f;
    Grupos(f);
    f.cmdInserirClick();
    f.edtN->setText("   ");
    Roteiro().EsperaMensagem("O preenchimento do campo Nome do Grupo é obrigatório.");
    f.cmdConfirmarClick();
    EXPECT_FALSE(f.pan->isHidden());
    EXPECT_EQ(Contagem("select count(*) from grupo_material"), 0);
}

TEST_F(CadastroPadraoTela, ChaveInteiraSorteadaDeNovoAoConfirmar) {
    TfrmCadPadrao f;
    Grupos(f);
    f.cmdInserirClick();
    EXPECT_EQ(f.edtC->text(), "1");
    Executa("insert into grupo_material(gmat_id,gmat_nome) values(1,'OUTRA ESTACAO')");
    f.edtN->setText("MADEIRAS");
    f.cmdConfirmarClick();
    EXPECT_EQ(Valor("select gmat_nome from grupo_material where gmat_id=2").toString(), "MADEIRAS");
}

TEST_F(CadastroPadraoTela, AspasDaDescricaoNaoAlcancamOComando) {
    TfrmCadPadrao f;
    Grupos(f);
    InsereGrupo(f, "D'AGUA\" OR 1=1");
    EXPECT_EQ(Valor("select gmat_nome from grupo_material where gmat_id=1").toString(), "DAGUA OR 1=1");
}

// Text the database can't keep is refused before the statement, naming the field; the whole code page
// of the database goes in and comes back as typed.
TEST_F(CadastroPadraoTela, TextoForaDoBancoRecusadoPeloNomeDoCampo) {
    const struct {
        const char* nome;
        QString texto;
        const char* mensagem;
    } casos[] = {
        {"nulo", QString("TINTA") + QChar(u'\0') + "S", "O campo Nome do Grupo contém o caractere nulo"},
        {"emoji", QString::fromUtf8("TINTAS \xF0\x9F\x8E\xA8"),
         "O campo Nome do Grupo contém o caractere \"\xF0\x9F\x8E\xA8\" (U+1F3A8)"},
        {"fora do Windows-1252", QString::fromUtf8("A\xC4\x80"), "contém o caractere \"\xC4\x80\" (U+0100)"},
        {"controle C1", QString("A") + QChar(0x81), "(U+0081)"},
    };
    TfrmCadPadrao f;
    Grupos(f);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        f.cmdInserirClick();
        f.edtN->setText(c.texto);
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        f.cmdConfirmarClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_TRUE(
            Roteiro().Mensagens().last().endsWith("que o banco de dados não aceita. Nada foi gravado."));
        EXPECT_FALSE(f.pan->isHidden()) << "the typing stays for mending";
        EXPECT_EQ(Contagem("select count(*) from grupo_material"), 0);
        f.cmdCancelarClick();
        Roteiro().Limpa();
    }
    const QString todo = QString::fromUtf8(
        "\xE2\x82\xAC\xE2\x80\x94\xC5\x92\xC5\xA0\xE2\x84\xA2 a\xC3\xA7\xC3\xA3o \xC2\xA0\xC3\xBF");
    InsereGrupo(f, todo);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Valor("select gmat_nome from grupo_material").toString(), todo);
}

TEST_F(CadastroPadraoTela, CodigoDigitadoDaUnidade) {
    struct Caso {
        QString digitado;
        bool aceito;
    };
    const Caso casos[] = {
        {"ABCDEF", false},                                // six letters, the column holds five
        {"CX", true},      {"PCTE", true}, {"M-2", true}, // two letters and digits
        {" -- ", false},   {"", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado.toStdString());
        TfrmCadPadrao f;
        Unidades(f);
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, c.digitado, "Informe o campo Unidade:");
        if (!c.aceito) Roteiro().EsperaMensagem("Campo inválido.");
        f.cmdInserirClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(f.pan->isHidden(), !c.aceito);
        if (c.aceito) {
            EXPECT_EQ(f.edtC->text(), c.digitado);
            f.edtN->setText("DESCRICAO " + c.digitado);
            f.cmdConfirmarClick();
            EXPECT_EQ(Valor("select un_nome from unidade_m where un_id='" + c.digitado + "'").toString(),
                      "DESCRICAO " + c.digitado);
        }
    }
}

TEST_F(CadastroPadraoTela, PerguntaCanceladaNadaFaz) {
    TfrmCadPadrao f;
    Unidades(f);
    Roteiro().Cancela(TipoDialogo::PedeTexto);
    f.cmdInserirClick();
    EXPECT_TRUE(f.pan->isHidden());
    EXPECT_TRUE(f.op.isNull());
}

TEST_F(CadastroPadraoTela, ChaveDigitadaExistenteRecusadaPeloBanco) {
    Executa("insert into unidade_m(un_id,un_nome) values('KG','QUILO')");
    TfrmCadPadrao f;
    Unidades(f);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "KG");
    f.cmdInserirClick();
    f.edtN->setText("QUILOGRAMA");
    Roteiro().EsperaMensagem(); // the gateway's message
    // The screen's slot wrapper ends the abandoned action.
    f.cmdConfirmar->click();
    EXPECT_FALSE(f.pan->isHidden());
    EXPECT_EQ(Valor("select un_nome from unidade_m where un_id='KG'").toString(), "QUILO");
}

// A row changed or deleted on another workstation while this one edits it: the edit is not written over
// it, the user is told and the panel stays open.
TEST_F(CadastroPadraoTela, DuasEstacoesDescricaoMudadaOuApagadaDuranteAAlteracaoNaoEhGravadaPorCima) {
    const struct {
        const char* daOutra;
        QString mensagem;
        const char* fica; // the group's name, empty when gone
    } casos[] = {
        {"update grupo_material set gmat_nome='PARAFUSOS' where gmat_id=1", MsgRegistroMudouOutraEstacao,
         "PARAFUSOS"},
        {"delete from grupo_material where gmat_id=1", MsgRegistroApagadoOutraEstacao, ""},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.daOutra);
        Executa("delete from grupo_material");
        Executa("insert into grupo_material(gmat_id,gmat_nome) values(1,'FERRAGENS')");
        TfrmCadPadrao f;
        Grupos(f);
        f.cmdAlterarClick();
        f.edtN->setText("FERRAMENTAS");
        outra.Faz([sql = QString(c.daOutra)] { Bdfb->ExecSQL(sql); });
        Roteiro().EsperaMensagem(c.mensagem);
        f.cmdConfirmarClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_FALSE(f.pan->isHidden());
        EXPECT_EQ(Valor("select coalesce(max(gmat_nome),'') from grupo_material").toString(), c.fica);
        Roteiro().Limpa();
    }
}

} // namespace

// The users screen on the real schema: checks, stores, rights, filter, search and who may write.
#include "core/formularios.h"
#include "core/frmlocaliza2.h"
#include "core/labeledcombobox.h"
#include "core/relogio_empresa.h"
#include "core/zorbdbgrid.h"
#include "shell/senhas_usuario.h"
#include "shell/usuarios.h"
#include "tests/shell/usuarios_apoio.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QValidator>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace usuarios_teste;

namespace {

// The row was stamped after the test created it.
const QString Atualizado = "iif(USU_DH_ATUALIZA>'1/1/2024','S','N')";

QString Todos(QChar c) {
    return QString(QuantidadeDireitos, c);
}

class TelaUsuarios : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBanco();
        msgAntes_ = MsgSemAcesso;
        MsgSemAcesso = SemAcesso;
    }
    void TearDown() override { MsgSemAcesso = msgAntes_; }

    static void Preenche(TfrmUsu& tela, const QString& nome, const QString& login, const QString& senha,
                         const QString& confirmacao) {
        tela.edtNome->setText(nome);
        tela.edtLogin->setText(login);
        tela.edtSenha->setText(senha);
        tela.edtConfirma->setText(confirmacao);
    }
    static bool DadosAbertos(const TfrmUsu& tela) {
        return !tela.pan->isHidden() && tela.panLista->isHidden();
    }
    static bool DireitosAbertos(const TfrmUsu& tela) { return tela.paginas->currentWidget() == tela.panA; }

private:
    QString msgAntes_;
};

// Active administrators other than this test's users lose the right while it runs, so that "the only
// active administrator" depends on the test's users alone.
class SoAdministradoresDoTeste {
public:
    SoAdministradoresDoTeste() {
        QSqlQuery q(BancoTeste().FDCon);
        q.exec("select USU_ID from USUARIO where USU_ADM='S' and USU_ID not between 7000 and 7999");
        while (q.next())
            ids_ << q.value(0).toString();
        if (!ids_.isEmpty())
            ExecutaTeste("update USUARIO set USU_ADM='N' where USU_ID in (" + ids_.join(',') + ")");
    }
    ~SoAdministradoresDoTeste() {
        if (!ids_.isEmpty())
            ExecutaTeste("update USUARIO set USU_ADM='S' where USU_ID in (" + ids_.join(',') + ")");
    }

private:
    QStringList ids_;
};

} // namespace

TEST_F(TelaUsuarios, ConfirmarVerificaNaOrdemComUmaMensagemEOFocoNoCampo) {
    CriaUsuario({7001, "OUTRO", "TUOUTRO"});
    const QByteArray senhaObrigatoria = MsgSenhaObrigatoria.toUtf8();
    struct Caso {
        const char* nome;
        const char* login;
        const char* senha;
        const char* confirmacao;
        const char* mensagem;
        const char* foco;
    } casos[] = {
        {"", "", "A", "B", "O preenchimento do campo Nome do Usuário é obrigatório.", "edtNome"},
        {"   ", "TUNOVO", "", "", "O preenchimento do campo Nome do Usuário é obrigatório.", "edtNome"},
        {"FULANO", "  ", "A", "B", "O preenchimento do campo Login é obrigatório.", "edtLogin"},
        {"FULANO", "TUNOVO", "ABC", "ABD", "A senha não confere.", "edtConfirma"},
        {"FULANO", "TUNOVO", "", "X", "A senha não confere.", "edtConfirma"},
        {"FULANO", "tuoutro", "", "", "Esse Login já pertence a outro usuário.", "edtLogin"},
        {"FULANO", "TUNOVO", " ", " ", senhaObrigatoria.constData(), "edtSenha"},
    };
    TfrmUsu tela;
    tela.show();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.nome) + "/" + caso.login + "/" + caso.senha + "/" + caso.confirmacao);
        tela.cmdInserirClick();
        Preenche(tela, caso.nome, caso.login, caso.senha, caso.confirmacao);
        Roteiro().EsperaMensagem(caso.mensagem);
        tela.cmdConfirmarClick();
        EXPECT_EQ(Roteiro().Mensagens(), QStringList{caso.mensagem});
        ASSERT_NE(tela.focusWidget(), nullptr);
        EXPECT_EQ(tela.focusWidget()->objectName(), caso.foco);
        EXPECT_TRUE(DadosAbertos(tela));
        EXPECT_EQ(tela.op, u'I');
        EXPECT_EQ(tela.edtNome->text(), caso.nome);
        EXPECT_EQ(ValorTeste("select count(*) from USUARIO where USU_ID between 7000 and 7999").toInt(), 1);
        Roteiro().Limpa();
        tela.cmdCancelarClick();
    }
}

TEST_F(TelaUsuarios, EnterNoPainelConfirmaUmaVezEEscSoFechaOPainel) {
    TfrmUsu tela;
    tela.show();
    tela.cmdInserirClick();
    Preenche(tela, "FULANO", "", "", "");
    Roteiro().EsperaMensagem("Login");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(tela.edtNome, &enter);
    EXPECT_EQ(Roteiro().Mensagens().size(), 1);

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(tela.edtNome, &esc);
    EXPECT_FALSE(DadosAbertos(tela));
    EXPECT_TRUE(tela.isVisible());
}

TEST_F(TelaUsuarios, InserirGravaComAChaveDoMomentoSemNenhumDireito) {
    TfrmUsu tela;
    tela.cmdInserirClick();
    ASSERT_TRUE(DadosAbertos(tela));
    EXPECT_EQ(tela.op, u'I');
    const int mostrado = tela.edtCodigo->text().toInt();
    // A key from the generator: past every user there is.
    EXPECT_GT(mostrado, ValorTeste("select coalesce(max(USU_ID),0) from USUARIO").toInt());
    EXPECT_EQ(tela.cboAtivo->Text(), "SIM");
    EXPECT_EQ(tela.cboTipo->ItemIndex(), 0);

    // Another workstation takes the key shown meanwhile.
    CriaUsuario({mostrado, "OUTRA ESTACAO", "TUOUTRA"});
    Preenche(tela, "  joão da silva ", " tunovo ", "ab1", "ab1 ");
    tela.cboAtivo->setItemIndex(1);
    tela.cboTipo->setItemIndex(2);
    const QDateTime antes = AgoraEmpresa().addSecs(-60);
    tela.cmdConfirmarClick();

    const int id = mostrado + 1;
    EXPECT_EQ(Coluna(id, "USU_NOME"), "JOÃO DA SILVA");
    EXPECT_EQ(Coluna(id, "USU_LOGIN"), "TUNOVO");
    EXPECT_TRUE(SenhaEmHash(Coluna(id, "USU_SENHA")));
    EXPECT_TRUE(ConfereSenhaUsuario("AB1", Coluna(id, "USU_SENHA")));
    EXPECT_EQ(Coluna(id, "USU_ATIVO"), "N");
    EXPECT_EQ(Coluna(id, "USU_TIPO"), "2");
    EXPECT_GE(ValorTeste(QString("select USU_DH_ATUALIZA from USUARIO where USU_ID=%1").arg(id)).toDateTime(),
              antes);
    EXPECT_EQ(DireitosGravados(id), Todos('N'));

    EXPECT_FALSE(DadosAbertos(tela));
    EXPECT_TRUE(tela.op.isNull());
    EXPECT_EQ(tela.UsuarioSelecionado(), id); // the list's last row
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

// An empty password used to be stored, and such a user could never sign in: the logon takes an empty
// password for "cancel". An active user is saved only with one; an inactive one signs in nowhere anyway.
TEST_F(TelaUsuarios, SenhaGravadaAparadaEmMaiusculasEVaziaRecusada) {
    struct Caso {
        const char* senha;
        const char* confirmacao;
        const char* gravada; // empty: refused
    } casos[] = {{"", "", ""},
                 {" ", "", ""},
                 {" x1 ", "X1", "X1"},
                 {"abcde", "ABCDE", "ABCDE"},
                 // The fields took five characters.
                 {"senha123", "SENHA123", "SENHA123"}};
    TfrmUsu tela;
    tela.show();
    int n = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.senha);
        const QString login = QString("TUSEN%1").arg(++n);
        tela.cmdInserirClick();
        Preenche(tela, "SENHAS", login, caso.senha, caso.confirmacao);
        if (*caso.gravada == '\0') Roteiro().EsperaMensagem(MsgSenhaObrigatoria);
        tela.cmdConfirmarClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        if (*caso.gravada == '\0') {
            EXPECT_TRUE(DadosAbertos(tela));
            EXPECT_EQ(tela.focusWidget(), tela.edtSenha);
            tela.cmdCancelarClick();
        }
        const QString guardada =
            ValorTeste("select USU_SENHA from USUARIO where USU_LOGIN='" + login + "'").toString().trimmed();
        if (*caso.gravada == '\0') {
            EXPECT_EQ(ValorTeste("select count(*) from USUARIO where USU_LOGIN='" + login + "'").toInt(), 0);
        } else {
            EXPECT_TRUE(SenhaEmHash(guardada)) << guardada.toStdString();
            EXPECT_TRUE(ConfereSenhaUsuario(caso.gravada, guardada));
            EXPECT_FALSE(ConfereSenhaUsuario(QString(caso.gravada) + "Z", guardada));
        }
    }
}

TEST_F(TelaUsuarios, TextoComAspasNaoMudaOComandoELoginESenhaRecusamAspas) {
    TfrmUsu tela;
    tela.cmdInserirClick();
    Preenche(tela, "D'ÁVILA \"X\" ' or 1=1", "TUASPA", "S1", "S1");
    tela.cmdConfirmarClick();
    EXPECT_EQ(ValorTeste("select USU_NOME from USUARIO where USU_LOGIN='TUASPA'").toString().trimmed(),
              "DÁVILA X  OR 1=1");

    for (QLineEdit* entrada : {tela.edtLogin, tela.edtSenha, tela.edtConfirma}) {
        for (QString texto : {"A'B", "A\"B", "A`B", "A\u00B4B"}) {
            int posicao = 0;
            EXPECT_EQ(entrada->validator()->validate(texto, posicao), QValidator::Invalid)
                << entrada->objectName().toStdString() << " " << texto.toStdString();
        }
    }
}

TEST_F(TelaUsuarios, AlterarTrazALinhaEMantemOProprioLoginMasNaoODeOutro) {
    CriaUsuario({7001, "MARIA", "TUMARIA", "XY", "S", 1});
    CriaUsuario({7002, "JOSE", "TUJOSE", "", "~", 2});
    TfrmUsu tela;

    tela.PosicionaUsuario(7001);
    tela.cmdAlterarClick();
    ASSERT_TRUE(DadosAbertos(tela));
    EXPECT_EQ(tela.op, u'A');
    EXPECT_EQ(tela.edtCodigo->text(), "7001");
    EXPECT_EQ(tela.edtNome->text(), "MARIA");
    EXPECT_EQ(tela.edtLogin->text(), "TUMARIA");
    // The stored password is never shown; left empty, it stays as it was.
    EXPECT_EQ(tela.edtSenha->text(), "");
    EXPECT_EQ(tela.edtConfirma->text(), "");
    EXPECT_EQ(tela.cboAtivo->Text(), "SIM");
    EXPECT_EQ(tela.cboTipo->ItemIndex(), 1);
    tela.edtNome->setText("MARIA SOUZA");
    tela.cmdConfirmarClick();
    EXPECT_EQ(Coluna(7001, "USU_NOME"), "MARIA SOUZA");
    EXPECT_EQ(Coluna(7001, "USU_LOGIN"), "TUMARIA");
    EXPECT_TRUE(ConfereSenhaUsuario("XY", Coluna(7001, "USU_SENHA")));
    EXPECT_NE(Coluna(7001, "USU_DH_ATUALIZA"), Coluna(7002, "USU_DH_ATUALIZA"));
    EXPECT_FALSE(DadosAbertos(tela));
    EXPECT_EQ(tela.UsuarioSelecionado(), 7001);

    tela.PosicionaUsuario(7002);
    tela.cmdAlterarClick();
    EXPECT_EQ(tela.cboAtivo->Text(), "NÃO"); // NULL is not 'S'
    EXPECT_EQ(tela.cboTipo->ItemIndex(), 2);
    tela.edtLogin->setText("TUMARIA");
    Roteiro().EsperaMensagem("Esse Login já pertence a outro usuário.");
    tela.cmdConfirmarClick();
    EXPECT_TRUE(DadosAbertos(tela));
    EXPECT_EQ(Coluna(7002, "USU_LOGIN"), "TUJOSE");
}

// Two workstations change the same user: the later save writes only what its user changed, so the
// other's fields stay; the same field changed on both, or the user deleted, is refused in words and
// nothing of the later save is written.
TEST_F(TelaUsuarios, DuasEstacoesAlteramOMesmoUsuario) {
    const struct {
        const char* nome;
        const char* daOutra;
        std::function<void(TfrmUsu&)> desta;
        const char* recusa; // empty: saved
        const char* fica;   // USU_NOME|USU_LOGIN|USU_ATIVO|USU_TIPO, empty when gone
    } casos[] = {
        {"campos diferentes", "update USUARIO set USU_NOME='MARIA DA OUTRA' where USU_ID=7001",
         [](TfrmUsu& t) { t.edtLogin->setText("TUMARIA2"); }, "", "MARIA DA OUTRA|TUMARIA2|S|1"},
        {"inativado na outra", "update USUARIO set USU_ATIVO='N' where USU_ID=7001",
         [](TfrmUsu& t) { t.edtNome->setText("MARIA SOUZA"); }, "", "MARIA SOUZA|TUMARIA|N|1"},
        {"mesmo campo", "update USUARIO set USU_NOME='MARIA DA OUTRA' where USU_ID=7001",
         [](TfrmUsu& t) {
             t.edtNome->setText("MARIA SOUZA");
             t.cboTipo->setItemIndex(2);
         },
         "O registro foi alterado em outra estação.", "MARIA DA OUTRA|TUMARIA|S|1"},
        {"apagado", "delete from USUARIO where USU_ID=7001",
         [](TfrmUsu& t) { t.edtNome->setText("MARIA SOUZA"); }, "O registro foi apagado em outra estação.",
         ""},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("delete from USUARIO where USU_ID=7001");
        CriaUsuario({7001, "MARIA", "TUMARIA", "XY", "S", 1});
        TfrmUsu tela;
        tela.PosicionaUsuario(7001);
        tela.cmdAlterarClick();
        c.desta(tela);
        outra.Faz([sql = QString(c.daOutra)] { Bdfb->ExecSQL(sql); });
        if (*c.recusa) Roteiro().EsperaMensagem(QString::fromUtf8(c.recusa));
        tela.cmdConfirmarClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(DadosAbertos(tela), *c.recusa != 0);
        EXPECT_EQ(
            ValorTeste(
                "select coalesce(max(trim(USU_NOME)||'|'||trim(USU_LOGIN)||'|'||USU_ATIVO||'|'||USU_TIPO),"
                "'') from USUARIO where USU_ID=7001")
                .toString(),
            QString::fromUtf8(c.fica));
        if (*c.fica) EXPECT_TRUE(ConfereSenhaUsuario("XY", Coluna(7001, "USU_SENHA")));
        Roteiro().Limpa();
    }
}

// Two workstations change the rights of the same user: each right changed on one only is kept; the same
// right changed on both is refused in words on the later save, nothing of it written.
TEST_F(TelaUsuarios, DuasEstacoesMudamOsAcessosDoMesmoUsuario) {
    const struct {
        const char* nome;
        int daOutra;            // the right the other workstation grants
        std::vector<int> desta; // the rights this one grants
        bool recusa;
        std::vector<int> ficam; // the rights granted in the end
    } casos[] = {
        {"acessos diferentes", 5, {10}, false, {3, 5, 10}},
        {"o mesmo acesso", 10, {10, 12}, true, {3, 10}},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("delete from USUARIO where USU_ID=7001");
        CriaUsuario({7001, "MARIA", "TUMARIA", "", "S", 0, {{3, "S"}}});
        TfrmUsu tela;
        tela.PosicionaUsuario(7001);
        tela.cmdAcessoClick();
        for (int k : c.desta)
            tela.rclA->item(k)->setCheckState(Qt::Checked);
        outra.Faz([k = c.daOutra] {
            Bdfb->ExecSQL(
                QString("update USUARIO set %1='S' where USU_ID=7001").arg(TabelaDireitos[k].Coluna));
        });
        if (c.recusa) Roteiro().EsperaMensagem("O registro foi alterado em outra estação.");
        tela.cmdConfirmarAClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(DireitosAbertos(tela), c.recusa);
        QString esperado = Todos('N');
        for (int k : c.ficam)
            esperado[k] = 'S';
        EXPECT_EQ(DireitosGravados(7001), esperado);
        Roteiro().Limpa();
    }
}

TEST_F(TelaUsuarios, GravacaoQueFalhaDeixaOPainelAbertoComOQueFoiDigitado) {
    CriaUsuario({7001, "MARIA", "TUMARIA"});
    TfrmUsu tela;
    // A character the database's code page can't hold is refused before the statement, by the field.
    const QString nome = QString::fromUtf8("MARIA 名");
    const QString recusa = QString::fromUtf8("O campo Nome do Usuário contém o caractere \"名\" (U+540D)");

    tela.cmdInserirClick();
    Preenche(tela, nome, "TUFALHA", "", "");
    Roteiro().EsperaMensagem(recusa);
    tela.cmdConfirmarClick();
    EXPECT_TRUE(DadosAbertos(tela));
    EXPECT_EQ(tela.op, u'I');
    EXPECT_EQ(tela.edtNome->text(), nome);
    EXPECT_EQ(ValorTeste("select count(*) from USUARIO where USU_LOGIN='TUFALHA'").toInt(), 0);
    tela.cmdCancelarClick();

    tela.PosicionaUsuario(7001);
    tela.cmdAlterarClick();
    tela.edtNome->setText(nome);
    Roteiro().EsperaMensagem(recusa);
    tela.cmdConfirmarClick();
    EXPECT_TRUE(DadosAbertos(tela));
    EXPECT_EQ(tela.op, u'A');
    EXPECT_EQ(tela.edtNome->text(), nome);
    EXPECT_EQ(Coluna(7001, "USU_NOME"), "MARIA");
}

TEST_F(TelaUsuarios, SemSerAdministradorSoOlhaOsDireitos) {
    CriaUsuario({7001, "MARIA", "TUMARIA", "", "S", 0, {{3, "S"}}});
    CriaUsuario({7002, "JOSE", "TUJOSE", "", "S", 0, {{4, "S"}}});
    const SessaoComDireitos sessao({1, 2, 3, 4, 5});
    TfrmUsu tela;
    tela.PosicionaUsuario(7001);

    for (auto acao : {&TfrmUsu::cmdInserirClick, &TfrmUsu::cmdAlterarClick}) {
        Roteiro().EsperaMensagem(SemAcesso);
        (tela.*acao)();
        EXPECT_FALSE(DadosAbertos(tela));
    }

    tela.cmdAcessoClick();
    ASSERT_TRUE(DireitosAbertos(tela));
    EXPECT_EQ(tela.rclA->item(3)->checkState(), Qt::Checked);
    Busca busca{u'L', 7002};
    tela.Localiza = busca.Funcao();
    tela.cmdCopiarClick();
    EXPECT_EQ(tela.rclA->item(4)->checkState(), Qt::Checked);
    Roteiro().EsperaMensagem(SemAcesso);
    tela.cmdConfirmarAClick();
    EXPECT_TRUE(DireitosAbertos(tela));
    EXPECT_EQ(DireitosGravados(7001), Todos('N').replace(3, 1, 'S'));

    tela.cmdCancelarAClick();
    tela.cmdLocalizarClick();
    EXPECT_EQ(tela.UsuarioSelecionado(), 7002);
}

TEST_F(TelaUsuarios, FiltroPorDireitoMostraQuemOTemEOsAdministradores) {
    CriaUsuario({7001, "ADM", "TUADM", "", "S", 0, {{0, "S"}}});
    CriaUsuario({7002, "CINCO", "TUCINCO", "", "S", 0, {{5, "S"}}});
    CriaUsuario({7003, "ULTIMO", "TUULT", "", "S", 0, {{5, "~"}, {74, "S"}}});
    CriaUsuario({7004, "NADA", "TUNADA", "", "S", 0, {{0, "X"}}});
    TfrmUsu tela;
    ASSERT_EQ(tela.cboF->Items().size(), 1 + QuantidadeDireitos);
    EXPECT_EQ(tela.cboF->Items().first(), "Todos");

    const struct {
        int entrada;
        QList<int> esperados;
    } casos[] = {
        {0, {7001, 7002, 7003, 7004}}, {1, {7001}},      {1 + 5, {7001, 7002}},
        {1 + 74, {7001, 7003}},        {1 + 20, {7001}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.entrada);
        tela.cboF->setItemIndex(caso.entrada);
        QList<int> meus;
        for (int id : IdsDaGrade(tela.grd))
            if (id > 7000 && id < 8000) meus << id;
        EXPECT_EQ(meus, caso.esperados);
    }
    EXPECT_EQ(tela.cboF->Items().size(), 1 + QuantidadeDireitos);
}

TEST_F(TelaUsuarios, ListaDeDireitosComOsNomesDosLocaisDeEstoque) {
    ExecutaTeste("update or insert into ESTOQUES(EST_ID,EST_NOME) values(3,'ASSISTENCIA') matching(EST_ID)");
    ExecutaTeste("update or insert into ESTOQUES(EST_ID,EST_NOME) values(4,'SUCATA') matching(EST_ID)");
    ExecutaTeste("update or insert into ESTOQUES(EST_ID,EST_NOME) values(5,NULL) matching(EST_ID)");
    ExecutaTeste("update or insert into ESTOQUES(EST_ID,EST_NOME) values(6,'LOJA') matching(EST_ID)");
    ExecutaTeste("update or insert into ESTOQUES(EST_ID,EST_NOME) values(7,'  DEPOSITO  ') matching(EST_ID)");
    TfrmUsu tela;

    ASSERT_EQ(tela.rclA->count(), QuantidadeDireitos);
    const std::map<int, QString> trocados = {{61, "E/S Estoque ASSISTENCIA"},
                                             {62, "E/S Estoque SUCATA"},
                                             {64, "E/S Estoque X"},
                                             {65, "E/S Estoque LOJA"},
                                             {66, "E/S Estoque DEPOSITO"}};
    const QStringList filtro = tela.cboF->Items();
    for (int k = 0; k < QuantidadeDireitos; ++k) {
        const auto t = trocados.find(k);
        const QString esperado =
            t == trocados.end() ? QString::fromUtf8(TabelaDireitos[k].Rotulo) : t->second;
        EXPECT_EQ(tela.rclA->item(k)->text(), esperado) << k;
        EXPECT_EQ(filtro[k + 1], esperado) << k;
    }
    EXPECT_EQ(tela.rclA->item(68)->text(), "Definir Limite de Crédito e Prazo");
}

TEST_F(TelaUsuarios, AcessoMarcaOQueComecaComSEConfirmarGravaOs75) {
    CriaUsuario({7001, "MARIA", "TUMARIA", "", "S", 0, {{0, "N"}, {3, "S"}, {5, "~"}, {7, "X"}, {74, "S"}}});
    TfrmUsu tela;
    tela.PosicionaUsuario(7001);
    tela.cmdAcessoClick();
    ASSERT_TRUE(DireitosAbertos(tela));
    EXPECT_EQ(tela.usuarioA, 7001);
    for (int k = 0; k < QuantidadeDireitos; ++k)
        EXPECT_EQ(tela.rclA->item(k)->checkState(), k == 3 || k == 74 ? Qt::Checked : Qt::Unchecked) << k;

    tela.rclA->item(3)->setCheckState(Qt::Unchecked);
    tela.rclA->item(10)->setCheckState(Qt::Checked);
    tela.rclA->item(5)->setCheckState(Qt::Checked);
    tela.cmdConfirmarAClick();

    QString esperado = Todos('N');
    for (int k : {5, 10, 74})
        esperado[k] = 'S';
    EXPECT_EQ(DireitosGravados(7001), esperado); // the NULL and the 'X' come back as 'N'
    EXPECT_EQ(Coluna(7001, Atualizado), "S");
    EXPECT_FALSE(DireitosAbertos(tela));
    EXPECT_EQ(tela.UsuarioSelecionado(), 7001);
}

TEST_F(TelaUsuarios, CopiarMarcarEDesmarcarSoMudamAListaAteConfirmar) {
    CriaUsuario({7001, "MARIA", "TUMARIA", "", "S", 0, {{3, "S"}}});
    CriaUsuario({7002, "JOSE", "TUJOSE", "", "S", 0, {{8, "S"}, {9, "S"}}});
    TfrmUsu tela;
    tela.PosicionaUsuario(7001);
    tela.cmdAcessoClick();

    Busca busca{u'L', 7002};
    tela.Localiza = busca.Funcao();
    tela.cmdCopiarClick();
    EXPECT_EQ(busca.titulo, "Escolha o Usuário");
    EXPECT_EQ(busca.con, "select USU_ID,USU_NOME from usuario where usu_id<>7001");
    EXPECT_EQ(busca.campo, "USU_ID");
    EXPECT_EQ(busca.campoM, "USU_NOME");
    const MarcasDireitos copiadas = tela.MarcasDaLista();
    for (int k = 0; k < QuantidadeDireitos; ++k)
        EXPECT_EQ(copiadas[k], k == 8 || k == 9) << k;

    busca.resposta = u'A';
    busca.id = 0;
    tela.cmdCopiarClick();
    EXPECT_EQ(tela.MarcasDaLista(), copiadas);

    tela.cmdMarcarClick();
    MarcasDireitos todas;
    todas.fill(true);
    EXPECT_EQ(tela.MarcasDaLista(), todas);
    tela.cmdDesmarcarClick();
    EXPECT_EQ(tela.MarcasDaLista(), MarcasDireitos{});

    tela.cmdCancelarAClick();
    EXPECT_FALSE(DireitosAbertos(tela));
    EXPECT_EQ(DireitosGravados(7001), Todos('N').replace(3, 1, 'S'));
    EXPECT_EQ(Coluna(7001, Atualizado), "N");
}

TEST_F(TelaUsuarios, LocalizarVaiAoUsuarioOuAUltimaLinhaDaListaFiltrada) {
    CriaUsuario({7001, "ADM", "TUADM", "", "S", 0, {{0, "S"}}});
    CriaUsuario({7002, "JOSE", "TUJOSE"});
    CriaUsuario({7003, "MARIA", "TUMARIA"});
    TfrmUsu tela;
    Busca busca{u'L', 7002};
    tela.Localiza = busca.Funcao();

    tela.cmdLocalizarClick();
    EXPECT_EQ(busca.titulo, "Selecione o Usuário");
    EXPECT_EQ(busca.con, "select USU_id,USU_LOGIN from usuario");
    EXPECT_EQ(busca.campoM, "USU_LOGIN");
    EXPECT_EQ(tela.UsuarioSelecionado(), 7002);

    busca.resposta = u'A';
    busca.id = 0;
    tela.cmdLocalizarClick();
    EXPECT_EQ(tela.UsuarioSelecionado(), 7002);

    tela.cboF->setItemIndex(1); // administrators only
    busca.resposta = u'L';
    busca.id = 7003;
    tela.cmdLocalizarClick();
    EXPECT_EQ(tela.UsuarioSelecionado(), IdsDaGrade(tela.grd).last());
}

TEST_F(TelaUsuarios, EspecificarUnidadesSoParaUsuarioDeUnidadesEspecificas) {
    CriaUsuario({7001, "LOCAL", "TULOCAL", "", "S", 0});
    CriaUsuario({7002, "TODAS", "TUTODAS", "", "S", 1});
    CriaUsuario({7003, "ALGUMAS", "TUALG", "", "S", 2});
    TfrmUsu tela;
    QStringList abertos;
    const auto antes = InstalaInterceptadorFormularios([&](QDialog& f, const QString& nome) {
        abertos << nome + ":" + f.windowTitle();
        return 0;
    });
    for (int id : {7001, 7002, 7003}) {
        tela.PosicionaUsuario(id);
        EXPECT_EQ(tela.cmdUnidades->isHidden(), id != 7003) << id;
        tela.cmdUnidadesClick();
    }
    InstalaInterceptadorFormularios(antes);
    EXPECT_EQ(abertos, QStringList{"frmUsuUnidade:7003"});
}

TEST_F(TelaUsuarios, OUnicoAdministradorAtivoNaoPerdeODireitoNemFicaInativo) {
    const SoAdministradoresDoTeste soEstes;
    CriaUsuario({7001, "ADM", "TUADM", "", "S", 0, {{0, "S"}}});
    CriaUsuario({7002, "ADM INATIVO", "TUADMI", "", "N", 0, {{0, "S"}}});
    CriaUsuario({7003, "COMUM", "TUCOMUM"});
    TfrmUsu tela;
    tela.show();

    tela.PosicionaUsuario(7001);
    tela.cmdAcessoClick();
    tela.rclA->item(0)->setCheckState(Qt::Unchecked);
    Roteiro().EsperaMensagem(MsgUltimoAdministrador);
    tela.cmdConfirmarAClick();
    EXPECT_TRUE(DireitosAbertos(tela));
    EXPECT_EQ(Coluna(7001, "USU_ADM"), "S");
    tela.cmdCancelarAClick();

    tela.cmdAlterarClick();
    tela.cboAtivo->setItemIndex(1);
    Roteiro().EsperaMensagem(MsgUltimoAdministrador);
    tela.cmdConfirmarClick();
    EXPECT_TRUE(DadosAbertos(tela));
    EXPECT_EQ(tela.focusWidget(), tela.cboAtivo->subCombo());
    EXPECT_EQ(Coluna(7001, "USU_ATIVO"), "S");
    tela.cmdCancelarClick();

    // An inactive administrator keeps nobody out; a second active one frees the first.
    tela.PosicionaUsuario(7002);
    tela.cmdAcessoClick();
    tela.rclA->item(0)->setCheckState(Qt::Unchecked);
    tela.cmdConfirmarAClick();
    EXPECT_EQ(Coluna(7002, "USU_ADM"), "N");

    ExecutaTeste("update USUARIO set USU_ADM='S' where USU_ID=7003");
    tela.PosicionaUsuario(7001);
    tela.cmdAlterarClick();
    tela.cboAtivo->setItemIndex(1);
    tela.cmdConfirmarClick();
    EXPECT_EQ(Coluna(7001, "USU_ATIVO"), "N");
}

// An active user already stored without a password (from before the rule) is saved only with one; made
// inactive it may stay without.
TEST_F(TelaUsuarios, UsuarioAtivoSemSenhaGuardadaSoSalvoComUma) {
    CriaUsuario({7001, "SEM SENHA", "TUSEMSEN", "", "S"});
    TfrmUsu tela;
    tela.show();
    tela.PosicionaUsuario(7001);
    tela.cmdAlterarClick();
    tela.edtNome->setText("SEM SENHA 2");
    Roteiro().EsperaMensagem(MsgSenhaObrigatoria);
    tela.cmdConfirmarClick();
    EXPECT_TRUE(DadosAbertos(tela));
    EXPECT_EQ(Coluna(7001, "USU_NOME"), "SEM SENHA");
    tela.edtSenha->setText("nova");
    tela.edtConfirma->setText("NOVA");
    tela.cmdConfirmarClick();
    EXPECT_FALSE(DadosAbertos(tela));
    EXPECT_TRUE(ConfereSenhaUsuario("NOVA", Coluna(7001, "USU_SENHA")));
}

// Two workstations create, or rename to, the same login at once: the check before the write passes on
// both; the database's unique key refuses the later one in words, and nothing of it is written.
TEST_F(TelaUsuarios, DuasEstacoesGravamOMesmoLogin) {
    SegundaEstacao outra;
    const struct {
        const char* nome;
        bool inclui;
    } casos[] = {{"inclusão", true}, {"alteração", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("delete from USUARIO where USU_ID between 7001 and 7009");
        CriaUsuario({7001, "MARIA", "TUMARIA", "XY", "S"});
        TfrmUsu tela;
        if (c.inclui) {
            tela.cmdInserirClick();
            Preenche(tela, "JOSE", "TUDISPUT", "S1", "S1");
        } else {
            tela.PosicionaUsuario(7001);
            tela.cmdAlterarClick();
            tela.edtLogin->setText("tudisput");
        }
        outra.AntesDaEscrita([] {
            Bdfb->ExecSQL(
                QString("insert into USUARIO(USU_ID,USU_NOME,USU_TIPO,USU_DH_ATUALIZA,USU_LOGIN,"
                        "USU_SENHA,USU_ATIVO) values(7009,'DA OUTRA',0,'1/1/2024','TUDISPUT','X','S')"));
        });
        Roteiro().EsperaMensagem("Esse Login já pertence a outro usuário.");
        tela.cmdConfirmarClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_TRUE(DadosAbertos(tela));
        EXPECT_EQ(ValorTeste("select list(USU_ID) from USUARIO where USU_LOGIN='TUDISPUT'").toString(),
                  "7009");
        EXPECT_EQ(Coluna(7001, "USU_LOGIN"), "TUMARIA");
        Roteiro().Limpa();
    }
    ExecutaTeste("delete from USUARIO where USU_ID between 7001 and 7009");
}

// Two administrators take each other's right (or make each other inactive) on two workstations: the
// check before the write passes on both; inside the write the later one finds no administrator left
// and is refused, so one remains.
TEST_F(TelaUsuarios, DuasEstacoesTiramOsDoisUltimosAdministradores) {
    const SoAdministradoresDoTeste soEstes;
    SegundaEstacao outra;
    const struct {
        const char* nome;
        const char* daOutra;
        std::function<void(TfrmUsu&)> desta;
    } casos[] = {
        {"direito", "update USUARIO set USU_ADM='N' where USU_ID=7002",
         [](TfrmUsu& t) {
             t.PosicionaUsuario(7001);
             t.cmdAcessoClick();
             t.rclA->item(0)->setCheckState(Qt::Unchecked);
             t.cmdConfirmarAClick();
         }},
        {"inativo", "update USUARIO set USU_ATIVO='N' where USU_ID=7002",
         [](TfrmUsu& t) {
             t.PosicionaUsuario(7001);
             t.cmdAlterarClick();
             t.cboAtivo->setItemIndex(1);
             t.cmdConfirmarClick();
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("delete from USUARIO where USU_ID between 7001 and 7009");
        CriaUsuario({7001, "ADM UM", "TUADM1", "XY", "S", 0, {{0, "S"}}});
        CriaUsuario({7002, "ADM DOIS", "TUADM2", "XY", "S", 0, {{0, "S"}}});
        TfrmUsu tela;
        tela.show();
        outra.AntesDaEscrita([sql = QString(c.daOutra)] { Bdfb->ExecSQL(sql); });
        Roteiro().EsperaMensagem(MsgUltimoAdministrador);
        c.desta(tela);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(ValorTeste("select count(*) from USUARIO where USU_ADM='S' and coalesce(USU_ATIVO,'')<>'N' "
                             "and USU_ID between 7001 and 7009")
                      .toInt(),
                  1);
        EXPECT_EQ(Coluna(7001, "USU_ADM") + Coluna(7001, "USU_ATIVO"), "SS");
        Roteiro().Limpa();
    }
    ExecutaTeste("delete from USUARIO where USU_ID between 7001 and 7009");
}

TEST_F(TelaUsuarios, LocalizarPelaBuscaDoSistemaVaiAoLoginEscolhido) {
    CriaUsuario({7001, "JOSE", "TUJOSE"});
    CriaUsuario({7002, "MARIA", "TUMARIA"});
    TfrmUsu tela;
    QString titulo;
    const auto antes = InstalaInterceptadorFormularios([&](QDialog& f, const QString&) {
        auto* busca = qobject_cast<TfrmLocaliza2*>(&f);
        if (!busca) return 0;
        titulo = busca->lab->text();
        for (int i = 0; i < busca->Query1->rowCount(); ++i)
            if (busca->Query1->record(i).value("USU_LOGIN").toString().trimmed() == "TUMARIA")
                busca->grd->setCurrentIndex(busca->Query1->index(i, 0));
        busca->Seguir();
        return int(QDialog::Accepted);
    });
    tela.cmdLocalizarClick();
    InstalaInterceptadorFormularios(antes);
    EXPECT_EQ(titulo, "Selecione o Usuário");
    EXPECT_EQ(tela.UsuarioSelecionado(), 7002);
}

// The pick list and the two-column incremental search on the test database.
#include "core/formularios.h"
#include "core/frmlocaliza.h"
#include "core/frmlocaliza2.h"
#include "core/localiza.h"
#include "platform/caminhos.h"
#include "tests/stock/banco_estoque.h"
#include "tests/stock/localiza_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString ConsultaCentros = QStringLiteral("select CC_ID,CC_NOME from centro_custo");
const QString ConsultaUnidades = QStringLiteral("select un_id,un_nome from unidade_m");

class BuscaDoisCampos : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaBanco();
        // By name: ADMINISTRACAO 2, ALMOXARIFADO 30, COMPRAS 5, MARKETING 12, PRODUCAO 10, VENDAS 1.
        const struct {
            int id;
            const char* nome;
        } centros[] = {{1, "VENDAS"},    {2, "ADMINISTRACAO"}, {5, "COMPRAS"},
                       {10, "PRODUCAO"}, {12, "MARKETING"},    {30, "ALMOXARIFADO"}};
        for (const auto& c : centros)
            Executa(QStringLiteral("insert into centro_custo(cc_id,cc_nome,cc_cod) values(%1,'%2','%1')")
                        .arg(c.id)
                        .arg(c.nome));
        for (const char* unidade : {"CX|CAIXA", "KG|QUILOGRAMA", "PC|PECA", "UN|UNIDADE"}) {
            const QStringList partes = QString::fromLatin1(unidade).split('|');
            Executa(QStringLiteral("insert into unidade_m(un_id,un_nome) values('%1','%2')")
                        .arg(partes[0], partes[1]));
        }
    }

    static QSqlDatabase Conexao() { return BancoTeste().FDCon; }
    static RetornoLocaliza Centros(int& id, bool cadastro) {
        return Localiza2(id, Conexao(), "CC_ID", "CC_NOME", ConsultaCentros,
                         "Escolha o Centro de Custo:", cadastro);
    }
    static RetornoLocaliza Unidades(QString& id, bool cadastro, const QString& consulta = ConsultaUnidades) {
        return Localiza2Texto(id, Conexao(), "UN_ID", "UN_NOME", consulta, "Escolha a Unidade:", cadastro);
    }
};

void Digita(QLineEdit* caixa, const QString& teclas) {
    for (QChar c : teclas) {
        if (c == u'\b')
            QTest::keyClick(caixa, Qt::Key_Backspace);
        else
            QTest::keyClicks(caixa, QString(c));
    }
}

TEST_F(BuscaDoisCampos, LocalizaMostraSoAColunaPedidaEDevolveAChaveDaLinha) {
    const struct {
        const char* caso;
        std::function<void(TfrmLocaliza*)> acao;
        const char* chave;
    } casos[] = {
        {"Seguir na segunda linha",
         [](TfrmLocaliza* f) {
             QTest::keyClick(f->grd, Qt::Key_Down);
             f->cmdSeguir->click();
         },
         "PC"},
        {"clique duplo na terceira", [](TfrmLocaliza* f) { ClicaDuasVezes(*f->grd, 2); }, "KG"},
        {"Cancelar", [](TfrmLocaliza* f) { f->cmdCancelar->click(); }, "0"},
        {"Esc", [](TfrmLocaliza* f) { QTest::keyClick(f->grd, Qt::Key_Escape); }, "0"},
    };
    for (const auto& caso : casos) {
        AoAbrir<TfrmLocaliza>([&](TfrmLocaliza* f) {
            EXPECT_EQ(f->lab->text(), "Escolha a Unidade:");
            EXPECT_TRUE(f->grd->horizontalHeader()->isHidden());
            QStringList visiveis;
            for (int coluna = 0; coluna < f->grd->model()->columnCount(); ++coluna)
                if (!f->grd->isColumnHidden(coluna)) visiveis << f->grd->NomeCampo(coluna);
            EXPECT_EQ(visiveis, QStringList{"UN_NOME"});
            caso.acao(f);
        });
        EXPECT_EQ(Localiza(Conexao(), "un_id", "un_nome", ConsultaUnidades + " order by un_nome",
                           "Escolha a Unidade:"),
                  caso.chave)
            << caso.caso;
    }
}

TEST_F(BuscaDoisCampos, SemNadaAEscolherAvisaERespondeASemAbrir) {
    EsvaziaBanco();
    const SemJanela semJanela;
    Roteiro().EsperaMensagem("Nenhuma opção cadastrada.");
    EXPECT_EQ(Localiza(Conexao(), "un_id", "un_nome", ConsultaUnidades, "Escolha:"), "0");

    Roteiro().EsperaMensagem("Nenhuma opção cadastrada.");
    QString unidade = "KG";
    EXPECT_EQ(Unidades(unidade, false), u'A');
    EXPECT_EQ(unidade, "0");

    Roteiro().EsperaMensagem("Nenhuma opção cadastrada.");
    QString produto = "X";
    EXPECT_EQ(LocalizaMaterial(produto, "", "", false, "", 0), u'A');
    EXPECT_EQ(produto, "0");
}

TEST_F(BuscaDoisCampos, VazioComCadastroAbreComSeguirDesabilitado) {
    AoAbrir<TfrmLocaliza2>([](TfrmLocaliza2* f) {
        EXPECT_FALSE(f->cmdSeguir->isEnabled());
        EXPECT_FALSE(f->cmdReordenar->isEnabled());
        EXPECT_TRUE(f->cmdCadastro->isVisible());
        Digita(f->edt1, "KG");
        QTest::keyClick(f->edt1, Qt::Key_Return); // nothing to choose
        EXPECT_TRUE(f->isVisible());
        f->cmdCadastro->click();
    });
    QString unidade = "KG";
    EXPECT_EQ(Unidades(unidade, true, ConsultaUnidades + " where un_id='ZZ'"), u'C');
    EXPECT_EQ(unidade, "0");
}

TEST_F(BuscaDoisCampos, DigitarPosicionaNaPrimeiraChaveOuDescricaoNaoMenor) {
    const struct {
        int caixa; // 1 code, 2 description; "\b" is Backspace
        const char* teclas;
        QChar ordem;
        int chave;
    } passos[] = {
        {1, "1", u'1', 1},    {1, "2", u'1', 12},    {1, "\b", u'1', 1},  {1, "\b", u'1', 1},
        {1, "4", u'1', 5},    {1, "0", u'1', 30},    {2, "M", u'2', 12},  {2, "A", u'2', 12},
        {2, "\bP", u'2', 10}, {2, "\b\bB", u'2', 5}, {2, "\bZ", u'2', 1},
    };
    AoAbrir<TfrmLocaliza2>([&](TfrmLocaliza2* f) {
        // With no key given in: description order, the focus in the description box.
        EXPECT_EQ(f->order, u'2');
        EXPECT_EQ(f->focusWidget(), f->edt2);
        EXPECT_EQ(CelulaAtual(*f->grd, "CC_ID"), "2");
        for (const auto& p : passos) {
            Digita(p.caixa == 1 ? f->edt1 : f->edt2, QString::fromLatin1(p.teclas));
            EXPECT_EQ(f->order, p.ordem) << p.teclas << " em " << p.caixa;
            EXPECT_EQ(CelulaAtual(*f->grd, "CC_ID"), QString::number(p.chave))
                << p.teclas << " em " << p.caixa;
        }
        f->cmdSeguir->click();
    });
    int id = 0;
    EXPECT_EQ(Centros(id, false), u'L');
    EXPECT_EQ(id, 1);
}

TEST_F(BuscaDoisCampos, ChaveDadaAbrePosicionadaNela) {
    const struct {
        int dada;
        QChar ordem;
        const char* atual;
        const char* descricao;
    } casos[] = {
        {10, u'2', "10", "PRODUCAO"}, // found: description order, on its row
        {7, u'1', "10", ""},          // not found: the next key, in key order
        {0, u'2', "2", ""},
    };
    for (const auto& caso : casos) {
        AoAbrir<TfrmLocaliza2>([&](TfrmLocaliza2* f) {
            EXPECT_EQ(f->order, caso.ordem) << caso.dada;
            EXPECT_EQ(CelulaAtual(*f->grd, "CC_ID"), caso.atual) << caso.dada;
            EXPECT_EQ(f->edt2->text(), caso.descricao) << caso.dada;
            f->cmdSeguir->click();
        });
        int id = caso.dada;
        EXPECT_EQ(Centros(id, false), u'L');
        EXPECT_EQ(id, QString::fromLatin1(caso.atual).toInt());
    }
}

TEST_F(BuscaDoisCampos, CaixasSoRecebemCaracteresEBackspace) {
    AoAbrir<TfrmLocaliza2>([](TfrmLocaliza2* f) {
        Digita(f->edt1, "a1-2");
        EXPECT_EQ(f->edt1->text(), "12"); // integer key: digits only
        QTest::keyClick(f->edt1, Qt::Key_Home);
        QTest::keyClick(f->edt1, Qt::Key_Delete);
        Digita(f->edt1, "3");
        EXPECT_EQ(f->edt1->text(), "123"); // caret keys and Delete never reach the box
        Digita(f->edt2, "a1-2");
        EXPECT_EQ(f->edt2->text(), "A1-2");
        f->cmdCancelar->click();
    });
    int id = 0;
    Centros(id, false);

    AoAbrir<TfrmLocaliza2>([](TfrmLocaliza2* f) {
        Digita(f->edt1, "pc");
        EXPECT_EQ(f->edt1->text(), "PC"); // text key: any character, upper case
        EXPECT_EQ(CelulaAtual(*f->grd, "UN_ID"), "PC");
        f->cmdSeguir->click();
    });
    QString unidade;
    EXPECT_EQ(Unidades(unidade, false), u'L');
    EXPECT_EQ(unidade, "PC");
}

TEST_F(BuscaDoisCampos, SetasMovemEReordenamEF5LeDeNovo) {
    AoAbrir<TfrmLocaliza2>([](TfrmLocaliza2* f) {
        QTest::keyClick(f->edt2, Qt::Key_Down);
        QTest::keyClick(f->edt2, Qt::Key_Down);
        EXPECT_EQ(CelulaAtual(*f->grd, "CC_NOME"), "COMPRAS");
        QTest::keyClick(f->edt2, Qt::Key_Up);
        EXPECT_EQ(CelulaAtual(*f->grd, "CC_NOME"), "ALMOXARIFADO");
        QTest::keyClick(f->edt2, Qt::Key_Up);
        QTest::keyClick(f->edt2, Qt::Key_Up);
        EXPECT_EQ(CelulaAtual(*f->grd, "CC_NOME"), "ADMINISTRACAO");

        QTest::keyClick(f->edt2, Qt::Key_Right);
        EXPECT_EQ(f->order, u'1');
        EXPECT_EQ(f->focusWidget(), f->edt1);
        EXPECT_EQ(ColunaDaGrade(*f->grd, "CC_ID"), QStringList({"1", "2", "5", "10", "12", "30"}));
        QTest::keyClick(f->edt1, Qt::Key_Left);
        EXPECT_EQ(f->order, u'2');
        EXPECT_EQ(f->focusWidget(), f->edt2);

        Executa("insert into centro_custo(cc_id,cc_nome) values(40,'BANCO')");
        QTest::keyClick(f->edt2, Qt::Key_F5);
        EXPECT_EQ(ColunaDaGrade(*f->grd, "CC_NOME"),
                  QStringList({"ADMINISTRACAO", "ALMOXARIFADO", "BANCO", "COMPRAS", "MARKETING", "PRODUCAO",
                               "VENDAS"}));
        f->cmdCancelar->click();
    });
    int id = 0;
    Centros(id, false);
}

TEST_F(BuscaDoisCampos, CadaSaidaDaSuaResposta) {
    const struct {
        const char* caso;
        std::function<void(TfrmLocaliza2*)> acao;
        QChar resposta;
        int chave;
    } casos[] = {
        {"Seguir",
         [](TfrmLocaliza2* f) {
             f->edt1->clear();
             Digita(f->edt1, "5");
             f->cmdSeguir->click();
         },
         u'L', 5},
        {"Enter",
         [](TfrmLocaliza2* f) {
             f->edt1->clear();
             Digita(f->edt1, "12");
             QTest::keyClick(f->edt1, Qt::Key_Return);
         },
         u'L', 12},
        {"clique duplo", [](TfrmLocaliza2* f) { ClicaDuasVezes(*f->grd, 4); }, u'L', 10},
        {"Cadastro", [](TfrmLocaliza2* f) { f->cmdCadastro->click(); }, u'C', 0},
        {"Cancelar", [](TfrmLocaliza2* f) { f->cmdCancelar->click(); }, u'A', 0},
        {"Esc", [](TfrmLocaliza2* f) { QTest::keyClick(f->edt2, Qt::Key_Escape); }, u'A', 0},
    };
    for (const auto& caso : casos) {
        AoAbrir<TfrmLocaliza2>([&](TfrmLocaliza2* f) { caso.acao(f); });
        int id = 2;
        EXPECT_EQ(Centros(id, true), caso.resposta) << caso.caso;
        EXPECT_EQ(id, caso.chave) << caso.caso;
    }

    AoAbrir<TfrmLocaliza2>([](TfrmLocaliza2* f) {
        EXPECT_FALSE(f->cmdCadastro->isVisible());
        f->cmdCancelar->click();
    });
    QString unidade = "KG";
    EXPECT_EQ(Unidades(unidade, false), u'A');
    EXPECT_EQ(unidade, "0");
}

TEST_F(BuscaDoisCampos, AbremPeloAbridorDeTelasQueOsTestesInterceptam) {
    QStringList vistas;
    bool escolhe = true;
    const auto anterior = InstalaInterceptadorFormularios([&](QDialog& formulario, const QString& nome) {
        vistas << nome;
        if (auto* f = qobject_cast<TfrmLocaliza2*>(&formulario); f && escolhe) f->Seguir();
        return formulario.result();
    });
    int id = 0;
    EXPECT_EQ(Centros(id, false), u'L');
    EXPECT_EQ(id, 2); // the first row by name
    escolhe = false;
    id = 5;
    EXPECT_EQ(Centros(id, false), u'A'); // never closed: abandoned
    EXPECT_EQ(id, 0);
    InstalaInterceptadorFormularios(anterior);
    EXPECT_EQ(vistas, QStringList({"frmLocaliza2", "frmLocaliza2"}));
}

TEST_F(BuscaDoisCampos, F12ApagaAMarcaDeInstanciaEEncerra) {
    const ComFimEmergencia fim;
    const QString marca =
        plataforma::MapeiaCaminho("c:\\tempzorb\\" + QCoreApplication::applicationName() + ".instancia");
    QDir().mkpath(QFileInfo(marca).path());
    QFile arquivo(marca);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();

    AoAbrir<TfrmLocaliza2>([](TfrmLocaliza2* f) { QTest::keyClick(f->edt2, Qt::Key_F12); });
    int id = 2;
    EXPECT_EQ(Centros(id, false), u'A');
    EXPECT_EQ(fim.vezes, 1);
    EXPECT_FALSE(QFile::exists(marca));
}

TEST_F(BuscaDoisCampos, ComandoRecusadoMostraOErroSemAbrir) {
    const SemJanela semJanela;
    Roteiro().EsperaMensagem("Comando SQL não executado");
    int id = 5;
    EXPECT_EQ(Localiza2(id, Conexao(), "X_ID", "X_NOME", "select X_ID,X_NOME from nao_existe", "", false),
              u'A');
    EXPECT_EQ(id, 0);

    Roteiro().EsperaMensagem("Comando SQL não executado");
    EXPECT_EQ(Localiza(Conexao(), "X_ID", "X_NOME", "select X_ID,X_NOME from nao_existe", ""), "0");
}

} // namespace

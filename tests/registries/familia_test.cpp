#include "registries/frmfamilia.h"
#include "registries/frmfamilia_fornecedores.h"

#include "core/formularios.h"
#include "core/labeledcombobox.h"
#include "core/reivindica_registro.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "platform/caminhos.h"
#include "tests/registries/banco_cadastros.h"
#include "tests/registries/buscas_cadastros.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/limpeza_teste.h"
#include "tests/support/segunda_estacao.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>

namespace {

class Familias : public BancoCadastros {
protected:
    void SetUp() override {
        BancoCadastros::SetUp();
        EsvaziaTabelas({"fmat_for", "fmaterial"});
        Executa("delete from cliente where p_id between 9101 and 9199");
    }
    // Other suites of the binary empty these tables: no link of ours may hold them back.
    void TearDown() override {
        EsvaziaTabelas({"fmat_for", "fmaterial"});
        Executa("delete from cliente where p_id between 9101 and 9199");
        BancoCadastros::TearDown();
    }

    static void InsereFamilia(int id, const QString& nome, const QString& ncm = "84713012") {
        Executa(QStringLiteral("insert into fmaterial(fm_id,fm_nome,fm_ncm,fm_ii,fm_sigla,fm_rel_estrutura) "
                               "values(%1,'%2','%3',0,'','N')")
                    .arg(id)
                    .arg(nome, ncm));
    }
    static void InsereFornecedor(int id, const QString& nome) {
        Executa(QStringLiteral("insert into cliente(p_id,p_nome,p_ativo,p_cli_for) values(%1,'%2','S','F')")
                    .arg(id)
                    .arg(nome));
    }
    static void Vincula(int familia, int fornecedor) {
        Executa(
            QStringLiteral("insert into fmat_for(fm_id,p_id) values(%1,%2)").arg(familia).arg(fornecedor));
    }
    static int Vinculos(int familia, int fornecedor) {
        return Contagem(QStringLiteral("select count(*) from fmat_for where fm_id=%1 and p_id=%2")
                            .arg(familia)
                            .arg(fornecedor));
    }
    // The family data typed in the data panel.
    static void Digita(TfrmFMat& f, const QString& nome, const QString& ncm, const QString& ii,
                       const QString& sigla, bool ocultar = false) {
        f.edtNome->setText(nome);
        f.edtNCM->setText(ncm);
        f.edtII->setText(ii);
        f.edtSigla->setText(sigla);
        f.cboOcultar->setItemIndex(ocultar ? 0 : 1);
    }
};

TEST_F(Familias, ConfirmarConfereOsCamposNaOrdem) {
    struct Caso {
        QString nome, ncm, ii, sigla;
        QString mensagem; // empty: saved
        const char* campo;
    };
    const QString siglaInvalida =
        "A Sigla dessa família só pode ser composta por \"letras\", \"números\", \"/\", \".\" e \"-\".";
    const Caso casos[] = {
        {"NOTEBOOKS", "84713012", "0", "AB-1/", "", nullptr},
        {"MONITORES", "85285200", "100", "", "", nullptr},
        {"TECLADOS", "84716052", "12,5", "T.1", "", nullptr},
        {"X", "84713012", "0", "A B", siglaInvalida, "edtSigla"},
        {"X", "84713012", "0", "A_B", siglaInvalida, "edtSigla"},
        {"", "84713012", "0", "A'", siglaInvalida, "edtSigla"},
        {"  ", "84713012", "0", "", "O preenchimento de todos os campos é obrigatório.", "edtNome"},
        {"X", "", "0", "", "O preenchimento de todos os campos é obrigatório.", "edtNome"},
        {"X", "84713012", "", "", "Imposto de Importação Inválido.", "edtII"},
        {"X", "84713012", "100,1", "", "Imposto de Importação Inválido.", "edtII"},
        {"X", "84713012", "-1", "", "Imposto de Importação Inválido.", "edtII"},
        {"X", "84713012", "ABC", "", "Imposto de Importação Inválido.", "edtII"},
        // Read as every typed value: full-width digits were taken as 0, a lone point as a decimal one.
        {"X", "84713012", "\xEF\xBC\x91\xEF\xBC\x90", "", "Imposto de Importação Inválido.", "edtII"},
        {"X", "84713012", "1.5", "", "Imposto de Importação Inválido.", "edtII"},
        {"X", "8471301", "0", "", "NCM Inválido.", "edtNCM"},
    };
    int gravadas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.nome + "|" + c.sigla + "|" + c.ii + "|" + c.ncm).toStdString());
        TfrmFMat f;
        f.FormActivate();
        f.cmdInserirClick();
        ASSERT_TRUE(f.Editando());
        Digita(f, c.nome, c.ncm, c.ii, c.sigla);
        f.edtSigla->setText(c.sigla); // as typed, past the upper-case filter
        if (!c.mensagem.isEmpty()) Roteiro().EsperaMensagem(c.mensagem);
        f.cmdConfirmarClick();
        if (c.mensagem.isEmpty()) {
            ++gravadas;
            EXPECT_FALSE(f.Editando());
        } else {
            EXPECT_EQ(Roteiro().Mensagens(), QStringList{c.mensagem});
            EXPECT_TRUE(f.Editando());
            EXPECT_EQ(f.pan2->focusWidget() ? f.pan2->focusWidget()->objectName() : QString(), c.campo);
        }
        EXPECT_EQ(Contagem("select count(*) from fmaterial"), gravadas);
        Roteiro().Limpa();
    }
    EXPECT_EQ(Valor("select fm_sigla from fmaterial where fm_nome='NOTEBOOKS'").toString(), "AB-1/");
    EXPECT_EQ(Valor("select fm_ii from fmaterial where fm_nome='TECLADOS'").toDouble(), 12.5);
    EXPECT_EQ(Valor("select fm_ncm from fmaterial where fm_nome='MONITORES'").toString(), "85285200");
}

TEST_F(Familias, InserirEAlterarGravamERepoemALista) {
    InsereFamilia(4, "ACESSORIOS");
    TfrmFMat f;
    f.FormActivate();
    f.cmdInserirClick();
    EXPECT_EQ(f.cboOcultar->Text(), "NÃO");
    Digita(f, " O'BRIEN CABOS ", "01012100", "2,5", "OB", true);
    f.cmdConfirmarClick();
    EXPECT_EQ(Valor("select max(fm_id) from fmaterial").toInt(), 5);
    EXPECT_EQ(Valor("select fm_nome from fmaterial where fm_id=5").toString(), "OBRIEN CABOS");
    EXPECT_EQ(Valor("select fm_ncm from fmaterial where fm_id=5").toString(), "01012100");
    EXPECT_EQ(Valor("select fm_rel_estrutura from fmaterial where fm_id=5").toString().trimmed(), "S");
    EXPECT_EQ(f.Linhas(), 2);
    EXPECT_EQ(f.FamiliaAtual(), 5); // the last row of the list by name

    f.PosicionaFamilia(4);
    f.cmdAlterarClick();
    EXPECT_EQ(f.op, u'A');
    EXPECT_EQ(f.edtNome->text(), "ACESSORIOS");
    EXPECT_EQ(f.cboOcultar->Text(), "NÃO");
    f.edtNome->setText("ZACESSORIOS");
    f.edtII->setText("7");
    f.cboOcultar->setItemIndex(0);
    f.cmdConfirmarClick();
    EXPECT_EQ(Valor("select fm_nome from fmaterial where fm_id=4").toString(), "ZACESSORIOS");
    EXPECT_EQ(Valor("select fm_ii from fmaterial where fm_id=4").toDouble(), 7);
    EXPECT_EQ(Contagem("select count(*) from fmaterial"), 2);
    EXPECT_EQ(f.FamiliaAtual(), 4);
    auto* modelo = static_cast<QSqlQueryModel*>(f.grd->model());
    EXPECT_EQ(f.grd->TextoCelula(modelo->index(1, 5)), "Sim");
    EXPECT_EQ(modelo->headerData(5, Qt::Horizontal).toString(), "Ocultar Conferência");

    // Altering again shows "SIM"; cancelling writes nothing.
    f.cmdAlterarClick();
    EXPECT_EQ(f.cboOcultar->Text(), "SIM");
    EXPECT_EQ(f.edtII->text(), "7");
    f.edtNome->setText("OUTRO");
    f.cmdCancelarClick();
    EXPECT_FALSE(f.Editando());
    EXPECT_EQ(Valor("select fm_nome from fmaterial where fm_id=4").toString(), "ZACESSORIOS");
}

// A family changed or deleted on another workstation while this one edits it: nothing of this edit is
// written over it, the user is told and the edit stays open.
TEST_F(Familias, DuasEstacoesFamiliaMudadaOuApagadaDuranteAAlteracaoNaoEhGravadaPorCima) {
    const struct {
        const char* daOutra;
        QString mensagem;
        const char* fica; // fm_nome|fm_ncm, empty when gone
    } casos[] = {
        {"update fmaterial set fm_ncm='85285200' where fm_id=4", MsgRegistroMudouOutraEstacao,
         "ACESSORIOS|85285200"},
        {"update fmaterial set fm_nome='ACESSORIOS DA OUTRA' where fm_id=4", MsgRegistroMudouOutraEstacao,
         "ACESSORIOS DA OUTRA|84713012"},
        {"update fmaterial set fm_rel_estrutura='S' where fm_id=4", MsgRegistroMudouOutraEstacao,
         "ACESSORIOS|84713012"},
        // A rename the engine's HASH() took for no change (as "CABO 2A" and "CABO 31"): once lost.
        {"update fmaterial set fm_nome='ACESSORIPC' where fm_id=4", MsgRegistroMudouOutraEstacao,
         "ACESSORIPC|84713012"},
        {"delete from fmaterial where fm_id=4", MsgRegistroApagadoOutraEstacao, ""},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.daOutra);
        EsvaziaTabelas({"fmat_for", "fmaterial"});
        InsereFamilia(4, "ACESSORIOS");
        TfrmFMat f;
        f.FormActivate();
        f.PosicionaFamilia(4);
        f.cmdAlterarClick();
        f.edtII->setText("7");
        outra.Faz([sql = QString(c.daOutra)] { Bdfb->ExecSQL(sql); });
        Roteiro().EsperaMensagem(c.mensagem);
        f.cmdConfirmarClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_TRUE(f.Editando());
        EXPECT_EQ(Valor("select fm_nome||'|'||fm_ncm from fmaterial").toString(), c.fica);
        EXPECT_EQ(Contagem("select count(*) from fmaterial where fm_ii=7"), 0);
        Roteiro().Limpa();
    }
}

// The list was read before another workstation's change: the edit starts from the family as it is now.
TEST_F(Familias, AlteracaoComecaDaFamiliaComoEstaAgora) {
    InsereFamilia(4, "ACESSORIOS");
    TfrmFMat f;
    f.FormActivate();
    Executa("update fmaterial set fm_ncm='85285200',fm_rel_estrutura='S' where fm_id=4");
    f.PosicionaFamilia(4);
    f.cmdAlterarClick();
    EXPECT_EQ(f.edtNCM->text(), "85285200");
    EXPECT_EQ(f.cboOcultar->Text(), "SIM");
    f.edtII->setText("7");
    f.cmdConfirmarClick();
    EXPECT_FALSE(f.Editando());
    EXPECT_EQ(
        Valor("select fm_ncm||'|'||fm_rel_estrutura||'|'||cast(fm_ii as integer) from fmaterial").toString(),
        "85285200|S|7");
}

class FamiliasFornecedores : public Familias {
protected:
    void SetUp() override {
        Familias::SetUp();
        InsereFamilia(1, "NOTEBOOKS");
        InsereFamilia(2, "MONITORES");
        InsereFamilia(3, "SEM VINCULO");
        InsereFornecedor(9101, "BETA DISTRIBUIDORA");
        InsereFornecedor(9102, "ALFA IMPORTADORA");
        Vincula(1, 9101);
    }
};

TEST_F(FamiliasFornecedores, PorFamiliaInsereUmaVezERemoveComConfirmacao) {
    BuscasRoteiro buscas;
    TfrmFor_Fm f;
    Roteiro().EsperaMensagem("Escolha a Família.");
    f.cmdInserirClick();

    buscas.Escolhe("1");
    f.cmdSelecionarClick();
    EXPECT_EQ(buscas.Vistas().back().titulo, "Selecione o Família");
    EXPECT_FALSE(buscas.Vistas().back().cadastro);
    EXPECT_EQ(buscas.Vistas().back().chaves.size(), 3);
    EXPECT_EQ(f.edtCodigo->text(), "1");
    EXPECT_EQ(f.edtNome->text(), "NOTEBOOKS");
    EXPECT_EQ(f.Codigos(), QList<int>({9101}));

    buscas.Escolhe("9102");
    f.cmdInserirClick();
    EXPECT_EQ(buscas.Vistas().back().titulo, "Selecione o Fornecedor:");
    EXPECT_FALSE(buscas.Vistas().back().cadastro);
    EXPECT_EQ(f.Codigos(), QList<int>({9102, 9101})); // by name
    EXPECT_EQ(Vinculos(1, 9102), 1);

    // The same pair again: nothing inserted, nothing said.
    buscas.Escolhe("9102");
    f.cmdInserirClick();
    EXPECT_EQ(Vinculos(1, 9102), 1);
    buscas.Cancela();
    f.cmdInserirClick();
    EXPECT_EQ(Contagem("select count(*) from fmat_for"), 2);

    f.PosicionaLinha(1);
    Roteiro().RespondeSN(false, "Tem certeza que deseja desvincular essa família desse fornecedor?");
    f.cmdRemoverClick();
    EXPECT_EQ(Vinculos(1, 9101), 1);
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().back()), "Não");
    Roteiro().RespondeSN(true, "desvincular");
    f.cmdRemoverClick();
    EXPECT_EQ(Vinculos(1, 9101), 0);
    EXPECT_EQ(Vinculos(1, 9102), 1);
    EXPECT_EQ(f.Codigos(), QList<int>({9102}));
}

TEST_F(FamiliasFornecedores, TrocarAVisaoAbreABuscaNaHora) {
    BuscasRoteiro buscas;
    TfrmFor_Fm f;
    buscas.Escolhe("1");
    f.cmdSelecionarClick();
    ASSERT_EQ(f.Linhas(), 1);

    // Switching opens the supplier search at once; cancelling leaves everything empty.
    buscas.Cancela();
    f.DefinePorFornecedor(true);
    EXPECT_EQ(buscas.Vistas().back().classe, "TfrmLocalizaCli");
    EXPECT_EQ(f.cmdSelecionar->text(), "Selecionar Fornecedor");
    EXPECT_EQ(f.labCodigo->text(), "Fornecedor");
    EXPECT_EQ(f.edtCodigo->text(), "");
    EXPECT_EQ(f.edtNome->text(), "");
    EXPECT_EQ(f.Linhas(), 0);
    Roteiro().EsperaMensagem("Escolha o Fornecedor.");
    f.cmdInserirClick();
    f.cmdRemoverClick(); // nothing chosen: nothing asked

    buscas.Escolhe("9101");
    f.cmdSelecionarClick();
    EXPECT_EQ(f.edtNome->text(), "BETA DISTRIBUIDORA");
    EXPECT_EQ(f.Codigos(), QList<int>({1}));
    EXPECT_EQ(f.grd->model()->headerData(0, Qt::Horizontal).toString(), "Fornecedor");
    buscas.Escolhe("2");
    f.cmdInserirClick();
    EXPECT_EQ(buscas.Vistas().back().titulo, "Selecione o Família");
    EXPECT_EQ(f.Codigos(), QList<int>({2, 1}));
    EXPECT_EQ(Vinculos(2, 9101), 1);

    f.PosicionaLinha(0);
    Roteiro().RespondeSN(true);
    f.cmdRemoverClick();
    EXPECT_EQ(Vinculos(2, 9101), 0);

    buscas.Cancela();
    f.DefinePorFornecedor(false);
    EXPECT_EQ(f.cmdSelecionar->text(), "Selecionar Família");
    EXPECT_EQ(f.Linhas(), 0);
}

TEST_F(FamiliasFornecedores, ListagemSoComQuemTemVinculo) {
    Vincula(2, 9101);
    Vincula(2, 9102);
    const QStringList porFamilia = {
        "Listagem de Fornecedores por Família de Produtos",
        "<hr>",
        "     2 - MONITORES                               ",
        "   ---->      9102 - ALFA IMPORTADORA                        ",
        "   ---->      9101 - BETA DISTRIBUIDORA                      ",
        "<hr>",
        "     1 - NOTEBOOKS                               ",
        "   ---->      9101 - BETA DISTRIBUIDORA                      ",
    };
    EXPECT_EQ(LinhasListagemFamiliaFornecedor(false), porFamilia);
    const QStringList porFornecedor = {
        "Listagem de Famílias de Produtos por Fornecedor",
        "<hr>",
        "  9102 - ALFA IMPORTADORA                        ",
        "   ---->         2 - MONITORES                               ",
        "<hr>",
        "  9101 - BETA DISTRIBUIDORA                      ",
        "   ---->         2 - MONITORES                               ",
        "   ---->         1 - NOTEBOOKS                               ",
    };
    EXPECT_EQ(LinhasListagemFamiliaFornecedor(true), porFornecedor);

    // The screen's listing is a page holding these lines.
    const QString pasta = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb"));
    ApagaPastaTeste(pasta);
    TfrmFor_Fm f;
    f.cmdListagemClick();
    const QStringList paginas = QDir(pasta).entryList({"rel*.htm"}, QDir::Files);
    ASSERT_EQ(paginas.size(), 1);
    QFile pagina(QDir(pasta).filePath(paginas.first()));
    ASSERT_TRUE(pagina.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(pagina.readAll());
    // Each line as text ("---->" shows as typed), the rules as rules.
    for (const QString& linha : porFamilia)
        EXPECT_TRUE(texto.contains(linha == QStringLiteral("<hr>") ? linha : linha.toHtmlEscaped()))
            << linha.toStdString();
    EXPECT_FALSE(texto.contains("SEM VINCULO"));
    ApagaPastaTeste(pasta);
}

TEST_F(FamiliasFornecedores, VinculoDesfeitoEmOutraEstacaoDuranteAPerguntaAvisado) {
    BuscasRoteiro buscas;
    TfrmFor_Fm f;
    buscas.Escolhe("1");
    f.cmdSelecionarClick();
    ASSERT_EQ(f.Codigos(), QList<int>({9101}));
    f.PosicionaLinha(0);
    SegundaEstacao outra;
    Roteiro().RespondeSN(true, "desvincular");
    Roteiro().Durante([&outra] { outra.Faz([] { Bdfb->ExecSQL("delete from fmat_for where fm_id=1"); }); });
    Roteiro().EsperaMensagem("O registro foi apagado em outra estação.");
    f.cmdRemoverClick();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(f.Linhas(), 0);
}

} // namespace

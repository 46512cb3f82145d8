// The structure editor: versions, components written once per version, the copies from another
// product, from a lot and from a typed list, the swap and the removal, with their messages.
#include "core/frmlocalizamat.h"
#include "core/frmtopo.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/estruturas.h"
#include "production/frmpmontado.h"
#include "tests/core/dialogos_qt_teste.h"
#include "tests/production/banco_producao.h"
#include "tests/production/roteiro_apoio.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTest>

#include <tuple>

#include <gtest/gtest.h>

namespace {

using namespace EstruturaProduto;

class Estruturas : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaProducao();
        Executa("delete from itempm");
        configInserida_ = Contagem("select count(*) from config") == 0;
        if (configInserida_) Executa("insert into config(pro_cnpj,pro_uf) values('11222333000181','SP')");
        Executa("update config set pro_ntc='N'");
        InsereMaterial(1, "KIT", "KIT MONTADO");
        InsereMaterial(2, "A1", "PARAFUSO");
        InsereMaterial(3, "B7", "PORCA");
        InsereMaterial(4, "C3", "ARRUELA");
        InsereMaterial(5, "KIT2", "OUTRO KIT");
        Executa("update materiais set mat_pm='S' where mat_id in ('KIT','KIT2')");
        Executa("update materiais set mat_pm='N' where mat_id not in ('KIT','KIT2')");
        Roteiro().Limpa();
    }
    void TearDown() override {
        Executa("update config set pro_ntc='N'");
        if (configInserida_) Executa("delete from config");
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }

    bool configInserida_ = false;

    static void Componente(const QString& produto, const QString& componente, const QString& quant,
                           const QString& versao) {
        Executa(
            QStringLiteral("insert into itempm(mat_id_p,mat_id_c,ipm_quant,ipm_versao) values('%1','%2',%3,"
                           "'%4')")
                .arg(produto, componente, quant, versao));
    }
    // "component=quantity" of a version, by component.
    static QStringList Rows(const QString& versao, const QString& produto = QStringLiteral("KIT")) {
        QStringList r;
        for (const Linha& l : Linhas(produto, versao))
            r << l.componente + u'=' + (l.quant * Moeda(1)).Texto(4);
        return r;
    }
    static std::unique_ptr<TfrmPMontado> Abre(const QString& produto = QStringLiteral("KIT")) {
        auto f = std::make_unique<TfrmPMontado>();
        f->edtCodigo->setText(produto);
        f->edtDe->setText(QStringLiteral("KIT MONTADO"));
        f->FormActivate();
        return f;
    }
    static void Escolhe(const QString& codigo) {
        AoAbrir<TfrmLocalizaMat>([codigo](TfrmLocalizaMat* l) {
            l->edt1->setText(codigo);
            QTest::keyClick(l->edt1, Qt::Key_End);
            l->cmdSeguir->click();
        });
    }
};

TEST_F(Estruturas, AbreNaUltimaVersaoEmOrdemDeTexto) {
    Componente("KIT", "A1", "1", "1");
    Componente("KIT", "A1", "2", "10");
    Componente("KIT", "A1", "3", "2");
    Componente("KIT", "B7", "4", "2");
    auto f = Abre();
    ASSERT_EQ(f->cboV->count(), 3);
    EXPECT_EQ(f->cboV->itemText(1), "10");
    EXPECT_EQ(f->cboV->currentText(), "2");
    EXPECT_EQ(f->Linhas(), 2);
    EXPECT_EQ(f->queItem->record(0).value("IPM_VERSAO").toString(), "2");
    EXPECT_EQ(f->queItem->headerData(3, Qt::Horizontal).toString(), "Quantidade");
    f->cboV->setCurrentIndex(1);
    EXPECT_EQ(f->Linhas(), 1);
    EXPECT_EQ(f->ComponenteSelecionado(), "A1");
}

TEST_F(Estruturas, SemEstruturaInserirPedeVersaoPropondoUm) {
    auto f = Abre();
    EXPECT_EQ(f->cboV->count(), 0);
    EXPECT_EQ(f->Linhas(), 0);
    Roteiro().RespondeSN(true, "criar uma nova versão");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "v1", "Informe a versão:");
    Escolhe("A1");
    RespondeValor(3);
    f->cmdIClick();
    const auto& m = Roteiro().Mostrados();
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[1].textoInicial, "1");
    EXPECT_EQ(BotaoEmFoco(m[0]), "Sim") << "a nova versão pergunta com o foco em Sim";
    EXPECT_EQ(f->cboV->currentText(), "V1") << "versões em maiúsculas";
    EXPECT_EQ(Rows("V1"), QStringList{"A1=3.0000"});
    EXPECT_EQ(f->Linhas(), 1);

    // Cancelling the new version stops before the search.
    auto g = Abre("KIT2");
    Roteiro().RespondeSN(false, "criar uma nova versão");
    g->cmdIClick();
    EXPECT_EQ(Contagem("select count(*) from itempm where mat_id_p='KIT2'"), 0);
}

TEST_F(Estruturas, InserirComponenteJaExistenteTrocaAQuantidade) {
    Componente("KIT", "A1", "1", "1");
    auto f = Abre();
    Escolhe("A1");
    RespondeValor(5);
    f->cmdIClick();
    EXPECT_EQ(Rows("1"), QStringList{"A1=5.0000"});
    // Zero or a negative quantity (a component production would give back to stock) is refused in words.
    for (const double digitada : {0.0, -2.0}) {
        Escolhe("B7");
        RespondeValor(digitada);
        Roteiro().EsperaMensagem("A quantidade por unidade vai de");
        f->cmdIClick();
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(Rows("1"), (QStringList{"A1=5.0000"}));
}

// Whole numbers only, the refusal saying where fractions are allowed, unless the structure's setting or the
// company's fractional quantities allow five decimals.
TEST_F(Estruturas, QuantidadeInteiraOuFracionadaConformeConfiguracao) {
    Componente("KIT", "A1", "1", "1");
    const QChar fracionadaAntes = QuantFracionada;
    for (const auto& [ntc, frac, tipo] :
         {std::tuple{"N", u'N', u'I'}, std::tuple{"S", u'N', u'F'}, std::tuple{"N", u'S', u'F'}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(ntc)).arg(QChar(frac)).toStdString());
        Executa(QStringLiteral("update config set pro_ntc='%1'").arg(QLatin1String(ntc)));
        QuantFracionada = frac;
        auto f = Abre();
        Roteiro().Limpa();
        Escolhe("B7");
        RespondeValor(tipo == u'I' ? 2 : 0.5);
        f->cmdIClick();
        ASSERT_FALSE(Roteiro().Mostrados().empty());
        const PedidoDialogo& pedido = Roteiro().Mostrados().back();
        EXPECT_EQ(pedido.tipoNumero, QChar(tipo));
        EXPECT_EQ(pedido.casas, tipo == u'I' ? 0 : 5);
        EXPECT_TRUE(pedido.textoInvalido.startsWith("Quantidade Inválida"));
        EXPECT_EQ(pedido.textoInvalido.contains("EstruturaFracionada=S"), tipo == u'I');
    }
    QuantFracionada = fracionadaAntes;
    EXPECT_EQ(Valor("select ipm_quant from itempm where mat_id_c='B7'").toDouble(), 0.5);
}

TEST_F(Estruturas, NomesDeNovaVersao) {
    const struct {
        const char* digitado;
        const char* nome;
        const char* erro;
    } casos[] = {
        {" a2 ", "A2", ""},
        {"1234567890", "1234567890", ""},
        {"12345678901", "", "Tamanho máximo igual a dez caracteres."},
        {"1", "", "Versão já existe."},
        {"   ", "", ""},
    };
    for (const auto& c : casos) {
        QString erro;
        EXPECT_EQ(NomeNovaVersao(QString::fromUtf8(c.digitado), {"1", "2"}, erro), QString::fromUtf8(c.nome))
            << c.digitado;
        EXPECT_EQ(erro, QString::fromUtf8(c.erro)) << c.digitado;
    }
}

TEST_F(Estruturas, NovaVersaoRecusadaOuSemComponentesNaoFica) {
    Componente("KIT", "A1", "1", "1");
    auto f = Abre();
    Roteiro().RespondeSN(true);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "1");
    Roteiro().EsperaMensagem("Versão já existe.");
    f->cmdVClick();
    Roteiro().RespondeSN(true);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "ABCDEFGHIJK");
    Roteiro().EsperaMensagem("Tamanho máximo igual a dez caracteres.");
    f->cmdVClick();
    EXPECT_EQ(f->cboV->count(), 1);
    Roteiro().RespondeSN(true);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "2");
    f->cmdVClick();
    EXPECT_EQ(f->cboV->count(), 2);
    EXPECT_EQ(f->cboV->currentText(), "2");
    EXPECT_EQ(f->Linhas(), 0);
    EXPECT_TRUE(Roteiro().Mostrados()[0].textoInicial.isEmpty()) << "com versão escolhida nada é proposto";
    auto g = Abre();
    EXPECT_EQ(g->cboV->count(), 1) << "a versão sem componentes não foi gravada";
}

TEST_F(Estruturas, CopiaDeOutroProdutoSemOProprioProduto) {
    Componente("KIT", "A1", "9", "1");
    Componente("KIT", "C3", "1", "1");
    Componente("KIT2", "A1", "0.5", "X");
    Componente("KIT2", "B7", "2", "X");
    Componente("KIT2", "KIT", "1", "X");
    auto f = Abre();
    ASSERT_TRUE(f->PreparaCopia());
    Roteiro().RespondeSN(true, "copiar a\restrutura de outro produto?");
    Escolhe("KIT2");
    Roteiro().RespondeSN(false, "Deseja limpar a estrutura existente? ");
    f->ApartirdeOutroProduto1->trigger();
    EXPECT_EQ(Rows("1"), (QStringList{"A1=0.5000", "B7=2.0000", "C3=1.0000"}));
    EXPECT_EQ(f->Linhas(), 3);
    EXPECT_EQ(Roteiro().Focos(), QStringList({"Não", "Não"}));

    Roteiro().RespondeSN(true);
    Escolhe("KIT2");
    Roteiro().RespondeSN(true, "Deseja limpar a estrutura existente? ");
    f->ApartirdeOutroProduto1Click();
    EXPECT_EQ(Rows("1"), (QStringList{"A1=0.5000", "B7=2.0000"}));
    EXPECT_EQ(Rows("X", "KIT2").size(), 3) << "a origem fica como estava";
}

TEST_F(Estruturas, CopiaDeLote) {
    Componente("KIT", "C3", "1", "1");
    InsereLote({300, "C", "2024-05-20 09:00:00", "KIT", 2, {}});
    InsereItemLote(1, 300, "A1", 0.5);
    InsereItemLote(2, 300, "KIT", 1);
    InsereItemLote(3, 300, "A1", 0.25); // one component on two lines: the structure gets both
    auto f = Abre();
    Roteiro().RespondeSN(true, "copiar a\restrutura de um lote de produção?");
    RespondeValor(300);
    Roteiro().RespondeSN(false, "Deseja limpar");
    f->ApartirdeUmLotedeProduo1Click();
    EXPECT_EQ(Rows("1"), (QStringList{"A1=0.7500", "C3=1.0000"}));
    EXPECT_EQ(Roteiro().Mostrados()[1].textoInvalido, "Número Inválido");
}

// A cancelled number stops; a lot that doesn't exist or gives nothing but the product itself is told
// before the clearing question: the structure stays as it was either way.
TEST_F(Estruturas, CopiaDeLoteSemLinhasAproveitaveisNaoMexeNaEstrutura) {
    InsereLote({301, "C", "2024-05-20 09:00:00", "KIT", 1, {}});
    InsereItemLote(3, 301, "KIT", 1);
    // Zero and a number beyond a lot's (once wrapped into another lot) are refused at the prompt.
    const QString foraDaFaixa = QStringLiteral("Número Inválido\rO valor aceito vai de 1 a 2.147.483.647.");
    const QString semEstrutura =
        QStringLiteral("O Lote selecionado não existe ou não tem uma estrutura aproveitável.");
    const struct {
        const char* caso;
        double lote; // 0: the number prompt cancelled
        QString mensagem;
    } casos[] = {{"cancelado", 0, {}},
                 {"lote zero", -1, foraDaFaixa},
                 {"alem do maior numero", 4294967597.0, foraDaFaixa},
                 {"inexistente", 999, semEstrutura},
                 {"so o proprio produto", 301, semEstrutura}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Executa("delete from itempm");
        Componente("KIT", "C3", "1", "1");
        Componente("KIT", "A1", "2", "1");
        auto f = Abre();
        Roteiro().Limpa();
        Roteiro().RespondeSN(true, "copiar a\restrutura de um lote de produção?");
        if (c.lote == 0)
            Roteiro().Cancela(TipoDialogo::PedeValor, "Digite Número do Lote:");
        else {
            RespondeValor(c.lote < 0 ? 0 : c.lote);
            Roteiro().EsperaMensagem(c.mensagem);
        }
        f->ApartirdeUmLotedeProduo1Click();
        EXPECT_FALSE(Roteiro().Pendentes());
        for (const auto& m : Roteiro().Mostrados())
            EXPECT_FALSE(m.texto.contains("limpar")) << "nada a copiar: a limpeza não é perguntada";
        EXPECT_EQ(Rows("1"), (QStringList{"A1=2.0000", "C3=1.0000"}));
        EXPECT_EQ(f->Linhas(), 2);
    }
}

// Clearing and copying go together: a line the database refuses leaves the version as it was.
TEST_F(Estruturas, CopiaDeLoteQueFalhaNaoEsvaziaAEstrutura) {
    Componente("KIT", "C3", "1", "1");
    InsereLote({302, "C", "2024-05-20 09:00:00", "KIT", 2, {}});
    InsereItemLote(4, 302, "A1", 1);
    InsereItemLote(5, 302, "B7", 999);
    Executa("create exception e_teste_itempm2 'recusado'");
    Executa("create trigger t_teste_itempm2 for itempm before insert as begin if (new.ipm_quant=999) then "
            "exception e_teste_itempm2; end");
    auto f = Abre();
    Roteiro().RespondeSN(true);
    RespondeValor(302);
    Roteiro().RespondeSN(true, "Deseja limpar");
    Roteiro().EsperaMensagem("Rollback");
    f->ApartirdeUmLotedeProduo1Click();
    Executa("drop trigger t_teste_itempm2");
    Executa("drop exception e_teste_itempm2");
    EXPECT_EQ(Rows("1"), QStringList{"C3=1.0000"});

    Roteiro().RespondeSN(true);
    RespondeValor(302);
    Roteiro().RespondeSN(true, "Deseja limpar");
    f->ApartirdeUmLotedeProduo1Click();
    EXPECT_EQ(Rows("1"), (QStringList{"A1=1.0000", "B7=999.0000"}));
}

TEST_F(Estruturas, ListaDigitadaGravaAsBoasEAvisaAsRuins) {
    Componente("KIT", "C3", "1", "1");
    auto f = Abre();
    RespostaDialogo r;
    r.confirmado = true;
    // A line copied from a spreadsheet (code and quantity apart by a tab) is taken; a line with no
    // separator was skipped without a word, and is now named (it was "C3" here, said nothing).
    r.linhas = QStringList{"A1;2", " B7 ; 0,5", "C3", "D4;x", "ZZ;1", "A1;-1", "", "KIT2\t3", "C3 4"};
    Roteiro().Responde(TipoDialogo::PedeStringList, r, "Informe o texto:");
    Roteiro().EsperaMensagem("Linha \"C3\" sem código e quantidade separados por \";\" ou tabulação.");
    Roteiro().EsperaMensagem("Quantidade \"x\" inválida para o item \"D4\"");
    Roteiro().EsperaMensagem("Ítem \"ZZ\" não cadastrado.");
    Roteiro().EsperaMensagem("Quantidade \"-1\" inválida para o item \"A1\"");
    Roteiro().EsperaMensagem("Linha \"C3 4\" sem código e quantidade separados por \";\" ou tabulação.");
    f->Informarlistadecdigosequantidadesseparadospor1->trigger();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Rows("1"), (QStringList{"A1=2.0000", "B7=0.5000", "C3=1.0000", "KIT2=3.0000"}));
    EXPECT_EQ(f->Informarlistadecdigosequantidadesseparadospor1->text(),
              "Informar lista de códigos e quantidades separados por \";\"");
}

// The pasted quantities read as a person types them in Brazil: points group thousands, the comma marks
// the decimals; anything else is refused in words, never read as some other number.
TEST_F(Estruturas, ListaDigitadaLeQuantidadesComoSeDigitaNoBrasil) {
    const struct {
        const char* quantidade;
        const char* lida; // empty: refused
    } casos[] = {
        {"1.500", "1500"},
        {"1,5", "1.5"},
        {"1.500,25", "1500.25"},
        {"2", "2"},
        {"0,0001", "0.0001"},
        // Five decimals, as the work order prints them: 30 kg for 40,5 kg of the product.
        {"0,74074", "0.74074"},
        {"0,740741", ""},
        {"1.5", ""},
        {"1e3", ""},
        {"12.34", ""},
        {"1,2,3", ""},
        {"1 500", ""},
        {"0", ""},
        {"-3", ""},
        {"-0,5", ""},
        // beyond what a lot takes: it became another number
        {"12345678901234", ""},
        {"999999,00001", ""},
        {"999999", "999999"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.quantidade);
        QStringList erros;
        const QList<Linha> lidas =
            LeListaDigitada({QStringLiteral("A1;") + QString::fromLatin1(c.quantidade)}, erros);
        if (*c.lida) {
            ASSERT_EQ(lidas.size(), 1);
            EXPECT_EQ(lidas[0].quant.SQL(), QString::fromLatin1(c.lida));
            EXPECT_TRUE(erros.isEmpty());
        } else {
            EXPECT_TRUE(lidas.isEmpty());
            EXPECT_EQ(erros, QStringList{QStringLiteral("Quantidade \"") + QString::fromLatin1(c.quantidade) +
                                         QStringLiteral("\" inválida para o item \"A1\". ") +
                                         MsgFaixaPorUnidade(true)});
        }
    }
}

TEST_F(Estruturas, TrocaPorMaterialDoMesmoNcm) {
    Executa("update materiais set mat_ncm='73181500' where mat_id in ('A1','B7','C3')");
    Componente("KIT", "A1", "4", "1");
    Componente("KIT", "B7", "1", "1");
    auto f = Abre();
    ASSERT_EQ(f->ComponenteSelecionado(), "A1");
    Escolhe("B7");
    Roteiro().EsperaMensagem(
        "O ítem selecionado já é componente desse produto e não pode ser selecionado para uma troca.");
    f->BitBtn1Click();
    Escolhe("C3");
    f->BitBtn1Click();
    EXPECT_EQ(Rows("1"), (QStringList{"B7=1.0000", "C3=4.0000"}));
}

TEST_F(Estruturas, RemoverPerguntaComFocoEmNao) {
    Componente("KIT", "A1", "4", "1");
    Componente("KIT", "B7", "1", "1");
    auto f = Abre();
    Roteiro().RespondeSN(false, "Tem certeza que deseja apagar o ítem selecionado.");
    f->Button1Click();
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados()[0]), "Não");
    EXPECT_EQ(Rows("1").size(), 2);
    Roteiro().RespondeSN(true);
    f->Button1Click();
    EXPECT_EQ(Rows("1"), QStringList{"B7=1.0000"});
}

TEST_F(Estruturas, SemDireitoNaoMexe) {
    Componente("KIT", "A1", "4", "1");
    auto f = Abre();
    const auto antes = Direitos;
    Direitos.fill(u'N');
    Roteiro().EsperaMensagem();
    f->Button1Click();
    Roteiro().EsperaMensagem();
    f->cmdIClick();
    Direitos = antes;
    EXPECT_EQ(Rows("1").size(), 1);
}

// The component's old row and the new one go together: a refused insert keeps the old quantity.
TEST_F(Estruturas, FalhaAoGravarNaoPerdeOComponente) {
    Componente("KIT", "A1", "4", "1");
    Executa("create exception e_teste_itempm 'recusado'");
    Executa("create trigger t_teste_itempm for itempm before insert as begin if (new.ipm_quant=999) then "
            "exception e_teste_itempm; end");
    Roteiro().EsperaMensagem("Rollback");
    EXPECT_FALSE(GravaComponente("KIT", "1", "A1", QuantidadePorUnidade::DeMoeda(999)));
    Executa("drop trigger t_teste_itempm");
    Executa("drop exception e_teste_itempm");
    EXPECT_EQ(Rows("1"), QStringList{"A1=4.0000"});
}

TEST_F(Estruturas, TelaDesenhada) {
    Componente("KIT", "A1", "4", "1");
    Componente("KIT", "B7", "0.5", "1");
    auto f = Abre();
    f->show();
    QApplication::processEvents();
    EXPECT_EQ(f->frmTopo->labTopo->text(), "Componentes do Produto Industrializado");
    EXPECT_TRUE(f->grab().save(QDir::temp().filePath("frmpmontado.png")));
    f->Button2Click();
}

// Another workstation removes or changes the component while its removal is asked, or removes it or makes
// the new one a component while the swap's material is searched: the loser is told and the version keeps one
// row per component.
TEST_F(Estruturas, RemocaoETrocaQueOutraEstacaoPassouNaFrenteAvisadas) {
    Executa("update materiais set mat_ncm='73181500' where mat_id in ('A1','B7','C3')");
    const struct {
        bool troca;
        const char* daOutra;
        const char* mensagem;
        QStringList fica;
    } casos[] = {
        {false,
         "delete from itempm where mat_id_c='A1'",
         "O registro foi apagado em outra estação.",
         {"B7=1.0000"}},
        // The row the question was about changed: it is not deleted in its new form.
        {false,
         "update itempm set ipm_quant=9 where mat_id_c='A1'",
         "O registro foi alterado em outra estação. Nada foi gravado.",
         {"A1=9.0000", "B7=1.0000"}},
        {true,
         "delete from itempm where mat_id_c='A1'",
         "O registro foi apagado em outra estação.",
         {"B7=1.0000"}},
        {true,
         "insert into itempm(mat_id_p,mat_id_c,ipm_quant,ipm_versao) values('KIT','C3',2,'1')",
         "já é componente desse produto",
         {"A1=4.0000", "B7=1.0000", "C3=2.0000"}},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.daOutra);
        Executa("delete from itempm");
        Componente("KIT", "A1", "4", "1");
        Componente("KIT", "B7", "1", "1");
        auto f = Abre();
        ASSERT_EQ(f->ComponenteSelecionado(), "A1");
        const auto daOutra = [&outra, sql = QString(c.daOutra)] { outra.Faz([sql] { Bdfb->ExecSQL(sql); }); };
        if (c.troca) {
            AoAbrir<TfrmLocalizaMat>([daOutra](TfrmLocalizaMat* l) {
                daOutra();
                l->edt1->setText("C3");
                QTest::keyClick(l->edt1, Qt::Key_End);
                l->cmdSeguir->click();
            });
            Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
            f->BitBtn1Click();
        } else {
            Roteiro().RespondeSN(true, "Tem certeza que deseja apagar o ítem selecionado.");
            Roteiro().Durante(daOutra);
            Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
            f->Button1Click();
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Rows("1"), c.fica);
    }
}

} // namespace

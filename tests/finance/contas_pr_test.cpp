#include "finance/contas_pr.h"
#include "finance/dmob_financeiro.h"
#include "finance/frmcontapr.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/formularios.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "tests/finance/banco_financeiro.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QDate Dia = QDate(2024, 3, 10);

// The CPR_ID of the rows the filter lists, in their order.
QList<int> Lista(const ContasPR::FiltroContas& filtro) {
    QList<int> ids;
    for (TNQuery q(ContasPR::SQLContas(filtro)); !q.Eof(); q.Next())
        ids << q.FieldByName("CPR_ID").AsInteger();
    return ids;
}

ContasPR::FiltroContas Filtro(QChar pr, const QString& letras) {
    ContasPR::FiltroContas f;
    f.pr = pr;
    f.letras = letras;
    f.apartir = Dia;
    return f;
}

class ContasLista : public BancoFinanceiro {
protected:
    void SetUp() override {
        BancoFinanceiro::SetUp();
        InserePessoa(7001, "ANA PAGADORA", "ANINHA");
        InserePessoa(7002, "BRUNO COMPRADOR");
        InserePessoa(7003, "   ", "  ");
        InsereCentro(1, "05", "VENDAS");
        InsereContaSped(1, "1.01", "CAIXA GERAL");
    }
};

TEST_F(ContasLista, FiltroPorSituacao) {
    const char situacoes[] = {'V', 'A', 'P', 'B', 'D', 'C'};
    int id = 1;
    for (char s : situacoes)
        InsereConta({.id = id++, .pessoa = 7001, .vencimento = Dia.addDays(1), .situacao = s});
    struct Caso {
        bool canceladas;
        QString letras;
        QList<int> ids;
    };
    const Caso casos[] = {
        {false, "", {}},   {false, "AP", {2, 3}}, {false, "VAPBD", {1, 2, 3, 4, 5}},
        {false, "D", {5}}, {true, "", {6}},       {true, "AP", {6}}, // the radio ignores the letters
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.letras.toStdString());
        ContasPR::FiltroContas f = Filtro(u'R', c.letras);
        f.canceladas = c.canceladas;
        f.ordem = "ID";
        EXPECT_EQ(Lista(f), c.ids);
    }
}

TEST_F(ContasLista, SoOTipoDaTelaEVencidasDepoisDaData) {
    InsereConta({.id = 1, .tipo = 'R', .vencimento = Dia});
    InsereConta({.id = 2, .tipo = 'R', .vencimento = Dia.addDays(1)});
    InsereConta({.id = 3, .tipo = 'P', .vencimento = Dia.addDays(1)});
    InsereConta({.id = 4, .tipo = 'R', .vencimento = Dia.addDays(-5)});
    EXPECT_EQ(Lista(Filtro(u'R', "A")), QList<int>({2}));
    EXPECT_EQ(Lista(Filtro(u'P', "A")), QList<int>({3}));
    ContasPR::FiltroContas f = Filtro(u'R', "A");
    f.apartir = Dia.addDays(-6);
    EXPECT_EQ(Lista(f), QList<int>({4, 1, 2}));
}

TEST_F(ContasLista, FiltroDePessoaEDeTitulo) {
    InsereConta({.id = 1, .pessoa = 7001, .vencimento = Dia.addDays(1), .titulo = "123"});
    InsereConta({.id = 2, .pessoa = 7002, .vencimento = Dia.addDays(1), .titulo = "123"});
    InsereConta({.id = 3, .pessoa = 7001, .vencimento = Dia.addDays(2), .titulo = "777"});
    ContasPR::FiltroContas f = Filtro(u'R', "A");
    f.pessoa = 7001;
    EXPECT_EQ(Lista(f), QList<int>({1, 3}));
    f.titulo = "123";
    EXPECT_EQ(Lista(f), QList<int>({1}));
    f.pessoa = 0;
    EXPECT_EQ(Lista(f), QList<int>({1, 2}));
    // A quote typed in the title can't break the statement.
    f.titulo = "12'3";
    EXPECT_EQ(Lista(f), QList<int>({1, 2}));
}

TEST_F(ContasLista, ValoresCalculadosENomeDaLinha) {
    InsereConta({.id = 1,
                 .pessoa = 7001,
                 .vencimento = Dia.addDays(1),
                 .valor = 100,
                 .acresDesc = 10.1,
                 .pago = 30.2,
                 .situacao = 'P',
                 .centro = 1,
                 .contaSped = 1});
    InsereConta({.id = 2, .pessoa = 7002, .vencimento = Dia.addDays(2), .valor = 0.1, .acresDesc = 0.2});
    InsereConta({.id = 3, .vencimento = Dia.addDays(3), .centro = 1});
    InsereConta({.id = 4, .vencimento = Dia.addDays(4)});
    InsereConta({.id = 5, .pessoa = 7003, .vencimento = Dia.addDays(5), .centro = 1});
    TNQuery q(ContasPR::SQLContas(Filtro(u'R', "AP")));
    struct Esperado {
        int id;
        Moeda valor, aberto;
        QString nome, centro, conta;
    };
    const Esperado esperados[] = {
        {1, Moeda::DeDouble(110.1), Moeda::DeDouble(79.9), "ANINHA", "05 - VENDAS", "1.01 - CAIXA GERAL"},
        {2, Moeda::DeDouble(0.3), Moeda::DeDouble(0.3), "BRUNO COMPRADOR", "", ""},
        {3, Moeda(100), Moeda(100), "05 - VENDAS", "05 - VENDAS", ""},
        {4, Moeda(100), Moeda(100), "", "", ""},
        {5, Moeda(100), Moeda(100), "05 - VENDAS", "05 - VENDAS", ""},
    };
    for (const Esperado& e : esperados) {
        ASSERT_FALSE(q.Eof());
        SCOPED_TRACE(e.id);
        EXPECT_EQ(q.FieldByName("CPR_ID").AsInteger(), e.id);
        EXPECT_EQ(q.FieldByName("VALOR").AsMoeda(), e.valor);
        EXPECT_EQ(q.FieldByName("VALORABERTO").AsMoeda(), e.aberto);
        EXPECT_EQ(q.FieldByName("NOME").AsString().trimmed(), e.nome);
        EXPECT_EQ(q.FieldByName("CC_NOME").AsString().trimmed(), e.centro);
        EXPECT_EQ(q.FieldByName("NOME_CTA").AsString().trimmed(), e.conta);
        q.Next();
    }
    EXPECT_TRUE(q.Eof());
}

TEST_F(ContasLista, OrdemEscolhidaDepoisId) {
    InsereCentro(2, "03", "ADMINISTRACAO");
    InsereConta({.id = 1,
                 .pessoa = 7002,
                 .vencimento = Dia.addDays(1),
                 .centro = 1,
                 .titulo = "9",
                 .historico = "A"});
    InsereConta({.id = 2,
                 .pessoa = 7001,
                 .vencimento = Dia.addDays(3),
                 .centro = 2,
                 .titulo = "1",
                 .historico = "C"});
    InsereConta({.id = 3,
                 .pessoa = 7001,
                 .vencimento = Dia.addDays(2),
                 .centro = 1,
                 .titulo = "5",
                 .historico = "B"});
    struct Caso {
        QString ordem;
        QList<int> ids;
    };
    const Caso casos[] = {
        {"ID", {1, 2, 3}},           {"Nome Pessoa", {2, 3, 1}}, {"Vencimento", {1, 3, 2}},
        {"Notas Fiscal", {2, 3, 1}}, {"Histórico", {1, 3, 2}},   {"Centro de Custo", {2, 1, 3}},
    };
    ASSERT_EQ(ContasPR::OpcoesOrdem().size(), int(std::size(casos)));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ordem.toStdString());
        ContasPR::FiltroContas f = Filtro(u'R', "A");
        f.ordem = c.ordem;
        EXPECT_EQ(Lista(f), c.ids);
    }
}

TEST_F(ContasLista, NumeroAntigoDaNotaViraTituloUmaVez) {
    InsereConta({.id = 1, .vencimento = Dia, .notNum = 4512});
    InsereConta({.id = 2, .vencimento = Dia, .titulo = "77", .notNum = 4513});
    InsereConta({.id = 3, .vencimento = Dia});
    EXPECT_EQ(ContasPR::CorrigeTitulosAntigos(), 1);
    EXPECT_EQ(TextoTeste("select cpr_num_titulo from conta_pr where cpr_id=1"), "4512");
    EXPECT_EQ(TextoTeste("select cpr_num_titulo from conta_pr where cpr_id=2"), "77");
    EXPECT_TRUE(ValorTeste("select cpr_num_titulo from conta_pr where cpr_id=3").isNull());
    EXPECT_EQ(ContasPR::CorrigeTitulosAntigos(), 0);
}

TEST_F(ContasLista, ValorEmAbertoDoClienteSoDeReceberAbertasOuParciais) {
    InsereConta({.id = 1,
                 .pessoa = 7001,
                 .vencimento = Dia,
                 .valor = 100,
                 .acresDesc = 10,
                 .pago = 30,
                 .situacao = 'P'});
    InsereConta({.id = 2, .pessoa = 7001, .vencimento = Dia, .valor = 50.25});
    InsereConta({.id = 3, .pessoa = 7001, .vencimento = Dia, .valor = 40, .pago = 40, .situacao = 'B'});
    InsereConta({.id = 4, .pessoa = 7001, .vencimento = Dia, .valor = 20, .situacao = 'C'});
    InsereConta({.id = 5, .tipo = 'P', .pessoa = 7001, .vencimento = Dia, .valor = 500});
    InsereConta({.id = 6, .pessoa = 7002, .vencimento = Dia, .valor = 9});
    InsereConta({.id = 7, .pessoa = 7001, .vencimento = Dia, .valor = 33, .situacao = 'V'});
    InsereConta({.id = 8, .pessoa = 7001, .vencimento = Dia, .valor = 60, .acresDesc = -15});
    // What the customer really owes: 100 + 10 of additions - 30 paid, 50,25, and 60 less an agreed 15
    // discount (the additions and discounts were once left out, letting interest pass the limit).
    EXPECT_EQ(TdmoB::Total_CR_Cliente(7001), Moeda::DeDouble(175.25)) << "80 + 50,25 + 45";
    EXPECT_EQ(TdmoB::Total_CR_Cliente(7003), Moeda());
    UsaFinanceiro = u'N';
    EXPECT_EQ(TdmoB::Total_CR_Cliente(7001), Moeda());
}

TEST_F(ContasLista, PessoaInativaRecusada) {
    InserePessoa(7010, "INATIVA", {}, "N");
    InserePessoa(7011, "ATIVA", {}, "S");
    InserePessoa(7012, "SEM FLAG", {}, QString());
    InserePessoa(7013, "MINUSCULA", {}, "n");
    Roteiro().EsperaMensagem("Esse cliente não pode ser selecionado pois está inativo.");
    EXPECT_FALSE(TdmoB::Checa_Inativo(7010));
    EXPECT_EQ(Roteiro().Mensagens().size(), 1);
    for (int ativa : {7011, 7012, 7013, 7999}) {
        SCOPED_TRACE(ativa);
        EXPECT_TRUE(TdmoB::Checa_Inativo(ativa));
    }
    EXPECT_EQ(Roteiro().Mostrados().size(), 1u) << "só a recusa fala com o usuário";
}

class TelaContas : public ContasLista {
protected:
    void SetUp() override {
        ContasLista::SetUp();
        const QDate hoje = HojeEmpresa();
        InsereConta({.id = 1,
                     .pessoa = 7001,
                     .vencimento = hoje,
                     .valor = 1234.5,
                     .acresDesc = -4.5,
                     .pago = 30,
                     .situacao = 'P',
                     .centro = 1,
                     .titulo = "100"});
        InsereConta({.id = 2, .pessoa = 7002, .vencimento = hoje.addDays(5), .valor = 80, .titulo = "200"});
        InsereConta({.id = 3, .pessoa = 7002, .vencimento = hoje.addDays(6), .valor = 10, .situacao = 'C'});
        InsereConta({.id = 4, .pessoa = 7001, .vencimento = hoje.addDays(-10), .valor = 5});
        InsereConta({.id = 5, .tipo = 'P', .pessoa = 7001, .vencimento = hoje, .valor = 7});
        ExecutaTeste("update conta_pr set cpr_dh_canc='2024-02-01',usu_id_canc=71,cpr_obs_canc='DESISTIU' "
                     "where cpr_id=3");
        InsereAdicional(1, "JUROS", 0.5, QDate(2024, 2, 1));
        InsereAdicional(1, "DESCONTO", -5, QDate(2024, 2, 2));
        InsereBaixa(1, 1, 20, 'C', QDate(2024, 2, 3));
        InsereBaixa(2, 1, 10, 'A', QDate());
        tela = std::make_unique<TfrmContaPR>();
        tela->setProperty("pr", "R");
        tela->FormActivate();
    }
    void TearDown() override {
        tela.reset();
        ContasLista::TearDown();
    }
    QList<int> Ids() const {
        QList<int> ids;
        for (int i = 0; i < tela->Linhas(); ++i)
            ids << tela->Valor(i, "CPR_ID").toInt();
        return ids;
    }
    std::unique_ptr<TfrmContaPR> tela;
};

TEST_F(TelaContas, AberturaMostraAbertasEParciaisDosUltimosDezDias) {
    EXPECT_EQ(tela->windowTitle(), "Contas a Receber");
    EXPECT_EQ(tela->pr, u'R');
    // Ten days back, or the day before the oldest account still open: the one overdue since ten days ago is
    // in sight (it used to be left out, the filter being on its own due day).
    EXPECT_EQ(tela->dtpApartir->date(), HojeEmpresa().addDays(-11));
    EXPECT_EQ(tela->cboOrdem->currentText(), "Vencimento");
    EXPECT_EQ(Ids(), QList<int>({4, 1, 2}));
    EXPECT_EQ(tela->TextoCelula(1, "VALOR"), "1.230,00");
    EXPECT_EQ(tela->TextoCelula(1, "VALORABERTO"), "1.200,00");
    EXPECT_EQ(tela->TextoCelula(1, "NOME"), "ANINHA");
    EXPECT_EQ(tela->cmdCancelar->text(), "Cancelar");
}

TEST_F(TelaContas, RadioDasCanceladasEListaDeSituacoes) {
    tela->rdbCanceladasClick();
    EXPECT_EQ(Ids(), QList<int>({3}));
    EXPECT_EQ(tela->cmdCancelar->text(), "Descancelar");
    for (int i = 0; i < tela->chlSituacao->count(); ++i)
        EXPECT_EQ(tela->chlSituacao->item(i)->checkState(), Qt::Unchecked);
    // A letter ticked unchecks the radio.
    tela->chlSituacao->item(1)->setCheckState(Qt::Checked);
    EXPECT_FALSE(tela->rdbCanceladas->isChecked());
    EXPECT_EQ(Ids(), QList<int>({4, 2}));
    tela->chlSituacao->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(Ids(), QList<int>({}));
}

TEST_F(TelaContas, FiltrosDePessoaEDeTituloAlternamComMostrarTodas) {
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "200", "Digite o número do título:");
    tela->cmdFiltrarNumClick();
    EXPECT_EQ(Ids(), QList<int>({2}));
    EXPECT_EQ(tela->cmdFiltrarNum->text(), "Mostrar Todas");
    tela->cmdFiltrarNumClick();
    EXPECT_EQ(Ids(), QList<int>({4, 1, 2}));
    EXPECT_EQ(tela->cmdFiltrarNum->text(), "Filtrar Nota");

    Roteiro().Cancela(TipoDialogo::PedeTexto);
    tela->cmdFiltrarNumClick();
    EXPECT_EQ(tela->filtragem_num, "");

    tela->filtragem_pessoa = 7001;
    tela->cmdFiltrarPessoa->setText("Mostrar Todas");
    tela->FiltraContas();
    EXPECT_EQ(Ids(), QList<int>({4, 1}));
    tela->cmdFiltrarPessoaClick();
    EXPECT_EQ(tela->filtragem_pessoa, 0);
    EXPECT_EQ(tela->cmdFiltrarPessoa->text(), "Filtrar Pessoa");
    EXPECT_EQ(Ids(), QList<int>({4, 1, 2}));
}

TEST_F(TelaContas, DataDeVisualizacaoEOrdemRefazemALista) {
    tela->dtpApartir->setDate(HojeEmpresa().addDays(-11));
    EXPECT_EQ(Ids(), QList<int>({4, 1, 2}));
    tela->cboOrdem->setCurrentText("ID");
    EXPECT_EQ(Ids(), QList<int>({1, 2, 4}));
}

TEST_F(TelaContas, DetalhesDaContaComAcrescimosEBaixas) {
    tela->Seleciona(1);
    tela->cmdAcessarClick();
    EXPECT_TRUE(tela->panL->isHidden());
    EXPECT_FALSE(tela->panD->isHidden());
    EXPECT_EQ(tela->labAcessando->text(), "Acessando registro 1             Situação: P = parcial");
    EXPECT_EQ(tela->edtPessoa->text(), "7001 - ANA PAGADORA");
    EXPECT_EQ(tela->edtUsuarioLanc->text(), "71 - FINAN");
    EXPECT_EQ(tela->edtCentroCusto->text(), "05 - VENDAS");
    EXPECT_EQ(tela->edtValorOriginal->text(), "1234,50");
    EXPECT_EQ(tela->edtAcresDesc->text(), "-4,50");
    EXPECT_TRUE(tela->edtAcresDesc->styleSheet().contains("red"));
    EXPECT_EQ(tela->edtValorTotal->text(), "1230,00");
    EXPECT_EQ(tela->edtValorAberto->text(), "1200,00");
    EXPECT_EQ(tela->edtParcela->text(), "1/1");
    EXPECT_TRUE(tela->edtDataCancel->isHidden());
    EXPECT_EQ(tela->LinhasAdicionais(), 2);
    EXPECT_EQ(tela->LinhasBaixas(), 2);
    EXPECT_EQ(tela->grdBaixas->currentIndex().row(), 1) << "na baixa mais nova";
    tela->resize(1000, 640);
    EXPECT_TRUE(tela->grab().save(QDir::temp().filePath("contas_detalhes.png")));
    tela->cmdFecharDetalhesClick();
    EXPECT_FALSE(tela->panL->isHidden());
}

TEST_F(TelaContas, DetalhesDeContaCanceladaMostramOCancelamento) {
    tela->rdbCanceladasClick();
    tela->Seleciona(0);
    tela->cmdAcessarClick();
    EXPECT_EQ(tela->labAcessando->text(), "Acessando registro 3             Situação: C = cancelada");
    EXPECT_FALSE(tela->edtDataCancel->isHidden());
    EXPECT_EQ(tela->edtDataCancel->text(), "01/02/2024");
    EXPECT_EQ(tela->edtUsuarioCanc->text(), "71 - FINAN");
    EXPECT_EQ(tela->edtObsCanc->text(), "DESISTIU");
    EXPECT_EQ(tela->LinhasBaixas(), 0);
}

TEST_F(TelaContas, PropriedadePrDaArvoreAbreContasAPagar) {
    tela.reset();
    RegistraFormulario("TfrmContaPR", [] { return std::make_unique<TfrmContaPR>(); });
    QList<int> ids;
    QString titulo;
    auto anterior = InstalaInterceptadorFormularios([&](QDialog& form, const QString&) {
        form.setProperty("pr", "P");
        auto& contas = static_cast<TfrmContaPR&>(form);
        contas.FormActivate();
        titulo = contas.windowTitle();
        for (int i = 0; i < contas.Linhas(); ++i)
            ids << contas.Valor(i, "CPR_ID").toInt();
        contas.resize(1100, 560);
        EXPECT_TRUE(contas.grab().save(QDir::temp().filePath("contas_lista.png")));
        return 0;
    });
    AbreFormModal("TfrmContaPR", "Contas a Pagar");
    InstalaInterceptadorFormularios(anterior);
    EXPECT_EQ(titulo, "Contas a Pagar");
    EXPECT_EQ(ids, QList<int>({5}));
}

TEST_F(TelaContas, ListaVaziaNaoAbreDetalhes) {
    tela->chlSituacao->item(1)->setCheckState(Qt::Unchecked);
    tela->chlSituacao->item(2)->setCheckState(Qt::Unchecked);
    ASSERT_EQ(tela->Linhas(), 0);
    tela->cmdAcessarClick();
    EXPECT_TRUE(tela->panD->isHidden());
}

} // namespace

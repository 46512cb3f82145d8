#include "finance/frmcontapr.h"

#include "core/formularios.h"
#include "core/frmlocaliza2.h"
#include "core/zorbdbgrid.h"
#include "tests/finance/banco_financeiro.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/geradores_teste.h"
#include "tests/support/interruptor_teste.h"

#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "finance/baixas.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabWidget>

namespace {

// Each box search takes the next box of the queue; an empty queue abandons it.
class EscolheCaixa {
public:
    EscolheCaixa() {
        anterior_ = InstalaInterceptadorFormularios([this](QDialog& f, const QString&) -> int {
            auto* busca = qobject_cast<TfrmLocaliza2*>(&f);
            EXPECT_TRUE(busca) << f.metaObject()->className();
            if (!busca) return int(QDialog::Rejected);
            titulos << busca->lab->text();
            if (fila.empty()) return busca->cmdCancelar->click(), int(QDialog::Rejected);
            const int cx_id = fila.front();
            fila.pop_front();
            QAbstractItemModel* m = busca->grd->model();
            for (int linha = 0; linha < m->rowCount(); ++linha)
                if (busca->grd->TextoCelula(m->index(linha, 0)).trimmed() == QString::number(cx_id)) {
                    busca->grd->setCurrentIndex(m->index(linha, 0));
                    busca->Seguir();
                    return int(QDialog::Accepted);
                }
            ADD_FAILURE() << "box not offered: " << cx_id;
            return int(QDialog::Rejected);
        });
    }
    ~EscolheCaixa() { InstalaInterceptadorFormularios(anterior_); }
    std::deque<int> fila;
    QStringList titulos;

private:
    InterceptadorFormularios anterior_;
};

void EsvaziaCaixas() {
    for (const char* tabela :
         {"caixa_transf", "caixa_mov", "caixa_con_saldo", "caixa_con", "caixa_historico", "caixa"})
        ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(tabela));
    RecomecaGeradoresTeste();
}

class TelaBaixas : public BancoFinanceiro {
protected:
    void SetUp() override {
        BancoFinanceiro::SetUp();
        EsvaziaCaixas();
        ExecutaTeste(
            "insert into caixa(cx_id,cx_tipo,cx_nome,cx_situacao) values(3,'I','CAIXA DA LOJA','A')");
        InserePessoa(7401, "CLIENTE DA TELA DE BAIXAS");
        tela = std::make_unique<TfrmContaPR>();
        tela->DefinePr("R");
        tela->show();
        hoje = tela->dtpApartir->date().addDays(10);
    }
    void TearDown() override {
        tela.reset();
        BancoFinanceiro::TearDown();
        EsvaziaCaixas();
    }
    // A write-off of 60 registered from the screen (partial, with a note) and left for a later confirmation.
    void CadastraBaixaParcialSemConfirmar() {
        RespostaDialogo valor;
        valor.confirmado = true;
        valor.valor = 60;
        Roteiro().Responde(TipoDialogo::PedeValor, valor, "Digite o Valor:");
        Roteiro().RespondeSN(true, "baixa parcial");
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "sinal", "Observação:");
        Roteiro().RespondeSN(false, "Deseja confirmar essa baixa agora?");
        tela->cmdCadastrarBaixa->click();
    }
    std::unique_ptr<TfrmContaPR> tela;
    QDate hoje;
};

// The list opens ten days back, or from the oldest account still open when that is due earlier: a payable
// overdue for a month is in sight when the screen opens (it used to be hidden).
TEST_F(TelaBaixas, ContaVencidaHaMaisDeDezDiasApareceAoAbrir) {
    const QDate dia = HojeEmpresa();
    InsereConta({.id = 2,
                 .tipo = 'P',
                 .pessoa = 7401,
                 .vencimento = dia.addDays(-35),
                 .valor = 80,
                 .titulo = "VENC"});
    InsereConta({.id = 3, .pessoa = 7401, .vencimento = dia.addDays(-60), .valor = 90, .titulo = "RECEB"});
    auto pagar = std::make_unique<TfrmContaPR>();
    pagar->DefinePr("P");
    pagar->show();
    EXPECT_EQ(pagar->dtpApartir->date(), dia.addDays(-36));
    ASSERT_EQ(pagar->Linhas(), 1);
    EXPECT_EQ(pagar->IdAtual(), 2);
}

// A new database has no box: confirming a write-off says where one is registered instead of an empty list.
TEST_F(TelaBaixas, SemCaixaAtivoADizOndeCadastrar) {
    ExecutaTeste("update caixa set cx_situacao='I'");
    InsereConta({.id = 1, .pessoa = 7401, .vencimento = hoje, .valor = 100, .titulo = "321"});
    tela->FiltraContas();
    tela->cmdAcessarClick();
    tela->pgcDetalhes->setCurrentIndex(1);
    EscolheCaixa caixa;
    CadastraBaixaParcialSemConfirmar();
    ASSERT_EQ(tela->LinhasBaixas(), 1);
    RespostaDialogo dia;
    dia.confirmado = true;
    dia.data1 = QDateTime(hoje, QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeData, dia, "Defina a data de Baixa:");
    Roteiro().EsperaMensagem("Nenhum caixa ativo cadastrado. Cadastre um caixa em Financeiro, \"Caixas\"");
    tela->ConfirmarBaixa1->trigger();
    EXPECT_TRUE(caixa.titulos.isEmpty());
    EXPECT_EQ(TextoTeste("select cpr_situacao from conta_pr where cpr_id=1"), "A");
}

TEST_F(TelaBaixas, BaixaCadastradaEConfirmadaPelaTela) {
    InsereConta({.id = 1, .pessoa = 7401, .vencimento = hoje, .valor = 100, .titulo = "321"});
    tela->FiltraContas();
    ASSERT_EQ(tela->Linhas(), 1);
    tela->cmdAcessarClick();
    tela->pgcDetalhes->setCurrentIndex(1);
    EXPECT_TRUE(tela->cmdCadastrarBaixa->isEnabled());
    EXPECT_TRUE(tela->cmdDescontarTitulo->isEnabled());
    EXPECT_TRUE(tela->cmdCadastrarEstorno->isEnabled());
    EXPECT_FALSE(tela->Apagarregistroextornado1->isVisible());
    // The report menu offers the cash flow, the totals per person and the by-date listings.
    QStringList ativos;
    for (QAction* acao : tela->mnuRelatorios->actions())
        if (acao->isEnabled()) ativos << acao->text();
    EXPECT_EQ(ativos, (QStringList{"Totais em Aberto por Pessoa", "Totais Baixadas e Descontadas por Pessoa",
                                   "Contas em Aberto  e Parciais por Data",
                                   "Contas Baixadas e Descontadas por Data", "Fluxo de Caixa"}));
    EXPECT_TRUE(tela->cmdRelatorios->isEnabled());

    EscolheCaixa caixa;
    CadastraBaixaParcialSemConfirmar();
    ASSERT_EQ(tela->LinhasBaixas(), 1);
    const int cb_id = tela->BaixaAtual();
    EXPECT_GT(cb_id, 0);

    // Confirmed later from the grid's menu, into the chosen box.
    RespostaDialogo dia;
    dia.confirmado = true;
    dia.data1 = QDateTime(hoje, QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeData, dia, "Defina a data de Baixa:");
    caixa.fila.push_back(3);
    tela->ConfirmarBaixa1->trigger();
    EXPECT_EQ(caixa.titulos, QStringList{"Selecione o Caixa"});
    EXPECT_EQ(TextoTeste("select cpr_situacao||cast(cpr_valor_pago as integer) from conta_pr where cpr_id=1"),
              "P60");
    // The list, the details and the grid follow the account.
    EXPECT_TRUE(tela->panD->isVisible());
    EXPECT_EQ(tela->IdAtual(), 1);
    EXPECT_EQ(tela->edtValorBaixado->text(), "60,00");
    EXPECT_TRUE(tela->labAcessando->text().endsWith("P = parcial"));
    EXPECT_EQ(tela->LinhasBaixas(), 1);
    tela->grab().save(QDir::temp().filePath("frmcontapr_baixas.png"));

    // A second confirmation of the same row is refused before anything is asked.
    Roteiro().EsperaMensagem("Essa baixa já foi confirmada.");
    tela->ConfirmarBaixa1->trigger();
    Roteiro().RespondeSN(true, "cancelar a baixa cadastrada");
    Roteiro().EsperaMensagem("já foi confirmada. Você pode fazer uma baixa negativa");
    tela->CancelarBaixa1->trigger();

    // A reversal to confirm at once: abandoning the box search stores nothing, the row included.
    const auto estorna = [&] {
        RespostaDialogo valor;
        valor.confirmado = true;
        valor.valor = 60;
        Roteiro().Responde(TipoDialogo::PedeValor, valor);
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "");
        Roteiro().RespondeSN(true, "Deseja confirmar esse estorno agora?");
        Roteiro().Responde(TipoDialogo::PedeData, dia);
        tela->cmdCadastrarEstorno->click();
    };
    estorna();
    EXPECT_EQ(Contagem("select count(*) from caixa_mov"), 1);
    EXPECT_EQ(tela->LinhasBaixas(), 1);
    caixa.fila.push_back(3);
    estorna();
    EXPECT_EQ(tela->LinhasBaixas(), 2);
    EXPECT_EQ(TextoTeste("select cpr_situacao||cast(cpr_valor_pago as integer) from conta_pr where cpr_id=1"),
              "A0");
    EXPECT_EQ(Contagem("select cast(sum(cxm_valor) as integer) from caixa_mov where cx_id=3"), 0);
}

// A write-off of the whole bill confirmed at once on a day before the last reconciliation: refused in
// words, and the bill keeps no write-off (an undated pending one of 500,00 used to stay behind).
TEST_F(TelaBaixas, BaixaAntesDaConciliacaoNaoDeixaLinha) {
    ExecutaTeste(QStringLiteral("insert into caixa_con(cxc_id,cxc_dh,usu_id) values(1,'%1',%2)")
                     .arg(hoje.toString(Qt::ISODate))
                     .arg(UsuarioFinanceiro));
    InsereConta({.id = 1, .pessoa = 7401, .vencimento = hoje, .valor = 500, .titulo = "322"});
    tela->FiltraContas();
    tela->cmdAcessarClick();
    tela->pgcDetalhes->setCurrentIndex(1);
    EscolheCaixa caixa;
    caixa.fila.push_back(3);
    RespostaDialogo valor;
    valor.confirmado = true;
    valor.valor = 500;
    Roteiro().Responde(TipoDialogo::PedeValor, valor, "Digite o Valor:");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "", "Observação:");
    Roteiro().RespondeSN(true, "Deseja confirmar essa baixa agora?");
    RespostaDialogo dia;
    dia.confirmado = true;
    dia.data1 = QDateTime(hoje.addDays(-1), QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeData, dia, "Defina a data de Baixa:");
    Roteiro().EsperaMensagem("Data inferior à última conciliação.");
    tela->cmdCadastrarBaixa->click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Contagem("select count(*) from conta_pr_baixa"), 0);
    EXPECT_EQ(Contagem("select count(*) from caixa_mov"), 0);
    EXPECT_EQ(TextoTeste("select cpr_situacao||cast(cpr_valor_pago as integer) from conta_pr where cpr_id=1"),
              "A0");
    EXPECT_EQ(tela->LinhasBaixas(), 0);
}

TEST_F(TelaBaixas, ApagarEstornadoSoParaAEmpresaDoInterruptor) {
    InsereConta({.id = 1, .pessoa = 7401, .vencimento = hoje, .valor = 100, .pago = 100, .situacao = 'B'});
    InsereBaixa(1, 1, 100, 'C', hoje);
    const QString cnpj = CNPJEmpresa;
    CNPJEmpresa = QStringLiteral("12345678000190");
    {
        const InterruptorTeste interruptor(Baixas::InterruptorApagaEstornado, QStringLiteral("12345678"));
        TfrmContaPR empresa;
        empresa.DefinePr("R");
        empresa.show();
        EXPECT_TRUE(empresa.Apagarregistroextornado1->isVisible());
        empresa.FiltraContas();
        {
            const QSignalBlocker bloqueio(empresa.chlSituacao);
            empresa.chlSituacao->item(3)->setCheckState(Qt::Checked);
        }
        empresa.FiltraContas();
        ASSERT_EQ(empresa.Linhas(), 1);
        empresa.cmdAcessarClick();
        ASSERT_EQ(empresa.LinhasBaixas(), 1);
        Roteiro().RespondeSN(true, "apagar o registro estornado selecionado");
        empresa.Apagarregistroextornado1->trigger();
        EXPECT_EQ(empresa.LinhasBaixas(), 0);
    }
    CNPJEmpresa = cnpj;
    // Elsewhere the item is hidden and does nothing.
    EXPECT_FALSE(tela->Apagarregistroextornado1->isVisible());
}

} // namespace

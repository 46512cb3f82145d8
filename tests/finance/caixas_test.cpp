#include "finance/caixas.h"

#include "finance/frmcaixa.h"

#include "core/conexao.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/zorbdbgrid.h"
#include "tests/finance/banco_financeiro.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/geradores_teste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include <chrono>
#include <future>
#include <thread>

namespace {

Moeda M(const char* texto) {
    Moeda m;
    EXPECT_TRUE(Moeda::DeTexto(QString::fromLatin1(texto), m)) << texto;
    return m;
}

void EsvaziaCaixas() {
    for (const char* tabela :
         {"caixa_transf", "caixa_mov", "caixa_con_saldo", "caixa_con", "caixa_historico", "caixa"})
        ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(tabela));
    RecomecaGeradoresTeste();
}

// `minimo`/`maximo` null: no limit.
void InsereCaixa(int id, const QString& nome, const char* minimo = nullptr, const char* maximo = nullptr,
                 char situacao = 'A') {
    auto limite = [](const char* valor) {
        return valor ? QString::fromLatin1(valor) : QStringLiteral("null");
    };
    ExecutaTeste(QStringLiteral("insert into caixa(cx_id,cx_tipo,cx_nome,cx_situacao,cx_limite_min,"
                                "cx_limite_max) values(%1,'I','%2','%3',%4,%5)")
                     .arg(id)
                     .arg(nome)
                     .arg(QChar(situacao))
                     .arg(limite(minimo), limite(maximo)));
}

void InsereMovimento(int id, int cx_id, const char* valor, int cxc_id = 0, QDate dia = QDate(2024, 3, 1)) {
    ExecutaTeste(
        QStringLiteral("insert into caixa_mov(cxm_id,cx_id,cxm_tipo,cxm_data,cxm_historico,cxm_valor,"
                       "cxc_id,usu_id) values(%1,%2,'L','%3','MOV',%4,%5,%6)")
            .arg(id)
            .arg(cx_id)
            .arg(dia.toString(Qt::ISODate), QString::fromLatin1(valor),
                 cxc_id ? QString::number(cxc_id) : QStringLiteral("null"))
            .arg(UsuarioFinanceiro));
}

void InsereConciliacao(int cxc_id, QDate dia, int cx_id, const char* saldo) {
    if (Contagem(QStringLiteral("select count(*) from caixa_con where cxc_id=%1").arg(cxc_id)) == 0)
        ExecutaTeste(QStringLiteral("insert into caixa_con(cxc_id,cxc_dh,usu_id) values(%1,'%2',%3)")
                         .arg(cxc_id)
                         .arg(dia.toString(Qt::ISODate))
                         .arg(UsuarioFinanceiro));
    ExecutaTeste(QStringLiteral("insert into caixa_con_saldo(cxc_id,cx_id,cxc_entrada,cxc_saida,cxc_saldo) "
                                "values(%1,%2,0,0,%3)")
                     .arg(cxc_id)
                     .arg(cx_id)
                     .arg(QString::fromLatin1(saldo)));
}

class CaixasTeste : public BancoFinanceiro {
protected:
    void SetUp() override {
        BancoFinanceiro::SetUp();
        EsvaziaCaixas();
    }
    void TearDown() override {
        BancoFinanceiro::TearDown();
        EsvaziaCaixas();
    }
};

TEST_F(CaixasTeste, SaldoEUltimaConciliacaoMaisMovimentosAbertos) {
    InsereCaixa(1, "CAIXA LOJA");
    InsereCaixa(2, "BANCO X");
    InsereCaixa(3, "SEM NADA");
    // Box 1 never reconciled: every movement counts.
    InsereMovimento(1, 1, "100.25");
    InsereMovimento(2, 1, "-0.0001");
    // Box 2: the newest reconciliation holds 500; what it locked no longer counts.
    InsereConciliacao(1, QDate(2024, 1, 31), 2, "200");
    InsereConciliacao(2, QDate(2024, 2, 29), 2, "500");
    InsereMovimento(3, 2, "999", 2);
    InsereMovimento(4, 2, "100", 0, QDate(2030, 1, 1)); // a future day counts too
    InsereMovimento(5, 2, "-30");
    EXPECT_EQ(TdmoB::CX_SALDO(1), M("100.2499"));
    EXPECT_EQ(TdmoB::CX_SALDO(2), M("570"));
    EXPECT_EQ(TdmoB::CX_SALDO(3), Moeda());
    EXPECT_EQ(TdmoB::Data_Ultima_Conciliacao(), QDate(2024, 2, 29));
}

TEST_F(CaixasTeste, SemConciliacaoDataInicial) {
    EXPECT_EQ(TdmoB::Data_Ultima_Conciliacao(), QDate(2000, 1, 1));
}

TEST_F(CaixasTeste, LimitesDoCaixa) {
    InsereCaixa(1, "CAIXA LOJA", "0", nullptr);
    InsereCaixa(2, "COFRE", nullptr, "1000");
    InsereCaixa(3, "LIVRE");
    InsereCaixa(4, "CHEQUE ESPECIAL", "-500", "50");
    InsereMovimento(1, 1, "100");
    InsereMovimento(2, 2, "900");
    InsereMovimento(3, 3, "5");
    InsereMovimento(4, 4, "200"); // already above its maximum
    InsereCaixa(5, "DEVEDOR", "0", "100");
    InsereMovimento(5, 5, "-50"); // already below its minimum
    struct Caso {
        int cx_id;
        const char* valor;
        QString mensagem; // empty: allowed
    };
    const Caso casos[] = {
        {1, "-100", {}},
        {1, "-100.0001", "Limite mínimo excedido para o caixa \"1-CAIXA LOJA\"."},
        {1, "1000000", {}},
        {2, "100", {}},
        {2, "100.0001", "Limite máximo excedido para o caixa \"2-COFRE\"."},
        {2, "-5000", {}},
        {3, "-999999", {}},
        {3, "999999", {}},
        {4, "-100", {}}, // above its maximum, a withdrawal brings it back
        {4, "-150", {}},
        {4, "-700", {}},
        {4, "-700.0001", "Limite mínimo excedido para o caixa \"4-CHEQUE ESPECIAL\"."},
        {4, "0.0001", "Limite máximo excedido para o caixa \"4-CHEQUE ESPECIAL\"."}, // further above
        {5, "10", {}}, // below its minimum, a deposit brings it back
        {5, "0.0001", {}},
        {5, "-0.0001", "Limite mínimo excedido para o caixa \"5-DEVEDOR\"."}, // further below
        {5, "200", "Limite máximo excedido para o caixa \"5-DEVEDOR\"."},     // past the other limit
        {5, "150", {}},
        {1, "-100.0001", "Limite mínimo excedido para o caixa \"1-CAIXA LOJA\"."}, // inside, crossing out
        {2, "100.0001", "Limite máximo excedido para o caixa \"2-COFRE\"."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.cx_id) + " " + c.valor);
        if (!c.mensagem.isEmpty()) Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_EQ(EmTransacao([&](TransacaoBanco& t) {
                      TdmoB::Checa_Limite_Caixa(t, {{c.cx_id, M(c.valor)}});
                  }),
                  c.mensagem.isEmpty());
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    // Several boxes, in order: the first refusal is told.
    Roteiro().EsperaMensagem("Limite máximo excedido para o caixa \"2-COFRE\".");
    EXPECT_FALSE(EmTransacao([&](TransacaoBanco& t) {
        TdmoB::Checa_Limite_Caixa(t, {{1, M("-50")}, {2, M("150")}, {1, M("-500")}});
    }));
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(CaixasTeste, CadastroConfereEGrava) {
    struct Caso {
        const char* nome;
        Caixas::DadosCaixa dados;
        QString mensagem;
        Caixas::Foco foco;
    };
    const Caso recusas[] = {
        {"sem nome",
         {.nome = "   "},
         "O preenchimento do campo Nome do Caixa é obrigatório.",
         Caixas::Foco::Nome},
        {"minimo",
         {.nome = "X", .definirMinimo = true, .minimo = "abc"},
         "Limite mínimo inválido.",
         Caixas::Foco::Minimo},
        {"minimo vazio",
         {.nome = "X", .definirMinimo = true},
         "Limite mínimo inválido.",
         Caixas::Foco::Minimo},
        // A limit is money: a fraction of a cent is told, not taken.
        {"minimo com fracao de centavo",
         {.nome = "X", .definirMinimo = true, .minimo = "-100,005"},
         MensagemCentavos,
         Caixas::Foco::Minimo},
        {"maximo com fracao de centavo",
         {.nome = "X", .definirMaximo = true, .maximo = "5.000,0001"},
         MensagemCentavos,
         Caixas::Foco::Maximo},
        {"maximo",
         {.nome = "X", .definirMaximo = true, .maximo = "1.00,00"}, // points that group no thousands
         "Limite máximo inválido.",
         Caixas::Foco::Maximo},
        {"maximo abaixo",
         {.nome = "X", .definirMinimo = true, .definirMaximo = true, .minimo = "50", .maximo = "49,99"},
         "O limite máximo deve ser maior que o limite mínimo.",
         Caixas::Foco::Maximo},
    };
    for (const Caso& c : recusas) {
        SCOPED_TRACE(c.nome);
        Roteiro().EsperaMensagem(c.mensagem);
        const Caixas::Resultado r = Caixas::Grava(0, c.dados);
        EXPECT_FALSE(r.gravado);
        EXPECT_EQ(r.foco, c.foco);
    }
    EXPECT_EQ(Contagem("select count(*) from caixa"), 0);

    const Caixas::Resultado primeiro = Caixas::Grava(0, {.interno = false,
                                                         .nome = " banco do povo ",
                                                         .banco = "BPOVO",
                                                         .agencia = "0001",
                                                         .conta = "123-4",
                                                         .definirMinimo = true,
                                                         .definirMaximo = true,
                                                         .minimo = "50",
                                                         .maximo = "1.500,00"});
    ASSERT_TRUE(primeiro.gravado);
    EXPECT_EQ(primeiro.cx_id, 1);
    EXPECT_EQ(
        TextoTeste("select cx_tipo||cx_situacao||'|'||cx_nome||'|'||cx_banco||'|'||cx_agencia||'|'||"
                   "cx_num_conta||'|'||cast(cx_limite_min as integer)||'|'||cast(cx_limite_max as integer) "
                   "from caixa where cx_id=1"),
        "BA|BANCO DO POVO|BPOVO|0001|123-4|50|1500");
    // A change: inactive, unticked limits become null, a limit of 0 is a limit.
    const Caixas::Resultado mudado =
        Caixas::Grava(1, {.interno = true,
                          .ativo = false,
                          .nome = "COFRE",
                          .definirMinimo = true,
                          .minimo = "0",
                          .lido = RegistroLido(QStringLiteral("caixa"), QStringLiteral("cx_id"), "1")});
    ASSERT_TRUE(mudado.gravado);
    EXPECT_EQ(TextoTeste("select cx_tipo||cx_situacao||'|'||cx_nome||'|'||coalesce(cast(cx_limite_min as "
                         "integer),'nulo')||'|'||"
                         "coalesce(cx_limite_max,'nulo') from caixa where cx_id=1"),
              "II|COFRE|0|nulo");
    EXPECT_EQ(Caixas::Grava(0, {.nome = "OUTRO"}).cx_id, 2);
}

// Another workstation holds the box as a money-moving write does and commits while the registry's save
// waits on the row: the save goes through after it, with no engine text shown.
TEST_F(CaixasTeste, DuasEstacoesCadastroEsperaQuemMovimentaOCaixa) {
    InsereCaixa(1, "LOJA");
    std::promise<void> travado;
    std::thread outra([&travado] {
        QSqlDatabase conexao = NovaConexaoTeste();
        {
            conexao.transaction();
            QSqlQuery trava(conexao);
            EXPECT_TRUE(trava.exec(QStringLiteral("update caixa set cx_situacao=cx_situacao where cx_id=1")));
            travado.set_value();
            // Long enough for the save to be waiting on the row.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            EXPECT_TRUE(conexao.commit());
        }
        FechaConexaoFirebird(conexao);
    });
    const RegistroLido lido(QStringLiteral("caixa"), QStringLiteral("cx_id"), "1");
    travado.get_future().wait();
    const Caixas::Resultado r =
        Caixas::Grava(1, {.nome = "COFRE", .definirMinimo = true, .minimo = "10", .lido = lido});
    outra.join();
    EXPECT_TRUE(r.gravado);
    EXPECT_EQ(TextoTeste("select cx_nome||'|'||cast(cx_limite_min as integer) from caixa where cx_id=1"),
              "COFRE|10");

    // A box renamed on another workstation after this one read it keeps the other's name.
    const RegistroLido relido(QStringLiteral("caixa"), QStringLiteral("cx_id"), "1");
    ExecutaTeste("update caixa set cx_nome='DA OUTRA' where cx_id=1");
    Roteiro().EsperaMensagem(MsgRegistroMudouOutraEstacao);
    EXPECT_FALSE(Caixas::Grava(1, {.nome = "COFRE", .lido = relido}).gravado);
    EXPECT_EQ(TextoTeste("select cx_nome from caixa where cx_id=1"), "DA OUTRA");

    // A box deleted meanwhile is not saved in silence.
    const RegistroLido antes(QStringLiteral("caixa"), QStringLiteral("cx_id"), "1");
    ExecutaTeste("delete from caixa");
    Roteiro().EsperaMensagem(MsgRegistroApagadoOutraEstacao);
    EXPECT_FALSE(Caixas::Grava(1, {.nome = "COFRE", .lido = antes}).gravado);
}

TEST_F(CaixasTeste, TelaListaTodosEAltera) {
    InsereCaixa(1, "ZETA", "-100.5", nullptr, 'I');
    InsereCaixa(2, "ALFA");
    TfrmCaixa tela;
    tela.show();
    ASSERT_EQ(tela.Linhas(), 2);
    EXPECT_EQ(tela.TextoCelula(0, "CX_NOME"), "ALFA");
    EXPECT_EQ(tela.TextoCelula(1, "CX_SITUACAO"), "Inativo");
    EXPECT_EQ(tela.TextoCelula(1, "CX_TIPO"), "Interno");
    EXPECT_EQ(tela.TextoCelula(1, "CX_LIMITE_MIN"), "-100,50");
    tela.Seleciona(1);
    tela.cmdAlterar->click();
    EXPECT_TRUE(tela.pan->isVisible());
    EXPECT_FALSE(tela.panBotoes->isVisible());
    EXPECT_EQ(tela.edtCodigo->text(), "1");
    EXPECT_TRUE(tela.chkMinimo->isChecked());
    EXPECT_EQ(tela.edtMinimo->text(), "-100,50");
    EXPECT_FALSE(tela.chkMaximo->isChecked());
    EXPECT_FALSE(tela.edtMaximo->isVisible());
    EXPECT_EQ(tela.cboSituacao->currentText(), "Inativo");
    tela.grab().save(QDir::temp().filePath("frmcaixa.png"));
    tela.edtNome->setText("AAA PRIMEIRO");
    tela.cboSituacao->setCurrentIndex(0);
    tela.cmdConfirmar->click();
    EXPECT_FALSE(tela.pan->isVisible());
    EXPECT_EQ(tela.Valor(tela.LinhaAtual(), "CX_ID").toInt(), 1);
    EXPECT_EQ(TextoTeste("select cx_nome||cx_situacao||cast(cx_limite_min as numeric(18,2)) from caixa where "
                         "cx_id=1"),
              "AAA PRIMEIROA-100.50");
    // Insert: both limits ticked and empty, so the first confirmation is refused.
    tela.cmdInserir->click();
    EXPECT_TRUE(tela.chkMinimo->isChecked() && tela.chkMaximo->isChecked());
    EXPECT_FALSE(tela.panBanco->isVisible());
    tela.cboTipo->setCurrentIndex(1);
    EXPECT_TRUE(tela.panBanco->isVisible());
    tela.edtNome->setText("NOVO");
    Roteiro().EsperaMensagem("Limite mínimo inválido.");
    tela.cmdConfirmar->click();
    EXPECT_TRUE(tela.pan->isVisible());
    tela.chkMinimo->setChecked(false);
    tela.chkMaximo->setChecked(false);
    tela.cmdConfirmar->click();
    EXPECT_EQ(Contagem("select count(*) from caixa where cx_id=3 and cx_tipo='B' and cx_limite_min is null"),
              1);
    EXPECT_EQ(tela.LinhaAtual(), 2);
}

} // namespace

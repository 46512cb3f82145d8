// The accounts a confirmed note writes, its cost centre, the customer's credit at confirmation, the
// down-payment dialog and the two menu items over a quote's instalments and condition.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/formularios.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "finance/dmob_financeiro.h"
#include "notes/confirma_nota.h"
#include "notes/contas_nota.h"
#include "notes/frmentrada.h"
#include "notes/frmparcelas.h"
#include "notes/notas_estados.h"
#include "notes/parcelas_nota.h"
#include "taxrules/cfop.h"
#include "tests/notes/formularios_valores.h"
#include "tests/notes/valores_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/relogio_fixo.h"
#include "tests/support/segunda_estacao.h"

#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTimeZone>
#include <QVariant>

namespace {

const QDateTime Emissao(QDate(2024, 3, 10), QTime(9, 0));
const QDateTime Confirmacao(QDate(2024, 3, 12), QTime(16, 45));

class ContasNota : public BancoValores {
protected:
    void SetUp() override {
        BancoValores::SetUp();
        Pessoa(9001, "1000");
        ExecutaTeste("insert into fp(fp_id,fp_descricao,fp_ativo)values(1,'30/60/90','S')");
        int i = 0;
        for (int dias : {30, 60, 90})
            ExecutaTeste(QStringLiteral(
                             "insert into itemfp(ifp_id,fp_id,ifp_dias,ifp_percentual)values(%1,1,%2,33.33)")
                             .arg(++i)
                             .arg(dias));
        Nota(1, Emissao, "BA", "p_id=9001,not_vtotal=100,fp_id=1,not_num=0");
    }

    static void Centro(int cc_id, const QString& cfop) {
        if (ValorTeste(QStringLiteral("select count(*) from centro_custo where cc_id=%1").arg(cc_id))
                .toInt() == 0)
            ExecutaTeste(
                QStringLiteral("insert into centro_custo(cc_id,cc_nome,cc_cod)values(%1,'CENTRO %1','%1')")
                    .arg(cc_id));
        ExecutaTeste(QStringLiteral("insert into centro_custo_param1(id,cfop,cc_id)values("
                                    "(select coalesce(max(id),0)+1 from centro_custo_param1),'%1',%2)")
                         .arg(cfop)
                         .arg(cc_id));
    }

    // The confirmation's batch: its update of the note first, then the accounts.
    static QStringList Confirma(QChar gera, QChar sinal, QChar onde, bool* seguiu = nullptr) {
        QStringList lista{QStringLiteral("update notas set not_num=4567,not_situacao=\"N\",not_dh=\"") +
                          Confirmacao.toString("MM/dd/yyyy hh:mm:ss") + QStringLiteral("\" where not_id=1")};
        const bool ok = NotaS::GeraContasNota(lista, gera, 1, sinal, onde);
        if (seguiu) *seguiu = ok;
        if (lista.size() > 1) {
            EXPECT_TRUE(Bdfb->ExecSQLList(lista));
        }
        return lista;
    }

    struct Conta {
        QString tipo, historico, titulo;
        QDate vencimento, lancamento;
        QDateTime notDt;
        double valor = 0;
        int pessoa = 0, cc = 0, parcela = 0, nparcelas = 0, usuario = 0;
        QString situacao;
        double pago = -1, acres = -1;
    };
    static std::vector<Conta> Contas() {
        std::vector<Conta> contas;
        TNQuery q(
            "select cpr_tipo,cpr_historico,cpr_num_titulo,cpr_vencimento,cpr_dh_lanc,not_dt,cpr_valor,p_id,"
            "coalesce(cc_id,0),cpr_parcela,cpr_nparcelas,usu_id_lanc,cpr_situacao,cpr_valor_pago,"
            "cpr_acres_desc from conta_pr where not_id=1 order by cpr_parcela");
        for (; !q.Eof(); q.Next())
            contas.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                              q.Fields(3).AsDate(), q.Fields(4).AsDate(), q.Fields(5).AsDateTime(),
                              q.Fields(6).AsFloat(), q.Fields(7).AsInteger(), q.Fields(8).AsInteger(),
                              q.Fields(9).AsInteger(), q.Fields(10).AsInteger(), q.Fields(11).AsInteger(),
                              q.Fields(12).AsString(), q.Fields(13).AsFloat(), q.Fields(14).AsFloat()});
        return contas;
    }
};

TEST_F(ContasNota, UmaContaPorParcelaComNumeroEDataDaConfirmacao) {
    AlteraNota(1, "not_dh='2024-03-12 16:45:00'");
    Confirma(u'S', u'+', u'R');
    const std::vector<Conta> contas = Contas();
    ASSERT_EQ(contas.size(), 3u);
    const double valores[] = {33.33, 33.33, 33.34};
    const QString historico = TCfopClass::texto_label_no("V", 203);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Conta& c = contas[i];
        EXPECT_EQ(c.tipo, "R");
        EXPECT_EQ(c.historico, historico);
        EXPECT_EQ(c.titulo, "4567");
        EXPECT_EQ(c.vencimento, Confirmacao.date().addDays(30 * (i + 1)));
        EXPECT_EQ(c.lancamento, HojeEmpresa());
        EXPECT_EQ(c.notDt, Confirmacao);
        EXPECT_DOUBLE_EQ(c.valor, valores[i]);
        EXPECT_EQ(c.pessoa, 9001);
        EXPECT_EQ(c.cc, 0);
        EXPECT_EQ(c.parcela, i + 1);
        EXPECT_EQ(c.nparcelas, 3);
        EXPECT_EQ(c.usuario, UsuarioValores);
        EXPECT_EQ(c.situacao, "A");
        EXPECT_EQ(c.pago, 0);
        EXPECT_EQ(c.acres, 0);
    }
}

// A quote saved on the 1st and confirmed on the 10th: its receivables fall due 30, 60 and 90 days from the
// 10th, the same dates as its XML's duplicates (they once counted from the quote's last save, ten days
// before the invoice).
TEST_F(ContasNota, ReceberVenceDaConfirmacaoComoAsDuplicatas) {
    AlteraNota(1, QStringLiteral("not_dh='2024-03-01 11:00:00',not_situacao='O',not_maquina='%1'")
                      .arg(MaquinaBloqueio(NomeComputador())));
    RelogioFixo relogio(QDateTime(QDate(2024, 3, 10), QTime(12, 0), QTimeZone(-3 * 3600)));
    QStringList lista;
    ASSERT_TRUE(NotaS::ConfirmaNotaBD(1, QStringLiteral("4567"), {}, lista, u' ', false,
                                      [](QStringList& l) { NotaS::ContasNota(l, 1, u'+', u'R', 0); }));
    const std::vector<Conta> contas = Contas();
    const std::vector<ParcelaNota> duplicatas = ParcelasDaNota(1);
    ASSERT_EQ(contas.size(), 3u);
    ASSERT_EQ(duplicatas.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(contas[i].vencimento, QDate(2024, 3, 10).addDays(30 * (i + 1)));
        EXPECT_EQ(duplicatas[i].vencimento, contas[i].vencimento);
        EXPECT_EQ(contas[i].notDt.date(), QDate(2024, 3, 10));
    }
}

TEST_F(ContasNota, DevolucaoNegativaEValorCortadoNosCentavos) {
    // 100.0059 as one instalment: cut to 100.00, never rounded up to 100.01.
    AlteraNota(1, "not_vtotal=100.0059");
    ExecutaTeste("insert into parcelanota(pn_id,not_id,pn_dias,pn_percentual)values(1,1,15,100)");
    Confirma(u'S', u'-', u'P');
    const std::vector<Conta> contas = Contas();
    ASSERT_EQ(contas.size(), 1u);
    EXPECT_EQ(contas[0].tipo, "P");
    EXPECT_DOUBLE_EQ(contas[0].valor, -100.00);
}

TEST_F(ContasNota, NadaSemGerarOuSemFinanceiro) {
    EXPECT_EQ(Confirma(u'N', u'+', u'R').size(), 1);
    UsaFinanceiro = u'N';
    EXPECT_EQ(Confirma(u'S', u'+', u'R').size(), 1);
}

TEST_F(ContasNota, CentroDeCustoPeloMaiorPrefixoDoCfop) {
    const struct {
        const char* caso;
        std::vector<std::pair<int, const char*>> mapa;
        const char* escolha; // nullptr: no search
        int esperado;        // -1: no account at all
    } casos[] = {
        {"só o prefixo 51", {{3, "51"}}, nullptr, 3},
        {"5102 vence 51", {{3, "51"}, {4, "5102"}}, nullptr, 4},
        {"prefixo de um dígito", {{6, "5"}, {7, "6"}}, nullptr, 6},
        {"nenhum", {{7, "6102"}}, nullptr, 0},
        {"dois no mesmo prefixo, escolhido", {{3, "510"}, {8, "510"}}, "8", 8},
        {"dois no mesmo prefixo, abandonado", {{3, "510"}, {8, "510"}}, "", -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ExecutaTeste("delete from conta_pr");
        ExecutaTeste("delete from centro_custo_param1");
        for (const auto& [cc, cfop] : c.mapa)
            Centro(cc, QString::fromLatin1(cfop));
        FormulariosRoteiro formularios;
        QString titulo;
        if (c.escolha) formularios.Busca(QString::fromLatin1(c.escolha), &titulo);
        bool seguiu = false;
        const QStringList lista = Confirma(u'S', u'+', u'R', &seguiu);
        const std::vector<Conta> contas = Contas();
        // an abandoned choice abandons the confirmation: no note without its accounts
        EXPECT_EQ(seguiu, c.esperado >= 0);
        if (c.esperado < 0) {
            EXPECT_EQ(lista.size(), 1);
            EXPECT_TRUE(contas.empty());
        } else {
            ASSERT_EQ(contas.size(), 3u);
            for (const Conta& conta : contas)
                EXPECT_EQ(conta.cc, c.esperado);
        }
        if (c.escolha) {
            EXPECT_EQ(titulo, "Selecione o Centro de Custos");
        }
    }
}

TEST_F(ContasNota, LimiteDeCredito) {
    const char* const Excedido = "O Limite de crédito desse cliente foi excedido.";
    const char* const EntradaMaior = "Valor da entrada maior que valor da nota.";
    Pessoa(9002, "null");
    ContaAberta(9001, 600, 0);           // open: 600
    ContaAberta(9001, 500, 200, "P");    // partly paid: 300
    ContaAberta(9001, 700, 700, "Q");    // settled
    ContaAberta(9001, 900, 0, "A", "P"); // a payable
    const struct {
        const char* caso;
        int ct;
        int pessoa;
        const char* total;
        const char* entrada;
        bool aprovado;
        const char* mensagem = nullptr; // the one refusal told
        // a refused limit names the limit, what is open, this note's financed part, and where it is set
        const char* figuras = nullptr;
        const char* condicao = "1"; // 1: 30/60/90 days; 2: half on the note's day, half at 30; null: none
    } casos[] = {
        {"entrada de compra", 101, 9002, "5000", "0", true},
        {"212 sem limite", 212, 9002, "5000", "0", true},
        {"243 sem limite", 243, 9002, "5000", "0", true},
        {"sem limite e um centavo a prazo", 203, 9002, "100", "99.99", false, Excedido,
         "Limite de crédito: R$ 0,00\rEm aberto no contas a receber: R$ 0,00\rA prazo nesta nota: R$ 0,01"},
        {"sem limite e tudo de entrada", 203, 9002, "100", "100", true},
        {"entrada maior que a nota", 203, 9002, "100", "100.01", false, EntradaMaior},
        {"cabe no limite livre", 203, 9001, "150", "50", true},
        {"passa do limite livre", 203, 9001, "150", "49.99", false, Excedido,
         "Limite de crédito: R$ 1.000,00\rEm aberto no contas a receber: R$ 900,00\rA prazo nesta nota: R$ "
         "100,01"},
        {"entrada nula conta zero", 203, 9001, "100", "null", true},
        {"entrada nula acima do limite", 203, 9001, "100.01", "null", false, Excedido},
        // Only what falls due after the note's day is credit; the part paid with the note (cash, PIX, the
        // down payment) is not.
        {"à vista sem condição", 203, 9002, "80", "0", true, nullptr, nullptr, "null"},
        {"metade no dia da nota e metade a 30 dias", 203, 9002, "100", "0", false, Excedido,
         "Limite de crédito: R$ 0,00\rEm aberto no contas a receber: R$ 0,00\rA prazo nesta nota: R$ 50,00",
         "2"},
        {"entrada e metade do resto no dia cabem no limite livre", 203, 9001, "200", "20", true, nullptr,
         nullptr, "2"},
        {"entrada e metade do resto no dia passam do limite livre", 203, 9001, "200.04", "0", false, Excedido,
         "Limite de crédito: R$ 1.000,00\rEm aberto no contas a receber: R$ 900,00\rA prazo nesta nota: R$ "
         "100,02",
         "2"},
    };
    ExecutaTeste("insert into fp(fp_id,fp_descricao,fp_ativo)values(2,'0/30','S')");
    ExecutaTeste("insert into itemfp(ifp_id,fp_id,ifp_dias,ifp_percentual)values(4,2,0,50)");
    ExecutaTeste("insert into itemfp(ifp_id,fp_id,ifp_dias,ifp_percentual)values(5,2,30,50)");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        AlteraNota(1, QStringLiteral("not_ct=%1,p_id=%2,not_vtotal=%3,not_entrada=%4,fp_id=%5")
                          .arg(c.ct)
                          .arg(c.pessoa)
                          .arg(c.total, c.entrada, c.condicao));
        Roteiro().Limpa();
        if (c.mensagem) Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        EXPECT_EQ(NotaS::ChecaLimiteCredito(1), c.aprovado);
        EXPECT_EQ(Roteiro().Mensagens().size(), c.mensagem ? 1 : 0);
        if (c.figuras) {
            const QString dita = Roteiro().Mensagens().value(0);
            EXPECT_TRUE(dita.contains(QString::fromUtf8(c.figuras))) << dita.toStdString();
            EXPECT_TRUE(dita.contains(QStringLiteral("Clientes / Fornecedores, campo \"Limite de Crédito\"")))
                << dita.toStdString();
        }
    }
}

TEST_F(ContasNota, EntradaNulaZeradaSoNestaNotaEGrupoVeskoLivre) {
    Nota(2, Emissao, "BA", "not_entrada=null");
    AlteraNota(1, "not_vtotal=5000,not_entrada=null");
    Roteiro().EsperaMensagem("O Limite de crédito desse cliente foi excedido.");
    EXPECT_FALSE(NotaS::ChecaLimiteCredito(1));
    EXPECT_EQ(Texto("select not_entrada from notas where not_id=1"), "0");
    EXPECT_TRUE(ValorTeste("select not_entrada from notas where not_id=2").isNull());
    const InterruptorTeste grupo(QStringLiteral("GrupoVesko"), CNPJValores.left(8));
    EXPECT_TRUE(NotaS::ChecaLimiteCredito(1));
}

TEST_F(ContasNota, DialogoDeEntrada) {
    ContaAberta(9001, 600, 100);
    const struct {
        const char* caso;
        QChar es;
        const char* digitado; // nullptr: cancelled
        double esperado;
    } casos[] = {
        {"saída confirmada", u'S', "25,5", 25.5},
        {"entrada confirmada", u'E', "0", 0},
        {"cancelado", u'S', nullptr, 10},
        {"negativo recusado, depois cancelado", u'S', "-3", 10},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        FormulariosRoteiro formularios;
        formularios.Espera([&](QDialog& f) -> int {
            auto* d = qobject_cast<TfrmLCredito*>(&f);
            if (!d) return ADD_FAILURE() << "not the credit dialog", int(QDialog::Rejected);
            EXPECT_EQ(d->edtP->text(), "9001");
            EXPECT_EQ(d->edtE->text(), "10,00");
            d->FormActivate();
            EXPECT_EQ(d->edtNP->text(), "CLIENTE 9001");
            EXPECT_EQ(d->edtLC->text(), "1000,00");
            EXPECT_EQ(d->edtCR->text(), "500,00");
            EXPECT_EQ(d->edtLD->text(), "500,00");
            for (QWidget* w : {static_cast<QWidget*>(d->edtLC), static_cast<QWidget*>(d->edtCR),
                               static_cast<QWidget*>(d->edtLD), static_cast<QWidget*>(d->labCV)})
                EXPECT_EQ(w->isHidden(), c.es == u'E');
            if (!c.digitado) {
                d->cmdC->click();
                return d->result();
            }
            d->edtE->setText(QString::fromUtf8(c.digitado));
            if (c.digitado[0] == '-') {
                Roteiro().EsperaMensagem(QStringLiteral("Entrada Inválida."));
                d->cmdOk->click();
                EXPECT_EQ(d->result(), int(QDialog::Rejected));
                d->cmdC->click();
                EXPECT_EQ(d->edtE->text(), "-1");
                return d->result();
            }
            d->cmdOk->click();
            return d->result();
        });
        EXPECT_EQ(NotaS::AbreLimiteCredito(9001, c.es, Moeda(10)), Moeda::DeDouble(c.esperado));
    }
}

TEST_F(ContasNota, EntradaInvalidaRecusadaNoDialogo) {
    for (const char* digitado : {"12x", "abc", "-5", "-0,01", ""}) {
        SCOPED_TRACE(digitado);
        TfrmLCredito d;
        d.edtE->setText(QString::fromUtf8(digitado));
        Roteiro().EsperaMensagem(QStringLiteral("Entrada Inválida."));
        d.Confirmar();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
        EXPECT_EQ(d.edtE->text(), QString::fromUtf8(digitado));
        d.Cancelar();
        EXPECT_EQ(d.edtE->text(), "-1");
    }
    // A down payment is money: a fraction of a cent is refused in its words, not taken.
    for (const char* digitado : {"12,345", "12,3401"}) {
        SCOPED_TRACE(digitado);
        TfrmLCredito d;
        d.edtE->setText(QString::fromUtf8(digitado));
        Roteiro().EsperaMensagem(MensagemCentavos);
        d.Confirmar();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
        EXPECT_EQ(EntradaDoDialogo(QString::fromUtf8(digitado), Moeda(1)), Moeda(1));
    }
    TfrmLCredito centavos;
    centavos.edtE->setText(QStringLiteral("12,34"));
    centavos.Confirmar();
    EXPECT_EQ(centavos.result(), int(QDialog::Accepted));
    TfrmLCredito zero;
    zero.edtE->setText(QStringLiteral("0"));
    zero.Confirmar();
    EXPECT_EQ(zero.result(), int(QDialog::Accepted));
    // Escape answers as "Cancelar" does.
    TfrmLCredito esc;
    esc.edtE->setText(QStringLiteral("5,00"));
    esc.reject();
    EXPECT_EQ(esc.edtE->text(), "-1");
}

TEST_F(ContasNota, ChecagemDeLimiteMostraDisponivelEAvisoDeLimiteAtingido) {
    const struct {
        const char* caso;
        int pessoa;
        const char* limite;
        double aberto;
        const char* disponivel;
        bool atingido;
    } casos[] = {
        {"limite livre", 9011, "1000", 400, "600,00", false},
        {"receber igual ao limite", 9012, "1000", 1000, "0,00", true},
        {"receber acima do limite", 9013, "1000", 1200.5, "-200,50", true},
        {"sem limite nem receber", 9014, "0", 0, "0,00", true},
        {"limite vazio", 9015, "null", 0, "0,00", true},
    };
    const QString aviso = QStringLiteral("O Limite de Credito desse cliente foi atingido.\nEssa venda só "
                                         "podera ser a vista.");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Pessoa(c.pessoa, QString::fromUtf8(c.limite));
        if (c.aberto > 0) ContaAberta(c.pessoa, c.aberto, 0);
        TfrmLCredito d;
        EXPECT_EQ(d.windowTitle(), "Checagem de Limite e Entrada");
        EXPECT_TRUE(d.cmdOk->isDefault());
        d.edtP->setText(QString::number(c.pessoa));
        d.FormActivate();
        EXPECT_EQ(d.edtLD->text(), QString::fromUtf8(c.disponivel));
        EXPECT_EQ(d.edtLD->palette().color(QPalette::Base) == QColor(Qt::red), c.atingido);
        EXPECT_EQ(d.edtLD->palette().color(QPalette::Base),
                  c.atingido ? QColor(Qt::red) : d.edtLC->palette().color(QPalette::Base));
        EXPECT_EQ(d.labCV->text(), c.atingido ? aviso : QString());
        // The down payment can still be entered and returned.
        d.edtE->setText(QStringLiteral("12,34"));
        d.cmdOk->click();
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        EXPECT_EQ(EntradaDoDialogo(d.edtE->text(), Moeda(1)), Moeda::DeDouble(12.34));
    }
}

TEST_F(ContasNota, AcessarParcelas) {
    for (bool orcamentos : {true, false}) {
        SCOPED_TRACE(orcamentos);
        FormulariosRoteiro formularios;
        formularios.Espera([&](QDialog& f) -> int {
            auto* p = qobject_cast<TfrmParcela*>(&f);
            if (!p) return ADD_FAILURE() << "not the instalment dialog", int(QDialog::Rejected);
            EXPECT_EQ(p->NOT_ID, 1);
            EXPECT_EQ(p->cmdA->isHidden(), !orcamentos);
            return int(QDialog::Accepted);
        });
        NotaS::AcessarParcelas1Click(1, orcamentos, QStringLiteral("Notas"));
        ASSERT_EQ(formularios.Abertos().size(), 1u);
        EXPECT_EQ(formularios.Abertos().front(), "Notas");
    }
    AlteraNota(1, "not_ct=207");
    Roteiro().EsperaMensagem(QStringLiteral("Esse tipo de Nota não tem controle de Parcelas."));
    NotaS::AcessarParcelas1Click(1, true, QStringLiteral("Notas"));
    Direitos.fill(u'N');
    Roteiro().EsperaMensagem(MsgSemAcesso);
    NotaS::AcessarParcelas1Click(1, true, QStringLiteral("Notas"));
    NotaS::AcessarParcelas1Click(0, true, QStringLiteral("Notas"));
}

TEST_F(ContasNota, AlterarFormaDePagamento) {
    const auto plano = [] { return ValorTeste("select count(*) from parcelanota where not_id=1").toInt(); };
    const auto condicao = [] { return ValorTeste("select fp_id from notas where not_id=1").toInt(); };
    ExecutaTeste("insert into parcelanota(pn_id,not_id,pn_dias,pn_percentual)values(1,1,15,100)");
    ExecutaTeste("insert into fp(fp_id,fp_descricao,fp_ativo)values(2,'A VISTA','N')");

    // One active condition is taken without asking, and said; the note's own plan goes.
    AlteraNota(1, "fp_id=2");
    Roteiro().EsperaMensagem("Forma de pagamento da nota: ");
    EXPECT_TRUE(NotaS::AlterarFormadePagamento1Click(1));
    EXPECT_EQ(condicao(), 1);
    EXPECT_EQ(plano(), 0);

    ExecutaTeste("update fp set fp_ativo='S' where fp_id=2");
    {
        FormulariosRoteiro formularios;
        QString titulo;
        formularios.Busca("2", &titulo);
        Roteiro().EsperaMensagem(
            "Forma de pagamento da nota: \"A VISTA\".\r\rUma parcela do total, no dia da "
            "nota.");
        EXPECT_TRUE(NotaS::AlterarFormadePagamento1Click(1));
        EXPECT_EQ(titulo, "Selecione a Condição de Pagamento\rda Parte a Prazo:");
        EXPECT_EQ(condicao(), 2);
        formularios.Busca("");
        EXPECT_FALSE(NotaS::AlterarFormadePagamento1Click(1));
        EXPECT_EQ(condicao(), 2);
    }

    const struct {
        const char* caso;
        const char* atribuicoes;
        QString mensagem;
    } recusas[] = {
        {"nota confirmada", "not_situacao='N'", "Esta é uma nota confirmada e não pode ser alterada."},
        {"bloqueada por outro", "not_maquina='OUTRA'", "Esse registro está bloqueado pelo computador"},
        {"sem parcelas", "not_ct=207", "Esse tipo de Nota não tem controle de Parcelas."},
    };
    for (const auto& r : recusas) {
        SCOPED_TRACE(r.caso);
        AlteraNota(1, "not_situacao='O',not_maquina=null,not_ct=203,fp_id=2");
        AlteraNota(1, QLatin1String(r.atribuicoes));
        Roteiro().EsperaMensagem(r.mensagem);
        EXPECT_FALSE(NotaS::AlterarFormadePagamento1Click(1));
        EXPECT_EQ(condicao(), 2);
    }
    // The lock of this very computer is no obstacle.
    ExecutaTeste("update fp set fp_ativo='N' where fp_id=2");
    AlteraNota(1, QStringLiteral("not_ct=203,not_maquina='%1'").arg(NomeComputador()));
    Roteiro().EsperaMensagem("Forma de pagamento da nota: ");
    EXPECT_TRUE(NotaS::AlterarFormadePagamento1Click(1));
    EXPECT_EQ(condicao(), 1);

    // None at all: the registry is offered, never a silent single instalment; declined, nothing changes.
    ExecutaTeste("update fp set fp_ativo='N'");
    Roteiro().RespondeSN(false, "Nenhuma condição de pagamento está cadastrada.");
    EXPECT_FALSE(NotaS::AlterarFormadePagamento1Click(1));
    EXPECT_EQ(condicao(), 1);
    EXPECT_EQ(Roteiro().FocoDaPergunta("Nenhuma condição de pagamento"), "Sim");
    ExecutaTeste("update fp set fp_ativo='S' where fp_id=1");
}

TEST_F(ContasNota, FormaDePagamentoDeOrcamentoMudadoEmOutraEstacaoFica) {
    ExecutaTeste("insert into fp(fp_id,fp_descricao,fp_ativo)values(2,'A VISTA','N')");
    const struct {
        const char* caso;
        const char* atribuicoes;
    } casos[] = {
        {"confirmado", "not_situacao='N'"},
        {"aberto por outra estação", "not_maquina='OUTRA'"},
    };
    SegundaEstacao b;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        AlteraNota(1, "not_situacao='O',not_maquina=null,not_ct=203,fp_id=2");
        ExecutaTeste("delete from parcelanota where not_id=1");
        ExecutaTeste("insert into parcelanota(pn_id,not_id,pn_dias,pn_percentual)values(1,1,15,100)");
        // After this workstation read the quote, before it writes; its transaction still open while this
        // one writes.
        b.AbertaAntesDaEscrita({QStringLiteral("update notas set ") + QLatin1String(c.atribuicoes) +
                                QStringLiteral(" where not_id=1")},
                               QStringLiteral("update notas"));
        Roteiro().EsperaMensagem(
            "A nota foi confirmada ou aberta em outra estação. A forma de pagamento não foi alterada.");
        EXPECT_FALSE(NotaS::AlterarFormadePagamento1Click(1));
        EXPECT_TRUE(b.Termina());
        EXPECT_EQ(ValorTeste("select fp_id from notas where not_id=1").toInt(), 2);
        EXPECT_EQ(ValorTeste("select count(*) from parcelanota where not_id=1").toInt(), 1);
    }
}

} // namespace

namespace {

TEST_F(ContasNota, ReceberEmAbertoEClienteInativo) {
    ContaAberta(9001, 600, 0);
    ContaAberta(9001, 500, 200, "P");
    ContaAberta(9001, 700, 700, "Q");
    ContaAberta(9001, 900, 0, "A", "P");
    EXPECT_EQ(TdmoB::Total_CR_Cliente(9001), Moeda(900));
    EXPECT_EQ(TdmoB::Total_CR_Cliente(9002), Moeda());
    UsaFinanceiro = u'N';
    EXPECT_EQ(TdmoB::Total_CR_Cliente(9001), Moeda());

    EXPECT_TRUE(TdmoB::Checa_Inativo(9001));
    ExecutaTeste("update cliente set p_ativo='N' where p_id=9001");
    Roteiro().EsperaMensagem(QStringLiteral("Esse cliente não pode ser selecionado pois está inativo."));
    EXPECT_FALSE(TdmoB::Checa_Inativo(9001));
}

} // namespace

TEST_F(ContasNota, LancamentoEVencimentoNoDiaDoEstadoComAMaquinaEmUTC) {
    // 01:30 of the 15th in UTC is still the 14th in SE: the note, its receivable's launch and its cash
    // instalment all fall on the 14th.
    RelogioFixo relogio(InstanteVirada);
    DataHoraServidor = AgoraEmpresa();
    AlteraNota(1, "not_dh='2026-12-14 22:30:00'");
    ExecutaTeste("insert into parcelanota(pn_id,not_id,pn_dias,pn_percentual)values(1,1,0,100)");
    QStringList lista{QStringLiteral("update notas set not_num=4567,not_situacao=\"N\",not_dh=") +
                      DataHoraSQL(AgoraEmpresa()) + QStringLiteral(" where not_id=1")};
    ASSERT_TRUE(NotaS::GeraContasNota(lista, u'S', 1, u'+', u'R'));
    ASSERT_TRUE(Bdfb->ExecSQLList(lista));
    const std::vector<Conta> contas = Contas();
    ASSERT_EQ(contas.size(), 1u);
    const QDate dia(2026, 12, 14);
    EXPECT_EQ(contas[0].notDt, QDateTime(dia, QTime(22, 30)));
    EXPECT_EQ(contas[0].lancamento, dia);
    EXPECT_EQ(contas[0].vencimento, dia);
}

#include "registries/frmfp1.h"

#include "core/cadpadrao.h"
#include "core/formularios.h"
#include "core/frmtopo.h"
#include "core/labeledcombobox.h"
#include "core/reivindica_registro.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "tests/registries/banco_cadastros.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>
#include <functional>

namespace {

// A percent text as ten-decimal fixed point.
qint64 Fixo(QString texto) {
    return std::llround(texto.replace(',', '.').toDouble() * 1e10);
}

class CondicoesPagamento : public BancoCadastros {
protected:
    void SetUp() override {
        BancoCadastros::SetUp();
        EsvaziaTabelas({"itemfp", "fp"});
    }

    // A condition typed on a new screen: its description, n instalments and the days of each.
    static int Grava(const QString& descricao, const QList<int>& dias) {
        TfrmFP1 f;
        f.FormActivate();
        f.cmdNovoClick();
        f.edtD->setText(descricao);
        f.updP->setValue(dias.size());
        for (int k = 0; k < dias.size(); ++k)
            f.edtDias[k]->setText(QString::number(dias[k]));
        f.cmdOkClick();
        return f.CondicaoSelecionada();
    }

    static QList<int> Dias(int fp) {
        QList<int> dias;
        TNQueryLista(QStringLiteral("select ifp_dias from itemfp where fp_id=%1 order by ifp_dias").arg(fp),
                     dias);
        return dias;
    }

    static void TNQueryLista(const QString& comando, QList<int>& lista) {
        const int n = Contagem("select count(*) from (" + comando + ")");
        for (int i = 1; i <= n; ++i)
            lista << Valor(comando + QStringLiteral(" rows %1 to %1").arg(i)).toInt();
    }
};

TEST_F(CondicoesPagamento, DivisaoIgualSomaSempre100) {
    for (int n = 1; n <= TfrmFP1::MaximoParcelas; ++n) {
        SCOPED_TRACE(n);
        const QStringList textos = PercentuaisIguais(n);
        ASSERT_EQ(textos.size(), n);
        qint64 soma = 0;
        for (const QString& t : textos)
            soma += Fixo(t);
        EXPECT_EQ(soma, qint64(100) * 10000000000LL);
    }
    EXPECT_EQ(PercentuaisIguais(3), QStringList({"33,3333333333", "33,3333333333", "33,3333333334"}));
    EXPECT_EQ(PercentuaisIguais(11).last(), "9,090909091");
    EXPECT_EQ(PercentuaisIguais(12)[7], "8,3333333333");
    EXPECT_EQ(PercentuaisIguais(12)[8], "8,3333333334");
}

TEST_F(CondicoesPagamento, CadaNumeroDeParcelasGravaComSoma100) {
    for (int n = 1; n <= TfrmFP1::MaximoParcelas; ++n) {
        SCOPED_TRACE(n);
        QList<int> dias;
        for (int k = 0; k < n; ++k)
            dias << 30 * (k + 1);
        const int fp = Grava(QStringLiteral("PLANO %1").arg(n), dias);
        ASSERT_GT(fp, 0);
        EXPECT_EQ(Contagem(QStringLiteral("select count(*) from itemfp where fp_id=%1").arg(fp)), n);
        EXPECT_NEAR(
            Valor(QStringLiteral("select sum(ifp_percentual) from itemfp where fp_id=%1").arg(fp)).toDouble(),
            100.0, 1e-9);
        EXPECT_EQ(Dias(fp), dias);
    }
}

TEST_F(CondicoesPagamento, InserirEConfirmarGravaUmaParcelaDe100) {
    TfrmFP1 f;
    f.FormActivate();
    f.cmdNovoClick();
    EXPECT_EQ(f.edtC->text(), "1");
    EXPECT_EQ(f.edtPV->text(), "0");
    EXPECT_EQ(f.cboD->Text(), "SIM");
    EXPECT_EQ(f.edtP->text(), "1");
    EXPECT_FALSE(f.pan2->isHidden());
    EXPECT_TRUE(f.pan1->isHidden());
    f.edtD->setText("A VISTA");
    f.cmdOkClick();
    EXPECT_TRUE(f.pan2->isHidden());
    EXPECT_EQ(Valor("select fp_descricao||'|'||fp_ativo from fp where fp_id=1").toString(), "A VISTA|S");
    EXPECT_EQ(Valor("select fp_variacao_preco from fp where fp_id=1").toDouble(), 0.0);
    EXPECT_EQ(Contagem("select count(*) from itemfp where fp_id=1 and ifp_dias=0 and ifp_percentual=100"), 1);
    EXPECT_EQ(f.CondicaoSelecionada(), 1);
    EXPECT_EQ(f.LinhasParcelas(), 1);
}

TEST_F(CondicoesPagamento, ConferenciaRecusaSemGravar) {
    struct Caso {
        const char* nome;
        std::function<void(TfrmFP1&)> digita;
        QString mensagem;
    };
    const Caso casos[] = {
        {"descricao vazia", [](TfrmFP1& f) { f.edtD->setText("  "); }, "O Campo Descrição é obrigatório."},
        // FP_DESCRICAO holds 20 characters: a longer one (pasted) was cut without a word.
        {"descricao de 21 caracteres", [](TfrmFP1& f) { f.edtD->setText("30/60/90 DIAS BOLETOS"); },
         "A descrição da condição de pagamento tem 21 caracteres; cabem 20. Abrevie-a."},
        {"variacao texto", [](TfrmFP1& f) { f.edtPV->setText("abc"); },
         "Variação do Preço de Venda Inválida."},
        {"variacao abaixo de -100", [](TfrmFP1& f) { f.edtPV->setText("-100,01"); },
         "Variação do Preço de Venda Inválida."},
        {"dia texto", [](TfrmFP1& f) { f.edtDias[0]->setText("x"); },
         "Foi digitado algum número de dias inválido."},
        {"dia negativo", [](TfrmFP1& f) { f.edtDias[0]->setText("-1"); },
         "Foi digitado algum número de dias inválido."},
        {"dia ruim num par escondido",
         [](TfrmFP1& f) {
             f.updP->setValue(3);
             f.edtDias[2]->setText("x");
             f.updP->setValue(2);
         },
         "Foi digitado algum número de dias inválido."},
        {"dia com decimais", [](TfrmFP1& f) { f.edtDias[0]->setText("30,5"); },
         "O número de dias das parcelas deve ser um número inteiro."},
        {"percentual negativo",
         [](TfrmFP1& f) {
             f.updP->setValue(2);
             f.edtPerc[0]->setText("110");
             f.edtPerc[1]->setText("-10");
         },
         "Foi digitado algum percentual de parcela inválido."},
        {"percentual texto", [](TfrmFP1& f) { f.edtPerc[0]->setText("cem"); },
         "Foi digitado algum percentual de parcela inválido."},
        {"soma 99,99",
         [](TfrmFP1& f) {
             f.updP->setValue(3);
             for (int k = 0; k < 3; ++k)
                 f.edtPerc[k]->setText("33,33");
         },
         "A soma dos percentuais das parcelas deve ser 100%."},
        {"par escondido entra na soma", [](TfrmFP1& f) { f.edtPerc[5]->setText("1"); },
         "A soma dos percentuais das parcelas deve ser 100%."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmFP1 f;
        f.FormActivate();
        f.cmdNovoClick();
        f.edtD->setText("PRAZO");
        c.digita(f);
        const QString antes = f.edtD->text();
        Roteiro().EsperaMensagem(c.mensagem);
        f.cmdOkClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_FALSE(f.pan2->isHidden());
        EXPECT_EQ(f.edtD->text(), antes);
        EXPECT_EQ(Contagem("select count(*) from fp"), 0);
        EXPECT_EQ(Contagem("select count(*) from itemfp"), 0);
    }
}

TEST_F(CondicoesPagamento, LimitesAceitos) {
    struct Caso {
        const char* nome;
        std::function<void(TfrmFP1&)> digita;
    };
    const Caso casos[] = {
        {"variacao -100", [](TfrmFP1& f) { f.edtPV->setText("-100"); }},
        {"descricao de 20 caracteres", [](TfrmFP1& f) { f.edtD->setText("30/60/90 DIAS BOLETO"); }},
        {"33,33 + 33,33 + 33,34",
         [](TfrmFP1& f) {
             f.updP->setValue(3);
             f.edtPerc[0]->setText("33,33");
             f.edtPerc[1]->setText("33,33");
             f.edtPerc[2]->setText("33,34");
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EsvaziaTabelas({"itemfp", "fp"});
        TfrmFP1 f;
        f.FormActivate();
        f.cmdNovoClick();
        f.edtD->setText("ACEITA");
        c.digita(f);
        f.cmdOkClick();
        EXPECT_TRUE(f.pan2->isHidden());
        EXPECT_EQ(Contagem("select count(*) from fp"), 1);
    }
    EXPECT_EQ(Contagem("select count(*) from itemfp"), 3);
}

TEST_F(CondicoesPagamento, MudarParcelasRefazPercentuaisEGuardaDias) {
    TfrmFP1 f;
    f.FormActivate();
    f.cmdNovoClick();
    f.updP->setValue(3);
    EXPECT_EQ(f.edtP->text(), "3");
    f.edtDias[0]->setText("10");
    f.edtDias[1]->setText("20");
    f.edtDias[2]->setText("30");
    f.edtPerc[0]->setText("90");
    f.updP->setValue(2);
    EXPECT_EQ(f.edtPerc[0]->text(), "50");
    EXPECT_EQ(f.edtPerc[1]->text(), "50");
    EXPECT_EQ(f.edtPerc[2]->text(), "0");
    EXPECT_EQ(f.edtDias[2]->text(), "30");
    EXPECT_TRUE(f.edtPerc[2]->parentWidget()->isHidden());
    EXPECT_FALSE(f.edtPerc[1]->parentWidget()->isHidden());
    EXPECT_FALSE(f.edtPerc[0]->parentWidget()->isHidden());
}

TEST_F(CondicoesPagamento, AlterarMostraParcelasPorDiasESubstituiTodas) {
    Executa("insert into fp(fp_id,fp_descricao,fp_variacao_preco,fp_ativo) values(7,'30/60/90',2.5,'N')");
    Executa("insert into itemfp(ifp_id,fp_id,ifp_dias,ifp_percentual) values(1,7,90,40)");
    Executa("insert into itemfp(ifp_id,fp_id,ifp_dias,ifp_percentual) values(2,7,30,25)");
    Executa("insert into itemfp(ifp_id,fp_id,ifp_dias,ifp_percentual) values(3,7,60,35)");
    // Another condition's instalment holds the greatest key.
    Executa("insert into fp(fp_id,fp_descricao,fp_variacao_preco,fp_ativo) values(8,'OUTRA',0,'S')");
    Executa("insert into itemfp(ifp_id,fp_id,ifp_dias,ifp_percentual) values(10,8,0,100)");
    TfrmFP1 f;
    f.FormActivate();
    f.PosicionaCondicao(7);
    ASSERT_EQ(f.CondicaoSelecionada(), 7);
    EXPECT_EQ(f.LinhasParcelas(), 3);
    f.cmdModificarClick();
    EXPECT_EQ(f.op, u'A');
    EXPECT_EQ(f.edtC->text(), "7");
    EXPECT_EQ(f.edtD->text(), "30/60/90");
    EXPECT_EQ(f.edtPV->text(), "2,5");
    EXPECT_EQ(f.cboD->Text(), "NÃO");
    EXPECT_EQ(f.updP->value(), 3);
    EXPECT_EQ(QStringList({f.edtDias[0]->text(), f.edtDias[1]->text(), f.edtDias[2]->text()}),
              QStringList({"30", "60", "90"}));
    EXPECT_EQ(QStringList({f.edtPerc[0]->text(), f.edtPerc[1]->text(), f.edtPerc[2]->text()}),
              QStringList({"25", "35", "40"}));
    f.edtD->setText("30/60 D'OESTE");
    f.edtPV->setText("-5,5");
    f.cboD->setItemIndex(0);
    f.updP->setValue(2);
    f.cmdOkClick();
    EXPECT_TRUE(f.pan2->isHidden());
    EXPECT_EQ(Valor("select fp_descricao||'|'||fp_ativo from fp where fp_id=7").toString(), "30/60 DOESTE|S");
    EXPECT_EQ(Valor("select fp_variacao_preco from fp where fp_id=7").toDouble(), -5.5);
    EXPECT_EQ(Dias(7), QList<int>({30, 60}));
    EXPECT_EQ(Contagem("select count(*) from itemfp where fp_id=7 and ifp_id in (11,12)"), 2);
    EXPECT_EQ(Contagem("select count(*) from itemfp where fp_id=8"), 1);
    EXPECT_EQ(f.CondicaoSelecionada(), 7);
}

// The condition or its plan changed, or the condition deleted, on another workstation while this one edits
// it: the save put the plan it had read back over the other's, or wrote a plan for a deleted condition.
// Now it is refused in words and nothing written.
TEST_F(CondicoesPagamento, DuasEstacoesCondicaoMudadaDuranteAAlteracaoNaoEhGravadaPorCima) {
    const struct {
        const char* daOutra;
        QString mensagem;
        const char* fica; // descricao|dias, empty when gone
    } casos[] = {
        {"update fp set fp_descricao='DA OUTRA' where fp_id=7", MsgRegistroMudouOutraEstacao,
         "DA OUTRA|30,60"},
        {"update itemfp set ifp_dias=45 where ifp_id=2", MsgRegistroMudouOutraEstacao, "30/60|30,45"},
        {"delete from itemfp where ifp_id=2", MsgRegistroMudouOutraEstacao, "30/60|30"},
        {"delete from fp where fp_id=7", MsgRegistroApagadoOutraEstacao, ""},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.daOutra);
        EsvaziaTabelas({"itemfp", "fp"});
        Executa("insert into fp(fp_id,fp_descricao,fp_variacao_preco,fp_ativo) values(7,'30/60',0,'S')");
        Executa("insert into itemfp(ifp_id,fp_id,ifp_dias,ifp_percentual) values(1,7,30,50)");
        Executa("insert into itemfp(ifp_id,fp_id,ifp_dias,ifp_percentual) values(2,7,60,50)");
        TfrmFP1 f;
        f.FormActivate();
        f.PosicionaCondicao(7);
        f.cmdModificarClick();
        f.edtPV->setText("3");
        f.edtDias[1]->setText("90");
        outra.Faz([sql = QString(c.daOutra)] { Bdfb->ExecSQL(sql); });
        Roteiro().EsperaMensagem(c.mensagem);
        f.cmdOkClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_FALSE(f.pan2->isHidden());
        QStringList dias;
        for (int d : Dias(7))
            dias << QString::number(d);
        const QString descricao =
            Valor("select coalesce(max(fp_descricao),'') from fp where fp_id=7").toString();
        EXPECT_EQ(descricao.isEmpty() ? QString() : descricao + "|" + dias.join(','),
                  QString::fromUtf8(c.fica));
        if (*c.fica) EXPECT_EQ(Valor("select fp_variacao_preco from fp where fp_id=7").toDouble(), 0);
        Roteiro().Limpa();
    }
}

TEST_F(CondicoesPagamento, LoteQueFalhaDeixaACondicaoAntiga) {
    Executa("insert into fp(fp_id,fp_descricao,fp_variacao_preco,fp_ativo) values(3,'ANTIGA',0,'S')");
    Executa("insert into itemfp(ifp_id,fp_id,ifp_dias,ifp_percentual) values(1,3,15,100)");
    Executa("create exception ERRO_PARCELA_TESTE 'parcela recusada'");
    Executa("create trigger RECUSA_PARCELA_TESTE for itemfp before insert as begin "
            "if (new.ifp_dias = 999) then exception ERRO_PARCELA_TESTE; end");
    {
        TfrmFP1 f;
        f.FormActivate();
        f.cmdModificarClick();
        f.edtD->setText("NOVA");
        f.updP->setValue(2);
        f.edtDias[0]->setText("10");
        f.edtDias[1]->setText("999");
        Roteiro().EsperaMensagem("parcela recusada"); // the engine's words for the failure
        f.cmdOkClick();
        EXPECT_FALSE(f.pan2->isHidden()); // no success after a failure
    }
    Executa("drop trigger RECUSA_PARCELA_TESTE");
    Executa("drop exception ERRO_PARCELA_TESTE");
    EXPECT_EQ(Valor("select fp_descricao from fp where fp_id=3").toString(), "ANTIGA");
    EXPECT_EQ(Contagem("select count(*) from itemfp where fp_id=3 and ifp_id=1 and ifp_dias=15"), 1);
    EXPECT_EQ(Contagem("select count(*) from itemfp"), 1);
}

TEST_F(CondicoesPagamento, SemDireitoNaoAbreEdicao) {
    Direitos.fill(QChar('N'));
    TfrmFP1 f;
    f.FormActivate();
    Roteiro().EsperaMensagem(MsgSemAcesso);
    f.cmdNovoClick();
    EXPECT_TRUE(f.pan2->isHidden());
    EXPECT_TRUE(f.op.isNull());
}

TEST_F(CondicoesPagamento, AlterarSemCondicaoNadaFaz) {
    TfrmFP1 f;
    f.FormActivate();
    EXPECT_EQ(f.LinhasCondicoes(), 0);
    f.cmdModificarClick();
    EXPECT_TRUE(f.pan2->isHidden());
}

TEST_F(CondicoesPagamento, FormasDePagamentoNoCadastroPadrao) {
    EsvaziaTabelas({"fptipo"});
    QString cabecalho;
    InstalaInterceptadorFormularios([&](QDialog& form, const QString&) {
        auto& c = dynamic_cast<TfrmCadPadrao&>(form);
        cabecalho = c.frmTopo->labTopo->text();
        c.FormActivate();
        c.cmdInserirClick();
        c.edtN->setText("BOLETO");
        c.cmdConfirmarClick();
        c.cmdInserirClick();
        c.edtN->setText("BOLETO");
        Roteiro().EsperaMensagem("Registro repetido.");
        c.cmdConfirmarClick();
        return 0;
    });
    TfrmFP1 f;
    f.BitBtn1Click();
    EXPECT_EQ(cabecalho, "  Cadastro de Formas de Pagamento");
    EXPECT_EQ(Valor("select fpt_descricao from fptipo where fpt_id=1").toString(), "BOLETO");
    EXPECT_EQ(Contagem("select count(*) from fptipo"), 1);
}

} // namespace

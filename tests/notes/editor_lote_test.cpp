// Operations on all the items of a note from the item editor's menus: values multiplied, spread and cut,
// expenses, deferral, the ICMS changes of import notes, IPI turned into expense, items loaded from
// another note or a file, the gross-up by ICMS; each with the item rows and the note's totals after
// it, and a refused, abandoned or failed operation leaving both as they were.
#include "core/aborta.h"
#include "core/numerosdatas.h"
#include "core/servicossistema.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmnotas_itens_alteracoes.h"
#include "notes/frmnotas_itens_lote.h"
#include "notes/notas_estados.h"
#include "notes/notas_itens_lote.h"
#include "tests/notes/dialogos_nota_apoio.h"
#include "tests/notes/editor_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

class EditorLote : public BancoEditor {
protected:
    static std::unique_ptr<TfrmNotaS_Itens> Editor(int nota, bool consulta = false) {
        auto f = std::make_unique<TfrmNotaS_Itens>();
        if (consulta) f->ModoConsulta();
        f->PreparaDaNota(nota);
        f->FormActivate();
        // The totals from the items, their ICMS as the fixture wrote it.
        f->CalculaTotais(false, false, true);
        return f;
    }
    static void Seleciona(TfrmNotaS_Itens& f, int itn_id) {
        PosicionaItem(f, itn_id);
        ASSERT_EQ(ChaveItemSelecionado(f), itn_id);
    }
    static void Valor(double v, const QString& contem) {
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = v;
        Roteiro().Responde(TipoDialogo::PedeValor, r, contem);
    }
    static int Itens(int nota) {
        return ValorTeste(QStringLiteral("select count(*) from itemns where not_id=%1").arg(nota)).toInt();
    }
    static QString Cst(int itn_id) {
        return TextoChar(QStringLiteral("select cst_id from itemns where itn_id=%1").arg(itn_id));
    }
    // The product TNLOT1 of the load tests, without IPI.
    static void ProdutoCarga() {
        ExecutaTeste("delete from ta_tipi where ncm='94032000'");
        if (ValorTeste("select count(*) from materiais where mat_id='TNLOT1'").toInt() == 0)
            ExecutaTeste("insert into "
                         "materiais(mat_pk,mat_id,mat_descricao,mat_ncm,mat_origem,mat_cst_int,mat_cst_fora,"
                         "mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,mat_mva_fora,mat_prven,mat_"
                         "pm,mat_ativo)"
                         "values(gen_id(gen_materiais_mat_pk,1),'TNLOT1','DESC "
                         "TNLOT1','9403.20.00','0','00','00','41',"
                         "1,1,1,0,0,20,'N','S')");
    }
};

TEST_F(EditorLote, MultiplicarTodosOsValores) {
    struct Caso {
        const char* nome;
        bool confirma;
        std::optional<double> numero; // none: the prompt cancelled
        double preco1, preco2;
        const char* mensagem = nullptr;
    };
    const Caso casos[] = {
        {"por dois", true, 2, 20, 60},
        {"por zero recusado", true, 0, 10, 30, "Número Inválido"},
        {"negativo recusado", true, -1, 10, 30, "Número Inválido"},
        {"pergunta negada", false, std::nullopt, 10, 30},
        {"valor abandonado", true, std::nullopt, 10, 30},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("delete from itemns where not_id=7800");
        ExecutaTeste("delete from notas where not_id=7800");
        Nota(7800, "not_frete=0,not_seguro=0");
        const int a = ItemEditorNota(7800, {.quant = 2, .prven = 10, .bcIpi = 20, .matIpi = 5});
        const int b = ItemEditorNota(7800, {.quant = 1, .prven = 30});
        auto f = Editor(7800);
        ASSERT_DOUBLE_EQ(ColunaNota(7800, "not_vp"), 50);
        Roteiro().RespondeSN(c.confirma, "multiplicar todos os valores por um número?");
        if (c.confirma) {
            if (c.numero)
                Valor(*c.numero, "Digite o número:");
            else
                Roteiro().Cancela(TipoDialogo::PedeValor, "Digite o número:");
        }
        if (c.mensagem) Roteiro().EsperaMensagem(c.mensagem);
        f->findChild<QAction*>(QStringLiteral("Multiplicartodososvaloresporumnmero1"))->trigger();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Roteiro().FocoDaPergunta("multiplicar"), "Não");
        EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_prven"), c.preco1);
        EXPECT_DOUBLE_EQ(ColunaItem(b, "itn_prven"), c.preco2);
        EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_bc_ipi"), c.preco1 * 2);
        EXPECT_DOUBLE_EQ(ColunaNota(7800, "not_vp"), c.preco1 * 2 + c.preco2);
        EXPECT_EQ(ChaveItemSelecionado(*f), b);
        Roteiro().Limpa();
    }
}

// The batch operations claim the quote like every item write: one another workstation confirmed or took
// over while the editor was open keeps its items and totals, and the user is told why.
TEST_F(EditorLote, OrcamentoDeOutraEstacaoNaoMudaEmLote) {
    const struct {
        const char* caso;
        const char* mudanca;
        const char* mensagem;
    } casos[] = {
        {"confirmado", "not_situacao='N',not_num=78", "Esta é uma nota confirmada e não pode ser alterada."},
        {"bloqueio tomado", "not_maquina='OUTRO PC'", "bloqueado pelo computador \"OUTRO PC\""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ExecutaTeste("delete from itemns where not_id=7801");
        ExecutaTeste("delete from notas where not_id=7801");
        Nota(7801, "not_frete=0,not_seguro=0");
        const int a = ItemEditorNota(7801, {.quant = 2, .prven = 10});
        auto f = Editor(7801);
        AlteraNota(7801, QLatin1String(c.mudanca));
        Roteiro().RespondeSN(true, "multiplicar todos os valores por um número?");
        Valor(2, "Digite o número:");
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        try {
            f->findChild<QAction*>(QStringLiteral("Multiplicartodososvaloresporumnmero1"))->trigger();
        } catch (const AbortaSilencioso&) {
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_prven"), 10);
        EXPECT_DOUBLE_EQ(ColunaNota(7801, "not_vp"), 20);
        Roteiro().Limpa();
    }
}

TEST_F(EditorLote, SomarSubtrairValorRateando) {
    struct Caso {
        const char* nome;
        double valor;
        double preco1, preco2, produtos;
        const char* mensagem = nullptr;
    };
    const Caso casos[] = {
        {"mais dez sobre cem", 10, 66, 44, 110},
        {"menos vinte", -20, 48, 32, 80},
        {"zero nada muda", 0, 60, 40, 100},
        {"tudo recusado", -100, 60, 40, 100, "Valor Inválido."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("delete from itemns where not_id=7801");
        ExecutaTeste("delete from notas where not_id=7801");
        Nota(7801, "not_frete=0,not_seguro=0");
        const int a = ItemEditorNota(7801, {.quant = 1, .prven = 60, .pis = 1, .cofins = 2});
        const int b = ItemEditorNota(7801, {.quant = 2, .prven = 20});
        auto f = Editor(7801);
        Roteiro().RespondeSN(true, "alterar o valor da nota?");
        Valor(c.valor, "Digite o valor a ser alterado:");
        if (c.mensagem) Roteiro().EsperaMensagem(c.mensagem);
        f->findChild<QAction*>(QStringLiteral("SomarSubtrairValorRateandonostens1"))->trigger();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Roteiro().FocoDaPergunta("alterar o valor"), "Não");
        EXPECT_NEAR(ColunaItem(a, "itn_prven"), c.preco1, 1e-9);
        EXPECT_NEAR(ColunaItem(b, "itn_prven"), c.preco2 / 2, 1e-9);
        EXPECT_DOUBLE_EQ(ColunaNota(7801, "not_vp"), c.produtos);
        EXPECT_EQ(f->edtVP->text(), FormataValorVirgula(Moeda::DeDouble(c.produtos)));
        Roteiro().Limpa();
    }
}

TEST_F(EditorLote, TruncarValoresUnitariosEmDuasEQuatroCasas) {
    struct Caso {
        const char* entrada;
        int casas;
        double preco, negativo;
    };
    const Caso casos[] = {{"Emduascasasdecimais1", 2, 1.23, -1.23},
                          {"Emquatrocasasdecimais1", 4, 1.2345, -1.2345}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.casas);
        ExecutaTeste("delete from itemns where not_id=7802");
        ExecutaTeste("delete from notas where not_id=7802");
        Nota(7802, "not_frete=0,not_seguro=0");
        const int a = ItemEditorNota(7802, {.quant = 10, .prven = 1.23456});
        const int b = ItemEditorNota(7802, {.quant = 1, .prven = -1.23456});
        const int c3 = ItemEditorNota(7802, {.quant = 1, .prven = 1.23});
        auto f = Editor(7802);
        Roteiro().RespondeSN(false, "truncar todos os valores unitários?");
        f->findChild<QAction*>(QString::fromLatin1(c.entrada))->trigger();
        EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_prven"), 1.23456);
        Roteiro().RespondeSN(true, "truncar todos os valores unitários?");
        f->findChild<QAction*>(QString::fromLatin1(c.entrada))->trigger();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Roteiro().FocoDaPergunta("truncar"), "Não");
        EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_prven"), c.preco);
        EXPECT_DOUBLE_EQ(ColunaItem(b, "itn_prven"), c.negativo);
        EXPECT_DOUBLE_EQ(ColunaItem(c3, "itn_prven"), 1.23);
        // each item's value in cents, as the XML states it: 12,345 is 12,35 (the sum rounded once said 12,34)
        EXPECT_NEAR(ColunaNota(7802, "not_vp"),
                    (Arredonda(c.preco * 10) + Arredonda(c.negativo) + Arredonda(1.23)).ParaDouble(), 1e-9);
        Roteiro().Limpa();
    }
    EXPECT_DOUBLE_EQ(PrecoTruncado(2.675, 2), 2.67);
}

// Rounding PIS/COFINS rewrites a note still without its document in an open period; an authorised note
// or a closed period keeps the amounts.
TEST_F(EditorLote, TruncarPisCofinsArredondaItensENota) {
    const struct {
        const char* nome;
        const char* nota; // more columns of the note
        const char* data; // the editor's date field, empty as opened
        const char* aviso;
    } casos[] = {
        {"aberta", "", "", nullptr},
        {"autorizada", ",not_situacao='N',not_status_xml=3", "", "Esta nota já foi enviada à SEFAZ"},
        {"período fechado", "", "15/01/2000", "está fechado. Nada foi gravado."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("delete from itemns where not_id=7803");
        ExecutaTeste("delete from notas where not_id=7803");
        Nota(7803, "not_frete=0,not_seguro=0");
        const int a = ItemEditorNota(7803, {.prven = 10, .pis = 1.2345, .cofins = 5.6789});
        auto f = Editor(7803, true);
        // Sent once the editor shows it: the totals of its opening are not recomputed on a sent note.
        if (*c.nota) AlteraNota(7803, QLatin1String(c.nota).mid(1));
        if (*c.data) f->edtD->setText(QLatin1String(c.data));
        ExecutaTeste("update notas set not_vpis=3.456,not_vcofins=1.234 where not_id=7803");
        if (c.aviso) Roteiro().EsperaMensagem(QString::fromUtf8(c.aviso));
        f->findChild<QAction*>(QStringLiteral("runcarvaloresdePisCofinsdostens1"))->trigger();
        EXPECT_FALSE(Roteiro().Pendentes());
        const bool arredonda = !c.aviso;
        EXPECT_DOUBLE_EQ(ColunaItem(a, "pis_valor"), arredonda ? 1.23 : 1.2345);
        EXPECT_DOUBLE_EQ(ColunaItem(a, "cof_valor"), arredonda ? 5.68 : 5.6789);
        EXPECT_DOUBLE_EQ(ColunaNota(7803, "not_vpis"), arredonda ? 3.46 : 3.456);
        EXPECT_DOUBLE_EQ(ColunaNota(7803, "not_vcofins"), arredonda ? 1.23 : 1.234);
    }
}

TEST_F(EditorLote, DespesaSomadaSubtraidaEZeradaPeloMenuDoBotao) {
    Nota(7804, "not_frete=0,not_seguro=0");
    const int a = ItemEditorNota(7804, {.quant = 3, .prven = 20});
    const int b = ItemEditorNota(7804, {.quant = 1, .prven = 40});
    auto f = Editor(7804);
    auto* menu = f->findChild<QMenu*>(QStringLiteral("popDespesa"));
    ASSERT_NE(menu, nullptr);
    // The button beside "Outras Despesas" opens the expense menu, no notice.
    f->cmdD->click();
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    EXPECT_TRUE(Roteiro().Mostrados().empty());
    QAction* soma = f->findChild<QAction*>(QStringLiteral("AdicionarDespesa1"));
    QAction* zera = f->findChild<QAction*>(QStringLiteral("ZerarDespesa1"));

    Valor(10, "Informe o Valor a ser adicionado:");
    soma->trigger();
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_despesa"), 6);
    EXPECT_DOUBLE_EQ(ColunaItem(b, "itn_despesa"), 4);
    EXPECT_DOUBLE_EQ(ColunaNota(7804, "not_despesa"), 10);
    EXPECT_DOUBLE_EQ(ColunaNota(7804, "not_vtotal"), 110);

    // Cents only: 10,005 is refused, nothing spread.
    Valor(10.005, "Informe o Valor a ser adicionado:");
    Roteiro().EsperaMensagem(MensagemCentavos);
    soma->trigger();
    EXPECT_DOUBLE_EQ(ColunaNota(7804, "not_despesa"), 10);

    // Item b's share of 20 is 8, more than its 4.
    Valor(-20, "Informe o Valor a ser adicionado:");
    Roteiro().EsperaMensagem("Despesa de algum ítem insuficiente.");
    soma->trigger();
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_despesa"), 6);
    EXPECT_DOUBLE_EQ(ColunaItem(b, "itn_despesa"), 4);
    EXPECT_DOUBLE_EQ(ColunaNota(7804, "not_despesa"), 10);

    Valor(0, "Informe o Valor a ser adicionado:");
    Roteiro().EsperaMensagem("Valor Inválido.");
    soma->trigger();

    // Item b's expense of 4 is all IPI kept as cost: what is left of it can't hold more IPI than itself.
    ExecutaTeste(QStringLiteral("update itemns set itn_vipi_custo=4 where itn_id=%1").arg(b));
    Valor(-5, "Informe o Valor a ser adicionado:");
    soma->trigger();
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_despesa"), 3);
    EXPECT_DOUBLE_EQ(ColunaItem(b, "itn_despesa"), 2);
    EXPECT_DOUBLE_EQ(ColunaItem(b, "itn_vipi_custo"), 2);
    EXPECT_DOUBLE_EQ(ColunaNota(7804, "not_despesa"), 5);

    zera->trigger();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_despesa"), 0);
    EXPECT_DOUBLE_EQ(ColunaItem(b, "itn_vipi_custo"), 0);
    EXPECT_DOUBLE_EQ(ColunaNota(7804, "not_despesa"), 0);
    EXPECT_EQ(f->edtDes->text(), "0,00");

    // A consulted note: only an administrator with the authorisation.
    auto consulta = Editor(7804, true);
    Direitos.fill(u'N');
    Roteiro().EsperaMensagem(MsgSemAcesso);
    ZeraDespesa(*consulta);
    Direitos.fill(u'S');
    {
        AutorizacaoAutomatica errada(false);
        Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        AdicionaDespesa(*consulta);
    }
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_DOUBLE_EQ(ColunaNota(7804, "not_despesa"), 0);
}

TEST_F(EditorLote, FalhaNosTotaisDesfazAOperacaoInteira) {
    Nota(7805, "not_frete=0,not_seguro=0");
    const int a = ItemEditorNota(7805, {.quant = 2, .prven = 10});
    const int b = ItemEditorNota(7805, {.quant = 1, .prven = 30});
    auto f = Editor(7805);
    ASSERT_EQ(f->edtVP->text(), "50,00");
    {
        // The note's row refuses the totals: the items multiplied just before go back too.
        FalhaNaLinha falha(QStringLiteral("notas"), 1, QStringLiteral("update"));
        Roteiro().RespondeSN(true, "multiplicar todos os valores");
        Valor(3, "Digite o número:");
        Roteiro().EsperaMensagem();
        EXPECT_THROW(MultiplicaTodosValores(*f), AbortaSilencioso);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_prven"), 10);
    EXPECT_DOUBLE_EQ(ColunaItem(b, "itn_prven"), 30);
    EXPECT_DOUBLE_EQ(ColunaNota(7805, "not_vp"), 50);
    EXPECT_EQ(f->edtVP->text(), "50,00");
    {
        // The second item's expense fails: the first keeps its own.
        FalhaNaLinha falha(QStringLiteral("itemns"), 2, QStringLiteral("update"));
        Valor(10, "Informe o Valor a ser adicionado:");
        Roteiro().EsperaMensagem();
        EXPECT_THROW(AdicionaDespesa(*f), AbortaSilencioso);
    }
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_despesa"), 0);
    EXPECT_DOUBLE_EQ(ColunaItem(b, "itn_despesa"), 0);
    EXPECT_DOUBLE_EQ(ColunaNota(7805, "not_despesa"), 0);
}

TEST_F(EditorLote, DiferimentoComASenhaDoEditor) {
    Nota(7806, "not_frete=0,not_seguro=0");
    const int a = ItemEditorNota(7806, {.prven = 100, .cst = "020", .icms = 18, .rbc = 10, .bcIcms = 90});
    const int b = ItemEditorNota(7806, {.prven = 50, .cst = "100", .icms = 12, .bcIcms = 50});
    auto f = Editor(7806);
    Roteiro().RespondeSN(true, "aplicar o Diferimento??");
    AutorizaAdministrador(false);
    f->findChild<QAction*>(QStringLiteral("AplicarDiferimentodeICMSemtodosostens1"))->trigger();
    EXPECT_EQ(Cst(a), "020");
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_icms"), 18);

    Roteiro().RespondeSN(true, "aplicar o Diferimento??");
    AutorizaAdministrador();
    f->findChild<QAction*>(QStringLiteral("AplicarDiferimentodeICMSemtodosostens1"))->trigger();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Roteiro().FocoDaPergunta("Diferimento"), "Não");
    EXPECT_EQ(Cst(a), "051");
    EXPECT_EQ(Cst(b), "151");
    for (int i : {a, b})
        for (const char* c : {"itn_icms", "itn_bc_icms", "itn_vicms", "mat_rbc_icms"})
            EXPECT_DOUBLE_EQ(ColunaItem(i, c), 0) << c;
    EXPECT_DOUBLE_EQ(ColunaNota(7806, "not_v_icms"), 0);
}

TEST_F(EditorLote, AliquotaDeIcmsDeTodosOsItens) {
    struct Caso {
        const char* nome;
        double aliquota;
        double icmsA, vicmsA;
        const char* mensagem = nullptr;
    };
    const Caso casos[] = {
        {"trinta aceita", 30, 30, 30},
        // Bahia's 20,5 % with its decimal, kept as typed (the prompt took whole numbers only).
        {"vinte e meio aceita", 20.5, 20.5, 20.5},
        {"trinta e um recusada", 31, 12, 12, "Alíquota Inválida."},
        {"negativa recusada", -1, 12, 12, "Alíquota Inválida."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("delete from itemns where not_id=7807");
        ExecutaTeste("delete from notas where not_id=7807");
        Nota(7807, "not_frete=0,not_seguro=0");
        const int a = ItemEditorNota(7807, {.prven = 100, .cst = "000", .icms = 12, .bcIcms = 100});
        const int b = ItemEditorNota(7807, {.prven = 50, .cst = "040", .icms = 7, .bcIcms = 50});
        const int d = ItemEditorNota(7807, {.prven = 50, .cst = "760", .icms = 7, .bcIcms = 50});
        ExecutaTeste(
            QStringLiteral("update itemns set itn_vicms=itn_bc_icms*itn_icms/100 where not_id=7807"));
        auto f = Editor(7807, true);
        Seleciona(*f, a);
        AutorizacaoAutomatica certa(true);
        Roteiro().RespondeSN(true, "alterar a alíquota de ICMS dos ítens dessa nota?");
        Valor(c.aliquota, "Digite a nova alíquota:");
        if (c.mensagem) Roteiro().EsperaMensagem(c.mensagem);
        f->findChild<QAction*>(QStringLiteral("AlteraralquotadeICMSdetodosostensdanota1"))->trigger();
        EXPECT_FALSE(Roteiro().Pendentes());
        // The prompt takes decimals and offers the item's rate.
        const auto pedido =
            std::find_if(Roteiro().Mostrados().begin(), Roteiro().Mostrados().end(),
                         [](const PedidoDialogo& p) { return p.tipo == TipoDialogo::PedeValor; });
        ASSERT_NE(pedido, Roteiro().Mostrados().end());
        EXPECT_NE(pedido->tipoNumero, u'I');
        EXPECT_DOUBLE_EQ(pedido->valorInicial, 12);
        EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_icms"), c.icmsA);
        EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_vicms"), c.vicmsA);
        const bool mudou = !c.mensagem;
        for (int i : {b, d}) {
            EXPECT_DOUBLE_EQ(ColunaItem(i, "itn_icms"), mudou ? 0 : 7);
            EXPECT_DOUBLE_EQ(ColunaItem(i, "itn_bc_icms"), mudou ? 0 : 50);
        }
        if (mudou) EXPECT_DOUBLE_EQ(ColunaNota(7807, "not_v_icms"), c.vicmsA);
        EXPECT_EQ(ChaveItemSelecionado(*f), a);
        Roteiro().Limpa();
    }
}

// A base of 100 over three equal items: cents that add up to the note's base, as the NF-e needs them.
TEST_F(EditorLote, BaseDaNotaRepartidaEmCentavosSomaABase) {
    Nota(7809, "not_frete=0,not_seguro=0");
    std::vector<int> itens;
    for (int k = 0; k < 3; ++k)
        itens.push_back(
            ItemEditorNota(7809, {.quant = 1, .prven = 100, .cst = "000", .icms = 18, .bcIcms = 100}));
    ExecutaTeste("update itemns set itn_vicms=18 where not_id=7809");
    auto f = Editor(7809);
    f->CalculaTotais(true, true, true);
    Roteiro().RespondeSN(true, "redefinir a base de calculo de ICMS da Nota?");
    Valor(100, "Digite a base de cálculo:");
    f->findChild<QAction*>(QStringLiteral("AlterarbasedecalculodeICMStotaldaNota1"))->trigger();
    EXPECT_FALSE(Roteiro().Pendentes());
    const double esperadas[] = {33.34, 33.33, 33.33};
    for (size_t k = 0; k < itens.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(ColunaItem(itens[k], "itn_bc_icms"), esperadas[k]);
        EXPECT_DOUBLE_EQ(ColunaItem(itens[k], "itn_vicms"), 6);
    }
    EXPECT_DOUBLE_EQ(ColunaNota(7809, "not_bc_icms"), 100);
    EXPECT_DOUBLE_EQ(ColunaNota(7809, "not_v_icms"), 18);
}

TEST_F(EditorLote, AliquotaEBaseDeIcmsDeUmItemEBaseDaNota) {
    Nota(7808, "not_frete=0,not_seguro=0");
    const int a = ItemEditorNota(7808, {.quant = 2, .prven = 50, .cst = "000", .icms = 10, .bcIcms = 100});
    const int b =
        ItemEditorNota(7808, {.quant = 1, .prven = 100, .cst = "020", .icms = 10, .rbc = 50, .bcIcms = 50});
    const int z = ItemEditorNota(7808, {.quant = 1, .prven = 100, .cst = "040", .bcIcms = 0});
    ExecutaTeste("update itemns set itn_vicms=itn_bc_icms*itn_icms/100 where not_id=7808");
    auto f = Editor(7808);
    f->CalculaTotais(true, true, true);

    Seleciona(*f, a);
    Roteiro().RespondeSN(true, "alíquota de ICMS desse ítem?");
    Valor(17, "Digite a nova alíquota:");
    f->findChild<QAction*>(QStringLiteral("AlteraralquotadeICMSdotemselecionado1"))->trigger();
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_icms"), 17);
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_vicms"), 17);

    Seleciona(*f, z);
    Roteiro().EsperaMensagem("Alíquota de ICMS igual a zero.");
    f->findChild<QAction*>(QStringLiteral("AlterarbasedeCalculodeICMSdotemselecionado1"))->trigger();

    // Up to twice the item's value.
    Seleciona(*f, a);
    Roteiro().RespondeSN(true, "redefinir a base de calculo de ICMS desse ítem?");
    Valor(200.01, "Digite a base de cálculo:");
    Roteiro().EsperaMensagem("Base de cálculo Inválida.");
    f->findChild<QAction*>(QStringLiteral("AlterarbasedeCalculodeICMSdotemselecionado1"))->trigger();
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_bc_icms"), 100);
    Roteiro().RespondeSN(true, "redefinir a base de calculo de ICMS desse ítem?");
    Valor(200, "Digite a base de cálculo:");
    f->findChild<QAction*>(QStringLiteral("AlterarbasedeCalculodeICMSdotemselecionado1"))->trigger();
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_bc_icms"), 200);
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_vicms"), 34);
    EXPECT_DOUBLE_EQ(ColunaNota(7808, "not_v_icms"), 39);

    // The note's base shared by the reduced values 100, 50 and 100.
    const double total = ColunaNota(7808, "not_vtotal");
    Roteiro().RespondeSN(true, "redefinir a base de calculo de ICMS da Nota?");
    Valor(2 * total + 0.01, "Digite a base de cálculo:");
    Roteiro().EsperaMensagem("Base de cálculo Inválida.");
    f->findChild<QAction*>(QStringLiteral("AlterarbasedecalculodeICMStotaldaNota1"))->trigger();
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_bc_icms"), 200);
    Roteiro().RespondeSN(true, "redefinir a base de calculo de ICMS da Nota?");
    Valor(250, "Digite a base de cálculo:");
    f->findChild<QAction*>(QStringLiteral("AlterarbasedecalculodeICMStotaldaNota1"))->trigger();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_bc_icms"), 100);
    EXPECT_DOUBLE_EQ(ColunaItem(b, "itn_bc_icms"), 50);
    EXPECT_DOUBLE_EQ(ColunaItem(z, "itn_bc_icms"), 100);
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_vicms"), 17);
    EXPECT_DOUBLE_EQ(ColunaItem(b, "itn_vicms"), 5);
    EXPECT_DOUBLE_EQ(ColunaItem(z, "itn_vicms"), 0);
    EXPECT_DOUBLE_EQ(ColunaNota(7808, "not_bc_icms"), 250);
    for (const QString& foco : Roteiro().Focos())
        EXPECT_EQ(foco, "Não");
}

// An import NF-e the authority authorised, cancelled or denied, opened for viewing, keeps what its XML
// says: every ICMS or expense change is refused in words before any authorization is asked, even for an
// administrator.
TEST_F(EditorLote, ConsultaNuncaReescreveNotaEnviadaASefaz) {
    using Acao = void (*)(TfrmNotaS_Itens&);
    const std::pair<const char*, Acao> acoes[] = {
        {"alíquota da nota", AlteraAliquotaIcmsNota},
        {"alíquota do item", AlteraAliquotaIcmsSelecionado},
        {"base do item", AlteraBaseIcmsSelecionado},
        {"base da nota", AlteraBaseIcmsNota},
        {"zera despesa", ZeraDespesa},
        {"soma despesa", AdicionaDespesa},
    };
    for (const int status : {3, 7, 8}) {
        ExecutaTeste("delete from itemns where not_id=7819");
        ExecutaTeste("delete from notas where not_id=7819");
        Nota(7819, "not_uf='EX',not_es='E',fis_cfop=3102,not_frete=0,not_seguro=0,not_bc_icms=1000,"
                   "not_v_icms=180,not_despesa=5");
        const int a = ItemEditorNota(7819, {.prven = 1000, .icms = 18, .bcIcms = 1000, .despesa = 5});
        ExecutaTeste("update itemns set itn_vicms=180 where not_id=7819");
        auto f = Editor(7819, true);
        AlteraNota(7819, QStringLiteral("not_situacao='N',not_status_xml=%1").arg(status));
        Seleciona(*f, a);
        AutorizacaoAutomatica administrador(true);
        for (const auto& [nome, acao] : acoes) {
            Roteiro().EsperaMensagem(MsgNotaComAAutoridade);
            acao(*f);
            EXPECT_FALSE(Roteiro().Pendentes()) << status << ' ' << nome;
        }
        EXPECT_TRUE(administrador.operacoes.isEmpty()) << status;
        EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_icms"), 18) << status;
        EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_bc_icms"), 1000) << status;
        EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_despesa"), 5) << status;
        EXPECT_DOUBLE_EQ(ColunaNota(7819, "not_bc_icms"), 1000) << status;
        EXPECT_DOUBLE_EQ(ColunaNota(7819, "not_v_icms"), 180) << status;
    }
}

TEST_F(EditorLote, IpiLancadoViraDespesa) {
    Nota(7809, "not_frete=0,not_seguro=0");
    const int a = ItemEditorNota(7809, {.quant = 2, .prven = 50, .vipi = 10, .bcIpi = 100, .matIpi = 10});
    const int b = ItemEditorNota(7809, {.quant = 1, .prven = 100, .vipi = 5, .bcIpi = 100, .matIpi = 5});
    auto f = Editor(7809);
    ASSERT_DOUBLE_EQ(ColunaNota(7809, "not_vipi"), 15);
    {
        AutorizacaoAutomatica certa(true);
        Seleciona(*f, a);
        Roteiro().RespondeSN(true, "IPI desse ítem, transformando em despesa?");
        f->findChild<QAction*>(QStringLiteral("Dotemselecionado1"))->trigger();
        EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_despesa"), 10);
        EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_vipi"), 0);
        EXPECT_EQ(TextoChar(QStringLiteral("select cst_ipi from itemns where itn_id=%1").arg(a)), "52");
        EXPECT_DOUBLE_EQ(ColunaItem(b, "itn_vipi"), 5);
        EXPECT_DOUBLE_EQ(ColunaNota(7809, "not_vipi"), 5);
        EXPECT_DOUBLE_EQ(ColunaNota(7809, "not_despesa"), 10);

        Roteiro().RespondeSN(true, "IPI dessa nota, transformando em despesa?");
        f->findChild<QAction*>(QStringLiteral("Detodaanota1"))->trigger();
        EXPECT_DOUBLE_EQ(ColunaItem(b, "itn_despesa"), 5);
        EXPECT_DOUBLE_EQ(ColunaItem(b, "mat_ipi"), 0);
        EXPECT_DOUBLE_EQ(ColunaNota(7809, "not_vipi"), 0);
        EXPECT_DOUBLE_EQ(ColunaNota(7809, "not_despesa"), 15);
        EXPECT_DOUBLE_EQ(ColunaNota(7809, "not_vtotal"), 215);
        for (const QString& foco : Roteiro().Focos())
            EXPECT_EQ(foco, "Não");

        // A purchase's IPI taken as cost: the supplier taxed it, so the line is no exempt entry ("02")
        Nota(7846, "not_es='E',not_lan_emi='L',fis_cfop=1102,not_frete=0,not_seguro=0");
        const int c =
            ItemEditorNota(7846, {.quant = 1, .prven = 100, .vipi = 10, .bcIpi = 100, .matIpi = 10});
        auto compra = Editor(7846);
        Seleciona(*compra, c);
        Roteiro().RespondeSN(true, "IPI desse ítem, transformando em despesa?");
        compra->findChild<QAction*>(QStringLiteral("Dotemselecionado1"))->trigger();
        EXPECT_DOUBLE_EQ(ColunaItem(c, "itn_despesa"), 10);
        // IN RFB 1.009/2010, CST do IPI: 49 outras entradas
        EXPECT_EQ(TextoChar(QStringLiteral("select cst_ipi from itemns where itn_id=%1").arg(c)), "49");
    }
    // A note that went to the authority is refused before any question.
    AlteraNota(7809, "not_status_xml=3");
    Roteiro().EsperaMensagem("Não é possível alterar NFe.");
    f->findChild<QAction*>(QStringLiteral("Detodaanota1"))->trigger();
    Roteiro().EsperaMensagem("Não é possível alterar NFe emitida.");
    f->findChild<QAction*>(QStringLiteral("Dotemselecionado1"))->trigger();
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(EditorLote, EmbutirIcmsNosPrecos) {
    ItemParaEmbutir i;
    i.quant = 2;
    i.prven = 50;
    i.vicms = 18;
    i.bcIcms = 100;
    i.vipi = 10;
    i.matIpi = 10;
    const auto e = EmbuteIcms(i);
    ASSERT_TRUE(e);
    EXPECT_DOUBLE_EQ(e->fator, 0.82);
    EXPECT_EQ(e->preco, Moeda::DeDouble(60.98));
    EXPECT_EQ(e->bcIpi, Moeda::DeDouble(121.96));
    EXPECT_EQ(e->vipi, Moeda::DeDouble(12.20));
    EXPECT_EQ(e->bcIcms, Moeda::DeDouble(121.95));
    EXPECT_EQ(e->vicms, Moeda::DeDouble(21.95));
    i.vicms = 100;
    EXPECT_FALSE(EmbuteIcms(i));
    i.prven = 0;
    EXPECT_FALSE(EmbuteIcms(i));

    Nota(7812, "not_frete=0,not_seguro=0");
    const int a = ItemEditorNota(7812, {.quant = 2, .prven = 50, .icms = 18, .bcIcms = 100});
    ExecutaTeste(QStringLiteral("update itemns set itn_vicms=18 where itn_id=%1").arg(a));
    const int z = ItemEditorNota(7812, {.quant = 1, .prven = 0});
    auto f = Editor(7812);
    const double vp = ColunaNota(7812, "not_vp");
    // An item without value can't be grossed up: nothing changes.
    Roteiro().EsperaMensagem("Não é possível embutir o ICMS");
    f->EmbuteIcmsItens(7812);
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_prven"), 50);
    EXPECT_DOUBLE_EQ(ColunaNota(7812, "not_vp"), vp);
    ExecutaTeste(QStringLiteral("delete from itemns where itn_id=%1").arg(z));
    ExecutaTeste(QStringLiteral("update itemns set itn_vicms=18 where itn_id=%1").arg(a));
    f->EmbuteIcmsItens(7812);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_prven"), 60.98);
    EXPECT_DOUBLE_EQ(ColunaNota(7812, "not_vp"), 121.96);
}

TEST_F(EditorLote, AlternarIndustrializadoEGrauDeIsencao) {
    Nota(7813, "not_frete=0,not_seguro=0,not_dh='2015-06-10 10:00:00'");
    const int a = ItemEditorNota(7813, {.quant = 3, .prven = 10});
    ExecutaTeste(QStringLiteral("update itemns set itn_pm='N' where itn_id=%1").arg(a));
    auto f = Editor(7813);
    Seleciona(*f, a);
    // Each authorization recorded with the change it let through, and only then.
    ExecutaTeste("delete from autorizacao_operacao");
    const auto registros = [] {
        return ValorTeste("select count(*) from autorizacao_operacao where auo_operacao="
                          "'Alternar item industrializado/adquirido'")
            .toInt();
    };
    {
        AutorizacaoAutomatica errada(false);
        Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        AlternaIndustrializadoAdquirido(*f);
    }
    EXPECT_EQ(TextoChar(QStringLiteral("select itn_pm from itemns where itn_id=%1").arg(a)), "N");
    {
        AutorizacaoAutomatica certa(true);
        FalhaNaLinha falha(QStringLiteral("itemns"), 1, QStringLiteral("update"));
        Roteiro().EsperaMensagem();
        EXPECT_THROW(AlternaIndustrializadoAdquirido(*f), AbortaSilencioso);
    }
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(TextoChar(QStringLiteral("select itn_pm from itemns where itn_id=%1").arg(a)), "N");
    EXPECT_EQ(registros(), 0);
    {
        AutorizacaoAutomatica certa(true);
        AlternaIndustrializadoAdquirido(*f);
        EXPECT_EQ(TextoChar(QStringLiteral("select itn_pm from itemns where itn_id=%1").arg(a)), "S");
        AlternaIndustrializadoAdquirido(*f);
        EXPECT_EQ(TextoChar(QStringLiteral("select itn_pm from itemns where itn_id=%1").arg(a)), "N");
    }
    EXPECT_EQ(registros(), 2);
    // The exemption degree only on a consulted note dated before 2016.
    AlteraGrauIsencaoPisCofins(*f);
    auto consulta = Editor(7813, true);
    Seleciona(*consulta, a);
    struct Caso {
        double numero;
        bool nulo;
        double guardado;
        const char* mensagem;
    };
    const Caso casos[] = {{3, false, 3, nullptr}, {4, false, 3, "Número Inválido"}, {0, true, 0, nullptr}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        Roteiro().RespondeSN(true, "grau de isenção de Pis/Cofins?");
        Valor(c.numero, "Digite o número:");
        if (c.mensagem) Roteiro().EsperaMensagem(c.mensagem);
        consulta->findChild<QAction*>(QStringLiteral("AlterarGraudeIsenodePisCofins1"))->trigger();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Roteiro().FocoDaPergunta("grau de isenção"), "Não");
        EXPECT_EQ(Nulo(QStringLiteral("select itn_ipc_quant from itemns where itn_id=%1").arg(a)), c.nulo);
        if (!c.nulo) EXPECT_DOUBLE_EQ(ColunaItem(a, "itn_ipc_quant"), c.guardado);
    }
}

TEST_F(EditorLote, CarregarMateriaisDeOutraNotaEDeArquivo) {
    ProdutoCarga();
    Nota(7814, "not_frete=0,not_seguro=0");
    ItemEditorNota(7814, {.quant = 2, .prven = 15, .matIpi = 5, .mat = "TNLOT1"});
    ItemEditorNota(7814, {.quant = 1, .prven = 7.5, .mat = "TNLOT1"});
    Nota(7815, "not_frete=0,not_seguro=0");
    ExecutaTeste(QStringLiteral("set generator gen_itemns_itn_id to %1")
                     .arg(ValorTeste("select max(itn_id) from itemns").toInt()));
    auto f = Editor(7815);
    f->not_carregada_arq = true; // no stock question
    const QString ufAntes = UFEmpresa;
    UFEmpresa = QStringLiteral("BA");
    QAction* outra = f->findChild<QAction*>(QStringLiteral("Carregarmateriaisapartirdeoutranota1"));
    Roteiro().RespondeSN(false, "carregar os materiais a partir de outra nota?");
    outra->trigger();
    EXPECT_EQ(Itens(7815), 0);
    Roteiro().RespondeSN(true, "carregar os materiais a partir de outra nota?");
    Valor(7814, "Digite o ID da nota de origem:");
    Roteiro().RespondeSN(false, "padrão de ipi da nota copiada?");
    outra->trigger();
    EXPECT_EQ(Itens(7815), 2);
    EXPECT_EQ(Roteiro().FocoDaPergunta("a partir de outra nota?"), "Não");
    EXPECT_EQ(Roteiro().FocoDaPergunta("padrão de ipi"), "Não");
    EXPECT_DOUBLE_EQ(Numero("select sum(itn_quant*itn_prven) from itemns where not_id=7815"), 37.5);
    EXPECT_DOUBLE_EQ(ColunaNota(7815, "not_vp"), 37.5);
    EXPECT_FALSE(f->chbTiraIPI->isChecked());

    // The file: two items, a blank line skipped, a short line refused, a description taken.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("itens.txt");
    {
        QFile a(arquivo);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write("TNLOT1;2;10,50\r\n\r\nTNLOT1;3\r\nTNLOT1;1;4;DESCRICAO DO ARQUIVO\r\n");
    }
    Roteiro().EsperaMensagem("Linha inválida no arquivo:");
    f->not_carregada_arq = false;
    CarregaMateriaisDoArquivo(*f, arquivo);
    EXPECT_FALSE(f->not_carregada_arq);
    UFEmpresa = ufAntes;
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Itens(7815), 4);
    EXPECT_DOUBLE_EQ(ColunaNota(7815, "not_vp"), 37.5 + 21 + 4);
    EXPECT_EQ(Texto("select first 1 mat_descricao from itemns where not_id=7815 order by itn_id desc"),
              "DESCRICAO DO ARQUIVO");
    // The dialog cancelled loads nothing.
    Roteiro().Cancela(TipoDialogo::EscolheArquivo);
    f->findChild<QAction*>(QStringLiteral("Carregarmateriaisapartirdearquivo1"))->trigger();
    EXPECT_EQ(Itens(7815), 4);
}

TEST_F(EditorLote, NotaSemItemTotaisDigitadosOuAbandonados) {
    Nota(7816, "not_frete=0,not_seguro=0,not_vp=0,not_vtotal=0");
    ExecutaTeste("update or insert into usuario(usu_id,usu_nome,usu_tipo,usu_dh_atualiza)values(8174,"
                 "'SEM ITEM',0,current_timestamp)matching(usu_id)");
    const int usuarioAntes = IdUsuario;
    // Each authorization is recorded only with the totals it let through.
    ExecutaTeste("delete from autorizacao_operacao");
    const auto registros = [] {
        return ValorTeste("select count(*) from autorizacao_operacao where auo_operacao="
                          "'Alterar os totais de nota sem itens' and auo_motivo containing '7816'")
            .toInt();
    };
    IdUsuario = 8174;
    auto f = Editor(7816, true);
    const char* perguntas[] = {"Digite o Valor dos Produtos:",
                               "Digite a Base de Calculo do ICMS:",
                               "Digite o Valor do ICMS:",
                               "Digite a Base de Calculo do ICMS ST:",
                               "Digite o Valor do ICMS ST:",
                               "Digite o Valor do Pis:",
                               "Digite o Valor do Cofins:",
                               "Digite o Valor do IPI:",
                               "Digite o Valor de Outras Despesas:",
                               "Digite o Valor do Desconto:"};
    const double valores[] = {100, 100, 18, 0, 0, 1.65, 7.6, 10, 5, 15};
    {
        AutorizacaoAutomatica certa(true);
        const QString produtosAntes = f->edtVP->text();
        Valor(100, perguntas[0]);
        Roteiro().Cancela(TipoDialogo::PedeValor, perguntas[1]);
        f->AlterarNotaSemItem->trigger();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_DOUBLE_EQ(ColunaNota(7816, "not_vp"), 0);
        EXPECT_EQ(f->edtVP->text(), produtosAntes); // nothing of the cancelled chain left for the closing
        EXPECT_EQ(registros(), 0);

        // a total that the typed values don't make is refused, nothing written
        for (int i = 0; i < 10; ++i)
            Valor(valores[i], perguntas[i]);
        Valor(115, "Digite o Valor Total:");
        Roteiro().EsperaMensagem("desconto: 100,00.");
        f->AlterarNotaSemItem->trigger();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_DOUBLE_EQ(ColunaNota(7816, "not_vp"), 0);
        EXPECT_EQ(registros(), 0);

        for (int i = 0; i < 10; ++i)
            Valor(valores[i], perguntas[i]);
        Valor(100, "Digite o Valor Total:");
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "VENDA", "Informe a Natureza da Operação:");
        f->AlterarNotaSemItem->trigger();
    }
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_DOUBLE_EQ(ColunaNota(7816, "not_vp"), 100);
    EXPECT_DOUBLE_EQ(ColunaNota(7816, "not_v_icms"), 18);
    EXPECT_DOUBLE_EQ(ColunaNota(7816, "not_vipi"), 10);
    EXPECT_DOUBLE_EQ(ColunaNota(7816, "not_despesa"), 5);
    EXPECT_DOUBLE_EQ(ColunaNota(7816, "not_desconto"), 15);
    EXPECT_DOUBLE_EQ(ColunaNota(7816, "not_vtotal"), 100);
    EXPECT_EQ(f->edtNo->text(), "VENDA");
    EXPECT_EQ(ValorTeste("select usu_id_a from notas where not_id=7816").toInt(), 8174);
    EXPECT_EQ(registros(), 1);

    // Another workstation saves other totals while these are typed: the save claims the note as it was
    // read, so it is refused and the other's figures stay.
    {
        AutorizacaoAutomatica certa(true);
        Valor(200, perguntas[0]);
        Roteiro().Durante([] { ExecutaTeste("update notas set not_vp=50,not_vtotal=50 where not_id=7816"); });
        for (int i = 1; i < 10; ++i)
            Valor(i == 1 ? 200 : valores[i], perguntas[i]);
        Valor(200, "Digite o Valor Total:");
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "VENDA", "Informe a Natureza da Operação:");
        Roteiro().EsperaMensagem("A nota foi alterada, recebeu ítens ou foi transmitida em outra estação.");
        f->AlterarNotaSemItem->trigger();
    }
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_DOUBLE_EQ(ColunaNota(7816, "not_vp"), 50);
    EXPECT_DOUBLE_EQ(ColunaNota(7816, "not_vtotal"), 50);
    EXPECT_EQ(registros(), 1);
    IdUsuario = usuarioAntes;
}

// Each guarded operation of the item editor, through its menu, records its authorization only with its
// own write: done, one record; a wrong password or its write failing, none, and the note as it was.
TEST_F(EditorLote, AutorizacaoRegistradaSoPelaOperacaoFeita) {
    constexpr int nota = 7818;
    // The note's totals keep who changed them.
    ExecutaTeste("update or insert into usuario(usu_id,usu_nome,usu_tipo,usu_dh_atualiza)values(8174,"
                 "'SEM ITEM',0,current_timestamp)matching(usu_id)");
    const int usuarioAntes = std::exchange(IdUsuario, 8174);
    enum class Fim { SenhaErrada, Falhou, Feita };
    struct Operacao {
        OperacaoGuardada operacao;
        bool consulta;      // the editor only consults the note
        bool comItem;       // the note has its item
        const char* tabela; // where its write fails
        const char* feita;  // the count, of the note's rows, that the operation done makes 1
        std::function<void(TfrmNotaS_Itens&)> roda; // after the authorization, when it is given
    };
    const auto aciona = [](TfrmNotaS_Itens& f, const char* nome) {
        f.findChild<QAction*>(QLatin1String(nome))->trigger();
    };
    const Operacao operacoes[] = {
        {OperacaoGuardada::AplicarDiferimento,
         false,
         true,
         "ITEMNS",
         "select count(*) from itemns where not_id=%1 and cst_id='051' and itn_icms=0",
         {}},
        {OperacaoGuardada::TransformarIpiEmDespesa,
         false,
         true,
         "ITEMNS",
         "select count(*) from itemns where not_id=%1 and itn_vipi=0 and itn_despesa=10 and "
         "itn_vipi_custo=10",
         {}},
        {OperacaoGuardada::AlterarIcmsDeNotaConsultada, true, true, "ITEMNS",
         "select count(*) from itemns where not_id=%1 and itn_icms=12",
         [](TfrmNotaS_Itens&) {
             Roteiro().RespondeSN(true, "alterar a alíquota de ICMS dos ítens dessa nota?");
             Valor(12, "Digite a nova alíquota:");
         }},
        {OperacaoGuardada::AlterarNotaSemItens, true, false, "NOTAS",
         "select count(*) from notas where not_id=%1 and not_vp=100 and not_vtotal=100",
         [](TfrmNotaS_Itens&) {
             Valor(100, "Digite o Valor dos Produtos:");
             for (const char* pergunta :
                  {"Digite a Base de Calculo do ICMS:", "Digite o Valor do ICMS:",
                   "Digite a Base de Calculo do ICMS ST:", "Digite o Valor do ICMS ST:",
                   "Digite o Valor do Pis:", "Digite o Valor do Cofins:", "Digite o Valor do IPI:",
                   "Digite o Valor de Outras Despesas:", "Digite o Valor do Desconto:"})
                 Valor(0, pergunta);
             Valor(100, "Digite o Valor Total:");
             Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "VENDA", "Informe a Natureza da Operação:");
         }},
    };
    for (const Operacao& o : operacoes) {
        const QString nome = NomeOperacao(o.operacao);
        for (const Fim fim : {Fim::SenhaErrada, Fim::Falhou, Fim::Feita}) {
            const std::string caso = nome.toStdString() + " / " + std::to_string(int(fim));
            ExecutaTeste("delete from autorizacao_operacao");
            ExecutaTeste(QStringLiteral("delete from itemns where not_id=%1").arg(nota));
            ExecutaTeste(QStringLiteral("delete from notas where not_id=%1").arg(nota));
            Nota(nota, "not_frete=0,not_seguro=0,not_vp=0,not_vtotal=0");
            const int item = o.comItem ? ItemEditorNota(nota, {.prven = 100,
                                                               .cst = "000",
                                                               .icms = 18,
                                                               .bcIcms = 100,
                                                               .vipi = 10,
                                                               .bcIpi = 100,
                                                               .matIpi = 10})
                                       : 0;
            auto f = Editor(nota, o.consulta);
            if (item) Seleciona(*f, item);
            {
                AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
                std::optional<FalhaNaLinha> falha;
                switch (o.operacao) {
                case OperacaoGuardada::AplicarDiferimento:
                    Roteiro().RespondeSN(true, "aplicar o Diferimento??");
                    break;
                case OperacaoGuardada::TransformarIpiEmDespesa:
                    Roteiro().RespondeSN(true, "IPI desse ítem, transformando em despesa?");
                    break;
                default:
                    break;
                }
                if (fim == Fim::SenhaErrada) {
                    Roteiro().EsperaMensagem(MsgAdministradorInvalido);
                } else {
                    if (o.roda) o.roda(*f);
                    if (fim == Fim::Falhou) {
                        falha.emplace(QString::fromLatin1(o.tabela), 1, QStringLiteral("update"));
                        Roteiro().EsperaMensagem();
                    }
                }
                switch (o.operacao) {
                case OperacaoGuardada::AplicarDiferimento:
                    aciona(*f, "AplicarDiferimentodeICMSemtodosostens1");
                    break;
                case OperacaoGuardada::TransformarIpiEmDespesa:
                    aciona(*f, "Dotemselecionado1");
                    break;
                case OperacaoGuardada::AlterarIcmsDeNotaConsultada:
                    aciona(*f, "AlteraralquotadeICMSdetodosostensdanota1");
                    break;
                default:
                    f->AlterarNotaSemItem->trigger();
                    break;
                }
                EXPECT_EQ(administrador.operacoes, QStringList{nome}) << caso;
            }
            EXPECT_FALSE(Roteiro().Pendentes()) << caso;
            Roteiro().Limpa();
            const bool feita = fim == Fim::Feita;
            EXPECT_EQ(ValorTeste(QString::fromLatin1(o.feita).arg(nota)).toInt(), feita ? 1 : 0) << caso;
            EXPECT_EQ(RegistrosAutorizacao(nome, QString::number(nota)), feita ? 1 : 0) << caso;
            EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao").toInt(), feita ? 1 : 0) << caso;
        }
    }
    IdUsuario = usuarioAntes;
}

TEST_F(EditorLote, NenhumaEntradaDosMenusMostraOAvisoDeIndisponivel) {
    Nota(7817, "not_frete=0,not_seguro=0");
    auto f = Editor(7817);
    auto* menu = f->findChild<QMenu*>(QStringLiteral("popGrd"));
    ASSERT_NE(menu, nullptr);
    for (const char* nome :
         {"Multiplicartodososvaloresporumnmero1", "SomarSubtrairValorRateandonostens1",
          "Emduascasasdecimais1", "Emquatrocasasdecimais1", "runcarvaloresdePisCofinsdostens1",
          "Carregarmateriaisapartirdeoutranota1", "Carregarmateriaisapartirdearquivo1",
          "CarregarNmerosdeSrieVinculadosaoLote1", "AlterarGraudeIsenodePisCofins1", "Detodaanota1",
          "Dotemselecionado1", "AplicarDiferimentodeICMSemtodosostens1", "ExportarparaExcel1",
          "AdicionarDespesa1", "ZerarDespesa1", "AlteraralquotadeICMSdetodosostensdanota1",
          "AlterarbasedecalculodeICMStotaldaNota1", "AlteraralquotadeICMSdotemselecionado1",
          "AlterarbasedeCalculodeICMSdotemselecionado1"})
        EXPECT_NE(f->findChild<QAction*>(QLatin1String(nome)), nullptr) << nome;
    // With no items every operation on them does nothing, and asks nothing.
    for (const char* nome : {"Multiplicartodososvaloresporumnmero1", "SomarSubtrairValorRateandonostens1",
                             "Emduascasasdecimais1", "AplicarDiferimentodeICMSemtodosostens1",
                             "AlteraralquotadeICMSdetodosostensdanota1", "Dotemselecionado1",
                             "CarregarNmerosdeSrieVinculadosaoLote1"})
        f->findChild<QAction*>(QLatin1String(nome))->trigger();
    for (QAction* a : {f->DefinirItemProduzido, f->AlternarIndustrializado})
        a->trigger();
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

} // namespace

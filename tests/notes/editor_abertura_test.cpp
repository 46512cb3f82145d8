/*
 * Drives the note item editor through opening, form keys, closing and the loading of orders and
 * import declarations. The usual path stores a note and its items, builds the form with Editor,
 * queues the expected dialogs in Roteiro and then calls FormActivate or sends a key. Replies must
 * be queued before the call that raises the dialog, and Pendentes afterwards tells whether some
 * were left unused. Other tests call the totals, order line and instalment helpers without a form.
 * Results are read from the form's fields and from the tables, since a refused or failed operation
 * must leave both the note and the authorization log untouched.
 */
#include "notes/frmnotas_itens.h"
#include "notes/notas_itens_lote.h"

#include "notes/frmmensagens.h"

#include "core/aborta.h"
#include "core/formularios.h"
#include "core/zorbdbgrid.h"
#include "notes/notas_estados.h"
#include "notes/notas_itens_totais.h"
#include "tests/notes/editor_apoio.h"
#include "tests/notes/formularios_valores.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <optional>

namespace {

class EditorAbertura : public BancoEditor {
protected:
    // The editor as the note screen prepares it.
    static std::unique_ptr<TfrmNotaS_Itens> Editor(int nota, bool consulta = false) {
        auto f = std::make_unique<TfrmNotaS_Itens>();
        // The mode is chosen before the note is prepared; without this call the editor is in
        // change mode. FormActivate is left to the test, which can first queue dialogs, fill
        // fields or hand over an order.
        if (consulta) f->ModoConsulta();
        f->PreparaDaNota(nota);
        return f;
    }
};

TEST_F(EditorAbertura, ModoAlteracaoAbreOsItensEModoConsultaSoMostra) {
    Nota(7850, "not_vp=300,not_vtotal=300,not_ic='OBS'");
    auto alteracao = Editor(7850);
    alteracao->FormActivate();
    EXPECT_TRUE(alteracao->ModoAlteracao());
    // isHidden is used for widgets because the form is not shown here: isVisible would be false
    // for its children whatever the editor decided. Menu actions have no such dependence, so
    // isVisible serves for them.
    EXPECT_FALSE(alteracao->panItens->isHidden());
    EXPECT_TRUE(alteracao->pan1->isHidden());
    EXPECT_FALSE(alteracao->edtIC->isReadOnly());
    EXPECT_EQ(alteracao->edtAliqIPI->text(), "0");
    EXPECT_TRUE(alteracao->chbTiraIPI->isChecked()); // an exit not imported from XML
    EXPECT_TRUE(alteracao->cmdTransito->isHidden());
    EXPECT_FALSE(alteracao->AlterarNotaSemItem->isVisible());
    EXPECT_EQ(alteracao->edtVN->text(), "300,00");
    EXPECT_EQ(alteracao->edtIC->text(), "OBS");
    // the means an NF-e sale was paid with are recorded as an NFC-e's, for its payment group
    EXPECT_FALSE(alteracao->cmdPag->isHidden());

    auto consulta = Editor(7850, true);
    consulta->FormActivate();
    EXPECT_FALSE(consulta->ModoAlteracao());
    EXPECT_TRUE(consulta->panItens->isHidden());
    EXPECT_FALSE(consulta->pan1->isHidden());
    for (QLineEdit* e :
         {consulta->edtIC, consulta->edtO, consulta->edtDE, consulta->edtBC_S, consulta->edtV_S})
        EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
    EXPECT_FALSE(consulta->panDI->isEnabled());
    // A consulted note without items and never transmitted may be changed from the menu.
    EXPECT_TRUE(consulta->AlterarNotaSemItem->isVisible());
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(EditorAbertura, PerguntasDaAberturaPorTipoDeNota) {
    // Purchase: the purpose of the items.
    Nota(7851, "not_es='E',not_ct=101,not_tipo='C',fis_cfop=1102,not_lan_emi='L'");
    // Options count from 1 and the combo box from 0, so option 3 becomes index 2 below.
    Roteiro().Responde(TipoDialogo::EscolheOpcao, {.confirmado = true, .opcao = 3}, "finalidade principal");
    auto compra = Editor(7851);
    compra->FormActivate();
    EXPECT_EQ(compra->cboF->currentIndex(), 2);
    EXPECT_FALSE(compra->cboF->isHidden());
    EXPECT_TRUE(compra->edtCD->isHidden()); // entries show no credit
    EXPECT_FALSE(compra->cmdIPI->isHidden());

    // Import without items: deferral, then the declaration loader.
    Nota(7852, "not_es='E',not_ct=119,not_tipo='I',fis_cfop=3102,not_uf='EX',not_serie='2'");
    Roteiro().RespondeSN(true, "ICMS diferido");
    Roteiro().RespondeSN(false, "conversão de DI");
    auto importacao = Editor(7852);
    importacao->FormActivate();
    EXPECT_TRUE(importacao->TEM_DIFERIMENTO);
    EXPECT_EQ(importacao->incid_imp, QChar(u'N')); // series 2 without items: no question
    EXPECT_TRUE(importacao->AlteracoesIcms->isVisible());
    EXPECT_FALSE(importacao->panDI->isHidden());

    // A stored CFOP of 3000 is no import.
    Nota(7853, "not_es='E',not_ct=119,not_tipo='I',fis_cfop=3000");
    Roteiro().RespondeSN(true, "incidência de impostos");
    auto limite = Editor(7853);
    limite->FormActivate();
    EXPECT_FALSE(limite->TEM_DIFERIMENTO);
    EXPECT_EQ(limite->incid_imp, QChar(u'S'));
    EXPECT_FALSE(limite->AlteracoesIcms->isVisible());

    // Reopened with items: deferral when every rate is 0, without asking.
    Nota(7854, "not_es='E',not_ct=101,fis_cfop=3102,not_uf='EX'");
    ItemEditorNota(7854, {.prven = 10});
    auto reaberta = Editor(7854);
    reaberta->FormActivate();
    EXPECT_TRUE(reaberta->TEM_DIFERIMENTO);
    // One check covers the four openings, as they share the same script.
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(EditorAbertura, NFCeMostraPagamentoEEscondeIPIETransporte) {
    // Model 65 is the NFC-e, the consumer's note, which may go without an identified buyer.
    Nota(7855, "not_modelo='65',not_status_xml=1");
    auto f = Editor(7855);
    f->FormActivate();
    EXPECT_FALSE(f->cmdPag->isHidden());
    // The list's type is spelled out because the fields are of different widget classes, from
    // which no common type would be deduced.
    for (QWidget* w :
         std::initializer_list<QWidget*>{f->cmdTC, f->chbTiraIPI, f->edtAliqIPI, f->cmdT, f->cmdRef, f->edtDE,
                                         f->cmdDesc, f->cmdFre, f->cmdS, f->cmdD})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(f->edtNC->text(), QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"));
}

TEST_F(EditorAbertura, GradeListaOsItensNasColunasDaTela) {
    Nota(7856);
    // Two units at 1.234,50 make the 2.469,00 of the total column, and the IPI of 10 makes the
    // 2.479,00 of the total with IPI.
    ItemEditorNota(7856,
                   {.quant = 2, .prven = 1234.5, .icms = 18, .bcIcms = 2469, .vipi = 10, .mat = "TNED1"});
    // An item without a product: its code must show as empty, and 0,125 must show with four
    // decimals.
    ItemEditorNota(7856, {.quant = 1, .prven = 0.125, .cst = "040"});
    auto f = Editor(7856, true);
    f->FormActivate();
    ASSERT_EQ(f->Linhas(), 2);
    // Rows count from 0, so 1 is the second of the two.
    EXPECT_EQ(f->LinhaAtual(), 1); // on the last item
    // The grid opens on the field view "Geral", its columns in the grid's order.
    EXPECT_EQ(f->TitulosGrade(), (QStringList{"Código", "Descrição Produto", "Ncm", "Cfop", "UN", "Quant.",
                                              "Valor Unitario", "Valor  Total"}));
    // Cells are looked up by column title. "B.C. ICMS", "Total com IPI" and "S.T." are not among
    // the titles of the view above, so the lookup also reaches columns outside it.
    struct Celula {
        int linha;
        const char* titulo;
        const char* texto;
    };
    const Celula celulas[] = {
        {0, "Código", "TNED1"},
        {0, "Valor Unitario", "1.234,5000"},
        {0, "Valor  Total", "2.469,00"},
        {0, "B.C. ICMS", "2.469,00"},
        {0, "Total com IPI", "2.479,00"},
        {1, "Valor Unitario", "0,1250"},
        {1, "S.T.", "040"},
        {1, "Código", ""},
    };
    for (const Celula& c : celulas)
        EXPECT_EQ(f->TextoGrade(c.linha, QString::fromUtf8(c.titulo)), QString::fromUtf8(c.texto))
            << c.titulo;
}

TEST_F(EditorAbertura, TeclasDoFormulario) {
    Nota(7857);
    auto f = Editor(7857);
    f->FormActivate();
    // F12 without an administrator's authorization changes nothing.
    AutorizaAdministrador(false);
    // True means the form consumed the key, which holds for F12 even when the authorization is
    // refused; false lets the key go on to the field.
    EXPECT_TRUE(f->TeclaForm(Qt::Key_F12, {}, {}));
    // The note was stored without not_vp, so a null here shows that no total was written.
    EXPECT_TRUE(Nulo("select not_vp from notas where not_id=7857"));
    EXPECT_TRUE(f->TeclaForm(Qt::Key_F8, {}, {}));
    // T on the price without a quantity asks nothing and is typed.
    f->edtM->setText("TNED1");
    f->edtP->setFocus();
    EXPECT_FALSE(f->TeclaForm(Qt::Key_T, {}, "T"));
    // F5 opens the messages with the note's key.
    RegistraFormulario("TfrmLMN", [] { return std::make_unique<TfrmLMN>(); });
    QString aberto;
    int notaAberta = 0;
    // The interceptor receives the dialog in place of its being run and gives back its result. The
    // key is copied here, while the dialog still exists.
    const auto anterior = InstalaInterceptadorFormularios([&](QDialog& d, const QString& nome) {
        aberto = nome;
        if (auto* m = qobject_cast<TfrmLMN*>(&d)) notaAberta = m->NOT_ID;
        return 0;
    });
    EXPECT_TRUE(f->TeclaForm(Qt::Key_F5, {}, {}));
    // The previous interceptor is put back at once: the one above refers to local variables and
    // must not outlive them.
    InstalaInterceptadorFormularios(anterior);
    EXPECT_EQ(aberto, "TfrmLMN");
    EXPECT_EQ(notaAberta, 7857);
    EXPECT_FALSE(Roteiro().Pendentes());
}

// F12 recomputes a note's taxes only with an administrator's authorization, and never those of a note that
// went to the authority, opened to change or only to view: an authorised note stored with base 1.000,00 and
// ICMS 180,00, as its XML says, stays so (its item's 10 % reduction would make them 900,00 and 162,00).
TEST_F(EditorAbertura, F12SoComAutorizacaoENuncaNumaNotaEnviadaASefaz) {
    // nota holds the columns changed after the editor is prepared, empty for a plain quote;
    // recalcula tells whether F12 must reach the taxes.
    struct Caso {
        const char* nome;
        QString nota;
        bool consulta;
        bool recalcula;
    } casos[] = {
        {"orçamento", {}, false, true},
        {"NF-e confirmada e não transmitida", "not_situacao='N',not_status_xml=1", true, true},
        {"NF-e autorizada aberta para consulta", "not_situacao='N',not_status_xml=3", true, false},
        {"NF-e autorizada", "not_situacao='N',not_status_xml=3", false, false},
        {"NF-e aguardando a SEFAZ", "not_situacao='N',not_status_xml=2", true, false},
        {"NF-e cancelada", "not_situacao='N',not_status_xml=7", true, false},
        {"NF-e denegada", "not_situacao='N',not_status_xml=8", true, false},
    };
    for (const Caso& c : casos) {
        // The cases reuse one key, so each starts by clearing the items, then their note, and the
        // log, whose count can then be just 0 or 1.
        ExecutaTeste("delete from itemns where not_id=7859");
        ExecutaTeste("delete from notas where not_id=7859");
        ExecutaTeste("delete from autorizacao_operacao");
        Nota(7859, "not_frete=0,not_seguro=0,not_vp=1000,not_vtotal=1000,not_bc_icms=1000,not_v_icms=180");
        const int item =
            ItemEditorNota(7859, {.prven = 1000, .cst = "020", .icms = 18, .rbc = 10, .bcIcms = 1000});
        // The item's tax is set to 18 % of the unreduced base of 1.000,00, the same 180,00 as in
        // the header, so that item and note agree before F12.
        ExecutaTeste(QStringLiteral("update itemns set itn_vicms=180 where itn_id=%1").arg(item));
        auto f = Editor(7859, c.consulta);
        // The status changes after the editor has read the note, so the refusal cannot rest on
        // what was read at preparation; F12 must consult the stored note.
        if (!c.nota.isEmpty()) AlteraNota(7859, c.nota);
        if (c.recalcula)
            AutorizaAdministrador();
        else
            Roteiro().EsperaMensagem(MsgNotaComAAutoridade);
        // The key counts as consumed whether the taxes were recomputed or refused.
        EXPECT_TRUE(f->TeclaForm(Qt::Key_F12, {}, {})) << c.nome;
        EXPECT_FALSE(Roteiro().Pendentes()) << c.nome;
        // Header and item are both checked, as a recomputation has to change the two together or
        // neither.
        EXPECT_DOUBLE_EQ(ColunaNota(7859, "not_bc_icms"), c.recalcula ? 900 : 1000) << c.nome;
        EXPECT_DOUBLE_EQ(ColunaNota(7859, "not_v_icms"), c.recalcula ? 162 : 180) << c.nome;
        EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_bc_icms"), c.recalcula ? 900 : 1000) << c.nome;
        EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao where auo_operacao="
                             "'Recalcular os impostos da nota' and auo_motivo='Nota NOT_ID 7859'")
                      .toInt(),
                  c.recalcula ? 1 : 0)
            << c.nome;
    }
}

// F12's authorization is recorded only with the taxes recomputed: a wrong password or a recomputation that
// fails leave no record and the note as it was.
TEST_F(EditorAbertura, RecalcularImpostosDaNotaRegistraAutorizacaoSoComAEscrita) {
    // The three ends of F12: authorization denied, authorization given but the write failing, and
    // both done.
    enum class Fim { SenhaErrada, Falhou, Feita };
    const QString nome = NomeOperacao(OperacaoGuardada::RecalcularImpostosDaNota);
    for (const Fim fim : {Fim::SenhaErrada, Fim::Falhou, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        ExecutaTeste("delete from itemns where not_id=7859");
        ExecutaTeste("delete from notas where not_id=7859");
        ExecutaTeste("delete from autorizacao_operacao");
        Nota(7859, "not_frete=0,not_seguro=0,not_vp=1000,not_vtotal=1000,not_bc_icms=1000,not_v_icms=180");
        const int item =
            ItemEditorNota(7859, {.prven = 1000, .cst = "020", .icms = 18, .rbc = 10, .bcIcms = 1000});
        ExecutaTeste(QStringLiteral("update itemns set itn_vicms=180 where itn_id=%1").arg(item));
        auto f = Editor(7859);
        {
            // Answers the authorization request within this block and notes in operacoes which
            // operation was asked for.
            AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
            // Optional because the fault is armed in one of the three cases. It is confined to
            // this block, so the checks after it run without it.
            std::optional<FalhaNaLinha> falha;
            if (fim == Fim::SenhaErrada) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            if (fim == Fim::Falhou) {
                // The fault strikes the update of the items, when the authorization has already
                // been given. This is the case that shows the log record being undone together
                // with the taxes.
                falha.emplace(QStringLiteral("ITEMNS"), 1, QStringLiteral("update"));
                Roteiro().EsperaMensagem();
                // A failed write ends in a message and then this exception, so no return value is
                // checked here.
                EXPECT_THROW(f->TeclaForm(Qt::Key_F12, {}, {}), AbortaSilencioso);
            } else {
                EXPECT_TRUE(f->TeclaForm(Qt::Key_F12, {}, {}));
            }
            // The operation is asked for exactly once in all three ends, the refused one included.
            EXPECT_EQ(administrador.operacoes, QStringList{nome});
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        const bool feita = fim == Fim::Feita;
        EXPECT_DOUBLE_EQ(ColunaNota(7859, "not_bc_icms"), feita ? 900 : 1000);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_bc_icms"), feita ? 900 : 1000);
        // Counting the whole log, and then the records with the expected name and reason, also
        // excludes a stray record under another name.
        EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao").toInt(), feita ? 1 : 0);
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select count(*) from autorizacao_operacao where auo_operacao='%1' "
                                      "and auo_motivo='Nota NOT_ID 7859'")
                           .arg(nome))
                .toInt(),
            feita ? 1 : 0);
    }
}

// The totals' recomputation itself refuses a note another workstation sent meanwhile, in words: the
// database claim carries it.
TEST_F(EditorAbertura, TotaisNuncaRecalculadosNumaNotaEnviadaASefaz) {
    Nota(7859, "not_situacao='N',not_status_xml=3,not_vp=1000,not_bc_icms=1000,not_v_icms=180");
    const int item =
        ItemEditorNota(7859, {.prven = 1000, .cst = "020", .icms = 18, .rbc = 10, .bcIcms = 1000});
    TotaisNota t;
    Roteiro().EsperaMensagem(MsgNotaComAAutoridade);
    // Called directly, without F12 and its own check before it, so the refusal has to come from
    // the computation: the message first, then the exception, with base and item left at 1.000,00.
    EXPECT_THROW(CalculaTotaisNota(7859, 5102, false, true, true, t), AbortaSilencioso);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_DOUBLE_EQ(ColunaNota(7859, "not_bc_icms"), 1000);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_bc_icms"), 1000);
}

TEST_F(EditorAbertura, FinalizarSemItensVoltaAoCabecalhoEFecharPergunta) {
    Nota(7858);
    auto f = Editor(7858);
    f->FormActivate();
    f->cmdFI->click(); // a note without items: back to the header, no dialog
    EXPECT_TRUE(f->panItens->isHidden());
    EXPECT_FALSE(f->pan1->isHidden());
    // closing a quote left without items: "no" discards it
    Roteiro().RespondeSN(false, "Esta é uma nota fiscal sem ítens de mercadoria?");
    f->cmdF->click();
    EXPECT_FALSE(Roteiro().Pendentes());
    // Discarding deletes the note's row; closing the form alone would leave it in the table.
    EXPECT_EQ(ValorTeste("select count(*) from notas where not_id=7858").toInt(), 0);
}

TEST_F(EditorAbertura, LinhasCarregadasDoPedido) {
    const QChar s(0x00BF);
    // The fields are told apart by position alone. The price comes with a thousands dot and a
    // decimal comma, while the tax base, 100.5, has a decimal dot.
    const QString linha = QStringList{"M", "TNED1", "|AB§CD|", "2",    "1.234,50", "5",    "100.5",
                                      "",  "12",    "x",       "3.25", "1,5",      "6102", "R9"}
                              .join(s);
    const LinhaItemPedido l = LeLinhaItemPedido(linha);
    EXPECT_EQ(l.mat_id, "TNED1");
    // The outer bars are taken off the labels and the sign between them stays.
    EXPECT_EQ(l.etiquetas, "AB§CD");
    // The price remains text: the thousands dot goes and the comma stays.
    EXPECT_EQ(l.preco, "1234,50");
    EXPECT_EQ(l.baseSt, Moeda::DeDouble(100.5));
    // An empty ST value becomes -1, which keeps "not given" apart from a true zero. The unreadable
    // "x" in the recipient's ICMS becomes 0 instead.
    EXPECT_EQ(l.icmsSt, Moeda(-1));
    EXPECT_EQ(l.aliqIcmsDest, Moeda(12));
    EXPECT_EQ(l.icmsDest, Moeda(0));
    EXPECT_EQ(l.despesa, Moeda::DeDouble(3.25));
    EXPECT_EQ(l.cfop, "6102");
    EXPECT_EQ(l.requisicao, "R9");
    // A line that ends after the price is accepted: the missing ST fields read as -1 and the
    // missing expense as 0, as if they were not given.
    const LinhaItemPedido curta = LeLinhaItemPedido(QStringList{"M", "TNED2", "", "1", "10"}.join(s));
    EXPECT_EQ(curta.baseSt, Moeda(-1));
    EXPECT_EQ(curta.icmsSt, Moeda(-1));
    EXPECT_EQ(curta.despesa, Moeda(0));

    struct Caso {
        int tamanho;
        QList<int> partes;
    };
    // A message is split into parts of 150 characters, three at most: 320 gives 150, 150 and 20,
    // and of 500 the last 50 are not returned. Exactly 150 gives one part, with no empty one after
    // it.
    for (const Caso& c : {Caso{320, {150, 150, 20}}, Caso{500, {150, 150, 150}}, Caso{150, {150}}}) {
        QList<int> tamanhos;
        for (const QString& p : PartesMensagemPedido(QString(c.tamanho, u'A')))
            tamanhos << p.size();
        EXPECT_EQ(tamanhos, c.partes) << c.tamanho;
    }
}

TEST_F(EditorAbertura, ListaDoPedidoCurtaNaoCarregaNada) {
    Nota(7859);
    // Ten entries are the least a list needs to count as an order: with 10 the note is marked as
    // loaded, with 9 it is not. Being blank, neither brings items.
    for (int tamanho : {9, 10}) {
        SCOPED_TRACE(tamanho);
        AlteraNota(7859, "not_carregada_arq=null");
        auto f = Editor(7859);
        // The order is handed over between preparation and FormActivate, which is what loads it.
        f->str_pedido = QStringList(tamanho, QString());
        f->FormActivate();
        EXPECT_EQ(TextoChar("select coalesce(not_carregada_arq,'') from notas where not_id=7859"),
                  tamanho == 10 ? "S" : "");
        EXPECT_EQ(f->Linhas(), 0);
    }
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(EditorAbertura, AbertoPelaTelaDeNotasPeloNome) {
    Nota(7861, "not_ct=123,not_num=4321,not_vtotal=150,cf_nome='NOME DO CABECALHO',not_d_extra=1234.5");
    Pessoa(8085, "TERCEIRO DO ESTOQUE");
    AlteraNota(7861, "p_id_est_ter=8085");
    ExecutaTeste("insert into notas_dest(not_id,dest_cnpj_cpf,dest_xnome,dest_ie)values(7861,'52998224725',"
                 "'DESTINATARIO','ISENTO')");
    RegistraFormulario("TfrmNotaS_Itens", [] { return std::make_unique<TfrmNotaS_Itens>(); });
    QString aberto;
    // The checks run inside the interceptor because the form exists just while AbreEditorItens is
    // running.
    const auto anterior = InstalaInterceptadorFormularios([&](QDialog& d, const QString& nome) {
        aberto = nome;
        auto* f = qobject_cast<TfrmNotaS_Itens*>(&d);
        // For another kind of form, -1 makes the check on the result fail without touching a null
        // pointer.
        if (!f) return -1;
        EXPECT_EQ(f->Get_NotId(), 7861);
        EXPECT_FALSE(f->ModoAlteracao());
        // The 4 comes from the callback given to AbreEditorItens, which must therefore run before
        // the dialog opens.
        EXPECT_EQ(f->rotina_local, 4);
        EXPECT_EQ(f->windowTitle(), "Nota 4321");
        EXPECT_EQ(f->edtN->text(), "4321");
        EXPECT_EQ(f->edtNC->text(), "DESTINATARIO"); // the recipient copy, not the header's name
        EXPECT_EQ(f->edtIE->text(), "ISENTO");
        EXPECT_EQ(f->edtCFOP->text(), "5.102");
        EXPECT_EQ(f->edtVN->text(), "150,00");
        EXPECT_EQ(f->edtDE->text(), "1.234,50");
        // The name is cut at 15 characters: TERCEIRO DO ESTOQUE shows as TERCEIRO DO EST.
        EXPECT_TRUE(f->labCT->text().endsWith("   Estoque terceiros: 8085-TERCEIRO DO EST"))
            << f->labCT->text().toStdString();
        EXPECT_TRUE(f->edtIC->isReadOnly());
        // Stands for a change made in the dialog; the caller must get it back as mudouCfop
        // together with the result 1.
        f->MUDOU_CFOP = true;
        return 1;
    });
    const RetornoEditorItens r =
        AbreEditorItens(7861, true, "Nota 4321", [](TfrmNotaS_Itens& f) { f.rotina_local = 4; });
    InstalaInterceptadorFormularios(anterior);
    EXPECT_EQ(aberto, "TfrmNotaS_Itens");
    EXPECT_EQ(r.resultado, 1);
    EXPECT_TRUE(r.mudouCfop);
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(EditorAbertura, ListaDoPedidoGravaMensagensParcelasEObservacoes) {
    Nota(7862, "not_vtotal=200,not_frete=12.5");
    // The first 30 entries are read by position; those appended after them are told apart by their
    // first letter.
    QStringList lista(30, QString());
    lista[23] = "7.25";
    // These 320 characters become messages of 150, 150 and 20, and the 7 of SEGUNDA make the
    // fourth.
    lista[25] = QString(320, u'A');
    lista[27] = "SEGUNDA";
    lista << "F;25/05/2024;50,00"
          << "F;20/05/2024;150,00"
          << "O;OBSERVACAO DO PEDIDO"
          << "O"
          << "X ignorada";
    auto f = Editor(7862);
    // Typed before the order is loaded, to show that its observations are added after the existing
    // text and do not replace it.
    f->edtIC->setText("INICIO");
    f->str_pedido = lista;
    // The order's expense has no item of value to go to: told, not shown as kept (it was lost silently).
    Roteiro().EsperaMensagem(MsgDespesaSemItensComValor);
    f->FormActivate();
    EXPECT_EQ(TextoChar("select not_carregada_arq from notas where not_id=7862"), "S");
    EXPECT_TRUE(f->not_carregada_arq);
    QStringList mensagens;
    // The inner select sorts by lmn_id so that the lengths are listed in the order the messages
    // were written.
    for (const char* consulta :
         {"select count(*) from lmsg_notas where not_id=7862",
          "select list(char_length(lmn_msg),',') from (select lmn_msg from lmsg_notas where not_id=7862 "
          "order by lmn_id)"})
        mensagens << Texto(consulta);
    EXPECT_EQ(mensagens, (QStringList{"4", "150,150,20,7"}));
    EXPECT_EQ(f->edtF->text(), "12,50");
    // Days counted from the server's date and time (20/05/2024 09:30), percentages of the note total.
    EXPECT_EQ(Texto("select list(pn_dias||':'||cast(pn_percentual as numeric(9,2)),' ') from (select * "
                    "from parcelanota where not_id=7862 order by pn_id)"),
              "5:25.00 0:75.00");
    // The line with a bare O has no text after the letter and adds the letter itself; the X line
    // adds nothing.
    EXPECT_EQ(f->edtIC->text(), "INICIO OBSERVACAO DO PEDIDO O");
    // The list is emptied once loaded, so another activation finds no order to load twice.
    EXPECT_TRUE(f->str_pedido.isEmpty());
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(EditorAbertura, DiasDaParcelaContamAHoraDoServidor) {
    struct Caso {
        QDate vencimento;
        QDateTime agora;
        qint64 dias;
    };
    const QDate hoje(2024, 5, 20);
    // The values fit the time from now to midnight of the due date, cut to whole days towards
    // zero, plus one. From 09:30, five days ahead is 4 days and 14:30 hours, so 4 + 1 = 5; from
    // midnight it is 5 full days, so 6. Yesterday gives -1 + 1 = 0 and three days ago -3 + 1 = -2.
    // A due date of today stands apart and gives 0.
    const Caso casos[] = {
        {hoje.addDays(5), QDateTime(hoje, QTime(9, 30)), 5},
        {hoje.addDays(5), QDateTime(hoje, QTime(0, 0)), 6},
        {hoje, QDateTime(hoje, QTime(9, 30)), 0},
        {hoje.addDays(-1), QDateTime(hoje, QTime(9, 30)), 0},
        {hoje.addDays(-3), QDateTime(hoje, QTime(9, 30)), -2},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(DiasParcelaPedido(c.vencimento, c.agora), c.dias) << c.vencimento.toString().toStdString();
}

TEST_F(EditorAbertura, TeclaTDivideOTotalPelaQuantidade) {
    Nota(7863);
    auto f = Editor(7863);
    f->FormActivate();
    f->edtM->setText("TNED1");
    f->edtQ->setText("3");
    f->edtP->setFocus();
    Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = 100},
                       "Digite o Valor dos Total do Produto:");
    Roteiro().EsperaMensagem("Escolha o ítem."); // the product was never looked up
    f->TeclaTotalProduto();
    // 100 / 3 is kept with ten decimals, enough for three times the price to round to 100,00
    // again.
    EXPECT_EQ(f->edtP->text(), "33,3333333333");
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(EditorAbertura, ConversaoDeDISemLinhasDoFornecedorNaoCarrega) {
    Pessoa(8087, "FORNECEDOR EXTERIOR");
    Pessoa(8088, "OUTRO FORNECEDOR");
    ExecutaTeste(
        "insert into di(di_id,di_numero,di_data,di_situacao,di_siscomex,di_total_produtos)values(7870,"
        "'24/1234567-8','2024-05-10','A',100,1000)");
    // The declaration's addition belongs to person 8088 while the note's supplier is 8087, so the
    // declaration is found but has no line for this note.
    ExecutaTeste("insert into di_adicao(ad_id,di_id,ad_numero,p_id,ad_ipi)values(7870,7870,1,8088,10)");
    ExecutaTeste("insert into di_item(dii_id,ad_id,dii_quant,dii_valor)values(7870,7870,2,500)");
    Nota(7864, "not_es='E',not_ct=119,not_tipo='I',fis_cfop=3102,not_uf='EX',not_serie='1',p_id=8087");
    // Answers the search window with declaration 7870 and stores its title in titulo, so both must
    // exist until FormActivate returns.
    FormulariosRoteiro formularios;
    QString titulo;
    formularios.Busca("7870", &titulo);
    Roteiro().RespondeSN(false, "ICMS diferido");
    Roteiro().RespondeSN(true, "incidência de impostos"); // series 1 is asked
    Roteiro().RespondeSN(true, "conversão de DI");
    Roteiro().EsperaMensagem("Nenhum ítem encontrado para esse fornecedor.");
    auto f = Editor(7864);
    f->FormActivate();
    EXPECT_EQ(titulo, "Escolha a DI: ");
    EXPECT_EQ(f->Linhas(), 0);
    EXPECT_FALSE(f->TEM_DIFERIMENTO);
    EXPECT_EQ(f->incid_imp, QChar(u'S'));
    EXPECT_TRUE(f->FPedeSenhaValorAlto);
    // The opening ends with the loader: the credit field of an entry is not hidden.
    EXPECT_FALSE(f->edtCD->isHidden());
    // With no line loaded, the note gets no expense either, although the declaration carries 100
    // in di_siscomex.
    EXPECT_TRUE(Nulo("select not_despesa from notas where not_id=7864"));
    EXPECT_FALSE(Roteiro().Pendentes());
    ExecutaTeste("delete from di where di_id=7870"); // the other fixtures delete its persons
}

TEST_F(EditorAbertura, RetratoDaTela) {
    Pessoa(8086, "CLIENTE TESTE");
    Nota(7860, "not_vp=2469,not_vtotal=2479,not_vipi=10,cf_nome='CLIENTE TESTE',not_num=1234,p_id=8086,"
               "nat_op_id=null");
    ItemEditorNota(7860,
                   {.quant = 2, .prven = 1234.5, .icms = 18, .bcIcms = 2469, .vipi = 10, .mat = "TNED1"});
    // Change mode shows the item panel, consultation the header.
    for (const bool consulta : {false, true}) {
        auto f = Editor(7860, consulta);
        f->show(); // the opening runs from the first show
        f->resize(1180, 700);
        // The resize reaches the layout through pending events, so they are processed before the
        // widths are measured and the picture taken.
        QApplication::processEvents();
        EXPECT_EQ(f->Linhas(), 1);
        // The panel shown takes the form's whole width.
        EXPECT_GE((consulta ? static_cast<QWidget*>(f->pan1) : f->panItens)->width(), 1100);
        // Each mode has its own file in the temporary directory, and a later run writes over it.
        const QString arquivo =
            QDir::temp().filePath(consulta ? "editor_itens_consulta.png" : "editor_itens.png");
        ASSERT_TRUE(f->grab().save(arquivo));
        f->hide();
    }
}

} // namespace

// Dismantling: a request with its losses, the open listing that blocks it, the confirmation that
// returns the components, takes the product out and frees the serials built into it; the refusals; and
// the reversal of a negative lot.
#include "core/varglobal.h"
#include "production/frmdesmonte.h"
#include "production/lotes_cancelamento.h"
#include "production/lotes_confirmacao.h"
#include "production/lotes_desmonte.h"
#include "tests/production/lotes_apoio.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/segunda_estacao.h"

#include <QListWidget>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Takes dismantling requests through their whole life against the test database. A request is
// opened and stored with its losses, listing it moves it from 'A' to 'B', and confirming it moves
// it to 'C' while stock, lot quantity and serials change together. Answers and expected messages
// are queued before the call that shows the dialog, and the results are then read back from the
// tables. Other workstations are imitated by direct updates, by a trigger, or by a second station
// that acts just before this one writes.
const char* const PerguntaConfirmar = "Tem certeza que deseja confirmar a listagem de desmonte?";

// Fixture with one finished product and its three components. The tests build lots on these
// materials and refer to them by key: 1 is PROD1, 2 is C1, 3 is C2 and 4 is F1.
class DesmonteLotes : public TesteLotes {
protected:
    DesmonteLotes() : TesteLotes(QStringLiteral("DESMONTE"), ComDireitos) {}
    void SetUp() override {
        TesteLotes::SetUp();
        Materiais();
    }
    // Back to the rows a test starts from.
    void Prepara() {
        // RecusasDaAbertura calls this between its cases, because each preparation leaves
        // something behind, such as a cancelled lot or a zeroed balance, that would make the next
        // case be refused for the wrong reason.
        Limpa();
        InsereUsuario(9001, QStringLiteral("DESMONTE"));
        Materiais();
    }
    static void Materiais() {
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(2, "C1", "PLACA");
        InsereMaterial(3, "C2", "GABINETE");
        InsereMaterial(4, "F1", "DISCO");
        // The mat_ns letter decides which serial table a material uses here: 'P' goes with
        // ns_prod, 'C' with ns_comp and 'F' with ns_fab. C2 gets no letter, so its return shows
        // only in the stock balance.
        Executa("update materiais set mat_ns='P' where mat_pk=1");
        Executa("update materiais set mat_ns='C' where mat_pk=2");
        Executa("update materiais set mat_ns='F' where mat_pk=4");
        // One cost for every material makes the value of a loss predictable: one lost C2 is 1 x 5,
        // shown as 5,00 in the confirmed listing.
        Executa("update materiais set mat_prcom=5");
        Executa("update or insert into estoques(est_id,est_nome)values(1,'GERAL')matching(est_id)");
    }
    void LimpaTabelas() override {
        // Losses point to their request through des_id, so they are deleted before the requests.
        for (const char* t : {"lotep_cancel_perda", "lotep_cancel", "materiais_saldo", "fluxo_novo"})
            Executa(QStringLiteral("delete from ") + QLatin1String(t));
    }
    // Lot 100, confirmed, 2 PROD1 of 2 C1, 1 C2 and 1 F1 each; product serial 1001 carries component
    // serials 501 and 502 and manufacturer serial FAB1, 1002 carries 503, 504 and FAB2.
    static void LoteMontado() {
        InsereLote({100, "C", "2024-05-20 09:00:00", "PROD1", 2});
        // Line quantities are per unit of product: 2 units with 2 C1 each make the four component
        // serials inserted below.
        InsereItemLote(1, 100, "C1", 2);
        InsereItemLote(2, 100, "C2", 1);
        InsereItemLote(3, 100, "F1", 1);
        // Only the product gets a balance. The components start without one, so a balance found
        // later for a component is exactly what the dismantling returned.
        InsereSaldo(1, 1, 2);
        for (int p : {1001, 1002})
            Executa(QStringLiteral("insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao) "
                                   "values(%1,1,'L',100,'E')")
                        .arg(p));
        // For a component serial, ln_id_s holds the product serial it is built into, not the lot:
        // 501 points to 1001. The lot is reached through ln_id_e of the product serial.
        for (auto [c, p] : {std::pair{501, 1001}, {502, 1001}, {503, 1002}, {504, 1002}})
            Executa(QStringLiteral("insert into ns_comp(nsc_id,mat_pk,nsc_s,ln_id_s,ns_situacao) "
                                   "values(%1,2,'L',%2,'L')")
                        .arg(c)
                        .arg(p));
        for (auto [pk, p] : {std::pair{1, 1001}, {2, 1002}}) {
            // Settled: nothing pending, the binding in the history.
            Executa(QStringLiteral("insert into ns_fab(ns_pk,mat_pk,ns_id,ns_situacao,ns_defeito) "
                                   "values(%1,4,'FAB%1','S','N')")
                        .arg(pk));
            // The manufacturer serial's own row does not name its product. This exit movement
            // does, with the product serial in ns_doc, so 1 (FAB1) belongs to 1001 and 2 (FAB2) to
            // 1002.
            Executa(QStringLiteral("insert into ns_fab_mov(ns_pk,ns_es,ns_tip,ns_doc,ns_dh) "
                                   "values(%1,'S','5',%2,'2024-05-20')")
                        .arg(pk)
                        .arg(p));
        }
    }
    // The request of the serial, with the given components marked lost.
    static void Requisita(qint64 ns, std::initializer_list<const char*> perdas) {
        // Opening creates the request, and CadastraDesmonte then stores the losses marked in the
        // list. The mark belongs to the component's line, so marking C1 loses both boards of the
        // unit. An empty list means that everything returns.
        std::vector<ComponenteDesmonte> c = ComponentesDesmonte(100);
        AbreRequisicaoDesmonte(100, ns, c);
        for (ComponenteDesmonte& k : c)
            for (const char* p : perdas)
                if (k.mat_id == QLatin1String(p)) k.perda = true;
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller
        // still runs its remaining checks.
        ASSERT_TRUE(CadastraDesmonte(100, ns, c));
    }
    // One letter for each request, in des_id order: "BC" means the first is still blocked and the
    // second confirmed. The inner select does the ordering because LIST has no order of its own.
    static QString Situacoes() {
        return Valor(
            "select list(des_situacao,'') from (select des_situacao from lotep_cancel order by des_id)");
    }
};

TEST_F(DesmonteLotes, ConfirmacaoDevolveComponentesTiraProdutoELiberaSeries) {
    LoteMontado();
    int lote = 0;
    QString produto;
    // The lot and the product are outputs, found from the serial alone: 1001 has ln_id_e=100,
    // which leads to lot 100 and PROD1.
    ASSERT_TRUE(ConfereSerieDesmonte(1001, lote, produto));
    EXPECT_EQ(lote, 100);
    EXPECT_EQ(produto, "PROD1");
    Requisita(1001, {"C2"});

    // Producing the listing also writes: it blocks the open requests, so that what was printed
    // cannot change before it is confirmed.
    const QStringList listagem = LinhasDesmontesEmAberto();
    EXPECT_EQ(Situacoes(), "B") << "a listagem bloqueia";
    const QString texto = listagem.join(u'\n');
    // The spaces are part of the check, since the listing is laid out in fixed-width columns.
    EXPECT_TRUE(texto.contains(QStringLiteral("      100  ")));
    EXPECT_TRUE(texto.contains(QStringLiteral("   1  C1                    ")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Lista de Perdas:")));

    Roteiro().RespondeSN(true, PerguntaConfirmar);
    // The result is the number of requests confirmed, not the number of pieces moved.
    EXPECT_EQ(ConfirmaListagemDesmontes(), 1);
    EXPECT_EQ(Roteiro().FocoDaPergunta(PerguntaConfirmar), "Não");
    // Product 2 - 1 = 1, C1 0 + 2 = 2, F1 0 + 1 = 1, and C2 stays at 0 because its only piece was
    // marked lost.
    EXPECT_EQ(SaldoDe(1, 1), "1") << "uma unidade do produto sai";
    EXPECT_EQ(SaldoDe(1, 2), "2") << "as duas placas voltam";
    EXPECT_EQ(SaldoDe(1, 3), "0") << "o gabinete perdido não volta";
    EXPECT_EQ(SaldoDe(1, 4), "1");
    EXPECT_EQ(Valor("select lop_quant from lotep where lop_id=100"), "1");
    EXPECT_EQ(Situacoes(), "C");
    EXPECT_EQ(Valor("select usu_id_c from lotep_cancel"), "9001");
    // The unit no longer exists, so its serial is deleted. Its component serials are kept, with
    // their binding cleared so that they can be used again.
    EXPECT_EQ(Contagem("select count(*) from ns_prod where nsp_id=1001"), 0);
    EXPECT_EQ(
        Contagem("select count(*) from ns_comp where nsc_id in(501,502) and ns_situacao='E' and nsc_s is "
                 "null and ln_id_s is null"),
        2);
    EXPECT_EQ(Contagem("select count(*) from ns_comp where nsc_id in(503,504) and ns_situacao='L'"), 2)
        << "os da outra máquina ficam";
    // The '-' stands for a null ns_tip: the part is back in stock with nothing pending. Its return
    // is recorded as a new movement of type '4' naming the dismantled serial.
    EXPECT_EQ(Valor("select ns_situacao||coalesce(ns_tip,'-') from ns_fab where ns_pk=1"), "E-");
    EXPECT_EQ(Valor("select ns_situacao from ns_fab where ns_pk=2"), "S");
    EXPECT_EQ(Contagem("select count(*) from ns_fab_mov where ns_pk=1 and ns_es='E' and ns_tip='4' and "
                       "ns_doc=1001"),
              1);

    // The wide range makes sure that a confirmation dated today is included, whenever the test
    // runs.
    const QStringList confirmados = LinhasDesmontesConfirmados(QDate(2000, 1, 1), QDate(2100, 1, 1));
    EXPECT_TRUE(
        confirmados.join(u'\n').contains(QStringLiteral("Lista de Peças que voltaram para o estoque:")));
    EXPECT_TRUE(confirmados.join(u'\n').contains(QStringLiteral("5,00")))
        << "a perda valorada ao custo médio";
}

TEST_F(DesmonteLotes, AuditoriaDepoisDeDesmonteComPerdaNaoDevolveAPerda) {
    LoteMontado();
    // The lot's confirmation in the ledger.
    for (auto [pk, q] : {std::pair{2, -4}, {3, -2}, {4, -2}, {1, 2}})
        Executa(QStringLiteral("insert into fluxo_novo(flu_id,flu_data,flu_tipo,flu_doc,mat_pk,flu_quant,"
                               "est_id,flu_custo,flu_saldo_est,flu_saldo_tot,flu_custo_tot) values("
                               "gen_id(gen_fluxo_novo_flu_id,1),current_timestamp,3,100,%1,%2,1,0,0,0,0)")
                    .arg(pk)
                    .arg(q));
    Requisita(1001, {"C2"});
    LinhasDesmontesEmAberto();
    Roteiro().RespondeSN(true, PerguntaConfirmar);
    ASSERT_EQ(ConfirmaListagemDesmontes(), 1);
    Roteiro().EsperaMensagem("1. Nenhuma diferença encontrada.");
    // The lot now has 1 unit, which needs 1 C2, while its original confirmation took 2 out. The
    // other one is the recorded loss, and an audit that ignored it would see a difference and put
    // a cabinet back.
    EXPECT_EQ(AuditaEstoqueLote(100), ResultadoAuditoria::SemDiferenca);
    EXPECT_EQ(SaldoDe(1, 3), "0") << "o gabinete perdido continua fora do estoque";
}

TEST_F(DesmonteLotes, RequisicoesDaMesmaSerieDeDuasEstacoesDesmontamUmaVez) {
    LoteMontado();
    // What two workstations asking at the same instant leave: two requests for serial 1001.
    Requisita(1001, {});
    // The second row is inserted directly because opening the same serial again reuses its
    // request, as RequisicaoReabertaMostraPerdasSemDuplicar shows.
    Executa("insert into lotep_cancel(des_id,lop_id,ns_id,data,usu_id,des_situacao) select max(des_id)+1,"
            "100,1001,current_timestamp,9001,'A' from lotep_cancel");
    LinhasDesmontesEmAberto();
    Roteiro().RespondeSN(true, PerguntaConfirmar);
    Roteiro().EsperaMensagem(
        "O número de série 1001 já foi desmontado; a requisição repetida foi descartada.");
    // Two requests, but one dismantling: the first deletes serial 1001 and the second finds it
    // gone. The lot drops from 2 to 1 only once, and a single ledger row exists for the product.
    EXPECT_EQ(ConfirmaListagemDesmontes(), 1);
    EXPECT_EQ(Valor("select lop_quant from lotep where lop_id=100"), "1");
    EXPECT_EQ(SaldoDe(1, 1), "1");
    EXPECT_EQ(SaldoDe(1, 2), "2");
    EXPECT_EQ(Situacoes(), "C");
    EXPECT_EQ(Contagem("select count(*) from fluxo_novo where mat_pk=1"), 1);
}

// A unit sold after its request was listed is not taken apart: the request is discarded, the serial
// keeps its sale and its parts stay built in.
TEST_F(DesmonteLotes, UnidadeVendidaDepoisDaRequisicaoNaoEDesmontada) {
    LoteMontado();
    Requisita(1001, {});
    LinhasDesmontesEmAberto();
    // The sale comes after the listing, so only a check made during the confirmation itself can
    // notice it.
    Executa("update ns_prod set ns_situacao='N',nsp_s='N',not_id_s=500 where nsp_id=1001");
    Roteiro().RespondeSN(true, PerguntaConfirmar);
    Roteiro().EsperaMensagem(
        "O número de série 1001 não está no estoque; a requisição de desmonte foi descartada.");
    EXPECT_EQ(ConfirmaListagemDesmontes(), 0);
    EXPECT_EQ(Valor("select trim(ns_situacao)||not_id_s from ns_prod where nsp_id=1001"), "N500");
    EXPECT_EQ(Contagem("select count(*) from ns_comp where ln_id_s=1001 and ns_situacao='L'"), 2);
    EXPECT_EQ(Valor("select ns_situacao from ns_fab where ns_pk=1"), "S");
    EXPECT_EQ(SaldoDe(1, 1), "2");
    // Discarding deletes the request instead of leaving it blocked, so it does not hold up later
    // dismantlings.
    EXPECT_EQ(Contagem("select count(*) from lotep_cancel"), 0);
}

// A request confirmed on another workstation while this one discards it (here as its losses are deleted)
// keeps its losses: the request is claimed first, and the losses go only with it (they were deleted while
// the request stayed).
TEST_F(DesmonteLotes, RequisicaoDescartadaLevaAsPerdasSoComEla) {
    LoteMontado();
    Requisita(1001, {"C2"});
    LinhasDesmontesEmAberto();
    Executa("update ns_prod set ns_situacao='N',nsp_s='N',not_id_s=500 where nsp_id=1001");
    // The trigger plays the other workstation at the narrowest moment: as a loss is about to be
    // deleted, its request becomes confirmed.
    Executa("create or alter trigger teste_desmonte_outra_estacao for lotep_cancel_perda before delete as "
            "begin update lotep_cancel set des_situacao='C' where des_id=old.des_id; end");
    Roteiro().RespondeSN(true, PerguntaConfirmar);
    Roteiro().EsperaMensagem();
    const int confirmadas = ConfirmaListagemDesmontes();
    // The trigger belongs to the database schema and would outlive the test, firing again when the
    // fixture empties the loss table, so it is dropped before the results are checked.
    Executa("drop trigger teste_desmonte_outra_estacao");
    EXPECT_EQ(confirmadas, 0);
    // This query and the next allow two outcomes, request and loss both kept or both gone. A loss
    // without its request, or this request without its loss, fails.
    EXPECT_EQ(Contagem("select count(*) from lotep_cancel_perda p where not exists(select 1 from "
                       "lotep_cancel c where c.des_id=p.des_id)"),
              0);
    EXPECT_EQ(Contagem("select count(*) from lotep_cancel c where not exists(select 1 from "
                       "lotep_cancel_perda p where p.des_id=c.des_id)"),
              0);
}

// The parts freed are those built into the serial now: a manufacturer serial once built into it, taken
// back and built into another product since, stays in that one.
TEST_F(DesmonteLotes, PecaMontadaEmOutroProdutoDesdeEntaoFicaLa) {
    LoteMontado();
    // FAB2 left product 1002 by hand and went into 1001 later: its old row names 1002.
    Executa("insert into ns_fab_mov(ns_pk,ns_es,ns_tip,ns_doc,ns_dh) values(2,'E','8',0,'2024-05-21')");
    // FAB2 now has an exit to 1002, a return, and a later exit to 1001. The latest movement
    // decides where it is, so the old row naming 1002 must not free it.
    Executa("insert into ns_fab_mov(ns_pk,ns_es,ns_tip,ns_doc,ns_dh) values(2,'S','5',1001,'2024-05-22')");
    // Component 503 of 1002 went into 1001.
    Executa("update ns_comp set ln_id_s=1001 where nsc_id=503");
    Requisita(1002, {});
    LinhasDesmontesEmAberto();
    Roteiro().RespondeSN(true, PerguntaConfirmar);
    ASSERT_EQ(ConfirmaListagemDesmontes(), 1);
    EXPECT_EQ(Valor("select ns_situacao from ns_fab where ns_pk=2"), "S") << "continua no 1001";
    // Of the serials once built into 1002, only component 504 is still there, so no manufacturer
    // serial gets a return movement.
    EXPECT_EQ(Contagem("select count(*) from ns_fab_mov where ns_tip='4'"), 0);
    EXPECT_EQ(Valor("select trim(ns_situacao)||cast(ln_id_s as bigint) from ns_comp where nsc_id=503"),
              "L1001");
    EXPECT_EQ(Valor("select trim(ns_situacao) from ns_comp where nsc_id=504"), "E");
}

TEST_F(DesmonteLotes, RequisicaoReabertaMostraPerdasSemDuplicar) {
    LoteMontado();
    Requisita(1001, {"C1"});
    TfrmDesmonte f;
    f.lote = 100;
    f.ns_id = 1001;
    // Called directly because the form is never shown. It finds the request already stored for
    // this lot and serial and loads its losses, so the count stays at 1.
    f.FormActivate();
    EXPECT_EQ(Contagem("select count(*) from lotep_cancel"), 1);
    ASSERT_EQ(f.c->count(), 3);
    // A checked row returns to stock and an unchecked one is lost.
    EXPECT_EQ(f.c->item(0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(f.c->item(0)->text().startsWith(QStringLiteral(" PERDA  C1")));
    EXPECT_EQ(f.c->item(0)->text().size(), 80);
    f.c->item(0)->setCheckState(Qt::Checked);
    // Checking the row replaces the loss mark with blanks of the same width, so the code stays in
    // its column.
    EXPECT_TRUE(f.c->item(0)->text().startsWith(QStringLiteral("        C1")));
    f.BitBtn1Click();
    EXPECT_EQ(Contagem("select count(*) from lotep_cancel_perda"), 0);

    // Cancelling the request takes it away with its losses.
    Requisita(1001, {"C2"});
    EXPECT_TRUE(CancelaDesmonte(100, 1001));
    EXPECT_EQ(Contagem("select count(*) from lotep_cancel"), 0);
}

TEST_F(DesmonteLotes, DuasMaquinasSomamPecasNaListagem) {
    LoteMontado();
    Requisita(1001, {});
    Requisita(1002, {});
    const QString texto = LinhasDesmontesEmAberto().join(u'\n');
    // Both machines add up in one line per component: C1 is 2 x 2 = 4 and C2 is 2 x 1 = 2. The
    // word boundary keeps a number such as 40 from matching.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("C1 +PLACA +4\\b"))));
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("C2 +GABINETE +2\\b"))));
    EXPECT_FALSE(texto.contains(QStringLiteral("Lista de Perdas:")));

    // Unblocked, the requests may change again.
    DesbloqueiaDesmontes();
    EXPECT_EQ(Situacoes(), "AA");
}

TEST_F(DesmonteLotes, RecusasDaAbertura) {
    LoteMontado();
    // Two serials that fail on their own data: 2001 belongs to no lot, and 2002 names lot 100 but
    // is of material 2, while the lot produces material 1.
    Executa("insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao) values(2001,1,'N',null,'E')");
    Executa("insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao) values(2002,2,'L',100,'E')");
    struct Caso {
        qint64 ns;
        const char* preparo;
        const char* mensagem;
    } casos[] = {
        {9999, "", "Número de Série Inexistente."},
        {2001, "", "não está vinculado a um lote de produção"},
        {2002, "", "Produto do Número de Série diferente do produto do lote."},
        // A mistyped serial of a unit sold: its record and its parts stay as they are.
        {1001, "update ns_prod set ns_situacao='N',nsp_s='N',not_id_s=500 where nsp_id=1001",
         "Esse número de série não está no estoque e não pode ser desmontado."},
        {1001, "update materiais set mat_ns='N' where mat_pk=1", "O ítem não é da série de produtos."},
        {1001, "update lotep set lop_data_c='2024-06-01' where lop_id=100", "Este lote já foi cancelado."},
        {1001, "update lotep set lop_quant=-2 where lop_id=100", "Lotes de Produção negativos"},
        {1001, "update materiais_saldo set ms_saldo=0", "Não existe estoque disponível do produto acabado"},
        {1001,
         "insert into lotep_cancel(des_id,lop_id,ns_id,usu_id,des_situacao) values(9,100,1002,9001,'B')",
         "existem desmontes bloqueados"},
    };
    // Every case must be refused with its own message. The last one blocks a request of serial
    // 1002 while asking for 1001, which shows that one blocked request stops new ones for other
    // serials too.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        if (*c.preparo) Executa(QString::fromUtf8(c.preparo));
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        int lote = 0;
        QString produto;
        EXPECT_FALSE(ConfereSerieDesmonte(c.ns, lote, produto));
        Prepara();
        LoteMontado();
        Executa("insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao) values(2001,1,'N',null,'E')");
        Executa("insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao) values(2002,2,'L',100,'E')");
    }
    // A blocked request also stops registering and cancelling.
    Requisita(1001, {});
    LinhasDesmontesEmAberto();
    // Reading the components is not refused while requests are blocked. Only the two writing calls
    // below are.
    std::vector<ComponenteDesmonte> c = ComponentesDesmonte(100);
    Roteiro().EsperaMensagem("existem desmontes bloqueados");
    EXPECT_FALSE(CadastraDesmonte(100, 1001, c));
    Roteiro().EsperaMensagem("existem desmontes bloqueados");
    EXPECT_FALSE(CancelaDesmonte(100, 1001));
}

TEST_F(DesmonteLotes, ConfirmacaoPulaLoteCanceladoEParaSemEstoque) {
    LoteMontado();
    InsereLote({200, "C", "2024-05-21 09:00:00", "PROD1", 1});
    InsereItemLote(4, 200, "C2", 1);
    Executa("insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao) values(2001,1,'L',200,'E')");
    Requisita(1001, {});
    std::vector<ComponenteDesmonte> c = ComponentesDesmonte(200);
    // Opening is enough to create a request. With no losses to mark, CadastraDesmonte is not
    // needed.
    AbreRequisicaoDesmonte(200, 2001, c);
    Executa("update lotep set lop_data_c='2024-06-01' where lop_id=100");
    Roteiro().RespondeSN(true, PerguntaConfirmar);
    Roteiro().EsperaMensagem("O lote 100 já foi cancelado e não fará parte do desmonte.");
    EXPECT_EQ(ConfirmaListagemDesmontes(), 1);
    // A cancelled lot is skipped without stopping the run: its request stays 'B' while the one for
    // lot 200 is confirmed. The product goes from 2 to 1 and the single C2 of lot 200 comes back.
    EXPECT_EQ(Situacoes(), "BC");
    EXPECT_EQ(SaldoDe(1, 1), "1");
    EXPECT_EQ(SaldoDe(1, 3), "1");

    // Without the product in stock the confirmation stops at that request and nothing of it moves.
    Executa("update lotep set lop_data_c=null where lop_id=100");
    Executa("update materiais_saldo set ms_saldo=0 where mat_pk=1");
    Roteiro().RespondeSN(true, PerguntaConfirmar);
    Roteiro().EsperaMensagem("Não existe estoque disponível do produto PROD1 para o desmonte");
    EXPECT_EQ(ConfirmaListagemDesmontes(), 0);
    EXPECT_EQ(Situacoes(), "BC");
    EXPECT_EQ(SaldoDe(1, 2), "0");
}

TEST_F(DesmonteLotes, FalhaNoMeioDaConfirmacaoNadaMuda) {
    LoteMontado();
    Requisita(1001, {});
    Roteiro().RespondeSN(true, PerguntaConfirmar);
    Roteiro().EsperaMensagem();
    {
        // The product serial's deletion, the last step.
        FalhaNaLinha falha(QStringLiteral("NS_PROD"), 1, QStringLiteral("delete"));
        EXPECT_EQ(ConfirmaListagemDesmontes(), 0);
    }
    // No listing was made before, so the confirmation itself moved the request from 'A' to 'B'.
    // That block remains, while the stock, lot and serial changes made before the failed deletion
    // are all undone.
    EXPECT_EQ(Situacoes(), "B");
    EXPECT_EQ(SaldoDe(1, 1), "2");
    EXPECT_EQ(SaldoDe(1, 2), "0");
    EXPECT_EQ(Valor("select lop_quant from lotep where lop_id=100"), "2");
    EXPECT_EQ(Contagem("select count(*) from ns_comp where ns_situacao='L'"), 4);
    EXPECT_EQ(Valor("select ns_situacao from ns_fab where ns_pk=1"), "S");
}

TEST_F(DesmonteLotes, DuasEstacoesConfirmandoSoUmaMoveOEstoque) {
    LoteMontado();
    Requisita(1001, {});
    SegundaEstacao b;
    int deB = 0;
    // Two answers are queued because both stations ask: A first, then B, whose whole confirmation
    // runs inside A's call just before A writes.
    Roteiro().RespondeSN(true, PerguntaConfirmar);
    // B confirms the same listing once A has read it and is about to write.
    b.AntesDaEscrita([&] { deB = ConfirmaListagemDesmontes(); });
    Roteiro().RespondeSN(true, PerguntaConfirmar);
    // A had already read the request as pending, so its write must find that B has confirmed it
    // and count nothing. Otherwise the product would leave twice and the parts return twice.
    EXPECT_EQ(ConfirmaListagemDesmontes(), 0);
    EXPECT_EQ(deB, 1);
    EXPECT_EQ(SaldoDe(1, 1), "1");
    EXPECT_EQ(SaldoDe(1, 2), "2");
    EXPECT_EQ(Valor("select lop_quant from lotep where lop_id=100"), "1");
    EXPECT_EQ(Contagem("select count(*) from ns_fab_mov where ns_es='E'"), 1);
}

TEST_F(DesmonteLotes, ReversaoDeLoteNegativo) {
    InsereLote({300, "C", "2024-05-20 09:00:00", "PROD1", -3});
    InsereItemLote(5, 300, "C1", 2);
    InsereSaldo(1, 1, 0);
    InsereSaldo(1, 2, 5);
    // Reversing -3 units takes back the 2 x 3 = 6 boards that the dismantling had returned. With 5
    // in stock one is missing, so nothing moves and the cancellation date stays null.
    Roteiro().EsperaMensagem("C1 - PLACA, falta(m) 1");
    EXPECT_FALSE(CancelaLoteNegativo(300));
    EXPECT_EQ(SaldoDe(1, 2), "5");
    EXPECT_EQ(Valor("select coalesce(cast(lop_data_c as varchar(30)),'-') from lotep where lop_id=300"), "-");

    Executa("update materiais_saldo set ms_saldo=6 where mat_pk=2");
    Roteiro().RespondeSN(true, "Tem certeza que deseja cancelar o lote selecionado?");
    // The ordinary cancellation also accepts a negative lot, after asking. With 6 boards the
    // reversal just fits: C1 goes from 6 to 0 and the product from 0 to 3.
    EXPECT_TRUE(CancelaLoteConfirmado(300));
    EXPECT_EQ(SaldoDe(1, 2), "0");
    EXPECT_EQ(SaldoDe(1, 1), "3");
    EXPECT_NE(Valor("select coalesce(cast(lop_data_c as varchar(30)),'-') from lotep where lop_id=300"), "-");
}

} // namespace

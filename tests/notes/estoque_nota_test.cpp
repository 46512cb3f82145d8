// What a note does to stock: the place it names, the reservation of a quote, the balance check before
// goods leave, the movement and its reversal, the process stock, the audit against the ledger and the
// notes confirmed in transit.
#include "core/frmlocaliza.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/estoque_nota.h"
#include "stock/custo_entrada.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"
#include "taxrules/bloqueio_fiscal.h"
#include "tests/notes/estoque_nota_apoio.h"
#include "tests/notes/formularios_valores.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/segunda_estacao.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include <functional>
#include <optional>

namespace {

// The one-column pick list answered with the row whose key reads `chave`, or cancelled when empty;
// `enquanto` runs while it is up.
void EscolheLocal(FormulariosRoteiro& formularios, const QString& chave,
                  std::function<void()> enquanto = {}) {
    formularios.Espera([chave, enquanto](QDialog& f) -> int {
        if (enquanto) enquanto();
        auto* l = qobject_cast<TfrmLocaliza*>(&f);
        if (!l) {
            ADD_FAILURE() << "not a pick list: " << f.metaObject()->className();
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(l->lab->text(), "Defina o estoque:");
        if (!chave.isEmpty()) {
            while (l->Query1->canFetchMore())
                l->Query1->fetchMore();
            const int coluna = qMax(0, l->Query1->record().indexOf(l->campo));
            for (int linha = 0; linha < l->Query1->rowCount(); ++linha)
                if (l->Query1->index(linha, coluna).data().toString().trimmed() == chave) {
                    l->grd->setCurrentIndex(l->Query1->index(linha, 0));
                    l->Seguir();
                    return int(QDialog::Accepted);
                }
            ADD_FAILURE() << "key not offered: " << chave.toStdString();
        }
        l->cmdCancelar->click();
        return int(QDialog::Rejected);
    });
}

class EstoqueDaNota : public BancoEstoqueNota {
protected:
    // A confirmed exit note of place 1, number 500, person 8070.
    static void Saida(int id, const QString& extra = {}) {
        Nota(id, QStringLiteral("not_situacao='N',not_posicao='S',est_id=1,not_num=500,p_id=8070"));
        if (!extra.isEmpty()) AlteraNota(id, extra);
    }
    // A confirmed entry note of place 1 (purchase).
    static void Entrada(int id, const QString& extra = {}) {
        Nota(id,
             QStringLiteral("not_situacao='N',not_posicao='E',not_es='E',not_ct=101,fis_cfop=1102,est_id=1,"
                            "not_num=600,p_id=8070"));
        if (!extra.isEmpty()) AlteraNota(id, extra);
    }
    void SetUp() override {
        BancoEstoqueNota::SetUp();
        Pessoa(8070, "CLIENTE ESTOQUE");
        Pessoa(8071, "OUTRO CLIENTE");
    }
};

TEST_F(EstoqueDaNota, LocalPelaCfopEOperacao) {
    const struct {
        int cfop, ct, local;
    } casos[] = {
        {5949, 240, 0},  {5949, 234, 2},  {5949, 216, -1}, {5949, 244, -1},  {5949, 203, 1},   {5949, 208, 1},
        {1949, 105, -1}, {1949, 115, 2},  {1949, 116, 1},  {6551, 203, 999}, {1406, 101, 999}, {5922, 203, 0},
        {1124, 101, 0},  {1915, 101, -1}, {5915, 203, 2},  {6913, 203, -1},  {1901, 101, -1},  {5102, 203, 1},
        {1102, 101, 1},  {5000, 203, 1},  {1603, 125, 0},  {2603, 125, 0},   {5603, 203, 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DefineEstoqueNota(c.cfop, c.ct), c.local) << c.cfop << " / " << c.ct;

    {
        const InterruptorTeste assistencia("RegraEstoqueAssistencia", "11222333");
        EXPECT_EQ(DefineEstoqueNota(5949, 208), 3);
        EXPECT_EQ(DefineEstoqueNota(1949, 116), 3);
        EXPECT_EQ(DefineEstoqueNota(5949, 203), 1);
    }
    const InterruptorTeste semEstoque("RegraSemEstoqueNotas", "11222333000181");
    EXPECT_EQ(DefineEstoqueNota(5102, 203), 0);
    EXPECT_EQ(DefineEstoqueNota(1915, 101), 0);
}

TEST_F(EstoqueDaNota, ReservaAteOndeOEstoqueNormalCobre) {
    Nota(7700, "est_id=1");
    const int primeiro = Item(7700, {.quant = 3, .mat = "ENA"});
    const int segundo = Item(7700, {.quant = 3, .mat = "ENA"});
    const int servico = Item(7700, {.quant = 1, .mat = QString()});
    DefineSaldo(1, "ENA", 5);

    // What is short is said per item, with what it asks and what is free, for the caller's one message.
    Roteiro().RespondeSN(true, "Deseja reservar os ítens desse orçamento?");
    QString faltas;
    EXPECT_FALSE(NotaS::ReservaOrcamento(7700, true, &faltas));
    EXPECT_EQ(faltas, QStringLiteral("     ENA-") + TdmoB::MATDESCRICAO("ENA") +
                          QStringLiteral(" -> Pedido 3, Disponível 2, Faltam 1\r"));
    EXPECT_TRUE(Roteiro().Mensagens().isEmpty());
    EXPECT_EQ(TextoChar(QStringLiteral("select itn_reservado from itemns where itn_id=%1").arg(primeiro)),
              "S");
    EXPECT_TRUE(Nulo(QStringLiteral("select itn_reservado from itemns where itn_id=%1").arg(segundo)));
    EXPECT_TRUE(Nulo(QStringLiteral("select itn_reservado from itemns where itn_id=%1").arg(servico)));
    ASSERT_FALSE(Roteiro().Mostrados().empty());
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().front()), "Não");

    // Once there is stock, only the item still free is reserved.
    DefineSaldo(1, "ENA", 6);
    EXPECT_TRUE(NotaS::ReservaOrcamento(7700, false));
    EXPECT_EQ(TextoChar(QStringLiteral("select itn_reservado from itemns where itn_id=%1").arg(segundo)),
              "S");

    // The menu item reports a partial reservation; a refused question reserves nothing.
    Nota(7701, "est_id=1");
    const int outro = Item(7701, {.quant = 1, .mat = "ENA"});
    Roteiro().RespondeSN(true);
    Roteiro().EsperaMensagem("O orçamento não foi completamente reservado.");
    NotaS::Reservaooramentoselecionado1Click(7701);
    EXPECT_TRUE(Roteiro().Mensagens().back().endsWith(" -> Pedido 1, Disponível 0, Faltam 1\r"))
        << Roteiro().Mensagens().back().toStdString();
    Roteiro().RespondeSN(false);
    NotaS::Reservaooramentoselecionado1Click(7701);
    EXPECT_TRUE(Nulo(QStringLiteral("select itn_reservado from itemns where itn_id=%1").arg(outro)));

    Roteiro().RespondeSN(true, "Deseja remover a reserva desse orçamento?");
    Roteiro().EsperaMensagem("Reserva removida.");
    NotaS::Romoverreservadooramentoselecionado2Click(7700);
    EXPECT_EQ(Numero("select count(*) from itemns where not_id=7700 and itn_reservado is not null"), 0);
}

TEST_F(EstoqueDaNota, QuotesQueNaoReservam) {
    const struct {
        const char* nome;
        QString atribuicoes;
    } casos[] = {
        {"estoque nao conforme", "est_id=2"},
        {"vinculada", "est_id=1,not_vinculada='S'"},
        {"entrada", "est_id=1,not_ct=101,fis_cfop=1102,not_es='E'"},
        {"operacao sem reserva", "est_id=1,not_ct=225"},
        {"remessa", "est_id=1,fis_cfop=5901,not_ct=203"},
    };
    int id = 7702;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Nota(id, c.atribuicoes);
        Item(id, {.quant = 1, .mat = "ENR"});
        // No question, no reservation, nothing to report.
        EXPECT_TRUE(NotaS::ReservaOrcamento(id, true));
        EXPECT_EQ(
            Numero(QStringLiteral("select count(*) from itemns where not_id=%1 and itn_reservado is not "
                                  "null")
                       .arg(id)),
            0);
        ++id;
    }
}

TEST_F(EstoqueDaNota, SaldoConferidoSoNaSaidaComFaltaPorProduto) {
    Saida(7710);
    Item(7710, {.quant = 3, .mat = "ENB"});
    Item(7710, {.quant = 2, .mat = "ENB"});
    Item(7710, {.quant = 1, .mat = "ENC"});
    DefineSaldo(1, "ENB", 4);
    DefineSaldo(1, "ENC", 1);
    Roteiro().EsperaMensagem("Não existe saldo disponível no estoque ESTOQUE 1");
    EXPECT_FALSE(NotaS::ChecaSaldoNota(7710, false));
    const QString falta = Roteiro().Mostrados().back().texto;
    EXPECT_TRUE(falta.contains("ENB-ENB -> Faltam 1")) << falta.toStdString();
    EXPECT_FALSE(falta.contains("ENC")) << falta.toStdString();

    DefineSaldo(1, "ENB", 5);
    EXPECT_TRUE(NotaS::ChecaSaldoNota(7710, false));

    // An entry is never checked; its cancellation takes the goods out again and is.
    Entrada(7711);
    Item(7711, {.quant = 2, .mat = "END"});
    EXPECT_TRUE(NotaS::ChecaSaldoNota(7711, false));
    Roteiro().EsperaMensagem("END-END -> Faltam 2");
    EXPECT_FALSE(NotaS::ChecaSaldoNota(7711, true));

    // A linked note and a note of place 0 are not checked.
    Saida(7712, "not_vinculada='S'");
    Item(7712, {.quant = 9, .mat = "END"});
    EXPECT_TRUE(NotaS::ChecaSaldoNota(7712, false));
    AlteraNota(7712, "not_vinculada=null,est_id=0");
    EXPECT_TRUE(NotaS::ChecaSaldoNota(7712, false));
}

TEST_F(EstoqueDaNota, EstoqueDeTerceirosConferidoOndeOEstoqueOMove) {
    // A return of goods held for others leaves place -1, or place 1 where the company keeps them there.
    Saida(7715, "fis_cfop=5949,not_ct=216,est_id=-1");
    Item(7715, {.quant = 2, .mat = "ENT"});
    DefineSaldo(1, "ENT", 5);
    Roteiro().EsperaMensagem("Não existe saldo disponível no estoque ESTOQUE -1");
    EXPECT_FALSE(NotaS::ChecaSaldoNota(7715, false));

    const InterruptorTeste noNormal(TdmoB::InterruptorTerceirosNoNormal, "11222333");
    EXPECT_TRUE(NotaS::ChecaSaldoNota(7715, false));
    NotaS::MovimentaEstoqueNota(7715, false);
    EXPECT_EQ(Saldo(1, "ENT"), Moeda(3));
}

TEST_F(EstoqueDaNota, SaidaMovidaEDesfeitaNoCancelamento) {
    Saida(7720);
    const int item = Item(7720, {.quant = 3, .prven = 10, .mat = "ENM"});
    DefineSaldo(1, "ENM", 10);
    ExecutaTeste("update materiais set mat_prcom=7.5 where mat_id='ENM'");

    NotaS::MovimentaEstoqueNota(7720, false);
    EXPECT_EQ(Saldo(1, "ENM"), Moeda(7));
    const QString linha =
        QStringLiteral(" from fluxo_novo where flu_id=(select flu_id from itemns where itn_id=%1)").arg(item);
    EXPECT_DOUBLE_EQ(Numero("select flu_quant" + linha), -3);
    EXPECT_EQ(Numero("select flu_tipo" + linha), 1);
    EXPECT_EQ(Numero("select flu_doc" + linha), 7720);
    EXPECT_EQ(Numero("select flu_doc_num" + linha), 500);
    EXPECT_EQ(Numero("select p_id" + linha), 8070);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select itn_prcom from itemns where itn_id=%1").arg(item)), 7.5);

    // The cancellation puts the goods back with a ledger row of the same type.
    NotaS::MovimentaEstoqueNota(7720, true);
    EXPECT_EQ(Saldo(1, "ENM"), Moeda(10));
    EXPECT_DOUBLE_EQ(Razao(7720, "ENM"), 0);
    EXPECT_EQ(Numero("select count(*) from fluxo_novo where flu_tipo=1 and flu_doc=7720"), 2);
}

TEST_F(EstoqueDaNota, EntradaRefazOCustoMedio) {
    Entrada(7721);
    const int item = Item(7721, {.quant = 4, .prven = 20, .mat = "ENE"});
    ASSERT_EQ(TdmoB::MAT_PRCOM("ENE"), Moeda());
    const double custo = CustoUnitarioItemEntrada(item);
    ASSERT_GT(custo, 0);

    NotaS::MovimentaEstoqueNota(7721, false);
    EXPECT_EQ(Saldo(1, "ENE"), Moeda(4));
    EXPECT_EQ(TdmoB::MAT_PRCOM("ENE"), Moeda::DeDouble(custo));
    EXPECT_DOUBLE_EQ(Razao(7721, "ENE"), 4);

    // A return of a purchase (cancelling the entry) does not touch the cost again.
    NotaS::MovimentaEstoqueNota(7721, true);
    EXPECT_EQ(Saldo(1, "ENE"), Moeda());
    EXPECT_EQ(TdmoB::MAT_PRCOM("ENE"), Moeda::DeDouble(custo));
}

TEST_F(EstoqueDaNota, ItemSemSaldoRecusadoOsOutrosMovem) {
    Saida(7722);
    Item(7722, {.quant = 5, .mat = "ENX"});
    Item(7722, {.quant = 1, .mat = "ENY"});
    DefineSaldo(1, "ENX", 2);
    DefineSaldo(1, "ENY", 1);
    Roteiro().EsperaMensagem("O ítem ENX não tem saldo suficiente no estoque");
    NotaS::MovimentaEstoqueNota(7722, false);
    EXPECT_EQ(Saldo(1, "ENX"), Moeda(2));
    EXPECT_EQ(Saldo(1, "ENY"), Moeda());

    // Place 0 moves nothing at all.
    Saida(7723, "est_id=0");
    Item(7723, {.quant = 1, .mat = "ENY"});
    DefineSaldo(1, "ENY", 1);
    NotaS::MovimentaEstoqueNota(7723, false);
    EXPECT_EQ(Saldo(1, "ENY"), Moeda(1));
}

TEST_F(EstoqueDaNota, RemessaParaIndustrializarMoveOProcesso) {
    // Own goods sent to be processed leave the own stock and enter the process at the cost they left at
    // (5), not at the note's price (12), which is the operation's value: the inventory values the goods
    // the party holds at their cost (H010 VL_UNIT, K200); the cancellation brings them back.
    Saida(7725, "fis_cfop=5901,not_ct=203");
    const int processo = Processo(8070, "C", 5901, 7725);
    AlteraNota(7725, QStringLiteral("ind_processo=%1").arg(processo));
    Item(7725, {.quant = 4, .prven = 12, .mat = "ENP"});
    DefineSaldo(1, "ENP", 10);
    ExecutaTeste("update materiais set mat_prcom=5 where mat_id='ENP'");

    EXPECT_TRUE(NotaS::ChecaSaldoNota(7725, false));
    NotaS::MovimentaEstoqueNota(7725, false);
    EXPECT_EQ(Saldo(1, "ENP"), Moeda(6));
    EXPECT_EQ(NoProcesso(processo, "ENP"), Moeda(4));
    EXPECT_EQ(ValorTeste(QStringLiteral("select cast(ind_custo as numeric(18,4)) from industrializacao where "
                                        "ind_processo=%1")
                             .arg(processo))
                  .toDouble(),
              5.0);
    EXPECT_EQ(
        Numero(QStringLiteral("select count(*) from fluxo_remessa where flu_doc=7725 and flu_tipo=1 and "
                              "ind_processo=%1")
                   .arg(processo)),
        1);

    // Cancelling checks the process holds the goods, then moves them back as type 2.
    EXPECT_TRUE(NotaS::ChecaSaldoNota(7725, true));
    NotaS::MovimentaEstoqueNota(7725, true);
    EXPECT_EQ(Saldo(1, "ENP"), Moeda(10));
    EXPECT_EQ(NoProcesso(processo, "ENP"), Moeda());
    EXPECT_EQ(Numero("select count(*) from fluxo_remessa where flu_doc=7725 and flu_tipo=2"), 1);
}

TEST_F(EstoqueDaNota, RetornoDeIndustrializacaoConfereOProcesso) {
    // Another party's goods, processed here, go back out of its process.
    const int processo = Processo(8070, "P", 1901);
    Saida(7726, QStringLiteral("fis_cfop=5903,not_ct=203,ind_processo=%1").arg(processo));
    ASSERT_EQ(DefineEstoqueNota(5903, 203), 1);
    Item(7726, {.quant = 3, .mat = "ENQ"});
    Roteiro().EsperaMensagem(QStringLiteral("Não existe saldo suficiente no processo %1").arg(processo));
    EXPECT_FALSE(NotaS::ChecaSaldoNota(7726, false));

    ExecutaTeste(
        QStringLiteral("insert into industrializacao(ind_id,ind_processo,mat_pk,ind_quant,ind_quant_r,"
                       "ind_custo)values(gen_id(gen_industrializacao_ind_id,1),%1,(select mat_pk from "
                       "materiais where mat_id='ENQ'),3,0,0)")
            .arg(processo));
    EXPECT_TRUE(NotaS::ChecaSaldoNota(7726, false));
    NotaS::MovimentaEstoqueNota(7726, false);
    EXPECT_EQ(NoProcesso(processo, "ENQ"), Moeda());
    EXPECT_EQ(Numero("select count(*) from fluxo_novo where flu_doc=7726"), 0);

    // The own stock never moved, and the audit expects nothing of it: no "Nota sem fluxo de estoque."
    NotaS::AuditaEstoqueNota(7726);
    EXPECT_EQ(TextoChar("select not_auditoria from notas where not_id=7726"), "S");
}

// The processor's return of the processing the company contracted: the goods back leave its process and
// enter the own stock; the processing charged beside them (CFOP 1.124) moves no quantity of its own and is
// part of their cost, net of the ICMS credited (CPC 16 item 11: recoverable taxes stay out of the cost).
TEST_F(EstoqueDaNota, RetornoDaIndustrializacaoContratadaComOServicoCobrado) {
    const int processo = Processo(8070, "C", 5901);
    Entrada(
        7727,
        QStringLiteral("not_ct=114,fis_cfop=1902,ind_processo=%1,not_vp=130,not_v_icms=6.15").arg(processo));
    const int pecas = Item(7727, {.quant = 2, .prven = 50, .mat = "ENR"});
    const int servico = Item(
        7727,
        {.quant = 2, .prven = 15, .bcIcms = 30, .vicms = 6.15, .cst = "000", .icms = 20.5, .mat = "ENR"});
    ExecutaTeste(QStringLiteral("update itemns set itn_cfop=1902 where itn_id=%1").arg(pecas));
    ExecutaTeste(QStringLiteral("update itemns set itn_cfop=1124 where itn_id=%1").arg(servico));
    // the 2 units sent, at the cost they left at
    ExecutaTeste(
        QStringLiteral("insert into industrializacao(ind_id,ind_processo,mat_pk,ind_quant,ind_quant_r,"
                       "ind_custo)values(gen_id(gen_industrializacao_ind_id,1),%1,(select mat_pk from "
                       "materiais where mat_id='ENR'),2,0,50)")
            .arg(processo));

    // the process holds the 2 units sent, not the 4 of both lines
    EXPECT_TRUE(NotaS::ChecaSaldoNota(7727, false));
    NotaS::MovimentaEstoqueNota(7727, false);
    EXPECT_EQ(Saldo(1, "ENR"), Moeda(2));
    EXPECT_EQ(NoProcesso(processo, "ENR"), Moeda());
    EXPECT_DOUBLE_EQ(Razao(7727, "ENR"), 2);
    // 50,00 + (30,00 - 6,15) / 2 = 61,925 a unit, the stock holding none before
    EXPECT_EQ(TdmoB::MAT_PRCOM("ENR"), Moeda::DeDouble(61.925));
    NotaS::AuditaEstoqueNota(7727);
    EXPECT_EQ(TextoChar("select not_auditoria from notas where not_id=7727"), "S");
}

TEST_F(EstoqueDaNota, AuditoriaMarcaSoOFluxoCompleto) {
    Saida(7730);
    Item(7730, {.quant = 3, .mat = "ENF"});
    DefineSaldo(1, "ENF", 10);
    ExecutaTeste("update materiais set mat_prcom=5 where mat_id='ENF'");
    NotaS::MovimentaEstoqueNota(7730, false);
    NotaS::AuditoriaEstoque1Click(7730);
    EXPECT_EQ(TextoChar("select not_auditoria from notas where not_id=7730"), "S");

    // A ledger of -2 for an exit of 3 leaves the note unmarked, without a word.
    Saida(7731);
    Item(7731, {.quant = 3, .mat = "ENF"});
    TdmoB::Movimenta_Estoque(1, "ENF", Moeda(-2), Moeda(), false, 1, 7731, 500, 8070, {});
    NotaS::AuditaEstoqueNota(7731);
    EXPECT_TRUE(Nulo("select not_auditoria from notas where not_id=7731"));

    // A cancelled note whose movement was reversed nets to nothing on both sides.
    Saida(7732, "not_dh_c='2024-05-21 10:00:00'");
    Item(7732, {.quant = 2, .mat = "ENF"});
    NotaS::MovimentaEstoqueNota(7732, false);
    NotaS::MovimentaEstoqueNota(7732, true);
    NotaS::AuditaEstoqueNota(7732);
    EXPECT_EQ(TextoChar("select not_auditoria from notas where not_id=7732"), "S");

    // Quotes and notes of place 0 are never audited.
    Nota(7733, "est_id=1");
    Saida(7734, "est_id=0");
    NotaS::AuditaEstoqueNota(7733);
    NotaS::AuditaEstoqueNota(7734);
    EXPECT_EQ(Numero("select count(*) from notas where not_id in (7733,7734) and not_auditoria is not null"),
              0);
}

TEST_F(EstoqueDaNota, NotaSemFluxoVaiParaTransitoComAutorizacao) {
    Saida(7735);
    Item(7735, {.quant = 1, .mat = "ENG"});
    {
        AutorizacaoAutomatica errada(false);
        Roteiro().EsperaMensagem("Nota sem fluxo de estoque.");
        Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        NotaS::AuditaEstoqueNota(7735);
        ASSERT_EQ(errada.operacoes.size(), 1);
        EXPECT_EQ(errada.operacoes.front(), NomeOperacao(OperacaoGuardada::ColocarNotaEmTransito));
    }
    EXPECT_EQ(TextoChar("select not_posicao from notas where not_id=7735"), "S");
    {
        AutorizacaoAutomatica certa(true);
        Roteiro().EsperaMensagem("Nota sem fluxo de estoque.");
        NotaS::AuditaEstoqueNota(7735);
    }
    EXPECT_EQ(TextoChar("select not_posicao from notas where not_id=7735"), "T");
    EXPECT_TRUE(Nulo("select not_auditoria from notas where not_id=7735"));
    // Already in transit: nothing more is asked.
    NotaS::AuditaEstoqueNota(7735);
}

TEST_F(EstoqueDaNota, NotaEmTransitoMovidaUmaVez) {
    Saida(7740, "not_posicao='T',not_maquina='ESTACAO'");
    Item(7740, {.quant = 2, .mat = "ENH"});
    DefineSaldo(1, "ENH", 5);

    EXPECT_TRUE(NotaS::MovimentaNotaTransito(7740));
    EXPECT_EQ(Saldo(1, "ENH"), Moeda(3));
    EXPECT_EQ(TextoChar("select not_posicao from notas where not_id=7740"), "S");
    EXPECT_EQ(TextoChar("select not_maquina from notas where not_id=7740"), "");
    EXPECT_EQ(Numero("select usu_id_t from notas where not_id=7740"), 8170);
    EXPECT_EQ(TextoChar("select not_auditoria from notas where not_id=7740"), "S");

    // Moved once: a second attempt is refused and nothing moves.
    Roteiro().EsperaMensagem("Esta não é uma Nota Fiscal em Trânsito");
    EXPECT_FALSE(NotaS::MovimentaNotaTransito(7740));
    EXPECT_EQ(Saldo(1, "ENH"), Moeda(3));
}

// The position decides whether an entry is in the month's file: on a note of a closed month it is neither
// taken out of transit nor put into it; told before anything is asked, nothing moves.
TEST_F(EstoqueDaNota, TransitoDoMesFechadoRecusadoAntesDaPergunta) {
    ExecutaTeste("insert into apuracao(apu_id,apu_mes,apu_ano) values(981501,5,2012)");
    Saida(7741, "not_posicao='T',not_maquina='ESTACAO',not_dh='2012-05-15 10:00:00'");
    Item(7741, {.quant = 2, .mat = "ENH"});
    DefineSaldo(1, "ENH", 5);
    Roteiro().EsperaMensagem(QStringLiteral("está fechado."));
    EXPECT_FALSE(NotaS::MovimentaNotaTransito(7741));
    EXPECT_EQ(Saldo(1, "ENH"), Moeda(5));
    EXPECT_EQ(TextoChar("select not_posicao from notas where not_id=7741"), "T");

    Saida(7742, "not_dh='2012-05-15 10:00:00'");
    Item(7742, {.quant = 1, .mat = "ENG"});
    {
        AutorizacaoAutomatica certa(true);
        Roteiro().EsperaMensagem("Nota sem fluxo de estoque.");
        Roteiro().EsperaMensagem(QStringLiteral("está fechado."));
        NotaS::AuditaEstoqueNota(7742);
        EXPECT_TRUE(certa.operacoes.empty());
    }
    EXPECT_EQ(TextoChar("select not_posicao from notas where not_id=7742"), "S");
    ExecutaTeste("delete from apuracao where apu_id=981501");
}

TEST_F(EstoqueDaNota, DuasEstacoesMovemOTransitoUmaVez) {
    Saida(7748, "not_posicao='T',not_maquina='ESTACAO'");
    Item(7748, {.quant = 2, .mat = "ENH"});
    Item(7748, {.quant = 1, .mat = "ENJ"});
    DefineSaldo(1, "ENH", 5);
    DefineSaldo(1, "ENJ", 5);
    // The other workstation takes the note out of transit after this one has checked it and before it
    // writes, its transaction still open while this one writes: this one waits, then moves nothing.
    SegundaEstacao b;
    b.AbertaAntesDaEscrita(
        {QStringLiteral("update notas set not_posicao='S',not_maquina='' where not_id=7748")},
        QStringLiteral("update notas"));
    Roteiro().EsperaMensagem("Esta não é uma Nota Fiscal em Trânsito");
    EXPECT_FALSE(NotaS::MovimentaNotaTransito(7748));
    EXPECT_TRUE(b.Termina());
    EXPECT_EQ(Saldo(1, "ENH"), Moeda(5));
    EXPECT_EQ(Saldo(1, "ENJ"), Moeda(5));
    EXPECT_DOUBLE_EQ(Razao(7748, "ENH"), 0);
    EXPECT_EQ(TextoChar("select not_posicao from notas where not_id=7748"), "S");
}

TEST_F(EstoqueDaNota, TransitoComSaidaRecusadaNaoSaiNemMove) {
    // The goods of the second item go to another workstation between the check and the movement.
    Saida(7749, "not_posicao='T'");
    Item(7749, {.quant = 2, .mat = "ENH"});
    Item(7749, {.quant = 1, .mat = "ENJ"});
    DefineSaldo(1, "ENH", 5);
    DefineSaldo(1, "ENJ", 1);
    TransacaoBanco::AntesDaProxima([] { DefineSaldo(1, "ENJ", 0); });
    Roteiro().EsperaMensagem("O ítem ENJ não tem saldo suficiente no estoque");
    Roteiro().EsperaMensagem("O estoque da nota não foi movimentado; ela continua em trânsito.");
    EXPECT_FALSE(NotaS::MovimentaNotaTransito(7749));
    EXPECT_EQ(Saldo(1, "ENH"), Moeda(5));
    EXPECT_DOUBLE_EQ(Razao(7749, "ENH"), 0);
    EXPECT_EQ(TextoChar("select not_posicao from notas where not_id=7749"), "T");
}

TEST_F(EstoqueDaNota, TransitoRecusado) {
    const struct {
        const char* nome;
        QString atribuicoes;
        QString mensagem;
        double saldo = 1;
    } casos[] = {
        {"cancelada", "not_dh_c='2024-05-21 10:00:00'", "Esta é uma nota cancelada."},
        {"orcamento", "not_situacao='O'", "Esta não é uma nota confirmada."},
        {"sem saldo", "", "Não existe saldo disponível no estoque ESTOQUE 1"},
        // The authority denied it, or its number was voided: no goods go with it.
        {"denegada", "not_status_xml=8,not_desfeita='S'", "foi denegada pela SEFAZ ou teve o número", 5},
        {"denegada ainda não desfeita", "not_status_xml=8", "foi denegada pela SEFAZ ou teve o número", 5},
        {"número inutilizado", "not_status_xml=9", "foi denegada pela SEFAZ ou teve o número", 5},
    };
    int id = 7741;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Saida(id,
              "not_posicao='T'," + (c.atribuicoes.isEmpty() ? QStringLiteral("p_id=8070") : c.atribuicoes));
        Item(id, {.quant = 2, .mat = "ENI"});
        DefineSaldo(1, "ENI", c.saldo);
        Roteiro().EsperaMensagem(c.mensagem);
        NotaS::Movimentarestoquedenotasemmovimentao1Click(id);
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        Roteiro().Limpa();
        EXPECT_EQ(Saldo(1, "ENI"), Moeda::DeDouble(c.saldo));
        EXPECT_EQ(TextoChar(QStringLiteral("select not_posicao from notas where not_id=%1").arg(id)), "T");
        ++id;
    }

    Direitos.fill(u'N');
    Roteiro().EsperaMensagem("Você não tem acesso a esta opção do sistema.");
    EXPECT_FALSE(NotaS::MovimentaNotaTransito(7743));
}

TEST_F(EstoqueDaNota, LoteDoItemImpedeOTransito) {
    const struct {
        const char* nome;
        const char* produtoLote;
        const char* situacao;
        const char* cancelado;
        QString mensagem;
    } casos[] = {
        {"outro produto", "ENW", "C", "null",
         "Existe um ítem \"ENL\" nessa nota ligado ao lote 7760\r cujo produto é \"ENW\". Essa nota não será "
         "confirmada"},
        {"lote aberto", "ENL", "A", "null",
         "Existe um ítem nessa nota ligado ao lote 7761 que está em aberto. Essa nota não será confirmada"},
        {"lote cancelado", "ENL", "C", "'2024-05-19 10:00:00'",
         "Existe um ítem nessa nota ligado ao lote 7762 que foi cancelado. Essa nota não será confirmada"},
    };
    Nota(7755);
    Item(7755, {.quant = 1, .mat = "ENW"});
    int lote = 7760, id = 7756;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Saida(id, "not_posicao='T'");
        const int item = Item(id, {.quant = 1, .mat = "ENL"});
        DefineSaldo(1, "ENL", 5);
        ExecutaTeste(QStringLiteral("delete from lotep where lop_id=%1").arg(lote));
        ExecutaTeste(
            QStringLiteral("insert into lotep(lop_id,mat_id,lop_situacao,lop_data_c)values(%1,'%2','%3',%4)")
                .arg(lote)
                .arg(QLatin1String(c.produtoLote), QLatin1String(c.situacao), QLatin1String(c.cancelado)));
        ExecutaTeste(QStringLiteral("update itemns set lop_id=%1 where itn_id=%2").arg(lote).arg(item));
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_FALSE(NotaS::MovimentaNotaTransito(id));
        EXPECT_EQ(Saldo(1, "ENL"), Moeda(5));
        ExecutaTeste(QStringLiteral("update itemns set lop_id=null where itn_id=%1").arg(item));
        ExecutaTeste(QStringLiteral("delete from lotep where lop_id=%1").arg(lote));
        ++lote;
        ++id;
    }
    // A lot confirmed for the item's product lets the note move.
    Saida(id, "not_posicao='T'");
    const int item = Item(id, {.quant = 1, .mat = "ENL"});
    ExecutaTeste("insert into lotep(lop_id,mat_id,lop_situacao)values(7763,'ENL','C')");
    ExecutaTeste(QStringLiteral("update itemns set lop_id=7763 where itn_id=%1").arg(item));
    EXPECT_TRUE(NotaS::MovimentaNotaTransito(id));
    EXPECT_EQ(Saldo(1, "ENL"), Moeda(4));
    ExecutaTeste(QStringLiteral("update itemns set lop_id=null where itn_id=%1").arg(item));
    ExecutaTeste("delete from lotep where lop_id=7763");
}

TEST_F(EstoqueDaNota, TodasAsNotasEmTransitoDaLista) {
    Saida(7745, "not_posicao='T'");
    Saida(7746);
    Saida(7747, "not_posicao='T'");
    for (int id : {7745, 7746, 7747})
        Item(id, {.quant = 1, .mat = "ENJ"});
    DefineSaldo(1, "ENJ", 5);
    NotaS::MovimentarestoquedenotaemTRNSITO1Click({7745, 7746, 7747});
    EXPECT_EQ(Saldo(1, "ENJ"), Moeda(3));
    EXPECT_DOUBLE_EQ(Razao(7746, "ENJ"), 0);
    EXPECT_EQ(Numero("select count(*) from notas where not_id in (7745,7747) and not_posicao='S'"), 2);
}

TEST_F(EstoqueDaNota, LocalAlteradoOuLimpoSoAntesDeSair) {
    FormulariosRoteiro formularios;
    Nota(7750, "est_id=1");
    Item(7750, {.quant = 1, .mat = "ENK"});
    ExecutaTeste("update itemns set itn_reservado='S' where not_id=7750");

    // Changing to another place drops the reservations.
    EscolheLocal(formularios, "2");
    EXPECT_TRUE(NotaS::AlterarEstoquedeMovimentao1Click(7750));
    EXPECT_EQ(Numero("select est_id from notas where not_id=7750"), 2);
    EXPECT_TRUE(Nulo("select itn_reservado from itemns where not_id=7750"));

    // A cancelled choice changes nothing.
    EscolheLocal(formularios, {});
    EXPECT_FALSE(NotaS::AlterarEstoquedeMovimentao1Click(7750));
    EXPECT_EQ(Numero("select est_id from notas where not_id=7750"), 2);

    // Place 0 or -1 needs an administrator's authorization.
    AlteraNota(7750, "est_id=-1");
    {
        AutorizacaoAutomatica errada(false);
        Roteiro().EsperaMensagem("O estoque dessa nota não pode ser alterado.");
        Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        EXPECT_FALSE(NotaS::AlterarEstoquedeMovimentao1Click(7750));
    }
    {
        AutorizacaoAutomatica certa(true);
        Roteiro().EsperaMensagem("O estoque dessa nota não pode ser alterado.");
        EscolheLocal(formularios, "1");
        EXPECT_TRUE(NotaS::AlterarEstoquedeMovimentao1Click(7750));
    }
    EXPECT_EQ(Numero("select est_id from notas where not_id=7750"), 1);

    // Clearing asks the code unless the company is exempt.
    ExecutaTeste("update itemns set itn_reservado='S' where not_id=7750");
    {
        const InterruptorTeste semSenha("RegraLimpaEstoqueSemSenha", "11222333000181");
        EXPECT_TRUE(NotaS::LimparEstoquedeMovimentao1Click(7750));
    }
    EXPECT_EQ(Numero("select est_id from notas where not_id=7750"), 0);
    EXPECT_TRUE(Nulo("select itn_reservado from itemns where not_id=7750"));

    // A confirmed note is fixed, unless it is still in transit.
    Saida(7751);
    Roteiro().EsperaMensagem("Esta é uma nota confirmada e não pode ser alterada.");
    EXPECT_FALSE(NotaS::AlterarEstoquedeMovimentao1Click(7751));
    Roteiro().EsperaMensagem("Esta é uma nota confirmada e não pode ser alterada.");
    EXPECT_FALSE(NotaS::LimparEstoquedeMovimentao1Click(7751));
    AlteraNota(7751, "not_posicao='T'");
    EscolheLocal(formularios, "3");
    EXPECT_TRUE(NotaS::AlterarEstoquedeMovimentao1Click(7751));
    EXPECT_EQ(Numero("select est_id from notas where not_id=7751"), 3);
}

TEST_F(EstoqueDaNota, LocalDeOrcamentoConfirmadoEmOutraEstacaoFica) {
    FormulariosRoteiro formularios;
    SegundaEstacao b;
    const QString confirma =
        QStringLiteral("update notas set not_situacao='N',not_posicao='S' where not_id=7752");
    // Changed: the other workstation confirms the quote while the place is being chosen.
    Nota(7752, "est_id=1");
    Item(7752, {.quant = 1, .mat = "ENK"});
    ExecutaTeste("update itemns set itn_reservado='S' where not_id=7752");
    EscolheLocal(formularios, "2", [&] { b.Faz([&] { Bdfb->ExecSQL(confirma); }); });
    Roteiro().EsperaMensagem("Esta é uma nota confirmada e não pode ser alterada.");
    EXPECT_FALSE(NotaS::AlterarEstoquedeMovimentao1Click(7752));
    EXPECT_EQ(Numero("select est_id from notas where not_id=7752"), 1);
    EXPECT_EQ(TextoChar("select itn_reservado from itemns where not_id=7752"), "S");

    // Cleared: the same between the password and the write.
    AlteraNota(7752, "not_situacao='O',not_posicao=null");
    const InterruptorTeste semSenha("RegraLimpaEstoqueSemSenha", "11222333000181");
    // its transaction still open while this one writes
    b.AbertaAntesDaEscrita({confirma}, QStringLiteral("update notas"));
    Roteiro().EsperaMensagem("Esta é uma nota confirmada e não pode ser alterada.");
    EXPECT_FALSE(NotaS::LimparEstoquedeMovimentao1Click(7752));
    EXPECT_TRUE(b.Termina());
    EXPECT_EQ(Numero("select est_id from notas where not_id=7752"), 1);
    EXPECT_EQ(TextoChar("select itn_reservado from itemns where not_id=7752"), "S");
}

// Each guarded operation on a note's stock, through its own routine, records its authorization only with
// its write: done, one record; a wrong password, or the operation failing after the authorization, none,
// and the note as it was.
TEST_F(EstoqueDaNota, AutorizacaoRegistradaSoPelaOperacaoFeita) {
    FormulariosRoteiro formularios;
    constexpr int id = 7760;
    enum class Fim { Feita, SenhaErrada, Falhou };
    // After the messages of the operation itself, the refusal of a wrong password or the failure's.
    const auto fimEsperado = [](Fim fim) {
        if (fim == Fim::SenhaErrada) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        if (fim == Fim::Falhou) Roteiro().EsperaMensagem();
    };
    struct Operacao {
        OperacaoGuardada operacao;
        const char* nota;   // the note's columns before
        const char* tabela; // where its write fails
        const char* feita;  // the note as the operation leaves it
        std::function<void(Fim)> roda;
    };
    const Operacao operacoes[] = {
        {OperacaoGuardada::LimparEstoqueDaNota, "est_id=1", "ITEMNS", "est_id=0",
         [&](Fim fim) {
             fimEsperado(fim);
             NotaS::LimparEstoquedeMovimentao1Click(id);
         }},
        {OperacaoGuardada::AlterarEstoqueBloqueadoDaNota, "est_id=-1", "ITEMNS", "est_id=2",
         [&](Fim fim) {
             Roteiro().EsperaMensagem("O estoque dessa nota não pode ser alterado.");
             if (fim != Fim::SenhaErrada) EscolheLocal(formularios, "2");
             fimEsperado(fim);
             NotaS::AlterarEstoquedeMovimentao1Click(id);
         }},
        {OperacaoGuardada::ColocarNotaEmTransito, "not_situacao='N',not_posicao='S',est_id=1,p_id=8070",
         "NOTAS", "not_posicao='T'",
         [&](Fim fim) {
             Roteiro().EsperaMensagem("Nota sem fluxo de estoque.");
             fimEsperado(fim);
             NotaS::AuditaEstoqueNota(id);
         }},
    };
    for (const Operacao& o : operacoes) {
        const QString nome = NomeOperacao(o.operacao);
        for (const Fim fim : {Fim::SenhaErrada, Fim::Falhou, Fim::Feita}) {
            const std::string caso = nome.toStdString() + " / " + std::to_string(int(fim));
            ExecutaTeste("delete from autorizacao_operacao");
            ExecutaTeste(QStringLiteral("delete from itemns where not_id=%1").arg(id));
            ExecutaTeste(QStringLiteral("delete from notas where not_id=%1").arg(id));
            Nota(id, QString::fromUtf8(o.nota));
            Item(id, {.quant = 1, .mat = "ENK"});
            ExecutaTeste(QStringLiteral("update itemns set itn_reservado='S' where not_id=%1").arg(id));
            {
                AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
                std::optional<FalhaNaLinha> falha;
                if (fim == Fim::Falhou)
                    falha.emplace(QString::fromUtf8(o.tabela), 1, QStringLiteral("update"));
                o.roda(fim);
                EXPECT_EQ(administrador.operacoes, QStringList{nome}) << caso;
            }
            EXPECT_FALSE(Roteiro().Pendentes()) << caso;
            const bool feita = fim == Fim::Feita;
            EXPECT_EQ(Numero(QStringLiteral("select count(*) from notas where not_id=%1 and %2")
                                 .arg(id)
                                 .arg(QString::fromUtf8(o.feita))),
                      feita ? 1 : 0)
                << caso;
            EXPECT_EQ(
                Numero(QStringLiteral("select count(*) from autorizacao_operacao where auo_operacao='%1' "
                                      "and auo_motivo containing '%2'")
                           .arg(nome)
                           .arg(id)),
                feita ? 1 : 0)
                << caso;
            EXPECT_EQ(Numero("select count(*) from autorizacao_operacao"), feita ? 1 : 0) << caso;
        }
    }
}

} // namespace

// A return's confirmation against what is left of the notes it names: one sale or several, the other
// returns numbered before it, or confirmed by another workstation while it confirms.
#include "notes/devolucao_nota.h"
#include "tests/notes/confirmacao_apoio.h"
#include "tests/support/escrita_aberta.h"
#include "tests/support/segunda_estacao.h"

#include <vector>

namespace {

class DevolucaoConfirmada : public ConfirmacaoNota {
protected:
    void SetUp() override {
        ConfirmacaoNota::SetUp();
        ExecutaTeste("delete from notas_nfref where not_id between 7030 and 7099");
    }
    // The receivables of the returns confirmed here would hold the notes and the customer.
    void TearDown() override {
        ExecutaTeste("delete from conta_pr where not_id between 7030 and 7099");
        ConfirmacaoNota::TearDown();
    }

    // A sale of `unidades` of ENSP to customer 8090, authorised, numbered with its key.
    static void VendaAutorizada(int id, int unidades) {
        Nota(id, QStringLiteral("p_id=8090,not_situacao='N',not_status_xml=3,not_num=%1").arg(id));
        Item(id, {.quant = unidades, .prven = 50, .mat = "ENSP"});
    }
    // A return quote of `unidades` of ENSP naming the sales `vendas`.
    static void Devolucao(int id, double unidades, const std::vector<int>& vendas) {
        Nota(id, QStringLiteral("p_id=8090,not_es='E',not_tipo='DV',not_ct=108,fis_cfop=1202,not_vp=%1,"
                                "not_vtotal=%1")
                     .arg(unidades * 50));
        Item(id, {.quant = unidades, .prven = 50, .mat = "ENSP"});
        ExecutaTeste(QStringLiteral("update itemns set itn_cfop=1202 where not_id=%1").arg(id));
        CompletaEmissao(id);
        for (const int venda : vendas)
            ExecutaTeste(
                QStringLiteral("insert into notas_nfref(ref_id,not_id,ref_tipo,ref_id_doc)values((select "
                               "coalesce(max(ref_id),0)+1 from notas_nfref),%1,'NFE',%2)")
                    .arg(id)
                    .arg(venda));
    }
    // Confirmed (the offer to send declined), or refused with `recusa`.
    void Confirma(int id, const QString& recusa) {
        if (recusa.isEmpty())
            NaoTransmite();
        else
            Roteiro().EsperaMensagem(recusa);
        TfrmNotaS f;
        f.ConfirmaNota(id, false);
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        Roteiro().Limpa();
        EXPECT_EQ(Campo(id, "not_situacao"), recusa.isEmpty() ? "N" : "O");
        if (!recusa.isEmpty()) {
            EXPECT_TRUE(Nulo(QStringLiteral("select not_num from notas where not_id=%1").arg(id)));
            EXPECT_EQ(Campo(id, "not_maquina"), "");
        }
    }
};

// Another return of the sale numbered meanwhile: this one, filled while the units were still there, is
// refused in words before it is numbered.
TEST_F(ConfirmacaoNota, DevolucaoAlemDoQueRestaRecusadaAntesDeNumerar) {
    Nota(7345, "p_id=8090,not_situacao='N',not_status_xml=3,not_num=345");
    Item(7345, {.quant = 2, .prven = 50, .mat = "ENSP"});
    for (int devolucao : {7346, 7347}) {
        Nota(devolucao,
             "p_id=8090,not_es='E',not_tipo='DV',not_ct=108,fis_cfop=1202,not_vp=100,not_vtotal=100");
        Item(devolucao, {.quant = 2, .prven = 50, .mat = "ENSP"});
        ExecutaTeste(
            QStringLiteral("insert into notas_nfref(ref_id,not_id,ref_tipo,ref_id_doc)values((select "
                           "coalesce(max(ref_id),0)+1 from notas_nfref),%1,'NFE',7345)")
                .arg(devolucao));
    }
    AlteraNota(7346, "not_situacao='N',not_status_xml=3,not_num=346");
    Roteiro().EsperaMensagem(
        "Esta devolução leva 2 do ítem ENSP da nota 345, mas resta devolver 0 de 2: outras "
        "devoluções dessa nota já foram confirmadas.");
    TfrmNotaS f;
    f.ConfirmaNota(7347, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(7347, "not_situacao"), "O");
    EXPECT_TRUE(Nulo("select not_num from notas where not_id=7347"));
    EXPECT_EQ(Campo(7347, "not_maquina"), "");
}

// A return numbered and not sent (the offer to send declined) counts for the next return of the sale,
// confirmed after it or by another workstation while this one is past its first check: that one is refused
// in words naming what is left, nothing of it written, and the sale is held by neither afterwards.
TEST_F(ConfirmacaoNota, DuasEstacoesDevolucoesDaMesmaVendaNaoPassamDoQueFoiVendido) {
    const struct {
        const char* caso;
        int venda;
        bool durante; // the other workstation confirms the first return while this one tells the SVC
    } casos[] = {
        {"uma depois da outra", 7954, false},
        {"outra estação durante a confirmação", 7957, true},
    };
    SegundaEstacao b;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const int primeira = c.venda + 1, segunda = c.venda + 2;
        ExecutaTeste(QStringLiteral("delete from notas_nfref where not_id between %1 and %2")
                         .arg(c.venda)
                         .arg(segunda));
        // the sale of 3 units, authorised; each return takes 2 of them
        Nota(c.venda, QStringLiteral("p_id=8090,not_situacao='N',not_status_xml=3,not_num=%1").arg(c.venda));
        Item(c.venda, {.quant = 3, .prven = 50, .mat = "ENSP"});
        for (int devolucao : {primeira, segunda}) {
            Nota(devolucao,
                 "p_id=8090,not_es='E',not_tipo='DV',not_ct=108,fis_cfop=1202,not_vp=100,not_vtotal=100");
            Item(devolucao, {.quant = 2, .prven = 50, .mat = "ENSP"});
            ExecutaTeste(QStringLiteral("update itemns set itn_cfop=1202 where not_id=%1").arg(devolucao));
            CompletaEmissao(devolucao);
            ExecutaTeste(
                QStringLiteral("insert into notas_nfref(ref_id,not_id,ref_tipo,ref_id_doc)values((select "
                               "coalesce(max(ref_id),0)+1 from notas_nfref),%1,'NFE',%2)")
                    .arg(devolucao)
                    .arg(c.venda));
        }
        const QString recusa = QStringLiteral("Esta devolução leva 2 do ítem ENSP da nota %1, mas resta "
                                              "devolver 1 de 3: outras devoluções dessa nota já foram "
                                              "confirmadas.")
                                   .arg(c.venda);
        TfrmNotaS f;
        if (c.durante) {
            status_ = u'S';
            const QString svc = QStringLiteral("SVC - Sistema de Contingência ATIVO.");
            Roteiro().EsperaMensagem(svc);
            Roteiro().Durante([&b, primeira] {
                b.Faz([primeira] {
                    TfrmNotaS g;
                    g.ConfirmaNota(primeira, false);
                });
            });
            Roteiro().EsperaMensagem(svc);
            NaoTransmite();
        } else {
            NaoTransmite();
            f.ConfirmaNota(primeira, false);
        }
        Roteiro().EsperaMensagem(recusa);
        f.ConfirmaNota(segunda, false);
        status_ = u'N';
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Campo(primeira, "not_situacao"), "N");
        EXPECT_EQ(Campo(primeira, "not_status_xml"), "1");
        EXPECT_EQ(Campo(segunda, "not_situacao"), "O");
        EXPECT_TRUE(Nulo(QStringLiteral("select not_num from notas where not_id=%1").arg(segunda)));
        EXPECT_EQ(Contas(segunda), 0);
        EXPECT_EQ(Campo(segunda, "not_maquina"), "");
        // neither confirmation left the sale claimed
        EXPECT_TRUE(b.AtualizaSemEsperar(
            QStringLiteral("update notas set not_id=not_id where not_id=%1").arg(c.venda)));
    }
}
// Returns naming two sales of 3 units each, confirmed one after the other: a return takes from any of the
// sales it names, and no more than they sold in all, whatever the other returns took.
TEST_F(DevolucaoConfirmada, DevolucoesDeDuasVendasNaoPassamDoQueAsDuasVenderam) {
    struct Devolve {
        double unidades;
        std::vector<int> vendas; // 0 and 1: the case's two sales
        const char* recusa;      // empty: confirmed; %1 and %2 the sales' numbers
    };
    struct Caso {
        const char* nome;
        std::vector<Devolve> devolucoes;
    };
    const char* const DuasResta2 =
        "Esta devolução leva 4 do ítem ENSP das notas %1 e %2, mas resta devolver 2 "
        "de 6: outras devoluções dessas notas já foram confirmadas. Corrija a "
        "quantidade antes de confirmar.";
    const Caso casos[] = {
        {"duas de 4", {{4, {0, 1}, ""}, {4, {0, 1}, DuasResta2}}},
        {"uma de 7",
         {{7,
           {0, 1},
           "Esta devolução leva 7 do ítem ENSP das notas %1 e %2, mas resta devolver 6 de 6. "
           "Corrija a quantidade antes de confirmar."}}},
        {"duas de 3", {{3, {0, 1}, ""}, {3, {0, 1}, ""}}},
        // the return of both takes from the second what the first's own return left it without
        {"uma das duas depois de uma da primeira",
         {{3, {0}, ""},
          {3, {0, 1}, ""},
          {1,
           {1},
           "Esta devolução leva 1 do ítem ENSP da nota %2, mas resta devolver 0 de 3: outras devoluções "
           "dessa nota já foram confirmadas. Corrija a quantidade antes de confirmar."}}},
        {"uma de 4 e uma só da segunda",
         {{4, {0, 1}, ""},
          {2, {1}, ""},
          {1,
           {0},
           "Esta devolução leva 1 do ítem ENSP da nota %1, mas resta devolver 0 de 3: outras devoluções "
           "dessa nota já foram confirmadas. Corrija a quantidade antes de confirmar."}}},
    };
    int id = 7030;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int vendas[] = {id, id + 1};
        id += 2;
        for (const int venda : vendas)
            VendaAutorizada(venda, 3);
        for (const Devolve& d : c.devolucoes) {
            std::vector<int> nomeadas;
            for (const int v : d.vendas)
                nomeadas.push_back(vendas[v]);
            Devolucao(id, d.unidades, nomeadas);
            Confirma(id, QString::fromUtf8(d.recusa)
                             .replace(QStringLiteral("%1"), QString::number(vendas[0]))
                             .replace(QStringLiteral("%2"), QString::number(vendas[1])));
            ++id;
        }
    }
}

// What the window of a return's items offers of a sale: a return of both sales numbered before it takes
// from the other sale what it can, so this one still finds the rest.
TEST_F(DevolucaoConfirmada, NotaDeDuasVendasDeixaAOutraOQueAPrimeiraCobre) {
    VendaAutorizada(7070, 3);
    VendaAutorizada(7071, 3);
    Devolucao(7072, 4, {7070, 7071});
    Confirma(7072, {});
    Devolucao(7073, 0, {7070});
    ExecutaTeste("delete from itemns where not_id=7073");
    for (const int venda : {7070, 7071}) {
        const NotaDevolvida nota = LeNotaDevolvida(7073, venda);
        ASSERT_EQ(nota.recusa.toStdString(), "");
        ASSERT_EQ(nota.itens.size(), 1u);
        // 4 of the 6: at least 1 from each, the rest from the other
        EXPECT_EQ(nota.itens[0].devolvida, Moeda(1)) << venda;
        EXPECT_EQ(nota.itens[0].Restante(), Moeda(2)) << venda;
    }
}

// Another workstation confirms a return of both sales, its transaction still open (the notes claimed, the
// return numbered) while this one confirms another: this one waits for it; when it commits, this one is
// refused in words; when it is undone, this one goes through.
TEST_F(DevolucaoConfirmada, DuasEstacoesDevolucoesDeDuasVendasAoMesmoTempo) {
    const struct {
        const char* caso;
        bool confirma;
    } casos[] = {{"a outra confirmada", true}, {"a outra desfeita", false}};
    int id = 7080;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const int a = id, b = id + 1, outra = id + 2, esta = id + 3;
        id += 4;
        VendaAutorizada(a, 3);
        VendaAutorizada(b, 3);
        Devolucao(outra, 4, {a, b});
        Devolucao(esta, 4, {a, b});
        EscritaAberta confirmacao(
            {QStringLiteral("update notas set not_id=not_id where not_id=%1").arg(a),
             QStringLiteral("update notas set not_id=not_id where not_id=%1").arg(b),
             QStringLiteral("update notas set not_situacao='N',not_status_xml=1,not_num=%1 where not_id=%1")
                 .arg(outra)},
            QStringLiteral("update notas set not_id=not_id"), c.confirma);
        ASSERT_TRUE(confirmacao.Escrita()) << confirmacao.Falha().toStdString();
        Confirma(esta, c.confirma
                           ? QStringLiteral("Esta devolução leva 4 do ítem ENSP das notas %1 e %2, mas "
                                            "resta devolver 2 de 6: outras devoluções dessas notas já "
                                            "foram confirmadas. Corrija a quantidade antes de "
                                            "confirmar.")
                                 .arg(a)
                                 .arg(b)
                           : QString());
        confirmacao.Termina();
        EXPECT_TRUE(confirmacao.Esperada());
        EXPECT_EQ(Campo(outra, "not_situacao"), c.confirma ? "N" : "O");
    }
}

} // namespace

// Loose serial operations: ranges, the document check, each operation's rules, and a run that another
// workstation or a failing statement interrupts leaving nothing written.
#include "core/aborta.h"
#include "core/servicossistema.h"
#include "production/serie_avulsa.h"
#include "tests/production/serie_tela_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/segunda_estacao.h"

#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace {

using SerieAvulsa::Painel;

class SerieAvulsaTela : public SerieTela {
protected:
    static Painel P(QChar op, QChar serie, const QString& opcao = "Nota", const QString& doc = {}) {
        Painel p;
        p.opA = op;
        p.serieA = serie;
        p.mat_id = serie == u'C' ? "PLACA" : serie == u'P' ? "PROD1" : "HD";
        p.descricao = "X";
        p.comDocumento = SerieAvulsa::TemDocumento(op, serie, p.entrada);
        p.opcao = opcao;
        p.documento = doc;
        p.rotulo = SerieAvulsa::RotuloDocumento(opcao);
        return p;
    }
    // The result lines after the header (company band, title, rule, item, document, blank).
    static QStringList Resultado(const QStringList& stl) { return stl.mid(stl.indexOf("<hr>") + 4); }
};

TEST_F(SerieAvulsaTela, IntervaloLimitadoA10001SeriesSemRepetirLinhas) {
    QStringList memo;
    QString i = "1000", f = "11000";
    ASSERT_TRUE(SerieAvulsa::AdicionaIntervalo(i, f, memo));
    EXPECT_EQ(memo.size(), 10001);
    EXPECT_TRUE(i.isEmpty() && f.isEmpty());
    memo.clear();
    i = "1000";
    f = "11001";
    Roteiro().EsperaMensagem("Intervalo inválido.");
    EXPECT_FALSE(SerieAvulsa::AdicionaIntervalo(i, f, memo));
    EXPECT_TRUE(memo.isEmpty());
    for (int vez = 0; vez < 2; ++vez) {
        i = " 5 ";
        f = "7";
        ASSERT_TRUE(SerieAvulsa::AdicionaIntervalo(i, f, memo));
    }
    EXPECT_EQ(memo, QStringList({"5", "6", "7"}));
    i = "9";
    f.clear(); // a blank final is the initial one
    ASSERT_TRUE(SerieAvulsa::AdicionaIntervalo(i, f, memo));
    EXPECT_EQ(memo.last(), "9");
    struct Caso {
        const char *ini, *fim, *msg;
    };
    for (const Caso& c : {Caso{"0", "5", "NS inicial inválido."}, Caso{"5", "0", "NS final inválido."},
                          Caso{"8", "7", "Intervalo inválido."},
                          // only digits are a serial: these were read as 5, 15, 3 and 19
                          Caso{"N5", "7", "NS inicial inválido."}, Caso{"1,5", "20", "NS inicial inválido."},
                          Caso{"-3", "5", "NS inicial inválido."}, Caso{"5", "1e9", "NS final inválido."}}) {
        i = c.ini;
        f = c.fim;
        Roteiro().EsperaMensagem(c.msg);
        EXPECT_FALSE(SerieAvulsa::AdicionaIntervalo(i, f, memo)) << c.msg;
    }
}

TEST_F(SerieAvulsaTela, DocumentoConferidoPorOpcaoELado) {
    Nota(100, 101);
    ItemNota(1, 100, "PLACA");
    Nota(200, 200);
    ItemNota(2, 200, "PLACA");
    Nota(300, 510);
    InsereLote({.id = 60, .produto = "PROD1"});
    Prod(7000, "E");
    struct Caso {
        QChar op;
        QChar serie;
        const char* opcao;
        const char* doc;
        const char* mensagem; // null: accepted
    };
    const Caso casos[] = {
        {u'C', u'C', "Nota", "100", nullptr},
        {u'C', u'C', "Nota", "200", nullptr},
        {u'S', u'C', "Nota", "200", nullptr},
        {u'C', u'C', "Nota", "300", "Essa Nota não é de Entrada."},
        {u'S', u'C', "Nota", "100", "Essa Nota não é de Saída."},
        {u'C', u'C', "Nota", "0", "ID da Nota de Entrada inválido."},
        {u'S', u'C', "Produto", "x", "Nº Série do Produto de Saída inválido."},
        {u'C', u'C', "Nota", "999", "Nota de Entrada não existe."},
        {u'S', u'C', "Nota", "999", "Nota de Saída não existe."},
        {u'C', u'P', "Lote", "61", "Lote de Entrada não existe."},
        {u'C', u'C', "Lote", "60", "Esse Lote não é do ítem selecionado."},
        {u'C', u'P', "Lote", "60", nullptr},
        {u'S', u'C', "Produto", "7000", nullptr},
        {u'S', u'C', "Produto", "7001", "Nº Série do Produto de Saída não existe."},
        {u'C', u'C', "Avulso", "4", "Movimentação não existe."},
        {u'S', u'P', "Nota", "200", "Essa Nota não contem o ítem selecionado."},
    };
    for (const Caso& c : casos) {
        if (c.mensagem) Roteiro().EsperaMensagem(c.mensagem);
        std::optional<Autorizacao> autorizacao;
        EXPECT_EQ(SerieAvulsa::ConfereDocumento(P(c.op, c.serie, c.opcao, c.doc), autorizacao),
                  c.mensagem == nullptr)
            << c.op.toLatin1() << ' ' << c.opcao << ' ' << c.doc;
        EXPECT_FALSE(Roteiro().Pendentes()) << c.doc;
    }
}

// The authorization is recorded by the serials it let in, never by the check alone.
TEST_F(SerieAvulsaTela, NotaDeEntradaSemOItemPedeSenhaDoOperador) {
    ExecutaTeste("delete from autorizacao_operacao");
    const auto registros = [] {
        return ValorTeste("select count(*) from autorizacao_operacao where auo_operacao='Número de série "
                          "avulso de nota sem o item' and auo_motivo='Nota NOT_ID 100'")
            .toInt();
    };
    Nota(100, 101);
    {
        Roteiro().EsperaMensagem("Essa Nota não contem o ítem selecionado.");
        AutorizaAdministrador(false);
        std::optional<Autorizacao> autorizacao;
        EXPECT_FALSE(SerieAvulsa::ConfereDocumento(P(u'C', u'C', "Nota", "100"), autorizacao));
    }
    {
        // Authorized, then abandoned before any serial was written.
        Roteiro().EsperaMensagem("Essa Nota não contem o ítem selecionado.");
        AutorizaAdministrador();
        std::optional<Autorizacao> autorizacao;
        EXPECT_TRUE(SerieAvulsa::ConfereDocumento(P(u'C', u'C', "Nota", "100"), autorizacao));
    }
    EXPECT_EQ(registros(), 0);
    {
        Roteiro().EsperaMensagem("Essa Nota não contem o ítem selecionado.");
        AutorizaAdministrador();
        std::optional<Autorizacao> autorizacao;
        ASSERT_TRUE(SerieAvulsa::ConfereDocumento(P(u'C', u'C', "Nota", "100"), autorizacao));
        SerieAvulsa::Aplica(P(u'C', u'C', "Nota", "100"), {"70"});
    }
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(registros(), 1);
}

TEST_F(SerieAvulsaTela, CriacaoComNotaELinhasInvalidasOuRepetidas) {
    Nota(100, 101);
    ItemNota(1, 100, "PLACA");
    Comp(51, "E");
    const QStringList r =
        Resultado(SerieAvulsa::Aplica(P(u'C', u'C', "Nota", "100"), {"50", "51", "abc", "0"}));
    EXPECT_EQ(r, QStringList({"\"50\"  -> CRIADO", "O NS  \"51\"  ja existe e nao foi recriado.",
                              "NS \"abc\"  -> INVALIDO", "NS \"0\"  -> INVALIDO"}));
    EXPECT_EQ(EstadoComp(50), "E|N|100||");
}

// The typed document and serials read as a person types whole numbers in Brazil: "12.345" is twelve
// thousand three hundred and forty-five, never note 12; an exponent or a fraction is no number at all.
TEST_F(SerieAvulsaTela, DocumentoESeriesDigitadosComoNoBrasil) {
    Nota(100, 101);
    ItemNota(1, 100, "PLACA");
    Nota(12345, 101);
    ItemNota(2, 12345, "PLACA");
    const struct {
        const char* documento;
        const char* mensagem; // null: accepted
    } documentos[] = {
        {"12.345", nullptr},
        {" 12345 ", nullptr},
        {"1e2", "ID da Nota de Entrada inválido."},
        {"100,5", "ID da Nota de Entrada inválido."},
        {"12.34", "ID da Nota de Entrada inválido."},
    };
    for (const auto& d : documentos) {
        SCOPED_TRACE(d.documento);
        if (d.mensagem) Roteiro().EsperaMensagem(d.mensagem);
        std::optional<Autorizacao> autorizacao;
        EXPECT_EQ(SerieAvulsa::ConfereDocumento(P(u'C', u'C', "Nota", d.documento), autorizacao),
                  d.mensagem == nullptr);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    const QStringList r = Resultado(
        SerieAvulsa::Aplica(P(u'C', u'C', "Nota", "12.345"),
                            {"1e5", "7,5", "1.000", "0x10", "60", "12.345.678.901", "100.000.000.000.000"}));
    EXPECT_EQ(r, QStringList({"NS \"1e5\"  -> INVALIDO", "NS \"7,5\"  -> INVALIDO", "\"1000\"  -> CRIADO",
                              "NS \"0x10\"  -> INVALIDO", "\"60\"  -> CRIADO", "\"12345678901\"  -> CRIADO",
                              "NS \"100.000.000.000.000\"  -> INVALIDO"}));
    EXPECT_EQ(EstadoComp(12345678901LL), "E|N|12345||") << "além do int";
    EXPECT_EQ(EstadoComp(60), "E|N|12345||");
    EXPECT_EQ(EstadoComp(1000), "E|N|12345||");
    EXPECT_EQ(EstadoComp(100000), "-");
    EXPECT_EQ(EstadoComp(7), "-");
}

TEST_F(SerieAvulsaTela, FabricanteCriadoComHistoricoDoLote) {
    Executa("update materiais set mat_id='HD' where mat_pk=3");
    InsereLote({.id = 62, .produto = "HD"});
    const QStringList r = Resultado(SerieAvulsa::Aplica(P(u'C', u'F', "Lote", "62"), {" sn-x9 "}));
    EXPECT_EQ(r, QStringList({"\"SN-X9\"  -> CRIADO"}));
    EXPECT_EQ(EstadoFab("SN-X9"), "E");
    EXPECT_EQ(HistoricoFab("SN-X9"), "E3:62");
}

TEST_F(SerieAvulsaTela, SaidaDeSerieInexistenteCriaAvulsoESaiNumPasso) {
    Roteiro().RespondeSN(true, "O NS  \"80\"  não existe. Deseja criar avulso?");
    Roteiro().RespondeSN(false, "O NS  \"81\"  não existe. Deseja criar avulso?");
    const QStringList r = Resultado(SerieAvulsa::Aplica(P(u'S', u'C', "Nota"), {"80", "81"}));
    EXPECT_EQ(Roteiro().FocoDaPergunta("\"80\""), "Não");
    EXPECT_EQ(
        r, QStringList({"\"80\"  -> SAIDA CONFIRMADA", "O NS  \"81\"  não existe. Saida não Confirmada."}));
    // No document: loose exit without a link.
    EXPECT_EQ(EstadoComp(80), "A|A||A|");
    EXPECT_EQ(EstadoComp(81), "-");
    Roteiro().RespondeSN(true);
    SerieAvulsa::Aplica(P(u'S', u'F', "Avulso"), {"SN-Z"});
    EXPECT_EQ(EstadoFab("SN-Z"), "S");
    EXPECT_EQ(HistoricoFab("SN-Z"), "E8:-1 S8:0");
}

// A manufacturer serial is its text with its product: another product's unit of the same text is
// neither found, moved nor removed by this product's run.
TEST_F(SerieAvulsaTela, FabricanteDeOutroProdutoComOMesmoTextoFicaComoEsta) {
    InsereMaterial(6, "SSD", "OUTRO DISCO");
    Executa("update materiais set mat_ns='F' where mat_pk=6");
    Fab(1, "T1", "E", 6);
    Fab(2, "T2", "E", 6);
    Fab(3, "T2", "E");
    Fab(4, "T3", "S", 6);
    const auto doProduto = [](int mat_pk, const char* ns_id) {
        return Valor(
            QStringLiteral("select list(trim(ns_situacao)) from ns_fab where mat_pk=%1 and ns_id='%2'")
                .arg(mat_pk)
                .arg(QString::fromLatin1(ns_id)));
    };
    QStringList r = Resultado(SerieAvulsa::Aplica(P(u'A', u'F', "Avulso"), {"T1", "T2"}));
    EXPECT_EQ(r, QStringList({"O NS  \"T1\"  não existe. Exclusão não Confirmada.",
                              "\"T2\"  -> EXCLUSAO CONFIRMADA"}));
    EXPECT_EQ(doProduto(6, "T1"), "E");
    EXPECT_EQ(doProduto(6, "T2"), "E");
    EXPECT_EQ(doProduto(3, "T2"), "");
    r = Resultado(SerieAvulsa::Aplica(P(u'C', u'F', "Avulso"), {"T3"}));
    EXPECT_EQ(r, QStringList({"\"T3\"  -> CRIADO"}));
    EXPECT_EQ(doProduto(6, "T3"), "S");
    EXPECT_EQ(doProduto(3, "T3"), "E");
}

TEST_F(SerieAvulsaTela, RetornoEExclusaoConformeASituacao) {
    Comp(90, "O");
    Comp(91, "A", "A", "null", "A");
    Comp(92, "E");
    Comp(93, "E", "A", "null", "null", "null", 3);
    QStringList r = Resultado(SerieAvulsa::Aplica(P(u'A', u'C'), {"90", "93", "94"}));
    EXPECT_EQ(r, QStringList({"O NS  \"90\"  não está no estoque. Exclusão não Confirmada.",
                              "O NS  \"93\"  não é do ítem selecionado. Exclusão não Confirmada.",
                              "O NS  \"94\"  não existe. Exclusão não Confirmada."}));
    r = Resultado(SerieAvulsa::Aplica(P(u'R', u'C'), {"90", "91", "92"}));
    EXPECT_EQ(r,
              QStringList({"\"90\"  -> RETORNO CONFIRMADO (O ÌTEM ESTAVA NAO CONFORME E VOLTOU AO ESTOQUE)",
                           "\"91\"  -> RETORNO CONFIRMADO", "O NS  \"92\"  ainda não saiu."}));
    EXPECT_EQ(EstadoComp(90), "E|A|||");
    EXPECT_EQ(EstadoComp(91), "E|A|||");
}

TEST_F(SerieAvulsaTela, ExclusaoDeComponenteLevaSeusVinculosDeLote) {
    InsereLote({.id = 63, .produto = "PROD1"});
    Comp(95, "E");
    Executa("insert into ns_lote(nsc_id,lop_id) values(95,63)");
    const QStringList r = Resultado(SerieAvulsa::Aplica(P(u'A', u'C'), {"95"}));
    EXPECT_EQ(r, QStringList({"\"95\"  -> EXCLUSAO CONFIRMADA"}));
    EXPECT_EQ(Contagem("select count(*) from ns_lote"), 0);
    EXPECT_EQ(EstadoComp(95), "-");
}

TEST_F(SerieAvulsaTela, ProdutoComComponentesNaoSaiDoCadastroNemMudaEntradaParaNota) {
    InsereLote({.id = 64, .produto = "PROD1"});
    Nota(100, 101);
    ItemNota(1, 100, "PROD1");
    Prod(8000, "E", "L", "64");
    Comp(96, "L", "A", "null", "L", "8000");
    Executa("insert into ns_prod_teste(nsp_id,lop_id) values(8000,64)");
    EXPECT_EQ(Resultado(SerieAvulsa::Aplica(P(u'A', u'P'), {"8000"})),
              QStringList({"O NS  \"8000\"  tem componentes ligados a ele. Exclusão não Confirmada."}));
    EXPECT_EQ(Resultado(SerieAvulsa::Aplica(P(u'1', u'P', "Nota", "100"), {"8000"})),
              QStringList({"O NS  \"8000\"  tem componentes ligados a ele. Alteracao não Confirmada."}));
    EXPECT_EQ(Resultado(SerieAvulsa::Aplica(P(u'1', u'P', "Lote", "64"), {"8000"})),
              QStringList({"\"8000\"  -> ALTERACAO CONFIRMADA"}));
    Executa("update ns_comp set nsc_s=null,ln_id_s=null,ns_situacao='E'");
    EXPECT_EQ(Resultado(SerieAvulsa::Aplica(P(u'A', u'P'), {"8000"})),
              QStringList({"\"8000\"  -> EXCLUSAO CONFIRMADA"}));
    // Its quality record stays.
    EXPECT_EQ(Contagem("select count(*) from ns_prod_teste where nsp_id=8000"), 1);
}

TEST_F(SerieAvulsaTela, AlteracaoDeSaidaSoDeQuemSaiu) {
    Nota(300, 510);
    ItemNota(1, 300, "PLACA");
    Comp(97, "A", "A", "null", "A");
    Comp(98, "E");
    EXPECT_EQ(Resultado(SerieAvulsa::Aplica(P(u'2', u'C', "Nota", "300"), {"97", "98"})),
              QStringList({"\"97\"  -> ALTERACAO CONFIRMADA", "O NS  \"98\"  ainda não saiu."}));
    EXPECT_EQ(EstadoComp(97), "A|A||N|300");
}

TEST_F(SerieAvulsaTela, SerieQueOutraEstacaoTirouDesfazOLoteInteiroDuasEstacoes) {
    for (int i = 1; i <= 3; ++i)
        Comp(100 + i, "E");
    SegundaEstacao b;
    b.AntesDaEscrita([] { SerieAvulsa::Aplica(P(u'S', u'C'), {"103"}); });
    Roteiro().EsperaMensagem("O NS 103 foi alterado em outra estação");
    EXPECT_THROW(SerieAvulsa::Aplica(P(u'S', u'C'), {"101", "102", "103"}), AbortaSilencioso);
    EXPECT_EQ(EstadoComp(101), "E|A|||");
    EXPECT_EQ(EstadoComp(102), "E|A|||");
    EXPECT_EQ(EstadoComp(103), "A|A||A|");
}

TEST_F(SerieAvulsaTela, FalhaNoMeioNaoDeixaNadaGravado) {
    for (int i = 1; i <= 3; ++i)
        Comp(110 + i, "E");
    {
        FalhaNaLinha falha("ns_comp", 2, "update");
        Roteiro().EsperaMensagem();
        EXPECT_THROW(SerieAvulsa::Aplica(P(u'S', u'C'), {"111", "112", "113"}), AbortaSilencioso);
    }
    EXPECT_EQ(Contagem("select count(*) from ns_comp where ns_situacao='E'"), 3);
}

// Two workstations creating one manufacturer serial by hand: the one that read it missing before the other
// created it is told, and writes nothing (both used to create it, and every routine then said "não existe").
// Another product's serial of the same text is no obstacle.
TEST_F(SerieAvulsaTela, FabricanteCriadoEmOutraEstacaoNaoSeRepete) {
    InsereMaterial(6, "SSD", "OUTRO DISCO");
    Executa("update materiais set mat_ns='F' where mat_pk=6");
    Fab(9, "SN-D", "E", 6);
    SegundaEstacao b;
    b.AntesDaEscrita([] { SerieAvulsa::Aplica(P(u'C', u'F', "Avulso"), {"SN-D"}); });
    Roteiro().EsperaMensagem(QStringLiteral(
        "O NS SN-D foi criado em outra estação enquanto a operação era feita.\rNada foi gravado."));
    EXPECT_THROW(SerieAvulsa::Aplica(P(u'C', u'F', "Avulso"), {"SN-D", "SN-E"}), AbortaSilencioso);
    EXPECT_EQ(Contagem("select count(*) from ns_fab where ns_id='SN-D' and mat_pk=3"), 1);
    EXPECT_EQ(Contagem("select count(*) from ns_fab where ns_id='SN-E'"), 0);
    EXPECT_EQ(Contagem("select count(*) from ns_fab_mov m join ns_fab f on f.ns_pk=m.ns_pk where "
                       "f.ns_id='SN-D' and f.mat_pk=3"),
              1);
}

// The database keeps one unit in stock per text and product, whoever writes it; a unit that left may
// repeat it (an older version stored a returning unit as a row of its own).
TEST_F(SerieAvulsaTela, BancoRecusaFabricanteRepetidoEmEstoque) {
    Fab(1, "SN-U", "S");
    Fab(2, "SN-U", "S");
    Fab(3, "SN-U", "E");
    for (const char* situacao : {"E", "0E", "ES", "SE"}) {
        SCOPED_TRACE(situacao);
        QSqlQuery q(BancoTeste().FDCon);
        EXPECT_FALSE(q.exec(QStringLiteral("insert into ns_fab(ns_pk,mat_pk,ns_id,ns_situacao,ns_defeito) "
                                           "values(4,3,'SN-U','%1','N')")
                                .arg(QLatin1String(situacao))));
        EXPECT_TRUE(q.lastError().text().contains(QStringLiteral("UN_NS_FAB_SERIE")));
    }
    Fab(4, "SN-U", "S");
    Fab(5, "SN-U", "E", 2); // another product's
    EXPECT_EQ(Contagem("select count(*) from ns_fab where ns_id='SN-U'"), 5);
}

} // namespace

// Serial numbers of a note: the unit-by-unit check of both sides and the list menu item.
#include "core/varglobal.h"
#include "notes/nota_series.h"
#include "production/frmserie1.h"
#include "tests/notes/formularios_valores.h"
#include "tests/notes/series_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

namespace {

class SeriesNota : public BancoSeriesNota {
protected:
    void SetUp() override {
        BancoSeriesNota::SetUp();
        ProdutoSerie("ENSP", "P");
        ProdutoSerie("ENSC", "C");
        ProdutoSerie("ENSF", "F");
        ProdutoSerie("ENSN", "N");
    }
};

TEST_F(SeriesNota, SaidaConfereUnidadesComSeries) {
    // serials linked to an exit of 3 units: exact, short, surplus
    const struct {
        int id, series;
        bool resultado, sobra;
    } casos[] = {{7930, 3, true, false}, {7931, 2, false, false}, {7932, 4, false, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.series);
        Nota(c.id);
        Item(c.id, {.quant = 3, .prven = 10, .mat = "ENSP"});
        Item(c.id, {.quant = 5, .prven = 1, .idx = 2, .mat = "ENSN"});
        for (int i = 0; i < c.series; ++i)
            SerieProduto("ENSP", c.id, true);
        if (c.sobra)
            Roteiro().EsperaMensagem("Números de Série do ítem ENSP sobrando.\r\rConfira a definição");
        EXPECT_EQ(NotaS::ConfereNumerosSerieNota(c.id, u'S'), c.resultado);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(SeriesSaida(c.id), c.series);
    }
}

TEST_F(SeriesNota, SaidaDesvinculaSeriesDeItemRemovido) {
    Nota(7933);
    Item(7933, {.quant = 1, .prven = 10, .mat = "ENSP"});
    SerieProduto("ENSP", 7933, true);
    const int c1 = SerieComponente("ENSC", 7933, true);
    const int c2 = SerieComponente("ENSC", 7933, true);
    Roteiro().EsperaMensagem(
        QStringLiteral("O NS %1 do ítem ENSC foi desvinculado dessa nota pois estava sobrando.").arg(c1));
    Roteiro().EsperaMensagem(QStringLiteral("O NS %1 do ítem ENSC foi desvinculado").arg(c2));
    EXPECT_TRUE(NotaS::ConfereNumerosSerieNota(7933, u'S'));
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select count(*) from ns_comp where ns_situacao='E' and nsc_s is null and "
                                  "ln_id_s is null and nsc_id in (%1,%2)")
                       .arg(c1)
                       .arg(c2))
            .toInt(),
        2);
    EXPECT_EQ(SeriesSaida(7933), 1);
}

TEST_F(SeriesNota, SaidaComFabricanteDeItemRemovidoParaNaHora) {
    Nota(7934);
    SerieFabricante("ENSF", 7934, true);
    Roteiro().EsperaMensagem(
        "Atenção. O ítem  \"ENSF\"  foi removido dessa nota, mas tinha Números de Série");
    EXPECT_FALSE(NotaS::ConfereNumerosSerieNota(7934, u'S'));
}

TEST_F(SeriesNota, EntradaCobreLinhasNaOrdem) {
    Nota(7935, "not_es='E',not_ct=101,fis_cfop=1102");
    Item(7935, {.quant = 1, .prven = 10, .mat = "ENSP"});
    Item(7935, {.quant = 2, .prven = 10, .idx = 2, .mat = "ENSP"});
    for (int i = 0; i < 3; ++i)
        SerieProduto("ENSP", 7935, false);
    EXPECT_TRUE(NotaS::ConfereNumerosSerieNota(7935, u'E'));
    SerieFabricante("ENSC", 7935, false);
    Roteiro().EsperaMensagem("Atenção. O ítem  \"ENSC\"  foi removido dessa nota");
    EXPECT_FALSE(NotaS::ConfereNumerosSerieNota(7935, u'E'));
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(SeriesNota, QuantidadeFracionadaNuncaConfere) {
    Nota(7936);
    Item(7936, {.quant = 1.5, .prven = 10, .mat = "ENSP"});
    SerieProduto("ENSP", 7936, true);
    EXPECT_FALSE(NotaS::ConfereNumerosSerieNota(7936, u'S'));
}

TEST_F(SeriesNota, MenuDeNotaConfirmadaSoLista) {
    Nota(7937, "not_situacao='N',not_posicao='S'");
    int listadas = 0;
    const auto antes = RelNumerosSerieNota;
    RelNumerosSerieNota = [&](int id) { listadas += id == 7937; };
    NotaS::DefinirNmerosdeSrie1Click(7937, TipoListaNotas::Notas);
    Roteiro().EsperaMensagem("Esta é uma nota já confirmada.");
    NotaS::DefinirNmerosdeSrie1Click(7937, TipoListaNotas::Orcamentos);
    Direitos.fill(u'N');
    Roteiro().EsperaMensagem(MsgSemAcesso);
    NotaS::DefinirNmerosdeSrie1Click(7937, TipoListaNotas::Notas);
    RelNumerosSerieNota = antes;
    EXPECT_EQ(listadas, 1);
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(SeriesNota, MenuAbreADefinicaoPeloTipoDaOperacao) {
    const struct {
        int id, ct;
        QString es;
        QChar ent_sai, sit_i, sit_f;
    } casos[] = {{7938, 203, "S", u'S', u'E', u'N'}, {7939, 101, "E", u'E', u' ', u'0'}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ct);
        Nota(c.id, QStringLiteral("not_ct=%1,not_es='%2'").arg(c.ct).arg(c.es));
        Item(c.id, {.quant = 1, .prven = 10, .mat = "ENSP"});
        FormulariosRoteiro formularios;
        DocumentoNS aberto;
        formularios.Espera([&](QDialog& f) {
            if (auto* t = qobject_cast<TfrmNSerie1*>(&f)) aberto = t->Documento();
            return int(QDialog::Rejected);
        });
        NotaS::DefinirNmerosdeSrie1Click(c.id, TipoListaNotas::Orcamentos);
        EXPECT_EQ(aberto.not_id, c.id);
        EXPECT_EQ(aberto.ent_sai, c.ent_sai);
        EXPECT_EQ(aberto.ns_sit_i, c.sit_i);
        EXPECT_EQ(aberto.ns_sit_f, c.sit_f);
        EXPECT_FALSE(aberto.soconsulta);
    }
}

} // namespace

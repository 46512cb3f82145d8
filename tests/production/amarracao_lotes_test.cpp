// Serials built into a lot's product serials: the binding file (checked whole, a bad line binding
// nothing), a component serial replaced by another of the same material, and the binding screen's
// opener with its list of one entry per serial-controlled unit.
#include "core/bdfb.h"
#include "core/formularios.h"
#include "core/varglobal.h"
#include "production/frmnseriea1.h"
#include "production/lotes_amarracao.h"
#include "tests/production/lotes_apoio.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QDialog>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Each test starts from the same lot 100, with its product serials 1001-1003 and a small stock of
// component serials, and drives the production code against those rows. The dialogs a call will
// raise are scripted first, in the order they appear; then the call runs, and its return value and
// the rows left in ns_comp are checked. A refused call must leave ns_comp as it was, which is why
// most refusals are followed by a query.
class AmarracaoLotes : public TesteLotes {
protected:
    AmarracaoLotes() : TesteLotes(QStringLiteral("AMARRA"), ComDireitos) {}
    void SetUp() override {
        TesteLotes::SetUp();
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(2, "C1", "PLACA");
        InsereMaterial(3, "C2", "GABINETE");
        Executa("update materiais set mat_ns='P' where mat_pk=1");
        Executa("update materiais set mat_ns='C' where mat_pk in(2,3)");
        // Lot 100 of 3 PROD1 with one C1 each; free C1 serials 501-506, a free C2 601, a bound C1 507.
        InsereLote({100, "C", "2024-05-20 09:00:00", "PROD1", 3});
        InsereItemLote(90001, 100, "C1", 1);
        // nsp_e='L' with ln_id_e=100 is what ties a product serial to the lot. Three rows match
        // the lot's quantity of 3, and deleting them is how later tests get a lot without product
        // serials.
        for (int p : {1001, 1002, 1003})
            Executa(QStringLiteral("insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao) "
                                   "values(%1,1,'L',100,'E')")
                        .arg(p));
        for (int c : {501, 502, 503, 504, 505, 506})
            Componente(c, 2, "null", "E");
        Componente(601, 3, "null", "E");
        // 507 has the right material but is already in machine 1003, so it serves as the serial
        // that can be neither bound nor used as a substitute.
        Componente(507, 2, "1003", "L");
    }
    void TearDown() override {
        // The interceptor set by the opening test captures a local map by reference, so it has to
        // be removed before another form can open and write to a map that is gone.
        InstalaInterceptadorFormularios({});
        TesteLotes::TearDown();
    }
    // The substitution test reads lotep_substituicao without a where clause, so a row left from an
    // earlier run would spoil its single expected value.
    void LimpaTabelas() override { Executa("delete from lotep_substituicao"); }
    // maquina goes into the SQL as it stands: "null" leaves both nsc_s and ln_id_s null, while
    // "1003" gives nsc_s='L' and ln_id_s=1003. The two columns are therefore set or empty
    // together.
    static void Componente(int nsc, int mat_pk, const char* maquina, const char* situacao) {
        Executa(QStringLiteral("insert into ns_comp(nsc_id,mat_pk,nsc_s,ln_id_s,ns_situacao) "
                               "values(%1,%2,%3,%4,'%5')")
                    .arg(nsc)
                    .arg(mat_pk)
                    .arg(QLatin1String(maquina) == u"null" ? QStringLiteral("null") : QStringLiteral("'L'"))
                    .arg(QLatin1String(maquina))
                    .arg(QLatin1String(situacao)));
    }
    // The file's line: the machine in positions 1-16, the component in 17-32.
    static QString Linha(const QString& maquina, const QString& componente) {
        // leftJustified pads but does not cut, so a serial longer than 16 characters would push
        // the component out of its columns. The closing "xx" puts text beyond position 32 that
        // must not end up in the component serial.
        return maquina.leftJustified(16, u' ') + componente.leftJustified(16, u' ') + QStringLiteral("xx");
    }
    // 507 is left out because SetUp binds it; zero then means that the file under test bound
    // nothing.
    static int Ligados() {
        return Contagem("select count(*) from ns_comp where nsc_s='L' and ns_situacao='L' and nsc_id<>507");
    }
};

TEST_F(AmarracaoLotes, ArquivoInteiroVinculaCadaComponenteASuaMaquina) {
    // The lot number in the header has leading blanks here and is still accepted as 100.
    Roteiro().EsperaMensagem("Arquivo carregado.");
    EXPECT_TRUE(CarregaArquivoAmarracao(
        100, {QStringLiteral("   100"), Linha("1001", "501"), Linha("1001", "502"), Linha("1002", "503")}));
    EXPECT_EQ(Valor("select list(cast(nsc_id as integer)||':'||cast(ln_id_s as integer)) from (select * from "
                    "ns_comp where nsc_s='L' and nsc_id<>507 order by nsc_id)"),
              "501:1001,502:1001,503:1002");
}

TEST_F(AmarracaoLotes, ArquivoComLinhaRuimNadaVincula) {
    struct Caso {
        const char* nome;
        QString linha;
        const char* mensagem;
    } casos[] = {
        {"já ligado", Linha("1002", "507"),
         "O numero de série 507 não foi vinculada á máquina 1002 porque não está no "
         "estoque."},
        {"inexistente", Linha("1002", "999"), "porque não está no estoque."},
        {"repetido", Linha("1002", "501"), "porque não está no estoque."},
        {"fora da estrutura", Linha("1002", "601"),
         "porque é do ítem \"C2\" e este não faz parte a estrutura"},
        {"letras", Linha("1002", "ABC"), "porque não está no estoque."},
    };
    // Every file opens with the good pair 1001/501, so a count of zero shows that the bad second
    // line also held back the valid first one. It also leaves 501 free for the next case. In the
    // repeated case 501 is in stock in the table, but its earlier use in the same file makes it
    // unavailable.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        EXPECT_FALSE(CarregaArquivoAmarracao(100, {QStringLiteral("100"), Linha("1001", "501"), c.linha}));
        EXPECT_TRUE(Roteiro().Mensagens().last().contains(QStringLiteral("Arquivo não carregado")));
        EXPECT_EQ(Ligados(), 0);
    }
}

TEST_F(AmarracaoLotes, ArquivoRecusadoAntesDeLer) {
    // One line: nothing at all.
    EXPECT_FALSE(CarregaArquivoAmarracao(100, {QStringLiteral("100")}));
    Roteiro().EsperaMensagem("Esse arquivo não é desse lote.");
    // 1000 begins with 100, so this header is refused only if the whole number is compared, not a
    // prefix.
    EXPECT_FALSE(CarregaArquivoAmarracao(100, {QStringLiteral("1000"), Linha("1001", "501")}));
    Roteiro().EsperaMensagem("A seguintes máquinas não existem ou não estão vinculadas a esse lote:\r9999");
    EXPECT_FALSE(
        CarregaArquivoAmarracao(100, {QStringLiteral("100"), Linha("1001", "501"), Linha("9999", "502")}));
    Roteiro().EsperaMensagem("3");
    Roteiro().EsperaMensagem("4");
    Roteiro().EsperaMensagem("Número de máquinas do arquivo maior que do lote.");
    EXPECT_FALSE(CarregaArquivoAmarracao(
        100, {QStringLiteral("100"), Linha("1001", "501"), Linha("9998", "502"), Linha("9999", "503")}));
    EXPECT_EQ(Ligados(), 0);
}

TEST_F(AmarracaoLotes, ComponenteTomadoPorOutraEstacaoNadaVincula) {
    SegundaEstacao b;
    // The hook takes 502 out of stock just before the write, after the file has been found good.
    // 501 comes first in the file, so the zero count below also requires its binding to be undone.
    b.AntesDaEscrita(
        [] { Bdfb->ExecSQL(QStringLiteral("update ns_comp set ns_situacao='N' where nsc_id=502")); });
    Roteiro().EsperaMensagem("O numero de série 502 saiu do estoque em outra estação.");
    EXPECT_FALSE(
        CarregaArquivoAmarracao(100, {QStringLiteral("100"), Linha("1001", "501"), Linha("1002", "502")}));
    EXPECT_EQ(Ligados(), 0);
}

TEST_F(AmarracaoLotes, SubstituicaoDeComponenteDoMesmoMaterial) {
    Componente(511, 2, "1001", "L");
    // Scripts the dialogs shared by the runs that find 511: the lot's machines, the serial to
    // replace, the machine searched, the match and the substitute. The blanks around 511 must be
    // trimmed for it to be found, and the search stops at 1001, the first machine.
    const auto inicio = [](const char* substituto) {
        Roteiro().EsperaMensagem("1001\r1002\r1003");
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, " 511 ", "a ser substituido:");
        Roteiro().EsperaMensagem("1001");
        Roteiro().EsperaMensagem("Produto 1001\rmat_id_ns C1\rComponente");
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QString::fromUtf8(substituto), "substituto:");
    };
    // 601 is free, so it gets as far as having its material shown, and is refused because C2
    // differs from C1.
    inicio("601");
    Roteiro().EsperaMensagem("mat_id_ns_subs C2\rComponente");
    Roteiro().EsperaMensagem("O código do NS substituto é diferente.");
    EXPECT_FALSE(SubstituiNumeroSerieLote(100));
    // 507 is of the right material but bound to 1003, so it is refused before any material is
    // shown.
    inicio("507");
    Roteiro().EsperaMensagem("O NS \"507\" não disponível para a substituição.");
    EXPECT_FALSE(SubstituiNumeroSerieLote(100));
    EXPECT_EQ(Valor("select cast(ln_id_s as integer) from ns_comp where nsc_id=511"), "1001");

    inicio("502");
    Roteiro().EsperaMensagem("mat_id_ns_subs C1\rComponente");
    Roteiro().EsperaMensagem("A troca pode ser feita.");
    EXPECT_TRUE(SubstituiNumeroSerieLote(100));
    // The replaced serial returns to stock with no machine. Concatenating a null gives null in
    // SQL, hence the coalesce to '-': 'E' plus two empty columns reads "E--".
    EXPECT_EQ(Valor("select trim(ns_situacao)||coalesce(nsc_s,'-')||coalesce(cast(ln_id_s as integer),'-') "
                    "from ns_comp "
                    "where nsc_id=511"),
              "E--");
    EXPECT_EQ(
        Valor("select trim(ns_situacao)||nsc_s||cast(ln_id_s as integer) from ns_comp where nsc_id=502"),
        "LL1001");
    // Read in pieces: lot 100, materials C1 and C1, old serial 511, a slash, new serial 502, user
    // 9001.
    EXPECT_EQ(
        Valor("select lop_id||mat_id||mat_id_subs||ns_id||'/'||ns_id_subs||usu_id from lotep_substituicao"),
        "100C1C1511/5029001");

    // Not found in any machine.
    Roteiro().EsperaMensagem("1001\r1002\r1003");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "XYZ", "a ser substituido:");
    // With no match, all three machines are searched, and each one shows its message.
    for (const char* p : {"1001", "1002", "1003"})
        Roteiro().EsperaMensagem(QString::fromUtf8(p));
    Roteiro().EsperaMensagem("O NS \"XYZ\" não foi encontrado no lote.");
    EXPECT_FALSE(SubstituiNumeroSerieLote(100));

    // A lot without product serials.
    Executa("delete from ns_prod");
    // The machine list still comes up first, but with no product serials left it is scripted
    // without a text.
    Roteiro().EsperaMensagem();
    Roteiro().EsperaMensagem("Este lote não é controlado por número de série.");
    EXPECT_FALSE(SubstituiNumeroSerieLote(100));
}

TEST_F(AmarracaoLotes, AberturaDaAmarracaoPassaAsEntradas) {
    RegistraFormulario(QStringLiteral("TfrmNSerieA1"), [] { return std::make_unique<TfrmNSerieA1>(); });
    QVariantMap visto;
    // The screen gets the lot as the opener read it, before it shows.
    InstalaInterceptadorFormularios([&](QDialog& d, const QString&) {
        auto* f = qobject_cast<TfrmNSerieA1*>(&d);
        // Any other dialog is rejected and leaves the map empty, so the checks below cannot pass
        // on the wrong form.
        if (!f) return int(QDialog::Rejected);
        for (const char* p : {"lop_id", "TLIMITADA"})
            visto[QLatin1String(p)] = d.property(p);
        visto["nsp_id_list"] = f->a.nsp_id_list;
        visto["ilpMat"] = f->a.ilpMat;
        visto["ilpQuant"] = f->a.ilpQuant;
        visto["lbx"] = f->a.vagas;
        visto["TLIMITADA_tela"] = f->TLIMITADA;
        return int(QDialog::Accepted);
    });
    // This update covers all items of the lot, so it must run before C2 is added; otherwise C2
    // would also get quantity 2.
    Executa("update itemlp set ilp_quant=2 where lop_id=100");
    InsereItemLote(90002, 100, "C2", 1);
    AbreAmarracaoNS(100, u'S');
    EXPECT_EQ(visto.value("lop_id").toInt(), 100);
    EXPECT_EQ(visto.value("nsp_id_list").toStringList(), QStringList({"1001", "1002", "1003"}));
    EXPECT_EQ(visto.value("ilpMat").toStringList(), QStringList({"C1", "C2"}));
    EXPECT_EQ(visto.value("ilpQuant").toStringList(), QStringList({"2", "1"}));
    EXPECT_EQ(visto.value("TLIMITADA").toString(), "S");
    EXPECT_EQ(visto.value("TLIMITADA_tela").toString(), "S");
    const QStringList lbx = visto.value("lbx").toStringList();
    // C1 with 2 units and C2 with 1 give three entries. The assertion stops the test here on a
    // wrong size, before lbx[0] is read.
    ASSERT_EQ(lbx.size(), 3) << "uma entrada por unidade";
    // The description is filled with dots to 50 characters: 5 for PLACA plus 45.
    EXPECT_EQ(lbx[0],
              QStringLiteral("C1                   - PLACA") + QString(45, u'.') + QStringLiteral(" - C -."));

    // Emptying the map first makes isEmpty prove that no form opened. A quantity of 1.5 cannot
    // become one entry per unit, so the opener stops with a message.
    visto.clear();
    Executa("update itemlp set ilp_quant=1.5 where mat_id='C1'");
    Roteiro().EsperaMensagem("O ítem C1 é controlado por número de série e está com quantidade fracionária");
    AbreAmarracaoNS(100, u'N');
    EXPECT_TRUE(visto.isEmpty());

    // Without product serials nothing opens.
    Executa("update itemlp set ilp_quant=1 where mat_id='C1'");
    // C1 is back to a whole quantity, so the lack of product serials is the only thing left to
    // stop the opening.
    Executa("delete from ns_prod");
    AbreAmarracaoNS(100, u'N');
    EXPECT_TRUE(visto.isEmpty());
}

} // namespace

// A return takes its items from the note it gives back, in the proportion returned: notes 7330 to 7353,
// persons 8025 and 8026, products "TNDEV…".
#include "notes/devolucao_nota.h"
#include "notes/frmdevolucao.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmreferencias.h"
#include "notes/notas_itens_totais.h"
#include "taxrules/cfop.h"

#include "core/aborta.h"
#include "core/dialogos_qt_apoio.h"
#include "core/formularios.h"
#include "core/moeda.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/xml_nota.h"
#include "tests/notes/editor_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>

namespace {

constexpr int Venda = 7330;
constexpr int Compra = 7340;

RespostaDialogo Digitado(double valor) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = valor;
    return r;
}

// The sale's access key, its check digit worked out.
QString ChaveVenda() {
    const QString base = QStringLiteral("2924051144477700016155001000000501100000501");
    return base + QString::number(DigitoChaveAcesso(base));
}

class DevolucaoNota : public BancoEditor {
protected:
    void SetUp() override {
        BancoEditor::SetUp();
        ExecutaTeste("delete from notas_nfref where not_id between 7330 and 7349");
        Pessoa(8025, "CLIENTE DA DEVOLUCAO");
        Pessoa(8026, "FORNECEDOR DA DEVOLUCAO");
    }

    // Our sale of 20/05/2024 inside Bahia to a contributor, authorised: 5 units at R$ 100,00 of goods bought
    // under substitution (CFOP 5403, CST 010), an unconditional discount of R$ 33,33 on the note. Its
    // figures, worked out by hand:
    //   goods 5 × 100,00 = 500,00;
    //   ICMS base 500,00 − 33,33 = 466,67 (LC 87/1996 art. 13 §1º II "a": the unconditional discount is out);
    //   ICMS 466,67 × 20,5 % = 95,67 (Lei BA 7.014/1996 art. 15 I, 20,5 % from 07/02/2024);
    //   ST base 466,67 × 1,40 = 653,34 (LC 87/1996 art. 8º II, an MVA of 40 %);
    //   ST 653,34 × 20,5 % − 95,67 = 38,26 (LC 87/1996 art. 8º §5º);
    //   note total 500,00 − 33,33 + 38,26 = 504,93 (MOC NF-e 4.00, W16 vNF).
    static void VendaComDescontoESt() {
        Nota(Venda, "not_situacao='N',not_status_xml=3,not_tipo='V',not_ct=203,fis_cfop=5403,p_id=8025,"
                    "not_num=501,not_desconto=33.33,not_vp=500,not_vtotal=504.93,not_chave_nfe='" +
                        ChaveVenda() + "'");
        const int item = Item(Venda, {.quant = 5,
                                      .prven = 100,
                                      .bcIcms = 466.67,
                                      .vicms = 95.67,
                                      .bcSt = 653.34,
                                      .vicmsSt = 38.26,
                                      .cst = QStringLiteral("010"),
                                      .icms = 20.5,
                                      .mat = QStringLiteral("TNDEV1")});
        ExecutaTeste(
            QStringLiteral(
                "update itemns set itn_cfop=5403,itn_icms_st=20.5,itn_mva=40,cst_ipi='52' where itn_id=%1")
                .arg(item));
    }

    // Our return of that sale (an entry we issue, CFOP 1202), a quote held here, referring to the sale.
    static void DevolucaoDeVenda(int id) {
        Nota(id, "not_es='E',not_tipo='DV',not_ct=108,fis_cfop=1202,p_id=8025");
        Referencia(id, Venda);
    }

    // Keys from the generator must not meet the rows the fixture writes with max()+1.
    static void AfastaGerador() {
        const int maior = ValorTeste("select coalesce(max(itn_id),0) from itemns").toInt();
        ExecutaTeste(QStringLiteral("alter sequence gen_itemns_itn_id restart with %1").arg(maior + 1000));
    }

    static void Referencia(int nota, int referida) {
        AfastaGerador();
        ExecutaTeste(
            QStringLiteral("insert into notas_nfref(ref_id,not_id,ref_tipo,ref_id_doc)values((select "
                           "coalesce(max(ref_id),0)+1 from notas_nfref),%1,'NFE',%2)")
                .arg(nota)
                .arg(referida));
    }

    // The supplier's note we entered, 7 units at R$ 100,00 with R$ 10,00 of freight and 71,00 of IPI (10 % on
    // 710,00), for the purpose its CFOP tells and with the ICMS the supplier stated; its item's key.
    static int CompraComIpi(int cfop, double bcIcms, double icms) {
        Nota(Compra, QStringLiteral("not_es='E',not_tipo='C',not_ct=101,not_lan_emi='L',not_situacao='N',"
                                    "p_id=8026,not_num=9001,not_frete=10,not_vp=700,fis_cfop=%1")
                         .arg(cfop));
        const int item = Item(Compra, {.quant = 7,
                                       .prven = 100,
                                       .bcIcms = bcIcms,
                                       .vicms = icms,
                                       .vipi = 71,
                                       .cst = QStringLiteral("000"),
                                       .icms = 20.5,
                                       .mat = QStringLiteral("TNDEV2")});
        ExecutaTeste(QStringLiteral("update itemns set itn_cfop=%1,itn_bc_ipi=710,mat_ipi=10,cst_ipi='00' "
                                    "where itn_id=%2")
                         .arg(cfop)
                         .arg(item));
        return item;
    }

    static void Autoriza(int id) { AlteraNota(id, "not_situacao='N',not_status_xml=3"); }

    static double Coluna(int nota, const char* coluna) {
        return Numero(QStringLiteral("select sum(%1) from itemns where not_id=%2")
                          .arg(QLatin1String(coluna))
                          .arg(nota));
    }

    static void Devolve(int devolucao, int devolvida, double quantidade) {
        const int item =
            Numero(QStringLiteral("select min(itn_id) from itemns where not_id=%1").arg(devolvida));
        PreencheDevolucao(devolucao, devolvida, {{item, Moeda::DeDouble(quantidade)}});
    }

    // The figures a return states, as its XML and books take them.
    struct Figuras {
        double produtos, desconto, bcIcms, icms, bcSt, st, total;
    };
    static Figuras DaNota(int id) {
        const auto n = [id](const char* c) {
            return Numero(
                QStringLiteral("select %1 from notas where not_id=%2").arg(QLatin1String(c)).arg(id));
        };
        return {n("not_vp"),        n("not_desconto"), n("not_bc_icms"), n("not_v_icms"),
                n("not_bc_icms_s"), n("not_v_icms_s"), n("not_vtotal")};
    }
};

// Each return's values are the sale's in the proportion returned (Convênio ICMS 54/2000: a return takes the
// base and rate of the document it returns; LC 87/1996 art. 13 §1º II "a": its unconditional discount
// goes with it), in cents, the last return taking what is left so the two together give back the sale.
TEST_F(DevolucaoNota, VendaComDescontoEStDevolvidaEmDuasPartesDevolveOsValoresDaVenda) {
    VendaComDescontoESt();
    struct Parte {
        int nota;
        double quantidade;
        Figuras esperadas;
    };
    const Parte partes[] = {
        // 2 of 5: goods 200,00; discount 33,33 × 2/5 = 13,332 → 13,33; base 466,67 × 2/5 = 186,668 → 186,67;
        // ICMS 95,67 × 2/5 = 38,268 → 38,27; ST base 653,34 × 2/5 = 261,336 → 261,34; ST 38,26 × 2/5 =
        // 15,304 → 15,30; total 200,00 − 13,33 + 15,30 = 201,97 (MOC W16).
        {7331, 2, {200.00, 13.33, 186.67, 38.27, 261.34, 15.30, 201.97}},
        // the other 3: what the sale has left, 300,00; 20,00; 280,00; 57,40; 392,00; 22,96; total 302,96.
        {7332, 3, {300.00, 20.00, 280.00, 57.40, 392.00, 22.96, 302.96}},
    };
    Figuras soma{};
    for (const Parte& p : partes) {
        SCOPED_TRACE(p.nota);
        DevolucaoDeVenda(p.nota);
        Devolve(p.nota, Venda, p.quantidade);
        EXPECT_FALSE(Roteiro().Pendentes());
        const Figuras f = DaNota(p.nota);
        EXPECT_DOUBLE_EQ(f.produtos, p.esperadas.produtos);
        EXPECT_DOUBLE_EQ(f.desconto, p.esperadas.desconto);
        EXPECT_DOUBLE_EQ(f.bcIcms, p.esperadas.bcIcms);
        EXPECT_DOUBLE_EQ(f.icms, p.esperadas.icms);
        EXPECT_DOUBLE_EQ(f.bcSt, p.esperadas.bcSt);
        EXPECT_DOUBLE_EQ(f.st, p.esperadas.st);
        EXPECT_DOUBLE_EQ(f.total, p.esperadas.total);
        // the item is the sale's: its product, price, rates and tax situation; a return of goods bought
        // under substitution is 1411 (CFOP table, group 1.400)
        EXPECT_DOUBLE_EQ(Coluna(p.nota, "itn_quant"), p.quantidade);
        EXPECT_DOUBLE_EQ(Coluna(p.nota, "itn_prven"), 100);
        EXPECT_DOUBLE_EQ(Coluna(p.nota, "itn_icms"), 20.5);
        EXPECT_DOUBLE_EQ(Coluna(p.nota, "itn_icms_st"), 20.5);
        EXPECT_EQ(TextoChar(QStringLiteral("select cst_id from itemns where not_id=%1").arg(p.nota)), "010");
        EXPECT_DOUBLE_EQ(Coluna(p.nota, "itn_cfop"), 1411);
        // the IPI situation of an entry, not the sale's exit one (MOC NF-e 4.00, O09: 00-49 entries)
        EXPECT_EQ(TextoChar(QStringLiteral("select cst_ipi from itemns where not_id=%1").arg(p.nota)), "02");
        soma = {soma.produtos + f.produtos, soma.desconto + f.desconto, soma.bcIcms + f.bcIcms,
                soma.icms + f.icms,         soma.bcSt + f.bcSt,         soma.st + f.st,
                soma.total + f.total};
        Autoriza(p.nota);
    }
    // together, the sale's own figures: nothing more credited than it debited
    EXPECT_NEAR(soma.produtos, 500.00, 0.001);
    EXPECT_NEAR(soma.desconto, 33.33, 0.001);
    EXPECT_NEAR(soma.bcIcms, 466.67, 0.001);
    EXPECT_NEAR(soma.icms, 95.67, 0.001);
    EXPECT_NEAR(soma.bcSt, 653.34, 0.001);
    EXPECT_NEAR(soma.st, 38.26, 0.001);
    EXPECT_NEAR(soma.total, 504.93, 0.001);
}

// What is left counts the returns numbered, sent or not, neither cancelled nor denied, and the return being
// made; a quantity above it is refused in words and nothing is written.
TEST_F(DevolucaoNota, QuantidadeAcimaDoQueRestaDevolverRecusada) {
    VendaComDescontoESt();
    struct Caso {
        const char* estadoAnterior; // the earlier return of 2 units; empty: none
        double quantidade;
        const char* recusa; // empty: accepted
    };
    const Caso casos[] = {
        {"", 6, "(6) é maior que a que resta devolver da nota: 5 de 5"},
        {"", 5, ""},
        {"not_situacao='N',not_status_xml=3", 4, "(4) é maior que a que resta devolver da nota: 3 de 5"},
        {"not_situacao='N',not_status_xml=3", 3, ""},
        // numbered and not yet authorised: the offer to send declined, sent without answer, in contingency
        {"not_situacao='N',not_status_xml=1", 4, "(4) é maior que a que resta devolver da nota: 3 de 5"},
        {"not_situacao='N',not_status_xml=2", 4, "(4) é maior que a que resta devolver da nota: 3 de 5"},
        {"not_situacao='N',not_status_xml=1,not_contingencia='S'", 4,
         "(4) é maior que a que resta devolver da nota: 3 de 5"},
        // cancelled, denied, its number voided, or never numbered: it returned nothing
        {"not_situacao='N',not_status_xml=7,not_dh_c='2024-05-21 10:00:00'", 5, ""},
        {"not_situacao='N',not_status_xml=8,not_desfeita='S'", 5, ""},
        {"not_situacao='N',not_status_xml=9", 5, ""},
        {"not_situacao='O'", 5, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.estadoAnterior) + " / " + std::to_string(c.quantidade));
        ExecutaTeste("delete from notas_nfref where not_id between 7331 and 7349");
        ExecutaTeste("delete from itemns where not_id between 7331 and 7349");
        ExecutaTeste("delete from notas where not_id between 7331 and 7349");
        if (*c.estadoAnterior) {
            DevolucaoDeVenda(7333);
            Devolve(7333, Venda, 2);
            AlteraNota(7333, c.estadoAnterior);
        }
        DevolucaoDeVenda(7334);
        if (*c.recusa) {
            Roteiro().Responde(TipoDialogo::Mensagem, {}, QString::fromUtf8(c.recusa));
            EXPECT_THROW(Devolve(7334, Venda, c.quantidade), AbortaSilencioso);
            EXPECT_EQ(Numero("select count(*) from itemns where not_id=7334"), 0);
            EXPECT_DOUBLE_EQ(Numero("select coalesce(not_desconto,0) from notas where not_id=7334"), 0);
        } else {
            Devolve(7334, Venda, c.quantidade);
            EXPECT_DOUBLE_EQ(Coluna(7334, "itn_quant"), c.quantidade);
        }
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

// A note that is not the other side of the return can't be returned by it, in words.
TEST_F(DevolucaoNota, NotaQueNaoPodeSerDevolvidaRecusadaEmPalavras) {
    VendaComDescontoESt();
    Nota(7335, "not_situacao='N',not_status_xml=3,p_id=8026,not_num=502");
    Item(7335, {.quant = 1, .prven = 10, .mat = QStringLiteral("TNDEV1")});
    Nota(7336, "not_situacao='N',not_status_xml=7,not_dh_c='2024-05-21 10:00:00',p_id=8025,not_num=503");
    Item(7336, {.quant = 1, .prven = 10, .mat = QStringLiteral("TNDEV1")});
    Nota(7338, "not_es='E',not_tipo='C',not_ct=101,fis_cfop=1102,not_lan_emi='L',not_situacao='N',p_id=8025,"
               "not_num=504");
    Item(7338, {.quant = 1, .prven = 10, .mat = QStringLiteral("TNDEV1")});
    DevolucaoDeVenda(7337);
    const struct {
        int devolvida;
        const char* recusa;
    } casos[] = {
        {7399, "A nota devolvida não foi encontrada."},
        {7335, "A nota 502 é de outra pessoa: a devolução vai à mesma pessoa da nota devolvida."},
        {7336, "A nota 503 não pode ser devolvida: ela está cancelada ou não foi autorizada."},
        {7338,
         "A nota 504 não pode ser devolvida por esta nota: uma devolução de entrada devolve uma nota de "
         "saída."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.devolvida);
        EXPECT_EQ(LeNotaDevolvida(7337, c.devolvida).recusa, QString::fromUtf8(c.recusa));
    }
}

// A purchase of 20/05/2024 inside Bahia, for resale: 7 units at R$ 100,00 and R$ 10,00 of freight; IPI
// 10 % on 710,00 = 71,00 (RIPI art. 190 I "b": the freight is in its base); ICMS 20,5 % on 710,00 =
// 145,55 (the IPI out of it between contributors, CF art. 155 §2º XI). Returning 3 of the 7:
//   goods 300,00; freight 10,00 × 3/7 = 4,2857 → 4,29; ICMS base 710,00 × 3/7 = 304,2857 → 304,29;
//   ICMS 145,55 × 3/7 = 62,3786 → 62,38;
//   no IPI of the return's own: the supplier's goes back in impostoDevol (MOC NF-e 4.00, group UA):
//   pDevol 3/7 = 42,857 % → 42,86 (UA02), vIPIDevol 71,00 × 3/7 = 30,4286 → 30,43 (UA04);
//   total 300,00 + 4,29 + 30,43 = 334,72 (MOC W16: vNF takes vIPIDevol).
TEST_F(DevolucaoNota, DevolucaoDeCompraLevaOIpiEmImpostoDevol) {
    const int item = CompraComIpi(1102, 710, 145.55);
    Nota(7341, "not_es='S',not_tipo='DC',not_ct=212,fis_cfop=5202,p_id=8026");
    Referencia(7341, Compra);

    PreencheDevolucao(7341, Compra, {{item, Moeda(3)}});
    EXPECT_FALSE(Roteiro().Pendentes());

    EXPECT_DOUBLE_EQ(Coluna(7341, "itn_quant"), 3);
    EXPECT_DOUBLE_EQ(Coluna(7341, "itn_cfop"), 5202); // a return of goods bought for resale
    EXPECT_DOUBLE_EQ(Coluna(7341, "itn_bc_icms"), 304.29);
    EXPECT_DOUBLE_EQ(Coluna(7341, "itn_vicms"), 62.38);
    EXPECT_DOUBLE_EQ(Coluna(7341, "itn_vipi"), 0);
    // an exit's, not the purchase's entry one (MOC NF-e 4.00, O09: 50-99 exits)
    EXPECT_EQ(TextoChar("select cst_ipi from itemns where not_id=7341"), "52");
    EXPECT_DOUBLE_EQ(Coluna(7341, "itn_pdevol"), 42.86);
    EXPECT_DOUBLE_EQ(Coluna(7341, "itn_vipidevol"), 30.43);
    const Figuras f = DaNota(7341);
    EXPECT_DOUBLE_EQ(f.produtos, 300);
    EXPECT_DOUBLE_EQ(Numero("select not_frete from notas where not_id=7341"), 4.29);
    EXPECT_DOUBLE_EQ(Numero("select not_vipi from notas where not_id=7341"), 0);
    EXPECT_DOUBLE_EQ(Numero("select not_vipidevol from notas where not_id=7341"), 30.43);
    EXPECT_DOUBLE_EQ(f.total, 334.72);

    // as the XML takes the item: impostoDevol with pDevol and vIPIDevol, no IPI of its own
    const ItensNotaXML xml = LeItensNotaXML(7341);
    ASSERT_EQ(xml.produtos.size(), 1u);
    EXPECT_EQ(xml.produtos[0].pDevol, Moeda::DeDouble(42.86));
    EXPECT_EQ(xml.produtos[0].vIpiDevol, Moeda::DeDouble(30.43));
    EXPECT_EQ(xml.produtos[0].vIpi, Moeda());
}

// A purchase for use and consumption, its IPI in the ICMS base (CF art. 155 §2º XI): 7 units at R$ 100,00,
// R$ 10,00 of freight, IPI 10 % on 710,00 = 71,00, ICMS base 710,00 + 71,00 = 781,00 and ICMS 20,5 % =
// 160,11. Returning 3 of the 7 gives back base 781,00 × 3/7 = 334,714 → 334,71 and ICMS 160,11 × 3/7 =
// 68,619 → 68,62 (Convênio ICMS 54/2000: the base and rate of the returned note); the editor's
// recomputation, which the next item or a changed charge runs, keeps them.
TEST_F(DevolucaoNota, RecalculoDoEditorGuardaOsValoresDaNotaDevolvida) {
    const int item = CompraComIpi(1556, 781, 160.11);
    Nota(7348, "not_es='S',not_tipo='DC',not_ct=212,fis_cfop=5556,p_id=8026");
    Referencia(7348, Compra);
    PreencheDevolucao(7348, Compra, {{item, Moeda(3)}});
    TotaisNota totais;
    totais.frete = Moeda::DeDouble(4.29);
    CalculaTotaisNota(7348, 5556, false, true, true, totais);
    EXPECT_DOUBLE_EQ(Coluna(7348, "itn_bc_icms"), 334.71);
    EXPECT_DOUBLE_EQ(Coluna(7348, "itn_vicms"), 68.62);
    EXPECT_DOUBLE_EQ(Coluna(7348, "itn_vipidevol"), 30.43);
    EXPECT_DOUBLE_EQ(DaNota(7348).icms, 68.62);
    EXPECT_FALSE(Roteiro().Pendentes());

    // an item typed into the return with its returned IPI's percentage, no base stated: worked out
    ExecutaTeste(QStringLiteral("update itemns set itn_bc_icms=-1,itn_vicms=0 where not_id=7348"));
    CalculaTotaisNota(7348, 5556, false, true, true, totais);
    EXPECT_GT(Coluna(7348, "itn_bc_icms"), 0.0);
    EXPECT_GT(Coluna(7348, "itn_vicms"), 0.0);
}

// Each return's share is the cumulative one, so the returns of every unit give back the whole value,
// however the quantity is split.
TEST(ParteDevolvida, AsPartesDeTodasAsDevolucoesSomamOValorInteiro) {
    const struct {
        double valor, total;
        std::vector<double> partes;
    } casos[] = {
        {95.67, 5, {2, 3}},           {0.01, 3, {1, 1, 1}}, {100.00, 3, {1, 1, 1}},
        {653.34, 5, {1, 1, 1, 1, 1}}, {71.00, 7, {3, 4}},   {10.00, 2.5, {0.5, 1.25, 0.75}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        Moeda devolvida, soma;
        for (double p : c.partes) {
            const Moeda parte = ParteDevolvida(Moeda::DeDouble(c.valor), Moeda::DeDouble(c.total), devolvida,
                                               Moeda::DeDouble(p));
            EXPECT_EQ(parte.Bruto() % 100, 0) << "em centavos";
            soma += parte;
            devolvida += Moeda::DeDouble(p);
        }
        EXPECT_EQ(soma, Moeda::DeDouble(c.valor));
    }
}

// The window of the returned items: filled from the typed quantities, refusing an unreadable one.
TEST_F(DevolucaoNota, JanelaDosItensDevolvidosPreencheComAQuantidadeDigitada) {
    VendaComDescontoESt();
    DevolucaoDeVenda(7339);
    TfrmDevolucaoItens f;
    f.Prepara(7339, LeNotaDevolvida(7339, Venda));
    ASSERT_EQ(f.grd->rowCount(), 1);
    EXPECT_EQ(f.grd->item(0, TfrmDevolucaoItens::ColRestante)->text(), "5");

    f.grd->item(0, TfrmDevolucaoItens::ColDevolver)->setText(QStringLiteral("dois"));
    Roteiro().Responde(TipoDialogo::Mensagem, {},
                       QStringLiteral("Quantidade devolvida inválida no ítem TNDEV1"));
    f.cmdConfirmarClick();
    EXPECT_EQ(Numero("select count(*) from itemns where not_id=7339"), 0);

    f.grd->item(0, TfrmDevolucaoItens::ColDevolver)->setText(QStringLiteral("2"));
    f.cmdConfirmarClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(Coluna(7339, "itn_quant"), 2);
    EXPECT_DOUBLE_EQ(DaNota(7339).icms, 38.27);
    EXPECT_FALSE(Roteiro().Pendentes());
}

// Naming the sale in the references of a return, by its access key or by its model, series and number,
// opens its items; the quantity typed there fills the return. A note that isn't a return is only referred
// to.
TEST_F(DevolucaoNota, NotaDevolvidaNomeadaNasReferenciasTrazSeusItens) {
    VendaComDescontoESt();
    Nota(7342, "not_es='E',not_tipo='DV',not_ct=108,fis_cfop=1202,p_id=8025");
    Nota(7344, "not_es='E',not_tipo='DV',not_ct=108,fis_cfop=1202,p_id=8025");
    Nota(7343, "p_id=8025"); // a sale, CFOP 5102
    AfastaGerador();
    QStringList abertas;
    InstalaInterceptadorFormularios([&](QDialog& d, const QString& nome) {
        abertas << nome;
        auto* f = qobject_cast<TfrmDevolucaoItens*>(&d);
        if (!f) return int(QDialog::Rejected);
        f->grd->item(0, TfrmDevolucaoItens::ColDevolver)->setText(QStringLiteral("2"));
        f->cmdConfirmarClick();
        return f->result();
    });
    const struct {
        int nota;
        bool pelaChave;
        int itens;
    } casos[] = {{7342, true, 1}, {7344, false, 1}, {7343, true, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nota);
        abertas.clear();
        TfrmNotasDocRef r;
        r.not_id_local = c.nota;
        if (c.pelaChave) {
            Roteiro().RespondeTexto(TipoDialogo::PedeObs, ChaveVenda(), "Informe a chave de acesso da NFe:");
            r.InformarchavedeacessonaNFe1Click();
        } else {
            Roteiro().Responde(TipoDialogo::PedeValor, Digitado(55), "modelo");
            Roteiro().Responde(TipoDialogo::PedeValor, Digitado(1), "série");
            Roteiro().Responde(TipoDialogo::PedeValor, Digitado(501), "número");
            r.InformarNumeroNota1Click();
            EXPECT_EQ(
                Numero(QStringLiteral("select ref_id_doc from notas_nfref where not_id=%1").arg(c.nota)),
                Venda);
        }
        EXPECT_EQ(abertas.size(), c.itens);
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from itemns where not_id=%1").arg(c.nota)), c.itens);
        if (c.itens) {
            EXPECT_DOUBLE_EQ(DaNota(c.nota).icms, 38.27);
        }
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    // a number no note of the partner has
    TfrmNotasDocRef r;
    r.not_id_local = 7344;
    Roteiro().Responde(TipoDialogo::PedeValor, Digitado(55), "modelo");
    Roteiro().Responde(TipoDialogo::PedeValor, Digitado(1), "série");
    Roteiro().Responde(TipoDialogo::PedeValor, Digitado(777), "número");
    Roteiro().Responde(
        TipoDialogo::Mensagem, {},
        QStringLiteral("Nota não encontrada: nenhuma nota da pessoa desta nota tem o modelo 55, a "
                       "série 1 e o número 777."));
    r.InformarNumeroNota1Click();
    InstalaInterceptadorFormularios({});
    EXPECT_FALSE(Roteiro().Pendentes());
}

// The return as the operation "Devolução de Venda" makes it: the header's CFOP and code the operation's
// routine gives for the company (one that makes goods carries the family x.200 until the note is closed),
// still a quote. Naming the sale by its id opens its items, whichever the company; and when the window was
// closed before the items were taken, naming the sale again offers them again instead of refusing it.
TEST_F(DevolucaoNota, DevolucaoFeitaPelaOperacaoRecebeOsItensDaVendaNomeada) {
    VendaComDescontoESt();
    // the sale's ICMS base as its editor was given it by hand, 400,00 at 20,5 % = 82,00: the return takes
    // that base, which no working out gives again
    ExecutaTeste("update itemns set itn_bc_icms=400,itn_vicms=82 where not_id=7330");
    const RegimeEmpresaTeste empresa("R");
    const QVariant industrial = ValorTeste("select pro_industrial from config");
    const QString outroEstado = UFEmpresa == u"SE" ? QStringLiteral("BA") : QStringLiteral("SE");
    const struct {
        const char* industrial;
        QString uf;
        int cabecalho; // the header's CFOP the operation gives
    } casos[] = {{"S", UFEmpresa, 1200}, {"S", outroEstado, 2200}, {"N", UFEmpresa, 1202}};
    int nota = 7350;
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.industrial), c.uf).toStdString());
        ExecutaTeste(
            QStringLiteral("update config set pro_industrial='%1'").arg(QLatin1String(c.industrial)));
        int ct = 111;
        const int cfop = TCfopClass::acha_cfop(ct, c.uf, u'A', QStringLiteral("m111"));
        ASSERT_EQ(cfop, c.cabecalho);
        Nota(nota,
             QStringLiteral("not_es='E',not_tipo='DV',not_ct=%1,fis_cfop=%2,p_id=8025").arg(ct).arg(cfop));
        AfastaGerador();
        int abertas = 0;
        bool confirma = false;
        InstalaInterceptadorFormularios([&](QDialog& d, const QString&) {
            auto* f = qobject_cast<TfrmDevolucaoItens*>(&d);
            if (!f) return int(QDialog::Rejected);
            ++abertas;
            if (!confirma) return int(QDialog::Rejected); // the window closed without its items
            f->grd->item(0, TfrmDevolucaoItens::ColDevolver)->setText(QStringLiteral("2"));
            f->cmdConfirmarClick();
            return f->result();
        });
        TfrmNotasDocRef r;
        r.not_id_local = nota;
        RespostaDialogo id = Digitado(Venda);
        Roteiro().Responde(TipoDialogo::PedeValor, id, QStringLiteral("Digite o ID da Nota Procurada:"));
        r.InformarIDnaNFe1Click();
        EXPECT_EQ(abertas, 1);
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from notas_nfref where not_id=%1").arg(nota)), 1);
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from itemns where not_id=%1").arg(nota)), 0);
        confirma = true;
        Roteiro().Responde(TipoDialogo::PedeValor, id, QStringLiteral("Digite o ID da Nota Procurada:"));
        r.InformarIDnaNFe1Click();
        EXPECT_EQ(abertas, 2);
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from notas_nfref where not_id=%1").arg(nota)), 1);
        EXPECT_DOUBLE_EQ(Coluna(nota, "itn_quant"), 2);
        // Convênio ICMS 54/2000: the sale's base and ICMS in the proportion returned, 400,00 × 2/5 = 160,00
        // and 82,00 × 2/5 = 32,80, kept by the editor's working out of the totals
        EXPECT_DOUBLE_EQ(DaNota(nota).icms, 32.80);
        TotaisNota totais;
        CalculaTotaisNota(nota, cfop, false, true, true, totais);
        EXPECT_DOUBLE_EQ(Coluna(nota, "itn_bc_icms"), 160.00);
        EXPECT_DOUBLE_EQ(DaNota(nota).icms, 32.80);
        EXPECT_TRUE(TCfopClass::Eh_Cfop_Devolucao(
            Numero(QStringLiteral("select itn_cfop from itemns where not_id=%1").arg(nota))));
        InstalaInterceptadorFormularios({});
        EXPECT_FALSE(Roteiro().Pendentes());
        ++nota;
    }
    // once confirmed, the same sale named again is refused in words
    AlteraNota(7350, "not_situacao='N'");
    TfrmNotasDocRef r;
    r.not_id_local = 7350;
    Roteiro().Responde(TipoDialogo::PedeValor, Digitado(Venda),
                       QStringLiteral("Digite o ID da Nota Procurada:"));
    Roteiro().EsperaMensagem(QStringLiteral("Este documento já está referenciado."));
    r.InformarIDnaNFe1Click();
    EXPECT_FALSE(Roteiro().Pendentes());
    ExecutaTeste(industrial.isNull()
                     ? QStringLiteral("update config set pro_industrial=null")
                     : QStringLiteral("update config set pro_industrial='%1'").arg(industrial.toString()));
}

// The item editor of a return shows the items and totals its references brought.
TEST_F(DevolucaoNota, EditorMostraOsItensTrazidosPelasReferencias) {
    VendaComDescontoESt();
    DevolucaoDeVenda(7349);
    TfrmNotaS_Itens editor;
    editor.PreparaDaNota(7349);
    editor.AbreItens(7349);
    ASSERT_EQ(editor.Linhas(), 0);
    RegistraFormulario("TfrmNotasDocRef", [] { return std::make_unique<TfrmNotasDocRef>(); });
    // the references filled the return meanwhile
    InstalaInterceptadorFormularios([](QDialog&, const QString&) {
        PreencheDevolucao(
            7349, Venda,
            {{static_cast<int>(Numero("select min(itn_id) from itemns where not_id=7330")), Moeda(2)}});
        return int(QDialog::Rejected);
    });
    editor.cmdRefClick();
    InstalaInterceptadorFormularios({});
    EXPECT_EQ(editor.Linhas(), 1);
    EXPECT_EQ(editor.edtVICMS->text(), "38,27");
    EXPECT_EQ(editor.edtDesc->text(), "13,33");
    EXPECT_EQ(editor.edtVN->text(), "201,97");
    EXPECT_FALSE(Roteiro().Pendentes());
}

// The same window whole on a shop's 1280×1024 screen, its buttons in view; run by the notes_tela_1280
// entry, and with ZORB_TESTES_TELAS=<folder> kept there as a picture.
class DevolucaoNotaNaTela : public DevolucaoNota {};

TEST_F(DevolucaoNotaNaTela, JanelaDosItensDevolvidosCabeNaTela) {
    const QByteArray esperada = qgetenv("ZORB_TELA_ESPERADA");
    if (esperada.isEmpty()) GTEST_SKIP() << "só na tela de 1280x1024 da entrada notes_tela_1280";
    VendaComDescontoESt();
    DevolucaoDeVenda(7339);
    TfrmDevolucaoItens f;
    f.Prepara(7339, LeNotaDevolvida(7339, Venda));
    f.show();
    QApplication::processEvents();
    const QRect tela = AreaTela(&f);
    ASSERT_EQ(QStringLiteral("%1x%2").arg(tela.width()).arg(tela.height()).toLatin1(), esperada);
    EXPECT_TRUE(tela.contains(f.frameGeometry()))
        << f.frameGeometry().width() << "x" << f.frameGeometry().height();
    for (QPushButton* b : f.findChildren<QPushButton*>())
        EXPECT_TRUE(f.rect().contains(QRect(b->mapTo(&f, QPoint(0, 0)), b->size())))
            << b->text().toStdString();
    if (const QString pasta = qEnvironmentVariable("ZORB_TESTES_TELAS"); !pasta.isEmpty())
        f.grab().save(pasta + QStringLiteral("/devolucao_itens.png"));
}

} // namespace

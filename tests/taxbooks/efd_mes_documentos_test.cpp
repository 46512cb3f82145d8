// A month whose EFD files must state each document's own figures: a sale of a fractional quantity, an
// item-less complementary note, a supplier's note with its freight mode and its IPI rate, a product sold by
// weight (2,5 kg bought, imported by a declaration and inventoried), and the December inventory at costs of
// six decimals; and 2,5 kg of wire produced from that copper. Both files are written by the generator form
// and read back.
#include "core/bdfb.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/frmnotas_itens.h"
#include "notes/notas_estados.h"
#include "production/lotes.h"
#include "production/lotes_confirmacao.h"
#include "production/lotes_criacao.h"
#include "production/lotes_linhas.h"
#include "stock/declaracoes_importacao_calculo.h"
#include "stock/movimenta_estoque.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_contribuicoes_filiais.h"
#include "taxbooks/efd_icms_blocos_finais.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"
#include "tests/notes/formularios_valores.h"
#include "tests/support/banco_teste.h"
#include "tests/support/desoneracao_roteiro.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/relogio_fixo.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_contribuicoes_apoio.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <QFile>

#include <utility>

#include <gtest/gtest.h>

namespace {

constexpr int Venda = 470201, Complementar = 470202, Compra = 470203, CompraPeso = 470204,
              Importacao = 470205, ImportacaoDI = 470206;
constexpr int Fornecedor = 470201;

// The C100 line of a document number and the lines of its group up to the next C100.
QStringList GrupoDaNota(const QStringList& linhas, int numero) {
    QStringList grupo;
    for (const QString& l : linhas) {
        const QString registro = RegistroDaLinha(l);
        if (registro == u"C100") {
            if (!grupo.isEmpty()) break;
            if (CampoSped(l, 8) == QString::number(numero)) grupo << l;
        } else if (!grupo.isEmpty() && registro.startsWith(u'C')) {
            grupo << l;
        }
    }
    return grupo;
}

QStringList DoRegistro(const QStringList& grupo, const QString& registro) {
    return LinhasDoRegistro(grupo, registro);
}

class MesComOsNumerosDosDocumentos : public ArquivoSpedFiscalTeste {
protected:
    void SetUp() override {
        PreparaArquivo(QDateTime(QDate(2047, 3, 10), QTime(9, 0)));
        ContasContribuicoesTeste({5102, 1102, 3102, 3127});
        etapas_ = EtapasFormSpedContribuicoes();
        EtapasFormSpedContribuicoes() = EtapasPadraoSpedContribuicoes();
        ExecutaTeste(QStringLiteral("delete from sped_0140 where spe_id<>1"));
        InsereParticipante({.id = Fornecedor, .nome = QStringLiteral("Fornecedor Chapas")});
        InsereMaterialSped(4702001, QStringLiteral("KG47"), QStringLiteral("Arame"), QStringLiteral("KG"),
                           QStringLiteral("72171000"), QStringLiteral("0"));
        InsereMaterialSped(4702002, QStringLiteral("CH47"), QStringLiteral("Chapa"), QStringLiteral("PC"),
                           QStringLiteral("72081000"), QStringLiteral("0"));
        InsereMaterialSped(4702003, QStringLiteral("KG48"), QStringLiteral("Cobre"), QStringLiteral("KG"),
                           QStringLiteral("74031100"), QStringLiteral("1"));
        // The company sells without IPI: its registry rate is 0, the supplier's note says 5.
        ExecutaTeste(
            QStringLiteral("update materiais set mat_ipi=0 where mat_pk in (4702001,4702002,4702003)"));
        const QDate dia(2047, 2, 14);

        // 2,5 kg at 10,40: VL_ITEM 26.
        InsereNotaEfd(
            {.id = Venda, .data = dia, .numero = 4701, .vtotal = 26, .vp = 26, .bcIcms = 26, .vIcms = 4.68});
        InsereItemEfd(Venda, {.matId = QStringLiteral("KG47"),
                              .quant = 2.5,
                              .prven = 10.4,
                              .bcIcms = 26,
                              .aliq = 18,
                              .vIcms = 4.68});
        ExecutaTeste(QStringLiteral("update itemns set pis_cst='01',pis_bc=26,pis_aliq=1.65,pis_valor=0.43,"
                                    "cof_cst='01',cof_bc=26,cof_aliq=7.6,cof_valor=1.98 where not_id=%1")
                         .arg(Venda));

        // A price complement of 90 without items whose PIS was kept at 1,18.
        InsereNotaEfd({.id = Complementar,
                       .data = dia,
                       .numero = 4702,
                       .vtotal = 90,
                       .vp = 90,
                       .vpis = 1.18,
                       .vcofins = 5.44,
                       .extra = QStringLiteral("not_sem_item='S'")});

        // The supplier's XML: FOB (modFrete 1, the recipient's freight) and IPI of 5 % on 1600. The credit
        // kept as an entry stores it (56, tied to every revenue): each file states it by the month's revenue.
        InsereNotaEfd({.id = Compra,
                       .data = dia,
                       .es = QStringLiteral("E"),
                       .lanEmi = QStringLiteral("T"),
                       .cfop = 1102,
                       .pId = Fornecedor,
                       .numero = 4703,
                       .vtotal = 1680,
                       .vp = 1600,
                       .vipi = 80,
                       .extra = QStringLiteral("not_fpc_t='2'")});
        InsereItemEfd(Compra,
                      {.matId = QStringLiteral("CH47"), .cfop = 1102, .quant = 16, .prven = 100, .vipi = 80});
        ExecutaTeste(QStringLiteral("update itemns set cst_ipi='49',itn_bc_ipi=1600,mat_ipi=5,pis_cst='56',"
                                    "pis_bc=1600,pis_aliq=1.65,pis_valor=26.4,cof_cst='56',cof_bc=1600,"
                                    "cof_aliq=7.6,cof_valor=121.6 where not_id=%1")
                         .arg(Compra));

        // 2,5 kg of copper bought at 12,34, and 2,5 kg imported by declaration 47/0000001-0 at the unit
        // value its calculation gave (220).
        InsereNotaEfd({.id = CompraPeso,
                       .data = dia,
                       .es = QStringLiteral("E"),
                       .lanEmi = QStringLiteral("T"),
                       .cfop = 1102,
                       .pId = Fornecedor,
                       .numero = 4704,
                       .vtotal = 30.85,
                       .vp = 30.85});
        InsereItemEfd(CompraPeso,
                      {.matId = QStringLiteral("KG48"), .cfop = 1102, .quant = 2.5, .prven = 12.34});
        InsereNotaEfd({.id = Importacao,
                       .data = dia,
                       .es = QStringLiteral("E"),
                       .cfop = 3102,
                       .pId = Fornecedor,
                       .numero = 4705,
                       .vtotal = 550,
                       .vp = 550,
                       .extra = QStringLiteral("not_di='47/0000001-0'")});
        InsereItemEfd(Importacao,
                      {.matId = QStringLiteral("KG48"), .cfop = 3102, .quant = 2.5, .prven = 220});
        // the same goods from abroad, loaded from an addition of II 10 %: 220 a kg holds 20 of duty
        InsereNotaEfd({.id = ImportacaoDI,
                       .data = dia,
                       .es = QStringLiteral("E"),
                       .uf = QStringLiteral("EX"),
                       .cfop = 3102,
                       .pId = Fornecedor,
                       .numero = 4706,
                       .vtotal = 550,
                       .vp = 550,
                       .extra = QStringLiteral("not_di='47/0000002-0'")});
        InsereItemEfd(ImportacaoDI,
                      {.matId = QStringLiteral("KG48"), .cfop = 3102, .quant = 2.5, .prven = 220});
        ExecutaTeste("insert into di(di_id,di_numero,di_data)values(470206,'47/0000002-0','2047-02-01')");
        ExecutaTeste("insert into di_adicao(ad_id,di_id,ad_numero,ad_ii)values(470206,470206,1,10)");
        ExecutaTeste("insert into di_item(dii_id,ad_id)values(470206,470206)");
        ExecutaTeste("update itemns set dii_id=470206 where not_id=470206");

        // The inventory of 31 December at costs of six decimals; the copper by weight, 2,5 kg.
        int inv = 470200;
        for (const auto& [mat, saldo, custo] :
             {std::tuple{"KG47", "1000", "1.234567"}, std::tuple{"CH47", "7", "3.3333333"},
              std::tuple{"KG48", "2.5", "12.34"}})
            ExecutaTeste(
                QStringLiteral("insert into inventario(inv_id,inv_ano,inv_mes,inv_propriedade,mat_id,"
                               "inv_saldo,inv_custo) values(%1,2046,12,'0','%2',%3,%4)")
                    .arg(++inv)
                    .arg(QLatin1String(mat), QLatin1String(saldo), QLatin1String(custo)));
        InsereApuracaoEfd(2, 2047);
    }
    void TearDown() override {
        EtapasFormSpedContribuicoes() = etapas_;
        // the import's month reopened before its note goes: the database keeps a closed month's documents
        ExecutaTeste(QStringLiteral("delete from apuracao where apu_mes=5 and apu_ano=2024"));
        ExecutaTeste(QStringLiteral("delete from di where di_id=470207"));
        ExecutaTeste(QStringLiteral("delete from itemlp where mat_id='KG48'"));
        ExecutaTeste(QStringLiteral("delete from di where di_id=470206"));
        ExecutaTeste(QStringLiteral("delete from lotep where mat_id='KG47'"));
        ExecutaTeste(QStringLiteral("delete from itempm where mat_id_p='KG47'"));
        ExecutaTeste(QStringLiteral("delete from fluxo_novo where mat_pk in (4702001,4702003)"));
        ExecutaTeste(QStringLiteral("delete from materiais_saldo where mat_pk in (4702001,4702003)"));
        ExecutaTeste(QStringLiteral("delete from inventario where inv_id between 470200 and 470299"));
        ExecutaTeste(QStringLiteral("delete from itemns where not_id between 470200 and 470299"));
        ExecutaTeste(QStringLiteral("delete from notas where not_id between 470200 and 470299"));
        ExecutaTeste(QStringLiteral("delete from materiais where mat_pk in (4702001,4702002,4702003)"));
        ExecutaTeste(QStringLiteral("delete from cliente where p_id=%1").arg(Fornecedor));
        ArquivoSpedFiscalTeste::TearDown();
    }

    QStringList Contribuicoes(int mes = 2, int ano = 2047) {
        QFile::remove(arquivo_);
        RespondeDesoneracaoDoMes(false, QDate(ano, mes, 1));
        Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
        TfrmAF form;
        form.op = QStringLiteral("9");
        form.FormActivate();
        form.updA->setPosition(ano);
        form.updM->setPosition(mes);
        form.cmdOkClick();
        return Linhas();
    }

    EtapasSpedContribuicoes etapas_;
};

TEST_F(MesComOsNumerosDosDocumentos, OsDoisArquivosDizemOQueOsDocumentosDizem) {
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(2, 2047));
    const QStringList icms = Linhas();
    const QStringList contrib = Contribuicoes();
    ASSERT_FALSE(contrib.isEmpty());
    ConfereLeiauteContribuicoes(contrib, QDate(2047, 2, 28));
    ConfereContagensContribuicoes(contrib);

    struct Campo {
        const char* registro;
        int nota;
        int posicao;      // 1 the register
        const char* icms; // nullptr: not checked in that file
        const char* contribuicoes;
        const char* oque;
    };
    // The company's own NF-e has no C170 in the ICMS/IPI file: its lines are checked in the other one.
    const Campo campos[] = {
        {"C170", Venda, 5, nullptr, "2,5", "QTD fraction as sold"},
        {"C170", Venda, 7, nullptr, "26", "VL_ITEM"},
        {"C170", Complementar, 20, nullptr, "99", "CST_IPI of an exit"},
        // February 2047 has no PIS/COFINS (EC 132/2023, art. 126): 90 x 0, not 90 x 1,65 % and 7,6 %.
        {"C170", Complementar, 27, nullptr, "0", "ALIQ_PIS of the document's date"},
        {"C170", Complementar, 30, nullptr, "0", "VL_PIS = 90 x 0"},
        {"C170", Complementar, 36, nullptr, "0", "VL_COFINS = 90 x 0"},
        {"C100", Complementar, 26, nullptr, "0", "VL_PIS of the document as its line"},
        {"C100", Compra, 17, "1", "1", "IND_FRT: FOB, the recipient's freight"},
        {"C170", Compra, 20, "49", "49", "CST_IPI as the supplier's"},
        {"C170", Compra, 22, "1600", "1600", "VL_BC_IPI"},
        {"C170", Compra, 23, "5", "5", "ALIQ_IPI the item's own"},
        {"C170", Compra, 24, "80", "80", "VL_IPI"},
        // Guia Prático EFD-Contribuições, table 4.3.4 (IN RFB 1.009/2010): every sale of the month taxed in
        // the domestic market, the credit is tied to that revenue alone, 50; the same in both files
        {"C170", Compra, 25, "50", "50", "CST_PIS of a credit, by the month's revenue"},
        {"C170", Compra, 31, "50", "50", "CST_COFINS of a credit, by the month's revenue"},
        {"C170", CompraPeso, 5, "2,5", "2,5", "QTD of the copper bought by weight"},
        {"C170", CompraPeso, 7, "30,85", "30,85", "VL_ITEM = 2,5 x 12,34"},
        {"C170", Importacao, 5, nullptr, "2,5", "QTD of the copper imported by weight"},
        {"C170", Importacao, 7, nullptr, "550", "VL_ITEM = 2,5 x 220"},
        {"C120", Importacao, 2, nullptr, "0", "COD_DOC_IMP: a Declaração de Importação, not a DSI (1)"},
        {"C120", Importacao, 3, nullptr, "4700000010", "NUM_DOC_IMP: the declaration"},
        // VL_MERC the NF-e's vProd, the customs value: 550 / 1,10 = 500 (MOC 4.00 W07; the duty is W11 vII),
        // in both files: the contributions' C100 is the ICMS/IPI layout's (Guia Prático EFD-Contribuições)
        {"C100", ImportacaoDI, 16, "500", "500", "VL_MERC of an import without its duty"},
        {"C100", ImportacaoDI, 12, "550", "550", "VL_DOC the NF-e's vNF, the duty in it"},
        // VL_ITEM the line's vProd: 2,5 x 220 = 550 holds 10 % of duty, 550 / 1,10 = 500 (MOC 4.00 I11)
        {"C170", ImportacaoDI, 7, nullptr, "500", "VL_ITEM of an imported line without its duty"},
        // Guia Prático EFD ICMS/IPI, C120: an import entry's declaration under its C100, a DI (0)
        {"C120", ImportacaoDI, 2, "0", "0", "COD_DOC_IMP a Declaração de Importação"},
        {"C120", ImportacaoDI, 3, "4700000020", "4700000020", "NUM_DOC_IMP the declaration's digits"},
    };
    for (const Campo& c : campos) {
        SCOPED_TRACE(std::string(c.registro) + " " + c.oque);
        const int numero = c.nota - Venda + 4701;
        const QString registro = QLatin1String(c.registro);
        for (const auto& [arquivo, esperado] :
             {std::pair{&icms, c.icms}, std::pair{&contrib, c.contribuicoes}}) {
            if (!esperado) continue;
            const QStringList linhas = DoRegistro(GrupoDaNota(*arquivo, numero), registro);
            ASSERT_FALSE(linhas.isEmpty()) << (arquivo == &icms ? "ICMS/IPI" : "Contribuicoes");
            EXPECT_EQ(CampoSped(linhas[0], c.posicao), QLatin1String(esperado)) << linhas[0].toStdString();
        }
    }

    // Every sale taxed (26 of the item and 90 of the complement): no credit is shared among kinds of
    // revenue, so 0110 names no method of apportioning and no 0111 splits the revenue (Guia Prático da
    // EFD-Contribuições, 0110 field 03 and 0111).
    EXPECT_EQ(LinhasDoRegistro(contrib, QStringLiteral("0110")), QStringList{"|0110|1||1||"});
    EXPECT_EQ(LinhasDoRegistro(contrib, QStringLiteral("0111")), QStringList());

    // H010: the cost's six decimals, QTD x VL_UNIT giving VL_ITEM to the cent.
    // The copper's 2,5 kg as counted (the whole-number column rounded it to 3: 37,02).
    EXPECT_EQ(LinhasDoRegistro(icms, QStringLiteral("H010")),
              QStringList({"|H010|KG47|KG|1000|1,234567|1234,57|0|||00001|1234,57|",
                           "|H010|CH47|PC|7|3,333333|23,33|0|||00001|23,33|",
                           "|H010|KG48|KG|2,5|12,34|30,85|0|||00001|30,85|"}));
    EXPECT_EQ(LinhasDoRegistro(icms, QStringLiteral("H005")).value(0),
              QStringLiteral("|H005|31122046|1288,75|01|"));
}

// The wire is what the company makes: registered PRODUTO INDUSTRIALIZADO (K230 takes TIPO_ITEM 03 or 04).
void FioProdutoIndustrializado() {
    ExecutaTeste(QStringLiteral("update materiais set mat_pm='S',mat_tipop='3' where mat_pk=4702001"));
}

// The 2,5 kg of wire made on 20/02/2047 from the copper of the month's documents (1,02 kg a kg),
// confirmed on its day while February is still open: a lot confirmed into a closed month is refused. The
// lot's key.
int LoteDeFioConfirmado() {
    FioProdutoIndustrializado();
    ExecutaTeste(QStringLiteral("update materiais set mat_prcom=12.34 where mat_pk=4702003"));
    ExecutaTeste(QStringLiteral(
        "insert into itempm(mat_id_p,mat_id_c,ipm_quant,ipm_versao) values('KG47','KG48',1.02,'V1')"));
    ExecutaTeste(
        QStringLiteral("update or insert into estoques(est_id,est_nome)values(1,'GERAL')matching(est_id)"));
    // The 2,5 kg bought and the 2,5 kg imported.
    ExecutaTeste(QStringLiteral(
        "insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo) values(4702003,1,4702003,5)"));
    const QChar fracionadaAntes = QuantFracionada;
    QuantFracionada = u'S';
    int lote = 0;
    // Confirmed on its day, while February is still open: a lot confirmed into a closed month is refused.
    ExecutaTeste(QStringLiteral("delete from apuracao where apu_mes=2 and apu_ano=2047"));
    {
        RelogioFixo dia(QDateTime(QDate(2047, 2, 20), QTime(15, 0), Qt::UTC), UFEmpresa);
        lote = CriaLoteDaEstrutura(QStringLiteral("KG47"), Moeda::DeDouble(2.5), QStringLiteral("V1"));
        Moeda custo;
        EXPECT_TRUE(ConfirmaComEstoque(
            lote, QString(), Moeda::DeDouble(2.5), QString(), QString(),
            [&custo](TransacaoBanco& t, int l) { return MovimentaConfirmacaoLote(t, l, custo); }));
    }
    QuantFracionada = fracionadaAntes;
    return lote;
}

// The month's production: 2,5 kg of wire made on 20/02 from the copper bought and imported by weight, at
// 1,02 kg of copper per kg. The ICMS/IPI file of the branch that reports block K states the lot (K230
// QTD_ENC 2,5) and its consumption (K235 QTD 2,55) in the company's complete layout (the simplified one
// leaves K235 out); the contributions file has no register for own production and is the same with the lot as
// without it. Whole-number code made a lot of 2 and wrote no K230 at all.
TEST_F(MesComOsNumerosDosDocumentos, LoteDeDoisQuilosEMeioProduzidoNoMes) {
    InterruptorTeste filial(InterruptorBlocoKSpedFiscal, CNPJEmpresa);
    const ValorEmpresaTeste leiaute(QStringLiteral("BlocoK"), CNPJEmpresa, QStringLiteral("completo"));
    FioProdutoIndustrializado();
    const QStringList contribAntes = Contribuicoes();
    ASSERT_FALSE(contribAntes.isEmpty());

    const int lote = LoteDeFioConfirmado();
    InsereApuracaoEfd(2, 2047);

    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(2, 2047));
    const QStringList icms = Linhas();
    const QString numero = QString::number(lote);
    EXPECT_EQ(LinhasDoRegistro(icms, QStringLiteral("K230")),
              QStringList({"|K230|20022047|20022047|" + numero + "|KG47|2,5|"}));
    EXPECT_EQ(LinhasDoRegistro(icms, QStringLiteral("K235")),
              QStringList({QStringLiteral("|K235|20022047|KG48|2,55||")}));
    EXPECT_EQ(LinhasDoRegistro(icms, QStringLiteral("K990")).value(0), QStringLiteral("|K990|6|"));
    // Both items are described in the file.
    for (const char* item : {"KG47", "KG48"})
        EXPECT_TRUE(std::any_of(icms.begin(), icms.end(), [item](const QString& l) {
            return l.startsWith(QStringLiteral("|0200|") + QLatin1String(item) + u'|');
        })) << item;

    EXPECT_EQ(Contribuicoes(), contribAntes);
}

// February's lot corrected in March, February closed: its audit puts back what the lot took beyond its
// structure (0,45 kg more of copper on its day), dated in March; the removal of its copper line, a change of
// the closed month's lot, is refused by the database. February's K235 is the same whenever its file is made
// again, and the stock keeps the adjustment.
TEST_F(MesComOsNumerosDosDocumentos, CorrecoesDoLoteNoMesSeguinteNaoMudamOMesFechado) {
    InterruptorTeste filial(InterruptorBlocoKSpedFiscal, CNPJEmpresa);
    const ValorEmpresaTeste leiaute(QStringLiteral("BlocoK"), CNPJEmpresa, QStringLiteral("completo"));
    const int lote = LoteDeFioConfirmado();
    {
        RelogioFixo dia(QDateTime(QDate(2047, 2, 20), QTime(16, 0), Qt::UTC), UFEmpresa);
        TransacaoBanco t;
        ASSERT_TRUE(TdmoB::Movimenta_Estoque(t, TdmoB::EstoqueNormal, QStringLiteral("KG48"),
                                             Moeda::DeDouble(-0.45), Moeda(), false, FluxoProducao, lote, -1,
                                             -1, QString()));
        t.Confirma();
    }
    InsereApuracaoEfd(2, 2047);
    const auto k235 = [this] {
        Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
        EXPECT_TRUE(Gera(2, 2047));
        return LinhasDoRegistro(Linhas(), QStringLiteral("K235"));
    };
    // 2,55 kg by the structure and the 0,45 kg more (Guia Prático EFD ICMS/IPI, K235 field 04 QTD: what
    // left stock for the order)
    const QStringList fevereiro{QStringLiteral("|K235|20022047|KG48|3||")};
    ASSERT_EQ(k235(), fevereiro);
    const QChar fracionadaAntes = QuantFracionada;
    QuantFracionada = u'S';
    {
        RelogioFixo dia(QDateTime(QDate(2047, 3, 5), QTime(15, 0), Qt::UTC), UFEmpresa);
        Roteiro().EsperaMensagem(QStringLiteral("Ajuste feito. Execute a auditoria do lote novamente."));
        EXPECT_EQ(AuditaEstoqueLote(lote), ResultadoAuditoria::Ajustada);
    }
    EXPECT_EQ(k235(), fevereiro) << "depois do ajuste da auditoria";
    {
        RelogioFixo dia(QDateTime(QDate(2047, 3, 6), QTime(15, 0), Qt::UTC), UFEmpresa);
        const int linha =
            ValorTeste(QStringLiteral("select min(ilp_id) from itemlp where lop_id=%1").arg(lote)).toInt();
        Roteiro().EsperaMensagem(
            QStringLiteral("O período fiscal de 02/2047 está fechado. Nada foi gravado."));
        EXPECT_FALSE(RemoveLinhaLoteConfirmado(lote, linha));
    }
    QuantFracionada = fracionadaAntes;
    EXPECT_EQ(k235(), fevereiro) << "depois da linha recusada";
    // 5 kg of copper in stock, 2,55 + 0,45 out in February, the 0,45 back in March
    EXPECT_EQ(ValorTeste("select cast(ms_saldo*100 as integer) from materiais_saldo where est_id=1 and "
                         "mat_pk=4702003")
                  .toInt(),
              245);
    EXPECT_FALSE(Roteiro().Pendentes());
}

// An import entered from its declaration as a user makes it: DI 24/0001234-5 of 20/05/2024 calculated on
// the DI screen's routine, two additions (II 10 %; the second under a drawback act, its II, PIS and COFINS
// suspended by Lei 11.945/2009, art. 12, and entered as 3.127), and the entry
// NF-e's items loaded from it by the item editor; then the month's two files. The items' unit values hold
// the duty (customs value x (1 + II)), which the NF-e states apart from vProd.
TEST_F(MesComOsNumerosDosDocumentos, ImportacaoDeUmaDIComDuasAdicoes) {
    constexpr int Nota = 470207, Exportador = 470207;
    InsereParticipante({.id = Exportador, .nome = QStringLiteral("Exportador Chines"), .pais = "1600"});
    for (const char* mat : {"IMP47A", "IMP47B"})
        ExecutaTeste(
            QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_ncm,mat_unid,mat_origem,"
                           "mat_cst_int,mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,"
                           "mat_mva_fora,mat_ativo)values(gen_id(gen_materiais_mat_pk,1),'%1','DESC %1',"
                           "'94036000','%2','1','00','00','00',1,1,1,0,0,'S')")
                .arg(QLatin1String(mat), QLatin1String(mat[5] == 'A' ? "UN" : "KG")));
    ExecutaTeste("insert into di(di_id,di_numero,di_data,di_situacao,di_local_desemb,di_uf_desemb,"
                 "di_data_desemb,di_via_transp,di_afrmm,di_intermedio)values(470207,'24/0001234-5',"
                 "'2024-05-10','A','PORTO DE SANTOS','SP','2024-05-15',1,150,1)");
    // 60 kg and 40 kg; the PIS/COFINS-Importação paid on the first, 2,10 % and 9,65 % of its customs value
    // (10 x 20 US$ x 5,00 = 1.000,00; the second's 2,5 x 40 US$ x 5,00 = 500,00 under a drawback act)
    const struct {
        int id;
        const char *peso, *ii, *pis, *cofins, *drawback, *item, *quant, *vucv;
    } adicoes[] = {{470207, "60", "10", "21", "96.5", "null", "IMP47A", "10", "20"},
                   {470208, "40", "0", "0", "0", "'20240001234'", "IMP47B", "2.5", "40"}};
    for (const auto& a : adicoes) {
        ExecutaTeste(QStringLiteral("insert into di_adicao(ad_id,di_id,ad_numero,p_id,ad_ncm,ad_peso,ad_ii,"
                                    "ad_ipi,ad_pis,ad_cofins,ad_pis_aliq,ad_cofins_aliq,ad_fabricante,"
                                    "ad_drawback)values(%1,470207,%2,470207,94036000,%3,%4,0,%5,%6,2.1,9.65,"
                                    "'FAB',%7)")
                         .arg(a.id)
                         .arg(a.id - 470206)
                         .arg(QLatin1String(a.peso), QLatin1String(a.ii), QLatin1String(a.pis),
                              QLatin1String(a.cofins), QLatin1String(a.drawback)));
        ExecutaTeste(QStringLiteral("insert into di_item(dii_id,ad_id,mat_id,dii_quant,dii_vucv)values(%1,%1,"
                                    "'%2',%3,%4)")
                         .arg(a.id)
                         .arg(QLatin1String(a.item), QLatin1String(a.quant), QLatin1String(a.vucv)));
    }
    const DI::CamposDI di{.numero = "24/0001234-5",
                          .data = QDate(2024, 5, 10),
                          .peso = "100",
                          .frete = "0",
                          .seguro = "0",
                          .vmld = "300",
                          .pis = "21",
                          .cofins = "96,5",
                          .taxa = "5",
                          .capatazia = "0",
                          .siscomex = "0"};
    ASSERT_TRUE(DI::CalculaValores(470207, di, false, {}).calculado)
        << Roteiro().Mensagens().join(" | ").toStdString();

    InsereNotaEfd({.id = Nota,
                   .data = QDate(2024, 5, 20),
                   .es = QStringLiteral("E"),
                   .uf = QStringLiteral("EX"),
                   .cfop = 3102,
                   .pId = Exportador,
                   .numero = 4707,
                   .extra = QStringLiteral("not_situacao='O',not_tipo='I',not_ct=119,not_di='24/0001234-5',"
                                           "not_maquina=") +
                            Aspas(MaquinaBloqueio(NomeComputador()))});
    // Keys from the generator must not meet the rows the fixture wrote with max()+1.
    const int maior = ValorTeste("select coalesce(max(itn_id),0) from itemns").toInt();
    ExecutaTeste(QStringLiteral("alter sequence gen_itemns_itn_id restart with %1").arg(maior + 1000));
    {
        // issued from Bahia, a company selling by weight (the file's company row stays the fixture's)
        const QString uf = std::exchange(UFEmpresa, QStringLiteral("BA"));
        const QChar fracionada = std::exchange(QuantFracionada, QChar(u'S'));
        FormulariosRoteiro formularios;
        formularios.Busca("470207");
        Roteiro().RespondeSN(false, "ICMS diferido");
        Roteiro().RespondeSN(true, "incidência de impostos");
        Roteiro().RespondeSN(true, "conversão de DI");
        auto editor = std::make_unique<TfrmNotaS_Itens>();
        editor->PreparaDaNota(Nota);
        editor->FormActivate();
        UFEmpresa = uf;
        QuantFracionada = fracionada;
    }
    ASSERT_EQ(Bdfb->SelectUmNumero("select count(*) from itemns where not_id=470207"), 2)
        << Roteiro().Mensagens().join(" | ").toStdString();
    // entered: the NF-e authorized and the goods in
    ExecutaTeste("update notas set not_situacao='N',not_maquina=null where not_id=470207");
    InsereApuracaoEfd(5, 2024);

    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(5, 2024));
    const QStringList icms = Linhas();
    const QStringList contrib = Contribuicoes(5, 2024);
    ASSERT_FALSE(contrib.isEmpty());
    for (const QStringList* arquivo : {&icms, &contrib})
        ConfereContagensContribuicoes(*arquivo); // C990 and 9900 count the C120 lines too

    const QStringList grupoIcms = GrupoDaNota(icms, 4707), grupoContrib = GrupoDaNota(contrib, 4707);
    const QStringList c170 = DoRegistro(grupoContrib, QStringLiteral("C170"));
    ASSERT_EQ(c170.size(), 2) << grupoContrib.join(u'\n').toStdString();
    struct Campo {
        QString linha;
        int posicao;
        const char* esperado;
        const char* regra;
    };
    const Campo campos[] = {
        // MOC 4.00 I11/W07: vProd the customs value, 10 x 20 US$ x 5,00 = 1.000,00 and 2,5 x 40 x 5 = 500,00
        {DoRegistro(grupoIcms, "C100").value(0), 16, "1500", "EFD ICMS/IPI C100 VL_MERC: the NF-e's vProd"},
        {DoRegistro(grupoContrib, "C100").value(0), 16, "1500", "EFD-Contribuições C100 VL_MERC: vProd"},
        {c170[0], 7, "1000", "EFD-Contribuições C170 VL_ITEM: 1.100,00 of the line less II 10 % (100,00)"},
        {c170[1], 7, "500", "EFD-Contribuições C170 VL_ITEM: the line, its II suspended"},
        // Guia Prático EFD ICMS/IPI, C120: one per declaration of an import entry (not one per addition)
        {DoRegistro(grupoIcms, "C120").value(0), 2, "0", "C120 COD_DOC_IMP: 0 Declaração de Importação"},
        {DoRegistro(grupoIcms, "C120").value(0), 3, "2400012345", "C120 NUM_DOC_IMP: the DI's digits"},
        // Lei 10.865/2004, art. 8º I and II (Lei 13.137/2015): 2,10 % and 9,65 % of 1.000,00 paid on the DI;
        // the drawback addition's suspended
        {DoRegistro(grupoIcms, "C120").value(0), 4, "21", "C120 PIS_IMP: 21,00"},
        {DoRegistro(grupoIcms, "C120").value(0), 5, "96,5", "C120 COFINS_IMP: 96,50"},
        {DoRegistro(grupoIcms, "C120").value(0), 6, "20240001234",
         "C120 NUM_ACDRAW: the second addition's act"},
    };
    for (const Campo& c : campos) {
        SCOPED_TRACE(c.regra);
        EXPECT_EQ(CampoSped(c.linha, c.posicao), QLatin1String(c.esperado)) << c.linha.toStdString();
    }
    EXPECT_EQ(DoRegistro(grupoIcms, "C120").size(), 1) << grupoIcms.join(u'\n').toStdString();
    // Guia Prático EFD ICMS/IPI, C100 field 12: VL_DOC is the sum of its C190's VL_OPR, the duty in them
    Moeda operacoes, documento;
    for (const QString& l : DoRegistro(grupoIcms, "C190")) {
        Moeda v;
        ASSERT_TRUE(Moeda::DeTexto(CampoSped(l, 5), v)) << l.toStdString();
        operacoes += v;
    }
    ASSERT_TRUE(Moeda::DeTexto(CampoSped(DoRegistro(grupoIcms, "C100").value(0), 12), documento));
    EXPECT_EQ(operacoes, documento) << grupoIcms.join(u'\n').toStdString();
}

} // namespace

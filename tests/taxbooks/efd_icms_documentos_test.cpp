#include "core/moeda.h"
#include "core/varglobal.h"
#include "platform/codepage.h"
#include "taxbooks/apuracao.h"
#include "taxbooks/apuracao_saldos.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_contribuicoes_apoio.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <tuple>

#include "tests/taxbooks/impressao_qt.h"

#include <gtest/gtest.h>

namespace {

// The number of fields of each register of the EFD ICMS/IPI layout in force from 2020 on (the register
// code not counted).
const QHash<QString, int>& CamposDoLeiaute() {
    static const QHash<QString, int> campos{
        {"0000", 14}, {"0001", 1}, {"0005", 9},  {"0100", 13}, {"0150", 12}, {"0190", 2},  {"0200", 12},
        {"0400", 2},  {"0450", 2}, {"0990", 1},  {"B001", 1},  {"B990", 1},  {"C001", 1},  {"C100", 28},
        {"C101", 3},  {"C110", 2}, {"C170", 37}, {"C190", 11}, {"C400", 4},  {"C405", 6},  {"C410", 2},
        {"C420", 4},  {"C425", 6}, {"C490", 7},  {"C990", 1},  {"D001", 1},  {"D100", 24}, {"D190", 8},
        {"D990", 1},  {"E001", 1}, {"E100", 2},  {"E110", 14}, {"E111", 3},  {"E116", 9},  {"E990", 1},
        {"G001", 1},  {"G990", 1}, {"H001", 1},  {"H990", 1},  {"K001", 1},  {"K990", 1},  {"1001", 1},
        {"1010", 13}, {"1990", 1}, {"9001", 1},  {"9900", 2},  {"9990", 1},  {"9999", 1},
    };
    return campos;
}

Moeda Valor(const QString& campo) {
    Moeda m;
    EXPECT_TRUE(Moeda::DeTexto(QString(campo).replace(u',', u'.'), m)) << campo.toStdString();
    return m;
}

// A month of 2039 with notes, transport documents and a printer's Z reduction, apportioned by the program
// and written by the generator form's job "7".
class ArquivoSpedFiscalDocumentos : public ArquivoSpedFiscalTeste {
protected:
    void SetUp() override {
        PreparaArquivo(QDateTime(QDate(2039, 6, 10), QTime(9, 0)));
        // Printers of other tests without a model would each be reported.
        ExecutaTeste(
            QStringLiteral("update ecf_equip set modelo='OUTRO' where modelo is null or trim(modelo)=''"));
    }

    QStringList Gera(int mes, int ano) {
        Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
        ArquivoSpedFiscalTeste::Gera(mes, ano);
        return Linhas();
    }
};

void MesComDocumentos() {
    InsereParticipante({.id = 260001,
                        .nome = QStringLiteral("Cliente Documentos"),
                        .documento = QStringLiteral("11222333000181"),
                        .cidade = QStringLiteral("Cidade Efd Teste")});
    InsereParticipante({.id = 260002,
                        .nome = QStringLiteral("Transportadora Documentos"),
                        .documento = QStringLiteral("44555666000177"),
                        .cidade = QStringLiteral("Cidade Efd Teste")});
    InsereUnidade(QStringLiteral("UN"), QStringLiteral("Unidade"));
    InsereMaterialSped(260001, QStringLiteral("DOC1"), QStringLiteral("Produto Nota"), QStringLiteral("UN"),
                       QStringLiteral("84713012"), QStringLiteral("0"));
    InsereMaterialSped(260002, QStringLiteral("DOC2"), QStringLiteral("Produto Cupom"), QStringLiteral("UN"),
                       QStringLiteral("84713012"), QStringLiteral("0"));

    // A sale at 18 % and a purchase at 12 %.
    InsereNotaEfd({.id = 260001,
                   .data = QDate(2039, 5, 3),
                   .pId = 260001,
                   .numero = 501,
                   .vtotal = 1000,
                   .vp = 1000,
                   .bcIcms = 1000,
                   .vIcms = 180});
    InsereItemEfd(260001, {.matId = QStringLiteral("DOC1"),
                           .quant = 10,
                           .prven = 100,
                           .bcIcms = 1000,
                           .aliq = 18,
                           .vIcms = 180});
    InsereNotaEfd({.id = 260002,
                   .data = QDate(2039, 5, 4),
                   .es = QStringLiteral("E"),
                   .lanEmi = QStringLiteral("L"),
                   .cfop = 1102,
                   .pId = 260001,
                   .numero = 7001,
                   .vtotal = 500,
                   .vp = 500,
                   .bcIcms = 500,
                   .vIcms = 60});
    InsereItemEfd(260002, {.matId = QStringLiteral("DOC1"),
                           .cfop = 1102,
                           .quant = 5,
                           .prven = 100,
                           .bcIcms = 500,
                           .aliq = 12,
                           .vIcms = 60});

    // Transport documents: an electronic one with ICMS and municipalities, a paper one without either.
    ExecutaTeste(QStringLiteral(
        "insert into ctc(ctc_id,p_id,ctc_modelo,ctc_serie,ctc_numero,ctc_chave,ctc_data_emi,ctc_data,ctc_vt,"
        "ctc_cif_fob,ctc_cfop,ctc_bc_icms,ctc_v_icms,ctc_outras,ctc_cod_mun_org,ctc_cod_mun_dest) values("
        "260001,260002,'57','1',1234,'35390544555666000177570020000012341000012345','2039-05-02',"
        "'2039-05-05',1000,'1','1352',1000,119.99,0,3550308,3304557)"));
    ExecutaTeste(QStringLiteral(
        "insert into ctc(ctc_id,p_id,ctc_modelo,ctc_serie,ctc_numero,ctc_chave,ctc_data,ctc_vt,ctc_cif_fob,"
        "ctc_cfop,ctc_bc_icms,ctc_v_icms,ctc_outras) values(260002,260002,'08','3',88,null,'2039-05-20',"
        "250.5,'0','1353',0,0,250.5)"));

    // One printer, one day: 1000,00 at 17 %, 50,00 under substitution, 5,00 cancelled.
    ExecutaTeste(
        QStringLiteral("insert into ecf_equip(num_equip,num_ns,modelo) values(2601,'NS2601','MODZ')"));
    ExecutaTeste(QStringLiteral("insert into ecf(cf_id,num_equip,cf_coo,cf_dh,cf_valor) values(260001,2601,"
                                "11,'2039-05-10 10:00:00',1050)"));
    ExecutaTeste(QStringLiteral(
        "insert into item_ecf(icf_id,cf_id,icf_item,mat_id,icf_quant,icf_valor,icf_st,icf_unidade,icf_pis,"
        "icf_cof) values(260001,260001,1,'DOC2',2,500,'1700','UN',16.5,76)"));
    ExecutaTeste(QStringLiteral(
        "insert into item_ecf(icf_id,cf_id,icf_item,mat_id,icf_quant,icf_valor,icf_st,icf_unidade,icf_pis,"
        "icf_cof) values(260002,260001,2,'DOC2',1,50,'FF','UN',0,0)"));
    ExecutaTeste(QStringLiteral(
        "insert into ecf_red_z(erz_id,erz_dt_doc,erz_cro,erz_crz,erz_num_coo_fin,erz_gt_fin,erz_vl_brt,"
        "num_equip,erz_vl_pis,erz_vl_cofins) values(260001,'2039-05-10',2,300,12,98765.4,1055,2601,0,0)"));
    int tp = 260001;
    for (const auto& [nome, valor] : {std::pair{"Can-T", "5"}, {"T1700", "1000"}, {"F1", "50"}})
        ExecutaTeste(QStringLiteral("insert into ecf_red_z_tp(ztp_id,erz_id,ztp_totalizador,ztp_valor) "
                                    "values(%1,260001,'%2',%3)")
                         .arg(tp++)
                         .arg(QLatin1String(nome), QLatin1String(valor)));
}

// The month's file: blocks C (notes and the printer) and D present, every line as long as its register,
// block 9 counting the lines written, and E110 equal to the documents' ICMS.
TEST_F(ArquivoSpedFiscalDocumentos, MesComNotasConhecimentosEReducoesZ) {
    MesComDocumentos();
    Roteiro().EsperaMensagem(QStringLiteral("Totais de Cupons Fiscais"));
    const int apu_id = CalculaApuracao(0, 2039, 5, Moeda(), Moeda());
    ASSERT_GT(apu_id, 0);
    ASSERT_TRUE(RecalculaSaldosApuracao(apu_id));

    const QStringList linhas = Gera(5, 2039);
    ASSERT_FALSE(linhas.isEmpty());

    // Every line has the fields of its register.
    QHash<QString, int> contagem;
    for (const QString& l : linhas) {
        const QString registro = RegistroDaLinha(l);
        ++contagem[registro];
        ASSERT_TRUE(CamposDoLeiaute().contains(registro)) << l.toStdString();
        EXPECT_EQ(CamposDaLinha(l).size(), CamposDoLeiaute().value(registro)) << l.toStdString();
    }

    // Block 9 counts what was written.
    int distintos = 0;
    for (const QString& l : linhas) {
        if (RegistroDaLinha(l) != u"9900") continue;
        const QStringList c = CamposDaLinha(l);
        EXPECT_EQ(c[1].toInt(), contagem.value(c[0])) << l.toStdString();
        ++distintos;
    }
    EXPECT_EQ(distintos, contagem.size());
    EXPECT_EQ(linhas.last(), QStringLiteral("|9999|%1|").arg(linhas.size()));
    const auto fecho = [&linhas](const QString& bloco) {
        int n = 0;
        for (const QString& l : linhas)
            if (l.startsWith(u'|' + bloco)) ++n;
        return n;
    };
    EXPECT_TRUE(linhas.contains(QStringLiteral("|C990|%1|").arg(fecho(QStringLiteral("C")))));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|D990|%1|").arg(fecho(QStringLiteral("D")))));

    // Block D: both documents, the carrier registered once.
    EXPECT_TRUE(linhas.contains(QStringLiteral("|D001|0|")));
    const QStringList d100 = LinhasDoRegistro(linhas, QStringLiteral("D100"));
    ASSERT_EQ(d100.size(), 2);
    // TP_CT-e of the model 57: a normal CT-e (the field, asked of CT-e, was left empty).
    EXPECT_EQ(d100[0],
              QStringLiteral("|D100|0|1|260002|57|00|002||1234|35390544555666000177570020000012341000012345|"
                             "02052039|05052039|0||1000||1|1000|1000|119,99|0|||3550308|3304557|"));
    // A paper document without the service's cities states none (D100 fields 23 and 24 are the service's
    // cities, never the company's in their place).
    EXPECT_EQ(
        d100[1],
        QStringLiteral("|D100|0|1|260002|08|00|3||88||20052039|20052039|||250,5||0|250,5|0|0|250,5|||||"));
    const QStringList d190 = LinhasDoRegistro(linhas, QStringLiteral("D190"));
    EXPECT_EQ(d190,
              QStringList({"|D190|000|1352|12|1000|1000|119,99|0||", "|D190|040|1353|0|250,5|0|0|0||"}));
    EXPECT_EQ(linhas.filter(QStringLiteral("|0150|260002|")).size(), 1);

    // The C400 group after the notes.
    const qsizetype c400 = linhas.indexOf(QStringLiteral("|C400|2D|MODZ|NS2601|2601|"));
    ASSERT_GT(c400, 0);
    EXPECT_GT(c400, linhas.lastIndexOf(QRegularExpression(QStringLiteral("^\\|C1"))));
    EXPECT_EQ(
        linhas.mid(c400 + 1, 9),
        QStringList({"|C405|10052039|2|300|12|98765,4|1055|", "|C420|Can-T|5|||", "|C420|T1700|1000|01||",
                     "|C425|DOC2|2|UN|1000|16,5|76|", "|C420|F1|50|||", "|C425|DOC2|1|UN|50|0|0|",
                     "|C490|000|5102|17|1000|1000|170||", "|C490|060|5405|00|50|0|0||",
                     "|C990|" + QString::number(fecho(QStringLiteral("C"))) + u'|'}));
    EXPECT_EQ(linhas.filter(QStringLiteral("|0200|DOC2|")).size(), 1);
    // The goods under substitution sold at the printer are one sale on one code: the apportionment books
    // them on the C490's 5405 (the shop is the substituted seller), never on the substitute's 5403.
    const auto apurado = [apu_id](int cfop) {
        return ValorTeste(QStringLiteral("select api_vc from apuracao_item where apu_id=%1 and api_cfop=%2")
                              .arg(apu_id)
                              .arg(cfop));
    };
    EXPECT_DOUBLE_EQ(apurado(5405).toDouble(), 50);
    EXPECT_TRUE(apurado(5403).isNull());

    // E110: debits are the exits' C190 and the C490 ICMS, credits the entries' C190 and the D190 ICMS.
    Moeda debitos, creditos;
    for (const QString& l : linhas) {
        const QString registro = RegistroDaLinha(l);
        const QStringList c = CamposDaLinha(l);
        if (registro == u"C190") (c[1].toInt() >= 5000 ? debitos : creditos) += Valor(c[5]);
        if (registro == u"C490") debitos += Valor(c[5]);
        if (registro == u"D190") creditos += Valor(c[5]);
    }
    const QStringList e110 = LinhasDoRegistro(linhas, QStringLiteral("E110"));
    ASSERT_EQ(e110.size(), 1);
    EXPECT_EQ(Valor(CamposDaLinha(e110[0])[0]), debitos);
    EXPECT_EQ(Valor(CamposDaLinha(e110[0])[4]), creditos);
    EXPECT_EQ(debitos, Moeda(350));
    EXPECT_EQ(creditos, Valor(QStringLiteral("179,99")));
    // Without adjustments the balance and the ICMS to pay are their difference, and E116 pays it.
    EXPECT_EQ(Valor(CamposDaLinha(e110[0])[9]), debitos - creditos);
    EXPECT_EQ(Valor(CamposDaLinha(e110[0])[11]), debitos - creditos);
    const QStringList e116 = LinhasDoRegistro(linhas, QStringLiteral("E116"));
    ASSERT_EQ(e116.size(), 1);
    EXPECT_EQ(Valor(CamposDaLinha(e116[0])[1]), debitos - creditos);
}

// Before 2018 D100 ends after COD_CTA; from January 2018 it states the service's cities of origin and
// destination (Guia Prático EFD ICMS/IPI, D100 fields 23 COD_MUN_ORIG and 24 COD_MUN_DEST: the IBGE codes
// of where the service starts and ends, which the CT-e gives as cMunIni and cMunFim). A document without
// them states none: the company's own city is no place the service went through (it once took it twice),
// and an electronic CT-e without them is told in the log. A document without key takes its series as
// stored, one without issue date its entry date.
TEST_F(ArquivoSpedFiscalDocumentos, MunicipiosDoD100DesdeJaneiro2018) {
    InsereParticipante(
        {.id = 260003, .nome = QStringLiteral("Transp Antiga"), .documento = "44555666000181"});
    for (const auto& [id, data] : {std::pair{260011, "2017-12-15"}, {260012, "2018-01-15"}})
        ExecutaTeste(
            QStringLiteral("insert into ctc(ctc_id,p_id,ctc_modelo,ctc_serie,ctc_numero,ctc_data,ctc_vt,"
                           "ctc_cif_fob,ctc_cfop,ctc_bc_icms,ctc_v_icms,ctc_outras) values(%1,260003,'08',"
                           "'7',%1,'%2',100,'0','1352',0,0,100)")
                .arg(id)
                .arg(QLatin1String(data)));
    for (const auto& [mes, campos, fim] : {std::tuple{12, 22, "|100|||"}, std::tuple{1, 24, "|100|||||"}}) {
        ExecucaoSpedFiscal e;
        e.ini = QDate(mes == 12 ? 2017 : 2018, mes, 1);
        e.fim = e.ini.addMonths(1).addDays(-1);
        e.codMun = QStringLiteral("3599901");
        EtapasFormSpedFiscal().BlocoD(e);
        ASSERT_EQ(e.blocoD.size(), 2);
        EXPECT_EQ(CamposDaLinha(e.blocoD[0]).size(), campos);
        EXPECT_TRUE(e.blocoD[0].endsWith(QLatin1String(fim))) << e.blocoD[0].toStdString();
        EXPECT_EQ(CamposDaLinha(e.blocoD[0])[5], u"7");
        EXPECT_EQ(CamposDaLinha(e.blocoD[0])[9], SpedData(e.ini.addDays(14)));
        EXPECT_EQ(e.blocoD[1], QStringLiteral("|D190|040|1352|0|100|0|0|0||"));
        EXPECT_EQ(e.colecoes.participantes, QStringList({"260003"}));
        EXPECT_TRUE(e.avisos.isEmpty()) << e.avisos.join(u'\n').toStdString();
    }
    // CT-e (57) from Salvador to São Paulo, and one whose cities are missing.
    for (const auto& [id, origem, destino] :
         {std::tuple{260013, "2927408", "3550308"}, std::tuple{260014, "null", "0"}})
        ExecutaTeste(QStringLiteral(
                         "insert into ctc(ctc_id,p_id,ctc_modelo,ctc_serie,ctc_numero,ctc_data,ctc_vt,"
                         "ctc_cif_fob,ctc_cfop,ctc_bc_icms,ctc_v_icms,ctc_outras,ctc_cod_mun_org,"
                         "ctc_cod_mun_dest) values(%1,260003,'57','7',%1,'2018-02-15',100,'0','2352',0,0,100,"
                         "%2,%3)")
                         .arg(id)
                         .arg(QLatin1String(origem), QLatin1String(destino)));
    ExecucaoSpedFiscal e;
    e.ini = QDate(2018, 2, 1);
    e.fim = QDate(2018, 2, 28);
    e.codMun = QStringLiteral("3599901");
    EtapasFormSpedFiscal().BlocoD(e);
    ASSERT_EQ(e.blocoD.size(), 4);
    EXPECT_TRUE(e.blocoD[0].endsWith(QLatin1String("|100|||2927408|3550308|"))) << e.blocoD[0].toStdString();
    EXPECT_TRUE(e.blocoD[2].endsWith(QLatin1String("|100|||||"))) << e.blocoD[2].toStdString();
    EXPECT_EQ(e.avisos,
              QStringList({"CT-e nº 260014 sem o código do município de origem ou de destino (D100): "
                           "preencha-o no conhecimento e gere o arquivo de novo."}));
    ExecutaTeste(QStringLiteral("delete from ctc where ctc_id in(260013,260014)"));
}

// A complementary CT-e (tpCTe 1) is a complementary document, COD_SIT 06 (Guia Prático EFD ICMS/IPI, table
// 4.1.2, D100 field 06), and names the CT-e it complements in CHV_CTE_REF (field 14), as its infCteComp
// gives it; a substitute (3) names the one it replaces (infCteSub). Both went as 00 with no key.
TEST_F(ArquivoSpedFiscalDocumentos, ConhecimentoComplementarEReferenciado) {
    InsereParticipante({.id = 260005, .nome = QStringLiteral("Transp Compl"), .documento = "44555666000181"});
    const QString complementado = QStringLiteral("29180244555666000181570010000000011000000017");
    const QString substituido = QStringLiteral("29180244555666000181570010000000021000000025");
    const struct {
        int id;
        const char* tipo;
        QString xml;
        QString codSit, referencia;
    } casos[] = {
        {260031, "1",
         QStringLiteral("<cteProc><CTe><infCte><infCteComp><chCTe>%1</chCTe></infCteComp></infCte></CTe>"
                        "</cteProc>")
             .arg(complementado),
         QStringLiteral("06"), complementado},
        {260032, "3",
         QStringLiteral("<cteProc><CTe><infCte><infCteNorm><infCteSub><chCte>%1</chCte></infCteSub>"
                        "</infCteNorm></infCte></CTe></cteProc>")
             .arg(substituido),
         QStringLiteral("00"), substituido},
        {260033, "0", QStringLiteral("<cteProc/>"), QStringLiteral("00"), QString()},
    };
    for (const auto& c : casos)
        ExecutaTeste(QStringLiteral(
                         "insert into ctc(ctc_id,p_id,ctc_modelo,ctc_serie,ctc_numero,ctc_data,ctc_vt,"
                         "ctc_cif_fob,ctc_cfop,ctc_bc_icms,ctc_v_icms,ctc_outras,ctc_cod_mun_org,"
                         "ctc_cod_mun_dest,ctc_tp_cte,ctc_xml) values(%1,260005,'57','1',%1,'2018-03-15',10,"
                         "'0','2352',0,0,10,2927408,3550308,'%2','%3')")
                         .arg(c.id)
                         .arg(QLatin1String(c.tipo), c.xml));
    ExecucaoSpedFiscal e;
    e.ini = QDate(2018, 3, 1);
    e.fim = QDate(2018, 3, 31);
    e.codMun = QStringLiteral("3599901");
    EtapasFormSpedFiscal().BlocoD(e);
    ASSERT_EQ(e.blocoD.size(), 6);
    for (int k = 0; k < 3; ++k) {
        const QStringList campos = CamposDaLinha(e.blocoD[2 * k]);
        EXPECT_EQ(campos[4], casos[k].codSit) << casos[k].id;
        EXPECT_EQ(campos[11], QLatin1String(casos[k].tipo)) << casos[k].id;
        EXPECT_EQ(campos[12], casos[k].referencia) << casos[k].id;
    }
    ExecutaTeste(QStringLiteral("delete from ctc where ctc_id between 260031 and 260033"));
}

// D190 keeps the document's own rate: the one stored at the import while it still gives the ICMS, else
// the rate the base and the ICMS allow, with its decimals; never the quotient cut to a whole number.
TEST_F(ArquivoSpedFiscalDocumentos, AliquotaDoD190DoProprioDocumento) {
    InsereParticipante(
        {.id = 260004, .nome = QStringLiteral("Transp Aliquotas"), .documento = "44555666000181"});
    const struct {
        const char *base, *icms, *aliquota, *esperada;
    } casos[] = {
        {"83.37", "10", "null", "12"},    // 11,99... cut to 11 before
        {"1000", "119.99", "null", "12"}, //
        {"90", "18.45", "null", "20,5"},  //
        {"1000", "125", "null", "12,5"},  //
        {"83.37", "10", "12", "12"},      // the CT-e's pICMS
        {"2", "0.35", "17.5", "17,5"},    // 18 would give 0,35 too: the document says 17,5
        {"1000", "170", "12", "17"},      // base and ICMS typed over the imported rate
        {"0", "0", "12", "0"},            // without ICMS
    };
    int id = 260020;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.base) + " " + c.icms + " " + c.aliquota);
        ExecutaTeste(QStringLiteral("delete from ctc where ctc_id between 260020 and 260099"));
        ExecutaTeste(
            QStringLiteral("insert into ctc(ctc_id,p_id,ctc_modelo,ctc_serie,ctc_numero,ctc_data,"
                           "ctc_vt,ctc_cif_fob,ctc_cfop,ctc_bc_icms,ctc_v_icms,ctc_outras,"
                           "ctc_aliq_icms) values(%1,260004,'08','7',%1,'2016-03-15',1000,'0','1352',"
                           "%2,%3,0,%4)")
                .arg(++id)
                .arg(QLatin1String(c.base), QLatin1String(c.icms), QLatin1String(c.aliquota)));
        ExecucaoSpedFiscal e;
        e.ini = QDate(2016, 3, 1);
        e.fim = QDate(2016, 3, 31);
        EtapasFormSpedFiscal().BlocoD(e);
        ASSERT_EQ(e.blocoD.size(), 2);
        EXPECT_EQ(CamposDaLinha(e.blocoD[1])[2], QLatin1String(c.esperada)) << e.blocoD[1].toStdString();
    }
    ExecutaTeste(QStringLiteral("delete from ctc where ctc_id between 260020 and 260099"));
}

// Texts of the company, a participant, a nature and a note's text with a bar or a line break, and a unit
// the registry doesn't name: every line keeps its layout's field count and 0190 is described.
TEST_F(ArquivoSpedFiscalDocumentos, TextosComBarraOuQuebraDeLinhaNaoDeslocamCampos) {
    const QString quebra = QStringLiteral("'||ascii_char(13)||ascii_char(10)||'");
    InsereApuracaoEfd(7, 2039);
    ExecutaTeste(QStringLiteral("update config set pro_nome='Empresa | Efd") + quebra +
                 QStringLiteral("Ltda',pro_im='99|8',pro_ie='111222333444") + quebra + QStringLiteral("'"));
    InsereParticipante({.id = 260701,
                        .nome = QStringLiteral("Cliente | Barra"),
                        .documento = QStringLiteral("11222333000181"),
                        .cidade = QStringLiteral("Cidade Efd Teste")});
    InsereMaterialSped(260701, QStringLiteral("BAR1"), QStringLiteral("Produto | com barra"),
                       QStringLiteral("ZQ9"), QStringLiteral("84713012"), QStringLiteral("0"));
    InsereNatureza(2607, QStringLiteral("Venda | mercadoria"));
    InsereNotaEfd(
        {.id = 260701,
         .data = QDate(2039, 7, 5),
         .modelo = QStringLiteral("01"),
         .pId = 260701,
         .numero = 701,
         .vtotal = 10,
         .vp = 10,
         .bcIcms = 10,
         .vIcms = 1.8,
         .extra = QStringLiteral("nat_op_id=2607,not_ic='Texto | um") + quebra + QStringLiteral("dois'")});
    InsereItemEfd(260701,
                  {.matId = QStringLiteral("BAR1"), .prven = 10, .bcIcms = 10, .aliq = 18, .vIcms = 1.8});

    const QStringList linhas = Gera(7, 2039);
    ASSERT_FALSE(linhas.isEmpty());
    for (const QString& l : linhas) {
        const QString registro = RegistroDaLinha(l);
        ASSERT_TRUE(CamposDoLeiaute().contains(registro)) << l.toStdString();
        EXPECT_EQ(CamposDaLinha(l).size(), CamposDoLeiaute().value(registro)) << l.toStdString();
    }
    EXPECT_EQ(CamposDaLinha(linhas[0])[5], CNPJEmpresa);
    for (const QString& l : LinhasDoRegistro(linhas, QStringLiteral("0190")))
        EXPECT_FALSE(CamposDaLinha(l)[1].trimmed().isEmpty()) << l.toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("|0190|ZQ9|ZQ9|")));
    EXPECT_TRUE(PaginaDeAvisosContem(QStringLiteral("Unidade de medida não cadastrada: BAR1 -> ZQ9")));
}

} // namespace

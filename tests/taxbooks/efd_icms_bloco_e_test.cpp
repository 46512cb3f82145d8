#include "core/varglobal.h"
#include "platform/codepage.h"
#include "taxbooks/apuracao_fundo_proprio.h"
#include "taxbooks/apuracao_saldos.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_icms_bloco_e.h"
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
#include <QTemporaryDir>

#include "tests/taxbooks/impressao_qt.h"

#include <gtest/gtest.h>

namespace {

// Apportionment keys and note keys of these tests only.
constexpr int ApuBase = 910700;
constexpr int NotaBase = 910700;

class BlocoESpedFiscal : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        Roteiro().Limpa();
        PreparaEmpresaEfd();
        ExecutaTeste(QStringLiteral("update config set pro_uf='SP'"));
    }
    void TearDown() override {
        for (const char* tabela :
             {"apuracao_sped_e111", "apuracao_sped_e510", "apuracao_sped_e530", "apuracao"})
            ExecutaTeste(QStringLiteral("delete from %1 where apu_id between %2 and %3")
                             .arg(QLatin1String(tabela))
                             .arg(ApuBase)
                             .arg(ApuBase + 99));
        ExecutaTeste(QStringLiteral("delete from notas where not_id between %1 and %2")
                         .arg(NotaBase)
                         .arg(NotaBase + 99));
        ExecutaTeste(
            QStringLiteral("update config set pro_uf='SP',pro_industrial='N',pro_class_contrib_ipi=null"));
        UFEmpresa = QStringLiteral("SP");
        EXPECT_FALSE(Roteiro().Pendentes());
    }

    // An apportionment row whose every column block E copies holds a value of its own.
    static void InsereApuracaoCompleta(int apu_id, int mes, int ano) {
        ExecutaTeste(QStringLiteral(
                         "insert into apuracao(apu_id,apu_mes,apu_ano,apu_sai_v_icms,e110_vl_aj_debitos,"
                         "e110_vl_tot_aj_debitos,e110_vl_estornos_cred,apu_ent_v_icms,e110_vl_aj_creditos,"
                         "e110_vl_tot_aj_creditos,e110_vl_estornos_deb,e110_vl_sld_credor_ant,"
                         "e110_vl_sld_apurado,e110_vl_tot_ded,e110_vl_icms_recolher,"
                         "e110_vl_sld_credor_transportar,e110_deb_esp,e520_vl_sd_ant_ipi,apu_sai_v_ipi,"
                         "apu_ent_v_ipi,e520_vl_od_ipi,e520_vl_oc_ipi,e520_vl_sc_ipi,e520_vl_sd_ipi) "
                         "values(%1,%2,%3,1500.25,10.1,20.2,3.3,800.75,4.4,5.5,6.6,7.7,708.2,8.8,699.4,9.9,0,"
                         "11.11,222.22,33.33,4.44,5.55,0,188.88)")
                         .arg(apu_id)
                         .arg(mes)
                         .arg(ano));
    }
    // A row with nothing to pay.
    static void InsereApuracaoZerada(int apu_id) {
        ExecutaTeste(
            QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(%1,1,2049)").arg(apu_id));
    }
    static void InsereAjustes(int apu_id) {
        ExecutaTeste(QStringLiteral("insert into apuracao_sped_e111(ase_id,apu_id,cod_aj_apur,descr_compl_aj,"
                                    "vl_aj_apur) values(%1,%2,'SP020099','Desc A',12.5)")
                         .arg(apu_id * 10 + 1)
                         .arg(apu_id));
        ExecutaTeste(QStringLiteral("insert into apuracao_sped_e111(ase_id,apu_id,cod_aj_apur,descr_compl_aj,"
                                    "vl_aj_apur) values(%1,%2,'SP010001','Desc B',3.456)")
                         .arg(apu_id * 10 + 2)
                         .arg(apu_id));
        // Entered out of CFOP order: the file sorts them by CFOP and CST.
        const char* e510[] = {"6101,'50',300,0,0", "5101,'50',200.5,0,0", "5101,'00',100,100,10.004"};
        int n = 3;
        for (const char* valores : e510)
            ExecutaTeste(
                QStringLiteral("insert into apuracao_sped_e510(ase_id,apu_id,cfop,cst_ipi,vl_cont_ipi,"
                               "vl_bc_ipi,vl_ipi) values(%1,%2,%3)")
                    .arg(apu_id * 10 + n++)
                    .arg(apu_id)
                    .arg(QLatin1String(valores)));
        ExecutaTeste(
            QStringLiteral("insert into apuracao_sped_e530(ase_id,apu_id,ind_aj,vl_aj,cod_aj,ind_doc,"
                           "num_doc,descr_aj) values(%1,%2,'0',10.5,'001','0','123','Estorno')")
                .arg(apu_id * 10 + 6)
                .arg(apu_id));
    }

    static ExecucaoSpedFiscal Execucao(int apu_id, QDate ini, const QString& indAtiv = QStringLiteral("1")) {
        ExecucaoSpedFiscal e;
        e.apu_id = apu_id;
        e.ini = ini;
        e.fim = ini.addMonths(1).addDays(-1);
        e.indAtiv = indAtiv;
        return e;
    }
    static QStringList Gera(ExecucaoSpedFiscal& e) {
        GeraBlocoESpedFiscal(e);
        return e.blocoE;
    }
    static QStringList Registros(const QStringList& linhas) {
        QStringList r;
        for (const QString& l : linhas)
            r << RegistroDaLinha(l);
        return r;
    }
    static qsizetype Campos(const QString& linha) { return linha.count(u'|') - 2; }

    // A paper note (model 01) of one item of `material` with ICMS substitution.
    struct NotaSt {
        int n;
        QDate dia;
        const char* es;
        const char* lanEmi;
        const char* uf;
        int cfop;
        const char* material;
        double bcSt, aliqSt, vSt;
        QString extra = {};
    };
    static void InsereNotaSt(const NotaSt& s) {
        InsereNotaEfd({.id = NotaBase + s.n,
                       .data = s.dia,
                       .es = QLatin1String(s.es),
                       .lanEmi = QLatin1String(s.lanEmi),
                       .modelo = QStringLiteral("01"),
                       .uf = QLatin1String(s.uf),
                       .cfop = s.cfop,
                       .bcSt = s.bcSt,
                       .vSt = s.vSt,
                       .extra = s.extra});
        InsereItemEfd(NotaBase + s.n, {.matId = QLatin1String(s.material),
                                       .cfop = s.cfop,
                                       .cst = QStringLiteral("010"),
                                       .bcSt = s.bcSt,
                                       .aliqSt = s.aliqSt,
                                       .vSt = s.vSt});
    }
};

// The whole run of job "7" of an industrial company: block E copied from the month's apportionment and
// its registers, counted in block 9.
TEST_F(BlocoESpedFiscal, ArquivoDoMesTrazApuracaoEAjustesContados) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("sped.txt"));
    const auto antigo = EscolheArquivoSpedFiscal();
    EscolheArquivoSpedFiscal() = [&arquivo](const QString&) { return arquivo; };
    ExecutaTeste(QStringLiteral("update config set pro_industrial='S',pro_class_contrib_ipi='00'"));
    InsereApuracaoCompleta(ApuBase, 3, 2047);
    InsereAjustes(ApuBase);

    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    GeraSpedFiscalPeloForm(3, 2047);
    EscolheArquivoSpedFiscal() = antigo;

    ASSERT_TRUE(QFile::exists(arquivo));
    const QStringList linhas = LeArquivoSped(arquivo);

    const qsizetype e001 = linhas.indexOf(QStringLiteral("|E001|0|"));
    ASSERT_GT(e001, 0);
    EXPECT_EQ(RegistroDaLinha(linhas[e001 - 1]), QStringLiteral("D990"));
    const QStringList esperado = {
        "|E001|0|",
        "|E100|01032047|31032047|",
        "|E110|1500,25|10,1|20,2|3,3|800,75|4,4|5,5|6,6|7,7|708,2|8,8|699,4|9,9|0|",
        "|E111|SP020099|Desc A|12,5|",
        "|E111|SP010001|Desc B|3,46|",
        "|E116|000|699,4|09042047|046-2|||||032047|",
        "|E500|0|01032047|31032047|",
        "|E510|5101|00|100|100|10|",
        "|E510|5101|50|200,5|0|0|",
        "|E510|6101|50|300|0|0|",
        "|E520|11,11|222,22|33,33|4,44|5,55|0|188,88|",
        "|E530|0|10,5|001|0|123|Estorno|",
        "|E990|13|",
    };
    EXPECT_EQ(linhas.mid(e001, esperado.size()), esperado);

    // Every 9900 count matches its register's lines.
    QHash<QString, int> contagem;
    for (const QString& l : linhas)
        ++contagem[RegistroDaLinha(l)];
    for (const QString& l : LinhasDoRegistro(linhas, QStringLiteral("9900"))) {
        const QStringList c = l.split(u'|');
        EXPECT_EQ(c[3].toInt(), contagem.value(c[2])) << l.toStdString();
    }
    EXPECT_TRUE(linhas.contains(QStringLiteral("|9900|E111|2|")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|9900|E510|3|")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|9900|E990|1|")));
    EXPECT_EQ(linhas.last(), QStringLiteral("|9999|%1|").arg(linhas.size()));
}

// The texts typed for the adjustments lose "|" and control characters, so every line keeps its fields.
TEST_F(BlocoESpedFiscal, TextosDosAjustesLimposComoOsDemais) {
    InsereApuracaoZerada(ApuBase + 5);
    ExecutaTeste(QStringLiteral("insert into apuracao_sped_e111(ase_id,apu_id,cod_aj_apur,descr_compl_aj,"
                                "vl_aj_apur) values(%1,%2,'SP020099','Ajuste | de'||ascii_char(13)||"
                                "ascii_char(10)||'crédito'||ascii_char(9),12.5)")
                     .arg((ApuBase + 5) * 10 + 1)
                     .arg(ApuBase + 5));
    ExecutaTeste(QStringLiteral("insert into apuracao_sped_e530(ase_id,apu_id,ind_aj,vl_aj,cod_aj,ind_doc,"
                                "num_doc,descr_aj) values(%1,%2,'0',10.5,'001','0','12|3',"
                                "'Estorno'||ascii_char(10)||'parcial|x')")
                     .arg((ApuBase + 5) * 10 + 2)
                     .arg(ApuBase + 5));
    ExecucaoSpedFiscal e = Execucao(ApuBase + 5, QDate(2049, 1, 1), QStringLiteral("0"));
    const QStringList linhas = Gera(e);
    for (const QString& l : linhas)
        EXPECT_FALSE(l.contains(u'\r') || l.contains(u'\n') || l.contains(u'\t')) << l.toStdString();
    const QStringList e111 = LinhasDoRegistro(linhas, QStringLiteral("E111"));
    ASSERT_EQ(e111.size(), 1);
    EXPECT_EQ(e111[0], QStringLiteral("|E111|SP020099|Ajuste   de  crédito|12,5|"));
    EXPECT_EQ(Campos(e111[0]), 3);
    const QStringList e530 = LinhasDoRegistro(linhas, QStringLiteral("E530"));
    ASSERT_EQ(e530.size(), 1);
    EXPECT_EQ(e530[0], QStringLiteral("|E530|0|10,5|001|0|12 3|Estorno parcial x|"));
    EXPECT_EQ(Campos(e530[0]), 6);
}

// E116 is written also with nothing to pay. Each revenue code is of the state the obligation is paid to: the
// company's own state's table (BA, SE and SP have theirs) for what it owes its state, the GNRE's for the
// substitution (100099) and the sharing (100102) owed to another state, never another state's own code
// (every destination but SE took Bahia's 1006, and E316 no sharing code at all). The installation file
// overrides, per register and optionally per state paid to; without a code for the own state the run is
// refused in words naming the key.
TEST_F(BlocoESpedFiscal, CodigosDeReceitaDoEstadoDaObrigacao) {
    InsereApuracaoZerada(ApuBase + 1);
    const QDate dia(2041, 5, 10);
    InsereNotaEfd({.id = NotaBase + 11, .data = dia, .uf = "SE", .vSt = 1});
    InsereNotaEfd({.id = NotaBase + 12, .data = dia, .uf = "PE", .vSt = 2});
    const QByteArray comCodigos = "[EFD]\nCodRecE116=0121\nCodRecE250=0221\nCodRecE316=0317\n";
    const QString falta = QStringLiteral(
        "O arquivo não foi gerado: falta o código de receita %1 (registro %2) da tabela de %3. Preencha a "
        "chave CodRec%2 da seção [EFD] do arquivo de instalação ZORB_INSTALACAO.INI e gere o arquivo de "
        "novo.");
    const struct {
        const char* uf;
        QByteArray instalacao;
        QStringList codigos; // E116, E250 of PE and SE, E316 of BA and PE
        QString recusa;
    } casos[] = {
        // The own state's share of the sharing goes with its own ICMS.
        {"BA", "", {"0759", "100099", "100099", "0759", "100102"}, {}},
        {"SE", "", {"0101", "100099", "0102", "100102", "100102"}, {}},
        {"SP", "", {"046-2", "100099", "100099", "100102", "100102"}, {}},
        // The installation file comes before the table: an SP company's own ICMS by its key.
        {"SP", comCodigos, {"0121", "100099", "100099", "100102", "100102"}, {}},
        // What an SE company owes PE, by PE's codes the installation file gives.
        {"SE",
         "[EFD]\nCodRecE250_PE=0123\nCodRecE316_PE=0456\n",
         {"0101", "0123", "0102", "100102", "0456"},
         {}},
        {"MG", comCodigos, {"0121", "100099", "100099", "100102", "100102"}, {}},
        {"MG",
         "",
         {"", "100099", "100099", "100102", "100102"},
         falta.arg(QStringLiteral("do ICMS próprio do mês"), QStringLiteral("E116"), QStringLiteral("MG"))},
        // A company of PE owes its substitution to PE: PE's code, which only the installation file gives.
        {"PE",
         "[EFD]\nCodRecE116=0121\n",
         {"0121", "", "100099", "100102", "0121"},
         falta.arg(QStringLiteral("do ICMS da substituição tributária"), QStringLiteral("E250"),
                   QStringLiteral("PE"))},
        {"PE", comCodigos, {"0121", "0221", "100099", "100102", "0317"}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.uf) + " " + c.instalacao.toStdString());
        const InstalacaoDoTeste instalacao(c.instalacao);
        ExecutaTeste(QStringLiteral("update config set pro_uf='%1'").arg(QLatin1String(c.uf)));
        ExecucaoSpedFiscal e = Execucao(ApuBase + 1, QDate(2041, 5, 1));
        e.st = true;
        e.ufs = QStringList({"BA", "PE"});
        e.difal = QStringList({"1", "2"});
        e.fcp = QStringList({"0", "0"});
        const QStringList linhas = Gera(e);
        QStringList codigos;
        for (const char* registro : {"E116", "E250", "E316"})
            for (const QString& l : LinhasDoRegistro(linhas, QLatin1String(registro)))
                codigos << l.section(u'|', 5, 5);
        EXPECT_EQ(codigos, c.codigos);
        EXPECT_EQ(e.recusa, c.recusa);
        EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("E116")).value(0),
                  QStringLiteral("|E116|000|0|09062041|%1|||||052041|").arg(c.codigos[0]));
    }
}

// Before 2011 the E116 line ends after TXT_COMPL.
TEST_F(BlocoESpedFiscal, E116SemMesDeReferenciaAte2010) {
    InsereApuracaoZerada(ApuBase + 2);
    ExecucaoSpedFiscal e = Execucao(ApuBase + 2, QDate(2010, 12, 1));
    EXPECT_EQ(LinhasDoRegistro(Gera(e), QStringLiteral("E116")),
              QStringList({"|E116|000|0|09012011|046-2|||||"}));
    ExecucaoSpedFiscal j = Execucao(ApuBase + 2, QDate(2011, 1, 1));
    EXPECT_EQ(LinhasDoRegistro(Gera(j), QStringLiteral("E116")),
              QStringList({"|E116|000|0|09022011|046-2|||||012011|"}));
}

// A company that is not industrial writes no IPI registers even when the apportionment holds E510 rows.
TEST_F(BlocoESpedFiscal, NaoIndustrialSemRegistrosDeIpi) {
    InsereApuracaoCompleta(ApuBase + 3, 1, 2049);
    InsereAjustes(ApuBase + 3);
    ExecucaoSpedFiscal e = Execucao(ApuBase + 3, QDate(2030, 1, 1));
    const QStringList linhas = Gera(e);
    EXPECT_EQ(Registros(linhas), QStringList({"E001", "E100", "E110", "E111", "E111", "E116", "E990"}));
    EXPECT_EQ(linhas.last(), QStringLiteral("|E990|7|"));
}

// Substitution groups per destination state of the valid exit notes of the month only. What is withheld for a
// state where the company has no registration as substitute is paid by a GNRE at each exit, the guide going
// with the goods (Convênio ICMS 142/2018, cláusula décima quarta): one E250 per day of exits, due that day,
// GNRE 100099 (ICMS Substituição Tributária por Operação); the company's own state by the 9th of the next
// month under its own code.
TEST_F(BlocoESpedFiscal, SubstituicaoSoDasSaidasPorEstado) {
    InsereApuracaoZerada(ApuBase + 4);
    const QDate dia(2041, 5, 10);
    InsereNotaEfd({.id = NotaBase + 1, .data = dia, .uf = "SP", .vSt = 10.1});
    InsereNotaEfd({.id = NotaBase + 2, .data = dia, .uf = "SP", .vSt = 5.05});
    InsereNotaEfd({.id = NotaBase + 3, .data = dia, .uf = "PE", .vSt = 20});
    InsereNotaEfd({.id = NotaBase + 9, .data = dia.addDays(10), .uf = "PE", .vSt = 5});
    InsereNotaEfd({.id = NotaBase + 4, .data = dia, .uf = "SE", .vSt = 1});
    InsereNotaEfd({.id = NotaBase + 5, .data = dia, .es = "E", .uf = "MG", .vSt = 99}); // entry
    InsereNotaEfd({.id = NotaBase + 6, .data = dia, .uf = "RJ", .vSt = 7, .extra = "not_dh_c=not_dh"});
    InsereNotaEfd({.id = NotaBase + 7, .data = dia, .uf = "RS", .vSt = 0});
    InsereNotaEfd({.id = NotaBase + 8, .data = QDate(2041, 6, 1), .uf = "AM", .vSt = 3}); // next month

    ExecucaoSpedFiscal semSt = Execucao(ApuBase + 4, QDate(2041, 5, 1));
    EXPECT_TRUE(LinhasDoRegistro(Gera(semSt), QStringLiteral("E200")).isEmpty());

    // SP's own code of the substitution is the installation's: this table has none.
    const InstalacaoDoTeste instalacao("[EFD]\nCodRecE250=063-2\n");
    ExecucaoSpedFiscal e = Execucao(ApuBase + 4, QDate(2041, 5, 1));
    e.st = true;
    const QStringList linhas = Gera(e);
    EXPECT_EQ(e.recusa, QString());
    const qsizetype e200 = linhas.indexOf(QStringLiteral("|E200|PE|01052041|31052041|"));
    ASSERT_GT(e200, 0);
    const QStringList esperado = {
        "|E200|PE|01052041|31052041|",
        "|E210|1|0|0|0|0|0|25|0|0|25|0|25|0|0|",
        "|E250|999|20|10052041|100099|||||052041|",
        "|E250|999|5|20052041|100099|||||052041|",
        "|E200|SE|01052041|31052041|",
        "|E210|1|0|0|0|0|0|1|0|0|1|0|1|0|0|",
        "|E250|999|1|10052041|100099|||||052041|",
        "|E200|SP|01052041|31052041|",
        "|E210|1|0|0|0|0|0|15,15|0|0|15,15|0|15,15|0|0|",
        "|E250|002|15,15|09062041|063-2|||||052041|",
    };
    EXPECT_EQ(linhas.mid(e200, esperado.size()), esperado);
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("E200")).size(), 3);
    EXPECT_EQ(linhas.last(), QStringLiteral("|E990|%1|").arg(linhas.size()));
}

// The substitute credits the ST of goods sold under substitution and returned (VL_DEVOL_ST, field 04: the
// C190 of CFOPs 1410/1411/2410/2411…), the credit the month before carried (03 = the earlier 14), and
// pays only what is left (11, 13); a month whose only ST document is a return still has its E200 (Guia
// Prático EFD ICMS/IPI, E200/E210). The poverty fund inside what is paid to RJ has its own E250
// (obligation 006, table 5.4): base 140 × 2 points of RJ's FECP (LC 167/2015 (RJ)) = 2,80, as the XML's
// vFCPST. A company not registered in RJ pays by operation (GNRE 100099, 100129): a return credited in the
// month lessens what is left, each guide still due at its exit (it used to go to the 9th of the next
// month); one registered there as
// substitute (IE-ST on its notes) by the month's apportionment (100048, 100137) (Convênio ICMS 142/2018,
// cláusula décima primeira).
TEST_F(BlocoESpedFiscal, SubstituicaoCreditaDevolucoesESeparaOFundo) {
    InsereMaterialSped(910720, QStringLiteral("ST1"), QStringLiteral("Produto ST"), QStringLiteral("UN"),
                       QStringLiteral("22030000"), QStringLiteral("1"));
    const auto nota = [](int n, QDate dia, const char* es, const char* lanEmi, int cfop, double bcSt,
                         double vSt, const QString& extra = {}) {
        InsereNotaSt({n, dia, es, lanEmi, "RJ", cfop, "ST1", bcSt, 22, vSt, extra});
    };
    // ST of a sale: 140 × 22 % − the own ICMS 12 = 18,80, of which the fund 2,80
    nota(20, QDate(2041, 6, 3), "S", "E", 6403, 140, 18.8);
    // half of it returned by the customer's note (2.411): 9,40, the fund 1,40
    nota(21, QDate(2041, 6, 20), "E", "L", 2411, 70, 9.4);
    // July: only a return, 18,80
    nota(22, QDate(2041, 7, 8), "E", "L", 2411, 140, 18.8);
    // August: a sale of 18,80, all of it paid by July's credit
    nota(23, QDate(2041, 8, 4), "S", "E", 6403, 140, 18.8);
    // September: registered in RJ
    nota(24, QDate(2041, 9, 4), "S", "E", 6403, 140, 18.8, QStringLiteral("not_iest='77777777'"));
    int apu = ApuBase + 20;
    const struct {
        int mes;
        QStringList linhas;
    } casos[] = {
        {6,
         {"|E200|RJ|01062041|30062041|", "|E210|1|0|9,4|0|0|0|18,8|0|0|9,4|0|9,4|0|0|",
          // 9,40 paid: the fund 2,80 − 1,40 returned = 1,40; the ST's own 8; still due at the exit, 03/06
          "|E250|999|8|03062041|100099|||||062041|", "|E250|006|1,4|03062041|100129|||||062041|"}},
        {7, {"|E200|RJ|01072041|31072041|", "|E210|1|0|18,8|0|0|0|0|0|0|0|0|0|18,8|0|"}},
        {8, {"|E200|RJ|01082041|31082041|", "|E210|1|18,8|0|0|0|0|18,8|0|0|0|0|0|0|0|"}},
        {9,
         {"|E200|RJ|01092041|30092041|", "|E210|1|0|0|0|0|0|18,8|0|0|18,8|0|18,8|0|0|",
          "|E250|999|16|09102041|100048|||||092041|", "|E250|006|2,8|09102041|100137|||||092041|"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mes);
        ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(%1,%2,2041)")
                         .arg(++apu)
                         .arg(c.mes));
        ExecucaoSpedFiscal e = Execucao(apu, QDate(2041, c.mes, 1));
        // The month's notes through the walk: a customer's return keeps its ST (C100 VL_ICMS_ST) and
        // switches the substitution registers on.
        NotasSpedFiscal(e);
        EXPECT_TRUE(e.st);
        const QStringList linhas = Gera(e);
        QStringList rj;
        bool doRio = false;
        for (const QString& l : linhas) {
            if (l.startsWith(QStringLiteral("|E200|"))) doRio = l.startsWith(QStringLiteral("|E200|RJ|"));
            if (doRio && l.startsWith(QStringLiteral("|E2"))) rj << l;
        }
        EXPECT_EQ(rj, c.linhas);
        EXPECT_EQ(e.recusa, QString());
    }
    // The sharing owed to RJ by the company registered there: the month's apportionment too, DIFAL 100110
    // and its fund 100137 (Convênio ICMS 93/2015, cláusula quinta).
    ExecucaoSpedFiscal e = Execucao(apu, QDate(2041, 9, 1));
    e.ufs = QStringList({"SP", "RJ"});
    e.difal = QStringList({"0", "5"});
    e.fcp = QStringList({"0", "1"});
    const QStringList e316 = LinhasDoRegistro(Gera(e), QStringLiteral("E316"));
    EXPECT_TRUE(e316.contains(QStringLiteral("|E316|000|5|15102041|100110|||||092041|")))
        << e316.join(u' ').toStdString();
    EXPECT_TRUE(e316.contains(QStringLiteral("|E316|006|1|15102041|100137|||||092041|")))
        << e316.join(u' ').toStdString();
}

// The sharing owed to a state where the company has no registration: each sale's guides were due as the
// goods left (Convênio ICMS 236/2021, cláusula sexta), so a return of the month lessens what is left to pay
// (E316 sums to E310 fields 10 and 20) and never moves a sale's due date to the 15th of the next month; the
// DIFAL's credit stays the DIFAL's (E310 keeps two balances). Sales of 7,25 + FCP 2,00 on 03/12 and 12,75
// on 17/12, a return of 5,10 DIFAL: 7,25 on 03/12, 12,75 − 5,10 = 7,65 on 17/12, the fund's 2,00 on 03/12.
TEST_F(BlocoESpedFiscal, PartilhaSemInscricaoVenceEmCadaSaidaMesmoComDevolucao) {
    InsereApuracaoZerada(ApuBase + 61);
    ExecucaoSpedFiscal e = Execucao(ApuBase + 61, QDate(2041, 12, 1));
    e.ufs = QStringList({"SE"});
    e.difal = QStringList({"20"});
    e.fcp = QStringList({"2"});
    e.difalCredito = QStringList({"5,1"});
    e.fcpCredito = QStringList({"0"});
    e.partilhaPorDia[QStringLiteral("SE")][QDate(2041, 12, 3)] = {Moeda::DeDouble(7.25), Moeda::DeDouble(2)};
    e.partilhaPorDia[QStringLiteral("SE")][QDate(2041, 12, 17)] = {Moeda::DeDouble(12.75), Moeda()};
    const QStringList linhas = Gera(e);
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("E300")).size(), 1);
    EXPECT_EQ(
        LinhasDoRegistro(linhas, QStringLiteral("E316")),
        QStringList({"|E316|000|7,25|03122041|100102|||||122041|", "|E316|006|2|03122041|100129|||||122041|",
                     "|E316|000|7,65|17122041|100102|||||122041|"}));
    EXPECT_EQ(e.recusa, QString());
}

// The entries' ST credited as each entry's C190 states it (Guia Prático EFD ICMS/IPI 3.1, E210): field 04 the
// C190 of the returns (CFOP 1410, 1411, 1414, 1415, 1660 to 1662, 2410, 2411, 2414, 2415, 2660 to 2662),
// field 05 the C190 of the customer's notes of ressarcimento of ST withheld (1603, 2603), field 06 the C190
// of every other entry CFOP; a supplier's ST on goods bought is their cost, out of C190 and of E210. By
// hand for MG, January: withheld 50,00 (08); credited 5,00 + 12,00 + 3,00; 11 = 50,00 − 20,00 = 30,00.
// February's only document, a ressarcimento of 20,00, is carried (14 = 05 − 08) into March's field 03.
TEST_F(BlocoESpedFiscal, SubstituicaoCreditaRessarcimentosEOutrasEntradasComoOC190) {
    InsereMaterialSped(910750, QStringLiteral("STR"), QStringLiteral("Produto ST"), QStringLiteral("UN"),
                       QStringLiteral("94036000"), QStringLiteral("1"));
    const auto nota = [](int n, QDate dia, const char* es, const char* lanEmi, int cfop, double vSt) {
        InsereNotaSt({n, dia, es, lanEmi, "MG", cfop, "STR", vSt * 10, 18, vSt});
    };
    const QDate janeiro(2042, 1, 12);
    nota(50, janeiro, "S", "E", 6403, 50); // the sale withholds 50,00
    nota(51, janeiro, "E", "L", 2411, 5);  // the customer's return
    nota(52, janeiro, "E", "L", 2603, 12); // the customer's note of ressarcimento
    nota(53, janeiro, "E", "L", 2403, 7);  // a purchase whose supplier withheld: its cost
    nota(54, janeiro, "E", "E", 2949, 3);  // the company's own entry that states ST
    nota(55, QDate(2042, 2, 9), "E", "L", 2603, 20);
    nota(56, QDate(2042, 3, 9), "S", "E", 6403, 50);
    const struct {
        int mes;
        QString e210;
        QHash<QString, QString> stDoC190; // CFOP -> VL_ICMS_ST
    } casos[] = {
        {1,
         "|E210|1|0|5|12|3|0|50|0|0|30|0|30|0|0|",
         {{"6403", "50"}, {"2411", "5"}, {"2603", "12"}, {"2403", "0"}, {"2949", "3"}}},
        {2, "|E210|1|0|0|20|0|0|0|0|0|0|0|0|20|0|", {{"2603", "20"}}},
        {3, "|E210|1|20|0|0|0|0|50|0|0|30|0|30|0|0|", {{"6403", "50"}}},
    };
    int apu = ApuBase + 50;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mes);
        ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(%1,%2,2042)")
                         .arg(++apu)
                         .arg(c.mes));
        ExecucaoSpedFiscal e = Execucao(apu, QDate(2042, c.mes, 1));
        NotasSpedFiscal(e);
        QHash<QString, QString> stDoC190;
        for (const QString& l : LinhasDoRegistro(e.blocoC, QStringLiteral("C190"))) {
            const QStringList campos = CamposDaLinha(l); // from field 02
            if (c.stDoC190.contains(campos.value(1))) stDoC190.insert(campos.value(1), campos.value(7));
        }
        EXPECT_EQ(stDoC190, c.stDoC190);
        const QStringList linhas = Gera(e);
        const qsizetype e200 =
            linhas.indexOf(QStringLiteral("|E200|MG|%1|%2|").arg(SpedData(e.ini), SpedData(e.fim)));
        ASSERT_GT(e200, 0);
        EXPECT_EQ(linhas.value(e200 + 1), c.e210);
    }
}

// The fund inside the substitution paid to Sergipe follows each product's registry: 1 point on goods in
// general (Lei 4.731/2002 (SE) art. 2º-A, from 01/05/2023), 2 on the goods its art. 2º lists. By hand, a
// listed product on a base of 140 at 19 + 2 less 12 of own ICMS withholds 17,40, the fund 2,80; goods in
// general on a base of 100 at 19 + 1 less 7 withhold 13,00, the fund 1,00. Paid 30,40: the fund's E250 3,80
// (obligation 006, GNRE 100129 of a company not registered in SE), the ST's own 26,60 (100099). No fund
// was split for Sergipe. Both guides were due as the goods left, on the sales' day (Convênio ICMS 142/2018,
// cláusula décima quarta).
TEST_F(BlocoESpedFiscal, SubstituicaoParaSergipeSeparaOFundoDeCadaProduto) {
    InsereMaterialSped(910740, QStringLiteral("STL"), QStringLiteral("Produto listado"), QStringLiteral("UN"),
                       QStringLiteral("22084000"), QStringLiteral("1"));
    InsereMaterialSped(910741, QStringLiteral("STG"), QStringLiteral("Produto geral"), QStringLiteral("UN"),
                       QStringLiteral("94036000"), QStringLiteral("1"));
    ExecutaTeste("update materiais set mat_fundo_pobreza='L' where mat_id='STL'");
    const auto nota = [](int n, const char* mat, double bcSt, double aliqSt, double vSt) {
        InsereNotaSt({n, QDate(2041, 11, 3), "S", "E", "SE", 6403, mat, bcSt, aliqSt, vSt});
    };
    nota(40, "STL", 140, 21, 17.4);
    nota(41, "STG", 100, 20, 13);
    ExecutaTeste(
        QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(%1,11,2041)").arg(ApuBase + 40));
    ExecucaoSpedFiscal e = Execucao(ApuBase + 40, QDate(2041, 11, 1));
    NotasSpedFiscal(e);
    QStringList se;
    bool deSergipe = false;
    for (const QString& l : Gera(e)) {
        if (l.startsWith(QStringLiteral("|E200|"))) deSergipe = l.startsWith(QStringLiteral("|E200|SE|"));
        if (deSergipe && l.startsWith(QStringLiteral("|E2"))) se << l;
    }
    EXPECT_EQ(se, QStringList({"|E200|SE|01112041|30112041|", "|E210|1|0|0|0|0|0|30,4|0|0|30,4|0|30,4|0|0|",
                               "|E250|999|26,6|03112041|100099|||||112041|",
                               "|E250|006|3,8|03112041|100129|||||112041|"}));
    EXPECT_EQ(e.recusa, QString());
}

// Interstate sharing per state of the run's lists, the layout of E310 by the period.
TEST_F(BlocoESpedFiscal, PartilhaPorEstadoNosDoisLeiautes) {
    InsereApuracaoZerada(ApuBase + 5);
    const auto gera = [](QDate ini) {
        ExecucaoSpedFiscal e = Execucao(ApuBase + 5, ini);
        e.ufs = QStringList({"SE", "BA", "MG"});
        e.difal = QStringList({"10,5", "20", "0"});
        e.fcp = QStringList({"1,25", "0", "3"});
        const QStringList linhas = Gera(e);
        return LinhasDoRegistro(linhas, QStringLiteral("E300")) +
               LinhasDoRegistro(linhas, QStringLiteral("E310")) +
               LinhasDoRegistro(linhas, QStringLiteral("E316"));
    };
    EXPECT_EQ(gera(QDate(2017, 1, 1)),
              QStringList({
                  "|E300|SE|01012017|31012017|",
                  "|E300|BA|01012017|31012017|",
                  "|E300|MG|01012017|31012017|",
                  "|E310|1|0|10,5|0|0|0|10,5|0|10,5|0|0|0|1,25|0|0|0|1,25|0|1,25|0|0|",
                  "|E310|1|0|20|0|0|0|20|0|20|0|0|0|0|0|0|0|0|0|0|0|0|",
                  "|E310|1|0|0|0|0|0|0|0|0|0|0|0|3|0|0|0|3|0|3|0|0|",
                  // Each state of destination by GNRE: the sharing (100102) and its poverty fund (100129,
                  // obligation 006) apart, as their guides are.
                  "|E316|000|10,5|15022017|100102|||||012017|",
                  "|E316|006|1,25|15022017|100129|||||012017|",
                  "|E316|000|20|15022017|100102|||||012017|",
                  "|E316|006|3|15022017|100129|||||012017|",
              }));
    const QStringList antes = gera(QDate(2016, 12, 1));
    ASSERT_EQ(antes.size(), 10);
    EXPECT_EQ(antes[3], QStringLiteral("|E310|1|0|10,5|0|1,25|0|0|0|11,75|0|11,75|0|0|"));
    EXPECT_EQ(Campos(antes[3]), 13);
    EXPECT_EQ(antes[6], QStringLiteral("|E316|000|10,5|15012017|100102|||||122016|"));

    // February of a leap year: 9 and 15 March.
    const QStringList fevereiro = gera(QDate(2024, 2, 1));
    EXPECT_EQ(fevereiro[6], QStringLiteral("|E316|000|10,5|15032024|100102|||||022024|"));

    ExecucaoSpedFiscal vazia = Execucao(ApuBase + 5, QDate(2024, 2, 1));
    EXPECT_TRUE(LinhasDoRegistro(Gera(vazia), QStringLiteral("E300")).isEmpty());
}

// The file made with the month's choices of this fixture, read back; empty when none was written.
QStringList GeraArquivoDoMes(int mes, int ano, const QString& mensagem) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("sped.txt"));
    const auto antigo = EscolheArquivoSpedFiscal();
    EscolheArquivoSpedFiscal() = [&arquivo](const QString&) { return arquivo; };
    Roteiro().EsperaMensagem(mensagem);
    GeraSpedFiscalPeloForm(mes, ano);
    EscolheArquivoSpedFiscal() = antigo;
    return QFile::exists(arquivo) ? LeArquivoSped(arquivo) : QStringList();
}

// A company of a state without its revenue code set gets no file, and is told which key to fill.
TEST_F(BlocoESpedFiscal, SemCodigoDeReceitaDoEstadoArquivoNaoGerado) {
    const InstalacaoDoTeste instalacao("[EFD]\nCodRecE250=0221\n");
    ExecutaTeste(QStringLiteral("update config set pro_uf='MG'"));
    UFEmpresa = QStringLiteral("MG");
    // The company's city, looked up in its state.
    ExecutaTeste(QStringLiteral("update or insert into ta_cidade(codigo,uf,nome) values(3199901,'MG',"
                                "'CIDADE EFD TESTE') matching(codigo)"));
    InsereApuracaoCompleta(ApuBase + 9, 4, 2047);
    EXPECT_EQ(GeraArquivoDoMes(4, 2047,
                               QStringLiteral("O arquivo não foi gerado: falta o código de receita do ICMS "
                                              "próprio do mês (registro E116) da tabela de MG. Preencha a "
                                              "chave CodRecE116 da seção [EFD] do arquivo de instalação "
                                              "ZORB_INSTALACAO.INI e gere o arquivo de novo.")),
              QStringList());
    ExecutaTeste(QStringLiteral("delete from ta_cidade where codigo=3199901"));
}

Moeda MoedaDoCampo(const QString& linha, int campo) {
    Moeda m;
    EXPECT_TRUE(Moeda::DeTexto(linha.section(u'|', campo, campo), m)) << linha.toStdString();
    return m;
}

// A special debit (an E111 code whose fourth character is 5) is paid on an E116 line of its own, code 090
// of the obligations table, due with the month's ICMS: the E116 amounts add up to VL_ICMS_RECOLHER plus
// DEB_ESP, as the validator requires.
TEST_F(BlocoESpedFiscal, DebitoEspecialPagoEmE116Proprio) {
    const int apu = ApuBase + 10;
    ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano,apu_sai_v_icms,apu_ent_v_icms) "
                                "values(%1,4,2048,1000,400)")
                     .arg(apu));
    ASSERT_TRUE(GravaAjusteIcms(apu, QStringLiteral("SP059999"), QStringLiteral("DÉBITOS FISCAIS ESPECIAIS"),
                                Moeda::DeDouble(55.56)));

    const QStringList linhas = GeraArquivoDoMes(4, 2048, QStringLiteral("Arquivo gerado."));
    const QStringList e110 = LinhasDoRegistro(linhas, QStringLiteral("E110"));
    ASSERT_EQ(e110.size(), 1);
    EXPECT_EQ(MoedaDoCampo(e110[0], 13), Moeda::DeDouble(600));
    EXPECT_EQ(MoedaDoCampo(e110[0], 15), Moeda::DeDouble(55.56));
    const QStringList e116 = LinhasDoRegistro(linhas, QStringLiteral("E116"));
    EXPECT_EQ(e116, QStringList({"|E116|000|600|09052048|046-2|||||042048|",
                                 "|E116|090|55,56|09052048|046-2|||||042048|"}));
    Moeda soma;
    for (const QString& l : e116)
        soma += MoedaDoCampo(l, 3);
    EXPECT_EQ(soma, MoedaDoCampo(e110[0], 13) + MoedaDoCampo(e110[0], 15));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|9900|E116|2|")));
}

// A special debit paid apart under a revenue code of its own (a poverty fund's, as a state's act says) takes
// the installation's code; the month's ICMS keeps its own. The code is the user's, from the state's table.
TEST_F(BlocoESpedFiscal, DebitoEspecialComCodigoDeReceitaDaInstalacao) {
    const int apu = ApuBase + 11;
    ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano,apu_sai_v_icms,apu_ent_v_icms) "
                                "values(%1,4,2048,1000,400)")
                     .arg(apu));
    ASSERT_TRUE(
        GravaAjusteIcms(apu, QStringLiteral("SP059999"), QStringLiteral("FUNDO"), Moeda::DeDouble(4)));
    const InstalacaoDoTeste instalacao("[EFD]\nCodRecE116DEBESP=1234\n");
    const QStringList linhas = GeraArquivoDoMes(4, 2048, QStringLiteral("Arquivo gerado."));
    EXPECT_EQ(
        LinhasDoRegistro(linhas, QStringLiteral("E116")),
        QStringList({"|E116|000|600|09052048|046-2|||||042048|", "|E116|090|4|09052048|1234|||||042048|"}));
}

// The own poverty fund the apportionment booked as a special debit is paid on an E116 line of code 006 (table
// 5.4: the ICMS of the fund's additional rate), the user's other special debits under 090; both under the
// special debits' revenue code when the installation gives one, and the lines still add up to DEB_ESP.
TEST_F(BlocoESpedFiscal, FundoProprioDosDebitosEspeciaisPagoSob006) {
    const int apu = ApuBase + 12;
    ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano,apu_sai_v_icms,apu_ent_v_icms) "
                                "values(%1,6,2048,1000,400)")
                     .arg(apu));
    ASSERT_TRUE(GravaAjusteIcms(apu, QStringLiteral("SP039999"), DescricaoAjusteFundoProprio, Moeda(35)));
    ASSERT_TRUE(GravaAjusteIcms(apu, QStringLiteral("SP059999"), DescricaoAjusteFundoProprio, Moeda(35)));
    ASSERT_TRUE(GravaAjusteIcms(apu, QStringLiteral("SP059999"), QStringLiteral("DÉBITOS FISCAIS ESPECIAIS"),
                                Moeda(15)));
    EXPECT_EQ(
        LinhasDoRegistro(GeraArquivoDoMes(6, 2048, QStringLiteral("Arquivo gerado.")),
                         QStringLiteral("E116")),
        QStringList({"|E116|000|565|09072048|046-2|||||062048|", "|E116|006|35|09072048|046-2|||||062048|",
                     "|E116|090|15|09072048|046-2|||||062048|"}));
    const InstalacaoDoTeste instalacao("[EFD]\nCodRecE116DEBESP=1234\n");
    EXPECT_EQ(
        LinhasDoRegistro(GeraArquivoDoMes(6, 2048, QStringLiteral("Arquivo gerado.")),
                         QStringLiteral("E116")),
        QStringList({"|E116|000|565|09072048|046-2|||||062048|", "|E116|006|35|09072048|1234|||||062048|",
                     "|E116|090|15|09072048|1234|||||062048|"}));
}

// A block E whose E116 lines leave the special debit out is refused in words, and no file is left.
TEST_F(BlocoESpedFiscal, ObrigacoesQueNaoFechamComE110RecusamOArquivo) {
    struct Restaura {
        EtapasSpedFiscal antigas = EtapasFormSpedFiscal();
        ~Restaura() { EtapasFormSpedFiscal() = antigas; }
    } restaura;
    EtapasFormSpedFiscal().BlocoE = [](ExecucaoSpedFiscal& e) {
        e.blocoE << QStringLiteral("|E001|0|") << QStringLiteral("|E100|01052048|31052048|")
                 << QStringLiteral("|E110|1000|0|0|0|400|0|0|0|0|600|0|600|0|55,56|")
                 << QStringLiteral("|E116|000|600|09062048|0101|||||052048|") << QStringLiteral("|E990|5|");
    };
    InsereApuracaoCompleta(ApuBase + 11, 5, 2048);
    EXPECT_TRUE(
        GeraArquivoDoMes(5, 2048,
                         QStringLiteral("O arquivo não foi gerado: as obrigações a recolher do "
                                        "registro E116 somam R$ 600,00, mas o ICMS a recolher mais os "
                                        "débitos especiais do registro E110 somam R$ 655,56."))
            .isEmpty());
}

TEST(ObrigacoesE116, SomaComparadaAoIcmsARecolherMaisDebitosEspeciais) {
    const QString e110 = QStringLiteral("|E110|1000|0|0|0|400|0|0|0|0|600|0|600|0|%1|");
    const struct {
        QStringList bloco;
        bool aceito;
    } casos[] = {
        {{e110.arg(0), "|E116|000|600|09062048|0101|||||052048|"}, true},
        {{e110.arg("55,56"), "|E116|000|600|x|0101|||||", "|E116|090|55,56|x|0101|||||"}, true},
        {{e110.arg("55,56"), "|E116|000|600|x|0101|||||"}, false},
        {{e110.arg(0), "|E116|000|599,99|x|0101|||||"}, false},
        {{"|E001|0|", "|E990|2|"}, true}, // a block without E110 has nothing to check
    };
    for (const auto& c : casos)
        EXPECT_EQ(DivergenciaObrigacoesE116(c.bloco).isEmpty(), c.aceito) << c.bloco.join(u' ').toStdString();
}

} // namespace

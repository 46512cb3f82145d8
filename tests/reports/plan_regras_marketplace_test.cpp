// The marketplace tax-rule sheets: one block of rows per NCM and origin with the IPI, PIS, COFINS and
// per-state ICMS of each kind of buyer, and the product sheet that points each code at its rule.
#include "reports/plan_regras_marketplace.h"

#include "core/planilha.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/planilha_lida.h"
#include "tests/support/regime_contribuicoes_teste.h"

#include <QDir>

#include <optional>

#include <gtest/gtest.h>

namespace {

const QString Titulo = QStringLiteral("Informe a lista de códigos de produtos:");

// The pasted list of most tests: out of order, with blanks, a rule twice and an unknown code.
const QStringList Colagem{"  RGM04 ", "",      "RGM01", "RGM-NAO-EXISTE", "RGM02",
                          "   ",      "RGM06", "RGM03", "RGM05"};

RespostaDialogo Colada(const QStringList& linhas) {
    RespostaDialogo r;
    r.confirmado = true;
    r.linhas = linhas;
    return r;
}

// State indexes of the fixed order.
constexpr int AC = 1, AL = 2, BA = 5, PR = 16, RJ = 19, SP = 25;
// The twelve cells of a state.
enum {
    cCst,
    cInterna,
    cInterestadual,
    cReducao,
    cReducaoSt,
    cDifal,
    cFcp,
    cCefet,
    cEfet,
    cMva,
    cBenef,
    cDeson
};

QString Ref(int coluna, int linha) {
    return TPlanilha::nomeColuna(coluna - 1) + QString::number(linha);
}

// Most tests sell from Bahia under Lucro Real; the company's state and regime have their own test.
class PlanilhaRegrasMarketplace : public BancoPlanilhas {
protected:
    void SetUp() override {
        BancoPlanilhas::SetUp();
        Roteiro().Limpa();
        UFEmpresa = QStringLiteral("BA");
        ExecutaTeste("update config set pro_uf='BA',real_presumido='R'");
        Produto("RGM01", "3926.90.90", "1", "TAMPA IMPORTADA");
        Produto("RGM02", "8543.70.99", "0", "APARELHO ST BAHIA");
        Produto("RGM03", "8471.30.19", "4", "NOTEBOOK PPB");
        Produto("RGM04", "3926.90.90", "6", "TAMPA SEM SIMILAR");
        Produto("RGM05", "9405.99.00", "6", "PECA SEM TIPI");
        Produto("RGM06", "3926.90.90", "1", "TAMPA IMPORTADA 2");
        Produto("RGM07", "", "0", "SEM NCM");
        ExecutaTeste("delete from ta_tipi where ncm in ('39269090','85437099','84713019','94059900')");
        ExecutaTeste("insert into ta_tipi(ncm,ipi,texto)values('39269090',15,'x')");
        ExecutaTeste("insert into ta_tipi(ncm,ipi,texto)values('85437099',6.5,'x')");
        ExecutaTeste("delete from ta_cest where ncm in ('854370','39269090','847130','94059900')");
        ExecutaTeste("insert into ta_cest(id,codigo,ncm)values(912601,'0100100','854370')");
        ExecutaTeste("insert into ta_cest(id,codigo,ncm)values(912602,'2106400','854370')");
        // the company's own segment for its product: the table's segment 21 code was stated for it
        ExecutaTeste("update materiais set mat_cest='0100100' where mat_id='RGM02'");
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
        BancoPlanilhas::TearDown();
    }

    static void Produto(const QString& id, const QString& ncm, const QString& origem,
                        const QString& descricao) {
        Material(id, ncm, descricao);
        ExecutaTeste(
            QStringLiteral("update materiais set mat_origem='%1' where mat_id='%2'").arg(origem, id));
    }

    PlanilhaLida Regras(SistemaRegras s, const QStringList& colagem = Colagem) {
        const RegrasMarketplace dados = LeRegrasMarketplace(s, colagem);
        return Gera([&](TPlanilha& p) { MontaPlanRegras(s, dados, p); });
    }
    PlanilhaLida Produtos(SistemaRegras s, const QStringList& colagem) {
        const RegrasMarketplace dados = LeRegrasMarketplace(s, colagem);
        return Gera([&](TPlanilha& p) { MontaPlanProdutosRegras(s, dados, p); });
    }

    static QStringList PlanilhasNaPastaTemp() {
        return QDir(plataforma::PastaTemp()).entryList({"planilha_*.xlsx"}, QDir::Files, QDir::Name);
    }
};

// A state's cell: Mercado Livre's rule columns end at K (11), the integrator's at P (16).
int ColunaEstado(SistemaRegras s, int uf, int campo) {
    return (s == SistemaRegras::MercadoLivre ? 11 : 16) + (uf - 1) * 12 + campo + 1;
}

TEST(SiglaUFPorIndice, OrdemFixaDosEstados) {
    const std::pair<int, const char*> casos[] = {{1, "AC"},  {4, "AP"},  {5, "BA"},  {11, "MT"}, {12, "MS"},
                                                 {21, "RS"}, {22, "RO"}, {27, "TO"}, {0, ""},    {28, ""}};
    for (const auto& [indice, sigla] : casos)
        EXPECT_EQ(SiglaUFPorIndice(indice), sigla) << indice;
}

TEST_F(PlanilhaRegrasMarketplace, MercadoLivreUmBlocoPorRegraEmOrdemDeNome) {
    const PlanilhaLida l = Regras(SistemaRegras::MercadoLivre);
    // Header: four rule groups and 27 states of twelve columns, 335 in all.
    for (const QString& m :
         {QStringLiteral("A1:D1"), QStringLiteral("E1:G1"), QStringLiteral("H1:I1"), QStringLiteral("J1:K1"),
          QStringLiteral("L1:W1"), Ref(324, 1) + ':' + Ref(335, 1)})
        EXPECT_TRUE(l.mesclas.contains(m)) << m.toStdString();
    EXPECT_EQ(l["A1"].valor, "Informações da regra");
    EXPECT_EQ(l["E1"].valor, "IPI");
    EXPECT_EQ(l["L1"].valor, "(AC) ACRE");
    EXPECT_EQ(l[Ref(ColunaEstado(SistemaRegras::MercadoLivre, SP, 0), 1)].valor, "(SP) SÃO PAULO");
    EXPECT_EQ(l[Ref(324, 1)].valor, "(TO) TOCANTINS");
    EXPECT_EQ(l["K2"].valor, "COFINS_ALIQUOTA");
    EXPECT_EQ(l["L2"].valor, "ICMS_AC_CST");
    EXPECT_EQ(l["S2"].valor, "ICMS_AC_PREDB_CEFET");
    EXPECT_EQ(l["S3"].valor, "Alíquota do ICMS Efetivo(%)");
    EXPECT_EQ(l["T2"].valor, "ICMS_AC_PICMS_EFET");
    EXPECT_EQ(l["T3"].valor, "Percentual de redução da base de cálculo do ICMS Efetivo(%)");
    EXPECT_EQ(l[Ref(335, 2)].valor, "ICMS_TO_MOT_DES_ICMS");
    EXPECT_EQ(l[Ref(335, 3)].valor, "Motivo de desoneração");
    EXPECT_FALSE(l.Tem(Ref(336, 2)));

    // Sorted by name whatever the pasted order; the code pasted twice and the unknown code add no rule.
    const QStringList nomes{"NCM_39269090_ORIGEM_1_2024", "NCM_39269090_ORIGEM_6_2024",
                            "NCM_84713019_ORIGEM_4_2024", "NCM_85437099_ORIGEM_0_2024",
                            "NCM_94059900_ORIGEM_6_2024"};
    for (int k = 0; k < nomes.size(); ++k) {
        const int linha = 4 + 3 * k;
        EXPECT_EQ(l[Ref(2, linha)].valor, nomes[k]);
        EXPECT_EQ(l[Ref(3, linha)].valor, "BA");
        EXPECT_FALSE(l.Tem(Ref(1, linha)));
        EXPECT_EQ(l[Ref(4, linha)].valor, "Contribuinte");
        EXPECT_EQ(l[Ref(4, linha + 1)].valor, "Não contribuinte");
        EXPECT_EQ(l[Ref(4, linha + 2)].valor, "Envio de estoque (Transferência ou Remessa)");
        for (int c = 1; c <= 3; ++c) {
            EXPECT_TRUE(l.mesclas.contains(Ref(c, linha) + ':' + Ref(c, linha + 2))) << linha;
            EXPECT_FALSE(l.Tem(Ref(c, linha + 1)));
        }
    }
    EXPECT_FALSE(l.Tem("D19"));
}

// IPI by origin: only the imported origins 1 and 6 are taxed, at the TIPI rate (-1 without a TIPI row).
TEST_F(PlanilhaRegrasMarketplace, IpiPisCofinsPorOrigemEDestinatario) {
    struct Caso {
        int linha;
        const char* ipiSt;
        const char* aliquota;
    };
    const Caso casos[] = {{4, "50-Saída Tributada", "15"},
                          {7, "50-Saída Tributada", "15"},
                          {10, "53 - Saída Não Tributada", "0"},
                          {13, "53 - Saída Não Tributada", "0"},
                          {16, "50-Saída Tributada", "-1"}};
    const PlanilhaLida l = Regras(SistemaRegras::MercadoLivre);
    for (const Caso& c : casos) {
        for (const int t : {c.linha, c.linha + 1}) {
            EXPECT_EQ(l[Ref(5, t)].valor, c.ipiSt) << t;
            EXPECT_EQ(l[Ref(6, t)].valor, c.aliquota) << t;
            EXPECT_EQ(l[Ref(7, t)].valor, "999");
            EXPECT_EQ(l[Ref(8, t)].valor, "01 - Operação Tributável com Alíquota Básica");
            EXPECT_EQ(l[Ref(9, t)].valor, "1.65");
            EXPECT_EQ(l[Ref(10, t)].valor, "01 - Operação Tributável com Alíquota Básica");
            EXPECT_EQ(l[Ref(11, t)].valor, "7.60");
        }
        const int e = c.linha + 2;
        EXPECT_EQ(l[Ref(5, e)].valor, "53 - Saída Não Tributada");
        EXPECT_EQ(l[Ref(6, e)].valor, "0");
        EXPECT_EQ(l[Ref(7, e)].valor, "999");
        EXPECT_EQ(l[Ref(8, e)].valor, "49-Outras Operações de Saída");
        EXPECT_EQ(l[Ref(9, e)].valor, "0");
        EXPECT_EQ(l[Ref(11, e)].valor, "0");
    }
}

// Bahia's rate and the reduction that brings it to the 12 % load are the dated table's of the day the
// sheet is made (20,5 and 41,4634 were written for every day).
TEST_F(PlanilhaRegrasMarketplace, BahiaPelaTabelaDatadaDoDia) {
    const QDateTime hoje = DataHoraServidor;
    const auto s = SistemaRegras::MercadoLivre;
    const struct {
        QDateTime dia;
        const char* interna;
        const char* reducao;
    } casos[] = {
        {QDateTime(QDate(2023, 6, 1), QTime(9, 0)), "19", "36.8421"},
        {QDateTime(QDate(2024, 2, 6), QTime(9, 0)), "19", "36.8421"},
        {QDateTime(QDate(2024, 2, 7), QTime(9, 0)), "20.5", "41.4634"},
    };
    for (const auto& c : casos) {
        DataHoraServidor = c.dia;
        const PlanilhaLida l = Regras(s);
        const auto celula = [&](int linha, int campo) {
            return l[Ref(ColunaEstado(s, 5, campo), linha)].valor;
        };
        EXPECT_EQ(celula(10, cReducao), c.reducao) << c.interna;
        EXPECT_EQ(celula(10, cInterna), c.interna);
        EXPECT_EQ(celula(14, cInterna), c.interna);
    }
    DataHoraServidor = hoje;
}

TEST_F(PlanilhaRegrasMarketplace, MercadoLivreIcmsPorEstado) {
    const auto s = SistemaRegras::MercadoLivre;
    const PlanilhaLida l = Regras(s);
    const auto celula = [&](int linha, int uf, int campo) {
        return l[Ref(ColunaEstado(s, uf, campo), linha)].valor;
    };
    // Interstate rate by origin, outside Bahia: 4 for foreign goods (1), 12 otherwise (6, 4, 0); Bahia 0.
    for (const auto& [linha, taxa] : {std::pair{4, "4"}, {7, "12"}, {10, "12"}, {13, "12"}})
        for (const int t : {linha, linha + 1}) {
            EXPECT_EQ(celula(t, AC, cInterestadual), taxa) << t;
            EXPECT_EQ(celula(t, BA, cInterestadual), "0") << t;
        }

    // Bahia's reduced load (NCM 8471): CST 20 and 41.4634 of reduction in the Bahia columns only.
    for (const int t : {10, 11}) {
        EXPECT_EQ(celula(t, BA, cCst), "20-Com redução de base de cálculo");
        EXPECT_EQ(celula(t, BA, cReducao), "41.4634");
        EXPECT_EQ(celula(t, BA, cInterna), "20.5");
        EXPECT_EQ(celula(t, SP, cCst), "00 - Tributada integralmente");
        EXPECT_EQ(celula(t, SP, cReducao), "0.0000");
    }
    // Origin 4 carries the PPB flag: São Paulo's 12 % for the buyer who is not a taxpayer; the taxpayer 0.
    EXPECT_EQ(celula(10, SP, cInterna), "0");
    EXPECT_EQ(celula(11, SP, cInterna), "12");
    EXPECT_EQ(celula(11, RJ, cInterna), "7");

    // Bahia's substitution (85437099): CST 60 without reduction; the other states 00.
    for (const int t : {13, 14}) {
        EXPECT_EQ(celula(t, BA, cCst), "60-ICMS cobrado anteriormente por substituição tributária");
        EXPECT_EQ(celula(t, BA, cReducao), "0.0000");
        EXPECT_EQ(celula(t, AC, cCst), "00 - Tributada integralmente");
        EXPECT_EQ(celula(t, RJ, cFcp), "2");
        EXPECT_EQ(celula(t, AL, cFcp), "1");
        EXPECT_EQ(celula(t, BA, cFcp), "0");
        for (const int campo : {cReducaoSt, cDifal, cCefet, cEfet, cMva})
            EXPECT_EQ(celula(t, PR, campo), "0");
        EXPECT_TRUE(celula(t, PR, cBenef).isEmpty());
        EXPECT_TRUE(celula(t, PR, cDeson).isEmpty());
    }
    EXPECT_EQ(celula(13, SP, cInterna), "0");
    EXPECT_EQ(celula(14, SP, cInterna), "18");
    // Rio's general rate is 20 % from 20/03/2024 (Lei 10.253/2023); its 2 of FECP has a column of its own.
    EXPECT_EQ(celula(14, RJ, cInterna), "20");
    EXPECT_EQ(celula(14, PR, cInterna), "19.5");
    EXPECT_EQ(celula(14, BA, cInterna), "20.5");

    // The stock row holds nothing but zeros, "41-Não tributada", its fixed texts and empty cells.
    const QStringList permitidos{
        "0",   "41-Não tributada",         "Envio de estoque (Transferência ou Remessa)",
        "999", "53 - Saída Não Tributada", "49-Outras Operações de Saída"};
    for (const int e : {6, 9, 12, 15, 18})
        for (int c = 1; c <= 335; ++c)
            if (l.Tem(Ref(c, e))) {
                EXPECT_TRUE(permitidos.contains(l[Ref(c, e)].valor)) << Ref(c, e).toStdString();
            }
    EXPECT_EQ(celula(12, BA, cCst), "41-Não tributada");
    EXPECT_EQ(celula(12, BA, cInterna), "0");
}

TEST_F(PlanilhaRegrasMarketplace, IntegradorColunasProprias) {
    const auto s = SistemaRegras::Integrador;
    const PlanilhaLida l = Regras(s);
    for (const QString& m :
         {QStringLiteral("A1:D1"), QStringLiteral("E1:I1"), QStringLiteral("J1:L1"), QStringLiteral("M1:O1"),
          QStringLiteral("Q1:AB1"), Ref(329, 1) + ':' + Ref(340, 1)})
        EXPECT_TRUE(l.mesclas.contains(m)) << m.toStdString();
    // The single blank caption over the freight column stands alone.
    EXPECT_EQ(l["P1"].valor, " ");
    for (const QString& m : l.mesclas)
        EXPECT_FALSE(m.startsWith(QStringLiteral("P1:"))) << m.toStdString();
    EXPECT_EQ(l["Q1"].valor, "(AC) ACRE");
    EXPECT_EQ(l["E2"].valor, "ICMS_IPI");
    EXPECT_EQ(l["P2"].valor, "ICMS_FRETE");
    EXPECT_EQ(l["P3"].valor, "Frete compõe a base de cálculo do ICMS?");
    EXPECT_EQ(l["Q2"].valor, "ICMS_AC_CST");
    EXPECT_EQ(l[Ref(340, 2)].valor, "ICMS_TO_MOT_DES_ICMS");
    EXPECT_FALSE(l.Tem(Ref(341, 2)));

    // Two rows per rule, names without the year.
    const QStringList nomes{"NCM_39269090_ORIGEM_1", "NCM_39269090_ORIGEM_6", "NCM_84713019_ORIGEM_4",
                            "NCM_85437099_ORIGEM_0", "NCM_94059900_ORIGEM_6"};
    for (int k = 0; k < nomes.size(); ++k) {
        const int linha = 4 + 2 * k;
        EXPECT_EQ(l[Ref(2, linha)].valor, nomes[k]);
        EXPECT_EQ(l[Ref(4, linha + 1)].valor, "Não contribuinte");
        EXPECT_TRUE(l.mesclas.contains(Ref(1, linha) + ':' + Ref(1, linha + 1)));
    }
    EXPECT_FALSE(l.Tem("D14"));

    const QStringList contribuinte{"NÃO",  "NÃO", "50-Saída Tributada",
                                   "15",   "999", "01 - Operação Tributável com Alíquota Básica",
                                   "1,65", "SIM", "01 - Operação Tributável com Alíquota Básica",
                                   "7,60", "SIM", "SIM"};
    for (int c = 0; c < contribuinte.size(); ++c) {
        EXPECT_EQ(l[Ref(5 + c, 4)].valor, contribuinte[c]) << c;
        EXPECT_EQ(l[Ref(5 + c, 5)].valor, c == 0 ? QStringLiteral("SIM") : contribuinte[c]) << c;
    }
    EXPECT_EQ(l["H8"].valor, "0,00");

    const auto celula = [&](int linha, int uf, int campo) {
        return l[Ref(ColunaEstado(s, uf, campo), linha)].valor;
    };
    for (const int t : {8, 9}) {
        EXPECT_EQ(celula(t, BA, cCst), "20-Com redução de base de cálculo");
        EXPECT_EQ(celula(t, BA, cReducao), "41,4634");
        EXPECT_EQ(celula(t, BA, cInterna), "20,5");
        EXPECT_EQ(celula(t, SP, cReducao), "0");
        for (const int campo : {cReducaoSt, cDifal, cCefet, cEfet, cMva})
            EXPECT_EQ(celula(t, SP, campo), "0,0");
    }
    EXPECT_EQ(celula(8, SP, cInterna), "0,0");
    EXPECT_EQ(celula(9, SP, cInterna), "12");
    EXPECT_EQ(celula(11, PR, cInterna), "19,5");
    EXPECT_EQ(celula(10, RJ, cFcp), "2");
    EXPECT_EQ(celula(10, AC, cInterestadual), "12");
    EXPECT_EQ(celula(4, AC, cInterestadual), "4");
}

// Mercado Livre's product sheet leaves out codes without NCM (an unknown code too); the integrator's keeps
// every code. Both keep the pasted order and repeat a code pasted twice.
TEST_F(PlanilhaRegrasMarketplace, PlanilhaDeProdutos) {
    const QStringList colagem{"RGM02", "RGM07", " RGM-NAO-EXISTE", "RGM01", "", "RGM01"};
    const PlanilhaLida ml = Produtos(SistemaRegras::MercadoLivre, colagem);
    const QStringList cabecalho{"SKU", "Descrição", "Nome Regra", "NCM", "CEST", "Origem"};
    for (int c = 0; c < cabecalho.size(); ++c)
        EXPECT_EQ(ml[Ref(c + 1, 1)].valor, cabecalho[c]);
    const QList<QStringList> linhasMl{{"RGM02", "APARELHO ST BAHIA", "NCM_85437099_ORIGEM_0_2024", "85437099",
                                       "0100100", "0 - Nacional 100%"},
                                      {"RGM01", "TAMPA IMPORTADA", "NCM_39269090_ORIGEM_1_2024", "39269090",
                                       "**NAO**", "1 - Importado com similar (Exceto 6)"},
                                      {"RGM01", "TAMPA IMPORTADA", "NCM_39269090_ORIGEM_1_2024", "39269090",
                                       "**NAO**", "1 - Importado com similar (Exceto 6)"}};
    for (int k = 0; k < linhasMl.size(); ++k)
        for (int c = 0; c < linhasMl[k].size(); ++c)
            EXPECT_EQ(ml[Ref(c + 1, k + 2)].valor, linhasMl[k][c]) << k << ' ' << c;
    EXPECT_FALSE(ml.Tem("A5"));

    const PlanilhaLida in = Produtos(SistemaRegras::Integrador, colagem);
    const QList<QStringList> linhasIn{{"SKU", "Nome Regra", "NCM", "CEST"},
                                      {"RGM02", "NCM_85437099_ORIGEM_0", "85437099", "0100100"},
                                      {"RGM07", "NCM__ORIGEM_0", "", "**NAO**"},
                                      {"RGM-NAO-EXISTE", "NCM__ORIGEM_", "", "**NAO**"},
                                      {"RGM01", "NCM_39269090_ORIGEM_1", "39269090", "**NAO**"},
                                      {"RGM01", "NCM_39269090_ORIGEM_1", "39269090", "**NAO**"}};
    for (int k = 0; k < linhasIn.size(); ++k)
        for (int c = 0; c < linhasIn[k].size(); ++c)
            EXPECT_EQ(in[Ref(c + 1, k + 1)].valor, linhasIn[k][c]) << k << ' ' << c;
    EXPECT_FALSE(in.Tem("A7"));
}

// A São Paulo company sells from São Paulo: its state is the rules' origin and its columns are the internal
// sale; Bahia is one more destination (interstate 12 % for national goods, Resolução do Senado 22/1989;
// 0 of internal rate to a taxpayer, who pays no DIFAL on resale), without Bahia's own substitution and
// reduced load. PIS/COFINS of the company's regime on 15/01/2025: non-cumulative 1,65 and 7,6 % (Leis
// 10.637/2002 and 10.833/2003, art. 2º), cumulative 0,65 and 3 % (Lei 9.715/1998 art. 8º, Lei 9.718/1998
// art. 8º).
TEST_F(PlanilhaRegrasMarketplace, EstadoERegimeDaEmpresa) {
    UFEmpresa = QStringLiteral("SP");
    const auto s = SistemaRegras::MercadoLivre;
    const struct {
        const char* regime;
        bool chaveCumulativa;
        const char* pis;
        const char* cofins;
    } regimes[] = {{"R", false, "1.65", "7.60"}, {"P", false, "0.65", "3.00"}, {"R", true, "0.65", "3.00"}};
    for (const auto& r : regimes) {
        SCOPED_TRACE(std::string(r.regime) + (r.chaveCumulativa ? " cumulativo" : ""));
        ExecutaTeste(QStringLiteral("update config set pro_uf='SP',real_presumido='%1'").arg(r.regime));
        // the year's PIS/COFINS regime the company screen keeps beside it: the Lucro Presumido's cumulative
        const RegimeContribuicoesTeste ano(r.regime[0] == 'P');
        std::optional<InterruptorTeste> cumulativo;
        if (r.chaveCumulativa) cumulativo.emplace(QStringLiteral("RegraPisCofinsCumulativo"), CNPJEmpresa);
        const PlanilhaLida l = Regras(s);
        for (const int t : {4, 5, 13, 14}) {
            EXPECT_EQ(l[Ref(9, t)].valor, r.pis) << t;
            EXPECT_EQ(l[Ref(11, t)].valor, r.cofins) << t;
        }
        EXPECT_EQ(l[Ref(3, 13)].valor, "SP");
        const auto celula = [&](int linha, int uf, int campo) {
            return l[Ref(ColunaEstado(s, uf, campo), linha)].valor;
        };
        // 8543.70.99 of national origin: São Paulo's 18 % to both buyers (RICMS/SP art. 52, I), no
        // interstate rate; Bahia's 20,5 % (Lei 14.629/2023) only to the buyer who is no taxpayer.
        for (const int t : {13, 14}) {
            EXPECT_EQ(celula(t, SP, cCst), "00 - Tributada integralmente") << t;
            EXPECT_EQ(celula(t, SP, cInterna), "18") << t;
            EXPECT_EQ(celula(t, SP, cInterestadual), "0") << t;
            EXPECT_EQ(celula(t, BA, cCst), "00 - Tributada integralmente") << t;
            EXPECT_EQ(celula(t, BA, cInterestadual), "12") << t;
            EXPECT_EQ(celula(t, BA, cReducao), "0.0000") << t;
        }
        EXPECT_EQ(celula(13, BA, cInterna), "0");
        EXPECT_EQ(celula(14, BA, cInterna), "20.5");
        // The notebook under PPB (8471.30.19, origin 4): no Bahia reduction out of Bahia.
        EXPECT_EQ(celula(10, BA, cCst), "00 - Tributada integralmente");
        EXPECT_EQ(celula(10, BA, cReducao), "0.0000");
    }
}

TEST_F(PlanilhaRegrasMarketplace, ColagemVaziaOuCanceladaNaoGeraPlanilha) {
    const QStringList antes = PlanilhasNaPastaTemp();
    Roteiro().Cancela(TipoDialogo::PedeStringList, Titulo);
    PlanRegrasMercadoLivre();
    Roteiro().Responde(TipoDialogo::PedeStringList, Colada({"  ", "", "\t"}), Titulo);
    PlanRegrasIntegrador();
    EXPECT_EQ(PlanilhasNaPastaTemp(), antes);
    EXPECT_EQ(Roteiro().Mostrados().size(), 2u);
}

// The tree item writes the rule sheet and then the product sheet, neither replacing the other.
TEST_F(PlanilhaRegrasMarketplace, ItemDaArvoreGeraAsDuasPlanilhas) {
    for (const auto s : {SistemaRegras::MercadoLivre, SistemaRegras::Integrador}) {
        const QStringList antes = PlanilhasNaPastaTemp();
        Roteiro().Responde(TipoDialogo::PedeStringList, Colada({"RGM03", "RGM01", " "}), Titulo);
        s == SistemaRegras::MercadoLivre ? PlanRegrasMercadoLivre() : PlanRegrasIntegrador();
        QStringList novas;
        for (const QString& nome : PlanilhasNaPastaTemp())
            if (!antes.contains(nome)) novas << nome;
        ASSERT_EQ(novas.size(), 2);
        PlanilhaLida regras = LePlanilha(QDir(plataforma::PastaTemp()).filePath(novas[0]));
        PlanilhaLida produtos = LePlanilha(QDir(plataforma::PastaTemp()).filePath(novas[1]));
        if (regras["A1"].valor == "SKU") std::swap(regras, produtos);
        const QString sufixo = s == SistemaRegras::MercadoLivre ? "_2024" : "";
        EXPECT_EQ(regras["A1"].valor, "Informações da regra");
        EXPECT_EQ(regras["B4"].valor, "NCM_39269090_ORIGEM_1" + sufixo);
        EXPECT_EQ(produtos["A1"].valor, "SKU");
        EXPECT_EQ(produtos["A2"].valor, "RGM03");
        EXPECT_EQ(produtos["A3"].valor, "RGM01");
        EXPECT_FALSE(produtos.Tem("A4"));
    }
}

} // namespace

// The social-security contribution on gross revenue: notes, coupons and services of one month, with the
// distributor sales, returns and exports that leave the base.
#include "reports/rel_contrib_previdenciaria.h"

#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "taxbooks/efd_contribuicoes.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include "platform/caminhos.h"

#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A month of the contribution of a maker of wires (TIPI 85.44) at 1 % (June 2011, before the contribution
// existed, was stated at 1 % while the rate was fixed).
const QDate Inicio(2013, 6, 1);
const QDate Fim(2013, 6, 30);
const char* const Fios = "85444900";

// The company's activity in [CPRB] of the installation file for the life of the object; none when empty.
class AtividadeTeste {
public:
    explicit AtividadeTeste(const char* atividade) {
        QSettings ini(Arquivo(), QSettings::IniFormat);
        if (*atividade)
            ini.setValue(Chave(), QString::fromLatin1(atividade));
        else
            ini.remove(Chave());
    }
    ~AtividadeTeste() {
        QSettings ini(Arquivo(), QSettings::IniFormat);
        ini.remove(Chave());
    }
    AtividadeTeste(const AtividadeTeste&) = delete;
    AtividadeTeste& operator=(const AtividadeTeste&) = delete;

private:
    static QString Arquivo() {
        return plataforma::ArquivoPastaExecutavel(QStringLiteral("ZORB_INSTALACAO.INI"));
    }
    static QString Chave() {
        return QStringLiteral("CPRB/") +
               QString(CNPJEmpresa).remove(QRegularExpression(QStringLiteral("\\D")));
    }
};

class ContribPrevidenciaria : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
        atividade_ = std::make_unique<AtividadeTeste>(Fios);
        ApagaNotas(31000, 31099);
        ExecutaTeste("delete from item_ecf where cf_id between 31000 and 31099");
        ExecutaTeste("delete from ecf where cf_id between 31000 and 31099");
        ExecutaTeste("delete from sped_a100 where spe_id between 31000 and 31099");
        ExecutaTeste("delete from cliente where p_id between 31000 and 31099");
        ExecutaTeste("insert into cliente(p_id,p_nome,cli_distribuidor)values(31001,'REVENDA','S')");
        ExecutaTeste("insert into cliente(p_id,p_nome,cli_distribuidor)values(31002,'CONSUMIDOR','N')");
        Material("CPPROD", "8471.30.12");

        const QDateTime dia(QDate(2013, 6, 10), QTime(15, 0));
        // Products 1000, freight 50, discount 20: 1030 of note revenue.
        Nota({.id = 31001, .num = 1, .dh = dia, .frete = 50});
        Item(31001, {.mat = "CPPROD", .quant = 2, .prven = 500});
        Altera(31001, "p_id=31002,not_desconto=20");
        // A sale to a reseller.
        Nota({.id = 31002, .num = 2, .dh = dia});
        Item(31002, {.mat = "CPPROD", .prven = 300});
        Altera(31002, "p_id=31001");
        // An export: a sale and an exclusion.
        Nota({.id = 31003, .num = 3, .dh = dia, .fis_cfop = 7101});
        Item(31003, {.mat = "CPPROD", .prven = 200, .cfop = 7101});
        Altera(31003, "not_vtotal=200");
        // Returns, one of them from the reseller.
        Nota({.id = 31004, .num = 4, .dh = dia, .es = "E", .fis_cfop = 1202});
        Item(31004, {.mat = "CPPROD", .prven = 100, .cfop = 1202});
        Altera(31004, "p_id=31001");
        Nota({.id = 31005, .num = 5, .dh = dia, .es = "E", .fis_cfop = 1202});
        Item(31005, {.mat = "CPPROD", .prven = 50, .cfop = 1202});
        // A note without items: products plus expenses.
        Nota({.id = 31006, .num = 6, .dh = dia, .vp = 400});
        Altera(31006, "not_sem_item='S',not_despesa=10");
        // Left out: cancelled, linked, and the next month's last-minute sale.
        Nota({.id = 31007, .num = 7, .dh = dia, .cancelada = true});
        Item(31007, {.mat = "CPPROD", .prven = 999});
        Nota({.id = 31008, .num = 8, .dh = dia});
        Item(31008, {.mat = "CPPROD", .prven = 888});
        Altera(31008, "not_vinculada='S'");
        Nota({.id = 31009, .num = 9, .dh = QDateTime(QDate(2013, 7, 1), QTime(0, 0))});
        Item(31009, {.mat = "CPPROD", .prven = 777});
        // The last day counts whole.
        Nota({.id = 31010, .num = 10, .dh = QDateTime(QDate(2013, 6, 30), QTime(23, 59))});
        Item(31010, {.mat = "CPPROD", .prven = 10});

        if (ValorTeste("select count(*) from ecf_equip where num_equip=31001").toInt() == 0)
            ExecutaTeste("insert into ecf_equip(num_equip,num_ns)values(31001,'BE31001')");
        // A reseller's coupon of 30, with a cancelled item; a cancelled coupon and a service coupon.
        Cupom(31001, 31001, "null", "null");
        ItemCupom(31001, 31001, 3, 10, "null");
        ItemCupom(31002, 31001, 1, 99, "'S'");
        Cupom(31002, 31002, "'S'", "null");
        ItemCupom(31003, 31002, 1, 500, "null");
        Cupom(31003, 31002, "null", "'S'");
        ItemCupom(31004, 31003, 1, 600, "null");
        // Services: one issued, one cancelled.
        ExecutaTeste("insert into sped_a100(spe_id,spe_ind_oper,spe_cod_sit,spe_dt_doc,spe_vl_doc)values("
                     "31001,'1','00','2013-06-20 00:00:00',150)");
        ExecutaTeste("insert into sped_a100(spe_id,spe_ind_oper,spe_cod_sit,spe_dt_doc,spe_vl_doc)values("
                     "31002,'1','02','2013-06-20 00:00:00',1000)");
        ufAnterior_ = UFEmpresa;
    }
    void TearDown() override {
        atividade_.reset();
        UFEmpresa = ufAnterior_;
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }

    static void Altera(int not_id, const char* campos) {
        ExecutaTeste(
            QStringLiteral("update notas set %1 where not_id=%2").arg(QLatin1String(campos)).arg(not_id));
    }
    static void Cupom(int cf_id, int p_id, const char* cancelado, const char* servico) {
        ExecutaTeste(
            QStringLiteral("insert into ecf(cf_id,cf_coo,p_id,cf_dh,cf_valor,cf_cancelado,cf_servico,"
                           "num_equip)values(%1,%1,%2,'2013-06-15 10:00:00',0,%3,%4,31001)")
                .arg(cf_id)
                .arg(p_id)
                .arg(QLatin1String(cancelado), QLatin1String(servico)));
    }
    static void ItemCupom(int icf_id, int cf_id, double quant, double valor, const char* cancelado) {
        ExecutaTeste(QStringLiteral("insert into item_ecf(icf_id,cf_id,icf_item,mat_id,icf_quant,icf_valor,"
                                    "icf_cancelado)values(%1,%2,1,'CPPROD',%3,%4,%5)")
                         .arg(icf_id)
                         .arg(cf_id)
                         .arg(NumeroSQL(quant), NumeroSQL(valor), QLatin1String(cancelado)));
    }

    // The whole month's documents moved by `meses`, as if they had been issued then.
    static void DeslocaMeses(int meses) {
        for (const char* tabela : {"notas set not_dh=dateadd(%1 month to not_dh) where not_id",
                                   "ecf set cf_dh=dateadd(%1 month to cf_dh) where cf_id",
                                   "sped_a100 set spe_dt_doc=dateadd(%1 month to spe_dt_doc) where spe_id"})
            ExecutaTeste(QStringLiteral("update ") + QString::fromLatin1(tabela).arg(meses) +
                         QStringLiteral(" between 31000 and 31099"));
    }

    // The lines from the title on.
    static QStringList Corpo(const QStringList& linhas) {
        for (qsizetype i = 0; i < linhas.size(); ++i)
            if (linhas[i].startsWith(QStringLiteral("Contribuição Previdenciária"))) return linhas.mid(i);
        return {};
    }

    std::unique_ptr<AtividadeTeste> atividade_;

private:
    QString ufAnterior_;
};

QString Linha(const char* rotulo, const char* valor) {
    return QString::fromUtf8(rotulo).leftJustified(45, u' ') +
           QString::fromUtf8(valor).rightJustified(20, u' ');
}

struct CasoUF {
    const char* uf;
    const char* varejo;
    const char* base;
    const char* contribuicao;
};

TEST_F(ContribPrevidenciaria, ListaReceitaExclusoesEContribuicaoDoMes) {
    // Notes 1000+30 + 300 + 200 + 410 + 10 = 1950; gross 1950 + 30 + 150 = 2130; reseller 300 (and its
    // coupon of 30 in Sergipe); exclusions 200 + 150 - 100 = 250.
    for (const CasoUF& c :
         {CasoUF{"SP", "1.830,00", "1.580,00", "15,80"}, CasoUF{"SE", "1.800,00", "1.550,00", "15,50"}}) {
        SCOPED_TRACE(c.uf);
        UFEmpresa = QString::fromLatin1(c.uf);
        QStringList linhas;
        MontaRelContribPrevidenciaria(Inicio, Fim, linhas);
        const QStringList esperadas = {
            QStringLiteral("Contribuição Previdenciária sobre Receita Bruta.              Período: de "
                           "01/06/2013 de 30/06/2013"),
            QStringLiteral("<hr>"),
            Linha("Valor da receita bruta:", "2.130,00"),
            Linha("Receita varejo:", c.varejo),
            Linha("Exclusões (Exportações + Devoluções varejo): ", "250,00"),
            Linha("Base Cálculo (Receita varejo - Exclusões):", c.base),
            Linha("Alíquota (atividade 85444900):", "1,000%"),
            Linha("Valor da contribuição:", c.contribuicao),
            QString(),
            QString(),
            QString(),
            QString(),
            Linha("Faturamento Notas:", "1.950,00"),
            Linha("Faturamento Cupons:", "30,00"),
            Linha("Faturamento Serviços:", "150,00"),
            Linha("Exportações:", "200,00"),
            Linha("Devoluções:", "150,00"),
            Linha("Devoluções Revenda:", "100,00"),
        };
        const QStringList corpo = Corpo(linhas);
        ASSERT_EQ(corpo.size(), esperadas.size());
        for (qsizetype i = 0; i < esperadas.size(); ++i)
            EXPECT_EQ(corpo[i].toStdString(), esperadas[i].toStdString()) << "linha " << i;
        EXPECT_EQ(corpo[6].size(), 65);
    }
}

// The rate of the company's own activity in the month, from the dated rule (a base of 1.580,00 in every
// month): a maker of wires from August 2012 until the relief left its goods in September 2018, IT services
// down to 2,7 % in 2026 and none from 2028, nothing for a company without an activity. Every company was
// taken for a seller of goods (1,5 % in November 2026, where a maker of wires owes none).
TEST_F(ContribPrevidenciaria, AliquotaDaAtividadeDaEmpresaNoMes) {
    UFEmpresa = QStringLiteral("SP");
    const struct {
        const char* atividade;
        int meses; // from June 2013
        const char* rotulo;
        const char* aliquota;
        const char* contribuicao;
    } casos[] = {
        {Fios, -11, "Alíquota (atividade 85444900):", "sem contribuição", "0,00"},
        {Fios, -10, "Alíquota (atividade 85444900):", "1,000%", "15,80"},
        {Fios, 29, "Alíquota (atividade 85444900):", "1,000%", "15,80"},
        {Fios, 30, "Alíquota (atividade 85444900):", "2,500%", "39,50"},
        {Fios, 62, "Alíquota (atividade 85444900):", "2,500%", "39,50"},
        {Fios, 63, "Alíquota (atividade 85444900):", "sem contribuição", "0,00"},
        {Fios, 161, "Alíquota (atividade 85444900):", "sem contribuição", "0,00"},
        {"00000025", 0, "Alíquota (atividade 00000025):", "2,000%", "31,60"},
        {"00000025", 141, "Alíquota (atividade 00000025):", "3,600%", "56,88"},
        {"00000025", 161, "Alíquota (atividade 00000025):", "2,700%", "42,66"},
        {"00000025", 175, "Alíquota (atividade 00000025):", "sem contribuição", "0,00"},
        {"", 0, "Alíquota (atividade não informada):", "sem contribuição", "0,00"},
    };
    int deslocado = 0;
    for (const auto& c : casos) {
        const AtividadeTeste atividade(c.atividade);
        DeslocaMeses(c.meses - deslocado);
        deslocado = c.meses;
        const QDate inicio = Inicio.addMonths(c.meses);
        SCOPED_TRACE(inicio.toString(QStringLiteral("MM/yyyy")).toStdString() + " " + c.atividade);
        QStringList linhas;
        MontaRelContribPrevidenciaria(inicio, inicio.addMonths(1).addDays(-1), linhas);
        const QStringList corpo = Corpo(linhas);
        ASSERT_EQ(corpo.size(), 18);
        EXPECT_EQ(corpo[5].toStdString(),
                  Linha("Base Cálculo (Receita varejo - Exclusões):", "1.580,00").toStdString());
        EXPECT_EQ(corpo[6].toStdString(), Linha(c.rotulo, c.aliquota).toStdString());
        EXPECT_EQ(corpo[7].toStdString(), Linha("Valor da contribuição:", c.contribuicao).toStdString());
    }
}

// Base and contribution are block P's: an IT service of 123,45 leaves the activity's base and owes its own
// 2 % rounded (2,47), so a manufacturer (1 %) owes 15,80 + 2,47. The report kept the service in the base
// at the activity's rate, unrounded: 1.703,45 and 17,03.
TEST_F(ContribPrevidenciaria, BaseEContribuicaoComoOBlocoP) {
    UFEmpresa = QStringLiteral("SP");
    const AtividadeTeste industria("00100040");
    ExecutaTeste("insert into sped_a100(spe_id,spe_ind_oper,spe_cod_sit,spe_dt_doc,spe_vl_doc,spe_servico_ti)"
                 "values(31003,'1','00','2013-06-21 00:00:00',123.45,'S')");
    QStringList linhas;
    MontaRelContribPrevidenciaria(Inicio, Fim, linhas);
    const QStringList corpo = Corpo(linhas);
    ASSERT_EQ(corpo.size(), 18);
    EXPECT_EQ(corpo[2].toStdString(), Linha("Valor da receita bruta:", "2.253,45").toStdString());
    EXPECT_EQ(corpo[3].toStdString(), Linha("Receita varejo:", "1.830,00").toStdString());
    EXPECT_EQ(corpo[5].toStdString(),
              Linha("Base Cálculo (Receita varejo - Exclusões):", "1.580,00").toStdString());
    EXPECT_EQ(corpo[7].toStdString(), Linha("Valor da contribuição:", "18,27").toStdString());

    // The same month's block P.
    ExecucaoSpedContribuicoes e;
    e.ini = Inicio;
    e.fim = Fim;
    e.matriz = false;
    e.desoneracao = true;
    ReceitasSpedContribuicoes(e);
    BlocoPSpedContribuicoes(e);
    const QStringList industriaP100 =
        e.blocoP.filter(QStringLiteral("|P100|")).filter(QStringLiteral("|00100040|"));
    ASSERT_EQ(industriaP100.size(), 1);
    Moeda base, total;
    ASSERT_TRUE(Moeda::DeTexto(industriaP100[0].split(u'|').value(8), base));
    EXPECT_EQ(base, Moeda(1580));
    // One P200 per revenue code: the services' and the goods'.
    for (const QString& p200 : e.blocoP.filter(QStringLiteral("|P200|"))) {
        Moeda valor;
        ASSERT_TRUE(Moeda::DeTexto(p200.split(u'|').value(3), valor)) << p200.toStdString();
        total += valor;
    }
    EXPECT_EQ(total, Moeda::DeDouble(18.27));
}

TEST_F(ContribPrevidenciaria, MesSemMovimentoListaZeros) {
    QStringList linhas;
    MontaRelContribPrevidenciaria(QDate(2013, 2, 1), QDate(2013, 2, 28), linhas);
    const QStringList corpo = Corpo(linhas);
    ASSERT_EQ(corpo.size(), 18);
    for (int i : {2, 3, 4, 5, 7, 12, 13, 14, 15, 16, 17})
        EXPECT_TRUE(corpo[i].endsWith(QStringLiteral(" 0,00"))) << corpo[i].toStdString();
}

TEST_F(ContribPrevidenciaria, PedeOMesAnteriorEMostraAListagem) {
    std::function<void(const QStringList&)> anterior = MostraListagem;
    QStringList mostrada;
    MostraListagem = [&](const QStringList& l) { mostrada = l; };
    RespostaDialogo r;
    r.confirmado = true;
    r.data1 = QDateTime(QDate(2013, 6, 1), QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeMesAno, r, QStringLiteral("\rDetermine o mês:"));
    RelContribPrevidenciaria();
    // The previous month of "today" was proposed.
    ASSERT_FALSE(Roteiro().Mostrados().empty());
    EXPECT_EQ(Roteiro().Mostrados().front().data1.date().month(), 12);
    EXPECT_TRUE(Corpo(mostrada).value(2).endsWith(QStringLiteral("2.130,00")));

    // A cancel shows nothing.
    mostrada.clear();
    Roteiro().Cancela(TipoDialogo::PedeMesAno);
    RelContribPrevidenciaria();
    EXPECT_TRUE(mostrada.isEmpty());
    MostraListagem = anterior;
}

} // namespace

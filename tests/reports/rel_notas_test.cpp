// The notes report: its selection by the form's options, one row per note or per CFOP part, the
// totals, the summary per CFOP, and the listing and spreadsheet read back.
#include "reports/rel_notas.h"

#include "core/planilha.h"
#include "core/varglobal.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/planilha_lida.h"

#include <QTemporaryDir>

#include <algorithm>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

constexpr int Primeira = 81001, Ultima = 81020;
constexpr int Pessoa = 81901;

QString Cnpj() {
    return QStringLiteral("11444777000161");
}

// The values the shared fixture doesn't write, and the note's destination.
void Completa(int id, const QString& extra, const QString& nome = {}) {
    if (!extra.isEmpty())
        ExecutaTeste(QStringLiteral("update notas set %1 where not_id=%2").arg(extra).arg(id));
    if (!nome.isEmpty())
        ExecutaTeste(
            QStringLiteral("insert into notas_dest(not_id,dest_xnome,dest_cnpj_cpf)values(%1,'%2','%3')")
                .arg(id)
                .arg(nome, Cnpj()));
}

QDateTime Dia(int dia) {
    return QDateTime(QDate(2021, 8, dia), QTime(10, 0));
}

class RelNotas : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
        ExecutaTeste(QStringLiteral("delete from notas_dest where not_id between %1 and %2")
                         .arg(Primeira)
                         .arg(Ultima));
        ApagaNotas(Primeira, Ultima);
        ExecutaTeste(
            QStringLiteral("delete from ctc where ctc_id between %1 and %2").arg(Primeira).arg(Ultima));
        ExecutaTeste(QStringLiteral("delete from cliente where p_id=%1").arg(Pessoa));
        ExecutaTeste(
            QStringLiteral("insert into cliente(p_id,p_nome,cli_distribuidor)values(%1,'REVENDA','S')")
                .arg(Pessoa));
        Material(QStringLiteral("RN-A"), QStringLiteral("8471.30.12"));

        // A resale to a distributor, with freight and a discount.
        Nota({.id = 81001,
              .num = 5001,
              .dh = Dia(2),
              .vp = 1000,
              .frete = 50,
              .vicms = 180,
              .fis_cfop = 5102});
        Completa(
            81001,
            "not_serie=1,p_id=81901,not_desconto=10,not_bc_icms=1000,not_vtotal=1040,not_vpis=16.5,"
            "not_vcofins=76,not_ct=201,not_pedido=77,not_nome_t='TRANSPORTES RAPIDOS LTDA',not_fpc_t='1'",
            QStringLiteral("CLIENTE REL NOTAS"));
        // A resale to another state, without a person.
        Nota({.id = 81002, .num = 5002, .dh = Dia(3), .uf = "RJ", .vp = 500, .vicms = 35, .fis_cfop = 6108});
        Completa(81002, "not_serie=1,not_bc_icms=500,not_vtotal=500,not_ct=201",
                 QStringLiteral("CONSUMIDOR"));
        // Production and resale on one note: two parts.
        Nota({.id = 81003, .num = 5003, .dh = Dia(4), .vp = 300, .vicms = 54, .fis_cfop = 5100});
        Completa(81003, "not_serie=1,not_bc_icms=300,not_vtotal=300,not_vs=5,not_ct=201",
                 QStringLiteral("INDUSTRIA"));
        Item(81003, {.mat = "RN-A", .quant = 1, .prven = 100, .cfop = 5101, .icms = 18});
        Item(81003, {.mat = "RN-A", .quant = 2, .prven = 100, .cfop = 5102, .icms = 18});
        ExecutaTeste("update itemns set itn_bc_icms=itn_quant*itn_prven,itn_vicms=itn_quant*itn_prven*0.18,"
                     "pis_valor=itn_quant,cof_valor=itn_quant*4 where not_id=81003");
        // An import and a purchase.
        Nota({.id = 81004, .num = 7004, .dh = Dia(5), .es = "E", .uf = "EX", .vp = 800, .fis_cfop = 3102});
        Completa(81004, "not_serie=1,not_vtotal=800,not_ct=102,not_di='DI123',not_data_di='2021-07-30'",
                 QStringLiteral("EXPORTER"));
        Nota({.id = 81005, .num = 7005, .dh = Dia(6), .es = "E", .vp = 200, .fis_cfop = 1102});
        Completa(81005, "not_serie=1,not_vtotal=200,not_ct=107", QStringLiteral("DEVOLVEDOR"));
        // Never listed as valid: cancelled, an entry in transit, a note of the next month.
        Nota({.id = 81006, .num = 5006, .dh = Dia(7), .cancelada = true, .vp = 999, .fis_cfop = 5102});
        Completa(81006, "not_serie=1,not_vtotal=999,not_ct=201", QStringLiteral("CANCELADO"));
        Nota({.id = 81007, .num = 7007, .dh = Dia(8), .es = "E", .posicao = "T", .vp = 50, .fis_cfop = 1102});
        Nota({.id = 81008, .num = 5008, .dh = QDateTime(QDate(2021, 9, 1), QTime(0, 0)), .vp = 70});
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }

    static OpcoesRelNotas Opcoes() {
        OpcoesRelNotas o;
        o.d1 = QDate(2021, 8, 1);
        o.d2 = QDate(2021, 8, 31);
        o.entradas = o.saidas = true;
        for (const QString& t : TiposNotaEntrada() + TiposNotaSaida())
            o.tipos.append({t, true});
        return o;
    }
    static void Desmarca(OpcoesRelNotas& o, const QString& tipo) {
        for (auto& t : o.tipos)
            if (t.first == tipo) t.second = false;
    }
    // The data lines' numbers, with the part letter after a blank ("5003 A").
    static QStringList Numeros(const QStringList& linhas) {
        QStringList n;
        for (const QString& l : linhas) {
            if (l.mid(12, 6) != QLatin1String("/08/21")) continue;
            const QString letra = l.mid(219, 1).trimmed();
            n << l.left(9).trimmed() + (letra.isEmpty() ? QString() : u' ' + letra);
        }
        return n;
    }
};

TEST_F(RelNotas, ListagemUmaLinhaPorNotaEPartesComLetraETotais) {
    QStringList linhas;
    TotaisNotas t;
    MontaRelatorioNotas(Opcoes(), linhas, nullptr, t);
    // Entries first, each direction by date; the split note gives parts A and B.
    ASSERT_EQ(Numeros(linhas), QStringList({"7004", "7005", "5001", "5002", "5003 A", "5003 B"}))
        << linhas.join(u'\n').toStdString();
    const QString n1 =
        QStringLiteral("     5001 02/08/21 5.102 ") + Cnpj() +
        QStringLiteral(" CLIENTE REL NOTAS............... SP      1000,00      40,00    1000,00"
                       "       180,00         0,00         0,00      1040,00        16,50        "
                       "76,00 Nao ") +
        QString(24, u' ') + QStringLiteral(" ") + QStringLiteral("   ") + QStringLiteral("     77");
    EXPECT_TRUE(linhas.contains(n1)) << linhas.join(u'\n').toStdString();
    // The parts: letter and the services value added to the part's total on the row only.
    bool a = false, b = false;
    for (const QString& l : linhas) {
        if (!l.startsWith(QLatin1String("     5003"))) continue;
        if (l.mid(219, 1) == QLatin1String("A") && l.mid(19, 5) == QLatin1String("5.101")) {
            a = true;
            EXPECT_EQ(l.mid(76, 12), QStringLiteral("      100,00")) << l.toStdString();
        }
        if (l.mid(219, 1) == QLatin1String("B") && l.mid(19, 5) == QLatin1String("5.102")) {
            b = true;
            EXPECT_EQ(l.mid(76, 12), QStringLiteral("      200,00")) << l.toStdString();
        }
    }
    EXPECT_TRUE(a && b) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(t.vp, Moeda(1000 + 500 + 300 + 800 + 200));
    EXPECT_EQ(t.fsd, Moeda(40));
    EXPECT_EQ(t.vicms, Moeda(180 + 35 + 54));
    EXPECT_EQ(t.vtotal, Moeda(1040 + 500 + 300 + 800 + 200)); // the services value stays out
    EXPECT_EQ(t.vpis, Moeda::DeDouble(16.5 + 1 + 2));
    EXPECT_EQ(t.vcofins, Moeda(76 + 4 + 8));
    ASSERT_GE(linhas.size(), 2);
    EXPECT_EQ(linhas[linhas.size() - 2], QString());
    EXPECT_EQ(linhas.last(),
              QString(69, u' ') + QStringLiteral("Totais      2800,00      40,00    1800,00       "
                                                 "269,00         0,00         0,00      2840,00     "
                                                 "   19,50        88,00"))
        << linhas.last().toStdString();
}

TEST_F(RelNotas, TiposDeVendaDesmarcadosTiramNotasEPartesPeloCfop) {
    struct Caso {
        const char* nome;
        QString desmarcado;
        QStringList numeros;
    };
    const Caso casos[] = {
        {"revenda", TipoRevenda, {"7004", "7005", "5003 A"}},
        {"producao", TipoVendaProducao, {"7004", "7005", "5001", "5002", "5003 B"}},
        {"devolucao",
         QStringLiteral("Entrada - Devolução de Venda"),
         {"7004", "5001", "5002", "5003 A", "5003 B"}},
    };
    for (const Caso& c : casos) {
        OpcoesRelNotas o = Opcoes();
        Desmarca(o, c.desmarcado);
        QStringList linhas;
        TotaisNotas t;
        MontaRelatorioNotas(o, linhas, nullptr, t);
        EXPECT_EQ(Numeros(linhas), c.numeros) << c.nome;
    }
}

TEST_F(RelNotas, OutrasSaidasPeloCodigoEPeloCfopDaNotaENotaSemCodigoMantida) {
    Nota({.id = 81011, .num = 5011, .dh = Dia(20), .vp = 11, .fis_cfop = 5949});
    Completa(81011, "not_ct=232");
    Nota({.id = 81012, .num = 5012, .dh = Dia(20), .vp = 12, .fis_cfop = 5929});
    Completa(81012, "not_ct=201");
    Nota({.id = 81013, .num = 5013, .dh = Dia(20), .vp = 13, .fis_cfop = 5949});
    OpcoesRelNotas o = Opcoes();
    o.d1 = o.d2 = QDate(2021, 8, 20);
    QStringList linhas;
    TotaisNotas t;
    MontaRelatorioNotas(o, linhas, nullptr, t);
    EXPECT_EQ(t.vp, Moeda(11 + 12 + 13));
    // The note without an operation code stays whatever kind is unticked.
    Desmarca(o, QStringLiteral("Saída - Outras"));
    MontaRelatorioNotas(o, linhas, nullptr, t);
    EXPECT_EQ(t.vp, Moeda(13));
}

// An entry whose operation no other kind names is one of the other entries: unticked with them, it leaves the
// listing. The return from an exhibition (110), the entry on another's account (123), the receipt for a
// warranty exchange (124) stayed listed whatever was unticked; so does the customer's note of ressarcimento
// of ST (125, CFOP 1.603) it was built with.
TEST_F(RelNotas, EntradasSemTipoProprioSaemComAsOutrasEntradas) {
    const struct { int ct, cfop; } casos[] = {{110, 1914}, {123, 1960}, {124, 1949}, {125, 1603}};
    int id = 81016; // 81017 to 81020: the fixture's range
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ct);
        ++id;
        Nota({.id = id, .num = id - 76000, .dh = Dia(23), .vp = 18, .fis_cfop = c.cfop});
        Completa(id, QStringLiteral("not_ct=%1,not_es='E'").arg(c.ct));
        OpcoesRelNotas o = Opcoes();
        o.d1 = o.d2 = QDate(2021, 8, 23);
        QStringList linhas;
        TotaisNotas t;
        MontaRelatorioNotas(o, linhas, nullptr, t);
        EXPECT_EQ(t.vp, Moeda(18));
        Desmarca(o, QStringLiteral("Entrada - Outras"));
        MontaRelatorioNotas(o, linhas, nullptr, t);
        EXPECT_EQ(t.vp, Moeda(0));
        ApagaNotas(id, id);
    }
}

TEST_F(RelNotas, VendaDeProducaoDesmarcadaTiraNota5929MasNaoAParte) {
    Nota({.id = 81014, .num = 5014, .dh = Dia(21), .vp = 40, .fis_cfop = 5929});
    Nota({.id = 81015, .num = 5015, .dh = Dia(21), .vp = 300, .fis_cfop = 5949});
    Item(81015, {.mat = "RN-A", .quant = 1, .prven = 100, .cfop = 5929});
    Item(81015, {.mat = "RN-A", .quant = 2, .prven = 100, .cfop = 5949});
    OpcoesRelNotas o = Opcoes();
    o.d1 = o.d2 = QDate(2021, 8, 21);
    Desmarca(o, TipoVendaProducao);
    Roteiro().RespondeSN(true);
    QStringList linhas;
    TotaisNotas t;
    ASSERT_TRUE(MontaListaNotasResumoCfop(o, linhas, nullptr, t));
    ASSERT_EQ(linhas.size(), 3) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(linhas[1].left(5), QStringLiteral("5.929"));
    EXPECT_EQ(linhas[1].mid(76, 12), QStringLiteral("      100,00"));
    EXPECT_EQ(linhas[2].left(5), QStringLiteral("5.949"));
}

TEST_F(RelNotas, FiltroDeUmCfopValeParaNotasEPartes) {
    OpcoesRelNotas o = Opcoes();
    o.filtroCfop = QStringLiteral("5102");
    QStringList linhas;
    TotaisNotas t;
    MontaRelatorioNotas(o, linhas, nullptr, t);
    EXPECT_EQ(t.vp, Moeda(1000 + 200));
    o.filtroCfop = QStringLiteral("0");
    MontaRelatorioNotas(o, linhas, nullptr, t);
    EXPECT_EQ(t.vp, Moeda(2800));
}

TEST_F(RelNotas, ConsumidorFinalDIETransportadoraNaListagem) {
    OpcoesRelNotas o = Opcoes();
    o.di = o.transportadora = true;
    QStringList linhas;
    TotaisNotas t;
    MontaRelatorioNotas(o, linhas, nullptr, t);
    QString imp, compra, revenda, consumidor;
    for (const QString& l : linhas) {
        if (l.startsWith(QLatin1String("     7004"))) imp = l;
        if (l.startsWith(QLatin1String("     7005"))) compra = l;
        if (l.startsWith(QLatin1String("     5001"))) revenda = l;
        if (l.startsWith(QLatin1String("     5002"))) consumidor = l;
    }
    EXPECT_EQ(imp.mid(188, 30), QStringLiteral(" Sim DI123         30/07/2021 ")) << imp.toStdString();
    EXPECT_EQ(compra.mid(188, 30), QStringLiteral(" Sim ") + QString(25, u' ')) << compra.toStdString();
    EXPECT_EQ(revenda.mid(188, 5), QStringLiteral(" Nao "));
    EXPECT_TRUE(revenda.endsWith(QStringLiteral(" TRANSPORTES RAP 1        77"))) << revenda.toStdString();
    EXPECT_EQ(consumidor.mid(188, 5), QStringLiteral(" Sim "));
    EXPECT_TRUE(
        CabecalhoListagemNotas(o).contains(QStringLiteral("CF  Número DI      Data DI   Transportadora")));
}

TEST_F(RelNotas, CanceladasSoAsNotasComDataDeCancelamento) {
    OpcoesRelNotas o = Opcoes();
    o.canceladas = true;
    QStringList linhas;
    TotaisNotas t;
    MontaRelatorioNotas(o, linhas, nullptr, t);
    EXPECT_EQ(t.vp, Moeda(999));
}

TEST_F(RelNotas, SoEntradasSoSaidasEPessoa) {
    struct Caso {
        bool entradas, saidas;
        int p_id;
        int vp;
    };
    for (const Caso& c : {Caso{true, false, 0, 1000}, Caso{false, true, 0, 1800}, Caso{false, false, 0, 2800},
                          Caso{true, true, Pessoa, 1000}}) {
        OpcoesRelNotas o = Opcoes();
        o.entradas = c.entradas;
        o.saidas = c.saidas;
        o.p_id = c.p_id;
        QStringList linhas;
        TotaisNotas t;
        MontaRelatorioNotas(o, linhas, nullptr, t);
        EXPECT_EQ(t.vp, Moeda(c.vp)) << c.entradas << c.saidas << c.p_id;
    }
}

// The period's CT-e are entries of the month: listed with the entries when asked, with their values in the
// totals; another month's is not. An own note the authority never received is no entry nor exit at all.
// A carrier's long name is cut to its column like a note's (it once pushed the figures to the right).
TEST_F(RelNotas, ConhecimentosDoPeriodoEntreAsEntradasENotaNuncaAutorizadaFora) {
    const QString longo = QStringLiteral("TRANSPORTADORA INTERESTADUAL DE CARGAS FRACIONADAS LTDA");
    ExecutaTeste(QStringLiteral("update cliente set p_nome='%1' where p_id=%2").arg(longo).arg(Pessoa));
    ExecutaTeste(QStringLiteral(
        "insert into ctc(ctc_id,p_id,ctc_serie,ctc_numero,ctc_data,ctc_cfop,ctc_vt,ctc_bc_icms,ctc_v_icms) "
        "values(81001,81901,'1',900,'2021-08-20 10:00:00','1352',120,120,14.4)"));
    ExecutaTeste(QStringLiteral(
        "insert into ctc(ctc_id,p_id,ctc_serie,ctc_numero,ctc_data,ctc_cfop,ctc_vt,ctc_bc_icms,ctc_v_icms) "
        "values(81002,81901,'1',901,'2021-09-02 10:00:00','1352',99,99,9)"));
    Nota({.id = 81009, .num = 5009, .dh = Dia(9), .vp = 333, .vicms = 15.42, .fis_cfop = 5102});
    Completa(81009, "not_serie=1,not_vtotal=333,not_ct=201,not_lan_emi='E',not_status_xml=1",
             QStringLiteral("NUNCA AUTORIZADA"));
    struct Caso {
        bool entradas, saidas, conhecimentos;
        bool listado;
    };
    for (const Caso& c : {Caso{true, true, true, true}, Caso{true, false, true, true},
                          Caso{true, true, false, false}, Caso{false, true, true, false}}) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(c.entradas).arg(c.saidas).arg(c.conhecimentos).toStdString());
        OpcoesRelNotas o = Opcoes();
        o.entradas = c.entradas;
        o.saidas = c.saidas;
        o.conhecimentos = c.conhecimentos;
        QStringList linhas;
        TotaisNotas t;
        MontaRelatorioNotas(o, linhas, nullptr, t);
        const auto listada = [&linhas](const char* inicio) {
            return std::any_of(linhas.begin(), linhas.end(),
                               [inicio](const QString& l) { return l.startsWith(QLatin1String(inicio)); });
        };
        // the CT-e marked as such where a note's part has its letter
        EXPECT_EQ(listada("      900 20/08/21 1.352"), c.listado) << linhas.join(u'\n').toStdString();
        if (c.listado) {
            const QString linha = linhas.filter(QStringLiteral("      900 ")).value(0);
            EXPECT_TRUE(linha.endsWith(u"CT-e"));
            // number, date, CFOP and CNPJ columns, then the name's 32 and a blank
            EXPECT_EQ(linha.mid(40, 33), longo.left(32) + u' ') << linha.toStdString();
        }
        EXPECT_FALSE(listada("      901 "));
        EXPECT_FALSE(listada("     5009 "));
        const Moeda notas = Moeda(c.entradas ? 1000 : 0) + Moeda(c.saidas ? 1840 : 0);
        EXPECT_EQ(t.vtotal, notas + (c.listado ? Moeda(120) : Moeda()));
        EXPECT_EQ(t.vicms, Moeda(c.saidas ? 269 : 0) + (c.listado ? Moeda::DeDouble(14.4) : Moeda()));
    }
}

TEST_F(RelNotas, DescricaoDosTiposMarcados) {
    OpcoesRelNotas o = Opcoes();
    QStringList d;
    CondicaoRelNotas(o, d);
    EXPECT_EQ(d, QStringList{QStringLiteral("Tipos de Notas Selecionadas: Todas as Entradas e Saídas")});
    Desmarca(o, TiposNotaEntrada()[0]);
    d.clear();
    CondicaoRelNotas(o, d);
    ASSERT_EQ(d.size(), 26);
    EXPECT_EQ(d[0], QStringLiteral("Tipos de Notas Selecionadas:"));
    EXPECT_EQ(d[2], QStringLiteral("   3.Entrada - Transferência para Industrialização"));
}

TEST_F(RelNotas, SemPeriodoNadaEscrito) {
    OpcoesRelNotas o = Opcoes();
    o.d1 = QDate();
    QStringList linhas;
    TotaisNotas t;
    t.vp = Moeda(5);
    MontaRelatorioNotas(o, linhas, nullptr, t);
    EXPECT_TRUE(linhas.isEmpty());
    EXPECT_EQ(t.vp, Moeda());
}

TEST_F(RelNotas, PlanilhaComPartesETotaisPorFormula) {
    QTemporaryDir pasta;
    OpcoesRelNotas o = Opcoes();
    TPlanilha p(QStringLiteral("N"));
    p.AddLinha(QStringLiteral("Titulo"));
    p.AddLinha();
    p.Cabecario(CabecalhoPlanilhaNotas(o));
    p.Tipos(TiposPlanilhaNotas(o));
    QStringList buffer;
    TotaisNotas t;
    MontaRelatorioNotas(o, buffer, &p, t);
    const QString arquivo = p.Gerar(pasta.filePath(QStringLiteral("notas")), false);
    ASSERT_FALSE(arquivo.isEmpty());
    const PlanilhaLida l = LePlanilha(arquivo);
    EXPECT_EQ(l[QStringLiteral("A3")].valor, QStringLiteral("Série"));
    EXPECT_EQ(l[QStringLiteral("S3")].valor, QStringLiteral("Ped/Req"));
    EXPECT_EQ(l[QStringLiteral("T3")].valor, QStringLiteral("Chave NFe"));
    // Row 4 the import, 6 the resale (stored tax id), 8 and 9 the parts (formatted tax id).
    EXPECT_EQ(l[QStringLiteral("B4")].Numero(), 7004);
    EXPECT_EQ(l[QStringLiteral("D6")].valor, QStringLiteral("5.102"));
    EXPECT_EQ(l[QStringLiteral("E6")].valor, Cnpj());
    EXPECT_DOUBLE_EQ(l[QStringLiteral("I6")].Numero(), 40);
    EXPECT_EQ(l[QStringLiteral("Q6")].valor, QStringLiteral("Nao"));
    EXPECT_EQ(l[QStringLiteral("R8")].valor, QStringLiteral("A"));
    EXPECT_EQ(l[QStringLiteral("D8")].valor, QStringLiteral("5.101"));
    EXPECT_EQ(l[QStringLiteral("E8")].valor, QStringLiteral("11.444.777/0001-61"));
    EXPECT_DOUBLE_EQ(l[QStringLiteral("N8")].Numero(), 105); // part total + services
    EXPECT_EQ(l[QStringLiteral("R9")].valor, QStringLiteral("B"));
    EXPECT_EQ(l[QStringLiteral("S6")].valor, QStringLiteral("77"));
    // An empty row 10, the totals in 11 over rows 3 to 10.
    EXPECT_EQ(l[QStringLiteral("F11")].valor, QStringLiteral("Totais"));
    EXPECT_EQ(l[QStringLiteral("H11")].formula, QStringLiteral("SUM(H3:H10)"));
    EXPECT_EQ(l[QStringLiteral("P11")].formula, QStringLiteral("SUM(P3:P10)"));
    EXPECT_FALSE(l.Tem(QStringLiteral("Q11")));
}

TEST_F(RelNotas, ResumoPorCfopChavesOrdenadasEPartesSomadas) {
    OpcoesRelNotas o = Opcoes();
    o.filtroCfop = QStringLiteral("6108"); // the summary ignores it
    Roteiro().RespondeSN(true, QStringLiteral("Deseja inserir o resumo por CFOP?"));
    QStringList linhas;
    TotaisNotas t;
    ASSERT_TRUE(MontaListaNotasResumoCfop(o, linhas, nullptr, t));
    ASSERT_EQ(linhas.size(), 6) << linhas.join(u'\n').toStdString();
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("Totais por CFOP") + QString(65, u' ') +
                                     QStringLiteral("Produtos      F+S+D")));
    QStringList chaves;
    for (int i = 1; i < linhas.size(); ++i)
        chaves << linhas[i].left(5);
    EXPECT_EQ(chaves, QStringList({"1.102", "3.102", "5.101", "5.102", "6.108"}));
    // 5.102: the note's 1000 and the part's 200.
    EXPECT_EQ(linhas[4].mid(76, 12), QStringLiteral("     1200,00"));
    EXPECT_EQ(linhas[4].mid(5, 71), QString(71, u' '));
    EXPECT_EQ(t.vp, Moeda(2800));
    EXPECT_EQ(LinhaTotalResumoCfop(t).left(76), QString(59, u' ') + QStringLiteral("Total..........  "));
    EXPECT_EQ(LinhaTotalResumoCfop(t).mid(76, 12), QStringLiteral("     2800,00"));
}

// The CT-e the listing shows among the entries are summed under their CFOP in the summary too, whatever CFOP
// the listing filters by; unticked, they are in neither.
TEST_F(RelNotas, ResumoPorCfopComOsConhecimentosDaListagem) {
    ExecutaTeste(QStringLiteral(
        "insert into ctc(ctc_id,p_id,ctc_serie,ctc_numero,ctc_data,ctc_cfop,ctc_vt,ctc_bc_icms,ctc_v_icms) "
        "values(81001,81901,'1',900,'2021-08-20 10:00:00','1352',120,120,14.4)"));
    Moeda semConhecimentos;
    for (const bool conhecimentos : {false, true}) {
        SCOPED_TRACE(conhecimentos);
        OpcoesRelNotas o = Opcoes();
        o.conhecimentos = conhecimentos;
        o.filtroCfop = QStringLiteral("6108");
        Roteiro().RespondeSN(true, QStringLiteral("Deseja inserir o resumo por CFOP?"));
        QStringList linhas;
        TotaisNotas t;
        ASSERT_TRUE(MontaListaNotasResumoCfop(o, linhas, nullptr, t));
        const QStringList cte = linhas.filter(QRegularExpression(QStringLiteral("^1\\.352 ")));
        ASSERT_EQ(cte.size(), conhecimentos ? 1 : 0) << linhas.join(u'\n').toStdString();
        if (!conhecimentos) {
            semConhecimentos = t.vtotal;
            continue;
        }
        EXPECT_EQ(t.vtotal - semConhecimentos, Moeda(120));
        EXPECT_TRUE(cte[0].contains(QStringLiteral("120,00"))) << cte[0].toStdString();
        EXPECT_TRUE(cte[0].contains(QStringLiteral("14,40"))) << cte[0].toStdString();
    }
}

TEST_F(RelNotas, ResumoRecusadoOuAutomaticoNaoEscreve) {
    OpcoesRelNotas o = Opcoes();
    Roteiro().RespondeSN(false, QStringLiteral("Deseja inserir o resumo por CFOP?"));
    QStringList linhas;
    TotaisNotas t;
    EXPECT_FALSE(MontaListaNotasResumoCfop(o, linhas, nullptr, t));
    o.automatico = true;
    EXPECT_FALSE(MontaListaNotasResumoCfop(o, linhas, nullptr, t));
    EXPECT_TRUE(linhas.isEmpty());
}

TEST_F(RelNotas, ResumoNaPlanilhaComCabecalhoProprioEFormulas) {
    QTemporaryDir pasta;
    OpcoesRelNotas o = Opcoes();
    Desmarca(o, TipoRevenda);
    Roteiro().RespondeSN(true);
    TPlanilha p(QStringLiteral("N"));
    p.Cabecario({QStringLiteral("X")});
    QStringList buffer;
    TotaisNotas t;
    ASSERT_TRUE(MontaListaNotasResumoCfop(o, buffer, &p, t));
    const PlanilhaLida l = LePlanilha(p.Gerar(pasta.filePath(QStringLiteral("resumo")), false));
    // Row 2 empty, 3 the heading, keys 1.102, 3.102, 5.101 (the resale kinds out), 7 empty, 8 totals.
    EXPECT_EQ(l[QStringLiteral("F3")].valor, QStringLiteral("Totais por CFOP"));
    EXPECT_EQ(l[QStringLiteral("P3")].valor, QStringLiteral("Val. Cofins"));
    EXPECT_EQ(l[QStringLiteral("F6")].valor, QStringLiteral("5.101"));
    EXPECT_DOUBLE_EQ(l[QStringLiteral("H6")].Numero(), 100);
    EXPECT_EQ(l[QStringLiteral("H8")].formula, QStringLiteral("SUM(H3:H7)"));
    EXPECT_EQ(t.vp, Moeda());
}

TEST_F(RelNotas, PeriodoENomeDoArquivoAutomatico) {
    struct Caso {
        int modo;
        QDate hoje, d1, d2;
        const char* arquivo;
    };
    const Caso casos[] = {
        {2, QDate(2024, 3, 15), QDate(2024, 1, 1), QDate(2024, 1, 31), "_2024_01"},
        {1, QDate(2024, 1, 10), QDate(2023, 12, 1), QDate(2023, 12, 31), "_2023_12"},
        {1, QDate(2024, 3, 31), QDate(2024, 2, 1), QDate(2024, 2, 29), "_2024_02"},
    };
    for (const Caso& c : casos) {
        QDate d1, d2;
        PeriodoAutomaticoNotas(c.modo, QDateTime(c.hoje, QTime(9, 0)), d1, d2);
        EXPECT_EQ(d1, c.d1);
        EXPECT_EQ(d2, c.d2);
        EXPECT_EQ(ArquivoAutomaticoNotas(QStringLiteral("11.222.333/0001-81"), d1),
                  QStringLiteral("c:\\tempzorb\\Arquivos_Automaticos\\Relatorio_Doc_Fiscal_11222333000181") +
                      QLatin1String(c.arquivo));
    }
}

} // namespace

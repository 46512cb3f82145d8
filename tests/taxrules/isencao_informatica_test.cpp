// The computer-goods PIS/COFINS exemption of a note's items: rule versions by date, operation and
// customer tests, the sets of each version and the exempt counts written.
#include "taxrules/isencao_informatica.h"

#include "taxrules/isencao_regras.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"
#include "tests/taxrules/isencao_apoio.h"

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

namespace {

// -1 stands for null.
void ConfereContagem(const QVariant& valor, int esperado) {
    if (esperado < 0)
        EXPECT_TRUE(valor.isNull()) << "esperava nulo, veio " << valor.toString().toStdString();
    else
        EXPECT_EQ(valor.isNull() ? -1 : valor.toInt(), esperado);
}

class IsencaoNotas : public BancoIsencao {};

TEST_F(IsencaoNotas, VersaoEPeriodoPelaDataDaNota) {
    struct Caso {
        QDateTime dh;
        double preco;
        bool vesko;
        int real, simulado;
        bool semPeriodo = false;
    };
    const Caso casos[] = {
        {Dia(31, 5, 2005, 23, 59), 2000, false, -1, 7},
        {Dia(1, 6, 2005, 0, 0), 2400, false, 1, 7}, // version 1: a CPU up to 2500 opens a set
        {Dia(13, 10, 2005, 23, 59), 2400, false, 1, 7},
        {Dia(14, 10, 2005, 0, 0), 2000, false, 0, 7},
        {Dia(6, 12, 2005, 23, 59), 2000, false, 0, 7},
        {Dia(7, 12, 2005, 0, 0), 2400, false, -1, 7}, // version 2: a CPU alone only up to 2000
        {Dia(7, 12, 2005, 0, 0), 2000, false, 1, 7},
        {Dia(22, 1, 2007, 0, 0), 2000, false, 1, 7},
        {Dia(31, 12, 2015, 23, 59), 2000, false, 1, 7},
        {Dia(1, 1, 2016, 0, 0), 2000, false, -1, 7},
        {Dia(15, 3, 2017), 2000, false, -1, 7},
        {Dia(15, 3, 2017), 2000, true, -1, 1},
        {Dia(25, 5, 2018), 2000, false, -1, 7},
        {Dia(25, 5, 2018), 2000, true, 1, 1},
        {Dia(10, 6, 2018), 2000, true, 1, 7},
        {Dia(31, 12, 2018, 23, 59), 2000, true, 1, 7},
        {Dia(1, 1, 2019, 0, 0), 2000, true, -1, 7},
        {Dia(15, 12, 2022), 2000, false, -1, 7},
        {Dia(15, 12, 2022), 2000, true, 7, 7, true},
    };
    int id = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dh.toString("dd/MM/yyyy hh:mm").toStdString() + (c.vesko ? " GrupoVesko" : ""));
        std::optional<InterruptorTeste> vesko;
        if (c.vesko) vesko.emplace("GrupoVesko", CNPJTeste);
        Nota(++id, c.dh);
        const int item = Item(id, Produto(NcmCpu), 1, c.preco);
        ExecutaTeste(
            QStringLiteral("update itemns set itn_ipc_quant=7,itn_ipc_quant_simulado=7 where itn_id=%1")
                .arg(item));
        if (c.semPeriodo) Roteiro().EsperaMensagem("Periodo não definido.");
        TdmoB::aplicar_isencao_PC_periodo(id, 5102);
        EXPECT_FALSE(Roteiro().Pendentes());
        ConfereContagem(Isentos(item), c.real);
        ConfereContagem(IsentosSimulado(item), c.simulado);
    }
}

TEST_F(IsencaoNotas, OperacaoEClienteRevendedorEsvaziam) {
    Cliente(9901, true);
    Cliente(9902, false);
    struct Caso {
        int cfop;
        int p_id;
        int esperado;
    };
    const Caso casos[] = {
        {5102, 0, 1},     {5100, 0, 1},    {1102, 0, -1}, {2200, 0, 1},  {1411, 0, 1},  {1203, 0, -1},
        {5202, 0, -1},    {5927, 0, -1},   {6201, 0, -1}, {7201, 0, -1}, {5949, 0, -1}, // outside PIS/COFINS
        {5102, 9901, -1}, {5102, 9902, 1},
    };
    int id = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("CFOP %1 cliente %2").arg(c.cfop).arg(c.p_id).toStdString());
        DadosNota d;
        d.fis_cfop = c.cfop;
        d.p_id = c.p_id;
        Nota(++id, Dia(10, 6, 2010), d);
        const int item = Item(id, Produto(NcmCpu), 1, 2000);
        ExecutaTeste(QStringLiteral("update itemns set itn_ipc_quant=7 where itn_id=%1").arg(item));
        TdmoB::aplicar_isencao_PC_periodo(id, c.cfop);
        ConfereContagem(Isentos(item), c.esperado);
        ConfereContagem(IsentosSimulado(item), -1);
    }
}

struct ItemCaso {
    QString ncm;
    double preco;
    int esperado; // -1 null
    double quant = 1;
    QString descricao = {};
    bool ppb = true;
    QString cadastro = QStringLiteral("PRODUTO");
};

struct CasoConjunto {
    const char* nome;
    QDateTime dh;
    std::vector<ItemCaso> itens;
};

const QDateTime V1 = Dia(1, 7, 2005), V2 = Dia(1, 6, 2006), V3 = Dia(1, 6, 2010), V4 = Dia(10, 6, 2014);

TEST_F(IsencaoNotas, ConjuntosDeCadaVersao) {
    const CasoConjunto casos[] = {
        {"CPU no teto de 2000", V4, {{NcmCpu, 2000, 1}}},
        {"CPU acima de 2000", V4, {{NcmCpu, 2000.01, -1}}},
        {"CPU, teclado e mouse ate 2100", V4, {{NcmCpu, 1900, 1}, {NcmTeclado, 100, 1}, {NcmMouse, 100, 1}}},
        {"tres CPUs sozinhas", V4, {{NcmCpu, 1500, 3, 3}, {NcmMonitor, 2000, -1}}},
        {"o mouse mais caro primeiro",
         V4,
         {{NcmCpu, 3020, -1},
          {NcmCpu, 2000, 1},
          {NcmMonitor, 900, 1},
          {NcmTeclado, 50, 1},
          {NcmMouse, 50, 1},
          {NcmMouse, 30, -1}}},
        {"perifericos sem CPU; notebook e modem sozinhos",
         V4,
         {{NcmMonitor, 500, -1},
          {NcmTeclado, 50, -1},
          {NcmMouse, 30, -1},
          {NcmNotebook, 3500, 1},
          {NcmModem, 150, 2, 2},
          {QString(), 100, -1}}},
        {"kit pela palavra mouse",
         V4,
         {{NcmCpu, 2000, 1}, {NcmTeclado, 100, 1, 1, "Teclado e mouse sem fio"}}},
        {"teclado sem a palavra", V4, {{NcmCpu, 2000, 1}, {NcmTeclado, 100, -1, 1, "TECLADO USB"}}},
        {"mouse com teclado na versao 4", V4, {{NcmCpu, 2000, 1}, {NcmMouse, 100, 1, 1, "mouse + teclado"}}},
        {"mouse com teclado na versao 3", V3, {{NcmCpu, 2000, 1}, {NcmMouse, 100, -1, 1, "mouse + teclado"}}},
        {"PPB exigido na versao 4",
         V4,
         {{NcmCpu, 1500, -1, 1, {}, false}, {NcmNotebook, 1500, -1, 1, {}, false}}},
        {"PPB livre na versao 3",
         V3,
         {{NcmCpu, 1500, 1, 1, {}, false}, {NcmNotebook, 1500, 1, 1, {}, false}}},
        {"monitor novo na versao 4",
         V4,
         {{NcmCpu, 2000, 1}, {"8528.52.00", 1000, 1}, {NcmTeclado, 50, 1}, {NcmMouse, 50, 1}}},
        {"monitor novo na versao 3",
         V3,
         {{NcmCpu, 2000, 1}, {"8528.52.00", 1000, -1}, {NcmTeclado, 50, 1}, {NcmMouse, 50, 1}}},
        {"smartphones",
         V4,
         {{NcmSmartphone, 1400, 3, 3, {}, true, "SMARTPHONE XY"},
          {NcmSmartphone, 1400, -1, 1, {}, true, "Smartphone XY"},
          {NcmSmartphone, 1500.01, -1, 1, {}, true, "SMARTPHONE"},
          {NcmSmartphone, 1000, -1, 1, {}, false, "SMARTPHONE"}}},
        {"tablets",
         V4,
         {{NcmTablet, 2500, 2, 2}, {NcmTablet, 2500.01, -1}, {NcmTablet, 100, -1, 1, {}, false}}},
        {"modem antes de agosto de 2011", Dia(31, 7, 2011, 23, 59), {{NcmModem, 100, -1}}},
        {"modem desde agosto de 2011", Dia(1, 8, 2011, 0, 0), {{NcmModem, 100, 1}, {NcmModem, 150.01, -1}}},
        {"tablet antes de abril de 2012", Dia(31, 3, 2012), {{NcmTablet, 2000, -1}}},
        {"tablet desde abril de 2012", Dia(1, 4, 2012), {{NcmTablet, 2000, 1}}},
        {"versao 2",
         V2,
         {{NcmNotebook, 3000, 1},
          {NcmNotebook, 3000.01, -1},
          {"8471.49.00", 2000, -1},
          {NcmModem, 100, -1},
          {NcmTablet, 100, -1},
          {NcmCpu, 2400, -1}}},
        {"conjunto A ate 2500 na versao 2",
         V2,
         {{NcmCpu, 1900, 1}, {NcmMonitor, 400, 1}, {NcmTeclado, 100, 1}, {NcmMouse, 100, 1}}},
        {"conjunto A ate 4000 na versao 3",
         V3,
         {{NcmCpu, 2000, 1}, {NcmMonitor, 1800, 1}, {NcmTeclado, 100, 1}, {NcmMouse, 100, 1}}},
        {"conjunto A acima de 4000",
         V3,
         {{NcmCpu, 2000, 1}, {NcmMonitor, 1800, -1}, {NcmTeclado, 100, -1}, {NcmMouse, 100.01, -1}}},
        {"versao 1 preenche as vagas",
         V1,
         {{NcmCpu, 2000, 2, 2},
          {NcmMonitor, 400, 1},
          {NcmMonitor, 300, 1},
          {NcmTeclado, 100, 2, 2},
          {NcmMouse, 100, 1},
          {NcmMouse, 90, -1}}},
        {"versao 1 sem kits nem notebooks",
         V1,
         {{NcmCpu, 2400, 1}, {NcmTeclado, 100, 1, 1, "TECLADO E MOUSE"}, {NcmNotebook, 1000, -1}}},
        {"versao 1 acima de 2500", V1, {{NcmCpu, 2500.01, -1}}},
        {"quantidades fracionadas",
         V4,
         {{NcmCpu, 1000, 2, 2.5}, {NcmCpu, 900, 2, 1.6}, {NcmCpu, 800, -1, 0.4}, {NcmCpu, 700, -1, -2}}},
        {"grandes quantidades",
         V4,
         {{NcmCpu, 1500, 100000, 100000}, {NcmTeclado, 500, 40000, 40000, "KIT MOUSE"}}},
    };
    int id = 0;
    for (const CasoConjunto& c : casos) {
        SCOPED_TRACE(c.nome);
        Nota(++id, c.dh);
        std::vector<int> itens;
        for (const ItemCaso& i : c.itens)
            itens.push_back(Item(id, i.ncm.isEmpty() ? QString() : Produto(i.ncm, i.ppb, i.cadastro), i.quant,
                                 i.preco, i.descricao));
        TdmoB::aplicar_isencao_PC_periodo(id, 5102);
        for (size_t k = 0; k < itens.size(); ++k) {
            SCOPED_TRACE(k);
            ConfereContagem(Isentos(itens[k]), c.itens[k].esperado);
        }
    }
}

TEST_F(IsencaoNotas, RecalculoReescreveContagemManual) {
    Nota(1, V4);
    const int cpu = Item(1, Produto(NcmCpu), 2, 1900);
    const int teclado = Item(1, Produto(NcmTeclado), 1, 500);
    ExecutaTeste(QStringLiteral("update itemns set itn_ipc_quant=9 where itn_id=%1").arg(teclado));
    for (int vez = 0; vez < 2; ++vez) {
        TdmoB::aplicar_isencao_PC_periodo(1, 5102);
        ConfereContagem(Isentos(cpu), 2);
        ConfereContagem(Isentos(teclado), -1);
    }
}

TEST_F(IsencaoNotas, SimuladoNaoOlhaOperacaoClienteNemData) {
    Cliente(9901, true);
    DadosNota d;
    d.fis_cfop = 1102;
    d.p_id = 9901;
    Nota(1, Dia(3, 3, 2021), d);
    const int cpu = Item(1, Produto(NcmCpu), 1, 2000);
    ExecutaTeste(QStringLiteral("update itemns set itn_ipc_quant=5 where itn_id=%1").arg(cpu));
    TdmoB::aplicar_isencao_PC_periodo_simulado(1);
    ConfereContagem(IsentosSimulado(cpu), 1);
    ConfereContagem(Isentos(cpu), 5);
}

TEST_F(IsencaoNotas, NotaInexistenteNadaFaz) {
    TdmoB::aplicar_isencao_PC_periodo(404, 5102);
    TdmoB::aplicar_isencao_PC_periodo_simulado(404);
}

// The searches against the plain walk over every combination in their nesting order.
TEST(BuscasDeConjuntos, MesmaCombinacaoQueOPercursoCompleto) {
    using TdmoB::ListaUnidadesPC;
    std::mt19937 sorteio(20260);
    const auto lista = [&](bool ordenada) {
        ListaUnidadesPC l;
        const int n = std::uniform_int_distribution<int>(0, 5)(sorteio);
        for (int i = 0; i < n; ++i)
            l.push_back(
                {i, Moeda::DeBruto(std::uniform_int_distribution<qint64>(50, 2500)(sorteio) * 10000)});
        if (ordenada) std::sort(l.begin(), l.end(), [](auto& a, auto& b) { return a.preco > b.preco; });
        return l;
    };
    // Nesting order: listas[0] outermost.
    const auto percurso = [](const std::vector<const ListaUnidadesPC*>& listas, Moeda teto) {
        std::vector<int> pos(listas.size(), 0);
        for (;;) {
            Moeda soma;
            bool vazia = false;
            for (size_t i = 0; i < listas.size(); ++i) {
                if (listas[i]->empty())
                    vazia = true;
                else
                    soma += (*listas[i])[pos[i]].preco;
            }
            if (vazia) return std::vector<int>{};
            if (soma <= teto) return pos;
            size_t i = listas.size();
            while (i-- > 0) {
                if (++pos[i] < static_cast<int>(listas[i]->size())) break;
                pos[i] = 0;
            }
            if (i == static_cast<size_t>(-1)) return std::vector<int>{};
        }
    };
    for (int rodada = 0; rodada < 400; ++rodada) {
        const ListaUnidadesPC cpu = lista(true), mon = lista(true), tec = lista(true), mou = lista(true),
                              kit = lista(false);
        const Moeda teto = rodada % 2 ? Moeda(4000) : Moeda(2500);
        int c = -1, m = -1, t = -1, mo = -1, k = -1;

        TdmoB::AchaKitPC4(cpu, mon, tec, mou, c, m, t, mo, teto);
        std::vector<int> esperado = percurso({&mou, &tec, &mon, &cpu}, teto);
        EXPECT_EQ((c < 0 ? std::vector<int>{} : std::vector<int>{mo, t, m, c}), esperado) << rodada;

        TdmoB::AchaKitPC3(cpu, mon, kit, c, m, k, teto);
        esperado = percurso({&cpu, &mon, &kit}, teto);
        EXPECT_EQ((c < 0 ? std::vector<int>{} : std::vector<int>{c, m, k}), esperado) << rodada;

        TdmoB::AchaKitPC3b(cpu, tec, mou, c, t, mo);
        esperado = percurso({&cpu, &tec, &mou}, Moeda(2100));
        EXPECT_EQ((c < 0 ? std::vector<int>{} : std::vector<int>{c, t, mo}), esperado) << rodada;

        TdmoB::AchaKitPC2(cpu, kit, c, k);
        esperado = percurso({&cpu, &kit}, Moeda(2100));
        EXPECT_EQ((c < 0 ? std::vector<int>{} : std::vector<int>{c, k}), esperado) << rodada;

        TdmoB::AchaKitPC2b(cpu, c);
        esperado = percurso({&cpu}, Moeda(2000));
        EXPECT_EQ((c < 0 ? std::vector<int>{} : std::vector<int>{c}), esperado) << rodada;
    }
}

} // namespace

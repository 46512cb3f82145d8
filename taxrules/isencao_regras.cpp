#include "taxrules/isencao_regras.h"

#include "core/bdfb.h"
#include "core/ncmestados.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

using TdmoB::ListaUnidadesPC;
using TdmoB::UnidadePC;

namespace {

// The first combination in nesting order (listas[0] outermost) whose total is at most `teto`. The
// cheapest entries of the inner lists tell at once whether an outer entry can still be completed, so
// each level takes the first entry that leaves them room: the same answer as walking every combination.
bool PrimeiraCombinacao(std::span<const ListaUnidadesPC* const> listas, Moeda teto, std::span<int> pos) {
    const size_t n = listas.size();
    std::vector<Moeda> minimoDepois(n + 1);
    for (size_t i = n; i-- > 0;) {
        const ListaUnidadesPC& l = *listas[i];
        if (l.empty()) return false;
        Moeda menor = l.front().preco;
        for (const UnidadePC& u : l)
            menor = std::min(menor, u.preco);
        minimoDepois[i] = minimoDepois[i + 1] + menor;
    }
    if (minimoDepois[0] > teto) return false;
    Moeda resto = teto;
    for (size_t i = 0; i < n; ++i) {
        const ListaUnidadesPC& l = *listas[i];
        for (size_t j = 0; j < l.size(); ++j) {
            if (l[j].preco + minimoDepois[i + 1] <= resto) {
                pos[i] = static_cast<int>(j);
                resto -= l[j].preco;
                break;
            }
        }
    }
    return true;
}

} // namespace

namespace TdmoB {

void AchaKitPC4(const ListaUnidadesPC& cpu, const ListaUnidadesPC& monitor, const ListaUnidadesPC& teclado,
                const ListaUnidadesPC& mouse, int& p_cpu, int& p_monitor, int& p_teclado, int& p_mouse,
                Moeda teto) {
    p_cpu = -1;
    const ListaUnidadesPC* listas[] = {&mouse, &teclado, &monitor, &cpu};
    std::array<int, 4> pos{};
    if (!PrimeiraCombinacao(listas, teto, pos)) return;
    p_mouse = pos[0];
    p_teclado = pos[1];
    p_monitor = pos[2];
    p_cpu = pos[3];
}

void AchaKitPC3(const ListaUnidadesPC& cpu, const ListaUnidadesPC& monitor, const ListaUnidadesPC& kit,
                int& p_cpu, int& p_monitor, int& p_kit, Moeda teto) {
    p_cpu = -1;
    const ListaUnidadesPC* listas[] = {&cpu, &monitor, &kit};
    std::array<int, 3> pos{};
    if (!PrimeiraCombinacao(listas, teto, pos)) return;
    p_cpu = pos[0];
    p_monitor = pos[1];
    p_kit = pos[2];
}

void AchaKitPC3b(const ListaUnidadesPC& cpu, const ListaUnidadesPC& teclado, const ListaUnidadesPC& mouse,
                 int& p_cpu, int& p_teclado, int& p_mouse) {
    p_cpu = -1;
    const ListaUnidadesPC* listas[] = {&cpu, &teclado, &mouse};
    std::array<int, 3> pos{};
    if (!PrimeiraCombinacao(listas, Moeda(2100), pos)) return;
    p_cpu = pos[0];
    p_teclado = pos[1];
    p_mouse = pos[2];
}

void AchaKitPC2(const ListaUnidadesPC& cpu, const ListaUnidadesPC& kit, int& p_cpu, int& p_kit) {
    p_cpu = -1;
    const ListaUnidadesPC* listas[] = {&cpu, &kit};
    std::array<int, 2> pos{};
    if (!PrimeiraCombinacao(listas, Moeda(2100), pos)) return;
    p_cpu = pos[0];
    p_kit = pos[1];
}

void AchaKitPC2b(const ListaUnidadesPC& cpu, int& p_cpu) {
    p_cpu = -1;
    const ListaUnidadesPC* listas[] = {&cpu};
    std::array<int, 1> pos{};
    if (PrimeiraCombinacao(listas, Moeda(2000), pos)) p_cpu = pos[0];
}

} // namespace TdmoB

namespace isencao_pc {

namespace {

// clang-format off
constexpr const char* NcmCpu[] = {"84715010"};
constexpr const char* NcmMonitor[] = {"8471607", "85284120", "85285120"};
constexpr const char* NcmMonitorV4[] = {"8471607", "85284120", "85285120", "85284220", "85285200"};
constexpr const char* NcmTeclado[] = {"84716052"};
constexpr const char* NcmMouse[] = {"84716053"};
constexpr const char* NcmNotebook[] = {"84713012", "84713019", "84713090"};
constexpr const char* NcmNotebookV4[] = {"84713012", "84713019", "84713090", "84714900"};
constexpr const char* NcmModem[] = {"85176255", "85176262", "85176272"};
constexpr const char* NcmTablet[] = {"84714100"};
constexpr const char* NcmSmartphone[] = {"85171300"};
// clang-format on

struct RegraPC {
    Moeda tetoCpu, tetoMonitor, tetoTecladoMouse, tetoConjunto;
    bool ppbCpuMonitor = false;
    bool monitoresV4 = false;
    bool kitTecladoComMouse = false; // "MOUSE" in a keyboard item
    bool kitMouseComTeclado = false; // "TECLADO" in a mouse item
    bool notebooks = false;
    Moeda tetoNotebook;
    bool notebooksV4 = false;
    bool modems = false;
    Moeda tetoModem;
    bool tablets = false;
    bool smartphones = false;
};

RegraPC RegraDaVersao(int versao) {
    RegraPC r;
    const Moeda teto = versao <= 2 ? Moeda(2500) : Moeda(4000);
    r.tetoCpu = r.tetoMonitor = r.tetoTecladoMouse = r.tetoConjunto = teto;
    r.ppbCpuMonitor = r.monitoresV4 = r.kitMouseComTeclado = r.notebooksV4 = r.smartphones = versao >= 4;
    r.kitTecladoComMouse = r.notebooks = versao >= 2;
    r.tetoNotebook = versao == 2 ? Moeda(3000) : Moeda(4000);
    r.modems = r.tablets = versao >= 3;
    r.tetoModem = versao == 3 ? Moeda(150) : Moeda(200);
    return r;
}

// Whole units of a quantity, halves to even; none for 0 or less.
int Unidades(double quant) {
    const double r = std::nearbyint(quant);
    if (!(r > 0)) return 0;
    return r >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(r);
}

// The items' units in descending price, items of one price in the order read.
ListaUnidadesPC ListaDe(std::vector<const ItemPC*> itens) {
    std::stable_sort(itens.begin(), itens.end(),
                     [](const ItemPC* a, const ItemPC* b) { return a->preco > b->preco; });
    ListaUnidadesPC lista;
    for (const ItemPC* i : itens)
        if (const int n = Unidades(i->quant); n > 0) lista.push_back({i->id, i->preco, n});
    return lista;
}

// Units counted per item, in the order the items were first counted.
class Contagem {
public:
    void Soma(int item, qint64 n) {
        auto it = indice_.find(item);
        if (it == indice_.end()) {
            indice_.insert(item, static_cast<int>(itens_.size()));
            itens_.push_back({item, n});
        } else {
            itens_[*it].second += n;
        }
    }
    const std::vector<std::pair<int, qint64>>& Itens() const { return itens_; }

private:
    QHash<int, int> indice_;
    std::vector<std::pair<int, qint64>> itens_;
};

void Retira(ListaUnidadesPC& lista, int pos, int n) {
    lista[pos].quantidade -= n;
    if (lista[pos].quantidade <= 0) lista.erase(lista.begin() + pos);
}

struct ListasPC {
    ListaUnidadesPC cpu, monitor, teclado, mouse, kit;
};

class Versao {
public:
    Versao(int versao, const std::vector<ItemPC>& itens, const OpcoesPC& opcoes)
        : versao_(versao), regra_(RegraDaVersao(versao)), itens_(itens), opcoes_(opcoes) {}

    void Calcula(Contagem& conta, std::vector<int>& inteiros) const {
        const ListasPC l = Listas();
        if (versao_ == 1) {
            PreencheConjuntos(l, conta);
            return;
        }
        ProcuraConjuntos(l, conta);
        if (regra_.notebooks) {
            const auto ncm = regra_.notebooksV4 ? std::span<const char* const>(NcmNotebookV4)
                                                : std::span<const char* const>(NcmNotebook);
            for (const UnidadePC& u : ListaDe(Filtra(ncm, regra_.tetoNotebook, regra_.notebooksV4, true)))
                conta.Soma(u.item, u.quantidade);
        }
        const auto depois3 = [&](QDate inicio) {
            return versao_ != 3 || opcoes_.data >= inicio.startOfDay();
        };
        const auto inteiro = [&](std::span<const char* const> ncm, Moeda teto, bool ppb, bool smart) {
            for (const ItemPC* i : Filtra(ncm, teto, ppb, false))
                if (!smart || i->descricaoCadastro.contains(QLatin1String("SMART")))
                    inteiros.push_back(i->id);
        };
        if (regra_.modems && depois3(opcoes_.inicioModemV3))
            inteiro(NcmModem, regra_.tetoModem, false, false);
        if (regra_.tablets && depois3(opcoes_.inicioTabletV3)) inteiro(NcmTablet, Moeda(2500), true, false);
        if (regra_.smartphones) inteiro(NcmSmartphone, Moeda(1500), true, true);
    }

private:
    // Items of the codes, priced at most `teto`; cancelled coupon items only where they count.
    std::vector<const ItemPC*> Filtra(std::span<const char* const> ncm, Moeda teto, bool exigePpb,
                                      bool excluiCancelados) const {
        std::vector<const ItemPC*> r;
        for (const ItemPC& i : itens_) {
            if (!NcmConstaLista(i.ncm, ncm) || i.preco > teto) continue;
            if (exigePpb && !i.ppb) continue;
            if (excluiCancelados && opcoes_.excluiCancelados && i.cancelado) continue;
            r.push_back(&i);
        }
        return r;
    }

    ListasPC Listas() const {
        ListasPC l;
        l.cpu = ListaDe(Filtra(NcmCpu, regra_.tetoCpu, regra_.ppbCpuMonitor, true));
        if (l.cpu.empty()) return l;
        l.monitor = ListaDe(Filtra(regra_.monitoresV4 ? std::span<const char* const>(NcmMonitorV4)
                                                      : std::span<const char* const>(NcmMonitor),
                                   regra_.tetoMonitor, regra_.ppbCpuMonitor, true));
        std::vector<const ItemPC*> teclados, kitsTeclado, mouses, kitsMouse;
        for (const ItemPC* i : Filtra(NcmTeclado, regra_.tetoTecladoMouse, false, true))
            (regra_.kitTecladoComMouse && MaiusculasAscii(i->descricao).contains(QLatin1String("MOUSE"))
                 ? kitsTeclado
                 : teclados)
                .push_back(i);
        for (const ItemPC* i : Filtra(NcmMouse, regra_.tetoTecladoMouse, false, true))
            (regra_.kitMouseComTeclado && MaiusculasAscii(i->descricao).contains(QLatin1String("TECLADO"))
                 ? kitsMouse
                 : mouses)
                .push_back(i);
        l.teclado = ListaDe(teclados);
        l.mouse = ListaDe(mouses);
        // Keyboard-code kits first, each part in its own price order.
        l.kit = ListaDe(kitsTeclado);
        const ListaUnidadesPC outros = ListaDe(kitsMouse);
        l.kit.insert(l.kit.end(), outros.begin(), outros.end());
        return l;
    }

    // Searches A to E, each repeated while it finds a set. A set found stays the first fitting one
    // until one of its units runs out, so the repeats are taken at once.
    void ProcuraConjuntos(ListasPC l, Contagem& conta) const {
        const auto toma = [&](std::initializer_list<std::pair<ListaUnidadesPC*, int>> partes) {
            int n = std::numeric_limits<int>::max();
            for (const auto& [lista, pos] : partes)
                n = std::min(n, (*lista)[pos].quantidade);
            for (const auto& [lista, pos] : partes)
                conta.Soma((*lista)[pos].item, n);
            for (const auto& [lista, pos] : partes)
                Retira(*lista, pos, n);
        };
        int c = -1, m = -1, t = -1, mo = -1, k = -1;
        for (;;) {
            TdmoB::AchaKitPC4(l.cpu, l.monitor, l.teclado, l.mouse, c, m, t, mo, regra_.tetoConjunto);
            if (c < 0) break;
            toma({{&l.cpu, c}, {&l.monitor, m}, {&l.teclado, t}, {&l.mouse, mo}});
        }
        for (;;) {
            TdmoB::AchaKitPC3(l.cpu, l.monitor, l.kit, c, m, k, regra_.tetoConjunto);
            if (c < 0) break;
            toma({{&l.cpu, c}, {&l.monitor, m}, {&l.kit, k}});
        }
        for (;;) {
            TdmoB::AchaKitPC3b(l.cpu, l.teclado, l.mouse, c, t, mo);
            if (c < 0) break;
            toma({{&l.cpu, c}, {&l.teclado, t}, {&l.mouse, mo}});
        }
        for (;;) {
            TdmoB::AchaKitPC2(l.cpu, l.kit, c, k);
            if (c < 0) break;
            toma({{&l.cpu, c}, {&l.kit, k}});
        }
        for (;;) {
            TdmoB::AchaKitPC2b(l.cpu, c);
            if (c < 0) break;
            toma({{&l.cpu, c}});
        }
    }

    // Version 1: every CPU unit opens a set; monitors, keyboards and mice, unit by unit, take the first
    // set with their slot free whose total stays within the cap. Sets still alike are kept as one
    // group of `linhas` rows.
    struct GrupoLinhas {
        UnidadePC cpu;
        std::optional<UnidadePC> monitor, teclado, mouse;
        int linhas = 0;
    };

    void PreencheConjuntos(const ListasPC& l, Contagem& conta) const {
        std::vector<GrupoLinhas> grupos;
        for (const UnidadePC& u : l.cpu)
            grupos.push_back({u, {}, {}, {}, u.quantidade});
        const auto encaixa = [&](const ListaUnidadesPC& lista, std::optional<UnidadePC> GrupoLinhas::*vaga) {
            const auto preco = [](const std::optional<UnidadePC>& u) { return u ? u->preco : Moeda(); };
            for (const UnidadePC& u : lista) {
                int resta = u.quantidade;
                for (size_t i = 0; i < grupos.size() && resta > 0; ++i) {
                    GrupoLinhas& g = grupos[i];
                    if (g.*vaga) continue;
                    if (g.cpu.preco + preco(g.monitor) + preco(g.teclado) + u.preco > regra_.tetoConjunto)
                        continue;
                    const int n = std::min(resta, g.linhas);
                    resta -= n;
                    if (n < g.linhas) {
                        GrupoLinhas parte = g;
                        parte.linhas = n;
                        parte.*vaga = UnidadePC{u.item, u.preco, 1};
                        g.linhas -= n;
                        grupos.insert(grupos.begin() + static_cast<std::ptrdiff_t>(i), parte);
                        break;
                    }
                    g.*vaga = UnidadePC{u.item, u.preco, 1};
                }
            }
        };
        encaixa(l.monitor, &GrupoLinhas::monitor);
        encaixa(l.teclado, &GrupoLinhas::teclado);
        encaixa(l.mouse, &GrupoLinhas::mouse);
        for (const GrupoLinhas& g : grupos) {
            conta.Soma(g.cpu.item, g.linhas);
            for (const auto* vaga : {&g.monitor, &g.teclado, &g.mouse})
                if (*vaga) conta.Soma((*vaga)->item, g.linhas);
        }
    }

    int versao_;
    RegraPC regra_;
    const std::vector<ItemPC>& itens_;
    const OpcoesPC& opcoes_;
};

} // namespace

QString DestinoPC::Limpa() const {
    return QStringLiteral("update %1 set %2=null where %3=%4").arg(tabela, coluna, chaveDoc).arg(documento);
}

void AplicaVersao(int versao, const std::vector<ItemPC>& itens, const DestinoPC& destino,
                  const OpcoesPC& opcoes) {
    Contagem conta;
    std::vector<int> inteiros;
    Versao(versao, itens, opcoes).Calcula(conta, inteiros);

    // The document's column cleared and set again at once: a failure half way leaves it as it was.
    EmTransacao([&](TransacaoBanco& t) {
        t.Executa(destino.Limpa());
        for (int id : inteiros)
            t.Executa(QStringLiteral("update %1 set %2=%3 where %4=%5")
                          .arg(destino.tabela, destino.coluna, destino.colunaQuant, destino.chaveItem)
                          .arg(id));
        for (const auto& [id, n] : conta.Itens())
            t.Executa(QStringLiteral("update %1 set %2=%3 where %4=%5")
                          .arg(destino.tabela, destino.coluna)
                          .arg(n)
                          .arg(destino.chaveItem)
                          .arg(id));
    });
}

QString MaiusculasAscii(const QString& texto) {
    QString r = texto;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
    return r;
}

bool GrupoVesko() {
    return InterruptorEmpresa(QStringLiteral("GrupoVesko"), CNPJEmpresa);
}

} // namespace isencao_pc

// What the EFD-Contribuições run corrects in the month's notes: the comparison of each note of the book
// with its items, and its exempt revenue. The month's reading notes the notes that need either; only
// those are read whole, a batch at a time with one statement for the headers and one for the items.
#include "core/consulta.h"
#include "notes/nota_vs_itens.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_contribuicoes_c100.h"
#include "taxrules/receita_isenta.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <vector>

namespace {

// What the comparison of one note needs, with the CFOPs that put it in the book.
struct NotaConferida {
    ConferenciaNota conferencia;
    std::vector<int> cfopsItens;
    QString cfopCabecalho;
    bool isenta = false;
    QStringList Cfops() {
        std::sort(cfopsItens.begin(), cfopsItens.end());
        cfopsItens.erase(std::unique(cfopsItens.begin(), cfopsItens.end()), cfopsItens.end());
        QStringList cfops;
        for (const int cfop : cfopsItens)
            cfops << QString::number(cfop);
        if (cfops.isEmpty()) cfops << cfopCabecalho;
        return cfops;
    }
};

// The notes of `filtro` read whole, judged, corrected and their exempt revenue rebuilt; true when a
// correction was written or an exempt revenue changed.
bool CorrigeNotas(ExecucaoSpedContribuicoes& e, const QString& filtro) {
    std::map<int, NotaConferida> notas;
    {
        TNQuerySequencial h(
            QStringLiteral(
                "select n.not_id as id_nota,n.fis_cfop as cfop_nota,case when exists(select 1 from "
                "notas_rec_isenta r where r.not_id=n.not_id) then 1 else 0 end as tem_rec_isenta,") +
            ConferenciaNota::ColunasCabecalho(QStringLiteral("n.")) + QStringLiteral(" from notas n where ") +
            filtro);
        const auto [id, cfop, isenta] =
            PosicoesColunas(h, std::array<const char*, 3>{"ID_NOTA", "CFOP_NOTA", "TEM_REC_ISENTA"});
        for (; !h.Eof(); h.Next()) {
            NotaConferida& n = notas[h.Fields(id).AsInteger()];
            n.conferencia.LeCabecalho(h);
            n.cfopCabecalho = h.Fields(cfop).AsString().trimmed();
            n.isenta = h.Fields(isenta).AsInteger() != 0;
        }
    }
    {
        TNQuerySequencial i(
            QStringLiteral(
                "select a.not_id as id_nota,a.itn_id as id_item,a.itn_cfop as cfop_item,case when ") +
            TdmoB::ItemComReceitaIsentaSQL(QStringLiteral("a.")) +
            QStringLiteral(" then 1 else 0 end as tem_isenta,") +
            ConferenciaNota::ColunasItem(QStringLiteral("a.")) +
            QStringLiteral(" from itemns a join notas n on n.not_id=a.not_id where ") + filtro +
            QStringLiteral(" order by a.not_id,a.itn_id"));
        const ConferenciaNota::PosicoesItem colunas(i);
        const auto [id, item, cfop, isenta] =
            PosicoesColunas(i, std::array<const char*, 4>{"ID_NOTA", "ID_ITEM", "CFOP_ITEM", "TEM_ISENTA"});
        for (; !i.Eof(); i.Next()) {
            const auto n = notas.find(i.Fields(id).AsInteger());
            if (n == notas.end()) continue;
            n->second.conferencia.AnexaItem(i, colunas, i.Fields(item).AsInteger());
            n->second.cfopsItens.push_back(i.Fields(cfop).AsInteger());
            if (i.Fields(isenta).AsInteger() != 0) n->second.isenta = true;
        }
    }
    bool escreveu = false;
    for (auto& [id, n] : notas) {
        if (!CfopsNoLivroContribuicoes(n.Cfops(), e.cumulativo)) continue;
        QStringList relato;
        std::vector<EscritaNota> escritas;
        n.conferencia.Avalia(id, relato, escritas);
        for (const auto& escreve : escritas)
            if (escreve()) escreveu = true;
        if (!escritas.empty()) e.relatosCorrigidas.insert(id, relato);
        // Without exempt quantities nor rows there is no exempt revenue to rebuild. A rebuilt revenue mostly
        // comes out as it was: the month as read stands then.
        if (n.isenta && TdmoB::preenche_receita_isenta(id)) escreveu = true;
    }
    return escreveu;
}

} // namespace

bool CorrigeNotasSpedContribuicoes(ExecucaoSpedContribuicoes& e, const std::vector<int>& notas) {
    std::vector<int> ids = notas;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const QString filtro = NotasDoMesContribuicoes(e);
    bool escreveu = false;
    // A list of ids the engine takes in one statement.
    constexpr std::size_t lote = 500;
    for (std::size_t inicio = 0; inicio < ids.size(); inicio += lote) {
        QStringList lista;
        for (std::size_t i = inicio; i < std::min(ids.size(), inicio + lote); ++i)
            lista << QString::number(ids[i]);
        if (CorrigeNotas(e, filtro + QStringLiteral(" and n.not_id in(") + lista.join(u',') + u')'))
            escreveu = true;
    }
    return escreveu;
}

#include "notes/parcelas_nota.h"

#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "notes/notas_estados.h"
#include "taxrules/moeda_lista.h"

namespace {

struct LinhaPlano {
    int dias = 0;
    Moeda percentual;
};

// The note's rows that count: a supplier's document's instalments (rows with their value) stand alone,
// whatever rows of a payment term were left beside them.
QString LinhasQueValem(int not_id) {
    const QString nota = NumeroSQL(not_id);
    return QStringLiteral(" from parcelanota where not_id=") + nota +
           QStringLiteral(" and (pn_valor is not null or not exists(select 1 from parcelanota d where "
                          "d.not_id=") +
           nota + QStringLiteral(" and d.pn_valor is not null))");
}

// The note's plan when each of its rows states its due date and value; empty otherwise.
std::vector<ParcelaNota> ParcelasDeclaradas(int not_id) {
    std::vector<ParcelaNota> parcelas;
    TNQuery q(QStringLiteral("select pn_vencimento,pn_valor") + LinhasQueValem(not_id) +
              QStringLiteral(" order by pn_vencimento,pn_id"));
    for (; !q.Eof(); q.Next()) {
        if (q.Fields(0).IsNull() || q.Fields(1).IsNull()) return {};
        parcelas.push_back({q.Fields(0).AsDate(), q.Fields(1).AsMoeda()});
    }
    return parcelas;
}

std::vector<LinhaPlano> PlanoDaNota(int not_id, int fp_id) {
    std::vector<LinhaPlano> plano;
    {
        TNQuery q(QStringLiteral("select pn_dias,pn_percentual") + LinhasQueValem(not_id) +
                  QStringLiteral(" order by pn_dias"));
        for (; !q.Eof(); q.Next())
            plano.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsMoeda()});
    }
    if (!plano.empty()) return plano;
    TNQuery q(QStringLiteral("select ifp_dias,ifp_percentual from itemfp where fp_id=") + NumeroSQL(fp_id) +
              QStringLiteral(" order by ifp_dias"));
    for (; !q.Eof(); q.Next())
        plano.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsMoeda()});
    return plano;
}

} // namespace

std::vector<ParcelaNota> ParcelasDaNota(int not_id) {
    std::vector<ParcelaNota> parcelas = ParcelasDeclaradas(not_id);
    if (!parcelas.empty()) return parcelas;
    QDate base;
    Moeda total, entrada;
    int fp_id = 0;
    {
        TNQuery q(
            QStringLiteral("select not_dh,not_dh_emi,not_lan_emi,not_vtotal,not_entrada,fp_id from notas "
                           "where not_id=") +
            NumeroSQL(not_id));
        if (q.Eof()) return parcelas;
        const bool lancada =
            q.FieldByName(QStringLiteral("NOT_LAN_EMI")).AsString().trimmed() == NotaCodigos::Lancada;
        base = q.FieldByName(lancada ? QStringLiteral("NOT_DH_EMI") : QStringLiteral("NOT_DH")).AsDate();
        total = q.FieldByName(QStringLiteral("NOT_VTOTAL")).AsMoeda();
        entrada = q.FieldByName(QStringLiteral("NOT_ENTRADA")).AsMoeda();
        fp_id = q.FieldByName(QStringLiteral("FP_ID")).AsInteger();
    }
    const std::vector<LinhaPlano> plano = PlanoDaNota(not_id, fp_id);
    if (plano.empty()) {
        parcelas.push_back({base, total});
        return parcelas;
    }
    if (entrada > Moeda()) parcelas.push_back({base, entrada});
    const Moeda resto = total - entrada;
    if (resto > Moeda()) {
        const Moeda r = Arredonda(resto);
        // Percentages adding up to more than the whole are taken as shares of it, so that the remainder
        // never turns the last instalment negative.
        Moeda percentuais;
        for (const LinhaPlano& linha : plano)
            if (linha.percentual > Moeda()) percentuais += linha.percentual;
        const Moeda inteiro = percentuais > Moeda(100) ? percentuais : Moeda(100);
        Moeda soma = entrada > Moeda() ? entrada : Moeda();
        const size_t antes = parcelas.size();
        for (const LinhaPlano& linha : plano) {
            if (linha.percentual <= Moeda()) continue;
            const Moeda valor = Arredonda(linha.percentual * r / inteiro);
            parcelas.push_back({base.addDays(linha.dias), valor});
            soma += valor;
        }
        if (parcelas.size() == antes) parcelas.push_back({base, Moeda()});
        parcelas.back().valor += total - soma;
        // No instalment of nothing or less: what rounding left there goes to the one before.
        while (parcelas.size() > antes + 1 && parcelas.back().valor <= Moeda()) {
            const Moeda sobra = parcelas.back().valor;
            parcelas.pop_back();
            parcelas.back().valor += sobra;
        }
        std::erase_if(parcelas, [](const ParcelaNota& p) { return p.valor == Moeda(); });
    }
    return parcelas;
}

void ParcelasNota(int not_id, QStringList& datas, QStringList& valores) {
    for (const ParcelaNota& p : ParcelasDaNota(not_id)) {
        datas << FormataData(p.vencimento);
        valores << TextoMoedaLista(p.valor);
    }
}

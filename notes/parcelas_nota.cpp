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

// The note's plan when each of its rows states its due date and value; empty otherwise.
std::vector<ParcelaNota> ParcelasDeclaradas(int not_id) {
    std::vector<ParcelaNota> parcelas;
    TNQuery q(QStringLiteral("select pn_vencimento,pn_valor from parcelanota where not_id=") +
              NumeroSQL(not_id) + QStringLiteral(" order by pn_vencimento,pn_id"));
    for (; !q.Eof(); q.Next()) {
        if (q.Fields(0).IsNull() || q.Fields(1).IsNull()) return {};
        parcelas.push_back({q.Fields(0).AsDate(), q.Fields(1).AsMoeda()});
    }
    return parcelas;
}

std::vector<LinhaPlano> PlanoDaNota(int not_id, int fp_id) {
    std::vector<LinhaPlano> plano;
    {
        TNQuery q(QStringLiteral("select pn_dias,pn_percentual from parcelanota where not_id=") +
                  NumeroSQL(not_id) + QStringLiteral(" order by pn_dias"));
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
        Moeda soma = entrada > Moeda() ? entrada : Moeda();
        for (const LinhaPlano& linha : plano) {
            const Moeda valor = Arredonda(linha.percentual * r / Moeda(100));
            parcelas.push_back({base.addDays(linha.dias), valor});
            soma += valor;
        }
        parcelas.back().valor += total - soma;
    }
    return parcelas;
}

void ParcelasNota(int not_id, QStringList& datas, QStringList& valores) {
    for (const ParcelaNota& p : ParcelasDaNota(not_id)) {
        datas << FormataData(p.vencimento);
        valores << TextoMoedaLista(p.valor);
    }
}

#include "notes/parcelas_nota.h"

#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "notes/notas_estados.h"
#include "taxrules/moeda_lista.h"

#include <QDateTime>

#include <algorithm>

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

// One row of the note's own plan, read once for both of its uses.
struct LinhaNota {
    int id = 0;
    QDateTime vencimento; // null when the row has no due date
    Moeda valor;
    bool temValor = false;
    int dias = 0;
    Moeda percentual;
};

std::vector<LinhaNota> LinhasDaNota(int not_id) {
    std::vector<LinhaNota> linhas;
    TNQuery q(QStringLiteral("select pn_id,pn_vencimento,pn_valor,pn_dias,pn_percentual") +
              LinhasQueValem(not_id));
    for (; !q.Eof(); q.Next()) {
        LinhaNota l;
        l.id = q.Fields(0).AsInteger();
        l.vencimento = q.Fields(1).AsDateTime();
        l.temValor = !q.Fields(2).IsNull();
        l.valor = q.Fields(2).AsMoeda();
        l.dias = q.Fields(3).AsInteger();
        l.percentual = q.Fields(4).AsMoeda();
        linhas.push_back(l);
    }
    return linhas;
}

// The note's plan when each of its rows states its due date and value, in order of due date; empty
// otherwise.
std::vector<ParcelaNota> ParcelasDeclaradas(std::vector<LinhaNota> linhas) {
    std::vector<ParcelaNota> parcelas;
    for (const LinhaNota& l : linhas)
        if (l.vencimento.isNull() || !l.temValor) return parcelas;
    std::sort(linhas.begin(), linhas.end(), [](const LinhaNota& a, const LinhaNota& b) {
        return a.vencimento != b.vencimento ? a.vencimento < b.vencimento : a.id < b.id;
    });
    for (const LinhaNota& l : linhas)
        parcelas.push_back({l.vencimento.date(), l.valor});
    return parcelas;
}

// The note's own plan in order of days, else its payment condition's.
std::vector<LinhaPlano> PlanoDaNota(std::vector<LinhaNota> linhas, int fp_id) {
    std::vector<LinhaPlano> plano;
    std::sort(linhas.begin(), linhas.end(), [](const LinhaNota& a, const LinhaNota& b) {
        return a.dias != b.dias ? a.dias < b.dias : a.id < b.id;
    });
    for (const LinhaNota& l : linhas)
        plano.push_back({l.dias, l.percentual});
    if (!plano.empty()) return plano;
    TNQuery q(QStringLiteral("select ifp_dias,ifp_percentual from itemfp where fp_id=") + NumeroSQL(fp_id) +
              QStringLiteral(" order by ifp_dias"));
    for (; !q.Eof(); q.Next())
        plano.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsMoeda()});
    return plano;
}

} // namespace

namespace {

// The day the plan counts from: the supplier's issue date of a note typed in, else the note's own.
QDate DiaDasParcelas(const TNQuery& q) {
    const bool lancada =
        q.FieldByName(QStringLiteral("NOT_LAN_EMI")).AsString().trimmed() == NotaCodigos::Lancada;
    return q.FieldByName(lancada ? QStringLiteral("NOT_DH_EMI") : QStringLiteral("NOT_DH")).AsDate();
}

} // namespace

std::vector<ParcelaNota> ParcelasDaNota(int not_id) {
    const std::vector<LinhaNota> linhas = LinhasDaNota(not_id);
    std::vector<ParcelaNota> parcelas = ParcelasDeclaradas(linhas);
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
        base = DiaDasParcelas(q);
        total = q.FieldByName(QStringLiteral("NOT_VTOTAL")).AsMoeda();
        entrada = q.FieldByName(QStringLiteral("NOT_ENTRADA")).AsMoeda();
        fp_id = q.FieldByName(QStringLiteral("FP_ID")).AsInteger();
    }
    const std::vector<LinhaPlano> plano = PlanoDaNota(linhas, fp_id);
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

Moeda ParteAPrazoDaNota(int not_id) {
    QDate dia;
    {
        TNQuery q(QStringLiteral("select not_dh,not_dh_emi,not_lan_emi from notas where not_id=") +
                  NumeroSQL(not_id));
        if (q.Eof()) return {};
        dia = DiaDasParcelas(q);
    }
    Moeda prazo;
    for (const ParcelaNota& p : ParcelasDaNota(not_id))
        if (p.vencimento > dia) prazo += p.valor;
    return prazo;
}

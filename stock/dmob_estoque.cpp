#include "stock/dmob_estoque.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/localiza.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "stock/compromissos.h"

#include <QHash>

#include <vector>

namespace {

using TdmoB::OperacoesSemCompromisso;

class TabelaReservas {
public:
    TReservado& Entrada(const QString& codigo) {
        const QString chave = codigo.trimmed().toUpper();
        const auto achada = indice_.constFind(chave);
        if (achada != indice_.constEnd()) return entradas_[*achada];
        indice_.insert(chave, static_cast<int>(entradas_.size()));
        entradas_.push_back(TReservado{codigo.trimmed(), {}, {}, {}, {}, {}});
        return entradas_.back();
    }
    std::vector<TReservado>& Entradas() { return entradas_; }

private:
    std::vector<TReservado> entradas_;
    QHash<QString, int> indice_;
};

// Runs `sql` and hands every row to `linha`.
template <typename Linha> void PercorreConsulta(const QString& sql, Linha linha) {
    for (TNQuery q(sql); !q.Eof(); q.Next())
        linha(q);
}

// Every product's commitments, or only those of `mat_id` when it is given.
void LeReservas(TabelaReservas& tabela, const QString& mat_id = {}) {
    const auto so = [&mat_id](const char* coluna) {
        return mat_id.isEmpty()
                   ? QString()
                   : QStringLiteral(" and ") + CampoIgualTexto(QLatin1String(coluna), mat_id.trimmed());
    };
    // Open production batches: what is reserved or separated is committed, the rest still to be.
    PercorreConsulta(QStringLiteral("select a.mat_id,b.lop_situacao,sum(a.ilp_quant*b.lop_quant)as quant,"
                                    "sum(a.ilp_quant_r)as quant_r,sum(a.ilp_quant_s)as quant_s from lotep b,"
                                    "itemlp a where a.lop_id=b.lop_id and(b.lop_situacao=\"A\"or "
                                    "b.lop_situacao=\"E\")and b.lop_quant>0") +
                         so("a.mat_id") + QStringLiteral(" group by a.mat_id,b.lop_situacao"),
                     [&](TNQuery& q) {
                         const Moeda quant = q.FieldByName(QStringLiteral("QUANT")).AsMoeda();
                         const Moeda reservado = q.FieldByName(QStringLiteral("QUANT_R")).AsMoeda();
                         const Moeda separado = q.FieldByName(QStringLiteral("QUANT_S")).AsMoeda();
                         TReservado& r = tabela.Entrada(q.FieldByName(QStringLiteral("MAT_ID")).AsString());
                         r.MAT_QUANT += reservado + separado;
                         r.MAT_QUANT_S += separado;
                         r.MAT_QUANT_A += quant - reservado - separado;
                     });
    // Open dismantling batches.
    PercorreConsulta(
        QStringLiteral("select mat_id,sum(-1*lop_quant)as quant from lotep where(lop_situacao=\"A\" "
                       "or lop_situacao=\"E\")and lop_quant<0") +
            so("mat_id") + QStringLiteral(" group by mat_id"),
        [&](TNQuery& q) {
            tabela.Entrada(q.FieldByName(QStringLiteral("MAT_ID")).AsString()).MAT_QUANT +=
                q.FieldByName(QStringLiteral("QUANT")).AsMoeda();
        });
    // Sales quotes of the normal stock: reserved items are committed, the others still to be.
    PercorreConsulta(
        QStringLiteral("select a.mat_id,sum(a.itn_quant)as quant,a.itn_reservado from itemns a,notas b "
                       "where a.not_id=b.not_id and b.not_situacao=\"O\" and b.not_dh_c is null and "
                       "b.NOT_ES=\"S\" and b.est_id=1 and b.NOT_CT not ") +
            OperacoesSemCompromisso + so("a.mat_id") + QStringLiteral(" group by a.mat_id,a.itn_reservado"),
        [&](TNQuery& q) {
            TReservado& r = tabela.Entrada(q.FieldByName(QStringLiteral("MAT_ID")).AsString());
            const Moeda quant = q.FieldByName(QStringLiteral("QUANT")).AsMoeda();
            if (q.FieldByName(QStringLiteral("ITN_RESERVADO")).AsString().trimmed() == u"S")
                r.MAT_QUANT += quant;
            else
                r.MAT_QUANT_A += quant;
        });
    // Purchases on the way: open purchase quotes and confirmed notes still in transit.
    PercorreConsulta(QStringLiteral("select a.mat_id,sum(a.itn_quant)as quant from itemns a,notas b where "
                                    "a.not_id=b.not_id and b.NOT_TIPO=\"C\" and(b.not_situacao=\"O\" or("
                                    "b.not_situacao=\"N\" and NOT_POSICAO=\"T\" and NOT_DH_C is null))") +
                         so("a.mat_id") + QStringLiteral(" group by a.mat_id"),
                     [&](TNQuery& q) {
                         tabela.Entrada(q.FieldByName(QStringLiteral("MAT_ID")).AsString()).MAT_QUANT_C +=
                             q.FieldByName(QStringLiteral("QUANT")).AsMoeda();
                     });
    // Reservations, the separated ones also counted as separated.
    PercorreConsulta(
        QStringLiteral("select b.mat_id,sum(a.ire_quant)as quant,a.ire_sep from itemre a,materiais b "
                       "where a.mat_pk=b.mat_pk") +
            so("b.mat_id") + QStringLiteral(" group by b.mat_id,a.ire_sep"),
        [&](TNQuery& q) {
            TReservado& r = tabela.Entrada(q.FieldByName(QStringLiteral("MAT_ID")).AsString());
            const Moeda quant = q.FieldByName(QStringLiteral("QUANT")).AsMoeda();
            r.MAT_QUANT += quant;
            r.MAT_QUANT_R += quant;
            if (q.FieldByName(QStringLiteral("IRE_SEP")).AsString().trimmed() == u"S") r.MAT_QUANT_S += quant;
        });
    // Open internal transfers out of the normal stock.
    PercorreConsulta(
        QStringLiteral("select mat_id,sum(iti_quant)as quant from ti_lote a,ti_lote_item b where "
                       "a.ti_id=b.ti_id and (ti_situacao=\"0\" or ti_situacao=\"A\")and Ti_origem=0") +
            so("mat_id") + QStringLiteral(" group by mat_id"),
        [&](TNQuery& q) {
            tabela.Entrada(q.FieldByName(QStringLiteral("MAT_ID")).AsString()).MAT_QUANT +=
                q.FieldByName(QStringLiteral("QUANT")).AsMoeda();
        });
}

} // namespace

namespace TdmoB {

void CarregaReservado() {
    TabelaReservas tabela;
    try {
        LeReservas(tabela);
    } catch (const ErroBanco& erro) {
        // Half a table would understate what is committed: none at all, after telling why.
        MostraMensagem(erro.Mensagem());
        tabela = TabelaReservas();
    }
    std::vector<TReservado>& entradas = tabela.Entradas();
    QtdReservado = static_cast<int>(entradas.size());
    if (entradas.empty()) entradas.emplace_back();
    Reservado = std::move(entradas);
}

Moeda ReservadoDoProduto(const QString& mat_id) {
    TabelaReservas tabela;
    LeReservas(tabela, mat_id);
    for (const TReservado& r : tabela.Entradas())
        if (r.MAT_ID.trimmed().compare(mat_id.trimmed(), Qt::CaseInsensitive) == 0) return r.MAT_QUANT;
    return {};
}

int mat_pk(const QString& mat_id) {
    if (!Bdfb) return -1;
    bool ok = false;
    const int chave = Bdfb->SelectUmValor(QStringLiteral("select mat_pk from materiais where ") +
                                          CampoIgualTexto(QStringLiteral("mat_id"), mat_id))
                          .toInt(&ok);
    return ok ? chave : -1;
}

QString MATDESCRICAO(const QString& mat_id) {
    if (!Bdfb) return {};
    return Bdfb
        ->SelectUmValor(QStringLiteral("select mat_descricao from materiais where ") +
                        CampoIgualTexto(QStringLiteral("mat_id"), mat_id.trimmed()))
        .trimmed();
}

QString NomeEstoque(int est_id) {
    if (!Bdfb) return {};
    return Bdfb
        ->SelectUmValor(QStringLiteral("select est_nome from estoques where est_id=") +
                        QString::number(est_id))
        .trimmed();
}

Moeda SaldoEstoque(int mat_pk) {
    if (!Bdfb) return {};
    Moeda saldo;
    const QString soma = Bdfb->SelectUmValor(
        QStringLiteral("select sum(ms_saldo)from materiais_saldo where est_id<>999 and mat_pk=") +
        QString::number(mat_pk));
    return Moeda::DeTexto(soma, saldo) ? saldo : Moeda();
}

} // namespace TdmoB

void InstalaServicosEstoque() {
    InstalaCarregaReservado(&TdmoB::CarregaReservado);
}

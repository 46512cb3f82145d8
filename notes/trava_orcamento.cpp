#include "notes/trava_orcamento.h"

#include "core/aborta.h"
#include "core/antes_de_confirmar.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/notas_estados.h"

namespace {

QString MinhaSQL() {
    return TextoSQL(MaquinaBloqueio(NomeComputador()));
}

// This workstation's name, and its connection when the lock recorded one (an older client's lock has none).
QString NossaSQL() {
    return QStringLiteral("(upper(NOT_MAQUINA)=upper(") + MinhaSQL() +
           QStringLiteral(")and(NOT_CONEXAO is null or NOT_CONEXAO=CURRENT_CONNECTION))");
}

const QString OrcamentoSQL = QStringLiteral("coalesce(NOT_SITUACAO,\"\")<>\"N\"");

} // namespace

QString OrcamentoNestaEstacaoSQL() {
    return OrcamentoSQL + QStringLiteral(" and ") + NossaSQL();
}

QString OrcamentoDestaEstacaoSQL() {
    return QStringLiteral(" and ") + OrcamentoNestaEstacaoSQL();
}

TomadaBloqueio TomaBloqueioOrcamento(int not_id, bool antigoPassa, QString* maquina) {
    const QString nota = NumeroSQL(not_id);
    QString livre =
        QStringLiteral("(trim(coalesce(NOT_MAQUINA,\"\"))=\"\" or ") + NossaSQL() +
        QStringLiteral(" or (NOT_CONEXAO is not null and not exists(select 1 from MON$ATTACHMENTS where "
                       "MON$ATTACHMENT_ID=NOTAS.NOT_CONEXAO))");
    if (antigoPassa)
        livre += QStringLiteral(" or (NOT_CONEXAO is null and (NOT_DH is null or NOT_DH<=") +
                 DataHoraSQL(DataHoraServidor.addDays(-NotaCodigos::DiasBloqueioAbertura)) +
                 QStringLiteral("))");
    livre += u')';
    const QString toma = QStringLiteral("UPDATE NOTAS SET ") + GravaBloqueioSQL(NomeComputador()) +
                         QStringLiteral(" WHERE NOT_ID=") + nota + QStringLiteral(" and ") + OrcamentoSQL +
                         QStringLiteral(" and ") + livre;
    // A quote's lock is no operation's write: an authorization waiting for the operation is not recorded
    // by it.
    const EscritaForaDaOperacao alheia(*Bdfb);
    // Meeting another workstation's write of the row, the write is tried again on what that one committed;
    // a lock given back between the write and the read that explains it is tried again as well.
    for (int vez = 1;; ++vez) {
        bool tomado = false;
        EmTransacaoRepetindo([&](TransacaoBanco& t) { tomado = t.Executa(toma) > 0; });
        if (tomado) return TomadaBloqueio::Tomado;
        EstadoNota estado;
        if (!LeEstadoNota(not_id, estado)) return TomadaBloqueio::Inexistente;
        if (estado.EhNota()) return TomadaBloqueio::Nota;
        if (estado.maquina.isEmpty() && vez < 5) continue;
        if (maquina) *maquina = estado.maquina;
        return TomadaBloqueio::DeOutro;
    }
}

void LiberaBloqueioOrcamento(int not_id) {
    const QString libera =
        QStringLiteral("UPDATE NOTAS SET NOT_MAQUINA=\"\",NOT_CONEXAO=null WHERE NOT_ID=") +
        NumeroSQL(not_id) + QStringLiteral(" and ") + OrcamentoNestaEstacaoSQL();
    // Another workstation's passing write of the row (its confirmation's checks) must not leave it locked.
    const EscritaForaDaOperacao alheia(*Bdfb);
    EmTransacaoRepetindo([&](TransacaoBanco& t) { t.Executa(libera); });
}

TravaOrcamento::TravaOrcamento(int not_id, bool antigoPassa)
    : not_id_(not_id), resultado_(TomaBloqueioOrcamento(not_id, antigoPassa, &maquina_)) {}

TravaOrcamento::~TravaOrcamento() {
    if (!Tomada()) return;
    try {
        LiberaBloqueioOrcamento(not_id_);
    } catch (...) {
        // The failure was shown; the lock stays until its connection ends.
    }
}

void ReivindicaOrcamento(TransacaoBanco& t, int not_id) {
    // A write of the row's own lock: it holds the row against a confirmation until this one commits.
    GravaOrcamentoDestaEstacao(t, not_id, QStringLiteral("NOT_MAQUINA=NOT_MAQUINA"),
                               QStringLiteral("Esta é uma nota confirmada e não pode ser alterada."));
}

void GravaOrcamentoDestaEstacao(TransacaoBanco& t, int not_id, const QString& atribuicao,
                                const QString& confirmada) {
    if (t.Trava(QStringLiteral("UPDATE NOTAS SET ") + atribuicao + QStringLiteral(" WHERE NOT_ID=") +
                NumeroSQL(not_id) + QStringLiteral(" and ") + OrcamentoNestaEstacaoSQL()) > 0)
        return;
    RecusaOrcamentoPerdido(t, not_id, confirmada);
}

void RecusaOrcamentoPerdido(TransacaoBanco& t, int not_id, const QString& confirmada) {
    EstadoNota estado;
    if (!LeEstadoNota(not_id, estado)) t.Recusa(MsgRegistroApagadoOutraEstacao);
    if (estado.EhNota()) t.Recusa(confirmada);
    if (!estado.maquina.isEmpty()) t.Recusa(MensagemBloqueio(estado.maquina));
    t.Recusa(
        QStringLiteral("Esse orçamento não está aberto para alteração nesta estação. Nada foi alterado."));
}

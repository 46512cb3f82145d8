/*
 * Carries an internal requisition through its life: it is inserted open ("A"), becomes "C" when
 * confirmed, which takes the units out of stock, and on cancelling gets REQ_DH_C filled while the
 * units go back. Confirming and cancelling read the row, check its state and then hand a
 * conditional UPDATE to one routine that changes the state and moves the stock together. The
 * condition in that UPDATE repeats the state check, because the earlier read happens outside the
 * transaction. Deleting is for open rows, which have moved no stock here, and the listing shows
 * what was confirmed and not cancelled.
 */
#include "stock/requisicoes.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/pede_faixa.h"
#include "core/relatorioweb.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "stock/dmob_estoque.h"
#include "stock/estoque_acesso.h"
#include "stock/movimenta_estoque.h"
#include "stock/quantidades.h"

namespace Requisicoes {

namespace {

QString Chave(int id) {
    return QString::number(id);
}

// One row as read at a given moment. With `existe` false the other fields hold only their
// defaults. `quant` is kept as stored; the callers of ReivindicaEMove give it the sign of the
// movement.
struct Requisicao {
    bool existe = false;
    QString situacao;
    bool cancelada = false;
    QString mat_id;
    Moeda quant;
    int est_id = 0;
    QString dh; // REQ_DH as the database keeps it, to put back
    QString usu_id_c, doc;
};

// The inner join means that a requisition whose material is gone also comes back with `existe`
// false. Nothing is locked by this read, so whoever writes afterwards must repeat the expected
// state in the statement.
Requisicao Le(int req_id) {
    Requisicao r;
    TNQuery q(
        QStringLiteral("select a.req_situacao,a.req_dh_c,a.req_quant,a.est_id,a.usu_id_c,a.req_doc,"
                       "cast(a.req_dh as varchar(30)) as dh,b.mat_id from requisicao a,materiais b where "
                       "a.mat_pk=b.mat_pk and a.req_id=") +
        Chave(req_id));
    if (q.Eof()) return r;
    r.existe = true;
    r.situacao = q.FieldByName(QStringLiteral("req_situacao")).AsString().trimmed();
    // Cancelling leaves the situation at "C", so only the filled date tells a cancelled
    // requisition from a confirmed one.
    r.cancelada = !q.FieldByName(QStringLiteral("req_dh_c")).IsNull();
    r.quant = q.FieldByName(QStringLiteral("req_quant")).AsMoeda();
    r.est_id = q.FieldByName(QStringLiteral("est_id")).AsInteger();
    r.usu_id_c = q.FieldByName(QStringLiteral("usu_id_c")).AsString();
    r.doc = q.FieldByName(QStringLiteral("req_doc")).AsString();
    r.dh = q.FieldByName(QStringLiteral("dh")).AsString().trimmed();
    r.mat_id = q.FieldByName(QStringLiteral("mat_id")).AsString().trimmed();
    return r;
}

// Two workstations may act on the same row: what the list showed is read again before writing.
bool SituacaoConfere(const Requisicao& r, bool confirmada) {
    // A row deleted meanwhile gets the same message as one that changed state, and a cancelled row
    // fails for either expected state.
    if (r.existe && r.situacao == (confirmada ? u"C" : u"A") && !r.cancelada) return true;
    MostraMensagem(QStringLiteral("A situação dessa requisição foi mudada. Atualize a lista."));
    return false;
}

// What the normal place has promised keeps the units a requisition would take: the refusal in words, or
// empty when the units are free. Read under the product's lock.
QString FaltaNoNormal(const Requisicao& r) {
    const auto [saldo, comprometido, separado] = EstoqueAcesso::LeSaldoComprometido(r.est_id, r.mat_id);
    const Moeda q = r.quant;
    // With a balance of 10, 4 committed and 1 separated, a requisition of 6 passes. One of 7 fails
    // here (6 free) but finds 9 beyond the separated units, so it gets the shorter text about
    // reservations; one of 10 exceeds those 9 too and gets the last text. The texts differ only
    // for the user: ReivindicaEMove refuses on any of them.
    if (saldo - comprometido >= q) return {};
    const QString falta = EstoqueAcesso::SemSaldo(r.est_id);
    if (comprometido == Moeda(0))
        return falta + QStringLiteral(". Essa requisição não poderá ser confirmada.");
    if (saldo - separado >= q)
        return falta + QStringLiteral(",\r sendo que ") + FormataMoedaCurta(comprometido) +
               QStringLiteral(" unidade(s)do produto está(ão) reservada(s).");
    return falta + QStringLiteral(", sendo que ") + FormataMoedaCurta(comprometido) +
           QStringLiteral(" unidade(s)do produto está(ão) reservada(s) e ") + FormataMoedaCurta(separado) +
           QStringLiteral(" está(ão) separadas(s). Essa requisição não poderá ser confirmada.");
}

// The new state claimed and the stock movement in one transaction: a claim lost to another
// workstation, or a refused movement, leaves both as they were. An exit first takes the product's lock,
// the one every commitment takes, and reads what is free under it.
bool ReivindicaEMove(const Requisicao& r, int req_id, Moeda quant, int tipo, const QString& reivindica) {
    try {
        TransacaoBanco t;
        // The sign chooses the path: for a requisition of 5, Confirma passes -5 and must find free
        // units, while Cancela passes 5, which only adds to the stock and needs no such check.
        if (quant < Moeda(0)) {
            // The lock has to come before the balance is read; otherwise two exits could both
            // count the same free units.
            TdmoB::TravaProduto(t, TdmoB::mat_pk(r.mat_id));
            const QString falta = FaltaNoNormal(r);
            if (!falta.isEmpty()) t.Recusa(falta);
        }
        // Claimed before the movement, so a requisition already changed elsewhere never reaches
        // the stock.
        t.Reivindica(reivindica, QStringLiteral("A situação dessa requisição foi mudada. Atualize a lista."));
        if (!TdmoB::Movimenta_Estoque(t, r.est_id, r.mat_id, quant, Moeda(), false, tipo, req_id, -1, -1,
                                      QString()))
            return false;
        t.Confirma();
        return true;
    } catch (const AbortaSilencioso&) {
        return false;
    }
}

} // namespace

bool PodeInserir() {
    return TestaDireito(DireitoRequisicao);
}

// Returns the new number, or 0 when the product has no valid key or the quantity isn't positive.
// The balance isn't looked at here: it is tested only on confirmation.
int Insere(const QString& mat_id, Moeda quant, int est_id, const QString& obs) {
    const int pk = TdmoB::mat_pk(mat_id);
    if (pk < 0 || quant <= Moeda(0)) return 0;
    // Drawn from the generator: the highest key read after the insert may be another workstation's.
    const int req_id = Bdfb->novo_id(QStringLiteral("REQUISICAO"), QStringLiteral("REQ_ID"));
    Bdfb->ExecSQL(
        QStringLiteral("INSERT INTO REQUISICAO(REQ_ID, REQ_DH, MAT_PK, REQ_QUANT, REQ_OBS, REQ_SITUACAO, "
                       "est_id, USU_ID)VALUES(") +
        Chave(req_id) + QStringLiteral(",") + DataHoraSQL(AgoraEmpresa()) + QStringLiteral(",") + Chave(pk) +
        u',' + quant.Texto(4) + u',' + TextoSQL(CortaTexto(obs, 50)) + QStringLiteral(",\"A\",") +
        Chave(est_id) + u',' + Chave(IdUsuario) + u')');
    return req_id;
}

bool Apaga(int req_id) {
    if (!PodeInserir()) return false;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar a requisição selecionada?"), FocoNao))
        return false;
    // Checked after the question, since the row may change while the dialog is open. A confirmed
    // requisition has already taken stock, so it is undone by Cancela and not by deleting.
    if (!SituacaoConfere(Le(req_id), false)) return false;
    // Confirmed or deleted on another workstation since it was read: told, nothing deleted.
    return EmTransacao([&](TransacaoBanco& t) {
        t.Reivindica(QStringLiteral("delete from requisicao WHERE REQ_ID=") + Chave(req_id) +
                         QStringLiteral(" and REQ_SITUACAO=\"A\""),
                     QStringLiteral("A situação dessa requisição foi mudada. Atualize a lista."));
    });
}

bool Confirma(int req_id) {
    // cancelled: confirmed without a document (0); a number out of range confirms nothing
    Moeda documento;
    if (!PedeValor(documento, QStringLiteral("Digite o Nº do Documento: (de 0 a 2.147.483.647)"),
                   QStringLiteral("Documento Inválido."), u'I', 0))
        documento = Moeda();
    // Tested before the conversion below, because a larger value wouldn't fit the int.
    if (documento < Moeda(0) || documento > Moeda(MaiorNumeroChave)) {
        MostraMensagem(QStringLiteral("Documento Inválido.\rO valor aceito vai de 0 a 2.147.483.647."));
        return false;
    }
    // The raw value is the number times Escala, so document 123 is held as 123 * Escala and the
    // division gives back 123; a fraction would be dropped.
    const int doc = static_cast<int>(documento.Bruto() / Moeda::Escala);
    const Requisicao r = Le(req_id);
    if (!r.existe) return false;
    if (!EstoqueAcesso::TemAcessoEstoque(r.est_id)) return false;

    if (!SituacaoConfere(r, false)) return false;
    // Besides the state, this replaces REQ_DH with the moment of confirmation, so the date of
    // insertion is no longer in that column.
    return ReivindicaEMove(r, req_id, -r.quant, FluxoRequisicao,
                           QStringLiteral("UPDATE REQUISICAO SET REQ_DH=") + DataHoraSQL(AgoraEmpresa()) +
                               QStringLiteral(", REQ_SITUACAO=\"C\", USU_ID_C=") + Chave(IdUsuario) +
                               QStringLiteral(", REQ_DOC=") + Chave(doc) + QStringLiteral(" WHERE REQ_ID=") +
                               Chave(req_id) + QStringLiteral(" and REQ_SITUACAO=\"A\""));
}

// Puts the whole quantity back into the place it left, and requires access to that place just as
// confirming does.
bool Cancela(int req_id) {
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja cancelar a requisição selecionada?"), FocoNao))
        return false;
    const Requisicao r = Le(req_id);
    if (!r.existe) return false;
    if (!EstoqueAcesso::TemAcessoEstoque(r.est_id)) return false;
    if (!SituacaoConfere(r, true)) return false;
    // As the situation stays "C", the test for a null REQ_DH_C is what keeps a second cancellation
    // from returning the units twice.
    return ReivindicaEMove(r, req_id, r.quant, FluxoCancelRequisicao,
                           QStringLiteral("UPDATE REQUISICAO SET REQ_DH_C=") + DataHoraSQL(AgoraEmpresa()) +
                               QStringLiteral(" WHERE REQ_ID=") + Chave(req_id) +
                               QStringLiteral(" and REQ_DH_C is null and REQ_SITUACAO=\"C\""));
}

QStringList LinhasListagem(QDate inicio, QDate fim) {
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    linhas << QStringLiteral("Listágem de Requisições Internas") << QStringLiteral("<hr>")
           << QStringLiteral(
                  "ID    Data     Codigo               Descricao                                Quant "
                  "Estoque  Documento Usuário    Observação");
    // Both days are included: for an end on the 31st the limit is before the 1st, which keeps
    // every hour of the 31st. The period applies to the confirmation date, as Confirma rewrites
    // REQ_DH. The user shown is the one who inserted the requisition, and the left join keeps rows
    // whose user no longer exists.
    TNQuery q(QStringLiteral(
                  "select req_id,req_dh,req_quant,req_obs,a.usu_id,req_doc,est_id,mat_id,mat_descricao,"
                  "u.usu_login from requisicao a join materiais b on a.mat_pk=b.mat_pk left join usuario "
                  "u on a.usu_id=u.usu_id where req_dh>=") +
              DataSQL(inicio) + QStringLiteral(" and req_dh<") + DataSQL(fim.addDays(1)) +
              QStringLiteral(" and req_situacao=\"C\" and req_dh_c is null order by 2,1"));
    for (; !q.Eof(); q.Next()) {
        const auto campo = [&q](const char* nome) {
            return q.FieldByName(QLatin1String(nome)).AsString().trimmed();
        };
        // The widths follow the heading line above, so a column changed here must be changed there
        // too. The note goes last because it isn't padded.
        linhas << AlinhaDireita(campo("req_id"), 5) + u' ' +
                      FormataDataCurta(q.FieldByName(QStringLiteral("req_dh")).AsDate()) + u' ' +
                      PreencheDireita(campo("mat_id"), 20, u' ') + u' ' +
                      DescricaoColuna(campo("mat_descricao"), 40, u' ') + u' ' +
                      AlinhaDireita(QuantidadeTexto(q.FieldByName(QStringLiteral("req_quant")).AsMoeda()),
                                    5) +
                      u' ' +
                      PreencheDireita(TdmoB::NomeEstoque(q.FieldByName(QStringLiteral("est_id")).AsInteger()),
                                      10, u' ') +
                      u' ' + AlinhaDireita(campo("req_doc"), 7) + u' ' +
                      PreencheDireita(campo("usu_login"), 10, u' ') + u' ' + campo("req_obs");
    }
    return linhas;
}

} // namespace Requisicoes

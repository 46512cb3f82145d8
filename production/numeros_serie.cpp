#include "production/numeros_serie.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"

#include <QStringList>

namespace {

QString Letra(QChar c) {
    return TextoSQL(QString(c));
}

// The product serials a lot produced, as a sub-select.
QString ProdutosDoLote(int lop_id) {
    return QStringLiteral("(select NSP_ID from NS_PROD where NSP_E=\"L\" and LN_ID_E=%1)").arg(lop_id);
}

// Settles the pending manufacturer serials that `condicao` selects: a history row of direction `es`
// with the serial's own kind and document, then the final situation without a pending document.
void LiquidaFabricante(QStringList& stl, const QString& pendentes, const QString& es, const QString& final,
                       const QString& condicao) {
    const QString onde = QStringLiteral(" where NS_SITUACAO in(%1) and ").arg(pendentes) + condicao;
    stl << QStringLiteral("insert into NS_FAB_MOV(NS_PK,NS_ES,NS_TIP,NS_DOC,NS_DH) select NS_PK,") +
               TextoSQL(es) + QStringLiteral(",NS_TIP,NS_DOC,") + DataHoraSQL(AgoraEmpresa()) +
               QStringLiteral(" from NS_FAB") + onde;
    stl << QStringLiteral("update NS_FAB set NS_SITUACAO=") + TextoSQL(final) +
               QStringLiteral(",NS_TIP=null,NS_DOC=null") + onde;
}

// The settled movements of kind `tip`, direction `es` and a document `documentos` selects that are
// still their serial's latest, the serial in `situacao` and nothing pending on it.
QString MovimentosVigentes(const QString& tip, const QString& es, const QString& documentos,
                           const QString& situacao) {
    return QStringLiteral(" from NS_FAB_MOV m where m.NS_TIP=") + TextoSQL(tip) +
           QStringLiteral(" and m.NS_ES=") + TextoSQL(es) + QStringLiteral(" and m.NS_DOC") + documentos +
           QStringLiteral(
               " and not exists(select 1 from NS_FAB_MOV n where n.NS_PK=m.NS_PK and n.NS_DH>m.NS_DH)"
               " and m.NS_PK in(select NS_PK from NS_FAB where NS_TIP is null and NS_SITUACAO=") +
           TextoSQL(situacao) + u')';
}

// Reverses the settled movements recorded with kind `tip`, direction `esOriginal` and a document that
// `documentos` selects: the serial goes to `final` with a history row (`esNovo`, `tipNovo`, the same
// document). A serial that moved on with another document since stays where that one left it.
void ReverteFabricante(QStringList& stl, const QString& tip, const QString& esOriginal,
                       const QString& documentos, const QString& final, const QString& esNovo,
                       const QString& tipNovo) {
    // The movement left the serial in the situation named by its direction ("S" out, "E" in).
    stl << QStringLiteral("update NS_FAB set NS_SITUACAO=") + TextoSQL(final) +
               QStringLiteral(",NS_TIP=null,NS_DOC=null where NS_PK in(select m.NS_PK") +
               MovimentosVigentes(tip, esOriginal, documentos, esOriginal) + u')';
    // The rows just reversed are found in their new situation.
    stl << QStringLiteral("insert into NS_FAB_MOV(NS_PK,NS_ES,NS_TIP,NS_DOC,NS_DH) select distinct "
                          "m.NS_PK,") +
               TextoSQL(esNovo) + u',' + TextoSQL(tipNovo) + QStringLiteral(",m.NS_DOC,") +
               DataHoraSQL(AgoraEmpresa()) + MovimentosVigentes(tip, esOriginal, documentos, final);
}

// Pending manufacturer serials of a withdrawn document, in the situations `pendentes` names: those it
// created disappear, the others fall back to the situation they had. No history: nothing of them was
// settled.
void DescartaPendentes(QStringList& stl, const QStringList& pendentes, const QString& condicao) {
    QStringList criados, voltam;
    for (const QString& p : pendentes)
        (p.startsWith(u'0') ? criados : voltam) << TextoSQL(p);
    if (!criados.isEmpty())
        stl << QStringLiteral("delete from NS_FAB where NS_SITUACAO in(") + criados.join(u',') +
                   QStringLiteral(") and ") + condicao;
    if (!voltam.isEmpty())
        stl << QStringLiteral("update NS_FAB set NS_SITUACAO=substring(NS_SITUACAO from 1 for 1),NS_TIP=null,"
                              "NS_DOC=null where NS_SITUACAO in(") +
                   voltam.join(u',') + QStringLiteral(") and ") + condicao;
}

const QStringList PendentesNota{SerieCodigos::FabCriandoEntrada, SerieCodigos::FabRetornando,
                                SerieCodigos::FabCriandoSaida, SerieCodigos::FabSaindo};
const QStringList PendentesEntrada{SerieCodigos::FabCriandoEntrada, SerieCodigos::FabRetornando};
const QStringList PendentesSaida{SerieCodigos::FabCriandoSaida, SerieCodigos::FabSaindo};

// The serials an entry note brought in are removed with it: each must still be in stock (or not yet
// confirmed), else the removal would take another document's record of it. They are held first, so
// that no other workstation takes one between this check and the removal.
void ConfereEntradaNoEstoque(TransacaoBanco& t, const QString& nota) {
    const QString fabricantes =
        QStringLiteral("(select NS_PK from NS_FAB_MOV where NS_ES=\"E\" and NS_TIP=\"1\" and NS_DOC=") +
        nota + u')';
    t.Executa(QStringList{
        QStringLiteral("update NS_PROD set NS_SITUACAO=NS_SITUACAO where NSP_E=\"N\" and LN_ID_E=") + nota,
        QStringLiteral("update NS_COMP set NS_SITUACAO=NS_SITUACAO where NSC_E=\"N\" and LN_ID_E=") + nota,
        QStringLiteral("update NS_FAB set NS_SITUACAO=NS_SITUACAO where NS_PK in") + fabricantes,
    });
    const QString fora = Bdfb->SelectUmValor(
        QStringLiteral(
            "select first 1 s from(select cast(cast(NSP_ID as bigint) as varchar(30)) s from NS_PROD "
            "where NSP_E=\"N\" and NS_SITUACAO not in(\"0\",\"E\") and LN_ID_E=") +
        nota +
        QStringLiteral(" union all select cast(cast(NSC_ID as bigint) as varchar(30)) from NS_COMP where "
                       "NSC_E=\"N\" and NS_SITUACAO not in(\"0\",\"E\") and LN_ID_E=") +
        nota +
        QStringLiteral(" union all select NS_ID from NS_FAB where (NS_SITUACAO<>\"E\" or NS_TIP is not null) "
                       "and NS_PK in") +
        fabricantes + u')');
    if (!fora.trimmed().isEmpty())
        t.Recusa(QStringLiteral("O número de série ") + fora.trimmed() +
                 QStringLiteral(" que entrou com esta nota não está mais no estoque: a nota não pode ser "
                                "retirada sem ele. Nada foi gravado."));
}

void Executa(QStringList stl) {
    if (!Bdfb->ExecSQLList(stl, 1)) throw AbortaSilencioso{};
}

} // namespace

QString FabricantesMontadosEm(const QString& produtos) {
    return QStringLiteral("select m.NS_PK") +
           MovimentosVigentes(SerieCodigos::DocProdutoMontado, SerieCodigos::FabSaiu,
                              QStringLiteral(" in") + produtos, SerieCodigos::FabSaiu);
}

namespace TdmoB {

void ConfirmacaoNS(int not_id_l, int lop_id_l, QChar ns__situacao_f, QChar Ent_Sai_l) {
    if (not_id_l == 0 && lop_id_l == 0) return;
    const QString situacao = Letra(ns__situacao_f);
    const QString nota = QString::number(not_id_l);
    const QString daNota =
        QStringLiteral("NS_TIP=") + TextoSQL(SerieCodigos::DocNota) + QStringLiteral(" and NS_DOC=") + nota;
    QStringList stl;
    if (Ent_Sai_l != u'E') {
        stl << QStringLiteral("update NS_PROD set NS_SITUACAO=") + situacao +
                   QStringLiteral(" where NSP_S=\"N\" and NOT_ID_S=") + nota;
        stl << QStringLiteral("update NS_COMP set NS_SITUACAO=") + situacao +
                   QStringLiteral(" where NSC_S=\"N\" and LN_ID_S=") + nota;
        LiquidaFabricante(stl, QStringLiteral("\"0S\",\"ES\""), SerieCodigos::FabSaiu, SerieCodigos::FabSaiu,
                          daNota);
    } else if (not_id_l != 0) {
        stl << QStringLiteral("update NS_PROD set NS_SITUACAO=") + situacao +
                   QStringLiteral(" where NSP_E=\"N\" and LN_ID_E=") + nota;
        stl << QStringLiteral("update NS_COMP set NS_SITUACAO=") + situacao +
                   QStringLiteral(" where NSC_E=\"N\" and LN_ID_E=") + nota;
        LiquidaFabricante(stl, QStringLiteral("\"0E\",\"SE\""), SerieCodigos::FabEstoque,
                          SerieCodigos::FabEstoque, daNota);
    } else {
        const QString lote = QString::number(lop_id_l);
        stl << QStringLiteral("update NS_PROD set NS_SITUACAO=") + situacao +
                   QStringLiteral(" where NSP_E=\"L\" and LN_ID_E=") + lote;
        stl << QStringLiteral("update NS_COMP set NS_SITUACAO=") + situacao +
                   QStringLiteral(" where NSC_E=\"L\" and LN_ID_E=") + lote;
        LiquidaFabricante(stl, QStringLiteral("\"0E\",\"SE\""), SerieCodigos::FabEstoque,
                          SerieCodigos::FabEstoque,
                          QStringLiteral("NS_TIP=") + TextoSQL(SerieCodigos::DocLote) +
                              QStringLiteral(" and NS_DOC=") + lote);
        // Manufacturer serials built into the lot's products leave with them.
        LiquidaFabricante(stl, QStringLiteral("\"0S\",\"ES\""), SerieCodigos::FabSaiu, SerieCodigos::FabSaiu,
                          QStringLiteral("NS_TIP=") + TextoSQL(SerieCodigos::DocProdutoMontado) +
                              QStringLiteral(" and NS_DOC in") + ProdutosDoLote(lop_id_l));
    }
    Executa(stl);
}

void DesistenciaNS(int not_id_l, int lop_id_l, QChar ns__situacao_i, QChar Ent_Sai_l) {
    if (not_id_l == 0 && lop_id_l == 0) return;
    const QString nota = QString::number(not_id_l);
    const QString pendentesNota =
        QStringLiteral("NS_TIP=") + TextoSQL(SerieCodigos::DocNota) + QStringLiteral(" and NS_DOC=") + nota;
    // Joins the caller's operation: what is checked here stays held until it commits.
    TransacaoBanco t;
    QStringList stl;
    if (Ent_Sai_l != u'E') {
        const QString situacao = Letra(ns__situacao_i);
        stl << QStringLiteral("update NS_PROD set NS_SITUACAO=") + situacao +
                   QStringLiteral(",NOT_ID_S=null where NSP_S=\"N\" and NOT_ID_S=") + nota;
        stl << QStringLiteral("update NS_COMP set NS_SITUACAO=") + situacao +
                   QStringLiteral(",NSC_S=null,LN_ID_S=null where NSC_S=\"N\" and LN_ID_S=") + nota;
        ReverteFabricante(stl, SerieCodigos::DocNota, QStringLiteral("S"), u'=' + nota,
                          SerieCodigos::FabEstoque, QStringLiteral("E"), SerieCodigos::DocCancelamentoNota);
        DescartaPendentes(stl, PendentesNota, pendentesNota);
    } else if (not_id_l != 0) {
        if (ns__situacao_i == u' ') {
            ConfereEntradaNoEstoque(t, nota);
            stl << QStringLiteral("delete from NS_PROD where NSP_E=\"N\" and LN_ID_E=") + nota;
            stl << QStringLiteral("delete from NS_COMP where NSC_E=\"N\" and LN_ID_E=") + nota;
            ReverteFabricante(stl, SerieCodigos::DocNota, QStringLiteral("E"), u'=' + nota,
                              SerieCodigos::FabSaiu, QStringLiteral("S"), SerieCodigos::DocCancelamentoNota);
        }
        DescartaPendentes(stl, PendentesNota, pendentesNota);
    } else {
        const QString lote = QString::number(lop_id_l);
        const QString produtos = ProdutosDoLote(lop_id_l);
        // Only what is bound to the lot's products now.
        stl << QStringLiteral(
                   "update NS_COMP set NSC_S=null,LN_ID_S=null,NS_SITUACAO=\"E\" where NSC_S=\"L\" "
                   "and NS_SITUACAO=\"L\" and LN_ID_S in") +
                   produtos;
        ReverteFabricante(stl, SerieCodigos::DocProdutoMontado, QStringLiteral("S"),
                          QStringLiteral(" in") + produtos, SerieCodigos::FabEstoque, QStringLiteral("E"),
                          SerieCodigos::DocCancelamentoLote);
        // Manufacturer serials still on their way into the lot's products are not bound to anything once
        // the products are gone.
        DescartaPendentes(stl, PendentesSaida,
                          QStringLiteral("NS_TIP=") + TextoSQL(SerieCodigos::DocProdutoMontado) +
                              QStringLiteral(" and NS_DOC in") + produtos);
        stl << QStringLiteral("delete from NS_PROD where NSP_E=\"L\" and LN_ID_E=") + lote;
        stl << QStringLiteral("delete from NS_COMP where NSC_E=\"L\" and LN_ID_E=") + lote;
        ReverteFabricante(stl, SerieCodigos::DocLote, QStringLiteral("E"), u'=' + lote, SerieCodigos::FabSaiu,
                          QStringLiteral("S"), SerieCodigos::DocCancelamentoLote);
        DescartaPendentes(stl, PendentesEntrada,
                          QStringLiteral("NS_TIP=") + TextoSQL(SerieCodigos::DocLote) +
                              QStringLiteral(" and NS_DOC=") + lote);
    }
    Executa(stl);
    t.Confirma();
}

void RetomadaNS(int not_id, bool entrada) {
    const QString nota = QString::number(not_id);
    TransacaoBanco t;
    // Product and component serials released by the cancellation keep no trace of the note.
    const QString solta = Bdfb->SelectUmValor(
        QStringLiteral("select first 1 m.MAT_ID from ITEMNS i join MATERIAIS m on m.MAT_ID=i.MAT_ID where "
                       "m.MAT_NS in(\"C\",\"P\",\"A\") and i.NOT_ID=") +
        nota);
    if (!solta.trimmed().isEmpty())
        t.Recusa(QStringLiteral("Esta Nota Fiscal não pode ser descancelada: os números de série do ítem ") +
                 solta.trimmed() + QStringLiteral(" foram liberados no cancelamento e não voltam com ela."));
    // The cancellation moved the manufacturer serials back: in for an exit note, out for an entry.
    const QString esCancelamento = entrada ? SerieCodigos::FabSaiu : SerieCodigos::FabEstoque;
    const QString esNota = entrada ? SerieCodigos::FabEstoque : SerieCodigos::FabSaiu;
    const QString cancelados = QStringLiteral("(select NS_PK from NS_FAB_MOV where NS_TIP=") +
                               TextoSQL(SerieCodigos::DocCancelamentoNota) + QStringLiteral(" and NS_ES=") +
                               TextoSQL(esCancelamento) + QStringLiteral(" and NS_DOC=") + nota + u')';
    t.Executa(QStringLiteral("update NS_FAB set NS_SITUACAO=NS_SITUACAO where NS_PK in") + cancelados);
    const QString movido = Bdfb->SelectUmValor(
        QStringLiteral("select first 1 NS_ID from NS_FAB where NS_PK in") + cancelados +
        QStringLiteral(" and NS_PK not in(select m.NS_PK") +
        MovimentosVigentes(SerieCodigos::DocCancelamentoNota, esCancelamento, u'=' + nota, esCancelamento) +
        u')');
    if (!movido.trimmed().isEmpty())
        t.Recusa(QStringLiteral("O número de série ") + movido.trimmed() +
                 QStringLiteral(" liberado no cancelamento já foi movimentado depois: a nota não pode ser "
                                "descancelada."));
    QStringList stl;
    ReverteFabricante(stl, SerieCodigos::DocCancelamentoNota, esCancelamento, u'=' + nota, esNota, esNota,
                      SerieCodigos::DocNota);
    t.Executa(stl);
    t.Confirma();
}

} // namespace TdmoB

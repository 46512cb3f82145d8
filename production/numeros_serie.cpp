#include "production/numeros_serie.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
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

// Reverses the settled movements recorded with kind `tip`, direction `esOriginal` and a document that
// `documentos` selects: the serial goes to `final` with a history row (`esNovo`, `tipNovo`, the same
// document). Only where that movement is still the serial's latest and nothing is pending on it: a
// serial that moved on with another document since stays where that one left it.
void ReverteFabricante(QStringList& stl, const QString& tip, const QString& esOriginal,
                       const QString& documentos, const QString& final, const QString& esNovo,
                       const QString& tipNovo) {
    const QString movimentos =
        QStringLiteral(" from NS_FAB_MOV m where m.NS_TIP=") + TextoSQL(tip) +
        QStringLiteral(" and m.NS_ES=") + TextoSQL(esOriginal) + QStringLiteral(" and m.NS_DOC") +
        documentos +
        QStringLiteral(" and not exists(select 1 from NS_FAB_MOV n where n.NS_PK=m.NS_PK and n.NS_DH>m.NS_DH)"
                       " and m.NS_PK in(select NS_PK from NS_FAB where NS_TIP is null)");
    stl << QStringLiteral("update NS_FAB set NS_SITUACAO=") + TextoSQL(final) +
               QStringLiteral(",NS_TIP=null,NS_DOC=null where NS_PK in(select m.NS_PK") + movimentos + u')';
    stl << QStringLiteral("insert into NS_FAB_MOV(NS_PK,NS_ES,NS_TIP,NS_DOC,NS_DH) select distinct "
                          "m.NS_PK,") +
               TextoSQL(esNovo) + u',' + TextoSQL(tipNovo) + QStringLiteral(",m.NS_DOC,") +
               DataHoraSQL(AgoraEmpresa()) + movimentos;
}

// Pending manufacturer serials of a withdrawn document: those it created disappear, the others fall
// back to the situation they had. No history: nothing of them was settled.
void DescartaPendentes(QStringList& stl, const QString& condicao) {
    stl << QStringLiteral("delete from NS_FAB where NS_SITUACAO in(\"0E\",\"0S\") and ") + condicao;
    stl << QStringLiteral("update NS_FAB set NS_SITUACAO=substring(NS_SITUACAO from 1 for 1),NS_TIP=null,"
                          "NS_DOC=null where NS_SITUACAO in(\"SE\",\"ES\") and ") +
               condicao;
}

void Executa(QStringList stl) {
    if (!Bdfb->ExecSQLList(stl, 1)) throw AbortaSilencioso{};
}

} // namespace

namespace TdmoB {

void ConfirmacaoNS(int not_id_l, int lop_id_l, QChar ns__situacao_f, QChar Ent_Sai_l) {
    if (not_id_l == 0 && lop_id_l == 0) return;
    const QString situacao = Letra(ns__situacao_f);
    const QString nota = QString::number(not_id_l);
    QStringList stl;
    if (Ent_Sai_l != u'E') {
        stl << QStringLiteral("update NS_PROD set NS_SITUACAO=") + situacao +
                   QStringLiteral(" where NSP_S=\"N\" and NOT_ID_S=") + nota;
        stl << QStringLiteral("update NS_COMP set NS_SITUACAO=") + situacao +
                   QStringLiteral(" where NSC_S=\"N\" and LN_ID_S=") + nota;
        LiquidaFabricante(stl, QStringLiteral("\"0S\",\"ES\""), SerieCodigos::FabSaiu, SerieCodigos::FabSaiu,
                          QStringLiteral("NS_TIP=\"1\" and NS_DOC=") + nota);
    } else if (not_id_l != 0) {
        stl << QStringLiteral("update NS_PROD set NS_SITUACAO=") + situacao +
                   QStringLiteral(" where NSP_E=\"N\" and LN_ID_E=") + nota;
        stl << QStringLiteral("update NS_COMP set NS_SITUACAO=") + situacao +
                   QStringLiteral(" where NSC_E=\"N\" and LN_ID_E=") + nota;
        LiquidaFabricante(stl, QStringLiteral("\"0E\",\"SE\""), SerieCodigos::FabEstoque,
                          SerieCodigos::FabEstoque, QStringLiteral("NS_TIP=\"1\" and NS_DOC=") + nota);
    } else {
        const QString lote = QString::number(lop_id_l);
        stl << QStringLiteral("update NS_PROD set NS_SITUACAO=") + situacao +
                   QStringLiteral(" where NSP_E=\"L\" and LN_ID_E=") + lote;
        stl << QStringLiteral("update NS_COMP set NS_SITUACAO=") + situacao +
                   QStringLiteral(" where NSC_E=\"L\" and LN_ID_E=") + lote;
        LiquidaFabricante(stl, QStringLiteral("\"0E\",\"SE\""), SerieCodigos::FabEstoque,
                          SerieCodigos::FabEstoque, QStringLiteral("NS_TIP=\"3\" and NS_DOC=") + lote);
        // Manufacturer serials built into the lot's products leave with them.
        LiquidaFabricante(stl, QStringLiteral("\"0S\",\"ES\""), SerieCodigos::FabSaiu, SerieCodigos::FabSaiu,
                          QStringLiteral("NS_TIP=\"3\" and NS_DOC in") + ProdutosDoLote(lop_id_l));
    }
    Executa(stl);
}

void DesistenciaNS(int not_id_l, int lop_id_l, QChar ns__situacao_i, QChar Ent_Sai_l) {
    if (not_id_l == 0 && lop_id_l == 0) return;
    const QString nota = QString::number(not_id_l);
    const QString pendentesNota = QStringLiteral("NS_TIP=\"1\" and NS_DOC=") + nota;
    QStringList stl;
    if (Ent_Sai_l != u'E') {
        const QString situacao = Letra(ns__situacao_i);
        stl << QStringLiteral("update NS_PROD set NS_SITUACAO=") + situacao +
                   QStringLiteral(",NOT_ID_S=null where NSP_S=\"N\" and NOT_ID_S=") + nota;
        stl << QStringLiteral("update NS_COMP set NS_SITUACAO=") + situacao +
                   QStringLiteral(",NSC_S=null,LN_ID_S=null where NSC_S=\"N\" and LN_ID_S=") + nota;
        ReverteFabricante(stl, SerieCodigos::DocNota, QStringLiteral("S"), u'=' + nota,
                          SerieCodigos::FabEstoque, QStringLiteral("E"), SerieCodigos::DocCancelamentoNota);
        DescartaPendentes(stl, pendentesNota);
    } else if (not_id_l != 0) {
        if (ns__situacao_i == u' ') {
            stl << QStringLiteral("delete from NS_PROD where NSP_E=\"N\" and LN_ID_E=") + nota;
            stl << QStringLiteral("delete from NS_COMP where NSC_E=\"N\" and LN_ID_E=") + nota;
            ReverteFabricante(stl, SerieCodigos::DocNota, QStringLiteral("E"), u'=' + nota,
                              SerieCodigos::FabSaiu, QStringLiteral("S"), SerieCodigos::DocCancelamentoNota);
        }
        DescartaPendentes(stl, pendentesNota);
    } else {
        const QString lote = QString::number(lop_id_l);
        const QString produtos = ProdutosDoLote(lop_id_l);
        stl << QStringLiteral(
                   "update NS_COMP set NSC_S=null,LN_ID_S=null,NS_SITUACAO=\"E\" where NSC_S=\"L\" "
                   "and LN_ID_S in") +
                   produtos;
        ReverteFabricante(stl, SerieCodigos::DocLote, QStringLiteral("S"), QStringLiteral(" in") + produtos,
                          SerieCodigos::FabEstoque, QStringLiteral("E"), SerieCodigos::DocCancelamentoLote);
        // Manufacturer serials still on their way into the lot's products are not bound to anything once
        // the products are gone.
        DescartaPendentes(stl, QStringLiteral("NS_TIP=\"3\" and NS_DOC in") + produtos);
        stl << QStringLiteral("delete from NS_PROD where NSP_E=\"L\" and LN_ID_E=") + lote;
        stl << QStringLiteral("delete from NS_COMP where NSC_E=\"L\" and LN_ID_E=") + lote;
        ReverteFabricante(stl, SerieCodigos::DocLote, QStringLiteral("E"), u'=' + lote, SerieCodigos::FabSaiu,
                          QStringLiteral("S"), SerieCodigos::DocCancelamentoLote);
        DescartaPendentes(stl, QStringLiteral("NS_TIP=\"3\" and NS_DOC=") + lote);
    }
    Executa(stl);
}

} // namespace TdmoB

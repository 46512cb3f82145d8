// The serial listings the serial-number screen and the binding screen open: one product serial traced,
// the serials of one note and of one lot. They are the defaults of RelatoriosNS(); the operations reports
// may install their own.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "production/serie_consultas.h"
#include "stock/dmob_estoque.h"

namespace {

QString Nota(const QString& not_id) {
    TNQuery q(
        QStringLiteral("select n.NOT_NUM,n.NOT_DH,n.P_ID,d.DEST_XNOME from NOTAS n left join NOTAS_DEST d on "
                       "d.NOT_ID=n.NOT_ID where n.NOT_ID=") +
        not_id);
    if (q.Eof()) return QStringLiteral("(id ") + not_id + u')';
    return QStringLiteral("Nota Fiscal: ") + q.Fields(0).AsString().trimmed() + QStringLiteral(" (id ") +
           not_id + QStringLiteral(") de ") + q.Fields(1).AsString() + QStringLiteral("  Pessoa: ") +
           q.Fields(2).AsString() + QStringLiteral(" - ") + q.Fields(3).AsString().trimmed();
}

// The component and manufacturer serials built into one product serial.
void Componentes(const QString& nsp_id, const QString& recuo, QStringList& stl) {
    for (TNQuery q(
             QStringLiteral(
                 "select cast(c.NSC_ID as bigint),m.MAT_ID,m.MAT_DESCRICAO from NS_COMP c join MATERIAIS "
                 "m on m.MAT_PK=c.MAT_PK where c.NSC_S=\"L\" and c.LN_ID_S=") +
             nsp_id + QStringLiteral(" order by c.NSC_ID"));
         !q.Eof(); q.Next())
        stl << recuo + QStringLiteral("Componente: ") + PreencheEsquerda(u' ', q.Fields(0).AsString(), 14) +
                   QStringLiteral("  ") + q.Fields(1).AsString().trimmed() + QStringLiteral(" - ") +
                   q.Fields(2).AsString().trimmed();
    for (TNQuery q(QStringLiteral(
                       "select distinct f.NS_ID,m.MAT_ID,m.MAT_DESCRICAO from NS_FAB f join MATERIAIS m on "
                       "m.MAT_PK=f.MAT_PK where (f.NS_TIP=\"3\" and f.NS_DOC=") +
                   nsp_id +
                   QStringLiteral(
                       ") or f.NS_PK in(select NS_PK from NS_FAB_MOV where NS_TIP=\"3\" and NS_ES=\"S\" and "
                       "NS_DOC=") +
                   nsp_id + QStringLiteral(") order by f.NS_ID"));
         !q.Eof(); q.Next())
        stl << recuo + QStringLiteral("Fabricante: ") +
                   PreencheDireita(q.Fields(0).AsString().trimmed(), 30, u' ') +
                   q.Fields(1).AsString().trimmed() + QStringLiteral(" - ") +
                   q.Fields(2).AsString().trimmed();
}

void RelNumeroSerie(const QString& texto) {
    const QString ns = SoNumeros(texto);
    TNQuery q(QStringLiteral(
                  "select m.MAT_ID,m.MAT_DESCRICAO,p.NSP_E,p.LN_ID_E,p.NSP_S,p.NOT_ID_S,p.NS_SITUACAO from "
                  "NS_PROD p join MATERIAIS m on m.MAT_PK=p.MAT_PK where p.NSP_ID=") +
              (ns.isEmpty() ? QStringLiteral("-1") : ns));
    if (q.Eof()) {
        MostraMensagem(QStringLiteral("O número de série  \"") + texto.trimmed() +
                       QStringLiteral("\"  não existe."));
        return;
    }
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("Consulta de Número de Série - Produto") << QStringLiteral("<hr>");
    stl << QStringLiteral("NS: \"") + ns + QStringLiteral("\"   Ítem: ") + q.Fields(0).AsString().trimmed() +
               QStringLiteral(" - ") + q.Fields(1).AsString().trimmed();
    stl << QString();
    const QString e = q.Fields(2).AsString().trimmed(), le = q.Fields(3).AsString().trimmed();
    if (e == QStringLiteral("L") && !le.isEmpty())
        stl << QStringLiteral("Entrada:     Lote de Producao: \"") + le + QStringLiteral("\" de ") +
                   Bdfb->SelectUmValor(QStringLiteral("select LOP_DATA from LOTEP where LOP_ID=") + le);
    else if (e == QStringLiteral("N") && !le.isEmpty())
        stl << QStringLiteral("Entrada:     ") + Nota(le);
    else
        stl << QStringLiteral("Entrada:     ...AVULSA... ");
    const QString s = q.Fields(4).AsString().trimmed(), ls = q.Fields(5).AsString().trimmed();
    if (s == QStringLiteral("N") && !ls.isEmpty())
        stl << QStringLiteral("Saida:       ") + Nota(ls);
    else if (!ls.isEmpty() || q.Fields(6).AsString().trimmed() == QStringLiteral("A"))
        stl << QStringLiteral("Saida:       ...AVULSA... ");
    else
        stl << QStringLiteral("             Produto em Estoque");
    stl << QString();
    Componentes(ns, QString(13, u' '), stl);
    TdmoB::TelaRelatorioWeb(stl);
}

void RelNumerosSerieNota(const QString& texto, bool soRomaneio) {
    const QString not_id = SoNumeros(texto);
    if (not_id.isEmpty() ||
        Bdfb->SelectUmValor(QStringLiteral("select NOT_ID from NOTAS where NOT_ID=") + not_id).isEmpty()) {
        MostraMensagem(QStringLiteral("Nota Fiscal não existe."));
        return;
    }
    const bool romaneio = soRomaneio || PerguntaSN(QStringLiteral("Só romaneio?"), FocoNao);
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("Números de Série da Nota") << QStringLiteral("<hr>") << Nota(not_id) << QString();
    const QString colunas = QStringLiteral("Material              Série");
    stl << colunas;
    for (TNQuery q(
             QStringLiteral("select m.MAT_ID,cast(p.NSP_ID as bigint) NS from NS_PROD p join MATERIAIS m on "
                            "m.MAT_PK=p.MAT_PK where (p.NSP_E=\"N\" and p.LN_ID_E=") +
             not_id + QStringLiteral(") or (p.NSP_S=\"N\" and p.NOT_ID_S=") + not_id +
             QStringLiteral(") order by m.MAT_ID,p.NSP_ID"));
         !q.Eof(); q.Next()) {
        stl << PreencheDireita(q.Fields(0).AsString().trimmed(), 20, u' ') + QStringLiteral("  ") +
                   q.Fields(1).AsString();
        if (!romaneio) Componentes(q.Fields(1).AsString(), QString(24, u' '), stl);
    }
    for (TNQuery q(
             QStringLiteral("select m.MAT_ID,cast(c.NSC_ID as bigint) from NS_COMP c join MATERIAIS m on "
                            "m.MAT_PK=c.MAT_PK where (c.NSC_E=\"N\" and c.LN_ID_E=") +
             not_id + QStringLiteral(") or (c.NSC_S=\"N\" and c.LN_ID_S=") + not_id +
             QStringLiteral(") order by m.MAT_ID,c.NSC_ID"));
         !q.Eof(); q.Next())
        stl << PreencheDireita(q.Fields(0).AsString().trimmed(), 20, u' ') + QStringLiteral("  ") +
                   q.Fields(1).AsString();
    for (TNQuery q(
             QStringLiteral(
                 "select distinct m.MAT_ID,f.NS_ID from NS_FAB f join MATERIAIS m on m.MAT_PK=f.MAT_PK "
                 "where (f.NS_TIP=\"1\" and f.NS_DOC=") +
             not_id +
             QStringLiteral(") or f.NS_PK in(select NS_PK from NS_FAB_MOV where NS_TIP=\"1\" and NS_DOC=") +
             not_id + QStringLiteral(") order by 1,2"));
         !q.Eof(); q.Next())
        stl << PreencheDireita(q.Fields(0).AsString().trimmed(), 20, u' ') + QStringLiteral("  ") +
                   q.Fields(1).AsString().trimmed();
    TdmoB::TelaRelatorioWeb(stl);
}

void RelNumerosSerieLote(const QString& texto) {
    const QString lop_id = SoNumeros(texto);
    TNQuery l(QStringLiteral("select MAT_ID,LOP_DATA,LOP_QUANT from LOTEP where LOP_ID=") +
              (lop_id.isEmpty() ? QStringLiteral("-1") : lop_id));
    if (l.Eof()) {
        MostraMensagem(QStringLiteral("Lote não existe."));
        return;
    }
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("Números de Série do Lote de Produção") << QStringLiteral("<hr>");
    const QString produto = l.Fields(0).AsString().trimmed();
    stl << QStringLiteral("Lote: ") + lop_id + QStringLiteral(" de ") + l.Fields(1).AsString() +
               QStringLiteral("   Ítem: ") + produto + QStringLiteral(" - ") + TdmoB::MATDESCRICAO(produto) +
               QStringLiteral("   Qtd.: ") + l.Fields(2).AsString();
    stl << QString();
    for (TNQuery q(
             QStringLiteral(
                 "select cast(NSP_ID as bigint),NS_SITUACAO from NS_PROD where NSP_E=\"L\" and LN_ID_E=") +
             lop_id + QStringLiteral(" order by NSP_ID"));
         !q.Eof(); q.Next()) {
        stl << QStringLiteral("Produto: ") + PreencheEsquerda(u' ', q.Fields(0).AsString(), 14) +
                   QStringLiteral("  ") + q.Fields(1).AsString().trimmed();
        Componentes(q.Fields(0).AsString(), QString(9, u' '), stl);
    }
    QStringList outros;
    for (TNQuery q(QStringLiteral("select cast(l.NSC_ID as bigint),m.MAT_ID from NS_LOTE l join NS_COMP c on "
                                  "c.NSC_ID=l.NSC_ID join MATERIAIS m on m.MAT_PK=c.MAT_PK where l.LOP_ID=") +
                   lop_id + QStringLiteral(" order by l.NSC_ID"));
         !q.Eof(); q.Next())
        outros << PreencheEsquerda(u' ', q.Fields(0).AsString(), 15) + QStringLiteral("  ") +
                      q.Fields(1).AsString().trimmed();
    if (!outros.isEmpty())
        stl << QString() << QStringLiteral("Outros Materiais Vinculados ao Lote") << outros;
    TdmoB::TelaRelatorioWeb(stl);
}

} // namespace

RelatoriosNumeroSerie& RelatoriosNS() {
    static RelatoriosNumeroSerie r{RelNumeroSerie, RelNumerosSerieNota, RelNumerosSerieLote};
    return r;
}

#include "production/serie_amarracao.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "production/lotes_amarracao.h"
#include "production/lotes_apoio.h"
#include "production/serie_textos.h"
#include "stock/dmob_estoque.h"

#include <QSet>

namespace SerieAmarracao {

namespace {

QString Base(const QString& slot) {
    return slot.left(LarguraSlot).leftJustified(LarguraSlot, u' ');
}

QString ComSerie(const QString& slot, const QString& serie) {
    return Base(slot) + PreencheDireita(serie, 30, u' ');
}

QString NumeroNs(const QString& nsp_id) {
    return QString::number(nsp_id.trimmed().toLongLong());
}

// Releases the serial bound to product serial `nsp_id`: only that binding, as it was read.
void Solta(TransacaoBanco& t, const QString& serie, const QString& mat_id, QChar tipo,
           const QString& nsp_id) {
    const QString recusa = QStringLiteral("O número de série ") + serie +
                           QStringLiteral(" já não estava ligado a esse produto (mudado em outra estação).");
    if (tipo == u'F')
        t.Reivindica(
            QStringLiteral("update NS_FAB set NS_SITUACAO=\"E\",NS_TIP=null,NS_DOC=null where NS_ID=") +
                TextoSQL(serie) +
                QStringLiteral(" and MAT_PK=%1 and NS_SITUACAO=\"ES\" and NS_TIP=\"5\" and NS_DOC=")
                    .arg(TdmoB::mat_pk(mat_id)) +
                NumeroNs(nsp_id),
            recusa);
    else
        t.Reivindica(
            QStringLiteral("update NS_COMP set NSC_S=null,LN_ID_S=null,NS_SITUACAO=\"E\" where NSC_ID=") +
                QString::number(serie.toLongLong()) + QStringLiteral(" and NSC_S=\"L\" and LN_ID_S=") +
                NumeroNs(nsp_id),
            recusa);
}

} // namespace

QString CodigoSlot(const QString& slot) {
    return slot.left(20).trimmed();
}

QString SerieSlot(const QString& slot) {
    return slot.mid(LarguraSlot, 30).trimmed();
}

QChar TipoSlot(const QString& slot) {
    return slot.size() > 76 ? slot.at(76) : u' ';
}

bool SlotLivre(const QString& slot) {
    return SerieSlot(slot).isEmpty();
}

bool LoteConfirmado(int lop_id) {
    return Bdfb->SelectUmValor(QStringLiteral("select LOP_SITUACAO from LOTEP where LOP_ID=%1").arg(lop_id))
               .trimmed() == QStringLiteral("C");
}

bool Prepara(int lop_id, Amarracao& a) {
    a = Amarracao{};
    a.lop_id = lop_id;
    for (TNQuery q(QStringLiteral(
                       "select cast(NSP_ID as bigint) from NS_PROD where NSP_E=\"L\" and LN_ID_E=%1 order by "
                       "NSP_ID")
                       .arg(lop_id));
         !q.Eof(); q.Next())
        a.nsp_id_list << q.Fields(0).AsString();
    if (a.nsp_id_list.isEmpty()) return false;
    a.produto =
        Bdfb->SelectUmValor(QStringLiteral("select MAT_ID from LOTEP where LOP_ID=%1").arg(lop_id)).trimmed();
    a.descricao = TdmoB::MATDESCRICAO(a.produto);
    if (!EntradasAmarracao(lop_id, a.ilpMat, a.ilpDM, a.ilpQuant, a.ilpMatNS, a.vagas)) return false;
    return !a.ilpMat.isEmpty();
}

int AtualizaProduto(const QString& nsp_id, QStringList& vagas, QList<Sobra>& sobras) {
    for (QString& s : vagas)
        s = Base(s) + QString(30, u' ');
    sobras.clear();
    for (TNQuery q(
             QStringLiteral("select cast(c.NSC_ID as bigint),m.MAT_ID from NS_COMP c join MATERIAIS m on "
                            "m.MAT_PK=c.MAT_PK where c.NSC_S=\"L\" and c.LN_ID_S=") +
             nsp_id + QStringLiteral(" order by c.NSC_ID"));
         !q.Eof(); q.Next())
        sobras.append({q.Fields(0).AsString(), q.Fields(1).AsString().trimmed(), u'C'});
    for (TNQuery q(QStringLiteral(
                       "select f.NS_ID,m.MAT_ID from NS_FAB f join MATERIAIS m on m.MAT_PK=f.MAT_PK where "
                       "f.NS_SITUACAO=\"ES\" and f.NS_TIP=\"5\" and f.NS_DOC=") +
                   nsp_id + QStringLiteral(" order by f.NS_ID"));
         !q.Eof(); q.Next())
        sobras.append({q.Fields(0).AsString().trimmed(), q.Fields(1).AsString().trimmed(), u'F'});
    for (QString& s : vagas) {
        for (qsizetype i = 0; i < sobras.size(); ++i) {
            if (sobras[i].mat != CodigoSlot(s)) continue;
            s = ComSerie(s, sobras[i].serie);
            sobras.removeAt(i);
            break;
        }
    }
    for (qsizetype i = 0; i < vagas.size(); ++i)
        if (vagas[i].trimmed().size() == LarguraSlot + 30) return static_cast<int>(i);
    return 0;
}

int OfereceSoltarSobras(int lop_id, const QString& nsp_id, const QList<Sobra>& sobras) {
    if (sobras.isEmpty() || LoteConfirmado(lop_id)) return 0;
    int soltas = 0;
    for (const Sobra& s : sobras) {
        if (!PerguntaSN(QStringLiteral("O número de série ") + s.serie + QStringLiteral(" do ítem ") + s.mat +
                            QStringLiteral(" está ligado a esse produto como um ítem a mais ou solto em "
                                           "relação á estrutura do produto.\r\rDeseja removê-lo?"),
                        FocoNao))
            continue;
        soltas += EmTransacao([&](TransacaoBanco& t) {
            ReivindicaLoteAberto(t, lop_id);
            Solta(t, s.serie, s.mat, s.tipo, nsp_id);
        });
    }
    return soltas;
}

Encontrado BuscaNumeroSerie(const QString& texto) {
    const QString t = texto.trimmed();
    struct Acerto {
        QString mat, situacao;
    };
    QList<Acerto> acertos;
    for (TNQuery q(
             QStringLiteral(
                 "select m.MAT_ID,f.NS_SITUACAO from NS_FAB f join MATERIAIS m on m.MAT_PK=f.MAT_PK where "
                 "f.NS_ID=") +
             TextoSQL(t));
         !q.Eof(); q.Next())
        acertos.append({q.Fields(0).AsString().trimmed(), q.Fields(1).AsString().trimmed()});
    bool numero = false;
    const qint64 n = t.toLongLong(&numero);
    if (numero && n > 0)
        for (TNQuery q(
                 QStringLiteral(
                     "select m.MAT_ID,c.NS_SITUACAO from NS_COMP c join MATERIAIS m on m.MAT_PK=c.MAT_PK "
                     "where c.NSC_ID=%1")
                     .arg(n));
             !q.Eof(); q.Next())
            acertos.append({q.Fields(0).AsString().trimmed(), q.Fields(1).AsString().trimmed()});
    if (acertos.isEmpty()) return {};
    if (acertos.size() == 1) return {acertos[0].mat, acertos[0].situacao};
    QStringList codigos;
    for (const Acerto& a : acertos)
        codigos << TextoSQL(a.mat);
    QString escolhido;
    if (Localiza2Texto(escolhido, Bdfb->FDCon, QStringLiteral("MAT_ID"), QStringLiteral("MAT_DESCRICAO"),
                       QStringLiteral("select MAT_ID,MAT_DESCRICAO from MATERIAIS where MAT_ID in(") +
                           codigos.join(u',') + u')',
                       QStringLiteral("Selecione o Ítem:"), false) != u'L')
        return {};
    for (const Acerto& a : acertos)
        if (a.mat == escolhido) return {a.mat, a.situacao};
    return {};
}

int PrimeiroLivre(const QStringList& vagas) {
    for (qsizetype i = 0; i < vagas.size(); ++i)
        if (SlotLivre(vagas[i])) return static_cast<int>(i);
    return -1;
}

bool Vincula(int lop_id, const QString& nsp_id, const QString& texto, QStringList& vagas, int& selecionado) {
    const QString t = texto.trimmed();
    if (t.isEmpty() || LoteConfirmado(lop_id)) return false;
    const Encontrado e = BuscaNumeroSerie(t);
    if (e.mat_id.isEmpty()) {
        MostraMensagem(QStringLiteral("O número de série  ") + EntreAspas(t) +
                       QStringLiteral("  não existe."));
        return false;
    }
    if (e.situacao != QStringLiteral("E")) {
        MostraMensagem(QStringLiteral("O número de série  ") + EntreAspas(t) +
                       QStringLiteral("  não está na situação necessária para ser selecionado."));
        return false;
    }
    for (qsizetype i = 0; i < vagas.size(); ++i)
        if (SlotLivre(vagas[i]) && CodigoSlot(vagas[i]) == e.mat_id) {
            selecionado = static_cast<int>(i);
            break;
        }
    if (selecionado < 0 || selecionado >= vagas.size()) return false;
    const QString& slot = vagas[selecionado];
    if (CodigoSlot(slot) != e.mat_id) {
        MostraMensagem(QStringLiteral("O número de série ") + EntreAspas(t) +
                       QStringLiteral(" não é do ítem ") + EntreAspas(CodigoSlot(slot)) +
                       QStringLiteral(" mas sim ") + EntreAspas(e.mat_id) + u'.');
        return false;
    }
    if (!SlotLivre(slot)) {
        MostraMensagem(QStringLiteral("O número de série desse ítem já foi definido."));
        return false;
    }
    const QString recusa = QStringLiteral("O número de série  ") + EntreAspas(t) +
                           QStringLiteral("  foi tomado em outra estação e não foi vinculado.");
    TransacaoBanco tr;
    // A confirmation on another workstation since the check above would not have seen this serial.
    ReivindicaLoteAberto(tr, lop_id);
    if (TipoSlot(slot) == u'F')
        tr.Reivindica(QStringLiteral("update NS_FAB set NS_SITUACAO=\"ES\",NS_TIP=\"5\",NS_DOC=") + nsp_id +
                          QStringLiteral(" where NS_ID=") + TextoSQL(t) +
                          QStringLiteral(" and MAT_PK=%1 and NS_SITUACAO=\"E\"").arg(TdmoB::mat_pk(e.mat_id)),
                      recusa);
    else
        tr.Reivindica(QStringLiteral("update NS_COMP set NSC_S=\"L\",LN_ID_S=") + nsp_id +
                          QStringLiteral(",NS_SITUACAO=\"L\" where NSC_ID=") +
                          QString::number(t.toLongLong()) + QStringLiteral(" and NS_SITUACAO=\"E\""),
                      recusa);
    tr.Confirma();
    vagas[selecionado] = ComSerie(slot, t);
    return true;
}

void Libera(int lop_id, const QString& nsp_id, QStringList& vagas, int indice) {
    if (indice < 0 || indice >= vagas.size() || LoteConfirmado(lop_id)) return;
    const QString& slot = vagas[indice];
    if (SlotLivre(slot)) return;
    TransacaoBanco t;
    ReivindicaLoteAberto(t, lop_id);
    Solta(t, SerieSlot(slot), CodigoSlot(slot), TipoSlot(slot), nsp_id);
    t.Confirma();
    vagas[indice] = Base(slot) + QString(30, u' ');
}

bool LiberaTodas(int lop_id, const QString& nsp_id, QStringList& vagas) {
    if (LoteConfirmado(lop_id)) return false;
    const bool liberou = EmTransacao([&](TransacaoBanco& t) {
        ReivindicaLoteAberto(t, lop_id);
        for (const QString& slot : vagas)
            if (!SlotLivre(slot)) Solta(t, SerieSlot(slot), CodigoSlot(slot), TipoSlot(slot), nsp_id);
    });
    if (!liberou) return false;
    for (QString& slot : vagas)
        slot = Base(slot) + QString(30, u' ');
    return true;
}

} // namespace SerieAmarracao

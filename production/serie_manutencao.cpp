#include "production/serie_manutencao.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"

#include <vector>

namespace SerieManutencao {

namespace {

struct LinhaFab {
    int ns_pk = 0;
    QString mat_pk, situacao, ns_id;
};

std::vector<LinhaFab> LeFabricantes() {
    std::vector<LinhaFab> linhas;
    for (TNQuery q(
             QStringLiteral("select NS_PK,MAT_PK,NS_SITUACAO,NS_ID from NS_FAB order by NS_SITUACAO,NS_PK"));
         !q.Eof(); q.Next())
        linhas.push_back({q.FieldByName("NS_PK").AsInteger(), q.FieldByName("MAT_PK").AsString().trimmed(),
                          q.FieldByName("NS_SITUACAO").AsString().trimmed(),
                          q.FieldByName("NS_ID").AsString()});
    return linhas;
}

void Historico(int ns_pk, QString& texto) {
    for (TNQuery q(
             QStringLiteral("select NS_ES||\"  \"||NS_TIP||\"  \"||NS_DOC from NS_FAB_MOV where NS_PK=%1")
                 .arg(ns_pk));
         !q.Eof(); q.Next())
        texto += q.Fields(0).AsString() + u'\r';
}

} // namespace

int ValidaNSFabricante(const std::function<void(const QString&)>& legenda) {
    int lidos = 0, alterados = 0;
    for (const LinhaFab& l : LeFabricantes()) {
        ++lidos;
        const QString limpo = RemoveCaracteresEspeciais(l.ns_id).trimmed();
        // Only a serial still as read: one another workstation corrected meanwhile is left as it is.
        if (limpo != l.ns_id && EmTransacao([&](TransacaoBanco& t) {
                if (t.Executa(QStringLiteral("update NS_FAB set NS_ID=") + TextoSQL(limpo) +
                              QStringLiteral(" where NS_PK=%1 and NS_ID=").arg(l.ns_pk) +
                              TextoSQL(l.ns_id)) == 0)
                    t.Condena();
            }))
            ++alterados;
        if (legenda) legenda(QStringLiteral("%1/%2").arg(alterados).arg(lidos));
    }
    int duplicados = 0;
    lidos = 0;
    for (const LinhaFab& l : LeFabricantes()) {
        ++lidos;
        TNQuery outra(QStringLiteral("select first 1 NS_PK,MAT_PK,NS_SITUACAO from NS_FAB where NS_ID=") +
                      TextoSQL(l.ns_id) + QStringLiteral(" and NS_PK<>%1").arg(l.ns_pk));
        if (!outra.Eof()) {
            const int outro_pk = outra.FieldByName("NS_PK").AsInteger();
            const QString outra_sit = outra.FieldByName("NS_SITUACAO").AsString().trimmed();
            QString texto = l.ns_id + u'\r' + QString::number(l.ns_pk) + QStringLiteral("  ") + l.mat_pk +
                            u' ' + l.situacao + QStringLiteral("\r\r");
            Historico(l.ns_pk, texto);
            texto += QStringLiteral("\r\r\r") + QString::number(outro_pk) + QStringLiteral("  ") +
                     outra.FieldByName("MAT_PK").AsString().trimmed() + u' ' + outra_sit +
                     QStringLiteral("\r\r");
            Historico(outro_pk, texto);
            const QString outro_mat = outra.FieldByName("MAT_PK").AsString().trimmed();
            // Only the same product's serial, and only when the user agrees: the in-stock row goes.
            if (l.situacao == QStringLiteral("E") && outra_sit == QStringLiteral("S") &&
                outro_mat == l.mat_pk) {
                if (PerguntaSN(texto.trimmed() +
                                   QStringLiteral("\r\r\rUnificar? O registro %1, em estoque, será "
                                                  "apagado e seu histórico passará ao registro %2.")
                                       .arg(l.ns_pk)
                                       .arg(outro_pk),
                               FocoNao)) {
                    const QString recusa =
                        QStringLiteral("O número de série ") + l.ns_id +
                        QStringLiteral(" foi alterado em outra estação e não foi unificado.");
                    TransacaoBanco t;
                    t.Reivindica(
                        QStringLiteral("update NS_FAB set NS_SITUACAO=NS_SITUACAO where NS_PK=%1 and "
                                       "NS_SITUACAO=\"S\" and MAT_PK=%2 and NS_ID=")
                                .arg(outro_pk)
                                .arg(NumeroSQL(l.mat_pk.toInt())) +
                            TextoSQL(l.ns_id),
                        recusa);
                    t.Executa(QStringLiteral("update NS_FAB_MOV set NS_PK=%1 where NS_PK=%2")
                                  .arg(outro_pk)
                                  .arg(l.ns_pk));
                    t.Reivindica(QStringLiteral("delete from NS_FAB where NS_PK=%1 and NS_SITUACAO=\"E\" and "
                                                "MAT_PK=%2 and NS_ID=")
                                         .arg(l.ns_pk)
                                         .arg(NumeroSQL(l.mat_pk.toInt())) +
                                     TextoSQL(l.ns_id),
                                 recusa);
                    t.Confirma();
                }
            } else {
                MostraMensagem(texto.trimmed());
            }
            ++duplicados;
        }
        if (legenda) legenda(QStringLiteral("%1/%2").arg(duplicados).arg(lidos));
    }
    MostraMensagemNumero(duplicados);
    return duplicados;
}

QStringList NumerosDaLinha(const QString& linha) {
    QStringList numeros;
    QString atual;
    for (const QChar c : linha) {
        if (c >= u'0' && c <= u'9') {
            atual += c;
        } else if (!atual.isEmpty() && atual.toLongLong() > 0) {
            numeros << atual;
            atual.clear();
        }
    }
    if (!atual.trimmed().isEmpty()) numeros << atual;
    return numeros;
}

int SaidaLotesEmMassa(const QStringList& linhas, const std::function<void(const QString&)>& legenda) {
    struct Saida {
        QString nota, lote;
        QStringList series;
    };
    // Everything is read first; the writes then claim each serial still in stock.
    std::vector<Saida> saidas;
    for (const QString& linha : linhas) {
        const QStringList numeros = NumerosDaLinha(linha);
        if (numeros.size() < 2) continue;
        const QString nota = QString::number(numeros.first().toLongLong());
        if (Bdfb->SelectUmValor(QStringLiteral("select NOT_ID from NOTAS where NOT_ID=") + nota).isEmpty()) {
            MostraMensagem(QStringLiteral("Nota de Saída não existe.") + QStringLiteral("\r\rLinha: ") +
                           linha + QStringLiteral("\rNenhum número de série foi alterado."));
            throw AbortaSilencioso{};
        }
        for (qsizetype i = 1; i < numeros.size(); ++i) {
            Saida s{nota, QString::number(numeros[i].toLongLong()), {}};
            for (TNQuery q(QStringLiteral(
                               "select cast(NSP_ID as bigint) from NS_PROD where NSP_E=\"L\" and LN_ID_E=") +
                           s.lote + QStringLiteral(" and NS_SITUACAO=\"E\" order by NSP_ID"));
                 !q.Eof(); q.Next())
                s.series << q.Fields(0).AsString();
            saidas.push_back(std::move(s));
        }
    }
    int marcados = 0;
    TransacaoBanco t;
    for (const Saida& s : saidas) {
        if (legenda) legenda(s.lote);
        for (const QString& ns : s.series) {
            t.Reivindica(
                QStringLiteral("update NS_PROD set NOT_ID_S=") + s.nota +
                    QStringLiteral(",NS_SITUACAO=\"N\",NSP_S=\"N\" where NSP_ID=") + ns +
                    QStringLiteral(" and NS_SITUACAO=\"E\""),
                QStringLiteral("O número de série ") + ns + QStringLiteral(" do lote ") + s.lote +
                    QStringLiteral(" saiu por outra estação enquanto a operação era feita.\rNenhum número de "
                                   "série foi alterado."));
            ++marcados;
        }
    }
    t.Confirma();
    return marcados;
}

} // namespace SerieManutencao

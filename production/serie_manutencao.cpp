#include "production/serie_manutencao.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"

#include <QHash>

#include <algorithm>
#include <set>
#include <utility>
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
    for (TNQuery q(QStringLiteral("select NS_ES||\"  \"||NS_TIP||\"  \"||cast(NS_DOC as bigint) from "
                                  "NS_FAB_MOV where NS_PK=%1")
                       .arg(ns_pk));
         !q.Eof(); q.Next())
        texto += q.Fields(0).AsString() + u'\r';
}

QString Descricao(const LinhaFab& a, const LinhaFab& b) {
    QString texto = a.ns_id + u'\r' + QString::number(a.ns_pk) + QStringLiteral("  ") + a.mat_pk + u' ' +
                    a.situacao + QStringLiteral("\r\r");
    Historico(a.ns_pk, texto);
    texto += QStringLiteral("\r\r\r") + QString::number(b.ns_pk) + QStringLiteral("  ") + b.mat_pk + u' ' +
             b.situacao + QStringLiteral("\r\r");
    Historico(b.ns_pk, texto);
    return texto.trimmed();
}

// Only the same product's serial, and only when the user agrees: the in-stock row goes, its history
// passing to the left one. True when merged.
bool Unifica(const LinhaFab& estoque, const LinhaFab& saida) {
    if (!PerguntaSN(Descricao(estoque, saida) +
                        QStringLiteral("\r\r\rUnificar? O registro %1, em estoque, será "
                                       "apagado e seu histórico passará ao registro %2.")
                            .arg(estoque.ns_pk)
                            .arg(saida.ns_pk),
                    FocoNao))
        return false;
    const QString recusa = QStringLiteral("O número de série ") + estoque.ns_id +
                           QStringLiteral(" foi alterado em outra estação e não foi unificado.");
    TransacaoBanco t;
    t.Reivindica(QStringLiteral("update NS_FAB set NS_SITUACAO=NS_SITUACAO where NS_PK=%1 and "
                                "NS_SITUACAO=\"S\" and MAT_PK=%2 and NS_ID=")
                         .arg(saida.ns_pk)
                         .arg(NumeroSQL(estoque.mat_pk.toInt())) +
                     TextoSQL(estoque.ns_id),
                 recusa);
    t.Executa(
        QStringLiteral("update NS_FAB_MOV set NS_PK=%1 where NS_PK=%2").arg(saida.ns_pk).arg(estoque.ns_pk));
    t.Reivindica(QStringLiteral("delete from NS_FAB where NS_PK=%1 and NS_SITUACAO=\"E\" and "
                                "MAT_PK=%2 and NS_ID=")
                         .arg(estoque.ns_pk)
                         .arg(NumeroSQL(estoque.mat_pk.toInt())) +
                     TextoSQL(estoque.ns_id),
                 recusa);
    t.Confirma();
    return true;
}

// The rows of one number, in reading order: each in-stock row is offered to merge with the same product's
// left row of the lowest key; the pairs of the first row left with each other row not yet asked about are
// shown. The number of pairs asked or shown.
int ValidaGrupo(std::vector<LinhaFab> grupo) {
    int pares = 0;
    std::set<std::pair<int, int>> perguntados;
    for (auto e = grupo.begin(); e != grupo.end();) {
        const LinhaFab* saida = nullptr;
        if (e->situacao == QStringLiteral("E"))
            for (const LinhaFab& o : grupo)
                if (o.situacao == QStringLiteral("S") && o.mat_pk == e->mat_pk &&
                    (!saida || o.ns_pk < saida->ns_pk))
                    saida = &o;
        if (!saida) {
            ++e;
            continue;
        }
        ++pares;
        perguntados.insert(std::minmax(e->ns_pk, saida->ns_pk));
        if (Unifica(*e, *saida))
            e = grupo.erase(e);
        else
            ++e;
    }
    for (std::size_t i = 1; i < grupo.size(); ++i) {
        if (perguntados.count(std::minmax(grupo[0].ns_pk, grupo[i].ns_pk))) continue;
        ++pares;
        MostraMensagem(Descricao(grupo[0], grupo[i]));
    }
    return pares;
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
    // Each number once, all its rows together: a pair is asked or shown once, and the in-stock row's
    // partner is the same product's left row with the lowest key, whatever order the engine reads in.
    const std::vector<LinhaFab> linhas = LeFabricantes();
    // The engine compares the numbers without their trailing blanks.
    const auto numero = [](const LinhaFab& l) {
        QString n = l.ns_id;
        while (n.endsWith(u' '))
            n.chop(1);
        return n;
    };
    QHash<QString, std::vector<LinhaFab>> grupos;
    for (const LinhaFab& l : linhas)
        grupos[numero(l)].push_back(l);
    int duplicados = 0;
    lidos = 0;
    for (const LinhaFab& l : linhas) {
        ++lidos;
        const auto grupo = grupos.find(numero(l));
        if (grupo != grupos.end()) {
            if (grupo->size() > 1) duplicados += ValidaGrupo(*grupo);
            grupos.erase(grupo);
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

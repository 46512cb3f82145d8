#include "production/lotes_listagens.h"

#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/relatorioweb.h"
#include "core/textosql.h"
#include "core/varglobal.h"

#include <vector>

namespace {

QString Direita(qint64 numero, int largura) {
    return QString::number(numero).rightJustified(largura, u' ');
}

// A note quantity with its decimals only when it has them, in the user's comma.
QString Quantidade(Moeda valor) {
    if (valor.Bruto() % Moeda::Escala == 0) return QString::number(valor.Bruto() / Moeda::Escala);
    QString texto = valor.Texto(4);
    while (texto.endsWith(u'0'))
        texto.chop(1);
    return texto.replace(u'.', u',');
}

struct ItemNota {
    int not_id = 0;
    qint64 not_num = 0;
    bool entrada = false;
    Moeda quant;
};

} // namespace

QStringList LinhasLotesQueNaoSairam(QDate inicio, QDate fim) {
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("Checagem de Saida de Lotes");
    struct Lote {
        int id;
        QString produto;
        int quant;
    };
    std::vector<Lote> lotes;
    for (TNQuery q(QStringLiteral("select lop_id,mat_id,lop_quant from lotep where lop_situacao=\"C\" and "
                                  "lop_data_c is null and ") +
                   PeriodoSQL(QStringLiteral("lop_data"), inicio, fim) + QStringLiteral(" order by lop_id"));
         !q.Eof(); q.Next())
        lotes.push_back({q.FieldByName(QStringLiteral("LOP_ID")).AsInteger(),
                         q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(),
                         q.FieldByName(QStringLiteral("LOP_QUANT")).AsInteger()});
    for (const Lote& lote : lotes) {
        // A dismantling lot makes nothing to leave.
        if (lote.quant <= 0) continue;
        std::vector<ItemNota> itens;
        Moeda saiu;
        for (TNQuery q(QStringLiteral("select a.not_id,b.not_num,b.not_es,a.itn_quant from itemns a,notas b "
                                      "where a.not_id=b.not_id and b.not_situacao=\"N\" and b.not_dh_c is "
                                      "null and a.lop_id=") +
                       QString::number(lote.id) + QStringLiteral(" order by a.not_id,a.itn_id"));
             !q.Eof(); q.Next()) {
            ItemNota i;
            i.not_id = q.FieldByName(QStringLiteral("NOT_ID")).AsInteger();
            i.not_num = static_cast<qint64>(q.FieldByName(QStringLiteral("NOT_NUM")).AsFloat());
            i.entrada = q.FieldByName(QStringLiteral("NOT_ES")).AsString().trimmed() == u"E";
            i.quant = Moeda::DeDouble(q.FieldByName(QStringLiteral("ITN_QUANT")).AsFloat());
            saiu += i.entrada ? -i.quant : i.quant;
            itens.push_back(i);
        }
        const qint64 saiuInteiro = saiu.Bruto() / Moeda::Escala;
        if (saiuInteiro == lote.quant) continue;
        stl << QStringLiteral("Lote: ") + Direita(lote.id, 10) + QStringLiteral("  Produto: ") +
                   lote.produto.leftJustified(20, u' ') + QStringLiteral("  Quant. Lote: ") +
                   Direita(lote.quant, 10) + QStringLiteral("  Quant. Saiu: ") + Direita(saiuInteiro, 10);
        for (const ItemNota& i : itens)
            stl << QStringLiteral("   Saida        ID NF: ") + Direita(i.not_id, 10) +
                       QStringLiteral("       Número NF: ") + Direita(i.not_num, 10) +
                       QStringLiteral("       Quant NF: ") + Quantidade(i.quant);
    }
    return stl;
}

void LotesQueNaoSairam() {
    QDateTime inicio(DataHoraServidor.date(), QTime(0, 0));
    QDateTime fim = inicio;
    if (!PedeIntervaloDatas(QStringLiteral("\rDetermine o período:"), inicio, fim)) return;
    TdmoB::TelaRelatorioWeb(LinhasLotesQueNaoSairam(inicio.date(), fim.date()));
}

#include "production/lotes_listagens.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "production/lotes_quantidade.h"
#include "stock/quantidades.h"

#include <vector>

namespace {

QString Direita(qint64 numero, int largura) {
    return QString::number(numero).rightJustified(largura, u' ');
}

struct ItemNota {
    int not_id = 0;
    qint64 not_num = 0;
    bool entrada = false;
    Moeda quant;
};

struct LoteConfirmado {
    int id;
    QString linha;
};

// The selected lots with their listing lines (lot number right-aligned in `largura`).
std::vector<LoteConfirmado> LotesConfirmadosDoPeriodo(QDate inicio, QDate fim, const QString& condicao,
                                                      int largura) {
    std::vector<LoteConfirmado> lotes;
    for (TNQuery q(
             QStringLiteral("select a.lop_id,a.lop_data,a.mat_id,b.mat_descricao,a.lop_quant,a.lop_doc,"
                            "a.p_id,c.p_nome from lotep a join materiais b on b.mat_id=a.mat_id left join "
                            "usuario u on u.usu_id=a.usu_id left join cliente c on c.p_id=a.p_id where "
                            "a.lop_situacao=\"C\" and a.lop_data_c is null and ") +
             PeriodoSQL(QStringLiteral("a.lop_data"), inicio, fim) + condicao +
             QStringLiteral(" order by a.lop_id"));
         !q.Eof(); q.Next()) {
        const auto texto = [&q](const char* campo) {
            return q.FieldByName(QLatin1String(campo)).AsString().trimmed();
        };
        const int id = q.FieldByName(QStringLiteral("LOP_ID")).AsInteger();
        const QString linha =
            PreencheEsquerda(u' ', QString::number(id), largura) + u' ' +
            FormataDataCurta(q.FieldByName(QStringLiteral("LOP_DATA")).AsDate()) + u' ' +
            PreencheDireita(texto("MAT_ID") + u'-' + texto("MAT_DESCRICAO"), 43, u' ') + u' ' +
            PreencheEsquerda(u' ', FormataMoedaCurta(q.FieldByName(QStringLiteral("LOP_QUANT")).AsMoeda()),
                             6) +
            u' ' + PreencheEsquerda(u' ', texto("LOP_DOC"), 6) + QStringLiteral("  ") +
            PreencheDireita(texto("P_ID") + u'-' + texto("P_NOME"), 30, u' ') + u' ';
        lotes.push_back({id, linha});
    }
    return lotes;
}

QString Periodo(QDate inicio, QDate fim) {
    return FormataData(inicio) + QStringLiteral(" a ") + FormataData(fim);
}

bool PedePeriodo(QDate& inicio, QDate& fim) {
    QDateTime i(DataHoraServidor.date(), QTime(0, 0));
    QDateTime f = i;
    if (!PedeIntervaloDatas(QStringLiteral("\rDetermine o período:"), i, f)) return false;
    inicio = i.date();
    fim = f.date();
    return true;
}

} // namespace

QStringList LinhasLotesConfirmados(QDate inicio, QDate fim, qint64 documento) {
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("Listagem de Lotes Confirmados: ") + Periodo(inicio, fim) << QStringLiteral("<hr>")
        << QStringLiteral(
               "  LOTE   DATA   PRODUTO                                      QUANT    DOC  CLIENTE");
    const QString condicao =
        documento > 0 ? QStringLiteral(" and a.lop_doc=") + QString::number(documento) : QString();
    for (const LoteConfirmado& l : LotesConfirmadosDoPeriodo(inicio, fim, condicao, 6))
        stl << l.linha;
    return stl;
}

QStringList LinhasLotesSemNCM(QDate inicio, QDate fim, const QString& ncms, const QString& equivalentes) {
    QStringList pedacos, codigos;
    SeparaTexto(ncms, u',', pedacos);
    for (const QString& p : pedacos)
        codigos << u'"' + MascaraNCM(SoNumeros(p).toInt()) + u'"';
    const QString lista = codigos.join(u',');
    QStringList materiais;
    if (!equivalentes.trimmed().isEmpty()) {
        SeparaTexto(equivalentes, u',', pedacos);
        for (const QString& p : pedacos)
            if (!p.trimmed().isEmpty()) materiais << TextoSQL(p.trimmed());
    }
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("Listagem de Lotes sem o NCM ") + lista + QStringLiteral(" - ") +
               Periodo(inicio, fim)
        << QStringLiteral("<hr>")
        << QStringLiteral(
               "      LOTE   DATA   PRODUTO                                      QUANT    DOC  CLIENTE");
    QStringList literais;
    for (const QString& c : codigos)
        literais << TextoSQL(c.mid(1, c.size() - 2));
    // The lots with no line of those NCMs nor of the equivalent codes, in the one query.
    QString condicao = QStringLiteral(" and not exists(select 1 from itemlp i join materiais m on "
                                      "m.mat_id=i.mat_id where i.lop_id=a.lop_id and m.mat_ncm in(") +
                       literais.join(u',') + QStringLiteral("))");
    if (!materiais.isEmpty())
        condicao += QStringLiteral(" and not exists(select 1 from itemlp i where i.lop_id=a.lop_id and "
                                   "i.mat_id in(") +
                    materiais.join(u',') + QStringLiteral("))");
    for (const LoteConfirmado& l : LotesConfirmadosDoPeriodo(inicio, fim, condicao, 10))
        stl << l.linha;
    return stl;
}

void LotesConfirmados() {
    QDate inicio, fim;
    if (!PedePeriodo(inicio, fim)) return;
    Moeda documento;
    if (!PedeValor(documento, QStringLiteral("Informe o Documento / PCP ou zero para todos:"),
                   QStringLiteral("Número Inválido."), u'I', 0))
        return;
    TdmoB::TelaRelatorioWeb(LinhasLotesConfirmados(inicio, fim, static_cast<qint64>(documento.ParaDouble())));
}

void LotesSemNCM() {
    QDate inicio, fim;
    if (!PedePeriodo(inicio, fim)) return;
    QString ncms;
    if (!PedeTexto(QStringLiteral("Informe os NCMs separados por virgula:"), ncms) ||
        ncms.trimmed().isEmpty())
        return;
    QString equivalentes;
    if (!PedeTexto(QStringLiteral("Informe os códigos equivalentes separados por virgula:"), equivalentes))
        return;
    TdmoB::TelaRelatorioWeb(LinhasLotesSemNCM(inicio, fim, ncms, equivalentes));
}

QStringList LinhasLotesQueNaoSairam(QDate inicio, QDate fim) {
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("Checagem de Saida de Lotes");
    struct Lote {
        int id;
        QString produto;
        Moeda quant;
    };
    std::vector<Lote> lotes;
    for (TNQuery q(QStringLiteral("select lop_id,mat_id,lop_quant from lotep where lop_situacao=\"C\" and "
                                  "lop_data_c is null and ") +
                   PeriodoSQL(QStringLiteral("lop_data"), inicio, fim) + QStringLiteral(" order by lop_id"));
         !q.Eof(); q.Next())
        lotes.push_back({q.FieldByName(QStringLiteral("LOP_ID")).AsInteger(),
                         q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(),
                         q.FieldByName(QStringLiteral("LOP_QUANT")).AsMoeda()});
    for (const Lote& lote : lotes) {
        // A dismantling lot makes nothing to leave.
        if (lote.quant <= Moeda()) continue;
        std::vector<ItemNota> itens;
        Moeda saiu;
        // A note denied or never authorised moved nothing out: only one that stands counts.
        for (TNQuery q(QStringLiteral("select a.not_id,b.not_num,b.not_es,a.itn_quant from itemns a,notas b "
                                      "where a.not_id=b.not_id and ") +
                       NotaConfirmadaSQL(QStringLiteral("b.")) +
                       QStringLiteral(" and b.not_dh_c is null and a.lop_id=") + QString::number(lote.id) +
                       QStringLiteral(" order by a.not_id,a.itn_id"));
             !q.Eof(); q.Next()) {
            ItemNota i;
            i.not_id = q.FieldByName(QStringLiteral("NOT_ID")).AsInteger();
            i.not_num = static_cast<qint64>(q.FieldByName(QStringLiteral("NOT_NUM")).AsFloat());
            i.entrada = q.FieldByName(QStringLiteral("NOT_ES")).AsString().trimmed() == u"E";
            i.quant = Moeda::DeDouble(q.FieldByName(QStringLiteral("ITN_QUANT")).AsFloat());
            saiu += i.entrada ? -i.quant : i.quant;
            itens.push_back(i);
        }
        // Whole units where the company counts them; 2,5 kg against 2,5 kg otherwise.
        const Moeda comparado = UnidadesInteiras(saiu);
        if (comparado == lote.quant) continue;
        stl << QStringLiteral("Lote: ") + Direita(lote.id, 10) + QStringLiteral("  Produto: ") +
                   lote.produto.leftJustified(20, u' ') + QStringLiteral("  Quant. Lote: ") +
                   QuantidadeTexto(lote.quant).rightJustified(10, u' ') + QStringLiteral("  Quant. Saiu: ") +
                   FormataMoedaCurta(comparado).rightJustified(10, u' ');
        for (const ItemNota& i : itens)
            stl << QStringLiteral("   Saida        ID NF: ") + Direita(i.not_id, 10) +
                       QStringLiteral("       Número NF: ") + Direita(i.not_num, 10) +
                       QStringLiteral("       Quant NF: ") + QuantidadeTexto(i.quant);
    }
    return stl;
}

void LotesQueNaoSairam() {
    QDateTime inicio(DataHoraServidor.date(), QTime(0, 0));
    QDateTime fim = inicio;
    if (!PedeIntervaloDatas(QStringLiteral("\rDetermine o período:"), inicio, fim)) return;
    TdmoB::TelaRelatorioWeb(LinhasLotesQueNaoSairam(inicio.date(), fim.date()));
}

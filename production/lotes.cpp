#include "production/lotes.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/errobanco.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"

#include <QBrush>
#include <QHeaderView>
#include <QSqlRecord>

namespace {

// Colours of the column titles, as the system stores them (0x00BBGGRR).
constexpr int CorTituloProduto = 0x800000; // navy
constexpr int CorTituloCliente = 0x008000; // green

QString Limpo(const QVariant& v) {
    return v.toString().trimmed();
}

QString TituloDe(const QString& campo, const auto& colunas) {
    for (const ColunaGradeLotes& c : colunas)
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0) return c.titulo;
    return {};
}

} // namespace

int NumeroLoteApos(qint64 maior) {
    const qint64 seguinte = maior < 1 ? 1 : maior + 1;
    return static_cast<int>((seguinte + 99) / 100 * 100);
}

int ProximoNumeroLote() {
    // From the lots' generator, past the newest lot and a hundred or more past the last number drawn: two
    // workstations never get the same hundred, and a deleted newest lot's number is not given again.
    const QString gerador = NomeGeradorChave(QStringLiteral("LOTEP"), QStringLiteral("LOP_ID"));
    const qint64 sorteado =
        Bdfb->SelectUmValor(QStringLiteral("select gen_id(") + gerador +
                            QStringLiteral(",maxvalue(100,coalesce(max(lop_id),0)+1-gen_id(") + gerador +
                            QStringLiteral(",0))) from lotep"))
            .toLongLong();
    if (sorteado < 1) throw ErroBanco(QStringLiteral("Não foi possível obter um novo número de lote."));
    return NumeroLoteApos(sorteado - 1);
}

QString TextoPosse(const QString& lop_posse) {
    const QString p = lop_posse.trimmed();
    if (p == LoteCodigos::PosseContratacao) return QStringLiteral("Contratação");
    if (p == LoteCodigos::PossePrestacao) return QStringLiteral("Prestação");
    if (p == LoteCodigos::PossePrestacaoVirtual) return QStringLiteral("Prestação Virtual");
    return QStringLiteral("Próprio");
}

QString TextoAuditoria(const QString& lop_auditoria, const QString& lop_posse) {
    return lop_auditoria.trimmed() == QLatin1String("S") || !lop_posse.trimmed().isEmpty()
               ? QStringLiteral("OK")
               : QStringLiteral("??");
}

// The list joins CLIENTE, which has its own P_ID: the conditions name the lot's.
QString FiltroClienteLotes(int p_id) {
    return QStringLiteral(" and a.P_ID=%1 ").arg(p_id);
}

QString FiltroSemClienteLotes() {
    return QStringLiteral(" and a.P_ID is null ");
}

QString FiltroDocumentoLotes(qint64 lop_doc) {
    return QStringLiteral(" and a.LOP_DOC=%1 ").arg(lop_doc);
}

QString SelectListaLotes(const FiltroLotes& f) {
    QString condicao;
    switch (f.visao) {
    case VisaoLotes::ComPendencia:
        condicao = QStringLiteral("a.LOP_SITUACAO=\"E\"");
        break;
    case VisaoLotes::Reservados:
        condicao = QStringLiteral("a.LOP_SITUACAO=\"A\"");
        break;
    case VisaoLotes::Confirmados:
        condicao = QStringLiteral("a.LOP_SITUACAO=\"C\" and a.LOP_DATA_C is null and a.LOP_DATA>=") +
                   DataSQL(f.aPartirDe);
        break;
    case VisaoLotes::Cancelados:
        condicao = QStringLiteral("a.LOP_SITUACAO=\"C\" and a.LOP_DATA_C is not null");
        break;
    }
    return QStringLiteral(
               "select a.LOP_ID,a.LOP_DATA,a.MAT_ID,b.MAT_DESCRICAO,a.P_ID,c.P_NOME,a.LOP_QUANT,a.LOP_PRVEN,"
               "cast(\"\" as varchar(20)) as POSSE,cast(\"\" as varchar(2)) as AUDITORIA,a.IND_PROCESSO,"
               "a.LOP_CUSTO_SERV_UNIT,a.LOP_DATA_C,a.LOP_ALPHA,a.LOP_DT_VALIDADE,d.USU_LOGIN,a.LOP_SITUACAO,"
               "a.LOP_OBS,a.LOP_OBS2,a.LOP_DOC,a.LOP_PRAZO,a.USU_ID,a.LOP_POSSE,a.LOP_AUDITORIA,"
               "a.LOP_VERSAO,a.TXT_ID_ETIQ1,a.TXT_ID_ETIQ2 from LOTEP a join MATERIAIS b on "
               "b.MAT_ID=a.MAT_ID left join USUARIO d on d.USU_ID=a.USU_ID left join CLIENTE c on "
               "c.P_ID=a.P_ID where ") +
           condicao + f.clifil + QStringLiteral(" order by a.LOP_ID");
}

QString SelectItensLote(int lop_id) {
    return QStringLiteral("select a.ILP_ID,a.MAT_ID,b.MAT_DESCRICAO,a.ILP_QUANT,a.ILP_QUANT_R,a.ILP_QUANT_S,"
                          "a.ILP_CUSTO,a.LOP_ID from ITEMLP a left join MATERIAIS b on b.MAT_ID=a.MAT_ID "
                          "where a.LOP_ID=%1 order by a.MAT_ID")
        .arg(lop_id);
}

const std::array<ColunaGradeLotes, 16>& ColunasGradeLotes() {
    static const std::array<ColunaGradeLotes, 16> colunas = {{
        {"LOP_ID", "Lote"},
        {"LOP_DATA", "Data"},
        {"MAT_ID", "Material"},
        {"MAT_DESCRICAO", "Descrição do Material"},
        {"P_ID", "Cliente"},
        {"P_NOME", "Nome do Cliente"},
        {"LOP_QUANT", "Qtd."},
        {"LOP_PRVEN", "Preço Venda"},
        {"POSSE", "Posse"},
        {"AUDITORIA", "Auditoria de Estoque"},
        {"IND_PROCESSO", "N° PROCESSO"},
        {"LOP_CUSTO_SERV_UNIT", "Vlr Serviço Unit"},
        {"LOP_DATA_C", "Data Cancelamento"},
        {"LOP_ALPHA", "Lote Alpha"},
        {"LOP_DT_VALIDADE", "Data Validade"},
        {"USU_LOGIN", "Usuário"},
    }};
    return colunas;
}

const std::array<ColunaGradeLotes, 6>& ColunasGradeItensLote() {
    static const std::array<ColunaGradeLotes, 6> colunas = {{
        {"MAT_ID", "Material"},
        {"MAT_DESCRICAO", "Descrição do Material"},
        {"ILP_QUANT", "Quant."},
        {"ILP_QUANT_R", "Reservado"},
        {"ILP_QUANT_S", "Separado"},
        {"ILP_CUSTO", "Custo Uni."},
    }};
    return colunas;
}

QVariant ModeloListaLotes::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || papel != Qt::DisplayRole) return QSqlQueryModel::data(indice, papel);
    const QString campo = record().fieldName(indice.column()).toUpper();
    const QVariant v = QSqlQueryModel::data(indice, papel);
    if (campo == QLatin1String("POSSE") || campo == QLatin1String("AUDITORIA")) {
        const QSqlRecord r = record(indice.row());
        const QString posse = Limpo(r.value(QStringLiteral("LOP_POSSE")));
        return campo == QLatin1String("POSSE") ? TextoPosse(posse)
                                               : TextoAuditoria(Limpo(r.value("LOP_AUDITORIA")), posse);
    }
    if (v.isNull()) return v;
    if (campo == QLatin1String("LOP_DATA")) return FormataDataCurta(v.toDateTime().date());
    if (campo == QLatin1String("LOP_DATA_C") || campo == QLatin1String("LOP_DT_VALIDADE"))
        return FormataData(v.toDateTime().date());
    if (campo == QLatin1String("LOP_CUSTO_SERV_UNIT")) return FormataValorMilhar(v.toDouble());
    return v;
}

QVariant ModeloListaLotes::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal) return QSqlQueryModel::headerData(secao, orientacao, papel);
    const QString campo = record().fieldName(secao).toUpper();
    if (papel == Qt::DisplayRole) {
        const QString titulo = TituloDe(campo, ColunasGradeLotes());
        if (!titulo.isEmpty()) return titulo;
    }
    if (papel == Qt::ForegroundRole) {
        if (campo == QLatin1String("MAT_ID") || campo == QLatin1String("MAT_DESCRICAO"))
            return QBrush(CorDoSistema(CorTituloProduto));
        if (campo == QLatin1String("P_ID") || campo == QLatin1String("P_NOME"))
            return QBrush(CorDoSistema(CorTituloCliente));
    }
    return QSqlQueryModel::headerData(secao, orientacao, papel);
}

QString ModeloListaLotes::Texto(int linha, const QString& campo) const {
    const int coluna = record().indexOf(campo);
    if (coluna < 0 || linha < 0 || linha >= rowCount()) return {};
    return TZorbDBGrid::TextoDoValorGrade(data(index(linha, coluna)));
}

QVariant ModeloItensLote::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || papel != Qt::DisplayRole) return QSqlQueryModel::data(indice, papel);
    const QVariant v = QSqlQueryModel::data(indice, papel);
    if (!v.isNull() && record().fieldName(indice.column()).compare("ILP_CUSTO", Qt::CaseInsensitive) == 0)
        return FormataValorMilhar(v.toDouble());
    return v;
}

QVariant ModeloItensLote::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole) {
        const QString titulo = TituloDe(record().fieldName(secao), ColunasGradeItensLote());
        if (!titulo.isEmpty()) return titulo;
    }
    return QSqlQueryModel::headerData(secao, orientacao, papel);
}

void OrdenaColunasLotes(TZorbDBGrid& grade, const QStringList& campos) {
    auto* modelo = qobject_cast<QSqlQueryModel*>(grade.model());
    if (!modelo) return;
    const QSqlRecord r = modelo->record();
    QHeaderView* cab = grade.horizontalHeader();
    for (int i = 0; i < r.count(); ++i)
        grade.setColumnHidden(i, true);
    int visual = 0;
    for (const QString& campo : campos) {
        const int logica = r.indexOf(campo);
        if (logica < 0) continue;
        cab->moveSection(cab->visualIndex(logica), visual++);
        grade.setColumnHidden(logica, false);
    }
}

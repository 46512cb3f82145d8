#pragma once
// Production lots (LOTEP) and their material lines (ITEMLP): the codes of a lot, its number, and what
// the lot screen's lists show of it. A lot of negative quantity is a dismantling lot.
#include <QDate>
#include <QHash>
#include <QSqlQueryModel>
#include <QString>

#include <array>

class TZorbDBGrid;

namespace LoteCodigos {
// LOP_SITUACAO
inline const QString Pendente = QStringLiteral("E");   // some line still lacks reservation or separation
inline const QString Reservado = QStringLiteral("A");  // every line reserved or separated
inline const QString Confirmado = QStringLiteral("C"); // stock moved; cancelled when LOP_DATA_C is set
// LOP_POSSE; a null possession is the company's own lot.
inline const QString PosseContratacao = QStringLiteral("C");
inline const QString PossePrestacao = QStringLiteral("P");
inline const QString PossePrestacaoVirtual = QStringLiteral("V");
} // namespace LoteCodigos

// The kind of FLUXO_NOVO movement a lot's stock moves are recorded with.
constexpr int FluxoProducao = 3;

// The number of a new lot: the smallest multiple of 100 not below the highest number plus one (100 for
// the first), so the numbers in between stay free for lots derived from another.
int ProximoNumeroLote();
int NumeroLoteApos(qint64 maior);

// The "Posse" column: "Próprio", "Contratação", "Prestação", "Prestação Virtual".
QString TextoPosse(const QString& lop_posse);
// The "Auditoria de Estoque" column: "OK" for an audited lot or one in another party's possession,
// "??" otherwise.
QString TextoAuditoria(const QString& lop_auditoria, const QString& lop_posse);

// The views of the lot screen, in the order of its radio group.
enum class VisaoLotes { ComPendencia = 0, Reservados = 1, Confirmados = 2, Cancelados = 3 };

struct FiltroLotes {
    VisaoLotes visao = VisaoLotes::Reservados;
    QDate aPartirDe; // the "Confirmados" view only
    QString clifil;  // an extra condition, starting with " and", empty for none
};

// Conditions of the customer and document filters, on the list's alias a.
QString FiltroClienteLotes(int p_id);
QString FiltroSemClienteLotes();
QString FiltroDocumentoLotes(qint64 lop_doc);

// The list's select with double-quoted literals, ordered by lot number.
QString SelectListaLotes(const FiltroLotes& filtro);
// The lines of one lot, ordered by material.
QString SelectItensLote(int lop_id);

struct ColunaGradeLotes {
    QString campo;
    QString titulo;
};
// The lot grid's columns in order.
const std::array<ColunaGradeLotes, 16>& ColunasGradeLotes();
// The item grid's columns in order.
const std::array<ColunaGradeLotes, 6>& ColunasGradeItensLote();

// The lot list: the calculated columns POSSE and AUDITORIA, LOP_DATA as dd/mm/yy, the service cost as
// "#,##0.00", the product titles in navy and the customer titles in green.
class ModeloListaLotes : public QSqlQueryModel {
    Q_OBJECT
public:
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    // A row's shown text of a column by name (calculated ones included).
    QString Texto(int linha, const QString& campo) const;
};

// The lines of a lot, with the unit cost as "#,##0.00".
class ModeloItensLote : public QSqlQueryModel {
    Q_OBJECT
public:
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
};

// Places a grid's columns in the order of `campos` and hides every other column of the query.
void OrdenaColunasLotes(TZorbDBGrid& grade, const QStringList& campos);

#pragma once
// Result sets that screens and reports walk or show in grids, opened on construction. Single values,
// statements and batches go through the gateway (core/bdfb.h) instead.
//
//     TNQuery q("select P_ID,P_NOME from CLIENTE where P_ATIVO=\"S\"");
//     for (; !q.Eof(); q.Next()) nomes << q.FieldByName("P_NOME").AsString();
#include "core/atalhos_colunas.h"
#include "core/leituracolunas.h"
#include "core/moeda.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <array>
#include <cstddef>
#include <memory>

class QObject;
class QSqlQueryModel;

// One column value of the current row.
class TCampo {
public:
    TCampo() = default;
    explicit TCampo(QVariant valor) : valor_(std::move(valor)) {}

    bool IsNull() const { return !valor_.isValid() || valor_.isNull(); }
    const QVariant& Valor() const { return valor_; }
    // The gateway's regional text (decimal comma, dd/mm/yyyy); NULL is empty.
    QString AsString() const;
    // NULL gives 0 or an invalid date.
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    Moeda AsMoeda() const;
    QDateTime AsDateTime() const;
    QDate AsDate() const { return AsDateTime().date(); }

private:
    QVariant valor_;
};

// A row's columns by name, for routines that read one row of whichever kind of result.
class CamposPorNome {
public:
    // Throws ErroBanco when the result has no such column.
    virtual TCampo FieldByName(QLatin1StringView nome) const = 0;

protected:
    ~CamposPorNome() = default;
};

class TZorbQuery : public CamposPorNome {
public:
    // Logs the text as passed when `MostraMSG` (the SQL-log switch), turns double quotes into single
    // ones and opens it on `Conexao`. Throws ErroBanco with the database's message when it can't open.
    TZorbQuery(const QSqlDatabase& Conexao, const QString& select, bool MostraMSG);
    // `somenteAdiante`: rows are not kept once passed (First() can't go back), so a walk over a whole
    // month holds one row at a time.
    TZorbQuery(const QSqlDatabase& Conexao, const QString& select, bool MostraMSG, bool somenteAdiante);
    // `direta` (rows passed once, as `somenteAdiante`): each row is fetched from the driver's statement,
    // in its transaction, through the Firebird client itself, and only the columns asked for are made
    // values. A statement with long texts (blobs) is read through the driver as any other.
    enum class Busca { PeloDriver, Direta };
    TZorbQuery(const QSqlDatabase& Conexao, const QString& select, bool MostraMSG, Busca busca);
    virtual ~TZorbQuery();
    TZorbQuery(const TZorbQuery&) = delete;
    TZorbQuery& operator=(const TZorbQuery&) = delete;

    // The text that went to the database.
    const QString& SQL() const { return sql_; }

    // At the first row after opening; true past the last one (at once for an empty result).
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return vazia_; }
    void Next();
    // Back to the first row.
    void First();

    int FieldCount() const { return colunas_.Quantidade(); }
    QString FieldName(int i) const;
    bool FindField(const QString& nome) const;
    // Throws ErroBanco when the result has no such column. A name is looked up once per query: walks
    // over many rows ask for the same few, mostly by literals, which are then found by their address.
    TCampo FieldByName(const QString& nome) const;
    TCampo FieldByName(QLatin1StringView nome) const override;
    TCampo Fields(int i) const;
    // Column i's value as Fields gives it; null past the last row.
    QVariant Valor(int i) const;
    // Column i as Fields(i).AsFloat() gives it, and whether it is null, without making the value when
    // the rows come straight from the client: a walk reads most columns of every row as numbers.
    double Real(int i, bool* nulo = nullptr) const;

    // Whether the rows come straight through the Firebird client (Busca::Direta taken).
    bool BuscaDireta() const { return diretas_ != nullptr; }
    // The query underneath, for what the accessors above don't offer.
    QSqlQuery& Consulta() { return consulta_; }
    // A grid model over the same converted text, run again on the same connection.
    std::unique_ptr<QSqlQueryModel> CriaModelo(QObject* pai = nullptr) const;

private:
    QSqlDatabase conexao_;
    QString sql_;
    QSqlQuery consulta_;
    QSqlRecord registro_;
    LeituraColunas colunas_{QSqlRecord()};
    struct Diretas;
    std::unique_ptr<Diretas> diretas_;
    bool eof_ = true;
    bool vazia_ = true;
    void Abre(bool somenteAdiante, Busca busca);
    void LeProxima();
    int Posicao(const QString& nome) const;
    mutable QHash<QString, int> posicoes_;
    mutable AtalhosColunas atalhos_;
};

// The form every caller uses: on the session's main connection (Bdfb's), logged when its log is on.
class TNQuery : public TZorbQuery {
public:
    explicit TNQuery(const QString& select);
};

// The place of each name among a result's columns, a repeated name at its first place; -1 when absent.
// A walk that reads the same columns of every row finds them once.
template <std::size_t N>
std::array<int, N> PosicoesColunas(const TZorbQuery& q, const std::array<const char*, N>& nomes) {
    std::array<int, N> posicoes;
    posicoes.fill(-1);
    for (std::size_t k = 0; k < N; ++k)
        for (int c = 0; c < q.FieldCount() && posicoes[k] < 0; ++c)
            if (q.FieldName(c).compare(QLatin1String(nomes[k]), Qt::CaseInsensitive) == 0) posicoes[k] = c;
    return posicoes;
}

// A select with parameters (?) prepared once on the main connection and run again for each set of
// values, its rows read once in order: many look-ups of one key each, each through its index. One IN
// list of the keys instead costs the engine the whole list again for every row it finds.
class TNQueryPreparada {
public:
    // Throws ErroBanco with the database's message when it can't be prepared.
    explicit TNQueryPreparada(const QString& select);
    // Runs it with `valores` for its parameters, in order; at the first row after. Throws as above.
    void Executa(const QVariantList& valores);
    bool Eof() const { return eof_; }
    void Next();
    // Known once it has run.
    int FieldCount() const { return colunas_.Quantidade(); }
    QString FieldName(int i) const { return consulta_.record().fieldName(i); }
    // Column i's value as TZorbQuery::Fields gives it; null past the last row.
    QVariant Valor(int i) const;

private:
    QSqlQuery consulta_;
    LeituraColunas colunas_{QSqlRecord()};
    bool eof_ = true;
};

// TNQuery whose rows are read once, in order, and not kept.
class TNQuerySequencial : public TZorbQuery {
public:
    explicit TNQuerySequencial(const QString& select);

protected:
    TNQuerySequencial(const QString& select, Busca busca);
};

// TNQuerySequencial over tens of thousands of wide rows (a month's notes and items): fetched straight
// through the Firebird client, for the driver would spend more than the engine making a value of every
// column of every row.
class TNQueryDireta : public TNQuerySequencial {
public:
    explicit TNQueryDireta(const QString& select);
};

#pragma once
// The rules of the product table screen (TfrmTP) that run without it: the grid's statement and its
// model, the product-type condition, and the questions and conditions its listings share. The model
// reads the rows a page at a time as the grid scrolls, so the screen opens at once on a large table.
#include "core/moeda.h"
#include "core/varglobal.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlQueryModel>
#include <QString>
#include <QStringList>

#include <vector>

// The checklist of product types: "TODOS" and then the nine types, each coded by its position less one.
extern const QStringList ItensTiposProduto;

// The type condition: empty when "TODOS" (entry 0) is checked or no type is; otherwise
// " and mat_tipop in( " + the checked codes joined by commas + ") ".
QString FiltroTiposProduto(const std::vector<bool>& marcados);

// The order of a product listing: "mat_descricao" or "mat_id".
QString OrdemMateriais(bool porDescricao);

// The grid's statement: every active product with its balances per place, ordered by its code or its
// description (both indexed, so the first page comes without sorting the table).
QString SelectTabelaProdutos(bool porDescricao, const QString& filtroTipos);
// The codes of the grid's rows, trimmed, in the grid's order (read when the price editor steps).
QStringList CodigosTabelaProdutos(bool porDescricao, const QString& filtroTipos);
// The row of the grid (ordered by code) holding `mat_id`; -1 when the grid doesn't list it.
int PosicaoNaTabelaProdutos(const QString& mat_id, const QString& filtroTipos);

// Reservado as it stands, indexed by code once, so a listing finds each product's entry without
// scanning it. Build it after Reservado is rebuilt (TdmoB::CarregaReservado).
class IndiceReservado {
public:
    IndiceReservado();
    // The product's first entry, by trimmed codes (`aparado`) or exact ones; null without one, or when
    // Reservado has since shrunk below it.
    const TReservado* Entrada(const QString& mat_id, bool aparado = true) const;

private:
    QHash<QString, int> exato_;
    QHash<QString, int> aparado_;
};

// Every product's balance per place, read in one statement when a listing starts, so that the
// listing doesn't ask the database once per product and place.
class SaldosLugares {
public:
    SaldosLugares();
    // The balance of one place (TdmoB::SaldoEstoque(pk, est_id)); 0 without a row.
    Moeda Saldo(int mat_pk, int est_id) const;
    // Every place but 999 (TdmoB::SaldoEstoque(pk)).
    Moeda Total(int mat_pk) const;

private:
    QHash<qint64, Moeda> porLugar_;
    QHash<int, Moeda> total_;
};

// The grid's model: the columns of the screen, in order, with the committed quantities of the last
// rebuild of Reservado. Rows come from the database as the view asks for them.
class ModeloTabelaProdutos : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna {
        Codigo,
        Descricao,
        Saldo,
        Reservados,
        Producao,
        Aberto,
        Compras,
        NaoConf,
        AssisTec,
        Escrape,
        Ativo,
        EstX,
        EstY,
        EstZ,
        Emp,
        PrecoVenda,
        QuantidadeColunas
    };

    explicit ModeloTabelaProdutos(QObject* pai = nullptr);

    // Runs the statement (double-quoted literals) and indexes Reservado as it stands. A statement the
    // database refuses is shown and leaves the grid empty: false then.
    bool Abre(const QString& sql);
    const QString& SQL() const { return sql_; }

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& pai) const override;
    void fetchMore(const QModelIndex& pai) override;

    // The column titles; places 3 to 7 get their names at the screen's creation.
    QStringList Titulos;
    // The trimmed code of row `linha`.
    QString CodigoDaLinha(int linha) const;
    // The value a column holds (the calculated ones as whole numbers, empty when not set).
    QVariant Valor(int linha, int coluna) const;

private:
    QSqlQueryModel fonte_;
    QString sql_;
    IndiceReservado reservado_;
};

// The questions of the listings of the product table.
// "Escolha a Ordenação:" "Código"/"Descrição": true for the description.
bool PerguntaOrdenacaoDescricao();
// "Deseja ocultar os materiais com saldo zero?:", "Sim" focused.
bool PerguntaOcultaZerados();
// The group filter: the condition " and gmat_id=<n> " or empty; false when the pick was abandoned.
bool FiltroGrupoMateriais(QString& condicao);
// The company belongs to the customer group of the installation data (the first eight digits of its
// tax id): its web comparisons show and some listings leave out the products coded "070-…".
bool EmpresaDoGrupoClientes();
bool ExcluidoPeloGrupo(const QString& mat_id, bool doGrupo);
// The quantities of the listings: plain (regional, no trailing zeros, all four decimals: 0,875 is not
// 0,88) right-aligned in `largura`.
QString ColunaSimples(Moeda valor, int largura);

#pragma once
// The note screen's list: the select of each list kind with its filters, the calculated columns of a
// row, the grid's colour rules and the query model that shows them.
#include <QDate>
#include <QHash>
#include <QSqlQueryModel>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class TZorbDBGrid;

// cbo, cboES and cboEL positions.
enum class TipoListaNotas { Orcamentos = 0, Notas = 1, Canceladas = 2 };
enum class FiltroES { Todas = 0, SoEntradas = 1, SoSaidas = 2 };
enum class FiltroEL { Todas = 0, SoEmitidas = 1, SoLancadas = 2 };

// The check lists of the filter panel, four items each; clb3[3] is "Só em Trânsito".
struct TiposListaNotas {
    std::array<bool, 4> clb1{true, true, true, true};
    std::array<bool, 4> clb2{true, true, true, true};
    std::array<bool, 4> clb3{true, true, true, false};
};

struct FiltroListaNotas {
    TipoListaNotas tipo = TipoListaNotas::Orcamentos;
    FiltroES es = FiltroES::Todas;
    FiltroEL el = FiltroEL::Todas;
    QDate inicio;          // notes and cancelled notes
    int usuario = 0;       // 0: every user's rows
    int notIdFil = 0;      // NOT_ID_FIL
    int notNumFil = 0;     // NOT_NUM_FIL
    int pessoa = 0;        // notes list: P_ID of "Da Pessoa Selecionada", 0 none
    TiposListaNotas tipos; // notes list
};

// The conditions of the unchecked kinds (notes list only), each starting with " and".
QString CondicoesTiposNota(const TiposListaNotas& tipos);
// The list's select with double-quoted literals, as the screen builds it.
QString SelectListaNotas(const FiltroListaNotas& filtro);
// What the grid runs: the select with the calculated columns as typed placeholders, so that the grid
// knows them by name; double quotes already turned into single ones.
QString ConsultaListaNotas(const FiltroListaNotas& filtro);

// The columns read from one row.
struct LinhaListaNotas {
    QString destXnome, notCfopTxt, notAuditoria, notPosicao, notSituacao, notModelo, notXmlArmazenado,
        notContingencia;
    int fisCfop = 0;
    int estId = 0;
    std::optional<int> statusXml;
};

struct CalculadasListaNotas {
    QString nome, cfop, auditoria, posicao, estoque, situacao, statusXml, xmlArmazenado, contingencia;
};

CalculadasListaNotas CalculaLinhaNota(const LinhaListaNotas& linha);

// The calculated columns, in the order of the placeholders.
const QStringList& ColunasCalculadasNotas();
// The grid's columns in order, with their titles.
struct ColunaGradeNotas {
    QString campo;
    QString titulo;
};
const std::array<ColunaGradeNotas, 17>& ColunasGradeNotas();

// Registers the colour rules on the grid, in the order of the screen's table.
void RegistraCoresNotas(TZorbDBGrid& grade);

// The list's model: the query's columns with the calculated ones filled, NOT_DH as a date and VALOR as
// "#,##0.00".
class ModeloListaNotas : public QSqlQueryModel {
    Q_OBJECT
public:
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    // The row's value of a column by name (calculated ones included).
    QString Texto(int linha, const QString& campo) const;

protected:
    void queryChange() override;

private:
    const CalculadasListaNotas& Calculadas(int linha) const;
    mutable QHash<int, CalculadasListaNotas> cache_;
};

// Places the grid's columns in the screen's order and hides the others; `auditoriaPosicao` shows the
// audit and position columns.
void OrdenaColunasNotas(TZorbDBGrid& grade, bool auditoriaPosicao);

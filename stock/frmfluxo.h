#pragma once
// "Fluxo de Estoque": the movement ledger from a date on, for one product or all, filtered by type,
// direction, place and document range, with the running balances the ledger keeps and, for those with
// the right, its costs; the statement of a period, the spreadsheet export, the note behind a note
// movement and the two consistency reports of the operations reports.
#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QIdentityProxyModel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSqlQueryModel;
class QToolButton;
class TZorbDBGrid;

// Opens the note screen on the note `not_id`, its list of cancelled notes starting at `inicio`. The
// note screen lives above this folder: app/ installs it. Returns the one it replaces.
using ConsultaNotaFluxo = std::function<void(int not_id, QDate inicio)>;
ConsultaNotaFluxo InstalaConsultaNotaFluxo(ConsultaNotaFluxo consulta);

class TfrmFluxoNovo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFluxoNovo(QWidget* pai = nullptr);
    ~TfrmFluxoNovo() override;

    // Entries of cboES.
    enum Direcao { EntradasSaidas = 0, SoEntradas = 1, SoSaidas = 2 };
    // The types of the type list, code n at position n - 1.
    static const QStringList& TiposFluxo();

    void FormActivate();
    void cmdConsClick();
    void cmdTPClick();
    void cmdMTClick();
    void SpeedButton2Click();
    void cmdFDClick();
    void cmdEClick();
    void cmdRelClick();
    void Consultar1Click();
    void ExportarparaExcel1Click();
    void ExtratodoPerodo1Click();
    void ConparaodeSaldo1Click();
    void ConsistnciaFluxoemrelaoaumadata1Click();
    // F5: the person and number of old note movements filled from their notes.
    void PreencheDocumentosNotas();
    void cmdFClick();

    // The product filter set to one product; empty for all products.
    void FiltraProduto(const QString& mat_id);
    // Rebuilds the list from the filters and stands on its last row.
    void Carrega();
    // The list's statement as the filters make it.
    QString SQLLista() const;
    // The statement of the period, as "Extrato do Período" shows it; empty after "Nenhuma movimentação no
    // período." (the screen's date becomes `inicio` and the list reloads first).
    QStringList LinhasExtrato(QDate inicio, QDate fim);
    bool DocumentoFiltrado() const { return filtroDoc_; }
    bool CustosVisiveis() const { return custosVisiveis_; }
    // The stock code of a cboEst entry (position 0: every stock).
    int EstoqueDaPosicao(int posicao) const;
    // The page the last statement was written to.
    QString UltimaListagem;

    QLineEdit* edtCodigo;
    QLineEdit* edtDe;
    QPushButton* cmdCons;
    QToolButton* cmdTP;
    QDateEdit* edtD;
    QComboBox* cboES;
    QComboBox* cboEst;
    QListWidget* clb;
    QToolButton* cmdMT;
    QToolButton* SpeedButton2;
    QLineEdit* edtDocI;
    QLineEdit* edtDocF;
    QPushButton* cmdFD;
    QPushButton* cmdE;
    QPushButton* cmdRel;
    QPushButton* cmdF;
    TZorbDBGrid* grd;
    QMenu* pp;
    QAction* Consultar1;
    QAction* ExportarparaExcel1;
    QMenu* rr;
    QAction* ExtratodoPerodo1;
    QAction* ConparaodeSaldo1;
    QAction* ConsistnciaFluxoemrelaoaumadata1;

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void FormCreate();
    void clbClickCheck(QListWidgetItem* item);
    void MarcaTodos(bool marca);
    void AplicaColunas();
    // The cboEst entry of the stock `est_id`; empty when the list has none.
    QString EntradaEstoque(int est_id) const;
    QString Campo(int linha, const char* nome) const;
    template <typename Metodo> void Protegido(Metodo metodo);

    std::unique_ptr<QSqlQueryModel> modelo_;
    QIdentityProxyModel* vista_ = nullptr;
    bool filtroDoc_ = false;
    int docDe_ = 0, docAte_ = 0; // the documents filtered, as read when the filter was set
    bool custosVisiveis_ = false;
    bool marcando_ = false;
    bool criado_ = false;
};

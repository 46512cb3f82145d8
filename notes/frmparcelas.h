#pragma once
// The instalments of one note (PARCELANOTA): copied once from its payment condition, then the note
// keeps its own split; only the days of each instalment change here.
#include <QDialog>

#include <memory>

class QPushButton;
class QSqlQueryModel;
class TfrmTopo;
class TZorbDBGrid;

// Copies the lines of the note's payment condition into PARCELANOTA when the note has no instalment
// yet (one of 100 % at 0 days without lines); true when rows were generated.
bool GeraParcelasNota(int not_id);
// Days of one instalment; false, after "Número de Dias Inválido.", for a negative number, and after
// telling why when the instalment was deleted or its note confirmed by another workstation.
bool AlteraDiasParcela(int pn_id, int dias);

class TfrmParcela : public QDialog {
    Q_OBJECT
public:
    explicit TfrmParcela(QWidget* pai = nullptr);
    ~TfrmParcela() override;

    int NOT_ID = 0;

    void FormActivate();
    void cmdAClick();
    void cmdFClick();

    int Linhas() const;
    // PN_ID of the selected row; 0 without one.
    int ParcelaSelecionada() const;

    TfrmTopo* frmTopo1;
    TZorbDBGrid* grd;
    QPushButton* cmdA;
    QPushButton* cmdF;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Reabre();
    std::unique_ptr<QSqlQueryModel> q_;
};

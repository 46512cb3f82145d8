#pragma once
// The filter panel "Filtragem de Contas" of the accounts screen's by-date listings: person, cost
// centres, the three periods, the grouping date and the choice of the spreadsheet file. Its content
// stays between uses.
#include "finance/contas_por_data.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class TpanContasPorData : public QWidget {
    Q_OBJECT
public:
    explicit TpanContasPorData(QWidget* pai = nullptr);

    // The selection as the boxes stand, for kind `pr` and listing `cav_rel`.
    ContasPorData::FiltroPorData Filtro(QChar pr, QChar cav_rel) const;

    void chbPClick();
    void chbCCClick();
    void IncluirCentrodeCusto1Click();
    // The three period boxes share one behaviour.
    void PeriodoClick(QCheckBox* caixa, QLineEdit* inicio, QLineEdit* fim);

    QCheckBox *chbP, *chbCC, *chbFdl, *chbFdv, *chbFdb, *chbExcel;
    QLineEdit *edtPf, *edtPnf, *edtDLI, *edtDLF, *edtDVI, *edtDvF, *edtDBI, *edtDbF;
    QPlainTextEdit *memCCf, *memCCdf;
    QComboBox* cboDref;
    QPushButton *BitBtn1, *BitBtn5;
    QMenu* PopupCC;

private:
    bool PedeCentro(QString& codigo, QString& nome) const;
};

#pragma once
// The CFOP picker: the CFOPs used in the notes of a period, filtered by direction and place, ticked by
// the user and returned as a comma list (TdmoB::EscolheCfops).
#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class TfrmEscolheCfop : public QDialog {
    Q_OBJECT
public:
    // radES's items.
    enum { Entradas = 0, Saidas = 1, EntradasESaidas = 2 };

    explicit TfrmEscolheCfop(QWidget* pai = nullptr);
    ~TfrmEscolheCfop() override;

    // The ticked CFOPs, "5102,6102 "; empty when cancelled.
    QString resultado;

    void FormActivate();
    // Rebuilds the list from the period, the direction and the ticked places; every line ticked.
    void MontaLista();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void cmdOkClick();
    void cmdCClick();

    QLineEdit* edtD1;
    QLineEdit* edtD2;
    QButtonGroup* radES;
    QCheckBox* chbOi;
    QCheckBox* chbOf;
    QCheckBox* chbOe;
    QListWidget* chk;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QPushButton* cmdOk;
    QPushButton* cmdC;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    template <typename Metodo> void Protegido(Metodo metodo);
    void MarcaTodos(bool marcado);
    bool aberto_ = false;
};

#pragma once
// "Controle de Qualidade": stages of the product serials of a lot recorded one serial after another
// (rules in production/controle_qualidade.h). Opened by name ("TfrmTeste") from the lot screen: on
// showing it asks for the lot and closes at once when none was loaded.
#include "production/controle_qualidade.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;

class TfrmTeste : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTeste(QWidget* pai = nullptr);

    void cmdLClick();
    void edtNSEnter();
    void cmdRClick();
    void AtualizaResumo();
    void Apaga(ControleQualidade::Apaga qual);

    ControleQualidade::Lote lote;
    QComboBox* cboF;
    QLineEdit* edtNS;
    QPushButton* cmdR;
    QPushButton* cmdF;
    QLineEdit* edtL;
    QPushButton* cmdL;
    QLineEdit* edtM;
    QLineEdit* edtDM;
    QLineEdit* edtQ;
    QLineEdit* edtQM;
    QLineEdit* edtQT;
    QLineEdit* edtQE;
    QLineEdit* edtQR;
    QTabWidget* pag;
    QListWidget* lbx;
    QListWidget* lbxE;
    QComboBox* cboU;
    QMenu* PopupMenu1;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    bool ativado_ = false;
};

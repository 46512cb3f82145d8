#pragma once
// "NS de Outros Materiais Vinculados ao Lote": the component serials listed with a lot (rules in
// production/serie_lote_outros.h). Opened by name ("TfrmNsLote") from the lot screen, which sets the
// dynamic property "lop_id" (int) before it shows; the caption is the opener's.
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfrmNsLote : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNsLote(QWidget* pai = nullptr);

    void AtualizaLista();
    void edtIEnter();
    void edtFEnter();
    void BitBtn1Click();
    void BitBtn2Click();

    int lop_id = 0;
    QLabel* labMat;
    QLineEdit* edtI;
    QLineEdit* edtF;
    QListWidget* lbx;
    QListWidget* lbxQ;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* cmdF;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;
};

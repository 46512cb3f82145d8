#pragma once
// The correction letters (CC-e) of one authorised NF-e: the letters the authority registered, the
// text of the selected one, a new letter and the event XML of the newest saved to a folder. The event
// itself is built, sent and stored by the fiscal-document library; this dialog collects the text.
#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSqlQueryModel;
class TZorbDBGrid;

class TfrmNotas_cce : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNotas_cce(QWidget* pai = nullptr);
    ~TfrmNotas_cce() override;

    int not_id_local = 0;

    // The letters of the note, standing on the last.
    void CarregaLista();
    // "Criar Nova CC-e"
    void Button1Click();
    // "Salvar XML"
    void Button3Click();
    int Linhas() const;

    QLineEdit* edtCh;
    TZorbDBGrid* grd;
    QPlainTextEdit* edtT;
    QLabel* lab;
    QPushButton* Button1;
    QPushButton* Button3;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void MostraTexto();
    std::unique_ptr<QSqlQueryModel> qG;
};

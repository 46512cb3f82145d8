#pragma once
// "Consulta de Números de Série": the inquiries of component, product and manufacturer serials
// (production/serie_consultas.h), the loose-access panel that creates, moves and corrects serials by hand
// (production/serie_avulsa.h), the manufacturer-serial validation and the hidden bulk exit of lots
// (production/serie_manutencao.h), and the loose movement documents (TfrmNSAvulso).
#include <QDialog>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TfrmNSerieC : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNSerieC(QWidget* pai = nullptr);

    void cmdConClick();
    void BitBtn6Click(); // "Movimentações"
    // The six "Acesso Avulso" buttons: `modo` is opA.
    void AcessoAvulso(QChar modo);
    void cmdMatClick();
    void radEClick();
    void edtNSFEnter();
    void cmdOkClick();
    void cmdCClick();
    void ValidarClick();
    void MostraSaidaEmMassa(); // F10
    void Button2Click();

    // The option of "Entrada por:" / "Saída por:" ("Nota", "Lote", "Produto", "Avulso").
    QString OpcaoDocumento() const;

    QRadioButton* rad1;
    QRadioButton* rad2;
    QRadioButton* rad3;
    QRadioButton* rad4;
    QRadioButton* rad5;
    QRadioButton* rad6;
    QRadioButton* rad7;
    QRadioButton* rad8;
    QLineEdit* edtC;
    QPushButton* cmdCon;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QPushButton* BitBtn5;
    QPushButton* BitBtn6;
    QPushButton* BitBtn7;
    QPushButton* cmdF;
    QWidget* grupos;
    // The loose-access panel.
    QWidget* pan;
    QLabel* lab;
    QPushButton* cmdMat;
    QLineEdit* edtM;
    QLineEdit* edtDe;
    QLineEdit* edtNSI;
    QLineEdit* edtNSF;
    QPlainTextEdit* m;
    QGroupBox* radE;
    QRadioButton* radNota;
    QRadioButton* radLote; // "Lote" on entry, "Produto" on exit
    QRadioButton* radAvulso;
    QLabel* labEnt;
    QLineEdit* edtEnt;
    QPushButton* cmdOk;
    QPushButton* cmdC;
    // The bulk exit.
    QPlainTextEdit* mm;
    QPushButton* Button2;
    QMenu* PopupMenu1;
    QAction* Validar1;

    QChar opA = u' ';
    QChar serieA = u' ';

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;

private:
    void Mostra(const QStringList& stl);
    void FocoNaSerie();
};

#pragma once
// Pick a Brazilian state: answers its two-letter code, or an empty text when cancelled.
#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// The 27 rows of the list, "Acre (AC)" to "Tocantins (TO)".
const QStringList& LinhasEstados();
// The two letters inside the row's closing parentheses.
QString SiglaDaLinha(const QString& linha);

class TfrmUF : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUF(QWidget* pai = nullptr);

    void Monta(const QString& titulo);

    QLabel* lab;
    QListWidget* lst;
    QPushButton* cmdOk;
    QPushButton* cmdC;
    QString op;

private:
    void Seleciona();
    void Cancela();
};

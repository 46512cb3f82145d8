#pragma once
// Asks for a multi-line text; Enter makes a new line, an empty text is accepted.
#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmStringList : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStringList(QWidget* pai = nullptr);

    // A blank title keeps "Digite o Texto".
    void Monta(const QString& titulo, const QStringList& linhas);
    QStringList Linhas() const;

    void reject() override;

    QLabel* lab;
    QPlainTextEdit* m;
    QPushButton* cmdOK;
    QPushButton* cmdEsc;
    QChar op = 'B';

protected:
    void showEvent(QShowEvent* evento) override;
};

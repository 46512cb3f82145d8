#pragma once
// Asks for a multi-line text; Enter makes a new line, an empty text is accepted.
#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The lines of the text area; a last line break does not make an empty last line.
QStringList LinhasDoTexto(const QString& texto);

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

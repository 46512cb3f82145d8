#pragma once
// Pick one of a list of options: answers its 1-based position, 0 when cancelled, closed or
// confirmed with nothing selected.
#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// The rows as shown: numbered "1. option" when asked.
QStringList LinhasOpcoes(const QStringList& opcoes, bool numerar);

class TfrmPOpcoes : public QDialog {
    Q_OBJECT
public:
    static constexpr int Largura = 560;
    static constexpr int AlturaLinha = 25;

    explicit TfrmPOpcoes(QWidget* pai = nullptr);

    // alturaPorOpcao: list height per option (25; the printer list uses 16 and scrolls).
    // preSelecionada: 1-based, 0 for none.
    void Monta(const QString& titulo, const QStringList& opcoes, bool numerar, int preSelecionada,
               int alturaPorOpcao = AlturaLinha);

    QLabel* lab;
    QListWidget* lbx;
    QPushButton* cmdOK;
    QPushButton* cmdCan;
    int op = 0;

private:
    void Confirma();
};

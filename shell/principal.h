#pragma once
// The one window the user works in: titles, the navigation tree, the user and the server's clock. Its
// first showing opens the session (database test, logon, tree, titles and colours, backup-age rule);
// closing it ends the program, offering or demanding a new backup first.
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>

#include <functional>

class QLabel;
class QToolButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* pai = nullptr);
    ~TfrmPrincipal() override;

    // The session's opening sequence; a refused logon runs it again from the start. Runs by itself
    // when the window is first shown.
    void FormActivate();
    // The tree's click and Enter.
    void TVClick(QTreeWidgetItem* item);
    void timUsuTimer();
    // "Mudar Senha".
    void labSenhaClick();
    // The close-time backup question and the end of the connection (any way of closing).
    void FormClose();

    // The backup of the session at `momento` (the module's); tests replace it.
    std::function<void(const QDateTime& momento)> BACKUP;
    // The screen the resolution warning looks at; tests replace it.
    std::function<QSize()> TamanhoTela;
    // The picture shown beside the titles (logo.bmp in the program's folder); tests point it elsewhere.
    QString ArquivoLogo;

    QLabel* Image1;
    QLabel* labN;
    QLabel* labE;
    QLabel* Image2;
    QLabel* Image3;
    QLabel* Image4;
    QLabel* Image5;
    QLabel* Image6;
    QLabel* Image7;
    QLabel* logo;
    QTreeWidget* TV;
    QList<QPixmap> ImageList1; // closed and open node pictures of levels 0, 1 and 2
    QLabel* labUSU;
    QLabel* labDH;
    QLabel* labSenha;
    QToolButton* cmdS;
    QTimer* timUsu;

signals:
    // The window closed; the session is over.
    void Fechada();

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    void PintaImagens();
    void AplicaLogo();
    bool LeKernel(QDateTime& ultimoBackup);
    // False when the session must end (a client copy without the operator's code).
    bool RegraIdadeBackup(const QDateTime& ultimoBackup);
    void FechaConexao();
    void PintaTextos(const QColor& cor);
    void labSenhaRealca(bool realca);
    QColor corTexto_;
    bool ativado_ = false;
};

// Runs the main window as the program's event loop, for the modal form opener: main opens
// "TfrmPrincipal" by name, and this stands in for it, showing the real window until it closes.
class JanelaPrincipalModal : public QDialog {
    Q_OBJECT
public:
    explicit JanelaPrincipalModal(QWidget* pai = nullptr);
    ~JanelaPrincipalModal() override;
    int exec() override;
    TfrmPrincipal* Janela() const { return janela_; }

private:
    QPointer<TfrmPrincipal> janela_;
};

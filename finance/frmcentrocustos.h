#pragma once
// The screen "Centros de Custos": the list of cost centres by code, their insertion at the first level
// or under the selected centre, renaming, recoding and deletion (rules in finance/centro_custos.h).
#include <QDialog>
#include <QString>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSqlQueryModel;
class QWidget;
class TZorbDBGrid;

class TfrmCentroCustos : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCentroCustos(QWidget* pai = nullptr);
    ~TfrmCentroCustos() override;

    void FormActivate();
    void Button1Click(); // "Inserir": the insertion menu at the mouse pointer
    void Button2Click(); // "Apagar"
    void Button3Click(); // "Fechar"
    void Button4Click(); // "Cancelar" of the entry panel
    void Button5Click(); // "Confirmar" of the entry panel
    void InserirCentrodeCustosdePrimeiroNvel1Click();
    void InserirCentrodeCustosDependente1Click();
    void DefinirCdigo1Click();
    void AlterarDescriodoCentrodeCustos1Click();

    // The selected centre (0 and empty texts for an empty list).
    int IdSelecionado() const;
    QString CodigoSelecionado() const;
    QString NomeSelecionado() const;
    int Linhas() const;
    // Makes row `linha` the current one.
    void Seleciona(int linha);

    TZorbDBGrid* grd;
    QMenu* PopupMenu1;
    QAction* DefinirCdigo1;
    QAction* AlterarDescriodoCentrodeCustos1;
    QMenu* mnu;
    QAction* InserirCentrodeCustosdePrimeiroNvel1;
    QAction* InserirCentrodeCustosDependente1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QWidget* pan;
    QWidget* pan1;
    QLineEdit* edtC;
    QLineEdit* edtCC;
    QLabel* labPai;
    QLineEdit* edtPai;
    QLineEdit* edtPaiN;
    QPushButton* Button5;
    QPushButton* Button4;

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void AtualizaLista();
    void MostraEntrada(const QString& codPai, const QString& nomePai);
    void MostraLista();
    template <typename Metodo> void Protegido(Metodo metodo);
    std::unique_ptr<QSqlQueryModel> modelo_;
};

#pragma once
// "Inventários": the monthly inventory lines, their edit panel and the register book. The rules are
// stock/inventario_tela.h; the handlers read the controls, call them and reload.
#include "stock/inventario_tela.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;
class TZorbDBGrid;

class TfrmInventario : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInventario(QWidget* pai = nullptr);

    void CarregaMeses();
    void AtualizaLista();
    void cboClick();
    void cmdPClick();
    void cmdIClick();
    void BitBtn3Click();
    void BitBtn4Click();
    void cmdOkClick();
    void LivroRegistroClick();
    void ListagemClick();
    void ImportarClick();
    void cmdOKImpClick();
    void BuscarCustosClick();
    void AcharCustoUltimoLoteClick();
    void AjustarValorClick();
    void ListagemPlanilhaClick();
    void LivroRegistroPlanilhaClick();
    void LivroRegistroVazioClick();
    // The insert panel for a chosen product (after the product search).
    void AbrePainelInsercao(const QString& mat_id);
    InventarioTela::Filtro FiltroAtual() const;
    bool MesSelecionado(InventarioTela::MesAno& m) const;
    QStringList UltimasLinhasRelatorio() const { return ultimoRelatorio_; }

    char op = 'I';

    QComboBox* cbo;
    QList<QRadioButton*> radO;
    QComboBox* cboP;
    QComboBox* cboT;
    QPushButton* cmdP;
    QLineEdit* edtP;
    QLineEdit* edtPN;
    QLabel* labP;
    QPushButton* cmdI;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QPushButton* cmdF;
    TZorbDBGrid* grd;
    QLineEdit* edtT;
    QCheckBox* chkZero;
    QPushButton* cmdIm;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    QWidget* areaImportacao;
    QPlainTextEdit* m;
    QPushButton* cmdOKImp;
    QPushButton* cmdCIMP;

    QWidget* pan;
    QSpinBox* updM;
    QSpinBox* updA;
    QLineEdit* cboP1;
    QLabel* labP1;
    QLineEdit* edtP1;
    QLineEdit* edtPN1;
    QLineEdit* edtCodigo;
    QLineEdit* edtDe;
    QLineEdit* edtS;
    QLineEdit* edtC;
    QPushButton* cmdOk;
    QPushButton* cmdC;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void LayoutPessoa();
    std::vector<InventarioTela::MesAno> meses_;
    int inv_id_ = 0;
    RegistroLido lida_; // the line the panel alters, as it showed it
    QStringList ultimoRelatorio_;
};

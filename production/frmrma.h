#pragma once
// "Controle de RMA": the repair orders of one state, optionally of one customer, with their exchange
// items; the order panel inserts, changes, shows, confirms and delivers an order (rules in
// production/rma.h); "Prever OS" writes and opens the service order.
#include <QDialog>

#include <array>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSqlQueryModel;
class TZorbDBGrid;

class TfrmRMA : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRMA(QWidget* pai = nullptr);
    ~TfrmRMA() override;

    void FormActivate();
    void AtualizaLista();
    void AtualizaItens();
    void FixaClienteDoRMA();
    void radSClick();
    void DentreTodos1Click();
    void DentreosquetmRMAnoentregue1Click();
    void RMApeloNmero1Click();
    void cmdL_CPClick();
    void grdDblClick();
    void cmdAClick();
    void cmdPClick();
    void InserirRMA1Click();
    void AlterarRMA1Click();
    void ApagarRMA1Click();
    void cmdMatClick();
    void cmdOkClick();
    void cmdCClick();
    void ConfirmarRMA1Click();
    void InformarEntrega1Click();
    void cmdPOSClick();
    void InserirMatparaTrocaemGarantia1Click();
    void rocarporMatDiferente1Click();
    void RemoverTrocaporMatDiferente1Click();
    void RemoverMatSelecionado1Click();
    void RedefinirNSDefeituoso1Click();
    void RedefinirNSSubstituto1Click();
    void LimparNSDefeituoso1Click();
    void LimparNSSubstituto1Click();

    // The current order and item (0 when their list is empty); list sizes.
    int RmaAtual() const;
    int ItemAtual() const;
    int Linhas() const;
    int LinhasItens() const;
    // Puts the order list's cursor on `rma_id` (walking back from the last row).
    void PosicionaRma(int rma_id);
    QChar SituacaoListada() const;

    QPushButton* cmdSC;
    QLineEdit* edtC;
    QLineEdit* edtNC;
    QPushButton* cmdL_CP;
    QPushButton* cmdF;
    QPushButton* cmdO;
    QRadioButton* radA;
    QRadioButton* radC;
    QRadioButton* radE;
    QPushButton* cmdPOS;
    TZorbDBGrid* grd;
    TZorbDBGrid* grdI;
    QWidget* pan;
    QLineEdit* edtCod;
    QLineEdit* edtDH;
    QLineEdit* edtSit;
    QComboBox* cboG;
    QLineEdit* edtMat;
    QPushButton* cmdMat;
    QLineEdit* edtE;
    QLineEdit* edtNS;
    QLineEdit* edtDI;
    QLineEdit* edtDC;
    std::array<QLineEdit*, 7> edtO;
    QLineEdit* edtDH_C;
    QLineEdit* edtDH_E;
    QPushButton* cmdOk;
    QPushButton* cmdC;
    QPushButton* cmdA;
    QPushButton* cmdP;
    QPushButton* cmdFC;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    QMenu* PopupMenu3;
    QAction* InserirRMA1;
    QAction* AlterarRMA1;
    QAction* ApagarRMA1;
    QAction* InserirMatparaTrocaemGarantia1;
    QAction* rocarporMatDiferente1;
    QAction* RemoverTrocaporMatDiferente1;
    QAction* RemoverMatSelecionado1;
    QAction* ConfirmarRMA1;
    QAction* InformarEntrega1;
    QChar op = u' ';

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void MostraOrdem();
    void Editavel(bool dados, bool observacoes);
    void Botoes(bool edicao);
    std::array<QString, 7> Observacoes() const;
    void PosicionaItem(int ir_id);
    bool ChecaCliente();
    std::unique_ptr<QSqlQueryModel> modelo_;
    std::unique_ptr<QSqlQueryModel> itens_;
    bool carregandoItens_ = true;
};

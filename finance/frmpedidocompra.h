#pragma once
// The purchase-order screen "  Ordens de Compra": the orders of one state, the items and receipts of
// the selected one, and the panel that enters or changes an order. The rules are in
// finance/pedidos_compra.h and finance/pedidos_compra_rec.h.
#include "finance/pedidos_compra.h"

#include <QChar>
#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSqlQueryModel;
class QTabWidget;
class TZorbDBGrid;

// The silent critical-stock listing run when the screen opens (the reports install it: it opens a
// listing only when some product lies below its minimum). Returns the one it replaces.
std::function<void()> InstalaEstoqueCriticoOC(std::function<void()> listagem);

class TfrmORCompra : public QDialog {
    Q_OBJECT
public:
    explicit TfrmORCompra(QWidget* pai = nullptr);
    ~TfrmORCompra() override;

    QChar op; // 'I' insert, 'A' change

    // The state letter of the view chosen in the radio group.
    QChar SituacaoVista() const;
    void SelecionaVista(QChar situacao);
    void rgpSituacaoClick();
    // Reopens the list on order `oc_id` (the last row when 0 or not found).
    void LocalizaOrdem(int oc_id);
    void CarregaItens();
    int IdAtual() const;
    int ItemAtual() const;
    int Linhas() const;
    int LinhasItens() const;
    int LinhasRecebimentos() const;

    void cmdInserirClick();
    // "Inserir" with the supplier already chosen.
    void PreparaInsercao(int p_id);
    void cmdAlterarClick();
    void cmdLocalizaFornecedorClick();
    void cmdLocalizaTranspClick();
    void cboFreteChange();
    void cboMoedaChange();
    void cmdInserirParcelaClick();
    void cmdRemoverParcelaClick();
    void cmdConfirmarClick();
    void cmdCancelarClick();
    void cmdApagarClick();
    void cmdInserirItemClick();
    void cmdRemoverItemClick();
    void Aprovar1Click();
    void RemoverAprovacao1Click();
    void Faturar1Click();
    void DefinirTransportadora1Click();
    void DefinirTransportadoraMesmo1Click();
    void RecebimentoParcial1Click();
    void RecebimentoTotal1Click();
    void RemoverRecebimento1Click();
    void OrdemAtual1Click();
    void ListagemFaturadas1Click();
    // The panel as the rules read it.
    PedidosCompra::Cabecalho CabecalhoDoPainel() const;

    QGroupBox* rgpSituacao;
    QButtonGroup* grpSituacao;
    TZorbDBGrid* grdOC;
    QMenu* PopupTransp;
    QAction *DefinirTransportadora1, *DefinirTransportadoraMesmo1;
    QPushButton *cmdInserir, *cmdAlterar, *cmdApagar, *cmdSituacao, *cmdRelatorios, *cmdFechar;
    QMenu *mnuSituacao, *mnuRelatorios, *mnuRecebimento;
    QAction *Aprovar1, *RemoverAprovacao1, *Faturar1, *OrdemAtual1, *ListagemFaturadas1;
    QAction *RecebimentoParcial1, *RecebimentoTotal1, *RemoverRecebimento1;
    QTabWidget* pgcOC;
    TZorbDBGrid* grdItens;
    TZorbDBGrid* grdRec;
    QPushButton *cmdInserirItem, *cmdRemoverItem, *cmdRecebimento;

    // Edit panel.
    QWidget* panEdicao;
    QLineEdit *edtFornecedor, *edtNomeFornecedor, *edtContato, *edtTransportadora, *edtNomeTransp, *edtFrete,
        *edtTaxa, *edtPrazo, *edtLocal, *edtObs;
    QPushButton *cmdLocalizaFornecedor, *cmdLocalizaTransp, *cmdInserirParcela, *cmdRemoverParcela,
        *cmdConfirmar, *cmdCancelar;
    QComboBox *cboFrete, *cboMoeda, *cboModalidade;
    QDateEdit* dtpFaturamento;
    QListWidget* lstParcelas;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void MostraPainel(bool mostra);
    void MostraBotoesParcelas(bool mostra);
    template <typename Metodo> void Protegido(Metodo metodo);
    int idAlterando_ = 0;
    RegistroLido lido_; // that order as "Alterar" read it
    bool ativado_ = false;
    std::unique_ptr<QSqlQueryModel> modelo_, modeloItens_, modeloRec_;
};

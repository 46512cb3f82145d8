#pragma once
// The lot screen: the production lots of one view (pending, reserved, confirmed, cancelled) with their
// filters, the material lines of the selected lot, and the menus from which every lot action starts.
#include "core/moeda.h"
#include "production/lotes.h"

#include <QDialog>
#include <QHash>
#include <QSqlRecord>

class QAction;
class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TfrmTopo;
class TZorbDBGrid;

class TfrmProducao1 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProducao1(QWidget* pai = nullptr);
    ~TfrmProducao1() override;

    // True while the view radio group has the focus.
    bool rad_selecionado = false;
    // An extra condition of the list (customer or document filter); empty for none.
    QString clifil;

    // Reloads the list of the current view and filters, standing on the newest lot; with `itens` it
    // then loads the selected lot's lines.
    void CarregaLotes(bool itens);
    // The lines, notes, document and version of the selected lot.
    void CarregaItens();
    // Shows the lot: its view, the start date fitting it, the list reloaded and the lot selected.
    // False when the lot doesn't exist or the list comes out empty.
    bool LocalizaLote(int lop_id);

    // First activation: the first view with lots, the lines, the columns and the grid's height.
    void FormActivate();
    // The view chosen in the radio group (as the user's click).
    void radVisualizar_LotesClick();
    void cboVChange();
    void radPClick();
    void cmdFecharClick();
    // The filters and the locating of the filter menu.
    void SelecionarumCliente1Click();
    void SelecionarLotesSemDefinicaodeCliente1Click();
    void SelecionarLotespeloNumerodoDocumento1Click();
    void VisualizarTodos1Click();
    void LocalizarLotepeloNumero1Click();
    // The mouse over the lot grid or over the lines.
    void MouseSobreLotes();
    void MouseSobreItens();
    // The lot buttons always, the line buttons while the view lets lines change.
    void MostraPaineis(VisaoLotes visao);

    VisaoLotes Visao() const;
    // Chooses the view without running its click.
    void DefineVisao(VisaoLotes visao);
    int Linhas() const;
    int LinhasItens() const;
    bool ItensCarregados() const { return itensCarregados_; }
    // The number of the selected lot; 0 for an empty list.
    int LoteSelecionado() const;
    // A menu item by its caption (accelerators and doubled ampersands as shown).
    QAction* Item(const QString& caption) const;
    // The radio group's font colour (0x00BBGGRR).
    int CorVisao() const { return corVisao_; }
    // The start date of the "Confirmados" view has the focus.
    bool CboVComFoco() const;

    // Reservation and separation of the materials (production/frmproducao1_reserva.cpp); every action
    // works on the selected lot and line and ends relocating the lot.
    bool LotePermiteReserva();
    // `quantidade` below 0 asks it. False when the guard refused.
    bool ReservaMaterial(bool conferirLote, Moeda quantidade);
    void SeparaMaterial(Moeda quantidade);
    QChar SituacaoReserva();
    QChar SituacaoSeparacao();
    void cmdReservaClick();
    // False (and no menu) for a user without the separation right.
    bool mnuSepPopup();
    void ReservaTodooLote1Click();
    void ReservaQuantidadeTotaldoMatSelecionado1Click();
    void DefinirQuantidadeReservadaTodooLote1Click();
    void DefinirQuantidadeReservadaMatSelecionado1Click();
    void ReservarLotesemSequencia1Click();
    void RemoverReservadoMatSelecionado1Click();
    void RemoverReservadetodooLote1Click();
    void SepararTodooLoteClick();
    void MenuItem7Click();
    void MenuItem8Click();
    void MenuItem9Click();
    void RemoverSeparaodoMateSelecionado1Click();
    void RemoverSeparadetodooLote1Click();

    // Listings, exports and the detailed notes (production/frmproducao1_listagens.cpp).
    void Lotesquenosaram1Click();
    // The lines' grid, under the selected lot; nothing while no lines are loaded.
    void ExportarparaExcel1Click();
    // The lot grid.
    void ExportarparaExcel2Click();
    void MostraObservacoes(QChar tipo, int doc, bool somenteLeitura);

    // Redefinitions of the selected lot (production/frmproducao1_alteracoes.cpp).
    void RedefinirCliente1Click();
    void LimparDefinicaodoCliente1Click();
    void ObservacoesdoLotedeProducao1Click();
    void DefinirNumerodoDocumentoPCP1Click();
    void RedefinirLoteAlpha1Click();
    void RedefinirDatadeValidade1Click();
    void Redefinirobservacoesdasetiquetas1Click();
    void MudarProdutodoLote1Click();
    void AlterarDatadoLote1Click();
    void LimparNmerodoDocumentoPCP1Click();
    void Definircustodoserviounitario1Click();
    void ObservaesExtra1Click();

    // Line actions (production/frmproducao1_linhas.cpp).
    void cmdTrocar_ItemClick();
    void Removertemselecionado1Click();
    void Romovertodosostensdolote1Click();
    void ImportarRequisicao1Click();
    // True when the lines were replaced and the text's serials passed on.
    bool CarregaTextoRequisicao();

    // The stock audits (production/frmproducao1_acoes.cpp).
    void Au1Click();
    void AuditoriaEstoqueNotaSelecionada1Click();
    // F8: the order of the web order system imported into lots.
    void ImportaPedidoWeb();
    void ConferirRotinasWebVesko1Click();

    TfrmTopo* frmTopo;
    QWidget* pan1;
    QPushButton* cmdInserir;
    QPushButton* cmdDefinicaoNS;
    QPushButton* cmdAlterar;
    QPushButton* cmdFechar;
    QPushButton* cmdReserva;
    QPushButton* cmdConfirmar;
    QPushButton* cmdListagens;
    QPushButton* cmdSeparacao;
    QPushButton* cmdCancelar_Apagar;
    // Deleting an open lot has its own button, never in the place where a confirmed lot is cancelled.
    QPushButton* cmdApagar;
    QPushButton* cmdFiltrar_Localizar;
    QGroupBox* radVisualizar_Lotes;
    QButtonGroup* grupoVisualizar;
    QLabel* labLotes;
    QRadioButton* radP;
    QRadioButton* radC;
    QLabel* labV;
    QDateEdit* cboV;
    TZorbDBGrid* grd;
    ModeloListaLotes* queItem;
    QWidget* pan2;
    QLineEdit* edtDoc;
    QLineEdit* edtObs;
    QLineEdit* edtV;
    QLineEdit* edtObs2;
    QTabWidget* pgc;
    QWidget* tsReceita;
    TZorbDBGrid* grdI;
    ModeloItensLote* qR;
    QWidget* pan;
    QPushButton* cmdInserir_Item;
    QPushButton* cmdTrocar_Item;
    QPushButton* cmdRemover_Item;
    QPushButton* cmdCopiar_Estrutura;
    QMenu* mnuReserva;
    QMenu* mnuSeparacao;
    QMenu* mnuDefinicaoNS;
    QMenu* mnuListagens;
    QMenu* mnuAlterar;
    QMenu* mnuFiltrar;
    QMenu* mnuRemoverItem;
    QMenu* mnuCopiarEstrutura;

protected:
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    void MontaMenus();
    void MontaMenusReserva();
    // The lot of another user: asks whether to go on.
    bool LoteDeOutroUsuarioConfirmado();
    // The lot's row again after a change: the list reloaded with lines, the lot selected, the grid focused.
    void ReselecionaLote(int lop_id);
    // The selected lot's row.
    QSqlRecord LoteAtual() const;
    // The selected line (the first when none is current); -1 without lines.
    int LinhaItemAtual() const;
    // The selected lot's quantity as stored.
    Moeda QuantidadeDoLote() const;
    // Relocates the lot and, when `ilp_id` is given, selects that line again.
    void RelocalizaLote(int lop_id, int ilp_id = 0);
    QAction* Acao(QMenu* menu, const QString& caption);
    void Mostra(const QString& caption, bool mostra);
    // The view's colour, controls, menu items and columns.
    void ConfiguraVisao(VisaoLotes visao);
    void ColunasLotes();
    void AlturaGrade();
    void FocaCboV(QDate data);
    void FocaVisualizar();
    void DataCboV(QDate data);
    void Popup(QMenu* menu, QWidget* botao);

    QHash<QString, QAction*> itens_;
    int corVisao_ = 0;
    bool rolagemLigada_ = false;
    bool itensCarregados_ = false;
    bool focoCboV_ = false;
    bool ativado_ = false;
};

#pragma once
// The note screen: the list of quotes, notes and cancelled notes with its filters, and the menus from
// which every action on the selected row starts.
#include "notes/notas_lista.h"

#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QSet>
#include <QStringList>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;
class QWidget;
class TfrmTopo;

// Milliseconds the screen waits after a send before it rereads the list (the authority's two seconds).
extern int EsperaAposEnvioMs;
class TZorbDBGrid;
struct AdministradorAutorizante;

// "Inutilizar Número" with no note chosen: what to choose.
inline const QString MsgInutilizarSemNota = QStringLiteral(
    "Nenhuma nota escolhida. Na lista \"Canceladas\", escolha a NF-e ou NFC-e cujo número deve ser "
    "inutilizado na SEFAZ e use \"Inutilizar Número\" de novo.");

class TfrmNotaS : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNotaS(QWidget* pai = nullptr);
    ~TfrmNotaS() override;

    // The workstation's NFC-e cash point.
    int NCX_ID = 0;
    QString HABILITA_NFCE;
    int NOT_ID_FIL = 0;
    int NOT_NUM_FIL = 0;
    // Handed by the imports to the quote creation.
    int p_id_pedido = 0;
    QString numero_pedido;
    QStringList* str_pedido = nullptr;
    QString str_pedido_not_num;
    QString str_pedido_emissao;
    QString str_pedido_chave;
    QString str_pedido_uf; // an imported document's state of its counterpart

    // Rebuilds the list; a combo box as Sender resets the start date of the list kind.
    void cboChange(QObject* Sender);
    void cboELChange();
    void qGAfterScroll();
    void grdDblClick();
    void FiltrarpeloNmero1Click();
    void FiltrarpeloID1Click();
    void LimparFiltragem1Click();
    void radFCClick();
    void cmdFCClick();
    // A check of item `item` of the list `lista` (clb1, clb2 or clb3) changed.
    void clb1ClickCheck(QListWidget* lista, int item);
    void cmdFilClick();
    void cmdNovoClick();
    void cmdRClick();
    void ExportarparaExcel1Click();

    // Creates a quote for operation `CT` and opens the item editor on it; the new NOT_ID, or -1 when the
    // creation stopped before the key was drawn.
    int CriaNota(int CT, const QString& legenda, bool drawback, const QString& nome_menu, int rotina,
                 const QStringList& lista, const QString& xml_pedido, bool pedido_automatico, int not_id,
                 int not_id_ref, const QString& serie, bool xml_proprio, const QString& protocolo,
                 const QString& protocolo_dh);
    // An operation item of the two submenus, by its name ("m" + code, suffixes read by the CFOP rule).
    void NOVA_NOTA2(QAction* Sender);
    void m217Click();
    void VendaNFCeClick();

    // Opens the current row in the item editor: for consultation when `Sender` is the consultation item
    // (`mnuC`), else for change (a confirmed note is then only consulted).
    void CONSULTAR_ALTERAR(QObject* Sender);
    void mnuEClick();
    void mnuETodosClick();
    // Deletes one quote; `silencioso` skips the question and the message about confirmed notes. True when
    // it was deleted.
    bool ApagaOrcamento(int not_id, bool silencioso);
    // Clears the note lock.
    void DesbloqueiaNota(int not_id);
    // "Transformar em Nota" and "Transformar em Nota Deixando em  TRÂNSITO" on the current note.
    void cmdTNClick();
    void ransformaremNotaDeixandoem1Click();
    // Turns the quote into a note: checks, lock, number and accounts in one transaction, then stock,
    // serials and audit. Ends with cmdTN enabled, also when it stops. `transitoAutorizado`: the
    // administrator who authorized leaving it in transit, recorded by that transaction only.
    void ConfirmaNota(int not_id, bool transito,
                      const AdministradorAutorizante* transitoAutorizado = nullptr);
    void FormActivate();
    void cmdFClick();

    // Automatic orders and replenishment files: the timer's tick (one order at most), the centre's import
    // of the units' requisition files, a unit's file of its last period, the in-transit requisition file
    // (an empty `arquivo`: every exit in transit, saved where the user says; otherwise the notes of the
    // period) and the clearing of old note files on the maker's server.
    void PedAutoTimer();
    void ImportaRessuprimento();
    void EnviaRessuprimento();
    void GeraRequisicaoTransito(const QString& arquivo, const QDateTime& inicio, const QDateTime& fim);
    void ApagaarquivosFTPZORB1Click();
    // A received NF-e XML as a quote (operation 0: from the XML; an empty file: asked; `xml` given: no
    // file). The new quote's id, or -1 with nothing written.
    int ImportaXMLNFe(int operacao, const QString& arquivo, int not_id_ref, bool devolucao,
                      const QStringList& xml);
    // Every XML of a folder imported and confirmed in transit.
    void ImportarLoteXML1Click();
    // Return quotes, confirmed in transit, for notes issued twice.
    void Devolverlotedenotasfiscais1Click();
    // The screen's function keys, seen before its controls; true when consumed.
    bool FormKeyDown(int tecla);

    // Transmission: send, wait, fetch; the fetch and what follows an authorisation.
    void TransmiteNota(int not_id);
    // The confirmation's last step: an issued note is sent at once (switch RegraTransmiteSemPerguntar,
    // an NFC-e, an imported XML) or after the user agrees.
    void OfereceTransmissao(int not_id);
    void BuscaNota(int not_id);
    // What follows an NF-e's authorisation: its XML mailed and passed on.
    void EntregaNFeAutorizada(int not_id);
    void TransmitirNFCesOffPendentes();
    void VerificaStatusNFe(int not_id);
    // From the current row back to the first.
    void IdentificaDenegadas();
    void AlterarparaContingenciaSVC(int not_id);
    void RemoverCertificadoDigital();
    // Undoing a note.
    void CancelarNotaFiscal(int not_id);
    // 0: nothing chosen in the list, which is told with what to choose.
    void InutilizarNumero(int not_id);
    void DescancelarNotaFiscal(int not_id);
    void CartaCorrecao(int not_id);

    // The web order system: a document of `rotina` imported as a new quote ('P' note, 'C' NFC-e), from
    // `endereco` when given (a replenishment file) or by number (0: asked); the new NOT_ID or -1.
    int ImportaDocumentoWebVesko(QChar tipo, int rotina, const QString& endereco, bool automatico,
                                 int numero);
    void EscolheRotinaWebVesko();
    void CadastraClienteWebVesko();
    // The own codes and paid ST of a purchase order whose supplier must be the NF-e's issuer.
    void PedidoCompraWebVesko(const QString& cnpjEmitente, QStringList& codigos, QStringList& stPago);
    // The central product registry: every product changed (empty code) or that one product.
    void AtualizaCadastroMateriais(const QString& mat_id);
    // Reports back to the web order system and uploads.
    void GerarRetornoWebVesko1Click();
    void GerarRetornoWebVeskoMarketplace1Click();
    void UploadNFeWebveskoNFSelecionada1Click();
    void UploadNFeWebvesko1Click();

    // The list's filters as the controls hold them.
    FiltroListaNotas FiltroAtual() const;
    // The check lists at their defaults ("Só em Trânsito" keeps its state).
    void ResetaTipos();
    // The id of the list's current row; 0 for an empty list.
    int NotaSelecionada() const;
    // Rebuilds the list and stands on the note again (searching from the last row).
    bool Reposiciona(int not_id);
    int Linhas() const;
    // A menu item by its caption (accelerators left out).
    QAction* Item(const QString& caption) const;
    QString SelectAtual() const { return selectAtual_; }

    TfrmTopo* frmTopo;
    QPushButton* cmdNovo;
    QPushButton* cmdR;
    QPushButton* cmdTN;
    QPushButton* cmdProd;
    QPushButton* cmdF;
    QComboBox* cbo;
    QComboBox* cboES;
    QComboBox* cboEL;
    QWidget* panD;
    QDateEdit* edtD;
    QLabel* labES;
    QLabel* labCT;
    TZorbDBGrid* grd;
    ModeloListaNotas* qG;
    QPushButton* cmdFil;
    QWidget* panF;
    QButtonGroup* radFC;
    QPushButton* cmdFC;
    QLineEdit* edtFC;
    QLineEdit* edtNFC;
    QLabel* labFC;
    QListWidget* clb1;
    QListWidget* clb2;
    QListWidget* clb3;
    QPushButton* cmdLTO;
    QCheckBox* chbOFF;
    QCheckBox* chbAbrirDanfe;
    QTimer* PedAuto;
    QMenu* PopupMenu1;
    QMenu* mnuRes;
    QMenu* mnuFil;
    QAction* ConsultaSelecionado; // mnuC
    QAction* mnuA;

protected:
    void showEvent(QShowEvent* evento) override;
    bool event(QEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    void MontaMenus();
    // The function keys are looked at before the focused control.
    void InstalaTeclas();
    // The submenus "E N T R A D A" and "S A I D A" with the operation items.
    void MontaMenusOperacoes(QMenu* menu);
    void FormCreate();
    void CaixaDaEstacao();
    // Shows the list kind's items and controls.
    void MenusDaLista(TipoListaNotas tipo);
    void MostraFiltroPessoa(bool mostra);
    void DataInicial(QDate data);
    QAction* Acao(QMenu* menu, const QString& caption);
    void Mostra(const QString& caption, bool mostra);
    bool FiltroPorValor(const QString& pergunta, const QString& invalido, bool porId);

    QHash<QString, QAction*> itens_;
    QString selectAtual_;
    bool ativado_ = false;
    bool pendentesPerguntadas_ = false;
    // Replenishment files whose import failed and order-queue entries with a name that can't be asked
    // for: told once while the screen is open, then passed over by the later ticks.
    QSet<QString> ressuprimentosRecusados_;
    QSet<QString> pedidosInvalidos_;
    // Queued orders whose import failed (its reason told): left in their queue for a later opening, passed
    // over by this one's ticks.
    QSet<QString> pedidosRecusados_;
};

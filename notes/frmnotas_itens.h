#pragma once
// The item editor of one note or quote: the note's context, the opening questions and panels, the
// item grid, the form's keys, the loaders of a new note and the totals. Everything it changes is
// written to the note's rows at once; the screen only shows what the tables hold.
//
// Change mode is the mode in which `cmdNovo` is not hidden; the opener hides it (ModoConsulta) for a
// note that is only consulted.
#include "core/moeda.h"
#include "notes/notas_itens_entrada.h"
#include "notes/notas_itens_totais.h"
#include "shell/autorizacao_administrador.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QAbstractProxyModel;
class TZorbDBGrid;
struct ContextoEntrada;

// An item line carried over from a web order or a received NF-e XML ("M…", fields split at "¿").
struct LinhaItemPedido {
    QString mat_id;
    QString etiquetas; // "|" around them dropped, trimmed
    QString quant;
    QString preco; // thousands points dropped
    QString ipi;
    Moeda baseSt = Moeda(-1);
    Moeda icmsSt = Moeda(-1);
    Moeda aliqIcmsDest;
    Moeda icmsDest;
    Moeda despesa;
    IpiDoDocumento ipiDocumento;      // the received document's base and value of IPI
    Moeda valorDocumento = Moeda(-1); // the received document's vProd of the line; -1 none
    QString stPago;
    QString cfop;
    QString requisicao;
    bool creditoSimples =
        false;                // the ICMS stated is a Simples Nacional supplier's credit (LC 123/2006 art. 23)
    QString cstDocumento;     // the received document's orig and CST of the line; empty none
    Moeda aliqSt = Moeda(-1); // the received document's ST rate of the line; -1 none
    Moeda ipiCusto;           // the part of `despesa` that is the document's IPI taken as cost
    Moeda baseIcms = Moeda(-1); // the received document's ICMS base of the line; -1 none
};
LinhaItemPedido LeLinhaItemPedido(const QString& linha);

// The days of a carried-over instalment: the whole part of (due date - now + 1), the due date at
// midnight and now with its time.
qint64 DiasParcelaPedido(QDate vencimento, const QDateTime& agora);

// The 150-character parts a carried-over message becomes (at most three).
QStringList PartesMensagemPedido(const QString& texto);

class TfrmNotaS_Itens : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNotaS_Itens(QWidget* pai = nullptr);
    ~TfrmNotaS_Itens() override;

    void Set_NotId(int id) { not_id_priv = id; }
    int Get_NotId() const { return not_id_priv; }

    // Note context.
    int NOT_CT = 0;
    QString NOT_TIPO;
    int NOT_MODELO = 55;
    QChar LE;
    int CFOP_ARMAZENADO = 0;
    int FP_ID = 0;
    QString NOT_POSICAO;
    Moeda FP_VARIACAO_PRECO;
    Moeda PRECO;
    Moeda LIMITEDIS;
    bool TEM_DIFERIMENTO = false;
    QChar incid_imp = u'S';
    bool MUDOU_CFOP = false;
    // Given for values changed on the screen (the IPI, the total): the editor's next write records them.
    std::vector<Autorizacao> autorizacoesDaTela;
    QString NOT_USO_DEST; // the buyer's use as read or last written ("" by the CFOP)
    bool not_vinculada = false;
    bool not_carregada_arq = false;
    bool pedidoAutomatico = false;
    int rotina_local = 0;
    QString nome_menu;
    QStringList str_pedido;
    // An import's creation, still open: committed (true) once the document's items are in, undone (false)
    // when the opening stopped halfway, so that the quote, its mark and its items stay together or not at
    // all.
    std::function<void(bool confirma)> fechaCarga;
    bool FPedeSenhaValorAlto = true;
    int ITN_ID_ALTERACAO_ITEM = 0;
    int P_ID = 0;               // the note's person, read on opening
    bool NOT_CANCELADA = false; // cancelled when read on opening: a consulted note is written only so
    // Prepared for the item being entered.
    QString campo_inserindo_item_icms_cst;
    Moeda campo_inserindo_item_icms_rbc;
    Moeda campo_inserindo_item_pis_valor;
    Moeda campo_inserindo_item_cof_valor;
    Moeda campo_inserindo_item_pis_aliq;
    Moeda campo_inserindo_item_cof_aliq;
    int campo_inserindo_item_dii = 0; // the import declaration's item the line comes from
    Moeda mvaSt_Destino = Moeda(-1);
    Moeda aliqSt_Destino = Moeda(-1);
    Moeda baseST_ent = Moeda(-1);
    Moeda IcmsST_ent = Moeda(-1);
    Moeda AIcmsDest_ent;
    Moeda IcmsDest_ent;
    IpiDoDocumento Ipi_ent;
    Moeda vProd_ent = Moeda(-1);     // the received document's vProd of the line being loaded; -1 none
    bool creditoSimples_ent = false; // the line's ICMS stated is a Simples Nacional supplier's credit
    QString cstDocumento_ent;        // the line's ICMS situation as its received document states it
    Moeda aliqSt_ent = Moeda(-1);    // the line's ST rate as its received document states it
    Moeda baseIcms_ent = Moeda(-1);  // the line's ICMS base as its received document states it
    Moeda despesaItem_ent;
    Moeda ipiCusto_ent; // the part of the line's expense that is IPI taken as cost
    QString etiqueta_vesko;
    // Called as the form is freed, so its opener can read back what it needs.
    std::function<void(const TfrmNotaS_Itens&)> AoLiberar;

    // What the note screen does before showing: the context from NOTAS and the header and totals fields.
    void PreparaDaNota(int not_id);
    // The opener's consultation set-up.
    void ModoConsulta();
    bool ModoAlteracao() const;
    // The nature of the operation is typed only while its field has the focus, and only in change mode.
    void edtNoEnter();
    void edtNoExit();

    void FormActivate();
    // "Fechar Nota" (also Esc): settles the note and closes; a refusal keeps the editor open.
    void cmdFClick();
    // The closing without the form's closing; false when it was refused.
    bool FechaNota();
    // The totals of a note without items asked one by one into their fields, the note total and the
    // nature of the operation; false when a value was refused or a prompt cancelled (then the fields are as
    // before).
    bool PedeTotaisSemItens();
    void reject() override;
    void AbreItens(int not_id);
    void LimpaCamposItem();
    void cmdNovoClick();
    void CalculaTotais(bool SoImpostos, bool RecalculaIcms, bool RecalculaPisCofins);
    void RecalculaIcmsItens(int not_id);
    void CarregaItensDI();
    void CarregaItensPedido();
    // The pending creation committed or undone (fechaCarga); when nothing of it stayed, the editor closes.
    void FechaCarga(bool confirma);
    // A line typed, not loaded from a document: no document's ST, ICMS, IPI nor value of the line.
    void EsqueceValoresDoDocumento();

    // The form's key preview; true when the key was consumed.
    bool TeclaForm(int tecla, Qt::KeyboardModifiers modificadores, const QString& texto);
    void TeclaF12();
    void TeclaF7();
    void TeclaTotalProduto();
    void LoteProducao();

    // Per-note dialogs.
    void cmdPagClick();
    void cmdTClick();
    void cmdRefClick();
    void cmdDestinatarioClick();
    void BitBtn8Click();

    // Item entry: the product look-up (Enter on the code) and the insertion (Enter on the price).
    void ProcuraProduto();
    void InsereItem();
    void cmdLClick();
    void QuantidadeEnter();
    void AtualizaTotalLinha();
    void cmdFIClick();
    void cmdFreClick();
    void edtBCICMSChange();
    void edtVIPIChange();
    // The note and company as item entry reads them.
    ContextoEntrada ContextoDaEntrada() const;
    // Grosses every item's price up by its ICMS, after a load that took cost prices.
    void EmbuteIcmsItens(int not_id);

    // The grid.
    int Linhas() const;
    int LinhaAtual() const;
    // The text shown in row `linha` under the column titled `titulo`.
    QString TextoGrade(int linha, const QString& titulo) const;
    QStringList TitulosGrade() const;

    // The totals panel as its fields hold it.
    TotaisNota TotaisDaTela() const;

    // Header panel.
    QFrame* pan1;
    QLabel* labCT;
    QLineEdit* edtD;
    QLineEdit* edtN;
    QLineEdit* edtNo;
    QLineEdit* edtCFOP;
    QLineEdit* edtFP;
    QLineEdit* edtPes;
    QLineEdit* edtNC;
    QLineEdit* edtUF;
    QLineEdit* edtIE;
    QLineEdit* edtCD;
    QLineEdit* edtEnt;
    // "Uso do Destinatário": by the CFOP, resale or industrialisation, use, consumption or fixed assets
    // (NOTAS.NOT_USO_DEST); hidden on an NFC-e.
    QLabel* labUsoDest;
    QComboBox* cboUsoDest;
    QPushButton* cmdF;
    QPushButton* cmdTC;
    QPushButton* cmdPag;
    QPushButton* cmdDestinatario;
    // Item panel.
    QFrame* panItens;
    QLineEdit* edtM;
    QComboBox* edtDm;
    QLineEdit* edtQ;
    QLineEdit* edtP;
    QLineEdit* edtVT;
    QLineEdit* edtAliqIPI;
    QLineEdit* edtDespesaI;
    QLineEdit* edtStPago;
    QLineEdit* edtLote;
    QCheckBox* chbTiraIPI;
    QLabel* labF;
    QComboBox* cboF;
    QPushButton* cmdL;
    QPushButton* cmdII;
    QPushButton* BitBtn3;
    QPushButton* cmdA;
    QPushButton* cmdRI;
    QPushButton* cmdFI;
    // Totals panel.
    QFrame* panT;
    QLineEdit* edtBCICMS;
    QLineEdit* edtVICMS;
    QLineEdit* edtBC_S;
    QLineEdit* edtV_S;
    QLineEdit* edtPis;
    QLineEdit* edtCof;
    QLineEdit* edtVP;
    QLineEdit* edtDesc;
    QLineEdit* edtF;
    QLineEdit* edtS;
    QLineEdit* edtDes;
    QLineEdit* edtII;
    QLineEdit* edtVIPI;
    QLineEdit* edtVN;
    QLineEdit* edtIC;
    QLineEdit* edtO;
    QLineEdit* edtDE;
    QGroupBox* panDI;
    QLineEdit* edtDI;
    QLineEdit* edtDDI;
    QPushButton* cmdDesc;
    QPushButton* cmdFre;
    QPushButton* cmdS;
    QPushButton* cmdD;
    QPushButton* cmdIPI;
    QPushButton* cmdVT;
    // Options panel.
    QFrame* panO;
    QPushButton* cmdNovo;
    QPushButton* cmdT;
    QPushButton* BitBtn8;
    QPushButton* cmdRef;
    QPushButton* cmdTransito;
    QPushButton* cmdDE;
    QGroupBox* radVC;
    TZorbDBGrid* grd;
    // Grid menu entries shown by the opening.
    QAction* DefinirItemProduzido;
    QAction* AlternarIndustrializado;
    QAction* AlterarNotaSemItem;
    QAction* AlteracoesIcms;
    QAction* InformarIpiDevolvido;

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaCabecalho();
    void MontaItens();
    void MontaTotais();
    void MontaOpcoes();
    void Liga(QPushButton* botao, void (TfrmNotaS_Itens::*acao)());
    void PerguntaFinalidade();
    void PerguntaIncidencia(int quantItens, const QString& serie);
    int ColunaDoTitulo(const QString& titulo) const;
    void LigaEntrada();
    bool TeclaEntrada(QObject* objeto, int tecla);
    int pkProduto_ = 0; // the product of the last look-up

    int not_id_priv = 0;
    bool aberto_ = false;
    std::unique_ptr<QSqlQueryModel> q_;
    std::unique_ptr<QAbstractProxyModel> formato_;
};

// What the note screen learns back from the editor once it is closed.
struct RetornoEditorItens {
    int resultado = -1;
    bool mudouCfop = false; // the list is reopened on the note
};

// Opens the item editor of a note modally through the form opener, set up as the note screen does it:
// consultation mode when `consulta`, the note's context, header and totals from its row, then
// `contexto` for what only the opener knows (rotina_local, pedidoAutomatico, nome_menu, str_pedido).
RetornoEditorItens AbreEditorItens(int not_id, bool consulta, const QString& titulo = {},
                                   const std::function<void(TfrmNotaS_Itens&)>& contexto = {});

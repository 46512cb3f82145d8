#pragma once
// The accounts screen "Contas a Pagar" / "Contas a Receber" (one kind per instance, field `pr`): the list
// with its status, person and title filters and order, and the details of one account with its
// additions, discounts and write-offs. Entry, write-offs and reports are reached from its buttons.
#include "finance/baixas.h"
#include "finance/conta_entrada.h"
#include "finance/contas_pr.h"

#include <QChar>
#include <QDialog>
#include <QString>

#include <memory>

class QAction;
class QDateEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSqlQueryModel;
class QTabWidget;
class TZorbDBGrid;
class TpanContaEntrada;
class TpanContasPorData;

class TfrmContaPR : public QDialog {
    Q_OBJECT
    // Set by the navigation tree before the screen shows: "P" or "R".
    Q_PROPERTY(QString pr READ LePr WRITE DefinePr)
public:
    explicit TfrmContaPR(QWidget* pai = nullptr);
    ~TfrmContaPR() override;

    QChar pr = u'R';
    QChar op;
    QChar cav_rel;
    const QString Tabela = QStringLiteral("CONTA_PR");
    const QString chave_primaria = QStringLiteral("cpr_ID");
    const QString campo_ordem = QStringLiteral("cpr_historico");
    QString filtragem_num;
    int filtragem_pessoa = 0;

    QString LePr() const { return QString(pr); }
    void DefinePr(const QString& valor);

    void FormActivate();
    void FiltraContas();
    void CarregaAdicionaisBaixas();
    void chlSituacaoClick();
    void rdbCanceladasClick();
    void cmdFiltrarPessoaClick();
    void cmdFiltrarNumClick();
    void cmdAcessarClick();
    void cmdFecharDetalhesClick();
    void ExportarParaExcelClick();

    // Entry, change, cancellation, additions and discounts (finance/frmcontapr_entrada.cpp).
    void cmdNovoClick();      // "Inserir": the panel, then the person and cost-centre searches
    void PreparaInsercao();   // "Inserir" without the searches
    void cmdModificarClick(); // "Alterar"
    void cmdPClick();
    void cmdCCClick();
    void BitBtn6Click();
    void cmdCClick();      // "Cancelar" of the panel
    void cmdOkClick();     // "Confirmar"
    void cmdApagarClick(); // "Cancelar" / "Descancelar" of the list
    void cmdIAClick(bool desconto);
    void DivideParcelas();
    // The panel's boxes as the entry rules read them.
    ContaEntrada::Entrada EntradaDoPainel() const;
    // Rebuilds the list with the cursor on account `id`.
    void LocalizaConta(int id);

    // Write-offs of the details' "Baixas" tab (finance/frmcontapr_baixas.cpp).
    void BitBtn3Click(); // "Cadastrar Baixa"
    void BitBtn2Click(); // "Descontar Título"
    void BitBtn4Click(); // "Cadastrar Estorno"
    // Confirms row `cb_id`: the day and the cash box asked, then the rules of finance/baixas.h.
    void ConfirmaBaixa(int cb_id);
    void ConfirmarBaixa1Click();
    void CancelarBaixa1Click();
    void Apagarregistroextornado1Click();
    void ExportarparaExcel1Click();
    // The CB_ID of the write-offs grid's current row; 0 for none.
    int BaixaAtual() const;

    // The cash flow and the totals per person of the "Relatórios" menu (finance/fluxo_caixa.h).
    void FluxodeCaixa1Click();
    void otaisemAbertoporPessoa1Click();
    void otaisBaixadasporPessoa1Click();
    // The by-date listings and their filter panel (finance/contas_por_data_painel.cpp).
    void ContasemAbertoeParciaisporData1Click();
    void ContasBaixadaseDescontadasporData1Click();
    void BitBtn1Click(); // "Confirmar" of the filter panel
    void BitBtn5Click(); // "Cancelar" of the filter panel

    // The filter as the panel's boxes stand.
    ContasPR::FiltroContas Filtro() const;
    int Linhas() const;
    int LinhasAdicionais() const;
    int LinhasBaixas() const;
    // Column `campo` of row `linha` of the list.
    QVariant Valor(int linha, const QString& campo) const;
    // The grid's text of that cell.
    QString TextoCelula(int linha, const QString& campo) const;
    void Seleciona(int linha);
    // The current row's CPR_ID; 0 for none.
    int IdAtual() const;

    // List panel.
    QWidget* panL;
    QListWidget* chlSituacao;
    QRadioButton* rdbCanceladas;
    QComboBox* cboOrdem;
    QDateEdit* dtpApartir;
    QPushButton* cmdAcessar;
    QPushButton* cmdInserir;
    QPushButton* cmdAlterar;
    QPushButton* cmdCancelar;
    QPushButton* cmdRelatorios;
    QMenu* mnuRelatorios;
    QPushButton* cmdFiltrarPessoa;
    QPushButton* cmdFiltrarNum;
    QPushButton* cmdFechar;
    TZorbDBGrid* grd;
    QMenu* PopupMenu1;

    // Details panel.
    QWidget* panD;
    QLabel* labAcessando;
    QLineEdit *edtPessoa, *edtLancamento, *edtUsuarioLanc, *edtCentroCusto, *edtContaContabil, *edtHistorico,
        *edtVencimento, *edtValorOriginal, *edtAcresDesc, *edtValorTotal, *edtValorAberto, *edtValorBaixado,
        *edtDataBaixa, *edtIdNota, *edtNumNota, *edtDataNota, *edtParcela, *edtDataCancel, *edtUsuarioCanc,
        *edtObsCanc;
    QTabWidget* pgcDetalhes;
    TZorbDBGrid* grdAD;
    TZorbDBGrid* grdBaixas;
    QPushButton *cmdInserirAcrescimo, *cmdInserirDesconto, *cmdCadastrarBaixa, *cmdDescontarTitulo,
        *cmdCadastrarEstorno, *cmdFecharD;
    QMenu* PopupBaixas;
    QAction *ConfirmarBaixa1, *CancelarBaixa1, *Apagarregistroextornado1, *ExportarparaExcel1;

    // Entry panel.
    TpanContaEntrada* pan;
    // Filter panel of the by-date listings.
    TpanContasPorData* panF = nullptr;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void MostraDetalhes();
    void ArrumaColunas();
    void CriaEntrada();
    void FechaEntrada();
    void CriaBaixas();
    void CriaRelatoriosPorData();
    // After a write-off action: the letter checked in the filter, the list rebuilt on the account and
    // the details refilled.
    void VoltaAConta(int cpr_id, QChar situacao);
    // The day of a confirmation and its cash box, asked; false when abandoned (or no box is active, told).
    bool PedeDiaECaixa(QDate& data, int& cx_id);
    // For a new row, before anything is written: `pergunta` ("Deseja confirmar essa baixa agora?"), then
    // the day and the box.
    Baixas::ConfirmacaoAgora PerguntaConfirmaAgora(const QString& pergunta);
    // After a new row: the grid, or the account when it was confirmed.
    void AposCadastro(int cpr_id, const Baixas::ResultadoCadastro& r);
    int idAlterando_ = 0;
    bool inicioAjustado_ = false;
    template <typename Metodo> void Protegido(Metodo metodo);
    std::unique_ptr<QSqlQueryModel> modelo_;
    std::unique_ptr<QSqlQueryModel> modeloAD_;
    std::unique_ptr<QSqlQueryModel> modeloBaixas_;
};

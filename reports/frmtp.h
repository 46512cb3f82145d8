#pragma once
// The product table screen "Tabela de Produtos": every active product with its available balance, its
// committed quantities and its balances in the other stock places, the product search, the price
// editor, the product registry and the "Listagens" menu. The grid's rules and model are in
// reports/tabela_produtos.h; the listings are methods of the screen, one file per group.
#include <QDialog>
#include <QStringList>

#include <memory>

class QAction;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class TfrmTopo;
class TZorbDBGrid;
class ModeloTabelaProdutos;

// The reply of the web system checked and stripped of "INICIO" and "FIM"; false after telling the user
// (with `endereco`, when given, in the message).
bool ConfereRespostaWebVesko(QStringList& linhas, const QString& endereco);

class TfrmTP : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTP(QWidget* pai = nullptr);
    ~TfrmTP() override;

    void FormActivate();
    void radOClick();
    // A type checked or unchecked (`item` its row in the checklist).
    void cboTP1ClickCheck(int item);
    void cmdConsClick();
    void cmdRCClick();
    void CadastrodoProduto1Click();
    void DetalharReserva1Click();
    void cmdLClick();

    // The type condition of the checklist.
    QString FiltroTiposProduto() const;
    // The price editor on `codigo`, stepping through `codigos`.
    void AbrePreco(const QString& codigo, const QStringList& codigos);

    // The listings of the "Listagens" menu.
    void SaldoEstoqueNormal1Click();
    void SaldoEstoqueNormalemCSV1Click();
    // The single-place listing; the place comes from the name of the item clicked.
    void SaldoEstoqueNoConforme1Click(const QString& componente);
    void SaldoEstoqueNormalCustoMdio1Click();
    void SaldoEstoqueNormalPreodeVenda1Click();
    void SaldoConferncia1Click();
    void SaldoEstoqueTotal1Click();
    void ConsolidaodeReservaseCompras1Click();
    void SaldodeMatComEstoqueCrtico1Click();
    void PCP1Click();
    void ListagemMateriaisPendentes1Click();
    void ListagemdeMasemMovimentao1Click();
    void ListagemdeOrigensDivergentes1Click();
    void SugestoCompras1Click();
    void ListagemMatInativo1Click();
    void ListagemMatEstoqueX1Click();
    void Listagem1Click();
    void Fichas1Click();
    void Inventrio1Click();
    void InventrioPeloFluxodeEstoque1Click();
    void InventrioporTempodeEstoque1Click();
    void xxxxx1Click();
    void ComparativodesaldoWebvesko1Click();
    void ComparativopedidosWebvesko1Click();
    // The goods of the exit notes the user names as in transit (one company only): codes, quantities
    // and the lines describing the notes.
    void NotasEmTransito(QStringList& codigos, QStringList& quantidades, QStringList& notas);

    // The grid: its rows, the current row, the code of a row.
    int Linhas() const;
    int LinhaAtual() const;
    void Seleciona(int linha);
    QString CodigoDaLinha(int linha) const;
    // Stands the grid on the row of `codigo` (trimmed): found by its position in the database when the
    // grid is ordered by code (`porPosicao`), else by going through the rows; no row when not listed.
    void SelecionaCodigo(const QString& codigo, bool porPosicao);
    ModeloTabelaProdutos* Modelo() const { return modelo_.get(); }
    // A menu item by its component name.
    QAction* ItemMenu(const QString& nome) const;
    bool PorDescricao() const;

    TfrmTopo* frmTopo1;
    TZorbDBGrid* grd;
    QRadioButton *radOCodigo, *radODescricao;
    QListWidget* cboTP1;
    QPushButton *cmdCons, *cmdRC, *cmdL, *cmdF;
    QMenu* mnuListagem1;
    QMenu* mnuGrade;

private:
    void CarregaGrade(bool recarregaReservado);
    // The listing of the single place `est_id` (2, 3, 4, 5, 6, 7, 9 or 999).
    void SaldoUmEstoque(int est_id);
    void SaldoCustoOuPreco(bool preco);
    QAction* Item(QMenu* menu, const char* nome, const QString& caption, void (TfrmTP::*metodo)());
    template <typename Metodo> void Protegido(Metodo metodo);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    std::unique_ptr<ModeloTabelaProdutos> modelo_;
    bool marcando_ = false;
};

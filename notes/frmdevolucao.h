#pragma once
// The items of the note a return gives back, each with what is left to return and the quantity the user
// returns of it; confirming fills the return with them in the proportion returned (notes/devolucao_nota.h).
#include <QDialog>

struct NotaDevolvida;
class QLabel;
class QPushButton;
class QTableWidget;
class TfrmTopo;

class TfrmDevolucaoItens : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDevolucaoItens(QWidget* pai = nullptr);

    // Lists the items of the returned note as the return `devolucao` finds them (LeNotaDevolvida).
    void Prepara(int devolucao, const NotaDevolvida& nota);
    // Reads the typed quantities and fills the return; closes on success.
    void cmdConfirmarClick();

    // The columns of grd.
    enum Coluna { ColCodigo, ColDescricao, ColQuantidade, ColDevolvida, ColRestante, ColDevolver, ColPreco };

    TfrmTopo* frmTopo;
    QLabel* labNota;
    QTableWidget* grd;
    QPushButton* cmdConfirmar;
    QPushButton* cmdCancelar;

private:
    int devolucao_ = 0;
    int devolvida_ = 0;
    QList<int> itens_; // ITN_ID of each row
};

// The note `devolucao` is a return still a quote: the items of the notes it names may still be taken.
bool DevolucaoEmOrcamento(int devolucao);
// After the user names the note a return refers to (`devolvida`, a note of the company's database): on a
// return still a quote, offers its items to be returned. Nothing for any other note.
void OfereceItensDevolvidos(int devolucao, int devolvida);

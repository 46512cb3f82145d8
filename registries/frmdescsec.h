#pragma once
// Secondary descriptions of a product (MATERIAIS_DESCRICOES): alternative texts under which it is sold.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class TfrmTopo;
class TZorbDBGrid;

class TfrmDescSec : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDescSec(QWidget* pai = nullptr);
    ~TfrmDescSec() override;

    // Reads the list of the product in edtCodigo, on its last row.
    void grade();
    void cmdSelecionarClick();
    void cmdInserirClick();
    void cmdRemoverClick();
    void cmdFecharClick();

    int Linhas() const;
    // MDE_DESCRICAO of every row, in the list's order.
    QStringList Descricoes() const;
    int LinhaAtual() const;
    void PosicionaLinha(int linha);

    TfrmTopo* frmTopo;
    QLineEdit* edtCodigo;
    QLineEdit* edtDe;
    QPushButton* cmdSelecionar;
    TZorbDBGrid* grd;
    QPushButton* cmdInserir;
    QPushButton* cmdRemover;
    QPushButton* cmdFechar;

private:
    template <typename Metodo> void Protegido(Metodo metodo);
    std::unique_ptr<QSqlQueryModel> modelo_;
};

// Opens the screen on product `mat_id` (code and description in its boxes, its list read).
void DescricoesSecundarias(const QString& mat_id, const QString& descricao);

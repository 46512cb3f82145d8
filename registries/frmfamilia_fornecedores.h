#pragma once
// The links between product families and the suppliers who sell them (FMAT_FOR), seen by family or by
// supplier, and their listing.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSqlQueryModel;
class TfrmTopo;
class TZorbDBGrid;

// The lines of the listing of every link: by family (suppliers under each family) or by supplier.
QStringList LinhasListagemFamiliaFornecedor(bool porFornecedor);

class TfrmFor_Fm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFor_Fm(QWidget* pai = nullptr);
    ~TfrmFor_Fm() override;

    // "Visualizar por:": false Família, true Fornecedor.
    bool PorFornecedor() const;
    void DefinePorFornecedor(bool porFornecedor);

    void rdgVisualizarClick();
    void cmdSelecionarClick();
    void cmdInserirClick();
    void cmdRemoverClick();
    void cmdListagemClick();
    void cmdFecharClick();

    // Reads the grid for the code in edtCodigo.
    void LeGrade();
    int Linhas() const;
    // The codes (`cod`) of the grid, in its order.
    QList<int> Codigos() const;
    void PosicionaLinha(int linha);

    TfrmTopo* frmTopo;
    QRadioButton* rdbFamilia;
    QRadioButton* rdbFornecedor;
    QPushButton* cmdSelecionar;
    QLabel* labCodigo;
    QLineEdit* edtCodigo;
    QLineEdit* edtNome;
    TZorbDBGrid* grd;
    QPushButton* cmdInserir;
    QPushButton* cmdRemover;
    QPushButton* cmdListagem;
    QPushButton* cmdFechar;

private:
    template <typename Metodo> void Protegido(Metodo metodo);
    std::unique_ptr<QSqlQueryModel> modelo_;
};

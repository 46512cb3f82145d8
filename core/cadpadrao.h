#pragma once
// The generic screen of a small code table of two columns, a key and a description: list, insert and
// change. Units of measure, payment forms, material groups and SPED services use it.
#include <QDialog>
#include <QStringList>

#include <memory>

class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QWidget;
class TfrmTopo;
class TZorbDBGrid;

class TfrmCadPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCadPadrao(QWidget* pai = nullptr);
    ~TfrmCadPadrao() override;

    QString tab;
    QString ord;
    QStringList cam;
    QStringList ncam;
    QStringList tip;
    QStringList maxl;
    // 'I' inserting, 'A' changing, null while browsing.
    QChar op;

    // Reads the table again (done once when the screen opens).
    void FormActivate();
    void cmdInserirClick();
    void cmdAlterarClick();
    void cmdConfirmarClick();
    void cmdCancelarClick();
    void cmdFecharClick();

    // The key and the trimmed description of the current row; empty without one.
    QString ChaveAtual() const;
    QString DescricaoAtual() const;
    int Linhas() const;

    TfrmTopo* frmTopo;
    QWidget* panB;
    QPushButton* cmdInserir;
    QPushButton* cmdAlterar;
    QPushButton* cmdFechar;
    TZorbDBGrid* grd;
    QWidget* pan;
    QLineEdit* edtC;
    QLineEdit* edtN;
    QPushButton* cmdConfirmar;
    QPushButton* cmdCancelar;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Reabre();
    void MostraEdicao(bool mostra);
    QString ValorAtual(int coluna) const;
    template <typename Metodo> void Protegido(Metodo metodo);
    std::unique_ptr<QSqlQueryModel> modelo_;
    bool aberto_ = false;
    // The description of the row being changed, as the list showed it.
    QString descricaoLida_;
};

// Checks the arguments (one message and nothing more when they are wrong), then shows the screen
// modally. The lists give, per column (key first), its name, caption, kind ("INTEGER" or "STRING")
// and maximum length.
void CadastroPadrao(const QString& tabela, const QString& titulo, const QString& ordem,
                    const QStringList& campos, const QStringList& nomes, const QStringList& tipos,
                    const QStringList& tamanhos);

// The message for wrong arguments; empty when they are right.
QString ErroArgumentosCadastroPadrao(const QString& tabela, const QString& titulo, const QStringList& campos,
                                     const QStringList& nomes, const QStringList& tipos,
                                     const QStringList& tamanhos);

// The screen for each table that uses it.
void CadastroGrupos();
void CadastroFormasPagamento();
void CadastroUnidades();
void CadastroServicosSped();

#pragma once
// The registry of cash boxes "Cadastro de Caixas": the list of every box, active or not, and the panel
// that inserts or changes one (rules in finance/caixas.h). Boxes are never deleted.
#include "core/reivindica_registro.h"

#include <QChar>
#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QWidget;
class TZorbDBGrid;

class TfrmCaixa : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCaixa(QWidget* pai = nullptr);
    ~TfrmCaixa() override;

    QChar op;           // 'I' inserting, 'A' changing
    int cx_id = 0;      // the box being changed
    RegistroLido lido_; // that box as "Alterar" read it

    void FormActivate();
    void cmdInserirClick();
    void cmdAlterarClick();
    void cmdConfirmarClick();
    void cmdCancelarClick();
    void AtualizaPaineis();

    int Linhas() const;
    QVariant Valor(int linha, const QString& campo) const;
    QString TextoCelula(int linha, const QString& campo) const;
    void Seleciona(int linha);
    int LinhaAtual() const;

    TZorbDBGrid* grd;
    QWidget* panBotoes;
    QPushButton *cmdInserir, *cmdAlterar, *cmdFechar;
    QWidget* pan;
    QLineEdit* edtCodigo;
    QComboBox* cboTipo;
    QComboBox* cboSituacao;
    QLineEdit* edtNome;
    QWidget* panBanco;
    QLineEdit *edtBanco, *edtAgencia, *edtConta;
    QCheckBox *chkMinimo, *chkMaximo;
    QLineEdit *edtMinimo, *edtMaximo;
    QPushButton *cmdConfirmar, *cmdCancelar;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void AbreLista(int posicionaEm);
    void MostraPainel(bool mostra);
    template <typename Metodo> void Protegido(Metodo metodo);
    std::unique_ptr<QSqlQueryModel> modelo_;
};

#pragma once
// The units a user of type 2 may work in: the company's establishments (SPED_0140) taken by their tax
// id into USUARIO_UNIDADE. Opened with the user's code as its caption.
#include "shell/usuarios_regras.h"

#include <QDialog>

#include <memory>

class QLabel;
class RegistroLido;
class QPushButton;
class QSqlQueryModel;
class TfrmTopo;
class TZorbDBGrid;

// Establishment `speId` becomes a unit of user `usuId`, keyed by the column's generator: the new key, or 0
// after telling the user why (the establishment has no tax id, it is already the user's, the write failed).
int AdicionaUnidadeUsuario(int usuId, int speId);
// The unit as read removed; false, after the message, when it was changed or deleted meanwhile.
bool RemoveUnidadeUsuario(const RegistroLido& lido);

class TfrmUsuUnidade : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUsuUnidade(QWidget* pai = nullptr);
    ~TfrmUsuUnidade() override;

    BuscaDoisCampos Localiza = BuscaPadrao();

    // The user whose units are listed; read from the caption when the screen opens.
    int usuId = 0;
    void Carrega(int usuario);

    void cmdAdicionarClick();
    void cmdRemoverClick();
    // UU_ID of the current row; 0 for none.
    int UnidadeSelecionada() const;
    // The current row moves to unit `uuId` (the first row when it isn't listed).
    void PosicionaUnidade(int uuId);

    TfrmTopo* frmTopo;
    QLabel* labUsuario;
    TZorbDBGrid* grd;
    QPushButton* cmdAdicionar;
    QPushButton* cmdRemover;
    QPushButton* cmdFechar;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void LeLista();

    std::unique_ptr<QSqlQueryModel> modelo_;
    bool carregado_ = false;
};

#pragma once
// The users screen: users of USUARIO with their name, login, password, active flag and type, and
// their 75 rights as a check list whose entry k is right k of Direitos. Only administrators write.
#include "shell/usuarios_regras.h"

#include <QDialog>
#include <QVariant>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSqlQueryModel;
class QStackedWidget;
class TfrmTopo;
class TLabeledComboBox;
class TZorbDBGrid;

class TfrmUsu : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUsu(QWidget* pai = nullptr);
    ~TfrmUsu() override;

    BuscaDoisCampos Localiza = BuscaPadrao();

    // 'I' while a new user is typed, 'A' while one is changed, null while browsing.
    QChar op;

    // List panel.
    void cmdInserirClick();
    void cmdAlterarClick();
    void cmdAcessoClick();
    void cmdLocalizarClick();
    void cmdUnidadesClick();
    // Reads the list again with the filter chosen.
    void LeLista();
    // USU_ID of the current row; 0 for none.
    int UsuarioSelecionado() const;
    // The current row moves to user `id`, or to the last row when the list doesn't hold it.
    void PosicionaUsuario(int id);

    // Data panel.
    void cmdConfirmarClick();
    void cmdCancelarClick();
    // What the panel holds, as it would be stored.
    DadosUsuario DadosDoPainel() const;

    // Rights panel.
    void cmdMarcarClick();
    void cmdDesmarcarClick();
    void cmdCopiarClick();
    void cmdConfirmarAClick();
    void cmdCancelarAClick();
    MarcasDireitos MarcasDaLista() const;
    void AplicaMarcas(const MarcasDireitos& marcas);
    // The user whose rights the panel shows.
    int usuarioA = 0;

    TfrmTopo* frmTopo;
    QStackedWidget* paginas;
    QWidget* corpo;
    TZorbDBGrid* grd;
    QPushButton* cmdLocalizar;
    QPushButton* cmdUnidades;

    QWidget* panLista;
    QPushButton* cmdInserir;
    QPushButton* cmdAlterar;
    QPushButton* cmdAcesso;
    QPushButton* cmdFechar;
    TLabeledComboBox* cboF;

    QWidget* pan;
    QLineEdit* edtCodigo;
    QLineEdit* edtNome;
    QLineEdit* edtLogin;
    QLineEdit* edtSenha;
    QLineEdit* edtConfirma;
    TLabeledComboBox* cboAtivo;
    TLabeledComboBox* cboTipo;
    QPushButton* cmdConfirmar;
    QPushButton* cmdCancelar;

    QWidget* panA;
    QLabel* labA;
    QListWidget* rclA;
    QPushButton* cmdMarcar;
    QPushButton* cmdDesmarcar;
    QPushButton* cmdCopiar;
    QPushButton* cmdConfirmarA;
    QPushButton* cmdCancelarA;

protected:
    // Esc leaves the open panel before it leaves the screen.
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void MontaLista();
    void MontaDados();
    void MontaDireitos();
    void AbreDados(QChar operacao);
    void FechaDados();
    void MostraDireitos(bool mostra);
    void FocaCampo(CampoUsuario campo);
    void LinhaMudou();
    QVariant ValorAtual(const char* coluna) const;
    // Runs a handler so that an abandoned operation or a failed read ends there.
    template <typename Metodo> void Protegido(Metodo metodo);

    std::unique_ptr<QSqlQueryModel> modelo_;
    // The user being changed and the rights being marked, as read: what a save claims.
    UsuarioLido lido_;
    MarcasDireitos direitosLidos_{};
};

#pragma once
// The persons registry (CLIENTE): customers, suppliers, carriers and salespeople, Brazilian natural and
// legal persons and foreign ones. Every write goes through TTab_CLIENTE::Insert_Update; the screen makes
// its own checks first, in a fixed order, one message each with the focus on the box at fault.
#include <QDate>
#include <QDialog>
#include <QHash>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class TfrmTopo;
class TLabeledComboBox;

class TfrmPessoa : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPessoa(QWidget* pai = nullptr);
    ~TfrmPessoa() override;

    // 'X' nothing shown, 'C' a person shown, 'I' a new person being typed, 'A' a shown one being changed.
    QChar acao = u'X';
    // The person the next load shows; 0 asks the person search.
    int cli_consulta = 0;
    // Keys of the active persons by name, from the last search: "Anterior" and "Próximo".
    QStringList prox_ant;

    void FormActivate();
    void cmdConsClick();
    void cmdNovo1Click();
    void cmdModificar1Click();
    void cmdOk1Click();
    void cmdC1Click();
    void cmdAClick();
    void cmdPClick();
    void cmdVClick();
    void cmdLVClick();
    void cmdFClick();
    void radFJEClick();
    void edtInsertCpfCnpjChange();
    void cmdInsertOkClick();
    void cmdInsertCancelaClick();
    void cboPaisChange();
    void cboUFChange();
    void mnuInformacoesBancariasClick();
    void mnuHistoricoOcorrenciasClick();
    void mnuListagemClick();
    void mnuListagemmanutenoClick();
    void mnuManutenoTelefonesClick();

    // False when the search was abandoned or turned into a registration.
    bool CarregaPessoa();
    // True when the person was written; a refusal has shown its message and left everything typed.
    bool GravaPessoa();
    void AjustaTela();
    void LimpaCampos();
    void BloqueiaCampos();
    void LiberaCampos();

    // 0 "Pessoa Física", 1 "Pessoa Jurídica", 2 "Estrangeiro".
    int OpcaoFJE() const;
    void DefineOpcaoFJE(int opcao);
    // "Revendedor" chosen.
    bool Revendedor() const;
    void DefineRevendedor(bool revendedor);

    TfrmTopo* frmTopo;
    QWidget* panBot;
    QPushButton* cmdCons;
    QPushButton* cmdNovo1;
    QPushButton* cmdModificar1;
    QPushButton* cmdO;
    QPushButton* cmdF;
    QMenu* mnu;

    QWidget* panForm1;
    QLineEdit* edtCodigo;
    QLineEdit* edtPessoa;
    QLineEdit* edtNome;
    QLineEdit* edtA;
    QLabel* labCpfCnpj;
    QLineEdit* edtCpfCnpj;
    QLineEdit* edtIE;
    QLineEdit* edtIM;
    QLineEdit* edtEndereco;
    QLineEdit* edtNum;
    QLineEdit* edtComplem;
    QLineEdit* edtBairro;
    QWidget* panUF;
    QComboBox* cboUF;
    QWidget* panCidade;
    QComboBox* cboCidade;
    QLineEdit* edtCod_Cidade;
    QLineEdit* edtCep;
    QWidget* panPais;
    QComboBox* cboPais;
    QLineEdit* edtCod_Pais;
    QLineEdit* edtTelDDD;
    QLineEdit* edtTel;
    QLineEdit* edtFaxDDD;
    QLineEdit* edtFax;
    QLineEdit* edtCelDDD;
    QLineEdit* edtCel;
    QLineEdit* edtContato;
    QLineEdit* edtEmail;
    TLabeledComboBox* cboT;
    TLabeledComboBox* cboCF;
    TLabeledComboBox* cboV;
    TLabeledComboBox* cboAtivo;
    // Who withholds PIS/COFINS at source when paying the company: "(não informada)", then the table of
    // taxrules/retencao_fonte.h in its order.
    TLabeledComboBox* cboNatRet;
    QLineEdit* edtV;
    QLineEdit* edtNV;
    QPushButton* cmdV;
    QPushButton* cmdLV;
    QLineEdit* edtCV;
    QLineEdit* edtLC;
    QLineEdit* edtPD;
    QWidget* panD;
    QGroupBox* radD;
    QRadioButton* radDConsumidor;
    QRadioButton* radDRevendedor;
    QLabel* labDT_ABER;
    QWidget* panDT_ABER;
    QDateEdit* cboDT_ABER;
    // What `cboDT_ABER` holds, shown blank, while no birth date is known.
    static inline const QDate SemNascimento{1900, 1, 1};
    QWidget* panDT_CAD;
    QDateEdit* cboDT_CAD;
    QLabel* labUsuC;
    QLabel* labUsuA;
    QLabel* img;
    QLabel* panI;
    QPushButton* cmdA;
    QPushButton* cmdP;
    QPushButton* cmdOk1;
    QPushButton* cmdC1;

    QWidget* panInsert;
    QGroupBox* radFJE;
    QRadioButton* radFJEOpcoes[3];
    QLabel* labInsertCpfCnpj;
    QLineEdit* edtInsertCpfCnpj;
    QPushButton* cmdInsertOk;
    QPushButton* cmdInsertCancela;

signals:
    // A new person written here: a search that opened the registry goes on with it.
    void PessoaCadastrada(int p_id);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void MontaTela();
    void LigaEventos();
    QWidget* Rotulado(const QString& rotulo, QWidget* controle, QLabel** label = nullptr);
    void PreencheUFs();
    void PreenchePaisesEstrangeiros();
    void SelecionaTexto(QComboBox* lista, const QString& texto);
    QString TextoPais() const;
    QString TextoUF() const;
    void VaiPara(int passo);
    void Recusa(const QString& mensagem, QWidget* foco);
    // Shows or hides a control with its caption.
    void Mostra(QWidget* controle, bool mostra);
    void SomenteLeitura(QWidget* controle, bool somenteLeitura);
    template <typename Metodo> void Protegido(Metodo metodo);
    QList<QWidget*> controlesDados_;
    QHash<QWidget*, QWidget*> caixas_;
    bool ativado_ = false;
    bool preenchendo_ = false;
    // The VERSAO_REGISTRO of the person last loaded, which its save claims.
    int versaoLida_ = 0;
    // The nature of withholding the person was loaded with, as stored (a code outside the list too), and
    // the item it showed: a save that finds the list untouched leaves the stored one as it is.
    QString natRetGuardada_;
    int natRetMostrada_ = 0;
};

// Registration on the spot, for a screen whose person search answered 'C': right 2, then the registry
// opens on its insert panel. The key of the person saved there; 0 when none was or without the right.
// The program installs it as the person search's register button (core/localiza.h).
int CadastroPessoaNaHora();

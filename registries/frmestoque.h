#pragma once
// The product registry (MATERIAIS): consult, step through the codes, insert and change one product at
// a time, with the pickers of the form and the side menu "Outras...". Other screens open it to show one
// product (Mat_Consulta + cmdConsClick) or to register one on the spot (cmdNovo1Click + SoCadastrar).
#include "core/moeda.h"
#include "core/numerosdatas.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;
class QWidget;
class TfrmTopo;

// Names of the per-company switches of this screen (ZORB_INSTALACAO.INI, [Interruptores]).
inline const QString InterruptorSerieAlfa = QStringLiteral("SerieProdutosAlfa");
inline const QString InterruptorPlanilhaParceiro = QStringLiteral("PlanilhaParceiro");
inline const QString InterruptorCadastroUmComputador = QStringLiteral("CadastroProdutoUmComputador");
inline const QString InterruptorSemIPISaida = QStringLiteral("SemIPISaida");

// Installation data beside the switches, section [Produtos]: the one computer that may register
// products, and the partner of the two partner-sheet items.
struct DadosParceiro {
    QString Nome;
    QString PrefixoFamilia; // two letters and a hyphen
    std::vector<int> FamiliasAcabados;
    QString Armazem;
};
DadosParceiro LeDadosParceiro();

// The unit of a product saved without one: sold by the piece.
inline const QString UnidadePadrao = QStringLiteral("PC");
// A stored unit as the screen takes it: trimmed, in capitals, the default for none.
QString UnidadeDoProduto(const QVariant& guardada);

// An insert that lost its code to another workstation between the check and the write.
inline const QString MsgCodigoOutraEstacao = QStringLiteral(
    "Esse código foi cadastrado em outra estação enquanto este produto era preenchido. Defina outro código.");
QString ComputadorCadastroProdutos();

// The coupon tax code of a position of cboST, and the position of a code (-1 for an unknown one). The
// codes are those the state rules give, whatever the date, and the ones only a user picks.
QString CodigoST_CF(int posicao);
int PosicaoST_CF(const QString& codigo);
// cboST's captions, in the codes' positions.
QStringList LegendasST_CF();
// A number typed on the screen as every typed value is read (LeValorDigitado); false when it is none.
bool LeMoedaTela(const QString& texto, Moeda& valor);
// The minimum stock typed: a quantity of 0 or more with up to four decimals (goods sold by weight), or
// empty for none (`vazio`); false when it is neither.
bool LeEstoqueMinimo(const QString& texto, Moeda& minimo, bool& vazio);
// NCM prefix of recorded media, where the software choice matters.
bool NcmDeMidia(const QString& ncm);

class TZorbQuery;

class TfrmEstoque : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEstoque(QWidget* pai = nullptr);
    ~TfrmEstoque() override;

    // For tests of two workstations: `acao` runs once, right after the next product is read to be shown.
    static void AposLerProduto(std::function<void()> acao);

    // ' ' nothing shown, 'C' consulted, 'I' inserting, 'A' changing.
    QChar acao = u' ';
    int gm_id = 0;
    int fm_id = 0;
    int fab_id = 0;
    // 'S' when another screen opened the form only to register or show one product.
    QChar SoCadastrar = u'N';
    // Code the next consult shows without asking; emptied by that consult.
    QString Mat_Consulta;

    bool consultar();
    bool inserir();
    bool alterar();
    bool ValidaProduto();
    void LimpaCampos();
    void Desabilita(bool Value);
    QString CodigoST_CF() const;

    void FormActivate();
    void cmdConsClick();
    void cmdNovo1Click();
    void cmdModificar1Click();
    void cmdOk1Click();
    void cmdC1Click();
    void cmdFClick();
    void cmdAClick();
    void cmdPClick();
    void cmdOClick();
    void cboTPClick();
    void cboNSChange();
    void edtNCMChange();
    void cmdUClick();
    void cmdFamClick();
    void cmdGMClick();
    void cmdFabClick();
    void cmdNCMClick();
    void cmdST_intClick();
    void cmdST_foraClick();
    void cmdST_exClick();

    // "Outras..."
    void FamliasdeProdutos1Click();
    void Componentes1Click();
    void GruposdeMateriais1Click();
    void DescriesSecundrias1Click();
    void PlanilhaParceiro1Click();
    void PlanilhaParceiroCadastro1Click();
    void VerificatributaoSergipe1Click();
    void VerificamovimentaaoSergipe1Click();
    void VerificatributaoBahia1Click();

    // New-product tax fields by state and CONFIG.PRO_COM_REDUCAO.
    void DefaultsTributarios();
    // Save-time rules shared by insert and change.
    void BaseBahiaNaGravacao(bool naAlteracao);
    // MAT_EH_SOFTWARE to store: "S" or empty for null.
    QString SoftwareNaGravacao();
    // Goods the company makes ("PRODUTO INDUSTRIALIZADO", or entered by production).
    bool ProdutoDoEstabelecimento() const;

    TfrmTopo* frmTopo;
    QPushButton* cmdCons;
    QPushButton* cmdNovo1;
    QPushButton* cmdModificar1;
    QPushButton* cmdO;
    QPushButton* cmdF;
    QPushButton* cmdOk1;
    QPushButton* cmdC1;
    QWidget* panForm1;
    QLineEdit* edtF;
    QPushButton* cmdFam;
    QLineEdit* edtCodigo;
    QWidget* panTP;
    QComboBox* cboTP;
    QWidget* panTi;
    QComboBox* cboTI;
    QLineEdit* edtDe;
    QLineEdit* edtU;
    QPushButton* cmdU;
    QWidget* panA;
    QComboBox* cboA;
    QTabWidget* pg;
    QWidget* pag1;
    QWidget* pag2;
    QWidget* pag3;
    QPushButton* cmdA;
    QPushButton* cmdP;
    // pag1
    QLineEdit* edtNCM;
    QPushButton* cmdNCM;
    QLineEdit* edtDescNcm;
    QWidget* panSoftware;
    QComboBox* cboSoftware;
    QWidget* panNS;
    QComboBox* cboNS;
    QWidget* panRNS;
    QComboBox* cboRNS;
    QLabel* labRNS;
    QLineEdit* edtDeG;
    QLineEdit* edtPN;
    QLineEdit* edtDeCF;
    QLineEdit* edtMsgNf;
    QLineEdit* edtFci;
    QLineEdit* edtCest;
    QLineEdit* edtFab;
    QPushButton* cmdFab;
    // pag2
    QWidget* panO;
    QComboBox* cboO;
    QLineEdit* edtIPI;
    QWidget* panPPB;
    QComboBox* cboPPB;
    QWidget* panFundo;
    QComboBox* cboFundo;
    QWidget* panPisCofins;
    QComboBox* cboPisCofins; // the items of SituacoesPisCofinsProduto, in their order
    QLineEdit* edtNatRec;
    QWidget* panPB;
    QCheckBox* chkPB;
    QLabel* labCST;
    QLineEdit* edtSt_int;
    QPushButton* cmdST_int;
    QLineEdit* edtSt_fora;
    QPushButton* cmdST_fora;
    QLineEdit* edtSt_ex;
    QPushButton* cmdST_ex;
    QLineEdit* edtBC_int;
    QLineEdit* edtBC_fora;
    QLineEdit* edtBC_ex;
    QLineEdit* edtMva_int;
    QLineEdit* edtMva_fora;
    QLineEdit* edtIEST;
    QWidget* panST;
    QComboBox* cboST;
    QLineEdit* edtUT;
    QLineEdit* edtUTF;
    // pag3
    QLineEdit* edtQT_CX;
    QLineEdit* edtMin;
    QLineEdit* edtEAN;
    QWidget* panLP;
    QComboBox* cboLP;
    QLineEdit* edtPeso;
    QLineEdit* edtL;
    QLineEdit* edtGM;
    QPushButton* cmdGM;
    QLineEdit* edtObs;
    QLabel* labUsuC;
    QLabel* labUsuA;
    // "Outras..."
    QMenu* mnu;
    QAction* FamliasdeProdutos1;
    QAction* Componentes1;
    QAction* GruposdeMateriais1;
    QAction* DescriesSecundrias1;
    QAction* VerificatributaoSergipe1;
    QAction* VerificamovimentaaoSergipe1;
    QAction* VerificatributaoBahia1;
    QAction* PlanilhaParceiro1;
    QAction* PlanilhaParceiroCadastro1;

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    void FormCreate();
    void Liga();
    template <typename Metodo> void Protegido(Metodo metodo);
    // Refusal with the focus on the control at fault (and its page brought to the front).
    bool Recusa(const QString& mensagem, QWidget* foco, QWidget* pagina = nullptr);
    bool PodeCadastrar();
    void Pinta(QWidget* w, bool prata);
    void SomenteLeitura(QLineEdit* e, bool somente);
    void MostraPickers(bool mostra);
    void MostraPickersST(bool mostra);
    // While the product is edited, a row's margin (MVA) can be typed when its code calls for one (tax
    // substitution charged here: 10, 30, 70, or 201 to 203 in the Simples), and only then.
    void MargensPelosCodigos();
    void PosicionaRNS(bool visivel);
    void EscolheST(QLineEdit* codigo, QLineEdit* base, QLineEdit* margem, bool exterior);
    void ConsultaCodigo(const QString& codigo);
    QString LeMatNS() const;
    QString LeRepetNS() const;
    // Each saved column and its value as the screen would write it now.
    std::vector<std::pair<QString, QString>> ColunasDaTela(const QString& software) const;
    // "S" when the screen marks a medium's NCM as software, as it was read and as the user leaves it.
    QString SoftwareDaTela() const;
    // MAT_FUNDO_POBREZA as SQL from the fund combo.
    QString MarcaFundo() const;
    // MAT_CST_PIS_COFINS from its combo; empty: the operation's.
    QString CstPisCofinsDaTela() const;
    // MAT_NAT_REC as SQL: kept only with a situation of the goods.
    QString NaturezaReceitaDaTela() const;
    // The product as shown: the screen's value of each column and the stored value it was shown from.
    // `mostrado`: the reading the screen was filled from; none after an insert (read again).
    void GuardaLido(const TZorbQuery* mostrado = nullptr);
    QMap<QString, QString> telaLida_;
    QMap<QString, QVariant> valorLido_;
    bool ativado_ = false;
    // Combo boxes with the panels that enable them.
    std::vector<std::pair<QWidget*, QWidget*>> paineis_;
    // Each of those combos' choice on the screen as opened: a new product starts from it, not from the
    // product shown before.
    std::vector<std::pair<QComboBox*, int>> escolhasIniciais_;
};

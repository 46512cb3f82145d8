#pragma once
// "Declarações de Importação": one import declaration at a time with its header, its additions and the
// items of the current addition, and the value calculation. The rules are those of
// stock/declaracoes_importacao.h and stock/declaracoes_importacao_calculo.h; the handlers read the
// widgets, ask the user and call them.
#include "core/moeda.h"
#include "core/reivindica_registro.h"

#include <QDialog>
#include <QString>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TZorbDBGrid;
namespace DI {
struct CamposDI;
}

class TfrmDI_BD : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDI_BD(QWidget* pai = nullptr);

    void FormActivate();
    void Button4Click();
    void cmdNovaClick();
    void cmdSClick();
    void cmdIAClick();
    void cmdIIClick();
    void cmdAClick();
    void cmdCVClick();
    void cmdFClick();
    // Esc and the window's close leave the screen as "Fechar" does.
    void reject() override;
    void edtDIChange();
    void Alterarfornecedor1Click();
    void Alterarvalores1Click();
    void Removeradioselecionada1Click();
    void ZerarIPIdetodaaDI1Click();
    void MenuItem1Click();
    void MenuItem4Click();
    void Alterarcdigodotemselecionado1Click();
    // Imports and the calculation spreadsheet (stock/frmdi_bd_importacao.cpp).
    void ImportarDInovo1Click();
    void GerarPlanilhodaDIparapreenchimento1Click();
    void GerarPlanilhodaDIparapreenchimento2Click();
    void entaridentificarcdigospeladescrio1Click();
    void cmdRClick();
    // the clearance and the addition's data the import's NF-e states
    void cmdSDClick();
    void DadosNFeAdicaoClick();
    // The extract's lines imported; false when nothing was (blank or malformed text).
    bool ImportaTextoDI(const QStringList& texto);
    // The sheet written to / read from `arquivo`.
    bool GravaPlanilha(const QString& arquivo);
    bool ImportaPlanilha(const QString& arquivo);

    // Loads the declaration `id` into the screen.
    void CarregaDI(int id);
    int DIAtual() const { return di_id; }
    QChar Situacao() const { return SITUACAO; }
    // Keys of the selected addition and item; 0 without one.
    int AdicaoAtual() const;
    int ItemAtual() const;
    // Puts the grids on this addition / item.
    void SelecionaAdicao(int ad_id);
    void SelecionaItem(int dii_id);

    QPushButton* Button4;
    QPushButton* cmdNova;
    QPushButton* cmdS;
    QPushButton* cmdIA;
    QPushButton* cmdII;
    QPushButton* cmdA;
    QPushButton* cmdCV;
    QPushButton* cmdR;
    QPushButton* cmdF;
    QLineEdit* edtDI;
    QDateEdit* edtD;
    QLineEdit* edtP;
    QLineEdit* edtF;
    QLineEdit* edtS;
    QLineEdit* edtV;
    QLineEdit* edtPis;
    QLineEdit* edtCof;
    QLineEdit* edtC;
    QLineEdit* edtCap;
    QLineEdit* edtSis;
    QLineEdit* edtRP;
    QLineEdit* edtVP;
    QLineEdit* edtIPI;
    QLineEdit* edtVT;
    QLineEdit* edtLD;  // place of clearance
    QLineEdit* edtUFD; // its state
    QDateEdit* edtDD;  // its date
    QComboBox* cboVia; // route of transport
    QLineEdit* edtAFRMM;
    QComboBox* cboInter; // form of import
    QLineEdit* edtCnpjA; // acquirer or orderer on a third party's behalf
    QLineEdit* edtUFA;
    QPushButton* cmdSD;
    QAction* DadosNFeAdicao1;
    QMenu* popNFe; // the addition's NF-e data on a calculated declaration
    QLabel* labI;
    TZorbDBGrid* grdA;
    TZorbDBGrid* grdI;
    QMenu* popA;
    QAction* Alterarfornecedor1;
    QAction* Alterarvalores1;
    QAction* Removeradioselecionada1;
    QMenu* popI;
    QAction* MenuItem1;
    QAction* MenuItem4;
    QAction* Alterarcdigodotemselecionado1;
    QAction* ZerarIPIdetodaaDI1;
    QPushButton* ImportarDInovo1;
    QAction* GerarPlanilhodaDIparapreenchimento1;
    QAction* GerarPlanilhodaDIparapreenchimento2;
    QAction* entaridentificarcdigospeladescrio1;

private:
    template <typename Metodo> void Protegido(Metodo metodo);
    void AjustaSituacao();
    void AbreAdicoes();
    void AbreItens();
    void CarregaInicial();
    QString CampoAdicao(const QString& campo) const;
    QString CampoItem(const QString& campo) const;
    // The person search for the exporter; 0 when cancelled or after the registry was opened.
    int EscolheExportador(int atual, bool cadastro);
    // Asks the values of an addition (weight, rates, PIS and COFINS); false when cancelled or refused.
    bool PedeValoresAdicao(bool comNCM, Moeda pesoInicial, Moeda iiInicial, Moeda ipiInicial,
                           Moeda cofinsInicial);

    // The header fields as typed.
    DI::CamposDI CamposDaTela() const;
    // The screen again after a write refused: the declaration as it now stands.
    void Recarrega();

    int di_id = 0;
    // The declaration's row as the header fields show it: its save and its removal claim it.
    RegistroLido lida_;
    QChar SITUACAO = u'A';
    bool carregando_ = false;
    // the clearance typed and not yet saved (it has a button of its own)
    bool desembaracoAlterado_ = false;
    // Saves the clearance as typed; false when refused (told).
    bool SalvaDesembaracoDaTela();
    // The values, then the clearance, typed and not saved are asked for before the DI is left; false to
    // stay on it (a refusal told).
    bool ConfirmaSaidaDaDI();
    // The acquirer's fields only for an import on behalf of another.
    void AjustaAdquirente();
    // The values PedeValoresAdicao read.
    struct {
        int ncm = 0;
        Moeda peso, ii, ipi, pis, cofins, pisAliq, cofinsAliq;
    } valores_;
};

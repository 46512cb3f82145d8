#pragma once
// "Notas Fiscais de Serviço": the service documents register with its items, the entry panel and the
// NFS-e import (rules in taxbooks/servicos_sped.h and taxbooks/nfse_importacao.h).
#include "core/reivindica_registro.h"

#include <QChar>
#include <QDialog>

#include <memory>

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSqlQueryModel;
class TZorbDBGrid;

class TfrmServico : public QDialog {
    Q_OBJECT
public:
    explicit TfrmServico(QWidget* pai = nullptr);
    ~TfrmServico() override;

    void FormActivate();
    void AtualizaLista();
    void CarregaItens();
    void Button2Click();       // "Inserir"
    void Button1Click();       // "Alterar"
    void cmdOkClick();         // "Ok"
    void cmdCancClick();       // "Cancelar"
    void ApagarClick();        // "Apagar"
    void cmdLancarItemClick(); // "Lançar Ítem"
    void Button5Click();       // "Remover Ítem"
    void Button6Click();       // "Informar Notas TI"
    void cmdRetClick();        // "Informar Retenções"
    void radOClick();          // "Operação"
    void cmdImpClick();        // "Importar"

    int Linhas() const;
    int IdSelecionado() const;
    int ItemSelecionado() const;
    // Makes the document of `spe_id` the current one.
    void Seleciona(int spe_id);

    QChar IA = u'I';

    TZorbDBGrid* grdLista;
    TZorbDBGrid* grdItens;
    QPushButton* cmdImp;
    QPushButton* Button2;
    QPushButton* Button1;
    QPushButton* Apagar;
    QPushButton* cmdLancarItem;
    QPushButton* Button5;
    QPushButton* cmdRet;
    QPushButton* Button6;
    QPushButton* cmdFechar;
    QButtonGroup* radV; // "Visualizar": 0 Todas, 1 Contratações, 2 Prestações
    QDateEdit* edtV;    // "Visualizar a partir de"

    QWidget* pan;
    QLineEdit* edtCli;
    QLabel* labCli;
    QLineEdit* edtNum;
    QLineEdit* edtChave;
    QDateEdit* edtDD;
    QDateEdit* edtDE;
    QLineEdit* edtVT;
    QLineEdit* edtIss;
    QLineEdit* edtPis;
    QLineEdit* edtCof;
    QLineEdit* edtCsll;
    QButtonGroup* radO; // 0 contracting, 1 provision
    QButtonGroup* radS; // 0 regular, 1 cancelled
    QButtonGroup* radP; // 0 cash, 1 on term, 2 no payment
    QGroupBox* grpC;
    QButtonGroup* radC; // 0 yes, 1 no
    QButtonGroup* radT; // 0 yes, 1 no
    QPushButton* cmdOk;
    QPushButton* cmdCanc;
    QWidget* lista;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    bool EscolhePessoa();
    void MostraPainel();
    void MostraLista();
    std::unique_ptr<QSqlQueryModel> q;
    std::unique_ptr<QSqlQueryModel> qItens;
    int editando_ = 0;
    RegistroLido lido_; // the document being changed, as "Alterar" read it
};

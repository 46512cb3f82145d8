#pragma once
// "Números de Série": the serials a note or a production lot moves, entered material by material as
// ranges, single serials, a pasted list or a list handed over by the caller. The rules behind the entry
// fields are in production/serie_entrada_regras.h; what is entered stays pending until the document is
// confirmed or withdrawn.
//
// Opened by TdmoB::DefineNS1, or by name ("TfrmNSerie1") through the form opener: a caller that can't
// include this header sets the dynamic properties "not_id", "lop_id" (int), "ns_sit_i", "ns_sit_f",
// "ent_sai" (one-letter texts), "soconsulta" (bool) and "ns_lote" (QStringList) before it shows.
#include "production/serie_entrada_regras.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class TfrmNSerie1 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNSerie1(QWidget* pai = nullptr);

    // The document, its materials and the list for automatic processing, before the screen shows.
    void Prepara(const DocumentoNS& documento, std::vector<MaterialNS> materiais, const QStringList& lista);

    void FormActivate();
    void MostraMaterial();
    void AtualizaLista();
    void cmdProxClick();
    void Button2Click();
    void edtIEnter();
    void edtFEnter();
    void cmdCClick();
    void cmdASClick();
    void cmdATClick();
    void Timer1Timer();

    const DocumentoNS& Documento() const { return doc; }
    const MaterialNS& MaterialAtual() const { return mat_ns[indexMat]; }
    int Falta() const;

    QLabel* labES;
    QLabel* labM;
    QLineEdit* edtM;
    QLineEdit* edtDM;
    QPushButton* Button2;
    QPushButton* cmdProx;
    QLineEdit* edtQT;
    QLineEdit* edtQI;
    QLineEdit* edtQF;
    QLineEdit* edtI;
    QLineEdit* edtF;
    QLabel* labF;
    QPushButton* cmdC;
    QGroupBox* radE;
    QRadioButton* radSelecionado;
    QRadioButton* radTodos;
    QPushButton* cmdAS;
    QPushButton* cmdAT;
    QPushButton* cmdF;
    QListWidget* lbxM;
    QPlainTextEdit* m;
    QTimer* Timer1;

    int indexMat = 0;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void PreparaDasPropriedades();
    void Aplica(DestinoCampos destino);
    void AvancaSeCompleto();
    void RemoveLinha(int linha);
    // Submits the memo's lines one by one.
    void ProcessaMemo();

    DocumentoNS doc;
    std::vector<MaterialNS> mat_ns;
    QStringList ns_lote;
    QStringList ns_lote_mat;
    bool preparado_ = false;
    bool ativado_ = false;
};

namespace TdmoB {

// Lists the serial-controlled materials of the note `not_id_l` or the lot `lop_id_l` and, when any asks
// for serials, shows the serial entry. `ns__situacao_i` blank for an entry, the situation an exit
// requires otherwise; `ns__situacao_f` the situation written; `Ent_Sai_l` 'E' or 'S'. `ns_lote_l`: a list
// processed without the user: "R" and serials as text, "C" and component serials, "P" and product
// serials.
void DefineNS1(int not_id_l, int lop_id_l, QChar ns__situacao_i, QChar ns__situacao_f, QChar Ent_Sai_l,
               bool soconsulta, const QStringList& ns_lote_l = {});

// The lot screen's "Definição de Números de Série dos Produtos": a lot neither confirmed nor below one
// unit gets the entry of its products, in stock at once for a lot of virtual possession.
void DefineNSLote(int lop_id);

} // namespace TdmoB

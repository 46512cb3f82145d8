#pragma once
// The ICMS tax-situation picker: origin (Tabela A) and taxation (Tabela B), with the base and MVA
// prompts the taxation calls for and the CFOP compatibility check. The caller sets the public fields,
// shows the screen modally and reads them back.
#include "core/moeda.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;
class TfrmTopo;

// The entries of the two lists.
QStringList OrigensCST();
QStringList TributacoesCST(bool simples);

// The normal taxation code that rules a Simples Nacional code (CSOSN) for the prompts and the CFOP
// check: "101" works as "00", "201" as "10", "900" as "90"…; a normal code is its own. Empty when
// unknown.
QString TributacaoEquivalente(const QString& codigo);

// The message when taxation `codigo` can't go with `cfop` (purchases under substitution 1403/2403
// refuse fully taxed codes); empty when they fit.
QString IncompatibilidadeCFOP(const QString& cst, const QString& codigo, int cfop);

// The words for an ICMS base percentage above the whole value.
inline const QString MensagemBaseAcimaDeCem =
    QStringLiteral("O percentual de Base de Cálculo do ICMS não pode passar de 100%.");

class TfrmCST : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCST(QWidget* pai = nullptr);

    // On entry the current code (origin digit and taxation code); on return the chosen one, empty when
    // cancelled. With Simples the code keeps the CSOSN's three digits (origin + 3).
    QString CST;
    // Percentages; negative on entry: not asked.
    Moeda BC;
    Moeda MVA;
    int CFOP = 0;
    bool Simples = false;

    // Fills Tabela B and pre-selects the entries of CST (done when the screen shows).
    void FormShow();
    void cmdSelecionarClick();
    void cmdCancelarClick();

    TfrmTopo* frmTopo;
    QListWidget* lbxA;
    QListWidget* lbxB;
    QPushButton* cmdSelecionar;
    QPushButton* cmdCancelar;

protected:
    void showEvent(QShowEvent* evento) override;
    void reject() override;

private:
    template <typename Metodo> void Protegido(Metodo metodo);
    // Whether base and MVA are asked is fixed by their sign at opening, not by a stopped attempt.
    bool perguntaBC_ = true;
    bool perguntaMVA_ = true;
};

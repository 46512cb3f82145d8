#pragma once
// "Números de Série - Amarração": which component and manufacturer serials went into each product serial
// of a lot, one slot per unit of each bindable component (rules in production/serie_amarracao.h), and
// the product labels.
//
// Opened by name ("TfrmNSerieA1") with the dynamic properties "lop_id" (int) and "TLIMITADA" ("S"
// limited, "N" full) set before it shows. The lot screen hands over the lot it already read (Usa); opened
// otherwise, the screen reads the lot itself and closes at once when there is nothing to bind (or after
// the structure message).
#include "production/serie_amarracao.h"

#include <QDialog>
#include <QMap>

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TfrmNSerieA1 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNSerieA1(QWidget* pai = nullptr);

    // Reads the lot and fills the fields; false when the screen has nothing to show.
    bool Prepara(int lop_id, const QString& limitada);
    // Takes a lot already read by SerieAmarracao::Prepara.
    void Usa(const SerieAmarracao::Amarracao& lido, const QString& limitada);
    void FormActivate();
    void AtualizaProduto();
    void lbxClick();
    void edtCEnter();
    void cmdASClick(bool perguntar = true);
    void cmdATClick();
    void cmdPriClick();
    void cmdAntClick();
    void cmdProxClick();
    void cmdUltClick();
    void LocalizarProduto1Click();
    void LocalizarComponente1Click();
    void LocalizarProdutoIncompleto1Click();
    void DefinirSequencia1Click();
    void BitBtn4Click();
    void cmdLClick();
    void cmdEClick();

    int Atual() const; // the selected slot, -1 without one
    void Seleciona(int linha);

    SerieAmarracao::Amarracao a;
    QStringList& nsp_id_list = a.nsp_id_list;
    QString TLIMITADA = QStringLiteral("N");
    int indexNSP = 0;

    QLineEdit* edtM;
    QLineEdit* edtDM;
    QLineEdit* edtL;
    QLineEdit* edtP;
    QLineEdit* edtMC;
    QLineEdit* edtDMC;
    QLineEdit* edtC;
    QListWidget* lbx;
    QPushButton* cmdPri;
    QPushButton* cmdAnt;
    QPushButton* cmdProx;
    QPushButton* cmdUlt;
    QPushButton* cmdL;
    QPushButton* cmdAT;
    QPushButton* cmdAS;
    QPushButton* cmdE;
    QPushButton* cmdF;
    QPlainTextEdit* m;
    QPushButton* BitBtn4;
    QMenu* PopupMenu1;
    QTimer* timF;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void MostraLista();
    void MostraProduto(int indice);
    bool PedeNS(qint64& ns);
    bool ativado_ = false;
};

// The label parameters of product serial `nsp_id` of the lot, as the label layout takes them; `ean` is
// the product's bar code.
QMap<QString, QString> ParametrosEtiqueta(int lop_id, const QString& nsp_id, const QString& descricao,
                                          const QString& ean);
// Writes the label to c:\tempzorb\etiqueta<nsp_id>.pdf; its path, empty when it could not be written.
QString GravaEtiqueta(const QMap<QString, QString>& parametros);

#pragma once
// The tax detail of one note item (ICMS, ICMS-ST, IPI, PIS, COFINS): each button beside a field asks a
// new value, recomputes on screen what depends on it and writes the item's changed columns together
// with the note's totals; if the totals can't follow, the item is put back as it was.
#include "core/moeda.h"
#include "shell/autorizacao_administrador.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QGroupBox;
class TransacaoBanco;

class TfrmNotaS_Itens_it : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNotaS_Itens_it(QWidget* pai = nullptr);

    // Set by the opener before showing.
    int itn = 0;
    QString UF;
    int CT = 0;
    QString NOT_TIPO_LOCAL;
    bool TEM_DIFERIMENTO = false;
    QChar incid_imp = u'S';
    QChar LanEmi;
    bool isento = false;
    bool consumidorFinal = false; // the IPI enters the ICMS base (taxrules/consumidor_final.h)
    bool so_consulta = false;
    // The administrator's authorization that opened a consulted note's item: its first write records it.
    std::optional<Autorizacao> autorizacaoConsulta;
    bool ba_para_ba = false;
    // The note's header totals after each stored change; by default recomputed from the note's row
    // keeping the items' ICMS. A throw undoes the item's change.
    std::function<void()> RecalculaTotais;
    // The opener's claim of the note, first in each change's transaction (the editor's: the quote it
    // holds, or the consulted note as it read it).
    std::function<void(TransacaoBanco&)> ReivindicaNota;

    // The read-only fields and the context above from the item's row, its product and its note.
    void CarregaItem(int itn_id);

    void FormActivate();
    void AjustaVisibilidade();

    // Value buttons.
    void cmdICMS_RBCClick();
    void cmdICMS_BCClick();
    void cmdICMS_AliqClick();
    void cmdICMS_BC_STClick();
    void cmdICMS_Aliq_STClick();
    void cmdICMS_Valor_STClick();
    void cmdIPI_BCClick();
    void cmdIPI_AliqClick();
    void cmdPIS_BCClick();
    void cmdCOF_BCClick();
    void cmdCof_AliqClick();
    // Code buttons.
    void cmdCSTClick();
    void cmdIPI_CSTClick();
    // The IPI's legal enquadramento code, checked against the range of the item's CST.
    void cmdIPI_EnqClick();
    void cmdCOF_CSTClick();
    void cmdCClick();

    // True once a change was stored.
    bool Alterou() const { return alterou_; }
    // Whether `campo` shows once the dialog is visible.
    bool Mostrado(const QWidget* campo) const;
    // The edit buttons.
    std::vector<QPushButton*> BotoesEdicao() const;

    // Read-only item fields.
    QLineEdit* edtCodigo;
    QLineEdit* edtDescricao;
    QLineEdit* edtQuant;
    QLineEdit* edtUnitario;
    QLineEdit* edtTotal;
    QLineEdit* edtCFOP;
    QLineEdit* edtNCM;
    QLineEdit* edtData;
    // ICMS / ICMS ST.
    QGroupBox* grpICMS;
    QLineEdit* edtCST;
    QLineEdit* edtICMS_RBC;
    QLineEdit* edtICMS_BC;
    QLineEdit* edtICMS_Aliq;
    QLineEdit* edtICMS_Valor;
    QLineEdit* edtMVA;
    QLineEdit* edtICMS_RBC_ST;
    QLineEdit* edtICMS_BC_ST;
    QLineEdit* edtICMS_Aliq_ST;
    QLineEdit* edtICMS_Valor_ST;
    QPushButton* cmdCST;
    QPushButton* cmdICMS_RBC;
    QPushButton* cmdICMS_BC;
    QPushButton* cmdICMS_Aliq;
    QPushButton* cmdICMS_BC_ST;
    QPushButton* cmdICMS_Aliq_ST;
    QPushButton* cmdICMS_Valor_ST;
    // IPI.
    QGroupBox* grpIPI;
    QLineEdit* edtIPI_CST;
    QLineEdit* edtIPI_Enq;
    QLineEdit* edtIPI_BC;
    QLineEdit* edtIPI_Aliq;
    QLineEdit* edtIPI_Valor;
    QPushButton* cmdIPI_CST;
    QPushButton* cmdIPI_Enq;
    QPushButton* cmdIPI_BC;
    QPushButton* cmdIPI_Aliq;
    // PIS.
    QGroupBox* grpPIS;
    QLineEdit* edtPIS_CST;
    QLineEdit* edtPIS_BC;
    QLineEdit* edtPIS_Aliq;
    QLineEdit* edtPIS_Valor;
    QPushButton* cmdPIS_CST;
    QPushButton* cmdPIS_BC;
    // COFINS.
    QGroupBox* grpCOF;
    QLineEdit* edtCOF_CST;
    QLineEdit* edtCOF_BC;
    QLineEdit* edtCOF_Aliq;
    QLineEdit* edtCOF_Valor;
    QPushButton* cmdCOF_CST;
    QPushButton* cmdCOF_BC;
    QPushButton* cmdCof_Aliq;
    QPushButton* cmdC;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    using Coluna = std::pair<QString, QString>; // column, SQL literal
    // The lock date, then view-only; false when the button must do nothing.
    bool PodeAlterar();
    // Asks the new value of `campo`; false when cancelled or refused.
    // `casas`: the decimals the field keeps (a rate's); `Dinheiro` for an amount, reais and centavos.
    static constexpr int Dinheiro = -1;
    bool PedeNovo(QLineEdit* campo, QChar tipo, const std::function<bool(Moeda)>& aceito, Moeda& valor,
                  int casas = 4);
    // Stores the columns and the totals together; on failure the item row and the screen go back.
    void Grava(const std::vector<Coluna>& colunas, const std::vector<QString>& telaAntes);
    std::vector<QString> Tela() const;
    void RestauraTela(const std::vector<QString>& textos);
    std::vector<QLineEdit*> CamposEditaveis() const;
    void TotaisPadrao();

    Moeda Le(const QLineEdit* campo) const;
    void Poe4(QLineEdit* campo, Moeda valor);
    void Poe2(QLineEdit* campo, Moeda valor);
    QChar DigitoCst() const; // the CST's second character
    QString Tributacao() const;
    int CfopItem() const;
    Moeda BaseIcmsDoTotal(Moeda reducao) const;
    Moeda AliquotaItem() const;
    // What the substitution withholds on `baseSt` at `aliqSt` after the own operation's ICMS `icms` and the
    // own fund its base already charged.
    Moeda StDoItem(Moeda baseSt, Moeda aliqSt, Moeda icms) const;
    void RecalculaValores();
    void RecalculaBaseDaReducao();
    void RecalculaAliqDaBase();
    Coluna Num(const char* coluna, const QLineEdit* campo) const;
    Coluna Din(const char* coluna, const QLineEdit* campo) const;

    // Each column a change writes, as the condition of its value when loaded (or last written here):
    // another workstation's change of it meanwhile refuses the write.
    QHash<QString, QString> comoLido_;
    static QString ComoLido(const QString& coluna, const QString& literal);
    static bool ColunaDeCodigo(const QString& coluna);

    QString mat_id_;
    QDate data_;
    int not_id_ = 0;
    bool alterou_ = false;
    bool ativado_ = false;
};

#pragma once
// Asks for one number, whole ('I') or decimal (any other kind), typed with a decimal comma.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Reads a number typed the Brazilian way: optional sign, digits, one decimal comma, optional
// exponent; blanks around it are ignored. Thousands points as SemMilharDigitado takes them.
bool LeNumeroDigitado(const QString& texto, double& valor);
// A value typed in a field, amount and quantity alike: a decimal comma, and points only between groups
// of three digits, so "1.000" is a thousand and "1.500,25" as written. A point anywhere else ("1.5") is
// refused rather than guessed; so is anything that is not a number.
class Moeda;
bool LeValorDigitado(const QString& texto, Moeda& valor);
// A typed value kept to more decimals than a Moeda holds (an inventory's unit cost): the shapes
// LeValorDigitado takes, digits 0 to 9 only, at most `casas` decimals (more, zeros aside, are refused:
// nothing is cut or rounded away), given back as a decimal-point text ready for SQL
// ("1.234,567891" → "1234.567891" for 6).
bool LeDecimalDigitado(const QString& texto, int casas, QString& decimal);
// The typed text without the points that group thousands as LeValorDigitado takes them; any other text
// comes back trimmed and unchanged.
QString SemMilharDigitado(const QString& texto);
// Decimals typed after the comma, zeros at the end aside ("1,2500" has 2).
int CasasDigitadas(const QString& texto);
// The value as the entry first shows it: shortest form for whole numbers, up to the field's decimals
// otherwise; decimal comma.
QString TextoValorInicial(double valor, QChar tipo, int casas = 4);
// The words for a number typed with more decimals than its field keeps.
QString MensagemCasasDemais(int casas);
// The whole part, cut towards zero.
QString TextoParteInteira(double valor);

class TfrmPedeValor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPedeValor(QWidget* pai = nullptr);

    // `casasDoCampo`: the decimals the field it fills keeps (four for a Moeda, seven for a VUCV).
    void Monta(const QString& mensagem, const QString& mensagemInvalido, QChar tipo, double inicial,
               int casasDoCampo = 4);

    // "Ok" or Enter: refuses an empty or unreadable entry, and a fraction in a whole number, with str1;
    // more decimals than the field keeps with the words that say so.
    void Confirma();
    // "Cancelar" or Esc: empties the entry.
    void reject() override;
    // After the prompt: false for an empty entry, else the number typed.
    bool Valor(double& valor) const;

    QLabel* msg;
    QLineEdit* edtCot;
    QPushButton* cmdOK;
    QPushButton* cmdEsc;
    QString str1;
    QChar ir;
    int casas = 4;
    // Money (PedeCentavos): two decimals, a fraction of a cent refused in money's words.
    bool centavos = false;

public:
    // QDialog gives the first entry the focus as if by Tab (all selected) after showing.
    void setVisible(bool visivel) override;
};

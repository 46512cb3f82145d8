#pragma once
// Number and date routines: money rounding, number texts for screens and files, numbers typed with a
// decimal comma, weighted mean, instalments adjusted to a total, Brazilian date texts, month arithmetic
// and date parts. Formats are always the Brazilian ones, never the machine's locale.
#include "core/moeda.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A text that doesn't hold the value asked for; what() is the Portuguese message in UTF-8.
class ErroConversao : public std::runtime_error {
public:
    explicit ErroConversao(const QString& mensagem);
    QString Mensagem() const { return QString::fromUtf8(what()); }
};

// Rounding. Values beyond ±922337203685477 are clamped first, never rejected.

// Two decimals, halves away from zero, rounding once the value read to 15 significant digits.
Moeda Arredonda(double valor);
Moeda Arredonda(Moeda valor);
// Four decimals, ties to even.
Moeda Arredonda4(double valor);
// `casas` (0..18) decimals, halves away from zero, counting 18 significant digits of the value.
double ArredondaCasas(int casas, double valor);
// Two decimals, cutting towards zero.
Moeda TruncaCentavos(double valor);
Moeda TruncaCentavos(Moeda valor);

// Number texts: at least one integer digit, no thousands separator. All but FormataValor10Ponto round
// the value to money first and then halves away from zero at their last decimal.

// The workstation's plain currency text: decimal comma, no thousands, trailing zeros dropped (11, 2,75).
QString FormataMoedaCurta(Moeda valor);
// A short number's text kept where it is made, for a line that copies it at once.
struct TextoCurto {
    char16_t texto[48];
    int inicio = 48;
    QStringView Vista() const { return QStringView(texto + inicio, 48 - inicio); }
    operator QStringView() const { return Vista(); }
};
// FormataMoedaCurta's text without a string of its own.
TextoCurto MoedaCurtaEmTexto(Moeda valor);
QString FormataValorVirgula(double valor); // 1234,50
QString FormataValorVirgula(Moeda valor);
// "#,##0.00": 1.234,50.
QString FormataValorMilhar(double valor);
QString FormataValorMilhar(Moeda valor);
// FormataMoedaCurta with its thousands grouped: 1.234.567, -3, 7,5.
QString FormataMoedaCurtaMilhar(Moeda valor);
QString FormataValor4Virgula(double valor); // 1234,5000
QString FormataValor4Virgula(Moeda valor);
QString FormataValorPonto(double valor); // 1234.50
QString FormataValorPonto(Moeda valor);
QString FormataValor3Ponto(double valor); // 1234.500
QString FormataValor3Ponto(Moeda valor);
QString FormataValor4Ponto(double valor); // 1234.5000
QString FormataValor4Ponto(Moeda valor);
QString FormataValor10Ponto(double valor); // 1234.5000000000
// Leading zeros up to `largura`; a longer number is not cut.
QString ZerosEsquerda(qint64 numero, int largura);

// (peso1 × valor1 + peso2 × valor2) / (peso1 + peso2), 0 when the weights add up to 0.
double MediaPonderada(double peso1, double peso2, double valor1, double valor2);
// Makes the instalments (money texts with a decimal comma) add up to `total`, changing the first one,
// or else the last, when it stays above 0. Throws ErroConversao for an entry that isn't money.
void AjustaParcelas(QStringList& lista, Moeda total);

// Date texts and parts. An invalid date gives an empty text, an invalid date or 0.

QString FormataData(QDate data);         // 05/03/2024
QString FormataDataHora(QDateTime data); // 05/03/2024 14:07:00
QString FormataDataCurta(QDate data);    // 05/03/24
QString FormataMesAno(QDate data);       // mar/2024
QString DiaDaSemana(QDate data);         // "Terça"
QDate PrimeiroDiaMes(QDate data);
QDate UltimoDiaMes(QDate data);
QDate PrimeiroDiaAno(QDate data);
QDate UltimoDiaAno(QDate data);
int DiaDaData(QDate data);
int MesDaData(QDate data);
int AnoDaData(QDate data);
int HoraDaData(QDateTime data);
// Whole months added (or subtracted when negative); a day past the month's end becomes its last day,
// except that February always ends on the 28th.
QDate SomaMeses(int meses, QDate data);
// The same at midnight; 0 months give `data` unchanged, time included.
QDateTime SomaMeses(int meses, QDateTime data);

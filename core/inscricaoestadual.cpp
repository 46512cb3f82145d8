#include "core/inscricaoestadual.h"

#include <initializer_list>
#include <optional>

namespace {

int Digito(const QString& d, int posicao) {
    return d.at(posicao).unicode() - '0';
}

// Weights applied from `inicio` on, one digit per weight.
int SomaPesos(const QString& d, std::initializer_list<int> pesos, int inicio = 0) {
    int soma = 0;
    int i = inicio;
    for (int peso : pesos)
        soma += Digito(d, i++) * peso;
    return soma;
}

// Weights primeiro, primeiro - 1, ..., 2 over the first digits.
int SomaDecrescente(const QString& d, int primeiro) {
    int soma = 0;
    for (int peso = primeiro, i = 0; peso >= 2; --peso, ++i)
        soma += Digito(d, i) * peso;
    return soma;
}

// The rule most states use: remainder 0 or 1 gives 0, else 11 minus the remainder.
int Modulo11(int soma) {
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// 11 minus the remainder, with 10 and 11 turned into 0 and 1 (RO, old PE).
int Modulo11MenosDez(int soma) {
    const int digito = 11 - soma % 11;
    return digito > 9 ? digito - 10 : digito;
}

// AL and RN: the sum times ten, remainder of 11; 10 gives 0.
int Modulo11VezesDez(int soma) {
    const int digito = soma * 10 % 11;
    return digito == 10 ? 0 : digito;
}

bool Prefixo(const QString& d, std::initializer_list<const char*> prefixos) {
    for (const char* p : prefixos)
        if (d.startsWith(QLatin1StringView(p))) return true;
    return false;
}

// Nine digits, weights 9..2 and the common modulo 11 (CE, ES, MA, MS, PA, PB, PI, SC, SE, TO new).
bool NoveDigitosModulo11(const QString& d) {
    return d.size() == 9 && Digito(d, 8) == Modulo11(SomaDecrescente(d, 9));
}

// AC and DF share the layout: 13 digits, two check digits.
bool TrezeDigitosDoisDV(const QString& d, std::initializer_list<const char*> prefixos) {
    if (d.size() != 13 || !Prefixo(d, prefixos)) return false;
    return Digito(d, 11) == Modulo11(SomaPesos(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) &&
           Digito(d, 12) == Modulo11(SomaPesos(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ValidaAC(const QString& d) {
    return TrezeDigitosDoisDV(d, {"01"});
}
// The Federal District issues numbers starting with 08 beside the older 07.
bool ValidaDF(const QString& d) {
    return TrezeDigitosDoisDV(d, {"07", "08"});
}

bool ValidaAL(const QString& d) {
    // The third digit names the kind of company; not checked, new kinds were added over time.
    return d.size() == 9 && d.startsWith(QLatin1StringView("24")) &&
           Digito(d, 8) == Modulo11VezesDez(SomaDecrescente(d, 9));
}

bool ValidaAP(const QString& d) {
    if (d.size() != 9 || !d.startsWith(QLatin1StringView("03"))) return false;
    // The constants depend on the range the number falls in.
    const int numero = d.left(8).toInt();
    int p = 0;
    int dOnze = 0;
    if (numero <= 3017000) {
        p = 5;
    } else if (numero <= 3019022) {
        p = 9;
        dOnze = 1;
    }
    int digito = 11 - (p + SomaDecrescente(d, 9)) % 11;
    if (digito == 10) digito = 0;
    if (digito == 11) digito = dOnze;
    return Digito(d, 8) == digito;
}

bool ValidaAM(const QString& d) {
    if (d.size() != 9) return false;
    const int soma = SomaDecrescente(d, 9);
    const int digito = soma < 11 ? 11 - soma : Modulo11(soma);
    return Digito(d, 8) == digito;
}

bool ValidaBA(const QString& d) {
    // Second check digit first, then the first one over the base plus the second.
    const int tamanho = d.size();
    if (tamanho != 8 && tamanho != 9) return false;
    const QChar seletor = tamanho == 8 ? d.at(0) : d.at(1);
    const bool modulo10 = QStringView(u"0123458").contains(seletor);
    auto calcula = [modulo10](int soma) {
        if (modulo10) return soma % 10 == 0 ? 0 : 10 - soma % 10;
        return Modulo11(soma);
    };
    const int base = tamanho - 2;
    const QString corpo = d.left(base);
    const int segundo = calcula(SomaDecrescente(corpo, base + 1));
    const int primeiro = calcula(SomaDecrescente(corpo + QChar('0' + segundo), base + 2));
    return Digito(d, base) == primeiro && Digito(d, base + 1) == segundo;
}

bool ValidaCE(const QString& d) {
    return NoveDigitosModulo11(d);
}
bool ValidaES(const QString& d) {
    return NoveDigitosModulo11(d);
}
bool ValidaPB(const QString& d) {
    return NoveDigitosModulo11(d);
}
bool ValidaPI(const QString& d) {
    return NoveDigitosModulo11(d);
}
bool ValidaSC(const QString& d) {
    return NoveDigitosModulo11(d);
}
bool ValidaSE(const QString& d) {
    return NoveDigitosModulo11(d);
}
bool ValidaMA(const QString& d) {
    return Prefixo(d, {"12"}) && NoveDigitosModulo11(d);
}
bool ValidaMS(const QString& d) {
    return Prefixo(d, {"28"}) && NoveDigitosModulo11(d);
}
// Pará issues numbers starting with 75 since the 15 range ran out (October 2024).
bool ValidaPA(const QString& d) {
    return Prefixo(d, {"15", "75"}) && NoveDigitosModulo11(d);
}

bool ValidaGO(const QString& d) {
    if (d.size() != 9 ||
        !Prefixo(d, {"10", "11", "15", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29"}))
        return false;
    const int numero = d.left(8).toInt();
    // Published exception: this one registration was issued with either digit.
    if (numero == 11094402) return Digito(d, 8) == 0 || Digito(d, 8) == 1;
    const int resto = SomaDecrescente(d, 9) % 11;
    int digito = 11 - resto;
    if (resto == 0) digito = 0;
    // Remainder 1 gives 1 inside an old range of numbers, 0 elsewhere.
    if (resto == 1) digito = numero >= 10103105 && numero <= 10119997 ? 1 : 0;
    return Digito(d, 8) == digito;
}

bool ValidaMG(const QString& d) {
    if (d.size() != 13) return false;
    // First digit: a zero goes after the municipality code, weights 1 and 2 alternate and the
    // digits of the products are added; the digit completes the sum to the next ten.
    const QString igualado = d.left(3) + QChar('0') + d.mid(3, 8);
    int soma = 0;
    for (int i = 0; i < 12; ++i) {
        const int produto = Digito(igualado, i) * (i % 2 == 0 ? 1 : 2);
        soma += produto / 10 + produto % 10;
    }
    const int primeiro = (10 - soma % 10) % 10;
    const int segundo = Modulo11(SomaPesos(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return Digito(d, 11) == primeiro && Digito(d, 12) == segundo;
}

bool ValidaMT(const QString& d) {
    // Shorter numbers are completed with zeros on the left to eleven digits.
    if (d.size() < 9 || d.size() > 11) return false;
    const QString onze = d.rightJustified(11, QChar('0'));
    return Digito(onze, 10) == Modulo11(SomaPesos(onze, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ValidaPE(const QString& d) {
    if (d.size() == 9) // eFisco
        return Digito(d, 7) == Modulo11(SomaDecrescente(d, 8)) &&
               Digito(d, 8) == Modulo11(SomaDecrescente(d, 9));
    if (d.size() == 14) // old CACEPE number
        return Digito(d, 13) == Modulo11MenosDez(SomaPesos(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}));
    return false;
}

bool ValidaPR(const QString& d) {
    return d.size() == 10 && Digito(d, 8) == Modulo11(SomaPesos(d, {3, 2, 7, 6, 5, 4, 3, 2})) &&
           Digito(d, 9) == Modulo11(SomaPesos(d, {4, 3, 2, 7, 6, 5, 4, 3, 2}));
}

bool ValidaRJ(const QString& d) {
    return d.size() == 8 && Digito(d, 7) == Modulo11(SomaPesos(d, {2, 7, 6, 5, 4, 3, 2}));
}

bool ValidaRN(const QString& d) {
    // Nine digits, or ten for rural producers.
    const int tamanho = d.size();
    if ((tamanho != 9 && tamanho != 10) || !d.startsWith(QLatin1StringView("20"))) return false;
    return Digito(d, tamanho - 1) == Modulo11VezesDez(SomaDecrescente(d, tamanho));
}

bool ValidaRO(const QString& d) {
    // Before August 2000: municipality (3) + company (5) + digit, the municipality left out of the sum.
    if (d.size() == 9) return Digito(d, 8) == Modulo11MenosDez(SomaPesos(d, {6, 5, 4, 3, 2}, 3));
    if (d.size() == 14)
        return Digito(d, 13) == Modulo11MenosDez(SomaPesos(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return false;
}

bool ValidaRR(const QString& d) {
    return d.size() == 9 && d.startsWith(QLatin1StringView("24")) &&
           Digito(d, 8) == SomaPesos(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9;
}

bool ValidaRS(const QString& d) {
    return d.size() == 10 && Digito(d, 9) == Modulo11(SomaPesos(d, {2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

// SP keeps the rightmost digit of the remainder, so 10 gives 0.
int DigitoSP(const QString& d) {
    return SomaPesos(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
}

bool ValidaSP(const QString& d) {
    if (d.startsWith(QChar('P'))) {
        // Rural producer: P-0MMMSSSS.D/NNN, the first digit always 0, the check digit over the eight
        // before it; the last three are not checked.
        const QString numeros = d.mid(1);
        return numeros.size() == 12 && numeros.at(0) == QChar('0') && Digito(numeros, 8) == DigitoSP(numeros);
    }
    return d.size() == 12 && Digito(d, 8) == DigitoSP(d) &&
           Digito(d, 11) == SomaPesos(d, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
}

bool ValidaTO(const QString& d) {
    if (d.size() == 9) return NoveDigitosModulo11(d);
    if (d.size() != 11) return false;
    // Old layout: digits 3 and 4 give the kind of company and stay out of the sum.
    const QString tipo = d.mid(2, 2);
    if (tipo != u"01" && tipo != u"02" && tipo != u"03" && tipo != u"99") return false;
    return Digito(d, 10) == Modulo11(SomaDecrescente(d.left(2) + d.mid(4, 6), 9));
}

struct RegraEstado {
    const char* uf;
    bool (*valida)(const QString&);
};

constexpr RegraEstado Regras[] = {
    {"AC", ValidaAC}, {"AL", ValidaAL}, {"AP", ValidaAP}, {"AM", ValidaAM}, {"BA", ValidaBA},
    {"CE", ValidaCE}, {"DF", ValidaDF}, {"ES", ValidaES}, {"GO", ValidaGO}, {"MA", ValidaMA},
    {"MT", ValidaMT}, {"MS", ValidaMS}, {"MG", ValidaMG}, {"PA", ValidaPA}, {"PB", ValidaPB},
    {"PR", ValidaPR}, {"PE", ValidaPE}, {"PI", ValidaPI}, {"RJ", ValidaRJ}, {"RN", ValidaRN},
    {"RS", ValidaRS}, {"RO", ValidaRO}, {"RR", ValidaRR}, {"SC", ValidaSC}, {"SP", ValidaSP},
    {"SE", ValidaSE}, {"TO", ValidaTO},
};

// The digits of the registration (and SP's leading "P"); nothing when a letter or another
// number sign shows up, since that is no registration at all.
std::optional<QString> Limpa(const QString& ie, bool aceitaP) {
    QString limpo;
    for (QChar c : ie) {
        if (c >= QChar('0') && c <= QChar('9')) {
            limpo += c;
        } else if (aceitaP && limpo.isEmpty() && c.toUpper() == QChar('P')) {
            limpo += QChar('P');
        } else if (c.isLetterOrNumber()) {
            return std::nullopt;
        }
    }
    return limpo;
}

} // namespace

bool InscricaoEstadualValida(const QString& ie, const QString& uf) {
    const QString estado = uf.trimmed().toUpper();
    const bool isento = ie.trimmed().compare(u"ISENTO", Qt::CaseInsensitive) == 0;
    if (estado == u"EX") return isento;
    for (const RegraEstado& regra : Regras) {
        if (estado != QLatin1StringView(regra.uf)) continue;
        if (isento) return true;
        const std::optional<QString> limpo = Limpa(ie, estado == u"SP");
        if (!limpo) return false;
        // A registration of zeros is a placeholder, never issued, even where its digits add up.
        bool soZeros = true;
        for (QChar c : *limpo)
            if (c != QChar('0') && c != QChar('P')) soZeros = false;
        if (soZeros) return false;
        return regra.valida(*limpo);
    }
    return false;
}

#include "core/documentos.h"

#include "core/dialogos.h"
#include "core/inscricaoestadual.h"
#include "core/textos.h"

#include <initializer_list>

namespace {

bool SoDigitos(const QString& texto) {
    for (QChar c : texto)
        if (c < QChar('0') || c > QChar('9')) return false;
    return true;
}

int Digito(const QString& d, int posicao) {
    return d.at(posicao).unicode() - '0';
}

// Remainder 0 or 1 gives 0, else 11 minus the remainder (CPF and CNPJ).
int DigitoModulo11(const QString& d, std::initializer_list<int> pesos) {
    int soma = 0;
    int i = 0;
    for (int peso : pesos)
        soma += Digito(d, i++) * peso;
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

struct EstadoIBGE {
    const char* uf;
    int codigo;
};

constexpr EstadoIBGE Estados[] = {
    {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
    {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
    {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
    {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53},
};

} // namespace

bool ValidaCPF(const QString& cpf) {
    const QString d = cpf.trimmed();
    if (d.size() != 11 || !SoDigitos(d) || d == u"00000000000") return false;
    return Digito(d, 9) == DigitoModulo11(d, {10, 9, 8, 7, 6, 5, 4, 3, 2}) &&
           Digito(d, 10) == DigitoModulo11(d, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
}

bool ValidaCNPJ(const QString& cnpj) {
    const QString d = cnpj.trimmed();
    if (d.size() != 14 || !SoDigitos(d) || d == u"00000000000000") return false;
    return Digito(d, 12) == DigitoModulo11(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) &&
           Digito(d, 13) == DigitoModulo11(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
}

QString FormataCPFCNPJ(const QString& documento) {
    const QString d = SoNumeros(documento);
    if (d.size() == 11) return d.left(3) + '.' + d.mid(3, 3) + '.' + d.mid(6, 3) + '-' + d.mid(9, 2);
    if (d.size() == 14)
        return d.left(2) + '.' + d.mid(2, 3) + '.' + d.mid(5, 3) + '/' + d.mid(8, 4) + '-' + d.mid(12, 2);
    return d;
}

QString NormalizaIE(const QString& ie) {
    const QString maiusculo = ie.toUpper();
    QString resultado = maiusculo;
    if (maiusculo.trimmed() != u"ISENTO") {
        QString semSeparadores = maiusculo;
        semSeparadores.remove(QChar('.')).remove(QChar('-')).remove(QChar('_'));
        semSeparadores = semSeparadores.trimmed();
        // Too short to carry a suffix: kept as typed.
        if (semSeparadores.size() > 2) {
            resultado = semSeparadores;
            // Company-size suffixes some suppliers append to the number.
            if (resultado.endsWith(u"NO") || resultado.endsWith(u"ME") || resultado.endsWith(u"PP"))
                resultado.chop(2);
        }
    }
    resultado = resultado.trimmed();
    return resultado.isEmpty() ? QStringLiteral("ISENTO") : resultado;
}

bool ValidaIE(const QString& ie, const QString& uf, bool mostraMensagem) {
    const QString mensagem =
        QStringLiteral("Inscrição Estadual ") + ie + QStringLiteral(" inválida para ") + uf;
    if (mostraMensagem) {
        const QString catorze = ie.size() >= 14 ? ie.right(14) : ie.rightJustified(14, QChar('0'));
        if (catorze == QString(14, QChar('0'))) {
            MostraMensagem(mensagem);
            return false;
        }
    }
    if (InscricaoEstadualValida(ie, uf)) return true;
    if (mostraMensagem) MostraMensagem(mensagem);
    return false;
}

bool ValidaEAN13(const QString& codigo) {
    if (codigo.size() != 13 || !SoDigitos(codigo)) return false;
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += Digito(codigo, i) * (i % 2 == 0 ? 1 : 3);
    return Digito(codigo, 12) == (10 - soma % 10) % 10;
}

QString MascaraNCM(int ncm) {
    if (ncm < 1 || ncm > 99999999) return QStringLiteral("0000.00.00");
    // Chapters 01 to 09 start with a zero that the number loses.
    const QString d = QStringLiteral("%1").arg(ncm, 8, 10, QChar('0'));
    return d.left(4) + '.' + d.mid(4, 2) + '.' + d.mid(6, 2);
}

bool UFValida(const QString& uf) {
    if (uf == u"EX") return true;
    for (const EstadoIBGE& e : Estados)
        if (uf == QLatin1StringView(e.uf)) return true;
    return false;
}

QString CodigoIBGEUF(const QString& uf) {
    for (const EstadoIBGE& e : Estados)
        if (uf == QLatin1StringView(e.uf)) return QString::number(e.codigo);
    return QStringLiteral("99");
}

QString UFCodigoIBGE(int codigo) {
    for (const EstadoIBGE& e : Estados)
        if (codigo == e.codigo) return QString::fromLatin1(e.uf);
    return QStringLiteral("EX");
}

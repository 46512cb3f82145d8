#include "core/textosql.h"

#include "core/textobusca.h"

#include "core/aborta.h"
#include "core/dialogos.h"
#include "core/textos.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The money type's limits without its fraction.
constexpr double LimiteNumero = 922337203685477.0;
constexpr int DigitosSignificativos = 15;

// The date part of an invalid date-time: the zero date of the system's date type.
QDate DataOuZero(QDate data) {
    return data.isValid() ? data : QDate(1899, 12, 30);
}

QString MesDiaAno(QDate data) {
    data = DataOuZero(data);
    return QStringLiteral("%1/%2/%3")
        .arg(data.month(), 2, 10, QChar(u'0'))
        .arg(data.day(), 2, 10, QChar(u'0'))
        .arg(data.year(), 4, 10, QChar(u'0'));
}

} // namespace

void TrocaCaracter(QString& texto, QChar de, QChar para) {
    texto.replace(de, para);
}

QString Aspas(const QString& texto) {
    return u'\'' + texto + u'\'';
}

QString CaractereForaDoBanco(const QString& texto) {
    // The characters Windows-1252 places in 0x80-0x9F; C1 controls and everything past U+00FF but these
    // have no place in it.
    static const char16_t extras[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                      0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto.at(i).unicode();
        if (c == 0) return QStringLiteral("o caractere nulo");
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) ||
            std::find(std::begin(extras), std::end(extras), c) != std::end(extras))
            continue;
        // A character beyond U+FFFF is two code units: both are shown.
        const qsizetype n = texto.at(i).isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        const uint codigo = n == 2 ? QChar::surrogateToUcs4(texto.at(i), texto.at(i + 1)) : c;
        return QStringLiteral("o caractere \"") + texto.mid(i, n) + QStringLiteral("\" (U+") +
               QString::number(codigo, 16).toUpper().rightJustified(4, u'0') + u')';
    }
    return {};
}

namespace {

QString MensagemTextoRecusado(const QString& campo, const QString& texto, const QString& caractere) {
    QString visivel = texto;
    visivel.remove(QChar(u'\0'));
    const QString quem = campo.isEmpty() ? QStringLiteral("O texto \"") + visivel.left(40) + u'"'
                                         : QStringLiteral("O campo ") + campo;
    return quem + QStringLiteral(" contém ") + caractere +
           QStringLiteral(", que o banco de dados não aceita. Nada foi gravado.");
}

} // namespace

QString RecusaTextoCampo(const QString& campo, const QString& texto) {
    const QString caractere = CaractereForaDoBanco(texto);
    return caractere.isEmpty() ? QString() : MensagemTextoRecusado(campo, texto, caractere);
}

bool ConfereTextoCampo(const QString& campo, const QString& texto) {
    const QString recusa = RecusaTextoCampo(campo, texto);
    if (recusa.isEmpty()) return true;
    MostraMensagem(recusa);
    return false;
}

QString TextoSQL(const QString& texto, const QString& campo) {
    // Refused here, before any statement: the engine would answer with a text about numbers or tokens.
    if (!ConfereTextoCampo(campo, texto)) throw AbortaSilencioso{};
    return Aspas(RemoveAspas(texto));
}

QString CampoIgualTexto(const QString& campo, const QString& valor) {
    return campo + u'=' + TextoSQL(valor, campo);
}

QString RecusaTextoBusca(const QString& texto) {
    const QString caractere = CaractereForaDoBanco(texto);
    if (caractere.isEmpty()) return {};
    QString visivel = texto;
    visivel.remove(QChar(u'\0'));
    return QStringLiteral("Não é possível localizar \"") + visivel.left(40) +
           QStringLiteral("\": o texto contém ") + caractere +
           QStringLiteral(", que o banco de dados não aceita.");
}

QString TextoBuscaSQL(const QString& texto) {
    const QString recusa = RecusaTextoBusca(texto);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa);
        throw AbortaSilencioso{};
    }
    return Aspas(RemoveAspas(texto));
}

namespace {

// The escape character of the searches: it, % and _ typed are preceded by it.
constexpr char16_t EscapeBusca = u'\\';

QString LikeSQL(const QString& coluna, const QString& texto, bool noInicio) {
    const QString literal = TextoBuscaSQL(texto);
    QString padrao;
    for (const QChar c : literal.mid(1, literal.size() - 2)) {
        if (c == u'%' || c == u'_' || c == EscapeBusca) padrao += EscapeBusca;
        padrao += c;
    }
    return coluna + QStringLiteral(" like ") +
           Aspas((noInicio ? QString() : QStringLiteral("%")) + padrao + u'%') + QStringLiteral(" escape ") +
           Aspas(QString(QChar(EscapeBusca)));
}

} // namespace

QString ContemTextoSQL(const QString& coluna, const QString& texto) {
    return LikeSQL(coluna, texto, false);
}

QString ComecaComTextoSQL(const QString& coluna, const QString& texto) {
    return LikeSQL(coluna, texto, true);
}

QString NotaConfirmadaSQL(const QString& alias) {
    // Denied or its number voided, it never was a document either.
    return u'(' + alias + QStringLiteral("not_situacao||''='N' and not ") + NotaNaoAutorizadaSQL(alias) +
           QStringLiteral(" and not(coalesce(") + alias +
           QStringLiteral("not_lan_emi,'')='E' and coalesce(") + alias +
           QStringLiteral("not_status_xml,0) in(8,9)))");
}

QString NotaNaoAutorizadaSQL(const QString& alias) {
    // The authority never received it (confirmed, sent without answer, or being sent): only an NFC-e
    // issued off-line in contingency is a document before its authorisation.
    return QStringLiteral("(coalesce(") + alias + QStringLiteral("not_lan_emi,'')='E' and coalesce(") +
           alias + QStringLiteral("not_status_xml,0) in(1,2,4) and not(coalesce(") + alias +
           QStringLiteral("not_contingencia,'')='S' and ") + alias +
           QStringLiteral("not_status_xml in(2,4)))");
}

QString SituacaoNosLivrosSQL(const QString& alias) {
    return QStringLiteral("iif(") + NotaConfirmadaSQL(alias) + QStringLiteral(",1,iif(") + alias +
           QStringLiteral("not_situacao||''='N' and coalesce(") + alias +
           QStringLiteral("not_lan_emi,'')='E' and ") + alias +
           QStringLiteral("not_status_xml in(8,9),") + alias + QStringLiteral("not_status_xml,0))");
}

QString NumeroSQL(double valor) {
    // A NaN is a fault upstream; "NAN" makes the statement fail instead of storing a made-up value.
    if (std::isnan(valor)) return QStringLiteral("NAN");
    valor = std::clamp(valor, -LimiteNumero, LimiteNumero);
    if (valor == 0) return QStringLiteral("0");

    // 18 digits first, then 15 rounded half away from zero, as the system's general float format does.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::scientific, 17);
    const std::string cientifico(buffer, r.ptr);
    const bool negativo = cientifico[0] == '-';
    const std::string::size_type posE = cientifico.find('e');
    std::string digitos;
    for (std::string::size_type i = negativo ? 1 : 0; i < posE; ++i)
        if (cientifico[i] != '.') digitos += cientifico[i];
    int expoente = 0;
    const char* inicioExpoente = cientifico.c_str() + posE + 1;
    if (*inicioExpoente == '+') ++inicioExpoente;
    std::from_chars(inicioExpoente, cientifico.c_str() + cientifico.size(), expoente);

    const bool sobe = digitos[DigitosSignificativos] >= '5';
    digitos.resize(DigitosSignificativos);
    if (sobe) {
        int i = DigitosSignificativos - 1;
        while (i >= 0 && digitos[i] == '9')
            digitos[i--] = '0';
        if (i >= 0) {
            ++digitos[i];
        } else {
            digitos.insert(digitos.begin(), '1');
            digitos.pop_back();
            ++expoente;
        }
    }
    while (digitos.size() > 1 && digitos.back() == '0')
        digitos.pop_back();

    std::string texto = negativo ? "-" : "";
    if (expoente < -4 || expoente >= DigitosSignificativos) {
        texto += digitos[0];
        if (digitos.size() > 1) texto += '.' + digitos.substr(1);
        texto += 'E' + std::to_string(expoente);
    } else if (expoente < 0) {
        texto += "0." + std::string(static_cast<size_t>(-expoente - 1), '0') + digitos;
    } else {
        const auto inteiros = static_cast<size_t>(expoente + 1);
        if (digitos.size() <= inteiros) {
            texto += digitos + std::string(inteiros - digitos.size(), '0');
        } else {
            texto += digitos.substr(0, inteiros) + '.' + digitos.substr(inteiros);
        }
    }
    return QString::fromLatin1(texto.c_str());
}

QString ValorSQL(double valor) {
    return NumeroSQL(valor);
}

QString CampoIgualNumero(const QString& campo, double valor) {
    return campo + u'=' + NumeroSQL(valor);
}

QString DataSQL(QDate data) {
    return Aspas(MesDiaAno(data));
}

QString DataSQL(const QDateTime& data) {
    return DataSQL(data.date());
}

QString DataHoraSQL(const QDateTime& data) {
    const QTime hora = data.isValid() ? data.time() : QTime(0, 0);
    return Aspas(MesDiaAno(data.date()) + QStringLiteral(" %1:%2:%3")
                                              .arg(hora.hour(), 2, 10, QChar(u'0'))
                                              .arg(hora.minute(), 2, 10, QChar(u'0'))
                                              .arg(hora.second(), 2, 10, QChar(u'0')));
}

QString PeriodoSQL(const QString& campo, QDate inicio, QDate fim) {
    return campo + QStringLiteral(">=") + DataSQL(inicio) + QStringLiteral("and ") + campo + u'<' +
           DataSQL(DataOuZero(fim).addDays(1));
}

QString PeriodoSQL(const QString& campo, const QDateTime& inicio, const QDateTime& fim) {
    return PeriodoSQL(campo, inicio.date(), fim.date());
}

QString NomeGeradorChave(const QString& tabela, const QString& campo) {
    const QString completo = (tabela.trimmed() + u'_' + campo.trimmed()).toUpper();
    const QString nome = QStringLiteral("GEN_") + completo;
    if (nome.size() <= 31) return nome;
    // FNV-1a: the same short name on every machine and every run.
    quint32 hash = 2166136261u;
    for (const char c : completo.toLatin1()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return QStringLiteral("G_") + completo.left(20) + u'_' +
           QStringLiteral("%1").arg(hash, 8, 16, QChar(u'0')).toUpper();
}

QString SQLProximoId(const QString& tabela, const QString& campo) {
    const QString gerador = NomeGeradorChave(tabela, campo);
    return QStringLiteral("(SELECT GEN_ID(") + gerador + QStringLiteral(",MAXVALUE(1,COALESCE(MAX(") + campo +
           QStringLiteral("),0)+1-GEN_ID(") + gerador + QStringLiteral(",0)))FROM ") + tabela + u')';
}

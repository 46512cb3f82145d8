#include "core/textos.h"

#include "platform/codepage.h"

#include <QByteArray>

#include <algorithm>
#include <array>

namespace {

// The system's trim: everything up to the blank goes, control characters included.
bool Branco(QChar c) {
    return c.unicode() <= u' ';
}

QString Apara(const QString& texto) {
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && Branco(texto[inicio]))
        ++inicio;
    while (fim > inicio && Branco(texto[fim - 1]))
        --fim;
    return texto.mid(inicio, fim - inicio);
}

QString AparaEsquerda(const QString& texto) {
    qsizetype inicio = 0;
    while (inicio < texto.size() && Branco(texto[inicio]))
        ++inicio;
    return texto.mid(inicio);
}

constexpr std::array<char, 256> TabelaSimples = [] {
    std::array<char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<char>(i);
    auto faixa = [&t](int de, int ate, char c) {
        for (int i = de; i <= ate; ++i)
            t[i] = c;
    };
    faixa(0, 31, ' ');
    for (int i : {34, 39, 60, 62, 127, 129, 130, 139, 141, 160, 161, 164, 166, 216, 222, 247, 248})
        t[i] = ' ';
    faixa(132, 137, ' ');
    faixa(143, 153, ' ');
    faixa(155, 157, ' ');
    faixa(168, 191, ' ');
    for (int i : {128, 140})
        t[i] = 'E';
    faixa(200, 203, 'E');
    t[131] = 'f';
    t[138] = t[167] = 'S';
    t[142] = 'Z';
    t[154] = 's';
    t[158] = 'z';
    t[159] = t[165] = t[221] = 'Y';
    t[162] = t[231] = 'c';
    t[163] = 'L';
    faixa(192, 198, 'A');
    t[199] = 'C';
    faixa(204, 207, 'I');
    t[208] = 'D';
    t[209] = 'N';
    faixa(210, 214, 'O');
    t[215] = 'x';
    faixa(217, 220, 'U');
    t[223] = 'B';
    faixa(224, 230, 'a');
    faixa(232, 235, 'e');
    faixa(236, 239, 'i');
    t[240] = 'o';
    faixa(242, 246, 'o');
    t[241] = 'n';
    faixa(249, 252, 'u');
    t[253] = t[255] = 'y';
    t[254] = 'b';
    return t;
}();

const QString AcentosDe = QStringLiteral(u"àâêôûãõáéèíóúçüÀÂÊÈÔÛÃÕÁÉÍÓÚÇÜºª°&–§Ññ™");
const QString AcentosPara = QStringLiteral(u"aaeouaoaeeioucuAAEEOUAOAEIOUCU   E  Nn ");

// One byte per UTF-16 unit, so that positions found here are positions in the text; ends at a NUL.
QByteArray FormaWin1252(const QString& texto) {
    QByteArray forma;
    forma.reserve(texto.size());
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        if (u == 0) break;
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            forma += static_cast<char>(u);
        } else if (c.isSurrogate()) {
            forma += '?';
        } else {
            const QByteArray b = plataforma::ParaWin1252(QString(c));
            forma += b.size() == 1 ? b[0] : '?';
        }
    }
    return forma;
}

// Finds `inicio` and the first `fim` after it; false when either is missing.
bool AchaEntre(const QString& texto, const QString& inicio, const QString& fim, qsizetype& posValor,
               qsizetype& posFim, qsizetype& tamanhoFim) {
    const QByteArray forma = FormaWin1252(texto);
    const QByteArray marcaInicio = FormaWin1252(inicio);
    const QByteArray marcaFim = FormaWin1252(fim);
    if (marcaInicio.isEmpty() || marcaFim.isEmpty()) return false;
    const qsizetype p = forma.indexOf(marcaInicio);
    if (p < 0) return false;
    posValor = p + marcaInicio.size();
    posFim = forma.indexOf(marcaFim, posValor);
    tamanhoFim = marcaFim.size();
    return posFim >= 0;
}

} // namespace

QString PreencheDireita(const QString& texto, int largura, QChar caractere) {
    return texto.leftJustified(std::max(largura, 0), caractere);
}

QString PreencheEsquerda(QChar caractere, const QString& texto, int largura) {
    return texto.rightJustified(std::max(largura, 0), caractere);
}

QString AlinhaDireita(const QString& texto, int largura) {
    return texto.rightJustified(std::max(largura, 0), u' ');
}

QString DescricaoColuna(const QString& texto, int largura, QChar caractere) {
    return texto.leftJustified(std::max(largura, 0), caractere, true);
}

CampoNaoCabe::CampoNaoCabe(const QString& campo, const QString& valor, int largura)
    : std::runtime_error("campo maior que o leiaute"),
      mensagem_(QStringLiteral("O campo %1 (\"%2\") não cabe nas %3 posições do leiaute.")
                    .arg(campo, valor)
                    .arg(largura)),
      utf8_(mensagem_.toStdString()) {}

CampoNaoCabe& CampoNaoCabe::NoRegistro(const QString& registro) {
    mensagem_ = registro + QStringLiteral(": ") + mensagem_;
    utf8_ = mensagem_.toStdString();
    return *this;
}

QString CampoFixoEsquerda(QChar caractere, const QString& valor, int largura, const QString& campo) {
    if (valor.size() > largura) throw CampoNaoCabe(campo, valor, largura);
    return valor.rightJustified(largura, caractere);
}

QString CampoFixoDireita(const QString& valor, int largura, QChar caractere, const QString& campo) {
    if (valor.size() > largura) throw CampoNaoCabe(campo, valor, largura);
    return valor.leftJustified(largura, caractere);
}

QString CortaTexto(const QString& texto, int largura) {
    return Apara(Apara(texto).left(std::max(largura, 0)));
}

QString SoNumeros(const QString& texto) {
    QString numeros;
    for (QChar c : texto)
        if (c >= '0' && c <= '9') numeros += c;
    return numeros;
}

QString SoLetrasNumeros(const QString& texto) {
    QString resultado;
    for (QChar c : texto)
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) resultado += c;
    return resultado;
}

QString RemoveAspas(const QString& texto) {
    QString resultado;
    resultado.reserve(texto.size());
    for (QChar c : texto)
        if (c != u'"' && c != u'\'' && c != u'`' && c != u'\u00B4') resultado += c;
    return resultado;
}

QString RemoveCaracter(QChar caractere, const QString& texto) {
    QString resultado = texto;
    return resultado.remove(caractere);
}

QString RemovePontos(const QString& texto) {
    return RemoveCaracter(u'.', texto);
}

QChar CaracterSimples(char16_t codigo) {
    if (codigo > 255) return QChar(codigo);
    return QChar(static_cast<char16_t>(TabelaSimples[codigo]));
}

QString RemoveCaracteresEspeciais(const QString& texto) {
    QString resultado = texto;
    for (QChar& c : resultado)
        c = CaracterSimples(c.unicode());
    return resultado;
}

QString RemoveAcentos(const QString& texto) {
    // A plain text is handed back shared, without a copy.
    qsizetype inicio = 0;
    while (inicio < texto.size() && texto[inicio].unicode() < 0x80 && texto[inicio] != u'&')
        ++inicio;
    if (inicio == texto.size()) return texto;
    QString resultado = texto;
    for (qsizetype k = inicio; k < resultado.size(); ++k) {
        QChar& c = resultado[k];
        if (c.unicode() < 0x80 && c != u'&') continue;
        const qsizetype i = AcentosDe.indexOf(c);
        if (i >= 0) c = AcentosPara[i];
    }
    return resultado;
}

void RemoveAcentosLista(QStringList& lista) {
    for (QString& linha : lista) {
        // only a line with something to change is touched: most are plain
        const auto comAcento = std::find_if(linha.cbegin(), linha.cend(),
                                            [](QChar c) { return c.unicode() >= 0x80 || c == u'&'; });
        if (comAcento != linha.cend()) linha = RemoveAcentos(linha);
    }
}

QString LimpaTextoSped(const QString& texto) {
    QString resultado = texto;
    for (QChar& c : resultado) {
        // a line break or tab typed into a text would split the file's line
        if (QuebraLinhaSped(c) || c == u'º' || c == u'\u00B4')
            c = u' ';
        else if (c == u'ñ')
            c = u'n';
    }
    return resultado;
}

QString SubstituiTexto(const QString& texto, const QString& de, const QString& para) {
    if (de.isEmpty()) return texto;
    QString resultado = texto;
    // QString::replace resumes after each insertion, so `para` is never searched again.
    return resultado.replace(de, para, Qt::CaseSensitive);
}

void SeparaTexto(const QString& texto, QChar separador, QStringList& lista) {
    lista.clear();
    if (texto.isEmpty()) return;
    for (const QString& pedaco : texto.split(separador, Qt::KeepEmptyParts))
        lista.append(Apara(pedaco));
}

void AdicionaTextoColuna(const QString& prefixo, const QString& texto, const QString& sufixo, int largura,
                         QStringList& lista) {
    largura = std::max(largura, 1); // a zero width would never end
    if (texto.isEmpty()) {
        lista.append(prefixo + QString(largura, u' ') + sufixo);
        return;
    }
    const QString recuo(prefixo.size(), u' ');
    for (qsizetype i = 0; i < texto.size(); i += largura) {
        const QString pedaco = texto.mid(i, largura);
        lista.append(i == 0 ? prefixo + pedaco : recuo + AparaEsquerda(pedaco));
    }
    QString& ultima = lista.last();
    ultima = ultima.leftJustified(prefixo.size() + largura, u' ') + sufixo;
}

void QuebraTextoLinhas(const QString& texto, int largura, QStringList& linhas) {
    if (Apara(texto).isEmpty()) return;
    largura = std::max(largura, 1);
    QStringList palavras;
    SeparaTexto(texto, u' ', palavras);
    QStringList pedacos;
    for (const QString& palavra : palavras) {
        QStringList partes;
        AdicionaTextoColuna(QString(), palavra, QString(), largura, partes);
        for (const QString& parte : partes)
            pedacos.append(Apara(parte));
    }
    QString linha = pedacos.first();
    for (qsizetype i = 1; i < pedacos.size(); ++i) {
        if (linha.size() + 1 + pedacos[i].size() > largura) {
            linhas.append(linha);
            linha = pedacos[i];
        } else {
            linha += u' ' + pedacos[i];
        }
    }
    if (!linha.isEmpty()) linhas.append(linha);
}

QString TextoEntre(const QString& texto, const QString& inicio, const QString& fim) {
    qsizetype posValor = 0, posFim = 0, tamanhoFim = 0;
    if (!AchaEntre(texto, inicio, fim, posValor, posFim, tamanhoFim)) return {};
    return texto.mid(posValor, posFim - posValor);
}

void TextoEntreResto(const QString& texto, const QString& inicio, const QString& fim, QString& resto,
                     QString& valor) {
    qsizetype posValor = 0, posFim = 0, tamanhoFim = 0;
    if (!AchaEntre(texto, inicio, fim, posValor, posFim, tamanhoFim)) {
        resto.clear();
        valor.clear();
        return;
    }
    // Read both before writing: the caller often passes its `texto` as `resto`.
    QString novoValor = texto.mid(posValor, posFim - posValor);
    QString novoResto = texto.mid(posFim + tamanhoFim);
    valor = std::move(novoValor);
    resto = std::move(novoResto);
}

QString ValorTagXML(const QString& xml, const QString& tag) {
    return Apara(TextoEntre(xml, u'<' + tag + u'>', QStringLiteral("</") + tag + u'>'));
}

QStringList LinhasDoTexto(const QString& texto) {
    QStringList linhas;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] != '\r' && texto[i] != '\n') continue;
        linhas << texto.mid(inicio, i - inicio);
        if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        inicio = i + 1;
    }
    if (inicio < texto.size()) linhas << texto.mid(inicio);
    return linhas;
}

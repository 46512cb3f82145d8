#include "tests/operacoes/esperado.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// "det[2]" → ("det", 2); "ide" → ("ide", 1).
std::pair<QString, int> Passo(const QString& texto) {
    static const QRegularExpression indice(QStringLiteral(R"(^([^\[]+)\[(\d+)\]$)"));
    const auto m = indice.match(texto);
    if (!m.hasMatch()) return {texto, 1};
    return {m.captured(1), m.captured(2).toInt()};
}

// The book's lines of the register `onde` names and the occurrence asked: "C190[2]" the second C190;
// "K200[03=OPA1,05=1]" the first K200 whose field 03 is OPA1 and field 05 is 1, where the order of the
// lines is not the law's (with "#", how many such lines the file has).
std::pair<QStringList, int> LinhasDoRegistro(const QString& onde, const QStringList& livro) {
    static const QRegularExpression filtro(QStringLiteral(R"(^([^\[]+)\[(\d+=[^\]]*)\]$)"));
    const auto m = filtro.match(onde);
    const auto [registro, ordem] = m.hasMatch() ? std::pair{m.captured(1), 1} : Passo(onde);
    const QStringList campos = m.hasMatch() ? m.captured(2).split(u',') : QStringList();
    QStringList linhas;
    for (const QString& l : livro) {
        const QStringList valores = l.split(u'|');
        if (valores.value(1) != registro) continue;
        if (std::all_of(campos.cbegin(), campos.cend(), [&valores](const QString& c) {
                return valores.value(c.section(u'=', 0, 0).toInt()) == c.section(u'=', 1);
            }))
            linhas << l;
    }
    return {linhas, ordem};
}

QDomElement Filho(const QDomElement& pai, const QString& nome, int ordem) {
    int visto = 0;
    for (QDomElement e = pai.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName() == nome && ++visto == ordem) return e;
    return {};
}

// "a/b[2]/c" the text of c; "a/b@tipo" b's attribute; "a/b#" how many b the a holds.
std::optional<QString> NoXml(const QDomElement& infNFe, QString caminho) {
    const bool conta = caminho.endsWith(u'#');
    if (conta) caminho.chop(1);
    const QString atributo = caminho.contains(u'@') ? caminho.section(u'@', 1) : QString();
    caminho = caminho.section(u'@', 0, 0);
    QDomElement e = infNFe;
    QStringList partes = caminho.split(u'/');
    const QString ultima = conta ? partes.takeLast() : QString();
    for (const QString& parte : partes) {
        const auto [nome, ordem] = Passo(parte);
        e = Filho(e, nome, ordem);
        if (e.isNull()) return std::nullopt;
    }
    if (conta) {
        int n = 0;
        for (QDomElement f = e.firstChildElement(ultima); !f.isNull(); f = f.nextSiblingElement(ultima))
            ++n;
        return QString::number(n);
    }
    if (!atributo.isEmpty()) {
        if (!e.hasAttribute(atributo)) return std::nullopt;
        return e.attribute(atributo);
    }
    return e.text();
}

// A decimal is the same written with other places: the XML's carry more ("20.5000"), the EFD's may drop
// their trailing zeros ("20,5").
bool MesmoValor(const QString& esperado, QString obtido) {
    if (esperado == obtido) return true;
    static const QRegularExpression decimal(QStringLiteral(R"(^-?\d+,\d+$)"));
    static const QRegularExpression numero(QStringLiteral(R"(^-?\d+([.,]\d+)?$)"));
    if (!decimal.match(esperado).hasMatch() || !numero.match(obtido).hasMatch()) return false;
    const double e = QString(esperado).replace(u',', u'.').toDouble();
    return std::abs(e - obtido.replace(u',', u'.').toDouble()) < 1e-9;
}

QString Descreve(const ValorEsperado& v) {
    return v.arquivo + u' ' + v.fonte + u' ' + v.onde + (v.campo.isEmpty() ? QString() : u' ' + v.campo);
}

} // namespace

QList<ValorEsperado> LeEsperados(const QString& pasta, QStringList& diferencas) {
    QList<ValorEsperado> esperados;
    const QDir dir(pasta);
    for (const QString& nome : dir.entryList({QStringLiteral("esperado_*.txt")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(nome));
        if (!f.open(QIODevice::ReadOnly)) {
            diferencas << nome + QStringLiteral(": não foi lido");
            continue;
        }
        int numero = 0;
        for (const QString& linha : QString::fromUtf8(f.readAll()).split(u'\n')) {
            ++numero;
            if (linha.trimmed().isEmpty() || linha.startsWith(u'#') || linha.startsWith(u"duvida="))
                continue;
            const QStringList p = linha.split(u'|');
            const QString onde = nome + u':' + QString::number(numero);
            const bool xml =
                (p.value(0) == u"XML" || p.value(0) == u"GNRE" || p.value(0) == u"EVENTO") && p.size() == 4;
            const bool efd =
                (p.value(0) == u"EFD" || p.value(0) == u"CONTRIB" || p.value(0) == u"ANTECIPACAO") &&
                p.size() == 5;
            if ((!xml && !efd) || p.last().trimmed().isEmpty()) {
                diferencas << onde + QStringLiteral(": linha sem fonte, lugar, valor e regra");
                continue;
            }
            esperados.append({onde, p[0], p[1], xml ? QString() : p[2], p[p.size() - 2], p.last()});
        }
    }
    return esperados;
}

QStringList Diferencas(const QList<ValorEsperado>& esperados, const QString& xml,
                       const QMap<QString, QStringList>& livros, const QString& evento) {
    QStringList diferencas;
    QDomDocument doc;
    doc.setContent(xml);
    const QDomElement infNFe =
        doc.documentElement().elementsByTagName(QStringLiteral("infNFe")).item(0).toElement();
    QDomDocument lote;
    lote.setContent(livros.value(QStringLiteral("GNRE")).join(QString()));
    QDomDocument docEvento;
    docEvento.setContent(evento);
    for (const ValorEsperado& v : esperados) {
        std::optional<QString> obtido;
        if (v.fonte == u"XML" || v.fonte == u"GNRE") {
            obtido = NoXml(v.fonte == u"XML" ? infNFe : lote.documentElement(), v.onde);
            if (obtido && MesmoValor(v.valor, *obtido)) continue;
        } else if (v.fonte == u"EVENTO") {
            // the group the path names first, wherever the message holds it
            const QString grupo = v.onde.section(u'/', 0, 0);
            const QDomElement raiz = docEvento.elementsByTagName(grupo).item(0).toElement();
            if (!raiz.isNull())
                obtido = v.onde.contains(u'/') ? NoXml(raiz, v.onde.section(u'/', 1)) : raiz.text();
            if (obtido && MesmoValor(v.valor, *obtido)) continue;
        } else {
            const auto [linhas, ordem] = LinhasDoRegistro(v.onde, livros.value(v.fonte));
            if (v.campo == u"#") {
                obtido = QString::number(linhas.size());
            } else if (ordem <= linhas.size()) {
                const int campo = v.campo.section(u':', 0, 0).toInt();
                const QStringList campos = linhas[ordem - 1].split(u'|');
                if (campo >= 1 && campo < campos.size() - 1) obtido = campos[campo];
            }
            if (obtido && MesmoValor(v.valor, *obtido)) continue;
        }
        diferencas << Descreve(v) + QStringLiteral(": esperado \"") + v.valor + QStringLiteral("\" (") +
                          v.regra + QStringLiteral("), obtido ") +
                          (obtido ? u'"' + *obtido + u'"' : QStringLiteral("nada"));
    }
    return diferencas;
}

QMultiMap<QString, QString> LeArquivoOperacao(const QString& pasta) {
    QMultiMap<QString, QString> o;
    QFile f(QDir(pasta).filePath(QStringLiteral("operacao.txt")));
    if (!f.open(QIODevice::ReadOnly)) return o;
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n');
    for (auto l = linhas.crbegin(); l != linhas.crend(); ++l)
        if (!l->startsWith(u'#') && l->contains(u'=')) o.insert(l->section(u'=', 0, 0), l->section(u'=', 1));
    return o;
}

QStringList TiraFaltasAnotadas(const QList<QString>& faltas, QStringList& diferencas) {
    QStringList anotadas;
    for (const QString& falta : faltas) {
        const QString onde = falta.section(u'|', 0, 0);
        const auto antes = diferencas.size();
        diferencas.erase(std::remove_if(diferencas.begin(), diferencas.end(),
                                        [&onde](const QString& d) { return d.contains(onde); }),
                         diferencas.end());
        if (diferencas.size() == antes)
            diferencas << onde + QStringLiteral(": a falta anotada não aparece mais; tire a linha falta=");
        else
            anotadas << onde + QStringLiteral(": ") + falta.section(u'|', 1);
    }
    return anotadas;
}

QStringList DuvidasAnotadas(const QString& pasta, QStringList& diferencas) {
    QStringList duvidas;
    const QDir dir(pasta);
    for (const QString& nome : dir.entryList({QStringLiteral("esperado_*.txt")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(nome));
        if (!f.open(QIODevice::ReadOnly)) continue;
        int numero = 0;
        for (const QString& linha : QString::fromUtf8(f.readAll()).split(u'\n')) {
            ++numero;
            if (!linha.startsWith(u"duvida=")) continue;
            const QStringList p = linha.mid(7).split(u'|');
            if (p.size() < 3 || p.last().trimmed().isEmpty())
                diferencas << nome + u':' + QString::number(numero) +
                                  QStringLiteral(": dúvida sem fonte, lugar e o texto que falta");
            else
                duvidas << p.mid(0, p.size() - 1).join(u' ') + QStringLiteral(": ") + p.last();
        }
    }
    return duvidas;
}

std::string Pendencias(const QStringList& faltas, const QStringList& duvidas) {
    QStringList partes;
    if (!faltas.isEmpty()) partes << QStringLiteral("faltas a emendar: ") + faltas.join(QStringLiteral("; "));
    if (!duvidas.isEmpty())
        partes << QStringLiteral("dúvidas sem texto à mão: ") + duvidas.join(QStringLiteral("; "));
    return partes.join(QStringLiteral(" | ")).toStdString();
}

std::vector<std::string> PastasOperacoes(const QString& raiz) {
    std::vector<std::string> nomes;
    for (const QString& n : QDir(raiz).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        nomes.push_back(n.toStdString());
    return nomes;
}

#include "tests/support/planilha_lida.h"

#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <vector>

namespace {

QByteArray ParteDoArquivo(const QString& arquivo, const QString& parte) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo, parte});
    if (!unzip.waitForFinished(-1) || unzip.exitCode() != 0) return {};
    return unzip.readAllStandardOutput();
}

// The number formats the file names only by number.
QString FormatoEmbutido(int id) {
    static const std::map<int, QString> embutidos = {
        {0, "General"}, {1, "0"},      {2, "0.00"},    {3, "#,##0"}, {4, "#,##0.00"},
        {9, "0%"},      {10, "0.00%"}, {14, "m/d/yy"}, {49, "@"},
    };
    const auto f = embutidos.find(id);
    return f == embutidos.end() ? QStringLiteral("embutido %1").arg(id) : f->second;
}

struct Estilo {
    QString formato = "General";
    bool negrito = false;
    QString fundo;
    bool borda = false;
};

std::vector<Estilo> LeEstilos(const QByteArray& xml) {
    std::map<int, QString> formatos;
    std::vector<bool> fontes;
    std::vector<QString> fundos;
    std::vector<bool> bordas;
    std::vector<Estilo> estilos;
    QXmlStreamReader r(xml);
    QString secao;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        const QStringView nome = r.name();
        const auto a = r.attributes();
        if (nome == u"fonts" || nome == u"fills" || nome == u"borders" || nome == u"cellXfs" ||
            nome == u"cellStyleXfs" || nome == u"numFmts")
            secao = nome.toString();
        else if (nome == u"numFmt")
            formatos[a.value("numFmtId").toInt()] = a.value("formatCode").toString();
        else if (nome == u"font")
            fontes.push_back(false);
        else if (nome == u"b" && secao == u"fonts")
            fontes.back() = true;
        else if (nome == u"fill")
            fundos.emplace_back();
        else if (nome == u"fgColor" && secao == u"fills")
            fundos.back() = a.value("rgb").toString().right(6);
        else if (nome == u"border")
            bordas.push_back(false);
        else if (secao == u"borders" && (nome == u"left" || nome == u"top") && a.hasAttribute("style"))
            bordas.back() = true;
        else if (nome == u"xf" && secao == u"cellXfs") {
            Estilo e;
            const int numero = a.value("numFmtId").toInt();
            e.formato = formatos.count(numero) ? formatos[numero] : FormatoEmbutido(numero);
            const auto fonte = static_cast<size_t>(a.value("fontId").toInt());
            const auto fundo = static_cast<size_t>(a.value("fillId").toInt());
            const auto borda = static_cast<size_t>(a.value("borderId").toInt());
            e.negrito = fonte < fontes.size() && fontes[fonte];
            e.fundo = fundo < fundos.size() ? fundos[fundo] : QString();
            e.borda = borda < bordas.size() && bordas[borda];
            estilos.push_back(e);
        }
    }
    return estilos;
}

QStringList LeTextos(const QByteArray& xml) {
    QStringList textos;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"si") textos << QString();
        if (r.isStartElement() && r.name() == u"t") textos.last() += r.readElementText();
    }
    return textos;
}

} // namespace

const CelulaLida& PlanilhaLida::operator[](const QString& ref) const {
    static const CelulaLida vazia;
    const auto c = celulas.find(ref);
    return c == celulas.end() ? vazia : c->second;
}

PlanilhaLida LePlanilha(const QString& arquivo) {
    PlanilhaLida lida;
    const QByteArray folha = ParteDoArquivo(arquivo, QStringLiteral("xl/worksheets/sheet1.xml"));
    if (folha.isEmpty()) {
        ADD_FAILURE() << "Não li a planilha " << arquivo.toStdString();
        return lida;
    }
    const std::vector<Estilo> estilos = LeEstilos(ParteDoArquivo(arquivo, QStringLiteral("xl/styles.xml")));
    const QStringList textos = LeTextos(ParteDoArquivo(arquivo, QStringLiteral("xl/sharedStrings.xml")));
    auto EstiloDe = [&](const QXmlStreamAttributes& a) {
        const auto s = static_cast<size_t>(a.value(a.hasAttribute("style") ? "style" : "s").toInt());
        return s < estilos.size() ? estilos[s] : Estilo();
    };

    QXmlStreamReader r(folha);
    CelulaLida* atual = nullptr;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        const auto a = r.attributes();
        if (r.name() == u"col") {
            for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c) {
                lida.larguras[c] = a.value("width").toDouble();
                if (a.hasAttribute("style")) lida.formatosColuna[c] = EstiloDe(a).formato;
            }
        } else if (r.name() == u"c") {
            atual = &lida.celulas[a.value("r").toString()];
            const Estilo e = EstiloDe(a);
            atual->tipo = a.value("t").toString();
            atual->formato = e.formato;
            atual->negrito = e.negrito;
            atual->fundo = e.fundo;
            atual->borda = e.borda;
        } else if (r.name() == u"v" && atual) {
            atual->valor = r.readElementText();
            if (atual->tipo == u"s") atual->valor = textos.value(atual->valor.toInt());
        } else if (r.name() == u"f" && atual) {
            atual->formula = r.readElementText();
        } else if (r.name() == u"t" && atual) {
            atual->valor = r.readElementText();
        } else if (r.name() == u"mergeCell") {
            lida.mesclas << a.value("ref").toString();
        }
    }
    return lida;
}

// The fixed-width layouts of the accounting system's entries and exits records.
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "taxbooks/arquivos_exportacao.h"
#include "taxbooks/prosoft.h"

namespace {

// Fields appended in the layout's order (`<<` is sequenced, `+` is not), so that a refusal names the
// first field that doesn't fit.
struct Registro {
    QString texto;
    Registro& operator<<(const QString& campo) {
        texto += campo;
        return *this;
    }
    Registro& operator<<(QChar c) {
        texto += c;
        return *this;
    }
};

QString B(int n) {
    return QString(n, u' ');
}

// A code or flag left-aligned in `largura`, blank-filled; one that doesn't fit is refused.
QString T(const QString& texto, int largura, const QString& campo) {
    return CampoFixoDireita(TextoRegistroFixo(texto), largura, u' ', campo);
}

QString V14(Moeda v, const QString& campo) {
    return ValorProsoft(v, 14, campo);
}

const QString Z14 = QStringLiteral("00000000000.00");
const QString Z12 = QStringLiteral("000000000.00");
const QString Z10 = QStringLiteral("0000000000");
const QString Hora = QStringLiteral("12:00:00");

QString DDMMAA(QDate d) {
    return d.isValid() ? d.toString(QStringLiteral("ddMMyy")) : QStringLiteral("      ");
}

QString Numero10(const QString& numero) {
    return CampoFixoEsquerda(u'0', numero, 10, QStringLiteral("número"));
}

// Free text: the layout keeps its first `largura` characters.
QString Complementar(const QString& ic, int largura) {
    return DescricaoColuna(TextoRegistroFixo(RemoveCaracteresEspeciais(ic).trimmed()), largura);
}

} // namespace

QString ValorProsoft(Moeda valor, int largura, const QString& campo) {
    return CampoFixoEsquerda(u'0', FormataValorPonto(valor), largura, campo);
}

QString RegistroEntradaProsoft(const ParteProsoft& p) {
    Registro r;
    r.texto.reserve(1100);
    r << B(4) << T(p.documento, 14, QStringLiteral("documento")) << DDMMAA(p.dh)
      << DDMMAA(p.dhEmi.isValid() ? p.dhEmi : p.dh) << B(9);
    r << T(p.serie, 3, QStringLiteral("série"))
      << CampoFixoEsquerda(u'0', QString::number(p.sequencia), 1, QStringLiteral("sequência"))
      << T(p.cc, 5, QStringLiteral("código contábil")) << B(3);
    r << V14(p.vp, QStringLiteral("valor dos produtos")) << V14(p.bc, QStringLiteral("base do ICMS"))
      << V14(p.vicms, QStringLiteral("ICMS")) << Z14 << V14(p.outrasIcms, QStringLiteral("outras do ICMS"))
      << Z14;
    r << ValorProsoft(p.aliq, 5, QStringLiteral("alíquota")) << V14(p.bcIpi, QStringLiteral("base do IPI"))
      << V14(p.vipi, QStringLiteral("IPI")) << Z14 << Z14 << V14(p.outrasIpi, QStringLiteral("outras do IPI"))
      << V14(p.vt, QStringLiteral("valor total"));
    r << B(1) << T(p.cc.mid(3, 2), 2, QStringLiteral("código contábil")) << B(3) << Z12 << Z12 << Z12
      << Z12;                               // 225-278
    r << Complementar(p.ic, 100) << B(120); // 279-498
    r << T(p.ie, 18, QStringLiteral("inscrição estadual")) << T(p.uf.trimmed(), 2, QStringLiteral("UF"))
      << T(p.fpcT.trimmed().left(1), 1, QStringLiteral("frete")) << B(104); // 499-623
    r << T(p.cfop, 4, QStringLiteral("CFOP")) << B(112) << u'1' << B(28)
      << T(p.cc.mid(1, 4), 4, QStringLiteral("código contábil")) << B(2); // 624-774
    r << Z14 << Z14 << T(p.operacao, 6, QStringLiteral("operação"))
      << T(p.cancelada, 1, QStringLiteral("cancelada")) << B(6) << Z14 << Z14 << Z14; // 775-857
    r << T(p.modelo, 5, QStringLiteral("modelo")) << T(p.isentoIpi, 1, QStringLiteral("isento de IPI"))
      << T(p.serie, 3, QStringLiteral("série")) << B(2) << Numero10(p.numero);      // 858-878
    r << Z10 << Z10 << B(5) << QStringLiteral("000") << Hora << Hora << Z14 << Z14; // 879-950
    r << QStringLiteral("000.0000") << Z14 << T(p.chave, 44, QStringLiteral("chave de acesso"))
      << QStringLiteral("00") << B(70);                                              // 951-1088
    r << QStringLiteral("10") << T(p.emissor, 3, QStringLiteral("emissor")) << B(7); // 1089-1100
    return r.texto;
}

QString RegistroSaidaProsoft(const ParteProsoft& p) {
    Registro r;
    r.texto.reserve(1500);
    // One position for the part number: a note of more than ten parts can't be told apart there, so it
    // is refused rather than written under another part's number.
    r << B(3) << T(p.serie, 3, QStringLiteral("série")) << B(12)
      << CampoFixoEsquerda(u'0', QString::number(p.sequencia), 1, QStringLiteral("número da parte"));
    r << DDMMAA(p.dh) << T(p.cc, 5, QStringLiteral("código contábil")) << B(3); // 20-33
    r << V14(p.vt, QStringLiteral("valor total")) << V14(p.vp, QStringLiteral("valor dos produtos"))
      << V14(p.bc, QStringLiteral("base do ICMS")) << V14(p.vicms, QStringLiteral("ICMS")) << Z14
      << V14(p.outrasIcms, QStringLiteral("outras do ICMS")); // 34-117
    r << V14(p.bcIpi, QStringLiteral("base do IPI")) << V14(p.vipi, QStringLiteral("IPI")) << Z14
      << V14(p.outrasIpi, QStringLiteral("outras do IPI")) << Z14; // 118-187
    r << ValorProsoft(p.aliq, 5, QStringLiteral("alíquota"))
      << T(p.cc.mid(3, 2), 2, QStringLiteral("código contábil")) << B(3) << Z14 << Z14 << Z14
      << Z14; // 188-253
    r << T(p.documento, 14, QStringLiteral("documento")) << QStringLiteral("00000")
      << T(p.uf.trimmed(), 2, QStringLiteral("UF")) << T(p.municipio, 10, QStringLiteral("município"));
    r << Complementar(p.ic, 110) << B(175) << Z14; // 285-583
    for (int i = 0; i < 6; ++i)
        r << B(6) << Z14; // 584-703
    r << B(24) << DDMMAA(p.dh) << T(p.cfop, 4, QStringLiteral("CFOP")) << B(142)
      << T(p.cc.mid(1, 4), 4, QStringLiteral("código contábil")) << B(12); // 704-895
    r << Z14 << Z14 << T(p.operacao, 6, QStringLiteral("operação"))
      << T(p.cancelada, 1, QStringLiteral("cancelada")) << B(5) << Z14 << Z14 << Z14; // 896-977
    r << T(p.modelo, 5, QStringLiteral("modelo")) << T(p.isentoIpi, 1, QStringLiteral("isento de IPI"))
      << T(p.serie, 3, QStringLiteral("série")) << B(2);                                          // 978-988
    r << Numero10(p.numero) << Numero10(p.numero) << Z10 << Z10 << B(5) << QStringLiteral("000"); // 989-1036
    r << T(p.ie, 18, QStringLiteral("inscrição estadual")) << Hora << Hora << QStringLiteral("000") << B(4)
      << QStringLiteral("00000");                                           // 1037-1082
    r << B(155) << QStringLiteral("00000000000000") << Z14 << B(75) << Z14; // 1083-1354
    r << QStringLiteral("000.0000") << Z14 << T(p.chave, 44, QStringLiteral("chave de acesso"))
      << B(2);                                       // 1355-1422
    r << QStringLiteral("0000000") << B(70) << u'1'; // 1423-1500
    return r.texto;
}

// The fixed-width layouts of the accounting system's entries and exits records.
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "taxbooks/arquivos_exportacao.h"
#include "taxbooks/prosoft.h"

namespace {

QString B(int n) {
    return QString(n, u' ');
}

// Text left-aligned in `largura`, blank-filled or cut.
QString T(const QString& texto, int largura) {
    return PreencheDireita(TextoRegistroFixo(texto), largura, u' ');
}

QString V14(Moeda v) {
    return ValorProsoft(v, 14);
}

const QString Z14 = QStringLiteral("00000000000.00");
const QString Z12 = QStringLiteral("000000000.00");
const QString Z10 = QStringLiteral("0000000000");
const QString Hora = QStringLiteral("12:00:00");

QString DDMMAA(QDate d) {
    return d.isValid() ? d.toString(QStringLiteral("ddMMyy")) : QStringLiteral("      ");
}

QString Numero10(const QString& numero) {
    return PreencheEsquerda(u'0', numero, 10);
}

QString Complementar(const QString& ic, int largura) {
    return T(RemoveCaracteresEspeciais(ic).trimmed(), largura);
}

} // namespace

QString ValorProsoft(Moeda valor, int largura) {
    return PreencheEsquerda(u'0', FormataValorPonto(valor), largura);
}

QString RegistroEntradaProsoft(const ParteProsoft& p) {
    QString r;
    r.reserve(1100);
    r += B(4) + T(p.documento, 14) + DDMMAA(p.dh) + DDMMAA(p.dhEmi.isValid() ? p.dhEmi : p.dh) + B(9);
    r += T(p.serie, 3) + QString::number(p.sequencia % 10) + T(p.cc, 5) + B(3);
    r += V14(p.vp) + V14(p.bc) + V14(p.vicms) + Z14 + V14(p.outrasIcms) + Z14;
    r += ValorProsoft(p.aliq, 5) + V14(p.bcIpi) + V14(p.vipi) + Z14 + Z14 + V14(p.outrasIpi) + V14(p.vt);
    r += B(1) + T(p.cc.mid(3, 2), 2) + B(3) + Z12 + Z12 + Z12 + Z12;                       // 225-278
    r += Complementar(p.ic, 100) + B(120);                                                 // 279-498
    r += T(p.ie, 18) + T(p.uf.trimmed(), 2) + T(p.fpcT.trimmed().left(1), 1) + B(104);     // 499-623
    r += T(p.cfop, 4) + B(112) + u'1' + B(28) + T(p.cc.mid(1, 4), 4) + B(2);               // 624-774
    r += Z14 + Z14 + T(p.operacao, 6) + T(p.cancelada, 1) + B(6) + Z14 + Z14 + Z14;        // 775-857
    r += T(p.modelo, 5) + T(p.isentoIpi, 1) + T(p.serie, 3) + B(2) + Numero10(p.numero);   // 858-878
    r += Z10 + Z10 + B(5) + QStringLiteral("000") + Hora + Hora + Z14 + Z14;               // 879-950
    r += QStringLiteral("000.0000") + Z14 + T(p.chave, 44) + QStringLiteral("00") + B(70); // 951-1088
    r += QStringLiteral("10") + T(p.emissor, 3) + B(7);                                    // 1089-1100
    return r;
}

QString RegistroSaidaProsoft(const ParteProsoft& p) {
    QString r;
    r.reserve(1500);
    // One position for the part number: a note of more than ten parts keeps its last digit there, so
    // the record keeps its length.
    r += B(3) + T(p.serie, 3) + B(12) + PreencheEsquerda(u'0', QString::number(p.sequencia), 1);
    r += DDMMAA(p.dh) + T(p.cc, 5) + B(3);                                              // 20-33
    r += V14(p.vt) + V14(p.vp) + V14(p.bc) + V14(p.vicms) + Z14 + V14(p.outrasIcms);    // 34-117
    r += V14(p.bcIpi) + V14(p.vipi) + Z14 + V14(p.outrasIpi) + Z14;                     // 118-187
    r += ValorProsoft(p.aliq, 5) + T(p.cc.mid(3, 2), 2) + B(3) + Z14 + Z14 + Z14 + Z14; // 188-253
    r += T(p.documento, 14) + QStringLiteral("00000") + T(p.uf.trimmed(), 2) + T(p.municipio, 10);
    r += Complementar(p.ic, 110) + B(175) + Z14; // 285-583
    for (int i = 0; i < 6; ++i)
        r += B(6) + Z14;                                                                     // 584-703
    r += B(24) + DDMMAA(p.dh) + T(p.cfop, 4) + B(142) + T(p.cc.mid(1, 4), 4) + B(12);        // 704-895
    r += Z14 + Z14 + T(p.operacao, 6) + T(p.cancelada, 1) + B(5) + Z14 + Z14 + Z14;          // 896-977
    r += T(p.modelo, 5) + T(p.isentoIpi, 1) + T(p.serie, 3) + B(2);                          // 978-988
    r += Numero10(p.numero) + Numero10(p.numero) + Z10 + Z10 + B(5) + QStringLiteral("000"); // 989-1036
    r += T(p.ie, 18) + Hora + Hora + QStringLiteral("000") + B(4) + QStringLiteral("00000"); // 1037-1082
    r += B(155) + QStringLiteral("00000000000000") + Z14 + B(75) + Z14;                      // 1083-1354
    r += QStringLiteral("000.0000") + Z14 + T(p.chave, 44) + B(2);                           // 1355-1422
    r += QStringLiteral("0000000") + B(70) + u'1';                                           // 1423-1500
    return r;
}

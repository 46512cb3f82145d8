#include "core/pede_faixa.h"

#include "core/dialogos.h"
#include "core/numerosdatas.h"

namespace {

// "1.234.567", "-3" or "7,5": numbers as the screens write them, a fraction only where the bound has one
// (a quantity's range must not read "a 7" when 7,5 is taken).
QString Inteiro(Moeda valor) {
    return FormataMoedaCurtaMilhar(valor);
}

QString Faixa(Moeda minimo, Moeda maximo) {
    return QStringLiteral("de ") + Inteiro(minimo) + QStringLiteral(" a ") + Inteiro(maximo);
}

} // namespace

bool PedeValorNaFaixa(Moeda& valor, const QString& mensagem, const QString& mensagemInvalido, QChar tipo,
                      Moeda minimo, Moeda maximo, double inicial) {
    QString pergunta = mensagem;
    while (pergunta.endsWith(u' '))
        pergunta.chop(1);
    Moeda lido;
    if (!PedeValor(lido, pergunta + QStringLiteral(" (") + Faixa(minimo, maximo) + u')', mensagemInvalido,
                   tipo, inicial))
        return false;
    const bool inteiro = lido.Bruto() % Moeda::Escala == 0;
    if (lido < minimo || lido > maximo || (tipo == u'I' && !inteiro)) {
        MostraMensagem(mensagemInvalido + QStringLiteral("\rO valor aceito vai ") + Faixa(minimo, maximo) +
                       u'.');
        return false;
    }
    valor = lido;
    return true;
}

bool PedeInteiroNaFaixa(int& valor, const QString& mensagem, const QString& mensagemInvalido, int minimo,
                        int maximo, int inicial) {
    Moeda lido;
    if (!PedeValorNaFaixa(lido, mensagem, mensagemInvalido, u'I', Moeda(minimo), Moeda(maximo), inicial))
        return false;
    valor = static_cast<int>(lido.Bruto() / Moeda::Escala);
    return true;
}

#include "stock/quantidades.h"

#include "core/bdfb.h"
#include "core/pede_faixa.h"
#include "core/textosql.h"
#include "core/varglobal.h"

bool QuantidadesFracionadas() {
    return QuantFracionada == u'S';
}

bool SemFracao(Moeda quant) {
    return quant.Bruto() % Moeda::Escala == 0;
}

bool ControladoPorSerie(const QString& mat_id) {
    const QString ns = Bdfb->Select_Campo(QStringLiteral("mat_ns"), QStringLiteral("materiais"),
                                          QStringLiteral("mat_id"), mat_id.trimmed())
                           .trimmed()
                           .toUpper();
    return !ns.isEmpty() && ns != u"N";
}

bool QuantidadeFracionavel(const QString& mat_id) {
    // Serials are bound one per unit: half a serial-controlled part can't be told apart.
    return QuantidadesFracionadas() && !ControladoPorSerie(mat_id);
}

Moeda MenorQuantidade(bool fracionavel) {
    return fracionavel ? Moeda::DeBruto(1) : Moeda(1);
}

bool PedeQuantidade(Moeda& quant, const QString& mensagem, const QString& mensagemInvalido, bool fracionavel,
                    Moeda maximo, Moeda inicial) {
    return PedeValorNaFaixa(quant, mensagem, mensagemInvalido, fracionavel ? u'F' : u'I',
                            MenorQuantidade(fracionavel), maximo, inicial.ParaDouble());
}

QString QuantidadeComoLida(const QString& coluna, Moeda lida) {
    // Five places: the bounds are exact, and every double read as `lida` lies between them.
    const std::int64_t meio = 5;
    const auto limite = [&](std::int64_t dezMilesimos) {
        const std::int64_t v = lida.Bruto() * 10 + dezMilesimos;
        const std::int64_t a = v < 0 ? -v : v;
        return QStringLiteral("cast(%1%2.%3 as double precision)")
            .arg(v < 0 ? QStringLiteral("-") : QString())
            .arg(a / 100000)
            .arg(a % 100000, 5, 10, QLatin1Char('0'));
    };
    return QStringLiteral("coalesce(") + coluna + QStringLiteral(",0) between ") + limite(-meio) +
           QStringLiteral(" and ") + limite(meio);
}

QString QuantidadeTexto(Moeda quant) {
    QString t = quant.Texto(4);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    return t.replace(u'.', u',');
}

Moeda QuantidadeDe(const QString& select) {
    return Moeda::DeDouble(Bdfb->SelectUmNumero(select));
}

Moeda FaltaContada(Moeda falta) {
    if (QuantidadesFracionadas()) return falta;
    const std::int64_t bruto = falta.Bruto();
    return Moeda::DeBruto(bruto - bruto % Moeda::Escala + (bruto % Moeda::Escala > 0 ? Moeda::Escala : 0));
}

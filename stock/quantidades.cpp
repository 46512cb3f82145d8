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
    return QStringLiteral("cast(coalesce(") + coluna + QStringLiteral(",0) as numeric(18,4))=") +
           lida.Texto(4);
}

Moeda QuantidadeDe(const QString& select) {
    return Moeda::DeDouble(Bdfb->SelectUmNumero(select));
}

Moeda FaltaContada(Moeda falta) {
    if (QuantidadesFracionadas()) return falta;
    const std::int64_t bruto = falta.Bruto();
    return Moeda::DeBruto(bruto - bruto % Moeda::Escala + (bruto % Moeda::Escala > 0 ? Moeda::Escala : 0));
}

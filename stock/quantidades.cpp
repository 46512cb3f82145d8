#include "stock/quantidades.h"

#include "core/bdfb.h"
#include "core/pede_faixa.h"
#include "core/textosql.h"
#include "core/varglobal.h"

bool QuantidadeFracionavel(const QString& mat_id) {
    if (QuantFracionada != u'S') return false;
    const QString ns = Bdfb->Select_Campo(QStringLiteral("mat_ns"), QStringLiteral("materiais"),
                                          QStringLiteral("mat_id"), mat_id.trimmed())
                           .trimmed()
                           .toUpper();
    // Serials are bound one per unit: half a serial-controlled part can't be told apart.
    return ns != u"P" && ns != u"C" && ns != u"F";
}

Moeda MenorQuantidade(bool fracionavel) {
    return fracionavel ? Moeda::DeBruto(1) : Moeda(1);
}

bool PedeQuantidade(Moeda& quant, const QString& mensagem, const QString& mensagemInvalido, bool fracionavel,
                    Moeda maximo, Moeda inicial) {
    return PedeValorNaFaixa(quant, mensagem, mensagemInvalido, fracionavel ? u'F' : u'I',
                            MenorQuantidade(fracionavel), maximo, inicial.ParaDouble());
}

Moeda QuantidadeDe(const QString& select) {
    return Moeda::DeDouble(Bdfb->SelectUmNumero(select));
}

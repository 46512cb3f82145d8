#include "stock/auditoria_fluxo.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/listas.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "taxrules/cfop.h"

#include <QList>

namespace {

// One side of the comparison: product codes and quantity texts, in step.
struct Lado {
    QStringList codigos, quantidades;
    QList<bool> usados;

    // Lines without a product (services) never move stock, so they are no part of the audit.
    void DescartaSemProduto() {
        for (qsizetype i = codigos.size() - 1; i >= 0; --i)
            if (codigos[i].trimmed().isEmpty()) {
                codigos.removeAt(i);
                quantidades.removeAt(i);
            }
    }
    void Ordena() {
        OrdenaListas2(quantidades, codigos, u'A');
        OrdenaListas2(codigos, quantidades, u'A');
    }
    void Prepara() { usados = QList<bool>(codigos.size(), false); }
    bool Sobrou() const { return usados.contains(false); }
};

// Quantities compared as numbers with four decimals; a text that is not a number matches nothing.
bool Opostas(const QString& a, const QString& b) {
    Moeda x, y;
    return Moeda::DeTexto(a, x) && Moeda::DeTexto(b, y) && x == -y;
}

QString Esquerda(const QString& texto, int largura) {
    return AlinhaDireita(texto, largura);
}

QString Direita(const QString& texto, int largura) {
    return PreencheDireita(texto, largura, u' ');
}

} // namespace

namespace TdmoB {

void AuditoriaFluxo(int not_id, QStringList& stl) {
    const QString id = NumeroSQL(not_id);
    int cfop = 0, ct = 0, estId = 0;
    QDateTime dh;
    bool cancelada = false;
    {
        TNQuery q(
            QStringLiteral("select not_es,fis_cfop,not_ct,not_dh,not_dh_c,est_id from notas where not_id=") +
            id);
        if (q.Eof()) return;
        cfop = q.FieldByName(QStringLiteral("FIS_CFOP")).AsInteger();
        ct = q.FieldByName(QStringLiteral("NOT_CT")).AsInteger();
        dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
        cancelada = !q.FieldByName(QStringLiteral("NOT_DH_C")).IsNull();
        const TCampo estoque = q.FieldByName(QStringLiteral("EST_ID"));
        estId = estoque.IsNull() ? 1 : estoque.AsInteger();
    }
    QString movE, movS;
    bool calculaCusto = false;
    TCfopClass::Tipo_Movimento_nota(cfop, false, movE, movS, calculaCusto, ct);
    // A note kept out of stock (place 0) moves nothing, whatever its CFOP says.
    const bool moveProprio = estId != 0 && (movE == u"E" || movS == u"E");
    const QString sinal = (movS == u"E" || cfop > 5000) ? QStringLiteral("-1") : QStringLiteral("1");

    Lado fluxo, itens;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select mat_id,flu_quant from fluxo_novo a,materiais b where a.mat_pk=b.mat_pk and "
                       "(flu_tipo=1 or flu_tipo=2)and flu_doc=") +
            id + QStringLiteral(" and flu_data>") + DataSQL(dh.date().addDays(-30)) +
            QStringLiteral(" order by 1,2"),
        &fluxo.codigos, &fluxo.quantidades);
    QString sufixo;
    if (moveProprio || !fluxo.codigos.isEmpty()) {
        const auto carrega = [&](const QString& s) {
            Bdfb->Consulta_Em_StringList(QStringLiteral("select mat_id,") + s +
                                             QStringLiteral("*itn_quant from itemns where not_id=") + id +
                                             QStringLiteral(" order by 1,2"),
                                         &itens.codigos, &itens.quantidades);
        };
        carrega(sinal);
        if (cancelada) {
            // The cancellation moved every item back.
            carrega(sinal == u"1" ? QStringLiteral("-1") : QStringLiteral("1"));
            sufixo = QStringLiteral("    Nota Cancelada");
            itens.Ordena();
            fluxo.Ordena();
        }
        itens.DescartaSemProduto();
    }
    if (itens.codigos == fluxo.codigos && itens.quantidades == fluxo.quantidades) return;

    fluxo.Prepara();
    itens.Prepara();
    QStringList bloco;
    bloco << QStringLiteral("Nota ID: ") + id + QStringLiteral("       cfop: ") + QString::number(cfop) +
                 QStringLiteral("     Data da Nota: ") + FormataData(dh.date()) + sufixo;
    bloco << QStringLiteral("Material        Quant. Nota     Quant. Fluxo");
    for (qsizetype i = 0; i < itens.codigos.size(); ++i)
        for (qsizetype j = 0; j < fluxo.codigos.size(); ++j) {
            if (fluxo.usados[j] || fluxo.codigos[j] != itens.codigos[i] ||
                fluxo.quantidades[j] != itens.quantidades[i])
                continue;
            bloco << Direita(itens.codigos[i], 15) + Esquerda(itens.quantidades[i], 12) +
                         QStringLiteral("     ") + Esquerda(fluxo.quantidades[j], 12) +
                         QStringLiteral("    OK");
            itens.usados[i] = fluxo.usados[j] = true;
            break;
        }
    bloco << QString();
    for (qsizetype i = 0; i < fluxo.codigos.size(); ++i)
        for (qsizetype j = i + 1; j < fluxo.codigos.size() && !fluxo.usados[i]; ++j) {
            if (fluxo.usados[j] || fluxo.codigos[j] != fluxo.codigos[i] ||
                !Opostas(fluxo.quantidades[i], fluxo.quantidades[j]))
                continue;
            bloco << Direita(fluxo.codigos[i], 30) + Esquerda(fluxo.quantidades[i], 12) +
                         Esquerda(fluxo.quantidades[j], 12) + QStringLiteral("  Fluxo compenssado");
            fluxo.usados[i] = fluxo.usados[j] = true;
        }
    bloco << QString();
    for (qsizetype i = 0; i < itens.codigos.size(); ++i)
        if (!itens.usados[i])
            bloco << Direita(itens.codigos[i], 15) + Esquerda(itens.quantidades[i], 12) +
                         QStringLiteral("                     Ítem sem Fluxo");
    bloco << QString();
    for (qsizetype j = 0; j < fluxo.codigos.size(); ++j)
        if (!fluxo.usados[j])
            bloco << Direita(fluxo.codigos[j], 15) + QString(17, u' ') + Esquerda(fluxo.quantidades[j], 12) +
                         QStringLiteral("    Fluxo sem Ítem");
    bloco << QStringLiteral("<hr>");
    if (itens.Sobrou() || fluxo.Sobrou()) stl << bloco;
}

} // namespace TdmoB

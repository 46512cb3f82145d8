#include "notes/nota_vs_itens.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"

#include <QHash>

#include <array>
#include <vector>

namespace {

const Moeda Centavo = Moeda::DeBruto(Moeda::Escala / 100);
const Moeda Tolerancia = Moeda::DeBruto(Moeda::Escala * 5 / 100);
const Moeda LimiteDistribuicao = Moeda::DeBruto(Moeda::Escala * 20 / 100);

Moeda Absoluto(Moeda v) {
    return v < Moeda(0) ? -v : v;
}

enum class Correcao { Nenhuma, A, B };

struct Comparacao {
    const char* rotulo;
    const char* cabecalho; // NOTAS column
    const char* item;      // ITEMNS column; null for the products (quantity × price)
    Moeda tolerancia;
    Correcao correcao;
    bool detalhada; // with the header and items values
};

// Lines 1 to 10, in report order.
const std::array<Comparacao, 10>& Comparacoes() {
    static const std::array<Comparacao, 10> c{{
        {"Diferença no Valor dos Produtos: ", "NOT_VP", nullptr, Tolerancia, Correcao::Nenhuma, false},
        {"Diferença no Valor de Outras Despesas: ", "NOT_DESPESA", "ITN_DESPESA", Tolerancia,
         Correcao::Nenhuma, false},
        {"Diferença na Base de Icms: ", "NOT_BC_ICMS", "ITN_BC_ICMS", Moeda(0), Correcao::A, false},
        {"Diferença no Icms: ", "NOT_V_ICMS", "ITN_VICMS", Moeda(0), Correcao::A, false},
        {"Diferença na Base ST: ", "NOT_BC_ICMS_S", "ITN_BC_ST", Tolerancia, Correcao::Nenhuma, false},
        {"Diferença no Icms ST: ", "NOT_V_ICMS_S", "ITN_VICMS_ST", Tolerancia, Correcao::Nenhuma, false},
        {"Diferença no Ipi: ", "NOT_VIPI", "ITN_VIPI", Moeda(0), Correcao::B, false},
        {"Diferença no Ipi Devolvido: ", "NOT_VIPIDEVOL", "ITN_VIPIDEVOL", Moeda(0), Correcao::B, false},
        {"Diferença na Pis: ", "NOT_VPIS", "PIS_VALOR", Moeda(0), Correcao::B, true},
        {"Diferença na Cofins: ", "NOT_VCOFINS", "COF_VALOR", Moeda(0), Correcao::B, true},
    }};
    return c;
}

// The twelve header columns rounded together when any holds a fraction of a cent.
const QStringList& ColunasArredondadas() {
    static const QStringList c{"NOT_VP",       "NOT_BC_ICMS", "NOT_V_ICMS", "NOT_BC_ICMS_S",
                               "NOT_V_ICMS_S", "NOT_VIPI",    "NOT_VPIS",   "NOT_VCOFINS",
                               "NOT_VTOTAL",   "NOT_FRETE",   "NOT_SEGURO", "NOT_DESPESA"};
    return c;
}

struct ItemZerado {
    QString idx, mat;
};

QString Esquerda(const QString& texto, int largura) {
    return AlinhaDireita(texto, largura);
}

QString Cabeca(const QString& id, const QString& es, const QString& rotulo) {
    return QStringLiteral("Nota ID: ") + Esquerda(id, 7) + "  " + es + "  " +
           PreencheDireita(rotulo, 30, QChar(' '));
}

QString NumeroNota(const TCampo& campo) {
    return campo.IsNull() ? QString() : QString::number(static_cast<qint64>(campo.AsFloat()));
}

} // namespace

namespace TdmoB {

bool Nota_VS_Itens(int not_id, QStringList& stl) {
    const QString id = QString::number(not_id);

    {
        TNQuery q(
            "select pis_valor-round(pis_valor,2),cof_valor-round(cof_valor,2) from itemns where not_id=" +
            id);
        for (; !q.Eof(); q.Next()) {
            if (q.Fields(0).AsFloat() != 0 || q.Fields(1).AsFloat() != 0) {
                Bdfb->ExecSQL(
                    "update itemns set pis_valor=round(pis_valor,2),cof_valor=round(cof_valor,2)where "
                    "not_id=" +
                    id);
                break;
            }
        }
    }

    // Each item value rounded to cents before it is added.
    const auto& comparacoes = Comparacoes();
    std::array<Moeda, 10> somas{};
    int itens = 0;
    std::vector<ItemZerado> zerados;
    {
        QString colunas = "itn_quant,itn_prven,cst_id,itn_icms,itn_idx,mat_id";
        for (const Comparacao& c : comparacoes)
            if (c.item) colunas += QStringLiteral(",") + c.item;
        TNQuery q("select " + colunas + " from itemns where not_id=" + id + " order by itn_id");
        for (; !q.Eof(); q.Next()) {
            ++itens;
            somas[0] +=
                Arredonda(q.FieldByName("itn_quant").AsMoeda() * q.FieldByName("itn_prven").AsMoeda());
            for (std::size_t i = 1; i < comparacoes.size(); ++i)
                somas[i] += Arredonda(q.FieldByName(comparacoes[i].item).AsMoeda());
            if (q.FieldByName("cst_id").AsString().mid(1, 3) == QLatin1String("00") &&
                q.FieldByName("itn_icms").AsFloat() == 0)
                zerados.push_back({q.FieldByName("itn_idx").AsString(), q.FieldByName("mat_id").AsString()});
        }
    }
    if (itens == 0) {
        Bdfb->ExecSQL("update notas set not_sem_item=\"S\" where not_id=" + id);
        return true;
    }

    if (!Bdfb->SelectUmValor("select NOT_DH_C from notas where not_id=" + id).isEmpty()) return true;

    {
        QStringList fracoes, arredonda;
        for (const QString& c : ColunasArredondadas()) {
            fracoes << c + "<>round(" + c + ",2)";
            arredonda << c + "=round(" + c + ",2)";
        }
        if (Bdfb->SelectUmValor("select count(*) from notas where not_id=" + id + " and (" +
                                fracoes.join(" or ") + ")") != QLatin1String("0"))
            Bdfb->ExecSQL("update notas set " + arredonda.join(',') + " where not_id=" + id);
    }

    QString colunasCabecalho =
        "NOT_ES,NOT_SEM_ITEM,NOT_UF,NOT_NUM,NOT_VTOTAL,NOT_FRETE,NOT_SEGURO,NOT_DESCONTO";
    for (const Comparacao& c : comparacoes)
        colunasCabecalho += QStringLiteral(",") + c.cabecalho;
    QHash<QString, Moeda> cabecalho;
    QString es, numero;
    bool importacao = false, semItem = false;
    {
        TNQuery h("select " + colunasCabecalho + " from notas where not_id=" + id);
        if (h.IsEmpty()) return true;
        for (int i = 4; i < h.FieldCount(); ++i)
            cabecalho.insert(h.FieldName(i).toUpper(), Arredonda(h.Fields(i).AsMoeda()));
        es = h.FieldByName("NOT_ES").AsString().trimmed();
        numero = NumeroNota(h.FieldByName("NOT_NUM"));
        importacao = h.FieldByName("NOT_UF").AsString().trimmed() == QLatin1String("EX");
        semItem = !h.FieldByName("NOT_SEM_ITEM").AsString().trimmed().isEmpty();
    }
    const auto valor = [&cabecalho](const char* coluna) { return cabecalho.value(QLatin1String(coluna)); };
    if (semItem) Bdfb->ExecSQL("update notas set not_sem_item=null where not_id=" + id);

    bool ok = true;
    for (std::size_t i = 0; i < comparacoes.size(); ++i) {
        const Comparacao& c = comparacoes[i];
        const Moeda cab = valor(c.cabecalho);
        const Moeda dif = cab - somas[i];
        if (Absoluto(dif) <= c.tolerancia) continue;
        if (c.correcao == Correcao::A && cab == Moeda(0)) {
            Bdfb->ExecSQL(QStringLiteral("update itemns set ") + c.item + "=0 where not_id=" + id);
            continue;
        }
        ok = false;
        QString linha = Cabeca(id, es, c.rotulo);
        if (c.detalhada)
            linha += Esquerda(FormataValorVirgula(Absoluto(dif)), 13) +
                     "     Vlr Nf: " + Esquerda(FormataValorVirgula(cab), 13) +
                     "     Vlr It: " + Esquerda(FormataValorVirgula(somas[i]), 13);
        else
            linha += Esquerda(FormataValor4Virgula(Absoluto(dif)), 13);
        stl << linha;
        if (c.correcao != Correcao::Nenhuma) {
            const QString item = c.item, coluna = c.cabecalho;
            Bdfb->ExecSQL("update itemns set " + item + "=round(" + item + ",2)where not_id=" + id);
            Bdfb->ExecSQL("update notas set " + coluna + "=round(" + coluna + ",2)where not_id=" + id);
            DistribuiDiferencaItens(not_id, item, dif);
        }
    }

    for (const ItemZerado& z : zerados) {
        ok = false;
        stl << QStringLiteral("Nota ID: ") + Esquerda(id, 7) + "  Número Nota: " + Esquerda(numero, 7) +
                   "  " + es + "  " +
                   PreencheDireita(QStringLiteral("CST tributado com aliquota zero: "), 40, QChar(' ')) +
                   "Ítem " + z.idx + "    Código: " + z.mat;
    }

    // Products, other expenses, ICMS ST, IPI and returned IPI; an import adds ICMS, PIS and COFINS.
    Moeda contabilItens = somas[0] + somas[1] + somas[5] + somas[6] + somas[7];
    if (importacao) contabilItens += somas[3] + somas[8] + somas[9];
    contabilItens -= valor("NOT_DESCONTO");
    const Moeda contabilCabecalho = valor("NOT_VTOTAL") - valor("NOT_FRETE") - valor("NOT_SEGURO");
    const Moeda difContabil = Absoluto(contabilCabecalho - contabilItens);
    if (difContabil > Tolerancia) {
        ok = false;
        stl << Cabeca(id, es, QStringLiteral("Diferença no Valor Contabil: ")) +
                   Esquerda(FormataValor4Virgula(difContabil), 13);
    }
    return ok;
}

void DistribuiDiferencaItens(int not_id, const QString& campo, Moeda diferenca) {
    if (Absoluto(diferenca) > LimiteDistribuicao) return;
    TNQuery q("select itn_id,round(" + campo + ",2)as campo from itemns where round(" + campo +
              ",2)>0 and not_id=" + QString::number(not_id) + " order by itn_id");
    QStringList comandos;
    for (; !q.Eof() && diferenca != Moeda(0); q.Next()) {
        Moeda v = Arredonda(q.FieldByName("campo").AsMoeda());
        if (diferenca > Moeda(0)) {
            v += Centavo;
            diferenca -= Centavo;
        } else {
            v -= Centavo;
            diferenca += Centavo;
        }
        comandos << "update itemns set " + campo + "=" + NumeroSQL(v.ParaDouble()) +
                        " where itn_id=" + QString::number(q.FieldByName("itn_id").AsInteger());
    }
    for (const QString& c : comandos)
        Bdfb->ExecSQL(c);
}

} // namespace TdmoB

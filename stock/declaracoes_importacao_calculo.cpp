#include "stock/declaracoes_importacao_calculo.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/reivindica_registro.h"
#include "core/relogio_empresa.h"
#include "core/tab_notas.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "taxrules/aliquotas_icms.h"

#include <QList>

#include <array>
#include <vector>

namespace DI {

namespace {

const QString MsgDIAlteradaNoCalculo =
    QStringLiteral("A declaração foi alterada em outra estação enquanto era calculada. Nada foi gravado.");

struct ItemCalculo {
    int dii_id = 0;
    DI_ITEM_Lido lido; // as it was checked
    QString mat_id;
    Moeda quant;
    double vucv = 0;
    double valor = 0; // unit value in R$
    Moeda linha;      // quant × valor, four decimals
};

struct AdicaoCalculo {
    int ad_id = 0;
    RegistroLido lido;
    int numero = 0;
    int p_id = 0;
    Moeda peso, ii, ipi, pis, cofins, pisAliq, cofinsAliq;
    QList<ItemCalculo> itens;
};

QList<AdicaoCalculo> LeAdicoes(int di_id) {
    // One moment's rows: each one's values and the state it is claimed with later agree.
    const LeiturasJuntas juntas;
    QList<AdicaoCalculo> adicoes;
    TNQuery a(QStringLiteral("select * from di_adicao where di_id=") + QString::number(di_id) +
              QStringLiteral(" order by ad_numero,ad_id"));
    for (; !a.Eof(); a.Next()) {
        auto c = [&a](const char* nome) { return a.FieldByName(QLatin1String(nome)); };
        AdicaoCalculo ad;
        ad.ad_id = c("AD_ID").AsInteger();
        ad.lido = AdicaoLida(ad.ad_id);
        ad.numero = c("AD_NUMERO").AsInteger();
        ad.p_id = c("P_ID").IsNull() ? 0 : c("P_ID").AsInteger();
        ad.peso = c("AD_PESO").AsMoeda();
        ad.ii = c("AD_II").AsMoeda();
        ad.ipi = c("AD_IPI").AsMoeda();
        ad.pis = c("AD_PIS").AsMoeda();
        ad.cofins = c("AD_COFINS").AsMoeda();
        ad.pisAliq = c("AD_PIS_ALIQ").AsMoeda();
        ad.cofinsAliq = c("AD_COFINS_ALIQ").AsMoeda();
        TNQuery i(QStringLiteral("select dii_id,mat_id,dii_quant,dii_vucv from di_item where ad_id=") +
                  QString::number(ad.ad_id) + QStringLiteral(" order by dii_id"));
        for (; !i.Eof(); i.Next()) {
            ItemCalculo it;
            it.dii_id = i.FieldByName(QStringLiteral("DII_ID")).AsInteger();
            it.lido = ItemLido(it.dii_id);
            it.mat_id = i.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed();
            it.quant = i.FieldByName(QStringLiteral("DII_QUANT")).AsMoeda();
            it.vucv = i.FieldByName(QStringLiteral("DII_VUCV")).AsFloat();
            ad.itens << it;
        }
        adicoes << ad;
    }
    return adicoes;
}

QString Quatro(Moeda valor) {
    return FormataValor4Virgula(valor);
}

Moeda Abs(Moeda valor) {
    return valor < Moeda(0) ? -valor : valor;
}

const Moeda Tolerancia = Moeda::DeBruto(100); // 0.01

enum class Passo { Segue, Fim, Refaz };

// Steps up to the value equation; `campos.frete` is lowered when the user accepts it.
Passo Confere(int di_id, CamposDI& campos, const AcoesCalculoDI& acoes, QList<AdicaoCalculo>& adicoes,
              std::array<Moeda, 9>& h) {
    const QString numero = campos.numero;
    if (numero.trimmed().isEmpty() || numero.contains(u' ') || numero.contains(u'_')) {
        MostraMensagem(QStringLiteral("Número de DI inválido."));
        return Passo::Fim;
    }
    if (campos.data > HojeEmpresa() &&
        PerguntaSN(QStringLiteral("A data da DI não deve ser posterior a hoje.\rDeseja corrigir?"), FocoSim))
        return Passo::Fim;
    if (numero.left(2) != FormataDataCurta(campos.data).right(2) &&
        PerguntaSN(
            QStringLiteral("Os dois primeiros dígitos da DI devem representar o ano.\rDeseja corrigir?"),
            FocoSim))
        return Passo::Fim;

    const std::array<QString, 9> textos = {campos.peso,   campos.frete,     campos.seguro,
                                           campos.vmld,   campos.taxa,      campos.pis,
                                           campos.cofins, campos.capatazia, campos.siscomex};
    static const std::array<const char*, 9> mensagens = {
        "Peso Líquido da DI Inválido.",
        "Frete Inválido.",
        "Seguro Inválido.",
        "Valor Total em Dolar Inválido.",
        "Taxa do Dolar Inválida.",
        "Valor do PIS Inválido.",
        "Valor do Cofins Inválido.",
        "Valor da Taxa de Capatazia Inválido.",
        "Valor da Taxa Siscomex Inválido.",
    };
    for (int i = 0; i < 9; ++i) {
        // The weight and the dollar's rate keep their decimals; the rest is money.
        const bool dinheiro = i != 0 && i != 4;
        h[i] = dinheiro ? LeDinheiroCampo(textos[i]) : LeValorCampo(textos[i]);
        const bool valido = i == 4 ? h[i] > Moeda(0) : h[i] >= Moeda(0);
        if (!valido) {
            MostraMensagem(dinheiro ? MotivoCentavosRecusados(textos[i], QString::fromUtf8(mensagens[i]))
                                    : QString::fromUtf8(mensagens[i]));
            return Passo::Fim;
        }
    }
    // the handling at the port counts only on a declaration of a day it was part of the customs value
    const Moeda P = h[0], F = h[1], S = h[2], V = h[3], C = h[4], PIS = h[5], COF = h[6],
                K = CapataziaNoValorAduaneiro(campos.data) ? h[7] : Moeda();
    if (V <= F + S) {
        MostraMensagem(
            QStringLiteral("Valor Total em Dolar não pode ser menor ou igual ao Frete mais Seguro."));
        return Passo::Fim;
    }

    adicoes = LeAdicoes(di_id);
    if (adicoes.isEmpty()) {
        MostraMensagem(QStringLiteral("Nenhuma ADIÇÃO Inserida."));
        return Passo::Fim;
    }
    for (const AdicaoCalculo& ad : adicoes) {
        if (ad.p_id <= 0) {
            MostraMensagem(QStringLiteral("Defina o fornecedor da adição ") + QString::number(ad.numero));
            if (acoes.AlteraFornecedor) acoes.AlteraFornecedor(ad.ad_id);
            return Passo::Fim;
        }
        if (ad.itens.isEmpty()) {
            MostraMensagem(QStringLiteral("É necessário definir algum ítem para esta ADIÇÃO."));
            return Passo::Fim;
        }
    }

    Moeda W, somaPis, somaCof, T;
    for (const AdicaoCalculo& ad : adicoes) {
        W += ad.peso;
        somaPis += ad.pis;
        somaCof += ad.cofins;
        for (const ItemCalculo& it : ad.itens)
            T += Moeda::DeDouble(it.quant.ParaDouble() * it.vucv);
    }
    if (Abs(W - P) >= Tolerancia) {
        MostraMensagem(QStringLiteral("A soma dos pesos das ADIÇÕES, que é igual a \"") + Quatro(W) +
                       QStringLiteral("\", não confere com o peso total da DI. Existe uma diferença de ") +
                       Quatro(W - P));
        return Passo::Fim;
    }
    if (Abs(somaPis - PIS) >= Tolerancia) {
        MostraMensagem(QStringLiteral("A soma do valor do PIS das ADIÇÕES, que é igual a \"") +
                       Quatro(somaPis) +
                       QStringLiteral("\", não confere com o total de PIS da DI. Existe uma diferença de ") +
                       Quatro(Abs(somaPis - PIS)));
        return Passo::Fim;
    }
    if (Abs(somaCof - COF) >= Tolerancia) {
        MostraMensagem(
            QStringLiteral("A soma do valor do COFINS das ADIÇÕES, que é igual a \"") + Quatro(somaCof) +
            QStringLiteral("\", não confere com o total de COFINS da DI. Existe uma diferença de ") +
            Quatro(Abs(somaCof - COF)));
        return Passo::Fim;
    }

    const Moeda capDolar = K / C;
    const Moeda D = V - T - (F + capDolar) - S;
    if (Abs(D) >= Tolerancia) {
        MostraMensagem(QStringLiteral("A soma dos valores dos Ítens, que é igual a \"") + TextoCampo(T) +
                       QStringLiteral("\", não confere com o valor total da DI.\r") + TextoCampo(T) +
                       QStringLiteral(" (Ítens) +\r") + TextoCampo(F) + QStringLiteral(" (Frete) +\r") +
                       TextoCampo(S) + QStringLiteral(" (Seguro) +\r") + TextoCampo(capDolar) +
                       QStringLiteral(" (Capatazia em Dolar) = ") + TextoCampo(T + F + capDolar + S) +
                       QStringLiteral(".\rExiste uma diferença de ") + Quatro(D) +
                       QStringLiteral(" em relação ao total informado."));
        if (D > Moeda(0)) {
            MostraMensagem(QStringLiteral("Como a diferença deu positiva, provavelmente existe um erro de "
                                          "lançamento que deve ser corrigido."));
            return Passo::Fim;
        }
        if (F + D < Moeda(0)) {
            MostraMensagem(
                QStringLiteral("Como a diferença não pode ser subtraida do frete porque o tornaria "
                               "negativo, provavelmente existe um erro de lançamento que deve ser "
                               "corrigido."));
            return Passo::Fim;
        }
        if (!PerguntaSN(
                QStringLiteral("Como a diferença deu negativa, ela pode ser subtraida\rdo frete desde que "
                               "o total de IPI saia correto de acordo com a DI. \rDeseja subtrair a "
                               "diferença de cálculo do frete?"),
                FocoNao))
            return Passo::Fim;
        campos.frete = TextoCampo(F + D);
        return Passo::Refaz;
    }

    // Divisors of the apportionment: refused before anything is written.
    if (W <= Moeda(0)) {
        MostraMensagem(QStringLiteral("A soma dos pesos das ADIÇÕES é zero: o frete não pode ser rateado."));
        return Passo::Fim;
    }
    if (T <= Moeda(0)) {
        MostraMensagem(QStringLiteral("A soma dos valores dos Ítens é zero: o seguro não pode ser rateado."));
        return Passo::Fim;
    }
    for (const AdicaoCalculo& ad : adicoes) {
        Moeda n;
        for (const ItemCalculo& it : ad.itens)
            n += it.quant;
        if (n <= Moeda(0)) {
            MostraMensagem(QStringLiteral("A ADIÇÃO ") + QString::number(ad.numero) +
                           QStringLiteral(" não tem quantidade: o frete não pode ser rateado."));
            return Passo::Fim;
        }
    }

    // Items without product get the screen's change-code action first; one left without ends quietly.
    for (AdicaoCalculo& ad : adicoes)
        for (ItemCalculo& it : ad.itens) {
            if (!it.mat_id.isEmpty()) continue;
            if (acoes.AlteraCodigo) acoes.AlteraCodigo(it.dii_id);
            // Changed by this user's own action: the item as it is now.
            it.lido = ItemLido(it.dii_id);
            it.mat_id = Bdfb->SelectUmValor(QStringLiteral("select mat_id from di_item where dii_id=") +
                                            QString::number(it.dii_id));
            if (it.mat_id.isEmpty()) return Passo::Fim;
        }
    return Passo::Segue;
}

} // namespace

QList<Moeda> RateiaExato(Moeda total, const QList<Moeda>& pesos) {
    QList<Moeda> partes;
    Moeda soma;
    for (Moeda p : pesos)
        soma += p;
    int maior = 0;
    for (int i = 0; i < pesos.size(); ++i) {
        partes << (soma == Moeda(0) ? Moeda(0) : total * pesos[i] / soma);
        if (pesos[i] > pesos[maior]) maior = i;
    }
    if (partes.isEmpty()) return partes;
    Moeda distribuido;
    for (Moeda p : partes)
        distribuido += p;
    partes[maior] += total - distribuido;
    return partes;
}

ResultadoCalculoDI CalculaValores(int di_id, CamposDI campos, bool lucroReal, const AcoesCalculoDI& acoes) {
    ResultadoCalculoDI r;
    QList<AdicaoCalculo> adicoes;
    std::array<Moeda, 9> h;
    const QString freteOriginal = campos.frete;
    for (;;) {
        const Passo passo = Confere(di_id, campos, acoes, adicoes, h);
        if (passo == Passo::Fim) {
            if (campos.frete != freteOriginal) r.freteCorrigido = campos.frete;
            return r;
        }
        if (passo == Passo::Segue) break;
    }
    if (campos.frete != freteOriginal) r.freteCorrigido = campos.frete;

    const double F = h[1].ParaDouble(), S = h[2].ParaDouble(), V = h[3].ParaDouble(), C = h[4].ParaDouble(),
                 K = CapataziaNoValorAduaneiro(campos.data) ? h[7].ParaDouble() : 0;
    const Moeda PIS = h[5], COF = h[6], SIS = h[8];
    const double Fl = F + K / C;
    Moeda Wm;
    for (const AdicaoCalculo& ad : adicoes)
        Wm += ad.peso;
    const double W = Wm.ParaDouble();

    struct Resultado {
        const DI_ITEM_Lido* item;
        double valor;
        Moeda pis, cofins, pisAliq, cofinsAliq;
    };
    std::vector<Resultado> resultados;
    int itens = 0;
    Moeda TP, TI;
    for (AdicaoCalculo& ad : adicoes) {
        Moeda n;
        for (const ItemCalculo& it : ad.itens)
            n += it.quant;
        // Freight and handling charge by weight over the additions, then equally over the units.
        const double fu = ad.peso.ParaDouble() * Fl / (n.ParaDouble() * W);
        QList<Moeda> linhas;
        for (ItemCalculo& it : ad.itens) {
            it.valor = C * (1 + ad.ii.ParaDouble() / 100) * (it.vucv + fu + S * it.vucv / (V - S - Fl));
            it.linha = Moeda::DeDouble(it.quant.ParaDouble() * it.valor);
            linhas << it.linha;
            TP += it.linha;
            TI += it.linha * ad.ipi / Moeda(100);
            ++itens;
        }
        // Each addition's PIS and COFINS shared by line value, summing exactly to the addition's.
        const QList<Moeda> pis = RateiaExato(ad.pis, linhas);
        const QList<Moeda> cof = RateiaExato(ad.cofins, linhas);
        for (int i = 0; i < ad.itens.size(); ++i)
            resultados.push_back(
                {&ad.itens[i].lido, ad.itens[i].valor, pis[i], cof[i], ad.pisAliq, ad.cofinsAliq});
    }
    r.totalProdutos = Arredonda(TP);
    r.totalIpi = Arredonda(TI);
    r.total = Arredonda(lucroReal ? TP + TI + SIS : TP + TI + PIS + COF + SIS);

    // The header as typed (and the freight as corrected) goes with the results, and the declaration is
    // closed only while still open: another workstation may have calculated it meanwhile.
    const QString fecha =
        QStringLiteral("update di set di_situacao=\"F\",DI_TOTAL_PRODUTOS=") + r.totalProdutos.Texto(2) +
        QStringLiteral(",DI_TOTAL_IPI=") + r.totalIpi.Texto(2) + QStringLiteral(",DI_TOTAL=") +
        r.total.Texto(2) + QStringLiteral(",DI_NUMERO=") + TextoSQL(campos.numero) +
        QStringLiteral(",DI_DATA=") + DataSQL(campos.data) + QStringLiteral(",DI_PESO=") + h[0].Texto() +
        QStringLiteral(",DI_FRETE=") + h[1].Texto() + QStringLiteral(",DI_SEGURO=") + h[2].Texto() +
        QStringLiteral(",DI_VMLD=") + h[3].Texto() + QStringLiteral(",DI_PIS=") + h[5].Texto() +
        QStringLiteral(",DI_COFINS=") + h[6].Texto() + QStringLiteral(",DI_TAXA=") + h[4].Texto() +
        QStringLiteral(",DI_CAPATAZIA=") + h[7].Texto() + QStringLiteral(",DI_SISCOMEX=") + h[8].Texto() +
        QStringLiteral(" WHERE DI_ID=") + QString::number(di_id) +
        QStringLiteral(" and (di_situacao is distinct from \"F\")");
    const QString id = QString::number(di_id);
    r.calculado = EmTransacao([&](TransacaoBanco& t) {
        if (t.Trava(QStringLiteral("update di set di_id=di_id where di_id=") + id) == 0)
            t.Recusa(MsgRegistroApagadoOutraEstacao);
        t.Reivindica(fecha, MsgDICalculadaOutraEstacao);
        // The values stand only on the additions and items as they were checked: none added, changed or
        // removed on another workstation since.
        const QString contagem =
            QStringLiteral("select (select count(*) from di_adicao where di_id=") + id +
            QStringLiteral("),(select count(*) from di_item where ad_id in(select ad_id from di_adicao where "
                           "di_id=") +
            id + QStringLiteral(")) from rdb$database");
        QString adicoesAgora, itensAgora;
        Bdfb->UmRegistro(contagem, adicoesAgora, itensAgora);
        if (adicoesAgora.toInt() != adicoes.size() || itensAgora.toInt() != itens)
            t.Recusa(MsgDIAlteradaNoCalculo);
        for (const AdicaoCalculo& ad : adicoes)
            ReivindicaRegistroLido(t, ad.lido, QStringLiteral("update di_adicao set ad_id=ad_id"));
        for (const Resultado& x : resultados)
            TTab_DI_ITEM::Update(t, *x.item, x.valor, x.pis, x.cofins, x.pisAliq, x.cofinsAliq);
    });
    return r;
}

bool AbreDI(int di_id) {
    return EmTransacao([di_id](TransacaoBanco& t) {
        if (t.Trava(QStringLiteral("update di set di_id=di_id where di_id=") + QString::number(di_id)) == 0)
            t.Recusa(MsgRegistroApagadoOutraEstacao);
        t.Reivindica(QStringLiteral("update di set di_total_produtos=0,di_total_ipi=0,di_total=0,"
                                    "di_situacao=\"A\" where di_id=") +
                         QString::number(di_id) + QStringLiteral(" and di_situacao=\"F\""),
                     QStringLiteral("Essa declaração já foi reaberta em outra estação."));
        TTab_DI_ITEM::Update_AbreDi(di_id);
    });
}

} // namespace DI

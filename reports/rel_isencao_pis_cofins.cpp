#include "reports/rel_isencao_pis_cofins.h"

#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "shell/instalacao.h"
#include "stock/quantidades.h"
#include "taxrules/cfop_receita.h"

#include <QDateTime>

namespace {

// Sale returns and the sales of the revenue.
const QString CfopsIsencao = CfopsDevolucaoVendaNotas() + u',' + CfopsReceitaVenda();

QString R(const QString& texto, int largura) {
    return AlinhaDireita(texto, largura);
}
QString R(Moeda valor, int largura) {
    return AlinhaDireita(FormataValorVirgula(valor), largura);
}
QString L(const QString& texto, int largura) {
    return PreencheDireita(texto, largura, u' ');
}

struct Totais {
    Moeda valor, isento;
};

} // namespace

QStringList MontaRelIsencaoPisCofins(QDate inicio, QDate fim, bool simulado) {
    QStringList l;
    TdmoB::CabecarioEmpresa(l);
    const QString regua(120, u'-');
    l << QStringLiteral("Relatorio de Isenção de Pis/Cofins no Intervalo de ") + FormataData(inicio) +
             QStringLiteral(" a ") + FormataData(fim)
      << QString()
      << QStringLiteral(
             "   NumDoc Data       CFOP                 Codigo Produto                                    "
             "         UF  NCM          Quant          Vlr Uni         F+S+D     Vlr.Total  Isento     "
             "Vlr.Isento      BC NOTA     DIFERENCA         CST PPB Cliente                        "
             "Mensagem NF")
      << regua;

    Totais entradas, saidas;
    TNQuery q(
        QStringLiteral("select a.not_id,itn_cfop,cf_nome,not_dh,itn_pm,not_num,b.mat_id,b.mat_descricao,"
                       "not_uf,itn_quant,itn_prven,") +
        (simulado ? QStringLiteral("itn_ipc_quant_simulado") : QStringLiteral("itn_ipc_quant")) +
        QStringLiteral(",cli_distribuidor,mat_ncm,cst_id,mat_ppb,mat_msg_nf,itn_despesa,not_vp,"
                       "coalesce(not_frete,0)+coalesce(not_seguro,0)-coalesce(not_desconto,0) as fs,") +
        (simulado ? QStringLiteral("cof_aliq") : QStringLiteral("pis_aliq")) +
        QStringLiteral(",pis_valor,cof_bc from notas a left join cliente c on a.p_id=c.p_id,itemns b,"
                       "materiais d where b.mat_id=d.mat_id and a.not_id=b.not_id and ") +
        NotaConfirmadaSQL(QStringLiteral("a.")) +
        QStringLiteral(" and "
                       "not_dh_c is null and ") +
        PeriodoSQL(QStringLiteral("not_dh"), inicio, fim) +
        QStringLiteral(" and not_vinculada is null and itn_cfop in(") + CfopsIsencao +
        QStringLiteral(")order by NOT_DH"));
    for (; !q.Eof(); q.Next()) {
        const int cfop = q.FieldByName(QStringLiteral("ITN_CFOP")).AsInteger();
        const QString textoCfop = QString::number(cfop);
        const Moeda quant = q.FieldByName(QStringLiteral("ITN_QUANT")).AsMoeda();
        const Moeda prven = q.FieldByName(QStringLiteral("ITN_PRVEN")).AsMoeda();
        const Moeda despesa = q.FieldByName(QStringLiteral("ITN_DESPESA")).AsMoeda();
        const Moeda vp = q.FieldByName(QStringLiteral("NOT_VP")).AsMoeda();
        const bool revenda = q.FieldByName(QStringLiteral("CLI_DISTRIBUIDOR")).AsString() == u"S";
        // The exempt quantity keeps its fractions, as the item's own (goods sold by weight).
        const Moeda e = revenda ? Moeda() : q.Fields(11).AsMoeda();
        // A note without products total or an item without quantity has no share to spread.
        const Moeda valor = CampoValorItem(q);
        const Moeda parte =
            vp == Moeda() ? Moeda() : q.FieldByName(QStringLiteral("FS")).AsMoeda() * valor / vp;
        const Moeda encargos = despesa + parte;
        Moeda isento;
        if (e != Moeda() && quant != Moeda()) {
            isento = prven * e + Arredonda(encargos * e / quant);
            if (isento < Moeda()) isento = Moeda();
        }
        const Moeda base =
            q.Fields(20).AsMoeda() > Moeda() ? q.FieldByName(QStringLiteral("COF_BC")).AsMoeda() : Moeda();
        const Moeda total = valor + Arredonda(encargos);
        const Moeda diferenca = valor + Arredonda(encargos - isento - base);
        l << R(q.FieldByName(QStringLiteral("NOT_NUM")).AsString().trimmed(), 9) + u' ' +
                 FormataData(q.FieldByName(QStringLiteral("NOT_DH")).AsDate()) + u' ' +
                 L(textoCfop.left(1) + u'.' + textoCfop.mid(1), 5) + QStringLiteral("  ") +
                 R(q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(), 20) + u' ' +
                 DescricaoColuna(q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString(), 50) +
                 QStringLiteral("  ") + q.FieldByName(QStringLiteral("NOT_UF")).AsString() +
                 QStringLiteral("  ") + R(q.FieldByName(QStringLiteral("MAT_NCM")).AsString(), 10) +
                 QStringLiteral("  ") + R(QuantidadeTexto(quant), 6) + QStringLiteral("  ") +
                 R(FormataValor4Virgula(prven), 15) + u' ' + R(encargos, 13) + u' ' + R(total, 13) +
                 QStringLiteral("  ") + R(FormataMoedaCurta(e), 6) + QStringLiteral("  ") + R(isento, 13) +
                 R(base, 13) + u' ' + R(diferenca, 13) + u' ' +
                 (revenda ? QStringLiteral(" REVEND ") : QString(8, u' ')) +
                 q.FieldByName(QStringLiteral("CST_ID")).AsString() + u' ' +
                 (q.FieldByName(QStringLiteral("MAT_PPB")).AsString() == u"S" ? QStringLiteral("SIM ")
                                                                              : QString(4, u' ')) +
                 DescricaoColuna(q.FieldByName(QStringLiteral("CF_NOME")).AsString(), 30) + u' ' +
                 q.FieldByName(QStringLiteral("MAT_MSG_NF")).AsString();
        Totais& t = cfop > 4999 ? saidas : entradas;
        t.valor += valor + encargos;
        t.isento += isento;
    }

    l << regua << QStringLiteral("CUPONS FISCAIS")
      << QStringLiteral(
             "   NumDoc Data       CFOP                 Codigo Produto                                    "
             "         UF  NCM          Quant          Vlr Uni                   Vlr.Total  Isento     "
             "Vlr.Isento                                        PPB                                "
             "Mensagem NF");
    // Coupons of consumers without a registration count too.
    const bool revendaSemIsencao = InterruptorEmpresa(QStringLiteral("IsencaoCupomRevenda"), CNPJEmpresa);
    Totais cupons;
    TNQuery c(
        QStringLiteral("select cf_coo,b.mat_id,cf_dh,d.mat_descricao,icf_quant,icf_valor,") +
        (simulado ? QStringLiteral("icf_ipc_quant_simulado") : QStringLiteral("icf_ipc_quant")) +
        QStringLiteral(",cli_distribuidor,mat_ncm,mat_ppb,mat_msg_nf from ecf a left join cliente c on "
                       "a.p_id=c.p_id,item_ecf b,materiais d where b.mat_id=d.mat_id and a.cf_id=b.cf_id and "
                       "cf_cancelado is null and icf_cancelado is null and ") +
        PeriodoSQL(QStringLiteral("cf_dh"), inicio, fim) +
        QStringLiteral(" and cf_servico is null order by cf_DH"));
    for (; !c.Eof(); c.Next()) {
        const bool revenda =
            revendaSemIsencao && c.FieldByName(QStringLiteral("CLI_DISTRIBUIDOR")).AsString() == u"S";
        const Moeda isentos = revenda ? Moeda() : c.Fields(6).AsMoeda();
        const Moeda quant = c.FieldByName(QStringLiteral("ICF_QUANT")).AsMoeda();
        const Moeda valor = c.FieldByName(QStringLiteral("ICF_VALOR")).AsMoeda();
        const Moeda isento = valor * isentos;
        l << R(c.FieldByName(QStringLiteral("CF_COO")).AsString().trimmed(), 9) + u' ' +
                 FormataData(c.FieldByName(QStringLiteral("CF_DH")).AsDate()) + QStringLiteral(" 5.102  ") +
                 R(c.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(), 20) + u' ' +
                 DescricaoColuna(c.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString(), 50) +
                 QStringLiteral("  ") + UFEmpresa + QStringLiteral("  ") +
                 R(c.FieldByName(QStringLiteral("MAT_NCM")).AsString(), 10) + QStringLiteral("  ") +
                 R(QuantidadeTexto(quant), 6) + QStringLiteral("  ") + R(valor, 15) + u' ' +
                 R(valor * quant, 27) + QStringLiteral("  ") + R(FormataMoedaCurta(isentos), 6) +
                 QStringLiteral("  ") + R(isento, 13) +
                 (revenda ? QStringLiteral(" REVEND ") : QString(8, u' ')) + QString(32, u' ') +
                 (c.FieldByName(QStringLiteral("MAT_PPB")).AsString() == u"S" ? QStringLiteral("SIM ")
                                                                              : QString(4, u' ')) +
                 QStringLiteral("CUPOM                          ") +
                 c.FieldByName(QStringLiteral("MAT_MSG_NF")).AsString();
        cupons.valor += valor * quant;
        cupons.isento += isento;
    }

    l << regua
      << R(QStringLiteral("Total Entrada:   "), 155) + R(entradas.valor, 13) + QString(10, u' ') +
             R(entradas.isento, 13)
      << R(QStringLiteral("Total Saída:   "), 155) + R(saidas.valor + cupons.valor, 13) + QString(10, u' ') +
             R(saidas.isento + cupons.isento, 13);
    return l;
}

namespace {

void RelIsencao(bool simulado) {
    QDateTime inicio = DataHoraServidor.addDays(-30);
    QDateTime fim = DataHoraServidor;
    if (!PedePeriodoRelatorio(2, inicio, fim)) return;
    // The what-if quantities exist only for the months the exemption was suspended.
    if (simulado && (inicio.date() < QDate(2016, 1, 1) || fim.date() < QDate(2016, 1, 1) ||
                     inicio.date() >= QDate(2018, 6, 1) || fim.date() >= QDate(2018, 6, 1))) {
        MostraMensagem(QStringLiteral("Período inválido."));
        return;
    }
    MostraListagem(MontaRelIsencaoPisCofins(inicio.date(), fim.date(), simulado));
}

} // namespace

void RelIsencaoPisCofins() {
    RelIsencao(false);
}

void RelIsencaoPisCofinsSimulado() {
    RelIsencao(true);
}

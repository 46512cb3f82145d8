// The blocks of the EFD-Contribuições file that come from the registers kept for it: A (service
// documents), D (received transport documents, with their PIS/COFINS defaults), F (rent and other
// credits; its withholdings at source in efd_contribuicoes_retencoes.cpp), the fiscal-printer registers of
// block C, M (the fixed computation frame with withholdings and exempt revenue), P (payroll relief) and 1
// (credit controls).
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "taxbooks/conhecimentos.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_icms_bloco_d.h"
#include "taxbooks/efd_icms_c400.h"
#include "taxbooks/efd_linhas.h"
#include "taxrules/aliquotas_contribuicoes.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/cfop_receita.h"
#include "taxrules/piscofins_itens.h"
#include "taxrules/retencao_fonte.h"

#include <QHash>

#include <map>
#include <optional>

#include <algorithm>

namespace {

QString Texto(const TZorbQuery& q, const char* coluna) {
    return q.FieldByName(QLatin1String(coluna)).AsString();
}

double Real(const TZorbQuery& q, const char* coluna) {
    return q.FieldByName(QLatin1String(coluna)).AsFloat();
}

// A column as stored: numbers in their shortest form with the decimal comma, dates ddmmyyyy, texts
// cleaned (a bar or a line break typed or imported would shift every later field).
QString Guardado(const TZorbQuery& q, const char* coluna) {
    const TCampo campo = q.FieldByName(QLatin1String(coluna));
    if (campo.IsNull()) return {};
    switch (campo.Valor().typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return SpedReal(campo.AsFloat());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(campo.AsLargeInt());
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return SpedData(campo.AsDate());
    default:
        return LimpaTextoSped(campo.AsString()).trimmed();
    }
}

Moeda Soma(const QString& sql) {
    TNQuery q(sql);
    return q.Eof() ? Moeda() : q.Fields(0).AsMoeda();
}

void AdicionaConta(ExecucaoSpedContribuicoes& e, const QString& conta) {
    if (!conta.isEmpty()) AdicionaColecao(e.colecoes.contas, conta);
}

void AdicionaParticipante(ExecucaoSpedContribuicoes& e, const QString& pId) {
    if (!pId.trimmed().isEmpty()) AdicionaColecao(e.colecoes.participantes, pId.trimmed());
}

// The PIS/COFINS of a transport document as D101/D105 write them.
struct CreditoEscrito {
    QString natFrt, cst, natBc, base, aliqPis, vPis, aliqCofins, vCofins;
};

CreditoEscrito Escrito(const CreditoCTC& c) {
    return {c.indNatFrt,
            c.cstPis,
            c.natBcCred,
            SpedValor(c.base),
            SpedValor(c.aliqPis),
            SpedValor(c.vPis),
            SpedValor(c.aliqCofins),
            SpedValor(c.vCofins)};
}

// A rate of C481/C485 as those lines have always written it: "001,6500".
QString AliquotaC48x(Moeda aliquota) {
    const qint64 decimos = aliquota.Bruto(); // four decimals
    return QStringLiteral("%1,%2")
        .arg(decimos / 10000, 3, 10, QLatin1Char('0'))
        .arg(decimos % 10000, 4, 10, QLatin1Char('0'));
}

// The percent rate a coupon line of CST `cst` states in C481/C485 (Guia Prático EFD-Contribuições, C481
// field 05): the regime's on the basic rate (01); none where the revenue bears no rate in percent (03 by
// the unit, 04, 06 to 09 and 49); the item's own, its value over its base, on the others (02, 05, 99).
Moeda AliquotaDoCupom(const QString& cst, Moeda doRegime, Moeda base, Moeda valor) {
    if (cst == u"01") return doRegime;
    static const QStringList semAliquota = {QStringLiteral("03"), QStringLiteral("04"), QStringLiteral("06"),
                                            QStringLiteral("07"), QStringLiteral("08"), QStringLiteral("09"),
                                            QStringLiteral("49")};
    if (semAliquota.contains(cst) || base <= Moeda()) return {};
    return valor * Moeda(100) / base;
}

CreditoEscrito Escrito(const TZorbQuery& q) {
    return {Guardado(q, "IND_NAT_FRT"),        Guardado(q, "CST_PIS"),         Guardado(q, "NAT_BC_CRED"),
            SpedValor(Real(q, "VL_BC_PIS")),   SpedValor(Real(q, "ALIQ_PIS")), SpedValor(Real(q, "VL_PIS")),
            SpedValor(Real(q, "ALIQ_COFINS")), SpedValor(Real(q, "VL_COFINS"))};
}

} // namespace

Moeda ValorCampoSped(const QStringList& campos, int posicao, const QString& registro) {
    Moeda valor;
    if (posicao >= campos.size() || !Moeda::DeTexto(campos[posicao], valor))
        throw ErroConversao(QStringLiteral("'") + campos.value(posicao) +
                            QStringLiteral("' não é um valor válido (registro ") + registro +
                            QStringLiteral(").")); // the run stops with its message
    return valor;
}

namespace {

// The revenue code of an activity's contribution: 2985-01 for the services of Lei 12.546/2011's art. 7
// (the IT services, "00000025"), 2991-01 for the goods of its art. 8.
QString CodigoReceitaCprb(const QString& atividade) {
    return atividade == u"00000025" ? QStringLiteral("298501") : QStringLiteral("299101");
}

} // namespace

std::map<QString, Moeda> ContribuicaoCprbPorCodigoReceita(const QStringList& lista) {
    const QString registro = QStringLiteral("P100");
    std::map<QString, Moeda> totais;
    QStringList campos;
    for (const QString& linha : lista) {
        if (linha.mid(1, 4) != registro) continue;
        SeparaTexto(linha, u'|', campos);
        totais[CodigoReceitaCprb(campos.value(5))] += ValorCampoSped(campos, 10, registro);
    }
    return totais;
}

bool ReceitaAliquotaZeroComoOutras(QDate dia) {
    return dia >= QDate(2015, 12, 1) && dia < QDate(2018, 4, 1);
}

QString CstPisCofinsEscrito(const QString& cst, QDate dia) {
    return cst == u"06" && ReceitaAliquotaZeroComoOutras(dia) ? QStringLiteral("49") : cst;
}

void SomaReceitaIsenta(ExecucaoSpedContribuicoes& e, const QString& chave, Moeda valor) {
    const int i = e.isentasChaves.indexOf(chave);
    if (i < 0) {
        e.isentasChaves << chave;
        e.isentasValores << SpedValor4(valor);
        return;
    }
    Moeda atual;
    Moeda::DeTexto(e.isentasValores[i], atual); // written by this routine: always a number
    e.isentasValores[i] = SpedValor4(atual + valor);
}

void BlocoASpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    const QString contaPrestados = ContaCfopSped(8001);
    const QString contaTomados = ContaCfopSped(8002);
    TNQuery q(QStringLiteral("select * from sped_a100 where ") +
              PeriodoSQL(QStringLiteral("spe_dt_doc"), e.ini, e.fim) +
              QStringLiteral(" and(spe_ind_oper='1' or spe_vl_pis>0)order by spe_dt_doc"));
    if (e.op == u"9" && !q.IsEmpty() && ContasSpedEmUso(e)) {
        if (contaPrestados.isEmpty())
            MostraMensagem(QStringLiteral("Não foi definida a conta contábil para prestação de serviço."));
        if (contaTomados.isEmpty())
            MostraMensagem(QStringLiteral("Não foi definida a conta contábil para serviços tomados."));
    }
    for (; !q.Eof(); q.Next()) {
        const QString indOper = Texto(q, "SPE_IND_OPER").trimmed();
        const bool tomado = indOper == u"0";
        if (tomado && Guardado(q, "SPE_COD_PART").isEmpty()) {
            MostraMensagem(QStringLiteral("Nota de serviço sem prestador. Número ") +
                           Texto(q, "SPE_DOC_NUM").trimmed());
            e.interrompido = true;
            return;
        }
        const QString conta = tomado ? contaTomados : contaPrestados;
        const QString codSit = Texto(q, "SPE_COD_SIT").trimmed();
        if (codSit == u"02" || codSit == u"03") {
            QStringList campos = {indOper,
                                  Guardado(q, "SPE_IND_EMIT"),
                                  QString(),
                                  codSit,
                                  Guardado(q, "SPE_SER"),
                                  Guardado(q, "SPE_SUB"),
                                  Guardado(q, "SPE_DOC_NUM")};
            for (int i = 0; i < 13; ++i)
                campos << QString();
            e.blocoA << LinhaSped(QStringLiteral("A100"), campos);
            continue;
        }
        AdicionaParticipante(e, Guardado(q, "SPE_COD_PART"));
        QStringList campos;
        for (const char* coluna :
             {"SPE_IND_OPER",     "SPE_IND_EMIT",  "SPE_COD_PART",   "SPE_COD_SIT",       "SPE_SER",
              "SPE_SUB",          "SPE_DOC_NUM",   "SPE_CHV_NFSE",   "SPE_DT_DOC",        "SPE_DT_EXE_SERV",
              "SPE_VL_DOC",       "SPE_IND_PGTO",  "SPE_VL_DESC",    "SPE_VL_BC_PIS",     "SPE_VL_PIS",
              "SPE_VL_BC_COFINS", "SPE_VL_COFINS", "SPE_VL_PIS_RET", "SPE_VL_COFINS_RET", "SPE_VL_ISS"})
            campos << Guardado(q, coluna);
        e.blocoA << LinhaSped(QStringLiteral("A100"), campos);

        TNQuery itens(QStringLiteral("select * from sped_a170 where spe_id=") +
                      NumeroSQL(q.FieldByName(QStringLiteral("SPE_ID")).AsInteger()) +
                      QStringLiteral(" order by spe_num_item,spe_a170_id"));
        for (; !itens.Eof(); itens.Next()) {
            // A service taken was stored as "13", other operations, before it took the nature of the only
            // credit it gives, "03", a service used as an input (art. 3º II).
            QString natureza = Texto(itens, "SPE_NAT_BC_CRED").trimmed();
            if (tomado && natureza == u"13") natureza = QStringLiteral("03");
            AdicionaColecao(e.colecoes.servicos, Texto(itens, "SPE_COD_ITEM").trimmed());
            AdicionaConta(e, conta);
            e.blocoA << LinhaSped(
                QStringLiteral("A170"),
                {Guardado(itens, "SPE_NUM_ITEM"), Guardado(itens, "SPE_COD_ITEM"),
                 RemoveCaracteresEspeciais(LimpaTextoSped(Texto(itens, "SPE_DESCR_COMPL"))).trimmed(),
                 Guardado(itens, "SPE_VL_ITEM"), Guardado(itens, "SPE_VL_DESC"), natureza,
                 tomado ? Guardado(itens, "SPE_IND_ORIG_CRED") : QString(),
                 CstCreditoSped(e, Guardado(itens, "SPE_CST_PIS")), Guardado(itens, "SPE_VL_BC_PIS"),
                 Guardado(itens, "SPE_ALIQ_PIS"), Guardado(itens, "SPE_VL_PIS"),
                 CstCreditoSped(e, Guardado(itens, "SPE_CST_COFINS")), Guardado(itens, "SPE_VL_BC_COFINS"),
                 Guardado(itens, "SPE_ALIQ_COFINS"), Guardado(itens, "SPE_VL_COFINS"), conta,
                 Guardado(itens, "SPE_COD_CCUS")});
        }
    }
}

namespace {

// The operation that gives a document without PIS/COFINS this company's defaults.
QString OperacaoPadraoCTC() {
    return InterruptorEmpresa(InterruptorUnidadesSemCreditoFrete, CNPJEmpresa) ? OperacoesCTC().at(2)
                                                                               : OperacoesCTC().at(1);
}

} // namespace

void CompletaConhecimentosSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    // The documents without PIS/COFINS get the company's defaults once, all in one operation; later
    // runs keep them. A document another workstation completed meanwhile keeps what it was given. A
    // closed month is only read: block D writes its documents with the defaults, as they would be given.
    if (PeriodoFiscalFechado(QDateTime(e.ini, QTime(0, 0)))) return;
    TNQuery q(
        QStringLiteral(
            "select ctc_id,ctc_vt,ctc_v_icms,ctc_data,ctc_cfop from ctc where ind_nat_frt is null and ") +
        PeriodoSQL(QStringLiteral("ctc_data"), e.ini, e.fim) + QStringLiteral(" order by ctc_id"));
    if (q.Eof()) return;
    const QString operacao = OperacaoPadraoCTC();
    const RegrasCreditoCTC regras = RegrasCreditoCTCDaEmpresa(CNPJEmpresa, e.ini);
    TransacaoBanco t;
    for (; !q.Eof(); q.Next()) {
        const CreditoCTC c = CreditoDaOperacao(operacao, q.Fields(1).AsMoeda(), q.Fields(2).AsMoeda(),
                                               q.Fields(3).AsDate(), regras, q.Fields(4).AsString());
        t.Executa(QStringLiteral("UPDATE CTC SET IND_NAT_FRT=") + TextoSQL(c.indNatFrt) +
                  QStringLiteral(",CST_PIS=") + TextoSQL(c.cstPis) + QStringLiteral(",NAT_BC_CRED=") +
                  TextoSQL(c.natBcCred) + QStringLiteral(",VL_BC_PIS=") + NumeroSQL(c.base.ParaDouble()) +
                  QStringLiteral(",ALIQ_PIS=") + NumeroSQL(c.aliqPis.ParaDouble()) +
                  QStringLiteral(",VL_PIS=") + NumeroSQL(c.vPis.ParaDouble()) +
                  QStringLiteral(",ALIQ_COFINS=") + NumeroSQL(c.aliqCofins.ParaDouble()) +
                  QStringLiteral(",VL_COFINS=") + NumeroSQL(c.vCofins.ParaDouble()) +
                  QStringLiteral(" WHERE IND_NAT_FRT is null and CTC_ID=") +
                  NumeroSQL(q.Fields(0).AsInteger()));
    }
    t.Confirma();
}

namespace {

// The month's received transport documents, each with the PIS/COFINS block D writes for it. A document
// entered after the run gave the month's their defaults is written with the ones it will be given: the
// month is only read here.
struct ConhecimentosDoMes {
    ConhecimentosDoMes(QDate ini, QDate fim)
        : q(SelecaoCtcDosLivros() + PeriodoSQL(QStringLiteral("ctc_data"), ini, fim) +
            QStringLiteral(" order by ctc_data,ctc_numero")) {}

    CreditoEscrito Credito() {
        if (q.FieldByName(QStringLiteral("IND_NAT_FRT")).IsNull()) {
            if (!operacao) operacao = OperacaoPadraoCTC();
            const QDate dia = q.FieldByName(QStringLiteral("CTC_DATA")).AsDate();
            if (!regras) regras = RegrasCreditoCTCDaEmpresa(CNPJEmpresa, dia);
            return Escrito(CreditoDaOperacao(*operacao, Moeda::DeDouble(Real(q, "CTC_VT")),
                                             Moeda::DeDouble(Real(q, "CTC_V_ICMS")), dia, *regras,
                                             Guardado(q, "CTC_CFOP")));
        }
        CreditoEscrito c = Escrito(q);
        // A purchase's freight stored as goods for resale before the nature followed what it carried.
        if (CstDeCredito(c.cst) && c.natFrt != u"0" && c.natBc == u"01")
            c.natBc = NaturezaCreditoFreteCompra(Guardado(q, "CTC_CFOP"));
        return c;
    }

    TNQuery q;
    std::optional<QString> operacao;
    std::optional<RegrasCreditoCTC> regras;
};

Moeda ValorEscrito(const QString& texto) {
    Moeda valor;
    Moeda::DeTexto(texto, valor); // SpedValor's own text: always a number
    return valor;
}

} // namespace

std::vector<ConhecimentoSpedContribuicoes> ConhecimentosSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    std::vector<ConhecimentoSpedContribuicoes> lidos;
    ConhecimentosDoMes conhecimentos(e.ini, e.fim);
    for (TNQuery& q = conhecimentos.q; !q.Eof(); q.Next()) {
        const CreditoEscrito c = conhecimentos.Credito();
        if (!CstDeCredito(c.cst)) continue;
        lidos.push_back({Guardado(q, "CTC_CFOP"), CstCreditoSped(e, c.cst),
                         Moeda::DeDouble(Real(q, "CTC_VT")), Moeda::DeDouble(Real(q, "CTC_V_ICMS")),
                         ValorEscrito(c.base), ValorEscrito(c.vPis), ValorEscrito(c.vCofins)});
    }
    return lidos;
}

void BlocoDSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    const QString conta = ContaCfopSped(1352);
    if (conta.isEmpty() && ContasSpedEmUso(e))
        MostraMensagem(
            QStringLiteral("Não foi definida a conta contábil para Conhecimentos de Transportes."));
    if (e.cumulativo) return;
    ConhecimentosDoMes conhecimentos(e.ini, e.fim);
    TNQuery& q = conhecimentos.q;
    for (; !q.Eof(); q.Next()) {
        CreditoEscrito c = conhecimentos.Credito();
        if (!CstDeCredito(c.cst)) {
            // A transfer takes no credit by law; "outros" only by the company's choice, so it is named.
            if (c.natFrt == u"9")
                e.avisos << QStringLiteral(
                                "Conhecimento de transporte %1 (ID %2) sem crédito de PIS/COFINS "
                                "(natureza do frete \"9 - Outros\"): fora do bloco D. Se a empresa "
                                "tem direito ao crédito, altere a operação do conhecimento.")
                                .arg(Guardado(q, "CTC_NUMERO"), Guardado(q, "CTC_ID"));
            continue;
        }
        AdicionaParticipante(e, Guardado(q, "P_ID"));
        AdicionaConta(e, conta);
        const TCampo emissao = q.FieldByName(QStringLiteral("CTC_DATA_EMI"));
        const QDate data = q.FieldByName(QStringLiteral("CTC_DATA")).AsDate();
        QStringList d100 =
            CamposD100Sped(q, Guardado(q, "P_ID"), Guardado(q, "CTC_MODELO"), Guardado(q, "CTC_SERIE"),
                           Guardado(q, "CTC_CHAVE"), emissao.IsNull() ? data : emissao.AsDate(), data);
        d100.last() = conta;
        e.blocoD << LinhaSped(QStringLiteral("D100"), d100);
        const QString vt = SpedValor(Real(q, "CTC_VT"));
        c.cst = CstCreditoSped(e, c.cst);
        e.blocoD << LinhaSped(QStringLiteral("D101"),
                              {c.natFrt, vt, c.cst, c.natBc, c.base, c.aliqPis, c.vPis, conta})
                 << LinhaSped(QStringLiteral("D105"),
                              {c.natFrt, vt, c.cst, c.natBc, c.base, c.aliqCofins, c.vCofins, conta});
    }
}

void BlocoFSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    const QString conta = ContaCfopSped(8000);
    if (conta.isEmpty() && ContasSpedEmUso(e))
        MostraMensagem(QStringLiteral("Não foi definida a conta contábil para Aluguel."));
    TNQuery q(QStringLiteral("select * from sped_f100 where ") +
              PeriodoSQL(QStringLiteral("SPE_DT_OPER"), e.ini, e.fim) +
              QStringLiteral(" order by spe_dt_oper,spe_id"));
    for (; !q.Eof(); q.Next()) {
        AdicionaColecao(e.colecoes.itens, QStringLiteral("ALUGUEL"));
        AdicionaParticipante(e, Guardado(q, "SPE_COD_PART"));
        AdicionaConta(e, conta);
        e.blocoF << LinhaSped(
            QStringLiteral("F100"),
            {Guardado(q, "SPE_IND_OPER"), Guardado(q, "SPE_COD_PART"), Guardado(q, "SPE_COD_ITEM"),
             Guardado(q, "SPE_DT_OPER"), SpedValor(Real(q, "SPE_VL_OPER")),
             CstCreditoSped(e, Guardado(q, "SPE_CST_PIS")), SpedValor(Real(q, "SPE_VL_BC_PIS")),
             SpedValor(Real(q, "SPE_ALIQ_PIS")), SpedValor(Real(q, "SPE_VL_PIS")),
             CstCreditoSped(e, Guardado(q, "SPE_CST_COFINS")), SpedValor(Real(q, "SPE_VL_BC_COFINS")),
             SpedValor(Real(q, "SPE_ALIQ_COFINS")), SpedValor(Real(q, "SPE_VL_COFINS")),
             Guardado(q, "SPE_NAT_BC_CRED"), Guardado(q, "SPE_IND_ORIG_CRED"), conta,
             Guardado(q, "SPE_COD_CCUS"), Guardado(q, "SPE_DESC_DOC_OPER")});
    }

    RetencoesF600SpedContribuicoes(e);
}

void BlocoC400SpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    const QString conta = ContaCfopSped(5102);
    if (conta.isEmpty() && ContasSpedEmUso(e))
        MostraMensagem(QStringLiteral("Não foi definida a conta contábil para o CFOP 5102."));
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from ecf where ") +
                            PeriodoSQL(QStringLiteral("cf_dh"), e.ini, e.fim)) == u"0")
        return;
    TNQuery equipamentos(QStringLiteral("select * from ecf_equip order by num_equip"));
    for (; !equipamentos.Eof(); equipamentos.Next()) {
        const QString modelo = Texto(equipamentos, "MODELO").trimmed();
        const QString equip = Guardado(equipamentos, "NUM_EQUIP");
        TNQuery z(QStringLiteral("select * from ecf_red_z where num_equip=") + equip +
                  QStringLiteral(" and ") + PeriodoSQL(QStringLiteral("erz_dt_doc"), e.ini, e.fim) +
                  QStringLiteral(" order by erz_dt_doc,erz_id"));
        if (z.Eof()) continue;
        if (const QString recusa = RecusaModeloEcf(modelo, equip); !recusa.isEmpty()) {
            MostraMensagem(recusa);
            e.interrompido = true;
            return;
        }
        e.blocoC << LinhaSped(QStringLiteral("C400"),
                              {QStringLiteral("2D"), modelo, Texto(equipamentos, "NUM_NS").trimmed(), equip});
        for (; !z.Eof(); z.Next()) {
            const QDate dia = z.FieldByName(QStringLiteral("ERZ_DT_DOC")).AsDate();
            const Moeda pis = AliquotaPisRegime(e.cumulativo, dia),
                        cofins = AliquotaCofinsRegime(e.cumulativo, dia);
            e.blocoC << LinhaSped(QStringLiteral("C405"),
                                  {SpedData(dia), Guardado(z, "ERZ_CRO"), Guardado(z, "ERZ_CRZ"),
                                   Guardado(z, "ERZ_NUM_COO_FIN"), SpedValor(Real(z, "ERZ_GT_FIN")),
                                   SpedValor(Real(z, "ERZ_VL_BRT"))});
            TNQuery g(
                QStringLiteral("select icf_cst_pis_cof,mat_id,sum(b.icf_quant*b.icf_valor) as v,"
                               "sum(b.icf_bc_pis_cof) as bc,sum(b.icf_pis) as pis,sum(b.icf_cof) as cof "
                               "from ecf a,item_ecf b where a.cf_id=b.cf_id and ") +
                PeriodoSQL(QStringLiteral("a.cf_dh"), dia, dia) + QStringLiteral(" and a.num_equip=") +
                equip +
                QStringLiteral(" and a.cf_cancelado is null and b.icf_cancelado is null "
                               "group by icf_cst_pis_cof,mat_id"));
            QStringList c485;
            for (; !g.Eof(); g.Next()) {
                const QString cst = g.Fields(0).AsString().trimmed();
                const QString matId = g.Fields(1).AsString().trimmed();
                // The notes' rule: a coupon's revenue has the same CST as M400/M410 give it.
                const QString escrito = CstPisCofinsEscrito(cst, dia);
                AdicionaColecao(e.colecoes.itens, matId);
                AdicionaConta(e, conta);
                const QString v = SpedValor(g.Fields(2).AsFloat()), bc = SpedValor(g.Fields(3).AsFloat());
                const Moeda base = g.Fields(3).AsMoeda(), valorPis = g.Fields(4).AsMoeda(),
                            valorCofins = g.Fields(5).AsMoeda();
                // The basic rates of the company's regime, as M210/M610 state them.
                e.blocoC << LinhaSped(QStringLiteral("C481"),
                                      {escrito, v, bc,
                                       AliquotaC48x(AliquotaDoCupom(escrito, pis, base, valorPis)), QString(),
                                       QString(), SpedValor(valorPis), matId, conta});
                c485 << LinhaSped(QStringLiteral("C485"),
                                  {escrito, v, bc,
                                   AliquotaC48x(AliquotaDoCupom(escrito, cofins, base, valorCofins)),
                                   QString(), QString(), SpedValor(valorCofins), matId, conta});
            }
            e.blocoC << c485;
        }
    }
}

namespace {

// The fields after the register of M200/M600, all 0 but the month's withholdings: VL_RET_NC (06) under
// the non-cumulative regime, VL_RET_CUM (10) under the cumulative one.
QString RetencoesM200M600(const ExecucaoSpedContribuicoes& e, Moeda retido) {
    QStringList campos(12, QStringLiteral("0"));
    campos[e.cumulativo ? 8 : 4] = SpedValor(retido);
    return campos.join(u'|') + u'|';
}

} // namespace

void BlocoMSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    QStringList m;
    ApuraRetencoesSpedContribuicoes(e);
    m << QStringLiteral("|M001|0|");
    if (!e.cumulativo) m << QStringLiteral("|M100|101|0|0|0|0|0|0|0|0|0|0|0|0|0|");
    m << QStringLiteral("|M200|") + RetencoesM200M600(e, e.pisRetido);

    QString devolucoesNumeros;
    const bool leiaute2019 = e.fim >= QDate(2019, 1, 1);
    if (e.cumulativo) {
        // From 2019 the layout has the three base adjustments before the rate.
        m << QStringLiteral("|M210|51|||") + (leiaute2019 ? QStringLiteral("|||") : QString()) +
                 SpedValor(AliquotaPisRegime(true, e.fim)) + QStringLiteral("|||||||||");
        for (const QString& sql :
             {QStringLiteral("select not_num from notas a,itemns b where a.not_id=b.not_id and ") +
                  PeriodoSQL(QStringLiteral("a.not_dh"), e.ini, e.fim) + QStringLiteral(" and ") +
                  NotaConfirmadaSQL(QStringLiteral("a.")) +
                  QStringLiteral(" and not_dh_c is null and not_vinculada is null and "
                                 "itn_cfop in(") +
                  CfopsDevolucaoVendaItens() + QStringLiteral(") group by 1 order by 1"),
              QStringLiteral("select not_num from notas where ") +
                  PeriodoSQL(QStringLiteral("not_dh"), e.ini, e.fim) + QStringLiteral(" and ") +
                  NotaConfirmadaSQL(QString()) +
                  QStringLiteral(" and not_dh_c is null and not_vinculada is null and "
                                 "not_sem_item='S' and fis_cfop in(") +
                  CfopsDevolucaoVendaNotas() +
                  QStringLiteral(") "
                                 "group by 1 order by 1")}) {
            TNQuery q(sql);
            for (; !q.Eof(); q.Next())
                devolucoesNumeros += SpedReal(q.Fields(0).AsFloat()) + QStringLiteral(", ");
        }
        m << QStringLiteral("|M220|0|") +
                 SpedValor(ReducaoDevolucoesCumulativa(e.devolucoes, AliquotaPisRegime(true, e.fim))) +
                 QStringLiteral("|06|") + devolucoesNumeros + QStringLiteral("|DEVOLUCAO|") +
                 SpedData(e.fim) + u'|';
    }

    // The computer goods' zero-rated revenue is declared only outside December 2015 to March 2018; the
    // revenue of goods the law takes out of the contribution by their own situation, always.
    const bool janela = !ReceitaAliquotaZeroComoOutras(e.ini);
    const QString notas =
        QStringLiteral("select b.nri_natureza,sum(b.nri_valor),coalesce(b.nri_cst,'06') from notas a,"
                       "notas_rec_isenta b where a.not_id=b.not_id and ") +
        NotaConfirmadaSQL(QStringLiteral("a.")) + QStringLiteral(" and ") +
        PeriodoSQL(QStringLiteral("not_dh"), e.ini, e.fim) +
        QStringLiteral(" and not_dh_c is null and (not_posicao<>'T' or not_es='S' or not_posicao is "
                       "null) and (not_ct<>240 or not_ct is null)") +
        (janela ? QString() : QStringLiteral(" and b.nri_cst is not null")) +
        QStringLiteral(" group by b.nri_natureza,3");
    QStringList consultas{notas};
    if (janela)
        consultas.prepend(
            QStringLiteral("select b.eri_natureza,sum(b.eri_valor),'06' from ecf a,ecf_rec_isenta "
                           "b where a.cf_id=b.cf_id and ") +
            PeriodoSQL(QStringLiteral("cf_dh"), e.ini, e.fim) + QStringLiteral(" group by b.eri_natureza"));
    for (const QString& sql : consultas) {
        TNQuery q(sql);
        for (; !q.Eof(); q.Next())
            // The nature is kept as a number: its code has three digits ("012").
            SomaReceitaIsenta(e,
                              QStringLiteral("%1 ").arg(q.Fields(0).AsInteger(), 3, 10, QLatin1Char('0')) +
                                  q.Fields(2).AsString().trimmed(),
                              q.Fields(1).AsMoeda());
    }
    if (e.receitaExportacao > Moeda()) SomaReceitaIsenta(e, QStringLiteral("401 08"), e.receitaExportacao);
    if (e.matriz) {
        if (const auto& filiais = EtapasFormSpedContribuicoes().ImportaFilialM400) filiais(e);
    }
    // One M400/M800 for each CST of the month's revenue without contribution, its total in VL_TOT_REC, and
    // under it one M410/M810 for each nature (Guia Prático da EFD-Contribuições, M400 and M410).
    const auto receitas = [&e](const QString& registro, const QString& detalhe) {
        std::map<QString, std::map<QString, Moeda>> porCst;
        for (int i = 0; i < e.isentasChaves.size(); ++i) {
            Moeda valor;
            Moeda::DeTexto(e.isentasValores[i], valor);
            porCst[e.isentasChaves[i].mid(4, 2)][e.isentasChaves[i].left(3)] += valor;
        }
        QStringList linhas;
        for (const auto& [cst, naturezas] : porCst) {
            Moeda total;
            for (const auto& [natureza, valor] : naturezas)
                total += Arredonda(valor);
            linhas << u'|' + registro + u'|' + cst + u'|' + SpedValor(total) + QStringLiteral("|||");
            for (const auto& [natureza, valor] : naturezas)
                linhas << u'|' + detalhe + u'|' + natureza + u'|' + SpedValor(valor) + QStringLiteral("|||");
        }
        return linhas;
    };
    m << receitas(QStringLiteral("M400"), QStringLiteral("M410"));

    m << QStringLiteral("|M600|") + RetencoesM200M600(e, e.cofinsRetido);
    if (e.cumulativo) {
        m << QStringLiteral("|M610|51|||") + (leiaute2019 ? QStringLiteral("|||") : QString()) +
                 SpedValor(AliquotaCofinsRegime(true, e.fim)) + QStringLiteral("|||||||||");
        m << QStringLiteral("|M620|0|") +
                 SpedValor(ReducaoDevolucoesCumulativa(e.devolucoes, AliquotaCofinsRegime(true, e.fim))) +
                 QStringLiteral("|06|") + devolucoesNumeros + QStringLiteral("|DEVOLUCAO|") +
                 SpedData(e.fim) + u'|';
    }
    m << receitas(QStringLiteral("M800"), QStringLiteral("M810"));
    m << QStringLiteral("|M990|") + QString::number(m.size() + 1) + u'|';
    e.arquivo << m;
}

CprbDoPeriodo CprbSpedContribuicoes(const ExecucaoSpedContribuicoes& e) {
    CprbDoPeriodo c;
    const Moeda servicosTI = Soma(
        QStringLiteral("select sum(spe_vl_doc) from sped_a100 where spe_ind_oper='1' and spe_cod_sit='00' "
                       "and spe_servico_ti='S' and ") +
        PeriodoSQL(QStringLiteral("spe_dt_doc"), e.ini, e.fim));
    const Moeda devolucoesDistribuidor = DevolucoesDistribuidorSpedContribuicoes(e.ini, e.fim);
    const std::optional<Moeda> taxaTI = AliquotaCprb(QStringLiteral("00000025"), e.ini);
    c.servicosTI = Arredonda(servicosTI);
    c.linhaTI = servicosTI > Moeda() && taxaTI;
    if (c.linhaTI) c.contribuicaoTI = Arredonda(c.servicosTI * *taxaTI / Moeda(100));
    c.vendas = Arredonda(e.vendasMes);
    c.atividade = c.vendas - Arredonda(e.vendasDistribuidor) - Arredonda(servicosTI);
    c.exclusoes =
        Arredonda(e.devolucoes) + Arredonda(e.receitaExportacao) - Arredonda(devolucoesDistribuidor);
    c.base = c.atividade - c.exclusoes;
    return c;
}

QString RecusaBlocoPSpedContribuicoes(const ExecucaoSpedContribuicoes& e) {
    if (!BlocoPCprbEscriturado(e.fim) || !e.desoneracao || !AliquotaCprb(QStringLiteral("00100040"), e.ini))
        return {};
    QStringList reduzidos;
    for (TNQuery q(QStringLiteral("select distinct m.mat_ncm from itemns i join notas n on n.not_id=i.not_id "
                                  "join materiais m on m.mat_id=i.mat_id where n.not_es='S' and ") +
                   NotaConfirmadaSQL(QStringLiteral("n.")) + QStringLiteral(" and n.not_dh_c is null and ") +
                   PeriodoSQL(QStringLiteral("n.not_dh"), e.ini, e.fim) + QStringLiteral(" order by 1"));
         !q.Eof(); q.Next()) {
        const QString ncm = SoNumeros(q.Fields(0).AsString());
        if (const std::optional<Moeda> taxa = AliquotaCprbReduzida(ncm, e.ini))
            reduzidos << ncm + QStringLiteral(" (") + FormataValorVirgula(*taxa) + QStringLiteral(" %)");
    }
    if (reduzidos.isEmpty()) return {};
    return QStringLiteral(
               "O arquivo não foi gerado: o mês tem vendas de produtos que a Lei 12.546/2011, art. "
               "8º-A, sujeita à contribuição previdenciária sobre a receita com alíquota própria (NCM ") +
           reduzidos.join(QStringLiteral(", ")) +
           QStringLiteral(
               "), e o bloco P desta versão só apura a alíquota geral dos bens. Gere o arquivo sem a "
               "desoneração da folha e apure a desses produtos à parte.");
}

void BlocoPSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    if (!BlocoPCprbEscriturado(e.fim) || !e.desoneracao) return;
    QStringList& p = e.blocoP;
    p.clear();
    const std::optional<Moeda> taxaTI = AliquotaCprb(QStringLiteral("00000025"), e.ini);
    const std::optional<Moeda> taxaIndustria = AliquotaCprb(QStringLiteral("00100040"), e.ini);
    // Every block opens and closes in the file; where the contribution no longer exists it is empty.
    if (!taxaTI && !taxaIndustria) {
        p << QStringLiteral("|P001|1|") << QStringLiteral("|P990|2|");
        e.arquivo << p;
        return;
    }
    const CprbDoPeriodo cprb = CprbSpedContribuicoes(e);

    p << QStringLiteral("|P001|0|") << QStringLiteral("|P010|") + CNPJEmpresa + u'|';
    if (cprb.linhaTI) {
        const Moeda ti = cprb.servicosTI;
        p << LinhaSped(QStringLiteral("P100"),
                       {SpedData(e.ini), SpedData(e.fim), SpedValor(e.vendasMes), QStringLiteral("00000025"),
                        SpedValor(ti), QStringLiteral("0"), SpedValor(ti), SpedValor(*taxaTI),
                        SpedValor(cprb.contribuicaoTI), QString(), QString()});
    }
    // The goods of art. 8 owe it for as long as the dated table keeps their rate (the CPRB report's too), in
    // a month where the company had their revenue or its exclusions.
    const Moeda vendas = cprb.vendas;
    const Moeda atividade = cprb.atividade;
    const Moeda exclusoes = cprb.exclusoes;
    if (taxaIndustria && (atividade != Moeda() || exclusoes != Moeda())) {
        const Moeda base = cprb.base;
        p << LinhaSped(QStringLiteral("P100"),
                       {SpedData(e.ini), SpedData(e.fim), SpedValor(vendas), QStringLiteral("00100040"),
                        SpedValor(atividade), SpedValor(exclusoes), SpedValor(base),
                        SpedValor(*taxaIndustria), SpedValor(Arredonda(base * *taxaIndustria / Moeda(100))),
                        QString(), QString()});
    }
    if (e.matriz) {
        if (const auto& filiais = EtapasFormSpedContribuicoes().ImportaFilialBlocoP) filiais(e);
    }
    // One P200 per revenue code the month's P100 lines, the branches' too, were taken under; without any,
    // one of nothing.
    std::map<QString, Moeda> totais = ContribuicaoCprbPorCodigoReceita(p);
    if (totais.empty()) totais[QStringLiteral("299101")] = Moeda();
    for (const auto& [codigo, valor] : totais) {
        const QString total = SpedValor4(valor);
        p << QStringLiteral("|P200|") + SpedMes(e.ini) + u'|' + total + QStringLiteral("|||") + total + u'|' +
                 codigo + u'|';
    }
    p << QStringLiteral("|P990|") + QString::number(p.size() + 1) + u'|';
    e.arquivo << p;
}

void Bloco1SpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    const QString apuracao = Bdfb->SelectUmValor(
        QStringLiteral("select apu_id from apuracao where apu_mes=") + NumeroSQL(e.ini.month()) +
        QStringLiteral(" and apu_ano=") + NumeroSQL(e.ini.year()));
    const QString id = apuracao.isEmpty() ? QStringLiteral("-1") : apuracao;
    const auto creditos = [&id](const QString& tabela, const QString& registro) {
        QStringList linhas;
        TNQuery q(QStringLiteral("select * from ") + tabela + QStringLiteral(" where apu_id=") + id +
                  QStringLiteral(" order by ase_id"));
        for (; !q.Eof(); q.Next()) {
            QStringList campos = {SoNumeros(Texto(q, "ASE_PER_APU_CRED")),
                                  Texto(q, "ASE_ORIG_CRED").trimmed(), Texto(q, "ASE_CNPJ_SUC").trimmed(),
                                  Texto(q, "ASE_COD_CRED").trimmed()};
            for (const char* coluna :
                 {"ASE_VL_CRED_APU", "ASE_VL_CRED_EXT_APU", "ASE_VL_TOT_CRED_APU", "ASE_VL_CRED_DESC_PA_ANT",
                  "ASE_VL_CRED_PER_PA_ANT", "ASE_VL_CRED_DCOMP_PA_ANT", "ASE_SD_CRED_DISP_EFD",
                  "ASE_VL_CRED_DESC_EFD", "ASE_VL_CRED_PER_EFD", "ASE_VL_CRED_DCOMP_EFD", "ASE_VL_CRED_TRANS",
                  "ASE_VL_CRED_OUT", "ASE_SLD_CRED_FIM"})
                campos << SpedValor(Real(q, coluna));
            linhas << LinhaSped(registro, campos);
        }
        return linhas;
    };
    QStringList linhas = creditos(QStringLiteral("apuracao_sped_1100"), QStringLiteral("1100"));
    // One control line per nature and month of a withholding the month's contribution took or leaves a
    // balance of (Guia Prático EFD-Contribuições, 1300/1700: "controle dos saldos de valores retidos na
    // fonte, de períodos anteriores e do período da atual escrituração").
    ApuraRetencoesSpedContribuicoes(e);
    const bool cumulativaNoLucroReal = e.cumulativo && TdmoB::EmpresaLucroReal();
    const auto controle = [&](const QString& registro, bool pis) {
        for (const RetencaoControlada& r : pis ? e.retencoes->pis : e.retencoes->cofins)
            linhas << LinhaSped(registro, {NaturezaRetencaoControle(r.natureza, cumulativaNoLucroReal, e.fim),
                                           SpedMes(r.mes), SpedValor(r.apurado), SpedValor(r.deduzido),
                                           QStringLiteral("0"), QStringLiteral("0"),
                                           SpedValor(r.apurado - r.deduzido)});
    };
    controle(QStringLiteral("1300"), true);
    linhas << creditos(QStringLiteral("apuracao_sped_1500"), QStringLiteral("1500"));
    controle(QStringLiteral("1700"), false);
    if (linhas.isEmpty()) {
        e.arquivo << QStringLiteral("|1001|1|") << QStringLiteral("|1990|2|");
        return;
    }
    e.arquivo << QStringLiteral("|1001|0|") << linhas
              << QStringLiteral("|1990|") + QString::number(linhas.size() + 2) + u'|';
}

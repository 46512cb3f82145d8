#include "reports/plan_st_interestaduais.h"

#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/ncmestados.h"
#include "core/numerosdatas.h"
#include "core/planilha.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "notes/notas_itens_totais.h"
#include "reports/quadro_relatorios.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/consumidor_final.h"
#include "taxrules/tributacao_estados.h"

#include <algorithm>
#include <map>

namespace {

QString Valor(Moeda v) {
    return FormataValor4Virgula(v);
}
QString Valor(TNQuery& q, const char* campo) {
    return FormataValor4Virgula(q.FieldByName(QLatin1String(campo)).AsMoeda());
}
QString Inteiro(TNQuery& q, const char* campo) {
    return QString::number(q.FieldByName(QLatin1String(campo)).AsLargeInt());
}

// The item's value of products: its quantity times its price, in cents as the document states it.
Moeda Produtos(TNQuery& q) {
    return Arredonda(CampoValorItem(q));
}

// A row's own types: the quantity column (`coluna`) keeps the item's four decimals.
QStringList ComQuantidade(QStringList tipos, int coluna) {
    tipos[coluna] = QStringLiteral("C4");
    return tipos;
}

// The items of the period's notes of one direction, each with its own quantity.
QString SelectItens(QDate inicio, QDate fim, const QString& condicoes) {
    return QStringLiteral(
               "select a.not_id,b.itn_id,cast(a.not_num as bigint) as not_num,a.not_dh,a.not_uf,"
               "a.cf_cpf_cnpj,a.cf_nome,a.not_chave_nfe,b.itn_cfop,b.mat_id,b.cst_id,b.itn_quant,"
               "b.itn_prven,b.itn_icms,b.itn_bc_icms,b.itn_vicms,b.itn_bc_st,b.itn_vicms_st,b.itn_vipi,"
               "b.itn_despesa,c.mat_descricao,c.mat_ncm from notas a join itemns b on a.not_id=b.not_id "
               "join materiais c on b.mat_id=c.mat_id where a.not_dh_c is null and ") +
           NotaConfirmadaSQL(QStringLiteral("a.")) +
           QStringLiteral(" "
                          "and ") +
           PeriodoSQL(QStringLiteral("a.not_dh"), inicio, fim) + QStringLiteral(" and ") + condicoes +
           QStringLiteral(" order by a.not_dh,b.itn_id");
}

void Inicio(TPlanilha& planilha, const QString& titulo, QDate inicio, QDate fim, const QStringList& cabecalho,
            const QStringList& tipos) {
    planilha.AddLinha(titulo + QStringLiteral(" - Período: ") + FormataData(inicio) + QStringLiteral(" a ") +
                      FormataData(fim));
    planilha.AddLinha();
    planilha.Cabecario(cabecalho);
    planilha.Tipos(tipos);
}

} // namespace

void MontaPlanSaidasStBahia(QDate inicio, QDate fim, bool soComSt, TPlanilha& planilha) {
    const QStringList Tipos{"S", "S", "I", "D", "I", "S", "S", "S", "S", "S", "S",
                            "S", "I", "C", "C", "C", "C", "C", "C", "C", "C"};
    const QStringList tiposLinha = ComQuantidade(Tipos, 12);
    Inicio(planilha, QStringLiteral("Saídas Interestaduais de produtos com ST na Bahia"), inicio, fim,
           {QStringLiteral("Unidade Origem"),
            QStringLiteral("UF Origem"),
            QStringLiteral("Número da Nota"),
            QStringLiteral("Data"),
            QStringLiteral("CFOP"),
            QStringLiteral("CNPJ/CPF"),
            QStringLiteral("UF"),
            QStringLiteral("Razão Social/Nome"),
            QStringLiteral("Código do Ítem"),
            QStringLiteral("Descrição"),
            QStringLiteral("NCM"),
            QStringLiteral("CST"),
            QStringLiteral("Quantidade"),
            QStringLiteral("Valor Unitário"),
            QStringLiteral("Aliq. ICMS"),
            QStringLiteral("BC ICMS"),
            QStringLiteral("Valor ICMS"),
            QStringLiteral("BC ICMS ST"),
            QStringLiteral("Valor ICMS ST"),
            QStringLiteral("Despesa"),
            QStringLiteral("Valor Total")},
           Tipos);
    TNQuery q(SelectItens(inicio, fim, QStringLiteral("a.not_es='S' and a.not_uf<>'BA' and a.not_uf<>'EX'")));
    for (; !q.Eof(); q.Next()) {
        const QString ncm = CampoAparado(q, "MAT_NCM");
        if (soComSt && !TdmoB::Tem_ST_Bahia(ncm)) continue;
        const Moeda total = Produtos(q) + CampoMoeda(q, "ITN_DESPESA") + CampoMoeda(q, "ITN_VICMS_ST");
        planilha.AddRegistro({CNPJEmpresa,
                              UFEmpresa,
                              Inteiro(q, "NOT_NUM"),
                              FormataData(q.FieldByName(QStringLiteral("NOT_DH")).AsDate()),
                              Inteiro(q, "ITN_CFOP"),
                              CampoAparado(q, "CF_CPF_CNPJ"),
                              CampoAparado(q, "NOT_UF"),
                              CampoAparado(q, "CF_NOME"),
                              CampoAparado(q, "MAT_ID"),
                              CampoAparado(q, "MAT_DESCRICAO"),
                              ncm,
                              CampoAparado(q, "CST_ID"),
                              Valor(q, "ITN_QUANT"),
                              Valor(q, "ITN_PRVEN"),
                              Valor(q, "ITN_ICMS"),
                              Valor(q, "ITN_BC_ICMS"),
                              Valor(q, "ITN_VICMS"),
                              Valor(q, "ITN_BC_ST"),
                              Valor(q, "ITN_VICMS_ST"),
                              Valor(q, "ITN_DESPESA"),
                              Valor(total)},
                             tiposLinha);
    }
}

// The sheet's MVA column; the calculated base, credit and tax follow it.
constexpr int ColunaMva = 26;

void MontaPlanEntradasStSergipe(QDate inicio, QDate fim, TPlanilha& planilha) {
    QStringList tipos{"S", "S", "S", "I", "D", "I", "S", "S", "S", "S", "S", "S", "I", "C", "C", "C",
                      "C", "C", "C", "C", "C", "C", "C", "S", "I", "I", "C", "C", "C", "C", "S"};
    const QStringList tiposLinha = ComQuantidade(tipos, 12);
    Inicio(planilha, QStringLiteral("Entradas Interestaduais de produtos com ST em Sergipe"), inicio, fim,
           {QStringLiteral("Unidade Origem"),
            QStringLiteral("UF Origem"),
            QStringLiteral("Razão Social/Nome Origem"),
            QStringLiteral("Número da Nota"),
            QStringLiteral("Data"),
            QStringLiteral("CFOP"),
            QStringLiteral("CNPJ/CPF"),
            QStringLiteral("UF"),
            QStringLiteral("Código do Ítem"),
            QStringLiteral("Descrição"),
            QStringLiteral("NCM"),
            QStringLiteral("CST"),
            QStringLiteral("Quantidade"),
            QStringLiteral("Valor Unitário"),
            QStringLiteral("Valor Produtos"),
            QStringLiteral("Aliq. ICMS"),
            QStringLiteral("BC ICMS"),
            QStringLiteral("Valor ICMS"),
            QStringLiteral("BC ICMS ST"),
            QStringLiteral("Valor ICMS ST"),
            QStringLiteral("Valor IPI"),
            QStringLiteral("Despesa"),
            QStringLiteral("Valor Total"),
            QString(),
            QStringLiteral("Alq. ICMS Interestadual"),
            QStringLiteral("Alq. ICMS Interna"),
            QStringLiteral("MVA"),
            QStringLiteral("Base Cal.\rST Calculado"),
            QStringLiteral("Crédito permitido"),
            QStringLiteral("Valor ICMS\rST Calculado"),
            QStringLiteral("Chave Acesso NFe")},
           tipos);
    TNQuery q(SelectItens(inicio, fim,
                          QStringLiteral("a.not_es='E' and a.not_uf<>'SE' and a.not_uf<>'EX' and not ") +
                              SemInscricaoEstadualSQL(QStringLiteral("a.cf_ie"))));
    // The items' operations of the note last read: its freight, insurance and discount as it splits them.
    int notaLida = 0;
    std::map<int, OperacaoItem> operacoes;
    for (; !q.Eof(); q.Next()) {
        const QString ncm = CampoAparado(q, "MAT_NCM");
        if (!NcmSubstituicaoSE(ncm)) continue;
        const QString uf = CampoAparado(q, "NOT_UF");
        const QDateTime dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
        const QString cst = CampoAparado(q, "CST_ID");
        // Imported goods (origin 1, 2, 3 or 8) go at their own rate; a CST without origin counts as national.
        const Moeda interestadual =
            AliqIcmsInterestadualImportado(cst.isEmpty() ? QChar() : cst.at(0), dh.date())
                .value_or(TdmoB::AliqIcmsInterestadual(uf, QStringLiteral("SE"), dh));
        Moeda interna;
        const Moeda mva = TdmoB::MVA_Sergipe_novo(ncm, interestadual, interna, dh);
        const Moeda produtos = Produtos(q);
        const Moeda ipi = CampoMoeda(q, "ITN_VIPI");
        const Moeda despesa = CampoMoeda(q, "ITN_DESPESA");
        // Without a margin row for the NCM nothing is calculated: the sheet says so in words.
        const bool semMva = mva < Moeda();
        QStringList calculo{QStringLiteral("NCM sem MVA"), QString(), QString(), QString()};
        QStringList tiposItem = tiposLinha;
        if (semMva) {
            for (int k = ColunaMva; k < ColunaMva + 4; ++k)
                tiposItem[k] = QStringLiteral("S");
        } else {
            const int not_id = q.FieldByName(QStringLiteral("NOT_ID")).AsInteger();
            if (not_id != notaLida) {
                operacoes = OperacoesItens(not_id);
                notaLida = not_id;
            }
            // An item the two reads don't both see keeps its own values.
            const auto item = operacoes.find(q.FieldByName(QStringLiteral("ITN_ID")).AsInteger());
            const Moeda operacao = item != operacoes.end() ? item->second.Valor() : produtos + despesa;
            // Base, credit and tax are money: each in cents, as a document would state them. The base is the
            // note's own, on the item's whole operation.
            const Moeda baseSt = BaseStMargem(operacao, ipi, mva, Moeda());
            // The credit is the ICMS of the supplier's own operation as its note charged it (LC 87/1996
            // art. 8º § 5º); a line silent on it gets the rule: a base of the operation, its freight and
            // expenses but not the IPI (LC 87/1996 art. 13 § 1º II and § 2º; Conv. ICMS 142/2018 cl. 13ª I).
            const TCampo cobrado = q.FieldByName(QStringLiteral("ITN_VICMS"));
            const Moeda credito = cobrado.IsNull()
                                      ? Arredonda(operacao * std::min(interestadual, interna) / Moeda(100))
                                      : Arredonda(cobrado.AsMoeda());
            // The note's retained ST: never below zero when the own ICMS exceeds it.
            const Moeda st = Arredonda(IcmsStRetido(baseSt, interna, credito));
            calculo = {Valor(mva), Valor(baseSt), Valor(credito), Valor(st)};
        }
        planilha.AddRegistro({CampoAparado(q, "CF_CPF_CNPJ"),
                              uf,
                              CampoAparado(q, "CF_NOME"),
                              Inteiro(q, "NOT_NUM"),
                              FormataData(dh.date()),
                              Inteiro(q, "ITN_CFOP"),
                              CNPJEmpresa,
                              UFEmpresa,
                              CampoAparado(q, "MAT_ID"),
                              CampoAparado(q, "MAT_DESCRICAO"),
                              ncm,
                              cst,
                              Valor(q, "ITN_QUANT"),
                              Valor(q, "ITN_PRVEN"),
                              Valor(produtos),
                              Valor(q, "ITN_ICMS"),
                              Valor(q, "ITN_BC_ICMS"),
                              Valor(q, "ITN_VICMS"),
                              Valor(q, "ITN_BC_ST"),
                              Valor(q, "ITN_VICMS_ST"),
                              Valor(ipi),
                              Valor(despesa),
                              Valor(produtos + ipi + despesa + CampoMoeda(q, "ITN_VICMS_ST")),
                              QString(),
                              FormataMoedaCurta(interestadual),
                              FormataMoedaCurta(interna),
                              calculo[0],
                              calculo[1],
                              calculo[2],
                              calculo[3],
                              CampoAparado(q, "NOT_CHAVE_NFE")},
                             tiposItem);
    }
}

void PlanSaidasStBahia() {
    QDateTime inicio, fim;
    if (!PedePeriodoMesPassado(1, inicio, fim)) return;
    // A cancelled choice lists every item.
    const bool soComSt =
        EscolheOpcao(QString(),
                     {QStringLiteral("Só ítens com ST na Bahia"), QStringLiteral("Todos os ítens")}, true,
                     1) == 1;
    MostraPlanilhaRelatorio(
        [&](TPlanilha& planilha) { MontaPlanSaidasStBahia(inicio.date(), fim.date(), soComSt, planilha); });
}

void PlanEntradasStSergipe() {
    QDateTime inicio, fim;
    if (!PedePeriodoMesPassado(1, inicio, fim)) return;
    MostraPlanilhaRelatorio(
        [&](TPlanilha& planilha) { MontaPlanEntradasStSergipe(inicio.date(), fim.date(), planilha); });
}

#include "reports/plan_devolucao_icms_st.h"

#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/planilha.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "stock/quantidades.h"

namespace {

QString Inteiro(qint64 n) {
    return QString::number(n);
}

struct Saida {
    qint64 numero = 0;
    QDate data{2000, 1, 1};
    qint64 cfop = 0;
    QString cst;
    Moeda preco, mva, baseUnitaria, aliquota, stUnitario;
};

// The exit item's number, date, CFOP, CST and ST values per unit; `condicao` picks the exit notes.
Saida PrimeiraSaida(const QString& produto, const QString& condicao) {
    Saida s;
    TNQuery q(
        QStringLiteral("select first 1 a.not_num,a.not_dh,b.itn_cfop,b.itn_prven,b.itn_quant,b.itn_mva,"
                       "b.itn_bc_st,b.itn_icms_st,b.itn_vicms_st,b.cst_id from notas a join itemns b on "
                       "a.not_id=b.not_id where ") +
        NotaConfirmadaSQL(QStringLiteral("a.")) + QStringLiteral(" and a.not_dh_c is null and ") +
        CampoIgualTexto(QStringLiteral("b.mat_id"), produto) + QStringLiteral(" and b.itn_cfop>5000 and ") +
        condicao + QStringLiteral(" order by a.not_dh desc,b.itn_id desc"));
    if (q.Eof()) return s;
    s.numero = q.FieldByName(QStringLiteral("NOT_NUM")).AsLargeInt();
    s.data = q.FieldByName(QStringLiteral("NOT_DH")).AsDate();
    s.cfop = q.FieldByName(QStringLiteral("ITN_CFOP")).AsLargeInt();
    s.cst = CampoAparado(q, "CST_ID");
    s.preco = CampoMoeda(q, "ITN_PRVEN");
    s.mva = CampoMoeda(q, "ITN_MVA");
    s.aliquota = CampoMoeda(q, "ITN_ICMS_ST");
    // An exit item without quantity has no unit values: they stay 0 rather than stopping the sheet.
    const Moeda quant = CampoMoeda(q, "ITN_QUANT");
    if (quant != Moeda()) {
        s.baseUnitaria = CampoMoeda(q, "ITN_BC_ST") / quant;
        s.stUnitario = CampoMoeda(q, "ITN_VICMS_ST") / quant;
    }
    return s;
}

// The notes the entry refers to (NOTAS_NFREF): by their key in the system ("NF", "NFE") or by their
// access key ("CHV"). A coupon's reference names no note.
QString NotasReferidas(int entrada) {
    const QString nota = QString::number(entrada);
    return QStringLiteral("(a.not_id in(select r.ref_id_doc from notas_nfref r where r.not_id=") + nota +
           QStringLiteral(" and r.ref_tipo in('NF','NFE'))or a.not_chave_nfe in(select trim(r.ref_texto) "
                          "from notas_nfref r where r.not_id=") +
           nota + QStringLiteral(" and r.ref_tipo='CHV'))");
}

bool RefereNotas(int entrada) {
    TNQuery q(QStringLiteral("select count(*) from notas_nfref where not_id=") + QString::number(entrada) +
              QStringLiteral(" and ref_tipo in('NF','NFE','CHV')"));
    return !q.Eof() && q.Fields(0).AsInteger() > 0;
}

// The exit the entry returns: the one its note refers to, whatever came after it; where it refers to
// none, the latest exit of the product to the party made before the day of the entry.
Saida SaidaDevolvida(int entrada, const QDateTime& dh, const QString& cnpj, const QString& produto) {
    // Without product nothing can match; an empty text would match exits without one.
    if (produto.isEmpty()) return {};
    if (RefereNotas(entrada)) return PrimeiraSaida(produto, NotasReferidas(entrada));
    // Without party no earlier exit can be told apart.
    if (cnpj.isEmpty()) return {};
    return PrimeiraSaida(produto, QStringLiteral("a.not_dh<=") + DataSQL(dh) +
                                      QStringLiteral(" and exists(select 1 from notas_dest d where "
                                                     "d.not_id=a.not_id and ") +
                                      CampoIgualTexto(QStringLiteral("d.dest_cnpj_cpf"), cnpj) + u')');
}

} // namespace

void MontaPlanDevolucaoIcmsSt(QDate inicio, QDate fim, TPlanilha& planilha) {
    planilha.AddLinha(QStringLiteral("Relatório de Devolução de Icms ST - Período: ") + FormataData(inicio) +
                      QStringLiteral(" a ") + FormataData(fim));
    planilha.AddLinha();
    planilha.AddLinha(QStringLiteral("Filtragem:"));
    planilha.AddLinha(
        QStringLiteral("    CFOPs: 115X, 120X, 1408, 1409, 141X, 215X, 220X, 2408, 2409, 241X"));
    planilha.AddLinha(QStringLiteral(
        "    Estados de Origem: AL, AP, BA, GO, MA, MS, MT, PA, PB, PE, PI, RJ, RN, RR, SE, TO"));
    // Describes the setting only: the destination is not filtered.
    planilha.AddLinha(QStringLiteral("    Estados de Destino: BA"));
    planilha.AddLinha(QStringLiteral("    NCMs: 85171300, 85171431, 85235200, 85272, 480256, 85437099"));
    planilha.AddLinha();
    planilha.Cabecario({QStringLiteral("Numero"),
                        QStringLiteral("Data"),
                        QStringLiteral("CFOP"),
                        QStringLiteral("CST"),
                        QStringLiteral("UF"),
                        QStringLiteral("CNPJ"),
                        QStringLiteral("Nome"),
                        QStringLiteral("Código"),
                        QStringLiteral("Descrição"),
                        QStringLiteral("NCM"),
                        QStringLiteral("Quantidade"),
                        QStringLiteral("Vlr. Unitário"),
                        QStringLiteral("Vlr. Total"),
                        QStringLiteral("Número NF Saída"),
                        QStringLiteral("Data Saída"),
                        QStringLiteral("Cfop Saída"),
                        QStringLiteral("CST Saída"),
                        QStringLiteral("Vlr. Saída"),
                        QStringLiteral("MVA Saída"),
                        QStringLiteral("Base ST Saída (UNITÁRIA)"),
                        QStringLiteral("Aliq. Icms ST Saída"),
                        QStringLiteral("Valor Icms ST Saída (UNITÁRIA)"),
                        QStringLiteral("Valor Icms ST Saída (TOTAL)")});
    planilha.Tipos({"I", "D", "I", "S", "S", "S", "S", "S", "S", "S", "Q", "C",
                    "C", "I", "D", "I", "S", "C", "C", "C", "C", "C", "C"});
    TNQuery q(
        QStringLiteral(
            "select a.not_id,"
            "a.not_num,a.not_dh,a.not_uf,a.p_id,b.itn_cfop,b.cst_id,b.mat_id,b.mat_descricao,b.itn_quant,"
            "b.itn_prven,c.mat_ncm,d.dest_cnpj_cpf,d.dest_xnome from notas a left join itemns b on "
            "a.not_id=b.not_id left join materiais c on b.mat_id=c.mat_id left join notas_dest d on "
            "a.not_id=d.not_id where ") +
        NotaConfirmadaSQL(QStringLiteral("a.")) + QStringLiteral(" and a.not_dh_c is null and ") +
        PeriodoSQL(QStringLiteral("a.not_dh"), inicio, fim) +
        QStringLiteral(
            " and a.not_uf in (\"AL\",\"AP\",\"BA\",\"GO\",\"MA\",\"MS\",\"MT\",\"PA\",\"PB\",\"PE\","
            "\"PI\",\"RJ\",\"RN\",\"RR\",\"SE\",\"TO\") and (c.mat_ncm like \"8517.13.00\" or "
            "c.mat_ncm like \"8517.14.31\" or c.mat_ncm like \"8523.52.00\" or c.mat_ncm like "
            "\"8527.2%\" or c.mat_ncm like \"4802.56%\" or c.mat_ncm like \"8543.70.99\") and "
            "(b.itn_cfop like \"115%\" or b.itn_cfop like \"120%\" or b.itn_cfop like \"1408\" or "
            "b.itn_cfop like \"1409\" or b.itn_cfop like \"141%\" or b.itn_cfop like \"215%\" or "
            "b.itn_cfop like \"220%\" or b.itn_cfop like \"2408\" or b.itn_cfop like \"2409\" or "
            "b.itn_cfop like \"241%\") order by a.not_dh,b.itn_id"));
    for (; !q.Eof(); q.Next()) {
        const QDateTime dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
        const QString cnpj = CampoAparado(q, "DEST_CNPJ_CPF");
        const QString produto = CampoAparado(q, "MAT_ID");
        const Moeda quant = CampoMoeda(q, "ITN_QUANT");
        const Moeda preco = CampoMoeda(q, "ITN_PRVEN");
        const Saida s =
            SaidaDevolvida(q.FieldByName(QStringLiteral("NOT_ID")).AsInteger(), dh, cnpj, produto);
        QStringList celulas{Inteiro(q.FieldByName(QStringLiteral("NOT_NUM")).AsLargeInt()),
                            FormataData(dh.date()),
                            Inteiro(q.FieldByName(QStringLiteral("ITN_CFOP")).AsLargeInt()),
                            CampoAparado(q, "CST_ID"),
                            CampoAparado(q, "NOT_UF"),
                            cnpj,
                            CampoAparado(q, "DEST_XNOME"),
                            produto,
                            CampoAparado(q, "MAT_DESCRICAO"),
                            CampoAparado(q, "MAT_NCM"),
                            QuantidadeTexto(quant),
                            FormataMoedaCurta(preco),
                            FormataMoedaCurta(CampoValorItem(q)),
                            Inteiro(s.numero),
                            FormataDataCurta(s.data),
                            Inteiro(s.cfop),
                            s.cst,
                            FormataMoedaCurta(s.preco),
                            FormataMoedaCurta(s.mva),
                            FormataMoedaCurta(s.baseUnitaria),
                            FormataMoedaCurta(s.aliquota),
                            FormataMoedaCurta(s.stUnitario),
                            FormataMoedaCurta(quant * s.stUnitario)};
        if (s.numero == 0) celulas << QStringLiteral("saída não encontrada");
        planilha.AddRegistro(celulas);
    }
}

void PlanDevolucaoIcmsSt() {
    auto planilha = CriaPlanilhaRelatorio();
    if (!planilha) return;
    QDateTime fim = DataHoraServidor;
    QDateTime inicio = fim.addDays(-60);
    if (!PedePeriodoRelatorio(1, inicio, fim)) return;
    MontaPlanDevolucaoIcmsSt(inicio.date(), fim.date(), *planilha);
    planilha->Mostrar();
}

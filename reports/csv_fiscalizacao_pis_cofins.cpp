#include "reports/csv_fiscalizacao_pis_cofins.h"

#include "core/consulta.h"
#include "core/documentos.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "stock/quantidades.h"
#include "taxrules/cfop.h"

namespace {

const QString Cabecalho = QStringLiteral(
    "Data;Contribuinte CNPJ;Adquirente CNPJ/CPF;Adquirente IE;Nome Adquirente;CFOP;Cupom/NF;Numero "
    "NF/Cupom;Item "
    "Nf;Codigo Mercadoria;Mercadoria;NCM;UN;Valor Unitário;Quantidade;Valor Item;Valor Nota "
    "Fiscal;Revenda;Qt "
    "Merc. Isenta C25;Qt Merc. Tributado C25;Valor Isento C25;Valor tributado C25;Qt Merc. Isenta Correto;Qt "
    "Merc. Tributado Correto;Valor Isento Correto;Valor tributado Correto;CST PIS/COF;Ipi Do Item total");

QString Fvv(Moeda v) {
    return FormataValorVirgula(v);
}

// The exempt and taxed shares of one line, by one exempt quantity.
void Divisao(QStringList& l, Moeda prven, Moeda quant, Moeda isenta) {
    l << QuantidadeTexto(isenta) << QuantidadeTexto(quant - isenta) << Fvv(prven * isenta)
      << Fvv(prven * (quant - isenta));
}

void Notas(QStringList& linhas, QDate inicio, QDate fim, const QString& contribuinte) {
    TNQuery q(
        QStringLiteral("select a.not_dh,a.cf_cpf_cnpj , a.cf_ie , a.cf_nome , b.itn_cfop , a.fis_cfop , "
                       "a.not_num, b.itn_idx , b.mat_id , b.mat_descricao , c.mat_ncm , c.mat_unid , "
                       "b.itn_prven , b.itn_quant, a.not_vtotal , d.cli_distribuidor,b.itn_ipc_quant, "
                       "b.itn_ipc_quant2, b.itn_vipi, a.not_vipi, b.pis_cst from notas a left join itemns b "
                       "on a.not_id=b.not_id left join materiais c on c.mat_id=b.mat_id left join cliente d "
                       "on d.p_id=a.p_id where ") +
        PeriodoSQL(QStringLiteral("a.not_dh"), inicio, fim) + QStringLiteral(" and ") +
        NotaConfirmadaSQL(QStringLiteral("a.")) +
        QStringLiteral(" and a.not_dh_c is null and a.not_es=\"S\" and "
                       "a.not_vinculada is null order by a.not_dh,a.not_id,b.itn_idx"));
    for (; !q.Eof(); q.Next()) {
        const QDateTime dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
        const bool dentro = TCfopClass::CFOP_Inside_Pis_Cofins_Data(
            q.FieldByName(QStringLiteral("FIS_CFOP")).AsInteger(), dh);
        const Moeda vtotal = CampoMoeda(q, "NOT_VTOTAL");
        QStringList l{FormataData(dh.date()), contribuinte, FormataCPFCNPJ(CampoAparado(q, "CF_CPF_CNPJ")),
                      CampoAparado(q, "CF_IE"), CsvRelatorio::Texto(CampoAparado(q, "CF_NOME"))};
        if (CampoAparado(q, "MAT_ID").isEmpty()) {
            const QString flag = dentro ? QStringLiteral("1") : QStringLiteral("0");
            const QString tributado = Fvv(dentro ? vtotal : Moeda());
            l << CampoAparado(q, "FIS_CFOP") << QStringLiteral("NT") << CampoAparado(q, "NOT_NUM")
              << QString() << QStringLiteral("SEM ITEM") << QStringLiteral("SEM ITEM") << QString()
              << QString() << Fvv(vtotal) << QStringLiteral("1") << Fvv(vtotal) << Fvv(vtotal)
              << CampoAparado(q, "CLI_DISTRIBUIDOR") << QStringLiteral("0") << flag << QStringLiteral("0")
              << tributado << QStringLiteral("0") << flag << QStringLiteral("0") << tributado
              << QStringLiteral("01") << Fvv(CampoMoeda(q, "NOT_VIPI"));
            linhas << l.join(u';');
            continue;
        }
        const Moeda prven = CampoMoeda(q, "ITN_PRVEN");
        const Moeda quant = CampoMoeda(q, "ITN_QUANT");
        l << CampoAparado(q, "ITN_CFOP") << QStringLiteral("NT") << CampoAparado(q, "NOT_NUM")
          << CampoAparado(q, "ITN_IDX") << CampoAparado(q, "MAT_ID")
          << CsvRelatorio::Texto(CampoAparado(q, "MAT_DESCRICAO")) << CampoAparado(q, "MAT_NCM")
          << CampoAparado(q, "MAT_UNID").toUpper() << CampoAparado(q, "ITN_PRVEN")
          << CampoAparado(q, "ITN_QUANT") << Fvv(CampoValorItem(q)) << Fvv(vtotal)
          << CampoAparado(q, "CLI_DISTRIBUIDOR");
        // Outside the scope on the note's date nothing is exempt and nothing counts as taxed either.
        // Goods sold by weight: quantities keep their fractions.
        const Moeda vendida = dentro ? quant : Moeda();
        const Moeda q2 = dentro ? CampoMoeda(q, "ITN_IPC_QUANT2") : Moeda();
        const Moeda q1 = dentro ? CampoMoeda(q, "ITN_IPC_QUANT") : Moeda();
        Divisao(l, prven, vendida, q2);
        Divisao(l, prven, vendida, q1);
        l << q.FieldByName(QStringLiteral("PIS_CST")).AsString() << Fvv(CampoMoeda(q, "ITN_VIPI"));
        linhas << l.join(u';');
    }
}

void Cupons(QStringList& linhas, QDate inicio, QDate fim, const QString& contribuinte) {
    TNQuery q(
        QStringLiteral("select a.cf_dh,a.p_cnpj_cpf, d.p_ie , a.p_nome , a.cf_coo, b.icf_item , b.mat_id , "
                       "c.mat_descricao , c.mat_ncm , c.mat_unid , b.icf_valor , d.cli_distribuidor,"
                       "b.icf_quant, a.cf_valor , b.icf_ipc_quant, b.icf_ipc_quant2, b.icf_cst_pis_cof from "
                       "ecf a left join item_ecf b on a.cf_id=b.cf_id and b.icf_cancelado is null left join "
                       "materiais c on c.mat_id=b.mat_id left join cliente d on d.p_id=a.p_id where ") +
        PeriodoSQL(QStringLiteral("a.cf_dh"), inicio, fim) +
        QStringLiteral(" and a.cf_cancelado is null order by a.cf_dh,a.cf_id,b.icf_item"));
    for (; !q.Eof(); q.Next()) {
        const Moeda valor = CampoMoeda(q, "ICF_VALOR");
        const Moeda quant = CampoMoeda(q, "ICF_QUANT");
        QStringList l{FormataData(q.FieldByName(QStringLiteral("CF_DH")).AsDate()),
                      contribuinte,
                      FormataCPFCNPJ(CampoAparado(q, "P_CNPJ_CPF")),
                      CampoAparado(q, "P_IE"),
                      CsvRelatorio::Texto(CampoAparado(q, "P_NOME")),
                      QStringLiteral("5102"),
                      QStringLiteral("CF"),
                      CampoAparado(q, "CF_COO"),
                      CampoAparado(q, "ICF_ITEM"),
                      CampoAparado(q, "MAT_ID"),
                      CsvRelatorio::Texto(CampoAparado(q, "MAT_DESCRICAO")),
                      CampoAparado(q, "MAT_NCM"),
                      CampoAparado(q, "MAT_UNID").toUpper(),
                      CampoAparado(q, "ICF_VALOR"),
                      CampoAparado(q, "ICF_QUANT"),
                      Fvv(valor * quant),
                      Fvv(CampoMoeda(q, "CF_VALOR")),
                      CampoAparado(q, "CLI_DISTRIBUIDOR")};
        Divisao(l, valor, quant, CampoMoeda(q, "ICF_IPC_QUANT2"));
        Divisao(l, valor, quant, CampoMoeda(q, "ICF_IPC_QUANT"));
        l << q.FieldByName(QStringLiteral("ICF_CST_PIS_COF")).AsString() << QStringLiteral("0");
        linhas << l.join(u';');
    }
}

} // namespace

QStringList MontaCsvFiscalizacaoPisCofins(QDate inicio, QDate fim) {
    QStringList linhas{Cabecalho};
    const QString contribuinte = FormataCPFCNPJ(CNPJEmpresa);
    Notas(linhas, inicio, fim, contribuinte);
    Cupons(linhas, inicio, fim, contribuinte);
    return linhas;
}

void CsvFiscalizacaoPisCofins() {
    QDateTime inicio(QDate(2005, 10, 1), QTime(0, 0));
    QDateTime fim(QDate(2005, 10, 31), QTime(0, 0));
    if (!PedePeriodoRelatorio(2, inicio, fim)) return;
    const QString arquivo = EscolheArquivoRelatorio(QStringLiteral("csv"), QStringLiteral("Planilha|*.csv"),
                                                    QStringLiteral("relatorio.csv"));
    if (arquivo.isEmpty()) return;
    GravaArquivoRelatorioAvisa(arquivo, MontaCsvFiscalizacaoPisCofins(inicio.date(), fim.date()));
}

#include "reports/csv_debito_icms_marketplace.h"

#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/ncmestados.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/aliquota_compra.h"
#include "reports/quadro_relatorios.h"
#include "stock/custos.h"
#include "stock/quantidades.h"

namespace {

const char* const Titulos[] = {
    "Data",
    "CNPJ/CPF",
    "IE",
    "Nome/Razão Social",
    "UF",
    "CFOP",
    "CST",
    "Numero NF",
    "Item Nf",
    "Codigo Mercadoria",
    "Mercadoria",
    "NCM",
    "Indust.",
    "UN",
    "Valor Unitário",
    "Quantidade",
    "Valor Item",
    "Fre+Seg+Des",
    "BC ICMS Item",
    "Aliq. ICMS Item",
    "Valor ICMS Item",
    "Valor Nota Fiscal",
    "Ipi Do Item total",
    "Categoria de ICMS",
    "Número Ent.",
    "Data Ent.",
    "Fornecedor",
    "Uf Ent.",
    "Cidade Ent.",
    "Cfop Ent.",
    "Valor Ent.",
    "Aliq. Ent.",
    "Créd. ICMS Ent.",
};

// The note number is stored as a float: written as the whole number it is.
QString NumeroNota(TNQuery& q) {
    return QString::number(q.FieldByName(QStringLiteral("NOT_NUM")).AsLargeInt());
}

QString Categoria(int cfop, const QString& pm, const QString& origem) {
    if (cfop < 5000) return QStringLiteral("Entrada");
    if (pm == QLatin1String("S")) return QStringLiteral("Industrializados");
    if (origem == QLatin1String("1") || origem == QLatin1String("6")) return QStringLiteral("Importados");
    return QStringLiteral("Icms Zero");
}

} // namespace

Moeda AliquotaEntradaMarketplace(const QString& uf, const QString& ncm, const QDateTime& compra,
                                 QChar origem) {
    return AliquotaCompraUF(uf, ncm, compra, origem);
}

QStringList MontaCsvDebitoIcmsMarketplace(QDate inicio, QDate fim) {
    QStringList titulos;
    for (const char* t : Titulos)
        titulos << QString::fromUtf8(t);
    // The header closes with ";", the data lines don't.
    CsvRelatorio csv(titulos << QString());
    TNQuery q(
        QStringLiteral(
            "select a.not_id,a.not_dh,a.cf_cpf_cnpj,a.cf_ie,a.cf_nome,a.not_uf,a.fis_cfop,a.not_num,"
            "a.not_vtotal,a.not_vipi,b.itn_cfop,b.cst_id,b.itn_idx,b.mat_id,b.mat_descricao,b.itn_prven,"
            "b.itn_quant,(coalesce(b.itn_despesa,0)+coalesce(b.itn_fret_seg,0)) as fsd,b.itn_bc_icms,"
            "b.itn_icms,b.itn_vicms,b.itn_vipi,c.mat_ncm,c.mat_unid,c.mat_origem,c.mat_pm from notas a "
            "left join itemns b on a.not_id=b.not_id left join materiais c on b.mat_id=c.mat_id where ") +
        PeriodoSQL(QStringLiteral("a.not_dh"), inicio, fim) + QStringLiteral(" and ") +
        NotaConfirmadaSQL(QStringLiteral("a.")) +
        QStringLiteral(" and a.not_dh_c is null and a.not_vinculada is null and "
                       "a.not_tipo='T' and b.itn_vicms=0 order by a.not_dh,a.not_id,b.itn_idx"));
    for (; !q.Eof(); q.Next()) {
        const QDateTime dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
        const QString mat = CampoAparado(q, "MAT_ID");
        const Moeda total = CampoMoeda(q, "NOT_VTOTAL");
        QStringList l{FormataData(dh.date()), FormataCPFCNPJ(CampoAparado(q, "CF_CPF_CNPJ")),
                      CampoAparado(q, "CF_IE"), CsvRelatorio::Texto(CampoAparado(q, "CF_NOME")),
                      CampoAparado(q, "NOT_UF")};
        if (mat.isEmpty()) {
            l << CampoAparado(q, "FIS_CFOP") << QString() << NumeroNota(q) << QString() << QString()
              << QStringLiteral("SEM ITEM") << QStringLiteral("SEM ITEM") << QString() << QString()
              << FormataValorVirgula(total) << QStringLiteral("1") << FormataValorVirgula(total)
              << FormataValorVirgula(Moeda()) << FormataValorVirgula(Moeda()) << FormataValorVirgula(Moeda())
              << FormataValorVirgula(Moeda()) << FormataValorVirgula(total)
              << FormataValorVirgula(CampoMoeda(q, "NOT_VIPI"));
            csv.Registro(l);
            continue;
        }
        const int cfop = q.FieldByName(QStringLiteral("ITN_CFOP")).AsInteger();
        const Moeda preco = CampoMoeda(q, "ITN_PRVEN");
        const Moeda quant = CampoMoeda(q, "ITN_QUANT");
        const QString ncm = CampoAparado(q, "MAT_NCM");
        const QString descricao = CampoAparado(q, "MAT_DESCRICAO");
        l << QString::number(cfop) << CampoAparado(q, "CST_ID") << NumeroNota(q) << CampoAparado(q, "ITN_IDX")
          << mat << CsvRelatorio::Texto(descricao) << ncm << CampoAparado(q, "MAT_PM")
          << CampoAparado(q, "MAT_UNID").toUpper() << FormataValorVirgula(preco) << QuantidadeTexto(quant)
          << FormataValorVirgula(CampoValorItem(q)) << FormataValorVirgula(CampoMoeda(q, "FSD"))
          << FormataValorVirgula(CampoMoeda(q, "ITN_BC_ICMS"))
          << FormataValorVirgula(CampoMoeda(q, "ITN_ICMS")) << FormataValorVirgula(CampoMoeda(q, "ITN_VICMS"))
          << FormataValorVirgula(total) << FormataValorVirgula(CampoMoeda(q, "ITN_VIPI"))
          << Categoria(cfop, CampoAparado(q, "MAT_PM"), CampoAparado(q, "MAT_ORIGEM"));
        TdmoB::DadosUltimaCompra compra;
        TdmoB::busca_ultima_compra(mat, dh, compra);
        const IcmsDaCompra icms = IcmsCobradoNaCompra(compra, ncm);
        const Moeda aliquota = icms.aliquota;
        const Moeda credito = icms.Credito(quant);
        l << QString::number(compra.not_numE) << FormataDataCurta(compra.not_dhE.date())
          << CsvRelatorio::Texto(compra.p_nomeE) << compra.p_ufE << CsvRelatorio::Texto(compra.cidadeE)
          << QString::number(compra.itn_cfopE) << FormataValorVirgula(compra.itn_prvenE)
          << FormataMoedaCurta(aliquota) << FormataValorVirgula(credito);
        csv.Registro(l);
    }
    return csv.Linhas();
}

void CsvDebitoIcmsMarketplace() {
    QDateTime inicio, fim;
    if (!PedePeriodoMesPassado(2, inicio, fim)) return;
    const QString arquivo = EscolheArquivoRelatorio(QStringLiteral("csv"), QStringLiteral("Planilha|*.csv"),
                                                    QStringLiteral("relatorio_Debito_Marketplace.csv"));
    if (arquivo.isEmpty()) return;
    const QStringList linhas = MontaCsvDebitoIcmsMarketplace(inicio.date(), fim.date());
    // Written under a temporary name first; a file that could not be written is told, not announced.
    GravaArquivoRelatorioAvisa(arquivo, linhas);
}

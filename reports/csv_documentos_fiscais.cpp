#include "reports/csv_documentos_fiscais.h"

#include "core/consulta.h"
#include "core/documentos.h"
#include "core/fabricante.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "reports/quadro_relatorios.h"
#include "shell/instalacao.h"
#include "stock/quantidades.h"
#include "taxbooks/aliquotas_documentos.h"
#include "taxrules/aliquotas_contribuicoes.h"

#include <QDateTime>
#include <QSettings>

namespace {

const QString Cabecalho = QStringLiteral(
    "Data;Unidade;Cnpj Unidade;Cnpj/Cpf Destinatário;IE Destinatário;Nome Destinatário;CFOP;Cupom / "
    "NF;Número "
    "Documento;Número Item;Codigo Mercadoria;Descrição Mercadoria;NCM;UN;Valor "
    "Unitário;Quantidade;F+S+D-D;Valor "
    "total Item;Valor total Nota;Destinatário é revenda;Cst Icms;Base Icms;Aliquota Icms;Valor Icms;Cst "
    "Ipi;Base "
    "Ipi;Aliquota Ipi;Valor Ipi;Cst Pis Destacado;Base Pis Destacado;Aliquota Pis Destacado;Valor Pis "
    "Destacado;Cst Cofins Destacado;Base Cofins Destacado;Aliquota Cofins Destacado;Valor Cofins "
    "Destacado;Consumo MP do Bem SIMULADO;Qt Merc. Isenta SIMULADO;Qt Merc. Tributado SIMULADO;Valor Isento "
    "SIMULADO;Valor tributado SIMULADO;Cst Pis SIMULADO;Base Pis SIMULADO;Aliquota Pis SIMULADO;Valor Pis "
    "SIMULADO;Cst Cofins SIMULADO;Base Cofins SIMULADO;Aliquota Cofins SIMULADO;Valor Cofins SUMULADO;;;");

QString F(Moeda valor) {
    return FormataValorVirgula(valor);
}

// Two empty columns and the closing semicolon, as the header has them.
QString Linha(const QStringList& campos) {
    return campos.join(u';') + QStringLiteral(";;;");
}

class Campos {
public:
    explicit Campos(const TNQuery& q) : q_(q) {}
    QString T(const char* nome) const { return q_.FieldByName(QLatin1String(nome)).AsString(); }
    Moeda M(const char* nome) const { return q_.FieldByName(QLatin1String(nome)).AsMoeda(); }
    Moeda ValorItem() const { return CampoValorItem(q_); }
    QString Data(const char* nome) const { return FormataData(q_.FieldByName(QLatin1String(nome)).AsDate()); }

private:
    const TNQuery& q_;
};

void LeNotas(QDate inicio, QDate fim, const QStringList& unidade, QStringList& l) {
    TNQuery q(
        QStringLiteral(
            "select "
            "a.not_dh,a.cf_cpf_cnpj,a.cf_ie,a.cf_nome,b.itn_cfop,a.fis_cfop,a.not_num,b.itn_idx,b.mat_id,"
            "b.mat_descricao,c.mat_ncm,c.mat_unid,b.itn_prven,b.itn_quant,coalesce(a.not_frete,0)+"
            "coalesce(a.not_seguro,0)-coalesce(a.not_desconto,0) as fsd,a.not_despesa,b.itn_despesa,a.not_vp,"
            "a.not_vtotal,d.cli_distribuidor,b.cst_id,b.itn_bc_icms,b.itn_icms,b.itn_vicms,a.not_bc_icms,"
            "a.not_v_icms,b.cst_ipi,b.itn_bc_ipi,b.mat_ipi,b.itn_vipi,a.not_bc_ipi,a.not_vipi,b.pis_cst,b."
            "pis_bc,"
            "b.pis_aliq,b.pis_valor,b.cof_cst,b.cof_bc,b.cof_aliq,b.cof_valor,a.not_vpis,a.not_vcofins,"
            "b.pis_cst_simulado,b.pis_bc_simulado,b.pis_aliq_simulado,b.pis_valor_simulado,b.cof_cst_"
            "simulado,"
            "b.cof_bc_simulado,b.cof_aliq_simulado,b.cof_valor_simulado,b.itn_ipc_quant,b.itn_ipc_quant_"
            "simulado,"
            "b.itn_ipc_quant2 from notas a left join itemns b on a.not_id=b.not_id left join materiais c on "
            "c.mat_id=b.mat_id left join cliente d on d.p_id=a.p_id where ") +
        PeriodoSQL(QStringLiteral("a.not_dh"), inicio, fim) + QStringLiteral(" and ") +
        NotaConfirmadaSQL(QStringLiteral("a.")) +
        QStringLiteral(" and a.not_dh_c is null and a.not_es='S' and not_vinculada is null "
                       "order by a.not_dh,a.not_id,b.itn_idx"));
    for (; !q.Eof(); q.Next()) {
        const Campos c(q);
        QStringList campos{c.Data("NOT_DH"), unidade[0],
                           unidade[1],       FormataCPFCNPJ(c.T("CF_CPF_CNPJ")),
                           c.T("CF_IE"),     CsvRelatorio::Texto(c.T("CF_NOME"))};
        const Moeda fsd = c.M("FSD");
        if (c.T("MAT_ID").trimmed().isEmpty()) {
            campos << c.T("FIS_CFOP") << QStringLiteral("NT") << c.T("NOT_NUM") << QString()
                   << QStringLiteral("SEM ITEM") << QStringLiteral("SEM ITEM") << QString() << QString()
                   << F(c.M("NOT_VP")) << QStringLiteral("1") << F(fsd + c.M("NOT_DESPESA"))
                   << F(c.M("NOT_VTOTAL")) << F(c.M("NOT_VTOTAL")) << c.T("CLI_DISTRIBUIDOR") << QString()
                   << F(c.M("NOT_BC_ICMS")) << QString() << F(c.M("NOT_V_ICMS")) << QString()
                   << F(c.M("NOT_BC_IPI")) << QString() << F(c.M("NOT_VIPI")) << QString() << QString()
                   << QString() << F(c.M("NOT_VPIS")) << QString() << QString() << QString()
                   << F(c.M("NOT_VCOFINS"));
            while (campos.size() < 49)
                campos << QString();
            l << Linha(campos);
            continue;
        }
        const Moeda quant = c.M("ITN_QUANT");
        const Moeda prven = c.M("ITN_PRVEN");
        const Moeda vp = c.M("NOT_VP");
        // The item's part of the note's freight, insurance and discount, plus its own expenses; a note
        // without products total or an item without quantity has nothing to spread.
        const Moeda valor = c.ValorItem();
        const Moeda parte = (vp == Moeda() ? Moeda() : valor * fsd / vp) + c.M("ITN_DESPESA");
        const Moeda unitario = quant == Moeda() ? prven : prven + parte / quant;
        const Moeda isentos = c.M("ITN_IPC_QUANT_SIMULADO");
        campos << c.T("ITN_CFOP") << QStringLiteral("NT") << c.T("NOT_NUM") << c.T("ITN_IDX") << c.T("MAT_ID")
               << CsvRelatorio::Texto(c.T("MAT_DESCRICAO")) << c.T("MAT_NCM") << c.T("MAT_UNID").toUpper()
               << c.T("ITN_PRVEN") << c.T("ITN_QUANT") << F(parte) << F(valor + parte) << F(c.M("NOT_VTOTAL"))
               << c.T("CLI_DISTRIBUIDOR") << c.T("CST_ID") << F(c.M("ITN_BC_ICMS")) << F(c.M("ITN_ICMS"))
               << F(c.M("ITN_VICMS")) << c.T("CST_IPI") << F(c.M("ITN_BC_IPI")) << F(c.M("MAT_IPI"))
               << F(c.M("ITN_VIPI")) << c.T("PIS_CST") << F(c.M("PIS_BC")) << F(c.M("PIS_ALIQ"))
               << F(c.M("PIS_VALOR")) << c.T("COF_CST") << F(c.M("COF_BC")) << F(c.M("COF_ALIQ"))
               << F(c.M("COF_VALOR")) << FlagNcmPPB(c.T("MAT_NCM")) << QuantidadeTexto(isentos)
               << QuantidadeTexto(quant - isentos) << F(isentos * unitario) << F((quant - isentos) * unitario)
               << c.T("PIS_CST_SIMULADO") << F(c.M("PIS_BC_SIMULADO")) << F(c.M("PIS_ALIQ_SIMULADO"))
               << F(c.M("PIS_VALOR_SIMULADO")) << c.T("COF_CST_SIMULADO") << F(c.M("COF_BC_SIMULADO"))
               << F(c.M("COF_ALIQ_SIMULADO")) << F(c.M("COF_VALOR_SIMULADO"));
        l << Linha(campos);
    }
}

void LeCupons(QDate inicio, QDate fim, const QStringList& unidade, QStringList& l) {
    TNQuery q(
        QStringLiteral("select a.cf_dh,a.p_cnpj_cpf,d.p_ie,a.p_nome,a.cf_coo,b.icf_item,b.mat_id,"
                       "c.mat_descricao,c.mat_ncm,c.mat_unid,b.icf_valor,b.icf_quant,a.cf_valor,"
                       "d.cli_distribuidor,icf_bc_icms,icf_al_icms,icf_v_icms,b.icf_cst_pis_cof,"
                       "b.icf_bc_pis_cof,b.icf_pis,b.icf_cof,b.icf_ipc_quant,icf_ipc_quant_simulado,"
                       "b.icf_ipc_quant2 from ecf a left join item_ecf b on a.cf_id=b.cf_id and "
                       "b.icf_cancelado is null left join materiais c on c.mat_id=b.mat_id left join cliente "
                       "d on d.p_id=a.p_id where ") +
        PeriodoSQL(QStringLiteral("a.cf_dh"), inicio, fim) +
        QStringLiteral(" and a.cf_cancelado is null order by a.cf_dh,a.cf_id,b.icf_item"));
    const bool cumulativo = EmpresaCumulativaContribuicoes(inicio);
    for (; !q.Eof(); q.Next()) {
        const Campos c(q);
        const Moeda quant = c.M("ICF_QUANT");
        const Moeda valor = c.M("ICF_VALOR");
        const Moeda base = c.M("ICF_BC_PIS_COF");
        const Moeda isentos = c.M("ICF_IPC_QUANT_SIMULADO");
        // Without an exempt quantity the item would have been taxed at the ordinary rates of its day.
        const bool tributado = !(isentos > Moeda());
        const QDate dia = q.FieldByName(QStringLiteral("CF_DH")).AsDateTime().date();
        const Moeda aliquotaPis = AliquotaPisRegime(cumulativo, dia);
        const Moeda aliquotaCofins = AliquotaCofinsRegime(cumulativo, dia);
        const Moeda pis = tributado ? aliquotaPis : Moeda();
        const Moeda cofins = tributado ? aliquotaCofins : Moeda();
        const QString cst = tributado ? QStringLiteral("01") : QStringLiteral("06");
        l << Linha({c.Data("CF_DH"),
                    unidade[0],
                    unidade[1],
                    FormataCPFCNPJ(c.T("P_CNPJ_CPF")),
                    c.T("P_IE"),
                    CsvRelatorio::Texto(c.T("P_NOME")),
                    QStringLiteral("5102"),
                    QStringLiteral("CF"),
                    c.T("CF_COO"),
                    c.T("ICF_ITEM"),
                    c.T("MAT_ID"),
                    CsvRelatorio::Texto(c.T("MAT_DESCRICAO")),
                    c.T("MAT_NCM"),
                    c.T("MAT_UNID").toUpper(),
                    c.T("ICF_VALOR"),
                    c.T("ICF_QUANT"),
                    QStringLiteral("0"),
                    F(valor * quant),
                    F(c.M("CF_VALOR")),
                    c.T("CLI_DISTRIBUIDOR"),
                    QString(),
                    F(c.M("ICF_BC_ICMS")),
                    F(c.M("ICF_AL_ICMS")),
                    F(c.M("ICF_V_ICMS")),
                    QString(),
                    QStringLiteral("0"),
                    QStringLiteral("0"),
                    QStringLiteral("0"),
                    c.T("ICF_CST_PIS_COF"),
                    F(base),
                    F(aliquotaPis),
                    F(c.M("ICF_PIS")),
                    c.T("ICF_CST_PIS_COF"),
                    F(base),
                    F(aliquotaCofins),
                    F(c.M("ICF_COF")),
                    FlagNcmPPB(c.T("MAT_NCM")),
                    QuantidadeTexto(isentos),
                    QuantidadeTexto(quant - isentos),
                    F(valor * isentos),
                    F(valor * (quant - isentos)),
                    cst,
                    F(base),
                    F(pis),
                    F(base * pis / Moeda(100)),
                    cst,
                    F(base),
                    F(cofins),
                    F(base * cofins / Moeda(100))});
    }
}

} // namespace

QString FlagNcmPPB(const QString& ncm) {
    return SoNumeros(ncm) == u"84715010" ? QStringLiteral("S") : QString();
}

QString NomeUnidadeDocumentosFiscais(const QString& cnpj) {
    const QString digitos = NormalizaCPFCNPJ(cnpj);
    if (digitos.isEmpty()) return {};
    const std::unique_ptr<QSettings> arquivoInstalacao = AbreArquivoInstalacao();
    QSettings& ini = *arquivoInstalacao;
    ini.beginGroup(QStringLiteral("Unidades"));
    // allKeys: a tax id written with its slash reads as a group and key.
    for (const QString& chave : ini.allKeys())
        if (NormalizaCPFCNPJ(chave) == digitos) return ini.value(chave).toString().trimmed();
    return {};
}

QStringList MontaCsvDocumentosFiscais(QDate inicio, QDate fim) {
    const QStringList unidade{NomeUnidadeDocumentosFiscais(CNPJEmpresa), FormataCPFCNPJ(CNPJEmpresa)};
    QStringList l{Cabecalho};
    LeNotas(inicio, fim, unidade, l);
    LeCupons(inicio, fim, unidade, l);
    return l;
}

void CsvDocumentosFiscais() {
    const QString unidade = NomeUnidadeDocumentosFiscais(CNPJEmpresa);
    QDateTime inicio(QDate(2016, 1, 1), QTime(0, 0));
    QDateTime fim(QDate(2016, 1, 31), QTime(0, 0));
    if (!PedePeriodoRelatorio(2, inicio, fim)) return;
    const QString arquivo =
        EscolheArquivoRelatorio(QStringLiteral("csv"), QStringLiteral("Planilha|*.csv"),
                                QStringLiteral("relatorio_") + unidade + QStringLiteral(".csv"));
    if (arquivo.isEmpty()) return;
    GravaArquivoRelatorioAvisa(arquivo, MontaCsvDocumentosFiscais(inicio.date(), fim.date()));
}

#include "reports/envia_json_custo_compra.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/web.h"

#include <QStringList>

namespace {

const QString Sucesso = QStringLiteral("Informações gravadas no Webvesko.");

// Codes and names reach the document as JSON strings; a quote or backslash in them must not end it.
QString Json(const QString& texto) {
    QString r;
    for (const QChar c : texto) {
        if (c == u'"' || c == u'\\')
            r += u'\\' + QString(c);
        else if (c.unicode() < 0x20)
            r += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            r += c;
    }
    return r;
}

QString Par(int recuo, const QString& chave, const QString& valor, bool virgula = true) {
    return QString(recuo, u' ') + u'"' + chave + QStringLiteral("\": \"") + Json(valor) + u'"' +
           (virgula ? QStringLiteral(",") : QString());
}

// A value per unit; an item without quantity has none.
Moeda PorUnidade(Moeda valor, Moeda quant) {
    return quant == Moeda() ? Moeda() : valor / quant;
}

QString D4(Moeda v) {
    return FormataValor4Ponto(v);
}
QString D2(Moeda v) {
    return FormataValorPonto(v);
}

} // namespace

QString OrigemCustoCompra(const QString& cst) {
    const QString origem = cst.trimmed().left(1);
    if (origem == u"1" || origem == u"6") return QStringLiteral("IMPORTADO_VESKO");
    if (!origem.isEmpty() && QStringLiteral("03458").contains(origem))
        return QStringLiteral("NACIONAL_ADQUIRIDO");
    return QStringLiteral("IMPOTADO_ADQUIRIDO");
}

QString JsonCustoCompra(int not_id) {
    const QString id = QString::number(not_id);
    TNQuery nota(QStringLiteral(
                     "select not_pedido,not_dh,not_num,not_uf,coalesce(not_frete,0)+"
                     "coalesce(not_seguro,0)-coalesce(not_desconto,0) as f,not_vp from notas where not_id=") +
                 id);
    if (nota.Eof()) return {};
    const auto n = [&nota](const char* campo) { return nota.FieldByName(QLatin1String(campo)); };
    // The discount lowers the cost, as it does in the item's unit cost of the note.
    const Moeda f = n("F").AsMoeda();
    const Moeda p = n("NOT_VP").AsMoeda();
    TNQuery itens(
        QStringLiteral("select a.*,b.mat_ncm from itemns a left join materiais b on b.mat_id=a.mat_id "
                       "where a.not_id=") +
        id + QStringLiteral(" order by a.itn_idx,a.itn_id"));
    if (itens.Eof()) return {};

    QStringList l{QStringLiteral("{")};
    l << Par(4, QStringLiteral("numero_documento"), n("NOT_PEDIDO").AsString().trimmed())
      << Par(4, QStringLiteral("data_documento"), FormataData(n("NOT_DH").AsDate()))
      << Par(4, QStringLiteral("numero_nota_fiscal"), n("NOT_NUM").AsString().trimmed())
      << Par(4, QStringLiteral("cnpj_fornecedor"),
             Bdfb->SelectUmValor(QStringLiteral("select dest_cnpj_cpf from notas_dest where not_id=") + id)
                 .trimmed())
      << Par(4, QStringLiteral("UF_fornecedor"), n("NOT_UF").AsString().trimmed())
      << Par(4, QStringLiteral("cnpj_unidade_entrada"), CNPJEmpresa)
      << Par(4, QStringLiteral("tipo_documento"), QStringLiteral("COMPRA"))
      << QStringLiteral("    \"produtos\": [");
    bool primeiro = true;
    for (; !itens.Eof(); itens.Next()) {
        const auto c = [&itens](const char* campo) { return itens.FieldByName(QLatin1String(campo)); };
        const Moeda quant = c("ITN_QUANT").AsMoeda();
        const Moeda prven = c("ITN_PRVEN").AsMoeda();
        const Moeda e =
            (p == Moeda() ? Moeda() : prven * f / p) + PorUnidade(c("ITN_DESPESA").AsMoeda(), quant);
        const Moeda vicms = PorUnidade(c("ITN_VICMS").AsMoeda(), quant);
        const Moeda k1 = prven + e - PorUnidade(c("PIS_VALOR").AsMoeda(), quant) -
                         PorUnidade(c("COF_VALOR").AsMoeda(), quant);
        const Moeda k2 = k1 - vicms;
        const QString cst = c("CST_ID").AsString().trimmed();
        if (!primeiro) l << QStringLiteral("        ,");
        primeiro = false;
        l << QStringLiteral("        {")
          << Par(12, QStringLiteral("codigo_produto"), c("MAT_ID").AsString().trimmed())
          << Par(12, QStringLiteral("ncm_produto"), c("MAT_NCM").AsString().trimmed())
          << Par(12, QStringLiteral("numero_item_nota"), c("ITN_IDX").AsString().trimmed())
          << Par(12, QStringLiteral("cfop"), c("ITN_CFOP").AsString().trimmed())
          << Par(12, QStringLiteral("origem_produto"), OrigemCustoCompra(cst))
          << Par(12, QStringLiteral("valor_unitario"), D4(prven))
          << Par(12, QStringLiteral("frete_seguro_despesa_desconto"), D4(e))
          << QStringLiteral("            \"campos\": [");
        const QList<QPair<QString, QString>> campos{
            {QStringLiteral("icms_cst"), cst},
            {QStringLiteral("icms_base"), D4(PorUnidade(c("ITN_BC_ICMS").AsMoeda(), quant))},
            {QStringLiteral("icms_aliquota"), D2(c("ITN_ICMS").AsMoeda())},
            {QStringLiteral("icms_valor"), D4(vicms)},
            {QStringLiteral("icms_aliquota_efetiva"), D2(c("ITN_ICMS").AsMoeda())},
            {QStringLiteral("icms_valor_efetivo"), D4(vicms)},
            {QStringLiteral("ipi_cst"), c("CST_IPI").AsString().trimmed()},
            {QStringLiteral("ipi_base"), D4(PorUnidade(c("ITN_BC_IPI").AsMoeda(), quant))},
            {QStringLiteral("ipi_aliquota"), D2(c("MAT_IPI").AsMoeda())},
            {QStringLiteral("ipi_valor"), D4(PorUnidade(c("ITN_VIPI").AsMoeda(), quant))},
            {QStringLiteral("pis_cofins_cst"), c("PIS_CST").AsString().trimmed()},
            {QStringLiteral("pis_cofins_base"), D4(PorUnidade(c("PIS_BC").AsMoeda(), quant))},
            {QStringLiteral("pis_aliquota"), D2(c("PIS_ALIQ").AsMoeda())},
            {QStringLiteral("pis_valor"), D4(PorUnidade(c("PIS_VALOR").AsMoeda(), quant))},
            {QStringLiteral("cofins_aliquota"), D2(c("COF_ALIQ").AsMoeda())},
            {QStringLiteral("cofins_valor"), D4(PorUnidade(c("COF_VALOR").AsMoeda(), quant))},
            {QStringLiteral("valor_custo_COM_icms_entrada"), D4(k1)},
            {QStringLiteral("valor_custo_SEM_icms_entrada"), D4(k2)},
        };
        for (qsizetype i = 0; i < campos.size(); ++i) {
            l << QStringLiteral("                {") << Par(20, QStringLiteral("nome_campo"), campos[i].first)
              << Par(20, QStringLiteral("valor_campo"), campos[i].second, false)
              << (i + 1 < campos.size() ? QStringLiteral("                },")
                                        : QStringLiteral("                }"));
        }
        l << QStringLiteral("            ]") << QStringLiteral("        }");
    }
    l << QStringLiteral("    ]") << QStringLiteral("}");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void EnviaJsonCustoCompra(int not_id) {
    const QString id = QString::number(not_id);
    if (Bdfb->SelectUmValor(QStringLiteral("select not_upload_json_custo from notas where not_id=") + id)
            .trimmed() == u"S")
        return;
    const QString json = JsonCustoCompra(not_id);
    if (json.isEmpty()) return;
    const QString resposta = TfrmWeb::EnviaJSon(json);
    if (resposta != Sucesso) {
        MostraMensagem(QStringLiteral("Falhou Upload Json Sistema custo vesko. Not_id ") + id +
                       QStringLiteral("\r\r\r") + resposta);
        return;
    }
    // Marked once: another workstation that sent it meanwhile has marked it already.
    Bdfb->ExecSQL(QStringLiteral("update notas set not_upload_json_custo='S' where not_id=") + id +
                  QStringLiteral(" and (not_upload_json_custo is null or not_upload_json_custo<>'S')"));
}

void EnviaJsonCustoCompraTeste() {
    EnviaJsonCustoCompra(364032);
}

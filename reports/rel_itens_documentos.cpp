#include "reports/rel_itens_documentos.h"

#include "core/consulta.h"
#include "core/documentos.h"
#include "core/numerosdatas.h"
#include "core/planilha.h"
#include "core/textosql.h"
#include "core/varglobal.h"

namespace {

QString Data(const TCampo& c) {
    return c.IsNull() ? QString() : FormataData(c.AsDate());
}
QString Valor(const TCampo& c) {
    return FormataValor4Virgula(c.AsMoeda());
}

// Each block opens alike: a blank line, its title with the period and the unit, then the header whose
// first columns identify the document.
void AbreBloco(TPlanilha& planilha, const QString& texto, const OpcoesRelNotas& o, const QString& unidade,
               const QStringList& colunas) {
    planilha.AddLinha();
    planilha.AddLinha(texto + QStringLiteral(" - Período: ") + FormataData(o.d1) + QStringLiteral(" a ") +
                      FormataData(o.d2) + QStringLiteral("  -  Unidade: ") + unidade);
    planilha.Cabecario(QStringList{"ID", "Tipo Doc", "CNPJ Unidade", "Série", "Numero", "Data"} + colunas);
}
// The types of those first columns.
const QStringList TiposDocumento{"I", "S", "S", "S", "I", "D"};

void Conhecimentos(const OpcoesRelNotas& o, const QString& unidade, TPlanilha& planilha) {
    AbreBloco(planilha, QStringLiteral("Conhecimentos de Transportes"), o, unidade,
              {"CFOP", "Tanspotdora", "UF", "Valor Total", "Base ICMS", "Valor ICMS", "Isenta", "Outras",
               "Cif/Fob", "CST Pis/Cofins", "Base Pis/Cofins", "Alíq. Pis(%)", "Alíq. Cofins(%)", "Valor Pis",
               "Valor Cofins"});
    const QStringList tipos = TiposDocumento + QStringList{"I", "S", "S", "C", "C", "C", "C", "C",
                                                           "S", "S", "C", "C", "C", "C", "C"};
    TNQuery q(
        QStringLiteral("select a.ctc_id,a.ctc_serie,a.ctc_numero,a.ctc_data,a.ctc_cfop,b.p_nome,b.p_uf,"
                       "a.ctc_vt,a.ctc_bc_icms,a.ctc_v_icms,a.ctc_outras,a.ctc_cif_fob,a.cst_pis,a.vl_bc_pis,"
                       "a.aliq_pis,a.aliq_cofins,a.vl_pis,a.vl_cofins from ctc a join cliente b on "
                       "a.p_id=b.p_id where ") +
        PeriodoSQL(QStringLiteral("a.ctc_data"), o.d1, o.d2) +
        QStringLiteral(" order by a.ctc_data,a.ctc_numero"));
    for (; !q.Eof(); q.Next()) {
        auto f = [&q](const char* nome) { return q.FieldByName(QString::fromLatin1(nome)); };
        planilha.AddRegistro({f("ctc_id").AsString(),
                              QStringLiteral("CTC"),
                              unidade,
                              f("ctc_serie").AsString(),
                              f("ctc_numero").AsString(),
                              Data(f("ctc_data")),
                              f("ctc_cfop").AsString().trimmed(),
                              f("p_nome").AsString(),
                              f("p_uf").AsString(),
                              Valor(f("ctc_vt")),
                              Valor(f("ctc_bc_icms")),
                              Valor(f("ctc_v_icms")),
                              QStringLiteral("0"),
                              Valor(f("ctc_outras")),
                              f("ctc_cif_fob").AsString(),
                              f("cst_pis").AsString(),
                              Valor(f("vl_bc_pis")),
                              Valor(f("aliq_pis")),
                              Valor(f("aliq_cofins")),
                              Valor(f("vl_pis")),
                              Valor(f("vl_cofins"))},
                             tipos);
    }
}

void Servicos(const OpcoesRelNotas& o, const QString& unidade, TPlanilha& planilha) {
    AbreBloco(planilha, QStringLiteral("Prestação de serviços"), o, unidade,
              {"Cod. Participante", "Participante", "Operação", "Emitente", "Chave Acesso", "Data Execusão",
               "Valor Total", "Base Pis", "Valor Pis", "Base Cofins", "Valor Cofins", "Valor Pis Retido",
               "Valor Cofins Retido", "Valor ISS"});
    const QStringList tipos =
        TiposDocumento + QStringList{"I", "S", "S", "S", "S", "D", "C", "C", "C", "C", "C", "C", "C", "C"};
    // Services rendered, or taken with PIS; cancelled documents never.
    TNQuery q(
        QStringLiteral("select a.*,b.p_nome from sped_a100 a left join cliente b on a.spe_cod_part=b.p_id "
                       "where a.spe_cod_sit=\"00\" and ") +
        PeriodoSQL(QStringLiteral("a.spe_dt_doc"), o.d1, o.d2) +
        QStringLiteral(" and (a.spe_ind_oper=\"1\" or a.spe_vl_pis>0) order by a.spe_dt_doc"));
    for (; !q.Eof(); q.Next()) {
        auto f = [&q](const char* nome) { return q.FieldByName(QString::fromLatin1(nome)); };
        const bool prestacao = f("spe_ind_oper").AsString().trimmed() != QStringLiteral("0");
        const bool terceiros = f("spe_ind_emit").AsString().trimmed() != QStringLiteral("0");
        planilha.AddRegistro(
            {f("spe_id").AsString(),
             QStringLiteral("SERV"),
             unidade,
             f("spe_ser").AsString(),
             f("spe_doc_num").AsString(),
             Data(f("spe_dt_doc")),
             f("spe_cod_part").AsString(),
             f("p_nome").AsString(),
             prestacao ? QStringLiteral("1-Prestação") : QStringLiteral("0-Contratação"),
             terceiros ? QStringLiteral("1-Emissão de Terceiros") : QStringLiteral("0-Emissão Própria"),
             f("spe_chv_nfse").AsString(),
             Data(f("spe_dt_exe_serv")),
             Valor(f("spe_vl_doc")),
             Valor(f("spe_vl_bc_pis")),
             Valor(f("spe_vl_pis")),
             Valor(f("spe_vl_bc_cofins")),
             Valor(f("spe_vl_cofins")),
             Valor(f("spe_vl_pis_ret")),
             Valor(f("spe_vl_cofins_ret")),
             Valor(f("spe_vl_iss"))},
            tipos);
    }
}

} // namespace

void BlocosDocumentosItens(const OpcoesRelItens& o, TPlanilha& planilha) {
    if (!o.notas.TemPeriodo()) return;
    const QString unidade = FormataCPFCNPJ(CNPJEmpresa);
    if (o.conhecimentos) Conhecimentos(o.notas, unidade, planilha);
    if (o.servicos) Servicos(o.notas, unidade, planilha);
}

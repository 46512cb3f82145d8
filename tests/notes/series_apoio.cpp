#include "tests/notes/series_apoio.h"

#include "core/textosql.h"
#include "tests/support/banco_teste.h"

#include "core/bdfb.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "notes/confirma_nota.h"
#include "shell/chaves_indices.h"
#include "tests/fiscaldocs/nfe_apoio.h"

namespace {
const QString ProdutosSerie =
    QStringLiteral("(select mat_pk from materiais where mat_id starting with 'ENS')");
const QString Notas = QStringLiteral(" between 7930 and 7989");

int ProximaChave(const char* tabela, const char* campo) {
    return ValorTeste(QStringLiteral("select coalesce(max(%1),0)+1 from %2")
                          .arg(QLatin1String(campo), QLatin1String(tabela)))
        .toInt();
}
} // namespace

void BancoSeriesNota::Limpa() {
    for (const QString& c : {
             "delete from ns_fab_mov where ns_pk in (select ns_pk from ns_fab where mat_pk in " +
                 ProdutosSerie + ")",
             "delete from ns_fab where mat_pk in " + ProdutosSerie,
             "delete from ns_comp where mat_pk in " + ProdutosSerie,
             "delete from ns_prod where mat_pk in " + ProdutosSerie,
             "delete from conta_pr where not_id" + Notas,
             "delete from parcelanota where not_id" + Notas,
             "delete from notas_pag where not_id" + Notas,
             QStringLiteral("delete from ta_ibpt where ibp_codigo='84713012'"),
         })
        ExecutaTeste(c);
}

void BancoSeriesNota::SetUp() {
    Limpa();
    BancoEstoqueNota::SetUp();
}

void BancoSeriesNota::TearDown() {
    Limpa();
    BancoEstoqueNota::TearDown();
}

void BancoSeriesNota::PreparaEmissao() {
    EmpresaEmitenteTeste();
    DataVersao = QDate(2024, 3, 1);
    ExecutaTeste("update or insert into NOTAS_NAT_OPER(NAT_OP_ID,NAT_OP_TEXTO)values(1,'VENDA DE "
                 "MERCADORIA')matching(NAT_OP_ID)");
}

void BancoSeriesNota::CompletaEmissao(int id) {
    DestinatarioTeste(id);
    ExecutaTeste(
        QStringLiteral("update notas set nat_op_id=1 where nat_op_id is null and not_id=%1").arg(id));
    ExecutaTeste(QStringLiteral("update itemns set pis_cst='08',cof_cst='08' where pis_cst is null and "
                                "not_id=%1")
                     .arg(id));
}

void BancoSeriesNota::ProdutoSerie(const QString& mat, const QString& mat_ns) {
    ExecutaTeste(
        QStringLiteral(
            "insert into materiais(mat_pk,mat_id,mat_descricao,mat_ncm,mat_ns,mat_origem,mat_cst_int,"
            "mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,mat_mva_fora,mat_unid)"
            "values("
            "gen_id(gen_materiais_mat_pk,1),%1,%1,'8471.30.12',%2,'0','00','00','41',1,1,1,0,0,'UN')")
            .arg(Aspas(mat), Aspas(mat_ns)));
}

int BancoSeriesNota::SerieProduto(const QString& mat, int not_id, bool saida) {
    const int id = ProximaChave("ns_prod", "nsp_id");
    ExecutaTeste(
        (saida ? QStringLiteral(
                     "insert into ns_prod(nsp_id,mat_pk,nsp_e,nsp_s,not_id_s,ns_situacao)values(%1,(select "
                     "mat_pk from materiais where mat_id=%2),'A','N',%3,'EN')")
               : QStringLiteral(
                     "insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,nsp_s,ns_situacao)values(%1,(select "
                     "mat_pk from materiais where mat_id=%2),'N',%3,null,'0')"))
            .arg(id)
            .arg(Aspas(mat))
            .arg(not_id));
    return id;
}

int BancoSeriesNota::SerieComponente(const QString& mat, int not_id, bool saida) {
    const int id = ProximaChave("ns_comp", "nsc_id");
    ExecutaTeste(
        (saida
             ? QStringLiteral(
                   "insert into ns_comp(nsc_id,mat_pk,nsc_e,nsc_s,ln_id_s,ns_situacao)values(%1,(select "
                   "mat_pk from materiais where mat_id=%2),'A','N',%3,'EN')")
             : QStringLiteral("insert into ns_comp(nsc_id,mat_pk,nsc_e,ln_id_e,ns_situacao)values(%1,(select "
                              "mat_pk from materiais where mat_id=%2),'N',%3,'0')"))
            .arg(id)
            .arg(Aspas(mat))
            .arg(not_id));
    return id;
}

int BancoSeriesNota::SerieFabricante(const QString& mat, int not_id, bool saida) {
    const int id = ProximaChave("ns_fab", "ns_pk");
    ExecutaTeste(
        QStringLiteral("insert into ns_fab(ns_pk,mat_pk,ns_id,ns_situacao,ns_tip,ns_doc,ns_defeito)values("
                       "%1,(select mat_pk from materiais where mat_id=%2),'FAB%1',%3,'1',%4,'N')")
            .arg(id)
            .arg(Aspas(mat), Aspas(saida ? QStringLiteral("ES") : QStringLiteral("0E")))
            .arg(not_id));
    return id;
}

QString BancoSeriesNota::SituacaoProduto(int nsp_id) {
    return ValorTeste(QStringLiteral("select ns_situacao from ns_prod where nsp_id=%1").arg(nsp_id))
        .toString()
        .trimmed();
}

int BancoSeriesNota::SeriesSaida(int not_id) {
    return ValorTeste(
               QStringLiteral("select (select count(*) from ns_prod where nsp_s='N' and not_id_s=%1)+(select "
                              "count(*) from ns_comp where nsc_s='N' and ln_id_s=%1) from rdb$database")
                   .arg(not_id))
        .toInt();
}

void BancoCorridaVendas::SetUp() {
    BancoSeriesNota::SetUp();
    InstalaCertificadoEmpresaTeste();
    statusAntes_ = NotaS::StatusServicoNFe;
    NotaS::StatusServicoNFe = [](const QString&) { return u'N'; };
    financeiroAntes_ = UsaFinanceiro;
    UsaFinanceiro = u'S';
    ExecutaTeste(QStringLiteral("delete from cliente where p_id=%1").arg(cliente_));
    Pessoa(cliente_, nomeCliente_, "p_ativo,p_limite", "'S',100000000");
    ProdutoSerie(produto_, "N");
    PreparaEmissao();
    // What the upkeep does on every run: generators past the keys the fixtures wrote themselves.
    for (std::size_t i = 0; i < QuantidadeSequenciasDefinidas; ++i)
        Bdfb->CriaGenerator(QLatin1String(SequenciasDefinidas[i].tabela),
                            QLatin1String(SequenciasDefinidas[i].campo));
    ExecutaTeste("update or insert into ta_ibpt(ibp_id,ibp_codigo,ibp_nac_fed,ibp_imp_fed,ibp_estadual,"
                 "ibp_vigencia_ini,ibp_vigencia_fim,ibp_fonte)values(987654,'84713012',10,12,18,"
                 "'2024-01-01','2024-12-31','IBPT')matching(ibp_id)");
}

void BancoCorridaVendas::TearDown() {
    // The receivables of the notes confirmed here would hold the notes and the customer.
    ExecutaTeste("delete from conta_pr where not_id between 7000 and 7999");
    EncerraSessaoNFe();
    NotaS::StatusServicoNFe = statusAntes_;
    UsaFinanceiro = financeiroAntes_;
    BancoSeriesNota::TearDown();
}

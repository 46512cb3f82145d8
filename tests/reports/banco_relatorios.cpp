#include "tests/reports/banco_relatorios.h"

#include "core/planilha.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "shell/estrutura_bd.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/estrutura_teste.h"

#include <QVariant>

namespace {

const bool preparado = (RegistraPreparoBancoTeste([] {
                            const ModoDaExecucao comum(QString{});
                            EstruturaBD();
                        }),
                        true);

QString Nulo(const QString& texto) {
    return texto.isEmpty() ? QStringLiteral("null") : Aspas(texto);
}

} // namespace

void BancoRelatorios::SetUp() {
    BancoTeste();
    UFEmpresa = QStringLiteral("SP");
    CNPJEmpresa = QStringLiteral("11222333000181");
    // "Today" for the cost look-ups, which refuse dates after tomorrow.
    hojeAnterior_ = DataHoraServidor;
    DataHoraServidor = QDateTime(QDate(2025, 1, 15), QTime(10, 0));
    ExecutaTeste("delete from config");
    ExecutaTeste("insert into config(pro_cnpj,pro_uf,pro_industrial,pro_nome,pro_municipio)values("
                 "'11222333000181','SP','S','EMPRESA TESTE','SAO PAULO')");
    dmoAnterior_ = dmo;
    dmo_ = std::make_unique<Tdmo>();
    dmo = dmo_.get();
}

void BancoRelatorios::TearDown() {
    dmo_.reset();
    dmo = dmoAnterior_;
    DataHoraServidor = hojeAnterior_;
}

void BancoRelatorios::ApagaNotas(int primeira, int ultima) {
    ExecutaTeste(
        QStringLiteral("delete from itemns where not_id between %1 and %2").arg(primeira).arg(ultima));
    ExecutaTeste(
        QStringLiteral("delete from notas where not_id between %1 and %2").arg(primeira).arg(ultima));
}

void BancoRelatorios::Material(const QString& id, const QString& ncm, const QString& descricao,
                               const QString& ppb, double rbc, double prcom) {
    // Batches and items of earlier tests may point at the product: it is rewritten, not replaced.
    if (ValorTeste(QStringLiteral("select count(*) from materiais where mat_id=%1").arg(Aspas(id))).toInt() ==
        0)
        ExecutaTeste(
            QStringLiteral(
                "insert into materiais(mat_pk,mat_id,mat_descricao,mat_origem,mat_cst_int,mat_cst_fora,"
                "mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,mat_mva_fora)values("
                "gen_id(gen_materiais_mat_pk,1),%1,%1,'0','00','00','41',1,1,1,0,0)")
                .arg(Aspas(id)));
    ExecutaTeste(QStringLiteral("update materiais set mat_descricao=%1,mat_ncm=%2,mat_ppb=%3,mat_rbc_icms=%4,"
                                "mat_prcom=%5 where mat_id=%6")
                     .arg(Aspas(descricao.isEmpty() ? id : descricao), Aspas(ncm), Aspas(ppb), NumeroSQL(rbc),
                          prcom == 0 ? QStringLiteral("null") : NumeroSQL(prcom), Aspas(id)));
}

void BancoRelatorios::Nota(const NotaRelatorio& n) {
    ExecutaTeste(QStringLiteral(
                     "insert into notas(not_id,not_num,not_dh,not_es,not_situacao,not_posicao,cf_ie,not_uf,"
                     "not_dh_c,not_vp,not_frete,not_seguro,not_despesa,not_v_icms,not_vipi,not_bc_icms,"
                     "not_vtotal,fis_cfop)values(%1,%2,'%3',%4,%5,%6,%7,%8,%9,%10,%11,0,0,%12,%13,%15,0,%14)")
                     .arg(n.id)
                     .arg(NumeroSQL(n.num), n.dh.toString("yyyy-MM-dd hh:mm:ss"), Aspas(n.es),
                          Aspas(n.situacao), Nulo(n.posicao), Aspas(n.ie), Aspas(n.uf),
                          n.cancelada ? QStringLiteral("'2024-03-20 10:00:00'") : QStringLiteral("null"))
                     .arg(NumeroSQL(n.vp), NumeroSQL(n.frete), NumeroSQL(n.vicms), NumeroSQL(n.vipi))
                     .arg(n.fis_cfop)
                     .arg(NumeroSQL(n.bcIcms)));
}

void BancoRelatorios::Item(int not_id, const ItemRelatorio& it) {
    const int id = ValorTeste("select coalesce(max(itn_id),0)+1 from itemns").toInt();
    const QString descricao =
        ValorTeste(QStringLiteral("select mat_descricao from materiais where mat_id=%1").arg(Aspas(it.mat)))
            .toString();
    ExecutaTeste(
        QStringLiteral(
            "insert into itemns(itn_id,not_id,mat_id,mat_descricao,itn_quant,itn_prven,cst_id,"
            "itn_cfop,itn_icms,itn_vipi,itn_pm,mat_rbc_icms,lop_id,itn_bc_icms,itn_icms_st,itn_despesa,"
            "itn_vicms_st,itn_vicms)values(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14,0,0,0,%15)")
            .arg(id)
            .arg(not_id)
            .arg(Aspas(it.mat), Aspas(descricao), NumeroSQL(it.quant), NumeroSQL(it.prven), Aspas(it.cst))
            .arg(it.cfop)
            .arg(NumeroSQL(it.icms), NumeroSQL(it.vipi), Aspas(it.pm), NumeroSQL(it.rbc), Nulo(it.lop))
            .arg(NumeroSQL(it.bcIcms), it.vicms == 0 ? QStringLiteral("null") : NumeroSQL(it.vicms)));
}

void BancoRelatorios::ComponenteLote(int ilp_id, int lop_id, const QString& mat_id, double quant) {
    ExecutaTeste(QStringLiteral("delete from itemlp where ilp_id=%1").arg(ilp_id));
    ExecutaTeste(QStringLiteral("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant)values(%1,%2,%3,%4)")
                     .arg(ilp_id)
                     .arg(lop_id)
                     .arg(Aspas(mat_id), NumeroSQL(quant)));
}

void BancoRelatorios::Lote(int lop_id, const QString& mat_id) {
    ExecutaTeste(QStringLiteral("delete from itemlp where lop_id=%1").arg(lop_id));
    ExecutaTeste(QStringLiteral("delete from lotep where lop_id=%1").arg(lop_id));
    ExecutaTeste(QStringLiteral("insert into lotep(lop_id,lop_data,mat_id,lop_quant,lop_situacao)values(%1,"
                                "'2024-04-01 08:00:00',%2,10,'C')")
                     .arg(lop_id)
                     .arg(Aspas(mat_id)));
}

void BancoRelatorios::LoteNoDia(int lop_id, const QString& data, const QString& mat_id, int quant,
                                const QString& cancelado) {
    ExecutaTeste(QStringLiteral("insert into lotep(lop_id,lop_data,mat_id,lop_quant,lop_situacao,lop_data_c)"
                                "values(%1,'%2 08:00:00',%3,%4,'C',%5)")
                     .arg(lop_id)
                     .arg(data, Aspas(mat_id))
                     .arg(quant)
                     .arg(cancelado));
}

void BancoRelatorios::Saldo(int mat_pk, int est, double saldo) {
    ExecutaTeste(QStringLiteral("insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo)values("
                                "(select coalesce(max(ms_id),0)+1 from materiais_saldo),%1,%2,%3)")
                     .arg(est)
                     .arg(mat_pk)
                     .arg(NumeroSQL(saldo)));
}

void BancoRelatorios::RespondePeriodo(QDate inicio, QDate fim, const QString& titulo) {
    RespostaDialogo r;
    r.confirmado = true;
    r.data1 = QDateTime(inicio, QTime(0, 0));
    r.data2 = QDateTime(fim, QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, r, titulo);
}

void BancoListagens::SetUp() {
    BancoRelatorios::SetUp();
    anterior_ = MostraListagem;
    MostraListagem = [this](const QStringList& linhas) {
        ++mostradas;
        listagem = linhas;
    };
}

void BancoListagens::TearDown() {
    MostraListagem = anterior_;
    BancoRelatorios::TearDown();
}

PlanilhaLida BancoPlanilhas::Gera(const std::function<void(TPlanilha&)>& monta) {
    TPlanilha p(QStringLiteral("N"));
    monta(p);
    const QString arquivo = p.Gerar(pasta.filePath(QStringLiteral("planilha")), false);
    EXPECT_FALSE(arquivo.isEmpty());
    return LePlanilha(arquivo);
}

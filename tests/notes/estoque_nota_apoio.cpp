#include "tests/notes/estoque_nota_apoio.h"

#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QRegularExpression>

namespace {

const QString Produtos = QStringLiteral("(select mat_pk from materiais where mat_id starting with 'EN')");

// What these tests leave that the other note tests' clean-up could not delete: processes and ledger
// rows hold the persons and products.
void LimpaEstoqueNotas() {
    for (const QString& comando : {
             QStringLiteral("update notas set ind_processo=null where not_id between 7000 and 7999"),
             "delete from fluxo_remessa where mat_pk in " + Produtos,
             "delete from industrializacao where mat_pk in " + Produtos,
             QStringLiteral("delete from industrializacao_pro where p_id between 8000 and 8099 or not_id "
                            "between 7000 and 7999"),
             "delete from fluxo_novo where mat_pk in " + Produtos,
             "delete from materiais_saldo where mat_pk in " + Produtos,
             QStringLiteral("delete from notas_transp_transf where not_id between 7000 and 7999"),
             QStringLiteral("delete from cod_contabil where cc_id between 7000 and 7999"),
             QStringLiteral("delete from itemns where mat_id starting with 'EN'"),
             QStringLiteral("delete from materiais where mat_id starting with 'EN'"),
         })
        ExecutaTeste(comando);
}

} // namespace

void BancoEstoqueNota::SetUp() {
    BancoTeste();
    LimpaEstoqueNotas();
    BancoNota::SetUp();
    for (int est : {-1, 1, 2, 3, 999})
        ExecutaTeste(QStringLiteral("update or insert into estoques(est_id,est_nome)values(%1,'ESTOQUE %1')"
                                    "matching(est_id)")
                         .arg(est));
    cnpjAntes_ = CNPJEmpresa;
    CNPJEmpresa = QStringLiteral("11222333000181");
    ExecutaTeste("update or insert into usuario(usu_id,usu_nome,usu_tipo,usu_dh_atualiza)values(8170,"
                 "'ESTOQUE NOTA',0,current_timestamp)matching(usu_id)");
    idUsuarioAntes_ = IdUsuario;
    IdUsuario = 8170;
}

void BancoEstoqueNota::TearDown() {
    CNPJEmpresa = cnpjAntes_;
    IdUsuario = idUsuarioAntes_;
    LimpaEstoqueNotas();
    BancoNota::TearDown();
}

Moeda BancoEstoqueNota::Saldo(int est_id, const QString& mat_id) {
    return TdmoB::SaldoEstoque(TdmoB::mat_pk(mat_id), est_id);
}

void BancoEstoqueNota::DefineSaldo(int est_id, const QString& mat_id, double saldo) {
    ExecutaTeste(
        QStringLiteral("update or insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo)values("
                       "(select coalesce(max(ms_id),0)+1 from materiais_saldo),%1,(select mat_pk from "
                       "materiais where mat_id=%2),%3)matching(est_id,mat_pk)")
            .arg(est_id)
            .arg(Aspas(mat_id))
            .arg(saldo, 0, 'f', 4));
}

int BancoEstoqueNota::Processo(int p_id, const QString& tipo, int cfop, int not_id) {
    const int numero = ValorTeste("select coalesce(max(ind_processo),0)+1 from industrializacao_pro").toInt();
    ExecutaTeste(
        QStringLiteral("insert into industrializacao_pro(ind_processo,ind_tipo,ind_situacao,ind_cfop,"
                       "not_id,p_id)values(%1,%2,'A',%3,%4,%5)")
            .arg(numero)
            .arg(Aspas(tipo))
            .arg(cfop)
            .arg(not_id == 0 ? QStringLiteral("null") : QString::number(not_id))
            .arg(p_id));
    return numero;
}

Moeda BancoEstoqueNota::NoProcesso(int processo, const QString& mat_id) {
    return Moeda::DeDouble(
        ValorTeste(QStringLiteral("select coalesce(sum(ind_quant),0) from industrializacao "
                                  "where ind_processo=%1 and mat_pk=(select mat_pk from "
                                  "materiais where mat_id=%2)")
                       .arg(processo)
                       .arg(Aspas(mat_id)))
            .toDouble());
}

double BancoEstoqueNota::Razao(int not_id, const QString& mat_id) {
    return ValorTeste(QStringLiteral("select coalesce(sum(flu_quant),0) from fluxo_novo where flu_tipo=1 and "
                                     "flu_doc=%1 and mat_pk=(select mat_pk from materiais where mat_id=%2)")
                          .arg(not_id)
                          .arg(Aspas(mat_id)))
        .toDouble();
}

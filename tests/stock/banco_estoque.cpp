#include "tests/stock/banco_estoque.h"

#include "shell/estrutura_bd.h"
#include "tests/support/banco_teste.h"
#include "tests/support/estrutura_teste.h"

namespace {

const bool preparado = (RegistraPreparoBancoTeste([] {
                            const ModoDaExecucao comum(QString{});
                            EstruturaBD();
                        }),
                        true);

QString Texto(const QString& texto) {
    return texto.isNull() ? QStringLiteral("null") : u'\'' + texto + u'\'';
}

} // namespace

void Executa(const QString& comando) {
    ExecutaTeste(comando);
}

void EsvaziaTabelas(const QStringList& tabelas) {
    BancoTeste();
    for (const QString& tabela : tabelas)
        ExecutaTeste(QStringLiteral("delete from ") + tabela);
}

void EsvaziaBanco() {
    EsvaziaTabelas({"fluxo_novo", "itempm", "itemre", "reserva", "ti_lote_item", "ti_lote", "itemns", "notas",
                    "itemlp", "lotep", "industrializacao", "industrializacao_pro", "materiais_saldo",
                    "materiais", "estoques", "centro_custo", "unidade_m", "cliente"});
}

void InsereEstoque(int est_id, const QString& nome) {
    ExecutaTeste(
        QStringLiteral("insert into estoques(est_id,est_nome) values(%1,%2)").arg(est_id).arg(Texto(nome)));
}

void InsereMaterial(int mat_pk, const QString& mat_id, const QString& descricao, const QString& ativo) {
    ExecutaTeste(
        QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_ativo,mat_origem,"
                       "mat_cst_int,mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,"
                       "mat_mva_fora) values(%1,%2,%3,%4,'0','00','00','00',1,1,1,0,0)")
            .arg(mat_pk)
            .arg(Texto(mat_id), Texto(descricao), Texto(ativo)));
}

void InsereSaldo(int est_id, int mat_pk, double saldo) {
    ExecutaTeste(QStringLiteral("insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo) values("
                                "(select coalesce(max(ms_id),0)+1 from materiais_saldo),%1,%2,%3)")
                     .arg(est_id)
                     .arg(mat_pk)
                     .arg(saldo, 0, 'f', 4));
}

void InserePessoa(const PessoaTeste& p) {
    ExecutaTeste(
        QStringLiteral("insert into cliente(p_id,p_nome,p_ativo,p_apelido,p_cpf_cnpj,p_ie,p_uf,p_cidade,"
                       "p_vendedor) values(%1,%2,%3,%4,%5,%6,%7,%8,%9)")
            .arg(p.id)
            .arg(Texto(p.nome), Texto(p.ativo), Texto(p.apelido), Texto(p.cpfCnpj), Texto(p.ie), Texto(p.uf),
                 Texto(p.cidade), Texto(p.vendedor)));
}

void InsereInventario(int ano, int mes, const QString& mat_id, int saldo, double custo, int propriedade,
                      int p_id) {
    ExecutaTeste(
        QStringLiteral("insert into inventario(inv_id,inv_ano,inv_mes,mat_id,inv_saldo,inv_custo,"
                       "inv_propriedade,p_id) values(gen_id(gen_inventario_inv_id,1),%1,%2,'%3',%4,%5,%6,%7)")
            .arg(ano)
            .arg(mes)
            .arg(mat_id)
            .arg(saldo)
            .arg(custo)
            .arg(propriedade)
            .arg(p_id ? QString::number(p_id) : QStringLiteral("null")));
}

void PreparaInventario() {
    EsvaziaTabelas({"inventario"});
    EsvaziaBanco();
    if (ValorTeste(QStringLiteral("select count(*) from config")).toInt() == 0)
        ExecutaTeste(QStringLiteral("insert into config(pro_cnpj,pro_nome) values('12345678000190','T')"));
    InsereMaterial(1, QStringLiteral("P1"), QStringLiteral("PARAFUSO"));
    InsereMaterial(2, QStringLiteral("P2"), QStringLiteral("PORCA"));
    InserePessoa({.id = 5, .nome = QStringLiteral("CLIENTE")});
}

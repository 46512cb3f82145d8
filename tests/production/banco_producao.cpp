#include "tests/production/banco_producao.h"

#include "core/bdfb.h"
#include "core/textosql.h"
#include "shell/estrutura_bd.h"
#include "tests/support/banco_teste.h"
#include "tests/support/estrutura_teste.h"

#include <QVariant>

namespace {

const bool preparado = (RegistraPreparoBancoTeste([] {
                            const ModoDaExecucao comum(QString{});
                            EstruturaBD();
                        }),
                        true);

} // namespace

void Executa(const QString& comando) {
    BancoTeste();
    ExecutaTeste(comando);
}

QString Valor(const QString& comando) {
    BancoTeste();
    return ValorTeste(comando).toString().trimmed();
}

int Contagem(const QString& comando) {
    return Valor(comando).toInt();
}

void EsvaziaProducao() {
    for (const char* tabela :
         {"ns_fab_mov", "ns_fab", "ns_lote", "ns_comp", "ns_prod", "itemlp", "lotep", "materiais", "cliente"})
        Executa(QStringLiteral("delete from ") + QLatin1String(tabela));
    Executa(QStringLiteral("delete from usuario where usu_id>=9000"));
    // With no lot left, the next one is numbered as on a fresh database (100).
    BancoTeste().SetGenerator(NomeGeradorChave(QStringLiteral("LOTEP"), QStringLiteral("LOP_ID")), 0);
}

void InsereMaterial(int mat_pk, const QString& mat_id, const QString& descricao) {
    Executa(QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_ativo,mat_origem,"
                           "mat_cst_int,mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,"
                           "mat_mva_fora) values(%1,'%2','%3','S','0','00','00','00',1,1,1,0,0)")
                .arg(mat_pk)
                .arg(mat_id, descricao));
}

void InserePessoa(int p_id, const QString& nome) {
    Executa(QStringLiteral("insert into cliente(p_id,p_nome,p_ativo,p_uf,p_cidade) values(%1,'%2','S','SP',"
                           "'SAO PAULO')")
                .arg(p_id)
                .arg(nome));
}

void InsereUsuario(int usu_id, const QString& login) {
    Executa(QStringLiteral("insert into usuario(usu_id,usu_login,usu_tipo,usu_dh_atualiza) values(%1,'%2',0,"
                           "'2024-01-01')")
                .arg(usu_id)
                .arg(login));
}

void InsereLote(const LoteTeste& l) {
    Executa(QStringLiteral("insert into lotep(lop_id,lop_situacao,lop_data,mat_id,lop_quant) "
                           "values(%1,'%2','%3','%4',%5)")
                .arg(l.id)
                .arg(l.situacao, l.data, l.produto)
                .arg(l.quant));
    if (!l.atribuicoes.isEmpty())
        Executa(QStringLiteral("update lotep set %1 where lop_id=%2").arg(l.atribuicoes).arg(l.id));
}

void InsereItemLote(int ilp_id, int lop_id, const QString& mat_id, double quant, double reservado,
                    double separado) {
    Executa(QStringLiteral("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant,ilp_quant_r,ilp_quant_s) "
                           "values(%1,%2,'%3',%4,%5,%6)")
                .arg(ilp_id)
                .arg(lop_id)
                .arg(mat_id)
                .arg(quant)
                .arg(reservado)
                .arg(separado));
}

void InsereSaldo(int est_id, int mat_pk, double saldo) {
    Executa(QStringLiteral("insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo) values(%1,%2,%3,%4)")
                .arg(est_id * 1000 + mat_pk)
                .arg(est_id)
                .arg(mat_pk)
                .arg(saldo));
}

QString SaldoDe(int est_id, int mat_pk) {
    QString s =
        Valor(QStringLiteral("select coalesce(cast(sum(ms_saldo) as numeric(12,2)),0) from materiais_saldo "
                             "where est_id=%1 and mat_pk=%2")
                  .arg(est_id)
                  .arg(mat_pk));
    if (s.endsWith(QStringLiteral(".00"))) s.chop(3);
    return s.replace(u'.', u',');
}

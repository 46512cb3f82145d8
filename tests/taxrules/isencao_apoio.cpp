#include "tests/taxrules/isencao_apoio.h"

#include "tests/support/banco_teste.h"

namespace {

int produtos = 0;

QString Nulo(double valor) {
    return valor < 0 ? QStringLiteral("null") : QString::number(valor, 'f', 4);
}

} // namespace

QDateTime Dia(int dia, int mes, int ano, int hora, int minuto) {
    return QDateTime(QDate(ano, mes, dia), QTime(hora, minuto));
}

void BancoIsencao::SetUp() {
    BancoCfop::SetUp();
    ExecutaTeste("delete from item_ecf");
    ExecutaTeste("delete from ecf where num_equip=9901");
    ExecutaTeste("delete from ecf_equip where num_equip=9901");
    ExecutaTeste("insert into ecf_equip(num_equip,num_ns,modelo)values(9901,'TESTE','TESTE')");
    ExecutaTeste("delete from materiais where mat_id starting with 'ISEN-'");
    ExecutaTeste("delete from cliente where p_id between 9901 and 9999");
}

QString BancoIsencao::Produto(const QString& ncm, bool ppb, const QString& descricao) {
    const int n = ++produtos;
    const QString id = QStringLiteral("ISEN-%1").arg(n);
    ExecutaTeste(
        QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_ncm,mat_ppb,mat_origem,"
                       "mat_cst_int,mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,"
                       "mat_mva_fora)values(%1,'%2','%3','%4','%5','0','00','00','41',1,1,1,0,0)")
            .arg(900000 + n)
            .arg(id, descricao, ncm, ppb ? QStringLiteral("S") : QStringLiteral("N")));
    return id;
}

void BancoIsencao::Cliente(int p_id, bool distribuidor) {
    ExecutaTeste(
        QStringLiteral("insert into cliente(p_id,p_nome,cli_distribuidor)values(%1,'CLIENTE %1','%2')")
            .arg(p_id)
            .arg(distribuidor ? QStringLiteral("S") : QStringLiteral("N")));
}

void BancoIsencao::Nota(int id, const QDateTime& dh, const DadosNota& d) {
    ExecutaTeste(QStringLiteral(
                     "insert into notas(not_id,fis_cfop,not_dh,not_es,not_tipo,not_uf,not_situacao,p_id,"
                     "not_frete,not_seguro,not_desconto)values(%1,%2,'%3','%4','%5','%6','%7',%8,%9,%10,%11)")
                     .arg(id)
                     .arg(d.fis_cfop)
                     .arg(dh.toString("yyyy-MM-dd hh:mm:ss"), d.es, d.tipo, d.uf, d.situacao,
                          d.p_id ? QString::number(d.p_id) : QStringLiteral("null"))
                     .arg(Nulo(d.frete), Nulo(d.seguro), Nulo(d.desconto)));
}

int BancoIsencao::Item(int not_id, const QString& mat_id, double quant, double prven,
                       const QString& descricao, int cfop) {
    const int id = ValorTeste("select coalesce(max(itn_id),0)+1 from itemns").toInt();
    ExecutaTeste(
        QStringLiteral("insert into itemns(itn_id,not_id,mat_id,itn_quant,itn_prven,mat_descricao,itn_pm,"
                       "itn_cfop,itn_bc_icms,itn_icms_st)values(%1,%2,%3,%4,%5,'%6','N',%7,0,0)")
            .arg(id)
            .arg(not_id)
            .arg(mat_id.isEmpty() ? QStringLiteral("null") : "'" + mat_id + "'")
            .arg(quant, 0, 'f', 4)
            .arg(prven, 0, 'f', 4)
            .arg(descricao)
            .arg(cfop));
    return id;
}

QVariant BancoIsencao::Isentos(int itn_id) {
    return ValorTeste(QStringLiteral("select itn_ipc_quant from itemns where itn_id=%1").arg(itn_id));
}

QVariant BancoIsencao::IsentosSimulado(int itn_id) {
    return ValorTeste(
        QStringLiteral("select itn_ipc_quant_simulado from itemns where itn_id=%1").arg(itn_id));
}

void BancoIsencao::Cupom(int cf_id, const QDateTime& dh, int p_id) {
    ExecutaTeste(
        QStringLiteral("insert into ecf(cf_id,cf_dh,p_id,num_equip)values(%1,'%2',%3,9901)")
            .arg(cf_id)
            .arg(dh.toString("yyyy-MM-dd hh:mm:ss"), p_id ? QString::number(p_id) : QStringLiteral("null")));
}

int BancoIsencao::ItemCupom(int cf_id, const QString& mat_id, double quant, double valor, bool cancelado) {
    const int id = ValorTeste("select coalesce(max(icf_id),0)+1 from item_ecf").toInt();
    ExecutaTeste(QStringLiteral("insert into item_ecf(icf_id,cf_id,mat_id,icf_quant,icf_valor,icf_cancelado)"
                                "values(%1,%2,'%3',%4,%5,%6)")
                     .arg(id)
                     .arg(cf_id)
                     .arg(mat_id)
                     .arg(quant, 0, 'f', 4)
                     .arg(valor, 0, 'f', 4)
                     .arg(cancelado ? QStringLiteral("'S'") : QStringLiteral("null")));
    return id;
}

QVariant BancoIsencao::IsentosCupom(int icf_id) {
    return ValorTeste(QStringLiteral("select icf_ipc_quant from item_ecf where icf_id=%1").arg(icf_id));
}

QVariant BancoIsencao::IsentosCupomSimulado(int icf_id) {
    return ValorTeste(
        QStringLiteral("select icf_ipc_quant_simulado from item_ecf where icf_id=%1").arg(icf_id));
}

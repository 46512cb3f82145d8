#include "tests/taxrules/cfop_apoio.h"

#include "core/varglobal.h"
#include "tests/support/banco_teste.h"

void BancoCfop::SetUp() {
    BancoTeste();
    UFEmpresa = UFTeste;
    CNPJEmpresa = CNPJTeste;
    UsaFinanceiro = u'S';
    ExecutaTeste("delete from itemns");
    ExecutaTeste("delete from notas_dest");
    ExecutaTeste("delete from notas");
    Industrial("S");
    pedeFim_ = PedeFimAplicacao;
    PedeFimAplicacao = [this] { ++paradas; };
    dmoAnterior_ = dmo;
    dmo_ = std::make_unique<Tdmo>();
    dmo = dmo_.get();
}

void BancoCfop::TearDown() {
    dmo_.reset();
    dmo = dmoAnterior_;
    PedeFimAplicacao = pedeFim_;
}

void BancoCfop::Industrial(const QString& pro_industrial) {
    ExecutaTeste("delete from config");
    ExecutaTeste(QStringLiteral("insert into config(pro_cnpj,pro_uf,pro_industrial)values('%1','%2',%3)")
                     .arg(CNPJTeste, UFTeste,
                          pro_industrial.isEmpty() ? QStringLiteral("null") : "'" + pro_industrial + "'"));
}

void BancoCfop::InsereNota(int id, int fis_cfop, QDate data, const QString& es, const QString& tipo) {
    ExecutaTeste(QStringLiteral("insert into notas(not_id,fis_cfop,not_dh,not_es,not_tipo,not_uf)"
                                "values(%1,%2,'%3 10:00:00','%4','%5','SP')")
                     .arg(id)
                     .arg(fis_cfop)
                     .arg(data.toString("yyyy-MM-dd"), es, tipo));
}

void BancoCfop::InsereItem(int not_id, int cfop, const QString& pm) {
    ExecutaTeste(QStringLiteral("insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_bc_icms,itn_icms_st)"
                                "values((select coalesce(max(itn_id),0)+1 from itemns),%1,'%2',%3,0,0)")
                     .arg(not_id)
                     .arg(pm)
                     .arg(cfop));
}

void BancoCfop::InsereDestinatario(int not_id, const QString& ie) {
    ExecutaTeste(QStringLiteral("insert into notas_dest(not_id,dest_ie)values(%1,'%2')").arg(not_id).arg(ie));
}

#include "tests/notes/editor_apoio.h"

#include "core/servicossistema.h"
#include "core/textosql.h"
#include "notes/notas_estados.h"
#include "tests/support/banco_teste.h"

#include <QStringList>

#include <string_view>

void BancoEditor::SetUp() {
    // The declarations name test persons, which the note fixture deletes.
    BancoTeste();
    ExecutaTeste("delete from di where di_id between 7870 and 7879");
    BancoNota::SetUp();
    for (const char* tabela : {"parcelanota", "lmsg_notas"})
        ExecutaTeste(
            QStringLiteral("delete from %1 where not_id between 7800 and 7899").arg(QLatin1String(tabela)));
}

void BancoEditor::Nota(int id, const QString& atribuicoes) {
    BancoNota::Nota(id, QStringLiteral("not_maquina=") + Aspas(MaquinaBloqueio(NomeComputador())));
    if (!atribuicoes.isEmpty()) AlteraNota(id, atribuicoes);
}

int BancoEditor::ItemEditorNota(int not_id, const ItemEditor& it) {
    ItemNota base;
    base.mat = it.mat;
    base.quant = it.quant;
    base.prven = it.prven;
    base.cst = it.cst;
    base.icms = it.icms;
    base.bcIcms = it.bcIcms;
    base.bcSt = it.bcSt;
    base.vicmsSt = it.vicmsSt;
    base.vipi = it.vipi;
    base.vipidevol = it.vipidevol;
    base.pis = it.pis;
    base.cofins = it.cofins;
    base.despesa = it.despesa;
    const int id = Item(not_id, base);
    ExecutaTeste(QStringLiteral("update itemns set mat_rbc_icms=%1,itn_icms_st=%2,itn_bc_ipi=%3,mat_ipi=%4,"
                                "itn_mva=%5,mat_rbc_st=%6 where itn_id=%7")
                     .arg(NumeroSQL(it.rbc), NumeroSQL(it.icmsSt), NumeroSQL(it.bcIpi), NumeroSQL(it.matIpi),
                          NumeroSQL(it.mva), NumeroSQL(it.rbcSt))
                     .arg(id));
    return id;
}

double BancoEditor::ColunaItem(int itn_id, const char* coluna) {
    return Numero(
        QStringLiteral("select %1 from itemns where itn_id=%2").arg(QLatin1String(coluna)).arg(itn_id));
}

double BancoEditor::ColunaNota(int not_id, const char* coluna) {
    return Numero(
        QStringLiteral("select %1 from notas where not_id=%2").arg(QLatin1String(coluna)).arg(not_id));
}

RegimeEmpresaTeste::RegimeEmpresaTeste(const char* regime) : anos_(std::string_view(regime) != "R") {
    tinhaEmpresa_ = ValorTeste("select count(*) from config").toInt() > 0;
    if (!tinhaEmpresa_) ExecutaTeste("insert into config(pro_uf,pro_cnpj)values('BA','11222333000181')");
    const QVariant antes = ValorTeste("select first 1 real_presumido from config");
    antes_ = antes.isNull() ? QStringLiteral("null") : u'\'' + antes.toString() + u'\'';
    ExecutaTeste(QStringLiteral("update config set real_presumido='%1'").arg(QLatin1String(regime)));
}

RegimeEmpresaTeste::~RegimeEmpresaTeste() {
    if (tinhaEmpresa_)
        ExecutaTeste(QStringLiteral("update config set real_presumido=") + antes_);
    else
        ExecutaTeste("delete from config");
}

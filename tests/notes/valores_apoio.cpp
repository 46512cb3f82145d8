#include "tests/notes/valores_apoio.h"

#include "core/formularios.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QDialog>
#include <QVariant>

void BancoValores::SetUp() {
    BancoTeste();
    UFEmpresa = QStringLiteral("BA");
    CNPJEmpresa = CNPJValores;
    UsaFinanceiro = u'S';
    IdUsuario = UsuarioValores;
    DataHoraServidor = QDateTime(QDate(2024, 3, 10), QTime(10, 0));
    Direitos.fill(u'S');
    Roteiro().Limpa();
    // A form no test expected fails instead of waiting for a click that never comes.
    InstalaInterceptadorFormularios([](QDialog& f, const QString& nome) {
        ADD_FAILURE() << "unexpected form " << nome.toStdString() << " " << f.windowTitle().toStdString();
        return int(QDialog::Rejected);
    });
    for (const char* tabela : {"conta_pr", "parcelanota", "lmsg_notas", "notas_c101", "itemns", "notas_dest",
                               "notas", "itemfp", "fp", "centro_custo_param1", "centro_custo", "ta_ibpt"})
        ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(tabela));
    ExecutaTeste("delete from materiais where mat_id starting with 'TV'");
    ExecutaTeste("delete from cliente where p_id between 9000 and 9099");
    ExecutaTeste("delete from config");
    ExecutaTeste(QStringLiteral("insert into config(pro_cnpj,pro_uf,real_presumido)values('%1','BA','P')")
                     .arg(CNPJValores));
    if (ValorTeste(QStringLiteral("select count(*) from usuario where usu_id=%1").arg(UsuarioValores))
            .toInt() == 0)
        ExecutaTeste(QStringLiteral(
                         "insert into "
                         "usuario(usu_id,usu_nome,usu_tipo,usu_dh_atualiza)values(%1,'TESTE',0,'2024-01-01')")
                         .arg(UsuarioValores));
}

void BancoValores::TearDown() {
    EXPECT_FALSE(Roteiro().Pendentes()) << "dialogs expected but not shown";
    Direitos.fill(QChar());
    InstalaInterceptadorFormularios({});
}

void BancoValores::Nota(int id, const QDateTime& dh, const QString& uf, const QString& atribuicoes) {
    ExecutaTeste(QStringLiteral("insert into notas(not_id,not_dh,not_uf,not_es,not_tipo,not_ct,fis_cfop,"
                                "not_lan_emi,not_situacao)values(%1,'%2','%3','S','V',203,5102,'E','O')")
                     .arg(id)
                     .arg(dh.toString("yyyy-MM-dd hh:mm:ss"), uf));
    if (!atribuicoes.isEmpty()) AlteraNota(id, atribuicoes);
}

void BancoValores::AlteraNota(int id, const QString& atribuicoes) {
    ExecutaTeste(QStringLiteral("update notas set %1 where not_id=%2").arg(atribuicoes).arg(id));
}

void BancoValores::Material(const QString& id, const QString& ncm, const QString& st_cf, const QString& ppb) {
    ExecutaTeste(QStringLiteral(
                     "insert into materiais(mat_pk,mat_id,mat_descricao,mat_ncm,mat_ppb,mat_st_cf,mat_origem,"
                     "mat_cst_int,mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,"
                     "mat_mva_fora)values(gen_id(gen_materiais_mat_pk,1),%1,%1,%2,%3,%4,'0','00','00','41',"
                     "1,1,1,0,0)")
                     .arg(Aspas(id), Aspas(ncm), Aspas(ppb), Aspas(st_cf)));
}

int BancoValores::Item(int not_id, const ItemValores& it) {
    // From the generator, as the program takes it: a MAX+1 left behind collides with its next item.
    const int id = ValorTeste("select gen_id(gen_itemns_itn_id,1) from rdb$database").toInt();
    const QStringList valores = {
        QString::number(id),      QString::number(not_id), Aspas(it.mat),
        NumeroSQL(it.quant),      NumeroSQL(it.prven),     Aspas(it.cst),
        QString::number(it.cfop), NumeroSQL(it.icms),      NumeroSQL(it.bcIcms),
        NumeroSQL(it.vipi),       NumeroSQL(it.vicmsSt),   it.stPago,
        NumeroSQL(it.despesa),    NumeroSQL(it.fretSeg),   it.vicms,
    };
    ExecutaTeste(
        "insert into itemns(itn_id,not_id,mat_id,itn_quant,itn_prven,cst_id,itn_cfop,itn_icms,"
        "itn_bc_icms,itn_vipi,itn_vicms_st,itn_st_pago,itn_despesa,itn_fret_seg,itn_vicms,itn_pm,itn_icms_st)"
        "values(" +
        valores.join(',') + ",'N',0)");
    return id;
}

void BancoValores::Pessoa(int p_id, const QString& limite) {
    ExecutaTeste(
        QStringLiteral("insert into cliente(p_id,p_nome,p_ativo,p_limite)values(%1,'CLIENTE %1','S',%2)")
            .arg(p_id)
            .arg(limite));
}

void BancoValores::ContaAberta(int p_id, double valor, double pago, const QString& situacao,
                               const QString& tipo) {
    ExecutaTeste(
        QStringLiteral("insert into conta_pr(cpr_id,cpr_tipo,cpr_dh_lanc,usu_id_lanc,p_id,cpr_vencimento,"
                       "cpr_valor,cpr_acres_desc,cpr_valor_pago,cpr_situacao,cpr_parcela,cpr_nparcelas)"
                       "values((select coalesce(max(cpr_id),0)+1 from conta_pr),'%1','today',%2,%3,"
                       "'today',%4,0,%5,'%6',1,1)")
            .arg(tipo)
            .arg(UsuarioValores)
            .arg(p_id)
            .arg(NumeroSQL(valor), NumeroSQL(pago), situacao));
}

QString BancoValores::Texto(const QString& consulta) {
    return ValorTeste(consulta).toString().trimmed();
}

double BancoValores::Numero(const QString& consulta) {
    return ValorTeste(consulta).toDouble();
}

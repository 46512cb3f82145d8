#include "tests/notes/nota_apoio.h"

#include "core/textosql.h"
#include "core/varglobal.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

void BancoNota::SetUp() {
    BancoTeste();
    DataHoraServidor = QDateTime(QDate(2024, 5, 20), QTime(9, 30));
    Direitos.fill(u'S');
    MsgSemAcesso = QStringLiteral("Você não tem acesso a esta opção do sistema.");
    Roteiro().Limpa();
    for (const char* tabela : {"itemns", "notas_dest", "notas"})
        ExecutaTeste(
            QStringLiteral("delete from %1 where not_id between 7000 and 7999").arg(QLatin1String(tabela)));
    ExecutaTeste("delete from materiais where mat_id starting with 'TN'");
    ExecutaTeste("delete from cliente where p_id between 8000 and 8099");
}

void BancoNota::TearDown() {
    Direitos.fill(QChar());
}

void BancoNota::Nota(int id, const QString& atribuicoes) {
    ExecutaTeste(
        QStringLiteral("insert into notas(not_id,not_dh,not_uf,not_es,not_tipo,not_ct,fis_cfop,not_modelo,"
                       "not_serie,not_lan_emi,not_situacao)values(%1,'2024-05-20 09:00:00','BA','S','V',"
                       "203,5102,'55',1,'E','O')")
            .arg(id));
    if (!atribuicoes.isEmpty()) AlteraNota(id, atribuicoes);
}

void BancoNota::AlteraNota(int id, const QString& atribuicoes) {
    ExecutaTeste(QStringLiteral("update notas set %1 where not_id=%2").arg(atribuicoes).arg(id));
}

int BancoNota::Item(int not_id, const ItemNota& it) {
    if (!it.mat.isEmpty() &&
        ValorTeste(QStringLiteral("select count(*) from materiais where mat_id=%1").arg(Aspas(it.mat)))
                .toInt() == 0)
        ExecutaTeste(
            QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_origem,mat_cst_int,"
                           "mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,"
                           "mat_mva_fora)values(gen_id(gen_materiais_mat_pk,1),%1,%1,'0','00','00','41',"
                           "1,1,1,0,0)")
                .arg(Aspas(it.mat)));
    const int id = ValorTeste("select coalesce(max(itn_id),0)+1 from itemns").toInt();
    const QStringList valores = {
        QString::number(id),
        QString::number(not_id),
        it.mat.isEmpty() ? QStringLiteral("null") : Aspas(it.mat),
        NumeroSQL(it.quant),
        NumeroSQL(it.prven),
        NumeroSQL(it.despesa),
        NumeroSQL(it.bcIcms),
        NumeroSQL(it.vicms),
        NumeroSQL(it.bcSt),
        NumeroSQL(it.vicmsSt),
        NumeroSQL(it.vipi),
        NumeroSQL(it.vipidevol),
        NumeroSQL(it.pis),
        NumeroSQL(it.cofins),
        Aspas(it.cst),
        NumeroSQL(it.icms),
        QString::number(it.idx),
    };
    ExecutaTeste(
        "insert into itemns(itn_id,not_id,mat_id,itn_quant,itn_prven,itn_despesa,itn_bc_icms,itn_vicms,"
        "itn_bc_st,itn_vicms_st,itn_vipi,itn_vipidevol,pis_valor,cof_valor,cst_id,itn_icms,itn_idx,itn_pm,"
        "itn_cfop,itn_icms_st)values(" +
        valores.join(',') + ",'N',5102,0)");
    return id;
}

void BancoNota::Pessoa(int p_id, const QString& nome, const QString& colunas, const QString& valores) {
    ExecutaTeste(QStringLiteral("insert into cliente(p_id,p_nome%1)values(%2,%3%4)")
                     .arg(colunas.isEmpty() ? QString() : "," + colunas)
                     .arg(p_id)
                     .arg("'" + QString(nome).replace(u'\'', QLatin1String("''")) + "'",
                          valores.isEmpty() ? QString() : "," + valores));
}

QString BancoNota::Texto(const QString& consulta) {
    return ValorTeste(consulta).toString();
}

QString BancoNota::TextoChar(const QString& consulta) {
    QString t = Texto(consulta);
    while (t.endsWith(u' '))
        t.chop(1);
    return t;
}

bool BancoNota::Nulo(const QString& consulta) {
    return ValorTeste(consulta).isNull();
}

double BancoNota::Numero(const QString& consulta) {
    return ValorTeste(consulta).toDouble();
}

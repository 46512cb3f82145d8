#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/frmmsgaguarda.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "stock/dmob_estoque.h"
#include "stock/inventario_mensal.h"

namespace {

// Another workstation's mark younger than this (0.015 day) means it is still saving.
constexpr qint64 SegundosMarcaViva = 1296;

const QString InsereProprio =
    QStringLiteral("INSERT INTO INVENTARIO(INV_ID,INV_ANO,INV_MES,MAT_ID,INV_SALDO,INV_CUSTO,INV_PROPRIEDADE)"
                   "VALUES(GEN_ID(GEN_INVENTARIO_INV_ID,1),");
const QString InsereProcesso = QStringLiteral(
    "INSERT INTO INVENTARIO(INV_ID,INV_ANO,INV_MES,MAT_ID,INV_SALDO,INV_CUSTO,P_ID,INV_PROPRIEDADE)"
    "VALUES(GEN_ID(GEN_INVENTARIO_INV_ID,1),");

QDateTime LeDataHora(const QString& texto) {
    QDateTime dh = QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (!dh.isValid())
        dh = QDateTime(QDate::fromString(texto.left(10), QStringLiteral("dd/MM/yyyy")), QTime());
    return dh;
}

// Nothing is being saved any more; the month stays due.
void LimpaMarca() {
    Bdfb->ExecSQL(QStringLiteral("update config set DH_INVENTARIO_SENDO_SALVO=null"));
}

QString Inicio(int ano, int mes) {
    return QString::number(ano) + u',' + QString::number(mes) + u',';
}

// Own stock of every place but the fixed assets, at the average cost.
void LinhasProprias(int ano, int mes, QStringList& lista) {
    for (TNQuery q(QStringLiteral("select a.mat_pk,a.mat_id,a.mat_prcom,sum(b.ms_saldo)as saldo from "
                                  "materiais a,materiais_saldo b where a.mat_pk=b.mat_pk and b.est_id<>999 "
                                  "group by 1,2,3 having sum(b.ms_saldo)>0 order by mat_id"));
         !q.Eof(); q.Next())
        lista << InsereProprio + Inicio(ano, mes) +
                     TextoSQL(q.FieldByName(QStringLiteral("MAT_ID")).AsString()) + u',' +
                     q.FieldByName(QStringLiteral("SALDO")).AsMoeda().Texto() + u',' +
                     q.FieldByName(QStringLiteral("MAT_PRCOM")).AsMoeda().Texto() + QStringLiteral(",0)");
}

} // namespace

namespace TdmoB {

std::vector<SaldoProcessoInventario> SaldosProcessosInventario(bool deTerceiros) {
    std::vector<SaldoProcessoInventario> saldos;
    for (TNQuery q(
             QStringLiteral("select p_id,b.mat_pk,mat_id,sum(ind_quant)as quant,sum(ind_quant*ind_custo) "
                            "as valor from industrializacao_pro a,industrializacao b,materiais c where "
                            "a.ind_processo=b.ind_processo and b.mat_pk=c.mat_pk and ind_cfop") +
             (deTerceiros ? QStringLiteral("<5000") : QStringLiteral(">5000")) +
             QStringLiteral(" group by p_id,b.mat_pk,mat_id order by mat_id"));
         !q.Eof(); q.Next()) {
        SaldoProcessoInventario s;
        s.p_id = q.FieldByName(QStringLiteral("P_ID")).AsInteger();
        s.mat_id = q.FieldByName(QStringLiteral("MAT_ID")).AsString();
        s.quant = q.FieldByName(QStringLiteral("QUANT")).AsMoeda();
        if (s.quant <= Moeda()) continue;
        // The mean of the processes' costs, weighted by their quantities.
        s.custo = q.FieldByName(QStringLiteral("VALOR")).AsMoeda() / s.quant;
        saldos.push_back(s);
    }
    return saldos;
}

void Salva_Inventario_Mensal() {
    QDate inicioMes;
    QString salvo;
    {
        const LeiturasJuntas leituras;
        inicioMes = PrimeiroDiaMes(Bdfb->sDate());
        salvo = Bdfb->SelectUmValor(QStringLiteral("select MES_INVENTARIO from config"));
    }
    if (salvo.isEmpty()) {
        Bdfb->ExecSQL(QStringLiteral("update config set MES_INVENTARIO=") + DataSQL(inicioMes));
        return;
    }
    const QDateTime mesSalvo = LeDataHora(salvo);
    if (mesSalvo.isValid() && PrimeiroDiaMes(mesSalvo.date()) >= inicioMes) return;

    // Only the month just ended, however long the program was not started.
    const QDate anterior = inicioMes.addDays(-1);
    const int m = MesDaData(anterior);
    const int y = AnoDaData(anterior);

    const QString marca = Bdfb->SelectUmValor(QStringLiteral("select DH_INVENTARIO_SENDO_SALVO from config"));
    if (!marca.isEmpty()) {
        const QDateTime dh = LeDataHora(marca);
        if (dh.isValid() && dh.secsTo(Bdfb->sDateTime()) < SegundosMarcaViva) {
            MostraMensagem(QStringLiteral(
                "O inventário está sendo salvo automaticamente. Acesse novamente daqui a 5 minutos"));
            PedeFimAplicacao();
            return;
        }
    }
    // The batch below writes the lines and clears the mark in one transaction, so a run that left its
    // mark behind wrote no line: the month's lines are the users' own and stay.
    Bdfb->ExecSQL(QStringLiteral("update config set DH_INVENTARIO_SENDO_SALVO=\"NOW\""));

    AguardeAberto aguarde(QStringLiteral("Aguarde enquanto o inventário está sendo salvo."));
    QStringList lista;
    if (!InterruptorEmpresa(InterruptorInventarioSemProprio, CNPJEmpresa)) LinhasProprias(y, m, lista);
    for (const bool deTerceiros : {true, false})
        for (const SaldoProcessoInventario& s : SaldosProcessosInventario(deTerceiros))
            lista << InsereProcesso + Inicio(y, m) + TextoSQL(s.mat_id) + u',' + s.quant.Texto() + u',' +
                         s.custo.Texto() + u',' + TextoSQL(QString::number(s.p_id)) +
                         (deTerceiros ? QStringLiteral(",2)") : QStringLiteral(",1)"));
    lista << QStringLiteral("update config set DH_INVENTARIO_SENDO_SALVO=null,MES_INVENTARIO=") +
                 DataSQL(inicioMes);

    const QString existentes =
        Bdfb->SelectUmValor(QStringLiteral("select count(*)from inventario a where a.inv_ano>") +
                            QString::number(y) + QStringLiteral(" or (a.inv_ano=") + QString::number(y) +
                            QStringLiteral(" and a.inv_mes>=") + QString::number(m) + u')');
    if (existentes != QLatin1String("0")) {
        FechaAguarde();
        LimpaMarca();
        MostraMensagem(QStringLiteral("Não foi possível salvar o inventário de \"") + QString::number(m) +
                       u'/' + QString::number(y) + QStringLiteral("\". Entre em contato com o suporte."));
        return;
    }
    // A failed batch was rolled back and shown by the gateway; the month stays due for the next start.
    if (!Bdfb->ExecSQLList(lista, 1)) LimpaMarca();
}

} // namespace TdmoB

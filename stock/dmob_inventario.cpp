#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/frmmsgaguarda.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "shell/inventario_fechamento.h"
#include "stock/dmob_estoque.h"
#include "stock/inventario_mensal.h"

namespace {

// Another workstation's mark younger than this (0.015 day) means it is still saving.
constexpr qint64 SegundosMarcaViva = 1296;

// "S": the system took the line; the closing takes the month again over it, keeping what was typed.
const QString InsereProcesso = QStringLiteral(
    "INSERT INTO INVENTARIO(INV_ID,INV_ANO,INV_MES,MAT_ID,INV_SALDO,INV_CUSTO,P_ID,INV_AUTOMATICO,"
    "INV_PROPRIEDADE)VALUES(GEN_ID(GEN_INVENTARIO_INV_ID,1),");

QDateTime LeDataHora(const QString& texto) {
    QDateTime dh = QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (!dh.isValid())
        dh = QDateTime(QDate::fromString(texto.left(10), QStringLiteral("dd/MM/yyyy")), QTime());
    return dh;
}

// This workstation's mark, as the engine wrote it: only that one is ever cleared or relied on.
QString MarcaPropria(const QString& marca) {
    return QStringLiteral(" where cast(DH_INVENTARIO_SENDO_SALVO as varchar(30))=") + TextoSQL(marca);
}

// Nothing is being saved any more; the month stays due.
void LimpaMarca(const QString& marca) {
    Bdfb->ExecSQL(QStringLiteral("update config set DH_INVENTARIO_SENDO_SALVO=null") + MarcaPropria(marca));
}

QString Inicio(int ano, int mes) {
    return QString::number(ano) + u',' + QString::number(mes) + u',';
}

// Own stock of every place but the fixed assets at the month's last day by the ledger, whenever it is
// taken: a workstation that sold on the 1st before the first start does not count in the month.
QString LinhasProprias(int ano, int mes) {
    return QStringLiteral("insert into inventario(inv_id,inv_ano,inv_mes,mat_id,inv_saldo,inv_custo,"
                          "inv_propriedade,inv_automatico)select gen_id(gen_inventario_inv_id,1),") +
           Inicio(ano, mes) + QStringLiteral("r.mat_id,r.saldo,r.custo,0,") + TextoSQL(QStringLiteral("S")) +
           QStringLiteral(" from(") + SaldosDoRazaoSQL(ano, mes) + QStringLiteral(")r");
}

// The month is closed, or being closed: its closing takes its inventory, never a start.
bool MesFechado(int ano, int mes) {
    return Bdfb->SelectUmValor(
               QStringLiteral("select count(*)from(select apu_ano*12+apu_mes as p from apuracao union all "
                              "select apf_ano*12+apf_mes from apuracao_fechamento)where p>=") +
               QString::number(ano * 12 + mes)) != u"0";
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
        inicioMes = PrimeiroDiaMes(HojeEmpresa());
        salvo = Bdfb->SelectUmValor(QStringLiteral("select MES_INVENTARIO from config"));
    }
    const QString inicio = DataSQL(inicioMes);
    if (salvo.isEmpty()) {
        // The first start only records the month; another workstation's first start may have done it.
        Bdfb->ExecSQL(QStringLiteral("update config set MES_INVENTARIO=") + inicio +
                      QStringLiteral(" where MES_INVENTARIO is null"));
        return;
    }
    const QDateTime mesSalvo = LeDataHora(salvo);
    if (mesSalvo.isValid() && PrimeiroDiaMes(mesSalvo.date()) >= inicioMes) return;

    // Only the month just ended, however long the program was not started.
    const QDate anterior = inicioMes.addDays(-1);
    const int m = MesDaData(anterior);
    const int y = AnoDaData(anterior);
    const QString devido = QStringLiteral(" MES_INVENTARIO<") + inicio;
    if (MesFechado(y, m)) return;

    // The mark is claimed: only while the month is still due and no other workstation's mark is alive (an
    // old one is an interrupted run, redone). One that met another's claim looks again and finds it.
    QString marca;
    if (!EmTransacaoRepetindo([&](TransacaoBanco& t) {
            if (t.Executa(
                    QStringLiteral("update config set DH_INVENTARIO_SENDO_SALVO=current_timestamp where") +
                    devido +
                    QStringLiteral(" and (DH_INVENTARIO_SENDO_SALVO is null or DH_INVENTARIO_SENDO_SALVO<"
                                   "dateadd(-") +
                    QString::number(SegundosMarcaViva) + QStringLiteral(" second to current_timestamp))")) >
                0)
                marca = Bdfb->SelectUmValor(
                    QStringLiteral("select cast(DH_INVENTARIO_SENDO_SALVO as varchar(30)) from config"));
        }))
        return;
    if (marca.isEmpty()) {
        // Saved meanwhile, or another workstation is saving it now.
        if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from config where") + devido +
                                QStringLiteral(" and DH_INVENTARIO_SENDO_SALVO is not null")) != u"0") {
            MostraMensagem(QStringLiteral(
                "O inventário está sendo salvo automaticamente. Acesse novamente daqui a 5 minutos"));
            PedeFimAplicacao();
        }
        return;
    }

    QStringList lista;
    {
        AguardeAberto aguarde(QStringLiteral("Aguarde enquanto o inventário está sendo salvo."));
        if (!InterruptorEmpresa(InterruptorInventarioSemProprio, CNPJEmpresa)) lista << LinhasProprias(y, m);
        for (const bool deTerceiros : {true, false})
            for (const SaldoProcessoInventario& s : SaldosProcessosInventario(deTerceiros))
                lista << InsereProcesso + Inicio(y, m) + TextoSQL(s.mat_id) + u',' + s.quant.Texto() + u',' +
                             s.custo.Texto() + u',' + TextoSQL(QString::number(s.p_id)) + u',' +
                             TextoSQL(QStringLiteral("S")) +
                             (deTerceiros ? QStringLiteral(",2)") : QStringLiteral(",1)"));
    }

    // The month moves and its lines are written together, only while this workstation's mark stands and
    // the month is still due: a run that lost its mark to another one writes nothing. The month's lines
    // that exist are the users' own and stay.
    const QString mesAno = QString::number(m) + u'/' + QString::number(y);
    if (!EmTransacao([&](TransacaoBanco& t) {
            t.Reivindica(QStringLiteral("update config set DH_INVENTARIO_SENDO_SALVO=null,MES_INVENTARIO=") +
                             inicio + MarcaPropria(marca) + QStringLiteral(" and") + devido,
                         QStringLiteral("O inventário de \"") + mesAno +
                             QStringLiteral("\" foi salvo em outra estação."));
            // A closing begun meanwhile takes the month itself.
            if (MesFechado(y, m)) return;
            if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from inventario a where a.inv_ano>") +
                                    QString::number(y) + QStringLiteral(" or (a.inv_ano=") +
                                    QString::number(y) + QStringLiteral(" and a.inv_mes>=") +
                                    QString::number(m) + u')') != u"0")
                t.Recusa(QStringLiteral("Não foi possível salvar o inventário de \"") + mesAno +
                         QStringLiteral("\". Entre em contato com o suporte."));
            t.Executa(lista);
        }))
        // Refused or failed, and told: the month stays due for the next start.
        LimpaMarca(marca);
}

} // namespace TdmoB

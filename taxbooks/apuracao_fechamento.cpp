// The closing of a new month: its row taken first, the writes other workstations began before it waited
// for, and the row removed again when the closing does not finish.
#include "taxbooks/apuracao_fechamento.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/periodo_fiscal_gatilhos.h"
#include "taxbooks/apuracao_saldos.h"
#include "taxrules/bloqueio_fiscal.h"

#include <QDate>
#include <QElapsedTimer>
#include <QThread>

int PrazoEsperaEscritasMs = 30000;

namespace {

// The engine shows every workstation's transactions only to its administrator (SYSDBA, the database's
// owner, the RDB$ADMIN role): to anyone else the closing could not wait for the writes it must.
bool VeTodasAsEstacoes() {
    TNQuery q(
        QStringLiteral("select trim(current_user),trim(current_role),trim(m.mon$owner) from mon$database m"));
    if (q.Eof()) return false;
    const QString usuario = q.Fields(0).AsString().toUpper();
    return usuario == u"SYSDBA" || usuario == q.Fields(2).AsString().toUpper() ||
           q.Fields(1).AsString().toUpper() == u"RDB$ADMIN";
}

// The other workstations (host, program and its process) whose transaction started before transaction
// `limite` and wrote a fiscal fact it saw in an open month (the database's guard marks it).
QStringList EscritasAbertas(qint64 limite) {
    QStringList estacoes;
    TNQuery q(QStringLiteral(
                  "select distinct trim(a.mon$remote_host),trim(a.mon$remote_process),a.mon$remote_pid from "
                  "mon$transactions t join mon$attachments a on a.mon$attachment_id=t.mon$attachment_id "
                  "where t.mon$attachment_id<>current_connection and t.mon$transaction_id<") +
              QString::number(limite) +
              QStringLiteral(" and exists(select 1 from mon$context_variables v where "
                             "v.mon$transaction_id=t.mon$transaction_id and "
                             "v.mon$variable_name='PERIODO_FISCAL_ESCREVE')"));
    for (; !q.Eof(); q.Next()) {
        QString estacao = q.Fields(0).AsString().trimmed();
        if (estacao.isEmpty()) estacao = QStringLiteral("estação local");
        const QString programa = q.Fields(1).AsString().trimmed().section(u'/', -1).section(u'\\', -1);
        if (!programa.isEmpty())
            estacao += QStringLiteral(" (") + programa + QStringLiteral(", processo ") +
                       q.Fields(2).AsString() + u')';
        estacoes << estacao;
    }
    return estacoes;
}

} // namespace

bool PodeFecharMes(const QString& doMes) {
    if (VeTodasAsEstacoes()) return true;
    MostraMensagem(
        QStringLiteral("A apuração de ") + doMes +
        QStringLiteral(" só pode ser gerada com o usuário administrador do banco de dados (SYSDBA, o "
                       "dono do banco ou o papel RDB$ADMIN): só ele vê as gravações das outras "
                       "estações que o fechamento do mês precisa esperar. Nada foi gravado."));
    return false;
}

// After the closing row's commit: every write of another workstation checked before it has ended, so that
// the month's documents read next include it. A write checked after it sees the month closed. False,
// told, when some are still open after the bound.
bool EsperaEscritas(const QString& doMes) {
    // Transactions started from here on see the closing row.
    const qint64 limite =
        Bdfb->SelectUmValor(QStringLiteral("select current_transaction from rdb$database")).toLongLong();
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        // Each read its own transaction: the engine's monitoring shows the moment it starts.
        const QStringList estacoes = EscritasAbertas(limite);
        if (estacoes.isEmpty()) return true;
        if (relogio.elapsed() > PrazoEsperaEscritasMs) {
            MostraMensagem(
                QStringLiteral("A apuração de ") + doMes +
                QStringLiteral(" não foi gerada: estas estações ainda gravam documentos do mês:\r\r") +
                estacoes.join(u'\r') +
                QStringLiteral("\r\rO mês continua aberto. Gere a apuração de novo quando terminarem."));
            return false;
        }
        QThread::msleep(20);
    }
}

// The month's row, committed before any document of it is read: from then on the database refuses every
// write into the month that doesn't wait for this closing. Its figures are zero until the closing writes
// them; its balances are the ones brought forward.
int TomaMes(int ano, int mes, Moeda saldoIcms, Moeda saldoIpi) {
    const QString doMes = MesAnoFiscal(QDate(ano, mes, 1));
    ValoresSaldos v;
    v.credorAnterior = Arredonda(saldoIcms);
    v.ipiAnterior = Arredonda(saldoIpi);
    v.ajustes = {};
    const SaldosApuracao s = CalculaSaldos(v);
    const auto n = [](Moeda m) { return NumeroSQL(m.ParaDouble()); };
    const int id = Bdfb->novo_id(QStringLiteral("APURACAO"), QStringLiteral("APU_ID"));
    bool jaApurado = false;
    const bool gravou = EmTransacaoRepetindo([&](TransacaoBanco& t) {
        jaApurado =
            Bdfb->SelectUmValor(QStringLiteral("select count(*)from APURACAO where APU_ANO=") +
                                QString::number(ano) + QStringLiteral(" and APU_MES=") + QString::number(mes))
                .toInt() > 0;
        if (jaApurado) return;
        t.Executa(
            QStringLiteral(
                "INSERT INTO APURACAO(APU_ID,APU_MES,APU_ANO,APU_ENT_VC,APU_SAI_VC,APU_ENT_BC_ICMS,"
                "APU_SAI_BC_ICMS,APU_ENT_V_ICMS,APU_SAI_V_ICMS,APU_ENT_BC_IPI,APU_SAI_BC_IPI,APU_ENT_V_IPI,"
                "APU_SAI_V_IPI,E110_VL_AJ_DEBITOS,E110_VL_TOT_AJ_DEBITOS,E110_VL_ESTORNOS_CRED,"
                "E110_VL_AJ_CREDITOS,E110_VL_TOT_AJ_CREDITOS,E110_VL_ESTORNOS_DEB,E110_VL_SLD_CREDOR_ANT,"
                "E110_VL_SLD_APURADO,E110_VL_TOT_DED,E110_VL_ICMS_RECOLHER,"
                "E110_VL_SLD_CREDOR_TRANSPORTAR,E110_DEB_ESP,E520_VL_SD_ANT_IPI,E520_VL_OD_IPI,"
                "E520_VL_OC_IPI,E520_VL_SC_IPI,E520_VL_SD_IPI)VALUES(") +
            QStringList{QString::number(id),
                        QString::number(mes),
                        QString::number(ano),
                        QStringLiteral("0,0,0,0,0,0,0,0,0,0"),
                        n(s.ajDebitos),
                        n(s.totAjDebitos),
                        n(s.estornosCred),
                        n(s.ajCreditos),
                        n(s.totAjCreditos),
                        n(s.estornosDeb),
                        n(v.credorAnterior),
                        n(s.sldApurado),
                        n(s.totDed),
                        n(s.icmsRecolher),
                        n(s.sldCredorTransportar),
                        n(s.debEsp),
                        n(v.ipiAnterior),
                        n(s.odIpi),
                        n(s.ocIpi),
                        n(s.scIpi),
                        n(s.sdIpi)}
                .join(u',') +
            u')');
    });
    if (jaApurado)
        MostraMensagem(QStringLiteral("O mês ") + doMes +
                       QStringLiteral(" já foi apurado em outra estação. Nada foi gravado."));
    return gravou && !jaApurado ? id : 0;
}

// A closing that did not finish leaves its month open: its row goes, under the keeper's context (no
// reopening: the month was never closed for anyone's figures).
void DesfazFechamento(int id, int ano, int mes) {
    const QString doMes = MesAnoFiscal(QDate(ano, mes, 1));
    try {
        const ManutencaoEstrutura proprio(ano, mes);
        EmTransacao([&](TransacaoBanco& t) {
            t.Executa(QStringLiteral("delete from apuracao where apu_id=") + QString::number(id) +
                      QStringLiteral(" and apu_ano=") + QString::number(ano) +
                      QStringLiteral(" and apu_mes=") + QString::number(mes));
        });
        MostraMensagem(QStringLiteral("A apuração de ") + doMes +
                       QStringLiteral(" não foi gerada. O período fiscal continua aberto."));
    } catch (...) {
        // the connection is gone: the message of its loss was shown
    }
}

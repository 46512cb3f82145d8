#include "finance/conciliacao.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"

#include <QStringList>

#include <map>

namespace Conciliacao {

namespace {

QString Numero(int valor) {
    return QString::number(valor);
}

// A sum of the double columns taken to four decimals inside the database, so the balance it builds is
// fixed-point like the program's money.
QString Soma4(const QString& select) {
    return QStringLiteral("cast(coalesce((") + select + QStringLiteral("),0) as numeric(18,4))");
}

} // namespace

QString LinhaSaldo::Conferencia() const {
    return anterior + entradas - saidas == final ? QStringLiteral("OK") : QStringLiteral("ERRO");
}

QString SQLLista() {
    return QStringLiteral("select cxc_id,cxc_dh,usu_id from caixa_con order by cxc_id");
}

int Anterior(int cxc_id) {
    TNQuery q(QStringLiteral("select first 1 cxc_id from caixa_con where cxc_id<") + Numero(cxc_id) +
              QStringLiteral(" order by cxc_id desc"));
    return q.Eof() ? 0 : q.Fields(0).AsInteger();
}

int Ultima() {
    TNQuery q(QStringLiteral("select max(cxc_id) from caixa_con"));
    return q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
}

std::vector<LinhaSaldo> Saldos(int cxc_id) {
    std::map<int, Moeda> anteriores;
    if (const int p = Anterior(cxc_id); p > 0) {
        TNQuery q(QStringLiteral("select cx_id,cxc_saldo from caixa_con_saldo where cxc_id=") + Numero(p));
        for (; !q.Eof(); q.Next())
            anteriores[q.Fields(0).AsInteger()] += q.Fields(1).AsMoeda();
    }
    std::vector<LinhaSaldo> linhas;
    TNQuery q(QStringLiteral("select a.cx_id,b.cx_nome,a.cxc_saldo,A.CXC_ENTRADA,A.CXC_SAIDA from "
                             "caixa_con_saldo a,caixa b where a.cx_id=b.cx_id and a.cxc_id=") +
              Numero(cxc_id) + QStringLiteral(" order by a.cx_id"));
    for (; !q.Eof(); q.Next()) {
        LinhaSaldo l;
        l.cx_id = q.Fields(0).AsInteger();
        l.nome = q.Fields(1).AsString().trimmed();
        l.final = q.Fields(2).AsMoeda();
        l.entradas = q.Fields(3).AsMoeda();
        l.saidas = q.Fields(4).AsMoeda();
        const auto achado = anteriores.find(l.cx_id);
        if (achado != anteriores.end()) l.anterior = achado->second;
        linhas.push_back(l);
    }
    return linhas;
}

Totais Soma(const std::vector<LinhaSaldo>& linhas) {
    Totais t;
    for (const LinhaSaldo& l : linhas) {
        t.anterior += l.anterior;
        t.entradas += l.entradas;
        t.saidas += l.saidas;
        t.final += l.final;
    }
    return t;
}

namespace {

const QString MsgOutraConciliacao = QStringLiteral(
    "A conciliação não foi feita: outra estação fez ou desfez uma conciliação ao mesmo tempo.");

// The newest reconciliation held for this operation while it is still the newest: a reconciliation made
// and another undone at once would otherwise both count the undone one's movements.
// False when it is gone or no longer the newest; the caller says which refusal that is.
bool TravaUltima(TransacaoBanco& t, int n) {
    const QString nn = Numero(n);
    return t.Executa(QStringLiteral("update caixa_con set usu_id=usu_id where cxc_id=") + nn +
                     QStringLiteral(" and not exists(select 1 from caixa_con k where k.cxc_id>") + nn +
                     u')') > 0;
}

} // namespace

int Faz() {
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja fazer a concliação e bloquear os registros?"),
                    FocoNao))
        return 0;
    const int anterior = Ultima();
    const int c = Bdfb->novo_id(QStringLiteral("CAIXA_CON"), QStringLiteral("CXC_ID"));
    const QString cc = Numero(c);
    // Each box's entries and exits are what this very transaction stamps, and its previous balance is
    // its row in the reconciliation before: a failure anywhere leaves nothing half written.
    const QString movimentos = QStringLiteral("select sum(m.cxm_valor) from caixa_mov m where m.cxc_id=") +
                               cc + QStringLiteral(" and m.cx_id=c.cx_id and m.cxm_valor");
    QStringList lote;
    lote << QStringLiteral("insert into caixa_con(cxc_id,cxc_dh,usu_id) values(") + cc + QStringLiteral(",") +
                DataSQL(HojeEmpresa()) + QStringLiteral(",") + Numero(IdUsuario) + u')';
    // The statement of CAIXA_MOV_Fecha, here inside the batch.
    lote << QStringLiteral("UPDATE CAIXA_MOV SET CXC_ID=") + cc + QStringLiteral(" WHERE CXC_ID IS NULL");
    lote << QStringLiteral("insert into caixa_con_saldo(cxc_id,cx_id,cxc_entrada,cxc_saida,cxc_saldo) "
                           "select ") +
                cc + QStringLiteral(",x.cx_id,x.e,-x.s,x.ant+x.e+x.s from (select c.cx_id,") +
                Soma4(QStringLiteral("select sum(s.cxc_saldo) from caixa_con_saldo s where s.cx_id=c.cx_id "
                                     "and s.cxc_id=") +
                      Numero(anterior)) +
                QStringLiteral(" as ant,") + Soma4(movimentos + u'>' + u'0') + QStringLiteral(" as e,") +
                Soma4(movimentos + u'<' + u'0') + QStringLiteral(" as s from caixa c) x");
    const bool feita = EmTransacao([&](TransacaoBanco& t) {
        // Built on the reconciliation read, held until this one is in: an undo of it waits or loses.
        if (anterior > 0 && !TravaUltima(t, anterior)) t.Recusa(MsgOutraConciliacao);
        t.Executa(lote);
        // The first one has no row to hold: one made meanwhile on another workstation (whose stamping
        // this one's waited for) is seen here, or this would total every box over nothing, to 0.
        if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from caixa_con where cxc_id<>") + cc +
                                QStringLiteral(" and cxc_id>") + Numero(anterior))
                .toInt() > 0)
            t.Recusa(MsgOutraConciliacao);
    });
    return feita ? c : 0;
}

bool Desfaz() {
    if (!TestaDireito(0)) return false;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja desfazer a última concliação?"), FocoNao))
        return false;
    const int n = Ultima();
    if (n == 0) return false;
    const QString nn = Numero(n);
    const QString recusaDepois = QStringLiteral("A conciliação ") + nn +
                                 QStringLiteral(" não foi desfeita porque outra foi feita depois dela.");
    // Claimed first, as a new reconciliation claims it: one of the two waits for the other or loses.
    // Unlinked before the delete, whose cascade would take the movements with it.
    return EmTransacao([&](TransacaoBanco& t) {
        if (!TravaUltima(t, n)) t.Recusa(Ultima() > n ? recusaDepois : MsgRegistroApagadoOutraEstacao);
        // held as the newest: a reconciliation after it waits for this transaction
        t.Executa(QStringLiteral("update caixa_mov set cxc_id=null where cxc_id=") + nn);
        t.Reivindica(QStringLiteral("delete from caixa_con where cxc_id=") + nn,
                     MsgRegistroApagadoOutraEstacao);
    });
}

} // namespace Conciliacao

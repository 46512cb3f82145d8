#include "finance/caixas.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/frmpedevalor.h"
#include "core/registros_caixa.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"

#include <QDateTime>
#include <QStringList>

namespace TdmoB {

Moeda CX_SALDO(int cx_id) {
    Moeda conciliado;
    {
        TNQuery q(QStringLiteral("select first 1 cxc_saldo from CAIXA_CON_SALDO where CX_ID=") +
                  QString::number(cx_id) + QStringLiteral(" order by cxc_id desc"));
        if (!q.Eof()) conciliado = q.Fields(0).AsMoeda();
    }
    return conciliado + CAIXA_MOV_SaldoAberto(cx_id);
}

namespace {

// The refusal of the change, empty when it may be made.
QString RecusaLimite(int cx_id, Moeda valor) {
    std::optional<Moeda> minimo, maximo;
    QString nome;
    {
        TNQuery q(QStringLiteral("select cx_limite_min,cx_limite_max,cx_nome from caixa where cx_id=") +
                  QString::number(cx_id));
        if (q.Eof()) return {};
        if (!q.FieldByName(QStringLiteral("CX_LIMITE_MIN")).IsNull())
            minimo = q.FieldByName(QStringLiteral("CX_LIMITE_MIN")).AsMoeda();
        if (!q.FieldByName(QStringLiteral("CX_LIMITE_MAX")).IsNull())
            maximo = q.FieldByName(QStringLiteral("CX_LIMITE_MAX")).AsMoeda();
        nome = q.FieldByName(QStringLiteral("CX_NOME")).AsString().trimmed();
    }
    if (!minimo && !maximo) return {};
    const Moeda resultado = CX_SALDO(cx_id) + valor;
    const QString caixa = u'"' + QString::number(cx_id) + u'-' + nome + QStringLiteral("\".");
    // Only a change that takes the balance further out: a deposit into a box below its minimum (or a
    // withdrawal from one above its maximum) brings it back and is always accepted.
    if (minimo && *minimo > resultado && valor < Moeda())
        return QStringLiteral("Limite mínimo excedido para o caixa ") + caixa;
    if (maximo && resultado > *maximo && valor > Moeda())
        return QStringLiteral("Limite máximo excedido para o caixa ") + caixa;
    return {};
}

} // namespace

void Checa_Limite_Caixa(TransacaoBanco& t, std::initializer_list<MudancaCaixa> mudancas,
                        const QString& travaJunto) {
    QStringList caixas;
    for (const MudancaCaixa& m : mudancas)
        caixas << QString::number(m.cx_id);
    // A change of nothing: the row is only locked for this transaction.
    const QString trava =
        QStringLiteral("update caixa set cx_situacao=cx_situacao where cx_id in(") + caixas.join(u',') + u')';
    // One statement, so that a change committed to either starts the transaction over.
    t.Trava(travaJunto.isEmpty() ? trava
                                 : QStringLiteral("execute block as begin ") + trava + QStringLiteral("; ") +
                                       travaJunto + QStringLiteral("; end"));
    for (const MudancaCaixa& m : mudancas) {
        const QString recusa = RecusaLimite(m.cx_id, m.valor);
        if (!recusa.isEmpty()) t.Recusa(recusa);
    }
}

QDate Data_Ultima_Conciliacao() {
    TNQuery q(QStringLiteral("select first 1 cxc_dh from caixa_con order by cxc_dh desc"));
    if (q.Eof() || q.Fields(0).IsNull()) return QDate(2000, 1, 1);
    return q.Fields(0).AsDate();
}

bool DataAposConciliacao(QDate dia) {
    if (dia >= Data_Ultima_Conciliacao()) return true;
    MostraMensagem(MsgDataAntesDaConciliacao);
    return false;
}

} // namespace TdmoB

namespace Caixas {

namespace {

QString Limite(bool definido, Moeda valor) {
    return definido ? NumeroSQL(valor.ParaDouble()) : QStringLiteral("null");
}

} // namespace

Resultado Grava(int cx_id, const DadosCaixa& d) {
    Resultado r;
    const QString nome = d.nome.trimmed().toUpper().left(20);
    if (nome.isEmpty()) {
        MostraMensagem(QStringLiteral("O preenchimento do campo Nome do Caixa é obrigatório."));
        r.foco = Foco::Nome;
        return r;
    }
    Moeda minimo, maximo;
    // A box's limits are money: reais and centavos, a fraction of a cent told in words.
    if (d.definirMinimo && !LeCentavosDigitados(d.minimo, minimo)) {
        MostraMensagem(MotivoCentavosRecusados(d.minimo, QStringLiteral("Limite mínimo inválido.")));
        r.foco = Foco::Minimo;
        return r;
    }
    if (d.definirMaximo && !LeCentavosDigitados(d.maximo, maximo)) {
        MostraMensagem(MotivoCentavosRecusados(d.maximo, QStringLiteral("Limite máximo inválido.")));
        r.foco = Foco::Maximo;
        return r;
    }
    if (d.definirMinimo && d.definirMaximo && maximo < minimo) {
        MostraMensagem(QStringLiteral("O limite máximo deve ser maior que o limite mínimo."));
        r.foco = Foco::Maximo;
        return r;
    }
    const QString tipo = TextoSQL(d.interno ? QStringLiteral("I") : QStringLiteral("B"));
    const QString situacao = TextoSQL(d.ativo ? QStringLiteral("A") : QStringLiteral("I"));
    const QString banco = TextoSQL(d.banco.trimmed().left(20));
    const QString agencia = TextoSQL(d.agencia.trimmed().left(15));
    const QString conta = TextoSQL(d.conta.trimmed().left(15));
    const QString limMin = Limite(d.definirMinimo, minimo);
    const QString limMax = Limite(d.definirMaximo, maximo);
    if (cx_id == 0) {
        r.cx_id = Bdfb->novo_id(QStringLiteral("CAIXA"), QStringLiteral("CX_ID"));
        Bdfb->ExecSQL(
            QStringLiteral("insert into caixa (cx_id,cx_tipo,cx_nome,cx_banco,cx_agencia,cx_num_conta,"
                           "cx_situacao,cx_limite_max,cx_limite_min) values (") +
            QString::number(r.cx_id) + u',' + tipo + u',' + TextoSQL(nome) + u',' + banco + u',' + agencia +
            u',' + conta + u',' + situacao + u',' + limMax + u',' + limMin + u')');
    } else {
        r.cx_id = cx_id;
        // Locked the way money-moving writes lock the box: one that committed while this waited is
        // waited out instead of failing the save. Then the box as the panel read it: a registry change
        // made on another workstation meanwhile is not overwritten.
        r.gravado = EmTransacao([&](TransacaoBanco& t) {
            if (t.Trava(QStringLiteral("update caixa set cx_situacao=cx_situacao where cx_id=") +
                        QString::number(cx_id)) == 0)
                t.Recusa(MsgRegistroApagadoOutraEstacao);
            ReivindicaRegistroLido(
                t, d.lido,
                QStringLiteral("update caixa set cx_tipo=") + tipo + QStringLiteral(",cx_nome=") +
                    TextoSQL(nome) + QStringLiteral(",cx_banco=") + banco + QStringLiteral(",cx_agencia=") +
                    agencia + QStringLiteral(",cx_num_conta=") + conta + QStringLiteral(",cx_situacao=") +
                    situacao + QStringLiteral(",cx_limite_max=") + limMax +
                    QStringLiteral(",cx_limite_min=") + limMin);
        });
        return r;
    }
    r.gravado = true;
    return r;
}

QString LegendaTipo(const QString& letra) {
    return letra.trimmed() == QLatin1String("I") ? QStringLiteral("Interno") : QStringLiteral("Banco");
}

QString LegendaSituacao(const QString& letra) {
    return letra.trimmed() == QLatin1String("A") ? QStringLiteral("Ativo") : QStringLiteral("Inativo");
}

} // namespace Caixas

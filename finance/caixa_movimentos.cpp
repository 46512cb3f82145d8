#include "finance/caixa_movimentos.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/frmpedevalor.h"
#include "core/numerosdatas.h"
#include "core/registros_caixa.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "finance/caixas.h"

#include <QDateTime>

namespace CaixaMovimentos {

namespace {

struct Movimento {
    bool achado = false;
    bool conciliado = false;
    QString tipo;
    Moeda valor;
    int cx_id = 0;
};

Movimento LeMovimento(int cxm_id) {
    Movimento m;
    TNQuery q(QStringLiteral("select cxm_tipo,cxm_valor,cxc_id,cx_id from caixa_mov where cxm_id=") +
              QString::number(cxm_id));
    if (q.Eof()) return m;
    m.achado = true;
    m.tipo = q.Fields(0).AsString().trimmed();
    m.valor = q.Fields(1).AsMoeda();
    m.conciliado = !q.Fields(2).IsNull();
    m.cx_id = q.Fields(3).AsInteger();
    return m;
}

QString Valor(Moeda valor, int largura) {
    return FormataValorMilhar(valor).rightJustified(largura, u' ');
}

const QString Regua = QString(110, u'-');

} // namespace

bool ModoSaida(QChar op) {
    return op == InsereSaida || op == AlteraSaida;
}

bool ModoInsercao(QChar op) {
    return op == InsereEntrada || op == InsereSaida;
}

Moeda LeValor(const QString& texto) {
    Moeda valor;
    if (!LeCentavosDigitados(texto, valor)) return Moeda();
    return valor;
}

QString MotivoValorInvalido(const QString& texto) {
    return MotivoCentavosRecusados(texto, QStringLiteral("Valor Inválido."));
}

Resultado Grava(const DadosMovimento& d) {
    Resultado r;
    const QString historico = d.historico.trimmed();
    if (historico.isEmpty()) {
        MostraMensagem(QStringLiteral("Histórico Inválido."));
        r.foco = Foco::Historico;
        return r;
    }
    const Moeda valor = LeValor(d.valor);
    if (!(valor > Moeda())) {
        MostraMensagem(MotivoValorInvalido(d.valor));
        r.foco = Foco::Valor;
        return r;
    }
    if (!TdmoB::DataAposConciliacao(d.dia)) {
        r.foco = Foco::Data;
        return r;
    }
    const Moeda assinado = ModoSaida(d.op) ? Moeda() - valor : valor;
    Movimento lido;
    if (!ModoInsercao(d.op)) {
        // Re-read: the movement may have been reconciled or changed since the panel opened.
        lido = LeMovimento(d.cxm_id);
        if (!lido.achado || lido.conciliado || lido.tipo != QLatin1String("L")) {
            MostraMensagem(lido.achado ? MsgMovimentoConciliadoAlterar : MsgRegistroApagadoOutraEstacao);
            return r;
        }
    }
    const QDateTime dia(d.dia, QTime(0, 0));
    const QString documento = d.documento.trimmed().toUpper();
    bool limiteAceito = false;
    r.gravado = EmTransacao([&](TransacaoBanco& t) {
        // A change replaces the value read: the box moves by the difference.
        TdmoB::Checa_Limite_Caixa(t, {{d.cx_id, assinado - lido.valor}});
        limiteAceito = true;
        if (ModoInsercao(d.op)) {
            r.cxm_id = Bdfb->novo_id(QStringLiteral("CAIXA_MOV"), QStringLiteral("CXM_ID"));
            t.Executa(CAIXA_MOV_Insert(r.cxm_id, d.cx_id, u'L', dia, historico, documento, assinado, true));
            return;
        }
        r.cxm_id = d.cxm_id;
        const Movimento agora = LeMovimento(d.cxm_id);
        if (!agora.achado) t.Recusa(MsgRegistroApagadoOutraEstacao);
        if (agora.conciliado) t.Recusa(MsgMovimentoConciliadoAlterar);
        // Claimed with the value the difference was taken from: another workstation's change of the
        // same movement meanwhile would make the limit check wrong.
        t.Reivindica(QStringLiteral("update caixa_mov set cxm_valor=cxm_valor where cxm_id=") +
                         QString::number(d.cxm_id) + QStringLiteral(" and cxc_id is null and cxm_valor=") +
                         NumeroSQL(lido.valor.ParaDouble()),
                     MsgMovimentoAlteradoOutraEstacao);
        if (!CAIXA_MOV_Update(d.cxm_id, historico, documento, dia, assinado)) throw AbortaSilencioso{};
    });
    if (!limiteAceito) r.foco = Foco::Valor;
    return r;
}

bool PodeAlterar(int cxm_id) {
    const Movimento m = LeMovimento(cxm_id);
    if (!m.achado) {
        MostraMensagem(MsgRegistroApagadoOutraEstacao);
        return false;
    }
    if (m.conciliado) {
        MostraMensagem(MsgMovimentoConciliadoAlterar);
        return false;
    }
    if (m.tipo != QLatin1String("L")) {
        MostraMensagem(QStringLiteral("Apenas os registros com lançamento direto podem ser alterados."));
        return false;
    }
    return true;
}

bool Apaga(int cxm_id) {
    const Movimento m = LeMovimento(cxm_id);
    if (!m.achado) {
        MostraMensagem(MsgRegistroApagadoOutraEstacao);
        return false;
    }
    if (m.conciliado) {
        MostraMensagem(MsgMovimentoConciliadoApagar);
        return false;
    }
    if (m.tipo != QLatin1String("L")) {
        MostraMensagem(QStringLiteral("Apenas os registros com lançamento direto podem ser apagados."));
        return false;
    }
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar o registro selecionado?"), FocoNao))
        return false;
    return EmTransacao([&](TransacaoBanco& t) {
        // The movement locked with its box and read again: deleted or reconciled on another workstation
        // while the question was up, it is told which.
        TdmoB::Checa_Limite_Caixa(t, {{m.cx_id, Moeda() - m.valor}},
                                  QStringLiteral("update caixa_mov set cxc_id=cxc_id where cxm_id=") +
                                      QString::number(cxm_id));
        const Movimento agora = LeMovimento(cxm_id);
        if (!agora.achado) t.Recusa(MsgRegistroApagadoOutraEstacao);
        if (agora.conciliado) t.Recusa(MsgMovimentoConciliadoApagar);
        // the box limit above was checked with the amount and box read before the question
        if (agora.valor != m.valor || agora.cx_id != m.cx_id) t.Recusa(MsgMovimentoAlteradoOutraEstacao);
        t.Reivindica(CAIXA_MOV_Delete(cxm_id), MsgMovimentoConciliadoApagar);
    });
}

QString SQLLista(int cx_id, QDate inicio) {
    return QStringLiteral("select * from caixa_mov where cx_id=") + QString::number(cx_id) +
           QStringLiteral(" and cxm_data>=") + DataSQL(inicio) + QStringLiteral(" order by CXM_DATA,cxm_id");
}

TotaisExtrato Totais(int cx_id, QDate inicio, QDate fim) {
    TotaisExtrato t;
    Moeda depois;
    for (TNQuery q(QStringLiteral("select cxm_data,cxm_valor from caixa_mov where cx_id=") +
                   QString::number(cx_id) + QStringLiteral(" and cxm_data>=") + DataSQL(inicio));
         !q.Eof(); q.Next()) {
        const Moeda valor = q.Fields(1).AsMoeda();
        if (q.Fields(0).AsDate() > fim)
            depois += valor;
        else if (valor > Moeda())
            t.entradas += valor;
        else
            t.saidas -= valor;
    }
    t.final = TdmoB::CX_SALDO(cx_id) - depois;
    t.inicial = t.final + t.saidas - t.entradas;
    return t;
}

QStringList LinhasExtrato(int cx_id, const QString& legenda, QDate inicio, QDate fim) {
    const TotaisExtrato t = Totais(cx_id, inicio, fim);
    QStringList l;
    TdmoB::CabecarioEmpresa(l);
    l << QStringLiteral("Extrato Caixa: ") + legenda + QStringLiteral("     Intervalo de ") +
             inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
             fim.toString(QStringLiteral("dd/MM/yyyy"));
    l << Regua;
    l << QStringLiteral("    Data Historico                                          Doc             "
                        "Entrada        Saida         Saldo");
    l << QStringLiteral("         Saldo Inicial").leftJustified(95, u' ') + Valor(t.inicial, 15);
    Moeda saldo = t.inicial;
    for (TNQuery q(QStringLiteral("select * from caixa_mov where cx_id=") + QString::number(cx_id) +
                   QStringLiteral(" and cxm_data>=") + DataSQL(inicio) + QStringLiteral(" and cxm_data<") +
                   DataSQL(fim.addDays(1)) + QStringLiteral(" order by cxm_data,cxm_id"));
         !q.Eof(); q.Next()) {
        const Moeda valor = q.FieldByName(QStringLiteral("CXM_VALOR")).AsMoeda();
        saldo += valor;
        const QString vazio(12, u' ');
        const bool entrada = valor > Moeda();
        const QString celEntrada = entrada ? Valor(valor, 12) : vazio;
        const QString celSaida = entrada ? vazio : Valor(Moeda() - valor, 12);
        AdicionaTextoColuna(
            q.FieldByName(QStringLiteral("CXM_DATA")).AsDate().toString(QStringLiteral("dd/MM/yy")) + u' ',
            q.FieldByName(QStringLiteral("CXM_HISTORICO")).AsString().trimmed(),
            u' ' + PreencheDireita(q.FieldByName(QStringLiteral("CXM_DOC")).AsString().trimmed(), 10, u' ') +
                u' ' + celEntrada + u' ' + celSaida + u' ' + Valor(saldo, 13),
            50, l);
    }
    l << Regua;
    l << QStringLiteral("         Saldo Final").leftJustified(71, u' ') + Valor(t.entradas, 12) + u' ' +
             Valor(t.saidas, 12) + u' ' + Valor(t.final, 13);
    l << Regua;
    return l;
}

} // namespace CaixaMovimentos

#include "finance/pedidos_compra_rec.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "finance/pedidos_compra.h"
#include "stock/quantidades.h"

#include <QStringList>

#include <vector>

namespace PedidosCompra {

namespace {

QString Id(int id) {
    return QString::number(id);
}

// The supplier's note number, 1 to 999,999,999; 0 when cancelled or refused.
qint64 PedeNumeroNota() {
    Moeda numero;
    if (!PedeValor(numero, QStringLiteral("Digite o número da nota fiscal:"),
                   QStringLiteral("Número inválido."), u'I', 0))
        return 0;
    const qint64 n = numero.Bruto() / Moeda::Escala;
    if (n < 1 || n > 999999999) {
        MostraMensagem(QStringLiteral("Número inválido."));
        return 0;
    }
    return n;
}

// The remark, trimmed and cut to 30; false when cancelled.
bool PedeObservacao(QString& obs) {
    QString texto;
    if (!PedeObs(QStringLiteral("Observações:"), texto)) return false;
    obs = texto.trimmed().left(30);
    return true;
}

// One journal row; `nota` 0 writes none (a reversal).
QString SQLJornal(int oc_id, qint64 nota, const QString& mat_id, Moeda quant, const QString& obs) {
    return QStringLiteral("insert into ordcompra_rec(ocr_id,oc_id,not_num,ocr_data,mat_id,ioc_quant,ocr_obs,"
                          "usu_id) values(") +
           SQLProximoId(QStringLiteral("ordcompra_rec"), QStringLiteral("ocr_id")) + u',' + Id(oc_id) + u',' +
           (nota > 0 ? QString::number(nota) : QStringLiteral("null")) + QStringLiteral(",") +
           DataSQL(HojeEmpresa()) + QStringLiteral(",") + TextoSQL(mat_id) + u',' + quant.Texto(4) + u',' +
           TextoSQL(obs) + u',' + Id(IdUsuario) + u')';
}

// The order claimed in one of the situations `esperadas` ("FPR") it was read in.
QString SQLSituacao(int oc_id, QChar situacao, const QString& esperadas) {
    QStringList letras;
    for (QChar c : esperadas)
        letras << TextoSQL(QString(c));
    return QStringLiteral("update ordcompra set oc_situacao=") + TextoSQL(QString(situacao)) +
           QStringLiteral(" where oc_id=") + Id(oc_id) + QStringLiteral(" and oc_situacao in(") +
           letras.join(u',') + u')';
}

const QString RecebimentoMudou = QStringLiteral(
    "O recebimento dessa ordem de compra foi alterado em outra estação. A operação não foi confirmada.");

struct Item {
    bool existe = false;
    QString mat_id;
    Moeda quant;
    Moeda recebido;
};

// The received quantity of an item as it was read, in the WHERE of the write that replaces it: every
// value there was written from four decimals, so the literal meets it exactly.
QString RecebidoComoLido(int oci_id, Moeda recebido) {
    return QStringLiteral(" where oci_id=") + Id(oci_id) + QStringLiteral(" and coalesce(ioc_quant_r,0)=") +
           recebido.Texto(4);
}

// What the order still waits for, summed item by item in fixed point.
Moeda Aberto(int oc_id) {
    Moeda aberto;
    for (TNQuery q(QStringLiteral("select ioc_quant,ioc_quant_r from ordcompra_item where oc_id=") +
                   Id(oc_id));
         !q.Eof(); q.Next())
        aberto += q.Fields(0).AsMoeda() - q.Fields(1).AsMoeda();
    return aberto;
}

Item LeItem(int oc_id, int oci_id) {
    Item i;
    TNQuery q(QStringLiteral("select mat_id,ioc_quant,ioc_quant_r from ordcompra_item where oci_id=") +
              Id(oci_id) + QStringLiteral(" and oc_id=") + Id(oc_id));
    if (q.Eof()) return i;
    i.existe = true;
    i.mat_id = q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed();
    i.quant = q.FieldByName(QStringLiteral("IOC_QUANT")).AsMoeda();
    i.recebido = q.FieldByName(QStringLiteral("IOC_QUANT_R")).AsMoeda();
    return i;
}

// The states that receive goods; a cancelled order is told, the others (not invoiced yet) refused
// quietly as the screen doesn't offer them.
bool Recebivel(QChar situacao) {
    if (situacao == u'C') MostraMensagem(MsgOrdemCancelada);
    return situacao == u'F' || situacao == u'P' || situacao == u'R';
}

// The order locked and read again inside the receipt's transaction: cancelled meanwhile, nothing is
// received.
void ConfereRecebivel(TransacaoBanco& t, int oc_id) {
    const QChar agora = TravaOrdem(t, oc_id);
    if (agora == u'C') t.Recusa(MsgOrdemCancelada);
    if (agora != u'F' && agora != u'P' && agora != u'R') t.Recusa(MsgSituacaoMudou(agora));
}

QChar Anuncia(QChar nova) {
    MostraMensagem(QStringLiteral("A situação dessa ordem de compra foi alterada para \"") +
                   NomeSituacao(nova) + QStringLiteral("\"."));
    return nova;
}

} // namespace

QChar RecebimentoTotal(int oc_id) {
    if (!TestaDireito(DireitoRecebe) || oc_id <= 0 || QuantidadeItens(oc_id) == 0) return {};
    // Only invoiced orders receive goods; another workstation may have cancelled it meanwhile.
    if (!Recebivel(Situacao(oc_id))) return {};
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja informar o recebimento?"), FocoSim)) return {};
    const qint64 nota = PedeNumeroNota();
    if (nota == 0) return {};
    QString obs;
    if (!PedeObservacao(obs)) return {};
    struct Recebe {
        QString reivindica, jornal;
    };
    std::vector<Recebe> itens;
    {
        TNQuery q(
            QStringLiteral("select oci_id,mat_id,ioc_quant,ioc_quant_r from ordcompra_item where oc_id=") +
            Id(oc_id) + QStringLiteral(" order by mat_id"));
        for (; !q.Eof(); q.Next()) {
            const Moeda recebido = q.FieldByName(QStringLiteral("IOC_QUANT_R")).AsMoeda();
            const Moeda aberto = q.FieldByName(QStringLiteral("IOC_QUANT")).AsMoeda() - recebido;
            if (aberto <= Moeda()) continue;
            // Each item claimed with what was received of it when read: the journal says the rest.
            itens.push_back(
                {QStringLiteral("update ordcompra_item set ioc_quant_r=ioc_quant") +
                     RecebidoComoLido(q.FieldByName(QStringLiteral("OCI_ID")).AsInteger(), recebido),
                 SQLJornal(oc_id, nota, q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(), aberto,
                           obs)});
        }
    }
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        ConfereRecebivel(t, oc_id);
        for (const Recebe& item : itens) {
            t.Reivindica(item.reivindica, RecebimentoMudou);
            t.Executa(item.jornal);
        }
        t.Reivindica(SQLSituacao(oc_id, u'R', QStringLiteral("FPR")), RecebimentoMudou);
    });
    return gravou ? Anuncia(u'R') : QChar();
}

QChar RecebimentoParcial(int oc_id, int oci_id) {
    if (!TestaDireito(DireitoRecebe) || oc_id <= 0 || oci_id <= 0) return {};
    const QChar s = Situacao(oc_id);
    if (!Recebivel(s)) return {};
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja informar o recebimento?"), FocoSim)) return {};
    const Item item = LeItem(oc_id, oci_id);
    if (!item.existe) return {};
    if (item.recebido >= item.quant) {
        MostraMensagem(QStringLiteral("Esse ítem já foi recebido."));
        return {};
    }
    const Moeda aberto = item.quant - item.recebido;
    Moeda quant;
    if (!PedeQuantidade(quant, QStringLiteral("Digite a quantidade:"), QStringLiteral("Quantidade inválida."),
                        QuantidadeFracionavel(item.mat_id), aberto, aberto))
        return {};
    const qint64 nota = PedeNumeroNota();
    if (nota == 0) return {};
    QString obs;
    if (!PedeObservacao(obs)) return {};
    QChar nova = s;
    bool anuncia = true;
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        ConfereRecebivel(t, oc_id);
        // The new total written in fixed point over the item as it was read (ordered and received): two
        // receipts at once can't both count, nor pass what was ordered.
        t.Reivindica(QStringLiteral("update ordcompra_item set ioc_quant_r=") +
                         (item.recebido + quant).Texto(4) + RecebidoComoLido(oci_id, item.recebido) +
                         QStringLiteral(" and ioc_quant=") + item.quant.Texto(4),
                     RecebimentoMudou);
        t.Executa(SQLJornal(oc_id, nota, item.mat_id, quant, obs));
        if (Aberto(oc_id) <= Moeda())
            nova = u'R';
        else if (s == u'F')
            nova = u'P';
        else
            anuncia = false;
        t.Reivindica(SQLSituacao(oc_id, nova, QStringLiteral("FPR")), RecebimentoMudou);
    });
    if (!gravou) return {};
    return anuncia ? Anuncia(nova) : s;
}

QChar RemoveRecebimento(int oc_id, int oci_id) {
    if (!TestaDireito(DireitoRecebe) || oc_id <= 0 || oci_id <= 0) return {};
    const QChar s = Situacao(oc_id);
    const Item item = LeItem(oc_id, oci_id);
    if ((s != u'P' && s != u'R') || !item.existe || item.recebido <= Moeda()) return {};
    QString obs;
    if (!PedeObservacao(obs)) return {};
    QChar nova;
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        const QChar agora = TravaOrdem(t, oc_id);
        if (agora != u'P' && agora != u'R') t.Recusa(MsgSituacaoMudou(agora));
        // What is reversed is what was read as received.
        t.Reivindica(QStringLiteral("update ordcompra_item set ioc_quant_r=0") +
                         RecebidoComoLido(oci_id, item.recebido),
                     RecebimentoMudou);
        t.Executa(SQLJornal(oc_id, 0, item.mat_id, -item.recebido, obs));
        const Moeda outros = QuantidadeDe(
            QStringLiteral("select sum(ioc_quant_r) from ordcompra_item where oc_id=") + Id(oc_id));
        nova = outros > Moeda() ? u'P' : u'F';
        t.Reivindica(SQLSituacao(oc_id, nova, QStringLiteral("PR")), RecebimentoMudou);
    });
    return gravou ? Anuncia(nova) : QChar();
}

} // namespace PedidosCompra

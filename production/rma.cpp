#include "production/rma.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/pede_faixa.h"
#include "core/reivindica_registro.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "stock/compromissos.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"
#include "stock/quantidades.h"

#include <QHash>

#include <vector>

namespace RMA {

namespace {

const QString Alterada = QStringLiteral("Este RMA foi alterado em outra estação.\rA operação não foi feita.");

// The order (`rma` is its key as SQL) must still be in progress: one another workstation confirmed,
// delivered or deleted since the screen read it refuses the operation.
void ReivindicaEmAndamento(TransacaoBanco& t, const QString& rma) {
    t.Reivindica(QStringLiteral("update RMA set RMA_SITUACAO=RMA_SITUACAO where RMA_ID=") + rma +
                     QStringLiteral(" and RMA_SITUACAO=\"A\""),
                 Alterada);
}

// A change of one item, claimed through its order (a removed item is refused the same way).
// The item as the screen or the question saw it.
RegistroLido ItemLido(int ir_id) {
    return RegistroLido(QStringLiteral("ITEM_RMA"), QStringLiteral("IR_ID"), QString::number(ir_id));
}

// `mudanca` ("update ITEM_RMA set ..." or "delete from ITEM_RMA", without WHERE) on the item only as it was
// read, while its RMA is in progress: an item changed or removed meanwhile is refused in words.
void AlteraItem(const RegistroLido& item, const QString& mudanca) {
    TransacaoBanco t;
    ReivindicaEmAndamento(t, QStringLiteral("(select RMA_ID from ITEM_RMA where %1)").arg(item.PelaChave()));
    ReivindicaRegistroLido(t, item, mudanca);
    t.Confirma();
}

// The equipment's serial as typed (checked by ConfereGravacao), as SQL.
QString SerieEquipamento(const QString& ns) {
    qint64 numero = 0;
    LeInteiroDigitado(ns, numero);
    return QString::number(numero);
}

QString Observacoes(const std::array<QString, 7>& obs) {
    QString s;
    for (int i = 0; i < 7; ++i)
        s += QStringLiteral(",RMA_OBS%1=").arg(i + 1) + TextoSQL(CortaTexto(obs[i].toUpper(), 100));
    return s;
}

struct Item {
    int ir_id = 0;
    QString mat_id, mat_troca;
    Moeda quant, quant_troca;
    QString ns, ns_t;        // empty when none
    QString tipo, tipoTroca; // MAT_NS of the material and of the exchange material
    QString MaterialTroca() const { return mat_troca.isEmpty() ? mat_id : mat_troca; }
    Moeda QuantidadeTroca() const { return mat_troca.isEmpty() ? quant : quant_troca; }
    bool operator==(const Item& o) const {
        return ir_id == o.ir_id && mat_id == o.mat_id && mat_troca == o.mat_troca && quant == o.quant &&
               quant_troca == o.quant_troca && ns == o.ns && ns_t == o.ns_t;
    }
};

std::vector<Item> Itens(int rma_id) {
    std::vector<Item> itens;
    // The serial kinds come along, so the checks need no look-up per item.
    for (TNQuery q(
             QStringLiteral(
                 "select i.IR_ID,i.MAT_ID,i.IR_QUANT,i.MAT_ID_TROCA,i.IR_QUANT_TROCA,cast(i.IR_NS as "
                 "bigint) NS,cast(i.IR_NS_T as bigint) NST,m.MAT_NS TIPO,t.MAT_NS TIPO_T from ITEM_RMA i "
                 "left join MATERIAIS m on m.MAT_ID=i.MAT_ID left join MATERIAIS t on "
                 "t.MAT_ID=coalesce(nullif(trim(i.MAT_ID_TROCA),\"\"),i.MAT_ID) where i.RMA_ID=%1 "
                 "order by i.IR_ID")
                 .arg(rma_id));
         !q.Eof(); q.Next())
        itens.push_back({q.FieldByName("IR_ID").AsInteger(), q.FieldByName("MAT_ID").AsString().trimmed(),
                         q.FieldByName("MAT_ID_TROCA").AsString().trimmed(),
                         q.FieldByName("IR_QUANT").AsMoeda(), q.FieldByName("IR_QUANT_TROCA").AsMoeda(),
                         q.FieldByName("NS").AsString().trimmed(), q.FieldByName("NST").AsString().trimmed(),
                         q.FieldByName("TIPO").AsString().trimmed(),
                         q.FieldByName("TIPO_T").AsString().trimmed()});
    return itens;
}

QString TipoNS(const QString& mat_id) {
    return Bdfb
        ->SelectUmValor(QStringLiteral("select MAT_NS from MATERIAIS where MAT_ID=") + TextoSQL(mat_id))
        .trimmed();
}

struct Serie {
    bool existe = false;
    QString mat_id, situacao;
};

Serie LeSerie(const QString& nsc_id) {
    Serie s;
    TNQuery q(QStringLiteral("select m.MAT_ID,c.NS_SITUACAO from NS_COMP c join MATERIAIS m on "
                             "m.MAT_PK=c.MAT_PK where c.NSC_ID=") +
              nsc_id);
    if (q.Eof()) return s;
    s.mat_id = q.Fields(0).AsString().trimmed();
    s.existe = !s.mat_id.isEmpty();
    s.situacao = q.Fields(1).AsString().trimmed();
    return s;
}

bool Recusa(const QString& texto) {
    MostraMensagem(texto);
    return false;
}

QString UmAUm(const QString& mat, Moeda quant) {
    return QStringLiteral("Foi definido para o ítem ") + mat + QStringLiteral(" a quantidade de troca ") +
           QuantidadeTexto(quant) +
           QStringLiteral(". Para ítens controlados por números de série, a troca deve ser feita uma a uma.");
}

} // namespace

QString TextoSituacao(const QString& letra) {
    if (letra.trimmed() == QStringLiteral("A")) return QStringLiteral("EM ANDAMENTO");
    if (letra.trimmed() == QStringLiteral("C")) return QStringLiteral("CONFIRMADO");
    return QStringLiteral("ENTREGUE");
}

QString SqlLista(QChar situacao, int p_id) {
    QString sql = QStringLiteral("select r.*,c.P_NOME,iif(r.RMA_GARANTIA=\"S\",\"SIM\",\"NÃO\") GARANTIA "
                                 "from RMA r join CLIENTE c on "
                                 "c.P_ID=r.P_ID where r.RMA_SITUACAO=") +
                  TextoSQL(QString(situacao));
    if (p_id > 0) sql += QStringLiteral(" and r.P_ID=%1").arg(p_id);
    return sql + QStringLiteral(" order by r.RMA_DH,r.RMA_ID");
}

QString SqlItens(int rma_id) {
    return QStringLiteral(
               "select i.IR_ID,cast(i.IR_NS as bigint) IR_NS,cast(i.IR_NS_T as bigint) "
               "IR_NS_T,i.RMA_ID,i.MAT_ID,"
               "i.IR_QUANT,m.MAT_DESCRICAO,i.MAT_ID_TROCA,i.IR_QUANT_TROCA,t.MAT_DESCRICAO DESC_TROCA from "
               "ITEM_RMA i left join MATERIAIS m on m.MAT_ID=i.MAT_ID left join MATERIAIS t on "
               "t.MAT_ID=i.MAT_ID_TROCA where i.RMA_ID=%1 order by i.IR_ID")
        .arg(rma_id);
}

bool ConfereGravacao(const QString& equipamento, const QString& ns) {
    if (equipamento.trimmed().isEmpty())
        return Recusa(QStringLiteral("É necessário informar o equipamento."));
    qint64 numero = 0;
    if (!ns.trimmed().isEmpty() && (!LeInteiroDigitado(ns, numero) || numero < 10000))
        return Recusa(QStringLiteral("Número de Série do Equipamento Inválido."));
    return true;
}

bool TemItens(int rma_id) {
    return !Bdfb->SelectUmValor(
                    QStringLiteral("select first 1 IR_ID from ITEM_RMA where RMA_ID=%1").arg(rma_id))
                .isEmpty();
}

int Insere(const Ordem& o) {
    QString colunas =
        QStringLiteral("RMA_ID,P_ID,RMA_DH,RMA_GARANTIA,RMA_EQUIPAMENTO,MAT_ID,RMA_DEFEITO_I,RMA_DEFEITO_C,"
                       "RMA_SITUACAO,RMA_DH_ENTREGA,RMA_DH_CONFIRM");
    TransacaoBanco t;
    // The number drawn first: the one this order was written with, whatever other workstations insert.
    const int id = Bdfb->novo_id(QStringLiteral("RMA"), QStringLiteral("RMA_ID"));
    QString valores = QString::number(id) + u',' + QString::number(o.p_id) + QStringLiteral(",") +
                      DataHoraSQL(AgoraEmpresa()) + QStringLiteral(",") +
                      TextoSQL(o.garantia ? QStringLiteral("S") : QStringLiteral("N")) + u',' +
                      TextoSQL(CortaTexto(o.equipamento, 80)) + u',' + TextoSQL(o.mat_id) + u',' +
                      TextoSQL(CortaTexto(o.defeitoI.toUpper(), 60)) + u',' +
                      TextoSQL(CortaTexto(o.defeitoC.toUpper(), 60)) + QStringLiteral(",\"A\",null,null");
    for (int i = 0; i < 7; ++i) {
        colunas += QStringLiteral(",RMA_OBS%1").arg(i + 1);
        valores += u',' + TextoSQL(CortaTexto(o.obs[i].toUpper(), 100));
    }
    if (!o.ns.trimmed().isEmpty()) {
        colunas += QStringLiteral(",RMA_NS");
        valores += u',' + SerieEquipamento(o.ns);
    }
    t.Executa(QStringLiteral("insert into RMA(") + colunas + QStringLiteral(") values(") + valores + u')');
    t.Confirma();
    return id;
}

bool Altera(const Ordem& o) {
    const QString removaItens =
        QStringLiteral("Antes de você informar que o equipamento está fora da garantia, remova o ítem "
                       "inserirido para Troca em Garantia.");
    if (!o.garantia && TemItens(o.rma_id)) return Recusa(removaItens);
    QString sql = QStringLiteral("update RMA set RMA_GARANTIA=") +
                  TextoSQL(o.garantia ? QStringLiteral("S") : QStringLiteral("N")) +
                  QStringLiteral(",RMA_EQUIPAMENTO=") + TextoSQL(CortaTexto(o.equipamento, 80)) +
                  QStringLiteral(",MAT_ID=") + TextoSQL(o.mat_id);
    if (!o.ns.trimmed().isEmpty()) sql += QStringLiteral(",RMA_NS=") + SerieEquipamento(o.ns);
    sql += QStringLiteral(",RMA_DEFEITO_I=") + TextoSQL(CortaTexto(o.defeitoI.toUpper(), 60)) +
           QStringLiteral(",RMA_DEFEITO_C=") + TextoSQL(CortaTexto(o.defeitoC.toUpper(), 60)) +
           Observacoes(o.obs) + QStringLiteral(" where RMA_ID=%1 and RMA_SITUACAO=\"A\"").arg(o.rma_id);
    // An exchange item inserted on another workstation since the check keeps the order under warranty.
    if (!o.garantia)
        sql += QStringLiteral(" and not exists(select 1 from ITEM_RMA i where i.RMA_ID=RMA.RMA_ID)");
    TransacaoBanco t;
    if (t.Executa(sql) == 0)
        t.Recusa(!o.garantia && TemItens(o.rma_id)
                     ? QStringLiteral("Um ítem para Troca em Garantia foi inserido nesse RMA em outra "
                                      "estação. A alteração não foi feita.\r\r") +
                           removaItens
                     : Alterada);
    t.Confirma();
    return true;
}

bool Apaga(int rma_id) {
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar o registro de RMA selecionado?"), FocoNao))
        return false;
    TransacaoBanco t;
    t.Executa(QStringLiteral("delete from ITEM_RMA where RMA_ID=%1").arg(rma_id));
    t.Reivindica(QStringLiteral("delete from RMA where RMA_ID=%1 and RMA_SITUACAO=\"A\"").arg(rma_id),
                 Alterada);
    t.Confirma();
    return true;
}

bool PodeInserirTroca(int rma_id) {
    if (Bdfb->SelectUmValor(QStringLiteral("select RMA_GARANTIA from RMA where RMA_ID=%1").arg(rma_id))
            .trimmed() != QStringLiteral("S"))
        return Recusa(
            QStringLiteral("Não é possível inserir nesse RMA ítem para troca em garantia porque este "
                           "equipamento não está em garantia."));
    return true;
}

bool QuantidadeDoMaterial(const QString& mat_id, Moeda& quant) {
    if (TipoNS(mat_id) == QStringLiteral("C")) {
        quant = 1;
        return true;
    }
    return PedeQuantidade(quant, QStringLiteral("Digite a Quantidade:"),
                          QStringLiteral("Quantidade Inválida"), QuantidadeFracionavel(mat_id),
                          Moeda(MaiorQuantidadeLote), Moeda(1));
}

int InsereItem(int rma_id, const QString& mat_id, Moeda quant) {
    TransacaoBanco t;
    ReivindicaEmAndamento(t, QString::number(rma_id));
    // Taken out of warranty on another workstation since PodeInserirTroca read it.
    t.Reivindica(QStringLiteral("update RMA set RMA_GARANTIA=RMA_GARANTIA where RMA_ID=%1 and "
                                "RMA_GARANTIA=\"S\"")
                     .arg(rma_id),
                 QStringLiteral("Este RMA foi tirado da garantia em outra estação. O ítem para troca em "
                                "garantia não foi inserido."));
    t.Executa(QStringLiteral("insert into ITEM_RMA(IR_ID,RMA_ID,MAT_ID,IR_QUANT) values(") +
              SQLProximoId(QStringLiteral("ITEM_RMA"), QStringLiteral("IR_ID")) +
              QStringLiteral(",%1,").arg(rma_id) + TextoSQL(mat_id) + u',' + quant.Texto(4) + u')');
    const int id =
        Bdfb->SelectUmValor(QStringLiteral("select max(IR_ID) from ITEM_RMA where RMA_ID=%1").arg(rma_id))
            .toInt();
    t.Confirma();
    return id;
}

void DefineTrocaDiferente(int ir_id, const QString& mat_id, Moeda quant) {
    AlteraItem(ItemLido(ir_id), QStringLiteral("update ITEM_RMA set MAT_ID_TROCA=") + TextoSQL(mat_id) +
                                    QStringLiteral(",IR_QUANT_TROCA=") + quant.Texto(4));
}

bool RemoveTrocaDiferente(int ir_id) {
    const RegistroLido item = ItemLido(ir_id);
    if (!PerguntaSN(
            QStringLiteral("Tem certeza que deseja remover a troca \rpor produto diferente para o ítem "
                           "selecionado?"),
            FocoNao))
        return false;
    AlteraItem(item, QStringLiteral("update ITEM_RMA set MAT_ID_TROCA=null,IR_QUANT_TROCA=null"));
    return true;
}

bool RemoveItem(int ir_id) {
    const RegistroLido item = ItemLido(ir_id);
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja remover o ítem selecionado?"), FocoNao))
        return false;
    AlteraItem(item, QStringLiteral("delete from ITEM_RMA"));
    return true;
}

namespace {

// The serial typed for an item; empty when cancelled or refused.
QString PedeNS(const QString& texto) {
    Moeda valor;
    if (!PedeValor(valor, texto, QStringLiteral("Nº de Série Inválido"), u'I', 0)) return {};
    if (valor.ParaDouble() < 1) {
        MostraMensagem(QStringLiteral("Nº de Série Inválido"));
        return {};
    }
    return QString::number(static_cast<qint64>(valor.ParaDouble()));
}

Item UmItem(int ir_id) {
    const int rma_id =
        Bdfb->SelectUmValor(QStringLiteral("select RMA_ID from ITEM_RMA where IR_ID=%1").arg(ir_id)).toInt();
    for (const Item& i : Itens(rma_id))
        if (i.ir_id == ir_id) return i;
    return {};
}

} // namespace

bool RedefineNSDefeituoso(int ir_id) {
    const RegistroLido lido = ItemLido(ir_id);
    const Item item = UmItem(ir_id);
    if (item.ir_id == 0 || item.tipo != QStringLiteral("C")) return false;
    const QString ns = PedeNS(QStringLiteral("Entre com o Nº de Série da peça defetuosa:"));
    if (ns.isEmpty()) return false;
    const Serie s = LeSerie(ns);
    if (!s.existe) return Recusa(QStringLiteral("O NS defeituoso informado não existe no sistema."));
    if (s.mat_id != item.mat_id)
        return Recusa(QStringLiteral("O NS defeituoso informado não é do ítem escolhido."));
    if (s.situacao == QStringLiteral("E") &&
        !PerguntaSN(
            QStringLiteral("O NS defeituoso informado não saiu e \rpor isso não poderia está retornando. "
                           "Deseja aceitá-lo?"),
            FocoNao))
        return false;
    AlteraItem(lido, QStringLiteral("update ITEM_RMA set IR_NS=") + ns);
    return true;
}

bool RedefineNSSubstituto(int ir_id) {
    const RegistroLido lido = ItemLido(ir_id);
    const Item item = UmItem(ir_id);
    if (item.ir_id == 0 || item.tipoTroca != QStringLiteral("C")) return false;
    const QString ns = PedeNS(QStringLiteral("Entre com o Nº de Série da peça substituta:"));
    if (ns.isEmpty()) return false;
    const Serie s = LeSerie(ns);
    if (!s.existe) return Recusa(QStringLiteral("O NS substituto informado não existe no sistema."));
    if (!item.mat_troca.isEmpty() && s.mat_id != item.mat_troca)
        return Recusa(QStringLiteral("O NS substituto informado não é do ítem escolhido para a troca."));
    if (item.mat_troca.isEmpty() && s.mat_id != item.mat_id)
        return Recusa(QStringLiteral("O NS substituto informado não é do ítem escolhido."));
    if (s.situacao != QStringLiteral("E"))
        return Recusa(QStringLiteral("O NS substituto informado não está disponível no estoque?"));
    AlteraItem(lido, QStringLiteral("update ITEM_RMA set IR_NS_T=") + ns);
    return true;
}

void LimpaNS(int ir_id, bool defeituoso) {
    AlteraItem(ItemLido(ir_id), QStringLiteral("update ITEM_RMA set %1=null")
                                    .arg(defeituoso ? QStringLiteral("IR_NS") : QStringLiteral("IR_NS_T")));
}

namespace {

bool ConfereItens(int rma_id, const std::vector<Item>& itens) {
    if (Bdfb->SelectUmValor(QStringLiteral("select RMA_GARANTIA from RMA where RMA_ID=%1").arg(rma_id))
            .trimmed() == QStringLiteral("N"))
        return Recusa(QStringLiteral("Esse RMA não está em garantia."));
    for (const Item& i : itens) {
        if (!i.ns.isEmpty() && i.tipo == QStringLiteral("C")) {
            if (i.quant != Moeda(1)) return Recusa(UmAUm(i.mat_id, i.quant));
            const Serie s = LeSerie(i.ns);
            if (!s.existe)
                return Recusa(QStringLiteral("O NS defeituoso ") + i.ns +
                              QStringLiteral(" não existe no sistema."));
            if (s.mat_id != i.mat_id)
                return Recusa(QStringLiteral("O NS defeituoso informado não é do ítem definido."));
        }
        if (i.tipoTroca == QStringLiteral("C")) {
            if (i.QuantidadeTroca() != Moeda(1)) return Recusa(UmAUm(i.MaterialTroca(), i.QuantidadeTroca()));
            if (i.ns_t.isEmpty()) return Recusa(QStringLiteral("O NS substituto não foi definido."));
            const Serie s = LeSerie(i.ns_t);
            if (!s.existe)
                return Recusa(QStringLiteral("O NS substituto ") + i.ns_t +
                              QStringLiteral(" não existe no sistema."));
            if (s.mat_id != i.MaterialTroca())
                return Recusa(
                    QStringLiteral("O NS substituto informado não é do ítem definido para a troca."));
            if (s.situacao != QStringLiteral("E"))
                return Recusa(QStringLiteral("O NS substituto ") + i.ns_t +
                              QStringLiteral(" não está disponível no estoque?"));
        }
        if (!i.ns_t.isEmpty() && i.ns_t == i.ns)
            return Recusa(QStringLiteral("O NS substituto não pode ser igual ao defeituoso."));
    }
    return true;
}

} // namespace

bool ConfereTrocas(int rma_id) {
    return ConfereItens(rma_id, Itens(rma_id));
}

bool Confirma(int rma_id, const std::array<QString, 7>& obs) {
    const std::vector<Item> itens = Itens(rma_id);
    // The defective serials' situations as the confirmation is asked about them.
    QHash<QString, QString> defeituosos;
    for (const Item& i : itens) {
        if (i.ns.isEmpty()) continue;
        const Serie lida = LeSerie(i.ns);
        if (lida.existe) defeituosos.insert(i.ns, lida.situacao);
    }
    if (!itens.empty()) {
        if (!ConfereItens(rma_id, itens)) return false;
        if (!PerguntaSN(QStringLiteral(
                            "Atenção, esse evento fará a movimentação do ítem \rtrocado em garantia para o "
                            "estoque Não Conforme.\r\rTem certeza que deseja continuar?"),
                        FocoNao))
            return false;
        // Each exchange material must cover every item that takes it, beyond what is committed elsewhere.
        QHash<QString, Moeda> pedido;
        for (const Item& i : itens)
            pedido[i.MaterialTroca()] += i.QuantidadeTroca();
        for (const Item& i : itens) {
            const QString mat = i.MaterialTroca();
            const Moeda disponivel = TdmoB::SaldoEstoque(TdmoB::mat_pk(mat), TdmoB::EstoqueNormal) -
                                     Moeda(TdmoB::SaldoLinhaMontagem(mat));
            if (disponivel < pedido.value(mat))
                return Recusa(MsgSemEstoque + QStringLiteral(" o ítem \"") + mat + u'-' +
                              TdmoB::MATDESCRICAO(mat) + QStringLiteral("\".\rRMA não confirmado."));
        }
    }
    TransacaoBanco t;
    // The order held first, as an item's change holds it; then its items must be those asked about: one
    // added, changed or removed on another workstation since would move stock nobody confirmed.
    ReivindicaEmAndamento(t, QString::number(rma_id));
    if (Itens(rma_id) != itens)
        t.Recusa(QStringLiteral("Os ítens deste RMA foram alterados em outra estação.\rRMA não confirmado."));
    for (const Item& i : itens) {
        if (!TdmoB::Movimenta_Estoque(t, EstoqueNaoConforme, i.mat_id, i.quant, Moeda(), false,
                                      FluxoTrocaGarantia, rma_id, -1, -1, QString()))
            return false;
        if (defeituosos.contains(i.ns))
            t.Reivindica(
                QStringLiteral("update NS_COMP set NSC_S=null,LN_ID_S=null,NS_SITUACAO=\"O\" where NSC_ID=") +
                    i.ns + QStringLiteral(" and NS_SITUACAO=") + TextoSQL(defeituosos.value(i.ns)),
                QStringLiteral("O NS defeituoso ") + i.ns +
                    QStringLiteral(" foi alterado em outra estação.\rRMA não confirmado."));
        if (!TdmoB::Movimenta_Estoque(t, TdmoB::EstoqueNormal, i.MaterialTroca(), -i.QuantidadeTroca(),
                                      Moeda(), false, FluxoTrocaGarantia, rma_id, -1, -1, QString()))
            return false;
        if (!i.ns_t.isEmpty())
            t.Reivindica(
                QStringLiteral("update NS_COMP set NSC_S=\"R\",LN_ID_S=%1,NS_SITUACAO=\"S\" where NSC_ID=")
                        .arg(rma_id) +
                    i.ns_t + QStringLiteral(" and NS_SITUACAO=\"E\""),
                QStringLiteral("O NS substituto ") + i.ns_t +
                    QStringLiteral(" saiu do estoque em outra estação.\rRMA não confirmado."));
    }
    t.Reivindica(QStringLiteral("update RMA set RMA_SITUACAO=\"C\",RMA_DH_CONFIRM=") +
                     DataHoraSQL(AgoraEmpresa()) + Observacoes(obs) +
                     QStringLiteral(" where RMA_ID=%1 and RMA_SITUACAO=\"A\"").arg(rma_id),
                 Alterada);
    t.Confirma();
    return true;
}

bool PodeEntregar(int rma_id, QChar situacao) {
    if (situacao == u'A' && TemItens(rma_id))
        return Recusa(QStringLiteral(
            "Este RMA tem troca de materiais em garantia e, antes de ser entregue, precisa ser "
            "confirmado."));
    return true;
}

bool Entrega(int rma_id, QChar situacao, const std::array<QString, 7>& obs) {
    if (!PodeEntregar(rma_id, situacao)) return false;
    TransacaoBanco t;
    // An order in progress is delivered only while it still has no items.
    QString onde =
        QStringLiteral(" where RMA_ID=%1 and RMA_SITUACAO=").arg(rma_id) + TextoSQL(QString(situacao));
    if (situacao == u'A')
        onde += QStringLiteral(" and not exists(select 1 from ITEM_RMA i where i.RMA_ID=RMA.RMA_ID)");
    t.Reivindica(QStringLiteral("update RMA set RMA_SITUACAO=\"E\",RMA_DH_ENTREGA=") +
                     DataHoraSQL(AgoraEmpresa()) + Observacoes(obs) + onde,
                 Alterada);
    t.Confirma();
    return true;
}

} // namespace RMA

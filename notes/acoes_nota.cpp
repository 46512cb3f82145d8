#include "notes/acoes_nota.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/localiza.h"
#include "core/moeda.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "registries/frmpessoa.h"
#include "taxrules/periodo_fiscal_sql.h"

#include <QDialog>
#include <QStringList>

namespace {

constexpr int DireitoProducao = 17;
constexpr int DireitoNotasSaida = 28;
constexpr int DireitoDI = 31;
// The NF-e layout's xPed and nItemPed of an item (I60, I61).
constexpr int MaximoPedidoCompra = 15;
constexpr int MaximoItemPedidoCompra = 999999;

QString Nota(int not_id) {
    return QString::number(not_id);
}

QString Coluna(int not_id, const QString& coluna) {
    return Bdfb
        ->SelectUmValor(QStringLiteral("select ") + coluna + QStringLiteral(" from notas where not_id=") +
                        Nota(not_id))
        .trimmed();
}

} // namespace

namespace NotaS {

void GravaNota(int not_id, const QString& atribuicao, const std::vector<CondicaoNota>& condicoes) {
    QStringList todas;
    for (const CondicaoNota& c : condicoes)
        todas << QStringLiteral("(") + c.condicao + u')';
    TransacaoBanco t;
    // Another workstation's write of the note, waited for, is read again: the conditions tell what it
    // changed.
    if (t.Trava(QStringLiteral("update notas set ") + atribuicao + QStringLiteral(" where not_id=") +
                Nota(not_id) + QStringLiteral(" and ") + todas.join(QStringLiteral(" and "))) > 0) {
        t.Confirma();
        return;
    }
    const QString contagem = QStringLiteral("select count(*) from notas where not_id=") + Nota(not_id);
    if (Bdfb->SelectUmValor(contagem).toInt() == 0) t.Recusa(QStringLiteral("A nota não existe mais."));
    for (const CondicaoNota& c : condicoes)
        if (Bdfb->SelectUmValor(contagem + QStringLiteral(" and (") + c.condicao + u')').toInt() == 0)
            t.Recusa(c.recusa);
    t.Recusa(MsgNotaAlteradaOutraEstacao);
}

QString ColunasComoLidas(int not_id, const QStringList& colunas) {
    // Each value as the engine's own text, compared as text; one holding a quote (never written by this
    // system, whose literals drop them) can't be put in a statement and is compared by its hash.
    QStringList lidas;
    for (const QString& c : colunas) {
        const QString texto = QStringLiteral("cast(") + c + QStringLiteral(" as varchar(250))");
        lidas << texto << QStringLiteral("hash(") + texto + u')';
    }
    TNQuery q(QStringLiteral("select ") + lidas.join(u',') + QStringLiteral(" from notas where not_id=") +
              Nota(not_id));
    if (q.Eof()) return QStringLiteral("1=0");
    QStringList condicoes;
    for (int i = 0; i < colunas.size(); ++i) {
        const TCampo valor = q.Fields(2 * i);
        if (valor.IsNull()) {
            condicoes << QStringLiteral("(") + colunas.at(i) + QStringLiteral(") is null");
            continue;
        }
        const QString texto = valor.AsString();
        if (texto.contains(u'\'') || texto.contains(u'"'))
            condicoes << lidas.at(2 * i + 1) + u'=' + q.Fields(2 * i + 1).AsString();
        else
            condicoes << lidas.at(2 * i) + u'=' + Aspas(texto);
    }
    return condicoes.join(QStringLiteral(" and "));
}

void Definirpedidodecompra1Click(int not_id) {
    if (not_id <= 0) return;
    const QString lido = ColunaComoLida(not_id, QStringLiteral("not_pedido_compra"));
    QString pedido = Coluna(not_id, QStringLiteral("not_pedido_compra"));
    if (!PedeTexto(QStringLiteral("Informe o pedido:"), pedido)) return;
    // Each item of the NF-e repeats it as xPed, which the layout holds to 15 characters: a longer one
    // would make a note the schema refuses, a cut one would name another order.
    if (pedido.trimmed().size() > MaximoPedidoCompra) {
        MostraMensagem(QStringLiteral("O pedido de compra vai em cada ítem da NF-e (xPed) e tem no máximo %1 "
                                      "caracteres; o informado tem %2.")
                           .arg(MaximoPedidoCompra)
                           .arg(pedido.trimmed().size()));
        return;
    }
    GravaNota(not_id, QStringLiteral("not_pedido_compra=") + TextoSQL(pedido.trimmed()), lido);
}

void DefinirItemdoPedidodeCompra1Click(int not_id) {
    if (not_id <= 0) return;
    const QString invalido = QStringLiteral("Ítem inválido");
    const QString lido = ColunaComoLida(not_id, QStringLiteral("not_item_pedido_compra"));
    Moeda item;
    if (!PedeValor(item, QStringLiteral("Informe o Item do Pedido de Compra:"), invalido, u'I',
                   Coluna(not_id, QStringLiteral("not_item_pedido_compra")).toInt()))
        return;
    // nItemPed of the NF-e: at most six digits
    if (item < Moeda(0) || item > Moeda(MaximoItemPedidoCompra)) {
        MostraMensagem(invalido);
        return;
    }
    GravaNota(not_id,
              QStringLiteral("not_item_pedido_compra=") + QString::number(item.Bruto() / Moeda::Escala),
              lido);
}

void Definirtemaserproduzidocommateriaisdestanota1Click(int not_id) {
    if (not_id <= 0 || Coluna(not_id, QStringLiteral("fis_cfop")).toInt() >= 5000) return;
    // still an entry, and no other product set meanwhile
    const QString lido =
        QStringLiteral("fis_cfop<5000 and ") + ColunaComoLida(not_id, QStringLiteral("mat_id_producao"));
    QString codigo;
    if (LocalizaMaterial(codigo, QStringLiteral("b.mat_pm=\"S\""), QStringLiteral("Defina o produto:"), false,
                         QString(), 0) != u'L' ||
        codigo.isEmpty() || codigo == QLatin1String("0"))
        return;
    GravaNota(not_id, QStringLiteral("mat_id_producao=") + TextoSQL(codigo), lido);
    MostraMensagem(QStringLiteral("Ítem ") + codigo + QStringLiteral(" definido."));
}

void DefinirVendedor1Click(int not_id) {
    if (not_id <= 0 || !TestaDireito(DireitoNotasSaida)) return;
    const QString lido = ColunaComoLida(not_id, QStringLiteral("p_id_vend"));
    int vendedor = Coluna(not_id, QStringLiteral("p_id_vend")).toInt();
    if (LocalizaCliente(vendedor, QStringLiteral("o Vendedor:"), QStringLiteral("P_vendedor=\"S\""), false) !=
            u'L' ||
        vendedor == 0)
        return;
    GravaNota(not_id, QStringLiteral("p_id_vend=") + NumeroSQL(vendedor), lido);
}

void ConsultarNmerodoProcesso1Click(int not_id) {
    if (not_id <= 0) return;
    const QString processo = Coluna(not_id, QStringLiteral("ind_processo"));
    MostraMensagem(processo.isEmpty() ? QStringLiteral("O número do processo não foi definido.")
                                      : QStringLiteral("Processo ") + processo + u'.');
}

bool LimparNmerodoProcesso1Click(int not_id) {
    if (not_id <= 0) return false;
    const QString confirmada = QStringLiteral("Não pode ser feito pois esta é uma nota fiscal confirmada.");
    if (Coluna(not_id, QStringLiteral("not_situacao")) == QLatin1String("N")) {
        MostraMensagem(confirmada);
        return false;
    }
    // confirmed meanwhile on another workstation: its process stays
    GravaNota(not_id, QStringLiteral("ind_processo=null"), QStringLiteral("not_situacao<>'N'"), confirmada);
    return true;
}

void GerarConversodeDI1Click() {
    if (!TestaDireito(DireitoDI)) return;
    AbreFormModal(QStringLiteral("TfrmDI_BD"));
}

void ChecagemdeUsurio1Click(int not_id) {
    if (not_id <= 0) return;
    TNQuery q(QStringLiteral("select usu_id_c,usu_id_a,usu_id_t,usu_id_x from notas where not_id=") +
              Nota(not_id));
    if (q.Eof()) return;
    const auto usuario = [&q](int i) {
        if (q.Fields(i).IsNull()) return QStringLiteral(" - ");
        const QString id = q.Fields(i).AsString().trimmed();
        return id + QStringLiteral(" - ") +
               Bdfb->SelectUmValor(QStringLiteral("select usu_nome from usuario where usu_id=") +
                                   NumeroSQL(q.Fields(i).AsInteger()))
                   .trimmed();
    };
    MostraMensagem(QStringLiteral("Inserção: ") + usuario(0) + QStringLiteral("\rAlteração: ") + usuario(1) +
                   QStringLiteral("\rTransformação Nota: ") + usuario(2) +
                   QStringLiteral("\rCancelamento: ") + usuario(3));
}

void Preencher1Click() {
    double quantidade = 0;
    if (!PedeValorDouble(quantidade, QStringLiteral("Informe a quantidade de notas:"),
                         QStringLiteral("Quantidade inválida."), u'I', 10000))
        return;
    if (quantidade < 1 || quantidade > 50000) return;
    // A confirmed note of a closed month keeps what its month was filed with (the files work its key out
    // when they need it): the back-fill takes the open months' notes and says how many it left.
    const QString sem = QStringLiteral(" from notas where not_lan_emi='E' and not_status_xml=3 and "
                                       "(not_chave_nfe is null or not_chave_nfe='') and ");
    const QString aberta = QStringLiteral("(not_situacao is distinct from 'N' or not_dh is null or ") +
                           PeriodoFiscalAbertoSQL(QStringLiteral("not_dh")) + u')';
    QList<int> notas;
    int deixadas = 0;
    {
        const LeiturasJuntas leituras;
        TNQuery q(QStringLiteral("select first ") + QString::number(static_cast<int>(quantidade)) +
                  QStringLiteral(" not_id") + sem + aberta + QStringLiteral(" order by not_id desc"));
        for (; !q.Eof(); q.Next())
            notas << q.Fields(0).AsInteger();
        deixadas =
            Bdfb->SelectUmValor(QStringLiteral("select count(*)") + sem + QStringLiteral("not") + aberta)
                .toInt();
    }
    // all the keys or none: a failure leaves every note as it was
    TransacaoBanco t;
    for (int id : notas) {
        int dv = 0;
        const QString chave = TModNotaClass::Chave_Acesso_NFE(id, dv, false);
        t.Executa(QStringLiteral("update notas set not_chave_nfe=") + TextoSQL(chave) +
                  QStringLiteral(" where not_id=") + Nota(id) +
                  QStringLiteral(" and (not_chave_nfe is null or not_chave_nfe='') and ") + aberta);
    }
    t.Confirma();
    MostraMensagem(deixadas == 0 ? QStringLiteral("Concluido.")
                                 : QStringLiteral("Concluido.\r\r") + QString::number(deixadas) +
                                       QStringLiteral(" nota(s) de período fiscal fechado ficaram sem chave: "
                                                      "o período fechado não é alterado."));
}

void cmdLTOClick() {
    QString texto;
    if (!PedeTexto(QStringLiteral("Digite o texto:"), texto) || texto.trimmed().isEmpty()) return;
    QStringList ids;
    TNQuery q(
        QStringLiteral("select not_id from notas where not_situacao='N' and not_dh_c is null and not_obs "
                       "like ") +
        TextoSQL(u'%' + texto + u'%') + QStringLiteral(" order by not_id"));
    for (; !q.Eof(); q.Next())
        ids << q.Fields(0).AsString().trimmed();
    if (ids.isEmpty())
        MostraMensagem(QStringLiteral("Texto não encontrado."));
    else
        MostraMensagem(
            QStringLiteral(
                "A seguir seguem os IDs das notas fiscais que possuem o texto digitado na observação:\r\r") +
            ids.join(u','));
}

void cmdProdClick(const QString& legenda) {
    if (!TestaDireito(DireitoProducao)) return;
    AbreFormModal(QStringLiteral("TfrmProducao1"), legenda);
}

void CadastraPessoaTecla() {
    CadastroPessoaNaHora();
}

} // namespace NotaS

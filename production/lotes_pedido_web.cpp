// Web order import into production lots.
#include "production/lotes_pedido_web.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/documento_xml.h"
#include "core/relatorioweb.h"
#include "core/relogio_empresa.h"
#include "core/tab_notas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/web.h"
#include "production/lotes.h"
#include "production/lotes_apoio.h"
#include "production/lotes_quantidade.h"
#include "shell/modulob_inicio.h"
#include "stock/quantidades.h"

#include <vector>

namespace {

struct Componente {
    QString codigo;
    Moeda quant;
};

struct ItemPedido {
    QString codigo;
    Moeda quant;
    Moeda valor;
    std::vector<Componente> componentes;
};

// An item's value comes with the decimal comma, thousands parted by points.
bool LeNumeroWeb(const QString& texto, Moeda& valor) {
    QString t = RemovePontos(texto.trimmed());
    return Moeda::DeTexto(t, valor);
}

// The trimmed text of `e`'s own child `nome` (not a component's); empty when there is none.
QString Filho(const ElementoXML& e, QStringView nome) {
    for (const ElementoXML& f : e.filhos)
        if (f.nome == nome) return f.texto.trimmed();
    return {};
}

} // namespace

QString EnderecoPedidoWeb(const QString& host, int pedido) {
    if (ModoDesenvolvedor) return QStringLiteral("C:\\tempzorb\\aa.xml?x=") + Num(pedido);
    return QStringLiteral("http://") + host +
           QStringLiteral(":8080/webvesko/servlet/ServletEnvioDadosZORB?cd_rotina=1&num_documento=") +
           Num(pedido);
}

bool PedidoRepetido(int pedido) {
    const QString n = Num(pedido);
    if (Bdfb->SelectUmValor(
            QStringLiteral("select count(*)from notas where not_dh_c is null and not_tipo in(\"V\","
                           "\"VC\") and not_pedido=") +
            n) != u"0")
        return true;
    return Bdfb->SelectUmValor(
               QStringLiteral("select count(*)from ecf where cf_cancelado is null and cf_pedido=") + n) !=
           u"0";
}

QList<int> ImportaRespostaPedidoWeb(int pedido, const QString& resposta, const QString& endereco) {
    // Read from the parsed reply: a tag inside a comment or a CDATA text decides nothing.
    const ElementoXML documento = LeDocumentoXML(resposta);
    const ElementoXML* dados = ProcuraXML(&documento, u"DADOS");
    if (!dados || (dados->filhos.empty() && dados->texto.trimmed().isEmpty())) {
        MostraMensagem(QStringLiteral("Pedido incompleto."));
        TdmoB::TelaRelatorioWeb(QStringList{resposta});
        return {};
    }
    const QString codigo = ValorXML(&documento, u"CD_RETORNO");
    if (codigo != u"0") {
        MostraMensagemTempo(QStringLiteral("Código de retorno diferente de zero.\r") +
                                TdmoB::TextoRetornoWeb(codigo) + QStringLiteral("\r\r") + u'\r' +
                                ValorXML(&documento, u"MSG_RETORNO") + u'\r' + endereco,
                            10);
        return {};
    }
    // The whole reply is read before anything is written: a bad figure refuses the order.
    std::vector<ItemPedido> itens;
    QStringList avisos;
    std::vector<const ElementoXML*> grupos;
    TodosXML(documento, u"ITEM", grupos);
    for (const ElementoXML* grupo : grupos) {
        ItemPedido item;
        item.codigo = Filho(*grupo, u"COD_PRODUTO");
        if (item.codigo.isEmpty()) continue;
        if (Bdfb->SelectUmValor(QStringLiteral("select mat_pm from materiais where mat_id=") +
                                TextoSQL(item.codigo)) != u"S")
            continue;
        // The quantity as a component's: a decimal comma where the company counts fractions.
        const bool ok = Moeda::DeTexto(Filho(*grupo, u"QUANTIDADE"), item.quant) &&
                        item.quant == UnidadesInteiras(item.quant);
        const QString textoValor = Filho(*grupo, u"VALOR");
        if (!ok || item.quant < MenorQuantidade(QuantidadesFracionadas()) ||
            (!textoValor.isEmpty() && !LeNumeroWeb(textoValor, item.valor))) {
            MostraMensagem(QStringLiteral("Quantidade ou valor inválido no ítem \"") + item.codigo +
                           QStringLiteral("\" do pedido.\rPedido não importado."));
            return {};
        }
        if (!QuantidadeLoteAceita(item.codigo, item.quant)) {
            MostraMensagem(QStringLiteral("Pedido não importado."));
            return {};
        }
        std::vector<const ElementoXML*> componentes;
        TodosXML(*grupo, u"COMPONENTE", componentes);
        for (const ElementoXML* comp : componentes) {
            Componente c;
            c.codigo = Filho(*comp, u"COD_PRODUTO");
            if (c.codigo.isEmpty()) continue;
            // A component's quantity has no thousands: only its decimal comma.
            if (!Moeda::DeTexto(Filho(*comp, u"QUANTIDADE"), c.quant) || c.quant <= Moeda()) {
                MostraMensagem(QStringLiteral("Quantidade inválida no componente \"") + c.codigo +
                               QStringLiteral("\" do pedido.\rPedido não importado."));
                return {};
            }
            if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from materiais where mat_id=") +
                                    TextoSQL(c.codigo)) == u"0") {
                avisos << QStringLiteral("O componente \"") + c.codigo +
                              QStringLiteral("\" não está cadastrado e não foi inserido.");
                continue;
            }
            item.componentes.push_back(c);
        }
        itens.push_back(item);
    }
    QList<int> lotes;
    try {
        TransacaoBanco t;
        for (const ItemPedido& item : itens) {
            const int numero = ProximoNumeroLote();
            t.Executa(
                QStringLiteral("insert into lotep(lop_id,lop_data,mat_id,lop_quant,lop_situacao,lop_obs,"
                               "lop_prven,usu_id,lop_versao)values(") +
                Num(numero) + QStringLiteral(",") + DataSQL(HojeEmpresa()) + QStringLiteral(",") +
                TextoSQL(item.codigo.left(20)) + u',' + QuantidadeSQL(item.quant) +
                QStringLiteral(",\"E\",") + TextoSQL(QStringLiteral("PEDIDO: ") + Num(pedido)) + u',' +
                NumeroSQL(item.valor.ParaDouble()) + u',' + Num(IdUsuario) + QStringLiteral(",\"1\")"));
            for (const Componente& c : item.componentes)
                t.Executa(TTab_ITEMLP::Insert(ValorNulo, numero, c.codigo, c.quant.ParaDouble(), 0, 0,
                                              ValorNulo, true));
            lotes << numero;
        }
        t.Confirma();
    } catch (const AbortaSilencioso&) {
        return {};
    }
    for (const QString& a : avisos)
        MostraMensagem(a);
    return lotes;
}

QList<int> ImportaPedidoWebLotes(int pedido, const QString& endereco) {
    QStringList linhas;
    AbrePaginaWeb(endereco, false, linhas);
    return ImportaRespostaPedidoWeb(pedido, linhas.join(u'\n'), endereco);
}

void ConfereRotinasWebVesko() {
    const QString host = TdmoB::Ip_WebVesko();
    QStringList linhas;
    AbrePaginaWeb(
        QStringLiteral("http://") + host +
            QStringLiteral(":8080/webvesko/servlet/ServletListarOpeRequisicao?ini_periodo=31/01/2020&") +
            QStringLiteral("fim_periodo=31/05/2021&cd_produto=27677"),
        false, linhas);
    MostraMensagem(linhas.join(u'\r'));
}

#include "notes/comprovante_tef.h"

#include "core/dialogos.h"
#include "core/documento_xml.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "core/web.h"
#include "fiscaldocs/nfce.h"
#include "shell/modulob_inicio.h"

namespace {

const ComprovanteTef Comprovantes[] = {
    {"Imprimir Comprovante Tef SG Pedido", "numPedido=", "do Pedido:"},
    {"Imprimir Comprovante Tef SG Pedido Cancelamento", "tipo=C&numPedido=", "do Pedido:"},
    {"Imprimir Comprovante Tef SG OS", "numOs=", "da OS:"},
    {"Imprimir Comprovante Tef SG OS Cancelamento", "tipo=C&numOs=", "da OS:"},
    {"Imprimir Comprovante Tef SG Avuso", "numDocAvulso=", "do Doc. Avulso:"},
};

} // namespace

QStringList LinhasComprovanteTef(const QString& pagina) {
    QStringList linhas;
    const ElementoXML documento = LeDocumentoXML(pagina);
    const QString conteudo = ValorXML(&documento, u"comprovanteTef");
    if (conteudo.isEmpty()) return linhas;
    SeparaTexto(conteudo, QChar(0x00A7), linhas);
    for (QString& l : linhas) {
        if (l.endsWith(u'"')) l[l.size() - 1] = u' ';
        if (l.startsWith(u'"')) l[0] = u' ';
        l = l.trimmed();
    }
    return linhas;
}

const ComprovanteTef* ComprovantesTef(int& quantos) {
    quantos = int(std::size(Comprovantes));
    return Comprovantes;
}

namespace NotaS {

void ImprimeComprovanteTef(const ComprovanteTef& c) {
    const QString ip = TdmoB::Ip_WebVenda();
    if (ip.isEmpty()) return;
    Moeda numero;
    if (!PedeValor(numero, QStringLiteral("Informe o número ") + QString::fromUtf8(c.numero),
                   QStringLiteral("Número Inválido."), u'I', 0))
        return;
    const QString endereco = QStringLiteral("http://") + ip +
                             QStringLiteral(":8080/WS-OffLine/ServletTransfWebVeskoZORBImpressao?") +
                             QString::fromUtf8(c.consulta) + QString::number(qint64(numero.ParaDouble()));
    QStringList pagina;
    AbrePaginaWeb(endereco, false, pagina);
    const QStringList linhas = LinhasComprovanteTef(pagina.join(u'\n'));
    if (linhas.isEmpty()) {
        MostraMensagem(QStringLiteral("Comprovante não encontrado.\r\r") + endereco);
        return;
    }
    Imprime_na_ImpresoraNFCe(linhas, false, true);
}

} // namespace NotaS

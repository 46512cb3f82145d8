#include "notes/xml_nota_arquivos.h"

#include "notes/acoes_nota.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documento_xml.h"
#include "core/documentos.h"
#include "core/gravaarquivo.h"
#include "core/localiza.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "notes/acoes_nota.h"
#include "notes/importa_xml_recebido.h"
#include "notes/numeros_nota.h"
#include "notes/xml_secundario.h"
#include "platform/caminhos.h"
#include "taxrules/bloqueio_fiscal.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

std::function<QString(const QString& proposto)> EscolheArquivoSalvarXML = [](const QString& proposto) {
    QString arquivo = proposto;
    return SalvaArquivo(QStringLiteral("Arquivo XML|*.xml"), QStringLiteral("xml"), arquivo) ? arquivo
                                                                                             : QString();
};

namespace {

const QString ArquivoProposto = QStringLiteral("xml.xml");

QString TextoNotaBlob(const QString& campo, int id) {
    QStringList linhas;
    Bdfb->CarregarTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), campo, QString::number(id),
                        linhas);
    return linhas.join(QStringLiteral("\r\n"));
}

// An XML or order value read as a currency value: point or comma; anything unreadable is 0.
Moeda LeValor(const QString& texto) {
    Moeda m;
    if (!Moeda::DeTexto(texto.trimmed(), m)) return Moeda();
    return m;
}

// A quantity in the form the gateway gives the note's own (decimal comma, no trailing zeros), so that
// the two lists compare as texts.
QString TextoQuantidade(Moeda m) {
    return TextoDoValor(QVariant(m.ParaDouble()));
}

// The trimmed text of `e`'s own child `nome`; empty when there is none.
QString Filho(const ElementoXML& e, QStringView nome) {
    for (const ElementoXML& f : e.filhos)
        if (f.nome == nome) return f.texto.trimmed();
    return {};
}

struct DadosNota {
    bool existe = false;
    QString lanEmi, situacao, importado, chaveGuardada, semItem, cnpjDest, tipo;
    int status = 0;
    int ct = 0;
    Moeda total;
    qint64 numero = 0;
    QDateTime dh;
};

DadosNota LeNota(int id) {
    DadosNota d;
    TNQuery q(QStringLiteral(
                  "select n.not_lan_emi,n.not_situacao,n.not_xml_importado,n.not_chave_nfe,"
                  "n.not_sem_item,d.dest_cnpj_cpf,n.not_status_xml,n.not_ct,n.not_vtotal,n.not_num,n.not_dh "
                  "from notas n left join notas_dest d on d.not_id=n.not_id where n.not_id=") +
              QString::number(id));
    if (q.Eof()) return d;
    d.existe = true;
    d.lanEmi = q.Fields(0).AsString().trimmed();
    d.situacao = q.Fields(1).AsString().trimmed();
    d.importado = q.Fields(2).AsString().trimmed();
    d.chaveGuardada = q.Fields(3).AsString().trimmed();
    d.semItem = q.Fields(4).AsString().trimmed();
    d.cnpjDest = NormalizaCPFCNPJ(q.Fields(5).AsString());
    d.status = q.Fields(6).AsInteger();
    d.ct = q.Fields(7).AsInteger();
    d.total = q.Fields(8).AsMoeda();
    d.numero = q.Fields(9).AsLargeInt();
    d.dh = q.Fields(10).AsDateTime();
    return d;
}

// The condition that the note's stored XML is still the one it holds now.
QString XmlComoLido(int id) {
    TNQuery q(QStringLiteral("select hash(not_xml) from notas where not_id=") + QString::number(id));
    if (q.Eof()) return QStringLiteral("1=0");
    return q.Fields(0).IsNull() ? QStringLiteral("not_xml is null")
                                : QStringLiteral("hash(not_xml)=") + q.Fields(0).AsString();
}

QString ChaveCalculada(int id) {
    int dv = 0;
    return TModNotaClass::Chave_Acesso_NFE(id, dv, false);
}

void EntregaRelatorio(const QString& texto, QString& relatorio, QChar modo) {
    if (modo == u'R')
        relatorio = texto;
    else
        MostraMensagem(texto);
}

QString OuTracos(const QStringList& l, qsizetype i) {
    return i < l.size() ? l[i] : QStringLiteral("---");
}

// The XML file of an open dialog, read as the UTF-8 it is.
bool LeArquivoXML(QStringList& xml) {
    QString arquivo;
    if (!EscolheArquivo(QStringLiteral("Arquivo XML|*.xml"), arquivo) || arquivo.trimmed().isEmpty())
        return false;
    QByteArray bytes;
    if (QString causa; !LeArquivoComum(arquivo, bytes, &causa)) {
        MostraMensagem(QStringLiteral("Não foi possível ler o arquivo \"") + arquivo +
                       QStringLiteral("\": ") + causa + u'.');
        return false;
    }
    xml = QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    return true;
}

void GravaOuAvisa(const QString& arquivo, const QString& texto) {
    if (!GravaArquivoXML(arquivo, texto)) AvisaArquivoNaoGravado(arquivo);
}

void ExportaSelecionada(int id) {
    const DadosNota d = LeNota(id);
    if (!d.existe) return;
    QString chave;
    if (d.lanEmi != QLatin1String("L")) {
        if (d.status != 3) {
            MostraMensagem(QStringLiteral("Essa Nota Fiscal não esta na situação necessária para gerar o "
                                          "XML.\r\rStatus XML diferente de \"3 - NFe AUTORIZADA\"."));
            return;
        }
        chave = ChaveCalculada(id);
    } else {
        chave = d.chaveGuardada;
    }
    const QString escolhido = EscolheArquivoSalvarXML(ArquivoProposto);
    if (escolhido.isEmpty()) return;
    const QString arquivo = PastaDoArquivo(escolhido) + chave + QStringLiteral("-nfe.xml");
    const QString texto = TextoNotaBlob(QStringLiteral("NOT_XML"), id);
    if (texto.trimmed().isEmpty()) {
        RecuperaXMLBancoSecundario(id, arquivo);
        return;
    }
    if (!GravaArquivoXML(arquivo, texto)) {
        AvisaArquivoNaoGravado(arquivo);
        return;
    }
    MostraMensagem(QStringLiteral("Arquivo gerado."));
}

// Options 2 to 4: every authorised note of the period, optionally of one person or only sales.
void ExportaPeriodo(int opcao) {
    QDateTime inicio = DataHoraServidor, fim = DataHoraServidor;
    if (!PedeIntervaloDatas(QStringLiteral("Defina o período:"), inicio, fim)) return;
    const QString escolhido = EscolheArquivoSalvarXML(ArquivoProposto);
    if (escolhido.isEmpty()) return;
    QString filtro;
    if (opcao == 3) {
        int p_id = 0;
        if (LocalizaCliente(p_id, QStringLiteral("Localizar Pessoa"), QString(), false) != u'L') return;
        filtro = QStringLiteral(" and p_id=") + QString::number(p_id);
    } else if (opcao == 4) {
        filtro = QStringLiteral(" and not_tipo in(\"V\",\"VC\",\"VIN\")");
    }
    const QString pasta = PastaDoArquivo(escolhido);
    std::vector<int> ids;
    {
        TNQuery q(QStringLiteral("select not_id from notas where ") +
                  PeriodoSQL(QStringLiteral("not_dh"), inicio.date(), fim.date()) +
                  QStringLiteral(" and not_situacao=\"N\" and not_dh_c is null and not_status_xml=3") +
                  filtro + QStringLiteral(" order by not_id"));
        for (; !q.Eof(); q.Next())
            ids.push_back(q.Fields(0).AsInteger());
    }
    // A note whose XML moved to the secondary database is read from there; the connection is opened
    // once, at the first such note. A note with no XML anywhere gets no file and is named at the end.
    std::optional<ConexaoBancoXML> secundario;
    bool secundarioAberto = false;
    QStringList semXml;
    for (int id : ids) {
        const QString chave = ChaveCalculada(id);
        QString texto = TextoNotaBlob(QStringLiteral("NOT_XML"), id);
        if (texto.trimmed().isEmpty()) {
            if (!secundario) secundarioAberto = secundario.emplace().Abre(false);
            if (secundarioAberto) texto = XMLNotaBancoSecundario(*secundario, id);
        }
        if (texto.trimmed().isEmpty())
            semXml << chave;
        else
            GravaOuAvisa(pasta + chave + QStringLiteral("-nfe.xml"), texto);
    }
    if (!semXml.isEmpty())
        MostraMensagem(QStringLiteral("O XML destas notas não está armazenado, nenhum arquivo foi gerado "
                                      "para elas:\r\r") +
                       semXml.join(u'\r'));
}

// Option 5: the note's data as XML, in the file the user names in the dialog.
void ExportaIntercambio(int id) {
    const QString escolhido =
        EscolheArquivoSalvarXML(QStringLiteral("XML_ID_") + QString::number(id) + QStringLiteral(".xml"));
    if (escolhido.isEmpty()) return;
    QStringList stl;
    int amb = 0;
    QString chave;
    if (!TModNotaClass::MontaXML(id, stl, amb, chave)) {
        MostraMensagem(QStringLiteral("Não foi possível montar o XML da nota."));
        return;
    }
    if (GravaArquivoXML(escolhido, stl.join(QStringLiteral("\r\n"))))
        MostraMensagem(QStringLiteral("Arquivo gerado."));
    else
        AvisaArquivoNaoGravado(escolhido);
}

} // namespace

QString PastaDoArquivo(const QString& arquivo) {
    const int corte = std::max(arquivo.lastIndexOf(u'\\'), arquivo.lastIndexOf(u'/'));
    return corte >= 0 ? arquivo.left(corte + 1) : QString();
}

bool ArmazenaXMLNota(int not_id, QStringList xml) {
    const DadosNota d = LeNota(not_id);
    if (!d.existe) return false;
    // The note as read here and asked about: what tells the key the XML must carry, and the XML it held.
    const QString lida =
        NotaS::ColunasComoLidas(not_id, {QStringLiteral("NOT_LAN_EMI"), QStringLiteral("NOT_XML_IMPORTADO"),
                                         QStringLiteral("NOT_CHAVE_NFE")}) +
        QStringLiteral(" and ") + XmlComoLido(not_id);
    const bool lancada = d.lanEmi == QLatin1String("L");
    if (!TextoNotaBlob(QStringLiteral("NOT_XML"), not_id).trimmed().isEmpty()) {
        if (!lancada) {
            MostraMensagem(QStringLiteral("Esse evento é só para notas lançadas emitidas por terceiros."));
            return false;
        }
        if (!PerguntaSN(QStringLiteral("XML já armazenado. Deseja substituir?"), FocoNao)) return false;
    }
    if (xml.isEmpty() && !LeArquivoXML(xml)) return false;

    const bool importado = d.importado == QLatin1String("S");
    const QString esperada = (!lancada && !importado) ? ChaveCalculada(not_id) : d.chaveGuardada;
    const QString texto = xml.join(QStringLiteral("\r\n"));
    const NFeRecebida recebida = LeNFeRecebida(texto);
    const QString doDocumento = recebida.documentoChave.chaveProtocolo;
    if (doDocumento != esperada) {
        MostraMensagem(QStringLiteral("Esse XML não é dessa nota.\r\r") + esperada + '\r' + doDocumento);
        return false;
    }
    // A total its own values don't make up is no document to keep for the note.
    if (const QString divergencia = DivergenciaDoTotal(recebida); !divergencia.isEmpty()) {
        MostraMensagem(divergencia + QStringLiteral("\r\rO XML não foi armazenado."));
        return false;
    }
    // The mark and the text together, on the note as read; another workstation's store meanwhile stands.
    TransacaoBanco t;
    t.Reivindica(QStringLiteral("update notas set not_xml_armazenado=\"S\" where not_id=") +
                     QString::number(not_id) + QStringLiteral(" and ") + lida,
                 NotaS::MsgNotaAlteradaOutraEstacao);
    Bdfb->SalvaTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                     QString::number(not_id), texto);
    // A refused store (too large, database error) was shown by the gateway: no success after it.
    if (TextoNotaBlob(QStringLiteral("NOT_XML"), not_id).trimmed() != texto.trimmed()) return false;
    t.Confirma();
    if (!importado) MostraMensagem(QStringLiteral("XML Armazenado."));
    return true;
}

bool ComparaItensXMLNota(int not_id, QString& relatorio, QChar modo) {
    relatorio.clear();
    const QString xml = TextoNotaBlob(QStringLiteral("NOT_XML"), not_id);
    if (xml.trimmed().isEmpty()) return true;

    // From the parsed document: a tag inside a comment or a CDATA text is none.
    const ElementoXML documento = LeDocumentoXML(xml);
    const Moeda totalXml = LeValor(ValorXML(&documento, u"vNF"));
    QStringList codX, qtX;
    std::vector<const ElementoXML*> dets;
    TodosXML(documento, u"det", dets);
    for (const ElementoXML* det : dets) {
        const QString cod = ValorXMLGrupo(det, u"prod", u"cProd");
        if (cod.isEmpty()) continue;
        codX << cod;
        qtX << TextoQuantidade(LeValor(ValorXMLGrupo(det, u"prod", u"qCom")));
    }
    QStringList codN, qtN;
    Bdfb->Consulta_Em_StringList(QStringLiteral("select mat_id,itn_quant from itemns where not_id=") +
                                     QString::number(not_id) + QStringLiteral(" order by itn_id"),
                                 &codN, &qtN);

    QString texto = QStringLiteral("Nota ID = ") + QString::number(not_id);
    bool igual = true;
    const DadosNota d = LeNota(not_id);
    const bool lancada = d.lanEmi == QLatin1String("L");
    if (d.semItem.isEmpty()) {
        const QString raizEmpresa = NormalizaCPFCNPJ(CNPJEmpresa).left(8);
        const bool outraFilial = !d.cnpjDest.isEmpty() && d.cnpjDest.left(8) == raizEmpresa &&
                                 d.cnpjDest != NormalizaCPFCNPJ(CNPJEmpresa);
        const bool comCodigos = d.lanEmi == QLatin1String("E") || (lancada && outraFilial);
        igual = comCodigos ? (codN == codX && qtN == qtX) : qtN == qtX;
        if (!igual) {
            QList<int> numeros;
            const qsizetype n = std::max(codN.size(), codX.size());
            for (qsizetype i = 0; i < n; ++i)
                numeros << int(i + 1);
            if (codN.size() == codX.size()) {
                for (qsizetype i = codN.size() - 1; i >= 0; --i) {
                    const bool bate = qtN[i] == qtX[i] && (!comCodigos || codN[i] == codX[i]);
                    if (!bate) continue;
                    codN.removeAt(i);
                    qtN.removeAt(i);
                    codX.removeAt(i);
                    qtX.removeAt(i);
                    numeros.removeAt(i);
                }
            }
            texto += QStringLiteral("\r\rDiferença nos ítens em relação ao XML.\r\r");
            for (qsizetype i = 0; i < numeros.size(); ++i) {
                texto += QStringLiteral("Núm. Ítem: ") + QString::number(numeros[i]) +
                         QStringLiteral(" Cod. Ítem Nota: ") + OuTracos(codN, i) +
                         QStringLiteral(" Quant. Nota: ") + OuTracos(qtN, i);
                if (comCodigos) texto += QStringLiteral(" Cod. Ítem XML: ") + OuTracos(codX, i);
                texto += QStringLiteral(" Quant. XML: ") + OuTracos(qtX, i) + '\r';
            }
        }
    }

    const Moeda totalNota = Arredonda(d.total);
    const Moeda totalDoXml = Arredonda(totalXml);
    Moeda diferenca = totalNota - totalDoXml;
    if (diferenca < Moeda()) diferenca = -diferenca;
    const Moeda tolerancia = lancada ? Moeda::DeBruto(500) : Moeda();
    if (diferenca > tolerancia) {
        igual = false;
        texto += QStringLiteral("\r\rValor diferente. Nota: ") + FormataValorVirgula(totalNota) +
                 QStringLiteral("   Xml: ") + FormataValorVirgula(totalDoXml);
    }
    if (!igual) EntregaRelatorio(texto, relatorio, modo);
    return igual;
}

bool ComparaItensXMLPedido(int not_id, QString& relatorio, QChar modo) {
    relatorio.clear();
    const QString xml = TextoNotaBlob(QStringLiteral("NOT_XML_PEDIDO"), not_id);
    if (xml.trimmed().isEmpty()) return true;

    // Summed per product, in code order; quantities kept exact (a fractional one included).
    QMap<QString, Moeda> pedido, nota;
    const ElementoXML documento = LeDocumentoXML(xml);
    std::vector<const ElementoXML*> itens;
    TodosXML(documento, u"ITEM", itens);
    for (const ElementoXML* item : itens) {
        const QString cod = Filho(*item, u"COD_PRODUTO");
        if (cod.isEmpty()) continue;
        pedido[cod] += LeValor(Filho(*item, u"QUANTIDADE"));
    }
    QStringList codN, qtN;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select mat_id,sum(itn_quant)as quant from itemns where not_id=") +
            QString::number(not_id) + QStringLiteral("group by 1"),
        &codN, &qtN);
    for (qsizetype i = 0; i < codN.size(); ++i)
        nota[codN[i]] += LeValor(qtN[i]);

    QStringList codigos = pedido.keys();
    for (const QString& c : nota.keys())
        if (!pedido.contains(c)) codigos << c;
    codigos.sort();
    QStringList qNota, qPedido;
    for (const QString& c : codigos) {
        qNota << TextoQuantidade(nota.value(c));
        qPedido << TextoQuantidade(pedido.value(c));
    }

    const DadosNota d = LeNota(not_id);
    if (!d.semItem.isEmpty() || qNota == qPedido) return true;
    QString texto = QStringLiteral("Nota ID = ") + QString::number(not_id) +
                    QStringLiteral("\r\rDiferença nos ítens em relação ao XML do Pedido.\r\r");
    for (qsizetype i = 0; i < codigos.size(); ++i)
        if (qNota[i] != qPedido[i])
            texto += QStringLiteral("Código do Ítem: ") + codigos[i] +
                     QStringLiteral(" Quantidade na Nota: ") + qNota[i] +
                     QStringLiteral(" -> Quantidade no Pedido XML: ") + qPedido[i] + '\r';
    EntregaRelatorio(texto, relatorio, modo);
    return false;
}

QStringList DivergenciasNotasXML(QDate inicio, QDate fim) {
    std::vector<int> ids;
    {
        TNQuery q(
            QStringLiteral("select not_id from notas where not_situacao=\"N\" and not_dh_c is null and ") +
            PeriodoSQL(QStringLiteral("not_dh"), inicio, fim) + QStringLiteral(" order by not_id"));
        for (; !q.Eof(); q.Next())
            ids.push_back(q.Fields(0).AsInteger());
    }
    QStringList linhas;
    const auto lista = [&linhas](const QString& relatorio) {
        if (relatorio.trimmed().isEmpty()) return;
        linhas << relatorio.split(u'\r');
        linhas << QString(50, u'-');
    };
    for (int id : ids) {
        QString relatorio;
        ComparaItensXMLNota(id, relatorio, u'R');
        lista(relatorio);
        ComparaItensXMLPedido(id, relatorio, u'R');
        lista(relatorio);
    }
    return linhas;
}

namespace NotaS {

void GerarXMLdeNFe1Click(int not_id) {
    const QStringList opcoes = {
        QStringLiteral("Gerar XML da nota selecionada"),
        QStringLiteral("Gerar todos os arquivos XML"),
        QStringLiteral("Gerar todos os arquivos XML de uma pessoa"),
        QStringLiteral("Gerar todos os arquivos XML só de venda"),
        QStringLiteral("Gerar XML para exportação/importação de dados (sem valor fiscal)"),
    };
    const int opcao = EscolheOpcao(QStringLiteral("Escolha a opção:"), opcoes, true, 1);
    switch (opcao) {
    case 1:
        if (not_id > 0) ExportaSelecionada(not_id);
        break;
    case 2:
    case 3:
    case 4:
        ExportaPeriodo(opcao);
        break;
    case 5:
        if (not_id > 0) ExportaIntercambio(not_id);
        break;
    default:
        break;
    }
}

void VisualizarChavedeAcesso1Click(int not_id) {
    if (!TestaDireito(30) || not_id <= 0) return;
    const DadosNota d = LeNota(not_id);
    if (!d.existe) return;
    if (d.situacao == QLatin1String("O")) {
        MostraMensagem(
            QStringLiteral("Este registro é um Orçamento e sua Chave de Acesso não pode ser gerada."));
        return;
    }
    MostraMensagem(d.lanEmi != QLatin1String("L") ? ChaveCalculada(not_id) : d.chaveGuardada);
}

bool ArmazenarXMLdeNFeEmissodeTerceiros1Click(int not_id) {
    if (not_id <= 0) return false;
    return ArmazenaXMLNota(not_id, {});
}

bool AlterarNmerodeNota1Click(int not_id) {
    if (not_id <= 0) return false;
    const DadosNota d = LeNota(not_id);
    if (!d.existe || !TestaDireito(d.ct >= 200 ? 28 : 27)) return false;
    if (d.lanEmi != QLatin1String("L")) {
        MostraMensagem(QStringLiteral("O número só pode ser alterado em notas lançadas."));
        return false;
    }
    const bool confirmada = d.situacao == QLatin1String("N");
    if (confirmada && !TemDireito(0)) {
        MostraMensagem(
            QStringLiteral("Esta é uma nota confirmada. Só o administrador pode mudar seu número."));
        return false;
    }
    // A confirmed note's number went into the month's return: told before the question.
    if (confirmada && !PeriodoFiscalAberto(d.dh)) return false;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja alterar o número da nota selecionada?"), FocoNao))
        return false;
    Moeda numero;
    if (!PedeValor(numero, QStringLiteral("Digite o Número da Nota:"), QStringLiteral("Número Inválido"),
                   u'I', static_cast<double>(d.numero)))
        return false;
    if (numero < Moeda(1) || numero > Moeda(NumeroNotaMaximo)) {
        MostraMensagem(QStringLiteral("Número de Nota Fiscal Inválido."));
        return false;
    }
    if (const QString recusa = RecusaNumeroPelaChave(
            d.chaveGuardada, numero.Bruto() / Moeda::Escala,
            QStringLiteral("O número digitado não é o da chave. O número não foi alterado."));
        !recusa.isEmpty()) {
        MostraMensagem(recusa);
        return false;
    }
    // The note as it was read: still entered by hand, in the same state and with the number shown, so
    // that a quote confirmed meanwhile is not renumbered by someone without the right to, nor a number
    // another workstation just corrected overwritten unseen.
    if (!EmTransacao([&](TransacaoBanco& t) {
            t.Reivindica(
                QStringLiteral("update notas set not_num=") + numero.Texto(0) +
                    QStringLiteral(" where not_id=") + QString::number(not_id) +
                    QStringLiteral(" and not_lan_emi=\"L\" and coalesce(not_situacao,\"\")=") +
                    TextoSQL(d.situacao) + QStringLiteral(" and coalesce(not_num,0)=") +
                    QString::number(d.numero) + QStringLiteral(" and coalesce(trim(not_chave_nfe),\"\")=") +
                    TextoSQL(d.chaveGuardada),
                QStringLiteral("A nota foi alterada, confirmada ou apagada em outra estação. O número "
                               "não foi alterado."));
        }))
        return false;
    if (confirmada)
        MostraMensagem(QStringLiteral(
            "Esta é uma nota confirmada. Atualize o Contas a Pagar/Receber com o novo número."));
    return true;
}

void BuscardivergnciasentreNotaseXMLs1Click() {
    QDateTime inicio = DataHoraServidor.addDays(-30), fim = DataHoraServidor;
    if (!PedeIntervaloDatas(QStringLiteral("\r\rDetermine o período:"), inicio, fim)) return;
    TdmoB::TelaRelatorioWeb(DivergenciasNotasXML(inicio.date(), fim.date()));
}

} // namespace NotaS

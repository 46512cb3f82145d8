#include "fiscaldocs/gnre_configuracao.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/documento_xml.h"
#include "core/fabricante.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/resposta_xml.h"
#include "fiscaldocs/utilnfe.h"
#include "shell/instalacao.h"

#include <QSettings>

#include <memory>

namespace {

const QString NsGnre = QStringLiteral("http://www.gnre.pe.gov.br");
const QString NsConfigUf = QStringLiteral("http://www.gnre.pe.gov.br/webservice/GnreConfigUF");

QString EnderecoConfigUf(int ambiente) {
    const std::unique_ptr<QSettings> ini = AbreArquivoInstalacao();
    const QString configurado =
        ini->value(QStringLiteral("GNRE/EnderecoConfigUF_%1").arg(ambiente)).toString().trimmed();
    if (!configurado.isEmpty()) return configurado;
    return ambiente == 1 ? QStringLiteral("https://www.gnre.pe.gov.br/gnreWS/services/GnreConfigUF")
                         : QStringLiteral("https://www.testegnre.pe.gov.br/gnreWS/services/GnreConfigUF");
}

bool Sim(const ElementoXML* receita, QStringView tag, bool padrao = false) {
    const ElementoXML* e = ProcuraXML(receita, tag);
    if (!e) return padrao;
    return e->texto.trimmed().toUpper() == u"S";
}

QChar Letra(const ElementoXML* receita, QStringView tag) {
    const QString v = ValorXML(receita, tag).toUpper();
    return v.isEmpty() ? QChar(u'N') : v.at(0);
}

// The codes of the groups `grupo`/`item`/codigo.
QStringList Codigos(const ElementoXML* receita, QStringView grupo) {
    QStringList codigos;
    if (const ElementoXML* g = ProcuraXML(receita, grupo))
        for (const ElementoXML& item : g->filhos)
            if (const QString c = ValorXML(&item, u"codigo"); !c.isEmpty()) codigos << c;
    return codigos;
}

QString IdGuardado(const QString& uf, const QString& receita) {
    return uf + receita;
}

} // namespace

std::optional<ConfiguracaoReceitaGnre> LeConfiguracaoGnre(const QString& xml, const QString& receita,
                                                          QString& erro) {
    const ElementoXML raiz = LeDocumentoXML(xml);
    if (raiz.nome != u"TConfigUf") {
        erro = QStringLiteral("o portal GNRE não devolveu uma configuração");
        return std::nullopt;
    }
    const ElementoXML* alvo = nullptr;
    if (const ElementoXML* receitas = ProcuraXML(&raiz, u"receitas"))
        for (const ElementoXML& r : receitas->filhos)
            if (r.nome == u"receita" && r.Atributo(u"codigo") == receita) alvo = &r;
    if (!alvo) {
        const QString situacao = ValorXMLGrupo(&raiz, u"situacaoConsulta", u"codigo") +
                                 QStringLiteral(" - ") +
                                 ValorXMLGrupo(&raiz, u"situacaoConsulta", u"descricao");
        erro = QStringLiteral("o estado não oferece essa receita no portal GNRE (") + situacao + u')';
        return std::nullopt;
    }
    ConfiguracaoReceitaGnre c;
    c.uf = ValorXML(&raiz, u"uf");
    c.receita = receita;
    c.exigeDetalhamento = Sim(alvo, u"exigeDetalhamentoReceita");
    c.detalhamentos = Codigos(alvo, u"detalhamentosReceita");
    c.exigeProduto = Sim(alvo, u"exigeProduto");
    c.produtos = Codigos(alvo, u"produtos");
    c.exigeReferencia = Sim(alvo, u"exigePeriodoReferencia");
    c.exigePeriodo = Sim(alvo, u"exigePeriodoApuracao");
    c.periodos = Codigos(alvo, u"periodosApuracao");
    c.exigeDocumentoOrigem = Sim(alvo, u"exigeDocumentoOrigem");
    c.tiposDocumentoOrigem = Codigos(alvo, u"tiposDocumentosOrigem");
    c.exigeDestinatario = Sim(alvo, u"exigeContribuinteDestinatario");
    // both default to S in the schema
    c.exigeVencimento = Sim(alvo, u"exigeDataVencimento", true);
    c.exigePagamento = Sim(alvo, u"exigeDataPagamento", true);
    c.convenio = Letra(alvo, u"exigeConvenio");
    c.valorFecp = Letra(alvo, u"exigeValorFecp");
    c.valorExigido = ValorXML(alvo, u"valorExigido").toUpper();
    c.exigeCamposAdicionais = Sim(alvo, u"exigeCamposAdicionais");
    if (const ElementoXML* campos = ProcuraXML(alvo, u"camposAdicionais"))
        for (const ElementoXML& campo : campos->filhos)
            c.camposAdicionais << CampoAdicionalGnre{
                ValorXML(&campo, u"codigo"), ValorXML(&campo, u"obrigatorio").toUpper() == u"S",
                ValorXML(&campo, u"tipo").toUpper(), ValorXML(&campo, u"titulo")};
    erro.clear();
    return c;
}

QString ConsultaConfiguracaoGnreXml(int ambiente, const QString& uf, const QString& receita) {
    return QStringLiteral("<TConsultaConfigUf xmlns=\"") + NsGnre + QStringLiteral("\"><ambiente>") +
           QString::number(ambiente) + QStringLiteral("</ambiente><uf>") + uf +
           QStringLiteral("</uf><receita>") + receita + QStringLiteral("</receita></TConsultaConfigUf>");
}

QByteArray EnvelopeConfiguracaoGnre(const QString& consulta) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
                           "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Header>"
                           "<gnreCabecMsg xmlns=\"") +
            NsConfigUf +
            QStringLiteral("\"><versaoDados>1.00</versaoDados></gnreCabecMsg></soap12:Header><soap12:Body>"
                           "<gnreDadosMsg xmlns=\"") +
            NsConfigUf + QStringLiteral("\">") + consulta +
            QStringLiteral("</gnreDadosMsg></soap12:Body></soap12:Envelope>"))
        .toUtf8();
}

QString PerguntaConfiguracaoGnre(const QString& uf, const QString& receita, int ambiente,
                                 const QString& certificado, QString& erro) {
    if (!CriaUtilNFe()) {
        erro = QStringLiteral("a biblioteca de documentos fiscais não foi aberta");
        return {};
    }
    const QString endereco = EnderecoConfigUf(ambiente);
    QByteArray recebido;
    long status = 0;
    if (!UtilNFe->PostaSoap(
            endereco, EnvelopeConfiguracaoGnre(ConsultaConfiguracaoGnreXml(ambiente, uf, receita)),
            "application/soap+xml; charset=utf-8; action=\"" + NsConfigUf.toUtf8() + "/consultar\"",
            certificado, QStringLiteral("Portal GNRE (configuração de ") + uf + u')', recebido, status, erro))
        return {};
    // the configuration inside the answer's message, as an element or escaped as its text
    QString config = XmlDoElemento(recebido, u"gnreRespostaMsg", true);
    if (config.isEmpty()) {
        const ElementoXML envelope = LeDocumentoXML(QString::fromUtf8(recebido));
        const ElementoXML* msg = ProcuraXML(&envelope, u"gnreRespostaMsg");
        if (msg && msg->texto.trimmed().startsWith(u'<')) config = msg->texto.trimmed();
    }
    if (config.isEmpty()) erro = QStringLiteral("resposta inválida do portal GNRE (HTTP %1)").arg(status);
    return config;
}

std::optional<ConfiguracaoReceitaGnre> ConfiguracaoGnreGuardada(const QString& uf, const QString& receita) {
    const QString id = IdGuardado(uf, receita);
    TNQuery q(QStringLiteral("select GCU_DH from GNRE_CONFIG_UF where GCU_ID=") + TextoSQL(id));
    if (q.Eof()) return std::nullopt;
    const QDateTime lida = q.Fields(0).AsDateTime();
    QStringList linhas;
    Bdfb->CarregarTexto(QStringLiteral("GNRE_CONFIG_UF"), QStringLiteral("GCU_ID"), QStringLiteral("GCU_XML"),
                        id, linhas);
    QString erro;
    std::optional<ConfiguracaoReceitaGnre> c = LeConfiguracaoGnre(linhas.join(QString()), receita, erro);
    if (c) c->lidaEm = lida;
    return c;
}

bool GuardaConfiguracaoGnre(const QString& uf, const QString& receita, const QString& xml,
                            const QDateTime& lidaEm) {
    const QString id = IdGuardado(uf, receita);
    // The newest answer read is kept: another workstation's answer read later stays, and two inserts of
    // the same state and revenue at once make the later one update the row the first wrote.
    return EmTransacaoRepetindo([&](TransacaoBanco& t) {
        const bool existe =
            Bdfb->SelectUmValor(QStringLiteral("select count(*) from GNRE_CONFIG_UF where GCU_ID=") +
                                TextoSQL(id))
                .toInt() > 0;
        if (existe) {
            if (t.Executa(QStringLiteral("update GNRE_CONFIG_UF set GCU_DH=") + DataHoraSQL(lidaEm) +
                          QStringLiteral(" where GCU_ID=") + TextoSQL(id) + QStringLiteral(" and GCU_DH<=") +
                          DataHoraSQL(lidaEm)) == 0)
                return;
        } else {
            t.Executa(QStringLiteral("insert into GNRE_CONFIG_UF(GCU_ID,GCU_UF,GCU_RECEITA,GCU_DH)values(") +
                      TextoSQL(id) + u',' + TextoSQL(uf) + u',' + TextoSQL(receita) + u',' +
                      DataHoraSQL(lidaEm) + u')');
        }
        Bdfb->SalvaTexto(QStringLiteral("GNRE_CONFIG_UF"), QStringLiteral("GCU_ID"),
                         QStringLiteral("GCU_XML"), id, xml);
        t.AnotaEscrita();
    });
}

ConfiguracoesGnre::ConfiguracoesGnre(int ambiente, QString certificado)
    : ambiente_(ambiente), certificado_(std::move(certificado)) {}

const ConfiguracaoReceitaGnre* ConfiguracoesGnre::Da(const QString& uf, const QString& receita,
                                                     QString& recusa) {
    const std::pair chave{uf, receita};
    if (const auto lida = lidas_.find(chave); lida != lidas_.end()) {
        recusa = recusas_[chave];
        return lida->second ? &*lida->second : nullptr;
    }
    std::optional<ConfiguracaoReceitaGnre>& c = lidas_[chave];
    QString erro;
    const QString xml = certificado_.isEmpty()
                            ? QString()
                            : PerguntaConfiguracaoGnre(uf, receita, ambiente_, certificado_, erro);
    if (!xml.isEmpty()) {
        c = LeConfiguracaoGnre(xml, receita, erro);
        if (c) {
            c->lidaEm = AgoraEmpresa();
            GuardaConfiguracaoGnre(uf, receita, xml, c->lidaEm);
        } else {
            // the portal answered: a revenue the state doesn't list is settled, whatever was kept before
            recusas_[chave] = recusa = erro;
            return nullptr;
        }
    } else {
        c = ConfiguracaoGnreGuardada(uf, receita);
    }
    if (!c) {
        recusas_[chave] = recusa =
            QStringLiteral("não há configuração guardada do estado para essa receita e o portal GNRE não "
                           "respondeu (") +
            (erro.isEmpty() ? QStringLiteral("sem certificado") : erro) + u')';
        return nullptr;
    }
    recusa.clear();
    return &*c;
}

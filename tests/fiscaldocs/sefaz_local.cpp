#include "tests/fiscaldocs/sefaz_local.h"

#include "tests/fiscaldocs/nfe_apoio.h"

#include <QRegularExpression>

namespace {

const QByteArray Ns = "http://www.portalfiscal.inf.br/nfe";

} // namespace

namespace RespostaSefaz {

QByteArray Soap(const QByteArray& resultado) {
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg>" +
           resultado + "</nfeResultMsg></soap:Body></soap:Envelope>";
}

QByteArray ProtNFe(int cStat, const QByteArray& motivo) {
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>BA-1.0</verAplic><chNFe>{CHAVE}"
           "</chNFe><dhRecbto>2024-03-06T09:10:11-03:00</dhRecbto><nProt>129240000000123</nProt><digVal>"
           "{DIGEST}</digVal><cStat>" +
           QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protNFe>";
}

QByteArray Sincrono(int cStat, const QByteArray& motivo) {
    return Soap("<retEnviNFe xmlns=\"" + Ns +
                "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>BA-1.0</verAplic>"
                "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>29</cUF><dhRecbto>"
                "2024-03-06T09:10:11-03:00</dhRecbto>" +
                ProtNFe(cStat, motivo) + "</retEnviNFe>");
}

QByteArray StatusServico(int cStat) {
    return Soap("<retConsStatServ xmlns=\"" + Ns +
                "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>BA-1.0</verAplic><cStat>" +
                QByteArray::number(cStat) +
                "</cStat><xMotivo>Servico</xMotivo><cUF>29</cUF><dhRecbto>2024-03-06T09:00:00-03:00"
                "</dhRecbto></retConsStatServ>");
}

QByteArray LoteRecebido(const QByteArray& recibo) {
    return Soap(
        "<retEnviNFe xmlns=\"" + Ns +
        "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>BA-1.0</verAplic><cStat>103</cStat><xMotivo>Lote "
        "recebido com sucesso</xMotivo><cUF>29</cUF><dhRecbto>2024-03-06T09:00:00-03:00</dhRecbto>"
        "<infRec><nRec>" +
        recibo + "</nRec><tMed>1</tMed></infRec></retEnviNFe>");
}

QByteArray ResultadoLote(int cStat, const QByteArray& motivo) {
    return Soap("<retConsReciNFe xmlns=\"" + Ns +
                "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>BA-1.0</verAplic><nRec>291000012345678</nRec>"
                "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>29</cUF><dhRecbto>"
                "2024-03-06T09:10:11-03:00</dhRecbto>" +
                ProtNFe(cStat, motivo) + "</retConsReciNFe>");
}

QByteArray SituacaoNota(int cStat, const QByteArray& motivo) {
    return Soap(
        "<retConsSitNFe xmlns=\"" + Ns + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>BA</verAplic><cStat>" +
        QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo +
        "</xMotivo><cUF>29</cUF><dhRecbto>2024-12-01T08:00:00-03:00</dhRecbto><chNFe>{CHAVE}</chNFe>" +
        (cStat == 100 ? ProtNFe(cStat, motivo) : QByteArray()) + "</retConsSitNFe>");
}

QByteArray Evento(int cStat, const QByteArray& motivo, const char* tipo) {
    return Soap(
        "<retEnvEvento xmlns=\"" + Ns +
        "\" versao=\"1.00\"><idLote>1</idLote><tpAmb>2</tpAmb><verAplic>BA-1.0</verAplic><cOrgao>29"
        "</cOrgao><cStat>128</cStat><xMotivo>Lote de evento processado</xMotivo><retEvento "
        "versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>BA-1.0</verAplic><cOrgao>29</cOrgao>"
        "<cStat>" +
        QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo +
        "</xMotivo><chNFe>{CHAVE}</chNFe>"
        "<tpEvento>" +
        tipo +
        "</tpEvento><dhRegEvento>2024-03-06T09:00:00-03:00</dhRegEvento><nProt>129240000000010</nProt>"
        "</infEvento></retEvento></retEnvEvento>");
}

QByteArray Inutilizacao(int cStat, const QByteArray& motivo) {
    return Soap("<retInutNFe xmlns=\"" + Ns +
                "\" versao=\"4.00\"><infInut><tpAmb>2</tpAmb><verAplic>BA-1.0</verAplic><cStat>" +
                QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo +
                "</xMotivo><cUF>29</cUF><dhRecbto>2024-03-06T09:05:00-03:00</dhRecbto><nProt>129240000000011"
                "</nProt></infInut></retInutNFe>");
}

} // namespace RespostaSefaz

SefazLocal::SefazLocal() {
    servidor_ = std::make_unique<ServidorHttpLocal>([this](const PedidoHttp& p) {
        RespostaTeste r;
        r.tipo = "application/soap+xml";
        std::lock_guard trava(mutex_);
        const QString corpo = QString::fromUtf8(p.corpo);
        const auto id = QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(corpo);
        if (id.hasMatch()) chave_ = id.captured(1).toLatin1();
        const auto ch = QRegularExpression(QStringLiteral("<chNFe>(\\d{44})</chNFe>")).match(corpo);
        if (ch.hasMatch()) chave_ = ch.captured(1).toLatin1();
        const auto dig =
            QRegularExpression(QStringLiteral("<DigestValue>([^<]+)</DigestValue>")).match(corpo);
        if (dig.hasMatch() && id.hasMatch()) digest_ = dig.captured(1).toLatin1();
        const QByteArray servico = p.caminho.mid(p.caminho.lastIndexOf('/') + 1);
        if (cortados_.count(servico)) {
            r.corpo = RespostaSefaz::Soap("<retEnviNFe");
            r.tamanhoAnunciado = r.corpo.size() + 4096;
            return r;
        }
        r.corpo = respostas_[servico];
        r.corpo.replace("{CHAVE}", chave_).replace("{DIGEST}", digest_);
        if (r.corpo.isEmpty()) r.status = 500;
        return r;
    });
    // Each authority and model at its own path, /<authority>/<model>/<service>.
    const struct {
        const char* sigla;
        int modelo;
    } autoridades[] = {{"BA", 55},     {"SVRS", 55}, {"SVRS", 65}, {"SVC-RS", 55},
                       {"SVC-AN", 55}, {"MG", 65},   {"GO", 65}};
    QList<QPair<QString, QString>> enderecos;
    for (const auto& a : autoridades)
        for (const char* servico : {"NFeStatusServico4", "NFeAutorizacao4", "NFeRetAutorizacao4",
                                    "NFeConsultaProtocolo4", "NFeRecepcaoEvento4", "NFeInutilizacao4"})
            for (const char* ambiente : {"1", "2"})
                enderecos.append(
                    {QStringLiteral("NFeEnderecos/%1_%2_%3_%4")
                         .arg(QLatin1String(a.sigla))
                         .arg(a.modelo)
                         .arg(QLatin1String(ambiente), QLatin1String(servico)),
                     servidor_->Endereco() +
                         QStringLiteral("/%1/%2/%3").arg(QLatin1String(a.sigla)).arg(a.modelo).arg(servico)});
    enderecos.append({QStringLiteral("NFeEnderecos/AN_55_1_NFeDistribuicaoDFe"),
                      servidor_->Endereco() + QStringLiteral("/AN/NFeDistribuicaoDFe")});
    // one write of the installation file for every address
    ConfiguraInstalacao(enderecos);
    Responde("NFeStatusServico4", RespostaSefaz::StatusServico(107));
}

void SefazLocal::Responde(const QByteArray& servico, const QByteArray& corpo) {
    std::lock_guard trava(mutex_);
    cortados_.erase(servico);
    respostas_[servico] = corpo;
}

void SefazLocal::PerdeConexao(const QByteArray& servico) {
    std::lock_guard trava(mutex_);
    cortados_.insert(servico);
}

std::vector<QString> SefazLocal::Mensagens(const QByteArray& servico) const {
    std::vector<QString> m;
    for (const PedidoHttp& p : servidor_->Pedidos())
        if (p.caminho.endsWith("/" + servico)) m.push_back(QString::fromUtf8(p.corpo));
    return m;
}

size_t SefazLocal::Pedidos() const {
    return servidor_->Pedidos().size();
}

QByteArray SefazLocal::Caminho(size_t i) const {
    return servidor_->Pedidos().at(i).caminho;
}

QString SefazLocal::Mensagem(size_t i) const {
    return MensagemDoEnvelope(servidor_->Pedidos().at(i).corpo);
}

QString MensagemDoEnvelope(const QByteArray& corpo) {
    const QString texto = QString::fromUtf8(corpo);
    const qsizetype inicio = texto.indexOf(u'>', texto.indexOf(QStringLiteral("<nfeDadosMsg"))) + 1;
    return texto.mid(inicio, texto.indexOf(QStringLiteral("</nfeDadosMsg>")) - inicio);
}

AutoridadeFixa::AutoridadeFixa(std::map<QByteArray, QByteArray> respostas)
    : respostas_(std::move(respostas)), servidor_([this](const PedidoHttp& p) {
          RespostaTeste r;
          r.tipo = "application/soap+xml";
          std::lock_guard trava(mutex_);
          r.corpo = respostas_[p.caminho.mid(1)];
          return r;
      }) {
    for (const auto& [servico, resposta] : respostas_)
        ConfiguraInstalacao(QStringLiteral("NFeEnderecos/BA_55_2_") + QString::fromLatin1(servico),
                            servidor_.Endereco() + u'/' + QString::fromLatin1(servico));
}

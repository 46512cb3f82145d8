#include "tests/fiscaldocs/gnre_portal_local.h"

#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/support/caminhos_teste.h"

#include <QFile>
#include <QRegularExpression>

namespace {

QString Campo(const QString& corpo, const char* tag) {
    const auto m =
        QRegularExpression(QStringLiteral("<(?:\\w+:)?%1>\\s*([^<]*?)\\s*</").arg(QLatin1String(tag)))
            .match(corpo);
    return m.hasMatch() ? m.captured(1) : QString();
}

QByteArray Envelope(const QByteArray& configuracao) {
    return "<soap:Envelope "
           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><gnreRespostaMsg "
           "xmlns=\"http://www.gnre.pe.gov.br/webservice/GnreConfigUF\">" +
           configuracao + "</gnreRespostaMsg></soap:Body></soap:Envelope>";
}

} // namespace

PortalGnreLocal::PortalGnreLocal()
    : servidor_([this](const PedidoHttp& p) {
          RespostaTeste r;
          r.tipo = "application/soap+xml";
          const QString corpo = QString::fromUtf8(p.corpo);
          const QString uf = Campo(corpo, "uf"), receita = Campo(corpo, "receita");
          std::lock_guard trava(mutex_);
          QByteArray configuracao;
          if (!calado_) {
              if (const auto dada = respostas_.find({uf, receita}); dada != respostas_.end()) {
                  configuracao = dada->second;
              } else {
                  QFile f(CaminhoFontes(QStringLiteral("tests/gnre_portal/")) + uf + u'_' + receita +
                          QStringLiteral(".xml"));
                  if (f.open(QIODevice::ReadOnly)) configuracao = f.readAll();
              }
          }
          // the files' own declaration would be inside the message
          if (configuracao.startsWith("<?xml"))
              configuracao = configuracao.mid(configuracao.indexOf("?>") + 2);
          if (configuracao.trimmed().isEmpty())
              r.status = 500;
          else
              r.corpo = Envelope(configuracao.trimmed());
          return r;
      }) {
    for (const char* ambiente : {"1", "2"})
        ConfiguraInstalacao(QStringLiteral("GNRE/EnderecoConfigUF_") + QLatin1String(ambiente),
                            servidor_.Endereco() + QStringLiteral("/gnreWS/services/GnreConfigUF"));
}

PortalGnreLocal::~PortalGnreLocal() {
    for (const char* ambiente : {"1", "2"})
        ConfiguraInstalacao(QStringLiteral("GNRE/EnderecoConfigUF_") + QLatin1String(ambiente), {});
}

void PortalGnreLocal::Responde(const QString& uf, const QString& receita, const QByteArray& configuracao) {
    std::lock_guard trava(mutex_);
    respostas_[{uf, receita}] = configuracao;
}

void PortalGnreLocal::Cala() {
    std::lock_guard trava(mutex_);
    calado_ = true;
}

size_t PortalGnreLocal::Consultas() const {
    return servidor_.Pedidos().size();
}

QString PortalGnreLocal::UltimaConsulta() const {
    const auto pedidos = servidor_.Pedidos();
    if (pedidos.empty()) return {};
    const QString corpo = QString::fromUtf8(pedidos.back().corpo);
    const qsizetype ini = corpo.indexOf(QStringLiteral("<TConsultaConfigUf"));
    const qsizetype fim = corpo.indexOf(QStringLiteral("</TConsultaConfigUf>"));
    return ini < 0 || fim < 0 ? QString() : corpo.mid(ini, fim - ini + 20);
}

QByteArray PortalGnreLocal::Configuracao(const QString& uf, const QString& receita, const QString& filhos) {
    return (QStringLiteral("<TConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><uf>") + uf +
            QStringLiteral(
                "</uf><situacaoConsulta><codigo>450</codigo><descricao>Consulta da configuracao da "
                "UF realizada com sucesso</descricao></situacaoConsulta><receitas><receita codigo=\"") +
            receita + QStringLiteral("\" descricao=\"Receita\">") + filhos +
            QStringLiteral("</receita></receitas></TConfigUf>"))
        .toUtf8();
}

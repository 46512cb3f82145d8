#pragma once
// What a state asks of a guide for one revenue, as the GNRE portal's configuration service publishes it
// (GnreConfigUF, consulta_config_uf_v1.00.xsd / config_uf_v1.00.xsd): the portal is asked when a batch is
// made, and its answer kept in GNRE_CONFIG_UF with the instant it was read, so that a batch made while
// the portal is away still follows the state's last published configuration.
//
// Installation data, in ZORB_INSTALACAO.INI:
//
//     [GNRE]
//     ; the configuration service of each environment (1 production, 2 homologation); default the portal's
//     EnderecoConfigUF_1=https://www.gnre.pe.gov.br/gnreWS/services/GnreConfigUF
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>

// One extra field the revenue takes (camposAdicionais/campoAdicional).
struct CampoAdicionalGnre {
    QString codigo;
    bool obrigatorio = false;
    QString tipo, titulo; // tipo: T text, N number, D date
};

struct ConfiguracaoReceitaGnre {
    QString uf, receita;
    QDateTime lidaEm; // when the portal gave it
    bool exigeDetalhamento = false;
    QStringList detalhamentos; // codes offered
    bool exigeProduto = false;
    QStringList produtos;
    bool exigeReferencia = false; // mes and ano of the operation
    bool exigePeriodo = false;    // periodo (0 monthly …)
    QStringList periodos;
    bool exigeDocumentoOrigem = false;
    QStringList tiposDocumentoOrigem; // codes offered (10 note's number, 22 NF-e key, 24 DF-e key …)
    bool exigeDestinatario = false;
    bool exigeVencimento = true, exigePagamento = true;
    QChar convenio = u'N';  // N not asked, S optional, O required
    QChar valorFecp = u'N'; // the fund inside this guide (valor tipo 12): N no, S optional, O required
    QString valorExigido;   // P principal, T total, A both, N none (the state works it out); …O optional
    bool exigeCamposAdicionais = false;
    QList<CampoAdicionalGnre> camposAdicionais;
};

// The state's answer (TConfigUf) read for `receita`: nothing, with the reason in `erro` (in Portuguese),
// when it is not a configuration, the portal refused the query, or the state doesn't list the revenue.
std::optional<ConfiguracaoReceitaGnre> LeConfiguracaoGnre(const QString& xml, const QString& receita,
                                                          QString& erro);

// The published layout of the query (TConsultaConfigUf) and its SOAP 1.2 envelope.
QString ConsultaConfiguracaoGnreXml(int ambiente, const QString& uf, const QString& receita);
QByteArray EnvelopeConfiguracaoGnre(const QString& consulta);

// The portal asked for the state's configuration of the revenue: its answer (TConfigUf) as XML, or empty
// with the cause in `erro`.
QString PerguntaConfiguracaoGnre(const QString& uf, const QString& receita, int ambiente,
                                 const QString& certificado, QString& erro);

// The configurations of one batch: each state and revenue asked of the portal once, its answer kept; when
// the portal doesn't answer, the one kept. Nothing when neither, or when the portal says the state doesn't
// offer the revenue, with the words that say why.
class ConfiguracoesGnre {
public:
    ConfiguracoesGnre(int ambiente, QString certificado);
    const ConfiguracaoReceitaGnre* Da(const QString& uf, const QString& receita, QString& recusa);

private:
    int ambiente_;
    QString certificado_;
    std::map<std::pair<QString, QString>, std::optional<ConfiguracaoReceitaGnre>> lidas_;
    std::map<std::pair<QString, QString>, QString> recusas_;
};

// The configuration kept of the state's revenue, with the instant it was read; nothing when none.
std::optional<ConfiguracaoReceitaGnre> ConfiguracaoGnreGuardada(const QString& uf, const QString& receita);
// Keeps the portal's answer (replacing the one kept); false, the cause told to the user, when it can't.
bool GuardaConfiguracaoGnre(const QString& uf, const QString& receita, const QString& xml,
                            const QDateTime& lidaEm);

#include "core/email.h"

#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/servicossistema.h"
#include "core/varglobal.h"

#include "platform/caminhos.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

ContaEmail ContaDoEnvio(const ConfigEmail& config, int porta, const QString& host, const QString& usuario,
                        const QString& senha, const DadosFabricante& fabricante, int sorteio) {
    ContaEmail conta;
    bool numero = false;
    const int configurada = config.smtp_porta.trimmed().toInt(&numero);
    conta.porta = numero && configurada > 0 ? configurada : porta > 0 ? porta : 587;
    if (!config.email_nfe.trimmed().isEmpty()) {
        conta.servidor = config.smtp_nfe.trimmed();
        conta.usuario = config.email_nfe.trimmed();
        conta.senha = config.email_senha_nfe;
    } else if (!usuario.trimmed().isEmpty()) {
        conta.servidor = host.trimmed();
        conta.usuario = usuario.trimmed();
        conta.senha = senha;
    } else {
        // Ten mailboxes share the load of the companies without an account.
        conta.servidor = fabricante.ServidorEmail;
        conta.usuario = QStringLiteral("nfe") + QString::number(sorteio) + u'@' + fabricante.DominioEmail;
        conta.senha = fabricante.SenhaEmail;
    }
    return conta;
}

bool EnviaEmailConta(const ContaEmail& conta, const QString& destinatarios, const QString& assunto,
                     const QString& corpoHtml, const QString& anexo1, const QString& anexo2,
                     const QString& msgSucesso, const QString& msgFalha,
                     const std::function<void(int segundos)>& espera) {
    bool enviado = false;
    bool anexosPresentes = true;
    QList<AnexoEmail> anexos;
    for (const QString& anexo : {anexo1, anexo2}) {
        const QString caminho = anexo.trimmed();
        if (caminho.isEmpty()) continue;
        AnexoEmail lido;
        if (QString causa; !LeAnexoEmail(caminho, lido, causa)) {
            MostraMensagem(QStringLiteral("Anexo \"") + caminho + QStringLiteral("\" não pôde ser lido: ") +
                           causa);
            anexosPresentes = false;
            break;
        }
        anexos << lido;
    }
    if (anexosPresentes) {
        static const QRegularExpression separador(QStringLiteral("[,;]"));
        const QStringList lista = destinatarios.split(separador, Qt::SkipEmptyParts);
        ResultadoSmtp r = EnviaSmtp(conta, lista, assunto, corpoHtml, anexos);
        // A connection or login that fails has nothing to repeat; a refused mail is tried four more times.
        if (r == ResultadoSmtp::Falhou) {
            for (const int segundos : {3, 5, 7, 9}) {
                espera(segundos);
                r = EnviaSmtp(conta, lista, assunto, corpoHtml, anexos);
                if (r == ResultadoSmtp::Enviado) break;
            }
        }
        enviado = r == ResultadoSmtp::Enviado;
    }
    if (enviado && !msgSucesso.trimmed().isEmpty()) MostraMensagem(msgSucesso);
    if (!enviado && !msgFalha.trimmed().isEmpty()) MostraMensagemTempo(msgFalha, 10);
    return enviado;
}

void EnviaEmail(const QString& destinatarios, const QString& assunto, const QString& corpoHtml,
                const QString& anexo1, const QString& anexo2, const QString& msgSucesso,
                const QString& msgFalha, int porta, const QString& host, const QString& usuario,
                const QString& senha) {
    ConfigEmail config;
    if (Bdfb) {
        config.smtp_porta = Bdfb->SelectUmValor(QStringLiteral("select smtp_porta from config"));
        config.email_nfe = Bdfb->SelectUmValor(QStringLiteral("select email_nfe from config"));
        if (!config.email_nfe.trimmed().isEmpty()) {
            config.smtp_nfe = Bdfb->SelectUmValor(QStringLiteral("select smtp_nfe from config"));
            config.email_senha_nfe =
                Bdfb->SelectUmValor(QStringLiteral("select email_senha_nfe from config"));
        }
    }
    const ContaEmail conta = ContaDoEnvio(config, porta, host, usuario, senha, LeDadosFabricante(),
                                          QRandomGenerator::global()->bounded(10));
    EnviaEmailConta(conta, destinatarios, assunto, corpoHtml, anexo1, anexo2, msgSucesso, msgFalha,
                    [](int segundos) { Espera(Moeda(segundos)); });
}

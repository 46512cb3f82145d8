// The physical backup through the Firebird services API (the nbackup action).
#include "core/bdfb.h"

#include "core/conexao.h"
#include "core/criabanco.h"
#include "core/errobanco.h"

#include <QDir>
#include <QFileInfo>

#include <ibase.h>

namespace {

// Service parameter blocks: a tag, the length (one or two bytes, little-endian), the bytes.
void AnexaCurto(QByteArray& bloco, char tag, const QByteArray& valor) {
    bloco.append(tag);
    bloco.append(static_cast<char>(valor.size()));
    bloco.append(valor);
}

void AnexaLongo(QByteArray& bloco, char tag, const QByteArray& valor) {
    bloco.append(tag);
    bloco.append(static_cast<char>(valor.size() & 0xFF));
    bloco.append(static_cast<char>((valor.size() >> 8) & 0xFF));
    bloco.append(valor);
}

void AnexaInteiro(QByteArray& bloco, char tag, quint32 valor) {
    bloco.append(tag);
    for (int i = 0; i < 4; ++i)
        bloco.append(static_cast<char>((valor >> (8 * i)) & 0xFF));
}

class Servico {
public:
    ~Servico() {
        if (handle_) isc_service_detach(status_, &handle_);
    }
    void Conecta(const QByteArray& nome, const QByteArray& parametros) {
        if (isc_service_attach(status_, 0, nome.constData(), &handle_,
                               static_cast<unsigned short>(parametros.size()), parametros.constData()))
            Falha();
    }
    void Inicia(const QByteArray& pedido) {
        if (isc_service_start(status_, &handle_, nullptr, static_cast<unsigned short>(pedido.size()),
                              pedido.constData()))
            Falha();
    }
    // Reads the service's output until it ends, which is when the backup has finished.
    void EsperaFim() {
        const char pergunta[] = {isc_info_svc_line};
        char resposta[4096];
        for (;;) {
            if (isc_service_query(status_, &handle_, nullptr, 0, nullptr, sizeof pergunta, pergunta,
                                  sizeof resposta, resposta))
                Falha();
            if (resposta[0] != isc_info_svc_line) return;
            if (isc_vax_integer(resposta + 1, 2) == 0) return;
        }
    }

private:
    [[noreturn]] void Falha() { throw ErroBanco(MensagemStatusFirebird(status_)); }

    ISC_STATUS_ARRAY status_{};
    isc_svc_handle handle_ = 0;
};

// The service of the engine that holds the file (embedded for a local path, else the server's), reached
// with the connection's user.
void ConectaServico(Servico& servico, const QSqlDatabase& con, const QString& servidor) {
    const QString gerenciador =
        servidor.isEmpty() ? QStringLiteral("service_mgr") : servidor + QStringLiteral(":service_mgr");
    QByteArray conexao;
    conexao.append(static_cast<char>(isc_spb_version));
    conexao.append(static_cast<char>(isc_spb_current_version));
    AnexaCurto(conexao, isc_spb_user_name, con.userName().toUtf8());
    AnexaCurto(conexao, isc_spb_password, con.password().toUtf8());
    servico.Conecta(gerenciador.toUtf8(), conexao);
}

} // namespace

void TBdfb::ConfereServicoBackup(const QString& pathBD) {
    QString servidor, caminho;
    SeparaServidorCaminho(pathBD, servidor, caminho);
    Servico servico;
    ConectaServico(servico, FDCon, servidor);
}

bool TBdfb::FDBackup(const QString& pathBD, const QString& pathBK) {
    Registra(QStringLiteral("Backup"));
    QString servidor, caminho;
    SeparaServidorCaminho(pathBD, servidor, caminho);

    QByteArray pedido;
    pedido.append(static_cast<char>(isc_action_svc_nbak));
    AnexaLongo(pedido, isc_spb_dbname, caminho.toUtf8());
    AnexaLongo(pedido, isc_spb_nbk_file, pathBK.toUtf8());
    AnexaInteiro(pedido, isc_spb_nbk_level, 0);

    // Checked before the service: when the backup of a live embedded database fails half-way, the
    // engine goes on refusing some database files created later in this process.
    const QString maquina = servidor.section(u'/', 0, 0).toLower();
    const bool nestaMaquina =
        servidor.isEmpty() || maquina == QLatin1String("localhost") || maquina == QLatin1String("127.0.0.1");
    if (nestaMaquina && !QFileInfo(pathBK).absoluteDir().exists())
        throw ErroBanco(QStringLiteral("A pasta do arquivo de backup não existe: ") +
                        QFileInfo(pathBK).absolutePath());

    Servico servico;
    ConectaServico(servico, FDCon, servidor);
    servico.Inicia(pedido);
    servico.EsperaFim();
    return true;
}

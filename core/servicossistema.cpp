#include "core/servicossistema.h"
#include "core/rotina_em_curso.h"

#include "core/dialogos.h"
#include "core/gravaarquivo.h"
#include "core/nome_estacao.h"
#include "core/textos.h"
#include "platform/caminhos.h"
#include "platform/configuracoes.h"
#include "platform/sistema.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

QString LeRegistro(const QString& chave, const QString& nome) {
    return plataforma::LeConfiguracao(chave, nome);
}

namespace {

bool GravaConfiguracoes(const QString& nome, const QString& valor) {
    ZeraCausaFalhaGravacao();
    const QString arquivo = plataforma::ArquivoConfiguracoes();
    if (!CriaPastas(QFileInfo(arquivo).absolutePath())) return false;
    QByteArray antes, depois;
    if (!plataforma::LeArquivoSemLink(arquivo, antes)) {
        GuardaCausaFalhaGravacao(errno);
        return false;
    }
    if (!plataforma::ConfiguracoesComValor(antes, nome, valor, depois)) {
        GuardaCausaFalhaGravacao(errno);
        return false;
    }
    QString temporario;
    const int fd = CriaTemporarioAoLado(arquivo, temporario);
    if (fd < 0) return false;
    // Owner-only before a byte is written: it holds passwords.
    errno = 0;
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || !EscreveTudo(fd, depois.constData(), depois.size())) {
        GuardaCausaFalhaGravacao(errno);
        ::close(fd);
        ::unlink(QFile::encodeName(temporario).constData());
        return false;
    }
    return ColocaDescritorNoLugar(fd, temporario, arquivo);
}

} // namespace

bool GravaRegistro(const QString& chave, const QString& nome, const QString& valor) {
    if (GravaConfiguracoes(plataforma::NomeConfiguracao(chave, nome), valor)) return true;
    AvisaArquivoNaoGravado(plataforma::ArquivoConfiguracoes(), QStringLiteral("A configuração \"") + nome +
                                                                   QStringLiteral("\" não foi guardada."));
    return false;
}

std::function<QString()> NomeDaEstacao = plataforma::NomeComputador;

QString NomeComputador() {
    return NomeDaEstacao ? NomeDaEstacao() : plataforma::NomeComputador();
}

QString UsuarioWindows() {
    return plataforma::NomeUsuario();
}

bool ProcessoEmExecucao(const QString& exe) {
    if (plataforma::ProcessoEmExecucao(exe)) return true;
    // Callers name the Windows executables; ours have no extension.
    if (exe.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) && exe.size() > 4)
        return plataforma::ProcessoEmExecucao(exe.chopped(4));
    return false;
}

bool IDEEmExecucao() {
    return plataforma::ModoDesenvolvedor();
}

bool ExecutaPrograma(const QString& programa, const QString& parametros, int modo_janela) {
    return plataforma::IniciaProcesso(plataforma::MapeiaCaminho(programa), parametros,
                                      plataforma::PastaExecutavel());
}

void LiberaMemoria() {
    plataforma::DevolveMemoria();
    ProcessaEventosDaRotina();
}

namespace {
std::atomic<unsigned long long> esperasFeitas{0};
} // namespace

unsigned long long EsperasFeitas() {
    return esperasFeitas.load();
}

long long MicrossegundosDaEspera(Moeda segundos) {
    if (segundos <= Moeda(0)) return 0;
    // A day at most, so it can't overflow.
    return std::min<std::int64_t>(segundos.Bruto(), 86400 * Moeda::Escala) * (1000000 / Moeda::Escala);
}

void Espera(Moeda segundos) {
    const long long micros = MicrossegundosDaEspera(segundos);
    if (micros <= 0) return;
    ++esperasFeitas;
    // Steady clock: a wait across midnight or a clock change still ends.
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::microseconds(micros));
}

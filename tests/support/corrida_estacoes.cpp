#include "tests/support/corrida_estacoes.h"
#include "tests/support/caminhos_teste.h"

#include "core/aborta.h"
#include "core/varglobal.h"
#include "tests/support/banco_teste.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <exception>
#include <iostream>
#include <limits>
#include <map>
#include <string>

namespace {

const QString VariavelAcao = QStringLiteral("ZORB_CORRIDA_ACAO");
const QString VariavelEstacao = QStringLiteral("ZORB_CORRIDA_ESTACAO");
// The descriptor of the release line every workstation of a race waits on (the read end of one pipe).
const QString VariavelLargada = QStringLiteral("ZORB_CORRIDA_LARGADA");
// Lines of the workstations meant for the test start with it; anything else they print is let through.
const QByteArray Marca = QByteArrayLiteral("@corrida ");

std::map<QString, AcaoEstacao>& Acoes() {
    static std::map<QString, AcaoEstacao> acoes;
    return acoes;
}

QString Codifica(const QString& texto) {
    return QString::fromLatin1(texto.toUtf8().toBase64());
}

QString Decodifica(const QByteArray& texto) {
    return QString::fromUtf8(QByteArray::fromBase64(texto));
}

template <typename F> F Simbolo(const char* nome) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, nome));
}

} // namespace

bool RegistraAcaoEstacao(const char* nome, AcaoEstacao acao) {
    Acoes()[QString::fromLatin1(nome)] = std::move(acao);
    return true;
}

bool EhEstacaoCorrida() {
    return !qEnvironmentVariable(VariavelAcao.toLatin1().constData()).isEmpty();
}

RespostaDialogo RespostasEstacao::Mostra(const PedidoDialogo& pedido) {
    mensagens_ << (pedido.tipo == TipoDialogo::Mensagem ? pedido.texto
                                                        : NomeTipoDialogo(pedido.tipo) + u':' + pedido.texto);
    RespostaDialogo r;
    r.confirmado = pedido.tipo == TipoDialogo::Mensagem;
    r.opcao = pedido.tipo == TipoDialogo::PerguntaSN ? 2 : 0;
    return r;
}

QStringList RespostasEstacao::Mensagens() {
    return std::exchange(mensagens_, {});
}

RespostasEstacao& DialogosEstacao() {
    static auto dialogos = std::make_shared<RespostasEstacao>();
    return *dialogos;
}

int EstacaoCorrida() {
    const QString nome = qEnvironmentVariable(VariavelAcao.toLatin1().constData());
    const int estacao = qEnvironmentVariableIntValue(VariavelEstacao.toLatin1().constData());
    const auto acao = Acoes().find(nome);
    if (acao == Acoes().end()) {
        std::cerr << "estação sem ação registrada: " << nome.toStdString() << '\n';
        return 2;
    }
    // Shared so the provider outlives whatever the action installs on top of it.
    static std::shared_ptr<RespostasEstacao> dialogos(&DialogosEstacao(), [](RespostasEstacao*) {});
    InstalaProvedorDialogos(dialogos);
    BancoTeste();
    // a started program knows its version date, which its notes' XML state (verProc)
    DataVersao = QDate(2024, 3, 1);
    // Round 0: connected and waiting.
    std::cout << Marca.constData() << "0 " << Codifica(QStringLiteral("pronta")).toStdString() << std::endl;
    const int largada = qEnvironmentVariableIntValue(VariavelLargada.toLatin1().constData());
    std::string linha;
    // "<rodada> <pedido>" per round, until the test closes the channel. The workstation says it waits
    // ("<rodada>a") and blocks on the release line; the one byte it reads there is the round's token,
    // written once for all of them, and goes back with its answer.
    while (std::getline(std::cin, linha)) {
        const QList<QByteArray> partes = QByteArray::fromStdString(linha).split(' ');
        if (partes.size() < 2) continue;
        const QString pedido = Decodifica(partes[1]);
        std::cout << Marca.constData() << partes[0].constData() << "a "
                  << Codifica(QStringLiteral("aguardando")).toStdString() << std::endl;
        unsigned char ficha = 0;
        ssize_t lidos;
        do
            lidos = ::read(largada, &ficha, 1);
        while (lidos < 0 && errno == EINTR);
        if (lidos != 1) {
            std::cerr << "estação sem linha de largada\n";
            std::_Exit(3);
        }
        QString resposta;
        try {
            resposta = acao->second(estacao, pedido);
        } catch (const AbortaSilencioso&) {
            resposta = QStringLiteral("erro: operação abandonada");
        } catch (const std::exception& e) {
            resposta = QStringLiteral("erro: ") + QString::fromLocal8Bit(e.what());
        }
        std::cout << Marca.constData() << partes[0].constData() << ' ' << Codifica(resposta).toStdString()
                  << ' ' << int(ficha) << std::endl;
    }
    // The connection goes with the process, as a workstation closed.
    std::cout.flush();
    std::_Exit(0);
}

struct CorridaEstacoes::Estacao {
    QProcess processo;
    QByteArray lido;
};

namespace {

// The release line's stale bytes (of a workstation that died before reading its own) go before a round,
// while no workstation reads it.
void EsvaziaLargada(int fd) {
    pollfd p{fd, POLLIN, 0};
    unsigned char lixo[64];
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN))
        if (::read(fd, lixo, sizeof lixo) <= 0) break;
}

} // namespace

CorridaEstacoes::CorridaEstacoes(const QString& nome, int estacoes, const QStringList& ambiente, int prazoMs)
    : prazoMs_(prazoMs) {
    relogio_.start();
    if (ServidorBancoTeste().isEmpty()) {
        motivo_ = QStringLiteral("sem servidor Firebird (ZORB_TESTES_SERVIDOR): rode pelo "
                                 "tests/support/com_servidor_firebird");
        return;
    }
    if (::pipe2(largada_, O_CLOEXEC) != 0) {
        largada_[0] = largada_[1] = -1;
        motivo_ = QStringLiteral("linha de largada não criada: ") + QString::fromLocal8Bit(strerror(errno));
        return;
    }
    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.insert(VariavelAcao, nome);
    base.insert(VariavelLargada, QString::number(largada_[0]));
    base.insert(QStringLiteral("ZORB_TESTES_BANCO"), CaminhoBancoTeste());
    base.insert(QStringLiteral("LD_PRELOAD"), CaminhoContaChamadas());
    for (const QString& entrada : ambiente)
        base.insert(entrada.section(u'=', 0, 0), entrada.section(u'=', 1));
    for (int i = 1; i <= estacoes; ++i) {
        auto e = std::make_unique<Estacao>();
        QProcessEnvironment env = base;
        env.insert(VariavelEstacao, QString::number(i));
        e->processo.setProcessEnvironment(env);
        e->processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Only the read end goes to the workstation, at the same number.
        const int leitura = largada_[0];
        e->processo.setChildProcessModifier([leitura] { ::fcntl(leitura, F_SETFD, 0); });
        e->processo.start(QCoreApplication::applicationFilePath(), {});
        if (!e->processo.waitForStarted(-1)) {
            motivo_ = QStringLiteral("estação %1 não iniciou: %2").arg(i).arg(e->processo.errorString());
            return;
        }
        estacoes_.push_back(std::move(e));
    }
    for (std::size_t i = 0; i < estacoes_.size(); ++i) {
        // However busy the machine: a workstation is ready when it says so, or dead.
        const QString pronta = Resposta(*estacoes_[i], "0", std::numeric_limits<qint64>::max());
        if (pronta != QLatin1String("pronta"))
            motivo_ = QStringLiteral("estação %1 não ficou pronta: %2").arg(i + 1).arg(pronta);
    }
}

CorridaEstacoes::~CorridaEstacoes() {
    for (auto& e : estacoes_)
        e->processo.closeWriteChannel();
    for (auto& e : estacoes_)
        if (!e->processo.waitForFinished(15000)) {
            e->processo.kill();
            e->processo.waitForFinished(5000);
        }
    for (int fd : largada_)
        if (fd >= 0) ::close(fd);
}

QString CorridaEstacoes::Resposta(Estacao& e, const QByteArray& etapa, qint64 limiteMs, QString* ficha) {
    const QByteArray esperado = Marca + etapa + ' ';
    QElapsedTimer espera;
    espera.start();
    for (;;) {
        while (e.processo.canReadLine()) {
            const QByteArray linha = e.processo.readLine().trimmed();
            if (linha.startsWith(esperado)) {
                const QList<QByteArray> partes = linha.mid(esperado.size()).split(' ');
                if (ficha) *ficha = partes.size() > 1 ? QString::fromLatin1(partes[1]) : QString();
                return Decodifica(partes[0]);
            }
            if (!linha.isEmpty()) std::cout << linha.constData() << '\n';
        }
        if (e.processo.state() == QProcess::NotRunning && !e.processo.canReadLine()) {
            // Why it ended, for a death nobody asked for.
            std::cerr << "estação terminou: "
                      << (e.processo.exitStatus() == QProcess::CrashExit ? "sinal" : "código") << ' '
                      << e.processo.exitCode() << std::endl;
            return QStringLiteral("morta");
        }
        const qint64 resta = limiteMs - espera.elapsed();
        if (resta <= 0) return QStringLiteral("sem resposta");
        e.processo.waitForReadyRead(int(std::min<qint64>(resta, 200)));
    }
}

QStringList CorridaEstacoes::Rodada(const QStringList& pedidos, int limiteMs) {
    ++rodada_;
    largadas_.clear();
    EsvaziaLargada(largada_[0]);
    const QByteArray numero = QByteArray::number(rodada_);
    for (std::size_t i = 0; i < estacoes_.size(); ++i) {
        const QString pedido = i < std::size_t(pedidos.size()) ? pedidos[qsizetype(i)] : QString();
        estacoes_[i]->processo.write(numero + ' ' + Codifica(pedido).toLatin1() + '\n');
        estacoes_[i]->processo.waitForBytesWritten(1000);
    }
    QElapsedTimer espera;
    espera.start();
    // Every workstation waiting on the line before the one release.
    QStringList respostas;
    int aguardando = 0;
    for (auto& e : estacoes_) {
        const QString estado = Resposta(*e, numero + 'a', limiteMs - espera.elapsed());
        aguardando += estado == QLatin1String("aguardando");
        respostas << estado;
    }
    ficha_ = int(QRandomGenerator::global()->bounded(1, 256));
    instanteLargada_ = QDateTime::currentMSecsSinceEpoch();
    const QByteArray fichas(aguardando, char(ficha_));
    if (::write(largada_[1], fichas.constData(), std::size_t(fichas.size())) != fichas.size())
        ADD_FAILURE() << "largada da rodada " << rodada_ << " não escrita";
    for (std::size_t i = 0; i < estacoes_.size(); ++i) {
        if (respostas[qsizetype(i)] != QLatin1String("aguardando")) {
            largadas_ << QString();
            continue;
        }
        QString ficha;
        respostas[qsizetype(i)] = Resposta(*estacoes_[i], numero, limiteMs - espera.elapsed(), &ficha);
        largadas_ << ficha;
    }
    return respostas;
}

QString CorridaEstacoes::MorteNaChamada(int k) {
    return QStringLiteral("ZORB_MATA_NA_CHAMADA=") + QString::number(k);
}

void ArmaMorte() {
    if (auto arma = Simbolo<void (*)()>("zorb_mata_arma")) arma();
}

int ChamadasDesdeArmar() {
    auto contagem = Simbolo<int (*)()>("zorb_mata_contagem");
    return contagem ? contagem() : -1;
}

void ConfereRodadas(int rodadas, int pedidas, const std::string& nome) {
    const std::string quem = nome.empty() ? std::string("corrida") : nome;
    std::cout << quem << ": " << rodadas << " de " << pedidas << " rodadas";
    if (rodadas < pedidas) std::cout << " (o prazo acabou antes: máquina ocupada)";
    std::cout << std::endl;
    EXPECT_GE(rodadas, 1) << quem << ": nenhuma rodada coube no prazo";
}

std::vector<int> OrdemEspalhada(int n) {
    std::vector<int> ordem;
    std::vector<bool> posto(std::size_t(std::max(n, 0)) + 1);
    const auto poe = [&](int k) {
        if (k >= 1 && k <= n && !posto[std::size_t(k)]) {
            posto[std::size_t(k)] = true;
            ordem.push_back(k);
        }
    };
    poe(1);
    poe(n);
    std::deque<std::pair<int, int>> faixas{{1, n}};
    while (!faixas.empty()) {
        const auto [de, ate] = faixas.front();
        faixas.pop_front();
        if (ate - de < 2) continue;
        const int meio = (de + ate) / 2;
        poe(meio);
        faixas.emplace_back(de, meio);
        faixas.emplace_back(meio, ate);
    }
    return ordem;
}

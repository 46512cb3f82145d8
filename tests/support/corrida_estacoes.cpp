#include "tests/support/corrida_estacoes.h"

#include "core/aborta.h"
#include "tests/support/banco_teste.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QThread>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <exception>
#include <iostream>
#include <map>
#include <string>

namespace {

const QString VariavelAcao = QStringLiteral("ZORB_CORRIDA_ACAO");
const QString VariavelEstacao = QStringLiteral("ZORB_CORRIDA_ESTACAO");
// Lines of the workstations meant for the test start with it; anything else they print is let through.
const QByteArray Marca = QByteArrayLiteral("@corrida ");
// The margin between sending a round and its instant: every workstation has read it by then.
constexpr qint64 MargemLargadaMs = 40;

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
    // Round 0: connected and waiting.
    std::cout << Marca.constData() << "0 " << Codifica(QStringLiteral("pronta")).toStdString() << std::endl;
    std::string linha;
    // "<rodada> <instante em ms> <pedido>" per round, until the test closes the channel.
    while (std::getline(std::cin, linha)) {
        const QList<QByteArray> partes = QByteArray::fromStdString(linha).split(' ');
        if (partes.size() < 2) continue;
        const qint64 instante = partes[1].toLongLong();
        const QString pedido = partes.size() > 2 ? Decodifica(partes[2]) : QString();
        while (QDateTime::currentMSecsSinceEpoch() < instante) {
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
                  << std::endl;
    }
    // The connection goes with the process, as a workstation closed.
    std::cout.flush();
    std::_Exit(0);
}

struct CorridaEstacoes::Estacao {
    QProcess processo;
    QByteArray lido;
};

CorridaEstacoes::CorridaEstacoes(const QString& nome, int estacoes, const QStringList& ambiente, int prazoMs)
    : prazoMs_(prazoMs) {
    relogio_.start();
    if (ServidorBancoTeste().isEmpty()) {
        motivo_ = QStringLiteral("sem servidor Firebird (ZORB_TESTES_SERVIDOR): rode pelo "
                                 "tests/support/com_servidor_firebird");
        return;
    }
    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.insert(VariavelAcao, nome);
    base.insert(QStringLiteral("ZORB_TESTES_BANCO"), CaminhoBancoTeste());
#ifdef ZORB_BIBLIOTECA_CONTA_CHAMADAS
    base.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZORB_BIBLIOTECA_CONTA_CHAMADAS));
#endif
    for (const QString& entrada : ambiente)
        base.insert(entrada.section(u'=', 0, 0), entrada.section(u'=', 1));
    for (int i = 1; i <= estacoes; ++i) {
        auto e = std::make_unique<Estacao>();
        QProcessEnvironment env = base;
        env.insert(VariavelEstacao, QString::number(i));
        e->processo.setProcessEnvironment(env);
        e->processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        e->processo.start(QCoreApplication::applicationFilePath(), {});
        if (!e->processo.waitForStarted(10000)) {
            motivo_ = QStringLiteral("estação %1 não iniciou: %2").arg(i).arg(e->processo.errorString());
            return;
        }
        estacoes_.push_back(std::move(e));
    }
    for (std::size_t i = 0; i < estacoes_.size(); ++i) {
        const QString pronta = Resposta(*estacoes_[i], 0, 30000);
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
}

QString CorridaEstacoes::Resposta(Estacao& e, int rodada, qint64 limiteMs) {
    const QByteArray esperado = Marca + QByteArray::number(rodada) + ' ';
    QElapsedTimer espera;
    espera.start();
    for (;;) {
        while (e.processo.canReadLine()) {
            const QByteArray linha = e.processo.readLine().trimmed();
            if (linha.startsWith(esperado)) return Decodifica(linha.mid(esperado.size()));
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
    const qint64 instante = QDateTime::currentMSecsSinceEpoch() + MargemLargadaMs;
    for (std::size_t i = 0; i < estacoes_.size(); ++i) {
        const QString pedido = i < std::size_t(pedidos.size()) ? pedidos[qsizetype(i)] : QString();
        estacoes_[i]->processo.write(
            QStringLiteral("%1 %2 %3\n").arg(rodada_).arg(instante).arg(Codifica(pedido)).toLatin1());
        estacoes_[i]->processo.waitForBytesWritten(1000);
    }
    QStringList respostas;
    QElapsedTimer espera;
    espera.start();
    for (auto& e : estacoes_)
        respostas << Resposta(*e, rodada_, limiteMs - espera.elapsed());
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

#include "tests/support/banco_teste.h"

#include "core/arquivostexto.h"
#include "core/conexao.h"
#include "core/criabanco.h"
#include "core/leitura_preparada.h"
#include "core/transacao_banco.h"
#include "core/transacao_firebird.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

// A server run as another user (tests/support/com_servidor_firebird) can't enter this binary's own
// temporary folder: the database goes in the folder that server gives, made that user's.
QString PastaDosBancos() {
    const QString doServidor = qEnvironmentVariable("ZORB_TESTES_SERVIDOR_PASTA");
    return doServidor.isEmpty() ? QDir::tempPath() : doServidor;
}

void EntregaAoServidor(const QString& pasta) {
    if (qEnvironmentVariableIsEmpty("ZORB_TESTES_SERVIDOR_PASTA")) return;
    if (const passwd* dono = ::getpwnam(qgetenv("ZORB_TESTES_SERVIDOR_DONO").constData()))
        if (::chown(QFile::encodeName(pasta).constData(), dono->pw_uid, dono->pw_gid) != 0) return;
}

struct BancoDoBinario {
    QTemporaryDir pasta{PastaDosBancos() + QStringLiteral("/zorb_banco_XXXXXX")};
    QString caminho;
    QSqlDatabase conexao;
    std::unique_ptr<TBdfb> gateway;
    // A workstation of a race joins its test's database: what the test lays out is not its own to clear.
    bool juntou = false;
};

std::unique_ptr<BancoDoBinario> banco;

std::vector<std::function<void()>>& Preparos() {
    static std::vector<std::function<void()>> preparos;
    return preparos;
}

void Encerra() {
    if (!banco) return;
    if (Bdfb == banco->gateway.get()) Bdfb = nullptr;
    banco->gateway.reset();
    FechaConexaoFirebird(banco->conexao);
    banco->pasta.setAutoRemove(qEnvironmentVariable("ZORB_TESTES_MANTEM") != QLatin1String("1"));
    banco.reset();
}

// The file goes before the temporary folders of the test main, while the engine can still close it.
class FimDoBanco : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest&) override { Encerra(); }
};

// Each test finds every fiscal month open, as on a fresh file: an apportionment one test leaves behind
// would close its month and every earlier one for the tests after it in the binary's one database.
class MesesAbertos : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { AbreMesesFiscaisTeste(); }
};

[[noreturn]] void Falha(const QString& mensagem) {
    throw std::runtime_error(mensagem.toStdString());
}

void Cria() {
    auto novo = std::make_unique<BancoDoBinario>();
    // A workstation of a race (tests/support/corrida_estacoes.h) joins the database its test made.
    const QString existente = qEnvironmentVariable("ZORB_TESTES_BANCO");
    QString erro;
    if (!existente.isEmpty()) {
        novo->caminho = existente;
        novo->juntou = true;
    } else {
        if (!novo->pasta.isValid()) Falha(QStringLiteral("Pasta temporária do banco de teste não criada"));
        EntregaAoServidor(novo->pasta.path());
        novo->caminho = novo->pasta.filePath(QStringLiteral("teste.fdb"));
        if (!CriaBancoFirebird(ConexaoBancoTeste(novo->caminho), UsuarioBancoTeste, SenhaBancoTeste, erro))
            Falha(QStringLiteral("Banco de teste não criado: ") + erro);
        // Nothing of a test's database must outlive the machine: its commits don't wait for the disk, which
        // a busy machine's other jobs keep long.
        if (!GravacaoForcadaFirebird(ConexaoBancoTeste(novo->caminho), UsuarioBancoTeste, SenhaBancoTeste,
                                     false, erro))
            Falha(QStringLiteral("Gravação forçada do banco de teste não desligada: ") + erro);
    }
    novo->conexao =
        AbreConexaoFirebird(ConexaoBancoTeste(novo->caminho), UsuarioBancoTeste, SenhaBancoTeste, erro);
    if (!novo->conexao.isOpen()) Falha(QStringLiteral("Banco de teste não aberto: ") + erro);
    novo->gateway = std::make_unique<TBdfb>(novo->conexao, false);
    banco = std::move(novo);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FimDoBanco);
    ::testing::UnitTest::GetInstance()->listeners().Append(new MesesAbertos);
    Bdfb = banco->gateway.get();
    if (!existente.isEmpty()) return;
    for (const auto& preparo : Preparos())
        preparo();
}

} // namespace

QString ServidorBancoTeste() {
    return qEnvironmentVariable("ZORB_TESTES_SERVIDOR");
}

QString ConexaoBancoTeste(const QString& caminho) {
    const QString servidor = ServidorBancoTeste();
    return servidor.isEmpty() ? caminho : servidor + u':' + caminho;
}

void RegistraPreparoBancoTeste(std::function<void()> preparo) {
    Preparos().push_back(std::move(preparo));
}

TBdfb& BancoTeste() {
    if (!banco) Cria();
    Bdfb = banco->gateway.get();
    return *banco->gateway;
}

QString CaminhoBancoTeste() {
    BancoTeste();
    return banco->caminho;
}

QSqlDatabase NovaConexaoTeste() {
    QString erro;
    QSqlDatabase conexao =
        AbreConexaoFirebird(ConexaoBancoTeste(CaminhoBancoTeste()), UsuarioBancoTeste, SenhaBancoTeste, erro);
    if (!conexao.isOpen()) ADD_FAILURE() << "Segunda conexão não aberta: " << erro.toStdString();
    return conexao;
}

SegundaConexaoRecusada::SegundaConexaoRecusada() : banco_(Bdfb->FDCon.databaseName()) {
    Bdfb->FDCon.setDatabaseName(banco_ + QStringLiteral(".nao_existe"));
}

SegundaConexaoRecusada::~SegundaConexaoRecusada() {
    Bdfb->FDCon.setDatabaseName(banco_);
}

void ExecutaTeste(const QString& comando) {
    // as the program's own structure changes do
    if (MudaEstrutura(comando)) SoltaLeiturasPreparadas(BancoTeste().FDCon);
    QSqlDatabase& con = BancoTeste().FDCon;
    // A fixture lays out past months as it needs them: the guard of closed fiscal months is for the
    // program's writers and for plain SQL of other connections, which the tests try on their own.
    const bool propria =
        !MudaEstrutura(comando) && !TransacaoBanco::Aberta(BancoTeste()) && con.transaction();
    QSqlQuery consulta(con);
    // Fetched: the engine evaluates a select's columns as the row is read.
    if (propria &&
        consulta.exec(QStringLiteral(
            "select rdb$set_context('USER_TRANSACTION','PERIODO_FISCAL_LIBERADO','TODOS')from rdb$database")))
        consulta.next();
    const bool feito = consulta.exec(comando);
    if (!feito)
        ADD_FAILURE() << "Comando de teste falhou: " << comando.toStdString() << "\n"
                      << consulta.lastError().text().toStdString();
    if (!propria) return;
    if (feito && con.commit()) return;
    if (feito) ADD_FAILURE() << "Comando de teste não confirmado: " << comando.toStdString();
    con.rollback();
}

void AbreMesesFiscaisTeste() {
    if (!banco || banco->juntou || TransacaoBanco::Aberta(*banco->gateway)) return;
    // A binary without the program's tables, or whose server a test brought down, has nothing to open.
    QSqlQuery tabela(banco->gateway->FDCon);
    if (!tabela.exec(
            QStringLiteral("select count(*) from rdb$relations where rdb$relation_name='APURACAO'")) ||
        !tabela.next() || tabela.value(0).toInt() == 0)
        return;
    tabela.finish();
    // Their lines and adjustments go with them (on delete cascade).
    ExecutaTeste(QStringLiteral("delete from apuracao"));
}

QVariant ValorTeste(const QString& comando) {
    QSqlQuery consulta(BancoTeste().FDCon);
    if (!consulta.exec(comando)) {
        ADD_FAILURE() << "Consulta de teste falhou: " << comando.toStdString() << "\n"
                      << consulta.lastError().text().toStdString();
        return {};
    }
    return consulta.next() ? consulta.value(0) : QVariant();
}

void RecriaTabelaTeste(const QString& nome, const QString& colunas) {
    const QString maiusculo = nome.toUpper();
    if (ValorTeste(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name='") +
                   maiusculo + '\'')
            .toInt() > 0)
        ExecutaTeste(QStringLiteral("drop table ") + nome);
    ExecutaTeste(QStringLiteral("create table ") + nome + '(' + colunas + ')');
}

void IniciaLogSQLTeste(TBdfb& gateway) {
    plataforma::PastaTemp();
    SalvaTextoArquivo(ArquivoLogSQL, QString());
    gateway.LogSQL = true;
}

void EncerraLogSQLTeste(TBdfb& gateway) {
    gateway.LogSQL = false;
    QFile::remove(plataforma::MapeiaCaminho(ArquivoLogSQL));
}

QByteArray BytesLogSQLTeste() {
    QFile arquivo(plataforma::MapeiaCaminho(ArquivoLogSQL));
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

QStringList LinhasLogSQLTeste() {
    QStringList linhas = plataforma::DeWin1252(BytesLogSQLTeste()).split(QStringLiteral("\r\n"));
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}

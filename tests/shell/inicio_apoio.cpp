#include "tests/shell/inicio_apoio.h"

#include "core/conexao.h"
#include "core/servicossistema.h"
#include "platform/caminhos.h"
#include "shell/base_nova.h"
#include "shell/estrutura_bd.h"
#include "shell/marcainstancia.h"
#include "shell/mensal_spedc.h"
#include "tests/shell/base_instalada.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char* const VariavelDesenvolvedor = "ZORB_DESENVOLVEDOR";

void ApagaArquivosDoInicio() {
    for (const char* nome : {"ZORB.CS", "ZORB_CLIENTE.CS", "ZORB_INSTALACAO.INI"})
        QFile::remove(plataforma::ArquivoPastaExecutavel(QLatin1String(nome)));
    const QDir temp(plataforma::PastaTemp());
    for (const QString& marca : temp.entryList({QStringLiteral("*.instancia")}, QDir::Files))
        QFile::remove(temp.filePath(marca));
    QFile::remove(ArquivoLogMensal());
}

} // namespace

RespostaDialogo RespondeOperador::Mostra(const PedidoDialogo& pedido) {
    if (pedido.tipo == TipoDialogo::PedeTexto &&
        pedido.texto.startsWith(QLatin1String("Login do administrador")))
        ++perguntas_;
    if (auto r = RespostaDeAdministrador(pedido, LoginAdministradorInicial,
                                         acerta_ ? SenhaAdministradorInicialTeste : QStringLiteral("ERRADA")))
        return *r;
    return Roteiro().Mostra(pedido);
}

ProvedorDoTeste::ProvedorDoTeste(std::shared_ptr<ProvedorDialogos> provedor)
    : anterior_(InstalaProvedorDialogos(std::move(provedor))) {}

ProvedorDoTeste::~ProvedorDoTeste() {
    InstalaProvedorDialogos(anterior_);
}

void InicioTeste::SetUp() {
    CaminhoBaseInstalada();
    parametros_ = ParametrosPrograma;
    titulo_ = QCoreApplication::applicationName();
    pedeFim_ = PedeFimAplicacao;
    bdfb_ = Bdfb;
    desenvolvedor_ = qgetenv(VariavelDesenvolvedor);
    tinhaDesenvolvedor_ = qEnvironmentVariableIsSet(VariavelDesenvolvedor);
    tipoInstalacao_ = TipoInstalacao;
    modoDesenvolvedor_ = ModoDesenvolvedor;
    estruturaAtualizada_ = EstruturaAtualizada;
    dataVersao_ = DataVersao;
    dataHoraServidor_ = DataHoraServidor;
    ufEmpresa_ = UFEmpresa;
    cnpjEmpresa_ = CNPJEmpresa;
    usuarioAtual_ = UsuarioAtual;
    telefone_ = TelefoneSuporte;
    empresaDoGrupo_ = EmpresaDoGrupo;
    quantFracionada_ = QuantFracionada;
    usaFinanceiro_ = UsaFinanceiro;
    idUsuario_ = IdUsuario;
    direitos_ = Direitos;

    // The real one would queue a quit that ends some later test's dialog.
    PedeFimAplicacao = [this] {
        ++fimPedido;
        FimAplicacaoPedido = true;
    };
    PreparaCaso();
}

void InicioTeste::PreparaCaso() {
    qunsetenv(VariavelDesenvolvedor);
    FimAplicacaoPedido = false;
    fimPedido = 0;
    atualizacoesOferecidas = 0;
    aberturas.clear();
    senhaAceita = [](const QString&) { return true; };
    ApagaArquivosDoInicio();
    GravaRegistro(ChaveRegistroZorb, QStringLiteral("USU"), QString());
    GravaRegistro(ChaveRegistroZorb, QStringLiteral("SENHA"), QString());
    // The wrong passwords of earlier cases would lock the logins of this one.
    ExecutaNaBase(QStringLiteral("delete from senha_errada"));
    DefineCarimbo(DataVersaoPrograma());
    DefineNivelEstrutura(NivelEstruturaPrograma);
    EstruturaAtualizada = false;

    modulo = std::make_unique<Tdmo>();
    modulo->AbreConexao = [this](const QString& banco, const QString& senha, QString& erro) {
        aberturas.push_back({banco, senha});
        if (!senhaAceita(senha)) {
            erro = QStringLiteral("senha recusada");
            return QSqlDatabase();
        }
        return AbreConexaoFirebird(banco, QStringLiteral("SYSDBA"), senha, erro);
    };
    modulo->AtualizaSistema = [this] { ++atualizacoesOferecidas; };
    modulo->Pausa = [](Moeda) {};
}

void InicioTeste::LimpaCaso() {
    modulo.reset();
    ApagaArquivosDoInicio();
    GravaRegistro(ChaveRegistroZorb, QStringLiteral("USU"), QString());
    GravaRegistro(ChaveRegistroZorb, QStringLiteral("SENHA"), QString());
    EtapasMensalSpedc() = {};
}

void InicioTeste::NovoCaso() {
    LimpaCaso();
    Roteiro().Limpa();
    PreparaCaso();
}

void InicioTeste::TearDown() {
    LimpaCaso();
    DefineCarimbo(DataVersaoPrograma());
    DefineNivelEstrutura(NivelEstruturaPrograma);

    ParametrosPrograma = parametros_;
    QCoreApplication::setApplicationName(titulo_);
    PedeFimAplicacao = pedeFim_;
    FimAplicacaoPedido = false;
    Bdfb = bdfb_;
    if (tinhaDesenvolvedor_)
        qputenv(VariavelDesenvolvedor, desenvolvedor_);
    else
        qunsetenv(VariavelDesenvolvedor);
    TipoInstalacao = tipoInstalacao_;
    ModoDesenvolvedor = modoDesenvolvedor_;
    EstruturaAtualizada = estruturaAtualizada_;
    DataVersao = dataVersao_;
    DataHoraServidor = dataHoraServidor_;
    UFEmpresa = ufEmpresa_;
    CNPJEmpresa = cnpjEmpresa_;
    UsuarioAtual = usuarioAtual_;
    TelefoneSuporte = telefone_;
    EmpresaDoGrupo = empresaDoGrupo_;
    QuantFracionada = quantFracionada_;
    UsaFinanceiro = usaFinanceiro_;
    IdUsuario = idUsuario_;
    Direitos = direitos_;
}

void InicioTeste::GravaArquivoExe(const QString& nome, const QByteArray& conteudo) {
    QFile arquivo(plataforma::ArquivoPastaExecutavel(nome));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(conteudo);
}

void InicioTeste::ConfiguraServidor() {
    GravaArquivoExe(QStringLiteral("ZORB.CS"), CaminhoBaseInstalada().toLocal8Bit() + "\r\n");
}

void InicioTeste::ConfiguraCliente() {
    GravaArquivoExe(QStringLiteral("ZORB_CLIENTE.CS"), CaminhoBaseInstalada().toLocal8Bit() + "\r\n");
}

ResultadoInicio InicioTeste::Inicia(const QStringList& parametros) {
    ParametrosPrograma = QStringList{QStringLiteral("zorb")} + parametros;
    QCoreApplication::setApplicationName(ParamStr(1).isEmpty() ? QStringLiteral("Zorb") : ParamStr(1));
    return modulo->DataModuleCreate();
}

void InicioTeste::DefineCarimbo(QDate data) {
    ExecutaNaBase(data.isValid()
                      ? QStringLiteral("update KERNEL set K_DH_EXE='%1'").arg(data.toString(Qt::ISODate))
                      : QStringLiteral("update KERNEL set K_DH_EXE=null"));
}

QDate InicioTeste::Carimbo() {
    return ValorNaBase(QStringLiteral("select cast(K_DH_EXE as date) from KERNEL")).toDate();
}

void InicioTeste::DefineNivelEstrutura(int nivel) {
    ExecutaNaBase(QStringLiteral("update KERNEL set K_NIVEL_ESTRUTURA=") +
                  (nivel ? QString::number(nivel) : QStringLiteral("null")));
}

int InicioTeste::NivelEstrutura() {
    return ValorNaBase(QStringLiteral("select coalesce(K_NIVEL_ESTRUTURA,0) from KERNEL")).toInt();
}

QString InicioTeste::ArquivoMarca(const QString& titulo) {
    return plataforma::PastaTemp() + u'/' + titulo + QStringLiteral(".instancia");
}

void InicioTeste::GravaMarca(const QString& titulo, const QByteArray& conteudo) {
    QFile arquivo(ArquivoMarca(titulo));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(conteudo);
}

QString InicioTeste::LeMarca(const QString& titulo, bool* existe) {
    QFile arquivo(ArquivoMarca(titulo));
    const bool aberto = arquivo.open(QIODevice::ReadOnly);
    if (existe) *existe = aberto;
    return aberto ? QString::fromLatin1(arquivo.readAll()) : QString();
}

QString InicioTeste::MarcaPropria() {
    return ConteudoMarcaInstancia() + QStringLiteral("\r\n");
}

QByteArray InicioTeste::MarcaDeProcessoMorto() {
    QProcess processo;
    processo.start(QStringLiteral("sleep"), {QStringLiteral("0.2")});
    processo.waitForStarted();
    // Known only while it runs.
    const qint64 pid = processo.processId();
    processo.waitForFinished(-1);
    return QByteArray::number(pid) + "\r\n" +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + "\r\n";
}

namespace {

// `comando` on the database `banco`; the first column of its first row.
QVariant NaBase(const QString& banco, const QString& comando) {
    QString erro;
    QSqlDatabase conexao = AbreConexaoFirebird(banco, UsuarioBancoTeste, SenhaBancoTeste, erro);
    QVariant valor;
    if (!conexao.isOpen()) {
        ADD_FAILURE() << banco.toStdString() << ": " << erro.toStdString();
    } else {
        QSqlQuery consulta(conexao);
        if (!consulta.exec(comando))
            ADD_FAILURE() << comando.toStdString() << "\n" << consulta.lastError().text().toStdString();
        else if (consulta.isSelect() && consulta.next())
            valor = consulta.value(0);
    }
    FechaConexaoFirebird(conexao);
    return valor;
}

} // namespace

QString FusoGravadoNaBase(const QString& banco) {
    return NaBase(banco, QStringLiteral("select K_FUSO_SERVIDOR from KERNEL")).toString().trimmed();
}

void GravaFusoNaBase(const QString& banco, const QString& fuso) {
    NaBase(banco, QStringLiteral("update KERNEL set K_FUSO_SERVIDOR='%1'").arg(fuso));
}

// The program's start-up: instance marker, configuration file, connection, session, on-disk structure,
// version stamp and structure upgrade, then the session or the monthly run.
#include "shell/mdmo.h"

#include "core/aborta.h"
#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/criabanco.h"
#include "core/dialogos.h"
#include "core/dialogos_qt_apoio.h"
#include "core/fabricante.h"
#include "core/fuso_servidor.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/autorizacao_administrador.h"
#include "shell/base_nova_instalacao.h"
#include "shell/estacoes_anteriores.h"
#include "shell/estrutura_bd.h"
#include "shell/estrutura_reserva.h"
#include "shell/instalacao.h"
#include "shell/marcainstancia.h"
#include "shell/mdmo_interno.h"
#include "shell/mensal_spedc.h"
#include "shell/periodo_fiscal_gatilhos.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <sys/stat.h>

namespace {

// How the gateway ends the program while the start-up runs: back to DataModuleCreate, so that main
// returns the code instead of the process stopping halfway.
struct FimNoInicio {
    int codigo;
};

bool EhMensal() {
    return ParamStr(1) == QLatin1String("SPEDC");
}

// The failures before the database could be told about keep the marker, as does the session; the other
// ends delete it, since no instance of this title runs any more.
bool MarcaFica(DesfechoInicio desfecho) {
    switch (desfecho) {
    case DesfechoInicio::Sessao:
    case DesfechoInicio::OutraInstancia:
    case DesfechoInicio::SemConfiguracao:
    case DesfechoInicio::SemConexao:
    case DesfechoInicio::VersaoODS:
    case DesfechoInicio::MensalSemAluguel:
        return true;
    default:
        return false;
    }
}

// The lines of a file beside the executable, as an editor may have saved it: with or without a
// byte-order mark (UTF-8 or UTF-16), in UTF-8 or the Windows code page, lines ended by CR LF, LF or CR.
// Read through the reader of regular files: anything else at the name (a named pipe, a link, a device) is
// never waited on nor followed, and `causa` tells why it was not read.
QStringList LinhasConfiguracao(const QString& nome, QString& causa) {
    const QString caminho = plataforma::ArquivoPastaExecutavel(nome);
    struct stat s {};
    if (::lstat(QFile::encodeName(caminho).constData(), &s) != 0) return {};
    QByteArray bytes;
    if (QString porque; !LeArquivoComum(caminho, bytes, &porque)) {
        causa = QStringLiteral("O arquivo de configuração \"") + caminho +
                QStringLiteral("\" não pôde ser lido: ") + porque +
                QStringLiteral(". O programa não será executado.");
        return {};
    }
    return LinhasDoTexto(TextoDosBytes(bytes));
}

// The first line of the client's file, else of the server's; an empty client file counts as absent.
bool LeConfiguracao(QString& banco, QString& causa) {
    QStringList linhas = LinhasConfiguracao(QStringLiteral("ZORB_CLIENTE.CS"), causa);
    if (!causa.isEmpty()) return false;
    TipoInstalacao = linhas.isEmpty() ? 'S' : 'C';
    if (linhas.isEmpty()) linhas = LinhasConfiguracao(QStringLiteral("ZORB.CS"), causa);
    if (linhas.isEmpty()) return false;
    // What follows "//" is a comment; nothing is trimmed.
    banco = linhas.first();
    const qsizetype comentario = banco.indexOf(QStringLiteral("//"));
    if (comentario >= 0) banco.truncate(comentario);
    return true;
}

} // namespace

ResultadoInicio Tdmo::DataModuleCreate() {
    ResultadoInicio resultado;
    try {
        resultado = Inicia();
    } catch (const FimNoInicio& fim) {
        const DesfechoInicio desfecho = fim.codigo == SaidaNormal ? DesfechoInicio::Limpeza
                                        : fim.codigo == TBdfb::CodigoSaidaConexaoPerdida
                                            ? DesfechoInicio::SemConexao
                                            : DesfechoInicio::FalhaBanco;
        resultado = Encerra(desfecho, fim.codigo);
    } catch (const AbortaSilencioso&) {
        resultado = Encerra(DesfechoInicio::FalhaBanco, SaidaFalha);
    } catch (const std::exception& erro) {
        MostraMensagem(QString::fromUtf8(erro.what()));
        resultado = Encerra(DesfechoInicio::FalhaBanco, SaidaFalha);
    }
    if (bdfb_ && encerraSessao_) bdfb_->EncerraPrograma = encerraSessao_;
    return resultado;
}

ResultadoInicio Tdmo::Encerra(DesfechoInicio desfecho, int codigo) {
    if (!MarcaFica(desfecho)) ApagaMarcaInstancia();
    return {desfecho, codigo};
}

ResultadoInicio Tdmo::Inicia() {
    PartidaArquivoInstalacao();
    DataVersao = DataVersaoPrograma();

    SituacaoMarca marca = LeSituacaoMarca();
    // A copy that died (a crash, a kill) can't be running: its marker goes without a question.
    if (marca == SituacaoMarca::Abandonada) {
        ApagaMarcaInstancia();
        marca = SituacaoMarca::Ausente;
    }
    const bool outraInstancia = marca != SituacaoMarca::Ausente;
    if (outraInstancia) {
        if (!EhMensal() &&
            !PerguntaSN(QStringLiteral("O sistema já está em execução.\r\rDeseja abrir outra instância?"),
                        FocoNao))
            return Encerra(DesfechoInicio::OutraInstancia, SaidaNormal);
    } else {
        // Nothing is written while c:\tempzorb doesn't exist yet; the logon makes it.
        GravaMarcaInstancia();
    }

    QElapsedTimer relogio;
    relogio.start();

    // Unread, the file would silently lose the database password and the companies' switches.
    const QString problemaInstalacao = ProblemaArquivoInstalacao();
    if (!problemaInstalacao.isEmpty()) MostraMensagem(problemaInstalacao);

    // Read while the connection opens.
    const FontesEmPreparo fontes;
    QString banco, causa;
    if (!LeConfiguracao(banco, causa)) {
        MostraMensagem(causa.isEmpty() ? QStringLiteral("Atenção. Arquivo de configuração não encontrado.")
                                       : causa);
        return Encerra(DesfechoInicio::SemConfiguracao, SaidaFalha);
    }
    if (QString erro; !AbreBanco(banco, erro)) {
        QString servidor, caminho;
        SeparaServidorCaminho(banco, servidor, caminho);
        // The embedded engine opens a local file for one process only: the running copy holds it.
        if (outraInstancia && servidor.isEmpty() && QFileInfo::exists(caminho)) {
            MostraMensagem(
                QStringLiteral("O banco de dados \"") + banco +
                QStringLiteral("\" está em uso pela outra instância do sistema, que já está em "
                               "execução neste computador.\r\rFeche-a para abrir o sistema aqui."));
            return Encerra(DesfechoInicio::SemConexao, SaidaSemConexao);
        }
        // The client library's reason (no server listening, permission, password) tells the installer
        // what to mend.
        MostraMensagem(
            QStringLiteral("Não foi possível estabelecer conexão com o servidor. O programa não será "
                           "executado.\r\r\"") +
            banco + QStringLiteral("\".") +
            (erro.trimmed().isEmpty() ? QString() : QStringLiteral("\r\r") + erro.trimmed()));
        return Encerra(DesfechoInicio::SemConexao, SaidaSemConexao);
    }
    if (relogio.elapsed() < 2000) Pausa(Moeda(1));

    CriaGateway();
    QString ods, carimbo, fechamentoInterrompido;
    bool incompleto = false, gravacaoForcada = true, estruturaEmCurso = false;
    int nivelEstrutura = 0;
    {
        const LeiturasJuntas leituras;
        ods = Bdfb->SelectUmValor(
            QStringLiteral("select mon$ods_major||\".\"||mon$ods_minor from mon$database"));
        // In the block's transaction, which the read above began.
        incompleto = CriacaoIncompleta(FDCon);
        gravacaoForcada = GravacaoForcadaLigada(FDCon).value_or(true);
        if (!incompleto) InicializaSessao();
        if (!incompleto && ods == ODSAceito) {
            carimbo = Bdfb->SelectUmValor(QStringLiteral("select K_DH_EXE from KERNEL"));
            nivelEstrutura = NivelEstruturaDoBanco();
            fechamentoInterrompido = AvisoFechamentoInterrompido();
            // Read after this connection said who it is: an upkeep elsewhere either saw it or is seen here.
            estruturaEmCurso = EstruturaEmCursoEmOutraEstacao();
        }
    }
    // A database whose creation stopped midway is no database to work on, and is told so.
    if (incompleto && ods == ODSAceito) {
        MostraMensagem(MsgBancoIncompleto(banco));
        FDCon.close();
        return Encerra(DesfechoInicio::BancoIncompleto, SaidaFalha);
    }

    if (ods != ODSAceito) {
        MostraMensagem(QStringLiteral("Versão do Banco de Dados Firebird diferente da \"3.0\".\r"
                                      "Versão inválida do banco de dados.\r"
                                      "ODS instalado igual a \"") +
                       ods + QStringLiteral("\".\rEntre em contato com o suporte."));
        return Encerra(DesfechoInicio::VersaoODS, SaidaFalha);
    }

    if (carimbo.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Erro grave. Entre em contato com o fabricante."));
        return Encerra(DesfechoInicio::SemVersao, SaidaFalha);
    }
    const ResultadoInicio versao = SincronizaVersao(carimbo, nivelEstrutura);
    if (!versao.Continua()) return versao;
    // Unless it did the upkeep itself, after the other's.
    if (!EstruturaAtualizada && estruturaEmCurso) {
        MostraMensagem(MsgEstruturaEmOutraEstacao);
        FDCon.close();
        return Encerra(DesfechoInicio::EstruturaEmCurso, SaidaFalha);
    }
    // Before anything is dated: a zone the program can't trust is told on every workstation, and one the
    // server's clock contradicts dates nothing. The start never records it (only the server's machine does).
    const ConferenciaFuso fuso = ConfereFusoDoServidor(*Bdfb);
    if (!fuso.mensagem.isEmpty()) MostraMensagem(fuso.mensagem);
    if (fuso.recusa) {
        FDCon.close();
        return Encerra(DesfechoInicio::FusoDoServidor, SaidaFalha);
    }
    if (!gravacaoForcada) LigaGravacaoForcada(banco);
    // A refused file was announced as not applied: it isn't.
    if (TipoInstalacao == 'S' && problemaInstalacao.isEmpty()) AplicaInstalacao();

    if (EhMensal()) return ExecucaoMensal();
    // A month left closed without its figures by a closing that died refuses every write until finished.
    if (!fechamentoInterrompido.isEmpty()) MostraMensagem(fechamentoInterrompido);
    return {DesfechoInicio::Sessao, SaidaNormal};
}

// A working company changes its accountant or switches in the installation file, not by making its
// database again; the client copies read what the server copy wrote.
void Tdmo::AplicaInstalacao() {
    QStringList mudancas;
    QString erro;
    if (!AplicaInstalacaoBaseExistente(*Bdfb, mudancas, erro)) {
        MostraMensagem(QStringLiteral("Arquivo de instalação ") + ArquivoInstalacao + QStringLiteral(": ") +
                       erro + QStringLiteral("\r\rO banco de dados continua com a configuração anterior."));
        return;
    }
    if (mudancas.isEmpty()) return;
    QuantFracionada = PrimeiraLetraOuN(Bdfb->SelectUmValor(QStringLiteral("select QUANT_FRAC from config")));
}

// Without forced writes (a creation or a copy left so) a power cut may corrupt the database: they go back on,
// and the installation's record says so.
void Tdmo::LigaGravacaoForcada(const QString& banco) {
    const AcessoBanco acesso = LeAcessoBanco();
    QString erro;
    if (GravacaoForcadaFirebird(banco, acesso.usuario, acesso.senha, true, erro)) {
        AnexaRegistroInstalacao(
            {QStringLiteral("Banco de dados ") + banco +
             QStringLiteral(": a gravação forçada estava desligada e foi ligada, para que "
                            "uma queda de energia não o corrompa.")});
        return;
    }
    MostraMensagem(QStringLiteral("A gravação forçada do banco de dados \"") + banco +
                   QStringLiteral("\" está desligada e não pôde ser ligada: ") + erro +
                   QStringLiteral("\r\rEnquanto ela estiver desligada, uma queda de energia pode corromper o "
                                  "banco de dados. Ligue-a no servidor (gfix -write sync) e abra o programa "
                                  "de novo."));
}

// Only with the installation file's password, once: a refusal is told, never tried again with another.
bool Tdmo::AbreBanco(const QString& banco, QString& erro) {
    FechaConexao();
    erro = FaltaSenhaBanco(banco);
    if (!erro.isEmpty()) return false;
    FDCon = AbreConexao(banco, LeAcessoBanco().senha, erro);
    if (FDCon.isOpen()) return true;
    FechaConexao();
    return false;
}

ResultadoInicio Tdmo::SincronizaVersao(const QString& carimbo, int nivelEstrutura) {
    const QDate versaoBanco = DataDoCarimbo(carimbo);
    const bool carimboAtrasado = !versaoBanco.isValid() || versaoBanco < DataVersao;
    const bool bancoAtrasado = carimboAtrasado || nivelEstrutura < NivelEstruturaPrograma;
    const bool bancoMaisNovo = versaoBanco > DataVersao || nivelEstrutura > NivelEstruturaPrograma;
    const QString modo = ParamStr(2);
    // An older program never takes back a structure a newer one made, even when asked to upkeep.
    const bool atualiza =
        (!modo.isEmpty() || bancoAtrasado || ModoDesenvolvedor) && nivelEstrutura <= NivelEstruturaPrograma;

    if (atualiza && modo != QLatin1String("N")) {
        std::optional<AdministradorAutorizante> administrador;
        if (TipoInstalacao == 'C') {
            MostraMensagem(MsgAtualizarPrimeiroNoServidor);
            administrador = AdministradorDigitado(NomeOperacao(OperacaoGuardada::AtualizarBasePelaEstacao));
            if (!administrador) {
                FDCon.close();
                return Encerra(DesfechoInicio::SemAutorizacao, SaidaFalha);
            }
            // A forced older client must not take the stamp back below the server's version.
            if (carimboAtrasado) GravaCarimboVersao();
        }
        EstruturaBD();
        if (FimAplicacaoPedido) return Encerra(DesfechoInicio::FalhaBanco, SaidaFalha);
        // Recorded once the upkeep has made the record's table.
        if (administrador) RegistraAutorizacao(OperacaoGuardada::AtualizarBasePelaEstacao, *administrador);
        EstruturaAtualizada = true;
    } else if (modo != QLatin1String("N") && bancoMaisNovo) {
        // The month's files by superseded rules would be filed: nobody is there to update this copy.
        if (EhMensal()) {
            RegistraExecucaoMensal(MsgMensalVersaoAnterior);
            return Encerra(DesfechoInicio::MensalVersaoAnterior, SaidaFalha);
        }
        MostraMensagem(MsgAtualizadoEmOutraMaquina);
        AtualizaSistema();
        return Encerra(DesfechoInicio::AutoAtualizacao, SaidaNormal);
    }
    return {DesfechoInicio::Sessao, SaidaNormal};
}

ResultadoInicio Tdmo::ExecucaoMensal() {
    const ResultadoMensal mensal = ExecutaMensalSpedc();
    if (!mensal.aluguelLancado) return Encerra(DesfechoInicio::MensalSemAluguel, SaidaFalha);
    if (!mensal.naoProduzidos.isEmpty() || !mensal.falhas.isEmpty())
        return Encerra(DesfechoInicio::MensalIncompleto, SaidaMensalIncompleta);
    return Encerra(DesfechoInicio::MensalConcluido, SaidaNormal);
}

void Tdmo::InstalaFimNoInicio() {
    encerraSessao_ = bdfb_->EncerraPrograma;
    bdfb_->EncerraPrograma = [](int codigo) { throw FimNoInicio{codigo}; };
}

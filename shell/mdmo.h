#pragma once
// The first data module: owner of the main connection, the program's start-up, the periodic database
// test and the logon. One instance, dmo, created by main before anything else.
#include "core/moeda.h"

#include <QDate>
#include <QDateTime>
#include <QIcon>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TBdfb;

// This program's version date, compared with the stamp KERNEL.K_DH_EXE.
QDate DataVersaoPrograma();

// Exit codes. A failure never ends with 0.
constexpr int SaidaNormal = 0;
constexpr int SaidaFalha = 1;
constexpr int SaidaSemConexao = 2;       // as the gateway's lost connection
constexpr int SaidaMensalIncompleta = 3; // the monthly run ended without some of its files

// How the start-up ended.
enum class DesfechoInicio {
    Sessao,           // the interactive session follows
    OutraInstancia,   // the user declined a second instance
    SemConfiguracao,  // neither ZORB_CLIENTE.CS nor ZORB.CS has a line
    SemConexao,       // the database not opened (no password for a server, refused), or the connection lost
    VersaoODS,        // not a Firebird 3 database
    BancoIncompleto,  // a database whose creation stopped before it was whole
    SemVersao,        // KERNEL.K_DH_EXE empty
    SemAutorizacao,   // client copy: upgrade refused for want of an administrator's authorization
    FusoDoServidor,   // the server's recorded zone contradicts its clock: nothing may be dated
    FalhaBanco,       // a statement or the structure upkeep failed (the user was told)
    EstruturaEmCurso, // another workstation is changing the structure: nothing may start meanwhile
    Limpeza,          // second parameter "LIMPA": the upkeep ends the program
    AutoAtualizacao,  // a newer version runs elsewhere: self-update
    MensalSemAluguel, // monthly run: last month's rent not booked
    MensalIncompleto, // monthly run: some files not produced
    MensalVersaoAnterior, // monthly run: a newer program updated the database; nothing produced
    MensalConcluido,
};

struct ResultadoInicio {
    DesfechoInicio desfecho = DesfechoInicio::Sessao;
    int codigoSaida = SaidaNormal;
    bool Continua() const { return desfecho == DesfechoInicio::Sessao; }
};

class Tdmo : public QObject {
    Q_OBJECT
public:
    Tdmo();
    // Frees Bdfb and closes FDCon (DataModuleDestroy).
    ~Tdmo() override;
    Tdmo(const Tdmo&) = delete;
    Tdmo& operator=(const Tdmo&) = delete;

    // Button pictures that screens take by role: 0 search, 1 insert, 2 change, 3 remove, 4 close,
    // 5 confirm, 6 cancel, 9 listing. Looked up in the desktop's theme when the first screen asks, not
    // on the way to the logon.
    const std::vector<QIcon>& imgL();
    // Periodic database test, every 240 s; off until the first test ends normally and during each test.
    QTimer* timU;
    // The main connection: Bdfb and every query use it.
    QSqlDatabase FDCon;
    // Never enabled; its handler runs once after each logon.
    QTimer* timAutoBK;
    // The database of archived fiscal-document XML, opened by the notes.
    QSqlDatabase FDConBD_XML;

    // The whole start-up, told by its result: continue with the main window, or end with the code.
    // Nothing here ends the process; main returns the code.
    ResultadoInicio DataModuleCreate();

    // Regional formats, server clock and the version stamp. `mostraprimeira` (the main window's
    // activation) also offers the self-update to a copy older than the stamp. False when it asked the
    // program to end; then the timer stays off.
    bool TestaDataBase(bool mostraprimeira);
    void timUTimer();
    // The auto-backup monitor, once per logon: for the customer group, an alert mail when the
    // automatic backups stopped more than two hours ago.
    void timAutoBKTimer();

    // The physical backup of the database, compressed, into a folder the user chooses; KERNEL stamped
    // with `agora` (the session's server clock) and the folder. The connection is open again at every end.
    void BACKUP(const QDateTime& agora);
    // The alert mail of the stopped automatic backups.
    void Email_AutoBK();

    // The signed-in user's id; 0 refused (after "Logon Inválido."), -1 cancelled.
    int logon();

    // "Erro Grave. Contate o Fabricante deste Software.", the connection closed and the program ended.
    void ERRO_GRAVE();

    // The code main returns once the session's loop ended: not 0 when the session ended on a failure.
    int CodigoSaida = SaidaNormal;

    // What the start-up uses from outside; tests replace them.
    // Opens `banco` as the installation's database user; not open on failure, `erro` telling why.
    std::function<QSqlDatabase(const QString& banco, const QString& senha, QString& erro)> AbreConexao;
    // The self-update; the program ends after it.
    std::function<void()> AtualizaSistema;
    // The pause that keeps a quick start from racing the server.
    std::function<void(Moeda segundos)> Pausa;
    // The backup's save dialog: initial folder and proposed name in, the chosen path out (empty:
    // cancelled).
    std::function<QString(const QString& pasta, const QString& nome)> sdg;
    // The server's clock of the auto-backup alert.
    std::function<QDateTime()> RelogioServidor;
    // The on-disk structure of Firebird 3 databases; tests name another to see the refusal.
    QString ODSAceito = QStringLiteral("12.0");

private:
    void CriaGateway();
    void InicializaSessao();
    ResultadoInicio Inicia();
    ResultadoInicio Encerra(DesfechoInicio desfecho, int codigo);
    void FechaConexao();
    // False with the client library's reason of the last attempt in `erro`.
    bool AbreBanco(const QString& banco, QString& erro);
    // The structure upkeep when the database's level or stamp is behind the program's (or when asked for);
    // the self-update when either is ahead.
    ResultadoInicio SincronizaVersao(const QString& carimbo, int nivelEstrutura);
    void AplicaInstalacao();
    void LigaGravacaoForcada(const QString& banco);
    ResultadoInicio ExecucaoMensal();
    void InstalaFimNoInicio();
    bool Termina();
    // The backup's work folder in `trabalho`; false (told) where the server can't be given one.
    bool PastaTrabalhoBackup(const QString& banco, QString& trabalho);
    static QString EscolheArquivoBackupPadrao(const QString& pasta, const QString& nome);

    std::unique_ptr<TBdfb> bdfb_;
    std::vector<QIcon> imgL_;
    // How the gateway ends the program once the session runs.
    std::function<void(int codigo)> encerraSessao_;
    // A stored SENHA that was refused once: the next logons ask instead of failing the same way.
    bool senhaGuardadaRecusada_ = false;
};

extern Tdmo* dmo;

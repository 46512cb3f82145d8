#pragma once
// The one road from every screen to the database: single values and rows, statements and batches in
// their own transactions, new keys, blobs, the server's clock and the physical backup.
//
// Statements are written with string literals in double quotes; every double quote becomes a single
// quote just before the statement runs. Values come back as the program's regional texts: decimal
// comma, dates dd/mm/yyyy, timestamps dd/mm/yyyy hh:mm:ss; NULL is an empty text. The blank padding
// of CHAR columns is dropped on reading.
#include "core/estrutura_tabela.h"
#include "core/imagemfoto.h"
#include "core/resposta_motor.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QTime>

#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>

class QTimer;
class TZorbDBGrid;

// No value: what UmRegistro gives for NULL in its integer form (in its date form: an invalid QDateTime),
// and what the table writers write as NULL.
constexpr int ValorNulo = std::numeric_limits<int>::min();

// The SQL log, written only while it exists (the session start creates it when logging is asked for).
inline const QString ArquivoLogSQL = QStringLiteral("c:\\tempzorb\\logSQL.txt");

// Appends one log record: the caption, the given lines, an empty line.
void AnexaLogSQL(const QString& rotulo, const QStringList& linhas = {});
// The line with the values of password columns ("...senha..." = literal, or in an INSERT's VALUES)
// replaced by ***: the SQL log never holds a password.
QString MascaraSenhasSQL(const QString& linha);
// A statement as log lines: one per line of its own.
QStringList LinhasDoComando(const QString& comando);

// What a workstation is told when another one wrote the same key or row at the same moment: the
// engine's own text would say nothing to the user.
inline const QString MsgChaveRepetida =
    QStringLiteral("Outra estação gravou um registro com a mesma chave ao mesmo tempo. Nada foi gravado; "
                   "tente de novo.");
// A batch that failed its last attempt; its statement goes only to the SQL log.
inline const QString MsgLoteNaoGravado =
    QStringLiteral("Rollback  : a operação não foi gravada e nada foi alterado no banco de dados.");
// What the user is told when the connection to the database is gone, by whatever statement found it.
inline const QString MsgConexaoPerdida = QStringLiteral(
    "A conexão com o servidor do banco de dados foi perdida.\r\rO programa será fechado: abra-o novamente.");
// For readers outside the gateway: throws AbortaSilencioso when `erro` of the session's connection means it
// is lost (the program was ended and told so). Off the main thread nothing can be told: the failure goes
// on to the main thread, which looks at it there (core/leitura_paralela.h).
void ConfereConexaoSessao(const QSqlError& erro);

// The regional text of a column value (see the top of this file).
QString TextoDoValor(const QVariant& valor);
// A number that came back as such a text (decimal comma, "1E20"); 0 for an empty or unreadable text.
// `lido` tells whether it was a number.
double NumeroDoTexto(const QString& texto, bool* lido = nullptr);

class TBdfb {
public:
    // With `controlaOcio` the gateway ends the program after three hours without database activity.
    TBdfb(const QSqlDatabase& FDCon, bool controlaOcio);
    ~TBdfb();
    TBdfb(const TBdfb&) = delete;
    TBdfb& operator=(const TBdfb&) = delete;

    // The connection every operation uses; owned by whoever opened it.
    QSqlDatabase FDCon;
    // This gateway's SQL-log switch: off at construction, switched on by the session start.
    bool LogSQL = false;
    // The last activity that counts for the idle rule.
    QDateTime UltimaAtividade;
    // The column catalogue of the structure upkeep is loaded.
    bool CamposCarregados = false;

    // The clock of the idle rule, and how the program ends (exit code); tests replace them.
    std::function<QDateTime()> Agora;
    std::function<void(int codigo)> EncerraPrograma;
    static constexpr int CodigoSaidaOcio = 1;
    static constexpr int CodigoSaidaConexaoPerdida = 2;

    // Null without idle control.
    QTimer* TimerOcio() const { return timerOcio_.get(); }
    // The idle timer's tick (every ten minutes).
    void VerificaOcio();

    // One value of a one-column, one-row result, trailing blanks removed; empty for anything else,
    // for NULL and after an error (which is shown). The first counts as activity, also when empty.
    QString SelectUmValor(const QString& s);
    QString SelectUmValor_nao_atualiza_ocio(const QString& s);
    // SelectUmValor's answer read back as a number (0 for NULL, no row or an error).
    double SelectUmNumero(const QString& s) { return NumeroDoTexto(SelectUmValor(s)); }

    // A new key of `tab`, drawn from the column's generator (SQLProximoId): no other workstation gets
    // it. Throws ErroBanco when it can't be drawn.
    int novo_id(const QString& tab, const QString& campo);
    // The key a new row of `tab` would most likely get, for showing on a screen: nothing is drawn, so a
    // form that is abandoned leaves no gap. The row's key is drawn again when it is written.
    int ChavePrevista(const QString& tab, const QString& campo);
    // The highest `campo` of `tab`, 0 when there is none.
    int MaiorChave(const QString& tab, const QString& campo);

    // While a TransacaoBanco is open on this gateway, these statements run inside it instead
    // (core/transacao_banco.h).
    // One statement in its own transaction. On failure: rolled back, the error shown, AbortaSilencioso
    // thrown.
    void ExecSQL(const QString& con);
    void ExecSQL_nao_atualiza_ocio(const QString& con);

    // The statements in one transaction, up to three attempts one second apart; only the third failure
    // is shown. True when an attempt committed; a failed attempt leaves nothing. `stl` is left holding
    // the converted statements.
    bool ExecSQLList(QStringList& stl, int vez = 1);

    // The connection closed by the program itself for a while (the backup's copy): a read meanwhile is not
    // taken for a lost connection. ReabreConexao opens it again; one that won't open again is lost (below).
    void FechaPeloPrograma();
    bool ReabreConexao();
    bool FechadaPeloPrograma() const { return fechadaPeloPrograma_; }
    bool Perdida() const { return perdida_; }
    // From now on every write through the gateway is refused with `motivo`, in words: the database passed
    // to a structure this program doesn't know. Empty while writes go on.
    void RecusaEscritas(const QString& motivo) { escritasRecusadas_ = motivo; }
    const QString& EscritasRecusadas() const { return escritasRecusadas_; }
    // A lost connection: told once (MsgConexaoPerdida, or what stopped it opening again), the instance marker
    // removed, the program ended.
    void ConexaoPerdida(const QString& motivo = MsgConexaoPerdida);
    // Whether a statement that failed with `erro` found the connection lost (closed without the program
    // closing it, or the engine's words for it); when so it was handled by ConexaoPerdida.
    bool PerdeuConexao(const QSqlError& erro);

    // The server's clock. A lost connection ends the program (see EncerraPrograma); while the program
    // keeps the connection closed, an invalid moment and nothing told.
    QDateTime sDateTime();
    // The server's clock as a real instant (UTC), whatever the zone the server machine runs in.
    QDateTime InstanteServidor();
    // A reading of the engine's wall clock (current_timestamp, a stamp the engine made) as a real instant
    // (UTC). The embedded engine reads this process's clock in this process's zone; a server's reading is
    // taken in the zone recorded for the installation (KERNEL.K_FUSO_SERVIDOR, core/fuso_servidor.h), so no
    // workstation's clock moves it. Where none is recorded, the server's zone is measured against this
    // machine's UTC clock at the connection's first reading, and from then on against the server's instant
    // kept running since its last one, so a jump of this machine's clock never moves it.
    QDateTime InstanteDoMotor(const QDateTime& paredeDoMotor);
    // Whether this process runs the engine itself (a local file, no server).
    bool MotorNestaMaquina() const;
    // The statement that records the engine's zone (the database zorb-criabase makes): this process's for
    // the embedded engine, the one measured for a server on this machine, whatever address reaches it;
    // empty through a server elsewhere, whose zone only its own machine records (scripts/servidor-firebird).
    QString ComandoFusoDoMotor();
    // That instant as the wall clock of the state `uf` reads it: what a note's issue time stores, prints
    // and sends with the state's offset.
    QDateTime AgoraNaUF(const QString& uf);
    QDate sDate();
    QTime sTime();

    // select campo from TABELA where CHAVE='VALOR' (the key trimmed), the answer trimmed.
    QString Select_Campo(const QString& campo, const QString& TABELA, const QString& CHAVE,
                         const QString& VALOR);
    QString Select_Campo(const QString& campo, const QString& TABELA, const QString& CHAVE, int VALOR);

    // Appends column i of every row, as trimmed text, to list i; the lists are not cleared. A failed
    // read is shown, and the lists keep what came before it. 1 to 10 lists.
    template <std::same_as<QStringList*>... Listas>
    requires(sizeof...(Listas) >= 1 &&
             sizeof...(Listas) <= 10) void Consulta_Em_StringList(const QString& con, Listas... listas) {
        QStringList* todas[] = {listas...};
        ConsultaEmListas(con, todas);
    }

    // One row of two columns. Integer and date form: NULL gives ValorNulo and an invalid QDateTime.
    // Text form: the texts as read (NULL empty). False, with the outputs preset, for any other shape
    // or an error.
    bool UmRegistro(const QString& s, int& campo0, QDateTime& campo1);
    bool UmRegistro(const QString& s, QString& campo0, QString& campo1);

    // Text blobs of the row where campoID = 'valorID'. The text is stored as its lines each ended by
    // CR LF; at most 700000 bytes in the Windows code page. A failed store keeps the old value.
    void CarregarTexto(const QString& TABELA, const QString& campoID, const QString& campoTexto,
                       const QString& valorID, QStringList& texto);
    void SalvaTexto(const QString& TABELA, const QString& campoID, const QString& campoTexto,
                    const QString& valorID, const QString& texto);

    // File blobs of the row where campoID = valorID, `valorID` being an SQL literal already. A store
    // joins an open operation's transaction, and a failure (told) dooms it.
    void CarregarArquivo(const QString& TABELA, const QString& campoID, const QString& campoArquivo,
                         const QString& valorID, const QString& Caminho);
    void SalvaArquivo(const QString& TABELA, const QString& campoID, const QString& campoArquivo,
                      const QString& valorID, const QString& Caminho);

    // JPEG pictures (at most 20480 bytes) of the row where campoID = 'valorID'.
    void CarregarFoto(const QString& TABELA, const QString& campoID, const QString& campoFoto,
                      const QString& valorID, ImagemFoto& img);
    void SalvaFoto(const QString& TABELA, const QString& campoID, const QString& campoFoto,
                   const QString& valorID, const ImagemFoto& img);

    // Full physical copy (nbackup level 0) of `pathBD` into `pathBK`, with this connection's user.
    // True; a failure is thrown as ErroBanco with the service's message.
    bool FDBackup(const QString& pathBD, const QString& pathBK);
    // Whether the backup's service takes this connection's user and password, asked before the connection is
    // closed for the copy: a password changed on the server since the logon is told while the program can
    // still go on. A refusal is thrown as ErroBanco with the service's message.
    void ConfereServicoBackup(const QString& pathBD);

    // Table structure (core/bdfb_estrutura.cpp): creating and conforming a table from its definition,
    // and the catalogue look-ups they use. Names reach the catalogue queries through Aspas.
    void CriarTabela(const TEstruturaTabela& tab);
    static QString ComandoCriaTabela(const TEstruturaTabela& tab);
    void ConferirEstrutura(const TEstruturaTabela& tab);
    // Of the upkeep's run: the marks of back-fills ("PREENCHE TABELA.CAMPO") a run that died between adding a
    // column and filling it left owed, and what this run could not do, in words (the level waits for none).
    QStringList PreenchimentosPendentes;
    QStringList FaltasEstrutura;
    // The statements (double-quoted literals) in one transaction of their own, the user told nothing:
    // false with the engine's answer in `erro`, for the caller to put in words. `semEspera`: a row another
    // workstation holds refuses them at once.
    bool ExecSQLCalado(const QStringList& comandos, QString& erro, bool semEspera = false);
    bool checa_tabela_existe(const QString& TABELA);
    bool checa_campo_existe(const QString& TABELA, const QString& campo);
    bool Checa_Not_Null(const QString& TABELA, const QString& campo);
    void Ativa_Not_Null(const QString& TABELA, const QString& campo);
    void Desativa_Not_Null(const QString& TABELA, const QString& campo);
    bool Checa_Primary_Key(const QString& TABELA, const QString& campo);
    void checa_tamanho_campo_texto(const QString& TABELA, const QString& campo, const QString& tipo);
    // A whole-number column the definition now gives as DOUBLE PRECISION takes it, its values kept.
    void checa_campo_fracionario(const QString& TABELA, const QString& campo, const QString& tipo);
    void Carrega_Campos();
    void Descarrega_Campos();
    int Carrega_Campos_Tipo(const QString& TABELA, const QString& campo);
    int Carrega_Campos_Tamanho(const QString& TABELA, const QString& campo);
    QString Carrega_Campos_Dominio(const QString& TABELA, const QString& campo);
    void Carrega_Campos_Define_Tipo(const QString& TABELA, const QString& campo, int tipo);
    void Transforma_Campo_Varchar(const QString& TABELA, const QString& campo, bool varrer);

    // List screens (core/bdfb_posiciona.cpp): reopen the grid's query and put its cursor on the last row,
    // or on the row whose `campo` reads `VALOR` ('A' searches from the end backwards, any other letter
    // from the start); true when the row finally current holds `VALOR`.
    void Posiciona_Ultimo(TZorbDBGrid& q);
    bool Posiciona_Registro(TZorbDBGrid& q, const QString& campo, const QString& VALOR, QChar Asce_Desc);

    // Sequences and foreign keys (core/bdfb_chaves.cpp).
    void CriaGenerator(const QString& nome, int valor);
    void CriaGenerator(const QString& tabela, const QString& campo);
    // The same for every (table, column) of `chaves`, the sequences that exist read in one statement.
    void CriaGeradores(const std::vector<std::pair<QString, QString>>& chaves);
    void SetGenerator(const QString& nome, int valor);
    int GetGenerator(const QString& nome, bool incrementa);
    void Cria_Foreign_Key(const QString& TABELA, const QString& campo, const QString& tabela_m,
                          const QString& campo_m, bool cascade_update, bool cascade_delete, bool not_null);
    bool Checa_Foreign_Key(const QString& TABELA, const QString& campo);

private:
    void ConsultaEmListas(const QString& con, std::span<QStringList* const> listas);
    void Registra(const QString& rotulo, const QStringList& linhas = {}) const;
    void AtualizaOcio() { UltimaAtividade = Agora(); }
    void ApagaMarcaInstancia() const;
    bool LeUmRegistro(const QString& s, QVariant& valor0, QVariant& valor1);
    // Start, execute (with the blob parameter when named), commit; rolled back on any failure.
    bool ExecutaEmTransacao(const QString& comando, const QString& parametro, const QVariant& valor,
                            QSqlError& erro);

    // Structure upkeep: NOT NULL after back-filling the column's NULLs with `valor` (none: the column
    // stays nullable and it is reported), and the money-domain conversion under the same rule.
    void AtivaNaoNulo(const QString& TABELA, const QString& campo, const QString& valor);
    bool PreencheNulos(const QString& TABELA, const QString& campo, const QString& valor);
    void ConverteParaMoeda(const QString& TABELA, const QString& campo, const QString& valor);
    // The back-fill of a column's NULLs with `valor` and the removal of its mark, committed together.
    void PreencheColunaMarcada(const QString& TABELA, const QString& campo, const QString& valor);

    std::unique_ptr<QTimer> timerOcio_;
    bool fechadaPeloPrograma_ = false;
    bool perdida_ = false;
    QString escritasRecusadas_;
    // The installation's server zone, read once per connection (empty: none recorded).
    std::optional<QString> fusoServidor_;

    // The column catalogue: relation, column, field-type code, length (in characters for text), field
    // source.
    QStringList CatTabela, CatCampo, CatTipo, CatTamanho, CatDominio;
};

#pragma once
// The one authorization of every operation the program keeps from operators: an administrator of the
// program types his own login and password, checked as the logon checks them, and the operation's own
// write records the authorization (AUTORIZACAO_OPERACAO: operator, administrator, time, workstation,
// operation, why) on the session's gateway. No code, formula or password written in the program opens
// any of them. The reopening of a closed fiscal month asks the same credentials
// (taxrules/bloqueio_fiscal.h) and keeps its own record.
#include <QString>

#include <memory>
#include <optional>
#include <span>

class TransacaoBanco;

// Credentials that are not an active administrator's.
inline const QString MsgAdministradorInvalido =
    QStringLiteral("Login ou senha inválidos, ou o usuário não é um administrador ativo do sistema.");

// An administrator whose own login and password were typed.
struct AdministradorAutorizante {
    int id = 0;
    QString login;
};

// Asks the login ("Login do administrador", followed by `operacao` when given) and the password ("Senha
// do administrador"); nullopt, after telling the user, when they are not an active administrator's. A
// cancelled login is nullopt without a message.
std::optional<AdministradorAutorizante> AdministradorDigitado(const QString& operacao = {});

// Every operation that asks an administrator's authorization.
enum class OperacaoGuardada {
    ImportarXmlDeOutraEmpresa,
    DevolverLoteDeNotas,
    AlterarIcmsDeNotaConsultada,
    AlternarIndustrializadoAdquirido,
    AplicarDiferimento,
    TransformarIpiEmDespesa,
    AlterarNotaSemItens,
    OperacaoAdministrativaTef,
    ColocarNotaEmTransito,
    AlterarEstoqueBloqueadoDaNota,
    LimparEstoqueDaNota,
    DescancelarNota,
    RepetirNumeroDeNota,
    AlterarCstDeNotaConsultada,
    AlterarNotaConsultada,
    TrocarCfopDeNotaConfirmada,
    AlterarIpiDaNota,
    AlterarTotalDaNota,
    ConfirmarNotaSemSeries,
    ConfirmarNotaEmTransito,
    ConfirmarOrcamentoComDiferencas,
    ConfirmarNotaDiferenteDoXml,
    ReferenciarCupomFiscal,
    ForcarTransmissao,
    ExcluirTodosOrcamentos,
    RecalcularImpostosDaNota,
    AlterarListasDeTransporte,
    DescancelarContaDeNotaCancelada,
    CorrigirTributacaoDosProdutos,
    ManterCadastroDePessoas,
    ExecutarComBackupAtrasado,
    AtualizarBasePelaEstacao,
    BackupDeEmpresaDoGrupo,
    ConfirmarLoteSemSeries,
    SerieAvulsaDeNotaSemItem,
    ReabrirLotesConfirmados,
    IncluirItemEmLoteConfirmado,
    RemoverItemDeLoteConfirmado,
    ExportarProsoftComPendencias,
    AlterarConhecimentosDeTransporte,
    AjustarEstoqueDoInventarioAnual,
    ApagarInventarioDoMes,
    AlterarProcessosDeIndustrializacao,
};

// Every guarded operation, once each, in the order above.
std::span<const OperacaoGuardada> OperacoesGuardadas();
// The operation as the user reads it and the record keeps it ("Descancelar nota fiscal").
QString NomeOperacao(OperacaoGuardada operacao);

// An administrator's authorization of one operation, given and not yet recorded. While it lives, the
// operation's first write records it (AUTORIZACAO_OPERACAO: operator, administrator, time, workstation,
// operation, why) in the same transaction, just before it commits: an operation refused, undone or
// killed leaves no record, and one authorization is recorded once. Dropped before any write, the
// operation never happened and nothing is recorded.
class Autorizacao {
public:
    Autorizacao(OperacaoGuardada operacao, const AdministradorAutorizante& administrador,
                const QString& motivo = {});
    ~Autorizacao();
    Autorizacao(Autorizacao&& outra) noexcept;
    Autorizacao& operator=(Autorizacao&& outra) noexcept;
    Autorizacao(const Autorizacao&) = delete;
    Autorizacao& operator=(const Autorizacao&) = delete;

    // Records it in `t` now; nothing more at the next write.
    void Registra(TransacaoBanco& t);
    // Records it in a transaction of its own: for an operation that writes nothing in the database, once
    // it ran.
    void RegistraSo();
    bool Registrada() const;

    struct Pendente;

private:
    std::shared_ptr<Pendente> pendente_;
};

// Asks an active administrator's own login and password for `operacao` (AdministradorDigitado); the
// authorization, to be recorded with `motivo` (what it was given for: the note, the lot...) by the
// operation's first write. nullopt, after telling the user, otherwise.
std::optional<Autorizacao> PedeAutorizacao(OperacaoGuardada operacao, const QString& motivo = {});

// Records an authorization already given (AdministradorDigitado) in a transaction of its own: for the
// start-up, whose check comes before the structure upkeep that makes the record's table.
void RegistraAutorizacao(OperacaoGuardada operacao, const AdministradorAutorizante& administrador,
                         const QString& motivo = {});

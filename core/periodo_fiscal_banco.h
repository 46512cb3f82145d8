#pragma once
// The database's side of the closed fiscal months: its refusal in words, and the authorized reopening
// that names a month in each transaction the gateway starts while it lives (the guard's triggers read it).
#include <QDateTime>
#include <QString>

class TBdfb;

// The refusal of a write dated in a closed fiscal month ("MM/AAAA"), as the database's guard words it
// (defined with the engine's other answers, core/resposta_motor.cpp).
QString MensagemPeriodoFiscalFechado(const QString& mesAno);
// The refusal of a write dated in `mesAno` that only the closing of `mesFechamento` holds (its apportionment
// not written yet): a closing running on another workstation, or one interrupted, and what finishes it.
QString MensagemPeriodoEmFechamento(const QString& mesAno, const QString& mesFechamento);
// The closing of `mesFechamento`, begun at `inicio` ("dd/MM/yyyy hh:mm"), that no workstation runs any
// more (`interrompido`; false when this connection can't see the other workstations): what finishes it.
QString MensagemFechamentoInterrompido(const QString& mesFechamento, const QString& inicio,
                                       bool interrompido);

// Who reopened a month and why: the operator who asked, the administrator whose credentials authorized
// it, the workstation, the company's time.
struct ReaberturaAutorizada {
    int idUsuario = 0;
    QString usuario;
    int idAdministrador = 0;
    QString administrador;
    QString maquina;
    QString motivo;
    QDateTime instante;
    // The authorization's own key (the reopening record's PFR_AUTORIZACAO): drawn from its generator when
    // the month is reopened, unless given; every operation under it is recorded once, whatever its instant.
    qint64 autorizacao = 0;
};

// While it lives, each transaction the gateway starts (or starts again) names `mes` as reopened by an
// authorized path: the database's guard lets that month's facts be written in it, and in no other
// transaction. One already open on the gateway is named at once. With an administrator in `registro`, the
// database records the reopening in the transaction of the first write into that month: an operation
// refused or killed leaves no record.
class PeriodoFiscalLiberado {
public:
    PeriodoFiscalLiberado(TBdfb& banco, int ano, int mes, const ReaberturaAutorizada& registro = {});
    ~PeriodoFiscalLiberado();
    PeriodoFiscalLiberado(const PeriodoFiscalLiberado&) = delete;
    PeriodoFiscalLiberado& operator=(const PeriodoFiscalLiberado&) = delete;

    // Called by TransacaoBanco whenever it starts a transaction on `banco`.
    static void AoIniciar(TBdfb& banco);
    // Whether the month is reopened now on `banco`: an early check lets through what the database will.
    static bool Liberado(const TBdfb& banco, int ano, int mes);
    // The first day of the month reopened now on `banco`; null when none.
    static QDate Mes(const TBdfb& banco);
    // The key of the authorization reopened now on `banco` (its record's PFR_AUTORIZACAO); 0 when none.
    static qint64 Autorizacao(const TBdfb& banco);

private:
    TBdfb& banco_;
    int anterior_ = 0;
    ReaberturaAutorizada registroAnterior_;
};

#pragma once
// The database's side of the closed fiscal months: its refusal in words, and the authorized reopening
// that names a month in each transaction the gateway starts while it lives (the guard's triggers read it).
#include <QString>

class TBdfb;

// The refusal of a write dated in a closed fiscal month ("MM/AAAA"), as the database's guard words it
// (defined with the engine's other answers, core/resposta_motor.cpp).
QString MensagemPeriodoFiscalFechado(const QString& mesAno);

// While it lives, each transaction the gateway starts (or starts again) names `mes` as reopened by an
// authorized path: the database's guard lets that month's facts be written in it, and in no other
// transaction. One already open on the gateway is named at once.
class PeriodoFiscalLiberado {
public:
    PeriodoFiscalLiberado(TBdfb& banco, int ano, int mes);
    ~PeriodoFiscalLiberado();
    PeriodoFiscalLiberado(const PeriodoFiscalLiberado&) = delete;
    PeriodoFiscalLiberado& operator=(const PeriodoFiscalLiberado&) = delete;

    // Called by TransacaoBanco whenever it starts a transaction on `banco`.
    static void AoIniciar(TBdfb& banco);
    // Whether the month is reopened now on `banco`: an early check lets through what the database will.
    static bool Liberado(const TBdfb& banco, int ano, int mes);

private:
    TBdfb& banco_;
    int anterior_;
};

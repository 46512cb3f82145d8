#pragma once
// What the PIS/COFINS tests share: products, customers, notes with priced items and fiscal-printer coupons
// in the test database, and the columns the rules write read back (null as an invalid QVariant).
#include "tests/taxrules/cfop_apoio.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

inline const QString NcmCpu = QStringLiteral("8471.50.10");
inline const QString NcmMonitor = QStringLiteral("8471.60.71");
inline const QString NcmTeclado = QStringLiteral("8471.60.52");
inline const QString NcmMouse = QStringLiteral("8471.60.53");
inline const QString NcmNotebook = QStringLiteral("8471.30.12");
inline const QString NcmModem = QStringLiteral("8517.62.55");
inline const QString NcmTablet = QStringLiteral("8471.41.00");
inline const QString NcmSmartphone = QStringLiteral("8517.13.00");

QDateTime Dia(int dia, int mes, int ano, int hora = 10, int minuto = 0);

// A note with its customer (0: none), kind, situation and header freight, insurance and discount
// (negative: null).
struct DadosNota {
    int fis_cfop = 5102;
    QString es = QStringLiteral("S");
    QString uf = QStringLiteral("SP");
    QString tipo = QStringLiteral("V");
    QString situacao = QStringLiteral("O");
    int p_id = 0;
    double frete = 0, seguro = 0, desconto = 0;
};

class BancoIsencao : public BancoCfop {
protected:
    void SetUp() override;

    // A product of its own code; returns MAT_ID.
    static QString Produto(const QString& ncm, bool ppb = true,
                           const QString& descricao = QStringLiteral("PRODUTO"));
    static void Cliente(int p_id, bool distribuidor);
    static void Nota(int id, const QDateTime& dh, const DadosNota& dados = {});
    // An item; returns ITN_ID.
    static int Item(int not_id, const QString& mat_id, double quant, double prven,
                    const QString& descricao = {}, int cfop = 5102);
    static QVariant Isentos(int itn_id);
    static QVariant IsentosSimulado(int itn_id);

    static void Cupom(int cf_id, const QDateTime& dh, int p_id = 0);
    static int ItemCupom(int cf_id, const QString& mat_id, double quant, double valor,
                         bool cancelado = false);
    static QVariant IsentosCupom(int icf_id);
    static QVariant IsentosCupomSimulado(int icf_id);
};

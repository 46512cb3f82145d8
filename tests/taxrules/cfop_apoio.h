#pragma once
// What the CFOP tests share: the company (state SP), its industrial flag, and small notes with their
// items and recipient in the test database.
#include "shell/mdmo.h"

#include <QDate>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

inline const QString UFTeste = QStringLiteral("SP");
inline const QString CNPJTeste = QStringLiteral("11222333000181");

class BancoCfop : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // CONFIG's single row with pro_industrial as given ("" for null).
    static void Industrial(const QString& pro_industrial);
    static void InsereNota(int id, int fis_cfop, QDate data = QDate(2024, 3, 10), const QString& es = "S",
                           const QString& tipo = {});
    static void InsereItem(int not_id, int cfop, const QString& pm = "N");
    static void InsereDestinatario(int not_id, const QString& ie);

    // The fatal stops asked since SetUp (Tdmo::ERRO_GRAVE ends the program through PedeFimAplicacao).
    int paradas = 0;

private:
    std::function<void()> pedeFim_;
    Tdmo* dmoAnterior_ = nullptr;
    std::unique_ptr<Tdmo> dmo_;
};

#pragma once
// The registries' test database: the real schema, the session's rights, and the scripted dialogs
// checked empty after every test.
#include "core/bdfb.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

class BancoCadastros : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

void EsvaziaTabelas(const QStringList& tabelas);
void Executa(const QString& comando);
QVariant Valor(const QString& comando);
int Contagem(const QString& comando);

#pragma once
// What the apportionment balance and screen tests share: apportionment rows written directly, the
// user's rights, the dialog answers of the prompts and the answer of the adjustment search.
#include "core/moeda.h"

#include <QString>
#include <QVariant>

#include <array>
#include <deque>

struct ApuracaoTeste {
    int id, mes, ano;
    double entIcms = 0, saiIcms = 0, credorAnt = 0;
    double entIpi = 0, saiIpi = 0, ipiAnt = 0;
};
void InsereApuracaoTeste(const ApuracaoTeste& a);
// A column of an apportionment row, as money.
Moeda ColunaApuracao(int apu_id, const QString& coluna);
int ContaTeste(const QString& sql);

// Every right refused except the ones given; RestauraDireitos brings back the state before the logon.
void SoDireitos(std::initializer_list<int> direitos);
void RestauraDireitos();

// Queued dialog answers.
void RespondeValor(double valor, const QString& contem = {});
void RespondeOpcao(int opcao, const QString& contem = {});

// The search dialogs answered while it lives: each takes the next key of the queue (empty cancels).
class BuscaApuracaoRoteiro {
public:
    BuscaApuracaoRoteiro();
    ~BuscaApuracaoRoteiro();
    void Escolhe(const QString& chave) { fila_.push_back(chave); }
    QString titulo;      // of the last search
    QStringList ofertas; // the shown texts of the last search

private:
    std::deque<QString> fila_;
};

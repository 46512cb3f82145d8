#pragma once
// The columns of a defence against Sergipe's ST charge ("STSE", developer mode): for sale items pasted
// as six lists (dates, access keys, item numbers, NCMs, CSTs and bases, each with a heading line), the
// interstate ICMS, Sergipe's MVA and internal rate, the ST base and value as the company works them
// out, and the last purchase each item's goods came from. Each column is shown in a message box for the
// user to copy out.
#include <QList>
#include <QString>
#include <QStringList>

struct ListasDefesaSt {
    QStringList datas, chaves, itens, ncms, csts, bases;
};

// The 22 columns, each its caption followed by one line per item (the heading lines skipped). False,
// with `erro` set, when a date, a base or the note key in an access key can't be read; nothing is
// computed then.
bool CalculaDefesaStSergipe(const ListasDefesaSt& listas, QList<QStringList>& colunas, QString& erro);

// The tree item: the six prompts (a cancel ends silently), "Contagem diferente." for lists of
// different lengths, then one message box per column.
void PlanDefesaStSergipe();

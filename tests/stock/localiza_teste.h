#pragma once
// Driving the search dialogs in tests: what a grid shows, a guard for searches that must not open a
// window, and the emergency exit and the reserved-quantity hook replaced for one test.
#include "core/frmmsgzorb.h"
#include "core/localiza.h"
#include "core/zorbdbgrid.h"
#include "tests/core/dialogos_qt_teste.h"

#include <QApplication>
#include <QDialog>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable failures; static so that other test files may have their own.
static void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}
static void PrintTo(const QChar& c, std::ostream* os) {
    *os << '\'' << QString(c).toStdString() << '\'';
}

// Every row's text of the column `campo`, as the grid shows it.
inline QStringList ColunaDaGrade(TZorbDBGrid& grade, const QString& campo) {
    auto* modelo = qobject_cast<QSqlQueryModel*>(grade.model());
    QStringList textos;
    if (!modelo) return textos;
    while (modelo->canFetchMore())
        modelo->fetchMore();
    const int coluna = modelo->record().indexOf(campo);
    for (int linha = 0; linha < modelo->rowCount(); ++linha)
        textos << grade.TextoCelula(modelo->index(linha, coluna));
    return textos;
}

// The current row's text of the column `campo`; empty without a current row.
inline QString CelulaAtual(TZorbDBGrid& grade, const QString& campo) {
    auto* modelo = qobject_cast<QSqlQueryModel*>(grade.model());
    if (!modelo || !grade.currentIndex().isValid()) return {};
    return grade.TextoCelula(modelo->index(grade.currentIndex().row(), modelo->record().indexOf(campo)));
}

// A double click on row `linha`, as the mouse makes it: a click, then the double click.
inline void ClicaDuasVezes(TZorbDBGrid& grade, int linha) {
    int coluna = 0;
    while (coluna < grade.model()->columnCount() && grade.isColumnHidden(coluna))
        ++coluna;
    const QPoint centro = grade.visualRect(grade.model()->index(linha, coluna)).center();
    QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, centro);
    QTest::mouseDClick(grade.viewport(), Qt::LeftButton, {}, centro);
}

// Fails the test, and closes the window, when a modal dialog opens while it lives.
class SemJanela {
public:
    SemJanela() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "Abriu a janela " << dialogo->objectName().toStdString();
                dialogo->reject();
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

// The reserved-quantity hook of the product search, for one test.
class ComCarregaReservado {
public:
    explicit ComCarregaReservado(std::function<void()> carrega)
        : anterior_(InstalaCarregaReservado(std::move(carrega))) {}
    ~ComCarregaReservado() { InstalaCarregaReservado(anterior_); }
    ComCarregaReservado(const ComCarregaReservado&) = delete;
    ComCarregaReservado& operator=(const ComCarregaReservado&) = delete;

private:
    std::function<void()> anterior_;
};

// F12 counted instead of ending the run, for one test.
class ComFimEmergencia {
public:
    ComFimEmergencia() : anterior_(InstalaFimEmergencia([this] { ++vezes; })) {}
    ~ComFimEmergencia() { InstalaFimEmergencia(anterior_); }
    ComFimEmergencia(const ComFimEmergencia&) = delete;
    ComFimEmergencia& operator=(const ComFimEmergencia&) = delete;
    int vezes = 0;

private:
    std::function<void()> anterior_;
};

#pragma once
// Widgets the tax-book screens build alike, each named so the tests find it.
#include <QString>

class QDateEdit;
class QWidget;
class TZorbDBGrid;

// A date typed as dd/MM/yyyy, with the calendar to pick from.
QDateEdit* DataLivros(QWidget* pai, const char* nome);
// A read-only list of whole rows, one selected at a time (the grid's own defaults).
TZorbDBGrid* GradeLivros(QWidget* pai, const char* nome);

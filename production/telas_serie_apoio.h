#pragma once
// Widgets the serial and repair screens build alike: a named button, a named entry (read-only ones take
// no focus).
#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

QPushButton* BotaoNomeado(QWidget* pai, const char* nome, const QString& texto);
QLineEdit* CaixaNomeada(QWidget* pai, const char* nome, bool somenteLeitura);

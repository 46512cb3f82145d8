#pragma once
// The main window's pictures, painted so that the program carries no picture files of its own.
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QSize>

// Image1: light and shade over the window's colour, which shows through.
QPixmap FundoPrincipal(const QSize& tamanho);
// Image2: the band behind the tree; Image3 .. Image7 are copies of it.
QPixmap FaixaPrincipal(const QSize& tamanho);
// ImageList1: closed and open pictures of levels 0, 1 and 2.
QList<QPixmap> ImagensNos();

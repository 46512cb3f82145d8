#pragma once
// The one way tests remove a folder they made. A fixture whose set-up failed may hand it an empty or
// relative path, which QDir would take as the current folder (the build tree, or a checkout with .git).
#include <QString>

// Removes `pasta` and everything under it; refuses (a test failure, nothing removed) an empty or relative
// path and the root. True when nothing is left at `pasta`.
bool ApagaPastaTeste(const QString& pasta);

// Removes the empty folder `pasta` alone, under the same refusals.
bool ApagaPastaVaziaTeste(const QString& pasta);

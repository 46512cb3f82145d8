#pragma once
// The permission bits of a file (0600 for owner-only), -1 when it doesn't exist.
#include <QFile>
#include <QString>

#include <sys/stat.h>

inline int ModoArquivo(const QString& caminho) {
    struct stat s {};
    if (::stat(QFile::encodeName(caminho).constData(), &s) != 0) return -1;
    return int(s.st_mode & 07777);
}

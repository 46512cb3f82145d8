#pragma once
// Runs of the fiscal-files screen's exports on a month of their own, the save dialog answered with a
// file in a temporary folder, and the written files read back byte for byte.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TfrmAF;

// The save dialog answers `arquivo` (empty: cancelled) and remembers what it was offered.
class DialogoSalvarTeste {
public:
    explicit DialogoSalvarTeste(const QString& arquivo);
    ~DialogoSalvarTeste();
    QString arquivo, proposto, filtro, extensao;

private:
    std::function<QString(const QString&, const QString&, const QString&)> antigo_;
};

// A form of job `op` on the month, days `di` to `df` (empty: as the screen proposes them).
void PreparaFormAF(TfrmAF& form, const QString& op, int mes, int ano, const QString& di = {},
                   const QString& df = {});

QByteArray BytesArquivo(const QString& arquivo);
// The file's lines, read as Windows-1252 and split at CR LF; the last line must end with CR LF too.
QStringList LinhasWin1252(const QString& arquivo);

// NOTAS_DEST of a note.
struct DestinoTeste {
    QString documento, nome = QStringLiteral("CLIENTE TESTE"), logradouro = QStringLiteral("RUA A"),
                       bairro = QStringLiteral("CENTRO"), municipio = QStringLiteral("Cidade Efd Teste"),
                       uf = QStringLiteral("SP"), cep = QStringLiteral("01001000"),
                       fone = QStringLiteral("1133334444"), ie;
    int cmun = 3599901;
    int pais = 1058;
};
void InsereDestino(int not_id, const DestinoTeste& d);

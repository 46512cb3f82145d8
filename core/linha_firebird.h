#pragma once
// One row of a statement fetched through the Firebird client itself: its columns described, room for
// the row, and each value as Qt's driver and TZorbQuery give it (CHAR without its padding, NULL as a
// typed null, scaled numbers as the driver scales them).
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ibase.h>

#include <cstddef>
#include <vector>

// Throws ErroBanco with the messages of the status vector, or with the engine's words `texto`.
[[noreturn]] void FalhaFirebird(const ISC_STATUS* status);
[[noreturn]] void FalhaFirebird(const QString& texto);

class LinhaFirebird {
public:
    LinhaFirebird() = default;
    ~LinhaFirebird();
    LinhaFirebird(const LinhaFirebird&) = delete;
    LinhaFirebird& operator=(const LinhaFirebird&) = delete;

    // The columns of the prepared `comando`, with room for one row. Throws as FalhaFirebird.
    void Descreve(isc_stmt_handle* comando);
    // The next row into the room; false past the last one. Throws as FalhaFirebird.
    bool Busca(isc_stmt_handle* comando);
    // The same without throwing, for a thread that fetches ahead: 1 a row, 0 past the last one, -1 a
    // failure told in `erro` in the engine's words.
    int BuscaSemFalha(isc_stmt_handle* comando, QString& erro);
    // The row as bytes, and back into the room of a row described alike.
    std::size_t TamanhoImagem() const { return dados_.size() + indicadores_.size() * sizeof(short); }
    void CopiaImagem(char* destino) const;
    void RestauraImagem(const char* origem);

    int Colunas() const { return saida_ ? saida_->sqld : 0; }
    const QString& Nome(int i) const { return nomes_[i]; }
    bool TemBlob() const;
    // Column i of the row fetched; a blob is read through `base` and `transacao`, which only a statement
    // with blobs needs.
    QVariant Valor(int i, isc_db_handle* base = nullptr, isc_tr_handle* transacao = nullptr) const;
    // Column i as Valor(i).toDouble() gives it, without making the value; 0 and `nulo` for NULL.
    double Real(int i, bool& nulo) const;

private:
    XSQLDA* saida_ = nullptr;
    std::vector<char> dados_;
    std::vector<short> indicadores_;
    QStringList nomes_;
};

// The statement's parameters (isc_dsql_describe_bind) in a description of its own, to be freed with
// std::free. Throws as FalhaFirebird.
XSQLDA* DescreveParametrosFirebird(isc_stmt_handle* comando);

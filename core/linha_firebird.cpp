#include "core/linha_firebird.h"

#include "core/criabanco.h"
#include "core/errobanco.h"
#include "core/resposta_motor.h"

#include <QDateTime>
#include <QSqlError>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

void FalhaFirebird(const ISC_STATUS* status) {
    FalhaFirebird(MensagemStatusFirebird(status));
}

void FalhaFirebird(const QString& texto) {
    throw ErroBanco(MensagemErroConsulta(QSqlError(QString(), texto, QSqlError::StatementError)));
}

namespace {

XSQLDA* NovaDescricao(short colunas) {
    auto* d = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(colunas)));
    if (!d) throw std::bad_alloc();
    d->version = SQLDA_VERSION1;
    d->sqln = colunas;
    return d;
}

qsizetype Alinhado(qsizetype tamanho) {
    return (tamanho + 7) & ~qsizetype(7);
}

using PedeDescricao = ISC_STATUS (*)(ISC_STATUS*, isc_stmt_handle*, unsigned short, XSQLDA*);

// The statement's columns (isc_dsql_describe) or parameters (isc_dsql_describe_bind) in `d`, asked
// again in a larger one when they don't fit.
void DescreveEm(XSQLDA*& d, isc_stmt_handle* comando, PedeDescricao pede) {
    ISC_STATUS_ARRAY status{};
    if (pede(status, comando, SQLDA_VERSION1, d)) FalhaFirebird(status);
    if (d->sqld <= d->sqln) return;
    const short n = d->sqld;
    std::free(d);
    d = NovaDescricao(n);
    if (pede(status, comando, SQLDA_VERSION1, d)) FalhaFirebird(status);
}

QVariant Nulo(const XSQLVAR& v) {
    switch (v.sqltype & ~1) {
    case SQL_VARYING:
    case SQL_TEXT:
        return QVariant(QMetaType(QMetaType::QString));
    case SQL_LONG:
    case SQL_SHORT:
        return QVariant(QMetaType(v.sqlscale < 0 ? QMetaType::Double : QMetaType::Int));
    case SQL_INT64:
        return QVariant(QMetaType(v.sqlscale < 0 ? QMetaType::Double : QMetaType::LongLong));
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return QVariant(QMetaType(QMetaType::Double));
    case SQL_TIMESTAMP:
        return QVariant(QMetaType(QMetaType::QDateTime));
    case SQL_TYPE_TIME:
        return QVariant(QMetaType(QMetaType::QTime));
    case SQL_TYPE_DATE:
        return QVariant(QMetaType(QMetaType::QDate));
    case SQL_BLOB:
        return QVariant(QMetaType(QMetaType::QByteArray));
    case SQL_BOOLEAN:
        return QVariant(QMetaType(QMetaType::Bool));
    default:
        return {};
    }
}

// The day count and the ten-thousandths of a second the client library gives, as Qt's driver reads them.
QDate Dia(ISC_DATE dias) {
    return QDate(1858, 11, 17).addDays(dias);
}

QTime Hora(ISC_TIME decimos) {
    return QTime(0, 0).addMSecs(static_cast<int>(decimos / 10));
}

template <typename T> T Le(const char* dados) {
    T valor;
    std::memcpy(&valor, dados, sizeof valor);
    return valor;
}

// As Qt's driver scales them, so that both readings give the same double; the powers worked out once, for
// a walk scales most values of every row.
double Escalado(ISC_INT64 inteiro, short escala) {
    static const auto potencias = [] {
        std::array<double, 19> p{};
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = std::pow(10.0, -static_cast<double>(i));
        return p;
    }();
    const auto indice = static_cast<std::size_t>(-escala);
    return static_cast<double>(inteiro) *
           (indice < potencias.size() ? potencias[indice] : std::pow(10.0, escala));
}

// The number of a numeric column's value; false for a column of another kind.
bool NumeroDaColuna(const XSQLVAR& v, double& numero) {
    const char* d = v.sqldata;
    switch (v.sqltype & ~1) {
    case SQL_INT64:
        numero = v.sqlscale < 0 ? Escalado(Le<ISC_INT64>(d), v.sqlscale) : double(Le<ISC_INT64>(d));
        return true;
    case SQL_LONG:
        numero = v.sqlscale < 0 ? Escalado(Le<ISC_LONG>(d), v.sqlscale) : double(Le<ISC_LONG>(d));
        return true;
    case SQL_SHORT:
        numero = v.sqlscale < 0 ? Escalado(Le<short>(d), v.sqlscale) : double(Le<short>(d));
        return true;
    case SQL_FLOAT:
        numero = double(Le<float>(d));
        return true;
    case SQL_DOUBLE:
        numero = Le<double>(d);
        return true;
    default:
        return false;
    }
}

QByteArray LeBlob(isc_db_handle* base, isc_tr_handle* transacao, ISC_QUAD id) {
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    if (isc_open_blob2(status, base, transacao, &blob, &id, 0, nullptr)) FalhaFirebird(status);
    QByteArray bytes;
    char parte[8192];
    for (;;) {
        unsigned short lidos = 0;
        const ISC_STATUS r = isc_get_segment(status, &blob, &lidos, sizeof parte, parte);
        if (r != 0 && status[1] != isc_segment) break;
        bytes.append(parte, lidos);
    }
    const bool falhou = status[1] != isc_segstr_eof;
    ISC_STATUS_ARRAY fecha{};
    isc_close_blob(fecha, &blob);
    if (falhou) FalhaFirebird(status);
    return bytes;
}

QVariant ValorDaColuna(const XSQLVAR& v, isc_db_handle* base, isc_tr_handle* transacao) {
    if ((v.sqltype & 1) && *v.sqlind < 0) return Nulo(v);
    const char* d = v.sqldata;
    switch (v.sqltype & ~1) {
    case SQL_VARYING:
        return QString::fromUtf8(d + sizeof(short), Le<short>(d));
    case SQL_TEXT: {
        // padded to the byte length, four bytes a character in UTF8
        qsizetype fim = v.sqllen;
        while (fim > 0 && d[fim - 1] == ' ')
            --fim;
        return QString::fromUtf8(d, fim);
    }
    case SQL_INT64:
        return v.sqlscale < 0 ? Escalado(Le<ISC_INT64>(d), v.sqlscale)
                              : QVariant(qlonglong(Le<ISC_INT64>(d)));
    case SQL_LONG:
        return v.sqlscale < 0 ? Escalado(Le<ISC_LONG>(d), v.sqlscale) : QVariant(int(Le<ISC_LONG>(d)));
    case SQL_SHORT:
        return v.sqlscale < 0 ? Escalado(Le<short>(d), v.sqlscale) : QVariant(int(Le<short>(d)));
    case SQL_FLOAT:
        return double(Le<float>(d));
    case SQL_DOUBLE:
        return Le<double>(d);
    case SQL_TIMESTAMP: {
        const auto t = Le<ISC_TIMESTAMP>(d);
        return QDateTime(Dia(t.timestamp_date), Hora(t.timestamp_time));
    }
    case SQL_TYPE_TIME:
        return Hora(Le<ISC_TIME>(d));
    case SQL_TYPE_DATE:
        return Dia(Le<ISC_DATE>(d));
    case SQL_BLOB:
        return LeBlob(base, transacao, Le<ISC_QUAD>(d));
    case SQL_BOOLEAN:
        return bool(Le<FB_BOOLEAN>(d));
    default:
        return {};
    }
}

} // namespace

LinhaFirebird::~LinhaFirebird() {
    std::free(saida_);
}

void LinhaFirebird::Descreve(isc_stmt_handle* comando) {
    if (!saida_) saida_ = NovaDescricao(40);
    DescreveEm(saida_, comando, isc_dsql_describe);
    const short colunas = saida_->sqld;
    qsizetype total = 0;
    for (short i = 0; i < colunas; ++i) {
        const XSQLVAR& v = saida_->sqlvar[i];
        total += Alinhado(v.sqllen + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0));
    }
    dados_.assign(static_cast<std::size_t>(total), 0);
    indicadores_.assign(static_cast<std::size_t>(colunas), 0);
    nomes_.clear();
    qsizetype posicao = 0;
    for (short i = 0; i < colunas; ++i) {
        XSQLVAR& v = saida_->sqlvar[i];
        v.sqldata = dados_.data() + posicao;
        v.sqlind = &indicadores_[static_cast<std::size_t>(i)];
        posicao += Alinhado(v.sqllen + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0));
        nomes_ << QString::fromUtf8(v.aliasname, v.aliasname_length).simplified();
    }
}

bool LinhaFirebird::Busca(isc_stmt_handle* comando) {
    QString erro;
    const int r = BuscaSemFalha(comando, erro);
    if (r < 0) FalhaFirebird(erro);
    return r == 1;
}

int LinhaFirebird::BuscaSemFalha(isc_stmt_handle* comando, QString& erro) {
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS r = isc_dsql_fetch(status, comando, SQLDA_VERSION1, saida_);
    if (r == 100) return 0;
    if (r == 0) return 1;
    erro = MensagemStatusFirebird(status);
    return -1;
}

void LinhaFirebird::CopiaImagem(char* destino) const {
    std::memcpy(destino, dados_.data(), dados_.size());
    std::memcpy(destino + dados_.size(), indicadores_.data(), indicadores_.size() * sizeof(short));
}

void LinhaFirebird::RestauraImagem(const char* origem) {
    std::memcpy(dados_.data(), origem, dados_.size());
    std::memcpy(indicadores_.data(), origem + dados_.size(), indicadores_.size() * sizeof(short));
}

bool LinhaFirebird::TemBlob() const {
    for (int i = 0; i < Colunas(); ++i)
        if ((saida_->sqlvar[i].sqltype & ~1) == SQL_BLOB) return true;
    return false;
}

double LinhaFirebird::Real(int i, bool& nulo) const {
    nulo = i < 0 || i >= Colunas();
    if (nulo) return 0;
    const XSQLVAR& v = saida_->sqlvar[i];
    nulo = (v.sqltype & 1) && *v.sqlind < 0;
    if (nulo) return 0;
    double numero = 0;
    if (NumeroDaColuna(v, numero)) return numero;
    const QVariant valor = Valor(i);
    nulo = valor.isNull();
    return nulo ? 0 : valor.toDouble();
}

QVariant LinhaFirebird::Valor(int i, isc_db_handle* base, isc_tr_handle* transacao) const {
    if (i < 0 || i >= Colunas()) return {};
    if (!base && (saida_->sqlvar[i].sqltype & ~1) == SQL_BLOB)
        throw ErroBanco(QStringLiteral("Coluna de texto longo lida sem a transação: ") + nomes_[i]);
    return ValorDaColuna(saida_->sqlvar[i], base, transacao);
}

XSQLDA* DescreveParametrosFirebird(isc_stmt_handle* comando) {
    XSQLDA* d = NovaDescricao(10);
    try {
        DescreveEm(d, comando, isc_dsql_describe_bind);
    } catch (...) {
        std::free(d);
        throw;
    }
    return d;
}

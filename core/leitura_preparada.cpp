#include "core/leitura_preparada.h"

#include "core/bdfb.h"
#include "core/bdfb_interno.h"
#include "core/errobanco.h"
#include "core/linha_firebird.h"
#include "core/transacao_banco.h"
#include "core/transacao_firebird.h"
#include "core/varglobal.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>

#include <ibase.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

struct ComandoPreparado {
    isc_stmt_handle comando = 0;
    LinhaFirebird linha;
    XSQLDA* entrada = nullptr;
    // Between the execution and the last row, or until closed.
    bool aberto = false;
    bool emUso = false;

    ComandoPreparado() = default;
    ComandoPreparado(const ComandoPreparado&) = delete;
    ComandoPreparado& operator=(const ComandoPreparado&) = delete;
    // The engine's statement goes with its attachment: a kept one is never dropped by hand, since its
    // connection may be gone by then.
    ~ComandoPreparado() { std::free(entrada); }
};

namespace {

using Comandos = std::map<std::string, std::unique_ptr<ComandoPreparado>>;

// Per attachment; each thread has its own connections.
LeiturasPreparadas*& MaisInternas() {
    thread_local LeiturasPreparadas* abertas = nullptr;
    return abertas;
}

std::map<QString, Comandos>& Preparados() {
    thread_local std::map<QString, Comandos> preparados;
    return preparados;
}

// Prepared on `base`, its columns described and given room for one row.
std::unique_ptr<ComandoPreparado> Prepara(isc_db_handle* base, isc_tr_handle* transacao, const char* select) {
    ISC_STATUS_ARRAY status{};
    auto c = std::make_unique<ComandoPreparado>();
    if (isc_dsql_allocate_statement(status, base, &c->comando)) FalhaFirebird(status);
    try {
        if (isc_dsql_prepare(status, transacao, &c->comando, 0, select, SQL_DIALECT_V6, nullptr))
            FalhaFirebird(status);
        c->linha.Descreve(&c->comando);
        c->entrada = DescreveParametrosFirebird(&c->comando);
    } catch (...) {
        ISC_STATUS_ARRAY descarte{};
        isc_dsql_free_statement(descarte, &c->comando, DSQL_drop);
        throw;
    }
    return c;
}

// The parameters' values as the client sends them; the engine converts them to the columns' types.
struct Parametros {
    std::vector<QByteArray> textos;
    std::vector<ISC_INT64> inteiros;
    std::vector<double> reais;
    std::vector<short> indicadores;
};

void Preenche(XSQLDA& entrada, const QVariantList& valores, Parametros& p) {
    const auto n = static_cast<std::size_t>(entrada.sqld);
    if (static_cast<std::size_t>(valores.size()) != n)
        throw ErroBanco(
            QStringLiteral("Leitura com %1 valores para %2 parâmetros.").arg(valores.size()).arg(n));
    p.textos.resize(n);
    p.inteiros.resize(n);
    p.reais.resize(n);
    p.indicadores.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        XSQLVAR& v = entrada.sqlvar[i];
        const QVariant& valor = valores[static_cast<qsizetype>(i)];
        v.sqlind = &p.indicadores[i];
        v.sqlscale = 0;
        if (valor.isNull()) {
            p.indicadores[i] = -1;
            v.sqltype = SQL_TEXT + 1;
            v.sqllen = 0;
            v.sqldata = p.textos[i].data();
            continue;
        }
        switch (valor.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
            p.inteiros[i] = valor.toLongLong();
            v.sqltype = SQL_INT64 + 1;
            v.sqllen = sizeof(ISC_INT64);
            v.sqldata = reinterpret_cast<char*>(&p.inteiros[i]);
            break;
        case QMetaType::Double:
            p.reais[i] = valor.toDouble();
            v.sqltype = SQL_DOUBLE + 1;
            v.sqllen = sizeof(double);
            v.sqldata = reinterpret_cast<char*>(&p.reais[i]);
            break;
        case QMetaType::QString:
            p.textos[i] = valor.toString().toUtf8();
            if (p.textos[i].size() > SHRT_MAX)
                throw ErroBanco(QStringLiteral("Texto longo demais para uma leitura."));
            v.sqltype = SQL_TEXT + 1;
            v.sqllen = static_cast<short>(p.textos[i].size());
            v.sqldata = p.textos[i].data();
            break;
        default:
            throw ErroBanco(QStringLiteral("Tipo de valor sem leitura preparada: ") + valor.typeName());
        }
    }
}

QString PrefixoConexao(const QSqlDatabase& conexao) {
    return conexao.connectionName() + u'|' + conexao.databaseName() + u'|';
}

void Fecha(ComandoPreparado& c) {
    if (!c.aberto) return;
    c.aberto = false;
    ISC_STATUS_ARRAY status{};
    isc_dsql_free_statement(status, &c.comando, DSQL_close);
}

} // namespace

LeiturasPreparadas::LeiturasPreparadas() : LeiturasPreparadas(*Bdfb) {}

namespace {

// The attachment under the connection, and a name for it no other attachment gets: a connection opened
// again is another attachment, whose statements these are not. False when it can't be known.
bool Anexo(const QSqlDatabase& conexao, isc_db_handle& base, QString& identidade) {
    if (!BaseFirebird(conexao, base)) return false;
    ISC_STATUS_ARRAY status{};
    const char pedido = isc_info_attachment_id;
    char resposta[32]{};
    if (isc_database_info(status, &base, 1, &pedido, sizeof resposta, resposta) ||
        resposta[0] != isc_info_attachment_id)
        return false;
    const auto tamanho = static_cast<short>(isc_vax_integer(resposta + 1, 2));
    identidade = PrefixoConexao(conexao) + QString::number(base) + u'|' +
                 QString::number(isc_vax_integer(resposta + 3, tamanho));
    return true;
}

bool EmUso(const Comandos& comandos) {
    return std::any_of(comandos.begin(), comandos.end(), [](const auto& c) { return c.second->emUso; });
}

} // namespace

void SoltaLeiturasPreparadas(const QSqlDatabase& conexao) {
    // Most changes of structure come with nothing kept: no question to the engine then.
    if (Preparados().empty()) return;
    isc_db_handle base = 0;
    QString identidade;
    if (!Anexo(conexao, base, identidade)) return;
    auto& preparados = Preparados();
    const auto it = preparados.find(identidade);
    if (it == preparados.end() || EmUso(it->second)) return;
    for (auto& [texto, comando] : it->second) {
        ISC_STATUS_ARRAY status{};
        isc_dsql_free_statement(status, &comando->comando, DSQL_drop);
    }
    preparados.erase(it);
}

LeiturasPreparadas* LeiturasPreparadas::Abertas() {
    LeiturasPreparadas* l = MaisInternas();
    while (l && &l->banco_ != Bdfb)
        l = l->anterior_;
    return l;
}

LeiturasPreparadas::LeiturasPreparadas(TBdfb& banco) : banco_(banco), anterior_(MaisInternas()) {
    isc_db_handle base = 0;
    if (!TransacaoBanco::Aberta(banco_) && Anexo(banco_.FDCon, base, identidade_)) {
        static const char parametros[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_read, isc_tpb_wait};
        ISC_STATUS_ARRAY status{};
        isc_tr_handle transacao = 0;
        if (isc_start_transaction(status, &transacao, 1, &base, sizeof parametros, parametros))
            FalhaFirebird(status);
        base_ = base;
        transacao_ = transacao;
        // The statements of an attachment closed since.
        const QString conexao = PrefixoConexao(banco_.FDCon);
        auto& preparados = Preparados();
        for (auto it = preparados.begin(); it != preparados.end();) {
            const bool antigo = it->first.startsWith(conexao) && it->first != identidade_;
            it = antigo && !EmUso(it->second) ? preparados.erase(it) : std::next(it);
        }
    }
    MaisInternas() = this;
}

LeiturasPreparadas::~LeiturasPreparadas() {
    if (MaisInternas() == this) MaisInternas() = anterior_;
    if (!transacao_) return;
    ISC_STATUS_ARRAY status{};
    isc_tr_handle transacao = static_cast<isc_tr_handle>(transacao_);
    if (isc_commit_transaction(status, &transacao)) isc_rollback_transaction(status, &transacao);
}

LeituraPreparada::LeituraPreparada(LeiturasPreparadas& leituras, const char* select,
                                   const QVariantList& valores)
    : leituras_(leituras) {
    Abre(select, valores);
}

LeituraPreparada::LeituraPreparada(const char* select, const QVariantList& valores)
    : propria_(LeiturasPreparadas::Abertas() ? nullptr : std::make_unique<LeiturasPreparadas>()),
      leituras_(propria_ ? *propria_ : *LeiturasPreparadas::Abertas()) {
    Abre(select, valores);
}

void LeituraPreparada::Abre(const char* select, const QVariantList& valores) {
    if (leituras_.banco_.LogSQL)
        AnexaLogSQL(QStringLiteral("TNQuery"), LinhasDoComando(QString::fromUtf8(select)));
    if (!leituras_.Proprias()) {
        qt_.emplace(QString::fromUtf8(select));
        qt_->Executa(valores);
        eof_ = qt_->Eof();
        return;
    }
    auto base = static_cast<isc_db_handle>(leituras_.base_);
    auto transacao = static_cast<isc_tr_handle>(leituras_.transacao_);
    Comandos& comandos = Preparados()[leituras_.identidade_];
    auto guardado = comandos.find(select);
    const bool recemPreparado = guardado == comandos.end();
    if (recemPreparado) guardado = comandos.emplace(select, Prepara(&base, &transacao, select)).first;
    if (guardado->second->emUso) {
        avulso_ = Prepara(&base, &transacao, select);
        comando_ = avulso_.get();
    } else {
        comando_ = guardado->second.get();
    }
    Parametros parametros;
    Preenche(*comando_->entrada, valores, parametros);
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_execute(status, &transacao, &comando_->comando, SQLDA_VERSION1, comando_->entrada)) {
        ISC_STATUS_ARRAY descarte{};
        isc_dsql_free_statement(descarte, &comando_->comando, DSQL_drop);
        if (avulso_ || recemPreparado) {
            if (!avulso_) comandos.erase(guardado);
            comando_ = nullptr;
            FalhaFirebird(status);
        }
        // A kept statement the engine no longer runs (its tables changed since): prepared again once.
        comandos.erase(guardado);
        comando_ = nullptr;
        guardado = comandos.emplace(select, Prepara(&base, &transacao, select)).first;
        comando_ = guardado->second.get();
        Preenche(*comando_->entrada, valores, parametros);
        if (isc_dsql_execute(status, &transacao, &comando_->comando, SQLDA_VERSION1, comando_->entrada)) {
            isc_dsql_free_statement(descarte, &comando_->comando, DSQL_drop);
            comandos.erase(guardado);
            comando_ = nullptr;
            FalhaFirebird(status);
        }
    }
    comando_->aberto = true;
    comando_->emUso = true;
    linha_.resize(static_cast<std::size_t>(comando_->linha.Colunas()));
    eof_ = false;
    try {
        LeLinha();
    } catch (...) {
        // no destructor after a throwing constructor: the statement is given back here
        Devolve();
        throw;
    }
}

LeituraPreparada::~LeituraPreparada() {
    Devolve();
}

void LeituraPreparada::Devolve() {
    if (!comando_) return;
    Fecha(*comando_);
    comando_->emUso = false;
    comando_ = nullptr;
    if (avulso_) {
        ISC_STATUS_ARRAY status{};
        isc_dsql_free_statement(status, &avulso_->comando, DSQL_drop);
        avulso_.reset();
    }
}

void LeituraPreparada::LeLinha() {
    bool achou = false;
    try {
        achou = comando_->linha.Busca(&comando_->comando);
    } catch (...) {
        Fecha(*comando_);
        eof_ = true;
        throw;
    }
    if (!achou) {
        comando_->aberto = false;
        eof_ = true;
        return;
    }
    auto base = static_cast<isc_db_handle>(leituras_.base_);
    auto transacao = static_cast<isc_tr_handle>(leituras_.transacao_);
    for (int i = 0; i < comando_->linha.Colunas(); ++i)
        linha_[static_cast<std::size_t>(i)] = comando_->linha.Valor(i, &base, &transacao);
}

void LeituraPreparada::Next() {
    if (eof_) return;
    if (qt_) {
        qt_->Next();
        eof_ = qt_->Eof();
    } else {
        LeLinha();
    }
}

int LeituraPreparada::FieldCount() const {
    return qt_ ? qt_->FieldCount() : comando_->linha.Colunas();
}

QVariant LeituraPreparada::Valor(int i) const {
    if (eof_) return {};
    if (qt_) return qt_->Valor(i);
    return i >= 0 && i < static_cast<int>(linha_.size()) ? linha_[static_cast<std::size_t>(i)] : QVariant();
}

TCampo LeituraPreparada::FieldByName(QLatin1StringView nome) const {
    for (int i = 0; i < FieldCount(); ++i)
        if ((qt_ ? qt_->FieldName(i) : comando_->linha.Nome(i)).compare(nome, Qt::CaseInsensitive) == 0)
            return Fields(i);
    throw ErroBanco(QStringLiteral("Campo não encontrado: ") + nome);
}

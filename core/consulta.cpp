#include "core/consulta.h"

#include "core/bdfb.h"
#include "core/bdfb_interno.h"
#include "core/errobanco.h"
#include "core/linha_firebird.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"

#include <QSqlError>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlResult>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

QSqlDatabase ConexaoPrincipal() {
    if (!Bdfb) throw ErroBanco(QStringLiteral("Sem conexão com o banco de dados."));
    LeiturasJuntas::AntesDeLer(*Bdfb);
    return Bdfb->FDCon;
}

// The next row; false past the last one. A failed fetch ends the rows too, so the error is looked at
// only then, not after every row.
bool ProximaLinha(QSqlQuery& consulta) {
    if (consulta.next()) return true;
    if (consulta.lastError().isValid()) throw ErroBanco(MensagemErroConsulta(consulta.lastError()));
    return false;
}

} // namespace

QString TCampo::AsString() const {
    return TextoDoValor(valor_);
}

int TCampo::AsInteger() const {
    return IsNull() ? 0 : valor_.toInt();
}

qint64 TCampo::AsLargeInt() const {
    return IsNull() ? 0 : valor_.toLongLong();
}

double TCampo::AsFloat() const {
    return IsNull() ? 0.0 : valor_.toDouble();
}

Moeda TCampo::AsMoeda() const {
    return Moeda::DeDouble(AsFloat());
}

QDateTime TCampo::AsDateTime() const {
    if (IsNull()) return {};
    if (valor_.typeId() == QMetaType::QDate) return QDateTime(valor_.toDate(), QTime(0, 0));
    return valor_.toDateTime();
}

TZorbQuery::TZorbQuery(const QSqlDatabase& Conexao, const QString& select, bool MostraMSG)
    : TZorbQuery(Conexao, select, MostraMSG, false) {}

namespace {

// The engine takes one call at a time on an attachment: the fetching threads of a connection take turns a
// batch at a time, not a row at a time, so that they don't hand the attachment to each other on every row.
// Those of other connections don't wait for them.
std::mutex& VezDasBuscas(const QString& conexao) {
    static std::mutex guarda;
    static std::map<QString, std::mutex> vezes;
    const std::lock_guard trava(guarda);
    return vezes[conexao];
}

} // namespace

// The driver's statement, whose rows are fetched here instead of by the driver: a thread of its own
// fetches ahead, a batch of rows at a time, while the walk works on the rows before. The client library
// takes calls on one attachment from several threads, one at a time.
struct TZorbQuery::Diretas {
    Diretas(isc_stmt_handle c, std::mutex& vez) : comando(c), vez_(vez) {
        linha.Descreve(&comando);
        buscada.Descreve(&comando);
    }
    ~Diretas() {
        if (!busca.joinable()) return;
        {
            const std::lock_guard trava(mutex);
            parar = true;
        }
        mudou.notify_all();
        busca.join();
    }
    Diretas(const Diretas&) = delete;
    Diretas& operator=(const Diretas&) = delete;

    void Inicia() {
        busca = std::thread([this] { BuscaAdiante(); });
    }

    // The next row into `linha`; false past the last one. Throws the engine's failure.
    bool Proxima() {
        const std::size_t tamanho = linha.TamanhoImagem();
        if (posicao >= atual.size()) {
            std::unique_lock trava(mutex);
            mudou.wait(trava, [this] { return !prontos.empty() || fim; });
            if (prontos.empty()) {
                if (falhou) {
                    falhou = false;
                    FalhaFirebird(erro);
                }
                return false;
            }
            atual = std::move(prontos.front());
            prontos.pop_front();
            posicao = 0;
            trava.unlock();
            mudou.notify_all();
        }
        linha.RestauraImagem(atual.data() + posicao);
        posicao += tamanho;
        return true;
    }

    isc_stmt_handle comando;
    LinhaFirebird linha;

private:
    static constexpr std::size_t LinhasPorLote = 128, LotesAdiante = 4;

    void BuscaAdiante() {
        const std::size_t tamanho = buscada.TamanhoImagem();
        for (;;) {
            std::vector<char> lote;
            QString falha;
            int r = 1;
            try {
                lote.reserve(tamanho * LinhasPorLote);
                const std::lock_guard vez(vez_);
                while (lote.size() < tamanho * LinhasPorLote &&
                       (r = buscada.BuscaSemFalha(&comando, falha)) == 1) {
                    lote.resize(lote.size() + tamanho);
                    buscada.CopiaImagem(lote.data() + lote.size() - tamanho);
                }
            } catch (...) {
                // nothing thrown here may leave the thread
                r = -1;
                falha = QStringLiteral("Memória insuficiente para ler as linhas da consulta.");
            }
            std::unique_lock trava(mutex);
            mudou.wait(trava, [this] { return prontos.size() < LotesAdiante || parar; });
            if (parar) return;
            if (!lote.empty()) prontos.push_back(std::move(lote));
            if (r != 1) {
                falhou = r < 0;
                erro = falha;
                fim = true;
            }
            trava.unlock();
            mudou.notify_all();
            if (r != 1) return;
        }
    }

    LinhaFirebird buscada; // the fetching thread's own room
    std::mutex& vez_;
    std::thread busca;
    std::mutex mutex;
    std::condition_variable mudou;
    std::deque<std::vector<char>> prontos;
    bool fim = false, parar = false, falhou = false;
    QString erro; // the engine's words when `falhou`
    // The batch being read, and the place of the next row in it.
    std::vector<char> atual;
    std::size_t posicao = 0;
};

TZorbQuery::TZorbQuery(const QSqlDatabase& Conexao, const QString& select, bool MostraMSG,
                       bool somenteAdiante)
    : conexao_(Conexao), sql_(ConverteAspas(select)), consulta_(conexao_) {
    if (MostraMSG) AnexaLogSQL(QStringLiteral("TNQuery"), LinhasDoComando(select));
    Abre(somenteAdiante, Busca::PeloDriver);
}

TZorbQuery::TZorbQuery(const QSqlDatabase& Conexao, const QString& select, bool MostraMSG, Busca busca)
    : conexao_(Conexao), sql_(ConverteAspas(select)), consulta_(conexao_) {
    if (MostraMSG) AnexaLogSQL(QStringLiteral("TNQuery"), LinhasDoComando(select));
    Abre(true, busca);
}

void TZorbQuery::Abre(bool somenteAdiante, Busca busca) {
    consulta_.setForwardOnly(somenteAdiante);
    if (!consulta_.exec(sql_)) throw ErroBanco(MensagemErroConsulta(consulta_.lastError()));
    registro_ = consulta_.record();
    colunas_ = LeituraColunas(registro_);
    // The driver has run the statement and fetched nothing yet: every row can come from here.
    if (busca == Busca::Direta && consulta_.result()) {
        const QVariant handle = consulta_.result()->handle();
        if (handle.isValid() && handle.metaType().sizeOf() == int(sizeof(isc_stmt_handle))) {
            const auto comando = *static_cast<const isc_stmt_handle*>(handle.constData());
            if (comando) {
                auto diretas = std::make_unique<Diretas>(comando, VezDasBuscas(conexao_.connectionName()));
                if (diretas->linha.Colunas() == registro_.count() && !diretas->linha.TemBlob()) {
                    diretas->Inicia();
                    diretas_ = std::move(diretas);
                }
            }
        }
    }
    LeProxima();
    vazia_ = eof_;
}

void TZorbQuery::LeProxima() {
    if (diretas_) {
        try {
            eof_ = !diretas_->Proxima();
        } catch (...) {
            eof_ = true;
            throw;
        }
        return;
    }
    eof_ = !ProximaLinha(consulta_);
}

TZorbQuery::~TZorbQuery() = default;

void TZorbQuery::Next() {
    if (!eof_) LeProxima();
}

void TZorbQuery::First() {
    // Rows fetched here are passed once.
    eof_ = diretas_ ? true : !consulta_.first();
}

QString TZorbQuery::FieldName(int i) const {
    return registro_.fieldName(i);
}

bool TZorbQuery::FindField(const QString& nome) const {
    return registro_.indexOf(nome) >= 0;
}

int TZorbQuery::Posicao(const QString& nome) const {
    auto it = posicoes_.constFind(nome);
    if (it == posicoes_.constEnd()) {
        const int i = registro_.indexOf(nome);
        if (i < 0) throw ErroBanco(QStringLiteral("Campo não encontrado: ") + nome);
        it = posicoes_.insert(nome, i);
    }
    return *it;
}

TCampo TZorbQuery::FieldByName(const QString& nome) const {
    int i = atalhos_.Busca(nome);
    if (i < 0) atalhos_.Guarda(nome, i = Posicao(nome));
    return Fields(i);
}

TCampo TZorbQuery::FieldByName(QLatin1StringView nome) const {
    int i = atalhos_.Busca(nome);
    if (i < 0) atalhos_.Guarda(nome, i = Posicao(QString(nome)));
    return Fields(i);
}

TCampo TZorbQuery::Fields(int i) const {
    return TCampo(Valor(i));
}

QVariant TZorbQuery::Valor(int i) const {
    if (eof_) return {};
    return diretas_ ? diretas_->linha.Valor(i) : colunas_.Valor(consulta_, i);
}

double TZorbQuery::Real(int i, bool* nulo) const {
    bool vazio = true;
    double numero = 0;
    if (!eof_ && diretas_) {
        numero = diretas_->linha.Real(i, vazio);
    } else {
        const TCampo campo = Fields(i);
        vazio = campo.IsNull();
        numero = campo.AsFloat();
    }
    if (nulo) *nulo = vazio;
    return numero;
}

std::unique_ptr<QSqlQueryModel> TZorbQuery::CriaModelo(QObject* pai) const {
    auto modelo = std::make_unique<QSqlQueryModel>(pai);
    modelo->setQuery(sql_, conexao_);
    if (modelo->lastError().isValid()) throw ErroBanco(MensagemErroConsulta(modelo->lastError()));
    return modelo;
}

TNQuery::TNQuery(const QString& select) : TZorbQuery(ConexaoPrincipal(), select, Bdfb && Bdfb->LogSQL) {}

TNQuerySequencial::TNQuerySequencial(const QString& select)
    : TZorbQuery(ConexaoPrincipal(), select, Bdfb && Bdfb->LogSQL, true) {}

TNQuerySequencial::TNQuerySequencial(const QString& select, Busca busca)
    : TZorbQuery(ConexaoPrincipal(), select, Bdfb && Bdfb->LogSQL, busca) {}

TNQueryDireta::TNQueryDireta(const QString& select) : TNQuerySequencial(select, Busca::Direta) {}

TNQueryPreparada::TNQueryPreparada(const QString& select) : consulta_(ConexaoPrincipal()) {
    consulta_.setForwardOnly(true);
    if (Bdfb->LogSQL) AnexaLogSQL(QStringLiteral("TNQuery"), LinhasDoComando(select));
    if (!consulta_.prepare(ConverteAspas(select)))
        throw ErroBanco(MensagemErroConsulta(consulta_.lastError()));
}

void TNQueryPreparada::Executa(const QVariantList& valores) {
    for (qsizetype i = 0; i < valores.size(); ++i)
        consulta_.bindValue(static_cast<int>(i), valores[i]);
    if (!consulta_.exec()) throw ErroBanco(MensagemErroConsulta(consulta_.lastError()));
    // The driver describes the columns only once it has run.
    if (colunas_.Quantidade() == 0) colunas_ = LeituraColunas(consulta_.record());
    eof_ = false;
    Next();
}

void TNQueryPreparada::Next() {
    if (!eof_) eof_ = !ProximaLinha(consulta_);
}

QVariant TNQueryPreparada::Valor(int i) const {
    return eof_ ? QVariant() : colunas_.Valor(consulta_, i);
}

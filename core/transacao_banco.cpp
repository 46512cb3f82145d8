#include "core/transacao_banco.h"

#include "core/aborta.h"
#include "core/antes_de_confirmar.h"
#include "core/bdfb.h"
#include "core/bdfb_interno.h"
#include "core/dialogos.h"
#include "core/leituracolunas.h"
#include "core/periodo_fiscal_banco.h"
#include "core/retrato_catalogo.h"
#include "core/transacao_firebird.h"
#include "core/varglobal.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <map>
#include <utility>

namespace {

std::map<const TBdfb*, TransacaoBanco*>& Abertas() {
    static std::map<const TBdfb*, TransacaoBanco*> abertas;
    return abertas;
}

std::map<const TBdfb*, LeiturasJuntas*>& BlocosDeLeitura() {
    static std::map<const TBdfb*, LeiturasJuntas*> blocos;
    return blocos;
}

// The month (year * 12 + month) each gateway's transactions name as reopened (0 for none), and who
// authorized it.
struct Liberacao {
    int periodo = 0;
    ReaberturaAutorizada registro;
};
std::map<const TBdfb*, Liberacao>& Liberados() {
    static std::map<const TBdfb*, Liberacao> liberados;
    return liberados;
}

std::function<void()>& Proxima() {
    static std::function<void()> acao;
    return acao;
}

std::map<const TBdfb*, std::function<void(TransacaoBanco&)>>& AntesDeConfirmar() {
    static std::map<const TBdfb*, std::function<void(TransacaoBanco&)>> antes;
    return antes;
}

} // namespace

void AntesDeConfirmarEscrita(const TBdfb& banco, std::function<void(TransacaoBanco&)> antes) {
    if (antes)
        AntesDeConfirmar()[&banco] = std::move(antes);
    else
        AntesDeConfirmar().erase(&banco);
}

bool HaAntesDeConfirmar(const TBdfb& banco) {
    return AntesDeConfirmar().contains(&banco);
}

EscritaForaDaOperacao::EscritaForaDaOperacao(const TBdfb& banco) : banco_(banco) {
    const auto antes = AntesDeConfirmar().find(&banco_);
    if (antes == AntesDeConfirmar().end()) return;
    guardado_ = std::move(antes->second);
    AntesDeConfirmar().erase(antes);
}

EscritaForaDaOperacao::~EscritaForaDaOperacao() {
    if (guardado_ && !AntesDeConfirmar().contains(&banco_))
        AntesDeConfirmar()[&banco_] = std::move(guardado_);
}

void TransacaoBanco::AntesDaProxima(std::function<void()> acao) {
    Proxima() = std::move(acao);
}

TransacaoBanco::TransacaoBanco() : TransacaoBanco(*Bdfb) {}

TransacaoBanco::TransacaoBanco(TBdfb& banco) : banco_(banco) {
    if (TransacaoBanco* aberta = Aberta(banco)) {
        externa_ = aberta;
        return;
    }
    if (auto antes = std::exchange(Proxima(), {})) antes();
    if (!banco_.FDCon.transaction()) {
        MostraMensagem(MensagemErroSQL(banco_.FDCon.lastError(), QStringLiteral("set transaction")));
        throw AbortaSilencioso{};
    }
    iniciada_ = true;
    Abertas()[&banco_] = this;
    PeriodoFiscalLiberado::AoIniciar(banco_);
}

TransacaoBanco::~TransacaoBanco() {
    if (externa_) {
        if (!confirmada_) externa_->Condena();
        return;
    }
    if (!iniciada_) return;
    Abertas().erase(&banco_);
    if (!confirmada_ && !semTransacao_) banco_.FDCon.rollback();
}

TransacaoBanco* TransacaoBanco::Aberta(const TBdfb& banco) {
    const auto it = Abertas().find(&banco);
    return it == Abertas().end() ? nullptr : it->second;
}

void TransacaoBanco::Condena() {
    TransacaoBanco& externa = Externa();
    externa.condenada_ = true;
    if (externa.semTransacao_) return;
    // Undone at once, before whatever message the caller shows next: while the user reads it, other
    // workstations would wait on its rows. What the doomed operation still runs goes into a fresh
    // transaction, undone at the end as well.
    banco_.FDCon.rollback();
    externa.semTransacao_ = !banco_.FDCon.transaction();
    if (!externa.semTransacao_) PeriodoFiscalLiberado::AoIniciar(banco_);
}

bool TransacaoBanco::Condenada() const {
    return externa_ ? externa_->Condenada() : condenada_;
}

void TransacaoBanco::Falha(const QString& mensagem) {
    Condena();
    MostraMensagem(mensagem);
    throw AbortaSilencioso{};
}

int TransacaoBanco::Roda(const QString& comando, QString& texto, QSqlError& erro) {
    // Without a transaction the statement would commit on its own.
    if (Externa().semTransacao_) throw AbortaSilencioso{};
    if (!banco_.EscritasRecusadas().isEmpty()) Falha(banco_.EscritasRecusadas());
    texto = ConverteAspas(comando);
    RetratoCatalogo::Alterado(&banco_);
    if (banco_.LogSQL) AnexaLogSQL(QStringLiteral("ExecSQL"), LinhasDoComando(texto));
    QSqlQuery consulta(banco_.FDCon);
    if (consulta.exec(texto)) {
        // Only a statement that changed rows wrote: one that met none leaves nothing an authorization
        // could be recorded for, nor anything a new start would lose.
        const int linhas = consulta.numRowsAffected();
        if (linhas != 0) Externa().escreveu_ = true;
        return linhas;
    }
    erro = consulta.lastError();
    return -1;
}

int TransacaoBanco::Executa(const QString& comando) {
    QString texto;
    QSqlError erro;
    const int linhas = Roda(comando, texto, erro);
    if (linhas >= 0) return linhas;
    RepeteSeConflito(erro);
    Falha(MensagemErroSQL(erro, texto));
}

std::vector<int> TransacaoBanco::Executa(const QStringList& comandos) {
    std::vector<int> linhas;
    for (const QString& comando : comandos)
        linhas.push_back(Executa(comando));
    return linhas;
}

void TransacaoBanco::Reivindica(const QString& comando, const QString& recusa) {
    for (int vez = 1;; ++vez) {
        const bool escreveuAntes = Externa().escreveu_;
        QString texto;
        QSqlError erro;
        const int linhas = Roda(comando, texto, erro);
        if (linhas > 0) return;
        if (linhas == 0) Falha(recusa);
        RepeteSeConflito(erro);
        // The operation's first write met another workstation's commit of the row (it waited for it): the
        // claim is made again on what that one left, whose WHERE tells the real cause. After another write
        // it can't start over: a row held or changed meanwhile is told so (MensagemErroSQL).
        if (!ConflitoEntreEstacoes(erro) || escreveuAntes || vez == 20) Falha(MensagemErroSQL(erro, texto));
        Recomeca();
    }
}

bool TransacaoBanco::LeTravando(const QString& select, QVariantList& valores) {
    if (Externa().semTransacao_) throw AbortaSilencioso{};
    if (!banco_.EscritasRecusadas().isEmpty()) Falha(banco_.EscritasRecusadas());
    const QString texto = ConverteAspas(select);
    if (banco_.LogSQL) AnexaLogSQL(QStringLiteral("Select"), LinhasDoComando(texto));
    QSqlQuery consulta(banco_.FDCon);
    consulta.setForwardOnly(true);
    // The engine locks the row as it fetches it: a conflict comes with the row, not with the statement.
    if (consulta.exec(texto) && consulta.next()) {
        // Held like a write: the operation can no longer start over without losing it.
        Externa().escreveu_ = true;
        const LeituraColunas colunas(consulta.record());
        valores.clear();
        for (int i = 0; i < colunas.Quantidade(); ++i)
            valores << colunas.Valor(consulta, i);
        return true;
    }
    const QSqlError erro = consulta.lastError();
    if (!erro.isValid()) return false;
    RepeteSeConflito(erro);
    Falha(MensagemErroSQL(erro, texto));
}

int TransacaoBanco::Trava(const QString& comando) {
    // Each new start follows a commit of another workstation on these rows, so this ends; the bound only
    // keeps a workstation from waiting on a busy box forever.
    for (int vez = 1;; ++vez) {
        const bool escreveuAntes = Externa().escreveu_;
        QString texto;
        QSqlError erro;
        const int linhas = Roda(comando, texto, erro);
        if (linhas >= 0) return linhas;
        if (!ConflitoEntreEstacoes(erro)) Falha(MensagemErroSQL(erro, texto));
        // After a write it can't start over here; an operation opened to be repeated starts over whole.
        if (escreveuAntes) RepeteSeConflito(erro);
        if (escreveuAntes || vez == 20) Falha(MsgRegistroAlteradoOutraEstacao);
        Recomeca();
    }
}

void TransacaoBanco::Recomeca() {
    banco_.FDCon.rollback();
    if (!banco_.FDCon.transaction()) {
        Externa().semTransacao_ = true;
        Falha(MensagemErroSQL(banco_.FDCon.lastError(), QStringLiteral("set transaction")));
    }
    PeriodoFiscalLiberado::AoIniciar(banco_);
    Externa().escreveu_ = false;
}

void TransacaoBanco::RepeteSeConflito(const QSqlError& erro) {
    // A row another workstation inserted first (a counter's first row) counts as met as well.
    if (!Externa().repete_ || !(ConflitoEntreEstacoes(erro) || ChaveRepetida(erro))) return;
    // Rolled back by the outermost's destructor; the operation starts again.
    Condena();
    throw ConflitoTransacao{};
}

void TransacaoBanco::Recusa(const QString& mensagem) {
    Falha(mensagem);
}

void TransacaoBanco::AnotaEscrita() {
    Externa().escreveu_ = true;
}

void TransacaoBanco::AposConfirmar(std::function<void()> acao) {
    if (externa_)
        externa_->AposConfirmar(std::move(acao));
    else
        apos_.push_back(std::move(acao));
}

void TransacaoBanco::Confirma() {
    if (confirmada_) return;
    if (Condenada()) throw AbortaSilencioso{};
    if (!externa_ && escreveu_) {
        const auto antes = AntesDeConfirmar().find(&banco_);
        if (antes != AntesDeConfirmar().end()) {
            const auto acao = antes->second; // it may remove itself
            acao(*this);
        }
    }
    confirmada_ = true;
    if (externa_) return;
    Abertas().erase(&banco_);
    QSqlError erro;
    if (!ConfirmaTransacaoQt(banco_.FDCon, erro)) {
        banco_.FDCon.rollback();
        MostraMensagem(MensagemErroSQL(erro, QStringLiteral("commit")));
        throw AbortaSilencioso{};
    }
    for (const auto& acao : std::exchange(apos_, {}))
        acao();
}

namespace {

// The transaction open on `banco` names the month as reopened, and who authorized it (the database
// records it with the first write into that month), or none with 0.
void NomeiaPeriodo(TBdfb& banco, const Liberacao& l) {
    const auto texto = [](const QString& v) {
        return v.isEmpty() ? QStringLiteral("null")
                           : u'\'' + QString(v).replace(u'\'', QStringLiteral("''")) + u'\'';
    };
    const ReaberturaAutorizada& r = l.registro;
    const bool registra = l.periodo != 0 && !r.administrador.isEmpty();
    const QStringList valores = {
        QStringLiteral("PERIODO_FISCAL_LIBERADO"),
        texto(l.periodo == 0 ? QString() : QString::number(l.periodo)),
        QStringLiteral("PFR_ADMINISTRADOR"),
        texto(registra ? r.administrador.left(60) : QString()),
        QStringLiteral("PFR_USU_ID_ADM"),
        texto(registra ? QString::number(r.idAdministrador) : QString()),
        QStringLiteral("PFR_USUARIO"),
        texto(registra ? r.usuario.left(60) : QString()),
        QStringLiteral("PFR_USU_ID"),
        texto(registra ? QString::number(r.idUsuario) : QString()),
        QStringLiteral("PFR_MAQUINA"),
        texto(registra ? r.maquina.left(15) : QString()),
        QStringLiteral("PFR_MOTIVO"),
        texto(registra ? r.motivo.left(200) : QString()),
        QStringLiteral("PFR_DH"),
        texto(registra ? r.instante.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString()),
        QStringLiteral("PFR_AUTORIZACAO"),
        texto(registra ? QString::number(r.autorizacao) : QString())};
    QStringList colunas;
    for (qsizetype i = 0; i < valores.size(); i += 2)
        colunas << QStringLiteral("rdb$set_context('USER_TRANSACTION','") + valores[i] +
                       QStringLiteral("',") + valores[i + 1] + u')';
    QSqlQuery consulta(banco.FDCon);
    // The engine evaluates a select's columns as the row is fetched.
    if (consulta.exec(QStringLiteral("select ") + colunas.join(u',') + QStringLiteral(" from rdb$database")))
        consulta.next();
}

} // namespace

PeriodoFiscalLiberado::PeriodoFiscalLiberado(TBdfb& banco, int ano, int mes,
                                             const ReaberturaAutorizada& registro)
    : banco_(banco) {
    Liberacao& atual = Liberados()[&banco];
    anterior_ = atual.periodo;
    registroAnterior_ = atual.registro;
    atual = {ano * 12 + mes, registro};
    if (!registro.administrador.isEmpty() && registro.autorizacao == 0)
        atual.registro.autorizacao =
            banco.novo_id(QStringLiteral("PERIODO_FISCAL_REABERTURA"), QStringLiteral("PFR_AUTORIZACAO"));
    if (TransacaoBanco::Aberta(banco_)) NomeiaPeriodo(banco_, atual);
}

PeriodoFiscalLiberado::~PeriodoFiscalLiberado() {
    const Liberacao anterior{anterior_, registroAnterior_};
    if (anterior_ == 0)
        Liberados().erase(&banco_);
    else
        Liberados()[&banco_] = anterior;
    // A transaction still open keeps no reopening beyond the authorized operation.
    if (TransacaoBanco::Aberta(banco_)) NomeiaPeriodo(banco_, anterior);
}

bool PeriodoFiscalLiberado::Liberado(const TBdfb& banco, int ano, int mes) {
    const auto it = Liberados().find(&banco);
    return it != Liberados().end() && it->second.periodo == ano * 12 + mes;
}

QDate PeriodoFiscalLiberado::Mes(const TBdfb& banco) {
    const auto it = Liberados().find(&banco);
    if (it == Liberados().end() || it->second.periodo == 0) return {};
    const int periodo = it->second.periodo - 1;
    return QDate(periodo / 12, periodo % 12 + 1, 1);
}

qint64 PeriodoFiscalLiberado::Autorizacao(const TBdfb& banco) {
    const auto it = Liberados().find(&banco);
    return it == Liberados().end() ? 0 : it->second.registro.autorizacao;
}

void PeriodoFiscalLiberado::AoIniciar(TBdfb& banco) {
    const auto it = Liberados().find(&banco);
    if (it != Liberados().end() && it->second.periodo != 0) NomeiaPeriodo(banco, it->second);
}

LeiturasJuntas::LeiturasJuntas() : LeiturasJuntas(*Bdfb) {}

LeiturasJuntas::LeiturasJuntas(TBdfb& banco) : banco_(banco) {
    if (!TransacaoBanco::Aberta(banco_)) BlocosDeLeitura().emplace(&banco_, this);
}

LeiturasJuntas::~LeiturasJuntas() {
    const auto it = BlocosDeLeitura().find(&banco_);
    if (it != BlocosDeLeitura().end() && it->second == this) BlocosDeLeitura().erase(it);
    if (propria_ && !banco_.FDCon.commit()) banco_.FDCon.rollback();
}

void LeiturasJuntas::AntesDeLer(TBdfb& banco) {
    const auto it = BlocosDeLeitura().find(&banco);
    if (it == BlocosDeLeitura().end() || it->second->iniciou_) return;
    // An operation begun inside the block reads in its own transaction.
    if (TransacaoBanco::Aberta(banco)) return;
    LeiturasJuntas& bloco = *it->second;
    bloco.iniciou_ = true;
    bloco.propria_ = banco.FDCon.isOpen() && banco.FDCon.transaction();
}

bool EmTransacao(const std::function<void(TransacaoBanco&)>& grava) {
    try {
        TransacaoBanco t;
        grava(t);
        t.Confirma();
        return true;
    } catch (const AbortaSilencioso&) {
        return false;
    }
}

bool EmTransacaoRepetindo(const std::function<void(TransacaoBanco&)>& grava, int tentativas) {
    // Inside an operation's transaction it is part of it: started over, or failed, by the outermost.
    if (TransacaoBanco::Aberta(*Bdfb)) return EmTransacao(grava);
    for (int vez = 1;; ++vez) {
        try {
            TransacaoBanco t;
            t.RepeteEmConflito(vez < tentativas);
            grava(t);
            t.Confirma();
            return true;
        } catch (const ConflitoTransacao&) {
            // Apart in time, so two workstations that met don't meet again at once.
            QThread::msleep(
                static_cast<unsigned long>(QRandomGenerator::global()->bounded(10, 20 * vez + 30)));
        } catch (const AbortaSilencioso&) {
            return false;
        }
    }
}

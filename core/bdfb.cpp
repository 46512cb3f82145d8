#include "core/bdfb.h"

#include "core/resposta_motor.h"

#include "core/conexao.h"
#include "core/documentos.h"

#include "core/aborta.h"
#include "core/antes_de_confirmar.h"
#include "core/arquivostexto.h"
#include "core/bdfb_interno.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/fuso_servidor.h"
#include "core/leituracolunas.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/retrato_catalogo.h"
#include "core/rotina_em_curso.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/transacao_firebird.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTimeZone>
#include <QTimer>

#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

namespace {

constexpr qint64 TresHorasMs = 3LL * 60 * 60 * 1000;
constexpr int IntervaloOcioMs = 600000;

// A number as the system writes it in texts: up to 15 significant digits, decimal comma, "1E20".
QString TextoNumero(double valor) {
    QString texto = QString::number(valor, 'g', 15);
    const qsizetype e = texto.indexOf('e');
    if (e >= 0) texto = texto.left(e) + 'E' + QString::number(texto.mid(e + 1).toInt());
    texto.replace('.', ',');
    return texto;
}

QDateTime ParaDataHora(const QVariant& valor) {
    switch (valor.typeId()) {
    case QMetaType::QDateTime:
        return valor.toDateTime();
    case QMetaType::QDate:
        return QDateTime(valor.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), valor.toTime());
    default:
        break;
    }
    const QString texto = Apara(TextoDoValor(valor));
    QDateTime lido = QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!lido.isValid())
        lido = QDateTime(QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
    return lido;
}

} // namespace

QString ConverteAspas(QString comando) {
    TrocaCaracter(comando, '"', '\'');
    return comando;
}

QString AparaDireita(const QString& texto) {
    qsizetype fim = texto.size();
    while (fim > 0 && texto[fim - 1] <= ' ')
        --fim;
    return texto.left(fim);
}

QString Apara(const QString& texto) {
    qsizetype inicio = 0;
    const QString direita = AparaDireita(texto);
    while (inicio < direita.size() && direita[inicio] <= ' ')
        ++inicio;
    return direita.mid(inicio);
}

QStringList LinhasDoComando(const QString& comando) {
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    return comando.split(quebra);
}

namespace {

// Splits a VALUES list at its top-level commas, quotes and parentheses respected.
QStringList PartesLista(const QString& lista) {
    QStringList partes;
    QString atual;
    QChar aspa;
    int nivel = 0;
    for (const QChar c : lista) {
        if (!aspa.isNull()) {
            if (c == aspa) aspa = QChar();
        } else if (c == u'\'' || c == u'"') {
            aspa = c;
        } else if (c == u'(') {
            ++nivel;
        } else if (c == u')') {
            --nivel;
        } else if (c == u',' && nivel == 0) {
            partes << atual;
            atual.clear();
            continue;
        }
        atual += c;
    }
    partes << atual;
    return partes;
}

} // namespace

QString MascaraSenhasSQL(const QString& linha) {
    if (!linha.contains(QLatin1String("senha"), Qt::CaseInsensitive)) return linha;
    static const QRegularExpression atribuicao(QStringLiteral("(\\b\\w*senha\\w*\\s*=\\s*)(['\"])[^'\"]*\\2"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString mascarada = linha;
    mascarada.replace(atribuicao, QStringLiteral("\\1\\2***\\2"));
    static const QRegularExpression insercao(
        QStringLiteral(
            "^(\\s*insert\\s+into\\s+\\w+\\s*\\()([^)]*)(\\)\\s*values\\s*\\()(.*)(\\)\\s*;?\\s*)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = insercao.match(mascarada);
    if (!m.hasMatch()) return mascarada;
    const QStringList colunas = m.captured(2).split(u',');
    QStringList valores = PartesLista(m.captured(4));
    if (colunas.size() != valores.size()) return mascarada;
    for (int i = 0; i < colunas.size(); ++i) {
        const QString v = valores[i].trimmed();
        if (colunas[i].contains(QLatin1String("senha"), Qt::CaseInsensitive) && v.size() >= 2 &&
            (v.startsWith(u'\'') || v.startsWith(u'"')))
            valores[i] = v.front() + QStringLiteral("***") + v.front();
    }
    return m.captured(1) + m.captured(2) + m.captured(3) + valores.join(u',') + m.captured(5);
}

void AnexaLogSQL(const QString& rotulo, const QStringList& linhas) {
    QStringList mascaradas;
    mascaradas.reserve(linhas.size());
    for (const QString& linha : linhas)
        mascaradas << MascaraSenhasSQL(linha);
    // A read in a thread of its own logs too: one record at a time, never two mixed.
    static std::mutex gravando;
    const std::lock_guard<std::mutex> vez(gravando);
    AnexaListaArquivo(ArquivoLogSQL, QStringList{rotulo} + mascaradas + QStringList{QString()});
}

void ConfereConexaoSessao(const QSqlError& erro) {
    const QCoreApplication* aplicacao = QCoreApplication::instance();
    if (aplicacao && QThread::currentThread() != aplicacao->thread()) return;
    if (Bdfb && Bdfb->PerdeuConexao(erro)) throw AbortaSilencioso{};
}

QString TextoDoValor(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) return {};
    switch (valor.typeId()) {
    case QMetaType::QDateTime:
        return FormataDataHora(valor.toDateTime());
    case QMetaType::QDate:
        return FormataData(valor.toDate());
    case QMetaType::QTime:
        return valor.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return TextoNumero(valor.toDouble());
    case QMetaType::QByteArray:
        return TextoDosBytes(valor.toByteArray());
    default:
        return valor.toString();
    }
}

double NumeroDoTexto(const QString& texto, bool* lido) {
    bool ok = false;
    const double valor = QString(texto).trimmed().replace(u',', u'.').toDouble(&ok);
    if (lido) *lido = ok;
    return ok ? valor : 0.0;
}

TBdfb::TBdfb(const QSqlDatabase& FDCon, bool controlaOcio)
    : FDCon(FDCon), Agora([] { return QDateTime::currentDateTimeUtc(); }),
      EncerraPrograma([](int codigo) { std::exit(codigo); }) {
    UltimaAtividade = Agora();
    if (controlaOcio) {
        timerOcio_ = std::make_unique<QTimer>();
        timerOcio_->setInterval(IntervaloOcioMs);
        QObject::connect(timerOcio_.get(), &QTimer::timeout, [this] { VerificaOcio(); });
        timerOcio_->start();
    }
}

namespace {

// Through a server whose zone is not recorded, per connection: the server's instant at its last reading and
// the time since on this machine's monotonic clock.
struct InstanteMedido {
    QDateTime instante;
    QElapsedTimer desde;
};
std::mutex travaMedidas;
std::map<const TBdfb*, InstanteMedido> medidas;

} // namespace

TBdfb::~TBdfb() {
    const std::lock_guard guarda(travaMedidas);
    medidas.erase(this);
}

void TBdfb::Registra(const QString& rotulo, const QStringList& linhas) const {
    if (LogSQL) AnexaLogSQL(rotulo, linhas);
}

void TBdfb::ApagaMarcaInstancia() const {
    QFile::remove(plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\") +
                                            QCoreApplication::applicationName() +
                                            QStringLiteral(".instancia")));
}

void TBdfb::VerificaOcio() {
    try {
        ProcessaEventosDaRotina();
        if (UltimaAtividade.msecsTo(Agora()) >= TresHorasMs && !IDEEmExecucao()) {
            FDCon.close();
            ApagaMarcaInstancia();
            EncerraPrograma(CodigoSaidaOcio);
        }
    } catch (...) {
        // The next tick tries again.
    }
}

QString TBdfb::SelectUmValor(const QString& s) {
    AtualizaOcio();
    if (s.isEmpty()) return {};
    return SelectUmValor_nao_atualiza_ocio(s);
}

QString TBdfb::SelectUmValor_nao_atualiza_ocio(const QString& s) {
    LeiturasJuntas::AntesDeLer(*this);
    Registra(QStringLiteral("SelectUmValor"), LinhasDoComando(s));
    const QString comando = ConverteAspas(s);
    QSqlQuery consulta(FDCon);
    consulta.setForwardOnly(true);
    if (!consulta.exec(comando)) {
        if (!PerdeuConexao(consulta.lastError()))
            MostraMensagem(MensagemErroSQL(consulta.lastError(), comando));
        return {};
    }
    const LeituraColunas colunas(consulta.record());
    QString valor;
    int linhas = 0;
    while (linhas < 2 && consulta.next())
        if (++linhas == 1 && colunas.Quantidade() == 1)
            valor = AparaDireita(TextoDoValor(colunas.Valor(consulta, 0)));
    if (consulta.lastError().isValid()) {
        if (!PerdeuConexao(consulta.lastError()))
            MostraMensagem(MensagemErroSQL(consulta.lastError(), comando));
        return {};
    }
    return linhas == 1 ? valor : QString();
}

int TBdfb::novo_id(const QString& tab, const QString& campo) {
    bool inteiro = false;
    const qint64 chave =
        SelectUmValor_nao_atualiza_ocio(QStringLiteral("SELECT ") + SQLProximoId(tab, campo) +
                                        QStringLiteral("FROM RDB$DATABASE"))
            .toLongLong(&inteiro);
    // The gateway has shown why; a made-up key would collide later.
    if (!inteiro || chave < 1 || chave > std::numeric_limits<int>::max())
        throw ErroBanco(QStringLiteral("Não foi possível obter uma nova chave para ") + tab + u'.');
    return static_cast<int>(chave);
}

int TBdfb::ChavePrevista(const QString& tab, const QString& campo) {
    const QString gerador = NomeGeradorChave(tab, campo);
    bool inteiro = false;
    const qint64 chave = SelectUmValor_nao_atualiza_ocio(QStringLiteral("SELECT MAXVALUE(GEN_ID(") + gerador +
                                                         QStringLiteral(",0),COALESCE(MAX(") + campo +
                                                         QStringLiteral("),0))+1 FROM ") + tab)
                             .toLongLong(&inteiro);
    return inteiro && chave >= 1 && chave <= std::numeric_limits<int>::max() ? static_cast<int>(chave) : 1;
}

int TBdfb::MaiorChave(const QString& tab, const QString& campo) {
    bool inteiro = false;
    const int maior = SelectUmValor_nao_atualiza_ocio(QStringLiteral("SELECT MAX(") + campo +
                                                      QStringLiteral(")FROM ") + tab)
                          .toInt(&inteiro);
    return inteiro ? maior : 0;
}

bool TBdfb::ExecutaEmTransacao(const QString& comando, const QString& parametro, const QVariant& valor,
                               QSqlError& erro) {
    // Inside an operation's transaction the blob is part of it.
    const bool juntaSe = TransacaoBanco::Aberta(*this) != nullptr;
    if (!juntaSe && !FDCon.transaction()) {
        erro = FDCon.lastError();
        return false;
    }
    bool executou = false;
    {
        QSqlQuery consulta(FDCon);
        if (parametro.isEmpty()) {
            executou = consulta.exec(comando);
        } else if (consulta.prepare(comando)) {
            consulta.bindValue(parametro, valor);
            executou = consulta.exec();
        }
        if (!executou) erro = consulta.lastError();
    }
    if (juntaSe) {
        TransacaoBanco& aberta = *TransacaoBanco::Aberta(*this);
        if (executou)
            aberta.AnotaEscrita();
        else
            aberta.Condena();
        return executou;
    }
    if (executou && !ConfirmaTransacaoQt(FDCon, erro)) executou = false;
    if (!executou) FDCon.rollback();
    return executou;
}

void TBdfb::ExecSQL(const QString& con) {
    AtualizaOcio();
    ExecSQL_nao_atualiza_ocio(con);
}

void TBdfb::ExecSQL_nao_atualiza_ocio(const QString& con) {
    if (!escritasRecusadas_.isEmpty()) {
        MostraMensagem(escritasRecusadas_);
        throw AbortaSilencioso{};
    }
    if (TransacaoBanco* aberta = TransacaoBanco::Aberta(*this)) {
        aberta->Executa(con);
        return;
    }
    // What must go with the next write (an authorization given for it) commits with this statement.
    if (HaAntesDeConfirmar(*this)) {
        TransacaoBanco t(*this);
        t.Executa(con);
        t.Confirma();
        return;
    }
    const QString comando = ConverteAspas(con);
    RetratoCatalogo::Alterado(this);
    Registra(QStringLiteral("ExecSQL"), LinhasDoComando(comando));
    QString erro;
    if (ExecutaTransacaoFirebird(FDCon, {comando}, erro) >= 0) {
        const QSqlError falha(QString(), erro, QSqlError::StatementError);
        if (!PerdeuConexao(falha)) MostraMensagem(MensagemErroSQL(falha, comando));
        throw AbortaSilencioso{};
    }
}

bool TBdfb::ExecSQLList(QStringList& stl, int vez) {
    if (stl.isEmpty()) return false;
    if (!escritasRecusadas_.isEmpty()) {
        MostraMensagem(escritasRecusadas_);
        return false;
    }
    AtualizaOcio();
    for (QString& linha : stl)
        TrocaCaracter(linha, '"', '\'');

    if (TransacaoBanco* aberta = TransacaoBanco::Aberta(*this)) {
        // Part of the operation's transaction: a failure dooms all of it, there is nothing to retry.
        try {
            aberta->Executa(stl);
        } catch (const AbortaSilencioso&) {
            return false;
        }
        return true;
    }
    QString erro;
    RetratoCatalogo::Alterado(this);
    const qsizetype posicao = ExecutaTransacaoFirebird(FDCon, stl, erro);
    if (posicao < 0) {
        QStringList linhas;
        for (const QString& comando : stl)
            linhas += LinhasDoComando(comando);
        Registra(QStringLiteral("ExecSQLList"), linhas);
        return true;
    }
    // A lost connection is not retried.
    if (PerdeuConexao(QSqlError(QString(), erro, QSqlError::StatementError))) return false;
    if (vez >= 3) {
        // The statement is for whoever reads the SQL log, not for the user.
        Registra(QStringLiteral("ExecSQLList Rollback"), LinhasDoComando(stl[posicao]));
        // With its cause: a closed month, a key that exists, another workstation's write.
        const QString causa =
            CausaErroLote(QSqlError(QString(), erro, QSqlError::StatementError), stl[posicao]);
        MostraMensagem(causa.isEmpty() ? MsgLoteNaoGravado
                                       : MsgLoteNaoGravado + QStringLiteral("\r\r") + causa);
        return false;
    }
    Espera(Moeda(1));
    return ExecSQLList(stl, vez + 1);
}

bool TBdfb::ExecSQLCalado(const QStringList& comandos, QString& erro, bool semEspera) {
    if (!escritasRecusadas_.isEmpty()) {
        erro = escritasRecusadas_;
        return false;
    }
    AtualizaOcio();
    QStringList convertidos;
    QStringList linhas;
    for (const QString& comando : comandos) {
        convertidos << ConverteAspas(comando);
        linhas += LinhasDoComando(convertidos.last());
    }
    RetratoCatalogo::Alterado(this);
    Registra(QStringLiteral("ExecSQL"), linhas);
    if (ExecutaTransacaoFirebird(FDCon, convertidos, erro, semEspera) < 0) return true;
    // A lost connection ends the session with its own message, as every statement's does.
    if (PerdeuConexao(QSqlError(QString(), erro, QSqlError::StatementError))) throw AbortaSilencioso{};
    return false;
}

void TBdfb::FechaPeloPrograma() {
    fechadaPeloPrograma_ = true;
    FDCon.close();
}

bool TBdfb::ReabreConexao() {
    if (FDCon.isOpen() || FDCon.open()) {
        // A connection opened again is a new one to the database: it tells who it is again.
        IdentificaConexao(FDCon);
        fechadaPeloPrograma_ = false;
        return true;
    }
    fechadaPeloPrograma_ = false;
    // A password refused on the way back (changed on the server meanwhile) is told as such.
    const QString recusa = MensagemErroAbertura(FDCon.lastError(), FDCon.databaseName());
    ConexaoPerdida(recusa.startsWith(MsgSenhaBancoDifere) ? recusa : MsgConexaoPerdida);
    return false;
}

void TBdfb::ConexaoPerdida(const QString& motivo) {
    if (std::exchange(perdida_, true)) return;
    MostraMensagem(motivo);
    ApagaMarcaInstancia();
    EncerraPrograma(CodigoSaidaConexaoPerdida);
}

bool TBdfb::PerdeuConexao(const QSqlError& erro) {
    if (fechadaPeloPrograma_) return false;
    if (!perdida_ && FDCon.isOpen() && !ErroDeConexaoPerdida(erro)) return false;
    ConexaoPerdida();
    return true;
}

QDateTime TBdfb::sDateTime() {
    if (fechadaPeloPrograma_) return {};
    // Read here rather than through the single-value read: a lost connection (the server stopped or
    // restarted) is told once, in words the user can act on, not with the driver's text before it.
    const QString comando = QStringLiteral("select current_timestamp from rdb$database");
    Registra(QStringLiteral("SelectUmValor"), {comando});
    QString agora;
    {
        QSqlQuery consulta(FDCon);
        consulta.setForwardOnly(true);
        if (consulta.exec(comando) && consulta.next()) agora = AparaDireita(TextoDoValor(consulta.value(0)));
    }
    if (agora.isEmpty()) {
        ConexaoPerdida();
        return {};
    }
    return QDateTime::fromString(agora, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QDateTime TBdfb::InstanteServidor() {
    return InstanteDoMotor(sDateTime());
}

bool TBdfb::MotorNestaMaquina() const {
    QString servidor, caminho;
    SeparaServidorCaminho(FDCon.databaseName(), servidor, caminho);
    return servidor.isEmpty();
}

QDateTime TBdfb::InstanteDoMotor(const QDateTime& paredeDoMotor) {
    if (!paredeDoMotor.isValid()) return {};
    if (MotorNestaMaquina())
        return QDateTime(paredeDoMotor.date(), paredeDoMotor.time(), Qt::LocalTime).toUTC();
    if (!fusoServidor_) fusoServidor_ = FusoGravadoDoServidor(*this);
    const QTimeZone fuso(fusoServidor_->toUtf8());
    if (!fusoServidor_->isEmpty() && fuso.isValid())
        return QDateTime(paredeDoMotor.date(), paredeDoMotor.time(), fuso).toUTC();
    // No zone recorded (told at the start, or refused where the two wall clocks differ,
    // ConfereFusoDoServidor): the server's wall clock measured against this machine's UTC clock the first
    // time, then against the server's instant read last and the time run since, so a jump of this
    // machine's clock moves no date while the server's change of offset (its summer time) is followed.
    const QDateTime relogio = sDateTime();
    if (!relogio.isValid()) return {};
    const std::lock_guard guarda(travaMedidas);
    InstanteMedido& medida = medidas[this];
    const QDateTime referencia =
        medida.desde.isValid() ? medida.instante.addMSecs(medida.desde.elapsed()) : RelogioDaMaquinaUtc();
    const qint64 fusoMedido = FusoMedido(relogio, referencia);
    medida.instante = QDateTime(relogio.date(), relogio.time(), Qt::UTC).addSecs(-fusoMedido);
    medida.desde.start();
    return QDateTime(paredeDoMotor.date(), paredeDoMotor.time(), Qt::UTC).addSecs(-fusoMedido);
}

QString TBdfb::ComandoFusoDoMotor() {
    QString servidor, caminho;
    SeparaServidorCaminho(FDCon.databaseName(), servidor, caminho);
    QString fuso;
    if (servidor.isEmpty()) {
        fuso = FusoDestaMaquina();
    } else if (ServidorNestaMaquina(servidor)) {
        // A server here reads this machine's clock in the zone it was started in, which may not be this
        // process's: measured, and named by its own TZ where this user may read it.
        const QDateTime parede = sDateTime();
        if (!parede.isValid()) return {};
        const qint64 pid = SelectUmValor(QStringLiteral("select MON$SERVER_PID from MON$ATTACHMENTS "
                                                        "where MON$ATTACHMENT_ID=current_connection"))
                               .toLongLong();
        fuso = FusoMedidoNestaMaquina(parede, RelogioDaMaquinaUtc(),
                                      {FusoDoProcessoServidor(pid), FusoDestaMaquina()});
    } else {
        return {};
    }
    // Read again once recorded.
    fusoServidor_.reset();
    return QStringLiteral("update KERNEL set K_FUSO_SERVIDOR=") + TextoSQL(fuso) +
           QStringLiteral(" where K_FUSO_SERVIDOR is distinct from ") + TextoSQL(fuso);
}

ConferenciaFuso ConfereFusoDoServidor(TBdfb& bd) {
    if (bd.MotorNestaMaquina()) return {};
    const QString gravado = FusoGravadoDoServidor(bd);
    const QDateTime parede = bd.sDateTime();
    // A lost connection has ended the program.
    if (!parede.isValid()) return {};
    const QDateTime agora = RelogioDaMaquinaUtc();
    return ConfereFusoGravado(gravado, parede, agora, agora.toLocalTime());
}

QDateTime TBdfb::AgoraNaUF(const QString& uf) {
    return HoraNaUF(InstanteServidor(), uf);
}

QDate TBdfb::sDate() {
    return sDateTime().date();
}

QTime TBdfb::sTime() {
    return sDateTime().time();
}

QString TBdfb::Select_Campo(const QString& campo, const QString& TABELA, const QString& CHAVE,
                            const QString& VALOR) {
    return Apara(SelectUmValor(QStringLiteral("select ") + campo + QStringLiteral(" from ") + TABELA +
                               QStringLiteral(" where ") + CHAVE + QStringLiteral("='") + Apara(VALOR) +
                               '\''));
}

QString TBdfb::Select_Campo(const QString& campo, const QString& TABELA, const QString& CHAVE, int VALOR) {
    return Apara(SelectUmValor(QStringLiteral("select ") + campo + QStringLiteral(" from ") + TABELA +
                               QStringLiteral(" where ") + CHAVE + '=' + QString::number(VALOR)));
}

void TBdfb::ConsultaEmListas(const QString& con, std::span<QStringList* const> listas) {
    static const char* const rotulos[] = {
        "",
        "Consulta_Em_StringList_1C",
        "Consulta_Em_StringList_2C",
        "Consulta_Em_StringList_3C",
        "Consulta_Em_StringList_4C",
        "Consulta_Em_StringList_5C",
        "Consulta_Em_StringList",
        "Consulta_Em_StringList_7C",
        "Consulta_Em_StringList_8C",
        "Consulta_Em_StringList_9C",
        "Consulta_Em_StringList_10C",
    };
    const int quantas = static_cast<int>(listas.size());
    AtualizaOcio();
    LeiturasJuntas::AntesDeLer(*this);
    Registra(QString::fromLatin1(rotulos[quantas]), LinhasDoComando(con));
    const QString comando = ConverteAspas(con);
    QSqlQuery consulta(FDCon);
    consulta.setForwardOnly(true);
    if (!consulta.exec(comando)) {
        if (!PerdeuConexao(consulta.lastError()))
            MostraMensagem(MensagemErroSQL(consulta.lastError(), comando));
        return;
    }
    const LeituraColunas colunas(consulta.record());
    if (colunas.Quantidade() < quantas) {
        const QSqlError falta(QStringLiteral("A consulta tem %1 colunas para %2 listas.")
                                  .arg(colunas.Quantidade())
                                  .arg(quantas));
        MostraMensagem(MensagemErroSQL(falta, comando));
        return;
    }
    while (consulta.next())
        for (int i = 0; i < quantas; ++i)
            if (listas[i]) listas[i]->append(Apara(TextoDoValor(colunas.Valor(consulta, i))));
    if (consulta.lastError().isValid() && !PerdeuConexao(consulta.lastError()))
        MostraMensagem(MensagemErroSQL(consulta.lastError(), comando));
}

bool TBdfb::LeUmRegistro(const QString& s, QVariant& valor0, QVariant& valor1) {
    LeiturasJuntas::AntesDeLer(*this);
    Registra(QStringLiteral("UmRegistro"), LinhasDoComando(s));
    const QString comando = ConverteAspas(s);
    QSqlQuery consulta(FDCon);
    consulta.setForwardOnly(true);
    if (!consulta.exec(comando)) {
        if (!PerdeuConexao(consulta.lastError()))
            MostraMensagem(MensagemErroSQL(consulta.lastError(), comando));
        return false;
    }
    const LeituraColunas colunas(consulta.record());
    int linhas = 0;
    while (linhas < 2 && consulta.next()) {
        if (++linhas == 1 && colunas.Quantidade() == 2) {
            valor0 = colunas.Valor(consulta, 0);
            valor1 = colunas.Valor(consulta, 1);
        }
    }
    if (consulta.lastError().isValid()) {
        if (!PerdeuConexao(consulta.lastError()))
            MostraMensagem(MensagemErroSQL(consulta.lastError(), comando));
        return false;
    }
    if (linhas != 1 || colunas.Quantidade() != 2) {
        MostraMensagem(MensagemUmRegistroDivergente(linhas, colunas.Quantidade()));
        return false;
    }
    return true;
}

bool TBdfb::UmRegistro(const QString& s, int& campo0, QDateTime& campo1) {
    campo0 = ValorNulo;
    campo1 = QDateTime();
    QVariant valor0, valor1;
    if (!LeUmRegistro(s, valor0, valor1)) return false;
    if (!valor0.isNull()) campo0 = valor0.toInt();
    if (!valor1.isNull()) campo1 = ParaDataHora(valor1);
    return true;
}

bool TBdfb::UmRegistro(const QString& s, QString& campo0, QString& campo1) {
    campo0.clear();
    campo1.clear();
    QVariant valor0, valor1;
    if (!LeUmRegistro(s, valor0, valor1)) return false;
    campo0 = TextoDoValor(valor0);
    campo1 = TextoDoValor(valor1);
    return true;
}

#include "taxbooks/gravacao_sped.h"

#include "core/gravaarquivo.h"
#include "platform/codepage.h"
#include "taxbooks/efd_linhas.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <unistd.h>

namespace {

// Written out in blocks of this size: the file never waits whole in memory.
constexpr qsizetype TamanhoPedaco = 1 << 16;

// A line put together by hand carries no control character either: the file keeps one line per register.
void AnexaLinha(QByteArray& bytes, const QString& linha) {
    const auto controle = [](QChar c) { return c != u'|' && QuebraLinhaSped(c); };
    if (std::any_of(linha.cbegin(), linha.cend(), controle)) {
        QString limpa = linha;
        std::replace_if(limpa.begin(), limpa.end(), controle, u' ');
        bytes += plataforma::ParaWin1252(limpa);
    } else {
        bytes += plataforma::ParaWin1252(linha);
    }
    bytes += "\r\n";
}

// The errno of a failed write as the writers keep it.
int ErroDe(bool ok) {
    return ok ? 0 : (errno != 0 ? errno : EIO);
}

} // namespace

void ContagemRegistros::Conta(const QString& linha) {
    const QString registro = RegistroDaLinha(linha);
    int& n = contagem_[registro];
    if (n == 0) registros_ << registro;
    ++n;
}

void ContagemRegistros::Junta(const ContagemRegistros& outra) {
    for (const QString& registro : outra.registros_) {
        int& n = contagem_[registro];
        if (n == 0) registros_ << registro;
        n += outra.contagem_.value(registro);
    }
}

QStringList LinhasBloco9(ContagemRegistros contagem, qint64 linhas) {
    QStringList bloco{QStringLiteral("|9001|0|")};
    contagem.Conta(bloco.first());
    for (const QString& registro : contagem.Registros())
        bloco << LinhaSped(QStringLiteral("9900"),
                           {registro, QString::number(contagem.Quantidade(registro))});
    const qsizetype distintos = contagem.Registros().size();
    bloco << LinhaSped(QStringLiteral("9900"), {QStringLiteral("9900"), QString::number(distintos + 3)})
          << QStringLiteral("|9900|9990|1|") << QStringLiteral("|9900|9999|1|")
          << LinhaSped(QStringLiteral("9990"), {QString::number(distintos + 6)});
    bloco << LinhaSped(QStringLiteral("9999"), {QString::number(linhas + bloco.size() + 1)});
    return bloco;
}

LinhasGuardadas::LinhasGuardadas(const QString& arquivo) {
    ZeraCausaFalhaGravacao();
    errno = 0;
    fd_ = CriaRascunhoAoLado(arquivo);
    if (fd_ < 0) erro_ = ErroDe(false);
}

LinhasGuardadas::~LinhasGuardadas() {
    if (fd_ >= 0) ::close(fd_);
}

void LinhasGuardadas::Guarda(QStringList& linhas) {
    if (erro_ == 0) {
        QByteArray bytes;
        for (const QString& linha : std::as_const(linhas)) {
            AnexaLinha(bytes, linha);
            contagem_.Conta(linha);
        }
        errno = 0;
        erro_ = ErroDe(EscreveTudo(fd_, bytes.constData(), bytes.size()));
        quantidade_ += linhas.size();
    }
    linhas.clear();
}

GravacaoSped::GravacaoSped(const QString& arquivo) : arquivo_(arquivo) {
    ZeraCausaFalhaGravacao();
    errno = 0;
    fd_ = CriaTemporarioAoLado(arquivo, temporario_);
    if (fd_ < 0) erro_ = ErroDe(false);
}

GravacaoSped::~GravacaoSped() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(QFile::encodeName(temporario_).constData());
}

void GravacaoSped::Descarrega() {
    if (erro_ == 0 && !pendente_.isEmpty()) {
        errno = 0;
        erro_ = ErroDe(EscreveTudo(fd_, pendente_.constData(), pendente_.size()));
    }
    pendente_.clear();
}

void GravacaoSped::Escreve(const QString& linha) {
    if (erro_ != 0) return;
    AnexaLinha(pendente_, linha);
    contagem_.Conta(linha);
    ++linhas_;
    if (pendente_.size() >= TamanhoPedaco) Descarrega();
}

void GravacaoSped::Escreve(const QStringList& linhas) {
    for (const QString& linha : linhas)
        Escreve(linha);
}

void GravacaoSped::Escreve(const LinhasGuardadas& guardadas) {
    Descarrega();
    if (erro_ == 0) erro_ = guardadas.Erro();
    QByteArray pedaco(TamanhoPedaco, Qt::Uninitialized);
    for (off_t lido = 0; erro_ == 0;) {
        errno = 0;
        const ssize_t n = ::pread(guardadas.Descritor(), pedaco.data(), size_t(pedaco.size()), lido);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) erro_ = ErroDe(false);
        if (n <= 0) break;
        errno = 0;
        erro_ = ErroDe(EscreveTudo(fd_, pedaco.constData(), n));
        lido += n;
    }
    contagem_.Junta(guardadas.Contagem());
    linhas_ += guardadas.Quantidade();
}

void GravacaoSped::EscreveBloco(const QString& bloco, const LinhasGuardadas* guardadas,
                                const QStringList& linhas) {
    const qint64 quantidade = linhas.size() + (guardadas ? guardadas->Quantidade() : 0);
    Escreve(u'|' + bloco + (quantidade == 0 ? QStringLiteral("001|1|") : QStringLiteral("001|0|")));
    if (guardadas) Escreve(*guardadas);
    Escreve(linhas);
    Escreve(u'|' + bloco + QStringLiteral("990|") + QString::number(quantidade + 2) + u'|');
}

bool GravacaoSped::Conclui() {
    if (erro_ == 0) Escreve(LinhasBloco9(contagem_, linhas_));
    Descarrega();
    if (erro_ != 0) {
        GuardaCausaFalhaGravacao(erro_);
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    return ColocaDescritorNoLugar(fd, temporario_, arquivo_);
}

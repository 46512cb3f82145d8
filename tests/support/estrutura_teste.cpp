#include "tests/support/estrutura_teste.h"

#include "core/varglobal.h"
#include "tests/support/banco_teste.h"

namespace {
const char* const VariavelDesenvolvedor = "ZORB_DESENVOLVEDOR";
}

ModoDaExecucao::ModoDaExecucao(const QString& segundoParametro, bool desenvolvedor)
    : parametros_(ParametrosPrograma), desenvolvedor_(qgetenv(VariavelDesenvolvedor)),
      tinhaDesenvolvedor_(qEnvironmentVariableIsSet(VariavelDesenvolvedor)) {
    ParametrosPrograma = {QStringLiteral("zorb"), QStringLiteral("Zorb"), segundoParametro};
    if (desenvolvedor)
        qputenv(VariavelDesenvolvedor, "1");
    else
        qunsetenv(VariavelDesenvolvedor);
}

ModoDaExecucao::~ModoDaExecucao() {
    ParametrosPrograma = parametros_;
    if (tinhaDesenvolvedor_)
        qputenv(VariavelDesenvolvedor, desenvolvedor_);
    else
        qunsetenv(VariavelDesenvolvedor);
}

QStringList LogSQLDe(TBdfb& gateway, const std::function<void()>& acao) {
    IniciaLogSQLTeste(gateway);
    acao();
    const QStringList linhas = LinhasLogSQLTeste();
    EncerraLogSQLTeste(gateway);
    return linhas;
}

namespace {

// Records: a caption, its lines, an empty line; the file begins with one empty line.
template <typename Registro> void PercorreRegistros(const QStringList& log, Registro registro) {
    qsizetype i = 0;
    while (i < log.size()) {
        if (log[i].isEmpty()) {
            ++i;
            continue;
        }
        const QString rotulo = log[i++];
        QStringList linhas;
        while (i < log.size() && !log[i].isEmpty())
            linhas << log[i++];
        registro(rotulo, linhas);
    }
}

} // namespace

QStringList ComandosExecutados(const QStringList& log) {
    QStringList comandos;
    PercorreRegistros(log, [&](const QString& rotulo, const QStringList& linhas) {
        if (rotulo == QLatin1String("ExecSQL")) comandos << linhas.join('\r');
    });
    return comandos;
}

QStringList RotulosDoLog(const QStringList& log) {
    QStringList rotulos;
    PercorreRegistros(log, [&](const QString& rotulo, const QStringList&) { rotulos << rotulo; });
    return rotulos;
}

void ApagaTabelaTeste(const QString& nome) {
    if (ValorTeste(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name='") +
                   nome.toUpper() + '\'')
            .toInt() > 0)
        ExecutaTeste(QStringLiteral("drop table ") + nome);
}

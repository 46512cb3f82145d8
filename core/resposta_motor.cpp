#include "core/resposta_motor.h"
#include "core/resposta_motor_chaves.h"

#include "core/periodo_fiscal_banco.h"

#include "core/bdfb.h"
#include "core/textos.h"
#include "core/transacao_banco.h"
#include "platform/sistema.h"

#include <QRegularExpression>
#include <QSqlError>

#include <cerrno>

namespace {

// The engine's whole answer: its own lines and the driver's.
QString TextoDoMotor(const QSqlError& erro) {
    return erro.databaseText() + u'\n' + erro.driverText();
}

bool Contem(const QSqlError& erro, const char* sinal) {
    return TextoDoMotor(erro).contains(QLatin1String(sinal), Qt::CaseInsensitive);
}

// What the engine names between double quotes after `antes` ("index", "table", "column").
QString NomeApos(const QString& texto, const QString& antes) {
    const QRegularExpression nome(QRegularExpression::escape(antes) + QStringLiteral("\\s*\"([^\"]+)\""));
    const QRegularExpressionMatch achado = nome.match(texto);
    return achado.hasMatch() ? achado.captured(1) : QString();
}

// The values of "Problematic key value is (...)", as the engine wrote them, quotes dropped.
QString ValoresDaChave(const QString& texto) {
    const int inicio = texto.indexOf(QLatin1String("Problematic key value is"));
    if (inicio < 0) return {};
    QStringList valores;
    static const QRegularExpression valor(QStringLiteral("=\\s*('((?:[^']|'')*)'|[-0-9.]+|NULL)"));
    auto achados = valor.globalMatch(texto.mid(inicio));
    while (achados.hasNext()) {
        const QRegularExpressionMatch achado = achados.next();
        valores << (achado.captured(2).isEmpty() ? achado.captured(1) : achado.captured(2)).trimmed();
    }
    return valores.join(QStringLiteral(", "));
}

struct ChaveConhecida {
    const char* indice;
    const char* mensagem; // %1: the key's value as stored
};

// The unique keys a person can meet: what already exists, in the terms of the screens.
constexpr ChaveConhecida ChavesConhecidas[] = {
    {"UN_NOTAS_CHAVE_NFE", "Já existe outra nota com a chave de acesso %1."},
    {"UN_CTC_CHAVE", "Já existe um conhecimento de transporte com a chave de acesso %1."},
    {"UN_APURACAO_MES", "A apuração deste mês já existe."},
    {"IDX_CENTRO_CUSTO", "Já existe um centro de custo com o código %1."},
    {"UN_MATERIAIS_MAT_ID", "Já existe um produto com o código %1."},
    {"IDX_MATERIAIS_SALDO", "O saldo deste produto neste estoque já existe."},
    {"IDX_INDUS_PROCESSO", "Este produto já está neste processo de industrialização."},
    {"IDX_TXT_TEXTO", "Este texto já está cadastrado."},
    {"UN_INVENTARIO_ITEM", "Este produto já está no inventário deste mês."},
    {"SPED_0450_TXT", "Esta informação complementar já está cadastrada."},
    {"UN_NOTAS_C101", "Esta nota já tem a partilha do ICMS gravada."},
    {"UN_NOTAS_DEST", "Esta nota já tem o destinatário gravado."},
    {"UN_USUARIO_LOGIN", "Esse Login já pertence a outro usuário."},
    {"UN_USUARIO_UNIDADE", "Essa unidade já pertence ao usuário."},
    {"UN_TRANSP_T_NOME", "Essa transportadora já existe na lista."},
    {"UN_TRANSP_MOT_NOME", "Esse motorista já existe na lista."},
    {"UN_TRANSP_VEI_PLACA", "Essa placa já existe na lista."},
    {"UN_GRUPO_MATERIAL_NOME", "Registro repetido."},
    {"UN_FPTIPO_DESCRICAO", "Registro repetido."},
    {"UN_UNIDADE_M_NOME", "Registro repetido."},
    {"UN_SPED_0200_SERV_DESCR", "Registro repetido."},
    {"UN_ITEMPM_COMPONENTE", "Este componente já está nesta versão da estrutura."},
    {"UN_SPED_A100_NUMERO", "Existe outra nota lançada com esse número."},
    {"UN_NS_FAB_SERIE", "Esse número de série de fabricante já existe para o produto."},
    {"UN_NS_LOTE", "O NS %1 já foi definido."},
    {"UN_ITEMNS_ETIQUETA", "Essa etiqueta já está gravada nesse ítem."},
    {"UN_SPED_F100_ALUGUEL_MES", "Esse aluguel já está lançado nesse mês (%1)."},
};

const ChaveConhecida* ChaveDoErro(const QString& texto) {
    const QString indice = NomeApos(texto, QStringLiteral("unique index"));
    for (const ChaveConhecida& chave : ChavesConhecidas)
        if (indice.compare(QLatin1String(chave.indice), Qt::CaseInsensitive) == 0) return &chave;
    return nullptr;
}

// What the engine refused a value for, when a person typed or imported it; empty when it is none of these.
QString ValorRecusado(const QSqlError& erro) {
    const QString texto = TextoDoMotor(erro);
    // The database's own guard of a closed month names the month it refused.
    static const QRegularExpression fechado(
        QStringLiteral("PERIODO_FISCAL_FECHADO (\\d{2}/\\d{4})( EM FECHAMENTO( \\d{1,2}/\\d{4})?)?"));
    if (const QRegularExpressionMatch mes = fechado.match(texto); mes.hasMatch()) {
        // Only a closing's mark holds the month: a closing running now, or one that died midway. The
        // guard names the closing's month (a guard of an older structure, the month written).
        if (mes.hasCaptured(2)) {
            const QString fechamento = mes.captured(3).trimmed();
            return MensagemPeriodoEmFechamento(
                mes.captured(1), fechamento.isEmpty() ? mes.captured(1) : fechamento.rightJustified(7, u'0'));
        }
        return MensagemPeriodoFiscalFechado(mes.captured(1));
    }
    // The engine's general text for both: the detail after it tells which.
    if (texto.contains(QLatin1String("string right truncation")))
        return QStringLiteral("Texto mais longo do que o campo comporta. Nada foi gravado.");
    if (texto.contains(QLatin1String("Cannot transliterate")) ||
        texto.contains(QLatin1String("Malformed string")))
        return QStringLiteral("Texto com um caractere que o banco de dados não aceita. Nada foi gravado.");
    // "numeric overflow" is in the general text of every arithmetic failure (a division by zero too).
    if (texto.contains(QLatin1String("out of range")) || texto.contains(QLatin1String("Integer overflow")))
        return QStringLiteral("Valor numérico acima do que o campo comporta. Nada foi gravado.");
    if (texto.contains(QLatin1String("validation error for column")) &&
        texto.contains(QLatin1String("*** null ***"))) {
        // "TABLE"."COLUMN", or the column alone.
        static const QRegularExpression coluna(
            QStringLiteral("validation error for column\\s*(?:\"[^\"]+\"\\.)?\"([^\"]+)\""));
        return QStringLiteral("O campo %1 não pode ficar vazio. Nada foi gravado.")
            .arg(coluna.match(texto).captured(1));
    }
    if (texto.contains(QLatin1String("violation of FOREIGN KEY"))) {
        const QString tabela = NomeApos(texto, QStringLiteral("on table"));
        if (texto.contains(QLatin1String("references are present")))
            return QStringLiteral(
                       "O registro não pode ser apagado nem ter a chave mudada: há registros em %1 "
                       "ligados a ele. Nada foi gravado.")
                .arg(tabela);
        return QStringLiteral(
            "O registro a que este se liga não existe mais (foi apagado em outra estação?). "
            "Nada foi gravado.");
    }
    return {};
}

// An answer nothing here knows: the engine's words and the statement, for whoever supports the system.
QString MensagemDetalhada(const QSqlError& erro, const QString& comando) {
    QString texto = erro.databaseText();
    if (texto.isEmpty()) texto = erro.driverText();
    // A closed connection fails without any text of the driver's.
    if (texto.isEmpty()) texto = QStringLiteral("Conexão com o banco de dados fechada");
    return QStringLiteral("QSqlError -> Erro gerado, com a seguinte mensagem:\r\r\"") +
           RemoveCaracteresEspeciais(texto) + QStringLiteral("\"\r\rComando SQL não executado:\r\r\"") +
           comando + '"';
}

} // namespace

namespace {

// A conflict met by the database's guard of the closed months is the month's closing on another
// workstation, not a row of the document.
QString MensagemConflito(const QSqlError& erro) {
    if (TextoDoMotor(erro).contains(QLatin1String("PERIODO_FISCAL_CONFERE"), Qt::CaseInsensitive))
        return QStringLiteral("O período fiscal deste documento está sendo fechado em outra estação neste "
                              "momento. Nada foi gravado.");
    return MsgRegistroAlteradoOutraEstacao;
}

} // namespace

QString MensagemPeriodoFiscalFechado(const QString& mesAno) {
    return QStringLiteral("O período fiscal de %1 está fechado. Nada foi gravado.").arg(mesAno);
}

QString MensagemPeriodoEmFechamento(const QString& mesAno, const QString& mesFechamento) {
    return QStringLiteral(
               "O período fiscal de %1 está sendo fechado pela apuração de %2, ainda não gravada. Se "
               "nenhuma estação está gerando essa apuração, o fechamento foi interrompido: "
               "termine-o com \"Recalcular Mês\" de %2 na tela da Apuração. Nada foi gravado.")
        .arg(mesAno, mesFechamento);
}

QString MensagemFechamentoInterrompido(const QString& mesFechamento, const QString& inicio,
                                       bool interrompido) {
    if (interrompido)
        return QStringLiteral(
                   "O fechamento do período fiscal de %1, começado em %2, foi interrompido antes de "
                   "gravar a apuração: o mês está fechado sem apuração e recusa qualquer gravação. "
                   "Termine-o com \"Recalcular Mês\" de %1 na tela da Apuração.")
            .arg(mesFechamento, inicio);
    return QStringLiteral(
               "O período fiscal de %1 está sendo fechado desde %2, e a sua apuração ainda não foi "
               "gravada. Se nenhuma estação está gerando essa apuração, o fechamento foi "
               "interrompido: termine-o com \"Recalcular Mês\" de %1 na tela da Apuração.")
        .arg(mesFechamento, inicio);
}

bool ChaveRepetida(const QSqlError& erro) {
    return erro.nativeErrorCode() == QLatin1String("-803") ||
           Contem(erro, "violation of PRIMARY or UNIQUE KEY") ||
           Contem(erro, "attempt to store duplicate value");
}

bool ConflitoEntreEstacoes(const QSqlError& erro) {
    // The engine's SQLCODE for deadlocks and update conflicts alike; a statement run outside Qt's driver
    // comes back with the text alone.
    return erro.nativeErrorCode() == QLatin1String("-913") ||
           Contem(erro, "update conflicts with concurrent update") || Contem(erro, "deadlock") ||
           Contem(erro, "lock conflict on no wait transaction");
}

bool ErroDeConexaoPerdida(const QSqlError& erro) {
    static const char* const sinais[] = {
        "Error reading data from the connection",
        "Error writing data to the connection",
        "Unable to complete network request",
        "connection shutdown",
        "Connection lost to database",
        "connection lost",
    };
    for (const char* sinal : sinais)
        if (Contem(erro, sinal)) return true;
    return false;
}

QString MensagemChaveConhecida(const QString& indice, const QString& valor) {
    for (const ChaveConhecida& chave : ChavesConhecidas)
        if (indice.compare(QLatin1String(chave.indice), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(chave.mensagem).arg(valor) + QStringLiteral(" Nada foi gravado.");
    return {};
}

QString MensagemChaveRepetida(const QSqlError& erro) {
    if (!ChaveRepetida(erro)) return {};
    const QString texto = TextoDoMotor(erro);
    const QString valores = ValoresDaChave(texto);
    if (const ChaveConhecida* chave = ChaveDoErro(texto))
        return MensagemChaveConhecida(QLatin1String(chave->indice), valores);
    QString tabela = NomeApos(texto, QStringLiteral("on table"));
    if (tabela.isEmpty()) tabela = NomeApos(texto, QStringLiteral("unique index"));
    return QStringLiteral("Já existe em %1 um registro com a mesma chave%2. Nada foi gravado.")
        .arg(tabela, valores.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(valores));
}

QString MensagemErroSQL(const QSqlError& erro, const QString& comando) {
    ConfereConexaoSessao(erro);
    // A change of structure that the rows refuse (a key added over repeated or orphan rows): the engine's
    // words name what to mend, for whoever keeps the database.
    static const QRegularExpression estrutura(QStringLiteral("^\\s*(alter|create|drop|recreate)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (estrutura.match(comando).hasMatch()) return MensagemDetalhada(erro, comando);
    if (ChaveRepetida(erro)) {
        const QString texto = TextoDoMotor(erro);
        // A new row's key from a counter: another workstation's at the same moment.
        if (!ChaveDoErro(texto) && comando.trimmed().startsWith(QLatin1String("insert"), Qt::CaseInsensitive))
            return MsgChaveRepetida;
        return MensagemChaveRepetida(erro);
    }
    if (ConflitoEntreEstacoes(erro)) return MensagemConflito(erro);
    const QString recusado = ValorRecusado(erro);
    if (!recusado.isEmpty()) return recusado;
    return MensagemDetalhada(erro, comando);
}

QString CausaErroLote(const QSqlError& erro, const QString& comando) {
    const bool conhecida =
        ChaveRepetida(erro) || ConflitoEntreEstacoes(erro) || !ValorRecusado(erro).isEmpty();
    if (conhecida) return MensagemErroSQL(erro, comando);
    QString texto = erro.databaseText();
    if (texto.isEmpty()) texto = erro.driverText();
    if (texto.trimmed().isEmpty()) return {};
    return QStringLiteral("O banco de dados recusou com a mensagem: \"") +
           RemoveCaracteresEspeciais(texto).trimmed() + u'"';
}

QString MensagemErroConsulta(const QSqlError& erro) {
    ConfereConexaoSessao(erro);
    if (ConflitoEntreEstacoes(erro)) return MensagemConflito(erro);
    const QString recusado = ValorRecusado(erro);
    if (!recusado.isEmpty()) return recusado;
    if (!erro.databaseText().isEmpty()) return erro.databaseText();
    if (!erro.driverText().isEmpty()) return erro.driverText();
    return QStringLiteral("Conexão com o banco de dados fechada.");
}

QString MsgArquivoBancoJaExiste(const QString& caminho) {
    return QStringLiteral("O arquivo do banco de dados já existe (") + caminho +
           QStringLiteral(
               "): nada foi criado nem mudado nele. Para criar um banco novo nesse caminho, mova ou "
               "apague antes o arquivo (se for um banco em uso, faça antes uma cópia dele), ou dê "
               "outro caminho.");
}

QString MensagemArquivoBanco(const QString& texto) {
    const auto tem = [&texto](const char* sinal) {
        return texto.contains(QLatin1String(sinal), Qt::CaseInsensitive);
    };
    // The file and the host as the engine quotes them.
    static const QRegularExpression arquivo(QStringLiteral("operation for file \"([^\"]*)\""));
    static const QRegularExpression maquina(QStringLiteral("request to host \"([^\"]*)\""));
    const QString nome = arquivo.match(texto).captured(1);
    const QString qual = nome.isEmpty() ? QString() : QStringLiteral(" (") + nome + u')';
    if (tem("open O_CREAT")) {
        if (tem("File exists")) return MsgArquivoBancoJaExiste(nome);
        if (tem("No such file or directory"))
            return QStringLiteral("A pasta do banco de dados não existe") + qual +
                   QStringLiteral(": crie-a antes.");
        if (tem("Permission denied"))
            return QStringLiteral("Sem permissão para criar o arquivo do banco de dados") + qual +
                   QStringLiteral(": quem cria o arquivo (o usuário do programa, ou o firebird no servidor) "
                                  "precisa poder gravar na pasta.");
    }
    // The system's own refusals of the file, as the engine quotes them (in English, whatever the machine).
    static const struct {
        const char* texto;
        int erro;
    } recusas[] = {{"Read-only file system", EROFS},       {"Disk quota exceeded", EDQUOT},
                   {"Not a directory", ENOTDIR},           {"File name too long", ENAMETOOLONG},
                   {"Too many levels of symbolic", ELOOP}, {"Is a directory", EISDIR}};
    if (!nome.isEmpty())
        for (const auto& r : recusas)
            if (tem(r.texto))
                return (tem("open O_CREAT")
                            ? QStringLiteral("Não foi possível criar o arquivo do banco de dados")
                            : QStringLiteral("Não foi possível abrir o arquivo do banco de dados")) +
                       qual + QStringLiteral(": ") + plataforma::CausaErroArquivo(r.erro);
    if (tem("No such file or directory") && !nome.isEmpty())
        return QStringLiteral("O arquivo do banco de dados não existe") + qual + u'.';
    if (tem("Permission denied") && !nome.isEmpty())
        return QStringLiteral("Sem permissão para abrir o arquivo do banco de dados") + qual +
               QStringLiteral(
                   ": quem o abre (o usuário do programa, ou o firebird no servidor) precisa poder "
                   "ler e gravar nele e na pasta dele.");
    if (tem("is not a valid database"))
        return QStringLiteral("O arquivo não é um banco de dados do Firebird: ") + texto.section(u' ', 1, 1) +
               u'.';
    if (tem("No space left on device"))
        return QStringLiteral("Não há espaço no disco do banco de dados") + qual + u'.';
    if (tem("Unable to complete network request to host"))
        return QStringLiteral("O servidor do banco de dados \"") + maquina.match(texto).captured(1) +
               QStringLiteral("\" não atende: veja se o serviço do Firebird está rodando nele e se esta "
                              "estação o alcança pela rede e pela porta.");
    return {};
}

QString MensagemUmRegistroDivergente(int linhas, int colunas) {
    if (colunas != 2)
        return QStringLiteral("A leitura do banco de dados trouxe %1 onde eram esperadas 2 colunas. Nada foi "
                              "lido.")
            .arg(colunas == 1 ? QStringLiteral("1 coluna") : QStringLiteral("%1 colunas").arg(colunas));
    if (linhas == 0)
        return QStringLiteral("O registro procurado não foi encontrado no banco de dados: pode ter sido "
                              "apagado em outra estação. Nada foi lido.");
    return QStringLiteral("O banco de dados tem mais de um registro onde só um era esperado. Nada foi lido.");
}

QString MensagemErroAbertura(const QSqlError& erro, const QString& banco) {
    const QString texto = TextoDoMotor(erro);
    if (texto.contains(QLatin1String("user name and password are not defined"), Qt::CaseInsensitive))
        return MsgSenhaBancoDifere;
    if (const QString arquivo = MensagemArquivoBanco(texto); !arquivo.isEmpty()) return arquivo;
    QString detalhe = erro.databaseText().isEmpty() ? erro.text() : erro.databaseText();
    if (detalhe.trimmed().isEmpty())
        return QStringLiteral("Não foi possível abrir o banco de dados ") + banco;
    return detalhe;
}

QString MotivoRecusaEstrutura(const QString& erroMotor, const QString& tabela, const QString& coluna) {
    const QSqlError erro(QString(), erroMotor, QSqlError::StatementError);
    QString porque;
    static const QRegularExpression gatilho(QStringLiteral("At trigger '([^']+)'"));
    if (const QRegularExpressionMatch m = gatilho.match(erroMotor); m.hasMatch())
        porque = QStringLiteral("o gatilho ") + m.captured(1).trimmed() +
                 QStringLiteral(" do banco de dados não deixou");
    else if (ConflitoEntreEstacoes(erro))
        porque = QStringLiteral("outra estação alterava as mesmas linhas ao mesmo tempo");
    else if (ChaveRepetida(erro))
        porque = QStringLiteral("há linhas repetidas onde a chave pede uma só");
    else
        porque = QStringLiteral("o banco de dados recusou a gravação");
    if (coluna.isEmpty())
        return QStringLiteral("as linhas da tabela ") + tabela +
               QStringLiteral(" não puderam ser gravadas: ") + porque + u'.';
    return QStringLiteral("a coluna ") + coluna + QStringLiteral(" da tabela ") + tabela +
           QStringLiteral(" não pôde ser gravada: ") + porque + u'.';
}

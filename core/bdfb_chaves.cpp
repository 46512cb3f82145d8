// Sequences and foreign keys of the gateway.
#include "core/bdfb.h"
#include "core/bdfb_interno.h"
#include "core/criabanco.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/retrato_catalogo.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/transacao_firebird.h"

#include <QSqlQuery>

#include <limits>

namespace {

bool SequenciaExiste(TBdfb& bd, const QString& sequencia) {
    if (RetratoCatalogo* retrato = RetratoCatalogo::De(&bd))
        return retrato->SequenciaExiste(RemoveAspas(sequencia));
    return bd.SelectUmValor(QStringLiteral("SELECT COUNT(*)FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME=") +
                            TextoSQL(sequencia)) != QLatin1String("0");
}

} // namespace

void TBdfb::CriaGenerator(const QString& nome, int valor) {
    const QString sequencia = Apara(nome).toUpper();
    if (SequenciaExiste(*this, sequencia)) return;
    ExecSQL(QStringLiteral("CREATE SEQUENCE ") + sequencia);
    SetGenerator(sequencia, valor);
}

void TBdfb::CriaGenerator(const QString& tabela, const QString& campo) {
    const QString sequencia = NomeGeradorChave(tabela, campo);
    // Past the 32-bit limit the next key would wrap: the sequence starts over.
    int maior = MaiorChave(tabela, campo);
    if (maior >= std::numeric_limits<int>::max()) maior = 0;
    if (!SequenciaExiste(*this, sequencia)) {
        CriaGenerator(sequencia, maior);
        return;
    }
    // Raised on every run: rows an older client numbered itself must not be drawn again.
    if (GetGenerator(sequencia, false) < maior) SetGenerator(sequencia, maior);
}

namespace {

// A key read as MaiorChave reads it: 0 when empty or past the 32-bit limit, where it would wrap.
int MaiorLido(const QVariant& valor) {
    bool inteiro = false;
    const int maior = TextoDoValor(valor).trimmed().toInt(&inteiro);
    return !inteiro || maior >= std::numeric_limits<int>::max() ? 0 : maior;
}

} // namespace

void TBdfb::CriaGeradores(const std::vector<std::pair<QString, QString>>& chaves) {
    // Every start pays this: two statements per table would cost more than the rest of the upkeep.
    QStringList colunas;
    std::vector<std::size_t> lidas;
    for (std::size_t i = 0; i < chaves.size(); ++i) {
        const auto& [tabela, campo] = chaves[i];
        const QString sequencia = NomeGeradorChave(tabela, campo);
        if (!SequenciaExiste(*this, sequencia)) continue;
        colunas << QStringLiteral("(select max(") + campo + QStringLiteral(")from ") + tabela + u')'
                << QStringLiteral("gen_id(") + sequencia + QStringLiteral(",0)");
        lidas.push_back(i);
    }
    std::vector<bool> feitas(chaves.size(), false);
    if (!lidas.empty()) {
        LeiturasJuntas::AntesDeLer(*this);
        const QString comando =
            QStringLiteral("select ") + colunas.join(u',') + QStringLiteral(" from rdb$database");
        Registra(QStringLiteral("SelectUmValor"), LinhasDoComando(comando));
        QSqlQuery consulta(FDCon);
        consulta.setForwardOnly(true);
        // Any failure (a table not made yet) leaves every sequence to the one-by-one way, which says why.
        if (consulta.exec(comando) && consulta.next()) {
            for (std::size_t k = 0; k < lidas.size(); ++k) {
                const auto& [tabela, campo] = chaves[lidas[k]];
                bool inteiro = false;
                const int atual = TextoDoValor(consulta.value(int(2 * k + 1))).trimmed().toInt(&inteiro);
                if (!inteiro) continue;
                // Raised on every run: rows an older client numbered itself must not be drawn again.
                const int maior = MaiorLido(consulta.value(int(2 * k)));
                if (atual < maior) SetGenerator(NomeGeradorChave(tabela, campo), maior);
                feitas[lidas[k]] = true;
            }
        }
    }
    for (std::size_t i = 0; i < chaves.size(); ++i)
        if (!feitas[i]) CriaGenerator(chaves[i].first, chaves[i].second);
}

void TBdfb::SetGenerator(const QString& nome, int valor) {
    ExecSQL(QStringLiteral("ALTER SEQUENCE ") + nome + QStringLiteral(" RESTART WITH ") +
            QString::number(valor));
}

int TBdfb::GetGenerator(const QString& nome, bool incrementa) {
    const QString valor =
        SelectUmValor_nao_atualiza_ocio(QStringLiteral("SELECT GEN_ID(") + nome + u',' +
                                        (incrementa ? u'1' : u'0') + QStringLiteral(")FROM RDB$DATABASE"));
    bool numero = false;
    const int lido = valor.toInt(&numero);
    // The gateway has shown why; a made-up number would end up as a note number.
    if (!numero) throw ErroBanco(QStringLiteral("Não foi possível ler o gerador ") + nome + u'.');
    return lido;
}

bool TBdfb::Checa_Foreign_Key(const QString& TABELA, const QString& campo) {
    if (RetratoCatalogo* retrato = RetratoCatalogo::De(this)) return retrato->ChaveEstrangeira(TABELA, campo);
    return SelectUmValor(QStringLiteral("select count(*)from rdb$relation_constraints r join "
                                        "rdb$index_segments i on(r.rdb$index_name=i.rdb$index_name)"
                                        "where(r.rdb$relation_name=") +
                         Aspas(TABELA) +
                         QStringLiteral(")and(r.rdb$constraint_type=\"FOREIGN KEY\")and(i.rdb$field_name=") +
                         Aspas(campo) + u')') != QLatin1String("0");
}

void TBdfb::Cria_Foreign_Key(const QString& TABELA, const QString& campo, const QString& tabela_m,
                             const QString& campo_m, bool cascade_update, bool cascade_delete,
                             bool not_null) {
    const QString tabela = Apara(TABELA).toUpper();
    const QString coluna = Apara(campo).toUpper();

    // Also on an existing key, so the column follows the key table whatever its definition says.
    if (not_null)
        Ativa_Not_Null(tabela, coluna);
    else
        Desativa_Not_Null(tabela, coluna);

    if (Checa_Foreign_Key(tabela, coluna)) return;

    QString acoes;
    if (cascade_update) acoes += QStringLiteral("ON UPDATE CASCADE ");
    if (cascade_delete) acoes += QStringLiteral("ON DELETE CASCADE ");
    const QString resto = QStringLiteral(" FOREIGN KEY(") + coluna + QStringLiteral(")REFERENCES ") +
                          tabela_m + u'(' + campo_m + u')' + acoes;
    const QString inicio = QStringLiteral("ALTER TABLE ") + tabela + QStringLiteral(" ADD CONSTRAINT FK_");
    const int largura = 27 - static_cast<int>(coluna.size());
    // As ExecSQL does, but without throwing: the message is shown and the run goes on.
    const auto executa = [this](const QString& con) {
        AtualizaOcio();
        const QString comando = ConverteAspas(con);
        RetratoCatalogo::Alterado(this);
        Registra(QStringLiteral("ExecSQL"), LinhasDoComando(comando));
        QString erro;
        if (ExecutaTransacaoFirebird(FDCon, {comando}, erro) < 0) return true;
        MostraMensagem(MensagemErroSQL(QSqlError(QString(), erro, QSqlError::StatementError), comando));
        return false;
    };

    if (executa(inicio + CortaTexto(tabela, largura) + u'_' + coluna + resto)) return;
    // Two long table names may cut to the same name.
    if (executa(inicio + CortaTexto(tabela, largura - 1) + QStringLiteral("__") + coluna + resto)) return;

    const QString filtro = (not_null ? QString() : coluna + QStringLiteral(" is not null and ")) + coluna +
                           QStringLiteral(" not in(select ") + campo_m + QStringLiteral(" from ") + tabela_m +
                           u')';
    const QString orfaos =
        SelectUmValor(QStringLiteral("select count(*)from ") + tabela + QStringLiteral(" where ") + filtro);
    const QString detalhe = orfaos != QLatin1String("0")
                                ? QStringLiteral("\r\rContate o suporte do sistema.\r\rselect * from ") +
                                      tabela + QStringLiteral(" where ") + filtro
                                : QStringLiteral("\r\rA tabela está bloqueada.");
    MostraMensagem(QStringLiteral("Não foi possível criar chave estrangeira.\r\r") + tabela + u'(' + coluna +
                   QStringLiteral(")   -->>  ") + tabela_m + u'(' + campo_m + u')' + detalhe);
}

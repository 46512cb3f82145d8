// The gateway's structure operations: the column catalogue, creating a table from its definition and
// bringing an existing table to it. Firebird 3 forbids writing the system tables, so NOT NULL and
// widths are changed with ALTER TABLE, and widths are compared in characters.
#include "core/bdfb.h"

#include "core/aborta.h"
#include "core/bdfb_interno.h"
#include "core/dialogos.h"
#include "core/resposta_motor.h"
#include "core/retrato_catalogo.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/varglobal.h"

#include <QSqlRecord>

namespace {

constexpr int TipoSmallint = 7;
constexpr int TipoInteger = 8;
constexpr int TipoBigint = 16;
constexpr int TipoChar = 14;
constexpr int TipoDouble = 27;
constexpr int TipoVarchar = 37;

// Shown only when the upkeep reports its work; an ordinary start stays silent.
void Informa(const QString& texto) {
    if (MensagensInformativas()) MostraMensagem(texto);
}

bool EhNaoNulo(const TEstruturaTabela& tab, const QString& campo) {
    return campo.compare(tab.CHAVE, Qt::CaseInsensitive) == 0 ||
           tab.NOTNULL.contains(campo, Qt::CaseInsensitive);
}

// For the statements whose failure the upkeep goes past once the gateway has shown it.
template <typename Comando> void IgnoraFalha(Comando comando) {
    try {
        comando();
    } catch (const AbortaSilencioso&) {
    }
}

// "1" when the column or its domain is NOT NULL, "0" when neither, empty when there is no such column.
QString ConsultaNaoNulo(const QString& TABELA, const QString& campo) {
    return QStringLiteral(
               "select iif((a.RDB$NULL_FLAG=1)or(b.RDB$NULL_FLAG=1),1,0) from RDB$RELATION_FIELDS "
               "a join RDB$FIELDS b on(b.RDB$FIELD_NAME=a.RDB$FIELD_SOURCE) where(a.RDB$FIELD_NAME=") +
           Aspas(campo.toUpper()) + QStringLiteral(")and(a.RDB$RELATION_NAME=") + Aspas(TABELA.toUpper()) +
           ')';
}

// ConsultaNaoNulo's answer, from the snapshot while one is in force.
QString NaoNulo(TBdfb& bd, const QString& TABELA, const QString& campo) {
    RetratoCatalogo* retrato = RetratoCatalogo::De(&bd);
    if (!retrato) return bd.SelectUmValor(ConsultaNaoNulo(TABELA, campo));
    const RetratoCatalogo::Coluna* c = retrato->BuscaColuna(TABELA.toUpper(), campo.toUpper());
    if (!c) return {};
    return c->naoNulaPropria || c->naoNulaDominio ? QStringLiteral("1") : QStringLiteral("0");
}

// The table's column names as the connection lists them, without surrounding double quotes.
QStringList CamposDaTabela(const TBdfb& bd, const QSqlDatabase& conexao, const QString& TABELA) {
    if (RetratoCatalogo* retrato = RetratoCatalogo::De(&bd)) return retrato->Colunas(TABELA.toUpper());
    QStringList campos;
    const QSqlRecord registro = conexao.record(TABELA);
    for (int i = 0; i < registro.count(); ++i) {
        QString nome = registro.fieldName(i);
        if (nome.startsWith('"')) nome[0] = ' ';
        if (nome.endsWith('"')) nome[nome.size() - 1] = ' ';
        campos << Apara(nome);
    }
    return campos;
}

// The first catalogue row of the column, -1 when there is none.
qsizetype PosicaoNoCatalogo(const QStringList& tabelas, const QStringList& campos, const QString& TABELA,
                            const QString& campo) {
    const QString t = TABELA.toUpper(), c = campo.toUpper();
    for (qsizetype i = 0; i < tabelas.size(); ++i)
        if (tabelas[i] == t && campos[i] == c) return i;
    return -1;
}

// The upkeep's own table: its marks of back-fills owed.
const QString TabelaPassos = QStringLiteral("ESTRUTURA_PASSO");

QString MarcaPreenchimento(const QString& TABELA, const QString& campo) {
    return QStringLiteral("PREENCHE ") + TABELA.toUpper() + u'.' + campo.toUpper();
}

} // namespace

QString TBdfb::ComandoCriaTabela(const TEstruturaTabela& tab) {
    const bool temChave = !Apara(tab.CHAVE).isEmpty();
    QString comando = QStringLiteral("CREATE TABLE ") + tab.TABELA + QStringLiteral("(\r");
    for (qsizetype i = 0; i < tab.CAMPOS.size(); ++i) {
        const bool ultimaSemChave = !temChave && i == tab.CAMPOS.size() - 1;
        comando += tab.CAMPOS[i] + ' ' + tab.TIPOS.value(i) +
                   (EhNaoNulo(tab, tab.CAMPOS[i]) ? QStringLiteral(" NOT NULL") : QString()) +
                   (ultimaSemChave ? QStringLiteral(" ") : QStringLiteral(", ")) + '\r';
    }
    if (temChave) comando += QStringLiteral(" PRIMARY KEY(") + tab.CHAVE + QStringLiteral(")\r");
    comando += QStringLiteral(");");
    return comando;
}

void TBdfb::CriarTabela(const TEstruturaTabela& tab) {
    ExecSQL(ComandoCriaTabela(tab));
    Informa(QStringLiteral("Banco de Dados Atualizado Automaticamente: \r\r") + tab.TABELA);
}

void TBdfb::ConferirEstrutura(const TEstruturaTabela& tab) {
    const QString& T = tab.TABELA;
    QStringList naTabela = CamposDaTabela(*this, FDCon, T);
    QStringList definidos = tab.CAMPOS;
    naTabela.sort();
    definidos.sort();

    // Only a table whose column names differ gets columns added or converted.
    if (naTabela != definidos) {
        for (qsizetype j = 0; j < tab.CAMPOS.size(); ++j) {
            const QString& campo = tab.CAMPOS[j];
            const QString tipo = tab.TIPOS.value(j);
            if (!naTabela.contains(campo)) {
                // The column and its back-fill are two commits: the mark, written first, outlives a run
                // killed between them and goes with the fill.
                const bool marca = !tab.VALOR.value(j).isEmpty() &&
                                   checa_campo_existe(TabelaPassos, QStringLiteral("EP_PASSO"));
                if (marca)
                    ExecSQL(
                        QStringLiteral("insert into ESTRUTURA_PASSO(EP_PASSO)select ") +
                        Aspas(MarcaPreenchimento(T, campo)) +
                        QStringLiteral(" from rdb$database where not exists(select 1 from ESTRUTURA_PASSO "
                                       "where EP_PASSO=") +
                        Aspas(MarcaPreenchimento(T, campo)) + u')');
                ExecSQL(QStringLiteral("alter table ") + T + QStringLiteral(" add ") + campo + ' ' + tipo);
                if (marca)
                    PreencheColunaMarcada(T, campo, tab.VALOR[j]);
                else if (!tab.VALOR.value(j).isEmpty())
                    ExecSQL(QStringLiteral("update ") + T + QStringLiteral(" set ") + campo + '=' +
                            Aspas(tab.VALOR[j]));
                Informa(QStringLiteral("Banco de Dados Atualizado Automaticamente:\r") + T + ' ' + campo);
            } else if (tipo == QLatin1String("MOEDA") &&
                       Carrega_Campos_Dominio(T, campo) != QLatin1String("MOEDA") &&
                       Carrega_Campos_Tipo(T, campo) == TipoDouble) {
                ConverteParaMoeda(T, campo, tab.VALOR.value(j));
            }
        }
        if (MensagensInformativas()) {
            const bool limpa = ParamStr(2) == QLatin1String("LIMPA");
            for (const QString& campo : naTabela) {
                if (definidos.contains(campo)) continue;
                const QString texto = QStringLiteral("Campo a mais: \r") + T + QStringLiteral(" -> ") + campo;
                if (!limpa)
                    MostraMensagem(texto);
                else if (PerguntaSN(texto + QStringLiteral("\r\rDeseja apaga-lo?"), FocoNao))
                    ExecSQL(QStringLiteral("alter table ") + T + QStringLiteral(" drop ") + campo);
            }
        }
    }

    // What a run killed between a column and its back-fill left owed.
    for (qsizetype j = 0; j < tab.CAMPOS.size(); ++j)
        if (PreenchimentosPendentes.contains(MarcaPreenchimento(T, tab.CAMPOS[j])) &&
            checa_campo_existe(T, tab.CAMPOS[j]))
            PreencheColunaMarcada(T, tab.CAMPOS[j], tab.VALOR.value(j));

    // Widths and NOT NULL are looked at on every run; both only ever grow stricter.
    for (qsizetype j = 0; j < tab.CAMPOS.size(); ++j) {
        checa_tamanho_campo_texto(T, tab.CAMPOS[j], tab.TIPOS.value(j));
        checa_campo_fracionario(T, tab.CAMPOS[j], tab.TIPOS.value(j));
        const QString& nome = definidos[j];
        if (EhNaoNulo(tab, nome)) AtivaNaoNulo(T, nome, tab.VALOR.value(tab.CAMPOS.indexOf(nome)));
    }

    if (!Apara(tab.CHAVE).isEmpty() && !Checa_Primary_Key(T, tab.CHAVE)) {
        AtivaNaoNulo(T, tab.CHAVE, tab.VALOR.value(tab.CAMPOS.indexOf(tab.CHAVE)));
        IgnoraFalha([&] {
            ExecSQL(QStringLiteral("alter table ") + T + QStringLiteral(" add CONSTRAINT PK_") + T +
                    QStringLiteral(" PRIMARY KEY(") + tab.CHAVE + ')');
        });
        if (!Checa_Primary_Key(T, tab.CHAVE))
            MostraMensagem(
                QStringLiteral("A tabela \"") + T +
                QStringLiteral("\" encontra-se sem chave primária e o sistema não conseguiu "
                               "criá-la.\r\rEntre em contato com o administrador do banco de dados."));
    }

    // Column order, only when no extra column is in the way.
    QStringList ordem;
    if (RetratoCatalogo* retrato = RetratoCatalogo::De(this))
        ordem = retrato->Colunas(T);
    else
        Consulta_Em_StringList(
            QStringLiteral("select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME=") +
                Aspas(T) + QStringLiteral(" order by RDB$FIELD_POSITION"),
            &ordem);
    const QString textoOrdem = Apara(ordem.join('\r'));
    if (ordem.size() == tab.CAMPOS.size() && textoOrdem != Apara(tab.CAMPOS.join('\r'))) {
        Informa(QStringLiteral("Position Diferente para ") + T + QStringLiteral(": \r\r") + textoOrdem);
        for (qsizetype j = 0; j < tab.CAMPOS.size(); ++j)
            IgnoraFalha([&] {
                ExecSQL(QStringLiteral("alter table ") + T + QStringLiteral(" alter ") + tab.CAMPOS[j] +
                        QStringLiteral(" position ") + QString::number(j + 1));
            });
    }
}

void TBdfb::PreencheColunaMarcada(const QString& TABELA, const QString& campo, const QString& valor) {
    const QString marca = MarcaPreenchimento(TABELA, campo);
    QString erro;
    if (ExecSQLCalado(
            {QStringLiteral("update ") + TABELA + QStringLiteral(" set ") + campo + '=' + Aspas(valor) +
                 QStringLiteral(" where ") + campo + QStringLiteral(" is null"),
             // Gone only with nothing owed any more.
             QStringLiteral("delete from ESTRUTURA_PASSO where EP_PASSO=") + Aspas(marca) +
                 QStringLiteral(" and not exists(select 1 from ") + TABELA + QStringLiteral(" where ") +
                 campo + QStringLiteral(" is null)")},
            // A line another workstation holds refuses the fill at once: the next start tries again.
            erro, true)) {
        PreenchimentosPendentes.removeAll(marca);
        return;
    }
    FaltasEstrutura << MotivoRecusaEstrutura(erro, TABELA, campo);
}

bool TBdfb::checa_tabela_existe(const QString& TABELA) {
    return SelectUmValor(
               QStringLiteral("SELECT COUNT(*)FROM RDB$RELATIONS WHERE RDB$FLAGS=1 and RDB$RELATION_NAME=") +
               TextoSQL(TABELA)) != QLatin1String("0");
}

bool TBdfb::checa_campo_existe(const QString& TABELA, const QString& campo) {
    if (RetratoCatalogo* retrato = RetratoCatalogo::De(this))
        return retrato->BuscaColuna(TABELA.toUpper(), campo.toUpper()) != nullptr;
    return SelectUmValor(QStringLiteral("select count(*)from RDB$RELATION_FIELDS where RDB$RELATION_NAME=") +
                         Aspas(TABELA.toUpper()) + QStringLiteral("and RDB$FIELD_NAME=") +
                         Aspas(campo.toUpper())) != QLatin1String("0");
}

bool TBdfb::Checa_Not_Null(const QString& TABELA, const QString& campo) {
    // A column of a NOT NULL domain (MOEDA) is NOT NULL without a flag of its own.
    return NaoNulo(*this, TABELA, campo) == QLatin1String("1");
}

void TBdfb::Ativa_Not_Null(const QString& TABELA, const QString& campo) {
    AtivaNaoNulo(TABELA, campo, {});
}

void TBdfb::AtivaNaoNulo(const QString& TABELA, const QString& campo, const QString& valor) {
    // Already NOT NULL, or no such column.
    if (NaoNulo(*this, TABELA, campo) != QLatin1String("0")) return;
    if (!PreencheNulos(TABELA, campo, valor)) {
        const QString texto =
            QStringLiteral("Campo com valores nulos não pôde ser definido como NOT NULL:\r") + TABELA +
            QStringLiteral(" -> ") + campo;
        Registra(QStringLiteral("Aviso"), LinhasDoComando(texto));
        Informa(texto);
        return;
    }
    ExecSQL(QStringLiteral("ALTER TABLE ") + TABELA + QStringLiteral(" ALTER ") + campo +
            QStringLiteral(" SET NOT NULL"));
}

bool TBdfb::PreencheNulos(const QString& TABELA, const QString& campo, const QString& valor) {
    if (SelectUmValor(QStringLiteral("select first 1 1 from ") + TABELA + QStringLiteral(" where ") + campo +
                      QStringLiteral(" is null")) != QLatin1String("1"))
        return true;
    if (valor.isEmpty()) return false;
    ExecSQL(QStringLiteral("update ") + TABELA + QStringLiteral(" set ") + campo + '=' + Aspas(valor) +
            QStringLiteral(" where ") + campo + QStringLiteral(" is null"));
    return true;
}

void TBdfb::ConverteParaMoeda(const QString& TABELA, const QString& campo, const QString& valor) {
    // The domain is NOT NULL: the engine refuses the change while the column holds NULLs.
    if (!PreencheNulos(TABELA, campo, valor)) {
        const QString texto =
            QStringLiteral("Campo com valores nulos não pôde ser convertido para MOEDA:\r") + TABELA +
            QStringLiteral(" -> ") + campo;
        Registra(QStringLiteral("Aviso"), LinhasDoComando(texto));
        Informa(texto);
        return;
    }
    ExecSQL(QStringLiteral("alter table ") + TABELA + QStringLiteral(" alter ") + campo +
            QStringLiteral(" type MOEDA"));
}

void TBdfb::Desativa_Not_Null(const QString& TABELA, const QString& campo) {
    // Only the column's own flag can be dropped; a domain's NOT NULL stays.
    if (RetratoCatalogo* retrato = RetratoCatalogo::De(this)) {
        const RetratoCatalogo::Coluna* c = retrato->BuscaColuna(TABELA.toUpper(), campo.toUpper());
        if (!c || !c->naoNulaPropria) return;
    } else if (SelectUmValor(
                   QStringLiteral("select RDB$NULL_FLAG from RDB$RELATION_FIELDS where(RDB$FIELD_NAME=") +
                   Aspas(campo.toUpper()) + QStringLiteral(")and(RDB$RELATION_NAME=") +
                   Aspas(TABELA.toUpper()) + ')') != QLatin1String("1"))
        return;
    ExecSQL(QStringLiteral("ALTER TABLE ") + TABELA + QStringLiteral(" ALTER ") + campo +
            QStringLiteral(" DROP NOT NULL"));
}

bool TBdfb::Checa_Primary_Key(const QString& TABELA, const QString& campo) {
    if (RetratoCatalogo* retrato = RetratoCatalogo::De(this)) return retrato->ChavePrimaria(TABELA, campo);
    return SelectUmValor(
               QStringLiteral("select count(*)from rdb$relation_constraints r join rdb$index_segments i "
                              "on(r.rdb$index_name = i.rdb$index_name) where (r.rdb$relation_name=") +
               Aspas(TABELA) +
               QStringLiteral(")and(r.rdb$constraint_type='PRIMARY KEY')and(i.rdb$field_name = ") +
               Aspas(campo) + ')') != QLatin1String("0");
}

void TBdfb::checa_tamanho_campo_texto(const QString& TABELA, const QString& campo, const QString& tipo) {
    const QString tipo20 = tipo.leftJustified(20, ' ', true).toUpper();
    if (!tipo20.startsWith(QLatin1String("CHAR(")) && !tipo20.startsWith(QLatin1String("VARCHAR("))) return;
    QString digitos;
    for (const QChar c : tipo20)
        if (c.isDigit()) digitos += c;
    const int desejado = digitos.toInt();
    // In characters: a byte length would count a UTF8 column four times over.
    bool numero = false;
    QString lido;
    if (RetratoCatalogo* retrato = RetratoCatalogo::De(this)) {
        // Only CHAR and VARCHAR columns have a width to grow.
        const RetratoCatalogo::Coluna* c = retrato->BuscaColuna(TABELA.toUpper(), campo.toUpper());
        if (c && (c->tipo == TipoChar || c->tipo == TipoVarchar)) lido = c->tamanhoCaracteres;
    } else {
        lido = SelectUmValor(QStringLiteral("select f.rdb$character_length from rdb$relation_fields r join "
                                            "rdb$fields f on f.rdb$field_name = r.rdb$field_source join "
                                            "rdb$types t on f.rdb$field_type = t.rdb$type where "
                                            "(r.rdb$relation_name=") +
                             Aspas(TABELA.toUpper()) + QStringLiteral(")AND(r.rdb$field_name=") +
                             Aspas(campo.toUpper()) +
                             QStringLiteral(")AND ((t.rdb$type_name='VARYING')OR(t.rdb$type_name='TEXT'))"));
    }
    int gravado = lido.toInt(&numero);
    if (!numero) gravado = 0;
    if (gravado == 0 || gravado >= desejado) return;
    IgnoraFalha([&] {
        ExecSQL(QStringLiteral("alter table ") + TABELA + QStringLiteral(" alter ") + campo +
                QStringLiteral(" type ") + Apara(tipo20));
    });
    if (IDEEmExecucao())
        MostraMensagem(QStringLiteral("Tamanho do campo atualizado: ") + TABELA + ' ' + campo + ' ' + tipo20);
}

void TBdfb::checa_campo_fracionario(const QString& TABELA, const QString& campo, const QString& tipo) {
    if (Apara(tipo).compare(QLatin1String("DOUBLE PRECISION"), Qt::CaseInsensitive) != 0) return;
    int gravado = -1;
    if (RetratoCatalogo* retrato = RetratoCatalogo::De(this)) {
        const RetratoCatalogo::Coluna* c = retrato->BuscaColuna(TABELA.toUpper(), campo.toUpper());
        if (c) gravado = c->tipo;
    } else {
        bool numero = false;
        gravado =
            SelectUmValor(QStringLiteral("select f.rdb$field_type from rdb$relation_fields r join rdb$fields "
                                         "f on f.rdb$field_name = r.rdb$field_source where "
                                         "(r.rdb$relation_name=") +
                          Aspas(TABELA.toUpper()) + QStringLiteral(")AND(r.rdb$field_name=") +
                          Aspas(campo.toUpper()) + ')')
                .toInt(&numero);
        if (!numero) gravado = -1;
    }
    if (gravado != TipoSmallint && gravado != TipoInteger && gravado != TipoBigint) return;
    // Every whole number is exact in a double up to 2^53: the stored quantities come over unchanged.
    ExecSQL(QStringLiteral("alter table ") + TABELA + QStringLiteral(" alter ") + campo +
            QStringLiteral(" type DOUBLE PRECISION"));
    Informa(QStringLiteral("Banco de Dados Atualizado Automaticamente:\r") + TABELA + ' ' + campo +
            QStringLiteral(" DOUBLE PRECISION"));
}

void TBdfb::Carrega_Campos() {
    Descarrega_Campos();
    // Text lengths in characters, like the widths of the definitions.
    Consulta_Em_StringList(
        QStringLiteral("select a.RDB$RELATION_NAME,a.RDB$FIELD_NAME,b.RDB$FIELD_TYPE,"
                       "coalesce(b.RDB$CHARACTER_LENGTH,b.RDB$FIELD_LENGTH),b.RDB$FIELD_NAME as DOMINIO from "
                       "RDB$RELATION_FIELDS a,RDB$FIELDS b where a.RDB$FIELD_SOURCE=b.RDB$FIELD_NAME and "
                       "a.RDB$RELATION_NAME not like 'RDB$%' and a.RDB$RELATION_NAME not like'MON$%'"),
        &CatTabela, &CatCampo, &CatTipo, &CatTamanho, &CatDominio);
    CamposCarregados = true;
}

void TBdfb::Descarrega_Campos() {
    CatTabela.clear();
    CatCampo.clear();
    CatTipo.clear();
    CatTamanho.clear();
    CatDominio.clear();
    CamposCarregados = false;
}

int TBdfb::Carrega_Campos_Tipo(const QString& TABELA, const QString& campo) {
    if (!CamposCarregados) Carrega_Campos();
    const qsizetype i = PosicaoNoCatalogo(CatTabela, CatCampo, TABELA, campo);
    return i < 0 ? -1 : CatTipo[i].toInt();
}

int TBdfb::Carrega_Campos_Tamanho(const QString& TABELA, const QString& campo) {
    if (!CamposCarregados) Carrega_Campos();
    const qsizetype i = PosicaoNoCatalogo(CatTabela, CatCampo, TABELA, campo);
    return i < 0 ? -1 : CatTamanho[i].toInt();
}

QString TBdfb::Carrega_Campos_Dominio(const QString& TABELA, const QString& campo) {
    if (!CamposCarregados) Carrega_Campos();
    const qsizetype i = PosicaoNoCatalogo(CatTabela, CatCampo, TABELA, campo);
    return i < 0 ? QString() : CatDominio[i];
}

void TBdfb::Carrega_Campos_Define_Tipo(const QString& TABELA, const QString& campo, int tipo) {
    const qsizetype i = PosicaoNoCatalogo(CatTabela, CatCampo, TABELA, campo);
    if (i >= 0) CatTipo[i] = QString::number(tipo);
}

void TBdfb::Transforma_Campo_Varchar(const QString& TABELA, const QString& campo, bool varrer) {
    if (Carrega_Campos_Tipo(TABELA, campo) != TipoChar) return;
    ExecSQL(QStringLiteral("alter table ") + TABELA + QStringLiteral(" alter ") + campo +
            QStringLiteral(" type varchar(") + QString::number(Carrega_Campos_Tamanho(TABELA, campo)) + ')');
    Carrega_Campos_Define_Tipo(TABELA, campo, TipoVarchar);
}

#include "shell/chaves_indices.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/retrato_catalogo.h"
#include "core/transacao_firebird.h"
#include "core/varglobal.h"

#include <QStringList>

namespace {

// The committed quantity of a product: reservations, open assembly and dismantling batches, reserved
// items of open sale notes and open transfers out of the main stock. Fixed point with four decimals, as
// the quantities are kept: a fractional quantity is neither rounded nor dropped.
const char* const ProcedimentoSaldo =
    R"(CREATE OR ALTER PROCEDURE SALDO_LINHA_MONTAGEM_10(MAT VARCHAR(20))RETURNS(RESULTADO NUMERIC(18,4))
AS
DECLARE VARIABLE R_MONTAGEM NUMERIC(18,4);
DECLARE VARIABLE R_MONTAGEM_NEG NUMERIC(18,4);
DECLARE VARIABLE R_VENDIDO NUMERIC(18,4);
DECLARE VARIABLE R_RESERVA NUMERIC(18,4);
DECLARE VARIABLE R_TI_LOTE NUMERIC(18,4);
BEGIN
  SELECT SUM(I.IRE_QUANT)FROM ITEMRE I JOIN MATERIAIS M ON(M.MAT_PK=I.MAT_PK)
  WHERE M.MAT_ID=:MAT
  INTO :R_RESERVA;

  SELECT -1*SUM(L.LOP_QUANT)FROM LOTEP L
  WHERE L.LOP_SITUACAO IN("A","E")AND L.MAT_ID=:MAT AND L.LOP_QUANT<0
  INTO :R_MONTAGEM_NEG;

  SELECT SUM(I.ILP_QUANT_S+I.ILP_QUANT_R)FROM ITEMLP I JOIN LOTEP L ON(L.LOP_ID=I.LOP_ID)
  WHERE I.MAT_ID=:MAT AND L.LOP_SITUACAO IN("E","A")AND L.LOP_QUANT>0
  INTO :R_MONTAGEM;

  SELECT SUM(I.ITN_QUANT)FROM ITEMNS I JOIN NOTAS N ON(N.NOT_ID=I.NOT_ID)
  WHERE I.MAT_ID=:MAT AND I.ITN_RESERVADO="S" AND N.NOT_SITUACAO="O" AND N.NOT_DH_C IS NULL
    AND N.NOT_ES="S" AND N.EST_ID=1
  INTO :R_VENDIDO;

  SELECT SUM(I.ITI_QUANT)FROM TI_LOTE_ITEM I JOIN TI_LOTE T ON(T.TI_ID=I.TI_ID)
  WHERE I.MAT_ID=:MAT AND T.TI_SITUACAO IN("0","A")AND T.TI_ORIGEM=0
  INTO :R_TI_LOTE;

  IF(R_RESERVA IS NULL)THEN R_RESERVA=0;
  IF(R_MONTAGEM_NEG IS NULL)THEN R_MONTAGEM_NEG=0;
  IF(R_MONTAGEM IS NULL)THEN R_MONTAGEM=0;
  IF(R_VENDIDO IS NULL)THEN R_VENDIDO=0;
  IF(R_TI_LOTE IS NULL)THEN R_TI_LOTE=0;
  RESULTADO=R_RESERVA+R_MONTAGEM+R_MONTAGEM_NEG+R_VENDIDO+R_TI_LOTE;
  SUSPEND;
END)";

// The model, series and number an own note holds ("55/1/124"), null for a note that holds none: a note
// issued here, from its confirmation on, or one brought in from its own authorised XML, which holds its
// number from its import on (the authority holds it already).
#define ZORB_NUMERO_PROPRIO_NOTA                                                                             \
    "IIF(NOT_LAN_EMI=\"E\" AND NOT_NUM>0 AND (NOT_SITUACAO<>\"O\" OR NOT_XML_IMPORTADO=\"S\"),IIF(TRIM("     \
    "COALESCE(NOT_MODELO,\"\"))=\"\",\"55\",TRIM(NOT_MODELO))||\"/\"||COALESCE(NOT_SERIE,0)||\"/\"||CAST("   \
    "NOT_NUM AS BIGINT),NULL)"

// A note's number, drawn inside the confirmation's transaction: a rollback gives it back. The first
// number of a model and series without a counter is 1. A number an own note already holds (one brought in
// from its authorised XML) is passed over, and the counter goes past it.
const char* const ProcedimentoNumero =
    R"(CREATE OR ALTER PROCEDURE PROXIMO_NUMERO_NOTA(MODELO INTEGER, SERIE INTEGER)RETURNS(NUMERO INTEGER)
AS
DECLARE VARIABLE SORTEADO INTEGER;
BEGIN
  UPDATE NOTAS_NUMERACAO SET NNU_ULTIMO=NNU_ULTIMO+1 WHERE NNU_ID=:MODELO*1000+:SERIE
  RETURNING NNU_ULTIMO INTO :NUMERO;
  IF(ROW_COUNT=0)THEN
  BEGIN
    NUMERO=1;
    INSERT INTO NOTAS_NUMERACAO(NNU_ID,NNU_MODELO,NNU_SERIE,NNU_ULTIMO)VALUES(:MODELO*1000+:SERIE,:MODELO,:SERIE,1);
  END
  SORTEADO=NUMERO;
  WHILE(EXISTS(SELECT 1 FROM NOTAS WHERE NOT_NUM=:NUMERO AND )" ZORB_NUMERO_PROPRIO_NOTA
    R"(=:MODELO||"/"||:SERIE||"/"||:NUMERO))DO
    NUMERO=NUMERO+1;
  IF(NUMERO<>SORTEADO)THEN
    UPDATE NOTAS_NUMERACAO SET NNU_ULTIMO=:NUMERO WHERE NNU_ID=:MODELO*1000+:SERIE;
  SUSPEND;
END)";

// An older database's procedure hands out a number an own note holds: it is replaced.
bool NumeroSemSalto() {
    return Bdfb->SelectUmValor(QStringLiteral(
               "select count(*)from RDB$PROCEDURES where RDB$PROCEDURE_NAME="
               "\"PROXIMO_NUMERO_NOTA\" and RDB$PROCEDURE_SOURCE not containing \"SORTEADO\"")) !=
           QLatin1String("0");
}

bool IndiceExiste(const char* nome) {
    if (RetratoCatalogo* retrato = RetratoCatalogo::De(Bdfb))
        return retrato->IndiceExiste(QLatin1String(nome));
    return Bdfb->SelectUmValor(QStringLiteral("select count(*)from rdb$indices where rdb$index_name=\"") +
                               QLatin1String(nome) + u'"') != QLatin1String("0");
}

// Copies of one row go first, where the key names them; other repeated rows (or copies the database kept)
// leave the key out and are shown (and logged); nothing else stops for them. True when the key is in place.
bool CriaUnica(const UnicaDefinida& u) {
    if (IndiceExiste(u.nome)) return true;
    QStringList repetidas = LinhasRepetidas(u);
    QString copiasFicaram;
    if (!repetidas.isEmpty() && u.tiraCopias) {
        RetratoCatalogo::Alterado(Bdfb);
        if (ExecutaTransacaoFirebird(Bdfb->FDCon, {QString::fromUtf8(u.tiraCopias).replace(u'"', u'\'')},
                                     copiasFicaram) >= 0)
            copiasFicaram = QStringLiteral("\r\rAs cópias não puderam ser apagadas: ") + copiasFicaram;
        repetidas = LinhasRepetidas(u);
    }
    if (repetidas.isEmpty()) {
        QString erro;
        RetratoCatalogo::Alterado(Bdfb);
        // Checked at commit against the rows: another workstation may have repeated one meanwhile.
        if (ExecutaTransacaoFirebird(Bdfb->FDCon, {QString::fromUtf8(u.comando).replace(u'"', u'\'')}, erro) <
            0)
            return true;
        repetidas = LinhasRepetidas(u);
        if (repetidas.isEmpty()) {
            MostraMensagem(QStringLiteral("A chave única ") + QLatin1String(u.nome) +
                           QStringLiteral(" não foi criada: ") + erro);
            return false;
        }
    }
    const QString texto = QStringLiteral("A chave única ") + QLatin1String(u.nome) +
                          QStringLiteral(" não foi criada porque há registros repetidos:\r\r") +
                          repetidas.join(u'\r') + copiasFicaram +
                          QStringLiteral("\r\rCorrija-os; a chave será criada na próxima atualização da "
                                         "estrutura do banco de dados.");
    if (Bdfb->LogSQL) AnexaLogSQL(QStringLiteral("Chave única adiada"), texto.split(u'\r'));
    MostraMensagem(texto);
    return false;
}

bool ProcedimentoExiste(const char* nome) {
    if (RetratoCatalogo* retrato = RetratoCatalogo::De(Bdfb))
        return retrato->ProcedimentoExiste(QLatin1String(nome));
    return Bdfb->SelectUmValor(
               QStringLiteral("select COUNT(*)from RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME=\"") +
               QLatin1String(nome) + u'"') != QLatin1String("0");
}

// An older database's procedure answers whole units: it is replaced by the exact one.
bool SaldoEmInteiros() {
    return Bdfb->SelectUmValor(
               QStringLiteral("select count(*)from RDB$PROCEDURE_PARAMETERS P join RDB$FIELDS F on "
                              "F.RDB$FIELD_NAME=P.RDB$FIELD_SOURCE where P.RDB$PROCEDURE_NAME="
                              "\"SALDO_LINHA_MONTAGEM_10\" and P.RDB$PARAMETER_NAME=\"RESULTADO\" and "
                              "coalesce(F.RDB$FIELD_SCALE,0)=0")) != QLatin1String("0");
}

void CriaIndice(const IndiceDefinido& indice) {
    if (!IndiceExiste(indice.nome)) Bdfb->ExecSQL(QLatin1String(indice.comando));
}

// Keys numbered as in their table of creation: primeira to ultima, both included.
void CriaChaves(std::size_t primeira, std::size_t ultima) {
    for (std::size_t n = primeira; n <= ultima; ++n) {
        const ChaveEstrangeira& c = ChavesEstrangeiras[n - 1];
        Bdfb->Cria_Foreign_Key(QLatin1String(c.tabela), QLatin1String(c.campo), QLatin1String(c.tabelaMestre),
                               QLatin1String(c.campoMestre), true, c.apagaEmCascata, c.naoNulo);
    }
}

// Every row's values joined by blanks, as a statement whose failure is let go after its message.
void ExecutaLinhas(const QString& consulta, int colunas) {
    QStringList a, b, c, d;
    if (colunas == 4)
        Bdfb->Consulta_Em_StringList(consulta, &a, &b, &c, &d);
    else
        Bdfb->Consulta_Em_StringList(consulta, &a, &b);
    for (qsizetype i = 0; i < a.size(); ++i) {
        QString comando = a[i] + u' ' + b[i];
        if (colunas == 4) comando += u' ' + c[i] + u' ' + d[i];
        try {
            Bdfb->ExecSQL(comando);
        } catch (const AbortaSilencioso&) {
        }
    }
}

void ElevaNumeracao(int modelo, int serie, qint64 ultimo) {
    if (ultimo < 1 || serie < 0 || serie > 999) return;
    const QString chave = QString::number(modelo * 1000 + serie);
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from NOTAS_NUMERACAO where NNU_ID=") + chave) ==
        QLatin1String("0"))
        Bdfb->ExecSQL(
            QStringLiteral("insert into NOTAS_NUMERACAO(NNU_ID,NNU_MODELO,NNU_SERIE,NNU_ULTIMO)values(") +
            chave + u',' + QString::number(modelo) + u',' + QString::number(serie) + u',' +
            QString::number(ultimo) + u')');
    else
        Bdfb->ExecSQL(QStringLiteral("update NOTAS_NUMERACAO set NNU_ULTIMO=") + QString::number(ultimo) +
                      QStringLiteral(" where NNU_ID=") + chave + QStringLiteral(" and NNU_ULTIMO<") +
                      QString::number(ultimo));
}

// The counters of note numbers never stay below a number a note holds (a note numbered by an older
// client included). The first time, when there are none yet, the old generators' values (which served
// every series of their models) go to the series that holds the highest number, or the configured one:
// the numbers they skipped show as gaps of that series.
void SemeiaNumeracaoNotas() {
    const bool primeira =
        Bdfb->SelectUmValor(QStringLiteral("select count(*)from NOTAS_NUMERACAO")) == QLatin1String("0");
    QStringList modelos, series, maiores;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral(
            "select trim(coalesce(NOT_MODELO,\"\")),coalesce(NOT_SERIE,0),cast(max(NOT_NUM)as bigint)"
            "from NOTAS where NOT_LAN_EMI=\"E\" and coalesce(NOT_XML_IMPORTADO,\"\")<>\"S\" and "
            "NOT_SITUACAO<>\"O\" and NOT_NUM>0 group by 1,2"),
        &modelos, &series, &maiores);
    struct Maior {
        int modelo = 0, serie = -1;
        qint64 numero = 0;
    } nfe, nfce;
    for (qsizetype i = 0; i < modelos.size(); ++i) {
        bool ok = false;
        const int modelo = modelos[i].isEmpty() ? 55 : modelos[i].toInt(&ok);
        if (!modelos[i].isEmpty() && !ok) continue;
        const int serie = series[i].toInt();
        const qint64 numero = maiores[i].toLongLong();
        ElevaNumeracao(modelo, serie, numero);
        Maior& m = modelo == 65 ? nfce : nfe;
        if (numero > m.numero) m = {modelo, serie, numero};
    }
    if (!primeira) return;
    const auto doGerador = [](const char* gerador, Maior m, const char* colunaSerie, int modelo) {
        const qint64 valor = Bdfb->SelectUmValor(QStringLiteral("select gen_id(") + QLatin1String(gerador) +
                                                 QStringLiteral(",0)from rdb$database"))
                                 .toLongLong();
        if (valor <= m.numero) return;
        if (m.serie < 0) {
            m.modelo = modelo;
            m.serie = Bdfb->SelectUmValor(QStringLiteral("select first 1 ") + QLatin1String(colunaSerie) +
                                          QStringLiteral(" from CONFIG"))
                          .trimmed()
                          .toInt();
        }
        ElevaNumeracao(m.modelo, m.serie, valor);
    };
    doGerador("NOT_NUM", nfe, "SERIE_NF", 55);
    doGerador("NOT_NUM_NFCE", nfce, "SERIE_NFC", 65);
}

} // namespace

QStringList LinhasRepetidas(const UnicaDefinida& u) {
    QStringList linhas;
    Bdfb->Consulta_Em_StringList(QString::fromUtf8(u.repetidas), &linhas);
    return linhas;
}

bool CriaChavesIndices() {
    for (std::size_t i = 0; i < QuantidadeSequenciasNumeracao; ++i)
        Bdfb->CriaGenerator(QLatin1String(SequenciasNumeracao[i]), 0);
    std::vector<std::pair<QString, QString>> chaves;
    for (std::size_t i = 0; i < QuantidadeSequenciasDefinidas; ++i)
        chaves.emplace_back(QLatin1String(SequenciasDefinidas[i].tabela),
                            QLatin1String(SequenciasDefinidas[i].campo));
    Bdfb->CriaGeradores(chaves);

    // The last two are unique constraints that wait for their tables' foreign keys.
    for (std::size_t i = 0; i + 2 < QuantidadeIndicesDefinidos; ++i)
        CriaIndice(IndicesDefinidos[i]);

    CriaChaves(1, 51);
    if (Bdfb->checa_campo_existe(QStringLiteral("NOTAS_CCE"), QStringLiteral("CCE_DH")))
        Bdfb->ExecSQL(QStringLiteral("ALTER TABLE NOTAS_CCE drop CCE_DH"));
    CriaChaves(52, 98);
    CriaIndice(IndicesDefinidos[QuantidadeIndicesDefinidos - 2]);
    CriaChaves(99, 99);
    CriaIndice(IndicesDefinidos[QuantidadeIndicesDefinidos - 1]);
    CriaChaves(100, QuantidadeChavesEstrangeiras);
    bool unicas = true;
    for (std::size_t i = 0; i < QuantidadeUnicasDefinidas; ++i)
        unicas = CriaUnica(UnicasDefinidas[i]) && unicas;

    if (ProcedimentoExiste("SALDO_LINHA_MONTAGEM9"))
        Bdfb->ExecSQL(QStringLiteral("DROP PROCEDURE SALDO_LINHA_MONTAGEM9"));
    if (!ProcedimentoExiste("SALDO_LINHA_MONTAGEM_10") || SaldoEmInteiros())
        Bdfb->ExecSQL(QLatin1String(ProcedimentoSaldo));
    if (!ProcedimentoExiste("PROXIMO_NUMERO_NOTA") || NumeroSemSalto())
        Bdfb->ExecSQL(QLatin1String(ProcedimentoNumero));
    SemeiaNumeracaoNotas();
    return unicas;
}

void ApagaIndices() {
    if (ProcedimentoExiste("SALDO_LINHA_MONTAGEM9"))
        Bdfb->ExecSQL(QStringLiteral("DROP PROCEDURE SALDO_LINHA_MONTAGEM9"));

    // Firebird 3 lists the unique constraints of its own tables too, and refuses to drop them. The upkeep's
    // own table stays as it is: this run holds its row.
    const QString restricoes = QStringLiteral(
        "select \"ALTER TABLE\",RDB$RELATION_NAME,\"DROP CONSTRAINT\",RDB$CONSTRAINT_NAME "
        "from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME in(select RDB$RELATION_NAME "
        "from RDB$RELATIONS where RDB$SYSTEM_FLAG=0 and RDB$RELATION_NAME<>\"ESTRUTURA_PASSO\")");
    // Foreign keys sort before the keys they depend on.
    ExecutaLinhas(
        restricoes + QStringLiteral("and RDB$CONSTRAINT_TYPE<>\"NOT NULL\" order by RDB$CONSTRAINT_TYPE"), 4);
    ExecutaLinhas(restricoes + QStringLiteral("order by RDB$CONSTRAINT_TYPE"), 4);
    ExecutaLinhas(QStringLiteral("select \"DROP INDEX\",RDB$INDEX_NAME from  RDB$INDICES "
                                 "where RDB$SYSTEM_FLAG=0 and RDB$RELATION_NAME<>\"ESTRUTURA_PASSO\""),
                  2);

    if (Bdfb->checa_tabela_existe(QStringLiteral("MATERIAL"))) {
        try {
            Bdfb->ExecSQL(QStringLiteral("drop table MATERIAL"));
        } catch (const AbortaSilencioso&) {
        }
    }
}

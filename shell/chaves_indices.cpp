#include "shell/chaves_indices.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/retrato_catalogo.h"
#include "core/varglobal.h"

#include <QStringList>

namespace {

// The committed quantity of a product: reservations, open assembly and dismantling batches, reserved
// items of open sale notes and open transfers out of the main stock.
const char* const ProcedimentoSaldo =
    R"(CREATE OR ALTER PROCEDURE SALDO_LINHA_MONTAGEM_10(MAT VARCHAR(20))RETURNS(RESULTADO INTEGER)
AS
DECLARE VARIABLE R_MONTAGEM INTEGER;
DECLARE VARIABLE R_MONTAGEM_NEG INTEGER;
DECLARE VARIABLE R_VENDIDO INTEGER;
DECLARE VARIABLE R_RESERVA INTEGER;
DECLARE VARIABLE R_TI_LOTE INTEGER;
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

bool ProcedimentoExiste(const char* nome) {
    if (RetratoCatalogo* retrato = RetratoCatalogo::De(Bdfb))
        return retrato->ProcedimentoExiste(QLatin1String(nome));
    return Bdfb->SelectUmValor(
               QStringLiteral("select COUNT(*)from RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME=\"") +
               QLatin1String(nome) + u'"') != QLatin1String("0");
}

void CriaIndice(const IndiceDefinido& indice) {
    if (RetratoCatalogo* retrato = RetratoCatalogo::De(Bdfb)) {
        if (!retrato->IndiceExiste(QLatin1String(indice.nome))) Bdfb->ExecSQL(QLatin1String(indice.comando));
    } else if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from rdb$indices where rdb$index_name=\"") +
                                   QLatin1String(indice.nome) + u'"') == QLatin1String("0"))
        Bdfb->ExecSQL(QLatin1String(indice.comando));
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

} // namespace

void CriaChavesIndices() {
    for (std::size_t i = 0; i < QuantidadeSequenciasNumeracao; ++i)
        Bdfb->CriaGenerator(QLatin1String(SequenciasNumeracao[i]), 0);
    for (std::size_t i = 0; i < QuantidadeSequenciasDefinidas; ++i)
        Bdfb->CriaGenerator(QLatin1String(SequenciasDefinidas[i].tabela),
                            QLatin1String(SequenciasDefinidas[i].campo));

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

    if (ProcedimentoExiste("SALDO_LINHA_MONTAGEM9"))
        Bdfb->ExecSQL(QStringLiteral("DROP PROCEDURE SALDO_LINHA_MONTAGEM9"));
    if (!ProcedimentoExiste("SALDO_LINHA_MONTAGEM_10")) Bdfb->ExecSQL(QLatin1String(ProcedimentoSaldo));
}

void ApagaIndices() {
    if (ProcedimentoExiste("SALDO_LINHA_MONTAGEM9"))
        Bdfb->ExecSQL(QStringLiteral("DROP PROCEDURE SALDO_LINHA_MONTAGEM9"));

    // Firebird 3 lists the unique constraints of its own tables too, and refuses to drop them.
    const QString restricoes =
        QStringLiteral("select \"ALTER TABLE\",RDB$RELATION_NAME,\"DROP CONSTRAINT\",RDB$CONSTRAINT_NAME "
                       "from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME in(select RDB$RELATION_NAME "
                       "from RDB$RELATIONS where RDB$SYSTEM_FLAG=0)");
    // Foreign keys sort before the keys they depend on.
    ExecutaLinhas(
        restricoes + QStringLiteral("and RDB$CONSTRAINT_TYPE<>\"NOT NULL\" order by RDB$CONSTRAINT_TYPE"), 4);
    ExecutaLinhas(restricoes + QStringLiteral("order by RDB$CONSTRAINT_TYPE"), 4);
    ExecutaLinhas(QStringLiteral("select \"DROP INDEX\",RDB$INDEX_NAME from  RDB$INDICES "
                                 "where RDB$SYSTEM_FLAG=0"),
                  2);

    if (Bdfb->checa_tabela_existe(QStringLiteral("MATERIAL"))) {
        try {
            Bdfb->ExecSQL(QStringLiteral("drop table MATERIAL"));
        } catch (const AbortaSilencioso&) {
        }
    }
}

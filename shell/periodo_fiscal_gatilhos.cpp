#include "shell/periodo_fiscal_gatilhos.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/periodo_fiscal_banco.h"
#include "core/pis_cofins_simulado.h"
#include "core/retrato_catalogo.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "shell/estrutura_tabelas.h"

#include <cstring>
#include <vector>

namespace {

// A note is a fiscal fact once confirmed; a quote states nothing to the authorities.
#define DATA_NOTA "(SELECT N.NOT_DH FROM NOTAS N WHERE N.NOT_ID=R.NOT_ID AND N.NOT_SITUACAO='N')"
#define DATA_CUPOM "(SELECT C.CF_DH FROM ECF C WHERE C.CF_ID=R.CF_ID)"
// The first day of the apportioned month; a month created in this same transaction (a generation, or a
// missing earlier month filled in) writes its own lines.
#define DATA_APURACAO                                                                                        \
    "(SELECT IIF(RDB$GET_CONTEXT('USER_TRANSACTION','APURACAO_NOVA')=A.APU_ID,NULL,"                         \
    "DATEADD(MONTH,A.APU_MES-1,DATEADD(YEAR,A.APU_ANO-2000,DATE '2000-01-01')))FROM APURACAO A "             \
    "WHERE A.APU_ID=R.APU_ID)"

const char* const Excecao = "CREATE OR ALTER EXCEPTION PERIODO_FISCAL_FECHADO 'PERIODO_FISCAL_FECHADO'";

// Closed: the month is not after the latest apportioned one, or the one being closed (by year and month;
// January 2000 with none). ULTIMO_LIVRE 1 leaves the latest month's own apportionment writable. A month the
// writer's own snapshot sees open is read again as committed now, in a transaction of its own, after the
// writer is marked with the earliest month it writes (ESCREVE): a closing committed before that read refuses
// the write; a closing of that month or a later one committed after it waits for this transaction to end
// before it reads the month (taxbooks/apuracao.cpp), so the write is either refused or in the closed figures,
// whatever the isolation. The committed read is kept for the transaction (AGORA), read again only for a
// month earlier than the mark: a closing after it waits for the transaction anyway. A month that only a
// closing holds is refused naming the closing's month (EM FECHAMENTO MM/AAAA): the one whose apportionment
// finishes an interrupted closing. The authorized
// reopening names its month in the transaction's context, for that transaction only, and who
// authorized it (the program's texts, kept by the context in the connection's UTF8): its record is
// written with the first write into that month (once for the authorization, known by the key drawn
// when it was granted), so an operation undone leaves none. TODOS, every
// month, or one month named for the session, is the keeper's own maintenance (the structure upkeep's
// back-fill of a column of old rows, for its session's run; a closing's own corrections of its month; test
// fixtures laying out past months, for their transaction), never a screen's, and no reopening.
// The latest month apportioned or held by a closing, read twice by the guard.
const QString UltimoMesFechado = QStringLiteral(
    "SELECT COALESCE(MAX(P),2000*12+1) FROM(SELECT APU_ANO*12+APU_MES AS P FROM APURACAO UNION ALL SELECT "
    "APF_ANO*12+APF_MES FROM APURACAO_FECHAMENTO) INTO :FECHADO;");

QString Procedimento() {
    return QStringLiteral(
               R"(CREATE OR ALTER PROCEDURE PERIODO_FISCAL_CONFERE(DATA TIMESTAMP, ULTIMO_LIVRE SMALLINT)
AS
DECLARE VARIABLE PERIODO INTEGER;
DECLARE VARIABLE FECHADO INTEGER;
DECLARE VARIABLE ESCREVE INTEGER;
DECLARE VARIABLE LIBERADO VARCHAR(12);
DECLARE VARIABLE X INTEGER;
BEGIN
  IF (DATA IS NULL) THEN EXIT;
  PERIODO=EXTRACT(YEAR FROM DATA)*12+EXTRACT(MONTH FROM DATA);
  )") + UltimoMesFechado +
           QStringLiteral(R"(
  IF (PERIODO>FECHADO OR ULTIMO_LIVRE=1 AND PERIODO=FECHADO) THEN
  BEGIN
    ESCREVE=CAST(RDB$GET_CONTEXT('USER_TRANSACTION','PERIODO_FISCAL_ESCREVE') AS INTEGER);
    IF (ESCREVE IS NULL OR PERIODO<ESCREVE) THEN
    BEGIN
      X=RDB$SET_CONTEXT('USER_TRANSACTION','PERIODO_FISCAL_ESCREVE',PERIODO);
      IN AUTONOMOUS TRANSACTION DO
        )") +
           UltimoMesFechado + QStringLiteral(R"(
      X=RDB$SET_CONTEXT('USER_TRANSACTION','PERIODO_FISCAL_AGORA',FECHADO);
    END
    ELSE
      FECHADO=RDB$GET_CONTEXT('USER_TRANSACTION','PERIODO_FISCAL_AGORA');
    IF (PERIODO>FECHADO OR ULTIMO_LIVRE=1 AND PERIODO=FECHADO) THEN EXIT;
  END
  LIBERADO=RDB$GET_CONTEXT('USER_SESSION','PERIODO_FISCAL_MANUTENCAO');
  IF (LIBERADO='TODOS' OR LIBERADO=CAST(PERIODO AS VARCHAR(12))) THEN EXIT;
  LIBERADO=RDB$GET_CONTEXT('USER_TRANSACTION','PERIODO_FISCAL_LIBERADO');
  IF (LIBERADO='TODOS') THEN EXIT;
  IF (LIBERADO=CAST(PERIODO AS VARCHAR(12))) THEN
  BEGIN
    IF (RDB$GET_CONTEXT('USER_TRANSACTION','PERIODO_FISCAL_REGISTRADO') IS NULL AND
        CAST(RDB$GET_CONTEXT('USER_TRANSACTION','PFR_ADMINISTRADOR') AS VARCHAR(255) CHARACTER SET UTF8) IS NOT NULL AND NOT EXISTS(SELECT 1 FROM
        PERIODO_FISCAL_REABERTURA WHERE PFR_AUTORIZACAO=CAST(RDB$GET_CONTEXT('USER_TRANSACTION','PFR_AUTORIZACAO') AS INTEGER))) THEN
    BEGIN
      INSERT INTO PERIODO_FISCAL_REABERTURA(PFR_ID,PFR_ANO,PFR_MES,PFR_DH,USU_ID,PFR_USUARIO,PFR_MAQUINA,
        PFR_MOTIVO,USU_ID_ADM,PFR_ADMINISTRADOR,PFR_AUTORIZACAO)VALUES()") +
           SQLProximoId(QStringLiteral("PERIODO_FISCAL_REABERTURA"), QStringLiteral("PFR_ID")) +
           QStringLiteral(R"(,
        EXTRACT(YEAR FROM :DATA),EXTRACT(MONTH FROM :DATA),
        CAST(RDB$GET_CONTEXT('USER_TRANSACTION','PFR_DH') AS TIMESTAMP),
        RDB$GET_CONTEXT('USER_TRANSACTION','PFR_USU_ID'),CAST(RDB$GET_CONTEXT('USER_TRANSACTION','PFR_USUARIO') AS VARCHAR(255) CHARACTER SET UTF8),
        CAST(RDB$GET_CONTEXT('USER_TRANSACTION','PFR_MAQUINA') AS VARCHAR(255) CHARACTER SET UTF8),CAST(RDB$GET_CONTEXT('USER_TRANSACTION','PFR_MOTIVO') AS VARCHAR(255) CHARACTER SET UTF8),
        RDB$GET_CONTEXT('USER_TRANSACTION','PFR_USU_ID_ADM'),
        CAST(RDB$GET_CONTEXT('USER_TRANSACTION','PFR_ADMINISTRADOR') AS VARCHAR(255) CHARACTER SET UTF8),
        CAST(RDB$GET_CONTEXT('USER_TRANSACTION','PFR_AUTORIZACAO') AS INTEGER));
      X=RDB$SET_CONTEXT('USER_TRANSACTION','PERIODO_FISCAL_REGISTRADO','1');
    END
    EXIT;
  END
  EXCEPTION PERIODO_FISCAL_FECHADO 'PERIODO_FISCAL_FECHADO '||LPAD(EXTRACT(MONTH FROM DATA),2,'0')||'/'||
    EXTRACT(YEAR FROM DATA)||IIF(EXISTS(SELECT 1 FROM APURACAO WHERE APU_ANO*12+APU_MES>=:PERIODO),'',
    ' EM FECHAMENTO '||LPAD(MOD(FECHADO-1,12)+1,2,'0')||'/'||((FECHADO-1)/12));
END)");
}

// Locks of workstations, stock, sales and order-system marks, who did it, the transmission's protocols
// and stored copies of the XML, simulations: none of these is in a filed return. Kept besides the figures:
// the position (an entry still in transit is left out of the file) and what builds the model, series
// and key (the XML status, contingency, layout version, an imported XML).
constexpr const char* LivresNotas =
    "NOT_CONEXAO,NOT_MAQUINA,NOT_AUDITORIA,EST_ID,P_ID_EST_TER,P_COM_V,P_ID_VEND,NOT_ENTRADA,"
    "NOT_CARREGADA_ARQ,NOT_RECIBO_NFE,NOT_XML,NOT_XML_CAN,NOT_PROTOCOLO_NFE,"
    "NOT_PROTOCOLO_C_NFE,NOT_PROTOCOLO_NFE_DH,NOT_XML_ARMAZENADO,"
    "NOT_TRANSF_BD_XML,NOT_XML_PEDIDO,NOT_ROTINA,NOT_PEDIDO,NOT_UPLOAD_NFE_WEBVESKO,"
    "NOT_PEDIDO_WEB_VESKO,NOT_PEDIDO_MARKETPLACE,NOT_PEDIDO_AUTOMATICO,NOT_UPLOAD_JSON_CUSTO,"
    "NOT_UNIDADE_EXPEDICAO,NOT_PEDIDO_COMPRA,NOT_ITEM_PEDIDO_COMPRA,USU_ID_C,USU_ID_A,USU_ID_T,USU_ID_X,"
    "NCX_ID,GFAT_ID,MAT_ID_PRODUCAO,CC_COD1,CC_COD2";

// The XML status moves freely only between two states the books take alike: an electronic note stays
// electronic (C100 builds its model, series and key from that), it counts or not as before, and a denied
// or voided one keeps its situation (COD_SIT 04, 05). Sent, being sent, authorized late from contingency:
// free. Not counted to counted (or back), to or from denied or voided: only reopened.
QString StatusSemEfeitoNosLivros() {
    return QStringLiteral("OLD.NOT_STATUS_XML IS NOT NULL AND NEW.NOT_STATUS_XML IS NOT NULL AND ") +
           SituacaoNosLivrosSQL(QStringLiteral("OLD.")) + u'=' + SituacaoNosLivrosSQL(QStringLiteral("NEW."));
}

// The simulated PIS/COFINS columns are what the group's EFD-Contribuições states for April and May 2018:
// kept there, a what-if elsewhere.
QString ForaDaJanelaSimulada(const QString& data) {
    const QString d = QStringLiteral("COALESCE(") + data + QStringLiteral(",TIMESTAMP '1900-01-01 00:00')");
    return QStringLiteral("NOT(") + d + QStringLiteral(">=DATE '") +
           InicioPisCofinsSimulado.toString(Qt::ISODate) + QStringLiteral("' AND ") + d +
           QStringLiteral("<DATE '") + FimPisCofinsSimulado.toString(Qt::ISODate) + QStringLiteral("')");
}

const ColunasEnquanto CondicionaisNotas[] = {
    {"NOT_STATUS_XML", StatusSemEfeitoNosLivros},
    {"NOT_VPIS_SIMULADO,NOT_VCOFINS_SIMULADO",
     [] { return ForaDaJanelaSimulada(QStringLiteral("OLD.NOT_DH")); }},
};

// The first day of an inventory's month.
#define MES_INVENTARIO "DATEADD(MONTH,R.INV_MES-1,DATEADD(YEAR,R.INV_ANO-2000,DATE '2000-01-01'))"
// December's cost is valued for its H010, which goes in February's file: kept once February closes, and
// a valued line is typed, kept by a rebuild of the month. Its quantities are the month's own (K200 in its
// own file, the ledger's balance of the last day).
const ColunasEnquanto CustoDezembro[] = {
    {"INV_CUSTO,INV_AUTOMATICO",
     [] {
         return QStringLiteral("OLD.INV_MES=12 AND NOT EXISTS(SELECT 1 FROM APURACAO A WHERE "
                               "A.APU_ANO*12+A.APU_MES>=OLD.INV_ANO*12+14)");
     }},
};
// Audit mark, label texts, deadline and sale price, observations, who, expiry, the free lot code and the
// planning document's number: nothing of K230 or the production book's figures.
constexpr const char* LivresLote =
    "LOP_AUDITORIA,TXT_ID_ETIQ1,TXT_ID_ETIQ2,LOP_PRAZO,LOP_PRVEN,LOP_OBS,LOP_OBS2,"
    "USU_ID,LOP_DT_VALIDADE,LOP_ALPHA,LOP_DOC";
// A confirmed lot is a fiscal fact of its date; an open one states nothing yet.
#define DATA_LOTE "(SELECT L.LOP_DATA FROM LOTEP L WHERE L.LOP_ID=R.LOP_ID AND L.LOP_SITUACAO='C')"
// Stock reservation, production and stock links, display order.
constexpr const char* LivresItens = "ITN_RESERVADO,LOP_ID,FLU_ID,ITN_IDX,MAT_ID_PRODUCAO";
const ColunasEnquanto CondicionaisItens[] = {
    {"ITN_IPC_QUANT_SIMULADO,PIS_CST_SIMULADO,PIS_BC_SIMULADO,PIS_ALIQ_SIMULADO,PIS_VALOR_SIMULADO,"
     "COF_CST_SIMULADO,COF_BC_SIMULADO,COF_ALIQ_SIMULADO,COF_VALOR_SIMULADO",
     [] {
         return ForaDaJanelaSimulada(
             QStringLiteral("(SELECT N.NOT_DH FROM NOTAS N WHERE N.NOT_ID=OLD.NOT_ID)"));
     }},
};
// Payment received and change given, seller, users, the order it came from.
constexpr const char* LivresCupom = "CF_FP,CF_VR,CF_TROCO,P_ID_VEND,USU_ID,USU_ID_C,CF_PEDIDO";
// The simulated exempt units, as the notes' twin: a what-if reprocessed on past months that no return
// reads (the EFD files take the coupon's real units).
constexpr const char* LivresItensCupom = "ICF_IPC_QUANT_SIMULADO";

} // namespace

// Left out: the exempt revenue of notes and coupons (NOTAS_REC_ISENTA, ECF_REC_ISENTA). It is worked out from
// the kept items by the EFD-Contribuições run, which comes after the ICMS return has closed the month.
extern const GatilhoFiscal GatilhosFiscais[] = {
    {"NOTAS", "IIF(R.NOT_SITUACAO='N',R.NOT_DH,NULL)", LivresNotas, false, CondicionaisNotas},
    {"ITEMNS", DATA_NOTA, LivresItens, false, CondicionaisItens},
    {"ITEMNS_SERV", DATA_NOTA, ""},
    {"NOTAS_C101", DATA_NOTA, ""},
    {"NOTAS_DEST", DATA_NOTA, ""},
    {"NOTAS_NFREF", DATA_NOTA, ""},
    // An export's declaration goes in the file of the month its clearance concludes the export (1100).
    {"NOTAS_EXPORTACAO", "R.NEX_DATA_AVERBACAO", ""},
    // A transport document's PIS/COFINS credit too: the EFD-Contribuições states it (block D), and a
    // document of a closed month without one is written with the company's defaults, read, not stored.
    {"CTC", "R.CTC_DATA", ""},
    {"SPED_A100", "R.SPE_DT_DOC", ""},
    {"SPED_A110", "(SELECT S.SPE_DT_DOC FROM SPED_A100 S WHERE S.SPE_ID=R.SPE_ID)", ""},
    {"SPED_A170", "(SELECT S.SPE_DT_DOC FROM SPED_A100 S WHERE S.SPE_ID=R.SPE_ID)", ""},
    {"SPED_F100", "R.SPE_DT_OPER", ""},
    {"ECF", "R.CF_DH", LivresCupom},
    {"ITEM_ECF", DATA_CUPOM, LivresItensCupom},
    {"ECF_RED_Z", "R.ERZ_DT_DOC", "ERZ_AUDITORIA"},
    {"ECF_RED_Z_TP", "(SELECT Z.ERZ_DT_DOC FROM ECF_RED_Z Z WHERE Z.ERZ_ID=R.ERZ_ID)", "ZTP_AUDITORIA"},
    {"INVENTARIO", MES_INVENTARIO, "", false, CustoDezembro},
    {"LOTEP", "IIF(R.LOP_SITUACAO='C',R.LOP_DATA,NULL)", LivresLote},
    // Separation, reservation and the stock link are the floor's work on the lot, not its production.
    {"ITEMLP", DATA_LOTE, "ILP_QUANT_S,ILP_QUANT_R,FLU_ID"},
    // A production's stock rows (K235 and the ledger); the person and the note number are filled in later,
    // and the running balances follow a movement booked later with an earlier date.
    {"FLUXO_NOVO", "IIF(R.FLU_TIPO=3,R.FLU_DATA,NULL)",
     "P_ID,FLU_DOC_NUM,FLU_SALDO_EST,FLU_SALDO_TOT,"
     "FLU_CUSTO_TOT"},
    // A new month's row is always written (one per month): it changes nothing already filed.
    {"APURACAO",
     "IIF(INSERTING,NULL,DATEADD(MONTH,R.APU_MES-1,DATEADD(YEAR,R.APU_ANO-2000,DATE '2000-01-01')))", "",
     true},
    {"APURACAO_ITEM", DATA_APURACAO, "", true},
    {"APURACAO_SPED_1100", DATA_APURACAO, "", true},
    {"APURACAO_SPED_1500", DATA_APURACAO, "", true},
    {"APURACAO_SPED_E111", DATA_APURACAO, "", true},
    {"APURACAO_SPED_E510", DATA_APURACAO, "", true},
    {"APURACAO_SPED_E530", DATA_APURACAO, "", true},
};
extern const std::size_t QuantidadeGatilhosFiscais = std::size(GatilhosFiscais);

QStringList ColunasGuardadas(const GatilhoFiscal& g) {
    const QStringList livres = QString::fromLatin1(g.livres).split(u',', Qt::SkipEmptyParts);
    QStringList guardadas;
    for (const TabelaDefinida& t : TodasTabelasDefinidas()) {
        if (std::strcmp(t.tabela, g.tabela) != 0) continue;
        for (const ColunaDefinida& c : t.colunas)
            if (!livres.contains(QLatin1String(c.nome))) guardadas << QLatin1String(c.nome);
    }
    return guardadas;
}

namespace {

QString Gatilho(const GatilhoFiscal& g) {
    QStringList mudou;
    for (const QString& c : ColunasGuardadas(g)) {
        QString diferente = QStringLiteral("NEW.") + c + QStringLiteral(" IS DISTINCT FROM OLD.") + c;
        for (const ColunasEnquanto& condicional : g.condicionais)
            if (QString::fromLatin1(condicional.colunas).split(u',').contains(c))
                diferente = u'(' + diferente + QStringLiteral(" AND NOT (") + condicional.enquanto() +
                            QStringLiteral("))");
        mudou << diferente;
    }
    const QString data = QString::fromLatin1(g.data);
    QString tolera = QStringLiteral("0");
    if (g.apuracao)
        // Deleting the latest month's row is the reopening itself: only the authorized path does it.
        tolera = std::strcmp(g.tabela, "APURACAO") == 0 ? QStringLiteral("IIF(DELETING,0,1)")
                                                        : QStringLiteral("1");
    QString corpo =
        QStringLiteral("CREATE OR ALTER TRIGGER PF_%1 FOR %1 ACTIVE BEFORE INSERT OR UPDATE OR DELETE "
                       "POSITION 32000 AS\nDECLARE VARIABLE MUDOU SMALLINT;\nDECLARE VARIABLE X INTEGER;\n"
                       "DECLARE VARIABLE D TIMESTAMP;\n"
                       "BEGIN\n  MUDOU=IIF(UPDATING,0,1);\n")
            .arg(QLatin1String(g.tabela));
    if (!mudou.isEmpty())
        corpo += QStringLiteral("  IF (UPDATING AND (") + mudou.join(QStringLiteral(" OR\n    ")) +
                 QStringLiteral(")) THEN MUDOU=1;\n");
    if (std::strcmp(g.tabela, "APURACAO") == 0)
        corpo += QStringLiteral(
            "  IF (INSERTING) THEN X=RDB$SET_CONTEXT('USER_TRANSACTION','APURACAO_NOVA',NEW.APU_ID);\n");
    const auto confere = [&](const char* quando, const char* linha) {
        corpo +=
            QStringLiteral("  IF (MUDOU=1 AND NOT %1) THEN\n  BEGIN\n    D=").arg(QLatin1String(quando)) +
            QString(data).replace(QStringLiteral("R."), QLatin1String(linha)) +
            QStringLiteral(";\n    EXECUTE PROCEDURE PERIODO_FISCAL_CONFERE(:D,") + tolera +
            QStringLiteral(");\n  END\n");
    };
    confere("INSERTING", "OLD.");
    confere("DELETING", "NEW.");
    corpo += QStringLiteral("END");
    return corpo;
}

} // namespace

namespace {

// The stored source of a trigger or procedure, from its AS on, as the engine keeps it.
QString FonteGuardada(const QString& consulta) {
    return Bdfb->SelectUmValor(consulta).trimmed();
}

// Whether `comando` differs from what the database holds, compared after their AS (the engine keeps a
// procedure's source with or without it): a new pass of the upkeep only reads.
bool Difere(const QString& comando, QString guardada) {
    const qsizetype as = comando.indexOf(QLatin1String("AS\n"));
    if (guardada.startsWith(QLatin1String("AS"))) guardada = guardada.mid(2);
    return comando.mid(as + 2).trimmed() != guardada.trimmed();
}

} // namespace

bool CriaGatilhosFiscais() {
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from rdb$exceptions where "
                                           "rdb$exception_name='PERIODO_FISCAL_FECHADO'")) ==
        QLatin1String("0"))
        Bdfb->ExecSQL(QLatin1String(Excecao));
    const QString procedimento = Procedimento();
    if (Difere(procedimento,
               FonteGuardada(QStringLiteral("select rdb$procedure_source from rdb$procedures where "
                                            "rdb$procedure_name='PERIODO_FISCAL_CONFERE'"))))
        Bdfb->ExecSQL(procedimento);
    const auto guardado = [](const GatilhoFiscal& g) {
        return FonteGuardada(
            QStringLiteral("select rdb$trigger_source from rdb$triggers where "
                           "rdb$trigger_name='PF_") +
            QLatin1String(g.tabela) +
            QStringLiteral("' and rdb$trigger_type=113 and coalesce(rdb$trigger_inactive,0)=0"));
    };
    std::vector<std::size_t> refeitos;
    for (std::size_t i = 0; i < QuantidadeGatilhosFiscais; ++i) {
        const QString gatilho = Gatilho(GatilhosFiscais[i]);
        if (!Difere(gatilho, guardado(GatilhosFiscais[i]))) continue;
        Bdfb->ExecSQL(gatilho);
        refeitos.push_back(i);
    }
    RetratoCatalogo::Alterado(Bdfb);
    // Only what was made now is read again: an untouched trigger was read as it must be.
    bool todos = true;
    for (const std::size_t i : refeitos)
        if (Difere(Gatilho(GatilhosFiscais[i]), guardado(GatilhosFiscais[i]))) {
            Bdfb->FaltasEstrutura << QStringLiteral("o gatilho PF_") +
                                         QLatin1String(GatilhosFiscais[i].tabela) +
                                         QStringLiteral(", que guarda os meses fiscais fechados da tabela ") +
                                         QLatin1String(GatilhosFiscais[i].tabela) +
                                         QStringLiteral(", não ficou ativo como deve");
            todos = false;
        }
    return todos;
}

bool VeTodasAsEstacoes() {
    TNQuery q(
        QStringLiteral("select trim(current_user),trim(current_role),trim(m.mon$owner) from mon$database m"));
    if (q.Eof()) return false;
    const QString usuario = q.Fields(0).AsString().toUpper();
    return usuario == u"SYSDBA" || usuario == q.Fields(2).AsString().toUpper() ||
           q.Fields(1).AsString().toUpper() == u"RDB$ADMIN";
}

QString AvisoFechamentoInterrompido() {
    // A database of a version before the marks, not updated yet, has none.
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from rdb$relations where "
                                           "rdb$relation_name='APURACAO_FECHAMENTO'")) != QLatin1String("1"))
        return {};
    const bool veTodas = VeTodasAsEstacoes();
    QStringList avisos;
    TNQuery q(QStringLiteral(
        "select f.apf_ano,f.apf_mes,f.apf_dh from apuracao_fechamento f where not exists(select 1 from "
        "apuracao a where a.apu_ano=f.apf_ano and a.apu_mes=f.apf_mes) and not exists(select 1 from "
        "mon$attachments m where m.mon$attachment_id=f.apf_conexao) order by f.apf_ano,f.apf_mes"));
    for (; !q.Eof(); q.Next())
        avisos << MensagemFechamentoInterrompido(
            QDate(q.Fields(0).AsInteger(), q.Fields(1).AsInteger(), 1).toString(QStringLiteral("MM/yyyy")),
            q.Fields(2).AsDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")), veTodas);
    return avisos.join(QStringLiteral("\r\r"));
}

ManutencaoEstrutura::ManutencaoEstrutura() {
    Nomeia(QStringLiteral("'TODOS'"));
}

ManutencaoEstrutura::ManutencaoEstrutura(int ano, int mes) {
    Nomeia(u'\'' + QString::number(ano * 12 + mes) + u'\'');
}

ManutencaoEstrutura::~ManutencaoEstrutura() {
    try {
        Nomeia(QStringLiteral("null"));
    } catch (...) {
        // a connection lost meanwhile holds no session to clear
    }
}

void ManutencaoEstrutura::Nomeia(const QString& valor) {
    Bdfb->SelectUmValor(QStringLiteral("select rdb$set_context('USER_SESSION','PERIODO_FISCAL_MANUTENCAO',") +
                        valor + QStringLiteral(")from rdb$database"));
}

// The gateway against a real embedded Firebird database: reads, statements, batches and keys.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/consulta.h"
#include "core/errobanco.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

namespace {

QString Q(const char* texto) {
    return QString::fromUtf8(texto);
}

// The message's fixed frame around the engine's text, which varies with the engine's version.
void EsperaMensagemErroSQL(const QString& mensagem, const QString& comandoConvertido) {
    const QString inicio = Q("QSqlError -> Erro gerado, com a seguinte mensagem:\r\r\"");
    const QString fim = Q("\"\r\rComando SQL não executado:\r\r\"") + comandoConvertido + '"';
    ASSERT_TRUE(mensagem.startsWith(inicio)) << mensagem.toStdString();
    ASSERT_TRUE(mensagem.endsWith(fim)) << mensagem.toStdString();
    const QString doBanco = mensagem.mid(inicio.size(), mensagem.size() - inicio.size() - fim.size());
    EXPECT_FALSE(doBanco.trimmed().isEmpty());
    // Cleaned of line breaks, quotes and accents.
    for (QChar c : doBanco)
        EXPECT_TRUE(c >= ' ' && c.unicode() < 128 && c != '"' && c != '\'' && c != '<' && c != '>')
            << "caractere " << int(c.unicode()) << " em " << doBanco.toStdString();
}

} // namespace

TEST(Bdfb, AspasDuplasChegamAoBancoComoSimplesEmTodosOsCaminhos) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("ASPAS", "ID integer, TXT varchar(20)");
    ExecutaTeste("insert into ASPAS values(1,'um')");

    struct Caminho {
        const char* nome;
        std::function<QString()> le;
        const char* esperado;
    };
    const Caminho caminhos[] = {
        {"SelectUmValor", [&] { return bd.SelectUmValor(R"(select "a" || TXT from ASPAS where TXT="um")"); },
         "aum"},
        {"SelectUmValor_nao_atualiza_ocio",
         [&] { return bd.SelectUmValor_nao_atualiza_ocio(R"(select "b" || TXT from ASPAS)"); }, "bum"},
        {"Select_Campo", [&] { return bd.Select_Campo(R"("c" || TXT)", "ASPAS", "TXT", "um"); }, "cum"},
        {"ExecSQL",
         [&] {
             bd.ExecSQL(R"(update ASPAS set TXT="dois" where TXT="um")");
             return ValorTeste("select TXT from ASPAS").toString();
         },
         "dois"},
        {"ExecSQLList",
         [&] {
             QStringList lote{R"(update ASPAS set TXT="tres" where TXT="dois")"};
             bd.ExecSQLList(lote);
             return ValorTeste("select TXT from ASPAS").toString();
         },
         "tres"},
        {"Consulta_Em_StringList",
         [&] {
             QStringList lista;
             bd.Consulta_Em_StringList(R"(select "e" || TXT from ASPAS where TXT="tres")", &lista);
             return lista.join('|');
         },
         "etres"},
        {"UmRegistro",
         [&] {
             QString a, b;
             bd.UmRegistro(R"(select "f", TXT from ASPAS where TXT="tres")", a, b);
             return a + b;
         },
         "ftres"},
        {"TNQuery",
         [&] {
             TNQuery q(R"(select "g" || TXT as T from ASPAS where TXT="tres")");
             return q.FieldByName("T").AsString();
         },
         "gtres"},
    };
    for (const Caminho& c : caminhos)
        EXPECT_EQ(c.le(), Q(c.esperado)) << c.nome;
}

TEST(Bdfb, SelectUmValorDaUmValorComoTextoRegionalOuVazio) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("VALORES", "ID integer, C char(5), V varchar(10), D double precision, N numeric(18,4), "
                                 "DT date, TS timestamp");
    ExecutaTeste(
        "insert into VALORES values(1,'ab','  xy  ',1234.5,12.3456,'2024-04-02','2024-04-02 17:45:03')");
    ExecutaTeste("insert into VALORES(ID) values(2)");

    const struct {
        const char* comando;
        const char* esperado;
    } casos[] = {
        {"select ID from VALORES where ID=1", "1"},
        {"select C from VALORES where ID=1", "ab"},
        {"select V from VALORES where ID=1", "  xy"},
        {"select D from VALORES where ID=1", "1234,5"},
        {"select N from VALORES where ID=1", "12,3456"},
        {"select DT from VALORES where ID=1", "02/04/2024"},
        {"select TS from VALORES where ID=1", "02/04/2024 17:45:03"},
        {"select V from VALORES where ID=2", ""},          // NULL
        {"select ID, V from VALORES where ID=1", ""},      // two columns
        {"select ID from VALORES", ""},                    // two rows
        {"select ID from VALORES where ID=99", ""},        // no row
        {"select count(*) from VALORES where ID=99", "0"}, // the usual existence check
    };
    for (const auto& c : casos)
        EXPECT_EQ(bd.SelectUmValor(Q(c.comando)), Q(c.esperado)) << c.comando;
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

TEST(Bdfb, SelectUmValorComErroMostraAMensagemDeErroSQLEDaVazio) {
    TBdfb& bd = BancoTeste();
    Roteiro().EsperaMensagem();
    EXPECT_EQ(bd.SelectUmValor(R"(select "x" from TABELA_QUE_NAO_EXISTE)"), QString());
    ASSERT_EQ(Roteiro().Mensagens().size(), 1);
    EsperaMensagemErroSQL(Roteiro().Mensagens()[0], "select 'x' from TABELA_QUE_NAO_EXISTE");
}

TEST(Bdfb, SelectCampoProcuraPelaChaveAparadaEAparaAResposta) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("CAMPOS_SC", "COD varchar(10), NUM integer, NOME varchar(20)");
    ExecutaTeste("insert into CAMPOS_SC values('A1', 7, '  Maria  ')");
    EXPECT_EQ(bd.Select_Campo("NOME", "CAMPOS_SC", "COD", "  A1 "), Q("Maria"));
    EXPECT_EQ(bd.Select_Campo("NOME", "CAMPOS_SC", "NUM", 7), Q("Maria"));
    EXPECT_EQ(bd.Select_Campo("NOME", "CAMPOS_SC", "NUM", 8), QString());
}

// A new key comes from the column's generator: never one another draw gave, and past the rows an older
// client numbered itself with the highest key plus one.
TEST(Bdfb, NovoIdVemDoGeradorEPassaDasChavesGravadasSemEle) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("CHAVES_NI", "ID integer");
    ExecutaTeste("insert into CHAVES_NI values(41)");
    bd.CriaGenerator("CHAVES_NI", "ID");
    const int primeira = bd.novo_id("CHAVES_NI", "ID");
    EXPECT_EQ(primeira, 42);
    // Not inserted: a second draw still never gives it again.
    EXPECT_EQ(bd.novo_id("CHAVES_NI", "ID"), 43);
    ExecutaTeste("insert into CHAVES_NI values(100)");
    EXPECT_EQ(bd.novo_id("CHAVES_NI", "ID"), 101);
    EXPECT_EQ(bd.novo_id("CHAVES_NI", "ID"), 102);

    // The upkeep raises a generator left behind the column.
    ExecutaTeste("insert into CHAVES_NI values(500)");
    bd.CriaGenerator("CHAVES_NI", "ID");
    EXPECT_EQ(bd.GetGenerator("GEN_CHAVES_NI_ID", false), 500);

    // Without its generator no key is made up.
    RecriaTabelaTeste("CHAVES_SEM", "ID integer");
    Roteiro().EsperaMensagem();
    EXPECT_THROW(bd.novo_id("CHAVES_SEM", "ID"), ErroBanco);
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST(NomeGeradorChave, CurtoComoEstaLongoCortadoComHash) {
    EXPECT_EQ(NomeGeradorChave("conta_pr", "cpr_id"), "GEN_CONTA_PR_CPR_ID");
    const QString longo = NomeGeradorChave("INDUSTRIALIZACAO_TRANS", "IND_TRANS");
    EXPECT_EQ(longo.size(), 31);
    EXPECT_TRUE(longo.startsWith("G_INDUSTRIALIZACAO_TRA_")) << longo.toStdString();
    EXPECT_EQ(longo, NomeGeradorChave("industrializacao_trans", "ind_trans"));
    EXPECT_NE(longo, NomeGeradorChave("INDUSTRIALIZACAO_TRANS", "IND_TRANS2"));
}

TEST(Bdfb, ExecSQLGravaNumaTransacaoPropria) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("EXEC_OK", "ID integer");
    bd.ExecSQL("insert into EXEC_OK values(1)");
    // Committed: another connection sees it.
    QSqlDatabase outra = NovaConexaoTeste();
    QSqlQuery q(outra);
    ASSERT_TRUE(q.exec("select count(*) from EXEC_OK"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    q = QSqlQuery();
    FechaConexaoFirebird(outra);
}

TEST(Bdfb, ExecSQLComErroDesfazMostraEAbortaEmSilencio) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("EXEC_ERRO", "ID integer not null primary key, V integer");
    ExecutaTeste("insert into EXEC_ERRO values(1, 10)");
    ExecutaTeste("insert into EXEC_ERRO values(2, 20)");
    ExecutaTeste("insert into EXEC_ERRO values(3, 30)");
    Roteiro().EsperaMensagem("Comando SQL não executado");
    // Row 1 is updated before row 2 fails; none of it may stay.
    EXPECT_THROW(bd.ExecSQL(R"(update EXEC_ERRO set V = 100 / (ID - 2) where ID>0 and "a"="a")"),
                 AbortaSilencioso);
    EsperaMensagemErroSQL(Roteiro().Mensagens().value(0),
                          "update EXEC_ERRO set V = 100 / (ID - 2) where ID>0 and 'a'='a'");
    EXPECT_EQ(ValorTeste("select sum(V) from EXEC_ERRO").toInt(), 60);
    // The connection stays usable.
    bd.ExecSQL("insert into EXEC_ERRO values(4, 40)");
    EXPECT_EQ(ValorTeste("select count(*) from EXEC_ERRO").toInt(), 4);
}

TEST(Bdfb, ExecSQLListVazioDaFalsoSemTocarNada) {
    TBdfb& bd = BancoTeste();
    const QDateTime antes = bd.UltimaAtividade.addSecs(-100);
    bd.UltimaAtividade = antes;
    QStringList vazio;
    EXPECT_FALSE(bd.ExecSQLList(vazio));
    EXPECT_EQ(bd.UltimaAtividade, antes);
}

TEST(Bdfb, ExecSQLListGravaTudoNumaTransacaoEDeixaALinhaConvertida) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("LOTE_OK", "ID integer, T varchar(5)");
    QStringList lote{R"(insert into LOTE_OK values(1,"a"))", R"(insert into LOTE_OK values(2,"b"))"};
    EXPECT_TRUE(bd.ExecSQLList(lote));
    EXPECT_EQ(lote, (QStringList{"insert into LOTE_OK values(1,'a')", "insert into LOTE_OK values(2,'b')"}));
    EXPECT_EQ(ValorTeste("select list(T) from LOTE_OK").toString(), Q("a,b"));
}

// A sequence is not undone by a rollback, so it counts the attempts and lets the second statement fail
// on the first two (integer 1/3 and 2/3 are 0) and succeed on the third.
TEST(Bdfb, ExecSQLListQueFalhaDuasVezesEDepoisGravaDaVerdadeSemMensagem) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("LOTE_3A", "ID integer, V integer");
    ExecutaTeste("create sequence TENTATIVAS_3A");
    QStringList lote{"insert into LOTE_3A values(1, 0)",
                     "insert into LOTE_3A values(2, 1 / (gen_id(TENTATIVAS_3A, 1) / 3))"};
    const unsigned long long esperas = EsperasFeitas();
    EXPECT_TRUE(bd.ExecSQLList(lote));
    EXPECT_EQ(EsperasFeitas() - esperas, 2u); // a pause between attempts
    EXPECT_TRUE(Roteiro().Mostrados().empty());
    EXPECT_EQ(ValorTeste("select gen_id(TENTATIVAS_3A, 0) from rdb$database").toInt(), 3);
    // The failed attempts left nothing: row 1 once.
    EXPECT_EQ(ValorTeste("select count(*) from LOTE_3A").toInt(), 2);
}

// The user is told why, in words where the refusal is known (it was told "not stored" alone, a closed month
// or an existing key as much as anything else); the statement stays out of the message.
TEST(Bdfb, ExecSQLListQueFalhaTresVezesNaoDeixaNadaEMostraORollbackComACausa) {
    TBdfb& bd = BancoTeste();
    const struct {
        const char* recusado;
        const char* causa;
    } casos[] = {
        {R"(insert into LOTE_FALHA values(2, gen_id(TENTATIVAS_FALHA, 1) / 0, ""))",
         "O banco de dados recusou com a mensagem: "},
        {R"(update LOTE_FALHA set ID = 1, V = gen_id(TENTATIVAS_FALHA, 1) where ID = 3)",
         "Já existe em LOTE_FALHA um registro com a mesma chave"},
        {R"(insert into LOTE_FALHA values(gen_id(TENTATIVAS_FALHA, 1) + 10, 0, "mais de cinco"))",
         "Texto mais longo do que o campo comporta. Nada foi gravado."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.recusado);
        RecriaTabelaTeste("LOTE_FALHA", "ID integer not null primary key, V integer, T varchar(5)");
        ExecutaTeste("recreate sequence TENTATIVAS_FALHA");
        QStringList lote{R"(insert into LOTE_FALHA values(1, 0, ""))",
                         R"(insert into LOTE_FALHA values(3, 0, ""))", QString::fromUtf8(c.recusado)};
        Roteiro().EsperaMensagem();
        EXPECT_FALSE(bd.ExecSQLList(lote));
        ASSERT_EQ(Roteiro().Mensagens().size(), 1);
        const QString mensagem = Roteiro().Mensagens().first();
        EXPECT_TRUE(mensagem.startsWith(MsgLoteNaoGravado + Q("\r\r") + QString::fromUtf8(c.causa)))
            << mensagem.toStdString();
        EXPECT_FALSE(mensagem.contains(Q("insert"), Qt::CaseInsensitive)) << mensagem.toStdString();
        EXPECT_EQ(ValorTeste("select gen_id(TENTATIVAS_FALHA, 0) from rdb$database").toInt(), 3);
        EXPECT_EQ(ValorTeste("select count(*) from LOTE_FALHA").toInt(), 0);
        Roteiro().Limpa();
    }
}

TEST(Bdfb, UmRegistroInteiroEDataLeNulosComoValorNulo) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("UM_REG", "ID integer, N integer, TS timestamp, DT date");
    ExecutaTeste("insert into UM_REG values(1, 41, '2024-04-02 17:45:03', '2024-04-02')");
    ExecutaTeste("insert into UM_REG values(2, null, null, null)");

    int inteiro = 0;
    QDateTime data;
    EXPECT_TRUE(bd.UmRegistro("select N, TS from UM_REG where ID=1", inteiro, data));
    EXPECT_EQ(inteiro, 41);
    EXPECT_EQ(data, QDateTime(QDate(2024, 4, 2), QTime(17, 45, 3)));
    EXPECT_TRUE(bd.UmRegistro("select N, DT from UM_REG where ID=1", inteiro, data));
    EXPECT_EQ(data, QDateTime(QDate(2024, 4, 2), QTime(0, 0)));

    EXPECT_TRUE(bd.UmRegistro("select N, TS from UM_REG where ID=2", inteiro, data));
    EXPECT_EQ(inteiro, ValorNulo);
    EXPECT_EQ(inteiro, -2147483647 - 1);
    EXPECT_FALSE(data.isValid());
}

TEST(Bdfb, UmRegistroTextoNaoApara) {
    TBdfb& bd = BancoTeste();
    QString a = "x", b = "y";
    EXPECT_TRUE(bd.UmRegistro(
        R"(select cast("  a  " as varchar(10)), cast(null as varchar(5)) from rdb$database)", a, b));
    EXPECT_EQ(a, Q("  a  "));
    EXPECT_EQ(b, QString());
}

TEST(Bdfb, UmRegistroDeOutroFormatoMostraOErroEDevolveOsValoresIniciais) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("UM_REG_F", "ID integer, N integer");
    ExecutaTeste("insert into UM_REG_F values(1, 1)");
    ExecutaTeste("insert into UM_REG_F values(2, 2)");
    // Told in words of what was found, never the gateway's own name.
    const struct {
        const char* comando;
        const char* mensagem;
    } casos[] = {
        {"select ID, N from UM_REG_F where ID=9",
         "O registro procurado não foi encontrado no banco de dados: pode ter sido apagado em outra estação. "
         "Nada foi lido."},
        {"select ID, N from UM_REG_F",
         "O banco de dados tem mais de um registro onde só um era esperado. Nada foi lido."},
        {"select ID, N, N from UM_REG_F where ID=1",
         "A leitura do banco de dados trouxe 3 colunas onde eram esperadas 2 colunas. Nada foi lido."},
        {"select ID from UM_REG_F where ID=9",
         "A leitura do banco de dados trouxe 1 coluna onde eram esperadas 2 colunas. Nada foi lido."},
    };
    for (const auto& c : casos) {
        Roteiro().Limpa();
        Roteiro().EsperaMensagem();
        int inteiro = 5;
        QDateTime data = QDateTime::currentDateTime();
        EXPECT_FALSE(bd.UmRegistro(Q(c.comando), inteiro, data)) << c.comando;
        EXPECT_EQ(Roteiro().Mensagens(), QStringList{Q(c.mensagem)});
        EXPECT_EQ(inteiro, ValorNulo);
        EXPECT_FALSE(data.isValid());
    }
    Roteiro().Limpa();
    Roteiro().EsperaMensagem();
    QString a = "x", b = "y";
    EXPECT_FALSE(bd.UmRegistro("select NADA, ID from UM_REG_F", a, b));
    EsperaMensagemErroSQL(Roteiro().Mensagens().value(0), "select NADA, ID from UM_REG_F");
    EXPECT_TRUE(a.isEmpty() && b.isEmpty());
}

TEST(Bdfb, ConsultaEmStringListAcrescentaCadaColunaASuaLista) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("LISTAS_C", "ID integer, NOME varchar(20), VALOR double precision");
    ExecutaTeste("insert into LISTAS_C values(1, '  Ana ', 1.5)");
    ExecutaTeste("insert into LISTAS_C values(2, 'Bia', null)");
    QStringList ids{"já estava"}, nomes, valores;
    bd.Consulta_Em_StringList("select ID, NOME, VALOR from LISTAS_C order by ID", &ids, &nomes, &valores);
    EXPECT_EQ(ids, (QStringList{Q("já estava"), "1", "2"}));
    EXPECT_EQ(nomes, (QStringList{"Ana", "Bia"}));
    EXPECT_EQ(valores, (QStringList{"1,5", ""}));

    QStringList l[10];
    bd.Consulta_Em_StringList("select 1,2,3,4,5,6,7,8,9,10 from rdb$database", &l[0], &l[1], &l[2], &l[3],
                              &l[4], &l[5], &l[6], &l[7], &l[8], &l[9]);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(l[i], QStringList{QString::number(i + 1)});
}

TEST(Bdfb, ConsultaEmStringListComErroMostraEMantemOQueJaLeu) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("LISTAS_E", "ID integer");
    for (int i = 1; i <= 4; ++i)
        ExecutaTeste(QString("insert into LISTAS_E values(%1)").arg(i));
    QStringList lista;
    Roteiro().EsperaMensagem();
    // Rows 1 and 2 are read before row 3 divides by zero.
    bd.Consulta_Em_StringList("select 10 / (3 - ID) from LISTAS_E order by ID", &lista);
    EsperaMensagemErroSQL(Roteiro().Mensagens().value(0), "select 10 / (3 - ID) from LISTAS_E order by ID");
    EXPECT_EQ(lista, (QStringList{"5", "10"}));

    Roteiro().Limpa();
    Roteiro().EsperaMensagem();
    QStringList a, b;
    bd.Consulta_Em_StringList("select ID from LISTAS_E", &a, &b);
    EXPECT_TRUE(a.isEmpty() && b.isEmpty());
}

TEST(Bdfb, DataHoraDoServidor) {
    TBdfb& bd = BancoTeste();
    const QDateTime servidor = bd.sDateTime();
    EXPECT_LE(std::abs(servidor.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(bd.sDate(), QDate::currentDate());
    EXPECT_LE(std::abs(bd.sTime().secsTo(QTime::currentTime())), 5);
}

// A note's issue time is the real instant, in the state's offset, whatever zone the machine runs in:
// a server in UTC must not make a Bahia note three hours late.
TEST(Bdfb, InstanteDoServidorEmQualquerFuso) {
    TBdfb& bd = BancoTeste();
    const QByteArray antes = qgetenv("TZ");
    const bool tinha = qEnvironmentVariableIsSet("TZ");
    struct Caso {
        const char* fuso;
        const char* uf;
        int horas; // the state's offset
    };
    for (const Caso c :
         {Caso{"UTC", "BA", -3}, Caso{"Asia/Tokyo", "BA", -3}, Caso{"America/Sao_Paulo", "SE", -3},
          Caso{"UTC", "AM", -4}, Caso{"America/Noronha", "AC", -5}}) {
        qputenv("TZ", c.fuso);
        tzset();
        const QDateTime agora = QDateTime::currentDateTimeUtc();
        EXPECT_LE(std::abs(bd.InstanteServidor().secsTo(agora)), 5) << c.fuso;
        const QDateTime naUF = bd.AgoraNaUF(QString::fromLatin1(c.uf));
        const QDateTime esperada = agora.addSecs(c.horas * 3600);
        EXPECT_LE(std::abs(QDateTime(esperada.date(), esperada.time()).secsTo(naUF)), 5)
            << c.fuso << " " << c.uf;
    }
    if (tinha)
        qputenv("TZ", antes);
    else
        qunsetenv("TZ");
    tzset();
}

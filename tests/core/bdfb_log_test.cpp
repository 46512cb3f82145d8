// The SQL log: which record each operation writes, in order, in the Windows code page with CR LF.
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/consulta.h"
#include "platform/caminhos.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Q(const char* texto) {
    return QString::fromUtf8(texto);
}

class LogSQL : public ::testing::Test {
protected:
    void SetUp() override {
        RecriaTabelaTeste("LOG_T", "ID integer, T blob sub_type text, A blob sub_type binary");
        ExecutaTeste("insert into LOG_T(ID) values(1)");
        BancoTeste().CriaGenerator("LOG_T", "ID");
        IniciaLogSQLTeste(bd);
    }
    void TearDown() override { EncerraLogSQLTeste(bd); }
    TBdfb& bd = BancoTeste();
};

} // namespace

TEST_F(LogSQL, CadaOperacaoGravaSeuRotuloEOComandoNaOrdem) {
    QTemporaryDir pasta;
    bd.SelectUmValor(R"(select "ação" from rdb$database)");
    bd.SelectUmValor("select 1\rfrom rdb$database");
    bd.novo_id("LOG_T", "ID");
    bd.ExecSQL(R"(update LOG_T set ID=1 where "a"="a")");
    QStringList lote{R"(update LOG_T set ID=1 where "b"="b")", "update LOG_T set ID=1"};
    bd.ExecSQLList(lote);
    QStringList l[10];
    bd.Consulta_Em_StringList("select 1 from rdb$database", &l[0]);
    bd.Consulta_Em_StringList("select 1,2 from rdb$database", &l[0], &l[1]);
    bd.Consulta_Em_StringList("select 1,2,3,4,5,6 from rdb$database", &l[0], &l[1], &l[2], &l[3], &l[4],
                              &l[5]);
    bd.Consulta_Em_StringList("select 1,2,3,4,5,6,7,8,9,10 from rdb$database", &l[0], &l[1], &l[2], &l[3],
                              &l[4], &l[5], &l[6], &l[7], &l[8], &l[9]);
    QString a, b;
    bd.UmRegistro(R"(select "a", "b" from rdb$database)", a, b);
    bd.SalvaTexto("LOG_T", "ID", "T", "1", "texto");
    bd.CarregarTexto("LOG_T", "ID", "T", "1", l[0]);
    bd.SalvaArquivo("LOG_T", "ID", "A", "1", "");
    bd.CarregarArquivo("LOG_T", "ID", "A", "1", pasta.filePath("a"));
    bd.SalvaFoto("LOG_T", "ID", "A", "1", ImagemFoto());
    ImagemFoto foto;
    bd.CarregarFoto("LOG_T", "ID", "A", "1", foto);
    bd.FDBackup(CaminhoBancoTeste(), pasta.filePath("log.nbk"));
    TNQuery q(R"(select "q" from rdb$database)");
    bd.sDateTime();

    const QStringList esperado{
        "", // the line the session start writes
        "SelectUmValor",
        Q(R"(select "ação" from rdb$database)"),
        "",
        "SelectUmValor",
        "select 1",
        "from rdb$database",
        "",
        "SelectUmValor",
        "SELECT (SELECT GEN_ID(GEN_LOG_T_ID,MAXVALUE(1,COALESCE(MAX(ID),0)+1-GEN_ID(GEN_LOG_T_ID,0)))FROM "
        "LOG_T)FROM RDB$DATABASE",
        "",
        "ExecSQL",
        "update LOG_T set ID=1 where 'a'='a'",
        "",
        "ExecSQLList",
        "update LOG_T set ID=1 where 'b'='b'",
        "update LOG_T set ID=1",
        "",
        "Consulta_Em_StringList_1C",
        "select 1 from rdb$database",
        "",
        "Consulta_Em_StringList_2C",
        "select 1,2 from rdb$database",
        "",
        "Consulta_Em_StringList",
        "select 1,2,3,4,5,6 from rdb$database",
        "",
        "Consulta_Em_StringList_10C",
        "select 1,2,3,4,5,6,7,8,9,10 from rdb$database",
        "",
        "UmRegistro",
        R"(select "a", "b" from rdb$database)",
        "",
        "Salva Texto",
        "",
        "Carrega Texto",
        "",
        "Salva Arquivo",
        "",
        "Carrega Imagem",
        "",
        "Salva Imagem",
        "",
        "Carrega Imagem",
        "",
        "Backup",
        "",
        "TNQuery",
        R"(select "q" from rdb$database)",
        "",
        "SelectUmValor",
        "select current_timestamp from rdb$database",
        "",
    };
    EXPECT_EQ(LinhasLogSQLTeste(), esperado);
    // 8-bit code page, CR LF.
    EXPECT_TRUE(BytesLogSQLTeste().startsWith(
        "\r\nSelectUmValor\r\nselect \"a\xE7\xE3o\" from rdb$database\r\n\r\n"));
}

TEST_F(LogSQL, LoteQueFalhaSoDeixaNoLogOComandoRecusado) {
    QStringList lote{"update LOG_T set ID = ID", "update LOG_T set ID = ID / 0"};
    Roteiro().EsperaMensagem(MsgLoteNaoGravado);
    EXPECT_FALSE(bd.ExecSQLList(lote));
    // Not as a batch that was stored: the statement the user is no longer shown, under its own caption.
    EXPECT_EQ(LinhasLogSQLTeste(),
              QStringList({"", "ExecSQLList Rollback", "update LOG_T set ID = ID / 0", ""}));
}

TEST_F(LogSQL, LogDesligadoOuArquivoAusenteNaoGravaNada) {
    bd.LogSQL = false;
    bd.SelectUmValor("select 1 from rdb$database");
    TNQuery q1("select 1 from rdb$database");
    EXPECT_EQ(LinhasLogSQLTeste(), QStringList{""});

    bd.LogSQL = true;
    QFile::remove(plataforma::MapeiaCaminho(ArquivoLogSQL));
    EXPECT_EQ(bd.SelectUmValor("select 1 from rdb$database"), Q("1"));
    TNQuery q2("select 2 as N from rdb$database");
    EXPECT_EQ(q2.FieldByName("N").AsInteger(), 2);
    EXPECT_FALSE(QFile::exists(plataforma::MapeiaCaminho(ArquivoLogSQL)));
}

TEST_F(LogSQL, GatewayTemporarioNaoDesligaOLogDaSessao) {
    {
        QSqlDatabase outra = NovaConexaoTeste();
        {
            TBdfb temporario(outra, false);
            EXPECT_FALSE(temporario.LogSQL);
            temporario.SelectUmValor("select 1 from rdb$database");
        }
        FechaConexaoFirebird(outra);
    }
    EXPECT_TRUE(bd.LogSQL);
    bd.SelectUmValor("select 2 from rdb$database");
    EXPECT_EQ(LinhasLogSQLTeste(), (QStringList{"", "SelectUmValor", "select 2 from rdb$database", ""}));
}

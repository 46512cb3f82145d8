// Creating and conforming tables from their definitions, on the real embedded database.
#include "core/bdfb.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/estrutura_teste.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

QString Q(const char* texto) {
    return QString::fromUtf8(texto);
}

struct Coluna {
    const char* nome;
    const char* tipo;
    const char* valor = "";
};

TEstruturaTabela Definicao(const char* tabela, const char* chave, const std::vector<Coluna>& colunas,
                           const QStringList& naoNulos = {}) {
    TEstruturaTabela t;
    t.TABELA = Q(tabela);
    t.CHAVE = Q(chave);
    for (const Coluna& c : colunas) {
        t.CAMPOS << Q(c.nome);
        t.TIPOS << Q(c.tipo);
        t.VALOR << Q(c.valor);
    }
    t.NOTNULL = naoNulos;
    return t;
}

void GaranteMoeda() {
    if (ValorTeste("select count(*) from rdb$fields where rdb$field_name='MOEDA'").toInt() == 0)
        ExecutaTeste("CREATE DOMAIN MOEDA AS DOUBLE PRECISION DEFAULT 0 NOT NULL");
}

// As a run of the upkeep does it: the catalogue read afresh at its first look-up.
void Confere(const TEstruturaTabela& tab) {
    TBdfb& bd = BancoTeste();
    bd.Descarrega_Campos();
    bd.ConferirEstrutura(tab);
}

QStringList ComandosDe(const std::function<void()>& acao) {
    return ComandosExecutados(LogSQLDe(BancoTeste(), acao));
}

// Straight from the catalogue, not through the gateway.
QStringList ColunasNaOrdem(const QString& tabela) {
    QStringList nomes;
    QSqlQuery q(BancoTeste().FDCon);
    q.exec("select rdb$field_name from rdb$relation_fields where rdb$relation_name='" + tabela +
           "' order by rdb$field_position");
    while (q.next())
        nomes << q.value(0).toString().trimmed();
    return nomes;
}

QString DoCatalogo(const char* expressao, const QString& tabela, const QString& coluna) {
    return ValorTeste(QStringLiteral("select %1 from rdb$relation_fields r join rdb$fields f on "
                                     "f.rdb$field_name=r.rdb$field_source where r.rdb$relation_name='%2' and "
                                     "r.rdb$field_name='%3'")
                          .arg(Q(expressao), tabela, coluna))
        .toString()
        .trimmed();
}

int Largura(const QString& tabela, const QString& coluna) {
    return DoCatalogo("f.rdb$character_length", tabela, coluna).toInt();
}

bool NaoNula(const QString& tabela, const QString& coluna) {
    return DoCatalogo("coalesce(r.rdb$null_flag,0)", tabela, coluna) == "1";
}

QString Fonte(const QString& tabela, const QString& coluna) {
    return DoCatalogo("r.rdb$field_source", tabela, coluna);
}

QString ChavePrimaria(const QString& tabela) {
    return ValorTeste("select rdb$constraint_name from rdb$relation_constraints where rdb$relation_name='" +
                      tabela + "' and rdb$constraint_type='PRIMARY KEY'")
        .toString()
        .trimmed();
}

QStringList Posicoes(const QString& tabela, const QStringList& colunas) {
    QStringList comandos;
    for (int j = 0; j < colunas.size(); ++j)
        comandos << QStringLiteral("alter table %1 alter %2 position %3").arg(tabela, colunas[j]).arg(j + 1);
    return comandos;
}

} // namespace

TEST(CriarTabela, CadaColunaNumaLinhaAChaveNumaLinhaQueComecaComBrancoESemChaveAUltimaSemVirgula) {
    TBdfb& bd = BancoTeste();
    GaranteMoeda();
    struct Caso {
        TEstruturaTabela tab;
        QStringList comando;
    };
    const Caso casos[] = {
        {Definicao("TESTE_CRIA_CHAVE", "ID",
                   {{"ID", "INTEGER"}, {"NOME", "VARCHAR(30)"}, {"PRECO", "MOEDA"}, {"FLAG", "CHAR(1)"}},
                   {"FLAG"}),
         {"CREATE TABLE TESTE_CRIA_CHAVE(", "ID INTEGER NOT NULL, ", "NOME VARCHAR(30), ", "PRECO MOEDA, ",
          "FLAG CHAR(1) NOT NULL, ", " PRIMARY KEY(ID)", ");"}},
        {Definicao("TESTE_CRIA_SEM", "", {{"A", "INTEGER"}, {"B", "VARCHAR(10)"}}, {"A"}),
         {"CREATE TABLE TESTE_CRIA_SEM(", "A INTEGER NOT NULL, ", "B VARCHAR(10) ", ");"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tab.TABELA.toStdString());
        ApagaTabelaTeste(caso.tab.TABELA);
        const QStringList log = LogSQLDe(bd, [&] { bd.CriarTabela(caso.tab); });
        // Nothing looked up before: one statement, as built.
        EXPECT_EQ(log, QStringList{""} + QStringList{"ExecSQL"} + caso.comando + QStringList{""});
        EXPECT_EQ(ColunasNaOrdem(caso.tab.TABELA), caso.tab.CAMPOS);
        for (const QString& coluna : caso.tab.CAMPOS)
            EXPECT_EQ(NaoNula(caso.tab.TABELA, coluna),
                      coluna == caso.tab.CHAVE || caso.tab.NOTNULL.contains(coluna))
                << coluna.toStdString();
        EXPECT_EQ(ChavePrimaria(caso.tab.TABELA).isEmpty(), caso.tab.CHAVE.isEmpty());
    }
}

TEST(CriarTabela, RelatadaSoNoModoDesenvolvedorOuComSegundoParametro) {
    TBdfb& bd = BancoTeste();
    const TEstruturaTabela tab = Definicao("TESTE_RELATO", "ID", {{"ID", "INTEGER"}});
    struct Caso {
        const char* parametro;
        bool desenvolvedor;
        bool relata;
    };
    for (const Caso& caso :
         {Caso{"", false, false}, Caso{"   ", false, false}, Caso{"S", false, true}, Caso{"", true, true}}) {
        SCOPED_TRACE(std::string("'") + caso.parametro + "' " + (caso.desenvolvedor ? "desenvolvedor" : ""));
        const ModoDaExecucao modo(Q(caso.parametro), caso.desenvolvedor);
        ApagaTabelaTeste(tab.TABELA);
        Roteiro().Limpa();
        if (caso.relata) Roteiro().EsperaMensagem();
        bd.CriarTabela(tab);
        EXPECT_EQ(Roteiro().Mensagens(), caso.relata
                                             ? QStringList{"Banco de Dados Atualizado Automaticamente: "
                                                           "\r\rTESTE_RELATO"}
                                             : QStringList{});
    }
}

TEST(ConferirEstrutura, ColunaQueFaltaEntraComSuaCargaNasLinhasExistentesENaPosicaoDefinida) {
    GaranteMoeda();
    RecriaTabelaTeste("TESTE_ACRESCENTA", "ID integer not null primary key, NOME varchar(20)");
    ExecutaTeste("insert into TESTE_ACRESCENTA(ID,NOME) values(1,'um')");
    ExecutaTeste("insert into TESTE_ACRESCENTA(ID,NOME) values(2,'dois')");
    const TEstruturaTabela tab = Definicao("TESTE_ACRESCENTA", "ID",
                                           {{"ID", "INTEGER"},
                                            {"FLAG", "CHAR(1)", "N"},
                                            {"NOME", "VARCHAR(20)"},
                                            {"QTD", "DOUBLE PRECISION", "0"},
                                            {"OBS", "VARCHAR(10)"},
                                            {"PRECO", "MOEDA"}},
                                           {"FLAG"});

    const QStringList comandos = ComandosDe([&] { Confere(tab); });

    EXPECT_EQ(comandos,
              QStringList(
                  {"alter table TESTE_ACRESCENTA add FLAG CHAR(1)", "update TESTE_ACRESCENTA set FLAG='N'",
                   "alter table TESTE_ACRESCENTA add QTD DOUBLE PRECISION",
                   "update TESTE_ACRESCENTA set QTD='0'", "alter table TESTE_ACRESCENTA add OBS VARCHAR(10)",
                   "alter table TESTE_ACRESCENTA add PRECO MOEDA",
                   "ALTER TABLE TESTE_ACRESCENTA ALTER FLAG SET NOT NULL"}) +
                  Posicoes("TESTE_ACRESCENTA", tab.CAMPOS));
    EXPECT_EQ(ColunasNaOrdem("TESTE_ACRESCENTA"), tab.CAMPOS);
    EXPECT_EQ(ValorTeste("select count(*) from TESTE_ACRESCENTA where FLAG='N' and QTD=0 and OBS is null "
                         "and PRECO=0")
                  .toInt(),
              2);
    EXPECT_TRUE(NaoNula("TESTE_ACRESCENTA", "FLAG"));
    EXPECT_EQ(Fonte("TESTE_ACRESCENTA", "PRECO"), "MOEDA");
}

TEST(ConferirEstrutura, NaoNuloSoDepoisDeCarregarOsNulosESemCargaAColunaFicaNulaERelatada) {
    TBdfb& bd = BancoTeste();
    struct Caso {
        bool linhaNula;
        const char* valor;
        QStringList comandos;
        bool naoNula;
        const char* valorDaLinhaNula;
    };
    const Caso casos[] = {
        {false, "", {"ALTER TABLE TESTE_NAONULO ALTER C SET NOT NULL"}, true, nullptr},
        {true,
         "X",
         {"update TESTE_NAONULO set C='X' where C is null", "ALTER TABLE TESTE_NAONULO ALTER C SET NOT NULL"},
         true,
         "X"},
        {true, "", {}, false, nullptr},
    };
    const QString aviso =
        Q("Campo com valores nulos não pôde ser definido como NOT NULL:\rTESTE_NAONULO -> C");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.linhaNula ? "com nulo, carga '" : "sem nulo, carga '") + caso.valor +
                     "'");
        RecriaTabelaTeste("TESTE_NAONULO", "ID integer not null primary key, C char(1)");
        ExecutaTeste("insert into TESTE_NAONULO(ID,C) values(1,'A')");
        if (caso.linhaNula) ExecutaTeste("insert into TESTE_NAONULO(ID) values(2)");
        const TEstruturaTabela tab =
            Definicao("TESTE_NAONULO", "ID", {{"ID", "INTEGER"}, {"C", "CHAR(1)", caso.valor}}, {"C"});

        const ModoDaExecucao modo("S");
        Roteiro().Limpa();
        const bool relata = !caso.naoNula;
        if (relata) Roteiro().EsperaMensagem(aviso);
        const QStringList log = LogSQLDe(bd, [&] { Confere(tab); });

        EXPECT_EQ(ComandosExecutados(log), caso.comandos);
        EXPECT_EQ(NaoNula("TESTE_NAONULO", "C"), caso.naoNula);
        EXPECT_EQ(RotulosDoLog(log).contains("Aviso"), relata);
        if (caso.valorDaLinhaNula) {
            EXPECT_EQ(ValorTeste("select C from TESTE_NAONULO where ID=2").toString().trimmed(),
                      Q(caso.valorDaLinhaNula));
        }
    }
}

TEST(ConferirEstrutura, TextoSoAlargaComparandoEmCaracteres) {
    struct Caso {
        const char* gravado;
        const char* definido;
        int largura;
        QStringList comandos;
    };
    const Caso casos[] = {
        {"varchar(40)", "VARCHAR(60)", 60, {"alter table TESTE_LARGURA alter TXT type VARCHAR(60)"}},
        {"varchar(40)", "varchar(60)", 60, {"alter table TESTE_LARGURA alter TXT type VARCHAR(60)"}},
        {"varchar(80)", "VARCHAR(60)", 80, {}},
        {"varchar(60)", "VARCHAR(60)", 60, {}},
        {"char(5)", "CHAR(10)", 10, {"alter table TESTE_LARGURA alter TXT type CHAR(10)"}},
        // Four bytes a character: a byte count would take 40 for wide enough.
        {"varchar(10) character set UTF8",
         "VARCHAR(20)",
         20,
         {"alter table TESTE_LARGURA alter TXT type VARCHAR(20)"}},
        {"varchar(40) character set UTF8", "VARCHAR(20)", 40, {}},
        {"integer", "VARCHAR(20)", 0, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.gravado) + " -> " + caso.definido);
        RecriaTabelaTeste("TESTE_LARGURA",
                          QStringLiteral("ID integer not null primary key, TXT ") + Q(caso.gravado));
        const TEstruturaTabela tab =
            Definicao("TESTE_LARGURA", "ID", {{"ID", "INTEGER"}, {"TXT", caso.definido}});
        EXPECT_EQ(ComandosDe([&] { Confere(tab); }), caso.comandos);
        EXPECT_EQ(Largura("TESTE_LARGURA", "TXT"), caso.largura);
    }
}

TEST(ConferirEstrutura, ChavePrimariaQueFaltaEAcrescentadaOuRelatadaQuandoNaoPode) {
    struct Caso {
        bool repetida;
        QString chave;
    };
    for (const Caso& caso : {Caso{false, "PK_TESTE_PK"}, Caso{true, ""}}) {
        SCOPED_TRACE(caso.repetida ? "chave repetida" : "chave única");
        RecriaTabelaTeste("TESTE_PK", "ID integer, NOME varchar(10)");
        ExecutaTeste("insert into TESTE_PK(ID) values(1)");
        if (caso.repetida) ExecutaTeste("insert into TESTE_PK(ID) values(1)");
        const TEstruturaTabela tab =
            Definicao("TESTE_PK", "ID", {{"ID", "INTEGER"}, {"NOME", "VARCHAR(10)"}});

        Roteiro().Limpa();
        if (caso.repetida) {
            Roteiro().EsperaMensagem("Comando SQL não executado");
            Roteiro().EsperaMensagem(
                Q("A tabela \"TESTE_PK\" encontra-se sem chave primária e o sistema não "
                  "conseguiu criá-la.\r\rEntre em contato com o administrador do banco de "
                  "dados."));
        }
        const QStringList comandos = ComandosDe([&] { Confere(tab); });

        EXPECT_EQ(comandos, QStringList({"ALTER TABLE TESTE_PK ALTER ID SET NOT NULL",
                                         "alter table TESTE_PK add CONSTRAINT PK_TESTE_PK PRIMARY KEY(ID)"}));
        EXPECT_EQ(ChavePrimaria("TESTE_PK"), caso.chave);
        EXPECT_TRUE(NaoNula("TESTE_PK", "ID"));
    }
}

TEST(ConferirEstrutura, OrdemDasColunasRestauradaSoSemColunaAMais) {
    for (const bool aMais : {false, true}) {
        SCOPED_TRACE(aMais ? "com coluna a mais" : "mesmas colunas");
        RecriaTabelaTeste("TESTE_ORDEM",
                          QStringLiteral("C integer, A integer not null primary key, B varchar(5)") +
                              (aMais ? ", EXTRA integer" : ""));
        const TEstruturaTabela tab =
            Definicao("TESTE_ORDEM", "A", {{"A", "INTEGER"}, {"B", "VARCHAR(5)"}, {"C", "INTEGER"}});
        const QStringList antes = ColunasNaOrdem("TESTE_ORDEM");

        const QStringList comandos = ComandosDe([&] { Confere(tab); });

        EXPECT_EQ(comandos, aMais ? QStringList{} : Posicoes("TESTE_ORDEM", tab.CAMPOS));
        EXPECT_EQ(ColunasNaOrdem("TESTE_ORDEM"), aMais ? antes : tab.CAMPOS);
    }
}

TEST(ConferirEstrutura, DuplaPrecisaoDefinidaComoMoedaSoConvertidaQuandoOsNomesDiferem) {
    TBdfb& bd = BancoTeste();
    GaranteMoeda();
    struct Caso {
        const char* nome;
        bool faltaColuna;
        bool linhaNula;
        const char* valor;
        bool convertida;
    };
    const Caso casos[] = {
        {"nomes diferentes", true, false, "", true},
        {"mesmos nomes", false, false, "", false},
        {"nulos sem carga", true, true, "", false},
        {"nulos com carga", true, true, "0", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        RecriaTabelaTeste("TESTE_MOEDA",
                          QStringLiteral("ID integer not null primary key, PRECO double precision") +
                              (caso.faltaColuna ? "" : ", OBS varchar(5)"));
        ExecutaTeste("insert into TESTE_MOEDA(ID,PRECO) values(1,2.5)");
        if (caso.linhaNula) ExecutaTeste("insert into TESTE_MOEDA(ID) values(2)");
        const TEstruturaTabela tab = Definicao(
            "TESTE_MOEDA", "ID", {{"ID", "INTEGER"}, {"PRECO", "MOEDA", caso.valor}, {"OBS", "VARCHAR(5)"}});

        const QStringList log = LogSQLDe(bd, [&] { Confere(tab); });

        EXPECT_EQ(ComandosExecutados(log).contains("alter table TESTE_MOEDA alter PRECO type MOEDA"),
                  caso.convertida);
        EXPECT_EQ(Fonte("TESTE_MOEDA", "PRECO") == "MOEDA", caso.convertida);
        EXPECT_EQ(ValorTeste("select PRECO from TESTE_MOEDA where ID=1").toDouble(), 2.5);
        EXPECT_EQ(RotulosDoLog(log).contains("Aviso"), caso.linhaNula && !caso.convertida);
    }
}

TEST(ConferirEstrutura, SegundaPassagemSoConsulta) {
    TBdfb& bd = BancoTeste();
    GaranteMoeda();
    RecriaTabelaTeste("TESTE_SEGUNDA", "B varchar(10), ID integer, P double precision, N integer");
    ExecutaTeste("insert into TESTE_SEGUNDA(B,ID,P,N) values('x',1,1.5,5)");
    const TEstruturaTabela tab = Definicao(
        "TESTE_SEGUNDA", "ID",
        {{"ID", "INTEGER"}, {"B", "VARCHAR(20)"}, {"P", "MOEDA"}, {"N", "INTEGER"}, {"NOVA", "CHAR(1)", "S"}},
        {"N", "NOVA"});
    EXPECT_FALSE(ComandosDe([&] { Confere(tab); }).isEmpty());
    ASSERT_EQ(ColunasNaOrdem("TESTE_SEGUNDA"), tab.CAMPOS);
    EXPECT_EQ(Fonte("TESTE_SEGUNDA", "P"), "MOEDA");

    const QStringList log = LogSQLDe(bd, [&] { Confere(tab); });

    for (const QString& rotulo : RotulosDoLog(log))
        EXPECT_TRUE(rotulo == "SelectUmValor" || rotulo.startsWith("Consulta_Em_StringList"))
            << rotulo.toStdString();
}

TEST(ConferirEstrutura, ColunaAMaisSoRelatadaComSegundoParametroESoApagadaComLimpaESim) {
    TBdfb& bd = BancoTeste();
    const QString texto = Q("Campo a mais: \rTESTE_SOBRA -> EXTRA");
    struct Caso {
        const char* parametro;
        bool pergunta;
        bool sim;
        bool mantida;
    };
    for (const Caso& caso : {Caso{"", false, false, true}, Caso{"S", false, false, true},
                             Caso{"LIMPA", true, false, true}, Caso{"LIMPA", true, true, false}}) {
        SCOPED_TRACE(std::string("'") + caso.parametro + (caso.sim ? "' sim" : "'"));
        RecriaTabelaTeste("TESTE_SOBRA", "ID integer not null primary key, EXTRA varchar(5)");
        const TEstruturaTabela tab = Definicao("TESTE_SOBRA", "ID", {{"ID", "INTEGER"}});
        const ModoDaExecucao modo(Q(caso.parametro));
        Roteiro().Limpa();
        if (caso.pergunta)
            Roteiro().RespondeSN(caso.sim, texto + "\r\rDeseja apaga-lo?");
        else if (*caso.parametro)
            Roteiro().EsperaMensagem(texto);

        const QStringList comandos = ComandosDe([&] { Confere(tab); });

        EXPECT_EQ(bd.checa_campo_existe("TESTE_SOBRA", "EXTRA"), caso.mantida);
        EXPECT_EQ(comandos, caso.mantida ? QStringList{} : QStringList{"alter table TESTE_SOBRA drop EXTRA"});
        if (caso.pergunta) {
            EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().at(0)), "Não");
        } else if (*caso.parametro) {
            EXPECT_EQ(Roteiro().Mensagens(), QStringList{texto});
        }
    }
}

TEST(ConsultasDaEstrutura, TabelaColunaNaoNuloEChavePrimaria) {
    TBdfb& bd = BancoTeste();
    GaranteMoeda();
    RecriaTabelaTeste("TESTE_CONSULTA",
                      "ID integer not null primary key, NN varchar(5) not null, LIVRE integer, "
                      "VALOR MOEDA");
    EXPECT_TRUE(bd.checa_tabela_existe("TESTE_CONSULTA"));
    EXPECT_FALSE(bd.checa_tabela_existe("TESTE_NAO_HA"));
    EXPECT_TRUE(bd.checa_campo_existe("teste_consulta", "livre"));
    EXPECT_FALSE(bd.checa_campo_existe("TESTE_CONSULTA", "NADA"));
    EXPECT_TRUE(bd.Checa_Primary_Key("TESTE_CONSULTA", "ID"));
    EXPECT_FALSE(bd.Checa_Primary_Key("TESTE_CONSULTA", "NN"));

    struct Caso {
        const char* coluna;
        bool naoNula;
    };
    // A column of the NOT NULL domain is NOT NULL without a flag of its own.
    for (const Caso& caso :
         {Caso{"ID", true}, Caso{"NN", true}, Caso{"LIVRE", false}, Caso{"VALOR", true}, Caso{"NADA", false}})
        EXPECT_EQ(bd.Checa_Not_Null("TESTE_CONSULTA", Q(caso.coluna)), caso.naoNula) << caso.coluna;
}

TEST(ConsultasDaEstrutura, AtivaEDesativaNaoNuloSoOndeMudaAlgo) {
    TBdfb& bd = BancoTeste();
    GaranteMoeda();
    RecriaTabelaTeste("TESTE_ATIVA",
                      "ID integer not null primary key, NN varchar(5) not null, LIVRE integer, "
                      "VALOR MOEDA");
    struct Caso {
        const char* coluna;
        bool ativa;
        QStringList comandos;
        bool naoNula;
    };
    const Caso casos[] = {
        {"LIVRE", true, {"ALTER TABLE TESTE_ATIVA ALTER LIVRE SET NOT NULL"}, true},
        {"NN", true, {}, true},
        {"VALOR", true, {}, false},
        {"NADA", true, {}, false},
        {"NN", false, {"ALTER TABLE TESTE_ATIVA ALTER NN DROP NOT NULL"}, false},
        {"NN", false, {}, false},
        {"VALOR", false, {}, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.ativa ? "ativa " : "desativa ") + caso.coluna);
        EXPECT_EQ(ComandosDe([&] {
                      if (caso.ativa)
                          bd.Ativa_Not_Null("TESTE_ATIVA", Q(caso.coluna));
                      else
                          bd.Desativa_Not_Null("TESTE_ATIVA", Q(caso.coluna));
                  }),
                  caso.comandos);
        EXPECT_EQ(NaoNula("TESTE_ATIVA", Q(caso.coluna)), caso.naoNula);
    }
    ExecutaTeste("insert into TESTE_ATIVA(ID,NN,LIVRE) values(1,'a',1)");
    EXPECT_EQ(ValorTeste("select VALOR from TESTE_ATIVA").toDouble(), 0.0);
}

TEST(CatalogoDeColunas, TipoLarguraEmCaracteresEDominioGuardadosAteRecarregar) {
    TBdfb& bd = BancoTeste();
    GaranteMoeda();
    RecriaTabelaTeste("TESTE_CATALOGO",
                      "C char(7), V varchar(9) character set UTF8, D double precision, M MOEDA");
    bd.Carrega_Campos();
    struct Caso {
        const char* coluna;
        int tipo;
        int tamanho;
        const char* dominio;
    };
    for (const Caso& caso : {Caso{"c", 14, 7, ""}, Caso{"V", 37, 9, ""}, Caso{"D", 27, 8, ""},
                             Caso{"M", 27, 8, "MOEDA"}, Caso{"NADA", -1, -1, nullptr}}) {
        SCOPED_TRACE(caso.coluna);
        EXPECT_EQ(bd.Carrega_Campos_Tipo("teste_catalogo", Q(caso.coluna)), caso.tipo);
        EXPECT_EQ(bd.Carrega_Campos_Tamanho("TESTE_CATALOGO", Q(caso.coluna)), caso.tamanho);
        const QString dominio = bd.Carrega_Campos_Dominio("TESTE_CATALOGO", Q(caso.coluna));
        if (!caso.dominio)
            EXPECT_EQ(dominio, "");
        else if (*caso.dominio)
            EXPECT_EQ(dominio, Q(caso.dominio));
        else
            EXPECT_TRUE(dominio.startsWith("RDB$")) << dominio.toStdString();
    }

    ExecutaTeste("alter table TESTE_CATALOGO add N integer");
    EXPECT_EQ(bd.Carrega_Campos_Tipo("TESTE_CATALOGO", "N"), -1);
    bd.Carrega_Campos_Define_Tipo("TESTE_CATALOGO", "D", 99);
    EXPECT_EQ(bd.Carrega_Campos_Tipo("TESTE_CATALOGO", "D"), 99);
    bd.Carrega_Campos();
    EXPECT_EQ(bd.Carrega_Campos_Tipo("TESTE_CATALOGO", "N"), 8);
    EXPECT_EQ(bd.Carrega_Campos_Tipo("TESTE_CATALOGO", "D"), 27);
}

TEST(CatalogoDeColunas, CharViraVarcharDoMesmoTamanho) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("TESTE_VARCHAR", "C char(7), V varchar(3)");
    ExecutaTeste("insert into TESTE_VARCHAR(C) values('abc')");
    bd.Carrega_Campos();

    EXPECT_EQ(ComandosDe([&] {
                  bd.Transforma_Campo_Varchar("TESTE_VARCHAR", "C", false);
                  bd.Transforma_Campo_Varchar("TESTE_VARCHAR", "V", false);
              }),
              QStringList{"alter table TESTE_VARCHAR alter C type varchar(7)"});
    EXPECT_EQ(DoCatalogo("f.rdb$field_type", "TESTE_VARCHAR", "C"), "37");
    EXPECT_EQ(Largura("TESTE_VARCHAR", "C"), 7);
    EXPECT_EQ(bd.Carrega_Campos_Tipo("TESTE_VARCHAR", "C"), 37);
    EXPECT_EQ(ValorTeste("select C from TESTE_VARCHAR").toString().trimmed(), "abc");
}

// The zorb-criabase tool, run as the installation runs it, and the database it leaves.
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/criabanco.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "shell/base_nova.h"
#include "shell/chaves_indices.h"
#include "shell/estrutura_bd.h"
#include "shell/estrutura_tabelas.h"
#include "shell/mdmo.h"
#include "shell/senhas_usuario.h"
#include "tests/shell/recusa_uf_readme.h"
#include "tests/support/banco_teste.h"
#include "tests/support/caminhos_teste.h"
#include "tests/support/criabase_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Execucao = ExecucaoCriaBase;

Execucao RodaCriaBase(const QStringList& argumentos, const QString& pastaExe = {}) {
    return ::RodaCriaBase(CaminhoPrograma(QStringLiteral("zorb-criabase")), argumentos, pastaExe);
}

QStringList Linhas(const QSqlDatabase& conexao, const QString& consulta) {
    QStringList linhas;
    QSqlQuery q(conexao);
    if (!q.exec(consulta)) {
        ADD_FAILURE() << consulta.toStdString();
        return linhas;
    }
    while (q.next()) {
        QStringList valores;
        for (int i = 0; i < q.record().count(); ++i)
            valores << q.value(i).toString().trimmed();
        linhas << valores.join(u'|');
    }
    linhas.sort();
    return linhas;
}

QString Valor(const QSqlDatabase& conexao, const QString& consulta) {
    const QStringList linhas = Linhas(conexao, consulta);
    return linhas.size() == 1 ? linhas.first() : QStringLiteral("<%1 linhas>").arg(linhas.size());
}

const QString TabelasDoUsuario = QStringLiteral(
    "select rdb$relation_name from rdb$relations where rdb$system_flag=0 and rdb$view_blr is null");

// Every foreign key: table|column|parent|parent column|update rule|delete rule.
const QString ChavesNoCatalogo =
    QStringLiteral("select c.rdb$relation_name, s.rdb$field_name, p.rdb$relation_name, ps.rdb$field_name, "
                   "f.rdb$update_rule, "
                   "f.rdb$delete_rule from rdb$relation_constraints c "
                   "join rdb$ref_constraints f on f.rdb$constraint_name=c.rdb$constraint_name "
                   "join rdb$relation_constraints p on p.rdb$constraint_name=f.rdb$const_name_uq "
                   "join rdb$index_segments s on s.rdb$index_name=c.rdb$index_name "
                   "join rdb$index_segments ps on ps.rdb$index_name=p.rdb$index_name "
                   "where c.rdb$constraint_type='FOREIGN KEY'");

// Indexes and unique constraints, without those of the primary and foreign keys.
const QString IndicesDoUsuario = QStringLiteral(
    "select rdb$index_name, rdb$relation_name, coalesce(rdb$unique_flag,0) from rdb$indices "
    "where rdb$system_flag=0 and rdb$index_name not in(select rdb$index_name from rdb$relation_constraints "
    "where rdb$constraint_type in('PRIMARY KEY','FOREIGN KEY'))");

QStringList ChavesDefinidas() {
    QStringList linhas;
    for (std::size_t i = 0; i < QuantidadeChavesEstrangeiras; ++i) {
        const ChaveEstrangeira& c = ChavesEstrangeiras[i];
        linhas << QStringList{c.tabela,      c.campo,   c.tabelaMestre,
                              c.campoMestre, "CASCADE", c.apagaEmCascata ? "CASCADE" : "RESTRICT"}
                      .join(u'|');
    }
    linhas.sort();
    return linhas;
}

// A database made by the tool once for the whole suite, with its own connection and gateway.
class BaseCriada : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pasta = std::make_unique<QTemporaryDir>();
        caminho = pasta->filePath(QStringLiteral("nova.fdb"));
        execucao = RodaCriaBase({caminho});
        QString erro;
        conexao = AbreConexaoFirebird(caminho, UsuarioBancoTeste, SenhaBancoTeste, erro);
        if (!conexao.isOpen()) return;
        gravacaoForcada = Valor(conexao, QStringLiteral("select MON$FORCED_WRITES from MON$DATABASE"));
        FechaConexaoFirebird(conexao);
        // As handed over, read above; the suite's own commits then don't wait for the disk.
        GravacaoForcadaFirebird(caminho, UsuarioBancoTeste, SenhaBancoTeste, false, erro);
        conexao = AbreConexaoFirebird(caminho, UsuarioBancoTeste, SenhaBancoTeste, erro);
    }
    static void TearDownTestSuite() {
        FechaConexaoFirebird(conexao);
        pasta.reset();
    }

    void SetUp() override {
        ASSERT_EQ(execucao.codigo, 0) << execucao.erros.toStdString();
        ASSERT_TRUE(conexao.isOpen());
        gateway = std::make_unique<TBdfb>(conexao, false);
        anterior = Bdfb;
        Bdfb = gateway.get();
    }
    void TearDown() override {
        Bdfb = anterior;
        gateway.reset();
    }

    static inline std::unique_ptr<QTemporaryDir> pasta;
    static inline QString caminho;
    static inline Execucao execucao;
    static inline QString gravacaoForcada;
    static inline QSqlDatabase conexao;
    std::unique_ptr<TBdfb> gateway;
    TBdfb* anterior = nullptr;
};

} // namespace

TEST_F(BaseCriada, TemOCatalogoCompletoEDizOQueFez) {
    QStringList tabelas;
    for (const TabelaDefinida& t : TodasTabelasDefinidas())
        tabelas << t.tabela;
    tabelas.sort();
    // 128 tables, the record of the closed fiscal months reopened, the mark of a month being closed, the
    // apportionment's turn, the record of the administrators' authorizations, the wrong passwords and the
    // regime of PIS/COFINS by year, the export notes' declarations and the GNRE portal's configurations.
    EXPECT_EQ(tabelas.size(), 137);
    EXPECT_EQ(Linhas(conexao, TabelasDoUsuario), tabelas);

    QStringList sequencias;
    for (std::size_t i = 0; i < QuantidadeSequenciasNumeracao; ++i)
        sequencias << SequenciasNumeracao[i];
    for (std::size_t i = 0; i < QuantidadeSequenciasDefinidas; ++i)
        sequencias << NomeGeradorChave(QLatin1String(SequenciasDefinidas[i].tabela),
                                       QLatin1String(SequenciasDefinidas[i].campo));
    sequencias.sort();
    // 82, the key of the record of reopened closed months, that of each reopening's authorization and
    // that of the administrators' authorizations
    EXPECT_EQ(sequencias.size(), 85);
    EXPECT_EQ(Linhas(conexao, "select rdb$generator_name from rdb$generators where rdb$system_flag=0"),
              sequencias);
    for (const QString& s : sequencias)
        EXPECT_EQ(Valor(conexao, "select gen_id(" + s + ",0) from rdb$database"), "0") << s.toStdString();

    EXPECT_EQ(Linhas(conexao, ChavesNoCatalogo), ChavesDefinidas());
    EXPECT_EQ(Valor(conexao, "select count(*) from rdb$ref_constraints where rdb$delete_rule='CASCADE'"),
              "46");
    const QStringList nomes = Linhas(
        conexao,
        "select rdb$constraint_name from rdb$relation_constraints where rdb$constraint_type='FOREIGN KEY'");
    EXPECT_EQ(nomes.size(), 132);
    EXPECT_TRUE(nomes.contains("FK_CONTA_PR_BAIXA_CPR_ID"));
    EXPECT_TRUE(nomes.contains("FK_INDUSTRIALIZACAO_TR_IND_ID_O"));
    // On a new database no name needs the second attempt.
    for (const QString& nome : nomes)
        EXPECT_FALSE(nome.contains("__")) << nome.toStdString();
    for (std::size_t i = 0; i < QuantidadeChavesEstrangeiras; ++i) {
        const ChaveEstrangeira& c = ChavesEstrangeiras[i];
        EXPECT_EQ(
            Valor(conexao, QStringLiteral("select coalesce(rdb$null_flag,0) from rdb$relation_fields where "
                                          "rdb$relation_name='%1' and rdb$field_name='%2'")
                               .arg(c.tabela, c.campo)),
            c.naoNulo ? "1" : "0")
            << c.tabela << "." << c.campo;
    }

    QStringList indices;
    for (std::size_t i = 0; i < QuantidadeIndicesDefinidos; ++i) {
        const QString comando = IndicesDefinidos[i].comando;
        const QString tabela = QRegularExpression("(?: ON |ALTER TABLE )(\\w+)").match(comando).captured(1);
        indices << QStringLiteral("%1|%2|%3")
                       .arg(IndicesDefinidos[i].nome, tabela, comando.contains("UNIQUE") ? "1" : "0");
    }
    for (std::size_t i = 0; i < QuantidadeUnicasDefinidas; ++i) {
        const QString comando = UnicasDefinidas[i].comando;
        indices << QStringLiteral("%1|%2|1").arg(UnicasDefinidas[i].nome,
                                                 QRegularExpression(" ON (\\w+)").match(comando).captured(1));
    }
    indices.sort();
    EXPECT_EQ(Linhas(conexao, IndicesDoUsuario), indices);

    EXPECT_EQ(Valor(conexao, "select RESULTADO from SALDO_LINHA_MONTAGEM_10('QUALQUER')"), "0");

    EXPECT_EQ(Valor(conexao, "select PRO_UF, LENG_MAT_ID, FINANCEIRO from CONFIG"), "BA|20|S");
    // Built without waiting for the disk, handed over waiting for it at every commit.
    EXPECT_EQ(gravacaoForcada, "1");
    // Made by the embedded engine on this machine: its zone is the one a server here would read its clock in.
    EXPECT_EQ(Valor(conexao, "select cast(K_DH_EXE as date), K_PLANILHA_LIBRE, K_FUSO_SERVIDOR from KERNEL"),
              DataVersaoPrograma().toString(Qt::ISODate) + "|S|" +
                  QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    QString direitos = QStringLiteral("''");
    for (const TDireito& d : TabelaDireitos)
        direitos += QStringLiteral("||") + d.Coluna;
    EXPECT_EQ(Valor(conexao, "select USU_LOGIN, USU_ATIVO, USU_TIPO, " + direitos + " from USUARIO"),
              LoginAdministradorInicial + "|S|0|" + QString("S").repeated(75));
    // No password anyone knows: the first logon sets it (the one of old among the refused).
    const QString senha = Valor(conexao, "select USU_SENHA from USUARIO");
    EXPECT_TRUE(SenhaADefinirGuardada(senha)) << senha.toStdString();
    for (const char* tentativa : {"ZORB1", "ADMIN", "a-definir-no-primeiro-logon"})
        EXPECT_FALSE(ConfereSenhaUsuario(QString::fromLatin1(tentativa), senha)) << tentativa;

    EXPECT_TRUE(execucao.saida.contains(QStringLiteral("login ") + LoginAdministradorInicial +
                                        QStringLiteral(", ainda sem senha")))
        << execucao.saida.toStdString();
    EXPECT_TRUE(execucao.saida.contains(caminho));
}

TEST_F(BaseCriada, TemOsLocaisDeEstoqueEAsTabelasDeReferenciaEnviadas) {
    EXPECT_EQ(
        Linhas(conexao, "select EST_ID, EST_NOME from ESTOQUES"),
        (QStringList{"-1|EST. TERCEIROS", "1|NORMAL", "2|NÃO CONFORME", "3|ASSISTÊNCIA TÉCNICA", "4|ESCRAPE",
                     "5|ESTOQUE X", "6|ESTOQUE Y", "7|ESTOQUE Z", "999|ATIVO FIXO", "9|EMP"}));
    // The shipped files, whole: 5,570 IBGE cities and the layout's 9999999 abroad (MOC 4.00 E10), the TIPI
    // and the CEST pairs.
    EXPECT_EQ(Valor(conexao, "select count(*) from TA_CIDADE"), "5571");
    EXPECT_EQ(Valor(conexao, "select UF||'|'||NOME from TA_CIDADE where CODIGO=9999999"), "EX|EXTERIOR");
    EXPECT_EQ(Valor(conexao, "select UF||'|'||NOME from TA_CIDADE where CODIGO=2927408"), "BA|SALVADOR");
    EXPECT_EQ(Valor(conexao, "select UF||'|'||NOME from TA_CIDADE where CODIGO=1100015"),
              "RO|ALTA FLORESTA DOESTE");
    EXPECT_EQ(Valor(conexao, "select count(*) from TA_PAIS where CODIGO=1058"), "1");
    EXPECT_GT(Valor(conexao, "select count(*) from TA_PAIS").toInt(), 200);
    EXPECT_GT(Valor(conexao, "select count(*) from TA_TIPI").toInt(), 10399);
    EXPECT_EQ(Valor(conexao, "select TEXTO from TA_TIPI where NCM='01012100'"), "01012100;0");
    EXPECT_GT(Valor(conexao, "select count(*) from TA_CEST").toInt(), 1000);
    EXPECT_TRUE(execucao.saida.contains("5571 cidades")) << execucao.saida.toStdString();
    EXPECT_TRUE(execucao.erros.isEmpty()) << execucao.erros.toStdString();
    // The NCM registry from the TIPI, the common units with their names and the NF-e payment forms.
    EXPECT_EQ(Valor(conexao, "select count(*) from NCM"), Valor(conexao, "select count(*) from TA_TIPI"));
    EXPECT_EQ(Valor(conexao, "select cast(NCM_IPI as integer) from NCM where NCM_ID=84713012"), "15");
    EXPECT_EQ(Valor(conexao, "select UN_NOME from UNIDADE_M where UN_ID='PC'"), "PEÇA");
    EXPECT_EQ(Valor(conexao, "select UN_NOME from UNIDADE_M where UN_ID='UN'"), "UNIDADE");
    EXPECT_EQ(Valor(conexao, "select FPT_DESCRICAO from FPTIPO where FPT_ID=17"), "PIX");
    EXPECT_EQ(Valor(conexao, "select FPT_DESCRICAO from FPTIPO where FPT_ID=1"), "DINHEIRO");
}

// What no screen sets comes from the installation file when the database is made, as the README shows
// it; a value the column can't take stops the tool before it makes anything, naming the key.
TEST(CriaBase, ArquivoDeInstalacaoLigaANFCeEDaOCabecalho) {
    QTemporaryDir pasta;
    QDir(pasta.path()).mkpath("exe");
    const QString servidor =
        QFileInfo(CaminhoPrograma(QStringLiteral("zorb-criabase"))).dir().filePath("servidor");
    const auto instalacao = [&](const QByteArray& empresa) {
        QFile arquivo(pasta.filePath("exe/ZORB_INSTALACAO.INI"));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("[Fabricante]\nServidor=" + servidor.toUtf8() + "\n[Empresa]\n" + empresa);
    };
    instalacao("NFCe=s\nNomeFantasia=LOJA ZORB\nNomeAbreviado=ZORB COMERCIO LTDA\n"
               "CabecalhoNFCe1=\"AV SETE DE SETEMBRO, 120 - CENTRO\"\nCabecalhoNFCe2=SALVADOR - BA\n");
    const QString caminho = pasta.filePath("nfce.fdb");
    Execucao e = RodaCriaBase({caminho}, pasta.filePath("exe"));
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    EXPECT_TRUE(e.saida.contains("Do arquivo de instalação: Empresa NomeFantasia: LOJA ZORB"))
        << e.saida.toStdString();
    {
        QString erro;
        QSqlDatabase conexao = AbreConexaoFirebird(caminho, UsuarioBancoTeste, SenhaBancoTeste, erro);
        ASSERT_TRUE(conexao.isOpen()) << erro.toStdString();
        EXPECT_EQ(Valor(conexao, "select HABILITA_NFCE||'|'||PRO_FANTASIA||'|'||PRO_NOME_ABREVIADO||'|'||"
                                 "NFCE_CABECARIO1||'|'||NFCE_CABECARIO2||'|'||coalesce(PRO_INDUSTRIAL,'-') "
                                 "from CONFIG"),
                  "S|LOJA ZORB|ZORB COMERCIO LTDA|AV SETE DE SETEMBRO, 120 - CENTRO|SALVADOR - BA|-");
        EXPECT_EQ(Valor(conexao, "select count(*) from CONTADOR"), "0");
        FechaConexaoFirebird(conexao);
    }

    for (const auto& [empresa, erro] :
         {std::pair<QByteArray, QString>{"NFCe=talvez\n", "[Empresa] NFCe deve ser S ou N."},
          std::pair<QByteArray, QString>{"NomeFantasia=" + QByteArray(41, 'X') + "\n",
                                         "[Empresa] NomeFantasia tem mais de 40 caracteres."},
          std::pair<QByteArray, QString>{"[Contabilista]\nNome=MARIA\nCPF=11144477736\n",
                                         "[Contabilista] precisa de Nome e de um CPF válido."},
          // what would be stored otherwise than written is refused by its name
          std::pair<QByteArray, QString>{"[Contabilista]\nNome=D'AVILA\nCPF=11144477735\n",
                                         "[Contabilista] Nome tem aspas, que o banco de dados não guarda"},
          std::pair<QByteArray, QString>{
              "[Contabilista]\nNome=\"D'AVILA\" CONTADOR\nCPF=11144477735\n",
              "a linha 5 ([Contabilista] Nome) não pode ser lida como está escrita"},
          std::pair<QByteArray, QString>{"NFCe=S'; DROP TABLE CONFIG\n",
                                         "a linha 4 ([Empresa] NFCe) não pode ser lida como está escrita"},
          std::pair<QByteArray, QString>{"[Contabilista]\nNome=MARIA\nCPF=111.444.777-3X\n",
                                         "[Contabilista] CPF deve ter só algarismos."}}) {
        SCOPED_TRACE(erro.toStdString());
        instalacao(empresa);
        const QString outro = pasta.filePath("recusado.fdb");
        e = RodaCriaBase({outro}, pasta.filePath("exe"));
        EXPECT_NE(e.codigo, 0);
        EXPECT_TRUE(e.erros.contains("Arquivo de instalação ZORB_INSTALACAO.INI: " + erro))
            << e.erros.toStdString();
        EXPECT_FALSE(e.saida.contains("Banco de dados criado")) << e.saida.toStdString();
        EXPECT_FALSE(QFile::exists(outro));
    }
}

TEST(CriaBase, SemFinanceiroEOutraUF) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("se.fdb");
    const Execucao e = RodaCriaBase({"--sem-financeiro", caminho, "se"});
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    EXPECT_TRUE(e.saida.contains("financeiro desligado")) << e.saida.toStdString();
    QString erro;
    {
        QSqlDatabase conexao = AbreConexaoFirebird(caminho, UsuarioBancoTeste, SenhaBancoTeste, erro);
        ASSERT_TRUE(conexao.isOpen()) << erro.toStdString();
        EXPECT_EQ(Valor(conexao, "select PRO_UF, FINANCEIRO from CONFIG"), "SE|N");
        FechaConexaoFirebird(conexao);
    }
}

TEST(CriaBase, ServidorSemAsTabelasApagaOBancoEDizOEndereco) {
    QTemporaryDir pasta;
    // The installation file names a server folder without the tables.
    QDir(pasta.path()).mkpath("exe");
    {
        QFile arquivo(pasta.filePath("exe/ZORB_INSTALACAO.INI"));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(("[Fabricante]\nServidor=" + pasta.path() + "\n").toUtf8());
    }
    const QString caminho = pasta.filePath("sem.fdb");
    const Execucao e = RodaCriaBase({caminho}, pasta.filePath("exe"));
    EXPECT_NE(e.codigo, 0);
    // the table's message names the table and the cause; the tool's closing line names the server folder
    EXPECT_TRUE(e.erros.contains("Não foi possível obter a tabela de PAÍSES")) << e.erros.toStdString();
    EXPECT_TRUE(e.erros.contains("As tabelas de referência não foram carregadas de " + pasta.path()))
        << e.erros.toStdString();
    EXPECT_FALSE(QFile::exists(caminho));
}

TEST_F(BaseCriada, NovaPassagemDaManutencaoSoConsulta) {
    // The first pass raises the key generators past the rows the reference tables brought with their own
    // keys; after it nothing is left to write.
    EstruturaBD();
    IniciaLogSQLTeste(*gateway);
    EstruturaBD();
    const QStringList log = LinhasLogSQLTeste();
    EncerraLogSQLTeste(*gateway);

    ASSERT_GT(log.size(), 10);
    for (int i = 0; i < log.size(); ++i)
        EXPECT_NE(log[i], "ExecSQL") << (i + 1 < log.size() ? log[i + 1] : QString()).toStdString();
}

TEST_F(BaseCriada, LimpezaApagaChavesEIndicesEAManutencaoOsRefaz) {
    const QStringList chaves = Linhas(conexao, ChavesNoCatalogo);
    const QStringList indices = Linhas(conexao, IndicesDoUsuario);
    const QString restricoesDoUsuario =
        QStringLiteral("select count(*) from rdb$relation_constraints c join rdb$relations r on "
                       "r.rdb$relation_name=c.rdb$relation_name "
                       "where r.rdb$system_flag=0");
    const QString chavesPrimarias = QStringLiteral(
        "select count(*) from rdb$relation_constraints where rdb$constraint_type='PRIMARY KEY'");
    const QString naoNulas = QStringLiteral(
        "select rdb$relation_name, rdb$field_name from rdb$relation_fields where rdb$null_flag=1 and "
        "rdb$system_flag=0");
    const QString primarias = Valor(conexao, chavesPrimarias);
    const QStringList colunasNaoNulas = Linhas(conexao, naoNulas);

    ApagaIndices();
    // Only the upkeep's own table keeps its key, which the run holding its row can't drop.
    EXPECT_EQ(
        Valor(conexao, restricoesDoUsuario + QStringLiteral(" and r.rdb$relation_name<>'ESTRUTURA_PASSO'")),
        "0");
    EXPECT_EQ(Valor(conexao, "select count(*) from rdb$indices where rdb$system_flag=0 and "
                             "rdb$relation_name<>'ESTRUTURA_PASSO'"),
              "0");
    EXPECT_EQ(Linhas(conexao, naoNulas + QStringLiteral(" and rdb$relation_name<>'ESTRUTURA_PASSO'")),
              QStringList());

    EstruturaBD();
    EXPECT_EQ(Linhas(conexao, ChavesNoCatalogo), chaves);
    EXPECT_EQ(Linhas(conexao, IndicesDoUsuario), indices);
    EXPECT_EQ(Valor(conexao, chavesPrimarias), primarias);
    EXPECT_EQ(Linhas(conexao, naoNulas), colunasNaoNulas);
}

TEST(CriaBase, RecusaArquivoExistenteEArgumentosErrados) {
    QTemporaryDir pasta;
    const QString existente = pasta.filePath("existente.fdb");
    {
        QFile arquivo(existente);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("nao e um banco");
    }
    struct Caso {
        QStringList argumentos;
        const char* mensagem;
    };
    const Caso casos[] = {
        {{existente}, "já existe"},
        {{}, "Uso: zorb-criabase"},
        {{pasta.filePath("a.fdb"), "XX"}, "UF inválida: XX"},
        {{pasta.filePath("b.fdb"), "EX"}, "UF inválida: EX"},
        // a state whose notes the program can't issue, in the words the fiscal rules quote
        {{pasta.filePath("mg.fdb"), "mg"}, RecusaUFMGDoReadme()},
        {{pasta.filePath("c.fdb"), "SP", "demais"}, "Uso: zorb-criabase"},
        {{"--sem-contas", pasta.filePath("e.fdb")}, "--sem-financeiro"},
        {{pasta.filePath("pasta_que_nao_existe/d.fdb")}, "não criado"},
    };
    ASSERT_STRNE(RecusaUFMGDoReadme(), "") << "as regras fiscais não citam a recusa de MG";
    for (const Caso& caso : casos) {
        const Execucao e = RodaCriaBase(caso.argumentos);
        EXPECT_NE(e.codigo, 0) << caso.mensagem;
        EXPECT_TRUE(e.erros.contains(QString::fromUtf8(caso.mensagem))) << e.erros.toStdString();
    }
    QFile arquivo(existente);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), QByteArray("nao e um banco"));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{"existente.fdb"});
}

// Something planted at the temporary name the creation takes (its own name, ".criando-" and its process):
// told as what it is and where, never as "já existe" of the database's name, where nothing is; nothing is
// made, and the planted thing stays as it was.
TEST(CriaBase, NomeTemporarioTomadoDitoComoOQueE) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("nova.fdb"));
    const QByteArray prefixo = QFile::encodeName(caminho + QStringLiteral(".criando-"));
    const QByteArray alvo = QFile::encodeName(pasta.filePath(QStringLiteral("alvo.fdb")));
    const struct {
        const char* caso;
        bool link;
        const char* oQue;
    } casos[] = {{"link", true, "um atalho (link)"}, {"fifo", false, "um pipe nomeado (FIFO)"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(QStringLiteral("ZORB_PASTA_EXE"));
        processo.setProcessEnvironment(ambiente);
        // Planted in the child before it becomes the tool, under the process number it keeps. The child runs
        // on a small stack of its own: the name's room is made here.
        const bool link = c.link;
        QByteArray nome = prefixo + QByteArray(24, '\0');
        char* const lugar = nome.data();
        const qsizetype inicio = prefixo.size();
        processo.setChildProcessModifier([lugar, inicio, &alvo, link] {
            char digitos[24];
            int d = 0;
            for (long pid = ::getpid(); pid > 0; pid /= 10)
                digitos[d++] = char('0' + pid % 10);
            qsizetype n = inicio;
            while (d > 0)
                lugar[n++] = digitos[--d];
            lugar[n] = '\0';
            if (link)
                ::symlink(alvo.constData(), lugar);
            else
                ::mkfifo(lugar, 0600);
        });
        processo.start(CaminhoPrograma(QStringLiteral("zorb-criabase")), {caminho});
        ASSERT_TRUE(processo.waitForFinished(-1));
        const QString erros = QString::fromUtf8(processo.readAllStandardError());
        EXPECT_EQ(processo.exitCode(), 1);
        EXPECT_TRUE(erros.contains(QStringLiteral("Banco de dados não criado: há ") +
                                   QString::fromUtf8(c.oQue) +
                                   QStringLiteral(" no nome temporário em que o banco seria feito (")))
            << erros.toStdString();
        EXPECT_FALSE(erros.contains(QStringLiteral("já existe"))) << erros.toStdString();
        EXPECT_FALSE(QFileInfo::exists(caminho) || QFileInfo(caminho).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(QString::fromUtf8(alvo)));
        const QStringList restantes =
            QDir(pasta.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
        ASSERT_EQ(restantes.size(), 1) << restantes.join(u' ').toStdString();
        EXPECT_TRUE(erros.contains(pasta.filePath(restantes.first()))) << erros.toStdString();
        // What the tool was to take is what stands there.
        EXPECT_TRUE(restantes.first().startsWith(QStringLiteral("nova.fdb.criando-")));
        QFile::remove(pasta.filePath(restantes.first()));
    }
}

// A folder that refuses the new file (a read-only disk): the creation says so in Portuguese, naming the
// database's own path, not in the engine's English.
TEST(CriaBase, PastaSomenteLeituraDitaEmPalavras) {
    DiscoPequeno disco;
    if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
    disco.SomenteLeitura();
    const QString caminho = disco.Pasta() + QStringLiteral("/nova.fdb");
    const Execucao e = RodaCriaBase({caminho});
    EXPECT_EQ(e.codigo, 1);
    EXPECT_TRUE(
        e.erros.contains(QStringLiteral("Banco de dados não criado: Não foi possível criar o arquivo do "
                                        "banco de dados (") +
                         caminho + QStringLiteral("): A pasta não permite gravação.")))
        << e.erros.toStdString();
    EXPECT_FALSE(e.erros.contains(QStringLiteral("Read-only"))) << e.erros.toStdString();
    EXPECT_TRUE(disco.Arquivos().isEmpty());
}

namespace {

// Whether the database at `caminho` is whole as handed over: not marked incomplete, its company, users and
// cities in, its forced writes on. Empty when so; else what is wrong.
QString FaltaNoBancoInteiro(const QString& caminho) {
    QString erro;
    QSqlDatabase conexao = AbreConexaoFirebird(caminho, UsuarioBancoTeste, SenhaBancoTeste, erro);
    if (!conexao.isOpen()) return QStringLiteral("não abre: ") + erro;
    QStringList faltas;
    if (CriacaoIncompleta(conexao)) faltas << QStringLiteral("marcado incompleto");
    if (GravacaoForcadaLigada(conexao) != true) faltas << QStringLiteral("gravação forçada desligada");
    if (Valor(conexao, "select count(*) from CONFIG") != "1") faltas << QStringLiteral("sem CONFIG");
    if (Valor(conexao, "select count(*) from USUARIO") != "1") faltas << QStringLiteral("sem administrador");
    if (Valor(conexao, "select count(*) from TA_CIDADE") != "5571")
        faltas << QStringLiteral("sem as cidades");
    FechaConexaoFirebird(conexao);
    return faltas.join(QStringLiteral(", "));
}

} // namespace

// Killed after each line of its progress, a creation leaves at the database's name nothing or a whole
// database with its forced writes on, never a half-made one; the next creation at the same name goes
// through, and removes what the killed ones left under their temporary names.
TEST(CriaBase, MortaACadaPassoNaoDeixaBancoPelaMetade) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("morta.fdb"));
    const QString programa = CaminhoPrograma(QStringLiteral("zorb-criabase"));
    // Within this the rounds go on; the last one runs to the end whatever the time.
    constexpr qint64 Orcamento = 300000;
    QElapsedTimer gasto;
    gasto.start();
    int rodadas = 0;
    QString saidaFinal;
    for (int passo = 1;; ++passo) {
        SCOPED_TRACE(passo);
        const bool ultima = gasto.elapsed() > Orcamento;
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(QStringLiteral("ZORB_PASTA_EXE"));
        // Each round's engine keeps its locks apart: killed holding the shared lock table, it would leave
        // every other engine of the machine waiting on it for good.
        const QString travas = pasta.filePath(QStringLiteral("travas%1").arg(passo));
        ASSERT_TRUE(QDir().mkpath(travas));
        ambiente.insert(QStringLiteral("FIREBIRD_LOCK"), travas);
        processo.setProcessEnvironment(ambiente);
        processo.start(programa, {caminho});
        ASSERT_TRUE(processo.waitForStarted());
        // The lines of its own progress, not those telling what an earlier round left.
        int linhas = 0;
        bool morta = false;
        QString saida;
        while (!morta && processo.state() != QProcess::NotRunning) {
            processo.waitForReadyRead(200);
            while (!morta && processo.canReadLine()) {
                const QString linha = QString::fromUtf8(processo.readLine());
                saida += linha;
                if (linha.startsWith(QStringLiteral("Apagado"))) continue;
                if (!ultima && ++linhas == passo) {
                    processo.kill();
                    morta = true;
                }
            }
        }
        // Already finished, it has nothing more to wait for.
        if (processo.state() != QProcess::NotRunning) ASSERT_TRUE(processo.waitForFinished(-1));
        saida += QString::fromUtf8(processo.readAllStandardOutput());
        ++rodadas;
        // Its last line written and the process killed before it ended: all the same, nothing half-made.
        if (QFileInfo::exists(caminho) || QFileInfo(caminho).isSymLink()) {
            const QString falta = FaltaNoBancoInteiro(caminho);
            EXPECT_TRUE(falta.isEmpty()) << falta.toStdString() << "\n" << saida.toStdString();
        }
        if (!morta || processo.exitStatus() == QProcess::NormalExit) {
            saidaFinal = saida + QString::fromUtf8(processo.readAllStandardError());
            ASSERT_EQ(processo.exitCode(), 0) << saidaFinal.toStdString();
            break;
        }
        // A whole one goes, so the next round makes it again.
        if (QFileInfo::exists(caminho)) {
            ASSERT_TRUE(QFile::remove(caminho));
        }
    }
    std::cout << "[ rodadas  ] " << rodadas << " criações, " << rodadas - 1 << " mortas a cada passo, em "
              << gasto.elapsed() / 1000 << " s\n";
    EXPECT_EQ(FaltaNoBancoInteiro(caminho), QString());
    // What the killed rounds left under their temporary names went with the last one.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("morta.fdb")});
    EXPECT_GE(rodadas, 3) << saidaFinal.toStdString();
}

// The start on a database of the previous release's structure (tests/dados/estrutura_anterior.sql): the
// program takes it to today's structure, with every protection the later changes brought.
#include "core/aborta.h"
#include "core/conexao.h"
#include "core/criabanco.h"
#include "core/varglobal.h"
#include "shell/estrutura_bd.h"
#include "shell/inventario_fechamento.h"
#include "shell/senhas_usuario.h"
#include "tests/shell/inicio_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/caminhos_teste.h"
#include "tests/support/corrida_estacoes.h"
#include "tests/support/criabase_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>
#include <iostream>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList Linhas(QSqlDatabase& conexao, const QString& comando) {
    QStringList linhas;
    QSqlQuery consulta(conexao);
    consulta.setForwardOnly(true);
    if (!consulta.exec(comando)) {
        ADD_FAILURE() << comando.toStdString() << "\n" << consulta.lastError().text().toStdString();
        return linhas;
    }
    while (consulta.next()) {
        QStringList campos;
        for (int i = 0; i < consulta.record().count(); ++i)
            campos << consulta.value(i).toString().trimmed();
        linhas << campos.join(u'|');
    }
    return linhas;
}

// The database's own structure as the engine holds it, by name, leaving out what the engine names by the
// order it made things in (RDB$...) and the order of the columns: two databases of the same structure
// read alike, however each got there.
QStringList Catalogo(QSqlDatabase& conexao) {
    const QString semNomeDoMotor = QStringLiteral("iif(%1 starting with 'RDB$','',%1)");
    QStringList linhas;
    linhas << Linhas(
        conexao, QStringLiteral("select 'coluna',rf.rdb$relation_name,rf.rdb$field_name,f.rdb$field_type,"
                                "f.rdb$field_sub_type,f.rdb$field_length,f.rdb$field_scale,"
                                "f.rdb$character_set_id,coalesce(rf.rdb$null_flag,f.rdb$null_flag,0),") +
                     semNomeDoMotor.arg(QStringLiteral("rf.rdb$field_source")) +
                     QStringLiteral(",cast(rf.rdb$default_source as varchar(200)) from rdb$relation_fields "
                                    "rf join rdb$fields f on f.rdb$field_name=rf.rdb$field_source where "
                                    "coalesce(rf.rdb$system_flag,0)=0 order by 2,3"));
    linhas << Linhas(
        conexao,
        QStringLiteral("select 'indice',i.rdb$relation_name,") +
            semNomeDoMotor.arg(QStringLiteral("i.rdb$index_name")) +
            QStringLiteral(",coalesce(i.rdb$unique_flag,0),coalesce(i.rdb$index_type,0),"
                           "(select list(trim(s.rdb$field_name),',') from(select rdb$field_name from "
                           "rdb$index_segments where rdb$index_name=i.rdb$index_name order by "
                           "rdb$field_position)s),m.rdb$relation_name,r.rdb$delete_rule from "
                           "rdb$indices i left join rdb$indices m on m.rdb$index_name="
                           "i.rdb$foreign_key left join rdb$relation_constraints c on "
                           "c.rdb$index_name=i.rdb$index_name left join rdb$ref_constraints r on "
                           "r.rdb$constraint_name=c.rdb$constraint_name where "
                           "coalesce(i.rdb$system_flag,0)=0 order by 2,6,3,4"));
    linhas << Linhas(conexao,
                     QStringLiteral("select 'gatilho',rdb$trigger_name,rdb$relation_name,rdb$trigger_type,"
                                    "coalesce(rdb$trigger_inactive,0),rdb$trigger_source from "
                                    "rdb$triggers where coalesce(rdb$system_flag,0)=0 and "
                                    "rdb$trigger_name not starting with 'CHECK_' order by 2"));
    linhas << Linhas(conexao,
                     QStringLiteral("select 'procedimento',rdb$procedure_name,rdb$procedure_source from "
                                    "rdb$procedures where coalesce(rdb$system_flag,0)=0 order by 2"));
    linhas << Linhas(conexao,
                     QStringLiteral("select 'sequencia',rdb$generator_name from rdb$generators where "
                                    "coalesce(rdb$system_flag,0)=0 order by 2"));
    linhas << Linhas(conexao,
                     QStringLiteral("select 'excecao',rdb$exception_name,rdb$message from "
                                    "rdb$exceptions where coalesce(rdb$system_flag,0)=0 order by 2"));
    linhas << Linhas(conexao, QStringLiteral("select 'dominio',rdb$field_name,rdb$field_type,rdb$field_scale,"
                                             "coalesce(rdb$null_flag,0) from rdb$fields where "
                                             "coalesce(rdb$system_flag,0)=0 and rdb$field_name not starting "
                                             "with 'RDB$' order by 2"));
    return linhas;
}

// The entries of `esperado` that `lido` lacks, each by its start, one a line.
QString Faltando(const QStringList& esperado, const QStringList& lido) {
    const QSet<QString> tem(lido.begin(), lido.end());
    QStringList faltam;
    for (const QString& linha : esperado)
        if (!tem.contains(linha)) faltam << linha.section(u'\n', 0, 0).left(120);
    return faltam.join(u'\n');
}

// The catalogue of a database zorb-criabase makes now, once for the binary.
const QStringList& CatalogoDeBaseNova() {
    static const QStringList catalogo = [] {
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("nova.fdb"));
        const ExecucaoCriaBase criacao =
            RodaCriaBase(CaminhoPrograma(QStringLiteral("zorb-criabase")), {caminho});
        if (criacao.codigo != 0) {
            ADD_FAILURE() << "zorb-criabase: " << criacao.erros.toStdString();
            return QStringList();
        }
        QString erro;
        QSqlDatabase conexao = AbreConexaoFirebird(caminho, UsuarioBancoTeste, SenhaBancoTeste, erro);
        if (!conexao.isOpen()) {
            ADD_FAILURE() << erro.toStdString();
            return QStringList();
        }
        QStringList linhas = Catalogo(conexao);
        FechaConexaoFirebird(conexao);
        return linhas;
    }();
    return catalogo;
}

// The fixture's statements run by the engine's own tool into a new database at `caminho` (through the test
// server when there is one). Empty on success, else why it failed.
QString RodaFixtureAnterior(const QString& caminho) {
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) return QStringLiteral("isql-fb não está instalado");
    const QString banco = ConexaoBancoTeste(caminho);
    QString erro;
    if (!CriaBancoFirebird(banco, UsuarioBancoTeste, SenhaBancoTeste, erro)) return erro;
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(
        isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
               QStringLiteral("-user"), UsuarioBancoTeste, QStringLiteral("-password"), SenhaBancoTeste,
               QStringLiteral("-i"),
               qEnvironmentVariable("ZORB_TESTES_DADOS") + QStringLiteral("/estrutura_anterior.sql"), banco});
    if (!processo.waitForFinished(-1) || processo.exitStatus() != QProcess::NormalExit ||
        processo.exitCode() != 0)
        return isql + QStringLiteral(": ") + QString::fromUtf8(processo.readAll());
    return {};
}

// The fixture restored at `caminho`: the file restored once for the binary (some ten seconds of isql's
// statements on a busy machine) copied, as no attachment is open on it, with its owner and mode (the test
// server may run as another user). Empty on success, else why it failed.
QString RestauraAnterior(const QString& caminho) {
    // Under the binary's own temporary folder, or the test server's, which go with the run: nothing of it
    // is left for the end of the process.
    static const QString pastaServidor = qEnvironmentVariable("ZORB_TESTES_SERVIDOR_PASTA");
    static QTemporaryDir& pasta =
        *new QTemporaryDir((pastaServidor.isEmpty() ? QDir::tempPath() : pastaServidor) +
                           QStringLiteral("/zorb_anterior_XXXXXX"));
    static const QString modelo = pasta.filePath(QStringLiteral("modelo.fdb"));
    static const QString restauracao = [] {
        pasta.setAutoRemove(false);
        if (!pasta.isValid()) return QStringLiteral("pasta do modelo não criada: ") + pasta.errorString();
        // the server's user reaches the file through the folder
        ::chmod(QFile::encodeName(pasta.path()).constData(), 0755);
        return RodaFixtureAnterior(modelo);
    }();
    if (!restauracao.isEmpty()) return restauracao;
    if (!QFile::copy(modelo, caminho))
        return QStringLiteral("cópia de ") + modelo + QStringLiteral(" não feita");
    struct stat dono {};
    if (::stat(QFile::encodeName(modelo).constData(), &dono) != 0 ||
        ::chown(QFile::encodeName(caminho).constData(), dono.st_uid, dono.st_gid) != 0 ||
        ::chmod(QFile::encodeName(caminho).constData(), dono.st_mode & 07777) != 0)
        return QStringLiteral("dono e modo de ") + modelo + QStringLiteral(" não passados à cópia");
    return {};
}

class EstruturaAnterior : public InicioTeste {
protected:
    // The fixture restored into a fresh file.
    void SetUp() override {
        InicioTeste::SetUp();
        const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (isql.isEmpty())
            GTEST_SKIP() << "isql-fb (firebird3.0-utils) não está instalado: a base anterior não pode ser "
                            "restaurada.";
        caminho_ = pasta_.filePath(QStringLiteral("anterior.fdb"));
        const QString restauracao = RestauraAnterior(caminho_);
        ASSERT_TRUE(restauracao.isEmpty()) << restauracao.toStdString();
    }

    // The fixture again, as restored, in a file of its own: for the next case of a table.
    void Recomeca() {
        FechaConexaoFirebird(conexao_);
        caminho_ = pasta_.filePath(QStringLiteral("anterior%1.fdb").arg(++restauracoes_));
        const QString restauracao = RestauraAnterior(caminho_);
        ASSERT_TRUE(restauracao.isEmpty()) << restauracao.toStdString();
        NovoCaso();
        AbreConexao();
    }

    void TearDown() override {
        FechaConexaoFirebird(conexao_);
        InicioTeste::TearDown();
    }

    // The program's start on the restored database; then the checks' own connection to it.
    bool IniciaNaBase() {
        FechaConexaoFirebird(conexao_);
        GravaArquivoExe(QStringLiteral("ZORB.CS"), caminho_.toLocal8Bit() + "\r\n");
        const bool continua = Inicia().Continua();
        modulo.reset();
        AbreConexao();
        return continua;
    }

    void AbreConexao() {
        QString erro;
        conexao_ = AbreConexaoFirebird(caminho_, UsuarioBancoTeste, SenhaBancoTeste, erro);
        if (!conexao_.isOpen()) ADD_FAILURE() << erro.toStdString();
    }

    QVariant Valor(const QString& comando) {
        QSqlQuery consulta(conexao_);
        if (!consulta.exec(comando)) {
            ADD_FAILURE() << comando.toStdString() << "\n" << consulta.lastError().text().toStdString();
            return {};
        }
        return consulta.next() ? consulta.value(0) : QVariant();
    }

    // The statement's error; empty when the database took it (then undone, unless `grava`).
    QString Recusa(const QString& comando, bool grava = false) {
        conexao_.transaction();
        QSqlQuery consulta(conexao_);
        const QString erro = consulta.exec(comando) ? QString() : consulta.lastError().databaseText();
        consulta.finish();
        if (grava && erro.isEmpty())
            conexao_.commit();
        else
            conexao_.rollback();
        return erro;
    }

    QSqlDatabase conexao_;

private:
    QTemporaryDir pasta_;
    QString caminho_;
    int restauracoes_ = 0;
};

} // namespace

// The fixture holds what a database of that release holds: no wrong-password table, no trigger keeping a
// closed month, the administrator with the password every installation once got, March 2024 apportioned
// before its inventory was taken (5 units of PROD-ANTERIOR in stock), and in March a denied NF-e (status 8).
TEST_F(EstruturaAnterior, InicioTrazCadaProtecaoDeHoje) {
    EXPECT_TRUE(IniciaNaBase());

    EXPECT_TRUE(EstruturaAtualizada);
    EXPECT_EQ(Valor(QStringLiteral("select K_NIVEL_ESTRUTURA from KERNEL")).toInt(), NivelEstruturaPrograma);
    // Whatever else today's structure has, as a new database has it.
    const QStringList catalogo = Catalogo(conexao_);
    EXPECT_EQ(Faltando(CatalogoDeBaseNova(), catalogo).toStdString(), "");
    EXPECT_EQ(Faltando(catalogo, CatalogoDeBaseNova()).toStdString(), "");
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from SENHA_ERRADA")).toInt(), 0);
    // the products of that release keep no CEST of their own until one is registered
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from MATERIAIS where MAT_CEST is not null")).toInt(), 0);
    EXPECT_GT(Valor(QStringLiteral("select count(*) from MATERIAIS")).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("select trim(USU_SENHA) from USUARIO where USU_LOGIN='ADMIN'"))
                  .toString()
                  .toStdString(),
              SenhaADefinir.toStdString());
    EXPECT_EQ(
        Valor(QStringLiteral("select sum(INV_SALDO) from INVENTARIO where INV_ANO=2024 and INV_MES=3 and "
                             "MAT_ID='PROD-ANTERIOR'"))
            .toDouble(),
        5.0);
    // The denied note stays denied: voided would move it in the books of a closed month. What no return
    // reads is still written.
    const QString recusa = Recusa(QStringLiteral("update NOTAS set NOT_STATUS_XML=9 where NOT_ID=1"));
    EXPECT_TRUE(recusa.contains(QLatin1String("PERIODO_FISCAL_FECHADO 03/2024"))) << recusa.toStdString();
    EXPECT_EQ(Recusa(QStringLiteral("update NOTAS set NOT_MAQUINA='ESTACAO' where NOT_ID=1")).toStdString(),
              "");
    // no switch in the installation file: every month was read as non-cumulative, from its first year on
    EXPECT_EQ(Valor(QStringLiteral("select list(rc_ano||':'||rc_cumulativo) from REGIME_CONTRIBUICOES"))
                  .toString()
                  .toStdString(),
              "2024:N");
    // An export's declaration has its table, and a clearance dated in the closed March is kept out of it.
    const QString averbacao = Recusa(QStringLiteral(
        "insert into NOTAS_EXPORTACAO(NOT_ID,NEX_TIPO_DOC,NEX_NUMERO,NEX_DATA,NEX_CONHECIMENTO,"
        "NEX_DATA_CONHECIMENTO,NEX_TIPO_CONHECIMENTO,NEX_DATA_AVERBACAO)values(1,'2','24BR0000000001',"
        "'2024-03-10','BL1','2024-03-11','01','2024-03-15')"));
    EXPECT_TRUE(averbacao.contains(QLatin1String("PERIODO_FISCAL_FECHADO 03/2024")))
        << averbacao.toStdString();
    // an export's exit from the country has its place on the notes it already had, empty on them
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from NOTAS where NOT_ID=1 and NOT_UF_SAIDA_PAIS is null "
                                   "and NOT_LOC_EXPORTA is null and NOT_LOC_DESPACHO is null"))
                  .toInt(),
              1);
}

// An item of that release gets the IPI's legal enquadramento code, empty (its XML states 999 until one is
// kept), and the closed month keeps it as it keeps the item's other columns.
TEST_F(EstruturaAnterior, ItemGanhaEnquadramentoDoIpiGuardadoPeloMesFechado) {
    AbreConexao();
    ASSERT_EQ(Recusa(QStringLiteral("insert into ITEMNS(ITN_ID,NOT_ID,MAT_ID,ITN_QUANT,ITN_PRVEN,ITN_PM,"
                                    "ITN_CFOP,ITN_BC_ICMS,ITN_ICMS_ST,CST_IPI)values(9501,1,'PROD-ANTERIOR',"
                                    "1,100,'N',5102,0,0,'52')"),
                     true)
                  .toStdString(),
              "");
    EXPECT_TRUE(IniciaNaBase());
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from ITEMNS where ITN_ID=9501 and CST_IPI='52' and "
                                   "CENQ_IPI is null"))
                  .toInt(),
              1);
    const QString recusa = Recusa(QStringLiteral("update ITEMNS set CENQ_IPI='301' where ITN_ID=9501"));
    EXPECT_TRUE(recusa.contains(QLatin1String("PERIODO_FISCAL_FECHADO 03/2024"))) << recusa.toStdString();
}

// A person of that release gets who withholds PIS/COFINS at source when paying the company as not stated:
// the program stated every withholding as a federal body's (01), wrong for most payers, so nothing is
// assumed and the EFD-Contribuições asks for it by the customer's name. A code stated is kept.
TEST_F(EstruturaAnterior, PessoaGanhaNaturezaDaRetencaoNaoInformada) {
    AbreConexao();
    ASSERT_EQ(Recusa(QStringLiteral("insert into CLIENTE(P_ID,P_NOME,P_PFPJ,P_CPF_CNPJ)values(9601,"
                                    "'CLIENTE ANTERIOR','J','11222333000181')"),
                     true)
                  .toStdString(),
              "");
    EXPECT_TRUE(IniciaNaBase());
    EXPECT_EQ(
        Valor(QStringLiteral("select count(*) from CLIENTE where P_ID=9601 and P_NAT_RET is null")).toInt(),
        1);
    ASSERT_EQ(Recusa(QStringLiteral("update CLIENTE set P_NAT_RET='03' where P_ID=9601"), true).toStdString(),
              "");
    EXPECT_EQ(
        Valor(QStringLiteral("select trim(P_NAT_RET) from CLIENTE where P_ID=9601")).toString().toStdString(),
        "03");
}

// A database of the level before the products kept their PIS/COFINS situation: its next start adds the
// columns, every product it had sells by the operation as before, and the exempt revenue rows it had stay
// the computer goods' (no CST of their own: 06).
TEST_F(EstruturaAnterior, NivelQuatroGanhaSituacaoDoPisCofinsDoProdutoPelaOperacao) {
    EXPECT_TRUE(IniciaNaBase());
    // Level 4 as it was: today's structure without the four columns.
    for (const char* comando :
         {"alter table MATERIAIS drop MAT_CST_PIS_COFINS", "alter table MATERIAIS drop MAT_NAT_REC",
          "alter table NOTAS_REC_ISENTA drop NRI_CST", "alter table ITEMNS drop ITN_VIPI_CUSTO",
          "update KERNEL set K_NIVEL_ESTRUTURA=4",
          "insert into NOTAS_REC_ISENTA(NRI_ID,NOT_ID,NRI_NATUREZA,NRI_VALOR)values(9701,1,401,30)"})
        ASSERT_EQ(Recusa(QLatin1String(comando), true).toStdString(), "") << comando;
    NovoCaso();
    EXPECT_TRUE(IniciaNaBase());

    EXPECT_EQ(Valor(QStringLiteral("select K_NIVEL_ESTRUTURA from KERNEL")).toInt(), NivelEstruturaPrograma);
    EXPECT_EQ(Faltando(CatalogoDeBaseNova(), Catalogo(conexao_)).toStdString(), "");
    EXPECT_GT(Valor(QStringLiteral("select count(*) from MATERIAIS")).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from MATERIAIS where MAT_CST_PIS_COFINS is not null or "
                                   "MAT_NAT_REC is not null"))
                  .toInt(),
              0);
    EXPECT_EQ(
        Valor(QStringLiteral("select count(*) from NOTAS_REC_ISENTA where NRI_ID=9701 and NRI_CST is null"))
            .toInt(),
        1);
    EXPECT_EQ(
        Valor(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME='ITEMNS' and "
                             "RDB$FIELD_NAME='ITN_VIPI_CUSTO'"))
            .toInt(),
        1);
    ASSERT_EQ(Recusa(QStringLiteral("update MATERIAIS set MAT_CST_PIS_COFINS='06',MAT_NAT_REC='123' where "
                                    "MAT_ID='PROD-ANTERIOR'"),
                     true)
                  .toStdString(),
              "");
}

// The previous release read every month under the installation file's switch, whatever its year: the first
// start keeps the regime the switch names for the company (by its root here) from the first year the
// database holds a month of, so that those months read as before; without the switch, the non-cumulative.
TEST_F(EstruturaAnterior, RegimeDoPisCofinsDaInstalacaoGuardadoDesdeOPrimeiroAno) {
    AbreConexao();
    ASSERT_EQ(Recusa(QStringLiteral("update CONFIG set PRO_CNPJ='12345678000195'"), true).toStdString(), "");
    GravaArquivoExe(QStringLiteral("ZORB_INSTALACAO.INI"),
                    "[Interruptores]\r\nSpedContribCumulativo=12345678\r\n");
    EXPECT_TRUE(IniciaNaBase());
    EXPECT_EQ(Valor(QStringLiteral("select list(rc_ano||':'||rc_cumulativo) from REGIME_CONTRIBUICOES"))
                  .toString()
                  .toStdString(),
              "2024:S");
}

// A component serial the previous release listed twice with the same lot: the start names it and goes on,
// the key waiting for the repeat to be mended; the database stays below the program's level, so that the
// next start tries the key again, as the message promises.
TEST_F(EstruturaAnterior, NSRepetidoNoLoteDitoSemPararOInicio) {
    AbreConexao();
    for (const char* comando : {"insert into LOTEP(LOP_ID,MAT_ID) values(9401,'PROD-ANTERIOR')",
                                "insert into NS_COMP(NSC_ID,MAT_PK) values(9401,1)",
                                "insert into NS_LOTE(NSC_ID,LOP_ID) values(9401,9401)",
                                "insert into NS_LOTE(NSC_ID,LOP_ID) values(9401,9401)"})
        ASSERT_EQ(Recusa(QLatin1String(comando), true).toStdString(), "") << comando;
    Roteiro().EsperaMensagem(
        QStringLiteral("A chave única UN_NS_LOTE não foi criada porque há registros repetidos:\r\rNS 9401 no "
                       "lote 9401: 2 linhas"));
    EXPECT_TRUE(IniciaNaBase());
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from NS_LOTE")).toInt(), 2);
    EXPECT_EQ(
        Valor(QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME='UN_NS_LOTE'")).toInt(),
        0);

    const QString nivel = QStringLiteral("select coalesce(K_NIVEL_ESTRUTURA,0) from KERNEL");
    EXPECT_LT(Valor(nivel).toInt(), NivelEstruturaPrograma);

    // Mended, the next start creates it and records the level.
    ASSERT_EQ(Recusa(QStringLiteral("delete from NS_LOTE"), true).toStdString(), "");
    NovoCaso();
    EXPECT_TRUE(IniciaNaBase());
    EXPECT_EQ(
        Valor(QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME='UN_NS_LOTE'")).toInt(),
        1);
    EXPECT_EQ(
        Recusa(QStringLiteral("insert into NS_LOTE(NSC_ID,LOP_ID) values(9401,9401)"), true).toStdString(),
        "");
    EXPECT_NE(Recusa(QStringLiteral("insert into NS_LOTE(NSC_ID,LOP_ID) values(9401,9401)")), QString());
    EXPECT_EQ(Valor(nivel).toInt(), NivelEstruturaPrograma);
}

// A label the previous release stored twice on an item (two workstations at once): the copy goes and the
// key comes, without a word. Where the database keeps the copy, the start names it, the key waits and the
// database stays below the program's level until the next start can remove it.
TEST_F(EstruturaAnterior, EtiquetaRepetidaNoItemTiradaAntesDaChave) {
    const QString nivel = QStringLiteral("select coalesce(K_NIVEL_ESTRUTURA,0) from KERNEL");
    const QString chave =
        QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME='UN_ITEMNS_ETIQUETA'");
    const QString etiquetas =
        QStringLiteral("select list(ITE_ID||':'||trim(ITE_ETIQUETA)) from(select ITE_ID,ITE_ETIQUETA from "
                       "ITEMNS_ETIQUETA where ITN_ID=9502 order by ITE_ID)");
    const auto repete = [this] {
        if (!conexao_.isOpen()) AbreConexao();
        for (const char* comando :
             {"insert into ITEMNS(ITN_ID,NOT_ID,MAT_ID,ITN_QUANT,ITN_PRVEN,ITN_PM,ITN_CFOP,ITN_BC_ICMS,"
              "ITN_ICMS_ST)values(9502,1,'PROD-ANTERIOR',1,100,'N',5102,0,0)",
              "insert into ITEMNS_ETIQUETA(ITE_ID,ITN_ID,ITE_ETIQUETA)values(9501,9502,'NS-1')",
              "insert into ITEMNS_ETIQUETA(ITE_ID,ITN_ID,ITE_ETIQUETA)values(9502,9502,'NS-2')",
              "insert into ITEMNS_ETIQUETA(ITE_ID,ITN_ID,ITE_ETIQUETA)values(9503,9502,'NS-1')"})
            ASSERT_EQ(Recusa(QLatin1String(comando), true).toStdString(), "") << comando;
    };

    repete();
    EXPECT_TRUE(IniciaNaBase());
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Valor(etiquetas).toString().toStdString(), "9501:NS-1,9502:NS-2");
    EXPECT_EQ(Valor(chave).toInt(), 1);
    EXPECT_EQ(Valor(nivel).toInt(), NivelEstruturaPrograma);
    EXPECT_NE(Recusa(QStringLiteral("insert into ITEMNS_ETIQUETA(ITE_ID,ITN_ID,ITE_ETIQUETA)values(9504,9502,"
                                    "'NS-2')")),
              QString());

    Recomeca();
    repete();
    for (const char* comando : {"create exception TESTE_COPIA 'TESTE_COPIA'",
                                "create trigger TESTE_COPIA_APAGA for ITEMNS_ETIQUETA before delete as begin "
                                "exception TESTE_COPIA; end"})
        ASSERT_EQ(Recusa(QLatin1String(comando), true).toStdString(), "") << comando;
    Roteiro().EsperaMensagem(QStringLiteral(
        "A chave única UN_ITEMNS_ETIQUETA não foi criada porque há registros repetidos:\r\rÍtem "
        "9502, etiqueta NS-1: 2 linhas\r\rAs cópias não puderam ser apagadas: "));
    EXPECT_TRUE(IniciaNaBase());
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Valor(etiquetas).toString().toStdString(), "9501:NS-1,9502:NS-2,9503:NS-1");
    EXPECT_EQ(Valor(chave).toInt(), 0);
    EXPECT_LT(Valor(nivel).toInt(), NivelEstruturaPrograma);

    ASSERT_EQ(Recusa(QStringLiteral("drop trigger TESTE_COPIA_APAGA"), true).toStdString(), "");
    NovoCaso();
    EXPECT_TRUE(IniciaNaBase());
    EXPECT_EQ(Valor(etiquetas).toString().toStdString(), "9501:NS-1,9502:NS-2");
    EXPECT_EQ(Valor(chave).toInt(), 1);
    EXPECT_EQ(Valor(nivel).toInt(), NivelEstruturaPrograma);
}

// A month whose inventory the database refuses at the upkeep keeps the database below the program's level:
// the next start tries it again, and then records the level.
TEST_F(EstruturaAnterior, PassoNaoFeitoFicaParaOProximoInicio) {
    AbreConexao();
    for (const char* comando : {"create exception TESTE_RECUSA 'TESTE_RECUSA'",
                                "create trigger TESTE_RECUSA_INVENTARIO for INVENTARIO before insert as "
                                "begin exception TESTE_RECUSA; end"})
        ASSERT_EQ(Recusa(QLatin1String(comando), true).toStdString(), "");
    const QString nivel = QStringLiteral("select coalesce(K_NIVEL_ESTRUTURA,0) from KERNEL");
    const QString inventario =
        QStringLiteral("select count(*) from INVENTARIO where INV_ANO=2024 and INV_MES=3");

    // The gateway tells the refusal.
    Roteiro().EsperaMensagem();
    EXPECT_TRUE(IniciaNaBase());
    EXPECT_EQ(Valor(nivel).toInt(), 0);
    EXPECT_EQ(Valor(inventario).toInt(), 0);

    ASSERT_EQ(Recusa(QStringLiteral("drop trigger TESTE_RECUSA_INVENTARIO"), true).toStdString(), "");
    NovoCaso();
    EXPECT_TRUE(IniciaNaBase());
    EXPECT_EQ(Valor(nivel).toInt(), NivelEstruturaPrograma);
    EXPECT_EQ(Valor(inventario).toInt(), 1);
}

// The fill that tells the older version's typed lines apart refused (a trigger against one line of May): no
// line is told a count, so neither the sorting nor March's inventory from the ledger may run, or the ledger's
// 5 would go over March's typed 9 for good. Told in words; the next start, the trigger gone, completes it.
TEST_F(EstruturaAnterior, PreenchimentoRecusadoNaoDeixaOFluxoSobreporAContagemDoMesFechado) {
    AbreConexao();
    for (const char* comando :
         {"insert into INVENTARIO(INV_ID,INV_ANO,INV_MES,INV_PROPRIEDADE,MAT_ID,INV_SALDO)values(9801,2024,5,"
          "'0','PROD-ANTERIOR',8)",
          "insert into INVENTARIO(INV_ID,INV_ANO,INV_MES,INV_PROPRIEDADE,MAT_ID,INV_SALDO)values(9802,2024,3,"
          "'0','PROD-ANTERIOR',9)",
          "create exception TESTE_RECUSA 'TESTE_RECUSA'",
          "create trigger TESTE_LINHA_MAIO for INVENTARIO before update as begin if(old.INV_ID=9801)then "
          "exception TESTE_RECUSA; end"})
        ASSERT_EQ(Recusa(QLatin1String(comando), true).toStdString(), "") << comando;
    const QString linhas = QStringLiteral(
        "select list(coalesce(trim(INV_CONTADO),'-')||cast(INV_SALDO as integer),' ') from(select * from "
        "INVENTARIO where INV_ID in(9801,9802) order by INV_ID)");
    const QString nivel = QStringLiteral("select coalesce(K_NIVEL_ESTRUTURA,0) from KERNEL");

    Roteiro().EsperaMensagem();
    EXPECT_TRUE(IniciaNaBase());
    EXPECT_FALSE(Roteiro().Pendentes());
    const QString dita = Roteiro().Mensagens().value(0);
    for (const char* parte :
         {"a coluna INV_CONTADO da tabela INVENTARIO não pôde ser gravada: o gatilho TESTE_LINHA_MAIO do "
          "banco de dados não deixou.",
          "o inventário dos meses fechados antes dele não foi tirado do fluxo de estoque, pois os valores "
          "novos da tabela INVENTARIO não ficaram todos gravados"})
        EXPECT_TRUE(dita.contains(QString::fromUtf8(parte))) << parte << "\n" << dita.toStdString();
    EXPECT_EQ(Valor(nivel).toInt(), 0);
    EXPECT_EQ(Valor(linhas).toString().toStdString(), "-8 -9");
    EXPECT_EQ(
        Valor(QStringLiteral("select count(*) from INVENTARIO where INV_ANO=2024 and INV_MES=3")).toInt(), 1);

    ASSERT_EQ(Recusa(QStringLiteral("drop trigger TESTE_LINHA_MAIO"), true).toStdString(), "");
    // A closing of May meanwhile, the session going on: a line the marks don't tell yet keeps its typed 8,
    // never taking the ledger's 5 as if only valued.
    ASSERT_TRUE(conexao_.transaction());
    for (const QString& comando : ComandosInventarioDoMes(2024, 5)) {
        QSqlQuery consulta(conexao_);
        EXPECT_TRUE(consulta.exec(QString(comando).replace(u'"', u'\'')))
            << consulta.lastError().text().toStdString();
    }
    EXPECT_EQ(
        Valor(QStringLiteral("select cast(INV_SALDO as integer) from INVENTARIO where INV_ID=9801")).toInt(),
        8);
    conexao_.rollback();
    NovoCaso();
    EXPECT_TRUE(IniciaNaBase());
    EXPECT_EQ(Roteiro().Mensagens(), QStringList());
    EXPECT_EQ(Valor(nivel).toInt(), NivelEstruturaPrograma);
    EXPECT_EQ(Valor(linhas).toString().toStdString(), "S8 S9");
}

// The structure a new database gets at the program's level, by a digest of its catalogue. Any change of the
// structure changes it: raise NivelEstruturaPrograma (shell/estrutura_bd.h), so that the databases made
// before get the change at their next start, and write the new level and digest here.
constexpr int NivelDaImpressao = 8;
const char* const ImpressaoDoNivel = "85592e16b2ffa5322da97c71610d06a5e497ef91f2505203921e9bbab079f7b1";

TEST(NivelEstrutura, MudancaDaEstruturaSobeONivel) {
    const QString impressao = QString::fromLatin1(
        QCryptographicHash::hash(CatalogoDeBaseNova().join(u'\n').toUtf8(), QCryptographicHash::Sha256)
            .toHex());

    EXPECT_EQ(NivelEstruturaPrograma, NivelDaImpressao);
    EXPECT_EQ(impressao.toStdString(), ImpressaoDoNivel)
        << "A estrutura de um banco novo mudou: suba NivelEstruturaPrograma e registre aqui o nível e a "
           "impressão nova.";
}

// A database altered by hand where the upkeep can't mend it stays below the program's level: the start says
// what is missing, naming the table and column, never a statement nor a password's hash, and goes on. Mended,
// the next start completes it.
TEST_F(EstruturaAnterior, AlteradaAMaoFicaAbaixoDoNivelEDizOQueFalta) {
    struct Caso {
        const char* nome;
        std::vector<const char*> altera;
        int mensagens; // the upkeep's own, before its closing one
        std::vector<const char*> ditas;
        std::vector<const char*> conserta;
    };
    const Caso casos[] = {
        {"colunas de outro tipo",
         {"alter table MATERIAIS add MAT_NAT_REC integer",
          "alter table MATERIAIS add MAT_CST_PIS_COFINS varchar(100)",
          "alter table CLIENTE add P_NAT_RET date"},
         0,
         {"a coluna MAT_NAT_REC da tabela MATERIAIS é do tipo INTEGER, e esta versão do programa a usa como "
          "CHAR(3)",
          "a coluna MAT_CST_PIS_COFINS da tabela MATERIAIS é do tipo VARCHAR(100), e esta versão do programa "
          "a usa "
          "como CHAR(2)",
          "a coluna P_NAT_RET da tabela CLIENTE é do tipo DATE, e esta versão do programa a usa como "
          "CHAR(2)"},
         {"alter table MATERIAIS drop MAT_NAT_REC", "alter table MATERIAIS drop MAT_CST_PIS_COFINS",
          "alter table CLIENTE drop P_NAT_RET"}},
        // The gateway tells the refused constraint, then the message the key's step has always had.
        {"chave que as linhas não aceitam",
         {"execute block as declare n char(31); begin select rdb$constraint_name from "
          "rdb$relation_constraints "
          "where rdb$relation_name='VADU' and rdb$constraint_type='PRIMARY KEY' into n; execute statement "
          "'alter table VADU drop constraint '||trim(n); end",
          "insert into VADU(DATA)values('2024-01-01')", "insert into VADU(DATA)values('2024-01-01')"},
         2,
         {"a tabela VADU está sem a chave primária DATA"},
         {"delete from VADU"}},
        {"gatilho contra a senha",
         {"insert into "
          "USUARIO(USU_ID,USU_NOME,USU_TIPO,USU_DH_ATUALIZA,USU_LOGIN,USU_SENHA,USU_ATIVO,USU_ADM)"
          "values(2,'VENDAS',1,'2024-04-02 18:00','VENDAS','123','S','N')",
          "create exception TESTE_SENHA 'senha guardada'",
          "create trigger TESTE_SENHA for USUARIO before update as begin if(new.USU_SENHA is distinct from "
          "old.USU_SENHA)then exception TESTE_SENHA; end"},
         0,
         {"a senha do usuário VENDAS ficou como estava, pois a coluna USU_SENHA da tabela USUARIO não pôde "
          "ser "
          "gravada: o gatilho TESTE_SENHA do banco de dados não deixou.",
          "a senha do usuário ADMIN ficou como estava"},
         {"drop trigger TESTE_SENHA"}},
        {"gatilho contra o nível",
         {"create exception TESTE_NIVEL 'nível guardado'",
          "create trigger TESTE_NIVEL for KERNEL before update as begin if(new.K_DH_EXE is distinct from "
          "old.K_DH_EXE)then exception TESTE_NIVEL; end"},
         0,
         {"o nível da estrutura não foi registrado, pois a coluna K_NIVEL_ESTRUTURA da tabela KERNEL não "
          "pôde "
          "ser gravada: o gatilho TESTE_NIVEL do banco de dados não deixou."},
         {"drop trigger TESTE_NIVEL"}},
    };
    const QString nivel = QStringLiteral("select coalesce(K_NIVEL_ESTRUTURA,0) from KERNEL");
    bool primeiro = true;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!primeiro) Recomeca();
        primeiro = false;
        AbreConexao();
        for (const char* comando : c.altera)
            ASSERT_EQ(Recusa(QString::fromUtf8(comando), true).toStdString(), "") << comando;
        for (int i = 0; i <= c.mensagens; ++i)
            Roteiro().EsperaMensagem();
        EXPECT_TRUE(IniciaNaBase());
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Valor(nivel).toInt(), 0);
        const QStringList mensagens = Roteiro().Mensagens();
        const QString ultima = mensagens.value(mensagens.size() - 1);
        EXPECT_TRUE(ultima.startsWith(QStringLiteral("A estrutura do banco de dados não ficou completa")))
            << ultima.toStdString();
        for (const char* dita : c.ditas)
            EXPECT_TRUE(ultima.contains(QString::fromUtf8(dita))) << dita << "\n" << ultima.toStdString();
        for (const QString& m : mensagens)
            for (const char* nunca : {"pbkdf2", "update ", "a-definir", "exception", "At trigger"})
                EXPECT_FALSE(m.contains(QLatin1String(nunca), Qt::CaseInsensitive)) << m.toStdString();

        for (const char* comando : c.conserta)
            ASSERT_EQ(Recusa(QString::fromUtf8(comando), true).toStdString(), "") << comando;
        NovoCaso();
        EXPECT_TRUE(IniciaNaBase());
        EXPECT_EQ(Roteiro().Mensagens(), QStringList());
        EXPECT_EQ(Valor(nivel).toInt(), NivelEstruturaPrograma);
        EXPECT_EQ(
            Valor(QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME="
                                 "'VADU' and RDB$CONSTRAINT_TYPE='PRIMARY KEY'"))
                .toInt(),
            1);
        // The key made late is named by the upkeep (PK_VADU), not by the engine as a new database's.
        if (c.mensagens == 0) EXPECT_EQ(Faltando(CatalogoDeBaseNova(), Catalogo(conexao_)).toStdString(), "");
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from USUARIO where USU_SENHA not starting with "
                                       "'pbkdf2' and USU_SENHA<>'a-definir-no-primeiro-logon'"))
                      .toInt(),
                  0);
    }
}

// A start killed after adding the column that tells a count from a valuation, before filling the lines the
// older version typed: the next start fills them, so a typed 8 of an open month stays a count. A typed 9 of a
// month closed before its inventory was saved stands as typed, the ledger's 5 never written over it.
TEST_F(EstruturaAnterior, MortaEntreColunaEPreenchimentoOProximoInicioPreenche) {
    AbreConexao();
    for (const char* comando :
         {"insert into "
          "INVENTARIO(INV_ID,INV_ANO,INV_MES,INV_PROPRIEDADE,MAT_ID,INV_SALDO)values(9801,2024,5,'0',"
          "'PROD-ANTERIOR',8)",
          "insert into "
          "INVENTARIO(INV_ID,INV_ANO,INV_MES,INV_PROPRIEDADE,MAT_ID,INV_SALDO)values(9802,2024,3,'0',"
          "'PROD-ANTERIOR',9)",
          // What the killed start left: the upkeep's table with its mark, the column without its values.
          "create table ESTRUTURA_PASSO(EP_PASSO varchar(80) not null,EP_MAQUINA varchar(15),EP_DH timestamp,"
          "primary key(EP_PASSO))",
          "insert into ESTRUTURA_PASSO(EP_PASSO)values('ESTRUTURA')",
          "insert into ESTRUTURA_PASSO(EP_PASSO)values('PREENCHE INVENTARIO.INV_CONTADO')",
          "alter table INVENTARIO add INV_CONTADO char(1)"})
        ASSERT_EQ(Recusa(QLatin1String(comando), true).toStdString(), "") << comando;

    EXPECT_TRUE(IniciaNaBase());

    EXPECT_EQ(Valor(QStringLiteral("select K_NIVEL_ESTRUTURA from KERNEL")).toInt(), NivelEstruturaPrograma);
    for (const auto& [linha, saldo] : {std::pair{9801, 8.0}, std::pair{9802, 9.0}}) {
        const QString onde = QStringLiteral(" from INVENTARIO where INV_ID=") + QString::number(linha);
        EXPECT_EQ(Valor(QStringLiteral("select trim(INV_CONTADO)") + onde).toString().toStdString(), "S")
            << linha;
        EXPECT_EQ(Valor(QStringLiteral("select INV_SALDO") + onde).toDouble(), saldo) << linha;
    }
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from ESTRUTURA_PASSO where EP_PASSO starting with "
                                   "'PREENCHE'"))
                  .toInt(),
              0);
}

namespace {

// The previous release's database restored at `caminho`, with a typed count of an open month (8, the ledger
// holding 5) and one of March, closed before its inventory was saved (9): both must stay counts as typed.
QString PreparaAnterior(const QString& caminho) {
    const QString restauracao = RestauraAnterior(caminho);
    if (!restauracao.isEmpty()) return restauracao;
    QString erro;
    QSqlDatabase conexao =
        AbreConexaoFirebird(ConexaoBancoTeste(caminho), UsuarioBancoTeste, SenhaBancoTeste, erro);
    if (conexao.isOpen()) {
        QSqlQuery consulta(conexao);
        for (const char* comando :
             {"insert into "
              "INVENTARIO(INV_ID,INV_ANO,INV_MES,INV_PROPRIEDADE,MAT_ID,INV_SALDO)values(9801,2024,5,"
              "'0','PROD-ANTERIOR',8)",
              "insert into "
              "INVENTARIO(INV_ID,INV_ANO,INV_MES,INV_PROPRIEDADE,MAT_ID,INV_SALDO)values(9802,2024,3,"
              "'0','PROD-ANTERIOR',9)"})
            if (!consulta.exec(QLatin1String(comando))) erro = consulta.lastError().text();
    }
    FechaConexaoFirebird(conexao);
    return erro;
}

// What is wrong with the database at `caminho` after its upkeep; empty when it is whole at today's level,
// every typed count standing as typed and no password in clear text.
std::string Incompleta(const QString& caminho) {
    QString erro;
    QSqlDatabase conexao =
        AbreConexaoFirebird(ConexaoBancoTeste(caminho), UsuarioBancoTeste, SenhaBancoTeste, erro);
    if (!conexao.isOpen()) return erro.toStdString();
    QStringList faltas;
    const auto confere = [&](const char* select, const char* esperado) {
        QSqlQuery consulta(conexao);
        const QString lido = consulta.exec(QLatin1String(select)) && consulta.next()
                                 ? consulta.value(0).toString().trimmed()
                                 : consulta.lastError().text();
        if (lido != QLatin1String(esperado)) faltas << QLatin1String(select) + QStringLiteral(": ") + lido;
    };
    const QByteArray nivel = QByteArray::number(NivelEstruturaPrograma);
    confere("select K_NIVEL_ESTRUTURA from KERNEL", nivel.constData());
    confere(
        "select list(trim(INV_CONTADO)||cast(INV_SALDO as integer),' ') from(select * from INVENTARIO where "
        "INV_ID in(9801,9802) order by INV_ID)",
        "S8 S9");
    confere("select count(*) from ESTRUTURA_PASSO where EP_PASSO starting with 'PREENCHE'", "0");
    confere("select count(*) from USUARIO where USU_SENHA not starting with 'pbkdf2' and "
            "USU_SENHA<>'a-definir-no-primeiro-logon'",
            "0");
    FechaConexaoFirebird(conexao);
    return faltas.join(u'\n').toStdString();
}

// The upkeep of the database at the path asked, as a start runs it, through the test server: "fim|" and
// the messages it showed, then "#" and the client-library calls it made.
const bool estruturaAnterior = RegistraAcaoEstacao("estrutura_anterior", [](int, const QString& caminho) {
    DialogosEstacao().Mensagens();
    QString erro;
    QSqlDatabase conexao =
        AbreConexaoFirebird(ConexaoBancoTeste(caminho), UsuarioBancoTeste, SenhaBancoTeste, erro);
    if (!conexao.isOpen()) return QStringLiteral("erro: ") + erro;
    ArmaMorte();
    QString abortada;
    {
        TBdfb gateway(conexao, false);
        TBdfb* const antes = Bdfb;
        Bdfb = &gateway;
        FimAplicacaoPedido = false;
        try {
            EstruturaBD();
        } catch (const AbortaSilencioso&) {
            abortada = QStringLiteral("|abortada");
        }
        Bdfb = antes;
    }
    const int chamadas = ChamadasDesdeArmar();
    FechaConexaoFirebird(conexao);
    return QStringLiteral("fim|") + DialogosEstacao().Mensagens().join(u'|') + abortada + u'#' +
           QString::number(chamadas);
});

QString PastaNoServidor(const char* nome) {
    const QString pasta = qEnvironmentVariable("ZORB_TESTES_SERVIDOR_PASTA");
    return (pasta.isEmpty() ? QStringLiteral("/tmp/zorb_") : pasta + u'/') + QLatin1String(nome) +
           QStringLiteral("_XXXXXX");
}

// Two workstations start on the previous release's database together: one brings it up to date, the other
// waits for it and finds the level recorded; neither is shown anything, and the database ends whole.
TEST(EstruturaAnteriorServidor, DuasEstacoesIniciamJuntasUmaAtualizaAOutraEspera) {
    if (QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
        GTEST_SKIP() << "isql-fb (firebird3.0-utils) não está instalado.";
    CorridaEstacoes corrida(QStringLiteral("estrutura_anterior"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    QTemporaryDir pasta(PastaNoServidor("estrutura"));
    int rodadas = 0;
    for (int r = 0; r < 31 && corrida.NoPrazo() && !HasFailure(); ++r, ++rodadas) {
        const QString caminho = pasta.filePath(QStringLiteral("anterior%1.fdb").arg(r));
        ASSERT_EQ(PreparaAnterior(caminho).toStdString(), "");
        const QStringList respostas = corrida.Rodada({caminho, caminho}, 600000);
        ASSERT_EQ(respostas.size(), 2);
        for (const QString& resposta : respostas)
            EXPECT_EQ(resposta.section(u'#', 0, 0).toStdString(), "fim|") << "rodada " << r;
        EXPECT_EQ(Incompleta(caminho), "") << "rodada " << r;
    }
    ConfereRodadas(rodadas, 31, "atualização da estrutura por duas estações");
}

// A workstation killed at any call of its upkeep (a machine switched off): another workstation's start
// then completes the database, whole, every typed count standing as typed.
TEST(EstruturaAnteriorServidor, EstacaoMortaNaAtualizacaoOutraEstacaoCompleta) {
    if (QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
        GTEST_SKIP() << "isql-fb (firebird3.0-utils) não está instalado.";
    CorridaEstacoes outra(QStringLiteral("estrutura_anterior"), 1);
    if (!outra.Pronta()) GTEST_SKIP() << outra.Motivo().toStdString();
    QTemporaryDir pasta(PastaNoServidor("estrutura_morta"));
    const QString inteira = pasta.filePath(QStringLiteral("inteira.fdb"));
    ASSERT_EQ(PreparaAnterior(inteira).toStdString(), "");
    const QString contagem = outra.Rodada({inteira}, 600000).value(0);
    ASSERT_EQ(contagem.section(u'#', 0, 0).toStdString(), "fim|");
    ASSERT_EQ(Incompleta(inteira), "");
    const int chamadas = contagem.section(u'#', 1).toInt();
    if (chamadas == 0) GTEST_SKIP() << "Sem a biblioteca que conta as chamadas ao cliente do Firebird.";

    const PrazoRodadas prazo(PrazoCorridaMs * 2);
    int feitas = 0, mortas = 0;
    for (const int k : OrdemEspalhada(chamadas)) {
        if (!prazo.Continua(feitas) || HasFailure()) break;
        ++feitas;
        const QString caminho = pasta.filePath(QStringLiteral("morta%1.fdb").arg(k));
        ASSERT_EQ(PreparaAnterior(caminho).toStdString(), "");
        {
            CorridaEstacoes morre(QStringLiteral("estrutura_anterior"), 1,
                                  {CorridaEstacoes::MorteNaChamada(k)});
            ASSERT_TRUE(morre.Pronta()) << morre.Motivo().toStdString();
            mortas += morre.Rodada({caminho}, 600000).value(0) == QLatin1String("morta");
        }
        EXPECT_EQ(outra.Rodada({caminho}, 600000).value(0).section(u'#', 0, 0).toStdString(), "fim|")
            << "chamada " << k;
        EXPECT_EQ(Incompleta(caminho), "") << "chamada " << k;
    }
    std::cout << "morte na atualização da estrutura: " << feitas << " de " << chamadas << " chamadas, "
              << mortas << " estações mortas\n";
    ConfereRodadas(feitas, chamadas, "morte na atualização da estrutura");
    EXPECT_EQ(mortas, feitas);
}

// One value read from the database at `caminho` through a connection of its own.
QString LeNaBase(const QString& caminho, const char* select) {
    QString erro;
    QSqlDatabase conexao =
        AbreConexaoFirebird(ConexaoBancoTeste(caminho), UsuarioBancoTeste, SenhaBancoTeste, erro);
    QString lido = erro;
    if (conexao.isOpen()) {
        QSqlQuery consulta(conexao);
        lido = consulta.exec(QLatin1String(select)) && consulta.next()
                   ? consulta.value(0).toString().trimmed()
                   : consulta.lastError().text();
    }
    FechaConexaoFirebird(conexao);
    return lido;
}

// Another workstation's connection through the server, its transaction OPEN on May's typed line while a
// start brings the database up to date. Of today's release, it holds up the fill that tells the older
// version's typed lines apart: none is a count yet, so March's inventory is not taken from the ledger (its
// typed 9 would become the ledger's 5 for good); told in words, the level not recorded. Of an older release
// (telling an older level, or nothing), the upkeep doesn't start at all, and names it. Once it lets go, the
// next start completes the database, every typed count standing as typed.
TEST(EstruturaAnteriorServidor, OutraEstacaoConectadaOuComUmaLinhaPresaNaoCustaAContagemDoMesFechado) {
    if (QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
        GTEST_SKIP() << "isql-fb (firebird3.0-utils) não está instalado.";
    CorridaEstacoes corrida(QStringLiteral("estrutura_anterior"), 1);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    const QByteArray hoje = QByteArray::number(NivelEstruturaPrograma);
    const QByteArray anterior = QByteArray::number(NivelEstruturaPrograma - 1);
    const struct {
        const char* nome;
        const char* nivel; // what the connection tells; null: nothing, as the releases before
        const char* estacao;
        std::vector<const char*> ditas;
        const char* colunaNova; // INV_CONTADO made: 1
    } casos[] = {
        {"estação de hoje prende uma linha",
         hoje.constData(),
         "CAIXA-1",
         {"A estrutura do banco de dados não ficou completa",
          "a coluna INV_CONTADO da tabela INVENTARIO não pôde ser gravada: outra estação alterava as mesmas "
          "linhas ao mesmo tempo.",
          "o inventário dos meses fechados antes dele não foi tirado do fluxo de estoque"},
         "1"},
        {"estação da versão anterior",
         anterior.constData(),
         "CAIXA-2",
         {"A estrutura do banco de dados não foi atualizada para esta versão do programa",
          "- a estação CAIXA-2", "com uma versão anterior do programa."},
         "0"},
        {"conexão que não diz a versão",
         nullptr,
         nullptr,
         {"A estrutura do banco de dados não foi atualizada para esta versão do programa",
          "com uma versão anterior do programa ou outro programa"},
         "0"},
    };
    QTemporaryDir pasta(PastaNoServidor("estrutura_presa"));
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString caminho = pasta.filePath(QStringLiteral("presa%1.fdb").arg(++n));
        ASSERT_EQ(PreparaAnterior(caminho).toStdString(), "");
        QString erro;
        QSqlDatabase outra =
            AbreConexaoFirebird(ConexaoBancoTeste(caminho), UsuarioBancoTeste, SenhaBancoTeste, erro);
        ASSERT_TRUE(outra.isOpen()) << erro.toStdString();
        {
            QSqlQuery consulta(outra);
            const auto texto = [](const char* v) {
                return v ? u'\'' + QString::fromUtf8(v) + u'\'' : QStringLiteral("null");
            };
            ASSERT_TRUE(consulta.exec(
                QStringLiteral("select rdb$set_context('USER_SESSION','ZORB_NIVEL_ESTRUTURA',") +
                texto(c.nivel) + QStringLiteral("),rdb$set_context('USER_SESSION','ZORB_ESTACAO',") +
                texto(c.estacao) + QStringLiteral(")from rdb$database")));
            // The values are set as the row is fetched.
            ASSERT_TRUE(consulta.next());
        }
        ASSERT_TRUE(outra.transaction());
        {
            QSqlQuery consulta(outra);
            ASSERT_TRUE(consulta.exec(QStringLiteral("update INVENTARIO set INV_SALDO=8 where INV_ID=9801")))
                << consulta.lastError().text().toStdString();
        }

        const QString resposta = corrida.Rodada({caminho}, 600000).value(0).section(u'#', 0, 0);

        for (const char* dita : c.ditas)
            EXPECT_TRUE(resposta.contains(QString::fromUtf8(dita))) << dita << "\n" << resposta.toStdString();
        // Not started, nothing changed: not even the column of the level.
        EXPECT_EQ(LeNaBase(caminho, "select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME="
                                    "'INVENTARIO' and RDB$FIELD_NAME='INV_CONTADO'")
                      .toStdString(),
                  c.colunaNova);
        if (std::strcmp(c.colunaNova, "1") == 0)
            EXPECT_EQ(LeNaBase(caminho, "select coalesce(K_NIVEL_ESTRUTURA,0) from KERNEL").toStdString(),
                      "0");
        else
            EXPECT_EQ(LeNaBase(caminho, "select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME="
                                        "'KERNEL' and RDB$FIELD_NAME='K_NIVEL_ESTRUTURA'")
                          .toStdString(),
                      "0");
        EXPECT_EQ(LeNaBase(caminho, "select cast(INV_SALDO as integer) from INVENTARIO where INV_ID=9802")
                      .toStdString(),
                  "9");

        outra.rollback();
        FechaConexaoFirebird(outra);
        EXPECT_EQ(corrida.Rodada({caminho}, 600000).value(0).section(u'#', 0, 0).toStdString(), "fim|");
        EXPECT_EQ(Incompleta(caminho), "");
    }
}

} // namespace

// The units of a user of specific units: listing, adding an establishment's tax id, removing.
#include "core/reivindica_registro.h"
#include "core/zorbdbgrid.h"
#include "shell/usuunidade.h"
#include "tests/shell/usuarios_apoio.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace usuarios_teste;

namespace {

QList<int> Unidades(const TfrmUsuUnidade& tela) {
    QList<int> ids;
    const auto* modelo = static_cast<const QSqlQueryModel*>(tela.grd->model());
    for (int i = 0; i < modelo->rowCount(); ++i)
        ids << modelo->record(i).value("UU_ID").toInt();
    return ids;
}

int QuantasUnidades(int usuId) {
    return ValorTeste(QString("select count(*) from USUARIO_UNIDADE where USU_ID=%1").arg(usuId)).toInt();
}

class TelaUnidades : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBanco();
        msgAntes_ = MsgSemAcesso;
        MsgSemAcesso = SemAcesso;
        ExecutaTeste("delete from SPED_0140 where SPE_ID between 7000 and 7999");
        ExecutaTeste("insert into SPED_0140(SPE_ID,COD_EST,CNPJ) values(7001,'MATRIZ','11111111000111')");
        ExecutaTeste("insert into SPED_0140(SPE_ID,COD_EST,CNPJ) values(7002,'FILIAL','22222222000122')");
        ExecutaTeste("insert into SPED_0140(SPE_ID,COD_EST,CNPJ) values(7003,'DEPOSITO',NULL)");
        CriaUsuario({7001, "MARIA", "TUMARIA", "", "S", 2});
        CriaUsuario({7002, "JOSE", "TUJOSE", "", "S", 2});
    }
    void TearDown() override { MsgSemAcesso = msgAntes_; }

private:
    QString msgAntes_;
};

} // namespace

TEST_F(TelaUnidades, AbreComAsUnidadesDoUsuarioDoTitulo) {
    ExecutaTeste("insert into USUARIO_UNIDADE(UU_ID,USU_ID,UU_CNPJ) values(7001,7001,'11111111000111')");
    ExecutaTeste("insert into USUARIO_UNIDADE(UU_ID,USU_ID,UU_CNPJ) values(7002,7002,'22222222000122')");
    ExecutaTeste("insert into USUARIO_UNIDADE(UU_ID,USU_ID,UU_CNPJ) values(7003,7001,'22222222000122')");
    TfrmUsuUnidade tela;
    tela.setWindowTitle("7001");
    tela.show();

    EXPECT_EQ(tela.usuId, 7001);
    EXPECT_EQ(Unidades(tela), (QList<int>{7001, 7003}));
    EXPECT_EQ(tela.labUsuario->text(), "Usuário: 7001 - MARIA");
    EXPECT_EQ(tela.grd->TextoCelula(tela.grd->model()->index(0, 3)), "MATRIZ");
}

TEST_F(TelaUnidades, AdicionarGravaOCnpjDoEstabelecimentoEscolhido) {
    TfrmUsuUnidade tela;
    tela.Carrega(7001);
    Busca busca{u'A', 0};
    tela.Localiza = busca.Funcao();

    tela.cmdAdicionarClick();
    EXPECT_EQ(busca.titulo, "Escolha a unidade");
    EXPECT_EQ(busca.con, "select spe_id,cod_est from sped_0140");
    EXPECT_EQ(busca.campo, "spe_id");
    EXPECT_EQ(busca.campoM, "cod_est");
    EXPECT_EQ(QuantasUnidades(7001), 0);

    busca.resposta = u'L';
    busca.id = 7001;
    tela.cmdAdicionarClick();
    // The key comes from the generator, so the row is found by what it holds.
    const int proximo =
        ValorTeste("select UU_ID from USUARIO_UNIDADE where USU_ID=7001 and UU_CNPJ='11111111000111'")
            .toInt();
    EXPECT_GT(proximo, 0);
    EXPECT_EQ(Unidades(tela), QList<int>{proximo});
    EXPECT_EQ(tela.UnidadeSelecionada(), proximo);

    const struct {
        int estabelecimento;
        const char* mensagem;
    } recusados[] = {
        {7001, "Essa unidade já pertence ao usuário."},
        {7003, "O estabelecimento escolhido não tem CNPJ."},
    };
    for (const auto& caso : recusados) {
        busca.id = caso.estabelecimento;
        Roteiro().EsperaMensagem(caso.mensagem);
        tela.cmdAdicionarClick();
        EXPECT_EQ(QuantasUnidades(7001), 1) << caso.estabelecimento;
    }

    // The same establishment may be another user's unit too.
    tela.Carrega(7002);
    tela.Localiza = busca.Funcao();
    busca.id = 7001;
    tela.cmdAdicionarClick();
    EXPECT_EQ(QuantasUnidades(7002), 1);
}

TEST_F(TelaUnidades, RemoverApagaAUnidadeDaLinhaDepoisDePerguntar) {
    ExecutaTeste("insert into USUARIO_UNIDADE(UU_ID,USU_ID,UU_CNPJ) values(7001,7001,'11111111000111')");
    ExecutaTeste("insert into USUARIO_UNIDADE(UU_ID,USU_ID,UU_CNPJ) values(7002,7001,'22222222000122')");
    TfrmUsuUnidade tela;
    tela.Carrega(7001);
    tela.PosicionaUnidade(7002);

    Roteiro().RespondeSN(false, "22222222000122");
    tela.cmdRemoverClick();
    EXPECT_EQ(QuantasUnidades(7001), 2);

    Roteiro().RespondeSN(true, "22222222000122");
    tela.cmdRemoverClick();
    EXPECT_EQ(Unidades(tela), QList<int>{7001});
    EXPECT_EQ(QuantasUnidades(7001), 1);

    tela.Carrega(7002); // no units: nothing to ask
    tela.cmdRemoverClick();
}

// The unit changed or deleted on another workstation while the question was up: the row the question
// named is not removed unseen, and the user is told.
TEST_F(TelaUnidades, DuasEstacoesUnidadeMudadaOuApagadaDuranteAPerguntaNaoEhRemovida) {
    const struct {
        const char* daOutra;
        QString mensagem;
        const char* fica; // the unit's tax id, empty when gone
    } casos[] = {
        {"update USUARIO_UNIDADE set UU_CNPJ='11111111000111' where UU_ID=7002", MsgRegistroMudouOutraEstacao,
         "11111111000111"},
        {"update USUARIO_UNIDADE set USU_ID=7002 where UU_ID=7002", MsgRegistroMudouOutraEstacao,
         "22222222000122"},
        {"delete from USUARIO_UNIDADE where UU_ID=7002", MsgRegistroApagadoOutraEstacao, ""},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.daOutra);
        ExecutaTeste("delete from USUARIO_UNIDADE where UU_ID=7002");
        ExecutaTeste("insert into USUARIO_UNIDADE(UU_ID,USU_ID,UU_CNPJ) values(7002,7001,'22222222000122')");
        TfrmUsuUnidade tela;
        tela.Carrega(7001);
        tela.PosicionaUnidade(7002);
        Roteiro().RespondeSN(true, "22222222000122");
        Roteiro().Durante([&outra, sql = QString(c.daOutra)] { outra.Faz([&sql] { Bdfb->ExecSQL(sql); }); });
        Roteiro().EsperaMensagem(c.mensagem);
        tela.cmdRemoverClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(ValorTeste("select coalesce(max(trim(UU_CNPJ)),'') from USUARIO_UNIDADE where UU_ID=7002")
                      .toString(),
                  QString::fromUtf8(c.fica));
        Roteiro().Limpa();
    }
}

TEST_F(TelaUnidades, SemSerAdministradorNaoMudaAsUnidades) {
    ExecutaTeste("insert into USUARIO_UNIDADE(UU_ID,USU_ID,UU_CNPJ) values(7001,7001,'11111111000111')");
    const SessaoComDireitos sessao({1});
    TfrmUsuUnidade tela;
    tela.Carrega(7001);
    Busca busca{u'L', 7002};
    tela.Localiza = busca.Funcao();

    Roteiro().EsperaMensagem(SemAcesso);
    tela.cmdAdicionarClick();
    EXPECT_EQ(busca.chamadas, 0);
    Roteiro().EsperaMensagem(SemAcesso);
    tela.cmdRemoverClick();
    EXPECT_EQ(QuantasUnidades(7001), 1);
}

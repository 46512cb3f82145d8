// Quality control by product serial: the stage order, conformity and rework, the administrator's
// erasures, the lot's progress and the period report.
#include "core/aborta.h"
#include "core/varglobal.h"
#include "production/controle_qualidade.h"
#include "tests/production/serie_tela_apoio.h"
#include "tests/support/segunda_estacao.h"

namespace {

using ControleQualidade::Apaga;

class ControleQualidadeTela : public SerieTela {
protected:
    void SetUp() override {
        SerieTela::SetUp();
        direitos_ = Direitos;
        usuario_ = IdUsuario;
        Direitos.fill(QChar());
        InsereUsuario(9001, "MARIA");
        InsereUsuario(9002, "JOAO");
        IdUsuario = 9001;
        Executa("update materiais set mat_ncm='8471.50.10' where mat_pk=1");
        InsereLote({.id = 80, .produto = "PROD1", .quant = 3});
        InsereLote({.id = 81, .produto = "PROD1", .quant = 1});
        for (int i = 1; i <= 3; ++i)
            Prod(500 + i, "E", "L", "80");
        Prod(600, "E", "L", "81");
        ASSERT_TRUE(ControleQualidade::EscolheLote(80, lote));
    }
    void TearDown() override {
        Direitos = direitos_;
        IdUsuario = usuario_;
        SerieTela::TearDown();
    }
    // Records a stage answering conformity and remark.
    bool Etapa(const QString& funcao, const QString& ns, bool conforme, const QString& obs = {}) {
        Roteiro().RespondeSN(conforme);
        Roteiro().RespondeTexto(TipoDialogo::PedeObs, obs);
        return ControleQualidade::RegistraEtapa(funcao, lote, ns);
    }
    static QString Linha(const QString& ns) {
        return Valor(
            QStringLiteral(
                "select coalesce(usu_id_mon,0)||'|'||trim(coalesce(nsp_conf_mon,''))||'|'||"
                "coalesce(usu_id_tes,0)||'|'||trim(coalesce(nsp_conf_tes,''))||'|'||coalesce(usu_id_emb,0)||"
                "'|'||coalesce(usu_id_ret,0)||'|'||coalesce(nsp_obs_ret,'') from ns_prod_teste where "
                "nsp_id=") +
            ns);
    }
    ControleQualidade::Lote lote;
    std::array<QChar, QuantidadeDireitos> direitos_{};
    int usuario_ = 0;
};

TEST_F(ControleQualidadeTela, EscolhaDoLoteExigeSerieDeProdutos) {
    ControleQualidade::Lote l;
    Roteiro().EsperaMensagem("Lote não existe.");
    EXPECT_FALSE(ControleQualidade::EscolheLote(99, l));
    InsereLote({.id = 82, .produto = "PLACA"});
    Roteiro().EsperaMensagem("O produto desse lote não é da série de produtos.");
    EXPECT_FALSE(ControleQualidade::EscolheLote(82, l));
    EXPECT_EQ(lote.mat_id, "PROD1");
    EXPECT_EQ(lote.descricao, "PRODUTO MONTADO");
}

TEST_F(ControleQualidadeTela, EtapasNaOrdemComRecusas) {
    struct Caso {
        const char* funcao;
        const char* ns;
        const char* mensagem;
    };
    for (const Caso& c :
         {Caso{"TESTE", "501", "Montagem não foi definida."},
          Caso{"MONTAGEM", "600", "Este Número de Série não está vinculado ao lote de produção selecionado."},
          Caso{"MONTAGEM", "777", "Número de Série não existe."},
          Caso{"RE-TRABALHO", "501", "Montagem não foi definida."}}) {
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_FALSE(ControleQualidade::RegistraEtapa(c.funcao, lote, c.ns)) << c.mensagem;
    }
    ASSERT_TRUE(Etapa("MONTAGEM", "501", true, "OBSERVACAO DE TRINTA E CINCO LETRAS"));
    EXPECT_EQ(Roteiro().FocoDaPergunta("MONTAGEM"), "Conforme");
    EXPECT_EQ(Valor("select nsp_obs_mon from ns_prod_teste where nsp_id=501"),
              "OBSERVACAO DE TRINTA E CINCO L");
    Roteiro().EsperaMensagem("Montagem já foi definida.");
    EXPECT_FALSE(ControleQualidade::RegistraEtapa("MONTAGEM", lote, "501"));
    Roteiro().EsperaMensagem("Teste não foi definido.");
    EXPECT_FALSE(ControleQualidade::RegistraEtapa("EMBALAGEM", lote, "501"));
    Roteiro().EsperaMensagem("Todas as etapas estiveram em conformidade.");
    EXPECT_FALSE(ControleQualidade::RegistraEtapa("RE-TRABALHO", lote, "501"));
    // Packaging after a non-conforming test is allowed.
    ASSERT_TRUE(Etapa("TESTE", "501", false));
    Roteiro().EsperaMensagem("Teste já foi definido.");
    EXPECT_FALSE(ControleQualidade::RegistraEtapa("TESTE", lote, "501"));
    ASSERT_TRUE(Etapa("EMBALAGEM", "501", true));
    EXPECT_EQ(Linha("501"), "9001|S|9001|N|9001|0|");
    // Rework: in, out (asked, "yes" the default, the remark proposed), then refused.
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, "FONTE TROCADA");
    ASSERT_TRUE(ControleQualidade::RegistraEtapa("RE-TRABALHO", lote, "501"));
    IdUsuario = 9002;
    Roteiro().RespondeSN(true, "Deseja informar a saida do retrabalho?");
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, "FONTE TROCADA E TESTADA");
    ASSERT_TRUE(ControleQualidade::RegistraEtapa("RE-TRABALHO", lote, "501"));
    EXPECT_EQ(Roteiro().FocoDaPergunta("saida do retrabalho"), "Sim");
    EXPECT_EQ(Linha("501"), "9001|S|9001|N|9001|9001|FONTE TROCADA E TESTADA");
    Roteiro().EsperaMensagem("Retrabalho já foi definido.");
    EXPECT_FALSE(ControleQualidade::RegistraEtapa("RE-TRABALHO", lote, "501"));
}

TEST_F(ControleQualidadeTela, ResumoEApagamentosDoAdministrador) {
    ASSERT_TRUE(Etapa("MONTAGEM", "501", true, "OK"));
    ASSERT_TRUE(Etapa("TESTE", "501", true));
    IdUsuario = 9002;
    ASSERT_TRUE(Etapa("MONTAGEM", "502", true));
    ASSERT_TRUE(Etapa("EMBALAGEM", "501", true));
    ControleQualidade::Resumo r = ControleQualidade::AtualizaResumo(80);
    EXPECT_EQ(r.montadas, 2);
    EXPECT_EQ(r.testadas, 1);
    EXPECT_EQ(r.embaladas, 1);
    ASSERT_EQ(r.linhas.size(), 3);
    EXPECT_EQ(r.linhas[0], QString("501").rightJustified(14) + ' ' + QString("9001").rightJustified(9) + ' ' +
                               QString("9001").rightJustified(9) + ' ' + QString("9002").rightJustified(9) +
                               ' ' + QString().rightJustified(9) + " OK -  -  - ");
    EXPECT_EQ(r.usuarios,
              QStringList({QString("9001-MARIA").leftJustified(25) + ' ' + QString("1").rightJustified(9) +
                               ' ' + QString("1").rightJustified(13) + ' ' + QString("0").rightJustified(14) +
                               ' ' + QString("0").rightJustified(19),
                           QString("9002-JOAO").leftJustified(25) + ' ' + QString("1").rightJustified(9) +
                               ' ' + QString("0").rightJustified(13) + ' ' + QString("1").rightJustified(14) +
                               ' ' + QString("0").rightJustified(19)}));
    Direitos.fill(u'N');
    Roteiro().EsperaMensagem(MsgSemAcesso);
    EXPECT_FALSE(ControleQualidade::ApagaEtapas(Apaga::Tudo, r.linhas[0]));
    Direitos[0] = u'S';
    ASSERT_TRUE(ControleQualidade::ApagaEtapas(Apaga::TesteEmbalagem, r.linhas[0]));
    EXPECT_EQ(Linha("501"), "9001|S|0||0|0|");
    r = ControleQualidade::AtualizaResumo(80);
    EXPECT_EQ(r.testadas, 0);
    EXPECT_EQ(r.embaladas, 0);
    ASSERT_TRUE(ControleQualidade::ApagaEtapas(Apaga::Tudo, r.linhas[1]));
    EXPECT_EQ(ControleQualidade::AtualizaResumo(80).montadas, 1);
}

TEST_F(ControleQualidadeTela, RelatorioContaCadaEtapaPelaPropriaData) {
    Executa(
        "insert into ns_prod_teste(nsp_id,usu_id_mon,nsp_dh_mon,nsp_conf_mon,usu_id_tes,nsp_dh_tes,lop_id) "
        "values(501,9001,'2024-01-10 10:00',  'S',9002,'2024-02-02 10:00',80)");
    Executa("insert into ns_prod_teste(nsp_id,usu_id_mon,nsp_dh_mon,nsp_conf_mon,lop_id) "
            "values(502,9001,'2024-02-05',"
            "'S',80)");
    const QStringList stl = ControleQualidade::Relatorio(QDate(2024, 2, 1), QDate(2024, 2, 29));
    const auto dados = stl.mid(stl.indexOf(QString(118, '-')));
    const QString maria = QString("9001-MARIA").leftJustified(25) + ' ' + QString("1").rightJustified(9) +
                          ' ' + QString("0").rightJustified(13) + ' ' + QString("0").rightJustified(14) +
                          ' ' + QString("0").rightJustified(19) + "  8471.50.10 COMPUTADOR";
    const QString joao = QString("9002-JOAO").leftJustified(25) + ' ' + QString("0").rightJustified(9) + ' ' +
                         QString("1").rightJustified(13) + ' ' + QString("0").rightJustified(14) + ' ' +
                         QString("0").rightJustified(19) + "  8471.50.10 COMPUTADOR";
    EXPECT_EQ(dados.mid(2, 2), QStringList({joao, maria}));
    EXPECT_TRUE(stl.contains("Relatorio de Controle de Qualidade no Intervalo de 01/02/2024 a 29/02/2024"));
    EXPECT_EQ(stl.last(), QString("Total Geral").leftJustified(25) + ' ' + QString("1").rightJustified(9) +
                              ' ' + QString("1").rightJustified(13) + ' ' + QString("0").rightJustified(14) +
                              ' ' + QString("0").rightJustified(19));
}

TEST_F(ControleQualidadeTela, MesmaEtapaEmDuasEstacoesSoUmaGrava) {
    ASSERT_TRUE(Etapa("MONTAGEM", "503", true));
    SegundaEstacao b;
    b.AntesDaEscrita(
        [] { Executa("update ns_prod_teste set usu_id_tes=9002,nsp_conf_tes='S' where nsp_id=503"); });
    Roteiro().RespondeSN(false);
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, "");
    Roteiro().EsperaMensagem("registrada em outra estação");
    EXPECT_THROW(ControleQualidade::RegistraEtapa("TESTE", lote, "503"), AbortaSilencioso);
    EXPECT_EQ(Linha("503"), "9001|S|9002|S|0|0|");
}

} // namespace

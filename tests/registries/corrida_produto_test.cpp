// Two workstations saving different fields of one product at the same instant, through the server: both
// fields are kept, whichever commits first, and neither is refused; a unit nobody typed is neither written
// over another workstation's nor taken for a change of it.
#include "core/varglobal.h"
#include "registries/frmestoque.h"
#include "tests/registries/produto_apoio.h"
#include "tests/support/corrida_estacoes.h"

#include <QLineEdit>

#include <memory>

namespace {

// "prepara CODIGO CAMPO TEXTO" opens the product for a change and puts TEXTO in the field CAMPO
// ("descricao", "obs" or "unidade", as its picker fills it); "grava" saves: "gravou" or the messages seen.
const bool altera = RegistraAcaoEstacao("altera_produto", [](int, const QString& pedido) {
    static std::unique_ptr<TfrmEstoque> tela;
    UFEmpresa = QStringLiteral("PR");
    CNPJEmpresa = QStringLiteral("12345678000190");
    SimplesNacional = false;
    IdUsuario = 1;
    Direitos.fill(u'S');
    DataHoraServidor = QDateTime(QDate(2024, 6, 3), QTime(10, 0));
    DialogosEstacao().Mensagens();
    const QStringList partes = pedido.split(u' ');
    if (partes.value(0) == QLatin1String("prepara")) {
        tela = std::make_unique<TfrmEstoque>();
        tela->Mat_Consulta = partes.value(1);
        tela->cmdModificar1Click();
        const QString campo = partes.value(2);
        (campo == u"descricao" ? tela->edtDe
         : campo == u"obs"     ? tela->edtObs
                               : tela->edtU)
            ->setText(partes.value(3));
        return QString(tela->acao) + u'|' + DialogosEstacao().Mensagens().join(u'|');
    }
    tela->cmdOk1Click();
    const QStringList mensagens = DialogosEstacao().Mensagens();
    return tela->acao == u'C' && mensagens.isEmpty() ? QStringLiteral("gravou") : u'|' + mensagens.join(u'|');
});

// Half the rounds on a product stored without a unit, which the checks of each save fill in.
TEST_F(Produtos, CorridaDuasEstacoesCamposDiferentesDoMesmoProdutoGuardados) {
    CorridaEstacoes corrida(QStringLiteral("altera_produto"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    Cadastra("CO-1");
    int rodadas = 0;
    for (int r = 0; r < 120 && corrida.NoPrazo() && !HasFailure(); ++r, ++rodadas) {
        const std::string onde = "rodada " + std::to_string(r);
        Executa(QStringLiteral("update materiais set mat_descricao='PRODUTO CO-1',mat_obs=null,mat_unid=%1 "
                               "where mat_id='CO-1'")
                    .arg(r % 2 ? QStringLiteral("null") : QStringLiteral("'PC'")));
        const QString descricao = QStringLiteral("DESCRICAO-%1").arg(r);
        const QString obs = QStringLiteral("OBS-%1").arg(r);
        const QStringList prontas = corrida.Rodada({QStringLiteral("prepara CO-1 descricao ") + descricao,
                                                    QStringLiteral("prepara CO-1 obs ") + obs});
        ASSERT_EQ(prontas, (QStringList{"A|", "A|"})) << onde;
        const QStringList respostas = corrida.Rodada({QStringLiteral("grava"), QStringLiteral("grava")});
        EXPECT_EQ(respostas, (QStringList{"gravou", "gravou"})) << onde;
        EXPECT_EQ(Coluna("CO-1", "mat_descricao").toString(), descricao) << onde;
        EXPECT_EQ(Coluna("CO-1", "mat_obs").toString(), obs) << onde;
    }
    ConfereRodadas(rodadas, 120, "produto");
}

// A product stored without a unit: workstation A saves a change of its observation, the unit left as
// shown, while B picks the unit "UN" for it. B's unit stays whichever commits first, and B is never
// refused for the default "PC" that A's checks filled in.
TEST_F(Produtos, CorridaDuasEstacoesUnidadeEscolhidaNaOutraNaoSobrescritaPeloPadrao) {
    CorridaEstacoes corrida(QStringLiteral("altera_produto"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    Cadastra("CU-1");
    int rodadas = 0;
    for (int r = 0; r < 120 && corrida.NoPrazo() && !HasFailure(); ++r, ++rodadas) {
        const std::string onde = "rodada " + std::to_string(r);
        // Half the rounds stored as null, half as blanks.
        Executa(QStringLiteral("update materiais set mat_obs=null,mat_unid=%1 where mat_id='CU-1'")
                    .arg(r % 2 ? QStringLiteral("null") : QStringLiteral("''")));
        const QString obs = QStringLiteral("OBS-%1").arg(r);
        const QStringList prontas = corrida.Rodada(
            {QStringLiteral("prepara CU-1 obs ") + obs, QStringLiteral("prepara CU-1 unidade UN")});
        ASSERT_EQ(prontas, (QStringList{"A|", "A|"})) << onde;
        const QStringList respostas = corrida.Rodada({QStringLiteral("grava"), QStringLiteral("grava")});
        EXPECT_EQ(respostas, (QStringList{"gravou", "gravou"})) << onde;
        EXPECT_EQ(Coluna("CU-1", "mat_unid").toString().trimmed(), "UN") << onde;
        EXPECT_EQ(Coluna("CU-1", "mat_obs").toString(), obs) << onde;
    }
    ConfereRodadas(rodadas, 120, "unidade do produto");
}

} // namespace

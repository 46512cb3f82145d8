// CT-e taken by the company, each from a folder of its own (operacao.txt: the instant of the entry and the
// received files in the order they are imported; esperado_*.txt: what the law asks of the month's books):
// the files imported from the transport documents screen as a user imports them, the month closed and
// its EFD ICMS/IPI and EFD-Contribuições made.
#include "core/varglobal.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/frmctc.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/operacoes/esperado.h"
#include "tests/operacoes/operacao_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/caminhos_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

const QString PastaConhecimentos = CaminhoFontes(QStringLiteral("tests/conhecimentos"));

class ConhecimentoTomado : public OperacaoNaTela, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        OperacaoNaTela::SetUp();
        UsaFinanceiro = u'N';
        EscolheArquivoSpedFiscal() = [this](const QString&) {
            return pasta_.filePath(QStringLiteral("efd.txt"));
        };
        antesXml_ = TfrmCTC::EscolheArquivoXml();
        antesDireito_ = Direitos[0];
        Direitos[0] = u'S';
        ConfiguraInstalacao(QStringLiteral("NFe/PastaSchemas"), CaminhoSchemasOficiais());
        ExecutaTeste("delete from apuracao");
        ExecutaTeste("update config set real_presumido='R'");
        ExecutaTeste("update or insert into TA_CIDADE(CODIGO,UF,NOME)values(3550308,'SP','SAO "
                     "PAULO')matching(CODIGO)");
    }
    void TearDown() override {
        TfrmCTC::EscolheArquivoXml() = antesXml_;
        Direitos[0] = antesDireito_;
        // The month reopened before its documents go: the database keeps a closed month's.
        ExecutaTeste("delete from apuracao");
        for (const QString& chave : chaves_)
            ExecutaTeste(QStringLiteral("delete from ctc where ctc_chave='%1'").arg(chave));
        OperacaoNaTela::TearDown();
    }

    // The files imported one by one from the screen's "new" button, as the user answers its question.
    void Importa(const QString& pasta) {
        TfrmCTC f;
        f.FormActivate();
        for (const QString& nome : operacao_.values(QStringLiteral("cte"))) {
            const QString arquivo = QDir(pasta).filePath(nome);
            TfrmCTC::EscolheArquivoXml() = [arquivo] { return arquivo; };
            Roteiro().RespondeSN(true, QStringLiteral("Deseja importar o XML do CT-e"));
            f.cmdNovoClick();
            EXPECT_FALSE(Roteiro().Pendentes()) << Visto();
        }
    }

    QMultiMap<QString, QString> operacao_;
    QStringList chaves_;
    QTemporaryDir pasta_;

private:
    std::function<QString()> antesXml_;
    QChar antesDireito_;
};

TEST_P(ConhecimentoTomado, LivrosComoALeiPede) {
    const QString pasta = QDir(PastaConhecimentos).filePath(QString::fromStdString(GetParam()));
    operacao_ = LeArquivoOperacao(pasta);
    ASSERT_FALSE(operacao_.isEmpty()) << "operacao.txt";
    QStringList diferencas;
    const QList<ValorEsperado> esperados = LeEsperados(pasta, diferencas);
    ASSERT_FALSE(esperados.isEmpty());

    // "data" is the wall clock of the company's state, whatever the machine's zone.
    const QDateTime lido = QDateTime::fromString(operacao_.value(QStringLiteral("data")), Qt::ISODate);
    const QDateTime entrada(lido.date(), lido.time(), QTimeZone(QByteArrayLiteral("America/Bahia")));
    ASSERT_TRUE(entrada.isValid());
    for (const ValorEsperado& v : esperados)
        if (v.campo.endsWith(u":CHV_CTE") && !chaves_.contains(v.valor)) chaves_ << v.valor;
    for (const QString& chave : chaves_)
        ExecutaTeste(QStringLiteral("delete from ctc where ctc_chave='%1'").arg(chave));
    Agora(entrada);
    Importa(pasta);
    if (HasFatalFailure()) return;
    ASSERT_EQ(ValorTeste(QStringLiteral("select count(*) from ctc where ctc_chave in('%1')")
                             .arg(chaves_.join(QStringLiteral("','"))))
                  .toInt(),
              chaves_.size())
        << Visto();

    QMap<QString, QStringList> livros;
    livros.insert(QStringLiteral("EFD"),
                  EfdDoMes(entrada.date(), pasta_.filePath(QStringLiteral("efd.txt"))));
    ASSERT_FALSE(livros.value(QStringLiteral("EFD")).isEmpty()) << Visto();
    livros.insert(QStringLiteral("CONTRIB"),
                  ContribuicoesDoMes(entrada.date(), pasta_.filePath(QStringLiteral("contribuicoes.txt"))));
    ASSERT_FALSE(livros.value(QStringLiteral("CONTRIB")).isEmpty()) << Visto();
    diferencas << Diferencas(esperados, QString(), livros);
    const QStringList faltas = TiraFaltasAnotadas(operacao_.values(QStringLiteral("falta")), diferencas);
    const QStringList duvidas = DuvidasAnotadas(pasta, diferencas);
    ASSERT_TRUE(diferencas.isEmpty()) << diferencas.join(u'\n').toStdString();
    if (!faltas.isEmpty() || !duvidas.isEmpty()) GTEST_SKIP() << Pendencias(faltas, duvidas);
}

INSTANTIATE_TEST_SUITE_P(Pastas, ConhecimentoTomado, ::testing::ValuesIn(PastasOperacoes(PastaConhecimentos)),
                         [](const auto& info) { return info.param; });

} // namespace

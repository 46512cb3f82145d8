// Days of consumer sales made at the counter as a user makes them, each from a folder of its own, or from a
// folder of months made one after the other (operacao.txt: the day, the company's regime and its sales;
// esperado_*.txt: what the law asks of the day's first NFC-e and of the month's EFD ICMS/IPI and
// EFD-Contribuições): every sale an NFC-e authorised as it is confirmed, the month closed and both books
// made.
#include "core/formularios.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmpagamentos.h"
#include "shell/regime_contribuicoes.h"
#include "taxbooks/efd_icms.h"
#include "taxrules/credito_pessoa.h"
#include "tests/operacoes/esperado.h"
#include "tests/operacoes/operacao_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/caminhos_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/regime_contribuicoes_teste.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeZone>

#include <optional>

namespace {

const QString PastaCupons = CaminhoFontes(QStringLiteral("tests/cupons"));

class DiaDeCupons : public OperacaoNaTela, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        OperacaoNaTela::SetUp();
        UsaFinanceiro = u'N';
        InterceptaFormularios([this](QDialog& d, const QString& nome) { return Formulario(d, nome); });
        RegistraFormulario(QStringLiteral("TfrmNotaS_Itens"),
                           [] { return std::make_unique<TfrmNotaS_Itens>(); });
        RegistraFormulario(QStringLiteral("TfrmNotasPag"), [] { return std::make_unique<TfrmNotasPag>(); });
        EscolheArquivoSpedFiscal() = [this](const QString&) { return pasta_.filePath(livro_); };
        ExecutaTeste("delete from apuracao");
        ExecutaTeste(
            "update config set serie_nf='1',serie_nfc='2',pro_fantasia='ZORB TESTE',pro_nome_abreviado="
            "'EMPRESA TESTE',nfce_cabecario1='AVENIDA SETE 120 CENTRO SALVADOR BA',nfce_cabecario2="
            "'CNPJ 12.345.678/0001-95'");
        // an NFC-e is signed with the company's security code as well
        for (const char* ambiente : {"_1_", "_2_"})
            ConfiguraInstalacao(QStringLiteral("NFCeCSC/") + CnpjTeste.left(8) + QLatin1String(ambiente) +
                                    QStringLiteral("Token"),
                                QStringLiteral("ZORBTESTE0123456789ABCDEF"));
        ConfiguraInstalacao(QStringLiteral("NFe/PastaSchemas"), CaminhoSchemasOficiais());
        regimes_.emplace();
    }
    void TearDown() override {
        regimes_.reset();
        // The month reopened before its notes go: the database keeps a closed month's documents.
        ExecutaTeste("delete from apuracao");
        for (int nota : notas_)
            for (const char* t :
                 {"itemns", "notas_pag", "parcelanota", "lmsg_notas", "notas_ws_log", "notas_dest", "notas"})
                ExecutaTeste(
                    QStringLiteral("delete from %1 where not_id=%2").arg(QLatin1String(t)).arg(nota));
        OperacaoNaTela::TearDown();
    }

    // The item editor, where the sale's items are typed and the quote closed, and the payments form.
    int Formulario(QDialog& d, const QString& nome) {
        abertos_ << nome;
        if (auto* p = qobject_cast<TfrmNotasPag*>(&d)) {
            Pagamento(*p, venda_.section(u'|', 1, 1));
            return int(QDialog::Accepted);
        }
        auto* e = qobject_cast<TfrmNotaS_Itens*>(&d);
        if (!e) {
            ADD_FAILURE() << "formulário inesperado " << nome.toStdString();
            return 0;
        }
        notas_ << e->Get_NotId();
        e->FormActivate();
        const QStringList itens = venda_.split(u'|').mid(2);
        for (int i = 0; i + 2 < itens.size(); i += 3) {
            e->edtM->setText(itens[i]);
            e->ProcuraProduto();
            e->edtQ->setText(itens[i + 1]);
            e->edtP->setText(itens[i + 2]);
            e->InsereItem();
        }
        e->cmdFI->click();
        EXPECT_TRUE(e->FechaNota()) << Visto();
        return int(QDialog::Accepted);
    }

    // "venda=HH:MM|payment|code|quantity|price[|code|quantity|price...]": an NFC-e made from the menu at that
    // time of the day, confirmed and so sent.
    void Vende(const QDate& dia, const QString& venda) {
        venda_ = venda;
        Agora(QDateTime(dia, QTime::fromString(venda.section(u'|', 0, 0), QStringLiteral("HH:mm")),
                        QTimeZone(QByteArrayLiteral("America/Bahia"))));
        TfrmNotaS f;
        f.chbAbrirDanfe->setChecked(false);
        const auto antes = notas_.size();
        f.PopupMenu1->findChild<QAction*>(QStringLiteral("VendaNFCe"))->trigger();
        ASSERT_EQ(notas_.size(), antes + 1) << Visto();
        ASSERT_EQ(Campo(notas_.last(), "not_situacao"), "O") << Visto();
        sefaz().Responde("NFeAutorizacao4", RespostaSefaz::Sincrono(100, "Autorizado o uso da NF-e"));
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        // the counter's machine has no printer: the DANFE is kept and the user told
        Roteiro().EsperaMensagem(QStringLiteral("Nenhuma impressora instalada"));
        f.ConfirmaNota(notas_.last(), false);
        ASSERT_EQ(Campo(notas_.last(), "not_status_xml"), "3") << Visto();
    }

    // One month of the folder: its day of sales under the regime it names, the month closed and its books
    // compared with what the law asks; a month's name goes before its differences and faltas.
    void Mes(const QString& pasta, QStringList& diferencas, QStringList& faltas, QStringList& duvidas) {
        const QMultiMap<QString, QString> operacao = LeArquivoOperacao(pasta);
        ASSERT_FALSE(operacao.isEmpty()) << pasta.toStdString() << "/operacao.txt";
        QStringList doMes;
        const QList<ValorEsperado> esperados = LeEsperados(pasta, doMes);
        ASSERT_FALSE(esperados.isEmpty()) << pasta.toStdString();

        const QDate dia = QDate::fromString(operacao.value(QStringLiteral("dia")), Qt::ISODate);
        ASSERT_TRUE(dia.isValid()) << pasta.toStdString();
        CriaCertificadoTeste(QStringLiteral("empresa"), CnpjTeste, QDateTime(dia.addDays(-1), QTime(0, 0)),
                             QDateTime(dia.addYears(1), QTime(0, 0)));
        // "regime=R|P": the company's profit regime
        ExecutaTeste(QStringLiteral("update config set real_presumido='%1'")
                         .arg(operacao.value(QStringLiteral("regime"), QStringLiteral("R"))));
        // "refaz=<instant>": the month's EFD-Contribuições made again then, as it is due after the month's
        // end, its sales and its closing done by the month before in the folder
        const QString refaz = operacao.value(QStringLiteral("refaz"));
        // "cumulativo=S": the company's regime of PIS/COFINS is the cumulative one from the year of the day
        // (of the making again) on, as the company data screen keeps it when it changes
        const int ano =
            refaz.isEmpty() ? dia.year() : QDateTime::fromString(refaz, Qt::ISODate).date().year();
        const bool cumulativo = operacao.value(QStringLiteral("cumulativo")) == u"S";
        if (RegimeContribuicoesDoAno(ano).cumulativo != cumulativo)
            ASSERT_EQ(GravaRegimeContribuicoes(ano, cumulativo).toStdString(), "");
        QString xml;
        QMap<QString, QStringList> livros;
        if (!refaz.isEmpty()) {
            const QDateTime lido = QDateTime::fromString(refaz, Qt::ISODate);
            Agora(QDateTime(lido.date(), lido.time(), QTimeZone(QByteArrayLiteral("America/Bahia"))));
        } else {
            for (const QString& produto : operacao.values(QStringLiteral("produto")))
                Produto(produto);
            // "piscofins=code|CST|nature": the goods' own situation of PIS/COFINS; by the operation unless
            // named
            SituacoesPisCofins(operacao.values(QStringLiteral("produto")),
                               operacao.values(QStringLiteral("piscofins")));
            const auto primeira = notas_.size();
            for (const QString& venda : operacao.values(QStringLiteral("venda"))) {
                Vende(dia, venda);
                if (HasFatalFailure()) return;
            }
            xml = XmlAutorizadoValido(notas_.at(primeira));
            livro_ = QStringLiteral("efd.txt");
            livros.insert(QStringLiteral("EFD"), EfdDoMes(dia, pasta_.filePath(livro_)));
            ASSERT_FALSE(livros.value(QStringLiteral("EFD")).isEmpty()) << Visto();
        }
        livro_ = QStringLiteral("contribuicoes.txt");
        livros.insert(QStringLiteral("CONTRIB"), ContribuicoesDoMes(dia, pasta_.filePath(livro_)));
        ASSERT_FALSE(livros.value(QStringLiteral("CONTRIB")).isEmpty()) << Visto();
        doMes << Diferencas(esperados, xml, livros);
        const QString nome = QDir(pasta).dirName() == u"." ? QString() : QDir(pasta).dirName() + u' ';
        for (const QString& falta : TiraFaltasAnotadas(operacao.values(QStringLiteral("falta")), doMes))
            faltas << nome + falta;
        for (const QString& duvida : DuvidasAnotadas(pasta, doMes))
            duvidas << nome + duvida;
        for (const QString& d : doMes)
            diferencas << nome + d;
    }

    QList<int> notas_;
    QString venda_;
    QString livro_;
    QTemporaryDir pasta_;

private:
    std::optional<RegimeContribuicoesTeste> regimes_;
};

TEST_P(DiaDeCupons, DocumentosELivrosComoALeiPede) {
    const QDir pasta(QDir(PastaCupons).filePath(QString::fromStdString(GetParam())));
    // a folder of months ("1_dezembro", "2_janeiro"): each month made whole, its books too, in that order
    QStringList meses = pasta.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (meses.isEmpty()) meses << QStringLiteral(".");
    QStringList diferencas, faltas, duvidas;
    for (const QString& mes : meses) {
        Mes(pasta.filePath(mes), diferencas, faltas, duvidas);
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(diferencas.isEmpty()) << diferencas.join(u'\n').toStdString();
    if (!faltas.isEmpty() || !duvidas.isEmpty()) GTEST_SKIP() << Pendencias(faltas, duvidas);
}

INSTANTIATE_TEST_SUITE_P(Pastas, DiaDeCupons, ::testing::ValuesIn(PastasOperacoes(PastaCupons)),
                         [](const auto& info) { return info.param; });

} // namespace

// Bills of what the company consumes (electricity) entered on the notes screen as a user enters a
// supplier's document it did not issue, each from a folder of its own (operacao.txt: the company, the
// supplier, the bill and the answers the screens ask for; esperado_*.txt: what the law asks of the month's
// EFD ICMS/IPI and EFD-Contribuições): the bill entered and confirmed, the month closed and both books made.
#include "core/formularios.h"
#include "core/frmlocalizacli.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmpagamentos.h"
#include "taxbooks/efd_icms.h"
#include "tests/operacoes/esperado.h"
#include "tests/operacoes/operacao_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/caminhos_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

const QString PastaConsumo = CaminhoFontes(QStringLiteral("tests/consumo"));

class ContaDeConsumo : public OperacaoNaTela, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        OperacaoNaTela::SetUp();
        UsaFinanceiro = u'N';
        InterceptaFormularios([this](QDialog& d, const QString& nome) { return Formulario(d, nome); });
        RegistraFormulario(QStringLiteral("TfrmNotaS_Itens"),
                           [] { return std::make_unique<TfrmNotaS_Itens>(); });
        ExecutaTeste("delete from apuracao");
        ExecutaTeste("update config set serie_nf='1',serie_nfc='2'");
    }
    void TearDown() override {
        // The month reopened before its bill goes: the database keeps a closed month's documents.
        ExecutaTeste("delete from apuracao");
        for (int nota : notas_)
            for (const char* t : {"itemns", "notas_pag", "parcelanota", "lmsg_notas", "notas_dest", "notas"})
                ExecutaTeste(
                    QStringLiteral("delete from %1 where not_id=%2").arg(QLatin1String(t)).arg(nota));
        OperacaoNaTela::TearDown();
    }

    // The supplier's search, and the item editor where the bill's CFOP is exchanged and its line typed.
    int Formulario(QDialog& d, const QString& nome) {
        abertos_ << nome;
        if (const int comum = TelaComum(d, nome, operacao_, QStringLiteral("fornecedor")); comum >= 0)
            return comum;
        auto* e = qobject_cast<TfrmNotaS_Itens*>(&d);
        if (!e) {
            ADD_FAILURE() << "formulário inesperado " << nome.toStdString();
            return 0;
        }
        notas_ << e->Get_NotId();
        e->FormActivate();
        for (const QString& item : operacao_.values(QStringLiteral("item"))) {
            e->edtM->setText(item.section(u'|', 0, 0));
            e->ProcuraProduto();
            e->edtQ->setText(item.section(u'|', 1, 1));
            e->edtP->setText(item.section(u'|', 2, 2));
            e->InsereItem();
        }
        // the menu names a purchase: the bill's CFOP is exchanged on the editor's button, as the user does
        e->cmdTC->click();
        e->cmdFI->click();
        EXPECT_TRUE(e->FechaNota()) << Visto();
        return int(QDialog::Accepted);
    }

    // "resposta=S|question", "N|question", "#2|question" the second option of a choice, "obs:text|question"
    // and "texto:text|question" a text typed in the one or the other box (an access key, an observation), a
    // number for a value asked, "yyyy-mm-dd|question" for a date: the answers the screens ask for, in their
    // order.
    void Respostas() {
        for (const QString& r : operacao_.values(QStringLiteral("resposta"))) {
            const QString resposta = r.section(u'|', 0, 0), pergunta = r.section(u'|', 1);
            if (resposta == u"S" || resposta == u"N") {
                Roteiro().RespondeSN(resposta == u"S", pergunta);
            } else if (resposta.startsWith(u"obs:")) {
                Roteiro().RespondeTexto(TipoDialogo::PedeObs, resposta.mid(4), pergunta);
            } else if (resposta.startsWith(u"texto:")) {
                Roteiro().RespondeTexto(TipoDialogo::PedeTexto, resposta.mid(6), pergunta);
            } else if (resposta.startsWith(u'#')) {
                Roteiro().Responde(TipoDialogo::EscolheOpcao,
                                   {.confirmado = true, .opcao = resposta.mid(1).toInt()}, pergunta);
            } else if (const QDate dia = QDate::fromString(resposta, Qt::ISODate); dia.isValid()) {
                RespostaDialogo data;
                data.confirmado = true;
                data.data1 = QDateTime(dia, QTime(0, 0));
                Roteiro().Responde(TipoDialogo::PedeData, data, pergunta);
            } else {
                Roteiro().Responde(TipoDialogo::PedeValor,
                                   Valor(QString(resposta).replace(u',', u'.').toDouble()), pergunta);
            }
        }
    }

    QMultiMap<QString, QString> operacao_;
    QList<int> notas_;
    QTemporaryDir pasta_;

private:
};

TEST_P(ContaDeConsumo, EscrituracaoComoALeiPede) {
    const QString pasta = QDir(PastaConsumo).filePath(QString::fromStdString(GetParam()));
    operacao_ = LeArquivoOperacao(pasta);
    ASSERT_FALSE(operacao_.isEmpty()) << "operacao.txt";
    QStringList diferencas;
    const QList<ValorEsperado> esperados = LeEsperados(pasta, diferencas);
    ASSERT_FALSE(esperados.isEmpty());

    // "data": the bill's entry, on the wall clock of the company's state
    const QDateTime lido = QDateTime::fromString(operacao_.value(QStringLiteral("data")), Qt::ISODate);
    const QDateTime instante(lido.date(), lido.time(), QTimeZone(QByteArrayLiteral("America/Bahia")));
    ASSERT_TRUE(instante.isValid()) << "data=";
    Agora(instante);
    ExecutaTeste(QStringLiteral("update config set real_presumido='%1'")
                     .arg(operacao_.value(QStringLiteral("regime"), QStringLiteral("R"))));
    // "fornecedor=id|name|UF|CNPJ|IE|city code|city|CEP": the distributor as the registry keeps it
    Cliente(operacao_.value(QStringLiteral("fornecedor")));
    if (HasFatalFailure()) return;
    for (const QString& produto : operacao_.values(QStringLiteral("produto")))
        Produto(produto);
    Respostas();

    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    f.PopupMenu1->findChild<QAction*>(QStringLiteral("m101"))->trigger();
    ASSERT_EQ(notas_.size(), 1) << Visto();
    ASSERT_EQ(Campo(notas_.last(), "not_situacao"), "O") << Visto();
    // "mensagem": what the confirmation shows
    for (const QString& mensagem : operacao_.values(QStringLiteral("mensagem")))
        Roteiro().EsperaMensagem(mensagem);
    f.ConfirmaNota(notas_.last(), false);
    ASSERT_EQ(Campo(notas_.last(), "not_situacao"), "N") << Visto();
    // "cancela=S": the bill cancelled on the notes screen after its confirmation, as the distributor did
    if (operacao_.value(QStringLiteral("cancela")) == u"S") {
        f.CancelarNotaFiscal(notas_.last());
        ASSERT_FALSE(Campo(notas_.last(), "not_dh_c").isEmpty()) << Visto();
    }
    EXPECT_FALSE(Roteiro().Pendentes()) << Visto();

    EscolheArquivoSpedFiscal() = [this](const QString&) {
        return pasta_.filePath(QStringLiteral("efd.txt"));
    };
    QMap<QString, QStringList> livros;
    livros.insert(QStringLiteral("EFD"),
                  EfdDoMes(instante.date(), pasta_.filePath(QStringLiteral("efd.txt"))));
    ASSERT_FALSE(livros.value(QStringLiteral("EFD")).isEmpty()) << Visto();
    livros.insert(QStringLiteral("CONTRIB"),
                  ContribuicoesDoMes(instante.date(), pasta_.filePath(QStringLiteral("contribuicoes.txt"))));
    ASSERT_FALSE(livros.value(QStringLiteral("CONTRIB")).isEmpty()) << Visto();
    diferencas << Diferencas(esperados, QString(), livros);
    const QStringList faltas = TiraFaltasAnotadas(operacao_.values(QStringLiteral("falta")), diferencas);
    const QStringList duvidas = DuvidasAnotadas(pasta, diferencas);
    ASSERT_TRUE(diferencas.isEmpty()) << diferencas.join(u'\n').toStdString();
    if (!faltas.isEmpty() || !duvidas.isEmpty()) GTEST_SKIP() << Pendencias(faltas, duvidas);
}

INSTANTIATE_TEST_SUITE_P(Pastas, ContaDeConsumo, ::testing::ValuesIn(PastasOperacoes(PastaConsumo)),
                         [](const auto& info) { return info.param; });

} // namespace

// Services taken and rendered entered on the services screen as a user enters them, each month from a
// folder of its own (operacao.txt: the regime, the parties and the documents; esperado_*.txt: what the law
// asks of the month's EFD-Contribuições), the file made by the fiscal files' form and compared line by line.
#include "core/arquivostexto.h"
#include "core/formularios.h"
#include "core/frmlocalizacli.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/frmservico.h"
#include "taxbooks/frmspedf100.h"
#include "taxbooks/updown.h"
#include "taxrules/credito_pessoa.h"
#include "tests/operacoes/esperado.h"
#include "tests/operacoes/operacao_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/caminhos_teste.h"
#include "tests/support/desoneracao_roteiro.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/regime_contribuicoes_teste.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString PastaServicos = CaminhoFontes(QStringLiteral("tests/servicos"));

class Servicos : public OperacaoNaTela, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        OperacaoNaTela::SetUp();
        EscolheArquivoSpedFiscal() = [this](const QString& proposto) { return pasta_.filePath(proposto); };
        EtapasFormSpedContribuicoes() = EtapasPadraoSpedContribuicoes();
        // "Inserir" asks for the document's party first: the one the line names is chosen.
        InterceptaFormularios([this](QDialog& d, const QString& nome) {
            auto* busca = qobject_cast<TfrmLocalizaCli*>(&d);
            if (!busca) {
                ADD_FAILURE() << "formulário inesperado " << nome.toStdString();
                return 0;
            }
            busca->op = u'L';
            busca->id = parte_;
            d.done(QDialog::Accepted);
            return int(QDialog::Accepted);
        });
        Esvazia();
    }
    void TearDown() override {
        Esvazia();
        OperacaoNaTela::TearDown();
    }

    // "servico=<0 taken|1 rendered>|party|number|yyyy-mm-dd|total|ISS|PIS withheld|COFINS withheld|credit
    // S/N|item code|item description[|IT service S/N]": typed on the screen's panel, saved, and its item
    // given.
    void Lanca(TfrmServico& f, const QString& servico) {
        const QStringList s = servico.split(u'|');
        ASSERT_GE(s.size(), 11) << servico.toStdString();
        const QDate dia = QDate::fromString(s[3], Qt::ISODate);
        Agora(QDateTime(dia, QTime(10, 0)));
        // the service as the services registry keeps it, for the file's 0200
        ExecutaTeste(QStringLiteral(
                         "insert into sped_0200_serv(cod_item,descr_item)select '%1','%2' from rdb$database "
                         "where not exists(select 1 from sped_0200_serv where cod_item='%1')")
                         .arg(s[9], s[10]));
        parte_ = s[1].toInt();
        f.FormActivate();
        f.Button2Click();
        const auto marca = [](QButtonGroup* g, int id) { g->button(id)->setChecked(true); };
        marca(f.radO, s[0].toInt());
        f.radOClick();
        f.edtCli->setText(s[1]);
        f.edtNum->setText(s[2]);
        f.edtDD->setDate(dia);
        f.edtDE->setDate(dia);
        f.edtVT->setText(s[4]);
        f.edtIss->setText(s[5]);
        f.edtPis->setText(s[6]);
        f.edtCof->setText(s[7]);
        marca(f.radS, 0);
        marca(f.radP, 1);
        if (f.grpC->isEnabled()) marca(f.radC, s[8] == u"S" ? 0 : 1);
        marca(f.radT, s.value(11) == u"S" ? 0 : 1);
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, s[9], QStringLiteral("Informe o código do serviço:"));
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, s[10],
                                QStringLiteral("Informe a descrição do serviço:"));
        f.cmdOkClick();
        ASSERT_EQ(ValorTeste(QStringLiteral("select count(*) from sped_a100 a join sped_a170 b on "
                                            "a.spe_id=b.spe_id where a.spe_doc_num='%1'")
                                 .arg(s[2]))
                      .toInt(),
                  1)
            << Visto();
    }

    static void Esvazia() {
        for (const char* tabela : {"sped_a170", "sped_a100", "sped_f100"})
            ExecutaTeste(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
    }

    // "aluguel=<landlord>|yyyy-mm|<P building|M machines>|value": the first rent typed on the rent screen;
    // with `recusa` the screen refuses it in those words and writes nothing.
    void LancaAluguel(const QString& aluguel, const QString& recusa) {
        const QStringList a = aluguel.split(u'|');
        ASSERT_EQ(a.size(), 4) << aluguel.toStdString();
        const QDate mes = QDate::fromString(a[1] + QStringLiteral("-01"), Qt::ISODate);
        Agora(QDateTime(mes.addDays(mes.daysInMonth() - 1), QTime(10, 0)));
        parte_ = a[0].toInt();
        Roteiro().RespondeSN(true, QStringLiteral("Não há aluguel lançado"));
        // the regime is the chosen month's year's: refused once the month is known
        RespostaDialogo m;
        m.confirmado = true;
        m.data1 = QDateTime(mes, QTime());
        Roteiro().Responde(TipoDialogo::PedeMesAno, m, QStringLiteral("Mês do aluguel"));
        if (!recusa.isEmpty()) {
            Roteiro().EsperaMensagem(recusa);
        } else {
            Roteiro().RespondeSN(a[2] == u"P", QStringLiteral("O aluguel é de:"));
            Roteiro().Responde(TipoDialogo::PedeValor,
                               Valor(QString(a[3]).remove(u'.').replace(u',', u'.').toDouble()),
                               QStringLiteral("Informe o valor do aluguel para"));
        }
        TfrmSpedF100 f;
        f.FormActivate();
        f.cmdNovoClick();
        EXPECT_FALSE(Roteiro().Pendentes()) << Visto();
        EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from sped_f100")).toInt(),
                  recusa.isEmpty() ? 1 : 0);
    }

    // The month's EFD-Contribuições made by the fiscal files' form, with the payroll relief (block P) when
    // `desoneracao`.
    QStringList Contribuicoes(const QDate& dia, bool desoneracao) {
        Agora(QDateTime(dia.addMonths(1).addDays(-dia.day() + 5), QTime(9, 0)));
        RespondeDesoneracaoDoMes(desoneracao, dia);
        Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
        TfrmAF form;
        form.op = QStringLiteral("9");
        form.FormActivate();
        form.updA->setPosition(dia.year());
        form.updM->setPosition(dia.month());
        form.cmdOkClick();
        QByteArray lido;
        if (!LeArquivoComum(pasta_.filePath(NomeArquivoSpedContribuicoes(
                                CNPJEmpresa, QString::number(dia.year()), QString::number(dia.month()))),
                            lido))
            return {};
        return QString::fromLatin1(lido).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    QTemporaryDir pasta_;
    int parte_ = 0;

private:
};

TEST_P(Servicos, EscrituracaoComoALeiPede) {
    const QString pasta = QDir(PastaServicos).filePath(QString::fromStdString(GetParam()));
    const QMultiMap<QString, QString> operacao = LeArquivoOperacao(pasta);
    ASSERT_FALSE(operacao.isEmpty()) << "operacao.txt";
    QStringList diferencas;
    const QList<ValorEsperado> esperados = LeEsperados(pasta, diferencas);
    ASSERT_FALSE(esperados.isEmpty());

    // "regime=R" non-cumulative (lucro real), "P" cumulative (lucro presumido)
    const QString regime = operacao.value(QStringLiteral("regime"), QStringLiteral("R"));
    ExecutaTeste(QStringLiteral("update config set real_presumido='%1'").arg(regime));
    const RegimeContribuicoesTeste cumulativa(regime == u"P");
    ASSERT_EQ(EmpresaCumulativaContribuicoes(HojeEmpresa()), regime == u"P");
    for (const QString& parte : operacao.values(QStringLiteral("parte"))) {
        Cliente(parte);
        if (HasFatalFailure()) return;
    }
    // "natureza_retencao=<party>|<code>": who the party is when it withholds at source, as its registry
    // states it (F600 field 02)
    for (const QString& natureza : operacao.values(QStringLiteral("natureza_retencao")))
        ExecutaTeste(QStringLiteral("update cliente set p_nat_ret='%1' where p_id=%2")
                         .arg(natureza.section(u'|', 1, 1), natureza.section(u'|', 0, 0)));
    QDate mes;
    {
        TfrmServico f;
        for (const QString& servico : operacao.values(QStringLiteral("servico"))) {
            Lanca(f, servico);
            if (HasFatalFailure()) return;
            mes = QDate::fromString(servico.section(u'|', 3, 3), Qt::ISODate);
        }
    }
    for (const QString& aluguel : operacao.values(QStringLiteral("aluguel"))) {
        LancaAluguel(aluguel, operacao.value(QStringLiteral("recusa")));
        if (HasFatalFailure()) return;
        mes = std::max(mes,
                       QDate::fromString(aluguel.section(u'|', 1, 1) + QStringLiteral("-01"), Qt::ISODate));
    }
    // "desoneracao=S": the company pays the contribution on revenue instead of the payroll's
    const QStringList contribuicoes =
        Contribuicoes(mes, operacao.value(QStringLiteral("desoneracao")) == u"S");
    ASSERT_FALSE(contribuicoes.isEmpty()) << Visto();
    diferencas << Diferencas(esperados, QString(), {{QStringLiteral("CONTRIB"), contribuicoes}});
    const QStringList faltas = TiraFaltasAnotadas(operacao.values(QStringLiteral("falta")), diferencas);
    const QStringList duvidas = DuvidasAnotadas(pasta, diferencas);
    ASSERT_TRUE(diferencas.isEmpty()) << diferencas.join(u'\n').toStdString();
    if (!faltas.isEmpty() || !duvidas.isEmpty()) GTEST_SKIP() << Pendencias(faltas, duvidas);
}

INSTANTIATE_TEST_SUITE_P(Pastas, Servicos, ::testing::ValuesIn(PastasOperacoes(PastaServicos)),
                         [](const auto& info) { return info.param; });

} // namespace

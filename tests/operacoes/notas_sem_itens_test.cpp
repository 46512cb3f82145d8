// Notes without items made through the notes screen as a user makes them, each from a folder of its own
// (operacao.txt: the sale it completes and the note itself; esperado_*.txt: what the law asks of the note
// and of the month's books): the sale authorised first, then the note without items that refers to it,
// authorised too, the month closed and its EFD ICMS/IPI made.
#include "core/formularios.h"
#include "core/frmlocalizacli.h"
#include "core/valor_digitado.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmpagamentos.h"
#include "notes/frmreferencias.h"
#include "notes/frmtransporte.h"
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

const QString PastaNotasSemItens = CaminhoFontes(QStringLiteral("tests/notas_sem_itens"));

// "20,00" as the program reads what is typed, for the dialog's answer.
double Digitado(const QString& texto) {
    Moeda valor;
    return LeValorDigitado(texto, valor) ? valor.ParaDouble() : 0;
}

// The state's wall clock of "data=2024-05-20T09:30:00", whatever the machine's zone.
QDateTime NaBahia(const QString& texto) {
    const QDateTime lido = QDateTime::fromString(texto, Qt::ISODate);
    return QDateTime(lido.date(), lido.time(), QTimeZone(QByteArrayLiteral("America/Bahia")));
}

class NotaSemItens : public OperacaoNaTela, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        OperacaoNaTela::SetUp();
        UsaFinanceiro = u'N';
        InterceptaFormularios([this](QDialog& d, const QString& nome) { return Formulario(d, nome); });
        RegistraFormulario(QStringLiteral("TfrmNotaS_Itens"),
                           [] { return std::make_unique<TfrmNotaS_Itens>(); });
        RegistraFormulario(QStringLiteral("TfrmNotasDocRef"),
                           [] { return std::make_unique<TfrmNotasDocRef>(); });
        RegistraFormulario(QStringLiteral("TfrmNotasPag"), [] { return std::make_unique<TfrmNotasPag>(); });
        RegistraFormulario(QStringLiteral("TfrmTransporte"),
                           [] { return std::make_unique<TfrmTransporte>(); });
        EscolheArquivoSpedFiscal() = [this](const QString&) {
            return pasta_.filePath(QStringLiteral("efd.txt"));
        };
        ExecutaTeste("delete from apuracao");
        ExecutaTeste("update config set serie_nf='1',pro_fantasia='ZORB TESTE',pro_nome_abreviado="
                     "'EMPRESA TESTE'");
    }
    void TearDown() override {
        // The month reopened before its notes go: the database keeps a closed month's documents.
        ExecutaTeste("delete from apuracao");
        for (int nota : {complemento_, venda_})
            if (nota > 0)
                for (const char* t : {"notas_nfref", "itemns", "notas_pag", "parcelanota", "lmsg_notas",
                                      "notas_ws_log", "notas_dest", "notas"})
                    ExecutaTeste(
                        QStringLiteral("delete from %1 where not_id=%2").arg(QLatin1String(t)).arg(nota));
        OperacaoNaTela::TearDown();
    }

    // The screens the operation opens: the customer's search, the item editor, and the referenced
    // documents of the note without items.
    int Formulario(QDialog& d, const QString& nome) {
        abertos_ << nome;
        // the sale paid as "pagamento=" says (the first way when it says none)
        if (const int comum = TelaComum(d, nome, operacao_); comum >= 0) return comum;
        if (auto* r = qobject_cast<TfrmNotasDocRef*>(&d)) {
            r->FormActivate();
            Roteiro().Responde(TipoDialogo::PedeValor, Valor(venda_),
                               QStringLiteral("Digite o ID da Nota Procurada:"));
            r->InformarIDnaNFe1Click();
            return int(QDialog::Accepted);
        }
        auto* e = qobject_cast<TfrmNotaS_Itens*>(&d);
        if (!e) {
            ADD_FAILURE() << "formulário inesperado " << nome.toStdString();
            return 0;
        }
        e->FormActivate();
        if (venda_ == 0) {
            venda_ = e->Get_NotId();
            for (const QString& item : operacao_.values(QStringLiteral("item"))) {
                e->edtM->setText(item.section(u'|', 0, 0));
                e->ProcuraProduto();
                e->edtQ->setText(item.section(u'|', 1, 1));
                e->edtP->setText(item.section(u'|', 2, 2));
                e->InsereItem();
            }
            e->cmdFI->click();
        } else {
            complemento_ = e->Get_NotId();
            e->cmdFI->click();
            // "referencia=N": the user leaves out the note it completes
            if (operacao_.value(QStringLiteral("referencia")) != u"N") e->cmdRef->click();
            Complementa();
        }
        EXPECT_TRUE(e->FechaNota()) << Visto();
        return int(QDialog::Accepted);
    }

    // What the closing of the note without items asks, answered from "complemento=": products, ICMS
    // base, ICMS, ST base, ST, PIS, COFINS, IPI, other expenses, discount; then its total, its nature and
    // its NCM.
    void Complementa() {
        const QStringList valores = operacao_.value(QStringLiteral("complemento")).split(u'|');
        const char* perguntas[] = {"Valor dos Produtos", "Base de Calculo do ICMS:",
                                   "Valor do ICMS:",     "Base de Calculo do ICMS ST",
                                   "Valor do ICMS ST",   "Valor do Pis",
                                   "Valor do Cofins",    "Valor do IPI",
                                   "Outras Despesas",    "Valor do Desconto"};
        Roteiro().RespondeSN(true, QStringLiteral("Esta é uma nota fiscal sem ítens de mercadoria?"));
        for (int i = 0; i < 10; ++i)
            Roteiro().Responde(TipoDialogo::PedeValor, Valor(Digitado(valores.value(i, QStringLiteral("0")))),
                               QString::fromLatin1(perguntas[i]));
        Roteiro().Responde(TipoDialogo::PedeValor,
                           Valor(Digitado(operacao_.value(QStringLiteral("complemento_total")))),
                           QStringLiteral("Digite o Valor Total:"));
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto,
                                operacao_.value(QStringLiteral("complemento_natureza")),
                                QStringLiteral("Natureza da Operação"));
        // the NCM is eight digits of text: a chapter 01 to 09 keeps its leading zero
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, operacao_.value(QStringLiteral("complemento_ncm")),
                                QStringLiteral("Digite o NCM:"));
    }

    // One note made from the menu at `instante`, confirmed and authorised by the local authority.
    void Emite(TfrmNotaS& f, const QDateTime& instante, const int& nota) {
        Agora(instante);
        QAction* menu = f.PopupMenu1->findChild<QAction*>(operacao_.value(QStringLiteral("menu")));
        ASSERT_NE(menu, nullptr) << operacao_.value(QStringLiteral("menu")).toStdString();
        menu->trigger();
        ASSERT_GT(nota, 0) << Visto();
        ASSERT_EQ(Campo(nota, "not_situacao"), "O") << Visto();
        sefaz().Responde("NFeAutorizacao4", RespostaSefaz::Sincrono(100, "Autorizado o uso da NF-e"));
        Roteiro().RespondeSN(true, PerguntaTransmissao);
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        f.ConfirmaNota(nota, false);
        ASSERT_EQ(Campo(nota, "not_status_xml"), "3") << Visto();
    }

    // A note refused in words as it is confirmed ("recusa="), before anything is numbered or sent: it
    // stays a quote without a number.
    void Recusada(TfrmNotaS& f, const QDateTime& instante, const QString& recusa) {
        Agora(instante);
        f.PopupMenu1->findChild<QAction*>(operacao_.value(QStringLiteral("menu")))->trigger();
        ASSERT_GT(complemento_, 0) << Visto();
        Roteiro().EsperaMensagem(recusa);
        f.ConfirmaNota(complemento_, false);
        EXPECT_FALSE(Roteiro().Pendentes()) << Visto();
        EXPECT_EQ(Campo(complemento_, "not_situacao"), "O") << Visto();
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select count(*) from notas where not_id=%1 and coalesce(not_num,0)=0 "
                                      "and not_status_xml is distinct from 3")
                           .arg(complemento_))
                .toInt(),
            1);
    }

    QMultiMap<QString, QString> operacao_;
    int venda_ = 0, complemento_ = 0;
    QTemporaryDir pasta_;

private:
};

TEST_P(NotaSemItens, DocumentosELivrosComoALeiPede) {
    const QString pasta = QDir(PastaNotasSemItens).filePath(QString::fromStdString(GetParam()));
    operacao_ = LeArquivoOperacao(pasta);
    ASSERT_FALSE(operacao_.isEmpty()) << "operacao.txt";
    QStringList diferencas;
    QList<ValorEsperado> esperados = LeEsperados(pasta, diferencas);
    ASSERT_FALSE(esperados.isEmpty());

    const QDateTime venda = NaBahia(operacao_.value(QStringLiteral("data")));
    const QDateTime complemento = NaBahia(operacao_.value(QStringLiteral("complemento_data")));
    ASSERT_TRUE(venda.isValid() && complemento.isValid());
    CriaCertificadoTeste(QStringLiteral("empresa"), CnpjTeste, venda.addDays(-1), venda.addYears(1));
    ExecutaTeste(QStringLiteral("update config set real_presumido='%1'")
                     .arg(operacao_.value(QStringLiteral("regime"), QStringLiteral("R"))));
    Cliente(operacao_.value(QStringLiteral("cliente")));
    if (HasFatalFailure()) return;
    for (const QString& produto : operacao_.values(QStringLiteral("produto")))
        Produto(produto);

    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    Emite(f, venda, venda_);
    if (HasFatalFailure()) return;
    QString xml;
    if (const QString recusa = operacao_.value(QStringLiteral("recusa")); !recusa.isEmpty()) {
        Recusada(f, complemento, recusa);
        if (HasFatalFailure()) return;
    } else {
        Emite(f, complemento, complemento_);
        if (HasFatalFailure()) return;
        ASSERT_EQ(
            ValorTeste(QStringLiteral("select count(*) from notas_nfref where not_id=%1 and ref_id_doc=%2")
                           .arg(complemento_)
                           .arg(venda_))
                .toInt(),
            1);
        xml = XmlAutorizadoValido(complemento_);
        esperados.append({QStringLiteral("operacao.txt"), QStringLiteral("XML"),
                          QStringLiteral("ide/NFref/refNFe"), QString(), Campo(venda_, "not_chave_nfe"),
                          QStringLiteral("MOC 7.0 BA02 e regra 254: a chave da NF-e que a nota completa")});
    }

    const QStringList efd = EfdDoMes(complemento.date(), pasta_.filePath(QStringLiteral("efd.txt")));
    ASSERT_FALSE(efd.isEmpty()) << Visto();
    diferencas << Diferencas(esperados, xml, {{QStringLiteral("EFD"), efd}});
    const QStringList faltas = TiraFaltasAnotadas(operacao_.values(QStringLiteral("falta")), diferencas);
    const QStringList duvidas = DuvidasAnotadas(pasta, diferencas);
    ASSERT_TRUE(diferencas.isEmpty()) << diferencas.join(u'\n').toStdString();
    if (!faltas.isEmpty() || !duvidas.isEmpty()) GTEST_SKIP() << Pendencias(faltas, duvidas);
}

INSTANTIATE_TEST_SUITE_P(Pastas, NotaSemItens, ::testing::ValuesIn(PastasOperacoes(PastaNotasSemItens)),
                         [](const auto& info) { return info.param; });

} // namespace

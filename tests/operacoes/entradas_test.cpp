// Entries booked as a user books them, each from a folder of its own (operacao.txt: what comes in and,
// when it answers a shipment of the company, that shipment first; esperado_*.txt: what the law asks of the
// month's books): the counterpart's NF-e imported from its XML and confirmed, the stock it moved, the month
// closed and its EFD ICMS/IPI and EFD-Contribuições compared field by field with what the law asks.
#include "core/formularios.h"
#include "core/frmlocaliza2.h"
#include "core/frmlocalizacli.h"
#include "core/textosql.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_defcodigos.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmpagamentos.h"
#include "notes/frmtransporte.h"
#include "taxbooks/efd_icms.h"
#include "tests/notes/formularios_valores.h"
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

const QString PastaEntradas = CaminhoFontes(QStringLiteral("tests/entradas"));

// "data=2024-10-08T09:00:00" on the state's wall clock, whatever the machine's zone.
QDateTime NaBahia(const QString& texto) {
    const QDateTime lido = QDateTime::fromString(texto, Qt::ISODate);
    return QDateTime(lido.date(), lido.time(), QTimeZone(QByteArrayLiteral("America/Bahia")));
}

// The option at `posicao` of a choice, chosen.
RespostaDialogo Opcao(const QString& posicao) {
    RespostaDialogo escolha;
    escolha.confirmado = true;
    escolha.opcao = posicao.toInt();
    return escolha;
}

class Entrada : public OperacaoNaTela, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        OperacaoNaTela::SetUp();
        UsaFinanceiro = u'N';
        InterceptaFormularios([this](QDialog& d, const QString& nome) { return Formulario(d, nome); });
        RegistraFormulario(QStringLiteral("TfrmNotaS_Itens"),
                           [] { return std::make_unique<TfrmNotaS_Itens>(); });
        RegistraFormulario(QStringLiteral("TfrmNotas_DefCodigos"),
                           [] { return std::make_unique<TfrmNotas_DefCodigos>(); });
        RegistraFormulario(QStringLiteral("TfrmNotasPag"), [] { return std::make_unique<TfrmNotasPag>(); });
        RegistraFormulario(QStringLiteral("TfrmTransporte"),
                           [] { return std::make_unique<TfrmTransporte>(); });
        ConfiguraInstalacao(QStringLiteral("NFe/PastaSchemas"), CaminhoSchemasOficiais());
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
        // the entry first: it answers the shipment
        for (auto n = notas_.crbegin(); n != notas_.crend(); ++n) {
            // a shipment for repair or processing opens a process whose items point at it
            ExecutaTeste(QStringLiteral("delete from industrializacao_trans where ind_id_o in(select "
                                        "ind_processo from industrializacao_pro where not_id=%1)")
                             .arg(*n));
            ExecutaTeste(QStringLiteral("delete from industrializacao where ind_processo in(select "
                                        "ind_processo from industrializacao_pro where not_id=%1)")
                             .arg(*n));
            for (const char* t : {"itemns", "notas_pag", "parcelanota", "lmsg_notas", "notas_ws_log",
                                  "notas_nfref", "notas_dest", "notas"})
                ExecutaTeste(QStringLiteral("delete from %1 where not_id=%2").arg(QLatin1String(t)).arg(*n));
        }
        ExecutaTeste("update config set pro_industrial='N',pro_class_contrib_ipi=null");
        OperacaoNaTela::TearDown();
    }

    // The screens the operations open: the customer's search and the item editor of the shipment, the
    // own codes of the counterpart's items, the payment and the transport.
    int Formulario(QDialog& d, const QString& nome) {
        abertos_ << nome;
        if (const int comum = TelaComum(d, nome, operacao_); comum >= 0) return comum;
        // a return names the process its shipment opened
        if (qobject_cast<TfrmLocaliza2*>(&d) && !notas_.isEmpty())
            return RespondeBusca(d, Campo(notas_.first(), "ind_processo"));
        auto* e = qobject_cast<TfrmNotaS_Itens*>(&d);
        if (!e) {
            ADD_FAILURE() << "formulário inesperado " << nome.toStdString();
            return 0;
        }
        nota_ = e->Get_NotId();
        e->FormActivate();
        // "item=code|quantity|price": typed; an imported document's items are loaded by the editor
        for (const QString& item : operacao_.values(QStringLiteral("item"))) {
            e->edtM->setText(item.section(u'|', 0, 0));
            e->ProcuraProduto();
            e->edtQ->setText(item.section(u'|', 1, 1));
            e->edtP->setText(item.section(u'|', 2, 2));
            e->InsereItem();
        }
        e->cmdFI->click();
        EXPECT_TRUE(e->FechaNota()) << Visto();
        return int(QDialog::Accepted);
    }

    // What the operation answers and expects to be told: "resposta=S|question" or "N|question",
    // "#2|question" the second option of a choice; "aviso=" what the quote shows as it is made;
    // "opcao=<position>|<question>" a choice among options.
    void Respostas() {
        for (const QString& r : operacao_.values(QStringLiteral("resposta"))) {
            const QString resposta = r.section(u'|', 0, 0);
            if (resposta.startsWith(u'#'))
                Roteiro().Responde(TipoDialogo::EscolheOpcao, Opcao(resposta.mid(1)), r.section(u'|', 1));
            else
                Roteiro().RespondeSN(resposta == u"S", r.section(u'|', 1));
        }
        for (const QString& aviso : operacao_.values(QStringLiteral("aviso")))
            Roteiro().EsperaMensagem(aviso);
        for (const QString& r : operacao_.values(QStringLiteral("opcao")))
            Roteiro().Responde(TipoDialogo::EscolheOpcao, Opcao(r.section(u'|', 0, 0)), r.section(u'|', 1));
    }

    // The folder's note at its instant: "importa=<file>" the counterpart's NF-e imported from the menu's
    // item and confirmed, or "menu=<action>" a note of the company typed, confirmed and authorised.
    void FazNota(const QString& pasta) {
        const QDateTime instante = NaBahia(operacao_.value(QStringLiteral("data")));
        ASSERT_TRUE(instante.isValid()) << "data=";
        Agora(instante);
        CriaCertificadoTeste(QStringLiteral("empresa"), CnpjTeste, instante.addDays(-1),
                             instante.addYears(1));
        // "industrial=S": a company that makes goods, an IPI taxpayer (the EFD's 0002 class 00); a reseller
        // unless named
        const bool industrial = operacao_.value(QStringLiteral("industrial")) == u"S";
        ExecutaTeste(
            QStringLiteral("update config set real_presumido=%1,pro_industrial=%2,pro_class_contrib_ipi=%3")
                .arg(TextoSQL(operacao_.value(QStringLiteral("regime"), QStringLiteral("R"))),
                     industrial ? QStringLiteral("'S'") : QStringLiteral("'N'"),
                     industrial ? QStringLiteral("'00'") : QStringLiteral("null")));
        // "empresa=UF|city code|city|IE": a company of another state than Bahia's
        Empresa(operacao_.value(QStringLiteral("empresa")));
        if (const QString cliente = operacao_.value(QStringLiteral("cliente")); !cliente.isEmpty())
            Cliente(cliente);
        if (HasFatalFailure()) return;
        for (const QString& produto : operacao_.values(QStringLiteral("produto")))
            Produto(produto, operacao_.value(QStringLiteral("estoque"), QStringLiteral("1")).toInt());
        // "tipo=code|kind": the registry's kind of a product (4 use and consumption, 6 fixed asset)
        for (const QString& tipo : operacao_.values(QStringLiteral("tipo")))
            ExecutaTeste(QStringLiteral("update materiais set mat_tipop=%1 where mat_id=%2")
                             .arg(TextoSQL(tipo.section(u'|', 1, 1)), TextoSQL(tipo.section(u'|', 0, 0))));
        Respostas();

        TfrmNotaS f;
        f.chbAbrirDanfe->setChecked(false);
        nota_ = 0;
        const QString importa = operacao_.value(QStringLiteral("importa"));
        // "recusa=": the document the program can't book as the law asks, refused in words as it is
        // imported, before any note is written
        if (const QString recusa = operacao_.value(QStringLiteral("recusa")); !recusa.isEmpty()) {
            const int antes = ValorTeste(QStringLiteral("select count(*) from notas")).toInt();
            Roteiro().EsperaMensagem(recusa);
            EXPECT_EQ(f.ImportaXMLNFe(0, QDir(pasta).filePath(importa), 0, false, {}), -1) << Visto();
            EXPECT_FALSE(Roteiro().Pendentes()) << Visto();
            EXPECT_EQ(nota_, 0) << Visto();
            EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from notas")).toInt(), antes);
            return;
        }
        if (!importa.isEmpty()) {
            f.ImportaXMLNFe(0, QDir(pasta).filePath(importa), 0, false, {});
        } else {
            QAction* menu = f.PopupMenu1->findChild<QAction*>(operacao_.value(QStringLiteral("menu")));
            ASSERT_NE(menu, nullptr) << operacao_.value(QStringLiteral("menu")).toStdString();
            menu->trigger();
        }
        ASSERT_GT(nota_, 0) << Visto();
        notas_ << nota_;
        ASSERT_EQ(Campo(nota_, "not_situacao"), "O") << Visto();
        for (const QString& mensagem : operacao_.values(QStringLiteral("mensagem")))
            Roteiro().EsperaMensagem(mensagem);
        // an entered document is only confirmed: it was authorised to its issuer
        if (!importa.isEmpty()) {
            f.ConfirmaNota(nota_, false);
            ASSERT_EQ(Campo(nota_, "not_situacao"), "N") << Visto();
            return;
        }
        sefaz().Responde("NFeAutorizacao4", RespostaSefaz::Sincrono(100, "Autorizado o uso da NF-e"));
        Roteiro().RespondeSN(true, PerguntaTransmissao);
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        f.ConfirmaNota(nota_, false);
        ASSERT_EQ(Campo(nota_, "not_status_xml"), "3") << Visto();
    }

    // "saldo=<stock>|<product>|<balance>": what the stock holds once the entry is booked.
    QStringList SaldosDiferentes() const {
        QStringList diferencas;
        for (const QString& s : operacao_.values(QStringLiteral("saldo"))) {
            const QStringList c = s.split(u'|');
            const Moeda obtido = Saldo(c.value(0).toInt(), c.value(1));
            Moeda esperado;
            if (!Moeda::DeTexto(c.value(2), esperado) || obtido != esperado)
                diferencas << QStringLiteral(
                                  "operacao.txt saldo %1 do estoque %2: esperado \"%3\" (%4), obtido "
                                  "\"%5\"")
                                  .arg(c.value(1), c.value(0), c.value(2), c.value(3), obtido.Texto(4));
        }
        return diferencas;
    }

    QMultiMap<QString, QString> operacao_;
    int nota_ = 0;
    QList<int> notas_;
    QTemporaryDir pasta_;

private:
};

TEST_P(Entrada, LivrosComoALeiPede) {
    const QString pasta = QDir(PastaEntradas).filePath(QString::fromStdString(GetParam()));
    const QMultiMap<QString, QString> entrada = LeArquivoOperacao(pasta);
    ASSERT_FALSE(entrada.isEmpty()) << "operacao.txt";
    QStringList diferencas;
    const QList<ValorEsperado> esperados = LeEsperados(pasta, diferencas);
    ASSERT_FALSE(esperados.isEmpty());

    // "primeira=<folder>": the company's shipment this entry answers, made first (a folder of the
    // operations' trail, named from this root)
    if (const QString primeira = entrada.value(QStringLiteral("primeira")); !primeira.isEmpty()) {
        const QString pastaPrimeira = QDir(PastaEntradas).filePath(primeira);
        operacao_ = LeArquivoOperacao(pastaPrimeira);
        ASSERT_FALSE(operacao_.isEmpty()) << primeira.toStdString();
        FazNota(pastaPrimeira);
        if (HasFatalFailure()) return;
    }
    operacao_ = entrada;
    FazNota(pasta);
    if (HasFatalFailure()) return;

    const QDate dia = NaBahia(operacao_.value(QStringLiteral("data"))).date();
    diferencas << SaldosDiferentes();
    const QStringList efd = EfdDoMes(dia, pasta_.filePath(QStringLiteral("efd.txt")));
    ASSERT_FALSE(efd.isEmpty()) << Visto();
    QMap<QString, QStringList> livros{{QStringLiteral("EFD"), efd}};
    if (std::any_of(esperados.cbegin(), esperados.cend(),
                    [](const ValorEsperado& v) { return v.fonte == u"CONTRIB"; })) {
        livros.insert(QStringLiteral("CONTRIB"),
                      ContribuicoesDoMes(dia, pasta_.filePath(QStringLiteral("contribuicoes.txt"))));
        if (livros.value(QStringLiteral("CONTRIB")).isEmpty())
            diferencas << QStringLiteral("EFD-Contribuições: arquivo não gerado (") +
                              QString::fromStdString(Visto()) + u')';
    }
    if (std::any_of(esperados.cbegin(), esperados.cend(),
                    [](const ValorEsperado& v) { return v.fonte == u"ANTECIPACAO"; }))
        livros.insert(QStringLiteral("ANTECIPACAO"),
                      AntecipacaoDoMes(dia, pasta_.filePath(QStringLiteral("antecipacao"))));
    diferencas << Diferencas(esperados, {}, livros);
    const QStringList faltas = TiraFaltasAnotadas(operacao_.values(QStringLiteral("falta")), diferencas);
    const QStringList duvidas = DuvidasAnotadas(pasta, diferencas);
    ASSERT_TRUE(diferencas.isEmpty()) << diferencas.join(u'\n').toStdString();
    if (!faltas.isEmpty() || !duvidas.isEmpty()) GTEST_SKIP() << Pendencias(faltas, duvidas);
}

INSTANTIATE_TEST_SUITE_P(Pastas, Entrada, ::testing::ValuesIn(PastasOperacoes(PastaEntradas)),
                         [](const auto& info) { return info.param; });

} // namespace

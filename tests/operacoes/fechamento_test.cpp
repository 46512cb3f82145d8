// The closing of a month and its inventory as the EFD ICMS/IPI states them, each from a folder of its own
// (operacao.txt: the company, a production lot, a reclassification, the note made through the notes screen
// and the month whose file is made; esperado_*.txt: what the law asks of the note and of that file): the lot
// confirmed, the note authorised, every month from its own to the file's closed from the apportionment
// screen, and the file made by the fiscal files' form.
#include "core/formularios.h"
#include "core/frmlocalizacli.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmpagamentos.h"
#include "notes/frmtransporte.h"
#include "production/lotes_confirmacao.h"
#include "production/lotes_criacao.h"
#include "stock/movimenta_estoque.h"
#include "stock/reclassificacao.h"
#include "taxbooks/efd_icms.h"
#include "tests/fiscaldocs/nfe_apoio.h"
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

const QString PastaFechamento = CaminhoFontes(QStringLiteral("tests/fechamento"));

class Fechamento : public OperacaoNaTela, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        OperacaoNaTela::SetUp();
        UsaFinanceiro = u'N';
        InterceptaFormularios([this](QDialog& d, const QString& nome) { return Formulario(d, nome); });
        RegistraFormulario(QStringLiteral("TfrmNotaS_Itens"),
                           [] { return std::make_unique<TfrmNotaS_Itens>(); });
        RegistraFormulario(QStringLiteral("TfrmNotasPag"), [] { return std::make_unique<TfrmNotasPag>(); });
        RegistraFormulario(QStringLiteral("TfrmTransporte"),
                           [] { return std::make_unique<TfrmTransporte>(); });
        EscolheArquivoSpedFiscal() = [this](const QString&) {
            return pasta_.filePath(QStringLiteral("efd.txt"));
        };
        ExecutaTeste("delete from apuracao");
        ExecutaTeste("update config set serie_nf='1',pro_fantasia='ZORB TESTE',pro_nome_abreviado="
                     "'EMPRESA TESTE'");
        industrialAntes_ = ValorTeste(QStringLiteral("select pro_industrial from config")).toString();
        classeAntes_ = ValorTeste(QStringLiteral("select pro_class_contrib_ipi from config")).toString();
    }
    void TearDown() override {
        for (const QString& linha : operacao_.values(QStringLiteral("instalacao")))
            ConfiguraInstalacao(
                QString(linha.section(u'|', 0, 0)).replace(QStringLiteral("<cnpj>"), CnpjTeste), {});
        for (const QString& linha : operacao_.values(QStringLiteral("tipi")))
            ExecutaTeste(QStringLiteral("delete from ta_tipi where ncm=") +
                         TextoSQL(linha.section(u'|', 0, 0)));
        // The months reopened before the note goes: the database keeps a closed month's documents.
        ExecutaTeste("delete from apuracao");
        for (const auto& [ano, mes] : meses_)
            ExecutaTeste(
                QStringLiteral("delete from inventario where inv_ano=%1 and inv_mes=%2").arg(ano).arg(mes));
        if (nota_ > 0) {
            // the note's stock movements go with it, so that no later balance counts them
            ExecutaTeste(QStringLiteral("delete from fluxo_novo where flu_tipo=1 and flu_doc=%1").arg(nota_));
            ExecutaTeste(
                QStringLiteral("delete from fluxo_remessa where flu_tipo in(1,2) and flu_doc=%1").arg(nota_));
            // a shipment for processing opens a process whose items point at it
            for (const char* t : {"industrializacao", "industrializacao_trans"})
                ExecutaTeste(QStringLiteral("delete from %1 where %2 in(select ind_processo from "
                                            "industrializacao_pro where not_id=%3)")
                                 .arg(QLatin1String(t),
                                      QLatin1String(t == std::string_view("industrializacao") ? "ind_processo"
                                                                                              : "ind_id_o"))
                                 .arg(nota_));
            for (const char* t : {"itemns", "notas_pag", "parcelanota", "lmsg_notas", "notas_ws_log",
                                  "notas_nfref", "notas_dest", "notas"})
                ExecutaTeste(
                    QStringLiteral("delete from %1 where not_id=%2").arg(QLatin1String(t)).arg(nota_));
        }
        if (reclassificacao_ > 0) {
            ExecutaTeste(QStringLiteral("delete from fluxo_novo where flu_tipo=%1 and flu_doc=%2")
                             .arg(Reclassificacao::FluxoReclassificacao)
                             .arg(reclassificacao_));
            ExecutaTeste(QStringLiteral("delete from reclass_mat where rm_id=%1").arg(reclassificacao_));
        }
        // the lot after the note that sold of it
        if (lote_ > 0) {
            ExecutaTeste(QStringLiteral("delete from fluxo_novo where flu_tipo=3 and flu_doc=%1").arg(lote_));
            ExecutaTeste(QStringLiteral("delete from itemlp where lop_id=%1").arg(lote_));
            ExecutaTeste(QStringLiteral("delete from lotep where lop_id=%1").arg(lote_));
            ExecutaTeste(QStringLiteral("delete from itempm where mat_id_p=") +
                         TextoSQL(operacao_.value(QStringLiteral("producao")).section(u'|', 0, 0)));
        }
        ExecutaTeste(
            QStringLiteral("update config set pro_industrial=%1,pro_class_contrib_ipi=%2")
                .arg(industrialAntes_.isEmpty() ? QStringLiteral("null") : TextoSQL(industrialAntes_),
                     classeAntes_.isEmpty() ? QStringLiteral("null") : TextoSQL(classeAntes_)));
        OperacaoNaTela::TearDown();
    }

    // The screens the note opens: the customer's search, the item editor, the payments and the transport.
    int Formulario(QDialog& d, const QString& nome) {
        abertos_ << nome;
        if (const int comum = TelaComum(d, nome, operacao_); comum >= 0) return comum;
        auto* e = qobject_cast<TfrmNotaS_Itens*>(&d);
        if (!e) {
            ADD_FAILURE() << "formulário inesperado " << nome.toStdString();
            return 0;
        }
        nota_ = e->Get_NotId();
        e->FormActivate();
        // "tiraipi=N": the price typed is the goods' own, the IPI added to it (a sale's default takes it out)
        if (operacao_.value(QStringLiteral("tiraipi")) == u"N") e->chbTiraIPI->setChecked(false);
        for (const QString& item : operacao_.values(QStringLiteral("item"))) {
            e->edtM->setText(item.section(u'|', 0, 0));
            e->ProcuraProduto();
            e->edtQ->setText(item.section(u'|', 1, 1));
            e->edtP->setText(item.section(u'|', 2, 2));
            // "<lote>": the item is of the lot made before the note
            if (item.section(u'|', 3, 3) == u"<lote>") e->edtLote->setText(QString::number(lote_));
            e->InsereItem();
        }
        e->cmdFI->click();
        EXPECT_TRUE(e->FechaNota()) << Visto();
        return int(QDialog::Accepted);
    }

    // The note made from the menu at `instante` ("resposta=S|question" and "aviso=" what it asks and shows),
    // confirmed and authorised by the local authority.
    void Emite(const QDateTime& instante) {
        Agora(instante);
        for (const QString& r : operacao_.values(QStringLiteral("resposta")))
            Roteiro().RespondeSN(r.section(u'|', 0, 0) == u"S", r.section(u'|', 1));
        for (const QString& aviso : operacao_.values(QStringLiteral("aviso")))
            Roteiro().EsperaMensagem(aviso);
        TfrmNotaS f;
        f.chbAbrirDanfe->setChecked(false);
        QAction* menu = f.PopupMenu1->findChild<QAction*>(operacao_.value(QStringLiteral("menu")));
        ASSERT_NE(menu, nullptr) << operacao_.value(QStringLiteral("menu")).toStdString();
        menu->trigger();
        ASSERT_GT(nota_, 0) << Visto();
        ASSERT_EQ(Campo(nota_, "not_situacao"), "O") << Visto();
        sefaz().Responde("NFeAutorizacao4", RespostaSefaz::Sincrono(100, "Autorizado o uso da NF-e"));
        Roteiro().RespondeSN(true, PerguntaTransmissao);
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        f.ConfirmaNota(nota_, false);
        ASSERT_EQ(Campo(nota_, "not_status_xml"), "3") << Visto();
    }

    // "estrutura=product|component|quantity a unit" and "producao=product|quantity|instant": a production
    // lot of the structure created and confirmed at that instant, as the lot screen does, the components
    // leaving the stock by fractions; "<lote>" in an item names it.
    void Produz() {
        const QString producao = operacao_.value(QStringLiteral("producao"));
        if (producao.isEmpty()) return;
        QString produto;
        Moeda quant;
        ASSERT_TRUE(PreparaProducao(operacao_, produto, quant)) << producao.toStdString();
        const QChar fracionadaAntes = QuantFracionada;
        QuantFracionada = u'S';
        lote_ = CriaLoteDaEstrutura(produto, quant, QStringLiteral("V1"));
        const bool confirmado =
            lote_ > 0 &&
            ConfirmaComEstoque(lote_, QString(), quant, QString(), QString(), [](TransacaoBanco& t, int l) {
                Moeda custo;
                return MovimentaConfirmacaoLote(t, l, custo);
            });
        QuantFracionada = fracionadaAntes;
        ASSERT_TRUE(confirmado) << Visto();
    }

    // "reclassificacao=origin|destination|quantity|instant": a quantity of one product turned into another
    // in the normal stock place at that instant, as the reclassification screen confirms it.
    void Reclassifica() {
        const QString r = operacao_.value(QStringLiteral("reclassificacao"));
        if (r.isEmpty()) return;
        const QDateTime lido = QDateTime::fromString(r.section(u'|', 3, 3), Qt::ISODate);
        Agora(QDateTime(lido.date(), lido.time(), QTimeZone(QByteArrayLiteral("America/Bahia"))));
        Moeda custo;
        ASSERT_TRUE(Reclassificacao::OrigemAceita(r.section(u'|', 0, 0), custo)) << Visto();
        reclassificacao_ =
            Reclassificacao::Confirma(TdmoB::EstoqueNormal, r.section(u'|', 0, 0), r.section(u'|', 1, 1),
                                      r.section(u'|', 2, 2), custo, QStringLiteral("RECLASSIFICACAO"));
        ASSERT_GT(reclassificacao_, 0) << Visto();
    }

    QMultiMap<QString, QString> operacao_;
    int nota_ = 0;
    int reclassificacao_ = 0;
    int lote_ = 0;
    QList<std::pair<int, int>> meses_;
    QTemporaryDir pasta_;

private:
    QString industrialAntes_, classeAntes_;
};

TEST_P(Fechamento, InventarioEProducaoComoALeiPede) {
    const QString pasta = QDir(PastaFechamento).filePath(QString::fromStdString(GetParam()));
    operacao_ = LeArquivoOperacao(pasta);
    ASSERT_FALSE(operacao_.isEmpty()) << "operacao.txt";
    QStringList diferencas;
    const QList<ValorEsperado> esperados = LeEsperados(pasta, diferencas);
    ASSERT_FALSE(esperados.isEmpty());

    // "data" is the wall clock of the company's state, whatever the machine's zone.
    const QDateTime lido = QDateTime::fromString(operacao_.value(QStringLiteral("data")), Qt::ISODate);
    const QDateTime instante(lido.date(), lido.time(), QTimeZone(QByteArrayLiteral("America/Bahia")));
    ASSERT_TRUE(instante.isValid());
    // "efd=2025-02": the month whose file is made (the note's own unless named)
    const QDate mesDoArquivo =
        operacao_.contains(QStringLiteral("efd"))
            ? QDate::fromString(operacao_.value(QStringLiteral("efd")) + QStringLiteral("-01"), Qt::ISODate)
            : QDate(instante.date().year(), instante.date().month(), 1);
    ASSERT_TRUE(mesDoArquivo.isValid());
    CriaCertificadoTeste(QStringLiteral("empresa"), CnpjTeste, instante.addDays(-1), instante.addYears(1));
    // "industrial=S|00": an industrial establishment (IND_ATIV 0) and its class of 0002
    const QString industrial = operacao_.value(QStringLiteral("industrial"));
    ExecutaTeste(
        QStringLiteral("update config set real_presumido=%1,pro_industrial=%2,pro_class_contrib_ipi=%3")
            .arg(TextoSQL(operacao_.value(QStringLiteral("regime"), QStringLiteral("R"))),
                 TextoSQL(industrial.section(u'|', 0, 0) == u"S" ? QStringLiteral("S") : QStringLiteral("N")),
                 TextoSQL(industrial.section(u'|', 1, 1))));
    // "instalacao=key|value": a line of the installation file ("<cnpj>" the company's)
    for (const QString& linha : operacao_.values(QStringLiteral("instalacao")))
        ConfiguraInstalacao(QString(linha.section(u'|', 0, 0)).replace(QStringLiteral("<cnpj>"), CnpjTeste),
                            linha.section(u'|', 1));
    // "tipi=NCM|rate": the TIPI's line of a good's NCM, as the company loads the table
    for (const QString& linha : operacao_.values(QStringLiteral("tipi"))) {
        ExecutaTeste(QStringLiteral("delete from ta_tipi where ncm=") + TextoSQL(linha.section(u'|', 0, 0)));
        ExecutaTeste(QStringLiteral("insert into ta_tipi(ncm,ipi)values(%1,%2)")
                         .arg(TextoSQL(linha.section(u'|', 0, 0)), linha.section(u'|', 1, 1)));
    }
    Cliente(operacao_.value(QStringLiteral("cliente")));
    if (HasFatalFailure()) return;
    for (const QString& produto : operacao_.values(QStringLiteral("produto")))
        Produto(produto);
    // "tipo=code|kind": the registry's kind of a product (3 finished, 0 raw material)
    for (const QString& tipo : operacao_.values(QStringLiteral("tipo")))
        ExecutaTeste(QStringLiteral("update materiais set mat_tipop=%1 where mat_id=%2")
                         .arg(TextoSQL(tipo.section(u'|', 1, 1)), TextoSQL(tipo.section(u'|', 0, 0))));

    Produz();
    if (HasFatalFailure()) return;
    Reclassifica();
    if (HasFatalFailure()) return;
    Emite(instante);
    if (HasFatalFailure()) return;
    const QString xml = XmlAutorizadoValido(nota_);

    // every month from the note's to the file's closed in turn, each with its inventory
    QStringList efd;
    for (QDate mes(instante.date().year(), instante.date().month(), 1); mes <= mesDoArquivo;
         mes = mes.addMonths(1)) {
        meses_.append({mes.year(), mes.month()});
        efd = EfdDoMes(mes, pasta_.filePath(QStringLiteral("efd.txt")));
        ASSERT_FALSE(efd.isEmpty()) << Visto();
    }
    diferencas << Diferencas(esperados, xml, {{QStringLiteral("EFD"), efd}});
    const QStringList faltas = TiraFaltasAnotadas(operacao_.values(QStringLiteral("falta")), diferencas);
    const QStringList duvidas = DuvidasAnotadas(pasta, diferencas);
    ASSERT_TRUE(diferencas.isEmpty()) << diferencas.join(u'\n').toStdString();
    if (!faltas.isEmpty() || !duvidas.isEmpty()) GTEST_SKIP() << Pendencias(faltas, duvidas);
}

INSTANTIATE_TEST_SUITE_P(Pastas, Fechamento, ::testing::ValuesIn(PastasOperacoes(PastaFechamento)),
                         [](const auto& info) { return info.param; });

} // namespace

// The note screen: preparation, the list kinds and their menus, the filters, colours, export and
// standing on a note again.
#include "core/frmlocalizacli.h"
#include "core/servicossistema.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/frmnotas.h"
#include "platform/caminhos.h"
#include "tests/core/dialogos_qt_teste.h"
#include "tests/notes/notatela_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/planilha_lida.h"

#include <optional>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlRecord>
#include <QTest>

namespace {

void Responde(double valor) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = valor;
    Roteiro().Responde(TipoDialogo::PedeValor, r);
}

class TelaNota : public TelaNotas {
protected:
    void SetUp() override { TelaNotas::SetUp(); }
    // The list kind chosen as the user chooses it.
    static void Escolhe(TfrmNotaS& f, TipoListaNotas tipo) {
        f.cbo->setCurrentIndex(int(tipo));
        f.cboChange(f.cbo);
    }
    static int LinhaAtual(const TfrmNotaS& f) {
        return f.grd->currentIndex().isValid()
                   ? f.qG->record(f.grd->currentIndex().row()).value("NOT_ID").toInt()
                   : 0;
    }
};

TEST_F(TelaNota, CaixaNovoNaPrimeiraAberturaERecriadoQuandoFalta) {
    ExecutaTeste("insert into notas_caixas(ncx_id,ncx_nome)values(4,'CAIXA 4')");
    {
        // A new box with a new key from the generator, past the boxes there are.
        TfrmNotaS f;
        EXPECT_GT(f.NCX_ID, 4);
        const QString caixa = QString::number(f.NCX_ID);
        EXPECT_EQ(LeRegistro(ChaveRegistroZorb, "CAIXA"), caixa);
        EXPECT_EQ(Texto("select ncx_nome from notas_caixas where ncx_id=" + caixa), "CAIXA " + caixa);
        f.FormActivate();
        EXPECT_EQ(f.windowTitle(), "Notas Fiscais   CAIXA " + caixa);
    }
    ExecutaTeste("delete from notas_caixas");
    TfrmNotaS f;
    const QString caixa = QString::number(f.NCX_ID);
    EXPECT_EQ(Texto("select ncx_nome from notas_caixas where ncx_id=" + caixa), "CAIXA " + caixa);
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

TEST_F(TelaNota, SemOrcamentosAbreNasNotasNaUltimaLinha) {
    Escreve({7010, "N", 3, "2024-05-19 10:00:00"});
    Escreve({7011, "N", 3, "2024-05-20 08:00:00"});
    TfrmNotaS f;
    EXPECT_EQ(f.cbo->currentIndex(), int(TipoListaNotas::Notas));
    EXPECT_EQ(f.edtD->date(), QDate(2024, 5, 17));
    EXPECT_EQ(LinhaAtual(f), 7011);
    EXPECT_EQ(f.labES->text(), "Saída");
    EXPECT_EQ(f.labCT->text(), "Venda");
    EXPECT_FALSE(f.grd->isColumnHidden(f.qG->record().indexOf("AUDITORIA")));

    Escreve({7001, "O", {}, "2024-05-18 08:00:00"});
    Escreve({7002, "O", {}, "2024-05-19 08:00:00", "not_ct=101,not_es='E',not_tipo='C'"});
    Escolhe(f, TipoListaNotas::Orcamentos);
    EXPECT_EQ(LinhaAtual(f), 7001) << "os orçamentos abrem na primeira linha";
    EXPECT_TRUE(f.grd->isColumnHidden(f.qG->record().indexOf("AUDITORIA")));
    f.grd->setCurrentIndex(f.qG->index(1, 0));
    EXPECT_EQ(f.labES->text(), "Entrada");
    EXPECT_EQ(f.labCT->text(), "Compra");
}

TEST_F(TelaNota, MenusDeCadaLista) {
    TfrmNotaS f;
    const struct {
        TipoListaNotas tipo;
        bool transformar, alterarOrc, alterarNumero, danfe, cancelar, descancelar, filtrar;
        const char* consulta;
    } casos[] = {
        {TipoListaNotas::Orcamentos, true, true, true, false, false, false, false,
         "Consultar Orçamento Selecionado"},
        {TipoListaNotas::Notas, false, false, true, true, true, false, true, "Consultar Nota Selecionada"},
        {TipoListaNotas::Canceladas, false, false, false, true, false, true, false,
         "Consultar Nota Selecionada"},
    };
    for (const auto& c : casos) {
        Escolhe(f, c.tipo);
        const int k = int(c.tipo);
        EXPECT_EQ(!f.cmdTN->isHidden(), c.transformar) << k;
        EXPECT_EQ(!f.cmdR->isHidden(), c.transformar) << k;
        EXPECT_EQ(f.Item("Alterar Orçamento Selecionado")->isVisible(), c.alterarOrc) << k;
        EXPECT_EQ(f.Item("Alterar Número de Nota")->isVisible(), c.alterarNumero) << k;
        EXPECT_EQ(f.Item("Gerar Danfe")->isVisible(), c.danfe) << k;
        EXPECT_EQ(f.Item("Cancelar Nota Fiscal Selecionada")->isVisible(), c.cancelar) << k;
        EXPECT_EQ(f.Item("Descancelar Nota Fiscal Selecionada")->isVisible(), c.descancelar) << k;
        EXPECT_EQ(!f.cmdFil->isHidden(), c.filtrar) << k;
        EXPECT_EQ(f.ConsultaSelecionado->text(), c.consulta) << k;
        EXPECT_EQ(f.grd->CorFonteLinhaImpar, c.tipo == TipoListaNotas::Canceladas ? 0x0000FF : 0) << k;
    }
    EXPECT_TRUE(f.Item("Gerar Espelho Dessa Nota Fiscal")->isVisible());
    EXPECT_FALSE(f.Item("Venda NFC-e")->isVisible());

    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas, "Determine o período");
    f.Item("Reprocessar PIS e COFINS simulado")->trigger();
    Roteiro().EsperaMensagem();
    f.Item("Consultar próximo número de NFe")->trigger();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Roteiro().Mensagens().size(), 1);
}

// The web order system's menu items only for the companies of the group that uses it (switch GrupoVesko):
// offered to every company, they ran against a system the company has no account in.
TEST_F(TelaNota, ItensDoSistemaWebSoParaOGrupoQueOUsa) {
    const char* itens[] = {"Gerar Retorno WebVesko", "Gerar Retorno WebVesko - Marketplace",
                           "Upload NFe Webvesko - NF Selecionada", "Upload NFe Webvesko - Data"};
    const QString cnpj = CNPJEmpresa;
    CNPJEmpresa = QStringLiteral("11444777000161");
    for (const bool grupo : {false, true}) {
        SCOPED_TRACE(grupo);
        std::optional<InterruptorTeste> vesko;
        if (grupo) vesko.emplace(QStringLiteral("GrupoVesko"), QStringLiteral("11444777"));
        TfrmNotaS f;
        for (const char* item : itens)
            EXPECT_EQ(f.Item(QString::fromUtf8(item))->isVisible(), grupo) << item;
    }
    CNPJEmpresa = cnpj;
}

TEST_F(TelaNota, TrocarOTipoDaListaRedefineAData) {
    Escreve({7010, "N", 3, "2024-05-19 10:00:00"});
    TfrmNotaS f;
    f.edtD->setDate(QDate(2024, 1, 1));
    f.cboES->setCurrentIndex(int(FiltroES::SoSaidas));
    f.cboELChange();
    EXPECT_EQ(f.edtD->date(), QDate(2024, 1, 1));
    Escolhe(f, TipoListaNotas::Canceladas);
    EXPECT_EQ(f.edtD->date(), QDate(2023, 12, 22));
    Escolhe(f, TipoListaNotas::Notas);
    EXPECT_EQ(f.edtD->date(), QDate(2024, 5, 17));
}

TEST_F(TelaNota, DireitosDeConsultaEDeOutrosUsuarios) {
    Escreve({7010, "N", 1, "2024-05-19 10:00:00", "usu_id_c=7901"});
    Escreve({7011, "N", 1, "2024-05-19 11:00:00", "usu_id_c=7902,not_es='E',not_ct=101"});
    Direitos.fill(u'S');
    Direitos[0] = u'N';
    Direitos[73] = u'N';
    {
        TfrmNotaS f;
        EXPECT_EQ(Ids(f), QList<int>{7010});
        EXPECT_TRUE(f.cboES->isEnabled());
    }
    Direitos[25] = u'N';
    {
        TfrmNotaS f;
        EXPECT_FALSE(f.cboES->isEnabled());
        EXPECT_EQ(f.cboES->currentIndex(), int(FiltroES::SoSaidas));
    }
    Direitos[26] = u'N';
    Direitos[73] = u'S';
    TfrmNotaS f;
    EXPECT_FALSE(f.cboES->isEnabled());
    EXPECT_EQ(f.cboES->currentIndex(), int(FiltroES::SoEntradas));
    EXPECT_EQ(Ids(f), QList<int>{7011});
}

TEST_F(TelaNota, FiltrosPorNumeroEID) {
    Escreve({7010, "N", 3, "2024-02-01 10:00:00", "not_num=55,not_auditoria='S'"});
    Escreve({7011, "N", 1, "2024-05-19 11:00:00", "not_num=56"});
    TfrmNotaS f;
    EXPECT_EQ(Ids(f), QList<int>{7011});

    Responde(0);
    Roteiro().EsperaMensagem("Número Inválido.");
    f.FiltrarpeloNmero1Click();
    Responde(999);
    Roteiro().EsperaMensagem("Nota não encontrada.");
    f.FiltrarpeloNmero1Click();
    EXPECT_EQ(Ids(f), QList<int>{7011});

    Responde(55);
    f.FiltrarpeloNmero1Click();
    EXPECT_EQ(f.NOT_NUM_FIL, 55);
    EXPECT_EQ(f.edtD->date(), QDate(2024, 2, 1));
    EXPECT_EQ(Ids(f), QList<int>{7010});

    Responde(7011);
    f.FiltrarpeloID1Click();
    EXPECT_EQ(f.NOT_NUM_FIL, 55) << "cada filtro só mexe no seu campo";
    EXPECT_EQ(Ids(f), QList<int>{7011});

    f.LimparFiltragem1Click();
    EXPECT_EQ(f.NOT_ID_FIL, 0);
    EXPECT_EQ(f.NOT_NUM_FIL, 0);
    EXPECT_EQ(f.edtD->date(), QDate(2024, 5, 17));
    EXPECT_EQ(Ids(f), QList<int>{7011});
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(TelaNota, SoEmTransitoMarcaCompraVendaEOutras) {
    Escreve({7010, "N", 1, "2024-05-19 10:00:00", "not_posicao='T'"});
    Escreve({7011, "N", 1, "2024-05-19 11:00:00"});
    TfrmNotaS f;
    f.clb3->item(3)->setCheckState(Qt::Checked);
    const auto marcados = [&f] {
        QString s;
        for (QListWidget* l : {f.clb1, f.clb2, f.clb3})
            for (int i = 0; i < 4; ++i)
                s += l->item(i)->checkState() == Qt::Checked ? 'X' : '.';
        return s;
    };
    EXPECT_EQ(marcados(), "XX.....X...X");
    EXPECT_EQ(Ids(f), QList<int>{7010});
    f.clb1->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(marcados(), "XXX....X....");
    EXPECT_EQ(Ids(f), (QList<int>{7010, 7011}));
}

TEST_F(TelaNota, PessoaAbandonadaVoltaParaTodas) {
    Escreve({7010, "N", 1, "2024-05-19 10:00:00", "p_id=8001"});
    TfrmNotaS f;
    f.edtD->setDate(QDate(2024, 1, 1));
    AoAbrir<TfrmLocalizaCli>([](TfrmLocalizaCli* l) { l->cmdCancelar->click(); });
    f.radFC->button(1)->setChecked(true);
    f.radFCClick();
    EXPECT_EQ(f.radFC->checkedId(), 0);
    EXPECT_EQ(f.edtD->date(), QDate(2024, 5, 17));
    EXPECT_TRUE(f.edtFC->isHidden());

    AoAbrir<TfrmLocalizaCli>([](TfrmLocalizaCli* l) {
        QTest::keyClicks(l->edt, "ANA TESTE");
        l->cmdSeguir->click();
    });
    f.radFC->button(1)->setChecked(true);
    f.radFCClick();
    EXPECT_EQ(f.edtFC->text(), "8001");
    EXPECT_EQ(f.edtNFC->text(), "ANA TESTE");
    EXPECT_EQ(f.edtD->date(), QDate(2024, 3, 21));
    EXPECT_TRUE(f.SelectAtual().contains(" and p_id=8001"));
    EXPECT_EQ(Ids(f), QList<int>{7010});
}

TEST_F(TelaNota, CoresDeCadaEstado) {
    const struct {
        int id;
        std::optional<int> status;
        const char* modelo;
        const char* fundo;
        const char* fonte;
    } casos[] = {
        {7101, 1, "55", "#ffffbf", "#000000"}, {7102, 1, "65", "#ffffbf", "#000000"},
        {7103, 2, "55", "#ffff00", "#000000"}, {7104, 2, "65", "#ff952b", "#000000"},
        {7105, 3, "55", "#00ff00", "#000000"}, {7106, 3, "65", "#00ff00", "#000000"},
        {7107, 6, "55", "#ff0000", "#ffffff"}, {7108, 7, "65", "#ff0000", "#ffffff"},
        {7109, 8, "55", "#ff0000", "#ffffff"}, {7110, 9, "55", "#ff0000", "#ffffff"},
    };
    for (const auto& c : casos)
        Escreve({c.id, "N", c.status, "2024-05-19 10:00:00",
                 QString("not_modelo='%1',not_xml_armazenado='S'").arg(c.modelo)});
    Escreve({7120, "N", {}, "2024-05-19 11:00:00", "not_posicao='T',est_id=1"});
    TfrmNotaS f;
    f.grd->setCurrentIndex({});
    const auto cores = [&f](int id, const char* campo) {
        const int coluna = f.qG->record().indexOf(campo);
        for (int i = 0; i < f.qG->rowCount(); ++i)
            if (f.qG->record(i).value("NOT_ID").toInt() == id) {
                const auto c = f.grd->CoresDaCelula(f.qG->index(i, coluna));
                return c.fundo.name() + "/" + c.fonte.name();
            }
        return QString("<sem linha>");
    };
    for (const auto& c : casos) {
        const QString esperado = QString("%1/%2").arg(c.fundo, c.fonte);
        EXPECT_EQ(cores(c.id, "SITUACAO"), esperado) << c.id;
        EXPECT_EQ(cores(c.id, "STATUS_XML"), esperado) << c.id;
    }
    for (const char* campo : {"POSICAO", "XML_ARMAZENADO", "AUDITORIA"})
        EXPECT_EQ(cores(7120, campo), "#ff0000/#ffffff") << campo;
    EXPECT_EQ(Celula(f, 7120, "POSICAO"), "Trânsito");
    EXPECT_EQ(Celula(f, 7110, "SITUACAO"), "NUM INU");
}

TEST_F(TelaNota, ExportaAListaComAsColunasCalculadas) {
    const QDir pasta(plataforma::PastaTemp());
    for (const QString& a : pasta.entryList({"planilha_*.xlsx"}, QDir::Files))
        QFile::remove(pasta.filePath(a));
    Escreve({7010, "N", 3, "2024-05-19 10:00:00", "not_vtotal=1234.5,not_num=77"});
    TfrmNotaS f;
    f.ExportarparaExcel1Click();
    const QStringList arquivos = pasta.entryList({"planilha_*.xlsx"}, QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    const PlanilhaLida p = LePlanilha(pasta.filePath(arquivos.first()));
    EXPECT_EQ(p["A1"].valor, "Sit.");
    EXPECT_EQ(p["C1"].valor, "ID");
    EXPECT_EQ(p["I1"].valor, "Cliente / Fornecedor");
    EXPECT_EQ(p["A2"].valor, "NFe AUT");
    EXPECT_EQ(p["C2"].valor, "7010");
    EXPECT_EQ(p["G2"].valor, "77");
    EXPECT_DOUBLE_EQ(p["K2"].Numero(), 1234.5);
    EXPECT_EQ(p["I2"].valor, ">>>>>>>>>>>>>>>>> CONSUMIDOR <<<<<<<<<<<<<<<<<");
}

TEST_F(TelaNota, RepositionaNaNotaDepoisDeReconstruir) {
    for (int id = 7010; id <= 7014; ++id)
        Escreve({id, "N", 1, QString("2024-05-19 1%1:00:00").arg(id - 7010)});
    TfrmNotaS f;
    EXPECT_EQ(LinhaAtual(f), 7014);
    AlteraNota(7012, "not_dh='2024-05-20 09:00:00'");
    EXPECT_TRUE(f.Reposiciona(7012));
    EXPECT_EQ(LinhaAtual(f), 7012);
    EXPECT_EQ(f.qG->record(f.qG->rowCount() - 1).value("NOT_ID").toInt(), 7012);
    EXPECT_EQ(f.grd->horizontalHeader()->logicalIndex(0), f.qG->record().indexOf("SITUACAO"))
        << "as colunas continuam na ordem da tela";
    EXPECT_FALSE(f.Reposiciona(7999));
}

// Closing the screen with an off-line NFC-e still pending asks first, "Sim" focused; "Não" closes.
TEST_F(TelaNota, FecharOfereceTransmitirNFCesOffPendentes) {
    Escreve({7020, "N", 2, "2024-05-20 09:00:00", "not_modelo='65',not_contingencia='S'"});
    {
        TfrmNotaS f;
        ASSERT_GT(f.qG->rowCount(), 0);
        Roteiro().RespondeSN(false, "NFC-es Off pendentes");
        f.cmdFClick();
        EXPECT_EQ(Roteiro().FocoDaPergunta("NFC-es Off pendentes"), "Sim");
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(f.qG->rowCount(), 0) << "a tela fechou";
    }
    AlteraNota(7020, "not_status_xml=3");
    TfrmNotaS g;
    Roteiro().Limpa();
    g.cmdFClick();
    EXPECT_TRUE(Roteiro().Mostrados().empty()) << "nada pendente: fecha sem perguntar";
}

// Each answer activates the window again: the pending off-line NFC-e are asked about once when the screen
// opens and once when it closes, never on the activations between.
TEST_F(TelaNota, NFCesOffPendentesPerguntadasUmaVezAoAbrirEUmaAoFechar) {
    Escreve({7021, "N", 2, "2024-05-20 09:00:00", "not_modelo='65',not_contingencia='S'"});
    const auto perguntas = [] {
        int n = 0;
        for (const PedidoDialogo& p : Roteiro().Mostrados())
            n += p.texto.contains(QStringLiteral("NFC-es Off pendentes"));
        return n;
    };
    TfrmNotaS f;
    Roteiro().RespondeSN(false, "NFC-es Off pendentes");
    for (int i = 0; i < 4; ++i) {
        QEvent ativacao(QEvent::WindowActivate);
        QApplication::sendEvent(&f, &ativacao);
    }
    EXPECT_EQ(perguntas(), 1);
    EXPECT_EQ(Roteiro().FocoDaPergunta("NFC-es Off pendentes"), "Sim");
    Roteiro().RespondeSN(false, "NFC-es Off pendentes");
    f.cmdFClick();
    EXPECT_EQ(perguntas(), 2);
    EXPECT_FALSE(Roteiro().Pendentes());
}

} // namespace

// The notes report form: the option handlers, the person choice, the refusals before a run, the
// listing of a run and the unattended run that saves and uploads the spreadsheet.
#include "reports/rel_notas_form.h"

#include "core/formularios.h"
#include "core/frmlocalizacli.h"
#include "core/frmtopo.h"
#include "core/planilha.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "reports/quadro_relatorios.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/planilha_lida.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int Primeira = 81101, Ultima = 81110;
constexpr int Pessoa = 81902;

int Marcados(const QListWidget* l) {
    int n = 0;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->checkState() == Qt::Checked) ++n;
    return n;
}

class RelNotasForm : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
        ExecutaTeste(QStringLiteral("delete from notas_dest where not_id between %1 and %2")
                         .arg(Primeira)
                         .arg(Ultima));
        ApagaNotas(Primeira, Ultima);
        ExecutaTeste(QStringLiteral("delete from cliente where p_id=%1").arg(Pessoa));
        ExecutaTeste(QStringLiteral(
                         "insert into cliente(p_id,p_nome,cli_distribuidor)values(%1,'PESSOA DO FILTRO','N')")
                         .arg(Pessoa));
        // One exit of June 2020 to the person, one entry without a person.
        Nota({.id = 81101,
              .num = 9101,
              .dh = QDateTime(QDate(2020, 6, 3), QTime(9, 0)),
              .vp = 120,
              .fis_cfop = 5102});
        ExecutaTeste("update notas set p_id=81902,not_vtotal=120,not_ct=201 where not_id=81101");
        Nota({.id = 81102,
              .num = 9102,
              .dh = QDateTime(QDate(2020, 6, 4), QTime(9, 0)),
              .es = "E",
              .vp = 80,
              .fis_cfop = 1102});
        ExecutaTeste("update notas set not_vtotal=80,not_ct=102 where not_id=81102");
        listagemAnterior_ = MostraListagem;
        MostraListagem = [this](const QStringList& l) { listagem_ = l; };
    }
    void TearDown() override {
        MostraListagem = listagemAnterior_;
        InstalaInterceptadorFormularios({});
        TfrmRES::Itens() = {};
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }
    static void Periodo(TfrmRES& f) {
        f.edtD1->setText(QStringLiteral("01/06/2020"));
        f.edtD2->setText(QStringLiteral("30/06/2020"));
    }

    QStringList listagem_;

private:
    std::function<void(const QStringList&)> listagemAnterior_;
};

TEST_F(RelNotasForm, DirecoesPreenchemOsTiposETitulo) {
    struct Caso {
        bool entradas, saidas;
        int tipos;
        bool di;
        const char* titulo;
    };
    for (const Caso& c : {Caso{true, false, 11, true, "  Relatório de Entradas"},
                          Caso{false, true, 15, false, "  Relatório de Saídas"},
                          Caso{true, true, 26, true, "  Relatório de Entradas e Saídas"},
                          Caso{false, false, 0, false, "  Relatório de Entradas e Saídas"}}) {
        TfrmRES f;
        f.chkDI->setChecked(true);
        f.chkEntradas->setChecked(c.entradas);
        f.chkSaidas->setChecked(c.saidas);
        f.chkCTC->setChecked(true); // refills by the final directions
        EXPECT_EQ(f.chkUnicoES->count(), c.tipos);
        EXPECT_EQ(Marcados(f.chkUnicoES), c.tipos);
        EXPECT_EQ(!f.chkDI->isHidden(), c.di);
        EXPECT_FALSE(f.chkDI->isChecked());
        EXPECT_EQ(f.frmTopo1->labTopo->text(), QString::fromUtf8(c.titulo));
    }
    TfrmRES f;
    f.chkSaidas->setChecked(true);
    EXPECT_EQ(f.chkUnicoES->item(0)->text(), QStringLiteral("Saída - Venda de Produção"));
    EXPECT_EQ(f.chkUnicoES->item(14)->text(), QStringLiteral("Saída - Outras"));
}

TEST_F(RelNotasForm, TipoDeRelatorioCanceladasESoFaturamento) {
    TfrmRES f;
    f.setTipo(1);
    EXPECT_FALSE(f.chkSF->isHidden());
    f.chkSF->setChecked(true);
    EXPECT_TRUE(f.chkEntradas->isChecked());
    EXPECT_TRUE(f.chkSaidas->isChecked());
    f.setValidade(1);
    EXPECT_EQ(f.Tipo(), 0);
    EXPECT_TRUE(f.rad->isHidden());
    EXPECT_TRUE(f.chkSF->isHidden());
    EXPECT_FALSE(f.chkSF->isChecked());
    f.setValidade(0);
    EXPECT_FALSE(f.rad->isHidden());
}

TEST_F(RelNotasForm, PessoaEscolhidaOuBuscaCanceladaVoltaATodas) {
    TfrmRES f;
    InstalaInterceptadorFormularios([](QDialog&, const QString&) { return 0; });
    f.setPessoa(1);
    EXPECT_EQ(f.Pessoa(), 0);
    EXPECT_TRUE(f.edtFC->isHidden());
    EXPECT_TRUE(f.cmdFC->isHidden());
    InstalaInterceptadorFormularios([](QDialog& d, const QString&) {
        auto* l = dynamic_cast<TfrmLocalizaCli*>(&d);
        if (!l) return 0;
        l->op = u'L';
        l->id = Pessoa;
        l->done(1); // the search reads its answer when it finishes
        return 1;
    });
    f.setPessoa(1);
    EXPECT_EQ(f.edtFC->text(), QString::number(Pessoa));
    EXPECT_EQ(f.edtNFC->text().trimmed(), QStringLiteral("PESSOA DO FILTRO"));
    EXPECT_EQ(f.Opcoes().p_id, Pessoa);
}

TEST_F(RelNotasForm, SemPeriodoOPeriodoEPedidoECanceladoNadaGera) {
    TfrmRES f;
    f.chkSaidas->setChecked(true);
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    f.cmdLClick();
    ASSERT_EQ(Roteiro().Mostrados().size(), 1u);
    EXPECT_EQ(Roteiro().Mostrados()[0].texto,
              QStringLiteral("\rDetermine o intervalo de datas para a \rseleção das notas fiscais:"));
    // The server date and thirty days before it are proposed.
    EXPECT_EQ(Roteiro().Mostrados()[0].data2.date(), DataHoraServidor.date());
    EXPECT_EQ(Roteiro().Mostrados()[0].data1.date(), DataHoraServidor.date().addDays(-30));
    EXPECT_TRUE(listagem_.isEmpty());
}

TEST_F(RelNotasForm, NenhumTipoMarcadoMarcaTodosEDescreveUmAUm) {
    TfrmRES f;
    f.chkEntradas->setChecked(true);
    f.cmdNadaClick();
    Periodo(f);
    QString condicao;
    QStringList descricao;
    ASSERT_TRUE(f.FiltroTiposNota(condicao, descricao));
    EXPECT_EQ(Marcados(f.chkUnicoES), 11);
    ASSERT_EQ(descricao.size(), 12);
    EXPECT_EQ(descricao[0], QStringLiteral("Tipos de Notas Selecionadas:"));
    EXPECT_EQ(descricao[11], QStringLiteral("   11.Entrada - Outras"));
    EXPECT_FALSE(condicao.contains(QLatin1String("not_ct")));
}

TEST_F(RelNotasForm, ListagemDaPessoaComResumoETotal) {
    TfrmRES f;
    f.chkEntradas->setChecked(true);
    f.chkSaidas->setChecked(true);
    f.cbxEx->setChecked(false);
    Periodo(f);
    InstalaInterceptadorFormularios([](QDialog& d, const QString&) {
        auto* l = dynamic_cast<TfrmLocalizaCli*>(&d);
        if (!l) return 0;
        l->op = u'L';
        l->id = Pessoa;
        l->done(1); // the search reads its answer when it finishes
        return 1;
    });
    f.setPessoa(1);
    Roteiro().RespondeSN(true, QStringLiteral("Deseja inserir o resumo por CFOP?"));
    f.cmdLClick();
    ASSERT_FALSE(listagem_.isEmpty());
    EXPECT_TRUE(listagem_.contains(
        QStringLiteral("  Relatório de Entradas e Saídas no Intervalo de 01/06/2020 a 30/06/2020")));
    EXPECT_TRUE(listagem_.contains(QStringLiteral("Pessoa: 81902 - PESSOA DO FILTRO")));
    EXPECT_TRUE(
        listagem_.contains(QStringLiteral("Tipos de Notas Selecionadas: Todas as Entradas e Saídas")));
    int dados = 0;
    for (const QString& l : listagem_)
        if (l.startsWith(QLatin1String("     91"))) ++dados;
    EXPECT_EQ(dados, 1);
    EXPECT_EQ(listagem_.last().left(88), QString(59, u' ') + QStringLiteral("Total..........        120,00"));
    EXPECT_EQ(listagem_[listagem_.size() - 2], QStringLiteral("<hr>"));
}

TEST_F(RelNotasForm, ExecucaoAutomaticaGravaEnviaEFecha) {
    DataHoraServidor = QDateTime(QDate(2020, 7, 10), QTime(8, 0));
    TfrmRES::Itens().Cabecalho = [](TfrmRES&, QStringList&, TPlanilha* p, bool custo) {
        EXPECT_FALSE(custo);
        if (p) p->Cabecario({QStringLiteral("Produto")});
    };
    TfrmRES::Itens().Monta = [](TfrmRES& f, QStringList&, TPlanilha* p, bool) {
        EXPECT_EQ(f.Tipo(), 1);
        if (p) p->AddRegistro({QStringLiteral("ITEM")});
        return QString();
    };
    QString enviado;
    const auto envioAnterior = TfrmRES::EnviaArquivoAutomatico();
    TfrmRES::EnviaArquivoAutomatico() = [&enviado](const QString& a) {
        enviado = a;
        return false;
    };
    TfrmRES f;
    f.automatico = 1;
    f.FormActivate();
    TfrmRES::EnviaArquivoAutomatico() = envioAnterior;
    EXPECT_EQ(f.edtD1->text(), QStringLiteral("01/06/2020"));
    EXPECT_EQ(f.edtD2->text(), QStringLiteral("30/06/2020"));
    EXPECT_EQ(f.chkUnicoES->count(), 26);
    EXPECT_TRUE(f.chkCTC->isChecked() && f.chkNS->isChecked());
    const QString esperado = plataforma::MapeiaCaminho(QStringLiteral(
        "c:\\tempzorb\\Arquivos_Automaticos\\Relatorio_Doc_Fiscal_11222333000181_2020_06.xlsx"));
    EXPECT_EQ(QDir::cleanPath(enviado), QDir::cleanPath(esperado));
    ASSERT_TRUE(QFile::exists(esperado));
    const PlanilhaLida l = LePlanilha(esperado);
    EXPECT_TRUE(l[QStringLiteral("A1")].valor.startsWith(QStringLiteral(
        "Relação de Notas Fiscais -   Relatório de Entradas e Saídas  no Intervalo de 01/06/2020 a "
        "30/06/2020 - Unidade: 11.222.333/0001-81")))
        << l[QStringLiteral("A1")].valor.toStdString();
    EXPECT_TRUE(f.timFechar->isActive());
    // The server refused it: the monthly chain must not count the month as sent.
    EXPECT_FALSE(f.EnviadoAutomatico());
    QFile::remove(esperado);
}

TEST_F(RelNotasForm, ProdutosSemORelatorioDeItensRecusado) {
    TfrmRES::Itens() = {};
    TfrmRES f;
    f.chkSaidas->setChecked(true);
    f.setTipo(1);
    Periodo(f);
    Roteiro().EsperaMensagem(QStringLiteral("O relatório de produtos não está disponível"));
    f.cmdLClick();
    EXPECT_TRUE(listagem_.isEmpty());
}

} // namespace

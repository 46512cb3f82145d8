// The lot screen's check of lots that didn't leave by notes, the spreadsheet exports of its grids read
// back, and the opener of a lot's detailed notes.
#include "core/formularios.h"
#include "core/frmobserv.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "platform/caminhos.h"
#include "production/frmproducao1.h"
#include "production/lotes_listagens.h"
#include "tests/production/lotes_apoio.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/planilha_lida.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QString Lote(int id, const QString& produto, int quant, int saiu) {
    return QStringLiteral("Lote: %1  Produto: %2  Quant. Lote: %3  Quant. Saiu: %4")
        .arg(id, 10)
        .arg(produto.leftJustified(20, u' '))
        .arg(quant, 10)
        .arg(saiu, 10);
}

QString Nota(int id, int numero, const QString& quant) {
    return QStringLiteral("   Saida        ID NF: %1       Número NF: %2       Quant NF: %3")
        .arg(id, 10)
        .arg(numero, 10)
        .arg(quant);
}

class ListagensLotes : public TesteLotes {
protected:
    ListagensLotes() : TesteLotes(QStringLiteral("MARIA"), ComDireitos) {}
    void SetUp() override {
        TesteLotes::SetUp();
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(2, "C1", "PLACA");
        dataAntes_ = DataHoraServidor;
        DataHoraServidor = QDateTime(QDate(2024, 5, 20), QTime(10, 5));
    }
    void TearDown() override {
        InstalaInterceptadorFormularios({});
        DataHoraServidor = dataAntes_;
        TesteLotes::TearDown();
    }
    void LimpaTabelas() override {
        Executa("delete from itemns where itn_id>=9100 and itn_id<9200");
        Executa("delete from notas where not_id>=9100 and not_id<9200");
    }
    static void NotaComLote(int not_id, int numero, const char* es, double quant, int lote,
                            const QString& atribuicoes = {}) {
        Executa(
            QStringLiteral("insert into notas(not_id,not_num,not_dh,not_uf,not_es,not_tipo,not_ct,fis_cfop,"
                           "not_lan_emi,not_situacao)values(%1,%2,'2024-05-10 10:00:00','SP','%3','V',203,"
                           "5102,'E','N')")
                .arg(not_id)
                .arg(numero)
                .arg(es));
        if (!atribuicoes.isEmpty())
            Executa(QStringLiteral("update notas set %1 where not_id=%2").arg(atribuicoes).arg(not_id));
        Executa(QStringLiteral("insert into itemns(itn_id,not_id,mat_id,itn_quant,lop_id,itn_pm,itn_cfop,"
                               "itn_bc_icms,itn_icms_st)values(%1,%1,'PROD1',%2,%3,'N',5102,0,0)")
                    .arg(not_id)
                    .arg(quant)
                    .arg(lote));
    }
    static void LimpaPlanilhas() {
        QDir pasta(plataforma::PastaTemp());
        for (const QString& a : pasta.entryList({"planilha_*.xlsx"}, QDir::Files))
            pasta.remove(a);
    }
    static QStringList Planilhas() {
        return QDir(plataforma::PastaTemp()).entryList({"planilha_*.xlsx"}, QDir::Files);
    }
    static PlanilhaLida Exportada() {
        const QStringList arquivos = Planilhas();
        EXPECT_EQ(arquivos.size(), 1);
        return arquivos.isEmpty() ? PlanilhaLida()
                                  : LePlanilha(QDir(plataforma::PastaTemp()).filePath(arquivos.first()));
    }

    QDateTime dataAntes_;
};

TEST_F(ListagensLotes, LotesQueNaoSairamPorNotas) {
    InsereLote({100, "C", "2024-05-15 08:00:00", "PROD1", 10});
    NotaComLote(9101, 501, "S", 10, 100);
    NotaComLote(9102, 502, "E", 2, 100);                          // returned
    NotaComLote(9103, 503, "S", 5, 100, "not_dh_c='2024-05-11'"); // cancelled note
    NotaComLote(9104, 504, "S", 5, 100, "not_situacao='O'");      // not confirmed
    InsereLote({200, "C", "2024-05-16 08:00:00", "PROD1", 3});    // all gone
    NotaComLote(9105, 505, "S", 3, 200);
    InsereLote({300, "C", "2024-05-17 08:00:00", "PROD1", -4}); // dismantling
    InsereLote({400, "C", "2024-05-18 23:30:00", "PROD1", 2});  // nothing gone, end day included
    InsereLote({500, "C", "2024-05-18 08:00:00", "PROD1", 2, "lop_data_c='2024-05-19'"}); // cancelled
    InsereLote({600, "A", "2024-05-18 08:00:00", "PROD1", 2});                            // open
    InsereLote({700, "C", "2024-05-19 00:00:00", "PROD1", 2});                            // after the period
    InsereLote({800, "C", "2024-05-12 23:59:00", "PROD1", 7});                            // before the period
    NotaComLote(9106, 506, "S", 2.5, 400);
    // Exit notes of the whole lot that never were a document (status of the authority's answer): the lot
    // did not leave. An authorised one, or one issued off-line in contingency, did.
    const struct {
        int lote, nota;
        const char* atribuicoes;
    } saidas[] = {
        {910, 9110, "not_status_xml=8"},                      // denied
        {920, 9120, "not_status_xml=1"},                      // never sent
        {930, 9130, "not_status_xml=2"},                      // sent, no answer yet
        {940, 9140, "not_status_xml=9"},                      // number voided
        {950, 9150, "not_status_xml=3"},                      // authorised
        {960, 9160, "not_status_xml=2,not_contingencia='S'"}, // NFC-e off-line
    };
    for (const auto& s : saidas) {
        InsereLote({s.lote, "C", "2024-05-14 08:00:00", "PROD1", 3});
        NotaComLote(s.nota, s.nota - 9000, "S", 3, s.lote, s.atribuicoes);
    }

    const QStringList l = LinhasLotesQueNaoSairam(QDate(2024, 5, 13), QDate(2024, 5, 18));
    ASSERT_GE(l.size(), 4);
    EXPECT_EQ(l[3], "Checagem de Saida de Lotes");
    // Lot 400 is not listed: its 2.5 units gone read as 2 whole units.
    const QStringList esperado = {Lote(100, "PROD1", 10, 8), Nota(9101, 501, "10"),
                                  Nota(9102, 502, "2"),      Lote(910, "PROD1", 3, 0),
                                  Lote(920, "PROD1", 3, 0),  Lote(930, "PROD1", 3, 0),
                                  Lote(940, "PROD1", 3, 0)};
    EXPECT_EQ(l.mid(4), esperado) << l.join('\n').toStdString();
}

TEST_F(ListagensLotes, MenuPedePeriodoEMostraNaJanelaDeListagens) {
    InsereLote({100, "C", "2024-05-20 08:00:00", "PROD1", 10});
    const QString pagina = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\rel1.htm"));
    QFile::remove(pagina);
    TfrmProducao1 f;
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas, "Determine o período:");
    f.Item("Checagem Lotes que não saíram")->trigger();
    EXPECT_EQ(Roteiro().Mostrados().back().data1.date(), QDate(2024, 5, 20));
    EXPECT_EQ(Roteiro().Mostrados().back().data2.date(), QDate(2024, 5, 20));
    EXPECT_FALSE(QFile::exists(pagina)) << "cancelado";

    RespostaDialogo r;
    r.confirmado = true;
    r.data1 = QDateTime(QDate(2024, 5, 20), QTime());
    r.data2 = r.data1;
    Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, r);
    f.Item("Checagem Lotes que não saíram")->trigger();
    QFile arquivo(pagina);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(arquivo.readAll());
    EXPECT_TRUE(texto.contains("Checagem de Saida de Lotes"));
    EXPECT_TRUE(texto.contains("Quant. Saiu:          0"));
}

TEST_F(ListagensLotes, ExportacoesDasDuasGrades) {
    InsereLote({100, "E", "2024-05-20 08:00:00", "PROD1", 4});
    InsereItemLote(1, 100, "C1", 2, 3, 1);
    TfrmProducao1 f;
    f.DefineVisao(VisaoLotes::ComPendencia);
    f.CarregaLotes(false);
    ASSERT_FALSE(f.ItensCarregados());
    LimpaPlanilhas();
    f.Item("Exportar Itens para Excel")->trigger();
    EXPECT_TRUE(Planilhas().isEmpty()) << "sem linhas carregadas não exporta";

    f.Item("Exportar Lotes para Excel")->trigger();
    {
        const PlanilhaLida p = Exportada();
        EXPECT_EQ(p["A1"].valor, "Lote");
        EXPECT_EQ(p["A2"].Numero(), 100);
        EXPECT_EQ(p["C2"].valor, "PROD1");
    }

    LimpaPlanilhas();
    f.CarregaItens();
    ASSERT_TRUE(f.ItensCarregados());
    f.Item("Exportar Itens para Excel")->trigger();
    const PlanilhaLida p = Exportada();
    // The selected lot first, then an empty row, then the lines.
    EXPECT_EQ(p["A1"].valor, "Lote");
    EXPECT_EQ(p["A2"].Numero(), 100);
    EXPECT_FALSE(p.Tem("A3"));
    EXPECT_EQ(p["A4"].valor, "Material");
    EXPECT_EQ(p["A5"].valor, "C1");
    LimpaPlanilhas();
}

TEST_F(ListagensLotes, ObservacoesDetalhadasSomenteLeitura) {
    InsereLote({100, "E", "2024-05-20 08:00:00", "PROD1", 4});
    struct Visto {
        QChar tipo;
        int doc = 0;
        bool inserirOculto = false, entradaOculta = false;
    } visto;
    InstalaInterceptadorFormularios([&visto](QDialog& d, const QString&) {
        auto& o = dynamic_cast<TfrmObserv&>(d);
        visto = {o.o_tipo, o.o_doc, o.cmdInserir->isHidden(), o.edtO->isHidden()};
        return 0;
    });
    TfrmProducao1 f;
    f.MostraObservacoes(u'1', 100, true);
    EXPECT_EQ(visto.tipo, u'1');
    EXPECT_EQ(visto.doc, 100);
    EXPECT_TRUE(visto.inserirOculto);
    EXPECT_TRUE(visto.entradaOculta);
    f.MostraObservacoes(u'1', 100, false);
    EXPECT_FALSE(visto.inserirOculto);
    EXPECT_FALSE(visto.entradaOculta);
}

} // namespace

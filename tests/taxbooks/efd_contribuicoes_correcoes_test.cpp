// What the EFD-Contribuições run corrects in the month's notes, and the view of the month its file
// states after that.
#include "taxrules/receita_isenta.h"
#include "tests/support/banco_teste.h"
#include "tests/support/segunda_estacao.h"
#include "tests/taxbooks/arquivo_contribuicoes.h"

#include <QHash>

namespace {

// A sale confirmed at another workstation while the blocks are being written is in the whole file or in
// none of it: every figure comes from one view of the month. When the run's own corrections change a note,
// they land once the month is read, and the file is made from the month read again after them, which holds
// the sale by then; otherwise the file is made from the first reading, without it.
TEST_F(ArquivoSpedContribuicoes, DuasEstacoesNotaConfirmadaDuranteOsBlocosNoArquivoTodoOuEmNada) {
    ContasContribuicoesTeste({5102});
    InsereMaterialSped(4531001, QStringLiteral("M4531"), QStringLiteral("Produto Vista"),
                       QStringLiteral("UN"), QStringLiteral("84714900"), QStringLiteral("0"));
    // The sale the other workstation confirms, of exempt units: with it the month's revenue is taxed and
    // non-taxed, its credits shared, and 0111 states it; without it, all taxed, no 0111.
    InsereNotaEfd({.id = 453101, .data = QDate(2045, 6, 10), .numero = 4531, .vtotal = 100, .vp = 100});
    InsereItemEfd(453101, {.matId = QStringLiteral("M4531"), .prven = 100});
    ExecutaTeste(
        QStringLiteral("update itemns set itn_ipc_quant=1,pis_cst='06',cof_cst='06' where not_id=453101"));
    // A confirmed sale with its PIS; where the run has a correction to make, its item keeps the PIS with a
    // fraction of a cent, which the run rounds.
    InsereNotaEfd({.id = 453102, .data = QDate(2045, 6, 11), .numero = 4532, .vtotal = 50, .vp = 50});
    InsereItemEfd(453102, {.matId = QStringLiteral("M4531"), .prven = 50});
    ExecutaTeste(QStringLiteral("update notas set not_vpis=1.65 where not_id=453102"));
    using Etapa = std::function<void(ExecucaoSpedContribuicoes&)> EtapasSpedContribuicoes::*;
    const struct {
        const char* momento;
        Etapa etapa;
    } casos[] = {{"antes do bloco A", &EtapasSpedContribuicoes::BlocoA},
                 {"depois do bloco C", &EtapasSpedContribuicoes::BlocoD},
                 {"antes do bloco M", &EtapasSpedContribuicoes::BlocoM}};
    for (const auto& c : casos)
        for (const bool corrige : {true, false}) {
            SCOPED_TRACE(c.momento);
            SCOPED_TRACE(corrige ? "com correção" : "sem correção");
            ExecutaTeste(QStringLiteral("update notas set not_situacao='P' where not_id=453101"));
            ExecutaTeste(corrige ? QStringLiteral("update itemns set pis_valor=1.654 where not_id=453102")
                                 : QStringLiteral("update itemns set pis_valor=1.65 where not_id=453102"));
            EtapasFormSpedContribuicoes() = EtapasPadraoSpedContribuicoes();
            std::function<void(ExecucaoSpedContribuicoes&)>& etapa = EtapasFormSpedContribuicoes().*c.etapa;
            SegundaEstacao outra;
            etapa = [original = etapa, &outra](ExecucaoSpedContribuicoes& e) {
                outra.Faz([] {
                    Bdfb->ExecSQL(QStringLiteral("update notas set not_situacao=\"N\" where not_id=453101"));
                });
                original(e);
            };
            Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
            ASSERT_TRUE(Gera(6, 2045));
            EXPECT_EQ(ValorTeste(QStringLiteral("select trim(not_situacao) from notas where not_id=453101"))
                          .toString(),
                      QStringLiteral("N"));
            const QStringList linhas = Linhas();
            const QStringList c100 = LinhasDoRegistro(linhas, QStringLiteral("C100"));
            if (corrige) {
                ASSERT_EQ(c100.size(), 2);
                EXPECT_EQ(CampoSped(Linha(linhas, QStringLiteral("0111")), 6), QStringLiteral("150"));
                EXPECT_EQ(CampoSped(c100.value(0), 8), QStringLiteral("4531"));
                EXPECT_EQ(CampoSped(c100.value(1), 8), QStringLiteral("4532"));
            } else {
                ASSERT_EQ(c100.size(), 1);
                EXPECT_EQ(Linha(linhas, QStringLiteral("0111")), QString());
                EXPECT_EQ(CampoSped(c100.value(0), 8), QStringLiteral("4532"));
            }
            ConfereContagensContribuicoes(linhas);
            EXPECT_EQ(
                ValorTeste(QStringLiteral("select pis_valor from itemns where not_id=453102")).toDouble(),
                1.65);
        }
    ExecutaTeste(QStringLiteral("delete from itemns where not_id in(453101,453102)"));
    ExecutaTeste(QStringLiteral("delete from notas where not_id in(453101,453102)"));
    ExecutaTeste(QStringLiteral("delete from materiais where mat_pk=4531001"));
}

// Each kind of note the run corrects before it reads the month is corrected, whatever else the month holds:
// the engine's choice of the notes to read whole leaves none of them out.
TEST_F(ArquivoSpedContribuicoes, CorrecoesDasNotasAntesDoArquivo) {
    ContasContribuicoesTeste({5102});
    InsereMaterialSped(4541001, QStringLiteral("M4541"), QStringLiteral("Produto Corrigido"),
                       QStringLiteral("UN"), QStringLiteral("84714900"), QStringLiteral("0"));
    const struct {
        const char* caso;
        const char* defeito;   // on the note's rows, :id its key
        const char* conferido; // a number of the note after the run
        double esperado;
        const char* icmsC170 = "|100|18|18|"; // VL_BC_ICMS, ALIQ_ICMS and VL_ICMS of its C170
    } casos[] = {
        {"PIS do item com fração de centavo", "update itemns set pis_valor=1.654 where not_id=:id",
         "select pis_valor from itemns where not_id=:id", 1.65},
        {"total da nota com fração de centavo", "update notas set not_vtotal=100.004 where not_id=:id",
         "select not_vtotal from notas where not_id=:id", 100},
        {"ICMS da nota dois centavos acima dos itens",
         "update notas set not_bc_icms=100,not_v_icms=18.02 where not_id=:id",
         "select itn_vicms from itemns where not_id=:id", 18.01, "|100|18|18,01|"},
        {"base de ICMS dos itens sem base na nota", "update itemns set itn_bc_icms=50 where not_id=:id",
         "select itn_bc_icms from itemns where not_id=:id", 0, "|0|18|18|"},
        {"nota com itens marcada sem item", "update notas set not_sem_item='S' where not_id=:id",
         "select case when not_sem_item is null then 1 else 0 end from notas where not_id=:id", 1},
        {"nota sem defeito", "update notas set not_id=not_id where not_id=:id",
         "select itn_vicms from itemns where not_id=:id", 18},
    };
    int id = 454101;
    for (const auto& c : casos) {
        InsereNotaEfd({.id = id,
                       .data = QDate(2045, 6, 12),
                       .numero = double(id % 1000),
                       .vtotal = 100,
                       .vp = 100,
                       .bcIcms = 100,
                       .vIcms = 18});
        InsereItemEfd(
            id, {.matId = QStringLiteral("M4541"), .prven = 100, .bcIcms = 100, .aliq = 18, .vIcms = 18});
        if (QLatin1String(c.caso) == QLatin1String("base de ICMS dos itens sem base na nota"))
            ExecutaTeste(QStringLiteral("update notas set not_bc_icms=0 where not_id=") +
                         QString::number(id));
        ExecutaTeste(QString::fromUtf8(c.defeito).replace(QStringLiteral(":id"), QString::number(id)));
        ++id;
    }
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(6, 2045));
    EXPECT_EQ(LinhasDoRegistro(Linhas(), QStringLiteral("C100")).size(), std::size(casos));
    // Each note's C170 by its number: the file states the notes as corrected.
    QHash<QString, QString> c170;
    QString numero;
    for (const QString& l : Linhas()) {
        if (l.startsWith(QStringLiteral("|C100|"))) numero = CampoSped(l, 8);
        if (l.startsWith(QStringLiteral("|C170|"))) c170[numero] = l;
    }
    id = 454101;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_NEAR(
            ValorTeste(QString::fromUtf8(c.conferido).replace(QStringLiteral(":id"), QString::number(id)))
                .toDouble(),
            c.esperado, 1e-9);
        EXPECT_TRUE(c170.value(QString::number(id % 1000)).contains(QLatin1String(c.icmsC170)))
            << qPrintable(c170.value(QString::number(id % 1000)));
        ++id;
    }
    ExecutaTeste(QStringLiteral("delete from itemns where not_id between 454101 and 454199"));
    ExecutaTeste(QStringLiteral("delete from notas where not_id between 454101 and 454199"));
    ExecutaTeste(QStringLiteral("delete from materiais where mat_pk=4541001"));
}

// The month is read once when no note changes: the notes to correct are found as it is read, and only a
// correction written (or an exempt revenue that comes out changed) has it read again, the file then
// stating the corrected figures. A difference the comparison only reports, one within its tolerance, one
// too large to spread over the items, a note of a closed period, or exempt units whose revenue is already
// as rebuilt change nothing and are not read twice.
TEST_F(ArquivoSpedContribuicoes, MesLidoUmaVezSalvoQuandoUmaCorrecaoMudaUmaNota) {
    ContasContribuicoesTeste({5102});
    InsereMaterialSped(4551001, QStringLiteral("M4551"), QStringLiteral("Produto Lido"), QStringLiteral("UN"),
                       QStringLiteral("84714900"), QStringLiteral("0"));
    const struct {
        const char* caso;
        const char* defeito;   // on the note's rows, :id its key
        bool refazIsenta;      // its exempt revenue rebuilt before the run
        bool fechado;          // the month apportioned last, so its notes closed
        int leituras;          // of the month's notes
        const char* conferido; // a number of the note after the run
        double esperado;
        const char* c170;               // a part of its C170
        int cfop = 5102;                // its item's
        const char* mensagem = nullptr; // told once, whether or not the month is read again
    } casos[] = {
        {"nota sem defeito", "update notas set not_id=not_id where not_id=:id", false, false, 1,
         "select pis_valor from itemns where not_id=:id", 1.65, "|1,65|"},
        {"PIS do item com fração de centavo", "update itemns set pis_valor=1.654 where not_id=:id", false,
         false, 2, "select pis_valor from itemns where not_id=:id", 1.65, "|1,65|"},
        {"ICMS da nota dois centavos acima dos itens",
         "update notas set not_bc_icms=100,not_v_icms=18.02 where not_id=:id", false, false, 2,
         "select itn_vicms from itemns where not_id=:id", 18.01, "|100|18|18,01|"},
        {"produtos da nota dez centavos acima dos itens, só relatado",
         "update notas set not_vp=100.10,not_vtotal=100.10 where not_id=:id", false, false, 1,
         "select not_vp from notas where not_id=:id", 100.10, "|100|18|18|"},
        {"despesa da nota dois centavos acima dos itens, na tolerância",
         "update notas set not_despesa=0.02,not_vtotal=100.02 where not_id=:id", false, false, 1,
         "select not_despesa from notas where not_id=:id", 0.02, "|100|18|18|"},
        {"unidades isentas sem a receita isenta",
         "update itemns set itn_ipc_quant=1,pis_cst='06',cof_cst='06' where not_id=:id", false, false, 2,
         "select sum(nri_valor) from notas_rec_isenta where not_id=:id", 100, "|1,65|"},
        {"unidades isentas com a receita isenta já refeita",
         "update itemns set itn_ipc_quant=1,pis_cst='06',cof_cst='06' where not_id=:id", true, false, 1,
         "select sum(nri_valor) from notas_rec_isenta where not_id=:id", 100, "|1,65|"},
        {"IPI da nota trinta centavos acima dos itens, mais do que a correção espalha",
         "update notas set not_vipi=0.30,not_vtotal=100.30 where not_id=:id", false, false, 1,
         "select not_vipi from notas where not_id=:id", 0.30, "|100|18|18|"},
        {"PIS do item com fração de centavo num mês apurado",
         "update itemns set pis_valor=1.654 where not_id=:id", false, true, 1,
         "select pis_valor from itemns where not_id=:id", 1.654, "|1,65|"},
        {"Cfop sem conta contábil num mês lido uma vez", "update notas set not_id=not_id where not_id=:id",
         false, false, 1, "select pis_valor from itemns where not_id=:id", 1.65, "|1,65|", 5405,
         "Cfop \"5405\" sem código contábil correspondente."},
        {"Cfop sem conta contábil num mês lido de novo", "update itemns set pis_valor=1.654 where not_id=:id",
         false, false, 2, "select pis_valor from itemns where not_id=:id", 1.65, "|1,65|", 5405,
         "Cfop \"5405\" sem código contábil correspondente."},
    };
    int id = 455101;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        InsereNotaEfd({.id = id,
                       .data = QDate(2045, 6, 12),
                       .numero = double(id % 1000),
                       .vtotal = 100,
                       .vp = 100,
                       .bcIcms = 100,
                       .vIcms = 18,
                       .vpis = 1.65});
        InsereItemEfd(id, {.matId = QStringLiteral("M4551"),
                           .cfop = c.cfop,
                           .prven = 100,
                           .bcIcms = 100,
                           .aliq = 18,
                           .vIcms = 18,
                           .pis = 1.65});
        ExecutaTeste(QString::fromUtf8(c.defeito).replace(QStringLiteral(":id"), QString::number(id)));
        if (c.refazIsenta) TdmoB::preenche_receita_isenta(id);
        if (c.fechado)
            ExecutaTeste(
                QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(2045061,6,2045)"));
        EtapasFormSpedContribuicoes() = EtapasPadraoSpedContribuicoes();
        int leituras = 0;
        auto& notasC = EtapasFormSpedContribuicoes().NotasC;
        notasC = [original = notasC, &leituras](ExecucaoSpedContribuicoes& e) {
            ++leituras;
            original(e);
        };
        if (c.mensagem) Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
        ASSERT_TRUE(Gera(6, 2045));
        EXPECT_EQ(leituras, c.leituras);
        EXPECT_NEAR(
            ValorTeste(QString::fromUtf8(c.conferido).replace(QStringLiteral(":id"), QString::number(id)))
                .toDouble(),
            c.esperado, 1e-9);
        const QStringList c170 = LinhasDoRegistro(Linhas(), QStringLiteral("C170"));
        ASSERT_EQ(c170.size(), 1);
        EXPECT_TRUE(c170[0].contains(QLatin1String(c.c170))) << qPrintable(c170[0]);
        ExecutaTeste(QStringLiteral("delete from apuracao where apu_id=2045061"));
        ExecutaTeste(QStringLiteral("delete from notas_rec_isenta where not_id=") + QString::number(id));
        ExecutaTeste(QStringLiteral("delete from itemns where not_id=") + QString::number(id));
        ExecutaTeste(QStringLiteral("delete from notas where not_id=") + QString::number(id));
        ++id;
    }
    ExecutaTeste(QStringLiteral("delete from materiais where mat_pk=4551001"));
}

} // namespace

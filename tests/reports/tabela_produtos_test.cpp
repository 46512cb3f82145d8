// The product table: its grid (committed quantities, type filter, rows read a page at a time), the price
// editor and the balance listings read back from their lines and files.
#include "core/bdfb.h"
#include "core/formularios.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/frmpreco.h"
#include "reports/frmtp.h"
#include "reports/quadro_relatorios.h"
#include "reports/tabela_produtos.h"
#include "tests/reports/tabela_produtos_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST_F(TabelaProdutos, GradeMostraDisponivelECompromissosSoDeProdutosAtivos) {
    const int a = Produto("TPG-A", 0, 12.5);
    Saldo(a, 1, 10);
    Saldo(a, 2, 3);
    const int b = Produto("TPG-B");
    Saldo(b, 1, 4);
    Produto("TPG-C");
    ExecutaTeste(QStringLiteral("update materiais set mat_ativo='N' where mat_id='TPG-C'"));

    TfrmTP tp;
    SoTipo8(tp);
    // Committed 12, all of them separated: available -2 and "Reservado" empty, not 0.
    Reservado = {{"TPG-A ", 12, 3, 12, 1, 0}};
    QtdReservado = 1;
    tp.Modelo()->Abre(tp.Modelo()->SQL());
    ASSERT_EQ(tp.Linhas(), 2);
    EXPECT_EQ(tp.CodigoDaLinha(0), "TPG-A");
    auto* m = tp.Modelo();
    EXPECT_EQ(m->Valor(0, ModeloTabelaProdutos::Saldo).toInt(), -2);
    EXPECT_FALSE(m->Valor(0, ModeloTabelaProdutos::Reservados).isValid());
    EXPECT_EQ(m->Valor(0, ModeloTabelaProdutos::Producao).toInt(), 12);
    EXPECT_EQ(m->Valor(0, ModeloTabelaProdutos::Compras).toInt(), 3);
    EXPECT_EQ(m->Valor(0, ModeloTabelaProdutos::Aberto).toInt(), 1);
    EXPECT_EQ(m->Valor(0, ModeloTabelaProdutos::NaoConf).toDouble(), 3);
    EXPECT_EQ(m->Valor(0, ModeloTabelaProdutos::PrecoVenda).toString(), "12,50");
    // Without an entry: the normal stock as available, committed columns empty, missing places empty.
    EXPECT_EQ(m->Valor(1, ModeloTabelaProdutos::Saldo).toInt(), 4);
    EXPECT_FALSE(m->Valor(1, ModeloTabelaProdutos::Producao).isValid());
    EXPECT_TRUE(m->Valor(1, ModeloTabelaProdutos::NaoConf).isNull());
    EXPECT_EQ(m->headerData(ModeloTabelaProdutos::EstX, Qt::Horizontal).toString(), "LUGAR 5");
}

TEST_F(TabelaProdutos, FiltroDeTiposEPaginaDaGrade) {
    const struct {
        std::vector<bool> marcados;
        const char* esperado;
    } casos[] = {
        {{true, true, false}, ""},
        {{false, false, false, false}, ""},
        {{false, true, false, true, false, false, false, false, false, true}, " and mat_tipop in( 0,2,8) "},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FiltroTiposProduto(c.marcados), QString::fromLatin1(c.esperado));

    // Many products: the grid opens with one page and reads the rest only when asked.
    ExecutaTeste(
        QStringLiteral("execute block as declare i integer = 0; begin while (i < 600) do begin "
                       "update or insert into "
                       "materiais(mat_pk,mat_id,mat_descricao,mat_origem,mat_cst_int,mat_cst_fora,mat_cst_ex,"
                       "mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,mat_mva_fora,mat_tipop,mat_ativo)values("
                       "gen_id(gen_materiais_mat_pk,1),'TPP-'||lpad(:i,4,'0'),'PAGINA','0','00','00','41',1,"
                       "1,1,0,0,'8','S') "
                       "matching(mat_id); i = i + 1; end end"));
    TfrmTP tp;
    SoTipo8(tp);
    EXPECT_LT(tp.Linhas(), 600);
    EXPECT_TRUE(tp.Modelo()->canFetchMore({}));
    // The search counts the row in the database and reads only up to it.
    EXPECT_EQ(PosicaoNaTabelaProdutos("TPP-0450", tp.FiltroTiposProduto()) >= 450, true);
    EXPECT_EQ(PosicaoNaTabelaProdutos("NAO-EXISTE", tp.FiltroTiposProduto()), -1);
    EXPECT_EQ(CodigosTabelaProdutos(false, tp.FiltroTiposProduto()).size() >= 600, true);
    ExecutaTeste(QStringLiteral("delete from materiais where mat_id like 'TPP-%'"));
}

TEST_F(TabelaProdutos, EditorDePrecoRecusaForaDosLimitesEParaNasPontas) {
    Produto("TPE-A", 5, 7);
    Produto("TPE-B", 0, 0);
    TfrmPreco editor;
    editor.strMAT = {"TPE-A", "TPE-B"};
    editor.CarregaMaterial("TPE-A ");
    EXPECT_EQ(editor.edtCM->text(), "5,0000");

    const struct {
        double valor;
        bool aceito;
    } precos[] = {{999999, true}, {999999.01, false}, {0, false}, {12.5, true}};
    for (const auto& p : precos) {
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = p.valor;
        Roteiro().Responde(TipoDialogo::PedeValor, r, "Digite o Preço de Venda:");
        if (!p.aceito) Roteiro().EsperaMensagem("Valor Inválido.");
        editor.cmdPVClick();
    }
    EXPECT_DOUBLE_EQ(ValorTeste("select mat_prven from materiais where mat_id='TPE-A'").toDouble(), 12.5);
    EXPECT_EQ(editor.edtPV->text(), "12,5");

    // The cost prompt opens with the current cost; a zero cost is refused, a large one taken.
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = 0;
    Roteiro().Responde(TipoDialogo::PedeValor, r, "Digite Novo Custo:");
    Roteiro().EsperaMensagem("Valor Inválido");
    editor.AlterarCustoMdio1Click();
    double inicial = -1;
    for (const PedidoDialogo& p : Roteiro().Mostrados())
        if (p.texto.contains("Novo Custo")) inicial = p.valorInicial;
    EXPECT_DOUBLE_EQ(inicial, 5);
    r.valor = 1000000;
    Roteiro().Responde(TipoDialogo::PedeValor, r, "Digite Novo Custo:");
    editor.AlterarCustoMdio1Click();
    EXPECT_DOUBLE_EQ(ValorTeste("select mat_prcom from materiais where mat_id='TPE-A'").toDouble(), 1000000);

    editor.cmdPClick();
    EXPECT_EQ(editor.edtM->text(), "TPE-B");
    editor.cmdPClick(); // past the last one: closes
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(editor.edtM->text(), "TPE-B");
}

// Goods sold by weight keep their fraction in the total: 2,5 + 0,25 kg is 2,75 (it was summed as 3 + 1,
// each balance rounded up).
TEST_F(TabelaProdutos, SaldoNormalComCustoSomaQuantidadesComFracao) {
    const int a = Produto("TPN-A", 4);
    Saldo(a, 1, 2.5);
    Produto("TPN-B", 3); // no balance: hidden
    const int c = Produto("TPN-C", 4);
    Saldo(c, 1, 0.25);
    TfrmTP tp;
    SoTipo8(tp);
    Roteiro().RespondeSN(true, "Escolha a Ordenação:");
    Roteiro().RespondeSN(false, "reservado e separado");
    Roteiro().RespondeSN(false, "tudo que está separado");
    Roteiro().RespondeSN(true, "saldo zero");
    Roteiro().RespondeSN(false, "filtrar palavras");
    Roteiro().RespondeSN(true, "com custo");
    tp.SaldoEstoqueNormal1Click();
    EXPECT_EQ(Roteiro().FocoDaPergunta("saldo zero"), "Sim");
    EXPECT_EQ(Roteiro().FocoDaPergunta("com custo"), "Não");
    const QStringList linhas = Comecando(listagem, "TPN-");
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].endsWith("     2,5        4,0000         10,00")) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].endsWith("    0,25        4,0000          1,00")) << linhas[1].toStdString();
    EXPECT_EQ(listagem.last(),
              "Estoque Total " + QString(87, u' ') + "2,75" + QString(15, u' ') + "        11,00");
}

// A product without a stored cost is listed at its last purchase; the listing writes nothing.
TEST_F(TabelaProdutos, SaldoDeUmLugarValeOCustoQueFaltaPelaUltimaCompraSemGravar) {
    const int a = Produto("TPL-A", 0);
    Saldo(a, 4, 2);
    const int b = Produto("TPL-B", 1.5);
    Saldo(b, 4, 4);
    ExecutaTeste("update materiais set mat_prcom=null where mat_id='TPL-A'");
    // The last purchase of TPL-A, at 10,00.
    ApagaNotas(7400, 7400);
    Nota({.id = 7400,
          .num = 7400,
          .dh = QDateTime(QDate(2020, 1, 10), QTime(10, 0)),
          .es = "E",
          .fis_cfop = 1102});
    Item(7400, {.mat = "TPL-A", .quant = 1, .prven = 10, .cfop = 1102});
    TfrmTP tp;
    SoTipo8(tp);
    Roteiro().RespondeSN(true, "Escolha a Ordenação:");
    tp.SaldoEstoqueNoConforme1Click("SaldoEstoqueEscrape1");
    EXPECT_TRUE(listagem.contains("Listagem de Produtos: Saldo Estoque LUGAR 4"));
    const QStringList linhas = Comecando(listagem, "TPL-");
    ASSERT_EQ(linhas.size(), 2);
    const double custo = ValorTeste("select mat_prcom from materiais where mat_id='TPL-A'").toDouble();
    EXPECT_TRUE(linhas[0].endsWith("      2        10,00        20,00")) << linhas[0].toStdString();
    EXPECT_DOUBLE_EQ(custo, 0);
    EXPECT_EQ(listagem.last(), AlinhaDireita("Total:   26,00", 109));
    EXPECT_TRUE(linhas[1].endsWith("      4         1,50         6,00")) << linhas[1].toStdString();
    ApagaNotas(7400, 7400);
}

// A stored cost is listed before the last purchase's.
TEST_F(TabelaProdutos, SaldoDeUmLugarListaOCustoGuardado) {
    const int a = Produto("TPO-A", 0);
    Saldo(a, 4, 2);
    ExecutaTeste("update materiais set mat_prcom=7 where mat_id='TPO-A'");
    ApagaNotas(7401, 7401);
    Nota({.id = 7401,
          .num = 7401,
          .dh = QDateTime(QDate(2020, 1, 10), QTime(10, 0)),
          .es = "E",
          .fis_cfop = 1102});
    Item(7401, {.mat = "TPO-A", .quant = 1, .prven = 10, .cfop = 1102});
    TfrmTP tp;
    SoTipo8(tp);
    Roteiro().RespondeSN(true, "Escolha a Ordenação:");
    tp.SaldoEstoqueNoConforme1Click("SaldoEstoqueEscrape1");
    const QStringList linhas = Comecando(listagem, "TPO-");
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas[0].endsWith("      2         7,00        14,00")) << linhas[0].toStdString();
    EXPECT_DOUBLE_EQ(ValorTeste("select mat_prcom from materiais where mat_id='TPO-A'").toDouble(), 7);
    ApagaNotas(7401, 7401);
}

TEST_F(TabelaProdutos, ArquivoCsvDoEstoqueNormal) {
    const int a = Produto("TPC-A");
    Saldo(a, 1, 7);
    // A separator and a line break in the description would shift the columns and split the line.
    ExecutaTeste(
        "update materiais set mat_descricao='DESC; TPC-A'||ascii_char(10)||'X' where mat_id='TPC-A'");
    Produto("TPC-B");
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("saldo.csv");
    const auto anterior = EscolheArquivoRelatorio;
    EscolheArquivoRelatorio = [&](const QString&, const QString&, const QString& proposto) {
        EXPECT_EQ(proposto, "saldoCSV.csv");
        return arquivo;
    };
    Roteiro().EsperaMensagem("Arquivo gerado com sucesso.");
    TfrmTP tp;
    tp.SaldoEstoqueNormalemCSV1Click();
    EscolheArquivoRelatorio = anterior;
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_GE(linhas.size(), 3);
    EXPECT_TRUE(linhas[0].startsWith("Data;"));
    EXPECT_EQ(linhas[1], "CNPJ Unidade;Codigo;Descricao;Saldo");
    EXPECT_TRUE(linhas.contains(CNPJEmpresa + ";TPC-A;DESC TPC-A X;7")) << linhas.join('\n').toStdString();
    EXPECT_FALSE(linhas.join('\n').contains("TPC-B"));
    EXPECT_EQ(linhas.last(), "FIM;DA;LISTAGEM");
}

TEST_F(TabelaProdutos, ConferenciaSeparaRevendaDeMateriaPrima) {
    const int a = Produto("TPF-A");
    Saldo(a, 1, 10);
    Saldo(a, 2, 0.5);
    const int b = Produto("TPF-B");
    Saldo(b, 1, 10);
    ExecutaTeste("update materiais set mat_tipop='1' where mat_id='TPF-A'");
    ExecutaTeste("update materiais set mat_tipop='0' where mat_id='TPF-B'");
    TfrmTP tp;
    Roteiro().RespondeSN(true, "Escolha a Ordenação:");
    Roteiro().RespondeSN(true, "saldo zero");
    if (ValorTeste("select count(*) from grupo_material").toInt() > 0) Roteiro().RespondeSN(false, "grupo");
    RespostaDialogo todos;
    todos.confirmado = true;
    todos.opcao = 7;
    Roteiro().Responde(TipoDialogo::EscolheOpcao, todos);
    tp.SaldoConferncia1Click();
    QStringList linhas;
    for (const QString& l : listagem)
        if (l.startsWith("TPF-")) linhas << l;
    ASSERT_EQ(linhas.size(), 2);
    // Resale: everything in "Est 3"; the non-conforming 0,5 as it is (it was rounded up to 1, the total 11).
    EXPECT_EQ(linhas[0].mid(46), "       0       0      10     0,5       0       0    10,5");
    EXPECT_EQ(linhas[1].mid(46), "      10       0       0       0       0       0      10");
}

} // namespace

namespace {

TEST_F(TabelaProdutos, MenuDeListagensComLugaresPeloNomeEWebSoParaOGrupo) {
    TfrmTP tp;
    tp.FormActivate();
    EXPECT_EQ(tp.ItemMenu("SaldoEstoqueEscrape1")->text(), "Saldo LUGAR 4");
    EXPECT_EQ(tp.ItemMenu("SaldoEstoqueNoConforme1")->text(), "Saldo Estoque Não Conforme");
    EXPECT_FALSE(tp.ItemMenu("PCP1")->isVisible());
    // This company is no member of the web system's group.
    EXPECT_FALSE(tp.ItemMenu("ComparativodesaldoWebvesko1")->isVisible());
    EXPECT_FALSE(tp.ItemMenu("ComparativopedidosWebvesko1")->isVisible());
}

// Another workstation changes the price or cost, or deletes the product, while the new value is asked: its
// value stays, the user is told and the editor shows what the database holds.
TEST_F(TabelaProdutos, EditorDePrecoNaoSobrescreveValorMudadoEmOutraEstacao) {
    const struct {
        bool custo;
        const char* daOutra;
        const char* mensagem;
        const char* fica; // price/cost afterwards; empty when the product is gone
    } casos[] = {
        {false, "update materiais set mat_prven=9 where mat_id='TPE-C'",
         "O registro foi alterado em outra estação.", "5/9"},
        {true, "update materiais set mat_prcom=6 where mat_id='TPE-C'",
         "O registro foi alterado em outra estação.", "6/7"},
        {false, "delete from materiais where mat_id='TPE-C'", "O registro foi apagado em outra estação.", ""},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.daOutra);
        ExecutaTeste("delete from materiais where mat_id='TPE-C'");
        Produto("TPE-C", 5, 7);
        TfrmPreco editor;
        editor.strMAT = {"TPE-C"};
        editor.CarregaMaterial("TPE-C");
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = 20;
        Roteiro().Responde(TipoDialogo::PedeValor, r,
                           c.custo ? "Digite Novo Custo:" : "Digite o Preço de Venda:");
        Roteiro().Durante([&outra, sql = QString(c.daOutra)] { outra.Faz([sql] { Bdfb->ExecSQL(sql); }); });
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        c.custo ? editor.AlterarCustoMdio1Click() : editor.cmdPVClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(
            ValorTeste("select cast(mat_prcom as integer)||'/'||cast(mat_prven as integer) from materiais "
                       "where mat_id='TPE-C'")
                .toString()
                .toStdString(),
            c.fica);
        if (*c.fica)
            EXPECT_EQ(editor.edtPV->text() + "/" + editor.edtCM->text(),
                      QString("%1,0000/%2,0000")
                          .arg(QString(c.fica).section('/', 1), QString(c.fica).section('/', 0, 0)));
        Roteiro().Limpa();
    }
}

// An average cost worked out by the stock moves, 16,50 for 16 units, is 1,03125: shown 1,0312 (ties to
// the even digit) while the database casts it to 1,0313. The editor must still overwrite the value it
// shows, the cost as the price.
TEST_F(TabelaProdutos, EditorDePrecoTrocaValorComQuintaCasaNoMeio) {
    for (const bool custo : {true, false}) {
        SCOPED_TRACE(custo ? "custo" : "preço");
        ExecutaTeste("delete from materiais where mat_id='TPE-D'");
        Produto("TPE-D", 1.03125, 0.65625);
        TfrmPreco editor;
        editor.strMAT = {"TPE-D"};
        editor.CarregaMaterial("TPE-D");
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = 3;
        Roteiro().Responde(TipoDialogo::PedeValor, r,
                           custo ? "Digite Novo Custo:" : "Digite o Preço de Venda:");
        custo ? editor.AlterarCustoMdio1Click() : editor.cmdPVClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_DOUBLE_EQ(ValorTeste(QStringLiteral("select %1 from materiais where mat_id='TPE-D'")
                                        .arg(custo ? "mat_prcom" : "mat_prven"))
                             .toDouble(),
                         3);
        Roteiro().Limpa();
    }
}

} // namespace

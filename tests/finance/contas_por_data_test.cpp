#include "finance/contas_por_data.h"
#include "finance/contas_por_data_painel.h"

#include "core/arquivostexto.h"
#include "core/relatorioweb.h"
#include "core/varglobal.h"
#include "tests/finance/banco_financeiro.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <algorithm>

using ContasPorData::FiltroPorData;

namespace {

const QDate Dia = QDate(2024, 6, 14);

// The listing without the company header.
QStringList SemCabecalho(const QStringList& linhas) {
    QStringList cabecalho;
    TdmoB::CabecarioEmpresa(cabecalho);
    EXPECT_GE(linhas.size(), cabecalho.size());
    return linhas.mid(int(cabecalho.size()));
}

QString Total(const QString& rotulo, int recuo, const char* valor) {
    return rotulo.leftJustified(59) + QString(recuo, ' ') + "R$ " +
           QString::fromLatin1(valor).rightJustified(15);
}

FiltroPorData Filtro(QChar listagem, QChar agrupa) {
    FiltroPorData f;
    f.listagem = listagem;
    f.agrupa = agrupa;
    f.vencIni = Dia.addDays(-10);
    f.vencFim = Dia.addDays(10);
    return f;
}

// The account ids of the listing's lines, sorted (the listing orders by date, then person).
QList<int> Ids(const QStringList& linhas) {
    QList<int> ids;
    for (const QString& l : linhas) {
        bool ok = false;
        const int id = l.left(6).trimmed().toInt(&ok);
        if (ok) ids << id;
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

class ContasPorDataTeste : public BancoFinanceiro {
protected:
    void SetUp() override {
        BancoFinanceiro::SetUp();
        InserePessoa(7601, "ANA POR DATA", "ANINHA");
        InserePessoa(7602, "BRUNO POR DATA");
    }
    void TearDown() override {
        Direitos.fill(QChar());
        BancoFinanceiro::TearDown();
    }
};

TEST_F(ContasPorDataTeste, AbertasPorLancamentoComValorEmAbertoETotais) {
    InsereConta({.id = 1,
                 .pessoa = 7601,
                 .vencimento = Dia,
                 .valor = 100,
                 .pago = 30,
                 .situacao = 'P',
                 .titulo = "45"});
    InsereConta({.id = 2, .pessoa = 7602, .vencimento = Dia.addDays(1), .valor = 1500, .acresDesc = 20});
    InsereConta({.id = 3, .pessoa = 7602, .vencimento = Dia, .valor = 9, .situacao = 'B'}); // paid: out
    InsereConta({.id = 4, .tipo = 'P', .pessoa = 7602, .vencimento = Dia, .valor = 9});     // other kind: out
    const QStringList l = SemCabecalho(ContasPorData::LinhasRelatorio(Filtro('A', 'L')));
    const QString cab = "Codigo Lancamen Vencimen  SIT " + QStringLiteral("Pessoa").leftJustified(25) +
                        " N.Fis.      Valor    Aberto Parcela Descricao";
    const QString venda = QStringLiteral("VENDA").leftJustified(36);
    const QStringList esperado = {
        cab,
        "     1 10/01/24 14/06/24  (P) " + QStringLiteral("ANA POR DATA").leftJustified(25) +
            " 000045     100,00     70,00 1/1     " + venda,
        "     2          15/06/24  (A) " + QStringLiteral("BRUNO POR DATA").leftJustified(25) +
            " ------    1520,00   1520,00 1/1     " + venda,
        "",
        Total("TOTAL DO DIA:", 9, "1.590,00"),
        "<hr>",
        Total("TOTAL DE CONTAS A RECEBER:", 9, "1.590,00"),
    };
    EXPECT_EQ(l, esperado);
}

TEST_F(ContasPorDataTeste, ValorMaisLargoQueAColunaSaiInteiro) {
    InsereConta({.id = 1, .pessoa = 7601, .vencimento = Dia, .valor = 1234567.89});
    const QStringList l = SemCabecalho(ContasPorData::LinhasRelatorio(Filtro('A', 'V')));
    ASSERT_GE(l.size(), 2);
    EXPECT_EQ(l[1].toStdString(),
              ("     1 14/06/24  (A) " + QStringLiteral("ANA POR DATA").leftJustified(25) +
               " ------  1234567,89 1234567,89 1/1     " + QStringLiteral("VENDA").leftJustified(36))
                  .toStdString());
}

TEST_F(ContasPorDataTeste, AbertasPorVencimentoSemColunaDeVencimentoEGruposPorDia) {
    InsereConta({.id = 1, .tipo = 'P', .pessoa = 7601, .vencimento = Dia, .valor = 10});
    InsereConta({.id = 2, .tipo = 'P', .pessoa = 7602, .vencimento = Dia.addDays(1), .valor = 20});
    FiltroPorData f = Filtro('A', 'V');
    f.pr = 'P';
    const QStringList l = SemCabecalho(ContasPorData::LinhasRelatorio(f));
    const QString cab = "Codigo Vencimen  SIT " + QStringLiteral("Pessoa").leftJustified(25) +
                        " N.Fis.      Valor    Aberto Parcela Descricao";
    const QString venda = QStringLiteral("VENDA").leftJustified(36);
    const QStringList esperado = {
        cab,
        "     1 14/06/24  (A) " + QStringLiteral("ANA POR DATA").leftJustified(25) +
            " ------      10,00     10,00 1/1     " + venda,
        "",
        Total("TOTAL DO DIA:", 0, "10,00"),
        "<hr>",
        cab,
        "     2 15/06/24  (A) " + QStringLiteral("BRUNO POR DATA").leftJustified(25) +
            " ------      20,00     20,00 1/1     " + venda,
        "",
        Total("TOTAL DO DIA:", 0, "20,00"),
        "<hr>",
        Total("TOTAL DE CONTAS A PAGAR:", 0, "30,00"),
    };
    EXPECT_EQ(l, esperado);
}

TEST_F(ContasPorDataTeste, BaixadasSoAsConfirmadasComEstornoNoTotal) {
    InsereConta({.id = 1, .pessoa = 7601, .vencimento = Dia, .valor = 100, .pago = 90, .situacao = 'P'});
    InsereBaixa(1, 1, 60, 'C', Dia);
    InsereBaixa(2, 1, 40, 'A', Dia.addDays(1));
    InsereBaixa(3, 1, -10, 'C', Dia.addDays(2));
    InsereConta({.id = 2, .pessoa = 7602, .vencimento = Dia, .valor = 5, .situacao = 'A'}); // open: out
    InsereConta({.id = 3, .vencimento = Dia, .valor = 5, .situacao = 'B'});                 // no person: out
    const QStringList l = SemCabecalho(ContasPorData::LinhasRelatorio(Filtro('P', 'V')));
    const QString cab = "Codigo Vencimen  SIT Recebime " + QStringLiteral("Pessoa").leftJustified(25) +
                        " N.Fis.      Valor Parcela Descricao                            Observação";
    const QString resto =
        QStringLiteral("1/1    ") + ' ' + QStringLiteral("VENDA").leftJustified(36) + ' ' + QString(36, ' ');
    const QString ana = QStringLiteral("ANA POR DATA").leftJustified(25);
    const QStringList esperado = {
        cab,
        // The 40 registered and not confirmed came in nowhere: 60 - 10 = 50 (it was once summed to 90).
        "     1 14/06/24  (P) 14/06/24 " + ana + " ------      60,00 " + resto,
        "     1           (P) 16/06/24 " + ana + " ------     -10,00 " + resto,
        "",
        Total("TOTAL DO DIA:", 0, "50,00"),
        "<hr>",
        Total("TOTAL DE CONTAS RECEBIDAS:", 0, "50,00"),
    };
    EXPECT_EQ(l, esperado);
}

TEST_F(ContasPorDataTeste, AgrupadasPorBaixaPerdemAColunaDeBaixa) {
    InsereConta({.id = 1,
                 .tipo = 'P',
                 .pessoa = 7601,
                 .vencimento = Dia,
                 .valor = 100,
                 .pago = 100,
                 .situacao = 'B'});
    InsereBaixa(1, 1, 100, 'C', Dia);
    FiltroPorData f = Filtro('P', 'B');
    f.pr = 'P';
    const QStringList l = SemCabecalho(ContasPorData::LinhasRelatorio(f));
    ASSERT_GE(l.size(), 2);
    EXPECT_EQ(l[0], "Codigo Pagament Vencimen  SIT " + QStringLiteral("Pessoa").leftJustified(25) +
                        " N.Fis.      Valor Parcela Descricao                            Observação");
    EXPECT_TRUE(l[1].startsWith("     1 14/06/24 14/06/24  (B) ANA POR DATA")) << l[1].toStdString();
    EXPECT_EQ(l.last(), Total("TOTAL DE CONTAS PAGAS:", 9, "100,00"));
}

TEST_F(ContasPorDataTeste, FiltrosDeCentroPessoaEPeriodos) {
    InsereCentro(1, "05", "VENDAS");
    InsereCentro(2, "05.007", "LOJA");
    InsereCentro(3, "06", "OUTRO");
    InsereCentro(4, "07", "MAIS");
    InsereConta({.id = 1, .pessoa = 7601, .vencimento = Dia, .centro = 1});
    InsereConta({.id = 2, .pessoa = 7602, .vencimento = Dia, .centro = 2});
    InsereConta({.id = 3, .pessoa = 7601, .vencimento = Dia, .centro = 3});
    InsereConta({.id = 4, .pessoa = 7601, .vencimento = Dia});             // no centre
    InsereConta({.id = 5, .pessoa = 7601, .vencimento = Dia.addDays(30)}); // out of the due period
    struct Caso {
        const char* nome;
        QStringList centros;
        int pessoa;
        QList<int> ids;
    } casos[] = {
        {"sem filtro", {}, 0, {1, 2, 3, 4}},
        {"centro e os de baixo", {"05"}, 0, {1, 2}},
        {"so o de baixo", {"05.007"}, 0, {2}},
        {"dois codigos", {"05.007", "06"}, 0, {2, 3}},
        {"seis codigos filtram por todos", {"05", "06", "07", "08", "09", "10"}, 0, {1, 2, 3}},
        {"seis codigos sem o 05", {"06", "07", "08", "09", "10", "11"}, 0, {3}},
        {"pessoa", {}, 7601, {1, 3, 4}},
        {"pessoa e centro", {"05"}, 7601, {1}},
    };
    for (const Caso& c : casos) {
        FiltroPorData f = Filtro('A', 'V');
        f.centros = c.centros;
        f.pessoa = c.pessoa;
        EXPECT_EQ(Ids(SemCabecalho(ContasPorData::LinhasRelatorio(f))), c.ids) << c.nome;
    }
    // Launch period alone (every account was launched on 10/01/2024).
    FiltroPorData f = Filtro('A', 'V');
    f.vencIni = f.vencFim = ContasPorData::SemPeriodo;
    f.lancIni = f.lancFim = QDate(2024, 1, 10);
    EXPECT_EQ(Ids(SemCabecalho(ContasPorData::LinhasRelatorio(f))), (QList<int>{1, 2, 3, 4, 5}));
    f.lancIni = f.lancFim = QDate(2024, 1, 11);
    EXPECT_TRUE(Ids(SemCabecalho(ContasPorData::LinhasRelatorio(f))).isEmpty());
}

TEST_F(ContasPorDataTeste, TabelaComAdicionaisParcelaEDataVazia) {
    InsereCentro(1, "05", "VENDAS");
    InsereContaSped(1, "1.1.01", "CLIENTES");
    InsereConta({.id = 1,
                 .pessoa = 7601,
                 .vencimento = Dia,
                 .valor = 100,
                 .acresDesc = 3,
                 .pago = 30,
                 .situacao = 'P',
                 .centro = 1,
                 .titulo = "77",
                 .contaSped = 1});
    InsereAdicional(1, "JUROS", 5, Dia);
    InsereAdicional(1, "DESCONTO", -2, Dia);
    const QStringList aberta = ContasPorData::LinhasRelatorioHtml(Filtro('A', 'V'));
    ASSERT_EQ(aberta.size(), 5);
    EXPECT_EQ(aberta[0], "<html><head><title>Relatório Financeiro</title></head><body>");
    EXPECT_EQ(aberta[2],
              "<tr><td><b>1</td><td><b>7601</td><td><b>ANINHA</td><td><b>77</td><td><b>'1/1</td><td><b>"
              "P</td><td><b>100,00</td><td><b>5,00</td><td><b>2,00</td><td><b>30,00</td><td><b>73,00</td>"
              "<td><b>14/06/2024</td><td><b>VENDA</td><td><b>05 - VENDAS</td><td><b>1.1.01 - "
              "CLIENTES</td></tr>");
    EXPECT_EQ(aberta.mid(3), (QStringList{"</table>", "</body></html>"}));

    // A paid account without write-off rows: empty write-off cells, the zero date.
    InsereConta({.id = 2, .pessoa = 7602, .vencimento = Dia, .valor = 50, .pago = 50, .situacao = 'B'});
    const QStringList paga = ContasPorData::LinhasRelatorioHtml(Filtro('P', 'V'));
    ASSERT_EQ(paga.size(), 6); // the partial account 1 without write-off rows comes first
    EXPECT_TRUE(paga[1].contains("<td><b>Títilo</td>"));
    EXPECT_EQ(paga[3].toStdString(),
              "<tr><td><b>2</td><td><b>7602</td><td><b>BRUNO POR DATA</td><td><b>------  </td><td><b>'1/1"
              "</td><td><b>B</td><td><b>50,00</td><td><b>0,00</td><td><b>0,00</td><td><b>0,00</td><td><b>"
              "30/12/1899</td><td><b>14/06/2024</td><td><b></td><td><b>VENDA</td><td><b></td><td><b></td>"
              "<td><b></td></tr>");
}

// The table file refused by its folder: the cause is told, never "Arquivo gerado.", and the earlier
// file of that name stays as it was, with no temporary beside it.
TEST_F(ContasPorDataTeste, ArquivoRecusadoPelaPastaDizACausa) {
    InsereConta({.id = 1, .pessoa = 7601, .vencimento = Dia});
    for (const CasoRecusa& caso : CasosRecusa) {
        SCOPED_TRACE(caso.nome);
        DiscoPequeno disco;
        if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
        const QString arquivo = PreparaRecusa(disco, caso, "contas.xls", "anterior") + "/contas.xls";
        Roteiro().Limpa();
        Roteiro().RespondeTexto(TipoDialogo::SalvaArquivo, arquivo);
        Roteiro().EsperaMensagem("Não foi possível gravar o arquivo " + arquivo + ".\r\r" + caso.causa);
        EXPECT_FALSE(ContasPorData::RelatorioPorDataHtml(Filtro('A', 'V')));
        EXPECT_FALSE(Roteiro().Pendentes());
        if (caso.tipo != CasoRecusa::SemPasta) {
            EXPECT_EQ(LeArquivoDoDisco(disco.Pasta() + "/contas.xls"), "anterior");
            EXPECT_EQ(disco.Arquivos(), QStringList{"contas.xls"});
        }
    }
}

TEST_F(ContasPorDataTeste, RecusasSemDireitoESemPeriodo) {
    InsereConta({.id = 1, .pessoa = 7601, .vencimento = Dia});
    FiltroPorData semPeriodo = Filtro('A', 'V');
    semPeriodo.vencIni = semPeriodo.vencFim = ContasPorData::SemPeriodo;

    Direitos.fill(u'N');
    Roteiro().EsperaMensagem(MsgSemAcesso);
    EXPECT_FALSE(ContasPorData::RelatorioPorData(Filtro('A', 'V')));
    Roteiro().EsperaMensagem(MsgSemAcesso);
    EXPECT_FALSE(ContasPorData::RelatorioPorDataHtml(Filtro('A', 'V')));

    Direitos[ContasPorData::DireitoRelatorioCR] = u'S';
    Roteiro().EsperaMensagem("É necessário definir algum periodo.");
    EXPECT_FALSE(ContasPorData::RelatorioPorData(semPeriodo));

    // The table output asks the file first, then refuses, writing nothing.
    const QString arquivo = QDir::temp().filePath("contas_por_data_teste.xls");
    QFile::remove(arquivo);
    Roteiro().RespondeTexto(TipoDialogo::SalvaArquivo, arquivo);
    Roteiro().EsperaMensagem("É necessário definir algum periodo.");
    EXPECT_FALSE(ContasPorData::RelatorioPorDataHtml(semPeriodo));
    EXPECT_FALSE(QFile::exists(arquivo));

    // A cancelled file choice produces nothing and says nothing.
    Roteiro().Cancela(TipoDialogo::SalvaArquivo);
    EXPECT_FALSE(ContasPorData::RelatorioPorDataHtml(Filtro('A', 'V')));

    Roteiro().RespondeTexto(TipoDialogo::SalvaArquivo, arquivo);
    Roteiro().EsperaMensagem("Arquivo gerado.");
    EXPECT_TRUE(ContasPorData::RelatorioPorDataHtml(Filtro('A', 'V')));
    QStringList gravado;
    CarregaArquivoLista(arquivo, gravado);
    EXPECT_EQ(gravado.size(), 5);
    QFile::remove(arquivo);
    EXPECT_FALSE(Roteiro().Pendentes());

    // The name as typed: the extension only when it has none, never a second one.
    struct Digitado {
        const char* nome;
        const char* gravado;
    } digitados[] = {{"contas_digitado", "contas_digitado.xls"},
                     {"contas_digitado.htm", "contas_digitado.htm"}};
    for (const Digitado& d : digitados) {
        const QString gravado = QDir::temp().filePath(QLatin1String(d.gravado));
        QFile::remove(gravado);
        Roteiro().RespondeTexto(TipoDialogo::SalvaArquivo, QDir::temp().filePath(QLatin1String(d.nome)));
        Roteiro().EsperaMensagem("Arquivo gerado.");
        EXPECT_TRUE(ContasPorData::RelatorioPorDataHtml(Filtro('A', 'V')));
        EXPECT_TRUE(QFile::exists(gravado)) << d.nome;
        EXPECT_FALSE(QFile::exists(gravado + ".xls")) << d.nome;
        QFile::remove(gravado);
    }

    // Payables test their own right.
    FiltroPorData pagar = Filtro('A', 'V');
    pagar.pr = 'P';
    Roteiro().EsperaMensagem(MsgSemAcesso);
    EXPECT_FALSE(ContasPorData::RelatorioPorData(pagar));
}

} // namespace

namespace {

TEST_F(ContasPorDataTeste, PainelLeCaixasEPeriodos) {
    TpanContasPorData pan;
    pan.resize(640, 360);
    // A cancelled period unchecks its box; a chosen one fills both days.
    pan.chbFdv->setChecked(true);
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas, "Determine o período:");
    pan.PeriodoClick(pan.chbFdv, pan.edtDVI, pan.edtDvF);
    EXPECT_FALSE(pan.chbFdv->isChecked());
    pan.chbFdb->setChecked(true);
    RespostaDialogo datas;
    datas.confirmado = true;
    datas.data1 = QDateTime(QDate(2024, 6, 1), QTime(0, 0));
    datas.data2 = QDateTime(QDate(2024, 6, 30), QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, datas, "Determine o período:");
    pan.PeriodoClick(pan.chbFdb, pan.edtDBI, pan.edtDbF);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(pan.edtDBI->text(), "01/06/2024");
    pan.grab().save(QDir::temp().filePath("contas_por_data_painel.png"));

    pan.cboDref->setCurrentIndex(2);
    const FiltroPorData f = pan.Filtro('P', 'P');
    EXPECT_EQ(f.agrupa, 'B');
    EXPECT_EQ(f.listagem, 'P');
    EXPECT_EQ(f.baixaIni, QDate(2024, 6, 1));
    EXPECT_EQ(f.baixaFim, QDate(2024, 6, 30));
    EXPECT_EQ(f.vencIni, ContasPorData::SemPeriodo);
    EXPECT_EQ(f.pessoa, 0);
    EXPECT_TRUE(pan.chbExcel->isChecked());
}

} // namespace

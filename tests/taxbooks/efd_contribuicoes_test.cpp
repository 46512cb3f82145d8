#include "core/arquivostexto.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "platform/codepage.h"
#include "shell/mensal_spedc.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_contribuicoes_filiais.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"
#include "tests/support/banco_teste.h"
#include "tests/support/desoneracao_roteiro.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/fifo_na_pasta.h"
#include "tests/support/limpeza_teste.h"
#include "tests/support/regime_contribuicoes_teste.h"
#include "tests/support/segunda_estacao.h"
#include "tests/taxbooks/arquivo_contribuicoes.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_contribuicoes_apoio.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

#include "tests/taxbooks/impressao_qt.h"

#include <gtest/gtest.h>

namespace {

const QString Matriz = QStringLiteral("12345678000195");
const QString Filial = QStringLiteral("12345678000276");

QStringList Registros(const QStringList& linhas) {
    QStringList codigos;
    for (const QString& l : linhas)
        codigos << RegistroDaLinha(l);
    return codigos;
}

// Every 9900 count matches the lines of its register, and 9990 and 9999 close the file.
void ConfereBloco9(const QStringList& linhas) {
    QHash<QString, int> contagem;
    for (const QString& l : linhas)
        ++contagem[RegistroDaLinha(l)];
    for (const QString& l : linhas) {
        if (RegistroDaLinha(l) != u"9900") continue;
        const QStringList c = l.split(u'|');
        EXPECT_EQ(c[3].toInt(), contagem.value(c[2])) << l.toStdString();
    }
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas.last(), QStringLiteral("|9999|%1|").arg(linhas.size()));
}

TEST_F(ArquivoSpedContribuicoes, MesVazioDaMatrizComBloco0EBlocosNaOrdem) {
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(5, 2045));
    EXPECT_EQ(proposto_, QStringLiteral("Sped_Contrib_12345678000195_2045_05.txt"));
    const QStringList linhas = Linhas();
    ASSERT_GE(linhas.size(), 7);
    EXPECT_EQ(linhas[0], QStringLiteral("|0000|006|0|||01052045|31052045|Empresa Efd Ltda|12345678000195|SP|"
                                        "3599901||00|2|"));
    EXPECT_EQ(linhas[1], QStringLiteral("|0001|0|"));
    EXPECT_EQ(linhas[2],
              QStringLiteral("|0100|Contador Um|12345678909|SP123||01001000|Rua C|5||Se|1122223333||"
                             "c@c.com|3550308|"));
    // No revenue, no credit shared among kinds of it: no method of apportioning (0110 field 03), no 0111
    // (Guia Prático da EFD-Contribuições, 0110 field 03 and 0111).
    EXPECT_EQ(linhas[3], QStringLiteral("|0110|1||1||"));
    EXPECT_EQ(linhas[4],
              QStringLiteral("|0140|MATRIZ|Empresa Efd Ltda|12345678000195|SP|111222333444|3599901|998||"));
    EXPECT_EQ(linhas[5], QStringLiteral("|0990|6|"));
    EXPECT_EQ(Registros(linhas).mid(0, 19),
              QStringList({"0000", "0001", "0100", "0110", "0140", "0990", "A001", "A990", "C001", "C010",
                           "C990", "D001", "D010", "D990", "F001", "F010", "F990", "I001", "I990"}));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|A001|1|")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|C010|12345678000195|2|")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|C990|3|")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|D990|3|")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|F990|3|")));
    EXPECT_TRUE(enviados_.isEmpty());
    ConfereBloco9(linhas);
}

// A rectifying book says so and names the receipt of the one it replaces (Guia Prático da
// EFD-Contribuições, 0000 fields 03 TIPO_ESCRIT 1 and 04 NUM_REC_ANTERIOR, up to 41 characters); without
// a receipt no file is made.
TEST_F(ArquivoSpedContribuicoes, RetificadoraComReciboDaAnterior) {
    const QString recibo = QStringLiteral("1A.2B.3C.4D.5E.6F.70.81.92.A3.B4.C5.D6-07");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral(" ") + recibo + QStringLiteral(" "),
                            QStringLiteral("recibo"));
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(5, 2045, 1));
    const QStringList linhas = Linhas();
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas[0],
              QStringLiteral("|0000|006|1||") + recibo +
                  QStringLiteral("|01052045|31052045|Empresa Efd Ltda|12345678000195|SP|3599901||00|2|"));

    for (const QString& digitado : {QString(), QString(42, u'9')}) {
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, digitado, QStringLiteral("recibo"));
        Roteiro().EsperaMensagem(
            QStringLiteral("O arquivo retificador não foi gerado: informe o número do "
                           "recibo da escrituração a retificar, com até 41 caracteres."));
        EXPECT_FALSE(Gera(5, 2045, 1));
    }
}

// Block P states the goods at the general rate of Lei 12.546/2011, art. 8º-A: a month that sold shoes
// (64.02, 1,5 % by the same article, as Lei 13.161/2015 wrote it, whole in 2024) gets no file that would
// state them at the general rate: the run is refused in words.
TEST_F(ArquivoSpedContribuicoes, BensDeAliquotaPropriaRecusamOBlocoP) {
    InsereMaterialSped(4511001, QStringLiteral("SAP1"), QStringLiteral("Sapato"), QStringLiteral("PR"),
                       QStringLiteral("64029990"), QStringLiteral("1"));
    InsereNotaEfd({.id = 4511001, .data = QDate(2024, 5, 6), .vtotal = 100, .vp = 100});
    InsereItemEfd(4511001, {.matId = QStringLiteral("SAP1"), .prven = 100});
    Roteiro().RespondeSN(true, QStringLiteral("Gerar Desoneração da Folha?"));
    Roteiro().EsperaMensagem(QStringLiteral(
        "O arquivo não foi gerado: o mês tem vendas de produtos que a Lei 12.546/2011, art. 8º-A, sujeita à "
        "contribuição previdenciária sobre a receita com alíquota própria (NCM 64029990 (1,50 %)), e o bloco "
        "P "
        "desta versão só apura a alíquota geral dos bens. Gere o arquivo sem a desoneração da folha e apure "
        "a "
        "desses produtos à parte."));
    EXPECT_FALSE(Gera(5, 2024));
    ExecutaTeste(QStringLiteral("delete from notas where not_id=4511001"));
    ExecutaTeste(QStringLiteral("delete from materiais where mat_pk=4511001"));
}

// Every block writer and branch merge adds a line of its own: the file shows where each landed and
// every closing count includes them.
TEST_F(ArquivoSpedContribuicoes, BlocosDosEscritoresEFiliaisNaOrdemDoArquivo) {
    InsereParticipante({4501001, QStringLiteral("Tomador Contrib"), QStringLiteral("J"),
                        QStringLiteral("11222333000181"), QStringLiteral("ISENTO")});
    QStringList chamadas;
    EtapasSpedContribuicoes& et = EtapasFormSpedContribuicoes();
    et.ImportaFilial0111 = [&](ExecucaoSpedContribuicoes& e) {
        chamadas << QStringLiteral("0111");
        e.receitaTotal += Moeda(1000);
        e.receitaExportacao += Moeda(100);
    };
    et.BlocoA = [&](ExecucaoSpedContribuicoes& e) {
        chamadas << QStringLiteral("A");
        e.blocoA << QStringLiteral("|A100|1|");
        AdicionaColecao(e.colecoes.participantes, QStringLiteral("4501001"));
    };
    et.NotasC = [&](ExecucaoSpedContribuicoes& e) {
        chamadas << QStringLiteral("C");
        e.blocoC << QStringLiteral("|C100|nota|");
        e.energia << QStringLiteral("|C500|energia|");
        e.avisos.clear();
        if (e.progresso) e.progresso(1);
    };
    et.BlocoD = [&](ExecucaoSpedContribuicoes& e) {
        chamadas << QStringLiteral("D");
        e.blocoD << QStringLiteral("|D100|1|");
    };
    et.BlocoC400 = [&](ExecucaoSpedContribuicoes& e) {
        chamadas << QStringLiteral("C400");
        e.blocoC << QStringLiteral("|C400|ecf|");
    };
    et.BlocoF = [&](ExecucaoSpedContribuicoes& e) {
        chamadas << QStringLiteral("F");
        e.blocoF << QStringLiteral("|F100|1|");
    };
    et.ImportaFilial0140 = [&](ExecucaoSpedContribuicoes& e) {
        chamadas << QStringLiteral("0140");
        e.arquivo << QStringLiteral("|0140|FILIAL|") << QStringLiteral("|0150|filial|");
        return 2;
    };
    et.ImportaFilial0500 = [&](ExecucaoSpedContribuicoes& e) {
        chamadas << QStringLiteral("0500");
        e.colecoes.contas << QStringLiteral("|0500|filial|");
        return 1;
    };
    et.ImportaFilialBlocoA = [&](ExecucaoSpedContribuicoes& e) {
        e.blocoA << QStringLiteral("|A010|filial|");
    };
    et.ImportaFilialBlocoC = [&](ExecucaoSpedContribuicoes& e) {
        e.blocoC << QStringLiteral("|C010|filial|2|");
    };
    et.ImportaFilialBlocoD = [&](ExecucaoSpedContribuicoes& e) {
        e.blocoD << QStringLiteral("|D010|filial|");
    };
    et.ImportaFilialBlocoF = [&](ExecucaoSpedContribuicoes& e) {
        e.blocoF << QStringLiteral("|F010|filial|");
    };
    et.BlocoM = [&](ExecucaoSpedContribuicoes& e) {
        e.arquivo << QStringLiteral("|M001|0|") << QStringLiteral("|M990|2|");
    };
    et.BlocoP = [&](ExecucaoSpedContribuicoes& e) {
        EXPECT_TRUE(e.desoneracao);
        e.arquivo << QStringLiteral("|P001|0|");
    };
    et.Bloco1 = [&](ExecucaoSpedContribuicoes& e) { e.arquivo << QStringLiteral("|1001|1|"); };

    Roteiro().RespondeSN(true, QStringLiteral("Gerar Desoneração da Folha?"));
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    // April 2024: block P was still filed in the EFD-Contribuições.
    ASSERT_TRUE(Gera(4, 2024));
    EXPECT_EQ(chamadas, QStringList({"0111", "A", "C", "D", "C400", "F", "0140", "0500"}));
    const QStringList linhas = Linhas();
    EXPECT_EQ(Linha(linhas, QStringLiteral("0111")), QStringLiteral("|0111|900|0|100|0|1000|"));
    // The regime of the CPRB in 0145 after the head office's 0140 (Guia Prático EFD-Contribuições, 0145
    // fields 03 to 05): the month's revenue as 0111 totals it, all of it from the activities under the
    // contribution (no sales to resellers), nothing else; so the contribution is on the revenue alone,
    // field 02 code 1 (Lei 12.546/2011 art. 9º § 1º only keeps the payroll's for other activities).
    const QStringList esperado = {
        "|0140|MATRIZ|Empresa Efd Ltda|12345678000195|SP|111222333444|3599901|998||",
        "|0145|1|1000|1000|0||",
        "|0150|4501001|Tomador Contrib|1058|11222333000181|",
        "|0140|FILIAL|",
        "|0150|filial|",
        "|0500|filial|",
        "|0990|12|",
        "|A001|0|",
        "|A010|12345678000195|",
        "|A100|1|",
        "|A010|filial|",
        "|A990|5|",
        "|C001|0|",
        "|C010|12345678000195|2|",
        "|C100|nota|",
        "|C400|ecf|",
        "|C500|energia|",
        "|C010|filial|2|",
        "|C990|7|",
        "|D001|0|",
        "|D010|12345678000195|",
        "|D100|1|",
        "|D010|filial|",
        "|D990|5|",
        "|F001|0|",
        "|F010|12345678000195|",
        "|F100|1|",
        "|F010|filial|",
        "|F990|5|",
        "|I001|1|",
        "|I990|2|",
        "|M001|0|",
        "|M990|2|",
        "|P001|0|",
        "|1001|1|",
        "|9001|0|",
    };
    const int inicio = linhas.indexOf(esperado.first());
    ASSERT_GE(inicio, 0);
    QStringList achado = linhas.mid(inicio, esperado.size());
    ASSERT_EQ(achado.size(), esperado.size());
    // The participant's register is the registration writer's; only its place is looked at here.
    EXPECT_TRUE(achado[2].startsWith(esperado[2])) << achado[2].toStdString();
    achado[2] = esperado[2];
    EXPECT_EQ(achado, esperado);
    // 0000, 0001, 0100, 0110, 0111, 0140, 0145, one 0150, the branch's two lines, its 0500 and 0990.
    EXPECT_EQ(Linha(linhas, QStringLiteral("0990")), QStringLiteral("|0990|12|"));
    ConfereBloco9(linhas);
}

TEST_F(ArquivoSpedContribuicoes, FilialTemArquivoProprioSemTomarNadaDeOutros) {
    CNPJEmpresa = Filial;
    bool importou = false;
    const auto marca = [&](ExecucaoSpedContribuicoes&) {
        importou = true;
        return 0;
    };
    EtapasFormSpedContribuicoes().ImportaFilial0140 = marca;
    EtapasFormSpedContribuicoes().ImportaFilial0500 = marca;
    EtapasFormSpedContribuicoes().ImportaFilial0111 = [&](ExecucaoSpedContribuicoes&) { importou = true; };
    EtapasFormSpedContribuicoes().ImportaFilialBlocoC = [&](ExecucaoSpedContribuicoes&) { importou = true; };
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(3, 2045));
    EXPECT_EQ(proposto_, QStringLiteral("Sped_Contrib_Filial_12345678000276_2045_03.txt"));
    EXPECT_FALSE(importou);
    const QStringList linhas = Linhas();
    EXPECT_EQ(Linha(linhas, QStringLiteral("0140")),
              QStringLiteral("|0140|MATRIZ|Empresa Efd Ltda|12345678000276|SP|111222333444|3599901|998||"));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|C010|12345678000276|2|")));
}

TEST_F(ArquivoSpedContribuicoes, VersaoDoLeiauteE0110PeloFimDoMes) {
    struct Caso {
        QDate fim;
        const char* versao;
    };
    const Caso casos[] = {{QDate(2012, 6, 30), "002"}, {QDate(2012, 7, 31), "003"},
                          {QDate(2018, 5, 31), "003"}, {QDate(2018, 6, 30), "004"},
                          {QDate(2019, 1, 31), "005"}, {QDate(2019, 12, 31), "005"},
                          {QDate(2020, 1, 31), "006"}};
    for (const Caso& c : casos)
        EXPECT_EQ(VersaoLeiauteSpedContribuicoes(c.fim), QLatin1String(c.versao))
            << c.fim.toString().toStdString();

    // Up to 2012 nobody is asked about payroll relief.
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(6, 2012));
    EXPECT_TRUE(Linhas()[0].startsWith(QStringLiteral("|0000|002|")));
    EXPECT_EQ(Linha(Linhas(), QStringLiteral("0110")), QStringLiteral("|0110|1|2|1|"));
    EXPECT_EQ(Linha(Linhas(), QStringLiteral("0145")), QString());
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(7, 2012));
    EXPECT_TRUE(Linhas()[0].startsWith(QStringLiteral("|0000|003|")));
    // a month without shared credits names no method of apportioning them
    EXPECT_EQ(Linha(Linhas(), QStringLiteral("0110")), QStringLiteral("|0110|1||1||"));
}

// Block P opens and closes in every file whose layout has it, without data where the company pays no
// contribution on revenue (Guia Prático EFD-Contribuições: every block is presented, its opening saying
// whether it holds data), until the facts of 12/2024; from 2025 none of it is filed (Nota Técnica
// EFD-Contribuições 009/2024), and before 03/2012 the layout had no block P. It was written only when the
// payroll-relief question was answered yes.
TEST_F(ArquivoSpedContribuicoes, BlocoPSemDadosEmTodoArquivoAte2024) {
    const struct {
        int mes, ano;
        QStringList bloco;
    } casos[] = {
        {2, 2012, {}},
        {6, 2012, {QStringLiteral("|P001|1|"), QStringLiteral("|P990|2|")}},
        {12, 2024, {QStringLiteral("|P001|1|"), QStringLiteral("|P990|2|")}},
        {1, 2025, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.mes) + "/" + std::to_string(c.ano));
        RespondeDesoneracaoDoMes(false, QDate(c.ano, c.mes, 1));
        Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
        ASSERT_TRUE(Gera(c.mes, c.ano));
        const QStringList linhas = Linhas();
        QStringList bloco;
        for (const QString& l : linhas)
            if (RegistroDaLinha(l).startsWith(u'P')) bloco << l;
        EXPECT_EQ(bloco, c.bloco);
        ConfereBloco9(linhas);
    }
}

// A note withheld by a cooperative (04) or another source (99): the nature its registry states gives no
// rate on goods, so what was withheld can't be worked out, and the file is refused naming the note. Under
// the cumulative regime it went out as the note's own PIS/COFINS, under the other not at all.
TEST_F(ArquivoSpedContribuicoes, NotaRetidaPorQuemNaoTemAliquotaRecusada) {
    InsereParticipante({4512001, QStringLiteral("Cooperativa Contrib"), QStringLiteral("J"),
                        QStringLiteral("11222333000181")});
    InsereNotaEfd({.id = 4512001,
                   .data = QDate(2024, 5, 6),
                   .pId = 4512001,
                   .numero = 777,
                   .vtotal = 100,
                   .vp = 100,
                   .extra = QStringLiteral("not_retencao_pis_cof='S'")});
    ExecutaTeste(QStringLiteral("insert into notas_dest(not_id,dest_cnpj_cpf,dest_xnome) values(4512001,"
                                "'11222333000181','Cooperativa Contrib')"));
    for (const char* natureza : {"04", "99"}) {
        SCOPED_TRACE(natureza);
        ExecutaTeste(QStringLiteral("update cliente set p_nat_ret='%1' where p_id=4512001")
                         .arg(QLatin1String(natureza)));
        RespondeDesoneracaoDoMes(false, QDate(2024, 5, 1));
        Roteiro().EsperaMensagem(QStringLiteral("Nota 777 (ID 4512001) com retenção de PIS/COFINS de quem a "
                                                "natureza %1 do cadastro não dá alíquota sobre mercadorias")
                                     .arg(QLatin1String(natureza)));
        EXPECT_FALSE(Gera(5, 2024));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    for (const char* tabela : {"notas_dest", "notas"})
        ExecutaTeste(QStringLiteral("delete from %1 where not_id=4512001").arg(QLatin1String(tabela)));
    ExecutaTeste(QStringLiteral("delete from cliente where p_id=4512001"));
}

TEST_F(ArquivoSpedContribuicoes, RecusasSemArquivo) {
    EscolheArquivoSpedFiscal() = [](const QString&) { return QString(); };
    EXPECT_FALSE(Gera(2, 2045));
    EXPECT_TRUE(Roteiro().Mostrados().empty());
    EscolheArquivoSpedFiscal() = [this](const QString&) { return arquivo_; };

    ExecutaTeste(QStringLiteral("delete from contador"));
    Roteiro().EsperaMensagem(
        QStringLiteral("É necessário definir os dados do CONTABILISTA.\nO arquivo não será gerado."));
    EXPECT_FALSE(Gera(2, 2045));

    ExecutaTeste(QStringLiteral("update config set pro_municipio='Cidade Que Nao Existe'"));
    Roteiro().EsperaMensagem(QStringLiteral("Cidade Inexistente"));
    EXPECT_FALSE(Gera(2, 2045));
    // Nothing past the refusals asked the payroll-relief question.
    for (const PedidoDialogo& p : Roteiro().Mostrados())
        EXPECT_NE(p.tipo, TipoDialogo::PerguntaSN);
}

TEST_F(ArquivoSpedContribuicoes, ArquivoNaoGravadoNaoEhDadoComoGerado) {
    arquivo_ = pasta_.filePath(QStringLiteral("pasta_que_nao_existe/contrib.txt"));
    // The cause told, not only that it failed.
    Roteiro().EsperaMensagem(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo_ +
                             QStringLiteral(".\r\rA pasta não existe."));
    EXPECT_FALSE(Gera(1, 2045));
}

TEST_F(ArquivoSpedContribuicoes, EmpresaCumulativaComBlocoIVazioESem0111) {
    const RegimeContribuicoesTeste cumulativa(true);
    bool blocoD = false;
    EtapasFormSpedContribuicoes().BlocoD = [&](ExecucaoSpedContribuicoes&) { blocoD = true; };
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(1, 2045));
    const QStringList linhas = Linhas();
    // Its revenue detailed in the blocks of documents, the criterion the cumulative regime must state; no
    // method of apportioning credits it doesn't take.
    EXPECT_EQ(Linha(linhas, QStringLiteral("0110")), QStringLiteral("|0110|2||1|9|"));
    EXPECT_EQ(Linha(linhas, QStringLiteral("0111")), QString());
    // Block I opens and closes without data in every file, the cumulative regime's too (it was left out).
    EXPECT_EQ(Linha(linhas, QStringLiteral("I001")), QStringLiteral("|I001|1|"));
    EXPECT_EQ(Linha(linhas, QStringLiteral("I990")), QStringLiteral("|I990|2|"));
    EXPECT_EQ(Linha(linhas, QStringLiteral("D990")), QStringLiteral("|D990|3|"));
    EXPECT_EQ(Linha(linhas, QStringLiteral("0990")), QStringLiteral("|0990|6|"));
    EXPECT_FALSE(blocoD);
    ConfereBloco9(linhas);
}

// Jobs "19"/"20": no dialog, no question, the automatic-files folder, the upload, the form closing itself.
TEST_F(ArquivoSpedContribuicoes, AutomaticoGravaNaPastaEnviaEFecha) {
    EscolheArquivoSpedFiscal() = [](const QString&) {
        ADD_FAILURE() << "sem diálogo no automático";
        return QString();
    };
    const QString pasta = plataforma::MapeiaCaminho(PastaArquivosAutomaticos);
    ApagaPastaTeste(pasta);
    TfrmAF form;
    form.op = QStringLiteral("20");
    form.FormActivate();
    const QString nome = QStringLiteral("Sped_Contrib_12345678000195_2045_06.txt");
    ASSERT_TRUE(QFile::exists(QDir(pasta).filePath(nome)));
    EXPECT_EQ(enviados_, QStringList({PastaArquivosAutomaticos + u'\\' + nome}));
    EXPECT_TRUE(form.timFechar->isActive());
    EXPECT_TRUE(Roteiro().Mostrados().empty());
    // The refused upload is kept for the monthly run's log.
    EXPECT_EQ(FalhaUltimoSpedContribuicoesAutomatico(), QStringLiteral("envio do arquivo ") +
                                                            PastaArquivosAutomaticos + u'\\' + nome +
                                                            QStringLiteral(" falhou"));
    const QStringList linhas = LeLinhas(QDir(pasta).filePath(nome));
    EXPECT_EQ(Linha(linhas, QStringLiteral("0145")), QString());
    ConfereBloco9(linhas);
}

// A period whose blocks are not all written gives no file: neither announced nor uploaded.
TEST_F(ArquivoSpedContribuicoes, SemTodosOsBlocosNaoHaArquivoNemEnvio) {
    EtapasFormSpedContribuicoes().BlocoM = {};
    Roteiro().EsperaMensagem(QStringLiteral("O arquivo não será gerado: faltam nesta versão bloco M."));
    EXPECT_FALSE(Gera(5, 2045));

    EtapasFormSpedContribuicoes() = EtapasPadraoSpedContribuicoes();
    EtapasFormSpedContribuicoes().ImportaFilialBlocoD = {};
    Roteiro().EsperaMensagem(
        QStringLiteral("O arquivo não será gerado: faltam nesta versão arquivos das filiais."));
    const QString pasta = plataforma::MapeiaCaminho(PastaArquivosAutomaticos);
    ApagaPastaTeste(pasta);
    TfrmAF form;
    form.op = QStringLiteral("20");
    form.FormActivate();
    EXPECT_TRUE(QDir(pasta).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(enviados_.isEmpty());
    EXPECT_EQ(FalhaUltimoSpedContribuicoesAutomatico(),
              QStringLiteral("arquivo não gerado, faltam arquivos das filiais"));
}

TEST_F(ArquivoSpedContribuicoes, EtapaMensalAutomaticaGeraOMesAnterior) {
    const QString arquivo = QDir(plataforma::MapeiaCaminho(PastaArquivosAutomaticos))
                                .filePath(QStringLiteral("Sped_Contrib_12345678000195_2045_07.txt"));
    QFile::remove(arquivo);
    ASSERT_TRUE(EtapasMensalSpedc().ArquivoEFDContribuicoes);
    // The upload of this fixture fails: the monthly run hears of it.
    EXPECT_EQ(EtapasMensalSpedc().ArquivoEFDContribuicoes(1),
              QStringLiteral("envio do arquivo ") + PastaArquivosAutomaticos +
                  QStringLiteral("\\Sped_Contrib_12345678000195_2045_07.txt falhou"));
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(enviados_.size(), 1);
}

} // namespace

// The month's revenue of October 2045: which documents each total counts.
class ReceitasContribuicoes : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        Roteiro().Limpa();
        PreparaEmpresaEfd();
        if (!preparado_) Prepara();
        preparado_ = true;
    }
    void TearDown() override {
        UFEmpresa = QStringLiteral("SP");
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    static ExecucaoSpedContribuicoes Execucao() {
        ExecucaoSpedContribuicoes e;
        e.ini = QDate(2045, 10, 1);
        e.fim = QDate(2045, 10, 31);
        e.matriz = true;
        return e;
    }

private:
    static void Prepara() {
        InsereParticipante({4510001, QStringLiteral("Distribuidor Contrib")});
        ExecutaTeste(QStringLiteral("update cliente set cli_distribuidor='S' where p_id=4510001"));
        const QDate dia(2045, 10, 12);
        for (int m = 1; m <= 6; ++m)
            InsereMaterialSped(4510010 + m, QStringLiteral("M451%1").arg(m),
                               QStringLiteral("Produto %1").arg(m), QStringLiteral("UN"),
                               QStringLiteral("12345678"), QStringLiteral("0"));
        // A sale with exempt quantity, freight and discount.
        InsereNotaEfd({.id = 451001, .data = dia, .vtotal = 225, .vp = 200, .desconto = 5, .frete = 20});
        InsereItemEfd(451001, {.matId = QStringLiteral("M4511"), .quant = 2, .prven = 100, .despesa = 10});
        ExecutaTeste(QStringLiteral("update itemns set itn_ipc_quant=1 where not_id=451001"));
        // An export: month sales by its items, export revenue by its total, never exempt revenue.
        InsereNotaEfd({.id = 451002, .data = dia, .cfop = 7101, .vtotal = 500, .vp = 500});
        InsereItemEfd(451002, {.matId = QStringLiteral("M4512"), .cfop = 7101, .quant = 1, .prven = 500});
        ExecutaTeste(QStringLiteral("update itemns set itn_ipc_quant=1 where not_id=451002"));
        // A note without items to a distributor.
        InsereNotaEfd({.id = 451003,
                       .data = dia,
                       .cfop = 6102,
                       .pId = 4510001,
                       .vtotal = 300,
                       .vp = 300,
                       .extra = QStringLiteral("not_sem_item='S'")});
        // A return.
        InsereNotaEfd(
            {.id = 451004, .data = dia, .es = QStringLiteral("E"), .cfop = 1202, .vtotal = 40, .vp = 40});
        InsereItemEfd(451004, {.matId = QStringLiteral("M4513"), .cfop = 1202, .quant = 1, .prven = 40});
        // A linked note: its items don't count, its freight does.
        InsereNotaEfd({.id = 451005,
                       .data = dia,
                       .vtotal = 1010,
                       .vp = 1000,
                       .frete = 10,
                       .extra = QStringLiteral("not_vinculada='S'")});
        InsereItemEfd(451005, {.matId = QStringLiteral("M4514"), .quant = 1, .prven = 1000});
        // A cancelled note counts nowhere.
        InsereNotaEfd({.id = 451006,
                       .data = dia,
                       .cfop = 7101,
                       .vtotal = 999,
                       .vp = 999,
                       .frete = 99,
                       .extra = QStringLiteral("not_dh_c='2045-10-13 10:00:00'")});
        InsereItemEfd(451006, {.matId = QStringLiteral("M4515"), .quant = 1, .prven = 999});
        // Items to a distributor.
        InsereNotaEfd({.id = 451007, .data = dia, .pId = 4510001, .vtotal = 50, .vp = 50});
        InsereItemEfd(451007, {.matId = QStringLiteral("M4516"), .quant = 1, .prven = 50});
        // Services rendered: only a regular document counts.
        ExecutaTeste(
            QStringLiteral("insert into sped_a100(spe_id,spe_ind_oper,spe_cod_sit,spe_vl_doc,spe_dt_doc) "
                           "values(451001,'1','00',70,'2045-10-05')"));
        ExecutaTeste(
            QStringLiteral("insert into sped_a100(spe_id,spe_ind_oper,spe_cod_sit,spe_vl_doc,spe_dt_doc) "
                           "values(451002,'1','02',1000,'2045-10-05')"));
        ExecutaTeste(
            QStringLiteral("insert into sped_a100(spe_id,spe_ind_oper,spe_cod_sit,spe_vl_doc,spe_dt_doc) "
                           "values(451003,'0','00',1000,'2045-10-05')"));
        // A coupon to the distributor with its exempt quantity, and a cancelled one.
        InsereMaterialSped(4510001, QStringLiteral("CUPOM451"), QStringLiteral("Produto Cupom"),
                           QStringLiteral("UN"), QStringLiteral("12345678"), QStringLiteral("0"));
        ExecutaTeste(QStringLiteral("insert into ecf_equip(num_equip) values(4510)"));
        ExecutaTeste(QStringLiteral("insert into ecf(cf_id,num_equip,cf_dh,p_id) values(451001,4510,"
                                    "'2045-10-20 10:00:00',4510001)"));
        ExecutaTeste(
            QStringLiteral("insert into item_ecf(icf_id,cf_id,mat_id,icf_quant,icf_valor,icf_ipc_quant) "
                           "values(451001,451001,'CUPOM451',2,15,2)"));
        ExecutaTeste(
            QStringLiteral("insert into ecf(cf_id,num_equip,cf_dh,p_id,cf_cancelado) values(451002,4510,"
                           "'2045-10-20 11:00:00',4510001,'S')"));
        ExecutaTeste(
            QStringLiteral("insert into item_ecf(icf_id,cf_id,mat_id,icf_quant,icf_valor,icf_ipc_quant) "
                           "values(451002,451002,'CUPOM451',100,15,100)"));
    }
    static inline bool preparado_ = false;
};

// The same totals whether the database sums them on a connection of their own or, when a second one
// can't be opened, on the main connection.
TEST_F(ReceitasContribuicoes, TotaisDoMesE0111) {
    for (const bool recusada : {false, true}) {
        SCOPED_TRACE(recusada ? "sem segunda conexão" : "em paralelo");
        std::optional<SegundaConexaoRecusada> semSegunda;
        if (recusada) semSegunda.emplace();
        UFEmpresa = QStringLiteral("SP");
        ExecucaoSpedContribuicoes e = Execucao();
        ReceitasSpedContribuicoes(e);
        // Items 210 + 500 + 50, the note without items 300, the coupon 30, services 70, freight 20 + 10 - 5.
        EXPECT_EQ(e.vendasMes, Moeda(1185));
        EXPECT_EQ(e.receitaTotal, Moeda(1185));
        EXPECT_EQ(e.receitaNaoTributada, Moeda(140)); // 1 x 100 + 10, and the coupon's 2 x 15
        EXPECT_EQ(e.receitaExportacao, Moeda(500));
        EXPECT_EQ(e.devolucoes, Moeda(40));
        EXPECT_EQ(e.vendasDistribuidor, Moeda(350)); // the coupon counts only in SE
        EXPECT_EQ(e.arquivo, QStringList({QStringLiteral("|0111|545|140|500|0|1185|")}));

        UFEmpresa = QStringLiteral("SE");
        ExecucaoSpedContribuicoes se = Execucao();
        ReceitasSpedContribuicoes(se);
        EXPECT_EQ(se.vendasDistribuidor, Moeda(380));
    }
}

// Every sale is revenue, whatever its CFOP says of how the goods went: from another establishment, on
// consignment, by order, with the tax substituted, to the free zone (5401 and 6402 were left out: 0111
// read 100 of 800). A delivery already billed as a future one (5116), and a remittance (5949), are not.
TEST_F(ReceitasContribuicoes, TodaVendaEReceitaDoMes) {
    const QDate dia(2045, 11, 8);
    int id = 451100;
    for (const int cfop : {5102, 5401, 5105, 5111, 5118, 6110, 6122, 6402, 5116, 5949}) {
        ++id;
        InsereNotaEfd({.id = id, .data = dia, .cfop = cfop, .vtotal = 100, .vp = 100});
        InsereItemEfd(id, {.matId = QStringLiteral("M4516"), .cfop = cfop, .quant = 1, .prven = 100});
    }
    ExecucaoSpedContribuicoes e = Execucao();
    e.ini = QDate(2045, 11, 1);
    e.fim = QDate(2045, 11, 30);
    ReceitasSpedContribuicoes(e);
    EXPECT_EQ(e.vendasMes, Moeda(800));
    EXPECT_EQ(e.receitaTotal, Moeda(800));
    for (int n = 451101; n <= id; ++n) {
        ExecutaTeste(QStringLiteral("delete from itemns where not_id=%1").arg(n));
        ExecutaTeste(QStringLiteral("delete from notas where not_id=%1").arg(n));
    }
}

// The sums start before the notes are walked and written; what is written meanwhile doesn't reach them.
TEST_F(ReceitasContribuicoes, SomasDoMesComoEstavaNoInicio) {
    ExecucaoSpedContribuicoes e = Execucao();
    IniciaReceitasSpedContribuicoes(e);
    ExecutaTeste(QStringLiteral("update sped_a100 set spe_vl_doc=spe_vl_doc+1000 where spe_id=451001"));
    ConcluiReceitasSpedContribuicoes(e);
    ExecutaTeste(QStringLiteral("update sped_a100 set spe_vl_doc=spe_vl_doc-1000 where spe_id=451001"));
    EXPECT_EQ(e.vendasMes, Moeda(1185));
    EXPECT_EQ(e.arquivo, QStringList({QStringLiteral("|0111|545|140|500|0|1185|")}));
}

namespace {

// Every message taken as read.
class MensagensLidas : public ProvedorDialogos {
public:
    RespostaDialogo Mostra(const PedidoDialogo&) override { return {}; }
};

} // namespace

// The walk of block C sums the month's notes and items as it reads them: the totals the engine's sums
// give, with and without distributors, in SE too; a note the book leaves out (a transfer under CT 240)
// still counts. What changes after the walk doesn't reach them: they are the walk's.
TEST_F(ReceitasContribuicoes, SomasDaLeituraDasNotasComoAsDoBanco) {
    InsereMaterialSped(4510901, QStringLiteral("M4509"), QStringLiteral("Produto Set"), QStringLiteral("UN"),
                       QStringLiteral("12345678"), QStringLiteral("0"));
    InsereNotaEfd({.id = 450901, .data = QDate(2045, 9, 4), .vtotal = 50, .vp = 50});
    InsereItemEfd(450901, {.matId = QStringLiteral("M4509"), .quant = 1, .prven = 50});
    InsereNotaEfd({.id = 450902,
                   .data = QDate(2045, 9, 5),
                   .vtotal = 100,
                   .vp = 100,
                   .extra = QStringLiteral("not_ct=240")});
    InsereItemEfd(450902, {.matId = QStringLiteral("M4509"), .quant = 2, .prven = 50});
    // January 2046: a taxed item of 300 and rice of 100 at the zero rate its registry keeps (CST 06, Lei
    // 10.925/2004 art. 1º V), no exempt units: its whole value is untaxed revenue (0111 field 03). It
    // counted as taxed revenue, and a month of such sales gave its credits CST 50.
    InsereMaterialSped(4510902, QStringLiteral("M4510"), QStringLiteral("Arroz"), QStringLiteral("UN"),
                       QStringLiteral("10063021"), QStringLiteral("0"));
    ExecutaTeste(QStringLiteral(
        "update materiais set mat_cst_pis_cofins='06',mat_nat_rec='123' where mat_id='M4510'"));
    InsereNotaEfd({.id = 460101, .data = QDate(2046, 1, 6), .vtotal = 400, .vp = 400});
    InsereItemEfd(460101, {.matId = QStringLiteral("M4509"), .quant = 1, .prven = 300});
    InsereItemEfd(460101, {.matId = QStringLiteral("M4510"), .quant = 20, .prven = 5});
    ExecutaTeste(QStringLiteral("update itemns set pis_cst=iif(mat_id='M4510','06','01'),cof_cst=iif(mat_id="
                                "'M4510','06','01') where not_id=460101"));
    const struct {
        const char* caso;
        QDate ini;
        QString uf;
        bool distribuidores;
        Moeda vendas, naoTributada;
    } casos[] = {
        {"outubro", QDate(2045, 10, 1), QStringLiteral("SP"), true, Moeda(1185), Moeda(140)},
        {"outubro em SE", QDate(2045, 10, 1), QStringLiteral("SE"), true, Moeda(1185), Moeda(140)},
        {"outubro sem distribuidor", QDate(2045, 10, 1), QStringLiteral("SP"), false, Moeda(1185),
         Moeda(140)},
        {"setembro, nota fora do livro", QDate(2045, 9, 1), QStringLiteral("SP"), true, Moeda(150), Moeda(0)},
        {"janeiro, arroz à alíquota zero", QDate(2046, 1, 1), QStringLiteral("SP"), true, Moeda(400),
         Moeda(100)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        UFEmpresa = c.uf;
        if (!c.distribuidores)
            ExecutaTeste(
                QStringLiteral("update cliente set cli_distribuidor='X' where cli_distribuidor='S'"));
        ExecucaoSpedContribuicoes banco = Execucao(), leitura = Execucao();
        banco.ini = leitura.ini = c.ini;
        banco.fim = leitura.fim = c.ini.addMonths(1).addDays(-1);
        ReceitasSpedContribuicoes(banco);
        IniciaReceitasSpedContribuicoes(leitura);
        {
            // What the lines tell of the items and accounts is no matter here.
            const auto roteiro = InstalaProvedorDialogos(std::make_shared<MensagensLidas>());
            NotasCSpedContribuicoes(leitura);
            InstalaProvedorDialogos(roteiro);
        }
        ExecutaTeste(
            QStringLiteral("update itemns set itn_prven=itn_prven+1000 where not_id in(451001,450901)"));
        ConcluiReceitasSpedContribuicoes(leitura);
        ExecutaTeste(
            QStringLiteral("update itemns set itn_prven=itn_prven-1000 where not_id in(451001,450901)"));
        if (!c.distribuidores)
            ExecutaTeste(
                QStringLiteral("update cliente set cli_distribuidor='S' where cli_distribuidor='X'"));
        EXPECT_EQ(banco.vendasMes, c.vendas);
        EXPECT_EQ(banco.receitaNaoTributada, c.naoTributada);
        EXPECT_EQ(leitura.vendasMes, banco.vendasMes);
        EXPECT_EQ(leitura.receitaTotal, banco.receitaTotal);
        EXPECT_EQ(leitura.receitaNaoTributada, banco.receitaNaoTributada);
        EXPECT_EQ(leitura.receitaExportacao, banco.receitaExportacao);
        EXPECT_EQ(leitura.devolucoes, banco.devolucoes);
        EXPECT_EQ(leitura.vendasDistribuidor, banco.vendasDistribuidor);
        EXPECT_EQ(leitura.arquivo, banco.arquivo);
    }
}

// Without any distributor the notes are summed without their recipients: the same totals, none sold to
// distributors.
TEST_F(ReceitasContribuicoes, SemDistribuidorMesmosTotais) {
    ExecutaTeste(QStringLiteral("update cliente set cli_distribuidor='X' where cli_distribuidor='S'"));
    ExecucaoSpedContribuicoes e = Execucao();
    ReceitasSpedContribuicoes(e);
    ExecutaTeste(QStringLiteral("update cliente set cli_distribuidor='S' where cli_distribuidor='X'"));
    EXPECT_EQ(e.vendasMes, Moeda(1185));
    EXPECT_EQ(e.receitaNaoTributada, Moeda(140));
    EXPECT_EQ(e.receitaExportacao, Moeda(500));
    EXPECT_EQ(e.devolucoes, Moeda(40));
    EXPECT_EQ(e.vendasDistribuidor, Moeda(0));
}

TEST_F(ReceitasContribuicoes, FiliaisSomamNaMatrizECumulativaNaoEscreve0111) {
    EtapasSpedContribuicoes antigas = EtapasFormSpedContribuicoes();
    EtapasFormSpedContribuicoes().ImportaFilial0111 = [](ExecucaoSpedContribuicoes& e) {
        e.receitaTotal += Moeda(15);
        e.receitaNaoTributada += Moeda(5);
    };
    ExecucaoSpedContribuicoes e = Execucao();
    ReceitasSpedContribuicoes(e);
    EXPECT_EQ(e.arquivo, QStringList({QStringLiteral("|0111|555|145|500|0|1200|")}));

    ExecucaoSpedContribuicoes filial = Execucao();
    filial.matriz = false;
    filial.cumulativo = true;
    ReceitasSpedContribuicoes(filial);
    EXPECT_TRUE(filial.arquivo.isEmpty());
    EXPECT_EQ(filial.receitaTotal, Moeda(1185));
    EtapasFormSpedContribuicoes() = antigas;
}

TEST_F(ReceitasContribuicoes, Registro0145SoComDesoneracaoPerguntadaNoInterativo) {
    ExecucaoSpedContribuicoes e = Execucao();
    ReceitasSpedContribuicoes(e);
    // December 2024, the last month whose CPRB the EFD-Contribuições files: asked ("Sim" by default), its
    // regime declared with the month's revenue; the sales to resellers are outside the contribution, so
    // the payroll's is still due on their share (field 02 code 2).
    e.arquivo.clear();
    e.ini = QDate(2024, 12, 1);
    e.fim = QDate(2024, 12, 31);
    Roteiro().RespondeSN(true, QStringLiteral("Gerar Desoneração da Folha?"));
    PerguntaDesoneracaoSpedContribuicoes(e);
    EXPECT_TRUE(e.desoneracao);
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().back()), "Sim");
    Registro0145SpedContribuicoes(e);
    EXPECT_EQ(e.arquivo, QStringList({QStringLiteral("|0145|2|1185|835|350||")}));

    // Nota Técnica EFD-Contribuições 009/2024: from January 2025 the CPRB is filed in the EFD-Reinf only,
    // so the question isn't asked (an unanswered question would fail here) and no 0145 is written; nor in
    // an automatic run, nor before this program's first block P.
    for (const auto& [op, fim] :
         {std::pair{QString(), QDate(2025, 1, 31)}, std::pair{QString(), QDate(2045, 10, 31)},
          std::pair{QStringLiteral("19"), QDate(2024, 12, 31)},
          std::pair{QStringLiteral("20"), QDate(2024, 12, 31)},
          std::pair{QStringLiteral("9"), QDate(2012, 12, 31)}}) {
        ExecucaoSpedContribuicoes sem = Execucao();
        if (!op.isEmpty()) sem.op = op;
        sem.ini = QDate(fim.year(), fim.month(), 1);
        sem.fim = fim;
        PerguntaDesoneracaoSpedContribuicoes(sem);
        Registro0145SpedContribuicoes(sem);
        EXPECT_FALSE(sem.desoneracao) << fim.toString().toStdString();
        EXPECT_TRUE(sem.arquivo.isEmpty()) << fim.toString().toStdString();
    }
}

namespace {

// The group's notes of April and May 2018 count their simulated exempt quantities; the months on either
// side, and every other company, their ordinary ones.
TEST_F(ReceitasContribuicoes, QuantidadeSimuladaDoGrupoEmAbrilEMaioDe2018) {
    InsereMaterialSped(4518001, QStringLiteral("M4518"), QStringLiteral("Produto 2018"), QStringLiteral("UN"),
                       QStringLiteral("12345678"), QStringLiteral("0"));
    const QDate meses[] = {QDate(2018, 3, 1), QDate(2018, 4, 1), QDate(2018, 5, 1), QDate(2018, 6, 1)};
    const int diferencas[] = {0, 20, 20, 0};
    for (int i = 0; i < 4; ++i) {
        const int id = 451801 + i;
        InsereNotaEfd({.id = id, .data = meses[i].addDays(9), .vtotal = 50, .vp = 50});
        InsereItemEfd(id, {.matId = QStringLiteral("M4518"), .quant = 5, .prven = 10});
        ExecutaTeste(
            QStringLiteral("update itemns set itn_ipc_quant=1,itn_ipc_quant_simulado=3 where not_id=%1")
                .arg(id));
        ExecucaoSpedContribuicoes comum = Execucao(), grupo = Execucao();
        comum.ini = grupo.ini = meses[i];
        comum.fim = grupo.fim = meses[i].addMonths(1).addDays(-1);
        grupo.grupo = true;
        ReceitasSpedContribuicoes(comum);
        ReceitasSpedContribuicoes(grupo);
        EXPECT_EQ(grupo.receitaNaoTributada - comum.receitaNaoTributada, Moeda(diferencas[i]))
            << meses[i].toString().toStdString();
    }
}

} // namespace

namespace {

// An item whose expense was never filled still counts its value.
TEST_F(ReceitasContribuicoes, ItemSemDespesaContaSeuValor) {
    InsereMaterialSped(4511101, QStringLiteral("M45111"), QStringLiteral("Produto Nov"), QStringLiteral("UN"),
                       QStringLiteral("12345678"), QStringLiteral("0"));
    InsereNotaEfd({.id = 451101, .data = QDate(2045, 11, 3), .vtotal = 100, .vp = 100});
    InsereItemEfd(451101, {.matId = QStringLiteral("M45111"), .quant = 1, .prven = 100});
    ExecutaTeste(QStringLiteral("update itemns set itn_despesa=null,itn_ipc_quant=1 where not_id=451101"));
    ExecucaoSpedContribuicoes e = Execucao();
    e.ini = QDate(2045, 11, 1);
    e.fim = QDate(2045, 11, 30);
    ReceitasSpedContribuicoes(e);
    EXPECT_EQ(e.vendasMes, Moeda(100));
    EXPECT_EQ(e.receitaNaoTributada, Moeda(100));
}

// Only an item with exempt units brings its expenses into the non-taxed revenue; a taxed item's
// expenses stay taxed, in the 0111 and so in the apportionment of common credits.
TEST_F(ReceitasContribuicoes, DespesaDeItemTributadoNaoEhReceitaIsenta) {
    InsereMaterialSped(4511201, QStringLiteral("M45121"), QStringLiteral("Produto Dez"), QStringLiteral("UN"),
                       QStringLiteral("12345678"), QStringLiteral("0"));
    const struct {
        const char* isentas; // itn_ipc_quant
        int naoTributada;
    } casos[] = {{"null", 0}, {"0", 0}, {"1", 110}};
    int id = 451200;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.isentas);
        ++id;
        InsereNotaEfd({.id = id, .data = QDate(2045, 12, 3), .vtotal = 210, .vp = 200});
        InsereItemEfd(id, {.matId = QStringLiteral("M45121"), .quant = 2, .prven = 100, .despesa = 10});
        ExecutaTeste(QStringLiteral("update itemns set itn_ipc_quant=%1 where not_id=%2")
                         .arg(QLatin1String(c.isentas))
                         .arg(id));
        ExecucaoSpedContribuicoes e = Execucao();
        e.ini = QDate(2045, 12, 1);
        e.fim = QDate(2045, 12, 31);
        ReceitasSpedContribuicoes(e);
        EXPECT_EQ(e.receitaTotal, Moeda(210));
        EXPECT_EQ(e.receitaNaoTributada, Moeda(c.naoTributada));
        // 0111 only where taxed and non-taxed revenue share the credits
        EXPECT_EQ(
            e.arquivo,
            c.naoTributada
                ? QStringList(
                      {QStringLiteral("|0111|%1|%2|0|0|210|").arg(210 - c.naoTributada).arg(c.naoTributada)})
                : QStringList());
        ExecutaTeste(
            QStringLiteral("update notas set not_dh_c='2045-12-04 10:00:00' where not_id=%1").arg(id));
    }
}

// A branch's revenue total that is no number: the run tells it and writes no file.
TEST_F(ArquivoSpedContribuicoes, FilialComReceitaQueNaoEhNumeroNaoGeraArquivo) {
    ExecutaTeste(QStringLiteral("delete from sped_0140 where spe_id<>1"));
    ExecutaTeste(
        QStringLiteral("insert into sped_0140(spe_id,cod_est,nome,cnpj,uf,ie,cod_mun,im,suframa) values(2,"
                       "'FILIAL 02','Filial Dois','12345678000276','SP','2',3599901,'','')"));
    const QString pasta = plataforma::MapeiaCaminho(PastaArquivosFiliais);
    QDir().mkpath(pasta);
    SalvaListaArquivo(
        QDir(pasta).filePath(QStringLiteral("Sped_Contrib_Filial_12345678000276_2045_04.txt")),
        {QStringLiteral("|0000|006|0|||01042045|30042045|Filial Dois|12345678000276|SP|3599901||00|2|"),
         QStringLiteral("|0111|800|100|1OO|0|1000|")});
    // The month's totals, the branches' among them, are read before any block is written.
    Roteiro().EsperaMensagem(QStringLiteral("'1OO' não é um valor válido (registro 0111)."));
    EXPECT_FALSE(Gera(4, 2045));
    ExecutaTeste(QStringLiteral("delete from sped_0140 where spe_id<>1"));
    ApagaPastaTeste(pasta);
}

// A sale confirmed at another workstation while the payroll-relief question is up (June 2024, a month
// whose CPRB the file still carried) is in 0111 and in block C both: the sums were read before the
// question and the notes after it. Half its units are exempt, so that its credits are shared and 0111 is
// written.
TEST_F(ArquivoSpedContribuicoes, DuasEstacoesNotaConfirmadaDuranteAPerguntaEmTodoOArquivo) {
    ContasContribuicoesTeste({5102});
    InsereMaterialSped(4503001, QStringLiteral("M4503"), QStringLiteral("Produto Visao"),
                       QStringLiteral("UN"), QStringLiteral("84714900"), QStringLiteral("0"));
    InsereNotaEfd({.id = 450301, .data = QDate(2024, 6, 10), .numero = 4503, .vtotal = 100, .vp = 100});
    InsereItemEfd(450301,
                  {.matId = QStringLiteral("M4503"), .cst = QStringLiteral("040"), .quant = 2, .prven = 50});
    ExecutaTeste(QStringLiteral("update itemns set itn_ipc_quant=1 where not_id=450301"));
    ExecutaTeste(QStringLiteral("update notas set not_situacao='P' where not_id=450301"));
    SegundaEstacao outra;
    const auto confirma = [&outra] {
        outra.Faz(
            [] { Bdfb->ExecSQL(QStringLiteral("update notas set not_situacao=\"N\" where not_id=450301")); });
    };
    Roteiro().RespondeSN(false, QStringLiteral("Gerar Desoneração da Folha?"));
    Roteiro().Durante(confirma);
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(6, 2024));
    const QStringList linhas = Linhas();
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("C100")).size(), 1);
    EXPECT_EQ(CampoSped(Linha(linhas, QStringLiteral("0111")), 6), QStringLiteral("100"));
    // shared credits: the proportional method, by that 0111
    EXPECT_EQ(Linha(linhas, QStringLiteral("0110")), QStringLiteral("|0110|1|2|1||"));
    ConfereContagensContribuicoes(linhas);
    ExecutaTeste(QStringLiteral("delete from itemns where not_id=450301"));
    ExecutaTeste(QStringLiteral("delete from notas where not_id=450301"));
    ExecutaTeste(QStringLiteral("delete from materiais where mat_pk=4503001"));
}

// The head office's file stands for the whole company: without a branch's file it is neither written nor
// announced, and the refusal names every branch lacking with the real cause, before anything is asked. A
// pipe, a link, a folder or a file over the reading's limit in a branch's place is told as what it is (all
// were once "not found"), and a pipe is never waited on.
TEST_F(ArquivoSpedContribuicoes, MatrizSemArquivoDeFilialNaoGeraArquivo) {
    ExecutaTeste(QStringLiteral("delete from sped_0140 where spe_id<>1"));
    for (const char* filial :
         {"2,'FILIAL 02','Filial Dois','12345678000276'", "3,'FILIAL 03','Filial Tres','12345678000357'"})
        ExecutaTeste(
            QStringLiteral("insert into sped_0140(spe_id,cod_est,nome,cnpj,uf,ie,cod_mun,im,suframa) "
                           "values(%1,'SP','2',3599901,'','')")
                .arg(QLatin1String(filial)));
    const QString pasta = plataforma::MapeiaCaminho(PastaArquivosFiliais);
    const QString dois =
        QDir(pasta).filePath(QStringLiteral("Sped_Contrib_Filial_12345678000276_2045_04.txt"));
    const QString tres =
        QDir(pasta).filePath(QStringLiteral("Sped_Contrib_Filial_12345678000357_2045_04.txt"));
    const QString inicio = QStringLiteral("O arquivo da matriz não será gerado: não foram lidos em "
                                          "\"c:\\Sped_Contrib_Filiais\\\" os arquivos das filiais:\n");
    const QString nomeDois = QStringLiteral("\"12345678000276 - FILIAL 02\": ");
    const QString nomeTres = QStringLiteral("\"12345678000357 - FILIAL 03\": ");
    enum class Forma {
        Falta,
        Vazio,
        Linhas,
        Pipe,
        Link,
        Pasta,
        Grande,
        OutroCnpj,
        OutroMes,
        SoBom,
        Texto,
        OutroJuntado,
        DepoisDo9999,
        Nulo
    };
    struct Caso {
        Forma dois, tres;
        QString faltam;
    };
    const QString naoExiste = QStringLiteral("O arquivo não existe.");
    const Caso casos[] = {
        {Forma::Linhas, Forma::Falta, nomeTres + naoExiste},
        {Forma::Falta, Forma::Falta, nomeDois + naoExiste + u'\n' + nomeTres + naoExiste},
        {Forma::Vazio, Forma::Linhas, nomeDois + QStringLiteral("O arquivo está vazio.")},
        {Forma::Pipe, Forma::Linhas, nomeDois + QStringLiteral("O arquivo não é um arquivo comum.")},
        {Forma::Linhas, Forma::Link,
         nomeTres +
             QStringLiteral("Há um atalho (link) no lugar do arquivo ou da pasta; ele não foi seguido.")},
        {Forma::Pasta, Forma::Linhas, nomeDois + QStringLiteral("Há uma pasta com o nome do arquivo.")},
        {Forma::Linhas, Forma::Grande,
         nomeTres + CausaArquivoGrandeDemais(LimiteLeituraPadrao + 1, LimiteLeituraPadrao)},
        // Read, but not the branch's file of the month: each is told as what it holds (all were once merged
        // as the branch's April).
        {Forma::OutroCnpj, Forma::Linhas,
         nomeDois + QStringLiteral("O arquivo é do CNPJ 99888777000166, não desta filial.")},
        {Forma::Linhas, Forma::OutroMes,
         nomeTres + QStringLiteral("O arquivo é do período 01/03/2045 a 31/03/2045, não de 04/2045.")},
        {Forma::SoBom, Forma::Linhas,
         nomeDois +
             QStringLiteral("O arquivo começa pela marca de texto UTF-8 (BOM): um arquivo da "
                            "EFD-Contribuições é gravado em Windows-1252 e começa pelo registro 0000.")},
        {Forma::Linhas, Forma::Texto,
         nomeTres + QStringLiteral("O arquivo não começa pelo registro 0000 (a primeira linha é \"relatório "
                                   "de vendas\"): não é um arquivo da EFD-Contribuições.")},
        // Only the first line was once read: another company's file joined to the branch's was merged,
        // and a NUL inside a record copied into the head office's file.
        {Forma::OutroJuntado, Forma::Linhas,
         nomeDois + QStringLiteral("O arquivo tem um segundo registro 0000 (linha 3): há outro arquivo "
                                   "juntado a ele.")},
        {Forma::Linhas, Forma::DepoisDo9999,
         nomeTres + QStringLiteral("O arquivo continua depois do registro 9999 (linha 4): há outro arquivo "
                                   "juntado a ele.")},
        {Forma::Nulo, Forma::Linhas,
         nomeDois + QStringLiteral("O arquivo tem o caractere de controle U+0000 na linha 2, que nenhum "
                                   "registro da EFD-Contribuições aceita.")},
    };
    // The file a branch's own run writes: its CNPJ and the month in 0000.
    const auto daFilial = [](const QString& arquivo, const QString& cnpj = {},
                             const QString& periodo = QStringLiteral("01042045|30042045")) {
        const QString dono = cnpj.isEmpty() ? arquivo.section(u'_', -3, -3) : cnpj;
        return QStringList{QStringLiteral("|0000|006|0|||") + periodo + QStringLiteral("|Filial|") + dono +
                               QStringLiteral("|SP|3599901||00|2|"),
                           QStringLiteral("|0111|800|100|0|0|1000|")};
    };
    const QString outro = QDir(pasta).filePath(QStringLiteral("outro.txt"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.faltam.toStdString());
        ApagaPastaTeste(pasta);
        QDir().mkpath(pasta);
        std::optional<FifoNaPasta> pipe;
        for (const auto& [arquivo, forma] : {std::pair{dois, c.dois}, std::pair{tres, c.tres}}) {
            switch (forma) {
            case Forma::Falta:
                break;
            case Forma::Vazio: {
                QFile vazio(arquivo);
                ASSERT_TRUE(vazio.open(QIODevice::WriteOnly));
                break;
            }
            case Forma::Linhas:
                ASSERT_TRUE(SalvaListaArquivo(arquivo, daFilial(arquivo)));
                break;
            case Forma::OutroCnpj:
                ASSERT_TRUE(SalvaListaArquivo(arquivo, daFilial(arquivo, QStringLiteral("99888777000166"))));
                break;
            case Forma::OutroMes:
                ASSERT_TRUE(
                    SalvaListaArquivo(arquivo, daFilial(arquivo, {}, QStringLiteral("01032045|31032045"))));
                break;
            case Forma::SoBom: {
                QFile bom(arquivo);
                ASSERT_TRUE(bom.open(QIODevice::WriteOnly));
                bom.write("\xEF\xBB\xBF\r\n");
                break;
            }
            case Forma::Texto:
                ASSERT_TRUE(SalvaListaArquivo(arquivo, {QStringLiteral("relatório de vendas")}));
                break;
            case Forma::OutroJuntado:
                ASSERT_TRUE(SalvaListaArquivo(
                    arquivo, daFilial(arquivo) + daFilial(arquivo, QStringLiteral("99888777000166"))));
                break;
            case Forma::DepoisDo9999:
                ASSERT_TRUE(
                    SalvaListaArquivo(arquivo, daFilial(arquivo) + QStringList{"|9999|3|", "|0111|1|"}));
                break;
            case Forma::Nulo: {
                QFile nulo(arquivo);
                ASSERT_TRUE(nulo.open(QIODevice::WriteOnly));
                nulo.write(
                    BytesListaArquivo(daFilial(arquivo)).replace("|800|", QByteArray("|8\0", 3) + "00|"));
                break;
            }
            case Forma::Pipe:
                pipe.emplace(arquivo);
                ASSERT_TRUE(pipe->Criado());
                break;
            case Forma::Link:
                ASSERT_TRUE(SalvaListaArquivo(outro, daFilial(arquivo)));
                ASSERT_TRUE(QFile::link(outro, arquivo));
                break;
            case Forma::Pasta:
                ASSERT_TRUE(QDir().mkpath(arquivo));
                break;
            case Forma::Grande: {
                // Sparse: the size is what the reader weighs before reading anything.
                QFile grande(arquivo);
                ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
                ASSERT_TRUE(grande.resize(LimiteLeituraPadrao + 1));
                break;
            }
            }
        }
        Roteiro().EsperaMensagem(inicio + c.faltam);
        EXPECT_FALSE(Gera(4, 2045));
        EXPECT_EQ(FalhaUltimoSpedContribuicoesAutomatico(), inicio + c.faltam);
        for (const PedidoDialogo& p : Roteiro().Mostrados())
            EXPECT_NE(p.tipo, TipoDialogo::PerguntaSN);
        if (pipe) EXPECT_FALSE(pipe->Liberou()) << "a leitura esperou pelo pipe";
    }
    ExecutaTeste(QStringLiteral("delete from sped_0140 where spe_id<>1"));
    ApagaPastaTeste(pasta);
}

// The branches' withholdings at source come into the head office's block F under their F010 and are
// deducted with its own in M200/M600 and 1300/1700.
TEST_F(ArquivoSpedContribuicoes, MatrizLevaAsRetencoesDasFiliais) {
    ExecutaTeste(QStringLiteral("delete from sped_0140 where spe_id<>1"));
    ExecutaTeste(
        QStringLiteral("insert into sped_0140(spe_id,cod_est,nome,cnpj,uf,ie,cod_mun,im,suframa) values(2,"
                       "'FILIAL 02','Filial Dois','12345678000276','SP','2',3599901,'','')"));
    const QString pasta = plataforma::MapeiaCaminho(PastaArquivosFiliais);
    QDir().mkpath(pasta);
    SalvaListaArquivo(QDir(pasta).filePath(QStringLiteral("Sped_Contrib_Filial_12345678000276_2045_04.txt")),
                      {"|0000|006|0|||01042045|30042045|Filial Dois|12345678000276|SP|3599901||00|2|",
                       "|0111|800|100|0|0|1000|", "|F001|0|", "|F010|12345678000276|",
                       "|F600|01|30042045|100|3,65||1|11222333000181|0,65|3|0|",
                       "|F600|01|30042045|200|7,3||1|11222333000262|1,3|6|0|", "|F990|4|"});
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(4, 2045));
    const QStringList linhas = Linhas();
    const qsizetype f010 = linhas.indexOf(QStringLiteral("|F010|12345678000276|"));
    ASSERT_GT(f010, 0);
    EXPECT_EQ(linhas.mid(f010 + 1, 2), QStringList({"|F600|01|30042045|100|3,65||1|11222333000181|0,65|3|0|",
                                                    "|F600|01|30042045|200|7,3||1|11222333000262|1,3|6|0|"}));
    // They are the company's, controlled with its own in 1300/1700; a company of the non-cumulative regime
    // deducts them from that contribution (VL_RET_NC, field 06) up to what it owes: none in 2045, when the
    // contributions no longer exist, so all of it is the balance (SLD_RET).
    EXPECT_EQ(CampoSped(Linha(linhas, QStringLiteral("M200")), 6), QStringLiteral("0"));
    EXPECT_EQ(CampoSped(Linha(linhas, QStringLiteral("M600")), 6), QStringLiteral("0"));
    EXPECT_EQ(Linha(linhas, QStringLiteral("1300")), QStringLiteral("|1300|01|042045|1,95|0|0|0|1,95|"));
    EXPECT_EQ(Linha(linhas, QStringLiteral("1700")), QStringLiteral("|1700|01|042045|9|0|0|0|9|"));
    ConfereApuracaoM(linhas);
    ConfereContagensContribuicoes(linhas);
    ExecutaTeste(QStringLiteral("delete from sped_0140 where spe_id<>1"));
    ApagaPastaTeste(pasta);
}

// The automatic run that cannot make its folder writes nothing and sends nothing.
TEST_F(ArquivoSpedContribuicoes, AutomaticoSemPastaNaoGeraNemEnvia) {
    const QString pasta = plataforma::MapeiaCaminho(PastaArquivosAutomaticos);
    ApagaPastaTeste(pasta);
    QDir().mkpath(QFileInfo(pasta).path());
    {
        QFile ocupa(pasta); // a file where the folder should be
        ASSERT_TRUE(ocupa.open(QIODevice::WriteOnly));
    }
    // The real folder and why it could not be made.
    Roteiro().EsperaMensagem(QStringLiteral("Não foi possível criar a pasta ") + pasta +
                             QStringLiteral(".\r\rUma parte do caminho não é uma pasta."));
    TfrmAF form;
    form.op = QStringLiteral("19");
    form.FormActivate();
    EXPECT_TRUE(enviados_.isEmpty());
    QFile::remove(pasta);
}

} // namespace

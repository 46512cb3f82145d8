#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "platform/codepage.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/segunda_estacao.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_contribuicoes_apoio.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include "tests/taxbooks/impressao_qt.h"

#include <gtest/gtest.h>

namespace {

class ArquivoSpedFiscal : public ArquivoSpedFiscalTeste {
protected:
    void SetUp() override { PreparaArquivo(QDateTime(QDate(2032, 8, 10), QTime(9, 0))); }
    void TearDown() override {
        ExecutaTeste(QStringLiteral("update config set pro_industrial='N',pro_class_contrib_ipi=null"));
        ArquivoSpedFiscalTeste::TearDown();
    }
};

// Every 9900 count matches the lines of its register, and 9990 and 9999 close the file.
void ConfereBloco9(const QStringList& linhas) {
    QHash<QString, int> contagem;
    for (const QString& l : linhas)
        ++contagem[RegistroDaLinha(l)];
    int distintos = 0;
    for (const QString& l : linhas) {
        if (RegistroDaLinha(l) != u"9900") continue;
        const QStringList c = l.split(u'|');
        EXPECT_EQ(c[3].toInt(), contagem.value(c[2])) << l.toStdString();
        ++distintos;
    }
    EXPECT_EQ(distintos, contagem.size());
    EXPECT_EQ(linhas.last(), QStringLiteral("|9999|%1|").arg(linhas.size()));
    EXPECT_EQ(linhas[linhas.size() - 2],
              QStringLiteral("|9990|%1|").arg(contagem.value(QStringLiteral("9900")) + 3));
}

TEST_F(ArquivoSpedFiscal, MesSemApuracaoRecusadoSemArquivo) {
    Roteiro().EsperaMensagem(QStringLiteral(
        "Não é possível gerar o Sped desse mês pois não existe apuração gerada para o período."));
    EXPECT_FALSE(Gera(2, 2032));
    EXPECT_EQ(proposto_, QStringLiteral("Sped_12345678000195_2032_02.txt"));
}

TEST_F(ArquivoSpedFiscal, DialogoCanceladoNaoGeraNemAvisa) {
    InsereApuracaoEfd(3, 2032);
    EscolheArquivoSpedFiscal() = [](const QString&) { return QString(); };
    EXPECT_FALSE(Gera(3, 2032));
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

TEST_F(ArquivoSpedFiscal, ArquivoNaoGravadoNaoEhDadoComoGerado) {
    InsereApuracaoEfd(7, 2032);
    arquivo_ = pasta_.filePath(QStringLiteral("pasta_que_nao_existe/sped.txt"));
    // The cause told, not only that it failed.
    Roteiro().EsperaMensagem(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo_ +
                             QStringLiteral(".\r\rA pasta não existe."));
    EXPECT_FALSE(Gera(7, 2032));
}

TEST_F(ArquivoSpedFiscal, SemContabilistaOuCidadeRecusado) {
    InsereApuracaoEfd(4, 2032);
    ExecutaTeste(QStringLiteral("delete from contador"));
    Roteiro().EsperaMensagem(
        QStringLiteral("É necessário definir os dados do CONTABILISTA.\nO arquivo não será gerado."));
    EXPECT_FALSE(Gera(4, 2032));

    ExecutaTeste(QStringLiteral("update config set pro_municipio='Cidade Que Nao Existe'"));
    Roteiro().EsperaMensagem(QStringLiteral("Cidade Inexistente"));
    EXPECT_FALSE(Gera(4, 2032));
}

// The company's phone as typed (12 characters with the DDD's brackets) went to 0005 as it stood, one more
// than FONE holds.
TEST_F(ArquivoSpedFiscal, TelefoneDaEmpresaSoDigitos) {
    InsereApuracaoEfd(5, 2032);
    ExecutaTeste(QStringLiteral("update config set pro_tel='(11)33334444',pro_fax='3333-4444'"));
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(5, 2032));
    EXPECT_EQ(
        Linhas().value(2),
        QStringLiteral("|0005|Efd|01001000|Rua Efd|10|Sala 2|Centro|1133334444|33334444|efd@teste.com|"));
}

TEST_F(ArquivoSpedFiscal, MesVazioComBlocosCeDSemDados) {
    InsereApuracaoEfd(5, 2032);
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(5, 2032));
    const QStringList linhas = Linhas();
    ASSERT_GE(linhas.size(), 10);
    EXPECT_EQ(linhas[0], QStringLiteral("|0000|020|0|01052032|31052032|Empresa Efd Ltda|12345678000195||SP|"
                                        "111222333444|3599901|998||B|1|"));
    EXPECT_EQ(
        linhas.mid(1, 10),
        QStringList({"|0001|0|", "|0005|Efd|01001000|Rua Efd|10|Sala 2|Centro|1133334444||efd@teste.com|",
                     "|0100|Contador Um|12345678909|SP123||01001000|Rua C|5||Se|1122223333||c@c.com|3550308|",
                     "|0990|5|", "|B001|1|", "|B990|2|", "|C001|1|", "|C990|2|", "|D001|1|", "|D990|2|"}));
    ConfereBloco9(linhas);
}

TEST_F(ArquivoSpedFiscal, MesComNotasCadastrosBlocoCEContagens) {
    InsereApuracaoEfd(1, 2032);
    InsereParticipante({.id = 530001,
                        .nome = QStringLiteral("Cliente Efd"),
                        .documento = QStringLiteral("11222333000181"),
                        .cidade = QStringLiteral("Cidade Efd Teste")});
    InsereParticipante({.id = 530002, .nome = QStringLiteral("Fornecedor Fora")});
    InsereUnidade(QStringLiteral("EF1"), QStringLiteral("Unidade Efd"));
    InsereMaterialSped(530001, QStringLiteral("R1A"), QStringLiteral("Parafuso"), QStringLiteral("ef1"),
                       QStringLiteral("7318.15.00"), QStringLiteral("0"));
    InsereMaterialSped(530002, QStringLiteral("R1B"), QStringLiteral("Porca"), QStringLiteral("EF1"),
                       QStringLiteral("7318.16.00"), QStringLiteral("0"));
    InsereNatureza(5301, QStringLiteral("Venda de mercadoria"));
    // Taken: a paper note of the company and a cancelled one of the company.
    InsereNotaEfd({.id = 530001,
                   .data = QDate(2032, 1, 5),
                   .modelo = QStringLiteral("01"),
                   .pId = 530001,
                   .numero = 10,
                   .vtotal = 160,
                   .vp = 160,
                   .bcIcms = 160,
                   .vIcms = 22.8,
                   .extra = QStringLiteral("nat_op_id=5301,not_ic='Texto um'")});
    InsereItemEfd(
        530001,
        {.matId = QStringLiteral("R1A"), .quant = 3, .prven = 20, .bcIcms = 60, .aliq = 18, .vIcms = 10.8});
    InsereItemEfd(
        530001,
        {.matId = QStringLiteral("R1B"), .quant = 1, .prven = 100, .bcIcms = 100, .aliq = 12, .vIcms = 12});
    InsereNotaEfd({.id = 530002,
                   .data = QDate(2032, 1, 6),
                   .modelo = QStringLiteral("01"),
                   .serie = 1,
                   .numero = 11,
                   .extra = QStringLiteral("not_dh_c='2032-01-06 12:00:00'")});
    // Left out: a cancelled note of another issuer, an entry in transit, operation 240, another month.
    InsereNotaEfd({.id = 530003,
                   .data = QDate(2032, 1, 7),
                   .es = QStringLiteral("E"),
                   .lanEmi = QStringLiteral("L"),
                   .pId = 530002,
                   .extra = QStringLiteral("not_dh_c='2032-01-08 12:00:00'")});
    InsereNotaEfd({.id = 530004,
                   .data = QDate(2032, 1, 7),
                   .es = QStringLiteral("E"),
                   .lanEmi = QStringLiteral("L"),
                   .pId = 530002,
                   .extra = QStringLiteral("not_posicao='T'")});
    InsereNotaEfd(
        {.id = 530005, .data = QDate(2032, 1, 7), .pId = 530002, .extra = QStringLiteral("not_ct=240")});
    InsereNotaEfd({.id = 530006, .data = QDate(2032, 2, 1), .pId = 530002});

    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(1, 2032));
    const QStringList linhas = Linhas();

    const QStringList p = LinhasDoRegistro(linhas, QStringLiteral("0150"));
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(CamposDaLinha(p[0]).mid(0, 7),
              QStringList({"530001", "Cliente Efd", "1058", "11222333000181", "", "", "3599901"}));
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("0190")), QStringList({"|0190|EF1|Unidade Efd|"}));
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("0200")),
              QStringList({"|0200|R1A|Parafuso|||EF1|01|73181500||73||18||",
                           "|0200|R1B|Porca|||EF1|01|73181600||73||18||"}));
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("0400")),
              QStringList({"|0400|1|Venda de mercadoria|"}));
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("0450")), QStringList({"|0450|1|Texto um|"}));
    // 0000, 0001, 0005, 0100, 0150, 0190, two 0200, 0400, 0450 and 0990 itself.
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("0990")), QStringList({"|0990|11|"}));

    const qsizetype c001 = linhas.indexOf(QStringLiteral("|C001|0|"));
    ASSERT_EQ(c001, 13); // after block B
    QStringList registrosC;
    for (qsizetype i = c001 + 1; i < linhas.size() && RegistroDaLinha(linhas[i]) != u"C990"; ++i)
        registrosC << RegistroDaLinha(linhas[i]);
    EXPECT_EQ(registrosC, QStringList({"C100", "C110", "C170", "C170", "C190", "C190", "C100"}));
    EXPECT_EQ(linhas[c001 + 8], QStringLiteral("|C990|9|"));
    EXPECT_EQ(linhas[c001 + 9], QStringLiteral("|D001|1|"));
    const QStringList c100 = LinhasDoRegistro(linhas, QStringLiteral("C100"));
    EXPECT_EQ(CamposDaLinha(c100[0]).mid(0, 11),
              QStringList({"1", "0", "530001", "01", "00", "1", "10", "", "05012032", "05012032", "160"}));
    EXPECT_EQ(CamposDaLinha(c100[1]).mid(0, 8), QStringList({"1", "0", "", "01", "02", "1", "11", ""}));

    // The groups add up to the note: accounting value, base and ICMS.
    Moeda opr, base, icms;
    for (const QString& l : LinhasDoRegistro(linhas, QStringLiteral("C190"))) {
        const QStringList c = CamposDaLinha(l);
        Moeda v;
        ASSERT_TRUE(Moeda::DeTexto(c[3], v));
        opr += v;
        ASSERT_TRUE(Moeda::DeTexto(c[4], v));
        base += v;
        ASSERT_TRUE(Moeda::DeTexto(c[5], v));
        icms += v;
    }
    EXPECT_EQ(opr, Moeda(160));
    EXPECT_EQ(base, Moeda(160));
    EXPECT_EQ(icms, Moeda::DeDouble(22.8));
    ConfereBloco9(linhas);
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("9900")).first(), QStringLiteral("|9900|0000|1|"));
}

// A company and a supplier registered since July 2026: their CNPJs go with their letters into 0000, 0150,
// the participant of C100 and the file's name.
TEST_F(ArquivoSpedFiscal, CnpjAlfanumericoDaEmpresaEDoParticipante) {
    ExecutaTeste(QStringLiteral("update config set pro_cnpj='ZB4K7Q2W000103'"));
    CNPJEmpresa = QStringLiteral("ZB4K7Q2W000103");
    struct Volta {
        ~Volta() {
            ExecutaTeste(QStringLiteral("update config set pro_cnpj='12345678000195'"));
            CNPJEmpresa = QStringLiteral("12345678000195");
        }
    } volta;
    InsereApuracaoEfd(6, 2032);
    InsereParticipante({.id = 530101,
                        .nome = QStringLiteral("Fornecedor Novo"),
                        .documento = QStringLiteral("12ABC34501DE35"),
                        .cidade = QStringLiteral("Cidade Efd Teste")});
    InsereUnidade(QStringLiteral("EF3"), QStringLiteral("Unidade Arruela"));
    InsereMaterialSped(530101, QStringLiteral("R1C"), QStringLiteral("Arruela"), QStringLiteral("EF3"),
                       QStringLiteral("7318.22.00"), QStringLiteral("0"));
    InsereNotaEfd({.id = 530101,
                   .data = QDate(2032, 6, 5),
                   .modelo = QStringLiteral("01"),
                   .pId = 530101,
                   .numero = 12,
                   .vtotal = 50,
                   .vp = 50});
    InsereItemEfd(530101, {.matId = QStringLiteral("R1C"), .quant = 5, .prven = 10});
    // the supplier's NF-e, received with the key its CNPJ's letters are in
    const QString chave = QStringLiteral("29260712ABC34501DE35550010000001251000004567");
    InsereNotaEfd({.id = 530102,
                   .data = QDate(2032, 6, 6),
                   .es = QStringLiteral("E"),
                   .lanEmi = QStringLiteral("L"),
                   .cfop = 1102,
                   .pId = 530101,
                   .numero = 125,
                   .vtotal = 20,
                   .vp = 20,
                   .extra = QStringLiteral("not_chave_nfe='%1'").arg(chave)});
    InsereItemEfd(530102, {.matId = QStringLiteral("R1C"), .cfop = 1102, .quant = 2, .prven = 10});

    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(6, 2032));
    EXPECT_EQ(proposto_, QStringLiteral("Sped_ZB4K7Q2W000103_2032_06.txt"));
    const QStringList linhas = Linhas();
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(CamposDaLinha(linhas[0]).mid(4, 3), QStringList({"Empresa Efd Ltda", "ZB4K7Q2W000103", ""}));
    const QStringList p = LinhasDoRegistro(linhas, QStringLiteral("0150"));
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(CamposDaLinha(p[0]).mid(0, 5),
              QStringList({"530101", "Fornecedor Novo", "1058", "12ABC34501DE35", ""}));
    const QStringList c100 = LinhasDoRegistro(linhas, QStringLiteral("C100"));
    ASSERT_EQ(c100.size(), 2);
    EXPECT_EQ(CamposDaLinha(c100[0]).at(2), "530101");
    EXPECT_EQ(CamposDaLinha(c100[1]).mid(0, 8),
              QStringList({"0", "1", "530101", "55", "00", "001", "125", chave}));
    ConfereBloco9(linhas);
}

TEST_F(ArquivoSpedFiscal, AvisosDasNotasListadosDepoisDoArquivo) {
    InsereApuracaoEfd(8, 2032);
    InsereUnidade(QStringLiteral("EF8"), QStringLiteral("Unidade Oito"));
    InsereMaterialSped(530801, QStringLiteral("R8A"), QStringLiteral("Produto"), QStringLiteral("EF8"),
                       QStringLiteral("84011000"), QStringLiteral("0"));
    InsereNotaEfd({.id = 530801,
                   .data = QDate(2032, 8, 3),
                   .modelo = QStringLiteral("01"),
                   .vtotal = 10,
                   .vp = 10,
                   .bcIcms = 10});
    InsereItemEfd(530801, {.matId = QStringLiteral("R8A"), .prven = 10, .bcIcms = 10, .aliq = 18});
    const QString pasta = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb"));
    for (const QString& r : QDir(pasta).entryList({QStringLiteral("rel*.htm")}))
        QFile::remove(QDir(pasta).filePath(r));
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(8, 2032));
    const QStringList paginas = QDir(pasta).entryList({QStringLiteral("rel*.htm")});
    ASSERT_EQ(paginas.size(), 1);
    QFile pagina(QDir(pasta).filePath(paginas.first()));
    ASSERT_TRUE(pagina.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(pagina.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("Nota ID: 530801, item")) &&
                texto.contains(QStringLiteral("R8A")) &&
                texto.contains(QStringLiteral("e Valor do ICMS = 0,00")))
        << texto.toStdString();
}

TEST_F(ArquivoSpedFiscal, IndustrialEscolheClasseUmaVezDesde2020) {
    InsereApuracaoEfd(6, 2032);
    ExecutaTeste(QStringLiteral("update config set pro_industrial='S'"));
    Roteiro().Cancela(
        TipoDialogo::EscolheOpcao,
        QStringLiteral("Escolha a classificação do estabelecimento industrial (registro 0002):"));
    EXPECT_FALSE(Gera(6, 2032));

    Roteiro().Responde(TipoDialogo::EscolheOpcao, {.confirmado = true, .opcao = 3});
    Roteiro().EsperaMensagem(QStringLiteral("Opção escolhida: 02"));
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(6, 2032));
    EXPECT_EQ(CamposDaLinha(Linhas()[0]).last(), QStringLiteral("0"));
    EXPECT_EQ(Linhas()[2], QStringLiteral("|0002|02|"));
    EXPECT_EQ(ValorTeste(QStringLiteral("select pro_class_contrib_ipi from config")).toString().trimmed(),
              QStringLiteral("02"));
    ASSERT_EQ(Roteiro().Mostrados().front().opcoes.size(), 10);
    EXPECT_EQ(Roteiro().Mostrados().front().opcoes[8],
              QStringLiteral("08 Equiparado a industrial - Não enquadrado nos códigos 05, 06 ou 07"));

    Roteiro().Limpa();
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(6, 2032));
    EXPECT_EQ(Linhas()[2], QStringLiteral("|0002|02|"));
}

// The class chosen while another workstation stored one: the other's stays, this run is told and ends
// without a file, and the next run takes the stored class without asking.
TEST_F(ArquivoSpedFiscal, ClasseDoIpiEscolhidaEmOutraEstacaoNaoESobrescrita) {
    InsereApuracaoEfd(6, 2032);
    ExecutaTeste(QStringLiteral("update config set pro_industrial='S'"));
    SegundaEstacao outra;
    Roteiro().Responde(
        TipoDialogo::EscolheOpcao, {.confirmado = true, .opcao = 3},
        QStringLiteral("Escolha a classificação do estabelecimento industrial (registro 0002):"));
    Roteiro().Durante([&outra] {
        outra.Faz([] { Bdfb->ExecSQL(QStringLiteral("update config set pro_class_contrib_ipi=\"05\"")); });
    });
    Roteiro().EsperaMensagem(
        QStringLiteral("O enquadramento do IPI da empresa foi definido em outra estação"));
    EXPECT_FALSE(Gera(6, 2032));
    EXPECT_EQ(ValorTeste(QStringLiteral("select pro_class_contrib_ipi from config")).toString().trimmed(),
              QStringLiteral("05"));

    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(6, 2032));
    EXPECT_EQ(Linhas()[2], QStringLiteral("|0002|05|"));
}

TEST_F(ArquivoSpedFiscal, IndustrialAntesDe2020SemRegistro0002) {
    InsereApuracaoEfd(11, 2015);
    ExecutaTeste(QStringLiteral("update config set pro_industrial='S'"));
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(11, 2015));
    EXPECT_TRUE(LinhasDoRegistro(Linhas(), QStringLiteral("0002")).isEmpty());
    EXPECT_EQ(CamposDaLinha(Linhas()[0]).mid(0, 1), QStringList({"009"}));
}

// The writers of the other blocks run in the run's order and their lines land in file order.
TEST_F(ArquivoSpedFiscal, BlocosDosOutrosEscritoresNaOrdemDoArquivo) {
    // Put back even when an assertion stops the test.
    struct Restaura {
        EtapasSpedFiscal antigas = EtapasFormSpedFiscal();
        ~Restaura() { EtapasFormSpedFiscal() = antigas; }
    } restaura;
    QStringList chamadas;
    const auto etapa = [&chamadas](const QString& nome, QStringList ExecucaoSpedFiscal::*lista,
                                   const QStringList& linhas) {
        return [&chamadas, nome, lista, linhas](ExecucaoSpedFiscal& e) {
            chamadas << nome;
            if (lista) e.*lista << linhas;
        };
    };
    EtapasSpedFiscal& etapas = EtapasFormSpedFiscal();
    etapas.BlocoD = etapa("D", &ExecucaoSpedFiscal::blocoD, {"|D100|x|"});
    etapas.Inventario = etapa("H", &ExecucaoSpedFiscal::inventario, {"|H010|x|"});
    etapas.BlocoC400 = etapa("C400", &ExecucaoSpedFiscal::blocoC, {"|C400|x|"});
    etapas.BlocoK = etapa("K", &ExecucaoSpedFiscal::blocoK, {"|K001|1|"});
    etapas.BlocoB = etapa("B", &ExecucaoSpedFiscal::arquivo, {"|B001|1|", "|B990|2|"});
    etapas.BlocoE = etapa("E", &ExecucaoSpedFiscal::blocoE, {"|E001|0|", "|E990|2|"});
    etapas.BlocosGHK1 = [&chamadas](ExecucaoSpedFiscal& e) {
        chamadas << QStringLiteral("GHK1");
        e.arquivo << e.inventario << e.blocoK;
    };
    InsereApuracaoEfd(9, 2032);
    InsereApuracaoEfd(2, 2033);
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(9, 2032));
    EXPECT_EQ(chamadas, QStringList({"D", "C400", "K", "B", "E", "GHK1"}));
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    chamadas.clear();
    ASSERT_TRUE(Gera(2, 2033));
    EXPECT_EQ(chamadas, QStringList({"D", "H", "C400", "K", "B", "E", "GHK1"}));
    const QStringList linhas = Linhas();
    const qsizetype b = linhas.indexOf(QStringLiteral("|B001|1|"));
    ASSERT_GT(b, 0);
    EXPECT_EQ(RegistroDaLinha(linhas[b - 1]), QStringLiteral("0990"));
    EXPECT_EQ(linhas.mid(b + 1, 12),
              QStringList({"|B990|2|", "|C001|0|", "|C400|x|", "|C990|3|", "|D001|0|", "|D100|x|", "|D990|3|",
                           "|E001|0|", "|E990|2|", "|H010|x|", "|K001|1|", "|9001|0|"}));
    ConfereBloco9(linhas);
}

TEST(LeiauteSpedFiscal, VersaoPorFimDoPeriodo) {
    const std::pair<QDate, const char*> casos[] = {
        {QDate(2008, 12, 31), "001"},
        {QDate(2009, 1, 31), "002"},
        {QDate(2012, 6, 30), "005"},
        {QDate(2012, 7, 31), "006"},
        {QDate(2017, 1, 31), "011"},
        {QDate(2023, 12, 31), "017"},
        {QDate(2024, 1, 31), "018"},
        // the boundary days of the layouts of 2025 and 2026
        {QDate(2024, 12, 31), "018"},
        {QDate(2025, 1, 1), "019"},
        {QDate(2025, 1, 31), "019"},
        {QDate(2025, 12, 31), "019"},
        {QDate(2026, 1, 1), "020"},
        {QDate(2026, 1, 31), "020"},
        {QDate(2031, 5, 31), "020"},
    };
    for (const auto& [fim, versao] : casos)
        EXPECT_EQ(VersaoLeiauteSpedFiscal(fim), QLatin1String(versao)) << fim.toString().toStdString();
}

TEST(LeiauteSpedFiscal, PerfilAParaEmpresasDaRegraEmTresEstados) {
    const InterruptorTeste regra(InterruptorPerfilASpedFiscal, QStringLiteral("98765432"));
    const QString daRegra = QStringLiteral("98765432000110"), outra = QStringLiteral("11222333000181");
    EXPECT_EQ(PerfilSpedFiscal(QDate(2023, 1, 31), daRegra, QStringLiteral("SP")), QStringLiteral("A"));
    EXPECT_EQ(PerfilSpedFiscal(QDate(2024, 3, 31), daRegra, QStringLiteral("BA")), QStringLiteral("A"));
    EXPECT_EQ(PerfilSpedFiscal(QDate(2023, 1, 31), daRegra, QStringLiteral("RJ")), QStringLiteral("B"));
    EXPECT_EQ(PerfilSpedFiscal(QDate(2022, 12, 31), daRegra, QStringLiteral("SP")), QStringLiteral("B"));
    EXPECT_EQ(PerfilSpedFiscal(QDate(2023, 1, 31), outra, QStringLiteral("SP")), QStringLiteral("B"));
}

} // namespace

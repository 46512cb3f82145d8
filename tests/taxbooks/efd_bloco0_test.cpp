#include "core/varglobal.h"
#include "taxbooks/efd_blocos.h"
#include "taxbooks/efd_linhas.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/taxbooks/banco_livros.h"

#include "tests/taxbooks/impressao_qt.h"

#include <gtest/gtest.h>

namespace {

class Bloco0Cadastros : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        Roteiro().Limpa();
        ufAntes_ = UFEmpresa;
        UFEmpresa = QStringLiteral("BA");
    }
    void TearDown() override {
        UFEmpresa = ufAntes_;
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    QString ufAntes_;
};

TEST_F(Bloco0Cadastros, ParticipantesNaOrdemDaColecaoComDocumentosPorTipo) {
    InsereCidade(3550308, QStringLiteral("SP"), QStringLiteral("SAO PAULO"));
    InsereCidade(9999901, QStringLiteral("EX"), QStringLiteral("BUENOS AIRES"));
    InsereParticipante({.id = 10101,
                        .nome = QStringLiteral("Indústria | Ltda"),
                        .documento = QStringLiteral("12345678000195"),
                        .ie = QStringLiteral("123.456.789-11"),
                        .cidade = QStringLiteral(" São Paulo "),
                        .endereco = QStringLiteral("Rua º Um|Dois"),
                        .numero = QStringLiteral("12"),
                        .complemento = QStringLiteral("Sala 1"),
                        .bairro = QStringLiteral("Centro")});
    InsereParticipante({.id = 10102,
                        .nome = QStringLiteral("Importadora Argentina"),
                        .documento = QStringLiteral("30712345678"),
                        .ie = QStringLiteral("999"),
                        .uf = QStringLiteral("EX"),
                        .cidade = QStringLiteral("Buenos Aires"),
                        .pais = QStringLiteral("639")});
    InsereParticipante({.id = 10103,
                        .nome = QStringLiteral("  José da Silva  "),
                        .pfpj = QStringLiteral("F"),
                        .documento = QStringLiteral("12345678909"),
                        .ie = QStringLiteral("123"),
                        .cidade = QStringLiteral("Cidade Nenhuma"),
                        .endereco = QStringLiteral(" | ")});
    InsereParticipante({.id = 10104,
                        .nome = QStringLiteral("Comércio Isento"),
                        .documento = QStringLiteral("11222333000181"),
                        .ie = QStringLiteral("isento"),
                        .endereco = QString(60, u'A') + QStringLiteral("BCD")});

    QStringList participantes{QStringLiteral("10103"), QStringLiteral("10101"), QStringLiteral("10102"),
                              QStringLiteral("10104")};
    QStringList itens, unidades, naturezas, textos, servicos, contas;
    GeraBloco0Cadastros(QStringLiteral("7"), participantes, itens, unidades, naturezas, textos, servicos,
                        contas, QDate(2024, 1, 31));

    const auto linha = [](const QStringList& campos) { return LinhaSped(QStringLiteral("0150"), campos); };
    EXPECT_EQ(
        participantes,
        QStringList({
            // a person registered for ICMS (a rural producer) states the IE as a company does (Guia
            // Prático EFD ICMS/IPI, 0150 field 07); it was dropped for a CPF
            linha({"10103", "José da Silva", "1058", "", "12345678909", "123", "", "", ".", "", "", ""}),
            linha({"10101", "Indústria   Ltda", "1058", "12345678000195", "", "12345678911", "3550308", "",
                   "Rua   Um Dois", "12", "Sala 1", "Centro"}),
            linha({"10102", "Importadora Argentina", "639", "", "", "", "9999901", "", "RUA UM", "", "", ""}),
            linha({"10104", "Comércio Isento", "1058", "11222333000181", "", "", "3550308", "",
                   QString(60, u'A'), "", "", ""}),
        }));
    EXPECT_TRUE(unidades.isEmpty());
}

TEST_F(Bloco0Cadastros, ParticipanteSemCadastroAvisadoEFicaForaDoArquivo) {
    InsereParticipante({.id = 10201, .nome = QStringLiteral("Cadastrado")});
    Roteiro().EsperaMensagem(QStringLiteral("Participante não cadastrado: 10299"));
    QStringList participantes{QStringLiteral("10299"), QStringLiteral("10201")};
    QStringList itens, unidades, naturezas, textos, servicos, contas;
    GeraBloco0Cadastros(QStringLiteral("9"), participantes, itens, unidades, naturezas, textos, servicos,
                        contas, QDate(2024, 1, 31));
    ASSERT_EQ(participantes.size(), 1);
    EXPECT_TRUE(participantes[0].startsWith(u"|0150|10201|Cadastrado|"));
}

TEST_F(Bloco0Cadastros, ItensEUnidadesComItemFixoSemItem) {
    InsereUnidade(QStringLiteral("UT1"), QStringLiteral("UNIDADE TESTE"));
    InsereMaterialSped(10301, QStringLiteral("PRD-A"), QStringLiteral("Placa | mãe"), QStringLiteral("ut1"),
                       QStringLiteral("8471.30.12"), QString());
    InsereMaterialSped(10302, QStringLiteral("PRD-B"), QStringLiteral("Cabo"), QStringLiteral("UT1 "),
                       QStringLiteral("9999.99.99"), QStringLiteral("4"));
    InsereMaterialSped(10303, QStringLiteral("PRD-C"), QStringLiteral("Fora da lista"), QStringLiteral("XX"),
                       QStringLiteral("1"), QStringLiteral("2"));

    // Codes as the notes collected them: case differs from the registry.
    QStringList itens{QStringLiteral("prd-b"), QStringLiteral("SEMITEM"), QStringLiteral("PRD-A")};
    QStringList participantes, unidades, naturezas, textos, servicos, contas;
    GeraBloco0Cadastros(QStringLiteral("7"), participantes, itens, unidades, naturezas, textos, servicos,
                        contas, QDate(2024, 1, 31));

    EXPECT_EQ(itens, QStringList({
                         // no NCM, no genre: table 4.2.1 has no "99"
                         QStringLiteral("|0200|PRD-B|Cabo|||UT1|07|||||19||"),
                         QStringLiteral("|0200|SEMITEM|SEM ITEM|||UN|99|||00||19||"),
                         QStringLiteral("|0200|PRD-A|Placa   mãe|||UT1|01|84713012||84||12||"),
                     }));
    EXPECT_EQ(unidades,
              QStringList({QStringLiteral("|0190|UT1|UNIDADE TESTE|"), QStringLiteral("|0190|UN|UNIDADE|")}));
}

// ALIQ_ICMS of 0200 is the company's own state's internal rate for the product on the month's last day,
// with its decimals, from the tax rules: Bahia's 18, 19 and 20,5 by date.
TEST_F(Bloco0Cadastros, AliquotaInternaDoEstadoDaEmpresaPelaData) {
    InsereUnidade(QStringLiteral("UT2"), QStringLiteral("UNIDADE BAHIA"));
    InsereMaterialSped(10311, QStringLiteral("PRD-BA"), QStringLiteral("Mesa"), QStringLiteral("UT2"),
                       QStringLiteral("9403.30.00"), QStringLiteral("0"));
    const QString uf = UFEmpresa;
    UFEmpresa = QStringLiteral("BA");
    const struct {
        QDate fim;
        const char* aliquota;
    } casos[] = {{QDate(2023, 2, 28), "18"}, {QDate(2023, 6, 30), "19"}, {QDate(2024, 3, 31), "20,5"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fim.toString(Qt::ISODate).toStdString());
        QStringList itens{QStringLiteral("PRD-BA"), QStringLiteral("SEMITEM")};
        QStringList participantes, unidades, naturezas, textos, servicos, contas;
        GeraBloco0Cadastros(QStringLiteral("7"), participantes, itens, unidades, naturezas, textos, servicos,
                            contas, c.fim);
        ASSERT_EQ(itens.size(), 2);
        for (const QString& l : itens)
            EXPECT_EQ(l.split(u'|').value(12), QLatin1String(c.aliquota)) << l.toStdString();
    }
    UFEmpresa = uf;
}

// Each kind of the product registry is the TIPO_ITEM the Guia Prático EFD ICMS/IPI (0200 field 07) defines
// for it: MATÉRIA-PRIMA 01; MATERIAL REVENDA 00; KIT SEMI-DESMONTADO 01 (parts that make up the product by
// assembly, "a mercadoria que componha, física e/ou quimicamente, um produto ... e que não seja oriunda do
// processo produtivo"); PRODUTO INDUSTRIALIZADO 04; MATERIAL CONSUMO 07; EMBALAGEM 02; ATIVO IMOBILIZADO
// 08; AUXILIAR DE PRODUÇÃO 06 ("aquele que, embora não se integrando ao novo produto, for consumido no
// processo de industrialização"), never 05, the by-product the process itself gives off; MATERIAL EM
// COMODATO, lent goods of no kind of the table, and an unknown kind 99.
TEST_F(Bloco0Cadastros, TiposDeItemPorTipoDoProduto) {
    const char* esperados[] = {"01", "00", "01", "04", "07", "02", "08", "06", "99", "99"};
    // Its own description: another test names its unit PECA, and a description names one unit.
    InsereUnidade(QStringLiteral("UT4"), QStringLiteral("PECA UT4"));
    QStringList itens;
    for (int t = 0; t < 10; ++t) {
        const QString id = QStringLiteral("TIPO-%1").arg(t);
        InsereMaterialSped(10400 + t, id, id, QStringLiteral("UT4"), QStringLiteral("12345678"),
                           t == 9 ? QStringLiteral("X") : QString::number(t));
        itens << id;
    }
    QStringList participantes, unidades, naturezas, textos, servicos, contas;
    GeraBloco0Cadastros(QStringLiteral("9"), participantes, itens, unidades, naturezas, textos, servicos,
                        contas, QDate(2024, 1, 31));
    ASSERT_EQ(itens.size(), 10);
    for (int t = 0; t < 10; ++t)
        EXPECT_EQ(itens[t].split(u'|')[7], QLatin1String(esperados[t])) << itens[t].toStdString();
}

TEST_F(Bloco0Cadastros, UnidadeSemNomeAvisadaProdutoSemCadastroFicaFora) {
    InsereMaterialSped(10501, QStringLiteral("PRD-SEMUN"), QStringLiteral("Sem unidade"),
                       QStringLiteral("zz9"), QString(), QString());
    Roteiro().EsperaMensagem(QStringLiteral("Unidade de medida não cadastrada: PRD-SEMUN -> ZZ9"));
    Roteiro().EsperaMensagem(QStringLiteral("Produto não cadastrado: PRD-NENHUM"));
    QStringList itens{QStringLiteral("PRD-NENHUM"), QStringLiteral("PRD-SEMUN")};
    QStringList participantes, unidades, naturezas, textos, servicos, contas;
    GeraBloco0Cadastros(QStringLiteral("9"), participantes, itens, unidades, naturezas, textos, servicos,
                        contas, QDate(2024, 1, 31));
    EXPECT_EQ(itens, QStringList({QStringLiteral("|0200|PRD-SEMUN|Sem unidade|||ZZ9|01|||||19|")}));
    // DESCR is obligatory: the unit's own code stands for its missing name.
    EXPECT_EQ(unidades, QStringList({QStringLiteral("|0190|ZZ9|ZZ9|")}));
}

struct CasoCest {
    const char* op;
    QDate fim;
    bool cest;
    const char* aliquota; // the state's internal rate on that date
};

TEST_F(Bloco0Cadastros, CampoCestSoNoSpedFiscalDe2017EmDiante) {
    InsereUnidade(QStringLiteral("UT6"), QStringLiteral("CAIXA"));
    InsereMaterialSped(10601, QStringLiteral("PRD-CEST"), QStringLiteral("Caixa"), QStringLiteral("UT6"),
                       QStringLiteral("48191000"), QStringLiteral("0"));
    ExecutaTeste(QStringLiteral("update materiais set mat_cest='2806300' where mat_id='PRD-CEST'"));
    InsereServicoSped(QStringLiteral("SRV-CEST"), QStringLiteral("Manutenção"));
    const CasoCest casos[] = {
        {"7", QDate(2016, 12, 31), false, "18"},
        {"7", QDate(2017, 1, 31), true, "18"},
        {"9", QDate(2017, 1, 31), false, "18"},
        {"1", QDate(2024, 1, 31), false, "19"},
    };
    for (const CasoCest& c : casos) {
        QStringList itens{QStringLiteral("PRD-CEST"), QStringLiteral("ALUGUEL")};
        QStringList servicos{QStringLiteral("SRV-CEST")};
        QStringList participantes, unidades, naturezas, textos, contas;
        GeraBloco0Cadastros(QLatin1String(c.op), participantes, itens, unidades, naturezas, textos, servicos,
                            contas, c.fim);
        const QString fimCest = c.cest ? QStringLiteral("|") : QString();
        // Guia Prático EFD ICMS/IPI, 0200 field 13 CEST: the product's own (it went empty whatever the
        // product was)
        const QString cestDoProduto = c.cest ? QStringLiteral("2806300|") : QString();
        EXPECT_EQ(
            itens,
            QStringList({QStringLiteral("|0200|PRD-CEST|Caixa|||UT6|01|48191000||48||%1|").arg(c.aliquota) +
                             cestDoProduto,
                         QStringLiteral("|0200|ALUGUEL|ALUGUEL|||UN|99|||00||0|") + fimCest}))
            << c.op;
        EXPECT_EQ(servicos,
                  QStringList({QStringLiteral("|0200|SRV-CEST|Manutenção|||UN|09|||00||0|") + fimCest}));
        EXPECT_EQ(unidades,
                  QStringList({QStringLiteral("|0190|UT6|CAIXA|"), QStringLiteral("|0190|UN|UNIDADE|")}));
    }
}

// A bar or a line break typed into the accountant's data would shift every later field of 0100.
TEST_F(Bloco0Cadastros, ContabilistaComBarraNaoDeslocaOsCampos) {
    ExecutaTeste(QStringLiteral("delete from contador"));
    ExecutaTeste(QStringLiteral(
        "insert into contador(nome,cpf,crc,cnpj,cep,endereco,numero,complemento,bairro,fone,fax,email,"
        "cod_municipio) values(' Contador|Tres ','12345678909','SP|9','','01001000','Rua '||ascii_char(10)||"
        "'C','5','Sala|1','Se','1122223333','','c@c.com','3550308')"));
    QStringList arquivo;
    ASSERT_TRUE(LinhaContabilistaSped(arquivo));
    ASSERT_EQ(arquivo.size(), 1);
    EXPECT_EQ(arquivo[0], QStringLiteral("|0100|Contador Tres|12345678909|SP 9||01001000|Rua  C|5|Sala 1|Se|"
                                         "1122223333||c@c.com|3550308|"));
    ExecutaTeste(QStringLiteral("delete from contador"));
}

// FONE and FAX of 0005 and 0100 hold 11 characters: the DDD and the number in digits, a country code
// typed in front dropped; a formatted phone of more characters was refused by the validator.
TEST_F(Bloco0Cadastros, TelefoneSoDigitosAteOnze) {
    const struct {
        const char* digitado;
        const char* escrito;
    } casos[] = {{"(11)33334444", "1133334444"},
                 {"+55 (11) 92222-3333", "11922223333"},
                 {"011 2222 3333", "01122223333"},
                 {"", ""}};
    for (const auto& c : casos)
        EXPECT_EQ(TelefoneSped(QString::fromUtf8(c.digitado)), QLatin1String(c.escrito)) << c.digitado;

    ExecutaTeste(QStringLiteral("delete from contador"));
    ExecutaTeste(QStringLiteral("insert into contador(nome,cpf,fone,fax,cod_municipio) values('Contador',"
                                "'12345678909','2222-3333','(11)33334','3550308')"));
    QStringList arquivo;
    ASSERT_TRUE(LinhaContabilistaSped(arquivo));
    EXPECT_EQ(arquivo.value(0),
              QStringLiteral("|0100|Contador|12345678909||||||||22223333|1133334||3550308|"));
    ExecutaTeste(QStringLiteral("delete from contador"));
}

TEST_F(Bloco0Cadastros, NaturezasTextosServicosEContas) {
    InsereServicoSped(QStringLiteral("SRV-701"), QStringLiteral("Serviço | técnico"));
    InsereContaSped(10701, QStringLiteral("3.01.01"), QStringLiteral("Receita de vendas "));
    InsereContaSped(10702, QStringLiteral("3.01.02"), QStringLiteral("Outra"));
    Roteiro().EsperaMensagem(QStringLiteral("Serviço não cadastrado: SRV-799"));
    Roteiro().EsperaMensagem(QStringLiteral("Conta contábil não cadastrada: 9.99"));

    QStringList naturezas, textos;
    EXPECT_EQ(AdicionaColecao(naturezas, QStringLiteral(" VENDA DE MERCADORIA ")), 1);
    EXPECT_EQ(AdicionaColecao(naturezas, QStringLiteral("Devolução|compra")), 2);
    EXPECT_EQ(AdicionaColecao(textos, QStringLiteral("Nota de produtor nº 12 | série 1")), 1);
    QStringList servicos{QStringLiteral("SRV-799"), QStringLiteral("SRV-701")};
    QStringList contas{QStringLiteral("9.99"), QStringLiteral("3.01.01")};
    QStringList participantes, itens, unidades;
    GeraBloco0Cadastros(QStringLiteral("9"), participantes, itens, unidades, naturezas, textos, servicos,
                        contas, QDate(2024, 1, 31));

    EXPECT_EQ(naturezas, QStringList({QStringLiteral("|0400|1|VENDA DE MERCADORIA|"),
                                      QStringLiteral("|0400|2|Devolução compra|")}));
    EXPECT_EQ(textos, QStringList({QStringLiteral("|0450|1|Nota de produtor n  12   série 1|")}));
    // A service is of TIPO_ITEM 09 "Serviços" and genre 00 "Serviço" (register 0200, table 4.2.1), not 99.
    EXPECT_EQ(servicos, QStringList({QStringLiteral("|0200|SRV-701|Serviço   técnico|||UN|09|||00||0|")}));
    EXPECT_EQ(unidades, QStringList({QStringLiteral("|0190|UN|UNIDADE|")}));
    EXPECT_EQ(
        contas,
        QStringList({QStringLiteral("|0500|15012023|01|A|5|3.01.01|RECEITA DE VENDAS||12345678000199|")}));
}

} // namespace

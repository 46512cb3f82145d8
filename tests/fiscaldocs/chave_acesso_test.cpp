#include "core/numerosdatas.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/support/banco_teste.h"

#include <functional>

namespace {

TEST(ChaveAcesso, DigitosVerificadoresConhecidos) {
    struct Caso {
        const char* digitos43;
        int dv;
    };
    const Caso casos[] = {
        {"2924030000000000000055001000000124100000456", 8},
        {"2924030000000000000055001000000125100000456", 5},
        {"2924030000000000000055001000000127100000456", 0},
        {"2924030000000000000055001000000123100000456", 0},
    };
    for (const Caso& c : casos) {
        const QString chave = QString::fromLatin1(c.digitos43);
        EXPECT_EQ(DigitoChaveAcesso(chave), c.dv) << c.digitos43;
        EXPECT_TRUE(TModNotaClass::Valida_Chave_Acesso_CTE(chave + QString::number(c.dv)));
        EXPECT_FALSE(TModNotaClass::Valida_Chave_Acesso_CTE(chave + QString::number((c.dv + 1) % 10)));
    }
    EXPECT_THROW(DigitoChaveAcesso(QStringLiteral("29240300000000000000550010000001241000004X6")),
                 ErroConversao);
}

TEST(ChaveAcesso, ConferenciaRecusaTamanhoErradoELetras) {
    const QString valida = QStringLiteral("29240300000000000000550010000001241000004568");
    EXPECT_TRUE(TModNotaClass::Valida_Chave_Acesso_CTE(valida));
    EXPECT_FALSE(TModNotaClass::Valida_Chave_Acesso_CTE(valida.left(43)));
    EXPECT_FALSE(TModNotaClass::Valida_Chave_Acesso_CTE(valida + u'0'));
    EXPECT_FALSE(TModNotaClass::Valida_Chave_Acesso_CTE(u' ' + valida.left(43)));
    EXPECT_FALSE(TModNotaClass::Valida_Chave_Acesso_CTE(
        QStringLiteral("2924030000000000000055001000000124100000456A")));
}

DadosChaveNFe Base() {
    DadosChaveNFe d;
    d.uf = QStringLiteral("BA");
    d.cnpj = QStringLiteral("00000000000000");
    d.dh = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    d.numero = 124;
    d.modelo = QStringLiteral("55");
    d.serie = 1;
    d.notId = 456;
    d.versao = QStringLiteral("4");
    return d;
}

TEST(ChaveAcesso, MontagemPorCampos) {
    // each case: what changes in the note, and the digits of the key expected from position `inicio`
    struct Caso {
        const char* nome;
        std::function<void(DadosChaveNFe&)> ajusta;
        int inicio;
        const char* trecho;
    };
    const Caso casos[] = {
        {"normal", [](DadosChaveNFe&) {}, 0, "29240300000000000000550010000001241000004568"},
        {"emissao posterior", [](DadosChaveNFe& d) { d.dhEmi = QDateTime(QDate(2024, 4, 1), QTime(0, 0)); },
         0, "29240400000000000000550010000001241000004561"},
        {"modelo vazio", [](DadosChaveNFe& d) { d.modelo = QStringLiteral(" "); }, 20, "55"},
        {"serie 900",
         [](DadosChaveNFe& d) {
             d.serie = 900;
             d.contingencia = QStringLiteral("S");
         },
         22, "9000000001243"},
        {"nfce offline",
         [](DadosChaveNFe& d) {
             d.modelo = QStringLiteral("65");
             d.contingencia = QStringLiteral("S");
         },
         34, "9"},
        {"svc ba", [](DadosChaveNFe& d) { d.contingencia = QStringLiteral("S"); }, 34, "7"},
        {"svc sp",
         [](DadosChaveNFe& d) {
             d.uf = QStringLiteral("SP");
             d.contingencia = QStringLiteral("S");
         },
         34, "6"},
        {"primeiro leiaute", [](DadosChaveNFe& d) { d.versao.clear(); }, 34, "000000456"},
        {"not_id longo", [](DadosChaveNFe& d) { d.notId = 123456789; }, 35, "23456789"},
    };
    for (const Caso& c : casos) {
        DadosChaveNFe d = Base();
        c.ajusta(d);
        // the contingency service follows the company's state
        UFEmpresa = d.uf;
        int dv = -1;
        const QString chave = MontaChaveAcesso(d, dv, false);
        ASSERT_EQ(chave.size(), 44) << c.nome;
        EXPECT_EQ(dv, chave.right(1).toInt()) << c.nome;
        EXPECT_TRUE(TModNotaClass::Valida_Chave_Acesso_CTE(chave)) << c.nome;
        const QString trecho = QString::fromLatin1(c.trecho);
        EXPECT_EQ(chave.mid(c.inicio, trecho.size()), trecho) << c.nome;
    }
}

TEST(ChaveAcesso, FormaDeExibicaoEImportadas) {
    UFEmpresa = QStringLiteral("BA");
    DadosChaveNFe d = Base();
    int dv = 0;
    const QString formatada = MontaChaveAcesso(d, dv, true);
    EXPECT_EQ(formatada, QStringLiteral("2924 0300 0000 0000 0000 5500 1000 0001 2410 0000 4568"));
    EXPECT_EQ(formatada.size(), 54);

    DadosChaveNFe importada;
    importada.importado = QStringLiteral("S");
    importada.chaveGuardada = QStringLiteral("29240300000000000000550010000001241000004561");
    EXPECT_EQ(MontaChaveAcesso(importada, dv, false),
              QStringLiteral("29240300000000000000550010000001241000004568"));
    EXPECT_EQ(dv, 8);
    importada.chaveGuardada = QStringLiteral("2924");
    EXPECT_THROW(MontaChaveAcesso(importada, dv, false), ErroConversao);
}

class ChaveDaNota : public BancoNFe {};

TEST_F(ChaveDaNota, LidaDaLinhaDaNota) {
    CNPJEmpresa = QStringLiteral("00000000000000");
    Nota(456, "NOT_NUM,NOT_SERIE,NOT_MODELO,NOT_NFE_VERSAO", "124,1,'55','4'");
    int dv = -1;
    EXPECT_EQ(TModNotaClass::Chave_Acesso_NFE(456, dv, false),
              QStringLiteral("29240300000000000000550010000001241000004568"));
    EXPECT_EQ(dv, 8);
    ExecutaTeste("update NOTAS set NOT_DH_EMI='2024-04-01 08:00:00',NOT_CONTINGENCIA='S' where NOT_ID=456");
    const QString chave = TModNotaClass::Chave_Acesso_NFE(456, dv, true);
    EXPECT_EQ(chave.left(9), QStringLiteral("2924 0400"));
    EXPECT_EQ(chave.mid(42, 1), QStringLiteral("7"));
}

} // namespace

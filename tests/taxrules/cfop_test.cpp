// The CFOP of an operation, of an item, and their texts.
#include "taxrules/cfop.h"

#include "core/varglobal.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/taxrules/cfop_apoio.h"

#include <QDate>

#include <set>
#include <tuple>

namespace {

const QString ErroGrave = QStringLiteral("Erro Grave. Contate o Fabricante deste Software.");

// One row of the operation table; 0 where the place has no CFOP. The flag keeps the code as it is.
struct LinhaOperacao {
    int CT;
    char flag;
    int interno, interestadual, exterior;
    const char* nome;
    const char* nomeExterior;
    const char* rotulo;
};

const LinhaOperacao operacoes[] = {
    {101, 'S', 1101, 2101, 3101, "COMPRAS", "IMPORTACAO", "Compra para Industrialização"},
    {102, 'S', 1102, 2102, 3102, "COMPRAS", "IMPORTACAO", "Compra para Comercialização"},
    {103, 'S', 1151, 2151, 0, "TRANSFERENCIA", nullptr, "Transferência para Industrialização"},
    {104, 'S', 1152, 2152, 0, "TRANSFERENCIA", nullptr, "Transferência para Comercialização"},
    {105, 'S', 1915, 2915, 0, "REMESSA PARA CONSERTO", nullptr, "Recebimento para Conserto"},
    {106, 'S', 1916, 2916, 3949, "DEVOLUCAO REMESSA CONSERTO", nullptr, "Retorno de Envio para Conserto"},
    {107, 'S', 1201, 2201, 3201, "DEVOLUCAO VENDA", nullptr, "Retorno Venda Produção Estabelecimento"},
    {108, 'N', 1202, 2202, 3202, "DEVOLUCAO VENDA", nullptr, "Retorno Venda de Mercadoria de Terceiros"},
    {109, 'S', 1913, 2913, 0, "RETORNO DEMONSTRACAO", nullptr, "Retorno de Envio para Demonstração"},
    {110, 'S', 1914, 2914, 0, "RETORNO EXPOSICAO", nullptr, "Retorno de Envio para Exposição"},
    {111, 'A', 1200, 2200, 3200, "DEVOLUCAO VENDA", nullptr, "Retorno Venda "},
    {112, 'S', 1918, 2918, 0, "RETORNO CONSIGNACAO", nullptr, "Retorno de Envio em Consignação"},
    {113, 'S', 1912, 2912, 0, "DEMONSTRACAO", nullptr, "Recebimento para Demonstração"},
    {114, 'S', 1902, 2902, 0, "RETORNO INDUSTRIALIZACAO", nullptr, "Retorno de Envio para Industrialização"},
    {115, 'S', 1949, 2949, 0, "RETORNO REMESSA TROCA", nullptr,
     "Retorno de Envio para Troca em Garantia de Venda"},
    {116, 'S', 1949, 2949, 3949, "RETORNO REMESSA TROCA", nullptr,
     "Retorno de Envio para Troca em Garantia de Compra"},
    {117, 'S', 1551, 2551, 3551, "COMPRA PARA ATIVO", nullptr, "Compra para Ativo Imobilizado"},
    {118, 'S', 1552, 2552, 0, "TRANSFERENCIA PARA ATIVO", nullptr, "Transferência para Ativo Imobilizado"},
    {119, 'S', 1949, 2949, 3949, "OUTRAS ENTRADAS", nullptr, "Outras Entradas"},
    {120, 'S', 1554, 2554, 0, "RETORNO DE LOCACAO", nullptr, "Retorno de Envio de Remessa para Locação"},
    {121, 'S', 1901, 2901, 0, "REMESSA INDUSTRIALIZACAO", nullptr, "Recebimento para Industrialização"},
    {122, 'S', 1556, 2556, 3556, "COMPRA PARA CONSUMO", nullptr, "Compra para Consumo"},
    {123, 'S', 1960, 2960, 3960, "ENTRADA CONTA E ORDEM", nullptr, "Entrada Conta Ordem"},
    {124, 'S', 1949, 2949, 3949, "RECEBIMENTO TROCA GARANTIA", nullptr, "Recebimento para Troca em Garantia"},
    {125, 'S', 1603, 2603, 0, "RESSARCIMENTO DE ICMS RETIDO", nullptr,
     "Ressarcimento de ICMS Retido por Substituição Tributária"},
    {201, 'S', 5101, 6101, 7101, "VENDA", "EXPORTACAO", "Venda Produção Estabelecimento"},
    {202, 'S', 5101, 6107, 7101, "VENDA", "EXPORTACAO", "Venda Produção Estabelecimento a não Contribuinte"},
    {203, 'N', 5102, 6102, 7102, "VENDA", "EXPORTACAO", "Venda de Mercadoria de Terceiros"},
    {204, 'N', 5102, 6108, 7102, "VENDA", "EXPORTACAO", "Venda Mercadoria Terceiros a não Contribuinte"},
    {205, 'S', 5151, 6151, 0, "TRANSFERENCIA", nullptr, "Transferência Produção Estabelecimento"},
    {206, 'N', 5152, 6152, 0, "TRANSFERENCIA", nullptr, "Transferência de Mercadoria de Terceiros"},
    {207, 'S', 5915, 6915, 7915, "REMESSA PARA CONSERTO", nullptr, "Envio para Conserto"},
    {208, 'S', 5949, 6949, 0, "REMESSA TROCA GARANTIA", nullptr, "Envio para Troca em Garantia de Venda"},
    {209, 'S', 5922, 6922, 0, "FATURAMENTO DE VENDA", nullptr,
     "Venda para Entrega Futura Produção Estabelecimento"},
    {210, 'S', 5922, 6922, 0, "FATURAMENTO DE VENDA", nullptr,
     "Venda para Entrega Futura Mercadorias de Terceiros"},
    {211, 'A', 5098, 6098, 0, "Remessa - entrega futura", nullptr, "Remessa de Venda para Entrega Futura"},
    {212, 'S', 5201, 6201, 7201, "DEVOLUCAO COMPRAS", nullptr, "Devolução de Compras para Industrialização"},
    {213, 'S', 5202, 6202, 7202, "DEVOLUCAO COMPRAS", nullptr, "Devolução de Compras para Comercialização"},
    {214, 'S', 5912, 6912, 0, "DEMONSTRACAO", nullptr, "Envio para Demonstração"},
    {215, 'S', 5914, 6914, 0, "REMESSA EXPOSICAO", nullptr, "Envio para Exposição"},
    {216, 'S', 5916, 6916, 0, "DEVOLUCAO REMESSA CONSERTO", nullptr,
     "Devolução de Recebimento para Conserto"},
    {217, 'A', 5100, 6100, 7100, "VENDA", "EXPORTACAO", "Venda / Revenda"},
    {218, 'A', 5150, 6150, 0, "TRANSFERENCIA", nullptr, "Transferência"},
    {219, 'S', 5922, 6922, 0, "FATURAMENTO DE VENDA", nullptr, "Venda para Entrega Futura"},
    {220, 'A', 5100, 6099, 7100, "VENDA", "EXPORTACAO", "Venda / Revenda"},
    {221, 'S', 5922, 6922, 0, "FATURAMENTO DE VENDA", nullptr, "Venda para Entrega Futura"},
    {222, 'S', 5922, 6922, 0, "FATURAMENTO DE VENDA", nullptr,
     "Venda para Entrega Futura Produção Estabelecimento"},
    {223, 'S', 5922, 6922, 0, "FATURAMENTO DE VENDA", nullptr,
     "Venda para Entrega Futura Mercadorias de Terceiros"},
    {224, 'S', 5917, 6917, 0, "CONSIGNACAO", nullptr, "Envio em Consignação"},
    {225, 'S', 0, 0, 0, "VENDA REMETIDA EM CONSIGNACAO", nullptr, "Tipo não Identificado"},
    {226, 'S', 0, 0, 0, "VENDA REMETIDA EM CONSIGNACAO", nullptr, "Tipo não Identificado"},
    {227, 'A', 5097, 6097, 0, "VENDA REMETIDA EM CONSIGNACAO", nullptr, "Tipo não Identificado"},
    {228, 'S', 0, 0, 0, "VENDA REMETIDA EM CONSIGNACAO", nullptr, "Tipo não Identificado"},
    {229, 'S', 0, 0, 0, "VENDA REMETIDA EM CONSIGNACAO", nullptr, "Tipo não Identificado"},
    {230, 'S', 0, 0, 0, "VENDA REMETIDA EM CONSIGNACAO", nullptr, "Tipo não Identificado"},
    {231, 'S', 5913, 6913, 0, "RETORNO DEMONSTRACAO", nullptr, "Devolução de Recebimento para Demonstração"},
    {232, 'S', 5901, 6901, 0, "REMESSA INDUSTRIALIZACAO", nullptr, "Envio para Industrialização"},
    {233, 'S', 5949, 6949, 7949, "OUTRAS SAIDAS", nullptr, "Outras Saídas"},
    {234, 'S', 5949, 6949, 7949, "REMESSA TROCA GARANTIA", nullptr, "Envio para Troca em Garantia de Compra"},
    {235, 'S', 5551, 6551, 0, "VENDA DE ATIVO", nullptr, "Tipo não Identificado"},
    {236, 'S', 5552, 6552, 0, "TRANSFERENCIA DE ATIVO", nullptr, "Tipo não Identificado"},
    {237, 'S', 5553, 6553, 7553, "DEVOLUCAO COMPRAS ATIVO", nullptr,
     "Devolução de Compra para Ativo Imobilizado"},
    {238, 'S', 5554, 6554, 0, "REMESSA PARA LOCACAO", nullptr, "Envio Remessa para Locação"},
    {239, 'S', 5902, 6902, 0, "RETORNO INDUSTRIALIZACAO", nullptr,
     "Devolução de Recebimento para Industrialização"},
    {240, 'S', 5949, 6949, 7949, "PRESTACAO DE SERVICOS", nullptr, "Prestação de Serviços"},
    {241, 'S', 5556, 6556, 7556, "DEVOLUCAO COMPRAS CONSUMO", nullptr, "Devolução de Compra para Consumo"},
    {242, 'S', 0, 0, 0, nullptr, nullptr, "Tipo não Identificado"},
    {243, 'S', 5960, 6960, 7960, "SAIDA CONTA E ORDEM", nullptr, "Saida Conta Ordem"},
    {244, 'S', 5949, 6949, 7949, "DEVOLUCAO TROCA GARANTIA", nullptr,
     "Devolução de Recebimento para Troca em Garantia"},
    {245, 'S', 5124, 6124, 0, "INDUSTRIALIZAÇÃO EFETUADA PARA OUTRA EMPRESA", nullptr,
     "Tipo não Identificado"},
};

class CfopOperacao : public BancoCfop {
protected:
    // acha_cfop expecting a refusal in words when `esperado` is 0, and never a stop of the program; the
    // code after the call.
    int Cfop(int CT, const QString& uf, QChar flag, int esperado, const QString& menu = {}) {
        if (esperado == 0) Roteiro().EsperaMensagem("não tem CFOP");
        const int cfop =
            TCfopClass::acha_cfop(CT, uf, flag, menu.isEmpty() ? "m" + QString::number(CT) : menu);
        EXPECT_EQ(cfop, esperado);
        EXPECT_EQ(paradas, 0);
        EXPECT_FALSE(Roteiro().Pendentes());
        return CT;
    }
};

TEST_F(CfopOperacao, CadaCodigoDaTabelaEmCadaLugar) {
    for (const LinhaOperacao& l : operacoes) {
        SCOPED_TRACE(l.CT);
        EXPECT_EQ(Cfop(l.CT, UFTeste, QChar(l.flag), l.interno), l.CT);
        EXPECT_EQ(Cfop(l.CT, "BA", QChar(l.flag), l.interestadual), l.CT);
        EXPECT_EQ(Cfop(l.CT, "EX", QChar(l.flag), l.exterior), l.CT);
    }
    EXPECT_TRUE(Roteiro().Mensagens().size() > 0);
}

TEST_F(CfopOperacao, CodigoForaDaTabelaRecusadoEmPalavras) {
    for (int CT : {0, 100, 126, 200, 246, 999}) {
        SCOPED_TRACE(CT);
        Cfop(CT, UFTeste, 'S', 0);
    }
}

TEST_F(CfopOperacao, CodigoReescritoPeloFlagDeProducao) {
    struct Caso {
        int CT;
        char flag;
        int CTfinal;
        int cfop;
    };
    const Caso casos[] = {
        {201, 'A', 217, 5100}, {201, 'N', 203, 5102}, {201, 'S', 201, 5101}, {203, 'S', 201, 5101},
        {217, 'S', 201, 5101}, {217, 'N', 203, 5102}, {203, 'A', 217, 5100}, {202, 'A', 220, 5100},
        {204, 'S', 202, 5101}, {220, 'N', 204, 5102}, {107, 'N', 108, 1202}, {111, 'N', 108, 1202},
        {108, 'A', 111, 1200}, {107, 'A', 111, 1200}, {108, 'S', 107, 1201}, {111, 'S', 107, 1201},
        {205, 'N', 206, 5152}, {218, 'N', 206, 5152}, {205, 'A', 218, 5150}, {206, 'A', 218, 5150},
        {206, 'S', 205, 5151}, {218, 'S', 205, 5151}, {201, ' ', 203, 5102}, {201, '\0', 203, 5102},
        {201, 'X', 201, 5101}, {102, 'A', 102, 1102},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1 %2").arg(c.CT).arg(c.flag).toStdString());
        EXPECT_EQ(Cfop(c.CT, UFTeste, QChar(c.flag), c.cfop), c.CTfinal);
    }
}

TEST_F(CfopOperacao, EmpresaNaoIndustrialLeTodoFlagComoN) {
    Industrial("N");
    for (char flag : {'A', 'S', 'N'}) {
        SCOPED_TRACE(flag);
        EXPECT_EQ(Cfop(201, UFTeste, QChar(flag), 5102), 203);
        EXPECT_EQ(Cfop(211, "RJ", QChar(flag), 6117), 211);
    }
    // Empty or unreadable flag: the company counts as industrial.
    Industrial("");
    EXPECT_EQ(Cfop(201, UFTeste, 'A', 5100), 217);
}

TEST_F(CfopOperacao, CodigosQueDependemDoFlagEDoMenu) {
    struct Caso {
        int CT;
        const char* uf;
        char flag;
        const char* menu;
        int cfop;
    };
    const Caso casos[] = {
        {202, "SP", 'S', "", 5101},
        {202, "MG", 'S', "", 6107},
        {202, "EX", 'S', "", 7101},
        {211, "SP", 'S', "", 5116},
        {211, "SP", 'N', "", 5117},
        {211, "SP", 'A', "", 5098},
        {211, "RJ", 'S', "", 6116},
        {211, "RJ", 'N', "", 6117},
        {211, "RJ", 'A', "", 6098},
        {227, "SP", 'S', "", 5113},
        {227, "SP", 'N', "", 5114},
        {227, "SP", 'A', "", 5097},
        {227, "RJ", 'S', "", 6113},
        {227, "RJ", 'N', "", 6114},
        {227, "RJ", 'A', "", 6097},
        {211, "SP", 'X', "", 5098},
        {227, "EX", 'S', "", 0},
        {211, "EX", 'N', "", 0},
        {114, "SP", 'S', "m114_903", 1903},
        {114, "RJ", 'S', "m114_903", 2903},
        {114, "EX", 'S', "m114_903", 0},
        {114, "SP", 'S', "m114", 1902},
        {114, "SP", 'S', "m239_903", 1902},
        {239, "SP", 'S', "m239_903", 5903},
        {239, "RJ", 'S', "m239_903", 6903},
        {239, "RJ", 'S', "m114_903", 6902},
        {105, "EX", 'S', "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1 %2 %3 %4").arg(c.CT).arg(c.uf).arg(c.flag).arg(c.menu).toStdString());
        Cfop(c.CT, c.uf, QChar(c.flag), c.cfop, c.menu);
    }
}

TEST_F(CfopOperacao, SemCfopNoLugarRecusaComAOperacaoEOLugar) {
    // Every operation the table gives no CFOP at a place: the same words before the quote and at the
    // editor's close, and the program goes on.
    int recusas = 0;
    for (const LinhaOperacao& l : operacoes)
        for (const auto& [uf, esperado, onde] :
             {std::tuple{UFTeste, l.interno, "deste estado"},
              std::tuple{QString("BA"), l.interestadual, "de outro estado"},
              std::tuple{QString("EX"), l.exterior, "do exterior"}}) {
            SCOPED_TRACE(QString("%1 %2").arg(l.CT).arg(uf).toStdString());
            const QString recusa = TCfopClass::RecusaCfop(l.CT, uf, QChar(l.flag));
            if (esperado != 0) {
                EXPECT_EQ(recusa, QString());
                continue;
            }
            ++recusas;
            EXPECT_TRUE(recusa.contains(
                QStringLiteral("\"%1\" (%2)").arg(QString::fromUtf8(l.rotulo).trimmed()).arg(l.CT)))
                << recusa.toStdString();
            EXPECT_TRUE(recusa.contains(QStringLiteral("para uma pessoa ") + onde)) << recusa.toStdString();
            Roteiro().EsperaMensagem(recusa);
            int CT = l.CT;
            EXPECT_EQ(TCfopClass::acha_cfop(CT, uf, QChar(l.flag), "m" + QString::number(l.CT)), 0);
        }
    EXPECT_GT(recusas, 3);
    EXPECT_EQ(paradas, 0);
    const QString conserto = TCfopClass::RecusaCfop(105, "EX", 'A');
    EXPECT_EQ(conserto, QStringLiteral("A operação \"Recebimento para Conserto\" (105) não tem CFOP para "
                                       "uma pessoa do exterior: a tabela de CFOP não prevê essa operação "
                                       "com quem é do exterior. Escolha outra operação ou outra pessoa."));
    EXPECT_EQ(TCfopClass::RecusaCfop(300, UFTeste, 'A'),
              QStringLiteral("A operação de código 300 não existe na tabela de operações e não tem CFOP."));
}

TEST_F(BancoCfop, ErroGraveSemDataModuloTambemEncerra) {
    // Tools without the first data module must stop as well.
    Tdmo* atual = dmo;
    dmo = nullptr;
    Roteiro().EsperaMensagem(ErroGrave);
    EXPECT_EQ(TCfopClass::acha_no_padrao(5102, 242, UFTeste), QString());
    EXPECT_EQ(paradas, 1);
    dmo = atual;
}

TEST_F(BancoCfop, NomePadraoERotuloDeCadaCodigo) {
    for (const LinhaOperacao& l : operacoes) {
        SCOPED_TRACE(l.CT);
        if (!l.nome) {
            Roteiro().EsperaMensagem(ErroGrave);
            EXPECT_EQ(TCfopClass::acha_no_padrao(5102, l.CT, UFTeste), QString());
        } else {
            EXPECT_EQ(TCfopClass::acha_no_padrao(5102, l.CT, UFTeste), QString::fromUtf8(l.nome));
            EXPECT_EQ(TCfopClass::acha_no_padrao(6102, l.CT, "RJ"), QString::fromUtf8(l.nome));
            EXPECT_EQ(TCfopClass::acha_no_padrao(7102, l.CT, "EX"),
                      QString::fromUtf8(l.nomeExterior ? l.nomeExterior : l.nome));
        }
        EXPECT_EQ(TCfopClass::texto_label_no({}, l.CT), QString::fromUtf8(l.rotulo));
    }
    EXPECT_EQ(paradas, 1);
    EXPECT_EQ(TCfopClass::acha_no_padrao(6903, 239, "SP"), QStringLiteral("RETORNO NÃO INDUSTRIALIZADO"));
    EXPECT_EQ(TCfopClass::acha_no_padrao(5903, 242, "SP"), QStringLiteral("RETORNO NÃO INDUSTRIALIZADO"));
    Roteiro().EsperaMensagem(ErroGrave);
    EXPECT_EQ(TCfopClass::acha_no_padrao(5102, 300, "SP"), QString());
    EXPECT_EQ(TCfopClass::texto_label_no({}, 300), QStringLiteral("Tipo não Identificado"));
}

TEST(CfopTextos, RotuloPeloTipoAntesDoCodigo) {
    struct Caso {
        const char* tipo;
        int CT;
        const char* rotulo;
    };
    const Caso casos[] = {
        {"V", 201, "Venda"},
        {"VC", 0, "Venda"},
        {"DV", 108, "Retorno Venda"},
        {"T", 218, "Transferência"},
        {"TE", 103, "Transferência"},
        {"C", 101, "Compra"},
        {"DC", 212, "Devolução de Compra"},
        {"VIN", 203, "Venda Vinculada a Cupom Fiscal"},
        {"RC", 105, "Recebimento para Conserto"},
        {"DRC", 216, "Devolução de Recebimento para Conserto"},
        {"EC", 207, "Envio para Conserto"},
        {"REC", 106, "Retorno de Envio para Conserto"},
        {"I", 245, "Tipo não Identificado"},
        {"", 111, "Retorno Venda "},
        {"ED", 214, "Envio para Demonstração"},
        {"XYZ", 0, "Tipo não Identificado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(TCfopClass::texto_label_no(c.tipo, c.CT), QString::fromUtf8(c.rotulo));
    }
}

// Family codes read against the CFOP table (Convênio s/nº de 15/12/1970, table as given by Ajuste SINIEF
// 07/2001): the first digit is the group (1, 2, 3 entries from the state, another state, abroad; 5, 6, 7
// exits), the last three the operation. A pair holds the own-production CFOP, taken by purpose "I", and
// the third-party-goods CFOP, taken by any other purpose; both in the code's group.
struct LinhaFamilia {
    int codigo;
    const char* texto;
    bool dois;
    int itemI, itemOutro; // 0: the family step leaves the code as it is
};

const LinhaFamilia familias[] = {
    // x.101 venda de produção do estabelecimento / x.102 venda de mercadoria adquirida de terceiros.
    {5099, "5.101/5.102", true, 5101, 5102},
    {5100, "5.101/5.102", true, 5101, 5102},
    {6100, "6.101/6.102", true, 6101, 6102},
    {7100, "7.101/7.102", true, 7101, 7102},
    // 5.113 / 5.114 venda de produção / de mercadoria de terceiros remetida antes em consignação mercantil.
    {5097, "5.113/5.114", true, 5113, 5114},
    {6097, "6.113/6.114", true, 6113, 6114},
    // 5.116 / 5.117 venda de produção / de mercadoria de terceiros originada de encomenda para entrega
    // futura.
    {5098, "5.116/5.117", true, 5116, 5117},
    {6098, "6.116/6.117", true, 6116, 6117},
    // 6.107 / 6.108 venda de produção / de mercadoria de terceiros a não contribuinte de outro estado.
    {6099, "6.107/6.108", true, 6107, 6108},
    // 6.118 / 6.119 venda de produção / de mercadoria de terceiros entregue por conta e ordem do adquirente.
    {6096, "6.118/6.119", true, 6118, 6119},
    // x.151 transferência de produção do estabelecimento / x.152 de mercadoria adquirida de terceiros.
    {5150, "5.151/5.152", true, 5151, 5152},
    {6150, "6.151/6.152", true, 6151, 6152},
    // x.201 devolução de venda de produção do estabelecimento / x.202 de mercadoria de terceiros.
    {1200, "1.201/1.202", true, 1201, 1202},
    {2200, "2.201/2.202", true, 2201, 2202},
    // x.902 retorno de mercadoria usada na industrialização por encomenda, whatever the purpose; x.124
    // (industrialização efetuada por/para outra empresa) only shows beside it.
    {1900, "1.902/1.124", true, 1902, 1902},
    {2900, "2.902/2.124", true, 2902, 2902},
    {5900, "5.902/5.124", true, 5902, 5902},
    {6900, "6.902/6.124", true, 6902, 6902},
    // x.949 outra entrada / saída de mercadoria não especificada: the code stands for it alone.
    {1960, "1.949", false, 1949, 1949},
    {2960, "2.949", false, 2949, 2949},
    {3960, "3.949", false, 3949, 3949},
    {5960, "5.949", false, 5949, 5949},
    {6960, "6.949", false, 6949, 6949},
    {7960, "7.949", false, 7949, 7949},
    // Shown as a pair but left as they are: x.101/x.102 compra para industrialização / comercialização,
    // x.151/x.152 transferência para industrialização / comercialização, x.201/x.202 devolução de compra
    // para industrialização / comercialização, 7.101/7.102 exportação.
    {1100, "1.101/1.102", false, 0, 0},
    {2100, "2.101/2.102", false, 0, 0},
    {3100, "3.101/3.102", false, 0, 0},
    {1150, "1.151/1.152", false, 0, 0},
    {2150, "2.151/2.152", false, 0, 0},
    {3200, "3.201/3.202", false, 0, 0},
    {5200, "5.201/5.202", false, 0, 0},
    {6200, "6.201/6.202", false, 0, 0},
    {7200, "7.201/7.202", false, 0, 0},
    {7099, "7.101/7.102", false, 0, 0},
    // A whole exit group, resolved by each item's own CFOP.
    {5000, "5.000", true, 0, 0},
    {6000, "6.000", true, 0, 0},
    {7000, "7.000", true, 0, 0},
};

TEST(CfopTextos, TextoEDuplicidadeDosCodigosArmazenados) {
    for (const LinhaFamilia& f : familias) {
        SCOPED_TRACE(f.codigo);
        EXPECT_EQ(TCfopClass::acha_texto_cfop(f.codigo), f.texto);
        EXPECT_EQ(TCfopClass::tem_2_cfop(f.codigo), f.dois);
    }
    for (int c : {1000, 2000, 3000})
        EXPECT_TRUE(TCfopClass::tem_2_cfop(c));
    EXPECT_EQ(TCfopClass::acha_texto_cfop(1000), "1.000");
    EXPECT_EQ(TCfopClass::acha_texto_cfop(5102), "5.102");
    EXPECT_EQ(TCfopClass::acha_texto_cfop(6949), "6.949");
    for (int c : {5101, 5102, 6108, 1101, 5405, 5929})
        EXPECT_FALSE(TCfopClass::tem_2_cfop(c));
}

TEST_F(BancoCfop, ItemPeloCodigoArmazenadoSemTipo) {
    InsereNota(1, 1000);
    for (int c : {1949, 1102, 1556})
        InsereItem(1, c);
    for (const LinhaFamilia& f : familias) {
        SCOPED_TRACE(f.codigo);
        // CST without substitution, so only the family step decides (1101/1102 are not produced here).
        EXPECT_EQ(TCfopClass::acha_cfop_item({}, f.codigo, "000", 'I', 1), f.itemI ? f.itemI : f.codigo);
        EXPECT_EQ(TCfopClass::acha_cfop_item({}, f.codigo, "000", 'C', 1),
                  f.itemOutro ? f.itemOutro : f.codigo);
        EXPECT_EQ(TCfopClass::acha_cfop_item({}, f.codigo, "000", 'X', 1),
                  f.itemOutro ? f.itemOutro : f.codigo);
    }
    EXPECT_EQ(TCfopClass::acha_cfop_item({}, 1000, "000", 'C', 1), 1949);
    EXPECT_EQ(TCfopClass::acha_cfop_item({}, 1000, "000", 'I', 1), 1102);
    EXPECT_EQ(TCfopClass::acha_cfop_item({}, 2000, "000", 'A', 1), 1949);
    // A note without items keeps the code.
    InsereNota(2, 3000);
    EXPECT_EQ(TCfopClass::acha_cfop_item({}, 3000, "000", 'C', 2), 3000);
    // A company that does not industrialise reads "I" as "C".
    Industrial("N");
    EXPECT_EQ(TCfopClass::acha_cfop_item({}, 1000, "000", 'I', 1), 1949);
    EXPECT_EQ(TCfopClass::acha_cfop_item({}, 5100, "000", 'I', 1), 5102);
}

TEST_F(BancoCfop, AjusteDeSubstituicaoDepoisDaFamilia) {
    struct Caso {
        int armazenado;
        const char* cst;
        int item;
    };
    const Caso casos[] = {
        {1101, "060", 1401}, {1102, "060", 1403}, {2101, "060", 2401}, {2102, "060", 2403},
        {1401, "000", 1101}, {1403, "010", 1102}, {2401, "", 2101},    {2403, "0", 2102},
        {1101, "000", 1101}, {1401, "260", 1401}, {1100, "060", 1100}, {5102, "060", 5102},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.armazenado);
        EXPECT_EQ(TCfopClass::acha_cfop_item({}, c.armazenado, c.cst, 'C', 1), c.item);
    }
}

TEST_F(BancoCfop, ItemPeloTipoDaNota) {
    InsereNota(7, 6100);
    InsereDestinatario(7, "ISENTO ");
    InsereNota(8, 6100);
    InsereDestinatario(8, "110042490114");
    // No registration is blank or "isento" in any case, as on the XML.
    InsereNota(9, 6100);
    InsereDestinatario(9, "");
    InsereNota(10, 6100);
    InsereDestinatario(10, "isento");
    struct Caso {
        const char* tipo;
        int armazenado;
        const char* cst;
        char fin;
        int not_id;
        int item;
    };
    const Caso casos[] = {
        // Sales.
        {"V", 5100, "000", 'I', 8, 5101},
        {"V", 5100, "000", 'C', 8, 5102},
        {"VC", 5102, "041", 'A', 8, 5102},
        {"V", 5100, "060", 'I', 8, 5405},
        {"V", 5100, "010", 'C', 8, 5403},
        // Own production under substitution (CFOP table 5.401/6.401), bought goods 5.403/6.403.
        {"V", 5100, "030", 'I', 8, 5401},
        {"V", 5100, "010", 'I', 8, 5401},
        {"V", 5100, "070", 'C', 8, 5403},
        {"V", 5100, "010", 'A', 8, 5403},
        {"V", 6100, "000", 'C', 7, 6108},
        {"V", 6100, "000", 'I', 7, 6107},
        {"V", 6100, "000", 'C', 8, 6102},
        {"V", 6100, "000", 'I', 8, 6101},
        {"V", 6100, "000", 'C', 9, 6108},
        {"V", 6100, "000", 'I', 10, 6107},
        {"V", 6100, "060", 'C', 7, 6404},
        {"V", 6100, "110", 'C', 7, 6403},
        {"V", 6100, "110", 'I', 7, 6401},
        {"V", 7100, "060", 'I', 8, 7101},
        {"V", 7100, "000", 'C', 8, 7102},
        {"V", 1102, "060", 'C', 8, 1403}, // a digit the kind does not handle: family and adjustment
        // A recipient without a copy counts as a contributor.
        {"V", 6100, "000", 'C', 99, 6102},
        // Sale returns.
        {"DV", 1200, "000", 'I', 8, 1201},
        {"DV", 1200, "000", 'C', 8, 1202},
        // The return of own production under substitution is 1.410/2.410, of bought goods 1.411/2.411.
        {"DV", 1200, "060", 'I', 8, 1410},
        {"DV", 1200, "010", 'C', 8, 1411},
        {"DV", 2200, "030", 'C', 8, 2411},
        {"DV", 2200, "030", 'I', 8, 2410},
        {"DV", 2200, "000", 'I', 8, 2201},
        {"DV", 2200, "090", 'C', 8, 2202},
        {"DV", 3200, "060", 'I', 8, 3201},
        {"DV", 3200, "060", 'C', 8, 3202},
        // Transfers out.
        {"T", 5150, "000", 'I', 8, 5151},
        {"T", 5150, "000", 'C', 8, 5152},
        {"T", 5150, "060", 'I', 8, 5408},
        {"T", 5150, "070", 'C', 8, 5409},
        {"T", 6150, "010", 'I', 8, 6408},
        {"T", 6150, "060", 'C', 8, 6409},
        {"T", 6150, "000", 'I', 8, 6151},
        {"T", 6150, "040", 'A', 8, 6152},
        {"T", 7100, "000", 'C', 8, 7102},
        // Transfers in.
        {"TE", 1150, "060", 'A', 8, 1552},
        {"TE", 1150, "060", 'C', 8, 1409},
        {"TE", 1150, "060", 'I', 8, 1408},
        {"TE", 1150, "060", 'U', 8, 1557},
        {"TE", 1150, "010", 'A', 8, 1552},
        {"TE", 1150, "010", 'C', 8, 1152},
        {"TE", 1150, "000", 'I', 8, 1151},
        {"TE", 1150, "000", 'U', 8, 1557},
        {"TE", 2150, "060", 'A', 8, 2552},
        {"TE", 2150, "060", 'C', 8, 2409},
        {"TE", 2150, "060", 'I', 8, 2408},
        {"TE", 2150, "060", 'U', 8, 2557},
        {"TE", 2150, "000", 'A', 8, 2552},
        {"TE", 2150, "000", 'C', 8, 2152},
        {"TE", 2150, "000", 'I', 8, 2151},
        {"TE", 2150, "000", 'U', 8, 2557},
        // Purchases.
        {"C", 1102, "060", 'C', 8, 1403},
        {"C", 1100, "060", 'A', 8, 1406},
        {"C", 1100, "060", 'I', 8, 1401},
        {"C", 1100, "060", 'U', 8, 1407},
        {"C", 1100, "000", 'A', 8, 1551},
        {"C", 1100, "000", 'C', 8, 1102},
        {"C", 1100, "010", 'I', 8, 1101},
        {"C", 1100, "000", 'U', 8, 1556},
        {"C", 2100, "060", 'A', 8, 2406},
        {"C", 2100, "060", 'C', 8, 2403},
        {"C", 2100, "060", 'I', 8, 2401},
        {"C", 2100, "060", 'U', 8, 2407},
        {"C", 2100, "000", 'A', 8, 2551},
        {"C", 2100, "000", 'C', 8, 2102},
        {"C", 2100, "000", 'I', 8, 2101},
        {"C", 2100, "000", 'U', 8, 2556},
        {"C", 3100, "060", 'A', 8, 3551},
        {"C", 3100, "000", 'C', 8, 3102},
        {"C", 3100, "000", 'I', 8, 3101},
        {"C", 3100, "060", 'U', 8, 3556},
        // Purchase returns.
        {"DC", 5200, "060", 'A', 8, 5412},
        {"DC", 5200, "010", 'C', 8, 5411},
        {"DC", 5200, "030", 'I', 8, 5410},
        {"DC", 5200, "070", 'U', 8, 5413},
        {"DC", 5200, "000", 'A', 8, 5553},
        {"DC", 5200, "000", 'C', 8, 5202},
        {"DC", 5200, "000", 'I', 8, 5201},
        {"DC", 5200, "000", 'U', 8, 5556},
        {"DC", 6200, "060", 'A', 8, 6412},
        {"DC", 6200, "060", 'C', 8, 6411},
        {"DC", 6200, "060", 'I', 8, 6410},
        {"DC", 6200, "060", 'U', 8, 6413},
        {"DC", 6200, "000", 'A', 8, 6553},
        {"DC", 6200, "000", 'C', 8, 6202},
        {"DC", 6200, "000", 'I', 8, 6201},
        {"DC", 6200, "000", 'U', 8, 6556},
        {"DC", 7200, "060", 'A', 8, 7553},
        {"DC", 7200, "000", 'C', 8, 7202},
        {"DC", 7200, "000", 'I', 8, 7201},
        {"DC", 7200, "060", 'U', 8, 7556},
        // Other kinds resolve the family.
        {"EC", 5100, "000", 'I', 8, 5101},
        {"I", 6096, "000", 'C', 8, 6119},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(
            QString("%1 %2 %3 %4").arg(c.tipo).arg(c.armazenado).arg(c.cst).arg(c.fin).toStdString());
        EXPECT_EQ(TCfopClass::acha_cfop_item(c.tipo, c.armazenado, c.cst, QChar(c.fin), c.not_id), c.item);
    }
    // Without industrialisation "I" takes the trade value.
    Industrial("N");
    EXPECT_EQ(TCfopClass::acha_cfop_item("V", 5100, "000", 'I', 8), 5102);
    EXPECT_EQ(TCfopClass::acha_cfop_item("C", 1100, "000", 'I', 8), 1102);
}

TEST(CfopTextos, DescricoesOficiais) {
    struct Caso {
        std::initializer_list<int> cfops;
        const char* texto;
    };
    const Caso casos[] = {
        {{1101, 2101, 3101}, "Compra para industrialização"},
        {{1102, 2102, 3102}, "Compra para comercialização"},
        {{1552, 2552, 5552, 6552}, "Transferência de bem do ativo imobilizado"},
        {{1926, 5926}, "Lançamento para reclassificação de mercadoria, formação de kit ou desagregação"},
        {{1949, 2949, 3949}, "Outras entradas não especificadas"},
        {{6107}, "Venda de produção do estabelecimento, a não contribuinte"},
        {{5403, 6403},
         "Venda de mercadoria adquirida ou recebida de terceiros sujeita ao regime de substituição "
         "tributária na "
         "condição de contribuinte substituto"},
        {{5405},
         "Venda de mercadoria adquirida ou recebida de terceiros sujeita ao regime de substituição "
         "tributária na "
         "condição de contribuinte substituído"},
        {{6404},
         "Venda de mercadoria sujeita ao regime de substituição tributária, cujo imposto já tenha sido "
         "retido "
         "anteriormente"},
        {{5927}, "Lançamento para baixa de estoque por de perda, roubo ou deterioração"},
        {{5929, 6929}, "Lançamento vinculado a emissão Cupom Fiscal – ECF"},
        {{5949, 6949, 7949}, "Outras saídas não especificadas"},
        {{5100, 1000, 5404, 7915, 0, 12345}, ""},
    };
    for (const Caso& c : casos)
        for (int cfop : c.cfops) {
            SCOPED_TRACE(cfop);
            EXPECT_EQ(TCfopClass::descricaoCfop(cfop), QString::fromUtf8(c.texto));
        }
    int comTexto = 0;
    for (int cfop = 1000; cfop <= 7999; ++cfop)
        comTexto += !TCfopClass::descricaoCfop(cfop).isEmpty();
    EXPECT_EQ(comTexto, 101);
}

TEST(CfopTextos, TipoDeDocumentoPeloCfop) {
    struct Caso {
        const char* tipo;
        std::initializer_list<int> cfops;
    };
    const Caso casos[] = {
        {"V",
         {5101, 5102, 5113, 5401, 5402, 5403, 5405, 6101, 6102, 6107, 6108, 6113, 6401, 6402, 6403, 6404,
          7101, 7102}},
        {"VIN", {5929, 6929}},
        {"DV", {1201, 1202, 1410, 1411, 2201, 2202, 2410, 2411, 3201, 3202}},
        {"T", {5151, 5152, 5408, 5409, 6151, 6152, 6408, 6409}},
        {"TE", {1151, 1152, 1408, 1409, 1552, 1557, 2151, 2152, 2408, 2409, 2552, 2557}},
        {"C", {1101, 1102, 1401, 1403, 1406, 1407, 1551, 1556, 2101, 2102,
               2401, 2403, 2406, 2407, 2551, 2556, 3101, 3102, 3551, 3556}},
        {"DC",
         {5201, 5202, 5210, 5410, 5411, 5553, 5556, 6201, 6202, 6210, 6410, 6411, 6553, 6556, 7201, 7202}},
        {"DT", {5208, 5209, 6208, 6209}},
        {"I", {5124, 6124}},
        {"IE", {1124, 2124}},
        {"RI", {1901, 2901}},
        {"REI", {1902, 1903, 2902, 2903}},
        {"EI", {5901, 6901}},
        {"DRI", {5902, 5903, 6902, 6903}},
        {"EBB", {1910, 2910}},
        {"SBB", {5910, 6910}},
        {"DRD", {1912, 2912}},
        {"RED", {1913, 2913}},
        {"ED", {5912, 6912}},
        {"RD", {5913, 6913}},
        {"RC", {1915, 2915}},
        {"REC", {1916, 2916}},
        {"EC", {5915, 6915}},
        {"DRC", {5916, 6916}},
        {"ERM", {1926}},
        {"SRM", {5926}},
    };
    std::set<int> listados;
    for (const Caso& c : casos)
        for (int cfop : c.cfops) {
            SCOPED_TRACE(cfop);
            EXPECT_EQ(TCfopClass::DefineNot_Tipo(cfop), c.tipo);
            listados.insert(cfop);
        }
    for (int cfop = 1000; cfop <= 7999; ++cfop)
        if (!listados.count(cfop)) {
            EXPECT_EQ(TCfopClass::DefineNot_Tipo(cfop), QString()) << cfop;
        }
}

TEST(CfopTroca, CfopsDeIndustrializacaoNaoSeTrocam) {
    for (int c = 1000; c <= 7999; ++c) {
        const int resto = c % 1000;
        const int digito = c / 1000;
        const bool industrializacao =
            resto >= 900 && resto <= 903 && (digito == 1 || digito == 2 || digito == 5 || digito == 6);
        EXPECT_EQ(TCfopClass::PodeTrocarCFOP(c), !industrializacao) << c;
    }
}

TEST(CfopTroca, NovoCfopAceitoSoDaLista) {
    const QDateTime hoje(QDate(2024, 5, 2), QTime(9, 0));
    struct Caso {
        int velho, novo;
        bool aceita;
    };
    const Caso casos[] = {
        {5102, 6102, false}, {5102, 5405, false}, {5102, 5101, true}, {5102, 5100, true},
        {5102, 5902, false}, {5102, 5901, false}, {5102, 5904, true}, {5102, 5929, true},
        {5102, 5930, false}, {1102, 1949, true},  {1102, 1403, true}, {1102, 1401, false},
        {6102, 6929, true},  {6102, 6926, false}, {2102, 2925, true}, {2102, 2926, false},
        {7101, 7127, true},  {7101, 7100, false}, {3101, 3960, true}, {5102, 5121, false},
        {6102, 6121, false}, {5102, 510, false},  {510, 5102, false}, {5102, 51020, false},
        {1102, 1154, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1 -> %2").arg(c.velho).arg(c.novo).toStdString());
        EXPECT_EQ(TCfopClass::TrocaCfop(c.velho, c.novo, hoje), c.aceita);
    }
    EXPECT_FALSE(TCfopClass::TrocaCfop(5102, 5101, QDateTime(QDate(2002, 12, 31), QTime(23, 59))));
    EXPECT_TRUE(TCfopClass::TrocaCfop(5102, 5101, QDateTime(QDate(2003, 1, 1), QTime(0, 0))));
}

} // namespace

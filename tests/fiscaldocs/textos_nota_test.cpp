#include "fiscaldocs/textos_nota.h"

#include "core/varglobal.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/support/banco_teste.h"

namespace {

class TextosNota : public BancoNFe {
protected:
    void SetUp() override {
        BancoNFe::SetUp();
        for (const char* t : {"NS_PROD", "ITEMNS_ETIQUETA", "LMSG_NOTAS", "ITEMNS", "ITEMLP", "LOTEP",
                              "TEXTO", "MATERIAIS", "CONFIG"})
            ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(t));
        UFEmpresa = QStringLiteral("BA");
        Nota(1);
    }

    static void Produto(int pk, const QString& id, const QString& descricao, const QString& ns = "S",
                        const QString& descNota = {}) {
        ExecutaTeste(
            QStringLiteral("insert into MATERIAIS(MAT_PK,MAT_ID,MAT_DESCRICAO,MAT_DESC_N,MAT_NS,MAT_ORIGEM,"
                           "MAT_CST_INT,MAT_CST_FORA,MAT_CST_EX,MAT_BC_INT,MAT_BC_FORA,MAT_BC_EX,MAT_MVA_INT,"
                           "MAT_MVA_FORA)values(%1,'%2','%3','%4','%5','0','000','000','000',0,0,0,0,0)")
                .arg(pk)
                .arg(id, descricao, descNota, ns));
    }
    // An item; `extra` columns and values are appended.
    static void Item(int itn, int cfop, double quant, double preco, const QString& colunas = {},
                     const QString& valores = {}) {
        ExecutaTeste(
            QStringLiteral("insert into ITEMNS(ITN_ID,NOT_ID,ITN_QUANT,ITN_PRVEN,ITN_PM,ITN_CFOP,ITN_BC_ICMS,"
                           "ITN_ICMS_ST%1)values(%2,1,%3,%4,'N',%5,0,0%6)")
                .arg(colunas.isEmpty() ? QString{} : u',' + colunas)
                .arg(itn)
                .arg(quant)
                .arg(preco)
                .arg(cfop)
                .arg(valores.isEmpty() ? QString{} : u',' + valores));
    }
    static QStringList Linhas(const std::function<void(QStringList&)>& construtor) {
        QStringList l;
        construtor(l);
        return l;
    }
};

TEST_F(TextosNota, ComposicaoDoLote) {
    Produto(1, "PA", "PRODUTO ACABADO");
    Produto(2, "C1", "PLACA MAE", "N");
    Produto(3, "C2", "GABINETE", "N", "GABINETE PRETO");
    ExecutaTeste("insert into LOTEP(LOP_ID,MAT_ID)values(10,'PA')");
    ExecutaTeste("insert into ITEMLP(ILP_ID,LOP_ID,MAT_ID,ILP_QUANT)values(1,10,'C1',2)");
    ExecutaTeste("insert into ITEMLP(ILP_ID,LOP_ID,MAT_ID,ILP_QUANT)values(2,10,'C2',1)");
    QStringList lista{"velha"};
    TextoComposicaoLote(10, lista);
    // every component is marked without serial numbers: all of them, by description
    EXPECT_EQ(lista, QStringList{"  Lote 10 Composicao: 1 GABINETE PRETO; 2 PLACA MAE;"});

    Produto(4, "C3", "PROCESSADOR");
    ExecutaTeste("insert into ITEMLP(ILP_ID,LOP_ID,MAT_ID,ILP_QUANT)values(3,10,'C3',1)");
    TextoComposicaoLote(10, lista);
    EXPECT_EQ(lista, QStringList{"  Lote 10 Composicao: 1 PROCESSADOR;"});

    TextoComposicaoLote(99, lista);
    EXPECT_TRUE(lista.isEmpty());
}

TEST_F(TextosNota, ComposicaoLongaQuebraEm125) {
    Produto(1, "PA", "PRODUTO ACABADO");
    ExecutaTeste("insert into LOTEP(LOP_ID,MAT_ID)values(10,'PA')");
    for (int i = 0; i < 6; ++i) {
        Produto(10 + i, QStringLiteral("C%1").arg(i),
                QStringLiteral("COMPONENTE %1 ").arg(i) + QString(20, u'X'));
        ExecutaTeste(
            QStringLiteral("insert into ITEMLP(ILP_ID,LOP_ID,MAT_ID,ILP_QUANT)values(%1,10,'C%1',1)").arg(i));
    }
    QStringList lista;
    TextoComposicaoLote(10, lista);
    ASSERT_GE(lista.size(), 2);
    for (const QString& l : lista) {
        EXPECT_TRUE(l.startsWith(QStringLiteral("  ")));
        EXPECT_LE(l.size() - 2, 126) << l.toStdString();
    }
    EXPECT_TRUE(lista[1].startsWith(QStringLiteral("  1 COMPONENTE")));
}

TEST_F(TextosNota, NumerosDeSerieDoLoteSoQuandoCabemNaQuantidade) {
    Produto(1, "PA", "PRODUTO ACABADO");
    ExecutaTeste("insert into LOTEP(LOP_ID,MAT_ID)values(10,'PA')");
    Item(1, 5102, 3, 10, "MAT_ID,LOP_ID", "'PA',10");
    for (int ns : {1003, 1001, 1002})
        ExecutaTeste(
            QStringLiteral(
                "insert into NS_PROD(NSP_ID,MAT_PK,NSP_E,LN_ID_E,NSP_S,NOT_ID_S)values(%1,1,'L',10,'N',1)")
                .arg(ns));
    QStringList lista;
    TextoNumerosSerieItem(1, lista);
    EXPECT_EQ(lista, QStringList{"  Números de série: 1001, 1002, 1003 "});

    ExecutaTeste("update ITEMNS set ITN_QUANT=2 where ITN_ID=1");
    lista.clear();
    TextoNumerosSerieItem(1, lista);
    EXPECT_TRUE(lista.isEmpty());
}

TEST_F(TextosNota, EtiquetasComoNumerosDeSerie) {
    Item(1, 5102, 1, 10);
    QStringList lista;
    TextoEtiquetasItem(1, lista);
    EXPECT_TRUE(lista.isEmpty());
    ExecutaTeste("insert into ITEMNS_ETIQUETA(ITE_ID,ITN_ID,ITE_ETIQUETA)values(1,1,'ABC')");
    TextoEtiquetasItem(1, lista);
    EXPECT_EQ(lista, QStringList{"  Número(s) de série: ABC"});
    for (int i = 2; i <= 12; ++i)
        ExecutaTeste(
            QStringLiteral("insert into ITEMNS_ETIQUETA(ITE_ID,ITN_ID,ITE_ETIQUETA)values(%1,1,'ETIQUETA%2')")
                .arg(i)
                .arg(i, 5, 10, QChar(u'0')));
    lista.clear();
    TextoEtiquetasItem(1, lista);
    ASSERT_EQ(lista.size(), 2);
    for (const QString& l : lista)
        EXPECT_LE(l.size(), 151);
    EXPECT_TRUE(lista[1].startsWith(QStringLiteral("  ETIQUETA")));
    EXPECT_FALSE(lista[1].endsWith(u','));
}

TEST_F(TextosNota, IpiDevolvidoEMensagens) {
    ExecutaTeste("update NOTAS set NOT_VIPIDEVOL=150.5 where NOT_ID=1");
    Item(1, 5202, 2, 600, "ITN_VIPIDEVOL", "100");
    Item(2, 5202, 5, 1000);
    ExecutaTeste("insert into LMSG_NOTAS(LMN_ID,NOT_ID,LMN_MSG)values(2,1,'  SEGUNDA ')");
    ExecutaTeste("insert into LMSG_NOTAS(LMN_ID,NOT_ID,LMN_MSG)values(1,1,'Atenção')");
    EXPECT_EQ(Linhas([](QStringList& l) { TextoIPIDevolvido(1, l); }),
              QStringList{"IPI Devolvido: Base de Calculo 1.200,00 Valor do IPI 150,50"});
    EXPECT_EQ(Linhas([](QStringList& l) { MensagensNota(1, l); }), (QStringList{"Atencao", "SEGUNDA"}));
    ExecutaTeste("update NOTAS set NOT_VIPIDEVOL=0 where NOT_ID=1");
    EXPECT_TRUE(Linhas([](QStringList& l) { TextoIPIDevolvido(1, l); }).isEmpty());
}

TEST_F(TextosNota, AvisosDaBahia) {
    // the suspension of RICMS/BA 1997, art. 627, I, until 31/03/2012; of RICMS/BA 2012 (Decreto 13.780/2012,
    // in force from 01/04/2012), art. 280, I, from then on
    const QString suspenso1997 =
        QStringLiteral("ICMS Suspenso Conforme Artigo 627 - Inciso I do Decreto 6284 de 14/03/1997.");
    const QString suspenso2012 =
        QStringLiteral("ICMS Suspenso Conforme Artigo 280 - Inciso I do Decreto 13.780 de 16/03/2012.");
    EXPECT_EQ(Linhas([](QStringList& l) { TextoICMSSuspenso(5915, l, Moeda(0), QDate(2012, 3, 31)); }),
              QStringList{suspenso1997});
    EXPECT_EQ(Linhas([](QStringList& l) { TextoICMSSuspenso(5915, l, Moeda(0), QDate(2012, 4, 1)); }),
              QStringList{suspenso2012});
    EXPECT_TRUE(
        Linhas([](QStringList& l) { TextoICMSSuspenso(5915, l, Moeda(1), QDate(2024, 1, 1)); }).isEmpty());
    EXPECT_TRUE(
        Linhas([](QStringList& l) { TextoICMSSuspenso(5102, l, Moeda(0), QDate(2024, 1, 1)); }).isEmpty());
    // the same article for processing to order (I), an internal demonstration (IV) and an exhibition inside
    // the state or out of it (V), none of which the regulation of 1997 suspended here; an interstate
    // demonstration is not suspended
    const auto artigo280 = [](const char* inciso) {
        return QStringList{
            QStringLiteral("ICMS Suspenso Conforme Artigo 280 - Inciso %1 do Decreto 13.780 de "
                           "16/03/2012.")
                .arg(QLatin1String(inciso))};
    };
    for (const auto& [cfop, inciso] : {std::pair{5901, "I"}, std::pair{5912, "IV"}, std::pair{6914, "V"}}) {
        SCOPED_TRACE(cfop);
        EXPECT_EQ(Linhas([cfop](QStringList& l) { TextoICMSSuspenso(cfop, l, Moeda(0), QDate(2024, 1, 1)); }),
                  artigo280(inciso));
        EXPECT_TRUE(Linhas([cfop](QStringList& l) {
                        TextoICMSSuspenso(cfop, l, Moeda(0), QDate(2012, 3, 31));
                    }).isEmpty());
    }
    EXPECT_TRUE(
        Linhas([](QStringList& l) { TextoICMSSuspenso(6912, l, Moeda(0), QDate(2024, 1, 1)); }).isEmpty());

    Item(1, 5102, 1, 10, "CST_ID", "'020'");
    struct Caso {
        QDateTime dia;
        const char* decreto;
    };
    const Caso casos[] = {
        {QDateTime(QDate(2017, 1, 31), QTime(18, 0)), "13.780"},
        {QDateTime(QDate(2017, 2, 1), QTime(0, 0)), "17.304"},
        {QDateTime(QDate(2009, 4, 1), QTime(9, 0)), "11.470"},
        {QDateTime(QDate(2009, 3, 31), QTime(9, 0)), "11.396"},
        {QDateTime(QDate(2009, 1, 31), QTime(9, 0)), "artigo 87"},
    };
    for (const Caso& c : casos) {
        const QStringList l = Linhas([&c](QStringList& l) { TextoReducaoICMS(1, l, c.dia); });
        ASSERT_EQ(l.size(), 1);
        EXPECT_TRUE(l[0].contains(QLatin1String(c.decreto))) << l[0].toStdString();
    }
    UFEmpresa = QStringLiteral("SE");
    EXPECT_TRUE(
        Linhas([](QStringList& l) { TextoICMSSuspenso(5915, l, Moeda(0), QDate(2024, 1, 1)); }).isEmpty());
    EXPECT_TRUE(
        Linhas([](QStringList& l) { TextoReducaoICMS(1, l, QDateTime::currentDateTime()); }).isEmpty());
}

TEST_F(TextosNota, DeclaracaoDeImportacao) {
    ExecutaTeste("insert into CONFIG(PRO_CNPJ,PRO_HAB_DIFERIMENTO)values('12345678000195','123456')");
    ExecutaTeste("update NOTAS set FIS_CFOP=3102,NOT_DI='2412345678',NOT_DATA_DI='2024-02-20',NOT_V_ICMS=0 "
                 "where NOT_ID=1");
    EXPECT_EQ(Linhas([](QStringList& l) { TextoDI(1, l); }),
              QStringList{"Conforme DI 2412345678 de 20/02/2024  Hab. Diferimento: 123456"});
    UFEmpresa = QStringLiteral("MG");
    EXPECT_TRUE(Linhas([](QStringList& l) { TextoDI(1, l); })[0].endsWith(QStringLiteral("  PTA: 123456")));
    ExecutaTeste("update NOTAS set NOT_V_ICMS=10 where NOT_ID=1");
    EXPECT_EQ(Linhas([](QStringList& l) { TextoDI(1, l); }),
              QStringList{"Conforme DI 2412345678 de 20/02/2024"});
    ExecutaTeste("update NOTAS set FIS_CFOP=1102 where NOT_ID=1");
    EXPECT_TRUE(Linhas([](QStringList& l) { TextoDI(1, l); }).isEmpty());
}

TEST_F(TextosNota, TotaisPorCfopSoComMaisDeUm) {
    Item(1, 5102, 2, 1000, "ITN_VICMS,ITN_VIPI", "360,100");
    ExecutaTeste("update ITEMNS set ITN_BC_ICMS=2000 where ITN_ID=1");
    EXPECT_TRUE(Linhas([](QStringList& l) { TextoTotaisCFOP(1, l); }).isEmpty());
    // A share of freight the monthly apportionment left on the item is none the XML's item carries: the
    // note has no freight, and the total is products, IPI, ST and other expenses (vOutro).
    Item(2, 6102, 1, 50, "ITN_DESPESA,ITN_FRET_SEG,ITN_VICMS_ST", "5,2.5,1");
    const QStringList l = Linhas([](QStringList& l) { TextoTotaisCFOP(1, l); });
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0], QStringLiteral("5.102 -> V.PRODUTOS=  2.000,00  B.C.ICMS=  2.000,00  V.ICMS=    360,00  "
                                   "V.IPI=    100,00  V.ICMS ST=      0,00  V.TOTAL=  2.100,00"));
    EXPECT_TRUE(l[1].startsWith(QStringLiteral("6.102 -> V.PRODUTOS=     50,00")));
    EXPECT_TRUE(l[1].endsWith(QStringLiteral("V.TOTAL=     56,00"))) << l[1].toStdString();

    // From R$ 1.000.000,00 on a total is wider than its column and keeps every digit (it used to lose the
    // leading ones: "000.050,00").
    Item(3, 6102, 2, 500000);
    const QStringList grandes = Linhas([](QStringList& l) { TextoTotaisCFOP(1, l); });
    ASSERT_EQ(grandes.size(), 2);
    EXPECT_TRUE(grandes[1].startsWith(QStringLiteral("6.102 -> V.PRODUTOS=1.000.050,00  B.C.ICMS=")))
        << grandes[1].toStdString();
    EXPECT_TRUE(grandes[1].endsWith(QStringLiteral("V.TOTAL=1.000.056,00"))) << grandes[1].toStdString();
}

TEST_F(TextosNota, TextosLigadosAosItens) {
    ExecutaTeste("insert into TEXTO(TXT_ID,TXT_TEXTO)values(1,' Garantia de 1 ano ')");
    ExecutaTeste("insert into TEXTO(TXT_ID,TXT_TEXTO)values(2,'Instalação inclusa')");
    Item(2, 5102, 1, 10, "TXT_ID", "1");
    Item(1, 5102, 1, 10, "TXT_ID", "2");
    Item(3, 5102, 1, 10);
    EXPECT_EQ(Linhas([](QStringList& l) { TextosItens(1, l); }),
              (QStringList{"Instalacao inclusa", "Garantia de 1 ano"}));
}

TEST(FormatoMilhar, MoedaComPontoEVirgula) {
    EXPECT_EQ(FormataMoedaMilhar(Moeda::DeDouble(1234567.891)), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(FormataMoedaMilhar(Moeda::DeDouble(-0.5)), QStringLiteral("-0,50"));
    EXPECT_EQ(FormataMoedaMilhar(Moeda(100)), QStringLiteral("100,00"));
}

} // namespace

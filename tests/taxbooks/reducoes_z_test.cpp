#include "core/textos.h"
#include "core/varglobal.h"
#include "platform/codepage.h"
#include "taxbooks/frmecfredz.h"
#include "taxbooks/reducoes_z.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/fifo_na_pasta.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/reducoes_z_apoio.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "tests/taxbooks/impressao_qt.h"

#include <gtest/gtest.h>

namespace {

int Conta(const QString& sql) {
    return ValorTeste(sql).toInt();
}

class ReducoesZ : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        Roteiro().Limpa();
        DataHoraServidor = QDateTime(QDate(2039, 6, 10), QTime(9, 0));
        static const bool cadastro = [] {
            InsereMaterialSped(3701, QStringLiteral("P1"), QStringLiteral("Produto Cupom"),
                               QStringLiteral("UN"), QStringLiteral("12345678"), QStringLiteral("0"));
            ExecutaTeste(QStringLiteral(
                "insert into ecf_equip(num_equip,num_ns,modelo) values(37,'NS-RZ-37','MOD37')"));
            ExecutaTeste(QStringLiteral(
                "insert into ecf_equip(num_equip,num_ns,modelo) values(38,'NS-RZ-38','MOD38')"));
            return true;
        }();
        (void)cadastro;
        arquivo_ = pasta_.filePath(QStringLiteral("dump.txt"));
    }
    void TearDown() override { EXPECT_FALSE(Roteiro().Pendentes()); }

    static void Cupom(int id, int caixa, int coo, const QString& dh, double valor, const QString& cancelado,
                      const QList<std::pair<QString, double>>& itens) {
        ExecutaTeste(
            QStringLiteral("insert into ecf(cf_id,num_equip,cf_coo,cf_dh,cf_valor,cf_cancelado,p_nome,"
                           "cf_pedido) values(%1,%2,%3,'%4',%5,%6,'Cliente Cupom',77)")
                .arg(id)
                .arg(caixa)
                .arg(coo)
                .arg(dh)
                .arg(valor)
                .arg(cancelado.isEmpty() ? QStringLiteral("null") : u'\'' + cancelado + u'\''));
        int n = 0;
        for (const auto& [st, v] : itens)
            ExecutaTeste(QStringLiteral(
                             "insert into item_ecf(icf_id,cf_id,icf_item,mat_id,icf_quant,icf_valor,icf_st) "
                             "values(%1,%2,%3,'P1',1,%4,'%5')")
                             .arg(id * 10 + n)
                             .arg(id)
                             .arg(n + 1)
                             .arg(v)
                             .arg(st)),
                ++n;
    }

    QTemporaryDir pasta_;
    QString arquivo_;
};

const QString Dia37 = QStringLiteral("erz_dt_doc='2039-05-10' and num_equip=37");

// The dump's documents: coupons checked, a cancelled coupon recognised, the COO sequence told, the
// reduction stored with its totalisers and audited; a second import replaces it.
TEST_F(ReducoesZ, ImportaDumpConfereCuponsEGravaReducao) {
    Cupom(3701, 37, 100, QStringLiteral("2039-05-10 09:00:00"), 100, {}, {{QStringLiteral("1700"), 100}});
    Cupom(3702, 37, 102, QStringLiteral("2039-05-10 09:10:00"), 30, QStringLiteral("S"),
          {{QStringLiteral("1700"), 30}});
    Cupom(3703, 37, 99, QStringLiteral("2039-05-10 08:00:00"), 50, {}, {{QStringLiteral("FF"), 50}});
    Dump d(37, QStringLiteral("NS-RZ-37"));
    d.Cupom(100, QStringLiteral("100,00"));
    d.Cupom(101, QStringLiteral("12,50"));
    d.Cupom(102, QStringLiteral("30,00"));
    d.Cancelamento(103);
    d.Reducao(105, QStringLiteral("98.765,40"), QStringLiteral("155,00"), QStringLiteral("5,00"),
              {{QStringLiteral("T17,00%"), QStringLiteral("100,00")},
               {QStringLiteral("T07,00%"), QStringLiteral("0,00")},
               {QStringLiteral("Substituição Tributária ICMS:"), QStringLiteral("50,00")}});
    d.SemMovimento(106);
    d.Grava(arquivo_);

    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        Roteiro().EsperaMensagem(QStringLiteral("COO FORA DE ORDEM: 103  104"));
        Roteiro().EsperaMensagem(
            QStringLiteral("Diferença cupom COO 101  10/05/2039\r\rNão Encontrado no ZORB. "
                           "Valor: 0,00\rVálido na Impressora. Valor: 12,50"));
        QStringList memo;
        ASSERT_TRUE(ImportaReducoesZ(arquivo_, memo));
        EXPECT_EQ(memo.size(), 5); // three coupons, the reduction, the stored reduction's COO
        EXPECT_TRUE(memo.contains(QStringLiteral("105")));
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from ecf_red_z where ") + Dia37), 1);
    }
    const int id = Conta(QStringLiteral("select erz_id from ecf_red_z where ") + Dia37);
    EXPECT_EQ(Conta(QStringLiteral("select erz_num_coo_fin from ecf_red_z where erz_id=%1").arg(id)), 105);
    EXPECT_EQ(Conta(QStringLiteral("select erz_crz from ecf_red_z where erz_id=%1").arg(id)), 301);
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select erz_gt_fin from ecf_red_z where erz_id=%1").arg(id)).toDouble(),
        98765.4);
    EXPECT_EQ(ValorTeste(QStringLiteral(
                             "select list(ztp_totalizador||'='||cast(ztp_valor as integer),' ') from "
                             "(select ztp_totalizador,ztp_valor from ecf_red_z_tp where erz_id=%1 order by "
                             "ztp_id)")
                             .arg(id))
                  .toString(),
              QStringLiteral("Can-T=5 T1700=100 F1=50"));
    // Replaced, not added: the first import's totalisers went with it.
    EXPECT_EQ(Conta(QStringLiteral(
                        "select count(*) from ecf_red_z_tp t join ecf_red_z z on z.erz_id=t.erz_id where "
                        "z.") +
                    Dia37),
              3);
    // The coupons of the day agree with the totalisers.
    EXPECT_EQ(ValorTeste(QStringLiteral("select erz_auditoria from ecf_red_z where erz_id=%1").arg(id))
                  .toString()
                  .trimmed(),
              u"S");
}

TEST_F(ReducoesZ, DumpsMalFormadosNaoGravam) {
    struct Caso {
        const char* nome;
        std::function<void(Dump&)> prepara;
        QStringList mensagens;
        int reducoes; // of printer 38 on 11/05/2039 afterwards
    } casos[] = {
        {"caixa sem numero",
         [](Dump& d) { d.linhas_[1] = QStringLiteral("LOJA:0001"); },
         {QStringLiteral("Não foi possível identificar o caixa.")},
         0},
        {"serie diferente",
         [](Dump& d) { d.linhas_[3] = QStringLiteral("FAB:OUTRA"); },
         {QStringLiteral("O Número de série cadastrado para o caixa 38 é diferente de OUTRA.")},
         0},
        {"grande total ilegivel",
         [](Dump& d) {
             d.linhas_ = d.linhas_.mid(0, 5);
             d.Reducao(200, QStringLiteral("abc"), QStringLiteral("10,00"), QStringLiteral("0,00"),
                       {{QStringLiteral("T17,00%"), QStringLiteral("10,00")}});
         },
         {QStringLiteral("Valor ilegível na redução Z (COO 200), linha 20 do arquivo:\rGT FINAL:") +
          QString(37, u' ') + QStringLiteral("abc\r\rO arquivo não foi importado.")},
         0},
        {"documento desconhecido",
         [](Dump& d) {
             d.Coo(151);
             d.linhas_ << QStringLiteral("COMPROVANTE DE OUTRA COISA") << QStringLiteral("fim");
         },
         {QStringLiteral("Tipo desconhecido: Li: ")},
         1},
        {"cortado antes dos totalizadores",
         [](Dump& d) {
             d.linhas_ =
                 d.linhas_.mid(0, int(d.linhas_.indexOf(QStringLiteral("TOTALIZADORES NÃO FISCAIS"))));
         },
         {QStringLiteral(
             "Redução Z incompleta (COO 150): o arquivo não traz os seus totalizadores.\r\rO arquivo "
             "não foi importado.")},
         0},
        {"cortado logo depois do cabecalho",
         [](Dump& d) { d.linhas_ = d.linhas_.mid(0, 12); },
         {QStringLiteral("Redução Z incompleta (COO 150)")},
         0},
        {"grande total negativo",
         [](Dump& d) {
             d.linhas_ = d.linhas_.mid(0, 5);
             d.Reducao(202, QStringLiteral("-1.000,00"), QStringLiteral("10,00"), QStringLiteral("0,00"),
                       {{QStringLiteral("T17,00%"), QStringLiteral("10,00")}});
         },
         {QStringLiteral("Valor negativo na redução Z (COO 202), linha 20 do arquivo:\rGT FINAL:")},
         0},
        {"data impossivel no futuro",
         [](Dump& d) {
             d.linhas_ = d.linhas_.mid(0, 5);
             Dump futuro(38, QStringLiteral("NS-RZ-38"), QStringLiteral("01/11/3011"));
             futuro.Reducao(203, QStringLiteral("10,00"), QStringLiteral("10,00"), QStringLiteral("0,00"),
                            {{QStringLiteral("T17,00%"), QStringLiteral("10,00")}});
             d.linhas_ << futuro.linhas_.mid(5);
         },
         {QStringLiteral(
             "Data futura na redução Z (COO 203), linha 8 do arquivo:\rMOVIMENTO DO DIA: 01/11/3011")},
         0},
        {"dia seguinte a hoje",
         [](Dump& d) {
             Dump amanha(38, QStringLiteral("NS-RZ-38"), QStringLiteral("11/06/2039"));
             amanha.Reducao(151, QStringLiteral("20,00"), QStringLiteral("10,00"), QStringLiteral("0,00"),
                            {{QStringLiteral("T17,00%"), QStringLiteral("10,00")}});
             d.linhas_ << amanha.linhas_.mid(5);
         },
         {QStringLiteral("Data futura na redução Z (COO 151)")},
         0},
        {"segunda reducao ilegivel desfaz a primeira",
         [](Dump& d) {
             Dump outra(38, QStringLiteral("NS-RZ-38"), QStringLiteral("12/05/2039"));
             outra.Reducao(151, QStringLiteral("20,00"), QStringLiteral("10,00"), QStringLiteral("0,00"),
                           {{QStringLiteral("T17,00%"), QStringLiteral("1O,00")}});
             d.linhas_ << outra.linhas_.mid(5);
         },
         {QStringLiteral("Valor ilegível na redução Z (COO 151)")},
         0},
        // the counters go to C405 as printed: one that can't be read is no 0
        {"contador de reinicio ilegivel",
         [](Dump& d) {
             d.linhas_[10] = Dump::Em(QStringLiteral("CRO:"), 43, Dump::Direita(QStringLiteral("2A"), 6));
         },
         {QStringLiteral("CRO ilegível na redução Z (COO 150), linha 11 do arquivo:\rCRO:") +
          QString(42, u' ') + QStringLiteral("2A\r\rO arquivo não foi importado.")},
         0},
        {"contador de reducoes em branco",
         [](Dump& d) { d.linhas_[11] = QStringLiteral("CRZ:"); },
         {QStringLiteral("CRZ ilegível na redução Z (COO 150), linha 12 do arquivo:\rCRZ:")},
         0},
        {"coo ilegivel",
         [](Dump& d) {
             Dump outra(38, QStringLiteral("NS-RZ-38"), QStringLiteral("12/05/2039"));
             outra.Reducao(151, QStringLiteral("20,00"), QStringLiteral("10,00"), QStringLiteral("0,00"),
                           {{QStringLiteral("T17,00%"), QStringLiteral("10,00")}});
             outra.linhas_[5].replace(QStringLiteral("000151"), QStringLiteral("00O151"));
             d.linhas_ << outra.linhas_.mid(5);
         },
         {QStringLiteral("COO ilegível, linha 52 do arquivo:\r12/05/2039 10:00:00      COO:00O151\r\rO "
                         "arquivo não foi importado.")},
         0},
        {"so cupons",
         [](Dump& d) {
             d.linhas_ = d.linhas_.mid(0, 5);
             d.Cupom(210, QStringLiteral("5,00"));
         },
         {QStringLiteral("Diferença cupom COO 210"),
          QStringLiteral(
              "O arquivo não traz nenhuma redução Z com movimento.\r\rO arquivo não foi importado.")},
         0},
        {"soma diferente da venda",
         [](Dump& d) {
             d.linhas_ = d.linhas_.mid(0, 5);
             d.Reducao(201, QStringLiteral("1.000,00"), QStringLiteral("10,10"), QStringLiteral("0,00"),
                       {{QStringLiteral("T17,00%"), QStringLiteral("10,00")}});
         },
         {QStringLiteral("Soma dos totalizadores parciais diferente da venda líquida.\r000201 11/05/2039")},
         1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste(QStringLiteral("delete from ecf_red_z where num_equip=38"));
        Dump d(38, QStringLiteral("NS-RZ-38"), QStringLiteral("11/05/2039"));
        d.Reducao(150, QStringLiteral("10,00"), QStringLiteral("10,00"), QStringLiteral("0,00"),
                  {{QStringLiteral("T17,00%"), QStringLiteral("10,00")}});
        c.prepara(d);
        d.Grava(arquivo_);
        for (const QString& m : c.mensagens)
            Roteiro().EsperaMensagem(m);
        QStringList memo;
        EXPECT_EQ(ImportaReducoesZ(arquivo_, memo), c.reducoes);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from ecf_red_z where num_equip=38")), c.reducoes);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

// A reduction whose day can't be read refuses the whole file, naming the file's line; the reduction
// stored for today is not replaced by it.
TEST_F(ReducoesZ, DataIlegivelRecusaOArquivoENomeiaALinha) {
    ExecutaTeste(QStringLiteral("delete from ecf_red_z where num_equip=38"));
    ExecutaTeste(QStringLiteral("insert into ecf_red_z(erz_id,erz_dt_doc,erz_crz,num_equip,erz_num_coo_fin) "
                                "values(3801,'2039-06-10',300,38,140)"));
    Dump d(38, QStringLiteral("NS-RZ-38"), QStringLiteral("12/05/2039"));
    d.Cupom(159, QStringLiteral("10,00"));
    d.Reducao(160, QStringLiteral("10,00"), QStringLiteral("10,00"), QStringLiteral("0,00"),
              {{QStringLiteral("T17,00%"), QStringLiteral("10,00")}});
    const int linha = int(d.linhas_.indexOf(QStringLiteral("MOVIMENTO DO DIA: 12/05/2039")));
    ASSERT_GT(linha, 0);
    d.linhas_[linha] = QStringLiteral("MOVIMENTO DO DIA: 1?/05/2039");
    d.Grava(arquivo_);
    Roteiro().EsperaMensagem(QStringLiteral("Data ilegível na redução Z (COO 160), linha %1 do arquivo:\r"
                                            "MOVIMENTO DO DIA: 1?/05/2039\r\rO arquivo não foi importado.")
                                 .arg(linha + 1));
    QStringList memo;
    EXPECT_FALSE(ImportaReducoesZ(arquivo_, memo));
    EXPECT_EQ(ValorTeste(QStringLiteral("select list(erz_id) from ecf_red_z where num_equip=38")).toString(),
              QStringLiteral("3801"));
    ExecutaTeste(QStringLiteral("delete from ecf_red_z where num_equip=38"));
}

TEST_F(ReducoesZ, AuditoriaCasaTotalizadoresECuponsDoDia) {
    const auto reducao = [](int id, const QList<std::pair<QString, double>>& totais) {
        ExecutaTeste(QStringLiteral("delete from ecf_red_z where erz_id=%1").arg(id));
        ExecutaTeste(
            QStringLiteral("insert into ecf_red_z(erz_id,erz_dt_doc,num_equip) values(%1,'2039-05-20',38)")
                .arg(id));
        int n = 0;
        for (const auto& [nome, v] : totais)
            ExecutaTeste(QStringLiteral("insert into ecf_red_z_tp(ztp_id,erz_id,ztp_totalizador,ztp_valor) "
                                        "values(%1,%2,'%3',%4)")
                             .arg(id * 10 + n++)
                             .arg(id)
                             .arg(nome)
                             .arg(v));
    };
    Cupom(3801, 38, 500, QStringLiteral("2039-05-20 09:00:00"), 100, {}, {{QStringLiteral("1700"), 100}});
    Cupom(3802, 38, 501, QStringLiteral("2039-05-20 09:05:00"), 49.99, {}, {{QStringLiteral("FF"), 49.99}});
    // Left out: a cancelled coupon and a coupon of another day.
    Cupom(3803, 38, 502, QStringLiteral("2039-05-20 09:10:00"), 7, QStringLiteral("S"),
          {{QStringLiteral("1700"), 7}});
    Cupom(3804, 38, 503, QStringLiteral("2039-05-21 09:10:00"), 7, {}, {{QStringLiteral("1700"), 7}});
    // Items not taxed are recorded "NN" by the point of sale; the printer totals them in N1.
    Cupom(3805, 38, 504, QStringLiteral("2039-05-20 09:15:00"), 10, {}, {{QStringLiteral("NN"), 10}});

    reducao(3801, {{QStringLiteral("T1700"), 100},
                   {QStringLiteral("F1"), 50},
                   {QStringLiteral("Can-T"), 3},
                   {QStringLiteral("N1"), 10}});
    Roteiro().EsperaMensagem(
        QStringLiteral("Diferença detectada entre cupons e reduções: \r\rCupons:\r   FF      "
                       "49,99\r\r\rReduções:\r   FF      50,00\r"));
    EXPECT_FALSE(AuditaReducaoZ(3801, true));
    EXPECT_TRUE(ValorTeste(QStringLiteral("select erz_auditoria from ecf_red_z where erz_id=3801")).isNull());
    EXPECT_EQ(ValorTeste(QStringLiteral("select ztp_auditoria from ecf_red_z_tp where ztp_id=38010"))
                  .toString()
                  .trimmed(),
              u"S");
    EXPECT_TRUE(
        ValorTeste(QStringLiteral("select ztp_auditoria from ecf_red_z_tp where ztp_id=38011")).isNull());
    EXPECT_EQ(ValorTeste(QStringLiteral("select ztp_auditoria from ecf_red_z_tp where ztp_id=38013"))
                  .toString()
                  .trimmed(),
              u"S");

    // The coupons agree once the substitution totaliser is 49,99; Can-T takes no part.
    ExecutaTeste(QStringLiteral("update ecf_red_z_tp set ztp_valor=49.99 where ztp_id=38011"));
    EXPECT_TRUE(AuditaReducaoZ(3801, true));
    EXPECT_EQ(ValorTeste(QStringLiteral("select erz_auditoria from ecf_red_z where erz_id=3801"))
                  .toString()
                  .trimmed(),
              u"S");

    // A coupon situation no totaliser names makes it fail.
    reducao(3802, {{QStringLiteral("T1700"), 100}});
    EXPECT_FALSE(AuditaReducaoZ(3802, false));
}

// What is no printer dump is refused with its cause before anything is read from it.
TEST_F(ReducoesZ, ArquivoQueNaoEDumpRecusadoComACausa) {
    const QString vazio = pasta_.filePath(QStringLiteral("vazio.txt"));
    const QString branco = pasta_.filePath(QStringLiteral("branco.txt"));
    const QString binario = pasta_.filePath(QStringLiteral("binario.bin"));
    const QString semDocumento = pasta_.filePath(QStringLiteral("texto.txt"));
    const auto grava = [](const QString& arquivo, const QByteArray& bytes) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    grava(vazio, {});
    grava(branco, "  \r\n\r\n");
    grava(binario, QByteArray("FAB:NS-RZ-38\r\n\x00\x01\x02\xff\xfe", 19));
    grava(semDocumento, "uma lista de compras\r\nnada de impressora\r\n");
    const struct {
        QString arquivo, causa;
    } casos[] = {
        {pasta_.filePath(QStringLiteral("nao_existe.txt")), QStringLiteral("O arquivo não existe.")},
        {pasta_.path(), QStringLiteral("É uma pasta, não um arquivo.")},
        {vazio, QStringLiteral("O arquivo está vazio.")},
        {branco, QStringLiteral("O arquivo está vazio.")},
        {binario, QStringLiteral("O arquivo não é um texto da impressora fiscal (conteúdo binário).")},
        {semDocumento, QStringLiteral("O arquivo não traz nenhum documento da impressora fiscal (COO).")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo.toStdString());
        Roteiro().EsperaMensagem(c.arquivo + QStringLiteral("\r\r") + c.causa +
                                 QStringLiteral("\r\rO arquivo não foi importado."));
        QStringList memo;
        EXPECT_EQ(ImportaReducoesZ(c.arquivo, memo), 0);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    // A named pipe chosen as the dump, no writer ever coming: refused in words at once, never waited on.
    FifoNaPasta fifo(pasta_.filePath(QStringLiteral("pipe.txt")));
    ASSERT_TRUE(fifo.Criado());
    Roteiro().EsperaMensagem(pasta_.filePath(QStringLiteral("pipe.txt")) +
                             QStringLiteral("\r\rNão foi possível ler o arquivo: "));
    QStringList memo;
    EXPECT_EQ(ImportaReducoesZ(pasta_.filePath(QStringLiteral("pipe.txt")), memo), 0);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_FALSE(fifo.Liberou());
}

// Amounts written with a decimal point are read as such by the one reader of imported numbers: 100.50
// is a hundred and fifty cents, not ten thousand and fifty.
TEST_F(ReducoesZ, ValorComPontoDecimalLidoComoTal) {
    ExecutaTeste(QStringLiteral("delete from ecf_red_z where num_equip=38"));
    Dump d(38, QStringLiteral("NS-RZ-38"), QStringLiteral("13/05/2039"));
    d.Reducao(170, QStringLiteral("98765.40"), QStringLiteral("100.50"), QStringLiteral("0.00"),
              {{QStringLiteral("T17,00%"), QStringLiteral("100.50")}});
    d.Grava(arquivo_);
    QStringList memo;
    ASSERT_EQ(ImportaReducoesZ(arquivo_, memo), 1);
    const QString reducao =
        QStringLiteral("select %1 from ecf_red_z where num_equip=38 and erz_num_coo_fin=170");
    EXPECT_DOUBLE_EQ(ValorTeste(reducao.arg(QStringLiteral("erz_vl_brt"))).toDouble(), 100.5);
    EXPECT_DOUBLE_EQ(ValorTeste(reducao.arg(QStringLiteral("erz_gt_fin"))).toDouble(), 98765.4);
    EXPECT_DOUBLE_EQ(ValorTeste(QStringLiteral("select ztp_valor from ecf_red_z_tp where erz_id=(") +
                                reducao.arg(QStringLiteral("erz_id")) + u')')
                         .toDouble(),
                     100.5);
    ExecutaTeste(QStringLiteral("delete from ecf_red_z where num_equip=38"));
}

TEST(ReducoesZNomes, TotalizadorNormalizado) {
    const std::pair<const char*, const char*> casos[] = {
        {"T1700", "1700"},      {"01T1700", "1700"},  {"F1", "FF"}, {"I1", "II"},  {"S0500", "S05,00%"},
        {"01S0500", "S05,00%"}, {"S0200", "S02,00%"}, {"N1", "NN"}, {"Can-T", ""}, {"Can-S", ""},
    };
    for (const auto& [nome, normal] : casos)
        EXPECT_EQ(TotalizadorNormalizado(QLatin1String(nome)), QLatin1String(normal)) << nome;
}

TEST_F(ReducoesZ, TelaImportaEListaAReducaoComEspelhoDoCupom) {
    Cupom(3811, 38, 600, QStringLiteral("2039-05-25 09:00:00"), 35, {}, {{QStringLiteral("1700"), 35}});
    Dump d(38, QStringLiteral("NS-RZ-38"), QStringLiteral("25/05/2039"));
    d.Cupom(600, QStringLiteral("35,00"));
    d.Reducao(601, QStringLiteral("500,00"), QStringLiteral("35,00"), QStringLiteral("0,00"),
              {{QStringLiteral("T18,00%"), QStringLiteral("35,00")}});
    d.Grava(arquivo_);
    const auto antigo = TfrmEcfRedZ::EscolheArquivoDump();
    TfrmEcfRedZ::EscolheArquivoDump() = [this] { return arquivo_; };
    TfrmEcfRedZ form;
    form.FormActivate();
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo Importado."));
    form.Button1Click();
    TfrmEcfRedZ::EscolheArquivoDump() = antigo;
    EXPECT_TRUE(form.m2->toPlainText().contains(QStringLiteral("COO: 000601 RZ")));
    const int id = Conta(QStringLiteral("select erz_id from ecf_red_z where erz_num_coo_fin=601"));
    // T1800 against coupons of 1700: not confirmed, so listed whatever its date, with its totaliser.
    ASSERT_TRUE(form.Seleciona(id));
    form.CarregaTotalizadores();
    EXPECT_EQ(form.LinhasTotalizadores(), 1);

    const QStringList espelho = EspelhoCupom(38, 600);
    ASSERT_GE(espelho.size(), 8);
    EXPECT_EQ(espelho[0], QStringLiteral("ESPELHO DE CUPOM FISCAL"));
    EXPECT_EQ(espelho[2], QStringLiteral("COO: 600                     Data: 25/05/2039"));
    EXPECT_EQ(espelho[3], QStringLiteral("Equipamento: NS-RZ-38"));
    EXPECT_TRUE(espelho[6].contains(QStringLiteral("T17,00%"))) << espelho[6].toStdString();
    EXPECT_TRUE(espelho.last() == QStringLiteral("Obrigado, Volte Sempre!"));
    EXPECT_TRUE(EspelhoCupom(38, 999).isEmpty());
}

// The printer chosen on the screen is its whole number: 3701 lists its own reductions, not those of 370
// (the filter once read the line's first three characters).
TEST_F(ReducoesZ, TelaFiltraPeloNumeroInteiroDoEcf) {
    for (const int caixa : {370, 3701}) {
        ExecutaTeste(QStringLiteral("insert into ecf_equip(num_equip,num_ns,modelo) values(%1,'NS-%1','M%1')")
                         .arg(caixa));
        ExecutaTeste(QStringLiteral("insert into ecf_red_z(erz_id,erz_dt_doc,erz_cro,erz_crz,erz_num_coo_fin,"
                                    "erz_gt_fin,erz_vl_brt,num_equip,erz_vl_pis,erz_vl_cofins) "
                                    "values(%1,'2039-05-11',1,1,1,1,1,%1,0,0)")
                         .arg(caixa));
    }
    TfrmEcfRedZ form;
    form.FormActivate();
    for (const int caixa : {370, 3701}) {
        SCOPED_TRACE(caixa);
        const int linha = form.cboEcf->findData(caixa);
        ASSERT_GT(linha, 0);
        form.cboEcf->setCurrentIndex(linha);
        form.AtualizaReducoes();
        EXPECT_EQ(form.Linhas(), 1);
        EXPECT_TRUE(form.Seleciona(caixa));
        EXPECT_FALSE(form.Seleciona(caixa == 370 ? 3701 : 370));
    }
    ExecutaTeste(QStringLiteral("delete from ecf_red_z where num_equip in (370,3701)"));
    ExecutaTeste(QStringLiteral("delete from ecf_equip where num_equip in (370,3701)"));
}

// A weighed item is priced at its whole quantity: 1,375 kg at 10,00 is 13,75 (cut to 1,37 kg it showed
// 13,70).
TEST_F(ReducoesZ, EspelhoDoCupomMultiplicaAQuantidadeInteira) {
    Cupom(3812, 38, 602, QStringLiteral("2039-05-26 09:00:00"), 13.75, {}, {{QStringLiteral("1700"), 10}});
    ExecutaTeste(QStringLiteral("update item_ecf set icf_quant=1.375 where cf_id=3812"));
    const QStringList espelho = EspelhoCupom(38, 602);
    ASSERT_GE(espelho.size(), 7);
    EXPECT_TRUE(espelho[6].startsWith(QStringLiteral("    1,375x10,00"))) << espelho[6].toStdString();
    EXPECT_TRUE(espelho[6].endsWith(QStringLiteral(" 13,75"))) << espelho[6].toStdString();
}

// A unit price wider than its column used to lose its last digit (1.234.567,8): the line now grows.
TEST_F(ReducoesZ, EspelhoDoCupomEscreveOValorInteiro) {
    Cupom(3813, 38, 605, QStringLiteral("2039-05-26 10:00:00"), 1, {}, {{QStringLiteral("1700"), 1}});
    ExecutaTeste(QStringLiteral("update ecf set cf_valor=1234567.89 where cf_id=3813"));
    ExecutaTeste(QStringLiteral("update item_ecf set icf_valor=1234567.89 where cf_id=3813"));
    const QStringList espelho = EspelhoCupom(38, 605);
    ASSERT_GE(espelho.size(), 9);
    EXPECT_TRUE(espelho[6].startsWith(QStringLiteral("        1x1.234.567,89 "))) << espelho[6].toStdString();
    EXPECT_TRUE(espelho[6].endsWith(QStringLiteral(" 1.234.567,89"))) << espelho[6].toStdString();
    EXPECT_EQ(espelho[8],
              QStringLiteral("Total:       ") + AlinhaDireita(QStringLiteral("1.234.567,89"), 35));
}

// A file that gives nothing (an empty one, one of coupons only) is told why, never "Arquivo Importado.".
TEST_F(ReducoesZ, TelaSoDizImportadoQuandoAlgoFoiGravado) {
    Dump soCupons(38, QStringLiteral("NS-RZ-38"), QStringLiteral("27/05/2039"));
    soCupons.Cupom(620, QStringLiteral("0,00"));
    const struct {
        const char* nome;
        QByteArray conteudo; // empty: the dump of coupons only
        QString causa;
    } casos[] = {
        {"vazio", "\r\n", QStringLiteral("O arquivo está vazio.")},
        {"so cupons", {}, QStringLiteral("O arquivo não traz nenhuma redução Z com movimento.")},
    };
    const auto antigo = TfrmEcfRedZ::EscolheArquivoDump();
    TfrmEcfRedZ::EscolheArquivoDump() = [this] { return arquivo_; };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.conteudo.isEmpty()) {
            soCupons.Grava(arquivo_);
        } else {
            QFile f(arquivo_);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.conteudo);
        }
        TfrmEcfRedZ form;
        form.FormActivate();
        Roteiro().Limpa();
        Roteiro().EsperaMensagem(c.causa);
        form.Button1Click();
        for (const auto& m : Roteiro().Mostrados())
            EXPECT_FALSE(m.texto.contains(QStringLiteral("Arquivo Importado."))) << m.texto.toStdString();
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    TfrmEcfRedZ::EscolheArquivoDump() = antigo;
}

// A dump whose printer is not the registered one is refused: the screen says why and nothing else.
TEST_F(ReducoesZ, TelaNaoDizImportadoQuandoOArquivoERecusado) {
    Dump d(38, QStringLiteral("NS-OUTRA"), QStringLiteral("26/05/2039"));
    d.Reducao(610, QStringLiteral("500,00"), QStringLiteral("35,00"), QStringLiteral("0,00"),
              {{QStringLiteral("T18,00%"), QStringLiteral("35,00")}});
    d.Grava(arquivo_);
    const auto antigo = TfrmEcfRedZ::EscolheArquivoDump();
    TfrmEcfRedZ::EscolheArquivoDump() = [this] { return arquivo_; };
    TfrmEcfRedZ form;
    form.FormActivate();
    Roteiro().EsperaMensagem(
        QStringLiteral("O Número de série cadastrado para o caixa 38 é diferente de NS-OUTRA."));
    form.Button1Click();
    TfrmEcfRedZ::EscolheArquivoDump() = antigo;
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from ecf_red_z where erz_num_coo_fin=610")), 0);
}

} // namespace

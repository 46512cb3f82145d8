// Web orders turned into lots, the web order system played by a loopback server with recorded replies:
// the manufactured items become pending lots with their components, a refused or malformed reply writes
// nothing, an order already on a sale note is a repeat.
#include "core/varglobal.h"
#include "production/lotes_pedido_web.h"
#include "tests/production/lotes_apoio.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/servidores_locais.h"

#include <gtest/gtest.h>

namespace {

const QByteArray PedidoGravado = R"(<?xml version="1.0" encoding="UTF-8"?>
<DADOS>
 <CD_RETORNO>0</CD_RETORNO>
 <MSG_RETORNO>OK</MSG_RETORNO>
 <ITEM>
  <COD_PRODUTO>PROD1</COD_PRODUTO><QUANTIDADE>2</QUANTIDADE><VALOR>1.234,50</VALOR>
  <COMPONENTE><COD_PRODUTO>C1</COD_PRODUTO><QUANTIDADE>2,5</QUANTIDADE></COMPONENTE>
  <COMPONENTE><COD_PRODUTO>XX9</COD_PRODUTO><QUANTIDADE>1</QUANTIDADE></COMPONENTE>
 </ITEM>
 <ITEM>
  <COD_PRODUTO>C1</COD_PRODUTO><QUANTIDADE>5</QUANTIDADE><VALOR>10,00</VALOR>
 </ITEM>
 <ITEM>
  <COD_PRODUTO>PROD2</COD_PRODUTO><QUANTIDADE>1</QUANTIDADE><VALOR>99,90</VALOR>
  <COMPONENTE><COD_PRODUTO>C1</COD_PRODUTO><QUANTIDADE>1</QUANTIDADE></COMPONENTE>
 </ITEM>
</DADOS>)";

class PedidoWebLotes : public TesteLotes {
protected:
    PedidoWebLotes() : TesteLotes(QStringLiteral("WEB"), ComDireitos) {}
    void SetUp() override {
        TesteLotes::SetUp();
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(2, "C1", "PLACA");
        InsereMaterial(3, "PROD2", "OUTRO MONTADO");
        Executa("update materiais set mat_pm='S' where mat_pk in(1,3)");
        InsereLote({4321, "C", "2024-05-20 09:00:00", "PROD1", 1});
    }
    void LimpaTabelas() override { Executa("delete from notas where not_id>=9100 and not_id<9200"); }
    static QString Endereco(const ServidorHttpLocal& s) {
        return s.Endereco() +
               QStringLiteral("/webvesko/servlet/ServletEnvioDadosZORB?cd_rotina=1&num_documento=77");
    }
    static int Lotes() { return Contagem("select count(*) from lotep where lop_id<>4321"); }
};

TEST_F(PedidoWebLotes, ItensFabricadosViramLotesPendentes) {
    ServidorHttpLocal servidor([](const PedidoHttp&) {
        RespostaTeste r;
        r.tipo = "text/xml; charset=UTF-8";
        r.corpo = PedidoGravado;
        return r;
    });
    Roteiro().EsperaMensagem("O componente \"XX9\" não está cadastrado e não foi inserido.");
    const QList<int> lotes = ImportaPedidoWebLotes(77, Endereco(servidor));
    EXPECT_EQ(lotes, QList<int>({4400, 4500})) << "múltiplos de 100 seguidos; o ítem comprado fica fora";
    ASSERT_EQ(servidor.Pedidos().size(), 1u);
    EXPECT_TRUE(servidor.Pedidos()[0].caminho.endsWith("num_documento=77"));
    EXPECT_EQ(
        Valor("select trim(mat_id)||'/'||cast(lop_quant as integer)||'/'||lop_situacao||'/'||lop_obs||'/'||"
              "cast(lop_prven as numeric(12,2))||'/'||usu_id||'/'||lop_versao from lotep where lop_id=4400"),
        "PROD1/2/E/PEDIDO: 77/1234.50/9001/1");
    EXPECT_EQ(
        Valor(
            "select list(trim(mat_id)||'='||cast(ilp_quant as numeric(9,2))) from itemlp where lop_id=4400"),
        "C1=2.50");
    EXPECT_EQ(
        Valor("select trim(mat_id)||'/'||cast(lop_prven as numeric(12,2)) from lotep where lop_id=4500"),
        "PROD2/99.90");
}

TEST_F(PedidoWebLotes, RespostaRecusadaOuMalFormadaNadaGrava) {
    struct Caso {
        const char* nome;
        int status;
        QByteArray corpo;
        const char* mensagem;
    } casos[] = {
        {"documento não encontrado", 200,
         "<DADOS><CD_RETORNO>8</CD_RETORNO><MSG_RETORNO>Pedido 77 inexistente</MSG_RETORNO></DADOS>",
         "Código de retorno diferente de zero.\r8  = Doc. não encontrado\r\r\rPedido 77 inexistente\rhttp"},
        {"código desconhecido", 200, "<DADOS><CD_RETORNO>5</CD_RETORNO></DADOS>",
         "5 = Erro não identificado"},
        {"resposta cortada", 200, "<DADOS><CD_RETORNO>0</CD_RETORNO><ITEM><COD_PRODUTO>PROD1",
         "Pedido incompleto."},
        {"erro do servidor", 500, "<html><body>Internal error</body></html>", "Pedido incompleto."},
        // Read from the parsed reply: a return code or the data inside a comment or a CDATA text are none
        // (the raw text was cut at the first tag of that name).
        {"retorno num comentário", 200,
         "<DADOS><!-- <CD_RETORNO>0</CD_RETORNO> --><CD_RETORNO>8</CD_RETORNO><ITEM><COD_PRODUTO>PROD2"
         "</COD_PRODUTO><QUANTIDADE>1</QUANTIDADE><VALOR>5</VALOR></ITEM></DADOS>",
         "Código de retorno diferente de zero.\r8  = Doc. não encontrado"},
        {"retorno num CDATA", 200,
         "<DADOS><OBS><![CDATA[<CD_RETORNO>0</CD_RETORNO>]]></OBS><CD_RETORNO>8</CD_RETORNO><ITEM>"
         "<COD_PRODUTO>PROD2</COD_PRODUTO><QUANTIDADE>1</QUANTIDADE><VALOR>5</VALOR></ITEM></DADOS>",
         "Código de retorno diferente de zero.\r8  = Doc. não encontrado"},
        {"dados só num comentário", 200,
         "<html><!-- <DADOS><CD_RETORNO>0</CD_RETORNO><ITEM><COD_PRODUTO>PROD2</COD_PRODUTO><QUANTIDADE>1"
         "</QUANTIDADE><VALOR>5</VALOR></ITEM></DADOS> --><body>Erro</body></html>",
         "Pedido incompleto."},
        {"quantidade ilegível", 200,
         "<DADOS><CD_RETORNO>0</CD_RETORNO><ITEM><COD_PRODUTO>PROD2</COD_PRODUTO><QUANTIDADE>1</QUANTIDADE>"
         "<VALOR>5</VALOR></ITEM><ITEM><COD_PRODUTO>PROD1</COD_PRODUTO><QUANTIDADE>dois</QUANTIDADE>"
         "<VALOR>5</VALOR></ITEM></DADOS>",
         "Quantidade ou valor inválido no ítem \"PROD1\""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ServidorHttpLocal servidor([&c](const PedidoHttp&) {
            RespostaTeste r;
            r.status = c.status;
            r.tipo = "text/xml";
            r.corpo = c.corpo;
            return r;
        });
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        EXPECT_TRUE(ImportaPedidoWebLotes(77, Endereco(servidor)).isEmpty());
        EXPECT_EQ(Lotes(), 0);
        EXPECT_EQ(Contagem("select count(*) from itemlp"), 0);
    }
    // A server that isn't there.
    Roteiro().EsperaMensagem("Pedido incompleto.");
    EXPECT_TRUE(
        ImportaPedidoWebLotes(77, QStringLiteral("http://127.0.0.1:%1/x").arg(PortaFechada())).isEmpty());
    EXPECT_EQ(Lotes(), 0);
}

TEST_F(PedidoWebLotes, EnderecoEPedidoRepetido) {
    const bool desenvolvedor = ModoDesenvolvedor;
    ModoDesenvolvedor = false;
    EXPECT_EQ(EnderecoPedidoWeb("10.0.0.5", 77),
              "http://10.0.0.5:8080/webvesko/servlet/ServletEnvioDadosZORB?cd_rotina=1&num_documento=77");
    ModoDesenvolvedor = desenvolvedor;

    EXPECT_FALSE(PedidoRepetido(77));
    Executa("insert into "
            "notas(not_id,not_num,not_dh,not_uf,not_es,not_tipo,not_ct,fis_cfop,not_lan_emi,not_situacao,"
            "not_pedido)values(9101,9101,'2024-05-10 10:00:00','SP','S','V',203,5102,'E','N',77)");
    EXPECT_TRUE(PedidoRepetido(77));
    Executa("update notas set not_dh_c='2024-05-11' where not_id=9101");
    EXPECT_FALSE(PedidoRepetido(77)) << "a nota cancelada não conta";
}

// Where quantities are fractional, 2,5 kg ordered makes a lot of 2,5 (whole-number code refused the order as
// an invalid quantity); a product controlled by serial number ordered by the fraction refuses the order,
// naming the product. Without the setting 2,5 is refused as before.
TEST_F(PedidoWebLotes, PedidoFracionadoViraLoteFracionado) {
    struct Fracionada {
        QChar antes = QuantFracionada;
        ~Fracionada() { QuantFracionada = antes; }
    } volta;
    const QString pedido =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DADOS><CD_RETORNO>0</CD_RETORNO>"
                       "<MSG_RETORNO>OK</MSG_RETORNO><ITEM><COD_PRODUTO>PROD1</COD_PRODUTO><QUANTIDADE>"
                       "2,5</QUANTIDADE><VALOR>10,00</VALOR><COMPONENTE><COD_PRODUTO>C1</COD_PRODUTO>"
                       "<QUANTIDADE>0,4</QUANTIDADE></COMPONENTE></ITEM></DADOS>");
    QuantFracionada = u'S';
    const QList<int> lotes = ImportaRespostaPedidoWeb(78, pedido, QStringLiteral("local"));
    ASSERT_EQ(lotes.size(), 1);
    EXPECT_EQ(
        Valor(QStringLiteral("select cast(lop_quant as numeric(9,4))||'/'||lop_situacao from lotep where "
                             "lop_id=%1")
                  .arg(lotes[0])),
        "2.5000/E");

    Executa("update materiais set mat_ns='P' where mat_pk=1");
    Roteiro().EsperaMensagem("O produto \"PROD1-PRODUTO MONTADO\" é controlado por número de série");
    Roteiro().EsperaMensagem("Pedido não importado.");
    EXPECT_TRUE(ImportaRespostaPedidoWeb(79, pedido, QStringLiteral("local")).isEmpty());
    Executa("update materiais set mat_ns='N' where mat_pk=1");

    QuantFracionada = u'N';
    Roteiro().EsperaMensagem("Quantidade ou valor inválido no ítem \"PROD1\"");
    EXPECT_TRUE(ImportaRespostaPedidoWeb(80, pedido, QStringLiteral("local")).isEmpty());
    EXPECT_EQ(Lotes(), 1);
}

} // namespace

// What the note screen tells the web order system: the report of a confirmed note and the upload of an
// authorised one, against the web system played on a loopback address.
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "notes/frmnotas.h"
#include "notes/webvesko_retorno.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/notes/notatela_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/webvesko_apoio.h"

#include "platform/caminhos.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QSettings>

namespace {

using namespace NotaS;

const QString Empresa = QStringLiteral("11444777000161");

class RetornoWebVeskoTeste : public TelaNotas {
protected:
    void SetUp() override {
        TelaNotas::SetUp();
        ExecutaTeste("delete from notas_c101 where not_id between 7000 and 7999");
        criouConfig_ = ValorTeste("select count(*) from config").toInt() == 0;
        if (criouConfig_) ExecutaTeste("insert into config(pro_cnpj,pro_uf)values('11444777000161','BA')");
        ExecutaTeste(QStringLiteral("update config set ip_webvenda=null,ip_webvesko1='%1'").arg(web_.Host()));
        QFile::remove(plataforma::MapeiaCaminho("c:\\tempzorb\\ipwebvesko.txt"));
        cnpj_ = CNPJEmpresa;
        CNPJEmpresa = Empresa;
    }
    void TearDown() override {
        if (criouConfig_) ExecutaTeste("delete from config");
        CNPJEmpresa = cnpj_;
        EXPECT_FALSE(Roteiro().Pendentes());
        TelaNotas::TearDown();
    }
    // A confirmed note with two items.
    void NotaConfirmada(int id, const QString& atribuicoes) {
        Escreve({id, "N", 3, "2024-05-20 09:00:00", "not_num=1234,not_serie=1," + atribuicoes});
        Item(id, {.prven = 12.345, .mat = "TNR1"});
        Item(id, {.prven = 3, .mat = "TNR2"});
        ExecutaTeste("update materiais set mat_prcom=10.555 where mat_id='TNR1'");
        ExecutaTeste("update materiais set mat_prcom=2 where mat_id='TNR2'");
    }

    WebVeskoLocal web_;

private:
    bool criouConfig_ = false;
    QString cnpj_;
};

TEST_F(RetornoWebVeskoTeste, PedidosDeRetornoPorRotina) {
    const QStringList codigos{"A", "B"}, valores{"1.50", "2.00"};
    EXPECT_EQ(
        PedidoRetornoWebVesko(1, {}, "CHAVE", "1,5", "0", codigos, valores, "20/05/2024", "77", "1", "nf",
                              "501"),
        ":8080/webvesko/servlet/ServletRecebimentoDadosZORB?cd_rotina=1&num_documento=501&tp_nf_cf=nf&"
        "serie_nf=1&num_nf_cf=77&dt_nf_cf=20/05/2024&obs_nf_cf=&tp_documento=2&cd_item=1&vl_sem_imposto=1.50&"
        "cd_item=2&vl_sem_imposto=2.00&&vl_fpc_uf_dest=1,5&vl_icms_uf_dest=0&chNFe=CHAVE");
    EXPECT_EQ(PedidoRetornoWebVesko(10, "I", {}, {}, {}, codigos, valores, {}, {}, {}, {}, "900"),
              ":8080/webvesko/servlet/ServletRecebeVlCustoProdZORB?num_ped_compra=900&tp_ped_compra=I&"
              "cd_produto=A&vl_custo_ZORB=1.50&cd_produto=B&vl_custo_ZORB=2.00&");
    EXPECT_EQ(PedidoRetornoWebVesko(23, {}, {}, {}, {}, {}, {}, "20/05/2024", "77", "1", "nf", "31"),
              ":8080/webvesko/servlet/ServletRecebeArquivoNotaFiscalOS?num_os=31&num_nf=77&dt_nf=20/05/2024");
    EXPECT_TRUE(PedidoRetornoWebVesko(4, {}, "K", "0", "0", codigos, valores, "d", "1", "1", "cf", "5")
                    .contains("tp_documento=2&&vl_fpc_uf_dest=0")); // transfers send no item pairs
}

TEST_F(RetornoWebVeskoTeste, VendaDoPedidoMandaOCustoMedioDeCadaItem) {
    ASSERT_TRUE(web_.Ativo()) << web_.Falha().toStdString();
    web_.Responde("ServletRecebimentoDadosZORB", "OK GRAVADO");
    NotaConfirmada(7001, "not_rotina=1,not_pedido=501,not_pedido_web_vesko='S',not_chave_nfe='" +
                             QString(44, u'3') + "'");
    QString texto;
    RetornoWebVesko(7001, texto);
    ASSERT_EQ(web_.Caminhos().size(), 1);
    const QString caminho = web_.Caminhos().first();
    EXPECT_TRUE(
        caminho.startsWith("/webvesko/servlet/ServletRecebimentoDadosZORB?cd_rotina=1&num_documento=501&"
                           "tp_nf_cf=nf&serie_nf=1&num_nf_cf=1234&dt_nf_cf=20/05/2024&"))
        << caminho.toStdString();
    EXPECT_TRUE(caminho.contains("&cd_item=1&vl_sem_imposto=10.56&cd_item=2&vl_sem_imposto=2&"))
        << caminho.toStdString();
    EXPECT_TRUE(caminho.endsWith("&chNFe=" + QString(44, u'3')));
    EXPECT_TRUE(texto.startsWith("URL: " + web_.Host() + ":8080/webvesko/"));
    EXPECT_TRUE(texto.endsWith("\r\rResultado: OK GRAVADO"));
}

TEST_F(RetornoWebVeskoTeste, CompraDoPedidoEstrangeiroMandaOsPrecos) {
    ASSERT_TRUE(web_.Ativo()) << web_.Falha().toStdString();
    NotaConfirmada(7002, "not_tipo='C',not_uf='EX',not_pedido=900,not_rotina=null");
    QString texto;
    RetornoWebVesko(7002, texto);
    ASSERT_EQ(web_.Caminhos().size(), 1);
    EXPECT_EQ(web_.Caminhos().first(), "/webvesko/servlet/ServletRecebeVlCustoProdZORB?num_ped_compra=900&"
                                       "tp_ped_compra=I&cd_produto=TNR1&vl_custo_ZORB=12.35&cd_produto=TNR2&"
                                       "vl_custo_ZORB=3&");
}

TEST_F(RetornoWebVeskoTeste, NotaSemDocumentoNaoMandaNada) {
    NotaConfirmada(7003, "not_rotina=null,not_pedido=null");
    QString texto = "x";
    RetornoWebVesko(7003, texto);
    EXPECT_TRUE(texto.isEmpty());
    EXPECT_TRUE(web_.Caminhos().isEmpty());
}

TEST_F(RetornoWebVeskoTeste, WebVeskoForaDoArNaoParaAConfirmacao) {
    ExecutaTeste("update config set ip_webvesko1='" + HostSemServidor() + "'");
    NotaConfirmada(7004, "not_rotina=11,not_pedido=12");
    QString texto;
    RetornoWebVesko(7004, texto);
    EXPECT_TRUE(texto.contains("cd_rotina=11&num_documento=12&"));
    EXPECT_TRUE(texto.endsWith("Resultado:"));
}

TEST_F(RetornoWebVeskoTeste, ItemDoMenuMostraORetornoDaNotaSelecionada) {
    ASSERT_TRUE(web_.Ativo()) << web_.Falha().toStdString();
    web_.Responde("ServletRecebimentoDadosZORB", "GRAVADO");
    NotaConfirmada(7007, "not_rotina=4,not_pedido=88,not_tipo='T'");
    TfrmNotaS f;
    f.cbo->setCurrentIndex(int(TipoListaNotas::Notas));
    f.cboChange(nullptr);
    ASSERT_TRUE(f.Reposiciona(7007));
    Roteiro().EsperaMensagem(
        "Retorno WebVesko gerado.\r\rURL: " + web_.Host() +
        ":8080/webvesko/servlet/ServletRecebimentoDadosZORB?cd_rotina=4&num_documento=88&");
    f.Item("Gerar Retorno WebVesko")->trigger();
    EXPECT_EQ(web_.Caminhos().size(), 1);
}

// The upload of an authorised sale: once accepted it is not sent again unless forced.
TEST_F(RetornoWebVeskoTeste, UploadUmaVezSoSalvoForcado) {
    ASSERT_TRUE(web_.Ativo()) << web_.Falha().toStdString();
    InterruptorTeste grupo("GrupoVesko", Empresa);
    NotaConfirmada(7005, "not_pedido=501,not_pedido_web_vesko=null");
    int dv = 0;
    const QString chave = TModNotaClass::Chave_Acesso_NFE(7005, dv, false);
    ASSERT_EQ(chave.size(), 44);
    for (const QString& nome : {chave + ".pdf", chave + "-nfe.xml"}) {
        QFile f(QString(plataforma::PastaTemp() + "/" + nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("conteudo");
    }
    web_.Responde("ServletEnvioArquivoNota", "Arquivo recebido: Sucesso");
    UploadNotaWebVesko(7005, false);
    ASSERT_EQ(web_.Pedidos().size(), 1);
    const PedidoHttp p = web_.Pedidos().front();
    EXPECT_EQ(QString::fromUtf8(p.caminho),
              "/webvesko/servlet/ServletEnvioArquivoNota?origem=V&numPedido=501&"
              "cpnjUnidade=11444777000161&pedido_web_vesko=nao");
    EXPECT_EQ(p.corpo.count("name=\"arq\""), 2);
    EXPECT_LT(p.corpo.indexOf(".pdf"), p.corpo.indexOf("-nfe.xml"));
    EXPECT_EQ(TextoChar("select not_upload_nfe_webvesko from notas where not_id=7005"), "S");
    UploadNotaWebVesko(7005, false);
    EXPECT_EQ(web_.Pedidos().size(), 1u);
    UploadNotaWebVesko(7005, true);
    EXPECT_EQ(web_.Pedidos().size(), 2u);
}

TEST_F(RetornoWebVeskoTeste, UploadRecusadoMostraERepeteDepois) {
    ASSERT_TRUE(web_.Ativo()) << web_.Falha().toStdString();
    InterruptorTeste grupo("GrupoVesko", Empresa);
    NotaConfirmada(7006, "not_pedido=502");
    int dv = 0;
    const QString chave = TModNotaClass::Chave_Acesso_NFE(7006, dv, false);
    QFile f(QString(plataforma::PastaTemp() + "/" + chave + ".pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pdf");
    f.close();
    web_.Responde("ServletEnvioArquivoNota", "ERRO: pedido fechado");
    Roteiro().EsperaMensagem("ERRO: pedido fechado");
    UploadNotaWebVesko(7006, false);
    EXPECT_TRUE(Nulo("select not_upload_nfe_webvesko from notas where not_id=7006"));
    // an entered sale is never uploaded, and a company outside the group uploads nothing
    AlteraNota(7006, "not_lan_emi='L'");
    UploadNotaWebVesko(7006, true);
    EXPECT_EQ(web_.Pedidos().size(), 1u);
}

// An entered purchase has no DANFE of ours: its stored XML goes alone, to the manufacturer's archive and
// to the web system, under the key it was entered with.
TEST_F(RetornoWebVeskoTeste, CompraLancadaEnviaSoOXmlGuardado) {
    ASSERT_TRUE(web_.Ativo()) << web_.Falha().toStdString();
    InterruptorTeste grupo("GrupoVesko", Empresa);
    InterruptorTeste compras("RegraUploadCompras", Empresa);
    QSettings ini(plataforma::ArquivoPastaExecutavel("ZORB_INSTALACAO.INI"), QSettings::IniFormat);
    ini.setValue("Fabricante/Servidor", "http://" + web_.Host() + ":8080");
    ini.sync();
    const QString chave = QString(44, u'5');
    const QString xml = plataforma::PastaTemp() + "/" + chave + "-nfe.xml";
    QFile::remove(xml);
    NotaConfirmada(
        7008, "not_tipo='C',not_pedido=903,not_lan_emi='L',not_xml_armazenado='S',not_chave_nfe='" + chave +
                  "',not_xml='<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc>COMPRA LANÇADA "
                  "EM SÃO CRISTÓVÃO</nfeProc>'");
    web_.Responde("xml_nfe/upload", "S");
    web_.Responde("ServletEnvioArquivoNota", "Arquivo recebido: Sucesso");
    UploadNotaWebVesko(7008, false);
    ini.remove("Fabricante/Servidor");
    ini.sync();
    ASSERT_EQ(web_.Pedidos().size(), 2u);
    EXPECT_TRUE(QString::fromUtf8(web_.Pedidos().front().caminho).startsWith("/xml_nfe/upload"));
    const PedidoHttp p = web_.Pedidos().back();
    EXPECT_EQ(QString::fromUtf8(p.caminho),
              "/webvesko/servlet/ServletEnvioArquivoNota?origem=C&num_ped_compra=903&tp_pedido=N");
    EXPECT_EQ(p.corpo.count("name=\"arq\""), 1);
    EXPECT_TRUE(p.corpo.contains((chave + "-nfe.xml").toUtf8()));
    // The document's own UTF-8 bytes, as its declaration says (they used to go re-encoded as WIN1252).
    const QByteArray documento =
        QStringLiteral("<nfeProc>COMPRA LANÇADA EM SÃO CRISTÓVÃO</nfeProc>").toUtf8();
    EXPECT_TRUE(p.corpo.contains(documento));
    EXPECT_TRUE(web_.Pedidos().front().corpo.contains(documento));
    EXPECT_EQ(TextoChar("select not_upload_nfe_webvesko from notas where not_id=7008"), "S");
    QFile::remove(xml);
}

// The marketplace's answer is read from its document: a return inside a comment is none, a prefix and a
// CDATA value are read as the document says.
TEST_F(RetornoWebVeskoTeste, RetornoDoMarketplaceLidoDoDocumento) {
    ASSERT_TRUE(web_.Ativo()) << web_.Falha().toStdString();
    ConfiguraInstalacao(QStringLiteral("WebVesko/Marketplace"), QStringLiteral("http://") + web_.Host());
    Escreve({7801, "N", 3, "2024-05-20 09:00:00", "not_num=5801,not_serie=3"});
    Escreve({7802, "N", 3, "2024-05-20 09:00:00", "not_num=5802,not_serie=3"});
    web_.Responde("num_documento=5801", "<DADOS><!-- <CD_RETORNO>0</CD_RETORNO><PEDIDO_WEB_VESKO>999"
                                        "</PEDIDO_WEB_VESKO> --><CD_RETORNO>8</CD_RETORNO></DADOS>");
    web_.Responde(
        "num_documento=5802",
        "<w:DADOS xmlns:w=\"urn:w\"><w:CD_RETORNO>0</w:CD_RETORNO><w:PEDIDO_WEB_VESKO><![CDATA[4321]]>"
        "</w:PEDIDO_WEB_VESKO><w:PEDIDO_MARKETPLACE>MKT-1</w:PEDIDO_MARKETPLACE></w:DADOS>");
    QStringList progresso;
    RetornoMarketplaceWebVesko([&](const QString& t) { progresso << t; });
    EXPECT_TRUE(progresso.contains(QStringLiteral("Não achou 5801"))) << progresso.join('|').toStdString();
    EXPECT_TRUE(ValorTeste("select not_pedido from notas where not_id=7801").isNull());
    EXPECT_EQ(ValorTeste("select count(*) from notas_pedidos where not_id=7801").toInt(), 0);
    EXPECT_EQ(ValorTeste("select not_pedido from notas where not_id=7802").toInt(), 4321);
    EXPECT_EQ(ValorTeste("select pedido_marketplace from notas_pedidos where not_id=7802").toString(),
              QStringLiteral("MKT-1"));
    ConfiguraInstalacao(QStringLiteral("WebVesko/Marketplace"), {});
}

// The web system answers for the company's own NF-e of series 3: a supplier's note and an NFC-e of the
// same number are left alone, and a note that holds another order keeps it.
TEST_F(RetornoWebVeskoTeste, MarketplaceSoNaPropriaNFeESemTrocarOPedido) {
    ASSERT_TRUE(web_.Ativo()) << web_.Falha().toStdString();
    ConfiguraInstalacao(QStringLiteral("WebVesko/Marketplace"), QStringLiteral("http://") + web_.Host());
    Escreve({7811, "N", 3, "2024-05-20 09:00:00", "not_num=5811,not_serie=3"});
    Escreve({7812, "N", 3, "2024-05-20 09:00:00",
             "not_num=5811,not_serie=3,not_lan_emi='L',not_es='E',not_tipo='C',not_ct=102"});
    Escreve({7813, "N", 3, "2024-05-20 09:00:00", "not_num=5811,not_serie=3,not_modelo='65',not_tipo='VC'"});
    Escreve({7814, "N", 3, "2024-05-20 09:00:00", "not_num=5814,not_serie=3,not_pedido=777"});
    Escreve({7815, "N", 3, "2024-05-20 09:00:00", "not_num=5815,not_serie=3,not_pedido=4545"});
    const auto resposta = [](const char* pedido) {
        return QByteArray("<DADOS><CD_RETORNO>0</CD_RETORNO><PEDIDO_WEB_VESKO>") + pedido +
               "</PEDIDO_WEB_VESKO><PEDIDO_MARKETPLACE>MKT-" + pedido + "</PEDIDO_MARKETPLACE></DADOS>";
    };
    web_.Responde("num_documento=5811", resposta("4321"));
    web_.Responde("num_documento=5814", resposta("4444"));
    web_.Responde("num_documento=5815", resposta("4545"));
    QStringList progresso;
    RetornoMarketplaceWebVesko([&](const QString& t) { progresso << t; });

    const auto pedido = [](int id) {
        return ValorTeste(QStringLiteral("select not_pedido from notas where not_id=%1").arg(id));
    };
    const auto linhas = [](int id) {
        return ValorTeste(QStringLiteral("select count(*) from notas_pedidos where not_id=%1").arg(id))
            .toInt();
    };
    EXPECT_EQ(pedido(7811).toInt(), 4321);
    EXPECT_EQ(linhas(7811), 1);
    for (int outra : {7812, 7813}) {
        SCOPED_TRACE(outra);
        EXPECT_TRUE(pedido(outra).isNull());
        EXPECT_EQ(linhas(outra), 0);
        EXPECT_EQ(TextoChar(QStringLiteral("select coalesce(not_pedido_marketplace,'') from notas where "
                                           "not_id=%1")
                                .arg(outra)),
                  "");
    }
    EXPECT_EQ(pedido(7814).toInt(), 777);
    EXPECT_EQ(linhas(7814), 0);
    EXPECT_TRUE(progresso.contains(QStringLiteral("A nota 5814 já é do pedido 777, não do 4444")))
        << progresso.join('|').toStdString();
    // the order it already held is this one: the back-fill completes it
    EXPECT_EQ(pedido(7815).toInt(), 4545);
    EXPECT_EQ(linhas(7815), 1);
    int perguntas5811 = 0;
    for (const PedidoHttp& p : web_.Pedidos())
        perguntas5811 += QString::fromUtf8(p.caminho).contains("num_documento=5811") ? 1 : 0;
    EXPECT_EQ(perguntas5811, 1);
    ConfiguraInstalacao(QStringLiteral("WebVesko/Marketplace"), {});
}

} // namespace

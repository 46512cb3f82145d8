// The NFC-e receipt: what it shows of a note, its QR code, its pages and PDF, the free-line print and
// the workstation's printer and margin settings.
#include "core/bdfb.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/nfce.h"
#include "platform/caminhos.h"
#include "platform/configuracoes.h"
#include "tests/fiscaldocs/nfce_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"
#include "tests/support/interruptor_teste.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QPdfWriter>
#include <QPrinterInfo>

#include <openssl/sha.h>

#include <memory>

namespace {

class ReciboNFCe : public NFCeTeste {};

QString Sha1(const QString& texto) {
    const QByteArray dados = texto.toUtf8();
    unsigned char resumo[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(dados.constData()), static_cast<size_t>(dados.size()),
         resumo);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(resumo), SHA_DIGEST_LENGTH).toHex().toUpper());
}

QString Chave(int not_id) {
    int dv = 0;
    return TModNotaClass::Chave_Acesso_NFE(not_id, dv, false);
}

TEST_F(ReciboNFCe, ReciboMostraCabecalhoItensTotaisPagamentosENota) {
    Venda(1, 77, "NOT_PEDIDO,NOT_IC", "555,'Volte sempre'");
    ExecutaTeste("insert into LMSG_NOTAS(LMN_ID,NOT_ID,LMN_MSG)values(1,1,'Troca em até 30 dias')");
    ExecutaTeste("insert into TEXTO(TXT_ID,TXT_TEXTO)values(3,'GARANTIA DE 12 MESES')");
    ExecutaTeste("update ITEMNS set TXT_ID=3 where NOT_ID=1");
    // paid beyond the total: each payment as given
    ExecutaTeste("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG)values(1,1,1,1000)");
    ExecutaTeste("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG)values(2,1,3,300)");
    ExecutaTeste("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG)values(3,1,99,0.5)");
    const DadosNFCe d = Dados(1);
    const QStringList linhas = d.Linhas();
    EXPECT_TRUE(NaOrdem(linhas, {"LOJA ZORB",
                                 "EMPRESA TESTE LTDA",
                                 "CNPJ: 12.345.678/0001-95  IE: 123456789",
                                 "AV SETE DE SETEMBRO, 120 - CENTRO",
                                 "SALVADOR - BA  (71) 3333-4444",
                                 "DANFE NFC-e - DOCUMENTO AUXILIAR DA",
                                 "NOTA FISCAL DE CONSUMIDOR ELETRÔNICA",
                                 "Item Código       Descrição",
                                 "Qtde Unid      Vlr Unit     Vlr Item",
                                 "001 | P1A           PRODUTO P1A DESCRIÇÃO",
                                 "2 UN  x        10,50        21,00",
                                 "002 | P1B           PRODUTO P1B DESCRIÇÃO",
                                 "1 UN  x     1.234,50     1.234,50",
                                 "Qtde. Total de Itens | 2",
                                 "Valor Total R$ | 1.255,50",
                                 "Desconto R$          | 1,00",
                                 "Valor a Pagar R$ | 1.254,50",
                                 "FORMA PAGAMENTO | Valor Pago",
                                 "Dinheiro | 1.000,00",
                                 "Cartão de Crédito | 300,00",
                                 "Outros | 0,50",
                                 "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO",
                                 "SEM VALOR FISCAL",
                                 "Número 000000077   Série 001",
                                 "Emissão 05/03/2024 10:00:00",
                                 "Consulte pela Chave de Acesso em:",
                                 "http://hinternet.sefaz.ba.gov.br/nfce/consulta",
                                 "CHAVE DE ACESSO",
                                 FormataChaveAcesso(Chave(1)).left(29),
                                 FormataChaveAcesso(Chave(1)).mid(30),
                                 "CONSUMIDOR NÃO IDENTIFICADO",
                                 "Troca em ate 30 dias Volte sempre",
                                 "GARANTIA DE 12 MESES",
                                 "Pedido: 555"}));
    // one shared text once; nothing of what this note doesn't have
    EXPECT_EQ(linhas.count(QStringLiteral("GARANTIA DE 12 MESES")), 1);
    for (const char* ausente :
         {"EMITIDA EM CONTINGÊNCIA", "Protocolo de Autorização:", "Acréscimo R$        "})
        EXPECT_FALSE(linhas.join(u'\n').contains(QString::fromUtf8(ausente))) << ausente;
    EXPECT_EQ(linhas.last(), QStringLiteral("Pedido: 555"));
    EXPECT_EQ(d.chave, FormataChaveAcesso(Chave(1)));
    EXPECT_TRUE(d.comprovanteSeparado.isEmpty());
}

// Every digit of the key reaches the paper: no step of the receipt that carries it is cut.
TEST_F(ReciboNFCe, ChaveDeAcessoImpressaInteira) {
    Venda(1, 77);
    const DadosNFCe d = Dados(1);
    QBuffer destino;
    destino.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&destino);
    pdf.setResolution(300);
    QString impressa;
    for (const PassoNFCe& p : d.passos) {
        if (p.tipo != PassoNFCe::Texto) continue;
        QFont fonte;
        const QString desenhado = TextoDesenhadoNFCe(p, pdf, fonte);
        if (SoNumeros(p.texto).size() >= 20 && !p.texto.contains(u':')) impressa += SoNumeros(desenhado);
    }
    EXPECT_EQ(impressa, Chave(1));
}

TEST_F(ReciboNFCe, SemPagamentosDinheiroComOTotalEAcrescimo) {
    Venda(2, 78, "NOT_FRETE,NOT_DESPESA", "3,0.25");
    ExecutaTeste("update NOTAS set NOT_VTOTAL=1257.75 where NOT_ID=2");
    const QStringList linhas = Dados(2).Linhas();
    EXPECT_TRUE(NaOrdem(linhas, {"Acréscimo R$         | 2,25", "Valor a Pagar R$ | 1.257,75",
                                 "FORMA PAGAMENTO | Valor Pago", "Dinheiro: | 1.257,75"}));
    EXPECT_FALSE(linhas.join(u'\n').contains(QStringLiteral("Desconto R$")));
}

TEST_F(ReciboNFCe, ConsumidorIdentificadoComOuSemEndereco) {
    Venda(3, 79);
    ExecutaTeste("insert into NOTAS_DEST(NOT_ID,DEST_CNPJ_CPF,DEST_XNOME,DEST_XLGR,DEST_NRO,DEST_XCPL,"
                 "DEST_XBAIRRO,DEST_XMUN,DEST_UF)values(3,'52998224725','JOSÉ DA SILVA D''ÁVILA','RUA DA "
                 "PAZ','10',null,'PITUBA','SALVADOR','BA')");
    EXPECT_TRUE(NaOrdem(Dados(3).Linhas(), {"CONSUMIDOR: CPF: 529.982.247-25", "JOSE DA SILVA D AVILA",
                                            "RUA DA PAZ, 10, PITUBA, SALVADOR, BA"}));

    Venda(4, 80);
    ExecutaTeste("insert into NOTAS_DEST(NOT_ID,DEST_CNPJ_CPF,DEST_XNOME)values(4,'11222333000181','MERCADO "
                 "DO BAIRRO COMERCIO DE ALIMENTOS E BEBIDAS LTDA')");
    const QStringList linhas = Dados(4).Linhas();
    EXPECT_TRUE(NaOrdem(linhas, {"CONSUMIDOR: CNPJ: 11.222.333/0001-81",
                                 "MERCADO DO BAIRRO COMERCIO DE ALIMENTOS", "E BEBIDAS LTDA"}));
    EXPECT_FALSE(linhas.contains(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")));
}

TEST_F(ReciboNFCe, ProducaoComProtocoloEEmContingencia) {
    Empresa(1);
    ExecutaTeste("update CONFIG set PRO_FANTASIA='LOJA ZORB',PRO_NOME_ABREVIADO='EMPRESA TESTE LTDA',"
                 "NFCE_CABECARIO1='C1',NFCE_CABECARIO2='C2'");
    Venda(5, 81, "NOT_CONTINGENCIA,NOT_PROTOCOLO_NFE,NOT_PROTOCOLO_NFE_DH",
          "'S','129240000012345','2024-03-05 10:05:07'");
    const QStringList linhas = Dados(5).Linhas();
    EXPECT_TRUE(NaOrdem(linhas, {"EMITIDA EM CONTINGÊNCIA", "Número 000000081   Série 001",
                                 "www.sefaz.ba.gov.br/nfce/consulta",
                                 "Protocolo de Autorização:", "129240000012345 05/03/2024 10:05:07"}));
    EXPECT_FALSE(linhas.contains(QStringLiteral("SEM VALOR FISCAL")));
}

TEST_F(ReciboNFCe, CabecalhoIncompletoRecusadoComSuaMensagem) {
    Venda(6, 82);
    const std::pair<const char*, const char*> casos[] = {
        {"PRO_FANTASIA", "Nome fantasia não definido."},
        {"PRO_NOME_ABREVIADO", "Razão social abreviada não definida."},
        {"NFCE_CABECARIO1", "Cabecario1 não definido."},
        {"NFCE_CABECARIO2", "Cabecario2 não definido."}};
    for (const auto& [coluna, mensagem] : casos) {
        ExecutaTeste(QStringLiteral("update CONFIG set PRO_FANTASIA='L',PRO_NOME_ABREVIADO='E',"
                                    "NFCE_CABECARIO1='C1',NFCE_CABECARIO2='C2'"));
        ExecutaTeste(QStringLiteral("update CONFIG set %1=' '").arg(QLatin1String(coluna)));
        Roteiro().EsperaMensagem(QString::fromUtf8(mensagem));
        DadosNFCe d;
        EXPECT_FALSE(MontaDadosNFCe(6, true, d)) << coluna;
        EXPECT_FALSE(Roteiro().Pendentes()) << coluna;
        // nor a PDF
        const QString arquivo = ArquivoNFCe(6, false, {});
        QFile::remove(arquivo);
        Roteiro().EsperaMensagem(QString::fromUtf8(mensagem));
        DanfeNFCeNF(6, true, false, false);
        EXPECT_FALSE(QFile::exists(arquivo)) << coluna;
    }
}

TEST_F(ReciboNFCe, QRCodeOnlineLevaChaveAmbienteIdentificadorEHashDoCSC) {
    Venda(7, 83);
    Assina(7);
    const QString p = Chave(7) + QStringLiteral("|2|2|1");
    EXPECT_EQ(Dados(7).qrCode, QStringLiteral("http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx?p=") +
                                   p + u'|' + Sha1(p + TokenTeste));
}

TEST_F(ReciboNFCe, QRCodeEmContingenciaLevaDiaTotalEDigest) {
    Venda(8, 84, "NOT_CONTINGENCIA", "'S'");
    const QString xml = Assina(8);
    const QString digest = TextoEntre(xml, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>"));
    ASSERT_FALSE(digest.isEmpty());
    const QString p = Chave(8) + QStringLiteral("|2|2|05|1254.50|") +
                      QString::fromLatin1(digest.toLatin1().toHex()) + QStringLiteral("|1");
    EXPECT_EQ(Dados(8).qrCode, QStringLiteral("http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx?p=") +
                                   p + u'|' + Sha1(p + TokenTeste));
}

TEST_F(ReciboNFCe, SimboloDoQRCodeComZonaDeSilencioDeTresModulos) {
    Venda(9, 85);
    Assina(9);
    const QString texto = Dados(9).qrCode;
    const QImage qr = ImagemQRCodeNFCe(texto);
    ASSERT_FALSE(qr.isNull());
    ASSERT_EQ(qr.width(), qr.height());
    const int modulos = qr.width() - 6;
    // versions 1 to 40: 21 to 177 modules, 4 more each; the text needs more than version 1 holds
    EXPECT_EQ((modulos - 17) % 4, 0) << modulos;
    EXPECT_GT(modulos, 21);
    EXPECT_LE(modulos, 177);
    const auto preto = [&](int x, int y) { return qGray(qr.pixel(x, y)) < 128; };
    for (int i = 0; i < qr.width(); ++i)
        for (int borda : {0, 1, 2, qr.width() - 3, qr.width() - 1}) {
            EXPECT_FALSE(preto(i, borda));
            EXPECT_FALSE(preto(borda, i));
        }
    // the three finder patterns: a dark ring of 7, light ring of 5, dark core of 3
    for (const auto& [ox, oy] :
         {std::pair{3, 3}, std::pair{3 + modulos - 7, 3}, std::pair{3, 3 + modulos - 7}}) {
        EXPECT_TRUE(preto(ox, oy));
        EXPECT_TRUE(preto(ox + 6, oy + 6));
        EXPECT_FALSE(preto(ox + 1, oy + 1));
        EXPECT_TRUE(preto(ox + 3, oy + 3));
    }
    // a longer text takes more modules; the byte-order mark counts in what is encoded
    EXPECT_GT(ImagemQRCodeNFCe(texto + texto).width(), qr.width());
}

TEST_F(ReciboNFCe, XMLSemQRCodeDaSimboloVazio) {
    Venda(10, 86);
    // Without a qrCode element: one written without CDATA holds its text all the same (the QR code is read
    // from the parsed XML), so "sem dados" outside a CDATA no longer stands for a note without a symbol.
    Bdfb->SalvaTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                     QStringLiteral("10"),
                     QStringLiteral("<NFe><infNFeSupl><urlChave>sem dados</urlChave></infNFeSupl></NFe>"));
    DadosNFCe d = Dados(10);
    EXPECT_TRUE(d.qrCode.isEmpty());
    EXPECT_TRUE(ImagemQRCodeNFCe(d.qrCode).isNull());
    // still drawn, without the symbol
    EXPECT_FALSE(ImagemPaginaNFCe(d, 1, 100).isNull());
}

// The symbol's text is the kept XML's own: one inside a comment before it is none; one written without
// CDATA is its text, character references read.
TEST_F(ReciboNFCe, QRCodeLidoDoDocumentoGuardado) {
    const struct {
        const char* nome;
        const char* supl;
        const char* texto;
    } casos[] = {
        {"qrCode num comentario antes do real",
         "<!-- <infNFeSupl><qrCode><![CDATA[http://falso]]></qrCode></infNFeSupl> --><infNFeSupl><qrCode>"
         "<![CDATA[http://nfce/qr?p=1|2]]></qrCode></infNFeSupl>",
         "http://nfce/qr?p=1|2"},
        {"qrCode sem CDATA", "<infNFeSupl><qrCode>http://nfce/qr?p=1&amp;x=2</qrCode></infNFeSupl>",
         "http://nfce/qr?p=1&x=2"},
    };
    int nota = 30;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ++nota;
        Venda(nota, 100 + nota);
        Bdfb->SalvaTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                         QString::number(nota),
                         QStringLiteral("<NFe><infNFe/>") + QString::fromUtf8(c.supl) +
                             QStringLiteral("</NFe>"));
        EXPECT_EQ(Dados(nota).qrCode, QString::fromUtf8(c.texto));
    }
}

TEST_F(ReciboNFCe, ComprovanteDoCartaoNoFimEBaneseTambemSozinho) {
    Venda(11, 87);
    ExecutaTeste("insert into CREDEN_CARTAO(CRE_ID,CRE_NOME,CRE_CNPJ)values(1,'Banese','01425787000104')");
    ExecutaTeste("insert into CREDEN_CARTAO(CRE_ID,CRE_NOME,CRE_CNPJ)values(2,'REDE','01425787000105')");
    ExecutaTeste("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG,CRE_ID,NPG_COM_TEF)values(1,11,3,"
                 "1000,1,'BANESE CARD'||ascii_char(13)||ascii_char(10)||'VIA CLIENTE')");
    ExecutaTeste("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG,CRE_ID,NPG_COM_TEF)values(2,11,4,"
                 "254.5,2,'REDE DEBITO')");
    // a voucher on a cash payment is not a card voucher
    ExecutaTeste("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG,NPG_COM_TEF)values(3,11,1,0,'NADA')");
    ExecutaTeste("update NOTAS set NOT_PEDIDO=9 where NOT_ID=11");
    const DadosNFCe d = Dados(11);
    const QStringList linhas = d.Linhas();
    const QStringList fim{"", "BANESE CARD", "VIA CLIENTE", "", "", "REDE DEBITO", ""};
    EXPECT_EQ(linhas.mid(linhas.size() - fim.size()), fim) << linhas.join(u'\n').toStdString();
    EXPECT_FALSE(linhas.contains(QStringLiteral("NADA")));
    // with vouchers the order number is left out
    EXPECT_FALSE(linhas.contains(QStringLiteral("Pedido: 9")));
    EXPECT_EQ(d.comprovanteSeparado, (QStringList{"", "", "", "", "BANESE CARD", "VIA CLIENTE"}));

    // both come out as PDF: the receipt and the voucher on its own
    const QString comprovante = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\comprovante.pdf"));
    QFile::remove(comprovante);
    DanfeNFCeNF(11, true, false, false);
    EXPECT_EQ(PaginasDoPdf(ArquivoNFCe(11, false, {})), 1);
    EXPECT_EQ(PaginasDoPdf(comprovante), 1);
}

TEST_F(ReciboNFCe, EtiquetasNaDescricaoSoParaEmpresasConfiguradas) {
    Venda(12, 88);
    ExecutaTeste("insert into ITEMNS_ETIQUETA(ITE_ID,ITN_ID,ITE_ETIQUETA)values(1,121,'ET001')");
    ExecutaTeste("insert into ITEMNS_ETIQUETA(ITE_ID,ITN_ID,ITE_ETIQUETA)values(2,121,'ET002')");
    ExecutaTeste("insert into ITEMNS_ETIQUETA(ITE_ID,ITN_ID,ITE_ETIQUETA)values(3,122,'SN123')");
    EXPECT_TRUE(NaOrdem(Dados(12).Linhas(), {"001 | P12A          PRODUTO P12A DESCRIÇÃO"}));
    InterruptorTeste etiquetas(QStringLiteral("EtiquetasNFCe"), CnpjTeste);
    // serial numbers for the computer NCMs, labels for the rest; wrapped at 38
    EXPECT_TRUE(NaOrdem(Dados(12).Linhas(), {"001 | P12A          PRODUTO P12A DESCRIÇÃO", "ET: ET001, ET002",
                                             "002 | P12B          PRODUTO P12B DESCRIÇÃO", "NS: SN123"}));
}

TEST_F(ReciboNFCe, PdfDoReciboComUmaOuMaisPaginas) {
    Venda(13, 89);
    Assina(13);
    const QString arquivo = ArquivoNFCe(13, false, {});
    DanfeNFCeNF(13, true, false, false);
    EXPECT_TRUE(arquivo.endsWith(QStringLiteral("/tempzorb/nfc-e13.pdf"))) << arquivo.toStdString();
    EXPECT_EQ(PaginasDoPdf(arquivo), 1);
    // named after the key in display form
    const QString porChave = ArquivoNFCe(13, true, FormataChaveAcesso(Chave(13)));
    EXPECT_TRUE(porChave.endsWith(FormataChaveAcesso(Chave(13)) + QStringLiteral(".pdf")));
    QFile::remove(porChave);
    DanfeNFCeNF(13, true, false, true);
    EXPECT_EQ(PaginasDoPdf(porChave), 1);

    // a long receipt continues on further pages, and the PDF has them all
    Nota(14, "NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VTOTAL",
         "'4','65',1,90,201,5102,1,'S',1200");
    Produto("P14", "94036000");
    for (int i = 1; i <= 120; ++i)
        Item(14000 + i, 14, "P14", 1, 10, 5102, "041");
    DadosNFCe d = Dados(14);
    EXPECT_GE(d.paginas, 3);
    EXPECT_TRUE(NaOrdem(d.Linhas(), {"120 | P14           PRODUTO P14 DESCRIÇÃO",
                                     "Qtde. Total de Itens | 120", "Valor Total R$ | 1.200,00"}));
    DanfeNFCeNF(14, true, false, false);
    EXPECT_EQ(PaginasDoPdf(ArquivoNFCe(14, false, {})), d.paginas);
    // full pages before, the last one cut after what it holds
    EXPECT_EQ(ImagemPaginaNFCe(d, 1, 60).height(), qRound(AlturaPaginaNFCe * 60));
    EXPECT_LT(ImagemPaginaNFCe(d, d.paginas, 60).height(), qRound(AlturaPaginaNFCe * 60));
    ImagemPaginaNFCe(d, 2, 100).save(QDir::temp().filePath(QStringLiteral("recibo_nfce_2.png")));
}

TEST_F(ReciboNFCe, MargemDoPdfNuncaMenorQueMeia) {
    Venda(15, 91);
    struct Caso {
        const char* configurada;
        double pdf, impressora;
    };
    const Caso casos[] = {{"", 0.5, 0},         {"0", 0.5, 0},   {"0,2", 0.5, 0.2},
                          {"1,25", 1.25, 1.25}, {"abc", 0.5, 0}, {"-1", 0.5, 0}};
    for (const Caso& c : casos) {
        Margem(QLatin1String(c.configurada));
        EXPECT_DOUBLE_EQ(Dados(15, true).margem, c.pdf) << c.configurada;
        EXPECT_DOUBLE_EQ(Dados(15, false).margem, c.impressora) << c.configurada;
    }
}

TEST_F(ReciboNFCe, ReciboDesenhadoParaVer) {
    Venda(16, 92, "NOT_IC", "'Obrigado pela preferência'");
    ExecutaTeste("insert into NOTAS_DEST(NOT_ID,DEST_CNPJ_CPF,DEST_XNOME,DEST_XLGR,DEST_NRO,DEST_XBAIRRO,"
                 "DEST_XMUN,DEST_UF)values(16,'52998224725','JOSÉ DA SILVA','RUA DA PAZ','10','PITUBA',"
                 "'SALVADOR','BA')");
    ExecutaTeste("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG)values(1,16,1,1300)");
    Assina(16);
    DadosNFCe d = Dados(16);
    const QImage imagem = ImagemPaginaNFCe(d, 1, 200);
    ASSERT_FALSE(imagem.isNull());
    EXPECT_EQ(imagem.width(), qRound(LarguraPaginaNFCe(0.5) * 200));
    // roll paper: the only page ends after the receipt
    EXPECT_LT(imagem.height(), qRound(AlturaPaginaNFCe * 200));
    EXPECT_TRUE(imagem.save(QDir::temp().filePath(QStringLiteral("recibo_nfce.png"))));
}

TEST_F(ReciboNFCe, LinhasLivresComoComprovante) {
    const QString arquivo = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\comprovante.pdf"));
    QFile::remove(arquivo);
    Imprime_na_ImpresoraNFCe({}, true, false);
    EXPECT_FALSE(QFile::exists(arquivo));
    Imprime_na_ImpresoraNFCe({"PEDIDO 123", "", "TOTAL 10,00"}, true, false);
    EXPECT_EQ(PaginasDoPdf(arquivo), 1);
    const DadosNFCe d = DadosLinhasNFCe({"PEDIDO 123", "", "TOTAL 10,00"}, 0.5);
    EXPECT_EQ(d.Linhas(), (QStringList{"PEDIDO 123", "", "TOTAL 10,00"}));
    EXPECT_EQ(d.passos.front().fonte, QStringLiteral("Times New Roman"));
}

// Without a printer the receipt is kept as a PDF named by its key, and the user told how to print it,
// in words without a folder of the system's.
TEST_F(ReciboNFCe, SemImpressoraOPdfFicaEOUsuarioSabeComoImprimir) {
    Venda(17, 93);
    Assina(17);
    const QString arquivo = ArquivoNFCe(17, true, Dados(17).chave);
    QFile::remove(arquivo);
    Roteiro().EsperaMensagem(SemImpressora);
    DanfeNFCeNF(17, false, true, false);
    ASSERT_EQ(Roteiro().Mensagens().size(), 1);
    EXPECT_TRUE(Roteiro().Mensagens()[0].endsWith(QStringLiteral("use \"Gerar Danfe\" para imprimi-lo.")))
        << Roteiro().Mensagens()[0].toStdString();
    EXPECT_FALSE(Roteiro().Mensagens()[0].contains(u'/'));
    EXPECT_EQ(PaginasDoPdf(arquivo), 1);
    EXPECT_TRUE(arquivo.startsWith(plataforma::PastaTemp()));
}

// A receipt PDF that can't be written (a folder in its place, a read-only disk) is told with the file and
// the real cause, not sent to the support; the voucher's PDF the same.
TEST_F(ReciboNFCe, PdfQueNaoPodeSerGravadoDizACausa) {
    Venda(18, 94);
    Assina(18);
    const QString arquivo = ArquivoNFCe(18, false, {});
    const QString comprovante = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\comprovante.pdf"));
    // On a disk that refuses them the earlier receipts stay whole (a full disk lost them: they were
    // removed before the new ones were written).
    const struct {
        const char* caso;
        const CasoRecusa* disco; // null: a folder where the file should go
        const char* causa;
    } casos[] = {
        {"pasta no lugar do arquivo", nullptr, "Há uma pasta com o nome do arquivo."},
        {"disco cheio", &CasosRecusa[0], "Não há espaço no disco."},
        {"pasta somente leitura", &CasosRecusa[1], "A pasta não permite gravação."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QFile::remove(arquivo);
        QFile::remove(comprovante);
        std::unique_ptr<DiscoPequeno> disco;
        if (c.disco) {
            disco = std::make_unique<DiscoPequeno>(plataforma::PastaTemp());
            if (!disco->Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
            QFile anterior(comprovante);
            ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
            anterior.write("comprovante anterior");
            anterior.close();
            PreparaRecusa(*disco, *c.disco, QFileInfo(arquivo).fileName(), "NFC-e anterior");
        } else {
            QDir().mkpath(arquivo);
            QDir().mkpath(comprovante);
        }
        Roteiro().Limpa();
        for (const QString& a : {arquivo, comprovante})
            Roteiro().EsperaMensagem(QStringLiteral("Não foi possível gravar o arquivo ") + a +
                                     QStringLiteral(".\r\r") + QString::fromUtf8(c.causa));
        DanfeNFCeNF(18, true, false, false);
        Imprime_na_ImpresoraNFCe({QStringLiteral("COMPROVANTE"), QStringLiteral("CARTAO")}, true, false);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Roteiro().Mensagens().size(), 2);
        if (disco) {
            EXPECT_EQ(LeArquivoDoDisco(arquivo), "NFC-e anterior");
            EXPECT_EQ(LeArquivoDoDisco(comprovante), "comprovante anterior");
        }
        disco.reset();
        for (const QString& a : {arquivo, comprovante})
            QDir().rmdir(a);
    }
}

class ConfiguracaoImpressoras : public SessaoNFe {
protected:
    void SetUp() override {
        SessaoNFe::SetUp();
        anterior_ = InstalaListaImpressoras([] { return QStringList{"Termica", "Laser"}; });
        for (const char* n : {"ImpressoraNFCe", "ImpressoraNFe", "MargemNFCe"})
            Grava(QLatin1String(n), {});
    }
    void TearDown() override {
        InstalaListaImpressoras(anterior_);
        SessaoNFe::TearDown();
    }
    static void Grava(const QString& nome, const QString& valor) {
        GravaRegistro(QStringLiteral("\\Software\\ZORB\\"), nome, valor);
    }
    static QString Le(const QString& nome) {
        return plataforma::LeConfiguracao(QStringLiteral("\\Software\\ZORB\\"), nome);
    }
    static void Escolhe(int opcao, const QString& titulo) {
        RespostaDialogo r;
        r.confirmado = true;
        r.opcao = opcao;
        Roteiro().Responde(TipoDialogo::EscolheOpcao, r, titulo);
    }
    static void Valor(double valor) {
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = valor;
        Roteiro().Responde(TipoDialogo::PedeValor, r,
                           QStringLiteral("Digite a margem da NFC-e em centímetros:"));
    }

private:
    ListaImpressoras anterior_;
};

TEST_F(ConfiguracaoImpressoras, ImpressorasEscolhidasGuardadasNaEstacao) {
    Escolhe(1, QStringLiteral("Defina a impressora de NFC-e:"));
    Roteiro().EsperaMensagem(QStringLiteral("Impressora definida:\r\rTermica"));
    DefineImpressoraNFCe();
    EXPECT_EQ(Le(QStringLiteral("ImpressoraNFCe")), QStringLiteral("Termica"));

    Escolhe(2, QStringLiteral("Defina a impressora de NF-e:"));
    Roteiro().EsperaMensagem(QStringLiteral("Impressora definida:\r\rLaser"));
    DefineImpressoraNFe();
    EXPECT_EQ(Le(QStringLiteral("ImpressoraNFe")), QStringLiteral("Laser"));
    EXPECT_EQ(Le(QStringLiteral("ImpressoraNFCe")), QStringLiteral("Termica"));

    // the stored printer comes preselected; a cancel changes nothing and says nothing
    Roteiro().Cancela(TipoDialogo::EscolheOpcao);
    DefineImpressoraNFCe();
    EXPECT_EQ(Roteiro().Mostrados().back().padrao, 1);
    EXPECT_EQ(Le(QStringLiteral("ImpressoraNFCe")), QStringLiteral("Termica"));
}

TEST_F(ConfiguracaoImpressoras, MargemGuardadaComVirgulaENegativaIgnorada) {
    Valor(0.75);
    Roteiro().EsperaMensagem(QStringLiteral("Margem definida:\r\r0,75"));
    DefineMargemNFCe();
    EXPECT_EQ(Le(QStringLiteral("MargemNFCe")), QStringLiteral("0,75"));
    EXPECT_DOUBLE_EQ(MargemNFCeConfigurada(), 0.75);
    EXPECT_TRUE(Roteiro().Mostrados().front().texto.contains(QStringLiteral("(Valor atual = )")));

    Valor(-1);
    DefineMargemNFCe();
    EXPECT_EQ(Le(QStringLiteral("MargemNFCe")), QStringLiteral("0,75"));
    Roteiro().Cancela(TipoDialogo::PedeValor);
    DefineMargemNFCe();
    EXPECT_TRUE(Roteiro().Mostrados().back().texto.contains(QStringLiteral("(Valor atual = 0,75)")));
    EXPECT_EQ(Le(QStringLiteral("MargemNFCe")), QStringLiteral("0,75"));
}

} // namespace

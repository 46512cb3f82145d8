// The gateway's blobs: fiscal texts, files and pictures, in a real database.
#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "platform/codepage.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Q(const char* texto) {
    return QString::fromUtf8(texto);
}

QByteArray Jpeg(int largura) {
    QImage imagem(largura, largura, QImage::Format_RGB32);
    imagem.fill(Qt::darkCyan);
    QByteArray dados;
    QBuffer buffer(&dados);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "JPEG");
    return dados;
}

QByteArray Png() {
    QImage imagem(8, 8, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    QByteArray dados;
    QBuffer buffer(&dados);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return dados;
}

} // namespace

TEST(BdfbTexto, GuardaELeTextoAcentuadoEmColunasWin1252EUtf8) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("TEXTOS_CS", "ID varchar(10), T1252 blob sub_type text character set WIN1252, "
                                   "TUTF blob sub_type text character set UTF8");
    ExecutaTeste("insert into TEXTOS_CS(ID) values('1')");
    const QString texto = Q("<xNome>Ação Ñandu ü</xNome>\n<obs>€ “aspas”</obs>\r\núltima");
    const QStringList linhas{Q("<xNome>Ação Ñandu ü</xNome>"), Q("<obs>€ “aspas”</obs>"), Q("última")};
    for (const char* coluna : {"T1252", "TUTF"}) {
        bd.SalvaTexto("TEXTOS_CS", "ID", Q(coluna), "1", texto);
        QStringList lidas{"lixo"};
        bd.CarregarTexto("TEXTOS_CS", "ID", Q(coluna), "1", lidas);
        EXPECT_EQ(lidas, linhas) << coluna;
        // Stored as its lines, each ended by CR LF, in the column's own character set.
        EXPECT_EQ(ValorTeste(QStringLiteral("select cast(%1 as varchar(200)) from TEXTOS_CS").arg(coluna))
                      .toString(),
                  linhas.join("\r\n") + "\r\n")
            << coluna;
    }
    EXPECT_EQ(ValorTeste("select octet_length(T1252) from TEXTOS_CS").toInt(),
              plataforma::ParaWin1252(linhas.join("\r\n") + "\r\n").size());
}

TEST(BdfbTexto, TextoDe700000BytesNaPaginaDeCodigoEGuardadoEUmAMaisRecusado) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("TEXTOS_TAM", "ID varchar(10), T blob sub_type text");
    ExecutaTeste("insert into TEXTOS_TAM(ID) values('1')");
    // 'ç' is one byte in the code page and two in UTF-8: the limit counts the code page.
    const QString noLimite = QString(699998, QChar(0xE7)) + "\r\n";
    bd.SalvaTexto("TEXTOS_TAM", "ID", "T", "1", noLimite);
    EXPECT_TRUE(Roteiro().Mostrados().empty());
    EXPECT_EQ(ValorTeste("select octet_length(T) from TEXTOS_TAM").toInt(), 700000);
    EXPECT_EQ(ValorTeste("select char_length(T) from TEXTOS_TAM").toInt(), 700000);

    Roteiro().EsperaMensagem();
    bd.SalvaTexto("TEXTOS_TAM", "ID", "T", "1", QString(699999, 'a'));
    EXPECT_EQ(Roteiro().Mensagens(),
              QStringList{Q("Só é permitido salvar textos com tamanho máximo de 700Kb. (700001)")});
    EXPECT_EQ(ValorTeste("select octet_length(T) from TEXTOS_TAM").toInt(), 700000);
    EXPECT_EQ(ValorTeste("select substring(T from 1 for 1) from TEXTOS_TAM").toString(), Q("ç"));
}

TEST(BdfbTexto, TextoVazioGuardaNuloELeituraSemLinhaEsvaziaALista) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("TEXTOS_NULO", "ID varchar(10), T blob sub_type text");
    ExecutaTeste("insert into TEXTOS_NULO values('1', 'antigo')");
    bd.SalvaTexto("TEXTOS_NULO", "ID", "T", "1", QString());
    EXPECT_TRUE(ValorTeste("select T from TEXTOS_NULO").isNull());

    QStringList lista{"antes"};
    bd.CarregarTexto("TEXTOS_NULO", "ID", "T", "1", lista);
    EXPECT_TRUE(lista.isEmpty());
    lista = QStringList{"antes"};
    bd.CarregarTexto("TEXTOS_NULO", "ID", "T", "99", lista);
    EXPECT_TRUE(lista.isEmpty());
    // A select that fails leaves the list alone and says nothing.
    lista = QStringList{"antes"};
    bd.CarregarTexto("TEXTOS_NULO", "ID", "NAO_EXISTE", "1", lista);
    EXPECT_EQ(lista, QStringList{"antes"});
}

TEST(BdfbTexto, FalhaAoGuardarMantemOTextoAntigo) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("TEXTOS_FALHA", "ID varchar(10), T blob sub_type text character set WIN1252");
    ExecutaTeste("insert into TEXTOS_FALHA values('1', 'antigo')");
    // Not in the column's character set.
    const QString texto = Q("nota 中文");
    Roteiro().EsperaMensagem();
    bd.SalvaTexto("TEXTOS_FALHA", "ID", "T", "1", texto);
    EXPECT_EQ(Roteiro().Mensagens(), QStringList{Q("Erro ao armazenar texto.\r") + texto});
    EXPECT_EQ(ValorTeste("select cast(T as varchar(20)) from TEXTOS_FALHA").toString(), Q("antigo"));
}

TEST(BdfbTexto, BytesDeBlobLidosPelaMarcaOuComoUtf8OuPaginaDeCodigo) {
    const struct {
        QByteArray bytes;
        const char* esperado;
    } casos[] = {
        {QByteArray("\xEF\xBB\xBF") + Q("Ação").toUtf8(), "Ação"},
        {QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(Q("Ação").utf16()), 8), "Ação"},
        {Q("Ação").toUtf8(), "Ação"},
        {plataforma::ParaWin1252(Q("Ação")), "Ação"},
        // UTF-8 with its mark that went into an 8-bit column byte for byte and came back through the
        // UTF8 connection.
        {plataforma::DeWin1252(QByteArray("\xEF\xBB\xBF") + Q("Ação").toUtf8()).toUtf8(), "Ação"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TextoDosBytes(c.bytes), Q(c.esperado)) << c.bytes.toHex().toStdString();
}

TEST(BdfbArquivo, ArquivoGuardadoVoltaIgualByteAByte) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("ARQUIVOS", "ID date, A blob sub_type binary");
    ExecutaTeste("insert into ARQUIVOS(ID) values('2024-04-02')");
    QTemporaryDir pasta;
    QByteArray conteudo;
    for (int i = 0; i < 3000; ++i)
        conteudo.append(static_cast<char>(i % 256));
    const QString origem = pasta.filePath("zorb.exe"), destino = pasta.filePath("copia.exe");
    QFile f(origem);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
    f.close();

    bd.SalvaArquivo("ARQUIVOS", "ID", "A", "'04/02/2024'", origem);
    bd.CarregarArquivo("ARQUIVOS", "ID", "A", "'04/02/2024'", destino);
    QFile lido(destino);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), conteudo);
}

TEST(BdfbArquivo, BlobVazioNaoTocaNoArquivoECaminhoEmBrancoGuardaNulo) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("ARQUIVOS_V", "ID integer, A blob sub_type binary");
    ExecutaTeste("insert into ARQUIVOS_V values(1, x'0102')");
    bd.SalvaArquivo("ARQUIVOS_V", "ID", "A", "1", "   ");
    EXPECT_TRUE(ValorTeste("select A from ARQUIVOS_V").isNull());

    QTemporaryDir pasta;
    const QString existente = pasta.filePath("fica.txt");
    QFile f(existente);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("fica");
    f.close();
    bd.CarregarArquivo("ARQUIVOS_V", "ID", "A", "1", existente);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("fica"));
}

TEST(BdfbArquivo, ArquivoQueFaltaMostraErroENaoMudaAColuna) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("ARQUIVOS_F", "ID integer, A blob sub_type binary");
    ExecutaTeste("insert into ARQUIVOS_F values(1, x'0102')");
    Roteiro().EsperaMensagem();
    bd.SalvaArquivo("ARQUIVOS_F", "ID", "A", "1", "/nao/existe/zorb.exe");
    // The message names the file and why it was not read.
    ASSERT_EQ(Roteiro().Mensagens().size(), 1);
    EXPECT_TRUE(
        Roteiro().Mensagens()[0].startsWith(Q("Erro ao armazenar arquivo.\r\r/nao/existe/zorb.exe\r")))
        << Roteiro().Mensagens()[0].toStdString();
    EXPECT_EQ(ValorTeste("select A from ARQUIVOS_F").toByteArray(), QByteArray("\x01\x02"));
}

TEST(BdfbFoto, JpegDe20480BytesGuardadoEUmAMaisRecusado) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("FOTOS", "ID varchar(10), F blob sub_type binary");
    ExecutaTeste("insert into FOTOS(ID) values('1')");
    QByteArray dados = Jpeg(32);
    ASSERT_LT(dados.size(), 20480);
    dados.append(QByteArray(20480 - dados.size(), '\0')); // after the end marker, ignored by readers
    ImagemFoto foto;
    ASSERT_TRUE(foto.CarregaDados(dados));
    bd.SalvaFoto("FOTOS", "ID", "F", "1", foto);
    EXPECT_EQ(ValorTeste("select octet_length(F) from FOTOS").toInt(), 20480);

    ImagemFoto lida;
    bd.CarregarFoto("FOTOS", "ID", "F", "1", lida);
    EXPECT_EQ(lida.Formato(), QByteArray("jpeg"));
    EXPECT_EQ(lida.Imagem().size(), QSize(32, 32));

    ImagemFoto grande;
    ASSERT_TRUE(grande.CarregaDados(dados + QByteArray(1, '\0')));
    Roteiro().EsperaMensagem();
    bd.SalvaFoto("FOTOS", "ID", "F", "1", grande);
    EXPECT_EQ(Roteiro().Mensagens(),
              QStringList{Q("Só é permitido salvar imagens com tamanho máximo de 20Kb.")});
    EXPECT_EQ(ValorTeste("select octet_length(F) from FOTOS").toInt(), 20480);
}

TEST(BdfbFoto, SoJpegEGuardadoESemFotoGuardaNulo) {
    TBdfb& bd = BancoTeste();
    RecriaTabelaTeste("FOTOS_N", "ID varchar(10), F blob sub_type binary");
    ExecutaTeste("insert into FOTOS_N(ID) values('1')");
    ImagemFoto png;
    ASSERT_TRUE(png.CarregaDados(Png()));
    Roteiro().EsperaMensagem();
    bd.SalvaFoto("FOTOS_N", "ID", "F", "1", png);
    EXPECT_EQ(Roteiro().Mensagens(), QStringList{Q("Só é permitido salvar imagens JPEG.")});
    EXPECT_TRUE(ValorTeste("select F from FOTOS_N").isNull());

    ImagemFoto jpeg;
    ASSERT_TRUE(jpeg.CarregaDados(Jpeg(8)));
    bd.SalvaFoto("FOTOS_N", "ID", "F", "1", jpeg);
    EXPECT_FALSE(ValorTeste("select F from FOTOS_N").isNull());
    bd.SalvaFoto("FOTOS_N", "ID", "F", "1", ImagemFoto());
    EXPECT_TRUE(ValorTeste("select F from FOTOS_N").isNull());

    // An empty blob clears the picture shown.
    bd.CarregarFoto("FOTOS_N", "ID", "F", "1", jpeg);
    EXPECT_TRUE(jpeg.Vazia());
}

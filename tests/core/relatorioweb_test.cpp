// The listing window: the page's head, the caller's lines, the footer and the company band, and the
// file number that skips every page of the last day and takes again those of older pages, removed.
#include "core/bdfb.h"
#include "core/gravaarquivo.h"
#include "core/relatorioweb.h"
#include "core/varglobal.h"
#include "core/web.h"
#include "platform/caminhos.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"
#include "tests/support/limpeza_teste.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

class RelatorioWeb : public ::testing::Test {
protected:
    void SetUp() override {
        BancoTeste();
        RecriaTabelaTeste("kernel", "k_fonte_web integer");
        RecriaTabelaTeste("usuario", "usu_id integer, usu_login varchar(20)");
        RecriaTabelaTeste("config",
                          "pro_nome varchar(60), pro_logradouro varchar(60), pro_numero varchar(10), "
                          "pro_complemento varchar(30), pro_bairro varchar(30), pro_municipio varchar(30), "
                          "pro_uf char(2), pro_cep varchar(10), pro_tel varchar(20), pro_fax varchar(20)");
        ExecutaTeste("insert into usuario values(7,'JOSÉ')");
        IdUsuario = 7;
        DataHoraServidor = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 30));
        pasta_ = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb"));
        ApagaPastaTeste(pasta_);
    }
    void TearDown() override { ApagaPastaTeste(pasta_); }

    static QStringList Linhas(const QString& arquivo) {
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        QStringList linhas = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        EXPECT_EQ(linhas.takeLast(), QString()); // every line ends with CR LF
        return linhas;
    }

    QString pasta_;
};

TEST_F(RelatorioWeb, PaginaComCabecaLinhasERodape) {
    ExecutaTeste("insert into kernel values(2)");
    const QString arquivo =
        TdmoB::TelaRelatorioWeb({QStringLiteral("Relação de Clientes"), QStringLiteral("  ÁGUA  São")});
    EXPECT_EQ(QFileInfo(arquivo).fileName(), QStringLiteral("rel1.htm"));
    const QStringList l = Linhas(arquivo);
    ASSERT_EQ(l.size(), 21 + 2 + 3);
    EXPECT_EQ(l[0], "<html>");
    EXPECT_EQ(l[6], "         font-size: 15pt ;");
    EXPECT_EQ(l[11], "         font-size: 7pt;");
    EXPECT_EQ(l[15], "         font-size: 10pt }");
    EXPECT_EQ(l[18], "<title>Relatório ZORB</title>");
    EXPECT_EQ(l[20], "<body class=\"xxx\"><pre>");
    EXPECT_EQ(l[21], "Relação de Clientes");
    EXPECT_EQ(l[22], "  ÁGUA  São");
    EXPECT_TRUE(l[23].contains("Impressão: 29/02/2024 23:59</p>")) << l[23].toStdString();
    EXPECT_TRUE(l[23].contains("Usuário: JOSÉ</p>"));
    EXPECT_TRUE(l[23].endsWith("FIM LISTAGEM</p></td></tr></table><hr>"));
    EXPECT_EQ(l[24], "</body>");
    EXPECT_EQ(l[25], "</html>");
}

TEST_F(RelatorioWeb, FonteSemNumeroContaZeroEListaVaziaDaPaginaCompleta) {
    for (const char* valor : {"null", ""}) {
        ExecutaTeste("delete from kernel");
        if (*valor) ExecutaTeste(QStringLiteral("insert into kernel values(%1)").arg(valor));
        const QStringList l = Linhas(TdmoB::TelaRelatorioWeb({}));
        ASSERT_EQ(l.size(), 24);
        EXPECT_EQ(l[6], "         font-size: 13pt ;");
        EXPECT_EQ(l[11], "         font-size: 5pt;");
        EXPECT_EQ(l[15], "         font-size: 8pt }");
        EXPECT_EQ(l[21].left(4), "<hr>");
    }
}

TEST_F(RelatorioWeb, PaginaAindaAbertaNaoESobrescrita) {
    // A non-empty folder can't be removed: it stands for a page a browser still holds open.
    QDir().mkpath(pasta_ + "/rel1.htm/aberto");
    EXPECT_EQ(QFileInfo(TdmoB::TelaRelatorioWeb({})).fileName(), QStringLiteral("rel2.htm"));
    ApagaPastaTeste(pasta_ + "/rel1.htm");
    EXPECT_EQ(QFileInfo(TdmoB::TelaRelatorioWeb({})).fileName(), QStringLiteral("rel1.htm"));
}

// A link planted at the next page's name (pointing nowhere or at a file of someone else) is passed over:
// nothing is created or written through it.
TEST_F(RelatorioWeb, LinkPlantadoNoNomeDaPaginaNaoESeguido) {
    QDir().mkpath(pasta_);
    const QString alheio = pasta_ + "/alheio.txt";
    ASSERT_TRUE(QFile::link(pasta_ + "/criado_pelo_link.htm", pasta_ + "/rel1.htm"));
    ASSERT_TRUE(QFile::link(alheio, pasta_ + "/rel2.htm"));
    EXPECT_EQ(QFileInfo(TdmoB::TelaRelatorioWeb({})).fileName(), QStringLiteral("rel3.htm"));
    EXPECT_FALSE(QFileInfo::exists(pasta_ + "/criado_pelo_link.htm"));
    EXPECT_FALSE(QFileInfo::exists(alheio));
    EXPECT_TRUE(QFileInfo(pasta_ + "/rel1.htm").isSymLink());
}

// A work folder that refuses the page: the user is told the folder's own cause, never a full disk nor
// the cause of an earlier failure.
TEST_F(RelatorioWeb, PastaSomenteLeituraDizACausaDela) {
    DiscoPequeno disco(pasta_);
    if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
    disco.SomenteLeitura();
    Roteiro().Limpa();
    GuardaCausaFalhaGravacao(ENOSPC);
    Roteiro().EsperaMensagem(QStringLiteral("Não foi possível gravar o arquivo ") + pasta_ +
                             QStringLiteral("/rel.htm.\r\rA pasta não permite gravação."));
    EXPECT_TRUE(TdmoB::TelaRelatorioWeb({}).isEmpty());
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_FALSE(Roteiro().Mensagens().join(u'\n').contains(QStringLiteral("espaço")));
    EXPECT_TRUE(disco.Arquivos().isEmpty());
}

TEST_F(RelatorioWeb, DuasListagensSeguidasNaoSeSobrescrevem) {
    // A page of an earlier session of the last day may still be wanted: it is kept, as are the two of
    // this one.
    QDir().mkpath(pasta_);
    {
        QFile velha(pasta_ + "/rel1.htm");
        ASSERT_TRUE(velha.open(QIODevice::WriteOnly));
        velha.write("ontem");
        velha.close();
        ASSERT_TRUE(velha.open(QIODevice::ReadOnly));
        ASSERT_TRUE(velha.setFileTime(QDateTime::currentDateTime().addSecs(-20 * 3600),
                                      QFileDevice::FileModificationTime));
    }
    const QString primeira = TdmoB::TelaRelatorioWeb({QStringLiteral("Primeira listagem")});
    const QString segunda = TdmoB::TelaRelatorioWeb({QStringLiteral("Segunda listagem")});
    EXPECT_EQ(QFileInfo(primeira).fileName(), QStringLiteral("rel2.htm"));
    EXPECT_EQ(QFileInfo(segunda).fileName(), QStringLiteral("rel3.htm"));
    EXPECT_EQ(Linhas(primeira).value(21), "Primeira listagem");
    EXPECT_EQ(Linhas(segunda).value(21), "Segunda listagem");
    EXPECT_EQ(QFileInfo(TdmoB::TelaRelatorioWeb({})).fileName(), QStringLiteral("rel4.htm"));
    QFile velha(pasta_ + "/rel1.htm");
    ASSERT_TRUE(velha.open(QIODevice::ReadOnly));
    EXPECT_EQ(velha.readAll(), QByteArray("ontem"));
}

// Pages written more than a day ago go and their numbers serve again; what the program didn't make is
// left as it is: a link (and what it points to), a file linked under another name, a folder, a name not
// of its pages.
TEST_F(RelatorioWeb, PaginasDeMaisDeUmDiaDescartadasESeusNumerosReusados) {
    QDir().mkpath(pasta_ + "/rel5.htm");
    const auto envelhece = [this](const QString& nome, int horas) {
        const timespec t[2] = {{::time(nullptr) - horas * 3600, 0}, {::time(nullptr) - horas * 3600, 0}};
        EXPECT_EQ(
            ::utimensat(AT_FDCWD, QFile::encodeName(pasta_ + '/' + nome).constData(), t, AT_SYMLINK_NOFOLLOW),
            0)
            << nome.toStdString();
    };
    const auto arquivo = [this, &envelhece](const QString& nome, int horas) {
        QFile f(pasta_ + '/' + nome);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << nome.toStdString();
        f.write(nome.toUtf8());
        f.close();
        envelhece(nome, horas);
    };
    arquivo("rel1.htm", 48);
    arquivo("rel2.htm", 20);
    arquivo("alheio.txt", 48);
    ASSERT_TRUE(QFile::link(pasta_ + "/alheio.txt", pasta_ + "/rel3.htm"));
    envelhece("rel3.htm", 48); // the link's own time
    arquivo("ligado.txt", 48);
    ASSERT_EQ(::link(QFile::encodeName(pasta_ + "/ligado.txt").constData(),
                     QFile::encodeName(pasta_ + "/rel4.htm").constData()),
              0);
    arquivo("rel6.htm", 48);
    arquivo("rel07.htm", 48);
    arquivo("relatorio.htm", 48);

    EXPECT_EQ(QFileInfo(TdmoB::TelaRelatorioWeb({})).fileName(), QStringLiteral("rel1.htm"));
    EXPECT_EQ(QFileInfo(TdmoB::TelaRelatorioWeb({})).fileName(), QStringLiteral("rel6.htm"));
    EXPECT_EQ(QFileInfo(TdmoB::TelaRelatorioWeb({})).fileName(), QStringLiteral("rel7.htm"));
    const struct {
        const char* nome;
        const char* conteudo;
    } mantidos[] = {{"rel2.htm", "rel2.htm"},          {"alheio.txt", "alheio.txt"},
                    {"rel3.htm", "alheio.txt"},        {"ligado.txt", "ligado.txt"},
                    {"rel4.htm", "ligado.txt"},        {"rel07.htm", "rel07.htm"},
                    {"relatorio.htm", "relatorio.htm"}};
    for (const auto& m : mantidos) {
        QFile f(pasta_ + '/' + m.nome);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << m.nome;
        EXPECT_EQ(f.readAll(), QByteArray(m.conteudo)) << m.nome;
    }
    EXPECT_TRUE(QFileInfo(pasta_ + "/rel3.htm").isSymLink());
    EXPECT_TRUE(QFileInfo(pasta_ + "/rel5.htm").isDir());
}

TEST_F(RelatorioWeb, CabecarioDaEmpresa) {
    ExecutaTeste("insert into config values('ZORB COMÉRCIO LTDA   ','RUA A','10','','CENTRO','ARACAJU','SE',"
                 "'49000-000','79 3211-0000','')");
    QStringList stl{QStringLiteral("antes")};
    TdmoB::CabecarioEmpresa(stl);
    ASSERT_EQ(stl.size(), 4);
    EXPECT_TRUE(stl[1].endsWith("<p class=\"tit\">ZORB COMÉRCIO LTDA</p>")) << stl[1].toStdString();
    EXPECT_EQ(stl[2], "<p class=\"tit1\">RUA A 10  CENTRO<br>"); // empty complement: two blanks
    EXPECT_TRUE(stl[3].startsWith("ARACAJU     SE     CEP: 49000-000     TEL/FAX: 79 3211-0000  </p>"));
    EXPECT_TRUE(stl[3].contains("Impressão: 29/02/2024<br>Usuário: JOSÉ</p>"));
}

// Stored text, a supplier's name read from an imported XML among it, is shown as stored: its "<" and "&"
// hide no row nor total, its "<script>" never runs; the company band's values too. The program's own
// markup (the band, the rules) stays markup. The page used to take a name's "<!--" as the start of a
// comment that swallowed the rows after it.
TEST_F(RelatorioWeb, TextoGuardadoMostradoComoEstaEMarcacaoDoProgramaMantida) {
    ExecutaTeste("insert into kernel values(0)");
    ExecutaTeste("insert into config values('A<B & C <script>x()</script>','RUA <!--','1','','','','BA',"
                 "'','','')");
    ExecutaTeste("update usuario set usu_login='<i>JOSE' where usu_id=7");
    const QString fornecedor =
        QStringLiteral("FORNECEDOR: Ferro & Aço <!-- <script>alert(1)</script> <Ltda>");
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("<hr>") << fornecedor << QStringLiteral("TOTAL:   100,00")
        << QStringLiteral("<br>");
    const QString arquivo = TdmoB::TelaRelatorioWeb(stl);
    const QStringList l = Linhas(arquivo);
    ASSERT_EQ(l.size(), 21 + 7 + 3);
    EXPECT_TRUE(l[21].endsWith("<p class=\"tit\">A&lt;B &amp; C &lt;script&gt;x()&lt;/script&gt;</p>"))
        << l[21].toStdString();
    EXPECT_TRUE(l[22].startsWith("<p class=\"tit1\">RUA &lt;!-- 1")) << l[22].toStdString();
    EXPECT_TRUE(l[23].contains("Usuário: &lt;i&gt;JOSE</p>")) << l[23].toStdString();
    EXPECT_EQ(l[24], "<hr>");
    EXPECT_EQ(l[25],
              "FORNECEDOR: Ferro &amp; Aço &lt;!-- &lt;script&gt;alert(1)&lt;/script&gt; &lt;Ltda&gt;");
    EXPECT_EQ(l[26], "TOTAL:   100,00");
    EXPECT_EQ(l[27], "<br>");
    EXPECT_TRUE(l[28].contains("Usuário: &lt;i&gt;JOSE</p>")) << l[28].toStdString();

    // What a browser shows: every stored text as typed, the total after it, and no script.
    QFile pagina(arquivo);
    ASSERT_TRUE(pagina.open(QIODevice::ReadOnly));
    const QString visto = LinhasDaPagina(pagina.readAll(), "text/html").join(u'\n');
    EXPECT_TRUE(visto.contains(fornecedor)) << visto.toStdString();
    EXPECT_TRUE(visto.contains("TOTAL:") && visto.contains("100,00")) << visto.toStdString();
    EXPECT_TRUE(visto.contains("A<B & C <script>x()</script>")) << visto.toStdString();
    EXPECT_TRUE(visto.contains("FIM LISTAGEM")) << visto.toStdString();
}

// A table row of a report saved as a spreadsheet: each cell's stored text as typed, every cell in its place.
TEST(TabelaHtml, CelulasGuardadasComoEstao) {
    const QString linha =
        TdmoB::LinhaTabelaHtml({QStringLiteral("Ferro & Aço <Ltda>"),
                                QStringLiteral("<script>alert(1)</script>"), QStringLiteral("10")},
                               QStringLiteral("<td><b>"), QStringLiteral("<tr bgcolor=\"FF0000\">"));
    EXPECT_EQ(linha, QStringLiteral("<tr bgcolor=\"FF0000\"><td><b>Ferro &amp; Aço &lt;Ltda&gt;</td><td><b>"
                                    "&lt;script&gt;alert(1)&lt;/script&gt;</td><td><b>10</td></tr>"));
    const QString visto = LinhasDaPagina(("<table>" + linha + "</table>").toUtf8(), "text/html").join(u'\n');
    EXPECT_TRUE(visto.contains(QStringLiteral("Ferro & Aço <Ltda>\t<script>alert(1)</script>\t10")))
        << visto.toStdString();
}

TEST_F(RelatorioWeb, CabecarioSemEmpresaDaCamposVazios) {
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    ASSERT_EQ(stl.size(), 3);
    EXPECT_EQ(stl[2].left(30), "          CEP:      TEL/FAX:  ");
}

} // namespace

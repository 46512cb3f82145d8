// Automatic orders and replenishment files: the periods and names of the requisition files, their
// contents, the timer's three order modes (local file, folder, order server) with the imports they hand
// on, the sending unit and the replenishment centre against a loopback maker's server, and the menu item
// that saves the in-transit requisition.
#include "core/bdfb.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/varglobal.h"
#include "notes/frmnotas.h"
#include "notes/pedidos_automaticos.h"
#include "platform/caminhos.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/notes/estoque_nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"
#include "tests/support/fifo_na_pasta.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/limpeza_teste.h"
#include "tests/support/relogio_fixo.h"
#include "tests/support/servidores_locais.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <map>
#include <mutex>
#include <vector>

namespace {

using namespace PedidoAutomatico;

const QString Centro = QStringLiteral("99888777000166");

struct Importacao {
    QChar tipo;
    int rotina = 0;
    QString endereco;
    bool automatico = false;
    int numero = 0;
};

class PedidosAutomaticos : public BancoEstoqueNota {
protected:
    void SetUp() override {
        BancoEstoqueNota::SetUp();
        Limpa();
        importacaoReal_ = ImportacaoWebVesko();
        ImportacaoWebVesko() = [this](TfrmNotaS&, QChar tipo, int rotina, const QString& endereco,
                                      bool automatico, int numero) {
            importados_.push_back({tipo, rotina, endereco, automatico, numero});
            const QString chave = endereco.isEmpty() ? QString::number(numero) : endereco.section(u'/', -1);
            return falham_.contains(chave) ? -1 : 7999;
        };
        usuarioAntes_ = UsuarioAtual;
        UsuarioAtual = QStringLiteral("MARIA");
    }
    void TearDown() override {
        ImportacaoWebVesko() = importacaoReal_;
        UsuarioAtual = usuarioAntes_;
        Limpa();
        BancoEstoqueNota::TearDown();
    }
    static void Limpa() {
        for (const QString& nome : {MarcaRessuprimento, CaminhoPedidos, UsuariosPasta, UsuariosWindows})
            QFile::remove(plataforma::ArquivoPastaExecutavel(nome));
        QFile::remove(plataforma::MapeiaCaminho(PedidoLocal));
        ApagaPastaTeste(plataforma::MapeiaCaminho(PastaRequisicoes));
        for (const char* chave : {"Fabricante/Servidor", "Empresas/ServidorPedidos"})
            ConfiguraInstalacao(QLatin1String(chave), {});
    }
    static void Escreve(const QString& caminho, const QByteArray& conteudo) {
        // The folder is there, as on a workstation (c:\tempzorb holds the local order).
        QFile f(plataforma::MapeiaCaminho(caminho));
        QDir().mkpath(QFileInfo(f.fileName()).path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
    }
    static void AoLadoDoExecutavel(const QString& nome, const QByteArray& conteudo) {
        Escreve(plataforma::ArquivoPastaExecutavel(nome), conteudo);
    }
    // An exit note in transit (or as `atribuicoes` make it) with `quant` of the product, dated `dh`.
    static void Saida(int id, const QString& mat, double quant, const QDateTime& dh,
                      const QString& atribuicoes = {}) {
        Nota(id, QStringLiteral("not_situacao='N',not_posicao='T',not_es='S',not_dh='%1'")
                     .arg(dh.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
        if (!atribuicoes.isEmpty()) AlteraNota(id, atribuicoes);
        Item(id, {.quant = quant, .prven = 10, .mat = mat});
    }
    // Product code → quantity of the file's items; the file must be well-formed XML.
    static std::map<QString, QString> Itens(const QStringList& linhas) {
        std::map<QString, QString> itens;
        QXmlStreamReader xml(linhas.join(u'\n'));
        QString codigo;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            if (xml.name() == u"COD_PRODUTO") codigo = xml.readElementText();
            if (xml.name() == u"QUANTIDADE") itens[codigo] = xml.readElementText();
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        return itens;
    }

    std::vector<Importacao> importados_;
    QStringList falham_; // files, or order numbers, whose import fails

private:
    QString usuarioAntes_;
    ImportaDocumentoWeb importacaoReal_;
};

TEST_F(PedidosAutomaticos, PeriodosENomesDosArquivos) {
    const QDate dia(2024, 5, 20);
    const struct {
        QTime hora;
        const char* nome;
        QDateTime inicio, fim;
    } casos[] = {
        {QTime(0, 0), "18_24", QDateTime(dia.addDays(-1), QTime(18, 0)), QDateTime(dia, QTime(0, 0))},
        {QTime(11, 59, 59), "18_24", QDateTime(dia.addDays(-1), QTime(18, 0)), QDateTime(dia, QTime(0, 0))},
        {QTime(12, 0), "00_12", QDateTime(dia, QTime(0, 0)), QDateTime(dia, QTime(12, 0))},
        {QTime(17, 59), "00_12", QDateTime(dia, QTime(0, 0)), QDateTime(dia, QTime(12, 0))},
        {QTime(18, 0), "12_18", QDateTime(dia, QTime(12, 0)), QDateTime(dia, QTime(18, 0))},
        {QTime(23, 59), "12_18", QDateTime(dia, QTime(12, 0)), QDateTime(dia, QTime(18, 0))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.hora.toString().toStdString());
        const Periodo p = PeriodoDoEnvio(QDateTime(dia, c.hora));
        EXPECT_EQ(p.nome, QLatin1String(c.nome));
        EXPECT_EQ(p.inicio, c.inicio);
        EXPECT_EQ(p.fim, c.fim);
    }
    EXPECT_EQ(NomeArquivoRequisicao(QStringLiteral("12.345.678/0002-76"), dia, QStringLiteral("00_12")),
              "t_0002_20240520_00_12.xml");
}

TEST_F(PedidosAutomaticos, RequisicaoSoDasSaidasEmTransitoDoPeriodo) {
    const QDate dia(2024, 5, 20);
    Saida(7101, "ENA&B", 2, QDateTime(dia, QTime(12, 0, 30)));
    // a weighed item keeps its third decimal (cut to cents it was sent as 1,38)
    Item(7101, {.quant = 1.375, .prven = 10, .mat = "ENA&B"});
    Saida(7102, "ENC", 4, QDateTime(dia, QTime(9, 0)));
    Saida(7103, "ENC", 7, QDateTime(dia, QTime(9, 0)), "not_dh_c=current_timestamp");
    Saida(7104, "ENC", 7, QDateTime(dia, QTime(9, 0)), "not_es='E'");
    Saida(7105, "ENC", 7, QDateTime(dia, QTime(9, 0)), "not_posicao='S'");
    Saida(7106, "ENC", 7, QDateTime(dia, QTime(9, 0)), "not_situacao='O'");
    // goods that never left: the authority denied the note, or its number was voided, or it was
    // cancelled by the authority's event while its cancellation time is still to be written
    Saida(7121, "ENC", 7, QDateTime(dia, QTime(9, 0)), "not_status_xml=8");
    Saida(7122, "ENC", 7, QDateTime(dia, QTime(9, 0)), "not_status_xml=9");
    Saida(7123, "ENC", 7, QDateTime(dia, QTime(9, 0)), "not_status_xml=7");
    // authorised, or still waiting for the answer: on its way
    Saida(7124, "ENC", 1, QDateTime(dia, QTime(9, 0)), "not_status_xml=3");
    Saida(7125, "ENC", 2, QDateTime(dia, QTime(9, 0)), "not_status_xml=2");

    const QStringList todas = LinhasRequisicaoTransito(Centro, CNPJEmpresa, nullptr);
    ASSERT_GE(todas.size(), 14);
    EXPECT_EQ(todas.at(0), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    EXPECT_EQ(todas.at(5), "    <CPF_CNPJ>99.888.777/0001-66</CPF_CNPJ>");
    EXPECT_EQ(todas.at(11), "    <CPF_CNPJ>11222333000181</CPF_CNPJ>");
    EXPECT_EQ(todas.last(), "</DADOS>");
    EXPECT_EQ(Itens(todas), (std::map<QString, QString>{{"ENA&B", "3,375"}, {"ENC", "7"}}));

    // a note of the minute where two periods meet goes to the later file only
    for (const auto& [agora, esperado] :
         {std::pair{QDateTime(dia, QTime(13, 0)), std::map<QString, QString>{{"ENC", "7"}}},
          std::pair{QDateTime(dia, QTime(19, 0)), std::map<QString, QString>{{"ENA&B", "3,375"}}}}) {
        const Periodo p = PeriodoDoEnvio(agora);
        EXPECT_EQ(Itens(LinhasRequisicaoTransito(Centro, CNPJEmpresa, &p)), esperado) << p.nome.toStdString();
    }
    const Periodo noite = PeriodoDoEnvio(QDateTime(dia, QTime(8, 0)));
    EXPECT_TRUE(LinhasRequisicaoTransito(Centro, CNPJEmpresa, &noite).isEmpty());
}

TEST_F(PedidosAutomaticos, MenuSalvaARequisicaoOndeOUsuarioDiz) {
    TfrmNotaS f;
    QAction* item = f.Item(QStringLiteral("Gerar Requisição de Saídas em trânsito"));
    ASSERT_TRUE(item);
    Roteiro().EsperaMensagem(QStringLiteral("Não existe material em trânsito."));
    item->trigger();
    EXPECT_FALSE(Roteiro().Pendentes());

    InterruptorTeste centro(QStringLiteral("RegraRecebeRessuprimento"), Centro);
    Saida(7107, "ENÇ", 2, QDateTime(QDate(2023, 1, 2), QTime(10, 0)));
    QTemporaryDir pasta;
    // cancelled: nothing written
    Roteiro().Cancela(TipoDialogo::SalvaArquivo);
    item->trigger();
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());
    Roteiro().RespondeTexto(TipoDialogo::SalvaArquivo, pasta.filePath(QStringLiteral("req")));
    item->trigger();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Roteiro().Mostrados().back().textoInicial, "Requisicao.xml");
    QFile f2(pasta.filePath(QStringLiteral("req.xml")));
    ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
    const QByteArray bytes = f2.readAll();
    EXPECT_TRUE(bytes.contains("<COD_PRODUTO>EN\xC7</COD_PRODUTO>")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("99.888.777/0001-66"));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{"req.xml"});
}

// The transit request refused by the folder chosen (full, read-only, missing): the cause is told and the
// file there is left as it was.
TEST_F(PedidosAutomaticos, RequisicaoRecusadaPelaPastaDizACausa) {
    TfrmNotaS f;
    QAction* item = f.Item(QStringLiteral("Gerar Requisição de Saídas em trânsito"));
    ASSERT_TRUE(item);
    InterruptorTeste centro(QStringLiteral("RegraRecebeRessuprimento"), Centro);
    Saida(7108, "ENC", 2, QDateTime(QDate(2023, 1, 2), QTime(10, 0)));
    for (const CasoRecusa& caso : CasosRecusa) {
        SCOPED_TRACE(caso.nome);
        DiscoPequeno disco;
        if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
        const QString arquivo =
            PreparaRecusa(disco, caso, "req.xml", "anterior") + QStringLiteral("/req.xml");
        Roteiro().Limpa();
        Roteiro().RespondeTexto(TipoDialogo::SalvaArquivo, arquivo);
        Roteiro().EsperaMensagem(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo +
                                 QStringLiteral(".\r\r") + QString::fromUtf8(caso.causa));
        item->trigger();
        EXPECT_FALSE(Roteiro().Pendentes());
        if (caso.tipo == CasoRecusa::SemPasta) continue;
        EXPECT_EQ(LeArquivoDoDisco(arquivo), "anterior");
        EXPECT_EQ(disco.Arquivos(), QStringList{"req.xml"});
    }
}

TEST_F(PedidosAutomaticos, ArquivoLocalVaiComoNFCe) {
    TfrmNotaS f;
    // not a number: left in place, nothing taken
    Escreve(PedidoLocal, "12a\r\n");
    f.PedAutoTimer();
    EXPECT_TRUE(importados_.empty());
    EXPECT_TRUE(QFileInfo::exists(plataforma::MapeiaCaminho(PedidoLocal)));
    Escreve(PedidoLocal, " 4455 \r\n");
    f.PedAuto->start();
    f.PedAutoTimer();
    EXPECT_FALSE(f.PedAuto->isActive());
    ASSERT_EQ(importados_.size(), 1u);
    EXPECT_EQ(importados_[0].tipo, u'C');
    EXPECT_EQ(importados_[0].rotina, 1);
    EXPECT_TRUE(importados_[0].automatico);
    EXPECT_EQ(importados_[0].numero, 4455);
    EXPECT_FALSE(QFileInfo::exists(plataforma::MapeiaCaminho(PedidoLocal)));
    // without the import the file waits
    ImportacaoWebVesko() = nullptr;
    Escreve(PedidoLocal, "77");
    f.PedAutoTimer();
    EXPECT_TRUE(QFileInfo::exists(plataforma::MapeiaCaminho(PedidoLocal)));
}

TEST_F(PedidosAutomaticos, PastaUmPedidoPorVezSoDosCodigosDoUsuario) {
    QTemporaryDir pasta;
    AoLadoDoExecutavel(CaminhoPedidos, (pasta.path() + "\r\n").toUtf8());
    const auto arquivo = [&pasta](const char* nome, const QByteArray& conteudo) {
        Escreve(pasta.filePath(QLatin1String(nome)), conteudo);
    };
    const auto existe = [&pasta](const char* nome) {
        return QFileInfo::exists(pasta.filePath(QLatin1String(nome)));
    };
    arquivo("a_vazio.txt", "");                     // malformed: no code
    arquivo("b_1111.txt", "Z9;11222333000181\r\n"); // another user's code
    arquivo("c_2222.txt", "B2");                    // partial: the code alone, no tax id
    arquivo("d_3333.txt", "A1;11.222.333/0001-81;resto\r\n");
    TfrmNotaS f;

    // a user without a line takes nothing
    AoLadoDoExecutavel(UsuariosPasta, "JOAO;A1;B2\r\n");
    f.PedAutoTimer();
    EXPECT_TRUE(importados_.empty());

    AoLadoDoExecutavel(UsuariosPasta, "MARIA;Z9\r\nJOAO;Z9\r\nMARIA;A1;B2\r\n");
    f.PedAutoTimer();
    ASSERT_EQ(importados_.size(), 1u);
    EXPECT_EQ(importados_[0].numero, 2222);
    EXPECT_EQ(importados_[0].tipo, u'P');
    EXPECT_EQ(f.windowTitle(), "pedido 2222");
    EXPECT_FALSE(existe("c_2222.txt"));
    EXPECT_TRUE(existe("d_3333.txt"));
    EXPECT_TRUE(existe("a_vazio.txt"));
    EXPECT_TRUE(existe("b_1111.txt"));

    // a file of another unit first ends the tick, though a valid one follows
    arquivo("c_0000.txt", "A1;99888777000166\r\n");
    f.PedAutoTimer();
    EXPECT_EQ(importados_.size(), 1u);
    EXPECT_TRUE(existe("d_3333.txt"));
    QFile::remove(pasta.filePath(QStringLiteral("c_0000.txt")));
    f.PedAutoTimer();
    ASSERT_EQ(importados_.size(), 2u);
    EXPECT_EQ(importados_[1].numero, 3333);
}

// A named pipe in the order folder never stalls the tick: it is named once, and the orders still come.
TEST_F(PedidosAutomaticos, PastaComPipeNaoTrava) {
    QTemporaryDir pasta;
    AoLadoDoExecutavel(CaminhoPedidos, (pasta.path() + "\r\n").toUtf8());
    AoLadoDoExecutavel(UsuariosPasta, "MARIA;A1\r\n");
    FifoNaPasta fifo(pasta.filePath(QStringLiteral("a_1111.txt")));
    ASSERT_TRUE(fifo.Criado());
    Escreve(pasta.filePath(QStringLiteral("d_3333.txt")), "A1;11222333000181\r\n");
    TfrmNotaS f;
    Roteiro().EsperaMensagem(QStringLiteral("Ignorado, não é um arquivo comum: ") +
                             pasta.filePath(QStringLiteral("a_1111.txt")));
    f.PedAutoTimer();
    ASSERT_EQ(importados_.size(), 1u);
    EXPECT_EQ(importados_[0].numero, 3333);
    EXPECT_FALSE(Roteiro().Pendentes());
    // the next tick says it no more
    f.PedAutoTimer();
    EXPECT_EQ(importados_.size(), 1u);
    EXPECT_FALSE(fifo.Liberou()) << "a leitura da pasta esperou pelo pipe";
}

TEST_F(PedidosAutomaticos, ServidorDePedidosTiraAQuartaLinha) {
    std::vector<QString> apagados;
    QByteArray lista = "PEDIDOS\nunidade\n--\n000321\n000322\n";
    ServidorHttpLocal servidor([&](const PedidoHttp& p) {
        const QUrlQuery q(QUrl(QString::fromUtf8(p.caminho)).query());
        if (p.caminho.startsWith("/pedlog/lista.php")) {
            EXPECT_EQ(q.queryItemValue("unidade"), CNPJEmpresa);
            return RespostaTeste{200, "text/plain", lista};
        }
        if (p.caminho.startsWith("/pedlog/apaga.php")) apagados.push_back(q.queryItemValue("arquivo"));
        return RespostaTeste{200, "text/plain", "ok"};
    });
    ConfiguraInstalacao(QStringLiteral("Empresas/ServidorPedidos"), servidor.Endereco());
    AoLadoDoExecutavel(CaminhoPedidos, "zorb\r\n");
    TfrmNotaS f;
    // only the listed Windows users poll
    AoLadoDoExecutavel(UsuariosWindows, "OUTRO\r\n");
    f.PedAutoTimer();
    EXPECT_TRUE(servidor.Pedidos().empty());
    AoLadoDoExecutavel(UsuariosWindows, ("OUTRO\r\n" + UsuarioWindows().toLower() + "\r\n").toUtf8());
    f.PedAutoTimer();
    ASSERT_EQ(importados_.size(), 1u);
    EXPECT_EQ(importados_[0].numero, 321);
    EXPECT_EQ(importados_[0].tipo, u'P');
    EXPECT_EQ(apagados, std::vector<QString>{"000321"});
    // three lines or fewer: nothing
    lista = "PEDIDOS\nunidade\n--\n";
    f.PedAutoTimer();
    EXPECT_EQ(importados_.size(), 1u);
    EXPECT_EQ(apagados.size(), 1u);

    // an entry whose name can't be asked for is told once and passed over
    importados_.clear();
    apagados.clear();
    lista = "PEDIDOS\nunidade\n--\n00&32\n000322\n";
    Roteiro().EsperaMensagem("\"00&32\" da fila do servidor de pedidos tem um nome inválido");
    f.PedAutoTimer();
    f.PedAutoTimer();
    EXPECT_FALSE(Roteiro().Pendentes());
    ASSERT_EQ(importados_.size(), 2u);
    EXPECT_EQ(importados_[0].numero, 322);
    EXPECT_EQ(apagados, (std::vector<QString>{"000322", "000322"}));
}

// An order whose import fails stays in its queue for a later opening and no longer holds up the ones
// behind it; an order leaves its queue once imported.
TEST_F(PedidosAutomaticos, PedidoQueFalhaFicaNaFila) {
    falham_ << QStringLiteral("4455") << QStringLiteral("321") << QStringLiteral("2222");
    {
        SCOPED_TRACE("arquivo local");
        TfrmNotaS f;
        Escreve(PedidoLocal, "4455\r\n");
        f.PedAutoTimer();
        f.PedAutoTimer();
        EXPECT_EQ(importados_.size(), 1u);
        EXPECT_TRUE(QFileInfo::exists(plataforma::MapeiaCaminho(PedidoLocal)));
        Escreve(PedidoLocal, "4456\r\n");
        f.PedAutoTimer();
        EXPECT_EQ(importados_.size(), 2u);
        EXPECT_FALSE(QFileInfo::exists(plataforma::MapeiaCaminho(PedidoLocal)));
    }
    importados_.clear();
    {
        SCOPED_TRACE("pasta");
        QTemporaryDir pasta;
        AoLadoDoExecutavel(CaminhoPedidos, (pasta.path() + "\r\n").toUtf8());
        AoLadoDoExecutavel(UsuariosPasta, "MARIA;A1\r\n");
        Escreve(pasta.filePath(QStringLiteral("c_2222.txt")), "A1;11222333000181\r\n");
        Escreve(pasta.filePath(QStringLiteral("d_3333.txt")), "A1;11222333000181\r\n");
        TfrmNotaS f;
        f.PedAutoTimer();
        f.PedAutoTimer();
        ASSERT_EQ(importados_.size(), 2u);
        EXPECT_EQ(importados_[0].numero, 2222);
        EXPECT_EQ(importados_[1].numero, 3333);
        EXPECT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("c_2222.txt"))));
        EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("d_3333.txt"))));
        QFile::remove(plataforma::ArquivoPastaExecutavel(CaminhoPedidos));
    }
    importados_.clear();
    {
        SCOPED_TRACE("servidor");
        std::vector<QString> apagados;
        ServidorHttpLocal servidor([&](const PedidoHttp& p) {
            const QUrlQuery q(QUrl(QString::fromUtf8(p.caminho)).query());
            if (p.caminho.startsWith("/pedlog/lista.php"))
                return RespostaTeste{200, "text/plain", "PEDIDOS\nunidade\n--\n000321\n000322\n"};
            if (p.caminho.startsWith("/pedlog/apaga.php")) apagados.push_back(q.queryItemValue("arquivo"));
            return RespostaTeste{200, "text/plain", "ok"};
        });
        ConfiguraInstalacao(QStringLiteral("Empresas/ServidorPedidos"), servidor.Endereco());
        AoLadoDoExecutavel(CaminhoPedidos, "zorb\r\n");
        AoLadoDoExecutavel(UsuariosWindows, (UsuarioWindows().toLower() + "\r\n").toUtf8());
        TfrmNotaS f;
        f.PedAutoTimer();
        f.PedAutoTimer();
        ASSERT_EQ(importados_.size(), 2u);
        EXPECT_EQ(importados_[0].numero, 321);
        EXPECT_EQ(importados_[1].numero, 322);
        EXPECT_EQ(apagados, std::vector<QString>{"000322"});
    }
}

class Ressuprimento : public PedidosAutomaticos {
protected:
    void SetUp() override {
        PedidosAutomaticos::SetUp();
        servidor_ = std::make_unique<ServidorHttpLocal>([this](const PedidoHttp& p) {
            const QString caminho = QString::fromUtf8(p.caminho);
            const QUrlQuery q(QUrl(caminho).query());
            std::lock_guard trava(mutex_);
            if (caminho.startsWith("/ressupri/existe.php"))
                return RespostaTeste{200, "text/plain",
                                     existentes_.contains(q.queryItemValue("arquivo")) ? "S" : "N"};
            if (caminho.startsWith("/ressupri/upload.php")) {
                enviados_.push_back(p);
                return RespostaTeste{200, "text/plain", "S"};
            }
            if (caminho.startsWith("/ressupri/lista.php")) return RespostaTeste{200, "text/plain", lista_};
            if (caminho.startsWith("/ressupri/renomeia.php"))
                renomeados_.push_back(q.queryItemValue("arquivo") + " -> " +
                                      q.queryItemValue("arquivo_novo"));
            return RespostaTeste{200, "text/plain", "ok"};
        });
        ConfiguraInstalacao(QStringLiteral("Fabricante/Servidor"), servidor_->Endereco());
        AoLadoDoExecutavel(MarcaRessuprimento, "");
    }
    void TearDown() override {
        servidor_.reset();
        PedidosAutomaticos::TearDown();
    }

    std::unique_ptr<ServidorHttpLocal> servidor_;
    std::mutex mutex_;
    QStringList existentes_;
    QByteArray lista_;
    std::vector<PedidoHttp> enviados_;
    QStringList renomeados_;
};

TEST_F(Ressuprimento, UnidadeEnviaOArquivoDoPeriodoUmaVez) {
    InterruptorTeste envia(QStringLiteral("RegraEnviaRessuprimento"), CNPJEmpresa);
    InterruptorTeste centro(QStringLiteral("RegraRecebeRessuprimento"), Centro);
    // The period is the company's clock's, as the send takes it, fixed so the test doesn't follow the hour it
    // runs at (this machine's clock and the company's disagree on the period for three hours a day).
    RelogioFixo relogio(QDateTime(QDate(2026, 12, 14), QTime(15, 30), Qt::UTC), UFEmpresa);
    const QDateTime agora = AgoraEmpresa();
    const Periodo periodo = PeriodoDoEnvio(agora);
    const QString nome = NomeArquivoRequisicao(CNPJEmpresa, agora.date(), periodo.nome);
    const QString local = plataforma::MapeiaCaminho(PastaRequisicoes + u'\\' + nome);
    TfrmNotaS f;

    // nothing in transit: no file, nothing sent, also when an old one lay there
    QDir().mkpath(QFileInfo(local).path());
    Escreve(local, "velho");
    f.EnviaRessuprimento();
    EXPECT_TRUE(enviados_.empty());
    EXPECT_FALSE(QFileInfo::exists(local));

    Saida(7110, "ENX", 3, periodo.inicio.addSecs(60));
    f.EnviaRessuprimento();
    ASSERT_EQ(enviados_.size(), 1u);
    EXPECT_TRUE(enviados_[0].caminho.endsWith("unidade=" + Centro.toUtf8()));
    EXPECT_TRUE(enviados_[0].corpo.contains(nome.toUtf8()));
    EXPECT_TRUE(enviados_[0].corpo.contains("<COD_PRODUTO>ENX</COD_PRODUTO>"));
    EXPECT_TRUE(QFileInfo::exists(local));

    // already on the server, under its name or as processed: not sent again
    for (const QString& ja : {nome, QStringLiteral("a_") + nome}) {
        existentes_ = {ja};
        f.EnviaRessuprimento();
        EXPECT_EQ(enviados_.size(), 1u) << ja.toStdString();
    }
    // a unit without the switch, or a workstation without the marker, sends nothing
    existentes_.clear();
    QFile::remove(plataforma::ArquivoPastaExecutavel(MarcaRessuprimento));
    f.EnviaRessuprimento();
    EXPECT_EQ(enviados_.size(), 1u);
}

TEST_F(Ressuprimento, CentroImportaOsArquivosNovosEMarcaOsFeitos) {
    InterruptorTeste centro(QStringLiteral("RegraRecebeRessuprimento"), CNPJEmpresa);
    lista_ = "Arquivos\nunidade\n--\nt_0002_20240520_00_12.xml\na_t_0003_20240520_00_12.xml\nx&y=1.xml\n\n"
             "t_0004_20240520_12_18.xml\nt_0005_20240520_12_18.xml\n";
    falham_ = {"t_0005_20240520_12_18.xml"};
    TfrmNotaS f;
    f.ImportaRessuprimento();
    ASSERT_EQ(importados_.size(), 3u);
    for (const Importacao& i : importados_) {
        EXPECT_EQ(i.tipo, u'P');
        EXPECT_EQ(i.rotina, 2);
        EXPECT_FALSE(i.automatico);
    }
    EXPECT_EQ(importados_[0].endereco,
              servidor_->Endereco() + "/ressupri/" + CNPJEmpresa + "/t_0002_20240520_00_12.xml");
    EXPECT_EQ(renomeados_, (QStringList{"t_0002_20240520_00_12.xml -> a_t_0002_20240520_00_12.xml",
                                        "t_0004_20240520_12_18.xml -> a_t_0004_20240520_12_18.xml"}));
    // the failed one is not marked done, nor taken again by the next tick of this screen
    importados_.clear();
    renomeados_.clear();
    lista_ = "Arquivos\nunidade\n--\nt_0005_20240520_12_18.xml\n";
    f.ImportaRessuprimento();
    EXPECT_TRUE(importados_.empty());
    EXPECT_TRUE(renomeados_.empty());
    // the server down: nothing, silently
    servidor_.reset();
    importados_.clear();
    f.ImportaRessuprimento();
    EXPECT_TRUE(importados_.empty());
}

TEST_F(Ressuprimento, ApagaArquivosAntigosDoServidor) {
    std::vector<QString> apagados;
    ServidorHttpLocal limpa([&](const PedidoHttp& p) {
        const QString arquivo =
            QUrlQuery(QUrl(QString::fromUtf8(p.caminho)).query()).queryItemValue("arquivo");
        if (p.caminho.startsWith("/limpa_notas/existe.php"))
            return RespostaTeste{200, "text/plain", arquivo.endsWith("-nfe.xml") ? "S" : "N"};
        apagados.push_back(arquivo);
        return RespostaTeste{200, "text/plain", "apagado"};
    });
    ConfiguraInstalacao(QStringLiteral("Fabricante/Servidor"), limpa.Endereco());
    const QString chave = QStringLiteral("29240511222333000181550010000001231000001230");
    Nota(7111, "not_situacao='N',not_dh='2021-03-04 10:00:00',not_chave_nfe='" + chave + "'");
    Nota(7112, "not_situacao='N',not_dh='2020-06-30 10:00:00',not_chave_nfe='" + chave.left(43) + "9'");
    Nota(7113, "not_situacao='N',not_dh='2021-03-04 10:00:00',not_lan_emi='L',not_chave_nfe='" +
                   chave.left(43) + "8'");
    TfrmNotaS f;
    f.ApagaarquivosFTPZORB1Click();
    EXPECT_EQ(apagados, std::vector<QString>{chave + "-nfe.xml"});
    EXPECT_EQ(f.windowTitle(), "04/03/2021 10:00:00  " + chave + "  apagado");
}

} // namespace

// The self-update: the published executable replaces the running one only once it is sound.
#include "shell/atualizasistema.h"
#include "tests/shell/principal_apoio.h"

#include "tests/support/disco_pequeno.h"
#include "tests/support/limpeza_teste.h"

#include <QDirIterator>
#include <QSqlQuery>

using namespace principal_teste;

namespace {

const QDateTime Agora(QDate(2024, 5, 6), QTime(7, 8, 9));
const QString Guardado = QStringLiteral("vadu_anterior_renomeado_2024_05_06__07_08_09.exe");

// This copy's version is 17 December 2026 (DataVersaoPrograma); the server published 15 January 2027 unless
// told.
void Publica(const QByteArray& executavel, bool nulo = false, const char* data = "01/15/2027") {
    ExecutaTeste("delete from VADU");
    QSqlQuery q(BancoTeste().FDCon);
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into VADU(DATA,EXECUTAVEL)values('%1',:exe)").arg(data)));
    q.bindValue(":exe", nulo ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(executavel));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

QByteArray Conteudo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// Files of the executable's folder whose names start with "vadu".
QStringList Vadus() {
    QStringList nomes;
    for (QDirIterator i(plataforma::PastaExecutavel(), {"vadu*"},
                        QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
         i.hasNext();)
        nomes << QFileInfo(i.next()).fileName();
    nomes.sort();
    return nomes;
}

void LimpaVadus() {
    for (const QString& nome : Vadus()) {
        const QString caminho = plataforma::ArquivoPastaExecutavel(nome);
        if (QFileInfo(caminho).isDir())
            ApagaPastaTeste(caminho);
        else
            QFile::remove(caminho);
    }
}

} // namespace

class AutoAtualizacao : public SessaoTeste {
protected:
    void SetUp() override {
        SessaoTeste::SetUp();
        LimpaVadus();
        interrompe_ = InterrompeProcesso;
        InterrompeProcesso = [this] { ++Interrupcoes; };
    }
    void TearDown() override {
        InterrompeProcesso = interrompe_;
        LimpaVadus();
        ExecutaTeste("delete from VADU");
        SessaoTeste::TearDown();
    }
    int Interrupcoes = 0;

private:
    std::function<void()> interrompe_;
};

TEST_F(AutoAtualizacao, NovoExecutavelTomaONomeEOAntigoFicaGuardado) {
    const QByteArray novo = "#!/bin/sh\necho nova versão\n";
    Publica(novo);
    ArquivoExe emUso("zorb", "versão antiga", true);
    ASSERT_TRUE(AtualizaPelaRedeLocal(emUso.Caminho(), Agora));
    EXPECT_EQ(Conteudo(emUso.Caminho()), novo);
    EXPECT_TRUE(QFileInfo(emUso.Caminho()).isExecutable());
    // The kept name ends in a part no one can foresee (it was the dated name alone).
    const QStringList vadus = Vadus();
    ASSERT_EQ(vadus.size(), 1);
    EXPECT_TRUE(vadus.first().startsWith(Guardado.chopped(4) + u'_')) << vadus.first().toStdString();
    EXPECT_TRUE(vadus.first().endsWith(".exe"));
    EXPECT_EQ(Conteudo(plataforma::ArquivoPastaExecutavel(vadus.first())), "versão antiga");
}

TEST_F(AutoAtualizacao, QualquerFalhaMantemOExecutavelEmUso) {
    struct Caso {
        const char* descricao;
        std::function<void()> prepara;
        const char* motivo;
    };
    const Caso casos[] = {
        {"nada publicado", [] { ExecutaTeste("delete from VADU"); }, "Não há executável publicado"},
        {"publicado vazio", [] { Publica({}, true); }, "está vazio"},
        // Taken, it would start, find the stamp still ahead and ask again, or go back a version.
        {"publicado da mesma versão", [] { Publica("mesma", false, "12/19/2026"); },
         "é da versão 19/12/2026, que não é mais nova que a deste (19/12/2026)"},
        {"publicado mais antigo", [] { Publica("antiga", false, "11/01/2026"); },
         "é da versão 01/11/2026, que não é mais nova que a deste (19/12/2026)"},
        // The new executable is written under a name no one can foresee: a folder put at vadu.exe no
        // longer stops it, and a full disk does (GravacaoImpossivelMantemOExecutavelEmUso). The kept
        // name can't be taken beforehand either (NomesPlantadosNaoSaoSeguidosNemSubstituidos).
    };
    for (const Caso& c : casos) {
        LimpaVadus();
        ArquivoExe emUso("zorb", "versão antiga", true);
        c.prepara();
        const QStringList antes = Vadus();
        Roteiro().EsperaMensagem(QString::fromUtf8(c.motivo));
        EXPECT_FALSE(AtualizaPelaRedeLocal(emUso.Caminho(), Agora)) << c.descricao;
        EXPECT_TRUE(Roteiro().Mensagens().last().endsWith("O executável em uso foi mantido.")) << c.descricao;
        EXPECT_EQ(Conteudo(emUso.Caminho()), "versão antiga") << c.descricao;
        EXPECT_TRUE(QFileInfo(emUso.Caminho()).isExecutable()) << c.descricao;
        // Nothing half-written is left behind.
        EXPECT_EQ(Vadus(), antes) << c.descricao;
        Roteiro().Limpa();
    }
}

// The old kept name was foreseeable: another account of the folder could plant a link there, and the
// running program was copied through it. Now the kept name ends in a random part, whatever holds the old
// one is left as it was, and nothing is written where a link points.
TEST_F(AutoAtualizacao, NomesPlantadosNaoSaoSeguidosNemSubstituidos) {
    const QString alvo = plataforma::ArquivoPastaExecutavel("alvo_plantado");
    const QString alheio = plataforma::ArquivoPastaExecutavel("alheio");
    const QString plantado = plataforma::ArquivoPastaExecutavel(Guardado);
    const struct {
        const char* descricao;
        const QString* link; // null: a file of another update
    } casos[] = {
        {"link sem destino", &alvo},
        {"link para um arquivo de outro", &alheio},
        {"arquivo de outra atualização", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        LimpaVadus();
        QFile::remove(alvo);
        QFile::remove(alheio);
        {
            QFile f(c.link ? alheio : plantado);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("de outro");
        }
        if (c.link) ASSERT_TRUE(QFile::link(*c.link, plantado));
        Publica("binário novo");
        ArquivoExe emUso("zorb", "versão antiga", true);
        ASSERT_TRUE(AtualizaPelaRedeLocal(emUso.Caminho(), Agora));
        EXPECT_EQ(Conteudo(emUso.Caminho()), "binário novo");
        EXPECT_TRUE(QFileInfo(emUso.Caminho()).isExecutable());
        EXPECT_FALSE(QFileInfo::exists(alvo)) << "escrito através do link";
        if (c.link) {
            EXPECT_EQ(QFileInfo(plantado).symLinkTarget(), *c.link);
            EXPECT_EQ(Conteudo(alheio), "de outro");
        } else {
            EXPECT_EQ(Conteudo(plantado), "de outro");
        }
        const QStringList vadus = Vadus();
        ASSERT_EQ(vadus.size(), 2) << vadus.join(u' ').toStdString();
        const QString guardado = vadus.at(vadus.at(0) == Guardado ? 1 : 0);
        EXPECT_TRUE(guardado.startsWith(Guardado.chopped(4) + u'_')) << guardado.toStdString();
        EXPECT_EQ(Conteudo(plataforma::ArquivoPastaExecutavel(guardado)), "versão antiga");
        // No temporary is left behind.
        EXPECT_FALSE(QDir(plataforma::PastaExecutavel()).entryList({"zorb.*"}, QDir::Files).size());
    }
    QFile::remove(alvo);
    QFile::remove(alheio);
}

// The new executable can't be written whole (a full disk): the running one stays, nothing is left.
TEST_F(AutoAtualizacao, GravacaoImpossivelMantemOExecutavelEmUso) {
    DiscoPequeno disco(plataforma::ArquivoPastaExecutavel("disco"));
    if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
    Publica(QByteArray(64 * 1024, 'b'));
    ArquivoExe emUso("disco/zorb", "versão antiga", true);
    disco.Enche();
    const QStringList antes = disco.Arquivos();
    Roteiro().EsperaMensagem(QStringLiteral("O executável publicado não pôde ser gravado por inteiro"));
    EXPECT_FALSE(AtualizaPelaRedeLocal(emUso.Caminho(), Agora));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_TRUE(Roteiro().Mensagens().last().contains("Não há espaço no disco."))
        << Roteiro().Mensagens().last().toStdString();
    EXPECT_EQ(Conteudo(emUso.Caminho()), "versão antiga");
    EXPECT_EQ(disco.Arquivos(), antes);
}

TEST_F(AutoAtualizacao, TodaEscolhaEncerraOPrograma) {
    const QString titulo = "Escolha a opção de atualização:";
    const QString sinal = plataforma::ArquivoPastaExecutavel("iniciado");
    const QString programa = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const struct {
        int opcao; // 0 cancels
        bool publicado;
        bool inicia;
        const char* mensagem;
    } casos[] = {
        {1, true, true, nullptr},
        {1, false, false, "Não há executável publicado"},
        {2, false, true, nullptr},
        {0, true, false, nullptr},
    };
    for (const auto& c : casos) {
        LimpaVadus();
        QFile::remove(sinal);
        ExecutaTeste("delete from VADU");
        if (c.publicado) Publica(ScriptQueMarca(sinal));
        ArquivoExe emUso(programa, "versão antiga", true);
        ArquivoExe atualizador("ZorbDownload.exe", ScriptQueMarca(sinal), true);
        modulo = std::make_unique<Tdmo>();
        modulo->FDCon = NovaConexaoTeste();
        dmo = modulo.get();
        CriaMarcaInstancia();
        const int pedidos = PedidosDeFim, interrupcoes = Interrupcoes;

        RespostaDialogo r;
        r.confirmado = c.opcao != 0;
        r.opcao = c.opcao;
        Roteiro().Responde(TipoDialogo::EscolheOpcao, r, titulo);
        if (c.mensagem) Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        AtualizaSistema();

        const PedidoDialogo& escolha = Roteiro().Mostrados().front();
        EXPECT_EQ(escolha.opcoes,
                  QStringList({"Tentar atualizar pela rede local.", "Tentar atualizar on-line."}));
        EXPECT_FALSE(escolha.numerar);
        EXPECT_EQ(escolha.padrao, 1);
        EXPECT_FALSE(dmo->FDCon.isOpen()) << c.opcao;
        EXPECT_FALSE(QFileInfo::exists(ArquivoMarcaInstancia())) << c.opcao;
        EXPECT_EQ(PedidosDeFim, pedidos + 1) << c.opcao;
        EXPECT_EQ(Interrupcoes, interrupcoes + 1) << c.opcao;
        EXPECT_EQ(EsperaArquivo(sinal, c.inicia ? 5000 : 300), c.inicia) << c.opcao;
        Roteiro().Limpa();
    }
    QFile::remove(sinal);
}

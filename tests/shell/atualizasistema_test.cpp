// The self-update: the published executable replaces the running one only once it is sound.
#include "shell/atualizasistema.h"
#include "tests/shell/principal_apoio.h"

#include "tests/support/limpeza_teste.h"

#include <QDirIterator>
#include <QSqlQuery>

using namespace principal_teste;

namespace {

const QDateTime Agora(QDate(2024, 5, 6), QTime(7, 8, 9));
const QString Guardado = QStringLiteral("vadu_anterior_renomeado_2024_05_06__07_08_09.exe");

void Publica(const QByteArray& executavel, bool nulo = false) {
    ExecutaTeste("delete from VADU");
    QSqlQuery q(BancoTeste().FDCon);
    ASSERT_TRUE(q.prepare("insert into VADU(DATA,EXECUTAVEL)values('05/01/2024',:exe)"));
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
                        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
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
    EXPECT_EQ(Vadus(), QStringList{Guardado});
    EXPECT_EQ(Conteudo(plataforma::ArquivoPastaExecutavel(Guardado)), "versão antiga");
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
        {"gravação impossível",
         [] {
             Publica("binário novo");
             QDir().mkpath(plataforma::ArquivoPastaExecutavel("vadu.exe/ocupado"));
         },
         "não pôde ser gravado por inteiro"},
        {"nome guardado já existe",
         [] {
             Publica("binário novo");
             QFile f(plataforma::ArquivoPastaExecutavel(Guardado));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("de outra atualização");
         },
         "Não foi possível renomear o executável em uso"},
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

#include "core/formularios.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "platform/caminhos.h"
#include "tests/support/dialogos_roteiro.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Restores the previous form interceptor when the test ends.
class Interceptacao {
public:
    explicit Interceptacao(InterceptadorFormularios novo)
        : anterior_(InstalaInterceptadorFormularios(std::move(novo))) {}
    ~Interceptacao() { InstalaInterceptadorFormularios(std::move(anterior_)); }

private:
    InterceptadorFormularios anterior_;
};

std::unique_ptr<QDialog> FormTeste() {
    auto d = std::make_unique<QDialog>();
    d->setObjectName("TfrmTeste");
    d->setWindowTitle("Título próprio");
    return d;
}

} // namespace

TEST(RegistroDoUsuario, ValorGravadoVoltaNaMesmaChave) {
    EXPECT_EQ(LeRegistro(ChaveRegistroZorb, "NUNCA_GRAVADO"), "");
    GravaRegistro(ChaveRegistroZorb, "IMPRESSORA", "Fila Balcão");
    GravaRegistro(ChaveRegistroZorb + "\\Etiquetas", "IMPRESSORA", "Zebra");
    EXPECT_EQ(LeRegistro(ChaveRegistroZorb, "IMPRESSORA"), "Fila Balcão");
    EXPECT_EQ(LeRegistro(ChaveRegistroZorb + "\\Etiquetas", "IMPRESSORA"), "Zebra");
}

TEST(ProcessosDoSistema, AchaPeloNomeIgnorandoCaixaEExtensaoWindows) {
    struct Caso {
        QString exe;
        bool esperado;
    } casos[] = {
        {"testes_core", true},
        {"TESTES_CORE", true},
        {"Testes_Core.EXE", true},
        {"nao_existe_zorb_xyz", false},
        {"nao_existe_zorb_xyz.exe", false},
        {".exe", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ProcessoEmExecucao(c.exe), c.esperado) << c.exe.toStdString();
}

TEST(ProcessosDoSistema, IDEEmExecucaoSegueOModoDesenvolvedor) {
    const QByteArray antes = qgetenv("ZORB_DESENVOLVEDOR");
    qputenv("ZORB_DESENVOLVEDOR", "1");
    EXPECT_TRUE(IDEEmExecucao());
    qputenv("ZORB_DESENVOLVEDOR", "0");
    EXPECT_FALSE(IDEEmExecucao());
    qputenv("ZORB_DESENVOLVEDOR", antes);
}

TEST(ProcessosDoSistema, ExecutaProgramaNaPastaDoExecutavelSemEsperar) {
    const QString saida = plataforma::PastaExecutavel() + "/onde.txt";
    QFile::remove(saida);
    EXPECT_TRUE(ExecutaPrograma("/bin/sh", " -c \"pwd > 'onde.txt'\"", 1));
    QElapsedTimer relogio;
    relogio.start();
    while (!QFile::exists(saida) && relogio.elapsed() < 5000)
        QThread::msleep(20);
    QThread::msleep(50);
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "o programa não rodou na pasta do executável";
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(f.readAll()).trimmed()).canonicalFilePath(),
              QFileInfo(plataforma::PastaExecutavel()).canonicalFilePath());

    EXPECT_FALSE(ExecutaPrograma("c:\\zorb\\nao_existe.exe", " /x", 1));
}

TEST(EsperaBloqueante, BloqueiaPeloTempoPedido) {
    // What is asked is waited, a day at most; nothing at all for 0 or less (counted, not timed).
    const struct {
        const char* texto;
        long long micros;
    } tempos[] = {{"0,5", 500000},          {"0", 0}, {"-1", 0}, {"0,0001", 100}, {"86400", 86400000000LL},
                  {"100000", 86400000000LL}};
    for (const auto& t : tempos) {
        Moeda segundos;
        ASSERT_TRUE(Moeda::DeTexto(t.texto, segundos));
        EXPECT_EQ(MicrossegundosDaEspera(segundos), t.micros) << t.texto;
        if (t.micros > 500000) continue;
        const unsigned long long antes = EsperasFeitas();
        Espera(segundos);
        EXPECT_EQ(EsperasFeitas() - antes, t.micros > 0 ? 1u : 0u) << t.texto;
    }
}

TEST(EsperaBloqueante, NaoProcessaEventosMasLiberaMemoriaProcessa) {
    bool disparou = false;
    QTimer::singleShot(0, [&] { disparou = true; });
    Espera(Moeda::DeBruto(1000)); // 0.1 s
    EXPECT_FALSE(disparou) << "Espera deixou o temporizador rodar";
    LiberaMemoria();
    EXPECT_TRUE(disparou) << "LiberaMemoria não processou os eventos pendentes";
}

TEST(AbreFormModal, AbrePeloNomeEMantemALegendaDaTelaComTituloEmBranco) {
    RegistraFormulario("TfrmTeste", FormTeste);
    struct Caso {
        QString nome, titulo, legendaEsperada;
    } casos[] = {
        {"TfrmTeste", "", "Título próprio"},
        {"TfrmTeste", "   ", "Título próprio"},
        {"TfrmTeste", "Consulta de notas", "Consulta de notas"},
        {"tfrmteste", " Com espaços ", " Com espaços "},
    };
    for (const Caso& c : casos) {
        QString nomeVisto, legenda;
        QPointer<QDialog> visto;
        Interceptacao i([&](QDialog& form, const QString& nome) {
            nomeVisto = nome;
            legenda = form.windowTitle();
            visto = &form;
            EXPECT_EQ(form.parent(), nullptr);
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(AbreFormModal(c.nome, c.titulo), QDialog::Accepted);
        EXPECT_EQ(nomeVisto, "TfrmTeste") << c.nome.toStdString();
        EXPECT_EQ(legenda, c.legendaEsperada) << c.titulo.toStdString();
        EXPECT_TRUE(visto.isNull()) << "a tela não foi liberada";
    }
}

TEST(AbreFormModal, LiberaATelaTambemQuandoFalha) {
    QPointer<QDialog> visto;
    Interceptacao i([&](QDialog& form, const QString&) -> int {
        visto = &form;
        throw std::runtime_error("falha na tela");
    });
    EXPECT_THROW(AbreFormModal(FormTeste, "x"), std::runtime_error);
    EXPECT_TRUE(visto.isNull());
}

TEST(AbreFormModal, SemInterceptadorMostraModalEDevolveOResultado) {
    Interceptacao nenhum({});
    QPointer<QDialog> criado;
    const int resultado = AbreFormModal([&] {
        auto d = FormTeste();
        criado = d.get();
        QTimer::singleShot(0, d.get(), [p = d.get()] { p->done(7); });
        return d;
    });
    EXPECT_EQ(resultado, 7);
    EXPECT_TRUE(criado.isNull());
}

TEST(AbreFormModal, NomeDesconhecidoAvisaENaoAbre) {
    bool abriu = false;
    Interceptacao i([&](QDialog&, const QString&) {
        abriu = true;
        return 0;
    });
    Roteiro().EsperaMensagem("TfrmNaoExiste");
    EXPECT_EQ(AbreFormModal("TfrmNaoExiste", "Título"), -1);
    EXPECT_FALSE(abriu);
}

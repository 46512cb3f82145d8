// The unattended monthly run ("SPEDC") started as the scheduler starts it: the branches' rent check, the
// steps in their order, what it says when a file can't be produced yet, and its marker and exit code.
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "shell/estrutura_bd.h"
#include "shell/mdmo.h"
#include "shell/mensal_spedc.h"
#include "tests/shell/base_instalada.h"
#include "tests/shell/inicio_apoio.h"
#include "tests/support/dialogos_roteiro.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString Filial = QStringLiteral("11222333000181");
const QString Matriz = QStringLiteral("11222333000100");

class ExecucaoMensal : public InicioTeste {
protected:
    void SetUp() override {
        InicioTeste::SetUp();
        Prepara();
    }
    void TearDown() override {
        ExecutaNaBase(QStringLiteral("delete from SPED_F100 where SPE_ID>=9001"));
        ExecutaNaBase(QStringLiteral("update CONFIG set PRO_CNPJ='', PRO_DATA_SPEDC_AUTO=null"));
        InicioTeste::TearDown();
    }
    void Prepara() {
        ConfiguraServidor();
        GravaArquivoExe(QStringLiteral("ZORB_INSTALACAO.INI"),
                        "[Mensal]\nFiliaisAluguel=" + Filial.toLatin1() +
                            ",99888777000166\nMatriz=" + Matriz.toLatin1() + "\n");
        ExecutaNaBase(QStringLiteral("delete from SPED_F100 where SPE_ID>=9001"));
        ExecutaNaBase(QStringLiteral("update CONFIG set PRO_DATA_SPEDC_AUTO=null"));
        etapas.clear();
        EtapasMensalSpedc() = {[this](int n) {
                                   etapas << QStringLiteral("notas %1").arg(n);
                                   return QString();
                               },
                               [this](int modo) {
                                   etapas << QStringLiteral("conferencia %1").arg(modo);
                                   return QString();
                               },
                               [this](int) {
                                   etapas << QStringLiteral("arquivo");
                                   return QString();
                               }};
    }
    static void Empresa(const QString& cnpj) {
        ExecutaNaBase(QStringLiteral("update CONFIG set PRO_CNPJ='%1'").arg(cnpj));
    }
    static void Aluguel(const QDateTime& quando) {
        ExecutaNaBase(QStringLiteral("insert into SPED_F100(SPE_ID,SPE_DT_OPER) values(9001,'%1')")
                          .arg(quando.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }
    static QString Log() {
        QFile arquivo(ArquivoLogMensal());
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
    }
    QStringList etapas;
};

// The notes report not saved or not taken by the server: logged, the run goes on, no date recorded.
TEST_F(ExecucaoMensal, RelatorioDeNotasNaoEnviadoNaoRegistraAExecucao) {
    Empresa(Filial);
    Aluguel(QDateTime(PrimeiroDiaMes(SomaMeses(-1, HojeEmpresa())), QTime(10, 0)));
    EtapasMensalSpedc().RelatorioNotas = [this](int n) {
        etapas << QStringLiteral("notas %1").arg(n);
        return QStringLiteral("envio do arquivo r.xlsx falhou");
    };

    const ResultadoInicio r = Inicia({QStringLiteral("SPEDC")});

    EXPECT_EQ(r.desfecho, DesfechoInicio::MensalIncompleto);
    EXPECT_EQ(etapas, QStringList({"notas 1", "conferencia 1", "arquivo"}));
    const QString log = Log();
    EXPECT_TRUE(
        log.contains(QStringLiteral("Falha: Relatório de notas do mês: envio do arquivo r.xlsx falhou.")))
        << log.toStdString();
    EXPECT_TRUE(ValorNaBase(QStringLiteral("select PRO_DATA_SPEDC_AUTO from CONFIG")).isNull());
}

} // namespace

// A newer program updated the database (a later version, or a later structure): this copy's month would
// follow superseded rules. It ends, saying so in its log, and nothing is produced nor recorded as done.
TEST_F(ExecucaoMensal, ProgramaMaisAntigoQueOBancoNaoProduzNada) {
    const struct {
        const char* nome;
        QDate carimbo;
        int nivel;
    } casos[] = {{"versão mais nova", VersaoNova, NivelEstruturaPrograma},
                 {"estrutura mais nova", DataVersaoPrograma(), NivelEstruturaPrograma + 1}};
    Empresa(Filial);
    Aluguel(QDateTime(PrimeiroDiaMes(SomaMeses(-1, HojeEmpresa())), QTime(10, 0)));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        NovoCaso();
        Prepara();
        QFile::remove(ArquivoLogMensal());
        DefineCarimbo(c.carimbo);
        DefineNivelEstrutura(c.nivel);

        const ResultadoInicio r = Inicia({QStringLiteral("SPEDC")});
        DefineNivelEstrutura(NivelEstruturaPrograma);

        EXPECT_EQ(r.desfecho, DesfechoInicio::MensalVersaoAnterior);
        EXPECT_EQ(r.codigoSaida, SaidaFalha);
        EXPECT_EQ(etapas, QStringList());
        EXPECT_EQ(atualizacoesOferecidas, 0);
        EXPECT_TRUE(Log().contains(MsgMensalVersaoAnterior)) << Log().toStdString();
        EXPECT_TRUE(ValorNaBase(QStringLiteral("select PRO_DATA_SPEDC_AUTO from CONFIG")).isNull());
        EXPECT_EQ(Roteiro().Mensagens(), QStringList());
    }
}

TEST_F(ExecucaoMensal, FilialSoSegueComOAluguelDoMesAnteriorLancado) {
    const QDate hoje = HojeEmpresa();
    const QDate inicioMesAnterior = PrimeiroDiaMes(SomaMeses(-1, hoje));
    const struct {
        const char* nome;
        QString cnpj;
        QDateTime aluguel; // invalid: none
        bool segue;
    } casos[] = {
        {"filial sem aluguel", Filial, {}, false},
        {"aluguel no primeiro dia", Filial, QDateTime(inicioMesAnterior, QTime(0, 0)), true},
        {"aluguel no fim do ultimo dia", Filial, QDateTime(UltimoDiaMes(inicioMesAnterior), QTime(23, 59)),
         true},
        {"aluguel deste mes nao conta", Filial, QDateTime(PrimeiroDiaMes(hoje), QTime(0, 0)), false},
        {"aluguel de dois meses atras nao conta", Filial,
         QDateTime(inicioMesAnterior.addDays(-1), QTime(12, 0)), false},
        {"empresa fora da lista nao precisa", QStringLiteral("55666777000199"), {}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        NovoCaso();
        Prepara();
        Empresa(c.cnpj);
        if (c.aluguel.isValid()) Aluguel(c.aluguel);
        if (!c.segue) Roteiro().EsperaMensagem(QStringLiteral("Aluguel não lançado."));

        const ResultadoInicio r = Inicia({QStringLiteral("SPEDC")});

        if (c.segue) {
            EXPECT_EQ(r.desfecho, DesfechoInicio::MensalConcluido);
            EXPECT_EQ(r.codigoSaida, SaidaNormal);
            EXPECT_EQ(etapas, QStringList({"notas 1", "conferencia 1", "arquivo"}));
            EXPECT_EQ(
                ValorNaBase(QStringLiteral("select cast(PRO_DATA_SPEDC_AUTO as date) from CONFIG")).toDate(),
                hoje);
        } else {
            EXPECT_EQ(r.desfecho, DesfechoInicio::MensalSemAluguel);
            EXPECT_EQ(r.codigoSaida, SaidaFalha);
            EXPECT_TRUE(etapas.isEmpty());
            ASSERT_EQ(Roteiro().Mostrados().size(), 1u);
            EXPECT_EQ(Roteiro().Mostrados().front().segundos, 20);
            EXPECT_TRUE(ValorNaBase(QStringLiteral("select PRO_DATA_SPEDC_AUTO from CONFIG")).isNull());
        }
        // The run that stopped for the rent leaves its marker.
        bool marca = false;
        LeMarca("SPEDC", &marca);
        EXPECT_EQ(marca, !c.segue);
        EXPECT_FALSE(Roteiro().Pendentes());
        ExecutaNaBase(QStringLiteral("delete from SPED_F100 where SPE_ID>=9001"));
    }
}

TEST_F(ExecucaoMensal, MatrizNaoGeraOArquivoDaEFDContribuicoes) {
    Empresa(Matriz);

    const ResultadoInicio r = Inicia({QStringLiteral("SPEDC")});

    EXPECT_EQ(r.desfecho, DesfechoInicio::MensalConcluido);
    EXPECT_EQ(etapas, QStringList({"notas 1", "conferencia 1"}));
    EXPECT_TRUE(Log().contains(QStringLiteral("Execução mensal concluída.")));
}

TEST_F(ExecucaoMensal, SemAsTelasDizOQueNaoProduziuENaoRegistraAExecucao) {
    Empresa(Filial);
    Aluguel(QDateTime(PrimeiroDiaMes(SomaMeses(-1, HojeEmpresa())), QTime(10, 0)));
    EtapasMensalSpedc() = {};
    EtapasMensalSpedc().PlanSpedContribuicoes = [this](int) {
        etapas << QStringLiteral("conferencia");
        return QString();
    };

    const ResultadoInicio r = Inicia({QStringLiteral("SPEDC")});

    EXPECT_EQ(r.desfecho, DesfechoInicio::MensalIncompleto);
    EXPECT_EQ(r.codigoSaida, SaidaMensalIncompleta);
    EXPECT_EQ(etapas, QStringList({"conferencia"}));
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("Não produzido: Relatório de notas do mês")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Não produzido: Arquivo da EFD-Contribuições")));
    EXPECT_FALSE(log.contains(QStringLiteral("Planilha de conferência")));
    EXPECT_TRUE(ValorNaBase(QStringLiteral("select PRO_DATA_SPEDC_AUTO from CONFIG")).isNull());
    // No instance runs any more: the marker goes.
    bool marca = true;
    LeMarca("SPEDC", &marca);
    EXPECT_FALSE(marca);
}

// A file whose upload was refused is no success: the log names it and the run is not recorded as done.
TEST_F(ExecucaoMensal, EnvioRecusadoDoArquivoFicaNoLogENaoRegistraAExecucao) {
    Empresa(Filial);
    Aluguel(QDateTime(PrimeiroDiaMes(SomaMeses(-1, HojeEmpresa())), QTime(10, 0)));
    EtapasMensalSpedc().ArquivoEFDContribuicoes = [this](int) {
        etapas << QStringLiteral("arquivo");
        return QStringLiteral("envio do arquivo x.txt falhou");
    };

    const ResultadoInicio r = Inicia({QStringLiteral("SPEDC")});

    EXPECT_EQ(r.desfecho, DesfechoInicio::MensalIncompleto);
    EXPECT_EQ(r.codigoSaida, SaidaMensalIncompleta);
    EXPECT_EQ(etapas, QStringList({"notas 1", "conferencia 1", "arquivo"}));
    const QString log = Log();
    EXPECT_TRUE(
        log.contains(QStringLiteral("Falha: Arquivo da EFD-Contribuições: envio do arquivo x.txt falhou.")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Execução mensal concluída.")));
    EXPECT_TRUE(ValorNaBase(QStringLiteral("select PRO_DATA_SPEDC_AUTO from CONFIG")).isNull());
}

// A conference sheet that could not be written is no success either; the run goes on with the file.
TEST_F(ExecucaoMensal, ConferenciaNaoGravadaFicaNoLogENaoRegistraAExecucao) {
    Empresa(Filial);
    Aluguel(QDateTime(PrimeiroDiaMes(SomaMeses(-1, HojeEmpresa())), QTime(10, 0)));
    EtapasMensalSpedc().PlanSpedContribuicoes = [this](int modo) {
        etapas << QStringLiteral("conferencia %1").arg(modo);
        return QStringLiteral("o arquivo não foi gravado");
    };

    const ResultadoInicio r = Inicia({QStringLiteral("SPEDC")});

    EXPECT_EQ(r.desfecho, DesfechoInicio::MensalIncompleto);
    EXPECT_EQ(etapas, QStringList({"notas 1", "conferencia 1", "arquivo"}));
    const QString log = Log();
    EXPECT_TRUE(log.contains(
        QStringLiteral("Falha: Planilha de conferência da EFD-Contribuições: o arquivo não foi gravado.")))
        << log.toStdString();
    EXPECT_TRUE(ValorNaBase(QStringLiteral("select PRO_DATA_SPEDC_AUTO from CONFIG")).isNull());
}

#include "shell/mensal_spedc.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/fabricante.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"

#include <QFile>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

bool MesmoCNPJ(const QString& a, const QString& b) {
    const QString digitos = NormalizaCPFCNPJ(a);
    return !digitos.isEmpty() && digitos == NormalizaCPFCNPJ(b);
}

struct ConfiguracaoMensal {
    QStringList filiaisAluguel;
    QString matriz;
};

ConfiguracaoMensal LeConfiguracaoMensal() {
    const std::unique_ptr<QSettings> arquivoInstalacao = AbreArquivoInstalacao();
    QSettings& ini = *arquivoInstalacao;
    ConfiguracaoMensal c;
    c.filiaisAluguel = ini.value(QStringLiteral("Mensal/FiliaisAluguel")).toStringList();
    c.matriz = ini.value(QStringLiteral("Mensal/Matriz")).toString().trimmed();
    return c;
}

// People read it, so UTF-8, one dated line per event.
void Registra(const QString& texto) {
    std::fputs((texto + u'\n').toUtf8().constData(), stderr);
    plataforma::PastaTemp();
    // Never through a link planted at the log's name.
    AnexaBytesCriando(ArquivoLogMensal(), (FormataDataHora(AgoraEmpresa()) + u' ' + texto + u'\n').toUtf8());
}

bool emCurso = false;

bool AluguelLancado(QDate mesAnterior) {
    const QDate inicio = PrimeiroDiaMes(mesAnterior);
    TNQuery q(QStringLiteral("select SPE_ID from sped_f100 where ") +
              PeriodoSQL(QStringLiteral("SPE_DT_OPER"), inicio, UltimoDiaMes(inicio)));
    return !q.IsEmpty();
}

// The three steps for the month n back, in their order: the outputs whose step is missing and those
// whose step failed, with the reason.
ResultadoMensal ExecutaEtapas(int n, const ConfiguracaoMensal& config) {
    ResultadoMensal r;
    const EtapasMensais& etapas = EtapasMensalSpedc();
    if (!etapas.RelatorioNotas)
        r.naoProduzidos << QStringLiteral("Relatório de notas do mês");
    else if (const QString falha = etapas.RelatorioNotas(n); !falha.isEmpty())
        r.falhas << QStringLiteral("Relatório de notas do mês: ") + falha;
    if (!etapas.PlanSpedContribuicoes)
        r.naoProduzidos << QStringLiteral("Planilha de conferência da EFD-Contribuições");
    else if (const QString falha = etapas.PlanSpedContribuicoes(n); !falha.isEmpty())
        r.falhas << QStringLiteral("Planilha de conferência da EFD-Contribuições: ") + falha;
    // The head office sends no EFD-Contribuições file of its own.
    if (!MesmoCNPJ(config.matriz, CNPJEmpresa)) {
        if (!etapas.ArquivoEFDContribuicoes)
            r.naoProduzidos << QStringLiteral("Arquivo da EFD-Contribuições");
        else if (const QString falha = etapas.ArquivoEFDContribuicoes(n); !falha.isEmpty())
            r.falhas << QStringLiteral("Arquivo da EFD-Contribuições: ") + falha;
    }
    return r;
}

} // namespace

ResultadoMensal CadeiaMensal(int n) {
    return ExecutaEtapas(n, LeConfiguracaoMensal());
}

EtapasMensais& EtapasMensalSpedc() {
    static EtapasMensais etapas;
    return etapas;
}

void RegistraExecucaoMensal(const QString& texto) {
    Registra(texto);
}

QString ArquivoLogMensal() {
    return plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\spedc.txt"));
}

bool ExecucaoMensalEmCurso() {
    return emCurso;
}

ResultadoMensal ExecutaMensalSpedc() {
    emCurso = true;
    const std::unique_ptr<bool, void (*)(bool*)> fim(&emCurso, [](bool* b) { *b = false; });
    ResultadoMensal resultado;
    const ConfiguracaoMensal config = LeConfiguracaoMensal();
    const QDate mesAnterior = SomaMeses(-1, DataHoraServidor.date());
    Registra(QStringLiteral("Execução mensal de ") + FormataMesAno(mesAnterior) +
             QStringLiteral(", empresa ") + CNPJEmpresa + u'.');

    const bool filialComAluguel = std::any_of(config.filiaisAluguel.begin(), config.filiaisAluguel.end(),
                                              [](const QString& c) { return MesmoCNPJ(c, CNPJEmpresa); });
    if (filialComAluguel && !AluguelLancado(mesAnterior)) {
        Registra(QStringLiteral("Aluguel não lançado: nada foi produzido."));
        MostraMensagemTempo(QStringLiteral("Aluguel não lançado."), 20);
        resultado.aluguelLancado = false;
        return resultado;
    }

    const ResultadoMensal etapas = ExecutaEtapas(1, config);
    for (const QString& saida : etapas.naoProduzidos) {
        resultado.naoProduzidos << saida;
        Registra(QStringLiteral("Não produzido: ") + saida +
                 QStringLiteral(" (etapa não instalada neste programa)."));
    }
    for (const QString& falha : etapas.falhas) {
        resultado.falhas << falha;
        Registra(QStringLiteral("Falha: ") + falha + u'.');
    }

    // The date says the month's files were sent; it is not written for a partial run.
    if (resultado.naoProduzidos.isEmpty() && resultado.falhas.isEmpty()) {
        Bdfb->ExecSQL(QStringLiteral("update config set PRO_DATA_SPEDC_AUTO=") + DataSQL(HojeEmpresa()));
        Registra(QStringLiteral("Execução mensal concluída."));
    } else {
        Registra(QStringLiteral("Execução mensal encerrada sem: ") +
                 (resultado.naoProduzidos + resultado.falhas).join(QStringLiteral(", ")) + u'.');
    }
    return resultado;
}

#include "shell/mensal_spedc.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"

#include <QFile>
#include <QSettings>

#include <algorithm>
#include <cstdio>

namespace {

bool MesmoCNPJ(const QString& a, const QString& b) {
    const QString digitos = SoNumeros(a);
    return !digitos.isEmpty() && digitos == SoNumeros(b);
}

struct ConfiguracaoMensal {
    QStringList filiaisAluguel;
    QString matriz;
};

ConfiguracaoMensal LeConfiguracaoMensal() {
    QSettings ini(plataforma::ArquivoPastaExecutavel(ArquivoInstalacao), QSettings::IniFormat);
    ConfiguracaoMensal c;
    c.filiaisAluguel = ini.value(QStringLiteral("Mensal/FiliaisAluguel")).toStringList();
    c.matriz = ini.value(QStringLiteral("Mensal/Matriz")).toString().trimmed();
    return c;
}

// People read it, so UTF-8, one dated line per event.
void Registra(const QString& texto) {
    std::fputs((texto + u'\n').toUtf8().constData(), stderr);
    plataforma::PastaTemp();
    QFile arquivo(ArquivoLogMensal());
    if (arquivo.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        arquivo.write((FormataDataHora(QDateTime::currentDateTime()) + u' ' + texto + u'\n').toUtf8());
}

bool AluguelLancado(QDate mesAnterior) {
    const QDate inicio = PrimeiroDiaMes(mesAnterior);
    TNQuery q(QStringLiteral("select SPE_ID from sped_f100 where ") +
              PeriodoSQL(QStringLiteral("SPE_DT_OPER"), inicio, UltimoDiaMes(inicio)));
    return !q.IsEmpty();
}

} // namespace

EtapasMensais& EtapasMensalSpedc() {
    static EtapasMensais etapas;
    return etapas;
}

bool MatrizMensal(const QString& cnpj) {
    return MesmoCNPJ(LeConfiguracaoMensal().matriz, cnpj);
}

QString ArquivoLogMensal() {
    return plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\spedc.txt"));
}

ResultadoMensal ExecutaMensalSpedc() {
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

    const EtapasMensais& etapas = EtapasMensalSpedc();
    const auto naoProduzido = [&resultado](const QString& saida) {
        resultado.naoProduzidos << saida;
        Registra(QStringLiteral("Não produzido: ") + saida +
                 QStringLiteral(" (ainda não disponível nesta versão)."));
    };
    if (etapas.RelatorioNotas)
        etapas.RelatorioNotas();
    else
        naoProduzido(QStringLiteral("Relatório de notas do mês"));
    if (etapas.PlanSpedContribuicoes) {
        if (const QString falha = etapas.PlanSpedContribuicoes(1); !falha.isEmpty()) {
            resultado.falhas << QStringLiteral("Planilha de conferência da EFD-Contribuições: ") + falha;
            Registra(QStringLiteral("Falha: Planilha de conferência da EFD-Contribuições: ") + falha + u'.');
        }
    } else
        naoProduzido(QStringLiteral("Planilha de conferência da EFD-Contribuições"));
    if (!MatrizMensal(CNPJEmpresa)) {
        if (etapas.ArquivoEFDContribuicoes) {
            if (const QString falha = etapas.ArquivoEFDContribuicoes(); !falha.isEmpty()) {
                resultado.falhas << QStringLiteral("Arquivo da EFD-Contribuições: ") + falha;
                Registra(QStringLiteral("Falha: Arquivo da EFD-Contribuições: ") + falha + u'.');
            }
        } else
            naoProduzido(QStringLiteral("Arquivo da EFD-Contribuições"));
    }

    // The date says the month's files were sent; it is not written for a partial run.
    if (resultado.naoProduzidos.isEmpty() && resultado.falhas.isEmpty()) {
        Bdfb->ExecSQL(QStringLiteral("update config set PRO_DATA_SPEDC_AUTO=\"TODAY\""));
        Registra(QStringLiteral("Execução mensal concluída."));
    } else {
        Registra(QStringLiteral("Execução mensal encerrada sem: ") +
                 (resultado.naoProduzidos + resultado.falhas).join(QStringLiteral(", ")) + u'.');
    }
    return resultado;
}

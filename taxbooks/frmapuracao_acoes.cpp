// The actions of the apportionment screen: generating the next month, regenerating a chosen month,
// deleting the latest month and the four adjustment buttons.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/registros_apuracao.h"
#include "core/relatorioweb.h"
#include "core/varglobal.h"
#include "taxbooks/apuracao.h"
#include "taxbooks/apuracao_saldos.h"
#include "taxbooks/frmapuracao.h"
#include "taxrules/bloqueio_fiscal.h"

namespace {

constexpr int DireitoApagaApuracao = 33; // USU_CANCELAR_NF

// The five main buttons stay disabled while a generation or its month prompt runs, and come back
// however it ends: the generation writes in one transaction, so a failure leaves nothing half done.
class BotoesOcupados {
public:
    explicit BotoesOcupados(TfrmApuracao& tela) : tela_(tela) { tela_.HabilitaBotoes(false); }
    ~BotoesOcupados() { tela_.HabilitaBotoes(true); }

private:
    TfrmApuracao& tela_;
};

QString MesAno(int ano, int mes) {
    return QStringLiteral(" where apu_ano=") + QString::number(ano) + QStringLiteral(" and apu_mes=") +
           QString::number(mes);
}

int ContaApuracoes(int ano, int mes) {
    return Bdfb->SelectUmValor(QStringLiteral("select count(*)from apuracao") + MesAno(ano, mes)).toInt();
}

// A balance brought forward typed by the user, in cents (a fraction of a cent refused, not rounded away);
// false when abandoned or negative.
bool PedeSaldo(const QString& pergunta, Moeda& saldo) {
    Moeda valor;
    if (!PedeCentavos(valor, pergunta, QStringLiteral("Valor inválido."), u'D', 0)) return false;
    if (valor < Moeda()) {
        MostraMensagem(QStringLiteral("Valor inválido."));
        return false;
    }
    saldo = valor;
    return true;
}

// A month with no row before the latest month apportioned: creating its row puts it among the closed months,
// where deleting the latest one later leaves the lock on it. Asked, "Não" the default; true to create it.
bool CriaMesAnterior(int ano, int mes) {
    const QString ultimo = Bdfb->SelectUmValor(QStringLiteral(
        "select first 1 lpad(apu_mes,2,'0')||'/'||apu_ano from apuracao order by apu_ano desc,apu_mes desc"));
    if (ultimo.isEmpty() || QDate(ano, mes, 1) >= QDate(ultimo.mid(3).toInt(), ultimo.left(2).toInt(), 1))
        return true;
    const QString doMes = ZerosEsquerda(mes, 2) + u'/' + QString::number(ano);
    return PerguntaSN(QStringLiteral("O mês ") + doMes +
                          QStringLiteral(" não tem apuração e fica antes do último mês apurado, ") + ultimo +
                          QStringLiteral(": ele já está fechado, sem apuração. Gerar agora a apuração de ") +
                          doMes + QStringLiteral(" a põe entre os meses fechados: se a apuração de ") +
                          ultimo +
                          QStringLiteral(" for apagada depois, o período fiscal continua fechado até ") +
                          doMes + QStringLiteral(".\r\rDeseja gerar a apuração de ") + doMes + u'?',
                      FocoNao);
}

} // namespace

void TfrmApuracao::CalculaApuracao(int apu_id, int ano, int mes, Moeda saldoIcms, Moeda saldoIpi,
                                   int anterior) {
    const int id = ::CalculaApuracao(apu_id, ano, mes, saldoIcms, saldoIpi, anterior);
    if (id == 0) return;
    // Its balances were written with it.
    SelecionaApuracao(id);
}

void TfrmApuracao::RecalculaSaldos() {
    const int id = ApuracaoAtual();
    if (id == 0) return;
    RecalculaSaldosApuracao(id);
    SelecionaApuracao(id);
}

void TfrmApuracao::cmdGAClick() {
    if (!TestaDireito(DireitoApuracao)) return;
    BotoesOcupados ocupados(*this);
    AtualizaApuracoes();
    if (Linhas() == 0) {
        PedeMesInicial();
        return;
    }
    int mes = MesAtual() + 1;
    int ano = AnoAtual();
    if (mes == 13) {
        mes = 1;
        ++ano;
    }
    CalculaApuracao(0, ano, mes, Moeda::DeDouble(Campo("E110_VL_SLD_CREDOR_TRANSPORTAR").toDouble()),
                    Moeda::DeDouble(Campo("E520_VL_SC_IPI").toDouble()), ApuracaoAtual());
}

void TfrmApuracao::PedeMesInicial() {
    BotoesOcupados ocupados(*this);
    AtualizaApuracoes();
    int mesSugerido = MesAtual();
    int anoSugerido = AnoAtual();
    if (Linhas() == 0) {
        const QDate anterior = DataHoraServidor.date().addMonths(-1);
        mesSugerido = anterior.month();
        anoSugerido = anterior.year();
    }
    double lido = 0;
    if (!PedeValorDouble(lido, QStringLiteral("Informe o mês:"), QStringLiteral("Mês inválido."), u'I',
                         mesSugerido))
        return;
    const int mes = int(lido);
    if (mes < 1 || mes > 12) {
        MostraMensagem(QStringLiteral("Mês inválido."));
        return;
    }
    if (!PedeValorDouble(lido, QStringLiteral("Informe o ano:"), QStringLiteral("Ano inválido."), u'I',
                         anoSugerido))
        return;
    const int ano = int(lido);
    if (ano < 2011) {
        MostraMensagem(QStringLiteral("Ano inválido."));
        return;
    }
    // refused now, not after the balances were typed
    if (!MesApuravel(ano, mes)) return;
    const int existentes = ContaApuracoes(ano, mes);
    if (existentes > 1) {
        MostraMensagem(QStringLiteral(
            "Erro grave. Já existem duas apurações para o mês solicitado. Contate o suporte."));
        return;
    }
    const int apu_id =
        existentes == 1
            ? Bdfb->SelectUmValor(QStringLiteral("select apu_id from apuracao") + MesAno(ano, mes)).toInt()
            : 0;
    // A month before the latest one that has no row is closed without it: creating it is said first.
    if (apu_id == 0 && !CriaMesAnterior(ano, mes)) return;
    // A month with later ones is rebuilt with them, each bringing forward the new balances: an
    // administrator reopens it, on the record, for this recalculation only.
    AutorizacaoPeriodoFiscal reaberto;
    if (apu_id != 0 &&
        Bdfb->SelectUmValor(QStringLiteral("select count(*) from apuracao where apu_ano*12+apu_mes>") +
                            QString::number(ano * 12 + mes))
                .toInt() > 0 &&
        !reaberto.Reabre(ano, mes,
                         QStringLiteral("Recalcular Mês ") + ZerosEsquerda(mes, 2) + u'/' +
                             QString::number(ano)))
        return;
    int mesAnterior = mes - 1;
    int anoAnterior = ano;
    if (mesAnterior == 0) {
        mesAnterior = 12;
        --anoAnterior;
    }
    Moeda saldoIcms, saldoIpi;
    int anterior = 0;
    if (ContaApuracoes(anoAnterior, mesAnterior) == 1) {
        // The previous month's balances as they stand now, and the row they come from.
        TNQuery q(
            QStringLiteral("select apu_id,e110_vl_sld_credor_transportar,e520_vl_sc_ipi from apuracao") +
            MesAno(anoAnterior, mesAnterior));
        anterior = q.FieldByName(QStringLiteral("APU_ID")).AsInteger();
        saldoIcms = q.FieldByName(QStringLiteral("E110_VL_SLD_CREDOR_TRANSPORTAR")).AsMoeda();
        saldoIpi = q.FieldByName(QStringLiteral("E520_VL_SC_IPI")).AsMoeda();
    } else {
        if (!PedeSaldo(QStringLiteral("Informe o saldo credor anterior de ICMS a transportar:"), saldoIcms))
            return;
        if (!PedeSaldo(QStringLiteral("Informe o saldo credor anterior de IPI a transportar:"), saldoIpi))
            return;
    }
    CalculaApuracao(apu_id, ano, mes, saldoIcms, saldoIpi, anterior);
}

void TfrmApuracao::cmdRMClick() {
    if (!TestaDireito(DireitoApuracao)) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja recalcular a apuração de um mês especifico?"),
                    FocoSim))
        return;
    PedeMesInicial();
}

void TfrmApuracao::cmdAAClick() {
    if (!TestaDireito(DireitoApagaApuracao)) return;
    AtualizaApuracoes();
    if (Linhas() == 0) return;
    const int id = ApuracaoAtual();
    const RegistroLido lido(QStringLiteral("apuracao"), QStringLiteral("apu_id"), QString::number(id));
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar a ultima apuração?"), FocoNao)) return;
    const QString mes = ZerosEsquerda(MesAtual(), 2) + u'/' + QString::number(AnoAtual());
    // Deleting it reopens the month for every fiscal write: the reason is recorded with who and when.
    QString motivo;
    if (!PedeTexto(QStringLiteral("Motivo da reabertura do período fiscal de ") + mes + u':', motivo)) return;
    motivo = motivo.trimmed();
    if (motivo.isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o motivo da reabertura. Nada foi apagado."));
        return;
    }
    if (ApagaUltimaApuracao(id, lido, motivo))
        MostraMensagem(QStringLiteral("Período fiscal de ") + mes +
                       QStringLiteral(" reaberto. A reabertura foi "
                                      "registrada:\r\r") +
                       ReaberturasPeriodoFiscal().value(0));
    AtualizaApuracoes();
}

void TfrmApuracao::cmdReabClick() {
    const QStringList reaberturas = ReaberturasPeriodoFiscal();
    if (reaberturas.isEmpty()) {
        MostraMensagem(QStringLiteral("Nenhum período fiscal fechado foi reaberto."));
        return;
    }
    TdmoB::TelaRelatorioWeb(
        QStringList{QStringLiteral("Reaberturas de períodos fiscais fechados"), QString()} + reaberturas);
}

void TfrmApuracao::Button1Click() {
    const int id = ApuracaoAtual();
    if (InsereAjusteIcms(id)) SelecionaApuracao(id);
}

void TfrmApuracao::Button2Click() {
    const int id = ApuracaoAtual();
    if (RemoveAjusteIcms(id)) SelecionaApuracao(id);
}

void TfrmApuracao::Button5Click() {
    const int id = ApuracaoAtual();
    if (InsereAjusteIpi(id)) SelecionaApuracao(id);
}

void TfrmApuracao::Button6Click() {
    const int id = ApuracaoAtual();
    if (RemoveAjusteIpi(id)) SelecionaApuracao(id);
}

// The listings of internal transfers and the hourly reminder of those waiting for confirmation.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/rotina_em_curso.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "stock/dmob_estoque.h"
#include "stock/quantidades.h"
#include "stock/transferencias.h"
#include "taxrules/cfop_interno.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace TransferenciaInterna {

namespace {

QString Tracos(int n) {
    return QString(n, u'-');
}

QString TextoSituacao(QChar situacao) {
    if (situacao == SituacaoConfirmada) return QStringLiteral("CONFIRMADA");
    if (situacao == SituacaoFechada) return QStringLiteral("FECHADA");
    return QStringLiteral("EM ABERTO");
}

QString Login(const QString& usu_id) {
    if (usu_id.isEmpty()) return {};
    return Bdfb->Select_Campo(QStringLiteral("usu_login"), QStringLiteral("usuario"),
                              QStringLiteral("usu_id"), usu_id.toInt());
}

const char* const Ordenacoes[] = {
    "Data", "Codigo", "Descricao", "Estoque de Origem", "Estoque de Destino", "Observacoes"};
const char* const ColunasOrdem[] = {"TI_DH", "MAT_ID", "MAT_DESCRICAO", "TI_ORIGEM", "TI_DESTINO", "TI_OBS"};

// The ticked locations' texts, each followed by " - ", the last dash a blank.
QString Marcados(const std::array<bool, QuantidadeLocais>& marcados) {
    QString texto;
    for (int local = 0; local < QuantidadeLocais; ++local)
        if (marcados[local]) texto += TextoListaLocal(local) + QStringLiteral(" - ");
    const qsizetype traco = texto.lastIndexOf(u'-');
    if (traco >= 0) texto[traco] = u' ';
    return texto;
}

} // namespace

QStringList LinhasImpressaoAssinatura(int ti_id) {
    QStringList stl;
    const DadosTI ti = LeTI(ti_id);
    if (!ti.existe) return stl;
    stl << Bdfb->SelectUmValor(QStringLiteral("select pro_nome from config"));
    stl << QStringLiteral("TRANSFERENCIA INTERNA            Numero ") + ZerosEsquerda(ti_id, 6) +
               QStringLiteral("  de   ") + FormataData(ti.data)
        << QString();
    stl << Tracos(92) << QStringLiteral("Situacao: ") + TextoSituacao(ti.situacao) << Tracos(92);
    stl << QStringLiteral("| Estoque Origem: ") + TextoGradeLocal(ti.origem) +
               QStringLiteral("   |   Estoque Destino: ") + TextoGradeLocal(ti.destino)
        << Tracos(92) << QStringLiteral("| Observacao: ") + ti.obs << Tracos(92);
    stl << QStringLiteral(
        "Materiais:                                                                               Qtd");
    Moeda total;
    for (TNQuery q(
             QStringLiteral("select a.mat_id,b.mat_descricao,a.iti_quant from ti_lote_item a,materiais b "
                            "where a.mat_id=b.mat_id and a.ti_id=") +
             QString::number(ti_id) + QStringLiteral(" order by a.mat_id"));
         !q.Eof(); q.Next()) {
        const Moeda quant = q.FieldByName(QStringLiteral("ITI_QUANT")).AsMoeda();
        total += quant;
        stl << QStringLiteral("     ") +
                   PreencheDireita(q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(), 20, u' ') +
                   u' ' +
                   DescricaoColuna(q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString().trimmed(), 57,
                                   u' ') +
                   u' ' + AlinhaDireita(QuantidadeTexto(quant), 8);
    }
    stl << QString() << AlinhaDireita(QStringLiteral("Total Itens:   ") + QuantidadeTexto(total), 92)
        << Tracos(92) << QString() << QString();
    stl << QString(36, u'_') + QString(18, u' ') + QString(36, u'_');
    stl << QStringLiteral("   Usuario de Origem: ") + Login(ti.usu_o) +
               QStringLiteral("                              Usuario de Destino: ") + Login(ti.usu_d);
    stl << QStringLiteral("<hr>");
    return stl;
}

QString TextoRelatorioLocal(int local) {
    switch (local) {
    case 0:
        return QStringLiteral("NORMAL......");
    case 1:
        return QStringLiteral("NAO CONFORME");
    case 4:
        return QStringLiteral("EMP.........");
    case 5:
        return QStringLiteral("INDEFINIDO..");
    case 6:
        return QStringLiteral("ATIVO FIXO..");
    case 7:
        return QStringLiteral("DE CLIENTE..");
    case 8:
        return QStringLiteral("DE FORNECED.");
    case 2:
    case 3:
    case 9:
    case 10:
    case 11:
        return DescricaoColuna(TdmoB::NomeEstoque(EstoqueDoLocal(local)), 12, u'.');
    default:
        cfop_interno::ErroGrave();
        return {};
    }
}

QStringList LinhasRelatorioPeriodico(const FiltroRelatorioTI& filtro) {
    const int ordem = filtro.ordem >= 0 && filtro.ordem < 6 ? filtro.ordem : 0;
    QString filtros;
    if (!filtro.produto.trimmed().isEmpty())
        filtros += QStringLiteral(" and f.mat_id=") + TextoSQL(filtro.produto.trimmed()) + u' ';
    for (int local = 0; local < QuantidadeLocais; ++local) {
        if (!filtro.origens[local])
            filtros += QStringLiteral(" and a.ti_origem<>") + QString::number(local) + u' ';
        if (!filtro.destinos[local])
            filtros += QStringLiteral(" and a.ti_destino<>") + QString::number(local) + u' ';
    }
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("Relatorio de Transferencias Internas de Estoque no Intervalo de ") +
               FormataData(filtro.inicio) + QStringLiteral(" a ") + FormataData(filtro.fim)
        << QStringLiteral("Ordenacao: ") + QLatin1String(Ordenacoes[ordem]) << Tracos(95)
        << QStringLiteral("Tranferencias Disponibilizadas: ")
        << QStringLiteral("  Com Origem no(s) Estoque(s):  ") + Marcados(filtro.origens)
        << QStringLiteral("  Com Destino no(s) Estoque(s): ") + Marcados(filtro.destinos);
    for (TNQuery q(QStringLiteral(
                       "select a.TI_ID,f.MAT_ID,b.MAT_DESCRICAO,a.TI_ORIGEM,a.TI_DESTINO,a.TI_DH,"
                       "f.ITI_QUANT,a.TI_OBS,usu_login from MATERIAIS b,TI_LOTE a LEFT JOIN usuario d on "
                       "a.usu_id_o=d.usu_id, TI_LOTE_ITEM f where a.ti_id=f.ti_id and f.MAT_ID=b.MAT_ID "
                       "and ti_situacao=\"C\" and ") +
                   PeriodoSQL(QStringLiteral("a.ti_dh"), filtro.inicio, filtro.fim) + filtros +
                   QStringLiteral(" order by ") + QLatin1String(ColunasOrdem[ordem]));
         !q.Eof(); q.Next()) {
        stl << Tracos(95)
            << QStringLiteral(
                   "Codigo Data       Hora  Materiais                                                     "
                   "Quant.");
        stl << ZerosEsquerda(q.FieldByName(QStringLiteral("TI_ID")).AsInteger(), 6) + u' ' +
                   q.FieldByName(QStringLiteral("TI_DH"))
                       .AsDateTime()
                       .toString(QStringLiteral("dd/MM/yyyy hh:mm")) +
                   u' ' +
                   PreencheDireita(q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(), 20, u'.') +
                   u' ' +
                   DescricaoColuna(q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString().trimmed(), 40,
                                   u'.') +
                   u' ' +
                   PreencheEsquerda(u' ',
                                    QuantidadeTexto(q.FieldByName(QStringLiteral("ITI_QUANT")).AsMoeda()), 6);
        stl << TextoRelatorioLocal(q.FieldByName(QStringLiteral("TI_ORIGEM")).AsInteger()) +
                   QStringLiteral(" >>->> ") +
                   TextoRelatorioLocal(q.FieldByName(QStringLiteral("TI_DESTINO")).AsInteger());
        stl << QStringLiteral("Usu.: ") + q.FieldByName(QStringLiteral("USU_LOGIN")).AsString().trimmed() +
                   QStringLiteral("  OBS: ") + q.FieldByName(QStringLiteral("TI_OBS")).AsString().trimmed();
    }
    return stl;
}

} // namespace TransferenciaInterna

namespace {

constexpr int IntervaloLembreteTI = 3600000;
QPointer<QTimer> timTI;

// Switches the timer off for the life of the check and on again however it ends.
class TimerDesligado {
public:
    TimerDesligado() : ligado_(timTI && timTI->isActive()) {
        if (timTI) timTI->stop();
    }
    ~TimerDesligado() {
        if (timTI && ligado_) timTI->start();
    }
    TimerDesligado(const TimerDesligado&) = delete;
    TimerDesligado& operator=(const TimerDesligado&) = delete;

private:
    bool ligado_;
};

} // namespace

namespace TdmoB {

void timTITimer() {
    // Its message would stop the routine under way (a server's call among them).
    if (!Bdfb || RotinaEmCurso()) return;
    const TimerDesligado desligado;
    const QString usuario = QString::number(IdUsuario);
    // Only closed transfers wait for the other side; the check must not count as the user's activity.
    const QString quantas = Bdfb->SelectUmValor_nao_atualiza_ocio(
        QStringLiteral("select count(*)from ti_lote where ti_situacao=\"A\" and(usu_id_o=") + usuario +
        QStringLiteral(" or usu_id_d=") + usuario + QStringLiteral(")"));
    if (!quantas.isEmpty() && quantas != QLatin1String("0"))
        MostraMensagem(QStringLiteral(
            "Existe alguma TI feita por você que ainda está em ABERTO. Solicite sua confirmação."));
}

void IniciaTimerTI() {
    if (!timTI) {
        timTI = new QTimer(QCoreApplication::instance());
        timTI->setObjectName(QStringLiteral("timTI"));
        timTI->setInterval(IntervaloLembreteTI);
        QObject::connect(timTI, &QTimer::timeout, [] { ExecutaProtegido(timTITimer); });
    }
    timTI->start();
}

bool TimerTIAtivo() {
    return timTI && timTI->isActive();
}

} // namespace TdmoB

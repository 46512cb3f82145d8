// The lot screen's stock audits and the import of web orders (F8).
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/pede_faixa.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "production/frmproducao1.h"
#include "production/lotes_confirmacao.h"
#include "production/lotes_pedido_web.h"
#include "shell/autorizacao_administrador.h"
#include "shell/modulob_inicio.h"

#include <QList>

void TfrmProducao1::Au1Click() {
    // Recorded by the first lot reopened.
    const auto autorizacao = PedeAutorizacao(OperacaoGuardada::ReabrirLotesConfirmados);
    if (!autorizacao) return;
    QDateTime inicio(DataHoraServidor.date(), QTime(0, 0));
    QDateTime fim = inicio;
    if (!PedeIntervaloDatas(QStringLiteral("Informe o período:"), inicio, fim)) return;
    QList<int> lotes;
    for (TNQuery q(QStringLiteral("select lop_id from lotep where lop_situacao=\"C\" and ") +
                   PeriodoSQL(QStringLiteral("lop_data"), inicio.date(), fim.date()) +
                   QStringLiteral(" order by lop_id"));
         !q.Eof(); q.Next())
        lotes << q.FieldByName(QStringLiteral("LOP_ID")).AsInteger();
    for (int lote : lotes)
        AuditaEstoqueLote(lote);
    CarregaLotes(true);
}

void TfrmProducao1::AuditoriaEstoqueNotaSelecionada1Click() {
    if (Linhas() == 0) return;
    const int lote = LoteSelecionado();
    AuditaEstoqueLote(lote);
    LocalizaLote(lote);
}

void TfrmProducao1::ImportaPedidoWeb() {
    int pedido = 0;
    if (!PedeInteiroNaFaixa(pedido, QStringLiteral("Digite o Número do pedido:"),
                            QStringLiteral("Número Inválido"), 1, MaiorNumeroChave, 0))
        return;
    if (pedido < 1) {
        MostraMensagem(QStringLiteral("Número Inválido."));
        return;
    }
    if (PedidoRepetido(pedido)) {
        MostraMensagem(QStringLiteral("Pedido Repetido."));
        return;
    }
    const QString host = ModoDesenvolvedor ? QString() : TdmoB::Ip_WebVesko();
    // Without the web system's address there is nothing to fetch: the missing address was told.
    if (!ModoDesenvolvedor && host.isEmpty()) return;
    ImportaPedidoWebLotes(pedido, EnderecoPedidoWeb(host, pedido));
    DefineVisao(VisaoLotes::ComPendencia);
    CarregaLotes(true);
}

void TfrmProducao1::ConferirRotinasWebVesko1Click() {
    ConfereRotinasWebVesko();
}

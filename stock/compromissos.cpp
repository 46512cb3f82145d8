#include "stock/compromissos.h"

#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"
#include "stock/quantidades.h"

namespace {

QString SomaLotes(const QString& soma, const QString& mat_id) {
    return QStringLiteral("select ") + soma +
           QStringLiteral("from itemlp a,lotep b where a.lop_id=b.lop_id and(b.lop_situacao=\"A\" or "
                          "b.lop_situacao=\"E\")and a.mat_id=") +
           TextoSQL(mat_id);
}

} // namespace

namespace TdmoB {

QString LinhaFaltaEstoque(const QString& codigo, Moeda falta, std::optional<Moeda> pedido) {
    QString linha =
        QStringLiteral("     ") + codigo.trimmed() + u'-' + MATDESCRICAO(codigo) + QStringLiteral(" -> ");
    if (pedido)
        linha += QStringLiteral("Pedido ") + FormataMoedaCurta(*pedido) + QStringLiteral(", Disponível ") +
                 FormataMoedaCurta(*pedido - falta) + QStringLiteral(", ");
    return linha + QStringLiteral("Faltam ") + FormataMoedaCurta(falta) + u'\r';
}

const QString MsgSemEstrutura = QStringLiteral("Não existe estrutura cadastrada nesse ítem.");

const QString OperacoesSemCompromisso =
    QStringLiteral("in(207,209,210,216,219,221,222,223,225,226,227,228,229,230,231,234,238,239)");

Moeda separado(const QString& mat_id) {
    return QuantidadeDe(SomaLotes(QStringLiteral("sum(ilp_quant_s+ilp_quant_r)"), mat_id));
}

Moeda SO_separado(const QString& mat_id) {
    return QuantidadeDe(SomaLotes(QStringLiteral("sum(ilp_quant_s)"), mat_id));
}

Moeda reservaLote(const QString& mat_id) {
    return QuantidadeDe(SomaLotes(QStringLiteral("sum(ilp_quant_r)"), mat_id));
}

Moeda Vendido(const QString& mat_id) {
    return QuantidadeDe(
        QStringLiteral("select sum(a.itn_quant)from itemns a,notas b where a.not_id=b.not_id and "
                       "b.not_situacao=\"O\" and a.itn_reservado=\"S\" and b.not_dh_c is null and ") +
        CampoIgualTexto(QStringLiteral("a.mat_id"), mat_id.trimmed()) +
        QStringLiteral(" and b.NOT_ES=\"S\" and b.est_id=1 and b.NOT_CT not ") + OperacoesSemCompromisso);
}

Moeda Reserva(const QString& mat_id) {
    return QuantidadeDe(
        QStringLiteral("select sum(a.ire_quant)from itemre a,materiais b where a.mat_pk=b.mat_pk and ") +
        CampoIgualTexto(QStringLiteral("b.mat_id"), mat_id));
}

Moeda ReservaTI(const QString& mat_id) {
    return QuantidadeDe(QStringLiteral("select sum(iti_quant) from ti_lote a,ti_lote_item b where "
                                       "a.ti_id=b.ti_id and(ti_situacao=\"0\" or ti_situacao=\"A\")and "
                                       "Ti_origem=0 and ") +
                        CampoIgualTexto(QStringLiteral("mat_id"), mat_id));
}

Moeda SaldoLinhaMontagem(const QString& mat_id) {
    return QuantidadeDe(QStringLiteral("select RESULTADO from SALDO_LINHA_MONTAGEM_10(") + TextoSQL(mat_id) +
                        u')');
}

bool Checa_Saldo_Saida(int est_id, const QStringList& stlMat, const QStringList& strQuant) {
    QString faltas;
    for (qsizetype i = 0; i < stlMat.size(); ++i) {
        const QString codigo = stlMat[i];
        const Moeda comprometido = est_id == EstoqueNormal ? separado(codigo) : Moeda();
        const QString textoQuant = i < strQuant.size() ? strQuant[i] : QString();
        Moeda quant;
        if (!Moeda::DeTexto(textoQuant, quant))
            throw ErroConversao(u'"' + textoQuant + QStringLiteral("\" não é uma quantidade válida."));
        const Moeda saldo = SaldoEstoque(mat_pk(codigo), est_id);
        const Moeda falta = comprometido + quant - saldo;
        if (falta > Moeda()) faltas += LinhaFaltaEstoque(codigo, FaltaContada(falta));
    }
    if (faltas.isEmpty()) return true;
    MostraMensagem(QStringLiteral("Não existe saldo disponível no estoque ") + NomeEstoque(est_id) +
                   QStringLiteral(" para o(s) seguinte(s) ítem(ns):\r\r") + faltas +
                   QStringLiteral("\rSaída não confirmada."));
    return false;
}

QString EscolheVersaoEstruturaPM(const QString& mat_id) {
    QStringList versoes;
    if (Bdfb)
        Bdfb->Consulta_Em_StringList(QStringLiteral("select distinct ipm_versao from itempm a where ") +
                                         CampoIgualTexto(QStringLiteral("mat_id_p"), mat_id),
                                     &versoes);
    if (versoes.isEmpty()) {
        MostraMensagem(MsgSemEstrutura);
        return {};
    }
    if (versoes.size() == 1) return versoes.first();
    const int escolha = EscolheOpcao(QStringLiteral("Escolha a versão:"), versoes, false, 1);
    return escolha >= 1 && escolha <= versoes.size() ? versoes[escolha - 1] : QString();
}

} // namespace TdmoB

#include "stock/reclassificacao.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "stock/compromissos.h"
#include "stock/dmob_estoque.h"
#include "stock/estoque_acesso.h"
#include "stock/movimenta_estoque.h"
#include "stock/quantidades.h"

#include <utility>

namespace Reclassificacao {

bool OrigemAceita(const QString& mat_id, Moeda& custo) {
    const QString ncm = Bdfb->Select_Campo(QStringLiteral("mat_ncm"), QStringLiteral("materiais"),
                                           QStringLiteral("mat_id"), mat_id.trimmed());
    if (ncm.trimmed() == u"0000.00.00") {
        MostraMensagem(QStringLiteral("Este ítem não pode ser selecionado. NCM zerado."));
        return false;
    }
    custo = TdmoB::MAT_PRCOM(mat_id);
    if (custo <= Moeda(0)) {
        MostraMensagem(QStringLiteral("O custo dessa mercadoria está inválido."));
        return false;
    }
    return true;
}

bool Fracionavel(const QString& origem, const QString& destino) {
    return QuantidadeFracionavel(origem) && QuantidadeFracionavel(destino);
}

bool ConfereDigitacao(const QString& quantidade, Moeda custo, const QString& obs, bool fracionavel,
                      Moeda& quant) {
    // A whole number first: "1.000" typed is a thousand, not one.
    if (int inteira = 0; LeInteiroDigitado(quantidade, inteira)) {
        quant = Moeda(inteira);
    } else if (!LeValorDigitado(quantidade, quant, 4)) {
        MostraMensagem(QStringLiteral("Quantidade Inválida."));
        return false;
    } else if (!fracionavel && !SemFracao(quant)) {
        // A number with a fraction is told apart: these units move whole.
        MostraMensagem(QStringLiteral("Quantidade Inválida: só se reclassificam unidades inteiras."));
        return false;
    }
    if (quant <= Moeda(0)) {
        MostraMensagem(QStringLiteral("Quantidade Inválida."));
        return false;
    }
    if (custo <= Moeda(0)) {
        MostraMensagem(QStringLiteral("Custo Inválido."));
        return false;
    }
    if (obs.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Observação Inválida."));
        return false;
    }
    return true;
}

bool ConfereEstoque(int est_id, const QString& origem, Moeda quant, bool* usaReservados) {
    if (usaReservados) *usaReservados = false;
    if (!EstoqueAcesso::TemAcessoEstoque(est_id)) return false;
    const auto [saldo, comprometido, separado] = EstoqueAcesso::LeSaldoComprometido(est_id, origem);
    const Moeda q = quant;
    if (saldo - comprometido >= q) return true;
    const QString falta = EstoqueAcesso::SemSaldo(est_id);
    if (comprometido == Moeda(0)) {
        MostraMensagem(falta + QStringLiteral(". Essa requisição não poderá ser confirmada."));
        return false;
    }
    if (saldo - separado >= q) {
        const bool aceita = PerguntaSN(
            falta + QStringLiteral(",\r sendo que ") + FormataMoedaCurta(comprometido) +
                QStringLiteral(" unidade(s) do produto está(ão) reservada(s).\r Deseja mesmo assim "
                               "confirmar essa requisição?"),
            FocoNao);
        if (usaReservados) *usaReservados = aceita;
        return aceita;
    }
    MostraMensagem(falta + QStringLiteral(", sendo que ") + FormataMoedaCurta(comprometido) +
                   QStringLiteral(" unidade(s) do produto está(ão) reservada(s) e ") +
                   FormataMoedaCurta(separado) +
                   QStringLiteral(" está(ão) separadas(s). Essa requisição não poderá ser confirmada."));
    return false;
}

int Grava(int est_id, const QString& origem, const QString& destino, Moeda quant, Moeda custo,
          const QString& obs, bool usaReservados) {
    // The record and both movements in one transaction: a reclassification stands only whole.
    bool saiu = false;
    bool recusada = false;
    try {
        TransacaoBanco t;
        if (est_id == TdmoB::EstoqueNormal) {
            // What the normal place has promised read again under the product's lock, the one every
            // commitment takes: units reserved since the check stay where they are.
            TdmoB::TravaProduto(t, TdmoB::mat_pk(origem));
            const auto [saldo, comprometido, separado] = EstoqueAcesso::LeSaldoComprometido(est_id, origem);
            recusada = saldo - (usaReservados ? separado : comprometido) < quant;
            if (recusada)
                t.Recusa(EstoqueAcesso::SemSaldo(est_id) + QStringLiteral(", sendo que ") +
                         FormataMoedaCurta(comprometido) +
                         QStringLiteral(" unidade(s) do produto está(ão) reservada(s). A reclassificação não "
                                        "foi feita."));
        }
        const int chave = Bdfb->novo_id(QStringLiteral("RECLASS_MAT"), QStringLiteral("RM_ID"));
        t.Executa(
            QStringLiteral("INSERT INTO RECLASS_MAT (RM_ID, RM_DATA, MAT_ID_O, MAT_ID_D, RM_QUANT, RM_CUSTO, "
                           "RM_OBS, est_id, USU_ID) VALUES (") +
            QString::number(chave) + QStringLiteral(",") + DataSQL(HojeEmpresa()) + QStringLiteral(",") +
            TextoSQL(origem.trimmed()) + u',' + TextoSQL(destino.trimmed()) + u',' + quant.Texto(4) + u',' +
            FormataValorPonto(custo) + u',' + TextoSQL(CortaTexto(obs.toUpper(), 30)) + u',' +
            QString::number(est_id) + u',' + QString::number(IdUsuario) + u')');
        // A refused exit was told by the ledger.
        if (!TdmoB::Movimenta_Estoque(t, est_id, origem, -quant, Moeda(), false, FluxoReclassificacao, chave,
                                      -1, -1, QString()))
            return 0;
        saiu = true;
        if (!TdmoB::Movimenta_Estoque(t, est_id, destino, quant, custo, true, FluxoReclassificacao, chave, -1,
                                      -1, QString()))
            throw AbortaSilencioso{};
        t.Confirma();
        return chave;
    } catch (const AbortaSilencioso&) {
        if (recusada) return 0;
        if (!saiu) throw;
    }
    MostraMensagem(QStringLiteral("A entrada do ítem de destino não foi feita. A reclassificação foi "
                                  "desfeita."));
    return 0;
}

int Confirma(int est_id, const QString& origem, const QString& destino, const QString& quantidade,
             Moeda custo, const QString& obs) {
    Moeda quant;
    if (!ConfereDigitacao(quantidade, custo, obs, Fracionavel(origem, destino), quant)) return 0;
    bool usaReservados = false;
    if (!ConfereEstoque(est_id, origem, quant, &usaReservados)) return 0;
    return Grava(est_id, origem, destino, quant, custo, obs, usaReservados);
}

} // namespace Reclassificacao

#include "reports/rel_itens_form.h"

#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/planilha.h"
#include "core/varglobal.h"
#include "shell/mensal_spedc.h"
#include "stock/dmob_estoque.h"

#include <QCheckBox>

namespace {

// The unattended monthly start-up saves last month's items spreadsheet through the form.
[[maybe_unused]] const bool etapaMensalLigada =
    (EtapasMensalSpedc().RelatorioNotas = RelatorioNotasMensal, true);

// "Escolha a Opção:" and the product, or the order; false when the product choice was cancelled.
bool EscolheProdutoOuOrdem(OpcoesRelItens& o) {
    if (PerguntaSNTextos(QStringLiteral("Escolha a Opção:"), QStringLiteral("Um Ítem"),
                         QStringLiteral("Todos"), FocoSim)) {
        TdmoB::CarregaReservado();
        QString produto;
        if (Localiza2Texto(produto, Bdfb->FDCon, QStringLiteral("MAT_ID"), QStringLiteral("MAT_DESCRICAO"),
                           QStringLiteral("select mat_id,mat_descricao from materiais"),
                           QStringLiteral("Escolha o ítem:"), false) != u'L' ||
            produto.isEmpty() || produto == u"0")
            return false;
        o.produto = produto;
        o.ordemProduto = true;
        return true;
    }
    o.ordemProduto = !PerguntaSNTextos(QStringLiteral("Escolha a Ordenação:"), QStringLiteral("Data"),
                                       QStringLiteral("Produto"), FocoSim);
    return true;
}

} // namespace

QString RelatorioNotasMensal(int n) {
    TfrmRES form;
    form.automatico = n;
    form.exec();
    if (form.ArquivoAutomatico().isEmpty()) return QStringLiteral("a planilha não foi gravada");
    if (!form.EnviadoAutomatico())
        return QStringLiteral("envio do arquivo ") + form.ArquivoAutomatico() + QStringLiteral(" falhou");
    return {};
}

OpcoesRelItens OpcoesItensDoForm(const TfrmRES& form) {
    OpcoesRelItens o;
    o.notas = form.Opcoes();
    o.recPC = form.chbRecPC->isChecked();
    o.recST = !form.chkRST->isHidden() && form.chkRST->isChecked();
    o.ultimaEntrada = form.chkUltimaEntrada->isChecked();
    o.soFaturamento = form.chkSF->isChecked();
    o.conhecimentos = form.chkCTC->isChecked();
    o.servicos = form.chkNS->isChecked();
    return o;
}

TfrmRES::RelatorioItens RelatorioItensNotas() {
    TfrmRES::RelatorioItens r;
    r.Cabecalho = [](TfrmRES& form, QStringList& lista, TPlanilha* planilha, bool custo) {
        OpcoesRelItens o = OpcoesItensDoForm(form);
        o.custo = custo;
        if (planilha) {
            planilha->Cabecario(CabecalhoPlanilhaItens(o));
            planilha->Tipos(TiposPlanilhaItens(o));
        } else {
            lista << CabecalhoListagemItens(o);
        }
    };
    r.Monta = [](TfrmRES& form, QStringList& lista, TPlanilha* planilha, bool custo) -> QString {
        OpcoesRelItens o = OpcoesItensDoForm(form);
        o.custo = custo;
        if (!o.notas.TemPeriodo()) return {};
        if (form.automatico == 0 && !EscolheProdutoOuOrdem(o)) return {};
        MontaRelatorioItens(o, lista, planilha, [&form](int n) { form.setWindowTitle(QString::number(n)); });
        return o.produto;
    };
    r.Resumo = [](TfrmRES& form, QStringList& lista, const QString& produto) {
        lista << ResumoProdutosItens(form.Opcoes(), produto);
    };
    return r;
}

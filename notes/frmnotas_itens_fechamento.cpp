// "Fechar Nota": settles the note from the editor's fields and releases its lock; a refusal keeps the
// editor open with what was written so far.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/dialogos_nota_apoio.h"
#include "notes/estoque_nota.h"
#include "notes/fechamento_nota.h"
#include "notes/frmnotas_itens.h"
#include "notes/trava_orcamento.h"
#include "taxrules/cfop.h"
#include "taxrules/isencao_informatica.h"
#include "taxrules/situacao_ipi.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>

#include <utility>
#include <vector>

namespace {

// A field as currency; `seNaoNumero` when it does not hold one.
Moeda Valor(const QLineEdit* e, Moeda seNaoNumero = Moeda(0)) {
    Moeda m;
    return LeValorDigitado(e->text().trimmed(), m) ? m : seNaoNumero;
}

struct PerguntaValor {
    QLineEdit* campo;
    const char* pergunta;
};

} // namespace

void TfrmNotaS_Itens::reject() {
    // Esc closes the way the button does: in change mode it settles the note.
    ExecutaProtegido([this] { cmdFClick(); });
}

bool TfrmNotaS_Itens::PedeTotaisSemItens() {
    const PerguntaValor perguntas[] = {
        {edtVP, "Digite o Valor dos Produtos:"},        {edtBCICMS, "Digite a Base de Calculo do ICMS:"},
        {edtVICMS, "Digite o Valor do ICMS:"},          {edtBC_S, "Digite a Base de Calculo do ICMS ST:"},
        {edtV_S, "Digite o Valor do ICMS ST:"},         {edtPis, "Digite o Valor do Pis:"},
        {edtCof, "Digite o Valor do Cofins:"},          {edtVIPI, "Digite o Valor do IPI:"},
        {edtDes, "Digite o Valor de Outras Despesas:"}, {edtDesc, "Digite o Valor do Desconto:"},
    };
    // "Cancelar" abandons the whole chain: the fields go back to what they showed, so nothing typed
    // before it reaches the note.
    std::vector<std::pair<QLineEdit*, QString>> antes;
    for (const PerguntaValor& p : perguntas)
        antes.emplace_back(p.campo, p.campo->text());
    antes.emplace_back(edtVN, edtVN->text());
    antes.emplace_back(edtNo, edtNo->text());
    const auto desiste = [&antes] {
        for (const auto& [campo, texto] : antes)
            campo->setText(texto);
        return false;
    };
    const auto pede = [](QLineEdit* campo, const QString& pergunta, bool& cancelado) {
        Moeda v;
        if (!PedeCentavos(v, pergunta, QStringLiteral("Valor Inválido."), u'D', Valor(campo).ParaDouble())) {
            cancelado = true;
            return false;
        }
        if (v < Moeda(0)) {
            MostraMensagem(QStringLiteral("Valor Inválido"));
            return false;
        }
        campo->setText(FormataValorVirgula(v));
        return true;
    };
    bool cancelado = false;
    for (const PerguntaValor& p : perguntas)
        if (!pede(p.campo, QString::fromUtf8(p.pergunta), cancelado)) return cancelado ? desiste() : false;
    // The note's figures follow from what was typed: its total is their sum, nothing else.
    const Moeda soma = Arredonda(Valor(edtVP) + Valor(edtVIPI) + Valor(edtV_S) + Valor(edtF) + Valor(edtS) +
                                 Valor(edtDes) - Valor(edtDesc));
    if (soma < Moeda(0)) {
        MostraMensagem(QStringLiteral("O desconto não pode ser maior que a soma dos valores da nota."));
        return false;
    }
    edtVN->setText(FormataValorVirgula(soma));
    if (!pede(edtVN, QStringLiteral("Digite o Valor Total:"), cancelado))
        return cancelado ? desiste() : false;
    if (Arredonda(Valor(edtVN)) != soma) {
        MostraMensagem(QStringLiteral("O Valor Total deve ser produtos + IPI + ICMS ST + frete + seguro + "
                                      "outras despesas - desconto: ") +
                       FormataValorVirgula(soma) + u'.');
        edtVN->setText(FormataValorVirgula(soma));
        return false;
    }
    QString natureza = edtNo->text();
    if (!PedeTexto(QStringLiteral("Informe a Natureza da Operação:"), natureza)) return desiste();
    if (!natureza.trimmed().isEmpty()) edtNo->setText(natureza);
    return true;
}

void TfrmNotaS_Itens::cmdFClick() {
    if (FechaNota())
        QMetaObject::invokeMethod(
            this, [this] { done(QDialog::Accepted); }, Qt::QueuedConnection);
}

bool TfrmNotaS_Itens::FechaNota() {
    const int not_id = Get_NotId();
    const QString nota = QString::number(not_id);
    if (!ModoAlteracao()) return true;

    // eight digits as text: the column keeps it as a number, without the zero of chapters 01 to 09
    bool ok = false;
    const int guardado =
        Bdfb->SelectUmValor(QStringLiteral("select not_ncm_sem_item from notas where not_id=") + nota)
            .trimmed()
            .toInt(&ok);
    QString ncm = ok && guardado > 0 ? TextoNCM(guardado) : QString();
    AbreItens(not_id);

    if (Linhas() == 0) {
        if (NOT_MODELO == 65 ||
            !PerguntaSN(QStringLiteral("Esta é uma nota fiscal sem ítens de mercadoria?"), FocoNao)) {
            DescartaNotaSemItens(not_id, NOT_CT);
            return true;
        }
        if (!PedeTotaisSemItens()) return false;
        QString digitado = ncm;
        if (!PedeTexto(QStringLiteral("Digite o NCM:"), digitado)) return false;
        QString motivo;
        const QString oito = NcmDigitadoNaTipi(digitado, motivo);
        if (oito.isEmpty()) {
            MostraMensagem(motivo);
            return false;
        }
        ncm = oito;
    }

    if (Valor(edtBCICMS, Moeda(-1)) < Moeda(0)) {
        MostraMensagem(QStringLiteral("Valor da Base de Calculo do ICMS inválida."));
        return false;
    }
    if (Valor(edtVIPI, Moeda(-1)) < Moeda(0)) {
        MostraMensagem(QStringLiteral("Valor Total do IPI inválido."));
        return false;
    }
    if (Valor(edtDE, Moeda(-1)) < Moeda(0)) {
        MostraMensagem(QStringLiteral("Despesa Extra N.F. inválida."));
        return false;
    }

    const QDate dataDi = QDate::fromString(edtDDI->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!panDI->isHidden()) {
        if (!edtDI->hasAcceptableInput()) {
            MostraMensagem(QStringLiteral("Número de DI inválido."));
            edtDI->setFocus();
            return false;
        }
        if (dataDi.isValid() && dataDi > HojeEmpresa() &&
            PerguntaSN(QStringLiteral("A data da DI não pode ser posterior a hoje.\r\rDeseja Corrigir?"),
                       FocoSim)) {
            edtDDI->setFocus();
            return false;
        }
        if (edtDI->text().left(2) != edtDDI->text().trimmed().right(2) &&
            PerguntaSN(QStringLiteral(
                           "Os dois primeiros dígitos da DI devem representar o ano.\r\rDeseja Corrigir?"),
                       FocoSim)) {
            edtDI->setFocus();
            return false;
        }
    }

    QString mudou = QStringLiteral("S");
    const QString cfopTela = edtCFOP->text().trimmed();
    if (!MUDOU_CFOP && cfopTela != QLatin1String("5.929") && cfopTela != QLatin1String("6.929")) {
        CFOP_ARMAZENADO =
            TCfopClass::acha_cfop(NOT_CT, edtUF->text().trimmed(), LetraProducaoItens(not_id), nome_menu);
        if (CFOP_ARMAZENADO == 0) return false; // refused in words: the note stays open to change
        if (Linhas() == 0)
            if (const int completada = CfopDaNotaCompletada(not_id)) CFOP_ARMAZENADO = completada;
        edtCFOP->setText(TCfopClass::acha_texto_cfop(CFOP_ARMAZENADO));
        mudou = QStringLiteral(" ");
    }
    if (edtNo->text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Natureza da Operação Inválida."));
        edtNo->setFocus();
        return false;
    }
    // The quote claimed first; the items' CFOPs and numbers and the header that releases the lock go
    // together: a quote confirmed or taken by another workstation meanwhile keeps all of them.
    TransacaoBanco t;
    ReivindicaOrcamento(t, not_id);
    CFOP_ARMAZENADO = AcertaCfopItens(not_id, CFOP_ARMAZENADO, LE, NOT_TIPO);
    TdmoB::aplicar_isencao_PC_periodo(not_id, CFOP_ARMAZENADO);
    NumeraItens(not_id);

    CabecalhoFechamento c;
    c.not_id = not_id;
    c.CT = NOT_CT;
    c.cfopArmazenado = CFOP_ARMAZENADO;
    c.naturezaOperacao = edtNo->text().trimmed();
    c.bcSt = Valor(edtBC_S);
    c.vSt = Valor(edtV_S);
    c.frete = Valor(edtF);
    c.desconto = Valor(edtDesc);
    c.seguro = Valor(edtS);
    c.despesas = Valor(edtDes);
    c.pis = Valor(edtPis);
    c.cofins = Valor(edtCof);
    c.ipi = Valor(edtVIPI);
    c.bcIcms = Valor(edtBCICMS);
    c.vIcms = Valor(edtVICMS);
    c.produtos = Valor(edtVP);
    c.total = Valor(edtVN);
    c.despesaExtra = Valor(edtDE);
    c.infComplementar = edtIC->text();
    c.observacoes = edtO->text();
    if (!SoNumeros(edtDI->text()).isEmpty()) {
        c.di = edtDI->text();
        c.dataDi = dataDi;
    }
    c.estoque = not_vinculada ? EstoqueNota::Nenhum : DefineEstoqueNota(CFOP_ARMAZENADO, NOT_CT);
    c.mudouCfop = mudou;
    c.ncmSemItem = ncm;

    if (UFEmpresa == QLatin1String("BA") && edtUF->text().trimmed() == QLatin1String("SE") &&
        c.vSt > Moeda(0)) {
        const QString ie = InscricaoSubstitutoSergipe(CNPJEmpresa);
        if (!ie.isEmpty())
            t.Executa(QStringLiteral("UPDATE NOTAS SET NOT_IEST=") + TextoSQL(ie) +
                      QStringLiteral(" WHERE NOT_ID=") + nota + OrcamentoDestaEstacaoSQL());
    }
    GravaCabecalhoFechamento(c);
    t.Confirma();
    return true;
}

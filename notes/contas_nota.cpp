#include "notes/contas_nota.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "finance/dmob_financeiro.h"
#include "notes/frmparcelas.h"
#include "notes/notas_estados.h"
#include "notes/pagamentos_nota.h"
#include "notes/parcelas_nota.h"
#include "registries/frmfp1.h"
#include "shell/instalacao.h"
#include "taxrules/cfop.h"

#include <QDialog>
#include <QPushButton>

namespace {

const QString MensagemSemParcelas = QStringLiteral("Esse tipo de Nota não tem controle de Parcelas.");
const QString MsgFormaPagamentoNaoAlterada = QStringLiteral(
    "A nota foi confirmada ou aberta em outra estação. A forma de pagamento não foi alterada.");

bool Entre(int v, int de, int ate) {
    return v >= de && v <= ate;
}

int CondicoesAtivas() {
    return Bdfb->SelectUmValor(QStringLiteral("select count(*) from fp where fp_ativo=\"S\"")).toInt();
}

// The payment conditions' registry, opened from the note: a sale in instalments is set up where it is made.
void CadastraCondicoes() {
    AbreFormModal([] { return std::make_unique<TfrmFP1>(); }, QStringLiteral("Condições de Pagamento"));
}

// "dias" as a person reads a list of them: "30", "30 e 60", "30, 60 e 90".
QString ListaDias(const QStringList& dias) {
    if (dias.size() < 2) return dias.join(QString());
    return dias.mid(0, dias.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + dias.last();
}

// What the note's new condition makes of it, told once it is written.
QString CondicaoEscolhida(int fp_id) {
    const QString descricao =
        Bdfb->SelectUmValor(QStringLiteral("select fp_descricao from fp where fp_id=") + NumeroSQL(fp_id))
            .trimmed();
    QStringList dias;
    for (TNQuery q(QStringLiteral("select ifp_dias from itemfp where fp_id=") + NumeroSQL(fp_id) +
                   QStringLiteral(" order by ifp_dias"));
         !q.Eof(); q.Next())
        dias << QString::number(q.Fields(0).AsInteger());
    QString texto = QStringLiteral("Forma de pagamento da nota: ") +
                    (descricao.isEmpty() ? QStringLiteral("nenhuma condição") : u'"' + descricao + u'"') +
                    QStringLiteral(".\r\r");
    if (dias.size() <= 1 && dias.value(0, QStringLiteral("0")) == u"0")
        return texto + QStringLiteral("Uma parcela do total, no dia da nota.");
    return texto +
           (dias.size() == 1 ? QStringLiteral("Uma parcela, a ")
                             : QString::number(dias.size()) + QStringLiteral(" parcelas, a ")) +
           ListaDias(dias) + QStringLiteral(" dias da nota.");
}

} // namespace

bool OperacaoComParcelas(int ct) {
    return Entre(ct, 101, 104) || Entre(ct, 201, 206) || Entre(ct, 209, 211) || Entre(ct, 217, 223) ||
           ct == 233 || ct == 245;
}

bool OperacaoSemParcelas(int ct) {
    return Entre(ct, 105, 113) || ct == 207 || ct == 208 || Entre(ct, 212, 216) || Entre(ct, 224, 231);
}

bool CentroCustoDoCfop(const QString& cfop, int& cc_id) {
    cc_id = 0;
    for (int tamanho = cfop.size(); tamanho >= 1; --tamanho) {
        const QString prefixo = cfop.left(tamanho);
        QStringList centros;
        Bdfb->Consulta_Em_StringList(QStringLiteral("select cc_id from centro_custo_param1 where cfop=") +
                                         TextoSQL(prefixo),
                                     &centros);
        if (centros.isEmpty()) continue;
        if (centros.size() == 1) {
            cc_id = centros.first().toInt();
            return true;
        }
        QString escolhido;
        if (Localiza2Texto(escolhido, Bdfb->FDCon, QStringLiteral("CC_ID"), QStringLiteral("xxx"),
                           QStringLiteral("select a.cc_id,CC_COD ||\" - \"||cc_NOME as xxx from centro_custo "
                                          "a,centro_custo_param1 b where a.cc_id=b.cc_id and cfop=") +
                               TextoSQL(prefixo),
                           QStringLiteral("Selecione o Centro de Custos"), false) != u'L')
            return false;
        cc_id = escolhido.toInt();
        return true;
    }
    return true;
}

namespace NotaS {

bool GeraContas(QChar gera) {
    return gera == u'S' && UsaFinanceiro != u'N';
}

bool CentroCustoContasNota(int not_id, int& cc_id) {
    cc_id = 0;
    if (ParcelasDaNota(not_id).empty()) return true;
    return CentroCustoDoCfop(Bdfb->Select_Campo(QStringLiteral("fis_cfop"), QStringLiteral("NOTAS"),
                                                QStringLiteral("NOT_ID"), not_id)
                                 .trimmed(),
                             cc_id);
}

void ContasNota(QStringList& lista, int not_id, QChar cpr_sinal, QChar cpr_ondegera, int cc_id) {
    const std::vector<ParcelaNota> parcelas = ParcelasDaNota(not_id);
    if (parcelas.empty()) return;
    QString p_id, historico;
    QDate dia;
    {
        TNQuery q(QStringLiteral("select p_id,not_tipo,not_ct,not_dh from notas where not_id=") +
                  NumeroSQL(not_id));
        const TCampo pessoa = q.FieldByName(QStringLiteral("P_ID"));
        p_id = pessoa.IsNull() ? QStringLiteral("null") : NumeroSQL(pessoa.AsInteger());
        historico = TCfopClass::texto_label_no(q.FieldByName(QStringLiteral("NOT_TIPO")).AsString().trimmed(),
                                               q.FieldByName(QStringLiteral("NOT_CT")).AsInteger());
        dia = q.FieldByName(QStringLiteral("NOT_DH")).AsDate();
    }
    // What the sale's means received with the note (PIX, card, cash ...) is stored paid on its day.
    QString obsPaga;
    const bool vistaPaga = ParteAVistaPagaNaNota(not_id, obsPaga);
    const QString centro = cc_id > 0 ? NumeroSQL(cc_id) : QStringLiteral("null");
    const QString id = NumeroSQL(not_id);
    const QString lancamento = DataSQL(HojeEmpresa());
    const int n = int(parcelas.size());
    for (int i = 0; i < n; ++i) {
        // The sign goes into the number itself: a sign glued to a negative literal would read "--".
        Moeda valor = TruncaCentavos(parcelas[i].valor);
        if (cpr_sinal == u'-') valor = -valor;
        const bool paga = vistaPaga && parcelas[i].vencimento <= dia;
        // the write-off names its account: the key is taken from the generator beforehand
        const int conta = paga ? Bdfb->novo_id(QStringLiteral("CONTA_PR"), QStringLiteral("CPR_ID")) : 0;
        lista
            << QStringLiteral(
                   "INSERT INTO CONTA_PR (CPR_ID, CPR_TIPO, CPR_DH_LANC, USU_ID_LANC, P_ID, "
                   "CPR_HISTORICO, CPR_VENCIMENTO, CPR_VALOR, NOT_ID, CPR_NUM_TITULO, NOT_DT, CC_ID, "
                   "CPR_ACRES_DESC, CPR_VALOR_PAGO, CPR_SITUACAO, CPR_DT_BAIXA, CPR_PARCELA, CPR_NPARCELAS) "
                   "VALUES (") +
                   (paga ? NumeroSQL(conta)
                         : SQLProximoId(QStringLiteral("CONTA_PR"), QStringLiteral("CPR_ID"))) +
                   u',' + TextoSQL(QString(cpr_ondegera)) + QStringLiteral(" ,") + lancamento +
                   QStringLiteral(",") + NumeroSQL(IdUsuario) + u',' + p_id + u',' +
                   TextoSQL(historico.left(80)) + u',' + DataSQL(parcelas[i].vencimento) + u',' +
                   NumeroSQL(valor.ParaDouble()) + u',' + id +
                   QStringLiteral(",(select cast(not_num as integer) from notas where not_id=") + id +
                   QStringLiteral("),(select not_dh from notas where not_id=") + id + QStringLiteral("),") +
                   centro + QStringLiteral(" ,0,") +
                   (paga ? NumeroSQL(valor.ParaDouble()) + QStringLiteral(",\"B\",") + DataSQL(dia)
                         : QStringLiteral("0,\"A\",null")) +
                   u',' + QString::number(i + 1) + u',' + QString::number(n) + u')';
        if (paga)
            lista << QStringLiteral("insert into conta_pr_baixa(cb_id,cpr_id,cb_data_bx,cb_valor,cb_obs,"
                                    "cb_situacao,usu_id)values(") +
                         NumeroSQL(Bdfb->novo_id(QStringLiteral("CONTA_PR_BAIXA"), QStringLiteral("CB_ID"))) +
                         u',' + NumeroSQL(conta) + u',' + DataSQL(dia) + u',' +
                         NumeroSQL(valor.ParaDouble()) + u',' + TextoSQL(obsPaga) +
                         QStringLiteral(",\"C\",") + NumeroSQL(IdUsuario) + u')';
    }
}

bool GeraContasNota(QStringList& lista, QChar gera, int not_id, QChar cpr_sinal, QChar cpr_ondegera) {
    if (!GeraContas(gera)) return true;
    int cc_id = 0;
    if (!CentroCustoContasNota(not_id, cc_id)) return false;
    ContasNota(lista, not_id, cpr_sinal, cpr_ondegera, cc_id);
    return true;
}

QString MensagemLimiteExcedido(const FigurasLimite& f) {
    return MsgLimiteCreditoExcedido + QStringLiteral("\r\rLimite de crédito: R$ ") +
           FormataValorMilhar(f.limite) + QStringLiteral("\rEm aberto no contas a receber: R$ ") +
           FormataValorMilhar(f.aberto) + QStringLiteral("\rA prazo nesta nota: R$ ") +
           FormataValorMilhar(f.financiado) +
           QStringLiteral("\r\rO limite é definido no cadastro do cliente, em Clientes / Fornecedores, "
                          "campo \"Limite de Crédito\".");
}

LimiteCredito AvaliaLimiteCredito(int not_id, FigurasLimite* figuras) {
    if (InterruptorEmpresa(QStringLiteral("GrupoVesko"), CNPJEmpresa)) return LimiteCredito::Cabe;
    int ct = 0, p_id = 0;
    Moeda total, entrada;
    {
        TNQuery q(QStringLiteral("select not_ct,p_id,not_vtotal,not_entrada from notas where not_id=") +
                  NumeroSQL(not_id));
        if (q.Eof()) return LimiteCredito::Cabe;
        ct = q.FieldByName(QStringLiteral("NOT_CT")).AsInteger();
        p_id = q.FieldByName(QStringLiteral("P_ID")).AsInteger();
        total = q.FieldByName(QStringLiteral("NOT_VTOTAL")).AsMoeda();
        entrada = q.FieldByName(QStringLiteral("NOT_ENTRADA")).AsMoeda();
    }
    if (ct < 200 || ct == 212 || ct == 213 || ct == 243) return LimiteCredito::Cabe;
    if (total - entrada < Moeda()) return LimiteCredito::EntradaMaior;
    const Moeda financiado = ParteAPrazoDaNota(not_id);
    if (financiado <= Moeda()) return LimiteCredito::Cabe;
    Moeda limite;
    {
        TNQuery q(QStringLiteral("select p_limite from cliente where p_id=") + NumeroSQL(p_id));
        if (!q.Eof()) limite = q.Fields(0).AsMoeda();
    }
    const Moeda aberto = TdmoB::Total_CR_Cliente(p_id);
    if (figuras) *figuras = {limite, aberto, financiado};
    return financiado <= limite - aberto ? LimiteCredito::Cabe : LimiteCredito::Excedido;
}

bool ChecaLimiteCredito(int not_id) {
    // Only this note: touching every row would collide with quotes other workstations are editing.
    if (!InterruptorEmpresa(QStringLiteral("GrupoVesko"), CNPJEmpresa))
        Bdfb->ExecSQL(
            QStringLiteral("update notas set NOT_ENTRADA=0 where not_entrada is null and not_ct>=200 "
                           "and not_ct not in(212,213,243) and not_id=") +
            NumeroSQL(not_id));
    FigurasLimite figuras;
    switch (AvaliaLimiteCredito(not_id, &figuras)) {
    case LimiteCredito::Cabe:
        return true;
    case LimiteCredito::EntradaMaior:
        MostraMensagem(MsgEntradaMaiorQueNota);
        return false;
    case LimiteCredito::Excedido:
        MostraMensagem(MensagemLimiteExcedido(figuras));
        return false;
    }
    return false;
}

void AcessarParcelas1Click(int not_id, bool orcamentos, const QString& legenda) {
    if (not_id == 0) return;
    if (!TestaDireito(16)) return;
    const int ct = Bdfb->Select_Campo(QStringLiteral("not_ct"), QStringLiteral("NOTAS"),
                                      QStringLiteral("NOT_ID"), not_id)
                       .toInt();
    if (OperacaoSemParcelas(ct)) {
        MostraMensagem(MensagemSemParcelas);
        return;
    }
    if (!OperacaoComParcelas(ct)) {
        MostraMensagem(QStringLiteral("Tipo de operação sem regra de parcelas: ") + QString::number(ct) +
                       QStringLiteral("."));
        return;
    }
    AbreFormModal(
        [&]() -> std::unique_ptr<QDialog> {
            auto f = std::make_unique<TfrmParcela>();
            f->NOT_ID = not_id;
            f->cmdA->setVisible(orcamentos);
            return f;
        },
        legenda);
}

bool AlterarFormadePagamento1Click(int not_id) {
    if (not_id == 0) return false;
    const int ct = Bdfb->Select_Campo(QStringLiteral("not_ct"), QStringLiteral("NOTAS"),
                                      QStringLiteral("NOT_ID"), not_id)
                       .toInt();
    if (!TestaDireito(ct >= 200 ? 28 : 27)) return false;
    QString situacao, maquina;
    {
        TNQuery q(QStringLiteral("select not_situacao,not_maquina from notas where not_id=") +
                  NumeroSQL(not_id));
        if (q.Eof()) return false;
        situacao = q.Fields(0).AsString().trimmed();
        maquina = q.Fields(1).AsString();
    }
    if (situacao == NotaCodigos::SituacaoNota) {
        MostraMensagem(QStringLiteral("Esta é uma nota confirmada e não pode ser alterada."));
        return false;
    }
    if (BloqueadaPorOutro(maquina, NomeComputador())) {
        MostraMensagem(MensagemBloqueio(maquina));
        return false;
    }
    if (OperacaoSemParcelas(ct)) {
        MostraMensagem(MensagemSemParcelas);
        return false;
    }
    if (!OperacaoComParcelas(ct)) {
        MostraMensagem(QStringLiteral("Tipo de operação sem regra de parcelas: ") + QString::number(ct) +
                       QStringLiteral("."));
        return false;
    }
    // Without a condition there is nothing to choose: the user is offered the registry here, rather than
    // the note being left, unsaid, with a single instalment due on its day.
    if (CondicoesAtivas() == 0) {
        if (!PerguntaSN(
                QStringLiteral("Nenhuma condição de pagamento está cadastrada.\r\rPara vender a prazo "
                               "(por exemplo, em três parcelas, a 30, 60 e 90 dias), cadastre a "
                               "condição em \"Condições de Pagamento\".\r\rDeseja cadastrá-la agora?"),
                FocoSim))
            return false;
        CadastraCondicoes();
        if (CondicoesAtivas() == 0) {
            MostraMensagem(
                QStringLiteral("Nenhuma condição de pagamento foi cadastrada. A forma de pagamento "
                               "da nota não foi alterada."));
            return false;
        }
    }
    int fp_id = 0;
    if (CondicoesAtivas() == 1) {
        fp_id = Bdfb->SelectUmValor(QStringLiteral("select fp_id from fp where fp_ativo=\"S\"")).toInt();
    } else {
        // "Cadastro" in the list opens the registry; the list then comes back with the new condition.
        for (;;) {
            const RetornoLocaliza r =
                Localiza2(fp_id, Bdfb->FDCon, QStringLiteral("fp_ID"), QStringLiteral("fp_descricao"),
                          QStringLiteral("select fp_id,fp_descricao from fp where fp_ativo=\"S\""),
                          QStringLiteral("Selecione a Condição de Pagamento\rda Parte a Prazo:"), true);
            if (r == u'C') {
                CadastraCondicoes();
                continue;
            }
            if (r != u'L') return false;
            break;
        }
    }
    // The quote as it was read: not confirmed, nor opened by another workstation, meanwhile.
    if (!EmTransacao([&](TransacaoBanco& t) {
            t.Reivindica(QStringLiteral("update notas set fp_id=") + NumeroSQL(fp_id) +
                             QStringLiteral(" where not_id=") + NumeroSQL(not_id) +
                             QStringLiteral(" and not_situacao=") + TextoSQL(situacao) +
                             QStringLiteral(" and coalesce(not_maquina,\"\")=") + TextoSQL(maquina),
                         MsgFormaPagamentoNaoAlterada);
            t.Executa(QStringLiteral("delete from parcelanota where not_id=") + NumeroSQL(not_id));
        }))
        return false;
    MostraMensagem(CondicaoEscolhida(fp_id));
    return true;
}

} // namespace NotaS

#include "notes/cancelamento_nota.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/estoque_nota.h"
#include "notes/notas_estados.h"
#include "notes/parcelas_nota.h"
#include "production/numeros_serie.h"
#include "taxrules/cfop.h"
#include "taxrules/cfop_nota.h"

namespace {

QString Id(int id) {
    return QString::number(id);
}

// Whole units, ties to even.
std::int64_t InteiroPar(Moeda m) {
    const std::int64_t b = m.Bruto();
    std::int64_t q = b / Moeda::Escala;
    const std::int64_t r = b % Moeda::Escala;
    const std::int64_t meio = Moeda::Escala / 2;
    if (r > meio || (r == meio && q % 2 != 0)) ++q;
    if (r < -meio || (r == -meio && q % 2 != 0)) --q;
    return q;
}

struct NotaContas {
    int p_id = 0;
    QString numero;
    QDate data;
};

NotaContas LeNotaContas(int not_id) {
    NotaContas n;
    TNQuery q(QStringLiteral("select p_id,not_num,not_dh from notas where not_id=") + Id(not_id));
    if (q.Eof()) return n;
    n.p_id = q.FieldByName(QStringLiteral("P_ID")).AsInteger();
    n.numero = q.FieldByName(QStringLiteral("NOT_NUM")).AsString().trimmed();
    n.data = q.FieldByName(QStringLiteral("NOT_DH")).AsDate();
    return n;
}

void InsereConta(int not_id, const NotaContas& n, QChar tipo, const QString& historico, QDate vencimento,
                 Moeda valor, int parcela, int parcelas) {
    Bdfb->ExecSQL(
        QStringLiteral("insert into CONTA_PR(CPR_ID,CPR_TIPO,CPR_DH_LANC,USU_ID_LANC,P_ID,CPR_HISTORICO,"
                       "CPR_VENCIMENTO,CPR_VALOR,NOT_ID,CPR_NUM_TITULO,NOT_DT,CPR_ACRES_DESC,CPR_VALOR_PAGO,"
                       "CPR_SITUACAO,CPR_PARCELA,CPR_NPARCELAS)values(") +
        SQLProximoId(QStringLiteral("CONTA_PR"), QStringLiteral("CPR_ID")) + u',' + TextoSQL(QString(tipo)) +
        QStringLiteral(",") + DataSQL(HojeEmpresa()) + QStringLiteral(",") + Id(IdUsuario) + u',' +
        (n.p_id > 0 ? Id(n.p_id) : QStringLiteral("null")) + u',' + TextoSQL(historico) + u',' +
        (vencimento.isValid() ? DataSQL(vencimento) : DataSQL(HojeEmpresa())) + u',' +
        NumeroSQL(valor.ParaDouble()) + u',' + Id(not_id) + u',' + TextoSQL(n.numero) + u',' +
        DataSQL(n.data) + QStringLiteral(",0,0,\"A\",") + Id(parcela) + u',' + Id(parcelas) + u')');
}

Moeda ComSinal(QChar sinal, Moeda valor) {
    return sinal == u'-' ? -valor : valor;
}

} // namespace

bool CancelaNotaBD(int not_id, const QString& justificativa) {
    TransacaoBanco t;
    const int linhas =
        t.Executa(QStringLiteral("UPDATE NOTAS SET NOT_OBS=") +
                  TextoSQL(CortaTexto(justificativa, TamanhoObservacaoNota)) + QStringLiteral(",NOT_DH_C=") +
                  DataHoraSQL(AgoraEmpresa()) + QStringLiteral(",USU_ID_X=") + Id(IdUsuario) +
                  QStringLiteral(" WHERE NOT_ID=") + Id(not_id) + QStringLiteral(" and NOT_DH_C is null"));
    t.Confirma();
    return linhas > 0;
}

namespace NotaS {

bool ChecaNSForaEstoque(int not_id) {
    const QString id = Id(not_id);
    const QString contagens[] = {
        QStringLiteral("select count(*)from ns_comp where nsc_e=\"N\" and ns_situacao<>\"E\" and ln_id_e=") +
            id,
        QStringLiteral("select count(*)from ns_prod where nsp_e=\"N\" and ns_situacao<>\"E\" and ln_id_e=") +
            id,
        QStringLiteral("select count(*) from ns_fab a,ns_fab_mov b where a.ns_pk=b.ns_pk and b.ns_tip=1 and "
                       "b.ns_es=\"E\"and a.ns_situacao<>\"E\"and b.ns_doc=") +
            id,
    };
    for (const QString& c : contagens)
        if (Bdfb->SelectUmValor(c).trimmed() != QLatin1String("0")) return true;
    return false;
}

bool ContasTocadas(int not_id, Moeda total) {
    TNQuery q(
        QStringLiteral("select cpr_situacao,cpr_valor,cpr_valor_pago from conta_pr where cpr_situacao<>\"C\" "
                       "and not_id=") +
        Id(not_id));
    Moeda soma;
    bool tocada = false;
    for (; !q.Eof(); q.Next()) {
        const Moeda valor = q.FieldByName(QStringLiteral("CPR_VALOR")).AsMoeda();
        soma += valor < Moeda(0) ? -valor : valor;
        if (q.FieldByName(QStringLiteral("CPR_SITUACAO")).AsString().trimmed() != QLatin1String("A") ||
            q.FieldByName(QStringLiteral("CPR_VALOR_PAGO")).AsMoeda() != Moeda(0))
            tocada = true;
    }
    return tocada || InteiroPar(soma) != InteiroPar(total);
}

QString EstornaContasCancelamento(int not_id, QChar tipo, QChar sinal, const QString& legenda) {
    // Part of the cancellation's transaction: what is read here decides what is written with it.
    TransacaoBanco t;
    Moeda total;
    {
        TNQuery q(QStringLiteral("select not_vtotal from notas where not_id=") + Id(not_id));
        if (!q.Eof()) total = q.FieldByName(QStringLiteral("NOT_VTOTAL")).AsMoeda();
    }
    if (!ContasTocadas(not_id, total)) {
        const int abertas = Bdfb->SelectUmValor(QStringLiteral("select count(*) from conta_pr where "
                                                               "cpr_situacao<>\"C\" and not_id=") +
                                                Id(not_id))
                                .toInt();
        // Every one of them, still open and unpaid as the check found them; one paid meanwhile on another
        // workstation would need the reversal instead.
        if (t.Executa(QStringLiteral("update conta_pr set cpr_situacao=\"C\" where cpr_situacao=\"A\" and "
                                     "coalesce(cpr_valor_pago,0)=0 and not_id=") +
                      Id(not_id)) != abertas)
            t.Recusa(QStringLiteral("Uma conta da nota foi alterada em outra estação ao mesmo tempo."));
        t.Confirma();
        if (abertas == 0) return {};
        return QString::number(abertas) + (tipo == u'P' ? QStringLiteral(" conta(s) a pagar cancelada(s)")
                                                        : QStringLiteral(" conta(s) a receber cancelada(s)"));
    }
    const QChar inverso = sinal == u'+' ? u'-' : u'+';
    const Moeda estorno = TruncaCentavos(total);
    InsereConta(not_id, LeNotaContas(not_id), tipo, QStringLiteral("CANCELAMENTO NF -> ") + legenda, QDate(),
                ComSinal(inverso, estorno), 1, 1);
    t.Confirma();
    return QStringLiteral("estorno de ") + FormataValorMilhar(estorno) +
           QStringLiteral(" lançado nas contas");
}

bool ContasDaNota(int not_id, int ct, Moeda total, QChar& tipo, QChar& sinal) {
    tipo = u'N';
    sinal = u'+';
    const bool gera = TCfopClass::ChecaSeGeraFinanceiro(TdmoB::Primeiro_CFOP_NF(not_id), ct, tipo, sinal);
    return gera && UsaFinanceiro != u'N' && total > Moeda(0);
}

QStringList DesfazConfirmacaoNota(int not_id, const QString& legenda) {
    TransacaoBanco t;
    QString posicao, modelo;
    int cfop = 0, ct = 0, estId = 0;
    Moeda total;
    {
        TNQuery q(QStringLiteral("select not_posicao,not_modelo,fis_cfop,not_ct,not_vtotal,est_id from notas "
                                 "where not_id=") +
                  Id(not_id));
        if (q.Eof()) return {};
        posicao = q.FieldByName(QStringLiteral("NOT_POSICAO")).AsString().trimmed();
        modelo = q.FieldByName(QStringLiteral("NOT_MODELO")).AsString().trimmed();
        cfop = q.FieldByName(QStringLiteral("FIS_CFOP")).AsInteger();
        ct = q.FieldByName(QStringLiteral("NOT_CT")).AsInteger();
        total = q.FieldByName(QStringLiteral("NOT_VTOTAL")).AsMoeda();
        estId = q.FieldByName(QStringLiteral("EST_ID")).AsInteger();
    }
    QStringList feito;
    if (posicao != NotaCodigos::PosicaoTransito) {
        if (!MovimentaEstoqueNota(not_id, true)) {
            t.Condena();
            throw AbortaSilencioso{};
        }
        const int itens =
            estId == EstoqueNota::Nenhum
                ? 0
                : Bdfb->SelectUmValor(
                          QStringLiteral("select count(*) from itemns where trim(coalesce(mat_id,''))"
                                         "<>'' and not_id=") +
                          Id(not_id))
                      .toInt();
        if (itens > 0)
            feito << QStringLiteral("estoque de ") + QString::number(itens) +
                         QStringLiteral(" item(ns) desfeito");
    }
    if (cfop >= 5000)
        TdmoB::DesistenciaNS(not_id, 0, u'E', u'S');
    else
        TdmoB::DesistenciaNS(not_id, 0, u' ', u'E');
    QChar tipo, sinal;
    if (modelo != NotaCodigos::ModeloNFCe && ContasDaNota(not_id, ct, total, tipo, sinal)) {
        const QString contas = EstornaContasCancelamento(not_id, tipo, sinal, legenda);
        if (!contas.isEmpty()) feito << contas;
    }
    t.Confirma();
    return feito;
}

QStringList ContasPagasDaNota(int not_id) {
    QStringList pagas;
    TNQuery q(
        QStringLiteral("select cpr_parcela,cpr_valor,cpr_valor_pago from conta_pr "
                       "where cpr_situacao<>\"C\" and (cpr_situacao<>\"A\" or coalesce(cpr_valor_pago,0)<>0) "
                       "and not_id=") +
        Id(not_id) + QStringLiteral(" order by cpr_parcela,cpr_id"));
    for (; !q.Eof(); q.Next())
        pagas << QStringLiteral("parcela ") +
                     q.FieldByName(QStringLiteral("CPR_PARCELA")).AsString().trimmed() +
                     QStringLiteral(" de ") +
                     FormataValorMilhar(q.FieldByName(QStringLiteral("CPR_VALOR")).AsMoeda()) +
                     QStringLiteral(" (pago ") +
                     FormataValorMilhar(q.FieldByName(QStringLiteral("CPR_VALOR_PAGO")).AsMoeda()) + u')';
    return pagas;
}

void RecriaContasNota(int not_id, QChar tipo, QChar sinal, const QString& legenda) {
    const NotaContas n = LeNotaContas(not_id);
    const std::vector<ParcelaNota> parcelas = ParcelasDaNota(not_id);
    const int quantas = int(parcelas.size());
    for (int i = 0; i < quantas; ++i)
        InsereConta(not_id, n, tipo, legenda, parcelas[i].vencimento,
                    ComSinal(sinal, TruncaCentavos(parcelas[i].valor)), i + 1, quantas);
}

} // namespace NotaS

#include "finance/baixas.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/registros_caixa.h"
#include "core/reivindica_registro.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "finance/caixas.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

namespace Baixas {

namespace {

const QString JaConfirmada = QStringLiteral("Essa baixa já foi confirmada.");

QString Valor(Moeda valor) {
    return NumeroSQL(valor.ParaDouble());
}

QChar Letra(const QString& texto) {
    const QString t = texto.trimmed();
    return t.isEmpty() ? QChar(u' ') : t.at(0);
}

Moeda Absoluto(Moeda valor) {
    return valor < Moeda() ? -valor : valor;
}

// Strictly the same sign: both positive or both negative.
bool MesmoSinal(Moeda a, Moeda b) {
    return (a > Moeda() && b > Moeda()) || (a < Moeda() && b < Moeda());
}

// "Observação:" in upper case, trimmed, as long as its column (50); false when abandoned.
bool PedeObservacao(QString& obs) {
    QString lido;
    if (!PedeTextoAte(QStringLiteral("Observação:"), 50, lido)) return false;
    obs = lido.trimmed().toUpper();
    return true;
}

// Inside the operation's transaction: the account locked and read again; refused when another
// workstation changed what the question was decided on (state, value, additions, rows, paid).
void ClamaConta(TransacaoBanco& t, int cpr_id, const ContaBaixa& lida) {
    t.Trava(QStringLiteral("update conta_pr set cpr_situacao=cpr_situacao where cpr_id=") +
            QString::number(cpr_id));
    const ContaBaixa agora = LeConta(cpr_id);
    if (!agora.existe) t.Recusa(MsgRegistroApagadoOutraEstacao);
    if (agora.situacao != lida.situacao || agora.valor != lida.valor || agora.adicionais != lida.adicionais ||
        agora.baixas != lida.baixas || agora.pago != lida.pago)
        t.Recusa(MsgContaAlterada);
}

// A row decided on the account as `lida` read it, not yet written: `valor` with letter `situacao`.
struct NovaLinha {
    int cpr_id = 0;
    ContaBaixa lida;
    Moeda valor;
    QString obs;
    QChar situacao;
};

void InsereLinha(TransacaoBanco& t, int cb_id, const NovaLinha& n) {
    t.Executa(QStringLiteral("insert into conta_pr_baixa(cb_id,cpr_id,cb_valor,cb_obs,cb_situacao,usu_id) "
                             "values(") +
              QString::number(cb_id) + u',' + QString::number(n.cpr_id) + u',' + Valor(n.valor) + u',' +
              TextoSQL(n.obs) + u',' + TextoSQL(QString(n.situacao)) + u',' + QString::number(IdUsuario) +
              u')');
}

// Registers the row; its key, 0 when nothing was written.
int Registra(const NovaLinha& n) {
    const int cb_id = Bdfb->novo_id(QStringLiteral("conta_pr_baixa"), QStringLiteral("cb_id"));
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        ClamaConta(t, n.cpr_id, n.lida);
        InsereLinha(t, cb_id, n);
    });
    return gravou ? cb_id : 0;
}

// The discounted title paid by the customer: the zero row and the account paid go together.
ResultadoCadastro QuitaDescontado(int cpr_id, const ContaBaixa& lida) {
    ResultadoCadastro r;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja informar a baixa desse título descontado?"),
                    FocoNao))
        return r;
    const int cb_id = Bdfb->novo_id(QStringLiteral("conta_pr_baixa"), QStringLiteral("cb_id"));
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        ClamaConta(t, cpr_id, lida);
        t.Executa(QStringLiteral("insert into conta_pr_baixa(cb_id,cpr_id,cb_data_bx,cb_valor,cb_obs,"
                                 "cb_situacao,usu_id) values(") +
                  QString::number(cb_id) + u',' + QString::number(cpr_id) + QStringLiteral(",") +
                  DataSQL(HojeEmpresa()) + QStringLiteral(",0,\"TITULO QUITADO PELO CLIENTE\",\"C\",") +
                  QString::number(IdUsuario) + u')');
        t.Reivindica(QStringLiteral("update CONTA_PR set cpr_situacao=\"B\" where cpr_id=") +
                         QString::number(cpr_id) + QStringLiteral(" and cpr_situacao=\"D\""),
                     MsgContaAlterada);
    });
    if (!gravou) return r;
    r.feito = Cadastro::Quitada;
    r.cb_id = cb_id;
    return r;
}

struct LinhaBaixa {
    bool existe = false;
    int cpr_id = 0;
    Moeda valor;
    QChar situacao;
};

LinhaBaixa LeLinha(int cb_id) {
    LinhaBaixa l;
    TNQuery q(QStringLiteral("select cpr_id,cb_valor,cb_situacao from conta_pr_baixa where cb_id=") +
              QString::number(cb_id));
    if (q.Eof()) return l;
    l.existe = true;
    l.cpr_id = q.FieldByName(QStringLiteral("CPR_ID")).AsInteger();
    l.valor = q.FieldByName(QStringLiteral("CB_VALOR")).AsMoeda();
    l.situacao = Letra(q.FieldByName(QStringLiteral("CB_SITUACAO")).AsString());
    return l;
}

bool Confirmavel(const LinhaBaixa& l) {
    if (!l.existe) {
        MostraMensagem(MsgRegistroApagadoOutraEstacao);
        return false;
    }
    if (l.situacao == u'C') {
        MostraMensagem(JaConfirmada);
        return false;
    }
    return true;
}

// The checks of a confirmation on `data`, before anything is written: false after the refusal.
bool ConfirmacaoAceita(const LinhaBaixa& l, const ContaBaixa& c, QDate data) {
    // A registered row does not hold the account's cancellation; money must not reach a cancelled one.
    if (c.situacao == u'C') {
        MostraMensagem(QStringLiteral("Esta conta está cancelada."));
        return false;
    }
    // Counted in cents: a fraction of a cent an older database keeps open is settled by the cents offered.
    const Moeda w = EmCentavos(l.valor), v = c.valor, p = EmCentavos(c.pago);
    const Moeda restante = EmCentavos(v + c.adicionais - c.pago) - w;
    const QString maior = QStringLiteral("Baixa maior que valor em aberto. A operação não foi confirmada.");
    const QString estorno = QStringLiteral("Estorno maior que valor pago. A operação não foi confirmada.");
    if (v > Moeda()) {
        if (restante < Moeda()) return MostraMensagem(maior), false;
        if (w < Moeda() && p < -w) return MostraMensagem(estorno), false;
    } else {
        if (restante > Moeda()) return MostraMensagem(maior), false;
        if (w > Moeda() && p > -w) return MostraMensagem(estorno), false;
    }
    if (!TdmoB::DataAposConciliacao(data)) return false;
    // Only a title's own date bounds it: without a number the date is the day the entry panel proposed.
    if (!c.titulo.isEmpty() && c.dataTitulo.isValid() && data < c.dataTitulo) {
        MostraMensagem(MsgDataAntesDoTitulo);
        return false;
    }
    return true;
}

// Confirms row `cb_id` (registered, or `nova` written here first) into box `cx_id` on `data`: the
// movement, the row and the account in one transaction. The account's new status, or a null QChar when
// nothing was stored.
QChar GravaConfirmacao(int cb_id, const LinhaBaixa& l, const ContaBaixa& c, QDate data, int cx_id,
                       const NovaLinha* nova) {
    const Moeda w = l.valor, v = c.valor, a = c.adicionais, p = c.pago;
    const QChar situacao = SituacaoConfirmada(v, a, w, p, l.situacao == u'D');
    const Moeda caixa = c.tipo == u'R' ? w : -w;
    const QString dia = DataSQL(data);
    const QString conta = QString::number(l.cpr_id);
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        // The row locked with the box: a cancellation committed while this waited on it is then read as
        // such below, not taken for a confirmation.
        // The account too: a cancellation committed meanwhile is then read below, and refused in words.
        TdmoB::Checa_Limite_Caixa(
            t, {{cx_id, caixa}},
            (nova ? QString()
                  : QStringLiteral("update conta_pr_baixa set cb_situacao=cb_situacao where cb_id=") +
                        QString::number(cb_id) + QStringLiteral("; ")) +
                QStringLiteral("update conta_pr set cpr_situacao=cpr_situacao where cpr_id=") + conta);
        if (nova) {
            // The account as the new row was decided on, then the row.
            const ContaBaixa agora = LeConta(l.cpr_id);
            if (!agora.existe) t.Recusa(MsgRegistroApagadoOutraEstacao);
            if (agora.situacao != c.situacao || agora.valor != c.valor || agora.adicionais != c.adicionais ||
                agora.baixas != c.baixas || agora.pago != c.pago)
                t.Recusa(MsgContaAlterada);
            InsereLinha(t, cb_id, *nova);
        } else {
            // Cancelled or confirmed by another workstation since it was read.
            const LinhaBaixa agora = LeLinha(cb_id);
            if (!agora.existe) t.Recusa(MsgRegistroApagadoOutraEstacao);
            if (agora.situacao == u'C') t.Recusa(JaConfirmada);
        }
        const int cxm_id = Bdfb->novo_id(QStringLiteral("caixa_mov"), QStringLiteral("cxm_id"));
        t.Executa(CAIXA_MOV_Insert(cxm_id, cx_id, u'C', QDateTime(data, QTime(0, 0)),
                                   HistoricoBaixa(w, v, c.tipo, c.pessoa, c.titulo), conta, caixa, true));
        // Both rows are claimed in the state this confirmation was decided on.
        t.Reivindica(QStringLiteral("UPDATE CONTA_PR_BAIXA SET CB_DATA_BX=") + dia +
                         QStringLiteral(", CB_SITUACAO=\"C\", CXM_ID=") + QString::number(cxm_id) +
                         QStringLiteral(",USU_ID=") + QString::number(IdUsuario) +
                         QStringLiteral(" WHERE CB_ID=") + QString::number(cb_id) +
                         QStringLiteral(" and cb_situacao is distinct from \"C\""),
                     JaConfirmada);
        t.Reivindica(QStringLiteral("update conta_pr set cpr_situacao=") + TextoSQL(QString(situacao)) +
                         QStringLiteral(",cpr_dt_baixa=") + dia +
                         QStringLiteral(",cpr_valor_pago=coalesce(cpr_valor_pago,0)+(") + Valor(w) +
                         QStringLiteral(") where cpr_id=") + conta + ContaComoLida(l.cpr_id, p, a),
                     MsgContaAlterada);
    });
    return gravou ? situacao : QChar();
}

// The new row registered, or confirmed at once when the screen says so: a confirmation refused writes
// nothing, the row included.
ResultadoCadastro GravaNova(const NovaLinha& n, const PerguntaConfirmacao& agora) {
    ResultadoCadastro r;
    const ConfirmacaoAgora escolha = agora ? agora() : ConfirmacaoAgora{};
    if (escolha.escolha == ConfirmacaoAgora::Desistiu) return r;
    if (escolha.escolha == ConfirmacaoAgora::Depois) {
        r.cb_id = Registra(n);
        if (r.cb_id != 0) r.feito = Cadastro::Registrada;
        return r;
    }
    const LinhaBaixa l{true, n.cpr_id, n.valor, n.situacao};
    if (!ConfirmacaoAceita(l, n.lida, escolha.data)) return r;
    const int cb_id = Bdfb->novo_id(QStringLiteral("conta_pr_baixa"), QStringLiteral("cb_id"));
    r.situacao = GravaConfirmacao(cb_id, l, n.lida, escolha.data, escolha.cx_id, &n);
    if (r.situacao.isNull()) return r;
    r.feito = Cadastro::Confirmada;
    r.cb_id = cb_id;
    return r;
}

} // namespace

ContaBaixa LeConta(int cpr_id) {
    ContaBaixa c;
    const QString id = QString::number(cpr_id);
    {
        TNQuery q(QStringLiteral("select a.cpr_tipo,a.cpr_situacao,a.cpr_valor,a.cpr_valor_pago,a.p_id,"
                                 "p.p_nome,a.cpr_num_titulo,a.not_dt from conta_pr a left join cliente p on "
                                 "p.p_id=a.p_id where a.cpr_id=") +
                  id);
        if (q.Eof()) return c;
        c.existe = true;
        c.tipo = Letra(q.FieldByName(QStringLiteral("CPR_TIPO")).AsString());
        c.situacao = Letra(q.FieldByName(QStringLiteral("CPR_SITUACAO")).AsString());
        c.valor = q.FieldByName(QStringLiteral("CPR_VALOR")).AsMoeda();
        c.pago = q.FieldByName(QStringLiteral("CPR_VALOR_PAGO")).AsMoeda();
        if (!q.FieldByName(QStringLiteral("P_ID")).IsNull())
            c.pessoa = q.FieldByName(QStringLiteral("P_ID")).AsString().trimmed() + QStringLiteral(" - ") +
                       q.FieldByName(QStringLiteral("P_NOME")).AsString().trimmed();
        c.titulo = q.FieldByName(QStringLiteral("CPR_NUM_TITULO")).AsString().trimmed();
        if (!q.FieldByName(QStringLiteral("NOT_DT")).IsNull())
            c.dataTitulo = q.FieldByName(QStringLiteral("NOT_DT")).AsDate();
    }
    {
        TNQuery q(QStringLiteral("select sum(cad_valor) from conta_pr_ad where cpr_id=") + id);
        if (!q.Eof()) c.adicionais = q.Fields(0).AsMoeda();
    }
    {
        TNQuery q(QStringLiteral("select sum(cb_valor) from conta_pr_baixa where cpr_id=") + id);
        if (!q.Eof()) c.baixas = q.Fields(0).AsMoeda();
    }
    return c;
}

ResultadoCadastro CadastraBaixa(int cpr_id, const PerguntaConfirmacao& agora) {
    ResultadoCadastro r;
    const ContaBaixa c = LeConta(cpr_id);
    if (!c.existe) return r;
    if (c.situacao == u'D') return QuitaDescontado(cpr_id, c);
    if (c.situacao != u'A' && c.situacao != u'P') {
        MostraMensagem(
            QStringLiteral("Para cadastramento de baixa, a conta deve está em aberto ou parcial."));
        return r;
    }
    const Moeda aberto = EmCentavos(c.valor + c.adicionais - c.baixas);
    Moeda v;
    if (!PedeCentavos(v, QStringLiteral("Digite o Valor:"), QStringLiteral("Valor Inválido."), u'F',
                      aberto.ParaDouble()))
        return r;
    if (v == Moeda() || (c.valor > Moeda() && v < Moeda()) || (c.valor < Moeda() && v > Moeda())) {
        MostraMensagem(QStringLiteral("Valor Inválido."));
        return r;
    }
    if (Absoluto(v) > Absoluto(aberto)) {
        MostraMensagem(QStringLiteral("Valor superior ao que está em aberto."));
        return r;
    }
    if (Absoluto(v) < Absoluto(aberto) &&
        !PerguntaSN(QStringLiteral("Tem certeza que deseja fazer uma baixa parcial dessa conta?"), FocoNao))
        return r;
    QString obs;
    if (!PedeObservacao(obs)) return r;
    return GravaNova({cpr_id, c, v, obs, u'A'}, agora);
}

ResultadoCadastro DescontaTitulo(int cpr_id, const PerguntaConfirmacao& agora) {
    const ContaBaixa c = LeConta(cpr_id);
    // Only receivables of a value that is not negative can be discounted; otherwise the button rests.
    if (!c.existe || c.tipo != u'R' || c.valor < Moeda()) return {};
    if (c.situacao != u'A') {
        MostraMensagem(QStringLiteral("Para descontar o título, a conta deve está em aberto."));
        return {};
    }
    if (c.baixas != Moeda()) {
        MostraMensagem(
            QStringLiteral("Esse título não pode ser descontado porque existe alguma baixa cadastrada."));
        return {};
    }
    const Moeda total = EmCentavos(c.valor + c.adicionais);
    if (total == Moeda()) {
        MostraMensagem(QStringLiteral("Essa conta não tem valor em aberto."));
        return {};
    }
    QString obs;
    if (!PedeObservacao(obs)) return {};
    return GravaNova({cpr_id, c, total, obs, u'D'}, agora);
}

ResultadoCadastro CadastraEstorno(int cpr_id, const PerguntaConfirmacao& agora) {
    const ContaBaixa c = LeConta(cpr_id);
    if (!c.existe) return {};
    if (c.situacao != u'P' && c.situacao != u'B' && c.situacao != u'D') {
        MostraMensagem(QStringLiteral(
            "Para cadastramento de estorno, a conta deve está em parcial, baixada ou descontada."));
        return {};
    }
    Moeda digitado;
    const Moeda pago = EmCentavos(c.pago);
    if (!PedeCentavos(digitado, QStringLiteral("Digite o Valor:"), QStringLiteral("Valor Inválido."), u'F',
                      pago.ParaDouble()))
        return {};
    const Moeda r = -digitado;
    if (r == Moeda() || (c.valor > Moeda() && r > Moeda()) || (c.valor < Moeda() && r < Moeda())) {
        MostraMensagem(QStringLiteral("Valor Inválido."));
        return {};
    }
    if (Absoluto(r) > Absoluto(pago)) {
        MostraMensagem(QStringLiteral("Valor superior ao que foi baixado."));
        return {};
    }
    if (Absoluto(r) < Absoluto(pago) &&
        !PerguntaSN(QStringLiteral("Tem certeza que deseja fazer um estorno parcial dessa conta?"), FocoNao))
        return {};
    QString obs;
    if (!PedeObservacao(obs)) return {};
    return GravaNova({cpr_id, c, r, obs, u'A'}, agora);
}

bool PodeConfirmar(int cb_id) {
    return Confirmavel(LeLinha(cb_id));
}

QString HistoricoBaixa(Moeda w, Moeda valorConta, QChar tipo, const QString& pessoa, const QString& titulo) {
    const QString inicio =
        (MesmoSinal(w, valorConta) ? QStringLiteral("Baixa ") : QStringLiteral("Estorno ")) +
        (tipo == u'R' ? QStringLiteral("CRec. ") : QStringLiteral("CPag. "));
    const QString fim = QStringLiteral(" NF ") + titulo.trimmed();
    // the name gives way, never the title's number (at most 20, so it always fits)
    const int nome = std::clamp(50 - int(inicio.size() + fim.size()), 0, 25);
    return (inicio + DescricaoColuna(pessoa, nome) + fim).trimmed();
}

Moeda EmCentavos(Moeda valor) {
    return Arredonda(valor);
}

QChar SituacaoConfirmada(Moeda v, Moeda a, Moeda w, Moeda p, bool desconto) {
    const Moeda restante = EmCentavos(v + a - p) - EmCentavos(w);
    if (restante == Moeda()) return desconto ? u'D' : u'B';
    const Moeda pago = w + p;
    return ((v > Moeda() && pago > Moeda()) || (v < Moeda() && pago < Moeda())) ? u'P' : u'A';
}

QChar Confirma(int cb_id, QDate data, int cx_id) {
    // Read again, once: another workstation may have confirmed or cancelled the row since the grid was
    // filled.
    const LinhaBaixa l = LeLinha(cb_id);
    if (!Confirmavel(l)) return {};
    const ContaBaixa c = LeConta(l.cpr_id);
    if (!c.existe || !ConfirmacaoAceita(l, c, data)) return {};
    return GravaConfirmacao(cb_id, l, c, data, cx_id, nullptr);
}

QString ContaComoLida(int cpr_id, Moeda pago, Moeda adicionais) {
    const QString conta = QString::number(cpr_id);
    return QStringLiteral(" and cpr_situacao is distinct from \"C\" and coalesce(cpr_valor_pago,0)=") +
           Valor(pago) +
           QStringLiteral(" and coalesce((select sum(cad_valor)from conta_pr_ad where cpr_id=") + conta +
           QStringLiteral("),0)=") + Valor(adicionais);
}

bool CancelaBaixa(int cb_id) {
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja cancelar a baixa cadastrada?"), FocoNao))
        return false;
    const LinhaBaixa l = LeLinha(cb_id);
    if (!l.existe) {
        MostraMensagem(MsgRegistroApagadoOutraEstacao);
        return false;
    }
    if (l.situacao == u'C') {
        MostraMensagem(MsgBaixaConfirmadaNaoCancela);
        return false;
    }
    // Another workstation may be confirming the row right now: it is waited for (and, committed, read),
    // and only a row still registered goes.
    return EmTransacao([&](TransacaoBanco& t) {
        if (t.Trava(QStringLiteral("update conta_pr_baixa set cb_situacao=cb_situacao where cb_id=") +
                    QString::number(cb_id)) == 0)
            t.Recusa(MsgRegistroApagadoOutraEstacao);
        t.Reivindica(QStringLiteral("delete from conta_pr_baixa where cb_id=") + QString::number(cb_id) +
                         QStringLiteral(" and cb_situacao is distinct from \"C\""),
                     MsgBaixaConfirmadaNaoCancela);
    });
}

bool ApagaEstornado(int cb_id) {
    // The row as it was when asked about: changed or deleted on another workstation meanwhile, it stays.
    const RegistroLido lido(QStringLiteral("conta_pr_baixa"), QStringLiteral("cb_id"),
                            QString::number(cb_id));
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar o registro estornado selecionado?"),
                    FocoNao))
        return false;
    return ReivindicaRegistroLido(lido, QStringLiteral("delete from conta_pr_baixa"));
}

} // namespace Baixas

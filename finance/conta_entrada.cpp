#include "finance/conta_entrada.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/frmpedevalor.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "finance/baixas.h"
#include "shell/autorizacao_administrador.h"

namespace ContaEntrada {

namespace {

QString Nulo(int id) {
    return id > 0 ? QString::number(id) : QStringLiteral("null");
}

QString Valor(Moeda valor) {
    return NumeroSQL(valor.ParaDouble());
}

// The row whose text column holds `codigo`; 0 for none. A code kept by several rows names none of them: -1
// after a message naming each (`nome` is the row's description column), never the first of them.
int ChaveDoCodigo(const QString& tabela, const QString& chave, const QString& coluna, const QString& codigo,
                  const QString& nome, const QString& oque) {
    if (codigo.trimmed().isEmpty()) return 0;
    TNQuery q(QStringLiteral("select ") + chave + u',' + nome + QStringLiteral(" from ") + tabela +
              QStringLiteral(" where ") + CampoIgualTexto(coluna, codigo.trimmed()) +
              QStringLiteral(" order by ") + chave);
    QList<int> ids;
    QStringList linhas;
    for (; !q.Eof(); q.Next()) {
        ids << q.Fields(0).AsInteger();
        linhas << q.Fields(1).AsString().trimmed();
    }
    if (ids.size() <= 1) return ids.value(0);
    MostraMensagem(QStringLiteral("Há mais de ") + oque + QStringLiteral(" com o código ") +
                   codigo.trimmed() + QStringLiteral(":\r") + linhas.join(u'\r') +
                   QStringLiteral("\r\rCorrija o cadastro antes de gravar a conta."));
    return -1;
}

// The checks both modes share: history, person question. False when the entry stops.
bool ConfereComum(const Entrada& e, Resultado& r) {
    if (e.historico.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Histórico obrigatório."));
        r.foco = Foco::Historico;
        return false;
    }
    if (e.pessoa == 0 &&
        !PerguntaSN(QStringLiteral("Tem certeza que deseja inserir essa conta sem definir a pessoa?"),
                    FocoNao))
        return false;
    return true;
}

QString Titulo(const Entrada& e) {
    return e.titulo.trimmed().left(20);
}

struct Conta {
    bool existe = false;
    QChar situacao;
    Moeda valor, pago;
    int notaId = 0;
};

Conta LeConta(int cpr_id) {
    Conta c;
    TNQuery q(
        QStringLiteral("select cpr_situacao,cpr_valor,cpr_valor_pago,not_id from conta_pr where cpr_id=") +
        QString::number(cpr_id));
    if (q.Eof()) return c;
    c.existe = true;
    const QString letra = q.FieldByName(QStringLiteral("CPR_SITUACAO")).AsString().trimmed();
    c.situacao = letra.isEmpty() ? QChar(u' ') : letra.at(0);
    c.valor = q.FieldByName(QStringLiteral("CPR_VALOR")).AsMoeda();
    c.pago = q.FieldByName(QStringLiteral("CPR_VALOR_PAGO")).AsMoeda();
    c.notaId = q.FieldByName(QStringLiteral("NOT_ID")).AsInteger();
    return c;
}

// Inside an operation's transaction: the account locked and read again, so that a write-off or a
// cancellation another workstation committed meanwhile is seen.
Conta TravaConta(TransacaoBanco& t, int cpr_id) {
    t.Trava(QStringLiteral("update conta_pr set cpr_situacao=cpr_situacao where cpr_id=") +
            QString::number(cpr_id));
    const Conta agora = LeConta(cpr_id);
    if (!agora.existe) t.Recusa(MsgRegistroApagadoOutraEstacao);
    return agora;
}

// A prompt's text in upper case, blank-padded or cut to `largura`; false when abandoned or blank.
bool PedeTextoFixo(const QString& titulo, int largura, QString& texto) {
    QString lido;
    if (!PedeTexto(titulo, lido) || lido.trimmed().isEmpty()) return false;
    texto = DescricaoColuna(lido.toUpper(), largura);
    return true;
}

} // namespace

bool LeValor(const QString& texto, Moeda& valor) {
    return LeCentavosDigitados(texto, valor);
}

QString TextoValor(Moeda valor) {
    QString t = valor.Texto(4);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    t.replace(u'.', u',');
    return t;
}

QList<Parcela> DivideParcelas(Moeda total, int n, QDate vencimento, int intervalo) {
    n = std::clamp(n, 1, MaxParcelas);
    // Each instalment is a sum of money, whole cents: total / n cut to the cent (100 in 3 is 33,33); a
    // title of 33,3334 can be neither billed nor paid, and its fraction would stay open forever.
    constexpr std::int64_t Centavo = Moeda::Escala / 100;
    const Moeda cada = Moeda::DeBruto(total.Bruto() / n / Centavo * Centavo);
    QList<Parcela> parcelas;
    for (int k = 0; k < n; ++k)
        parcelas.append({vencimento.addDays(qint64(intervalo) * k), cada});
    // The cents the division leaves over go to the first, so the instalments add up to the total exactly.
    parcelas.first().valor += total - cada * Moeda(n);
    return parcelas;
}

QChar SituacaoNova(const Entrada& e) {
    return e.previsao ? u'V' : u'A';
}

namespace {

// The cost centre's and the accounting account's keys from the codes typed; false after telling a code that
// names no row or several.
bool ChavesDaEntrada(const Entrada& e, int& cc_id, int& spe_id) {
    cc_id = ChaveDoCodigo(QStringLiteral("centro_custo"), QStringLiteral("cc_id"), QStringLiteral("cc_cod"),
                          e.centroCusto, QStringLiteral("cc_nome"), QStringLiteral("um centro de custo"));
    if (cc_id < 0) return false;
    spe_id = ChaveDoCodigo(QStringLiteral("sped_0500"), QStringLiteral("spe_id"), QStringLiteral("cod_cta"),
                           e.contaContabil, QStringLiteral("nome_cta"), QStringLiteral("uma conta contábil"));
    return spe_id >= 0;
}

} // namespace

Resultado Insere(const Entrada& e) {
    Resultado r;
    if (!ConfereComum(e, r)) return r;
    int cc_id = 0, spe_id = 0;
    if (!ChavesDaEntrada(e, cc_id, spe_id)) return r;
    Moeda total;
    const QString invalido = QStringLiteral("Valor Inválido.");
    if (!LeValor(e.valor, total)) {
        // A fraction of a cent is told in words; anything else that is not a number is no value.
        MostraMensagem(MotivoCentavosRecusados(e.valor, invalido));
        r.foco = Foco::Valor;
        return r;
    }
    if (total == Moeda()) {
        MostraMensagem(invalido);
        r.foco = Foco::Valor;
        return r;
    }
    if (total < Moeda() &&
        !PerguntaSN(QStringLiteral("Tem certeza que deseja inserir essa conta com valor negativo?"),
                    FocoNao)) {
        r.foco = Foco::Valor;
        return r;
    }
    const int n = std::clamp(e.nparcelas, 1, MaxParcelas);
    QList<Moeda> valores;
    Moeda soma;
    for (int k = 1; k <= n; ++k) {
        Moeda v = total;
        if (n > 1) {
            const QString texto = k - 1 < e.valores.size() ? e.valores.at(k - 1) : QString();
            if (!LeValor(texto, v)) {
                MostraMensagem(
                    MotivoCentavosRecusados(texto, QStringLiteral("'%1' não é um valor válido").arg(texto)));
                r.foco = Foco::Parcela;
                r.parcela = k;
                return r;
            }
        }
        if (v == Moeda()) {
            MostraMensagem(QStringLiteral("Valor da parcela ") + QString::number(k) +
                           QStringLiteral(" inválido."));
            r.foco = Foco::Parcela;
            r.parcela = k;
            return r;
        }
        valores << v;
        soma += v;
    }
    if (soma != total) {
        MostraMensagem(QStringLiteral("A soma das parcelas, que é igual a ") + TextoValor(soma) +
                       QStringLiteral(", não confere com o valor total informado."));
        r.foco = Foco::Parcela;
        return r;
    }
    const int chave = Bdfb->novo_id(QStringLiteral("CONTA_PR"), QStringLiteral("CPR_ID"));
    QStringList lote;
    for (int k = 1; k <= n; ++k) {
        const QDate vence = n == 1 || k - 1 >= e.vencimentos.size() ? e.vencimento : e.vencimentos.at(k - 1);
        lote << QStringLiteral("insert into conta_pr (cpr_id,cpr_tipo,cpr_dh_lanc,usu_id_lanc,p_id,"
                               "cpr_vencimento,cpr_valor,cpr_acres_desc,cpr_valor_pago,cpr_situacao,"
                               "cpr_num_titulo,not_dt,cc_id,cpr_parcela,cpr_nparcelas,spe_id_sped_0500,"
                               "cpr_historico) values (") +
                    // The first instalment takes the key drawn above, the one the caller is given.
                    (k == 1 ? QString::number(chave)
                            : SQLProximoId(QStringLiteral("CONTA_PR"), QStringLiteral("CPR_ID"))) +
                    u',' + TextoSQL(QString(e.pr)) + QStringLiteral(",") + DataSQL(HojeEmpresa()) +
                    QStringLiteral(",") + QString::number(IdUsuario) + u',' + Nulo(e.pessoa) + u',' +
                    DataSQL(vence) + u',' + Valor(valores.at(k - 1)) + QStringLiteral(",0,0,") +
                    TextoSQL(QString(SituacaoNova(e))) + u',' + TextoSQL(Titulo(e)) + u',' +
                    DataSQL(e.dataTitulo) + u',' + Nulo(cc_id) + u',' + QString::number(k) + u',' +
                    QString::number(n) + u',' + Nulo(spe_id) + u',' + TextoSQL(e.historico.left(80)) + u')';
    }
    if (!Bdfb->ExecSQLList(lote)) return r;
    r.gravado = true;
    r.id = chave;
    return r;
}

Resultado Altera(int cpr_id, const Entrada& e) {
    Resultado r;
    if (!ConfereComum(e, r)) return r;
    int cc_id = 0, spe_id = 0;
    if (!ChavesDaEntrada(e, cc_id, spe_id)) return r;
    // Only an account that is not cancelled is changed, as the list offered it.
    r.gravado = EmTransacao([&](TransacaoBanco& t) {
        if (TravaConta(t, cpr_id).situacao == u'C') t.Recusa(MsgContaCancelada);
        t.Reivindica(QStringLiteral("update conta_pr set usu_id_lanc=") + QString::number(IdUsuario) +
                         QStringLiteral(",p_id=") + Nulo(e.pessoa) + QStringLiteral(",cpr_historico=") +
                         TextoSQL(e.historico.trimmed().left(80)) + QStringLiteral(",cpr_vencimento=") +
                         DataSQL(e.vencimento) + QStringLiteral(",cpr_num_titulo=") + TextoSQL(Titulo(e)) +
                         QStringLiteral(",not_dt=") + DataSQL(e.dataTitulo) + QStringLiteral(",cc_id=") +
                         Nulo(cc_id) + QStringLiteral(",spe_id_sped_0500=") + Nulo(spe_id) +
                         QStringLiteral(" where cpr_id=") + QString::number(cpr_id) +
                         QStringLiteral(" and cpr_situacao is distinct from \"C\""),
                     MsgContaCancelada);
    });
    if (!r.gravado) return r;
    r.id = cpr_id;
    return r;
}

QChar CancelaOuDescancela(int cpr_id) {
    const Conta c = LeConta(cpr_id);
    if (!c.existe) return {};
    const bool cancelada = c.situacao == u'C';
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja ") +
                        (cancelada ? QStringLiteral("descancelar") : QStringLiteral("cancelar")) +
                        QStringLiteral(" o registro selecionado?"),
                    FocoNao))
        return {};
    const QString notaCancelada =
        c.notaId > 0 ? Bdfb->SelectUmValor(QStringLiteral("select not_dh_c from notas where not_id=") +
                                           QString::number(c.notaId))
                     : QString();
    const QString id = QString::number(cpr_id);
    if (!cancelada) {
        if (c.pago != Moeda()) {
            MostraMensagem(QStringLiteral(
                "Essa conta não pode ser cancelar porque já foi paga e influenciou no caixa."));
            return {};
        }
        if (c.notaId > 0 && notaCancelada.isEmpty()) {
            MostraMensagem(QStringLiteral(
                "Essa conta não deve ser cancelada porque a nota fiscal vinculada a ela está válida."));
            if (!PerguntaSN(QStringLiteral("Mesmo assim deseja cancelar o registro selecionado?"), FocoNao))
                return {};
        }
        QString obs;
        if (!PedeTextoFixo(QStringLiteral("Digite a observação do cancelamento:"), 30, obs)) return {};
        // Claimed unpaid and as read: a write-off confirmed meanwhile keeps the account, its money is in
        // the box.
        const bool cancelou = EmTransacao([&](TransacaoBanco& t) {
            const Conta agora = TravaConta(t, cpr_id);
            if (agora.pago != Moeda()) t.Recusa(MsgContaPaga);
            if (agora.situacao != c.situacao) t.Recusa(Baixas::MsgContaAlterada);
            t.Reivindica(QStringLiteral("update conta_pr set cpr_obs_canc=") + TextoSQL(obs) +
                             QStringLiteral(",cpr_situacao=\"C\",cpr_dh_canc=") + DataSQL(HojeEmpresa()) +
                             QStringLiteral(",usu_id_canc=") + QString::number(IdUsuario) +
                             QStringLiteral(" where cpr_id=") + id + QStringLiteral(" and cpr_situacao=") +
                             TextoSQL(QString(c.situacao)) +
                             QStringLiteral(" and coalesce(cpr_valor_pago,0)=0"),
                         MsgContaPaga);
        });
        return cancelou ? QChar(u'C') : QChar();
    }
    // Recorded by the account's write.
    std::optional<Autorizacao> autorizacao;
    if (c.notaId > 0 && !notaCancelada.isEmpty()) {
        MostraMensagem(QStringLiteral(
            "Essa conta não pode ser descancelada porque a nota fiscal vinculada a ela está cancelada."));
        autorizacao = PedeAutorizacao(OperacaoGuardada::DescancelarContaDeNotaCancelada,
                                      QStringLiteral("Conta CPR_ID ") + id);
        if (!autorizacao) return {};
    }
    // Only while still cancelled: un-cancelled and written off meanwhile, its status stays.
    const bool descancelou = EmTransacao([&](TransacaoBanco& t) {
        if (TravaConta(t, cpr_id).situacao != u'C') t.Recusa(Baixas::MsgContaAlterada);
        t.Reivindica(
            QStringLiteral("update conta_pr set cpr_obs_canc=null,cpr_situacao=\"A\",cpr_dh_canc=null,"
                           "usu_id_canc=null WHERE cpr_id=") +
                id + QStringLiteral(" and cpr_situacao=\"C\""),
            Baixas::MsgContaAlterada);
    });
    return descancelou ? QChar(u'A') : QChar();
}

QChar SituacaoPeloRestante(Moeda restante, Moeda pago) {
    if (restante == Moeda()) return u'B';
    // A negative account is paid in negative values: anything paid, whatever its sign, is partial.
    return pago == Moeda() ? u'A' : u'P';
}

QChar InsereAcrescimoDesconto(int cpr_id, bool desconto) {
    const Conta c = LeConta(cpr_id);
    if (!c.existe) return {};
    if (c.situacao == u'C') {
        MostraMensagem(QStringLiteral("Esta conta está cancelada."));
        return {};
    }
    if (c.situacao == u'D') {
        MostraMensagem(QStringLiteral("Esta conta está descontada."));
        return {};
    }
    Moeda v;
    if (!PedeCentavos(v, QStringLiteral("Digite o Valor:"), QStringLiteral("Valor Inválido."), u'F', 0))
        return {};
    if ((c.valor > Moeda() && v <= Moeda()) || (c.valor < Moeda() && v >= Moeda())) {
        MostraMensagem(QStringLiteral("Valor Inválido."));
        return {};
    }
    const Moeda w = desconto ? -v : v;
    QString descricao;
    if (!PedeTextoFixo(QStringLiteral("Digite a Descrição:"), 50, descricao)) return {};
    const QString id = QString::number(cpr_id);
    Moeda soma;
    {
        TNQuery q(QStringLiteral("select sum(cad_valor) from conta_pr_ad where cpr_id=") + id);
        if (!q.Eof()) soma = q.Fields(0).AsMoeda();
    }
    // In cents: an older account's fraction of a cent is closed by a discount of what is offered open.
    const Moeda restante = Baixas::EmCentavos(c.valor + soma - c.pago) + w;
    if ((c.valor > Moeda() && restante < Moeda()) || (c.valor < Moeda() && restante > Moeda())) {
        MostraMensagem(QStringLiteral("O limite mínimo foi excedido. O registro não foi inserido"));
        return {};
    }
    const QChar situacao = SituacaoPeloRestante(restante, c.pago);
    // The row and the account's running sum go together, or the sum would drift from its rows; the
    // account is claimed as read, so two additions at once can't both pass the limit.
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        t.Reivindica(QStringLiteral("update conta_pr set cpr_situacao=") + TextoSQL(QString(situacao)) +
                         QStringLiteral(",cpr_acres_desc=coalesce(cpr_acres_desc,0)+(") + Valor(w) +
                         QStringLiteral(") where cpr_id=") + id + Baixas::ContaComoLida(cpr_id, c.pago, soma),
                     Baixas::MsgContaAlterada);
        t.Executa(QStringLiteral(
                      "INSERT INTO CONTA_PR_AD (CPR_ID, CAD_DT, CAD_DESCRICAO, CAD_VALOR, USU_ID) VALUES (") +
                  id + QStringLiteral(",") + DataSQL(HojeEmpresa()) + QStringLiteral(",") +
                  TextoSQL(descricao) + u',' + Valor(w) + u',' + QString::number(IdUsuario) + u')');
    });
    return gravou ? situacao : QChar();
}

} // namespace ContaEntrada

#include "stock/movimenta_estoque.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/reivindica_registro.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "shell/marcainstancia.h"
#include "stock/dmob_estoque.h"

#include <QRegularExpression>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// A read of one number; 0 when empty, failed or not a number.
Moeda LeValor(const QString& sql) {
    if (!Bdfb) return {};
    Moeda valor;
    return Moeda::DeTexto(Bdfb->SelectUmValor(sql), valor) ? valor : Moeda();
}

// Exact decimal text of a value held at `escala` decimals in `bruto`, trailing zeros dropped.
QString TextoExato(__int128 bruto, int escala) {
    const bool negativo = bruto < 0;
    if (negativo) bruto = -bruto;
    __int128 divisor = 1;
    for (int i = 0; i < escala; ++i)
        divisor *= 10;
    const auto inteira = static_cast<unsigned long long>(bruto / divisor);
    QString fracao =
        QString::number(static_cast<unsigned long long>(bruto % divisor)).rightJustified(escala, u'0');
    while (fracao.endsWith(u'0'))
        fracao.chop(1);
    QString texto = QString::number(inteira);
    if (!fracao.isEmpty()) texto += u'.' + fracao;
    return negativo && texto != u"0" ? u'-' + texto : texto;
}

// The ledger's values are products of two four-decimal figures, written whole rather than rounded.
QString ProdutoSQL(Moeda a, Moeda b) {
    return TextoExato(static_cast<__int128>(a.Bruto()) * b.Bruto(), 8);
}

// Cost as the user reads it: no trailing zeros, a decimal comma.
QString TextoCusto(Moeda valor) {
    QString texto = TextoExato(valor.Bruto(), 4);
    texto.replace(u'.', u',');
    return texto;
}

// The short pause after a movement comes once per operation, after its commit: never while the
// operation's balance rows are locked.
void PausaAposConfirmar(TransacaoBanco& t) {
    static std::weak_ptr<int> marcada; // alive while the pending pause's operation is open
    if (!marcada.expired()) return;
    auto marca = std::make_shared<int>();
    marcada = marca;
    t.AposConfirmar([marca] { Espera(Moeda::DeBruto(1000)); });
}

// The caller's back-link names are the program's own; anything else must never reach the statement.
bool NomeSQL(const QString& nome) {
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return identificador.match(nome).hasMatch();
}

QString ChaveSQL(const QString& valor) {
    bool ok = false;
    const qlonglong numero = valor.trimmed().toLongLong(&ok);
    return ok ? QString::number(numero) : TextoSQL(valor);
}

QString DataDoMovimento(const QString& dataForcada) {
    if (dataForcada.trimmed().isEmpty()) return DataHoraSQL(AgoraEmpresa());
    const QDate data = QDate::fromString(dataForcada.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        throw ErroConversao(u'"' + dataForcada.trimmed() + QStringLiteral("\" não é uma data válida."));
    return DataSQL(data);
}

// The average cost after the movement and the unit value of its ledger row.
struct Custeio {
    Moeda novoCusto; // N
    Moeda unitario;  // U
    bool custeado = false;
};

Custeio CalculaCusteio(bool customedio, int est_id, Moeda quant, Moeda pr, Moeda custo, Moeda total) {
    Custeio c{custo, custo, false};
    if (!customedio || est_id == TdmoB::EstoqueAtivoFixo || quant < Moeda(0)) return c;
    c.custeado = true;
    if (total + quant == Moeda(0)) {
        c.unitario = pr;
    } else if (custo > Moeda(0) && pr > Moeda(0)) {
        c.novoCusto = CustoMedioApos(custo, total, pr, quant);
        c.unitario = pr;
    } else if (pr > Moeda(0)) {
        c.novoCusto = pr;
        c.unitario = pr;
    }
    return c;
}

[[noreturn]] void ParaPeloEstoqueProibido() {
    MostraMensagem(QStringLiteral("Erro estoque 10. Ativo."));
    ApagaMarcaInstancia();
    if (Bdfb) Bdfb->EncerraPrograma(TdmoB::CodigoSaidaEstoqueProibido);
    throw AbortaSilencioso{};
}

// Place 1 after the movement: a positive balance reactivates the product.
void ReativaNormal(int chave) {
    if (Bdfb->Select_Campo(QStringLiteral("mat_ativo"), QStringLiteral("materiais"), QStringLiteral("mat_pk"),
                           chave) == u"N" &&
        TdmoB::SaldoEstoque(chave, TdmoB::EstoqueNormal) > Moeda(0))
        Bdfb->ExecSQL(QStringLiteral("update materiais set mat_ativo=\"S\" where mat_pk=") +
                      QString::number(chave) + QStringLiteral(" and mat_ativo=\"N\""));
}

// An entry into place 1 needs a valid cost; asked once the movement is committed, so that no row
// stays locked while the user answers.
void ConfereCustoNormal(const QString& codigo, int chave) {
    const Moeda custo = TdmoB::MAT_PRCOM(codigo);
    if (custo > Moeda(0)) return;
    MostraMensagem(QStringLiteral("O custo do ítem \"") + codigo + QStringLiteral(" - ") +
                   TdmoB::MATDESCRICAO(codigo) + QStringLiteral("\" está igual a \"") + TextoCusto(custo) +
                   QStringLiteral("\" e esse valor é inválido."));
    Moeda novo;
    if (!PedeValor(novo,
                   QStringLiteral("Informe o novo custo unitário para o ítem \"") + codigo +
                       QStringLiteral("\"."),
                   QStringLiteral("Valor Inválido"), u'F', 0))
        return;
    if (novo <= Moeda(0)) {
        MostraMensagem(QStringLiteral("Valor Inválido."));
        return;
    }
    // Only while still invalid: a cost another workstation gave it meanwhile is not written over.
    ReivindicaRegistro(QStringLiteral("UPDATE Materiais SET mat_prcom=") + novo.Texto(4) +
                           QStringLiteral(" WHERE MAT_pk=") + QString::number(chave) +
                           QStringLiteral(" and (mat_prcom is null or mat_prcom<=0)"),
                       QStringLiteral("O custo do ítem \"") + codigo +
                           QStringLiteral("\" foi informado em outra estação. Nada foi gravado."));
}

// The product's ledger rows `onde` (a where clause of fluxo_novo) carry `quant` of place `est_id` more in
// their running balances: the place's, and, outside the fixed assets, the total with its value. Each row
// keeps its own average cost; one whose total was zero takes `custoMedio`, an SQL value of the average
// after the row that brought the quantity.
void CarregaNosSaldos(TransacaoBanco& t, const QString& onde, int est_id, Moeda quant,
                      const QString& custoMedio) {
    const QString mais = (quant >= Moeda(0) ? QStringLiteral("+") : QString()) + quant.Texto(4);
    t.Executa(QStringLiteral("update fluxo_novo set flu_saldo_est=flu_saldo_est") + mais + onde +
              QStringLiteral(" and est_id=") + QString::number(est_id));
    if (est_id == TdmoB::EstoqueAtivoFixo) return;
    t.Executa(QStringLiteral("update fluxo_novo set flu_saldo_tot=flu_saldo_tot") + mais +
              QStringLiteral(",flu_custo_tot=iif(flu_saldo_tot=0,") + quant.Texto(4) + u'*' + custoMedio +
              QStringLiteral(",flu_custo_tot/flu_saldo_tot*(flu_saldo_tot") + mais + QStringLiteral("))") +
              onde);
}

} // namespace

Moeda CustoMedioApos(Moeda custo, Moeda total, Moeda pr, Moeda quant) {
    // A negative balance weighed in would push the average away from any price paid, even below 0.
    if (total <= Moeda(0)) return pr;
    const __int128 numerador = static_cast<__int128>(custo.Bruto()) * total.Bruto() +
                               static_cast<__int128>(pr.Bruto()) * quant.Bruto();
    const __int128 divisor = (total + quant).Bruto();
    if (divisor == 0) throw std::domain_error("custo médio sobre saldo zero");
    __int128 quociente = numerador / divisor;
    const __int128 resto = numerador % divisor;
    const __int128 restoAbs = resto < 0 ? -resto : resto;
    const __int128 divisorAbs = divisor < 0 ? -divisor : divisor;
    if (2 * restoAbs >= divisorAbs) quociente += ((numerador < 0) != (divisor < 0)) ? -1 : 1;
    return Moeda::DeBruto(static_cast<std::int64_t>(quociente));
}

namespace TdmoB {

bool Movimenta_Estoque(TransacaoBanco& t, int est_id, const QString& mat_id, Moeda quant, Moeda pr,
                       bool customedio, int flu_tipo, int ndoc, int ndoc_num, int p_id,
                       const QString& tab_flu_id, const QString& cam_flu_id, const QString& pk_cam_flu_id,
                       const QString& pk_val_flu_id, const QString& dataForcada) {
    if (quant == Moeda(0) || est_id == EstoqueNenhum) return true;
    if (ndoc == 0 && flu_tipo != FluxoTransferenciaInterna) return true;
    if (est_id == EstoqueTerceiros && InterruptorEmpresa(InterruptorTerceirosNoNormal, CNPJEmpresa))
        est_id = EstoqueNormal;
    if (est_id == EstoqueProibido) ParaPeloEstoqueProibido();
    if (!tab_flu_id.isEmpty() && !(NomeSQL(tab_flu_id) && NomeSQL(cam_flu_id) && NomeSQL(pk_cam_flu_id)))
        throw std::invalid_argument("nome de tabela ou coluna inválido no vínculo do fluxo");

    const QString data = DataDoMovimento(dataForcada);
    const int chave = mat_pk(mat_id);
    // The balances below are read under the product's lock: two movements of it at once never start
    // from the same running balance.
    TravaProduto(t, chave);
    const Moeda saldoLocal = SaldoEstoque(chave, est_id);
    const Moeda saldoTotal = SaldoEstoque(chave);
    const Moeda custo = est_id == EstoqueAtivoFixo ? Moeda() : MAT_PRCOM(mat_id);
    const bool exigeSaldo = est_id != EstoqueEmprestimo && quant < Moeda(0);
    const QString recusa = QStringLiteral("O ítem ") + mat_id +
                           QStringLiteral(" não tem saldo suficiente no estoque ") + QString::number(est_id) +
                           QStringLiteral("\r\r. A baixa não foi feita.");

    if (exigeSaldo && saldoLocal + quant < Moeda(0)) {
        MostraMensagem(recusa);
        return false;
    }

    const Custeio custeio = CalculaCusteio(customedio, est_id, quant, pr, custo, saldoTotal);
    const QString local = QString::number(est_id);
    const QString produto = QString::number(chave);
    // A movement dated before others of the product (an adjustment of a month's last day booked later)
    // carries the balances of its own date, and the rows after it carry it in theirs.
    const QString depois =
        QStringLiteral(" where mat_pk=") + produto + QStringLiteral(" and flu_data>") + data;
    Moeda posterioresLocal, posterioresTotal;
    bool haPosteriores = false;
    {
        TNQuery q(QStringLiteral("select count(*),sum(iif(est_id=") + local +
                  QStringLiteral(",flu_quant,0)),sum(iif(est_id<>") + QString::number(EstoqueAtivoFixo) +
                  QStringLiteral(",flu_quant,0))from fluxo_novo") + depois);
        haPosteriores = !q.Eof() && q.Fields(0).AsInteger() > 0;
        if (haPosteriores) {
            posterioresLocal = q.Fields(1).AsMoeda();
            posterioresTotal = q.Fields(2).AsMoeda();
        }
    }

    const QString existe =
        Bdfb->SelectUmValor(QStringLiteral("select count(*)from materiais_saldo where mat_pk=") + produto +
                            QStringLiteral(" and est_id=") + local);
    if (existe != u"0") {
        // Rounded in the database as well, so that sums of fractions come back to an exact zero. An exit
        // claims the balance it needs: another workstation may have taken it since it was read.
        const QString novoSaldo = QStringLiteral("round(MS_SALDO") +
                                  (quant >= Moeda(0) ? QStringLiteral("+") : QString()) + quant.Texto(4) +
                                  QStringLiteral(",4)");
        const int linhas =
            t.Executa(QStringLiteral("UPDATE MATERIAIS_SALDO SET MS_SALDO=") + novoSaldo +
                      QStringLiteral(" WHERE EST_ID=") + local + QStringLiteral(" and MAT_PK=") + produto +
                      (exigeSaldo ? QStringLiteral(" and ") + novoSaldo + QStringLiteral(">=0") : QString()));
        if (linhas == 0) {
            // An entry changes no row only when another workstation's exit emptied the balance and
            // removed it since it was read.
            MostraMensagem(quant < Moeda(0) ? recusa
                                            : QStringLiteral("O saldo do ítem ") + mat_id +
                                                  QStringLiteral(" no estoque ") + local +
                                                  QStringLiteral(" foi alterado em outra estação ao mesmo "
                                                                 "tempo.\r\rA entrada não foi feita."));
            return false;
        }
        t.Executa(QStringLiteral("delete from MATERIAIS_SALDO where ms_saldo=0"));
    } else {
        t.Executa(QStringLiteral("INSERT INTO MATERIAIS_SALDO(MS_ID,EST_ID,MAT_PK,MS_SALDO)VALUES(") +
                  QString::number(Bdfb->novo_id(QStringLiteral("MATERIAIS_SALDO"), QStringLiteral("MS_ID"))) +
                  u',' + local + u',' + produto + u',' + quant.Texto(4) + u')');
    }
    if (custeio.custeado)
        t.Executa(QStringLiteral("UPDATE Materiais SET MAT_PRCOM=") + custeio.novoCusto.Texto(4) +
                  QStringLiteral(" WHERE ") + CampoIgualTexto(QStringLiteral("MAT_ID"), mat_id));

    const int fluxo = Bdfb->GetGenerator(QStringLiteral("GEN_FLUXO_NOVO_FLU_ID"), true);
    const Moeda quantAbs = quant < Moeda(0) ? -quant : quant;
    const Moeda totalApos = saldoTotal - posterioresTotal + quant;
    t.Executa(
        QStringLiteral("INSERT INTO FLUXO_NOVO(FLU_ID,FLU_DATA,FLU_TIPO,FLU_DOC,FLU_DOC_NUM,MAT_PK,P_ID,"
                       "FLU_QUANT,FLU_CUSTO,EST_ID,FLU_SALDO_EST,FLU_SALDO_TOT,FLU_CUSTO_TOT)VALUES(") +
        QString::number(fluxo) + u',' + data + u',' + QString::number(flu_tipo) + u',' +
        QString::number(ndoc) + u',' + (ndoc_num < 0 ? QStringLiteral("null") : QString::number(ndoc_num)) +
        u',' + produto + u',' + (p_id < 0 ? QStringLiteral("null") : QString::number(p_id)) + u',' +
        quant.Texto(4) + u',' + ProdutoSQL(quantAbs, custeio.unitario) + u',' + local + u',' +
        (saldoLocal - posterioresLocal + quant).Texto(4) + u',' + totalApos.Texto(4) + u',' +
        ProdutoSQL(totalApos, custeio.novoCusto) + u')');
    if (haPosteriores) CarregaNosSaldos(t, depois, est_id, quant, custeio.novoCusto.Texto(4));
    if (!tab_flu_id.isEmpty())
        t.Executa(QStringLiteral("update ") + tab_flu_id + QStringLiteral(" set ") + cam_flu_id + u'=' +
                  QString::number(fluxo) + QStringLiteral(" where ") + pk_cam_flu_id + u'=' +
                  ChaveSQL(pk_val_flu_id));

    if (est_id == EstoqueNormal) {
        ReativaNormal(chave);
        if (quant > Moeda(0)) t.AposConfirmar([mat_id, chave] { ConfereCustoNormal(mat_id, chave); });
    }
    PausaAposConfirmar(t);
    return true;
}

void RedataMovimentos(TransacaoBanco& t, int flu_tipo, int ndoc, QDate dia) {
    struct Linha {
        QString id;
        int mat_pk = 0, est_id = 0;
        Moeda quant;
        QDateTime data;
    };
    std::vector<Linha> linhas;
    for (TNQuery q(QStringLiteral("select flu_id,mat_pk,est_id,flu_quant,flu_data from fluxo_novo where "
                                  "flu_tipo=%1 and flu_doc=%2 order by flu_id")
                       .arg(flu_tipo)
                       .arg(ndoc));
         !q.Eof(); q.Next())
        linhas.push_back({q.Fields(0).AsString(), q.Fields(1).AsInteger(), q.Fields(2).AsInteger(),
                          q.Fields(3).AsMoeda(), q.Fields(4).AsDateTime()});
    for (const Linha& l : linhas) {
        const QDateTime nova(dia, l.data.time());
        if (nova == l.data) continue;
        TravaProduto(t, l.mat_pk);
        // The ledger's order is the date, then the key: the product's rows between the old place and the
        // new one counted this movement in their balances and now don't, or the other way round.
        const bool adiante = nova > l.data;
        const QString de = DataHoraSQL(adiante ? l.data : nova);
        const QString ate = DataHoraSQL(adiante ? nova : l.data);
        const QString entre =
            QStringLiteral(" where mat_pk=%1 and (flu_data>%2 or flu_data=%2 and flu_id>%4) and "
                           "(flu_data<%3 or flu_data=%3 and flu_id<%4)")
                .arg(QString::number(l.mat_pk), de, ate, l.id);
        const QString local = QString::number(l.est_id);
        Moeda passadasLocal, passadasTotal;
        {
            TNQuery q(QStringLiteral("select sum(iif(est_id=") + local +
                      QStringLiteral(",flu_quant,0)),sum(iif(est_id<>") + QString::number(EstoqueAtivoFixo) +
                      QStringLiteral(",flu_quant,0))from fluxo_novo") + entre);
            if (!q.Eof()) {
                passadasLocal = q.Fields(0).AsMoeda();
                passadasTotal = q.Fields(1).AsMoeda();
            }
        }
        const Moeda proprio = adiante ? passadasTotal : -passadasTotal;
        // the moved row's average after it, which its own balances keep below
        CarregaNosSaldos(t, entre, l.est_id, adiante ? -l.quant : l.quant,
                         QStringLiteral("(select iif(f.flu_saldo_tot=0,iif(f.flu_quant=0,0,f.flu_custo/"
                                        "abs(f.flu_quant)),f.flu_custo_tot/f.flu_saldo_tot)from fluxo_novo f "
                                        "where f.flu_id=") +
                             l.id + u')');
        const QString maisProprio =
            (proprio >= Moeda(0) ? QStringLiteral("+") : QString()) + proprio.Texto(4);
        const Moeda proprioLocal = adiante ? passadasLocal : -passadasLocal;
        t.Executa(
            QStringLiteral("update fluxo_novo set flu_data=") + DataHoraSQL(nova) +
            QStringLiteral(",flu_saldo_est=flu_saldo_est") +
            (proprioLocal >= Moeda(0) ? QStringLiteral("+") : QString()) + proprioLocal.Texto(4) +
            QStringLiteral(",flu_saldo_tot=flu_saldo_tot") + maisProprio +
            QStringLiteral(",flu_custo_tot=iif(flu_saldo_tot=0,flu_custo_tot,flu_custo_tot/flu_saldo_tot*("
                           "flu_saldo_tot") +
            maisProprio + QStringLiteral(")) where flu_id=") + l.id);
    }
}

void TravaProduto(TransacaoBanco& t, int mat_pk) {
    t.Trava(QStringLiteral("update materiais set mat_descricao=mat_descricao where mat_pk=") +
            QString::number(mat_pk));
}

bool Movimenta_Estoque(TransacaoBanco& t, int est_id, const QString& mat_id, Moeda quant, Moeda pr,
                       bool customedio, int flu_tipo, int ndoc, int ndoc_num, int p_id,
                       const QString& dataForcada) {
    return Movimenta_Estoque(t, est_id, mat_id, quant, pr, customedio, flu_tipo, ndoc, ndoc_num, p_id, {}, {},
                             {}, {}, dataForcada);
}

void Movimenta_Estoque(int est_id, const QString& mat_id, Moeda quant, Moeda pr, bool customedio,
                       int flu_tipo, int ndoc, int ndoc_num, int p_id, const QString& tab_flu_id,
                       const QString& cam_flu_id, const QString& pk_cam_flu_id, const QString& pk_val_flu_id,
                       const QString& dataForcada) {
    TransacaoBanco t;
    // A refusal wrote nothing: the caller's operation, when there is one, goes on as before.
    Movimenta_Estoque(t, est_id, mat_id, quant, pr, customedio, flu_tipo, ndoc, ndoc_num, p_id, tab_flu_id,
                      cam_flu_id, pk_cam_flu_id, pk_val_flu_id, dataForcada);
    t.Confirma();
}

void Movimenta_Estoque(int est_id, const QString& mat_id, Moeda quant, Moeda pr, bool customedio,
                       int flu_tipo, int ndoc, int ndoc_num, int p_id, const QString& dataForcada) {
    Movimenta_Estoque(est_id, mat_id, quant, pr, customedio, flu_tipo, ndoc, ndoc_num, p_id, {}, {}, {}, {},
                      dataForcada);
}

Moeda SaldoEstoque(int mat_pk, int est_id) {
    return LeValor(QStringLiteral("select sum(ms_saldo)from materiais_saldo where mat_pk=") +
                   QString::number(mat_pk) + QStringLiteral(" and est_id=") + QString::number(est_id));
}

Moeda SaldoEstoque(const QString& mat_id) {
    return LeValor(QStringLiteral("select sum(ms_saldo)from materiais_saldo a,materiais b where "
                                  "a.mat_pk=b.mat_pk and est_id<>999 and ") +
                   CampoIgualTexto(QStringLiteral("b.mat_id"), mat_id));
}

QString mat_id(int mat_pk) {
    if (!Bdfb) return {};
    return Bdfb->SelectUmValor(QStringLiteral("select mat_id from materiais where mat_pk=") +
                               QString::number(mat_pk));
}

QString MATDESCRICAO(int mat_pk) {
    if (!Bdfb) return {};
    return Bdfb
        ->SelectUmValor(QStringLiteral("select mat_descricao from materiais where mat_pk=") +
                        QString::number(mat_pk))
        .trimmed();
}

Moeda MAT_PRCOM(const QString& mat_id) {
    return LeValor(QStringLiteral("select mat_prcom from materiais where ") +
                   CampoIgualTexto(QStringLiteral("mat_id"), mat_id.trimmed()));
}

Moeda fluxo_ultimo_saldo(int mat_pk, int est_id) {
    return LeValor(QStringLiteral("select first 1 flu_saldo_est from fluxo_novo where mat_pk=") +
                   QString::number(mat_pk) + QStringLiteral(" and est_id=") + QString::number(est_id) +
                   QStringLiteral(" order by flu_data desc,flu_id desc"));
}

Moeda fluxo_ultimo_saldo_antes_data(int mat_pk, int est_id, const QDateTime& dt) {
    return LeValor(QStringLiteral("select first 1 flu_saldo_est from fluxo_novo where mat_pk=") +
                   QString::number(mat_pk) + QStringLiteral(" and est_id=") + QString::number(est_id) +
                   QStringLiteral(" and flu_data<") + DataSQL(dt) +
                   QStringLiteral(" order by flu_data desc,flu_id desc"));
}

Moeda fluxo_primeiro_saldo_depois_data(int mat_pk, int est_id, const QDateTime& dt, bool& semFluxo) {
    semFluxo = true;
    if (!Bdfb) return {};
    const QString texto = Bdfb->SelectUmValor(
        QStringLiteral("select first 1 flu_saldo_est-flu_quant from fluxo_novo where mat_pk=") +
        QString::number(mat_pk) + QStringLiteral(" and est_id=") + QString::number(est_id) +
        QStringLiteral(" and flu_data>=") + DataSQL(dt) + QStringLiteral(" order by flu_data,flu_id"));
    if (texto.isEmpty()) return {};
    semFluxo = false;
    Moeda saldo;
    return Moeda::DeTexto(texto, saldo) ? saldo : Moeda();
}

} // namespace TdmoB

#include "stock/estoque_processos.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "shell/marcainstancia.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"
#include "stock/quantidades.h"
#include "taxrules/cfop.h"

#include <optional>

namespace {

const QString NaoFeita = QStringLiteral("\rA operação não foi feita.");

QString Processo(int processo) {
    return QStringLiteral("O processo de industrialização ") + QString::number(processo);
}

struct CabecalhoProcesso {
    QString tipo;
    int p_id = 0;
    int cfop = 0;
};

std::optional<CabecalhoProcesso> LeProcesso(int processo) {
    TNQuery q(QStringLiteral("select IND_TIPO,P_ID,ind_cfop from industrializacao_pro where ind_processo=") +
              QString::number(processo));
    if (q.Eof()) return std::nullopt;
    return CabecalhoProcesso{q.FieldByName(QStringLiteral("IND_TIPO")).AsString().trimmed(),
                             q.FieldByName(QStringLiteral("P_ID")).AsInteger(),
                             q.FieldByName(QStringLiteral("IND_CFOP")).AsInteger()};
}

// The caller's view of the process against the database; the message of the first disagreement.
QString ConfereProcesso(int cfop, QChar tipo, int processo, int p_id, bool conferePessoa, bool confereCfop,
                        const QString& origemCfop) {
    const auto cab = LeProcesso(processo);
    if (!cab) return Processo(processo) + QStringLiteral(" não existe.") + NaoFeita;
    if (cfop == 0 && cab->tipo != QString(tipo))
        return Processo(processo) + QStringLiteral(" não é do tipo ") + tipo + NaoFeita;
    if (conferePessoa && cab->p_id != p_id)
        return Processo(processo) + QStringLiteral(" não é da pessoa ") + QString::number(p_id) + NaoFeita;
    if (confereCfop && !TCfopClass::ConfereCFOPDevolucao(cab->cfop, cfop))
        return QStringLiteral("O CFOP do processo ") + QString::number(processo) +
               QStringLiteral(" é incompatível com o CFOP ") + origemCfop + QStringLiteral(". (") +
               QString::number(cab->cfop) + QStringLiteral(" / ") + QString::number(cfop) + u')' + NaoFeita;
    return {};
}

// A user can reach a disagreement (a lot's person changed after its process was linked): the operation
// is refused and abandoned, the program goes on.
[[noreturn]] void RecusaMovimento(const QString& mensagem) {
    MostraMensagem(mensagem);
    throw AbortaSilencioso{};
}

// The held quantity read as the column's number, not as text; 0 without rows.
Moeda QuantidadeNoProcesso(int processo, const QString& mat_id) {
    TNQuery q(QStringLiteral("select sum(ind_quant)from industrializacao where ind_processo=") +
              QString::number(processo) + QStringLiteral(" and mat_pk=") +
              QString::number(TdmoB::mat_pk(mat_id)));
    return q.Eof() ? Moeda() : q.Fields(0).AsMoeda();
}

} // namespace

namespace TdmoB {

bool Movimenta_Est_Indust(int cfop, QChar tipo, int processo, int p_id, const QString& mat_id, Moeda quant,
                          Moeda custo, int flu_tipo, int ndoc) {
    const bool conferePessoa = !InterruptorEmpresa(InterruptorProcessosOutraPessoa, CNPJEmpresa);
    const QString erro = ConfereProcesso(cfop, tipo, processo, p_id, conferePessoa, cfop != 0,
                                         QStringLiteral("da movimentação"));
    if (!erro.isEmpty()) RecusaMovimento(erro);

    const QString proc = QString::number(processo);
    const QString chave = QString::number(mat_pk(mat_id));
    try {
        // The row is read and claimed in the caller's transaction when there is one: another workstation
        // may move the same material meanwhile, and the claim carries the quantity read.
        TransacaoBanco t;
        Moeda saldoNovo, totalNovo;
        bool apagou = false;
        // Held before it is read: another workstation's movement of it, waited for, is read as it left it,
        // so that a short process is told as such.
        t.Trava(QStringLiteral("update industrializacao set ind_quant=ind_quant where ind_processo=") + proc +
                QStringLiteral(" and mat_pk=") + chave);

        TNQuery linha(
            QStringLiteral("select ind_id,ind_quant,ind_custo from industrializacao where ind_processo=") +
            proc + QStringLiteral(" and mat_pk=") + chave);
        const bool existe = !linha.Eof();
        const QString ind_id =
            existe ? QString::number(linha.FieldByName(QStringLiteral("IND_ID")).AsInteger()) : QString();
        const Moeda q0 = existe ? linha.FieldByName(QStringLiteral("IND_QUANT")).AsMoeda() : Moeda();
        const Moeda c0 = existe ? linha.FieldByName(QStringLiteral("IND_CUSTO")).AsMoeda() : Moeda();
        const QString comoLido = QStringLiteral(" where ind_id=") + ind_id + QStringLiteral(" and ") +
                                 QuantidadeComoLida(QStringLiteral("ind_quant"), q0);

        if (quant > Moeda(0)) {
            if (!existe) {
                t.Executa(QStringLiteral(
                              "INSERT INTO INDUSTRIALIZACAO(IND_ID,IND_PROCESSO,MAT_PK,IND_QUANT,IND_QUANT_R,"
                              "IND_CUSTO)VALUES(GEN_ID(GEN_INDUSTRIALIZACAO_IND_ID,1),") +
                          proc + u',' + chave + u',' + quant.Texto(4) + QStringLiteral(",0,") +
                          custo.Texto(4) + u')');
                saldoNovo = quant;
                totalNovo = quant * custo;
            } else {
                saldoNovo = q0 + quant;
                // A row is never left at zero, so the sum is only zero for a damaged row.
                const Moeda custoNovo = saldoNovo == Moeda(0) ? custo : CustoMedioApos(c0, q0, custo, quant);
                t.Reivindica(QStringLiteral("UPDATE INDUSTRIALIZACAO SET IND_QUANT=") + saldoNovo.Texto(4) +
                                 QStringLiteral(",IND_CUSTO=") + custoNovo.Texto(4) + comoLido +
                                 QStringLiteral(" and ") +
                                 QuantidadeComoLida(QStringLiteral("ind_custo"), c0),
                             MsgProcessoAlterado);
                totalNovo = c0 * q0 + quant * custo;
            }
            t.Executa(
                QStringLiteral("update industrializacao_pro set ind_situacao=\"A\" where ind_processo=") +
                proc + QStringLiteral(" and ind_situacao=\"F\""));
        } else if (quant < Moeda(0)) {
            saldoNovo = q0 + quant;
            // The callers check the process holds the exit first: what is missing now another workstation
            // took meanwhile.
            if (!existe || saldoNovo < Moeda(0)) t.Recusa(MsgProcessoSemSaldo(processo, mat_id));
            if (saldoNovo == Moeda(0)) {
                t.Reivindica(QStringLiteral("delete from INDUSTRIALIZACAO") + comoLido, MsgProcessoAlterado);
                apagou = true;
            } else {
                t.Reivindica(QStringLiteral("UPDATE INDUSTRIALIZACAO SET IND_QUANT=") + saldoNovo.Texto(4) +
                                 comoLido,
                             MsgProcessoAlterado);
                totalNovo = c0 * saldoNovo;
            }
        } else {
            // Nothing moves, so the movement row records what the process still holds.
            saldoNovo = q0;
            totalNovo = c0 * q0;
        }

        const int fluxo = Bdfb->GetGenerator(QStringLiteral("GEN_FLUXO_REMESSA_FLU_ID"), true);
        t.Executa(QStringLiteral(
                      "INSERT INTO FLUXO_REMESSA(FLU_ID,FLU_DATA,FLU_TIPO,FLU_DOC,MAT_PK,FLU_QUANT,FLU_CUSTO,"
                      "IND_PROCESSO,FLU_SALDO,FLU_CUSTO_TOT)VALUES(") +
                  QString::number(fluxo) + QStringLiteral(",") + DataHoraSQL(AgoraEmpresa()) +
                  QStringLiteral(",") + QString::number(flu_tipo) + u',' + QString::number(ndoc) + u',' +
                  chave + u',' + quant.Texto(4) + QStringLiteral(",0,") + proc + u',' + saldoNovo.Texto(4) +
                  u',' + totalNovo.Texto(4) + u')');

        if (apagou)
            t.Executa(
                QStringLiteral("update industrializacao_pro set ind_situacao=\"F\" where ind_processo=") +
                proc + SoProcessoVazio(proc));
        t.Confirma();
    } catch (const AbortaSilencioso&) {
        // Told already; in the caller's transaction the whole operation is undone.
        return false;
    }
    return true;
}

QString MsgProcessoSemSaldo(int processo, const QString& mat_id) {
    return QStringLiteral("O processo de industrialização ") + QString::number(processo) +
           QStringLiteral(" não tem mais saldo suficiente do ítem ") + mat_id +
           QStringLiteral(": o estoque do processo foi alterado em outra estação. A operação não foi feita.");
}

QString SoProcessoVazio(const QString& processo) {
    return QStringLiteral(" and not exists(select 1 from industrializacao where ind_processo=") + processo +
           QStringLiteral(") and not exists(select 1 from remessa_subs where ind_processo=") + processo +
           QStringLiteral(" and rs_quant_pen>0)");
}

bool Movimenta_Est_Indust(int cfop, QChar tipo, int processo, int p_id, const QString& mat_id, double quant,
                          double custo, int flu_tipo, int ndoc) {
    return Movimenta_Est_Indust(cfop, tipo, processo, p_id, mat_id, Arredonda4(quant), Arredonda4(custo),
                                flu_tipo, ndoc);
}

bool Checa_Saldo_Indust(int cfop, QChar tipo, int processo, int p_id, const QStringList& strMat,
                        const QStringList& strQuant) {
    const QString erro =
        ConfereProcesso(cfop, tipo, processo, p_id, true, true, QStringLiteral("da devolução"));
    if (!erro.isEmpty()) {
        // The caller abandons the operation on false.
        MostraMensagem(erro);
        return false;
    }

    QString faltas;
    for (qsizetype i = 0; i < strMat.size(); ++i) {
        Moeda quer;
        // An unreadable quantity must not pass as nothing wanted.
        if (!Moeda::DeTexto(strQuant.value(i), quer)) {
            MostraMensagem(QStringLiteral("Quantidade inválida para o ítem ") + strMat[i] +
                           QStringLiteral(": \"") + strQuant.value(i) +
                           QStringLiteral("\".\rOperação não confirmada."));
            return false;
        }
        const Moeda falta = quer - QuantidadeNoProcesso(processo, strMat[i]);
        if (falta > Moeda(0))
            faltas += QStringLiteral("     ") + strMat[i] + u'-' + MATDESCRICAO(strMat[i]) +
                      QStringLiteral(" -> Faltam ") + FormataMoedaCurta(FaltaContada(falta)) + u'\r';
    }
    if (faltas.isEmpty()) return true;
    MostraMensagem(QStringLiteral("Não existe saldo suficiente no processo ") + QString::number(processo) +
                   QStringLiteral("\rpara o(s) seguinte(s) ítem(ns):\r\r") + faltas +
                   QStringLiteral("\rOperação não confirmada."));
    return false;
}

} // namespace TdmoB

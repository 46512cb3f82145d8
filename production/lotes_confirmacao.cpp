// A lot's confirmation movements, its serial completeness check and its stock audit.
#include "production/lotes_confirmacao.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/reivindica_registro.h"
#include "core/relogio_empresa.h"
#include "core/tab_notas.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "production/lotes.h"
#include "production/lotes_apoio.h"
#include "production/lotes_quantidade.h"
#include "production/lotes_reserva.h"
#include "production/numeros_serie.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"
#include "stock/quantidades.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <algorithm>

namespace {

int Conta(const QString& sql) {
    return Bdfb->SelectUmValor(sql).toInt();
}

// One movement of the lot inside its transaction; false when the exit was refused (told).
bool Move(TransacaoBanco& t, const QString& mat_id, Moeda quant, Moeda pr, bool customedio, int lop_id,
          int ilp_id) {
    if (ilp_id > 0)
        return TdmoB::Movimenta_Estoque(t, TdmoB::EstoqueNormal, mat_id, quant, pr, customedio, FluxoProducao,
                                        lop_id, -1, -1, QStringLiteral("ITEMLP"), QStringLiteral("FLU_ID"),
                                        QStringLiteral("ILP_ID"), Num(ilp_id), QString());
    return TdmoB::Movimenta_Estoque(t, TdmoB::EstoqueNormal, mat_id, quant, pr, customedio, FluxoProducao,
                                    lop_id, -1, -1, QString());
}

struct LinhaLote {
    int ilp_id = 0;
    QString mat_id;
    QuantidadePorUnidade quant;
};

QList<LinhaLote> LinhasOrdenadas(int lop_id) {
    QStringList ids, mats, quants;
    Bdfb->Consulta_Em_StringList(QStringLiteral("select ilp_id,mat_id,ilp_quant from itemlp where lop_id=") +
                                     Num(lop_id) + QStringLiteral(" order by mat_id,ilp_id"),
                                 &ids, &mats, &quants);
    QList<LinhaLote> linhas;
    for (qsizetype i = 0; i < ids.size(); ++i)
        linhas.append({ids[i].toInt(), mats[i], QuantidadePorUnidade::Lida(quants[i])});
    return linhas;
}

struct Linha {
    QString codigo;
    Moeda quant;
};

bool Iguais(const QList<Linha>& a, const QList<Linha>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].codigo != b[i].codigo || a[i].quant != b[i].quant) return false;
    return true;
}

// One line per product, as the ledger sums it: a material on two lines of the lot moved twice.
void Agrupa(QList<Linha>& l) {
    QList<Linha> somadas;
    for (const Linha& x : l) {
        auto s = std::find_if(somadas.begin(), somadas.end(),
                              [&x](const Linha& y) { return y.codigo == x.codigo; });
        if (s == somadas.end())
            somadas.append(x);
        else
            s->quant += x.quant;
    }
    l = somadas;
}

void Ordena(QList<Linha>& l) {
    std::stable_sort(l.begin(), l.end(), [](const Linha& x, const Linha& y) { return x.codigo < y.codigo; });
}

const QString SerieDeProdutos = QStringLiteral("P");
const QString SerieDeComponentes = QStringLiteral("C");
const QString SerieDeFabricantes = QStringLiteral("F");

} // namespace

bool ConfereComponentesSerie(const QList<int>& exigidos, const QList<int>& quantidades,
                             const QList<int>& ligados) {
    QList<int> restam = quantidades;
    if (ligados.isEmpty()) return std::all_of(restam.cbegin(), restam.cend(), [](int q) { return q <= 0; });
    for (int componente : ligados) {
        const qsizetype i = exigidos.indexOf(componente);
        if (i < 0 || restam[i] <= 0) return false;
        --restam[i];
    }
    return std::all_of(restam.cbegin(), restam.cend(), [](int q) { return q == 0; });
}

bool ConfereNumerosSerieLote(int lop_id) {
    if (lop_id == 0) return false;
    QString produto, quantTexto;
    if (!Bdfb->UmRegistro(QStringLiteral("select a.mat_id,a.lop_quant from lotep a where lop_id=") +
                              Num(lop_id),
                          produto, quantTexto))
        return false;
    produto = produto.trimmed();
    const Moeda lop_quant = QuantidadeLida(quantTexto);
    const QString tipo = Bdfb->Select_Campo(QStringLiteral("mat_ns"), QStringLiteral("materiais"),
                                            QStringLiteral("mat_id"), produto);
    QStringList kinds;
    Bdfb->Consulta_Em_StringList(QStringLiteral("select b.mat_ns from itemlp a join materiais b on "
                                                "b.mat_id=a.mat_id where a.lop_id=") +
                                     Num(lop_id),
                                 &kinds);
    const bool temP = kinds.contains(SerieDeProdutos);
    const bool temSerie = temP || kinds.contains(SerieDeComponentes) || kinds.contains(SerieDeFabricantes);
    if (tipo == SerieDeProdutos && temP) {
        MostraMensagem(QStringLiteral(
            "O produto resultado desse lote é controlado por números de série da \"SÉRIE DE PRODUTOS\". Esse "
            "lote não poderá ser confirmado porque foi colocado na estrutura desse produto algum componente "
            "que também é controlado pela \"SÉRIE DE PRODUTOS\"."));
        return false;
    }
    if ((tipo == SerieDeComponentes || tipo == SerieDeFabricantes) && temSerie) {
        MostraMensagem(
            QStringLiteral("O produto resultado desse lote é controlado por números de série da "
                           "\"SÉRIE DE ") +
            (tipo == SerieDeComponentes ? QStringLiteral("COMPONENTES") : QStringLiteral("FABRICANTES")) +
            QStringLiteral("\". Esse lote não poderá ser confirmado porque foi colocado na estrutura "
                           "desse produto algum componente que também é controlado por números de "
                           "série."));
        return false;
    }
    if (tipo != SerieDeProdutos && tipo != SerieDeComponentes && tipo != SerieDeFabricantes) {
        if (!temSerie) return true;
        MostraMensagem(QStringLiteral(
            "O produto resultado desse lote não é controlado por números de série. Esse lote não poderá ser "
            "confirmado porque foi colocado na estrutura desse produto algum componente controlado por "
            "números "
            "de série."));
        return false;
    }

    const QString lote = Num(lop_id);
    const auto contagem = [&lote](const QString& filtro) {
        return Moeda(
            Conta(QStringLiteral("select (select count(*)from ns_prod where nsp_e='L' and ln_id_e=") + lote +
                  filtro + QStringLiteral(")+(select count(*)from ns_comp where nsc_e='L' and ln_id_e=") +
                  lote + filtro +
                  QStringLiteral(")+(select count(*)from ns_fab where ns_situacao in('0E','SE') and "
                                 "ns_tip='3' and ns_doc=") +
                  lote + filtro + QStringLiteral(")from rdb$database")));
    };
    if (contagem(QString()) != lop_quant) return false;
    const int chaveProduto = TdmoB::mat_pk(produto);
    if (contagem(QStringLiteral(" and mat_pk=") + Num(chaveProduto)) != lop_quant) return false;
    if (tipo != SerieDeProdutos) return true;

    QStringList chaves, somas;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select b.mat_pk,sum(a.ilp_quant)from itemlp a join materiais b "
                       "on b.mat_id=a.mat_id where a.lop_id=") +
            lote + QStringLiteral(" and b.mat_ns in('C','F') group by b.mat_pk"),
        &chaves, &somas);
    QList<int> exigidos, quantidades;
    for (qsizetype i = 0; i < chaves.size(); ++i) {
        const Moeda q = QuantidadeLida(somas[i]);
        if (!SemFracao(q)) {
            // A fractional serial-controlled need can't be bound unit by unit.
            MostraMensagem(
                QStringLiteral("Erro na estrutura do Lote.\r\rO ítem ") + TdmoB::mat_id(chaves[i].toInt()) +
                QStringLiteral(" é controlado por número de série e está com quantidade fracionária "
                               "na estrutura."));
            return false;
        }
        exigidos.append(chaves[i].toInt());
        quantidades.append(static_cast<int>(q.Bruto() / Moeda::Escala));
    }
    QStringList series;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select cast(nsp_id as bigint)from ns_prod where nsp_e='L' and "
                       "ln_id_e=") +
            lote + QStringLiteral(" and mat_pk=") + Num(chaveProduto) + QStringLiteral(" order by nsp_id"),
        &series);
    for (const QString& serie : series) {
        QStringList ligados;
        Bdfb->Consulta_Em_StringList(
            QStringLiteral("select mat_pk from ns_comp where nsc_s='L' and ln_id_s=") + serie +
                QStringLiteral(" union all select mat_pk from ns_fab where ns_tip='5' and ns_situacao='ES' "
                               "and ns_doc=") +
                serie,
            &ligados);
        QList<int> componentes;
        for (const QString& c : ligados)
            componentes.append(c.toInt());
        if (!ConfereComponentesSerie(exigidos, quantidades, componentes)) return false;
    }
    return true;
}

bool MovimentaConfirmacaoLote(TransacaoBanco& t, int lop_id, Moeda& custoUnitario) {
    QString produto, quantTexto;
    Bdfb->UmRegistro(QStringLiteral("select mat_id,lop_quant from lotep where lop_id=") + Num(lop_id),
                     produto, quantTexto);
    produto = produto.trimmed();
    const Moeda lop_quant = QuantidadeLida(quantTexto);
    // The service cost as stored on the lot now held, not as a list read before another workstation
    // changed it.
    custoUnitario = Moeda::DeDouble(Bdfb->SelectUmNumero(
        QStringLiteral("select coalesce(lop_custo_serv_unit,0)from lotep where lop_id=") + Num(lop_id)));
    for (const LinhaLote& l : LinhasOrdenadas(lop_id)) {
        if (lop_quant > Moeda()) {
            const Moeda quant = -NecessidadeLinhaLote(l.quant, lop_quant);
            if (!Move(t, l.mat_id, quant, Moeda(), false, lop_id, l.ilp_id)) return false;
            const Moeda custo = TdmoB::MAT_PRCOM(l.mat_id);
            TTab_ITEMLP::Update_CUSTO(t, lop_id, l.ilp_id, custo.ParaDouble());
            custoUnitario += l.quant * custo;
        } else {
            const Moeda quant = NecessidadeLinhaLote(l.quant, -lop_quant);
            if (!Move(t, l.mat_id, quant, Moeda(), false, lop_id, 0)) return false;
        }
    }
    if (lop_quant > Moeda()) return Move(t, produto, lop_quant, custoUnitario, true, lop_id, 0);
    return Move(t, produto, lop_quant, Moeda(), false, lop_id, 0);
}

bool PosseLoteConfere(int lote, const QString& posse) {
    QString situacao, atual;
    if (!Bdfb->UmRegistro(
            QStringLiteral("select lop_situacao,coalesce(lop_posse,\"\")from lotep where lop_id=") +
                Num(lote),
            situacao, atual))
        return false;
    if (atual.trimmed() == posse) return true;
    MostraMensagem(MsgPosseLoteAlterada);
    return false;
}

bool ConfirmaComEstoque(int lote, const QString& posse, Moeda quant, const QString& obs1, const QString& obs2,
                        const std::function<bool(TransacaoBanco&, int)>& movimenta) {
    bool marcado = false;
    // Another workstation's lot that moved the same products at the same time only makes this one start
    // again on what it committed; the stock it left is then this one's cause, told by the movement.
    const bool feito = EmTransacaoRepetindo([&](TransacaoBanco& t) {
        marcado = false;
        const QString id = Num(lote);
        // Locked and read again: own or another party's stock moves by the possession decided on.
        t.Trava(QStringLiteral("update lotep set lop_situacao=lop_situacao where lop_id=") + id);
        QString situacao, atual;
        if (!Bdfb->UmRegistro(
                QStringLiteral("select lop_situacao,coalesce(lop_posse,\"\")from lotep where lop_id=") + id,
                situacao, atual))
            t.Recusa(MsgRegistroApagadoOutraEstacao);
        if (situacao.trimmed() == LoteCodigos::Confirmado)
            t.Recusa(QStringLiteral("Este lote já foi confirmado."));
        if (atual.trimmed() != posse) t.Recusa(MsgPosseLoteAlterada);
        QString produto, quantGravada;
        Bdfb->UmRegistro(QStringLiteral("select mat_id,lop_quant from lotep where lop_id=") + id, produto,
                         quantGravada);
        const QString recusa = RecusaQuantidadeLote(produto, QuantidadeLida(quantGravada));
        if (!recusa.isEmpty()) t.Recusa(recusa);
        // The quantity its serials and stock were checked for and the user confirmed.
        t.Reivindica(QStringLiteral("update lotep set lop_situacao=lop_situacao where lop_id=") + id +
                         QStringLiteral(" and ") + QuantidadeComoLida(QStringLiteral("lop_quant"), quant),
                     MsgLoteAlteradoOutraEstacao);
        t.Reivindica(
            QStringLiteral("update lotep set lop_data=") + DataSQL(HojeEmpresa()) +
                QStringLiteral(",lop_obs=") + TextoSQL(obs1) + QStringLiteral(",lop_obs2=") + TextoSQL(obs2) +
                QStringLiteral(",lop_situacao=\"C\" where lop_id=") + id +
                QStringLiteral(" and lop_situacao is distinct from \"C\" and coalesce(lop_posse,\"\")=") +
                TextoSQL(posse),
            QStringLiteral("Este lote já foi confirmado."));
        marcado = true;
        if (!movimenta(t, lote)) throw AbortaSilencioso{};
        TdmoB::ConfirmacaoNS(0, lote, u'E', u'E');
    });
    if (feito) return true;
    if (marcado)
        MostraMensagem(
            QStringLiteral("Os movimentos de estoque do lote foram desfeitos.\rLote não confirmado."));
    return false;
}

ResultadoAuditoria AuditaEstoqueLote(int lop_id) {
    QStringList dados;
    QStringList situacao, cancelado, posse, produto, quant;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select lop_situacao,coalesce(cast(lop_data_c as varchar(30)),''),"
                       "coalesce(lop_posse,''),mat_id,lop_quant from lotep where lop_id=") +
            Num(lop_id),
        &situacao, &cancelado, &posse, &produto, &quant);
    if (situacao.isEmpty() || situacao[0] != u"C" || !posse[0].isEmpty())
        return ResultadoAuditoria::NaoAuditavel;
    const Moeda lop_quant = QuantidadeLida(quant[0]);

    QList<Linha> esperado, real;
    if (cancelado[0].isEmpty()) {
        for (const LinhaLote& l : LinhasOrdenadas(lop_id))
            esperado.append({l.mat_id, UnidadesMovidas(-(l.quant * lop_quant))});
        esperado.append({produto[0], lop_quant});
        Agrupa(esperado);
        // What a confirmed dismantling recorded as lost never came back into stock.
        QStringList perdidos, perdas;
        Bdfb->Consulta_Em_StringList(
            QStringLiteral("select p.mat_id,sum(p.quant)from lotep_cancel_perda p join lotep_cancel c on "
                           "c.des_id=p.des_id where c.des_situacao=\"C\" and c.lop_id=") +
                Num(lop_id) + QStringLiteral(" group by p.mat_id"),
            &perdidos, &perdas);
        for (qsizetype i = 0; i < perdidos.size(); ++i) {
            auto e = std::find_if(esperado.begin(), esperado.end(),
                                  [&](const Linha& l) { return l.codigo == perdidos[i].trimmed(); });
            if (e == esperado.end()) continue;
            e->quant = UnidadesMovidas(e->quant - QuantidadeLida(perdas[i]));
        }
    }
    // The ledger rows the adjustment below is worked out from: another workstation's audit or
    // dismantling adds some.
    const QString movimentos =
        QStringLiteral("(select count(*)from fluxo_novo where flu_tipo in(3,4,5,6) and flu_doc=") +
        Num(lop_id) + u')';
    const QString lidos =
        Bdfb->SelectUmValor(QStringLiteral("select ") + movimentos + QStringLiteral(" from rdb$database"));
    QStringList codigos, somas;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select b.mat_id,sum(a.flu_quant)from fluxo_novo a join "
                       "materiais b on b.mat_pk=a.mat_pk where a.flu_tipo in(3,4,5,6) "
                       "and a.flu_doc=") +
            Num(lop_id) + QStringLiteral(" group by b.mat_id"),
        &codigos, &somas);
    for (qsizetype i = 0; i < codigos.size(); ++i) {
        const Moeda s = QuantidadeLida(somas[i]);
        // Fractions the company doesn't count in can't be told apart from a fault.
        if (!QuantidadesFracionadas() && !SemFracao(s)) {
            MostraMensagem(
                QStringLiteral("O lote ") + Num(lop_id) +
                QStringLiteral(" tem movimentos de estoque fracionários e não pode ser auditado."));
            return ResultadoAuditoria::Fracionada;
        }
        real.append({codigos[i], s});
    }
    // Every write of the audit claims the confirmed lot with the ledger it was worked out from.
    const QString ledgerLido = movimentos + u'=' + QString::number(lidos.toInt());
    const QString mudou = QStringLiteral("O lote ") + Num(lop_id) +
                          QStringLiteral(" foi auditado ou movimentado em outra estação enquanto era "
                                         "auditado. Execute a auditoria do lote novamente.");
    const auto marcaAuditado = [&] {
        return ReivindicaRegistro(QStringLiteral("update lotep set lop_auditoria=\"S\" where lop_id=") +
                                      Num(lop_id) + QStringLiteral(" and lop_situacao=\"C\" and ") +
                                      ledgerLido,
                                  mudou);
    };
    Ordena(esperado);
    Ordena(real);
    if (Iguais(esperado, real)) {
        if (!marcaAuditado()) return ResultadoAuditoria::Mudou;
        MostraMensagem(QStringLiteral("1. Nenhuma diferença encontrada."));
        return ResultadoAuditoria::SemDiferenca;
    }
    for (Linha& e : esperado)
        for (Linha& r : real)
            if (!e.codigo.isEmpty() && e.codigo == r.codigo && e.quant == r.quant) {
                e.codigo.clear();
                r.codigo.clear();
                break;
            }
    const auto limpa = [](QList<Linha>& l) {
        l.removeIf([](const Linha& x) { return x.codigo.isEmpty() || x.quant == Moeda(); });
    };
    limpa(esperado);
    limpa(real);
    if (Iguais(esperado, real)) {
        if (!marcaAuditado()) return ResultadoAuditoria::Mudou;
        MostraMensagem(QStringLiteral("2. Nenhuma diferença encontrada."));
        return ResultadoAuditoria::Compensada;
    }
    QList<std::pair<QString, Moeda>> ajustes;
    for (const Linha& e : esperado)
        ajustes.append({e.codigo, e.quant});
    for (const Linha& r : real) {
        auto it =
            std::find_if(ajustes.begin(), ajustes.end(), [&r](const auto& a) { return a.first == r.codigo; });
        if (it != ajustes.end())
            it->second -= r.quant;
        else
            ajustes.append({r.codigo, -r.quant});
    }
    // All the differences or none: a refused one was told by the stock routine.
    try {
        TransacaoBanco t;
        t.Reivindica(QStringLiteral("update lotep set lop_auditoria=lop_auditoria where lop_id=") +
                         Num(lop_id) + QStringLiteral(" and lop_situacao=\"C\" and ") + ledgerLido,
                     mudou);
        for (const auto& [codigo, ajuste] : ajustes)
            if (ajuste != Moeda() && !MovimentaEstoqueLote(t, codigo, ajuste, lop_id))
                return ResultadoAuditoria::AjusteRecusado;
        t.Confirma();
    } catch (const AbortaSilencioso&) {
        return ResultadoAuditoria::AjusteRecusado;
    }
    MostraMensagem(QStringLiteral("Ajuste feito. Execute a auditoria do lote novamente."));
    return ResultadoAuditoria::Ajustada;
}

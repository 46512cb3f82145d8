#include "taxbooks/efd_icms_bloco_e.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "taxbooks/apuracao_fundo_proprio.h"
#include "taxbooks/efd_codigos_receita.h"
#include "taxbooks/efd_linhas.h"
#include "taxrules/aliquotas_icms.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <map>

namespace {

QString Valor(const TZorbQuery& q, const char* coluna) {
    return SpedValor(q.FieldByName(QLatin1String(coluna)).AsMoeda());
}

QString Texto(const TZorbQuery& q, const char* coluna) {
    return q.FieldByName(QLatin1String(coluna)).AsString();
}

// A text the user typed: a "|" or a line break in it would break the line's fields.
QString TextoDigitado(const TZorbQuery& q, const char* coluna) {
    return LimpaTextoSped(Texto(q, coluna)).trimmed();
}

// The code of `obrigacao`; when there is none, the first such refusal is kept in the run.
QString CodigoReceita(ExecucaoSpedFiscal& e, ObrigacaoEfd obrigacao, const QString& ufDestino = {},
                      bool inscrito = false) {
    const CodigoReceitaEfd c = CodigoReceitaEfdDaEmpresa(obrigacao, ufDestino, inscrito);
    if (e.recusa.isEmpty()) e.recusa = c.falta;
    return c.codigo;
}

Moeda DeTextoMoeda(const QString& texto) {
    Moeda m;
    Moeda::DeTexto(texto, m);
    return m;
}

QString Chave(int apu_id) {
    return QStringLiteral(" where apu_id=") + NumeroSQL(apu_id);
}

// The documents of the books: valid, not cancelled.
QString NotaValidaSQL(const QString& alias) {
    return NotaConfirmadaSQL(alias) + QStringLiteral(" and ") + alias + QStringLiteral("not_dh_c is null");
}

// Whether the company is registered in `uf` as substitute: a valid note of the month to it carries its
// IE-ST (the NF-e's IEST).
bool InscritoNoEstado(const ExecucaoSpedFiscal& e, const QString& uf) {
    // the company's registration there is the one its exits state; an entry's is its supplier's, the
    // substitute that withheld the tax
    return Bdfb->SelectUmValor(
                   QStringLiteral("select count(*) from notas n where n.not_uf=") + TextoSQL(uf) +
                   QStringLiteral(" and n.not_es='S' and trim(coalesce(n.not_iest,''))<>'' and ") +
                   NotaValidaSQL(QStringLiteral("n.")) + QStringLiteral(" and ") +
                   PeriodoSQL(QStringLiteral("n.not_dh"), e.ini, e.fim))
               .toInt() > 0;
}

// A state's substitution in the month.
struct SubstituicaoEstado {
    bool movimento = false;      // a document of the month withholds or credits ST
    Moeda anterior;              // the credit carried from the months before (field 03)
    Moeda retido, fundoRetido;   // withheld by the exits, and the poverty fund inside it
    Moeda devolvido, ressarcido; // credited by the returns (04) and the ressarcimentos (05)
    Moeda outrosCreditos;        // credited by the other entries that state ST (06)
    Moeda fundoCreditado;        // the fund inside those credits
    // what the exits of each day withheld, and the fund inside it
    struct Dia {
        Moeda retido, fundo;
    };
    std::map<QDate, Dia> dias;
    Moeda Creditos() const { return anterior + devolvido + ressarcido + outrosCreditos; }
};

// The own operation's fund of an item read with its note's model, its CST, ICMS base and ICMS from column
// `primeira` on: the fund its substitution deducts.
Moeda FundoProprioDaLinha(TNQuery& q, const QString& uf, QDate dia, FundoProduto fundo, int primeira) {
    return FundoProprioItem(UFEmpresa, uf, q.Fields(primeira).AsInteger(), dia, fundo,
                            q.Fields(primeira + 1).AsString(), q.Fields(primeira + 2).AsMoeda(),
                            q.Fields(primeira + 3).AsMoeda());
}

// The ST the entries state in their C190 (an entry CFOP, 1xxx or 2xxx), by item, with its class and the
// fund inside each (the same split as the XML's vFCPST).
void CreditosStEntradas(
    const QString& condicao,
    const std::function<void(const QString&, QDate, CreditoStEntrada, Moeda, Moeda)>& soma) {
    for (TNQuery q(QStringLiteral("select n.not_uf,n.not_dh,i.itn_cfop,i.itn_icms_st,i.itn_bc_st,"
                                  "i.itn_vicms_st,m.mat_fundo_pobreza,n.not_modelo,i.cst_id,i.itn_bc_icms,"
                                  "i.itn_vicms from itemns i join notas n on "
                                  "n.not_id=i.not_id left join materiais m on m.mat_id=i.mat_id where "
                                  "n.not_es='E' and i.itn_vicms_st>0 and i.itn_cfop between 1000 and 2999 "
                                  "and ") +
                   StDaEntradaEscrituradoSQL(QStringLiteral("i.itn_cfop")) + QStringLiteral(" and ") +
                   NotaValidaSQL(QStringLiteral("n.")) + QStringLiteral(" and ") + condicao);
         !q.Eof(); q.Next()) {
        const QString uf = q.Fields(0).AsString().trimmed();
        const QDate dia = q.Fields(1).AsDate();
        const Moeda st = Arredonda(q.Fields(5).AsMoeda());
        const FundoProduto fundo = FundoDoCadastro(q.Fields(6).AsString());
        soma(uf, dia, CreditoStDoCfop(q.Fields(2).AsInteger()), st,
             FundoPobrezaSubstituicao(uf, dia, fundo, q.Fields(3).AsMoeda(), q.Fields(4).AsMoeda(), st,
                                      FundoProprioDaLinha(q, uf, dia, fundo, 7)));
    }
}

// A balance's debits and credits by month and state: (year × 12 + month, state) -> debits, credits.
using MovimentoDosMeses = std::map<std::pair<int, QString>, std::pair<Moeda, Moeda>>;

// The credit each state carries out of the months of `meses`, month after month: what is left of its credit
// after the month's debits, kept while positive. The balance a month carries is the "saldo credor de período
// anterior" of the next (Guia Prático EFD ICMS/IPI: E210 field 14 is field 03 of the next month; E310 fields
// 11 and 21 are fields 03 and 13 of the next).
QHash<QString, Moeda> SaldoCredorDosMeses(const MovimentoDosMeses& meses) {
    QHash<QString, Moeda> credito;
    for (const auto& [chave, valores] : meses) {
        const Moeda saldo = credito.value(chave.second) + valores.second - valores.first;
        credito[chave.second] = saldo > Moeda() ? saldo : Moeda();
    }
    return credito;
}

// The credit of each state carried into the month: each earlier month's returns less its withholdings.
QHash<QString, Moeda> CreditoStAnterior(QDate ini) {
    MovimentoDosMeses meses; // withheld, returned
    const QString antes = QStringLiteral("n.not_dh<") + DataSQL(ini);
    for (TNQuery q(QStringLiteral("select extract(year from n.not_dh)*12+extract(month from n.not_dh),"
                                  "n.not_uf,sum(n.not_v_icms_s) from notas n where n.not_es='S' and "
                                  "n.not_v_icms_s>0 and ") +
                   NotaValidaSQL(QStringLiteral("n.")) + QStringLiteral(" and ") + antes +
                   QStringLiteral(" group by 1,2"));
         !q.Eof(); q.Next())
        meses[{q.Fields(0).AsInteger(), q.Fields(1).AsString().trimmed()}].first += q.Fields(2).AsMoeda();
    CreditosStEntradas(antes, [&meses](const QString& uf, QDate dia, CreditoStEntrada, Moeda st, Moeda) {
        meses[{dia.year() * 12 + dia.month(), uf}].second += st;
    });
    return SaldoCredorDosMeses(meses);
}

// The sharing's credits of each state carried into the month, the DIFAL's and the fund's apart: each earlier
// month's returns (entries, their C101 a credit of E310 fields 06 and 16) less its sales (fields 04 and 14),
// from the rows the C101 lines are made of; the origin's share goes to the company's own state.
struct CreditoPartilha {
    QHash<QString, Moeda> difal, fcp;
};
CreditoPartilha CreditoPartilhaAnterior(QDate ini) {
    MovimentoDosMeses difal, fcp;
    for (TNQuery q(QStringLiteral("select extract(year from n.not_dh)*12+extract(month from n.not_dh),"
                                  "n.not_uf,n.not_es,c.not_vl_fpc_uf_dest,c.not_vl_icms_uf_dest,"
                                  "c.not_vl_icms_uf_rem from notas n join notas_c101 c on c.not_id=n.not_id "
                                  "where ") +
                   NotaValidaSQL(QStringLiteral("n.")) + QStringLiteral(" and n.not_dh<") + DataSQL(ini));
         !q.Eof(); q.Next()) {
        const int mes = q.Fields(0).AsInteger();
        const QString uf = q.Fields(1).AsString().trimmed();
        const bool credito = q.Fields(2).AsString().trimmed() == u"E";
        const auto soma = [&](MovimentoDosMeses& meses, const QString& estado, Moeda valor) {
            const Moeda v = Arredonda(valor < Moeda() ? -valor : valor);
            auto& m = meses[{mes, estado}];
            (credito ? m.second : m.first) += v;
        };
        soma(fcp, uf, q.Fields(3).AsMoeda());
        soma(difal, uf, q.Fields(4).AsMoeda());
        soma(difal, UFEmpresa, q.Fields(5).AsMoeda());
    }
    return {SaldoCredorDosMeses(difal), SaldoCredorDosMeses(fcp)};
}

// What each day's guides are left to pay once the period's credits are taken. A guide per operation is due
// as the goods leave, whatever the month brings later; the books net the month's credits (E210 field 13,
// E310 fields 10 and 20), and the obligations sum to what they leave to pay (Guia Prático EFD ICMS/IPI,
// E250 and E316): the credits come off the latest days first, each day keeping its exit's date. One
// balance (E210) lets a credit its own part can't take go to the other's; two (E310's DIFAL and fund) don't.
struct DevidoDoDia {
    Moeda principal, fundo;
};
std::map<QDate, DevidoDoDia> DescontaCreditosDosDias(std::map<QDate, DevidoDoDia> dias,
                                                     Moeda creditoPrincipal, Moeda creditoFundo,
                                                     bool umSaldo) {
    const auto desconta = [&dias](Moeda DevidoDoDia::*parte, Moeda& credito) {
        for (auto d = dias.rbegin(); d != dias.rend() && credito > Moeda(); ++d) {
            const Moeda tirado = std::min(credito, d->second.*parte);
            d->second.*parte -= tirado;
            credito -= tirado;
        }
    };
    desconta(&DevidoDoDia::principal, creditoPrincipal);
    desconta(&DevidoDoDia::fundo, creditoFundo);
    if (umSaldo) {
        desconta(&DevidoDoDia::fundo, creditoPrincipal);
        desconta(&DevidoDoDia::principal, creditoFundo);
    }
    return dias;
}

// E200 to E250 per state of the month's substitution: withheld by the exits (field 08), credited by the
// entries that state ST (04 returns, 05 ressarcimentos, 06 the others) and by what the months before
// carried (03); what is left is paid (13, E250), what the credits pass it by is carried (14) (Guia Prático
// EFD ICMS/IPI, E210). The poverty fund inside what is
// paid has its own E250 (obligation 006, table 5.4), as the XML states it apart (vFCPST).
void Substituicao(ExecucaoSpedFiscal& e, QStringList& linhas) {
    std::map<QString, SubstituicaoEstado> estados;
    const QString periodo = PeriodoSQL(QStringLiteral("n.not_dh"), e.ini, e.fim);
    if (e.st) {
        for (TNQuery q(
                 QStringLiteral("select n.not_uf,cast(n.not_dh as date),sum(n.not_v_icms_s) from notas n "
                                "where n.not_es='S' and n.not_v_icms_s>0 and ") +
                 NotaValidaSQL(QStringLiteral("n.")) + QStringLiteral(" and ") + periodo +
                 QStringLiteral(" group by 1,2"));
             !q.Eof(); q.Next()) {
            SubstituicaoEstado& s = estados[q.Fields(0).AsString().trimmed()];
            s.movimento = true;
            const Moeda retido = Arredonda(q.Fields(2).AsMoeda());
            s.retido += retido;
            s.dias[q.Fields(1).AsDate()].retido += retido;
        }
        for (TNQuery q(
                 QStringLiteral("select n.not_uf,n.not_dh,i.itn_icms_st,i.itn_bc_st,i.itn_vicms_st,"
                                "m.mat_fundo_pobreza,n.not_modelo,i.cst_id,i.itn_bc_icms,i.itn_vicms from "
                                "itemns i join notas n on n.not_id=i.not_id left "
                                "join materiais m on m.mat_id=i.mat_id where n.not_es='S' and "
                                "i.itn_vicms_st>0 and ") +
                 NotaValidaSQL(QStringLiteral("n.")) + QStringLiteral(" and ") + periodo);
             !q.Eof(); q.Next()) {
            const QString uf = q.Fields(0).AsString().trimmed();
            const QDate dia = q.Fields(1).AsDate();
            const FundoProduto doCadastro = FundoDoCadastro(q.Fields(5).AsString());
            const Moeda fundo = FundoPobrezaSubstituicao(uf, dia, doCadastro, q.Fields(2).AsMoeda(),
                                                         q.Fields(3).AsMoeda(), q.Fields(4).AsMoeda(),
                                                         FundoProprioDaLinha(q, uf, dia, doCadastro, 6));
            estados[uf].fundoRetido += fundo;
            estados[uf].dias[dia].fundo += fundo;
        }
        CreditosStEntradas(
            periodo, [&estados](const QString& uf, QDate, CreditoStEntrada credito, Moeda st, Moeda fundo) {
                SubstituicaoEstado& s = estados[uf];
                s.movimento = true;
                switch (credito) {
                case CreditoStEntrada::Devolucao:
                    s.devolvido += st;
                    break;
                case CreditoStEntrada::Ressarcimento:
                    s.ressarcido += st;
                    break;
                case CreditoStEntrada::Outros:
                    s.outrosCreditos += st;
                    break;
                }
                s.fundoCreditado += fundo;
            });
    }
    const QHash<QString, Moeda> anterior = CreditoStAnterior(e.ini);
    for (auto it = anterior.cbegin(); it != anterior.cend(); ++it)
        if (it.value() > Moeda()) estados[it.key()].anterior = it.value();

    const QString zero = QStringLiteral("0");
    for (const auto& [uf, s] : estados) {
        if (!s.movimento && s.anterior <= Moeda()) continue;
        const Moeda creditos = s.Creditos();
        const Moeda devedor = s.retido > creditos ? s.retido - creditos : Moeda();
        const Moeda transportar = creditos > s.retido ? creditos - s.retido : Moeda();
        linhas << LinhaSped(QStringLiteral("E200"), {uf, SpedData(e.ini), SpedData(e.fim)});
        linhas << LinhaSped(QStringLiteral("E210"),
                            {s.movimento ? QStringLiteral("1") : zero, SpedValor(s.anterior),
                             SpedValor(s.devolvido), SpedValor(s.ressarcido), SpedValor(s.outrosCreditos),
                             zero, SpedValor(s.retido), zero, zero, SpedValor(devedor), zero,
                             SpedValor(devedor), SpedValor(transportar), zero});
        const Moeda fundoLiquido =
            s.fundoRetido > s.fundoCreditado ? s.fundoRetido - s.fundoCreditado : Moeda();
        const Moeda fundo = std::min(fundoLiquido, devedor);
        const bool inscrito = devedor > Moeda() && uf != UFEmpresa && InscritoNoEstado(e, uf);
        const auto e250 = [&](const QString& codOr, Moeda valor, ObrigacaoEfd obrigacao, QDate vencimento) {
            linhas << LinhaSped(QStringLiteral("E250"), {codOr, SpedValor(valor), SpedData(vencimento),
                                                         CodigoReceita(e, obrigacao, uf, inscrito), QString(),
                                                         QString(), QString(), QString(), SpedMes(e.ini)});
        };
        const QString codOr = uf == UFEmpresa ? QStringLiteral("002") : QStringLiteral("999");
        // Without its registration there the substitute pays each exit's withholding by a GNRE as the goods
        // leave, the guide going with them (Convênio ICMS 142/2018, cláusula décima quarta, II): a credit of
        // the month lessens what is left to pay, never the exit's due date.
        if (uf != UFEmpresa && !inscrito && devedor > Moeda()) {
            std::map<QDate, DevidoDoDia> dias;
            for (const auto& [dia, d] : s.dias) {
                const Moeda fundoDia = std::min(d.fundo, d.retido);
                dias[dia] = {d.retido - fundoDia, fundoDia};
            }
            const Moeda creditoFundo = std::min(s.fundoCreditado, creditos);
            for (const auto& [dia, d] :
                 DescontaCreditosDosDias(dias, creditos - creditoFundo, creditoFundo, true)) {
                if (d.principal > Moeda()) e250(codOr, d.principal, ObrigacaoEfd::Substituicao, dia);
                if (d.fundo > Moeda())
                    e250(QStringLiteral("006"), d.fundo, ObrigacaoEfd::SubstituicaoFcp, dia);
            }
            continue;
        }
        if (devedor - fundo > Moeda())
            e250(codOr, devedor - fundo, ObrigacaoEfd::Substituicao, e.fim.addDays(9));
        if (fundo > Moeda())
            e250(QStringLiteral("006"), fundo, ObrigacaoEfd::SubstituicaoFcp, e.fim.addDays(9));
    }
}

// E300 to E316 per state of the interstate-sharing totals, the company's own state first, then each state
// only a credit of the months before reaches. That credit (fields 03 and 13) and the returns' sharing
// (fields 06 and 16) are credited: what is left of the debits is paid, what the credits pass them by is
// carried (fields 11 and 21) (Guia Prático EFD ICMS/IPI, E310).
void Partilha(ExecucaoSpedFiscal& e, QStringList& linhas) {
    const QString zero = QStringLiteral("0");
    const bool comFcp = e.fim >= QDate(2017, 1, 1);
    const auto valor = [](const QStringList& lista, qsizetype i) { return DeTextoMoeda(lista.value(i)); };
    const auto devedor = [](Moeda debitos, Moeda creditos) {
        return debitos > creditos ? debitos - creditos : Moeda();
    };
    const CreditoPartilha anterior = CreditoPartilhaAnterior(e.ini);
    QStringList ufs = e.ufs;
    QStringList soComCredito;
    for (const QString& uf : anterior.difal.keys() + anterior.fcp.keys())
        if (!ufs.contains(uf) && !soComCredito.contains(uf) &&
            anterior.difal.value(uf) + anterior.fcp.value(uf) > Moeda())
            soComCredito << uf;
    soComCredito.sort();
    ufs << soComCredito;
    for (qsizetype i = 0; i < ufs.size(); ++i) {
        const QString& uf = ufs[i];
        const bool movimento = i < e.ufs.size();
        const Moeda antDifal = anterior.difal.value(uf), antFcp = anterior.fcp.value(uf);
        const Moeda debDifal = valor(e.difal, i), debFcp = valor(e.fcp, i);
        const Moeda credDifal = valor(e.difalCredito, i) + antDifal,
                    credFcp = valor(e.fcpCredito, i) + antFcp;
        const Moeda recolDifal = devedor(debDifal, credDifal), recolFcp = devedor(debFcp, credFcp);
        const Moeda sobraDifal = devedor(credDifal, debDifal), sobraFcp = devedor(credFcp, debFcp);
        const QString v = SpedValor(debDifal), w = SpedValor(debFcp);
        const QString indMov = movimento ? QStringLiteral("1") : zero;
        linhas << LinhaSped(QStringLiteral("E300"), {uf, SpedData(e.ini), SpedData(e.fim)});
        if (comFcp)
            linhas << LinhaSped(QStringLiteral("E310"), {indMov,
                                                         SpedValor(antDifal),
                                                         v,
                                                         zero,
                                                         SpedValor(credDifal - antDifal),
                                                         zero,
                                                         SpedValor(recolDifal),
                                                         zero,
                                                         SpedValor(recolDifal),
                                                         SpedValor(sobraDifal),
                                                         zero,
                                                         SpedValor(antFcp),
                                                         w,
                                                         zero,
                                                         SpedValor(credFcp - antFcp),
                                                         zero,
                                                         SpedValor(recolFcp),
                                                         zero,
                                                         SpedValor(recolFcp),
                                                         SpedValor(sobraFcp),
                                                         zero});
        else // one balance of both before 2017
            linhas << LinhaSped(QStringLiteral("E310"),
                                {indMov, SpedValor(antDifal + antFcp), v, zero, w,
                                 SpedValor(credDifal - antDifal), SpedValor(credFcp - antFcp), zero,
                                 SpedValor(recolDifal + recolFcp), zero, SpedValor(recolDifal + recolFcp),
                                 SpedValor(sobraDifal + sobraFcp), zero});
        const bool inscrito = uf != UFEmpresa && InscritoNoEstado(e, uf);
        const auto e316 = [&](const QString& codOr, Moeda quanto, ObrigacaoEfd obrigacao,
                              const QDate& vencimento) {
            linhas << LinhaSped(QStringLiteral("E316"), {codOr, SpedValor(quanto), SpedData(vencimento),
                                                         CodigoReceita(e, obrigacao, uf, inscrito), QString(),
                                                         QString(), QString(), QString(), SpedMes(e.ini)});
        };
        // The state of destination is paid the sharing and its poverty fund by two GNREs, each under its
        // own code; the fund is the obligation "006" of table 5.4 (and never the origin's).
        const QString aRecolher = QStringLiteral("000");
        // Without a registration there, each sale's guides were due as the goods left (Convênio ICMS
        // 236/2021, cláusula sexta): a return credited in the month, or a credit carried into it, lessens
        // what is left to pay, never the sale's due date; a registered company pays the month by the 15th
        // of the next.
        const auto dias = e.partilhaPorDia.constFind(uf);
        if (uf != UFEmpresa && !inscrito && dias != e.partilhaPorDia.cend()) {
            std::map<QDate, DevidoDoDia> devido;
            for (auto d = dias->cbegin(); d != dias->cend(); ++d)
                devido[d.key()] = {d->difal, d->fcp};
            for (const auto& [dia, d] : DescontaCreditosDosDias(devido, credDifal, credFcp, false)) {
                if (d.principal > Moeda()) e316(aRecolher, d.principal, ObrigacaoEfd::Partilha, dia);
                if (d.fundo > Moeda()) e316(QStringLiteral("006"), d.fundo, ObrigacaoEfd::PartilhaFcp, dia);
            }
            continue;
        }
        const QDate mesSeguinte = e.fim.addDays(15);
        if (recolFcp > Moeda()) {
            if (recolDifal > Moeda()) e316(aRecolher, recolDifal, ObrigacaoEfd::Partilha, mesSeguinte);
            e316(QStringLiteral("006"), recolFcp, ObrigacaoEfd::PartilhaFcp, mesSeguinte);
        } else if (recolDifal > Moeda() || credDifal + credFcp == Moeda()) {
            e316(aRecolher, recolDifal, ObrigacaoEfd::Partilha, mesSeguinte);
        }
    }
}

// Field `n` of a line, REG being field 1.
QString CampoDaLinha(const QString& linha, int n) {
    return linha.section(u'|', n, n);
}

} // namespace

QStringList LinhasObrigacoesE116(const QString& icmsRecolher, const QString& debitosEspeciais, QDate ini,
                                 QDate vencimento, const QString& codRec, const QString& codRecEspeciais,
                                 Moeda fundoProprio) {
    QStringList linhas;
    const auto e116 = [&](const QString& codOr, const QString& valor) {
        const QString& codigo = codOr != u"000" && !codRecEspeciais.isEmpty() ? codRecEspeciais : codRec;
        QStringList campos = {codOr,     valor,    SpedData(vencimento), codigo, QString(), QString(),
                              QString(), QString()};
        if (ini > QDate(2010, 12, 31)) campos << SpedMes(ini);
        linhas << LinhaSped(QStringLiteral("E116"), campos);
    };
    e116(QStringLiteral("000"), icmsRecolher);
    const Moeda especiais = DeTextoMoeda(debitosEspeciais);
    const Moeda fundo = std::clamp(fundoProprio, Moeda(), std::max(especiais, Moeda()));
    if (fundo > Moeda()) e116(QStringLiteral("006"), SpedValor(fundo));
    if (especiais - fundo > Moeda()) e116(QStringLiteral("090"), SpedValor(especiais - fundo));
    return linhas;
}

QString DivergenciaObrigacoesE116(const QStringList& blocoE) {
    Moeda devido, obrigacoes;
    bool temE110 = false;
    for (const QString& l : blocoE) {
        const QString reg = CampoDaLinha(l, 1);
        if (reg == u"E110") {
            temE110 = true;
            devido = DeTextoMoeda(CampoDaLinha(l, 13)) + DeTextoMoeda(CampoDaLinha(l, 15));
        } else if (reg == u"E116") {
            obrigacoes += DeTextoMoeda(CampoDaLinha(l, 3));
        }
    }
    if (!temE110 || obrigacoes == devido) return {};
    return QStringLiteral("O arquivo não foi gerado: as obrigações a recolher do registro E116 somam R$ ") +
           FormataValorMilhar(obrigacoes) +
           QStringLiteral(", mas o ICMS a recolher mais os débitos especiais do registro E110 somam R$ ") +
           FormataValorMilhar(devido) +
           QStringLiteral(". Recalcule a apuração do mês e gere o arquivo de novo.");
}

void GeraBlocoESpedFiscal(ExecucaoSpedFiscal& e) {
    QStringList linhas;
    linhas << QStringLiteral("|E001|0|");
    linhas << LinhaSped(QStringLiteral("E100"), {SpedData(e.ini), SpedData(e.fim)});

    TNQuery apu(QStringLiteral("select * from apuracao") + Chave(e.apu_id));
    linhas << LinhaSped(QStringLiteral("E110"),
                        {Valor(apu, "APU_SAI_V_ICMS"), Valor(apu, "E110_VL_AJ_DEBITOS"),
                         Valor(apu, "E110_VL_TOT_AJ_DEBITOS"), Valor(apu, "E110_VL_ESTORNOS_CRED"),
                         Valor(apu, "APU_ENT_V_ICMS"), Valor(apu, "E110_VL_AJ_CREDITOS"),
                         Valor(apu, "E110_VL_TOT_AJ_CREDITOS"), Valor(apu, "E110_VL_ESTORNOS_DEB"),
                         Valor(apu, "E110_VL_SLD_CREDOR_ANT"), Valor(apu, "E110_VL_SLD_APURADO"),
                         Valor(apu, "E110_VL_TOT_DED"), Valor(apu, "E110_VL_ICMS_RECOLHER"),
                         Valor(apu, "E110_VL_SLD_CREDOR_TRANSPORTAR"), Valor(apu, "E110_DEB_ESP")});

    // The adjustments in the order they were entered.
    for (TNQuery q(QStringLiteral("select * from apuracao_sped_e111") + Chave(e.apu_id) +
                   QStringLiteral(" order by ase_id"));
         !q.Eof(); q.Next())
        linhas << LinhaSped(
            QStringLiteral("E111"),
            {Texto(q, "COD_AJ_APUR"), TextoDigitado(q, "DESCR_COMPL_AJ"), Valor(q, "VL_AJ_APUR")});

    linhas << LinhasObrigacoesE116(Valor(apu, "E110_VL_ICMS_RECOLHER"), Valor(apu, "E110_DEB_ESP"), e.ini,
                                   e.fim.addDays(9), CodigoReceita(e, ObrigacaoEfd::IcmsProprio),
                                   CodigoReceita(e, ObrigacaoEfd::DebitoEspecial),
                                   FundoProprioDosDebitosEspeciais(e.apu_id));

    Substituicao(e, linhas);
    Partilha(e, linhas);

    if (e.indAtiv == u"0") {
        linhas << LinhaSped(QStringLiteral("E500"), {QStringLiteral("0"), SpedData(e.ini), SpedData(e.fim)});
        for (TNQuery q(QStringLiteral("select * from apuracao_sped_e510") + Chave(e.apu_id) +
                       QStringLiteral(" order by cfop,cst_ipi"));
             !q.Eof(); q.Next())
            linhas << LinhaSped(QStringLiteral("E510"),
                                {Texto(q, "CFOP"), Texto(q, "CST_IPI"), Valor(q, "VL_CONT_IPI"),
                                 Valor(q, "VL_BC_IPI"), Valor(q, "VL_IPI")});
        linhas << LinhaSped(QStringLiteral("E520"),
                            {Valor(apu, "E520_VL_SD_ANT_IPI"), Valor(apu, "APU_SAI_V_IPI"),
                             Valor(apu, "APU_ENT_V_IPI"), Valor(apu, "E520_VL_OD_IPI"),
                             Valor(apu, "E520_VL_OC_IPI"), Valor(apu, "E520_VL_SC_IPI"),
                             Valor(apu, "E520_VL_SD_IPI")});
        for (TNQuery q(QStringLiteral("select * from apuracao_sped_e530") + Chave(e.apu_id) +
                       QStringLiteral(" order by ase_id"));
             !q.Eof(); q.Next())
            linhas << LinhaSped(QStringLiteral("E530"),
                                {Texto(q, "IND_AJ"), Valor(q, "VL_AJ"), Texto(q, "COD_AJ"),
                                 Texto(q, "IND_DOC"), TextoDigitado(q, "NUM_DOC"),
                                 TextoDigitado(q, "DESCR_AJ")});
    }

    linhas << QStringLiteral("|E990|") + QString::number(linhas.size() + 1) + u'|';
    e.blocoE << linhas;
}

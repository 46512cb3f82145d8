// The contributions withheld from the company at source in the EFD-Contribuições: what each paying source
// withheld in the month (F600), what of it and of earlier months' balances the month's contribution takes
// (M200/M600 fields 06 and 10) and the control of each month's withholding (1300/1700).
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_contribuicoes_c100.h"
#include "taxbooks/efd_linhas.h"
#include "taxrules/aliquotas_contribuicoes.h"
#include "taxrules/credito_pessoa.h"
#include "taxrules/cst_credito.h"
#include "taxrules/piscofins_itens.h"
#include "taxrules/retencao_fonte.h"

#include <algorithm>

namespace {

Moeda Soma(const QString& sql) {
    TNQuery q(sql);
    return q.Eof() ? Moeda() : q.Fields(0).AsMoeda();
}

// A paying source's nature as its registry keeps it: a note's or a service's.
struct Lida {
    QString cnpj, natureza;
    int pId = 0;
    QString nome;
    Moeda base, pis, cofins;
};

// The exit notes of the period marked as withheld; the mark first, so that the other conditions are
// weighed only for the few notes that have it.
QString NotasRetidas(QDate ini, QDate fim) {
    return QStringLiteral("a.not_retencao_pis_cof='S' and ") +
           PeriodoSQL(QStringLiteral("a.not_dh"), ini, fim) + QStringLiteral(" and ") +
           NotaConfirmadaSQL(QStringLiteral("a.")) +
           QStringLiteral(" and a.not_es='S' and a.not_dh_c is null");
}

// What every paying source withheld in the period: the services rendered as their documents state it;
// a note, at the rates of who paid it (AliquotasRetencaoFonte) on the amount it paid, the note's total
// (Lei 9.430/1996 art. 64: "sobre o valor a ser pago"). A source without its nature is named in
// `semNatureza`, one whose nature has no rate on notes in `semAliquota`, and a note without its
// recipient's CNPJ, which F600 needs, in `semFonte`.
QList<Lida> Le(QDate ini, QDate fim, QStringList* semNatureza, QStringList* semAliquota,
               QStringList* semFonte) {
    QList<Lida> lidas;
    const auto natureza = [&](const TNQuery& q) -> std::optional<QString> {
        const QString n = q.Fields(1).AsString().trimmed();
        if (NaturezaRetencao(n)) return n;
        if (semNatureza)
            *semNatureza << MsgSemNaturezaRetencao(q.Fields(2).AsInteger(), q.Fields(3).AsString());
        return std::nullopt;
    };
    for (TNQuery q(QStringLiteral("select b.p_cpf_cnpj,b.p_nat_ret,b.p_id,b.p_nome,a.spe_vl_pis_ret,"
                                  "a.spe_vl_cofins_ret,a.spe_dt_doc from sped_a100 a join cliente b on "
                                  "b.p_id=a.spe_cod_part where a.spe_ind_oper='1' and a.spe_cod_sit='00' and "
                                  "(a.spe_vl_pis_ret>0 or a.spe_vl_cofins_ret>0) and ") +
                   PeriodoSQL(QStringLiteral("a.spe_dt_doc"), ini, fim) +
                   QStringLiteral(" order by a.spe_id"));
         !q.Eof(); q.Next()) {
        const std::optional<QString> n = natureza(q);
        if (!n) continue;
        const Moeda cofins = q.Fields(5).AsMoeda();
        // the base the COFINS withheld was taken from, at the rate of who withheld, or else at the services'
        // own (Lei 10.833/2003 art. 31)
        const QDate dia = q.Fields(6).AsDate();
        auto taxas = AliquotasRetencaoFonte(*n, dia);
        if (!taxas) taxas = AliquotasRetencaoFonte(QStringLiteral("03"), dia);
        const Moeda base = taxas && taxas->second > Moeda() ? cofins * Moeda(100) / taxas->second : Moeda();
        lidas.append({q.Fields(0).AsString().trimmed(), *n, q.Fields(2).AsInteger(), q.Fields(3).AsString(),
                      base, q.Fields(4).AsMoeda(), cofins});
    }
    // One reading of the month's withheld notes, with their recipient or without it (one row at most).
    for (TNQuery q(QStringLiteral("select c.dest_cnpj_cpf,b.p_nat_ret,coalesce(b.p_id,a.p_id),"
                                  "coalesce(b.p_nome,c.dest_xnome),a.not_vtotal,a.not_dh,a.not_num,a.not_id,"
                                  "iif(trim(coalesce(c.dest_cnpj_cpf,''))<>'',1,0) from notas a left join "
                                  "notas_dest c on c.not_id=a.not_id left join cliente b on b.p_id=a.p_id "
                                  "where ") +
                   NotasRetidas(ini, fim) + QStringLiteral(" order by a.not_id"));
         !q.Eof(); q.Next()) {
        if (q.Fields(8).AsInteger() == 0) {
            if (semFonte)
                *semFonte << QStringLiteral("Nota %1 (ID %2) com retenção de PIS/COFINS sem o CNPJ do "
                                            "destinatário: fora do registro F600.")
                                 .arg(q.Fields(6).AsString().trimmed(), q.Fields(7).AsString().trimmed());
            continue;
        }
        const std::optional<QString> n = natureza(q);
        if (!n) continue;
        const QDate dia = q.Fields(5).AsDate();
        const auto taxas = AliquotasRetencaoFonte(*n, dia);
        if (!taxas) {
            // from the contributions' end nothing is withheld
            if (semAliquota && AliquotaPisRegime(true, dia) > Moeda())
                *semAliquota << QStringLiteral("Nota %1 (ID %2) com retenção de PIS/COFINS de quem a "
                                               "natureza %3 do cadastro não dá alíquota sobre mercadorias: "
                                               "informe no cadastro do cliente quem reteve.")
                                    .arg(q.Fields(6).AsString().trimmed(), q.Fields(7).AsString().trimmed(),
                                         *n);
            continue;
        }
        const Moeda total = q.Fields(4).AsMoeda();
        lidas.append({q.Fields(0).AsString().trimmed(), *n, q.Fields(2).AsInteger(), q.Fields(3).AsString(),
                      total, Arredonda(total * taxas->first / Moeda(100)),
                      Arredonda(total * taxas->second / Moeda(100))});
    }
    return lidas;
}

// One month's withholding of one nature, and how much of it the months up to the run's took.
struct Saldo {
    QString natureza;
    QDate mes;
    Moeda apurado, usado;
    Moeda Resta() const { return apurado - usado; }
};

// Takes up to `devido` from the balances, the oldest first; answers what it took.
Moeda Deduz(std::vector<Saldo>& saldos, Moeda devido) {
    Moeda deduzido;
    for (Saldo& s : saldos) {
        const Moeda parte = std::min(s.Resta(), devido - deduzido);
        if (parte <= Moeda()) continue;
        s.usado += parte;
        deduzido += parte;
    }
    return deduzido;
}

// A withholding can be deducted for five years (Código Tributário Nacional, art. 168).
constexpr int MesesDeSaldo = 60;

// The first month before `mes`, within the years a balance lasts, whose own documents state a withholding.
std::optional<QDate> PrimeiroMesRetido(QDate mes) {
    const QDate inicio = SomaMeses(-MesesDeSaldo, mes), fim = mes.addDays(-1);
    QDate primeiro;
    for (const QString& sql :
         {QStringLiteral("select min(a.spe_dt_doc) from sped_a100 a where a.spe_ind_oper='1' and "
                         "a.spe_cod_sit='00' and (a.spe_vl_pis_ret>0 or a.spe_vl_cofins_ret>0) and ") +
              PeriodoSQL(QStringLiteral("a.spe_dt_doc"), inicio, fim),
          QStringLiteral("select min(a.not_dh) from notas a where ") + NotasRetidas(inicio, fim)}) {
        TNQuery q(sql);
        if (q.Eof() || q.Fields(0).IsNull()) continue;
        const QDate dia = q.Fields(0).AsDate();
        if (!primeiro.isValid() || dia < primeiro) primeiro = dia;
    }
    if (!primeiro.isValid()) return std::nullopt;
    return PrimeiroDiaMes(primeiro);
}

} // namespace

Moeda ReducaoDevolucoesCumulativa(Moeda devolucoes, Moeda aliquota) {
    return Arredonda(devolucoes.ParaDouble() * aliquota.ParaDouble() / 100);
}

std::pair<Moeda, Moeda> ContribuicaoDoMesSpedContribuicoes(QDate ini, QDate fim) {
    ExecucaoSpedContribuicoes m;
    m.ini = ini;
    m.fim = fim;
    m.grupo = LeDadosInstalacao().EhDoGrupo(CNPJEmpresa);
    m.cumulativo = EmpresaCumulativaContribuicoes(ini);
    ReceitasSpedContribuicoes(m);
    Moeda pis, cofins;
    const auto debito = [](const QString& cst) {
        return cst == u"01" || cst == u"02" || cst == u"03" || cst == u"05";
    };
    for (const LinhaItemContribuicoes& l : LinhasItensSpedContribuicoes(m)) {
        if (debito(l.cst)) {
            pis += l.pis;
            cofins += l.cofins;
        } else if (!m.cumulativo && CstDeCredito(l.cst)) {
            pis -= l.pis;
            cofins -= l.cofins;
        }
    }
    const QString servicos = QStringLiteral(" from sped_a100 where spe_cod_sit='00' and ") +
                             PeriodoSQL(QStringLiteral("spe_dt_doc"), ini, fim);
    const QString prestados = servicos + QStringLiteral(" and spe_ind_oper='1'");
    pis += Soma(QStringLiteral("select sum(spe_vl_pis)") + prestados);
    cofins += Soma(QStringLiteral("select sum(spe_vl_cofins)") + prestados);
    const QString cupons = QStringLiteral(" from ecf a join item_ecf b on b.cf_id=a.cf_id where ") +
                           PeriodoSQL(QStringLiteral("a.cf_dh"), ini, fim) +
                           QStringLiteral(" and a.cf_cancelado is null and b.icf_cancelado is null and "
                                          "b.icf_cst_pis_cof in('01','02','03','05')");
    pis += Soma(QStringLiteral("select sum(b.icf_pis)") + cupons);
    cofins += Soma(QStringLiteral("select sum(b.icf_cof)") + cupons);
    const QString aluguel =
        QStringLiteral(" from sped_f100 where ") + PeriodoSQL(QStringLiteral("spe_dt_oper"), ini, fim);
    if (m.cumulativo) {
        // the returns of sales, as M220/M620 take them out
        pis -= ReducaoDevolucoesCumulativa(m.devolucoes, AliquotaPisRegime(true, fim));
        cofins -= ReducaoDevolucoesCumulativa(m.devolucoes, AliquotaCofinsRegime(true, fim));
    } else {
        // the credits the file takes beside the notes': services taken, rent (F100), freight, electricity
        const QString tomados = servicos + QStringLiteral(" and spe_ind_oper='0' and spe_vl_pis>0");
        pis -= Soma(QStringLiteral("select sum(spe_vl_pis)") + tomados) +
               Soma(QStringLiteral("select sum(spe_vl_pis)") + aluguel);
        cofins -= Soma(QStringLiteral("select sum(spe_vl_cofins)") + tomados) +
                  Soma(QStringLiteral("select sum(spe_vl_cofins)") + aluguel);
        for (const ConhecimentoSpedContribuicoes& c : ConhecimentosSpedContribuicoes(m)) {
            pis -= c.pis;
            cofins -= c.cofins;
        }
        const CreditoEnergiaContribuicoes energia = EnergiaDoMesContribuicoes(m);
        pis -= energia.pis;
        cofins -= energia.cofins;
    }
    return {std::max(pis, Moeda()), std::max(cofins, Moeda())};
}

void RetencoesF600SpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    e.pisRetido = e.cofinsRetido = Moeda();
    e.retidoPorNatureza.clear();
    e.retencoes.reset();
    // F600 needs the source's CNPJ: a note without its recipient row is left out and named.
    QStringList semNatureza, semAliquota, semFonte;
    const QList<Lida> lidas = Le(e.ini, e.fim, &semNatureza, &semAliquota, &semFonte);
    e.avisos << semFonte;
    // A withholding of an unknown source's nature can't be written, nor deducted without its F600.
    if (!semNatureza.isEmpty() || !semAliquota.isEmpty()) {
        semNatureza.removeDuplicates();
        MostraMensagem((semNatureza + semAliquota).join(QStringLiteral("\r\r")));
        e.interrompido = true;
        return;
    }
    // One F600 per paying source and nature (Guia Prático EFD-Contribuições, F600: "consolidadas por
    // fonte pagadora e natureza da retenção"), in any regime.
    QList<Lida> fontes;
    for (const Lida& l : lidas) {
        auto it = std::find_if(fontes.begin(), fontes.end(),
                               [&](const Lida& f) { return f.cnpj == l.cnpj && f.natureza == l.natureza; });
        if (it == fontes.end()) {
            fontes.append(l);
        } else {
            it->base += l.base;
            it->pis += l.pis;
            it->cofins += l.cofins;
        }
        e.retidoPorNatureza[l.natureza].first += l.pis;
        e.retidoPorNatureza[l.natureza].second += l.cofins;
    }
    for (const Lida& f : fontes)
        e.blocoF << LinhaSped(QStringLiteral("F600"),
                              {f.natureza, SpedData(e.fim), SpedValor(f.base), SpedValor(f.pis + f.cofins),
                               QString(), e.cumulativo ? QStringLiteral("1") : QStringLiteral("0"), f.cnpj,
                               SpedValor(f.pis), SpedValor(f.cofins), QStringLiteral("0")});
}

void ApuraRetencoesSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    if (e.retencoes) return;
    RetencoesApuradas& r = e.retencoes.emplace();
    const QDate mes = PrimeiroDiaMes(e.ini);
    std::vector<Saldo> pis, cofins;
    const auto comSaldo = [](const std::vector<Saldo>& saldos) {
        return std::any_of(saldos.cbegin(), saldos.cend(),
                           [](const Saldo& s) { return s.Resta() > Moeda(); });
    };
    // Each earlier month's balance as its own months took it: the same rule, month by month, from the first
    // withholding a balance can still come from.
    if (const std::optional<QDate> primeiro = PrimeiroMesRetido(mes)) {
        for (QDate m = *primeiro; m < mes; m = m.addMonths(1)) {
            std::map<QString, std::pair<Moeda, Moeda>> porNatureza;
            for (const Lida& l : Le(m, UltimoDiaMes(m), nullptr, nullptr, nullptr)) {
                porNatureza[l.natureza].first += l.pis;
                porNatureza[l.natureza].second += l.cofins;
            }
            for (const auto& [natureza, valores] : porNatureza) {
                if (valores.first > Moeda()) pis.push_back({natureza, m, valores.first, Moeda()});
                if (valores.second > Moeda()) cofins.push_back({natureza, m, valores.second, Moeda()});
            }
            if (!comSaldo(pis) && !comSaldo(cofins)) continue;
            try {
                const auto [devidoPis, devidoCofins] = ContribuicaoDoMesSpedContribuicoes(m, UltimoDiaMes(m));
                Deduz(pis, devidoPis);
                Deduz(cofins, devidoCofins);
            } catch (const MesContribuicoesRecusado&) {
                // a month whose file can't be made took nothing
            }
        }
    }
    // What was used up before this month is no more controlled.
    const auto tiraUsados = [](std::vector<Saldo>& saldos) {
        saldos.erase(
            std::remove_if(saldos.begin(), saldos.end(), [](const Saldo& s) { return s.Resta() <= Moeda(); }),
            saldos.end());
    };
    tiraUsados(pis);
    tiraUsados(cofins);
    for (auto it = e.retidoPorNatureza.cbegin(); it != e.retidoPorNatureza.cend(); ++it) {
        if (it.value().first > Moeda()) pis.push_back({it.key(), mes, it.value().first, Moeda()});
        if (it.value().second > Moeda()) cofins.push_back({it.key(), mes, it.value().second, Moeda()});
    }
    if (pis.empty() && cofins.empty()) {
        e.pisRetido = e.cofinsRetido = Moeda();
        return;
    }
    const auto [devidoPis, devidoCofins] = ContribuicaoDoMesSpedContribuicoes(e.ini, e.fim);
    e.pisRetido = Deduz(pis, devidoPis);
    e.cofinsRetido = Deduz(cofins, devidoCofins);
    const auto controle = [](const std::vector<Saldo>& saldos) {
        std::vector<RetencaoControlada> linhas;
        for (const Saldo& s : saldos)
            linhas.push_back({s.natureza, s.mes, s.apurado, s.usado});
        return linhas;
    };
    r.pis = controle(pis);
    r.cofins = controle(cofins);
}

#include "reports/rel_contrib_previdenciaria.h"

#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "shell/instalacao.h"
#include "taxrules/aliquotas_contribuicoes.h"
#include "taxrules/cfop_receita.h"

namespace {

const QString CfopsVendas = CfopsReceitaVendaExportacao();
const QString CfopsVendasDistribuidor = CfopsReceitaVenda();
const QString CfopsDevolucaoItens = CfopsDevolucaoVendaItens();
const QString CfopsDevolucaoNotas = CfopsDevolucaoVendaNotas();
const QString CfopsExportacao = CfopsReceitaExportacaoNota();

class Somas {
public:
    Somas(QDate inicio, QDate fim)
        : notas_(QStringLiteral(" ") + NotaConfirmadaSQL(QStringLiteral("a.")) +
                 QStringLiteral(" and a.not_dh_c is null and ") +
                 PeriodoSQL(QStringLiteral("a.not_dh"), inicio, fim)),
          periodoCupons_(PeriodoSQL(QStringLiteral("a.cf_dh"), inicio, fim)) {}

    // Items of notes not linked to another document, by item CFOP. An item without expenses still counts.
    Moeda Itens(const QString& cfops, bool distribuidor) const {
        return ValorRelatorio(
            QStringLiteral("select sum(b.itn_quant*b.itn_prven+coalesce(b.itn_despesa,0)) from notas a "
                           "join itemns b on a.not_id=b.not_id") +
            Cliente(distribuidor) + QStringLiteral(" where") + notas_ +
            QStringLiteral(" and a.not_vinculada is null and b.itn_cfop in(") + cfops + QStringLiteral(")"));
    }
    // Notes without items, by header CFOP.
    Moeda NotasSemItem(const QString& cfops, bool distribuidor) const {
        return ValorRelatorio(
            QStringLiteral("select sum(a.not_vp+coalesce(a.not_despesa,0)) from notas a") +
            Cliente(distribuidor) + QStringLiteral(" where") + notas_ +
            QStringLiteral(" and a.not_vinculada is null and a.not_sem_item=\"S\" and a.fis_cfop in(") +
            cfops + QStringLiteral(")"));
    }
    Moeda Frete() const {
        return ValorRelatorio(
            QStringLiteral("select coalesce(sum(a.not_frete),0)+coalesce(sum(a.not_seguro),0)-"
                           "coalesce(sum(a.not_desconto),0) from notas a where") +
            notas_ + QStringLiteral(" and a.fis_cfop in(") + CfopsVendas + QStringLiteral(")"));
    }
    Moeda Cupons(bool distribuidor) const {
        return ValorRelatorio(
            QStringLiteral(
                "select sum(b.icf_quant*b.icf_valor) from ecf a join item_ecf b on a.cf_id=b.cf_id") +
            Cliente(distribuidor) +
            QStringLiteral(" where a.cf_cancelado is null and b.icf_cancelado is null and a.cf_servico is "
                           "null and ") +
            periodoCupons_);
    }
    Moeda Servicos(QDate inicio, QDate fim) const {
        return ValorRelatorio(QStringLiteral("select sum(spe_vl_doc) from sped_a100 where spe_cod_sit=\"00\" "
                                             "and spe_ind_oper=\"1\" and ") +
                              PeriodoSQL(QStringLiteral("spe_dt_doc"), inicio, fim));
    }
    Moeda Exportacoes() const {
        return ValorRelatorio(QStringLiteral("select sum(a.not_vtotal) from notas a where") + notas_ +
                              QStringLiteral(" and a.fis_cfop in(") + CfopsExportacao + QStringLiteral(")"));
    }

private:
    static QString Cliente(bool distribuidor) {
        return distribuidor ? QStringLiteral(" join cliente c on c.p_id=a.p_id and c.cli_distribuidor=\"S\"")
                            : QString();
    }

    QString notas_;
    QString periodoCupons_;
};

QString LinhaValor(const QString& rotulo, Moeda valor) {
    return PreencheDireita(rotulo, 45, u' ') + AlinhaDireita(FormataValorMilhar(valor), 20);
}

} // namespace

QString AtividadeCprbEmpresa() {
    return ValorDaEmpresa(QStringLiteral("CPRB"), CNPJEmpresa);
}

void MontaRelContribPrevidenciaria(QDate inicio, QDate fim, QStringList& linhas) {
    const Somas s(inicio, fim);
    const Moeda notas = s.Itens(CfopsVendas, false) + s.NotasSemItem(CfopsVendas, false) + s.Frete();
    const Moeda cupons = s.Cupons(false);
    const Moeda servicos = s.Servicos(inicio, fim);
    const Moeda devolucoes =
        Arredonda(s.Itens(CfopsDevolucaoItens, false) + s.NotasSemItem(CfopsDevolucaoNotas, false));
    Moeda distribuidor =
        s.Itens(CfopsVendasDistribuidor, true) + s.NotasSemItem(CfopsVendasDistribuidor, true);
    // Only Sergipe takes the coupon sales to resellers out of the retail revenue.
    if (UFEmpresa == QLatin1String("SE")) distribuidor += s.Cupons(true);
    distribuidor = Arredonda(distribuidor);
    const Moeda devolucoesRevenda =
        Arredonda(s.Itens(CfopsDevolucaoItens, true) + s.NotasSemItem(CfopsDevolucaoNotas, true));
    const Moeda exportacoes = Arredonda(s.Exportacoes());

    const Moeda receita = Arredonda(notas + cupons + servicos);
    const Moeda varejo = receita - distribuidor;
    const Moeda exclusoes = exportacoes + devolucoes - devolucoesRevenda;
    const Moeda base = varejo - exclusoes;
    // The rate of the company's own activity in the month; a company without one (or whose activity the
    // law no longer names) owes none.
    const QString atividade = AtividadeCprbEmpresa();
    const std::optional<Moeda> taxa = atividade.isEmpty() ? std::nullopt : AliquotaCprb(atividade, inicio);
    const Moeda contribuicao = taxa ? base * *taxa / Moeda(100) : Moeda();
    const QString aliquota =
        taxa ? FormataValor3Ponto(*taxa).replace(u'.', u',') + u'%' : QStringLiteral("sem contribuição");
    const QString rotuloAliquota =
        atividade.isEmpty() ? QStringLiteral("Alíquota (atividade não informada):")
                            : QStringLiteral("Alíquota (atividade ") + atividade + QStringLiteral("):");

    TdmoB::CabecarioEmpresa(linhas);
    linhas << QStringLiteral("Contribuição Previdenciária sobre Receita Bruta.              Período: de ") +
                  FormataData(inicio) + QStringLiteral(" de ") + FormataData(fim)
           << QStringLiteral("<hr>") << LinhaValor(QStringLiteral("Valor da receita bruta:"), receita)
           << LinhaValor(QStringLiteral("Receita varejo:"), varejo)
           << LinhaValor(QStringLiteral("Exclusões (Exportações + Devoluções varejo): "), exclusoes)
           << LinhaValor(QStringLiteral("Base Cálculo (Receita varejo - Exclusões):"), base)
           << PreencheDireita(rotuloAliquota, 45, u' ') + AlinhaDireita(aliquota, 20)
           << LinhaValor(QStringLiteral("Valor da contribuição:"), contribuicao) << QString() << QString()
           << QString() << QString() << LinhaValor(QStringLiteral("Faturamento Notas:"), notas)
           << LinhaValor(QStringLiteral("Faturamento Cupons:"), cupons)
           << LinhaValor(QStringLiteral("Faturamento Serviços:"), servicos)
           << LinhaValor(QStringLiteral("Exportações:"), exportacoes)
           << LinhaValor(QStringLiteral("Devoluções:"), devolucoes)
           << LinhaValor(QStringLiteral("Devoluções Revenda:"), devolucoesRevenda);
}

void RelContribPrevidenciaria() {
    QDateTime inicio, fim;
    if (!PedeMesRelatorio(inicio, fim)) return;
    QStringList linhas;
    MontaRelContribPrevidenciaria(inicio.date(), fim.date(), linhas);
    MostraListagem(linhas);
}

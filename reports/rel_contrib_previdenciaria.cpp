#include "reports/rel_contrib_previdenciaria.h"

#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "shell/instalacao.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxrules/aliquotas_contribuicoes.h"

namespace {

QString LinhaValor(const QString& rotulo, Moeda valor) {
    return PreencheDireita(rotulo, 45, u' ') + AlinhaDireita(FormataValorMilhar(valor), 20);
}

} // namespace

QString AtividadeCprbEmpresa() {
    return ValorDaEmpresa(QStringLiteral("CPRB"), CNPJEmpresa);
}

void MontaRelContribPrevidenciaria(QDate inicio, QDate fim, QStringList& linhas) {
    // The revenue, its exclusions and the resellers' share as the EFD-Contribuições file takes them for 0145
    // and block P.
    ExecucaoSpedContribuicoes arquivo;
    arquivo.ini = inicio;
    arquivo.fim = fim;
    arquivo.grupo = LeDadosInstalacao().EhDoGrupo(CNPJEmpresa);
    ReceitasSpedContribuicoes(arquivo);
    const Moeda notas = arquivo.vendasNotas;
    const Moeda cupons = arquivo.vendasCupons;
    const Moeda servicos = arquivo.vendasServicos;
    const Moeda devolucoes = Arredonda(arquivo.devolucoes);
    const Moeda devolucoesRevenda = Arredonda(DevolucoesDistribuidorSpedContribuicoes(inicio, fim));
    const Moeda exportacoes = Arredonda(arquivo.receitaExportacao);

    const Moeda receita = Arredonda(notas + cupons + servicos);
    // Base and contribution as block P states them: the IT services out of the activity's revenue, on a
    // line of their own at their rate, each value rounded.
    const CprbDoPeriodo cprb = CprbSpedContribuicoes(arquivo);
    const Moeda varejo = cprb.atividade;
    const Moeda exclusoes = cprb.exclusoes;
    const Moeda base = cprb.base;
    // The rate of the company's own activity in the month; a company without one (or whose activity the
    // law no longer names) owes none.
    const QString atividade = AtividadeCprbEmpresa();
    const std::optional<Moeda> taxa = atividade.isEmpty() ? std::nullopt : AliquotaCprb(atividade, inicio);
    const Moeda contribuicao = (taxa ? Arredonda(base * *taxa / Moeda(100)) : Moeda()) + cprb.contribuicaoTI;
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

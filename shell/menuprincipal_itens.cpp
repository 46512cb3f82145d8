#include "shell/menuprincipal_itens.h"

#include <QCheckBox>
#include <QDialog>

#include <stdexcept>
#include <string>

int IndiceDireito(const char* sufixo) {
    const std::string coluna = std::string("USU_") + sufixo;
    for (int k = 0; k < QuantidadeDireitos; ++k)
        if (coluna == TabelaDireitos[k].Coluna) return k;
    throw std::logic_error("direito desconhecido: " + coluna);
}

namespace {

using Condicao = std::function<bool(const ContextoMenu&)>;

Condicao R(const char* direito) {
    const int k = IndiceDireito(direito);
    return [k](const ContextoMenu& c) { return c.R(k); };
}

Condicao ROu(const char* direito1, const char* direito2) {
    const int k1 = IndiceDireito(direito1), k2 = IndiceDireito(direito2);
    return [k1, k2](const ContextoMenu& c) { return c.R(k1) || c.R(k2); };
}

Condicao E(Condicao a, Condicao b) {
    return [a, b](const ContextoMenu& c) { return a(c) && b(c); };
}

const Condicao Administrador = [](const ContextoMenu& c) { return c.Administrador(); };
const Condicao Desenvolvedor = [](const ContextoMenu& c) { return c.Desenvolvedor; };
const Condicao Cupons = [](const ContextoMenu& c) { return c.Cupons; };
const Condicao Financeiro = [](const ContextoMenu& c) { return c.UsaFinanceiro != QChar('N'); };
const Condicao Grupo = [](const ContextoMenu& c) { return c.Instalacao.EhDoGrupo(c.CNPJ); };
const Condicao UmaEmpresa = [](const ContextoMenu& c) { return c.Instalacao.EhEmpresa(c.CNPJ); };
const Condicao Filial1 = [](const ContextoMenu& c) { return c.Instalacao.EhFilial1(c.CNPJ); };
const Condicao Filial2 = [](const ContextoMenu& c) { return c.Instalacao.EhFilial2(c.CNPJ); };

Condicao NaUF(const char* uf) {
    return [uf](const ContextoMenu& c) { return c.UF.trimmed() == QLatin1String(uf); };
}

// Builders of the table's rows.
struct Linha {
    int nivel;
    const char* rotulo;
    bool reduzido;
    Condicao mostra;
};

ItemMenu Base(const Linha& l, TipoItem tipo) {
    ItemMenu item;
    item.Nivel = l.nivel;
    item.Rotulo = QString::fromUtf8(l.rotulo);
    item.Reduzido = l.reduzido;
    item.Mostra = l.mostra;
    item.Tipo = tipo;
    return item;
}

ItemMenu GrupoMenu(const Linha& l) {
    return Base(l, TipoItem::Grupo);
}

ItemMenu Tela(const Linha& l, const char* formulario, bool titulado = true, PreparoFormulario prepara = {}) {
    ItemMenu item = Base(l, TipoItem::Tela);
    item.Alvo = QLatin1String(formulario);
    item.Titulado = titulado;
    item.Prepara = std::move(prepara);
    return item;
}

ItemMenu Rotina(const Linha& l, const char* rotina) {
    ItemMenu item = Base(l, TipoItem::Rotina);
    item.Alvo = QLatin1String(rotina);
    return item;
}

ItemMenu Escolha(const Linha& l, const char* pergunta, const char* botao1, const char* rotina1,
                 const char* botao2, const char* rotina2) {
    ItemMenu item = Base(l, TipoItem::Escolha);
    item.Pergunta = QString::fromUtf8(pergunta);
    item.Botao1 = QString::fromUtf8(botao1);
    item.Alvo = QLatin1String(rotina1);
    item.Botao2 = QString::fromUtf8(botao2);
    item.Alvo2 = QLatin1String(rotina2);
    return item;
}

ItemMenu Especial(const Linha& l, TipoItem tipo) {
    return Base(l, tipo);
}

PreparoFormulario Propriedade(const char* nome, const char* valor) {
    return [nome, valor](QDialog& form) { form.setProperty(nome, QString::fromLatin1(valor)); };
}

// `caixas`: the check boxes' names, separated by commas.
PreparoFormulario Marca(const char* caixas) {
    return [caixas](QDialog& form) {
        for (const QString& caixa : QString::fromLatin1(caixas).split(u','))
            if (auto* chk = form.findChild<QCheckBox*>(caixa)) chk->setChecked(true);
    };
}

} // namespace

std::vector<ItemMenu> TabelaItensMenu(const DadosInstalacao& instalacao) {
    const QString integrador =
        instalacao.Integrador.isEmpty() ? QStringLiteral("Integrador") : instalacao.Integrador;
    const QByteArray rotuloIntegrador = (QStringLiteral("Planilha ") + integrador).toUtf8();
    const Condicao sempre;
    const Condicao rSai = R("R_SAI"), rEnt = R("R_ENT"), rSintegra = R("SINTEGRA");
    const Condicao rSaiCupons = E(rSai, Cupons);

    return {
        Rotina({0, "JONSON", true, Desenvolvedor}, "EnviaJsonCustoCompra"),
        Rotina({0, "Mercado Livre", true, Desenvolvedor}, "PlanRegrasMercadoLivre"),
        Rotina({0, "STSE", true, Desenvolvedor}, "PlanDefesaStSergipe"),

        GrupoMenu({0, "Cadastros...", true, sempre}),
        Tela({1, "Clientes / Fornecedores", true, R("C_CLI")}, "TfrmPessoa"),
        Tela({1, "Produtos", true, R("C_MAT")}, "TfrmEstoque"),
        Tela({1, "Empresa", true, R("EMPRESA")}, "TfrmEmp"),
        Tela({1, "Condições de Pagamento", true, R("C_FP")}, "TfrmFP1"),
        Rotina({1, "Unidades de Medida", true, R("C_MAT")}, "TdmoB.CadUnidades"),
        Rotina({1, "Serviços Sped", false, R("C_MAT")}, "TdmoB.CadServico"),

        GrupoMenu({0, "Estoque...", false, sempre}),
        Tela({1, "Tabela de Produtos", false, R("TAB_PROD")}, "TfrmTP"),
        Tela({1, "Produção", false, R("C_PROD")}, "TfrmProducao1"),
        Tela({1, "Transferências Internas", false, R("C_TI")}, "TfrmTILote"),
        Tela({1, "Reserva de Materiais", false, R("TAB_PROD")}, "TfrmReserva"),
        Tela({1, "Reclassificação de Materiais", false, R("I_TI")}, "TfrmReclass"),
        Tela({1, "Fluxo de Estoque", false, R("FLU")}, "TfrmFluxoNovo"),
        Tela({1, "Controle de RMA", false, E(R("C_RMA"), UmaEmpresa)}, "TfrmRMA"),
        Tela({1, "Remessas Pendentes", false, R("C_RMA")}, "TfrmRemessa"),
        Tela({1, "Industrialização por Encomenda", false, R("ES_TER")}, "TfrmIndust"),
        Tela({1, "Requisição Interna", false, ROu("REQUISICAO", "SEPARACAO")}, "TfrmRequisicao"),
        Tela({1, "Ordens de Compra", false, R("C_NF_E")}, "TfrmORCompra"),

        GrupoMenu({0, "Notas Fiscais...", true, sempre}),
        Tela({1, "Entrada e Saída", true, ROu("C_NF_E", "C_NF_S")}, "TfrmNotaS"),
        Tela({1, "Reduções Z", false, E(R("C_NF_S"), Cupons)}, "TfrmEcfRedZ"),
        Tela({1, "Prestação de Serviços", false, sempre}, "TfrmServico"),
        Tela({1, "Conhecimentos Transporte", false, R("C_NF_E")}, "TfrmCTC"),

        Tela({0, "Números de Série", false, R("C_NS")}, "TfrmNSerieC"),

        GrupoMenu({0, "Financeiro...", false, Financeiro}),
        Tela({1, "Caixas", false, Administrador}, "TfrmCaixa"),
        Tela({1, "Movimentação de Caixa", false, R("C_CP")}, "TfrmMCaixa"),
        Tela({1, "Contas a Pagar", false, R("C_CP")}, "TfrmContaPR", false, Propriedade("pr", "P")),
        Tela({1, "Contas a Receber", false, R("C_CR")}, "TfrmContaPR", false, Propriedade("pr", "R")),
        Tela({1, "Centros de Custo", false, Administrador}, "TfrmCentroCustos"),
        Tela({1, "Cálculo de Parcelamento", false, sempre}, "TfrmJuros"),

        GrupoMenu({0, "Relatórios...", true, sempre}),
        // The transport documents are entries of the month too.
        Tela({1, "Notas de Entrada", true, rEnt}, "TfrmRES", true, Marca("chkEntradas,chkCTC")),
        Tela({1, "Notas de Saída", true, rSai}, "TfrmRES", true, Marca("chkSaidas")),
        Escolha({1, "Cupons", false, rSaiCupons}, "Escolha a versão do relatório:", "Normal", "RelCupons",
                "Lista", "RelCuponsLista"),
        Rotina({1, "Cupons Resumo", false, rSaiCupons}, "RelCuponsResumo"),
        Rotina({1, "Movimentação Fiscal", false, rEnt}, "RelMovimentacaoFiscal"),
        Rotina({1, "Movimentação Fiscal Grupos", false, rEnt}, "PlanMovimentacaoFiscalGrupos"),
        Rotina({1, "Movimentação Fiscal Produção um Ítem", false, rEnt}, "RelMovimentacaoFiscalProducao"),
        Escolha({1, "Venda Produtos Beneficiados", false, rSai}, "Escolha a opção:", "por Documento",
                "RelBeneficiadosDocumento", "por Ítem", "RelBeneficiadosItem"),
        Rotina({1, "Isenção de Pis/Cofins", false, rSai}, "RelIsencaoPisCofins"),
        Rotina({1, "Isenção de Pis/Cofins Simulado", false, rSai}, "RelIsencaoPisCofinsSimulado"),
        Rotina({1, "Total por CFOP/Produto", false, rSai}, "PlanCfopProdutos"),
        Rotina({1, "Rel. CFOP/Produto (Faturamento)", false, rSai}, "PlanCfopProdutosFaturamento"),
        Rotina({1, "PPB", false, rSai}, "RelPPB"),
        Rotina({1, "Comissão de Vendedor", false, R("R_COMISSAO")}, "RelComissaoVendedor"),
        Rotina({1, "Parcelas das Notas Fiscais", false, Administrador}, "RelParcelasNotas"),
        Rotina({1, "Usuários das Notas Fiscais", false, Administrador}, "RelUsuariosNotas"),
        Rotina({1, "Maiores Clientes", false, rSai}, "RelMaioresClientes"),
        Rotina({1, "Listagem Última Compra", false, sempre}, "PlanUltimaCompra"),
        Rotina({1, "Relatório Notas X Lotes", false, Grupo}, "RelNotasXLotes"),
        Rotina({1, "Conferência de Produção", false, Grupo}, "PlanConferenciaProducao"),
        Rotina({1, "Faturamento Diário", false, Grupo}, "RelFaturamentoDiario"),
        Rotina({1, "TXT Fatuamento Período", false, Grupo}, "TxtFaturamentoPeriodo"),
        Rotina({1, "Cálculo Crédito ST Saídas Interestaduais", false, Grupo}, "PlanCreditoStSaidasInter"),
        Rotina({1, "Contri. Previdenciária s/ Receita Bruta", false, sempre}, "RelContribPrevidenciaria"),
        Rotina({1, "Relatório Transporte Vesko", false, sempre}, "PlanTransporteVesko"),
        Rotina({1, "Saídas Interestaduais de Ítens com ST BA", false, E(NaUF("BA"), Grupo)},
               "PlanSaidasStBahia"),
        Rotina({1, "Entradas Interestaduais de Ítens com ST SE", false, E(NaUF("SE"), Grupo)},
               "PlanEntradasStSergipe"),
        Rotina({1, "Antecipação Parcial", false, sempre}, "PlanAntecipacaoParcial"),
        Rotina({1, "Relatório PM", false, sempre}, "PlanFabricacaoPropria"),
        Rotina({1, "Relatório Fiscalização PC", false, sempre}, "CsvFiscalizacaoPisCofins"),
        Rotina({1, "Relatório Fiscalização ICMS IOS", false, Grupo}, "CsvFiscalizacaoIcms"),
        Rotina({1, "Relatório Documentos Fiscais", false, Grupo}, "CsvDocumentosFiscais"),
        Rotina({1, "Unir Documentos Fiscais Unidades", false, Grupo}, "TdmoB.Unir_Doc_Fiscais_unidades"),
        Rotina({1, "Relatório Checagem DIA Sergipe", false, Grupo}, "PlanChecagemDIASergipe"),
        Rotina({1, "Lista de Última Origem", false, Grupo}, "PlanUltimaOrigem"),
        Rotina({1, rotuloIntegrador.constData(), false, Grupo}, "PlanRegrasIntegrador"),
        Rotina({1, "Duplicidade Notas", false, Grupo}, "PlanDuplicidadeNotas"),

        GrupoMenu({0, "Auditoria Transferências...", false, Grupo}),
        Rotina({1, "Gerar Arquivo", false, Grupo}, "TxtTransferencias"),
        Tela({1, "Módulo de Auditoria", false, Grupo}, "TfrmAuditTransf", false),

        GrupoMenu({0, "Contabilidade...", false, sempre}),
        GrupoMenu({1, "Apuração de Impostos...", false, sempre}),
        Rotina({2, "Apuração ICMS", false, rSai}, "RelApuracaoIcms"),
        // Named for the sheet it opens: cut short in the tree as "Apuração ICMS Créd...", it read as the
        // month's credits, which the "Apuração Sped" screen sums up against E110.
        Rotina({2, "Crédito Extemporâneo de ICMS", false, rSai}, "PlanCreditoExtemporaneo"),
        Rotina({2, "Partilha do ICMS para a UF de destino", false, rSai}, "PlanPartilhaIcms"),
        Rotina({2, "Relatório de Devolução de Icms ST", false, rSai}, "PlanDevolucaoIcmsSt"),
        Rotina({2, "Relatório Débito Icms Marketplace", false, E(rSai, Grupo)}, "CsvDebitoIcmsMarketplace"),
        Rotina({2, "XML Lote GNRE", false, E(rSai, Grupo)}, "GeraXmlLoteGnre"),
        Rotina({2, "Arquivo saídas internas Marketplace", false, E(rSai, Filial1)},
               "ArqSaidasInternasMarketplace"),
        Rotina({2, "Rel. Saídas Internas Marketplace/Crédito CD", false, E(rSai, Filial2)},
               "PlanSaidasInternasMarketplace"),
        Tela({1, "Inventários", false, rSintegra}, "TfrmInventario"),
        Tela({1, "Integração Prosoft", false, rSintegra}, "TfrmAF", true, Propriedade("op", "1")),
        Tela({1, "Integração por XML", false, rSintegra}, "TfrmAF", true, Propriedade("op", "8")),
        Tela({1, "Apuração Sped", false, rSintegra}, "TfrmApuracao"),
        Tela({1, "Sped", false, rSintegra}, "TfrmAF", true, Propriedade("op", "7")),
        Tela({1, "Aluguel e Outros Créditos", false, rSintegra}, "TfrmSpedF100"),
        Rotina({1, "Sped Contribuições - Conferência", false, rSintegra}, "PlanSpedContribuicoes"),
        Tela({1, "Sped Contribuições", false, rSintegra}, "TfrmAF", true, Propriedade("op", "9")),
        Rotina({1, "Livro de Produção", false, sempre}, "RelLivroProducao"),
        Rotina({1, "Salva custo última Compra", false, Administrador}, "TdmoB.Salva_Custo_ultima_compra"),

        GrupoMenu({0, "Kernel...", true, sempre}),
        Especial({1, "Atualizar Tabelas", true, sempre}, TipoItem::AtualizaTabelas),
        Tela({1, "Usuários", true, Administrador}, "TfrmUsu"),
        Especial({1, "Backup", true, R("BACKUP")}, TipoItem::Janela),
        Especial({1, "Pad", true, sempre}, TipoItem::Pad),
        Especial({1, "Atualização On-line", true, sempre}, TipoItem::AtualizacaoOnLine),
        Tela({1, "Sobre", true, sempre}, "TfrmSobre", false),

        Especial({0, "Sair do Programa", true, sempre}, TipoItem::Janela),
    };
}

const std::vector<PassoAtualizacao>& PassosAtualizaTabelas() {
    static const std::vector<PassoAtualizacao> passos = {
        {QStringLiteral("Aguarde a atualização de PAÍSES."), QStringLiteral("TdmoB.AtualizaTabelaPais")},
        {QStringLiteral("Aguarde a atualização de CIDADES."), QStringLiteral("TdmoB.AtualizaTabelaCidade")},
        {QStringLiteral("Aguarde a atualização de CEPs."), QStringLiteral("TdmoB.AtualizaTabelaCep")},
        {QStringLiteral("Aguarde a atualização. TIPI e CEST."),
         QStringLiteral("TdmoB.AtualizaTabelaTipiCest")},
        {QStringLiteral("Aguarde a atualização. MVASE."), QStringLiteral("TdmoB.AtualizaTabelaMvaSe")},
        {QStringLiteral("Aguarde a atualização de UNIDADES."),
         QStringLiteral("TdmoB.AtualizaTabelaUnidades")},
        {QStringLiteral("Aguarde a atualização de FORMAS DE PAGAMENTO."),
         QStringLiteral("TdmoB.AtualizaTabelaFormasPagamento")},
        {QString(), QStringLiteral("TdmoB.AtualizaTabelaIBPT")},
    };
    return passos;
}

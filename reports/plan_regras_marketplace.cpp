#include "reports/plan_regras_marketplace.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/ncmestados.h"
#include "core/numerosdatas.h"
#include "core/planilha.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "stock/dmob_estoque.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/piscofins_itens.h"
#include "taxrules/situacao_ipi.h"
#include "taxrules/tributacao_estados.h"

#include <QTime>

#include <algorithm>
#include <array>

namespace {

struct Estado {
    const char* sigla;
    const char* cabecalho;
};

constexpr std::array<Estado, 27> Estados{{{"AC", "(AC) ACRE"},
                                          {"AL", "(AL) ALAGOAS"},
                                          {"AM", "(AM) AMAZONAS"},
                                          {"AP", "(AP) AMAPÁ"},
                                          {"BA", "(BA) BAHIA"},
                                          {"CE", "(CE) CEARÁ"},
                                          {"DF", "(DF) DISTRITO FEDERAL"},
                                          {"ES", "(ES) ESPÍRITO SANTO"},
                                          {"GO", "(GO) GOIÁS"},
                                          {"MA", "(MA) MARANHÃO"},
                                          {"MT", "(MT) MATO GROSSO"},
                                          {"MS", "(MS) MATO GROSSO DO SUL"},
                                          {"MG", "(MG) MINAS GERAIS"},
                                          {"PA", "(PA) PARÁ"},
                                          {"PB", "(PB) PARAÍBA"},
                                          {"PR", "(PR) PARANÁ"},
                                          {"PE", "(PE) PERNAMBUCO"},
                                          {"PI", "(PI) PIAUÍ"},
                                          {"RJ", "(RJ) RIO DE JANEIRO"},
                                          {"RN", "(RN) RIO GRANDE DO NORTE"},
                                          {"RS", "(RS) RIO GRANDE DO SUL"},
                                          {"RO", "(RO) RONDÔNIA"},
                                          {"RR", "(RR) RORAIMA"},
                                          {"SC", "(SC) SANTA CATARINA"},
                                          {"SP", "(SP) SÃO PAULO"},
                                          {"SE", "(SE) SERGIPE"},
                                          {"TO", "(TO) TOCANTINS"}}};

constexpr std::array<const char*, 12> SufixosEstado{"_CST",
                                                    "_PICMS_INTERNAL",
                                                    "_PICMS_INTERSTATE",
                                                    "_REDUCTION_CALC_BASE",
                                                    "_REDUCTION_CALC_BASE_ST",
                                                    "_REDUCTION_CALC_DIFAL",
                                                    "_PICMS_FCP",
                                                    "_PREDB_CEFET",
                                                    "_PICMS_EFET",
                                                    "_MVA",
                                                    "_COD_BENEF",
                                                    "_MOT_DES_ICMS"};

constexpr std::array<const char*, 12> LegendasEstado{
    "Situação Tributária CST Regime Normal",
    "Alíquota de ICMS interna (%)",
    "Aliquota de ICMS interestadual (%)",
    "Redução da Base de Cálculo (%)",
    "Redução da Base de Cálculo ST (%)",
    "Redução da Base de Cálculo do DIFAL (%)",
    "Alíquota ICMS FCP (%)",
    "Alíquota do ICMS Efetivo(%)",
    "Percentual de redução da base de cálculo do ICMS Efetivo(%)",
    "MVA (Ajustado) (%)",
    "Código de benefício fiscal na UF",
    "Motivo de desoneração"};

constexpr std::array<const char*, 9> TextosOrigem{
    "0 - Nacional 100%",
    "1 - Importado com similar (Exceto 6)",
    "2 - Nacionalizada com similar (Exceto 7)",
    "3 - Nacional (Maior que 40% e menor ou igual a 70% de importação)",
    "4 - Nacional com PPB",
    "5 - Nacional (Menor ou igual a 40% de importação)",
    "6 - Importado sem similar",
    "7 - Nacionalizada sem similar",
    "8 - Nacional (Maior que 70% de importação)"};

enum Destinatario { Contribuinte, NaoContribuinte, EnvioEstoque };

// What sets the two sheets apart.
struct Perfil {
    const char* sufixoRegra;
    int minimoRegra; // a rule name must be longer than its fixed text alone
    int destinatarios;
    bool colunasIntegrador;
    const char* zeroIpi;
    const char* zeroDecimal;
    const char* programa; // TPlanilha's argument
    bool decimalPonto;
};

constexpr Perfil MercadoLivre{"_2024", 18, 3, false, "0", "0", "", true};
constexpr Perfil Integrador{"", 13, 2, true, "0,00", "0,0", "S", false};

const Perfil& PerfilDe(SistemaRegras s) {
    return s == SistemaRegras::MercadoLivre ? MercadoLivre : Integrador;
}

QString U(const char* texto) {
    return QString::fromUtf8(texto);
}

// The rule's origin digit; -1 when the product's origin is no single digit, which then counts as a
// national origin without PPB (no rate of its own, interstate 12 %).
int DigitoOrigem(const QString& origem) {
    return origem.size() == 1 && origem[0].isDigit() ? origem[0].digitValue() : -1;
}

QString Taxa(const Perfil& p, Moeda valor) {
    return p.decimalPonto ? NumeroSQL(valor.ParaDouble()) : FormataMoedaCurta(valor);
}

// PIS and COFINS of the marketplace's rules with two decimals.
QString TaxaPisCofins(const Perfil& p, Moeda valor) {
    const QString texto = QString::number(valor.ParaDouble(), 'f', 2);
    return p.decimalPonto ? texto : QString(texto).replace(u'.', u',');
}

QString Reducao(const Perfil& p, Moeda valor) {
    return p.decimalPonto ? FormataValor4Ponto(valor) : FormataMoedaCurta(valor);
}

QStringList ColunasRegra(const Perfil& p, const ProdutoRegra& regra, Destinatario d, const QString& ipiTipi) {
    const int o = DigitoOrigem(regra.origem);
    const bool estoque = d == EnvioEstoque;
    const bool importado = o == 1 || o == 6;
    const QString fixo = QStringLiteral("0");
    QStringList c;
    c << QString() << (d == Contribuinte ? regra.regra : QString())
      << (d == Contribuinte ? UFEmpresa : QString());
    static const std::array<const char*, 3> tipos{"Contribuinte", "Não contribuinte",
                                                  "Envio de estoque (Transferência ou Remessa)"};
    c << U(tipos[d]);
    if (p.colunasIntegrador) c << U(d == Contribuinte ? "NÃO" : "SIM") << U("NÃO");
    c << U(importado && !estoque ? "50-Saída Tributada" : "53 - Saída Não Tributada");
    c << (estoque ? fixo : importado ? ipiTipi : U(p.zeroIpi));
    c << QStringLiteral("999");
    const QString st =
        U(estoque ? "49-Outras Operações de Saída" : "01 - Operação Tributável com Alíquota Básica");
    // The company's own regime: the cumulative one sells at 0,65 and 3 %.
    const TdmoB::AliquotasPisCofins aliquotas = TdmoB::AliquotasBasicasPisCofins(DataHoraServidor.date());
    c << st << (estoque ? fixo : TaxaPisCofins(p, aliquotas.pis));
    if (p.colunasIntegrador) c << QStringLiteral("SIM");
    c << st << (estoque ? fixo : TaxaPisCofins(p, aliquotas.cofins));
    if (p.colunasIntegrador) c << QStringLiteral("SIM") << QStringLiteral("SIM");
    return c;
}

// The twelve cells of one state, for each kind of buyer.
struct CelulasEstado {
    std::array<QStringList, 3> linhas;
};

CelulasEstado IcmsEstado(const Perfil& p, const ProdutoRegra& regra, const QString& uf) {
    const int o = DigitoOrigem(regra.origem);
    // The company's state is the internal sale; Bahia's substitution and reduced loads are its own.
    const bool propria = uf == UFEmpresa;
    const bool bahia = propria && uf == u"BA";
    Moeda r, f;
    QString cst = QStringLiteral("00 - Tributada integralmente");
    QString interna;
    if (bahia) {
        // Bahia's dated rate of today, and the reduction that brings it down to the product's load.
        Moeda fcp, difal;
        const Moeda geral = TdmoB::AliqIcmsInterna(uf, false, QString(), fcp, DataHoraServidor, difal);
        if (TdmoB::Tem_ST_Bahia(regra.ncm)) {
            cst = QStringLiteral("60-ICMS cobrado anteriormente por substituição tributária");
        } else if (NcmCargaReduzidaBA(regra.ncm, QString(), DataHoraServidor,
                                      QDateTime(DataInicioMidiaBA, QTime(0, 0))) == u'S') {
            cst = QStringLiteral("20-Com redução de base de cálculo");
            const Moeda carga = TdmoB::AliqIcmsInterna(uf, false, regra.ncm, fcp, DataHoraServidor, difal);
            if (geral > Moeda())
                r = Moeda::DeDouble(ArredondaCasas(4, (1 - carga.ParaDouble() / geral.ParaDouble()) * 100));
        }
        interna = Taxa(p, geral);
    } else {
        Moeda difal;
        interna = Taxa(p, TdmoB::AliqIcmsInterna(uf, o == 4, regra.ncm, f, DataHoraServidor, difal));
    }
    // Out of Bahia at the dated interstate rate of today: the imported goods' or the ordinary one.
    const QDate hoje = DataHoraServidor.date();
    const QString interestadual = propria
                                      ? QStringLiteral("0")
                                      : QString::number(AliqIcmsInterestadualImportado(QChar(u'0' + o), hoje)
                                                            .value_or(AliqIcmsInterestadualGeral(hoje))
                                                            .ParaDouble());
    const QString zero = U(p.zeroDecimal);

    CelulasEstado e;
    for (const Destinatario d : {Contribuinte, NaoContribuinte}) {
        const QString internaLinha = d == Contribuinte && !propria ? zero : interna;
        e.linhas[d] = {cst,        internaLinha, interestadual, Reducao(p, r), zero,      zero,
                       Taxa(p, f), zero,         zero,          zero,          QString(), QString()};
    }
    const QString fixo = QStringLiteral("0");
    e.linhas[EnvioEstoque] = {QStringLiteral("41-Não tributada"),
                              fixo,
                              fixo,
                              fixo,
                              fixo,
                              fixo,
                              fixo,
                              fixo,
                              fixo,
                              fixo,
                              QString(),
                              QString()};
    return e;
}

void Cabecalhos(const Perfil& p, TPlanilha& planilha) {
    struct Grupo {
        const char* legenda;
        int largura;
        bool mescla;
    };
    QList<Grupo> grupos{{"Informações da regra", 4, true},
                        {"IPI", p.colunasIntegrador ? 5 : 3, true},
                        {"PIS", p.colunasIntegrador ? 3 : 2, true},
                        {"COFINS", p.colunasIntegrador ? 3 : 2, true}};
    if (p.colunasIntegrador) grupos.append({" ", 1, false});
    for (const Estado& e : Estados)
        grupos.append({e.cabecalho, 12, true});
    QStringList linha1;
    for (const Grupo& g : grupos) {
        linha1 << U(g.legenda);
        for (int k = 1; k < g.largura; ++k)
            linha1 << QString();
    }
    planilha.Cabecario(linha1);
    int coluna = 1;
    for (const Grupo& g : grupos) {
        if (g.mescla) planilha.Mesclar(1, coluna, 1, g.largura);
        coluna += g.largura;
    }

    QStringList codigos, legendas;
    if (p.colunasIntegrador) {
        codigos = {"RULE_ID",          "RULE_NAME",       "ORIGIN",
                   "TRANSACTION_TYPE", "ICMS_IPI",        "IPI_FRETE",
                   "IPI_ST",           "IPI_ALIQUOTA",    "IPI_COD_ENQ",
                   "PIS_ST",           "PIS_ALIQUOTA",    "PIS_SUBTRAI_ICMS_BASE",
                   "COFINS_ST",        "COFINS_ALIQUOTA", "COFINS_SUBTRAI_ICMS_BASE",
                   "ICMS_FRETE"};
        legendas = {"RULE_ID",
                    "Nome da regra",
                    "Origem Fiscal",
                    "Tipo de destinatário:",
                    "IPI compõe a base de cálculo do ICMS?",
                    "Subtrai Frete Base IPI",
                    "Situação Tributária do IPI",
                    "Alíquota de IPI (%)",
                    "Código Enquadramento legal IPI",
                    "Situação Tributária do PIS",
                    "Alíquota de PIS (%)",
                    "Subtrai ICMS Base PIS",
                    "Situação Tributária do COFINS",
                    "Alíquota de COFINS (%)",
                    "Subtrai ICMS Base COFINS",
                    "Frete compõe a base de cálculo do ICMS?"};
    } else {
        codigos = {"RULE_ID",      "RULE_NAME",    "ORIGIN",         "TRANSACTION_TYPE",
                   "IPI_ST",       "IPI_ALIQUOTA", "IPI_COD_ENQ",    "PIS_ST",
                   "PIS_ALIQUOTA", "COFINS_ST",    "COFINS_ALIQUOTA"};
        legendas = {"RULE_ID",
                    "Nome da regra",
                    "Origem Fiscal",
                    "Tipo de destinatário:",
                    "Situação Tributária do IPI",
                    "Alíquota de IPI (%)",
                    "Código Enquadramento legal IPI",
                    "Situação Tributária do PIS",
                    "Alíquota de PIS (%)",
                    "Situação Tributária do COFINS",
                    "Alíquota de COFINS (%)"};
    }
    for (const Estado& e : Estados)
        for (std::size_t k = 0; k < SufixosEstado.size(); ++k) {
            codigos << QStringLiteral("ICMS_") + U(e.sigla) + U(SufixosEstado[k]);
            legendas << U(LegendasEstado[k]);
        }
    planilha.Cabecario(codigos);
    planilha.Cabecario(legendas);
}

} // namespace

QString SiglaUFPorIndice(int indice) {
    if (indice < 1 || indice > int(Estados.size())) return {};
    return U(Estados[indice - 1].sigla);
}

RegrasMarketplace LeRegrasMarketplace(SistemaRegras sistema, const QStringList& linhas) {
    const Perfil& p = PerfilDe(sistema);
    RegrasMarketplace dados;
    QStringList vistas;
    for (const QString& linha : linhas) {
        const QString codigo = linha.trimmed();
        if (codigo.isEmpty()) continue;
        ProdutoRegra produto;
        produto.codigo = codigo;
        TNQuery q(QStringLiteral("select mat_ncm,mat_origem,mat_cest from materiais where ") +
                  CampoIgualTexto(QStringLiteral("mat_id"), codigo));
        if (!q.Eof()) {
            produto.ncm = SoNumeros(q.Fields(0).AsString());
            produto.origem = q.Fields(1).AsString().trimmed();
            produto.cest = q.Fields(2).AsString().trimmed();
        }
        produto.regra = QStringLiteral("NCM_") + produto.ncm + QStringLiteral("_ORIGEM_") + produto.origem +
                        U(p.sufixoRegra);
        dados.produtos << produto;
        if (produto.regra.size() >= p.minimoRegra && !vistas.contains(produto.regra)) {
            vistas << produto.regra;
            dados.regras << produto;
        }
    }
    std::stable_sort(dados.regras.begin(), dados.regras.end(),
                     [](const ProdutoRegra& a, const ProdutoRegra& b) {
                         return QString::compare(a.regra, b.regra, Qt::CaseInsensitive) < 0;
                     });
    return dados;
}

void MontaPlanRegras(SistemaRegras sistema, const RegrasMarketplace& dados, TPlanilha& planilha) {
    const Perfil& p = PerfilDe(sistema);
    Cabecalhos(p, planilha);
    for (const ProdutoRegra& regra : dados.regras) {
        const int o = DigitoOrigem(regra.origem);
        // The TIPI rate counts only for the imported origins.
        const QString ipiTipi =
            o == 1 || o == 6 ? NumeroSQL(AliquotaDaTipi(regra.ncm).ParaDouble()) : QString();
        std::array<QStringList, 3> linhas;
        for (int d = 0; d < p.destinatarios; ++d)
            linhas[d] = ColunasRegra(p, regra, Destinatario(d), ipiTipi);
        for (const Estado& e : Estados) {
            const CelulasEstado celulas = IcmsEstado(p, regra, U(e.sigla));
            for (int d = 0; d < p.destinatarios; ++d)
                linhas[d] << celulas.linhas[d];
        }
        const int primeira = planilha.NumeroLinhas() + 1;
        for (int d = 0; d < p.destinatarios; ++d)
            planilha.AddRegistro(linhas[d]);
        for (int coluna = 1; coluna <= 3; ++coluna)
            planilha.Mesclar(primeira, coluna, p.destinatarios, 1);
    }
}

void MontaPlanProdutosRegras(SistemaRegras sistema, const RegrasMarketplace& dados, TPlanilha& planilha) {
    const bool mercadoLivre = sistema == SistemaRegras::MercadoLivre;
    planilha.Cabecario(mercadoLivre ? QStringList{"SKU", "Descrição", "Nome Regra", "NCM", "CEST", "Origem"}
                                    : QStringList{"SKU", "Nome Regra", "NCM", "CEST"});
    for (const ProdutoRegra& produto : dados.produtos) {
        // the product's own, never one guessed from its NCM
        const QString cest = produto.cest.isEmpty() ? QStringLiteral("**NAO**") : produto.cest;
        if (!mercadoLivre) {
            planilha.AddRegistro({produto.codigo, produto.regra, produto.ncm, cest});
            continue;
        }
        // Mercado Livre refuses a product without NCM.
        if (produto.ncm.isEmpty()) continue;
        const int o = DigitoOrigem(produto.origem);
        planilha.AddRegistro({produto.codigo, TdmoB::MATDESCRICAO(produto.codigo), produto.regra, produto.ncm,
                              cest, o >= 0 && o < int(TextosOrigem.size()) ? U(TextosOrigem[o]) : QString()});
    }
}

namespace {

void PlanRegras(SistemaRegras sistema) {
    QStringList linhas;
    PedeStringList(QStringLiteral("Informe a lista de códigos de produtos:"), linhas);
    if (linhas.join(u'\n').trimmed().isEmpty()) return;
    const RegrasMarketplace dados = LeRegrasMarketplace(sistema, linhas);
    const QString programa = U(PerfilDe(sistema).programa);
    {
        TPlanilha regras(programa);
        MontaPlanRegras(sistema, dados, regras);
        regras.Mostrar();
    }
    TPlanilha produtos(programa);
    MontaPlanProdutosRegras(sistema, dados, produtos);
    produtos.Mostrar();
}

} // namespace

void PlanRegrasMercadoLivre() {
    PlanRegras(SistemaRegras::MercadoLivre);
}

void PlanRegrasIntegrador() {
    PlanRegras(SistemaRegras::Integrador);
}

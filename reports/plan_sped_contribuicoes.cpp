#include "reports/plan_sped_contribuicoes.h"

#include "core/aborta.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/fabricante.h"
#include "core/gravaarquivo.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/web.h"
#include "platform/caminhos.h"
#include "reports/quadro_relatorios.h"
#include "shell/instalacao.h"
#include "shell/mensal_spedc.h"
#include "taxbooks/aliquotas_documentos.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_contribuicoes_c100.h"
#include "taxrules/aliquotas_contribuicoes.h"
#include "taxrules/cfop_receita.h"
#include "taxrules/credito_entrada.h"

#include <QDir>

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace {

// The unattended monthly run makes last month's sheet through the same routine.
[[maybe_unused]] const bool etapaMensalLigada =
    (EtapasMensalSpedc().PlanSpedContribuicoes = PlanSpedContribuicoesAutomatica, true);

const QString PastaAutomaticos = QStringLiteral("c:\\tempzorb\\Arquivos_Automaticos");

// Transfers, returns of consignment, assets, energy, samples and the like: not PIS/COFINS revenue or
// credit of the sheet (energy and 5927 come back as single sums).
const char* const CfopsExcluidos =
    "1151,1152,1252,1253,1302,1408,1409,1551,1552,1556,1557,1901,1902,1903,1908,1910,1911,1912,1913,1915,"
    "1916,1917,1918,1922,1926,1933,1949,2151,2152,2302,2408,2409,2551,2552,2556,2557,2901,2902,2903,2908,"
    "2910,2911,2912,2913,2915,2916,2918,2922,2923,2933,2949,5151,5152,5208,5408,5409,5551,5552,5553,5554,"
    "5556,5557,5602,5605,5901,5902,5903,5909,5910,5912,5913,5914,5915,5917,5918,5916,5923,5926,5927,5929,"
    "5949,6151,6152,6208,6408,6409,6551,6552,6553,6554,6556,6557,6901,6902,6903,6909,6910,6912,6913,6914,"
    "6915,6916,6923,6929,6949,7949";

QString NotasDoMes(QDate mes) {
    return PeriodoSQL(QStringLiteral("b.not_dh"), mes, UltimoDiaMes(mes)) + QStringLiteral(" and ") +
           NotaConfirmadaSQL(QStringLiteral("b.")) + QStringLiteral(" and b.not_dh_c is null");
}

// Each row of the select: label, CST, then value, ICMS, expense, base, PIS, COFINS.
void LeLinhas(const QString& select, std::vector<LinhaConfSpedContrib>& tabela,
              const QString& sufixoCfop = {}) {
    for (TNQuery q(select); !q.Eof(); q.Next()) {
        LinhaConfSpedContrib l;
        l.cfop = q.Fields(0).AsString().trimmed() + sufixoCfop;
        l.cst = q.Fields(1).AsString().trimmed();
        l.valor = q.Fields(2).AsMoeda();
        l.icms = q.Fields(3).AsMoeda();
        l.despesa = q.Fields(4).AsMoeda();
        l.base = q.Fields(5).AsMoeda();
        l.pis = q.Fields(6).AsMoeda();
        l.cofins = q.Fields(7).AsMoeda();
        tabela.push_back(l);
    }
}

// The notes' rows are the lines block C writes for them, summed by CFOP and CST: the items at the rate with
// the extra point, those above the month's ceiling by rate, the others, then Manaus; then the notes without
// items the same way.
void LeNotas(ExecucaoSpedContribuicoes& arquivo, std::vector<LinhaConfSpedContrib>& tabela) {
    static const QStringList excluidos = QString::fromLatin1(CfopsExcluidos).split(u',');
    const QDate abril2015(2015, 4, 30);
    const double antigaComPonto =
        (AliquotaCofinsImportacao(abril2015) + AdicionalCofinsImportacao(abril2015)).ParaDouble();
    const double teto = AliquotaCofinsImportacao(arquivo.ini).ParaDouble();
    using Chave = std::tuple<bool, int, double, QString, QString>;
    std::map<Chave, LinhaConfSpedContrib> linhas;
    for (const LinhaItemContribuicoes& i : LinhasItensSpedContribuicoes(arquivo)) {
        if (excluidos.contains(i.cfop)) continue;
        const bool manaus = i.uf == u"AM";
        const double aliquota = i.aliqCofinsGuardada;
        const int grupo = manaus ? 3 : qFuzzyCompare(aliquota, antigaComPonto) ? 0 : aliquota > teto ? 1 : 2;
        const QString cfop = i.cfop + (manaus ? QStringLiteral(" MANAUS") : QString());
        LinhaConfSpedContrib& l = linhas[Chave{i.semItens, grupo, grupo == 1 ? aliquota : 0, cfop, i.cst}];
        l.cfop = cfop;
        l.cst = i.cst;
        l.valor += i.valor;
        l.icms += i.icms;
        l.despesa += i.despesa;
        l.base += i.base;
        l.pis += i.pis;
        l.cofins += i.cofins;
    }
    for (const auto& [chave, l] : linhas)
        tabela.push_back(l);
}

void LeCupons(QDate mes, std::vector<LinhaConfSpedContrib>& tabela) {
    const QString select =
        QStringLiteral(
            "select '%1','%2',coalesce(sum(b.icf_quant*b.icf_valor),0),0,0,"
            "coalesce(sum(b.icf_bc_pis_cof),0),coalesce(sum(b.icf_pis),0),coalesce(sum(b.icf_cof),0) "
            "from ecf a join item_ecf b on b.cf_id=a.cf_id where ") +
        PeriodoSQL(QStringLiteral("a.cf_dh"), mes, UltimoDiaMes(mes)) +
        QStringLiteral(
            " and a.cf_cancelado is null and b.icf_cancelado is null and b.icf_cst_pis_cof='%2' and %3");
    const QString tributado = QStringLiteral("coalesce(b.icf_st,'') not in('FF','S05,00%')");
    const QString st = QStringLiteral("b.icf_st='FF'");
    LeLinhas(select.arg(QStringLiteral("5102 CUPOM"), QStringLiteral("01"), tributado), tabela);
    LeLinhas(select.arg(QStringLiteral("5102 CUPOM"), QStringLiteral("06"), tributado), tabela);
    LeLinhas(select.arg(QStringLiteral("5403 CUPOM"), QStringLiteral("01"), st), tabela);
    LeLinhas(select.arg(QStringLiteral("5403 CUPOM"), QStringLiteral("06"), st), tabela);
}

// The service documents with the base their A100 states (the document's value less what it leaves out).
void LeServicosETransportes(QDate mes, std::vector<LinhaConfSpedContrib>& tabela) {
    const QString servicos =
        QStringLiteral("select '%1','%2',coalesce(sum(spe_vl_doc),0),0,0,coalesce(sum(spe_vl_bc_pis),0),"
                       "coalesce(sum(spe_vl_pis),0),coalesce(sum(spe_vl_cofins),0) from sped_a100 where ") +
        PeriodoSQL(QStringLiteral("spe_dt_doc"), mes, UltimoDiaMes(mes)) +
        QStringLiteral(" and spe_cod_sit='00' and %3");
    LeLinhas(servicos.arg(QStringLiteral("SERVIÇOS PRESTADOS"), QStringLiteral("01"),
                          QStringLiteral("spe_ind_oper='1'")),
             tabela);
    LeLinhas(servicos.arg(QStringLiteral("SERVIÇOS TOMADOS"), QStringLiteral("56"),
                          QStringLiteral("spe_ind_oper='0' and spe_vl_pis>0")),
             tabela);
}

// The transport documents with credit as block D of the file writes them, summed by CFOP.
void LeConhecimentos(ExecucaoSpedContribuicoes& e, std::vector<LinhaConfSpedContrib>& tabela) {
    std::vector<LinhaConfSpedContrib> porCfop;
    for (const ConhecimentoSpedContribuicoes& c : ConhecimentosSpedContribuicoes(e)) {
        auto l = std::find_if(porCfop.begin(), porCfop.end(), [&c](const LinhaConfSpedContrib& o) {
            return o.cfop == c.cfop && o.cst == c.cst;
        });
        if (l == porCfop.end()) l = porCfop.insert(porCfop.end(), LinhaConfSpedContrib{c.cfop, c.cst});
        l->valor += c.valor;
        l->icms += c.icms;
        l->base += c.base;
        l->pis += c.pis;
        l->cofins += c.cofins;
    }
    tabela.insert(tabela.end(), porCfop.begin(), porCfop.end());
}

void LeSomas(QDate mes, SomasConfSpedContrib& somas) {
    const QString aluguel = QStringLiteral(" from sped_f100 where ") +
                            PeriodoSQL(QStringLiteral("spe_dt_oper"), mes, UltimoDiaMes(mes)) +
                            QStringLiteral(" and spe_cod_item='ALUGUEL'");
    somas.aluguel = ValorRelatorio(QStringLiteral("select sum(spe_vl_bc_pis)") + aluguel);
    somas.aluguelPis = ValorRelatorio(QStringLiteral("select sum(spe_vl_pis)") + aluguel);
    somas.aluguelCofins = ValorRelatorio(QStringLiteral("select sum(spe_vl_cofins)") + aluguel);
    somas.cfop5927 = ValorRelatorio(
        QStringLiteral("select sum(coalesce(b.not_vp,0)+coalesce(b.not_despesa,0)) from notas b "
                       "where ") +
        NotasDoMes(mes) + QStringLiteral(" and b.fis_cfop=5927"));
    somas.revendaDevolucoes = DevolucoesDistribuidorSpedContribuicoes(mes, UltimoDiaMes(mes));
    somas.cumulativo = EmpresaCumulativaContribuicoes(mes);
    somas.fim = UltimoDiaMes(mes);
}

QStringList LinhasConferencia(QDate mes) {
    std::vector<LinhaConfSpedContrib> tabela;
    SomasConfSpedContrib somas;
    LeConferenciaSpedContrib(mes, tabela, somas);
    return MontaConferenciaSpedContrib(
        tabela, somas, InterruptorEmpresa(QStringLiteral("ConferenciaSemCompras"), CNPJEmpresa));
}

} // namespace

bool LinhaConfSpedContrib::Zerada() const {
    return valor == Moeda() && icms == Moeda() && despesa == Moeda() && base == Moeda() && pis == Moeda() &&
           cofins == Moeda();
}

QDate MesConferenciaSpedContrib(int modo, QDate hoje) {
    return PrimeiroDiaMes(SomaMeses(modo == 2 ? -2 : -1, hoje));
}

QString NomeArquivoConferenciaSpedContrib(const QString& cnpj, QDate mes) {
    return QStringLiteral("Sped_Contrib_") + cnpj + u'_' + QString::number(mes.year()) + u'_' +
           QString::number(mes.month()).rightJustified(2, u'0') + QStringLiteral(".html");
}

const QStringList& CfopsReceitaConfSpedContrib() {
    // The file's own list: a sale it counts as revenue is a revenue row of the sheet.
    static const QStringList cfops = [] {
        QStringList r{QStringLiteral("5102 CUPOM"), QStringLiteral("5403 CUPOM"),
                      QStringLiteral("SERVIÇOS PRESTADOS")};
        for (const QString& cfop : CfopsReceitaVendaExportacao().split(u',', Qt::SkipEmptyParts))
            r << cfop.trimmed() << cfop.trimmed() + QStringLiteral(" MANAUS");
        return r;
    }();
    return cfops;
}

void LeConferenciaSpedContrib(QDate mes, std::vector<LinhaConfSpedContrib>& tabela,
                              SomasConfSpedContrib& somas) {
    mes = PrimeiroDiaMes(mes);
    // The month as the EFD-Contribuições file reads it: its credits' CST by its revenue, and the simulated
    // columns only where the file takes them.
    ExecucaoSpedContribuicoes arquivo;
    arquivo.ini = mes;
    arquivo.fim = UltimoDiaMes(mes);
    arquivo.grupo = LeDadosInstalacao().EhDoGrupo(CNPJEmpresa);
    arquivo.cumulativo = EmpresaCumulativaContribuicoes(mes);
    // The company's own revenue as 0111 and block M take it (a head office's branches apart); it also
    // gives the credits' CST.
    ReceitasSpedContribuicoes(arquivo);
    somas.receitas = arquivo.receitaTotal;
    somas.devolucoes = arquivo.devolucoes;
    somas.revendaVendas = arquivo.vendasDistribuidor;
    const CreditoEnergiaContribuicoes energia = EnergiaDoMesContribuicoes(arquivo);
    somas.energia = energia.valor;
    somas.energiaBase = energia.base;
    somas.energiaPis = energia.pis;
    somas.energiaCofins = energia.cofins;
    LeNotas(arquivo, tabela);
    LeCupons(mes, tabela);
    LeServicosETransportes(mes, tabela);
    for (LinhaConfSpedContrib& l : tabela)
        l.cst = CstCreditoSped(arquivo, l.cst);
    LeConhecimentos(arquivo, tabela);
    LeSomas(mes, somas);
    somas.cstCredito = CstCreditoSped(arquivo, QStringLiteral("56"));
    NormalizaConferenciaSpedContrib(tabela);
}

void NormalizaConferenciaSpedContrib(std::vector<LinhaConfSpedContrib>& tabela) {
    const QStringList& receitas = CfopsReceitaConfSpedContrib();
    std::vector<LinhaConfSpedContrib> partes;
    for (std::size_t i = tabela.size(); i-- > 0;) {
        LinhaConfSpedContrib& l = tabela[i];
        if (l.Zerada()) {
            tabela.erase(tabela.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (ContribuicoesEscritasSemCredito(l.cfop.toInt())) {
            l.cst = QStringLiteral("98");
            l.base = l.pis = l.cofins = Moeda();
        } else if (receitas.contains(l.cfop) && l.base != l.valor && l.base > Moeda() && l.cst == u"49") {
            // The taxed part goes to CST 01, what is left of the value stays exempt.
            LinhaConfSpedContrib tributada{l.cfop,  QStringLiteral("01"), l.base, {}, {}, l.base, l.pis,
                                           l.cofins};
            partes.push_back(tributada);
            l.cst = QStringLiteral("06");
            l.valor = l.valor - l.base;
            l.despesa = Moeda();
            l.base = l.valor;
            l.pis = l.cofins = Moeda();
        }
    }
    tabela.insert(tabela.end(), partes.begin(), partes.end());
    std::stable_sort(tabela.begin(), tabela.end(),
                     [](const LinhaConfSpedContrib& a, const LinhaConfSpedContrib& b) {
                         return a.cfop.compare(b.cfop, Qt::CaseInsensitive) < 0;
                     });
}

std::function<bool(const QString&)>& EnviaConferenciaSpedContrib() {
    static std::function<bool(const QString&)> envia = [](const QString& arquivo) {
        return TfrmWeb::Upload_Zorb(EnderecoFabricante(QStringLiteral("/upload/upload.php")), arquivo);
    };
    return envia;
}

QString PlanSpedContribuicoesAutomatica(int modo) {
    const QDate mes = MesConferenciaSpedContrib(modo, DataHoraServidor.date());
    const QString pasta = plataforma::MapeiaCaminho(PastaAutomaticos);
    if (!CriaPastas(pasta))
        return QStringLiteral("a pasta ") + QDir::toNativeSeparators(pasta) +
               QStringLiteral(" não pôde ser criada: ") + CausaFalhaGravacao();
    const QString arquivo = QDir(pasta).filePath(NomeArquivoConferenciaSpedContrib(CNPJEmpresa, mes));
    try {
        // Nobody is there to read a message.
        // The run's log tells why, as a message would.
        if (const QString causa = GravaArquivoRelatorioSemAviso(arquivo, LinhasConferencia(mes));
            !causa.isEmpty())
            return QStringLiteral("o arquivo não foi gravado: ") + causa;
    } catch (const AbortaSilencioso&) {
        return QStringLiteral("um valor do mês não pôde ser lido");
    } catch (const MesContribuicoesRecusado& recusa) {
        return QString::fromUtf8(recusa.what());
    } catch (const ErroBanco& erro) {
        return erro.Mensagem();
    }
    // The file stays in the folder either way; a refused upload keeps the month from being recorded.
    if (!EnviaConferenciaSpedContrib()(arquivo))
        return QStringLiteral("envio do arquivo ") + arquivo + QStringLiteral(" falhou");
    return {};
}

QString PlanSpedContribuicoes(int modo) {
    if (modo == 1 || modo == 2) return PlanSpedContribuicoesAutomatica(modo);
    QDateTime mes = SomaMeses(-2, DataHoraServidor);
    if (!PedeMesAno(QStringLiteral("\rDetermine o mês:"), mes)) return {};
    const QDate inicio = PrimeiroDiaMes(mes.date());
    // An HTML table, named for what it is: called .xls, the spreadsheet programs warned the file was not
    // what its name said.
    const QString arquivo =
        EscolheArquivoRelatorio(QStringLiteral("html"), QStringLiteral("Página HTML|*.html"),
                                NomeArquivoConferenciaSpedContrib(CNPJEmpresa, inicio));
    if (arquivo.isEmpty()) return {};
    QStringList linhas;
    try {
        linhas = LinhasConferencia(inicio);
    } catch (const MesContribuicoesRecusado& recusa) {
        MostraMensagem(QStringLiteral("A planilha não foi gerada:\r\r") + QString::fromUtf8(recusa.what()));
        return {};
    }
    GravaArquivoRelatorioAvisa(arquivo, linhas);
    return {};
}

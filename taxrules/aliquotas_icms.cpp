#include "taxrules/aliquotas_icms.h"

#include "core/ncmestados.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "taxrules/ncm_excecoes.h"
#include "taxrules/tabela_aliquotas.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

Moeda Taxa(double percentual) {
    return Moeda::DeDouble(percentual);
}

// The figure of the table for the state and rule on the day (any hour of that day already takes it).
std::optional<Moeda> Vigente(const char* uf, const char* regra, QDate dia) {
    const std::optional<double> taxa = TaxaVigente(TabelaAliquotasIcms(), uf, regra, dia);
    if (!taxa) return std::nullopt;
    return Taxa(*taxa);
}

Moeda Regra(const char* uf, const char* regra, QDate dia) {
    return Vigente(uf, regra, dia).value_or(Moeda());
}

// Every figure the table has had for the state and rule, whatever the date, latest first.
void Acrescenta(std::vector<Moeda>& taxas, const char* uf, const char* regra) {
    std::vector<const LinhaTabelaAliquotas*> linhas;
    for (const LinhaTabelaAliquotas& l : TabelaAliquotasIcms())
        if (std::strcmp(l.uf, uf) == 0 && std::strcmp(l.regra, regra) == 0 && l.taxa >= 0)
            linhas.push_back(&l);
    std::stable_sort(linhas.begin(), linhas.end(),
                     [](const LinhaTabelaAliquotas* a, const LinhaTabelaAliquotas* b) {
                         return a->desde.isValid() && (!b->desde.isValid() || a->desde > b->desde);
                     });
    for (const LinhaTabelaAliquotas* l : linhas)
        taxas.push_back(Taxa(l->taxa));
}

// The printer code of a rate: its hundredths in four digits ("2500").
QString CodigoDaTaxa(double taxa) {
    return QString::number(qRound(taxa * 100)).rightJustified(4, u'0');
}

bool RegraDeMercadoria(const LinhaTabelaAliquotas& l, const char* uf) {
    return std::strcmp(l.uf, uf) == 0 && std::strncmp(l.regra, "mercadoria-", 11) == 0 && l.taxa >= 0;
}

bool SemReducaoCePbPe() {
    return InterruptorEmpresa(QStringLiteral("RegraSemReducaoCePbPe"), CNPJEmpresa);
}

const char* const Estados[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                               "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                               "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// The state's code as the table writes it; none for anything but a state code written exactly.
const char* Estado(const QString& uf) {
    for (const char* e : Estados)
        if (uf == QLatin1String(e)) return e;
    return nullptr;
}

// The state's reduced list that takes the product, if any: the table's rule of it.
const char* ListaDoProduto(const char* e, const QString& uf, bool ppb, const QString& ncm, QDate dia) {
    using namespace TdmoB;
    if (uf == u"BA") {
        // The list of the document's day: its media headings left it on the cut-off date.
        if (NcmCargaReduzidaBA(ncm, QString(), QDateTime(dia, QTime(0, 0)),
                               QDateTime(DataInicioMidiaBA, QTime(0, 0))) == u'S')
            return "reduzida";
    } else if (uf == u"SE") {
        if (NcmCargaReduzidaSE(ncm, dia)) return "reduzida";
    } else if (uf == u"CE" || uf == u"PB") {
        if (!SemReducaoCePbPe() && (uf == u"CE" ? NcmListaCE(ncm) : NcmListaPB(ncm))) return "lista";
    } else if (uf == u"PE") {
        if (!SemReducaoCePbPe()) {
            if (NcmListaPE7(ncm)) return "lista-7";
            if (NcmListaPE12(ncm)) return "lista-12";
        }
    } else if (uf == u"DF") {
        if (NcmListaDF(ncm) && !NcmCelular(ncm)) return "lista";
    } else if (uf == u"GO") {
        if (NcmListaGO(ncm)) return "lista";
    } else if (uf == u"MA") {
        if (NcmListaMA(ncm)) return "lista";
    } else if (uf == u"MG") {
        if (ppb && NcmListaMG(ncm)) return "lista-ppb";
    } else if (uf == u"PI") {
        if (NcmListaPI(ncm)) return "lista";
    } else if (uf == u"RJ") {
        if (ppb && !NcmCelular(ncm)) return "ppb";
    } else if (uf == u"SC") {
        if (NcmListaSC(ncm)) return "lista";
    } else if (uf == u"SP") {
        if (SoNumeros(ncm) == u"85423190" && Vigente(e, "85423190", dia)) return "85423190";
        if (ppb && !NcmCelular(ncm)) return "ppb";
        if (NcmListaSP(ncm)) return "lista";
    }
    return nullptr;
}

Moeda TaxaInterna(const QString& uf, bool ppb, const QString& ncm, QDate dia, Moeda& baseCreditoDifal) {
    const char* e = Estado(uf);
    if (!e) return Moeda();
    if (const char* lista = ListaDoProduto(e, uf, ppb, ncm, dia)) {
        if (uf == u"CE") baseCreditoDifal = Regra(e, "fator-difal", dia);
        return Regra(e, lista, dia);
    }
    return Regra(e, "geral", dia);
}

} // namespace

bool OrigemDeImportado(QChar origem) {
    return origem == u'1' || origem == u'2' || origem == u'3' || origem == u'8';
}

std::optional<Moeda> AliqInternaDaMercadoria(const QString& uf, const QString& codigoCupom, QDate dia) {
    const char* e = Estado(uf);
    const QString codigo = codigoCupom.trimmed();
    if (!e || codigo.size() != 4) return std::nullopt;
    for (const LinhaTabelaAliquotas& l : TabelaAliquotasIcms())
        if (RegraDeMercadoria(l, e) && CodigoDaTaxa(l.taxa) == codigo) return Vigente(e, l.regra, dia);
    return std::nullopt;
}

std::optional<Moeda> AliqIcmsInterestadualImportado(QChar origem, QDate dia) {
    if (!OrigemDeImportado(origem)) return std::nullopt;
    return Vigente("BR", "interestadual-importado", dia);
}

Moeda AliqIcmsInterestadualGeral(QDate dia) {
    return Regra("BR", "interestadual", dia);
}

Moeda AliqIcmsInterestadualDaMercadoria(QChar origem, const QString& uf_origem, const QString& uf_destino,
                                        QDate dia) {
    return AliqIcmsInterestadualImportado(origem, dia)
        .value_or(TdmoB::AliqIcmsInterestadual(uf_origem, uf_destino, QDateTime(dia, QTime(0, 0))));
}

Moeda FcpDoEstado(const QString& uf, QDate dia) {
    const char* e = Estado(uf);
    return e ? Regra(e, "fcp", dia) : Moeda();
}

FundoProduto FundoDoCadastro(const QString& marca) {
    const QString m = marca.trimmed().toUpper();
    if (m == u"L") return FundoProduto::Listado;
    if (m == u"I") return FundoProduto::ForaDoFundo;
    return FundoProduto::Geral;
}

Moeda FcpDoProduto(const QString& uf, QDate dia, FundoProduto fundo) {
    const char* e = Estado(uf);
    if (!e || fundo == FundoProduto::ForaDoFundo) return Moeda();
    if (fundo == FundoProduto::Listado)
        if (const std::optional<Moeda> lista = Vigente(e, "fcp-lista", dia)) return *lista;
    return Regra(e, "fcp", dia);
}

Moeda PontosFundoProprio(const QString& ufEmpresa, const QString& ufDestino, int modelo, QDate dia,
                         FundoProduto fundo) {
    if (modelo != 65 && ufDestino != ufEmpresa) return Moeda();
    return FcpDoProduto(ufEmpresa, dia, fundo);
}

bool SituacaoComFundoProprio(const QString& cst) {
    // ICMS00 carries no base of its own for the fund
    static const QStringList comFundo{"00", "10", "20", "51", "70", "90"};
    return comFundo.contains(cst);
}

Moeda FundoProprioDosPontos(Moeda pontos, const QString& cst, Moeda bcIcms, Moeda vIcms) {
    if (pontos <= Moeda() || Arredonda(vIcms) <= Moeda()) return Moeda();
    const QString codigo = cst.trimmed();
    if (codigo.size() != 3 || !SituacaoComFundoProprio(codigo.mid(1, 2))) return Moeda();
    return Arredonda(bcIcms * pontos / Moeda(100));
}

Moeda FundoProprioItem(const QString& ufEmpresa, const QString& ufDestino, int modelo, QDate dia,
                       FundoProduto fundo, const QString& cst, Moeda bcIcms, Moeda vIcms) {
    return FundoProprioDosPontos(PontosFundoProprio(ufEmpresa, ufDestino, modelo, dia, fundo), cst, bcIcms,
                                 vIcms);
}

Moeda FundoPobrezaSubstituicao(const QString& uf, QDate dia, FundoProduto fundo, Moeda aliquotaSt,
                               Moeda baseSt, Moeda retido, Moeda fundoProprio) {
    if (uf == QLatin1String("EX") || baseSt <= Moeda() || retido <= Moeda()) return Moeda();
    const Moeda pontos = FcpDoProduto(uf, dia, fundo);
    if (aliquotaSt <= pontos) return Moeda();
    const Moeda fundoSt = Arredonda(baseSt * pontos / Moeda(100)) - Arredonda(fundoProprio);
    return fundoSt > Moeda() ? std::min(fundoSt, Arredonda(retido)) : Moeda();
}

Moeda CargaReduzidaBA(QDate dia) {
    return Regra("BA", "reduzida", dia);
}

Moeda ReducaoBaseCargaReduzidaBA(QDate dia) {
    // the law fixes the load, not the reduction: a new general rate changes the reduction from its day
    const Moeda geral = Regra("BA", "geral", dia);
    if (geral <= Moeda()) return Moeda();
    return Moeda(100) - CargaReduzidaBA(dia) * Moeda(100) / geral;
}

Moeda ReducaoBaseIcmsItem(const QString& ufEmpresa, const QString& ufParceiro, const QString& cst, int cfop,
                          const QString& ncm, QDate dia, Moeda registrada) {
    if (cst.mid(1, 1) == u"2" && ufEmpresa == u"BA" && ufParceiro == ufEmpresa && cfop > 5000 &&
        NcmCargaReduzidaBA(ncm, QString(), QDateTime(dia, QTime(0, 0)),
                           QDateTime(DataInicioMidiaBA, QTime(0, 0))) == u'S')
        return ReducaoBaseCargaReduzidaBA(dia);
    return registrada;
}

std::optional<Moeda> CreditoFixoInformaticaBA(QDate dia) {
    const std::optional<double> taxa =
        TaxaVigente(TabelaAliquotasIcms(), "BA", "credito-fixo-informatica", dia);
    if (!taxa) return std::nullopt;
    return Moeda::DeDouble(*taxa);
}

Moeda CreditoSimplesMaximo(QDate dia) {
    const double taxa = TaxaVigente(TabelaAliquotasIcms(), "BR", "simples-credito-maximo", dia).value_or(0);
    return Moeda::DeDouble(std::ceil(taxa * 100 - 1e-9) / 100);
}

QString CreditoSimplesAcimaDoMaximo(Moeda aliquota, QDate dia) {
    const Moeda maximo = CreditoSimplesMaximo(dia);
    if (aliquota <= maximo) return {};
    return QStringLiteral("crédito do Simples Nacional de ") + FormataMoedaCurta(aliquota) +
           QStringLiteral("% (pCredSN), acima da maior parcela do ICMS no Simples Nacional, ") +
           FormataMoedaCurta(maximo) +
           QStringLiteral("% (Lei Complementar 123/2006, art. 23, § 1º, e Anexo I)");
}

std::optional<Moeda> MvaAntecipacaoParcialSE(QDate dia) {
    return Vigente("SE", "mva-antecipacao-parcial", dia);
}

Moeda MvaCelular(QDate dia) {
    return Regra("BR", "mva-celular", dia);
}

bool LeiauteEfd2012(QDate dia) {
    return Regra("BR", "efd-leiaute-2012", dia) > Moeda();
}

bool BlocoKSegundoPrazo(QDate dia) {
    return Regra("BR", "efd-bloco-k-segundo-prazo", dia) > Moeda();
}

bool BlocoKSaldosTodosOsIndustriais(QDate dia) {
    return Regra("BR", "efd-bloco-k-saldos", dia) > Moeda();
}

bool BlocoKComK010(QDate dia) {
    return Regra("BR", "efd-bloco-k-k010", dia) > Moeda();
}

int CamposNovosC500(QDate dia) {
    return (Regra("BR", "efd-c500-campos-nf3e", dia) > Moeda() ? 6 : 0) +
           (Regra("BR", "efd-c500-campos-2023", dia) > Moeda() ? 7 : 0);
}

bool EfdComC191(QDate dia) {
    return Regra("BR", "efd-c191", dia) > Moeda();
}

bool RicmsBa2012(QDate dia) {
    return Regra("BA", "ricms-2012", dia) > Moeda();
}

bool TransferenciaSemFatoGerador(QDate dia) {
    return Regra("BR", "transferencia-sem-fato-gerador", dia) > Moeda();
}

bool IndPgtoOutrosEfdIcms(QDate dia) {
    return Regra("BR", "efd-icms-ind-pgto-outros", dia) > Moeda();
}

bool CapataziaNoValorAduaneiro(QDate dia) {
    return Regra("BR", "capatazia-valor-aduaneiro", dia) > Moeda();
}

double ParteDestinoPartilha(int ano) {
    return TaxaVigente(TabelaAliquotasIcms(), "BR", "partilha-destino", QDate(ano, 1, 1)).value_or(0) / 100;
}

namespace TdmoB {

Moeda AliqIcmsInterestadual(const QString& uf_origem, const QString& uf_destino, const QDateTime& data) {
    const QString origem = uf_origem.trimmed().toUpper();
    const QString destino = uf_destino.trimmed().toUpper();
    if (origem == destino) {
        Moeda fcp, difal;
        return AliqIcmsInterna(origem, false, QString(), fcp, data, difal);
    }
    static const QStringList sulSudeste{"MG", "PR", "RS", "RJ", "SC", "SP"};
    if (sulSudeste.contains(origem) && !sulSudeste.contains(destino))
        return Regra("BR", "interestadual-sul-sudeste", data.date());
    return Regra("BR", "interestadual", data.date());
}

std::vector<Moeda> TaxasInternasDoEstado(const QString& uf, bool reduzida) {
    std::vector<Moeda> taxas;
    if (uf == u"BA" || uf == u"SE")
        Acrescenta(taxas, uf == u"BA" ? "BA" : "SE", reduzida ? "reduzida" : "geral");
    return taxas;
}

std::vector<Moeda> TaxasPorMercadoriaDoEstado(const QString& uf) {
    std::vector<Moeda> taxas;
    if (const char* e = Estado(uf))
        for (const LinhaTabelaAliquotas& l : TabelaAliquotasIcms())
            if (RegraDeMercadoria(l, e)) taxas.push_back(Taxa(l.taxa));
    return taxas;
}

Moeda AliqIcmsInterna(const QString& uf, bool ppb, const QString& ncm, Moeda& pFCP, const QDateTime& dataNf,
                      Moeda& baseCreditoDifal) {
    pFCP = FcpDoEstado(uf, dataNf.date());
    return AliqIcmsInterna(uf, ppb, ncm, dataNf, baseCreditoDifal);
}

Moeda AliqIcmsInterna(const QString& uf, bool ppb, const QString& ncm, const QDateTime& dataNf,
                      Moeda& baseCreditoDifal) {
    baseCreditoDifal = Taxa(1);
    return TaxaInterna(uf, ppb, ncm, dataNf.date(), baseCreditoDifal);
}

} // namespace TdmoB

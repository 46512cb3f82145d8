#pragma once
// The ICMS rates of an operation: between two states, and inside one state for a product on a date,
// with the state's poverty-fund additional (FCP) and the factor the DIFAL applies to the interstate
// rate. Every change of a state's rate is dated. Routines of the second data module (see
// stock/dmob_estoque.h). Rates are percent (20.5 means 20,5 %).
#include "core/moeda.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace TdmoB {

// 7 from MG, PR, RS, RJ, SC or SP to any other state, 12 between other states; for the same state its
// internal rate on the document's date `data` without NCM exceptions. Both states are trimmed and
// upper-cased.
Moeda AliqIcmsInterestadual(const QString& uf_origem, const QString& uf_destino, const QDateTime& data);

// The internal rate of `uf` (compared exactly as given; anything but a state code gives 0) for a product
// of NCM `ncm` on `dataNf`; `ppb`: made under the basic production process. Always sets `pFCP` and
// `baseCreditoDifal` (1, or 0.3889 under Ceará's reduced list).
Moeda AliqIcmsInterna(const QString& uf, bool ppb, const QString& ncm, Moeda& pFCP, const QDateTime& dataNf,
                      Moeda& baseCreditoDifal);
// The same rate for an item whose fund is its product's own (FcpDoProduto), not the goods' in general.
Moeda AliqIcmsInterna(const QString& uf, bool ppb, const QString& ncm, const QDateTime& dataNf,
                      Moeda& baseCreditoDifal);

// Every internal rate Bahia or Sergipe has had, whatever the date: the general ones, or with `reduzida`
// the reduced loads. Their products carry a printer code of the rate; empty for any other state.
std::vector<Moeda> TaxasInternasDoEstado(const QString& uf, bool reduzida);

// Every rate of the goods `uf`'s law taxes by kind apart from its general rate (Bahia's Lei 7.014/1996,
// art. 16), whatever the date: a product's printer code of one of them names that rule.
std::vector<Moeda> TaxasPorMercadoriaDoEstado(const QString& uf);

} // namespace TdmoB

// The rate on `dia` of the goods by kind whose rule a product's printer code `codigoCupom` names ("2500":
// Bahia's art. 16, II); none when the code names none of `uf`'s rules, or that rule is not in force on `dia`.
std::optional<Moeda> AliqInternaDaMercadoria(const QString& uf, const QString& codigoCupom, QDate dia);

// Whether goods of NF-e origin `origem` are the imported goods of the interstate rate: foreign goods with a
// national similar (1 and 2) and national goods with more than 40 % import content (3 and 8).
bool OrigemDeImportado(QChar origem);

// The interstate rate of goods of NF-e origin `origem` on `dia` when it is the imported goods' own (4 from
// 01/01/2013); none for any other origin or an earlier day, when the ordinary interstate rate applies.
std::optional<Moeda> AliqIcmsInterestadualImportado(QChar origem, QDate dia);

// The ordinary interstate rate on `dia`, between states the south-southeast rule leaves out (12).
Moeda AliqIcmsInterestadualGeral(QDate dia);

// The interstate rate of goods of NF-e origin `origem` sent from `uf_origem` to another state `uf_destino` on
// `dia`: the imported goods' own when it applies, otherwise the one between the two states.
Moeda AliqIcmsInterestadualDaMercadoria(QChar origem, const QString& uf_origem, const QString& uf_destino,
                                        QDate dia);

// The points a state's poverty fund (FCP) adds to its internal rate on `dia` on goods in general; 0 for a
// state without such a row or anything but a state code.
Moeda FcpDoEstado(const QString& uf, QDate dia);
// What a product's registry says of it for the states' poverty funds (MATERIAIS.MAT_FUNDO_POBREZA): goods in
// general (empty), goods the fund's act lists by kind ("L": alcoholic drinks, tobacco, jewels, perfumes…) or
// goods the act leaves out of the fund ("I": the basic basket, medicines for people, school material…).
enum class FundoProduto { Geral, Listado, ForaDoFundo };
FundoProduto FundoDoCadastro(const QString& marca);
// The points a state's poverty fund adds on `dia` for goods of that kind: the listed goods' own points where
// the state has them (Bahia's and Sergipe's 2), else those of goods in general; none for goods left out.
Moeda FcpDoProduto(const QString& uf, QDate dia, FundoProduto fundo);
// The points of the issuer's own poverty fund (NF-e vFCP) on an item of its note of model `modelo` to
// `ufDestino` on `dia`: its state's for the product on an operation inside that state (an NFC-e always
// is); none between states, where the destination's fund goes in ICMSUFDest.
Moeda PontosFundoProprio(const QString& ufEmpresa, const QString& ufDestino, int modelo, QDate dia,
                         FundoProduto fundo);
// The ICMS situations (CST, two digits) whose NF-e group carries the own fund.
bool SituacaoComFundoProprio(const QString& cst);
// The own fund of an item (the NF-e's vFCP): its ICMS base times PontosFundoProprio, in a situation that
// carries it and only on an item with ICMS of its own. `cst` is the item's code as kept: origin and CST; a
// Simples Nacional's origin and CSOSN (four characters) has no own fund on its NF-e.
Moeda FundoProprioItem(const QString& ufEmpresa, const QString& ufDestino, int modelo, QDate dia,
                       FundoProduto fundo, const QString& cst, Moeda bcIcms, Moeda vIcms);
// The same with the points of the item's note and product already looked up, for a walk of many items that
// looks them up once per day and kind.
Moeda FundoProprioDosPontos(Moeda pontos, const QString& cst, Moeda bcIcms, Moeda vIcms);
// The poverty fund inside what an item withholds by substitution for state `uf` on `dia` (the NF-e's
// vFCPST): the ST base times the fund's points for the product less the fund the own operation already
// charged (`fundoProprio`, its vFCP: the fund is a part of the ICMS rate, and the substitution deducts the
// own operation's tax, LC 87/1996 art. 8º § 5º), never above the whole withheld; the rest is the
// substitution's own ICMS (vICMSST). Nothing abroad, without a withholding or when the item's ST rate is not
// above the fund's points. The XML and the EFD's C191 and E250 all split it so.
Moeda FundoPobrezaSubstituicao(const QString& uf, QDate dia, FundoProduto fundo, Moeda aliquotaSt,
                               Moeda baseSt, Moeda retido, Moeda fundoProprio);

// Bahia's reduced load (%) of its IT, telecom and automation goods on `dia`.
Moeda CargaReduzidaBA(QDate dia);
// The base reduction (%) that brings Bahia's general rate of `dia` down to that load.
Moeda ReducaoBaseCargaReduzidaBA(QDate dia);
// The ICMS base reduction (%) of an item of CST `cst` (origin and situation) with NCM `ncm`, sold on `dia`
// from a company of `ufEmpresa` to `ufParceiro` (CFOP `cfop`): Bahia's IT goods sold with a reduced base
// inside the state take the one of the day's load; any other item the product's registered `registrada`.
Moeda ReducaoBaseIcmsItem(const QString& ufEmpresa, const QString& ufParceiro, const QString& cst, int cfop,
                          const QString& ncm, QDate dia, Moeda registrada);

// The flat credit (% of the base) of Bahia's computer-goods benefit on a sale of `dia`; none from the day
// the credit became the item's own ICMS, interstate sales included (30/08/2008).
std::optional<Moeda> CreditoFixoInformaticaBA(QDate dia);

// The highest rate (%) of credit a Simples Nacional supplier's document of `dia` may state (pCredSN): the
// largest ICMS share of the Simples' tables, rounded up to the two decimals a document may write it with.
Moeda CreditoSimplesMaximo(QDate dia);
// Empty when a Simples Nacional supplier's credit rate `aliquota` on a document of `dia` is within that
// highest share; otherwise why it is refused, in words.
QString CreditoSimplesAcimaDoMaximo(Moeda aliquota, QDate dia);

// The margin (%) Sergipe adds to the base of its partial anticipation of a purchase of `dia` (a contributor
// in good standing); none before the rule the program knows (04/09/2020).
std::optional<Moeda> MvaAntecipacaoParcialSE(QDate dia);

// The added-value margin (%) of the substitution on mobile phones on `dia`.
Moeda MvaCelular(QDate dia);
// The EFD ICMS/IPI of a document of `dia` follows the layout of 2012 (the key of every electronic document
// but an unused number), from 01/01/2012.
bool LeiauteEfd2012(QDate dia);
// Block K is kept on `dia` by the industrial establishments of the second term (annual revenue of
// R$ 78 million or more): from 01/01/2018 (Ajuste SINIEF 2/2009, cl. 3ª, § 7º, II).
bool BlocoKSegundoPrazo(QDate dia);
// Block K's stock balances are kept on `dia` by every industrial establishment and by the wholesalers: from
// 01/01/2019 (Ajuste SINIEF 2/2009, cl. 3ª, § 7º, III).
bool BlocoKSaldosTodosOsIndustriais(QDate dia);
// Block K states its book in K010 and may be the simplified one on `dia`: from 01/01/2023.
bool BlocoKComK010(QDate dia);
// The C500 of `dia` carries the electronic bill's fields 28 to 33 (from 01/01/2020) and 34 to 40 (from
// 01/01/2023): how many of them.
int CamposNovosC500(QDate dia);
// The NF-e's C190 of `dia` is followed by its C191, the poverty fund of the group: from 01/01/2019.
bool EfdComC191(QDate dia);
// Bahia's regulation of 2012 (Decreto 13.780/2012) is in force on `dia`: from 01/04/2012.
bool RicmsBa2012(QDate dia);
// A transfer between establishments of the same owner is no taxable event on `dia`: from 01/01/2024
// (LC 204/2023); between states its credit still goes highlighted at the interstate rate.
bool TransferenciaSemFatoGerador(QDate dia);
// The EFD ICMS/IPI's C100 IND_PGTO of a document of `dia` without payment is "2" (others), from 01/07/2012;
// "9" (no payment) before.
bool IndPgtoOutrosEfdIcms(QDate dia);
// The handling charges at the port of arrival (capatazia) are part of an import's customs value on that day:
// until 07/06/2022, no longer from Decreto 11.090/2022 on.
bool CapataziaNoValorAduaneiro(QDate dia);

// The destination state's share of an interstate sale's rate difference to a final consumer in `ano`
// (0 before 2016; 40, 60 and 80 % in 2016 to 2018; whole from 2019).
double ParteDestinoPartilha(int ano);

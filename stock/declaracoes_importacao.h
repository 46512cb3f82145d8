#pragma once
// Import declarations (DI): the header, its additions (one NCM, supplier, weight and set of rates each)
// and the items of every addition. The screen TfrmDI_BD reads its widgets and calls these; every value
// reaches SQL through the literal builders. The value calculation is in declaracoes_importacao_calculo.h.
#include "core/moeda.h"

#include <QDate>
#include <QString>

#include <functional>

class DI_ITEM_Lido;
class RegistroLido;
class TransacaoBanco;

namespace DI {

// The header fields as typed (decimal comma), before they are read.
struct CamposDI {
    QString numero; // with the mask's literals; blanks mark unfilled positions
    QDate data;
    QString peso, frete, seguro, vmld, pis, cofins, taxa, capatazia, siscomex;
    QString totalProdutos, totalIpi, total;
};

// A typed number as a four-decimal value, read as every typed value is; empty or unreadable gives -1,
// so the checks refuse it.
Moeda LeValorCampo(const QString& texto);
// The same for an amount of money (freight, insurance, value, PIS, COFINS, fees): reais and centavos, or the
// dollar's cents; -1 for a fraction of a cent too, whose words MotivoCentavosRecusados gives.
Moeda LeDinheiroCampo(const QString& texto);
// A value as the screen shows it: decimal comma, no trailing zeros ("12,5", "3").
QString TextoCampo(Moeda valor);
QString TextoCampo(double valor);

// Keys.
int NovaDI();
// Newest open declaration, else the newest one, else a new one.
int DIInicial();
// "F": the values were calculated and the declaration is closed to changes until opened again.
bool Calculada(int di_id);
inline const QString MsgDICalculadaOutraEstacao =
    QStringLiteral("Essa declaração já foi calculada em outra estação.");
// `comando`, a change the user asked for on declaration `di` (its key, or a subquery that gives it), in
// one transaction that claims the declaration still open and `comando` changing a row: a declaration
// calculated (MsgDICalculadaOutraEstacao) or a row deleted (MsgRegistroApagadoOutraEstacao) on another
// workstation meanwhile is told and nothing written. False then.
bool GravaNaDIAberta(const QString& di, const QString& comando);
// The same for the writes of an import: `grava` runs in that transaction after the claim, and a refusal
// of its own (AbortaSilencioso) undoes them all.
bool GravaNaDIAberta(const QString& di, const std::function<void(TransacaoBanco&)>& grava);
// A declaration, an addition or an item as the person saw it, for the changes and removals asked about it
// (read before the question or the prompt).
RegistroLido DILida(int di_id);
RegistroLido AdicaoLida(int ad_id);
DI_ITEM_Lido ItemLido(int dii_id);
// The writes below go through GravaNaDIAberta: false when refused. Those given a row as read also refuse
// it changed or deleted on another workstation meanwhile (MsgRegistroMudouOutraEstacao,
// MsgRegistroApagadoOutraEstacao).
bool ApagaDI(const RegistroLido& di);
// The first header value below 0 is reported with its message and its index (0 weight … 8 Siscomex) is
// handed back; -1 when all are good and the header was written over `di` as read; CabecalhoRecusado when
// the declaration was calculated, changed or deleted on another workstation since (told, nothing
// written). DI_SITUACAO is never written here.
inline constexpr int CabecalhoRecusado = -2;
int SalvaCabecalho(const RegistroLido& di, const CamposDI& campos);
// The same inside an operation that claimed the declaration open (an import with its additions); a bad
// value is told once the operation has ended.
int SalvaCabecalho(TransacaoBanco& t, const RegistroLido& di, const CamposDI& campos);
// The clearance as the import's NF-e states it (MOC 4.00 I19-I23d), typed on the screen. It changes no value
// of the calculation, so it is kept whether the declaration is open or calculated.
struct Desembaraco {
    QString local, uf;
    QDate data;
    int via = 0;        // tpViaTransp: 1 maritime … 13; 0 not chosen
    QString afrmm;      // R$, typed; the maritime route's
    int intermedio = 1; // tpIntermedio: 1 own account, 2 on behalf of a third party, 3 by order
    QString cnpjAdquirente, ufAdquirente;
};
// The ways of transport and of import the NF-e names, by their codes from 1.
const QStringList& ViasTransporte();
const QStringList& FormasImportacao();
// Refuses in words a value the NF-e can't take and gives false; else writes the clearance over `di` as
// read (false when it changed or went on another workstation meanwhile, told).
bool SalvaDesembaraco(const RegistroLido& di, const Desembaraco& d);
// The addition's own data the NF-e states: its manufacturer's code (cFabricante), the declaration's
// discount on it (vDescDI) and the drawback act (nDraw, digits; empty when none); kept in either state.
bool AlteraDadosNFeAdicao(const RegistroLido& adicao, const QString& fabricante, Moeda desconto,
                          const QString& drawback);

// "LUCRO REAL" or "LUCRO PRESUMIDO" from the company's configuration.
QString RegimeApuracao();

// The PIS rate and the two COFINS rates offered for an addition of a declaration of this date.
struct AliquotasPisCofins {
    Moeda pis;
    Moeda cofins1, cofins2;
    QString texto1, texto2;
};
AliquotasPisCofins AliquotasPorData(QDate data);
// The PIS value proposed from the COFINS value, truncated to cents.
Moeda PisSugerido(Moeda cofins, Moeda pisAliq, Moeda cofinsAliq);

bool PesoAdicaoValido(Moeda peso);             // above 0, at most 999999
bool PercentualValido(Moeda percentual);       // 0 to 100
Moeda PercentualArredondado(Moeda percentual); // two decimals

struct Adicao {
    int di_id = 0;
    int numero = 0;
    int p_id = 0;
    int ncm = 0;
    Moeda peso, ii, ipi, pis, cofins, pisAliq, cofinsAliq;
};
// The next addition's number (1 for the first) and the supplier of the last addition (0 for none).
int ProximoNumeroAdicao(int di_id, int* ultimoFornecedor = nullptr);
// The new addition's key; 0 when refused.
int InsereAdicao(const Adicao& adicao);
// With an exporter name every addition of the declaration with that name gets the supplier; else only
// this addition.
bool AlteraFornecedor(const RegistroLido& adicao, int p_id);
bool AlteraValores(const RegistroLido& adicao, Moeda peso, Moeda ii, Moeda ipi, Moeda pisAliq, Moeda pis,
                   Moeda cofinsAliq, Moeda cofins);
bool RemoveAdicao(const RegistroLido& adicao);
bool ZeraIPI(int di_id);
// An item of the addition; its quantity and dollar value, its product, its removal.
// Quantities keep their fractions: goods sold by weight come by the kilogram.
bool InsereItem(int ad_id, const QString& mat_id, Moeda quant, double vucv);
bool AlteraItem(const DI_ITEM_Lido& item, Moeda quant, double vucv);
// The item's VUCV as stored, with the seven decimals of the declaration; 0 for an item that is gone.
double VucvDoItem(int dii_id);
// The decimals of a VUCV, as the customs extract prints it: a thousand units of it rounded to four
// decimals no longer add up to the declaration's value.
inline constexpr int CasasVucv = 7;
bool AlteraCodigoItem(const DI_ITEM_Lido& item, const QString& mat_id);
bool RemoveItem(const DI_ITEM_Lido& item);

// Items.
bool QuantidadeItemValida(Moeda quantidade); // above 0, at most 9999999
bool ValorItemValido(double vucv);           // above 0, at most 9999999
// Products of origin 1 or 6 only; otherwise the message naming the product is shown.
bool ProdutoImportadoOuAvisa(const QString& mat_id);
// The product search statements of an addition's NCM.
QString SQLProdutosDaNCM(int ncm);
QString SQLProdutosImportadosDaNCM(int ncm);

// Searches and registries of higher folders, installed by app/ (the screen works without them: the
// NCM choice then refuses and the registry buttons do nothing).
struct ServicosDI {
    // NCM with its II and IPI rates; false when cancelled.
    std::function<bool(int& ncm, Moeda& ii, Moeda& ipi)> EscolheNCM;
    // Opens the product registry to register an imported product; the code typed, or empty.
    std::function<QString(int ncm, Moeda ipi)> CadastraProdutoImportado;
};
ServicosDI InstalaServicosDI(ServicosDI servicos);
const ServicosDI& ServicosInstaladosDI();

} // namespace DI

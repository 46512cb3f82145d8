#pragma once
// Import declarations (DI): the header, its additions (one NCM, supplier, weight and set of rates each)
// and the items of every addition. The screen TfrmDI_BD reads its widgets and calls these; every value
// reaches SQL through the literal builders. The value calculation is in declaracoes_importacao_calculo.h.
#include "core/moeda.h"

#include <QDate>
#include <QString>

#include <functional>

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
// These write through GravaNaDIAberta: false when refused.
bool ApagaDI(int di_id);
// The first header value below 0 is reported with its message and its index (0 weight … 8 Siscomex) is
// handed back; -1 when all are good and the header was written. DI_SITUACAO is never written here.
int SalvaCabecalho(int di_id, const CamposDI& campos);
// "LUCRO REAL" or "LUCRO PRESUMIDO" from the company's configuration.
QString RegimeApuracao();

// The PIS rate and the two COFINS rates offered for an addition of a declaration of this date.
struct AliquotasPisCofins {
    Moeda pis;
    Moeda cofins1, cofins2;
    QString texto1, texto2;
};
AliquotasPisCofins AliquotasPorData(QDate data);
// The rates of the current law, offered when the values of an addition are changed.
AliquotasPisCofins AliquotasAtuais();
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
int InsereAdicao(const Adicao& adicao);
// With an exporter name every addition of the declaration with that name gets the supplier; else only
// this addition.
bool AlteraFornecedor(int ad_id, int p_id);
bool AlteraValores(int ad_id, Moeda peso, Moeda ii, Moeda ipi, Moeda pisAliq, Moeda pis, Moeda cofinsAliq,
                   Moeda cofins);
bool RemoveAdicao(int ad_id);
bool ZeraIPI(int di_id);
// An item's quantity and dollar value; its removal.
bool AlteraItem(int dii_id, int quant, Moeda vucv);
bool RemoveItem(int dii_id);

// Items.
bool QuantidadeItemValida(qint64 quantidade); // 1 to 9999999
bool ValorItemValido(Moeda vucv);             // above 0, at most 9999999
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
    // Opens the person registry in insert mode.
    std::function<void()> CadastraPessoa;
    // Opens the product registry to register an imported product; the code typed, or empty.
    std::function<QString(int ncm, Moeda ipi)> CadastraProdutoImportado;
};
ServicosDI InstalaServicosDI(ServicosDI servicos);
const ServicosDI& ServicosInstaladosDI();

} // namespace DI

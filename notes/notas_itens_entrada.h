#pragma once
// Item entry of a note: what a product brings to the entry line (tax situation, IPI rate, default
// price, substitution margin) and the checks and taxes of the line before its row is written. The
// item editor only moves these values between its fields; everything here can be run without it.
#include "core/moeda.h"
#include "taxrules/consumidor_final.h"

#include <QDateTime>
#include <QString>

#include <functional>

// The note and company an item is entered for.
struct ContextoEntrada {
    int not_id = 0;
    int cfop = 0; // the note's stored CFOP: every CFOP rule of the entry line uses it
    int CT = 0;
    QString tipo;
    int modelo = 55;
    QString ufEmpresa;
    QString ufParceiro;
    QString ie; // the partner's state registration, "ISENTO" for an exempt partner
    int p_id = 0;
    bool diferimento = false;
    // the user stated that the free sample meets the conditions of its exemption (IsencaoAmostraGratis)
    bool amostraIsenta = false;
    QChar incidImp = u'S';
    Moeda variacaoPreco;
    QDateTime data; // the note's date (the server's clock while the note has none)
    // Company group switches, from the company's tax id (LeGrupoEntrada).
    bool grupo = false, filialA = false, filialB = false, filialC = false, matriz = false;
    bool semChecagemEstoque = false;
    // The partner is group branch A or B.
    bool parceiroFilialA = false, parceiroFilialB = false;

    bool NFCe() const { return modelo == 65; }
    bool NoEstado() const { return ufParceiro == ufEmpresa; }
    // Without a state registration: blank, or "ISENTO" in any case.
    bool NaoContribuinte() const { return SemInscricaoEstadual(ie); }
    bool Saida() const { return CT >= 200; }
};

// Fills the group switches of `c` from the company's tax id and the partner `c.p_id`.
void LeGrupoEntrada(ContextoEntrada& c, const QString& cnpjEmpresa);

// The product columns the entry line reads.
struct ProdutoEntrada {
    QString id;
    int pk = 0;
    QString ativo, ncm, descricao, descCF, cstInt, cstFora, pm, cdStBa, ns;
    QChar origem = u'0';
    Moeda prven, rbc, mvaInt, mvaFora;
    int tipop = 0;

    QString NcmDigitos() const;
};

// The product of code `mat_id` (trimmed); false when there is none.
bool LeProdutoEntrada(const QString& mat_id, ProdutoEntrada& p);
// The product code of a component's serial number typed as a code; empty when it is none.
QString ProdutoDoNumeroSerie(const QString& codigo);

// What the product look-up prepares. A refusal leaves `recusa` with the message to show; `limpaCodigo`
// says the code (and description) are emptied.
struct PreparoItem {
    QString recusa;
    bool limpaCodigo = false;
    bool limpaDescricao = false;
    QString descricao;
    bool loteVisivel = false;
    Moeda ipi;
    Moeda preco; // the default unit price as shown, two decimals
    QString cst;
    Moeda rbc;
    Moeda mva = Moeda(-1);
    Moeda aliqSt = Moeda(-1);
};

PreparoItem PreparaItem(const ContextoEntrada& c, const ProdutoEntrada& p);

// The ICMS tax situation alone (from the partner's state to the base reduction), for a product that
// passed the refusals; `recusa` gets the Sergipe MVA message.
void SituacaoIcmsItem(const ContextoEntrada& c, const ProdutoEntrada& p, PreparoItem& r);

// The quantity typed, as Enter in the quantity rewrites it.
QString QuantidadeDigitada(const QString& texto, bool fracionada);
// The quantity as the insertion reads it: fractional as typed, otherwise only a whole number (0 when
// the text holds a fraction).
Moeda QuantidadeInsercao(const QString& texto, bool fracionada);
// The unit price typed, read as every typed value is (LeValorDigitado); 0 when not a number, so an
// ambiguous "10.5" is refused rather than read as 105.
Moeda PrecoDigitado(const QString& texto);
// The same price with the decimals the item keeps (ten, the NF-e's vUnCom), as decimal-point text for
// the column: "0,0123456" stays 0.0123456 where PrecoDigitado holds 0,0123. Empty when not a number.
QString PrecoDigitadoExato(const QString& texto);

// Why the quantity or price can't be written, beyond what the NF-e (qCom, vUnCom, vProd) and the
// stock's whole-unit columns hold; empty when both fit.
QString ValoresItemForaDoLimite(Moeda quant, Moeda preco);
// The high-value warning an item needs before it is written; empty when none.
QString AvisoValorAlto(int CT, Moeda quant, Moeda preco);

// IPI of the line: the rate may move to the item's expense; the price may lose the IPI ("Tira IPI").
struct IpiItem {
    Moeda aliq;
    Moeda despesa;
    bool despesaDoIpi = false; // the expense field is replaced by the IPI (a document's: added to it)
    Moeda ipiNaDespesa;        // the IPI `despesa` took
    Moeda preco;
    bool precoSemIpi = false;
    Moeda base;
    Moeda valor;
    QString cst;
};
// The IPI a received document states for the line, as it states it: its base holds the freight, insurance
// and other charges (RIPI art. 190), so it is never made again on the goods alone. Nothing stated: -1.
struct IpiDoDocumento {
    Moeda base = Moeda(-1);
    Moeda valor = Moeda(-1);
    // The goods' value they were stated on, when known: a line whose goods changed is no longer the
    // document's.
    Moeda produtos = Moeda(-1);
    // The IPI situation the document states for its exit (IPITrib's or IPINT's CST); empty none.
    QString cst;
    bool Informado() const { return valor >= Moeda(0); }
    bool ValeParaProdutos(Moeda valorProdutos) const {
        return Informado() && (produtos < Moeda(0) || produtos == valorProdutos);
    }
};
// `preco` as the item keeps it, to ten decimals: the goods' value is quantity × that price.
IpiItem CalculaIpiItem(const ContextoEntrada& c, QChar finalidade, Moeda quant, double preco, Moeda aliq,
                       Moeda despesa, bool tiraIpi, const IpiDoDocumento& documento = {});
// The ICMS the document of a typed resale line charged, where its IPI was moved to the item's cost: that IPI
// is no charge of the supplier's operation between contributors (LC 87/1996 art. 13 §2º), so the credit is
// the tax on the goods (art. 20), as an imported document's is. Zero where the line's IPI stayed IPI, or the
// goods are not for resale.
Moeda IcmsDoDocumentoDigitado(const IpiItem& ipi, QChar finalidade, Moeda valor, Moeda rbc, Moeda aliqIcms);

// The reduction of an item's ST base, kept in its MAT_RBC_ST and used by the totals of an exit too. The ST
// base is the value of the operations that follow (LC 87/1996 art. 8º II; Convênio ICMS 142/2018, cláusula
// décima terceira): reduced only when those operations are, which the product tells for its own state
// alone (internal CST 20 or 70). The reduction of this operation's own ICMS (an interstate 70) is not it.
Moeda ReducaoBaseSt(const ContextoEntrada& c, const ProdutoEntrada& p);

// ST base of an item: (expense + value + IPI) x (1 + MVA) x (1 - ST reduction), four decimals.
Moeda BaseStItem(Moeda despesa, Moeda quant, Moeda preco, Moeda aliqIpi, Moeda mva, Moeda rbc);
// The same on the item's value (quantity × a price of more decimals than Moeda keeps).
Moeda BaseStItem(Moeda despesa, Moeda valorItem, Moeda aliqIpi, Moeda mva, Moeda rbc);

// Items whose PIS and COFINS are typed at insertion (imports).
bool ItemPisCofinsImportacao(const ContextoEntrada& c);
// The drawback act of the import declaration's addition that item `dii_id` comes from; empty when none (or
// the line comes from no declaration).
QString AtoDrawbackDoItemDI(int dii_id);
// The base of import PIS and COFINS from the COFINS value and rate; 0 for a rate of 0.
Moeda BasePisCofinsImportacao(Moeda cofValor, Moeda cofAliq);
// The PIS value proposed from the COFINS value.
Moeda PisPropostoImportacao(Moeda cofValor, Moeda pisAliq, Moeda cofAliq);

// An exit whose stock is checked before it is inserted.
bool ChecaEstoqueItem(const ContextoEntrada& c, bool carregadaArquivo);
// Normal stock available for the product: balance of place 1 less what is committed. An item being
// altered (`itemAlterado`, its key) doesn't compete with its own reservation.
Moeda DisponivelItem(const ProdutoEntrada& p, int itemAlterado = 0);

// A row of ITEMNS as the insertion writes it.
struct ItemInserido {
    int itn_id = 0; // 0: next key
    QString mat_id, descricao, cst;
    int cfop = 0;
    Moeda quant, preco, rbc, aliqIcms, mva, rbcSt, baseSt, aliqSt, valorSt;
    QString precoExato; // the price with its ten decimals (PrecoDigitadoExato); empty: `preco`
    // The ICMS as a returned note states it; a base of -1 leaves it to the recomputation.
    Moeda baseIcms = Moeda(-1), valorIcms;
    QString cstIpi;
    Moeda baseIpi, aliqIpi, valorIpi;
    // The share of the returned note's item a return takes (its figures that note's), and a purchase
    // return's IPI given back (impostoDevol).
    Moeda pDevol, valorIpiDevol;
    bool importacao = false;
    int diItem = 0; // DII_ID: the import declaration's item it was loaded from; 0 none
    QString cstPis;
    Moeda pisBase, pisAliq, pisValor, cofBase, cofAliq, cofValor;
    int lote = 0;
    bool componentes = false;
    QChar produzido = u'N';
    bool reservado = false;
    Moeda despesa;
    Moeda ipiCusto; // the part of `despesa` that is IPI taken as cost (ITN_VIPI_CUSTO)
    int txt_id = 0;
    Moeda aliqIcmsDest, icmsDest, stPago;
    // A received document's vProd of the line (-1 none): kept (ITN_VPROD) where quantity × price gives
    // another value within the cent the authority lets through, so the note states the document's.
    Moeda valorDocumento = Moeda(-1);
    QString etiquetas;
};

// The text id of the product's note message for the note kinds that print it; 0 when none.
int TextoProdutoNota(const QString& tipo, const QString& mat_id);

// Writes the item and its labels, applies the PIS/COFINS exemption of the period and runs `totais`, in
// one transaction that first claims the note as a quote held by this workstation: a refusal or a failure
// leaves the note as it was (AbortaSilencioso, the user told). An `itn_id` of an item of this note (an
// altered item) is replaced by the new row. The key written.
int InsereItemNota(int not_id, int cfopArmazenado, const ItemInserido& item,
                   const std::function<void()>& totais);

#pragma once
// What the note XML writer reads once and hands to each of its blocks: the note header with its
// recipient copy, one item row with its product, and the item sums the totals group writes.
// Texts come right-trimmed, as the fixed-width columns are meant.
#include "core/moeda.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/piscofins_sem_itens.h"
#include "taxrules/situacao_ipi.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

struct MeioRegistrado;

class LeiturasPreparadas;
class TCampo;
class TNQuery;

struct NotaXML {
    int notId = 0;
    int modelo = 55;
    int ambiente = 2;
    QString chave; // 44 digits
    QString cnf;   // the key's numeric code, 8 digits
    int dv = 0;
    int finNFe = 1;
    bool temItens = false;

    int ct = 0;   // NOT_CT
    int cfop = 0; // FIS_CFOP
    int natOpId = 0;
    QString serie;
    qint64 numero = 0;
    QDateTime dh;
    QString es; // "E" entry, "S" exit
    QString iest;
    int pId = 0;
    QString uf; // the other party's state; "EX" abroad
    QString di;
    QDateTime dataDi;
    QString contingencia;

    Moeda bcIcms, vIcms, bcIcmsS, vIcmsS, vp, frete, seguro, desconto, vIpi, vIpiDevol, vPis, vCofins,
        despesa, vTotal;

    // transport
    QString fpcT, cpfCnpjT, nomeT, ieT, enderecoT, municT, uf2T, pvT, uf1T, quantT, espT, marcT, numT, plT,
        pbT;

    QString ic;
    QString natOp; // NOTAS_NAT_OPER.NAT_OP_TEXTO
    QString pedidoCompra;
    int itemPedidoCompra = 0;
    QString ncmSemItem;
    QString usoDest; // NOT_USO_DEST: the buyer's use (taxrules/consumidor_final.h)
    // made from an order of the company's web system (NOT_PEDIDO_WEB_VESKO "S") or of a marketplace
    // (NOT_PEDIDO_MARKETPLACE "S")
    bool pedidoWeb = false, pedidoMarketplace = false;
    // the issuer makes goods (CONFIG.PRO_INDUSTRIAL other than "N"): its items state their IPI situation
    bool contribuinteIpi = true;

    // an export's exit from the country as typed at its confirmation (NOT_UF_SAIDA_PAIS, NOT_LOC_EXPORTA,
    // NOT_LOC_DESPACHO)
    QString ufSaidaPais, locExporta, locDespacho;

    // recipient copy (NOTAS_DEST)
    QString destCnpjCpf, destNome, destLgr, destNro, destCpl, destBairro, destMun, destCep, destPais,
        destFone, destIe;

    bool Saida() const { return es == QStringLiteral("S"); }
    bool Entrada() const { return es == QStringLiteral("E"); }
    bool Exterior() const { return uf == QStringLiteral("EX"); }
    bool Homologacao() const { return ambiente == 2; }
    // indFinal: the buyer is the final consumer.
    bool ConsumidorFinal() const;
    // The interstate sale to a final consumer whose ICMS is shared between the two states.
    bool PartilhaIcms() const;
    // The XML's modFrete: "0" freight by the issuer (NOT_FPC_T "1"), "9" none (blank), "1" by the
    // recipient (any other value). The DANFE prints the same code.
    QString ModFrete() const;
    // idDest by the CFOP's first digit: 1 internal, 2 interstate, 3 abroad.
    int IdDestino() const;
    // indPres (NT 2020.006): 0 for a complement or an adjustment, 2 for an order taken on the internet (the
    // company's web system or a marketplace) on an NF-e, 9 for another interstate sale to a final consumer
    // (the buyer was not at the counter), else 1.
    int IndicadorPresenca() const;
};

// The intermediary of a marketplace sale (infIntermed, NT 2020.006): its CNPJ and the company's
// identification on its platform, from the installation file's [Intermediador]; `falha` tells what is
// missing.
struct IntermediadorXML {
    QString cnpj, identificacao, falha;
};
IntermediadorXML LeIntermediadorXML();
// Why the note can't be identified as the law asks: a complement without the note it completes, a
// marketplace sale without its intermediary; empty when it can. Checked before the XML is built.
QString FalhaIdentificacaoXML(const NotaXML& nota);

// Why the note can't carry the IBGE codes the schema demands (7 digits of TA_CIDADE) for its issuer
// (`cMunFG`, found by the company's city) and, when it has an address, its recipient (`cMunDest`);
// empty when both are there. Checked before the XML is built.
QString FalhaMunicipiosXML(const NotaXML& nota, const QString& cMunFG, const QString& cMunDest);

// A column's text without the blanks that pad fixed-width columns on the right, as the system always
// read them.
QString TextoAparado(const TNQuery& q, const QString& coluna);
QString TextoAparado(const TCampo& campo);
QString TextoAparado(QString texto);

// The destination state's share of an interstate sale's ICMS for one item (the DIFAL with its poverty
// fund), as the XML and the DANFE show it.
struct PartilhaIcmsItem {
    Moeda interna, pFundo, interestadual; // rates
    Moeda base;                           // the destination's (vBCUFDest)
    int parte = 100;                      // the destination's percentage of the difference
    Moeda fundo, destino, origem;         // values
};
// `ppb` and `fundo` as the product's registry says them (MAT_PPB, MAT_FUNDO_POBREZA), read with the item.
// A return's item `itnId` takes back its share of the sale line it gives back (taxrules/difal_devolucao.h).
PartilhaIcmsItem CalculaPartilhaIcmsItem(const NotaXML& nota, int itnId, bool ppb, FundoProduto fundo,
                                         const QString& ncm, Moeda base, Moeda aliqIcms);

// The note's freight, insurance and discount split over its items by their values (quantity × price), in
// cents as the XML states them: the ICMS, IPI and ST bases take the same shares.
struct ParcelasItem {
    Moeda frete, seguro, desconto;
};
std::vector<ParcelasItem> RateiaNotaNosItens(const std::vector<Moeda>& valores, Moeda frete, Moeda seguro,
                                             Moeda desconto, Moeda vp);
struct ItemXML;
// The shares of note `n` (its frete, seguro, desconto and vp) each of its products carries in the XML
// (vFrete, vSeg, vDesc), in the products' order: what the note's summaries take per item as well.
std::vector<ParcelasItem> ParcelasDosProdutos(const NotaXML& n, const std::vector<ItemXML>& produtos);

// The substitution the goods' last entry withheld, for the item's quantity: per unit as that entry kept
// it, times the quantity.
struct StRetidoAnteriormente {
    Moeda base, st;
    std::optional<Moeda> proprio; // the substitute's own ICMS, where the entry was the substitute's own
};

struct ItemXML {
    int itnId = 0;
    QString matId;
    Moeda quant;      // ITN_QUANT
    double preco = 0; // ITN_PRVEN, with its ten decimals (vUnCom)
    QString descricao;
    Moeda aliqIpi, vIpi, bcIpi;
    QString cstIpi; // CST_IPI as kept on the item
    QString enqIpi; // CENQ_IPI: its legal enquadramento code, empty when none is kept
    QString cst;    // origin + CST or CSOSN
    int lopId = 0;
    QString comp;
    Moeda aliqIcms;
    int cfop = 0;
    Moeda bcIcms, rbcIcms, mva, bcSt, vIcmsSt, aliqIcmsSt;
    Moeda vIcms; // ITN_VICMS: the item's ICMS as kept, the one the books file
    QString pisCst, cofCst;
    Moeda pisBc, pisAliq, pisValor, cofBc, cofAliq, cofValor;
    Moeda despesa, pDevol, vIpiDevol;
    // goods whose ICMS was withheld before (CST 60, CSOSN 500): none when no entry withheld it
    std::optional<StRetidoAnteriormente> retido;
    // product
    QString ncm, unid, unidTrib, ean, fci;
    bool ppb = false;                         // MAT_PPB "S": made under the basic production process
    QString cest;                             // MAT_CEST: the product's own, none when not registered
    FundoProduto fundo = FundoProduto::Geral; // MAT_FUNDO_POBREZA
    TipiDoNcm tipi;                           // what the TIPI says of the product's NCM
    double unidTribEq = 0;
    // the note's freight, insurance and discount split over the items
    Moeda frete, seguro, desconto;
    // an import's line (MOC 4.00 group P): the duty its value holds, stated apart, the customs value that
    // is its vProd, and the customs fees it bears
    Moeda vII, valorAduaneiro, vDespAdu;
};

// Every item row of the note, read at once in ITN_ID order: the rows with a product are the document's
// items; all of them count for the additional data.
struct ItensNotaXML {
    std::vector<ItemXML> produtos;
    int linhas = 0;
    QStringList textos;       // the TEXTO rows linked to the items, cleaned
    bool reducaoIcms = false; // some CST_ID ends in 20 (trimmed as the database trims)
    int cfops = 0;            // distinct ITN_CFOP
};
// In the reading of the rest of the note, or in a reading of their own.
ItensNotaXML LeItensNotaXML(LeiturasPreparadas& leituras, int not_id);
ItensNotaXML LeItensNotaXML(int not_id);
// Before the note is numbered, from its items: the products under substitution whose NCM is in the CEST
// annexes and that keep no CEST, named in words; empty when there are none (NT 2015.003).
QString FaltaCestNosItens(const ItensNotaXML& itens);
// Before an NF-e is numbered, from its items: those whose IPI CST wants a legal enquadramento code of its
// group that they don't keep, each named with what its CST wants; empty when there are none (NT 2015.002).
QString FaltaEnquadramentoIpiNosItens(const ItensNotaXML& itens);
// Before an NF-e is numbered, from its items: the products that state IPI and whose NCM the loaded TIPI
// lacks (their IPI situation unknown, the NCM refused by the authority), named in words; empty when there
// are none.
QString FaltaNcmTipiNosItens(const ItensNotaXML& itens);

// The company's row of CONFIG as the note reads it (with the note's own row): the columns of the issuer
// group, and the environment and municipality only when the table holds that one row (the gateway's
// single value).
struct EmitenteXML {
    int ambiente = 2;  // AMB_NFE: 1 production, 2 homologation (empty or not a number)
    QString municipio; // PRO_MUNICIPIO, right-trimmed
    // the first row's columns as read; empty without a row
    QString nome, fantasia, logradouro, numero, complemento, bairro, municipioEndereco, cep, telefone, ie;
    // CONTADOR.CPF when the table holds one row: the reader the document authorises
    QString cpfContador;
    bool industrial = true; // PRO_INDUSTRIAL other than "N"
};

// The IBGE codes (TA_CIDADE) of the issuer's municipality (cMunFG, by the company's city) and of the
// recipient's, read once for the check below and the document, and once for both when they are the
// same. The recipient's is empty when it has no address or no municipality.
struct MunicipiosXML {
    QString emitente, destino;
};
MunicipiosXML LeMunicipiosXML(const NotaXML& nota, const EmitenteXML& emitente);

// Item sums for the totals group, each addition rounded to cents as the item states it: the authority
// checks each total against its items (the bases too, rules 531 and 533). vFCPST is inside the header's
// substitution (NOT_V_ICMS_S), so vST is that less it and vNF stays the note's total.
struct TotaisXML {
    Moeda vBC, vBCST, vProd, vICMS, vOutro, vFCPUFDest, vICMSUFDest, vICMSUFRemet, vFCP, vFCPST, vII;
    // the line's of a note without items, worked out by the law (the note's own otherwise)
    std::optional<Moeda> vPIS, vCOFINS;
};

// The note's instalments as the note screen plans them: due dates (dd/mm/yyyy) and values (decimal
// comma), one pair per instalment. The rule belongs to the notes folder, which sits above this one, so
// the program installs it at start-up; until then a note has no instalments to bill.
using ParcelasNotaXML = std::function<void(int not_id, QStringList& datas, QStringList& valores)>;
// Returns the one it replaces.
ParcelasNotaXML InstalaParcelasNotaXML(ParcelasNotaXML parcelas);

// finNFe of a note: 4 a return (its CFOP), 2 a complement (a note without items, MOC B25), 1 any other.
int FinalidadeNFe(int cfop, bool temItens);

// The PIS and COFINS the one line of a note without items states: on a CFOP that bears them, the base the
// law gives its totals (taxrules/piscofins_sem_itens.h) at the company's basic rates of its day; nothing on
// any other. Its NF-e's ICMSTot and its C100 state the same, whatever was typed.
struct ContribuicoesSemItens {
    bool tributadas = false;
    Moeda base, aliqPis, pis, aliqCofins, cofins;
};
ContribuicoesSemItens ContribuicoesNotaSemItens(int cfop, const NotaSemItensContribuicoes& nota);

// The ICMS CST of a note without items, by the taxes typed for it: own ICMS alone 00, with the
// substitution 10 (rule 534: ICMSTot's vST is the line's); the substitution alone 90, the operation
// being taxed, not exempt (30); neither 41. Its NF-e's line and its book's C190 state the same.
QString CstIcmsNotaSemItens(bool icmsProprio, bool icmsSt);

// How the note is paid, as its XML's pag states it and its C100's IND_PGTO: nothing (an adjustment, a
// return, a complement of the ICMS alone, an exit that is no sale: "90 Sem pagamento"), all at sight, or
// with a part still to come (its instalments due after the note's day); a complement of price is paid as
// a sale. Reads notId, es, modelo, ct, finNFe, vp, vTotal and dh.
enum class PagamentoNota { Vista, Prazo, SemPagamento };
// `meios`: a consumer note's recorded means, when the caller read them with other notes'.
PagamentoNota PagamentoDaNota(const NotaXML& n, const std::vector<MeioRegistrado>* meios = nullptr);

// The place of the column named `nome` in a statement's list of columns ("N.NOT_CT,D.DEST_IE,... as X"),
// found when compiling, so that a row is read by place instead of looking each name up. Its name in
// the result: the alias after " as ", else what follows the table's letter.
consteval int PosicaoColuna(std::string_view colunas, std::string_view nome) {
    int posicao = 0;
    for (;;) {
        const size_t fim = colunas.find(',');
        std::string_view coluna = colunas.substr(0, fim);
        if (const size_t apelido = coluna.rfind(" as "); apelido != std::string_view::npos)
            coluna = coluna.substr(apelido + 4);
        else if (const size_t ponto = coluna.find('.'); ponto != std::string_view::npos)
            coluna = coluna.substr(ponto + 1);
        if (coluna == nome) return posicao;
        if (fim == std::string_view::npos) throw "column not in the statement";
        colunas.remove_prefix(fim + 1);
        ++posicao;
    }
}

consteval int QuantasColunas(std::string_view colunas) {
    int virgulas = 0;
    for (const char c : colunas)
        virgulas += c == ',';
    return virgulas + 1;
}

namespace xmlnota {

// <tag>valor</tag>
QString Tag(const QString& tag, const QString& valor);
void Tag(QStringList& stl, const QString& tag, const QString& valor);
// Only when the value is not blank.
void TagNaoVazia(QStringList& stl, const QString& tag, const QString& valor);
QString Dinheiro(Moeda valor);   // 1234.50
QString Quantidade(Moeda valor); // 1234.5000
// A percentage of two to four decimals (41.4634, 20.50): what the base was computed with.
QString Percentual(Moeda valor);
QString Preco(double valor); // 1234.5000000000
QString Preco(Moeda valor);
QString Peso(double valor);           // 1234.500
QString Data(const QDateTime& d);     // yyyy-mm-dd
QString DataHora(const QDateTime& d); // yyyy-mm-ddThh:mm:ss and the company's offset (-03:00)
// A column written as stored: without the markup characters that would break the document.
QString SemMarcacao(const QString& texto);
// Plain characters, trimmed.
QString Limpo(const QString& texto);

} // namespace xmlnota

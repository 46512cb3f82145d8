#pragma once
// The reading of a received NF-e XML (model 55) that becomes a quote: the schema check, the fields the
// import reads (from the parsed tree), the counterpart's registration, the order lines the item editor enters
// and the operation of the new quote. The screen's import (TfrmNotaS::ImportaXMLNFe) strings them
// together; everything here runs without the screen.
#include "core/moeda.h"
#include "fiscaldocs/modnota.h"
#include "notes/parcelas_nota.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One item of the XML, as the order line takes it (decimal point of qCom, vUnCom, pIPI and vOutro
// already turned into a comma).
struct ItemXMLRecebido {
    QString codigo;    // cProd
    QString descricao; // xProd, character references decoded, plain ASCII
    QString cfop;
    QString quant;
    QString valorUnit;
    QString ipi;
    QString baseSt;
    QString valorSt; // vICMSST + vFCPST; empty when the item states no ST
    QString aliqSt;  // pICMSST as stated, decimal point; empty when none
    QString aliqIcms;
    QString valorIcms;
    QString baseIcms; // the ICMS group's vBC as stated, decimal point; empty when it states none
    QString outros;
    QString baseIpi, valorIpi;  // IPITrib's vBC and vIPI as the document states them; empty when none
    QString qUnidIpi, vUnidIpi; // IPITrib's qUnid and vUnid: an IPI stated by unit, without a rate
    QString cstIpi;             // the IPI group's CST (IPITrib or IPINT) as stated; empty when none
    Moeda vProd;                // prod/vProd as stated
    // A Simples Nacional supplier's item (CSOSN 101, 201, 900): aliqIcms and valorIcms are the pCredSN and
    // vCredICMSSN it lets the buyer credit (LC 123/2006 art. 23 §§ 1º and 2º)
    bool creditoSimples = false;
    // The ICMS group's orig and CST as stated ("090"); empty for a Simples Nacional supplier's CSOSN
    QString cstDocumento;
    Moeda operacao; // vProd + vFrete + vSeg + vOutro - vDesc: the IPI's base by the law
    Moeda ipiCusto; // the IPI `outros` took as the goods' cost (IpiComoDespesa); zero none
};

// The transp group as the note's transport box keeps it: the carrier (transporta), its vehicle
// (veicTransp) and the volumes (vol; several are added up, the first's kind, brand and numbering kept).
struct TransporteRecebido {
    QString cpfCnpj, nome, ie, endereco, municipio, uf;
    QString placa, ufPlaca;
    QString quantidade, especie, marca, numeracao; // quantity as the screen writes it
    QString pesoLiquido, pesoBruto;                // decimal comma, as the screen writes them
};

struct NFeRecebida {
    QString destCnpj; // the CNPJ, or the CPF of a person
    QString emitCnpj; // the CNPJ, or the CPF of a person (a farmer)
    QString tpNF;
    QString serie;
    QString protocolo;                        // nProt
    QString protocoloDh;                      // dhRecbto
    QString protocoloStatus, protocoloMotivo; // protNFe/infProt cStat and xMotivo; empty without a protocol
    QString ambiente;                         // ide/tpAmb: 1 production, 2 homologation
    QString chave;                            // the Id of infNFe; the protocol's chNFe is in `documentoChave`
    QString numero;                           // ide/nNF
    QString emissao;                          // dd/mm/yyyy
    QString vProd;                            // ICMSTot/vProd, decimal comma
    QString vIPI;                             // total/vIPI, decimal comma
    QString vNF;                              // ICMSTot/vNF, as the document writes it
    QList<ItemXMLRecebido> itens;
    QStringList referenciadas; // ide/NFref/refNFe: the keys of the NF-e the document names (a return's sale)
    std::optional<Moeda> totalItens;     // sum of quantity x unit value, four decimals (SomaExataItens)
    DocumentoDaChave documentoChave;     // what the key must repeat
    std::vector<ParcelaNota> duplicatas; // cobr/dup: the supplier's instalments above 0, in document order
    Moeda totalDuplicatas;
    Moeda frete;          // ICMSTot/vFrete
    Moeda seguro;         // ICMSTot/vSeg
    Moeda desconto;       // ICMSTot/vDesc
    Moeda outras;         // ICMSTot/vOutro
    QString pagadorFrete; // transp/modFrete as the note keeps it (NOT_FPC_T)
    TransporteRecebido transporte;
    // The total against what makes it up, by the authority's rule for vNF (the NF-e manual's W16-10).
    Moeda totalNF;   // ICMSTot/vNF
    Moeda somaTotal; // vProd - vDesc + vST + vFCPST + vFrete + vSeg + vOutro + vII + vIPI + vIPIDevol + vServ
    Moeda icmsDesonerado;    // vICMSDeson: subtracted or not, either is accepted
    Moeda substituicao;      // vST + vFCPST: outside the total when new vehicles are billed directly (tpOp 2)
    Moeda substituicaoItens; // the items' vICMSST + vFCPST, what the note's items keep
    bool veiculosNovos = false; // some item's veicProd/tpOp is 2
    bool importacao = false;    // some item's CFOP starts with 3: the rule does not apply
};

// Empty when the document is one the note may be made of: a note of the homologation environment (tpAmb 2,
// no fiscal value) is refused in a company that issues in production (`ambienteEmpresa` 1), and a protocol
// that doesn't authorise the use (cStat other than 100 or 150: a denial, 110 and 301 to 303, or a rejection)
// is refused in words, for a sale of ours as for a purchase. A note without a protocol is left to the caller.
QString ProtocoloRecusado(const NFeRecebida& n, int ambienteEmpresa);
// Empty when the XML's vNF is what its values make up; otherwise the refusal, naming both figures.
QString DivergenciaDoTotal(const NFeRecebida& n);
// Empty when the items' ST (vICMSST + vFCPST) adds up to the total's vST + vFCPST, as the authority holds it
// (the NF-e manual's rules for the ICMSTot group); otherwise the refusal, naming both: the note keeps the
// items' ST, and would enter short of its vNF.
QString DivergenciaDaSubstituicao(const NFeRecebida& n);
// The items whose CFOP is of the other direction than the document's tpNF (an exit, 1, takes 5, 6 or 7; an
// entry, 0, takes 1, 2 or 3), one text each naming the item and its CFOP.
QStringList ItensComCfopDeOutroSentido(const NFeRecebida& n);
// The refusal of the company's own NF-e of a ressarcimento of ST (x603), naming its items: the import takes
// an own note as a sale or other exits only; empty for any other note.
QString RessarcimentoProprioRecusado(const NFeRecebida& n);

// What the import can't store as the document states it, item by item, so that the document is refused
// whole instead of entering without some of it: a quantity with more than the layout's four decimals or
// with a fraction where the company sells whole units, a unit price with more decimals than the note keeps,
// a quantity, price or item value beyond the item editor's limits, items whose sum the system can't hold.
QStringList ItensQueNaoEntram(const NFeRecebida& n, bool quantidadeFracionada);

// The items the import can't book as the law asks, one text each naming the item and its CFOP: a received
// document enters as a purchase, and a remittance, its return or the processing charged for it (CFOP x901
// to x925 but x922, and x124, x125) enters under a CFOP of its own, without a purchase's credit and stock.
QStringList ItensQueNaoSaoCompra(const NFeRecebida& n);

// The IPI figures the document's own arithmetic contradicts (the value against base × rate or units ×
// value per unit, a base above the item's operation): told before the import, stored as stated.
QStringList DivergenciasIpi(const NFeRecebida& n);

// The items whose Simples Nacional credit rate (pCredSN) is above the highest ICMS share of the Simples'
// tables on the document's day, one text each naming the item: the import refuses the document.
QStringList CreditosSimplesRecusados(const NFeRecebida& n);
// The items whose Simples Nacional credit (vCredICMSSN) is not their stated rate over the item's operation:
// told before the import, as the entry credits that rate over the operation, never more than stated.
QStringList DivergenciasCreditoSimples(const NFeRecebida& n);

// Each item's vProd within the one cent the authority lets through of its qCom × vUnCom, and the items'
// vProd adding up to ICMSTot/vProd: the values the note keeps are the document's.
bool ValoresDosItensConferem(const NFeRecebida& n);

// qCom × vUnCom summed exactly from the document's digits, rounded to cents once at the end; none when the
// sum is beyond what the money type holds (it was once cut to 64 bits and could match any vProd).
std::optional<Moeda> SomaExataItens(const QList<ItemXMLRecebido>& itens);

// At most this many items are read from one XML.
constexpr int MaximoItensXMLRecebido = 990;

// The received XML against the official schema of its root (nfeProc or NFe) in the configured schema
// folder. False with `mensagem` naming `arquivo` and the first error.
bool ValidaXMLRecebido(const QString& xml, const QString& arquivo, QString& mensagem);

NFeRecebida LeNFeRecebida(const QString& xml);

// The transport box's figures and codes (weights, quantity, numbering, plate, IE, CNPJ) wider than
// their columns, one reason each: the document is refused whole rather than stored with a cut figure.
QStringList TransporteQueNaoCabe(const TransporteRecebido& t);

// The NOTAS columns of the transport box and their SQL values, only the ones the document states: names,
// addresses and cities cut to their columns; a figure or code that doesn't fit throws CampoNaoCabe.
QList<std::pair<QString, QString>> ColunasTransporte(const TransporteRecebido& t);

// Who pays the freight as NOT_FPC_T keeps it ("1" the issuer, "2" the recipient, blank no transport)
// from the NF-e's modFrete: 0 and 3 the issuer (hired or own transport), 1 and 4 the recipient, 2 a
// third party (the recipient's side: the note keeps no third payer), 9 none; empty for an unknown code.
QString PagadorFreteNFe(const QString& modFrete);

// The first "." of a number of the XML turned into ",".
QString VirgulaDecimal(QString valor);

// The counterpart (issuer when the company is the recipient, else the recipient): its P_ID, registered
// when new; -1 after the message of the refusal.
int CadastraPessoaXMLNFe(const QString& xml);
// The same in two steps, so that the import asks its questions between them and writes the person
// together with the note: the check (false after the message of the refusal) and the registration.
struct PessoaXMLRecebida {
    int p_id = 0;      // already registered; 0 when new
    QString documento; // CNPJ or CPF, digits
    QString nome, ie, uf, cidade, logradouro, numero, complemento, bairro, cep, fone;
    QString ufDocumento; // the state the XML gives its address (enderEmit or enderDest), registered or not
    QString ufCadastro;  // a registered person's state in the registry; empty when new
};
bool ConferePessoaXMLNFe(const QString& xml, PessoaXMLRecebida& pessoa);
int GravaPessoaXMLNFe(const PessoaXMLRecebida& pessoa);
// The question put when the registered person's state is not the one its XML states: the note is booked in
// the document's state (its interstate rate and CFOP, the partial anticipation's origin), naming both;
// empty when they agree or the person is new.
QString PerguntaUfDivergente(const PessoaXMLRecebida& pessoa);

// The item as a unit whose IPI is cost takes it (RegraIpiComoDespesa): no IPI of its own, the document's
// IPI added to its other expenses, so the entry's total stays the document's.
ItemXMLRecebido IpiComoDespesa(ItemXMLRecebido item);

// The order line of one item (slots read by the item editor, among them the document's vProd of the line, its
// ICMS situation and the IPI taken as cost). The
// supplier's PIS/COFINS are its debit, not our credit: they are not carried; the entry's follow the company's
// own rules.
QString LinhaPedidoItemXML(const ItemXMLRecebido& item, const QString& codigoProprio, const QString& stPago);

struct OperacaoXMLRecebido {
    int codigo = 0;
    QString legenda;
};
// The operation of the new quote from its direction, the CFOP of item 1 and the counterpart.
OperacaoXMLRecebido OperacaoDoXMLRecebido(bool entrada, const QString& cfopItem1, bool devolucao,
                                          bool mesmaRaiz);

// The return operation of a received note that answers a shipment of the company: every item back from
// repair (x916), or a processor's return, the goods back (x902) with the processing it charges for them
// (x124, x125) and nothing else. The goods are the company's own, entered without credit; none for anything
// else.
std::optional<OperacaoXMLRecebido> RetornoDoXMLRecebido(const NFeRecebida& n);

// A customer's note of ressarcimento of the ST the company withheld (every item x603) enters under the
// operation of its own, CFOP 1.603/2.603: no goods, no own credit, the ST as the note states it. None for
// anything else.
std::optional<OperacaoXMLRecebido> RessarcimentoDoXMLRecebido(const NFeRecebida& n);
// The refusal of a note that mixes ressarcimento items (x603) with items of other CFOPs, naming them; empty
// for any other note.
QString RessarcimentoMisturado(const NFeRecebida& n);
// The CFOP a returned line enters under, the issuer's operation seen from the recipient's side (CFOP table:
// 5.902 → 1.902, 6.124 → 2.124, 5.916 → 1.916): each line of a processor's return keeps its own.
QString CfopEntradaDoRetorno(const QString& cfopEmitente);

// Outside systems the import reaches (the customer group's purchase order and the central product
// registry); installed by their own routines. The purchase order fills the own codes and paid ST of
// the NF-e's items, false when it was not had. The registry refresh brings one product when it can, and
// with an empty code every product changed in the last year (F6 of the note screen).
using PedidoCompraGrupo =
    std::function<bool(const QString& cnpjEmitente, QStringList& codigos, QStringList& stPago)>;
using AtualizaProdutoCentral = std::function<void(const QString& mat_id)>;
PedidoCompraGrupo InstalaPedidoCompraGrupo(PedidoCompraGrupo pedido);
AtualizaProdutoCentral InstalaAtualizaProdutoCentral(AtualizaProdutoCentral atualiza);
bool PedidoCompraDoGrupo(const QString& cnpjEmitente, QStringList& codigos, QStringList& stPago);
// False when no refresh is installed.
bool AtualizaProdutoDoCadastroCentral(const QString& mat_id);

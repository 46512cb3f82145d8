#pragma once
// The CFOP rules that other subsystems call on the class. Nothing is kept in memory: each call reads the
// database and the session globals (UFEmpresa, CNPJEmpresa, UsaFinanceiro) when it needs them.
//
// A CFOP is a four-digit integer; the first digit tells direction and place (1, 2, 3 entries from the
// same state, another state, abroad; 5, 6, 7 exits). A note header (NOTAS.FIS_CFOP) may hold a family
// code standing for two CFOPs (5100 = 5101/5102 and so on); items always hold real CFOPs.
//
// Operation-type codes (NOTAS.NOT_CT): 101 to 125 entries, 201 to 245 exits, as the user chose them
// when creating the note. Document kinds (NOTAS.NOT_TIPO): "V" sale, "VC" NFC-e sale, "VIN" sale tied
// to a coupon, "DV" sale return, "T"/"TE" transfer out/in, "C" purchase, "DC" purchase return, and the
// remittance kinds DefineNot_Tipo gives.
#include "core/moeda.h"

#include <QChar>
#include <QDateTime>
#include <QList>
#include <QString>

class TCfopClass {
public:
    TCfopClass() = delete;

    // --- CFOP of an operation and its texts ---

    // The stored CFOP of a new note for operation `CT`, partner state `uf` ("EX" abroad) and production
    // flag `PM_OU_A` ('S' own production, 'N' bought goods, 'A' both; blank is 'N', and so is every
    // flag of a company that does not industrialise). `CT` is rewritten to match the flag. The menu
    // items "m114_903" and "m239_903" pick x903 for codes 114 and 239. An operation the table has no
    // CFOP for at the partner's place (or an unknown code) is refused in words, and the result is 0.
    static int acha_cfop(int& CT, const QString& uf, QChar PM_OU_A, const QString& nome_menu);
    // The words that refuse operation `CT` with a partner of `uf`; empty when it has a CFOP there. Asked
    // before anything of a new note is typed or written.
    static QString RecusaCfop(int CT, const QString& uf, QChar PM_OU_A);
    // The CFOP of one item of note `not_id` whose header stores `cfop_armazenado`: by the note's kind
    // and the item's CST (origin digit and two-digit situation) and purpose (`finalidade` 'I'
    // industrialisation, 'C' trade, 'A' fixed asset, other use or consumption); else the family code
    // resolved, with the ST adjustment of 1101/1102/2101/2102.
    static int acha_cfop_item(const QString& not_tipo, int cfop_armazenado, const QString& cst,
                              QChar finalidade, int not_id);
    // The standard operation name (the note's nature of operation); fatal for an unknown code.
    static QString acha_no_padrao(int cfop, int CT, const QString& uf);
    // A nature text as it is kept: a standard name in the words the table gives it (an act may fix them,
    // as RICMS/BA art. 338 III does for a future delivery), any other in upper case; trimmed.
    static QString natureza_guardada(const QString& texto);
    // The caption of a note's operation: by kind first, else by operation code; "Tipo não
    // Identificado" when neither has one.
    static QString texto_label_no(const QString& not_tipo, int CT);
    // The display text of a stored CFOP: the pair text of a family code ("5.101/5.102"), else "5.102".
    static QString acha_texto_cfop(int cfop_armazenado);
    // The official description of a CFOP; empty when unknown.
    static QString descricaoCfop(int cfop);
    // The document kind (NOTAS.NOT_TIPO) a CFOP implies; empty when it implies none.
    static QString DefineNot_Tipo(int cfop);
    // The stored code stands for two CFOPs, to be resolved per item.
    static bool tem_2_cfop(int cfop_armazenado);
    // False for the industrialisation CFOPs x900-x903, which a note may never exchange.
    static bool PodeTrocarCFOP(int cfop);
    // A note's CFOP may be exchanged for `Cfop_N` on `data`.
    static bool TrocaCfop(int Cfop_Velho, int Cfop_N, const QDateTime& data);

    // --- CFOP classifications ---

    static bool CFOP_Eh_Venda_ou_Transf(int cfop);
    // Inside the PIS/COFINS scope; the future-delivery CFOPs only under RegraPisCofinsEntregaFutura.
    static bool CFOP_Inside_Pis_Cofins(int cfop);
    // The same on a note date: before 1/6/2007 the future-delivery rules were the other way round.
    static bool CFOP_Inside_Pis_Cofins_Data(int cfop, const QDateTime& data);
    // The exit takes IPI.
    static bool CFOP_Inside_Ipi(int cfop);
    static bool Eh_Cfop_Devolucao(int cfop);
    // A note's stored CFOP names a return: a return CFOP, or a family whose CFOPs are returns, as the return
    // of a sale of a company that makes and buys goods carries x.200 ("2.201/2.202") until it is closed.
    static bool Eh_Cfop_Devolucao_Armazenado(int cfop_armazenado);
    // The delivery of goods sold for future delivery (x.116, x.117, and their family x.098 until the note is
    // closed), whose note names the billing note (RICMS/BA art. 338 IV).
    static bool Eh_Cfop_Remessa_Entrega_Futura(int cfop);
    // An exit given away, which nobody pays: a bonus, gift or giveaway (x910) and a free sample (x911).
    static bool Eh_Cfop_Gratuita(int cfop);
    // The entry of a customer's ressarcimento of the ICMS-ST withheld on its purchase (1603, 2603): no goods
    // come in, and its ST is the one its document states, withheld on the sale.
    static bool Eh_Cfop_Ressarcimento_St(int cfop);
    // Purchase of electricity.
    static bool Eh_Cfop_Energia(int cfop);
    // The consumption class of the establishment an electricity purchase names (EFD ICMS/IPI table 4.4.5):
    // "04" industrial, "07" rural, "01" commercial and every other.
    static QString Classe_Consumo_Energia(int cfop);
    // The PIS/COFINS CST of an item ("01", "06", "08", "49", "56", "70", "98"); `quant_ipc` is the
    // exempt quantity of computer goods, 0 when none; both keep their fractions (goods sold by weight).
    static QString CFOP_Cst_Pis_Cofins(int cfop, Moeda quant, Moeda quant_ipc);
    // Whether the note creates accounts: `cpr_ondegera` 'P' payable, 'R' receivable, 'N' none;
    // `cpr_sinal` '+' or '-' (a return). With the finance module off: false, flags untouched.
    static bool ChecaSeGeraFinanceiro(int cfop, int CT, QChar& cpr_ondegera, QChar& cpr_sinal);
    // The remittance process a note opens or closes: `tipo` "P" industrialisation for another party,
    // "C" contracted industrialisation, "R" other remittance, empty for none; `rem_ou_dev` 'R' opens,
    // 'D' closes; `novo_ou_pede` 'N' new process, 'P' ask for an existing one, '?' ask the user. Blanks
    // when there is no process.
    static void ChecaTipoRemessa(int cfop, int CT, QString& tipo, QChar& rem_ou_dev, QChar& novo_ou_pede);
    // A note of `cfop_dev` may close the process opened with `cfop`.
    static bool ConfereCFOPDevolucao(int cfop, int cfop_dev);
    // The stocks a note moves: `movE` the one the goods enter, `movS` the one they leave ("E" own,
    // "IC" process stock of kind C, "IP" of kind P, empty none); `CalculaCusto` when the entry
    // recomputes the average cost. A cancellation swaps the two sides.
    static void Tipo_Movimento_nota(int cfop, bool cancelamento, QString& movE, QString& movS,
                                    bool& CalculaCusto, int CT);
    // An operation that moves no goods of its own (EFD C170 IND_MOV 1): the processing charged by or to
    // another company (x124, x125), a purchase or sale whose goods go elsewhere or came before (x111, x113,
    // x118, x120 to x122), billing for future delivery (x922), a note tied to a receipt (x929), services
    // (x933).
    static bool SemMovimentoFisico(int cfop);
    // The revenue from abroad as the PIS/COFINS file counts it apart (0111's export column, CST 08, the
    // credits tied to export revenue): the exports (7101, 7102, 7105, 7106, under drawback 7127, a trading
    // company's 7501) and the sales to a trading company with the specific end of export (5501, 5502, 6501,
    // 6502; Lei 10.637/2002 and Lei 10.833/2003, arts. 5º and 6º).
    static bool Eh_Receita_Exportacao(int cfop);
    // The same as a comma list for an SQL IN clause.
    static QString Cfops_Receita_Exportacao();
    // The billing CFOPs as a comma list for an SQL IN clause, its last comma turned into a blank.
    static QString Cfops_So_Faturamento(bool int_, bool fora, bool ex, bool intDev, bool foraDev, bool exDev,
                                        bool remessaEntFutura);

    // --- The operation table ---

    // One code of the table and its CFOP at each place; 0 where the place does not allow it.
    struct CfopsDaOperacao {
        int CT;
        int interno;
        int interestadual;
        int exterior;
    };
    // Every code of the table, in its order: the cases the trails' coverage is checked against.
    static QList<CfopsDaOperacao> TabelaOperacoes();

    // --- Sets of operation codes (NOTAS.NOT_CT) ---

    // Venda: the menu's sales and future-delivery billings (201-204, 209, 210, 217, 219-223).
    // ComFatura: those and the other exits that charge the party (233 other exits, 245 industrialisation
    // done for another company), whose note carries the bill. Comissionada: the sales and the sales'
    // returns (107, 108, 111), which take a salesperson's commission back. Compra: the entries that buy
    // (101, 102, 117, 122), the only ones the company pays for.
    enum class Operacoes { Venda, ComFatura, Comissionada, Compra };
    static bool OperacaoEh(Operacoes conjunto, int CT);
    // The same as a comma list for an SQL IN clause.
    static QString CodigosOperacaoSQL(Operacoes conjunto);
};

#pragma once
// The line form shared by the EFD-layout text files (EFD ICMS/IPI, EFD-Contribuições, coupon file):
// every register is one line "|REG|field|field|...|", fields written as their values give them,
// money in its shortest form with the decimal comma, dates ddmmyyyy, months mmyyyy.
#include "core/documento_xml.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "taxrules/situacao_ipi.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <vector>

// Money: rounded to two decimals (halves away from zero), no thousands, no trailing zeros, "0" for zero.
QString SpedValor(Moeda valor);
QString SpedValor(double valor);
// The same text kept where it is made, for a line of LinhaSped's listed fields.
TextoCurto SpedValorCurto(Moeda valor);
TextoCurto SpedValorCurto(double valor);
// Money with up to four decimals, not rounded to cents.
QString SpedValor4(Moeda valor);
QString SpedValor4(double valor);
// A figure the layout gives `casas` decimals (H010's VL_UNIT six): rounded to them, shortest form.
QString SpedDecimais(double valor, int casas);
// A floating column as stored: its shortest form with the decimal comma ("2", "1,5").
QString SpedReal(double valor);
// FONE and FAX of 0005 and 0100: DDD and number, digits only and at most 11 (the layout's size); a
// country code or trunk zero typed in front is what goes.
QString TelefoneSped(const QString& telefone);
// ddmmyyyy; empty for an invalid date.
QString SpedData(QDate data);
// mmyyyy; empty for an invalid date.
QString SpedMes(QDate data);

// IND_FRT of a note's C100 from who pays its freight (NOT_FPC_T), in the layout of the note's date: since
// 2012 the NF-e's codes (0 issuer, 1 recipient, 9 none), before it 1 issuer, 2 recipient, 9 none.
QString IndicadorFreteSped(const QString& fpcT, QDate data);
// COD_MOD of an electricity purchase in the C500 from the note's NOT_MODELO: the NF3e entered by its key
// keeps its model 66, an NF-e its 55; a bill typed as a paper document is the bill of model 06.
QString ModeloContaEnergiaSped(const QString& modeloGuardado);
// Whether the EFD ICMS/IPI states an electricity purchase of that NOT_MODELO in C500, whose models are 06,
// 28, 29 and 66 (Guia Prático EFD ICMS/IPI, C500): an NF-e is the C100 of its model.
bool EnergiaNoC500Icms(const QString& modeloGuardado);
// SER of a note's C100: the series inside its access key when it has one, so that every note of one
// series reads alike whether valid or cancelled; the company's own electronic note without a key pads it
// as the key does; any other note keeps it as stored.
QString SerieSped(const QString& chave, const QString& serieGuardada, bool eletronicaPropria);

// The XML kept with a note (NOT_XML), read and parsed once for the fields of its C100 that ask it; an empty
// element when none is kept.
struct MeioRegistrado;

class XmlGuardadoSped {
public:
    explicit XmlGuardadoSped(int notId) : notId_(notId) {}
    const ElementoXML& Raiz();

private:
    int notId_;
    std::optional<ElementoXML> raiz_;
};

// IND_PGTO of a C100 (Guia Prático EFD ICMS/IPI and EFD-Contribuições, C100 field 13): the company's own note
// as its XML states its payment (pag): nothing paid "9" (from 2012; "2" other before), a part still to come
// "1", all at sight "0". A supplier's NF-e as the pag of its kept XML states it, "1" when none is kept.
struct NotaPagamentoSped {
    int id = 0;
    QString es;
    bool propria = false; // issued by the company
    int modelo = 55, ct = 0, cfop = 0;
    bool temItens = true;
    double total = 0;
    double produtos = 0; // the goods' value: a complement without it is of tax alone
    QDate dia;
    // the EFD-Contribuições' C100, whose IND_PGTO kept "9" (no payment)
    bool contribuicoes = false;
    XmlGuardadoSped* xml = nullptr; // the note's, when its C100 reads it for another field too
    // a consumer note's recorded means, when read with the month's
    const std::vector<MeioRegistrado>* meios = nullptr;
};
QString IndicadorPagamentoSped(const NotaPagamentoSped& nota);

// An NF-e that completes another (finNFe 2) is a complementary document, C100 COD_SIT 06 (Guia Prático EFD
// ICMS/IPI and EFD-Contribuições, table 4.1.2): the company's own by the rule its XML is made by, a
// supplier's as the XML kept with the note states it (not one when none is kept).
struct NotaComplementarSped {
    int id = 0;
    QString es, indEmit, codMod;
    int cfop = 0;
    bool temItens = true;
    XmlGuardadoSped* xml = nullptr; // the note's, when its C100 reads it for another field too
};
bool DocumentoComplementarSped(const NotaComplementarSped& nota);

// Where an entry's ST is credited in E210 (Guia Prático EFD ICMS/IPI, E210): field 04 VL_DEVOL_ST the C190
// of the returns of goods sold under substitution (1410, 1411, 1414, 1415, 1660 to 1662 and their 2xxx),
// field 05 VL_RESSARC_ST of the ressarcimentos of ST withheld (1603, 2603), field 06 VL_OUT_CRED_ST of every
// other entry CFOP (1xxx, 2xxx).
enum class CreditoStEntrada { Devolucao, Ressarcimento, Outros };
CreditoStEntrada CreditoStDoCfop(int cfop);
// Whether an entry's ST is stated in its C100/C170/C190: a supplier's ST on goods bought is part of their
// cost, "other" in the note; a return's or a ressarcimento's is the substitute's credit. The same as SQL
// over a note `n.` and its item's CFOP `cfop`.
bool StDaEntradaEscriturado(bool entradaDeTerceiro, int cfop);
QString StDaEntradaEscrituradoSQL(const QString& cfop);

// "|" + registro + "|" + each field followed by "|", each such character of a field written as a space.
QString LinhaSped(const QString& registro, const QStringList& campos);
// The same for fields listed at the call, read where they are.
QString LinhaSped(const QString& registro, std::initializer_list<QStringView> campos);
// The register code of a line: its characters 2 to 5.
QString RegistroDaLinha(const QString& linha);

// The run collections hold each value once, in order of first use, compared without regard to case.
// Adds the value when missing; returns its position counted from 1 (the code of a nature or a text).
int AdicionaColecao(QStringList& colecao, const QString& valor);
// The position (from 1) of the value, 0 when the collection doesn't hold it.
int PosicaoColecao(const QStringList& colecao, const QString& valor);

// A run collection that finds its values by their folded letters instead of reading the whole list: a
// month's items are looked up once per item line. Values appended as a plain list are taken in at the
// next look-up.
class ColecaoSped : public QStringList {
public:
    using QStringList::QStringList;
    ColecaoSped() = default;
    ColecaoSped(const QStringList& l) : QStringList(l) {}
    friend int PosicaoColecao(const ColecaoSped& colecao, const QString& valor);

private:
    mutable QHash<QString, int> posicoes_; // folded value -> position from 1
    mutable QHash<QString, int> exatos_;   // a value found before, as asked -> its position
    mutable qsizetype indexados_ = 0;
    void Esquece() const {
        posicoes_.clear();
        exatos_.clear();
        indexados_ = 0;
    }
};
int AdicionaColecao(ColecaoSped& colecao, const QString& valor);
int PosicaoColecao(const ColecaoSped& colecao, const QString& valor);

// The ICMS warnings of one item of a note ("Nota ID: n, item "x" com CST ICMS= cst e ..."): no base
// reduction under a reducing CST, a rate or value where the CST has no ICMS, no value where it has.
// `reducao` is the base reduction as the caller works it out.
void AvisosIcmsItem(int notId, const QString& matId, const QString& cst, double reducao, double vIcms,
                    double aliqIcms, QStringList& avisos);

class TZorbQuery;
// The access key of the company's own electronic note `notId` from its NOTAS row `q` (which holds the
// columns ColunasChaveNFe names); a key that can't be built is added to `avisos` and comes back empty.
QString ChaveEletronicaSped(const TZorbQuery& q, int notId, QStringList& avisos);

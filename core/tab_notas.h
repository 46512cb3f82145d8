#pragma once
// Writers of the child tables that notes, fiscal-document calls, import declarations, production
// batches and payment conditions change row by row: one statement per call, run through Bdfb or handed
// back for the caller's one-transaction batch. Nothing is kept between calls; a failed statement is
// shown by the gateway and throws AbortaSilencioso.
#include "core/moeda.h"

#include <QString>

class TransacaoBanco;

// Labels (serial tags) of a note item.
class TTab_ITEMNS_ETIQUETA {
public:
    TTab_ITEMNS_ETIQUETA() = delete;

    // ITE_ETIQUETA holds labels separated by "§". Each is cut to 30 characters and stored unless it is
    // empty, already stored for the item, or a 15-character "EV" followed by 13 digits.
    static void Insert(int ITN_ID, const QString& ITE_ETIQUETA);
    // The item's labels in order, SEPARADOR between them (default "§"); empty when there is none.
    static QString RetornaEtiquetas(int ITN_ID, const QString& SEPARADOR);
    static QString RetornaEtiquetas(int ITN_ID);
    // A failed count was shown by the gateway and throws AbortaSilencioso.
    static int RetornaQuantidadeEtiquetas(int ITN_ID);
};

// Message lines printed on a note (inside the caller's operation when one is open).
void LMSG_NOTAS_Insert(int NOT_ID, const QString& mensagem);
// In the operation `t` that claimed the note, the line `LMN_ID` only while it still holds the text the
// person saw (`lida`): changed or removed meanwhile by another workstation, the operation is undone and
// the person told.
void LMSG_NOTAS_Update(TransacaoBanco& t, int LMN_ID, const QString& lida, const QString& mensagem);
void LMSG_NOTAS_Delete(TransacaoBanco& t, int LMN_ID, const QString& lida);

// The log of every call of the fiscal-document library.
class TTab_NOTAS_WS_LOG {
public:
    TTab_NOTAS_WS_LOG() = delete;

    // Stamped by the server's clock; the three replies go into the row's text blobs, all in one
    // transaction: a failure is told, leaves no entry and is not thrown.
    static void Insert(int NOT_ID, int NWS_CSTAT, const QString& NWS_EVENTO, const QString& NWS_NRO_PROTOCOLO,
                       const QString& NWS_DH_PROTOCOLO, const QString& NWS_RETORNO_FUNC,
                       const QString& NWS_RETWS, const QString& NWS_RESULTADO);
    static void Delete(int NWS_ID);
    static void Delete_Todos(int NOT_ID);
    // Entries without a protocol number older than 60 days.
    static void Delete_Sem_Protocolo();
};

// An item of an import declaration as the person saw it (its addition, product, quantity and dollar value
// to four decimals): the changes of TTab_DI_ITEM claim it unchanged.
class DI_ITEM_Lido {
public:
    DI_ITEM_Lido() = default;
    explicit DI_ITEM_Lido(int DII_ID);
    int Chave() const { return chave_; }
    bool Existe() const { return !condicao_.isEmpty(); }
    // "DII_ID=.. and" each of those columns as read; a row never read matches nothing.
    QString Condicao() const;

private:
    int chave_ = 0;
    QString condicao_;
};

// Items of an addition of an import declaration. They are written inside the operation that claimed their
// declaration open (DI::GravaNaDIAberta); a change names the item as it was read and is refused in words,
// the operation undone, when another workstation changed or deleted it meanwhile.
class TTab_DI_ITEM {
public:
    TTab_DI_ITEM() = delete;

    // An empty product is stored as NULL.
    static void Insert(int AD_ID, const QString& MAT_ID, const QString& DII_DESCRICAO, Moeda DII_QUANT,
                       double DII_VUCV);
    static void Update(TransacaoBanco& t, const DI_ITEM_Lido& item, const QString& MAT_ID);
    static void Update(TransacaoBanco& t, const DI_ITEM_Lido& item, Moeda DII_QUANT, double DII_VUCV);
    // The calculation's results of the item, from the quantity and value it was read with.
    static void Update(TransacaoBanco& t, const DI_ITEM_Lido& item, double DII_VALOR, Moeda DII_PIS,
                       Moeda DII_COFINS, Moeda DII_PIS_ALIQ, Moeda DII_COFINS_ALIQ);
    // Reopening a declaration clears the computed values of all its items.
    static void Update_AbreDi(int DI_ID);
    static void Delete(TransacaoBanco& t, const DI_ITEM_Lido& item);
};

// Material lines of a production batch: required, separated (S) and reserved (R) quantities and cost.
class TTab_ITEMLP {
public:
    TTab_ITEMLP() = delete;

    // ILP_ID ValorNulo takes the key from the sequence; ILP_CUSTO ValorNulo is stored as NULL. With
    // RetornarSQL the statement is handed back and not run; otherwise the result is empty.
    static QString Insert(int ILP_ID, int LOP_ID, const QString& MAT_ID, double ILP_QUANT, double ILP_QUANT_S,
                          double ILP_QUANT_R, double ILP_CUSTO, bool RetornarSQL);
    // The cost of a line of the lot, inside the operation that holds the lot (its confirmation): a line
    // removed on another workstation meanwhile undoes the operation, told.
    static void Update_CUSTO(TransacaoBanco& t, int LOP_ID, int ILP_ID, double ILP_CUSTO);
    // Every line of the lot, inside an operation that claimed the lot. A single line's reservation and
    // separation are claimed as read by the lot routines (production/lotes_reserva.h).
    static void Update_Zera_Reserva(int LOP_ID);
    // What was separated goes back to reserved.
    static void Update_Lote_Zera_Separacao(int LOP_ID);
    static void Delete(int LOP_ID, const QString& MAT_ID);
    static void Delete_Todos(int LOP_ID);
};

// One instalment of a payment condition. With RetornarSQL the statement is handed back for the
// condition's one-transaction save and not run; otherwise the result is empty.
QString ITEMFP_Insert(int FP_ID, int dias, double percentual, bool RetornarSQL = false);

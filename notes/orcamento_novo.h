#pragma once
// The birth of a quote: the other party and its checks, the operation's kind, CFOP and nature, the
// entered document's number and key, the payment condition and down payment, and the one insert of the
// NOTAS row with its recipient copy. The note screen opens the item editor on the result.
#include "core/moeda.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TransacaoBanco;

// What the caller asks for (the creation routine's parameters).
struct PedidoOrcamento {
    int CT = 0;
    QString legenda;
    bool drawback = false;
    QString nome_menu; // "NFC-e" for a consumer sale; empty for "m" + CT
    int rotina = 0;
    QStringList lista;
    QString xml_pedido;
    bool pedido_automatico = false;
    int not_id = 0;
    int not_id_ref = 0;
    QString serie;
    bool xml_proprio = false;
    QString protocolo;
    QString protocolo_dh;
};

// The screen fields the imports fill; read and reset by the creation.
struct CamposPedidoTela {
    int p_id_pedido = 0;
    QString numero_pedido;
    QStringList str_pedido;
    QString str_pedido_not_num;
    QString str_pedido_emissao;
    QString str_pedido_chave;
    int ncx_id = 0;
    // An imported document's state of its counterpart: the note's, over the registry's.
    QString uf_documento;
};

// The new quote as the item editor is to show it.
struct OrcamentoNovo {
    int not_id = -1; // -1: stopped before the key was drawn
    // The user chose to import the supplier's NF-e XML, whose items the import reads: nothing was created.
    bool importaXML = false;
    QString nome_menu;
    QString tipo;
    int CT = 0;
    int modelo = 55;
    int p_id = 0;
    QString nome;
    QString uf;
    QString ie;
    int p_id_est_ter = 0;
    int cfop = 0;
    QString textoCfop;
    QString natureza;
    QString lanEmi;
    QString numero;
    int fp_id = 0;
    QString infComplementar;
    QString observacao;
};

// NOT_TIPO of an operation: "VC" for the NFC-e sale, "V", "DV", "T", "C", "TE", "DC", "I" or empty.
QString TipoNotaDaOperacao(int CT, const QString& nome_menu);

// Chooses (unless `p_id` is given) and checks the other party; false when the creation must stop.
bool ChecaDestinatarioNota(int CT, bool drawback, int& p_id, QString& nome, QString& uf, QString& ie,
                           bool baixa);

// The key of a nature-of-operation text, inserted when new; 0 when it can be neither found nor inserted.
int NaturezaOperacaoId(const QString& texto);

// Steps up to the header row, its recipient copy, messages, instalment plan and reference. Asks the user
// what the operation needs; stops with its message and writes nothing before the insert.
OrcamentoNovo CriaOrcamento(const PedidoOrcamento& p, CamposPedidoTela& campos);

// The document an import makes its next quote from (a web order), claimed inside the quote's own
// transaction after every question and right before the insert: of two workstations importing the same
// document at once, only one makes a quote. `reivindica` undoes the creation when the document has its
// quote already. Set while the import creates its quote.
class ReivindicacaoDocumento {
public:
    explicit ReivindicacaoDocumento(std::function<void(TransacaoBanco&)> reivindica);
    ~ReivindicacaoDocumento();
    ReivindicacaoDocumento(const ReivindicacaoDocumento&) = delete;
    ReivindicacaoDocumento& operator=(const ReivindicacaoDocumento&) = delete;

    // Run by the creation in its transaction `t`; nothing when no import set a claim.
    static void Reivindica(TransacaoBanco& t);

private:
    std::function<void(TransacaoBanco&)> anterior_; // an import's claim this one came inside of
};

#pragma once
// The service documents register (SPED_A100 with its items in SPED_A170), the source of block A of the
// EFD-Contribuições file: the checks and writing of a document as typed on TfrmServico, its single item,
// its deletion and the marks of IT services and of withholdings. The form only moves values.
#include "core/reivindica_registro.h"

#include <QDate>
#include <QString>
#include <QStringList>

struct EntradaServico {
    int cod_part = 0;
    QString numero, chave;
    QDate dtDoc, dtExe;
    QString total, iss, pisRetido, cofinsRetido;
    QString csllRetido = QStringLiteral("0,00"); // kept for the company's books: no EFD asks it
    bool prestacao = false; // "1 - Prestação"; otherwise "0 - Contratação"
    bool cancelada = false;
    int pagamento = 1;   // 0 cash, 1 on term, 2 no payment
    bool credito = true; // "Crédito Pis/Cofins" of a contracting
    bool ti = false;
    RegistroLido lido; // the stored document being changed, as "Alterar" read it
};

enum class CampoServico { Nenhum, Numero, DataDocumento, Total, Iss, PisRetido, CofinsRetido, CsllRetido };

struct ResultadoServico {
    bool gravado = false;
    CampoServico campo = CampoServico::Nenhum;
    QString numero; // the number reduced to its digits
    int spe_id = 0;
};

// "Ok": checks and writes the document, a new one when `spe_id` is 0, else that document as `entrada.lido`
// holds it; a number another document of the same operation (and, for a contracting, the same party)
// holds is refused, also when a change would carry it there, and by the database's unique key.
// A document changed or deleted on another workstation meanwhile is told and the save abandoned
// (AbortaSilencioso).
ResultadoServico SalvaServico(int spe_id, const EntradaServico& entrada);
// "Alterar": the stored document as the panel shows it; false, after telling why, when its period is
// closed or it has an item (which must be removed first), silently when it is gone.
bool LeServicoParaAlterar(int spe_id, EntradaServico& entrada);
// True when the document has an item.
bool ServicoTemItem(int spe_id);
// "Lançar Ítem": refused in a closed period; the code and description asked, the document's single item
// written. True when written; a document deleted on another workstation (or its month closed) meanwhile is
// told and AbortaSilencioso thrown.
bool LancaItemServico(int spe_id);
// "Remover Ítem" and "Apagar", each refused in a closed period and asked first. True when done; a row
// changed or deleted on another workstation since the question is told and left as it is (false).
bool RemoveItemServico(int spe_id, int spe_a170_id);
bool ApagaServico(int spe_id);
// "Informar Notas TI" and "Informar Retenções": the numbers asked, each one naming one document of an open
// period (the user chooses by party and date where several share it), all marked together. True when
// something was asked and written; a number without such a document is told and nothing written.
bool InformaNotasTI();
bool InformaRetencoes();

#pragma once
// Binding of serial-controlled components to each product serial of a production lot: one slot per
// unit of every component of kind "C" or "F" in the lot's structure, filled with component serials
// (bound: NSC_S "L", situation "L") or manufacturer serials (pending exit with the product: "ES", NS_TIP
// "5"). Each binding claims the serial still in stock, so two workstations never bind the same serial.
//
// A slot line is 110 characters: the component code padded to 20, " - ", the description padded with
// dots to 50, " - ", the kind letter, " -." (80 characters), then the bound serial padded to 30.
#include <QList>
#include <QString>
#include <QStringList>

namespace SerieAmarracao {

struct Amarracao {
    int lop_id = 0;
    QString produto, descricao;
    QStringList nsp_id_list;                       // the lot's product serials, ascending
    QStringList ilpMat, ilpDM, ilpQuant, ilpMatNS; // the bindable structure lines
    QStringList vagas;                             // one line per unit of each component
};

// Reads the lot. False without product serials or bindable components (nothing shown), and after the
// structure message for a bindable component with a fractional quantity per unit.
bool Prepara(int lop_id, Amarracao& a);
bool LoteConfirmado(int lop_id);

inline constexpr int LarguraSlot = 80;
QString CodigoSlot(const QString& slot);
QString SerieSlot(const QString& slot);
QChar TipoSlot(const QString& slot);
bool SlotLivre(const QString& slot);

// A serial bound to a product serial beyond its structure (more than it asks, or of a material outside it).
struct Sobra {
    QString serie, mat;
    QChar tipo; // 'C' component serial, 'F' manufacturer serial
};
// Shows product serial `nsp_id` in the vagas, reading only: the serials bound to it beyond its structure
// come back in `sobras`. Returns the line to select.
int AtualizaProduto(const QString& nsp_id, QStringList& vagas, QList<Sobra>& sobras);
// Asks of each left-over serial whether to release it ("Não" the default) and releases those the user
// chose, each as it was read and while the lot is open (a change on another workstation meanwhile is
// told, that one kept). Nothing is asked for a confirmed lot. Returns how many were released.
int OfereceSoltarSobras(int lop_id, const QString& nsp_id, const QList<Sobra>& sobras);

// The material and situation of a typed serial (manufacturer text on any material, or component
// number); asks for the material when several hold it. Empty material: not found or not chosen.
struct Encontrado {
    QString mat_id, situacao;
};
Encontrado BuscaNumeroSerie(const QString& texto);

// Enter in "Nº Série Componente": binds `texto` to the product serial in the first free slot of its
// material (`selecionado` is the slot shown, and becomes the one bound). False after the message of a
// refusal; nothing happens for a confirmed lot. A serial taken or the lot confirmed on another
// workstation since it was read is told and AbortaSilencioso thrown.
bool Vincula(int lop_id, const QString& nsp_id, const QString& texto, QStringList& vagas, int& selecionado);

// Releases the serial of slot `indice` from product serial `nsp_id` (nothing for a free slot or a
// confirmed lot). A binding changed or a lot confirmed on another workstation meanwhile is told and
// AbortaSilencioso thrown, nothing released.
void Libera(int lop_id, const QString& nsp_id, QStringList& vagas, int indice);
// Every bound slot released in one transaction, each serial claimed as bound to `nsp_id`: one changed or
// the lot confirmed on another workstation meanwhile is told and nothing is released (false, `vagas`
// untouched).
bool LiberaTodas(int lop_id, const QString& nsp_id, QStringList& vagas);

// The first free slot, -1 when all are filled.
int PrimeiroLivre(const QStringList& vagas);

} // namespace SerieAmarracao

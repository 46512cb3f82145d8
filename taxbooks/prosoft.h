#pragma once
// The files of the outside accounting system (Prosoft), job "1" of the fiscal-files screen: the entries
// and exits files (one fixed-width record per part of a note, a part being one CFOP and ICMS rate of the
// note's tax split) and the participants file (one fixed-width line per customer or supplier). Each file
// is written in the work folder c:\tempzorb\Prosoft with the period in its name and in the folder the user
// chooses. The record layouts can be built without the screen.
#include "core/moeda.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TfrmAF;

// One part of a note with every value its record carries, already chosen for the company and the note.
struct ParteProsoft {
    QString documento; // participant document (empty for a consumer note)
    QString ie;        // participant state registration
    QString municipio; // participant municipality code
    QString uf;        // NOT_UF
    QString serie;     // NOT_SERIE as text
    QString numero;    // NOT_NUM as an integer text
    QString ic;        // NOT_IC as stored
    QString fpcT;      // NOT_FPC_T
    QDate dh, dhEmi;   // NOT_DH, NOT_DH_EMI (invalid: none)
    QString cfop, cc;  // the part's CFOP and five-character accounting code
    QString operacao;  // six characters
    QString cancelada = QStringLiteral("0");
    QString modelo;    // five characters
    QString isentoIpi; // "1" or "0"
    QString chave;     // 44 digits or empty
    QString emissor;   // "15 " for a note issued by the company, else blanks
    int sequencia = 0; // entry sequence digit 0-4; in exits, the part number
    Moeda vp, bc, vicms, outrasIcms, aliq, bcIpi, vipi, outrasIpi, vt;
};

// The 1100-character entry record and the 1500-character exit record. A figure or code wider than its
// field throws CampoNaoCabe; free text is cut to its field.
QString RegistroEntradaProsoft(const ParteProsoft& p);
QString RegistroSaidaProsoft(const ParteProsoft& p);

// A value as the layout writes it: two decimals with a point, zeros on the left up to `largura`.
// 1234,5 gives 00000001234.50. A longer one throws CampoNaoCabe naming `campo`.
QString ValorProsoft(Moeda valor, int largura, const QString& campo);

// The 646-character participant lines of the note's NOTAS_DEST rows, appended to `lista`; `hoje` is the
// date written in them. After each line, when `lista` holds more than 200 lines, `descarrega` gets it
// (and empties it). `p_id` names the caller's participant and is not written. Names and addresses are
// cut to their fields; a code or number wider than its field throws CampoNaoCabe.
void GeraTerceirosProsoft(int p_id, int not_id, const QString& ie, QStringList& lista, QDate hoje,
                          const std::function<void(QStringList&)>& descarrega = {});

// The company code of the file names, CONFIG.COD_PROSOFT as three digits (CampoNaoCabe when longer).
QString CodigoEmpresaProsoft();

// The whole run of the export on the screen's period. True when the six files were written (the screen
// then closes once the click is over).
bool GeraProsoft(TfrmAF& form);

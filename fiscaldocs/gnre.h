#pragma once
// GNRE batches: the collection guides of the destination state's ICMS share and its poverty fund for
// interstate sales to final consumers without state registration, and of the substitution withheld (and the
// fund inside it) on interstate sales to a state where the company has no registration as substitute,
// written as batch files of the published schema (version 2.00) for the user to upload to the GNRE portal.
#include "core/moeda.h"
#include "fiscaldocs/gnre_configuracao.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The folder and the file name of batch n (1, 2, ...), written the Windows way.
inline const QString PastaGnre = QStringLiteral("c:\\tempzorb\\gnre\\");
QString ArquivoLoteGnre(int n);

// The poverty fund and the destination ICMS a note's sharing row (NOTAS_C101) would hold, worked out from
// the note without writing it (none when it does not qualify): a batch of a past month only reads. The
// rule belongs to the notes folder, which sits above this one, so the program installs it at start-up;
// until then nothing is computed.
struct PartilhaGnre {
    Moeda fundo, icms;
};
using PartilhaNotaGnre = std::function<std::optional<PartilhaGnre>(int not_id)>;
// Returns the one it replaces.
PartilhaNotaGnre InstalaPartilhaNotaGnre(PartilhaNotaGnre partilha);

// The company as the guides name it.
struct EmitenteGnre {
    QString cnpj, razaoSocial, endereco, municipio /* five digits */, uf, cep;
};
EmitenteGnre LeEmitenteGnre();

// One selected note.
struct NotaGnre {
    int notId = 0;
    qint64 numero = 0;
    QDateTime dh;
    QString uf, chave;
    Moeda fundo, icms; // NOT_VL_FPC_UF_DEST, NOT_VL_ICMS_UF_DEST
    bool temPartilha = false;
    // the substitution withheld for a state where the company has no IE-ST, less the fund inside it
    // (vICMSST), and that fund (vFCPST); none otherwise
    Moeda st, fundoSt;
    QString destNome, destDocumento, destMunicipio; // municipality as stored (seven digits)
};

// The destination states whose tax the company pays without guides (per-company switches
// GnreSemGuias1 to GnreSemGuias3); empty for companies without a list.
QStringList EstadosSemGuiaGnre(const QString& cnpj);

// What a state asks of a guide for a revenue (fiscaldocs/gnre_configuracao.h): nothing, with the words,
// when it can't be settled.
using ConfiguracaoGnre =
    std::function<const ConfiguracaoReceitaGnre*(const QString& uf, const QString& receita, QString& recusa)>;

// The guides of one note, each as its state's configuration asks it, due at the note's day and paid on
// `pagamento`: the sharing's ICMS (100102) and the substitution's (100099), each with its poverty fund
// inside where the state takes it so, else the fund's own guide (100129); none for an amount that isn't
// positive. A guide the configuration doesn't settle is left out and said in `recusas`.
QList<QStringList> GuiasNotaGnre(const NotaGnre& nota, const EmitenteGnre& emitente, QDate pagamento,
                                 const ConfiguracaoGnre& configuracao, QStringList& recusas);

// The batch files for the guides, at most 50 per file; at least one file, even without guides. Each
// file as its lines.
QList<QStringList> LotesGnre(const QList<QStringList>& guias);

// The tree item "XML Lote GNRE": asks a period or a note number, asks before making the guides already due
// (each is due as its goods left), writes the batch files and tells where, and which guides it couldn't
// make and why.
void GeraXmlLoteGnre();

#pragma once
// The serial numbers built into a lot's product serials ("máquinas"): the binding file that binds
// component serials in bulk, the substitution of one built-in component serial by another of the same
// material, and the openers of the serial screens of the lot screen's "Definição NS" menu.
//
// The serial screens are opened by name through the form opener, set up through dynamic properties:
// - "TfrmNSerieA1": "lop_id" (int) and "TLIMITADA" ("S" limited, "N" full); the lot read here is handed
//   to the screen, which does not read it again.
// - "TfrmNsLote": "lop_id" (int), "labMat" (QString); the QLabel "labMat" when present.
#include <QChar>
#include <QString>
#include <QStringList>

class TfrmProducao1;

// The binding file's lines (the first holds the lot number) checked whole before anything is written: a
// refused line refuses the file. True when every component serial was bound (in one transaction).
bool CarregaArquivoAmarracao(int lop_id, const QStringList& linhas);
// "Carregar Arquivo de Amarração": the file chosen and loaded.
void CarregarArquivoAmarracao(TfrmProducao1& f);

// "Substituir Número de Série Ítem (mesmo material)" for the lot, with its prompts. True when a
// component serial was replaced (the release, the binding and the trace row in one transaction).
bool SubstituiNumeroSerieLote(int lop_id);

// Opens the binding screen for the lot's product serials: `modo` 'S' limited, 'N' full. Nothing opens
// without product serials or serial-controlled lines; a fractional serial-controlled line is refused with
// the structure message.
void AbreAmarracaoNS(int lop_id, QChar modo);
// The entries of the binding screen's list: one per unit of each serial-controlled line; false (told)
// for a fractional line.
bool EntradasAmarracao(int lop_id, QStringList& mat, QStringList& descricoes, QStringList& quant,
                       QStringList& tipos, QStringList& entradas);

// The menu items of "Definição NS".
void AmarracaoProdutoComponentes(TfrmProducao1& f);
void AmarracaoProdutoComponentesLimitada(TfrmProducao1& f);
void OutrosMateriaisVinculadosAoLote(TfrmProducao1& f);
void SubstituirNumeroSerie(TfrmProducao1& f);

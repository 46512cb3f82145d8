#pragma once
// The item editor's operations on all the items of a note (the grid's pop-up menu and the expense menu):
// the guards and questions of each, then one transaction for the items and the note's totals, so a
// refused, abandoned or failed operation leaves the note as it was.
#include "core/moeda.h"

class QMenu;
class TfrmNotaS_Itens;

// Adds the operations to the grid's pop-up menu and the expense menu to `cmdD`; wires the entries the
// opening shows or hides.
void LigaOperacoesLote(TfrmNotaS_Itens& f);

void MultiplicaTodosValores(TfrmNotaS_Itens& f);
void SomaSubtraiValorRateando(TfrmNotaS_Itens& f);
// `valor` spread over the items, the products total moving by it.
void RateiaValorItens(TfrmNotaS_Itens& f, Moeda valor);
void TruncaValoresUnitarios(TfrmNotaS_Itens& f, int casas);
void TruncaPisCofins(TfrmNotaS_Itens& f);
void ZeraDespesa(TfrmNotaS_Itens& f);
void AdicionaDespesa(TfrmNotaS_Itens& f);
void CarregaMateriaisOutraNota(TfrmNotaS_Itens& f);
void CarregaMateriaisArquivo(TfrmNotaS_Itens& f);
// The file load without its dialog: every non-blank line entered as a typed item.
void CarregaMateriaisDoArquivo(TfrmNotaS_Itens& f, const QString& arquivo);
void CarregaNumerosSerieLote(TfrmNotaS_Itens& f);
void AlternaIndustrializadoAdquirido(TfrmNotaS_Itens& f);
void AplicaDiferimentoTodos(TfrmNotaS_Itens& f);
void AlteraAliquotaIcmsNota(TfrmNotaS_Itens& f);
void AlteraAliquotaIcmsSelecionado(TfrmNotaS_Itens& f);
void AlteraBaseIcmsSelecionado(TfrmNotaS_Itens& f);
void AlteraBaseIcmsNota(TfrmNotaS_Itens& f);
void AlteraGrauIsencaoPisCofins(TfrmNotaS_Itens& f);
// "Transformar IPI Lançado em Despesa": of the whole note or of the selected item.
void TransformaIpiEmDespesa(TfrmNotaS_Itens& f, bool notaToda);
void DefineItemProduzido(TfrmNotaS_Itens& f);
void ExportaGradeExcel(TfrmNotaS_Itens& f);
void AlteraNotaSemItem(TfrmNotaS_Itens& f);
// Every item's price grossed up by its ICMS, with the totals; an item it can't be done for is named and
// nothing changes.
void EmbuteIcmsNosItens(TfrmNotaS_Itens& f, int not_id);

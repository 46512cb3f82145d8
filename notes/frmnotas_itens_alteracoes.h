#pragma once
// The item editor's handlers that change items already entered: removal, the order of the items and
// the item's tax detail.
class TfrmNotaS_Itens;

// Wires "Alterar" and "Remover Ítem" (with the item panel), then the grid's double click and the order
// entries of the grid's menu (once the grid exists).
void LigaAlteracoesItens(TfrmNotaS_Itens& f);
void LigaGradeAlteracoes(TfrmNotaS_Itens& f);

// The key of the item on the grid's current row; 0 with no row.
int ChaveItemSelecionado(const TfrmNotaS_Itens& f);

// "Alterar": the selected item back on the entry line; its row stays until entry writes the new values
// under its key, so an abandoned entry leaves the item and the totals as they were.
void AlteraItemSelecionado(TfrmNotaS_Itens& f);
void RemoveItemSelecionado(TfrmNotaS_Itens& f);
// "Mover Para Cima" (true) or "Mover Para Baixo" (false).
void MoveItemSelecionado(TfrmNotaS_Itens& f, bool paraCima);
// The tax detail dialog of the selected item; the totals follow when it could change the item.
void DetalheImpostosItem(TfrmNotaS_Itens& f);
// "Trocar CFOP Ítem": the CFOP of the selected item, after the fiscal lock, the question and, on a
// confirmed note, the authorisation.
void TrocaCfopItemSelecionado(TfrmNotaS_Itens& f);
// "Alterar Observaçoes" of the observations field.
void AlteraObservacoesNota(TfrmNotaS_Itens& f);

#pragma once
// The declaration sheet of an import declaration (Planilha_DI_<digits>.csv, Windows-1252, CR LF, fields
// separated by ";"): written with one row per part number (or description) of the items for the user to
// fill in the company's product code and description, read back to register the missing products and set
// every item's code. Also the guess of codes from the descriptions. The screen is TfrmDI_BD.
#include <QString>
#include <QStringList>

#include <vector>

namespace DI {

// The exporter's part number: the trimmed text before the first " - " of an item's description; empty
// when there is none.
QString ParteNumero(const QString& descricao);

// "Planilha_DI_" + the digits of the number + ".csv".
QString NomePlanilhaDI(const QString& numero);
// The sheet's lines (three header lines, then one per distinct part number or description).
QStringList LinhasPlanilhaDI(int di_id);
// Written to a temporary name and renamed when complete; false when it could not be written.
bool GravaPlanilhaDI(int di_id, const QString& arquivo);

// One data row of a filled-in sheet.
struct LinhaPlanilhaDI {
    QString parteNumero, descricaoDI, codigo, descricao;
};
// Reads the file's rows (from the fourth line on, blank lines skipped). A row with fewer than five fields
// stops the reading: `erro` names its line number and shows it, and nothing is returned.
bool LePlanilhaDI(const QString& arquivo, std::vector<LinhaPlanilhaDI>& linhas, QString& erro);

// Sets the items' codes from the rows, registering the products that do not exist yet, all or nothing
// through GravaNaDIAberta; its notices are shown after the commit. False, the user told, when refused or
// when a product could not be registered ("Erro ao inserir material.").
bool AplicaPlanilhaDI(int di_id, const std::vector<LinhaPlanilhaDI>& linhas);
// "Importar Planilha da DI preenchida": reads and applies; nothing is applied when the file is malformed.
bool ImportaPlanilhaDI(int di_id, const QString& arquivo);

// "Tentar identificar códigos pela descrição": an item whose description starts with the code (4 to 12
// characters before the first "-") of an imported product of the addition's NCM gets that code. Through
// GravaNaDIAberta: false, the user told, when refused.
bool IdentificaCodigosPelaDescricao(int di_id);

} // namespace DI

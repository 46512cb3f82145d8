#pragma once
// The search-and-pick dialogs every screen uses to let the user find a row and hand its key back: a
// one-column pick list, a two-column incremental search over any statement, the person search and the
// product search with its stock balance. They only read. Statements are written with double-quoted
// literals, as everywhere, and run on the given connection (the person and product searches on Bdfb's).
//
//     int cc = 0;
//     if (Localiza2(cc, Bdfb->FDCon, "CC_ID", "CC_NOME", "select CC_ID,CC_NOME from centro_custo",
//                   "Escolha o Centro de Custo:", false) == u'L') ...
#include <QChar>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// The answer of a search: 'L' a row was chosen (its key handed back), 'A' abandoned or nothing to choose
// (key 0 or "0"), 'C' the user asked for the registry (key 0 or "0"): the caller opens its registry in
// insert mode, when the user may insert there, and as a rule searches again without "Cadastro".
using RetornoLocaliza = QChar;

// One column of `con` shown (`campoMostrado`); the text of the chosen row's `campo`, or "0" when
// cancelled. Nothing to choose: "Nenhuma opção cadastrada." and "0" without showing the list.
QString Localiza(const QSqlDatabase& conexao, const QString& campo, const QString& campoMostrado,
                 const QString& con, const QString& titulo);

// `con` selects at least `campo` (the key) and `campoM` (the description), without an order clause.
// Localiza2: integer key; `id` is the row shown first (0 none) and the chosen key. Opens by description.
RetornoLocaliza Localiza2(int& id, const QSqlDatabase& conexao, const QString& campo, const QString& campoM,
                          const QString& con, const QString& titulo, bool cadastro);
// Text key, opens by key; `id` receives the chosen key trimmed, or "0". Without `cadastro` an empty
// result answers 'A' after "Nenhuma opção cadastrada.".
RetornoLocaliza Localiza2Texto(QString& id, const QSqlDatabase& conexao, const QString& campo,
                               const QString& campoM, const QString& con, const QString& titulo,
                               bool cadastro);

// Persons of CLIENTE. `titulo` completes the header "Selecione " (e.g. "o Vendedor:"); `whereLocal` is an
// SQL condition on CLIENTE with double-quoted literals (e.g. P_vendedor="S"); `id` the person shown first
// (0 none) and the chosen P_ID.
RetornoLocaliza LocalizaCliente(int& id, const QString& titulo, const QString& whereLocal, bool cadastro);

// LocalizaCliente with its register button: "Cadastro" opens the person registry in insert mode (it checks
// the right to insert persons) and then searches again, without the button, standing on the person just
// registered, so the operation goes on with that person ('L' and its key) once the user confirms.
RetornoLocaliza LocalizaClienteCadastrando(int& id, const QString& titulo, const QString& whereLocal);
// The person registry in insert mode, installed by the program (the screen is in a higher folder): the key
// of the person saved there, 0 when none was. Returns the one it replaces.
std::function<int()> InstalaCadastroPessoaNova(std::function<int()> cadastra);

// Products with the balance of stock place 1 less what is reserved, or with `processo` (an
// industrialisation process, 0 for none) the quantity held in that process. `filtro` is a condition on
// materiais (alias b), ignored with a process; `codigoInicial` positions the list; `id` receives the
// chosen MAT_ID trimmed, or "0".
RetornoLocaliza LocalizaMaterial(QString& id, const QString& filtro, const QString& titulo, bool cadastro,
                                 const QString& codigoInicial, int processo);

// The stock subsystem's rebuild of Reservado and QtdReservado, run before each product search without a
// process. stock/ installs it at start-up (InstalaServicosEstoque); until then the search reads the table
// as it stands. Returns the one it replaces.
std::function<void()> InstalaCarregaReservado(std::function<void()> carrega);
void CarregaReservadoInstalado();

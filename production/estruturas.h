#pragma once
// Product structures (ITEMPM): the versions of a made product and, per version, one row per component
// with its quantity per product unit. A version exists only through its rows.
#include "core/moeda.h"
#include "core/quantidade_por_unidade.h"
#include "core/reivindica_registro.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace EstruturaProduto {

struct Linha {
    QString componente;
    QuantidadePorUnidade quant;
};

// Quantities per product unit may be fractional, with five decimals: CONFIG.PRO_NTC is "S", or the company
// counts its quantities with fractions (QuantFracionada), since a recipe of goods sold by weight is too.
bool QuantidadeFracionada();
// The per-unit quantity asked ("Digite a Quantidade:"): fractions as QuantidadeFracionada allows them, a
// fraction typed where only whole numbers are taken refused saying where to allow them. False when
// cancelled or refused.
// Refused in words (`mensagemInvalido` and MsgFaixaPorUnidade) outside 0,00001 (1 for whole numbers) to
// MaiorQuantidadeLote.
bool PedeQuantidadePorUnidade(QuantidadePorUnidade& quant, const QString& mensagemInvalido, double inicial);
// A quantity per unit typed or read from a list: above zero (a negative one would make production give the
// component back to stock) and up to the largest a lot takes, as five decimals; none otherwise.
std::optional<QuantidadePorUnidade> PorUnidadeNaFaixa(double valor);
inline QString MsgFaixaPorUnidade(bool fracionada) {
    return QStringLiteral("A quantidade por unidade vai de %1 a 999.999; zero não leva o componente, e "
                          "uma quantidade negativa faria a produção devolvê-lo ao estoque.")
        .arg(fracionada ? QStringLiteral("0,00001") : QStringLiteral("1"));
}
inline const QString MsgSoInteiros = QStringLiteral(
    "\rA quantidade por unidade da estrutura só aceita números inteiros nesta empresa. Para aceitar "
    "frações (até cinco casas decimais), escreva EstruturaFracionada=S na seção [Empresa] do arquivo "
    "ZORB_INSTALACAO.INI (QuantidadeFracionada=S também as aceita, e frações nas notas e no estoque) "
    "e inicie o programa de novo.");

// The product's distinct versions in ascending text order.
QStringList Versoes(const QString& produto);
// The grid's statement: version, component, description and quantity, by component.
QString SelectComponentes(const QString& produto, const QString& versao);
// The rows of one version, by component.
QList<Linha> Linhas(const QString& produto, const QString& versao);
// The lines of a production lot (component and quantity per unit, summed over its lines), by component.
QList<Linha> LinhasLote(int lop_id);
// Drops `produto` from the lines: a product can't be its own component.
QList<Linha> SemOProduto(const QList<Linha>& linhas, const QString& produto);

// Writes one component in the version, replacing its row when it is already there; the delete and the
// insert go together, so a failure never leaves the component out. False when it wasn't stored.
bool GravaComponente(const QString& produto, const QString& versao, const QString& componente,
                     QuantidadePorUnidade quant);
// Writes the lines (after emptying the version, with `limpa`) in one transaction.
bool GravaLinhas(const QString& produto, const QString& versao, const QList<Linha>& linhas, bool limpa);
inline const QString MsgJaComponente = QStringLiteral(
    "O ítem selecionado já é componente desse produto e não pode ser selecionado para uma troca.");

// The component's row as the user is asked about it (ITEMPM has no key column: the product, the version
// and the component name the row).
RegistroLido LeComponente(const QString& produto, const QString& versao, const QString& componente);
// Removes the component as it was read: one removed or changed on another workstation meanwhile is told
// (MsgRegistroApagadoOutraEstacao, MsgRegistroMudouOutraEstacao). False when nothing was removed.
bool RemoveComponente(const RegistroLido& lido);
bool EhComponente(const QString& produto, const QString& versao, const QString& componente);
// The component's row now names `novo`, quantity kept, in one statement that claims `antigo` still there
// and `novo` not yet a component: otherwise the user is told (MsgJaComponente, or the row deleted on
// another workstation) and false comes back.
bool TrocaComponente(const QString& produto, const QString& versao, const QString& antigo,
                     const QString& novo);

// The name typed for a new version, trimmed and in upper case; `erro` gets the refusal ("Tamanho máximo
// igual a dez caracteres.", "Versão já existe.") and the answer is empty then. An empty name is no
// version and no error.
QString NomeNovaVersao(const QString& digitado, const QStringList& existentes, QString& erro);

// A typed list "code;quantity" per line (or code and quantity apart by a tab, as a spreadsheet copies
// them): the good lines, with the messages of the bad ones in `erros` (a line that is neither names
// itself; blank lines are skipped). Quantities as typed in Brazil, up to five decimals
// (LeValorDigitado): "1.500" is a thousand and five hundred, "1,5" one and a half.
QList<Linha> LeListaDigitada(const QStringList& texto, QStringList& erros);

} // namespace EstruturaProduto

#pragma once
// The person writer: every path that creates or changes a CLIENTE row (customer, supplier, carrier,
// salesperson) goes through Insert_Update, which cleans every field, derives the person type, the
// state registration and the city code, and then inserts the row or updates only what changed.
// Nothing is kept between calls.
#include <QChar>
#include <QDateTime>
#include <QString>

#include <optional>

class RegistroLido;

// A phone as typed in its two fields, area code and number: every character that is not a digit dropped
// (the digits all kept), the carrier's zero before the area code dropped, and an area code typed in the
// number's field moved to its own. True, with both fields rewritten as digits, when both are empty or the
// number has 8 or 9 digits and the area code 2 (or none); false leaves them as typed.
bool ConfereTelefone(QString& ddd, QString& numero);

class TTab_CLIENTE {
public:
    TTab_CLIENTE() = delete;

    // Inserts the person when no row has P_ID (a new person is always active), else updates the
    // columns whose cleaned value differs from the stored one; an unchanged person writes nothing.
    // P_ID_VEND equal to ValorNulo means no salesperson. A failed read of the stored row was already
    // shown and throws AbortaSilencioso, as a failed statement does. `versaoLida` is the VERSAO_REGISTRO
    // (0 for NULL) a screen showed the person with (-1 when none was shown, as for an import): a person
    // changed or deleted since is refused in words (MsgRegistroMudouOutraEstacao,
    // MsgRegistroApagadoOutraEstacao) and AbortaSilencioso thrown, nothing written. Every change is claimed
    // on the version it was read with. `P_NAT_RET`: who withholds PIS/COFINS at source when paying the
    // company, a code of taxrules/retencao_fonte.h or empty for none; not given, the stored one stays.
    static void Insert_Update(int P_ID, const QString& P_NOME, const QString& P_APELIDO,
                              const QString& P_CPF_CNPJ, const QString& P_IE, const QString& P_ENDERECO,
                              const QString& P_NRO, const QString& P_COMPLEMENTO, const QString& P_BAIRRO,
                              const QString& P_CIDADE, const QString& P_UF, const QString& P_CEP,
                              const QString& P_PAIS, const QString& P_TEL_NUM, const QString& P_FAX_NUM,
                              const QString& P_CEL_NUM, const QString& CLI_CONTATO, const QString& P_EMAIL,
                              const QString& P_IM, QChar P_TRANSPORTADORA, const QString& P_CLI_FOR,
                              QChar P_VENDEDOR, int P_ID_VEND, double P_COM_V, double P_LIMITE, int P_PRAZO,
                              QChar CLI_DISTRIBUIDOR, const QDateTime& P_DT_CAD, const QDateTime& P_DT_ABER,
                              QChar P_ATIVO, int versaoLida = -1,
                              const std::optional<QString>& P_NAT_RET = std::nullopt);

    // The person as read (CLIENTE by P_ID) deleted, when nothing changed it since; false, after the
    // message, when it was changed or deleted meanwhile.
    static bool Delete(const RegistroLido& lido);

    // Re-saves the person (every person for 0) through Insert_Update with its own stored values, so
    // that every cleaning rule is applied again; ends with "Validação concluida." when there was a row.
    static void Valida(int P_ID);

    // The person's name, empty when there is no such person.
    static QString PNOME(int p_id);
};

#pragma once
// A date typed as dd/mm/aaaa in a masked edit: what is typed is read whole when it is needed, never
// changed section by section while typing. A date outside 1900 to 2100 is no date.
#include <QDate>
#include <QLineEdit>

class TCampoData : public QLineEdit {
    Q_OBJECT
public:
    static inline const QDate Primeira{1900, 1, 1};
    static inline const QDate Ultima{2100, 12, 31};

    explicit TCampoData(QWidget* pai = nullptr);

    void setDate(const QDate& data); // an invalid date empties the field
    // The typed date; invalid when the text is incomplete, not a date or out of range.
    QDate date() const;
    // The text of a date refused, for the message.
    static QString MensagemDataInvalida(const QString& texto);
};

#pragma once
// The one-column pick list of Localiza (core/localiza.h).
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QSqlDatabase;
class QSqlQueryModel;
class TZorbDBGrid;

class TfrmLocaliza : public QDialog {
    Q_OBJECT
public:
    static constexpr int LarguraColuna = 420;

    explicit TfrmLocaliza(QWidget* pai = nullptr);

    // Opens `con` on `conexao` showing `campoMostrado`; false when the database refused it (shown).
    bool Abre(const QSqlDatabase& conexao, const QString& campo, const QString& campoMostrado,
              const QString& con, const QString& titulo);
    bool Vazia();

    QLabel* lab;
    TZorbDBGrid* grd;
    QPushButton* cmdSeguir;
    QPushButton* cmdCancelar;
    QSqlQueryModel* Query1;

    QString id = QStringLiteral("0"); // the chosen key
    QString campo;                    // the key column

    void Seguir();

protected:
    void reject() override;
};

#pragma once
// The two-column incremental search of Localiza2 and Localiza2Texto (core/localiza.h): a code box and a
// description box over a grid of key and description. Typing in one box orders the rows by its column
// and lands on the first row not below the text. The form sees every key first: Up and Down move the
// row, Left and Right switch the order, F5 reads the rows again, F12 is the emergency exit; the boxes
// get typed characters and Backspace only, Enter and Esc press "Seguir" and "Cancelar".
#include <QDialog>
#include <QSqlDatabase>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class TZorbDBGrid;

class TfrmLocaliza2 : public QDialog {
    Q_OBJECT
public:
    static constexpr int LarguraCodigo = 156;
    static constexpr int LarguraDescricao = 460;

    explicit TfrmLocaliza2(QWidget* pai = nullptr);

    // Title and statement (double quotes turned into single ones into `con`).
    void Prepara(const QSqlDatabase& conexao, const QString& campo, const QString& campoM, const QString& con,
                 const QString& titulo);
    // Localiza2: integer key, description order, the focus in the description box.
    bool AbrePorDescricao();
    // Localiza2Texto: text key, key order.
    bool AbrePorCodigo();
    bool Vazia();

    // Once, when the dialog first shows: the key given in positions the rows.
    void FormActivate();

    void Reordenar();
    void Reabre();
    void Seguir();
    void Cadastro();

    QLabel* lab;
    QLineEdit* edt1;
    QLineEdit* edt2;
    TZorbDBGrid* grd;
    QPushButton* cmdSeguir;
    QPushButton* cmdReordenar;
    QPushButton* cmdCadastro;
    QPushButton* cmdCancelar;
    QSqlQueryModel* Query1;

    QString id = QStringLiteral("0");
    QChar op = u'A';
    QChar order = u'1';          // '1' by key, '2' by description
    QChar CAMPO_NUMERICO = u'N'; // 'S' integer key
    QString campo;
    QString campoM;
    QString con;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void reject() override;

private:
    bool Abre(const QString& sql);
    void edt1Change();
    void edt2Change();
    int ColunaChave() const;
    int ColunaDescricao() const;

    QSqlDatabase conexao_;
    QString sqlAberto_;
    bool ativado_ = false;
};

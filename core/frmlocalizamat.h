#pragma once
// The product search of LocalizaMaterial (core/localiza.h): code, description and balance, the balance
// being stock place 1's less what is reserved (or, with an industrialisation process, the quantity held
// in it). Typing and keys as in the two-column search, without F5 and F12.
#include "core/moeda.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TZorbDBGrid;
class ModeloLocalizaMat;

class TfrmLocalizaMat : public QDialog {
    Q_OBJECT
public:
    static constexpr int LarguraCodigo = 160;
    static constexpr int LarguraDescricao = 415;
    static constexpr int LarguraSaldo = 100;

    explicit TfrmLocalizaMat(QWidget* pai = nullptr);

    // The reserved quantities, rebuilt by the stock subsystem first.
    void CarregaReservas();
    // The statement for the caller's condition or process, opened by code. False when refused.
    bool Abre(const QString& filtro, int processo);
    bool Vazia();
    // The reserved quantity of a product code (case ignored), 0 when none.
    Moeda QuantidadeReservada(const QString& codigo) const;

    void Reordenar();
    void Seguir();
    void Cadastro();

    QLabel* lab;
    QLabel* labCodigo;
    QLabel* labDescricao;
    QLabel* labSaldo;
    QLineEdit* edt1;
    QLineEdit* edt2;
    QCheckBox* chb;
    TZorbDBGrid* grd;
    QPushButton* cmdSeguir;
    QPushButton* cmdReordenar;
    QPushButton* cmdCadastro;
    QPushButton* cmdCancelar;
    ModeloLocalizaMat* Query1;

    QString id = QStringLiteral("0");
    QChar op = u'A';
    QChar order = u'1'; // '1' by code, '2' by description
    QString con;
    QStringList mat_reserva;   // product codes
    QStringList quant_reserva; // their reserved quantities, as text
    int nreserva = 0;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void reject() override;

private:
    bool AbreSql(const QString& sql);
    QString FiltroZerados() const;
    void edt1Change();
    void edt2Change();

    QHash<QString, Moeda> reservas_; // upper-cased code -> reserved quantity
    int processo_ = 0;
    bool comWhere_ = false;
    bool ativado_ = false;
};

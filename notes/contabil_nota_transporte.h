#pragma once
// The carrier, driver and vehicle of a transfer note of the customer group (NOTAS_TRANSP_TRANSF), asked
// in the transport dialog TfrmInf_Transt by the hidden menu item "Definir dados de transporte".
#include "core/reivindica_registro.h"
#include "notes/transporte_transf_listas.h"

#include <QChar>
#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the user confirmed in the dialog.
struct DadosTransporteTransf {
    QString transportadora;
    QString motorista;
    QString cpf;
    QString placa;
};

class TfrmInf_Transt : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInf_Transt(QWidget* pai = nullptr);
    ~TfrmInf_Transt() override;

    // "Seguir": 'B' becomes 'O'; in another mode an empty carrier is refused. The cancel button: 'C'.
    void Seguir();
    void Cancelar();
    // The chosen driver's CPF in edtT3 (empty without one).
    void cboT2Change();
    // "+" and "-" of a list (behind the access code), "Atualiza Tabelas": the lists reloaded.
    void Inclui(ListaTransporte lista);
    void Remove(ListaTransporte lista);
    void AtualizaTabelas();
    // Each list from its table, in its order.
    void CarregaLista(ListaTransporte lista);

    QLabel* lab;
    QLabel* labT1;
    QLabel* labT2;
    QLabel* labT3;
    QLabel* labT4;
    QComboBox* cboT1;
    QComboBox* cboT2;
    QLineEdit* edtT3;
    QComboBox* cboT4;
    QPushButton* Button1; // "+" carriers
    QPushButton* Button2; // "+" drivers
    QPushButton* Button3; // "+" plates
    QPushButton* Button4; // "-" carriers
    QPushButton* Button5; // "-" drivers
    QPushButton* Button6; // "-" plates
    QPushButton* Button7; // "Atualiza Tabelas"
    QPushButton* cmdSeguir;
    QPushButton* cmdCancelar;
    QChar op = u'B';

    // Receives op and the four texts when the dialog is freed, for the opener that no longer holds it.
    std::shared_ptr<std::pair<QChar, DadosTransporteTransf>> retorno;

private:
    QComboBox* ListaDe(ListaTransporte lista) const;
};

namespace NotaS {

// Writes the note's transport row, as `lido` found it when the dialog showed it: updated when it had one,
// else inserted; a row another workstation changed or created meanwhile is told and left as it is. Then
// deletes every row left with the four values empty.
void GravaTransporteTransferencia(int not_id, const RegistroLido& lido, const DadosTransporteTransf& dados);

// "Definir dados de transporte": only for a transfer note (NOT_TIPO "TE").
void Definirdadosdetransporte1Click(int not_id);

} // namespace NotaS

#pragma once
// "Industrialização por Encomenda": the processes of the CFOPs 1901/2901 and 5901/6901 with their stock,
// the manual corrections behind the fixed password, moves to another process, closing and the process
// report. The rules are stock/processos_comum.h; the handlers read the widgets, call them and reload.
#include <QDialog>
#include <QString>

#include <optional>

#include "stock/processos_comum.h"

class QComboBox;
class QMenu;
class QPushButton;
class TZorbDBGrid;

class TfrmIndust : public QDialog {
    Q_OBJECT
public:
    explicit TfrmIndust(QWidget* pai = nullptr);

    void AtualizaProcessos();
    void AtualizaMateriais();
    void cmdConsultarClick();
    void AdicionarMaterialClick();
    void RemoverMaterialClick();
    void TransferirMaterialClick();
    void FecharProcessoClick();
    void FecharVaziosClick();
    void EstoqueProcessoClick();

    // The process list's filter, as the combos and the person filter give it.
    QString SqlProcessos() const;
    // The selected process, and the selected material's code.
    std::optional<Processos::Processo> ProcessoAtual() const;
    QString MaterialAtual() const;

    int p_id = 0;
    QString senha;

    QComboBox* cboT;
    QComboBox* cboS;
    QPushButton* cmdConsultar;
    QPushButton* BitBtn1;
    QPushButton* cmdF;
    TZorbDBGrid* grd;
    TZorbDBGrid* ZorbDBGrid1;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    template <typename Metodo> void Protegido(Metodo metodo);
};

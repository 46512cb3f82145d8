#pragma once
// "Remessas Pendentes": every process with other parties, filtered by kind, situation, person and note,
// with its stock and what of it was taken into own stock. The rules are stock/remessas.h and
// stock/processos_comum.h; the handlers ask the places and materials, call them and reload.
#include "stock/processos_comum.h"

#include <QDialog>
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class TZorbDBGrid;

class TfrmRemessa : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRemessa(QWidget* pai = nullptr);

    void AtualizaProcessos(bool ultimo);
    void AtualizaMateriais();
    void cmdConsultarClick();
    void cmdFilClick();
    void FiltrarpeloNumeroClick();
    void FiltrarpeloIDClick();
    void CadastrarSubstituicaoClick();
    void TransferirProprioClick();
    void DevolverTransferenciaClick();
    void AdicionarMaterialClick();
    void RemoverMaterialClick();
    void TransferirMaterialClick();
    void TransferirTodosClick();
    void CriarAvulsoClick();
    void FecharProcessoClick();
    void FecharVaziosClick();
    void EstoqueProcessoClick();
    void EstoqueUmAUmClick();
    void EstoqueTotalClick();

    QString SqlProcessos() const;
    std::optional<Processos::Processo> ProcessoAtual() const;
    QString MaterialAtual() const;
    // The listed processes' numbers, in list order.
    QList<int> ProcessosListados() const;

    int p_id = 0;
    QString senha;
    int not_id_fil = 0;
    int not_num_fil = 0;

    QComboBox* cboT;
    QComboBox* cboS;
    QPushButton* cmdConsultar;
    QPushButton* cmdFil;
    QRadioButton* radNumero;
    QRadioButton* radPessoa;
    QPushButton* BitBtn1;
    QPushButton* cmdF;
    TZorbDBGrid* grd;
    TZorbDBGrid* grdE;
    QLabel* labS;
    TZorbDBGrid* grdS;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    QMenu* mnuFil;
    QMenu* mnuS;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    template <typename Metodo> void Protegido(Metodo metodo);
    void Recarrega();
};

#pragma once
// "Remessas Pendentes": every process with other parties, filtered by kind, situation, person and note,
// with its stock and what of it was taken into own stock. The rules are stock/remessas.h and
// stock/processos_comum.h, the handlers shared with the industrialisation screen stock/frmprocessos.h;
// the handlers here ask the places and materials, call them and reload.
#include "stock/frmprocessos.h"

#include <QList>
#include <QString>

class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class TZorbDBGrid;

class TfrmRemessa : public TfrmProcessos {
    Q_OBJECT
public:
    explicit TfrmRemessa(QWidget* pai = nullptr);

    void AtualizaProcessos(bool ultimo);
    void AtualizaMateriais() override;
    void cmdFilClick();
    void FiltrarpeloNumeroClick();
    void FiltrarpeloIDClick();
    void CadastrarSubstituicaoClick();
    void TransferirProprioClick();
    void DevolverTransferenciaClick();
    void TransferirTodosClick();
    void CriarAvulsoClick();
    void EstoqueUmAUmClick();
    void EstoqueTotalClick();

    QString SqlProcessos() const;
    // The listed processes' numbers, in list order.
    QList<int> ProcessosListados() const;

    int not_id_fil = 0;
    int not_num_fil = 0;

    QPushButton* cmdFil;
    QRadioButton* radNumero;
    QRadioButton* radPessoa;
    TZorbDBGrid* grdE;
    QLabel* labS;
    TZorbDBGrid* grdS;
    QMenu* mnuFil;
    QMenu* mnuS;

protected:
    void Recarrega() override;
    Processos::Movimento MovimentoDe(const Processos::Processo& p) const override;
};

#pragma once
// "Industrialização por Encomenda": the processes of the CFOPs 1901/2901 and 5901/6901 with their stock,
// the manual corrections behind the fixed password, moves to another process, closing and the process
// report. The rules are stock/processos_comum.h and the handlers both process screens share are
// stock/frmprocessos.h; the handlers here read the widgets, call them and reload.
#include "stock/frmprocessos.h"

#include <QString>

class TfrmIndust : public TfrmProcessos {
    Q_OBJECT
public:
    explicit TfrmIndust(QWidget* pai = nullptr);

    void AtualizaProcessos();
    void AtualizaMateriais() override;

    // The process list's filter, as the combos and the person filter give it.
    QString SqlProcessos() const;

    TZorbDBGrid* ZorbDBGrid1;

protected:
    void Recarrega() override;
    Processos::Movimento MovimentoDe(const Processos::Processo& p) const override;
};

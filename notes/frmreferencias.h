#pragma once
// The fiscal documents one note refers to (NOTAS_NFREF): add another note by its key, an NF-e by its
// access key or a fiscal-printer coupon, and remove them, while the note is not yet sent.
#include <QDialog>

#include <memory>

class QMenu;
class QPushButton;
class QSqlQueryModel;
class TfrmTopo;
class TZorbDBGrid;

class TfrmNotasDocRef : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNotasDocRef(QWidget* pai = nullptr);
    ~TfrmNotasDocRef() override;

    int not_id_local = 0;

    void FormActivate();
    void InformarIDnaNFe1Click();
    void InformarchavedeacessonaNFe1Click();
    void InformarNumeroNota1Click();
    void Button2Click();
    void Button4Click();

    int Linhas() const;
    void SelecionaLinha(int linha);

    TfrmTopo* frmTopo;
    TZorbDBGrid* grd;
    QPushButton* cmdN;
    QMenu* pop;
    QAction* InformarIDnaNFe1;
    QAction* InformarchavedeacessonaNFe1;
    QAction* InformarNumeroNota1;
    QPushButton* Button2;
    QPushButton* Button4;
    QPushButton* Button3;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Atualiza();
    // A note of the system referred to by its id: refused when already referred to.
    void ReferenciaNota(int id);
    // The note `id` (0: none of this database) named again.
    void JaReferenciada(int id);
    std::unique_ptr<QSqlQueryModel> q_;
};

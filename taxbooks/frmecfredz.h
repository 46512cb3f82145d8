#pragma once
// "Reduções Z": the stored Z reductions from a date on (every one not yet audited whatever its date),
// optionally of one printer, with the totalisers of the current one; the dump import, the audit (F5 the
// current reduction, F6 it and every one after it) and the coupon mirror. The rules are
// taxbooks/reducoes_z.h.
#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;
class QSqlQueryModel;
class TZorbDBGrid;

class TfrmEcfRedZ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEcfRedZ(QWidget* pai = nullptr);
    ~TfrmEcfRedZ() override;

    // The open dialog of "Importar" (the chosen file, empty when cancelled); tests replace it.
    static std::function<QString()>& EscolheArquivoDump();

    // Handlers, callable by tests.
    void FormActivate();
    void AtualizaReducoes();
    void CarregaTotalizadores();
    void Button1Click(); // "Importar"
    void Button3Click(); // "Auditoria"
    void Button2Click(); // "Espelho de Cupom"
    void FormKeyDown(int key);

    // The listed reductions: rows, the current ERZ_ID (0 none), selecting by key.
    int Linhas() const;
    int Atual() const;
    bool Seleciona(int erz_id);
    int LinhasTotalizadores() const;

    QComboBox* cboEcf;
    QDateEdit* edtD;
    TZorbDBGrid* grd;
    TZorbDBGrid* grdTP;
    QPlainTextEdit* m2;
    QPushButton *Button1, *Button3, *Button2, *cmdF;

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    template <typename Metodo> void Protegido(Metodo metodo);
    bool aberto_ = false;
    std::unique_ptr<QSqlQueryModel> q_, qTp_;
};

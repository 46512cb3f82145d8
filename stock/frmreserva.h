#pragma once
// "Reserva de Material": the reservations with their items, the free-stock check when an item is added,
// separation, a second user and the text report. The rules are stock/reservas.h; the handlers read the
// grids, call them and reload.
#include <QDialog>
#include <QString>

class QAction;
class QMenu;
class QPushButton;
class TZorbDBGrid;

class TfrmReserva : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReserva(QWidget* pai = nullptr);

    void cmdNovoClick();
    void cmdModificarClick();
    void cmdExcluirClick();
    void cmdIIClick();
    void cmdRIClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void SepararTodaReservaClick();
    void RomoverSeparacaoClick();
    void cmdRClick();
    void cmdFClick();

    // The item that "Inserir Ítem" adds after its product search.
    void InsereItem(const QString& mat_id);
    // The search of "Localizar" for a given text.
    void Localiza(const QString& texto);
    // The report's lines ("Todas" or only the selected reservation), without showing them.
    QStringList LinhasRelatorio(bool todas) const;
    void CarregaReservas();
    void CarregaItens();
    int ReservaAtual() const;
    int ItemAtual() const;
    void MostraReserva(int res_id);

    TZorbDBGrid* grd;
    TZorbDBGrid* DBGrid1;
    QPushButton* cmdNovo;
    QPushButton* cmdModificar;
    QPushButton* cmdExcluir;
    QPushButton* cmdII;
    QPushButton* cmdRI;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* cmdSep;
    QMenu* ppSep;
    QAction* SepararTodaReserva1;
    QAction* RomoverSeparacao1;
    QPushButton* cmdR;
    QPushButton* cmdF;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    template <typename Metodo> void Protegido(Metodo metodo);
};

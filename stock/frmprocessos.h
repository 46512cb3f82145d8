#pragma once
// The part of the two process screens (TfrmIndust, stock/frmindust.h; TfrmRemessa, stock/frmremessa.h)
// that is the same on both: the person filter, the selected process and material, the manual material
// changes behind an administrator's authorization, closing and the process report. Each screen lays out its
// own widgets and says how it moves stock and reloads.
#include "stock/processos_comum.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class TZorbDBGrid;

class TfrmProcessos : public QDialog {
    Q_OBJECT
public:
    virtual void AtualizaMateriais() = 0;
    void cmdConsultarClick();
    void AdicionarMaterialClick();
    void RemoverMaterialClick();
    void TransferirMaterialClick();
    void FecharProcessoClick();
    void FecharVaziosClick();
    void EstoqueProcessoClick();

    // The selected process, and the selected material's code.
    std::optional<Processos::Processo> ProcessoAtual() const;
    QString MaterialAtual() const;

    int p_id = 0;
    // An administrator authorized this screen's process changes.
    std::optional<Autorizacao> autorizado;

    QComboBox* cboT = nullptr;
    QComboBox* cboS = nullptr;
    QPushButton* cmdConsultar = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* cmdF = nullptr;
    TZorbDBGrid* grd = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;

protected:
    explicit TfrmProcessos(QWidget* pai) : QDialog(pai) {}

    // Reloads the process list after a change of filter or of processes.
    virtual void Recarrega() = 0;
    virtual Processos::Movimento MovimentoDe(const Processos::Processo& p) const = 0;

    // Title, window size and heading; answers the screen's main layout.
    QVBoxLayout* MontaTopo(const char* nome, const QString& titulo, int largura, int altura);
    // The situation combo, open processes first.
    QComboBox* MontaSituacao();
    // The closing button.
    void MontaRodape(QVBoxLayout* principal);
    // The material grid's menu, opened by the right button.
    void LigaMenu(TZorbDBGrid* grade, QMenu* menu);
    // Opens the process list, selects the first or the last process and reloads its materials.
    void AbreProcessos(const QString& sql, const QList<QPair<QString, QString>>& titulos, bool ultimo);

    template <typename Classe> void Protegido(void (Classe::*metodo)()) {
        Classe* tela = static_cast<Classe*>(this);
        Executa([tela, metodo] { (tela->*metodo)(); });
    }
    template <typename Classe> void Item(QMenu* menu, const QString& texto, void (Classe::*metodo)()) {
        Liga(menu, texto, [this, metodo] { Protegido(metodo); });
    }

    template <typename W> static W* Nomeado(W* w, const char* nome) {
        w->setObjectName(QLatin1String(nome));
        return w;
    }
    // A read-only grid selecting whole rows.
    TZorbDBGrid* Grade(const char* nome);

    void showEvent(QShowEvent* evento) override;

    TZorbDBGrid* gradeMateriais = nullptr;
    // Which destinations a move accepts.
    Processos::RegrasDestino regrasDestino;

private:
    static void Executa(const std::function<void()>& acao);
    void Liga(QMenu* menu, const QString& texto, const std::function<void()>& acao);
};

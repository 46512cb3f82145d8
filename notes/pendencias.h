#pragma once
// The pending-work index of the note screen: old quotes, issued notes that never reached authorisation
// and confirmed notes whose stock was never audited, each weighted by its age, summed into the
// "bloqueio total" percentage that refuses new confirmations at 100 %.
#include "core/moeda.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// The listing window "Informativo de Notas Pendentes".
class TfrmNfePendente : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNfePendente(QWidget* pai = nullptr);

    void Preenche(const QStringList& linhas);

    QListWidget* lbx;
    QPushButton* cmdFechar;
};

// The total in percent (100 = 100 %), with the list window shown first when `lista`. 0, with nothing
// shown, for every company but the one of the switch RegraIndicePendencias and for the workstation
// that runs the automatic orders.
Moeda NfePendente(bool lista);

// The same at the server moment `agora`, read once by NfePendente.
Moeda NfePendenteEm(const QDateTime& agora, bool lista);

// The company switch and the file that exempts the automatic-order workstation.
inline const QString InterruptorIndicePendencias = QStringLiteral("RegraIndicePendencias");
inline const QString ArquivoPedidoAutomatico = QStringLiteral("caminho_pedido_automatico.txt");

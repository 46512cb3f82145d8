#pragma once
// "Módulo de Auditoria": the folder of the establishments' transfer files is chosen through any of its
// files, and the audit (taxbooks/auditoria_transferencias.h) writes AUDITORIA.CSV there.
#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;

class TfrmAuditTransf : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAuditTransf(QWidget* pai = nullptr);

    // The open dialog (any file; empty when cancelled); tests replace it.
    static std::function<QString()>& EscolheArquivo();

    void Button2Click(); // "Carregar Arquivo"

    QListWidget* lbx;
    QPushButton* Button2;
};

#pragma once
// The dialogs on the screen: each request builds its form, shows it modally and reads the answer.
#include "core/dialogos.h"

#include <QFileInfo>

class ProvedorDialogosQt : public ProvedorDialogos {
public:
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override;
};

// The type column of Qt's file dialog in Portuguese: "Pasta", "Arquivo XML"... (Qt's pt_BR catalogue
// leaves them in English: "Folder", "xml File").
QString TipoArquivoEmPortugues(const QFileInfo& arquivo);

// A file filter as the system writes it ("Arquivo XML|*.xml") in Qt's form ("Arquivo XML (*.xml)"); empty
// when the text is no filter but a title.
QString FiltroArquivoQt(const QString& texto);
// The Portuguese title of the open-file dialog asked with `texto` (a filter or a title).
QString TituloEscolhaArquivo(const QString& texto);

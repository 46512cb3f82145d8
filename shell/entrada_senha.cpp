#include "shell/entrada_senha.h"

#include "core/dialogos_qt_apoio.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace {

// Qt masks with its own character; the system always showed '*'.
class EstiloAsterisco : public QProxyStyle {
public:
    int styleHint(StyleHint dica, const QStyleOption* opcao, const QWidget* widget,
                  QStyleHintReturn* retorno) const override {
        if (dica == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(dica, opcao, widget, retorno);
    }
};

} // namespace

void PreparaEntradaSenha(QLineEdit* entrada) {
    // One for the whole program: an entry must never outlive its style.
    static EstiloAsterisco* const estilo = new EstiloAsterisco;
    ForcaMaiusculas(entrada);
    entrada->setStyle(estilo);
    entrada->setEchoMode(QLineEdit::Password);
}

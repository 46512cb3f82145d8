#pragma once
// The modal form opener. Lower folders open the screens of higher ones by name; app/ registers the
// factories at start-up. Tests install an interceptor to see which form would open without showing it.
#include <QString>

#include <functional>
#include <memory>

class QDialog;

using FabricaFormulario = std::function<std::unique_ptr<QDialog>()>;

// The form's result in place of exec(). Gets the form after its caption was set.
using InterceptadorFormularios = std::function<int(QDialog& formulario, const QString& nome)>;

// Names are matched ignoring case; registering a name again replaces its factory.
void RegistraFormulario(const QString& nome, FabricaFormulario fabrica);
bool FormularioRegistrado(const QString& nome);

// Sets a screen up for one of its modes (a field, a ticked box) after its caption, before it shows.
using PreparoFormulario = std::function<void(QDialog& formulario)>;

// Installs the interceptor (an empty one shows the forms again); returns the one it replaces.
InterceptadorFormularios InstalaInterceptadorFormularios(InterceptadorFormularios interceptador);

// Creates the form without an owner, sets its caption to `titulo` when the trimmed title is not empty,
// shows it modally and frees it, also when it fails. Returns the dialog's result; -1 and a message when
// the name is not registered or the form could not be created.
int AbreFormModal(const QString& nome, const QString& titulo = {});
// The same, with the screen set up by `prepara` before the interceptor or the user sees it.
int AbreFormModal(const QString& nome, const QString& titulo, const PreparoFormulario& prepara);
// The same with the factory at hand; the interceptor gets the form's object name, or its class name.
int AbreFormModal(const FabricaFormulario& fabrica, const QString& titulo = {});

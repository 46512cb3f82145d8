#include "core/formularios.h"

#include "core/dialogos.h"

#include <QDialog>
#include <QHash>

#include <utility>

namespace {

struct Registro {
    QString nome; // as registered, for the interceptor
    FabricaFormulario fabrica;
};

QHash<QString, Registro>& Fabricas() {
    static QHash<QString, Registro> fabricas;
    return fabricas;
}

InterceptadorFormularios& Interceptador() {
    static InterceptadorFormularios interceptador;
    return interceptador;
}

QString Chave(const QString& nome) {
    return nome.trimmed().toUpper();
}

int Abre(const FabricaFormulario& fabrica, const QString& nome, const QString& titulo,
         const PreparoFormulario& prepara = {}) {
    std::unique_ptr<QDialog> formulario = fabrica ? fabrica() : nullptr;
    if (!formulario) {
        MostraMensagem(nome.isEmpty() ? QStringLiteral("Não foi possível criar a tela.")
                                      : QStringLiteral("Não foi possível criar a tela %1.").arg(nome));
        return -1;
    }
    if (!titulo.trimmed().isEmpty()) formulario->setWindowTitle(titulo);
    if (prepara) prepara(*formulario);
    QString nomeVisto = nome;
    if (nomeVisto.isEmpty()) nomeVisto = formulario->objectName();
    if (nomeVisto.isEmpty()) nomeVisto = QString::fromLatin1(formulario->metaObject()->className());
    if (Interceptador()) return Interceptador()(*formulario, nomeVisto);
    return formulario->exec();
}

} // namespace

void RegistraFormulario(const QString& nome, FabricaFormulario fabrica) {
    Fabricas().insert(Chave(nome), Registro{nome.trimmed(), std::move(fabrica)});
}

bool FormularioRegistrado(const QString& nome) {
    return Fabricas().contains(Chave(nome));
}

InterceptadorFormularios InstalaInterceptadorFormularios(InterceptadorFormularios interceptador) {
    return std::exchange(Interceptador(), std::move(interceptador));
}

int AbreFormModal(const QString& nome, const QString& titulo) {
    return AbreFormModal(nome, titulo, PreparoFormulario{});
}

int AbreFormModal(const QString& nome, const QString& titulo, const PreparoFormulario& prepara) {
    const auto registro = Fabricas().constFind(Chave(nome));
    if (registro == Fabricas().constEnd()) {
        MostraMensagem(QStringLiteral("A tela %1 não está disponível nesta versão do programa.").arg(nome));
        return -1;
    }
    // A copy: the form may register other screens while it is open.
    const Registro copia = registro.value();
    return Abre(copia.fabrica, copia.nome, titulo, prepara);
}

int AbreFormModal(const FabricaFormulario& fabrica, const QString& titulo) {
    return Abre(fabrica, {}, titulo);
}

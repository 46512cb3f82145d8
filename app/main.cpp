#include "app/registro_telas.h"
#include "core/aplicacao_protegida.h"
#include "core/formularios.h"
#include "core/provedor_dialogos_qt.h"
#include "core/traducao_qt.h"
#include "core/varglobal.h"
#include "platform/sinais.h"
#include "platform/sistema.h"
#include "shell/mdmo.h"
#include "stock/dmob_estoque.h"
#include "stock/mdmob.h"

#include <QApplication>

int main(int argc, char** argv) {
    plataforma::IgnoraLimiteTamanhoArquivo();
    plataforma::PreparaTravasFirebird();
    // The monthly run is started by a scheduler, often where there is no display at all.
    if (argc > 1 && qstrcmp(argv[1], "SPEDC") == 0 && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    AplicacaoProtegida app(argc, argv);
    const std::unique_ptr<QTranslator> traducao = TraducaoQt();
    if (traducao) app.installTranslator(traducao.get());
    ParametrosPrograma = app.arguments();
    // The title names the instance marker and the backup file, and captions the main window.
    app.setApplicationName(ParamStr(1).isEmpty() ? QStringLiteral("Zorb") : ParamStr(1));
    InstalaProvedorDialogos(std::make_shared<ProvedorDialogosQt>());
    RegistraTelas();
    // The product search takes reserved quantities off the balances.
    InstalaServicosEstoque();
    // A "kill" or Ctrl+C ends the program as closing its window does, without the closing questions:
    // every window closes (the main one removes the instance marker) and every loop ends.
    plataforma::EncerraComSinais([] {
        PedeFimAplicacao();
        QApplication::closeAllWindows();
        QCoreApplication::exit(SaidaNormal);
    });

    Tdmo modulo;
    dmo = &modulo;
    const ResultadoInicio inicio = modulo.DataModuleCreate();
    if (!inicio.Continua()) return inicio.codigoSaida;
    // A signal during the start-up's dialogs (the company form among them) asked for the end: no main
    // window after it, and the end asked for is a normal one.
    if (!TdmoB::DataModuleCreate()) return FimAplicacaoPedido ? SaidaNormal : SaidaFalha;
    if (FimAplicacaoPedido) return SaidaNormal;

    // The main window runs the event loop until it closes or the end is asked for.
    if (AbreFormModal(QStringLiteral("TfrmPrincipal"), app.applicationName()) < 0) return SaidaFalha;
    return modulo.CodigoSaida;
}

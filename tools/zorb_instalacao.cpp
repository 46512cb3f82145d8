// zorb-instalacao: what the installation scripts need to know exactly as the program knows it.
//   --raiz               prints the data root in force
//   --senha-banco        prints [Banco] Senha of ZORB_INSTALACAO.INI (exit 3 when not set, 4 when the
//                        file can't be read as it is written)
//   --confere-base-nova  checks what zorb-criabase would write from the file into a new database (exit 4,
//                        the cause told, when it would refuse it)
//   --grava-senha-banco  stores the first line of the standard input as [Banco] Senha (file 0600); a file
//                        that can't be read as it is written is left alone, and the cause told
// A password never goes on a command line, where any user's "ps" would show it.
#include "core/fabricante.h"
#include "platform/caminhos.h"
#include "shell/base_nova_instalacao.h"
#include "shell/instalacao.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString opcao = argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTextStream saida(stdout);
    if (opcao == QLatin1String("--raiz")) {
        saida << plataforma::RaizDados() << '\n';
        return 0;
    }
    if (opcao == QLatin1String("--senha-banco")) {
        // A file that can't be read as written gives no password: not "none set", or a new one would be made.
        if (const QString defeito = DefeitoArquivoInstalacao(); !defeito.isEmpty()) {
            std::fputs(qPrintable(QStringLiteral("zorb-instalacao: ZORB_INSTALACAO.INI não pôde ser lido: ") +
                                  defeito + u'\n'),
                       stderr);
            return 4;
        }
        const QString senha = SenhaBancoConfigurada();
        if (senha.isEmpty()) return 3;
        saida << senha << '\n';
        return 0;
    }
    if (opcao == QLatin1String("--confere-base-nova")) {
        InstalacaoBaseNova instalacao;
        QString erro;
        if (LeInstalacaoBaseNova(instalacao, erro)) return 0;
        std::fputs(qPrintable(QStringLiteral("zorb-instalacao: ZORB_INSTALACAO.INI: ") + erro + u'\n'),
                   stderr);
        return 4;
    }
    if (opcao == QLatin1String("--grava-senha-banco")) {
        std::string linha;
        std::getline(std::cin, linha);
        const QString senha = QString::fromStdString(linha);
        if (senha.trimmed().isEmpty() || senha != senha.trimmed()) {
            std::fputs("zorb-instalacao: senha vazia ou com espaços nas pontas.\n", stderr);
            return 2;
        }
        if (const QString causa = GravaSenhaBanco(senha); !causa.isEmpty()) {
            std::fputs(qPrintable(QStringLiteral("zorb-instalacao: não foi possível gravar a senha em "
                                                 "ZORB_INSTALACAO.INI: ") +
                                  causa + u'\n'),
                       stderr);
            return 1;
        }
        return 0;
    }
    std::fputs("uso: zorb-instalacao --raiz | --senha-banco | --confere-base-nova | --grava-senha-banco\n",
               stderr);
    return 2;
}

#pragma once
// What the start-up and the periodic test share about the version stamp KERNEL.K_DH_EXE.
#include <QDate>
#include <QString>

// The stamp as the gateway reads it ("02/04/2024" or "02/04/2024 00:00:00"); invalid when unreadable.
QDate DataDoCarimbo(const QString& carimbo);

// The first letter of a yes/no setting; 'N' when it is empty.
QChar PrimeiraLetraOuN(const QString& valor);

// K_DH_EXE := DataVersao when it is older or empty, without touching the idle clock. A failure is ignored:
// the next database test tries again, and a message every four minutes would help nobody.
void GravaCarimboVersao();

inline const QString MsgAtualizarPrimeiroNoServidor =
    QStringLiteral("Este sistema deve ser atualizado e executado primeiro no servidor.");
inline const QString MsgAtualizadoEmOutraMaquina = QStringLiteral(
    "Atenção, este sistema foi atualizado em alguma máquina da rede, mas não nesse computador.");
// A session whose database passed to a structure newer than its program's: it writes nothing more.
inline const QString MsgEstruturaMaisNovaNaoGrava = QStringLiteral(
    "A estrutura do banco de dados foi atualizada por uma versão mais nova do programa, em outra estação. "
    "Esta estação não grava mais nada no banco de dados: feche o programa e abra-o de novo, para que ele "
    "seja atualizado neste computador.");

#pragma once
// What the whole program shares in memory during one session: the gateway, the company's identity and
// flags, the signed-in user and the user's rights, the server's clock and the reserved quantities.
// Set by the start-up and the logon, read everywhere, main thread only. Each starts zero: empty texts,
// 0, false, null characters, invalid dates.
#include "core/moeda.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class TBdfb;

// Quantities of one material committed by open batches, quotes, notes, reservations and transfers,
// exact: goods sold by weight keep their fractions.
struct TReservado {
    QString MAT_ID;
    Moeda MAT_QUANT;   // committed
    Moeda MAT_QUANT_C; // expected in (purchase quotes and unconfirmed purchase notes)
    Moeda MAT_QUANT_S; // already separated
    Moeda MAT_QUANT_A; // still to be committed
    Moeda MAT_QUANT_R; // in the reservations table
};

constexpr int QuantidadeDireitos = 75;

extern TBdfb* Bdfb; // the session's gateway on the main connection
extern QString UFEmpresa;
extern QString CNPJEmpresa;
extern QString MsgSemEstoque;
extern QChar QuantFracionada;
extern bool EstruturaAtualizada; // this start-up brought the database to a new program version
extern std::vector<TReservado> Reservado;
extern int QtdReservado;
extern QChar EmpresaDoGrupo;
extern bool SimplesNacional;
extern QDate DataInicioMidiaBA;
extern QChar UsaFinanceiro;
extern QDate DataVersao;
extern QChar TipoInstalacao; // 'S' server copy, 'C' client copy
extern int IdUsuario;
extern QString UsuarioAtual;
extern QString TelefoneSuporte;
extern QString MsgSemAcesso;
extern QDateTime DataHoraServidor;                     // the current date and time of every business rule
extern std::array<QChar, QuantidadeDireitos> Direitos; // 'S' granted, 'N' refused; 0 is administrator
extern bool ModoDesenvolvedor;

// The command line as main received it: 0 the program, 1 the title, 2 the structure mode ("N", "LIMPA"
// or any text to force the upkeep), 3 the SQL log.
extern QStringList ParametrosPrograma;
// Parameter n, empty when there is none.
QString ParamStr(int n);

// The structure upkeep's informative messages are shown: developer mode or a second parameter.
bool MensagensInformativas();

// Asks the application to end: the main loop ends as soon as it runs. Tests replace it.
extern std::function<void()> PedeFimAplicacao;
// Set once the end was asked, for a start-up that hasn't reached the main loop yet.
extern bool FimAplicacaoPedido;

// A right of the users screen: the USUARIO column it is read from and its caption.
struct TDireito {
    const char* Coluna;
    const char* Rotulo; // UTF-8
};
// Entry k is right k.
extern const std::array<TDireito, QuantidadeDireitos> TabelaDireitos;

// Right k (0 for the administrators' own actions) is refused only when entry 0 and entry k both hold
// 'N'; before the logon every entry is a null character, so everything passes.
bool TemDireito(int k);
// The same, telling a refused user MsgSemAcesso, or the action's own message.
bool TestaDireito(int k);
bool TestaDireito(int k, const QString& mensagem);

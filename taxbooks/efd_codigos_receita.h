#pragma once
// COD_REC of the EFD's obligations (E116, E250, E316): a revenue code of the company's state's own table,
// which that state checks. BA, SE and SP have theirs here; a company of any other state sets its own in
// the installation file, one key per register:
//
//     [EFD]
//     CodRecE116=<code of the month's own ICMS>
//     CodRecE250=<code of the ICMS substitution>
//     CodRecE316=<code of the interstate sharing>
//
// Without it no code is guessed: the file is refused, telling which key to fill.
#include <QString>

enum class ObrigacaoEfd { IcmsProprio, Substituicao, Partilha };

struct CodigoReceitaEfd {
    QString codigo;
    QString falta; // when `codigo` is empty: why, in words for the user naming the key to fill
};

// The code of `obrigacao` of a company of `ufEmpresa`; `ufDestino` is the state of the E200/E300 group
// (unused for E116).
CodigoReceitaEfd CodigoReceitaEfdDaUf(ObrigacaoEfd obrigacao, const QString& ufEmpresa,
                                      const QString& ufDestino = {});
// The same for the company of CONFIG.
CodigoReceitaEfd CodigoReceitaEfdDaEmpresa(ObrigacaoEfd obrigacao, const QString& ufDestino = {});

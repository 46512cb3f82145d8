#pragma once
// The CFOP rules that other subsystems call on the class.
#include <QString>

class TCfopClass {
public:
    TCfopClass() = delete;

    // The document kind (NOTAS.NOT_TIPO) a CFOP implies; empty when it implies none.
    static QString DefineNot_Tipo(int cfop);
};

#pragma once
// Where NomeComputador (core/servicossistema.h) reads the workstation's name: the host's, unless a test
// stands in a second workstation with a name of its own.
#include <QString>

#include <functional>

extern std::function<QString()> NomeDaEstacao;

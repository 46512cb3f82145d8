#pragma once
// Where this clone's sources and programs are. Only caminhos_teste.cpp is compiled with the paths, so
// every other object compiles alike in each clone of the project and the compiler cache serves it.
#include <QString>

// A file or folder of the sources, by its path from the project's root ("dados/schemas").
QString CaminhoFontes(const QString& relativo);
// The official schema packages the project ships.
QString CaminhoSchemasOficiais();
// A program the build puts in its bin folder ("zorb-criabase").
QString CaminhoPrograma(const QString& nome);
// The library preloaded into the workstations of a race.
QString CaminhoContaChamadas();

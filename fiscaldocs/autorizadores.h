#pragma once
// Which authoriser receives each state's NF-e (model 55) and NFC-e (model 65), and the address of every
// service of every authoriser in both environments, as the authorities publish them (the tables of
// dados/autorizadores, compiled in). The installation file's [NFeEnderecos] overrides an address
// (TUtilNFe::EnderecoServico); nothing here reads it.
#include <QString>

// The authoriser of the state's documents of `modelo` ("SVRS", "MG"…); empty for an unknown state.
QString AutorizadorDoEstado(const QString& uf, int modelo);

// The published address of the authoriser's service (named as the calls name it, "NFeAutorizacao4"), of
// `modelo`, in `ambiente` (1 production, else homologation); empty when the authoriser doesn't offer it.
// The contingency authorisers go by their own names, "SVC-AN" and "SVC-RS"; "AN" is the national one.
QString EnderecoPublicado(const QString& autorizador, int modelo, int ambiente, const QString& servico);

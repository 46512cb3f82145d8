#pragma once
// The two block writers shared by the EFD-layout files: the registration registers of block 0
// (0150 participants, 0190 units, 0200 items and services, 0400 natures, 0450 texts, 0500 accounts),
// built from the collections the document writers filled, and the closing block 9.
#include "taxbooks/efd_linhas.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The collections of one run (each value once, in order of first use; see AdicionaColecao).
struct ColecoesSped {
    ColecaoSped participantes; // P_ID as text
    ColecaoSped itens;         // MAT_ID, "SEMITEM", "ALUGUEL"
    ColecaoSped unidades;      // 0190 lines, written by the registration writer
    ColecaoSped naturezas;     // nature-of-operation texts; the position is COD_NAT
    ColecaoSped textos;        // complementary texts; the position is COD_INF
    ColecaoSped servicos;      // service codes (SPED_0200_SERV)
    ColecaoSped contas;        // COD_CTA (SPED_0500)
};

// Turns every collected value into its register line, in place, and appends the 0190 lines to
// `unidades` (passed empty). `op` is the generator's job: "7" (EFD ICMS/IPI) with `fim` from 2017 on
// adds the CEST field to every 0200. A collected code the registry lacks is reported (message box) and
// the run goes on; the code never reaches the file as a bare value. A unit without a name is described
// by its code and reported in `avisos` (the file's warning list; a message box without one).
void GeraBloco0Cadastros(const QString& op, QStringList& participantes, QStringList& itens,
                         QStringList& unidades, QStringList& naturezas, QStringList& textos,
                         QStringList& servicos, QStringList& contas, QDate fim,
                         QStringList* avisos = nullptr);
void GeraBloco0Cadastros(const QString& op, ColecoesSped& colecoes, QDate fim, QStringList* avisos = nullptr);

// TIPO_ITEM of 0200 (Guia Prático EFD ICMS/IPI, 0200 field 07) of a product's registry kind MAT_TIPOP, each
// by the Guia's definition: 0 raw material 01; 1 goods for resale 00; 2 semi-knocked-down kit 01 (parts
// that make up the product by assembly, not made here); 3 finished product 04; 4 use and consumption 07;
// 5 packaging 02; 6 fixed asset 08; 7 production auxiliary 06 (consumed in the process without becoming
// part of the product); 8 goods lent (comodato) and anything else 99.
QString TipoItemSped(const QString& tipop);

// The city code of the company's PRO_MUNICIPIO in UFEmpresa; empty, after telling "Cidade Inexistente",
// when the name is blank or the city table lacks it.
QString CodigoMunicipioEmpresa(const QString& municipio);

// Appends the accountant's 0100 from CONTADOR; false, after telling the file will not be made, when none
// is registered.
bool LinhaContabilistaSped(QStringList& arquivo);

// Appends block 9 (9001, one 9900 per register code with its count, 9990, 9999) to the complete file.
void GeraBloco9(QStringList& arquivo);

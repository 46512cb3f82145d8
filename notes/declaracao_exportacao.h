#pragma once
// The export declaration of an export note (the exporter's register 1100 of the EFD ICMS/IPI): typed from
// the note screen when the exporter has it, checked, and kept beside the note (NOTAS_EXPORTACAO). Its
// clearance date places it in the month whose file states it. The checks and the writing run without the
// screen.
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

struct DeclaracaoExportacao {
    QString tipo; // IND_DOC: "0" declaração de exportação, "1" simplificada, "2" única (DU-E)
    QString numero;
    QDate data;
    QString numeroRe; // the export register of a "0" only
    QDate dataRe;
    QString conhecimento; // the bill of lading (or air waybill, CRT...)
    QDate dataConhecimento;
    QString tipoConhecimento; // TP_CHC, two digits
    QDate averbacao;          // the clearance that concludes the export
};

// The kinds of transport document of 1100's TP_CHC, "01 - AWB" ..., in the Guia Prático's order.
QStringList TiposConhecimentoEmbarque();
// Why the declaration can't go with a note issued on `emissao`; empty when it can.
QString FalhaDeclaracaoExportacao(const DeclaracaoExportacao& d, QDate emissao);
// The declaration kept for note `not_id`, if any.
std::optional<DeclaracaoExportacao> LeDeclaracaoExportacao(int not_id);
// Keeps `d` for note `not_id` (a confirmed export note), replacing `lida`, the one read before the
// typing (none: a new one). False when refused, told in words (another workstation changed it, a closed
// month, not an export).
bool GravaDeclaracaoExportacao(int not_id, const DeclaracaoExportacao& d,
                               const std::optional<DeclaracaoExportacao>& lida);
// The note screen's item: asks every field of note `not_id`'s declaration, offering what is kept, and
// keeps it; false when given up or refused (told).
bool PedeDeclaracaoExportacao(int not_id);
// The country of 1100 (PAIS, Siscomex's three digits) from the Central Bank's code of the NF-e (cPais: the
// same code with a check digit after it).
QString PaisSiscomex(const QString& codigoBacen);

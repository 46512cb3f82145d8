#pragma once
// A note's XML files: exporting the stored XML (one note, a period, a person, sales, or a data-exchange
// XML built afresh), the access key, storing the XML of a note issued by another party, the number of
// an entered note, and the comparisons of a note's items and total with its XML and its order XML.
#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

// The save dialog of the exports: proposes "xml.xml" for XML files; the chosen path, or empty when
// cancelled. Only its folder is used. Tests replace it.
extern std::function<QString(const QString& proposto)> EscolheArquivoSalvarXML;

// Stores an XML in the note (the list empty: asked with the open dialog). False when nothing was stored.
bool ArmazenaXMLNota(int not_id, QStringList xml);

// True when the note's items and total agree with its XML (or it has none). On a difference: false, and
// the report in `relatorio` with modo 'R', shown with any other modo.
bool ComparaItensXMLNota(int not_id, QString& relatorio, QChar modo);
// The same against the order document the note came from.
bool ComparaItensXMLPedido(int not_id, QString& relatorio, QChar modo);

// The lines of the divergence listing of the confirmed notes dated in the period.
QStringList DivergenciasNotasXML(QDate inicio, QDate fim);

// The folder of a path chosen in the save dialog, with its separator.
QString PastaDoArquivo(const QString& arquivo);

namespace NotaS {
// "Gerar XML de NFe" for the list's current note (0: an empty list).
void GerarXMLdeNFe1Click(int not_id);
// "Visualizar Chave de Acesso NFe"
void VisualizarChavedeAcesso1Click(int not_id);
// "Armazenar XML de NFe (Emissão de Terceiros)"
bool ArmazenarXMLdeNFeEmissodeTerceiros1Click(int not_id);
// "Alterar Número de Nota"; true when the number changed (the list is to be reopened on the note).
bool AlterarNmerodeNota1Click(int not_id);
// "Buscar divergências entre Notas e XMLs"
void BuscardivergnciasentreNotaseXMLs1Click();
} // namespace NotaS

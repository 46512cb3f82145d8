#pragma once
// Printing and mailing a note: the DANFE or NFC-e receipt of an authorised note, the mirror of one not
// issued yet, a run of DANFEs typed as note numbers, the mail of the XML and DANFE to the recipient (or
// a typed address, or the maker's archive mailbox) and the SMTP port of the company.
#include <QString>

#include <functional>

// The maker's mailboxes, from ZORB_INSTALACAO.INI beside the executable:
//
//     [Fabricante]
//     ; the archive copy of every authorised NF-e
//     CaixaArquivoNFe=arquivo@servidor.exemplo
//     ; every mail of the homologation environment goes here instead of to the customer
//     CaixaTesteNFe=teste@servidor.exemplo
QString CaixaArquivoNFe();
QString CaixaTesteNFe();

// The printing of one DANFE of a sequence, and the pause between two of them; tests replace them.
extern std::function<void(int not_id)> ImprimeDanfeDaSequencia;
extern std::function<void(int segundos)> EsperaEntreDanfes;

namespace NotaS {
// "Gerar Danfe" for the list's current note (0: an empty list); `dataSaida`: the check item "Mostrar
// Data Saída no Danfe".
void GerarDanfe1Click(int not_id, bool dataSaida);
// "Gerar Espelho Dessa Nota Fiscal"
void PreverNotaFiscal1Click(int not_id);
// "Imprimir Sequência de Danfes"
void ImprimirSequnciadeDanfes1Click();
// Mails the note's XML and DANFE: to the recipient's registered address, to one asked (`pedeEndereco`)
// or to the maker's archive mailbox (`copiaArquivo`).
void EnviaEmailXML(int not_id, bool pedeEndereco, bool copiaArquivo);
// "Alterar porta Smtp"
void AlterarportaSmtp1Click();
} // namespace NotaS

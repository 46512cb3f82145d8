#pragma once
// The person an order document of the web order system names: registered or found for a new quote, or
// copied as the consumer into the recipient copy of an NFC-e.
#include <QString>

namespace TdmoB {

// The element group of the person for a routine of the web order system.
QString GrupoPessoaWebVesko(int rotina);

// With `not_id` 0: registers or finds the document's person and returns its P_ID. With a note: writes
// the consumer into the note's recipient copy and returns 0. -1 on every refusal, after its message.
int CadastraPessoaXML_vesko(const QString& xml, int rotina, int not_id);

} // namespace TdmoB

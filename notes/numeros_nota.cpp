#include "notes/numeros_nota.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/varglobal.h"
#include "notes/notas_estados.h"

namespace {

qint64 ParteInteira(Moeda valor) {
    return valor.Bruto() / Moeda::Escala;
}

Moeda Inteiro(qint64 n) {
    return Moeda::DeBruto(n * Moeda::Escala);
}

const QString& Gerador(bool nfce) {
    return nfce ? GeradorNumeroNFCe : GeradorNumeroNFe;
}

} // namespace

bool ConfirmaNumeroNota(Moeda& numero, int not_id) {
    TNQuery q("select NOT_SITUACAO,NOT_LAN_EMI,NOT_XML_IMPORTADO,NOT_NUM from NOTAS where NOT_ID=" +
              QString::number(not_id));
    const QString situacao = q.FieldByName("NOT_SITUACAO").AsString().trimmed();
    if (situacao == NotaCodigos::SituacaoNota) {
        MostraMensagem(QStringLiteral("Esta é uma nota já confirmada."));
        return false;
    }
    if (q.FieldByName("NOT_LAN_EMI").AsString().trimmed() != NotaCodigos::Lancada &&
        q.FieldByName("NOT_XML_IMPORTADO").AsString().trimmed() != NotaCodigos::Sim) {
        numero = 0;
        return true;
    }
    // A stored 0 is no number: it would take an own number from the generator.
    const TCampo guardado = q.FieldByName("NOT_NUM");
    if (!guardado.IsNull() && ParteInteira(guardado.AsMoeda()) >= 1) {
        numero = Inteiro(ParteInteira(guardado.AsMoeda()));
        return true;
    }
    Moeda digitado;
    if (!PedeValor(digitado, QStringLiteral("Digite o Número da Nota Fiscal:"),
                   QStringLiteral("Número Inválido"), u'I', 0))
        return false;
    const qint64 n = ParteInteira(digitado);
    if (n < 1 || n > NumeroNotaMaximo) {
        MostraMensagem(QStringLiteral("Número de Nota Fiscal Inválido."));
        return false;
    }
    numero = Inteiro(n);
    return true;
}

QString ProximoNumeroNota(int modelo, int /*serie*/, Moeda numero) {
    if (numero > Moeda(0)) return QString::number(ParteInteira(numero));
    return QStringLiteral("GEN_ID(") + Gerador(modelo == NotaCodigos::NFCe) + QStringLiteral(",1)");
}

int ProximoNumeroGerador(bool nfce) {
    return Bdfb->GetGenerator(Gerador(nfce), false) + 1;
}

void RedefineProximoNumero(bool nfce) {
    if (!TestaDireito(0)) return;
    const QString tipo = nfce ? QStringLiteral("NFC-e") : QStringLiteral("NF-e");
    if (!PerguntaSN(QStringLiteral("Cuidado. Tem certeza que deseja alterar o próximo número de ") + tipo +
                        "?",
                    FocoNao))
        return;
    const int atual = Bdfb->GetGenerator(Gerador(nfce), false);
    Moeda digitado;
    if (!PedeValor(digitado, QStringLiteral("Digite o novo número de ") + tipo + ":",
                   QStringLiteral("Número Inválido."), u'I', static_cast<double>(atual) + 1))
        return;
    const qint64 anterior = ParteInteira(digitado) - 1;
    if (anterior < 0 || anterior > NumeroNotaMaximo - 1) {
        MostraMensagem(QStringLiteral("Número Inválido."));
        return;
    }
    Bdfb->SetGenerator(Gerador(nfce), static_cast<int>(anterior));
}

namespace NotaS {

void Consultarproximonmerodenotafiscal1Click() {
    MostraMensagemNumero(ProximoNumeroGerador(false));
}

void ConsultarprximonmerodeNFCe1Click() {
    MostraMensagemNumero(ProximoNumeroGerador(true));
}

void Redefinirprximonmerodenotafiscal1Click() {
    RedefineProximoNumero(false);
}

void RedefinirprximonmerodeNFe1Click() {
    RedefineProximoNumero(true);
}

} // namespace NotaS

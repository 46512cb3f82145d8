#include "notes/numeros_nota.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "notes/notas_estados.h"

namespace {

qint64 ParteInteira(Moeda valor) {
    return valor.Bruto() / Moeda::Escala;
}

Moeda Inteiro(qint64 n) {
    return Moeda::DeBruto(n * Moeda::Escala);
}

int ModeloDoTipo(bool nfce) {
    return nfce ? NotaCodigos::NFCe : NotaCodigos::NFe;
}

// The configured series of the kind: the one the number items show and set.
int SerieDoTipo(bool nfce) {
    return Bdfb
        ->SelectUmValor(nfce ? QStringLiteral("select first 1 serie_nfc from config")
                             : QStringLiteral("select first 1 serie_nf from config"))
        .trimmed()
        .toInt();
}

// The notes the company issued that hold a number of the model and series, its own authorised XMLs brought
// in among them (the authority holds their numbers as well): the FROM and WHERE of a query.
QString NotasNumeradasSQL(int modelo, int serie) {
    return QStringLiteral("from NOTAS where NOT_LAN_EMI=\"E\" and NOT_SITUACAO<>\"O\" and NOT_NUM>0 and "
                          "NOT_SERIE=") +
           QString::number(serie) +
           (modelo == NotaCodigos::NFe
                ? QStringLiteral(" and trim(coalesce(NOT_MODELO,\"\")) in(\"\",\"55\")")
                : QStringLiteral(" and trim(NOT_MODELO)=") + TextoSQL(QString::number(modelo)));
}

} // namespace

QString RecusaPelaChave(const QString& chave, const DocumentoDaChave& documento,
                        const QString& consequencia) {
    if (!ChaveAcessoBemFormada(chave)) return {};
    const QStringList divergencias = DivergenciasDaChave(chave, documento);
    if (divergencias.isEmpty()) return {};
    return QStringLiteral("Esta nota tem a chave de acesso ") + chave + QStringLiteral(":\r\r") +
           divergencias.join(u'\r') + QStringLiteral("\r\r") + consequencia;
}

QString RecusaNumeroPelaChave(const QString& chave, qint64 numero, const QString& consequencia) {
    DocumentoDaChave documento = DocumentoDaPropriaChave(chave);
    documento.numero = QString::number(numero);
    return RecusaPelaChave(chave, documento, consequencia);
}

bool ConfirmaNumeroNota(Moeda& numero, int not_id) {
    TNQuery q(
        "select NOT_SITUACAO,NOT_LAN_EMI,NOT_XML_IMPORTADO,NOT_NUM,NOT_CHAVE_NFE from NOTAS where NOT_ID=" +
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
    if (const QString recusa = RecusaNumeroPelaChave(
            q.FieldByName("NOT_CHAVE_NFE").AsString().trimmed(), n,
            QStringLiteral("O número digitado não é o da chave. A nota não foi confirmada."));
        !recusa.isEmpty()) {
        MostraMensagem(recusa);
        return false;
    }
    numero = Inteiro(n);
    return true;
}

QString ProximoNumeroNota(int modelo, int serie, Moeda numero) {
    if (numero > Moeda(0)) return QString::number(ParteInteira(numero));
    return QStringLiteral("(SELECT NUMERO FROM PROXIMO_NUMERO_NOTA(") + QString::number(modelo) + u',' +
           QString::number(serie) + QStringLiteral("))");
}

qint64 UltimoNumeroNota(int modelo, int serie) {
    return Bdfb
        ->SelectUmValor(QStringLiteral("select NNU_ULTIMO from NOTAS_NUMERACAO where NNU_ID=") +
                        QString::number(modelo * 1000 + serie))
        .toLongLong();
}

int ProximoNumeroGerador(bool nfce) {
    return static_cast<int>(UltimoNumeroNota(ModeloDoTipo(nfce), SerieDoTipo(nfce)) + 1);
}

void RedefineProximoNumero(bool nfce) {
    if (!TestaDireito(0)) return;
    const QString tipo = nfce ? QStringLiteral("NFC-e") : QStringLiteral("NF-e");
    if (!PerguntaSN(QStringLiteral("Cuidado. Tem certeza que deseja alterar o próximo número de ") + tipo +
                        "?",
                    FocoNao))
        return;
    const int modelo = ModeloDoTipo(nfce), serie = SerieDoTipo(nfce);
    const qint64 atual = UltimoNumeroNota(modelo, serie);
    Moeda digitado;
    if (!PedeValor(digitado, QStringLiteral("Digite o novo número de ") + tipo + ":",
                   QStringLiteral("Número Inválido."), u'I', static_cast<double>(atual) + 1))
        return;
    const qint64 anterior = ParteInteira(digitado) - 1;
    if (anterior < 0 || anterior > NumeroNotaMaximo - 1) {
        MostraMensagem(QStringLiteral("Número Inválido."));
        return;
    }
    const QString chave = QString::number(modelo * 1000 + serie);
    const QString notas = NotasNumeradasSQL(modelo, serie);
    // No note of the company's holds the typed number or a later one, as the write finds it: a note
    // numbered meanwhile wrote the counter's row, so this write meets it and starts again after it.
    const QString livre = QStringLiteral(" and not exists(select 1 ") + notas +
                          QStringLiteral(" and cast(NOT_NUM as bigint)>") + QString::number(anterior) + u')';
    // The counter as the question showed it: another workstation's change of it meanwhile stands.
    const QString comoLido = QStringLiteral("coalesce(NNU_ULTIMO,0)=") + QString::number(atual);
    EmTransacaoRepetindo([&](TransacaoBanco& t) {
        int linhas =
            t.Executa(QStringLiteral("update NOTAS_NUMERACAO set NNU_ULTIMO=") + QString::number(anterior) +
                      QStringLiteral(" where NNU_ID=") + chave + QStringLiteral(" and ") + comoLido + livre);
        if (linhas == 0) {
            const QString contador =
                QStringLiteral("select count(*) from NOTAS_NUMERACAO where NNU_ID=") + chave;
            if (Bdfb->SelectUmValor(contador).trimmed() == QLatin1String("0"))
                linhas = t.Executa(
                    QStringLiteral(
                        "insert into NOTAS_NUMERACAO(NNU_ID,NNU_MODELO,NNU_SERIE,NNU_ULTIMO)select ") +
                    chave + u',' + QString::number(modelo) + u',' + QString::number(serie) + u',' +
                    QString::number(anterior) + QStringLiteral(" from RDB$DATABASE where 1=1") + livre);
            else if (Bdfb->SelectUmValor(contador + QStringLiteral(" and ") + comoLido).trimmed() ==
                     QLatin1String("0"))
                t.Recusa(QStringLiteral("O próximo número de ") + tipo +
                         QStringLiteral(" foi alterado em outra estação. Nada foi gravado."));
        }
        if (linhas > 0) return;
        const QString maior =
            Bdfb->SelectUmValor(QStringLiteral("select cast(max(NOT_NUM)as bigint)") + notas).trimmed();
        t.Recusa(QStringLiteral("O número digitado já foi usado: a maior nota do modelo ") +
                 QString::number(modelo) + QStringLiteral(" série ") + QString::number(serie) +
                 QStringLiteral(" tem o número ") + maior + QStringLiteral(". Digite um número maior que ") +
                 maior + u'.');
    });
}

QStringList NumerosSemNota(int modelo, int serie) {
    const QString notas = NotasNumeradasSQL(modelo, serie);
    QStringList de, ate;
    // The notes and the counter in one snapshot: a confirmation committed between two reads would show its
    // number as skipped.
    const LeiturasJuntas leituras;
    // Between two numbers held by notes, and after the last one up to the counter.
    Bdfb->Consulta_Em_StringList(
        QStringLiteral(
            "select n+1,proximo-1 from(select cast(NOT_NUM as bigint)n,lead(cast(NOT_NUM as bigint))"
            "over(order by NOT_NUM)proximo ") +
            notas + QStringLiteral(")where proximo>n+1 order by 1"),
        &de, &ate);
    const qint64 maior =
        Bdfb->SelectUmValor(QStringLiteral("select cast(max(NOT_NUM)as bigint)") + notas).toLongLong();
    const qint64 ultimo = UltimoNumeroNota(modelo, serie);
    if (maior > 0 && ultimo > maior) {
        de << QString::number(maior + 1);
        ate << QString::number(ultimo);
    }
    QStringList faixas;
    for (qsizetype i = 0; i < de.size(); ++i)
        faixas << (de[i] == ate[i] ? de[i] : de[i] + u'-' + ate[i]);
    return faixas;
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

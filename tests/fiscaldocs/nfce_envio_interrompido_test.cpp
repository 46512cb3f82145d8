// An NFC-e whose first send stopped with its program (killed, the machine off) is not stranded: the claim
// of a sender no longer connected comes back in the pending list, the authority is asked by the key before
// anything is issued again, and the note ends authorised with its receipt, under the same number.
#include "fiscaldocs/transmissao.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "fiscaldocs/danfe.h"
#include "fiscaldocs/modnota.h"
#include "tests/fiscaldocs/nfce_apoio.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/fiscaldocs/sefaz_local.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"
#include "tests/support/dialogos_roteiro.h"

#include <QElapsedTimer>
#include <QThread>

#include <iostream>
#include <memory>

namespace {

using namespace RespostaSefaz;

const QByteArray Ns = "http://www.portalfiscal.inf.br/nfe";
const QString Homologacao = QStringLiteral("Ambiente de homologação");
const QString SemImpressoraNFCe =
    QStringLiteral("Nenhuma impressora instalada: o DANFE da NFC-e não foi impresso.");

int Status(int not_id) {
    return ValorTeste(QStringLiteral("select NOT_STATUS_XML from NOTAS where NOT_ID=%1").arg(not_id)).toInt();
}

QString Coluna(int not_id, const char* coluna) {
    return ValorTeste(
               QStringLiteral("select %1 from NOTAS where NOT_ID=%2").arg(QLatin1String(coluna)).arg(not_id))
        .toString()
        .trimmed();
}

// The workstation that sends: the company's session, its certificate and security code, a machine
// without printers, and its own local authority that authorises what it is sent.
const bool envia = RegistraAcaoEstacao("envia_nfce", [](int, const QString& pedido) {
    static std::unique_ptr<SefazLocal> sefaz;
    static ListaImpressoras impressoras;
    if (!sefaz) {
        InstalaCertificadoEmpresaTeste();
        ConfiguraInstalacao(QStringLiteral("NFCeCSC/12345678_2_Token"), TokenTeste);
        DataVersao = QDate(2024, 3, 1);
        SimplesNacional = false;
        ModoDesenvolvedor = false;
        impressoras = InstalaListaImpressoras([] { return QStringList{}; });
        sefaz = std::make_unique<SefazLocal>();
        sefaz->Responde("NFeAutorizacao4", Sincrono(100, "Autorizado o uso da NF-e"));
    }
    DialogosEstacao().Mensagens();
    const int id = pedido.section(u' ', 0, 0).toInt();
    ArmaMorte();
    const bool autorizada = TModNotaTransmissao::NFE3(id);
    return QString::number(ChamadasDesdeArmar()) + u'|' + (autorizada ? "autorizada" : "recusada") + u'|' +
           DialogosEstacao().Mensagens().join(u'|');
});

class NFCeEnvioInterrompido : public NFCeTeste {
protected:
    void SetUp() override {
        NFCeTeste::SetUp();
        ExecutaTeste("delete from NOTAS_WS_LOG");
        SalvaTextoArquivo(ArquivoCertificadoEmpresa(), QStringLiteral("empresa"));
        ExecutaTeste("insert into CLIENTE(P_ID,P_NOME)values(7,'CLIENTE')");
        sefaz_ = std::make_unique<SefazLocal>();
        sefaz_->Responde("NFeAutorizacao4", Sincrono(100, "Autorizado o uso da NF-e"));
    }

    SefazLocal& sefaz() { return *sefaz_; }

    // A confirmed NFC-e (status 1), number `numero`.
    static void VendaNFCe(int not_id, qint64 numero) {
        Venda(not_id, numero, QStringLiteral("NOT_STATUS_XML,NOT_SITUACAO"), QStringLiteral("1,'N'"));
        ExecutaTeste(
            QStringLiteral("insert into NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG)values(%1,%1,1,1254.5)")
                .arg(not_id));
    }

    // The authority asked by the key: authorised with the document the note kept (its digest), or not
    // received.
    void ConsultaResponde(int not_id, bool autorizada) {
        if (!autorizada) {
            sefaz().Responde("NFeConsultaProtocolo4",
                             SituacaoNota(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ"));
            return;
        }
        const QString xml = XmlGuardado(not_id);
        QByteArray resposta = SituacaoNota(100, "Autorizado o uso da NF-e");
        resposta.replace(
            "{DIGEST}",
            TextoEntre(xml, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>")).toLatin1());
        sefaz().Responde("NFeConsultaProtocolo4", resposta);
    }

    // From the pending list, as the counter's clerk does: asked by its key when it has its XML (the
    // authority answering `autorizadaLa`), sent when it has none or was not received; authorised, with its
    // receipt, under its number. `onde` names the case.
    void RetomaPelaListaDePendentes(int not_id, bool autorizadaLa, const std::string& onde) {
        SCOPED_TRACE(onde);
        const QString numero = Coluna(not_id, "NOT_NUM");
        ASSERT_TRUE(TModNotaTransmissao::NFCesPendentes().contains(not_id))
            << "status " << Status(not_id) << ": fora da lista de pendentes";
        const bool temXml = !XmlGuardado(not_id).isEmpty();
        const QString guardado = XmlGuardado(not_id);
        if (temXml) ConsultaResponde(not_id, autorizadaLa);
        const size_t consultas = sefaz().Mensagens("NFeConsultaProtocolo4").size();
        const size_t envios = sefaz().Mensagens("NFeAutorizacao4").size();
        const bool emiteDeNovo = !temXml || !autorizadaLa;
        Roteiro().Limpa();
        if (emiteDeNovo) Roteiro().EsperaMensagem(Homologacao);
        Roteiro().EsperaMensagem(SemImpressoraNFCe);
        EXPECT_TRUE(TModNotaTransmissao::TransmiteNfcePendente(not_id));
        EXPECT_FALSE(Roteiro().Pendentes());
        // the key first, whenever a document may have left
        EXPECT_EQ(sefaz().Mensagens("NFeConsultaProtocolo4").size(), consultas + (temXml ? 1 : 0));
        if (temXml)
            EXPECT_TRUE(
                sefaz()
                    .Mensagens("NFeConsultaProtocolo4")
                    .back()
                    .contains(QStringLiteral("<chNFe>") +
                              TextoEntre(guardado, QStringLiteral("Id=\"NFe"), QStringLiteral("\""))));
        EXPECT_EQ(sefaz().Mensagens("NFeAutorizacao4").size(), envios + (emiteDeNovo ? 1 : 0));
        EXPECT_EQ(Status(not_id), 3);
        EXPECT_EQ(Coluna(not_id, "NOT_PROTOCOLO_NFE"), QStringLiteral("129240000000123"));
        EXPECT_EQ(Coluna(not_id, "NOT_NUM"), numero);
        EXPECT_TRUE(XmlGuardado(not_id).startsWith(QStringLiteral("<nfeProc")) ||
                    XmlGuardado(not_id).contains(QStringLiteral("<nfeProc")));
        if (temXml && autorizadaLa)
            // the document that left is the one authorised
            EXPECT_TRUE(XmlGuardado(not_id).contains(
                TextoEntre(guardado, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>"))));
        EXPECT_FALSE(TModNotaTransmissao::NFCesPendentes().contains(not_id));
    }

private:
    std::unique_ptr<SefazLocal> sefaz_;
};

// A claim left by a program that ended (its connection no longer on the server, or none written) is
// offered again in the pending list, with or without the XML it kept; a claim of a live sender is not.
TEST_F(NFCeEnvioInterrompido, EnvioAbandonadoVoltaNaListaDePendentes) {
    const struct {
        const char* caso;
        bool comXml;
        bool autorizadaLa;
    } casos[] = {
        {"sem XML: nunca saiu", false, false},
        {"com XML, autorizada na SEFAZ", true, true},
        {"com XML, não recebida na SEFAZ", true, false},
    };
    int nota = 810;
    for (const auto& c : casos) {
        ++nota;
        VendaNFCe(nota, nota);
        if (c.comXml) Assina(nota);
        // as the dead sender left it: claimed, dated, its connection gone
        ExecutaTeste(QStringLiteral("update NOTAS set NOT_STATUS_XML=4,NOT_CONEXAO=999999999 where NOT_ID=%1")
                         .arg(nota));
        RetomaPelaListaDePendentes(nota, c.autorizadaLa, c.caso);
    }
    // a live sender's claim (this connection's own) is neither offered nor taken
    VendaNFCe(820, 820);
    ExecutaTeste("update NOTAS set NOT_STATUS_XML=4,NOT_CONEXAO=current_connection where NOT_ID=820");
    EXPECT_FALSE(TModNotaTransmissao::NFCesPendentes().contains(820));
    ExecutaTeste("update NOTAS set NOT_STATUS_XML=3 where NOT_ID=820");
}

// A workstation killed at each client call of an NFC-e's first send: whatever it left (still confirmed,
// claimed with or without its XML, authorised), nothing is stranded; another workstation takes it from
// the pending list, asking the authority by the key first.
TEST_F(NFCeEnvioInterrompido, OutraEstacaoRetomaOEnvioDeUmaMortaNoMeio) {
    int chamadas = 0;
    {
        CorridaEstacoes contagem(QStringLiteral("envia_nfce"), 1);
        if (!contagem.Pronta()) GTEST_SKIP() << contagem.Motivo().toStdString();
        VendaNFCe(900, 900);
        const QString r = contagem.Rodada({QStringLiteral("900")})[0];
        ASSERT_EQ(Status(900), 3) << r.toStdString();
        chamadas = r.section(u'|', 0, 0).toInt();
    }
    ASSERT_GT(chamadas, 3);
    int id = 901, feitas = 0, mortas = 0, comXml = 0, semXml = 0;
    const PrazoRodadas prazo(PrazoCorridaMs + PrazoCorridaMs / 2);
    for (const int k : OrdemEspalhada(chamadas)) {
        if (!prazo.Continua(feitas)) break;
        ++feitas;
        const std::string onde = "chamada " + std::to_string(k);
        VendaNFCe(id, id);
        {
            CorridaEstacoes corrida(QStringLiteral("envia_nfce"), 1, {CorridaEstacoes::MorteNaChamada(k)});
            ASSERT_TRUE(corrida.Pronta()) << corrida.Motivo().toStdString();
            mortas += corrida.Rodada({QString::number(id)})[0] == QLatin1String("morta");
        }
        const int status = Status(id);
        EXPECT_TRUE(status == 1 || status == 3 || status == 4) << onde << ": status " << status;
        if (status != 3) {
            // the server lets the dead connection go once its socket is closed
            const QVariant conexao =
                ValorTeste(QStringLiteral("select NOT_CONEXAO from NOTAS where NOT_ID=%1").arg(id));
            QElapsedTimer espera;
            espera.start();
            while (!conexao.isNull() &&
                   ValorTeste("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID=" +
                              conexao.toString())
                           .toInt() > 0 &&
                   espera.elapsed() < 10000)
                QThread::msleep(50);
            const bool temXml = !XmlGuardado(id).isEmpty();
            (temXml ? comXml : semXml)++;
            // alternately authorised there (the send had left) and not received
            RetomaPelaListaDePendentes(id, k % 2 == 1, onde);
        }
        ++id;
    }
    std::cout << "morte no envio da NFC-e: " << feitas << " de " << chamadas << " chamadas, " << mortas
              << " estações mortas, " << comXml << " retomadas com XML, " << semXml << " sem XML\n";
    ConfereRodadas(feitas, chamadas, "morte no envio da NFC-e");
    EXPECT_EQ(mortas, feitas);
}

} // namespace

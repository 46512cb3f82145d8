// A note whose send got no answer may be authorised at the authority under the date and key it was sent
// with: re-dating it asks the authority by that key first, and a send again that meets its number under
// another key (rejection 539) takes the authorised key, XML, protocol and date.
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "notes/correcoes_nota.h"
#include "notes/frmdestinatario.h"
#include "notes/frmnotas_itens.h"
#include "tests/notes/ciclo_nota_apoio.h"
#include "tests/notes/formularios_valores.h"

#include <QFile>
#include <QRegularExpression>

namespace {

using namespace RespostaSefaz;

class ReenvioNota : public CicloNota {
protected:
    // A quote confirmed and sent from the screen, nobody answering: status 1, its signed XML kept.
    void EnviadaSemResposta(TfrmNotaS& f, int id) {
        Orcamento(id);
        FechaEditor(id);
        sefaz().Responde("NFeAutorizacao4", {});
        Roteiro().RespondeSN(true, PerguntaTransmissao);
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        Roteiro().EsperaMensagem(QStringLiteral("Não foi possível transmitir a nota."));
        f.ConfirmaNota(id, false);
        ASSERT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        ASSERT_EQ(Campo(id, "not_situacao"), "N");
        ASSERT_EQ(Campo(id, "not_status_xml"), "1");
    }
    // The key, digest and issue time of the last note the authority was sent.
    struct Enviada {
        QString chave, digest, dhEmi;
    };
    Enviada UltimaEnviada() {
        const QString m = sefaz().Mensagens("NFeAutorizacao4").back();
        return {QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(m).captured(1),
                TextoEntre(m, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>")),
                TextoEntre(m, QStringLiteral("<dhEmi>"), QStringLiteral("</dhEmi>"))};
    }
    // Its date moved back two months, as an older version let it, its key's month with it.
    static void RedatadaPorVersaoAntiga(int id) {
        AlteraNota(id, "not_dh=dateadd(-2 month to not_dh),not_dh_emi=dateadd(-2 month to not_dh_emi)");
    }
    // The query of a key answered authorised, for the document `e` that was sent under it.
    void ConsultaAutorizada(const Enviada& e) {
        QByteArray consulta = SituacaoNota(100, "Autorizado o uso da NF-e");
        consulta.replace("{DIGEST}", e.digest.toLatin1());
        sefaz().Responde("NFeConsultaProtocolo4", consulta);
    }
    static QDateTime DataDaNota(int id) {
        return ValorTeste(QStringLiteral("select not_dh from notas where not_id=%1").arg(id)).toDateTime();
    }
};

// Re-dating a note sent without an answer first asks the authority for the key it was sent with: while
// the authority can't tell, the date stays; authorised there, the note takes its protocol and keeps its
// date, also when the XML kept on the note is no longer the one sent but the send left its signed note
// aside; not there, the date may change.
TEST_F(ReenvioNota, RedatarEnviadaSemRespostaConsultaAntes) {
    const struct {
        const char* caso;
        QByteArray consulta; // empty: no answer
        const char* recusa;  // null: re-dated
        const char* status;
        bool xmlDaNotaOutro = false; // the note's XML rewritten since the send
    } casos[] = {
        {"consulta sem resposta", {}, "não se sabe se ela a autorizou", "1"},
        {"autorizada com o XML enviado", SituacaoNota(100, "Autorizado o uso da NF-e"),
         "Esta nota foi autorizada pela SEFAZ: a sua data não pode ser alterada", "3"},
        {"autorizada com o XML deixado pelo envio", SituacaoNota(100, "Autorizado o uso da NF-e"),
         "Esta nota foi autorizada pela SEFAZ: a sua data não pode ser alterada", "3", true},
        {"não consta na SEFAZ", SituacaoNota(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ"),
         nullptr, "1"},
    };
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    int id = 7990;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EnviadaSemResposta(f, ++id);
        const Enviada primeira = UltimaEnviada();
        if (c.xmlDaNotaOutro) AlteraNota(id, "not_xml=replace(not_xml,'<DigestValue>','<DigestValue>A')");
        const QDateTime antes = DataDaNota(id);
        const QDateTime nova = antes.addSecs(-3600);
        const size_t consultas = sefaz().Mensagens("NFeConsultaProtocolo4").size();
        sefaz().Responde("NFeConsultaProtocolo4", c.consulta);
        if (c.recusa) {
            Roteiro().EsperaMensagem(QString::fromUtf8(c.recusa));
        } else {
            Roteiro().RespondeSN(true, "alterar a data da nota");
            RespostaDialogo r;
            r.confirmado = true;
            r.data1 = nova;
            Roteiro().Responde(TipoDialogo::PedeDataHora, r);
        }
        EXPECT_EQ(NotaS::AlterarDatadeNotaLanada1Click(id).has_value(), c.recusa == nullptr);
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        // asked once, for the key of the document sent
        ASSERT_EQ(sefaz().Mensagens("NFeConsultaProtocolo4").size(), consultas + 1);
        EXPECT_TRUE(sefaz().Mensagens("NFeConsultaProtocolo4").back().contains(primeira.chave));
        EXPECT_EQ(Campo(id, "not_status_xml"), c.status);
        EXPECT_EQ(DataDaNota(id), c.recusa ? antes : nova);
        if (QLatin1String(c.status) == QLatin1String("3")) {
            EXPECT_EQ(Campo(id, "not_protocolo_nfe"), "129240000000123");
            EXPECT_EQ(Campo(id, "not_chave_nfe"), primeira.chave);
            XmlAutorizadoValido(id);
        }
    }
}

// The recipient of a note sent without an answer is corrected from the registry only once the authority,
// asked for the key it was sent with, has no such note; while it can't tell, the copy is only shown.
TEST_F(ReenvioNota, DestinatarioDeEnviadaSemRespostaSoDepoisDaConsulta) {
    const struct {
        const char* caso;
        QByteArray consulta; // empty: no answer
        QChar tipo;          // '2' corrected from the registry, '1' only shown
    } casos[] = {
        {"consulta sem resposta", {}, u'1'},
        {"não consta na SEFAZ", SituacaoNota(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ"),
         u'2'},
    };
    RegistraFormulario(QStringLiteral("TfrmNotas_Dest"), [] { return std::make_unique<TfrmNotas_Dest>(); });
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    int id = 7996;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EnviadaSemResposta(f, ++id);
        const size_t consultas = sefaz().Mensagens("NFeConsultaProtocolo4").size();
        sefaz().Responde("NFeConsultaProtocolo4", c.consulta);
        if (c.tipo == u'1') Roteiro().EsperaMensagem(QStringLiteral("O destinatário não pode ser corrigido"));
        FormulariosRoteiro formularios;
        QChar aberto;
        formularios.Espera([&aberto](QDialog& d) {
            if (auto* destinatario = qobject_cast<TfrmNotas_Dest*>(&d)) aberto = destinatario->tipo;
            return int(QDialog::Rejected);
        });
        TfrmNotaS_Itens editor;
        editor.ModoConsulta();
        editor.PreparaDaNota(id);
        editor.FormActivate();
        editor.cmdDestinatarioClick();
        EXPECT_EQ(aberto, c.tipo);
        EXPECT_EQ(sefaz().Mensagens("NFeConsultaProtocolo4").size(), consultas + 1);
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(Campo(id, "not_status_xml"), "1");
    }
}

// "Verifica Status NFe" on a note sent without an answer whose date moved since (as an older version let
// it), or whose kept XML is no longer the one sent, asks for the key it was sent with, and, authorised
// there, the note takes that key, its protocol, the signed note the send left aside and the date the
// authority holds.
TEST_F(ReenvioNota, ConsultaDeStatusPelaChaveDoEnvio) {
    const struct {
        const char* caso;
        bool redatada, xmlDaNotaOutro;
    } casos[] = {
        {"data mudada por versão antiga", true, false},
        {"XML da nota reescrito depois do envio", false, true},
    };
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    int id = 7997;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EnviadaSemResposta(f, ++id);
        const Enviada primeira = UltimaEnviada();
        if (c.redatada) {
            RedatadaPorVersaoAntiga(id);
            ASSERT_NE(Chave(id), primeira.chave);
        }
        if (c.xmlDaNotaOutro) AlteraNota(id, "not_xml=replace(not_xml,'<DigestValue>','<DigestValue>A')");
        ConsultaAutorizada(primeira);
        Roteiro().EsperaMensagem(QStringLiteral("Protocolo salvo."));
        QString mensagem;
        EXPECT_EQ(TModNotaTransmissao::ConsultaStatusNF(id, mensagem, false), 100);
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_TRUE(sefaz().Mensagens("NFeConsultaProtocolo4").back().contains(primeira.chave));
        EXPECT_EQ(Campo(id, "not_status_xml"), "3");
        EXPECT_EQ(Campo(id, "not_chave_nfe"), primeira.chave);
        EXPECT_EQ(DataDaNota(id), HoraDaEmpresaDoTexto(primeira.dhEmi));
        const QString xml = XmlAutorizadoValido(id);
        EXPECT_TRUE(xml.contains(QStringLiteral("Id=\"NFe") + primeira.chave));
        EXPECT_TRUE(xml.contains(QStringLiteral("<DigestValue>") + primeira.digest));
    }
}

// A send again after the note's date moved (as an older version let it) meets the number authorised under
// the first send's key (rejection 539 naming it, MOC 7.0): that key is asked for and, authorised, becomes
// the note's with its protocol and the date the authority holds; with the signed note of the first send
// kept here, its authorised XML too; without it, the person is told to store it, and the refused send's XML
// is not left to pass for it.
TEST_F(ReenvioNota, ReenvioComOutraChaveTomaAAutorizada) {
    const struct {
        const char* caso;
        bool primeiroGuardado;
        const char* mensagem;
    } casos[] = {
        {"o primeiro envio guardado", true,
         "A nota fica autorizada com essa chave, com a data e o XML que a SEFAZ "
         "autorizou."},
        {"sem o primeiro envio", false,
         "O XML assinado que a SEFAZ autorizou não foi encontrado neste computador."},
    };
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    int id = 7993;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EnviadaSemResposta(f, ++id);
        const Enviada primeira = UltimaEnviada();
        if (!c.primeiroGuardado)
            ASSERT_TRUE(QFile::remove(
                plataforma::MapeiaCaminho(PastaSemResposta() + primeira.chave + QStringLiteral("-nfe.xml"))));
        RedatadaPorVersaoAntiga(id);

        sefaz().Responde(
            "NFeAutorizacao4",
            Sincrono(539, "Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso [chNFe:" +
                              primeira.chave.toLatin1() + "][nRec:291000012345678]"));
        ConsultaAutorizada(primeira);
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        Roteiro().EsperaMensagem(
            QStringLiteral("A SEFAZ já tem esta nota (o mesmo número e série) autorizada com "
                           "outra chave de acesso, de um envio anterior:\r\r") +
            primeira.chave + QStringLiteral("\rProtocolo 129240000000123\r\r") +
            QString::fromUtf8(c.mensagem));
        EXPECT_EQ(TModNotaTransmissao::NFE3(id), c.primeiroGuardado);
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_NE(UltimaEnviada().chave, primeira.chave);
        EXPECT_TRUE(sefaz().Mensagens("NFeConsultaProtocolo4").back().contains(primeira.chave));

        // authorised, under the first key, with the protocol and the date the authority holds
        EXPECT_EQ(Campo(id, "not_status_xml"), "3");
        EXPECT_EQ(Campo(id, "not_chave_nfe"), primeira.chave);
        EXPECT_EQ(Chave(id), primeira.chave);
        EXPECT_EQ(Campo(id, "not_protocolo_nfe"), "129240000000123");
        if (c.primeiroGuardado) {
            EXPECT_EQ(DataDaNota(id), HoraDaEmpresaDoTexto(primeira.dhEmi));
            const QString xml = XmlAutorizadoValido(id);
            EXPECT_TRUE(xml.contains(QStringLiteral("Id=\"NFe") + primeira.chave))
                << xml.left(300).toStdString();
            EXPECT_TRUE(xml.contains(QStringLiteral("<DigestValue>") + primeira.digest));
        } else {
            EXPECT_TRUE(Nulo(QStringLiteral("select not_xml from notas where not_id=%1").arg(id)));
        }
    }
}

} // namespace

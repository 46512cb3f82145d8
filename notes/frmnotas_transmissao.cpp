// The note screen's side of transmission: send, wait, fetch and what follows an authorisation, the
// repairs of a note whose result is in doubt, the offline NFC-e sending, the SVC switch of a quote and
// the removal of the remembered certificate. Talking to the authority is the library's (fiscaldocs).
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documento_xml.h"
#include "core/formularios.h"
#include "core/reivindica_registro.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "fiscaldocs/eventos_nota.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/transmissao.h"
#include "notes/cancelamento_nota.h"
#include "notes/frmnotas.h"
#include "notes/frmreferencias.h"
#include "notes/frmreferencias_regras.h"
#include "notes/impressao_nota.h"
#include "notes/notas_estados.h"
#include "notes/saida_pais_nota.h"
#include "notes/webvesko_retorno.h"
#include "platform/caminhos.h"
#include "shell/autorizacao_administrador.h"
#include "shell/instalacao.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/cfop.h"
#include "taxrules/isencao_regras.h"

#include <QCheckBox>
#include <QFile>
#include <QSqlRecord>

#include <map>

int EsperaAposEnvioMs = 2000;

namespace {

constexpr int DireitoTransmitir = 30; // USU_IMPRI_NF

QString Id(int id) {
    return QString::number(id);
}

void EsperaEnvio() {
    if (EsperaAposEnvioMs > 0) Espera(Moeda::DeDouble(EsperaAposEnvioMs / 1000.0));
}

struct NotaTela {
    QString situacao, lanEmi, dhC, modelo, xmlImportado, es, uf, localExporta;
    std::optional<int> status;
    bool achou = false;
};

NotaTela LeNotaTela(int not_id) {
    NotaTela n;
    TNQuery q(QStringLiteral("select not_situacao,not_lan_emi,not_dh_c,not_status_xml,not_modelo,"
                             "not_xml_importado,not_es,not_uf,not_loc_exporta from notas where not_id=") +
              Id(not_id));
    if (q.Eof()) return n;
    n.achou = true;
    const auto t = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsString().trimmed(); };
    n.situacao = t("NOT_SITUACAO");
    n.lanEmi = t("NOT_LAN_EMI");
    n.dhC = t("NOT_DH_C");
    n.modelo = t("NOT_MODELO");
    n.xmlImportado = t("NOT_XML_IMPORTADO");
    n.es = t("NOT_ES");
    n.uf = t("NOT_UF");
    n.localExporta = t("NOT_LOC_EXPORTA");
    bool ok = false;
    const int s = t("NOT_STATUS_XML").toInt(&ok);
    if (ok) n.status = s;
    return n;
}

// A quote sent to (or taken from) the SVC environment as it was checked: an entry being entered or a
// cancelled one is never written.
const QString OrcamentoComoLido =
    QStringLiteral(" and not_dh_c is null and coalesce(not_lan_emi,\"\")<>\"L\"");
const QString MsgOrcamentoMudou =
    QStringLiteral("O orçamento foi alterado em outra estação. Nada foi alterado.");

// The refusals common to the send and the fetch; true when one was shown.
bool RecusaEnvio(const NotaTela& n, const QString& orcamento) {
    if (n.situacao == NotaCodigos::SituacaoOrcamento) {
        MostraMensagem(orcamento);
        return true;
    }
    if (n.lanEmi == NotaCodigos::Lancada) {
        MostraMensagem(
            QStringLiteral("Este registro é uma Nota de Entrada que foi lançada no sistema e não pode "
                           "ser transmitido como NFe."));
        return true;
    }
    if (!n.dhC.isEmpty()) {
        MostraMensagem(
            QStringLiteral("Este registro é uma Nota Fiscal cancelada e não pode ser transmitido como NFe."));
        return true;
    }
    return false;
}

// What marking a note denied did: whether it was written, the accounts already paid that stopped it, and
// what was undone, in words.
struct DenegadaMarcada {
    bool gravada = false;
    QStringList pagas, feito;
};

// Marks the note denied, as it was read (status `status`, not a supplier's note), and undoes what its
// confirmation did (stock, serial numbers, accounts), all in one transaction; a cancelled note's were undone
// by its cancellation, and a quote has none. An account already paid stops it: the payment is the user's to
// reverse first. A closed month reopened by `periodo` has its figures redone in that transaction.
DenegadaMarcada MarcaDenegadaBD(int id, int status, const QString& numero, const QString& legenda,
                                AutorizacaoPeriodoFiscal& periodo) {
    DenegadaMarcada r;
    r.gravada = EmTransacao([&](TransacaoBanco& t) {
        // Only a confirmed note still standing has a confirmation to undo.
        const bool desfaz =
            Bdfb->SelectUmValor(QStringLiteral("select count(*) from notas where not_dh_c is null and "
                                               "not_desfeita is null and not_situacao=") +
                                TextoSQL(NotaCodigos::SituacaoNota) + QStringLiteral(" and not_id=") + Id(id))
                .toInt() > 0;
        // A paid account stops only an undoing: a cancelled note keeps its paid instalments reversed.
        if (desfaz) r.pagas = NotaS::ContasPagasDaNota(id);
        if (!r.pagas.isEmpty()) return;
        t.Reivindica(QStringLiteral("update notas set not_status_xml=8") +
                         (desfaz ? QStringLiteral(",not_desfeita=\"S\"") : QString()) +
                         QStringLiteral(" where not_id=") + Id(id) + QStringLiteral(" and not_status_xml=") +
                         Id(status) + QStringLiteral(" and coalesce(not_lan_emi,'')<>") +
                         TextoSQL(NotaCodigos::Lancada) +
                         (desfaz ? QStringLiteral(" and not_dh_c is null and not_desfeita is null")
                                 : QStringLiteral(" and not (not_dh_c is null and not_desfeita is null and "
                                                  "not_situacao=") +
                                       TextoSQL(NotaCodigos::SituacaoNota) + u')'),
                     QStringLiteral("A situação da nota ") + numero +
                         QStringLiteral(" foi alterada em outra estação."));
        if (desfaz) r.feito = NotaS::DesfazConfirmacaoNota(id, legenda);
        // A closed month's figures counted the note: redone with the mark, or nothing is written.
        periodo.Conclui(t);
    });
    if (!r.pagas.isEmpty()) r.gravada = false;
    return r;
}

// The note's confirmation stands (confirmed, neither cancelled nor undone): a denial has something to undo.
bool ConfirmacaoDePe(int id) {
    return Bdfb->SelectUmValor(QStringLiteral("select count(*) from notas where not_dh_c is null and "
                                              "not_desfeita is null and not_situacao=") +
                               TextoSQL(NotaCodigos::SituacaoNota) + QStringLiteral(" and not_id=") + Id(id))
               .toInt() > 0;
}

// What a send's denial undid, or the paid accounts that stopped it, by note: told once the send is over.
std::map<int, DenegadaMarcada>& DesfeitasNoEnvio() {
    static std::map<int, DenegadaMarcada> desfeitas;
    return desfeitas;
}

// Inside the send's transaction that marks the note denied: its confirmation undone with the mark, unless
// an account is already paid (the mark stands, and "Identifica Denegadas" undoes it once the payment is
// reversed). Known to the screen only after the commit.
const bool DesfazNoEnvioInstalado = [] {
    TModNotaTransmissao::InstalaDesfazDenegada([](TransacaoBanco& t, int id) {
        DenegadaMarcada r;
        r.gravada = true;
        if (ConfirmacaoDePe(id)) {
            r.pagas = NotaS::ContasPagasDaNota(id);
            if (r.pagas.isEmpty()) {
                QString legenda;
                {
                    TNQuery q(QStringLiteral("select not_tipo,not_ct from notas where not_id=") + Id(id));
                    if (!q.Eof())
                        legenda = TCfopClass::texto_label_no(q.Fields(0).AsString().trimmed(),
                                                             q.Fields(1).AsInteger());
                }
                t.Reivindica(QStringLiteral("update notas set not_desfeita=\"S\" where not_id=") + Id(id) +
                                 QStringLiteral(" and not_desfeita is null"),
                             MsgRegistroAlteradoOutraEstacao);
                r.feito = NotaS::DesfazConfirmacaoNota(id, legenda);
            }
        }
        t.AposConfirmar([id, r] { DesfeitasNoEnvio()[id] = r; });
        // A closed month reopened for the send (a forced resend): its figures redone with the denial.
        AutorizacaoPeriodoFiscal::ConcluiAberta(t);
    });
    return true;
}();

// MarcaDenegadaBD for "Identifica Denegadas": `relato` says what was undone, or why the note was left.
bool MarcaDenegada(int id, int status, const QString& numero, const QString& legenda,
                   AutorizacaoPeriodoFiscal& periodo, QString& relato) {
    const DenegadaMarcada r = MarcaDenegadaBD(id, status, numero, legenda, periodo);
    if (!r.pagas.isEmpty()) {
        relato = numero + QStringLiteral(" (não marcada: conta já paga, ") +
                 r.pagas.join(QStringLiteral(", ")) +
                 QStringLiteral("; estorne o pagamento e identifique a nota de novo)");
        return false;
    }
    if (!r.gravada) {
        relato = numero + QStringLiteral(" (não marcada: nada foi alterado)");
        return false;
    }
    relato =
        numero + (r.feito.isEmpty() ? QString() : QStringLiteral(": ") + r.feito.join(QStringLiteral("; ")));
    return true;
}

std::optional<int> StatusDaNota(int not_id) {
    return LeNotaTela(not_id).status;
}

// A send or a fetch whose answer was a denial (the note went from `antes` to denied): what the note's
// confirmation did is undone as "Identifica Denegadas" undoes it, and the user is told what was, or why not.
void DesfazSeDenegada(int not_id, std::optional<int> antes, const QString& legenda) {
    const auto noEnvio = DesfeitasNoEnvio().extract(not_id);
    if (antes == StatusXML::Denegada || StatusDaNota(not_id) != StatusXML::Denegada) return;
    QString numero;
    QDateTime dh;
    {
        TNQuery q(QStringLiteral("select cast(not_num as bigint) as num,not_dh from notas where not_id=") +
                  Id(not_id));
        if (q.Eof()) return;
        numero = q.FieldByName(QStringLiteral("NUM")).AsString().trimmed();
        dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
    }
    const QString titulo = QStringLiteral("Nota ") + numero + QStringLiteral(" denegada pela SEFAZ: ");
    // Undone by the send itself, with the mark.
    if (!noEnvio.empty()) {
        const DenegadaMarcada& r = noEnvio.mapped();
        if (!r.pagas.isEmpty())
            MostraMensagem(
                titulo + QStringLiteral("nada foi desfeito, conta já paga: ") +
                r.pagas.join(QStringLiteral(", ")) +
                QStringLiteral(".\rEstorne o pagamento; o cancelamento da nota desfará o estoque e "
                               "as contas."));
        else if (!r.feito.isEmpty())
            MostraMensagem(titulo + r.feito.join(QStringLiteral("; ")) + u'.');
        return;
    }
    // A closed month counted the note in its books: undone only reopened, its figures redone.
    AutorizacaoPeriodoFiscal periodo;
    if (!periodo.Pede(dh, MotivoNota(not_id) + QStringLiteral(": denegada pela SEFAZ"))) {
        MostraMensagem(titulo + QStringLiteral("período fiscal fechado; o estoque e as contas ficam como "
                                               "estavam até o cancelamento da nota."));
        return;
    }
    const DenegadaMarcada r = MarcaDenegadaBD(not_id, StatusXML::Denegada, numero, legenda, periodo);
    if (!r.pagas.isEmpty()) {
        MostraMensagem(titulo + QStringLiteral("nada foi desfeito, conta já paga: ") +
                       r.pagas.join(QStringLiteral(", ")) +
                       QStringLiteral(".\rEstorne o pagamento; o cancelamento da nota desfará o estoque e "
                                      "as contas."));
        return;
    }
    if (!r.gravada) {
        MostraMensagem(titulo + QStringLiteral("nada foi desfeito."));
        return;
    }
    if (!r.feito.isEmpty()) MostraMensagem(titulo + r.feito.join(QStringLiteral("; ")) + u'.');
}

// The issue time of the note's stored XML (its dhEmi), as an SQL value; without one, the protocol's. The
// document's own date gives the books' date and period (Guia Prático da EFD ICMS/IPI, C100: DT_DOC is the
// date of issue), while the authority may receive a contingency note days later.
QString EmissaoDoXmlGuardado(int not_id) {
    QStringList linhas;
    Bdfb->CarregarTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                        Id(not_id), linhas);
    const ElementoXML documento = LeDocumentoXML(linhas.join(QStringLiteral("\r\n")));
    const QDateTime emissao = HoraDaEmpresaDoTexto(ValorXMLGrupo(&documento, u"ide", u"dhEmi"));
    return emissao.isValid() ? DataHoraSQL(emissao) : QStringLiteral("not_protocolo_nfe_dh");
}

} // namespace

void TfrmNotaS::TransmiteNota(int not_id) {
    if (!TestaDireito(DireitoTransmitir)) return;
    if (Linhas() == 0) return;
    const QSqlRecord linha = qG->record(qMax(0, grd->currentIndex().row()));
    const int modelo = ModeloNota(linha.value(QStringLiteral("NOT_MODELO")).toString().trimmed());
    const int cfop = linha.value(QStringLiteral("FIS_CFOP")).toInt();
    const NotaTela n = LeNotaTela(not_id);
    if (!n.achou) return;
    if (RecusaEnvio(n, QStringLiteral(
                           "Este registro é um Orçamento e não pode ser transmitido como NFe confirmada.")))
        return;
    if (n.xmlImportado == NotaCodigos::Sim) {
        // already authorised: the protocol came with the imported XML; the note as it was checked
        const QString emissao = EmissaoDoXmlGuardado(not_id);
        ReivindicaRegistro(
            QStringLiteral("update notas set not_status_xml=3,not_dh_emi=") + emissao +
                QStringLiteral(",not_dh=") + emissao + QStringLiteral(" where not_id=") + Id(not_id) +
                QStringLiteral(" and not_situacao=\"N\" and not_dh_c is null and "
                               "not_xml_importado=\"S\" and not_status_xml is not distinct from ") +
                (n.status ? Id(*n.status) : QStringLiteral("null")),
            MsgRegistroMudouOutraEstacao);
        return;
    }
    // An NFC-e whose send stopped with its program goes the pending ones' way: asked for by its key first
    // (a live sender's claim is refused there).
    if (modelo == NotaCodigos::NFCe && n.status == StatusXML::Transmitindo) {
        TModNotaTransmissao::TransmiteNfcePendente(not_id);
        DesfazSeDenegada(not_id, n.status, labCT->text().trimmed());
        Reposiciona(not_id);
        return;
    }
    if (modelo == NotaCodigos::NFCe && n.status == NotaCodigos::StatusAguardando) {
        TModNotaTransmissao::TransmiteNfceOff(not_id);
        DesfazSeDenegada(not_id, n.status, labCT->text().trimmed());
        EsperaEnvio();
        Reposiciona(not_id);
        return;
    }
    if (n.status != NotaCodigos::StatusNaoTransmitida) {
        MostraMensagem(
            QStringLiteral("Essa Nota Fiscal não esta na situação necessária para ser transmitida. "
                           "\r\rStatus XML diferente de \"1 - NFe NÃO TRANSMITIDA\"."));
        return;
    }
    if (const QString falta = FaltaReferenciaObrigatoria(not_id, cfop); !falta.isEmpty()) {
        MostraMensagem(falta);
        AbreFormModal(QStringLiteral("TfrmNotasDocRef"), {}, [not_id](QDialog& f) {
            if (auto* r = qobject_cast<TfrmNotasDocRef*>(&f)) r->not_id_local = not_id;
        });
        return;
    }
    // an export confirmed before its exit from the country was asked at the confirmation: asked now, once
    if (modelo != NotaCodigos::NFCe && NotaDeExportacao(n.es, n.uf, n.lanEmi) && n.localExporta.isEmpty()) {
        SaidaDoPais saida;
        if (!PedeSaidaDoPais(not_id, saida, QStringLiteral("A nota não foi transmitida.")) ||
            !ReivindicaRegistro(QStringLiteral("update notas set ") + AtribuicaoSaidaDoPais(saida) +
                                    QStringLiteral(" where not_id=") + Id(not_id) +
                                    QStringLiteral(" and not_status_xml=1 and not_loc_exporta is null"),
                                MsgRegistroMudouOutraEstacao))
            return;
    }
    const bool enviou = TModNotaTransmissao::NFE3(not_id, chbOFF->isChecked(), chbAbrirDanfe->isChecked());
    DesfazSeDenegada(not_id, n.status, labCT->text().trimmed());
    EsperaEnvio();
    if (!Reposiciona(not_id) || !enviou) return;
    if (modelo == NotaCodigos::NFCe) return;
    // an NF-e is answered at once; an authority that chose to answer later gave a receipt to fetch
    const NotaTela depois = LeNotaTela(not_id);
    if (depois.status == NotaCodigos::StatusAguardando)
        BuscaNota(not_id);
    else if (depois.status == NotaCodigos::StatusAutorizada)
        EntregaNFeAutorizada(not_id);
}

void TfrmNotaS::OfereceTransmissao(int not_id) {
    const NotaTela n = LeNotaTela(not_id);
    if (!n.achou || n.lanEmi != NotaCodigos::Emitida) return;
    if (InterruptorEmpresa(QStringLiteral("RegraTransmiteSemPerguntar"), CNPJEmpresa) ||
        n.modelo == NotaCodigos::ModeloNFCe || n.xmlImportado == NotaCodigos::Sim ||
        PerguntaSN(QStringLiteral("Deseja transmitir agora esta nota fiscal eletrônica?"), FocoSim))
        TransmiteNota(not_id);
}

void TfrmNotaS::BuscaNota(int not_id) {
    if (!TestaDireito(DireitoTransmitir)) return;
    const NotaTela n = LeNotaTela(not_id);
    if (!n.achou) return;
    if (n.modelo == NotaCodigos::ModeloNFCe) return;
    if (RecusaEnvio(n, QStringLiteral("Este registro é um Orçamento e não pode ser transmitido como NFe.")))
        return;
    if (n.status != NotaCodigos::StatusAguardando) {
        MostraMensagem(
            QStringLiteral("Essa Nota Fiscal não esta na situação necessária para a busca.\r\rStatus XML "
                           "diferente de \"2 - NFe AGUARDANDO AUTORIZAÇÃO\"."));
        return;
    }
    TModNotaTransmissao::BuscaNFE3(not_id, 1, chbAbrirDanfe->isChecked());
    DesfazSeDenegada(not_id, n.status, labCT->text().trimmed());
    if (!Reposiciona(not_id)) return;
    if (LeNotaTela(not_id).status != NotaCodigos::StatusAutorizada) return;
    EntregaNFeAutorizada(not_id);
}

void TfrmNotaS::EntregaNFeAutorizada(int not_id) {
    if (AmbienteNFe() == 1) NotaS::EnviaEmailXML(not_id, false, true);
    const QString pessoa =
        Bdfb->SelectUmValor(QStringLiteral("select p_id from notas where not_id=") + Id(not_id));
    const QString email =
        Bdfb->SelectUmValor(QStringLiteral("select p_email from cliente where p_id=") + Id(pessoa.toInt()))
            .trimmed();
    if (!email.isEmpty()) {
        if (!InterruptorEmpresa(QStringLiteral("RegraPerguntaEnvioEmail"), CNPJEmpresa) ||
            PerguntaSN(QStringLiteral("Deseja enviar agora o e-mail com o XML ao destinatário da nota?"),
                       FocoNao))
            NotaS::EnviaEmailXML(not_id, false, false);
    }
    if (isencao_pc::GrupoVesko()) NotaS::UploadNotaWebVesko(not_id, false);
}

void TfrmNotaS::TransmitirNFCesOffPendentes() {
    const QList<int> ids = TModNotaTransmissao::NFCesPendentes();
    if (ids.isEmpty() ||
        !PerguntaSN(
            QStringLiteral("Existem NFC-es Off pendentes de transmissão.\rDeseja tentar transmitir agora?"),
            FocoSim))
        return;
    for (const int id : ids) {
        const std::optional<int> antes = StatusDaNota(id);
        TModNotaTransmissao::TransmiteNfcePendente(id);
        DesfazSeDenegada(id, antes, labCT->text().trimmed());
    }
    cboChange(nullptr);
    Bdfb->Posiciona_Ultimo(*grd);
    qGAfterScroll();
}

void TfrmNotaS::VerificaStatusNFe(int not_id) {
    int status = 0;
    QDateTime dh;
    if (!Bdfb->UmRegistro(
            QStringLiteral("select not_status_xml,not_dh from notas where not_id=") + Id(not_id), status, dh))
        return;
    QString mensagem;
    const int codigo = TModNotaTransmissao::ConsultaStatusNF(not_id, mensagem, false);
    MostraMensagem(QString::number(codigo) + QStringLiteral("\r\r") + mensagem);
    // An NFC-e issued off-line waits to be sent as it was signed and printed for the consumer: sending it
    // again as a new one would sign and print it once more, and send nothing.
    if (codigo == 217 && status == NotaCodigos::StatusAguardando &&
        Bdfb->SelectUmValor(QStringLiteral("select count(*) from notas where trim(not_modelo)=\"65\" and "
                                           "not_contingencia=\"S\" and not_id=") +
                            Id(not_id))
                .toInt() > 0) {
        MostraMensagem(
            QStringLiteral("Esta NFC-e foi emitida em contingência (off-line) e ainda não foi recebida pela "
                           "SEFAZ. Ela é transmitida como foi emitida e impressa, em \"Transmitir NFC-e(s) "
                           "Off pendentes\"."));
        Reposiciona(not_id);
        return;
    }
    // an hour and a half: the authority may still be processing a batch sent before
    if (codigo == 217 && status == NotaCodigos::StatusAguardando && dh.isValid() &&
        dh.secsTo(DataHoraServidor) > 90 * 60 &&
        PerguntaSN(QStringLiteral("Deseja forçar \"Transmitir NFe\"?"), FocoNao)) {
        // Still waiting for the authority, as it was read: another workstation's answer meanwhile stays.
        // A closed month's note waiting is one issued in contingency, counted in its books: not sent again
        // unless the month is reopened, for the resend and its answer, and its figures are redone.
        AutorizacaoPeriodoFiscal periodo;
        // The closed month's figures are redone with the note's way back, and with a denial its answer
        // brings, each in its own write's transaction.
        std::optional<Autorizacao> autorizacao;
        if ((autorizacao = PedeAutorizacao(OperacaoGuardada::ForcarTransmissao, MotivoNota(not_id))) &&
            periodo.Pede(dh, MotivoNota(not_id) + QStringLiteral(": transmissão forçada")) &&
            EmTransacao([&](TransacaoBanco& t) {
                t.Reivindica(QStringLiteral("update notas set not_status_xml=1 where not_id=") + Id(not_id) +
                                 QStringLiteral(" and not_status_xml=2"),
                             QStringLiteral("A situação da nota foi alterada em outra estação."));
                periodo.Conclui(t);
            })) {
            Reposiciona(not_id);
            TransmiteNota(not_id);
        }
    }
    Reposiciona(not_id);
}

void TfrmNotaS::IdentificaDenegadas() {
    if (Linhas() == 0) return;
    QList<int> ids;
    for (int linha = qMax(0, grd->currentIndex().row()); linha >= 0; --linha)
        ids << qG->record(linha).value(QStringLiteral("NOT_ID")).toInt();
    struct Denegada {
        int id;
        QString numero, status, mensagem;
        QDateTime dh;
    };
    QList<Denegada> denegadas;
    // Every other note is left as it is and named, with what the authority said of it.
    QStringList deixadas;
    for (int id : ids) {
        QString status, numero, lanEmi;
        QDateTime dh;
        {
            TNQuery q(
                QStringLiteral("select not_status_xml,cast(not_num as bigint) as num,not_lan_emi,not_dh "
                               "from notas where not_id=") +
                Id(id));
            if (q.Eof()) continue;
            status = q.FieldByName(QStringLiteral("NOT_STATUS_XML")).AsString().trimmed();
            numero = q.FieldByName(QStringLiteral("NUM")).AsString().trimmed();
            lanEmi = q.FieldByName(QStringLiteral("NOT_LAN_EMI")).AsString().trimmed();
            dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
        }
        if (status.isEmpty()) continue;
        // A supplier's note typed in carries the supplier's key; one being sent waits for its own answer.
        if (lanEmi == NotaCodigos::Lancada) {
            deixadas << numero + QStringLiteral(" (nota de entrada de terceiro)");
            continue;
        }
        if (status.toInt() == StatusXML::Transmitindo) {
            deixadas << numero + QStringLiteral(" (em transmissão)");
            continue;
        }
        QString mensagem;
        const int codigo = TModNotaTransmissao::ConsultaStatusNF(id, mensagem, true);
        // One marked denied whose confirmation still stands (a paid account stopped the undoing) is
        // undone now.
        if (SituacaoNFe::Denegacoes.count(codigo) &&
            (status.toInt() != StatusXML::Denegada || ConfirmacaoDePe(id)))
            denegadas << Denegada{id, numero, status, mensagem, dh};
        else if (!SituacaoNFe::Denegacoes.count(codigo))
            deixadas << numero + QStringLiteral(" (") + QString::number(codigo) + QStringLiteral(")");
    }
    QStringList marcadas;
    if (!denegadas.isEmpty()) {
        QString texto = QStringLiteral("A SEFAZ denegou o uso destas notas:\r");
        for (const Denegada& d : denegadas)
            texto += QStringLiteral("\rNota ") + d.numero + QStringLiteral(": ") + d.mensagem;
        texto += QStringLiteral("\r\rMarcar estas notas como denegadas? O estoque e as contas que a "
                                "confirmação de cada uma lançou serão desfeitos.");
        if (PerguntaSN(texto, FocoNao)) {
            const QString legenda = labCT->text().trimmed();
            for (const Denegada& d : denegadas) {
                // A closed month counted the note in its books: marked only reopened, its figures redone.
                AutorizacaoPeriodoFiscal periodo;
                if (!periodo.Pede(d.dh, MotivoNota(d.id) + QStringLiteral(": denegada pela SEFAZ"))) {
                    deixadas << d.numero + QStringLiteral(" (período fiscal fechado, não marcada)");
                    continue;
                }
                QString relato;
                if (MarcaDenegada(d.id, d.status.toInt(), d.numero, legenda, periodo, relato)) {
                    marcadas << relato;
                } else {
                    deixadas << relato;
                }
            }
        } else {
            for (const Denegada& d : denegadas)
                deixadas << d.numero + QStringLiteral(" (denegada, não marcada)");
        }
    }
    QStringList partes;
    if (!marcadas.isEmpty())
        partes << QStringLiteral("Notas marcadas como denegadas:\r\r") + marcadas.join(u'\r');
    if (!deixadas.isEmpty()) partes << QStringLiteral("Notas não alteradas:\r\r") + deixadas.join(u'\r');
    if (!partes.isEmpty()) MostraMensagem(partes.join(QStringLiteral("\r\r")));
    cboChange(nullptr);
}

void TfrmNotaS::AlterarparaContingenciaSVC(int not_id) {
    if (!TestaDireito(DireitoTransmitir)) return;
    if (Linhas() == 0) return;
    TNQuery q(
        QStringLiteral("select not_situacao,not_lan_emi,not_dh_c,not_contingencia from notas where not_id=") +
        Id(not_id));
    if (q.Eof()) return;
    const auto t = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsString().trimmed(); };
    if (t("NOT_SITUACAO") != NotaCodigos::SituacaoOrcamento) {
        MostraMensagem(
            QStringLiteral("Este registro não é um Orçamento e não pode ser alterado para Contingência."));
        return;
    }
    if (t("NOT_LAN_EMI") == NotaCodigos::Lancada) {
        MostraMensagem(
            QStringLiteral("Este registro é uma Nota de Entrada que está sendo lançada no sistema e não "
                           "pode ser alterada para Contingência.."));
        return;
    }
    if (!t("NOT_DH_C").isEmpty()) {
        MostraMensagem(
            QStringLiteral("Este registro é uma Nota cancelada e não pode ser alterado para Contingência."));
        return;
    }
    if (t("NOT_CONTINGENCIA") != NotaCodigos::Sim) {
        if (!PerguntaSN(
                QStringLiteral(
                    "Tem certeza que deseja direcionar essa nota para o ambiente de contingência SVC?"),
                FocoNao))
            return;
        // The quote as it was checked: not confirmed, cancelled or sent to SVC meanwhile.
        if (!ReivindicaRegistro(QStringLiteral("update notas set NOT_contingencia=\"S\" where not_id=") +
                                    Id(not_id) + QStringLiteral(" and not_situacao=\"O\"") +
                                    OrcamentoComoLido +
                                    QStringLiteral(" and coalesce(not_contingencia,\"\")<>\"S\""),
                                MsgOrcamentoMudou)) {
            Reposiciona(not_id);
            return;
        }
        Reposiciona(not_id);
        MostraMensagem(QStringLiteral("Nota Fiscal direcionada para o SVC."));
    } else {
        if (!PerguntaSN(QStringLiteral("Esse orçamento já está direcionado para o ambiente de contingência "
                                       "SVC.\rDeseja retirá-lo da contingência?"),
                        FocoSim))
            return;
        if (!ReivindicaRegistro(QStringLiteral("update notas set NOT_contingencia=null where not_id=") +
                                    Id(not_id) + QStringLiteral(" and not_situacao=\"O\"") +
                                    OrcamentoComoLido + QStringLiteral(" and not_contingencia=\"S\""),
                                MsgOrcamentoMudou)) {
            Reposiciona(not_id);
            return;
        }
        Reposiciona(not_id);
        MostraMensagem(QStringLiteral("Nota Fiscal retirada do SVC."));
    }
}

void TfrmNotaS::RemoverCertificadoDigital() {
    QFile::remove(plataforma::MapeiaCaminho(ArquivoCertificadoEmpresa()));
    TModNotaClass::LimpaCertificado();
    MostraMensagem(QStringLiteral("Certificado removido."));
}

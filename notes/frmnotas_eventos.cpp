// The note screen's undoing of a note: cancellation (at the authority when it knows the note, then the
// stock, the note row, the serial numbers and the accounts), number voiding, un-cancelling of a note
// that never went to the authority, and the correction letter of an authorised NF-e.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/servicossistema.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "fiscaldocs/eventos_nota.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/transmissao.h"
#include "notes/cancelamento_nota.h"
#include "notes/estoque_nota.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_cce.h"
#include "notes/impressao_nota.h"
#include "notes/mensagens_cancelamento.h"
#include "notes/notas_estados.h"
#include "notes/numeros_nota.h"
#include "production/numeros_serie.h"
#include "shell/autorizacao_administrador.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/cfop.h"
#include "taxrules/cfop_nota.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int DireitoCancelar = 33; // USU_CANCELAR_NF
constexpr int DireitoAdministrador = 0;

QString Id(int id) {
    return QString::number(id);
}

struct NotaEvento {
    bool achou = false;
    QString situacao, obs, modelo, dhC, posicao, es, numero, statusTexto, contingencia;
    // Its denial already undid what its confirmation did.
    bool desfeita = false;
    std::optional<int> status;
    QDateTime dh;
    int cfop = 0, ct = 0;
    Moeda total;
};

NotaEvento LeNotaEvento(int not_id) {
    NotaEvento n;
    TNQuery q(QStringLiteral(
                  "select not_situacao,not_dh,not_status_xml,not_obs,fis_cfop,not_ct,not_vtotal,p_id,"
                  "not_num,not_modelo,not_dh_c,not_posicao,not_es,not_desfeita,not_contingencia from notas "
                  "where not_id=") +
              Id(not_id));
    if (q.Eof()) return n;
    n.achou = true;
    const auto t = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsString().trimmed(); };
    n.situacao = t("NOT_SITUACAO");
    n.obs = t("NOT_OBS");
    n.modelo = t("NOT_MODELO");
    n.dhC = t("NOT_DH_C");
    n.posicao = t("NOT_POSICAO");
    n.es = t("NOT_ES");
    n.numero = t("NOT_NUM");
    n.statusTexto = t("NOT_STATUS_XML");
    n.contingencia = t("NOT_CONTINGENCIA");
    n.desfeita = t("NOT_DESFEITA") == u"S";
    bool ok = false;
    const int s = n.statusTexto.toInt(&ok);
    if (ok) n.status = s;
    n.dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
    n.cfop = q.FieldByName(QStringLiteral("FIS_CFOP")).AsInteger();
    n.ct = q.FieldByName(QStringLiteral("NOT_CT")).AsInteger();
    n.total = q.FieldByName(QStringLiteral("NOT_VTOTAL")).AsMoeda();
    return n;
}

// The authority's answers that let a cancellation go on.
bool CodigoPermiteCancelar(int codigo) {
    return codigo == SituacaoNFe::Autorizada || codigo == 101 || codigo == 217 ||
           SituacaoNFe::Denegacoes.count(codigo);
}

// A live note keeps its access key alone (the unique key UN_NOTAS_CHAVE_NFE, which refuses it as well):
// un-cancelling this one while another live note holds the key is refused here first, naming that note.
void RecusaChaveDeOutraNota(TransacaoBanco& t, int not_id) {
    TNQuery q(
        QStringLiteral(
            "select first 1 trim(a.not_chave_nfe),b.not_id,trim(cast(b.not_num as bigint)) from notas a join "
            "notas b on trim(b.not_chave_nfe)=trim(a.not_chave_nfe) and b.not_id<>a.not_id "
            "where a.not_id=") +
        Id(not_id) +
        QStringLiteral(" and trim(a.not_chave_nfe)<>\"\" and b.not_dh_c is null and "
                       "coalesce(b.not_status_xml,0) not in(8,9)"));
    if (q.Eof()) return;
    const QString numero = q.Fields(2).AsString();
    t.Recusa(QStringLiteral("Já existe outra nota com a chave de acesso %1 (%2). A nota continua cancelada.")
                 .arg(q.Fields(0).AsString(), numero.isEmpty()
                                                  ? QStringLiteral("id ") + q.Fields(1).AsString()
                                                  : QStringLiteral("número ") + numero));
}

const QString MsgNFCeContingenciaNaoInutiliza = QStringLiteral(
    "Esta NFC-e foi emitida em contingência (off-line) e ainda não chegou à SEFAZ: o número de uma NFC-e "
    "emitida em contingência não pode ser inutilizado. Transmita-a em \"Transmitir NFC-e(s) Off "
    "pendentes\"; se a SEFAZ a rejeitar, corrija-a e transmita de novo com o mesmo número.");

} // namespace

void TfrmNotaS::CancelarNotaFiscal(int not_id) {
    if (!TestaDireito(DireitoCancelar)) return;
    if (Linhas() == 0) return;
    const NotaEvento n = LeNotaEvento(not_id);
    if (!n.achou) return;
    if (n.situacao == NotaCodigos::SituacaoOrcamento) {
        MostraMensagem(QStringLiteral("Este é um orçamento que pode ser apagado."));
        return;
    }
    // A closed month reopened by an administrator stays open for this cancellation only.
    AutorizacaoPeriodoFiscal autorizacao;
    if (!autorizacao.Pede(
            n.dh,
            QStringLiteral("Cancelamento da nota número %1 (id %2)").arg(n.numero.trimmed()).arg(not_id)))
        return;
    int codigo = 0;
    if (!n.statusTexto.isEmpty()) {
        QString motivo;
        codigo = TModNotaTransmissao::ConsultaStatusNF(not_id, motivo, false);
        if (!CodigoPermiteCancelar(codigo)) {
            MostraMensagem(QStringLiteral("Não é possível cancelar esta nota.\r\r") + motivo);
            return;
        }
        if (codigo == 217 && n.status == NotaCodigos::StatusAguardando &&
            n.modelo == NotaCodigos::ModeloNFCe) {
            MostraMensagem(QStringLiteral("Não é possível cancelar NFCe OFF."));
            return;
        }
    }
    if (!n.dhC.isEmpty()) {
        MostraMensagem(QStringLiteral("Esta Nota já foi cancelada."));
        return;
    }
    if (n.posicao == NotaCodigos::PosicaoTransito && n.es == NotaCodigos::Entrada) {
        MostraMensagem(QStringLiteral("Uma Nota em Trânsito não pode ser cancelada."));
        return;
    }
    // A cancellation past the authority's term is refused there: told before anything is typed.
    if (codigo == SituacaoNFe::Autorizada && !ConfirmaPrazoCancelamento(not_id)) return;
    if (!PerguntaSN(
            QStringLiteral("Atenção, você está prestes a cancelar uma Nota Fiscal.\rTem certeza que deseja "
                           "confirmar esta operação?"),
            FocoNao))
        return;
    if (!n.desfeita && !NotaS::ChecaSaldoNota(not_id, true)) return;
    if (!n.desfeita && n.cfop < 5000 && NotaS::ChecaNSForaEstoque(not_id)) {
        MostraMensagem(
            QStringLiteral("Esta Nota Fiscal não pode ser cancelada porque existe algum número de série "
                           "ligado a ela que não está mais no estoque."));
        return;
    }

    // What the authority receives as the reason is what the user types.
    const bool inutiliza = codigo == 217 && n.status != NotaCodigos::StatusInutilizada;
    QString justificativa;
    if (codigo == SituacaoNFe::Autorizada || inutiliza)
        if (!PedeJustificativa(inutiliza ? Justificativa::Inutilizacao : Justificativa::Cancelamento,
                               justificativa))
            return;
    // The note's own observation after the reason the authority is sent: asked first, it read as the reason.
    QString obs = n.obs;
    if (!PedeTexto(QStringLiteral("Observações:"), obs)) return;
    obs = obs.trimmed();
    // the note's column holds 100 characters: refused here, before the authority cancels anything
    if (obs.size() > TamanhoObservacaoNota) {
        MostraMensagem(
            QStringLiteral("A observação deve ter no máximo %1 caracteres.").arg(TamanhoObservacaoNota));
        return;
    }

    if (codigo == SituacaoNFe::Autorizada) {
        if (!TModNotaEventos::CancelaNFE3(not_id, justificativa)) {
            MostraMensagem(QStringLiteral("Não é possível cancelar esta nota."));
            return;
        }
    } else if (codigo == 217) {
        // voided already by a cancellation whose local part failed: not asked again
        if (inutiliza && !TModNotaEventos::InutilizaNro(not_id, justificativa)) {
            MostraMensagem(MsgCancelamentoSemNotaNaSefaz);
            return;
        }
    } else if (codigo == 101) {
        MostraMensagem(QStringLiteral("Já está cancelada na sefaz."));
    }

    // What the cancellation writes here goes together or not at all: a failure leaves the note as it
    // was, so that cancelling it again finishes the work (the authority then answers 101).
    try {
        TransacaoBanco t;
        if (!CancelaNotaBD(not_id, obs)) {
            t.Condena();
            MostraMensagem(QStringLiteral("Esta Nota já foi cancelada."));
            return;
        }
        // The status as it was read when the authority was asked: another workstation's answer since
        // then is not written over.
        if (codigo == 101 && n.status != NotaCodigos::StatusCancelada)
            t.Reivindica(QStringLiteral("update notas set not_status_xml=7 where not_id=") + Id(not_id) +
                             QStringLiteral(" and not_status_xml is not distinct from ") +
                             (n.status ? Id(*n.status) : QStringLiteral("null")),
                         MsgRegistroAlteradoOutraEstacao);
        // As it was read: a denial marked meanwhile on another workstation has undone the confirmation.
        t.Reivindica(QStringLiteral("update notas set not_desfeita=not_desfeita where not_id=") + Id(not_id) +
                         (n.desfeita ? QStringLiteral(" and not_desfeita=\"S\"")
                                     : QStringLiteral(" and not_desfeita is null")),
                     MsgRegistroAlteradoOutraEstacao);
        if (!n.desfeita) NotaS::DesfazConfirmacaoNota(not_id, labCT->text().trimmed());
        // The closed month's figures counted the note: redone in this transaction, or nothing is written.
        autorizacao.Conclui(t);
        t.Confirma();
    } catch (const AbortaSilencioso&) {
        QString sefaz;
        if (codigo == SituacaoNFe::Autorizada || codigo == 101)
            sefaz = QStringLiteral("\r\rNa Sefaz ela já está cancelada. Cancele-a novamente para concluir.");
        else if (codigo == 217)
            sefaz = QStringLiteral(
                "\r\rNa Sefaz o número já foi inutilizado. Cancele-a novamente para concluir.");
        MostraMensagem(
            QStringLiteral("O cancelamento não foi gravado: a nota ficou como estava no sistema.") + sefaz);
        return;
    }
    if (codigo == SituacaoNFe::Autorizada &&
        PerguntaSN(QStringLiteral("Deseja enviar agora o e-mail com o cancelamento ao destinatário da nota?"),
                   FocoNao))
        NotaS::EnviaEmailXML(not_id, false, false);

    cbo->setCurrentIndex(int(TipoListaNotas::Canceladas));
    cboChange(cbo);
    Reposiciona(not_id);
}

void TfrmNotaS::InutilizarNumero(int not_id) {
    // With nothing to void, the clerk learns what to choose instead of seeing nothing happen.
    if (not_id == 0) {
        MostraMensagem(MsgInutilizarSemNota);
        return;
    }
    if (Bdfb->SelectUmValor(QStringLiteral("select not_status_xml from notas where not_id=") + Id(not_id))
            .trimmed()
            .isEmpty()) {
        MostraMensagem(QStringLiteral("A nota escolhida não é eletrônica: não há número a inutilizar na "
                                      "SEFAZ.\r\r") +
                       MsgInutilizarSemNota);
        return;
    }
    // An NFC-e issued off-line and not yet received by the authority was handed to the consumer: its number
    // is never voided (Ajuste SINIEF 19/16, cláusula décima primeira, § 2º); it is transmitted.
    {
        const NotaEvento n = LeNotaEvento(not_id);
        if (n.modelo == NotaCodigos::ModeloNFCe && n.status == NotaCodigos::StatusAguardando &&
            n.contingencia == NotaCodigos::Sim) {
            MostraMensagem(MsgNFCeContingenciaNaoInutiliza);
            return;
        }
    }
    // Numbers that no note holds can't go unseen where numbers are voided.
    const QStringList nota =
        Bdfb->SelectUmValor(QStringLiteral("select trim(coalesce(not_modelo,\"55\"))||\"|\"||"
                                           "coalesce(not_serie,0) from notas where not_id=") +
                            Id(not_id))
            .split(u'|');
    if (nota.size() == 2) {
        const int modelo = nota[0].isEmpty() ? NotaCodigos::NFe : nota[0].toInt();
        const QStringList pulados = NumerosSemNota(modelo, nota[1].toInt());
        if (!pulados.isEmpty())
            MostraMensagem(QStringLiteral("Números da série ") + nota[1] + QStringLiteral(" do modelo ") +
                           QString::number(modelo) + QStringLiteral(" sem nota, a inutilizar na SEFAZ: ") +
                           pulados.join(QStringLiteral(", ")));
    }
    QString justificativa;
    if (!PedeJustificativa(Justificativa::Inutilizacao, justificativa)) return;
    TModNotaEventos::InutilizaNro(not_id, justificativa);
    Reposiciona(not_id);
}

void TfrmNotaS::DescancelarNotaFiscal(int not_id) {
    if (!TestaDireito(DireitoAdministrador)) return;
    if (Linhas() == 0) return;
    const auto autorizacao = PedeAutorizacao(OperacaoGuardada::DescancelarNota, MotivoNota(not_id));
    if (!autorizacao) return;
    const NotaEvento n = LeNotaEvento(not_id);
    if (!n.achou) return;
    if (!n.statusTexto.isEmpty()) {
        MostraMensagem(QStringLiteral("Não é possível descancelar NFe."));
        return;
    }
    if (n.dhC.isEmpty()) {
        MostraMensagem(QStringLiteral("Esta Nota não está cancelada."));
        return;
    }
    if (!PeriodoFiscalAberto(n.dh)) return;
    if (!PerguntaSN(QStringLiteral(
                        "Atenção, você está prestes a DESCANCELAR uma Nota Fiscal.\rTem certeza que deseja "
                        "confirmar esta operação?"),
                    FocoNao))
        return;
    QChar tipo, sinal;
    const bool contas = NotaS::ContasDaNota(not_id, n.ct, n.total, tipo, sinal);
    // A note cancelled in transit had moved no goods, and its cancellation brought none back: they leave
    // by its transit movement, once.
    const bool transito = n.posicao == NotaCodigos::PosicaoTransito;
    if (!transito && !NotaS::ChecaSaldoNota(not_id, false)) return;
    const QString legenda = labCT->text().trimmed();
    // stock, note and accounts together: a failure leaves the note cancelled as it was
    try {
        TransacaoBanco t;
        RecusaChaveDeOutraNota(t, not_id);
        t.Reivindica(QStringLiteral("UPDATE NotaS SET not_dh_c=null WHERE NOT_ID=") + Id(not_id) +
                         QStringLiteral(" and not_dh_c is not null"),
                     QStringLiteral("Esta Nota não está cancelada."));
        // An exit the stock refuses (told by it) keeps the whole note cancelled.
        if (!transito && !NotaS::MovimentaEstoqueNota(not_id, false))
            t.Recusa(QStringLiteral("A nota continua cancelada: o estoque dela não pôde sair de novo."));
        // The serials come back with the stock, or the note stays cancelled.
        TdmoB::RetomadaNS(not_id, n.cfop < 5000);
        if (contas) NotaS::RecriaContasNota(not_id, tipo, sinal, legenda);
        t.Confirma();
    } catch (const AbortaSilencioso&) {
        return;
    }

    {
        const QSignalBlocker bloqueio(cbo);
        cbo->setCurrentIndex(int(TipoListaNotas::Notas));
    }
    DataInicial(n.dh.date());
    Reposiciona(not_id);
}

void TfrmNotaS::CartaCorrecao(int not_id) {
    if (!TestaDireito(DireitoCancelar)) return;
    const NotaEvento n = LeNotaEvento(not_id);
    if (!n.achou) return;
    if (!n.dhC.isEmpty()) {
        MostraMensagem(QStringLiteral("Esta Nota está cancelada."));
        return;
    }
    if (n.status != NotaCodigos::StatusAutorizada) {
        MostraMensagem(QStringLiteral("Status NFe diferente de 3. Não é possível fazer Carta de Correção."));
        return;
    }
    if (n.modelo == NotaCodigos::ModeloNFCe) {
        MostraMensagem(QStringLiteral("NFC-e não permite Carta de Correção."));
        return;
    }
    int dv = 0;
    const QString chave = TModNotaClass::Chave_Acesso_NFE(not_id, dv, false);
    AbreFormModal(QStringLiteral("TfrmNotas_cce"), {}, [not_id, chave](QDialog& f) {
        if (auto* c = qobject_cast<TfrmNotas_cce*>(&f)) {
            c->not_id_local = not_id;
            c->edtCh->setText(chave);
        }
    });
}

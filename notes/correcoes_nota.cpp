#include "notes/correcoes_nota.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/transmissao.h"
#include "notes/acoes_nota.h"
#include "notes/frmentrada.h"
#include "notes/numeros_nota.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/cfop.h"

#include <QStringList>

namespace {

constexpr int DireitoNotasEntrada = 27; // USU_I_NF_E
constexpr int DireitoNotasSaida = 28;   // USU_I_NF_S
constexpr int DireitoDataNota = 33;

struct NotaCorrigida {
    bool existe = false;
    int status = 0;       // NOT_STATUS_XML, 0 when empty
    bool lancada = false; // a supplier's note entered here (NOT_LAN_EMI "L")
    int ct = 0;
    int cfop = 0;
    int p_id = 0;
    QString situacao;
    QString chave; // NOT_CHAVE_NFE
    QDateTime dh;
    QDateTime dhEmi;
    Moeda entrada;
    Moeda comissao;
    Moeda valor; // the list's "valor": products, IPI, freight, insurance and other expenses
};

// The list's "valor" of a note.
const QString ValorNotaSQL = QStringLiteral("coalesce(not_vp,0)+coalesce(not_vipi,0)+coalesce(not_frete,0)+"
                                            "coalesce(not_seguro,0)+coalesce(not_despesa,0)");

NotaCorrigida LeNota(int not_id) {
    NotaCorrigida n;
    TNQuery q(
        QStringLiteral("select not_ct,fis_cfop,p_id,not_situacao,not_dh,not_dh_emi,not_entrada,p_com_v,") +
        ValorNotaSQL +
        QStringLiteral(",coalesce(not_status_xml,0),not_lan_emi,not_chave_nfe from notas where not_id=") +
        QString::number(not_id));
    if (q.Eof()) return n;
    n.existe = true;
    n.ct = q.Fields(0).AsInteger();
    n.cfop = q.Fields(1).AsInteger();
    n.p_id = q.Fields(2).AsInteger();
    n.situacao = q.Fields(3).AsString().trimmed();
    n.dh = q.Fields(4).AsDateTime();
    if (!q.Fields(5).IsNull()) n.dhEmi = q.Fields(5).AsDateTime();
    n.entrada = Moeda::DeDouble(q.Fields(6).AsFloat());
    n.comissao = Moeda::DeDouble(q.Fields(7).AsFloat());
    n.valor = Moeda::DeDouble(q.Fields(8).AsFloat());
    n.status = q.Fields(9).AsInteger();
    n.lancada = q.Fields(10).AsString().trimmed() == QLatin1String("L");
    n.chave = q.Fields(11).AsString().trimmed();
    return n;
}

// A note of the company's own that went to the authority (sent, being sent, authorised, cancelled or denied
// there) is known by the date and the access key it was sent with: neither is changed here.
const char* const StatusNaSefaz = "2,3,4,7,8";

QString SituacaoNaSefaz(int status) {
    switch (status) {
    case 2:
        return QStringLiteral("enviada e aguardando a resposta da SEFAZ");
    case 3:
        return QStringLiteral("autorizada pela SEFAZ");
    case 4:
        return QStringLiteral("em transmissão para a SEFAZ");
    case 7:
        return QStringLiteral("cancelada na SEFAZ");
    case 8:
        return QStringLiteral("denegada pela SEFAZ");
    default:
        return {};
    }
}

QString MsgDataNaSefaz(int status) {
    return QStringLiteral("Esta nota foi ") + SituacaoNaSefaz(status) +
           QStringLiteral(
               ": a sua data não pode ser alterada, porque a SEFAZ a conhece pela data e pela chave "
               "de acesso com que foi enviada.");
}

// Refused in words when the note went to the authority; true when its date may change. A note sent
// without an answer may be there under the date and key it was sent with: the authority is asked first
// (what it answers is recorded), and while it can't tell, the date stays.
bool DataPodeMudar(int not_id, const NotaCorrigida& n) {
    if (n.lancada) return true;
    int status = n.status;
    if (status == StatusXML::Confirmada) {
        QString motivo;
        switch (TModNotaTransmissao::ConsultaEnvioAnterior(not_id, motivo)) {
        case TModNotaTransmissao::EnvioAnterior::NaoEnviada:
        case TModNotaTransmissao::EnvioAnterior::NaoConsta:
            return true;
        case TModNotaTransmissao::EnvioAnterior::Resolvida:
            status = LeNota(not_id).status;
            break;
        case TModNotaTransmissao::EnvioAnterior::Desconhecida:
            MostraMensagem(MsgEnvioSemRespostaDesconhecido(
                motivo, QStringLiteral("A sua data não foi alterada. Consulte a situação da nota (\"Verifica "
                                       "Status NFe\") quando a SEFAZ responder.")));
            return false;
        }
    }
    if (SituacaoNaSefaz(status).isEmpty()) return true;
    MostraMensagem(MsgDataNaSefaz(status));
    return false;
}

// The write's condition: the note still never went to the authority.
NotaS::CondicaoNota AindaForaDaSefaz() {
    return {QStringLiteral("(not_lan_emi=\"L\" or coalesce(not_status_xml,0) not in(") +
                QLatin1String(StatusNaSefaz) + QStringLiteral("))"),
            QStringLiteral("A nota foi enviada à SEFAZ em outra estação: a sua data não pode mais ser "
                           "alterada.")};
}

// The commission items' common start: the note, its operation and the right.
bool ComissaoPermitida(int not_id, NotaCorrigida& n) {
    if (not_id <= 0) return false;
    n = LeNota(not_id);
    if (!n.existe) return false;
    if (!TCfopClass::OperacaoEh(TCfopClass::Operacoes::Comissionada, n.ct)) {
        MostraMensagem(QStringLiteral("Esse tipo de nota não permite comisionamento."));
        return false;
    }
    return TestaDireito(DireitoNotasSaida);
}

// The commission as read, on a note whose operation still takes one.
QString ComissaoComoLida(int not_id, const NotaCorrigida& n) {
    return QStringLiteral("not_ct=") + QString::number(n.ct) + QStringLiteral(" and ") +
           NotaS::ColunaComoLida(not_id, QStringLiteral("p_com_v"));
}

const QDateTime InicioDatasValidas(QDate(2000, 1, 1), QTime(0, 0));

} // namespace

namespace NotaS {

bool DefinirPercentual1Click(int not_id) {
    NotaCorrigida n;
    if (!ComissaoPermitida(not_id, n)) return false;
    const QString lido = ComissaoComoLida(not_id, n);
    if (!PerguntaSN(
            QStringLiteral("Tem certeza que deseja alterar o percentual de comissão\rda nota selecionada?"),
            FocoNao))
        return false;
    Moeda percentual;
    if (!PedeValor(percentual, QStringLiteral("Digite o novo percentual:"),
                   QStringLiteral("Percentual Inválido."), u'F', n.comissao.ParaDouble()))
        return false;
    if (percentual < Moeda(0) || percentual > Moeda(100)) {
        MostraMensagem(QStringLiteral("Percentual Inválido."));
        return false;
    }
    GravaNota(not_id, QStringLiteral("p_com_v=") + percentual.Texto(), lido);
    return true;
}

bool DefinirValor1Click(int not_id) {
    NotaCorrigida n;
    if (!ComissaoPermitida(not_id, n)) return false;
    // the amount is turned into a percentage of the note's value as read
    const QString lido =
        ComissaoComoLida(not_id, n) + QStringLiteral(" and ") + ColunaComoLida(not_id, ValorNotaSQL);
    if (!PerguntaSN(
            QStringLiteral("Tem certeza que deseja alterar o valor da comissão\rda nota selecionada?"),
            FocoNao))
        return false;
    Moeda valor;
    if (!PedeCentavos(valor, QStringLiteral("Digite o novo valor:"), QStringLiteral("Valor Inválido."), u'F',
                      (n.valor * n.comissao / Moeda(100)).ParaDouble()))
        return false;
    if (valor < Moeda(0) || valor > n.valor) {
        MostraMensagem(QStringLiteral("Valor Inválido."));
        return false;
    }
    // A note of value 0 only takes an amount of 0: its percentage is 0 too.
    const Moeda percentual = n.valor == Moeda(0) ? Moeda(0) : valor * Moeda(100) / n.valor;
    GravaNota(not_id, QStringLiteral("p_com_v=") + percentual.Texto(), lido);
    return true;
}

bool RedefinirValorEntrada1Click(int not_id) {
    if (not_id <= 0) return false;
    const NotaCorrigida n = LeNota(not_id);
    if (!n.existe || !TestaDireito(n.ct < 200 ? DireitoNotasEntrada : DireitoNotasSaida)) return false;
    const QString confirmada = QStringLiteral("Esta é uma nota confirmada e não pode ser alterada.");
    if (n.situacao == QLatin1String("N")) {
        MostraMensagem(confirmada);
        return false;
    }
    const QString lido = ColunaComoLida(not_id, QStringLiteral("not_entrada"));
    const Moeda entrada = AbreLimiteCredito(n.p_id, n.cfop > 4999 ? u'S' : u'E', n.entrada);
    // confirmed meanwhile on another workstation: the quote's down payment no longer changes
    GravaNota(not_id, QStringLiteral("not_entrada=") + entrada.Texto(),
              {{QStringLiteral("not_situacao<>'N'"), confirmada}, {lido}});
    return true;
}

std::optional<QDateTime> AlterarDatadeNotaLanada1Click(int not_id) {
    if (not_id <= 0) return std::nullopt;
    const NotaCorrigida n = LeNota(not_id);
    if (!n.existe || !TestaDireito(DireitoDataNota)) return std::nullopt;
    if (!DataPodeMudar(not_id, n)) return std::nullopt;
    if (!PeriodoFiscalAberto(n.dh)) return std::nullopt;
    const QString lido = ColunaComoLida(not_id, QStringLiteral("not_dh"));
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja alterar a data da nota selecionada?"), FocoNao))
        return std::nullopt;
    QDateTime dh = n.dh;
    if (!PedeDataHora(QStringLiteral("Digite a nova data."), dh)) return std::nullopt;
    const QString invalida = QStringLiteral("Data Hora Inválida.");
    if (!dh.isValid() || dh < InicioDatasValidas) {
        MostraMensagem(invalida);
        return std::nullopt;
    }
    if (!PeriodoFiscalAberto(dh)) return std::nullopt;
    if (dh > AgoraEmpresa()) {
        MostraMensagem(invalida);
        return std::nullopt;
    }
    GravaNota(not_id, QStringLiteral("not_dh=") + DataHoraSQL(dh), {AindaForaDaSefaz(), {lido}});
    return dh;
}

bool AlterarDatadeEmissodeNotadeEntrada1Click(int not_id) {
    if (not_id <= 0) return false;
    const NotaCorrigida n = LeNota(not_id);
    if (!n.existe || !TestaDireito(DireitoNotasEntrada)) return false;
    if (n.cfop > 5000) {
        MostraMensagem(QStringLiteral("A data de emissão só pode ser alterada em notas de entrada."));
        return false;
    }
    // an entry the company issued itself carries its issue date in its key
    if (!DataPodeMudar(not_id, n)) return false;
    // An entry booked in a closed period keeps its document as the period was closed with.
    if (!PeriodoFiscalAberto(n.dh)) return false;
    // the issue date shown, and the entry day it may not pass
    const QString lido = ColunasComoLidas(
        not_id, {QStringLiteral("not_dh_emi"), QStringLiteral("not_dh"), QStringLiteral("not_chave_nfe")});
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja alterar a data de emissão da nota selecionada?"),
                    FocoNao))
        return false;
    QDateTime d = n.dhEmi.isValid() ? n.dhEmi : QDateTime(DataHoraServidor.date(), QTime(0, 0));
    if (!PedeData(QStringLiteral("Digite a nova data."), d)) return false;
    if (!d.isValid() || d.date() < InicioDatasValidas.date() || d.date() > n.dh.date()) {
        MostraMensagem(QStringLiteral("Data Inválida."));
        return false;
    }
    // a received document's month is in its key
    DocumentoDaChave documento = DocumentoDaPropriaChave(n.chave);
    documento.dhEmi = d.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (const QString recusa =
            RecusaPelaChave(n.chave, documento, QStringLiteral("A data de emissão não foi alterada."));
        !recusa.isEmpty()) {
        MostraMensagem(recusa);
        return false;
    }
    // A period closed, or the note moved into one, on another workstation meanwhile: nothing changes.
    const QDateTime aberto(TdmoB::DataBloqueioFiscal().date().addDays(1), QTime(0, 0));
    GravaNota(not_id, QStringLiteral("not_dh_emi=") + DataSQL(d.date()),
              {{QStringLiteral("not_dh>=") + DataHoraSQL(aberto), MsgPeriodoFiscalFechado(n.dh.date())},
               AindaForaDaSefaz(),
               {lido}});
    return true;
}

bool UnirLanamentodeNF1Click(int not_id) {
    if (not_id <= 0 || !TestaDireito(0)) return false;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja unir os lançamentos de uma nota fiscal?"),
                    FocoNao))
        return false;
    Moeda digitado;
    if (!PedeValor(digitado, QStringLiteral("Digite o ID da nota que deseja unir a esta:"),
                   QStringLiteral("Número Inválido."), u'I', 0))
        return false;
    const qint64 outra = digitado.Bruto() / Moeda::Escala;
    const QString kept = QString::number(not_id);
    const QString other = QString::number(outra);

    const QStringList totais = {"NOT_BC_ICMS", "NOT_V_ICMS", "NOT_BC_ICMS_S", "NOT_V_ICMS_S", "NOT_VPIS",
                                "NOT_VCOFINS", "NOT_VP",     "NOT_DESCONTO",  "NOT_FRETE",    "NOT_SEGURO",
                                "NOT_DESPESA", "NOT_VII",    "NOT_VIPI",      "NOT_VTOTAL"};
    struct Lida {
        bool existe = false;
        qint64 numero = -1;
        QString p_id, data, situacao, lanEmi;
        bool cancelada = false;
        QString cfop, serie, chave;
    };
    const auto le = [](qint64 id) {
        Lida l;
        TNQuery q(QStringLiteral("select not_num,p_id,not_dh,not_situacao,not_dh_c,not_lan_emi,fis_cfop,"
                                 "not_serie,not_chave_nfe from notas where not_id=") +
                  QString::number(id));
        if (q.Eof()) return l;
        l.existe = true;
        bool numero = false;
        const qint64 n = q.Fields(0).AsString().trimmed().toLongLong(&numero);
        if (numero) l.numero = n;
        l.p_id = q.Fields(1).AsString().trimmed();
        l.data = DataSQL(q.Fields(2).AsDateTime());
        l.situacao = q.Fields(3).AsString().trimmed();
        l.cancelada = !q.Fields(4).IsNull();
        l.lanEmi = q.Fields(5).AsString().trimmed();
        l.cfop = q.Fields(6).AsString().trimmed();
        l.serie = q.Fields(7).AsString().trimmed();
        l.chave = q.Fields(8).AsString().trimmed();
        return l;
    };
    // Each note as it is before its checks read it: what they compare and what is summed. A change after
    // this refuses the merge.
    const QStringList decididas =
        QStringList{"NOT_NUM",     "P_ID",     "NOT_DH",    "NOT_SITUACAO", "NOT_DH_C",
                    "NOT_LAN_EMI", "FIS_CFOP", "NOT_SERIE", "NOT_CHAVE_NFE"} +
        totais;
    const QString lidaA = ColunasComoLidas(not_id, decididas);
    const QString lidaB = ColunasComoLidas(int(outra), decididas);
    const Lida a = le(not_id);
    const Lida b = le(outra);
    QString recusa;
    if (outra == not_id)
        recusa = QStringLiteral("Mesmo ID.");
    else if (b.numero != a.numero)
        recusa = QStringLiteral("Números diferentes.");
    else if (a.p_id != b.p_id)
        recusa = QStringLiteral("Pessoas diferentes");
    else if (a.data != b.data)
        recusa = QStringLiteral("Datas diferentes");
    else if (a.situacao != b.situacao)
        recusa = QStringLiteral("Situações diferentes");
    // the same number in another series, or under another access key, is another document: merged, it
    // would leave the books under one key with the values of two
    else if (a.serie != b.serie)
        recusa = QStringLiteral("Séries diferentes");
    else if (!a.chave.isEmpty() && !b.chave.isEmpty() && a.chave != b.chave)
        recusa = QStringLiteral("Chaves de acesso diferentes");
    else if (a.cancelada)
        recusa = QStringLiteral("NF ID ") + kept + QStringLiteral(" Cancelada");
    else if (b.cancelada)
        recusa = QStringLiteral("NF ID ") + other + QStringLiteral(" Cancelada");
    else if (a.lanEmi != QLatin1String("L"))
        recusa = QStringLiteral("NF ID ") + kept + QStringLiteral(" não é lançada");
    else if (b.lanEmi != QLatin1String("L"))
        recusa = QStringLiteral("NF ID ") + other + QStringLiteral(" não é lançada");
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa);
        return false;
    }

    // The sums from the other note's row inside the operation, which holds it unchanged since it was read.
    QStringList somas;
    for (const QString& total : totais)
        somas << total + QStringLiteral("=coalesce(") + total + QStringLiteral(",0)+(select coalesce(o.") +
                     total + QStringLiteral(",0) from notas o where o.not_id=") + other + u')';
    const QString cfop = b.cfop.left(1) + QStringLiteral("000");
    // Both notes as they were read, neither changed nor cancelled meanwhile: otherwise nothing is merged.
    const QString mudou = QStringLiteral("A nota foi alterada em outra estação. Nada foi unido.");
    // The kept note claimed first: another workstation's write of either, even uncommitted, is waited for,
    // and then everything starts again on what it committed, where the claims tell whether it changed.
    if (!EmTransacaoRepetindo([&](TransacaoBanco& t) {
            t.Reivindica(QStringLiteral("update notas set not_id=not_id where not_id=") + kept +
                             QStringLiteral(" and ") + lidaA,
                         mudou);
            t.Reivindica(QStringLiteral("update notas set not_dh_c=") + DataHoraSQL(AgoraEmpresa()) +
                             QStringLiteral(" where not_id=") + other + QStringLiteral(" and ") + lidaB,
                         mudou);
            t.Executa(QStringLiteral("update itemns set not_id=") + kept + QStringLiteral(" where not_id=") +
                      other);
            t.Reivindica(QStringLiteral("update notas set fis_cfop=") + NumeroSQL(cfop.toInt()) + u',' +
                             somas.join(u',') + QStringLiteral(" where not_id=") + kept +
                             QStringLiteral(" and ") + lidaA,
                         mudou);
        }))
        throw AbortaSilencioso{};
    return true;
}

} // namespace NotaS

#include "notes/contabil_nota.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/moeda.h"
#include "core/pede_faixa.h"
#include "core/relogio_empresa.h"
#include "core/tab_cliente.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/acoes_nota.h"
#include "taxrules/cfop.h"
#include "taxrules/cfop_nota.h"

#include <QDateTime>
#include <QStringList>

namespace {

// The code of COD_CONTABIL for one CFOP of the note; empty when the CFOP has none. False when the
// user abandons the choice among several.
bool CodigoDoCfop(int cfop, const QString& parceiro, QString& codigo) {
    codigo.clear();
    const QString filtroCfop = QStringLiteral(" where cc_cfop=") + NumeroSQL(cfop);
    const int n =
        Bdfb->SelectUmValor(QStringLiteral("select count(*) from cod_contabil") + filtroCfop).toInt();
    if (n == 0) return true;
    if (n == 1) {
        codigo = Bdfb->SelectUmValor(QStringLiteral("select cc_cod from cod_contabil") + filtroCfop);
        return true;
    }
    const QString filtroParceiro = filtroCfop + QStringLiteral(" and cc_cnpj=") + TextoSQL(parceiro);
    const int m =
        Bdfb->SelectUmValor(QStringLiteral("select count(*) from cod_contabil") + filtroParceiro).toInt();
    if (m == 1) {
        codigo = Bdfb->SelectUmValor(QStringLiteral("select cc_cod from cod_contabil") + filtroParceiro);
        return true;
    }
    int escolhido = 0;
    if (Localiza2(escolhido, Bdfb->FDCon, QStringLiteral("CC_COD"), QStringLiteral("CC_DESCRICAO"),
                  QStringLiteral("select cc_cod,cc_descricao from cod_contabil") + filtroCfop,
                  QStringLiteral("Selecione o Código Contabil: ") + QString::number(cfop), false) != u'L')
        return false;
    codigo = QString::number(escolhido);
    return true;
}

// Each code is written at once, so a later abandoned choice keeps the first; only over the code the note
// had when its CFOPs were read (another workstation's choice meanwhile stands, and is told).
bool DefineCodigoDoCfop(int not_id, int cfop, const QString& parceiro, const QString& coluna) {
    const QString lido = NotaS::ColunaComoLida(not_id, coluna);
    QString codigo;
    if (!CodigoDoCfop(cfop, parceiro, codigo)) return false;
    if (codigo.isEmpty()) return true;
    bool numero = false;
    const qint64 valor = codigo.trimmed().toLongLong(&numero);
    try {
        NotaS::GravaNota(not_id, coluna + u'=' + (numero ? QString::number(valor) : QStringLiteral("null")),
                         lido);
    } catch (const AbortaSilencioso&) {
        return false; // told
    }
    return true;
}

const QString MsgProcessoNaoDefinido =
    QStringLiteral("A nota foi alterada em outra estação. O processo não foi definido.");

struct TipoProcesso {
    QString descricao;
    QString letra;
};

TipoProcesso TipoDoProcesso(const QString& tipo) {
    if (tipo == u"P")
        return {QStringLiteral("Prestação de Serviço de Industrialização"), QStringLiteral("P")};
    if (tipo == u"C")
        return {QStringLiteral("Contratação de Serviço de Industrialização"), QStringLiteral("C")};
    return {QStringLiteral("Remessa"), QStringLiteral("R")};
}

// The process of another person's, kind or CFOP is refused with its reason.
bool ConfereProcesso(int processo, const TipoProcesso& tipo, int p_id, int cfop) {
    TNQuery q(QStringLiteral("select IND_TIPO,P_ID,Ind_cfop from industrializacao_pro where ind_processo=") +
              QString::number(processo));
    if (q.Eof()) {
        MostraMensagem(QStringLiteral("O processo informado não existe."));
        return false;
    }
    if (q.Fields(0).AsString().trimmed() != tipo.letra) {
        MostraMensagem(QStringLiteral("O processo informado não é de ") + tipo.descricao + u'.');
        return false;
    }
    const TCampo pessoa = q.Fields(1);
    if (pessoa.IsNull() || pessoa.AsInteger() != p_id) {
        MostraMensagem(QStringLiteral("O processo informado não é de ") + TTab_CLIENTE::PNOME(p_id) + u'.');
        return false;
    }
    const int cfopProcesso = q.Fields(2).AsInteger();
    if (!TCfopClass::ConfereCFOPDevolucao(cfopProcesso, cfop)) {
        MostraMensagem(QStringLiteral("Cfop do Processo ") + QString::number(processo) +
                       QStringLiteral(" incompatível com o CFOP da nota. (") + QString::number(cfopProcesso) +
                       QStringLiteral(" / ") + QString::number(cfop) + u')');
        return false;
    }
    return true;
}

} // namespace

bool DefineCodigoContabil(int not_id) {
    const int a = TdmoB::Primeiro_CFOP_NF(not_id);
    const int b = TdmoB::Segundo_CFOP_NF(not_id);
    const QString parceiro = Bdfb->SelectUmValor(
        QStringLiteral("select dest_cnpj_cpf from notas_dest where not_id=") + QString::number(not_id));
    if (!DefineCodigoDoCfop(not_id, a, parceiro, QStringLiteral("cc_cod1"))) return false;
    if (b == a) return true;
    return DefineCodigoDoCfop(not_id, b, parceiro, QStringLiteral("cc_cod2"));
}

namespace NotaS {

void PreencherCdigosdeIntegraoContabilRetroativos1Click() {
    const QDateTime hoje(HojeEmpresa(), QTime(0, 0));
    QDateTime inicio = hoje, fim = hoje;
    if (!PedeIntervaloDatas(QStringLiteral("\r\rDetermine o período:"), inicio, fim)) return;
    QStringList notas;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select not_id from notas where not_situacao=\"N\"and not_dh_c is null and ") +
            PeriodoSQL(QStringLiteral("not_dh"), inicio.date(), fim.date()),
        &notas);
    // An abandoned choice only leaves that note without its code.
    for (const QString& id : notas)
        DefineCodigoContabil(id.toInt());
}

bool DefineProcessoNota(int not_id) {
    int ct = 0, cfop = 0, p_id = 0;
    QString pessoaSQL = QStringLiteral("null");
    {
        TNQuery q(QStringLiteral("select not_ct,fis_cfop,p_id,ind_processo from notas where not_id=") +
                  QString::number(not_id));
        if (q.Eof()) return true;
        if (!q.Fields(3).IsNull()) return true;
        ct = q.Fields(0).AsInteger();
        cfop = q.Fields(1).AsInteger();
        p_id = q.Fields(2).AsInteger();
        if (!q.Fields(2).IsNull()) pessoaSQL = QString::number(p_id);
    }
    QString tipoRemessa;
    QChar remOuDev, novoOuPede;
    TCfopClass::ChecaTipoRemessa(cfop, ct, tipoRemessa, remOuDev, novoOuPede);
    tipoRemessa = tipoRemessa.trimmed();
    if (tipoRemessa.isEmpty()) return true;
    const TipoProcesso tipo = TipoDoProcesso(tipoRemessa);
    // The link goes only to the note as it was read: still without a process, of the operation, CFOP and
    // person the process is chosen for.
    const QString lida = QStringLiteral("ind_processo is null and not_ct=") + QString::number(ct) +
                         QStringLiteral(" and fis_cfop=") + QString::number(cfop) +
                         QStringLiteral(" and p_id is not distinct from ") + pessoaSQL;
    const bool novo =
        novoOuPede == u'N' ? true
        : novoOuPede == u'P'
            ? false
            : PerguntaSN(QStringLiteral("Este é um novo processo de industrialização?"), FocoSim);
    const QString id = QString::number(not_id);
    if (novo) {
        const int numero =
            Bdfb->novo_id(QStringLiteral("industrializacao_pro"), QStringLiteral("ind_processo"));
        // The process and the note's link go together: a process nobody points to would stay open.
        const bool gravou = EmTransacao([&](TransacaoBanco& t) {
            t.Executa(
                QStringLiteral(
                    "INSERT INTO INDUSTRIALIZACAO_PRO(IND_PROCESSO,IND_TIPO,IND_SITUACAO,IND_CFOP,NOT_ID,"
                    "P_ID)VALUES(") +
                QString::number(numero) + QStringLiteral(",\"") + tipo.letra + QStringLiteral("\",\"A\",") +
                QString::number(cfop) + u',' + id + u',' + pessoaSQL + u')');
            t.Reivindica(QStringLiteral("update notas set ind_processo=") + QString::number(numero) +
                             QStringLiteral(" where not_id=") + id + QStringLiteral(" and ") + lida,
                         MsgProcessoNaoDefinido);
        });
        if (!gravou) return false;
        MostraMensagem(QStringLiteral("Processo ") + QString::number(numero) +
                       QStringLiteral(" criado.\r\r") + tipo.descricao + u'.');
        return true;
    }

    int processo = 0;
    if (Localiza2(
            processo, Bdfb->FDCon, QStringLiteral("ind_processo"), QStringLiteral("xxx"),
            QStringLiteral("select ind_processo,\"ID Nota: \"||not_id||\"  CFOP: \"||ind_cfop as xxx from "
                           "industrializacao_pro where ind_situacao=\"A\" and p_id=") +
                pessoaSQL,
            QStringLiteral("Selecione o Processo:"), false) != u'L') {
        if (!PedeInteiroNaFaixa(processo, QStringLiteral("Informe o número do processo:"),
                                QStringLiteral("Número inválido."), 1, MaiorNumeroChave, 0))
            return false;
    }
    if (!ConfereProcesso(processo, tipo, p_id, cfop)) return false;
    if (!EmTransacao([&](TransacaoBanco& t) {
            t.Reivindica(QStringLiteral("update notas set ind_processo=") + QString::number(processo) +
                             QStringLiteral(" where not_id=") + id + QStringLiteral(" and ") + lida,
                         MsgProcessoNaoDefinido);
        }))
        return false;
    MostraMensagem(QStringLiteral("Processo ") + QString::number(processo) + QStringLiteral(" aceito.\r\r") +
                   tipo.descricao + u'.');
    return true;
}

QString RetornoSemProcesso(int p_id, int cfop, int CT) {
    QString tipoRemessa;
    QChar remOuDev, novoOuPede;
    TCfopClass::ChecaTipoRemessa(cfop, CT, tipoRemessa, remOuDev, novoOuPede);
    if (tipoRemessa.trimmed().isEmpty() || remOuDev != u'D') return {};
    const TipoProcesso tipo = TipoDoProcesso(tipoRemessa.trimmed());
    if (p_id > 0)
        for (TNQuery q(
                 QStringLiteral("select ind_cfop from industrializacao_pro where ind_situacao=\"A\" and "
                                "ind_tipo=") +
                 TextoSQL(tipo.letra) + QStringLiteral(" and p_id=") + QString::number(p_id));
             !q.Eof(); q.Next())
            if (TCfopClass::ConfereCFOPDevolucao(q.Fields(0).AsInteger(), cfop)) return {};
    return QStringLiteral("É o retorno de uma remessa (CFOP ") + TCfopClass::acha_texto_cfop(cfop) +
           QStringLiteral("), e não há processo aberto de ") + tipo.descricao +
           QStringLiteral(" com o emitente que ele feche. Lance primeiro a remessa que a nota devolve.");
}

} // namespace NotaS

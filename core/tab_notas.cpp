#include "core/tab_notas.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/reivindica_registro.h"
#include "core/relogio_empresa.h"
#include "core/texto_nfe.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"

#include <QStringList>

namespace {

QString Numero(int valor) {
    return QString::number(valor);
}

// A product code as the tables hold it; none is NULL, since the column refers to MATERIAIS.
QString ProdutoOuNulo(const QString& MAT_ID) {
    const QString produto = CortaTexto(MAT_ID, 20);
    return produto.isEmpty() ? QStringLiteral("NULL") : TextoSQL(produto);
}

// The stock-entry labels the system makes itself ("EV" and 13 digits) are never stored as serials.
bool EtiquetaDeEntrada(const QString& etiqueta) {
    if (etiqueta.size() != 15 || !etiqueta.startsWith(u"EV")) return false;
    for (qsizetype i = 2; i < etiqueta.size(); ++i)
        if (etiqueta.at(i) < u'0' || etiqueta.at(i) > u'9') return false;
    return true;
}

QString Executa(const QString& comando, bool RetornarSQL) {
    if (RetornarSQL) return comando;
    Bdfb->ExecSQL(comando);
    return {};
}

} // namespace

// ITEMNS_ETIQUETA

void TTab_ITEMNS_ETIQUETA::Insert(int ITN_ID, const QString& ITE_ETIQUETA) {
    QStringList etiquetas;
    SeparaTexto(ITE_ETIQUETA, u'§', etiquetas);
    if (etiquetas.join(QString()).trimmed().isEmpty()) return;
    for (const QString& pedaco : etiquetas) {
        const QString etiqueta = CortaTexto(pedaco, 30);
        if (etiqueta.isEmpty() || EtiquetaDeEntrada(etiqueta)) continue;
        // Asked for each label, so a repeated one in the same text is stored once.
        const QString quantos =
            Bdfb->SelectUmValor(QStringLiteral("SELECT COUNT(*)FROM ITEMNS_ETIQUETA WHERE ITN_ID=") +
                                Numero(ITN_ID) + QStringLiteral(" AND ITE_ETIQUETA=") + TextoSQL(etiqueta));
        if (quantos.isEmpty()) throw AbortaSilencioso{};
        if (quantos != u"0") continue;
        Bdfb->ExecSQL(QStringLiteral("INSERT INTO ITEMNS_ETIQUETA(ITE_ID,ITN_ID,ITE_ETIQUETA)"
                                     "VALUES(GEN_ID(GEN_ITEMNS_ETIQUETA_ITE_ID,1),") +
                      Numero(ITN_ID) + u',' + TextoSQL(etiqueta) + u')');
    }
}

QString TTab_ITEMNS_ETIQUETA::RetornaEtiquetas(int ITN_ID, const QString& SEPARADOR) {
    QStringList etiquetas;
    Bdfb->Consulta_Em_StringList(QStringLiteral("SELECT ITE_ETIQUETA FROM ITEMNS_ETIQUETA WHERE ITN_ID=") +
                                     Numero(ITN_ID) + QStringLiteral(" ORDER BY 1"),
                                 &etiquetas);
    return etiquetas.join(SEPARADOR);
}

QString TTab_ITEMNS_ETIQUETA::RetornaEtiquetas(int ITN_ID) {
    return RetornaEtiquetas(ITN_ID, QStringLiteral("§"));
}

int TTab_ITEMNS_ETIQUETA::RetornaQuantidadeEtiquetas(int ITN_ID) {
    bool lido = false;
    const int quantos =
        Bdfb->SelectUmValor(QStringLiteral("SELECT COUNT(*)FROM ITEMNS_ETIQUETA WHERE ITN_ID=") +
                            Numero(ITN_ID))
            .toInt(&lido);
    // A made-up zero would let a note go out with its labels unchecked.
    if (!lido) throw AbortaSilencioso{};
    return quantos;
}

// LMSG_NOTAS

namespace {
QString TextoMensagem(const QString& mensagem) {
    return TextoSQL(CortaTexto(RemoveCaracteresEspeciais(mensagem), 150));
}
const QString MsgMensagemMudou =
    QStringLiteral("A mensagem foi alterada ou removida em outra estação. Nada foi gravado.");
} // namespace

void LMSG_NOTAS_Insert(int NOT_ID, const QString& mensagem) {
    Bdfb->ExecSQL(
        QStringLiteral(
            "INSERT INTO LMSG_NOTAS(LMN_ID,NOT_ID,LMN_MSG)VALUES(GEN_ID(GEN_LMSG_NOTAS_LMN_ID,1),") +
        Numero(NOT_ID) + u',' + TextoMensagem(mensagem) + u')');
}

void LMSG_NOTAS_Update(TransacaoBanco& t, int LMN_ID, const QString& lida, const QString& mensagem) {
    t.Reivindica(QStringLiteral("UPDATE LMSG_NOTAS SET LMN_MSG=") + TextoMensagem(mensagem) +
                     QStringLiteral(" WHERE LMN_ID=") + Numero(LMN_ID) +
                     QStringLiteral(" and trim(coalesce(LMN_MSG,\"\"))=") + TextoSQL(lida.trimmed()),
                 MsgMensagemMudou);
}

void LMSG_NOTAS_Delete(TransacaoBanco& t, int LMN_ID, const QString& lida) {
    t.Reivindica(QStringLiteral("DELETE FROM LMSG_NOTAS WHERE LMN_ID=") + Numero(LMN_ID) +
                     QStringLiteral(" and trim(coalesce(LMN_MSG,\"\"))=") + TextoSQL(lida.trimmed()),
                 MsgMensagemMudou);
}

// NOTAS_WS_LOG

void TTab_NOTAS_WS_LOG::Insert(int NOT_ID, int NWS_CSTAT, const QString& NWS_EVENTO,
                               const QString& NWS_NRO_PROTOCOLO, const QString& NWS_DH_PROTOCOLO,
                               const QString& NWS_RETORNO_FUNC, const QString& NWS_RETWS,
                               const QString& NWS_RESULTADO) {
    // The entry with its replies, or none (the failure told); a log that could not be written never
    // undoes what the call did. (A reply too large for the gateway is left out, told.) A character the
    // database can't keep (an emoji a refusal quotes) is logged as its code, never costing the entry.
    EmTransacao([&](TransacaoBanco& t) {
        const int chave = Bdfb->GetGenerator(QStringLiteral("GEN_NOTAS_WS_LOG_NWS_ID"), true);
        // Cut to the columns, so that an odd reply never costs the log entry.
        t.Executa(QStringLiteral("INSERT INTO NOTAS_WS_LOG(NWS_ID,NOT_ID,NWS_DH,NWS_EVENTO,NWS_CSTAT,"
                                 "NWS_NRO_PROTOCOLO,NWS_DH_PROTOCOLO)VALUES(") +
                  Numero(chave) + u',' + Numero(NOT_ID) + u',' + DataHoraSQL(AgoraEmpresa()) + u',' +
                  TextoSQL(CortaTexto(TextoArmazenavel(NWS_EVENTO), 20)) + u',' + Numero(NWS_CSTAT) + u',' +
                  TextoSQL(CortaTexto(TextoArmazenavel(NWS_NRO_PROTOCOLO), 30)) + u',' +
                  TextoSQL(CortaTexto(TextoArmazenavel(NWS_DH_PROTOCOLO), 30)) + u')');
        const QString tabela = QStringLiteral("NOTAS_WS_LOG");
        const QString campoID = QStringLiteral("NWS_ID");
        Bdfb->SalvaTexto(tabela, campoID, QStringLiteral("NWS_RETWS"), Numero(chave),
                         TextoArmazenavel(NWS_RETWS));
        if (t.Condenada()) return;
        Bdfb->SalvaTexto(tabela, campoID, QStringLiteral("NWS_RESULTADO"), Numero(chave),
                         TextoArmazenavel(NWS_RESULTADO));
        if (t.Condenada()) return;
        Bdfb->SalvaTexto(tabela, campoID, QStringLiteral("NWS_RETORNO_FUNC"), Numero(chave),
                         TextoArmazenavel(NWS_RETORNO_FUNC));
    });
}

void TTab_NOTAS_WS_LOG::Delete(int NWS_ID) {
    Bdfb->ExecSQL(QStringLiteral("DELETE FROM NOTAS_WS_LOG WHERE NWS_ID=") + Numero(NWS_ID));
}

void TTab_NOTAS_WS_LOG::Delete_Todos(int NOT_ID) {
    Bdfb->ExecSQL(QStringLiteral("DELETE FROM NOTAS_WS_LOG WHERE NOT_ID=") + Numero(NOT_ID));
}

void TTab_NOTAS_WS_LOG::Delete_Sem_Protocolo() {
    Bdfb->ExecSQL(
        QStringLiteral("DELETE FROM NOTAS_WS_LOG WHERE(NWS_NRO_PROTOCOLO IS NULL OR NWS_NRO_PROTOCOLO=") +
        TextoSQL(QString()) + QStringLiteral(")AND NWS_DH<") + DataHoraSQL(AgoraEmpresa().addDays(-60)));
}

// DI_ITEM

void TTab_DI_ITEM::Insert(int AD_ID, const QString& MAT_ID, const QString& DII_DESCRICAO, Moeda DII_QUANT,
                          double DII_VUCV) {
    Bdfb->ExecSQL(
        QStringLiteral("INSERT INTO DI_ITEM(DII_ID,AD_ID,MAT_ID,DII_QUANT,DII_VUCV,DII_DESCRICAO)VALUES(") +
        SQLProximoId(QStringLiteral("DI_ITEM"), QStringLiteral("DII_ID")) + u',' + Numero(AD_ID) + u',' +
        ProdutoOuNulo(MAT_ID) + u',' + DII_QUANT.Texto() + u',' + NumeroSQL(DII_VUCV) + u',' +
        TextoSQL(CortaTexto(RemoveCaracteresEspeciais(DII_DESCRICAO), 100)) + u')');
}

DI_ITEM_Lido::DI_ITEM_Lido(int DII_ID) : chave_(DII_ID) {
    TNQuery q(QStringLiteral(
                  "SELECT AD_ID,MAT_ID,CAST(DII_QUANT AS NUMERIC(18,4)),CAST(DII_VUCV AS NUMERIC(18,4))FROM "
                  "DI_ITEM WHERE "
                  "DII_ID=") +
              Numero(DII_ID));
    if (q.Eof()) return;
    const auto nulo = [&q](int i, const QString& valor) {
        return q.Fields(i).IsNull() ? QStringLiteral("NULL") : valor;
    };
    condicao_ =
        QStringLiteral("DII_ID=") + Numero(DII_ID) + QStringLiteral(" AND AD_ID IS NOT DISTINCT FROM ") +
        nulo(0, Numero(q.Fields(0).AsInteger())) + QStringLiteral(" AND MAT_ID IS NOT DISTINCT FROM ") +
        nulo(1, TextoSQL(q.Fields(1).AsString())) +
        QStringLiteral(" AND CAST(DII_QUANT AS NUMERIC(18,4)) IS NOT DISTINCT FROM ") +
        nulo(2, q.Fields(2).AsMoeda().Texto(4)) +
        QStringLiteral(" AND CAST(DII_VUCV AS NUMERIC(18,4)) IS NOT DISTINCT FROM ") +
        nulo(3, q.Fields(3).AsMoeda().Texto(4));
}

QString DI_ITEM_Lido::Condicao() const {
    return Existe() ? condicao_ : QStringLiteral("1=0");
}

namespace {

// `comando` (without WHERE) on the item as it was read: none changed means another workstation changed
// or deleted it meanwhile, told and the operation undone.
void ReivindicaItemDI(TransacaoBanco& t, const DI_ITEM_Lido& item, const QString& comando) {
    if (t.Executa(comando + QStringLiteral(" WHERE ") + item.Condicao()) > 0) return;
    const bool existe = Bdfb->SelectUmValor(QStringLiteral("SELECT COUNT(*)FROM DI_ITEM WHERE DII_ID=") +
                                            Numero(item.Chave()))
                            .toInt() > 0;
    t.Recusa(existe ? MsgRegistroMudouOutraEstacao : MsgRegistroApagadoOutraEstacao);
}

} // namespace

void TTab_DI_ITEM::Update(TransacaoBanco& t, const DI_ITEM_Lido& item, const QString& MAT_ID) {
    // An empty product clears the link: an empty code would refer to no product.
    ReivindicaItemDI(t, item, QStringLiteral("UPDATE DI_ITEM SET MAT_ID=") + ProdutoOuNulo(MAT_ID));
}

void TTab_DI_ITEM::Update(TransacaoBanco& t, const DI_ITEM_Lido& item, Moeda DII_QUANT, double DII_VUCV) {
    ReivindicaItemDI(t, item,
                     QStringLiteral("UPDATE DI_ITEM SET DII_QUANT=") + DII_QUANT.Texto() +
                         QStringLiteral(",DII_VUCV=") + NumeroSQL(DII_VUCV));
}

void TTab_DI_ITEM::Update(TransacaoBanco& t, const DI_ITEM_Lido& item, double DII_VALOR, Moeda DII_PIS,
                          Moeda DII_COFINS, Moeda DII_PIS_ALIQ, Moeda DII_COFINS_ALIQ) {
    ReivindicaItemDI(t, item,
                     QStringLiteral("UPDATE DI_ITEM SET DII_VALOR=") + NumeroSQL(DII_VALOR) +
                         QStringLiteral(",DII_PIS=") + DII_PIS.Texto() + QStringLiteral(",DII_COFINS=") +
                         DII_COFINS.Texto() + QStringLiteral(",DII_PIS_ALIQ=") + DII_PIS_ALIQ.Texto() +
                         QStringLiteral(",DII_COFINS_ALIQ=") + DII_COFINS_ALIQ.Texto());
}

void TTab_DI_ITEM::Update_AbreDi(int DI_ID) {
    Bdfb->ExecSQL(QStringLiteral("UPDATE DI_ITEM SET DII_VALOR=NULL,DII_PIS=NULL,DII_COFINS=NULL WHERE AD_ID "
                                 "IN(SELECT AD_ID FROM DI_ADICAO WHERE DI_ID=") +
                  Numero(DI_ID) + u')');
}

void TTab_DI_ITEM::Delete(TransacaoBanco& t, const DI_ITEM_Lido& item) {
    ReivindicaItemDI(t, item, QStringLiteral("DELETE FROM DI_ITEM"));
}

// ITEMLP

QString TTab_ITEMLP::Insert(int ILP_ID, int LOP_ID, const QString& MAT_ID, double ILP_QUANT,
                            double ILP_QUANT_S, double ILP_QUANT_R, double ILP_CUSTO, bool RetornarSQL) {
    const QString chave =
        ILP_ID == ValorNulo ? QStringLiteral("GEN_ID(GEN_ITEMLP_ILP_ID,1)") : Numero(ILP_ID);
    const QString custo = ILP_CUSTO == ValorNulo ? QStringLiteral("NULL") : NumeroSQL(ILP_CUSTO);
    return Executa(QStringLiteral("INSERT INTO ITEMLP(ILP_ID,LOP_ID,MAT_ID,ILP_QUANT,ILP_QUANT_S,ILP_QUANT_R,"
                                  "ILP_CUSTO)VALUES (") +
                       chave + u',' + Numero(LOP_ID) + u',' + TextoSQL(CortaTexto(MAT_ID, 20)) +
                       QStringLiteral(", ") + NumeroSQL(ILP_QUANT) + QStringLiteral(", ") +
                       NumeroSQL(ILP_QUANT_S) + QStringLiteral(", ") + NumeroSQL(ILP_QUANT_R) +
                       QStringLiteral(", ") + custo + u')',
                   RetornarSQL);
}

void TTab_ITEMLP::Update_CUSTO(TransacaoBanco& t, int LOP_ID, int ILP_ID, double ILP_CUSTO) {
    t.Reivindica(QStringLiteral("UPDATE ITEMLP SET ILP_CUSTO=") + NumeroSQL(ILP_CUSTO) +
                     QStringLiteral(" WHERE ILP_ID=") + Numero(ILP_ID) + QStringLiteral(" AND LOP_ID=") +
                     Numero(LOP_ID),
                 QStringLiteral("Um ítem do lote foi removido em outra estação. Nada foi gravado."));
}

void TTab_ITEMLP::Update_Zera_Reserva(int LOP_ID) {
    Bdfb->ExecSQL(QStringLiteral("UPDATE ITEMLP SET ILP_QUANT_R=0 WHERE LOP_ID=") + Numero(LOP_ID));
}

void TTab_ITEMLP::Update_Lote_Zera_Separacao(int LOP_ID) {
    Bdfb->ExecSQL(
        QStringLiteral("UPDATE ITEMLP SET ILP_QUANT_R=ILP_QUANT_R+ILP_QUANT_S,ILP_QUANT_S=0 WHERE LOP_ID=") +
        Numero(LOP_ID));
}

void TTab_ITEMLP::Delete(int LOP_ID, const QString& MAT_ID) {
    Bdfb->ExecSQL(QStringLiteral("DELETE FROM ITEMLP WHERE LOP_ID=") + Numero(LOP_ID) +
                  QStringLiteral(" AND MAT_ID=") + TextoSQL(MAT_ID));
}

void TTab_ITEMLP::Delete_Todos(int LOP_ID) {
    Bdfb->ExecSQL(QStringLiteral("DELETE FROM ITEMLP WHERE LOP_ID=") + Numero(LOP_ID));
}

// ITEMFP

QString ITEMFP_Insert(int FP_ID, int dias, double percentual, bool RetornarSQL) {
    return Executa(QStringLiteral("INSERT INTO ITEMFP(IFP_ID,FP_ID,IFP_DIAS,IFP_PERCENTUAL)VALUES(") +
                       SQLProximoId(QStringLiteral("ITEMFP"), QStringLiteral("IFP_ID")) + u',' +
                       Numero(FP_ID) + u',' + Numero(dias) + u',' + NumeroSQL(percentual) + u')',
                   RetornarSQL);
}

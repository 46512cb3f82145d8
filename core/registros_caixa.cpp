#include "core/registros_caixa.h"

#include "core/bdfb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"

namespace {

QString Numero(int valor) {
    return QString::number(valor);
}

QString Valor(Moeda valor) {
    return NumeroSQL(valor.ParaDouble());
}

} // namespace

QString CAIXA_MOV_Insert(int CXM_ID, int CX_ID, QChar CXM_TIPO, const QDateTime& CXM_DATA,
                         const QString& CXM_HISTORICO, const QString& CXM_DOC, Moeda CXM_VALOR,
                         bool RetornarSQL) {
    const QString comando =
        QStringLiteral(
            "INSERT INTO CAIXA_MOV(CXM_ID,CX_ID,CXM_TIPO,CXM_DATA,CXM_HISTORICO,CXM_DOC,CXM_VALOR,USU_ID)"
            "VALUES(") +
        Numero(CXM_ID) + u',' + Numero(CX_ID) + u',' + TextoSQL(QString(CXM_TIPO)) + u',' +
        DataSQL(CXM_DATA) + u',' + TextoSQL(CortaTexto(CXM_HISTORICO, 80)) + u',' +
        TextoSQL(CortaTexto(CXM_DOC, 10)) + u',' + Valor(CXM_VALOR) + u',' + Numero(IdUsuario) + u')';
    if (RetornarSQL) return comando;
    Bdfb->ExecSQL(comando);
    return {};
}

bool CAIXA_MOV_Update(int CXM_ID, const QString& CXM_HISTORICO, const QString& CXM_DOC,
                      const QDateTime& CXM_DATA, Moeda CXM_VALOR) {
    return EmTransacao([&](TransacaoBanco& t) {
        t.Reivindica(QStringLiteral("UPDATE CAIXA_MOV SET CXM_DATA=") + DataSQL(CXM_DATA) +
                         QStringLiteral(",CXM_HISTORICO=") + TextoSQL(CortaTexto(CXM_HISTORICO, 80)) +
                         QStringLiteral(",CXM_DOC=") + TextoSQL(CortaTexto(CXM_DOC, 10)) +
                         QStringLiteral(",CXM_VALOR=") + Valor(CXM_VALOR) + QStringLiteral(",USU_ID=") +
                         Numero(IdUsuario) + QStringLiteral(" WHERE CXM_ID=") + Numero(CXM_ID) +
                         QStringLiteral(" AND CXC_ID IS NULL"),
                     MsgMovimentoConciliadoAlterar);
    });
}

void CAIXA_MOV_Fecha(int CXC_ID) {
    Bdfb->ExecSQL(QStringLiteral("UPDATE CAIXA_MOV SET CXC_ID=") + Numero(CXC_ID) +
                  QStringLiteral(" WHERE CXC_ID IS NULL"));
}

QString CAIXA_MOV_Delete(int CXM_ID) {
    return QStringLiteral("DELETE FROM CAIXA_MOV WHERE CXM_ID=") + Numero(CXM_ID) +
           QStringLiteral(" AND CXC_ID IS NULL");
}

Moeda CAIXA_MOV_SaldoAberto(int CX_ID) {
    return Moeda::DeDouble(
        Bdfb->SelectUmNumero(QStringLiteral("SELECT SUM(CXM_VALOR)FROM CAIXA_MOV WHERE CXC_ID IS NULL "
                                            "AND CX_ID=") +
                             Numero(CX_ID)));
}

void CAIXA_TRANSF_Insert(int CXT_ID, int CXM_ID_O, int CXM_ID_D, const QDateTime& CXT_DH, Moeda CXT_VALOR,
                         const QString& CXT_OBS) {
    Bdfb->ExecSQL(
        QStringLiteral("INSERT INTO CAIXA_TRANSF(CXT_ID,CXM_ID_O,CXM_ID_D,CXT_DH,CXT_VALOR,CXT_OBS)VALUES(") +
        Numero(CXT_ID) + u',' + Numero(CXM_ID_O) + u',' + Numero(CXM_ID_D) + u',' + DataSQL(CXT_DH) + u',' +
        Valor(CXT_VALOR) + u',' + TextoSQL(CortaTexto(CXT_OBS, 30)) + u')');
}

QString CAIXA_TRANSF_Delete(const RegistroLido& lido) {
    return QStringLiteral("DELETE FROM CAIXA_TRANSF WHERE ") + lido.PelaChave();
}

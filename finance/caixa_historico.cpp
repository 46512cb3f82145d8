#include "finance/caixa_historico.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/reivindica_registro.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"

namespace CaixaHistorico {

QString LetraTipo(const QString& opcao) {
    if (opcao == OpcoesTipo.at(0)) return QStringLiteral("E");
    if (opcao == OpcoesTipo.at(1)) return QStringLiteral("S");
    return {};
}

QString LegendaTipo(const QString& letra) {
    const QString l = letra.trimmed();
    if (l == QLatin1String("E")) return QStringLiteral("ENTRADAS");
    if (l == QLatin1String("S")) return QStringLiteral("SAÍDAS");
    return QStringLiteral("TODAS");
}

QString SQLLista() {
    return QStringLiteral("select a.*,b.cx_nome from CAIXA_HISTORICO a left join caixa b on a.cx_id=b.cx_id "
                          "ORDER BY B.CX_NOME,A.CH_TEXTO");
}

QStringList Textos(int cx_id, QChar es) {
    QStringList textos;
    for (TNQuery q(QStringLiteral("select ch_texto from caixa_historico where (cx_id=") +
                   QString::number(cx_id) + QStringLiteral(" or cx_id is null) and (") +
                   CampoIgualTexto(QStringLiteral("ch_es"), QString(es)) +
                   QStringLiteral(" or ch_es is null) order by ch_texto"));
         !q.Eof(); q.Next())
        textos << q.Fields(0).AsString().trimmed();
    return textos;
}

bool Insere(const QString& texto, const QString& tipo, int cx_id) {
    const QString limpo = texto.trimmed().toUpper().left(50);
    if (limpo.isEmpty()) {
        MostraMensagem(QStringLiteral("O preenchimento do campo Histórico Padrão é obrigatório."));
        return false;
    }
    const QString letra = LetraTipo(tipo);
    Bdfb->ExecSQL(QStringLiteral("INSERT INTO CAIXA_HISTORICO (CH_ID, CH_TEXTO, CX_ID, CH_ES) VALUES (") +
                  SQLProximoId(QStringLiteral("CAIXA_HISTORICO"), QStringLiteral("CH_ID")) + u',' +
                  TextoSQL(limpo) + u',' + (cx_id > 0 ? QString::number(cx_id) : QStringLiteral("null")) +
                  u',' + (letra.isEmpty() ? QStringLiteral("null") : TextoSQL(letra)) + u')');
    return true;
}

bool Apaga(int ch_id) {
    // The text as it was when asked about: changed or deleted on another workstation meanwhile, it is told
    // and stays.
    const RegistroLido lido(QStringLiteral("caixa_historico"), QStringLiteral("ch_id"),
                            QString::number(ch_id));
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar o Histórico selecionada?"), FocoNao))
        return false;
    return ReivindicaRegistroLido(lido, QStringLiteral("delete from caixa_historico"));
}

} // namespace CaixaHistorico

#include "fiscaldocs/localiza_documento.h"

#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"

namespace {

QString NomeModelo(const QString& modelo) {
    if (modelo == u"55") return QStringLiteral("NF-e (55)");
    if (modelo == u"65") return QStringLiteral("NFC-e (65)");
    if (modelo == u"57") return QStringLiteral("CT-e (57)");
    if (modelo.isEmpty()) return QStringLiteral("Nota sem modelo");
    return QStringLiteral("Nota modelo ") + modelo;
}

QString Filtro(const DocumentoProcurado& p) {
    QString f;
    // The key names one document by itself; the rest would only hide a key stored with another number.
    if (!p.chave.isEmpty()) return QStringLiteral(" and n.NOT_CHAVE_NFE=") + TextoSQL(p.chave);
    f += QStringLiteral(" and n.NOT_NUM=") + NumeroSQL(double(p.numero));
    if (!p.modelos.isEmpty()) {
        QStringList m;
        for (const QString& modelo : p.modelos)
            m << TextoSQL(modelo);
        f += QStringLiteral(" and n.NOT_MODELO in (") + m.join(u',') + u')';
    }
    if (p.serie >= 0) f += QStringLiteral(" and n.NOT_SERIE=") + QString::number(p.serie);
    if (!p.entradaSaida.isEmpty()) f += QStringLiteral(" and n.NOT_ES=") + TextoSQL(p.entradaSaida);
    if (p.emitente == EmitenteDocumento::Empresa)
        f += QStringLiteral(" and coalesce(n.NOT_LAN_EMI,\"\")<>\"L\"");
    else if (p.emitente == EmitenteDocumento::Terceiro) {
        f += QStringLiteral(" and n.NOT_LAN_EMI=\"L\"");
        if (!p.cnpjEmitente.isEmpty()) f += QStringLiteral(" and n.CF_CPF_CNPJ=") + TextoSQL(p.cnpjEmitente);
    }
    return f;
}

QString Procurado(const DocumentoProcurado& p) {
    if (!p.chave.isEmpty()) return QStringLiteral("a chave de acesso ") + p.chave;
    QString t = QStringLiteral("o número ") + QString::number(p.numero);
    if (p.serie >= 0) t += QStringLiteral(" da série ") + QString::number(p.serie);
    return t;
}

} // namespace

QString DescreveDocumento(const DocumentoAchado& d) {
    QString t = NomeModelo(d.modelo) + QStringLiteral(" série ") + QString::number(d.serie) +
                QStringLiteral(" nº ") + QString::number(d.numero);
    t += d.entradaSaida == u"E" ? QStringLiteral(", entrada") : QStringLiteral(", saída");
    if (d.dh.isValid()) t += QStringLiteral(" de ") + FormataData(d.dh.date());
    if (!d.pessoa.isEmpty()) t += QStringLiteral(", ") + d.pessoa;
    return t;
}

QList<DocumentoAchado> DocumentosProcurados(const DocumentoProcurado& p) {
    QString sql =
        QStringLiteral("select n.NOT_ID,n.NOT_MODELO,n.NOT_SERIE,n.NOT_NUM,n.NOT_ES,n.NOT_CHAVE_NFE,"
                       "n.NOT_DH,n.CF_NOME from NOTAS n where 1=1") +
        Filtro(p);
    if (!p.condicao.isEmpty()) sql += QStringLiteral(" and (") + p.condicao + u')';
    TNQuery q(sql + QStringLiteral(" order by n.NOT_DH,n.NOT_ID"));
    QList<DocumentoAchado> achados;
    for (; !q.Eof(); q.Next()) {
        DocumentoAchado d;
        d.notId = q.FieldByName(QStringLiteral("NOT_ID")).AsInteger();
        d.modelo = q.FieldByName(QStringLiteral("NOT_MODELO")).AsString().trimmed();
        d.serie = q.FieldByName(QStringLiteral("NOT_SERIE")).AsInteger();
        d.numero = static_cast<qint64>(q.FieldByName(QStringLiteral("NOT_NUM")).AsFloat());
        d.entradaSaida = q.FieldByName(QStringLiteral("NOT_ES")).AsString().trimmed();
        d.chave = q.FieldByName(QStringLiteral("NOT_CHAVE_NFE")).AsString().trimmed();
        d.dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
        d.pessoa = q.FieldByName(QStringLiteral("CF_NOME")).AsString().trimmed();
        achados << d;
    }
    return achados;
}

ResultadoBusca LocalizaDocumento(const DocumentoProcurado& p, DocumentoAchado& achado, bool pergunta,
                                 QString& recusa) {
    recusa.clear();
    achado = {};
    const QList<DocumentoAchado> achados = DocumentosProcurados(p);
    if (achados.isEmpty()) {
        recusa = QStringLiteral("Nenhum documento encontrado com ") + Procurado(p) + u'.';
        return ResultadoBusca::NaoAchado;
    }
    if (achados.size() == 1) {
        achado = achados.first();
        return ResultadoBusca::Achado;
    }
    QStringList nomes;
    for (const DocumentoAchado& d : achados)
        nomes << DescreveDocumento(d);
    if (pergunta) {
        // Nothing chosen beforehand: which one is meant only the user knows.
        const int i = EscolheOpcao(QStringLiteral("Há mais de um documento com ") + Procurado(p) +
                                       QStringLiteral(". Escolha qual:"),
                                   nomes, false, 0);
        if (i <= 0 || i > achados.size()) return ResultadoBusca::Desistiu;
        achado = achados[i - 1];
        return ResultadoBusca::Achado;
    }
    recusa = QStringLiteral("Há mais de um documento com ") + Procurado(p) + QStringLiteral(":\r") +
             nomes.join(u'\r') + QStringLiteral("\rInforme a chave de acesso do documento.");
    return ResultadoBusca::Varios;
}

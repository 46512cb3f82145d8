// The participant lines of the accounting system's participants file, from the recipient or issuer data
// stored with a note.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/documentos.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "taxbooks/arquivos_exportacao.h"
#include "taxbooks/prosoft.h"

namespace {

QString T(const QString& texto, int largura) {
    return PreencheDireita(TextoRegistroFixo(texto), largura, u' ');
}

QString CodigoMunicipio(const QString& uf, const QString& municipio) {
    if (uf == u"EX") return QStringLiteral("9999999");
    const QString nome = RemoveAcentos(RemoveAspas(municipio.trimmed())).toUpper();
    if (nome.isEmpty()) return {};
    return Bdfb->SelectUmValor(QStringLiteral("select codigo from ta_cidade where ") +
                               CampoIgualTexto(QStringLiteral("uf"), uf) + QStringLiteral(" and ") +
                               CampoIgualTexto(QStringLiteral("nome"), nome));
}

QString Cep(const QString& cep) {
    if (cep.trimmed().isEmpty()) return QStringLiteral("40000-000");
    const QString digitos = PreencheDireita(SoNumeros(cep), 8, u'0');
    return digitos.left(5) + u'-' + digitos.mid(5, 3);
}

} // namespace

void GeraTerceirosProsoft(int /*p_id*/, int not_id, const QString& ie, QStringList& lista, QDate hoje,
                          const std::function<void(QStringList&)>& descarrega) {
    TNQuery q(QStringLiteral("select * from notas_dest where not_id=") + NumeroSQL(not_id));
    for (; !q.Eof(); q.Next()) {
        auto campo = [&q](const char* nome) { return q.FieldByName(QLatin1String(nome)).AsString(); };
        const QString documento = campo("DEST_CNPJ_CPF").trimmed();
        const QString uf = campo("DEST_UF").trimmed();
        const bool pessoaFisica = documento.size() == 11;
        const QString municipio = CodigoMunicipio(uf, campo("DEST_XMUN"));
        const QString nome = campo("DEST_XNOME");
        const TCampo pais = q.FieldByName(QStringLiteral("DEST_CPAIS"));

        QString l;
        l.reserve(646);
        l += QStringLiteral("TRC       ") + (pessoaFisica ? u'1' : u'0');
        l += uf == u"EX" ? QStringLiteral("00000000000000") : T(documento, 14);
        l += T(nome, 60) + T(nome, 20) + QStringLiteral("RUA       ") + T(campo("DEST_XLGR"), 60);
        l += QStringLiteral("0         ") + QString(20, u' ') + Cep(campo("DEST_CEP"));
        l += T(campo("DEST_XBAIRRO"), 30) + T(campo("DEST_XMUN"), 30) + T(uf, 2);
        l += hoje.toString(QStringLiteral("yyyyMMdd")) + QString(5, u' ') + T(campo("DEST_FONE"), 10);
        l += QString(125, u' ') + T(pessoaFisica ? QStringLiteral("ISENTO") : NormalizaIE(ie), 20);
        l += QString(53, u' ') + T(UFEmpresa, 2) + QStringLiteral("20010101 ");
        l += PreencheEsquerda(u'0', QString::number(pais.IsNull() ? 0 : pais.AsInteger()), 4);
        l += PreencheDireita(municipio.mid(2, 5).trimmed(), 5, u'0') + QString(86, u' ');
        l += PreencheDireita(municipio, 10, u'9') + QStringLiteral("BAIRRO    S");
        l += (pessoaFisica ? u'N' : u'S') + QString(17, u' ') + QStringLiteral("NNNN");
        lista << l;
        if (lista.size() > 200 && descarrega) descarrega(lista);
    }
}

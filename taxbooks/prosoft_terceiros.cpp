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

// A code or number, blank-filled; one that doesn't fit is refused.
QString T(const QString& texto, int largura, const QString& campo) {
    return CampoFixoDireita(TextoRegistroFixo(texto), largura, u' ', campo);
}

// Free text: the layout keeps its first `largura` characters.
QString D(const QString& texto, int largura) {
    return DescricaoColuna(TextoRegistroFixo(texto), largura);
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
    const QString digitos = CampoFixoDireita(SoNumeros(cep), 8, u'0', QStringLiteral("CEP"));
    return digitos.left(5) + u'-' + digitos.mid(5, 3);
}

// The phone's digits ("(71) 3333-4444" is stored with its signs). A mobile's 11 digits don't fit the
// layout's 10: contact data, not a figure of the books, so left blank rather than wrong or blocking.
QString Fone(const QString& fone) {
    const QString digitos = SoNumeros(fone);
    return digitos.size() > 10 ? QString(10, u' ') : digitos.leftJustified(10, u' ');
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
        try {
            l +=
                uf == u"EX" ? QStringLiteral("00000000000000") : T(documento, 14, QStringLiteral("CNPJ/CPF"));
            l += D(nome, 60) + D(nome, 20) + QStringLiteral("RUA       ") + D(campo("DEST_XLGR"), 60);
            l += QStringLiteral("0         ") + QString(20, u' ') + Cep(campo("DEST_CEP"));
            l += D(campo("DEST_XBAIRRO"), 30) + D(campo("DEST_XMUN"), 30) + T(uf, 2, QStringLiteral("UF"));
            l += hoje.toString(QStringLiteral("yyyyMMdd")) + QString(5, u' ') + Fone(campo("DEST_FONE"));
            l += QString(125, u' ') + T(pessoaFisica ? QStringLiteral("ISENTO") : NormalizaIE(ie), 20,
                                        QStringLiteral("inscrição estadual"));
            l += QString(53, u' ') + T(UFEmpresa, 2, QStringLiteral("UF da empresa")) +
                 QStringLiteral("20010101 ");
            l += CampoFixoEsquerda(u'0', QString::number(pais.IsNull() ? 0 : pais.AsInteger()), 4,
                                   QStringLiteral("país"));
            l += CampoFixoDireita(municipio.mid(2, 5).trimmed(), 5, u'0', QStringLiteral("município")) +
                 QString(86, u' ');
            l += CampoFixoDireita(municipio, 10, u'9', QStringLiteral("município")) +
                 QStringLiteral("BAIRRO    S");
        } catch (CampoNaoCabe& e) {
            throw e.NoRegistro(QStringLiteral("Participante ") + documento);
        }
        l += (pessoaFisica ? u'N' : u'S') + QString(17, u' ') + QStringLiteral("NNNN");
        lista << l;
        if (lista.size() > 200 && descarrega) descarrega(lista);
    }
}

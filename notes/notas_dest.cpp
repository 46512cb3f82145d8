#include "notes/notas_dest.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/notas_estados.h"

#include <QStringList>

namespace {

QString Fone(const QString& ddd, const QString& num) {
    return (QStringLiteral("(") + ddd.trimmed() + QStringLiteral(") ") + num.trimmed()).left(14);
}

QString CodigoOuNulo(const TCampo& campo) {
    return campo.IsNull() ? QStringLiteral("NULL") : QString::number(campo.AsLargeInt());
}

} // namespace

QString FoneDestinatario(const QString& faxDdd, const QString& faxNum, const QString& telDdd,
                         const QString& telNum, const QString& celDdd, const QString& celNum) {
    if (!faxNum.trimmed().isEmpty()) return Fone(faxDdd, faxNum);
    if (!telNum.trimmed().isEmpty()) return Fone(telDdd, telNum);
    return Fone(celDdd, celNum);
}

QString CepDestinatario(const QString& cep) {
    return PreencheDireita(SoNumeros(cep), 8, QChar(' '));
}

QString MsgCepDestinatarioInvalido(const QString& cep) {
    return QStringLiteral("O CEP do destinatário (%1) é inválido: um CEP tem 8 dígitos. Corrija o cadastro "
                          "da pessoa.")
        .arg(cep.trimmed());
}

namespace TdmoB {

void Insere_Notas_Dest(int not_id) {
    const QString id = QString::number(not_id);
    // The party read inside the operation that writes its copies: another workstation's change of the
    // note since then makes the write fail rather than copy a party the note no longer has.
    TransacaoBanco t;
    QString cnpj, nome, ie, pessoa, estado;
    QStringList valores;
    {
        TNQuery q(
            "select   a.P_ID, a.NOT_SITUACAO, a.NOT_STATUS_XML, b.NOT_ID as NOT_ID_DEST,  c.P_CPF_CNPJ,  "
            "c.P_NOME,  c.P_ENDERECO,  c.p_nro,  "
            "c.p_complemento,  c.P_BAIRRO,  c.p_cod_cidade,  c.P_CIDADE,  a.NOT_UF,  c.P_CEP,  c.P_FAX_DDD,  "
            "c.P_FAX_NUM,c.P_CEL_DDD,  c.P_CEL_NUM,  c.P_TEL_DDD,  c.P_TEL_NUM,  c.P_IE,  c.p_cod_pais "
            "from notas a    left join notas_dest b on a.not_id=b.not_id left join cliente c on "
            "a.p_id=c.p_id "
            "where a.p_id is not null and a.not_id=" +
            id);
        if (q.IsEmpty()) {
            t.Confirma(); // nothing to copy; an operation this one joined goes on
            return;
        }
        // A document the authority received states its copy; a quote, or a note confirmed and not yet
        // sent (or rejected, to be corrected and sent again), still takes the registry's.
        const QString situacao = q.FieldByName("NOT_SITUACAO").AsString().trimmed();
        const TCampo& status = q.FieldByName("NOT_STATUS_XML");
        if (situacao == NotaCodigos::SituacaoNota) {
            if (status.IsNull()) t.Recusa(MsgNotaConfirmadaDestinatario);
            if (status.AsInteger() != NotaCodigos::StatusNaoTransmitida)
                t.Recusa(MsgNotaTransmitidaDestinatario);
        }
        pessoa = QString::number(q.FieldByName("P_ID").AsInteger());
        estado = QStringLiteral(" and coalesce(NOT_SITUACAO,\"\")=") + TextoSQL(situacao) +
                 QStringLiteral(" and NOT_STATUS_XML") +
                 (status.IsNull() ? QStringLiteral(" is null")
                                  : QStringLiteral("=") + QString::number(status.AsInteger()));
        const auto texto = [&q](const char* campo) { return q.FieldByName(campo).AsString(); };
        const auto corta = [&texto](const char* campo, int largura) {
            return TextoSQL(CortaTexto(texto(campo), largura));
        };

        if (SoNumeros(texto("P_CEP")).size() > 8) t.Recusa(MsgCepDestinatarioInvalido(texto("P_CEP")));
        cnpj = corta("P_CPF_CNPJ", 14);
        nome = corta("P_NOME", 60);
        ie = corta("P_IE", 14);
        valores = QStringList{
            cnpj,
            nome,
            corta("P_ENDERECO", 60),
            corta("p_nro", 10),
            corta("p_complemento", 60),
            corta("P_BAIRRO", 60),
            CodigoOuNulo(q.FieldByName("p_cod_cidade")),
            corta("P_CIDADE", 60),
            corta("NOT_UF", 2),
            TextoSQL(CepDestinatario(texto("P_CEP"))),
            CodigoOuNulo(q.FieldByName("p_cod_pais")),
            TextoSQL(FoneDestinatario(texto("P_FAX_DDD"), texto("P_FAX_NUM"), texto("P_TEL_DDD"),
                                      texto("P_TEL_NUM"), texto("P_CEL_DDD"), texto("P_CEL_NUM"))),
            ie,
        };
    }
    const QStringList colunas = {"DEST_CNPJ_CPF", "DEST_XNOME", "DEST_XLGR", "DEST_NRO", "DEST_XCPL",
                                 "DEST_XBAIRRO",  "DEST_CMUN",  "DEST_XMUN", "DEST_UF",  "DEST_CEP",
                                 "DEST_CPAIS",    "DEST_FONE",  "DEST_IE"};

    // Both copies or neither, the note claimed first: still in the situation, status and party read, so a
    // confirmation or a send of another workstation meanwhile finds its copy as it read it.
    t.Reivindica("UPDATE NOTAS SET CF_CPF_CNPJ=" + cnpj + ",CF_NOME=" + nome + ",CF_IE=" + ie +
                     " WHERE NOT_ID=" + id + " and P_ID=" + pessoa + estado,
                 MsgNotaMudouDestinatario);
    t.Executa("UPDATE OR INSERT INTO NOTAS_DEST(NOT_ID," + colunas.join(',') + ")VALUES(" + id + "," +
              valores.join(',') + ")MATCHING(NOT_ID)");
    t.Confirma();
}

} // namespace TdmoB

#include "notes/frmreferencias_regras.h"

#include "fiscaldocs/modnota.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/cfop.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"

namespace {

// REF_TEXTO holds 70 characters: a long note number must neither fail the insert nor lose digits.
constexpr int LarguraTexto = 70;

} // namespace

bool InsereNFrefNota(int not_id, int not_id_ref, bool silencioso) {
    if (not_id_ref == 0) return false;
    TNQuery q(QStringLiteral(
                  "select a.not_id,not_status_xml,not_chave_nfe,not_uf,not_dh,not_dh_emi,b.dest_cnpj_cpf,"
                  "not_num from notas a left join notas_dest b on a.not_id=b.not_id where "
                  "not_situacao=\"N\" and not_dh_c is null and a.not_id=") +
              QString::number(not_id_ref));
    if (q.Eof()) {
        if (!silencioso) MostraMensagem(QStringLiteral("Nota não encontrada."));
        return false;
    }
    const bool eletronica = !q.FieldByName(QStringLiteral("NOT_STATUS_XML")).AsString().trimmed().isEmpty() ||
                            !q.FieldByName(QStringLiteral("NOT_CHAVE_NFE")).AsString().trimmed().isEmpty();
    const QString tipo = eletronica ? QStringLiteral("NFE") : QStringLiteral("NF");
    const QString documento = q.FieldByName(QStringLiteral("DEST_CNPJ_CPF")).AsString().trimmed();
    if (!eletronica && documento.size() != 14) {
        if (!silencioso)
            MostraMensagem(QStringLiteral("Não é possível referenciar essa nota. Não é pessoa jurídica."));
        return false;
    }
    const QDateTime emissao = q.FieldByName(QStringLiteral("NOT_DH_EMI")).AsDateTime();
    const QDateTime data = emissao.isValid() && emissao > QDateTime(QDate(2000, 1, 1), QTime(0, 0))
                               ? emissao
                               : q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
    const QString uf = q.FieldByName(QStringLiteral("NOT_UF")).AsString().trimmed();
    const QString numero = q.FieldByName(QStringLiteral("NOT_NUM")).AsString().trimmed();
    const auto texto = [&](const QString& espaco) {
        return QStringLiteral("UF: ") + uf + espaco + QStringLiteral("Emissão: ") + FormataData(data.date()) +
               espaco + QStringLiteral("Cnpj/Cpf: ") + documento + espaco + QStringLiteral("Número: ") +
               numero;
    };
    // Single spaces leave room for a nine-digit number.
    QString referencia = texto(QStringLiteral("  "));
    if (referencia.size() > LarguraTexto) referencia = texto(QStringLiteral(" "));
    Bdfb->ExecSQL(
        QStringLiteral("INSERT INTO NOTAS_NFREF(REF_ID,NOT_ID,REF_TIPO,REF_ID_DOC,REF_TEXTO)VALUES(") +
        SQLProximoId(QStringLiteral("NOTAS_NFREF"), QStringLiteral("REF_ID")) + u',' +
        QString::number(not_id) + u',' + TextoSQL(tipo) + u',' + QString::number(not_id_ref) + u',' +
        TextoSQL(DescricaoColuna(referencia, LarguraTexto).trimmed()) + u')');
    return true;
}

QString InsereNFrefChaveSQL(int not_id, const QString& chave) {
    return QStringLiteral("INSERT INTO NOTAS_NFREF(REF_ID,NOT_ID,REF_TIPO,REF_ID_DOC,REF_TEXTO)VALUES(") +
           SQLProximoId(QStringLiteral("NOTAS_NFREF"), QStringLiteral("REF_ID")) + u',' +
           QString::number(not_id) + QStringLiteral(",\"CHV\",0,") + TextoSQL(chave) + u')';
}

bool ReferenciasAlteraveis(int not_id) {
    const QString status =
        Bdfb->SelectUmValor(QStringLiteral("select not_status_xml from notas where not_id=") +
                            QString::number(not_id))
            .trimmed();
    // 4: being transmitted; what is added now would not reach the authorised NF-e.
    return (status.isEmpty() || status == u'1') && NotaNoPeriodoAberto(not_id);
}

bool EscreveReferencias(int not_id, const std::function<void(TransacaoBanco&)>& escreve) {
    return EmTransacao([&](TransacaoBanco& t) {
        t.Reivindica(
            QStringLiteral("update notas set not_status_xml=not_status_xml where not_id=") +
                QString::number(not_id) + QStringLiteral(" and coalesce(not_status_xml,1)=1"),
            QStringLiteral("A nota foi transmitida ou apagada em outra estação: suas referências não "
                           "foram alteradas."));
        escreve(t);
    });
}

QString FaltaReferenciaObrigatoria(int not_id, int cfop) {
    const QString referencias =
        QStringLiteral("select count(*) from notas_nfref r where r.not_id=") + QString::number(not_id);
    if (TCfopClass::Eh_Cfop_Devolucao(cfop)) {
        if (Bdfb->SelectUmValor(referencias).toInt() != 0) return {};
        return QStringLiteral("Em nota de devolução é obrigatório definir os documentos referenciado.");
    }
    if (!TCfopClass::Eh_Cfop_Remessa_Entrega_Futura(cfop) ||
        Bdfb->SelectUmValor(referencias +
                            QStringLiteral(" and (r.ref_tipo=\"CHV\" or exists(select 1 from notas n where "
                                           "n.not_id=r.ref_id_doc and r.ref_tipo in(\"NF\",\"NFE\") and "
                                           "n.fis_cfop in(5922,6922)))"))
                .toInt() != 0)
        return {};
    return QStringLiteral(
        "Na remessa de venda para entrega futura é obrigatório referenciar a nota de simples faturamento.");
}

QString ConfereChaveNFe(const QString& digitos) {
    if (QString recusa = RecusaDigitosDaChave(digitos); !recusa.isEmpty()) return recusa;
    // A return of goods sold on an NFC-e refers to the NFC-e's key in refNFe (the layout's TChNFe takes
    // both models).
    const QString modelo = digitos.mid(20, 2);
    if (modelo != QLatin1String("55") && modelo != QLatin1String("65"))
        return QStringLiteral("Chave inválida. Modelo da chave diferente de NFe e NFCe.");
    return {};
}

#include "notes/partilha_icms.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/notas_estados.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/tributacao_estados.h"

namespace {

// Whole days: the sharing stands through the last day of 2021 and again from 7 April 2022.
bool PeriodoDePartilha(const QDateTime& dh) {
    const QDate dia = dh.date();
    return dia >= QDate(2016, 1, 1) && (dia <= QDate(2021, 12, 31) || dia >= QDate(2022, 4, 7));
}

} // namespace

bool PartilhaSeAplica(const QDateTime& dh, const QString& ie, const QString& uf) {
    return PeriodoDePartilha(dh) && ie == QLatin1String("ISENTO") && uf != UFEmpresa &&
           uf != QLatin1String("EX");
}

void GravaNotasC101(int not_id) {
    const QString id = NumeroSQL(not_id);
    // The note held while its row is worked out from it and its items and replaced: two workstations doing
    // it take turns, the second working from what the first committed. The old row goes only with the new
    // one in: a failure leaves the note's sharing as it was.
    TransacaoBanco t;
    if (t.Trava(QStringLiteral("update notas set not_es=not_es where not_id=") + id) == 0) {
        t.Confirma(); // no note: an operation this one joined goes on
        return;
    }
    const QString apaga = QStringLiteral("delete from notas_c101 where not_id=") + id;
    QDateTime dh;
    QString ie, uf, es;
    {
        TNQuery q(QStringLiteral("select not_dh,CF_IE,NOT_UF,not_es,fis_cfop from notas where not_id=") + id);
        dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
        ie = q.FieldByName(QStringLiteral("CF_IE")).AsString().trimmed();
        uf = q.FieldByName(QStringLiteral("NOT_UF")).AsString().trimmed();
        es = q.FieldByName(QStringLiteral("NOT_ES")).AsString().trimmed();
    }
    if (!PartilhaSeAplica(dh, ie, uf)) {
        t.Executa(apaga);
        t.Confirma();
        return;
    }
    const double parteDestino = ParteDestinoPartilha(dh.date().year());
    Moeda fcp, destino, origem;
    // Read whole before anything is written.
    for (TNQuery itens(QStringLiteral("select itn_bc_icms, a.mat_id, mat_ncm, itn_icms from itemNS a,"
                                      "materiais b where a.mat_id=b.mat_id and not_id=") +
                       id);
         !itens.Eof(); itens.Next()) {
        Moeda pFCP, baseDifal;
        const Moeda interna =
            TdmoB::AliqIcmsInterna(uf, TdmoB::Ppb_item(itens.Fields(1).AsString().trimmed()),
                                   itens.Fields(2).AsString().trimmed(), pFCP, dh, baseDifal);
        const double diferenca = interna.ParaDouble() - itens.Fields(3).AsFloat() * baseDifal.ParaDouble();
        if (diferenca <= 0) continue;
        const double base = itens.Fields(0).AsFloat();
        fcp += Arredonda(base * pFCP.ParaDouble() / 100);
        destino += Arredonda(base * diferenca / 100 * parteDestino);
        origem += Arredonda(base * diferenca / 100 * (1 - parteDestino));
    }
    if (fcp <= Moeda() && destino <= Moeda() && origem <= Moeda()) {
        // nothing to share: a row from an earlier state of the note would report a sharing that is not
        t.Executa(apaga);
        t.Confirma();
        return;
    }
    if (es == NotaCodigos::Entrada) {
        fcp = -fcp;
        destino = -destino;
    }
    t.Executa(apaga);
    t.Executa(QStringLiteral(
                  "INSERT INTO "
                  "NOTAS_C101(NOT_ID,NOT_VL_FPC_UF_DEST,NOT_VL_ICMS_UF_DEST,NOT_VL_ICMS_UF_REM)VALUES(") +
              id + u',' + NumeroSQL(fcp.ParaDouble()) + u',' + NumeroSQL(destino.ParaDouble()) + u',' +
              NumeroSQL(origem.ParaDouble()) + u')');
    t.Confirma();
}

#include "notes/partilha_icms.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/notas_estados.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/consumidor_final.h"
#include "taxrules/difal.h"
#include "taxrules/difal_devolucao.h"
#include "taxrules/tributacao_estados.h"

NotaDifal NotaDifalLida(const TZorbQuery& q) {
    const QString modelo = q.FieldByName(QStringLiteral("NOT_MODELO")).AsString().trimmed();
    return {.es = q.FieldByName(QStringLiteral("NOT_ES")).AsString().trimmed(),
            .modelo = modelo.isEmpty() ? 55 : modelo.toInt(),
            .cfop = q.FieldByName(QStringLiteral("FIS_CFOP")).AsInteger(),
            .ie = q.FieldByName(QStringLiteral("CF_IE")).AsString().trimmed(),
            .uf = q.FieldByName(QStringLiteral("NOT_UF")).AsString().trimmed(),
            .dia = q.FieldByName(QStringLiteral("NOT_DH")).AsDate()};
}

std::optional<PartilhaIcms> PartilhaCalculada(int not_id) {
    const QString id = NumeroSQL(not_id);
    QDateTime dh;
    QString uf, es;
    {
        TNQuery q(QStringLiteral("select not_dh,CF_IE,NOT_UF,not_es,not_modelo,fis_cfop from notas where "
                                 "not_id=") +
                  id);
        if (q.Eof()) return std::nullopt;
        if (!NotaComDifal(NotaDifalLida(q))) return std::nullopt;
        dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
        uf = q.FieldByName(QStringLiteral("NOT_UF")).AsString().trimmed();
        es = q.FieldByName(QStringLiteral("NOT_ES")).AsString().trimmed();
    }
    PartilhaIcms p;
    for (TNQuery itens(
             QStringLiteral("select itn_bc_icms,mat_ppb,mat_ncm,itn_icms,mat_fundo_pobreza,itn_id from "
                            "itemNS a,materiais b where a.mat_id=b.mat_id and not_id=") +
             id);
         !itens.Eof(); itens.Next()) {
        // a return takes back its share of what the sale line charged, at the sale's day
        const std::optional<VendaDevolvida> venda =
            es == NotaCodigos::Entrada ? VendaDaDevolucao(itens.Fields(5).AsInteger()) : std::nullopt;
        const QDateTime dia = venda ? venda->dia : dh;
        EntradaDifal e{.uf = uf,
                       .dia = dia.date(),
                       .valor = venda ? venda->base : itens.Fields(0).AsMoeda(),
                       .interestadual = venda ? venda->aliquota : itens.Fields(3).AsMoeda(),
                       .parteDestino = ParteDestinoPartilha(dia.date().year())};
        e.interna = TdmoB::AliqIcmsInterna(uf, itens.Fields(1).AsString().trimmed() == u"S",
                                           itens.Fields(2).AsString().trimmed(), dia, e.fator);
        e.fcp = FcpDoProduto(uf, dia.date(), FundoDoCadastro(itens.Fields(4).AsString()));
        const Difal d = CalculaDifal(e);
        p.fcp += venda ? venda->Parte(d.fcp) : d.fcp;
        p.destino += venda ? venda->Parte(d.destino) : d.destino;
        p.origem += venda ? venda->Parte(d.origem) : d.origem;
    }
    // nothing to share: no row
    if (p.fcp <= Moeda() && p.destino <= Moeda() && p.origem <= Moeda()) return std::nullopt;
    if (es == NotaCodigos::Entrada) {
        p.fcp = -p.fcp;
        p.destino = -p.destino;
    }
    return p;
}

std::optional<PartilhaIcms> PartilhaGuardada(int not_id) {
    TNQuery q(QStringLiteral("select not_vl_fpc_uf_dest,not_vl_icms_uf_dest,not_vl_icms_uf_rem from "
                             "notas_c101 where not_id=") +
              NumeroSQL(not_id));
    if (q.Eof()) return std::nullopt;
    return PartilhaIcms{Arredonda(q.Fields(0).AsMoeda()), Arredonda(q.Fields(1).AsMoeda()),
                        Arredonda(q.Fields(2).AsMoeda())};
}

namespace {

QString Figuras(const std::optional<PartilhaIcms>& p) {
    if (!p) return QStringLiteral("nenhuma");
    return QStringLiteral("FCP ") + FormataValorVirgula(p->fcp) + QStringLiteral(", UF destino ") +
           FormataValorVirgula(p->destino) + QStringLiteral(", UF remetente ") +
           FormataValorVirgula(p->origem);
}

} // namespace

QString DiferencaPartilha(int not_id, const std::optional<PartilhaIcms>& guardada) {
    const std::optional<PartilhaIcms> calculada = PartilhaCalculada(not_id);
    if (calculada == guardada) return {};
    return QStringLiteral("Nota ID: ") + QString::number(not_id) +
           QStringLiteral(" com partilha do ICMS (C101) gravada diferente da calculada pela nota: gravada ") +
           Figuras(guardada) + QStringLiteral("; calculada ") + Figuras(calculada) +
           QStringLiteral(". O arquivo leva a gravada; nada foi alterado.");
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
    const std::optional<PartilhaIcms> calculada = PartilhaCalculada(not_id);
    // A row already right is left alone: a closed month's note keeps it without a write.
    if (calculada == PartilhaGuardada(not_id)) {
        t.Confirma();
        return;
    }
    t.Executa(QStringLiteral("delete from notas_c101 where not_id=") + id);
    if (calculada)
        t.Executa(
            QStringLiteral("INSERT INTO "
                           "NOTAS_C101(NOT_ID,NOT_VL_FPC_UF_DEST,NOT_VL_ICMS_UF_DEST,NOT_VL_ICMS_UF_REM)"
                           "VALUES(") +
            id + u',' + NumeroSQL(calculada->fcp.ParaDouble()) + u',' +
            NumeroSQL(calculada->destino.ParaDouble()) + u',' + NumeroSQL(calculada->origem.ParaDouble()) +
            u')');
    t.Confirma();
}

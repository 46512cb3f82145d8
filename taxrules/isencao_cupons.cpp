#include "taxrules/isencao_cupons.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "taxrules/isencao_regras.h"

#include <QDate>
#include <QDateTime>

#include <optional>
#include <vector>

using namespace isencao_pc;

namespace {

// A coupon item has no description of its own: the kit words are looked for in the registry's.
std::vector<ItemPC> ItensCupom(int cf_id) {
    std::vector<ItemPC> itens;
    TNQuery q(
        QStringLiteral("select a.icf_id,a.icf_quant,a.icf_valor,a.icf_cancelado,b.mat_ncm,b.mat_ppb,"
                       "b.mat_descricao from item_ecf a,materiais b where a.mat_id=b.mat_id and a.cf_id=%1 "
                       "order by a.icf_id")
            .arg(cf_id));
    for (; !q.Eof(); q.Next()) {
        ItemPC i;
        i.id = q.Fields(0).AsInteger();
        i.quant = q.Fields(1).AsFloat();
        i.preco = q.Fields(2).AsMoeda();
        i.cancelado = !q.Fields(3).AsString().trimmed().isEmpty();
        i.ncm = SoNumeros(q.Fields(4).AsString());
        i.ppb = q.Fields(5).AsString().trimmed() == QLatin1String("S");
        i.descricao = i.descricaoCadastro = q.Fields(6).AsString();
        itens.push_back(i);
    }
    return itens;
}

DestinoPC DestinoCupom(int cf_id, bool simulado) {
    return {QStringLiteral("item_ecf"),
            simulado ? QStringLiteral("icf_ipc_quant_simulado") : QStringLiteral("icf_ipc_quant"),
            QStringLiteral("cf_id"),
            QStringLiteral("icf_id"),
            QStringLiteral("icf_quant"),
            cf_id};
}

// Every coupon version ends by emptying the whole coupon again when its customer is a reseller.
void VersaoCupom(int versao, int cf_id, const QDateTime& data = {}, bool simulado = false) {
    OpcoesPC opcoes;
    opcoes.data = data;
    opcoes.inicioModemV3 = opcoes.inicioTabletV3 = QDate(2011, 8, 1);
    opcoes.excluiCancelados = versao >= 3;
    const DestinoPC destino = DestinoCupom(cf_id, simulado);
    AplicaVersao(versao, ItensCupom(cf_id), destino, opcoes);
    if (Bdfb->SelectUmValor(QStringLiteral("select b.cli_distribuidor from ecf a,cliente b where a.cf_id=%1 "
                                           "and a.p_id=b.p_id")
                                .arg(cf_id)) == QLatin1String("S"))
        Bdfb->ExecSQL(destino.Limpa());
}

void aplicar_isencao_PC_cupom_versao1(int cf_id) {
    VersaoCupom(1, cf_id);
}

void aplicar_isencao_PC_cupom_versao2(int cf_id) {
    VersaoCupom(2, cf_id);
}

void aplicar_isencao_PC_cupom_versao3(int cf_id, const QDateTime& cf_dh) {
    VersaoCupom(3, cf_id, cf_dh);
}

void aplicar_isencao_PC_cupom_versao4(int cf_id) {
    VersaoCupom(4, cf_id);
}

std::optional<QDateTime> DataCupom(int cf_id) {
    TNQuery q(QStringLiteral("select cf_dh from ecf where cf_id=%1").arg(cf_id));
    if (q.Eof()) return std::nullopt;
    return q.Fields(0).AsDateTime();
}

} // namespace

void TdmoB::aplicar_isencao_PC_cupom(int cf_id) {
    const std::optional<QDateTime> lida = DataCupom(cf_id);
    if (!lida) return;
    const QDateTime cf_dh = *lida;
    const QString limpa = DestinoCupom(cf_id, false).Limpa();
    const auto antes = [&](QDate dia) { return cf_dh < dia.startOfDay(); };

    // A coupon without a date falls in no period.
    if (!cf_dh.isValid() || antes(QDate(2005, 6, 1))) {
        Bdfb->ExecSQL(limpa);
        return;
    }
    if (!antes(QDate(2016, 1, 1))) {
        Bdfb->ExecSQL(limpa);
        aplicar_isencao_PC_cupom_periodo_simulado(cf_id);
        return;
    }
    if (antes(QDate(2005, 10, 14)))
        aplicar_isencao_PC_cupom_versao1(cf_id);
    else if (antes(QDate(2005, 12, 7)))
        Bdfb->ExecSQL(limpa);
    else if (antes(QDate(2007, 1, 22)))
        aplicar_isencao_PC_cupom_versao2(cf_id);
    else if (antes(QDate(2013, 4, 10)))
        aplicar_isencao_PC_cupom_versao3(cf_id, cf_dh);
    else
        aplicar_isencao_PC_cupom_versao4(cf_id);
}

void TdmoB::aplicar_isencao_PC_cupom_periodo_simulado(int cf_id) {
    VersaoCupom(4, cf_id, {}, true);
}

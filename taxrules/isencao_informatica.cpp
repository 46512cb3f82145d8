#include "taxrules/isencao_informatica.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "taxrules/cfop.h"
#include "taxrules/cfop_interno.h"
#include "taxrules/isencao_regras.h"

#include <QDate>
#include <QDateTime>

#include <optional>
#include <vector>

using namespace isencao_pc;

namespace {

std::vector<ItemPC> ItensNota(int not_id) {
    std::vector<ItemPC> itens;
    TNQuery q(
        QStringLiteral("select a.itn_id,a.itn_quant,a.itn_prven,a.mat_descricao,b.mat_ncm,b.mat_ppb,"
                       "b.mat_descricao from itemns a,materiais b where a.mat_id=b.mat_id and a.not_id=%1 "
                       "order by a.itn_id")
            .arg(not_id));
    for (; !q.Eof(); q.Next()) {
        ItemPC i;
        i.id = q.Fields(0).AsInteger();
        i.quant = q.Fields(1).AsFloat();
        i.preco = q.Fields(2).AsMoeda();
        i.descricao = q.Fields(3).AsString();
        i.ncm = SoNumeros(q.Fields(4).AsString());
        i.ppb = q.Fields(5).AsString().trimmed() == QLatin1String("S");
        i.descricaoCadastro = q.Fields(6).AsString();
        itens.push_back(i);
    }
    return itens;
}

DestinoPC DestinoNota(int not_id, bool simulado) {
    return {QStringLiteral("itemns"),
            simulado ? QStringLiteral("itn_ipc_quant_simulado") : QStringLiteral("itn_ipc_quant"),
            QStringLiteral("not_id"),
            QStringLiteral("itn_id"),
            QStringLiteral("itn_quant"),
            not_id};
}

void Versao(int versao, int not_id, const QDateTime& data = {}, bool simulado = false) {
    OpcoesPC opcoes;
    opcoes.data = data;
    opcoes.inicioModemV3 = QDate(2011, 8, 1);
    opcoes.inicioTabletV3 = QDate(2012, 4, 1);
    AplicaVersao(versao, ItensNota(not_id), DestinoNota(not_id, simulado), opcoes);
}

void aplicar_isencao_PC_versao1(int not_id) {
    Versao(1, not_id);
}

void aplicar_isencao_PC_versao2(int not_id) {
    Versao(2, not_id);
}

void aplicar_isencao_PC_versao3(int not_id, const QDateTime& not_dh) {
    Versao(3, not_id, not_dh);
}

void aplicar_isencao_PC_versao4(int not_id) {
    Versao(4, not_id);
}

// Entries pass only as sale returns; exits all but purchase returns and stock write-off.
bool OperacaoComIsencao(int cfop) {
    using cfop_interno::NaLista;
    if (cfop < 5000) return NaLista(cfop, {{1200, 1202}, 1411, {2200, 2202}, 2411});
    return !NaLista(cfop, {{5200, 5202}, 5927, {6200, 6202}, {7200, 7202}});
}

std::optional<QDateTime> DataNota(int not_id) {
    TNQuery q(QStringLiteral("select not_dh from notas where not_id=%1").arg(not_id));
    if (q.Eof()) return std::nullopt;
    return q.Fields(0).AsDateTime();
}

} // namespace

void TdmoB::aplicar_isencao_PC_periodo(int not_id, int CFOP_ARMAZENADO) {
    const std::optional<QDateTime> lida = DataNota(not_id);
    if (!lida) return;
    const QDateTime not_dh = *lida;
    const QString limpa = DestinoNota(not_id, false).Limpa();

    if (!OperacaoComIsencao(CFOP_ARMAZENADO) ||
        !TCfopClass::CFOP_Inside_Pis_Cofins_Data(CFOP_ARMAZENADO, not_dh)) {
        Bdfb->ExecSQL(limpa);
        return;
    }
    if (Bdfb->SelectUmValor(
            QStringLiteral("select b.cli_distribuidor from notas a,cliente b where a.not_id=%1 "
                           "and a.p_id=b.p_id")
                .arg(not_id)) == QLatin1String("S")) {
        Bdfb->ExecSQL(limpa);
        return;
    }

    // [inicio, fim), any hour of the day before `fim` still inside; a note without a date is in none.
    const auto entre = [&](QDate inicio, QDate fim) {
        return not_dh.isValid() && not_dh >= inicio.startOfDay() && not_dh < fim.startOfDay();
    };
    const bool vesko = GrupoVesko();
    const bool noPeriodo = entre(QDate(2005, 6, 1), QDate(2016, 1, 1)) ||
                           (vesko && (entre(QDate(2018, 5, 21), QDate(2019, 1, 1)) ||
                                      entre(QDate(2022, 12, 1), QDate(2023, 1, 1))));
    if (!noPeriodo) {
        Bdfb->ExecSQL(
            QStringLiteral(
                "update itemns set itn_ipc_quant=null where itn_ipc_quant is not null and not_id=%1")
                .arg(not_id));
        if (vesko && entre(QDate(2016, 1, 1), QDate(2018, 5, 21)))
            aplicar_isencao_PC_periodo_simulado(not_id);
        return;
    }
    if (vesko && entre(QDate(2018, 5, 21), QDate(2018, 6, 1))) aplicar_isencao_PC_periodo_simulado(not_id);

    if (not_dh < QDate(2005, 10, 14).startOfDay())
        aplicar_isencao_PC_versao1(not_id);
    else if (not_dh < QDate(2005, 12, 7).startOfDay())
        Bdfb->ExecSQL(QStringLiteral("update itemns set itn_ipc_quant=0 where not_id=%1").arg(not_id));
    else if (not_dh < QDate(2007, 1, 22).startOfDay())
        aplicar_isencao_PC_versao2(not_id);
    else if (not_dh < QDate(2013, 4, 10).startOfDay())
        aplicar_isencao_PC_versao3(not_id, not_dh);
    else if (not_dh < QDate(2016, 1, 1).startOfDay() ||
             (vesko && entre(QDate(2018, 5, 21), QDate(2019, 1, 1))))
        aplicar_isencao_PC_versao4(not_id);
    else
        MostraMensagem(QStringLiteral("Periodo não definido."));
}

void TdmoB::aplicar_isencao_PC_periodo_simulado(int not_id) {
    Versao(4, not_id, {}, true);
}

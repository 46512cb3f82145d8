// The monthly ICMS/IPI apportionment of a month of 10,000 notes and 50,000 items, rebuilt in place as the
// apportionment screen rebuilds it, against one plain query reading the same rows and columns.
#include "bench/gerador.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/periodo_fiscal_banco.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "taxbooks/apuracao.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void Apuracao(benchmark::State& estado) {
    auto dialogos = std::make_shared<DialogosAnotados>();
    const auto anterior = InstalaProvedorDialogos(dialogos);
    // The month is apportioned, so closed: rebuilding it in place is the administrator's reopened run.
    const PeriodoFiscalLiberado liberado(*Bdfb, InicioMesFiscal().year(), InicioMesFiscal().month());
    for (auto _ : estado)
        if (CalculaApuracao(1, InicioMesFiscal().year(), InicioMesFiscal().month(), Moeda(), Moeda()) != 1)
            estado.SkipWithError("apportionment not generated");
    InstalaProvedorDialogos(anterior);
    if (!dialogos->mensagens.isEmpty())
        std::fprintf(stderr, "apportionment: %s\n",
                     qPrintable(dialogos->mensagens.join(QStringLiteral(" / "))));
}

void Consulta(benchmark::State& estado) {
    const QString sql =
        QStringLiteral(
            "select n.not_id,n.not_es,n.not_posicao,n.not_vtotal,n.not_bc_icms,n.not_v_icms,n.not_bc_ipi,"
            "n.not_vipi,n.fis_cfop,n.not_vp,n.not_frete,n.not_seguro,n.not_desconto,i.itn_id,i.itn_cfop,"
            "i.cst_ipi,i.itn_quant,i.itn_prven,i.itn_despesa,i.itn_vipi,i.itn_fret_seg,i.itn_vicms_st,"
            "i.itn_vipidevol,i.pis_valor,i.cof_valor,i.itn_bc_icms,i.itn_vicms,i.itn_bc_ipi from notas n "
            "join itemns i on i.not_id=n.not_id where n.not_situacao='N' and n.not_dh_c is null and "
            "n.not_dh>='%1' and n.not_dh<'%2' order by n.not_id,i.itn_id")
            .arg(InicioMesFiscal().toString(Qt::ISODate),
                 InicioMesFiscal().addMonths(1).toString(Qt::ISODate));
    for (auto _ : estado)
        benchmark::DoNotOptimize(LeConsulta(sql));
}

} // namespace

int main(int argc, char** argv) {
    return RodaMesFiscal(argc, argv,
                         "ICMS/IPI apportionment of a month, 10,000 notes / one plain query of the same rows",
                         "Apportionment", Apuracao, Consulta, 2.0,
                         // The session's clock, which only lets past months be apportioned.
                         [] { DataHoraServidor = QDateTime::currentDateTime(); });
}

// The notes report of a month of 10,000 notes and 50,000 items, every kind ticked, as the report form
// lists it, against one plain query reading the same rows and columns.
#include "bench/gerador.h"
#include "reports/rel_notas.h"

#include <benchmark/benchmark.h>

namespace {

void Relatorio(benchmark::State& estado) {
    OpcoesRelNotas o;
    o.d1 = InicioMesFiscal();
    o.d2 = InicioMesFiscal().addMonths(1).addDays(-1);
    o.entradas = o.saidas = true;
    for (const QString& t : TiposNotaEntrada() + TiposNotaSaida())
        o.tipos.append({t, true});
    for (auto _ : estado) {
        QStringList lista;
        TotaisNotas totais;
        MontaRelatorioNotas(o, lista, nullptr, totais);
        if (lista.size() < NotasMesFiscal()) estado.SkipWithError("notes missing from the report");
        benchmark::DoNotOptimize(lista);
    }
}

// The notes with their recipients and their items' CFOPs.
void Consulta(benchmark::State& estado) {
    const QString sql =
        QStringLiteral(
            "select a.not_id,a.not_dh,a.not_serie,a.not_num,a.p_id,b.dest_xnome,b.dest_cnpj_cpf,a.not_uf,"
            "a.not_vp,a.not_vipi,a.not_frete,a.not_seguro,a.not_despesa,a.not_vipidevol,a.not_desconto,"
            "a.not_vs,a.not_bc_icms,a.not_v_icms,a.not_v_icms_s,a.not_vtotal,a.not_vpis,a.not_vcofins,"
            "a.not_nome_t,a.not_fpc_t,a.not_pedido,a.not_di,a.not_data_di,a.not_chave_nfe,a.fis_cfop,"
            "i.itn_cfop from notas a left join notas_dest b on a.not_id=b.not_id join itemns i on "
            "i.not_id=a.not_id where a.not_situacao='N' and a.not_dh_c is null and a.not_dh>='%1' and "
            "a.not_dh<'%2' order by a.not_es,a.not_dh")
            .arg(InicioMesFiscal().toString(Qt::ISODate),
                 InicioMesFiscal().addMonths(1).toString(Qt::ISODate));
    for (auto _ : estado)
        benchmark::DoNotOptimize(LeConsulta(sql));
}

} // namespace

int main(int argc, char** argv) {
    return RodaMesFiscal(argc, argv,
                         "Notes report of a month, 10,000 notes / one plain query of the same rows",
                         "NotesReport", Relatorio, Consulta, 2.0);
}

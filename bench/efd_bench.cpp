// The EFD ICMS/IPI file of a month of 10,000 notes and 50,000 items, generated as the fiscal-files form
// generates it, against one plain query reading the same rows and columns; and the generation's peak
// memory in a month of 2,000 notes against one of 10,000.
#include "bench/gerador.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/varglobal.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int Produtos = 2000;
constexpr int Itens = 5;

// Last month: a whole month, as the file is made.
QDate Inicio() {
    return PrimeiroDiaMes(QDate::currentDate().addMonths(-1));
}

// The company and its accountant as the file's opening registers need them, the month's tax
// apportionment row, and `notas` notes of five items within the month's last 28 days.
void GeraMes(BancoBench& banco, int notas) {
    GeraCadastros(banco.Conexao(), Produtos);
    QSqlQuery q(banco.Conexao());
    q.exec(QStringLiteral("update or insert into ta_cidade(codigo,uf,nome)values(2927408,'BA','SALVADOR')"
                          "matching(codigo)"));
    q.exec(QStringLiteral("delete from config"));
    q.exec(QStringLiteral(
        "insert into config(pro_cnpj,pro_uf,pro_nome,pro_municipio,pro_industrial,pro_ie,"
        "pro_cep,pro_logradouro,pro_numero,pro_bairro)values('12345678000195','BA',"
        "'EMPRESA DE BENCH LTDA','Salvador','N','123456789','40000000','Rua A','1','Centro')"));
    q.exec(QStringLiteral("delete from contador"));
    q.exec(
        QStringLiteral("insert into contador(nome,cpf,crc,cnpj,cep,endereco,numero,complemento,bairro,fone,"
                       "fax,email,cod_municipio)values('Contador','12345678909','BA1','','40000000','Rua C',"
                       "'5','','Centro','7133334444','','c@c.com','2927408')"));
    q.exec(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano)values(1,%1,%2)")
               .arg(Inicio().month())
               .arg(Inicio().year()));
    UFEmpresa = QStringLiteral("BA");
    CNPJEmpresa = QStringLiteral("12345678000195");
    VolumeNotas volume;
    volume.notas = notas;
    volume.itensPorNota = Itens;
    volume.notasPorDia = notas / 28 + 1;
    volume.ultima = QDateTime(UltimoDiaMes(Inicio()), QTime(20, 0));
    GeraNotas(banco.Conexao(), volume, Produtos);
}

// Every message taken as read; what the run tells is kept to be shown when it isn't "Arquivo gerado.".
class DialogosDoBench : public ProvedorDialogos {
public:
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override {
        mensagens << pedido.texto;
        return RespostaDialogo{};
    }
    QStringList mensagens;
};

// The file of the month through the form, as job "7" makes it; its size in bytes.
qint64 GeraArquivo() {
    static QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("sped.txt"));
    EscolheArquivoSpedFiscal() = [arquivo](const QString&) { return arquivo; };
    auto dialogos = std::make_shared<DialogosDoBench>();
    const auto anterior = InstalaProvedorDialogos(dialogos);
    {
        TfrmAF form;
        form.op = QStringLiteral("7");
        form.FormActivate();
        form.updA->setPosition(Inicio().year());
        form.updM->setPosition(Inicio().month());
        GeraSpedFiscal(form);
    }
    InstalaProvedorDialogos(anterior);
    if (dialogos->mensagens != QStringList{QStringLiteral("Arquivo gerado.")})
        std::fprintf(stderr, "EFD: %s\n", qPrintable(dialogos->mensagens.join(QStringLiteral(" / "))));
    return QFileInfo(arquivo).size();
}

// The process's peak resident memory (KiB) since the last ZeraPico: the kernel's high-water mark.
long Pico() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith("VmHWM:")) return linha.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void ZeraPico() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

long picoArquivo = 0;

void Arquivo(benchmark::State& estado) {
    ZeraPico();
    qint64 bytes = 0;
    for (auto _ : estado)
        benchmark::DoNotOptimize(bytes = GeraArquivo());
    picoArquivo = Pico();
    estado.counters["bytes"] = double(bytes);
}

// The notes and items of the month with the columns the walk writes, every value read.
void Consulta(benchmark::State& estado) {
    const QString sql =
        QStringLiteral(
            "select n.not_id,n.not_num,n.not_serie,n.not_modelo,n.not_dh,n.not_dh_emi,n.not_es,n.not_lan_emi,"
            "n.not_situacao,n.not_vtotal,n.not_vp,n.not_desconto,n.not_frete,n.not_seguro,n.not_despesa,"
            "n.not_bc_icms,n.not_v_icms,n.not_bc_icms_s,n.not_v_icms_s,n.not_vipi,n.not_vpis,n.not_vcofins,"
            "n.not_chave_nfe,n.p_id,i.itn_id,i.mat_id,i.mat_descricao,i.itn_quant,i.itn_prven,i.cst_id,i.itn_"
            "cfop,"
            "i.itn_bc_icms,i.itn_icms,i.itn_vicms,i.itn_bc_st,i.itn_icms_st,i.itn_vicms_st,i.itn_vipi,"
            "i.pis_cst,i.pis_bc,i.pis_aliq,i.pis_valor,i.cof_cst,i.cof_bc,i.cof_aliq,i.cof_valor "
            "from notas n join itemns i on i.not_id=n.not_id where n.not_situacao='N' and n.not_dh>='%1' "
            "and n.not_dh<'%2' order by n.not_dh,n.not_id,i.itn_id")
            .arg(Inicio().toString(Qt::ISODate), Inicio().addMonths(1).toString(Qt::ISODate));
    for (auto _ : estado) {
        QSqlQuery q(Bdfb->FDCon);
        q.setForwardOnly(true);
        q.exec(sql);
        std::size_t valores = 0;
        const int colunas = q.record().count();
        while (q.next())
            for (int c = 0; c < colunas; ++c)
                valores += q.value(c).isValid();
        benchmark::DoNotOptimize(valores);
    }
}

// In a process of its own: the month generated, then its file; the peak memory during the file in KiB.
int Memoria(int notas) {
    BancoBench banco;
    GeraMes(banco, notas);
    ZeraPico();
    GeraArquivo();
    std::printf("%ld\n", Pico());
    return 0;
}

long PicoEmOutroProcesso(int notas) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memoria"), QString::number(notas)});
    p.waitForFinished(-1);
    const QStringList linhas = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(u'\n');
    return linhas.isEmpty() ? 0 : linhas.last().toLong();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--memoria") == 0) return Memoria(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        BancoBench banco;
        GeraMes(banco, 10000);
        benchmark::RegisterBenchmark("EFD/File10000", Arquivo)->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark("EFD/PlainQuery10000", Consulta)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        RodaBenchmarks();
    }
    int r = ImprimeRazao("EFD ICMS/IPI file of a month, 10,000 notes / one plain query of the same rows",
                         "EFD/File10000", "EFD/PlainQuery10000", 2.0);
    // The large month's file was made above, in this process, after generating more: if anything, against it.
    const long pequeno = PicoEmOutroProcesso(2000), grande = picoArquivo;
    if (pequeno <= 0 || grande <= 0) {
        std::printf("EFD peak memory: not measured\n");
        r = 1;
    } else {
        const double razao = double(grande) / double(pequeno);
        std::printf("EFD peak memory, 10,000 notes / 2,000 (%ld KiB / %ld KiB): ratio %.2f (limit 1.30) %s\n",
                    grande, pequeno, razao, razao <= 1.3 ? "ok" : "OVER");
        if (razao > 1.3) r = 1;
    }
    benchmark::Shutdown();
    return r;
}

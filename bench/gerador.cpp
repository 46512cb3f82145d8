#include "bench/gerador.h"

#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/criabanco.h"
#include "core/numerosdatas.h"
#include "core/varglobal.h"
#include "shell/estrutura_bd.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace {

const QString Usuario = QStringLiteral("SYSDBA"), Senha = QStringLiteral("masterkey");

[[noreturn]] void Falha(const char* onde, const QString& erro) {
    std::fprintf(stderr, "%s: %s\n", onde, qPrintable(erro));
    std::exit(1);
}

// Runs `linha(i)` for i in [0, total), committing every thousand rows. A prepared statement belongs to
// the transaction it was prepared in, so `prepara` runs at the start of each.
void EmLotes(QSqlDatabase& db, int total, const std::function<void()>& prepara,
             const std::function<void(int)>& linha) {
    for (int inicio = 0; inicio < total; inicio += 1000) {
        if (!db.transaction()) Falha("transaction", db.lastError().text());
        prepara();
        for (int i = inicio; i < total && i < inicio + 1000; ++i)
            linha(i);
        if (!db.commit()) Falha("commit", db.lastError().text());
    }
}

void Prepara(QSqlQuery& q, const QString& sql) {
    if (!q.prepare(sql)) Falha("prepare", q.lastError().text() + QStringLiteral(" in ") + sql);
}

void Executa(QSqlQuery& q) {
    if (!q.exec()) Falha("exec", q.lastError().text());
}

void ExecutaDireto(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql)) Falha("exec", q.lastError().text() + QStringLiteral(" in ") + sql);
}

QString Produto(int i) {
    return QStringLiteral("P%1").arg(i + 1, 6, 10, QLatin1Char('0'));
}

std::map<std::string, std::vector<double>>& Tempos() {
    static std::map<std::string, std::vector<double>> tempos;
    return tempos;
}

// A run ended by an error (SkipWithError): the program fails, whatever the figures of the others.
bool& HouveErro() {
    static bool houve = false;
    return houve;
}

class Relatorio : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) HouveErro() = true;
            if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
                Tempos()[r.run_name.function_name].push_back(r.real_accumulated_time /
                                                             static_cast<double>(r.iterations));
        }
    }
};

} // namespace

BancoBench::BancoBench() {
    if (!pasta_.isValid()) Falha("folder", pasta_.errorString());
    caminho_ = pasta_.filePath(QStringLiteral("bench.fdb"));
    // The structure upkeep of an empty database takes long: the first one built is copied for the others.
    static QTemporaryDir modelos;
    const QString modelo = modelos.filePath(QStringLiteral("modelo.fdb"));
    QString erro;
    if (!QFile::exists(modelo)) {
        if (!CriaBancoFirebird(modelo, Usuario, Senha, erro)) Falha("database not created", erro);
        QSqlDatabase c = AbreConexaoFirebird(modelo, Usuario, Senha, erro);
        if (!c.isOpen()) Falha("database not opened", erro);
        {
            TBdfb gateway(c, false);
            Bdfb = &gateway;
            EstruturaBD();
            Bdfb = nullptr;
        }
        FechaConexaoFirebird(c);
    }
    if (!QFile::copy(modelo, caminho_)) Falha("database not copied", caminho_);
    QFile(caminho_).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    conexao_ = AbreConexaoFirebird(caminho_, Usuario, Senha, erro);
    if (!conexao_.isOpen()) Falha("database not opened", erro);
    gateway_ = std::make_unique<TBdfb>(conexao_, false);
    Bdfb = gateway_.get();
    valido_ = true;
}

void BancoBench::Reabre() {
    if (Bdfb == gateway_.get()) Bdfb = nullptr;
    gateway_.reset();
    FechaConexaoFirebird(conexao_);
    QString erro;
    conexao_ = AbreConexaoFirebird(caminho_, Usuario, Senha, erro);
    if (!conexao_.isOpen()) Falha("database not opened", erro);
    gateway_ = std::make_unique<TBdfb>(conexao_, false);
    Bdfb = gateway_.get();
}

void BancoBench::Ativa() {
    Bdfb = gateway_.get();
}

BancoBench::~BancoBench() {
    if (Bdfb == gateway_.get()) Bdfb = nullptr;
    gateway_.reset();
    FechaConexaoFirebird(conexao_);
}

void GeraCadastros(QSqlDatabase& db, int produtos) {
    db.transaction();
    for (int est : {1, 2})
        ExecutaDireto(db,
                      QStringLiteral("update or insert into estoques(est_id,est_nome)values(%1,'ESTOQUE %1')"
                                     "matching(est_id)")
                          .arg(est));
    ExecutaDireto(
        db, QStringLiteral("update or insert into cliente(p_id,p_nome)values(1,'CLIENTE')matching(p_id)"));
    db.commit();
    QSqlQuery q(db);
    const QString sql_q =
        QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_prcom,mat_origem,mat_cst_int,"
                       "mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,mat_mva_fora)"
                       "values(gen_id(gen_materiais_mat_pk,1),?,?,10,'0','00','00','41',1,1,1,0,0)");
    EmLotes(
        db, produtos, [&] { Prepara(q, sql_q); },
        [&](int i) {
            q.bindValue(0, Produto(i));
            q.bindValue(1, QStringLiteral("PRODUTO ") + Produto(i));
            Executa(q);
        });
}

void GeraNotas(QSqlDatabase& db, const VolumeNotas& v, int produtos) {
    QSqlQuery nota(db);
    const QString sql_nota = QStringLiteral(
        "insert into notas(not_id,not_tipo,not_ct,fis_cfop,not_cfop_txt,not_situacao,not_modelo,"
        "not_serie,not_num,not_dh_emi,not_dh,not_uf,not_es,p_id,not_lan_emi,not_posicao,est_id,"
        "not_status_xml,not_auditoria,not_vtotal,not_vp,not_bc_icms,not_v_icms)values(?,'VEN',1,"
        "5102,'5102','N','55',1,?,?,?,'BA','S',1,'E','S',1,3,'S',?,?,?,?)");
    QSqlQuery dest(db);
    const QString sql_dest = QStringLiteral("insert into notas_dest(not_id,dest_cnpj_cpf,dest_xnome,dest_uf)"
                                            "values(?,'12345678000195',?,'BA')");
    QSqlQuery item(db);
    const QString sql_item = QStringLiteral(
        "insert into itemns(itn_id,not_id,mat_id,itn_quant,itn_prven,mat_descricao,cst_id,"
        "itn_pm,itn_cfop,itn_bc_icms,itn_icms,itn_vicms,itn_icms_st)values(?,?,?,2,50,?,'000','P',"
        "5102,100,18,18,0)");
    const QDateTime agora = v.ultima.isValid() ? v.ultima : QDateTime::currentDateTime();
    int itens = 0;
    EmLotes(
        db, v.notas,
        [&] {
            Prepara(nota, sql_nota);
            Prepara(dest, sql_dest);
            Prepara(item, sql_item);
        },
        [&](int i) {
            // The last note generated is the newest.
            const int diasAtras = (v.notas - 1 - i) / v.notasPorDia;
            const QDateTime quando = agora.addDays(-diasAtras).addSecs(-(v.notas - 1 - i) % v.notasPorDia);
            const int id = i + 1;
            nota.bindValue(0, id);
            nota.bindValue(1, i + 1);
            nota.bindValue(2, quando);
            nota.bindValue(3, quando);
            // Header totals agree with the items, as a confirmed note's do.
            nota.bindValue(4, 100.0 * v.itensPorNota);
            nota.bindValue(5, 100.0 * v.itensPorNota);
            nota.bindValue(6, 100.0 * v.itensPorNota);
            nota.bindValue(7, 18.0 * v.itensPorNota);
            Executa(nota);
            dest.bindValue(0, id);
            dest.bindValue(1, QStringLiteral("CLIENTE %1").arg(i % 997));
            Executa(dest);
            for (int k = 0; k < v.itensPorNota; ++k) {
                const QString p = Produto((i * v.itensPorNota + k) % produtos);
                item.bindValue(0, ++itens);
                item.bindValue(1, id);
                item.bindValue(2, p);
                item.bindValue(3, QStringLiteral("PRODUTO ") + p);
                Executa(item);
            }
        });
    ExecutaDireto(db, QStringLiteral("set generator gen_notas_not_id to %1").arg(v.notas));
}

void GeraFluxo(QSqlDatabase& db, int linhas, int produtos) {
    QSqlQuery q(db);
    const QString sql_q =
        QStringLiteral("insert into fluxo_novo(flu_id,flu_data,flu_tipo,flu_doc,flu_doc_num,mat_pk,p_id,"
                       "flu_quant,flu_custo,est_id,flu_saldo_est,flu_saldo_tot,flu_custo_tot)values("
                       "gen_id(gen_fluxo_novo_flu_id,1),?,1,?,?,?,1,?,?,?,?,?,?)");
    // Each product and place alternates entries of 3 and exits of 1: balances only grow.
    const int lugares = 2;
    std::vector<double> saldo(static_cast<std::size_t>(produtos) * lugares, 0.0);
    const QDateTime inicio = QDateTime::currentDateTime().addDays(-3650);
    EmLotes(
        db, linhas, [&] { Prepara(q, sql_q); },
        [&](int i) {
            const int produto = i % produtos;
            const int lugar = (i / produtos) % lugares;
            double& s = saldo[static_cast<std::size_t>(produto) * lugares + lugar];
            const double quant = (i / (produtos * lugares)) % 2 == 0 ? 3.0 : -1.0;
            s += quant;
            q.bindValue(0, inicio.addSecs(qint64(i) * 3650 * 86400 / qMax(1, linhas)));
            q.bindValue(1, i + 1);
            q.bindValue(2, i + 1);
            q.bindValue(3, produto + 1);
            q.bindValue(4, quant);
            q.bindValue(5, 10.0 * (quant < 0 ? -quant : quant));
            q.bindValue(6, lugar + 1);
            q.bindValue(7, s);
            q.bindValue(8, s);
            q.bindValue(9, 10.0 * s);
            Executa(q);
        });
    QSqlQuery saldoLinha(db);
    const QString sql_saldoLinha =
        QStringLiteral("insert into materiais_saldo(ms_id,est_id,mat_pk,ms_saldo)values(?,?,?,?)");
    int ms = 0;
    EmLotes(
        db, produtos * lugares, [&] { Prepara(saldoLinha, sql_saldoLinha); },
        [&](int i) {
            const double s = saldo[static_cast<std::size_t>(i)];
            if (s == 0) return;
            saldoLinha.bindValue(0, ++ms);
            saldoLinha.bindValue(1, i % lugares + 1);
            saldoLinha.bindValue(2, i / lugares + 1);
            saldoLinha.bindValue(3, s);
            Executa(saldoLinha);
        });
}

void SemTela() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool RodadaPequena() {
    static const bool pequena = qEnvironmentVariable("ZORB_BENCH_PEQUENO") == QLatin1String("1");
    return pequena;
}

int Tamanho(int grande, int pequeno) {
    return RodadaPequena() ? pequeno : grande;
}

int Repeticoes() {
    return Tamanho(5, 1);
}

benchmark::internal::Benchmark* Repetido(benchmark::internal::Benchmark* b, double segundos) {
    b->Repetitions(Repeticoes())->Unit(benchmark::kMillisecond);
    if (segundos > 0 && !RodadaPequena()) return b->MinTime(segundos);
    return b->Iterations(1);
}

void RodaBenchmarks() {
    Relatorio relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    benchmark::ClearRegisteredBenchmarks();
}

double TempoMediano(const char* nome) {
    const auto it = Tempos().find(nome);
    if (it == Tempos().end() || it->second.empty()) return 0;
    std::vector<double> t = it->second;
    std::sort(t.begin(), t.end());
    const std::size_t meio = t.size() / 2;
    return t.size() % 2 ? t[meio] : (t[meio - 1] + t[meio]) / 2;
}

int ImprimeRazao(const char* titulo, const char* numerador, const char* denominador, double limite) {
    const double a = TempoMediano(numerador), b = TempoMediano(denominador);
    if (a <= 0 || b <= 0 || HouveErro()) {
        std::printf("%s: not measured (%s)\n", titulo,
                    HouveErro() ? "a run ended in error" : "both benchmarks must run");
        std::fflush(stdout);
        return 1;
    }
    const double razao = a / b;
    std::printf("%s: median ratio %.2f over %zu/%zu runs (limit %.2f) %s\n", titulo, razao,
                Tempos()[numerador].size(), Tempos()[denominador].size(), limite,
                RodadaPequena()   ? "not judged: small run"
                : razao <= limite ? "ok"
                                  : "OVER");
    std::fflush(stdout);
    return RodadaPequena() || razao <= limite ? 0 : 1;
}

std::size_t LeConsulta(const QString& sql) {
    QSqlQuery q(Bdfb->FDCon);
    q.setForwardOnly(true);
    if (!q.exec(sql)) Falha("exec", q.lastError().text() + QStringLiteral(" in ") + sql);
    std::size_t valores = 0;
    const int colunas = q.record().count();
    while (q.next())
        for (int c = 0; c < colunas; ++c)
            valores += q.value(c).isValid();
    return valores;
}

QDate InicioMesFiscal() {
    return PrimeiroDiaMes(QDate::currentDate().addMonths(-1));
}

int NotasMesFiscal() {
    return Tamanho(10000, 200);
}

void GeraMesFiscal(BancoBench& banco, int notas) {
    const int produtos = Tamanho(2000, 100);
    GeraCadastros(banco.Conexao(), produtos);
    QSqlDatabase& db = banco.Conexao();
    ExecutaDireto(db, QStringLiteral("update or insert into ta_cidade(codigo,uf,nome)values(2927408,'BA',"
                                     "'SALVADOR')matching(codigo)"));
    ExecutaDireto(db, QStringLiteral("delete from config"));
    ExecutaDireto(db,
                  QStringLiteral("insert into config(pro_cnpj,pro_uf,pro_nome,pro_municipio,pro_industrial,"
                                 "pro_ie,pro_cep,pro_logradouro,pro_numero,pro_bairro)values("
                                 "'12345678000195','BA','EMPRESA DE BENCH LTDA','Salvador','N',"
                                 "'123456789','40000000','Rua A','1','Centro')"));
    ExecutaDireto(db, QStringLiteral("delete from contador"));
    ExecutaDireto(db, QStringLiteral("insert into contador(nome,cpf,crc,cnpj,cep,endereco,numero,complemento,"
                                     "bairro,fone,fax,email,cod_municipio)values('Contador','12345678909',"
                                     "'BA1','','40000000','Rua C','5','','Centro','7133334444','',"
                                     "'c@c.com','2927408')"));
    UFEmpresa = QStringLiteral("BA");
    CNPJEmpresa = QStringLiteral("12345678000195");
    VolumeNotas volume;
    volume.notas = notas;
    volume.itensPorNota = 5;
    volume.notasPorDia = notas / 28 + 1;
    volume.ultima = QDateTime(UltimoDiaMes(InicioMesFiscal()), QTime(20, 0));
    GeraNotas(db, volume, produtos);
    // Every product in a registered unit, as the files' item registers need.
    ExecutaDireto(db, QStringLiteral("update or insert into unidade_m(un_id,un_nome)values('UN','UNIDADE')"
                                     "matching(un_id)"));
    ExecutaDireto(db, QStringLiteral("update materiais set mat_unid='UN'"));
    // Taxed PIS/COFINS on every item, as a sale of goods carries them.
    ExecutaDireto(db, QStringLiteral("update itemns set pis_cst='01',pis_bc=100,pis_aliq=1.65,pis_valor=1.65,"
                                     "cof_cst='01',cof_bc=100,cof_aliq=7.6,cof_valor=7.6"));
    ExecutaDireto(db, QStringLiteral("update notas set not_vpis=1.65*5,not_vcofins=7.6*5"));
    // Apportioned last: from then on the database keeps the month's notes as they are.
    ExecutaDireto(db, QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano)values(1,%1,%2)")
                          .arg(InicioMesFiscal().month())
                          .arg(InicioMesFiscal().year()));
}

namespace {

// The month's confirmed notes joined with their items.
QString NotasEItensDoMes() {
    return QStringLiteral("from notas n join itemns i on i.not_id=n.not_id where n.not_situacao='N' and "
                          "n.not_dh>='%1' and n.not_dh<'%2'")
        .arg(InicioMesFiscal().toString(Qt::ISODate), InicioMesFiscal().addMonths(1).toString(Qt::ISODate));
}

} // namespace

QString ConsultaNotasDoMes() {
    return QStringLiteral(
               "select n.not_id,n.not_num,n.not_serie,n.not_modelo,n.not_dh,n.not_dh_emi,n.not_es,"
               "n.not_lan_emi,n.not_situacao,n.not_vtotal,n.not_vp,n.not_desconto,n.not_frete,n.not_seguro,"
               "n.not_despesa,n.not_bc_icms,n.not_v_icms,n.not_bc_icms_s,n.not_v_icms_s,n.not_vipi,"
               "n.not_vpis,n.not_vcofins,n.not_chave_nfe,n.p_id,i.itn_id,i.mat_id,i.mat_descricao,"
               "i.itn_quant,i.itn_prven,i.cst_id,i.itn_cfop,i.itn_bc_icms,i.itn_icms,i.itn_vicms,i.itn_bc_st,"
               "i.itn_icms_st,i.itn_vicms_st,i.itn_vipi,i.pis_cst,i.pis_bc,i.pis_aliq,i.pis_valor,i.cof_cst,"
               "i.cof_bc,i.cof_aliq,i.cof_valor ") +
           NotasEItensDoMes() + QStringLiteral(" order by n.not_dh,n.not_id,i.itn_id");
}

QString ContagemNotasDoMes() {
    return QStringLiteral("select count(*) ") + NotasEItensDoMes();
}

int RodaMesFiscal(int argc, char** argv, const char* titulo, const char* nome,
                  void (*rotina)(benchmark::State&), void (*consulta)(benchmark::State&), double limite,
                  void (*preparo)()) {
    SemTela();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    BancoBench banco;
    GeraMesFiscal(banco, NotasMesFiscal());
    if (preparo) preparo();
    const std::string notas = std::to_string(NotasMesFiscal());
    const std::string medida = std::string(nome) + "/" + notas;
    const std::string simples = std::string(nome) + "/PlainQuery" + notas;
    Repetido(benchmark::RegisterBenchmark(medida.c_str(), rotina));
    Repetido(benchmark::RegisterBenchmark(simples.c_str(), consulta));
    RodaBenchmarks();
    const int r = ImprimeRazao(titulo, medida.c_str(), simples.c_str(), limite);
    benchmark::Shutdown();
    return r;
}

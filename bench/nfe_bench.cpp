// Issuing an NF-e of 50 items: the document built from the database, signed and checked against the
// official schema, against signing and checking the same finished document alone. What is left over is
// what the note's own reading and writing costs the user at each issue.
#include "bench/gerador.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/utilnfe.h"
#include "tests/fiscaldocs/nfe_apoio.h"

#include <QApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

// The tests' scripted dialogs: nothing is asked while a note is issued, so any message is printed as
// unexpected.
void InstalaRoteiroDialogos();

namespace {

constexpr int NotaId = 1;
constexpr int Itens = 50;
const QString Esquema = PacoteSchemasNFe + QStringLiteral("nfe_v4.00.xsd");

void Executa(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s in %s\n", qPrintable(q.lastError().text()), qPrintable(sql));
        std::exit(1);
    }
}

double Preco(int item) {
    return 10.0 + item;
}

// The company in Salvador, its recipient in the state and a sale of 50 products, confirmed and numbered.
void GeraVenda(QSqlDatabase& db) {
    Executa(db, QStringLiteral("delete from TA_CIDADE"));
    Executa(db, QStringLiteral("insert into TA_CIDADE(CODIGO,UF,NOME)values(2927408,'BA','SALVADOR')"));
    Executa(db, QStringLiteral("delete from NOTAS_NAT_OPER"));
    Executa(db, QStringLiteral("insert into NOTAS_NAT_OPER(NAT_OP_ID,NAT_OP_TEXTO)values(1,"
                               "'VENDA DE MERCADORIA')"));
    Executa(db, QStringLiteral("delete from CONFIG"));
    Executa(db, QStringLiteral("insert into CONFIG(PRO_CNPJ,PRO_UF,PRO_NOME,NOME_FANTASIA,PRO_LOGRADOURO,"
                               "PRO_NUMERO,PRO_BAIRRO,PRO_MUNICIPIO,PRO_CEP,PRO_TEL,PRO_IE,AMB_NFE,"
                               "REAL_PRESUMIDO)values('%1','BA','EMPRESA DE BENCH LTDA','BENCH',"
                               "'AVENIDA SETE DE SETEMBRO','120','CENTRO','Salvador','40060001',"
                               "'7133334444','123456789',2,'R')")
                    .arg(CnpjTeste));
    Executa(db, QStringLiteral("insert into CLIENTE(P_ID,P_NOME)values(7,'CLIENTE')"));
    // Each item with an NCM of its own, a few of them under a CEST.
    Executa(db, QStringLiteral("delete from TA_CEST"));
    Executa(db, QStringLiteral("insert into TA_CEST(ID,CODIGO,NCM)values(1,'2106300','847130')"));
    Executa(db, QStringLiteral("insert into TA_CEST(ID,CODIGO,NCM)values(2,'2100100','84713011')"));
    double total = 0;
    for (int i = 1; i <= Itens; ++i)
        total += 2 * Preco(i);
    Executa(db, QStringLiteral("insert into NOTAS(NOT_ID,NOT_UF,NOT_DH,NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,"
                               "NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,P_ID,NOT_BC_ICMS,NOT_V_ICMS,NOT_VP,"
                               "NOT_VTOTAL,NOT_SITUACAO)values(%1,'BA','NOW','4','55',1,124,201,5102,1,"
                               "'S',7,%2,%3,%2,%2,'N')")
                    .arg(NotaId)
                    .arg(total)
                    .arg(qRound(total * 18) / 100.0));
    for (int i = 1; i <= Itens; ++i) {
        const QString mat = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
        Executa(db, QStringLiteral("insert into MATERIAIS(MAT_PK,MAT_ID,MAT_DESCRICAO,MAT_NCM,MAT_UNID,"
                                   "MAT_ORIGEM,MAT_CST_INT,MAT_CST_FORA,MAT_CST_EX,MAT_BC_INT,MAT_BC_FORA,"
                                   "MAT_BC_EX,MAT_MVA_INT,MAT_MVA_FORA)values(%1,'%2','PRODUTO %2',"
                                   "'%3','un','0','000','000','000',0,0,0,0,0)")
                        .arg(i)
                        .arg(mat)
                        .arg(8471300 * 10 + i));
        const double preco = Preco(i);
        Executa(db, QStringLiteral("insert into ITEMNS(ITN_ID,NOT_ID,MAT_ID,MAT_DESCRICAO,ITN_QUANT,"
                                   "ITN_PRVEN,ITN_PM,ITN_CFOP,CST_ID,ITN_ICMS,ITN_BC_ICMS,ITN_ICMS_ST,"
                                   "PIS_CST,PIS_BC,PIS_ALIQ,PIS_VALOR,COF_CST,COF_BC,COF_ALIQ,COF_VALOR)"
                                   "values(%1,%2,'%3','PRODUTO %3',2,%4,'N',5102,'000',18,%5,0,"
                                   "'01',%5,1.65,%6,'01',%5,7.6,%7)")
                        .arg(i)
                        .arg(NotaId)
                        .arg(mat)
                        .arg(preco)
                        .arg(2 * preco)
                        .arg(qRound(2 * preco * 1.65) / 100.0)
                        .arg(qRound(2 * preco * 7.6) / 100.0));
    }
    // A registration Bahia's check digits take: the note is not built for one they refuse.
    Executa(db, QStringLiteral("insert into NOTAS_DEST(NOT_ID,DEST_CNPJ_CPF,DEST_XNOME,DEST_XLGR,DEST_NRO,"
                               "DEST_XBAIRRO,DEST_XMUN,DEST_CEP,DEST_FONE,DEST_IE)values(%1,"
                               "'11222333000181','CLIENTE DA BAHIA','RUA DA PAZ','10','PITUBA','Salvador',"
                               "'41830000','7199998888','98765405')")
                    .arg(NotaId));
}

QString Monta(QString& chave) {
    QStringList linhas;
    int ambiente = 0;
    if (!TModNotaClass::MontaXML(NotaId, linhas, ambiente, chave)) {
        std::fprintf(stderr, "note XML not built\n");
        std::exit(1);
    }
    return linhas.join(QString());
}

void AssinaEValida(benchmark::State& estado, QString xml, const QString& chave) {
    TUtilNFe nfe;
    QString mensagem, erros;
    if (!nfe.AssinaXML(xml, QStringLiteral("NFe") + chave, QStringLiteral("empresa"), mensagem)) {
        estado.SkipWithError(qPrintable(QStringLiteral("not signed: ") + mensagem));
        return;
    }
    if (!nfe.ValidaXML(xml, Esquema, erros))
        estado.SkipWithError(qPrintable(QStringLiteral("not valid: ") + erros));
    benchmark::DoNotOptimize(xml);
}

// The whole issue: read the note from the database, build, sign and check it.
void Emissao(benchmark::State& estado) {
    for (auto _ : estado) {
        QString chave;
        AssinaEValida(estado, Monta(chave), chave);
    }
}

// The same finished document, only signed and checked.
void SoAssinatura(benchmark::State& estado) {
    QString chave;
    const QString xml = Monta(chave);
    for (auto _ : estado)
        AssinaEValida(estado, xml, chave);
}

} // namespace

int main(int argc, char** argv) {
    // The installation file, data and certificate store of this run only.
    QTemporaryDir isolamento;
    qputenv("XDG_CONFIG_HOME", (isolamento.path() + "/config").toLocal8Bit());
    qputenv("ZORB_RAIZ", (isolamento.path() + "/raiz").toLocal8Bit());
    qputenv("ZORB_PASTA_EXE", (isolamento.path() + "/exe").toLocal8Bit());
    QDir().mkpath(isolamento.path() + "/raiz");
    QDir().mkpath(isolamento.path() + "/exe");
    SemTela();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    InstalaRoteiroDialogos();

    PreparaSessaoNFe();
    DataVersao = QDate(2024, 3, 1);
    SimplesNacional = false;
    ModoDesenvolvedor = false;
    CriaCertificadoTeste(QStringLiteral("empresa"), CnpjTeste, QDateTime::currentDateTime().addDays(-1),
                         QDateTime::currentDateTime().addDays(365));
    GravaSenhaCertificado(QStringLiteral("empresa"), SenhaCertificadoTeste);

    BancoBench banco;
    GeraVenda(banco.Conexao());
    Repetido(benchmark::RegisterBenchmark("NFe/Issue50", Emissao), 1.0);
    Repetido(benchmark::RegisterBenchmark("NFe/SignValidate50", SoAssinatura), 1.0);
    RodaBenchmarks();
    EncerraSessaoNFe();
    const int r = ImprimeRazao("NF-e of 50 items, built, signed and checked / signed and checked alone",
                               "NFe/Issue50", "NFe/SignValidate50", 1.5);
    benchmark::Shutdown();
    return r;
}

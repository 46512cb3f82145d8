// Cost look-ups of a product at a date (last purchase, last lot of a manufactured product), the origin
// of the last purchase and the last-cost table.
#include "core/aborta.h"
#include "core/quantidade_por_unidade.h"
#include "core/varglobal.h"
#include "stock/custo_entrada.h"
#include "stock/custos.h"
#include "taxrules/piscofins_itens.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/regime_contribuicoes_teste.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int Fornecedor = 601;
const QDateTime Hoje(QDate(2024, 6, 10), QTime(10, 0));

QDateTime Dia(int dia, int hora = 9, int minuto = 0) {
    return QDateTime(QDate(2024, 6, dia), QTime(hora, minuto));
}

QString Literal(const QDateTime& dh) {
    return u'\'' + dh.toString("yyyy-MM-dd hh:mm:ss") + u'\'';
}

int proximoMaterial = 700;

void Material(const QString& mat_id, const QString& pm = QStringLiteral("N"),
              const QString& descricao = QStringLiteral("PECA"),
              const QString& ncm = QStringLiteral("84713012")) {
    InsereMaterial(++proximoMaterial, mat_id, descricao);
    Executa(QStringLiteral("update materiais set mat_pm='%1',mat_ncm='%2' where mat_pk=%3")
                .arg(pm, ncm)
                .arg(proximoMaterial));
}

struct Nota {
    int id;
    QDateTime dh;
    int fis_cfop = 1102;
    QString es = QStringLiteral("E");
    QString situacao = QStringLiteral("N");
    bool cancelada = false;
    double frete = 0, seguro = 0, extra = 0, desconto = 0, vp = 0;
    QString uf = QStringLiteral("MG");
    double vIcms = 0, vIpi = 0;
    QString tipo = QStringLiteral("C"); // a purchase
};

void InsereNota(const Nota& n) {
    Executa(
        QStringLiteral("insert into notas(not_id,not_num,not_dh,fis_cfop,not_es,not_situacao,not_dh_c,not_uf,"
                       "p_id,not_frete,not_seguro,not_d_extra,not_desconto,not_vp,not_chave_nfe,not_di,"
                       "not_v_icms,not_vipi,not_tipo)values(%1,%2,%3,%4,'%5','%6',%7,'%8',%9,%10,%11,%12,%13,"
                       "%14,'CHAVE%1','DI%1',%15,%16,'%17')")
            .arg(n.id)
            .arg(n.id + 5000)
            .arg(Literal(n.dh))
            .arg(n.fis_cfop)
            .arg(n.es, n.situacao, n.cancelada ? Literal(n.dh.addDays(1)) : QStringLiteral("null"), n.uf)
            .arg(Fornecedor)
            .arg(n.frete)
            .arg(n.seguro)
            .arg(n.extra)
            .arg(n.desconto)
            .arg(n.vp)
            .arg(n.vIcms)
            .arg(n.vIpi)
            .arg(n.tipo));
}

struct Item {
    QString mat;
    double quant = 1, prven = 0;
    int cfop = 1102;
    double despesa = 0, vicmsSt = 0;
    std::optional<double> stPago = {};
    double icms = 0, vicms = 0, vipi = 0, pis = 0, cof = 0;
    double bcIcms = 0;
    QString pisCst = QStringLiteral("null"); // SQL of PIS_CST, which COFINS shares
};

int InsereItem(int not_id, const Item& i) {
    const int id = ValorTeste("select coalesce(max(itn_id),0)+1 from itemns").toInt();
    Executa(
        QStringLiteral("insert into itemns(itn_id,not_id,mat_id,itn_quant,itn_prven,itn_cfop,itn_despesa,"
                       "itn_vicms_st,itn_st_pago,itn_icms,itn_vicms,itn_vipi,pis_valor,cof_valor,cst_id,"
                       "itn_idx,itn_pm,itn_bc_icms,itn_icms_st,pis_cst,cof_cst)values(%1,%2,'%3',%4,%5,%6,%7,"
                       "%8,%9,%10,%11,%12,%13,%14,'090',%1,'N',%15,0,%16,%16)")
            .arg(id)
            .arg(not_id)
            .arg(i.mat)
            .arg(i.quant)
            .arg(i.prven)
            .arg(i.cfop)
            .arg(i.despesa)
            .arg(i.vicmsSt)
            .arg(i.stPago ? QString::number(*i.stPago) : QStringLiteral("null"))
            .arg(i.icms)
            .arg(i.vicms)
            .arg(i.vipi)
            .arg(i.pis)
            .arg(i.cof)
            .arg(i.bcIcms)
            .arg(i.pisCst));
    return id;
}

// A note with one item; the item's key.
int Compra(const Nota& n, const Item& i) {
    InsereNota(n);
    return InsereItem(n.id, i);
}

// The same, its PIS/COFINS written by the program as when the note is saved: what the books take.
int CompraEscriturada(const Nota& n, const Item& i) {
    const int item = Compra(n, i);
    TdmoB::Define_Pis_Cof_NF(n.id);
    return item;
}

void Lote(int lop_id, const QString& mat, const QDateTime& data,
          std::vector<std::pair<QString, double>> partes, double servico = 0,
          const QString& situacao = QStringLiteral("C"), bool cancelado = false) {
    Executa(QStringLiteral("insert into lotep(lop_id,lop_data,mat_id,lop_quant,lop_situacao,lop_data_c,"
                           "lop_custo_serv_unit)values(%1,%2,'%3',1,'%4',%5,%6)")
                .arg(lop_id)
                .arg(Literal(data), mat, situacao, cancelado ? Literal(data) : QStringLiteral("null"))
                .arg(servico));
    for (const auto& [componente, quant] : partes)
        Executa(QStringLiteral("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant)values((select "
                               "coalesce(max(ilp_id),0)+1 from itemlp),%1,'%2',%3)")
                    .arg(lop_id)
                    .arg(componente)
                    .arg(quant));
}

// The company's regime ("R" Lucro Real; any other the Lucro Presumido, cumulative in every year) and whether
// it industrialises, for one test; put back as they were.
class EmpresaTeste {
public:
    EmpresaTeste(const char* regime, const char* industrial)
        : semConfig_(ValorTeste("select count(*) from config").toInt() == 0),
          regime_(ValorTeste("select real_presumido from config")),
          industrial_(ValorTeste("select pro_industrial from config")) {
        Muda(regime, industrial);
    }
    ~EmpresaTeste() {
        if (semConfig_) {
            Executa("delete from config");
            return;
        }
        const auto volta = [](const char* coluna, const QVariant& v) {
            Executa(QStringLiteral("update config set %1=%2")
                        .arg(QLatin1String(coluna),
                             v.isNull() ? QStringLiteral("null") : u'\'' + v.toString() + u'\''));
        };
        volta("real_presumido", regime_);
        volta("pro_industrial", industrial_);
    }
    EmpresaTeste(const EmpresaTeste&) = delete;
    EmpresaTeste& operator=(const EmpresaTeste&) = delete;

    static void Muda(const char* regime, const char* industrial) {
        const bool vazio = ValorTeste("select count(*) from config").toInt() == 0;
        Executa((vazio ? QStringLiteral("insert into config(pro_cnpj,pro_nome,real_presumido,pro_industrial)"
                                        "values('12345678000190','T','%1','%2')")
                       : QStringLiteral("update config set real_presumido='%1',pro_industrial='%2'"))
                    .arg(QLatin1String(regime), QLatin1String(industrial)));
        RegimeContribuicoesTeste::Grava({QStringLiteral("2000:") + (regime[0] == 'R' ? u'N' : u'S')});
    }

private:
    bool semConfig_;
    QVariant regime_, industrial_;
    RegimeContribuicoesTeste anos_;
};

class Custos : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaTabelas({"temp_ultimo_custo"});
        EsvaziaBanco();
        InserePessoa({Fornecedor, "FORNECEDOR"});
        dataAntes_ = std::exchange(DataHoraServidor, Hoje);
        cnpjAntes_ = std::exchange(CNPJEmpresa, QStringLiteral("11222333000181"));
        ufAntes_ = std::exchange(UFEmpresa, QStringLiteral("SP"));
    }
    void TearDown() override {
        DataHoraServidor = dataAntes_;
        CNPJEmpresa = cnpjAntes_;
        UFEmpresa = ufAntes_;
    }

private:
    QDateTime dataAntes_;
    QString cnpjAntes_, ufAntes_;
};

TEST_F(Custos, UltimoCustoSomaDespesasESubstituicaoPorUnidade) {
    Material("UC1");
    Compra({1, Dia(3)}, {"UC1", 2, 10, 1102, 2, 1});
    EXPECT_EQ(TdmoB::busca_ultimo_custo("UC1", Hoje), Moeda::DeDouble(11.5));

    Material("UC2");
    Compra({2, Dia(3)}, {"UC2", 2, 10, 1102, 2, 1, 1.0});
    EXPECT_EQ(TdmoB::busca_ultimo_custo("UC2", Hoje), Moeda(12));
}

TEST_F(Custos, UltimoCustoProcuraCompraDepoisEntradaDepoisQualquerNota) {
    const struct {
        const char* nome;
        std::vector<std::pair<Nota, double>> notas; // note, unit price
        double custo;
    } casos[] = {
        {"a compra mais nova", {{{10, Dia(1)}, 5}, {{11, Dia(3)}, 7}}, 7},
        {"compra antes de entrada mais nova", {{{12, Dia(1)}, 5}, {{13, Dia(5), 1910}, 9}}, 5},
        {"outra entrada sem compra", {{{14, Dia(2), 1910}, 9}, {{15, Dia(4), 5102, "S"}, 12}}, 9},
        // A sale's price was once taken as the cost: the inventory valued stock at selling price.
        {"venda nunca e custo", {{{16, Dia(2), 5102, "S"}, 12}}, 0},
        {"nota cancelada nao conta", {{{17, Dia(1)}, 5}, {{18, Dia(3), 1102, "E", "N", true}, 7}}, 5},
        {"nota nao confirmada nao conta", {{{19, Dia(3), 1102, "E", "O"}, 7}}, 0},
        {"sem nota", {}, 0},
    };
    int produto = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString codigo = QStringLiteral("ORD%1").arg(++produto);
        Material(codigo);
        for (const auto& [nota, preco] : c.notas)
            Compra(nota, {codigo, 1, preco});
        EXPECT_EQ(TdmoB::busca_ultimo_custo(codigo, Hoje), Moeda::DeDouble(c.custo));
    }
}

// Without purchase, production or other entry, the cost the product states; a sale or a sale's return
// never gives one.
TEST_F(Custos, CustoSemCompraEOInformadoNuncaOPrecoDeVenda) {
    Material("VEN1");
    Compra({22, Dia(2), 5102, "S"}, {"VEN1", 1, 12, 5102});
    Compra({23, Dia(3), 1202}, {"VEN1", 1, 12, 1202});
    EXPECT_EQ(TdmoB::busca_ultimo_custo("VEN1", Hoje), Moeda());
    TdmoB::DadosUltimaCompra c;
    EXPECT_EQ(TdmoB::busca_ultima_compra("VEN1", Hoje, c), 0);
    Executa("update materiais set mat_prcom=4.25 where mat_id='VEN1'");
    EXPECT_EQ(TdmoB::busca_ultimo_custo("VEN1", Hoje), Moeda::DeDouble(4.25));
    // A purchase still comes first.
    Compra({24, Dia(4)}, {"VEN1", 2, 5, 1102});
    EXPECT_EQ(TdmoB::busca_ultimo_custo("VEN1", Hoje), Moeda(5));
}

TEST_F(Custos, CompraDoMesmoDiaContaEDoDiaSeguinteNao) {
    Material("DIA1");
    Compra({20, Dia(5, 23, 30)}, {"DIA1", 1, 8});
    Compra({21, Dia(6, 0, 30)}, {"DIA1", 1, 20});
    EXPECT_EQ(TdmoB::busca_ultimo_custo("DIA1", Dia(5, 8)), Moeda(8));
    EXPECT_EQ(TdmoB::busca_ultimo_custo("DIA1", Dia(6, 8)), Moeda(20));
    EXPECT_EQ(TdmoB::busca_ultimo_custo("DIA1", Dia(4, 23, 59)), Moeda());
}

TEST_F(Custos, DataDepoisDeAmanhaEProdutoDesconhecidoRecusados) {
    Material("GUA1");
    Compra({30, Dia(1)}, {"GUA1", 1, 6});
    const QDateTime amanha(Hoje.date().addDays(1), QTime(0, 0));
    EXPECT_EQ(TdmoB::busca_ultimo_custo("GUA1", amanha), Moeda(6));

    const struct {
        const char* nome;
        QString codigo;
        QDateTime data;
        QString mensagem;
    } casos[] = {
        {"dois dias adiante", "GUA1", Hoje.addDays(2), "Data Inválida."},
        {"um segundo depois de amanha", "GUA1", amanha.addSecs(1), "Data Inválida."},
        {"produto desconhecido", "NAOHA", Hoje, "Ítem não existe."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_EQ(TdmoB::busca_ultimo_custo(c.codigo, c.data), Moeda());

        TdmoB::DadosUltimaCompra compra;
        compra.not_numE = 77;
        compra.p_nomeE = "ANTES";
        compra.fsdE = compra.AliqICMS = compra.ValICMS = compra.ValIPI = Moeda(9);
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_EQ(TdmoB::busca_ultima_compra(c.codigo, c.data, compra), 0);
        // Refused: the out-values stay, but for the four every call clears.
        EXPECT_EQ(compra.not_numE, 77);
        EXPECT_EQ(compra.p_nomeE, "ANTES");
        EXPECT_EQ(compra.fsdE, Moeda());
        EXPECT_EQ(compra.AliqICMS, Moeda());
        EXPECT_EQ(compra.ValICMS, Moeda());
        EXPECT_EQ(compra.ValIPI, Moeda());
    }
}

class CustosFabricado : public Custos {
protected:
    void SetUp() override {
        Custos::SetUp();
        Material("CMP1");
        Material("CMP2");
        Compra({40, Dia(1)}, {"CMP1", 1, 3});
        Compra({41, Dia(1)}, {"CMP2", 1, 4});
        Material("FAB1", "S");
    }
};

TEST_F(CustosFabricado, CustoDoUltimoLoteConfirmado) {
    Lote(1, "FAB1", Dia(2), {{"CMP1", 1}}, 0.5);                   // older
    Lote(2, "FAB1", Dia(4), {{"CMP1", 2}, {"CMP2", 1}}, 1.5);      // the one that counts
    Lote(3, "FAB1", Dia(5), {{"CMP2", 9}}, 0, "A");                // not confirmed
    Lote(4, "FAB1", Dia(6), {{"CMP2", 9}}, 0, "C", true);          // cancelled
    Lote(5, "FAB1", Hoje.addDays(1).addSecs(3600), {{"CMP2", 9}}); // after the day
    EXPECT_EQ(TdmoB::busca_ultimo_custo("FAB1", Hoje), Moeda(10));
    EXPECT_EQ(TdmoB::busca_ultimo_custo("FAB1", Dia(3)), Moeda(3));

    TdmoB::DadosUltimaCompra compra;
    compra.not_numE = compra.p_idE = compra.itn_idxE = compra.itn_cfopE = 5;
    compra.p_nomeE = compra.p_cnpjE = compra.p_ufE = compra.cidadeE = "X";
    compra.itn_cstE = compra.not_chaveE = compra.diE = "X";
    compra.Icms_ST_UniE = Moeda(5);
    EXPECT_EQ(TdmoB::busca_ultima_compra("FAB1", Hoje, compra), -1);
    EXPECT_EQ(compra.itn_prvenE, Moeda::DeDouble(11.5));
    EXPECT_EQ(compra.not_dhE, QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
    EXPECT_EQ(compra.not_numE + compra.p_idE + compra.itn_idxE + compra.itn_cfopE, 0);
    EXPECT_EQ(compra.Icms_ST_UniE, Moeda());
    EXPECT_EQ(compra.p_nomeE + compra.p_cnpjE + compra.p_ufE + compra.cidadeE + compra.itn_cstE +
                  compra.not_chaveE + compra.diE,
              QString());
}

TEST_F(CustosFabricado, SemLoteValidoVoltaAsCompras) {
    Lote(6, "FAB1", Dia(2), {{"CMP1", 2}}, 0, "C", true);
    Lote(7, "FAB1", Dia(3), {{"CMP1", 2}}, 0, "A");
    const int item = Compra({42, Dia(1)}, {"FAB1", 1, 30});
    EXPECT_EQ(TdmoB::busca_ultimo_custo("FAB1", Hoje), Moeda(30));
    TdmoB::DadosUltimaCompra compra;
    EXPECT_EQ(TdmoB::busca_ultima_compra("FAB1", Hoje, compra), item);
    EXPECT_EQ(compra.itn_prvenE, Moeda(30));

    // A lot whose components cost nothing gives way to the purchase too.
    Material("SEMCUSTO");
    Lote(8, "FAB1", Dia(4), {{"SEMCUSTO", 3}});
    EXPECT_EQ(TdmoB::busca_ultimo_custo("FAB1", Hoje), Moeda(30));
}

// A non-cumulative industry's 10 kg of copper at 52,00/kg with 7 % of ICMS costs what the credits the books
// take leave: 52,00 - 3,64 - (7,98 + 36,75 of PIS/COFINS on 483,60, in cents) / 10 = 43,887; the wire made
// of 0,35 kg of it 0,35 of that: both were valued at the gross price (the wire at 0,35 x 52,00).
TEST_F(CustosFabricado, FabricadoPeloCustoLiquidoDosComponentes) {
    const EmpresaTeste empresa("R", "S");
    Material("COBRE");
    Material("FIO", "S");
    const int item = CompraEscriturada({44, Dia(1), 2101, QStringLiteral("E"), QStringLiteral("N"), false, 0,
                                        0, 0, 0, 520, QStringLiteral("SP")},
                                       {"COBRE", 10, 52, 2101, 0, 0, {}, 7, 36.4});
    Executa(QStringLiteral("update itemns set itn_bc_icms=520 where itn_id=%1").arg(item));
    Executa("update notas set not_v_icms=36.4 where not_id=44");
    Lote(10, "FIO", Dia(2), {{"COBRE", 0.35}});
    const Moeda cobre = TdmoB::busca_ultimo_custo("COBRE", Hoje);
    const Moeda fio = TdmoB::busca_ultimo_custo("FIO", Hoje);
    EXPECT_EQ(cobre, Moeda::DeDouble(43.887));
    // 0,35 × 43,887 = 15,36045: the recipe's product to four decimals, half away from zero, as the lot's
    // need is worked out
    EXPECT_EQ(fio, QuantidadePorUnidade::DeDouble(0.35) * Moeda::DeDouble(43.887));
    EXPECT_EQ(fio, Moeda::DeDouble(15.3605));
}

TEST_F(CustosFabricado, EstruturaCircularTermina) {
    Material("CIRC", "S");
    Lote(9, "CIRC", Dia(2), {{"CIRC", 1}});
    EXPECT_EQ(TdmoB::busca_ultimo_custo("CIRC", Hoje), Moeda());
    Compra({43, Dia(1)}, {"CIRC", 1, 5});
    EXPECT_EQ(TdmoB::busca_ultimo_custo("CIRC", Hoje), Moeda(5));
}

TEST_F(Custos, UltimaCompraDevolveItemENota) {
    Material("UCP1");
    Nota nota{50, Dia(4, 14, 0)};
    nota.frete = 10;
    nota.seguro = 5;
    nota.vp = 100;
    const int item = Compra(nota, {"UCP1", 2.6, 10, 1403, 3, 3, {}, 17.6, 6, 1.5});
    Executa("insert into notas_dest(not_id,dest_cnpj_cpf,dest_xnome,dest_xmun)values(50,'99888777000166',"
            "'FORNECEDOR LTDA','UBERABA')");
    Compra({51, Dia(6), 1910}, {"UCP1", 1, 99, 1910}); // newer, but not a purchase

    TdmoB::DadosUltimaCompra c;
    ASSERT_EQ(TdmoB::busca_ultima_compra("UCP1", Hoje, c), item);
    EXPECT_EQ(c.itn_cfopE, 1403);
    EXPECT_EQ(c.itn_prvenE, Moeda(10));
    // Per unit of the 2,6 kg bought and at the rate charged: these were once divided by 3 and the rate
    // rounded to 18, 13 % short.
    EXPECT_EQ(c.Icms_ST_UniE, Moeda::DeDouble(1.1538));
    EXPECT_EQ(c.AliqICMS, Moeda::DeDouble(17.6));
    EXPECT_EQ(c.ValICMS, Moeda::DeDouble(2.3077));
    EXPECT_EQ(c.ValIPI, Moeda::DeDouble(0.5769));
    // 3 / 2,6 of expenses plus 15 × 10 / 100 of freight and insurance.
    EXPECT_EQ(c.fsdE, Moeda::DeDouble(2.6538));
    EXPECT_EQ(c.itn_idxE, item);
    EXPECT_EQ(c.itn_cstE, "090");
    EXPECT_EQ(c.not_numE, 5050);
    EXPECT_EQ(c.not_dhE, Dia(4, 14, 0));
    EXPECT_EQ(c.p_idE, Fornecedor);
    EXPECT_EQ(c.p_nomeE, "FORNECEDOR LTDA");
    EXPECT_EQ(c.p_cnpjE, "99888777000166");
    EXPECT_EQ(c.p_ufE, "MG");
    EXPECT_EQ(c.cidadeE, "UBERABA");
    EXPECT_EQ(c.not_chaveE, "CHAVE50");
    EXPECT_EQ(c.diE, "DI50");
}

TEST_F(Custos, UltimaCompraPelasEntradas) {
    Material("ENT1");
    const int entrada = Compra({60, Dia(2), 1910}, {"ENT1", 1, 9, 1910});
    Compra({61, Dia(3), 1949}, {"ENT1", 1, 4, 1949}); // newer entry of no list
    Material("ENT2");
    const int garantia = Compra({62, Dia(3), 1949}, {"ENT2", 1, 4, 1949});
    Compra({63, Dia(4), 5102, "S"}, {"ENT2", 1, 8, 5102}); // exits never count
    Material("ENT3");
    Compra({64, Dia(4), 5102, "S"}, {"ENT3", 0.4, 8, 5102});

    TdmoB::DadosUltimaCompra c;
    EXPECT_EQ(TdmoB::busca_ultima_compra("ENT1", Hoje, c), entrada);
    EXPECT_EQ(TdmoB::busca_ultima_compra("ENT2", Hoje, c), garantia);

    c.not_numE = 3;
    c.cidadeE = "X";
    EXPECT_EQ(TdmoB::busca_ultima_compra("ENT3", Hoje, c), 0);
    EXPECT_EQ(c.not_numE, 0);
    EXPECT_EQ(c.itn_prvenE, Moeda());
    EXPECT_EQ(c.cidadeE, QString());
    EXPECT_EQ(c.not_dhE, TdmoB::DataSemCompra());
}

TEST_F(Custos, UltimaCompraDeQuantidadeMenorQueMeiaUnidade) {
    Material("MEIA");
    Nota nota{65, Dia(2)}; // no product total: no share of freight
    nota.frete = 10;
    Compra(nota, {"MEIA", 0.4, 8, 1102, 2, 2, {}, 18, 3, 1});
    TdmoB::DadosUltimaCompra c;
    EXPECT_GT(TdmoB::busca_ultima_compra("MEIA", Hoje, c), 0);
    EXPECT_EQ(c.itn_prvenE, Moeda(8));
    // 0,4 kg once rounded to 0 units and gave no credit at all.
    EXPECT_EQ(c.Icms_ST_UniE, Moeda(5));
    EXPECT_EQ(c.ValICMS, Moeda::DeDouble(7.5));
    EXPECT_EQ(c.ValIPI, Moeda::DeDouble(2.5));
    EXPECT_EQ(c.fsdE, Moeda(5));
}

TEST_F(Custos, OrigemDaUltimaCompra) {
    const struct {
        const char* nome;
        QString pm;
        std::vector<std::pair<int, int>> notas; // day, note CFOP
        int origem;
    } casos[] = {
        {"importacao", "N", {{1, 3102}}, 1},
        {"compra nacional mais nova", "N", {{1, 3102}, {2, 1102}}, 0},
        {"compra vence entrada importada mais nova", "N", {{1, 1102}, {3, 3551}}, 0},
        {"so entrada importada", "N", {{1, 3551}}, 1},
        {"so entrada nacional", "N", {{1, 1910}}, 0},
        {"ativo importado nao conta", "N", {{1, 3554}}, 0},
        {"fabricado", "S", {{1, 3102}}, 0},
        {"sem nota", "N", {}, 0},
    };
    int produto = 0, nota = 70;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString codigo = QStringLiteral("ORI%1").arg(++produto);
        Material(codigo, c.pm);
        for (const auto& [dia, cfop] : c.notas)
            Compra({++nota, Dia(dia), cfop}, {codigo, 1, 5, cfop});
        EXPECT_EQ(TdmoB::busca_ultima_origem(codigo), c.origem);
    }
    Roteiro().EsperaMensagem("Ítem não existe.");
    EXPECT_EQ(TdmoB::busca_ultima_origem("NAOHA"), 0);
}

// The product's row of the last-cost table as
// "description/ncm/cnpj/date/number/cfop/uf/value/pis-cofins/icms/st/expenses/ipi/cost", money with four
// decimals and nulls as "-"; empty without a row.
QString LinhaUltimoCusto(const QString& mat_id) {
    const auto n = [](const char* campo) {
        return QStringLiteral("coalesce(cast(cast(%1 as numeric(18,4)) as varchar(30)),'-')").arg(campo);
    };
    return ValorTeste(
               QStringLiteral("select coalesce(mat_descricao,'-')||'/'||coalesce(mat_ncm,'-')||'/'||"
                              "coalesce(cnpj_origem,'-')||'/'||cast(data as varchar(30))||'/'||numero||'/'"
                              "||cfop||'/'||coalesce(uf,'-')||'/'||") +
               QStringList{n("valor_unit"), n("pis_cof_unit"), n("icms_unit"), n("st_unit"),
                           n("despesa_unit"), n("ipi_unit"), n("custo_unit")}
                   .join(QStringLiteral("||'/'||")) +
               QStringLiteral(" from temp_ultimo_custo where mat_id='") + mat_id + u'\'')
        .toString();
}

void LinhaAntiga(const QString& mat_id, const QDateTime& data, double custo) {
    Executa(QStringLiteral("insert into temp_ultimo_custo(mat_id,mat_descricao,data,numero,cfop,custo_unit)"
                           "values('%1','ANTIGA',%2,1,1102,%3)")
                .arg(mat_id, Literal(data))
                .arg(custo));
}

// The parts of the row are those of the entry's own cost, for a non-cumulative industry.
TEST_F(Custos, TabelaDoUltimoCustoComAsPartesDoCusto) {
    const EmpresaTeste empresa("R", "S");
    // 4 units at 25 with ICMS 12 (12 % of 100), ST 4 and expenses 2; the note's freight 30, insurance 10
    // and other expenses 10 less discount 10 over 400 of products add 2.50 a unit. The PIS/COFINS credit is
    // the one the EFD-Contribuições writes: 1,65 and 7,6 % of 100 + the freight and insurance less discount
    // the program spreads over the note's items (30, all on its one item) + 2 of expenses - 12 of ICMS (out
    // of the base since 05/2023) = 120, in cents 1,98 + 9,12 = 11,10, 2,775 a unit. The import's
    // contributions, paid apart, come back as credit under CST 50.
    const struct {
        const char* nome;
        int cfop;
        const char* partes; // value/pis-cofins/icms/st/expenses/ipi/cost
    } casos[] = {
        {"compra interna com credito de icms", 1102, "25.0000/2.7750/3.0000/1.0000/3.0000/0.0000/23.2250"},
        {"compra interestadual com st", 2403, "25.0000/2.7750/3.0000/1.0000/3.0000/0.0000/23.2250"},
        {"compra importada com pis e cofins creditados", 3102,
         "25.0000/0.0000/0.0000/1.0000/3.0000/0.0000/29.0000"},
        // Goods to industrialise give their ICMS as credit too: both kept it (27.0000).
        {"compra para industrializar credita o icms", 1101,
         "25.0000/2.7750/3.0000/1.0000/3.0000/0.0000/23.2250"},
        {"compra para industrializacao credita o icms", 1401,
         "25.0000/2.7750/3.0000/1.0000/3.0000/0.0000/23.2250"},
    };
    int nota = 80;
    for (const auto& c : casos) {
        const QString codigo = QStringLiteral("TAB%1").arg(c.cfop);
        Material(codigo, "N", "PECA", "85044010");
        Nota n{++nota, Dia(4, 15, 20), c.cfop};
        n.frete = 30;
        n.seguro = 10;
        n.extra = 10;
        n.desconto = 10;
        n.vp = 400;
        n.vIcms = 12;
        if (c.cfop > 3000) n.uf = QStringLiteral("EX");
        CompraEscriturada(n, {.mat = codigo,
                              .quant = 4,
                              .prven = 25,
                              .cfop = c.cfop,
                              .despesa = 2,
                              .vicmsSt = 4,
                              .icms = 12,
                              .vicms = 12,
                              .pis = 2,
                              .cof = 6,
                              .bcIcms = 100,
                              .pisCst = c.cfop > 3000 ? QStringLiteral("'50'") : QStringLiteral("null")});
    }
    Executa("update materiais set mat_descricao='PECA ''A'' \"B\" `C´' where mat_id='TAB1102'");

    TdmoB::Salva_Custo_ultima_compra();

    nota = 80;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString descricao = c.cfop == 1102 ? QStringLiteral("PECA A B C") : QStringLiteral("PECA");
        EXPECT_EQ(LinhaUltimoCusto(QStringLiteral("TAB%1").arg(c.cfop)).toStdString(),
                  (descricao +
                   QStringLiteral("/85044010/11222333000181/2024-06-04 00:00:00.0000/%1/%2/%3/")
                       .arg(++nota + 5000)
                       .arg(c.cfop)
                       .arg(c.cfop > 3000 ? QStringLiteral("EX") : QStringLiteral("MG")) +
                   c.partes)
                      .toStdString());
    }
}

// One rule for a unit's cost: the last-cost table, the inventory's look-up and the entry's own cost give the
// same figure for 10 units at 100,00 with 18 % of ICMS, by the regime and the switches that decide the
// credits. The table kept the ICMS of goods to industrialise and left out the IPI a reseller can't take;
// the entry cost took the PIS/COFINS credits under the cumulative switch (74,415).
TEST_F(Custos, TabelaDoUltimoCustoPelaRegraDoCustoDeEntrada) {
    const EmpresaTeste empresa("P", "S");
    const struct {
        const char* nome;
        const char* regime;
        const char* industrial;
        bool cumulativo;
        int cfop;
        double ipi;
        double custo;
    } casos[] = {
        {"1101 sem o icms recuperavel", "P", "S", false, 1101, 0, 82},
        {"revenda com o ipi", "P", "N", false, 1102, 50, 87},
        {"industria credita o ipi", "P", "S", false, 1101, 50, 82},
        {"nao cumulativo credita pis e cofins", "R", "S", false, 1102, 0, 82 - 82 * 0.0925},
        {"regra cumulativa nao credita", "R", "S", true, 1102, 0, 82},
    };
    int nota = 180;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EmpresaTeste::Muda(c.regime, c.industrial);
        std::optional<InterruptorTeste> cumulativo;
        if (c.cumulativo) cumulativo.emplace(QStringLiteral("RegraPisCofinsCumulativo"), CNPJEmpresa);
        const QString codigo = QStringLiteral("REG%1").arg(++nota);
        Material(codigo);
        Nota n{nota, Dia(4), c.cfop};
        n.vp = 1000;
        n.vIcms = 180;
        n.vIpi = c.ipi;
        const int item = CompraEscriturada(n, {.mat = codigo,
                                               .quant = 10,
                                               .prven = 100,
                                               .cfop = c.cfop,
                                               .icms = 18,
                                               .vicms = 180,
                                               .vipi = c.ipi,
                                               .bcIcms = 1000});
        TdmoB::Salva_Custo_ultima_compra();
        const QString esperado = Moeda::DeDouble(c.custo).Texto(4);
        const QStringList linha = LinhaUltimoCusto(codigo).split(u'/');
        ASSERT_EQ(linha.size(), 14);
        EXPECT_EQ(linha[13], esperado);
        // The parts add up to it: value - pis/cofins - icms + st + expenses + ipi.
        const auto parte = [&linha](int i) { return linha[i].toDouble(); };
        EXPECT_NEAR(parte(7) - parte(8) - parte(9) + parte(10) + parte(11) + parte(12), c.custo, 1e-4);
        EXPECT_EQ(Moeda::DeDouble(CustoUnitarioItemEntrada(item)).Texto(4), esperado);
        EXPECT_EQ(TdmoB::busca_ultimo_custo(codigo, Hoje).Texto(4), esperado);
    }
}

// A product made of 2 units of a component bought to industrialise at 100,00 with 18 % of ICMS costs
// 164,00 in the table and by the look-up: the table gave 200,00, its component's ICMS inside.
TEST_F(Custos, FabricadoDaTabelaSemOIcmsDoComponente) {
    const EmpresaTeste empresa("P", "S");
    Material("CHAPA");
    Nota n{190, Dia(3), 1101};
    n.vp = 1000;
    n.vIcms = 180;
    Compra(
        n,
        {.mat = "CHAPA", .quant = 10, .prven = 100, .cfop = 1101, .icms = 18, .vicms = 180, .bcIcms = 1000});
    Material("CAIXA", "S");
    Lote(30, "CAIXA", Dia(5), {{"CHAPA", 2}});
    TdmoB::Salva_Custo_ultima_compra();
    EXPECT_EQ(LinhaUltimoCusto("CHAPA").section('/', -1), "82.0000");
    EXPECT_EQ(LinhaUltimoCusto("CAIXA").section('/', -1), "164.0000");
    EXPECT_EQ(TdmoB::busca_ultimo_custo("CAIXA", Hoje), Moeda(164));
}

TEST_F(Custos, TabelaDoUltimoCustoGuardaARegraDeSubstituicao) {
    Material("SUB1"); // no purchase: keeps its row
    LinhaAntiga("SUB1", Dia(1), 7);
    Material("SUB2"); // a row newer than its purchase stays
    LinhaAntiga("SUB2", Dia(5), 8);
    Compra({90, Dia(4, 16)}, {"SUB2", 1, 50});
    Material("SUB3"); // an older row is replaced
    LinhaAntiga("SUB3", Dia(2), 9);
    Compra({91, Dia(4, 16)}, {"SUB3", 1, 60});
    Material("SUB4"); // an entry that is no purchase writes nothing
    Compra({92, Dia(4), 1910}, {"SUB4", 1, 60, 1910});
    Material("SUB5"); // the purchase of the same day replaces the row it wrote before
    Compra({93, Dia(4, 16)}, {"SUB5", 1, 70});

    TdmoB::Salva_Custo_ultima_compra();
    Executa("update itemns set itn_prven=71 where not_id=93");
    TdmoB::Salva_Custo_ultima_compra();

    const auto custo = [](const QString& mat) { return LinhaUltimoCusto(mat).section('/', -1); };
    EXPECT_EQ(custo("SUB1"), "7.0000");
    EXPECT_EQ(custo("SUB2"), "8.0000");
    EXPECT_EQ(custo("SUB3"), "60.0000");
    EXPECT_EQ(LinhaUltimoCusto("SUB4"), QString());
    EXPECT_EQ(custo("SUB5"), "71.0000");
}

TEST_F(Custos, TabelaDoUltimoCustoRateiaFreteSemPerderCasas) {
    Material("RAT1");
    Nota nota{95, Dia(3)};
    nota.frete = 10;
    nota.vp = 3000;
    Compra(nota, {"RAT1", 1, 1000});
    TdmoB::Salva_Custo_ultima_compra();
    // 10 × 1000 / 3000, not 1000 × 0.0033.
    EXPECT_TRUE(LinhaUltimoCusto("RAT1").endsWith("/3.3333/0.0000/1003.3333"))
        << LinhaUltimoCusto("RAT1").toStdString();
}

TEST_F(CustosFabricado, TabelaDoUltimoCustoDoFabricadoPeloLote) {
    Material("CMP3"); // no purchase: costed from its row of the table
    LinhaAntiga("CMP3", Dia(1), 3);
    Lote(20, "FAB1", Dia(5, 11), {{"CMP3", 2}, {"CMP2", 1}}, 1.5);
    Material("FAB2", "S"); // its lot costs nothing: its purchase counts
    Material("SEMCUSTO");
    Lote(21, "FAB2", Dia(5), {{"SEMCUSTO", 1}});
    Compra({96, Dia(2)}, {"FAB2", 1, 12});

    TdmoB::Salva_Custo_ultima_compra();
    // The service cost of the lot is not part of it.
    EXPECT_EQ(LinhaUltimoCusto("FAB1"),
              "PECA/84713012/11222333000181/2024-06-05 00:00:00.0000/20/0/SP/-/-/-/-/-/-/10.0000");
    EXPECT_TRUE(LinhaUltimoCusto("FAB2").endsWith("/12.0000")) << LinhaUltimoCusto("FAB2").toStdString();
}

TEST_F(Custos, TabelaDoUltimoCustoQueNaoGravaGuardaALinhaAntiga) {
    Material("ERR1");
    LinhaAntiga("ERR1", Dia(1), 7);
    Compra({97, Dia(4)}, {"ERR1", 1, 60});
    CNPJEmpresa = QStringLiteral("112223330001810"); // one digit too many for the column
    Roteiro().EsperaMensagem("Rollback");
    EXPECT_THROW(TdmoB::Salva_Custo_ultima_compra(), AbortaSilencioso);
    EXPECT_TRUE(LinhaUltimoCusto("ERR1").endsWith("/7.0000")) << LinhaUltimoCusto("ERR1").toStdString();
}

} // namespace

// The month's inventory belongs to its closing: written from the stock ledger, dated by the documents, in
// the transaction that closes the month; a typed count stands for its own item only; a start never writes
// into a closed month, and the structure upkeep fills a month closed without it.
#include "core/bdfb.h"
#include "core/moeda.h"
#include "core/periodo_fiscal_banco.h"
#include "core/relogio_empresa.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/estrutura_bd.h"
#include "shell/inventario_fechamento.h"
#include "stock/dmob_estoque.h"
#include "stock/inventario_mensal.h"
#include "stock/inventario_tela.h"
#include "stock/movimenta_estoque.h"
#include "taxbooks/apuracao.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_icms_blocos_finais.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/estrutura_teste.h"
#include "tests/support/interruptor_teste.h"
#include "tests/taxbooks/banco_livros.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Far after every other test's months: the closings here are the latest of the database.
constexpr int Ano = 2900;
constexpr int Nota = 2900001;
constexpr int FluxoNota = 1; // a note's movement, dated by the note

struct Material {
    int pk;
    const char* id;
};
constexpr Material Cobre{2900001, "INVCU"}, Latao{2900002, "INVLT"}, Fio{2900003, "INVFI"};
// The processor the company sends brass to, and the customer whose goods it holds.
constexpr int Industria = 2900001, Cliente = 2900002;
constexpr int ProcessoIndustria = 2900001, ProcessoConserto = 2900002;

QString Texto(const QString& sql) {
    return ValorTeste(sql).toString().trimmed();
}

// The value typed at a prompt for one.
RespostaDialogo Valor(double v) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = v;
    return r;
}

class InventarioFechamento : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        Roteiro().Limpa();
        ModoDesenvolvedor = false;
        instanteAntes_ = InstanteAtual;
        cnpjAntes_ = CNPJEmpresa;
        CNPJEmpresa = QStringLiteral("12345678000195");
        // The company's row, when no earlier test made it.
        semEmpresa_ = Texto(QStringLiteral("select count(*) from config")) == u"0";
        if (semEmpresa_)
            ExecutaTeste(
                QStringLiteral("insert into config(pro_cnpj,pro_nome) values('12345678000195','T')"));
        mesAntes_ = Texto(QStringLiteral("select cast(mes_inventario as varchar(30)) from config"));
        Limpa();
        ExecutaTeste(QStringLiteral(
            "update or insert into estoques(est_id,est_nome)values(1,'NORMAL')matching(est_id)"));
        ExecutaTeste(QStringLiteral(
            "update or insert into estoques(est_id,est_nome)values(-1,'TERCEIROS')matching(est_id)"));
        InsereUnidade(QStringLiteral("INK"), QStringLiteral("Quilo Inventario"));
        for (const Material& m : {Cobre, Latao, Fio})
            InsereMaterialSped(m.pk, QLatin1String(m.id), QStringLiteral("Material ") + QLatin1String(m.id),
                               QStringLiteral("INK"), QStringLiteral("7403.11.00"), QStringLiteral("0"));
        // October's inventory was saved: November is the month a start would save next.
        ExecutaTeste(
            QStringLiteral("update config set mes_inventario='%1-11-01',dh_inventario_sendo_salvo=null")
                .arg(Ano));
    }
    void TearDown() override {
        Limpa();
        ExecutaTeste(QStringLiteral("update config set mes_inventario=%1")
                         .arg(mesAntes_.isEmpty() ? QStringLiteral("null") : u'\'' + mesAntes_ + u'\''));
        if (semEmpresa_) ExecutaTeste(QStringLiteral("delete from config"));
        InstanteAtual = instanteAntes_;
        CNPJEmpresa = cnpjAntes_;
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    static void Limpa() {
        const QString nossos = QStringLiteral("(%1,%2,%3)").arg(Cobre.pk).arg(Latao.pk).arg(Fio.pk);
        ExecutaTeste(QStringLiteral("delete from inventario where inv_ano>=%1").arg(Ano));
        ExecutaTeste(QStringLiteral("delete from fluxo_remessa where mat_pk in") + nossos);
        ExecutaTeste(QStringLiteral("delete from industrializacao where mat_pk in") + nossos);
        ExecutaTeste(QStringLiteral("delete from industrializacao_pro where ind_processo in(%1,%2)")
                         .arg(ProcessoIndustria)
                         .arg(ProcessoConserto));
        ExecutaTeste(QStringLiteral("delete from fluxo_novo where mat_pk in") + nossos);
        ExecutaTeste(QStringLiteral("delete from materiais_saldo where mat_pk in") + nossos);
        ExecutaTeste(QStringLiteral("delete from notas where not_id=%1").arg(Nota));
        ExecutaTeste(QStringLiteral("delete from apuracao where apu_ano>=%1").arg(Ano));
        ExecutaTeste(QStringLiteral("delete from apuracao_fechamento where apf_ano>=%1").arg(Ano));
        ExecutaTeste(QStringLiteral("delete from materiais where mat_pk in") + nossos);
        ExecutaTeste(QStringLiteral("delete from unidade_m where un_id='INK'"));
        ExecutaTeste(QStringLiteral("delete from cliente where p_id in(%1,%2)").arg(Industria).arg(Cliente));
    }

    // The company's clock and the server's at `dia` of the month, 10 o'clock.
    void Hoje(QDate dia) {
        DataHoraServidor = QDateTime(dia, QTime(10, 0));
        InstanteAtual = [dia] { return QDateTime(dia, QTime(13, 0), Qt::UTC); };
    }
    // A movement into or out of the normal stock, recorded on `digitado` (a costed entry at `custo`).
    static void Movimento(const Material& m, const char* quant, QDate digitado, double custo = 10,
                          int tipo = TdmoB::FluxoTransferenciaInterna, int doc = 0) {
        Moeda q;
        ASSERT_TRUE(Moeda::DeTexto(QLatin1String(quant), q));
        TdmoB::Movimenta_Estoque(TdmoB::EstoqueNormal, QLatin1String(m.id), q, Moeda::DeDouble(custo),
                                 q > Moeda(), tipo, doc, -1, -1,
                                 digitado.toString(QStringLiteral("dd/MM/yyyy")));
    }
    // A supplier's note entered on `data`.
    static void NotaDeEntrada(QDate data) {
        ExecutaTeste(
            QStringLiteral("insert into notas(not_id,fis_cfop,not_dh,not_es,not_uf,not_situacao,not_vtotal,"
                           "not_vp,not_bc_icms,not_v_icms,not_vipi,not_bc_ipi,not_frete,not_seguro,"
                           "not_desconto) values(%1,1102,'%2 10:00:00','E','SP','N',0,0,0,0,0,0,0,0,0)")
                .arg(Nota)
                .arg(data.toString(QStringLiteral("yyyy-MM-dd"))));
    }
    // A process of `p_id` under `cfop` holding `quant` of the material now, at `custo`.
    static void Processo(int processo, int p_id, int cfop, const Material& m, double quant, double custo) {
        ExecutaTeste(
            QStringLiteral("insert into industrializacao_pro(ind_processo,ind_tipo,p_id,ind_situacao,"
                           "ind_cfop)values(%1,'R',%2,'A',%3)")
                .arg(processo)
                .arg(p_id)
                .arg(cfop));
        ExecutaTeste(QStringLiteral("insert into industrializacao(ind_id,ind_processo,mat_pk,ind_quant,"
                                    "ind_quant_r,ind_custo)values(gen_id(gen_industrializacao_ind_id,1),%1,"
                                    "%2,%3,0,%4)")
                         .arg(processo)
                         .arg(m.pk)
                         .arg(quant)
                         .arg(custo));
    }
    // A movement of the process's own ledger, recorded on `dia`, leaving `saldo` worth `valor`.
    static void NoProcesso(int processo, const Material& m, QDate dia, double quant, double saldo,
                           double valor) {
        ExecutaTeste(QStringLiteral("insert into fluxo_remessa(flu_id,flu_data,flu_tipo,flu_doc,mat_pk,"
                                    "flu_quant,flu_custo,ind_processo,flu_saldo,flu_custo_tot)values("
                                    "gen_id(gen_fluxo_remessa_flu_id,1),'%1',0,0,%2,%3,0,%4,%5,%6)")
                         .arg(dia.toString(QStringLiteral("yyyy-MM-dd")))
                         .arg(m.pk)
                         .arg(quant)
                         .arg(processo)
                         .arg(saldo)
                         .arg(valor));
    }
    // A quantity typed for the month: a count.
    static void Contagem(int mes, const Material& m, const char* saldo) {
        ExecutaTeste(
            QStringLiteral("insert into inventario(inv_id,inv_ano,inv_mes,inv_propriedade,mat_id,"
                           "inv_saldo,inv_custo,inv_contado)values(gen_id(gen_inventario_inv_id,1),%1,%2,"
                           "'0','%3',%4,7,'S')")
                .arg(Ano)
                .arg(mes)
                .arg(QLatin1String(m.id), QLatin1String(saldo)));
    }
    // "code:quantity:how" of our materials' lines of the month, in code order: S taken by the system, C a
    // count typed, V only valued.
    static QString Linhas(int ano, int mes) {
        return Texto(
            QStringLiteral(
                "select list(mat_id||':'||cast(cast(inv_saldo as numeric(18,4)) as varchar(30))||':'||"
                "coalesce(inv_automatico,iif(inv_contado='S','C','V')),' ') from(select * from inventario "
                "where inv_ano=%1 and inv_mes=%2 and mat_id starting with 'INV' order by mat_id)")
                .arg(ano)
                .arg(mes));
    }
    static int Fecha(int mes, int ano = Ano) { return CalculaApuracao(0, ano, mes, Moeda(), Moeda()); }
    // Our K200 lines of the month, for the branch that writes them, in code order.
    static QStringList K200(int mes, int ano = Ano) {
        const InterruptorTeste filial(InterruptorBlocoKSpedFiscal, CNPJEmpresa);
        ExecucaoSpedFiscal e;
        e.ini = QDate(ano, mes, 1);
        e.fim = e.ini.addMonths(1).addDays(-1);
        GeraBlocoKSpedFiscal(e);
        QStringList nossas = e.blocoK.filter(QStringLiteral("|INV"));
        nossas.sort();
        return nossas;
    }
    // Our H010 lines of the February file after the year, in code order.
    static QStringList H010() {
        ExecucaoSpedFiscal e;
        e.ini = QDate(Ano + 1, 2, 1);
        e.fim = QDate(Ano + 1, 2, 28);
        InventarioSpedFiscal(e);
        QStringList nossas = e.inventario.filter(QStringLiteral("|INV"));
        nossas.sort();
        return nossas;
    }

    // A line of the month as the inventory screen confirms it: `saldo` and `custo` typed over it.
    static void Confirma(int mes, const Material& m, const char* saldo, const char* custo) {
        InventarioTela::Linha l;
        l.op = 'A';
        l.inv_id = ValorTeste(QStringLiteral("select inv_id from inventario where inv_ano=%1 and inv_mes=%2 "
                                             "and mat_id='%3' and inv_propriedade='0'")
                                  .arg(Ano)
                                  .arg(mes)
                                  .arg(QLatin1String(m.id)))
                       .toInt();
        l.lida = InventarioTela::LinhaLida(l.inv_id);
        l.mes = {Ano, mes};
        l.mat_id = QLatin1String(m.id);
        l.descricao = QStringLiteral("X");
        l.saldo = QLatin1String(saldo);
        l.custo = QLatin1String(custo);
        ASSERT_EQ(InventarioTela::Confirma(l), InventarioTela::Confirmacao::Gravada);
    }
    // A hundred of brass since November, which closed: December's line is taken by January's first start.
    void DezembroTomadoEmJaneiro() {
        Movimento(Latao, "100", QDate(Ano, 11, 12));
        Hoje(QDate(Ano, 12, 1));
        ASSERT_GT(Fecha(11), 0);
        Hoje(QDate(Ano + 1, 1, 2));
        TdmoB::Salva_Inventario_Mensal();
        ASSERT_EQ(Linhas(Ano, 12), QStringLiteral("INVLT:100.0000:S"));
    }
    // The product's stock over every place, and the adjustments (movements without a document) that took
    // stock out.
    static QString Estoque(const Material& m) {
        return Texto(QStringLiteral("select cast(sum(ms_saldo) as numeric(18,4)) from materiais_saldo where "
                                    "mat_pk=%1")
                         .arg(m.pk));
    }
    static int AjustesDeSaida(const Material& m) {
        return ValorTeste(QStringLiteral("select count(*) from fluxo_novo where mat_pk=%1 and flu_doc=0 and "
                                         "flu_quant<0")
                              .arg(m.pk))
            .toInt();
    }

    std::function<QDateTime()> instanteAntes_;
    QString mesAntes_, cnpjAntes_;
    bool semEmpresa_ = false;
};

// A workstation left open over the turn of November closes November on 1 December, before any start of
// the month. The one count typed (5,25 kg of copper) stands for copper only: every other item with stock
// is in the month's inventory at the ledger's balance of the 30th, and December's sale on the 1st is not.
// The count enters the ledger as the adjustment it is, so December goes on from it.
TEST_F(InventarioFechamento, EstacaoAbertaNaViradaFechaOMesComOInventarioDoRazao) {
    Movimento(Cobre, "1249.625", QDate(Ano, 11, 10));
    Movimento(Latao, "100", QDate(Ano, 11, 12));
    Movimento(Fio, "2.5", QDate(Ano, 11, 20));
    Movimento(Latao, "-40", QDate(Ano, 12, 1));
    Contagem(11, Cobre, "5.25");
    Hoje(QDate(Ano, 12, 1));
    Roteiro().EsperaMensagem(QStringLiteral("O inventário de 11/%1 fecha com estas contagens digitadas, "
                                            "diferentes do estoque do último dia do mês:\r\rINVCU: contado "
                                            "5,25, no estoque 1249,625\r\rCada diferença entra no estoque "
                                            "como ajuste do último dia do mês.")
                                 .arg(Ano));
    ASSERT_GT(Fecha(11), 0);
    // The count is the month's balance: the ledger takes the difference on the 30th, as an adjustment.
    EXPECT_EQ(Texto(QStringLiteral("select cast(flu_data as date)||':'||flu_tipo||':'||cast(cast(flu_quant "
                                   "as numeric(18,4))as varchar(30)) from fluxo_novo where mat_pk=%1 and "
                                   "flu_doc=0 and flu_quant<0")
                        .arg(Cobre.pk)),
              QStringLiteral("%1-11-30:11:-1244.3750").arg(Ano));

    EXPECT_EQ(Linhas(Ano, 11), QStringLiteral("INVCU:5.2500:C INVFI:2.5000:S INVLT:100.0000:S"));
    EXPECT_EQ(ValorTeste(QStringLiteral("select mes_inventario from config")).toDate(), QDate(Ano, 12, 1));
    EXPECT_EQ(K200(11), QStringList({QStringLiteral("|K200|30112900|INVCU|5,25|0||"),
                                     QStringLiteral("|K200|30112900|INVFI|2,5|0||"),
                                     QStringLiteral("|K200|30112900|INVLT|100|0||")}));

    // The next start, on the 2nd: nothing refused, nothing written over the closed month.
    Hoje(QDate(Ano, 12, 2));
    TdmoB::Salva_Inventario_Mensal();
    EXPECT_EQ(Linhas(Ano, 11), QStringLiteral("INVCU:5.2500:C INVFI:2.5000:S INVLT:100.0000:S"));

    // December closes the same way, and its inventory is February's H010.
    Hoje(QDate(Ano + 1, 1, 1));
    ASSERT_GT(Fecha(12), 0);
    EXPECT_EQ(H010(), QStringList({QStringLiteral("|H010|INVCU|INK|5,25|10|52,5|0|||00001|52,5|"),
                                   QStringLiteral("|H010|INVFI|INK|2,5|10|25|0|||00001|25|"),
                                   QStringLiteral("|H010|INVLT|INK|60|10|600|0|||00001|600|")}));
}

// A supplier's note dated 30 November is confirmed on 2 December, after the start of the 1st saved
// November: November's inventory has it once November closes, and December's balance counts it once.
TEST_F(InventarioFechamento, EntradaDatadaNoMesAnteriorEDigitadaDepoisContaNoMesDaNota) {
    Movimento(Latao, "100", QDate(Ano, 11, 12));
    Hoje(QDate(Ano, 12, 1));
    TdmoB::Salva_Inventario_Mensal();
    ASSERT_EQ(Linhas(Ano, 11), QStringLiteral("INVLT:100.0000:S"));

    NotaDeEntrada(QDate(Ano, 11, 30));
    Movimento(Latao, "20", QDate(Ano, 12, 2), 10, FluxoNota, Nota);
    Movimento(Latao, "-30", QDate(Ano, 12, 10));
    Hoje(QDate(Ano, 12, 3));
    ASSERT_GT(Fecha(11), 0);
    EXPECT_EQ(Linhas(Ano, 11), QStringLiteral("INVLT:120.0000:S"));
    EXPECT_EQ(K200(11), QStringList({QStringLiteral("|K200|30112900|INVLT|120|0||")}));

    Hoje(QDate(Ano + 1, 1, 2));
    ASSERT_GT(Fecha(12), 0);
    EXPECT_EQ(Linhas(Ano, 12), QStringLiteral("INVLT:90.0000:S"));
    EXPECT_EQ(K200(12), QStringList({QStringLiteral("|K200|31122900|INVLT|90|0||")}));
}

// The group that types its own stock closes the month with what it typed: the ledger adds nothing and
// has nothing to tell.
TEST_F(InventarioFechamento, GrupoQueDigitaOEstoqueProprioFechaComOQueDigitou) {
    const InterruptorTeste grupo(InterruptorInventarioSemProprio, QStringLiteral("12345678"));
    Movimento(Cobre, "1249.625", QDate(Ano, 11, 10));
    Contagem(11, Latao, "3");
    Hoje(QDate(Ano, 12, 1));
    ASSERT_GT(Fecha(11), 0);
    EXPECT_EQ(Linhas(Ano, 11), QStringLiteral("INVLT:3.0000:C"));
    EXPECT_EQ(ValorTeste(QStringLiteral("select mes_inventario from config")).toDate(), QDate(Ano, 12, 1));
}

// A database whose November was closed before its inventory was saved (and whose starts then skip it)
// gets it from the structure upkeep, by the closing's rule: the typed count stays, the rest comes from the
// ledger.
TEST_F(InventarioFechamento, MesFechadoSemInventarioRecebeDaManutencaoDaEstrutura) {
    Movimento(Cobre, "1249.625", QDate(Ano, 11, 10));
    Movimento(Latao, "100", QDate(Ano, 11, 12));
    Contagem(11, Cobre, "5.25");
    ExecutaTeste(
        QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano)values((select coalesce(max(apu_id),0)+1 "
                       "from apuracao),11,%1)")
            .arg(Ano));
    Hoje(QDate(Ano, 12, 2));
    TdmoB::Salva_Inventario_Mensal();
    EXPECT_EQ(Linhas(Ano, 11), QStringLiteral("INVCU:5.2500:C"));

    const ModoDaExecucao comum(QString{});
    const QStringList log = LogSQLDe(*Bdfb, [] { EstruturaBD(); });
    EXPECT_EQ(Linhas(Ano, 11), QStringLiteral("INVCU:5.2500:C INVLT:100.0000:S"));
    EXPECT_TRUE(log.filter(QStringLiteral("Inventário de 11/2900, mês fechado sem ele")).size() == 1)
        << log.join(u'\n').toStdString();
    EXPECT_EQ(ValorTeste(QStringLiteral("select mes_inventario from config")).toDate(), QDate(Ano, 12, 1));
    // Once is enough: a later upkeep finds nothing to fill.
    ExecutaTeste(QStringLiteral("delete from inventario where inv_ano=%1 and mat_id='INVLT'").arg(Ano));
    EstruturaBD();
    EXPECT_EQ(Linhas(Ano, 11), QStringLiteral("INVCU:5.2500:C"));
}

// A database of the version that did not tell a count from a valuation: its typed lines are sorted by the
// upkeep that adds the column, in the direction that never moves stock by a guess. November is closed: its
// count entered the stock at its closing, so a typed line unlike the ledger now is a valuation whose
// documents changed since. December is open: a typed quantity unlike the ledger's may be a count not booked
// yet and stays one (the closing lists it first); one equal to the ledger's is a valuation. Another
// party's typed line stood as typed and stays so; a line the system took stays the system's.
TEST_F(InventarioFechamento, LinhasDigitadasDeVersaoAnteriorSeparadasPelaManutencao) {
    InsereParticipante({.id = Cliente, .nome = QStringLiteral("CLIENTE")});
    Movimento(Cobre, "50", QDate(Ano, 11, 10));
    Movimento(Latao, "100", QDate(Ano, 11, 12));
    ExecutaTeste(
        QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano)values((select coalesce(max(apu_id),0)+1 "
                       "from apuracao),11,%1)")
            .arg(Ano));
    ExecutaTeste(QStringLiteral("update config set mes_inventario='%1-12-01'").arg(Ano));
    ExecutaTeste(QStringLiteral("drop trigger PF_INVENTARIO"));
    ExecutaTeste(QStringLiteral("alter table inventario drop inv_contado"));
    const struct {
        int mes;
        const Material& m;
        const char* saldo;
        const char* automatico;
        int propriedade;
    } linhas[] = {
        {11, Cobre, "50", "'S'", 0},   {11, Latao, "90", "null", 0}, {12, Cobre, "40", "null", 0},
        {12, Latao, "100", "null", 0}, {12, Fio, "3", "null", 2},
    };
    for (const auto& l : linhas)
        ExecutaTeste(QStringLiteral("insert into inventario(inv_id,inv_ano,inv_mes,inv_propriedade,mat_id,"
                                    "inv_saldo,inv_custo,inv_automatico,p_id)values(gen_id("
                                    "gen_inventario_inv_id,1),%1,%2,'%3','%4',%5,7,%6,%7)")
                         .arg(Ano)
                         .arg(l.mes)
                         .arg(l.propriedade)
                         .arg(QLatin1String(l.m.id), QLatin1String(l.saldo), QLatin1String(l.automatico),
                              l.propriedade == 0 ? QStringLiteral("null") : QString::number(Cliente)));
    const ModoDaExecucao comum(QString{});
    EstruturaBD();
    EXPECT_EQ(Linhas(Ano, 11), QStringLiteral("INVCU:50.0000:S INVLT:90.0000:V"));
    EXPECT_EQ(Linhas(Ano, 12), QStringLiteral("INVCU:40.0000:C INVFI:3.0000:C INVLT:100.0000:V"));
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from inventario where inv_contado='A'")), u"0");
}

// Brass sent to a processor (own goods held by another party, CFOP 5901), a customer's wire in for
// repair (CFOP 1915) and the customer's copper in place -1: H010 and K200 carry them as holders 1 and 2
// with their parties, at the processes' and the ledger's balances of the last day, and the month is the
// same whether or not a start saved it before the closing.
TEST_F(InventarioFechamento, BensComTerceirosEDeTerceirosComSeusTitulares) {
    InsereParticipante({.id = Industria, .nome = QStringLiteral("INDUSTRIA")});
    InsereParticipante({.id = Cliente, .nome = QStringLiteral("CLIENTE")});
    Movimento(Latao, "100", QDate(Ano, 11, 12));
    TdmoB::Movimenta_Estoque(-1, QLatin1String(Cobre.id), Moeda(6), Moeda(10), true,
                             TdmoB::FluxoTransferenciaInterna, 0, -1, Cliente,
                             QDate(Ano, 11, 10).toString(QStringLiteral("dd/MM/yyyy")));
    // Three at the processor on the 30th, a fourth sent on 2 December.
    Processo(ProcessoIndustria, Industria, 5901, Latao, 4, 8);
    NoProcesso(ProcessoIndustria, Latao, QDate(Ano, 11, 15), 3, 3, 24);
    NoProcesso(ProcessoIndustria, Latao, QDate(Ano, 12, 2), 1, 4, 32);
    Processo(ProcessoConserto, Cliente, 1915, Fio, 2, 5);
    NoProcesso(ProcessoConserto, Fio, QDate(Ano, 11, 20), 2, 2, 10);

    const QString industria = QString::number(Industria), cliente = QString::number(Cliente);
    const QStringList novembro{
        QStringLiteral("|K200|30112900|INVCU|6|2|") + cliente + u'|',
        QStringLiteral("|K200|30112900|INVFI|2|2|") + cliente + u'|',
        QStringLiteral("|K200|30112900|INVLT|100|0||"),
        QStringLiteral("|K200|30112900|INVLT|3|1|") + industria + u'|',
    };
    const QStringList dezembro{
        QStringLiteral("|H010|INVCU|INK|6|10|60|2|") + cliente + QStringLiteral("||00001|60|"),
        QStringLiteral("|H010|INVFI|INK|2|5|10|2|") + cliente + QStringLiteral("||00001|10|"),
        QStringLiteral("|H010|INVLT|INK|100|10|1000|0|||00001|1000|"),
        QStringLiteral("|H010|INVLT|INK|4|8|32|1|") + industria + QStringLiteral("||00001|32|"),
    };
    // The group that types its own stock gets the same holders 1 and 2, and no own line.
    const auto semProprio = [](QStringList linhas) {
        linhas.removeIf([](const QString& l) { return l.contains(QStringLiteral("|0|")); });
        return linhas;
    };
    for (const bool grupo : {false, true})
        for (const bool comInicio : {false, true}) {
            SCOPED_TRACE(std::string(grupo ? "group, " : "") +
                         (comInicio ? "start before each closing" : "no start"));
            std::optional<InterruptorTeste> doGrupo;
            if (grupo) doGrupo.emplace(InterruptorInventarioSemProprio, QStringLiteral("12345678"));
            ExecutaTeste(QStringLiteral("delete from inventario where inv_ano>=%1").arg(Ano));
            ExecutaTeste(QStringLiteral("delete from apuracao where apu_ano>=%1").arg(Ano));
            ExecutaTeste(QStringLiteral("update config set mes_inventario='%1-11-01'").arg(Ano));
            Hoje(QDate(Ano, 12, 1));
            if (comInicio) TdmoB::Salva_Inventario_Mensal();
            Hoje(QDate(Ano, 12, 3));
            ASSERT_GT(Fecha(11), 0);
            EXPECT_EQ(K200(11), grupo ? semProprio(novembro) : novembro);
            Hoje(QDate(Ano + 1, 1, 1));
            if (comInicio) TdmoB::Salva_Inventario_Mensal();
            ASSERT_GT(Fecha(12), 0);
            EXPECT_EQ(H010(), grupo ? semProprio(dezembro) : dezembro);
        }
}

// December's line taken by January's first start is valued on the inventory screen in January: the
// closing of December keeps the typed cost, and February's H010 has it.
TEST_F(InventarioFechamento, CustoDigitadoEmJaneiroFicaNoFechamentoDeDezembro) {
    ASSERT_NO_FATAL_FAILURE(DezembroTomadoEmJaneiro());

    InventarioTela::Linha l;
    l.op = 'A';
    l.inv_id = ValorTeste(QStringLiteral("select inv_id from inventario where inv_ano=%1 and inv_mes=12 and "
                                         "mat_id='INVLT'")
                              .arg(Ano))
                   .toInt();
    l.lida = InventarioTela::LinhaLida(l.inv_id);
    l.mes = {Ano, 12};
    l.mat_id = QLatin1String(Latao.id);
    l.descricao = QStringLiteral("LATAO");
    l.saldo = QStringLiteral("100");
    l.custo = QStringLiteral("12,5");
    ASSERT_EQ(InventarioTela::Confirma(l), InventarioTela::Confirmacao::Gravada);

    ASSERT_GT(Fecha(12), 0);
    EXPECT_EQ(Linhas(Ano, 12), QStringLiteral("INVLT:100.0000:V"));
    EXPECT_EQ(H010(), QStringList({QStringLiteral("|H010|INVLT|INK|100|12,5|1250|0|||00001|1250|")}));

    // Closed, December is still valued until February closes; a line the system took and valued then is
    // valued too, and a rebuild of the month under an authorised change keeps its cost.
    ExecutaTeste(QStringLiteral("update inventario set inv_automatico='S' where inv_id=%1").arg(l.inv_id));
    l.lida = InventarioTela::LinhaLida(l.inv_id);
    l.custo = QStringLiteral("13");
    ASSERT_EQ(InventarioTela::Confirma(l), InventarioTela::Confirmacao::Gravada);
    {
        const PeriodoFiscalLiberado liberado(*Bdfb, Ano, 12);
        TransacaoBanco t;
        TdmoB::RefazInventarioDoMes(t, Ano, 12);
        t.Confirma();
    }
    EXPECT_EQ(Linhas(Ano, 12), QStringLiteral("INVLT:100.0000:V"));
    EXPECT_EQ(H010(), QStringList({QStringLiteral("|H010|INVLT|INK|100|13|1300|0|||00001|1300|")}));
}

// December's count of 5,25 kg of copper against a ledger of 7 kg: the closing records the 1,75 kg as an
// adjustment of the 31st, so February's file (H010 of December, K200 of February) says 5,25 in both.
TEST_F(InventarioFechamento, ContagemDiferenteViraAjusteEOArquivoConcorda) {
    Movimento(Cobre, "7", QDate(Ano, 11, 10));
    Hoje(QDate(Ano, 12, 1));
    ASSERT_GT(Fecha(11), 0);
    Contagem(12, Cobre, "5.25");
    Hoje(QDate(Ano + 1, 1, 2));
    Roteiro().EsperaMensagem(QStringLiteral("O inventário de 12/%1 fecha com estas contagens digitadas, "
                                            "diferentes do estoque do último dia do mês:\r\rINVCU: contado "
                                            "5,25, no estoque 7\r\r")
                                 .arg(Ano));
    ASSERT_GT(Fecha(12), 0);
    EXPECT_EQ(Linhas(Ano, 12), QStringLiteral("INVCU:5.2500:C"));
    EXPECT_EQ(Texto(QStringLiteral("select cast(sum(ms_saldo) as numeric(18,4)) from materiais_saldo where "
                                   "mat_pk=%1")
                        .arg(Cobre.pk)),
              QStringLiteral("5.25"));

    Hoje(QDate(Ano + 1, 2, 1));
    ASSERT_GT(Fecha(1, Ano + 1), 0);
    Hoje(QDate(Ano + 1, 3, 1));
    ASSERT_GT(Fecha(2, Ano + 1), 0);
    EXPECT_EQ(H010(), QStringList({QStringLiteral("|H010|INVCU|INK|5,25|7|36,75|0|||00001|36,75|")}));
    EXPECT_EQ(K200(2, Ano + 1), QStringList({QStringLiteral("|K200|28022901|INVCU|5,25|0||")}));
}

// A sale of 31 December cancelled on 1 January, after December closed: once the month is rebuilt under
// the authorised change, the sale never happened and December's H010 and K200 have the ten units. The
// line may have been valued in January (December's costs are, for February's file): nobody counted it, so
// the rebuild takes the ten units back into it and books no adjustment that would take them out again.
TEST_F(InventarioFechamento, VendaCanceladaDepoisNuncaSaiuDoInventarioDoMes) {
    for (const bool valorada : {false, true}) {
        SCOPED_TRACE(valorada ? "line valued in January" : "line taken");
        Limpa();
        SetUp();
        Movimento(Latao, "48", QDate(Ano, 11, 12));
        Hoje(QDate(Ano, 12, 1));
        ASSERT_GT(Fecha(11), 0);
        ExecutaTeste(QStringLiteral("insert into notas(not_id,fis_cfop,not_dh,not_es,not_uf,not_situacao,"
                                    "not_vtotal,not_vp,not_bc_icms,not_v_icms,not_vipi,not_bc_ipi,not_frete,"
                                    "not_seguro,not_desconto) values(%1,5102,'%2-12-31 10:00:00','S','SP',"
                                    "'N',0,0,0,0,0,0,0,0,0)")
                         .arg(Nota)
                         .arg(Ano));
        Movimento(Latao, "-10", QDate(Ano, 12, 31), 10, FluxoNota, Nota);
        Hoje(QDate(Ano + 1, 1, 1));
        ASSERT_GT(Fecha(12), 0);
        ASSERT_EQ(Linhas(Ano, 12), QStringLiteral("INVLT:38.0000:S"));
        if (valorada) Confirma(12, Latao, "38", "12");

        // The cancellation returns the stock on its own day, as a note's movement of the same note.
        Movimento(Latao, "10", QDate(Ano + 1, 1, 1), 10, FluxoNota, Nota);
        {
            const PeriodoFiscalLiberado liberado(*Bdfb, Ano, 12);
            TransacaoBanco t;
            TdmoB::RefazInventarioDoMes(t, Ano, 12);
            t.Confirma();
        }
        EXPECT_EQ(Linhas(Ano, 12),
                  valorada ? QStringLiteral("INVLT:48.0000:V") : QStringLiteral("INVLT:48.0000:S"));
        EXPECT_EQ(Estoque(Latao), QStringLiteral("48"));
        EXPECT_EQ(AjustesDeSaida(Latao), 0);
        EXPECT_EQ(K200(12), QStringList({QStringLiteral("|K200|31122900|INVLT|48|0||")}));
        EXPECT_EQ(H010(),
                  QStringList({valorada ? QStringLiteral("|H010|INVLT|INK|48|12|576|0|||00001|576|")
                                        : QStringLiteral("|H010|INVLT|INK|48|10|480|0|||00001|480|")}));
    }
}

// December's line taken by January's first start is only valued in January, by each of the ways a clerk
// values it (its cost typed, "Buscar Custos", "Ajustar Inventário a um Valor"); then a supplier's note of
// 30 December is entered. Nobody counted the line: the closing says nothing, takes the twenty units into
// it with the cost given and moves no stock, so December's H010 and K200 are the ledger's 120.
TEST_F(InventarioFechamento, LinhaSoValoradaFechaComOEstoqueDoRazao) {
    enum class Via { CustoDigitado, BuscaCustos, AjustaValor };
    for (const Via via : {Via::CustoDigitado, Via::BuscaCustos, Via::AjustaValor}) {
        SCOPED_TRACE(int(via));
        Limpa();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(DezembroTomadoEmJaneiro());

        InventarioTela::Filtro dezembro;
        dezembro.mes = {Ano, 12};
        switch (via) {
        case Via::CustoDigitado:
            Confirma(12, Latao, "100", "12");
            break;
        case Via::BuscaCustos:
            // Without a cost: the material's last one (10, November's entry) is found for it.
            ExecutaTeste(QStringLiteral("update inventario set inv_custo=0 where inv_ano=%1").arg(Ano));
            ASSERT_EQ(InventarioTela::BuscaCustos(dezembro), 1);
            break;
        case Via::AjustaValor:
            Roteiro().RespondeSN(true,
                                 QStringLiteral("Tem certeza que deseja ajustar o valor do inventário?"));
            Roteiro().Responde(TipoDialogo::PedeValor, Valor(1200), QStringLiteral("Digite o Valor:"));
            ASSERT_TRUE(InventarioTela::AjustaValor({Ano, 12}));
            break;
        }
        ASSERT_EQ(Linhas(Ano, 12), QStringLiteral("INVLT:100.0000:V"));

        NotaDeEntrada(QDate(Ano, 12, 30));
        Movimento(Latao, "20", QDate(Ano + 1, 1, 3), 10, FluxoNota, Nota);
        Hoje(QDate(Ano + 1, 1, 4));
        ASSERT_GT(Fecha(12), 0);
        EXPECT_EQ(Linhas(Ano, 12), QStringLiteral("INVLT:120.0000:V"));
        EXPECT_EQ(Estoque(Latao), QStringLiteral("120"));
        EXPECT_EQ(AjustesDeSaida(Latao), 0);
        EXPECT_EQ(K200(12), QStringList({QStringLiteral("|K200|31122900|INVLT|120|0||")}));
        EXPECT_EQ(H010(), QStringList({via == Via::BuscaCustos
                                           ? QStringLiteral("|H010|INVLT|INK|120|10|1200|0|||00001|1200|")
                                           : QStringLiteral("|H010|INVLT|INK|120|12|1440|0|||00001|1440|")}));
    }
}

// A count of 95 against a ledger of 100 on 31 December, closed on 4 January after a sale of 30 on the 2nd:
// the adjustment dated the 31st is booked after the sale. The ledger's running balances follow the dates
// (100, 95, 65), so the consistency listing's balances before and after the 1st agree (95) and the last
// balance is the stock's (65).
TEST_F(InventarioFechamento, AjusteDoUltimoDiaLevaOsSaldosDaSuaData) {
    Movimento(Cobre, "100", QDate(Ano, 11, 10));
    Hoje(QDate(Ano, 12, 1));
    ASSERT_GT(Fecha(11), 0);
    Movimento(Cobre, "-30", QDate(Ano + 1, 1, 2));
    Contagem(12, Cobre, "95");
    Hoje(QDate(Ano + 1, 1, 4));
    Roteiro().EsperaMensagem(QStringLiteral("INVCU: contado 95, no estoque 100"));
    ASSERT_GT(Fecha(12), 0);

    EXPECT_EQ(
        Texto(QStringLiteral("select list(x,' ') from(select cast(flu_data as date)||':'||cast(cast("
                             "flu_quant as numeric(18,4))as varchar(20))||'='||cast(cast(flu_saldo_est as "
                             "numeric(18,4))as varchar(20))||'/'||cast(cast(flu_saldo_tot as numeric(18,4)"
                             ")as varchar(20)) as x from fluxo_novo where mat_pk=%1 order by flu_data,"
                             "flu_id)")
                  .arg(Cobre.pk)),
        QStringLiteral("%1-11-10:100.0000=100.0000/100.0000 %1-12-31:-5.0000=95.0000/95.0000 "
                       "%2-01-02:-30.0000=65.0000/65.0000")
            .arg(Ano)
            .arg(Ano + 1));
    const QDateTime primeiro(QDate(Ano + 1, 1, 1), QTime(0, 0));
    bool semFluxo = true;
    EXPECT_EQ(TdmoB::fluxo_ultimo_saldo_antes_data(Cobre.pk, TdmoB::EstoqueNormal, primeiro), Moeda(95));
    EXPECT_EQ(TdmoB::fluxo_primeiro_saldo_depois_data(Cobre.pk, TdmoB::EstoqueNormal, primeiro, semFluxo),
              Moeda(95));
    EXPECT_FALSE(semFluxo);
    EXPECT_EQ(TdmoB::fluxo_ultimo_saldo(Cobre.pk, TdmoB::EstoqueNormal), Moeda(65));
    EXPECT_EQ(Estoque(Cobre), QStringLiteral("65"));
}

} // namespace

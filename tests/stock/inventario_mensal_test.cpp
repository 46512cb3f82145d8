// The monthly inventory snapshot: own stock and process stock of the month just ended, the shared mark
// of a save in progress, and the lines typed for the month kept, each for its own item.
#include "core/bdfb.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "stock/dmob_estoque.h"
#include "stock/inventario_mensal.h"
#include "stock/movimenta_estoque.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/segunda_estacao.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString Valor(const QString& sql) {
    return ValorTeste(sql).toString().trimmed();
}

class InventarioMensal : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaTabelas({"inventario"});
        EsvaziaBanco();
        if (Valor("select count(*) from config") == "0")
            Executa("insert into config(pro_cnpj,pro_nome) values('12345678000190','T')");
        Executa("update config set dh_inventario_sendo_salvo=null");
        hoje_ = HojeEmpresa();
        inicioMes_ = QDate(hoje_.year(), hoje_.month(), 1);
        anterior_ = inicioMes_.addDays(-1);
        pedeFimAntes_ = PedeFimAplicacao;
        PedeFimAplicacao = [this] { ++fins_; };
        for (int est : {1, 2, 9, 999})
            InsereEstoque(est, QStringLiteral("EST %1").arg(est));
        Roteiro().Limpa();
    }
    void TearDown() override {
        // Other tests of the binary start the program on this database too.
        Executa("update config set dh_inventario_sendo_salvo=null");
        EsvaziaTabelas({"inventario"});
        PedeFimAplicacao = pedeFimAntes_;
        EXPECT_FALSE(Roteiro().Pendentes());
        CNPJEmpresa = cnpjAntes_;
    }

    static void MesSalvo(QDate data) {
        Executa(QStringLiteral("update config set mes_inventario='%1'").arg(data.toString("yyyy-MM-dd")));
    }
    QString LinhasDoMes() const {
        return Valor(
            QStringLiteral("select list(mat_id||':'||inv_propriedade||':'||cast(inv_saldo as integer)||':'||"
                           "coalesce(cast(cast(inv_custo as numeric(18,4)) as varchar(30)),'-')||':'||"
                           "coalesce(cast(p_id as varchar(10)),'-'),' ') from (select * "
                           "from inventario where inv_ano=%1 and inv_mes=%2 order by inv_propriedade,"
                           "mat_id,p_id)")
                .arg(anterior_.year())
                .arg(anterior_.month()));
    }
    QDate MesInventario() const { return ValorTeste("select mes_inventario from config").toDate(); }

    static void Processo(int processo, int p_id, int cfop) {
        Executa(QStringLiteral(
                    "insert into industrializacao_pro(ind_processo,ind_tipo,p_id,ind_situacao,ind_cfop) "
                    "values(%1,'P',%2,'F',%3)")
                    .arg(processo)
                    .arg(p_id)
                    .arg(cfop));
    }
    static void NoProcesso(int id, int processo, int mat_pk, double quant, double custo) {
        Executa(
            QStringLiteral("insert into industrializacao(ind_id,ind_processo,mat_pk,ind_quant,ind_quant_r,"
                           "ind_custo) values(%1,%2,%3,%4,0,%5)")
                .arg(id)
                .arg(processo)
                .arg(mat_pk)
                .arg(quant)
                .arg(custo));
    }

    QDate hoje_, inicioMes_, anterior_;
    int fins_ = 0;
    std::function<void()> pedeFimAntes_;
    QString cnpjAntes_ = CNPJEmpresa;
};

TEST_F(InventarioMensal, PrimeiraExecucaoSoRegistraOMes) {
    InsereMaterial(1, "A1", "PARAFUSO");
    InsereSaldo(1, 1, 10);
    Executa("update config set mes_inventario=null");
    TdmoB::Salva_Inventario_Mensal();
    EXPECT_EQ(MesInventario(), inicioMes_);
    EXPECT_EQ(Valor("select count(*) from inventario"), "0");
    // The month is up to date now: a second start writes nothing either.
    TdmoB::Salva_Inventario_Mensal();
    EXPECT_EQ(Valor("select count(*) from inventario"), "0");
}

TEST_F(InventarioMensal, SalvaSoOMesAnteriorComEstoqueProprioEProcessos) {
    InsereMaterial(1, "A1", "PARAFUSO");
    InsereMaterial(2, "B2", "PORCA");
    InsereMaterial(3, "C3", "MOLA");
    InsereMaterial(4, "D4", "ARRUELA");
    InsereMaterial(5, "E5", "EIXO");
    Executa("update materiais set mat_prcom=2.5 where mat_pk=1");
    InsereSaldo(1, 1, 10);
    InsereSaldo(2, 1, 5);
    InsereSaldo(999, 1, 100); // fixed assets stay out
    InsereSaldo(999, 2, 7);   // only fixed assets: no line
    InsereSaldo(1, 3, 5);
    InsereSaldo(9, 3, -5);  // sums to 0: no line
    InsereSaldo(1, 4, 2.6); // the whole-number column rounds it
    InserePessoa({.id = 1, .nome = "CLIENTE"});
    InserePessoa({.id = 2, .nome = "FORNECEDOR"});
    // The customer's goods in two processes: one line, summed, at the weighted cost.
    Processo(1, 1, 1901);
    Processo(2, 1, 1949);
    NoProcesso(1, 1, 5, 2, 10);
    NoProcesso(2, 2, 5, 3, 20);
    // Own goods held by a supplier, and a process emptied out.
    Processo(3, 2, 5901);
    NoProcesso(3, 3, 2, 4, 1.5);
    NoProcesso(4, 3, 3, 0, 9);
    // Months without a start: only the last one is saved.
    MesSalvo(inicioMes_.addMonths(-3));

    TdmoB::Salva_Inventario_Mensal();

    EXPECT_EQ(LinhasDoMes(), "A1:0:15:2.5000:- D4:0:3:0.0000:- B2:1:4:1.5000:2 E5:2:5:16.0000:1");
    EXPECT_EQ(Valor("select count(*) from inventario"), "4");
    EXPECT_EQ(MesInventario(), inicioMes_);
    EXPECT_EQ(Valor("select coalesce(dh_inventario_sendo_salvo,'-') from config"), "-");
}

// A workstation left open over the month's turn sells on the 1st and buys at another price before the
// first start of the month: the month's inventory is still the balance of its last day, at that day's
// average cost.
TEST_F(InventarioMensal, EstoqueProprioEOSaldoDoUltimoDiaPeloFluxo) {
    InsereMaterial(1, "A1", "PARAFUSO");
    const QString ultimoDia = anterior_.toString(QStringLiteral("dd/MM/yyyy"));
    const QString primeiro = inicioMes_.toString(QStringLiteral("dd/MM/yyyy"));
    TdmoB::Movimenta_Estoque(1, QStringLiteral("A1"), Moeda(10), Moeda(2), true, 1, 901, -1, -1, ultimoDia);
    TdmoB::Movimenta_Estoque(1, QStringLiteral("A1"), Moeda(-3), Moeda(), false, 1, 902, -1, -1, primeiro);
    TdmoB::Movimenta_Estoque(1, QStringLiteral("A1"), Moeda(10), Moeda(5), true, 1, 903, -1, -1, primeiro);
    // Fixed assets stay out, on either side of the turn.
    TdmoB::Movimenta_Estoque(999, QStringLiteral("A1"), Moeda(4), Moeda(), false, 1, 904, -1, -1, primeiro);
    ASSERT_EQ(Valor("select sum(ms_saldo) from materiais_saldo where mat_pk=1 and est_id<>999"), "17");
    MesSalvo(inicioMes_.addMonths(-1));
    TdmoB::Salva_Inventario_Mensal();
    EXPECT_EQ(LinhasDoMes(), "A1:0:10:2.0000:-");
    Executa("delete from fluxo_novo where mat_pk=1");
}

// The month's balance dates each movement by its document: a note by its date, whenever it was confirmed;
// any other movement by its own date.
TEST_F(InventarioMensal, SaldoDoMesPelaDataDoDocumento) {
    const QString ultimoDia = anterior_.toString(QStringLiteral("dd/MM/yyyy"));
    const QString primeiro = inicioMes_.toString(QStringLiteral("dd/MM/yyyy"));
    struct Movimento {
        int quant;
        QString digitado; // the ledger's date: when it was recorded
        int nota = 0;     // 0: no note; else the note's key
        QDate dataNota = {};
    };
    struct Caso {
        const char* codigo;
        std::vector<Movimento> movimentos;
    };
    const std::vector<Caso> casos = {
        // a note of the month's last day confirmed on the 1st is the month's
        {"N1", {{7, primeiro, 97001, anterior_}}},
        // a note of the 1st confirmed the day before is the next month's
        {"N2", {{5, ultimoDia}, {4, ultimoDia, 97002, inicioMes_}}},
        // a note of the month cancelled on the 1st: neither its entry nor its reversal stay in it
        {"N3", {{6, ultimoDia}, {3, ultimoDia, 97003, anterior_}, {-3, primeiro, 97003, anterior_}}},
        // a movement without a note counts by its own date
        {"N4", {{8, ultimoDia}, {2, primeiro}}},
    };
    int pk = 40;
    for (const Caso& c : casos) {
        InsereMaterial(++pk, QLatin1String(c.codigo), QStringLiteral("MATERIAL"));
        for (const Movimento& m : c.movimentos) {
            if (m.nota != 0 &&
                Valor(QStringLiteral("select count(*) from notas where not_id=%1").arg(m.nota)) == "0")
                Executa(QStringLiteral("insert into notas(not_id,fis_cfop,not_dh,not_es,not_uf,not_situacao)"
                                       "values(%1,1102,'%2 10:00:00','E','SP','N')")
                            .arg(m.nota)
                            .arg(m.dataNota.toString(QStringLiteral("yyyy-MM-dd"))));
            TdmoB::Movimenta_Estoque(1, QLatin1String(c.codigo), Moeda(m.quant), Moeda(2), m.quant > 0,
                                     m.nota != 0 ? 1 : 11, m.nota, -1, -1, m.digitado);
        }
    }
    MesSalvo(inicioMes_.addMonths(-1));
    TdmoB::Salva_Inventario_Mensal();
    EXPECT_EQ(LinhasDoMes(), "N1:0:7:2.0000:- N2:0:5:2.0000:- N3:0:6:2.0000:- N4:0:8:2.0000:-");
}

TEST_F(InventarioMensal, GrupoSemEstoqueProprioGuardaSoProcessos) {
    CNPJEmpresa = QStringLiteral("12345678000190");
    const InterruptorTeste grupo(TdmoB::InterruptorInventarioSemProprio, QStringLiteral("12345678"));
    InsereMaterial(1, "A1", "PARAFUSO");
    InsereSaldo(1, 1, 10);
    InserePessoa({.id = 1, .nome = "CLIENTE"});
    Processo(1, 1, 1901);
    NoProcesso(1, 1, 1, 2, 10);
    MesSalvo(inicioMes_.addMonths(-1));
    TdmoB::Salva_Inventario_Mensal();
    EXPECT_EQ(LinhasDoMes(), "A1:2:2:10.0000:1");
}

TEST_F(InventarioMensal, OutraEstacaoSalvandoEncerraOPrograma) {
    InsereMaterial(1, "A1", "PARAFUSO");
    InsereSaldo(1, 1, 10);
    MesSalvo(inicioMes_.addMonths(-1));
    Executa("update config set dh_inventario_sendo_salvo=current_timestamp");
    Roteiro().EsperaMensagem(
        QStringLiteral("O inventário está sendo salvo automaticamente. Acesse novamente daqui a 5 minutos"));
    TdmoB::Salva_Inventario_Mensal();
    EXPECT_EQ(fins_, 1);
    EXPECT_EQ(Valor("select count(*) from inventario"), "0");
    EXPECT_EQ(MesInventario(), inicioMes_.addMonths(-1));
}

// A count typed for the month before its first start: the start says nothing, keeps the count for its
// item, takes every other item from the ledger and moves on. An old mark is no reason to delete it either.
// A line only valued (its cost typed, 3) keeps the cost and takes the ledger's quantity: nobody counted it.
TEST_F(InventarioMensal, ContagemDigitadaFicaEOInicioNaoDizNada) {
    InsereMaterial(1, "A1", "PARAFUSO");
    InsereMaterial(2, "B2", "PORCA");
    InsereSaldo(1, 1, 10);
    InsereSaldo(1, 2, 4);
    for (const bool contada : {true, false})
        for (const bool marcaAntiga : {false, true}) {
            SCOPED_TRACE(std::string(contada ? "count" : "valued") + (marcaAntiga ? ", old mark" : ""));
            EsvaziaTabelas({"inventario"});
            MesSalvo(inicioMes_.addMonths(-1));
            Executa(QStringLiteral("insert into inventario(inv_id,inv_ano,inv_mes,inv_propriedade,mat_id,"
                                   "inv_saldo,inv_custo,inv_contado) values(900,%1,%2,'0','A1',77,3,%3)")
                        .arg(anterior_.year())
                        .arg(anterior_.month())
                        .arg(contada ? QStringLiteral("'S'") : QStringLiteral("null")));
            if (marcaAntiga)
                Executa(
                    "update config set dh_inventario_sendo_salvo=dateadd(-30 minute to current_timestamp)");
            TdmoB::Salva_Inventario_Mensal();
            EXPECT_FALSE(Roteiro().Pendentes());
            EXPECT_TRUE(Roteiro().Mostrados().empty());
            EXPECT_EQ(LinhasDoMes(),
                      contada ? "A1:0:77:3.0000:- B2:0:4:0.0000:-" : "A1:0:10:3.0000:- B2:0:4:0.0000:-");
            EXPECT_EQ(MesInventario(), inicioMes_);
            EXPECT_EQ(Valor("select coalesce(dh_inventario_sendo_salvo,'-') from config"), "-");
            EXPECT_EQ(fins_, 0);
        }
}

TEST_F(InventarioMensal, MarcaAntigaSemLinhasSalvaOMes) {
    InsereMaterial(1, "A1", "PARAFUSO");
    InsereSaldo(1, 1, 10);
    MesSalvo(inicioMes_.addMonths(-1));
    Executa("update config set dh_inventario_sendo_salvo=dateadd(-30 minute to current_timestamp)");
    TdmoB::Salva_Inventario_Mensal();
    EXPECT_EQ(LinhasDoMes(), "A1:0:10:0.0000:-");
    EXPECT_EQ(MesInventario(), inicioMes_);
    EXPECT_EQ(Valor("select coalesce(dh_inventario_sendo_salvo,'-') from config"), "-");
}

// Lines of a later month (typed ahead) are no reason to leave the month just ended unsaved.
TEST_F(InventarioMensal, LinhasDeMesPosteriorNaoImpedemOMes) {
    InsereMaterial(1, "A1", "PARAFUSO");
    InsereSaldo(1, 1, 10);
    MesSalvo(inicioMes_.addMonths(-1));
    Executa(QStringLiteral("insert into inventario(inv_id,inv_ano,inv_mes,inv_propriedade,mat_id,inv_saldo) "
                           "values(901,%1,%2,'0','A1',1)")
                .arg(hoje_.year() + 1)
                .arg(1));
    TdmoB::Salva_Inventario_Mensal();
    EXPECT_TRUE(Roteiro().Mostrados().empty());
    EXPECT_EQ(LinhasDoMes(), "A1:0:10:0.0000:-");
    EXPECT_EQ(MesInventario(), inicioMes_);
}

// This workstation is slow under its mark: the mark grows old and another workstation, starting, redoes the
// month. The month is saved once, and this one, finding its mark gone, writes nothing and says why.
TEST_F(InventarioMensal, MarcaVencidaTomadaPorOutraEstacaoSalvaOMesUmaVez) {
    InsereMaterial(1, "A1", "PARAFUSO");
    InsereSaldo(1, 1, 10);
    MesSalvo(inicioMes_.addMonths(-1));
    SegundaEstacao outra;
    bool tomou = false;
    // Runs once this workstation shows its wait box, its mark written.
    QTimer::singleShot(0, [&] {
        Executa(
            "update config set dh_inventario_sendo_salvo=dateadd(-30 minute to dh_inventario_sendo_salvo)");
        outra.Faz([] { TdmoB::Salva_Inventario_Mensal(); });
        tomou = true;
    });
    Roteiro().EsperaMensagem(QStringLiteral("O inventário de \"%1/%2\" foi salvo em outra estação.")
                                 .arg(anterior_.month())
                                 .arg(anterior_.year()));
    TdmoB::Salva_Inventario_Mensal();
    EXPECT_TRUE(tomou);
    EXPECT_EQ(LinhasDoMes(), "A1:0:10:0.0000:-");
    EXPECT_EQ(MesInventario(), inicioMes_);
    EXPECT_EQ(Valor("select coalesce(dh_inventario_sendo_salvo,'-') from config"), "-");
    EXPECT_EQ(fins_, 0);
}

} // namespace

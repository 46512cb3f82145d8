// The CFOP/product sheets: movement per CFOP with subtotals by recipient, and the billing groups.
#include "reports/plan_cfop_produtos.h"

#include "core/arquivostexto.h"
#include "core/formularios.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "reports/quadro_relatorios.h"
#include "shell/instalacao.h"
#include "taxrules/cfop_escolhe.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

namespace {

const QDate Inicio(2019, 11, 1), Fim(2019, 11, 30);

QDateTime Dia(int dia) {
    return QDateTime(QDate(2019, 11, dia), QTime(10, 0));
}

// A read-back row: its 21 cells (header rows are left out).
struct LinhaLida {
    bool total = false;
    QStringList celulas;
};

std::vector<LinhaLida> LeLinhas(const QStringList& documento) {
    std::vector<LinhaLida> linhas;
    const QString cor = QStringLiteral("<tr bgcolor=\"0594f0\">");
    for (const QString& l : documento) {
        if (l.endsWith(QLatin1String("</td></td></tr>"))) continue; // header
        LinhaLida lida;
        QString meio;
        if (l.startsWith(QLatin1String("<tr><td>"))) {
            meio = l.mid(8);
        } else if (l.startsWith(cor + QStringLiteral("<td>"))) {
            lida.total = true;
            meio = l.mid(cor.size() + 4);
        } else {
            continue;
        }
        EXPECT_TRUE(meio.endsWith(QLatin1String("</td></tr>"))) << l.toStdString();
        meio.chop(10);
        lida.celulas = meio.split(QStringLiteral("</td><td>"));
        EXPECT_EQ(lida.celulas.size(), 21) << l.toStdString();
        linhas.push_back(lida);
    }
    return linhas;
}

class PlanilhaCfopProdutos : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
        ApagaNotas(7300, 7399);
        ExecutaTeste("delete from item_ecf where cf_id between 7300 and 7399");
        ExecutaTeste("delete from ecf where cf_id between 7300 and 7399");
        ExecutaTeste("update config set pro_fantasia='LOJA CENTRO'");
        if (ValorTeste("select count(*) from ecf_equip where num_equip=7301").toInt() == 0)
            ExecutaTeste("insert into ecf_equip(num_equip,num_ns)values(7301,'BE7301')");
        anteriorArquivo_ = EscolheArquivoRelatorio;
        EscolheArquivoRelatorio = [this](const QString& ext, const QString& filtro, const QString& nome) {
            EXPECT_EQ(ext, "xls");
            EXPECT_EQ(filtro, "Planilha|*.xls");
            EXPECT_EQ(nome, "CFOP_Produtos.xls");
            ++dialogosArquivo;
            return arquivo;
        };
        arquivo = pasta.filePath(QStringLiteral("cfop.xls"));
    }
    void TearDown() override {
        EscolheArquivoRelatorio = anteriorArquivo_;
        InstalaInterceptadorFormularios(std::move(anteriorForm_));
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }

    // A note with the amounts the fixture leaves out.
    static void NotaCompleta(const NotaRelatorio& n, const QString& extras) {
        Nota(n);
        ExecutaTeste(
            QStringLiteral("update notas set not_desconto=0,not_v_icms_s=0 where not_id=%1").arg(n.id));
        if (!extras.isEmpty())
            ExecutaTeste(QStringLiteral("update notas set %1 where not_id=%2").arg(extras.mid(1)).arg(n.id));
    }
    static void ItemCompleto(int not_id, const ItemRelatorio& it, const QString& extras) {
        Item(not_id, it);
        if (!extras.isEmpty())
            ExecutaTeste(
                QStringLiteral(
                    "update itemns set %1 where itn_id=(select max(itn_id) from itemns where not_id=%2)")
                    .arg(extras)
                    .arg(not_id));
    }
    static void Cupom(int cf_id, int icf_id, const QString& mat, double quant, double valor,
                      const QString& st, int isenta, bool cancelado = false) {
        if (ValorTeste(QStringLiteral("select count(*) from ecf where cf_id=%1").arg(cf_id)).toInt() == 0)
            ExecutaTeste(
                QStringLiteral("insert into ecf(cf_id,cf_dh,num_equip)values(%1,'2019-11-12 09:00:00',7301)")
                    .arg(cf_id));
        ExecutaTeste(QStringLiteral("insert into item_ecf(icf_id,cf_id,mat_id,icf_quant,icf_valor,icf_st,"
                                    "icf_ipc_quant,icf_cancelado)values(%1,%2,'%3',%4,%5,'%6',%7,%8)")
                         .arg(icf_id)
                         .arg(cf_id)
                         .arg(mat)
                         .arg(quant)
                         .arg(valor)
                         .arg(st)
                         .arg(isenta)
                         .arg(cancelado ? QStringLiteral("'S'") : QStringLiteral("null")));
    }

    void Periodo() {
        RespostaDialogo r;
        r.confirmado = true;
        r.data1 = QDateTime(Inicio, QTime(0, 0));
        r.data2 = QDateTime(Fim, QTime(0, 0));
        Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, r, QStringLiteral("\r\rDetermine o período:"));
    }
    // The picker answers `escolhidos` (empty: cancelled).
    void Seletor(const QString& escolhidos) {
        anteriorForm_ = InstalaInterceptadorFormularios([escolhidos](QDialog& f, const QString&) {
            auto* form = dynamic_cast<TfrmEscolheCfop*>(&f);
            EXPECT_NE(form, nullptr);
            if (!form || escolhidos.isEmpty()) return int(QDialog::Rejected);
            form->resultado = escolhidos;
            form->accept();
            return form->result();
        });
    }
    QStringList Arquivo() const {
        QStringList linhas;
        CarregaArquivoLista(arquivo, linhas);
        return linhas;
    }

    // The data row of the CFOP and product code.
    static QStringList Linha(const std::vector<LinhaLida>& linhas, const QString& cfop, const QString& item,
                             int colunaItem = 5) {
        for (const LinhaLida& l : linhas)
            if (!l.total && l.celulas.value(0) == cfop && l.celulas.value(colunaItem) == item)
                return l.celulas;
        ADD_FAILURE() << "sem linha " << cfop.toStdString() << " " << item.toStdString();
        return QStringList(21);
    }
    static std::vector<QStringList> Totais(const std::vector<LinhaLida>& linhas, const QString& rotulo) {
        std::vector<QStringList> r;
        for (const LinhaLida& l : linhas)
            if (l.total && l.celulas.value(6) == rotulo) r.push_back(l.celulas.mid(9));
        return r;
    }
    static int DadosDoCfop(const std::vector<LinhaLida>& linhas, const QString& cfop) {
        return int(std::count_if(linhas.begin(), linhas.end(),
                                 [&](const LinhaLida& l) { return !l.total && l.celulas.value(0) == cfop; }));
    }

    // Sales of the month under 5102 and 6102 and one purchase under 1102.
    static void MovimentoDoMes() {
        Material("PCP1", "8473.30.41", "PLACA P1", "S");
        ExecutaTeste("update materiais set mat_pm='S',mat_beneficio='N' where mat_id='PCP1'");
        Material("PCP2", "8471.50.10", "COMPUTADOR P2", "N");
        ExecutaTeste("update materiais set mat_pm='N',mat_beneficio='N' where mat_id='PCP2'");
    }

    QTemporaryDir pasta;
    QString arquivo;
    int dialogosArquivo = 0;

private:
    std::function<QString(const QString&, const QString&, const QString&)> anteriorArquivo_;
    InterceptadorFormularios anteriorForm_;
};

TEST_F(PlanilhaCfopProdutos, LinhasAgrupadasSubtotaisPorDestinatarioETotaisDoPeriodo) {
    MovimentoDoMes();
    // A contributor's note: two items of PCP1 (merged), one of PCP2 under 6102; freight 30 less 10.
    NotaCompleta({.id = 7301, .num = 1, .dh = Dia(5), .vp = 400, .frete = 30, .vicms = 50, .vipi = 10},
                 ",not_desconto=10,not_vtotal=450");
    ItemCompleto(7301, {.mat = "PCP1", .quant = 2, .prven = 50, .icms = 18, .vipi = 4},
                 "itn_bc_icms=100,itn_vicms=18,itn_ipc_quant=1,itn_vicms_st=3");
    ItemCompleto(7301, {.mat = "PCP1", .quant = 1, .prven = 100, .icms = 18, .vipi = 2},
                 "itn_bc_icms=100,itn_vicms=18,itn_ipc_quant=0,itn_vicms_st=0");
    ItemCompleto(7301, {.mat = "PCP2", .quant = 1, .prven = 200, .cfop = 6102, .icms = 12},
                 "itn_bc_icms=200,itn_vicms=24,itn_ipc_quant=0,itn_vicms_st=0");
    // A recipient without registration: no ICMS on the note, so base and ICMS read 0 though the item has
    // them; its ST is shown all the same. A discount above the freight is shared too (-3): the row
    // adds up to the note's 104 (it was left out, and the row read 107).
    NotaCompleta({.id = 7302, .num = 2, .dh = Dia(20), .ie = "ISENTO", .vp = 100, .frete = 5},
                 ",not_desconto=8,not_vtotal=104");
    ItemCompleto(7302, {.mat = "PCP2", .quant = 1, .prven = 100, .icms = 18},
                 "itn_bc_icms=100,itn_ipc_quant=0,itn_vicms_st=7");
    // "isento" in small letters is no registration either.
    NotaCompleta({.id = 7303, .num = 3, .dh = Dia(21), .ie = "isento", .vp = 10}, ",not_vtotal=10");
    ItemCompleto(7303, {.mat = "PCP2", .quant = 1, .prven = 10}, "itn_ipc_quant=0");
    // A purchase note without items, and an item of a CFOP not chosen.
    NotaCompleta({.id = 7304, .num = 4, .dh = Dia(22), .es = "E", .vp = 70, .vicms = 7, .fis_cfop = 1102},
                 ",not_bc_icms=70,not_vtotal=75,not_v_icms_s=5");
    NotaCompleta({.id = 7305, .num = 5, .dh = Dia(23), .vp = 9}, ",not_vtotal=9");
    ItemCompleto(7305, {.mat = "PCP2", .quant = 1, .prven = 9, .cfop = 5949}, "itn_ipc_quant=0");
    // Cancelled, unconfirmed, in transit and outside the period: left out.
    NotaCompleta({.id = 7306, .num = 6, .dh = Dia(5), .cancelada = true, .vp = 1000}, "");
    ItemCompleto(7306, {.mat = "PCP1", .quant = 9, .prven = 1000}, "");
    NotaCompleta({.id = 7307, .num = 7, .dh = Dia(5), .situacao = "P", .vp = 1000}, "");
    ItemCompleto(7307, {.mat = "PCP1", .quant = 9, .prven = 1000}, "");
    NotaCompleta({.id = 7308, .num = 8, .dh = Dia(5), .posicao = "T", .vp = 1000}, "");
    ItemCompleto(7308, {.mat = "PCP1", .quant = 9, .prven = 1000}, "");
    NotaCompleta({.id = 7309, .num = 9, .dh = QDateTime(QDate(2019, 12, 1), QTime(0, 0)), .vp = 1000}, "");
    ItemCompleto(7309, {.mat = "PCP1", .quant = 9, .prven = 1000}, "");

    const auto linhas = LeLinhas(MontaPlanCfopProdutos(Inicio, Fim, QStringLiteral("1102,5102,6102 ")));

    // Two items of the same product and CFOP merged: value 200, freight share 200 x 20 / 400.
    const QStringList p1 = Linha(linhas, "5102", "PCP1");
    EXPECT_EQ(p1.mid(0, 9),
              (QStringList{"5102", "nov/2019", "NFe", p1[3], "LOJA CENTRO", "PCP1", "PLACA P1", "S", "S"}));
    EXPECT_EQ(p1.mid(9), (QStringList{"3", "200,00", "6,00", "200,00", "36,00", "3,00", "10,00", "219,00",
                                      "1", "50,00", "2", "150,00"}));
    // The same product under 6102 has its own row; then 5102's rows of the two other notes.
    EXPECT_EQ(Linha(linhas, "6102", "PCP2").mid(9),
              (QStringList{"1", "200,00", "0,00", "200,00", "24,00", "0,00", "10,00", "210,00", "0", "0,00",
                           "1", "200,00"}));
    EXPECT_EQ(Linha(linhas, "5102", "PCP2").mid(9),
              (QStringList{"2", "110,00", "0,00", "0,00", "0,00", "7,00", "-3,00", "114,00", "0", "0,00", "2",
                           "110,00"}));
    // The note without items with its own totals.
    EXPECT_EQ(Linha(linhas, "1102", "*SEM*ITENS*").mid(9),
              (QStringList{"1", "70,00", "0,00", "70,00", "7,00", "5,00", "0,00", "75,00", "0", "0,00", "1",
                           "70,00"}));
    EXPECT_EQ(DadosDoCfop(linhas, "5949"), 0);
    EXPECT_EQ(DadosDoCfop(linhas, "5102"), 2);

    // Blocks in CFOP order 1102, 5102, 6102; only the last label has a colon.
    const auto contribuinte = Totais(linhas, "Total Contribuinte:");
    const auto nao = Totais(linhas, "Total Não Contribuinte");
    const auto naoUltimo = Totais(linhas, "Total Não Contribuinte:");
    const auto total = Totais(linhas, "Total:");
    ASSERT_EQ(contribuinte.size(), 3u);
    ASSERT_EQ(nao.size(), 2u);
    ASSERT_EQ(naoUltimo.size(), 1u);
    ASSERT_EQ(total.size(), 3u);
    // 5102: the contributor's PCP1 (219); the ISENTO (104) and "isento" (10) notes apart.
    EXPECT_EQ(contribuinte[1][1], "200,00");
    EXPECT_EQ(contribuinte[1][7], "219,00");
    EXPECT_EQ(nao[1][1], "110,00");
    EXPECT_EQ(nao[1][7], "114,00");
    EXPECT_EQ(total[1].mid(0, 2), (QStringList{"5", "310,00"}));
    EXPECT_EQ(total[1][7], "333,00");
    EXPECT_EQ(total[2][7], "210,00");
    EXPECT_EQ(naoUltimo[0][7], "0,00");
    // Entries 1102, exits 5102 and 6102.
    const auto entradas = Totais(linhas, "Total de Entradas:");
    const auto saidas = Totais(linhas, "Total de Saidas:");
    ASSERT_EQ(entradas.size(), 1u);
    ASSERT_EQ(saidas.size(), 1u);
    EXPECT_EQ(entradas[0][7], "75,00");
    EXPECT_EQ(saidas[0].mid(0, 2), (QStringList{"6", "510,00"}));
    EXPECT_EQ(saidas[0][7], "543,00");
}

// A 1.000,00 note with 100,00 off and no freight: its items share the discount by value and the sheet's
// total is the note's 900,00 (it listed 1.000,00).
TEST_F(PlanilhaCfopProdutos, DescontoMaiorQueOFreteRateadoEntreOsItens) {
    MovimentoDoMes();
    NotaCompleta({.id = 7310, .num = 10, .dh = Dia(6), .vp = 1000}, ",not_desconto=100,not_vtotal=900");
    ItemCompleto(7310, {.mat = "PCP1", .quant = 1, .prven = 750}, "itn_ipc_quant=0");
    ItemCompleto(7310, {.mat = "PCP2", .quant = 1, .prven = 250}, "itn_ipc_quant=0");

    const auto linhas = LeLinhas(MontaPlanCfopProdutos(Inicio, Fim, QStringLiteral("5102")));

    EXPECT_EQ(Linha(linhas, "5102", "PCP1").mid(15, 2), (QStringList{"-75,00", "675,00"}));
    EXPECT_EQ(Linha(linhas, "5102", "PCP2").mid(15, 2), (QStringList{"-25,00", "225,00"}));
    const auto total = Totais(linhas, "Total:");
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(total[0][7], "900,00");
}

// The item's ICMS is the one the note stores, each in cents, that the apportionment adds: three items on a
// base of 10,05 at 12 % are 1,21 each, 3,63 (the rate times the base gave 1,206 each, 3,62).
TEST_F(PlanilhaCfopProdutos, IcmsDoItemComoANotaGuarda) {
    MovimentoDoMes();
    NotaCompleta({.id = 7312, .num = 12, .dh = Dia(7), .vp = 30.15, .vicms = 3.63}, ",not_vtotal=30.15");
    for (int k = 0; k < 3; ++k)
        ItemCompleto(7312, {.mat = "PCP2", .quant = 1, .prven = 10.05, .icms = 12},
                     "itn_bc_icms=10.05,itn_vicms=1.21,itn_ipc_quant=0,itn_vicms_st=0");

    const auto linhas = LeLinhas(MontaPlanCfopProdutos(Inicio, Fim, QStringLiteral("5102")));

    EXPECT_EQ(Linha(linhas, "5102", "PCP2").mid(12, 2), (QStringList{"30,15", "3,63"}));
    EXPECT_EQ(Totais(linhas, "Total:")[0][4], "3,63");
}

TEST_F(PlanilhaCfopProdutos, SemSeletorEComEcfSaiSo5102ComOsCupons) {
    MovimentoDoMes();
    NotaCompleta({.id = 7310, .num = 10, .dh = Dia(5), .vp = 40}, ",not_vtotal=40");
    ItemCompleto(7310, {.mat = "PCP2", .quant = 1, .prven = 40}, "itn_ipc_quant=0");
    NotaCompleta({.id = 7311, .num = 11, .dh = Dia(5), .vp = 60, .fis_cfop = 6102}, ",not_vtotal=60");
    ItemCompleto(7311, {.mat = "PCP2", .quant = 1, .prven = 60, .cfop = 6102}, "itn_ipc_quant=0");
    // The same product under two tax codes gives one row, each part at its own rate; a code without
    // digits gives no ICMS; a service pays ISS, not ICMS (its "S05,00%" gave 5 %); a cancelled item counts
    // nothing.
    Cupom(7301, 73011, "PCP1", 2, 10, "1800", 1);
    Cupom(7301, 73012, "PCP1", 1, 10, "0700", 0);
    Cupom(7302, 73021, "PCP2", 3, 5, "F", 0);
    Cupom(7302, 73022, "PCP2", 5, 5, "1800", 0, true);
    Cupom(7302, 73023, "PCP2", 2, 50, "S05,00%", 0);

    Periodo();
    Seletor({});
    Roteiro().RespondeSN(true, "Incluir ECF");
    Roteiro().EsperaMensagem("Gerado.");
    PlanCfopProdutos();
    EXPECT_EQ(Roteiro().FocoDaPergunta("Incluir ECF"), "Sim");

    const auto linhas = LeLinhas(Arquivo());
    EXPECT_EQ(DadosDoCfop(linhas, "6102"), 0);
    EXPECT_EQ(DadosDoCfop(linhas, "5102"), 3);
    const QStringList p1 = Linha(linhas, "5102", "PCP1");
    EXPECT_EQ(p1.mid(1, 4), (QStringList{"nov/2019", "ECF", "Venda", "LOJA CENTRO"}));
    EXPECT_EQ(p1.mid(9), (QStringList{"3", "30,00", "0,00", "30,00", "4,30", "0,00", "0,00", "30,00", "1",
                                      "10,00", "2", "20,00"}));
    EXPECT_EQ(Linha(linhas, "5102", "PCP2").value(2), "ECF");
    EXPECT_EQ(Linha(linhas, "5102", "PCP2").mid(9, 8),
              (QStringList{"5", "115,00", "0,00", "0,00", "0,00", "0,00", "0,00", "115,00"}));
    // Coupons count as sales to non-contributors.
    const auto nao = Totais(linhas, "Total Não Contribuinte:");
    ASSERT_EQ(nao.size(), 1u);
    EXPECT_EQ(nao[0][1], "145,00");
    EXPECT_EQ(Totais(linhas, "Total:")[0][7], "185,00");
}

TEST_F(PlanilhaCfopProdutos, CuponsEntramQuando5102EscolhidoMesmoSemEcf) {
    MovimentoDoMes();
    Cupom(7303, 73031, "PCP1", 1, 25, "1200", 0);
    Periodo();
    Seletor("5102 ");
    Roteiro().RespondeSN(false, "Incluir ECF");
    Roteiro().EsperaMensagem("Gerado.");
    PlanCfopProdutos();
    const auto linhas = LeLinhas(Arquivo());
    EXPECT_EQ(Linha(linhas, "5102", "PCP1").mid(9, 2), (QStringList{"1", "25,00"}));
}

TEST_F(PlanilhaCfopProdutos, PeriodoVazioDaArquivoComTotaisZerados) {
    const auto linhas = LeLinhas(MontaPlanCfopProdutos(Inicio, Fim, QStringLiteral("5102 ")));
    ASSERT_EQ(linhas.size(), 5u);
    for (const LinhaLida& l : linhas) {
        EXPECT_TRUE(l.total);
        EXPECT_EQ(l.celulas.mid(9), (QStringList{"0", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00",
                                                 "0", "0,00", "0", "0,00"}));
    }
    EXPECT_EQ(linhas[1].celulas[6], "Total Não Contribuinte:");
    EXPECT_EQ(linhas[4].celulas[6], "Total de Saidas:");
}

TEST_F(PlanilhaCfopProdutos, CancelamentosNaoGravamNemAvisam) {
    // The period, then the file, cancelled in each sheet.
    for (void (*planilha)() : {PlanCfopProdutos, PlanCfopProdutosFaturamento}) {
        Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
        planilha();
        Periodo();
        arquivo.clear();
        planilha();
    }
    EXPECT_EQ(dialogosArquivo, 2);
    // The picker cancelled and "Não" to the coupons: nothing either.
    arquivo = pasta.filePath(QStringLiteral("nada.xls"));
    Periodo();
    Seletor({});
    Roteiro().RespondeSN(false, "Incluir ECF");
    PlanCfopProdutos();
    EXPECT_TRUE(Roteiro().Mensagens().isEmpty());
    EXPECT_FALSE(QFile::exists(arquivo));
}

// The billing sheet's rows by group: "<br>Grupo n" opens each.
std::map<int, std::vector<LinhaLida>> PorGrupo(const QStringList& documento) {
    std::map<int, std::vector<LinhaLida>> grupos;
    int grupo = 0;
    for (const QString& l : documento) {
        if (l.startsWith(QLatin1String("<br>Grupo "))) {
            grupo = l.mid(10, 1).toInt();
            grupos[grupo];
            continue;
        }
        for (LinhaLida& lida : LeLinhas({l}))
            grupos[grupo].push_back(lida);
    }
    return grupos;
}

TEST_F(PlanilhaCfopProdutos, ArquivoQueNaoGravaNaoEAnunciadoComoGerado) {
    arquivo = pasta.filePath(QStringLiteral("sem_pasta/cfop.xls"));
    Periodo();
    Roteiro().EsperaMensagem("Não foi possível gravar o arquivo");
    PlanCfopProdutosFaturamento();
    EXPECT_FALSE(Roteiro().Mensagens().join('|').contains("Gerado."));
    EXPECT_FALSE(QFile::exists(arquivo));
}

TEST_F(PlanilhaCfopProdutos, ListaDeFaturamentoEFiliais) {
    // The books' revenue: sales, a future delivery's billing but not the delivery, exports, and the returns.
    const QStringList lista = ListaCfopsFaturamento().trimmed().split(u',');
    for (const char* cfop : {"5101", "5102", "5405", "6108", "5922", "6922", "5933", "7101", "1202", "2411",
                             "1203", "2204", "3201", "3211"})
        EXPECT_TRUE(lista.contains(cfop)) << cfop;
    for (const char* cfop : {"5116", "5117", "6116", "6117", "5949", "5152"})
        EXPECT_FALSE(lista.contains(cfop)) << cfop;
    EXPECT_TRUE(ListaCfopsFaturamento().endsWith(u' '));

    const QStringList tabela{"11222333000100;MATRIZ", "11222333000181;FILIAL SP", "11222333000181;OUTRA"};
    EXPECT_EQ(NomeFilialFaturamento("11222333000181", tabela), "FILIAL SP");
    EXPECT_EQ(NomeFilialFaturamento("1122233300018", tabela), "");
}

TEST_F(PlanilhaCfopProdutos, FaturamentoSeparaOsOitoGrupos) {
    MovimentoDoMes();
    Material("PCG6", "8471.50.10", "COMPUTADOR PPB", "S");
    ExecutaTeste("update materiais set mat_pm='S',mat_beneficio='N' where mat_id='PCG6'");
    Material("PCG7", "8544.42.00", "CABO BENEFICIADO", "N");
    ExecutaTeste("update materiais set mat_pm='N',mat_beneficio='S' where mat_id='PCG7'");
    // A sale: motherboard (5), computer with PPB (6), benefited without PPB (7), bought goods (8), and an
    // item of 5949 that is no billing.
    NotaCompleta({.id = 7320, .num = 20, .dh = Dia(4), .vp = 1000}, ",not_vtotal=1000");
    ItemCompleto(7320, {.mat = "PCP1", .quant = 2, .prven = 100}, "itn_ipc_quant=0");
    ItemCompleto(7320, {.mat = "PCG6", .quant = 1, .prven = 500, .cfop = 5101}, "itn_ipc_quant=1");
    ItemCompleto(7320, {.mat = "PCG7", .quant = 4, .prven = 10}, "itn_ipc_quant=0");
    ItemCompleto(7320, {.mat = "PCP2", .quant = 1, .prven = 60}, "itn_ipc_quant=0");
    ItemCompleto(7320, {.mat = "PCP2", .quant = 1, .prven = 99, .cfop = 5949}, "itn_ipc_quant=0");
    // The motherboard's return (1); a return note whose item is filed under a sale CFOP still is a return.
    NotaCompleta({.id = 7321, .num = 21, .dh = Dia(6), .es = "E", .vp = 100, .fis_cfop = 1202},
                 ",not_vtotal=100");
    ItemCompleto(7321, {.mat = "PCP1", .quant = 1, .prven = 100, .cfop = 1202}, "itn_ipc_quant=0");
    ItemCompleto(7321, {.mat = "PCP1", .quant = 1, .prven = 30, .cfop = 5101}, "itn_ipc_quant=0");
    // A return note without items: group 4.
    NotaCompleta({.id = 7322, .num = 22, .dh = Dia(7), .es = "E", .vp = 15, .fis_cfop = 2202},
                 ",not_vtotal=15");

    Periodo();
    Roteiro().EsperaMensagem("Gerado.");
    PlanCfopProdutosFaturamento();
    const QStringList documento = Arquivo();
    ASSERT_FALSE(documento.isEmpty());
    EXPECT_TRUE(
        documento[0].startsWith("<html><body>Relatorio de Movimentação por CFOP / Produtos no Intervalo "
                                "de 01/11/2019 a 30/11/2019"));
    EXPECT_TRUE(documento.contains("<br>Grupo 5 Venda de Placas Mãe industrializadas com PPB"));
    const auto grupos = PorGrupo(documento);
    ASSERT_EQ(grupos.size(), 8u);
    struct Esperado {
        int grupo;
        QStringList cfopsItens; // "cfop item" of the data rows, in order
        QString total;          // Val. Total of the group
    };
    const Esperado esperados[] = {
        {1, {"1202 PCP1", "5101 PCP1"}, "130,00"},
        {2, {}, "0,00"},
        {3, {}, "0,00"},
        {4, {"2202 *SEM*ITENS*"}, "15,00"},
        {5, {"5102 PCP1"}, "200,00"},
        {6, {"5101 PCG6"}, "500,00"},
        {7, {"5102 PCG7"}, "40,00"},
        {8, {"5102 PCP2"}, "60,00"},
    };
    for (const Esperado& e : esperados) {
        SCOPED_TRACE(e.grupo);
        const auto& linhas = grupos.at(e.grupo);
        QStringList vistos;
        for (const LinhaLida& l : linhas)
            if (!l.total) vistos << l.celulas[0] + u' ' + l.celulas[7];
        EXPECT_EQ(vistos, e.cfopsItens);
        ASSERT_FALSE(linhas.empty());
        EXPECT_TRUE(linhas.back().total);
        EXPECT_EQ(linhas.back().celulas[6], "Total:");
        EXPECT_EQ(linhas.back().celulas[16], e.total);
    }
    // PPB and Industrializado before the product; "Unidade" the trade name without a branch table.
    const QStringList pcg6 = grupos.at(6)[0].celulas;
    EXPECT_EQ(pcg6.mid(1, 9), (QStringList{"nov/2019", "NFe", pcg6[3], "LOJA CENTRO", "S", "S", "PCG6",
                                           "COMPUTADOR PPB", "1"}));
    EXPECT_EQ(pcg6.mid(17), (QStringList{"1", "500,00", "0", "0,00"}));
}

// A sale for future delivery is billed once, by its billing note (5922), as the books count the revenue; its
// delivery (5116) is no revenue again (the sheet listed both and its group added 2.000,00).
TEST_F(PlanilhaCfopProdutos, FaturamentoContaAEntregaFuturaUmaVez) {
    MovimentoDoMes();
    NotaCompleta({.id = 7340, .num = 40, .dh = Dia(4), .vp = 1000, .fis_cfop = 5922}, ",not_vtotal=1000");
    ItemCompleto(7340, {.mat = "PCP2", .quant = 1, .prven = 1000, .cfop = 5922}, "itn_ipc_quant=0");
    NotaCompleta({.id = 7341, .num = 41, .dh = Dia(20), .vp = 1000, .fis_cfop = 5116}, ",not_vtotal=1000");
    ItemCompleto(7341, {.mat = "PCP2", .quant = 1, .prven = 1000, .cfop = 5116}, "itn_ipc_quant=0");

    const auto grupos = PorGrupo(MontaPlanCfopProdutosFaturamento(Inicio, Fim));

    const auto& vendas = grupos.at(8);
    ASSERT_EQ(vendas.size(), 2u);
    EXPECT_EQ(vendas[0].celulas[0] + u' ' + vendas[0].celulas[7], "5922 PCP2");
    EXPECT_TRUE(vendas[1].total);
    EXPECT_EQ(vendas[1].celulas[16], "1000,00");
}

TEST_F(PlanilhaCfopProdutos, FaturamentoComAFilialDaTabelaDaInstalacao) {
    MovimentoDoMes();
    NotaCompleta({.id = 7330, .num = 30, .dh = Dia(4), .vp = 60}, ",not_vtotal=60");
    ItemCompleto(7330, {.mat = "PCP2", .quant = 1, .prven = 60}, "itn_ipc_quant=0");
    {
        QSettings ini(plataforma::ArquivoPastaExecutavel(ArquivoInstalacao), QSettings::IniFormat);
        ini.setValue("FiliaisFaturamento/11222333000100", "MATRIZ");
        ini.setValue("FiliaisFaturamento/11222333000181", "FILIAL SP");
    }
    const auto grupos = PorGrupo(MontaPlanCfopProdutosFaturamento(Inicio, Fim));
    QSettings(plataforma::ArquivoPastaExecutavel(ArquivoInstalacao), QSettings::IniFormat)
        .remove("FiliaisFaturamento");
    ASSERT_EQ(grupos.at(8).size(), 2u);
    EXPECT_EQ(grupos.at(8)[0].celulas[4], "FILIAL SP");
}

TEST_F(PlanilhaCfopProdutos, FaturamentoVazioTemOsOitoGruposZerados) {
    const QStringList documento = MontaPlanCfopProdutosFaturamento(Inicio, Fim);
    const auto grupos = PorGrupo(documento);
    ASSERT_EQ(grupos.size(), 8u);
    for (const auto& [g, linhas] : grupos) {
        ASSERT_EQ(linhas.size(), 1u) << g;
        EXPECT_EQ(linhas[0].celulas[10], "0,00");
    }
    EXPECT_EQ(
        documento.count("<tr bgcolor=\"0594f0\"><td>CFOP</td><td>Mês</td><td>Tipo</td><td>Nat. Op.</td>"
                        "<td>Unidade</td><td>PPB</td><td>Industrializado</td><td>ITEM</td><td>Descrição</td>"
                        "<td>Quantidade</td><td>Val.Produtos</td><td>Val. Ipi</td><td>Base C.ICMS</td>"
                        "<td>Val. ICMS</td><td>Val. ICMS ST</td><td>Fre.Seg.Des.</td><td>Val. Total</td>"
                        "<td>Qtd.Ñ.Trib.<br>Pis/Cofins</td><td>Vlr.Ñ.Trib.<br>Pis/Cofins</td>"
                        "<td>Qtd.Trib.<br>Pis/Cofins</td><td>Vlr.Trib.<br>Pis/Cofins</td></td></tr>"),
        8);
    EXPECT_EQ(documento.last(), "</body></html>");
}

} // namespace

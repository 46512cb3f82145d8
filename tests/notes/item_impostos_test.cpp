#include "core/aborta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "notes/aliquota_item.h"
#include "notes/frmitem_impostos.h"
#include "notes/notas_estados.h"
#include "registries/frmcst.h"
#include "tests/notes/editor_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <optional>
#include <stdexcept>

namespace {

class ItemImpostos : public BancoEditor {
protected:
    void SetUp() override {
        BancoEditor::SetUp();
        ufAntes_ = UFEmpresa;
        UFEmpresa = QStringLiteral("BA");
        Roteiro().Limpa();
    }
    void TearDown() override {
        InstalaInterceptadorFormularios({});
        UFEmpresa = ufAntes_;
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        Roteiro().Limpa();
        BancoEditor::TearDown();
    }
    // A BA sale with one item of 2 × 50 under `cst`, ICMS 18 on base 100, and the note's totals
    // in agreement.
    int ItemPadrao(int not_id, const QString& cst, const QString& atribuicoesItem = {},
                   bool criaNota = true) {
        if (criaNota) Nota(not_id, "cf_ie='123'");
        const int id = ItemEditorNota(not_id, {.quant = 2,
                                               .prven = 50,
                                               .cst = cst,
                                               .icms = 18,
                                               .bcIcms = 100,
                                               .mat = QStringLiteral("TNIMP%1").arg(not_id)});
        ExecutaTeste(QStringLiteral("update itemns set itn_cfop=5102,itn_vicms=18 where itn_id=%1").arg(id));
        if (!atribuicoesItem.isEmpty())
            ExecutaTeste(QStringLiteral("update itemns set %1 where itn_id=%2").arg(atribuicoesItem).arg(id));
        return id;
    }
    static void Valor(double v) {
        Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = v}, "Informe o Valor:");
    }
    QString ufAntes_;
};

TEST_F(ItemImpostos, AberturaMostraValoresDoItem) {
    const int id = ItemPadrao(7840, "000",
                              "itn_mva=40,itn_bc_st=0,cst_ipi='50',itn_bc_ipi=100,mat_ipi=10,itn_vipi=10,"
                              "pis_cst='01',pis_bc=100,pis_aliq=1.65,pis_valor=1.65,cof_cst='01',cof_bc=100,"
                              "cof_aliq=7.6,cof_valor=7.6");
    TfrmNotaS_Itens_it f;
    f.CarregaItem(id);
    f.FormActivate();
    EXPECT_EQ(f.edtCodigo->text(), "TNIMP7840");
    EXPECT_EQ(f.edtUnitario->text(), "50,000000");
    EXPECT_EQ(f.edtTotal->text(), "100,0000");
    EXPECT_EQ(f.edtCFOP->text(), "5102");
    EXPECT_EQ(f.edtData->text(), "20/05/2024");
    EXPECT_EQ(f.edtCST->text(), "000");
    EXPECT_EQ(f.edtICMS_BC->text(), "100,0000");
    EXPECT_EQ(f.edtICMS_Aliq->text(), "18,00");
    EXPECT_EQ(f.edtICMS_Valor->text(), "18,0000");
    EXPECT_EQ(f.edtIPI_CST->text(), "50");
    EXPECT_EQ(f.edtIPI_Aliq->text(), "10,00");
    EXPECT_EQ(f.edtIPI_Valor->text(), "10,0000");
    EXPECT_EQ(f.edtPIS_Aliq->text(), "1,65");
    EXPECT_EQ(f.edtCOF_Valor->text(), "7,6000");
    // CST 00: own ICMS shown, no reduction, no substitution.
    EXPECT_TRUE(f.Mostrado(f.edtICMS_BC));
    EXPECT_FALSE(f.Mostrado(f.edtICMS_RBC));
    EXPECT_FALSE(f.Mostrado(f.edtICMS_BC_ST));
    EXPECT_TRUE(f.Mostrado(f.cmdIPI_BC));
    EXPECT_TRUE(f.Mostrado(f.cmdCOF_BC));
    f.grab().save(QDir::temp().filePath("item_impostos.png"));
}

TEST_F(ItemImpostos, Cst60MostraSoSubstituicaoNaNotaLancada) {
    for (const auto& [nota, lanEmi, mostra] : {std::tuple{7841, "L", true}, std::tuple{7842, "E", false}}) {
        const int id = ItemPadrao(nota, "060");
        AlteraNota(nota, QStringLiteral("not_lan_emi='%1'").arg(QLatin1String(lanEmi)));
        TfrmNotaS_Itens_it f;
        f.CarregaItem(id);
        f.FormActivate();
        SCOPED_TRACE(lanEmi);
        EXPECT_TRUE(f.Mostrado(f.cmdCST));
        for (QWidget* w :
             std::initializer_list<QWidget*>{f.edtICMS_RBC, f.edtICMS_BC, f.edtICMS_Aliq, f.edtICMS_Valor,
                                             f.edtMVA, f.edtICMS_RBC_ST, f.edtICMS_Aliq_ST})
            EXPECT_FALSE(f.Mostrado(w)) << w->objectName().toStdString();
        EXPECT_EQ(f.Mostrado(f.edtICMS_BC_ST), mostra);
        EXPECT_EQ(f.Mostrado(f.edtICMS_Valor_ST), mostra);
        EXPECT_EQ(f.Mostrado(f.cmdICMS_Valor_ST), mostra);
        EXPECT_EQ(f.Mostrado(f.cmdICMS_BC_ST), mostra); // the ST base button follows its field
    }
}

struct CasoValor {
    const char* nome;
    QString cst;
    void (TfrmNotaS_Itens_it::*botao)();
    double valor;
    bool aceito;
};

TEST_F(ItemImpostos, CadaCampoConfereOValorDigitado) {
    const CasoValor casos[] = {
        {"reducao 0 em CST 51", "051", &TfrmNotaS_Itens_it::cmdICMS_RBCClick, 0, true},
        {"reducao 0 em CST 20", "020", &TfrmNotaS_Itens_it::cmdICMS_RBCClick, 0, false},
        {"reducao acima de 100", "020", &TfrmNotaS_Itens_it::cmdICMS_RBCClick, 100.01, false},
        {"base 0 em CST 00", "000", &TfrmNotaS_Itens_it::cmdICMS_BCClick, 0, false},
        {"base negativa", "090", &TfrmNotaS_Itens_it::cmdICMS_BCClick, -1, false},
        {"base 0 em CST 90", "090", &TfrmNotaS_Itens_it::cmdICMS_BCClick, 0, true},
        {"aliquota 50", "000", &TfrmNotaS_Itens_it::cmdICMS_AliqClick, 50, true},
        {"aliquota 50,01", "000", &TfrmNotaS_Itens_it::cmdICMS_AliqClick, 50.01, false},
        {"aliquota 0 em CST 00", "000", &TfrmNotaS_Itens_it::cmdICMS_AliqClick, 0, false},
        {"base ST 0 em CST 10", "010", &TfrmNotaS_Itens_it::cmdICMS_BC_STClick, 0, false},
        {"aliquota ST 51", "010", &TfrmNotaS_Itens_it::cmdICMS_Aliq_STClick, 51, false},
        {"valor ST negativo", "060", &TfrmNotaS_Itens_it::cmdICMS_Valor_STClick, -1, false},
        {"base IPI 0", "000", &TfrmNotaS_Itens_it::cmdIPI_BCClick, 0, false},
        {"aliquota IPI 50,5", "000", &TfrmNotaS_Itens_it::cmdIPI_AliqClick, 50.5, false},
        {"base PIS 0", "000", &TfrmNotaS_Itens_it::cmdPIS_BCClick, 0, false},
        {"base COFINS 0", "000", &TfrmNotaS_Itens_it::cmdCOF_BCClick, 0, false},
        {"aliquota COFINS 0", "000", &TfrmNotaS_Itens_it::cmdCof_AliqClick, 0, false},
        {"aliquota COFINS 7,6", "000", &TfrmNotaS_Itens_it::cmdCof_AliqClick, 7.6, true},
    };
    Nota(7833, "cf_ie='123'");
    for (const CasoValor& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = ItemPadrao(7833, c.cst, {}, false);
        TfrmNotaS_Itens_it f;
        f.CarregaItem(id);
        f.FormActivate();
        Valor(c.valor);
        if (!c.aceito) Roteiro().EsperaMensagem("Valor Inválido.");
        (f.*c.botao)();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(f.Alterou(), c.aceito);
        Roteiro().Limpa();
    }
    // A base and an ST value are money (the NF-e keeps two decimals, the item stored them rounded unseen):
    // a fraction of a cent is told, not taken.
    const struct {
        const char* cst;
        void (TfrmNotaS_Itens_it::*botao)();
        double valor;
    } fracoes[] = {{"000", &TfrmNotaS_Itens_it::cmdICMS_BCClick, 100.005},
                   {"010", &TfrmNotaS_Itens_it::cmdICMS_BC_STClick, 140.0001},
                   {"060", &TfrmNotaS_Itens_it::cmdICMS_Valor_STClick, 1.005},
                   {"000", &TfrmNotaS_Itens_it::cmdIPI_BCClick, 10.001},
                   {"000", &TfrmNotaS_Itens_it::cmdPIS_BCClick, 50.0001},
                   {"000", &TfrmNotaS_Itens_it::cmdCOF_BCClick, 50.125}};
    for (const auto& c : fracoes) {
        SCOPED_TRACE(c.valor);
        const int id = ItemPadrao(7833, c.cst, {}, false);
        TfrmNotaS_Itens_it f;
        f.CarregaItem(id);
        f.FormActivate();
        Valor(c.valor);
        Roteiro().EsperaMensagem(MensagemCentavos);
        (f.*c.botao)();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_FALSE(f.Alterou());
        Roteiro().Limpa();
    }
}

TEST_F(ItemImpostos, ReducaoZeroEmCst51ZeraBaseAliquotaEValor) {
    const int id = ItemPadrao(7843, "051", "mat_rbc_icms=10");
    TfrmNotaS_Itens_it f;
    f.CarregaItem(id);
    f.FormActivate();
    Valor(0);
    f.cmdICMS_RBCClick();
    EXPECT_EQ(f.edtICMS_BC->text(), "0,0000");
    EXPECT_EQ(f.edtICMS_Aliq->text(), "0,00");
    EXPECT_EQ(f.edtICMS_Valor->text(), "0,0000");
    EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_bc_icms"), 0);
    EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_vicms"), 0);
    EXPECT_DOUBLE_EQ(ColunaNota(7843, "not_v_icms"), 0);
}

TEST_F(ItemImpostos, AliquotaGravaItemETotaisDaNota) {
    const int id = ItemPadrao(7844, "000");
    const int outro = ItemEditorNota(7844, {.quant = 1, .prven = 30, .cst = "000", .icms = 18, .bcIcms = 30});
    ExecutaTeste(QStringLiteral("update itemns set itn_vicms=5.4 where itn_id=%1").arg(outro));
    TfrmNotaS_Itens_it f;
    f.CarregaItem(id);
    f.FormActivate();
    Valor(12.5);
    f.cmdICMS_AliqClick();
    EXPECT_EQ(f.edtICMS_Valor->text(), "12,5000");
    EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_icms"), 12.5);
    EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_vicms"), 12.5);
    EXPECT_DOUBLE_EQ(ColunaNota(7844, "not_v_icms"), 17.9);
    EXPECT_DOUBLE_EQ(ColunaNota(7844, "not_bc_icms"), 130);
    EXPECT_DOUBLE_EQ(ColunaNota(7844, "not_vp"), 130);
    EXPECT_DOUBLE_EQ(ColunaNota(7844, "not_vtotal"), 130);
}

// The ST retained is the ST base at the ST rate less the whole own ICMS (base 100), never below zero.
TEST_F(ItemImpostos, AliquotaSTDeduzTodoOIcmsProprio) {
    const struct {
        const char* nome;
        int nota;
        QString item;
        double aliqSt;
        const char* tela;
        double st;
    } casos[] = {
        // 140 × 12 % = 16,80 − 18,00 of own ICMS at 18 %: nothing left
        {"propria acima da ST", 7845, "itn_bc_st=140", 12, "0,0000", 0},
        // 140 × 18 % = 25,20 − 12,00 of own ICMS at 12 %
        {"propria abaixo da ST", 7849, "itn_bc_st=140,itn_icms=12,itn_vicms=12", 18, "13,2000", 13.2},
        // a state's half-point rate (BA, PE 20,5): 140 × 20,5 % = 28,70 − 12,00 (once refused as "Valor
        // Inválido.")
        {"aliquota de meio ponto", 7850, "itn_bc_st=140,itn_icms=12,itn_vicms=12", 20.5, "16,7000", 16.7},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = ItemPadrao(c.nota, "010", c.item);
        TfrmNotaS_Itens_it f;
        f.CarregaItem(id);
        f.FormActivate();
        Valor(c.aliqSt);
        f.cmdICMS_Aliq_STClick();
        ASSERT_EQ(Roteiro().Mostrados().front().tipoNumero, QChar(u'F'));
        EXPECT_EQ(Roteiro().Mostrados().front().casas, 2);
        EXPECT_EQ(f.edtICMS_Valor_ST->text(), c.tela);
        EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_icms_st"), c.aliqSt);
        EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_vicms_st"), c.st);
        EXPECT_DOUBLE_EQ(ColunaNota(c.nota, "not_v_icms_s"), c.st);
        EXPECT_DOUBLE_EQ(ColunaNota(c.nota, "not_vtotal"), 100 + c.st);
        Roteiro().Limpa();
    }
}

TEST_F(ItemImpostos, TotaisQueFalhamDeixamOItemComoEstava) {
    const int id = ItemPadrao(7846, "000");
    TfrmNotaS_Itens_it f;
    f.CarregaItem(id);
    f.FormActivate();
    f.RecalculaTotais = [] { throw AbortaSilencioso{}; };
    Valor(12);
    Roteiro().EsperaMensagem("totais da nota");
    f.cmdICMS_AliqClick();
    EXPECT_FALSE(f.Alterou());
    EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_icms"), 18);
    EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_vicms"), 18);
    EXPECT_EQ(f.edtICMS_Aliq->text(), "18,00");
    EXPECT_EQ(f.edtICMS_Valor->text(), "18,0000");
}

TEST_F(ItemImpostos, ConsultaNaoAlteraNada) {
    const int id = ItemPadrao(7847, "000");
    TfrmNotaS_Itens_it f;
    f.CarregaItem(id);
    f.so_consulta = true;
    f.FormActivate();
    for (auto botao : {&TfrmNotaS_Itens_it::cmdICMS_AliqClick, &TfrmNotaS_Itens_it::cmdICMS_BCClick,
                       &TfrmNotaS_Itens_it::cmdIPI_CSTClick, &TfrmNotaS_Itens_it::cmdCOF_CSTClick,
                       &TfrmNotaS_Itens_it::cmdCof_AliqClick})
        (f.*botao)();
    EXPECT_TRUE(Roteiro().Mostrados().empty());
    // The ICMS code asks an administrator's authorization; a wrong password keeps it view-only.
    AutorizaAdministrador(false);
    f.cmdCSTClick();
    EXPECT_TRUE(f.so_consulta);
    EXPECT_FALSE(f.Alterou());
    EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_icms"), 18);
}

// A consulted note's ICMS code changes only with an administrator's authorization, which only the item's
// write records: a wrong password, the code's choice cancelled or a write that fails leave no record. A
// cancelled choice leaves the item view-only again, so that no other change carries the authorization.
TEST_F(ItemImpostos, AlterarCstDeNotaConsultadaRegistraAutorizacaoSoComAEscrita) {
    const int id = ItemPadrao(7870, "000");
    const QString nome = NomeOperacao(OperacaoGuardada::AlterarCstDeNotaConsultada);
    enum class Fim { SenhaErrada, Cancelada, Falhou, Feita };
    for (const Fim fim : {Fim::SenhaErrada, Fim::Cancelada, Fim::Falhou, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        ExecutaTeste("delete from autorizacao_operacao");
        InstalaInterceptadorFormularios([fim](QDialog& d, const QString&) {
            auto& cst = dynamic_cast<TfrmCST&>(d);
            if (fim == Fim::Cancelada) {
                cst.CST.clear();
                return int(QDialog::Rejected);
            }
            cst.CST = QStringLiteral("020");
            return int(QDialog::Accepted);
        });
        {
            TfrmNotaS_Itens_it f;
            f.CarregaItem(id);
            f.so_consulta = true;
            f.FormActivate();
            AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
            std::optional<FalhaNaLinha> falha;
            if (fim == Fim::SenhaErrada) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            if (fim == Fim::Falhou) {
                falha.emplace(QStringLiteral("ITEMNS"), 1, QStringLiteral("update"));
                Roteiro().EsperaMensagem();
            }
            f.cmdCSTClick();
            EXPECT_EQ(administrador.operacoes, QStringList{nome});
            EXPECT_EQ(f.so_consulta, fim == Fim::SenhaErrada || fim == Fim::Cancelada);
            EXPECT_EQ(f.Alterou(), fim == Fim::Feita);
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        const bool feita = fim == Fim::Feita;
        EXPECT_EQ(TextoChar(QStringLiteral("select cst_id from itemns where itn_id=%1").arg(id)),
                  feita ? "020" : "000");
        EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao").toInt(), feita ? 1 : 0);
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select count(*) from autorizacao_operacao where auo_operacao='%1' "
                                      "and auo_motivo containing '7870'")
                           .arg(nome))
                .toInt(),
            feita ? 1 : 0);
    }
}

// A note that went to the authority keeps its XML's values: its ICMS code is not even offered for an
// authorization.
TEST_F(ItemImpostos, NotaEnviadaASefazNaoTrocaACst) {
    for (const int status : {2, 3, 7, 8}) {
        const int nota = 7855 + status;
        const int id = ItemPadrao(nota, "000");
        AlteraNota(nota, QStringLiteral("not_situacao='N',not_lan_emi='E',not_status_xml=%1").arg(status));
        TfrmNotaS_Itens_it f;
        f.CarregaItem(id);
        f.so_consulta = true;
        f.FormActivate();
        Roteiro().EsperaMensagem(MsgNotaComAAutoridade);
        f.cmdCSTClick();
        EXPECT_FALSE(Roteiro().Pendentes()) << status;
        EXPECT_TRUE(f.so_consulta) << status;
        EXPECT_EQ(ValorTeste(QStringLiteral("select cst_id from itemns where itn_id=%1").arg(id)).toString(),
                  "000")
            << status;
    }
}

TEST_F(ItemImpostos, NotaComXmlAbreSemBotoesDeEdicao) {
    const int id = ItemPadrao(7848, "000");
    AlteraNota(7848, "not_status_xml=1");
    TfrmNotaS_Itens_it f;
    f.CarregaItem(id);
    f.FormActivate();
    for (QPushButton* b : f.BotoesEdicao())
        EXPECT_FALSE(f.Mostrado(b)) << b->objectName().toStdString();
    EXPECT_TRUE(f.Mostrado(f.cmdC));
}

TEST_F(ItemImpostos, PisCofins01NaSaidaUsaTotalEAliquotasBasicas) {
    struct Caso {
        const char* regime;
        const char* textoCofins;
        double pis, cofins;
    } casos[] = {{"R", "7,60", 1.65, 7.6}, {"P", "3,00", 0.65, 3}};
    int nota = 7849;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.regime);
        const RegimeEmpresaTeste regime(c.regime);
        const int id = ItemPadrao(nota, "000");
        TfrmNotaS_Itens_it f;
        f.CarregaItem(id);
        f.FormActivate();
        Roteiro().Limpa();
        Roteiro().Responde(TipoDialogo::EscolheOpcao, {.confirmado = true, .opcao = 1},
                           "Defina a Situação Tributária do PIS/COFINS:");
        f.cmdCOF_CSTClick();
        ASSERT_EQ(Roteiro().Mostrados().front().opcoes.size(), 11);
        EXPECT_EQ(f.edtPIS_CST->text(), "01");
        EXPECT_EQ(f.edtCOF_Aliq->text(), QLatin1String(c.textoCofins));
        EXPECT_DOUBLE_EQ(ColunaItem(id, "pis_bc"), 100);
        EXPECT_DOUBLE_EQ(ColunaItem(id, "pis_aliq"), c.pis);
        EXPECT_DOUBLE_EQ(ColunaItem(id, "pis_valor"), c.pis);
        EXPECT_DOUBLE_EQ(ColunaItem(id, "cof_bc"), 100);
        EXPECT_DOUBLE_EQ(ColunaItem(id, "cof_valor"), c.cofins);
        EXPECT_DOUBLE_EQ(ColunaNota(nota, "not_vpis"), c.pis);
        EXPECT_DOUBLE_EQ(ColunaNota(nota, "not_vcofins"), c.cofins);
        ++nota;
    }
}

TEST_F(ItemImpostos, Cst10NaEntradaGravaComo60SalvoDevolucao) {
    for (const auto& [nota, tipo, esperado] : {std::tuple{7831, "V", "060"}, std::tuple{7832, "DV", "010"}}) {
        SCOPED_TRACE(tipo);
        const int id = ItemPadrao(nota, "000", "itn_cfop=1102");
        AlteraNota(nota, QStringLiteral("not_tipo='%1'").arg(QLatin1String(tipo)));
        TfrmNotaS_Itens_it f;
        f.CarregaItem(id);
        f.FormActivate();
        InstalaInterceptadorFormularios([](QDialog& d, const QString&) {
            auto& cst = dynamic_cast<TfrmCST&>(d);
            EXPECT_EQ(cst.CST, "000");
            EXPECT_EQ(cst.BC, Moeda(-1));
            EXPECT_EQ(cst.CFOP, 1102);
            cst.CST = QStringLiteral("010");
            return int(QDialog::Accepted);
        });
        f.cmdCSTClick();
        EXPECT_EQ(f.edtCST->text(), QLatin1String(esperado));
        EXPECT_EQ(TextoChar(QStringLiteral("select cst_id from itemns where itn_id=%1").arg(id)),
                  QLatin1String(esperado));
    }
}

} // namespace

namespace {

// RICMS/BA 2012 art. 266 XIII: an IT good sold inside Bahia bears a load of 12 %; on 11/07/2024, at the
// general 20,5 % (Lei 14.629/2023), its base is reduced by 1 − 12/20,5 = 41,4634 %, whatever reduction the
// product kept from the 19 % days (36,8421 %); the base of 100 is 58,5366.
TEST_F(ItemImpostos, Cst20DeInformaticaNaBahiaReduzABaseAteACargaDoDia) {
    const int id = ItemPadrao(7835, "000");
    AlteraNota(7835, "not_dh='2024-07-11 10:00:00'");
    ExecutaTeste("update materiais set mat_ncm='8471.30.12',mat_rbc_icms=36.8421 where mat_id='TNIMP7835'");
    TfrmNotaS_Itens_it f;
    f.CarregaItem(id);
    f.FormActivate();
    InstalaInterceptadorFormularios([](QDialog& d, const QString&) {
        dynamic_cast<TfrmCST&>(d).CST = QStringLiteral("020");
        return int(QDialog::Accepted);
    });
    f.cmdCSTClick();
    EXPECT_EQ(f.edtICMS_RBC->text(), "41,4634");
    EXPECT_EQ(f.edtICMS_BC->text(), "58,5366");
}

TEST_F(ItemImpostos, ReducaoRecalculaBaseAliquotaEValor) {
    const int id = ItemPadrao(7834, "020", "mat_rbc_icms=10");
    TfrmNotaS_Itens_it f;
    f.CarregaItem(id);
    f.FormActivate();
    Valor(20);
    f.cmdICMS_RBCClick();
    // The rate of the note's own date.
    const int ymd = TextoChar("select extract(year from not_dh)*10000+extract(month from not_dh)*100+"
                              "extract(day from not_dh) from notas where not_id=7834")
                        .toInt();
    const QDate dataNota(ymd / 10000, ymd / 100 % 100, ymd % 100);
    ASSERT_TRUE(dataNota.isValid());
    const Moeda aliq = AliqIcmsItemNota("BA", "020", 203, "TNIMP7834", u'S', false, "V", false, dataNota);
    const double valor = 80 * aliq.ParaDouble() / 100;
    EXPECT_EQ(f.edtICMS_BC->text(), "80,0000");
    EXPECT_DOUBLE_EQ(ColunaItem(id, "mat_rbc_icms"), 20);
    EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_bc_icms"), 80);
    EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_icms"), aliq.ParaDouble());
    EXPECT_NEAR(ColunaItem(id, "itn_vicms"), valor, 0.005);
    EXPECT_NEAR(ColunaNota(7834, "not_v_icms"), valor, 0.005);
}

TEST_F(ItemImpostos, CstIpiDaSaidaGravaBaseEAliquotaDoProduto) {
    const int id = ItemPadrao(7835, "000");
    ExecutaTeste("update materiais set mat_ipi=5 where mat_id='TNIMP7835'");
    TfrmNotaS_Itens_it f;
    f.CarregaItem(id);
    f.FormActivate();
    Roteiro().Responde(TipoDialogo::EscolheOpcao, {.confirmado = true, .opcao = 7},
                       "Defina a Situação Tributária do IPI:");
    f.cmdIPI_CSTClick();
    EXPECT_EQ(Roteiro().Mostrados().front().opcoes.at(6), "99 -\tOutras saídas");
    EXPECT_EQ(f.edtIPI_CST->text(), "99");
    EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_bc_ipi"), 100);
    EXPECT_DOUBLE_EQ(ColunaItem(id, "itn_vipi"), 5);
    EXPECT_DOUBLE_EQ(ColunaNota(7835, "not_vipi"), 5);
    EXPECT_DOUBLE_EQ(ColunaNota(7835, "not_vtotal"), 105);
}

// The IPI's legal enquadramento code typed on the item is checked against its CST's range of the RFB's
// table (NT 2015.002): 301 to 399 for an isenção, 001 to 099 for an imunidade, 101 to 199 for a
// suspensão, 999 or a reduction's code otherwise. A refused code writes nothing.
TEST_F(ItemImpostos, EnquadramentoDoIpiConferidoPelaFaixaDoCst) {
    const struct {
        const char* cstIpi;
        const char* digitado;
        const char* recusa; // "" when kept
    } casos[] = {
        {"52", "302", ""},
        {"52", "101",
         "O CST do IPI 52 (isenção) pede um código de enquadramento legal de 301 a 399, e o ítem "
         "tem 101."},
        {"54", "050", ""},
        {"54", "100", "O CST do IPI 54 (imunidade) pede um código de enquadramento legal de 001 a 099"},
        {"55", "199", ""},
        {"55", "12", "O código de enquadramento legal do IPI tem três dígitos"},
        {"50", "999", ""},
        {"50", "301",
         "O CST do IPI 50 pede o código de enquadramento legal 999 ou um de redução (601 a 699)"},
        // none kept: the exit without IPI and without a zero of the TIPI is exempt, 52
        {"", "302", ""},
        {"", "999", "O CST do IPI 52 (isenção) pede um código de enquadramento legal de 301 a 399"},
    };
    Nota(7903, "cf_ie='123'");
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.cstIpi) + " " + c.digitado);
        const int id =
            ItemPadrao(7903, "000", QStringLiteral("cst_ipi='%1'").arg(QLatin1String(c.cstIpi)), false);
        TfrmNotaS_Itens_it f;
        f.CarregaItem(id);
        f.FormActivate();
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QLatin1String(c.digitado),
                                "Informe o código de enquadramento legal do IPI:");
        if (*c.recusa) Roteiro().EsperaMensagem(QString::fromUtf8(c.recusa));
        f.cmdIPI_EnqClick();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(f.Alterou(), !*c.recusa);
        EXPECT_EQ(
            TextoChar(QStringLiteral("select coalesce(cenq_ipi,'-') from itemns where itn_id=%1").arg(id)),
            *c.recusa ? "-" : c.digitado);
        EXPECT_EQ(f.edtIPI_Enq->text(), *c.recusa ? "" : c.digitado);
        Roteiro().Limpa();
    }
}

// A new CST whose group the kept code doesn't belong to leaves the code to be filled again.
TEST_F(ItemImpostos, TrocaDoCstIpiLimpaEnquadramentoDeOutroGrupo) {
    const int id = ItemPadrao(7904, "000", "cst_ipi='52',cenq_ipi='302'");
    TfrmNotaS_Itens_it f;
    f.CarregaItem(id);
    f.FormActivate();
    EXPECT_EQ(f.edtIPI_Enq->text(), "302");
    Roteiro().Responde(TipoDialogo::EscolheOpcao, {.confirmado = true, .opcao = 7},
                       "Defina a Situação Tributária do IPI:");
    f.cmdIPI_CSTClick();
    EXPECT_EQ(f.edtIPI_CST->text(), "99");
    EXPECT_EQ(f.edtIPI_Enq->text(), "");
    EXPECT_EQ(
        TextoChar(QStringLiteral("select cst_ipi||'|'||coalesce(cenq_ipi,'-') from itemns where itn_id=%1")
                      .arg(id)),
        "99|");
}

} // namespace

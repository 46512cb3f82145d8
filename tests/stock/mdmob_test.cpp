// The second data module's start-up: publishing the executable and the one-time data fixes.
#include "core/bdfb.h"
#include "core/relogio_empresa.h"
#include "core/tab_notas.h"
#include "core/varglobal.h"
#include "shell/atualizasistema.h"
#include "stock/dmob_estoque.h"
#include "stock/mdmob.h"
#include "taxrules/cfop.h"
#include "taxrules/cfop_nota.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

QString Valor(const QString& select) {
    return Bdfb->SelectUmValor(select);
}

void InsereNota(int id, const QString& tipo, int fis_cfop) {
    Executa(QStringLiteral("insert into notas(not_id,not_tipo,fis_cfop,not_situacao,not_es,est_id,not_ct,"
                           "not_posicao,not_uf) values(%1,%2,%3,'A','S',1,1,'A','SP')")
                .arg(id)
                .arg(tipo.isNull() ? QStringLiteral("null") : u'\'' + tipo + u'\'')
                .arg(fis_cfop));
}

void InsereItem(int itn, int nota, int cfop) {
    Executa(QStringLiteral("insert into itemns(itn_id,not_id,mat_id,itn_quant,itn_cfop,itn_pm,itn_bc_icms,"
                           "itn_icms_st) values(%1,%2,'A1',1,%3,'N',0,0)")
                .arg(itn)
                .arg(nota)
                .arg(cfop));
}

class InicioModuloB : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaTabelas({"itemns_etiqueta", "inventario", "vadu"});
        EsvaziaBanco();
        InsereEstoque(1, "NORMAL");
        InsereMaterial(1, "A1", "PARAFUSO");
        Roteiro().Limpa();
        UFEmpresa = QStringLiteral("SP");
        DataVersao = QDate(2024, 5, 10);
    }
    void TearDown() override { EXPECT_FALSE(Roteiro().Pendentes()); }
};

TEST(TipoDaNota, CfopsConhecidosEDesconhecidos) {
    EXPECT_EQ(TCfopClass::DefineNot_Tipo(5102), "V");
    EXPECT_EQ(TCfopClass::DefineNot_Tipo(1202), "DV");
    EXPECT_EQ(TCfopClass::DefineNot_Tipo(5916), "DRC");
    EXPECT_EQ(TCfopClass::DefineNot_Tipo(5949), "");
    EXPECT_EQ(TCfopClass::DefineNot_Tipo(0), "");
}

TEST_F(InicioModuloB, TextoDeCfopsDaNota) {
    InsereNota(1, {}, 5100);
    InsereItem(1, 1, 5102);
    InsereItem(2, 1, 5101);
    InsereItem(3, 1, 5405);
    InsereItem(4, 1, 5101);
    EXPECT_EQ(TdmoB::acha_texto_cfop_NF(1), "5.101/5.102");
    InsereNota(2, {}, 5100); // without items, the header's code as a number
    EXPECT_EQ(TdmoB::acha_texto_cfop_NF(2), "5.100");
}

TEST_F(InicioModuloB, TipoDaNotaPelosCfopsIgnorandoOsGenericos) {
    InsereNota(1, {}, 5949);
    InsereItem(1, 1, 5102);
    InsereItem(2, 1, 5949);
    InsereNota(2, "", 5949);
    InsereItem(3, 2, 5949);
    InsereItem(4, 2, 6949);
    InsereNota(3, {}, 1102);  // no items: the header's CFOP
    InsereNota(4, "T", 5102); // already has a kind
    TdmoB::CorrigeDados();
    EXPECT_EQ(Valor("select not_tipo||'|'||not_cfop_txt from notas where not_id=1"), "V|5.102/5.949");
    EXPECT_EQ(Valor("select coalesce(not_tipo,'')||'|'||coalesce(not_cfop_txt,'') from notas where not_id=2"),
              "|");
    EXPECT_EQ(Valor("select not_tipo||'|'||not_cfop_txt from notas where not_id=3"), "C|1.102");
    EXPECT_EQ(Valor("select not_tipo from notas where not_id=4"), "T");
}

TEST_F(InicioModuloB, CstDosProdutosNaBahia) {
    Executa("update materiais set mat_cst_ex='00',mat_cst_int='0',mat_cst_fora='1',mat_st_cf='700'");
    InsereMaterial(2, "B2", "PORCA");
    Executa("update materiais set mat_cst_int='1' where mat_pk=2");
    UFEmpresa = QStringLiteral("BA");
    TdmoB::CorrigeCstMateriais();
    EXPECT_EQ(Valor("select mat_cst_ex||mat_cst_int||mat_cst_fora||mat_st_cf from materiais where mat_pk=1"),
              "4100"
              "1"
              "0700");
    EXPECT_EQ(Valor("select mat_cst_int from materiais where mat_pk=2"), "1");
}

TEST_F(InicioModuloB, ForaDaBahiaSoOCstDeExportacao) {
    Executa("update materiais set mat_cst_ex='00',mat_cst_int='0'");
    TdmoB::CorrigeCstMateriais();
    EXPECT_EQ(Valor("select mat_cst_ex||mat_cst_int from materiais"), "410");
}

TEST_F(InicioModuloB, PublicaExecutavelSoQuandoOBancoTemCopiaMaisVelha) {
    QTemporaryDir pasta;
    const QString exe = pasta.filePath("zorb");
    QFile f(exe);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(3000, 'x'));
    f.close();

    TdmoB::PublicaExecutavel(exe); // empty VADU counts as the zero date
    EXPECT_EQ(Valor("select count(*) from vadu"), "1");
    EXPECT_EQ(Valor("select data from vadu"), "10/05/2024 00:00:00");
    EXPECT_EQ(Valor("select octet_length(executavel) from vadu"), "3000");

    Executa("update vadu set data='2024-06-01'");
    TdmoB::PublicaExecutavel(exe); // a newer copy is kept
    EXPECT_EQ(Valor("select data from vadu"), "01/06/2024 00:00:00");

    Executa("update vadu set data='2024-01-01', executavel=null");
    TdmoB::PublicaExecutavel(exe);
    EXPECT_EQ(Valor("select data from vadu"), "10/05/2024 00:00:00");
    EXPECT_EQ(Valor("select octet_length(executavel) from vadu"), "3000");
}

TEST_F(InicioModuloB, PublicacaoQueFalhaNoArquivoDeixaACopiaAnterior) {
    QTemporaryDir pasta;
    const QString exe = pasta.filePath("zorb");
    QFile f(exe);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(3000, 'x'));
    f.close();
    const auto anterior = [] {
        Executa("delete from vadu");
        Executa("insert into vadu(data,executavel) values('2024-01-01','VELHO')");
    };
    const auto intacta = [](const char* caso) {
        EXPECT_EQ(Valor("select count(*) from vadu"), "1") << caso;
        EXPECT_EQ(Valor("select data from vadu"), "01/01/2024 00:00:00") << caso;
        EXPECT_EQ(Valor("select octet_length(executavel) from vadu"), "5") << caso;
    };
    {
        anterior();
        FalhaNaLinha falha("VADU", 1, "update");
        Roteiro().EsperaMensagem("Erro ao armazenar arquivo.");
        TdmoB::PublicaExecutavel(exe);
        intacta("falha ao gravar");
    }
    anterior();
    Roteiro().EsperaMensagem("Erro ao armazenar arquivo.");
    TdmoB::PublicaExecutavel(pasta.filePath("sumiu"));
    intacta("arquivo ilegível");
}

TEST_F(InicioModuloB, EtiquetasEPessoasMigramEAsColunasVelhasSaem) {
    Executa("alter table itemns add itn_etiqueta varchar(200)");
    Executa("alter table itemns add itn_etiqueta_blob blob sub_type text");
    Executa("alter table cliente add p_numero integer");
    InsereNota(1, "V", 5102);
    InsereItem(1, 1, 5102);
    InsereItem(2, 1, 5102);
    InsereItem(3, 1, 1102);
    Executa("update itemns set itn_etiqueta='ETQ0001' where itn_id=1");
    Executa("update itemns set itn_etiqueta='' where itn_id=2");
    Executa("update itemns set itn_etiqueta='ETQ0003' where itn_id=3"); // entry item: dropped
    InserePessoa({.id = 1, .nome = "A"});
    InserePessoa({.id = 2, .nome = "B"});
    Executa("update cliente set p_numero=0 where p_id=1");
    Executa("update cliente set p_numero=123 where p_id=2");

    TdmoB::CorrigeDados();

    EXPECT_EQ(Valor("select list(ite_etiqueta) from itemns_etiqueta"), "ETQ0001");
    EXPECT_EQ(Valor("select itn_id from itemns_etiqueta"), "1");
    EXPECT_FALSE(Bdfb->checa_campo_existe("ITEMNS", "ITN_ETIQUETA"));
    EXPECT_FALSE(Bdfb->checa_campo_existe("ITEMNS", "ITN_ETIQUETA_BLOB"));
    EXPECT_FALSE(Bdfb->checa_campo_existe("CLIENTE", "P_NUMERO"));
    EXPECT_EQ(Valor("select coalesce(p_nro,'-') from cliente where p_id=1"), "-");
    EXPECT_EQ(Valor("select p_nro from cliente where p_id=2"), "123");
}

TEST_F(InicioModuloB, InventarioDoMesAnteriorUmaVezPorMes) {
    InsereEstoque(2, "OUTRO");
    InsereEstoque(999, "TERCEIROS");
    InsereMaterial(2, "B2", "PORCA");
    InsereSaldo(1, 1, 10);
    InsereSaldo(2, 1, 5);
    InsereSaldo(999, 1, 100);
    InsereSaldo(999, 2, 7); // only held apart: no line
    const QDate hoje = HojeEmpresa();
    const QDate anterior = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
    if (Valor("select count(*) from config") == "0")
        Executa("insert into config(pro_cnpj,pro_nome) values('','T')");
    Executa(QStringLiteral("update config set mes_inventario='%1'").arg(anterior.toString("yyyy-MM-dd")));

    TdmoB::Salva_Inventario_Mensal();
    TdmoB::Salva_Inventario_Mensal(); // this month is saved: nothing more
    EXPECT_EQ(
        Valor(
            QStringLiteral(
                "select list(mat_id||':'||cast(inv_saldo as integer)||':'||inv_propriedade) from inventario "
                "where inv_ano=%1 and inv_mes=%2")
                .arg(anterior.year())
                .arg(anterior.month())),
        "A1:15:0");
    EXPECT_EQ(Valor("select count(*) from inventario"), "1");
    EXPECT_EQ(
        Valor("select extract(day from mes_inventario)||'/'||extract(month from mes_inventario) from config"),
        QStringLiteral("1/%1").arg(hoje.month()));
}

TEST_F(InicioModuloB, InicioAposAtualizarEstruturaPublicaECorrige) {
    InsereNota(1, {}, 5102);
    // The program publishes the executable that lies in its own folder.
    QFile exe(ExecutavelEmUso());
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.write(QByteArray(3000, 'z'));
    exe.close();
    EstruturaAtualizada = true;
    ModoDesenvolvedor = true; // no company check and no announcement
    EXPECT_TRUE(TdmoB::DataModuleCreate());
    ModoDesenvolvedor = false;
    EstruturaAtualizada = false;
    EXPECT_EQ(Valor("select data from vadu"), "10/05/2024 00:00:00");
    EXPECT_EQ(Valor("select not_tipo from notas where not_id=1"), "V");
}

TEST_F(InicioModuloB, LembretesDoDesenvolvedorAposAsCorrecoes) {
    const QDateTime antes = DataHoraServidor;
    DataHoraServidor = QDateTime(QDate(2024, 6, 1), QTime(9, 0));
    EstruturaAtualizada = true;
    ModoDesenvolvedor = true;
    Roteiro().EsperaMensagem("Em 7/5/2020 tirei o cadastro de clientes");
    Roteiro().EsperaMensagem("Removi tabela MATERIAL em 16/05/2020.");
    EXPECT_TRUE(TdmoB::DataModuleCreate());
    // a migration stage that still finds its column reminds that it is due to go
    Executa("alter table cliente add p_numero integer");
    Roteiro().EsperaMensagem("Adcionado em 27/11/2020 tirar.");
    Roteiro().EsperaMensagem("Em 7/5/2020 tirei o cadastro de clientes");
    TdmoB::CorrigeDados();
    ModoDesenvolvedor = false;
    EstruturaAtualizada = false;
    DataHoraServidor = antes;
    EXPECT_FALSE(Bdfb->checa_campo_existe("CLIENTE", "P_NUMERO"));
}

TEST_F(InicioModuloB, InicioSemAtualizacaoNaoCorrige) {
    InsereNota(1, {}, 5102);
    ModoDesenvolvedor = true;
    EXPECT_TRUE(TdmoB::DataModuleCreate());
    ModoDesenvolvedor = false;
    EXPECT_EQ(Valor("select count(*) from vadu"), "0");
    EXPECT_EQ(Valor("select coalesce(not_tipo,'-') from notas where not_id=1"), "-");
}

} // namespace

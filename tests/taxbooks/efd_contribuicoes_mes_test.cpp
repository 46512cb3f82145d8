// A whole month of EFD-Contribuições, March 2046: a branch writes its file, the head office writes its own
// with notes of several CST and CFOP, a consumer note, an electricity bill, a cancelled note, services
// rendered and taken, a transport document, rent, a Z reduction, credit controls and payroll relief, and
// takes the branch's file in. Every file is read back and checked against the layout and its own counts.
// PIS and COFINS ended on 31/12/2026 (EC 132/2023, art. 126): the month's file is still made, every rate
// the book works out itself is 0 and no base is derived from one.
#include "core/registros_apuracao.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_contribuicoes_filiais.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"
#include "taxrules/retencao_fonte.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/limpeza_teste.h"
#include "tests/support/regime_contribuicoes_teste.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_contribuicoes_apoio.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Matriz = QStringLiteral("12345678000195");
const QString Filial = QStringLiteral("12345678000276");
const QDate Fim(2046, 3, 31);

void Executa(const QString& sql) {
    ExecutaTeste(sql);
}

// An item's PIS/COFINS as the item editor leaves them.
void PisCofinsItem(int not_id, const QString& matId, const QString& cst, double base, double aliqPis,
                   double pis, double aliqCofins, double cofins) {
    Executa(QStringLiteral(
                "update itemns set pis_cst='%1',cof_cst='%1',pis_bc=%2,pis_aliq=%3,pis_valor=%4,cof_bc=%2,"
                "cof_aliq=%5,cof_valor=%6 where not_id=%7 and mat_id='%8'")
                .arg(cst)
                .arg(base)
                .arg(aliqPis)
                .arg(pis)
                .arg(aliqCofins)
                .arg(cofins)
                .arg(not_id)
                .arg(matId));
}

void Servico(int id, const QString& oper, int parte, const QString& numero, double valor, const QString& cst,
             const QString& ti) {
    const double pis = cst == u"98" ? 0 : valor * 0.0165, cofins = cst == u"98" ? 0 : valor * 0.076;
    Executa(QStringLiteral(
                "insert into sped_a100(spe_id,spe_ind_oper,spe_ind_emit,spe_cod_part,spe_cod_sit,spe_ser,"
                "spe_sub,spe_doc_num,spe_chv_nfse,spe_dt_doc,spe_dt_exe_serv,spe_vl_doc,spe_ind_pgto,"
                "spe_vl_desc,spe_vl_bc_pis,spe_vl_pis,spe_vl_bc_cofins,spe_vl_cofins,spe_vl_pis_ret,"
                "spe_vl_cofins_ret,spe_vl_iss,spe_servico_ti) values(%1,'%2','%3',%4,'00','1','','%5',"
                "'CHV%5','2046-03-10','2046-03-09',%6,'1',0,%6,%7,%6,%8,0,0,%9,'%10')")
                .arg(id)
                .arg(oper, oper == u"1" ? QStringLiteral("0") : QStringLiteral("1"))
                .arg(parte)
                .arg(numero)
                .arg(valor)
                .arg(pis)
                .arg(cofins)
                .arg(valor * 0.05)
                .arg(ti));
    Executa(QStringLiteral(
                "insert into sped_a170(spe_a170_id,spe_id,spe_num_item,spe_cod_item,spe_descr_compl,"
                "spe_vl_item,spe_vl_desc,spe_nat_bc_cred,spe_ind_orig_cred,spe_cst_pis,spe_vl_bc_pis,"
                "spe_aliq_pis,spe_vl_pis,spe_cst_cofins,spe_vl_bc_cofins,spe_aliq_cofins,spe_vl_cofins,"
                "spe_cod_cta,spe_cod_ccus) values(%1,%1,1,'SERV46','MANUTENCAO | MENSAL',%2,0,%3,%4,'%5',"
                "%2,1.65,%6,'%5',%2,7.6,%7,'','')")
                .arg(id)
                .arg(valor)
                .arg(oper == u"0" ? QStringLiteral("'03'") : QStringLiteral("null"))
                .arg(oper == u"0" ? QStringLiteral("'0'") : QStringLiteral("null"))
                .arg(cst)
                .arg(pis)
                .arg(cofins));
}

void Aluguel(int id, double valor) {
    Executa(QStringLiteral(
                "insert into sped_f100(spe_id,spe_ind_oper,spe_cod_part,spe_cod_item,spe_dt_oper,spe_vl_oper,"
                "spe_cst_pis,spe_vl_bc_pis,spe_aliq_pis,spe_vl_pis,spe_cst_cofins,spe_vl_bc_cofins,"
                "spe_aliq_cofins,spe_vl_cofins,spe_nat_bc_cred,spe_ind_orig_cred,spe_desc_doc_oper) "
                "values(%1,'0',4603003,'ALUGUEL','2046-03-31',%2,'56',%2,1.65,%3,'56',%2,7.6,%4,'04','0',"
                "'ALUGUEL MARCO')")
                .arg(id)
                .arg(valor)
                .arg(valor * 0.0165)
                .arg(valor * 0.076));
}

// What both runs share: participants, products, services and accounts.
void Cadastros() {
    InsereParticipante({4603001, QStringLiteral("Cliente Contrib"), QStringLiteral("J"),
                        QStringLiteral("11222333000181"), QStringLiteral("ISENTO")});
    InsereParticipante({4603002, QStringLiteral("Fornecedor Contrib"), QStringLiteral("J"),
                        QStringLiteral("11444777000161"), QStringLiteral("ISENTO")});
    InsereParticipante({4603003, QStringLiteral("Locador Contrib"), QStringLiteral("J"),
                        QStringLiteral("60701190000104"), QStringLiteral("ISENTO")});
    InsereParticipante({4603004, QStringLiteral("Transportadora Contrib"), QStringLiteral("J"),
                        QStringLiteral("33000167000101"), QStringLiteral("ISENTO")});
    Executa(
        QStringLiteral("update or insert into unidade_m(un_id,un_nome) values('PC','PECA') matching(un_id)"));
    InsereMaterialSped(4603001, QStringLiteral("M4601"), QStringLiteral("Computador"), QStringLiteral("PC"),
                       QStringLiteral("84714900"), QStringLiteral("0"));
    InsereMaterialSped(4603002, QStringLiteral("M4602"), QStringLiteral("Monitor"), QStringLiteral("PC"),
                       QStringLiteral("85285200"), QStringLiteral("0"));
    InsereMaterialSped(4603003, QStringLiteral("M4603"), QStringLiteral("Teclado"), QStringLiteral("PC"),
                       QStringLiteral("84716052"), QStringLiteral("0"));
    InsereServicoSped(QStringLiteral("SERV46"), QStringLiteral("MANUTENCAO"));
    InsereNatureza(4631, QStringLiteral("VENDA DE MERCADORIA"));
    InsereNatureza(4632, QStringLiteral("COMPRA PARA REVENDA"));
    ContasContribuicoesTeste({5102, 6102, 1102, 7101, 1202, 3102});
    Executa(QStringLiteral("delete from sped_0140"));
    Executa(QStringLiteral(
        "insert into sped_0140(spe_id,cod_est,nome,cnpj,uf,ie,cod_mun,im,suframa) values(1,'MATRIZ',"
        "'Empresa Efd Ltda','12345678000195','SP','111222333444',3599901,'998','')"));
    Executa(QStringLiteral(
        "insert into sped_0140(spe_id,cod_est,nome,cnpj,uf,ie,cod_mun,im,suframa) values(2,"
        "'FILIAL 02','Empresa Efd Filial','12345678000276','SP','111222333555',3599901,'','')"));
}

// The branch's own month: one sale, rent and an IT service.
void MesDaFilial() {
    InsereNotaEfd({.id = 460311,
                   .data = QDate(2046, 3, 20),
                   .pId = 4603001,
                   .numero = 311,
                   .vtotal = 250,
                   .vp = 250,
                   .bcIcms = 250,
                   .vIcms = 45,
                   .vpis = 4.13,
                   .vcofins = 19,
                   .extra = QStringLiteral("nat_op_id=4631")});
    InsereItemEfd(
        460311,
        {.matId = QStringLiteral("M4602"), .quant = 1, .prven = 250, .bcIcms = 250, .aliq = 18, .vIcms = 45});
    PisCofinsItem(460311, QStringLiteral("M4602"), QStringLiteral("01"), 250, 1.65, 4.13, 7.6, 19);
    Aluguel(460311, 1000);
    Servico(460311, QStringLiteral("1"), 4603001, QStringLiteral("8001"), 500, QStringLiteral("01"),
            QStringLiteral("S"));
}

void ApagaMesDaFilial() {
    Executa(QStringLiteral("delete from itemns where not_id=460311"));
    Executa(QStringLiteral("delete from notas_rec_isenta where not_id=460311"));
    Executa(QStringLiteral("delete from notas where not_id=460311"));
    Executa(QStringLiteral("delete from sped_f100 where spe_id=460311"));
    Executa(QStringLiteral("delete from sped_a100 where spe_id=460311"));
}

void DocumentosDaMatriz() {
    const QDate dia(2046, 3, 12);
    // A sale whose computer is partly exempt (4 of 10) and a monitor at the basic rates.
    InsereNotaEfd({.id = 460301,
                   .data = dia,
                   .pId = 4603001,
                   .numero = 301,
                   .vtotal = 1500,
                   .vp = 1500,
                   .bcIcms = 1500,
                   .vIcms = 270,
                   .vpis = 18.15,
                   .vcofins = 83.6,
                   .extra = QStringLiteral("nat_op_id=4631,not_ic='PEDIDO 123',not_chave_nfe="
                                           "'35460312345678000195550010000003011000003010'")});
    // The monitor is stored first but numbered after the computer: the lines follow the numbers.
    InsereItemEfd(
        460301,
        {.matId = QStringLiteral("M4602"), .quant = 2, .prven = 250, .bcIcms = 500, .aliq = 18, .vIcms = 90});
    InsereItemEfd(460301, {.matId = QStringLiteral("M4601"),
                           .quant = 10,
                           .prven = 100,
                           .bcIcms = 1000,
                           .aliq = 18,
                           .vIcms = 180});
    const auto numero = [](const char* produto) {
        return ValorTeste(QStringLiteral("select itn_id from itemns where not_id=460301 and mat_id='%1'")
                              .arg(QLatin1String(produto)))
            .toInt();
    };
    const int monitor = numero("M4602"), computador = numero("M4601");
    Executa(QStringLiteral("update itemns set itn_id=-1 where itn_id=%1").arg(monitor));
    Executa(QStringLiteral("update itemns set itn_id=%1 where itn_id=%2").arg(monitor).arg(computador));
    Executa(QStringLiteral("update itemns set itn_id=%1 where itn_id=-1").arg(computador));
    PisCofinsItem(460301, QStringLiteral("M4601"), QStringLiteral("01"), 600, 1.65, 9.9, 7.6, 45.6);
    PisCofinsItem(460301, QStringLiteral("M4602"), QStringLiteral("01"), 500, 1.65, 8.25, 7.6, 38);
    Executa(QStringLiteral("update itemns set itn_ipc_quant=4 where not_id=460301 and mat_id='M4601'"));
    // An interstate sale.
    InsereNotaEfd({.id = 460302,
                   .data = dia,
                   .uf = QStringLiteral("RJ"),
                   .cfop = 6102,
                   .pId = 4603001,
                   .numero = 302,
                   .vtotal = 100,
                   .vp = 100,
                   .bcIcms = 100,
                   .vIcms = 12,
                   .vpis = 1.65,
                   .vcofins = 7.6,
                   .extra = QStringLiteral("nat_op_id=4631")});
    InsereItemEfd(460302, {.matId = QStringLiteral("M4603"),
                           .cfop = 6102,
                           .quant = 5,
                           .prven = 20,
                           .bcIcms = 100,
                           .aliq = 12,
                           .vIcms = 12});
    PisCofinsItem(460302, QStringLiteral("M4603"), QStringLiteral("01"), 100, 1.65, 1.65, 7.6, 7.6);
    // A purchase whose rates are above the book's ceilings.
    InsereNotaEfd({.id = 460303,
                   .data = dia,
                   .es = QStringLiteral("E"),
                   .lanEmi = QStringLiteral("L"),
                   .cfop = 1102,
                   .pId = 4603002,
                   .numero = 77001,
                   .vtotal = 240,
                   .vp = 240,
                   .bcIcms = 240,
                   .vIcms = 28.8,
                   .vpis = 6,
                   .vcofins = 20.64,
                   .extra = QStringLiteral("nat_op_id=4632,not_dh_emi='2046-03-11 08:00:00',not_chave_nfe="
                                           "'35460311444777000161550010000770011000770010'")});
    InsereItemEfd(460303, {.matId = QStringLiteral("M4601"),
                           .cfop = 1102,
                           .quant = 3,
                           .prven = 80,
                           .bcIcms = 240,
                           .aliq = 12,
                           .vIcms = 28.8});
    PisCofinsItem(460303, QStringLiteral("M4601"), QStringLiteral("50"), 240, 2.5, 6, 8.6, 20.64);
    // An export.
    InsereNotaEfd({.id = 460304,
                   .data = dia,
                   .cfop = 7101,
                   .pId = 4603001,
                   .numero = 304,
                   .vtotal = 300,
                   .vp = 300,
                   .extra = QStringLiteral("nat_op_id=4631")});
    InsereItemEfd(460304, {.matId = QStringLiteral("M4602"),
                           .cfop = 7101,
                           .cst = QStringLiteral("041"),
                           .quant = 1,
                           .prven = 300});
    PisCofinsItem(460304, QStringLiteral("M4602"), QStringLiteral("08"), 0, 0, 0, 0, 0);
    // A sale returned by the customer.
    InsereNotaEfd({.id = 460305,
                   .data = dia,
                   .es = QStringLiteral("E"),
                   .cfop = 1202,
                   .pId = 4603001,
                   .numero = 305,
                   .vtotal = 20,
                   .vp = 20,
                   .bcIcms = 20,
                   .vIcms = 3.6,
                   .vpis = 0.33,
                   .vcofins = 1.52,
                   .extra = QStringLiteral("nat_op_id=4632")});
    InsereItemEfd(460305, {.matId = QStringLiteral("M4603"),
                           .cfop = 1202,
                           .quant = 1,
                           .prven = 20,
                           .bcIcms = 20,
                           .aliq = 18,
                           .vIcms = 3.6});
    PisCofinsItem(460305, QStringLiteral("M4603"), QStringLiteral("50"), 20, 1.65, 0.33, 7.6, 1.52);
    // A cancelled sale of the company.
    InsereNotaEfd({.id = 460306,
                   .data = dia,
                   .pId = 4603001,
                   .numero = 306,
                   .vtotal = 100,
                   .vp = 100,
                   .extra = QStringLiteral("not_dh_c='2046-03-12 11:00:00',not_chave_nfe="
                                           "'35460312345678000195550010000003061000003060'")});
    InsereItemEfd(460306, {.matId = QStringLiteral("M4601"), .quant = 1, .prven = 100});
    // A sale the authority denied, and one whose number was voided before it was sent.
    for (const auto& [id, extra] :
         {std::pair(460381, "not_status_xml=8,not_chave_nfe='35460312345678000195550010000003811000003810'"),
          std::pair(460382, "not_status_xml=9")}) {
        InsereNotaEfd({.id = id,
                       .data = dia,
                       .pId = 4603001,
                       .numero = id - 460000,
                       .vtotal = 100,
                       .vp = 100,
                       .extra = QLatin1String(extra)});
        InsereItemEfd(id, {.matId = QStringLiteral("M4601"), .quant = 1, .prven = 100});
    }
    // The electricity bill.
    InsereNotaEfd({.id = 460307,
                   .data = dia,
                   .es = QStringLiteral("E"),
                   .lanEmi = QStringLiteral("L"),
                   .modelo = QStringLiteral("06"),
                   .cfop = 1252,
                   .pId = 4603002,
                   .numero = 88001,
                   .vtotal = 1000,
                   .vp = 1000});
    // A consumer note.
    InsereNotaEfd({.id = 460308,
                   .data = dia,
                   .modelo = QStringLiteral("65"),
                   .numero = 308,
                   .vtotal = 40,
                   .vp = 40,
                   .bcIcms = 40,
                   .vIcms = 7.2,
                   .vpis = 0.66,
                   .vcofins = 3.04,
                   .extra = QStringLiteral("nat_op_id=4631,not_chave_nfe="
                                           "'35460312345678000195650010000003081000003080'")});
    InsereItemEfd(
        460308,
        {.matId = QStringLiteral("M4603"), .quant = 2, .prven = 20, .bcIcms = 40, .aliq = 18, .vIcms = 7.2});
    PisCofinsItem(460308, QStringLiteral("M4603"), QStringLiteral("01"), 40, 1.65, 0.66, 7.6, 3.04);

    // An import with its declaration: C120 carries the items' capped contributions.
    InsereNotaEfd({.id = 460309,
                   .data = dia,
                   .es = QStringLiteral("E"),
                   .uf = QStringLiteral("EX"),
                   .cfop = 3102,
                   .pId = 4603002,
                   .numero = 309,
                   .vtotal = 100,
                   .vp = 100,
                   .bcIcms = 100,
                   .vIcms = 18,
                   .vpis = 2.5,
                   .vcofins = 9.65,
                   .extra = QStringLiteral("nat_op_id=4632,not_di='46/0001234-5',not_chave_nfe="
                                           "'35460312345678000195550010000003091000003090'")});
    InsereItemEfd(460309, {.matId = QStringLiteral("M4602"),
                           .cfop = 3102,
                           .quant = 1,
                           .prven = 100,
                           .bcIcms = 100,
                           .aliq = 18,
                           .vIcms = 18});
    PisCofinsItem(460309, QStringLiteral("M4602"), QStringLiteral("50"), 100, 2.5, 2.5, 9.65, 9.65);
    // its item from an addition under the drawback act 20240001234
    ExecutaTeste("insert into di(di_id,di_numero,di_data)values(460309,'46/0001234-5','2046-03-01')");
    ExecutaTeste(
        "insert into di_adicao(ad_id,di_id,ad_numero,ad_drawback)values(460309,460309,1,'20240001234')");
    ExecutaTeste("insert into di_item(dii_id,ad_id)values(460309,460309)");
    ExecutaTeste("update itemns set dii_id=460309 where not_id=460309");

    Servico(460301, QStringLiteral("1"), 4603001, QStringLiteral("9001"), 2000, QStringLiteral("01"),
            QStringLiteral("S"));
    Servico(460302, QStringLiteral("0"), 4603002, QStringLiteral("77"), 500, QStringLiteral("56"),
            QStringLiteral("N"));
    Executa(QStringLiteral(
        "insert into ctc(ctc_id,p_id,ctc_modelo,ctc_serie,ctc_numero,ctc_chave,ctc_data_emi,ctc_data,"
        "ctc_vt,ctc_cif_fob,ctc_bc_icms,ctc_v_icms,ctc_outras) values(460301,4603004,'57','1',555,"
        "'35460333000167000101570010000005551000005550','2046-03-04','2046-03-05',1000,'1',1000,"
        "120,0)"));
    Aluguel(460301, 3000);

    // The fiscal printer's day: a taxed and an exempt product, and a cancelled coupon.
    Executa(QStringLiteral(
        "update or insert into ecf_equip(num_equip,num_ns,modelo) values(4603,'BE0123','ECF-IF') "
        "matching(num_equip)"));
    Executa(
        QStringLiteral("insert into ecf_red_z(erz_id,erz_dt_doc,erz_cro,erz_crz,erz_num_coo_fin,erz_gt_fin,"
                       "erz_vl_brt,num_equip) values(460301,'2046-03-15',1,50,1200,100000,70,4603)"));
    Executa(
        QStringLiteral("insert into ecf(cf_id,num_equip,cf_dh) values(460301,4603,'2046-03-15 10:00:00')"));
    Executa(QStringLiteral("insert into ecf(cf_id,num_equip,cf_dh,cf_cancelado) values(460302,4603,"
                           "'2046-03-15 11:00:00','S')"));
    Executa(QStringLiteral(
        "insert into item_ecf(icf_id,cf_id,mat_id,icf_quant,icf_valor,icf_cst_pis_cof,icf_bc_pis_cof,"
        "icf_pis,icf_cof) values(460301,460301,'M4603',2,20,'01',40,0.66,3.04)"));
    Executa(QStringLiteral(
        "insert into item_ecf(icf_id,cf_id,mat_id,icf_quant,icf_valor,icf_cst_pis_cof,icf_bc_pis_cof,"
        "icf_pis,icf_cof,icf_ipc_quant) values(460302,460301,'M4602',1,30,'06',0,0,0,1)"));
    Executa(QStringLiteral(
        "insert into item_ecf(icf_id,cf_id,mat_id,icf_quant,icf_valor,icf_cst_pis_cof,icf_bc_pis_cof,"
        "icf_pis,icf_cof) values(460303,460302,'M4603',9,20,'01',180,2.97,13.68)"));
    Executa(QStringLiteral(
        "insert into ecf_rec_isenta(eri_id,cf_id,eri_natureza,eri_valor) values(460301,460301,401,30)"));
}

// The month's documents, once, and its apportionment, which closes it, with one credit of each
// contribution: laid out again for each test, since every month is open again after one.
void MesDaMatriz() {
    static bool feito = false;
    if (!feito) DocumentosDaMatriz();
    feito = true;
    if (ValorTeste(QStringLiteral("select count(*) from apuracao where apu_mes=3 and apu_ano=2046")).toInt() >
        0)
        return;
    InsereApuracaoEfd(3, 2046);
    const int apu =
        ValorTeste(QStringLiteral("select max(apu_id) from apuracao where apu_mes=3 and apu_ano=2046"))
            .toInt();
    for (const bool cofins : {false, true})
        APURACAO_SPED_Insert(cofins, apu, QStringLiteral("01/2046"), QStringLiteral("01"), QString(),
                             QStringLiteral("101"), Moeda(100), Moeda(), Moeda(100), Moeda(), Moeda(),
                             Moeda(), Moeda(100), Moeda(40), Moeda(), Moeda(), Moeda(), Moeda(), Moeda(60));
}

class MesContribuicoes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PreparaBancoLivros();
        PreparaEmpresaEfd();
        Cadastros();
    }
    static void TearDownTestSuite() {
        CNPJEmpresa = Matriz;
        RemoveApuracoesEfd();
        Executa(QStringLiteral("delete from sped_0140"));
        ApagaPastaTeste(plataforma::MapeiaCaminho(PastaArquivosFiliais));
    }
    void SetUp() override {
        Roteiro().Limpa();
        DataHoraServidor = QDateTime(QDate(2046, 4, 10), QTime(9, 0));
        antigoDialogo_ = EscolheArquivoSpedFiscal();
        EscolheArquivoSpedFiscal() = [this](const QString& proposto) { return pasta_.filePath(proposto); };
        EtapasFormSpedContribuicoes() = EtapasPadraoSpedContribuicoes();
    }
    void TearDown() override {
        EscolheArquivoSpedFiscal() = antigoDialogo_;
        CNPJEmpresa = Matriz;
        EXPECT_FALSE(Roteiro().Pendentes());
    }

    // Job "9" for March 2046 (no payroll-relief question: the CPRB is filed in the EFD-Reinf from 2025),
    // ending with `fim`; the lines of the file written.
    QStringList Gera(const QString& fim = QStringLiteral("Arquivo gerado.")) {
        Roteiro().EsperaMensagem(fim);
        TfrmAF form;
        form.op = QStringLiteral("9");
        form.FormActivate();
        form.updA->setPosition(2046);
        form.updM->setPosition(3);
        form.cmdOkClick();
        return LeArquivoSped(pasta_.filePath(
            NomeArquivoSpedContribuicoes(CNPJEmpresa, QStringLiteral("2046"), QStringLiteral("3"))));
    }

    // The branch's file, made by its own run and left where the head office looks for it.
    QStringList GeraFilial() {
        CNPJEmpresa = Filial;
        MesDaFilial();
        const QStringList linhas = Gera();
        ApagaMesDaFilial();
        CNPJEmpresa = Matriz;
        const QString pasta = plataforma::MapeiaCaminho(PastaArquivosFiliais);
        QDir().mkpath(pasta);
        const QString nome =
            NomeArquivoSpedContribuicoes(Filial, QStringLiteral("2046"), QStringLiteral("3"));
        QFile::remove(QDir(pasta).filePath(nome));
        QFile::copy(pasta_.filePath(nome), QDir(pasta).filePath(nome));
        return linhas;
    }

    static void ConfereArquivo(const QStringList& linhas) {
        ASSERT_FALSE(linhas.isEmpty());
        ConfereLeiauteContribuicoes(linhas, Fim);
        ConfereContagensContribuicoes(linhas);
        ConfereApuracaoM(linhas);
    }

    QTemporaryDir pasta_;

private:
    std::function<QString(const QString&)> antigoDialogo_;
};

QSet<QString> Registros(const QStringList& linhas) {
    QSet<QString> r;
    for (const QString& l : linhas)
        r << RegistroSped(l);
    return r;
}

TEST_F(MesContribuicoes, MatrizComFilialTodosOsRegistrosNoLeiauteEContagens) {
    const QStringList filial = GeraFilial();
    ConfereArquivo(filial);
    EXPECT_EQ(LinhasDoRegistro(filial, QStringLiteral("0140")).value(0).section(u'|', 4, 4), Filial);
    // March 2046: no block P nor 0145 (Nota Técnica EFD-Contribuições 009/2024: the CPRB of the facts from
    // 01/01/2025 is filed in the EFD-Reinf only; the contribution itself ended with 2027, Lei 14.973/2024).
    EXPECT_EQ(LinhasDoRegistro(filial, QStringLiteral("P001")), QStringList());
    EXPECT_EQ(LinhasDoRegistro(filial, QStringLiteral("P100")), QStringList());
    EXPECT_EQ(LinhasDoRegistro(filial, QStringLiteral("0145")), QStringList());

    MesDaMatriz();
    const QStringList linhas = Gera();
    // March is closed by its ICMS return, and its run still works out the partly exempt sale's revenue.
    EXPECT_GT(ValorTeste(QStringLiteral("select count(*) from notas_rec_isenta where not_id=460301")).toInt(),
              0);
    ConfereArquivo(linhas);

    const QSet<QString> esperados = {"0000", "0001", "0100", "0110", "0111", "0140", "0150", "0190", "0200",
                                     "0400", "0450", "0500", "0990", "A001", "A010", "A100", "A170", "A990",
                                     "C001", "C010", "C100", "C110", "C120", "C170", "C175", "C400", "C405",
                                     "C481", "C485", "C500", "C501", "C505", "C990", "D001", "D010", "D100",
                                     "D101", "D105", "D990", "F001", "F010", "F100", "F990", "I001", "I990",
                                     "M001", "M100", "M200", "M400", "M410", "M600", "M800", "M810", "M990",
                                     "1001", "1100", "1500", "1990", "9001", "9900", "9990", "9999"};
    EXPECT_EQ(Registros(linhas) - esperados, QSet<QString>());
    EXPECT_EQ(esperados - Registros(linhas), QSet<QString>());
    // The energy bill's credit at the non-cumulative regime's rates of its date: none in 2046 (they were
    // 1,65 and 7,6 of no date).
    for (const auto& [registro, aliquota] : {std::pair{"C501", "0"}, std::pair{"C505", "0"}})
        for (const QString& l : LinhasDoRegistro(linhas, QString::fromLatin1(registro)))
            EXPECT_EQ(CampoSped(l, 6), QLatin1String(aliquota)) << qPrintable(l);

    // The partly exempt computer: the exempt 4 and the taxed 6 on items 1 and 2, the monitor on 3.
    const QStringList c170 = LinhasDoRegistro(linhas, QStringLiteral("C170"));
    ASSERT_GE(c170.size(), 3);
    EXPECT_EQ(c170[0].section(u'|', 2, 7), QStringLiteral("1|M4601|DESCR M4601|4|PC|400"));
    EXPECT_EQ(CampoSped(c170[0], 25), QStringLiteral("06"));
    EXPECT_EQ(c170[1].section(u'|', 2, 7), QStringLiteral("2|M4601|DESCR M4601|6|PC|600"));
    EXPECT_EQ(CampoSped(c170[1], 25), QStringLiteral("01"));
    EXPECT_EQ(CampoSped(c170[2], 2), QStringLiteral("3"));
    // The purchase's stored rates, 2,5 and the old 8,6, are cut at the ceiling of its date: in 2046 no
    // contribution is in force, so nothing is credited (the ceiling of each date is
    // BlocosContribuicoes.ImportacaoLimitadaAsAliquotasDaData's). They went out as 2,5 and 7,6. Stored 50,
    // its credit takes the CST of the month's revenue: taxed, exempt and exported, 56 (it kept 50).
    const QString compra =
        LinhasDoRegistro(c170, QStringLiteral("C170")).filter(QStringLiteral("|1102|")).value(0);
    EXPECT_EQ(compra.section(u'|', 25, 37), QStringLiteral("56|240|0|||0|56|240|0|||0|3.01.27"));
    // The cancelled note is the short C100, the electricity bill is C500 with the 2020 key field. The
    // denied note and the voided number are short C100s too, the voided one without its key (Guia Prático
    // EFD-Contribuições, C100: COD_SIT 04 and 05, as the EFD ICMS/IPI states them); they were left out.
    EXPECT_TRUE(linhas.contains(
        QStringLiteral("|C100|1|0||55|02|001|306|35460312345678000195550010000003061000003060|"
                       "||||||||||||||||||||")));
    EXPECT_TRUE(linhas.contains(
        QStringLiteral("|C100|1|0||55|04|001|381|35460312345678000195550010000003811000003810|"
                       "||||||||||||||||||||")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|C100|1|0||55|05|001|382||||||||||||||||||||||")));
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("C500")).value(0),
              QStringLiteral("|C500|4603002|06|00|U||88001|12032046|12032046|1000|0||0|0||"));
    // The cancelled coupon stays out of the Z reduction's groups; the day's rate is none (the stored value
    // is the coupon's own). Its zero-rated sale is CST 06, as M400/M410 list it (it went out as 49).
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("C481")),
              QStringList({QStringLiteral("|C481|01|40|40|000,0000|||0,66|M4603|3.01.27|"),
                           QStringLiteral("|C481|06|30|0|000,0000|||0|M4602|3.01.27|")}));
    // The import's rates cut at the ceiling of 2046 (above); its declaration is a DI, code 0; NUM_ACDRAW the
    // drawback act of its addition, as the NF-e's nDraw (Guia Prático EFD-Contribuições, C120 field 06).
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("C120")).value(0),
              QStringLiteral("|C120|0|4600012345|0|0|20240001234|"));
    ExecutaTeste("delete from di where di_id=460309");
    // The transport document is written with its credit defaults, on its value less its ICMS (the whole
    // value once), at the rates of its date: none. Its month is closed: they are read, not stored (they
    // were stored, after the month had closed).
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("D101")).value(0),
              QStringLiteral("|D101|2|1000|56|01|880|0|0|3.01.27|"));
    EXPECT_TRUE(ValorTeste(QStringLiteral("select cst_pis from ctc where ctc_id=460301")).isNull());

    // The branch under its own establishment lines, its rent and its sale among the head office's.
    for (const QString& estabelecimento :
         {QStringLiteral("|A010|") + Filial + u'|', QStringLiteral("|C010|") + Filial + QStringLiteral("|2|"),
          QStringLiteral("|D010|") + Filial + u'|', QStringLiteral("|F010|") + Filial + u'|'})
        EXPECT_TRUE(linhas.contains(estabelecimento)) << estabelecimento.toStdString();
    EXPECT_TRUE(
        linhas.contains(QStringLiteral("|0140|FILIAL 02|Empresa Efd Filial|12345678000276|SP|111222333555|"
                                       "3599901|||")));
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("F100")).size(), 2);
    EXPECT_TRUE(linhas.contains(LinhasDoRegistro(filial, QStringLiteral("C100")).value(0)));
    // No block P in 2046 (above).
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("P001")), QStringList());
    // Exempt revenue of the coupon (401) and the export (401 under CST 08).
    // Each M400 with the total of its M410s: the coupon's 30 and the computer's exempt 400 under 06, the
    // export's 300 under 08 (M400 went out with VL_TOT_REC empty).
    QStringList m400;
    for (const QString& l : linhas)
        if (l.startsWith(QLatin1String("|M400|")) || l.startsWith(QLatin1String("|M410|"))) m400 << l;
    EXPECT_EQ(m400, QStringList({"|M400|06|430|||", "|M410|401|30|||", "|M410|999|400|||", "|M400|08|300|||",
                                 "|M410|401|300|||"}));
    // Block 1 copies the month's credit controls.
    EXPECT_TRUE(linhas.contains(QStringLiteral("|1100|012046|01||101|100|0|100|0|0|0|100|40|0|0|0|0|60|")));
}

// The company under the cumulative regime withholds at source: F600, M200/M600 and 1300/1700 agree.
TEST_F(MesContribuicoes, CumulativaComRetencoesNaFonte) {
    MesDaMatriz();
    const RegimeContribuicoesTeste cumulativa(true);
    Executa(
        QStringLiteral("update sped_a100 set spe_vl_pis_ret=6.5,spe_vl_cofins_ret=30 where spe_id=460301"));
    Executa(QStringLiteral("update notas set not_retencao_pis_cof='S' where not_id=460302"));
    // the customer, a private company, withholds under Lei 10.833/2003 art. 30
    Executa(QStringLiteral("update cliente set p_nat_ret='03' where p_id=4603001"));
    const QString regime = ValorTeste(QStringLiteral("select real_presumido from config")).toString();
    Executa(QStringLiteral("update config set real_presumido='P'"));
    const QStringList linhas = Gera();
    Executa(QStringLiteral("update config set real_presumido=%1").arg(TextoSQL(regime)));
    Executa(QStringLiteral("update cliente set p_nat_ret=null where p_id=4603001"));
    ConfereArquivo(linhas);
    // The note without a recipient row has no source CNPJ: left out of F600 and named in the warnings. The
    // base is the COFINS withheld at the month's rate: none in 2046, so no base (no division by 0).
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("F600")),
              QStringList({QStringLiteral("|F600|03|31032046|0|36,5||1|11222333000181|6,5|30|0|")}));
    EXPECT_TRUE(PaginaDeAvisosContem(
        QStringLiteral("Nota 302 (ID 460302) com retenção de PIS/COFINS sem o CNPJ do destinatário")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|1300|03|032046|6,5|6,5|0|0|0|")));
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("I001")), QStringList({QStringLiteral("|I001|1|")}));
    for (const char* registro : {"M210", "M220", "M610", "M620", "1300", "1700"})
        EXPECT_EQ(LinhasDoRegistro(linhas, QLatin1String(registro)).size(), 1) << registro;
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("M210")).value(0),
              QStringLiteral("|M210|51||||||0|||||||||"));
    // The coupons' lines state the regime's rates of their day too, as M210/M610 do (they stated 1,65 and
    // 7,6): none in 2046.
    ASSERT_FALSE(LinhasDoRegistro(linhas, QStringLiteral("C481")).isEmpty());
    EXPECT_EQ(CampoSped(LinhasDoRegistro(linhas, QStringLiteral("C481")).value(0), 5),
              QStringLiteral("000,0000"));
    EXPECT_EQ(CampoSped(LinhasDoRegistro(linhas, QStringLiteral("C485")).value(0), 5),
              QStringLiteral("000,0000"));
    Executa(QStringLiteral("update sped_a100 set spe_vl_pis_ret=0,spe_vl_cofins_ret=0 where spe_id=460301"));
    Executa(QStringLiteral("update notas set not_retencao_pis_cof=null where not_id=460302"));
}

// Who withheld, as the customer's registry states it, is what F600 field 02 states (Guia Prático da
// EFD-Contribuições, F600 field 02: 01 to 05 and 99 in any regime) and what 1300/1700 field 02 state (from
// January 2014, 51 to 55 and 59 for revenue of the cumulative regime earned under the lucro real); a customer
// whose registry doesn't say is named and no file is written.
TEST_F(MesContribuicoes, NaturezaDaRetencaoPeloCadastroDoCliente) {
    struct Caso {
        const char* natureza; // CLIENTE.P_NAT_RET; empty: not stated
        const char* regime;   // CONFIG.REAL_PRESUMIDO, the company under the cumulative regime
        const char* f600;     // F600 field 02; empty: no file
        const char* controle; // 1300/1700 field 02
    } casos[] = {
        // Lei 9.430/1996 art. 64: a federal body; lucro presumido, cumulative revenue: the first set
        {"01", "P", "01", "01"},
        // Lei 10.833/2003 art. 30: a private company; the same
        {"03", "P", "03", "03"},
        // Lei 10.833/2003 art. 30 with the cumulative regime under the lucro real: 50 + 03 in 1300/1700
        {"03", "R", "03", "53"},
        // Lei 10.485/2002 art. 3º, a manufacturer of vehicles; cumulative under the lucro real: 55
        {"05", "R", "05", "55"},
        // any other withholder; cumulative under the lucro real: 59
        {"99", "R", "99", "59"},
        {"", "P", "", ""},
    };
    MesDaMatriz();
    const RegimeContribuicoesTeste cumulativa(true);
    const QString regime = ValorTeste(QStringLiteral("select real_presumido from config")).toString();
    Executa(
        QStringLiteral("update sped_a100 set spe_vl_pis_ret=6.5,spe_vl_cofins_ret=30 where spe_id=460301"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.natureza) + " " + c.regime);
        Executa(QStringLiteral("update cliente set p_nat_ret=%1 where p_id=4603001")
                    .arg(*c.natureza ? TextoSQL(QLatin1String(c.natureza)) : QStringLiteral("null")));
        Executa(QStringLiteral("update config set real_presumido='%1'").arg(QLatin1String(c.regime)));
        QFile::remove(pasta_.filePath(
            NomeArquivoSpedContribuicoes(CNPJEmpresa, QStringLiteral("2046"), QStringLiteral("3"))));
        if (!*c.f600) {
            EXPECT_EQ(Gera(MsgSemNaturezaRetencao(4603001, QStringLiteral("Cliente Contrib"))),
                      QStringList());
            EXPECT_FALSE(Roteiro().Pendentes());
            continue;
        }
        const QStringList linhas = Gera();
        ASSERT_EQ(LinhasDoRegistro(linhas, QStringLiteral("F600")).size(), 1);
        EXPECT_EQ(CampoSped(LinhasDoRegistro(linhas, QStringLiteral("F600")).value(0), 2),
                  QLatin1String(c.f600));
        for (const char* registro : {"1300", "1700"}) {
            ASSERT_EQ(LinhasDoRegistro(linhas, QLatin1String(registro)).size(), 1) << registro;
            EXPECT_EQ(CampoSped(LinhasDoRegistro(linhas, QLatin1String(registro)).value(0), 2),
                      QLatin1String(c.controle))
                << registro;
        }
    }
    Executa(QStringLiteral("update config set real_presumido=%1").arg(TextoSQL(regime)));
    Executa(QStringLiteral("update cliente set p_nat_ret=null where p_id=4603001"));
    Executa(QStringLiteral("update sped_a100 set spe_vl_pis_ret=0,spe_vl_cofins_ret=0 where spe_id=460301"));
}

// Texts typed or imported with a bar or a line break (company name, NFS-e key, rent description) and a
// unit the registry doesn't name: every line keeps its layout's field count and 0190 is described.
TEST_F(MesContribuicoes, TextosComBarraOuQuebraDeLinhaNaoDeslocamCampos) {
    MesDaMatriz();
    const QString quebra = QStringLiteral("'||ascii_char(13)||ascii_char(10)||'");
    const QString chave =
        ValorTeste(QStringLiteral("select spe_chv_nfse from sped_a100 where spe_id=460301")).toString();
    const QString nome = ValorTeste(QStringLiteral("select pro_nome from config")).toString();
    Executa(QStringLiteral("update config set pro_nome='Empresa | Efd") + quebra + QStringLiteral("Ltda'"));
    Executa(QStringLiteral("update unidade_m set un_nome=null where un_id='PC'"));
    Executa(QStringLiteral("update sped_a100 set spe_chv_nfse='CHV|46") + quebra +
            QStringLiteral("01' where spe_id=460301"));
    Executa(QStringLiteral("update sped_f100 set spe_desc_doc_oper='ALUGUEL | MARCO") + quebra +
            QStringLiteral("2046' where spe_id=460301"));
    const QStringList linhas = Gera();
    Executa(QStringLiteral("update config set pro_nome='%1'").arg(nome));
    Executa(QStringLiteral("update unidade_m set un_nome='PECA' where un_id='PC'"));
    Executa(QStringLiteral("update sped_a100 set spe_chv_nfse='%1' where spe_id=460301").arg(chave));
    Executa(QStringLiteral("update sped_f100 set spe_desc_doc_oper='ALUGUEL MARCO' where spe_id=460301"));

    ConfereLeiauteContribuicoes(linhas, Fim);
    ConfereContagensContribuicoes(linhas);
    EXPECT_EQ(CampoSped(LinhasDoRegistro(linhas, QStringLiteral("0000")).value(0), 9), CNPJEmpresa);
    for (const QString& l : LinhasDoRegistro(linhas, QStringLiteral("0190")))
        EXPECT_FALSE(CampoSped(l, 3).trimmed().isEmpty()) << l.toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("|0190|PC|PC|")));
    EXPECT_TRUE(PaginaDeAvisosContem(QStringLiteral(" -> PC")));
}

} // namespace

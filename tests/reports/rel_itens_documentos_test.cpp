// The transport and service document blocks of the items spreadsheet, written and read back, on a
// month of their own (November 2031).
#include "reports/rel_itens_documentos.h"

#include "core/planilha.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/planilha_lida.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DocumentosItens : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        ExecutaTeste("delete from ctc where ctc_id between 8160 and 8169");
        ExecutaTeste("delete from sped_a100 where spe_id between 8160 and 8169");
        ExecutaTeste("delete from cliente where p_id=8161");
        ExecutaTeste("insert into cliente(p_id,p_nome,p_ativo,p_uf)values(8161,'TRANSPORTADORA X','S','PR')");
        Ctc(8161, "2031-11-30 18:00:00", 12345678.9);
        Ctc(8162, "2031-12-01 00:00:00", 10); // next month
        // Rendered; taken without PIS (left out); taken with PIS; rendered but cancelled (left out).
        Servico(8161, "1", "00", 0, "2031-11-03");
        Servico(8162, "0", "00", 0, "2031-11-04");
        Servico(8163, "0", "00", 16.5, "2031-11-05");
        Servico(8164, "1", "02", 0, "2031-11-06");
    }
    static void Ctc(int id, const char* data, double vt) {
        ExecutaTeste(
            QStringLiteral("insert into ctc(ctc_id,p_id,ctc_serie,ctc_numero,ctc_data,ctc_cfop,ctc_vt,"
                           "ctc_bc_icms,ctc_v_icms,ctc_outras,ctc_cif_fob,cst_pis,vl_bc_pis,aliq_pis,"
                           "aliq_cofins,vl_pis,vl_cofins)values(%1,8161,'1',%1,'%2','1352',%3,%3,120.5,0,"
                           "'F','50',%3,1.65,7.6,20.25,93.27)")
                .arg(id)
                .arg(data)
                .arg(vt, 0, 'f', 2));
    }
    static void Servico(int id, const char* oper, const char* sit, double pis, const char* data) {
        ExecutaTeste(
            QStringLiteral("insert into sped_a100(spe_id,spe_ind_oper,spe_ind_emit,spe_cod_part,spe_cod_sit,"
                           "spe_ser,spe_doc_num,spe_chv_nfse,spe_dt_doc,spe_dt_exe_serv,spe_vl_doc,"
                           "spe_vl_bc_pis,spe_vl_pis,spe_vl_iss)values(%1,'%2','0',8161,'%3','A','55%1',"
                           "'CHAVE%1','%5','%5',1000,1000,%4,50)")
                .arg(id)
                .arg(oper, sit)
                .arg(pis)
                .arg(data));
    }
    static OpcoesRelItens Opcoes(bool ctc, bool servico) {
        OpcoesRelItens o;
        o.notas.d1 = QDate(2031, 11, 1);
        o.notas.d2 = QDate(2031, 11, 30);
        o.conhecimentos = ctc;
        o.servicos = servico;
        return o;
    }
    static PlanilhaLida Gera(const OpcoesRelItens& o, QTemporaryDir& pasta) {
        TPlanilha p(QStringLiteral("N"));
        p.Cabecario({"Id Nota"});
        BlocosDocumentosItens(o, p);
        return LePlanilha(p.Gerar(pasta.filePath(QStringLiteral("docs")), false));
    }
};

TEST_F(DocumentosItens, ConhecimentosEServicosDoPeriodo) {
    QTemporaryDir pasta;
    const PlanilhaLida l = Gera(Opcoes(true, true), pasta);
    EXPECT_EQ(l["A3"].valor, "Conhecimentos de Transportes - Período: 01/11/2031 a 30/11/2031  -  Unidade: "
                             "11.222.333/0001-81");
    EXPECT_EQ(l["H4"].valor, "Tanspotdora");
    EXPECT_TRUE(l["H4"].negrito);
    // The last day's document, whole to the cent.
    EXPECT_EQ(l["A5"].Numero(), 8161);
    EXPECT_EQ(l["B5"].valor, "CTC");
    EXPECT_EQ(l["C5"].valor, "11.222.333/0001-81");
    EXPECT_EQ(l["G5"].Numero(), 1352);
    EXPECT_EQ(l["H5"].valor, "TRANSPORTADORA X");
    EXPECT_EQ(l["I5"].valor, "PR");
    EXPECT_DOUBLE_EQ(l["J5"].Numero(), 12345678.9);
    EXPECT_DOUBLE_EQ(l["L5"].Numero(), 120.5);
    EXPECT_DOUBLE_EQ(l["M5"].Numero(), 0);
    EXPECT_EQ(l["O5"].valor, "F");
    EXPECT_DOUBLE_EQ(l["R5"].Numero(), 1.65);
    EXPECT_DOUBLE_EQ(l["U5"].Numero(), 93.27);
    EXPECT_FALSE(l.Tem("A6"));

    EXPECT_EQ(l["A7"].valor,
              "Prestação de serviços - Período: 01/11/2031 a 30/11/2031  -  Unidade: 11.222.333/0001-81");
    EXPECT_EQ(l["L8"].valor, "Data Execusão");
    EXPECT_EQ(l["A9"].Numero(), 8161);
    EXPECT_EQ(l["B9"].valor, "SERV");
    EXPECT_EQ(l["I9"].valor, "1-Prestação");
    EXPECT_EQ(l["J9"].valor, "0-Emissão Própria");
    EXPECT_EQ(l["K9"].valor, "CHAVE8161");
    EXPECT_DOUBLE_EQ(l["M9"].Numero(), 1000);
    EXPECT_DOUBLE_EQ(l["T9"].Numero(), 50);
    EXPECT_EQ(l["A10"].Numero(), 8163);
    EXPECT_EQ(l["I10"].valor, "0-Contratação");
    EXPECT_DOUBLE_EQ(l["O10"].Numero(), 16.5);
    EXPECT_FALSE(l.Tem("A11"));
}

TEST_F(DocumentosItens, PeriodoSemDocumentosESoOsBlocosMarcados) {
    QTemporaryDir pasta;
    OpcoesRelItens o = Opcoes(true, false);
    o.notas.d1 = o.notas.d2 = QDate(2031, 10, 1);
    const PlanilhaLida l = Gera(o, pasta);
    EXPECT_EQ(l["A3"].valor.left(28), "Conhecimentos de Transportes");
    EXPECT_EQ(l["A4"].valor, "ID");
    EXPECT_FALSE(l.Tem("A5"));
    EXPECT_FALSE(l.Tem("A6"));

    QTemporaryDir outra;
    const PlanilhaLida s = Gera(Opcoes(false, true), outra);
    EXPECT_EQ(s["A3"].valor.left(21), "Prestação de serviços");
}

} // namespace

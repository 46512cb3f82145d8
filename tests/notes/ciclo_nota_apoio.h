#pragma once
// The note cycle's fixture: a company in BA with its certificate, a local authority, a customer and two
// products in stock; quotes of notes 7989 to 7999 closed in the editor, confirmed and sent from the note
// screen, and the authorised XML read back against the schema.
#include "core/arquivostexto.h"
#include "core/consulta.h"
#include "core/documentos.h"
#include "core/formularios.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/transmissao.h"
#include "fiscaldocs/utilnfe.h"
#include "notes/confirma_nota.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_cce.h"
#include "notes/frmnotas_itens.h"
#include "notes/notas_estados.h"
#include "platform/caminhos.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/fiscaldocs/sefaz_local.h"
#include "tests/notes/estoque_nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QCheckBox>
#include <QLineEdit>

#include <memory>

inline const QString PerguntaTransmissao =
    QStringLiteral("Deseja transmitir agora esta nota fiscal eletrônica?");

class CicloNota : public BancoEstoqueNota {
protected:
    // The rows that point at this test's notes and persons, before the note fixture deletes them.
    static void Limpa() {
        for (const char* t : {"CONTA_PR", "NOTAS_CCE", "NOTAS_WS_LOG", "NOTAS_DEST", "PARCELANOTA"})
            ExecutaTeste(
                QStringLiteral("delete from %1 where not_id between 7989 and 7999").arg(QLatin1String(t)));
    }
    void SetUp() override {
        BancoTeste();
        Limpa();
        BancoEstoqueNota::SetUp();
        PreparaSessaoNFe();
        CNPJEmpresa = CnpjTeste;
        CriaCertificadoTeste(QStringLiteral("empresa"), CnpjTeste, QDateTime::currentDateTime().addDays(-1),
                             QDateTime::currentDateTime().addDays(365));
        GravaSenhaCertificado(QStringLiteral("empresa"), SenhaCertificadoTeste);
        SalvaTextoArquivo(ArquivoCertificadoEmpresa(), QStringLiteral("empresa"));
        sefaz_ = std::make_unique<SefazLocal>();
        intervaloAntes_ = IntervaloBuscaLoteMs;
        IntervaloBuscaLoteMs = 0;
        esperaAntes_ = EsperaAposEnvioMs;
        EsperaAposEnvioMs = 0;
        statusAntes_ = NotaS::StatusServicoNFe;
        NotaS::StatusServicoNFe = [](const QString&) { return QChar(u'N'); };
        financeiroAntes_ = UsaFinanceiro;
        UsaFinanceiro = u'S';
        DataVersao = QDate(2024, 3, 1);
        EmpresaEmitenteTeste();
        Pessoa(8095, "CLIENTE CICLO", "p_ativo,p_limite", "'S',100000");
        for (const char* mat : {"CIC1", "CIC2"}) {
            ExecutaTeste(
                QStringLiteral(
                    "update or insert into materiais(mat_pk,mat_id,mat_descricao,mat_ncm,mat_unid,"
                    "mat_origem,mat_cst_int,mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,"
                    "mat_bc_ex,mat_mva_int,mat_mva_fora,mat_prcom)values(gen_id(gen_materiais_mat_pk,1),"
                    "'%1','PRODUTO %1','8471.30.12','UN','0','00','00','41',1,1,1,0,0,10)"
                    "matching(mat_id)")
                    .arg(QLatin1String(mat)));
            DefineSaldo(1, QLatin1String(mat), 10);
        }
        ExecutaTeste("delete from ta_ibpt where ibp_codigo='84713012'");
        ExecutaTeste(
            "insert into ta_ibpt(ibp_id,ibp_codigo,ibp_nac_fed,ibp_imp_fed,ibp_estadual,ibp_vigencia_ini,"
            "ibp_vigencia_fim,ibp_fonte)values((select coalesce(max(ibp_id),0)+1 from ta_ibpt),'84713012',"
            "10,12,18,'2020-01-01','2099-12-31','IBPT')");
        RegistraFormulario(QStringLiteral("TfrmNotas_cce"), [] { return std::make_unique<TfrmNotas_cce>(); });
    }
    void TearDown() override {
        IntervaloBuscaLoteMs = intervaloAntes_;
        EsperaAposEnvioMs = esperaAntes_;
        NotaS::StatusServicoNFe = statusAntes_;
        UsaFinanceiro = financeiroAntes_;
        EncerraSessaoNFe();
        sefaz_.reset();
        EXPECT_FALSE(Roteiro().Pendentes()) << "respostas de diálogo não usadas";
        Limpa();
        BancoEstoqueNota::TearDown();
    }

    // A sale quote of 2 × CIC1 at 50 and 1 × CIC2 at 30 to the customer, ICMS 18 %, in `parcelas` equal
    // monthly instalments, open in this workstation's editor.
    static void Orcamento(int id, int parcelas = 1) {
        Nota(id,
             QStringLiteral("p_id=8095,est_id=1,not_vp=130,not_vtotal=130,not_bc_icms=130,not_v_icms=23.4,"
                            "nat_op_id=null,not_maquina=%1")
                 .arg(Aspas(MaquinaBloqueio(NomeComputador()))));
        ExecutaTeste(
            QStringLiteral("insert into NOTAS_DEST(NOT_ID,DEST_CNPJ_CPF,DEST_XNOME,DEST_XLGR,DEST_NRO,"
                           "DEST_XBAIRRO,DEST_XMUN,DEST_CEP,DEST_FONE,DEST_IE)values(%1,'11222333000181',"
                           "'CLIENTE CICLO','RUA DA PAZ','10','PITUBA','Salvador','41830000','7199998888',"
                           "'47615845')")
                .arg(id));
        for (const auto& [mat, quant, preco] :
             {std::tuple{"CIC1", 2.0, 50.0}, std::tuple{"CIC2", 1.0, 30.0}}) {
            const int itn = Item(id, {.quant = quant,
                                      .prven = preco,
                                      .bcIcms = quant * preco,
                                      .vicms = quant * preco * 0.18,
                                      .cst = "000",
                                      .icms = 18,
                                      .idx = 7,
                                      .mat = QLatin1String(mat)});
            ExecutaTeste(
                QStringLiteral("update itemns set mat_descricao='PRODUTO %1',pis_cst='08',cof_cst='08' "
                               "where itn_id=%2")
                    .arg(QLatin1String(mat))
                    .arg(itn));
        }
        for (int i = 1; i <= parcelas; ++i)
            ExecutaTeste(
                QStringLiteral("insert into parcelanota(pn_id,not_id,pn_dias,pn_percentual)values((select "
                               "coalesce(max(pn_id),0)+1 from parcelanota),%1,%2,%3)")
                    .arg(id)
                    .arg(30 * i)
                    .arg(100.0 / parcelas));
    }
    // The item editor closed on the quote as the user leaves it.
    static void FechaEditor(int id) {
        TfrmNotaS_Itens e;
        e.PreparaDaNota(id);
        e.AbreItens(id);
        e.edtNo->setText(QStringLiteral("VENDA DE MERCADORIA"));
        ASSERT_TRUE(e.FechaNota());
    }
    // Quote, closing, and the confirmation that ends sending the note until the authority authorises it,
    // in the answer to the send itself, as a batch of one note is answered.
    void Emite(TfrmNotaS& f, int id, int parcelas = 1) {
        Orcamento(id, parcelas);
        FechaEditor(id);
        sefaz().Responde("NFeAutorizacao4", RespostaSefaz::Sincrono(100, "Autorizado o uso da NF-e"));
        Roteiro().RespondeSN(true, PerguntaTransmissao);
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        f.ConfirmaNota(id, false);
        ASSERT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(Roteiro().FocoDaPergunta(PerguntaTransmissao), "Sim");
        ASSERT_EQ(Campo(id, "not_situacao"), "N");
        ASSERT_EQ(Campo(id, "not_status_xml"), "3");
        EXPECT_EQ(f.NotaSelecionada(), id);
    }
    // The authorised XML the note keeps, checked against the official schema.
    static QString XmlAutorizadoValido(int id) {
        QStringList linhas;
        Bdfb->CarregarTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                            QString::number(id), linhas);
        const QString xml = linhas.join(u'\n').trimmed();
        QString erros;
        EXPECT_TRUE(TUtilNFe().ValidaXML(xml, PacoteSchemasNFe + QStringLiteral("procNFe_v4.00.xsd"), erros))
            << erros.toStdString();
        return xml;
    }
    static QString Campo(int id, const char* campo) {
        return TextoChar(
            QStringLiteral("select %1 from notas where not_id=%2").arg(QLatin1String(campo)).arg(id));
    }
    static QString Chave(int id) {
        int dv = 0;
        return TModNotaClass::Chave_Acesso_NFE(id, dv, false);
    }
    static QString NoArquivo(int id, const QString& sufixo) {
        return plataforma::MapeiaCaminho(TModNotaClass::PastaNFE(id) + Chave(id) + sufixo);
    }
    SefazLocal& sefaz() { return *sefaz_; }

private:
    std::unique_ptr<SefazLocal> sefaz_;
    int intervaloAntes_ = 0, esperaAntes_ = 0;
    std::function<QChar(const QString&)> statusAntes_;
    QChar financeiroAntes_;
};

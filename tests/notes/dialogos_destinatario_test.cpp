#include "notes/frmdestinatario.h"

#include "core/varglobal.h"
#include "tests/notes/dialogos_nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class DialogoDestinatario : public BancoDialogos {
protected:
    void SetUp() override {
        BancoDialogos::SetUp();
        UFEmpresa = "BA";
        ExecutaTeste("delete from ta_cidade where codigo in (2927408,2910800,9999999)");
        ExecutaTeste("insert into ta_cidade(codigo,uf,nome)values(2927408,'BA','SALVADOR')");
        ExecutaTeste("insert into ta_cidade(codigo,uf,nome)values(2910800,'BA','FEIRA DE SANTANA')");
        ExecutaTeste("insert into ta_cidade(codigo,uf,nome)values(9999999,'EX','EXTERIOR')");
        ExecutaTeste("delete from ta_pais where codigo=1600");
        ExecutaTeste("insert into ta_pais(codigo,nome)values(1600,'CHINA')");
        if (Conta("select count(*) from config") == 0)
            ExecutaTeste("insert into config(pro_cnpj,pro_uf)values('11222333000181','BA')");
        ExecutaTeste("update config set pro_municipio='Feira de Santana'");
        Nota(7660, "not_modelo='65'");
    }
    void TearDown() override {
        UFEmpresa.clear();
        BancoDialogos::TearDown();
    }
    static std::unique_ptr<TfrmNotas_Dest> Abre(QChar tipo, int nota = 7660) {
        auto f = std::make_unique<TfrmNotas_Dest>();
        f->not_id = nota;
        f->tipo = tipo;
        f->FormActivate();
        return f;
    }
    static QString Cabecalho() {
        return Texto("select coalesce(trim(cf_cpf_cnpj),'null')||'|'||trim(cf_nome)||'|'||trim(cf_ie) from "
                     "notas where not_id=7660");
    }
};

TEST_F(DialogoDestinatario, ConsumidorSemDocumentoFicaNaoIdentificado) {
    ExecutaTeste(
        "insert into notas_dest(not_id,dest_cnpj_cpf,dest_xnome)values(7660,'52998224725','ANTIGO')");
    auto f = Abre(u'3');
    EXPECT_EQ(f->cmdA->text(), "Salvar");
    EXPECT_EQ(f->cmdF->text(), "Cancelar");
    EXPECT_TRUE(f->edtIE->isHidden());
    EXPECT_EQ(f->edtCPF_CNPF->text(), "529.982.247-25");
    EXPECT_FALSE(f->edtXNOME->isReadOnly());
    f->edtCPF_CNPF->clear();
    Roteiro().EsperaMensagem("Consumidor não identificado.");
    EXPECT_TRUE(f->SalvaConsumidor());
    EXPECT_EQ(Conta("select count(*) from notas_dest where not_id=7660"), 0);
    EXPECT_EQ(Cabecalho().toStdString(), std::string("null|CONSUMIDOR NÃO IDENTIFICADO|ISENTO"));
}

TEST_F(DialogoDestinatario, ConsumidorComCpfInsereDepoisAtualiza) {
    auto f = Abre(u'3');
    EXPECT_EQ(f->edtUF->text(), "BA");
    // No city stored: the company's own, made comparable.
    EXPECT_EQ(f->cboXMUN->currentText(), "FEIRA DE SANTANA");
    f->edtCPF_CNPF->setText("529.982.247-25");
    f->edtXNOME->setText(" MARIA ");
    f->edtXLGR->setText("RUA B");
    f->edtCEP->setText("40000-000");
    EXPECT_TRUE(f->SalvaConsumidor());
    EXPECT_EQ(f->edtCMUN->text(), "2910800");
    EXPECT_EQ(
        Texto("select dest_cnpj_cpf||'|'||dest_xnome||'|'||dest_xlgr||'|'||dest_cmun||'|'||dest_xmun||'|'||"
              "dest_uf||'|'||dest_cep||'|'||dest_cpais||'|'||dest_ie from notas_dest where not_id=7660"),
        "52998224725|MARIA|RUA B|2910800|FEIRA DE SANTANA|BA|40000000|1058|ISENTO");
    EXPECT_EQ(Cabecalho(), "52998224725|MARIA|ISENTO");

    auto g = Abre(u'3');
    g->cboXMUN->setCurrentIndex(g->cboXMUN->findText("SALVADOR"));
    g->edtXNOME->setText("MARIA JOSE");
    EXPECT_TRUE(g->SalvaConsumidor());
    EXPECT_EQ(Conta("select count(*) from notas_dest where not_id=7660"), 1);
    EXPECT_EQ(Texto("select dest_xnome||'|'||dest_cmun from notas_dest where not_id=7660"),
              "MARIA JOSE|2927408");
}

TEST_F(DialogoDestinatario, DocumentosRecusados) {
    struct Caso {
        QString documento, mensagem;
    };
    const Caso casos[] = {
        {"529982247-26", "CPF Inválido."},
        {"112223330001", "CPF Inválido."},
        {"11.222.333/0001-82", "CNPJ Inválido."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.documento.toStdString());
        auto f = Abre(u'3');
        f->edtCPF_CNPF->setText(c.documento);
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_FALSE(f->SalvaConsumidor());
    }
    // A city not in the list: refused, nothing half written.
    auto f = Abre(u'3');
    f->edtCPF_CNPF->setText("11222333000181");
    f->cboXMUN->setCurrentIndex(-1);
    Roteiro().EsperaMensagem("Cidade não definida.");
    EXPECT_FALSE(f->SalvaConsumidor());
    EXPECT_EQ(Conta("select count(*) from notas_dest where not_id=7660"), 0);
    EXPECT_EQ(Texto("select coalesce(cf_cpf_cnpj,'-') from notas where not_id=7660").trimmed(), "-");
}

TEST_F(DialogoDestinatario, NotaConfirmadaCadastraDestinatario) {
    AlteraNota(7660, "not_situacao='N',not_modelo='55'");
    ExecutaTeste(
        "insert into notas_dest(not_id,dest_cnpj_cpf,dest_xnome,dest_xlgr,dest_xmun,dest_uf,dest_cep,dest_ie)"
        "values(7660,'11222333000181','EMPRESA X','','SALVADOR','BA','40000000','')");
    auto f = Abre(u'1');
    EXPECT_TRUE(f->cmdA->isHidden());
    EXPECT_FALSE(f->cmdCD->isHidden());
    EXPECT_FALSE(f->edtIE->isHidden());
    EXPECT_TRUE(f->edtXNOME->isReadOnly());
    Roteiro().EsperaMensagem("Logradouro não definido.");
    f->cmdCDClick();
    EXPECT_EQ(f->edtCPF_CNPF->text(), "11222333000181");

    f->edtXLGR->setText("AV SETE");
    Roteiro().EsperaMensagem("O destinatário foi cadastrado agora no código \"");
    f->cmdCDClick();
    EXPECT_EQ(Texto("select p_nome||'|'||p_endereco||'|'||trim(p_ie)||'|'||p_cli_for||'|'||p_ativo from "
                    "cliente where "
                    "p_cpf_cnpj='11222333000181'"),
              "EMPRESA X|AV SETE|ISENTO|C|S");
    const QString codigo = Texto("select p_id from cliente where p_cpf_cnpj='11222333000181'");
    Roteiro().EsperaMensagem("Destinatário já cadastrado no código \"" + codigo + "\"");
    f->cmdCDClick();
    EXPECT_EQ(Conta("select count(*) from cliente where p_cpf_cnpj='11222333000181'"), 1);
}

TEST_F(DialogoDestinatario, AtualizaDoCadastroEMostraExterior) {
    Pessoa(8061, "IMPORTADORA", "p_endereco,p_cidade,p_uf,p_cpf_cnpj", "'NANJING ROAD','EXTERIOR','EX','0'");
    AlteraNota(7660, "not_modelo='55',p_id=8061,not_uf='EX'");
    auto f = Abre(u'2');
    EXPECT_FALSE(f->cmdA->isHidden());
    EXPECT_TRUE(f->cmdCD->isHidden());
    f->cmdAClick();
    EXPECT_EQ(f->edtXNOME->text(), "IMPORTADORA");
    EXPECT_EQ(f->edtUF->text(), "EX");
    // No country code yet: nothing to look up.
    EXPECT_FALSE(f->edtCPAIS->isHidden());
    EXPECT_EQ(f->edtXPAIS->text(), "");
    ExecutaTeste("update notas_dest set dest_cpais=1600 where not_id=7660");
    f->FormActivate();
    EXPECT_FALSE(f->edtCPAIS->isHidden());
    EXPECT_EQ(f->edtXPAIS->text(), "CHINA");
}

} // namespace

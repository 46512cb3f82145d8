/*
 * Tests the transport dialog of a note against the test database: what it shows on opening, which
 * entries it refuses and what it writes. The fixture stores note 7630 with a carrier, volumes and
 * weights, and the tests open the dialog on it through Abre. They fill the fields directly and
 * call Grava or the button handlers, without showing the form. The fields tell what was loaded or
 * proposed, and SQL on notas tells what was kept.
 */
#include "notes/frmtransporte.h"

#include "tests/notes/dialogos_nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>

namespace {

class DialogoTransporte : public BancoDialogos {
protected:
    void SetUp() override {
        BancoDialogos::SetUp();
        // The stored weights 1 and 2 and quantity 7 differ from what the items yield in the tests,
        // so a field's value tells which source filled it.
        Nota(7630, "not_fpc_t='2',not_nome_t='TRANSP VELHA',not_pl_t='1',not_pb_t='2',not_quant_t='7'");
    }
    static std::unique_ptr<TfrmTransporte> Abre(int nota = 7630) {
        auto f = std::make_unique<TfrmTransporte>();
        // FormActivate takes no argument, so the note's key must be in place before it runs.
        f->Not_id = nota;
        f->FormActivate();
        return f;
    }
};

TEST_F(DialogoTransporte, PesosPropostosPelosItensSubstituemOsGuardados) {
    Item(7630, {.quant = 4, .mat = "TNPESO"});
    ExecutaTeste("update materiais set mat_peso=2.5 where mat_id='TNPESO'");
    auto f = Abre();
    // Net weight from the items: 4 units of 2,5 make 10, in place of the stored 1.
    EXPECT_EQ(f->edtPL->text(), "10");
    EXPECT_EQ(f->edtPB->text(), "11");
    EXPECT_EQ(f->cboFC->currentIndex(), 2);
    EXPECT_EQ(f->edtN->text(), "TRANSP VELHA");
    // Closing without "Confirmar" writes nothing.
    f->cmdCClick();
    EXPECT_EQ(TextoChar("select not_pl_t from notas where not_id=7630"), "1");

    // The button brings the items' quantity, 4, over the stored 7.
    f->BitBtn1Click();
    EXPECT_EQ(f->edtQ->text(), "4");
}

TEST_F(DialogoTransporte, SemPesoNosProdutosFicamOsGuardados) {
    Item(7630, {.quant = 4, .mat = "TNSEMPESO"});
    auto f = Abre();
    EXPECT_EQ(f->edtPL->text(), "1");
    EXPECT_EQ(f->edtPB->text(), "2");
}

TEST_F(DialogoTransporte, ConferenciaRecusaSemGravar) {
    struct Caso {
        const char* nome;
        std::function<void(TfrmTransporte&)> digita;
        QString mensagem;
    };
    // Each case spoils the carrier data in one way. "2,5" is a number but no whole count of
    // volumes, "1,2,3" has two commas, and 11222333000182 differs from the CNPJ accepted below in
    // its last check digit.
    const Caso casos[] = {
        {"cnpj errado", [](TfrmTransporte& f) { f.edtCNPJ->setText("11222333000182"); },
         "CNPJ informado inválido."},
        {"volumes fracionados", [](TfrmTransporte& f) { f.edtQ->setText("2,5"); },
         "Quantidade de volumes inválida. O campo deve ser numérico."},
        {"peso bruto texto", [](TfrmTransporte& f) { f.edtPB->setText("DOIS"); },
         "Peso bruto inválido. O campo deve ser numérico."},
        {"peso liquido texto", [](TfrmTransporte& f) { f.edtPL->setText("1,2,3"); },
         "Peso líquido inválido. O campo deve ser numérico."},
        {"ie sem uf", [](TfrmTransporte& f) { f.edtIE->setText("12345678"); },
         "UF da transportadora não informado."},
        {"uf inexistente", [](TfrmTransporte& f) { f.edtUF2->setText("XX"); },
         "UF da transportadora inválido."},
        {"ie errada",
         [](TfrmTransporte& f) {
             f.edtUF2->setText("SP");
             f.edtIE->setText("111");
         },
         "IE \"111\" inválida para UF \"SP\"."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new dialog per case keeps one case's wrong entry out of the next.
        auto f = Abre();
        // The changed name is the witness: a write despite the refusal would leave NOVA in the
        // column.
        f->edtN->setText("NOVA");
        c.digita(*f);
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_FALSE(f->Grava());
        EXPECT_EQ(TextoChar("select not_nome_t from notas where not_id=7630"), "TRANSP VELHA");
    }
}

TEST_F(DialogoTransporte, GravaAsQuinzeColunas) {
    auto f = Abre();
    f->cboFC->setCurrentIndex(1);
    // The apostrophe is dropped on writing, giving DOESTE.
    f->edtN->setText("TRANSPORTES D'OESTE");
    f->edtCNPJ->setText("11222333000181");
    f->edtIE->setText("123");
    // With state EX the registration typed as 123 is stored as ISENTO.
    f->edtUF2->setText("EX");
    f->edtE->setText("RUA A");
    f->edtM->setText("BUENOS AIRES");
    f->edtPV->setText("ABC1234");
    f->edtUF1->setText("BA");
    f->edtQ->setText(" 3 ");
    f->edtEs->setText("CAIXA");
    f->edtMa->setText("ZORB");
    f->edtNU->setText("1 A 3");
    f->edtPL->setText("10,50");
    f->edtPB->setText("11,5");
    EXPECT_TRUE(f->Grava());
    // Joined by bars, the fifteen columns also show a value written to its neighbour's column, and
    // a single null would make the whole text null.
    EXPECT_EQ(
        TextoChar("select not_fpc_t||'|'||trim(not_nome_t)||'|'||not_cpf_cnpj_t||'|'||trim(not_ie_t)||'|'||"
                  "trim(not_endereco_t)||'|'||trim(not_munic_t)||'|'||not_uf2_t||'|'||trim(not_pv_t)||'|'||"
                  "not_uf1_t||'|'||trim(not_quant_t)||'|'||trim(not_esp_t)||'|'||trim(not_marc_t)||'|'||"
                  "trim(not_num_t)||'|'||trim(not_pl_t)||'|'||trim(not_pb_t) from notas where not_id=7630"),
        "1|TRANSPORTES DOESTE|11222333000181|ISENTO|RUA A|BUENOS AIRES|EX|ABC1234|BA|3|CAIXA|ZORB|1 A "
        "3|10,5|11,5");

    // Empty payer, no carrier, no state and no registration: accepted, the payer a blank.
    auto g = Abre();
    g->cboFC->setCurrentIndex(0);
    g->edtCNPJ->clear();
    g->edtIE->clear();
    g->edtUF2->clear();
    EXPECT_TRUE(g->Grava());
    // The brackets tell a blank from a null, which would make the whole expression null.
    EXPECT_EQ(Texto("select '['||trim(not_fpc_t)||']' from notas where not_id=7630"), "[]");
    EXPECT_TRUE(Texto("select not_cpf_cnpj_t from notas where not_id=7630").trimmed().isEmpty());
}

TEST_F(DialogoTransporte, TransportadoraDoCadastroCortada) {
    // Name and address have 50 characters and the city 30, longer than the 43, 43 and 25 the
    // dialog takes.
    Pessoa(8060, QString(50, u'N'), "p_endereco,p_cidade,p_uf,p_cpf_cnpj,p_ie,p_transportadora",
           "'" + QString(50, u'E') + "','" + QString(30, u'C') + "','BA','11222333000181','ISENTO','S'");
    auto f = Abre();
    f->PreencheTransportadora(8060);
    EXPECT_EQ(f->edtN->text(), QString(43, u'N'));
    EXPECT_EQ(f->edtE->text(), QString(43, u'E'));
    EXPECT_EQ(f->edtM->text(), QString(25, u'C'));
    EXPECT_EQ(f->edtUF2->text(), "BA");
    EXPECT_EQ(f->edtIE->text(), "ISENTO");
    EXPECT_TRUE(f->Grava());
    EXPECT_EQ(TextoChar("select not_cpf_cnpj_t from notas where not_id=7630"), "11222333000181");
}

} // namespace

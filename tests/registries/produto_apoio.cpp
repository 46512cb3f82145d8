/*
 * Prepares the database and the company globals for the product tests, and creates products
 * through the real screen. SetUp empties the tables and ends with Empresa, which writes the state
 * both to UFEmpresa and to config, so a test can call it again to move the company elsewhere.
 * Cadastra fills its screen through NovaTela before saving, and Coluna reads back what was stored.
 */
#include "tests/registries/produto_apoio.h"

#include "core/varglobal.h"
#include "tests/support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

void Produtos::SetUp() {
    BancoCadastros::SetUp();
    // itemns and di_item hold rows that name a product by mat_id, so they are emptied before
    // materiais.
    EsvaziaTabelas({"itemns", "notas", "materiais_saldo", "ns_comp", "ns_prod", "ns_fab", "itempm", "di_item",
                    "materiais_descricoes", "materiais", "fmat_for", "fmaterial", "grupo_material",
                    "fabricante", "config", "ta_tipi", "ta_cest"});
    // With families the insert start opens their search window, which no test can answer.
    ASSERT_EQ(Contagem("select count(*) from fmaterial"), 0);
    Executa("update or insert into estoques(est_id,est_nome)values(1,'GERAL')matching(est_id)");
    Executa("update or insert into estoques(est_id,est_nome)values(999,'APARTADO')matching(est_id)");
    CNPJEmpresa = QStringLiteral("12345678000190");
    SimplesNacional = false;
    IdUsuario = 1;
    DataHoraServidor = QDateTime(QDate(2024, 6, 3), QTime(10, 0));
    Empresa(QStringLiteral("PR"));
}

void Produtos::TearDown() {
    UFEmpresa.clear();
    SimplesNacional = false;
    BancoCadastros::TearDown();
}

void Produtos::Empresa(const QString& uf, bool comReducao) {
    UFEmpresa = uf;
    // Deleting first keeps config at a single row however often a test changes the state.
    Executa("delete from config");
    Executa(QStringLiteral("insert into config(pro_cnpj,pro_uf,leng_mat_id,pro_com_reducao)values("
                           "'12345678000190','%1',20,'%2')")
                .arg(uf, comReducao ? "S" : "N"));
}

std::unique_ptr<TfrmEstoque> Produtos::NovaTela(const QString& codigo) {
    auto f = std::make_unique<TfrmEstoque>();
    f->show();
    QApplication::processEvents();
    f->cmdNovo1Click();
    f->edtCodigo->setText(codigo);
    f->edtDe->setText(QStringLiteral("PRODUTO ") + codigo);
    f->cboTP->setCurrentIndex(1);
    // setCurrentIndex does not emit activated as a user's pick would, so the handler is called by
    // hand.
    f->cboTPClick();
    f->cboO->setCurrentIndex(0);
    f->edtNCM->setText(QStringLiteral("9403.20.00"));
    return f;
}

int Produtos::Cadastra(const QString& codigo, const QString& ncm) {
    auto f = NovaTela(codigo);
    f->edtNCM->setText(ncm);
    f->cmdOk1Click();
    // A save that ends in another state is reported without stopping, and the query below still
    // runs.
    EXPECT_EQ(f->acao, u'C') << codigo.toStdString();
    return Contagem(QStringLiteral("select mat_pk from materiais where mat_id='%1'").arg(codigo));
}

QVariant Produtos::Coluna(const QString& codigo, const QString& coluna) {
    const QVariant v =
        Valor(QStringLiteral("select %1 from materiais where mat_id='%2'").arg(coluna, codigo));
    // CHAR columns come padded from the test connection.
    return v.typeId() == QMetaType::QString && !v.isNull() ? QVariant(v.toString().trimmed()) : v;
}

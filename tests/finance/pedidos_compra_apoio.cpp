#include "tests/finance/pedidos_compra_apoio.h"

#include "core/varglobal.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/geradores_teste.h"

void EsvaziaPedidos() {
    for (const char* tabela : {"ordcompra_rec", "ordcompra_cp", "ordcompra_item", "ordcompra"})
        ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(tabela));
    ExecutaTeste(QStringLiteral("delete from materiais where mat_pk between 7600 and 7699"));
    RecomecaGeradoresTeste();
}

void BancoPedidos::SetUp() {
    BancoFinanceiro::SetUp();
    EsvaziaPedidos();
    Direitos.fill(QChar());
    InserePessoa(Fornecedor, QStringLiteral("FORNECEDOR DAS ORDENS"));
    InserePessoa(Transportadora, QStringLiteral("TRANSPORTES LIGEIROS"));
    InsereMaterial(7601, QStringLiteral("OC-A"), QStringLiteral("PARAFUSO"));
    InsereMaterial(7602, QStringLiteral("OC-B"), QStringLiteral("PORCA"));
}

void BancoPedidos::TearDown() {
    EsvaziaPedidos();
    Direitos.fill(QChar());
    BancoFinanceiro::TearDown();
}

void InsereMaterial(int pk, const QString& mat_id, const QString& descricao) {
    ExecutaTeste(
        QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_ativo,mat_origem,mat_cst_int,"
                       "mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,mat_mva_fora) "
                       "values(%1,'%2','%3','S','0','00','00','41',1,1,1,0,0)")
            .arg(pk)
            .arg(mat_id, descricao));
}

PedidosCompra::Cabecalho CabecalhoPadrao(QDate fatur) {
    PedidosCompra::Cabecalho c;
    c.p_id = Fornecedor;
    c.contato = QStringLiteral("JOANA");
    c.lentrega = QStringLiteral("DOCA 2");
    c.obs = QStringLiteral("urgente");
    c.frete = QStringLiteral("0,00");
    c.taxa = QStringLiteral("1,00");
    c.dataFatur = fatur;
    c.prazo = QStringLiteral("10");
    return c;
}

int CriaOrdem(const PedidosCompra::Cabecalho& c, const QList<PedidosCompra::Parcela>& parcelas) {
    const int id = PedidosCompra::GravaOrdem(0, c, true, parcelas);
    EXPECT_GT(id, 0);
    return id;
}

void ForcaSituacao(int oc_id, char situacao) {
    ExecutaTeste(QStringLiteral("update ordcompra set oc_situacao='%1' where oc_id=%2")
                     .arg(QChar(situacao))
                     .arg(oc_id));
}

int ItemDe(int oc_id, const QString& mat_id) {
    return ValorTeste(QStringLiteral("select oci_id from ordcompra_item where oc_id=%1 and mat_id='%2'")
                          .arg(oc_id)
                          .arg(mat_id))
        .toInt();
}

void DigitaNumero(double valor, const QString& contem) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = valor;
    Roteiro().Responde(TipoDialogo::PedeValor, r, contem);
}

void DigitaData(QDate dia, const QString& contem) {
    RespostaDialogo r;
    r.confirmado = true;
    r.data1 = QDateTime(dia, QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeData, r, contem);
}

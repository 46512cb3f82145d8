/*
 * Gives the finance tests a known starting state and short helpers that write rows straight to the
 * tables through SQL. The fixture empties the tables before and after each test, and on the way
 * out checks that every scripted dialog answer was used. The insert helpers turn their arguments
 * into SQL literals with the small functions at the top, so a default argument can end up as a
 * null column.
 */
#include "tests/finance/banco_financeiro.h"

#include "core/varglobal.h"
#include "shell/estrutura_bd.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/estrutura_teste.h"
#include "tests/support/geradores_teste.h"

namespace {

// These tests empty their tables and name the keys a fresh table would give.
const bool geradores = RecomecaGeradoresACadaTeste();

// The comma expression yields true whatever the registration returns, so the constant exists only
// to run the registration during static initialization, before main.
const bool preparado = (RegistraPreparoBancoTeste([] {
                            // Kept as a named object so that it lives until the lambda ends and is
                            // in force while the structure is made.
                            const ModoDaExecucao comum(QString{});
                            EstruturaBD();
                        }),
                        true);

// Null and empty differ here: a null QString is written as null, an empty one as ''.
QString Texto(const QString& texto) {
    return texto.isNull() ? QStringLiteral("null") : u'\'' + texto + u'\'';
}

QString Data(QDate dia) {
    return dia.isValid() ? u'\'' + dia.toString(Qt::ISODate) + u'\'' : QStringLiteral("null");
}

// Key 0 stands for no reference and is written as null, while 7001 is written as 7001.
QString Chave(int id) {
    return id == 0 ? QStringLiteral("null") : QString::number(id);
}

} // namespace

void BancoFinanceiro::SetUp() {
    BancoTeste();
    Roteiro().Limpa();
    UsaFinanceiro = u'S';
    IdUsuario = UsuarioFinanceiro;
    EsvaziaFinanceiro();
    // EsvaziaFinanceiro leaves usuario alone, so the row from an earlier test may still be there;
    // the count avoids inserting it twice.
    if (ValorTeste(QStringLiteral("select count(*) from usuario where usu_id=%1").arg(UsuarioFinanceiro))
            .toInt() == 0)
        InsereUsuario(UsuarioFinanceiro, QStringLiteral("FINAN"));
}

void BancoFinanceiro::TearDown() {
    // EXPECT rather than ASSERT, so that a leftover answer fails the test but the cleaning below
    // still runs.
    EXPECT_FALSE(Roteiro().Pendentes()) << "respostas do roteiro não usadas";
    Roteiro().Limpa();
    EsvaziaFinanceiro();
}

void EsvaziaFinanceiro() {
    // Tables that carry another's key go first: write-offs and additions hold cpr_id, and conta_pr
    // holds the cost centre and SPED account keys.
    for (const char* tabela : {"conta_pr_baixa", "conta_pr_ad", "conta_pr", "centro_custo", "sped_0500"})
        ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(tabela));
    // Runs after conta_pr, whose rows carry p_id. Only keys 7000 to 7999, both ends included, are
    // removed, so a person inserted outside that range outlives the test.
    ExecutaTeste(QStringLiteral("delete from cliente where p_id between 7000 and 7999"));
    RecomecaGeradoresTeste();
}

void InsereUsuario(int id, const QString& login) {
    // %2 appears twice and one arg fills both, so the name and the login are the same text.
    ExecutaTeste(QStringLiteral("insert into usuario(usu_id,usu_nome,usu_login,usu_tipo,usu_dh_atualiza) "
                                "values(%1,%2,%2,0,'2024-01-01')")
                     .arg(id)
                     .arg(Texto(login)));
}

void InserePessoa(int id, const QString& nome, const QString& apelido, const QString& ativo) {
    // The three texts go in one arg call, which replaces %2 to %4 in a single pass; a percent sign
    // with a digit inside a name is therefore not taken for a marker.
    ExecutaTeste(QStringLiteral("insert into cliente(p_id,p_nome,p_apelido,p_ativo) values(%1,%2,%3,%4)")
                     .arg(id)
                     .arg(Texto(nome), Texto(apelido.isNull() ? QString() : apelido), Texto(ativo)));
}

void InsereCentro(int id, const QString& cod, const QString& nome) {
    ExecutaTeste(QStringLiteral("insert into centro_custo(cc_id,cc_cod,cc_nome) values(%1,%2,%3)")
                     .arg(id)
                     .arg(Texto(cod), Texto(nome)));
}

void InsereContaSped(int id, const QString& cod, const QString& nome) {
    ExecutaTeste(QStringLiteral("insert into sped_0500(spe_id,cod_cta,nome_cta) values(%1,%2,%3)")
                     .arg(id)
                     .arg(Texto(cod), Texto(nome)));
}

// Markers are filled in ascending order, so the arg calls must follow the numbering: pessoa,
// historico and vencimento take %4 to %6, valor %7. Amounts use fixed notation, so 100 becomes
// 100.0000 and never an exponent. The paid amount is stored as given with no conta_pr_baixa row
// beside it; a test that needs both also calls InsereBaixa.
void InsereConta(const ContaTeste& c) {
    ExecutaTeste(
        QStringLiteral(
            "insert into conta_pr(cpr_id,cpr_tipo,cpr_dh_lanc,usu_id_lanc,p_id,cpr_historico,"
            "cpr_vencimento,cpr_valor,cpr_num_titulo,not_num,cc_id,cpr_acres_desc,cpr_valor_pago,"
            "cpr_situacao,cpr_parcela,cpr_nparcelas,spe_id_sped_0500) values(%1,'%2','2024-01-10',%3,%4,"
            "%5,%6,%7,%8,%9,%10,%11,%12,'%13',1,1,%14)")
            .arg(c.id)
            .arg(QChar(c.tipo))
            .arg(UsuarioFinanceiro)
            .arg(Chave(c.pessoa), Texto(c.historico), Data(c.vencimento))
            .arg(c.valor, 0, 'f', 4)
            .arg(Texto(c.titulo), c.notNum == 0 ? QStringLiteral("null") : QString::number(c.notNum, 'f', 0),
                 Chave(c.centro))
            .arg(c.acresDesc, 0, 'f', 4)
            .arg(c.pago, 0, 'f', 4)
            .arg(QChar(c.situacao))
            .arg(Chave(c.contaSped)));
}

void InsereAdicional(int cpr_id, const QString& descricao, double valor, QDate dia) {
    ExecutaTeste(QStringLiteral("insert into conta_pr_ad(cpr_id,cad_dt,cad_descricao,cad_valor,usu_id) "
                                "values(%1,%2,%3,%4,%5)")
                     .arg(cpr_id)
                     .arg(Data(dia), Texto(descricao))
                     .arg(valor, 0, 'f', 4)
                     .arg(UsuarioFinanceiro));
}

void InsereBaixa(int cb_id, int cpr_id, double valor, char situacao, QDate dia) {
    ExecutaTeste(
        QStringLiteral("insert into conta_pr_baixa(cb_id,cpr_id,cb_data_bx,cb_valor,cb_situacao,usu_id) "
                       "values(%1,%2,%3,%4,'%5',%6)")
            .arg(cb_id)
            .arg(cpr_id)
            .arg(Data(dia))
            .arg(valor, 0, 'f', 4)
            .arg(QChar(situacao))
            .arg(UsuarioFinanceiro));
}

// A null result also reads as 0. Any integer query will do, such as max(ch_id).
int Contagem(const QString& select) {
    return ValorTeste(select).toInt();
}

// Trimming drops the blanks that pad fixed-width columns, but it also hides real blanks at the
// ends of a stored text.
QString TextoTeste(const QString& select) {
    return ValorTeste(select).toString().trimmed();
}

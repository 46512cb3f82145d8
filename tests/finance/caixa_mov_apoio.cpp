#include "tests/finance/caixa_mov_apoio.h"

#include "tests/finance/banco_financeiro.h"
#include "tests/support/banco_teste.h"
#include "tests/support/geradores_teste.h"

Moeda Valor(const char* texto) {
    Moeda m;
    EXPECT_TRUE(Moeda::DeTexto(QString::fromLatin1(texto), m)) << texto;
    return m;
}

void EsvaziaCaixas() {
    for (const char* tabela :
         {"caixa_transf", "caixa_mov", "caixa_con_saldo", "caixa_con", "caixa_historico", "caixa"})
        ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(tabela));
    RecomecaGeradoresTeste();
}

void InsereCaixaTeste(int id, const QString& nome, const char* minimo, const char* maximo, char situacao) {
    auto limite = [](const char* valor) {
        return valor ? QString::fromLatin1(valor) : QStringLiteral("null");
    };
    ExecutaTeste(QStringLiteral("insert into caixa(cx_id,cx_tipo,cx_nome,cx_situacao,cx_limite_min,"
                                "cx_limite_max) values(%1,'I','%2','%3',%4,%5)")
                     .arg(id)
                     .arg(nome)
                     .arg(QChar(situacao))
                     .arg(limite(minimo), limite(maximo)));
}

void InsereMovimentoTeste(int id, int cx_id, const char* valor, QDate dia, char tipo, int cxc_id,
                          const QString& historico) {
    ExecutaTeste(QStringLiteral("insert into caixa_mov(cxm_id,cx_id,cxm_tipo,cxm_data,cxm_historico,cxm_doc,"
                                "cxm_valor,cxc_id,usu_id) values(%1,%2,'%3','%4','%5','D%1',%6,%7,%8)")
                     .arg(id)
                     .arg(cx_id)
                     .arg(QChar(tipo))
                     .arg(dia.toString(Qt::ISODate), historico, QString::fromLatin1(valor),
                          cxc_id ? QString::number(cxc_id) : QStringLiteral("null"))
                     .arg(UsuarioFinanceiro));
}

void InsereConciliacaoTeste(int cxc_id, QDate dia) {
    ExecutaTeste(QStringLiteral("insert into caixa_con(cxc_id,cxc_dh,usu_id) values(%1,'%2',%3)")
                     .arg(cxc_id)
                     .arg(dia.toString(Qt::ISODate))
                     .arg(UsuarioFinanceiro));
}

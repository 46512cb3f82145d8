#include "tests/notes/dialogos_nota_apoio.h"

#include "core/servicossistema.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QRegularExpression>

void BancoDialogos::SetUp() {
    BancoNota::SetUp();
    ExecutaTeste("delete from parcelanota where not_id between 7600 and 7699");
    ExecutaTeste("delete from itemfp where fp_id between 760 and 769");
    ExecutaTeste("delete from fp where fp_id between 760 and 769");
    ExecutaTeste("delete from creden_cartao where cre_id between 70 and 79");
    ExecutaTeste("delete from ecf where cf_id between 760 and 769");
    ExecutaTeste("delete from ecf_equip where num_equip between 760 and 769");
    ExecutaTeste("delete from cmsg");
    ExecutaTeste("delete from cliente where p_id between 8060 and 8099 or p_cpf_cnpj in "
                 "('52998224725','11222333000181')");
}

void BancoDialogos::RespondeValor(double valor, const QString& contem) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = valor;
    Roteiro().Responde(TipoDialogo::PedeValor, r, contem);
}

void BancoDialogos::CancelaValor(const QString& contem) {
    Roteiro().Cancela(TipoDialogo::PedeValor, contem);
}

QStringList BancoDialogos::Mensagens() {
    return Roteiro().Mensagens();
}

int BancoDialogos::Conta(const QString& consulta) {
    return ValorTeste(consulta).toInt();
}

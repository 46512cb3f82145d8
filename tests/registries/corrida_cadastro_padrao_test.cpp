// The short registries on two workstations at once, for real through the server: the same group, payment
// form, unit or SPED service saved on both. "Registro repetido." was only a count read before the insert,
// so both were stored; the database's unique key now refuses the second, in the same words.
#include "core/aborta.h"
#include "core/cadpadrao.h"
#include "core/varglobal.h"
#include "tests/registries/banco_cadastros.h"
#include "tests/support/corrida_estacoes.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int Rodadas = 30;

struct Cadastro {
    const char* tabela;
    const char* chave;
    const char* descricao;
    const char* tipo;
    const char* tamanho;
};

const Cadastro Cadastros[] = {
    {"GRUPO_MATERIAL", "GMAT_ID", "GMAT_NOME", "INTEGER", "0"},
    {"FPTIPO", "FPT_ID", "FPT_DESCRICAO", "INTEGER", "0"},
    {"UNIDADE_M", "UN_ID", "UN_NOME", "STRING", "5"},
    {"SPED_0200_SERV", "COD_ITEM", "DESCR_ITEM", "STRING", "13"},
};

// "<índice> <chave> <descrição>": the description saved under a new record of that registry (the key
// typed for the registries whose key is text).
const bool registrada = RegistraAcaoEstacao("cadastro_padrao", [](int, const QString& pedido) {
    const Cadastro& c = Cadastros[pedido.section(u' ', 0, 0).toInt()];
    DialogosEstacao().Mensagens();
    TfrmCadPadrao f;
    f.tab = QLatin1String(c.tabela);
    f.ord = QLatin1String(c.chave);
    f.cam = {QLatin1String(c.chave), QLatin1String(c.descricao)};
    f.ncam = {QStringLiteral("Código"), QStringLiteral("Descrição")};
    f.tip = {QLatin1String(c.tipo), QStringLiteral("STRING")};
    f.maxl = {QLatin1String(c.tamanho), QStringLiteral("30")};
    f.FormActivate();
    if (QLatin1String(c.tipo) == QLatin1String("INTEGER")) {
        f.cmdInserirClick();
    } else {
        f.edtC->setText(pedido.section(u' ', 1, 1));
        f.op = u'I';
    }
    f.edtN->setText(pedido.section(u' ', 2));
    try {
        f.cmdConfirmarClick();
    } catch (const AbortaSilencioso&) {
    }
    const QStringList mensagens = DialogosEstacao().Mensagens();
    return mensagens.isEmpty() ? QStringLiteral("ok") : mensagens.join(u'|');
});

class CorridaCadastroPadrao : public BancoCadastros {
protected:
    void SetUp() override {
        BancoCadastros::SetUp();
        EsvaziaTabelas({"materiais", "grupo_material", "unidade_m", "sped_0200_serv"});
        Executa("delete from fptipo where fpt_descricao starting with 'CORRIDA'");
    }
    void TearDown() override {
        EsvaziaTabelas({"grupo_material", "unidade_m", "sped_0200_serv"});
        Executa("delete from fptipo where fpt_descricao starting with 'CORRIDA'");
        BancoCadastros::TearDown();
    }
};

TEST_F(CorridaCadastroPadrao, DuasEstacoesMesmaDescricaoUmRegistro) {
    CorridaEstacoes corrida(QStringLiteral("cadastro_padrao"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    int rodadas = 0;
    for (int r = 1; r <= Rodadas && corrida.NoPrazo(); ++r) {
        const int i = r % 4;
        const Cadastro& c = Cadastros[i];
        const QString descricao = QStringLiteral("CORRIDA %1").arg(r);
        const QStringList respostas =
            corrida.Rodada({QStringLiteral("%1 A%2 %3").arg(i).arg(r).arg(descricao),
                            QStringLiteral("%1 B%2 %3").arg(i).arg(r).arg(descricao)});
        ++rodadas;
        SCOPED_TRACE("rodada " + std::to_string(r) + " " + c.tabela + ": " +
                     respostas.join(" / ").toStdString());
        ASSERT_EQ(respostas.size(), 2);
        EXPECT_EQ(Contagem(QStringLiteral("select count(*) from %1 where %2='%3'")
                               .arg(QLatin1String(c.tabela), QLatin1String(c.descricao), descricao)),
                  1);
        EXPECT_EQ(respostas.count(QStringLiteral("ok")), 1);
        for (const QString& resposta : respostas)
            if (resposta != QLatin1String("ok"))
                EXPECT_TRUE(resposta == QStringLiteral("Registro repetido.") ||
                            resposta == QStringLiteral("Registro repetido. Nada foi gravado."))
                    << resposta.toStdString();
    }
    ConfereRodadas(rodadas, Rodadas, "cadastros repetidos");
}

} // namespace

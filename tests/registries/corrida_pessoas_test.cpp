// Two workstations, each a process with its own connection through the server
// (tests/support/corrida_estacoes.h), registering a company with the same CNPJ at the same instant: one
// person is written, and the other workstation is told who holds the CNPJ, in the screen's own words.
#include "core/varglobal.h"
#include "registries/frmpessoa.h"
#include "tests/registries/pessoa_apoio.h"
#include "tests/support/corrida_estacoes.h"

#include <QLineEdit>

#include <iostream>
#include <memory>

namespace {

const QString Cnpj = QStringLiteral("11222333000181");

// "prepara <cnpj>" types a new company with that CNPJ on a fresh screen (its answer: the screen's state);
// "grava" confirms it: "gravou", or the messages seen.
const bool cadastra = RegistraAcaoEstacao("pessoa_cadastra", [](int estacao, const QString& pedido) {
    static std::unique_ptr<TfrmPessoa> tela;
    UFEmpresa = QStringLiteral("SP");
    EmpresaDoGrupo = u'N';
    DataHoraServidor = AgoraTeste;
    IdUsuario = 1;
    Direitos.fill(u'S');
    DialogosEstacao().Mensagens();
    if (pedido.startsWith(QStringLiteral("prepara"))) {
        tela = std::make_unique<TfrmPessoa>();
        tela->cmdNovo1Click();
        tela->edtInsertCpfCnpj->setText(pedido.section(u' ', 1, 1));
        tela->edtNome->setText(QStringLiteral("EMPRESA DA ESTACAO %1").arg(estacao));
        tela->edtIE->setText(QStringLiteral("110042490114"));
        return QString(tela->acao) + u'|' + DialogosEstacao().Mensagens().join(u'|');
    }
    tela->cmdOk1Click();
    const QStringList mensagens = DialogosEstacao().Mensagens();
    return tela->acao == u'C' && mensagens.isEmpty() ? QStringLiteral("gravou") : u'|' + mensagens.join(u'|');
});

class CorridaPessoas : public Pessoas {};

TEST_F(CorridaPessoas, DuasEstacoesCadastramOMesmoCnpj) {
    CorridaEstacoes corrida(QStringLiteral("pessoa_cadastra"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    int rodadas = 0;
    for (int r = 0; r < 50 && corrida.NoPrazo(); ++r, ++rodadas) {
        const std::string onde = "rodada " + std::to_string(r);
        Executa(QStringLiteral("delete from cliente where p_cpf_cnpj='%1'").arg(Cnpj));
        const QString prepara = QStringLiteral("prepara ") + Cnpj;
        const QStringList prontas = corrida.Rodada({prepara, prepara});
        ASSERT_EQ(prontas, (QStringList{"I|", "I|"})) << onde;
        const QStringList respostas = corrida.Rodada({QStringLiteral("grava"), QStringLiteral("grava")});
        ASSERT_EQ(respostas.size(), 2) << onde;
        ASSERT_EQ(Contagem(QStringLiteral("select count(*) from cliente where p_cpf_cnpj='%1'").arg(Cnpj)), 1)
            << onde << ": " << respostas.join(" / ").toStdString();
        EXPECT_EQ(respostas.count(QStringLiteral("gravou")), 1)
            << onde << ": " << respostas.join(" / ").toStdString();
        const QString dono =
            Valor(QStringLiteral("select p_id from cliente where p_cpf_cnpj='%1'").arg(Cnpj)).toString();
        for (const QString& resposta : respostas)
            if (resposta != QStringLiteral("gravou"))
                EXPECT_EQ(resposta,
                          QStringLiteral("|Este CNPJ ou CPF já foi definido para o Cliente de código ") +
                              dono + u'.')
                    << onde;
    }
    std::cout << "corrida do cadastro de pessoas: " << rodadas << " rodadas\n";
    ConfereRodadas(rodadas, 50);
}

} // namespace

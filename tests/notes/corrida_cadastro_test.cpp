// Two workstations registering one CNPJ at the same instant, through the server: the persons screen
// against the import of a received NF-e, and two imports of the same issuer. One person is written; the
// import that comes second takes the person the other wrote.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/varglobal.h"
#include "notes/importa_xml_recebido.h"
#include "registries/frmpessoa.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

const QString Empresa = QStringLiteral("11444777000161");
const QString Emitente = QStringLiteral("44555666000181");

QString NomeDaEstacao(int estacao) {
    return QStringLiteral("EMPRESA DA ESTACAO %1").arg(estacao);
}

QString XmlDoEmitente(const QString& cnpj, const QString& nome) {
    return QStringLiteral("<NFe><emit><CNPJ>%1</CNPJ><xNome>%2</xNome><IE>110042490114</IE><UF>SP</UF>"
                          "<xMun>CAMPINAS</xMun></emit><dest><CNPJ>%3</CNPJ><xNome>EMPRESA</xNome><UF>BA</UF>"
                          "</dest></NFe>")
        .arg(cnpj, nome, Empresa);
}

// "prepara tela CNPJ" types a new company on a fresh persons screen; "prepara importa CNPJ" checks the
// issuer of an NF-e from that CNPJ. "grava" then saves (the screen) or registers (the import): "gravou",
// "achou P_ID" (the import took a person already there) or the messages seen.
const bool cadastra = RegistraAcaoEstacao("cadastro_cnpj", [](int estacao, const QString& pedido) {
    static std::unique_ptr<TfrmPessoa> tela;
    static PessoaXMLRecebida pessoa;
    UFEmpresa = QStringLiteral("SP");
    CNPJEmpresa = Empresa;
    EmpresaDoGrupo = u'N';
    DataHoraServidor = QDateTime(QDate(2024, 5, 20), QTime(9, 30));
    IdUsuario = 1;
    Direitos.fill(u'S');
    DialogosEstacao().Mensagens();
    const QStringList partes = pedido.split(u' ');
    if (partes.value(0) == QLatin1String("prepara")) {
        tela.reset();
        pessoa = {};
        if (partes.value(1) == QLatin1String("tela")) {
            tela = std::make_unique<TfrmPessoa>();
            tela->cmdNovo1Click();
            tela->edtInsertCpfCnpj->setText(partes.value(2));
            tela->edtNome->setText(NomeDaEstacao(estacao));
            tela->edtIE->setText(QStringLiteral("110042490114"));
            return QString(tela->acao) + u'|' + DialogosEstacao().Mensagens().join(u'|');
        }
        const bool conferiu =
            ConferePessoaXMLNFe(XmlDoEmitente(partes.value(2), NomeDaEstacao(estacao)), pessoa);
        return (conferiu && pessoa.p_id == 0 ? QStringLiteral("I|") : QStringLiteral("X|")) +
               DialogosEstacao().Mensagens().join(u'|');
    }
    if (tela) {
        tela->cmdOk1Click();
        const QStringList mensagens = DialogosEstacao().Mensagens();
        return tela->acao == u'C' && mensagens.isEmpty() ? QStringLiteral("gravou")
                                                         : u'|' + mensagens.join(u'|');
    }
    int p_id = -1;
    try {
        p_id = GravaPessoaXMLNFe(pessoa);
    } catch (const AbortaSilencioso&) {
    }
    const QStringList mensagens = DialogosEstacao().Mensagens();
    if (p_id <= 0 || !mensagens.isEmpty()) return u'|' + mensagens.join(u'|');
    const QString nome =
        Bdfb->SelectUmValor(QStringLiteral("select p_nome from cliente where p_id=") + QString::number(p_id));
    return nome.trimmed() == NomeDaEstacao(estacao) ? QStringLiteral("gravou")
                                                    : QStringLiteral("achou ") + QString::number(p_id);
});

class CorridaCadastro : public ::testing::Test {
protected:
    void SetUp() override {
        BancoTeste();
        ExecutaTeste("update or insert into ta_cidade(codigo,uf,nome)values(3509502,'SP','CAMPINAS')"
                     "matching(codigo)");
        ExecutaTeste("update or insert into ta_pais(codigo,nome)values(1058,'BRASIL')matching(codigo)");
        criouConfig_ = ValorTeste("select count(*) from config").toInt() == 0;
        if (criouConfig_) ExecutaTeste("insert into config(pro_cnpj,pro_uf)values('11444777000161','BA')");
        municipio_ = ValorTeste("select pro_municipio from config").toString();
        ExecutaTeste("update config set pro_municipio='CAMPINAS'");
    }
    void TearDown() override {
        ExecutaTeste(QStringLiteral("delete from cliente where p_cpf_cnpj='%1'").arg(Emitente));
        if (criouConfig_)
            ExecutaTeste("delete from config");
        else
            ExecutaTeste(
                QStringLiteral("update config set pro_municipio=%1")
                    .arg(municipio_.isEmpty() ? QStringLiteral("null") : u'\'' + municipio_ + u'\''));
    }

    // Rounds of the two workstations' requests; each ends with one person holding the CNPJ.
    void Corre(const QString& primeira, const QString& segunda) {
        CorridaEstacoes corrida(QStringLiteral("cadastro_cnpj"), 2);
        if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
        int rodadas = 0;
        for (int r = 0; r < 40 && corrida.NoPrazo(); ++r, ++rodadas) {
            const std::string onde = "rodada " + std::to_string(r);
            ExecutaTeste(QStringLiteral("delete from cliente where p_cpf_cnpj='%1'").arg(Emitente));
            const QStringList prontas =
                corrida.Rodada({QStringLiteral("prepara %1 %2").arg(primeira, Emitente),
                                QStringLiteral("prepara %1 %2").arg(segunda, Emitente)});
            ASSERT_EQ(prontas, (QStringList{"I|", "I|"})) << onde;
            const QStringList respostas = corrida.Rodada({QStringLiteral("grava"), QStringLiteral("grava")});
            const QString vistas = respostas.join(" / ");
            ASSERT_EQ(
                ValorTeste(QStringLiteral("select count(*) from cliente where p_cpf_cnpj='%1'").arg(Emitente))
                    .toInt(),
                1)
                << onde << ": " << vistas.toStdString();
            EXPECT_EQ(respostas.count(QStringLiteral("gravou")), 1) << onde << ": " << vistas.toStdString();
            const QString dono =
                ValorTeste(QStringLiteral("select p_id from cliente where p_cpf_cnpj='%1'").arg(Emitente))
                    .toString();
            // the loser is told who holds the CNPJ (the screen) or takes that person (the import)
            for (const QString& resposta : respostas)
                if (resposta != QStringLiteral("gravou"))
                    EXPECT_TRUE(
                        resposta == QStringLiteral("achou ") + dono ||
                        resposta ==
                            QStringLiteral("|Este CNPJ ou CPF já foi definido para o Cliente de código ") +
                                dono + u'.')
                        << onde << ": " << resposta.toStdString();
        }
        std::cout << "corrida do cadastro " << primeira.toStdString() << "/" << segunda.toStdString() << ": "
                  << rodadas << " rodadas\n";
        EXPECT_GE(rodadas, 40);
    }

private:
    bool criouConfig_ = false;
    QString municipio_;
};

TEST_F(CorridaCadastro, DuasEstacoesTelaDePessoasEImportacaoDoMesmoCnpj) {
    Corre(QStringLiteral("tela"), QStringLiteral("importa"));
}

TEST_F(CorridaCadastro, DuasEstacoesImportamNotasDoMesmoEmitente) {
    Corre(QStringLiteral("importa"), QStringLiteral("importa"));
}

} // namespace

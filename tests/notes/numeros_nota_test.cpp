// Note numbers: the decision at confirmation, the draw from the counter of the model and series inside
// the confirmation's statement, and the items of "Configurações NFe/NFC-e".
#include "notes/numeros_nota.h"

#include "core/bdfb.h"
#include "core/varglobal.h"
#include "tests/notes/nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <gtest/gtest.h>

namespace {

RespostaDialogo Valor(double v) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = v;
    return r;
}

class NumerosNota : public BancoNota {
protected:
    // Confirms the quote the way the confirmation's transaction does: the number drawn in its update.
    static void Confirma(int id, int modelo, int serie, Moeda numero) {
        QStringList stl{"update notas set not_situacao=\"N\",NOT_num=" +
                        ProximoNumeroNota(modelo, serie, numero) + " where not_id=" + QString::number(id)};
        ASSERT_TRUE(Bdfb->ExecSQLList(stl));
    }
    static double NumeroDe(int id) {
        return Numero(QStringLiteral("select not_num from notas where not_id=%1").arg(id));
    }
    // The counter of the configured series of the kind, as the number items read it.
    static qint64 Contador(bool nfce) {
        const int serie =
            ValorTeste(nfce ? "select first 1 serie_nfc from config" : "select first 1 serie_nf from config")
                .toString()
                .trimmed()
                .toInt();
        return UltimoNumeroNota(nfce ? 65 : 55, serie);
    }
    static void Redefine(bool nfce, double novo) {
        Roteiro().RespondeSN(true, "Cuidado. Tem certeza que deseja alterar o próximo número de ");
        Roteiro().Responde(TipoDialogo::PedeValor, Valor(novo), "Digite o novo número de ");
        RedefineProximoNumero(nfce);
    }
};

// An NF-e of BA, March 2024, issuer 11.222.333/0001-81, series 1, number 123.
const QString ChaveDo123 = QStringLiteral("29240311222333000181550010000001231000012345");
// Another note's key of the same number (another numeric code): one note per key.
const QString OutraChaveDo123 = QStringLiteral("29240311222333000181550010000001231000056784");

struct CasoDecisao {
    const char* nome;
    QString atribuicoes;
    double resposta; // < 0: no prompt expected; 0 with `cancela`: prompt cancelled
    bool cancela;
    bool aceito;
    int numero;
    const char* mensagem;
};

TEST_F(NumerosNota, DecisaoDoNumeroPorTipoDeNota) {
    const CasoDecisao casos[] = {
        {"emitida usa o gerador", "not_num=555", -1, false, true, 0, nullptr},
        {"NFC-e emitida usa o gerador", "not_modelo='65'", -1, false, true, 0, nullptr},
        {"lançada guarda o número", "not_lan_emi='L',not_num=1234", -1, false, true, 1234, nullptr},
        {"XML importado guarda o número", "not_xml_importado='S',not_num=88", -1, false, true, 88, nullptr},
        {"lançada sem número pergunta", "not_lan_emi='L'", 4321, false, true, 4321, nullptr},
        {"lançada com zero pergunta", "not_lan_emi='L',not_num=0", 77, false, true, 77, nullptr},
        {"XML importado sem número pergunta", "not_xml_importado='S'", 999999999, false, true, 999999999,
         nullptr},
        {"zero recusado", "not_lan_emi='L'", 0, false, false, -1, "Número de Nota Fiscal Inválido."},
        {"dez dígitos recusado", "not_lan_emi='L'", 1000000000, false, false, -1,
         "Número de Nota Fiscal Inválido."},
        {"pergunta cancelada", "not_lan_emi='L'", 0, true, false, -1, nullptr},
        {"nota já confirmada", "not_situacao='N',not_lan_emi='L',not_num=10", -1, false, false, -1,
         "Esta é uma nota já confirmada."},
        // the access key's nNF (its 26th to 34th digits) is the document's number (MOC 7.0, 2.2.6)
        {"lançada com chave leva o número da chave",
         QStringLiteral("not_lan_emi='L',not_chave_nfe='%1'").arg(ChaveDo123), 123, false, true, 123,
         nullptr},
        {"lançada com chave recusa outro número",
         QStringLiteral("not_lan_emi='L',not_chave_nfe='%1'").arg(OutraChaveDo123), 124, false, false, -1,
         "Número diverge da chave de acesso.\r\rO número digitado não é o da chave."},
    };
    int id = 7300;
    for (const CasoDecisao& c : casos) {
        Nota(++id, c.atribuicoes);
        if (c.cancela)
            Roteiro().Cancela(TipoDialogo::PedeValor, "Digite o Número da Nota Fiscal:");
        else if (c.resposta >= 0)
            Roteiro().Responde(TipoDialogo::PedeValor, Valor(c.resposta), "Digite o Número da Nota Fiscal:");
        if (c.mensagem) Roteiro().EsperaMensagem(c.mensagem);
        Moeda numero = -1;
        EXPECT_EQ(ConfirmaNumeroNota(numero, id), c.aceito) << c.nome;
        EXPECT_EQ(numero, Moeda(c.numero)) << c.nome;
        EXPECT_FALSE(Roteiro().Pendentes()) << c.nome;
        Roteiro().Limpa();
    }
}

TEST(NumerosNotaTexto, TextoDoNumeroNaConfirmacao) {
    EXPECT_EQ(ProximoNumeroNota(55, 1, 0), "(SELECT NUMERO FROM PROXIMO_NUMERO_NOTA(55,1))");
    EXPECT_EQ(ProximoNumeroNota(1, 2, 0), "(SELECT NUMERO FROM PROXIMO_NUMERO_NOTA(1,2))");
    EXPECT_EQ(ProximoNumeroNota(65, 1, 0), "(SELECT NUMERO FROM PROXIMO_NUMERO_NOTA(65,1))");
    EXPECT_EQ(ProximoNumeroNota(65, 1, 1234), "1234");
    EXPECT_EQ(ProximoNumeroNota(55, 1, 999999999), "999999999");
}

TEST_F(NumerosNota, ContadorRedefinidoDaONumeroSeguinte) {
    // The items work on the configured series (none configured here: series 0).
    const QString serie = QStringLiteral("not_serie=0");
    Redefine(false, 1);
    EXPECT_EQ(Contador(false), 0);
    // The prompt proposes the generator's value plus one.
    Roteiro().RespondeSN(true);
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(1));
    RedefineProximoNumero(false);
    EXPECT_EQ(Roteiro().Mostrados().back().valorInicial, 1);
    Roteiro().Limpa();
    Redefine(true, 500);

    Roteiro().EsperaMensagem();
    NotaS::Consultarproximonmerodenotafiscal1Click();
    Roteiro().EsperaMensagem();
    NotaS::ConsultarprximonmerodeNFCe1Click();
    EXPECT_EQ(Roteiro().Mensagens(), (QStringList{"1", "500"}));
    EXPECT_EQ(Contador(false), 0); // consulting draws nothing

    // Two NF-e of different series, an NFC-e between them, and an entered note with its own number:
    // each series counts on its own.
    const qint64 serie2 = UltimoNumeroNota(55, 2);
    Nota(7401, serie);
    Nota(7402, "not_modelo='65'," + serie);
    Nota(7403, "not_serie=2");
    Nota(7404, "not_lan_emi='L',not_num=9000");
    for (int id : {7401, 7402, 7403, 7404}) {
        Moeda numero;
        ASSERT_TRUE(ConfirmaNumeroNota(numero, id));
        const int modelo = id == 7402 ? 65 : 55;
        Confirma(id, modelo, id == 7403 ? 2 : 0, numero);
    }
    EXPECT_EQ(NumeroDe(7401), 1);
    EXPECT_EQ(NumeroDe(7402), 500);
    EXPECT_EQ(NumeroDe(7403), serie2 + 1);
    EXPECT_EQ(NumeroDe(7404), 9000);
    EXPECT_EQ(ProximoNumeroGerador(false), 2);
    EXPECT_EQ(UltimoNumeroNota(55, 2), serie2 + 1);
    EXPECT_EQ(ProximoNumeroGerador(true), 501);
}

// A number an own note holds is never handed out again: one brought in from the company's authorised XML
// (confirmed or still a quote) is passed over, and the counter goes past it; a supplier's note, another
// model or an issued quote's leftover number hold none.
TEST_F(NumerosNota, NumeroDeNotaPropriaImportadaNuncaDadoDeNovo) {
    const int serie = 7;
    const qint64 ultimo = UltimoNumeroNota(55, serie);
    const QString s = QStringLiteral("not_serie=%1,").arg(serie);
    const auto num = [ultimo](int mais) { return QString::number(ultimo + mais); };
    Nota(7460, s + "not_situacao='N',not_xml_importado='S',not_num=" + num(1));
    Nota(7461, s + "not_xml_importado='S',not_num=" + num(2)); // imported, not yet confirmed
    Nota(7462, s + "not_lan_emi='L',not_situacao='N',not_num=" + num(4));
    Nota(7463, s + "not_modelo='65',not_situacao='N',not_xml_importado='S',not_num=" + num(5));
    Nota(7464, s + "not_num=" + num(6)); // an issued quote's leftover number
    for (const int id : {7465, 7466, 7467, 7468}) {
        Nota(id, QStringLiteral("not_serie=%1").arg(serie));
        Moeda numero;
        ASSERT_TRUE(ConfirmaNumeroNota(numero, id));
        Confirma(id, 55, serie, numero);
    }
    EXPECT_EQ(NumeroDe(7465), ultimo + 3);
    EXPECT_EQ(NumeroDe(7466), ultimo + 4);
    EXPECT_EQ(NumeroDe(7467), ultimo + 5);
    EXPECT_EQ(NumeroDe(7468), ultimo + 6);
    EXPECT_EQ(UltimoNumeroNota(55, serie), ultimo + 6);
}

TEST_F(NumerosNota, RedefinicaoForaDaFaixaRecusada) {
    Redefine(false, 41);
    for (double invalido : {0.0, 1000000000.0}) {
        Roteiro().RespondeSN(true);
        Roteiro().Responde(TipoDialogo::PedeValor, Valor(invalido));
        Roteiro().EsperaMensagem("Número Inválido.");
        RedefineProximoNumero(false);
        EXPECT_EQ(Contador(false), 40) << invalido;
    }
    Redefine(false, 999999999);
    EXPECT_EQ(Contador(false), 999999998);

    // A "no" or a cancelled prompt changes nothing.
    Roteiro().RespondeSN(false);
    RedefineProximoNumero(false);
    Roteiro().RespondeSN(true);
    Roteiro().Cancela(TipoDialogo::PedeValor);
    RedefineProximoNumero(false);
    EXPECT_EQ(Contador(false), 999999998);
    Redefine(false, 1);
}

// A number a note of the company's already holds in the model and series is refused, naming the highest
// one; a note numbered by another workstation while the number is typed counts too.
TEST_F(NumerosNota, DuasEstacoesRedefinicaoNaoRepeteNumeroUsado) {
    // Series 0 configured, whatever an earlier test of the run left.
    const QVariant serieAntes = ValorTeste("select first 1 serie_nf from config");
    ExecutaTeste("update config set serie_nf='0'");
    const auto zera = [] {
        ExecutaTeste("update or insert into notas_numeracao(nnu_id,nnu_modelo,nnu_serie,nnu_ultimo)values("
                     "55000,55,0,0)matching(nnu_id)");
    };
    Nota(7410, "not_situacao='N',not_serie=0,not_num=40");
    Nota(7411, "not_situacao='N',not_serie=0,not_num=90,not_lan_emi='L'"); // a supplier's number
    Nota(7412, "not_situacao='N',not_serie=0,not_num=95,not_modelo='65'"); // another model
    Nota(7413, "not_situacao='N',not_serie=2,not_num=97");                 // another series
    // the company's own authorised XML brought in: its number is taken at the authority
    Nota(7415, "not_situacao='N',not_serie=0,not_num=45,not_xml_importado='S'");
    const auto usado = [](int maior) {
        return QStringLiteral(
                   "O número digitado já foi usado: a maior nota do modelo 55 série 0 tem o número "
                   "%1. Digite um número maior que %1.")
            .arg(maior);
    };
    const struct {
        double novo;
        int maior; // 0: accepted
    } casos[] = {{40, 45}, {12, 45}, {45, 45}, {46, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.novo);
        zera();
        Roteiro().RespondeSN(true, "Cuidado. Tem certeza que deseja alterar o próximo número de ");
        Roteiro().Responde(TipoDialogo::PedeValor, Valor(c.novo), "Digite o novo número de ");
        if (c.maior) Roteiro().EsperaMensagem(usado(c.maior));
        RedefineProximoNumero(false);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Contador(false), c.maior ? 0 : qint64(c.novo) - 1);
    }

    // Another workstation confirms note 60 while this one types 50.
    zera();
    SegundaEstacao b;
    Roteiro().RespondeSN(true, "Cuidado. Tem certeza que deseja alterar o próximo número de ");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(50), "Digite o novo número de ");
    Roteiro().Durante([&b] { b.Faz([] { Nota(7414, "not_situacao='N',not_serie=0,not_num=60"); }); });
    Roteiro().EsperaMensagem(usado(60));
    ExecutaTeste("delete from notas where not_id=7415");
    RedefineProximoNumero(false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Contador(false), 0);
    ExecutaTeste(serieAntes.isNull()
                     ? QStringLiteral("update config set serie_nf=null")
                     : QStringLiteral("update config set serie_nf='%1'").arg(serieAntes.toString()));
}

// The counter the question showed was changed on another workstation while the number was typed: the
// other workstation's counter stands and the user is told.
TEST_F(NumerosNota, DuasEstacoesContadorRedefinidoEmOutraEstacaoFica) {
    Redefine(false, 41);
    ASSERT_EQ(Contador(false), 40);
    const int serie = ValorTeste("select first 1 serie_nf from config").toString().trimmed().toInt();
    SegundaEstacao b;
    Roteiro().RespondeSN(true, "Cuidado. Tem certeza que deseja alterar o próximo número de ");
    Roteiro().Responde(TipoDialogo::PedeValor, Valor(50), "Digite o novo número de ");
    Roteiro().Durante([&b, serie] {
        b.Faz([serie] {
            Bdfb->ExecSQL(QStringLiteral("update notas_numeracao set nnu_ultimo=70 where nnu_id=%1")
                              .arg(55000 + serie));
        });
    });
    Roteiro().EsperaMensagem("O próximo número de NF-e foi alterado em outra estação. Nada foi gravado.");
    RedefineProximoNumero(false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Contador(false), 70);
    Redefine(false, 1);
}

TEST_F(NumerosNota, SoAdministradorRedefine) {
    Redefine(true, 10);
    Direitos.fill(u'N');
    for (bool nfce : {false, true}) {
        Roteiro().EsperaMensagem("Você não tem acesso a esta opção do sistema.");
        nfce ? NotaS::RedefinirprximonmerodeNFe1Click() : NotaS::Redefinirprximonmerodenotafiscal1Click();
    }
    Roteiro().EsperaMensagem("10");
    NotaS::ConsultarprximonmerodeNFCe1Click();
    EXPECT_EQ(Contador(true), 9);
}

} // namespace

// Card payments: the payments of an order document stored as NOTAS_PAG rows, and the dial-TEF file
// exchange with the terminal program, played by a thread that answers in the exchange folder.
#include "core/bdfb.h"
#include "core/servicossistema.h"
#include "core/varglobal.h"
#include "notes/tef_discado.h"
#include "tests/notes/nota_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"
#include "tests/support/limpeza_teste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using namespace NotaS;

QStringList Le(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList l = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    while (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

void Grava(const QString& caminho, const QStringList& linhas) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho + ".parte");
    f.open(QIODevice::WriteOnly);
    f.write(linhas.join("\r\n").toLatin1() + "\r\n");
    f.close();
    QFile::remove(caminho);
    QFile::rename(caminho + ".parte", caminho);
}

// The terminal program: reads each request, acknowledges it and writes the answer `responde` gives.
class GerenciadorPadrao {
public:
    using Resposta = std::function<QStringList(const QStringList& pedido)>;
    // `reconhece` says which requests are acknowledged; all of them without it.
    using Reconhece = std::function<bool(const QStringList& pedido)>;
    explicit GerenciadorPadrao(Resposta responde, bool reconhece = true, Reconhece quais = {})
        : responde_(std::move(responde)), reconhece_(reconhece), quais_(std::move(quais)),
          linha_([this] { Laco(); }) {}
    ~GerenciadorPadrao() {
        parar_ = true;
        linha_.join();
    }
    QList<QStringList> Pedidos() const {
        std::lock_guard t(m_);
        return pedidos_;
    }

private:
    void Laco() {
        while (!parar_) {
            const QString req = ArquivoTefDial("REQ/INTPOS.001");
            if (QFileInfo::exists(req)) {
                const QStringList pedido = Le(req);
                QFile::remove(req);
                {
                    std::lock_guard t(m_);
                    pedidos_ << pedido;
                }
                if (reconhece_ && (!quais_ || quais_(pedido))) {
                    Grava(ArquivoTefDial("RESP/INTPOS.STS"), pedido);
                    const QStringList r = responde_ ? responde_(pedido) : QStringList();
                    if (!r.isEmpty()) Grava(ArquivoTefDial("RESP/INTPOS.001"), r);
                }
            }
            QThread::msleep(5);
        }
    }
    Resposta responde_;
    bool reconhece_;
    Reconhece quais_;
    std::atomic<bool> parar_{false};
    mutable std::mutex m_;
    QList<QStringList> pedidos_;
    std::thread linha_;
};

QString Campo(const QStringList& pedido, const QString& prefixo) {
    for (const QString& l : pedido)
        if (l.startsWith(prefixo)) return l.mid(10);
    return {};
}

class TefDiscado : public BancoNota {
protected:
    void SetUp() override {
        BancoNota::SetUp();
        antes_ = TemposTef;
        TemposTef = {20, 7, 10, 30, 10, 20, 5};
        ApagaPastaTeste(ArquivoTefDial({}));
        for (const char* f :
             {"TEFZORB.TXT", "INTPOS1000.001", "CV_1000.TXT", "CANCELA1000.001", "INTPOS.001"})
            QFile::remove(ArquivoTrabalhoTef(QLatin1String(f)));
        ExecutaTeste("delete from notas_pag");
        ExecutaTeste("delete from creden_cartao");
        ExecutaTeste("insert into creden_cartao(cre_id,cre_nome,cre_cnpj)values(5,'CIELO','01027058000191')");
        Nota(7001);
        Roteiro().Limpa();
    }
    void TearDown() override {
        TemposTef = antes_;
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoNota::TearDown();
    }
    TemposTefDiscado antes_;
};

TEST_F(TefDiscado, PagamentosDoPedidoPorTipo) {
    const QString xml =
        "<DADOS>"
        "<pag><tPag>98</tPag><vPag>10,00</vPag></pag>"
        "<pag><tPag>01</tPag><vPag>1.234,56</vPag><nomeCred>CIELO</nomeCred><tBand>1</tBand></pag>"
        "<pag><tPag>04</tPag><vPag>50,00</vPag><tpIntegra>2</tpIntegra><nomeCred>CIELO</nomeCred>"
        "<cAut>999</cAut></pag>"
        "<pag><tPag>03</tPag><vPag>200,00</vPag><tpIntegra>1</tpIntegra><nomeCred>CIELO</nomeCred>"
        "<tBand>2</tBand><cAut>ABC123</cAut><comprovanteTef>\"LINHA 1\"§\"LINHA 2\"</comprovanteTef></pag>"
        "<pag><tPag>03</tPag><vPag>30,00</vPag><tpIntegra>1</tpIntegra><nomeCred>CIELO</nomeCred>"
        "<tBand>3</tBand><comprovanteTef>BANESE DOC: 778899 AUTENT: X</comprovanteTef></pag>"
        "<pag><tPag></tPag><vPag>5,00</vPag></pag>"
        "</DADOS>";
    PagamentosXML(7001, xml);
    const QString linhas =
        "select npg_tpag||'|'||cast(npg_vpag*100 as integer)||'|'||coalesce(npg_tpintegra,'')||'|'||"
        "coalesce(cre_id,-1)||'|'||coalesce(npg_tband,-1)||'|'||coalesce(npg_caut,'') "
        "from notas_pag where not_id=7001 order by npg_id";
    QStringList obtidas;
    Bdfb->Consulta_Em_StringList(linhas, &obtidas);
    EXPECT_EQ(obtidas, QStringList({"99|1000||-1|-1|", "1|123456||-1|-1|", "4|5000|2|-1|-1|",
                                    "3|20000|1|5|2|ABC123", "3|3000|1|5|3|778899"}));
    QStringList comprovante;
    Bdfb->CarregarTexto("NOTAS_PAG", "NPG_ID", "NPG_COM_TEF",
                        ValorTeste("select npg_id from notas_pag where npg_caut='ABC123'").toString(),
                        comprovante);
    EXPECT_EQ(comprovante, QStringList({"LINHA 1", "LINHA 2"}));
}

TEST_F(TefDiscado, CredenciadoraDesconhecidaAvisaENaoGravaSoEsse) {
    Roteiro().EsperaMensagem("Credenciadora não \"REDE X\" cadastrada.");
    // The order is one document: its payments under its root, as the web order carries them.
    PagamentosXML(7001, "<DADOS><pag><tPag>03</tPag><vPag>10,00</vPag><nomeCred>REDE X</nomeCred></pag>"
                        "<pag><tPag>01</tPag><vPag>7,00</vPag></pag></DADOS>");
    EXPECT_EQ(ValorTeste("select count(*) from notas_pag where not_id=7001").toInt(), 1);
}

// The payments are the order's document's: one inside a comment is none; one with an attribute, a CDATA
// value or a prefix is one.
TEST_F(TefDiscado, PagamentosLidosDoDocumentoDoPedido) {
    PagamentosXML(7001, "<DADOS><!-- <pag><tPag>01</tPag><vPag>999,00</vPag></pag> -->"
                        "<pag nItem=\"1\"><tPag>01</tPag><vPag>1,00</vPag></pag>"
                        "<pag><tPag><![CDATA[02]]></tPag><vPag>2,00</vPag></pag>"
                        "<v:pag xmlns:v=\"urn:v\"><v:tPag>99</v:tPag><v:vPag>3,00</v:vPag></v:pag></DADOS>");
    QStringList obtidas;
    Bdfb->Consulta_Em_StringList("select npg_tpag||'|'||cast(npg_vpag*100 as integer) from notas_pag "
                                 "where not_id=7001 order by npg_id",
                                 &obtidas);
    EXPECT_EQ(obtidas, QStringList({"1|100", "2|200", "99|300"}));
}

TEST_F(TefDiscado, GerenciadorAtivo) {
    GerenciadorPadrao programa(nullptr);
    Roteiro().EsperaMensagem("O Gerenciador Padrão está ativo!");
    VerificaseGerenciadorPadroestativo1Click();
    ASSERT_EQ(programa.Pedidos().size(), 1);
    EXPECT_EQ(programa.Pedidos().first().first(), "000-000 = ATV");
    EXPECT_EQ(programa.Pedidos().first().last(), "999-999 = 0");
    EXPECT_FALSE(QFileInfo::exists(ArquivoTefDial("RESP/INTPOS.STS")));
}

TEST_F(TefDiscado, FuncoesAdministrativasPedemAutorizacaoDeUmAdministrador) {
    GerenciadorPadrao programa(nullptr);
    AutorizaAdministrador(false);
    ff1Click();
    EXPECT_TRUE(programa.Pedidos().isEmpty());
}

TEST_F(TefDiscado, GerenciadorParadoAvisaDepoisDasSeteLeituras) {
    GerenciadorPadrao programa(nullptr, false);
    Roteiro().EsperaMensagem("O Gerenciador Padrão não está ativo! (ATV)");
    EXPECT_FALSE(OperacaoTef(false));
}

// An approved administrative transaction: the receipt kept, printed and the transaction confirmed.
TEST_F(TefDiscado, AdministrativaAprovadaConfirmaComOsCamposDaResposta) {
    GerenciadorPadrao programa([](const QStringList& p) -> QStringList {
        const QString op = Campo(p, "000-000");
        if (op != "ADM") return {};
        return {"000-000 = ADM",
                "001-000 = " + Campo(p, "001-000"),
                "002-000 = 77",
                "003-000 = 100",
                "009-000 = 0",
                "010-000 = REDE",
                "012-000 = 5544",
                "027-000 = FIN",
                "028-000 = 2",
                "029-001 = \"COMPROVANTE\"",
                "029-002 = \"VIA CLIENTE\"",
                "030-000 = OPERACAO OK",
                "999-999 = 0"};
    });
    EXPECT_TRUE(OperacaoTef(true));
    const auto pedidos = programa.Pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    const QStringList cnf = pedidos.at(1);
    EXPECT_EQ(cnf.first(), "000-000 = CNF");
    EXPECT_EQ(cnf.mid(1), QStringList({"001-000 = " + Campo(pedidos.at(0), "001-000"), "002-000 = 77",
                                       "010-000 = REDE", "012-000 = 5544", "027-000 = FIN", "999-999 = 0"}));
    // nothing is left pending
    EXPECT_FALSE(QFileInfo::exists(ArquivoTrabalhoTef("TEFZORB.TXT")));
    EXPECT_FALSE(QFileInfo::exists(ArquivoTrabalhoTef("INTPOS1000.001")));
    EXPECT_FALSE(QFileInfo::exists(ArquivoTrabalhoTef("CV_1000.TXT")));
}

// A confirmation the program never acknowledges leaves the transaction pending with its answer, and the
// user is told.
TEST_F(TefDiscado, ConfirmacaoSemRespostaContinuaPendente) {
    GerenciadorPadrao programa(
        [](const QStringList& p) -> QStringList {
            if (Campo(p, "000-000") != "ADM") return {};
            return {"000-000 = ADM", "001-000 = " + Campo(p, "001-000"), "009-000 = 0",
                    "028-000 = 1",   "029-001 = \"COMPROVANTE\"",        "999-999 = 0"};
        },
        true, [](const QStringList& p) { return Campo(p, "000-000") != "CNF"; });
    Roteiro().EsperaMensagem("não respondeu à confirmação da transação TEF");
    EXPECT_TRUE(OperacaoTef(true));
    EXPECT_EQ(TransacaoTefPendente(), 1000);
    EXPECT_TRUE(QFileInfo::exists(ArquivoTrabalhoTef("INTPOS1000.001")));
    EXPECT_EQ(Le(ArquivoTrabalhoTef("TEFZORB.TXT")), QStringList({" 1000    A    T"}));
}

// A request that can't reach the terminal's folder (full, read-only) is told with its cause and waits for
// no answer (no "not active" for a program that never got it); the file there stays as it was. A missing
// folder is made (every other test starts without one).
TEST_F(TefDiscado, PedidoQueAPastaRecusaDizACausaENaoEspera) {
    for (const CasoRecusa& caso : CasosRecusa) {
        if (caso.tipo == CasoRecusa::SemPasta) continue;
        SCOPED_TRACE(caso.nome);
        DiscoPequeno disco(ArquivoTefDial("REQ"));
        if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
        PreparaRecusa(disco, caso, "INTPOS.001", "anterior");
        Roteiro().Limpa();
        Roteiro().EsperaMensagem("Não foi possível gravar o arquivo " + ArquivoTefDial("REQ/INTPOS.001") +
                                 ".\r\r" + caso.causa);
        EXPECT_FALSE(OperacaoTef(false));
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(LeArquivoDoDisco(ArquivoTefDial("REQ/INTPOS.001")), "anterior");
        EXPECT_EQ(disco.Arquivos(), QStringList{"INTPOS.001"});
    }
}

TEST_F(TefDiscado, TransacaoRecusadaMostraAMensagemDoPrograma) {
    GerenciadorPadrao programa([](const QStringList& p) -> QStringList {
        return {"000-000 = ADM", "001-000 = " + Campo(p, "001-000"), "009-000 = FF",
                "030-000 = TRANSACAO CANCELADA", "999-999 = 0"};
    });
    Roteiro().EsperaMensagem("TRANSACAO CANCELADA");
    // Cancelled at the program: the function did not run.
    EXPECT_FALSE(OperacaoTef(true));
    EXPECT_EQ(programa.Pedidos().size(), 1);
}

// The administrative functions write nothing in the database: their authorization is recorded once the
// program ran one, never on a wrong password, a program that does not answer or a function cancelled there.
TEST_F(TefDiscado, FuncaoAdministrativaRegistraAutorizacaoSoQuandoRodou) {
    enum class Fim { SenhaErrada, SemResposta, Cancelada, Feita };
    for (const Fim fim : {Fim::SenhaErrada, Fim::SemResposta, Fim::Cancelada, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        ExecutaTeste("delete from autorizacao_operacao");
        Roteiro().Limpa();
        GerenciadorPadrao programa(
            [fim](const QStringList& p) -> QStringList {
                if (Campo(p, "000-000") != "ADM") return {};
                return {"000-000 = ADM", "001-000 = " + Campo(p, "001-000"),
                        fim == Fim::Cancelada ? "009-000 = FF" : "009-000 = 0",
                        "030-000 = OPERACAO " + QString(fim == Fim::Cancelada ? "CANCELADA" : "OK"),
                        "999-999 = 0"};
            },
            fim != Fim::SemResposta);
        {
            AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
            if (fim == Fim::SenhaErrada) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            if (fim == Fim::Cancelada) Roteiro().EsperaMensagem("OPERACAO CANCELADA");
            if (fim == Fim::Feita) Roteiro().EsperaMensagem("OPERACAO OK");
            ff1Click();
            EXPECT_EQ(administrador.operacoes,
                      QStringList{NomeOperacao(OperacaoGuardada::OperacaoAdministrativaTef)});
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(programa.Pedidos().size(), fim == Fim::SenhaErrada ? 0 : 1);
        EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao where auo_operacao='" +
                             NomeOperacao(OperacaoGuardada::OperacaoAdministrativaTef) + "'")
                      .toInt(),
                  fim == Fim::Feita ? 1 : 0);
        EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao").toInt(), fim == Fim::Feita ? 1 : 0);
    }
}

// A partial answer (no closing line) is thrown away and waited for again.
TEST_F(TefDiscado, RespostaParcialEDescartadaEEsperadaDeNovo) {
    const QString arquivo = ArquivoTrabalhoTef("resposta.001");
    Grava(arquivo, {"000-000 = ADM", "001-000 = 1"});
    RespostaTef r;
    std::thread completa([&] {
        while (QFileInfo::exists(arquivo))
            QThread::msleep(2);
        Grava(arquivo, {"000-000 = ADM", "001-000 = 1", "009-000 = 0", "999-999 = 0"});
    });
    EXPECT_TRUE(LeRespostaTef("ADM", "1", r, arquivo));
    completa.join();
    EXPECT_EQ(r.Valor(9), "0");
    EXPECT_FALSE(LeRespostaTef("ADM", "2", r, ArquivoTrabalhoTef("nenhuma.001")));
}

TEST_F(TefDiscado, PendenciaDoArquivoDeControle) {
    const QString controle = ArquivoTrabalhoTef("TEFZORB.TXT");
    EXPECT_EQ(TransacaoTefPendente(), 0);
    Grava(controle, {"  900    C    T", " 1000    A    T"});
    EXPECT_EQ(TransacaoTefPendente(), 1000);
    FechaTransacaoTef();
    EXPECT_EQ(Le(controle), QStringList({"  900    C    T"}));
    EXPECT_EQ(TransacaoTefPendente(), 0);
    Grava(controle, {"  900    A    T"});
    FechaTransacaoTef();
    EXPECT_EQ(Le(controle), QStringList({"  900    C    T"}));
    // an answer that no longer exists closes nothing but the control file
    Grava(controle, {" 1000    A    T"});
    ConfirmaTransacaoTef();
    EXPECT_FALSE(QFileInfo::exists(controle));
}

} // namespace

// Internal requisitions: confirming against balance and commitments, cancelling back, the state kept
// together with the stock movement, and the rights.
#include "core/bdfb.h"
#include "core/relogio_empresa.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/compromissos.h"
#include "stock/frmrequisicao.h"
#include "stock/grade_estoque.h"
#include "stock/movimenta_estoque.h"
#include "stock/requisicoes.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Readable failures.
static void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}

QString Valor(const QString& sql) {
    return Bdfb->SelectUmValor(sql);
}

void RespondeValor(double valor, const QString& contem = {}) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = valor;
    Roteiro().Responde(TipoDialogo::PedeValor, r, contem);
}

const QString Curta = QStringLiteral("Atenção, não existe saldo suficiente desse ítem no estoque ");

class Requisicoes_ : public ::testing::Test {
protected:
    void SetUp() override {
        // Requisitions hold products and places: gone first, and again at the end for the other tests.
        EsvaziaTabelas({"requisicao"});
        EsvaziaBanco();
        InsereEstoque(1, "NORMAL");
        InsereEstoque(2, "NAO CONFORME");
        InsereMaterial(1, "RQ", "ROLAMENTO");
        InsereMaterial(2, "LT", "LOTE");
        Executa("update materiais set mat_prcom=3");
        InsereSaldo(1, 1, 10);
        InsereSaldo(2, 1, 3);
        for (int id : {901, 902}) {
            Executa(QStringLiteral("delete from usuario where usu_id=%1").arg(id));
            Executa(QStringLiteral("insert into usuario(usu_id,usu_login,usu_nome,usu_tipo,usu_dh_atualiza) "
                                   "values(%1,'U%1','USUARIO %1',0,'2024-01-01')")
                        .arg(id));
        }
        IdUsuario = 901;
        Direitos.fill(u'S');
    }
    void TearDown() override {
        EsvaziaTabelas({"requisicao"});
        Direitos = direitosAntes_;
        IdUsuario = usuarioAntes_;
    }
    // Commitments of RQ: `separados` units held by a lot, plus a reservation up to `total`.
    static void Compromissos(int total, int separados) {
        Executa("insert into lotep(lop_id,mat_id,lop_quant,lop_situacao) values(9301,'LT',1,'A')");
        Executa(QStringLiteral("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant,ilp_quant_r,ilp_quant_s) "
                               "values(9301,9301,'RQ',%1,%1,0)")
                    .arg(separados));
        Executa("insert into reserva(res_id,res_obs) values(9301,'R')");
        Executa(QStringLiteral("insert into itemre(ire_id,res_id,mat_pk,ire_quant) values(9301,9301,1,%1)")
                    .arg(total - separados));
    }
    static QString Campo(int req, const char* coluna) {
        return Valor(
            QStringLiteral("select %1 from requisicao where req_id=%2").arg(QLatin1String(coluna)).arg(req));
    }

    std::array<QChar, QuantidadeDireitos> direitosAntes_ = Direitos;
    int usuarioAntes_ = IdUsuario;
};

TEST_F(Requisicoes_, ConfirmadaSemDocumentoTiraOEstoqueECanceladaDevolve) {
    const int req = Requisicoes::Insere("RQ", 4, 1, "manutencao");
    ASSERT_GT(req, 0);
    EXPECT_EQ(Campo(req, "req_situacao"), "A");

    IdUsuario = 902;
    Roteiro().Cancela(TipoDialogo::PedeValor, "Digite o Nº do Documento:");
    ASSERT_TRUE(Requisicoes::Confirma(req));
    EXPECT_EQ(Campo(req, "req_situacao"), "C");
    EXPECT_EQ(Campo(req, "req_doc"), "0");
    EXPECT_EQ(Campo(req, "usu_id_c"), "902");
    EXPECT_EQ(TdmoB::SaldoEstoque(1, 1), Moeda(6));
    EXPECT_EQ(
        Valor(QStringLiteral("select flu_quant from fluxo_novo where flu_tipo=7 and flu_doc=%1").arg(req)),
        "-4");

    // A second confirmation (another workstation's list) is refused and moves nothing.
    Roteiro().Cancela(TipoDialogo::PedeValor);
    Roteiro().EsperaMensagem("foi mudada");
    EXPECT_FALSE(Requisicoes::Confirma(req));
    EXPECT_EQ(TdmoB::SaldoEstoque(1, 1), Moeda(6));

    Roteiro().RespondeSN(true, "cancelar a requisição selecionada");
    ASSERT_TRUE(Requisicoes::Cancela(req));
    EXPECT_NE(Campo(req, "req_dh_c"), "");
    EXPECT_EQ(TdmoB::SaldoEstoque(1, 1), Moeda(10));
    EXPECT_EQ(
        Valor(QStringLiteral("select flu_quant from fluxo_novo where flu_tipo=8 and flu_doc=%1").arg(req)),
        "4");
    Roteiro().RespondeSN(true);
    Roteiro().EsperaMensagem("foi mudada");
    EXPECT_FALSE(Requisicoes::Cancela(req));
    EXPECT_EQ(TdmoB::SaldoEstoque(1, 1), Moeda(10));
}

TEST_F(Requisicoes_, DuasEstacoesConfirmandoSoUmaTiraOEstoque) {
    const int req = Requisicoes::Insere("RQ", 4, 1, "manutencao");
    SegundaEstacao b;
    bool deB = false;
    Roteiro().Cancela(TipoDialogo::PedeValor, "Digite o Nº do Documento:");
    b.AntesDaEscrita([&] { deB = Requisicoes::Confirma(req); });
    Roteiro().Cancela(TipoDialogo::PedeValor, "Digite o Nº do Documento:");
    Roteiro().EsperaMensagem("foi mudada");
    EXPECT_FALSE(Requisicoes::Confirma(req));
    EXPECT_TRUE(deB);
    EXPECT_EQ(TdmoB::SaldoEstoque(1, 1), Moeda(6));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from fluxo_novo where flu_doc=%1").arg(req)), "1");
}

// Another workstation reserves free units after the requisition was asked for and before it is confirmed:
// the balance and what is committed are read again under the product's lock, and the reserved units are
// not taken.
TEST_F(Requisicoes_, UnidadesReservadasEmOutraEstacaoAntesDaConfirmacaoNaoSaem) {
    const int req = Requisicoes::Insere("RQ", 4, 1, "manutencao");
    SegundaEstacao b;
    b.AntesDaEscrita([] {
        Bdfb->ExecSQL("insert into reserva(res_id,res_obs) values(9302,'R')");
        Bdfb->ExecSQL("insert into itemre(ire_id,res_id,mat_pk,ire_quant) values(9302,9302,1,8)");
    });
    RespondeValor(12);
    Roteiro().EsperaMensagem(Curta + "NORMAL,\r sendo que 8 unidade(s)do produto está(ão) reservada(s).");
    EXPECT_FALSE(Requisicoes::Confirma(req));
    TransacaoBanco::AntesDaProxima({});
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(req, "req_situacao"), "A");
    EXPECT_EQ(TdmoB::SaldoEstoque(1, 1), Moeda(10));
    Executa("delete from itemre where ire_id=9302");
    Executa("delete from reserva where res_id=9302");
}

TEST_F(Requisicoes_, CompromissosDoNormalRecusamComAMensagemCerta) {
    struct Caso {
        int comprometido, separado, quant;
        QString mensagem;
    };
    const Caso casos[] = {
        {8, 2, 5, Curta + "NORMAL,\r sendo que 8 unidade(s)do produto está(ão) reservada(s)."},
        {8, 7, 5,
         Curta +
             "NORMAL, sendo que 8 unidade(s)do produto está(ão) reservada(s) e 7 está(ão) separadas(s). Essa "
             "requisição não poderá ser confirmada."},
        {0, 0, 11, Curta + "NORMAL. Essa requisição não poderá ser confirmada."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.separado);
        EsvaziaTabelas({"itemlp", "lotep", "itemre", "reserva", "requisicao"});
        if (c.comprometido > 0) Compromissos(c.comprometido, c.separado);
        const int req = Requisicoes::Insere("RQ", c.quant, 1, "x");
        Roteiro().Limpa();
        RespondeValor(12);
        Roteiro().EsperaMensagem();
        EXPECT_FALSE(Requisicoes::Confirma(req));
        EXPECT_EQ(Roteiro().Mensagens().value(0), c.mensagem);
        EXPECT_EQ(Campo(req, "req_situacao"), "A");
    }
    EXPECT_EQ(Valor("select count(*) from fluxo_novo"), "0");
}

TEST_F(Requisicoes_, ForaDoNormalCompromissosNaoContam) {
    Compromissos(8, 2);
    const int req = Requisicoes::Insere("RQ", 3, 2, "x");
    RespondeValor(55);
    ASSERT_TRUE(Requisicoes::Confirma(req));
    EXPECT_EQ(Campo(req, "req_doc"), "55");
    EXPECT_EQ(TdmoB::SaldoEstoque(1, 2), Moeda(0));
}

TEST_F(Requisicoes_, SaidaRecusadaPeloFluxoDeixaARequisicaoAberta) {
    const int req = Requisicoes::Insere("RQ", 2, 1, "x");
    const QString dh = Campo(req, "req_dh");
    // The check passes but the ledger refuses, as when another workstation took the balance in between
    // (here a negative commitment makes the check pass over a balance of 1).
    Executa("update materiais_saldo set ms_saldo=1 where est_id=1");
    Executa("insert into reserva(res_id,res_obs) values(9302,'R')");
    Executa("insert into itemre(ire_id,res_id,mat_pk,ire_quant) values(9302,9302,1,-5)");
    RespondeValor(9);
    Roteiro().EsperaMensagem("não tem saldo suficiente");
    EXPECT_FALSE(Requisicoes::Confirma(req));
    EXPECT_EQ(Campo(req, "req_situacao"), "A");
    EXPECT_EQ(Campo(req, "req_dh"), dh);
    EXPECT_EQ(Campo(req, "usu_id_c"), "");
    EXPECT_EQ(Campo(req, "req_doc"), "");
    EXPECT_EQ(Valor("select count(*) from fluxo_novo"), "0");
    EXPECT_EQ(TdmoB::SaldoEstoque(1, 1), Moeda(1));
}

TEST_F(Requisicoes_, DireitosDeRequisicaoEDoEstoque) {
    const int req = Requisicoes::Insere("RQ", 1, 1, "x");
    Direitos.fill(u'N');
    Direitos[59] = u'S'; // normal stock only
    Roteiro().EsperaMensagem(MsgSemAcesso);
    EXPECT_FALSE(Requisicoes::PodeInserir());
    Roteiro().EsperaMensagem(MsgSemAcesso);
    EXPECT_FALSE(Requisicoes::Apaga(req));
    RespondeValor(0);
    EXPECT_TRUE(Requisicoes::Confirma(req));

    const int outra = Requisicoes::Insere("RQ", 1, 2, "x");
    RespondeValor(0);
    Roteiro().EsperaMensagem("Você não tem acesso a esse estoque.");
    EXPECT_FALSE(Requisicoes::Confirma(outra));
    EXPECT_EQ(Campo(outra, "req_situacao"), "A");
}

// Goods sold by weight: 7,5 kg asked out of 10 with 2,5 kg reserved leaves exactly 2,5 and returns 7,5
// when cancelled; the committed 2,5 kg holds back 2,5, not a whole 3 (which refused what was free).
TEST_F(Requisicoes_, PesoFracionadoSaiEVoltaExatoContraOComprometidoExato) {
    Executa("insert into reserva(res_id,res_obs) values(9303,'R')");
    Executa("insert into itemre(ire_id,res_id,mat_pk,ire_quant) values(9303,9303,1,2.5)");
    const auto requisicao = [](int id, const char* quant) {
        Executa(QStringLiteral(
                    "insert into requisicao(req_id,req_dh,mat_pk,req_quant,req_obs,req_situacao,est_id,"
                    "usu_id)values(%1,current_timestamp,1,%2,'peso','A',1,901)")
                    .arg(id)
                    .arg(QLatin1String(quant)));
        return id;
    };
    const int demais = requisicao(9401, "7.6");
    RespondeValor(0);
    Roteiro().EsperaMensagem(Curta + "NORMAL,\r sendo que 2,5 unidade(s)do produto está(ão) reservada(s).");
    EXPECT_FALSE(Requisicoes::Confirma(demais));
    EXPECT_EQ(Campo(demais, "req_situacao"), "A");

    const int req = requisicao(9402, "7.5");
    RespondeValor(0);
    ASSERT_TRUE(Requisicoes::Confirma(req));
    EXPECT_EQ(TdmoB::SaldoEstoque(1, 1), Moeda::DeDouble(2.5));
    EXPECT_EQ(
        Valor(QStringLiteral("select flu_quant from fluxo_novo where flu_tipo=7 and flu_doc=%1").arg(req)),
        "-7,5");
    Roteiro().RespondeSN(true, "cancelar a requisição selecionada");
    ASSERT_TRUE(Requisicoes::Cancela(req));
    EXPECT_EQ(TdmoB::SaldoEstoque(1, 1), Moeda(10));
    Executa("delete from itemre where ire_id=9303");
    Executa("delete from reserva where res_id=9303");
}

TEST_F(Requisicoes_, TelaMostraConfirmacaoEListagem) {
    const int req = Requisicoes::Insere("RQ", 2, 1, "troca de rolamento");
    TfrmRequisicao f;
    f.show();
    ASSERT_EQ(f.grd->model()->rowCount(), 1);
    EXPECT_EQ(f.RequisicaoAtual(), req);
    EXPECT_TRUE(f.cmdA->isVisible());
    IdUsuario = 902;
    RespondeValor(321);
    f.cmdCoClick();
    EXPECT_EQ(f.VisaoAtual(), TfrmRequisicao::Confirmados);
    EXPECT_EQ(f.cmdCo->text(), "Cancelar");
    EXPECT_FALSE(f.cmdA->isVisible());
    ASSERT_EQ(f.grd->model()->rowCount(), 1);
    EXPECT_EQ(CelulaEstoque(f.grd, "CONFIRMACAO"), "U902");
    EXPECT_EQ(CelulaEstoque(f.grd, "ESTOQUE"), "1 - NORMAL");
    EXPECT_TRUE(f.grab().save(QDir::temp().filePath("frmrequisicao.png")));

    const QDate hoje = HojeEmpresa();
    const QStringList linhas = Requisicoes::LinhasListagem(hoje, hoje);
    const QString linha = linhas.filter("ROLAMENTO").value(0);
    EXPECT_TRUE(
        linha.startsWith(QString::number(req).rightJustified(5) + ' ' + hoje.toString("dd/MM/yy") + " RQ"));
    EXPECT_TRUE(linha.contains(QStringLiteral("    2 NORMAL         321 U901       troca de rolamento")));
    EXPECT_TRUE(Requisicoes::LinhasListagem(hoje.addDays(1), hoje.addDays(2)).filter("ROLAMENTO").isEmpty());
}

} // namespace

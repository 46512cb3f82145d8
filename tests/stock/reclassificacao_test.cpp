// Reclassification: the origin's conditions, the typed fields, the balance check against commitments,
// and the pair of movements that moves quantity and cost exactly or leaves nothing recorded.
#include "core/bdfb.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/compromissos.h"
#include "stock/frmreclass.h"
#include "stock/movimenta_estoque.h"
#include "stock/reclassificacao.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Readable failures.
static void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}

QString Valor(const QString& sql) {
    return Bdfb->SelectUmValor(sql);
}

const QString Curta = QStringLiteral("Atenção, não existe saldo suficiente desse ítem no estoque ");

class Reclassificacoes : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaBanco();
        EsvaziaTabelas({"reclass_mat"});
        InsereEstoque(1, "NORMAL");
        InsereEstoque(2, "NAO CONFORME");
        InsereMaterial(1, "ORI", "ORIGEM");
        InsereMaterial(2, "DES", "DESTINO");
        InsereMaterial(3, "ZER", "SEM NCM");
        Executa("update materiais set mat_ncm='8501.10.00', mat_prcom=12.3456");
        Executa("update materiais set mat_ncm='0000.00.00' where mat_pk=3");
        InsereSaldo(1, 1, 10);
        InsereSaldo(2, 1, 3);
        IdUsuario = 77;
        Direitos.fill(u'S');
    }
    void TearDown() override {
        Direitos = direitosAntes_;
        IdUsuario = usuarioAntes_;
    }
    // Commitments of the origin: 2 units reserved for a lot, 2 more by a reservation.
    static void CompromissosDaOrigem() {
        Executa("insert into lotep(lop_id,mat_id,lop_quant,lop_situacao) values(9201,'DES',1,'A')");
        Executa("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant,ilp_quant_r,ilp_quant_s) "
                "values(9201,9201,'ORI',2,2,0)");
        Executa("insert into reserva(res_id,res_obs) values(9201,'R')");
        Executa("insert into itemre(ire_id,res_id,mat_pk,ire_quant) values(9201,9201,1,2)");
    }

    std::array<QChar, QuantidadeDireitos> direitosAntes_ = Direitos;
    int usuarioAntes_ = IdUsuario;
};

TEST_F(Reclassificacoes, OrigemSemNCMOuSemCustoRecusada) {
    Moeda custo;
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(Reclassificacao::OrigemAceita("ZER", custo));
    Executa("update materiais set mat_prcom=0 where mat_pk=2");
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(Reclassificacao::OrigemAceita("DES", custo));
    EXPECT_EQ(Roteiro().Mensagens(), (QStringList{"Este ítem não pode ser selecionado. NCM zerado.",
                                                  "O custo dessa mercadoria está inválido."}));
    EXPECT_TRUE(Reclassificacao::OrigemAceita("ORI", custo));
    EXPECT_EQ(custo, Moeda::DeDouble(12.3456));
}

TEST_F(Reclassificacoes, CamposDigitadosInvalidosRecusados) {
    struct Caso {
        const char* quantidade;
        int custo;
        const char* obs;
        const char* mensagem;
    };
    for (const Caso c :
         {Caso{"0", 5, "X", "Quantidade Inválida."},
          Caso{"2,5", 5, "X", "Quantidade Inválida: só se reclassificam unidades inteiras."},
          Caso{"1.000,5", 5, "X", "Quantidade Inválida: só se reclassificam unidades inteiras."},
          Caso{"", 5, "X", "Quantidade Inválida."}, Caso{"-3", 5, "X", "Quantidade Inválida."},
          Caso{"1.5", 5, "X", "Quantidade Inválida."}, Caso{"dois", 5, "X", "Quantidade Inválida."},
          Caso{"3", 0, "X", "Custo Inválido."}, Caso{"3", 5, "   ", "Observação Inválida."}}) {
        SCOPED_TRACE(c.quantidade);
        Roteiro().Limpa();
        Roteiro().EsperaMensagem();
        EXPECT_EQ(Reclassificacao::Confirma(1, "ORI", "DES", c.quantidade, Moeda(c.custo), c.obs), 0);
        EXPECT_EQ(Roteiro().Mensagens(), QStringList{QString::fromUtf8(c.mensagem)});
    }
    EXPECT_EQ(Valor("select count(*) from reclass_mat"), "0");
    EXPECT_EQ(Valor("select count(*) from fluxo_novo"), "0");
}

// A quantity typed with the thousands point is the number the user wrote, not a refusal.
// Goods sold by weight: 2,5 kg of the origin become 2,5 kg of the destination, the origin's 2,5 kg
// committed holding back 2,5 (not 3); a serial-controlled product on either side moves whole units only.
TEST_F(Reclassificacoes, PesoFracionadoReclassificadoExato) {
    const QChar antes = std::exchange(QuantFracionada, QChar(u'S'));
    Executa("insert into reserva(res_id,res_obs) values(9202,'R')");
    Executa("insert into itemre(ire_id,res_id,mat_pk,ire_quant) values(9202,9202,1,2.5)");
    const int chave = Reclassificacao::Confirma(1, "ORI", "DES", "7,5", Moeda(12), "peso");
    EXPECT_GT(chave, 0) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(Valor(QStringLiteral("select rm_quant from reclass_mat where rm_id=%1").arg(chave)), "7,5");
    EXPECT_EQ(TdmoB::SaldoEstoque(1, 1), Moeda::DeDouble(2.5));
    EXPECT_EQ(TdmoB::SaldoEstoque(2, 1), Moeda::DeDouble(7.5));

    Executa("update materiais set mat_ns='P' where mat_pk=2");
    Roteiro().EsperaMensagem("Quantidade Inválida: só se reclassificam unidades inteiras.");
    EXPECT_EQ(Reclassificacao::Confirma(1, "DES", "ORI", "0,5", Moeda(12), "peso"), 0);
    QuantFracionada = antes;
    EXPECT_EQ(Valor("select count(*) from reclass_mat"), "1");
    Executa("delete from itemre where ire_id=9202");
    Executa("delete from reserva where res_id=9202");
}

TEST_F(Reclassificacoes, QuantidadeComPontoDeMilharReclassificaOMilhar) {
    Executa("update materiais_saldo set ms_saldo=1500 where est_id=1 and mat_pk=1");
    const int chave = Reclassificacao::Confirma(1, "ORI", "DES", " 1.000 ", Moeda(12), "milhar");
    ASSERT_GT(chave, 0) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(Valor(QStringLiteral("select rm_quant from reclass_mat where rm_id=%1").arg(chave)), "1000");
    EXPECT_EQ(TdmoB::SaldoEstoque(1, 1), Moeda(500));
    EXPECT_EQ(TdmoB::SaldoEstoque(2, 1), Moeda(1000));
}

TEST_F(Reclassificacoes, SaldoDoNormalDescontaCompromissos) {
    CompromissosDaOrigem();
    ASSERT_EQ(TdmoB::SaldoLinhaMontagem("ORI"), 4);
    ASSERT_EQ(TdmoB::separado("ORI"), 2);
    EXPECT_TRUE(Reclassificacao::ConfereEstoque(1, "ORI", 6));

    // 10 - 4 < 7 but 10 - 2 >= 7: asked.
    Roteiro().RespondeSN(false, "4 unidade(s) do produto está(ão) reservada(s).");
    EXPECT_FALSE(Reclassificacao::ConfereEstoque(1, "ORI", 7));
    Roteiro().RespondeSN(true, "Deseja mesmo assim confirmar essa requisição?");
    EXPECT_TRUE(Reclassificacao::ConfereEstoque(1, "ORI", 7));
    EXPECT_EQ(Roteiro().Mostrados().back().texto,
              Curta +
                  "NORMAL,\r sendo que 4 unidade(s) do produto está(ão) reservada(s).\r Deseja mesmo assim "
                  "confirmar essa requisição?");

    Roteiro().Limpa();
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(Reclassificacao::ConfereEstoque(1, "ORI", 9));
    EXPECT_EQ(Roteiro().Mensagens().value(0),
              Curta + "NORMAL, sendo que 4 unidade(s) do produto está(ão) reservada(s) e 2 está(ão) "
                      "separadas(s). Essa requisição não poderá ser confirmada.");
}

// Another workstation reserves units of the origin after the check and before the reclassification is
// written: read again under the product's lock, the reserved units are not taken.
TEST_F(Reclassificacoes, UnidadesReservadasEmOutraEstacaoDepoisDaConferenciaNaoSaem) {
    SegundaEstacao b;
    b.AntesDaEscrita([] {
        Bdfb->ExecSQL("insert into reserva(res_id,res_obs) values(9202,'R')");
        Bdfb->ExecSQL("insert into itemre(ire_id,res_id,mat_pk,ire_quant) values(9202,9202,1,8)");
    });
    Roteiro().EsperaMensagem(Curta + "NORMAL");
    EXPECT_EQ(Reclassificacao::Confirma(1, "ORI", "DES", "4", Moeda(12), "X"), 0);
    TransacaoBanco::AntesDaProxima({});
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Valor("select count(*) from reclass_mat"), "0");
    EXPECT_EQ(TdmoB::SaldoEstoque(1, 1), Moeda(10));
    Executa("delete from itemre where ire_id=9202");
    Executa("delete from reserva where res_id=9202");
}

TEST_F(Reclassificacoes, ForaDoNormalSemCompromissosEComDireito) {
    CompromissosDaOrigem(); // not counted outside the normal place
    EXPECT_TRUE(Reclassificacao::ConfereEstoque(2, "ORI", 3));
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(Reclassificacao::ConfereEstoque(2, "ORI", 5));
    EXPECT_EQ(Roteiro().Mensagens().value(0),
              Curta + "NAO CONFORME. Essa requisição não poderá ser confirmada.");

    Direitos.fill(u'N');
    Direitos[59] = u'S';
    EXPECT_TRUE(Reclassificacao::ConfereEstoque(1, "ORI", 1));
    Roteiro().Limpa();
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(Reclassificacao::ConfereEstoque(2, "ORI", 1));
    EXPECT_EQ(Roteiro().Mensagens().value(0), "Você não tem acesso a esse estoque.");
}

TEST_F(Reclassificacoes, ConfirmadaMoveQuantidadeECustoExatos) {
    InsereSaldo(1, 2, 5);
    Executa("update materiais set mat_prcom=20 where mat_pk=2");
    const Moeda custo = Moeda::DeDouble(12.3456);
    const int chave = Reclassificacao::Confirma(1, "ORI", "DES", "4", custo, "codigo errado");
    ASSERT_GT(chave, 0);

    EXPECT_EQ(TdmoB::SaldoEstoque(1, 1), Moeda(6));
    EXPECT_EQ(TdmoB::SaldoEstoque(2, 1), Moeda(9));
    EXPECT_EQ(TdmoB::MAT_PRCOM("ORI"), custo); // an exit keeps the average
    // Destination: 5 at 20 and 4 at the origin's cost.
    EXPECT_EQ(TdmoB::MAT_PRCOM("DES"), CustoMedioApos(Moeda(20), Moeda(5), custo, Moeda(4)));

    EXPECT_EQ(
        Valor(QStringLiteral("select count(*) from fluxo_novo where flu_tipo=15 and flu_doc=%1").arg(chave)),
        "2");
    const auto Fluxo = [chave](int pk, const char* coluna) {
        return Valor(QStringLiteral("select %1 from fluxo_novo where flu_doc=%2 and mat_pk=%3")
                         .arg(QLatin1String(coluna))
                         .arg(chave)
                         .arg(pk));
    };
    EXPECT_EQ(Fluxo(1, "flu_quant"), "-4");
    EXPECT_EQ(Fluxo(1, "flu_custo"), "49,3824");
    EXPECT_EQ(Fluxo(2, "flu_quant"), "4");
    EXPECT_EQ(Fluxo(2, "flu_custo"), "49,3824");
    const auto Registro = [chave](const char* coluna) {
        return Valor(QStringLiteral("select %1 from reclass_mat where rm_id=%2")
                         .arg(QLatin1String(coluna))
                         .arg(chave));
    };
    EXPECT_EQ(Registro("mat_id_o"), "ORI");
    EXPECT_EQ(Registro("mat_id_d"), "DES");
    EXPECT_EQ(Registro("rm_quant"), "4");
    EXPECT_EQ(Registro("rm_custo"), "12,35");
    EXPECT_EQ(Registro("rm_obs"), "CODIGO ERRADO");
    EXPECT_EQ(Registro("est_id"), "1");
    EXPECT_EQ(Registro("usu_id"), "77");
}

TEST_F(Reclassificacoes, SaidaRecusadaPeloFluxoNaoDeixaNadaGravado) {
    // The balance fell after the check: the ledger refuses the exit and nothing stays.
    Roteiro().EsperaMensagem("não tem saldo suficiente");
    EXPECT_EQ(Reclassificacao::Grava(2, "ORI", "DES", 5, Moeda(12), "X"), 0);
    EXPECT_EQ(Valor("select count(*) from reclass_mat"), "0");
    EXPECT_EQ(Valor("select count(*) from fluxo_novo"), "0");
    EXPECT_EQ(TdmoB::SaldoEstoque(2, 2), Moeda(0));
}

TEST_F(Reclassificacoes, EntradaQueFalhaDesfazASaida) {
    // A destination the ledger cannot write (no such product): the origin's exit goes back with it.
    Roteiro().EsperaMensagem(); // the database's error
    Roteiro().EsperaMensagem("A reclassificação foi desfeita.");
    EXPECT_EQ(Reclassificacao::Grava(1, "ORI", "NAOHA", 2, Moeda(12), "X"), 0);
    EXPECT_EQ(Valor("select count(*) from reclass_mat"), "0");
    EXPECT_EQ(TdmoB::SaldoEstoque(1, 1), Moeda(10));
    EXPECT_EQ(TdmoB::MAT_PRCOM("ORI"), Moeda::DeDouble(12.3456));
    EXPECT_EQ(Valor("select count(*) from fluxo_novo"), "0") << "one transaction: no reversal to write";
}

TEST_F(Reclassificacoes, TelaListaAReclassificacaoConfirmada) {
    TfrmReclass f;
    f.show();
    EXPECT_EQ(f.ZorbDBGrid1->model()->rowCount(), 0);
    ASSERT_TRUE(f.IniciaEntrada("ORI", "DES"));
    EXPECT_TRUE(f.pan->isVisible());
    EXPECT_FALSE(f.pan1->isVisible());
    EXPECT_EQ(f.edtC->text(), "12,35");
    EXPECT_EQ(f.edtDescD->text(), "DESTINO");
    f.edtQ->setText("2");
    f.edtObs->setText("TROCA");
    EXPECT_TRUE(f.grab().save(QDir::temp().filePath("frmreclass_entrada.png")));
    EXPECT_GT(f.ConfirmaNoEstoque(1), 0);
    EXPECT_TRUE(f.pan1->isVisible());
    ASSERT_EQ(f.ZorbDBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(f.edtDO->text(), "ORIGEM");
    EXPECT_EQ(f.edtObsL->text(), "TROCA");
    EXPECT_TRUE(f.grab().save(QDir::temp().filePath("frmreclass.png")));
}

} // namespace

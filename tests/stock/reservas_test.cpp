// Reservations: the free-stock check when an item is added, the owners' rule, removing and separating
// items, and what the reservations commit of the normal stock.
#include "core/bdfb.h"
#include "core/reivindica_registro.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/compromissos.h"
#include "stock/dmob_estoque.h"
#include "stock/frmreserva.h"
#include "stock/reservas.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QDir>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Readable failures.
static void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}

void RespondeValor(double valor, const QString& contem = {}) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = valor;
    Roteiro().Responde(TipoDialogo::PedeValor, r, contem);
}

QString Valor(const QString& sql) {
    return Bdfb->SelectUmValor(sql);
}

void InsereUsuario(int id, const QString& nome) {
    Executa(QStringLiteral("delete from usuario where usu_id=%1").arg(id));
    Executa(QStringLiteral("insert into usuario(usu_id,usu_login,usu_nome,usu_tipo,usu_dh_atualiza) "
                           "values(%1,'L%1','%2',0,'2024-01-01')")
                .arg(id)
                .arg(nome));
}

class Reservas_ : public ::testing::Test {
protected:
    void SetUp() override {
        EsvaziaBanco();
        InsereEstoque(1, "NORMAL");
        InsereMaterial(1, "P1", "PARAFUSO");
        InsereMaterial(2, "P2", "PORCA");
        InsereSaldo(1, 1, 10);
        InsereSaldo(1, 2, 3);
        InsereUsuario(801, "ANA");
        InsereUsuario(802, "BETO");
        InsereUsuario(803, "CAIO");
        Entra(801, false);
    }
    void TearDown() override {
        Direitos = direitosAntes_;
        IdUsuario = usuarioAntes_;
    }
    static void Entra(int usuario, bool administrador) {
        IdUsuario = usuario;
        Direitos.fill(administrador ? u'S' : u'N');
    }
    // A reservation of ANA, with BETO as user 2.
    static int ReservaDaAna() {
        Entra(801, false);
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "pedido do cliente x", "Observações:");
        const int res = Reservas::NovaReserva();
        Reservas::GravaUsuario2(Reservas::LeReserva(res), 802);
        return res;
    }
    static QString QuantItem(int res, int pk) {
        return Valor(QStringLiteral("select sum(ire_quant) from itemre where res_id=%1 and mat_pk=%2")
                         .arg(res)
                         .arg(pk));
    }

    std::array<QChar, QuantidadeDireitos> direitosAntes_ = Direitos;
    int usuarioAntes_ = IdUsuario;
};

TEST_F(Reservas_, ReservaDentroDoEstoqueLivreComprometeONormal) {
    const int res = ReservaDaAna();
    ASSERT_GT(res, 0);
    EXPECT_EQ(Valor(QStringLiteral("select res_obs from reserva where res_id=%1").arg(res)),
              "PEDIDO DO CLIENTE X");
    EXPECT_EQ(Valor(QStringLiteral("select res_usuario from reserva where res_id=%1").arg(res)), "ANA");

    RespondeValor(4, "Digite a Quantidade:");
    RespondeValor(12.5, "Digite o Valor:");
    EXPECT_TRUE(Reservas::InsereItem(res, "P1"));
    EXPECT_EQ(QuantItem(res, 1), "4");
    EXPECT_EQ(Valor(QStringLiteral("select ire_prven from itemre where res_id=%1").arg(res)), "12,5");
    EXPECT_EQ(TdmoB::SaldoLinhaMontagem("P1"), 4);
    EXPECT_EQ(TdmoB::Reserva("P1"), 4);

    // Only 6 are still free: 7 more is refused, nothing written.
    RespondeValor(7);
    Roteiro().EsperaMensagem(MsgSemEstoque);
    EXPECT_FALSE(Reservas::InsereItem(res, "P1"));
    EXPECT_EQ(Roteiro().Mensagens().value(0), MsgSemEstoque + " essa reserva. ");
    EXPECT_EQ(QuantItem(res, 1), "4");

    // The product already reserved: the quantity is added when confirmed, the price not asked again.
    RespondeValor(6);
    Roteiro().RespondeSN(true, "Essa reserva já possui esse ítem.");
    EXPECT_TRUE(Reservas::InsereItem(res, "P1"));
    EXPECT_EQ(QuantItem(res, 1), "10");
    RespondeValor(1);
    Roteiro().EsperaMensagem(MsgSemEstoque);
    EXPECT_FALSE(Reservas::InsereItem(res, "P1")); // nothing free any more
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from itemre where res_id=%1").arg(res)), "1");

    // Separated items count apart in the session table.
    Entra(801, true);
    EXPECT_TRUE(Reservas::Separa(res, true));
    TdmoB::CarregaReservado();
    ASSERT_EQ(QtdReservado, 1);
    EXPECT_EQ(Reservado[0].MAT_QUANT, 10);
    EXPECT_EQ(Reservado[0].MAT_QUANT_R, 10);
    EXPECT_EQ(Reservado[0].MAT_QUANT_S, 10);
    EXPECT_TRUE(Reservas::Separa(res, false));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from itemre where ire_sep is not null")), "0");
}

// A quantity past what an int holds is refused with the range, not wrapped into another (4294967297 once
// reserved 1).
TEST_F(Reservas_, QuantidadeForaDaFaixaRecusadaNaoReserva) {
    const int res = ReservaDaAna();
    ASSERT_GT(res, 0);
    for (const double quant : {4294967297.0, 999999999999.0, 0.0}) {
        SCOPED_TRACE(quant);
        Roteiro().Limpa();
        RespondeValor(quant, "Digite a Quantidade:");
        Roteiro().EsperaMensagem("Quantidade Inválida\rO valor aceito vai de 1 a 2.147.483.647.");
        EXPECT_FALSE(Reservas::InsereItem(res, "P1"));
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from itemre where res_id=%1").arg(res)), "0");
    }
}

TEST_F(Reservas_, AcrescimoRecusadoNaoMudaNada) {
    const int res = ReservaDaAna();
    RespondeValor(2);
    RespondeValor(0);
    ASSERT_TRUE(Reservas::InsereItem(res, "P2"));
    RespondeValor(1);
    Roteiro().RespondeSN(false, "Essa reserva já possui esse ítem.");
    EXPECT_FALSE(Reservas::InsereItem(res, "P2"));
    EXPECT_EQ(QuantItem(res, 2), "2");
}

TEST_F(Reservas_, CompromissosDeLotesDiminuemOLivre) {
    Executa("insert into lotep(lop_id,mat_id,lop_quant,lop_situacao) values(9101,'P2',1,'A')");
    Executa("insert into itemlp(ilp_id,lop_id,mat_id,ilp_quant,ilp_quant_r,ilp_quant_s) "
            "values(9101,9101,'P1',6,6,0)");
    const int res = ReservaDaAna();
    RespondeValor(5);
    Roteiro().EsperaMensagem(MsgSemEstoque);
    EXPECT_FALSE(Reservas::InsereItem(res, "P1"));
    EXPECT_EQ(Roteiro().Mensagens().value(0), MsgSemEstoque + " essa reserva. ");
    RespondeValor(4);
    RespondeValor(0);
    EXPECT_TRUE(Reservas::InsereItem(res, "P1"));
}

TEST_F(Reservas_, SoOsDonosOuUmAdministradorMudamAReserva) {
    const int res = ReservaDaAna();
    struct Caso {
        int usuario;
        bool administrador;
        bool dono;
    };
    for (const Caso c :
         {Caso{803, false, false}, Caso{801, false, true}, Caso{802, false, true}, Caso{803, true, true}}) {
        SCOPED_TRACE(c.usuario);
        Roteiro().Limpa();
        Entra(c.usuario, c.administrador);
        if (!c.dono) Roteiro().EsperaMensagem(Reservas::MsgOutroUsuario);
        EXPECT_EQ(Reservas::DonoDaReserva(Reservas::LeReserva(res)), c.dono);
        EXPECT_EQ(Roteiro().Mensagens(), c.dono ? QStringList() : QStringList{Reservas::MsgOutroUsuario});
    }
    // A stranger is refused before any prompt: adding, removing, changing, deleting.
    Entra(803, false);
    Roteiro().Limpa();
    for (int i = 0; i < 5; ++i)
        Roteiro().EsperaMensagem(Reservas::MsgOutroUsuario);
    EXPECT_FALSE(Reservas::InsereItem(res, "P1"));
    EXPECT_FALSE(Reservas::RemoveItem(res, 1));
    EXPECT_FALSE(Reservas::AlteraReserva(res));
    EXPECT_FALSE(Reservas::ApagaReserva(res));
    EXPECT_FALSE(Reservas::PodeDefinirUsuario2(Reservas::LeReserva(res)));
    EXPECT_EQ(Roteiro().Mensagens().size(), 5);
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from reserva where res_id=%1").arg(res)), "1");

    // User 2 may change it and becomes user 1, but not choose user 2.
    Entra(802, false);
    Roteiro().Limpa();
    Roteiro().EsperaMensagem(Reservas::MsgOutroUsuario);
    EXPECT_FALSE(Reservas::PodeDefinirUsuario2(Reservas::LeReserva(res)));
    Executa(QStringLiteral("update reserva set res_data='2020-01-01' where res_id=%1").arg(res));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "novo texto");
    EXPECT_TRUE(Reservas::AlteraReserva(res));
    EXPECT_EQ(Valor(QStringLiteral("select res_usuario from reserva where res_id=%1").arg(res)), "BETO");
    EXPECT_EQ(Valor(QStringLiteral("select res_obs from reserva where res_id=%1").arg(res)), "NOVO TEXTO");
    EXPECT_EQ(Valor(QStringLiteral("select cast(res_data as date) from reserva where res_id=%1").arg(res)),
              Valor("select current_date from rdb$database"));
}

TEST_F(Reservas_, RemoverItemParcialTotalOuAlemDoReservado) {
    const int res = ReservaDaAna();
    RespondeValor(5);
    RespondeValor(0);
    ASSERT_TRUE(Reservas::InsereItem(res, "P1"));
    const int item = Valor(QStringLiteral("select ire_id from itemre where res_id=%1").arg(res)).toInt();

    Roteiro().RespondeSN(true, "remover da reserva");
    RespondeValor(6, "Informe a quantidade:");
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(Reservas::RemoveItem(res, item));
    // the refusal now names the range the prompt takes
    EXPECT_EQ(Roteiro().Mensagens().value(0), "Quantidade Inválida.\rO valor aceito vai de 1 a 5.");
    EXPECT_EQ(QuantItem(res, 1), "5");

    Roteiro().RespondeSN(true);
    RespondeValor(2);
    EXPECT_TRUE(Reservas::RemoveItem(res, item));
    EXPECT_EQ(QuantItem(res, 1), "3");

    Roteiro().RespondeSN(true);
    RespondeValor(3);
    EXPECT_TRUE(Reservas::RemoveItem(res, item));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from itemre where res_id=%1").arg(res)), "0");
}

// A quantity stored by floating-point sums (0,1 + 0,2 is 0.30000000000000004) is claimed as it was read, to
// four decimals: the 0,3 shown is taken out whole (compared exactly, the claim never met it and the removal
// was refused as changed on another workstation).
TEST_F(Reservas_, ItemGravadoComoSomaDeDoublesSaiInteiro) {
    const int res = ReservaDaAna();
    RespondeValor(5);
    RespondeValor(0);
    ASSERT_TRUE(Reservas::InsereItem(res, "P1"));
    const int item = Valor(QStringLiteral("select ire_id from itemre where res_id=%1").arg(res)).toInt();
    Executa(QStringLiteral("update itemre set ire_quant=cast(0.1 as double precision)+cast(0.2 as double "
                           "precision) where ire_id=%1")
                .arg(item));
    Roteiro().RespondeSN(true, "remover da reserva");
    RespondeValor(0.3, "Informe a quantidade:");
    EXPECT_TRUE(Reservas::RemoveItem(res, item));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from itemre where res_id=%1").arg(res)), "0");
}

// Another workstation changes the item while this one's user types the quantity: the write is made only
// from the quantity the user was shown, so nothing goes below zero and nothing of the other is lost.
TEST_F(Reservas_, ItemMudadoEmOutraEstacaoEnquantoSeDigitaARemocaoERecusado) {
    const QString mudou =
        QStringLiteral("O ítem da reserva foi alterado ou removido em outra estação enquanto a "
                       "quantidade era informada. Nada foi alterado.");
    struct Caso {
        const char* nome;
        const char* outra; // what the other workstation does meanwhile
        int remover;
        const char* fica; // the item's quantity afterwards, empty when it is gone
    };
    const Caso casos[] = {
        {"outra tirou 3: tirar 4 deixaria -2", "update itemre set ire_quant=2 where ire_id=%1", 4, "2"},
        {"outra acrescentou 3: tirar tudo perderia os 3", "update itemre set ire_quant=8 where ire_id=%1", 5,
         "8"},
        {"outra removeu o ítem", "delete from itemre where ire_id=%1", 2, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EsvaziaTabelas({"itemre", "reserva"});
        const int res = ReservaDaAna();
        RespondeValor(5);
        RespondeValor(0);
        ASSERT_TRUE(Reservas::InsereItem(res, "P1"));
        const int item = Valor(QStringLiteral("select ire_id from itemre where res_id=%1").arg(res)).toInt();
        Roteiro().Limpa();
        Roteiro().RespondeSN(true, "remover da reserva");
        RespondeValor(c.remover, "Informe a quantidade:");
        Roteiro().Durante([&] { Executa(QString::fromLatin1(c.outra).arg(item)); });
        Roteiro().EsperaMensagem();
        EXPECT_FALSE(Reservas::RemoveItem(res, item));
        EXPECT_EQ(Roteiro().Mensagens(), QStringList{mudou});
        EXPECT_EQ(QuantItem(res, 1), QString::fromLatin1(c.fica));
    }

    // Adding to an item removed while the question was up adds nothing.
    EsvaziaTabelas({"itemre", "reserva"});
    const int res = ReservaDaAna();
    RespondeValor(2);
    RespondeValor(0);
    ASSERT_TRUE(Reservas::InsereItem(res, "P1"));
    Roteiro().Limpa();
    RespondeValor(1);
    Roteiro().RespondeSN(true, "Deseja acrescentar");
    Roteiro().Durante([&] { Executa(QStringLiteral("delete from itemre where res_id=%1").arg(res)); });
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(Reservas::InsereItem(res, "P1"));
    EXPECT_EQ(Roteiro().Mensagens(), QStringList{mudou});
    EXPECT_EQ(QuantItem(res, 1), "");
}

// Two workstations add the same product to a reservation, both having found it absent: the product is
// inserted once and the second is told; nor do both take the last free units.
TEST_F(Reservas_, DuasEstacoesIncluindoOMesmoItemSoUmaGrava) {
    struct Caso {
        const char* nome;
        const char* produto; // of the other workstation
        int quantOutra;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"o mesmo produto", "P1", 2,
         "Esse ítem foi incluído nessa reserva em outra estação enquanto a quantidade era informada. Nada "
         "foi alterado."},
        {"os mesmos últimos livres em outra reserva", "P1", 9, " essa reserva. "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EsvaziaTabelas({"itemre", "reserva"});
        const int res = ReservaDaAna();
        const int outraReserva = c.quantOutra == 9 ? ReservaDaAna() : res;
        // This workstation's prompts, then the other's, answered in turn.
        RespondeValor(3, "Digite a Quantidade:");
        RespondeValor(5, "Digite o Valor:");
        RespondeValor(c.quantOutra, "Digite a Quantidade:");
        RespondeValor(1, "Digite o Valor:");
        SegundaEstacao b;
        const QString produto = QString::fromLatin1(c.produto);
        b.AntesDaEscrita([=] { EXPECT_TRUE(Reservas::InsereItem(outraReserva, produto)); });
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        EXPECT_FALSE(Reservas::InsereItem(res, "P1"));
        TransacaoBanco::AntesDaProxima({});
        EXPECT_EQ(Valor("select count(*) from itemre where mat_pk=1"), "1");
        EXPECT_EQ(Valor("select cast(sum(ire_quant) as integer) from itemre"), QString::number(c.quantOutra));
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }
}

// Another workstation changes or deletes the reservation while its new description is typed or its removal
// asked: nothing of this one is written, and the user is told.
TEST_F(Reservas_, ReservaMudadaEmOutraEstacaoDuranteAPerguntaNaoEAlteradaNemApagada) {
    const struct {
        const char* nome;
        bool apaga; // else changes the description
        const char* daOutra;
        QString mensagem;
        const char* obsDepois;
    } casos[] = {
        {"descrição mudada", false, "update reserva set res_obs='DA OUTRA'", MsgRegistroMudouOutraEstacao,
         "DA OUTRA"},
        {"apagada", false, "delete from reserva", MsgRegistroApagadoOutraEstacao, ""},
        {"remoção com descrição mudada", true, "update reserva set res_obs='DA OUTRA'",
         MsgRegistroMudouOutraEstacao, "DA OUTRA"},
        {"remoção com usuário 2 mudado", true, "update reserva set res_usuario_c='CAIO'",
         MsgRegistroMudouOutraEstacao, "PEDIDO DO CLIENTE X"},
    };
    SegundaEstacao outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EsvaziaTabelas({"itemre", "reserva"});
        const int res = ReservaDaAna();
        Roteiro().Limpa();
        const auto daOutra = [&outra, sql = QString::fromLatin1(c.daOutra)] {
            outra.Faz([sql] { Bdfb->ExecSQL(sql); });
        };
        if (c.apaga) {
            Roteiro().RespondeSN(true, "apagar a Reserva");
            Roteiro().Durante(daOutra);
            Roteiro().EsperaMensagem(c.mensagem);
            EXPECT_FALSE(Reservas::ApagaReserva(res));
        } else {
            Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "nova descricao", "Observações:");
            Roteiro().Durante(daOutra);
            Roteiro().EsperaMensagem(c.mensagem);
            EXPECT_FALSE(Reservas::AlteraReserva(res));
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(
            Valor(QStringLiteral("select coalesce(max(res_obs),'') from reserva where res_id=%1").arg(res)),
            c.obsDepois);
    }

    // User 2 chosen on a reservation another workstation gave another user 2 meanwhile.
    EsvaziaTabelas({"itemre", "reserva"});
    const int res = ReservaDaAna();
    const Reservas::ReservaLida lida = Reservas::LeReserva(res);
    outra.Faz([res] {
        Bdfb->ExecSQL(QStringLiteral("update reserva set res_usuario_c='CAIO' where res_id=%1").arg(res));
    });
    Roteiro().Limpa();
    Roteiro().EsperaMensagem(MsgRegistroMudouOutraEstacao);
    EXPECT_FALSE(Reservas::GravaUsuario2(lida, 801));
    EXPECT_EQ(Valor(QStringLiteral("select res_usuario_c from reserva where res_id=%1").arg(res)), "CAIO");
}

TEST_F(Reservas_, SeparacaoPedeODireito) {
    const int res = ReservaDaAna();
    Roteiro().EsperaMensagem();
    EXPECT_FALSE(Reservas::Separa(res, true));
    EXPECT_EQ(Roteiro().Mensagens().value(0), "Você não tem acesso à separaração.");
    Direitos[Reservas::DireitoSeparacao] = u'S';
    EXPECT_TRUE(Reservas::Separa(res, true));
}

TEST_F(Reservas_, ApagarLevaOsItens) {
    const int res = ReservaDaAna();
    RespondeValor(1);
    RespondeValor(0);
    ASSERT_TRUE(Reservas::InsereItem(res, "P2"));
    Roteiro().RespondeSN(false, "apagar a Reserva");
    EXPECT_FALSE(Reservas::ApagaReserva(res));
    Roteiro().RespondeSN(true);
    EXPECT_TRUE(Reservas::ApagaReserva(res));
    EXPECT_EQ(Valor("select count(*) from itemre"), "0");
    EXPECT_EQ(TdmoB::SaldoLinhaMontagem("P2"), 0);
}

// Goods sold by weight: 2,5 kg is reserved, added, committed and taken out exactly; the free stock is
// counted to the gram; a serial-controlled product, or any product with fractions switched off, stays
// whole.
TEST_F(Reservas_, PesoFracionadoReservadoERemovidoExato) {
    const QChar antes = std::exchange(QuantFracionada, QChar(u'S'));
    const int res = ReservaDaAna();
    RespondeValor(2.5, "Digite a Quantidade:");
    RespondeValor(0, "Digite o Valor:");
    EXPECT_TRUE(Reservas::InsereItem(res, "P1"));
    EXPECT_EQ(QuantItem(res, 1), "2,5");
    RespondeValor(2.5);
    Roteiro().RespondeSN(true, "Essa reserva já possui esse ítem.");
    EXPECT_TRUE(Reservas::InsereItem(res, "P1"));
    EXPECT_EQ(QuantItem(res, 1), "5");
    EXPECT_EQ(TdmoB::SaldoLinhaMontagem("P1"), Moeda::DeDouble(5));
    // 5 kg still free: a gram more is refused.
    RespondeValor(5.001);
    Roteiro().EsperaMensagem(MsgSemEstoque);
    EXPECT_FALSE(Reservas::InsereItem(res, "P1"));
    const int item = Valor(QStringLiteral("select ire_id from itemre where res_id=%1").arg(res)).toInt();
    Roteiro().RespondeSN(true, "remover da reserva");
    RespondeValor(1.25, "Informe a quantidade:");
    EXPECT_TRUE(Reservas::RemoveItem(res, item));
    EXPECT_EQ(QuantItem(res, 1), "3,75");
    Roteiro().RespondeSN(true, "remover da reserva");
    RespondeValor(3.75, "Informe a quantidade:");
    EXPECT_TRUE(Reservas::RemoveItem(res, item));
    EXPECT_EQ(QuantItem(res, 1), "");

    // Serials count unit by unit whatever their kind, the alphanumeric product serials ('A') too (they
    // took fractions); a company without fractions takes whole units of anything.
    struct Caso {
        const char* mat;
        const char* ns;
        QChar frac;
    };
    for (const Caso& c : {Caso{"P2", "F", u'S'}, Caso{"P2", "A", u'S'}, Caso{"P2", "C", u'S'},
                          Caso{"P2", "P", u'S'}, Caso{"P1", "", u'N'}}) {
        const QString mat = QString::fromLatin1(c.mat);
        SCOPED_TRACE(c.mat + std::string(" ") + c.ns);
        if (*c.ns) Executa(QStringLiteral("update materiais set mat_ns='%1' where mat_pk=2").arg(c.ns));
        QuantFracionada = c.frac;
        Roteiro().Limpa();
        RespondeValor(2.5, "Digite a Quantidade:");
        Roteiro().EsperaMensagem("Quantidade Inválida\rO valor aceito vai de 1 a 2.147.483.647.");
        EXPECT_FALSE(Reservas::InsereItem(res, mat));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    QuantFracionada = antes;
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from itemre where res_id=%1").arg(res)), "0");
}

TEST_F(Reservas_, TelaLocalizaDiferenciandoMaiusculasERelata) {
    const int res1 = ReservaDaAna();
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "outra coisa");
    const int res2 = Reservas::NovaReserva();
    RespondeValor(2);
    RespondeValor(3.5);
    ASSERT_TRUE(Reservas::InsereItem(res1, "P1"));

    TfrmReserva f;
    f.show();
    ASSERT_EQ(f.grd->model()->rowCount(), 2);
    EXPECT_EQ(f.ReservaAtual(), res2);
    EXPECT_EQ(f.windowTitle(), "Reserva de Material");

    // Stored in upper case, compared as typed.
    Roteiro().EsperaMensagem("Não encontrada.");
    f.Localiza("cliente");
    Roteiro().RespondeSN(false, "Deseja localizar outra?");
    f.Localiza("CLIENTE");
    EXPECT_EQ(f.ReservaAtual(), res1);
    EXPECT_EQ(f.DBGrid1->model()->rowCount(), 1);
    EXPECT_TRUE(f.grab().save(QDir::temp().filePath("frmreserva.png")));

    const QStringList linhas = f.LinhasRelatorio(false);
    ASSERT_TRUE(linhas.contains("Relatório de Reservas de Estoque"));
    const QString item = linhas.filter("PARAFUSO").value(0);
    EXPECT_EQ(item, QStringLiteral("P1").leftJustified(20) + ' ' +
                        QStringLiteral("PARAFUSO").leftJustified(40) + ' ' +
                        QStringLiteral("2").rightJustified(7) + ' ' +
                        QStringLiteral("3,50").rightJustified(11));
    EXPECT_EQ(f.LinhasRelatorio(true).filter("ID    Data").size(), 2);
}

} // namespace

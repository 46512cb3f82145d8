// What a cancellation does to the note's receivables, and the serial check of an entry note.
#include "core/varglobal.h"
#include "notes/cancelamento_nota.h"
#include "tests/notes/nota_apoio.h"
#include "tests/support/banco_teste.h"

namespace {

class CancelamentoContas : public BancoNota {
protected:
    void SetUp() override {
        BancoTeste();
        ExecutaTeste("delete from conta_pr where not_id between 7960 and 7969");
        BancoNota::SetUp();
        ExecutaTeste("update or insert into usuario(usu_id,usu_nome,usu_tipo,usu_dh_atualiza)values(8172,"
                     "'CANCELA NOTA',0,current_timestamp)matching(usu_id)");
        usuarioAntes_ = IdUsuario;
        IdUsuario = 8172;
    }
    void TearDown() override {
        ExecutaTeste("delete from conta_pr where not_id between 7960 and 7969");
        IdUsuario = usuarioAntes_;
        BancoNota::TearDown();
    }
    static void Conta(int nota, int parcela, double valor, const char* situacao = "A", double pago = 0) {
        ExecutaTeste(
            QStringLiteral(
                "insert into conta_pr(cpr_id,cpr_tipo,cpr_dh_lanc,cpr_vencimento,cpr_valor,not_id,"
                "cpr_acres_desc,cpr_valor_pago,cpr_situacao,cpr_parcela,cpr_nparcelas,usu_id_lanc)values("
                "(select coalesce(max(cpr_id),0)+1 from conta_pr),'R',current_timestamp,"
                "current_timestamp,%1,%2,0,%3,'%4',%5,3,8172)")
                .arg(valor)
                .arg(nota)
                .arg(pago)
                .arg(QLatin1String(situacao))
                .arg(parcela));
    }

private:
    int usuarioAntes_ = 0;
};

TEST_F(CancelamentoContas, ParcelasIntocadasCanceladasTocadasGanhamEstorno) {
    const struct {
        const char* caso;
        double total;
        std::vector<double> parcelas;
        int paga;       // the instalment paid, 0 none
        double estorno; // the reversing row's value; 0: none, every instalment cancelled
    } casos[] = {
        {"tres abertas somando o total", 100, {33.33, 33.33, 33.34}, 0, 0},
        {"soma 100,40 contra 100,00 arredonda igual", 100, {50.2, 50.2}, 0, 0},
        {"uma paga", 100, {33.33, 33.33, 33.34}, 2, -100},
        {"soma diferente", 100, {60, 60}, 0, -100},
        {"total cortado nos centavos", 100.009, {50, 40}, 0, -100},
    };
    int nota = 7960;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Nota(nota, QStringLiteral("not_vtotal=%1,not_num=55,p_id=null").arg(c.total));
        for (size_t i = 0; i < c.parcelas.size(); ++i)
            Conta(nota, int(i + 1), c.parcelas[i], "A", c.paga == int(i + 1) ? c.parcelas[i] : 0);
        NotaS::EstornaContasCancelamento(nota, u'R', u'+', QStringLiteral("Venda"));
        const auto n = [nota](const QString& filtro) {
            return Numero(
                QStringLiteral("select count(*) from conta_pr where not_id=%1 and %2").arg(nota).arg(filtro));
        };
        if (c.estorno == 0) {
            EXPECT_EQ(n("cpr_situacao<>'C'"), 0);
            EXPECT_EQ(n("1=1"), double(c.parcelas.size()));
        } else {
            EXPECT_EQ(n("cpr_situacao='C'"), 0);
            EXPECT_EQ(
                Numero(QStringLiteral("select cpr_valor from conta_pr where not_id=%1 and cpr_historico="
                                      "'CANCELAMENTO NF -> Venda'")
                           .arg(nota)),
                c.estorno);
            EXPECT_EQ(TextoChar(QStringLiteral("select cpr_num_titulo from conta_pr where not_id=%1 and "
                                               "cpr_parcela=1 and cpr_nparcelas=1")
                                    .arg(nota)),
                      "55");
        }
        ++nota;
    }
}

TEST_F(CancelamentoContas, NotaCanceladaUmaVezSo) {
    Nota(7969, "not_situacao='N'");
    EXPECT_TRUE(CancelaNotaBD(7969, QStringLiteral("MOTIVO \"COM\" ASPAS")));
    EXPECT_EQ(TextoChar("select not_obs from notas where not_id=7969"), "MOTIVO COM ASPAS");
    EXPECT_EQ(Numero("select usu_id_x from notas where not_id=7969"), 8172);
    EXPECT_FALSE(Nulo("select not_dh_c from notas where not_id=7969"));
    // a second workstation that also cancels it changes nothing
    IdUsuario = 0;
    EXPECT_FALSE(CancelaNotaBD(7969, QStringLiteral("OUTRO")));
    EXPECT_EQ(TextoChar("select not_obs from notas where not_id=7969"), "MOTIVO COM ASPAS");
}

} // namespace

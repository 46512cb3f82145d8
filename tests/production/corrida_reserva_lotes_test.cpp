// Two workstations racing for real on one lot (tests/support/corrida_estacoes.h): one reserves a line
// from the lot screen while the other separates a line of the same lot. Both claim the open lot: the
// one that meets the other's write goes on when the lot and its line still allow it, and is told about
// the line otherwise; an open lot is never said to be confirmed, and no line is left half written.
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/frmproducao1.h"
#include "tests/production/banco_producao.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"

#include <QAction>
#include <QHeaderView>
#include <QSqlRecord>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <vector>

namespace {

constexpr int Lote = 100;
constexpr int Rodadas = 40;

const QString ItemAlterado = QStringLiteral("A reserva ou a separação desse ítem foi alterada ou o ítem "
                                            "removido em outra estação. Nada foi gravado.");
const QString Excessiva = QStringLiteral("Quantidade superior à necessária. A reserva não foi feita.");

// "reserva <ilp_id> <ms>": "Reservar Quantidade Total do Material Selecionado" on the line after a pause
// of its own; "separa <ilp_id> <ms>": "Separar Quantidade Total do Material Selecionado" (a user without
// the right to reserve: only the separation). "ok", or the messages the workstation saw.
const bool registrada = RegistraAcaoEstacao("lote_reserva_separa", [](int, const QString& pedido) {
    const QStringList partes = pedido.split(u' ');
    IdUsuario = 9001;
    Direitos.fill(u'N');
    DialogosEstacao().Mensagens();
    static TfrmProducao1* tela = new TfrmProducao1;
    QThread::msleep(partes.value(2).toULong());
    if (!tela->LocalizaLote(Lote)) return QStringLiteral("lote não localizado");
    const int ilp_id = partes.value(1).toInt();
    for (int i = 0; i < tela->LinhasItens(); ++i)
        if (tela->qR->record(i).value(QStringLiteral("ILP_ID")).toInt() == ilp_id)
            tela->grdI->setCurrentIndex(tela->qR->index(i, tela->grdI->horizontalHeader()->logicalIndex(0)));
    QAction* acao = tela->Item(partes.value(0) == QLatin1String("reserva")
                                   ? QStringLiteral("Reservar Quantidade Total do Material Selecionado")
                                   : QStringLiteral("Separar Quantidade Total do Material Selecionado"));
    if (!acao) return QStringLiteral("item de menu não encontrado");
    acao->trigger();
    const QStringList mensagens = DialogosEstacao().Mensagens();
    return mensagens.isEmpty() ? QStringLiteral("ok") : mensagens.join(u'|');
});

class CorridaReservaLotes : public ::testing::Test {
protected:
    void SetUp() override {
        Limpa();
        InsereUsuario(9001, QStringLiteral("CORRIDA"));
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(2, "C1", "PLACA");
        InsereMaterial(3, "C2", "GABINETE");
        Executa("update or insert into estoques(est_id,est_nome)values(1,'GERAL')matching(est_id)");
        InsereSaldo(1, 2, 100);
        InsereSaldo(1, 3, 100);
    }
    void TearDown() override { Limpa(); }
    static void Limpa() {
        Executa("delete from materiais_saldo");
        EsvaziaProducao();
    }
    // The open lot of 10, each line needing 10 with 4 reserved.
    static void Prepara() {
        Executa("delete from itemlp");
        Executa("delete from lotep");
        InsereLote({Lote, "E", "2024-05-20 09:00:00", "PROD1", 10});
        InsereItemLote(1, Lote, "C1", 1, 4);
        InsereItemLote(2, Lote, "C2", 1, 4);
    }
    // "reserved/separated" of a line.
    static QString RS(int ilp_id) {
        return Valor(QStringLiteral("select cast(ilp_quant_r as integer)||'/'||cast(ilp_quant_s as integer) "
                                    "from itemlp where ilp_id=%1")
                         .arg(ilp_id));
    }
};

// A line reserved on one workstation and a line of the same lot separated on the other at once. The
// reservation asks the line's whole need less what the screen showed separated; the separation takes
// what the screen showed reserved.
TEST_F(CorridaReservaLotes, DuasEstacoesReservaESeparacaoDoMesmoLote) {
    CorridaEstacoes corrida(QStringLiteral("lote_reserva_separa"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    struct Desfecho {
        QString reserva; // the answer of the reserving workstation
        QString separa;  // of the separating one
        QString linha1;  // the reserved line afterwards
        QString linha2;  // the separated line afterwards (the same line: empty)
    };
    const struct {
        const char* caso;
        int separada; // the line the second workstation separates
        std::vector<Desfecho> aceitos;
    } casos[] = {
        // The same line: whichever claims it first wins; the other finds it changed and is told so, or
        // read it after the first committed and goes on from there.
        {"mesma linha",
         1,
         {{"ok", "ok", "0/10", ""},
          {"ok", "ok", "6/4", ""},
          {"ok", ItemAlterado, "10/0", ""},
          {Excessiva, "ok", "0/4", ""}}},
        // Another line of the same lot: only the lot's claim is shared, and both go on.
        {"outra linha", 2, {{"ok", "ok", "10/0", "0/4"}}},
    };
    int rodadas = 0;
    for (const auto& c : casos) {
        std::map<std::string, int> vistos;
        // The race's budget shared by its cases.
        const PrazoRodadas prazo(PrazoCorridaMs / int(std::size(casos)));
        for (int r = 1; r <= Rodadas && prazo.Continua(r - 1); ++r) {
            Prepara();
            // The separation set off a little later round by round, so that it meets the reservation
            // before, inside and after its transaction.
            const QStringList respostas =
                corrida.Rodada({QStringLiteral("reserva 1 0"),
                                QStringLiteral("separa %1 %2").arg(c.separada).arg(r % 8 * 4)});
            ++rodadas;
            ASSERT_EQ(respostas.size(), 2);
            const QString linha1 = RS(1);
            const QString linha2 = c.separada == 1 ? QString() : RS(2);
            SCOPED_TRACE(std::string(c.caso) + ", rodada " + std::to_string(r) + ": " +
                         respostas.join(" / ").toStdString() + " -> " + linha1.toStdString() + " " +
                         linha2.toStdString());
            for (const QString& resposta : respostas) {
                EXPECT_FALSE(resposta.contains(QStringLiteral("já foi confirmado")))
                    << "um lote aberto dito confirmado";
                EXPECT_FALSE(resposta.contains(MsgRegistroAlteradoOutraEstacao))
                    << "a estação que encontrou a outra não seguiu adiante";
            }
            bool aceito = false;
            for (const Desfecho& d : c.aceitos)
                aceito = aceito || (respostas[0] == d.reserva && respostas[1] == d.separa &&
                                    linha1 == d.linha1 && linha2 == d.linha2);
            EXPECT_TRUE(aceito) << "desfecho fora dos possíveis";
            EXPECT_EQ(
                Valor(QStringLiteral("select lop_situacao from lotep where lop_id=%1").arg(Lote)).size(), 1);
            ++vistos[respostas.join(" / ").toStdString()];
        }
        std::cout << c.caso << ":";
        for (const auto& [desfecho, vezes] : vistos)
            std::cout << " [" << desfecho << "] " << vezes;
        std::cout << std::endl;
    }
    ConfereRodadas(rodadas, 2 * Rodadas);
    std::cout << "reserva e separação: " << rodadas << " rodadas" << std::endl;
}

} // namespace

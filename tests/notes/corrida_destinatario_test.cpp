// The recipient's copy refreshed from the registry at one workstation while another confirms and sends
// the same quote, through the server: the document sent always states the copy the note keeps.
#include "core/bdfb.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/frmdestinatario.h"
#include "notes/notas_dest.h"
#include "tests/notes/nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"

#include <QPushButton>
#include <QThread>

#include <iostream>

namespace {

constexpr int Cliente = 8092;

// "atualiza <nota>": the recipient dialog of an NF-e quote, or of a note confirmed and not sent, "Atualizar";
// "confirma <nota> <ms>": the quote confirmed and sent in one operation, "envia <nota> <ms>": the confirmed
// note claimed for its send as the transmission claims it, and authorised; either way the document carries
// the street of the copy it read (kept in NOT_OBS). Answers "feito" or the messages seen.
const bool destinatario = RegistraAcaoEstacao("destinatario", [](int, const QString& pedido) {
    DialogosEstacao().Mensagens();
    const QString nota = pedido.section(u' ', 1, 1);
    if (pedido.startsWith(QStringLiteral("atualiza"))) {
        TfrmNotas_Dest f;
        f.not_id = nota.toInt();
        f.tipo = u'2';
        f.FormActivate();
        f.cmdA->click();
    } else {
        // Started a little later in some rounds, so that the refresh wins some.
        QThread::msleep(pedido.section(u' ', 2, 2).toULong());
        const bool envia = pedido.startsWith(QStringLiteral("envia"));
        EmTransacao([&](TransacaoBanco& t) {
            t.Reivindica(
                QStringLiteral("update notas set not_situacao=\"N\",not_status_xml=3 where not_id=") + nota +
                    (envia ? QStringLiteral(" and not_situacao=\"N\" and not_status_xml=1")
                           : QStringLiteral(" and not_situacao=\"O\"")),
                QStringLiteral("Esta é uma nota já confirmada."));
            const QString rua =
                Bdfb->SelectUmValor(QStringLiteral("select dest_xlgr from notas_dest where not_id=") + nota);
            t.Executa(QStringLiteral("update notas set not_obs=") + TextoSQL(rua) +
                      QStringLiteral(" where not_id=") + nota);
        });
    }
    const QStringList mensagens = DialogosEstacao().Mensagens();
    return mensagens.isEmpty() ? QStringLiteral("feito") : mensagens.join(u'|');
});

using CorridaDestinatario = BancoNota;

TEST_F(CorridaDestinatario, DuasEstacoesAtualizaDestinatarioEnquantoOutraConfirma) {
    CorridaEstacoes corrida(QStringLiteral("destinatario"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    Pessoa(Cliente, QStringLiteral("CLIENTE DA CORRIDA"), QStringLiteral("p_cpf_cnpj,p_endereco"),
           QStringLiteral("'52998224725','RUA VELHA'"));
    int rodadas = 0, atualizadas = 0, recusadas = 0;
    for (int id = 7300; id < 7400 && corrida.NoPrazo(); ++id, ++rodadas) {
        const std::string onde = "nota " + std::to_string(id);
        ExecutaTeste(QStringLiteral("update cliente set p_endereco='RUA VELHA' where p_id=%1").arg(Cliente));
        Nota(id, QStringLiteral("p_id=%1,not_obs=null").arg(Cliente));
        TdmoB::Insere_Notas_Dest(id);
        // Every other round a note confirmed and not sent (or rejected), refreshed before it is sent again.
        const bool confirmada = id % 2 == 1;
        if (confirmada) AlteraNota(id, QStringLiteral("not_situacao='N',not_status_xml=1"));
        ExecutaTeste(QStringLiteral("update cliente set p_endereco='RUA NOVA' where p_id=%1").arg(Cliente));
        const QString n = QString::number(id);
        const QStringList respostas =
            corrida.Rodada({"atualiza " + n, (confirmada ? "envia " : "confirma ") + n + u' ' +
                                                 QString::number(id / 2 % 4 * 15)});
        ASSERT_EQ(respostas.size(), 2);
        const QString copia = Texto("select dest_xlgr from notas_dest where not_id=" + n);
        if (Numero("select count(*) from notas where not_status_xml=3 and not_id=" + n) == 1)
            EXPECT_EQ(TextoChar("select not_obs from notas where not_id=" + n), copia)
                << onde << ": " << respostas.join(" / ").toStdString();
        else
            EXPECT_NE(respostas[1], "feito") << onde;
        if (respostas[0] == QStringLiteral("feito")) {
            EXPECT_EQ(copia, "RUA NOVA") << onde;
            ++atualizadas;
        } else {
            // The loser told in the writer's words, nothing of the engine's.
            EXPECT_TRUE(respostas[0].contains(QStringLiteral("em outra estação")) ||
                        respostas[0] == MsgNotaTransmitidaDestinatario)
                << onde << ": " << respostas[0].toStdString();
            EXPECT_EQ(copia, "RUA VELHA") << onde;
            ++recusadas;
        }
        for (const QString& r : respostas)
            EXPECT_FALSE(r.contains(QStringLiteral("QSqlError"))) << onde << ": " << r.toStdString();
    }
    std::cout << "corrida destinatário: " << rodadas << " rodadas, " << atualizadas << " atualizadas antes, "
              << recusadas << " recusadas\n";
    ConfereRodadas(rodadas, 100, "destinatário contra confirmação");
}

} // namespace

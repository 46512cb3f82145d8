// Two workstations confirming notes at the same instant through the server, and a workstation killed in
// the middle of a confirmation: numbers never lost nor shared, keys never colliding, no note without its
// receivable or its stock exit, the loser told in Portuguese.
#include "core/aborta.h"
#include "core/arquivostexto.h"
#include "core/conexao.h"
#include "core/servicossistema.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/utilnfe.h"
#include "notes/confirma_nota.h"
#include "notes/frmnotas.h"
#include "notes/numeros_nota.h"
#include "shell/chaves_indices.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/notes/series_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"
#include "tests/support/dialogos_roteiro.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>

#include <iostream>

namespace {

constexpr int Cliente = 8091;
const QString Produto = QStringLiteral("ENSCORRIDA");

// The session a workstation's process needs, as the tests' fixture sets it.
void SessaoDaEstacao() {
    static bool feita = false;
    if (feita) return;
    feita = true;
    DataHoraServidor = QDateTime(QDate(2024, 5, 20), QTime(9, 30));
    Direitos.fill(u'S');
    MsgSemAcesso = QStringLiteral("Você não tem acesso a esta opção do sistema.");
    CNPJEmpresa = QStringLiteral("11222333000181");
    IdUsuario = 8170;
    UsaFinanceiro = u'S';
    NotaS::StatusServicoNFe = [](const QString&) { return u'N'; };
    // The company's certificate in this workstation's store: notes are signed at confirmation.
    InstalaCertificadoEmpresaTeste();
}

// Confirms the note named in the request; answers "confirmou" or the messages seen.
const bool confirma = RegistraAcaoEstacao("confirma_nota", [](int, const QString& pedido) {
    SessaoDaEstacao();
    DialogosEstacao().Mensagens();
    const int id = pedido.section(u' ', 0, 0).toInt();
    // One screen for the whole race, as a workstation keeps its screen open; the count starts after it.
    static TfrmNotaS* tela = new TfrmNotaS;
    if (pedido.contains(QStringLiteral("morre"))) ArmaMorte();
    try {
        tela->ConfirmaNota(id, false);
    } catch (const AbortaSilencioso&) {
        DialogosEstacao().Mostra({TipoDialogo::Mensagem, QStringLiteral("(abandonada)")});
    }
    const QStringList mensagens = DialogosEstacao().Mensagens();
    const QString resposta = QString::number(ChamadasDesdeArmar()) + u'|' + mensagens.join(u'|');
    return resposta;
});

class CorridaNotas : public BancoCorridaVendas {
protected:
    CorridaNotas() : BancoCorridaVendas(Cliente, "CLIENTE CORRIDA", Produto) {}

    // A sale quote of `quant` units at 10 with one instalment, operation `ct`, model 55 series 1.
    static void Venda(int id, int ct, int quant) {
        Nota(id, QStringLiteral("p_id=%1,est_id=1,not_ct=%2,not_vp=%3,not_vtotal=%3,not_serie=1")
                     .arg(Cliente)
                     .arg(ct)
                     .arg(quant * 10));
        Item(id, {.quant = double(quant), .prven = 10, .mat = Produto});
        CompletaEmissao(id);
        ExecutaTeste(QStringLiteral("insert into parcelanota(pn_id,not_id,pn_dias,pn_percentual)values("
                                    "gen_id(gen_parcelanota_pn_id,1),%1,30,100)")
                         .arg(id));
    }

    static QString Situacao(int id) {
        return TextoChar(QStringLiteral("select not_situacao from notas where not_id=%1").arg(id));
    }

    // A confirmed note has its number, its receivable and its stock exit; a quote has none of them.
    static void ConfereNota(int id, const std::string& onde) {
        const bool nota = Situacao(id) == QStringLiteral("N");
        const QString nid = QString::number(id);
        EXPECT_EQ(!Nulo("select not_num from notas where not_id=" + nid), nota) << onde << " nota " << id;
        EXPECT_EQ(ValorTeste("select count(*) from conta_pr where not_id=" + nid).toInt(), nota ? 1 : 0)
            << onde << " nota " << id;
        EXPECT_EQ(
            ValorTeste("select count(*) from fluxo_novo where flu_doc=" + nid + " and flu_tipo=1").toInt(),
            nota ? 1 : 0)
            << onde << " nota " << id;
    }

    // The numbers drawn since `antes` are exactly those of the notes confirmed, one after the other.
    static void SemLacuna(qint64 antes, int confirmadas, const std::string& onde) {
        const qint64 ultimo = UltimoNumeroNota(55, 1);
        EXPECT_EQ(ultimo, antes + confirmadas) << onde;
        EXPECT_EQ(ValorTeste(QStringLiteral("select count(distinct not_num) from notas where not_serie=1 and "
                                            "not_situacao='N' and not_num>%1 and not_num<=%2")
                                 .arg(antes)
                                 .arg(ultimo))
                      .toInt(),
                  confirmadas)
            << onde;
    }

    static bool MensagemPropria(const QString& resposta) {
        return !resposta.contains(QStringLiteral("QSqlError")) &&
               !resposta.contains(QStringLiteral("violation")) && resposta.section(u'|', 1).size() > 0;
    }

private:
};

struct Caso {
    const char* nome;
    bool mesmaNota;
    int ct;
    int saldo; // units in stock, each note selling one
};

TEST_F(CorridaNotas, DuasEstacoesConfirmamAoMesmoTempo) {
    const Caso casos[] = {
        {"notas diferentes", false, 203, 1000},
        {"mesma nota", true, 203, 1000},
        {"última unidade 207", false, 207, 1},
        {"última unidade 203", false, 203, 1},
    };
    CorridaEstacoes corrida(QStringLiteral("confirma_nota"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    int id = 7100;
    for (const Caso& c : casos) {
        int rodadas = 0, perdedores = 0;
        // The race's budget shared by its cases.
        const PrazoRodadas prazo(2 * PrazoCorridaMs / int(std::size(casos)));
        for (int r = 0; r < 50 && prazo.Continua(r); ++r, ++rodadas) {
            const std::string onde = std::string(c.nome) + " rodada " + std::to_string(r);
            DefineSaldo(1, Produto, c.saldo);
            // Quotes left by earlier rounds hold no reservation against this one.
            ExecutaTeste("update itemns set itn_reservado='N' where not_id in(select not_id from notas where "
                         "not_id between 7100 and 7599 and not_situacao='O')");
            const int a = id++, b = c.mesmaNota ? a : id++;
            Venda(a, c.ct, 1);
            if (b != a) Venda(b, c.ct, 1);
            const qint64 antes = UltimoNumeroNota(55, 1);
            const QStringList respostas = corrida.Rodada({QString::number(a), QString::number(b)});
            ASSERT_EQ(respostas.size(), 2);
            const int confirmadas = (Situacao(a) == "N") + (b != a && Situacao(b) == "N");
            ConfereNota(a, onde);
            if (b != a) ConfereNota(b, onde);
            SemLacuna(antes, confirmadas, onde);
            if (c.saldo >= 2 && !c.mesmaNota) {
                EXPECT_EQ(confirmadas, 2) << onde << ": " << respostas.join(" / ").toStdString();
            } else {
                EXPECT_EQ(confirmadas, 1) << onde << ": " << respostas.join(" / ").toStdString();
                // The loser was told why, in the routine's words.
                const bool perdeuA =
                    c.mesmaNota ? respostas[0].section(u'|', 1).contains("confirmada") : Situacao(a) != "N";
                const QString perdedor = respostas[perdeuA ? 0 : 1];
                EXPECT_TRUE(MensagemPropria(perdedor)) << onde << ": " << perdedor.toStdString();
                ++perdedores;
            }
            for (const QString& resposta : respostas)
                EXPECT_FALSE(resposta.contains(QStringLiteral("QSqlError")))
                    << onde << ": " << resposta.toStdString();
            EXPECT_GE(Saldo(1, Produto), Moeda(0)) << onde;
        }
        std::cout << "corrida " << c.nome << ": " << rodadas << " rodadas, " << perdedores
                  << " perdedores avisados\n";
        ConfereRodadas(rodadas, 50, c.nome);
    }
}

// A workstation killed at every client call of one confirmation: the note is whole or still a quote with
// nothing of it written, no number is skipped, and another workstation confirms what was left.
TEST_F(CorridaNotas, OutraEstacaoConfirmaDepoisDeUmaMorrerNoMeio) {
    DefineSaldo(1, Produto, 10000);
    int chamadas = 0;
    {
        CorridaEstacoes contagem(QStringLiteral("confirma_nota"), 1);
        if (!contagem.Pronta()) GTEST_SKIP() << contagem.Motivo().toStdString();
        Venda(7600, 203, 1);
        const QString r = contagem.Rodada({QStringLiteral("7600 morre")})[0];
        ASSERT_EQ(Situacao(7600), "N") << r.toStdString();
        chamadas = r.section(u'|', 0, 0).toInt();
    }
    ASSERT_GT(chamadas, 3);
    int id = 7601, mortas = 0, feitas = 0;
    // A workstation started per call: the calls that fit in the budget, spread over the whole confirmation.
    const PrazoRodadas prazo(PrazoCorridaMs + PrazoCorridaMs / 2);
    for (const int k : OrdemEspalhada(chamadas)) {
        if (!prazo.Continua(feitas)) break;
        ++feitas;
        const std::string onde = "chamada " + std::to_string(k);
        Venda(id, 203, 1);
        const qint64 antes = UltimoNumeroNota(55, 1);
        {
            CorridaEstacoes corrida(QStringLiteral("confirma_nota"), 1, {CorridaEstacoes::MorteNaChamada(k)});
            ASSERT_TRUE(corrida.Pronta()) << corrida.Motivo().toStdString();
            mortas += corrida.Rodada({QString::number(id) + QStringLiteral(" morre")})[0] == "morta";
        }
        ConfereNota(id, onde);
        const bool confirmada = Situacao(id) == "N";
        SemLacuna(antes, confirmada ? 1 : 0, onde);
        if (!confirmada) {
            // This workstation, as another computer, finds the dead one's lock (when it got to write
            // it) and takes it over once the server has let the dead connection go.
            const QVariant conexao =
                ValorTeste(QStringLiteral("select not_conexao from notas where not_id=%1").arg(id));
            if (!conexao.isNull()) {
                AlteraNota(id, "not_maquina='ESTACAO MORTA'");
                QElapsedTimer espera;
                espera.start();
                while (ValorTeste("select count(*) from mon$attachments where mon$attachment_id=" +
                                  conexao.toString())
                               .toInt() > 0 &&
                       espera.elapsed() < 10000)
                    QThread::msleep(50);
            }
            Roteiro().RespondeSN(false, "transmitir");
            TfrmNotaS f;
            f.ConfirmaNota(id, false);
            EXPECT_FALSE(Roteiro().Pendentes()) << onde;
            EXPECT_EQ(Situacao(id), "N") << onde;
            ConfereNota(id, onde);
            SemLacuna(antes, 1, onde);
        }
        ++id;
    }
    std::cout << "morte: " << feitas << " de " << chamadas << " chamadas, " << mortas << " estações mortas\n";
    ConfereRodadas(feitas, chamadas, "morte na confirmação");
    EXPECT_EQ(mortas, feitas);
}

// A lock of a workstation still connected refuses; its connection gone, the next confirmation takes it.
TEST_F(CorridaNotas, OutraEstacaoViva_BloqueioRecusa) {
    DefineSaldo(1, Produto, 10);
    Venda(7700, 203, 1);
    QSqlDatabase outra = NovaConexaoTeste();
    {
        QSqlQuery q(outra);
        ASSERT_TRUE(q.exec("update notas set not_maquina='OUTRO PC',not_conexao=current_connection where "
                           "not_id=7700"));
    }
    Roteiro().EsperaMensagem("bloqueado pelo computador");
    {
        TfrmNotaS f;
        f.ConfirmaNota(7700, false);
    }
    EXPECT_EQ(Situacao(7700), "O");
    FechaConexaoFirebird(outra);
    Roteiro().RespondeSN(false, "transmitir");
    TfrmNotaS f;
    f.ConfirmaNota(7700, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Situacao(7700), "N");
}

} // namespace

// Code sets, list captions, the life of a row and the note lock.
#include "notes/notas_estados.h"

#include "tests/notes/nota_apoio.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct CasoSituacao {
    QString situacao;
    std::optional<int> status;
    QString modelo;
    QString sit;
    QString caption;
};

TEST(NotaEstados, SituacaoEStatusXmlComoALista) {
    const CasoSituacao casos[] = {
        {"O", {}, "55", "O", "Orçamento"},
        {"O", 3, "55", "O", "Orçamento"}, // a quote shows "O" whatever its status holds
        {"O", 7, "65", "O", "Orçamento"},
        {"N", {}, "55", "N", "Nota Modelo 1 ou 1A"},
        {"N", {}, "65", "N", "Nota Modelo 1 ou 1A"},
        {"N", {}, "01", "N", "Nota Modelo 1 ou 1A"},
        {"N", 1, "55", "NFe NT", "1 - NFe NÃO TRANSMITIDA"},
        {"N", 1, "65", "NFCe NT", "1 - NFCe NÃO TRANSMITIDA"},
        {"N", 1, "", "NFe NT", "1 - NFe NÃO TRANSMITIDA"}, // empty model counts as 55
        {"N", 2, "55", "NFe AA", "2 - NFe AGUARDANDO AUTORIZAÇÃO"},
        {"N", 2, "65", "NFCe OFF", "2 - NFCe CONTINGÊNCIA OFF-LINE"},
        {"N", 3, "55", "NFe AUT", "3 - NFe AUTORIZADA"},
        {"N", 3, "65", "NFCe AUT", "3 - NFCe AUTORIZADA"},
        {"N", 4, "55", "NFe TR", "4 - NFe EM TRANSMISSÃO"},
        {"N", 4, "65", "NFCe TR", "4 - NFCe EM TRANSMISSÃO"},
        {"N", 5, "65", "NFCe 5", ""},
        {"N", 6, "55", "NFe CAN", "6 - NFe CANCELADA"},
        {"N", 6, "65", "NFCe 6", ""},
        {"N", 7, "55", "NFe CAN", "7 - NFe CANCELADA"},
        {"N", 7, "65", "NFCe CAN", "7 - NFCe CANCELADA"},
        {"N", 8, "55", "NFe DEN", "8 - NFe DENEGADA"},
        {"N", 8, "65", "NFCe DEN", "8 - NFCe DENEGADA"},
        {"N", 9, "55", "NUM INU", "9 - NÚMERO INUTILIZADO"},
        {"N", 9, "65", "NUM INU", "9 - NÚMERO INUTILIZADO"},
        {"N", 12, "55", "NFe 12", ""},
        {"N", 0, "65", "NFCe 0", ""},
    };
    for (const CasoSituacao& c : casos) {
        const SituacaoXml r = SituacaoStatusXml(c.situacao, c.status, c.modelo);
        EXPECT_EQ(r.sit, c.sit) << c.situacao.toStdString() << " " << c.status.value_or(-1) << " "
                                << c.modelo.toStdString();
        EXPECT_EQ(r.status, c.caption)
            << c.situacao.toStdString() << " " << c.status.value_or(-1) << " " << c.modelo.toStdString();
    }
}

TEST(NotaEstados, CodigosSimples) {
    EXPECT_EQ(EntradaSaidaDaOperacao(101), "E");
    EXPECT_EQ(EntradaSaidaDaOperacao(199), "E");
    EXPECT_EQ(EntradaSaidaDaOperacao(200), "S");
    EXPECT_EQ(EntradaSaidaDaOperacao(245), "S");
    EXPECT_EQ(ModeloNota(""), 55);
    EXPECT_EQ(ModeloNota("65"), 65);
    EXPECT_EQ(ModeloNota("01"), 1);
    EXPECT_TRUE(EhNFCe("65"));
    EXPECT_FALSE(EhNFCe(""));
    EXPECT_EQ(TextoAuditoria("S", 1), "OK");
    EXPECT_EQ(TextoAuditoria("", 0), "OK");
    EXPECT_EQ(TextoAuditoria("", -1), "OK");
    EXPECT_EQ(TextoAuditoria("", 1), "??");
    EXPECT_EQ(TextoAuditoria("", 3), "??");
}

EstadoNota Orcamento() {
    EstadoNota e;
    e.situacao = "O";
    e.modelo = "55";
    e.lanEmi = "E";
    return e;
}

EstadoNota Nota(std::optional<int> status, const QString& modelo = "55", const QString& lanEmi = "E") {
    EstadoNota e;
    e.situacao = "N";
    e.statusXml = status;
    e.modelo = modelo;
    e.lanEmi = lanEmi;
    e.posicao = "S";
    return e;
}

EstadoNota Com(EstadoNota e, bool cancelada, const QString& posicao = "S") {
    e.cancelada = cancelada;
    e.posicao = posicao;
    return e;
}

struct CasoEvento {
    const char* nome;
    EstadoNota estado;
    EventoNota evento;
    bool permitido;
};

TEST(NotaEstados, EventosSeguemATabelaDeTransicoes) {
    using E = EventoNota;
    const CasoEvento casos[] = {
        {"orçamento abre", Orcamento(), E::AbreParaAlterar, true},
        {"orçamento fecha editor", Orcamento(), E::FechaEditor, true},
        {"orçamento exclui", Orcamento(), E::Exclui, true},
        {"orçamento SVC", Orcamento(), E::AlternaContingencia, true},
        {"orçamento confirma", Orcamento(), E::Confirma, true},
        {"orçamento não transmite", Orcamento(), E::Transmite, false},
        {"orçamento não cancela", Orcamento(), E::Cancela, false},
        {"nota não abre", Nota(1), E::AbreParaAlterar, false},
        {"nota não exclui", Nota(3), E::Exclui, false},
        {"nota não volta a confirmar", Nota(1), E::Confirma, false},
        {"nota não vai para SVC", Nota(1), E::AlternaContingencia, false},
        {"trânsito move", Com(Nota(1), false, "T"), E::MoveTransito, true},
        {"sem trânsito não move", Nota(1), E::MoveTransito, false},
        {"nota auditada", Nota(3), E::AuditaEstoque, true},
        {"status 1 transmite", Nota(1), E::Transmite, true},
        {"NFC-e status 1 transmite", Nota(1, "65"), E::Transmite, true},
        {"status 2 não transmite", Nota(2), E::Transmite, false},
        {"lançada não transmite", Nota({}, "55", "L"), E::Transmite, false},
        {"papel não transmite", Nota({}, "01", "E"), E::Transmite, false},
        {"status 2 busca", Nota(2), E::BuscaResultado, true},
        {"status 1 não busca", Nota(1), E::BuscaResultado, false},
        {"consulta qualquer status", Nota(8), E::ConsultaStatus, true},
        {"lançada não consulta", Nota({}, "55", "L"), E::ConsultaStatus, false},
        {"nota cancela", Nota(3), E::Cancela, true},
        {"cancelada não cancela de novo", Com(Nota(7), true), E::Cancela, false},
        {"nota inutiliza", Nota(1), E::Inutiliza, true},
        {"cancelada sem status descancela", Com(Nota({}, "55", "L"), true), E::Descancela, true},
        {"NF-e cancelada não descancela", Com(Nota(7), true), E::Descancela, false},
        {"NFC-e cancelada não descancela", Com(Nota(9, "65"), true), E::Descancela, false},
        {"válida não descancela", Nota({}, "55", "L"), E::Descancela, false},
        {"lançada une", Nota({}, "55", "L"), E::Une, true},
        {"emitida não une", Nota(3), E::Une, false},
        {"lançada cancelada não une", Com(Nota({}, "55", "L"), true), E::Une, false},
    };
    for (const CasoEvento& c : casos)
        EXPECT_EQ(EventoPermitido(c.estado, c.evento), c.permitido) << c.nome;
    EXPECT_TRUE(NotaEditavel(Orcamento()));
    EXPECT_FALSE(NotaEditavel(Nota(1)));
}

TEST(NotaEstados, BloqueioPorNomeDoComputador) {
    EXPECT_EQ(MaquinaBloqueio("CAIXA1"), "CAIXA1         ");
    // Longer names are stored and compared by their first 15 characters.
    EXPECT_EQ(MaquinaBloqueio("ESTACAO-FINANCEIRO-02"), "ESTACAO-FINANCE");
    EXPECT_FALSE(BloqueadaPorOutro("ESTACAO-FINANCE", "ESTACAO-FINANCEIRO-02"));
    EXPECT_FALSE(BloqueadaPorOutro("", "CAIXA1"));
    EXPECT_FALSE(BloqueadaPorOutro("               ", "CAIXA1"));
    EXPECT_FALSE(BloqueadaPorOutro("CAIXA1", "CAIXA1"));
    EXPECT_TRUE(BloqueadaPorOutro("CAIXA2", "CAIXA1"));
    EXPECT_EQ(
        MensagemBloqueio("CAIXA2"),
        "Esse registro está bloqueado pelo computador \"CAIXA2\" e, no momento, não pode ser acessado.");
}

TEST(NotaEstados, AberturaRespeitaBloqueioDeDoisDias) {
    const QDateTime agora(QDate(2024, 5, 20), QTime(9, 30));
    struct Caso {
        const char* nome;
        QString situacao, maquina;
        QDateTime dh;
        bool impede;
    } casos[] = {
        {"outro, três dias atrás", "O", "CAIXA2", agora.addDays(-3), false},
        {"outro, ontem", "O", "CAIXA2", agora.addDays(-1), true},
        {"outro, hoje", "O", "CAIXA2", agora, true},
        {"este, em minúsculas", "O", "caixa1", agora, false},
        {"livre", "O", "", agora, false},
        {"nota de outro", "N", "CAIXA2", agora, false},
    };
    for (const Caso& c : casos) {
        EstadoNota e = Orcamento();
        e.situacao = c.situacao;
        e.maquina = c.maquina;
        e.dh = c.dh;
        EXPECT_EQ(BloqueioImpedeAbertura(e, "CAIXA1", agora), c.impede) << c.nome;
        // Deletion and confirmation refuse any lock of another computer, whatever the date.
        if (!c.maquina.isEmpty() && c.maquina.toUpper() != "CAIXA1") {
            EXPECT_TRUE(BloqueadaPorOutro(e.maquina, "CAIXA1")) << c.nome;
        }
    }
}

using NotaEstadosBanco = BancoNota;

TEST_F(NotaEstadosBanco, LeEstadoDaLinha) {
    Nota(7001, "not_situacao='N',not_status_xml=2,not_modelo='65',not_posicao='T',"
               "not_dh_c='2024-05-21 10:00:00',not_maquina='CAIXA2'");
    EstadoNota e;
    ASSERT_TRUE(LeEstadoNota(7001, e));
    EXPECT_TRUE(e.EhNota());
    EXPECT_EQ(e.statusXml, 2);
    EXPECT_TRUE(EhNFCe(e.modelo));
    EXPECT_TRUE(e.EmTransito());
    EXPECT_TRUE(e.cancelada);
    EXPECT_EQ(e.maquina, "CAIXA2");
    EXPECT_EQ(e.dh, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));

    Nota(7002);
    ASSERT_TRUE(LeEstadoNota(7002, e));
    EXPECT_TRUE(e.EhOrcamento());
    EXPECT_FALSE(e.statusXml.has_value());
    EXPECT_FALSE(e.cancelada);
    EXPECT_FALSE(LeEstadoNota(7999, e));
}

} // namespace

// "Conferência Prossoft": a month's notes against the accounting system's pasted report.
#include "reports/conferencia_prossoft.h"

#include "reports/registro_relatorios_fiscais.h"
#include "reports/rel_notas_form.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <gtest/gtest.h>

namespace {

class Prossoft : public BancoRelatorios {
protected:
    void SetUp() override {
        BancoRelatorios::SetUp();
        Roteiro().Limpa();
        ApagaNotas(31600, 31699);
        const QDateTime dia(QDate(2012, 3, 15), QTime(10, 0));
        for (int n = 1; n <= 5; ++n)
            Nota({.id = 31600 + n, .num = 1000.0 + n, .dh = dia.addSecs(60 * n), .es = n == 4 ? "E" : "S"});
        ExecutaTeste("update notas set not_vtotal=100 where not_id in(31601,31602,31604)");
        ExecutaTeste("update notas set not_vtotal=50 where not_id=31603");
        ExecutaTeste("update notas set not_vtotal=70,not_ct=240 where not_id=31605");
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoRelatorios::TearDown();
    }

    // One line of the accounting report: 22 tab-separated fields.
    static QString Linha(const char* documento, const char* especie, const char* valor,
                         const char* ativa = "NÃO", int campos = 22) {
        QStringList f(campos, QStringLiteral("x"));
        f[0] = QStringLiteral("N") + QString::fromLatin1(documento).rightJustified(10, u'0');
        f[7] = QStringLiteral("E") + QString::fromLatin1(especie);
        f[9] = QString::fromLatin1(valor);
        if (campos >= 22) f[21] = QString::fromUtf8(ativa);
        return f.join(u'\t');
    }
};

TEST_F(Prossoft, DiferencasENotasQueFaltam) {
    const QStringList texto = {
        Linha("1001", "NF-e", "60,00"),
        Linha("1001", "NF-e", "40,00"),
        Linha("1002", "NF-e", "60,00"),
        Linha("1003", "NF-e", "50,00", "SIM"),     // not to be conferred
        Linha("1003", "NF-e", "50,00", "NÃO", 21), // too short
        Linha("1005", "NF-e", "70,00"),
        Linha("2000", "CT-E", "15,00"),
        Linha("3000", "NF-e", "25,50"),
    };
    RespostaDialogo mes;
    mes.confirmado = true;
    mes.data1 = QDateTime(QDate(2012, 3, 1), QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeMesAno, mes, QStringLiteral("Defina o mês:"));
    Roteiro().RespondeSN(false, QStringLiteral("Escolha:"));
    RespostaDialogo colado;
    colado.confirmado = true;
    colado.linhas = texto;
    Roteiro().Responde(TipoDialogo::PedeStringList, colado, QStringLiteral("Informe o texto:"));
    for (int i = 0; i < 5; ++i)
        Roteiro().EsperaMensagem();
    ConferenciaProssoft();
    EXPECT_EQ(Roteiro().FocoDaPergunta(QStringLiteral("Escolha:")), QStringLiteral("Entradas"));
    EXPECT_EQ(Roteiro().Mostrados().front().data1.date(), QDate(2024, 12, 1));
    EXPECT_EQ(Roteiro().Mensagens(),
              (QStringList{
                  "Valor Contábil\r\rNota: 1002\r\rZORB: 100\r\rProssoft: 60",
                  "Valor Contábil\r\rNota: 1003\r\rZORB: 50\r\rProssoft: 0",
                  "Valor Contábil\r\rNota: 1005 não consta no ZORB nesse período.\r\rZORB: 0\r\rProssoft: 70",
                  "Valor Contábil\r\rNota: 3000 não consta no ZORB nesse período.\r\rZORB: 0\r\rProssoft: "
                  "25,5",
                  "Fim da conferência."}));
}

TEST_F(Prossoft, SemLinhaAtivaOuNumeroInvalido) {
    Roteiro().EsperaMensagem(QStringLiteral("Nenhuma nota ativa no relatório prossoft."));
    EXPECT_TRUE(
        ConfereNotasProssoft(QDate(2012, 3, 1), QStringLiteral("S"), {Linha("1001", "NF-e", "1", "SIM")}));
    // Entries: note 1004 matches; a document number that is no number ends the conference.
    QStringList texto{Linha("1004", "NF-e", "100,00")};
    texto << texto[0];
    texto[1].replace(QStringLiteral("N0000001004"), QStringLiteral("NABC"));
    Roteiro().EsperaMensagem(QStringLiteral("não é um número válido"));
    EXPECT_FALSE(ConfereNotasProssoft(QDate(2012, 3, 1), QStringLiteral("E"), texto));
}

TEST_F(Prossoft, BotaoDoRelatorioDeNotasAbreAConferencia) {
    RegistraRelatoriosFiscais();
    ASSERT_TRUE(static_cast<bool>(TfrmRES::ConferenciaProssoft()));
}

} // namespace

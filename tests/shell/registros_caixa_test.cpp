// The cash-box movement and transfer routines on the real schema.
#include "core/registros_caixa.h"
#include "tests/shell/escritores_teste.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

constexpr int Caixa = 8101;
constexpr int Banco = 8102;

Moeda M(const char* texto) {
    Moeda m;
    Moeda::DeTexto(QString::fromLatin1(texto), m);
    return m;
}

const QDateTime Dia(QDate(2024, 3, 5), QTime(14, 7, 30));

void Prepara() {
    BancoEscritores();
    ExecutaTodos({
        "delete from CAIXA_TRANSF where CXT_ID between 8100 and 8199",
        "delete from CAIXA_MOV where CXM_ID between 8100 and 8199",
        "delete from CAIXA_CON where CXC_ID between 8100 and 8199",
        "delete from CAIXA where CX_ID between 8100 and 8199",
        "insert into CAIXA(CX_ID,CX_TIPO,CX_NOME,CX_SITUACAO)values(8101,'C','CAIXA','A')",
        "insert into CAIXA(CX_ID,CX_TIPO,CX_NOME,CX_SITUACAO)values(8102,'B','BANCO','A')",
        "insert into CAIXA(CX_ID,CX_TIPO,CX_NOME,CX_SITUACAO)values(8103,'C','VAZIO','A')",
        "insert into CAIXA_CON(CXC_ID,CXC_DH,USU_ID)values(8101,current_timestamp,8101)",
        "insert into CAIXA_CON(CXC_ID,CXC_DH,USU_ID)values(8102,current_timestamp,8101)",
    });
}

QString Movimento(int id, const char* coluna) {
    return Coluna(QStringLiteral("select ") + coluna + QStringLiteral(" from CAIXA_MOV where CXM_ID=") +
                  QString::number(id));
}

} // namespace

TEST(CaixaMovSaldoAberto, SemMovimentosAbertosEZero) {
    Prepara();
    EXPECT_EQ(CAIXA_MOV_SaldoAberto(8103), Moeda());
    EXPECT_EQ(CAIXA_MOV_SaldoAberto(8199), Moeda()) << "caixa que não existe";
    CAIXA_MOV_Insert(8101, 8103, u'E', Dia, "Fechado", "", M("50"), false);
    ExecutaTeste("update CAIXA_MOV set CXC_ID=8101 where CXM_ID=8101");
    EXPECT_EQ(CAIXA_MOV_SaldoAberto(8103), Moeda()) << "só movimentos fechados";
}

TEST(CaixaMovSaldoAberto, SomaSoOsAbertosDoCaixa) {
    Prepara();
    CAIXA_MOV_Insert(8101, Caixa, u'E', Dia, "Venda", "", M("100.50"), false);
    CAIXA_MOV_Insert(8102, Caixa, u'S', Dia, "Troco", "", M("-30.2525"), false);
    CAIXA_MOV_Insert(8103, Caixa, u'E', Dia, "Antigo", "", M("1000"), false);
    CAIXA_MOV_Insert(8104, Banco, u'E', Dia, "Outro caixa", "", M("7"), false);
    ExecutaTeste("update CAIXA_MOV set CXC_ID=8101 where CXM_ID=8103");
    EXPECT_EQ(CAIXA_MOV_SaldoAberto(Caixa), M("70.2475"));
    EXPECT_EQ(CAIXA_MOV_SaldoAberto(Banco), M("7"));
}

TEST(CaixaMovFecha, FechaOsAbertosDeTodosOsCaixas) {
    Prepara();
    CAIXA_MOV_Insert(8101, Caixa, u'E', Dia, "Aberto", "", M("1"), false);
    CAIXA_MOV_Insert(8102, Banco, u'E', Dia, "Aberto no banco", "", M("2"), false);
    CAIXA_MOV_Insert(8103, Caixa, u'E', Dia, "Já fechado", "", M("3"), false);
    ExecutaTeste("update CAIXA_MOV set CXC_ID=8101 where CXM_ID=8103");
    CAIXA_MOV_Fecha(8102);
    EXPECT_EQ(Movimento(8101, "CXC_ID"), "8102");
    EXPECT_EQ(Movimento(8102, "CXC_ID"), "8102");
    EXPECT_EQ(Movimento(8103, "CXC_ID"), "8101");
    EXPECT_EQ(CAIXA_MOV_SaldoAberto(Caixa), Moeda());
}

TEST(CaixaMovInsert, TextosCortadosDataSemHoraEUsuario) {
    Prepara();
    const QString historico = QStringLiteral("Recebimento 'parcial' ") + QString(100, u'h');
    EXPECT_EQ(CAIXA_MOV_Insert(8101, Caixa, u'E', Dia, historico, "DOC-1234567", M("12.3456"), false), "");
    // Cut to the column first; the quotes go after.
    EXPECT_EQ(Movimento(8101, "CXM_HISTORICO"), QStringLiteral("Recebimento parcial ") + QString(58, u'h'));
    EXPECT_EQ(Movimento(8101, "CXM_DOC"), "DOC-123456");
    EXPECT_EQ(Movimento(8101, "CXM_DATA"), "2024-03-05T00:00:00.000");
    EXPECT_EQ(Movimento(8101, "CXM_TIPO"), "E");
    EXPECT_EQ(Movimento(8101, "CXM_VALOR"), "12.3456");
    EXPECT_EQ(Movimento(8101, "USU_ID").toInt(), UsuarioEscritores);
    EXPECT_EQ(Movimento(8101, "CXC_ID"), "") << "aberto";

    // Handed back for the caller's batch: nothing written until it runs.
    QStringList lote = {CAIXA_MOV_Insert(8102, Caixa, u'S', Dia, "Sangria", "", M("-5"), true)};
    EXPECT_EQ(Inteiro("select count(*) from CAIXA_MOV where CXM_ID=8102"), 0);
    ASSERT_TRUE(Bdfb->ExecSQLList(lote));
    EXPECT_EQ(Movimento(8102, "CXM_VALOR"), "-5");

    IdUsuario = OutroUsuarioEscritores;
    CAIXA_MOV_Update(8101, "Recebimento total", QString(12, u'9'), Dia.addDays(1), M("20"));
    EXPECT_EQ(Movimento(8101, "CXM_HISTORICO"), "Recebimento total");
    EXPECT_EQ(Movimento(8101, "CXM_DOC"), "9999999999");
    EXPECT_EQ(Movimento(8101, "CXM_DATA"), "2024-03-06T00:00:00.000");
    EXPECT_EQ(Movimento(8101, "CXM_VALOR"), "20");
    EXPECT_EQ(Movimento(8101, "USU_ID").toInt(), OutroUsuarioEscritores);
}

TEST(CaixaTransf, TransferenciaGravadaEApagadaComSeusMovimentosNumLote) {
    Prepara();
    CAIXA_MOV_Insert(8101, Caixa, u'S', Dia, "Transferência", "", M("-250"), false);
    CAIXA_MOV_Insert(8102, Banco, u'E', Dia, "Transferência", "", M("250"), false);
    CAIXA_TRANSF_Insert(8101, 8101, 8102, Dia, M("250"),
                        QStringLiteral("Depósito do dia 'cinco' e mais texto"));
    const QString onde = QStringLiteral(" from CAIXA_TRANSF where CXT_ID=8101");
    EXPECT_EQ(Coluna(QStringLiteral("select CXT_DH") + onde), "2024-03-05T00:00:00.000");
    EXPECT_EQ(Coluna(QStringLiteral("select CXT_OBS") + onde), "Depósito do dia cinco e mais");
    EXPECT_EQ(Coluna(QStringLiteral("select CXT_VALOR") + onde), "250");

    // The transfer goes first: its movements are still referred to until it is gone.
    QStringList lote = {
        CAIXA_TRANSF_Delete(RegistroLido(QStringLiteral("CAIXA_TRANSF"), QStringLiteral("CXT_ID"), "8101")),
        CAIXA_MOV_Delete(8101), CAIXA_MOV_Delete(8102)};
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*)") + onde), 1) << "só monta os comandos";
    ASSERT_TRUE(Bdfb->ExecSQLList(lote));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*)") + onde), 0);
    EXPECT_EQ(Inteiro("select count(*) from CAIXA_MOV where CXM_ID in(8101,8102)"), 0);
}

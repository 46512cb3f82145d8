#include "platform/caminhos.h"
#include "platform/codepage.h"
#include "taxbooks/auditoria_transferencias.h"
#include "taxbooks/frmaudittransf.h"
#include "tests/support/dialogos_roteiro.h"

#include <QFile>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>

#include "tests/taxbooks/impressao_qt.h"

#include <gtest/gtest.h>

namespace {

const QString Matriz = QStringLiteral("12345678000100");
const QString Filial2 = QStringLiteral("12345678000200");
const QString Filial3 = QStringLiteral("12345678000300");
const QString Periodo = QStringLiteral("01/05/203931/05/2039");

// A note line of a transfer file, in its fixed columns.
QString Nota(int cfop, const QString& outro, int numero, const QString& data, const QString& valor,
             bool cancelada = false, const QString& pedido = QStringLiteral("REQ1")) {
    return QString::number(cfop) + u' ' + outro.rightJustified(14, u' ') + u' ' +
           QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0')) + u' ' + data + u' ' +
           valor.rightJustified(15, u' ') + u' ' +
           (cancelada ? QStringLiteral("20/05/2039 10:00:00") : QString()).rightJustified(19, u' ') + u' ' +
           pedido;
}

class AuditoriaTransferencias : public ::testing::Test {
protected:
    void SetUp() override {
        Roteiro().Limpa();
        QSettings ini(plataforma::ArquivoPastaExecutavel(QStringLiteral("ZORB_INSTALACAO.INI")),
                      QSettings::IniFormat);
        ini.setValue(QStringLiteral("AuditoriaTransferencias/Estabelecimentos"),
                     QStringList{Matriz, Filial2, Filial3});
    }
    void TearDown() override {
        QSettings ini(plataforma::ArquivoPastaExecutavel(QStringLiteral("ZORB_INSTALACAO.INI")),
                      QSettings::IniFormat);
        ini.remove(QStringLiteral("AuditoriaTransferencias"));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    void Arquivo(const QString& cnpj, const QStringList& linhas) {
        QFile f(pasta_.filePath(QStringLiteral("AT") + cnpj + QStringLiteral(".TXT")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plataforma::ParaWin1252(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    QStringList Resultado() const {
        QFile f(pasta_.filePath(QStringLiteral("AUDITORIA.CSV")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList l = plataforma::DeWin1252(f.readAll()).split(QStringLiteral("\r\n"));
        if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
        return l;
    }

    QTemporaryDir pasta_;
};

TEST_F(AuditoriaTransferencias, PareiaSaidasEEntradasDoPeriodo) {
    Arquivo(Matriz,
            {Periodo, Nota(5152, Filial2, 123, "10/05/39", "100,00"),
             Nota(5152, Filial2, 124, "10/05/39", "100,00"), Nota(5152, Filial2, 125, "30/04/39", "50,00"),
             Nota(5152, Filial2, 126, "15/05/39", "70,00"), Nota(5152, Filial2, 127, "31/05/39", "80,00"),
             Nota(5152, Filial2, 128, "10/05/39", "90,00", true)});
    Arquivo(Filial2,
            {Periodo, Nota(1152, Matriz, 123, "11/05/39", "100,04"),
             Nota(1152, Matriz, 124, "11/05/39", "100,10"), Nota(1152, Matriz, 125, "02/05/39", "50,10"),
             Nota(1152, Matriz, 128, "12/05/39", "90,00")});
    Roteiro().RespondeSN(true, QStringLiteral("Deseja ocultar as notas que estão OK?"));
    Roteiro().EsperaMensagem(QStringLiteral("O arquivo da filial 0003 está vazio."));
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado: \r\r") +
                             pasta_.filePath(QStringLiteral("AUDITORIA.CSV")));
    const auto antigo = TfrmAuditTransf::EscolheArquivo();
    TfrmAuditTransf::EscolheArquivo() = [this] {
        return pasta_.filePath(QStringLiteral("AT") + Matriz + ".TXT");
    };
    TfrmAuditTransf form;
    form.Button2Click();
    TfrmAuditTransf::EscolheArquivo() = antigo;
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().front()), QStringLiteral("Sim"));
    EXPECT_EQ(form.lbx->count(), 3);

    const QStringList l = Resultado();
    ASSERT_EQ(l.size(), 5) << l.join(u'\n').toStdString();
    EXPECT_TRUE(l[0].startsWith(QStringLiteral(";Emissor;CFOP Saída;")));
    // From the end of the pool: the entries of the branch come first; the agreeing pair 123 is left out.
    EXPECT_EQ(l[1], QStringLiteral(
                        ";;;;;;;;->;De;'12345678000200;1152;'12345678000100;000128;12/05/39;90,00;REQ1      "
                        ";Falta Saída;;"));
    EXPECT_EQ(l[2],
              QStringLiteral("De;'12345678000100;5152;'12345678000200;000125;30/04/39;50,00;REQ1      ;->;De;"
                             "'12345678000200;1152;'12345678000100;000125;02/05/39;50,10;REQ1      ;"
                             "Valor diferente =>;0,10;Saida Antes"));
    EXPECT_EQ(l[3], QStringLiteral(
                        "De;'12345678000100;5152;'12345678000200;000124;10/05/39;100,00;REQ1      ;->;De;"
                        "'12345678000200;1152;'12345678000100;000124;11/05/39;100,10;REQ1      ;"
                        "Valor diferente =>;0,10;"));
    EXPECT_EQ(l[4], QStringLiteral(
                        "De;'12345678000100;5152;'12345678000200;000126;15/05/39;70,00;REQ1      ;->;;;;;;;;;"
                        "Falta Entrada;;"));
}

TEST_F(AuditoriaTransferencias, PeriodoInvalidoNaoEscreveNada) {
    struct Caso {
        const char* nome;
        QStringList matriz, filial;
        QString mensagem;
    } casos[] = {
        {"matriz vazia", {}, {Periodo}, QStringLiteral("O arquivo da matriz 0001 está vazio.")},
        {"periodo curto",
         {QStringLiteral("01/05/2039")},
         {Periodo},
         QStringLiteral("Linha do período inválida.")},
        {"periodos diferentes",
         {Periodo},
         {QStringLiteral("01/04/203930/04/2039")},
         QStringLiteral("Linha do período diferente entre os arquivos.")},
        {"data ilegivel",
         {Periodo, Nota(5152, Filial2, 1, "xx/05/39", "1,00")},
         {Periodo},
         QStringLiteral("Data inválida: xx/05/39")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(pasta_.filePath(QStringLiteral("AT") + Matriz + ".TXT"));
        if (!c.matriz.isEmpty()) Arquivo(Matriz, c.matriz);
        Arquivo(Filial2, c.filial);
        Arquivo(Filial3, {Periodo});
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_FALSE(AuditaTransferencias(pasta_.path(), {Matriz, Filial2, Filial3}, false));
        EXPECT_FALSE(QFile::exists(pasta_.filePath(QStringLiteral("AUDITORIA.CSV"))));
    }
}

} // namespace

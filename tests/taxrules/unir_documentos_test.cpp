// Union of the branches' fiscal-document CSV files of one folder into Uniao_Doc_Fiscais/Resultado.csv.
#include "core/varglobal.h"
#include "taxrules/unir_documentos.h"
#include "tests/support/dialogos_roteiro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class UnirDocumentos : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta_.isValid());
        DataHoraServidor = QDateTime(QDate(2024, 4, 5), QTime(14, 30));
        // Texts of the branch files are in the Windows code page.
        Arquivo("a_filial.csv",
                {"Data;Doc;Serie;Emitente;UF;Valor;CFOP;Observa\xe7\xe3o", "01/03/2024;1;1;X;SP;100,00;5102;",
                 "15/02/2024;2;1;X;SP;50,00;5102;", "31/03/2024;3;1;X;SP;70,00;5949;remessa", "",
                 "31/3/2024;9;1;X;SP;1,00;6922;"});
        Arquivo("B_filial.CSV", {"Outro cabe\xe7"
                                 "alho",
                                 "10/03/2024;4;1;Y;BA;10,00;6108;", "01/04/2024;5;1;Y;BA;20,00;5102;"});
        Arquivo("c_notas.txt", {"01/03/2024;6;1;Z;SP;1,00;5102;"});
    }

    void Arquivo(const QString& nome, const QList<QByteArray>& linhas) {
        QFile f(Caminho(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray& l : linhas)
            f.write(l + "\r\n");
    }
    QString Caminho(const QString& nome) const { return pasta_.path() + '/' + nome; }
    QString Resultado() const { return Caminho("Uniao_Doc_Fiscais/Resultado.csv"); }
    QList<QByteArray> LinhasResultado() const {
        QFile f(Resultado());
        if (!f.open(QIODevice::ReadOnly)) return {{"(sem arquivo)"}};
        QList<QByteArray> linhas = f.readAll().split('\n');
        if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
        for (QByteArray& l : linhas)
            if (l.endsWith('\r')) l.chop(1);
        return linhas;
    }

    void Periodo(QDate inicio, QDate fim) {
        RespostaDialogo r;
        r.confirmado = true;
        r.data1 = QDateTime(inicio, QTime(0, 0));
        r.data2 = QDateTime(fim, QTime(0, 0));
        Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, r, "Determine o período:");
    }

    QTemporaryDir pasta_;
};

TEST_F(UnirDocumentos, SoFaturamentoOuTudoNoPeriodo) {
    const struct {
        bool soFaturamento;
        QList<QByteArray> linhas;
    } casos[] = {
        {true,
         {"Data;Doc;Serie;Emitente;UF;Valor;CFOP;Observa\xe7\xe3o", "01/03/2024;1;1;X;SP;100,00;5102;",
          "31/3/2024;9;1;X;SP;1,00;6922;", "10/03/2024;4;1;Y;BA;10,00;6108;"}},
        {false,
         {"Data;Doc;Serie;Emitente;UF;Valor;CFOP;Observa\xe7\xe3o", "01/03/2024;1;1;X;SP;100,00;5102;",
          "31/03/2024;3;1;X;SP;70,00;5949;remessa", "31/3/2024;9;1;X;SP;1,00;6922;",
          "10/03/2024;4;1;Y;BA;10,00;6108;"}},
    };
    for (const auto& c : casos) {
        Periodo(QDate(2024, 3, 1), QDate(2024, 3, 31));
        Roteiro().RespondeTexto(TipoDialogo::EscolheArquivo, Caminho("B_filial.CSV"));
        Roteiro().RespondeSN(c.soFaturamento, "Defina a opção:");
        Roteiro().EsperaMensagem("Arquivo gerado.\r\r" + Resultado());
        TdmoB::Unir_Doc_Fiscais_unidades();

        const PedidoDialogo& periodo = Roteiro().Mostrados().front();
        EXPECT_EQ(periodo.texto, "\r\rDetermine o período:");
        EXPECT_EQ(periodo.data1, DataHoraServidor.addDays(-30));
        EXPECT_EQ(periodo.data2, DataHoraServidor);
        const PedidoDialogo& opcao = Roteiro().Mostrados().at(2);
        EXPECT_EQ(opcao.opcoes, QStringList({"Só Faturamento", "Tudo"}));
        EXPECT_EQ(BotaoEmFoco(opcao), "Só Faturamento");

        // Made anew on every run.
        EXPECT_EQ(LinhasResultado(), c.linhas) << c.soFaturamento;
        Roteiro().Limpa();
    }
}

TEST_F(UnirDocumentos, CabecalhoSoDoPrimeiroArquivoListadoQuandoCsv) {
    Arquivo("0_leia.txt", {"nada"});
    Roteiro().EsperaMensagem("Arquivo gerado.");
    EXPECT_TRUE(UneDocumentosFiscais(pasta_.path(), QDate(2024, 3, 10), QDate(2024, 4, 1), false));
    EXPECT_EQ(LinhasResultado(),
              QList<QByteArray>({"31/03/2024;3;1;X;SP;70,00;5949;remessa", "31/3/2024;9;1;X;SP;1,00;6922;",
                                 "10/03/2024;4;1;Y;BA;10,00;6108;", "01/04/2024;5;1;Y;BA;20,00;5102;"}));
}

TEST_F(UnirDocumentos, LinhaSemDataParaAUniao) {
    Arquivo("B_filial.CSV", {"cab", "10/03/2024;4;1;Y;BA;10,00;6108;", "TOTAL;;;;;30,00;;"});
    Roteiro().EsperaMensagem("'TOTAL' não é uma data válida.");
    EXPECT_FALSE(UneDocumentosFiscais(pasta_.path(), QDate(2024, 3, 1), QDate(2024, 3, 31), false));
    // The first file went in whole; nothing of the broken one.
    EXPECT_EQ(LinhasResultado().size(), 4);
    EXPECT_EQ(LinhasResultado().last(), "31/3/2024;9;1;X;SP;1,00;6922;");
}

TEST_F(UnirDocumentos, DesistenciaNaoGeraNada) {
    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    TdmoB::Unir_Doc_Fiscais_unidades();
    Periodo(QDate(2024, 3, 1), QDate(2024, 3, 31));
    Roteiro().Cancela(TipoDialogo::EscolheArquivo);
    TdmoB::Unir_Doc_Fiscais_unidades();
    EXPECT_FALSE(QDir(Caminho("Uniao_Doc_Fiscais")).exists());

    // An empty folder gives an empty result and no message.
    QTemporaryDir vazia;
    EXPECT_TRUE(UneDocumentosFiscais(vazia.path(), QDate(2024, 3, 1), QDate(2024, 3, 31), true));
    EXPECT_EQ(QFile(vazia.path() + "/Uniao_Doc_Fiscais/Resultado.csv").size(), 0);
}

} // namespace

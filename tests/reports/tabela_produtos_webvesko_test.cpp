// The balance comparison with the company group's web system, played by a loopback server on port 8080:
// a good reply compared product by product, a server that is down and a reply without its end.
#include "tests/reports/tabela_produtos_apoio.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/webvesko_apoio.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ComparativoWebVesko : public TabelaProdutos {
protected:
    void SetUp() override {
        TabelaProdutos::SetUp();
        anterior_ = EscolheArquivoRelatorio;
        EscolheArquivoRelatorio = [this](const QString&, const QString&, const QString& proposto) {
            proposto_ = proposto;
            return pasta_.filePath("saldo.xls");
        };
    }
    void TearDown() override {
        EscolheArquivoRelatorio = anterior_;
        TabelaProdutos::TearDown();
    }
    // A server answering every request with `corpo`; the configured address points at it.
    std::unique_ptr<WebVeskoLocal> Servidor(const QByteArray& corpo) {
        auto s = std::make_unique<WebVeskoLocal>();
        EXPECT_TRUE(s->Ativo()) << s->Falha().toStdString();
        s->Responde(QStringLiteral("/"), corpo, "text/html; charset=UTF-8");
        ExecutaTeste("update config set ip_webvesko1='" + s->Host() + "'");
        return s;
    }
    // Two sales of `dia` for orders (notes `nota` and `nota`+1, orders 1000 above): 2 x TPO-A at 5 and
    // 1 x TPO-B at 3; `maisNotas` writes any other note of the day. Then the order comparison of that day
    // against a server answering `corpo`; the day's notes are gone again after it.
    std::unique_ptr<WebVeskoLocal> ComparaPedidos(int nota, const QDateTime& dia, const QByteArray& corpo,
                                                  const std::function<void()>& maisNotas = {}) {
        Produto("TPO-A");
        Produto("TPO-B");
        ApagaNotas(nota, nota + 9);
        Nota({.id = nota, .num = nota, .dh = dia});
        Item(nota, {.mat = "TPO-A", .quant = 2, .prven = 5});
        Nota({.id = nota + 1, .num = nota + 1, .dh = dia});
        Item(nota + 1, {.mat = "TPO-B", .quant = 1, .prven = 3});
        ExecutaTeste(
            QStringLiteral("update notas set not_tipo='V',not_pedido=not_id+1000 where not_id in(%1,%2)")
                .arg(nota)
                .arg(nota + 1));
        if (maisNotas) maisNotas();
        auto web = Servidor(corpo);
        RespostaDialogo periodo;
        periodo.confirmado = true;
        periodo.data1 = periodo.data2 = QDateTime(dia.date(), QTime(0, 0));
        Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, periodo, "Informe o período:");
        TfrmTP tp;
        tp.ComparativopedidosWebvesko1Click();
        ApagaNotas(nota, nota + 9);
        return web;
    }
    QStringList Linhas() const {
        QFile f(pasta_.filePath("saldo.xls"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(f.readAll()).split("\r\n");
    }

    QTemporaryDir pasta_;
    QString proposto_;

private:
    std::function<QString(const QString&, const QString&, const QString&)> anterior_;
};

TEST_F(ComparativoWebVesko, SaldoComparadoProdutoAProduto) {
    const int a = Produto("TPW-A", 2);
    Saldo(a, 1, 5); // the web system holds 3: two more here
    const int b = Produto("TPW-B", 1);
    Saldo(b, 1, 4); // not in the reply
    const int c = Produto("TPW-C");
    Saldo(c, 1, 6); // equal
    auto web = Servidor("<html><body><pre>INICIO\nTPW-A;3;789001;10;2;FAM\nTPW-C;6;789003;5;1\n"
                        "TPW-Z;8;789009;1;0\nFIM\n</pre></body></html>");
    Roteiro().RespondeSN(false, "Mostras todos");
    TfrmTP tp;
    tp.ComparativodesaldoWebvesko1Click();
    EXPECT_EQ(proposto_, "Compara_Saldo_Zorb_WebVesko_" + CNPJEmpresa + ".xls");
    ASSERT_EQ(web->Pedidos().size(), 1u);
    EXPECT_EQ(web->Pedidos()[0].caminho,
              ("/webvesko/servlet/ServletListarSaldoProdutoPorUnidade?unidade=" + CNPJEmpresa).toLatin1());
    const QString texto = Linhas().join('\n');
    EXPECT_TRUE(texto.contains(
        "<tr><td align=\"Right\">FAM</td><td>TPW-A</td><td>DESC TPW-A</td><td>5</td><td>0</td>"
        "<td>5</td><td>3</td><td>2,00</td><td>10,00</td><td></td><td>2</td><td></td><td>'789001"
        "</td><td>10</td><td>2</td><td></td></tr>"))
        << texto.toStdString();
    EXPECT_TRUE(
        texto.contains("<td>TPW-B</td><td>DESC TPW-B</td><td>4</td><td>0</td><td>4</td><td>Não encontrado"));
    EXPECT_FALSE(texto.contains("TPW-C"));
    EXPECT_TRUE(texto.contains("<td>TPW-Z</td><td>***Não encontrado no ZORB***</td><td>Não encontrado</td>"));
}

TEST_F(ComparativoWebVesko, ServidorForaDoArOuRespostaIncompletaNaoGeraArquivo) {
    ExecutaTeste("update config set ip_webvesko1='" + HostSemServidor() + "'");
    Roteiro().EsperaMensagem("Consulta WebVesko Vazia.");
    TfrmTP tp;
    tp.ComparativodesaldoWebvesko1Click();
    EXPECT_TRUE(Linhas().isEmpty());

    auto web = Servidor("<html><body><pre>INICIO\nTPW-A;3;1;1;1\n</pre></body></html>");
    Roteiro().EsperaMensagem("Consulta WebVesko incompleta. Falta \"FIM\"");
    tp.ComparativodesaldoWebvesko1Click();
    EXPECT_TRUE(Linhas().isEmpty());

    auto outro = Servidor("<html><body><pre>LIXO\nTPW-A;3\nFIM</pre></body></html>");
    Roteiro().EsperaMensagem("Consulta WebVesko incompleta. Falta \"INICIO\"");
    tp.ComparativodesaldoWebvesko1Click();
    EXPECT_TRUE(Linhas().isEmpty());
}

TEST_F(ComparativoWebVesko, PedidosComparadosPorPedidoEProduto) {
    const QDateTime dia(QDate(2019, 2, 4), QTime(10, 0));
    auto web =
        ComparaPedidos(7600, dia,
                       "<html><body><pre>INICIO\n8600;TPO-A;2;10,00\n8601;TPO-B;1;3,50\n8609;TPO-C;1;1\n"
                       "FIM</pre></body></html>",
                       [&dia] {
                           // a return of the day
                           Nota({.id = 7602, .num = 7602, .dh = dia, .es = "E"});
                           Item(7602, {.mat = "TPO-B", .quant = 1, .prven = 3});
                           ExecutaTeste("update notas set not_tipo='DV' where not_id=7602");
                       });
    ASSERT_EQ(web->Pedidos().size(), 1u);
    EXPECT_TRUE(web->Pedidos()[0].caminho.contains("ini_periodo=04/02/2019&fim_periodo=04/02/2019&unidade="));
    const QString texto = Linhas().join('\n');
    EXPECT_TRUE(
        texto.contains("<td>TPO-A</td><td>2</td><td>10,00</td><td></td><td>8600</td><td>TPO-A</td><td>2</td>"
                       "<td>10,00</td><td></td><td>Igual</td>"))
        << texto.toStdString();
    EXPECT_TRUE(
        texto.contains("<td>8601</td><td>TPO-B</td><td>1</td><td>3,50</td><td></td><td>Diferente</td>"));
    EXPECT_TRUE(texto.contains(
        "<td>8609</td><td>TPO-C</td><td>1</td><td>1,00</td><td></td><td>Não achou no Zorb</td>"));
    EXPECT_TRUE(texto.contains("<tr><td align=\"Right\">Devolução</td><td>NFe</td><td>7602</td>"));
}

// The web system writes its values with a decimal point: "10.00" was read as 1000 and "10.50" as 1050
// (every character but digits and commas dropped), so equal orders came out "Diferente". A value that is
// no number is shown as it came and is never equal.
TEST_F(ComparativoWebVesko, ValorComPontoDecimalLidoComoEscrito) {
    auto web =
        ComparaPedidos(7610, QDateTime(QDate(2019, 2, 5), QTime(10, 0)),
                       "<html><body><pre>INICIO\n8610;TPO-A;2;10.00\n8611;TPO-B;1;-3\n8619;TPO-C;1;10.50\n"
                       "8618;TPO-D;1;1e3\nFIM</pre></body></html>");
    const QString texto = Linhas().join('\n');
    EXPECT_TRUE(texto.contains("<td>8610</td><td>TPO-A</td><td>2</td><td>10,00</td><td></td><td>Igual</td>"))
        << texto.toStdString();
    EXPECT_TRUE(
        texto.contains("<td>8611</td><td>TPO-B</td><td>1</td><td>-3,00</td><td></td><td>Diferente</td>"));
    EXPECT_TRUE(texto.contains(
        "<td>8619</td><td>TPO-C</td><td>1</td><td>10,50</td><td></td><td>Não achou no Zorb</td>"));
    EXPECT_TRUE(texto.contains(
        "<td>8618</td><td>TPO-D</td><td>1</td><td>1e3</td><td></td><td>Não achou no Zorb</td>"));
}

// Only sales: a quote of a web order, and a note the authority denied, sold nothing; the order they carry
// is one this system has not billed.
TEST_F(ComparativoWebVesko, OrcamentoENotaDenegadaNaoSaoVenda) {
    const QDateTime dia(QDate(2019, 2, 6), QTime(10, 0));
    auto web = ComparaPedidos(
        7620, dia,
        "<html><body><pre>INICIO\n8620;TPO-A;2;10,00\n8621;TPO-B;1;3,00\n8622;TPO-A;1;5,00\n"
        "8623;TPO-A;1;5,00\nFIM</pre></body></html>",
        [&dia] {
            Nota({.id = 7622, .num = 7622, .dh = dia, .situacao = "O"});
            Item(7622, {.mat = "TPO-A", .quant = 1, .prven = 5});
            Nota({.id = 7623, .num = 7623, .dh = dia});
            Item(7623, {.mat = "TPO-A", .quant = 1, .prven = 5});
            ExecutaTeste("update notas set not_tipo='V',not_pedido=not_id+1000 where not_id in(7622,7623)");
            ExecutaTeste("update notas set not_lan_emi='E',not_status_xml=8 where not_id=7623");
        });
    const QString texto = Linhas().join('\n');
    EXPECT_TRUE(texto.contains("<td>8620</td><td>TPO-A</td><td>2</td><td>10,00</td><td></td><td>Igual</td>"))
        << texto.toStdString();
    for (const char* pedido : {"8622", "8623"}) {
        EXPECT_TRUE(texto.contains(QStringLiteral("<td>%1</td><td>TPO-A</td><td>1</td><td>5,00</td><td></td>"
                                                  "<td>Não achou no Zorb</td>")
                                       .arg(QLatin1String(pedido))))
            << pedido;
        EXPECT_FALSE(texto.contains(QStringLiteral("\">%1</td><td>NFe</td>").arg(QLatin1String(pedido))))
            << pedido;
    }
}

// Goods of an exit note typed as in transit count beside the stock; a note whose denial undid its stock
// has its goods back in the stock and on no truck.
TEST_F(ComparativoWebVesko, NotaDenegadaNaoContaComoEmTransito) {
    const InterruptorTeste transito(QStringLiteral("NotasEmTransitoWebVesko"), CNPJEmpresa);
    const int t = Produto("TPW-T", 1);
    Saldo(t, 1, 5);
    ApagaNotas(7630, 7631);
    for (int id : {7630, 7631}) {
        Nota({.id = id, .num = double(id), .dh = QDateTime(QDate(2019, 3, 1), QTime(9, 0))});
        Item(id, {.mat = "TPW-T", .quant = id == 7630 ? 2.0 : 3.0, .prven = 5});
    }
    ExecutaTeste("update notas set not_lan_emi='E',not_status_xml=8,not_desfeita='S' where not_id=7631");
    auto web = Servidor("<html><body><pre>INICIO\nTPW-T;7;789010;1;0\nFIM\n</pre></body></html>");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("7630,7631"), QStringLiteral("IDs"));
    Roteiro().RespondeSN(false, "Mostras todos");
    TfrmTP tp;
    tp.ComparativodesaldoWebvesko1Click();
    ApagaNotas(7630, 7631);
    const QString texto = Linhas().join('\n');
    // Stock 5, 2 in transit: 7 against the web system's 7.
    EXPECT_TRUE(texto.contains("<td>TPW-T</td><td>DESC TPW-T</td><td>5</td><td>2</td><td>7</td><td>7</td>"))
        << texto.toStdString();
}

} // namespace

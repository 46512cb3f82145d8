#include "core/campodata.h"
#include "core/frmid.h"
#include "core/frmmes_ano.h"
#include "core/frmobs.h"
#include "core/frmpedevalor.h"
#include "core/frmsenha.h"
#include "core/frmstringlist.h"
#include "core/textos.h"
#include "core/valor_digitado.h"
#include "tests/core/dialogos_qt_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

TEST(PedeValor, LeSoNumerosComVirgulaDecimal) {
    const struct {
        const char* texto;
        bool valido;
        double valor;
    } casos[] = {
        {"12,7", true, 12.7},
        {"-3", true, -3},
        {" 5 ", true, 5},
        {"+1,5e2", true, 150},
        {",5", true, 0.5},
        {"7,", true, 7},
        {"1.234,5", true, 1234.5},
        {"12.7", false, 0},
        {"1.500.000", true, 1500000},
        {"1.50,0", false, 0},
        {"1.500", true, 1500}, // the thousands point, as every typed value reads
                               // it
        {"abc", false, 0},
        {"", false, 0},
        {"1,2,3", false, 0},
        {"1e999", false, 0},
        {"-", false, 0},
        {"R$ 5", false, 0},
    };
    for (const auto& caso : casos) {
        double valor = -99;
        EXPECT_EQ(LeNumeroDigitado(QString::fromUtf8(caso.texto), valor), caso.valido) << caso.texto;
        if (caso.valido) EXPECT_DOUBLE_EQ(valor, caso.valor) << caso.texto;
    }
}

TEST(PedeValor, ValorInicialComVirgulaEAteQuatroDecimais) {
    const struct {
        double valor;
        char tipo;
        const char* texto;
    } casos[] = {
        {0, 'R', "0"},         {12.5, 'R', "12,5"}, {1234.56789, 'R', "1234,5679"},
        {-0.25, 'R', "-0,25"}, {12, 'I', "12"},     {0, 'I', "0"},
        {2.5, 'I', "2,5"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TextoValorInicial(caso.valor, QChar(caso.tipo)), caso.texto) << caso.valor << caso.tipo;
}

TEST(PedeValor, InteiroSemFracaoEDecimalAteQuatroCasas) {
    const struct {
        char tipo;
        const char* digitado;
        Moeda esperado;
    } casos[] = {
        {'I', "12", Moeda(12)},
        {'I', "-12", Moeda(-12)},
        {'I', "12,00", Moeda(12)},
        {'I', "1.500", Moeda(1500)},
        {'R', "12,7", Moeda::DeBruto(127000)},
        {'R', "0,1234", Moeda::DeBruto(1234)},
        {'R', "0,123400", Moeda::DeBruto(1234)},
    };
    ComDialogosDaTela tela;
    for (const auto& caso : casos) {
        AoAbrir<TfrmPedeValor>([caso](TfrmPedeValor* f) {
            f->edtCot->setText(QString::fromUtf8(caso.digitado));
            QTest::keyClick(f->edtCot, Qt::Key_Return);
        });
        Moeda valor = 99;
        EXPECT_TRUE(PedeValor(valor, QStringLiteral("Quantidade:"), QStringLiteral("Quantidade inválida."),
                              QChar(caso.tipo), 0));
        EXPECT_EQ(valor, caso.esperado) << caso.tipo << " " << caso.digitado;
    }
}

TEST(PedeValor, InteiroVoltaParaAEntradaSemDecimais) {
    TfrmPedeValor f;
    f.Monta(QStringLiteral("Número da nota:"), QStringLiteral("Número inválido."), 'I', 0);
    f.edtCot->setText(QStringLiteral("1234,0"));
    f.Confirma();
    EXPECT_EQ(f.edtCot->text(), "1234");
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

// A whole-number prompt (reservation, purchase-order, DI and lot quantities) cut "2,5" to 2 without a
// word. A fraction is refused with the prompt's own message, the entry kept and selected for retyping.
TEST(PedeValor, InteiroComFracaoRecusadoComAMensagemDoPromptEContinuaAberto) {
    for (const char* digitado : {"2,5", "-12,7", "0,1", "1.500,5", "3,0001"}) {
        SCOPED_TRACE(digitado);
        TfrmPedeValor f;
        f.Monta(QStringLiteral("Quantidade a reservar:"), QStringLiteral("Quantidade inválida."), 'I', 1);
        f.edtCot->setText(QString::fromUtf8(digitado));
        Roteiro().EsperaMensagem(QStringLiteral("Quantidade inválida."));
        f.Confirma();
        EXPECT_NE(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.edtCot->text(), QString::fromUtf8(digitado));
        EXPECT_EQ(f.edtCot->selectedText(), f.edtCot->text());
        EXPECT_EQ(Roteiro().Mensagens(), QStringList{"Quantidade inválida."});
        Roteiro().Limpa();
    }
}

// The prompt rounded to four decimals without a word: a DI's VUCV typed 0,1234567 came back 0,1235, and
// ten thousand units of it no longer added up to the declaration. It takes the decimals its field keeps and
// refuses more in words, keeping what was typed for retyping.
// A money prompt (PedeCentavos) refuses a fraction of a cent in money's words, keeping what was typed.
TEST(PedeValor, CentavosRecusamFracaoEmPalavrasDeDinheiro) {
    const struct {
        const char* digitado;
        double esperado; // < 0: refused
    } casos[] = {{"33,34", 33.34}, {"1.234,5", 1234.5}, {"33,3334", -1}, {"33,335", -1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        TfrmPedeValor f;
        f.Monta(QStringLiteral("Digite o Valor:"), QStringLiteral("Valor Inválido."), 'F', 0, Centavos);
        f.centavos = true;
        f.edtCot->setText(QString::fromUtf8(c.digitado));
        if (c.esperado < 0) Roteiro().EsperaMensagem(MensagemCentavos);
        f.Confirma();
        if (c.esperado < 0) {
            EXPECT_NE(f.result(), QDialog::Accepted);
            EXPECT_EQ(Roteiro().Mensagens(), QStringList{MensagemCentavos});
            EXPECT_EQ(f.edtCot->text(), QString::fromUtf8(c.digitado));
        } else {
            double lido = -7;
            EXPECT_EQ(f.result(), QDialog::Accepted);
            ASSERT_TRUE(f.Valor(lido));
            EXPECT_EQ(lido, c.esperado);
        }
        Roteiro().Limpa();
    }
    // What is open with a fraction of a cent (an older database's 33,3334) is shown to the cent.
    TfrmPedeValor f;
    f.Monta(QStringLiteral("Digite o Valor:"), {}, 'F', 33.3334, Centavos);
    EXPECT_EQ(f.edtCot->text(), "33,33");
}

TEST(PedeValor, CasasDoCampoGuardadasEAsQueSobramRecusadasEmPalavras) {
    const struct {
        int casas;
        const char* digitado;
        double esperado; // < 0: refused
        const char* mensagem;
    } casos[] = {
        {7, "0,1234567", 0.1234567, ""},
        {7, "1.234,5", 1234.5, ""},
        {7, "0,12345678", -1, "O valor aceita no máximo 7 casas decimais."},
        {4, "0,12345", -1, "O valor aceita no máximo 4 casas decimais."},
        {4, "0,12340", 0.1234, ""},
        {2, "20,5", 20.5, ""},
        {2, "20,125", -1, "O valor aceita no máximo 2 casas decimais."},
        {1, "7,25", -1, "O valor aceita no máximo 1 casa decimal."},
        {7, "doze", -1, "Valor inválido."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        TfrmPedeValor f;
        f.Monta(QStringLiteral("Digite o VUCV:"), QStringLiteral("Valor inválido."), 'F', 0, c.casas);
        f.edtCot->setText(QString::fromUtf8(c.digitado));
        if (c.esperado < 0) Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        f.Confirma();
        double lido = -7;
        if (c.esperado < 0) {
            EXPECT_NE(f.result(), QDialog::Accepted);
            EXPECT_EQ(Roteiro().Mensagens(), QStringList{QString::fromUtf8(c.mensagem)});
            EXPECT_EQ(f.edtCot->text(), QString::fromUtf8(c.digitado));
        } else {
            EXPECT_EQ(f.result(), QDialog::Accepted);
            ASSERT_TRUE(f.Valor(lido));
            EXPECT_EQ(lido, c.esperado);
        }
        Roteiro().Limpa();
    }
    // What the field keeps is shown whole when the prompt opens.
    TfrmPedeValor f;
    f.Monta(QStringLiteral("Digite o valor unitário em Dolar:"), {}, 'F', 0.1234567, 7);
    EXPECT_EQ(f.edtCot->text(), "0,1234567");
}

TEST(PedeValor, VazioOuInvalidoMostraMensagemDoChamadorEContinuaAberto) {
    for (const char* digitado : {"", "doze", "1.5"}) {
        TfrmPedeValor f;
        f.Monta(QStringLiteral("Quantidade:"), QStringLiteral("Quantidade inválida."), 'R', 1);
        f.edtCot->setText(QString::fromUtf8(digitado));
        Roteiro().EsperaMensagem(QStringLiteral("Quantidade inválida."));
        f.Confirma();
        EXPECT_NE(f.result(), QDialog::Accepted) << digitado;
        EXPECT_EQ(f.edtCot->selectedText(), f.edtCot->text()) << digitado;
        EXPECT_EQ(Roteiro().Mensagens(), QStringList{"Quantidade inválida."});
        Roteiro().Limpa();
    }
}

// A value beyond what the type holds was clamped to 922.337.203.685.477,58 without a word; digits
// other than 0-9 were read as 0. Now both are refused and the prompt stays open.
TEST(PedeValor, ForaDoLimiteOuAlgarismoEstranhoRecusadoComMensagem) {
    const struct {
        const char* digitado;
        QString mensagem;
    } casos[] = {
        {"1E308", MensagemValorForaDoLimite},
        {"1e999", MensagemValorForaDoLimite},
        {"-9999999999999999", MensagemValorForaDoLimite},
        {"922.337.203.685.478", MensagemValorForaDoLimite},
        {"\xEF\xBC\x91\xEF\xBC\x92", QStringLiteral("Valor inválido.")},
        {"\xD9\xA3", QStringLiteral("Valor inválido.")},
        {"1,5e2", QStringLiteral("Valor inválido.")},
        // "0.500" was read as 500; beyond about 15 digits the value was rounded through a double
        {"0.500", QStringLiteral("Valor inválido.")},
        {"0.250", QStringLiteral("Valor inválido.")},
        {"123456789012345,6789", MensagemAlgarismosDemais},
        {"922.337.203.685.477,5807", MensagemAlgarismosDemais},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        TfrmPedeValor f;
        f.Monta(QStringLiteral("Preço:"), QStringLiteral("Valor inválido."), 'R', 1);
        f.edtCot->setText(QString::fromUtf8(c.digitado));
        Roteiro().EsperaMensagem(c.mensagem);
        f.Confirma();
        EXPECT_NE(f.result(), QDialog::Accepted);
        EXPECT_EQ(Roteiro().Mensagens(), QStringList{c.mensagem});
        Roteiro().Limpa();
    }
    TfrmPedeValor f;
    f.Monta(QStringLiteral("Preço:"), QStringLiteral("Valor inválido."), 'R', 1);
    f.edtCot->setText(QStringLiteral("922.337.203.685.477"));
    f.Confirma();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_TRUE(Roteiro().Mostrados().empty());
    double lido = 0;
    ASSERT_TRUE(f.Valor(lido));
    EXPECT_EQ(lido, 922337203685477.0);
}

TEST(PedeValor, CancelarDeixaOValorComoEstava) {
    ComDialogosDaTela tela;
    for (Qt::Key tecla : {Qt::Key_Escape, Qt::Key_unknown}) {
        AoAbrir<TfrmPedeValor>([tecla](TfrmPedeValor* f) {
            f->edtCot->setText(QStringLiteral("8"));
            if (tecla == Qt::Key_Escape)
                QTest::keyClick(f->edtCot, tecla);
            else
                f->cmdEsc->click();
        });
        Moeda valor = 5;
        EXPECT_FALSE(PedeValor(valor, QStringLiteral("Preço:"), QStringLiteral("Preço inválido."), 'R', 5));
        EXPECT_EQ(valor, Moeda(5));
        double real = 2.5;
        AoAbrir<TfrmPedeValor>([](TfrmPedeValor* f) { f->cmdEsc->click(); });
        EXPECT_FALSE(
            PedeValorDouble(real, QStringLiteral("Peso:"), QStringLiteral("Peso inválido."), 'R', 1));
        EXPECT_EQ(real, 2.5);
    }
}

TEST(PedeValor, ZeroInicialSelecionadoETrocadoPeloQueSeDigita) {
    ComDialogosDaTela tela;
    AoAbrir<TfrmPedeValor>([](TfrmPedeValor* f) {
        EXPECT_EQ(f->edtCot->text(), "0");
        EXPECT_EQ(f->edtCot->selectedText(), "0");
        EXPECT_TRUE(f->windowTitle().isEmpty());
        QTest::keyClicks(f->edtCot, QStringLiteral("7,25"));
        QTest::keyClick(f->edtCot, Qt::Key_Return);
    });
    double valor = 0;
    EXPECT_TRUE(
        PedeValorDouble(valor, QStringLiteral("Desconto:"), QStringLiteral("Desconto inválido."), 'R', 0));
    EXPECT_DOUBLE_EQ(valor, 7.25);
}

TEST(PedeSenha, MascaraDoChamadorEMaiusculas) {
    ComDialogosDaTela tela;
    AoAbrir<TfrmSenha>([](TfrmSenha* f) {
        EXPECT_EQ(f->lab->text(), "Código de liberação:");
        QTest::keyClicks(f->edtSenha, QStringLiteral("ab"));
        QKeyEvent cedilha(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ç"));
        QApplication::sendEvent(f->edtSenha, &cedilha);
        QTest::keyClicks(f->edtSenha, QStringLiteral("1"));
        EXPECT_EQ(f->edtSenha->echoMode(), QLineEdit::Password);
        EXPECT_EQ(f->edtSenha->displayText(), "####");
        QTest::keyClick(f->edtSenha, Qt::Key_Return);
    });
    EXPECT_EQ(PedeSenha(QStringLiteral("Código de liberação:"), '#'), "ABÇ1");

    AoAbrir<TfrmSenha>([](TfrmSenha* f) {
        EXPECT_EQ(f->lab->text(), "Digite a Senha:");
        QTest::keyClicks(f->edtSenha, QStringLiteral("placa"));
        EXPECT_EQ(f->edtSenha->displayText(), "PLACA");
        f->cmdOK->click();
    });
    EXPECT_EQ(PedeSenha(QStringLiteral("  "), QChar()), "PLACA");
}

// A password someone else checks (a certificate's) is case-sensitive: typed and returned as it is.
TEST(PedeSenha, SenhaExataMantemMaiusculasEMinusculas) {
    ComDialogosDaTela tela;
    AoAbrir<TfrmSenha>([](TfrmSenha* f) {
        QTest::keyClicks(f->edtSenha, QStringLiteral("aBc-1Z"));
        EXPECT_EQ(f->edtSenha->text(), "aBc-1Z");
        EXPECT_EQ(f->edtSenha->displayText(), "******");
        QTest::keyClick(f->edtSenha, Qt::Key_Return);
    });
    EXPECT_EQ(PedeSenhaExata(QStringLiteral("Senha do certificado empresa"), '*'), "aBc-1Z");
    // the shared prompt still upper-cases (the users' logon passwords)
    AoAbrir<TfrmSenha>([](TfrmSenha* f) {
        QTest::keyClicks(f->edtSenha, QStringLiteral("aB"));
        f->cmdOK->click();
    });
    EXPECT_EQ(PedeSenha(QStringLiteral("Senha:"), '*'), "AB");
}

TEST(PedeSenha, VazioEObrigatorioECancelarDevolveVazio) {
    TfrmSenha f;
    f.MontaSenha(QStringLiteral("Senha:"), '*');
    Roteiro().EsperaMensagem(QStringLiteral("O preenchimento do campo é obrigatório ."));
    f.cmdOK->click();
    EXPECT_NE(f.result(), QDialog::Accepted);

    ComDialogosDaTela tela;
    AoAbrir<TfrmSenha>([](TfrmSenha* aberto) {
        QTest::keyClicks(aberto->edtSenha, QStringLiteral("segredo"));
        aberto->cmdEsc->click();
    });
    EXPECT_EQ(PedeSenha(QStringLiteral("Senha:"), '*'), "");
}

TEST(PedeTexto, AceitaTextoVazioECancelarNaoMexe) {
    ComDialogosDaTela tela;
    AoAbrir<TfrmSenha>([](TfrmSenha* f) {
        EXPECT_EQ(f->edtSenha->text(), "RUA DAS FLORES");
        EXPECT_EQ(f->edtSenha->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(f->edtSenha->cursorPosition(), 0);
        EXPECT_FALSE(f->edtSenha->hasSelectedText());
        f->edtSenha->clear();
        QTest::keyClick(f->edtSenha, Qt::Key_Return);
    });
    QString texto = QStringLiteral("Rua das Flores");
    EXPECT_TRUE(PedeTexto(QStringLiteral("Endereço:"), texto));
    EXPECT_EQ(texto, "");

    AoAbrir<TfrmSenha>([](TfrmSenha* f) {
        QTest::keyClicks(f->edtSenha, QStringLiteral("x"));
        QTest::keyClick(f->edtSenha, Qt::Key_Escape);
    });
    texto = QStringLiteral("Centro");
    EXPECT_FALSE(PedeTexto(QStringLiteral("Bairro:"), texto));
    EXPECT_EQ(texto, "Centro");
}

TEST(PedeStringList, LinhasEditadasSoAoSeguir) {
    const struct {
        const char* texto;
        QStringList linhas;
    } casos[] = {{"", {}}, {"a\nb\n", {"a", "b"}}, {"a\n\nb", {"a", "", "b"}}, {"a\r\nb", {"a", "b"}}};
    for (const auto& caso : casos)
        EXPECT_EQ(LinhasDoTexto(QString::fromUtf8(caso.texto)), caso.linhas) << caso.texto;

    ComDialogosDaTela tela;
    AoAbrir<TfrmStringList>([](TfrmStringList* f) {
        EXPECT_EQ(f->lab->text(), "Digite o Texto");
        EXPECT_EQ(f->m->toPlainText(), "Entregar pela manhã");
        f->m->moveCursor(QTextCursor::End);
        QTest::keyClick(f->m, Qt::Key_Return);
        EXPECT_TRUE(f->isVisible()); // Enter makes a new line
        f->m->insertPlainText(QStringLiteral("Frágil"));
        f->cmdOK->click();
    });
    QStringList linhas = {QStringLiteral("Entregar pela manhã")};
    EXPECT_TRUE(PedeStringList(QStringLiteral(" "), linhas));
    EXPECT_EQ(linhas, QStringList({"Entregar pela manhã", "Frágil"}));

    AoAbrir<TfrmStringList>([](TfrmStringList* f) {
        f->m->clear();
        f->cmdEsc->click();
    });
    EXPECT_FALSE(PedeStringList(QStringLiteral("Observações"), linhas));
    EXPECT_EQ(linhas.size(), 2);
}

TEST(PedeIntervaloDatas, FimAntesDoInicioRecusadoEIguaisAceitos) {
    TfrmID f;
    f.MontaIntervalo(QStringLiteral("Período"), QDate(2024, 5, 10), QDate(2024, 5, 9));
    Roteiro().EsperaMensagem(QStringLiteral("Intervalo inválido."));
    f.cmdOk->click();
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_FALSE(f.op);

    f.edt2->setDate(QDate(2024, 5, 10));
    f.cmdOk->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_TRUE(f.op);
}

// What is typed is the date taken, day and month as typed whatever the date shown before; a text that is
// no date, or a year out of reach, is refused with a message and the prompt stays open.
TEST(PedeIntervaloDatas, DataDigitadaEhADataTomadaOuRecusada) {
    const struct {
        const char* digitado;
        QDate data; // invalid: refused
    } casos[] = {
        {"30/11/2026", QDate(2026, 11, 30)},
        {"30112026", QDate(2026, 11, 30)},
        {"29/02/2028", QDate(2028, 2, 29)},
        {"01/11/3011", QDate()},
        {"31/02/2026", QDate()},
        {"5/3/2026", QDate()},
        {"00/00/0000", QDate()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        Roteiro().Limpa();
        TfrmID f;
        f.MontaIntervalo(QStringLiteral("Período"), QDate(2026, 2, 13), QDate(2030, 12, 31));
        f.show();
        f.edt1->setFocus();
        f.edt1->selectAll();
        QTest::keyClicks(f.edt1, QString::fromLatin1(c.digitado));
        if (!c.data.isValid())
            Roteiro().EsperaMensagem(QStringLiteral("Data inválida: ") + f.edt1->text().trimmed());
        f.cmdOk->click();
        EXPECT_EQ(f.op, c.data.isValid());
        EXPECT_FALSE(Roteiro().Pendentes());
        // Cancelled, a date that could not be read leaves the one given.
        EXPECT_EQ(f.Data1(), c.data.isValid() ? c.data : QDate(2026, 2, 13));
    }
}

TEST(PedeIntervaloDatas, CancelarDevolveFalsoMasAsDatasMostradas) {
    ComDialogosDaTela tela;
    AoAbrir<TfrmID>([](TfrmID* f) {
        EXPECT_EQ(f->edt1->date(), QDate(2024, 1, 1));
        EXPECT_EQ(f->edt2->date(), QDate(2024, 1, 31));
        EXPECT_EQ(f->edt1->text(), "01/01/2024");
        f->edt1->setDate(QDate(2024, 1, 5));
        f->cmdC->click();
    });
    QDateTime inicio(QDate(2024, 1, 1), QTime(8, 0)), fim(QDate(2024, 1, 31), QTime(0, 0));
    EXPECT_FALSE(PedeIntervaloDatas(QStringLiteral("Período"), inicio, fim));
    EXPECT_EQ(inicio, QDateTime(QDate(2024, 1, 5), QTime(0, 0)));
    EXPECT_EQ(fim, QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
}

TEST(PedeData, UmaDataCentradaSemHora) {
    ComDialogosDaTela tela;
    AoAbrir<TfrmID>([](TfrmID* f) {
        EXPECT_FALSE(f->edt2->isVisible());
        EXPECT_FALSE(f->lab1->isVisible());
        EXPECT_EQ(f->edt1->x(), f->width() / 2 - f->edt1->width() / 2);
        f->edt1->setDate(QDate(2025, 2, 28));
        QTest::keyClick(f->edt1, Qt::Key_Return);
    });
    QDateTime data(QDate(2025, 2, 1), QTime(15, 30));
    EXPECT_TRUE(PedeData(QStringLiteral("Data do pagamento"), data));
    EXPECT_EQ(data, QDateTime(QDate(2025, 2, 28), QTime(0, 0)));
}

TEST(PedeDataHora, DiaDoPrimeiroEHoraDoSegundo) {
    ComDialogosDaTela tela;
    AoAbrir<TfrmID>([](TfrmID* f) {
        EXPECT_EQ(f->edtHora->text(), "09:15:00");
        EXPECT_FALSE(f->lab2->isVisible());
        f->edt1->setDate(QDate(2024, 8, 15));
        f->edtHora->setTime(QTime(14, 35, 20));
        f->cmdOk->click();
    });
    QDateTime dataHora(QDate(2024, 8, 1), QTime(9, 15));
    EXPECT_TRUE(PedeDataHora(QStringLiteral("Saída"), dataHora));
    EXPECT_EQ(dataHora, QDateTime(QDate(2024, 8, 15), QTime(14, 35, 20)));
}

TEST(PedeObs, ExplicacaoAcimaDaEntradaEmCaixaAlta) {
    TfrmObs f;
    f.Monta(QStringLiteral("A nota será cancelada.\rInforme a justificativa.\r"),
            QStringLiteral("erro de digitação"));
    const int alturaLinha = QFontMetrics(f.labT->font()).lineSpacing();
    EXPECT_EQ(f.width(), 1080);
    EXPECT_EQ(f.lab->geometry(), QRect(30, 30, 1020, 2 * alturaLinha + 10));
    EXPECT_EQ(f.edtSenha->x(), 30);
    EXPECT_EQ(f.edtSenha->width(), 1020);
    EXPECT_EQ(f.edtSenha->y(), f.lab->geometry().bottom() + 1 + 20);
    EXPECT_EQ(f.cmdOK->geometry().right() + 1, 540 - 20);
    EXPECT_EQ(f.cmdEsc->x(), 540 + 20);
    EXPECT_EQ(f.height(), f.cmdOK->geometry().bottom() + 1 + 30);
    EXPECT_EQ(f.edtSenha->text(), "ERRO DE DIGITAÇÃO");

    ComDialogosDaTela tela;
    AoAbrir<TfrmObs>([](TfrmObs* aberto) {
        aberto->edtSenha->clear();
        QTest::keyClicks(aberto->edtSenha, QStringLiteral("cliente desistiu"));
        QTest::keyClick(aberto->edtSenha, Qt::Key_Return);
    });
    QString texto;
    EXPECT_TRUE(PedeObs(QStringLiteral("Justificativa"), texto));
    EXPECT_EQ(texto, "CLIENTE DESISTIU");

    AoAbrir<TfrmObs>([](TfrmObs* aberto) { aberto->cmdEsc->click(); });
    EXPECT_FALSE(PedeObs(QStringLiteral("Justificativa"), texto));
    EXPECT_EQ(texto, "CLIENTE DESISTIU");
}

TEST(PedeMesAno, AnoDaDataSelecionadoEVisivelEDevolvePrimeiroDia) {
    ComDialogosDaTela tela;
    AoAbrir<TfrmMes_Ano>([](TfrmMes_Ano* f) {
        ASSERT_EQ(f->lbxA->currentItem()->text(), "2031");
        EXPECT_EQ(f->lbxM->currentItem()->text(), "07 - Julho");
        const QRect visivel = f->lbxA->viewport()->rect();
        EXPECT_TRUE(visivel.contains(f->lbxA->visualItemRect(f->lbxA->currentItem())));
        // Rows below the year show too.
        EXPECT_TRUE(visivel.intersects(f->lbxA->visualItemRect(f->lbxA->item(f->lbxA->currentRow() + 3))));
        f->lbxM->setCurrentRow(2);
        f->cmdOk->click();
    });
    QDateTime data(QDate(2031, 7, 10), QTime(10, 0));
    EXPECT_TRUE(PedeMesAno(QStringLiteral("Mês de referência"), data));
    EXPECT_EQ(data, QDateTime(QDate(2031, 3, 1), QTime(0, 0)));
}

TEST(PedeMesAno, CancelarDevolveOMesMostradoEAnoForaDaListaFicaNaPonta) {
    ComDialogosDaTela tela;
    AoAbrir<TfrmMes_Ano>([](TfrmMes_Ano* f) {
        EXPECT_EQ(f->lbxA->currentItem()->text(), "2000");
        QTest::keyClick(f->lbxM, Qt::Key_Escape);
    });
    QDateTime data(QDate(1995, 11, 20), QTime(0, 0));
    EXPECT_FALSE(PedeMesAno(QStringLiteral("Mês"), data));
    EXPECT_EQ(data, QDateTime(QDate(2000, 11, 1), QTime(0, 0)));

    TfrmMes_Ano f;
    f.Monta(QStringLiteral("Mês"), QDate(2150, 1, 5));
    EXPECT_EQ(f.Data(), QDate(2100, 1, 1));
}

// The counter's longest messages and questions as the screen shows them: each box inside the screen it is
// shown on, every line of its text as wide as the box allows, its last line (the question) and every button
// in view, the default button focused and answered by Enter. Run at 1280×1024 by the notes_tela_1280 entry;
// with ZORB_TESTES_TELAS=<folder> each box is also kept there as a picture, to be looked at.
#include "core/criabanco.h"
#include "core/dialogos_qt_apoio.h"
#include "core/frm3op.h"
#include "core/frmmsgzorb.h"
#include "core/frmsn.h"
#include "fiscaldocs/transmissao.h"
#include "notes/contas_nota.h"
#include "notes/frmnotas.h"
#include "notes/mensagens_cancelamento.h"
#include "shell/modulob_inicio.h"
#include "shell/principal_regras.h"
#include "tests/core/dialogos_qt_teste.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>
#include <ibase.h>

namespace {

const QString Servico = QStringLiteral(
    "https://nfce-homologacao.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx?servico=autorizacao");

// The contingency question after a send and a query both unanswered, with an archive that could not be
// written: the box that was 1.771 px wide.
QString PerguntaContingenciaMaisLonga() {
    return PerguntaContingenciaNFCe(
        QStringLiteral("Falha na comunicação com ") + Servico + QStringLiteral(": o servidor não respondeu."),
        QStringLiteral(
            "A consulta pela chave de acesso também ficou sem resposta: Falha na comunicação com ") +
            Servico + QStringLiteral(": o servidor não respondeu."),
        QStringLiteral("O XML da nota não pôde ser guardado na pasta NFe_12345678000195/SemResposta/"
                       "29240312345678000195650010000004511000004516-nfe.xml: o disco está cheio. A nota "
                       "continua guardada no banco de dados."));
}

// Everything the clerk must see of a box shown: on the screen, the text's lines within the box, the end
// of the text and every button in view.
void ConfereNaTela(QDialog* f, const QString& caso) {
    SCOPED_TRACE(caso.toStdString());
    const QRect tela = AreaTela(f);
    if (const QByteArray esperada = qgetenv("ZORB_TELA_ESPERADA"); !esperada.isEmpty())
        ASSERT_EQ(QStringLiteral("%1x%2").arg(tela.width()).arg(tela.height()).toLatin1(), esperada)
            << "a tela do teste não é a pedida";
    const QRect caixa = f->frameGeometry();
    EXPECT_TRUE(tela.contains(caixa))
        << "caixa " << caixa.width() << "x" << caixa.height() << " em " << caixa.x() << "," << caixa.y()
        << " numa tela de " << tela.width() << "x" << tela.height();
    const auto buttons = f->findChildren<QPushButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    for (QPushButton* b : buttons) {
        const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
        EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
        // its caption whole
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 8, b->width()) << b->text().toStdString();
        EXPECT_TRUE(tela.contains(r)) << b->text().toStdString() << " fora da tela";
        EXPECT_TRUE(f->rect().contains(QRect(b->mapTo(f, QPoint(0, 0)), b->size())))
            << b->text().toStdString() << " fora da caixa";
    }
    // the text: each line within its widget, and its last line in view
    QWidget* texto = nullptr;
    int alturaLinha = 0;
    QStringList linhas;
    if (auto* l = f->findChild<QLabel*>(QStringLiteral("labMSG"))) {
        texto = l;
        linhas = l->text().split(u'\n');
        alturaLinha = l->fontMetrics().lineSpacing();
        EXPECT_LE(LarguraMaisLonga(linhas, l->font()), l->width());
    } else if (auto* p = f->findChild<QPlainTextEdit*>(QStringLiteral("lab"))) {
        texto = p->viewport();
        linhas = p->toPlainText().split(u'\n');
        alturaLinha = p->fontMetrics().lineSpacing();
        EXPECT_LE(LarguraMaisLonga(linhas, p->font()), p->viewport()->width());
    }
    ASSERT_NE(texto, nullptr);
    const QRect visivel = texto->visibleRegion().boundingRect();
    EXPECT_FALSE(visivel.isEmpty());
    EXPECT_TRUE(tela.contains(QRect(texto->mapToGlobal(visivel.topLeft()), visivel.size())));
    if (auto* l = qobject_cast<QLabel*>(texto)) {
        // a question's last line, where the question is, is shown even when the detail above is folded
        EXPECT_GE(visivel.bottom() + 1, l->height() - alturaLinha) << "última linha fora de vista";
    }
    if (const QString pasta = qEnvironmentVariable("ZORB_TESTES_TELAS"); !pasta.isEmpty())
        f->grab().save(pasta + u'/' + caso + QStringLiteral(".png"));
}

// The engine's answer to a password an older installation file holds.
const std::intptr_t SenhaRecusada[] = {isc_arg_gds, isc_login, isc_arg_end};

struct Caso {
    const char* nome;
    TipoDialogo tipo;
    QString texto;
    int padrao; // PerguntaSN: 0 yes, 1 no; Pergunta3Opcoes: the button index
};

} // namespace

TEST(DialogosNaTela, OsMaisLongosCabemComAPerguntaEOsBotoesAVista) {
    NotaS::FigurasLimite limite{Moeda(), Moeda::DeDouble(12345.67), Moeda::DeDouble(1254.5)};
    QString detalheLongo;
    for (int i = 1; i <= 80; ++i)
        detalheLongo +=
            QStringLiteral("Item %1: produto sem NCM válido na TIPI vigente para a data da nota.\r").arg(i);
    const Caso casos[] = {
        {"contingencia", TipoDialogo::PerguntaSN, PerguntaContingenciaMaisLonga(), 0},
        {"contingencia_recusada", TipoDialogo::Mensagem, MsgContingenciaRecusada, 0},
        {"limite_credito", TipoDialogo::Mensagem, NotaS::MensagemLimiteExcedido(limite), 0},
        {"inutilizar_sem_nota", TipoDialogo::Mensagem, MsgInutilizarSemNota, 0},
        {"envio_outra_estacao", TipoDialogo::Mensagem, MsgNotaEmTransmissaoOutraEstacao, 0},
        {"pergunta_mais_alta_que_a_tela", TipoDialogo::PerguntaSN,
         detalheLongo + QStringLiteral("\rDeseja gravar a nota assim mesmo?"), 1},
        {"mensagem_mais_alta_que_a_tela", TipoDialogo::Mensagem, detalheLongo, 0},
        {"tres_opcoes_longa", TipoDialogo::Pergunta3Opcoes,
         PerguntaContingenciaMaisLonga() + QStringLiteral("\r\rEscolha o que fazer com a nota."), 1},
        // the first month's boxes: the counter's and the clerk's
        {"sem_atualizacao_online", TipoDialogo::Mensagem,
         TdmoB::MensagemSemAtualizacaoOnLine(QStringLiteral("http://tabelas.fabricante-exemplo.com.br:8080")),
         0},
        {"cancelamento_sem_nota_na_sefaz", TipoDialogo::Mensagem, MsgCancelamentoSemNotaNaSefaz, 0},
        {"nfce_pendente_sem_servico", TipoDialogo::Mensagem,
         QStringLiteral("O Serviço Web não está em operação para \"svrs\".\r\r") + NFCeContinuaPendente, 0},
        {"backup_atrasado_servidor", TipoDialogo::Mensagem,
         MensagemBackupAtrasado(true, QStringLiteral("/home/zorb/copias_de_seguranca/servidor_principal/"
                                                     "banco_de_dados_da_empresa_2026")),
         0},
        {"backup_atrasado_estacao", TipoDialogo::Mensagem, MensagemBackupAtrasado(false, QString()), 0},
        // the backup's service refused the password an older installation file holds
        {"backup_senha_antiga", TipoDialogo::Mensagem,
         QStringLiteral("Não foi possível fazer o Backup.\r\r") + MensagemStatusFirebird(SenhaRecusada), 0},
    };
    ComDialogosDaTela tela;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString nome = QString::fromLatin1(c.nome);
        QString focado;
        AoAbrir([&focado, nome](QDialog* f) {
            ConfereNaTela(f, nome);
            if (auto* b = qobject_cast<QPushButton*>(f->focusWidget())) focado = b->text();
            QTest::keyClick(f->focusWidget() ? f->focusWidget() : f, Qt::Key_Return);
        });
        PedidoDialogo pedido;
        pedido.tipo = c.tipo;
        pedido.texto = c.texto;
        pedido.padrao = c.padrao;
        if (c.tipo == TipoDialogo::Pergunta3Opcoes)
            pedido.opcoes = {QStringLiteral("Contingência"), QStringLiteral("Aguardar"),
                             QStringLiteral("Cancelar")};
        const RespostaDialogo r = ProvedorDialogosQt().Mostra(pedido);
        // the default button named at the call is the focused one, and Enter answers it
        switch (c.tipo) {
        case TipoDialogo::PerguntaSN:
            EXPECT_EQ(focado, c.padrao == 1 ? QStringLiteral("Não") : QStringLiteral("Sim"));
            EXPECT_EQ(r.confirmado, c.padrao != 1);
            break;
        case TipoDialogo::Pergunta3Opcoes:
            EXPECT_EQ(focado, QStringLiteral("Aguardar"));
            EXPECT_EQ(r.opcao, 2);
            break;
        default:
            // the box's one button: Enter anywhere in it answers "Seguir"
            EXPECT_TRUE(r.confirmado);
            break;
        }
    }
}

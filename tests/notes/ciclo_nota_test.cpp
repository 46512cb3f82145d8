// The whole life of a note from the note screen against a local authority: a quote with two items is
// closed, confirmed, transmitted and authorised (its XML valid, its DANFE written), then cancelled;
// another note gets a correction letter; a third has its number voided. Also the screen's refusals.
#include "core/arquivostexto.h"
#include "core/consulta.h"
#include "core/documentos.h"
#include "core/formularios.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/nfce.h"
#include "fiscaldocs/transmissao.h"
#include "fiscaldocs/utilnfe.h"
#include "fiscaldocs/xml_nota.h"
#include "notes/confirma_nota.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_cce.h"
#include "notes/frmnotas_itens.h"
#include "notes/notas_estados.h"
#include "notes/parcelas_nota.h"
#include "notes/xml_nota_arquivos.h"
#include "platform/caminhos.h"
#include "registries/frmfp1.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/fiscaldocs/sefaz_local.h"
#include "tests/notes/ciclo_nota_apoio.h"
#include "tests/notes/estoque_nota_apoio.h"
#include "tests/notes/formularios_valores.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/limpeza_teste.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

#include <memory>
#include <optional>

namespace {

using namespace RespostaSefaz;

TEST_F(CicloNota, OrcamentoFechadoConfirmadoAutorizadoECancelado) {
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    const QString danfe = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\danfe7990.pdf"));
    QFile::remove(danfe);
    Emite(f, 7990);
    EXPECT_EQ(Campo(7990, "not_maquina"), "");
    EXPECT_EQ(Numero("select max(itn_idx) from itemns where not_id=7990"), 2);
    EXPECT_EQ(Saldo(1, "CIC1"), Moeda(8));
    EXPECT_EQ(Numero("select count(*) from conta_pr where not_id=7990 and cpr_situacao='A'"), 1);

    // the authorised XML stored and archived, valid against the official schema; the DANFE written
    const QString xml = XmlAutorizadoValido(7990);
    EXPECT_TRUE(QFileInfo::exists(NoArquivo(7990, QStringLiteral("-nfe.xml"))));
    EXPECT_TRUE(QFileInfo::exists(danfe));
    EXPECT_EQ(Campo(7990, "not_chave_nfe"), Chave(7990));

    // cancelled: the authority is asked first, then the event; stock, note and receivables follow
    sefaz().Responde("NFeConsultaProtocolo4", SituacaoNota(100, "Autorizado o uso da NF-e"));
    sefaz().Responde("NFeRecepcaoEvento4", Evento(135, "Evento registrado e vinculado a NF-e", "110111"));
    // authorised in 2024 (the recorded answer): past the term, told, and sent on the user's word
    Roteiro().RespondeSN(true, "O prazo de cancelamento desta NF-e terminou em 07/03/2024 09:10");
    Roteiro().RespondeSN(true, "prestes a cancelar");
    // the reason sent to the authority first, then the note's own observation
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Cliente desistiu da compra"),
                            "Justificativa do cancelamento");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("CLIENTE DESISTIU"), "Observações:");
    Roteiro().EsperaMensagem(QStringLiteral("Cancelamento Homologado."));
    Roteiro().RespondeSN(false, "e-mail com o cancelamento");
    f.CancelarNotaFiscal(7990);
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(Campo(7990, "not_status_xml"), "7");
    EXPECT_FALSE(Nulo("select not_dh_c from notas where not_id=7990"));
    EXPECT_EQ(Campo(7990, "not_obs"), "CLIENTE DESISTIU");
    EXPECT_EQ(Numero("select usu_id_x from notas where not_id=7990"), 8170);
    // the reason typed is the one sent; the observation stays on the note
    EXPECT_TRUE(sefaz()
                    .Mensagens("NFeRecepcaoEvento4")
                    .back()
                    .contains(QStringLiteral("<xJust>Cliente desistiu da compra</xJust>")));
    EXPECT_TRUE(QFileInfo::exists(NoArquivo(7990, QStringLiteral("-can.xml"))));
    EXPECT_EQ(Saldo(1, "CIC1"), Moeda(10));
    EXPECT_EQ(Numero("select count(*) from conta_pr where not_id=7990 and cpr_situacao<>'C'"), 0);
    EXPECT_EQ(f.cbo->currentIndex(), int(TipoListaNotas::Canceladas));
    EXPECT_EQ(f.NotaSelecionada(), 7990);

    // a cancelled note can be neither cancelled again nor un-cancelled once it went to the authority
    sefaz().Responde("NFeConsultaProtocolo4", SituacaoNota(101, "Cancelamento de NF-e homologado"));
    Roteiro().EsperaMensagem(QStringLiteral("Esta Nota já foi cancelada."));
    f.CancelarNotaFiscal(7990);
}

// Past the authority's term (24 hours after the authorisation) a cancellation can only be refused: the user
// is told before typing anything, and on "no" nothing is sent and the note stays as it was.
TEST_F(CicloNota, CancelamentoForaDoPrazoAvisadoAntesDeEnviar) {
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    Emite(f, 7990);
    sefaz().Responde("NFeConsultaProtocolo4", SituacaoNota(100, "Autorizado o uso da NF-e"));
    Roteiro().RespondeSN(false, "O prazo de cancelamento desta NF-e terminou em 07/03/2024 09:10");
    f.CancelarNotaFiscal(7990);
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(Roteiro().FocoDaPergunta(QStringLiteral("O prazo de cancelamento")), "Não");
    EXPECT_TRUE(sefaz().Mensagens("NFeRecepcaoEvento4").empty());
    EXPECT_EQ(Campo(7990, "not_status_xml"), "3");
    EXPECT_TRUE(Nulo("select not_dh_c from notas where not_id=7990"));
    EXPECT_EQ(Saldo(1, "CIC1"), Moeda(8));
    ExecutaTeste("delete from conta_pr where not_id=7990");
}

// A newcomer sells in three instalments from the note screen: "Alterar Forma de Pagamento" on a base with no
// payment condition offers the registry, the condition 30/60/90 typed there is the quote's, and the note
// confirmed and authorised carries it into the receivables and into the XML's duplicates and payment.
TEST_F(CicloNota, TresParcelasEscolhidasNaTelaChegamAContasEAoXml) {
    QStringList ativas;
    for (TNQuery q(QStringLiteral("select fp_id from fp where fp_ativo='S'")); !q.Eof(); q.Next())
        ativas << q.Fields(0).AsString();
    ExecutaTeste("update fp set fp_ativo='N'");
    struct Volta {
        QStringList ativas;
        ~Volta() {
            ExecutaTeste("delete from fp where fp_descricao='30/60/90 TELA'");
            if (!ativas.isEmpty())
                ExecutaTeste(
                    QStringLiteral("update fp set fp_ativo='S' where fp_id in (%1)").arg(ativas.join(',')));
        }
    } volta{ativas};
    // the note XML bills the instalments the note screen plans, as the program wires it at start-up
    struct Parcelas {
        ParcelasNotaXML antes = InstalaParcelasNotaXML(ParcelasNota);
        ~Parcelas() { InstalaParcelasNotaXML(antes); }
    } parcelasNoXml;

    Orcamento(7989);
    ExecutaTeste("delete from parcelanota where not_id=7989");
    FechaEditor(7989);
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    f.cbo->setCurrentIndex(int(TipoListaNotas::Orcamentos));
    f.cboChange(nullptr);
    ASSERT_TRUE(f.Reposiciona(7989));
    QAction* alterar = nullptr;
    for (QAction* a : f.PopupMenu1->findChildren<QAction*>())
        if (a->text() == QStringLiteral("Alterar Forma de Pagamento")) alterar = a;
    ASSERT_NE(alterar, nullptr);

    // the registry, opened from the question, as the newcomer fills it in
    int registros = 0;
    const InterceptadorFormularios antes = InstalaInterceptadorFormularios([&](QDialog& d, const QString&) {
        auto* fp = qobject_cast<TfrmFP1*>(&d);
        if (!fp) return int(QDialog::Rejected);
        ++registros;
        fp->FormActivate();
        fp->cmdNovoClick();
        fp->edtD->setText(QStringLiteral("30/60/90 TELA"));
        fp->updP->setValue(3);
        for (int k = 0; k < 3; ++k)
            fp->edtDias[k]->setText(QString::number(30 * (k + 1)));
        fp->cmdOkClick();
        return int(QDialog::Accepted);
    });
    Roteiro().RespondeSN(true, QStringLiteral("Nenhuma condição de pagamento está cadastrada."));
    Roteiro().EsperaMensagem(QStringLiteral(
        "Forma de pagamento da nota: \"30/60/90 TELA\".\r\r3 parcelas, a 30, 60 e 90 dias da nota."));
    alterar->trigger();
    InstalaInterceptadorFormularios(antes);
    ASSERT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(registros, 1);
    EXPECT_EQ(Roteiro().FocoDaPergunta(QStringLiteral("Nenhuma condição de pagamento")), "Sim");
    EXPECT_EQ(f.NotaSelecionada(), 7989);
    const int fp = static_cast<int>(Numero("select fp_id from notas where not_id=7989"));
    EXPECT_EQ(TextoChar(QStringLiteral("select fp_descricao from fp where fp_id=%1").arg(fp)),
              "30/60/90 TELA");

    sefaz().Responde("NFeAutorizacao4", LoteRecebido());
    sefaz().Responde("NFeRetAutorizacao4", ResultadoLote(100, "Autorizado o uso da NF-e"));
    Roteiro().RespondeSN(true, PerguntaTransmissao);
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    f.ConfirmaNota(7989, false);
    ASSERT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    ASSERT_EQ(Campo(7989, "not_status_xml"), "3");

    // 130,00 in three: 43,33, 43,33 and 43,34, at 30, 60 and 90 days from the note's day
    const QDate dia = ValorTeste("select cast(not_dh as date) from notas where not_id=7989").toDate();
    const struct {
        int dias;
        const char* valor;
    } parcelas[] = {{30, "43.33"}, {60, "43.33"}, {90, "43.34"}};
    EXPECT_EQ(Numero("select count(*) from conta_pr where not_id=7989 and cpr_situacao='A'"), 3);
    const QString xml = XmlAutorizadoValido(7989);
    QString resto = xml, dup;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k + 1);
        const QDate vence = dia.addDays(parcelas[k].dias);
        EXPECT_EQ(
            TextoChar(QStringLiteral(
                          "select cast(cpr_valor as numeric(15,2))||'|'||cast(cpr_vencimento as date)||'|'||"
                          "cpr_nparcelas from conta_pr where not_id=7989 and cpr_parcela=%1")
                          .arg(k + 1)),
            QStringLiteral("%1|%2|3").arg(QLatin1String(parcelas[k].valor),
                                          vence.toString(QStringLiteral("yyyy-MM-dd"))));
        const QString antesDaDup = resto;
        TextoEntreResto(antesDaDup, QStringLiteral("<dup>"), QStringLiteral("</dup>"), resto, dup);
        EXPECT_EQ(dup,
                  QStringLiteral("<nDup>00%1</nDup><dVenc>%2</dVenc><vDup>%3</vDup>")
                      .arg(k + 1)
                      .arg(vence.toString(QStringLiteral("yyyy-MM-dd")), QLatin1String(parcelas[k].valor)));
    }
    EXPECT_EQ(xml.count(QStringLiteral("<dup>")), 3);
    EXPECT_TRUE(xml.contains(QStringLiteral("<fat><nFat>")));
    // all on credit: nothing paid at the issue, a payment to come (91) carrying no value
    EXPECT_EQ(TextoEntre(xml, QStringLiteral("<pag>"), QStringLiteral("</pag>")),
              QStringLiteral("<detPag><indPag>1</indPag><tPag>91</tPag><vPag>0.00</vPag></detPag>"));
}

// The bases the editor works out are the ones the authorised XML carries and the books read: the
// header's freight of 13,00 and discount of 6,50 split by value (100 and 30), then 18 %:
// 100 + 10 - 5 = 105 (18,90) and 30 + 3 - 1,50 = 31,50 (5,67); 136,50 and 24,57 in all.
TEST_F(CicloNota, BasesDoEditorSaoAsDoXmlAutorizadoEDosLivros) {
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    Orcamento(7985);
    {
        // typed in the editor as the user does: freight, then discount, then the editor closed
        TfrmNotaS_Itens e;
        e.PreparaDaNota(7985);
        e.AbreItens(7985);
        Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = 13}, "Informe o Valor:");
        e.cmdFre->click();
        Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = 6.5}, "Informe o Valor:");
        e.cmdDesc->click();
        ASSERT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        e.edtNo->setText(QStringLiteral("VENDA DE MERCADORIA"));
        ASSERT_TRUE(e.FechaNota());
    }
    sefaz().Responde("NFeAutorizacao4", LoteRecebido());
    sefaz().Responde("NFeRetAutorizacao4", ResultadoLote(100, "Autorizado o uso da NF-e"));
    Roteiro().RespondeSN(true, PerguntaTransmissao);
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    f.ConfirmaNota(7985, false);
    ASSERT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    ASSERT_EQ(Campo(7985, "not_status_xml"), "3");

    const QString xml = XmlAutorizadoValido(7985);
    // the first <tag> after `depois`
    const auto valor = [&xml](const QString& depois, const QString& tag) {
        const qsizetype inicio = xml.indexOf(depois);
        const QString abre = u'<' + tag + u'>';
        const qsizetype p = xml.indexOf(abre, inicio);
        if (inicio < 0 || p < 0) return QString();
        return xml.mid(p + abre.size(), xml.indexOf(u'<', p + abre.size()) - p - abre.size());
    };
    struct Esperado {
        const char *item, *frete, *desconto, *base, *icms;
    };
    const Esperado itens[] = {{"nItem=\"1\"", "10.00", "5.00", "105.00", "18.90"},
                              {"nItem=\"2\"", "3.00", "1.50", "31.50", "5.67"}};
    int idx = 0;
    for (const Esperado& e : itens) {
        SCOPED_TRACE(e.item);
        const QString item = QLatin1String(e.item);
        EXPECT_EQ(valor(item, "vFrete"), QLatin1String(e.frete));
        EXPECT_EQ(valor(item, "vDesc"), QLatin1String(e.desconto));
        EXPECT_EQ(valor(item, "vBC"), QLatin1String(e.base));
        EXPECT_EQ(valor(item, "vICMS"), QLatin1String(e.icms));
        // what the books read: the item's stored base and tax
        ++idx;
        const QString onde = QStringLiteral(" from itemns where not_id=7985 and itn_idx=(select min(itn_idx)"
                                            " from itemns where not_id=7985)+%1")
                                 .arg(idx - 1);
        EXPECT_EQ(Numero(QStringLiteral("select cast(itn_bc_icms*100 as integer)") + onde),
                  qRound(QString(QLatin1String(e.base)).toDouble() * 100));
        EXPECT_EQ(Numero(QStringLiteral("select cast(itn_vicms*100 as integer)") + onde),
                  qRound(QString(QLatin1String(e.icms)).toDouble() * 100));
    }
    EXPECT_EQ(valor(QStringLiteral("<ICMSTot>"), "vBC"), QStringLiteral("136.50"));
    EXPECT_EQ(valor(QStringLiteral("<ICMSTot>"), "vICMS"), QStringLiteral("24.57"));
    EXPECT_EQ(valor(QStringLiteral("<ICMSTot>"), "vNF"), QStringLiteral("136.50"));
    EXPECT_EQ(Numero("select cast(not_bc_icms*100 as integer) from notas where not_id=7985"), 13650);
    EXPECT_EQ(Numero("select cast(not_v_icms*100 as integer) from notas where not_id=7985"), 2457);
    // gone before the next test lays out its notes again
    ExecutaTeste("delete from conta_pr where not_id=7985");
}

TEST_F(CicloNota, FalhaDepoisDaSefazDeixaANotaComoEstavaECancelarDeNovoConclui) {
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    Emite(f, 7990);
    // the reason, when the authority is to be sent one, before the note's observation
    const auto cancela = [&f](bool justifica) {
        Roteiro().RespondeSN(true, "prestes a cancelar");
        if (justifica)
            Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Cliente desistiu da compra"),
                                    "Justificativa do cancelamento");
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("CLIENTE DESISTIU"), "Observações:");
    };
    // the receivables' update fails after the authority cancelled the note
    Roteiro().RespondeSN(true, "O prazo de cancelamento");
    sefaz().Responde("NFeConsultaProtocolo4", SituacaoNota(100, "Autorizado o uso da NF-e"));
    sefaz().Responde("NFeRecepcaoEvento4", Evento(135, "Evento registrado e vinculado a NF-e", "110111"));
    {
        FalhaNaLinha falha(QStringLiteral("conta_pr"), 1, QStringLiteral("update"));
        cancela(true);
        Roteiro().EsperaMensagem(QStringLiteral("Cancelamento Homologado."));
        Roteiro().EsperaMensagem(QStringLiteral("CONTA_PR"));
        Roteiro().EsperaMensagem(
            QStringLiteral("O cancelamento não foi gravado: a nota ficou como estava no sistema."
                           "\r\rNa Sefaz ela já está cancelada. Cancele-a novamente para "
                           "concluir."));
        f.CancelarNotaFiscal(7990);
    }
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_TRUE(Nulo("select not_dh_c from notas where not_id=7990"));
    EXPECT_TRUE(Nulo("select usu_id_x from notas where not_id=7990"));
    EXPECT_NE(Campo(7990, "not_obs"), "CLIENTE DESISTIU");
    EXPECT_EQ(Saldo(1, "CIC1"), Moeda(8));
    EXPECT_EQ(Numero("select count(*) from conta_pr where not_id=7990 and cpr_situacao='A'"), 1);
    EXPECT_EQ(Campo(7990, "not_status_xml"), "7");

    // again: the authority answers it is cancelled, and the local part is done once
    sefaz().Responde("NFeConsultaProtocolo4", SituacaoNota(101, "Cancelamento de NF-e homologado"));
    cancela(false);
    Roteiro().EsperaMensagem(QStringLiteral("Já está cancelada na sefaz."));
    f.CancelarNotaFiscal(7990);
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_FALSE(Nulo("select not_dh_c from notas where not_id=7990"));
    EXPECT_EQ(Campo(7990, "not_obs"), "CLIENTE DESISTIU");
    EXPECT_EQ(Saldo(1, "CIC1"), Moeda(10));
    EXPECT_EQ(Numero("select count(*) from conta_pr where not_id=7990 and cpr_situacao<>'C'"), 0);
    EXPECT_EQ(sefaz().Mensagens("NFeRecepcaoEvento4").size(), 1u);
}

TEST_F(CicloNota, NumeroInutilizadoMasFalhaLocalNaoInutilizaDeNovo) {
    TfrmNotaS f;
    Orcamento(7991);
    FechaEditor(7991);
    Roteiro().RespondeSN(false, PerguntaTransmissao);
    f.ConfirmaNota(7991, false);
    ASSERT_EQ(Campo(7991, "not_status_xml"), "1");
    const auto cancela = [&f](bool justifica) {
        Roteiro().RespondeSN(true, "prestes a cancelar");
        if (justifica)
            Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Numero nunca enviado a SEFAZ"),
                                    "Justificativa da inutilização");
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("NUNCA SAIU"), "Observações:");
    };
    sefaz().Responde("NFeConsultaProtocolo4",
                     SituacaoNota(217, "Rejeicao: NF-e nao consta na base de dados"));
    sefaz().Responde("NFeInutilizacao4", Inutilizacao(102, "Inutilizacao de numero homologado"));
    {
        FalhaNaLinha falha(QStringLiteral("conta_pr"), 1, QStringLiteral("update"));
        cancela(true);
        Roteiro().EsperaMensagem(QStringLiteral("Inutilizado"));
        Roteiro().EsperaMensagem(QStringLiteral("CONTA_PR"));
        Roteiro().EsperaMensagem(QStringLiteral("Na Sefaz o número já foi inutilizado."));
        f.CancelarNotaFiscal(7991);
    }
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_TRUE(Nulo("select not_dh_c from notas where not_id=7991"));
    EXPECT_EQ(Campo(7991, "not_status_xml"), "9");
    EXPECT_EQ(Saldo(1, "CIC1"), Moeda(8));

    sefaz().Responde("NFeConsultaProtocolo4",
                     SituacaoNota(217, "Rejeicao: NF-e nao consta na base de dados"));
    cancela(false);
    f.CancelarNotaFiscal(7991);
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_FALSE(Nulo("select not_dh_c from notas where not_id=7991"));
    EXPECT_EQ(Saldo(1, "CIC1"), Moeda(10));
    EXPECT_EQ(sefaz().Mensagens("NFeInutilizacao4").size(), 1u);
}

// A note the authority never received is cancelled by voiding its number; a refused voiding says what
// happened and what to do, and leaves the note as it was.
TEST_F(CicloNota, CancelamentoDeNotaQueASefazNaoRecebeuDizOQueFazer) {
    TfrmNotaS f;
    Orcamento(7971);
    FechaEditor(7971);
    Roteiro().RespondeSN(false, PerguntaTransmissao);
    f.ConfirmaNota(7971, false);
    ASSERT_EQ(Campo(7971, "not_status_xml"), "1");
    sefaz().Responde("NFeConsultaProtocolo4",
                     SituacaoNota(217, "Rejeicao: NF-e nao consta na base de dados"));
    sefaz().Responde("NFeInutilizacao4", Inutilizacao(241, "Rejeicao: Um numero da faixa ja foi utilizado"));
    Roteiro().RespondeSN(true, "prestes a cancelar");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Numero nunca enviado a SEFAZ"),
                            "Justificativa da inutilização");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("NUNCA SAIU"), "Observações:");
    Roteiro().EsperaMensagem(QStringLiteral("Um numero da faixa ja foi utilizado"));
    Roteiro().EsperaMensagem(QStringLiteral("A SEFAZ não recebeu esta nota"));
    f.CancelarNotaFiscal(7971);
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    const QString dito = Roteiro().Mensagens().back();
    for (const char* parte : {"inutilizando o seu número", "não foi cancelada", "cancele a nota de novo"})
        EXPECT_TRUE(dito.contains(QString::fromUtf8(parte))) << parte;
    EXPECT_TRUE(Nulo("select not_dh_c from notas where not_id=7971"));
    EXPECT_EQ(Campo(7971, "not_status_xml"), "1");
    // The note stays confirmed, with its receivable: gone before the next test lays out its notes again.
    ExecutaTeste("delete from conta_pr where not_id=7971");
}

TEST_F(CicloNota, NFCeConfirmadaSaiNaHoraSemPergunta) {
    ConfiguraInstalacao(QStringLiteral("NFCeCSC/12345678_2_Token"),
                        QStringLiteral("ZORBTESTE0123456789ABCDEF"));
    Orcamento(7989);
    AlteraNota(7989, "not_modelo='65'");
    ExecutaTeste(
        "insert into notas_pag(npg_id,not_id,npg_tpag,npg_vpag)values((select coalesce(max(npg_id),0)+1 "
        "from notas_pag),7989,1,130)");
    ExecutaTeste("update CONFIG set PRO_FANTASIA='LOJA ZORB',PRO_NOME_ABREVIADO='EMPRESA TESTE LTDA',"
                 "NFCE_CABECARIO1='AV SETE DE SETEMBRO, 120 - CENTRO',NFCE_CABECARIO2='SALVADOR - BA'");
    FechaEditor(7989);
    TfrmNotaS f;
    f.chbOFF->setChecked(true);
    // no printer: the receipt is kept as a PDF and the user told where
    const ListaImpressoras impressoras = InstalaListaImpressoras([] { return QStringList{}; });
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    Roteiro().EsperaMensagem(QStringLiteral("Nenhuma impressora instalada"));
    f.ConfirmaNota(7989, false);
    InstalaListaImpressoras(impressoras);
    ConfiguraInstalacao(QStringLiteral("NFCeCSC/12345678_2_Token"), {});
    ExecutaTeste("delete from notas_pag where not_id=7989");
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(Roteiro().FocoDaPergunta(PerguntaTransmissao), "");
    EXPECT_EQ(Campo(7989, "not_situacao"), "N");
    EXPECT_EQ(Campo(7989, "not_contingencia"), "S");
    // issued offline: signed and waiting to be sent, nothing went to the authority
    EXPECT_EQ(Campo(7989, "not_status_xml"), "2");
    EXPECT_EQ(sefaz().Pedidos(), 0u);
    EXPECT_EQ(f.NotaSelecionada(), 7989);
}

// The letter's XML refused by the folder chosen (full, read-only, missing): the user learns the cause and
// that the letter stays in the database; the file there is left as it was.
TEST_F(CicloNota, XmlDaCartaRecusadoPelaPastaDizACausaEQueFicaNoBanco) {
    Nota(7992);
    ExecutaTeste(
        "insert into notas_cce(cce_id,not_id,cce_num_ocor,cce_protoolo,cce_dh_p,cce_xml)values("
        "7992,7992,1,'135240000000001','2024-03-06 10:00:00','<procEventoNFe>carta</procEventoNFe>')");
    TfrmNotas_cce d;
    d.not_id_local = 7992;
    d.edtCh->setText(Chave(7992));
    d.CarregaLista();
    const auto escolhaAntes = EscolheArquivoSalvarXML;
    const QString nome = Chave(7992) + QStringLiteral("-env-cce.xml");
    for (const CasoRecusa& caso : CasosRecusa) {
        SCOPED_TRACE(caso.nome);
        DiscoPequeno disco;
        if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
        const QString pasta = PreparaRecusa(disco, caso, nome, "anterior") + u'/';
        EscolheArquivoSalvarXML = [pasta](const QString&) { return pasta + QStringLiteral("qualquer.xml"); };
        Roteiro().Limpa();
        Roteiro().EsperaMensagem(
            QStringLiteral("Não foi possível gravar o arquivo ") + pasta + nome + QStringLiteral(".\r\r") +
            QString::fromUtf8(caso.causa) +
            QStringLiteral("\r\rA carta de correção continua guardada no banco de dados."));
        d.Button3Click();
        EXPECT_FALSE(Roteiro().Pendentes());
        if (caso.tipo == CasoRecusa::SemPasta) continue;
        EXPECT_EQ(LeArquivoDoDisco(pasta + nome), "anterior");
        EXPECT_EQ(disco.Arquivos(), QStringList{nome});
    }
    EscolheArquivoSalvarXML = escolhaAntes;
}

TEST_F(CicloNota, CartaDeCorrecaoEInutilizacao) {
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    Emite(f, 7991);

    TfrmNotas_cce d;
    d.not_id_local = 7991;
    d.edtCh->setText(Chave(7991));
    d.CarregaLista();
    // too short, then three lines joined, plain and upper case
    Roteiro().RespondeTexto(TipoDialogo::PedeStringList, QString(), "Digite o Texto da Carta");
    Roteiro().EsperaMensagem(QStringLiteral("Texto da Carta de Correção inválido. (0 linhas)"));
    d.Button1Click();
    RespostaDialogo curto;
    curto.confirmado = true;
    curto.linhas = QStringList{QStringLiteral("abcdefghij1234")};
    Roteiro().Responde(TipoDialogo::PedeStringList, curto);
    Roteiro().EsperaMensagem(QStringLiteral("Texto da Carta de Correção inválido. (14 caracteres)"));
    d.Button1Click();
    RespostaDialogo texto;
    texto.confirmado = true;
    texto.linhas = QStringList{QStringLiteral(" Endereço de entrega: "), QStringLiteral("rua da paz"),
                               QStringLiteral("número 10")};
    Roteiro().Responde(TipoDialogo::PedeStringList, texto);
    sefaz().Responde("NFeRecepcaoEvento4", Evento(135, "Evento registrado e vinculado a NF-e", "110110"));
    Roteiro().EsperaMensagem();
    d.Button1Click();
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    ASSERT_EQ(d.Linhas(), 1);
    EXPECT_EQ(TextoChar("select cce_texto from notas_cce where not_id=7991").trimmed(),
              "ENDERECO DE ENTREGA: RUA DA PAZ NUMERO 10");
    const QString pasta = plataforma::RaizDados() + QStringLiteral("/cce_teste/");
    ApagaPastaTeste(pasta);
    QDir().mkpath(pasta);
    const auto escolhaAntes = EscolheArquivoSalvarXML;
    EscolheArquivoSalvarXML = [pasta](const QString&) { return pasta + QStringLiteral("qualquer.xml"); };
    d.Button3Click();
    EscolheArquivoSalvarXML = escolhaAntes;
    EXPECT_TRUE(QFileInfo::exists(pasta + Chave(7991) + QStringLiteral("-env-cce.xml")));
    EXPECT_EQ(Campo(7991, "not_status_xml"), "3");

    // refusals of the menu item
    ExecutaTeste("update notas set not_modelo='65' where not_id=7991");
    Roteiro().EsperaMensagem(QStringLiteral("NFC-e não permite Carta de Correção."));
    f.CartaCorrecao(7991);
    ExecutaTeste("update notas set not_modelo='55', not_status_xml=1 where not_id=7991");
    Roteiro().EsperaMensagem(
        QStringLiteral("Status NFe diferente de 3. Não é possível fazer Carta de Correção."));
    f.CartaCorrecao(7991);

    // a confirmed note never authorised has its number voided: status 9, not cancelled
    Orcamento(7992);
    FechaEditor(7992);
    Roteiro().RespondeSN(false, PerguntaTransmissao);
    f.ConfirmaNota(7992, false);
    ASSERT_EQ(Campo(7992, "not_status_xml"), "1");
    sefaz().Responde("NFeInutilizacao4", Inutilizacao(102, "Inutilizacao de numero homologado"));
    // the reason typed is the one the authority receives; cancelling the prompt sends nothing
    Roteiro().Cancela(TipoDialogo::PedeTexto, QStringLiteral("Justificativa da inutilização do número"));
    f.InutilizarNumero(7992);
    EXPECT_TRUE(sefaz().Mensagens("NFeInutilizacao4").empty());
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("Numero saltado na emissao"),
                            QStringLiteral("Justificativa da inutilização do número"));
    Roteiro().EsperaMensagem(QStringLiteral("Inutilizado"));
    f.InutilizarNumero(7992);
    EXPECT_EQ(Campo(7992, "not_status_xml"), "9");
    EXPECT_TRUE(sefaz()
                    .Mensagens("NFeInutilizacao4")
                    .back()
                    .contains(QStringLiteral("<xJust>Numero saltado na emissao</xJust>")));
    EXPECT_TRUE(Nulo("select not_dh_c from notas where not_id=7992"));
    // an NFC-e issued off-line, not yet received by the authority, is the consumer's document already:
    // its number is never voided (Ajuste SINIEF 19/16, cláusula décima primeira, § 2º); nothing is asked
    AlteraNota(7992, "not_modelo='65', not_contingencia='S', not_status_xml=2");
    Roteiro().EsperaMensagem(QStringLiteral("emitida em contingência"));
    f.InutilizarNumero(7992);
    EXPECT_EQ(Campo(7992, "not_status_xml"), "2");
    AlteraNota(7992, "not_modelo='55', not_contingencia=null, not_status_xml=9");
    // a paper note (no status) is left alone, and the clerk is told why and what to choose (it used to
    // pass in silence); nothing chosen at all is told the same way
    AlteraNota(7992, "not_status_xml=null");
    Roteiro().EsperaMensagem(QStringLiteral("A nota escolhida não é eletrônica"));
    f.InutilizarNumero(7992);
    Roteiro().EsperaMensagem(MsgInutilizarSemNota);
    f.InutilizarNumero(0);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_TRUE(Roteiro().Mensagens().back().contains(QStringLiteral("escolha a NF-e ou NFC-e")));
    EXPECT_EQ(sefaz().Mensagens("NFeInutilizacao4").size(), 1u);
}

TEST_F(CicloNota, RecusasDaTransmissaoEDoCancelamento) {
    TfrmNotaS f;
    Nota(7993, "not_maquina='', not_dh=current_timestamp");
    const struct {
        const char* atribuicoes;
        const char* mensagem;
    } envios[] = {
        {"not_situacao='O'", "Este registro é um Orçamento e não pode ser transmitido como NFe confirmada."},
        {"not_situacao='N', not_lan_emi='L'", "Este registro é uma Nota de Entrada que foi lançada no "
                                              "sistema e não pode ser transmitido como NFe."},
        {"not_lan_emi='E', not_dh_c=current_timestamp",
         "Este registro é uma Nota Fiscal cancelada e não pode ser transmitido como NFe."},
        {"not_dh_c=null, not_status_xml=3",
         "Essa Nota Fiscal não esta na situação necessária para ser transmitida. \r\rStatus XML diferente de "
         "\"1 - NFe NÃO TRANSMITIDA\"."},
    };
    for (const auto& c : envios) {
        SCOPED_TRACE(c.atribuicoes);
        AlteraNota(7993, QLatin1String(c.atribuicoes));
        const QString situacao = Campo(7993, "not_situacao");
        f.cbo->setCurrentIndex(int(situacao == "O" ? TipoListaNotas::Orcamentos
                                   : Nulo("select not_dh_c from notas where not_id=7993")
                                       ? TipoListaNotas::Notas
                                       : TipoListaNotas::Canceladas));
        f.cboChange(f.cbo);
        ASSERT_TRUE(f.Reposiciona(7993));
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        f.TransmiteNota(7993);
        EXPECT_EQ(sefaz().Mensagens("NFeAutorizacao4").size(), 0u);
    }
    // a note from an imported authorised XML: status 3, nothing sent, dated as its document was issued
    // (the month its books take it in), not when the authority received it: a contingency note issued on
    // 29/02 late and authorised on 01/03 stays in February; without its XML, the protocol's date
    const QString xml = QStringLiteral("<nfeProc><NFe><infNFe><ide><dhEmi>") +
                        DataHoraComFusoUF(QDateTime(QDate(2024, 2, 29), QTime(23, 58, 30)), UFEmpresa) +
                        QStringLiteral("</dhEmi></ide></infNFe></NFe><protNFe><infProt><dhRecbto>") +
                        DataHoraComFusoUF(QDateTime(QDate(2024, 3, 1), QTime(0, 1, 0)), UFEmpresa) +
                        QStringLiteral("</dhRecbto></infProt></protNFe></nfeProc>");
    const struct {
        const char* nome;
        QString xml;
        QDateTime data;
    } importadas[] = {
        {"com o XML", xml, QDateTime(QDate(2024, 2, 29), QTime(23, 58, 30))},
        {"sem o XML", QString(), QDateTime(QDate(2024, 3, 1), QTime(0, 1, 0))},
    };
    for (const auto& c : importadas) {
        SCOPED_TRACE(c.nome);
        AlteraNota(7993, "not_situacao='N', not_dh_c=null, not_status_xml=1, not_xml_importado='S', "
                         "not_protocolo_nfe_dh='2024-03-01 00:01:00', not_xml=null");
        if (!c.xml.isEmpty())
            Bdfb->SalvaTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                             QStringLiteral("7993"), c.xml);
        f.cbo->setCurrentIndex(int(TipoListaNotas::Notas));
        f.cboChange(f.cbo);
        ASSERT_TRUE(f.Reposiciona(7993));
        f.TransmiteNota(7993);
        EXPECT_EQ(Campo(7993, "not_status_xml"), "3");
        EXPECT_EQ(ValorTeste("select not_dh from notas where not_id=7993").toDateTime(), c.data);
        EXPECT_EQ(ValorTeste("select not_dh_emi from notas where not_id=7993").toDateTime(), c.data);
    }

    // a quote is not cancelled; an NFC-e never fetched
    AlteraNota(7993, "not_situacao='O', not_status_xml=null, not_dh=current_timestamp");
    f.cbo->setCurrentIndex(int(TipoListaNotas::Orcamentos));
    f.cboChange(f.cbo);
    ASSERT_TRUE(f.Reposiciona(7993));
    Roteiro().EsperaMensagem(QStringLiteral("Este é um orçamento que pode ser apagado."));
    f.CancelarNotaFiscal(7993);
    AlteraNota(7993, "not_situacao='N', not_modelo='65', not_status_xml=2");
    f.BuscaNota(7993);
    EXPECT_EQ(sefaz().Mensagens("NFeRetAutorizacao4").size(), 0u);
}

TEST_F(CicloNota, ContingenciaSVCSoDoOrcamentoIdaEVolta) {
    TfrmNotaS f;
    Nota(7994, "not_dh=current_timestamp");
    f.cbo->setCurrentIndex(int(TipoListaNotas::Orcamentos));
    f.cboChange(f.cbo);
    ASSERT_TRUE(f.Reposiciona(7994));
    Roteiro().RespondeSN(true, "direcionar essa nota para o ambiente de contingência SVC?");
    Roteiro().EsperaMensagem(QStringLiteral("Nota Fiscal direcionada para o SVC."));
    f.AlterarparaContingenciaSVC(7994);
    EXPECT_EQ(Roteiro().Mostrados().front().padrao, 1); // default: no
    EXPECT_EQ(Campo(7994, "not_contingencia"), "S");
    Roteiro().RespondeSN(true, "Deseja retirá-lo da contingência?");
    Roteiro().EsperaMensagem(QStringLiteral("Nota Fiscal retirada do SVC."));
    f.AlterarparaContingenciaSVC(7994);
    EXPECT_TRUE(Nulo("select not_contingencia from notas where not_id=7994"));
    AlteraNota(7994, "not_situacao='N'");
    Roteiro().EsperaMensagem(
        QStringLiteral("Este registro não é um Orçamento e não pode ser alterado para Contingência."));
    f.AlterarparaContingenciaSVC(7994);
}

TEST_F(CicloNota, StatusDesconhecidoForcaReenvioSoDepoisDeUmaHoraEMeia) {
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    Emite(f, 7995);
    sefaz().Responde("NFeConsultaProtocolo4",
                     SituacaoNota(217, "Rejeicao: NF-e nao consta na base de dados"));
    // exactly 1 h 30 min: only the answer is shown
    AlteraNota(7995, QStringLiteral("not_status_xml=2, not_dh='%1'")
                         .arg(DataHoraServidor.addSecs(-90 * 60).toString("yyyy-MM-dd hh:mm:ss")));
    Roteiro().EsperaMensagem(QStringLiteral("217\r\r217 - Rejeicao: NF-e nao consta na base de dados"));
    f.VerificaStatusNFe(7995);
    EXPECT_EQ(Campo(7995, "not_status_xml"), "2");
    // older: asked (default no) and, with the operator's code, sent again
    AlteraNota(7995, QStringLiteral("not_dh='%1'")
                         .arg(DataHoraServidor.addSecs(-91 * 60).toString("yyyy-MM-dd hh:mm:ss")));
    Roteiro().EsperaMensagem(QStringLiteral("217"));
    Roteiro().RespondeSN(true, "Deseja forçar \"Transmitir NFe\"?");
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    {
        AutorizacaoAutomatica operador(true);
        f.VerificaStatusNFe(7995);
    }
    EXPECT_EQ(sefaz().Mensagens("NFeAutorizacao4").size(), 2u);
    EXPECT_EQ(Campo(7995, "not_status_xml"), "3");

    // An NFC-e issued off-line is not sent again as a new one (that signed and printed it once more and
    // sent nothing): the user is sent to the off-line sending, which transmits it as the consumer has it.
    AlteraNota(7995, QStringLiteral("not_modelo='65', not_contingencia='S', not_status_xml=2, not_dh='%1'")
                         .arg(DataHoraServidor.addSecs(-120 * 60).toString("yyyy-MM-dd hh:mm:ss")));
    Roteiro().EsperaMensagem(QStringLiteral("217"));
    Roteiro().EsperaMensagem(QStringLiteral("Transmitir NFC-e(s) Off pendentes"));
    f.VerificaStatusNFe(7995);
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(Campo(7995, "not_status_xml"), "2");
    EXPECT_EQ(sefaz().Mensagens("NFeAutorizacao4").size(), 2u);
}

// Forcing the sending again records its authorization only with the note put back to be sent: a wrong
// password or that write failing leave no record and the note waiting; done, one record and the note sent.
TEST_F(CicloNota, ForcarTransmissaoRegistraAutorizacaoSoComAEscrita) {
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    Emite(f, 7995);
    sefaz().Responde("NFeConsultaProtocolo4",
                     SituacaoNota(217, "Rejeicao: NF-e nao consta na base de dados"));
    const QString nome = NomeOperacao(OperacaoGuardada::ForcarTransmissao);
    enum class Fim { SenhaErrada, Falhou, Feita };
    for (const Fim fim : {Fim::SenhaErrada, Fim::Falhou, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        ExecutaTeste("delete from autorizacao_operacao");
        AlteraNota(7995, QStringLiteral("not_status_xml=2, not_dh='%1'")
                             .arg(DataHoraServidor.addSecs(-91 * 60).toString("yyyy-MM-dd hh:mm:ss")));
        const size_t enviadas = sefaz().Mensagens("NFeAutorizacao4").size();
        {
            AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
            std::optional<FalhaNaLinha> falha;
            Roteiro().EsperaMensagem(QStringLiteral("217"));
            Roteiro().RespondeSN(true, "Deseja forçar \"Transmitir NFe\"?");
            if (fim == Fim::SenhaErrada) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            if (fim == Fim::Falhou) {
                // from the question on: the status read and answered before are no part of the operation
                Roteiro().Durante(
                    [&falha] { falha.emplace(QStringLiteral("NOTAS"), 1, QStringLiteral("update")); });
                Roteiro().EsperaMensagem();
            }
            if (fim == Fim::Feita) Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
            f.VerificaStatusNFe(7995);
            EXPECT_EQ(administrador.operacoes, QStringList{nome});
        }
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        Roteiro().Limpa();
        const bool feita = fim == Fim::Feita;
        EXPECT_EQ(sefaz().Mensagens("NFeAutorizacao4").size(), enviadas + (feita ? 1 : 0));
        EXPECT_EQ(Campo(7995, "not_status_xml"), feita ? "3" : "2");
        EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao").toInt(), feita ? 1 : 0);
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select count(*) from autorizacao_operacao where auo_operacao='%1' "
                                      "and auo_motivo containing '7995'")
                           .arg(nome))
                .toInt(),
            feita ? 1 : 0);
    }
}

// The notes the authority denied are marked only after a question that names them (default no); a note
// being sent elsewhere or a supplier's note typed in is not asked about, and is named.
TEST_F(CicloNota, DenegadasDaLinhaAtualParaCimaEDescancelamento) {
    TfrmNotaS f;
    for (int id : {7993, 7994, 7996, 7997, 7998})
        Nota(id,
             "not_situacao='N', not_status_xml=1, not_dh=current_timestamp, not_num=" + QString::number(id));
    AlteraNota(7993, "not_status_xml=4");
    AlteraNota(7994, "not_lan_emi='L'");
    f.cbo->setCurrentIndex(int(TipoListaNotas::Notas));
    f.cboChange(f.cbo);
    sefaz().Responde("NFeConsultaProtocolo4",
                     SituacaoNota(301, "Uso Denegado: Irregularidade fiscal do emitente"));
    for (bool sim : {false, true}) {
        SCOPED_TRACE(sim);
        ASSERT_TRUE(f.Reposiciona(7997));
        Roteiro().RespondeSN(sim, "Marcar estas notas como denegadas?");
        Roteiro().EsperaMensagem(QStringLiteral("Notas não alteradas:"));
        f.IdentificaDenegadas();
        const PedidoDialogo& pergunta = Roteiro().Mostrados().at(Roteiro().Mostrados().size() - 2);
        EXPECT_EQ(pergunta.padrao, 1); // default: no
        EXPECT_TRUE(pergunta.texto.contains("Nota 7996: ")) << pergunta.texto.toStdString();
        EXPECT_TRUE(pergunta.texto.contains("Nota 7997: "));
        EXPECT_FALSE(pergunta.texto.contains("7993"));
        const QString aviso = Roteiro().Mostrados().back().texto;
        EXPECT_TRUE(aviso.contains("7993 (em transmissão)")) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains("7994 (nota de entrada de terceiro)"));
        EXPECT_EQ(aviso.contains("7996 (denegada, não marcada)"), !sim);
        const char* esperado = sim ? "8" : "1";
        EXPECT_EQ(Campo(7996, "not_status_xml"), esperado);
        EXPECT_EQ(Campo(7997, "not_status_xml"), esperado);
    }
    EXPECT_EQ(sefaz().Mensagens("NFeConsultaProtocolo4").size(), 4u);
    EXPECT_EQ(Campo(7993, "not_status_xml"), "4");
    EXPECT_EQ(Campo(7994, "not_status_xml"), "1");
    EXPECT_EQ(Campo(7998, "not_status_xml"), "1");
    AlteraNota(7993, "not_dh_c=current_timestamp, not_status_xml=null");
    AlteraNota(7994, "not_dh_c=current_timestamp, not_status_xml=null");

    // un-cancelling: refused for a note that went to the authority, done for one that never did
    AlteraNota(7998, "not_dh_c=current_timestamp");
    {
        AutorizacaoAutomatica operador(true);
        Roteiro().EsperaMensagem(QStringLiteral("Não é possível descancelar NFe."));
        f.DescancelarNotaFiscal(7998);
        AlteraNota(7998, "not_status_xml=null, est_id=0");
        Roteiro().RespondeSN(true, "DESCANCELAR");
        f.DescancelarNotaFiscal(7998);
    }
    EXPECT_TRUE(Nulo("select not_dh_c from notas where not_id=7998"));
    EXPECT_EQ(f.cbo->currentIndex(), int(TipoListaNotas::Notas));
    EXPECT_EQ(f.NotaSelecionada(), 7998);
}

// A note of a closed month that the authority denied was counted in the month's books: it is marked only
// once an administrator reopens the month, and named when none does (the database took 3 -> 8 from any
// workstation, the month's figures left counting a note its books no longer listed as valid).
TEST_F(CicloNota, DenegadaDoMesFechadoSoComReabertura) {
    TfrmNotaS f;
    Nota(7996, "not_situacao='N', not_status_xml=3, not_lan_emi='E', not_dh=current_timestamp, not_num=7996");
    const QDate hoje = DataHoraServidor.date();
    ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(7996,%1,%2)")
                     .arg(hoje.month())
                     .arg(hoje.year()));
    f.cbo->setCurrentIndex(int(TipoListaNotas::Notas));
    f.cboChange(f.cbo);
    sefaz().Responde("NFeConsultaProtocolo4",
                     SituacaoNota(301, "Uso Denegado: Irregularidade fiscal do emitente"));
    InsereAdministradorTeste();
    for (const bool certa : {false, true}) {
        SCOPED_TRACE(certa);
        ASSERT_TRUE(f.Reposiciona(7996));
        Roteiro().RespondeSN(true, "Marcar estas notas como denegadas?");
        RespondeAdministrador(LoginAdministradorTeste,
                              certa ? SenhaAdministradorTeste : QStringLiteral("ERRADA"));
        if (!certa) {
            Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            Roteiro().EsperaMensagem(
                QStringLiteral("Notas não alteradas:\r\r7996 (período fiscal fechado, não marcada)"));
        } else {
            // The denial takes the month's turn and rebuilds its figures with it.
            Roteiro().EsperaMensagem(
                QStringLiteral("foi refeita com os documentos do mês como estão agora."));
            Roteiro().EsperaMensagem(QStringLiteral("Notas marcadas como denegadas:\r\r7996"));
        }
        f.IdentificaDenegadas();
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        Roteiro().Limpa();
        EXPECT_EQ(Campo(7996, "not_status_xml"), certa ? "8" : "3");
    }
    EXPECT_EQ(ValorTeste("select count(*) from periodo_fiscal_reabertura where pfr_motivo='Nota NOT_ID 7996: "
                         "denegada pela SEFAZ'")
                  .toInt(),
              1);
    ExecutaTeste("delete from periodo_fiscal_reabertura where pfr_motivo like 'Nota NOT_ID 7996%'");
    ExecutaTeste("delete from apuracao where apu_id=7996");
    AlteraNota(7996, "not_dh_c=current_timestamp");
}

// A note the authority doesn't know (not yet sent, its batch still in process) keeps its number: nothing
// is voided at the authority (every such note was voided, while the sale kept its stock exit and
// receivables), and the notes are named.
TEST_F(CicloNota, DenegadasNaoInutilizaNotaQueASefazNaoConhece) {
    TfrmNotaS f;
    Nota(7990, "not_situacao='N', not_status_xml=1, not_dh=current_timestamp, not_num=7990");
    Nota(7991, "not_situacao='N', not_status_xml=2, not_dh=current_timestamp, not_num=7991");
    f.cbo->setCurrentIndex(int(TipoListaNotas::Notas));
    f.cboChange(f.cbo);
    ASSERT_TRUE(f.Reposiciona(7991));
    sefaz().Responde("NFeConsultaProtocolo4",
                     SituacaoNota(217, "Rejeicao: NF-e nao consta na base de dados"));
    Roteiro().EsperaMensagem(QStringLiteral("Notas não alteradas:"));
    f.IdentificaDenegadas();
    const QString aviso = Roteiro().Mostrados().back().texto;
    EXPECT_TRUE(aviso.contains("7990 (217)")) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains("7991 (217)"));
    EXPECT_TRUE(sefaz().Mensagens("NFeInutilizacao4").empty());
    EXPECT_EQ(Campo(7990, "not_status_xml"), "1");
    EXPECT_EQ(Campo(7991, "not_status_xml"), "2");
    AlteraNota(7990, "not_dh_c=current_timestamp");
    AlteraNota(7991, "not_dh_c=current_timestamp");
}

// A note the authority denied undoes, when it is marked, what its confirmation did: the goods come back and
// its receivables are cancelled, in the one transaction that marks it, and the user is told what was undone.
// A receivable already paid, or a write that fails halfway, leaves the note, the stock and every receivable
// as they were, told. Cancelling the denied note later undoes nothing a second time.
TEST_F(CicloNota, DenegadaMarcadaDesfazEstoqueEContasNumaTransacao) {
    const struct {
        const char* nome;
        int id;
        const char* paga; // the first receivable's settlement, when any
        bool falhaSegundaConta;
        const char* relato;
        int statusAntes = 2; // 8: marked by a send whose undoing never ran (the program ended between)
    } casos[] = {
        {"marcada", 7990, nullptr, false,
         "Notas marcadas como denegadas:\r\r%1: estoque de 2 item(ns) desfeito; 2 conta(s) a receber "
         "cancelada(s)"},
        {"marcada pela transmissão sem desfazer", 7993, nullptr, false,
         "Notas marcadas como denegadas:\r\r%1: estoque de 2 item(ns) desfeito; 2 conta(s) a receber "
         "cancelada(s)",
         8},
        {"conta já paga", 7991, "cpr_situacao='B',cpr_valor_pago=cpr_valor", false,
         "%1 (não marcada: conta já paga, parcela 1 de 65,00 (pago 65,00); estorne o pagamento"},
        {"segunda conta falha", 7992, nullptr, true, "%1 (não marcada: nada foi alterado)"},
    };
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Emite(f, c.id, 2);
        // Its batch still at the authority, which then denies it.
        AlteraNota(c.id, QStringLiteral("not_status_xml=%1").arg(c.statusAntes));
        if (c.paga)
            ExecutaTeste(QStringLiteral("update conta_pr set %1 where cpr_parcela=1 and not_id=%2")
                             .arg(QLatin1String(c.paga))
                             .arg(c.id));
        const Moeda cic1 = Saldo(1, "CIC1"), cic2 = Saldo(1, "CIC2");
        const QString abertas =
            QStringLiteral("select count(*) from conta_pr where cpr_situacao='A' and not_id=%1").arg(c.id);
        const double abertasAntes = Numero(abertas);
        ASSERT_EQ(Numero(QStringLiteral("select count(*) from conta_pr where not_id=%1").arg(c.id)), 2);
        f.cbo->setCurrentIndex(int(TipoListaNotas::Notas));
        f.cboChange(f.cbo);
        ASSERT_TRUE(f.Reposiciona(c.id));
        // Only this note is looked at: the list's first row is it.
        ExecutaTeste(
            QStringLiteral("update notas set not_status_xml=null where not_status_xml is not null and "
                           "not_id<>%1 and not_id between 7989 and 7999")
                .arg(c.id));
        sefaz().Responde("NFeConsultaProtocolo4",
                         SituacaoNota(301, "Uso Denegado: Irregularidade fiscal do emitente"));
        Roteiro().RespondeSN(true, "Marcar estas notas como denegadas?");
        if (c.falhaSegundaConta) Roteiro().EsperaMensagem(QStringLiteral("CONTA_PR"));
        const QString numero =
            TextoChar(QStringLiteral("select cast(not_num as bigint) from notas where not_id=%1").arg(c.id));
        Roteiro().EsperaMensagem(QString::fromUtf8(c.relato).arg(numero));
        {
            std::unique_ptr<FalhaNaLinha> falha;
            if (c.falhaSegundaConta)
                falha =
                    std::make_unique<FalhaNaLinha>(QStringLiteral("conta_pr"), 2, QStringLiteral("update"));
            f.IdentificaDenegadas();
        }
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        const bool marcada = !c.paga && !c.falhaSegundaConta;
        EXPECT_EQ(Campo(c.id, "not_status_xml"), marcada ? "8" : "2");
        EXPECT_EQ(Campo(c.id, "not_desfeita"), marcada ? "S" : "");
        EXPECT_EQ(Saldo(1, "CIC1"), marcada ? cic1 + Moeda(2) : cic1);
        EXPECT_EQ(Saldo(1, "CIC2"), marcada ? cic2 + Moeda(1) : cic2);
        EXPECT_EQ(Numero(abertas), marcada ? 0 : abertasAntes);
        if (!marcada) continue;

        // cancelled afterwards, as the authority's denial asks: the stock and the accounts stay as the
        // denial left them
        sefaz().Responde("NFeConsultaProtocolo4",
                         SituacaoNota(301, "Uso Denegado: Irregularidade fiscal do emitente"));
        Roteiro().RespondeSN(true, "prestes a cancelar");
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("DENEGADA"), "Observações:");
        f.CancelarNotaFiscal(c.id);
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_FALSE(Nulo(QStringLiteral("select not_dh_c from notas where not_id=%1").arg(c.id)));
        EXPECT_EQ(Saldo(1, "CIC1"), cic1 + Moeda(2));
        EXPECT_EQ(Saldo(1, "CIC2"), cic2 + Moeda(1));
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from conta_pr where not_id=%1").arg(c.id)), 2);
        EXPECT_EQ(Numero(abertas), 0);
    }
}

// A note cancelled here has nothing left to undo: a receivable it had paid doesn't keep it from being marked
// denied (it was reported "conta já paga" at every run).
TEST_F(CicloNota, DenegadaCanceladaComContaPagaEMarcada) {
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    const int id = 7993;
    Emite(f, id, 2);
    AlteraNota(id, "not_status_xml=2");
    ExecutaTeste(QStringLiteral("update conta_pr set cpr_situacao='B',cpr_valor_pago=cpr_valor where "
                                "cpr_parcela=1 and not_id=%1")
                     .arg(id));
    AlteraNota(id, "not_dh_c=current_timestamp");
    const Moeda cic1 = Saldo(1, "CIC1");
    f.cbo->setCurrentIndex(int(TipoListaNotas::Canceladas));
    f.cboChange(f.cbo);
    ASSERT_TRUE(f.Reposiciona(id));
    ExecutaTeste(QStringLiteral("update notas set not_status_xml=null where not_status_xml is not null and "
                                "not_id<>%1 and not_id between 7989 and 7999")
                     .arg(id));
    sefaz().Responde("NFeConsultaProtocolo4",
                     SituacaoNota(301, "Uso Denegado: Irregularidade fiscal do emitente"));
    Roteiro().RespondeSN(true, "Marcar estas notas como denegadas?");
    const QString numero =
        TextoChar(QStringLiteral("select cast(not_num as bigint) from notas where not_id=%1").arg(id));
    Roteiro().EsperaMensagem(QStringLiteral("Notas marcadas como denegadas:\r\r") + numero);
    f.IdentificaDenegadas();
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(Campo(id, "not_status_xml"), "8");
    EXPECT_EQ(Saldo(1, "CIC1"), cic1);
}

// A note the authority denies when it is sent undoes at once what its confirmation did, as marking it does:
// the goods come back, its receivables are cancelled and the note is kept undone, so cancelling it later
// undoes nothing twice; the user is told what was undone. A receivable already paid undoes nothing, told.
TEST_F(CicloNota, DenegadaNaTransmissaoDesfazEstoqueEContas) {
    const struct {
        const char* nome;
        int id;
        const char* paga; // the first receivable's settlement, when any
        int cStat;
        const char* motivo;
        const char* aviso;
        bool falhaSegundaConta = false;
    } casos[] = {
        {"desfeita", 7990, nullptr, 302, "Uso Denegado: Irregularidade fiscal do destinatario",
         "Nota %1 denegada pela SEFAZ: estoque de 2 item(ns) desfeito; 2 conta(s) a receber cancelada(s)."},
        {"conta já paga", 7991, "cpr_situacao='B',cpr_valor_pago=cpr_valor", 301,
         "Uso Denegado: Irregularidade fiscal do emitente",
         "Nota %1 denegada pela SEFAZ: nada foi desfeito, conta já paga: parcela 1 de 65,00 (pago 65,00)"},
        // The undoing fails halfway: the denial is not marked either (it was marked in a transaction of
        // its own, and the stock and receivables stayed with the note denied).
        {"segunda conta falha", 7992, nullptr, 301, "Uso Denegado: Irregularidade fiscal do emitente",
         "CONTA_PR", true},
    };
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Orcamento(c.id, 2);
        FechaEditor(c.id);
        Roteiro().RespondeSN(false, PerguntaTransmissao);
        f.ConfirmaNota(c.id, false);
        ASSERT_EQ(Campo(c.id, "not_status_xml"), "1");
        ASSERT_EQ(f.NotaSelecionada(), c.id);
        if (c.paga)
            ExecutaTeste(QStringLiteral("update conta_pr set %1 where cpr_parcela=1 and not_id=%2")
                             .arg(QLatin1String(c.paga))
                             .arg(c.id));
        const Moeda cic1 = Saldo(1, "CIC1"), cic2 = Saldo(1, "CIC2");
        const QString abertas =
            QStringLiteral("select count(*) from conta_pr where cpr_situacao='A' and not_id=%1").arg(c.id);
        const double abertasAntes = Numero(abertas);
        const QString numero =
            TextoChar(QStringLiteral("select cast(not_num as bigint) from notas where not_id=%1").arg(c.id));
        sefaz().Responde("NFeAutorizacao4", LoteRecebido());
        sefaz().Responde("NFeRetAutorizacao4", ResultadoLote(c.cStat, c.motivo));
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        if (c.falhaSegundaConta) {
            Roteiro().EsperaMensagem(QString::fromUtf8(c.aviso));
        } else {
            Roteiro().EsperaMensagem(QStringLiteral("Uso Denegado. Esta nota deve ser cancelada."));
            Roteiro().EsperaMensagem(QString::fromUtf8(c.aviso).arg(numero));
        }
        {
            std::unique_ptr<FalhaNaLinha> falha;
            if (c.falhaSegundaConta)
                falha =
                    std::make_unique<FalhaNaLinha>(QStringLiteral("conta_pr"), 2, QStringLiteral("update"));
            f.TransmiteNota(c.id);
        }
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_NE(Campo(c.id, "not_status_xml") == "8", c.falhaSegundaConta);
        const bool desfeita = !c.paga && !c.falhaSegundaConta;
        EXPECT_EQ(Campo(c.id, "not_desfeita"), desfeita ? "S" : "");
        EXPECT_EQ(Saldo(1, "CIC1"), desfeita ? cic1 + Moeda(2) : cic1);
        EXPECT_EQ(Saldo(1, "CIC2"), desfeita ? cic2 + Moeda(1) : cic2);
        EXPECT_EQ(Numero(abertas), desfeita ? 0 : abertasAntes);
        if (!desfeita) continue;

        // cancelled afterwards, as the denial asks: nothing is undone a second time
        sefaz().Responde("NFeConsultaProtocolo4", SituacaoNota(c.cStat, c.motivo));
        Roteiro().RespondeSN(true, "prestes a cancelar");
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("DENEGADA"), "Observações:");
        f.CancelarNotaFiscal(c.id);
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_FALSE(Nulo(QStringLiteral("select not_dh_c from notas where not_id=%1").arg(c.id)));
        EXPECT_EQ(Saldo(1, "CIC1"), cic1 + Moeda(2));
        EXPECT_EQ(Saldo(1, "CIC2"), cic2 + Moeda(1));
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from conta_pr where not_id=%1").arg(c.id)), 2);
    }
}

TEST_F(CicloNota, DescancelamentoQueFalhaDeixaANotaCancelada) {
    TfrmNotaS f;
    // the receivables come back last, after the stock and the note: their insert fails
    Orcamento(7998);
    AlteraNota(7998, "not_situacao='N', not_dh=current_timestamp, not_num=7998, not_dh_c=current_timestamp");
    f.cbo->setCurrentIndex(int(TipoListaNotas::Canceladas));
    f.cboChange(f.cbo);
    ASSERT_TRUE(f.Reposiciona(7998));
    AutorizacaoAutomatica operador(true);
    {
        FalhaNaLinha falha(QStringLiteral("conta_pr"), 1, QStringLiteral("insert"));
        Roteiro().RespondeSN(true, "DESCANCELAR");
        Roteiro().EsperaMensagem(QStringLiteral("CONTA_PR"));
        f.DescancelarNotaFiscal(7998);
    }
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_FALSE(Nulo("select not_dh_c from notas where not_id=7998"));
    EXPECT_EQ(Saldo(1, "CIC1"), Moeda(10));
    EXPECT_EQ(Numero("select count(*) from conta_pr where not_id=7998"), 0);
    Roteiro().RespondeSN(true, "DESCANCELAR");
    f.DescancelarNotaFiscal(7998);
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_TRUE(Nulo("select not_dh_c from notas where not_id=7998"));
    EXPECT_EQ(Saldo(1, "CIC1"), Moeda(8));
    EXPECT_EQ(Numero("select sum(cpr_valor) from conta_pr where not_id=7998 and cpr_situacao='A'"), 130);
}

// Un-cancelling a note whose key another live note holds names that note by its number as people read it.
TEST_F(CicloNota, DescancelamentoComAChaveEmOutraNotaNomeiaONumero) {
    const QString chave = QStringLiteral("29240112345678000199550010001070011000000000");
    TfrmNotaS f;
    Orcamento(7996);
    Orcamento(7997);
    AlteraNota(7997, QStringLiteral("not_situacao='N', not_dh=current_timestamp, not_num=7997, "
                                    "not_dh_c=current_timestamp, not_chave_nfe='%1'")
                         .arg(chave));
    AlteraNota(7996, QStringLiteral("not_situacao='N', not_dh=current_timestamp, not_num=107001, "
                                    "not_chave_nfe='%1'")
                         .arg(chave));
    f.cbo->setCurrentIndex(int(TipoListaNotas::Canceladas));
    f.cboChange(f.cbo);
    ASSERT_TRUE(f.Reposiciona(7997));
    AutorizacaoAutomatica operador(true);
    Roteiro().RespondeSN(true, "DESCANCELAR");
    Roteiro().EsperaMensagem(
        QStringLiteral(
            "Já existe outra nota com a chave de acesso %1 (número 107001). A nota continua cancelada.")
            .arg(chave));
    f.DescancelarNotaFiscal(7997);
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_FALSE(Nulo("select not_dh_c from notas where not_id=7997"));
}

TEST_F(CicloNota, CentroDeCustoAbandonadoDeixaOOrcamentoComoEstava) {
    Orcamento(7999);
    FechaEditor(7999);
    ExecutaTeste("delete from centro_custo_param1");
    for (int cc : {3, 8}) {
        ExecutaTeste(
            QStringLiteral("update or insert into centro_custo(cc_id,cc_nome,cc_cod)values(%1,'CENTRO %1',"
                           "'%1')matching(cc_id)")
                .arg(cc));
        ExecutaTeste(QStringLiteral(
                         "insert into centro_custo_param1(id,cfop,cc_id)values((select coalesce(max(id),0)+1 "
                         "from centro_custo_param1),'510',%1)")
                         .arg(cc));
    }
    TfrmNotaS f;
    {
        FormulariosRoteiro formularios;
        formularios.Busca(QString());
        f.ConfirmaNota(7999, false);
    }
    ExecutaTeste("delete from centro_custo_param1");
    EXPECT_EQ(Campo(7999, "not_situacao"), "O");
    EXPECT_TRUE(Nulo("select not_num from notas where not_id=7999"));
    EXPECT_EQ(Numero("select count(*) from conta_pr where not_id=7999"), 0);
    EXPECT_EQ(Saldo(1, "CIC1"), Moeda(10));
    EXPECT_EQ(Campo(7999, "not_maquina"), "");
}

TEST_F(CicloNota, AutoridadeForaDoArAvisaENadaMuda) {
    TfrmNotaS f;
    Orcamento(7989);
    FechaEditor(7989);
    Roteiro().RespondeSN(false, PerguntaTransmissao);
    f.ConfirmaNota(7989, false);
    ASSERT_EQ(Campo(7989, "not_status_xml"), "1");
    sefaz().Responde("NFeStatusServico4", {});
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    Roteiro().EsperaMensagem(QStringLiteral("O Serviço Web não está em operação"));
    ASSERT_TRUE(f.Reposiciona(7989));
    f.TransmiteNota(7989);
    EXPECT_EQ(Campo(7989, "not_status_xml"), "1");
    EXPECT_EQ(sefaz().Mensagens("NFeAutorizacao4").size(), 0u);

    // the remembered certificate is forgotten: file and session
    Roteiro().EsperaMensagem(QStringLiteral("Certificado removido."));
    f.RemoverCertificadoDigital();
    EXPECT_FALSE(QFileInfo::exists(plataforma::MapeiaCaminho(ArquivoCertificadoEmpresa())));
    EXPECT_TRUE(CertificadoNFe.isEmpty());
}

} // namespace

// Printing and mailing a note: the DANFE and mirror files, the DANFE sequence, the mail of the XML and
// DANFE through a local SMTP server, and the SMTP port.
#include "notes/impressao_nota.h"

#include "core/bdfb.h"
#include "core/varglobal.h"
#include "fiscaldocs/danfe.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/nfce.h"
#include "platform/caminhos.h"
#include "tests/notes/nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/servidores_locais.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QString XmlAutorizado =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc><NFe><infNFe><emit><xNome>Ação "
                   "Ltda</xNome></emit></infNFe></NFe></nfeProc>");

// The CONFIG columns the tests change, given back afterwards.
const char* const ColunasConfig[] = {"smtp_porta",      "email_nfe",      "smtp_nfe", "email_senha_nfe",
                                     "amb_nfe",         "pro_fantasia",   "pro_nome", "pro_nome_abreviado",
                                     "nfce_cabecario1", "nfce_cabecario2"};

class ImpressaoNota : public BancoNota {
protected:
    void SetUp() override {
        BancoNota::SetUp();
        cnpjAnterior_ = CNPJEmpresa;
        CNPJEmpresa = QStringLiteral("93125000000191");
        criouConfig_ = ValorTeste("select count(*) from config").toInt() == 0;
        if (criouConfig_) ExecutaTeste("insert into config(pro_cnpj,pro_uf)values('93125000000191','BA')");
        for (const char* c : ColunasConfig)
            config_ << ValorTeste(QStringLiteral("select %1 from config").arg(QLatin1String(c)));
        impressao_ = ImprimeDanfeDaSequencia;
        espera_ = EsperaEntreDanfes;
        ImprimeDanfeDaSequencia = [this](int id) { impressos_.push_back(id); };
        EsperaEntreDanfes = [this](int s) { esperas_.push_back(s); };
    }
    void TearDown() override {
        if (criouConfig_) {
            ExecutaTeste("delete from config");
        } else {
            for (qsizetype i = 0; i < config_.size(); ++i) {
                const QVariant& v = config_[i];
                ExecutaTeste(QStringLiteral("update config set %1=%2")
                                 .arg(QLatin1String(ColunasConfig[i]),
                                      v.isNull() ? QStringLiteral("null") : u'\'' + v.toString() + u'\''));
            }
        }
        QFile::remove(plataforma::ArquivoPastaExecutavel("ZORB_INSTALACAO.INI"));
        ImprimeDanfeDaSequencia = impressao_;
        EsperaEntreDanfes = espera_;
        CNPJEmpresa = cnpjAnterior_;
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoNota::TearDown();
    }

    // The company's own mail account on the local server, in the environment given.
    static void ContaLocal(const ServidorSmtpLocal& s, int ambiente) {
        ExecutaTeste(QStringLiteral("update config set smtp_porta=%1,email_nfe='nfe@empresa.com.br',"
                                    "smtp_nfe='127.0.0.1',email_senha_nfe='x',amb_nfe=%2")
                         .arg(s.Porta())
                         .arg(ambiente));
    }

    // An authorised NF-e of a person with the address given, its XML stored.
    static void NotaAutorizada(int id, int p_id, const QString& email, const QString& atribuicoes = {}) {
        Pessoa(p_id, "Cliente Teste", "p_email",
               email.isNull() ? QStringLiteral("null") : u'\'' + email + u'\'');
        Nota(
            id,
            QStringLiteral("not_situacao='N',not_status_xml=3,not_num=%1,p_id=%2").arg(id + 90000).arg(p_id));
        ExecutaTeste(QStringLiteral("insert into notas_dest(not_id,dest_xnome,dest_cnpj_cpf)values(%1,"
                                    "'Cliente Teste','11222333000181')")
                         .arg(id));
        if (!atribuicoes.isEmpty()) AlteraNota(id, atribuicoes);
        Bdfb->SalvaTexto("NOTAS", "NOT_ID", "NOT_XML", QString::number(id), XmlAutorizado);
    }

    static QString ArquivoXml(int id) {
        int dv = 0;
        return plataforma::MapeiaCaminho(TModNotaClass::PastaNFE(id) +
                                         TModNotaClass::Chave_Acesso_NFE(id, dv, false) + "-nfe.xml");
    }

    static std::vector<ParteMime> Anexos(const EmailRecebido& e) {
        std::vector<ParteMime> partes = PartesMultipart(LeParteMime(e.dados));
        std::vector<ParteMime> anexos;
        for (const ParteMime& p : partes)
            if (p.Cabecalho("content-type").startsWith("application/")) anexos.push_back(p);
        return anexos;
    }

    static QString Corpo(const EmailRecebido& e) {
        for (const ParteMime& p : PartesMultipart(LeParteMime(e.dados)))
            if (p.Cabecalho("content-type").startsWith("text/html")) return QString::fromUtf8(p.Conteudo());
        return {};
    }

    std::vector<int> impressos_;
    std::vector<int> esperas_;

private:
    QString cnpjAnterior_;
    QVariantList config_;
    bool criouConfig_ = false;
    std::function<void(int)> impressao_;
    std::function<void(int)> espera_;
};

TEST_F(ImpressaoNota, GerarDanfeRecusaQuemNaoPodeTerDanfe) {
    struct Caso {
        const char* nome;
        QString atribuicoes;
        QString mensagem;
    };
    const QString status = QStringLiteral("Status XML diferente de \"3 - NFe AUTORIZADA\".");
    const std::vector<Caso> casos = {
        {"orçamento", "not_situacao='O'", "Este registro é um Orçamento e seu Danfe não pode ser gerado."},
        {"nota lançada", "not_situacao='N',not_lan_emi='L',not_status_xml=3", "Nota de Entrada"},
        {"NF-e em status 2", "not_situacao='N',not_status_xml=2", status},
        {"NF-e em contingência em status 2", "not_situacao='N',not_status_xml=2,not_contingencia='S'",
         status},
        {"NFC-e sem contingência em status 2", "not_situacao='N',not_status_xml=2,not_modelo='65'", status},
    };
    int id = 7600;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Nota(++id, c.atribuicoes);
        QFile::remove(ArquivoDanfe(id, false, false, {}));
        Roteiro().EsperaMensagem(c.mensagem);
        NotaS::GerarDanfe1Click(id, false);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_FALSE(QFile::exists(ArquivoDanfe(id, false, false, {})));
    }
}

TEST_F(ImpressaoNota, GerarDanfeSemDireitoNadaFaz) {
    Nota(7610, "not_situacao='N',not_status_xml=3");
    Direitos[0] = u'N';
    Direitos[30] = u'N';
    Roteiro().EsperaMensagem("Você não tem acesso");
    NotaS::GerarDanfe1Click(7610, false);
    EXPECT_FALSE(QFile::exists(ArquivoDanfe(7610, false, false, {})));
}

TEST_F(ImpressaoNota, DanfeDaNFeAutorizadaGravaOPdfDaNota) {
    Nota(7611, "not_situacao='N',not_status_xml=3,not_num=7611");
    Item(7611, {.quant = 2, .prven = 10, .mat = "TN7611"});
    const QString pdf = ArquivoDanfe(7611, false, false, {});
    QFile::remove(pdf);
    NotaS::GerarDanfe1Click(7611, false);
    EXPECT_TRUE(Roteiro().Mensagens().isEmpty()) << Roteiro().Mensagens().join('|').toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << pdf.toStdString();
    EXPECT_TRUE(f.read(5) == "%PDF-");
    EXPECT_FALSE(QFile::exists(ArquivoDanfe(7611, true, false, {})));
}

TEST_F(ImpressaoNota, NFCeEmContingenciaVisualizaEmQualquerStatus) {
    Nota(7612, "not_situacao='N',not_status_xml=2,not_modelo='65',not_contingencia='S',not_num=7612");
    Item(7612, {.quant = 1, .prven = 5, .mat = "TN7612"});
    const QString pdf = ArquivoNFCe(7612, false, {});
    QFile::remove(pdf);
    ExecutaTeste("update config set pro_fantasia='Loja',pro_nome_abreviado='Loja Ltda',"
                 "nfce_cabecario1='Rua A',nfce_cabecario2='Centro'");
    Roteiro().RespondeSN(true, "Defina a opção:");
    NotaS::GerarDanfe1Click(7612, false);
    ASSERT_EQ(Roteiro().Mostrados().size(), 1u) << Roteiro().Mensagens().join('|').toStdString();
    EXPECT_EQ(Roteiro().Mostrados()[0].opcoes, QStringList({"Visualizar", "Imprimir"}));
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(ImpressaoNota, EspelhoSaiParaOrcamentoENotaNoArquivoDoEspelho) {
    for (const auto& [id, atribuicoes] : std::vector<std::pair<int, QString>>{
             {7613, "not_situacao='O'"}, {7614, "not_situacao='N',not_status_xml=3"}}) {
        Nota(id, atribuicoes);
        Item(id, {.quant = 1, .prven = 7, .mat = "TN7613"});
        QFile::remove(ArquivoDanfe(id, true, false, {}));
        QFile::remove(ArquivoDanfe(id, false, false, {}));
        NotaS::PreverNotaFiscal1Click(id);
        EXPECT_TRUE(QFile::exists(ArquivoDanfe(id, true, false, {}))) << id;
        EXPECT_TRUE(ArquivoDanfe(id, true, false, {}).endsWith("espelho" + QString::number(id) + ".pdf"));
        EXPECT_FALSE(QFile::exists(ArquivoDanfe(id, false, false, {}))) << id;
    }
}

TEST_F(ImpressaoNota, SequenciaImprimeAsValidasEApontaAsLinhasInvalidas) {
    Nota(7620, "not_situacao='N',not_status_xml=3,not_num=976201");
    Nota(7621, "not_situacao='N',not_status_xml=3,not_num=976202,not_dh_c='2024-05-21 10:00:00'");
    Nota(7622, "not_situacao='N',not_status_xml=3,not_num=976203");
    RespostaDialogo lista;
    lista.confirmado = true;
    lista.linhas = {" 976201 ", "abc", "99999999", "976202", "0", "976203"};
    Roteiro().Responde(TipoDialogo::PedeStringList, lista, "Informe a sequência de notas:");
    Roteiro().EsperaMensagem("Linha 2 inválida:\r\rabc");
    Roteiro().EsperaMensagem("Linha 3 inválida. Não encontrada nota válida:\r\r99999999");
    Roteiro().EsperaMensagem("Linha 4 inválida. Não encontrada nota válida:\r\r976202");
    Roteiro().EsperaMensagem("Linha 5 inválida:\r\r0");
    Roteiro().EsperaMensagem("Impressão concluida.");
    NotaS::ImprimirSequnciadeDanfes1Click();
    EXPECT_EQ(impressos_, std::vector<int>({7620, 7622}));
    EXPECT_EQ(esperas_, std::vector<int>({2, 2}));
}

// A line names the company's authorised NF-e: an NFC-e or another series' note of the number is not
// printed in its place (the first of the number used to be), a key names its note, and two NF-e of one
// number are asked about by name.
TEST_F(ImpressaoNota, SequenciaAchaANFePelaSerieOuPelaChave) {
    const QString chave = QStringLiteral("29240593125000000191550020009764101976410001");
    Nota(7640, "not_situacao='N',not_status_xml=3,not_num=976410,not_modelo='65'");
    Nota(7641, "not_situacao='N',not_status_xml=3,not_num=976410");
    Nota(7642, "not_situacao='N',not_status_xml=3,not_num=976420");
    Nota(7643, QStringLiteral("not_situacao='N',not_status_xml=3,not_num=976420,not_serie=2,"
                              "not_chave_nfe='%1'")
                   .arg(chave));
    Nota(7644, "not_situacao='N',not_status_xml=3,not_num=976430,not_lan_emi='L'");
    RespostaDialogo lista;
    lista.confirmado = true;
    lista.linhas = {"976410", "976420", chave, "976430"};
    Roteiro().Responde(TipoDialogo::PedeStringList, lista, "Informe a sequência de notas:");
    Roteiro().Responde(TipoDialogo::EscolheOpcao, {true, 2},
                       QStringLiteral("Há mais de um documento com o número 976420"));
    Roteiro().EsperaMensagem("Linha 4 inválida. Não encontrada nota válida:\r\r976430");
    Roteiro().EsperaMensagem("Impressão concluida.");
    NotaS::ImprimirSequnciadeDanfes1Click();
    EXPECT_EQ(impressos_, std::vector<int>({7641, 7643, 7643}));
    QStringList opcoes;
    for (const PedidoDialogo& p : Roteiro().Mostrados())
        if (p.tipo == TipoDialogo::EscolheOpcao) opcoes = p.opcoes;
    ASSERT_EQ(opcoes.size(), 2);
    EXPECT_TRUE(opcoes[0].startsWith(QStringLiteral("NF-e (55) série 1 nº 976420, saída de 20/05/2024")));
    EXPECT_TRUE(opcoes[1].startsWith(QStringLiteral("NF-e (55) série 2 nº 976420, saída de 20/05/2024")));
}

TEST_F(ImpressaoNota, SequenciaVaziaOuCanceladaNadaImprime) {
    RespostaDialogo vazia;
    vazia.confirmado = true;
    vazia.linhas = {"  "};
    Roteiro().Responde(TipoDialogo::PedeStringList, vazia);
    NotaS::ImprimirSequnciadeDanfes1Click();
    Roteiro().Cancela(TipoDialogo::PedeStringList);
    NotaS::ImprimirSequnciadeDanfes1Click();
    EXPECT_TRUE(impressos_.empty());
    EXPECT_EQ(Roteiro().Mostrados().size(), 2u);
}

TEST_F(ImpressaoNota, EmailVaiAoDestinatarioComXmlEDanfe) {
    ServidorSmtpLocal servidor;
    ContaLocal(servidor, 1);
    NotaAutorizada(7630, 8030, "Cliente@Exemplo.COM.br");
    // A name read from an imported XML: shown as it is, never run.
    ExecutaTeste("update notas_dest set dest_xnome='Ferro & Aço <script>x()</script>' where not_id=7630");
    Item(7630, {.quant = 1, .prven = 10, .mat = "TN7630"});
    QFile::remove(ArquivoXml(7630));
    QFile::remove(ArquivoDanfe(7630, false, false, {}));
    Roteiro().EsperaMensagem("Email enviado com sucesso!\r\rcliente@exemplo.com.br");
    NotaS::EnviaEmailXML(7630, false, false);
    ASSERT_EQ(servidor.Recebidos().size(), 1u);
    const EmailRecebido e = servidor.Recebidos()[0];
    EXPECT_EQ(e.destinatarios, QList<QByteArray>({"cliente@exemplo.com.br"}));
    const ParteMime msg = LeParteMime(e.dados);
    EXPECT_EQ(DecodificaCabecalho(msg.Cabecalho("subject")),
              QStringLiteral("NFe Nacional - NÃO RESPONDA A ESTE E-MAIL"));
    const std::vector<ParteMime> anexos = Anexos(e);
    ASSERT_EQ(anexos.size(), 2u);
    EXPECT_EQ(QString::fromUtf8(anexos[0].Conteudo()), XmlAutorizado);
    EXPECT_TRUE(anexos[1].Conteudo().startsWith("%PDF-"));
    const QString corpo = Corpo(e);
    EXPECT_TRUE(corpo.contains("Segue em anexo o arquivo XML dessa NFe."));
    EXPECT_TRUE(corpo.contains("<tr><td>CNPJ / CPF:</td><td><b>11.222.333/0001-81</td></tr>"));
    EXPECT_TRUE(corpo.contains("<td><b>Ferro &amp; Aço &lt;script&gt;x()&lt;/script&gt;</td>"))
        << corpo.toStdString();
    EXPECT_FALSE(corpo.contains("<script>"));
    EXPECT_FALSE(corpo.contains("NOTA FISCAL CANCELADA"));
    EXPECT_FALSE(corpo.contains("Rotina:"));
    EXPECT_TRUE(QFile::exists(ArquivoXml(7630)));
}

TEST_F(ImpressaoNota, EmailRecusadoSemEnderecoOuForaDeSituacao) {
    ServidorSmtpLocal servidor;
    ContaLocal(servidor, 1);
    struct Caso {
        const char* nome;
        int id;
        QString email;
        QString atribuicoes;
        QString mensagem; // empty: silent
    };
    const std::vector<Caso> casos = {
        {"sem e-mail no cadastro",
         7631,
         "   ",
         {},
         "O endereço de email do destinatário não foi definido no cadastro.\rNão foi possível enviar o "
         "arquivo XML para o email do destinatário."},
        {"e-mail nulo", 7632, QString(), {}, "não foi definido no cadastro"},
        {"orçamento", 7633, "a@b.com", "not_situacao='O'", "Este registro é um Orçamento."},
        {"nota lançada", 7634, "a@b.com", "not_lan_emi='L'",
         "Este registro é uma Nota de Entrada que foi lançada no sistema."},
        {"status 2", 7635, "a@b.com", "not_status_xml=2", "necessária para o envio do Email."},
        {"sem pessoa", 7636, "a@b.com", "p_id=null", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro().Limpa();
        NotaAutorizada(c.id, 8000 + c.id - 7600, c.email, c.atribuicoes);
        if (!c.mensagem.isEmpty()) Roteiro().EsperaMensagem(c.mensagem);
        NotaS::EnviaEmailXML(c.id, false, false);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Roteiro().Mostrados().size(), c.mensagem.isEmpty() ? 0u : 1u);
    }
    EXPECT_EQ(servidor.Conexoes(), 0);
}

TEST_F(ImpressaoNota, EnderecoDigitadoVazioRecusadoECanceladoNadaEnvia) {
    ServidorSmtpLocal servidor;
    ContaLocal(servidor, 1);
    NotaAutorizada(7637, 8037, "a@b.com");
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "  ", "Informe o e-mail:");
    Roteiro().EsperaMensagem(
        "O endereço de email informádo é inválido.\rNão foi possível enviar o arquivo XML "
        "para o email do destinatário.");
    NotaS::EnviaEmailXML(7637, true, false);
    Roteiro().Cancela(TipoDialogo::PedeTexto);
    NotaS::EnviaEmailXML(7637, true, false);
    EXPECT_EQ(servidor.Conexoes(), 0);
}

TEST_F(ImpressaoNota, EmHomologacaoTodoEmailVaiParaACaixaDeTeste) {
    ServidorSmtpLocal servidor;
    ContaLocal(servidor, 2);
    NotaAutorizada(7638, 8038, "cliente@exemplo.com");
    const QString ini = plataforma::ArquivoPastaExecutavel("ZORB_INSTALACAO.INI");
    {
        // Without the test mailbox nothing may reach the customer.
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "Digitado@Exemplo.com");
        Roteiro().EsperaMensagem("A caixa de e-mail de teste não está configurada.");
        NotaS::EnviaEmailXML(7638, true, false);
        EXPECT_EQ(servidor.Conexoes(), 0);
    }
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Fabricante]\nCaixaTesteNFe=Teste@Fabricante.teste\n");
    f.close();
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "Digitado@Exemplo.com");
    Roteiro().EsperaMensagem("Email enviado com sucesso!\r\rteste@fabricante.teste");
    NotaS::EnviaEmailXML(7638, true, false);
    ASSERT_EQ(servidor.Recebidos().size(), 1u);
    EXPECT_EQ(servidor.Recebidos()[0].destinatarios, QList<QByteArray>({"teste@fabricante.teste"}));
}

TEST_F(ImpressaoNota, EnderecoDigitadoEmProducaoEmMinusculas) {
    ServidorSmtpLocal servidor;
    ContaLocal(servidor, 1);
    NotaAutorizada(7639, 8039, {});
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, " Outro@Exemplo.COM ");
    Roteiro().EsperaMensagem("Email enviado com sucesso!\r\routro@exemplo.com");
    NotaS::EnviaEmailXML(7639, true, false);
    ASSERT_EQ(servidor.Recebidos().size(), 1u);
    EXPECT_EQ(servidor.Recebidos()[0].destinatarios, QList<QByteArray>({"outro@exemplo.com"}));
}

TEST_F(ImpressaoNota, CancelamentoLevaFaixaEDanfeNovoSemXml) {
    ServidorSmtpLocal servidor;
    ContaLocal(servidor, 1);
    NotaAutorizada(7640, 8040, "c@exemplo.com", "not_status_xml=7,not_dh_c='2024-05-21 10:00:00'");
    Item(7640, {.quant = 1, .prven = 10, .mat = "TN7640"});
    const QString pdf = ArquivoDanfe(7640, false, false, {});
    {
        QFile velho(pdf);
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("antigo");
    }
    Roteiro().EsperaMensagem("Email enviado com sucesso!");
    NotaS::EnviaEmailXML(7640, false, false);
    ASSERT_EQ(servidor.Recebidos().size(), 1u);
    const std::vector<ParteMime> anexos = Anexos(servidor.Recebidos()[0]);
    ASSERT_EQ(anexos.size(), 1u);
    EXPECT_TRUE(anexos[0].Conteudo().startsWith("%PDF-"));
    const QString corpo = Corpo(servidor.Recebidos()[0]);
    EXPECT_TRUE(corpo.contains(" <b><h2>NOTA FISCAL CANCELADA</h2></b>"));
    EXPECT_FALSE(corpo.contains("Segue em anexo"));
}

TEST_F(ImpressaoNota, NFCeVaiComXmlSemPdf) {
    ServidorSmtpLocal servidor;
    ContaLocal(servidor, 1);
    NotaAutorizada(7641, 8041, "n@exemplo.com", "not_modelo='65'");
    Roteiro().EsperaMensagem("Email enviado com sucesso!");
    NotaS::EnviaEmailXML(7641, false, false);
    ASSERT_EQ(servidor.Recebidos().size(), 1u);
    const std::vector<ParteMime> anexos = Anexos(servidor.Recebidos()[0]);
    ASSERT_EQ(anexos.size(), 1u);
    EXPECT_EQ(QString::fromUtf8(anexos[0].Conteudo()), XmlAutorizado);
}

TEST_F(ImpressaoNota, NotaSemXmlGuardadoNaoEnviaArquivoVazio) {
    ServidorSmtpLocal servidor;
    ContaLocal(servidor, 1);
    NotaAutorizada(7642, 8042, "x@exemplo.com");
    ExecutaTeste("update notas set not_xml=null where not_id=7642");
    QFile::remove(ArquivoXml(7642));
    Roteiro().EsperaMensagem("O XML dessa nota não está armazenado.");
    NotaS::EnviaEmailXML(7642, false, false);
    EXPECT_EQ(servidor.Conexoes(), 0);
    EXPECT_FALSE(QFile::exists(ArquivoXml(7642)));
}

TEST_F(ImpressaoNota, CopiaDeArquivoVaiParaACaixaDoFabricanteSemAviso) {
    ServidorSmtpLocal servidor;
    ContaLocal(servidor, 1);
    NotaAutorizada(7643, 8043, "cliente@exemplo.com", "not_rotina=4,not_pedido=5521");
    QFile f(plataforma::ArquivoPastaExecutavel("ZORB_INSTALACAO.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Fabricante]\nCaixaArquivoNFe=arquivo@fabricante.teste\n");
    f.close();
    NotaS::EnviaEmailXML(7643, false, true);
    EXPECT_TRUE(Roteiro().Mostrados().empty()) << Roteiro().Mensagens().join('|').toStdString();
    ASSERT_EQ(servidor.Recebidos().size(), 1u);
    const EmailRecebido e = servidor.Recebidos()[0];
    EXPECT_EQ(e.destinatarios, QList<QByteArray>({"arquivo@fabricante.teste"}));
    EXPECT_EQ(DecodificaCabecalho(LeParteMime(e.dados).Cabecalho("subject")),
              QStringLiteral("NFe Cnpj 93125000000191 Série 1 Número 97643"));
    EXPECT_TRUE(
        Corpo(e).contains("<tr><td>Rotina:</td><td><b>4</b></td></tr><tr><td>Pedido:</td><td><b>5521"));
}

TEST_F(ImpressaoNota, PortaSmtpForaDe1a65535Recusada) {
    ExecutaTeste("update config set smtp_porta=null");
    const struct {
        double digitada;
        bool aceita;
    } casos[] = {{0, false}, {-25, false}, {65536, false}, {70000, false},
                 {1, true},  {465, true},  {65535, true}};
    int gravada = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.digitada);
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = caso.digitada;
        Roteiro().Responde(TipoDialogo::PedeValor, r, "Informe a nova porta (porta padrão 587):");
        Roteiro().EsperaMensagem(caso.aceita ? "Porta redefinida." : "Porta inválida.");
        NotaS::AlterarportaSmtp1Click();
        // The prompt proposes the stored port, 587 while there is none.
        const auto& mostrados = Roteiro().Mostrados();
        ASSERT_GE(mostrados.size(), 2u);
        EXPECT_EQ(mostrados[mostrados.size() - 2].valorInicial, gravada ? gravada : 587);
        if (caso.aceita) gravada = static_cast<int>(caso.digitada);
        const QVariant guardada = ValorTeste("select smtp_porta from config");
        if (gravada)
            EXPECT_EQ(guardada.toInt(), gravada);
        else
            EXPECT_TRUE(guardada.isNull());
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

} // namespace

// An empty or cut file left in the archive folder (a disk that filled up) is written again from the
// database before it goes out.
TEST_F(ImpressaoNota, XmlVazioOuCortadoNoArquivoNaoEEnviado) {
    const QByteArray restos[] = {QByteArray(), QByteArray("<?xml version=\"1.0\"?><nfeProc><NFe>")};
    int id = 7650;
    for (const QByteArray& resto : restos) {
        ServidorSmtpLocal servidor;
        ContaLocal(servidor, 1);
        NotaAutorizada(id, id + 400, "x@exemplo.com");
        Item(id, {.quant = 1, .prven = 10, .mat = "TN7650"});
        QDir().mkpath(QFileInfo(ArquivoXml(id)).absolutePath());
        {
            QFile f(ArquivoXml(id));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(resto);
        }
        Roteiro().EsperaMensagem("Email enviado com sucesso!\r\rx@exemplo.com");
        NotaS::EnviaEmailXML(id, false, false);
        ASSERT_EQ(servidor.Recebidos().size(), 1u);
        const std::vector<ParteMime> anexos = Anexos(servidor.Recebidos()[0]);
        ASSERT_FALSE(anexos.empty());
        EXPECT_EQ(QString::fromUtf8(anexos[0].Conteudo()), XmlAutorizado) << resto.constData();
        ++id;
    }
}

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/numerosdatas.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "platform/caminhos.h"
#include "taxbooks/apuracao.h"
#include "taxbooks/apuracao_saldos.h"
#include "taxbooks/conhecimentos.h"
#include "taxbooks/conhecimentos_importa.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/frmctc.h"
#include "taxrules/cfop.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/limpeza_teste.h"
#include "tests/support/relogio_fixo.h"
#include "tests/support/segunda_estacao.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/conhecimentos_apoio.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <optional>

#include "tests/taxbooks/impressao_qt.h"

#include "tests/support/fifo_na_pasta.h"
#include "tests/support/regime_contribuicoes_teste.h"

#include <gtest/gtest.h>

namespace {

// Every file chosen is read, whatever its name; each is checked against the official schema first; the
// row carries the credit of its parties, a second import of the same key is refused. The files left out
// are named, each with its cause, in one message at the end.
TEST_F(ConhecimentosTransporte, ImportaPastaComSchemaEDuplicidade) {
    CTeTeste compra{.numero = 27001};
    CTeTeste transferencia{.numero = 27002, .remetente = QStringLiteral("12345678000270"), .total = "300"};
    const CTeTeste semSufixo{.numero = 27003};
    Grava(Arquivo(QStringLiteral("a-cte.xml")), XmlCTe(compra));
    Grava(Arquivo(QStringLiteral("b-CTe.XML")), XmlCTe(transferencia));
    Grava(Arquivo(QStringLiteral("c-nfe.xml")),
          "<?xml version=\"1.0\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
          "versao=\"4.00\"><NFe/></nfeProc>");
    Grava(Arquivo(QStringLiteral("cte.xml.bak")), XmlCTe({.numero = 27004}));
    // A file without its value of the service: refused by the schema, with its name and first error.
    QByteArray semValor = XmlCTe({.numero = 27005});
    semValor.replace("<vTPrest>1234.56</vTPrest>", "");
    Grava(Arquivo(QStringLiteral("d-cte.xml")), semValor);
    Grava(Arquivo(QStringLiteral("e-cte.xml")), "<cteProc><CTe>nao e xml");
    // A CT-e saved under a name of the carrier's own choosing is a CT-e all the same.
    Grava(Arquivo(QStringLiteral("f-conhecimento.xml")), XmlCTe(semSufixo));

    Roteiro().EsperaMensagem(QStringLiteral("Arquivos não importados:\r\r") + Arquivo("c-nfe.xml") +
                             QStringLiteral("\rO arquivo não é um CT-e (documento \"nfeProc\").\r\r") +
                             Arquivo("d-cte.xml") +
                             QStringLiteral("\rO XML não confere com o schema do CT-e:"));
    // The user chooses the six files (the import once took the chosen file's whole folder; now only what
    // is chosen is read, so the backup "cte.xml.bak" lying there is no part of it).
    QStringList escolhidos;
    for (const char* nome :
         {"a-cte.xml", "b-CTe.XML", "c-nfe.xml", "d-cte.xml", "e-cte.xml", "f-conhecimento.xml"})
        escolhidos << Arquivo(QLatin1String(nome));
    const int ultimo = ImportaXmlCTe(escolhidos);
    ASSERT_GT(ultimo, 0);
    const auto mostrados = Roteiro().Mostrados();
    ASSERT_EQ(mostrados.size(), 1u);
    EXPECT_TRUE(mostrados[0].texto.contains(QStringLiteral("vRec"))) << mostrados[0].texto.toStdString();
    EXPECT_TRUE(mostrados[0].texto.endsWith(Arquivo("e-cte.xml") +
                                            QStringLiteral("\rO arquivo não é um XML legível (linha 1).")))
        << mostrados[0].texto.toStdString();
    EXPECT_FALSE(mostrados[0].texto.contains(QStringLiteral("cte.xml.bak")));

    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from ctc where ctc_numero>=27000")).toInt(), 3);
    EXPECT_EQ(Ctc(QStringLiteral("ctc_id"), Chave(semSufixo)).toInt(), ultimo);
    const QString chave = Chave(compra);
    EXPECT_EQ(Ctc(QStringLiteral("ctc_id"), chave).toInt(), ultimo - 2);
    EXPECT_EQ(Ctc(QStringLiteral("ctc_vt"), chave).toDouble(), 1234.56);
    EXPECT_EQ(Ctc(QStringLiteral("vl_pis"), chave).toDouble(), 20.37);
    EXPECT_EQ(Ctc(QStringLiteral("vl_cofins"), chave).toDouble(), 93.83);
    EXPECT_EQ(Ctc(QStringLiteral("ind_nat_frt"), chave).toString().trimmed(), u"2");
    EXPECT_EQ(Ctc(QStringLiteral("cst_pis"), chave).toString().trimmed(), u"56");
    EXPECT_EQ(Ctc(QStringLiteral("nat_bc_cred"), chave).toString().trimmed(), u"01");
    EXPECT_EQ(Ctc(QStringLiteral("ctc_cfop"), chave).toString().trimmed(), u"1353");
    EXPECT_EQ(Ctc(QStringLiteral("ctc_serie"), chave).toString().trimmed(), u"2");
    EXPECT_EQ(Ctc(QStringLiteral("ctc_cif_fob"), chave).toString().trimmed(), u"1");
    EXPECT_EQ(Ctc(QStringLiteral("ctc_outras"), chave).toDouble(), 1234.56);
    EXPECT_EQ(Ctc(QStringLiteral("ctc_cod_mun_org"), chave).toInt(), 3550308);
    EXPECT_EQ(Ctc(QStringLiteral("ctc_cod_mun_dest"), chave).toInt(), 3304557);
    EXPECT_EQ(Ctc(QStringLiteral("cast(ctc_data_emi as date)"), chave).toDate(), QDate(2039, 5, 2));
    // The carrier was registered once, as a carrier.
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from cliente where p_cpf_cnpj='44555666000181' and "
                                        "p_transportadora='S'"))
                  .toInt(),
              1);
    // Sender and recipient of one company: a transfer, no credit.
    const QString chaveT = Chave(transferencia);
    EXPECT_EQ(Ctc(QStringLiteral("ind_nat_frt"), chaveT).toString().trimmed(), u"4");
    EXPECT_EQ(Ctc(QStringLiteral("cst_pis"), chaveT).toString().trimmed(), u"98");
    EXPECT_EQ(Ctc(QStringLiteral("vl_pis"), chaveT).toDouble(), 0);

    // Again: all three already booked, each named with its row.
    Roteiro().Limpa();
    Roteiro().EsperaMensagem();
    EXPECT_EQ(ImportaXmlCTe(escolhidos), 0);
    ASSERT_EQ(Roteiro().Mostrados().size(), 1u);
    const QString segunda = Roteiro().Mostrados()[0].texto;
    for (const auto& [arquivo, id] :
         {std::pair{"a-cte.xml", ultimo - 2}, {"b-CTe.XML", ultimo - 1}, {"f-conhecimento.xml", ultimo}})
        EXPECT_TRUE(segunda.contains(Arquivo(QLatin1String(arquivo)) +
                                     QStringLiteral("\rCT-e já lancado no registro de ID \"%1\".").arg(id)))
            << segunda.toStdString();
    EXPECT_EQ(segunda.count(QStringLiteral("\r\r")), 6) << segunda.toStdString();
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from ctc where ctc_numero>=27000")).toInt(), 3);
}

// One CT-e chosen in a folder of three imports that one only, and says nothing of the others.
TEST_F(ConhecimentosTransporte, ImportaSoOArquivoEscolhido) {
    const CTeTeste escolhido{.numero = 27041}, vizinho{.numero = 27042}, outro{.numero = 27043};
    Grava(Arquivo(QStringLiteral("27041-cte.xml")), XmlCTe(escolhido));
    Grava(Arquivo(QStringLiteral("27042-cte.xml")), XmlCTe(vizinho));
    Grava(Arquivo(QStringLiteral("27043-cte.xml")), XmlCTe(outro));
    const int id = ImportaXmlCTe(Arquivo(QStringLiteral("27042-cte.xml")));
    ASSERT_GT(id, 0);
    EXPECT_TRUE(Roteiro().Mostrados().empty());
    EXPECT_EQ(Ctc(QStringLiteral("ctc_id"), Chave(vizinho)).toInt(), id);
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from ctc where ctc_numero between 27041 and 27043"))
                  .toInt(),
              1);
}

// A named pipe among the chosen files is never waited on: it is named as not read and the others come in.
TEST_F(ConhecimentosTransporte, PipeNaPastaIgnoradoSemTravar) {
    const CTeTeste cte{.numero = 27021};
    Grava(Arquivo(QStringLiteral("a-cte.xml")), XmlCTe(cte));
    FifoNaPasta fifo(Arquivo(QStringLiteral("p-cte.xml")));
    ASSERT_TRUE(fifo.Criado());
    Roteiro().EsperaMensagem(QStringLiteral("Arquivos não importados:\r\r") +
                             Arquivo(QStringLiteral("p-cte.xml")) +
                             QStringLiteral("\rNão foi possível ler o arquivo: "));
    EXPECT_GT(ImportaXmlCTe({Arquivo(QStringLiteral("a-cte.xml")), Arquivo(QStringLiteral("p-cte.xml"))}), 0);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Ctc(QStringLiteral("ctc_numero"), Chave(cte)).toInt(), 27021);
    EXPECT_FALSE(fifo.Liberou()) << "a importação esperou pelo pipe";
}

TEST_F(ConhecimentosTransporte, ImportacaoRecusaOutroTomadorEKeyDivergente) {
    struct Caso {
        const char* nome;
        CTeTeste cte;
        QString mensagem;
    } casos[] = {
        {"tomador remetente de outra empresa",
         {.numero = 27011, .toma = QStringLiteral("0")},
         QStringLiteral("Esta empresa não é o tomador desse CT-e.\r\rTomador: 11222333000181")},
        {"emitente com outra UF",
         {.ufEmitente = QStringLiteral("RJ"), .numero = 27012},
         QStringLiteral("O emitente já está cadastrado, mas a UF diverge")},
    };
    // The carrier of the second case is registered in SP.
    Grava(Arquivo(QStringLiteral("0-cte.xml")), XmlCTe({.numero = 27010}));
    ASSERT_GT(ImportaXmlCTe(Arquivo(QStringLiteral("0-cte.xml"))), 0);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ApagaPastaTeste(pasta_.path());
        QDir().mkpath(pasta_.path());
        Grava(Arquivo(QStringLiteral("x-cte.xml")), XmlCTe(c.cte));
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_EQ(ImportaXmlCTe(Arquivo(QStringLiteral("x-cte.xml"))), 0);
    }
}

// The fields come from the document's tree: a taker, carrier or key written in a comment or inside a
// CDATA text is none; a second document or a negative value fails the schema. A key that is not the
// document's is refused naming each part that disagrees.
TEST_F(ConhecimentosTransporte, ImportacaoLeAArvoreEConfereAChave) {
    const QString outra = QStringLiteral("11222333000181"); // not the company, not the carrier
    const QString transportadora = QStringLiteral("44555666000181");
    const QString outraTransportadora = QStringLiteral("33444555000172");
    const auto comComentario = [](QByteArray xml, const char* antes, const QByteArray& comentario) {
        return xml.replace(antes, "<!-- " + comentario + " -->" + QByteArray(antes));
    };
    struct Caso {
        const char* nome;
        QByteArray xml;
        QString mensagem; // empty: imported
    };
    CTeTeste outroTomador{.numero = 27061, .destinatario = outra};
    CTeTeste chaveDeOutraTransportadora{.numero = 27062};
    chaveDeOutraTransportadora.chave = ChaveDe(outraTransportadora, "57", 27062);
    QByteArray dois = XmlCTe({.numero = 27065});
    dois += XmlCTe({.numero = 27066}).mid(dois.indexOf("<cteProc"));
    CTeTeste protocoloDeOutra{.numero = 27067};
    protocoloDeOutra.chaveProtocolo = ChaveDe(transportadora, "57", 27099);
    CTeTeste numeroDiferente{.numero = 27068};
    numeroDiferente.chave = ChaveDe(transportadora, "57", 27069);
    CTeTeste emitenteDiferente{.numero = 27070};
    emitenteDiferente.chave = ChaveDe(outraTransportadora, "57", 27070);
    CTeTeste estadoMesSerie{.numero = 27071};
    estadoMesSerie.chave = ChaveDe(transportadora, "57", 27071, "33", "3904", "003");
    CTeTeste digitoErrado{.numero = 27074};
    const QString certa = ChaveDe(transportadora, "57", 27074);
    const QString digitoCerto = certa.right(1);
    digitoErrado.chave = certa.left(43) + QString::number((digitoCerto.toInt() + 1) % 10);
    const Caso casos[] = {
        {"tomador da empresa só num comentário",
         comComentario(XmlCTe(outroTomador), "<rem>",
                       "<dest><CNPJ>" + CNPJEmpresa.toLatin1() + "</CNPJ></dest>"),
         QStringLiteral("Esta empresa não é o tomador desse CT-e.\r\rTomador: ") + outra},
        {"tomador da empresa dentro de um CDATA",
         XmlCTe(outroTomador)
             .replace("<xNome>REMETENTE LTDA</xNome>",
                      "<xNome><![CDATA[<dest><CNPJ>" + CNPJEmpresa.toLatin1() + "</CNPJ></dest>]]></xNome>"),
         QStringLiteral("Esta empresa não é o tomador desse CT-e.\r\rTomador: ") + outra},
        {"transportadora da chave só num comentário",
         comComentario(XmlCTe(chaveDeOutraTransportadora), "<emit>",
                       "<emit><CNPJ>" + outraTransportadora.toLatin1() +
                           "</CNPJ><xNome>OUTRA</xNome></emit>"),
         QStringLiteral("CNPJ do emitente diverge da chave de acesso.")},
        {"segundo documento no arquivo", dois, QStringLiteral("O arquivo não é um XML legível (linha 1).")},
        {"valor negativo", XmlCTe({.numero = 27072, .total = QStringLiteral("-1000.00")}),
         QStringLiteral("O XML não confere com o schema do CT-e")},
        {"chave do protocolo de outro CT-e", XmlCTe(protocoloDeOutra),
         QStringLiteral("A chave do protocolo de autorização (") + protocoloDeOutra.chaveProtocolo +
             QStringLiteral(") não é a deste documento.")},
        {"número diferente da chave", XmlCTe(numeroDiferente),
         QStringLiteral("Número diverge da chave de acesso.")},
        {"emitente diferente da chave", XmlCTe(emitenteDiferente),
         QStringLiteral("CNPJ do emitente diverge da chave de acesso.")},
        {"estado, mês e série diferentes da chave", XmlCTe(estadoMesSerie),
         QStringLiteral("UF do emitente diverge da chave de acesso.\rAno e mês de emissão divergem da "
                        "chave de acesso.\rSérie diverge da chave de acesso.")},
        {"dígito verificador errado", XmlCTe(digitoErrado),
         QStringLiteral("Dígito verificador da chave de acesso inválido: ") + digitoErrado.chave.right(1) +
             QStringLiteral(" (o correto para esta chave é ") + digitoCerto + QStringLiteral(").")},
        {"comentário e CDATA sem efeito no documento da empresa",
         comComentario(XmlCTe({.numero = 27073}), "<emit>",
                       "<emit><CNPJ>" + outraTransportadora.toLatin1() + "</CNPJ></emit>")
             .replace("<xNome>REMETENTE LTDA</xNome>", "<xNome><![CDATA[REMETENTE & CIA]]></xNome>"),
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ApagaPastaTeste(pasta_.path());
        QDir().mkpath(pasta_.path());
        Grava(Arquivo(QStringLiteral("x-cte.xml")), c.xml);
        if (c.mensagem.isEmpty()) {
            EXPECT_GT(ImportaXmlCTe(Arquivo(QStringLiteral("x-cte.xml"))), 0);
            continue;
        }
        Roteiro().EsperaMensagem(Arquivo(QStringLiteral("x-cte.xml")) + u'\r' + c.mensagem);
        EXPECT_EQ(ImportaXmlCTe(Arquivo(QStringLiteral("x-cte.xml"))), 0);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from ctc where ctc_numero between 27060 and 27099"))
                  .toInt(),
              1);
    // the one imported went under its own carrier
    EXPECT_EQ(ValorTeste(QStringLiteral("select p.p_cpf_cnpj from ctc c join cliente p on p.p_id=c.p_id "
                                        "where c.ctc_numero=27073"))
                  .toString()
                  .trimmed(),
              transportadora);
}

// The CT-e's issuer may be a person with a state registration, named by its CPF instead of a CNPJ (the
// layout's choice in emit): the document is read and its carrier registered under that CPF.
TEST_F(ConhecimentosTransporte, EmitentePessoaFisicaPeloCPF) {
    const CTeTeste c{.emitente = QStringLiteral("12345678909"),
                     .nome = QStringLiteral("TRANSPORTADOR AUTONOMO"),
                     .numero = 27081};
    Grava(Arquivo(QStringLiteral("cpf-cte.xml")), XmlCTe(c));
    EXPECT_GT(ImportaXmlCTe(Arquivo(QStringLiteral("cpf-cte.xml"))), 0);
    EXPECT_EQ(Ctc(QStringLiteral("ctc_numero"), Chave(c)).toInt(), 27081);
    EXPECT_EQ(ValorTeste(QStringLiteral("select p.p_cpf_cnpj from ctc c join cliente p on p.p_id=c.p_id "
                                        "where c.ctc_numero=27081"))
                  .toString()
                  .trimmed(),
              c.emitente);
}

// A substitute CT-e takes its booked original's place: the original's row leaves with the substitute's
// booking, and the user is told. An original in a closed month stays in a filed book, so its substitute is
// refused; an original imported after its substitute is refused too. One whose original is not booked is
// imported without a word.
TEST_F(ConhecimentosTransporte, SubstitutoTiraOOriginalDosLivros) {
    const CTeTeste original{.numero = 27084};
    Grava(Arquivo(QStringLiteral("a-cte.xml")), XmlCTe(original));
    ASSERT_GT(ImportaXmlCTe(Arquivo(QStringLiteral("a-cte.xml"))), 0);
    const int idOriginal = Ctc(QStringLiteral("ctc_id"), Chave(original)).toInt();

    CTeTeste substituto{.numero = 27085, .total = QStringLiteral("1000.00")};
    substituto.substitui = Chave(original);
    Grava(Arquivo(QStringLiteral("b-cte.xml")), XmlCTe(substituto));
    Roteiro().EsperaMensagem(
        QStringLiteral("Conhecimentos importados que substituem outro já lançado:\r\r") +
        Arquivo(QStringLiteral("b-cte.xml")) + QStringLiteral("\rEste CT-e substitui o CT-e de chave ") +
        Chave(original) + QStringLiteral(", lançado no registro de ID \"") + QString::number(idOriginal) +
        QStringLiteral("\": o lançamento do original foi apagado e só o substituto fica nos livros."));
    EXPECT_GT(ImportaXmlCTe(Arquivo(QStringLiteral("b-cte.xml"))), 0);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Ctc(QStringLiteral("ctc_tp_cte"), Chave(substituto)).toString().trimmed(), u"3");
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from ctc where ctc_id=%1").arg(idOriginal)).toInt(),
              0);

    // The original again, after its substitute: refused.
    Roteiro().EsperaMensagem(QStringLiteral("Este CT-e foi substituído pelo CT-e lançado no registro de ID"));
    EXPECT_EQ(ImportaXmlCTe(Arquivo(QStringLiteral("a-cte.xml"))), 0);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_TRUE(Ctc(QStringLiteral("ctc_id"), Chave(original)).isNull());

    // An original booked in a closed month: the substitute is refused and both rows stay as they were.
    InsereParticipante(
        {.id = 2796, .nome = QStringLiteral("Transp Original Fechado"), .documento = "11444777000161"});
    const CTeTeste fechado{.numero = 27088};
    ExecutaTeste(
        QStringLiteral("insert into ctc(ctc_id,p_id,ctc_modelo,ctc_serie,ctc_numero,ctc_chave,ctc_data,"
                       "ctc_vt,ctc_cif_fob,ctc_cfop) values(2793,2796,'57','1',27088,'%1',"
                       "'2000-01-10',10,'0','1352')")
            .arg(Chave(fechado)));
    CTeTeste substitutoFechado{.numero = 27089};
    substitutoFechado.substitui = Chave(fechado);
    Grava(Arquivo(QStringLiteral("d-cte.xml")), XmlCTe(substitutoFechado));
    Roteiro().EsperaMensagem(QStringLiteral(", lançado no registro de ID \"2793\" em 01/2000, período fiscal "
                                            "fechado: os dois ficariam nos livros."));
    EXPECT_EQ(ImportaXmlCTe(Arquivo(QStringLiteral("d-cte.xml"))), 0);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(ValorTeste("select count(*) from ctc where ctc_id=2793").toInt(), 1);
    EXPECT_TRUE(Ctc(QStringLiteral("ctc_id"), Chave(substitutoFechado)).isNull());

    CTeTeste semOriginal{.numero = 27086};
    semOriginal.substitui = ChaveDe(QStringLiteral("44555666000181"), "57", 27087);
    Grava(Arquivo(QStringLiteral("c-cte.xml")), XmlCTe(semOriginal));
    EXPECT_GT(ImportaXmlCTe(Arquivo(QStringLiteral("c-cte.xml"))), 0);
}

// A complementary CT-e names the CT-e it completes, which the books repeat as D100's CHV_CTE_REF: a key that
// is no CT-e's of the same carrier is refused in words and nothing of the file is written; a right one is
// booked.
TEST_F(ConhecimentosTransporte, ComplementarQueNaoNomeiaUmCTeRecusado) {
    const QString emitente = QStringLiteral("44555666000181");
    const QString certa = ChaveDe(emitente, "57", 27090);
    QString digitoErrado = certa;
    digitoErrado[43] = QChar(u'0' + (certa.at(43).digitValue() + 1) % 10);
    struct Caso {
        QString referida, motivo;
    };
    const Caso casos[] = {
        {digitoErrado, QStringLiteral("Chave inválida. Dígito verificador não confere.")},
        {ChaveDe(emitente, "55", 27090), QStringLiteral("o modelo da chave é 55 (NF-e)")},
        {QString(44, u'0'), QStringLiteral("Chave inválida: o mês de emissão (AAMM 0000) não existe.")},
        {ChaveDe(emitente, "57", 27091), QStringLiteral("é a chave do próprio CT-e.")},
        {ChaveDe(QStringLiteral("33344455000183"), "57", 27090),
         QStringLiteral("o CT-e complementado é de outro emitente (33344455000183).")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.motivo.toStdString());
        const CTeTeste complementar{.numero = 27091, .complementa = c.referida};
        Grava(Arquivo(QStringLiteral("comp-cte.xml")), XmlCTe(complementar));
        Roteiro().EsperaMensagem(QStringLiteral("Chave do CT-e complementado inválida (\"") + c.referida +
                                 QStringLiteral("\"): ") + c.motivo);
        EXPECT_EQ(ImportaXmlCTe(Arquivo(QStringLiteral("comp-cte.xml"))), 0);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Ctc(QStringLiteral("count(*)"), Chave(complementar)).toInt(), 0);
    }
    const CTeTeste complementar{.numero = 27091, .complementa = certa};
    Grava(Arquivo(QStringLiteral("comp-cte.xml")), XmlCTe(complementar));
    EXPECT_GT(ImportaXmlCTe(Arquivo(QStringLiteral("comp-cte.xml"))), 0);
    EXPECT_EQ(Ctc(QStringLiteral("ctc_tp_cte"), Chave(complementar)).toString().trimmed(), u"1");
}

// A CT-e booked by another workstation after this one read the file wins: the key is looked for in the
// import's own transaction, and nothing of this file stays, the carrier it would register included.
TEST_F(ConhecimentosTransporte, MesmaChaveGravadaEmOutraEstacaoNadaFica) {
    const QString novaTransportadora = QStringLiteral("33344455000183");
    ExecutaTeste(QStringLiteral("delete from cliente where p_cpf_cnpj='%1'").arg(novaTransportadora));
    InsereParticipante(
        {.id = 2791, .nome = QStringLiteral("Transp Outra Estacao"), .documento = "11444777000161"});
    CTeTeste c{.emitente = novaTransportadora, .numero = 27081};
    const QString chave = Chave(c);
    Grava(Arquivo(QStringLiteral("x-cte.xml")), XmlCTe(c));
    SegundaEstacao outra;
    outra.AntesDaEscrita([chave] {
        Bdfb->ExecSQL(
            QStringLiteral("insert into ctc(ctc_id,p_id,ctc_modelo,ctc_numero,ctc_chave)values(2791,2791,"
                           "\"57\",27081,\"") +
            chave + QStringLiteral("\")"));
    });
    Roteiro().EsperaMensagem(QStringLiteral("CT-e já lancado no registro de ID \"2791\"."));
    EXPECT_EQ(ImportaXmlCTe(Arquivo(QStringLiteral("x-cte.xml"))), 0);
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from ctc where ctc_chave='%1'").arg(chave)).toInt(),
              1);
    EXPECT_EQ(
        ValorTeste(
            QStringLiteral("select count(*) from cliente where p_cpf_cnpj='%1'").arg(novaTransportadora))
            .toInt(),
        0);
}

// A carrier of its own and a document typed by hand for it: model 57 with a valid key of that carrier.
constexpr int TransportadoraChave = 2706;
const QString CnpjTransportadoraChave = QStringLiteral("77665544000105");

void PreparaTransportadoraChave() {
    ExecutaTeste(QStringLiteral("delete from ctc where p_id=%1").arg(TransportadoraChave));
    ExecutaTeste(QStringLiteral("delete from cliente where p_id=%1").arg(TransportadoraChave));
    InsereParticipante({.id = TransportadoraChave,
                        .nome = QStringLiteral("Transp Chave"),
                        .documento = CnpjTransportadoraChave,
                        .ie = QStringLiteral("110042490114")});
}

DocumentoCTC DigitadoComChave(int numero) {
    DocumentoCTC d;
    d.data = d.emissao = QDate(2039, 6, 5);
    d.p_id = TransportadoraChave;
    d.cfop = QStringLiteral("1352");
    d.numero = QString::number(numero);
    d.tipoFrete = TiposFreteCTC().at(0);
    d.modelo = ModelosCTC().last();
    d.chave = ChaveDe(CnpjTransportadoraChave, "57", numero);
    d.total = QStringLiteral("150,00");
    d.munOrigem = QStringLiteral("3550308");
    d.munDestino = QStringLiteral("3304557");
    return d;
}

int ContaChave(const QString& chave) {
    return ValorTeste(QStringLiteral("select count(*) from ctc where ctc_chave='%1'").arg(chave)).toInt();
}

// No engine text before a person: none of its words, nor the index's name.
void SemTextoDoMotor(const QString& mensagem) {
    for (const char* sinal : {"UN_CTC_CHAVE", "duplicate", "unique", "QSqlError", "insert", "update"})
        EXPECT_FALSE(mensagem.contains(QLatin1String(sinal), Qt::CaseInsensitive)) << mensagem.toStdString();
}

// A key typed by hand that another document holds (imported, typed, or the one being changed into it):
// refused in words naming the key, the cursor on it, nothing written.
TEST_F(ConhecimentosTransporte, ChaveDigitadaQueOutroDocumentoTemRecusadaEmPalavras) {
    PreparaTransportadoraChave();
    const int numero = 27201;
    const QString chave = ChaveDe(CnpjTransportadoraChave, "57", numero);
    struct Caso {
        const char* nome;
        const char* existente; // the other document's row; empty: typed on this screen before
        bool alteracao;        // an existing document changed into that key, else a new one
    };
    const Caso casos[] = {
        {"importado",
         "insert into ctc(ctc_id,p_id,ctc_modelo,ctc_numero,ctc_chave,ctc_data) values(2796,%1,"
         "'57',%2,'%3','2039-06-01')",
         false},
        {"digitado antes", "", false},
        {"alteracao para a chave de outro",
         "insert into ctc(ctc_id,p_id,ctc_modelo,ctc_numero,ctc_chave,ctc_data) values(2796,%1,'57',%2,'%3',"
         "'2039-06-01')",
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste(QStringLiteral("delete from ctc where p_id=%1").arg(TransportadoraChave));
        if (*c.existente) {
            ExecutaTeste(QString::fromLatin1(c.existente).arg(TransportadoraChave).arg(numero).arg(chave));
        } else {
            DocumentoCTC antes = DigitadoComChave(numero);
            int idAntes = 0;
            CampoCTC campo = CampoCTC::Nenhum;
            ASSERT_TRUE(ConfirmaConhecimento(antes, idAntes, campo));
        }
        int id = 0;
        DocumentoCTC d = DigitadoComChave(numero);
        if (c.alteracao) {
            DocumentoCTC outro = DigitadoComChave(numero + 1);
            CampoCTC campo = CampoCTC::Nenhum;
            ASSERT_TRUE(ConfirmaConhecimento(outro, id, campo));
            ASSERT_TRUE(LeConhecimento(id, d));
            d.numero = QString::number(numero);
            d.chave = chave;
        }
        const int antes = id;
        CampoCTC campo = CampoCTC::Nenhum;
        Roteiro().EsperaMensagem(MsgConhecimentoJaExiste(chave));
        EXPECT_FALSE(ConfirmaConhecimento(d, id, campo));
        EXPECT_EQ(MsgConhecimentoJaExiste(chave),
                  QStringLiteral("Já existe um conhecimento de transporte com a chave de acesso ") + chave +
                      QStringLiteral(". Nada foi gravado."));
        SemTextoDoMotor(Roteiro().Mostrados().back().texto);
        EXPECT_EQ(campo, CampoCTC::Chave);
        EXPECT_EQ(id, antes);
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select count(*) from ctc where p_id=%1").arg(TransportadoraChave))
                .toInt(),
            c.alteracao ? 2 : 1);
        if (c.alteracao)
            EXPECT_EQ(
                ValorTeste(QStringLiteral("select ctc_numero from ctc where ctc_id=%1").arg(id)).toInt(),
                numero + 1);
    }
}

// The database's own refusal of a second key says the same words as the screen, and undoes the whole
// operation: it stays the last word when another workstation commits between the look and the write.
TEST_F(ConhecimentosTransporte, UnicidadeDaChaveNoBancoEmPalavras) {
    PreparaTransportadoraChave();
    const int numero = 27211;
    const QString chave = ChaveDe(CnpjTransportadoraChave, "57", numero);
    ExecutaTeste(QStringLiteral("insert into ctc(ctc_id,p_id,ctc_modelo,ctc_numero,ctc_chave) values(2797,%1,"
                                "'57',%2,'%3')")
                     .arg(TransportadoraChave)
                     .arg(numero)
                     .arg(chave));
    LinhaCTC l;
    l.p_id = TransportadoraChave;
    l.modelo = QStringLiteral("57");
    l.numero = numero;
    l.chave = chave;
    l.emissao = l.data = QDate(2039, 6, 5);
    Roteiro().EsperaMensagem(MsgConhecimentoJaExiste(chave));
    EXPECT_FALSE(EmTransacao([&](TransacaoBanco& t) {
        t.Executa(QStringLiteral("update ctc set ctc_cfop='1352' where ctc_id=2797"));
        t.Executa(SQLInsereConhecimento(2798, l));
    }));
    SemTextoDoMotor(Roteiro().Mostrados().back().texto);
    EXPECT_EQ(ContaChave(chave), 1);
    EXPECT_TRUE(ValorTeste(QStringLiteral("select ctc_cfop from ctc where ctc_id=2797")).isNull());
}

// The same key typed, or imported, on another workstation between this one's typing and its confirmation.
TEST_F(ConhecimentosTransporte, DuasEstacoesComAMesmaChaveSoUmaGrava) {
    PreparaTransportadoraChave();
    const struct {
        const char* nome;
        int numero;
        bool importada;
    } casos[] = {{"digitada nas duas", 27221, false}, {"importada na outra", 27222, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString chave = ChaveDe(CnpjTransportadoraChave, "57", c.numero);
        const QString arquivo = Arquivo(QStringLiteral("%1-cte.xml").arg(c.numero));
        Grava(arquivo, XmlCTe({.emitente = CnpjTransportadoraChave, .numero = c.numero, .chave = chave}));
        SegundaEstacao outra;
        outra.AntesDaEscrita([&] {
            if (c.importada) {
                EXPECT_GT(ImportaXmlCTe(arquivo), 0);
                return;
            }
            DocumentoCTC d = DigitadoComChave(c.numero);
            int id = 0;
            CampoCTC campo = CampoCTC::Nenhum;
            EXPECT_TRUE(ConfirmaConhecimento(d, id, campo));
        });
        DocumentoCTC d = DigitadoComChave(c.numero);
        int id = 0;
        CampoCTC campo = CampoCTC::Nenhum;
        Roteiro().EsperaMensagem(MsgConhecimentoJaExiste(chave));
        EXPECT_FALSE(ConfirmaConhecimento(d, id, campo));
        SemTextoDoMotor(Roteiro().Mostrados().back().texto);
        EXPECT_EQ(id, 0);
        EXPECT_EQ(ContaChave(chave), 1);
        QFile::remove(arquivo);
    }
}

// A document changed on another workstation after "Alterar" read it: this one's change is refused, the
// other's kept; deleting it after the question likewise.
TEST_F(ConhecimentosTransporte, DuasEstacoesAlteramOMesmoConhecimento) {
    PreparaTransportadoraChave();
    DocumentoCTC novo = DigitadoComChave(27231);
    int id = 0;
    CampoCTC campo = CampoCTC::Nenhum;
    ASSERT_TRUE(ConfirmaConhecimento(novo, id, campo));
    const auto total = [&id] {
        return ValorTeste(QStringLiteral("select ctc_vt from ctc where ctc_id=%1").arg(id)).toDouble();
    };

    DocumentoCTC d;
    ASSERT_TRUE(LeConhecimento(id, d));
    SegundaEstacao outra;
    outra.Faz([&id] { Bdfb->ExecSQL(QStringLiteral("update ctc set ctc_vt=175 where ctc_id=%1").arg(id)); });
    d.total = QStringLiteral("200,00");
    Roteiro().EsperaMensagem(MsgRegistroMudouOutraEstacao);
    EXPECT_THROW(ConfirmaConhecimento(d, id, campo), AbortaSilencioso);
    EXPECT_EQ(total(), 175);

    Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja apagar"));
    Roteiro().Durante([&outra, &id] {
        outra.Faz(
            [&id] { Bdfb->ExecSQL(QStringLiteral("update ctc set ctc_vt=180 where ctc_id=%1").arg(id)); });
    });
    Roteiro().EsperaMensagem(MsgRegistroMudouOutraEstacao);
    EXPECT_FALSE(ApagaConhecimento(id));
    EXPECT_EQ(total(), 180);
}

// A CT-e without its authorisation is checked against the CT-e schema and takes its key from infCte.
TEST_F(ConhecimentosTransporte, CTeSemAutorizacaoTomaAChaveDoId) {
    const CTeTeste cte{.numero = 27040};
    const QByteArray proc = XmlCTe(cte);
    const qsizetype inicio = proc.indexOf("<CTe "), fim = proc.indexOf("</CTe>") + 6;
    Grava(Arquivo(QStringLiteral("s-cte.xml")),
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + proc.mid(inicio, fim - inicio));
    EXPECT_EQ(SchemaDoCTe(QString::fromUtf8(proc.mid(inicio, fim - inicio))),
              u"cte/PL_CTe_400_RTC/cte_v4.00.xsd");
    EXPECT_EQ(SchemaDoCTe(QString::fromUtf8(proc)), u"cte/PL_CTe_400_RTC/procCTe_v4.00.xsd");
    ASSERT_GT(ImportaXmlCTe(Arquivo(QStringLiteral("s-cte.xml"))), 0);
    EXPECT_EQ(Ctc(QStringLiteral("ctc_numero"), Chave(cte)).toInt(), 27040);
}

// The taker "outros" names itself in toma4, by CNPJ or CPF: the company there takes the document, with
// the operation by the side of the cargo it is on; anyone else there is not the company.
TEST_F(ConhecimentosTransporte, TomadorOutrosDoToma4) {
    const auto toma4 = [](const QString& documento) {
        return QStringLiteral("<toma4><toma>4</toma>%1<IE>111222333444</IE><xNome>TOMADOR</xNome><enderToma>"
                              "<xLgr>RUA T</xLgr><nro>1</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>"
                              "<xMun>SAO PAULO</xMun><UF>SP</UF></enderToma></toma4>")
            .arg(documento)
            .toUtf8();
    };
    const QString empresa = QStringLiteral("<CNPJ>") + CNPJEmpresa + QStringLiteral("</CNPJ>");
    const struct {
        const char* nome;
        CTeTeste cte;
        QByteArray tomador;
        QString recusa; // empty: imported with `operacao`
        QString natureza;
        QString frete; // IND_FRT: who contracted the freight
    } casos[] = {
        {"empresa destinataria", {.numero = 27101}, toma4(empresa), {}, "2", "1"},
        {"empresa remetente",
         {.numero = 27102, .remetente = CNPJEmpresa, .destinatario = QStringLiteral("11222333000181")},
         toma4(empresa),
         {},
         "0",
         "0"},
        {"empresa fora da carga",
         {.numero = 27103, .destinatario = QStringLiteral("33444555000172")},
         toma4(empresa),
         {},
         "9",
         "2"},
        {"outro CNPJ",
         {.numero = 27104},
         toma4(QStringLiteral("<CNPJ>33444555000172</CNPJ>")),
         QStringLiteral("Esta empresa não é o tomador desse CT-e.\r\rTomador: 33444555000172"),
         {}},
        {"um CPF",
         {.numero = 27105},
         toma4(QStringLiteral("<CPF>11144477735</CPF>")),
         QStringLiteral("Esta empresa não é o tomador desse CT-e.\r\rTomador: 11144477735"),
         {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ApagaPastaTeste(pasta_.path());
        QDir().mkpath(pasta_.path());
        Grava(Arquivo(QStringLiteral("x-cte.xml")),
              XmlCTe(c.cte).replace("<toma3><toma>3</toma></toma3>", c.tomador));
        if (!c.recusa.isEmpty())
            Roteiro().EsperaMensagem(Arquivo(QStringLiteral("x-cte.xml")) + u'\r' + c.recusa);
        const int id = ImportaXmlCTe(Arquivo(QStringLiteral("x-cte.xml")));
        EXPECT_FALSE(Roteiro().Pendentes());
        if (!c.recusa.isEmpty()) {
            EXPECT_EQ(id, 0);
            continue;
        }
        ASSERT_GT(id, 0);
        EXPECT_EQ(Ctc(QStringLiteral("ind_nat_frt"), Chave(c.cte)).toString().trimmed(), c.natureza);
        EXPECT_EQ(Ctc(QStringLiteral("ctc_cif_fob"), Chave(c.cte)).toString().trimmed(), c.frete);
    }
}

// IND_FRT by the CT-e's taker: the company that sends the goods and takes the freight contracted it (CIF,
// "0"), as the recipient that takes it (FOB, "1"). Every CT-e was booked FOB.
TEST_F(ConhecimentosTransporte, IndicadorDoFretePeloTomador) {
    const struct {
        CTeTeste cte;
        const char* frete;
    } casos[] = {
        {{.numero = 27111,
          .toma = QStringLiteral("0"),
          .remetente = CNPJEmpresa,
          .destinatario = QStringLiteral("11222333000181")},
         "0"},
        {{.numero = 27112}, "1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.frete);
        ApagaPastaTeste(pasta_.path());
        QDir().mkpath(pasta_.path());
        Grava(Arquivo(QStringLiteral("x-cte.xml")), XmlCTe(c.cte));
        ASSERT_GT(ImportaXmlCTe(Arquivo(QStringLiteral("x-cte.xml"))), 0);
        EXPECT_EQ(Ctc(QStringLiteral("ctc_cif_fob"), Chave(c.cte)).toString().trimmed(),
                  QLatin1String(c.frete));
    }
}

// The screen's confirmation: each refusal names its field and writes nothing.
TEST_F(ConhecimentosTransporte, ConfirmacaoRecusasECreditoDaCompra) {
    InsereParticipante({.id = 2701, .nome = QStringLiteral("Transp Manual"), .documento = "44555666000181"});
    ExecutaTeste(QStringLiteral("update cliente set p_transportadora='S' where p_id=2701"));
    const QString chave = Chave({.numero = 27020});
    const auto base = [&chave] {
        DocumentoCTC d;
        // Of 2026: from 2027 there is no PIS/COFINS to credit.
        d.data = QDate(2026, 6, 5);
        d.emissao = QDate(2026, 6, 4);
        d.p_id = 2701;
        d.cfop = QStringLiteral("1352");
        d.numero = QStringLiteral("27020");
        d.tipoFrete = TiposFreteCTC().at(0);
        d.modelo = ModelosCTC().last();
        d.chave = chave;
        d.total = QStringLiteral("1000,00");
        d.operacao = OperacoesCTC().at(1);
        d.munOrigem = QStringLiteral("3550308");
        d.munDestino = QStringLiteral("3304557");
        return d;
    };
    struct Recusa {
        const char* nome;
        std::function<void(DocumentoCTC&)> muda;
        QString mensagem;
        CampoCTC campo;
    } recusas[] = {
        {"total zero", [](DocumentoCTC& d) { d.total = "0,00"; }, "Valor Total Inválido.", CampoCTC::Total},
        {"total texto", [](DocumentoCTC& d) { d.total = "abc"; }, "Valor Total Inválido.", CampoCTC::Total},
        {"base texto", [](DocumentoCTC& d) { d.baseIcms = "abc"; }, "Valor Base Cálculo ICMS Inválido.",
         CampoCTC::Base},
        // Money is cents: a fraction of a cent is told, never taken.
        {"total com fracao de centavo", [](DocumentoCTC& d) { d.total = "1000,005"; }, MensagemCentavos,
         CampoCTC::Total},
        {"icms com fracao de centavo", [](DocumentoCTC& d) { d.icms = "120,0001"; }, MensagemCentavos,
         CampoCTC::Icms},
        {"numero grande", [](DocumentoCTC& d) { d.numero = "1000000000"; }, "Número Inválido.",
         CampoCTC::Numero},
        {"sem frete", [](DocumentoCTC& d) { d.tipoFrete.clear(); }, "Defina se é CIF ou FOB.",
         CampoCTC::TipoFrete},
        {"chave invalida", [](DocumentoCTC& d) { d.chave.chop(1); }, "Chave de acesso Inválida.",
         CampoCTC::Chave},
        {"numero da chave", [](DocumentoCTC& d) { d.numero = "27021"; }, "Número diverge da chave de acesso.",
         CampoCTC::Numero},
        {"sem municipio em 2018", [](DocumentoCTC& d) { d.munOrigem.clear(); },
         "Defina o código do município de origem.", CampoCTC::MunOrigem},
        {"periodo fechado", [](DocumentoCTC& d) { d.data = QDate(2000, 1, 10); },
         "está fechado. Nada foi gravado.", CampoCTC::Data},
    };
    for (const Recusa& r : recusas) {
        SCOPED_TRACE(r.nome);
        DocumentoCTC d = base();
        r.muda(d);
        int id = 0;
        CampoCTC campo = CampoCTC::Nenhum;
        Roteiro().EsperaMensagem(r.mensagem);
        EXPECT_FALSE(ConfirmaConhecimento(d, id, campo));
        EXPECT_EQ(campo, r.campo);
        EXPECT_EQ(id, 0);
    }
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from ctc where p_id=2701")).toInt(), 0);

    // A paper document needs no municipality; its key text is dropped.
    DocumentoCTC papel = base();
    papel.modelo = ModelosCTC().first();
    papel.chave = QStringLiteral("qualquer");
    papel.munOrigem.clear();
    papel.munDestino.clear();
    int idPapel = 0;
    CampoCTC campo = CampoCTC::Nenhum;
    ASSERT_TRUE(ConfirmaConhecimento(papel, idPapel, campo));
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select coalesce(ctc_chave,'') from ctc where ctc_id=%1").arg(idPapel))
            .toString(),
        QString());
    EXPECT_TRUE(
        ValorTeste(QStringLiteral("select ctc_cod_mun_org from ctc where ctc_id=%1").arg(idPapel)).isNull());

    // "2 - Compra" of 1000,00: credit on purchases; the series comes from the key. The carrier and
    // number are booked already: stored only after "Sim".
    DocumentoCTC d = base();
    int id = 0;
    Roteiro().EsperaMensagem(
        QStringLiteral("Já existe outro registro dessa transportadora com esse número no id \"") +
        QString::number(idPapel) + QStringLiteral("\"."));
    Roteiro().RespondeSN(true, QStringLiteral("Deseja lançar mesmo assim?"));
    ASSERT_TRUE(ConfirmaConhecimento(d, id, campo));
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().back()), QStringLiteral("Não"));
    const auto valor = [id](const char* coluna) {
        return ValorTeste(
            QStringLiteral("select %1 from ctc where ctc_id=%2").arg(QLatin1String(coluna)).arg(id));
    };
    EXPECT_EQ(valor("vl_bc_pis").toDouble(), 1000);
    EXPECT_EQ(valor("vl_pis").toDouble(), 16.5);
    EXPECT_EQ(valor("vl_cofins").toDouble(), 76);
    EXPECT_EQ(valor("cst_pis").toString().trimmed(), u"56");
    // Bought by an industrial establishment (CFOP x352), the freight carried its inputs: nature 02, no longer
    // 01 (goods for resale) for every purchase.
    EXPECT_EQ(valor("nat_bc_cred").toString().trimmed(), u"02");
    EXPECT_EQ(valor("ind_nat_frt").toString().trimmed(), u"2");
    EXPECT_EQ(valor("ctc_serie").toString().trimmed(), u"2");
    EXPECT_EQ(valor("ctc_outras").toDouble(), 1000);

    // Changed into a transfer: no credit.
    d.operacao = OperacoesCTC().at(2);
    ASSERT_TRUE(ConfirmaConhecimento(d, id, campo));
    EXPECT_EQ(valor("cst_pis").toString().trimmed(), u"98");
    EXPECT_EQ(valor("vl_pis").toDouble(), 0);
    EXPECT_EQ(valor("nat_bc_cred").toString().trimmed(), QString());
}

// The establishments' switches: always a transfer, or a transfer booked as "9 - Outros" with credit.
TEST_F(ConhecimentosTransporte, OperacaoPelosInterruptoresDoEstabelecimento) {
    InsereParticipante({.id = 2704, .nome = QStringLiteral("Transp Regras"), .documento = "11444777000161"});
    struct Caso {
        const char* nome;
        QString interruptor, operacao, esperada, cst, natureza;
        double pis;
    } casos[] = {
        {"transferencia sempre", InterruptorCTCTransferencia, OperacoesCTC().at(0), OperacoesCTC().at(2),
         "98", "", 0},
        // CFOP 1352: an industrial establishment's inputs, nature 02.
        {"outros com credito", InterruptorCTCOutrosComCredito, OperacoesCTC().at(2), OperacoesCTC().at(3),
         "56", "02", 1.65},
    };
    int numero = 27060;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const InterruptorTeste regra(c.interruptor, CNPJEmpresa);
        DocumentoCTC d;
        d.data = d.emissao = QDate(2026, 6, 5);
        d.p_id = 2704;
        d.cfop = QStringLiteral("1352");
        d.numero = QString::number(numero++);
        d.tipoFrete = TiposFreteCTC().at(0);
        d.modelo = ModelosCTC().first();
        d.total = QStringLiteral("100,00");
        d.operacao = c.operacao;
        int id = 0;
        CampoCTC campo = CampoCTC::Nenhum;
        ASSERT_TRUE(ConfirmaConhecimento(d, id, campo));
        EXPECT_EQ(d.operacao, c.esperada);
        const auto valor = [id](const char* coluna) {
            return ValorTeste(
                QStringLiteral("select %1 from ctc where ctc_id=%2").arg(QLatin1String(coluna)).arg(id));
        };
        EXPECT_EQ(valor("cst_pis").toString().trimmed(), c.cst);
        EXPECT_EQ(valor("nat_bc_cred").toString().trimmed(), c.natureza);
        EXPECT_EQ(valor("vl_pis").toDouble(), c.pis);
    }
}

// A document deleted on another workstation is not written back by a change; a municipality code set
// there is kept.
TEST_F(ConhecimentosTransporte, RegistroMudadoEmOutraEstacao) {
    InsereParticipante(
        {.id = 2702, .nome = QStringLiteral("Transp Estacoes"), .documento = "11444777000161"});
    DocumentoCTC d;
    d.data = d.emissao = QDate(2039, 6, 5);
    d.p_id = 2702;
    d.cfop = QStringLiteral("1352");
    d.numero = QStringLiteral("27050");
    d.tipoFrete = TiposFreteCTC().at(0);
    d.modelo = ModelosCTC().first();
    d.total = QStringLiteral("80,00");
    int id = 0;
    CampoCTC campo = CampoCTC::Nenhum;
    ASSERT_TRUE(ConfirmaConhecimento(d, id, campo));

    SegundaEstacao outra;
    outra.Faz([id] {
        Bdfb->ExecSQL(QStringLiteral("update ctc set ctc_cod_mun_org=3304557 where ctc_id=%1").arg(id));
    });
    EXPECT_FALSE(DefineMunicipioConhecimento(id, false, 3550308));
    EXPECT_EQ(ValorTeste(QStringLiteral("select ctc_cod_mun_org from ctc where ctc_id=%1").arg(id)).toInt(),
              3304557);

    outra.Faz([id] { Bdfb->ExecSQL(QStringLiteral("delete from ctc where ctc_id=%1").arg(id)); });
    d.total = QStringLiteral("90,00");
    Roteiro().EsperaMensagem(QStringLiteral("O registro foi apagado em outra estação."));
    EXPECT_THROW(ConfirmaConhecimento(d, id, campo), AbortaSilencioso);
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from ctc where ctc_id=%1").arg(id)).toInt(), 0);
}

// F5: every listed row confirmed again in one transaction. Refused rows stay as they were and are told
// after the commit; a failure on one row leaves every row as it was.
TEST_F(ConhecimentosTransporte, ReconfirmaTodosNumaTransacao) {
    InsereParticipante({.id = 2705, .nome = QStringLiteral("Transp Lote"), .documento = "11444777000161"});
    const auto insere = [](int id, const char* data, int total, const char* natureza, const char* cfop) {
        ExecutaTeste(QStringLiteral("delete from ctc where ctc_id=%1").arg(id));
        ExecutaTeste(QStringLiteral(
                         "insert into ctc(ctc_id,p_id,ctc_modelo,ctc_serie,ctc_numero,ctc_data,ctc_data_emi,"
                         "ctc_vt,ctc_cif_fob,ctc_cfop,ind_nat_frt) values(%1,2705,'08','1',%1,'%2','%2',%3,"
                         "'0','%5','%4')")
                         .arg(id)
                         .arg(QLatin1String(data))
                         .arg(total)
                         .arg(QLatin1String(natureza))
                         .arg(QLatin1String(cfop)));
    };
    const auto prepara = [&insere] {
        insere(2781, "2026-06-01", 100, "2", "1351");
        insere(2782, "2000-01-10", 100, "2", "1352");
        insere(2783, "2026-06-02", 0, "2", "1352");
        insere(2784, "2026-06-03", 200, "0", "2353");
    };
    const auto credito = [](int id) {
        return ValorTeste(QStringLiteral(
                              "select coalesce(trim(cst_pis),'')||'/'||coalesce(trim(nat_bc_cred),'')||'/'||"
                              "coalesce(cast(vl_pis as numeric(15,2)),-1)||'/'||trim(ctc_cfop) from ctc "
                              "where ctc_id=%1")
                              .arg(id))
            .toString();
    };
    const QList<int> ids{2781, 2782, 2783, 2784, 2799};

    // A failed statement on the second row written: the first is not kept either.
    prepara();
    {
        FalhaNaLinha falha(QStringLiteral("CTC"), 2, QStringLiteral("update"));
        Roteiro().EsperaMensagem();
        EXPECT_THROW(ReconfirmaConhecimentos(ids), AbortaSilencioso);
    }
    EXPECT_EQ(credito(2781), QStringLiteral("//-1.00/1351"));
    EXPECT_EQ(credito(2784), QStringLiteral("//-1.00/2353"));

    Roteiro().EsperaMensagem(QStringLiteral("está fechado. Nada foi gravado."));
    Roteiro().EsperaMensagem(QStringLiteral("Valor Total Inválido."));
    EXPECT_EQ(ReconfirmaConhecimentos(ids), 2);
    // The stored CFOP stays when it is of the carrier's state; another becomes the second of that state.
    EXPECT_EQ(credito(2781), QStringLiteral("56/01/1.65/1351"));
    EXPECT_EQ(credito(2784), QStringLiteral("56/07/3.30/1352"));
    EXPECT_EQ(credito(2782), QStringLiteral("//-1.00/1352"));
    EXPECT_EQ(credito(2783), QStringLiteral("//-1.00/1352"));
}

// F5 on the screen records its authorization with the rows it rewrites, in their transaction: a wrong
// password, every listed row refused, or a rewrite failing in the database leave no record and the rows
// as they were.
TEST_F(ConhecimentosTransporte, ReconfirmarNaTelaRegistraAutorizacaoSoComAsLinhasGravadas) {
    InsereParticipante({.id = 2707, .nome = QStringLiteral("Transp F5"), .documento = "11444777000161"});
    const QString operacao = NomeOperacao(OperacaoGuardada::AlterarConhecimentosDeTransporte);
    const auto credito = [] {
        return ValorTeste(
                   "select coalesce(trim(cst_pis),'')||'/'||coalesce(cast(vl_pis as numeric(15,2)),-1) "
                   "from ctc where ctc_id=2785")
            .toString();
    };
    enum class Fim { SenhaErrada, Recusada, Falhou, Feita };
    for (const Fim fim : {Fim::SenhaErrada, Fim::Recusada, Fim::Falhou, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        ExecutaTeste("delete from autorizacao_operacao");
        ExecutaTeste("delete from ctc where ctc_id=2785");
        ExecutaTeste(QStringLiteral("insert into ctc(ctc_id,p_id,ctc_modelo,ctc_serie,ctc_numero,ctc_data,"
                                    "ctc_data_emi,ctc_vt,ctc_cif_fob,ctc_cfop,ind_nat_frt) values(2785,2707,"
                                    "'08','1',2785,'2026-06-01','2026-06-01',%1,'0','1351','2')")
                         .arg(fim == Fim::Recusada ? 0 : 100));
        TfrmCTC form;
        form.edtD->setDate(QDate(2026, 1, 1));
        form.p_id_filtragem = 2707;
        form.FormActivate();
        ASSERT_EQ(form.Linhas(), 1);
        {
            AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
            if (fim == Fim::SenhaErrada) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            if (fim == Fim::Recusada) Roteiro().EsperaMensagem(QStringLiteral("Valor Total Inválido."));
            std::optional<FalhaNaLinha> falha;
            if (fim == Fim::Falhou) {
                falha.emplace(QStringLiteral("CTC"), 1, QStringLiteral("update"));
                Roteiro().EsperaMensagem();
            }
            QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
            QCoreApplication::sendEvent(&form, &f5);
            EXPECT_EQ(administrador.operacoes, QStringList{operacao});
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        const bool feita = fim == Fim::Feita;
        EXPECT_EQ(credito(), feita ? QStringLiteral("56/1.65") : QStringLiteral("/-1.00"));
        EXPECT_EQ(
            ValorTeste("select count(*) from autorizacao_operacao where auo_operacao='" + operacao + "'")
                .toInt(),
            feita ? 1 : 0);
        EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao").toInt(), feita ? 1 : 0);
    }
    ExecutaTeste("delete from ctc where ctc_id=2785");
}

// The screen: rights first, then the fiscal lock of the row; deleting asks with "Sim" focused.
TEST_F(ConhecimentosTransporte, TelaDireitosPeriodoFechadoEApagar) {
    InsereParticipante({.id = 2703, .nome = QStringLiteral("Transp Tela"), .documento = "11444777000161"});
    for (const auto& [id, data] : {std::pair{2791, "2000-01-10"}, {2792, "2039-06-01"}})
        ExecutaTeste(
            QStringLiteral("insert into ctc(ctc_id,p_id,ctc_modelo,ctc_serie,ctc_numero,ctc_data,ctc_vt,"
                           "ctc_cif_fob,ctc_cfop) values(%1,2703,'08','1',%1,'%2',10,'0','1352')")
                .arg(id)
                .arg(QLatin1String(data)));
    TfrmCTC form;
    form.edtD->setDate(QDate(1999, 1, 1));
    form.FormActivate();
    ASSERT_TRUE(form.Seleciona(2791));
    Direitos[0] = u'N';
    Roteiro().EsperaMensagem(MsgSemAcesso);
    form.cmdExcluirClick();
    Direitos[0] = u'S';
    Roteiro().EsperaMensagem(QStringLiteral("está fechado. Nada foi gravado."));
    form.cmdModificarClick();
    EXPECT_FALSE(form.pan->isVisibleTo(&form));
    Roteiro().EsperaMensagem(QStringLiteral("está fechado. Nada foi gravado."));
    form.cmdExcluirClick();

    ASSERT_TRUE(form.Seleciona(2792));
    form.cmdModificarClick();
    EXPECT_TRUE(form.pan->isVisibleTo(&form));
    EXPECT_EQ(form.edtN->text(), u"2792");
    form.cmdCClick();
    Roteiro().RespondeSN(true, QStringLiteral("Tem certeza que deseja apagar"));
    form.cmdExcluirClick();
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().back()), QStringLiteral("Sim"));
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from ctc where ctc_id in (2791,2792)")).toInt(), 1);
    EXPECT_FALSE(form.Seleciona(2792));
}

// "Inserir" answered "Sim" imports the chosen file and shows the row imported last.
TEST_F(ConhecimentosTransporte, TelaInserirImportaEMostraOUltimo) {
    const CTeTeste cte{.emitente = QStringLiteral("55666777000181"), .numero = 27030};
    Grava(Arquivo(QStringLiteral("t-cte.xml")), XmlCTe(cte));
    const auto antigo = TfrmCTC::EscolheArquivoXml();
    TfrmCTC::EscolheArquivoXml() = [this] { return Arquivo(QStringLiteral("t-cte.xml")); };
    TfrmCTC form;
    form.edtD->setDate(QDate(2000, 1, 1));
    form.FormActivate();
    Roteiro().RespondeSN(true, QStringLiteral("Deseja importar o XML do CT-e"));
    form.cmdNovoClick();
    TfrmCTC::EscolheArquivoXml() = antigo;
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().back()), QStringLiteral("Não"));
    const int id = Ctc(QStringLiteral("ctc_id"), Chave(cte)).toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(form.Atual(), id);
    // The CFOP column shows the CFOP's text.
    const int cfop = form.grd->horizontalHeader()->logicalIndex(6);
    EXPECT_EQ(
        form.grd->model()->data(form.grd->model()->index(form.grd->currentIndex().row(), cfop)).toString(),
        TCfopClass::acha_texto_cfop(1353));
    EXPECT_FALSE(form.pan->isVisible());
}

// The freight credit follows the company's regime as the book declares it: 1,65 and 7,6 outside the
// cumulative regime, none inside it (CST 70), on the screen and in the credit alike (a cumulative company
// took 0,65 and 3 as a credit, and both were fixed at 1,65 and 7,60 before).
TEST_F(ConhecimentosTransporte, CreditoDoFretePeloRegimeDaEmpresa) {
    const struct {
        bool cumulativo;
        const char *aliqPis, *aliqCofins, *cst; // as the screen shows the rates
        double taxaPis, taxaCofins, pis, cofins;
    } casos[] = {{false, "1,65", "7,60", "56", 1.65, 7.6, 16.5, 76}, {true, "0", "0", "70", 0, 0, 0, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cumulativo ? "cumulativo" : "nao cumulativo");
        const RegimeContribuicoesTeste regime(c.cumulativo);
        const CreditoCTC r =
            CreditoDaOperacao(OperacoesCTC().at(1), Moeda(1000), Moeda(120), QDate(2023, 4, 30),
                              RegrasCreditoCTCDaEmpresa(CNPJEmpresa, QDate(2023, 4, 30)));
        EXPECT_EQ(r.cstPis, QString::fromLatin1(c.cst));
        EXPECT_EQ(r.aliqPis, Moeda::DeDouble(c.taxaPis));
        EXPECT_EQ(r.aliqCofins, Moeda::DeDouble(c.taxaCofins));
        EXPECT_EQ(r.vPis, Moeda::DeDouble(c.pis));
        EXPECT_EQ(r.vCofins, Moeda::DeDouble(c.cofins));

        TfrmCTC form;
        EXPECT_EQ(form.edtAPis->text(), QString::fromLatin1(c.aliqPis));
        EXPECT_EQ(form.edtACof->text(), QString::fromLatin1(c.aliqCofins));
        form.cboD->setDate(QDate(2023, 4, 30));
        form.edtV->setText(QStringLiteral("1.000,00"));
        form.radT->setCurrentIndex(1);
        form.radTClick();
        EXPECT_EQ(form.edtAPis->text(), QString::fromLatin1(c.aliqPis));
        EXPECT_EQ(form.edtACof->text(), QString::fromLatin1(c.aliqCofins));
        EXPECT_EQ(form.edtVpis->text(), FormataValorVirgula(Moeda::DeDouble(c.pis)));
        EXPECT_EQ(form.edtVcof->text(), FormataValorVirgula(Moeda::DeDouble(c.cofins)));
    }
}

// The rates are the CT-e's date's, not the day it is typed: a CT-e of 31/12/2026 typed on 04/01/2027 takes
// the credit the contributions still had (it showed none, the rates of the day the form opened).
TEST_F(ConhecimentosTransporte, CreditoDoFretePelaDataDoConhecimento) {
    const RelogioFixo relogio(QDateTime(QDate(2027, 1, 4), QTime(12, 0), Qt::UTC), UFEmpresa);
    {
        TfrmCTC form;
        EXPECT_EQ(form.edtAPis->text(), QStringLiteral("0"));
        form.edtV->setText(QStringLiteral("1.000,00"));
        form.radT->setCurrentIndex(1);
        form.cboD->setDate(QDate(2026, 12, 31));
        EXPECT_EQ(form.edtAPis->text(), QStringLiteral("1,65"));
        EXPECT_EQ(form.edtACof->text(), QStringLiteral("7,60"));
        EXPECT_EQ(form.edtVpis->text(), FormataValorVirgula(Moeda::DeDouble(16.5)));
        EXPECT_EQ(form.edtVcof->text(), FormataValorVirgula(Moeda(76)));
        form.cboD->setDate(QDate(2027, 1, 2));
        EXPECT_EQ(form.edtAPis->text(), QStringLiteral("0"));
        EXPECT_EQ(form.edtVcof->text(), FormataValorVirgula(Moeda()));
    }
}

} // namespace

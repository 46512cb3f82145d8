// An export's place of exit from the country, asked at the confirmation and sent as typed; a note whose XML
// the schema refuses, and one in a series the law keeps for others, refused before a number is spent.
#include "core/documento_xml.h"
#include "core/documentos.h"
#include "core/transacao_banco.h"
#include "fiscaldocs/utilnfe.h"
#include "notes/declaracao_exportacao.h"
#include "notes/numeros_nota.h"
#include "notes/saida_pais_nota.h"
#include "tests/notes/ciclo_nota_apoio.h"

#include <functional>

namespace {

class ExportacaoNota : public CicloNota {
protected:
    // The cycle's quote made an export of goods bought for resale (CFOP 7102) to a buyer in the United
    // States, its registry's country `pais` (BACEN code; empty: none kept).
    static void OrcamentoExportacao(int id, const QString& pais = QStringLiteral("2496")) {
        Orcamento(id);
        ExecutaTeste("update CLIENTE set P_PAIS='ESTADOS UNIDOS' where P_ID=8095");
        AlteraNota(id, QStringLiteral("not_uf='EX',fis_cfop=7102"));
        ExecutaTeste(QStringLiteral("update NOTAS_DEST set DEST_CNPJ_CPF=null,DEST_IE=null,DEST_XMUN='MIAMI',"
                                    "DEST_CEP=null,DEST_CPAIS=%1 where NOT_ID=%2")
                         .arg(pais.isEmpty() ? QStringLiteral("null") : Aspas(pais))
                         .arg(id));
        ExecutaTeste(QStringLiteral("update ITEMNS set CST_ID='041',ITN_BC_ICMS=0,ITN_VICMS=0,ITN_ICMS=0 "
                                    "where NOT_ID=%1")
                         .arg(id));
        AlteraNota(id, QStringLiteral("not_bc_icms=0,not_v_icms=0"));
    }
    // The answers to the three questions of an export's exit.
    static void RespondeSaida(const QString& uf, const QString& local, const QString& despacho) {
        Roteiro().Responde(TipoDialogo::EscolheUF, {.confirmado = true, .texto = uf});
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, local, QStringLiteral("local de embarque"));
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, despacho, QStringLiteral("local de despacho"));
    }
    static qint64 Ultimo(int serie = 1) { return UltimoNumeroNota(55, serie); }
};

} // namespace

// MOC NF-e 4.00, group ZA: UFSaidaPais (ZA02) and xLocExporta (ZA03) are the state and the place where the
// goods leave the country, xLocDespacho (ZA04) the place of dispatch, each as the user typed it; the
// recipient abroad keeps cMun 9999999 and UF "EX" (E10, E12). The authorised XML passes the schema.
TEST_F(ExportacaoNota, LocalDeSaidaDigitadoVaiNoXmlAutorizado) {
    const struct {
        int id;
        const char *uf, *local, *despacho;
    } casos[] = {
        {7996, "SP", "PORTO DE SANTOS", "AEROPORTO DE VIRACOPOS"},
        {7997, "BA", "PORTO DE SALVADOR", ""},
    };
    for (const auto& c : casos) {
        TfrmNotaS f;
        f.chbAbrirDanfe->setChecked(false);
        OrcamentoExportacao(c.id);
        FechaEditor(c.id);
        const qint64 antes = Ultimo();
        RespondeSaida(QLatin1String(c.uf), QLatin1String(c.local), QLatin1String(c.despacho));
        sefaz().Responde("NFeAutorizacao4", RespostaSefaz::Sincrono(100, "Autorizado o uso da NF-e"));
        Roteiro().RespondeSN(true, PerguntaTransmissao);
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        f.ConfirmaNota(c.id, false);
        ASSERT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(Campo(c.id, "not_status_xml"), "3") << c.id;
        EXPECT_EQ(Numero(QStringLiteral("select not_num from notas where not_id=%1").arg(c.id)),
                  double(antes + 1));
        const ElementoXML xml = LeDocumentoXML(XmlAutorizadoValido(c.id));
        EXPECT_EQ(ValorXMLGrupo(&xml, u"exporta", u"UFSaidaPais"), QLatin1String(c.uf));
        EXPECT_EQ(ValorXMLGrupo(&xml, u"exporta", u"xLocExporta"), QLatin1String(c.local));
        EXPECT_EQ(ValorXMLGrupo(&xml, u"exporta", u"xLocDespacho"), QLatin1String(c.despacho));
        EXPECT_EQ(ValorXMLGrupo(&xml, u"enderDest", u"cMun"), QStringLiteral("9999999"));
        EXPECT_EQ(ValorXMLGrupo(&xml, u"enderDest", u"UF"), QStringLiteral("EX"));
        EXPECT_EQ(Campo(c.id, "not_uf_saida_pais"), QLatin1String(c.uf));
    }
}

// An export confirmed before its exit from the country was asked at the confirmation (none kept) is not sent
// with an empty group ZA: its send asks the three once, keeps them and sends them (MOC 4.00 ZA02-ZA04); a
// user who gives up sends nothing.
TEST_F(ExportacaoNota, ConfirmadaSemLocalDeSaidaPerguntaAoTransmitir) {
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    OrcamentoExportacao(7998);
    FechaEditor(7998);
    RespondeSaida(QStringLiteral("SP"), QStringLiteral("PORTO DE SANTOS"), QString());
    Roteiro().RespondeSN(false, PerguntaTransmissao);
    f.ConfirmaNota(7998, false);
    ASSERT_EQ(Campo(7998, "not_status_xml"), "1") << Roteiro().Mensagens().join(" | ").toStdString();
    ExecutaTeste("update NOTAS set NOT_UF_SAIDA_PAIS=null,NOT_LOC_EXPORTA=null,NOT_LOC_DESPACHO=null where "
                 "NOT_ID=7998");
    ASSERT_TRUE(f.Reposiciona(7998));

    Roteiro().Responde(TipoDialogo::EscolheUF, {.confirmado = false});
    f.TransmiteNota(7998);
    EXPECT_EQ(sefaz().Mensagens("NFeAutorizacao4").size(), 0u);
    EXPECT_EQ(Campo(7998, "not_status_xml"), "1");

    RespondeSaida(QStringLiteral("PR"), QStringLiteral("PORTO DE PARANAGUA"), QStringLiteral("CURITIBA"));
    sefaz().Responde("NFeAutorizacao4", RespostaSefaz::Sincrono(100, "Autorizado o uso da NF-e"));
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    f.TransmiteNota(7998);
    ASSERT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(Campo(7998, "not_status_xml"), "3");
    const ElementoXML xml = LeDocumentoXML(XmlAutorizadoValido(7998));
    EXPECT_EQ(ValorXMLGrupo(&xml, u"exporta", u"UFSaidaPais"), QStringLiteral("PR"));
    EXPECT_EQ(ValorXMLGrupo(&xml, u"exporta", u"xLocExporta"), QStringLiteral("PORTO DE PARANAGUA"));
    EXPECT_EQ(ValorXMLGrupo(&xml, u"exporta", u"xLocDespacho"), QStringLiteral("CURITIBA"));
    EXPECT_EQ(Campo(7998, "not_loc_exporta"), "PORTO DE PARANAGUA");
}

// What the user types for the exit is checked before anything is kept (MOC 4.00 ZA02: a state of Brazil,
// never "EX"; ZA03 and ZA04: 1 to 60 characters of the schema's text, ZA04 optional).
TEST(SaidaDoPais, ValoresRecusadosEmPalavras) {
    const QString sessenta(60, u'A');
    const struct {
        const char* caso;
        SaidaDoPais s;
        const char* falha; // empty: accepted
    } casos[] = {
        {"porto e aeroporto", {"SP", "PORTO DE SANTOS", "VIRACOPOS"}, ""},
        {"sem despacho", {"RS", "URUGUAIANA", ""}, ""},
        {"60 caracteres", {"PR", sessenta, sessenta}, ""},
        {"exterior não é estado", {"EX", "PORTO", ""}, "Escolha o estado do Brasil"},
        {"sigla inexistente", {"XX", "PORTO", ""}, "Escolha o estado do Brasil"},
        {"sem estado", {"", "PORTO", ""}, "Escolha o estado do Brasil"},
        {"sem local", {"SP", "", ""}, "Informe o local de embarque ou de transposição de fronteira"},
        {"local de 61", {"SP", sessenta + u'A', ""}, "tem 61 caracteres; o máximo é 60"},
        {"despacho de 61", {"SP", "PORTO", sessenta + u'A'}, "O local de despacho tem 61 caracteres"},
        {"fora do Latin-1", {"SP", QStringLiteral("PORTO €"), ""}, "que a NF-e não aceita"},
    };
    for (const auto& c : casos) {
        const QString falha = FalhaSaidaDoPais(c.s);
        if (!*c.falha)
            EXPECT_TRUE(falha.isEmpty()) << c.caso << ": " << falha.toStdString();
        else
            EXPECT_TRUE(falha.contains(QString::fromUtf8(c.falha))) << c.caso << ": " << falha.toStdString();
    }
}

// A note whose XML the schema refuses is told in Portuguese, naming the field by its MOC caption and where to
// fill it, and the number it would have taken is still the next one: given, once the field is filled, to that
// very note. A foreign buyer without the country's code (E14 cPais) and a company without its state
// registration (C17 IE).
TEST_F(ExportacaoNota, RecusaDoSchemaEmPalavrasNaoGastaONumero) {
    const struct {
        int id;
        const char* pais;
        const char* ieEmpresa;
        const char* mensagem;
    } casos[] = {
        {7993, "", "123456789",
         "- Código do país do destinatário (cPais): vazio. Onde preencher: no Cadastro de Clientes / "
         "Fornecedores, na ficha do destinatário da nota."},
        {7994, "2496", "",
         "- Inscrição Estadual do emitente (IE): vazio. Onde preencher: no Cadastro da Empresa."},
    };
    for (const auto& c : casos) {
        TfrmNotaS f;
        f.chbAbrirDanfe->setChecked(false);
        OrcamentoExportacao(c.id, QLatin1String(c.pais));
        ExecutaTeste(QStringLiteral("update CONFIG set PRO_IE=%1").arg(Aspas(QLatin1String(c.ieEmpresa))));
        FechaEditor(c.id);
        const qint64 antes = Ultimo();
        RespondeSaida(QStringLiteral("SP"), QStringLiteral("PORTO DE SANTOS"), {});
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        f.ConfirmaNota(c.id, false);
        ASSERT_FALSE(Roteiro().Pendentes()) << c.id;
        const QString dito = Roteiro().Mensagens().join(" | ");
        EXPECT_TRUE(dito.contains(QStringLiteral("nenhum número foi usado"))) << dito.toStdString();
        EXPECT_FALSE(dito.contains(QLatin1String("Element"))) << dito.toStdString();
        EXPECT_EQ(Campo(c.id, "not_situacao"), "O") << c.id;
        EXPECT_TRUE(Nulo(QStringLiteral("select not_num from notas where not_id=%1").arg(c.id))) << c.id;
        EXPECT_EQ(Ultimo(), antes) << c.id;

        // filled where the message said, the same note takes the number the refusal left
        ExecutaTeste("update CONFIG set PRO_IE='123456789'");
        ExecutaTeste(QStringLiteral("update NOTAS_DEST set DEST_CPAIS='2496' where NOT_ID=%1").arg(c.id));
        Roteiro().Limpa();
        RespondeSaida(QStringLiteral("SP"), QStringLiteral("PORTO DE SANTOS"), {});
        Roteiro().RespondeSN(false, PerguntaTransmissao);
        f.ConfirmaNota(c.id, false);
        ASSERT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(Numero(QStringLiteral("select not_num from notas where not_id=%1").arg(c.id)),
                  double(antes + 1))
            << c.id;
    }
}

// NT 2018.001: an issuer with a CNPJ numbers its notes in series 0 to 889; 890 to 899 are the authority's
// and 900 to 999 contingencies'. Such a note, an export here, is refused before anything is asked (the place
// of exit), numbered or written.
TEST_F(ExportacaoNota, SerieReservadaRecusadaAntesDaNumeracao) {
    for (const int id : {7991, 7992}) {
        const int serie = id == 7991 ? 890 : 900;
        TfrmNotaS f;
        OrcamentoExportacao(id);
        FechaEditor(id);
        AlteraNota(id, QStringLiteral("not_serie=%1").arg(serie));
        Roteiro().EsperaMensagem(QStringLiteral("A série %1 não é de um emitente com CNPJ").arg(serie));
        f.ConfirmaNota(id, false);
        EXPECT_FALSE(Roteiro().Pendentes()) << serie;
        EXPECT_EQ(Campo(id, "not_situacao"), "O") << serie;
        EXPECT_TRUE(Nulo(QStringLiteral("select not_num from notas where not_id=%1").arg(id))) << serie;
        EXPECT_EQ(Ultimo(serie), 0) << serie;
        EXPECT_TRUE(Nulo(QStringLiteral("select not_uf_saida_pais from notas where not_id=%1").arg(id)));
        EXPECT_EQ(Saldo(1, "CIC1"), Moeda(10)) << serie;
    }
}

namespace {

// The answers to the declaration's questions: a DU-E with a bill of lading, cleared on `averbacao`.
void RespondeDeclaracao(const QString& numero, QDate averbacao) {
    Roteiro().Responde(TipoDialogo::EscolheOpcao, {.confirmado = true, .opcao = 3},
                       QStringLiteral("tipo da declaração"));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, numero, QStringLiteral("número da declaração"));
    const auto data = [](const char* pergunta, QDate d) {
        Roteiro().Responde(TipoDialogo::PedeData, {.confirmado = true, .data1 = QDateTime(d, QTime())},
                           QString::fromUtf8(pergunta));
    };
    data("data da declaração", averbacao.addDays(-5));
    Roteiro().Responde(TipoDialogo::EscolheOpcao, {.confirmado = true, .opcao = 9},
                       QStringLiteral("tipo do conhecimento"));
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("MSCU1234567"),
                            QStringLiteral("número do conhecimento"));
    data("data do conhecimento", averbacao.addDays(-2));
    data("data da averbação", averbacao);
}

} // namespace

// The declaration of a confirmed export is typed from the note screen's menu and kept with the note (its
// kind, number, date, bill of lading and clearance; Guia Prático EFD ICMS/IPI, 1100); typed again, what is
// kept is offered. A DU-E number out of its form is told and nothing is kept; a quote has no declaration.
// Two workstations typing it over one another: the second one's write, made on what it read, is refused.
TEST_F(ExportacaoNota, DeclaracaoDigitadaNaNotaConfirmada) {
    TfrmNotaS f;
    f.chbAbrirDanfe->setChecked(false);
    OrcamentoExportacao(7990);
    FechaEditor(7990);
    Roteiro().EsperaMensagem(QStringLiteral("Escolha uma nota de exportação confirmada"));
    EXPECT_FALSE(PedeDeclaracaoExportacao(7990));
    RespondeSaida(QStringLiteral("SP"), QStringLiteral("PORTO DE SANTOS"), QString());
    Roteiro().RespondeSN(false, PerguntaTransmissao);
    f.ConfirmaNota(7990, false);
    ASSERT_EQ(Campo(7990, "not_situacao"), "N") << Roteiro().Mensagens().join(" | ").toStdString();
    const QDate emissao = QDate::fromString(Campo(7990, "cast(not_dh as date)"), Qt::ISODate);

    RespondeDeclaracao(QStringLiteral("24BR000001234"), emissao.addDays(10));
    Roteiro().EsperaMensagem(QStringLiteral("O número da DU-E tem 14 caracteres"));
    EXPECT_FALSE(PedeDeclaracaoExportacao(7990));
    EXPECT_FALSE(LeDeclaracaoExportacao(7990).has_value());

    RespondeDeclaracao(QStringLiteral("24br-0000012345"), emissao.addDays(10));
    Roteiro().EsperaMensagem(QStringLiteral("Declaração de exportação gravada."));
    ASSERT_TRUE(PedeDeclaracaoExportacao(7990)) << Roteiro().Mensagens().join(" | ").toStdString();
    const auto lida = LeDeclaracaoExportacao(7990);
    ASSERT_TRUE(lida.has_value());
    EXPECT_EQ(lida->tipo, QStringLiteral("2"));
    EXPECT_EQ(lida->numero, QStringLiteral("24BR0000012345"));
    EXPECT_EQ(lida->tipoConhecimento, QStringLiteral("10"));
    EXPECT_EQ(lida->conhecimento, QStringLiteral("MSCU1234567"));
    EXPECT_EQ(lida->averbacao, emissao.addDays(10));
    EXPECT_TRUE(lida->numeroRe.isEmpty());

    // another workstation changes the clearance after this one read the declaration
    TransacaoBanco::AntesDaProxima([&] {
        ExecutaTeste(QStringLiteral("update NOTAS_EXPORTACAO set NEX_DATA_AVERBACAO='%1' where NOT_ID=7990")
                         .arg(emissao.addDays(12).toString(Qt::ISODate)));
    });
    RespondeDeclaracao(QStringLiteral("24BR0000012345"), emissao.addDays(11));
    Roteiro().EsperaMensagem(QStringLiteral("alterada em outra estação"));
    EXPECT_FALSE(PedeDeclaracaoExportacao(7990));
    EXPECT_EQ(LeDeclaracaoExportacao(7990)->averbacao, emissao.addDays(12));
    ExecutaTeste("delete from NOTAS_EXPORTACAO where NOT_ID=7990");
}

// What is typed is checked before anything is kept (Guia Prático EFD ICMS/IPI 3.1, 1100: IND_DOC 0, 1 or 2;
// NRO_DE up to 14 characters; NRO_RE and DT_RE for a DE only; CHC_EMB up to 18; TP_CHC of its table; the
// clearance, DT_AVB, ends the export begun by the declaration and the note).
TEST(DeclaracaoExportacao, ValoresRecusadosEmPalavras) {
    const QDate emissao(2024, 6, 10);
    const DeclaracaoExportacao boa{.tipo = QStringLiteral("2"),
                                   .numero = QStringLiteral("24BR0000012345"),
                                   .data = QDate(2024, 6, 11),
                                   .conhecimento = QStringLiteral("MSCU1234567"),
                                   .dataConhecimento = QDate(2024, 6, 14),
                                   .tipoConhecimento = QStringLiteral("10"),
                                   .averbacao = QDate(2024, 6, 15)};
    const struct {
        const char* caso;
        std::function<void(DeclaracaoExportacao&)> muda;
        const char* falha; // empty: accepted
    } casos[] = {
        {"DU-E com conhecimento marítimo", [](DeclaracaoExportacao&) {}, ""},
        {"DE com seu RE",
         [](DeclaracaoExportacao& d) {
             d.tipo = QStringLiteral("0");
             d.numero = QStringLiteral("2140012345");
             d.numeroRe = QStringLiteral("240012345001");
             d.dataRe = QDate(2024, 6, 11);
         },
         ""},
        {"DE sem RE", [](DeclaracaoExportacao& d) { d.tipo = QStringLiteral("0"); },
         "registro de exportação (RE)"},
        {"tipo fora da tabela", [](DeclaracaoExportacao& d) { d.tipo = QStringLiteral("3"); },
         "DE, DSE ou DU-E"},
        {"DU-E sem BR", [](DeclaracaoExportacao& d) { d.numero = QStringLiteral("24XX0000012345"); },
         "O número da DU-E tem 14 caracteres"},
        {"DSE de 15",
         [](DeclaracaoExportacao& d) {
             d.tipo = QStringLiteral("1");
             d.numero = QStringLiteral("123456789012345");
         },
         "de 1 a 14 caracteres"},
        {"conhecimento de 19", [](DeclaracaoExportacao& d) { d.conhecimento = QString(19, u'1'); },
         "conhecimento de embarque, de 1 a 18"},
        {"conhecimento com DEL",
         [](DeclaracaoExportacao& d) {
             d.conhecimento = QStringLiteral("MSCU\x7F"
                                             "1");
         },
         "caractere que o arquivo não"},
        {"conhecimento com barra", [](DeclaracaoExportacao& d) { d.conhecimento = QStringLiteral("MSCU|1"); },
         "caractere que o arquivo não"},
        {"conhecimento com controle C1",
         [](DeclaracaoExportacao& d) { d.conhecimento = QStringLiteral("MSCU\u0085"); },
         "caractere que o arquivo não"},
        {"tipo 05 não existe", [](DeclaracaoExportacao& d) { d.tipoConhecimento = QStringLiteral("05"); },
         "tipo do conhecimento"},
        {"averbação antes da nota", [](DeclaracaoExportacao& d) { d.averbacao = QDate(2024, 6, 9); },
         "não pode ser anterior"},
        {"sem averbação", [](DeclaracaoExportacao& d) { d.averbacao = QDate(); }, "data da averbação"},
    };
    for (const auto& c : casos) {
        DeclaracaoExportacao d = boa;
        c.muda(d);
        const QString falha = FalhaDeclaracaoExportacao(d, emissao);
        if (!*c.falha)
            EXPECT_TRUE(falha.isEmpty()) << c.caso << ": " << falha.toStdString();
        else
            EXPECT_TRUE(falha.contains(QString::fromUtf8(c.falha))) << c.caso << ": " << falha.toStdString();
    }
    // Siscomex's country is the Central Bank's code without its check digit
    EXPECT_EQ(PaisSiscomex(QStringLiteral("2496")), QStringLiteral("249"));
    EXPECT_EQ(PaisSiscomex(QStringLiteral("639")), QStringLiteral("063"));
}

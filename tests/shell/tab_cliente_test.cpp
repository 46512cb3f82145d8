// The person writer on the real schema: cleaning, derived columns, insert or update of what changed.
#include "core/aborta.h"
#include "core/conexao.h"
#include "core/dialogos.h"
#include "core/reivindica_registro.h"
#include "core/tab_cliente.h"
#include "platform/caminhos.h"
#include "tests/shell/escritores_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

constexpr int CodigoSalvador = 2927408;
constexpr int CodigoSaoPaulo = 3550308;
constexpr int CodigoBrasil = 1058;
constexpr int CodigoArgentina = 639;

const char* const CPFValido = "529.982.247-25";
const char* const CNPJValido = "11.222.333/0001-81";

// The arguments of Insert_Update, with those a test doesn't care about filled in.
struct Cadastro {
    int id = 8101;
    QString nome = QStringLiteral("Fulano de Tal");
    QString apelido, documento, ie, endereco, nro, complemento, bairro;
    QString cidade = QStringLiteral("Salvador");
    QString uf = QStringLiteral("BA");
    QString cep = QStringLiteral("40000000");
    QString pais, tel, fax, cel, contato, email, im;
    QChar transportadora = u'N';
    QString cliFor = QStringLiteral("C");
    QChar vendedor = u'N';
    int idVend = ValorNulo;
    double comissao = 0, limite = 0;
    int prazo = 0;
    QChar distribuidor = u'S';
    QDateTime dtCad = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    QDateTime dtAber;
    QChar ativo = u'S';
};

void Grava(const Cadastro& c) {
    TTab_CLIENTE::Insert_Update(c.id, c.nome, c.apelido, c.documento, c.ie, c.endereco, c.nro, c.complemento,
                                c.bairro, c.cidade, c.uf, c.cep, c.pais, c.tel, c.fax, c.cel, c.contato,
                                c.email, c.im, c.transportadora, c.cliFor, c.vendedor, c.idVend, c.comissao,
                                c.limite, c.prazo, c.distribuidor, c.dtCad, c.dtAber, c.ativo);
}

QString Campo(int id, const char* coluna) {
    return Coluna(QStringLiteral("select ") + coluna + QStringLiteral(" from CLIENTE where P_ID=") +
                  QString::number(id));
}

int Versao(int id) {
    return Inteiro(QStringLiteral("select VERSAO_REGISTRO from CLIENTE where P_ID=") + QString::number(id));
}

// A fresh start for the keys of these tests, and the reference rows the writer looks names up in.
void Prepara() {
    BancoEscritores();
    ExecutaTodos({
        "delete from CLIENTE where P_ID between 8100 and 8199",
        "update or insert into TA_CIDADE(CODIGO,UF,NOME)values(2927408,'BA','SALVADOR')matching(CODIGO)",
        "update or insert into TA_CIDADE(CODIGO,UF,NOME)values(3550308,'SP','SAO PAULO')matching(CODIGO)",
        "update or insert into TA_PAIS(CODIGO,NOME)values(1058,'BRASIL')matching(CODIGO)",
        "update or insert into TA_PAIS(CODIGO,NOME)values(639,'ARGENTINA')matching(CODIGO)",
    });
    Roteiro().Limpa();
}

} // namespace

TEST(TTabCliente, NovaPessoaTemEstadoCidadeCepEPaisLimpos) {
    Prepara();
    struct Caso {
        const char* descricao;
        const char* uf;
        const char* cidade;
        const char* cep;
        const char* ufGravada;
        const char* cidadeGravada;
        const char* cepGravado;
        int codigoCidade; // ValorNulo: NULL
    };
    const Caso casos[] = {
        {"minúsculas, branco no fim, CEP curto", "ba", "Salvador ", "4000", "BA", "SALVADOR", "40000-000",
         CodigoSalvador},
        {"acentos e apóstrofo fora do nome", "sp", "São' Paulo", "01310-100", "SP", "SAO PAULO", "01310-100",
         CodigoSaoPaulo},
        {"estado desconhecido vira o da empresa", "XX", "São Paulo", "013101009999", "SP", "SAO PAULO",
         "01310-100", CodigoSaoPaulo},
        {"cidade que não existe fica sem código", "BA", "Atlântida", "", "BA", "ATLANTIDA", "00000-000",
         ValorNulo},
    };
    int id = 8100;
    for (const Caso& caso : casos) {
        Cadastro c;
        c.id = ++id;
        c.uf = QString::fromUtf8(caso.uf);
        c.cidade = QString::fromUtf8(caso.cidade);
        c.cep = QString::fromUtf8(caso.cep);
        c.pais = QStringLiteral("Argentina");
        Grava(c);
        EXPECT_EQ(Campo(id, "P_UF"), caso.ufGravada) << caso.descricao;
        EXPECT_EQ(Campo(id, "P_CIDADE"), caso.cidadeGravada) << caso.descricao;
        EXPECT_EQ(Campo(id, "P_CEP"), caso.cepGravado) << caso.descricao;
        if (caso.codigoCidade == ValorNulo)
            EXPECT_TRUE(
                Nula(QStringLiteral("select P_COD_CIDADE from CLIENTE where P_ID=") + QString::number(id)))
                << caso.descricao;
        else
            EXPECT_EQ(Campo(id, "P_COD_CIDADE").toInt(), caso.codigoCidade) << caso.descricao;
        // A Brazilian person is always in Brazil, whatever was typed.
        EXPECT_EQ(Campo(id, "P_PAIS"), "BRASIL") << caso.descricao;
        EXPECT_EQ(Campo(id, "P_COD_PAIS").toInt(), CodigoBrasil) << caso.descricao;
    }
}

TEST(TTabCliente, DocumentoDecideTipoDePessoaEInscricao) {
    Prepara();
    struct Caso {
        const char* descricao;
        const char* uf;
        const char* documento;
        const char* ie;
        const char* documentoGravado;
        const char* pfpj;
        const char* ieGravada;
        const char* distribuidor;
    };
    const Caso casos[] = {
        {"CPF inválido fica vazio, a inscrição fica", "SP", "123.456.789-00", "371405265712", "", "F",
         "371405265712", "N"},
        {"produtor rural com CPF guarda a inscrição", "SP", CPFValido, "371.405.265.712", "52998224725", "F",
         "371405265712", "N"},
        {"CPF sem inscrição é isento", "SP", CPFValido, "", "52998224725", "F", "ISENTO", "N"},
        {"CNPJ com inscrição válida, normalizada", "SP", CNPJValido, "371.405.265.712", "11222333000181", "J",
         "371405265712", "S"},
        {"CNPJ sem inscrição", "BA", CNPJValido, "", "11222333000181", "J", "ISENTO", "S"},
        {"estrangeiro não tem documento", "ex", CNPJValido, "371405265712", "", "E", "ISENTO", "N"},
        // a company registered since July 2026, its mask and lower case typed: a company, letters kept
        {"CNPJ alfanumérico é pessoa jurídica", "BA", "12.abc.345/01de-35", "", "12ABC34501DE35", "J",
         "ISENTO", "S"},
        {"CNPJ alfanumérico com dígito errado fica vazio", "BA", "12ABC34501DE36", "", "", "F", "ISENTO",
         "N"},
    };
    int id = 8100;
    for (const Caso& caso : casos) {
        Cadastro c;
        c.id = ++id;
        c.uf = QString::fromUtf8(caso.uf);
        c.documento = QString::fromUtf8(caso.documento);
        c.ie = QString::fromUtf8(caso.ie);
        Grava(c);
        EXPECT_EQ(Campo(id, "P_CPF_CNPJ"), caso.documentoGravado) << caso.descricao;
        EXPECT_EQ(Campo(id, "P_PFPJ"), caso.pfpj) << caso.descricao;
        EXPECT_EQ(Campo(id, "P_IE"), caso.ieGravada) << caso.descricao;
        EXPECT_EQ(Campo(id, "CLI_DISTRIBUIDOR"), caso.distribuidor) << caso.descricao;
    }
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

// A registration the check rejects is refused in words and nothing is written: never stored as ISENTO.
TEST(TTabCliente, InscricaoRecusadaNaoGrava) {
    Prepara();
    const struct {
        const char* documento;
        const char* ie;
        const char* mensagem;
    } casos[] = {
        {CNPJValido, "123", "Inscrição Estadual 123 inválida para SP"},
        {CPFValido, "371405265713", "Inscrição Estadual 371405265713 inválida para SP"},
        // longer than the column: cut, then refused, never a database error
        {CNPJValido, "37140526571237140526", "Inscrição Estadual 37140526571237 inválida para SP"},
    };
    for (const auto& caso : casos) {
        Cadastro c;
        c.id = 8190;
        c.uf = QStringLiteral("SP");
        c.documento = QString::fromUtf8(caso.documento);
        c.ie = QString::fromUtf8(caso.ie);
        Roteiro().EsperaMensagem(QString::fromUtf8(caso.mensagem));
        EXPECT_THROW(Grava(c), AbortaSilencioso) << caso.ie;
        EXPECT_FALSE(Roteiro().Pendentes()) << caso.ie;
        EXPECT_EQ(Inteiro("select count(*) from CLIENTE where P_ID=8190"), 0) << caso.ie;
    }
}

TEST(TTabCliente, EstrangeiroTemCidade9999999EPaisInformado) {
    Prepara();
    Cadastro c;
    c.uf = QStringLiteral("EX");
    c.cidade = QStringLiteral("Buenos Aires");
    c.pais = QStringLiteral("Argentína");
    Grava(c);
    EXPECT_EQ(Campo(c.id, "P_UF"), "EX");
    EXPECT_EQ(Campo(c.id, "P_COD_CIDADE").toInt(), 9999999);
    EXPECT_EQ(Campo(c.id, "P_CIDADE"), "BUENOS AIRES");
    EXPECT_EQ(Campo(c.id, "P_PAIS"), "ARGENTINA");
    EXPECT_EQ(Campo(c.id, "P_COD_PAIS").toInt(), CodigoArgentina);
    EXPECT_EQ(Campo(c.id, "P_PFPJ"), "E");
}

TEST(TTabCliente, TelefoneSeparadoEmDDDENumero) {
    Prepara();
    struct Caso {
        const char* digitado;
        const char* ddd;
        const char* numero;
    };
    const Caso casos[] = {
        {"(011) 3333-4444", "11", "33334444"}, // the zero before the area code disappears
        {"71 98765-4321", "71", "987654321"},
        {"3333-4444", "", "33334444"},
        {"98765-4321", "", "987654321"},
        {"333-4444", "", ""}, // too short to dial
        {"", "", ""},
    };
    int id = 8100;
    for (const Caso& caso : casos) {
        Cadastro c;
        c.id = ++id;
        c.tel = c.fax = c.cel = QString::fromUtf8(caso.digitado);
        Grava(c);
        for (const auto& [ddd, numero] :
             {std::pair{"P_TEL_DDD", "P_TEL_NUM"}, std::pair{"P_FAX_DDD", "P_FAX_NUM"},
              std::pair{"P_CEL_DDD", "P_CEL_NUM"}}) {
            EXPECT_EQ(Campo(id, ddd), caso.ddd) << caso.digitado << " " << ddd;
            EXPECT_EQ(Campo(id, numero), caso.numero) << caso.digitado << " " << numero;
        }
    }
}

TEST(TTabCliente, NovaPessoaAtivaComIndicadoresNormalizados) {
    Prepara();
    Cadastro c;
    c.ativo = u'N';
    c.transportadora = u's';
    c.vendedor = u'S';
    c.cliFor = QStringLiteral("FC");
    c.nome = QStringLiteral("José d'Ávila");
    c.email = QStringLiteral("Jose@Exemplo.com.br");
    Grava(c);
    EXPECT_EQ(Campo(c.id, "P_ATIVO"), "S");
    EXPECT_EQ(Campo(c.id, "P_TRANSPORTADORA"), "N");
    EXPECT_EQ(Campo(c.id, "P_VENDEDOR"), "S");
    EXPECT_EQ(Campo(c.id, "P_CLI_FOR"), "C");
    EXPECT_EQ(Campo(c.id, "P_NOME"), "JOSE D AVILA");
    EXPECT_EQ(Campo(c.id, "P_EMAIL"), "Jose@Exemplo.com.br");
    EXPECT_TRUE(Nula(QStringLiteral("select P_ID_VEND from CLIENTE where P_ID=8101")));
    EXPECT_EQ(Campo(c.id, "USU_ID_C").toInt(), UsuarioEscritores);
    EXPECT_EQ(Campo(c.id, "USU_ID_A").toInt(), UsuarioEscritores);
    EXPECT_EQ(Campo(c.id, "P_DT_CAD"), "2024-03-05T00:00:00.000");
    EXPECT_EQ(Versao(c.id), 1);

    for (const char* cliFor : {"F", "CF", "c", ""}) {
        c.cliFor = QString::fromUtf8(cliFor);
        Grava(c);
        EXPECT_EQ(Campo(c.id, "P_CLI_FOR"), cliFor == QLatin1String("F") || cliFor == QLatin1String("CF")
                                                ? QString::fromUtf8(cliFor)
                                                : QStringLiteral("C"))
            << cliFor;
    }
}

TEST(TTabCliente, RegravarSemMudancaNaoEscreveNada) {
    Prepara();
    Cadastro c;
    c.documento = QString::fromUtf8(CNPJValido);
    c.ie = QStringLiteral("47615845");
    c.tel = QStringLiteral("(071) 3333-4444");
    c.comissao = 2.00004;
    c.limite = 1500.5;
    c.prazo = 28;
    c.idVend = 8150;
    c.dtAber = QDateTime(QDate(2001, 2, 3), QTime(0, 0));
    Grava(c);
    ASSERT_EQ(Versao(c.id), 1);

    // The same person typed again, with differences that the cleaning or the comparison absorbs.
    c.nome = QStringLiteral("  fulano de tal");
    c.uf = QStringLiteral("ba");
    c.tel = QStringLiteral("71 3333 4444");
    c.comissao = 2.00001;
    c.dtCad = c.dtCad.addSecs(3600);
    IdUsuario = OutroUsuarioEscritores;
    Grava(c);
    EXPECT_EQ(Versao(c.id), 1);
    EXPECT_EQ(Campo(c.id, "USU_ID_A").toInt(), UsuarioEscritores) << "nada mudou, ninguém alterou";

    // A real change writes only what changed and who changed it.
    c.limite = 2000;
    c.ativo = u'N';
    Grava(c);
    EXPECT_EQ(Versao(c.id), 2);
    EXPECT_EQ(Campo(c.id, "P_LIMITE").toDouble(), 2000);
    EXPECT_EQ(Campo(c.id, "P_ATIVO"), "N") << "só a pessoa nova é forçada a ativa";
    EXPECT_EQ(Campo(c.id, "USU_ID_A").toInt(), OutroUsuarioEscritores);
    EXPECT_EQ(Campo(c.id, "USU_ID_C").toInt(), UsuarioEscritores);
    EXPECT_EQ(Campo(c.id, "P_COM_V").toDouble(), 2.00004);

    // No salesperson any more, and a city that drops its code.
    c.idVend = ValorNulo;
    c.cidade = QStringLiteral("Atlântida");
    Grava(c);
    EXPECT_EQ(Versao(c.id), 3);
    EXPECT_TRUE(Nula(QStringLiteral("select P_ID_VEND from CLIENTE where P_ID=8101")));
    EXPECT_TRUE(Nula(QStringLiteral("select P_COD_CIDADE from CLIENTE where P_ID=8101")));
    Grava(c);
    EXPECT_EQ(Versao(c.id), 3) << "dois NULL não são mudança";

    // Moving abroad changes the country and its code together.
    c.uf = QStringLiteral("EX");
    c.pais = QStringLiteral("Argentina");
    Grava(c);
    EXPECT_EQ(Versao(c.id), 4);
    EXPECT_EQ(Campo(c.id, "P_COD_PAIS").toInt(), CodigoArgentina);
    EXPECT_EQ(Campo(c.id, "P_COD_CIDADE").toInt(), 9999999);
}

TEST(TTabCliente, ContagemQueFalhaNaoViraAtualizacao) {
    Prepara();
    QSqlDatabase fechada = NovaConexaoTeste();
    fechada.close();
    {
        TBdfb semBanco(fechada, false);
        // A session without its connection ends; here the test goes on.
        semBanco.EncerraPrograma = [](int) {};
        TBdfb* sessao = Bdfb;
        Bdfb = &semBanco;
        Cadastro c;
        c.uf = QStringLiteral("EX"); // no city look-up: the count is the first read
        Roteiro().EsperaMensagem();
        EXPECT_THROW(Grava(c), AbortaSilencioso);
        Bdfb = sessao;
    }
    FechaConexaoFirebird(fechada);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Inteiro("select count(*) from CLIENTE where P_ID=8101"), 0);
}

TEST(TTabCliente, ValidaRegravaComAsRegrasAtuais) {
    Prepara();
    // Rows written before the rules, straight into the table.
    ExecutaTodos({
        "insert into CLIENTE(P_ID,P_NOME,P_UF,P_CIDADE,P_CEP,P_CPF_CNPJ,P_IE,P_TEL_DDD,P_TEL_NUM,P_CLI_FOR,"
        "P_TRANSPORTADORA,P_COM_V,P_DT_CAD)values(8101,'maria','ba','salvador','40000','52998224725','ISENTO'"
        ","
        "'071','33334444','FC',null,null,'2020-01-02')",
        "insert into "
        "CLIENTE(P_ID,P_NOME,P_UF,P_CIDADE,P_CEP,P_CPF_CNPJ,P_IE,P_PAIS,P_COD_PAIS,P_PFPJ,P_COD_CIDADE,"
        "P_TEL_DDD,P_TEL_NUM,P_FAX_DDD,P_FAX_NUM,P_CEL_DDD,P_CEL_NUM,CLI_CONTATO,P_EMAIL,P_IM,P_"
        "TRANSPORTADORA,"
        "P_CLI_FOR,P_VENDEDOR,P_COM_V,P_LIMITE,P_PRAZO,CLI_DISTRIBUIDOR,P_DT_CAD,P_ATIVO,P_APELIDO,P_"
        "ENDERECO,"
        "P_NRO,P_COMPLEMENTO,P_BAIRRO,VERSAO_REGISTRO)values(8102,'JOAO','BA','SALVADOR','40000-000',"
        "'52998224725','ISENTO','BRASIL',1058,'F',2927408,'','','','','','','','','','N','C','N',0,0,0,'N',"
        "'2020-01-02','S','','','','','',7)",
    });
    Roteiro().RespondeSN(true, QStringLiteral("Confirma as alterações?"));
    Roteiro().EsperaMensagem(QStringLiteral("Validação concluida."));
    TTab_CLIENTE::Valida(8101);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(8101, "P_NOME"), "MARIA");
    EXPECT_EQ(Campo(8101, "P_UF"), "BA");
    EXPECT_EQ(Campo(8101, "P_COD_CIDADE").toInt(), CodigoSalvador);
    EXPECT_EQ(Campo(8101, "P_CEP"), "40000-000");
    EXPECT_EQ(Campo(8101, "P_PFPJ"), "F");
    EXPECT_EQ(Campo(8101, "P_TEL_DDD"), "71");
    EXPECT_EQ(Campo(8101, "P_TEL_NUM"), "33334444");
    EXPECT_EQ(Campo(8101, "P_CLI_FOR"), "C");
    EXPECT_EQ(Campo(8101, "P_TRANSPORTADORA"), "N");
    EXPECT_EQ(Campo(8101, "P_DT_CAD"), "2020-01-02T00:00:00.000");
    EXPECT_EQ(Versao(8101), 1) << "sem versão, a primeira alteração conta 1";

    // A row that already follows every rule stays as it is.
    Roteiro().EsperaMensagem(QStringLiteral("Validação concluida."));
    TTab_CLIENTE::Valida(8102);
    EXPECT_EQ(Versao(8102), 7);

    // No such person: nothing is written and nothing is shown.
    TTab_CLIENTE::Valida(8199);
    EXPECT_EQ(Roteiro().Mostrados().size(), 3u);
    EXPECT_FALSE(Roteiro().Pendentes());
}

// The newest listing page written to the work folder, as text.
QString UltimaListagem() {
    const QDir pasta(plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb")));
    const QFileInfoList paginas = pasta.entryInfoList({QStringLiteral("rel*.htm")}, QDir::Files, QDir::Time);
    if (paginas.isEmpty()) return {};
    QFile arquivo(paginas.first().absoluteFilePath());
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(arquivo.readAll());
}

// A contributor whose postcode lacks its mask and a person whose CPF fails its check digit: the
// validation lists what it would replace (the old values in sight), asks once with "Não" in focus, and
// writes all of it together or nothing.
TEST(TTabCliente, ValidacaoListaPerguntaEGravaTudoJunto) {
    Prepara();
    ExecutaTodos({
        "insert into CLIENTE(P_ID,P_NOME,P_UF,P_CIDADE,P_COD_CIDADE,P_CEP,P_CPF_CNPJ,P_IE,P_PFPJ,P_PAIS,"
        "P_COD_PAIS,P_CLI_FOR,P_TRANSPORTADORA,P_VENDEDOR,CLI_DISTRIBUIDOR,P_ATIVO,P_COM_V,P_LIMITE,P_PRAZO,"
        "P_DT_CAD,VERSAO_REGISTRO)values(8101,'CONTRIBUINTE','BA','SALVADOR',2927408,'40000',"
        "'11222333000181','12345','J','BRASIL',1058,'C','N','N','S','S',0,0,0,'2020-01-02',3)",
        "insert into CLIENTE(P_ID,P_NOME,P_UF,P_CIDADE,P_COD_CIDADE,P_CEP,P_CPF_CNPJ,P_IE,P_PFPJ,P_PAIS,"
        "P_COD_PAIS,P_CLI_FOR,P_TRANSPORTADORA,P_VENDEDOR,CLI_DISTRIBUIDOR,P_ATIVO,P_COM_V,P_LIMITE,P_PRAZO,"
        "P_DT_CAD)values(8102,'DIGITO ERRADO','BA','SALVADOR',2927408,'40000-000','52998224724','ISENTO',"
        "'F','BRASIL',1058,'C','N','N','N','S',0,0,0,'2020-01-02')",
    });
    const auto comoAntes = [] {
        EXPECT_EQ(Campo(8101, "P_CEP"), "40000");
        EXPECT_EQ(Campo(8102, "P_CPF_CNPJ"), "52998224724");
    };
    const QString pergunta = QStringLiteral("Confirma as alterações?");

    // Answered no: nothing written, and the listing shows each value that would be replaced.
    Roteiro().RespondeSN(false, pergunta);
    TTab_CLIENTE::Valida(0);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Roteiro().FocoDaPergunta(pergunta), "Não");
    comoAntes();
    const QString listagem = UltimaListagem();
    EXPECT_TRUE(listagem.contains(QStringLiteral("P_CEP: &quot;40000&quot; -&gt; &quot;40000-000&quot;")))
        << listagem.toStdString();
    // A registration the check rejects is the user's to mend, never replaced by ISENTO.
    EXPECT_FALSE(listagem.contains(QStringLiteral("P_IE")));
    EXPECT_TRUE(listagem.contains(QStringLiteral("P_CPF_CNPJ: &quot;52998224724&quot; -&gt; &quot;&quot;")));
    EXPECT_TRUE(listagem.contains(QStringLiteral("8101 - CONTRIBUINTE")));

    // Another workstation changed one of them while the question was up: neither is written.
    Roteiro().RespondeSN(true, pergunta);
    Roteiro().Durante([] {
        SegundaEstacao b;
        b.Faz([] { Bdfb->ExecSQL("update CLIENTE set P_NOME='OUTRO',VERSAO_REGISTRO=1 where P_ID=8102"); });
    });
    Roteiro().EsperaMensagem(QStringLiteral("foi alterado em outra estação durante a validação"));
    TTab_CLIENTE::Valida(0);
    EXPECT_FALSE(Roteiro().Pendentes());
    comoAntes();
    EXPECT_EQ(Versao(8101), 3);

    // Confirmed: both written, each once.
    Roteiro().RespondeSN(true, pergunta);
    Roteiro().EsperaMensagem(QStringLiteral("Validação concluida."));
    TTab_CLIENTE::Valida(0);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Campo(8101, "P_CEP"), "40000-000");
    EXPECT_EQ(Campo(8101, "P_IE"), "12345");
    EXPECT_EQ(Campo(8102, "P_CPF_CNPJ"), "");
    EXPECT_EQ(Versao(8101), 4);
}

TEST(TTabCliente, NomeDaPessoaEExclusao) {
    Prepara();
    Cadastro c;
    Grava(c);
    EXPECT_EQ(TTab_CLIENTE::PNOME(c.id), "FULANO DE TAL");
    EXPECT_EQ(TTab_CLIENTE::PNOME(8199), "");
    // Changed on another workstation after it was read: not deleted unseen.
    const RegistroLido lido(QStringLiteral("CLIENTE"), QStringLiteral("P_ID"), QString::number(c.id));
    ExecutaTeste("update CLIENTE set P_EMAIL='OUTRA@EMPRESA.COM' where P_ID=8101");
    Roteiro().EsperaMensagem(MsgRegistroMudouOutraEstacao);
    EXPECT_FALSE(TTab_CLIENTE::Delete(lido));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Inteiro("select count(*) from CLIENTE where P_ID=8101"), 1);
    EXPECT_TRUE(TTab_CLIENTE::Delete(
        RegistroLido(QStringLiteral("CLIENTE"), QStringLiteral("P_ID"), QString::number(c.id))));
    EXPECT_EQ(Inteiro("select count(*) from CLIENTE where P_ID=8101"), 0);
}

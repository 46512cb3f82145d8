// The product registry refreshed from the central registry's text pages, played by a loopback server.
#include "core/varglobal.h"
#include "notes/cadastro_central.h"
#include "tests/notes/nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/segunda_estacao.h"
#include "tests/support/servidores_locais.h"

#include <QMap>
#include <mutex>

namespace {

using namespace NotaS;

const QString Empresa = QStringLiteral("11444777000161");

QString Rotulo(const QString& rotulo, const QString& valor) {
    return rotulo.leftJustified(20, u' ') + valor;
}

struct ProdutoCentral {
    QString codigo;
    QString descricao = "PRODUTO CENTRAL";
    QString ncm = "84713012";
    QString tipo = "3";
    QString origem = "0";
    QString importador = " ";
    QString criador = "MARIA";
    QString atualizado = "10/05/2024 08:00:00";
    QString inicio = "INICIO V2";
};

QByteArray Pagina(const ProdutoCentral& p) {
    QStringList l{p.inicio,
                  Rotulo("CODIGO", p.codigo),
                  Rotulo("DESCRICAO", p.descricao),
                  Rotulo("X", ""),
                  Rotulo("UNIDADE", "un"),
                  Rotulo("NCM", p.ncm),
                  Rotulo("TIPO", p.tipo),
                  Rotulo("BENEFICIO", "1"),
                  Rotulo("DESC CF", "PROD CF"),
                  Rotulo("X", ""),
                  Rotulo("X", ""),
                  Rotulo("ORIGEM", p.origem)};
    for (int i = 12; i <= 17; ++i)
        l << Rotulo("X", "");
    l << Rotulo("IEST", "12.345-6") << Rotulo("X", "") << Rotulo("CRIADOR", p.criador)
      << Rotulo("ALTERADOR", "JOSE") << Rotulo("ATUALIZADO", p.atualizado)
      << Rotulo("MSG", "MENSAGEM DA NOTA") << Rotulo("ST BA", "S") << Rotulo("IMPORTADOR", p.importador)
      << "FIM";
    return l.join("\r\n").toUtf8() + "\r\n";
}

QString LinhaLista(const QString& codigo, const QString& data) {
    return codigo.leftJustified(13, u' ') + data;
}

class CadastroCentral : public BancoNota {
protected:
    void SetUp() override {
        BancoNota::SetUp();
        ExecutaTeste("delete from usuario where usu_id=7950");
        ExecutaTeste(
            "insert into usuario(usu_id,usu_nome,usu_tipo,usu_login,usu_dh_atualiza)values(7950,'JOSE',0,"
            "'JOSE','2024-01-01')");
        criouConfig_ = ValorTeste("select count(*) from config").toInt() == 0;
        if (criouConfig_) ExecutaTeste("insert into config(pro_cnpj,pro_uf)values('11444777000161','SP')");
        Links(servidor_.Endereco() + "/cad", {});
        uf_ = UFEmpresa;
        cnpj_ = CNPJEmpresa;
        UFEmpresa = "SP";
        CNPJEmpresa = Empresa;
    }
    void TearDown() override {
        if (criouConfig_) ExecutaTeste("delete from config");
        ExecutaTeste("delete from usuario where usu_id=7950");
        UFEmpresa = uf_;
        CNPJEmpresa = cnpj_;
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoNota::TearDown();
    }
    static void Links(const QString& primeiro, const QString& segundo) {
        ExecutaTeste(QStringLiteral("update config set pro_link_cad_mat='%1',pro_link_cad_mat2='%2'")
                         .arg(primeiro, segundo));
    }
    void Responde(const QString& trecho, const QByteArray& corpo) {
        std::lock_guard t(m_);
        respostas_[trecho] = corpo;
    }
    QStringList Pedidos() const {
        QStringList c;
        for (const PedidoHttp& p : servidor_.Pedidos())
            c << QString::fromUtf8(p.caminho);
        return c;
    }
    static void Produto(const QString& codigo, const QString& atualizado) {
        ExecutaTeste(
            QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_origem,mat_cst_int,"
                           "mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,"
                           "mat_mva_fora,mat_ipi,mat_atualizado)values(gen_id(gen_materiais_mat_pk,1),'%1',"
                           "'LOCAL','0','00','00','41',1,1,1,0,0,7,%2)")
                .arg(codigo, atualizado.isEmpty() ? "null" : "'" + atualizado + "'"));
    }
    static QString Coluna(const QString& codigo, const QString& coluna) {
        return TextoChar(QStringLiteral("select coalesce(%1,'<nulo>') from materiais where mat_id='%2'")
                             .arg(coluna, codigo));
    }

    std::mutex m_;
    QMap<QString, QByteArray> respostas_;
    ServidorHttpLocal servidor_{[this](const PedidoHttp& p) {
        std::lock_guard t(m_);
        RespostaTeste r;
        for (auto i = respostas_.cbegin(); i != respostas_.cend(); ++i)
            if (QString::fromUtf8(p.caminho).contains(i.key())) {
                r.corpo = i.value();
                return r;
            }
        r.status = 404;
        return r;
    }};

private:
    bool criouConfig_ = false;
    QString uf_, cnpj_;
};

TEST_F(CadastroCentral, AtualizacaoCompletaSoBuscaOQueMudou) {
    Produto("TNC2", "2024-01-01 00:00:00");
    Produto("TNC3", "2024-05-10 08:00:00");
    Responde("?MAT_ATUALIZADO=21/05/2023", "INICIO\r\n" + LinhaLista("TNC3", "10/05/2024 08:00:00").toUtf8() +
                                               "\r\n" + LinhaLista("TNC2", "10/05/2024 08:00:00").toUtf8() +
                                               "\r\n" + "CURTA 10/05/2024 08:00:00\r\n" +
                                               LinhaLista("TNC1", "10/05/2024 08:00:00").toUtf8() +
                                               "\r\nFIM\r\n");
    Responde("MAT_ID=TNC1", Pagina({.codigo = "TNC1", .criador = "NINGUEM"}));
    Responde("MAT_ID=TNC2",
             Pagina({.codigo = "TNC2", .descricao = "NOVA DESCRICAO", .tipo = "1", .origem = "4"}));
    Roteiro().EsperaMensagem("Tamanho de linha diferente de 32 caracteres:\rCURTA");
    Roteiro().EsperaMensagem("Fim da atualização de produtos.");
    QStringList legendas;
    DataHoraServidor = QDateTime(QDate(2024, 5, 20), QTime(9, 0));
    AtualizaCadastroMateriais({}, [&](const QString& t) { legendas << t; });
    EXPECT_EQ(Pedidos().size(), 3);
    EXPECT_FALSE(Pedidos().join(' ').contains("MAT_ID=TNC3"));
    EXPECT_EQ(legendas.first(), "4 / 4 ins");
    // the new product
    EXPECT_EQ(Coluna("TNC1", "mat_descricao"), "PRODUTO CENTRAL");
    EXPECT_EQ(Coluna("TNC1", "mat_ncm"), "8471.30.12");
    EXPECT_EQ(Coluna("TNC1", "mat_unid"), "UN");
    EXPECT_EQ(Coluna("TNC1", "mat_pm"), "S");
    EXPECT_EQ(Coluna("TNC1", "mat_iest"), "123456");
    EXPECT_EQ(Coluna("TNC1", "mat_cst_ex"), "41");
    EXPECT_EQ(Coluna("TNC1", "mat_cd_st_ba"), "S");
    EXPECT_EQ(Coluna("TNC1", "cast(usu_id_c as varchar(10))"), "<nulo>"); // nobody signs in as NINGUEM
    EXPECT_EQ(Coluna("TNC1", "cast(mat_atualizado as varchar(30))").left(19), "2024-05-10 08:00:00");
    // the changed one: the registry's fields, and the user who changed it
    EXPECT_EQ(Coluna("TNC2", "mat_descricao"), "NOVA DESCRICAO");
    EXPECT_EQ(Coluna("TNC2", "mat_pm"), "N");
    EXPECT_EQ(Coluna("TNC2", "mat_ppb"), "S");
    EXPECT_EQ(Coluna("TNC2", "cast(usu_id_a as varchar(10))"), "7950");
    EXPECT_EQ(Coluna("TNC2", "cast(mat_ipi as integer)"), "7"); // no tax rule for SP: left alone
    EXPECT_EQ(Coluna("TNC3", "mat_descricao"), "LOCAL");
}

TEST_F(CadastroCentral, RespostasRecusadas) {
    Responde("MAT_ID=TNC4", Pagina({.codigo = "TNC4", .inicio = "INICIO"}));
    Responde("MAT_ID=TNC5", Pagina({.codigo = "TNC9"}));
    Responde("MAT_ID=TNC6", "INICIO V2\r\nFIM\r\n");
    Responde("MAT_ID=TNC7", Pagina({.codigo = "TNC7", .ncm = "84X13012"}));
    const char* codigos[] = {"TNC4", "TNC5", "TNC6", "TNC7"};
    Roteiro().EsperaMensagem("Não foi possível atualizar o cadastro do ítem TNC4.");
    Roteiro().EsperaMensagem(
        "Código recuperado diferente do solicitado.\rNão foi possível atualizar o cadastro do ítem TNC5.");
    Roteiro().EsperaMensagem("Não foi possível atualizar o cadastro do ítem TNC6.");
    Roteiro().EsperaMensagem("84X13012"); // the whole page of a product that can't be read
    for (const char* c : codigos) {
        AtualizaCadastroMateriais(QLatin1String(c));
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select count(*) from materiais where mat_id='%1'").arg(c)).toInt(), 0)
            << c;
    }
}

TEST_F(CadastroCentral, SemEnderecoOuComOPrimeiroForaDoAr) {
    Links({}, {});
    Roteiro().EsperaMensagem("Não foi possível atualizar o cadastro.");
    AtualizaCadastroMateriais({});
    // one product: the local list stands, its page can't come, the second address is never tried
    Links({}, servidor_.Endereco() + "/dois");
    Roteiro().EsperaMensagem("Não foi possível atualizar o cadastro do ítem TNC8.");
    AtualizaCadastroMateriais("TNC8");
    EXPECT_TRUE(Pedidos().isEmpty());
    // the first address down: the list and the products come from the second
    Links("http://" + QHostAddress(QHostAddress::LocalHost).toString() + ":" +
              QString::number(PortaFechada()) + "/cad",
          servidor_.Endereco() + "/dois");
    Responde("/dois?MAT_ATUALIZADO",
             "INICIO\r\n" + LinhaLista("TNC8", "10/05/2024 08:00:00").toUtf8() + "\r\nFIM\r\n");
    Responde("/dois?MAT_ID=TNC8", Pagina({.codigo = "TNC8"}));
    Roteiro().EsperaMensagem("Fim da atualização de produtos.");
    AtualizaCadastroMateriais({});
    EXPECT_EQ(Coluna("TNC8", "mat_descricao"), "PRODUTO CENTRAL");
}

TEST_F(CadastroCentral, OrigemDoImportador) {
    InterruptorTeste importador("RegraOrigemImportadoraI", Empresa);
    Responde("MAT_ID=TNC9", Pagina({.codigo = "TNC9", .origem = "2", .importador = "I"}));
    Responde("MAT_ID=TNCA", Pagina({.codigo = "TNCA", .origem = "2", .importador = "C"}));
    AtualizaCadastroMateriais("TNC9");
    AtualizaCadastroMateriais("TNCA");
    EXPECT_EQ(Coluna("TNC9", "mat_origem"), "1");
    EXPECT_EQ(Coluna("TNCA", "mat_origem"), "2");
}

TEST_F(CadastroCentral, CadastroLocalPreservado) {
    InterruptorTeste preserva("RegraPreservaCadastroLocal", Empresa);
    Produto("TNCB", {});
    Responde("MAT_ID=TNCB", Pagina({.codigo = "TNCB"}));
    AtualizaCadastroMateriais("TNCB");
    EXPECT_EQ(Coluna("TNCB", "mat_descricao"), "LOCAL");
    EXPECT_TRUE(Pedidos().isEmpty());
}

// Another workstation brought the product up to a newer state after the list was read: the central's
// older page does not overwrite it.
TEST_F(CadastroCentral, DuasEstacoesProdutoMaisNovoNaoESobrescrito) {
    Produto("TNCC", "2024-01-01 00:00:00");
    Responde("?MAT_ATUALIZADO=",
             "INICIO\r\n" + LinhaLista("TNCC", "10/05/2024 08:00:00").toUtf8() + "\r\nFIM\r\n");
    Responde("MAT_ID=TNCC", Pagina({.codigo = "TNCC", .descricao = "DA CENTRAL"}));
    SegundaEstacao b;
    // its transaction still open while this one writes
    b.AbertaAntesDaEscrita({QStringLiteral("update materiais set mat_descricao='DA OUTRA ESTACAO',"
                                           "mat_atualizado='2024-05-15 00:00:00' where mat_id='TNCC'")},
                           QStringLiteral("update materiais"));
    Roteiro().EsperaMensagem("Fim da atualização de produtos.");
    DataHoraServidor = QDateTime(QDate(2024, 5, 20), QTime(9, 0));
    AtualizaCadastroMateriais({}, {});
    EXPECT_TRUE(b.Termina());
    EXPECT_EQ(Coluna("TNCC", "mat_descricao"), "DA OUTRA ESTACAO");
}

} // namespace

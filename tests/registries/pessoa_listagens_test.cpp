// The person listings, the clean-up of unreferenced persons and the re-save of every person.
#include "core/arquivostexto.h"
#include "core/servicossistema.h"
#include "core/varglobal.h"
#include "registries/pessoa_listagens.h"
#include "tests/registries/pessoa_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/disco_pequeno.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/planilha_lida.h"
#include "tests/support/segunda_estacao.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

namespace {

class ListagensPessoas : public Pessoas {
protected:
    void SetUp() override {
        Pessoas::SetUp();
        InserePessoa({1, "ZULMIRA", "11144477735", "SP", "S", "ZU", "C"});
        InserePessoa({2, "ALFA COMERCIO <&>", "11222333000181", "RJ", "S", {}, "F"});
        InserePessoa({3, "BETA INATIVA", "45997418000153", "SP", "N", "AAA", "CF"});
        InserePessoa({4, "GAMA SEM PAPEL", "52998224725", "SP", "S", "GG", QString()});
        InserePessoa({5, "VENDEDORA", "", "SP", "S", {}, "C", "S"});
        Executa("update cliente set p_id_vend=5 where p_id in (1,2)");
    }

    // Keys of the rows the listing statement gives, in order.
    static QStringList Chaves(const OpcoesListagemPessoas& o) {
        QStringList chaves;
        const QString sql = ConsultaListagemPessoas(o);
        const int n = Contagem("select count(*) from (" + QString(sql).replace('"', '\'') + ")");
        for (int i = 1; i <= n; ++i)
            chaves << Valor(QString(sql).replace('"', '\'') + QStringLiteral(" rows %1 to %1").arg(i))
                          .toString();
        return chaves;
    }
};

RespostaDialogo Botao(int n) {
    RespostaDialogo r;
    r.confirmado = true;
    r.opcao = n;
    return r;
}

TEST_F(ListagensPessoas, CondicoesDaConsultaPorTipoPapelEVendedor) {
    using O = OpcoesListagemPessoas;
    struct Caso {
        const char* nome;
        O opcoes;
        QStringList chaves;
    };
    const auto op = [](bool porNome, int tipo, int pessoas, int papel, int vendedor) {
        O o;
        o.porNome = porNome;
        o.tipo = tipo;
        o.pessoas = pessoas;
        o.papel = papel;
        o.vendedor = vendedor;
        return o;
    };
    const Caso casos[] = {
        {"simples por codigo so ativos", op(false, O::Simples, O::Todas, O::Ambos, 0), {"1", "2", "4", "5"}},
        {"simples por nome", op(true, O::Simples, O::Todas, O::Ambos, 0), {"2", "4", "5", "1"}},
        {"juridicas", op(false, O::Detalhada, O::Juridicas, O::Ambos, 0), {"2"}},
        {"fisicas", op(false, O::Simples, O::Fisicas, O::Ambos, 0), {"1", "4", "5"}},
        {"clientes inclui papel vazio", op(false, O::Simples, O::Todas, O::Clientes, 0), {"1", "4", "5"}},
        {"fornecedores", op(false, O::Simples, O::Todas, O::Fornecedores, 0), {"2"}},
        {"um vendedor", op(false, O::Simples, O::Todas, O::Ambos, 5), {"1", "2"}},
        {"apelido inclui inativos",
         op(false, O::PorApelido, O::Todas, O::Ambos, 0),
         {"2", "5", "3", "4", "1"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Chaves(c.opcoes), c.chaves) << ConsultaListagemPessoas(c.opcoes).toStdString();
    }
    EXPECT_EQ(
        ConsultaListagemPessoas(op(true, O::Simples, O::Juridicas, O::Clientes, 5)),
        "select P_id,P_nome,P_uf from cliente where P_ativo=\"S\" and p_pfpj=\"J\" and (p_cli_for=\"C\" or "
        "p_cli_for is null or p_cli_for=\"CF\") and p_id_vend=5 order by P_nome");
}

TEST_F(ListagensPessoas, TextoSimplesEDetalhado) {
    OpcoesListagemPessoas o;
    o.vendedor = 5;
    QStringList linhas = ListagemPessoasTexto(o, "Vendedor: VENDEDORA");
    ASSERT_GE(linhas.size(), 8);
    const int inicio = linhas.indexOf("Listagem de Clientes Ativos: Vendedor: VENDEDORA");
    ASSERT_EQ(inicio, 3) << "after the three lines of the company band";
    EXPECT_EQ(linhas[4], "<hr>");
    EXPECT_EQ(linhas[5], "Codigo Nome / Razao Social                                         UF");
    EXPECT_EQ(linhas[6], "");
    EXPECT_EQ(linhas[7], "     1 ZULMIRA" + QString(52, '.') + " SP");
    // The name as stored: the page escapes its lines.
    EXPECT_EQ(linhas[8], "     2 ALFA COMERCIO <&>" + QString(42, '.') + " RJ");

    o.tipo = OpcoesListagemPessoas::Detalhada;
    linhas = ListagemPessoasTexto(o, "Vendedor: VENDEDORA");
    EXPECT_EQ(linhas[5], "");
    EXPECT_EQ(linhas[6], "COD:      1    NOME: ZULMIRA");
    EXPECT_EQ(linhas[8], "CIDADE: CAMPINAS    UF: SP    CEP:     PAIS: BRASIL");
    EXPECT_EQ(linhas[10], "RG/IE:     CPF/CNPJ: 11144477735    INSC. MUNIC.:      VENDEDOR: VENDEDORA    "
                          "DT. CADASTRO: 01/03/2026");
    EXPECT_EQ(linhas[11], "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _");

    o = {};
    o.tipo = OpcoesListagemPessoas::PorApelido;
    linhas = ListagemPessoasTexto(o, "Todos os Vendedores");
    EXPECT_TRUE(linhas.contains("     3 " + QString("AAA").leftJustified(20) + " N"));
    EXPECT_TRUE(linhas.contains("     5 " + QString("VENDEDORA").leftJustified(20) + " S"));
}

TEST_F(ListagensPessoas, PlanilhaComCabecalhoEDocumentosComoTexto) {
    OpcoesListagemPessoas o;
    o.tipo = OpcoesListagemPessoas::Detalhada;
    o.pessoas = OpcoesListagemPessoas::Juridicas;
    const QStringList linhas = ListagemPessoasPlanilha(o);
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas[0], "<html><head><title>Relatório ZORB</title></head><body><table border=1>");
    EXPECT_TRUE(
        linhas[1].startsWith("<tr bgcolor=\"#0594f0\"><td><b>Código</td><td><b>Nome</td><td><b>Endereço"));
    EXPECT_TRUE(linhas[2].startsWith("<tr><td><b>2</td><td><b>ALFA COMERCIO &lt;&amp;&gt;</td>"));
    EXPECT_TRUE(linhas[2].contains("<td><b>'11222333000181</td>"));
    EXPECT_TRUE(linhas[2].endsWith("<td><b>VENDEDORA</td></tr>"));
    EXPECT_EQ(linhas[3], "</table></body></html>");
}

TEST_F(ListagensPessoas, PerguntasDaListagem) {
    QTemporaryDir pasta;
    QString sugerido;
    const auto dialogoOriginal = EscolheArquivoListagemPessoas();
    EscolheArquivoListagemPessoas() = [&](const QString& nome) {
        sugerido = nome;
        return pasta.filePath("Cadastro.xls");
    };
    // Nome, Simples, Todos, Jurídicas, Ambos, Excel.
    Roteiro().RespondeSN(false, "Escolha a Ordenação:");
    Roteiro().Responde(TipoDialogo::Pergunta3Opcoes, Botao(1), "Escolha a Opção:");
    Roteiro().RespondeSN(false, "Escolha a Opção:");
    Roteiro().Responde(TipoDialogo::Pergunta3Opcoes, Botao(1), "seleção das pessoas");
    Roteiro().Responde(TipoDialogo::Pergunta3Opcoes, Botao(3), "seleção das pessoas");
    Roteiro().RespondeSN(false, "Defina o formato do relatório:");
    EXPECT_EQ(ListagemPessoas(), pasta.filePath("Cadastro.xls"));
    EXPECT_EQ(sugerido, "Cadastro.xls");
    QStringList arquivo;
    CarregaArquivoLista(pasta.filePath("Cadastro.xls"), arquivo);
    ASSERT_EQ(arquivo.size(), 4);
    EXPECT_EQ(arquivo[2], "<tr><td><b>2</td><td><b>ALFA COMERCIO &lt;&amp;&gt;</td><td><b>RJ</td></tr>");
    const auto& mostrados = Roteiro().Mostrados();
    EXPECT_EQ(mostrados[1].texto, QString(20, ' ') + "Escolha a Opção:" + QString(20, ' '));
    EXPECT_EQ(mostrados[1].opcoes, QStringList({"Simples", "Detalhada", "Por Apelido"}));
    EXPECT_EQ(mostrados[3].padrao, 2);
    EXPECT_EQ(mostrados[5].opcoes, QStringList({"Texto", "Excel"}));
    EXPECT_EQ(BotaoEmFoco(mostrados[5]), "Excel");
    EscolheArquivoListagemPessoas() = dialogoOriginal;

    // Por Apelido in Excel, and an abandoned seller search, produce nothing.
    Roteiro().Limpa();
    Roteiro().RespondeSN(true);
    Roteiro().Responde(TipoDialogo::Pergunta3Opcoes, Botao(3));
    Roteiro().RespondeSN(false);
    Roteiro().Responde(TipoDialogo::Pergunta3Opcoes, Botao(3));
    Roteiro().Responde(TipoDialogo::Pergunta3Opcoes, Botao(3));
    Roteiro().RespondeSN(false);
    EXPECT_EQ(ListagemPessoas(), "");

    Roteiro().RespondeSN(true);
    Roteiro().Responde(TipoDialogo::Pergunta3Opcoes, Botao(1));
    Roteiro().RespondeSN(true, "Escolha a Opção:"); // Um Vendedor
    Roteiro().Responde(TipoDialogo::Pergunta3Opcoes, Botao(3));
    Roteiro().Responde(TipoDialogo::Pergunta3Opcoes, Botao(3));
    Buscas buscas;
    buscas.Responde(u'A', 0);
    EXPECT_EQ(ListagemPessoas(), "");
}

// The spreadsheet file refused by its folder: the cause is told, no path comes back as made, and the
// earlier file of that name stays as it was, with no temporary beside it.
TEST_F(ListagensPessoas, PlanilhaRecusadaPelaPastaDizACausa) {
    const auto dialogoOriginal = EscolheArquivoListagemPessoas();
    for (const CasoRecusa& caso : CasosRecusa) {
        SCOPED_TRACE(caso.nome);
        DiscoPequeno disco;
        if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um disco";
        const QString arquivo = PreparaRecusa(disco, caso, "Cadastro.xls", "anterior") + "/Cadastro.xls";
        EscolheArquivoListagemPessoas() = [&](const QString&) { return arquivo; };
        Roteiro().Limpa();
        Roteiro().RespondeSN(false, "Escolha a Ordenação:");
        Roteiro().Responde(TipoDialogo::Pergunta3Opcoes, Botao(1), "Escolha a Opção:");
        Roteiro().RespondeSN(false, "Escolha a Opção:");
        Roteiro().Responde(TipoDialogo::Pergunta3Opcoes, Botao(3), "seleção das pessoas");
        Roteiro().Responde(TipoDialogo::Pergunta3Opcoes, Botao(3), "seleção das pessoas");
        Roteiro().RespondeSN(false, "Defina o formato do relatório:");
        Roteiro().EsperaMensagem("Não foi possível gravar o arquivo " + arquivo + ".\r\r" + caso.causa);
        EXPECT_EQ(ListagemPessoas(), "");
        EXPECT_FALSE(Roteiro().Pendentes());
        if (caso.tipo != CasoRecusa::SemPasta) {
            EXPECT_EQ(LeArquivoDoDisco(disco.Pasta() + "/Cadastro.xls"), "anterior");
            EXPECT_EQ(disco.Arquivos(), QStringList{"Cadastro.xls"});
        }
    }
    EscolheArquivoListagemPessoas() = dialogoOriginal;
}

TEST_F(ListagensPessoas, ListagemEmTextoVaiParaAPagina) {
    Roteiro().RespondeSN(true);
    Roteiro().Responde(TipoDialogo::Pergunta3Opcoes, Botao(1));
    Roteiro().RespondeSN(true); // Um Vendedor
    Roteiro().Responde(TipoDialogo::Pergunta3Opcoes, Botao(3));
    Roteiro().Responde(TipoDialogo::Pergunta3Opcoes, Botao(3));
    Roteiro().RespondeSN(true, "Defina o formato do relatório:");
    Buscas buscas;
    buscas.Responde(u'L', 5);
    const QString pagina = ListagemPessoas();
    ASSERT_FALSE(pagina.isEmpty());
    EXPECT_EQ(buscas.condicoes, QStringList{"P_vendedor=\"S\""});
    QFile f(pagina);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(texto.contains("Listagem de Clientes Ativos: Vendedor: VENDEDORA"));
    EXPECT_TRUE(texto.contains("     1 ZULMIRA"));
    // Escaped once, by the page: shown as stored.
    EXPECT_TRUE(texto.contains("     2 ALFA COMERCIO &lt;&amp;&gt;...")) << texto.toStdString();
    EXPECT_FALSE(texto.contains("&amp;lt;"));
    EXPECT_FALSE(texto.contains("GAMA SEM PAPEL"));
}

TEST_F(ListagensPessoas, ManutencaoApagaSoQuemNadaReferencia) {
    Executa("insert into notas(not_id,p_id,not_uf) values(90001,4,'SP')");
    Executa("insert into pessoa_his(p_id,ph_dh,ph_obs,usu_id) values(1,current_timestamp,'LIGOU',1)");
    std::vector<QString> legendas;
    AutorizacaoAutomatica desafio(true);
    RespostaDialogo quantos;
    quantos.confirmado = true;
    quantos.valor = 200000;
    Roteiro().Responde(TipoDialogo::PedeValor, quantos, "Informe a quantidade a ser transferida:");
    const QString arquivo = ManutencaoPessoas([&](const QString& t) { legendas.push_back(t); });
    EXPECT_EQ(desafio.operacoes, QStringList{NomeOperacao(OperacaoGuardada::ManterCadastroDePessoas)});
    ASSERT_FALSE(arquivo.isEmpty());

    // 1 has a history entry and 5 sells to 1; 2 and 3 go; 4 has a note and is never listed.
    EXPECT_EQ(Contagem("select count(*) from cliente where p_id in (1,4,5)"), 3);
    EXPECT_EQ(Contagem("select count(*) from cliente where p_id in (2,3)"), 0);
    EXPECT_EQ(legendas.front(), "1 - 0");

    const PlanilhaLida p = LePlanilha(arquivo);
    EXPECT_EQ(p["A1"].valor, "P_ID");
    EXPECT_EQ(p["D1"].valor, "TOTAL");
    EXPECT_EQ(p["F1"].valor, "NOTAS P_ID");
    EXPECT_EQ(p["Y1"].valor, "PESSOA_HIS\tP_ID");
    EXPECT_EQ(p["AA1"].valor, "SPED_F100 SPE_COD_PART");
    QStringList chaves;
    for (int linha = 2; p.Tem(QStringLiteral("A%1").arg(linha)); ++linha)
        chaves << p[QStringLiteral("A%1").arg(linha)].valor;
    EXPECT_EQ(chaves, QStringList({"1", "2", "3", "5"}));
    EXPECT_EQ(p["D2"].formula, "SUM(F2:AA2)");
    EXPECT_EQ(p["Y2"].valor, "1");
    EXPECT_EQ(p["AB3"].valor, "0");
    EXPECT_EQ(p["AB4"].valor, "0");
    EXPECT_EQ(p["H5"].valor, "1") << "2, deleted before, no longer counts";
    EXPECT_EQ(p["AB5"].valor, "1");
}

TEST_F(ListagensPessoas, ManutencaoSemAutorizacaoOuQuantidadeForaDoLimiteNaoFazNada) {
    {
        AutorizacaoAutomatica desafio(false);
        Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        EXPECT_EQ(ManutencaoPessoas({}), "");
    }
    for (double valor : {0.0, 200001.0}) {
        AutorizacaoAutomatica desafio(true);
        RespostaDialogo quantos;
        quantos.confirmado = true;
        quantos.valor = valor;
        Roteiro().Responde(TipoDialogo::PedeValor, quantos);
        EXPECT_EQ(ManutencaoPessoas({}), "");
    }
    EXPECT_EQ(Contagem("select count(*) from cliente"), 5);
}

TEST_F(ListagensPessoas, ValidacaoPedeAutorizacao) {
    {
        AutorizacaoAutomatica desafio(false);
        Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        ValidacaoCadastroPessoas();
    }
    Executa("update cliente set p_nome='gama minusculo' where p_id=4");
    AutorizacaoAutomatica desafio(true);
    Roteiro().RespondeSN(true, "Confirma as alterações?");
    Roteiro().EsperaMensagem("Validação concluida.");
    ValidacaoCadastroPessoas();
    EXPECT_EQ(ColunaPessoa(4, "p_nome"), "GAMA MINUSCULO");
}

// Another workstation writes a note for a person after its counts: the person stays, and the user is told.
TEST_F(ListagensPessoas, ManutencaoNaoApagaQuemOutraEstacaoPassouAUsar) {
    SegundaEstacao outra;
    AutorizacaoAutomatica desafio(true);
    RespostaDialogo quantos;
    quantos.confirmado = true;
    quantos.valor = 200000;
    Roteiro().Responde(TipoDialogo::PedeValor, quantos, "Informe a quantidade a ser transferida:");
    Roteiro().EsperaMensagem("não foram apagadas aqui: 2.");
    const QString arquivo = ManutencaoPessoas([&outra](const QString& t) {
        // The notes of person 2 were counted already.
        if (t.startsWith("2 - "))
            outra.Faz([] { Bdfb->ExecSQL("insert into notas(not_id,p_id,not_uf) values(90002,2,'SP')"); });
    });
    EXPECT_FALSE(arquivo.isEmpty());
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Contagem("select count(*) from cliente where p_id=2"), 1);
    EXPECT_EQ(Contagem("select count(*) from cliente where p_id=3"), 0);
    Executa("delete from notas where not_id=90002");
}

// The clean-up records its authorization only with a person actually removed, in that removal's
// transaction: a wrong password, removals that all fail, or persons all kept because another workstation
// used them after their counts leave no record and every person in place.
TEST_F(ListagensPessoas, ManutencaoRegistraAutorizacaoSoComPessoaApagada) {
    enum class Fim { SenhaErrada, Falhou, UsadasEmOutraEstacao, Feita };
    for (const Fim fim : {Fim::SenhaErrada, Fim::Falhou, Fim::UsadasEmOutraEstacao, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        Executa("delete from autorizacao_operacao");
        Executa("delete from notas where not_id>=90001");
        Executa("delete from pessoa_his");
        // 4 has a note and 1 a history entry; 5 sells to 1: only 2 and 3 can go.
        Executa("insert into notas(not_id,p_id,not_uf) values(90001,4,'SP')");
        Executa("insert into pessoa_his(p_id,ph_dh,ph_obs,usu_id) values(1,current_timestamp,'LIGOU',1)");
        SegundaEstacao outra;
        std::optional<FalhaNaLinha> falha;
        if (fim == Fim::Falhou) falha.emplace(QStringLiteral("CLIENTE"), 1, QStringLiteral("delete"));
        {
            AutorizacaoAutomatica desafio(fim != Fim::SenhaErrada);
            if (fim == Fim::SenhaErrada) {
                Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            } else {
                RespostaDialogo quantos;
                quantos.confirmado = true;
                quantos.valor = 200000;
                Roteiro().Responde(TipoDialogo::PedeValor, quantos);
            }
            if (fim == Fim::Falhou) {
                Roteiro().EsperaMensagem();
                Roteiro().EsperaMensagem();
            }
            if (fim == Fim::UsadasEmOutraEstacao) Roteiro().EsperaMensagem("não foram apagadas aqui: 2, 3.");
            ManutencaoPessoas([&](const QString& t) {
                // The person's notes were counted already.
                if (fim != Fim::UsadasEmOutraEstacao) return;
                for (const char* p : {"2", "3"})
                    if (t.startsWith(QLatin1String(p) + QStringLiteral(" - ")))
                        outra.Faz([p] {
                            Bdfb->ExecSQL(QStringLiteral("insert into notas(not_id,p_id,not_uf) "
                                                         "values(9000%1,%1,'SP')")
                                              .arg(QLatin1String(p)));
                        });
            });
        }
        falha.reset();
        EXPECT_FALSE(Roteiro().Pendentes());
        const bool feita = fim == Fim::Feita;
        EXPECT_EQ(Contagem("select count(*) from cliente where p_id in (2,3)"), feita ? 0 : 2);
        EXPECT_EQ(Contagem("select count(*) from cliente where p_id in (1,4,5)"), 3);
        EXPECT_EQ(Contagem("select count(*) from autorizacao_operacao where auo_operacao='" +
                           NomeOperacao(OperacaoGuardada::ManterCadastroDePessoas) + "'"),
                  feita ? 1 : 0);
        EXPECT_EQ(Contagem("select count(*) from autorizacao_operacao"), feita ? 1 : 0);
    }
    Executa("delete from notas where not_id>=90001");
}

} // namespace

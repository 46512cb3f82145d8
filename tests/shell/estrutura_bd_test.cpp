// The structure upkeep over the program's table definitions, on the real embedded database.
#include "core/bdfb.h"
#include "core/varglobal.h"
#include "shell/chaves_indices.h"
#include "shell/estrutura_bd.h"
#include "shell/estrutura_tabelas.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/estrutura_teste.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every test of this binary works on what the upkeep makes of a fresh database.
const bool preparado = (RegistraPreparoBancoTeste([] {
                            const ModoDaExecucao comum(QString{});
                            EstruturaBD();
                        }),
                        true);

QString Q(const char* texto) {
    return QString::fromUtf8(texto);
}

TEstruturaTabela DefinicaoDe(const QString& tabela) {
    for (const TabelaDefinida& t : TodasTabelasDefinidas())
        if (Q(t.tabela) == tabela) return ParaEstrutura(t);
    ADD_FAILURE() << "Tabela não definida: " << tabela.toStdString();
    return {};
}

// Counts the requests to end the application instead of ending it.
class FimPedido {
public:
    FimPedido() : anterior_(PedeFimAplicacao) {
        PedeFimAplicacao = [this] { ++vezes; };
    }
    ~FimPedido() { PedeFimAplicacao = anterior_; }
    int vezes = 0;

private:
    std::function<void()> anterior_;
};

// The exit codes the gateway was asked to end the program with.
class Encerramentos {
public:
    explicit Encerramentos(TBdfb& bd) : bd_(bd), anterior_(bd.EncerraPrograma) {
        bd.EncerraPrograma = [this](int codigo) { codigos.push_back(codigo); };
    }
    ~Encerramentos() { bd_.EncerraPrograma = anterior_; }
    std::vector<int> codigos;

private:
    TBdfb& bd_;
    std::function<void(int)> anterior_;
};

bool NaoNula(const QString& tabela, const QString& coluna) {
    return ValorTeste("select coalesce(rdb$null_flag,0) from rdb$relation_fields where rdb$relation_name='" +
                      tabela + "' and rdb$field_name='" + coluna + "'")
               .toInt() == 1;
}

// The type as a definition writes it, from the catalogue.
QString TipoDoCatalogo(int tipo, int subtipo, int largura, int segmento, const QString& conjunto,
                       const QString& fonte) {
    const QString conjuntoDeclarado =
        conjunto == QLatin1String("WIN1252") ? QString() : QStringLiteral(" CHARACTER SET ") + conjunto;
    if (fonte == QLatin1String("MOEDA")) return fonte;
    switch (tipo) {
    case 7:
        return QStringLiteral("SMALLINT");
    case 8:
        return QStringLiteral("INTEGER");
    case 16:
        if (subtipo == 0) return QStringLiteral("BIGINT");
        break;
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 14:
        return QStringLiteral("CHAR(%1)").arg(largura) + conjuntoDeclarado;
    case 37:
        return QStringLiteral("VARCHAR(%1)").arg(largura) + conjuntoDeclarado;
    case 261:
        return QStringLiteral("BLOB SUB_TYPE %1 SEGMENT SIZE %2").arg(subtipo).arg(segmento) +
               (subtipo == 1 ? QStringLiteral(" CHARACTER SET ") + conjunto : QString());
    default:
        break;
    }
    return QStringLiteral("tipo %1").arg(tipo);
}

std::vector<std::string> NomesDasTabelas() {
    std::vector<std::string> nomes;
    for (const TabelaDefinida& t : TodasTabelasDefinidas())
        nomes.emplace_back(t.tabela);
    return nomes;
}

} // namespace

// The 128 tables of old, PERIODO_FISCAL_REABERTURA, the record of the reopened closed months,
// APURACAO_FECHAMENTO, the mark of a month being closed, APURACAO_CONTROLE, the apportionment's turn, and
// AUTORIZACAO_OPERACAO, the record of the administrators' authorizations, SENHA_ERRADA, the wrong
// passwords of each login on each workstation, REGIME_CONTRIBUICOES, the regime of PIS/COFINS by year,
// ESTRUTURA_PASSO, the upkeep's own rows, NOTAS_EXPORTACAO, the export notes' declarations, and
// GNRE_CONFIG_UF, the GNRE portal's configurations of each state's revenues.
TEST(DefinicoesDasTabelas, CentoETrintaESeteEmOrdemAlfabeticaSemRepeticao) {
    const std::vector<TabelaDefinida> definidas = TodasTabelasDefinidas();
    EXPECT_EQ(QuantidadeTabelas(), 137);
    ASSERT_EQ(definidas.size(), 137u);
    EXPECT_EQ(QuantidadeTabelasNotas + QuantidadeTabelasCadastros + QuantidadeTabelasEstoque +
                  QuantidadeTabelasProducao,
              86u);
    for (std::size_t k = 1; k < definidas.size(); ++k)
        EXPECT_LT(std::strcmp(definidas[k - 1].tabela, definidas[k].tabela), 0) << definidas[k].tabela;

    EstruturaTabelas.assign(137, {});
    int i = -1;
    DefineEstruturaTabelas(137, i);
    EXPECT_EQ(i, 136);
    for (std::size_t k = 0; k < definidas.size(); ++k)
        EXPECT_EQ(EstruturaTabelas[k].TABELA, Q(definidas[k].tabela));
    EstruturaTabelas.clear();
}

TEST(DefinicoesDasTabelas, ArrayCurtoDemaisParaNaPrimeiraQueNaoCabeEPedeOFim) {
    const FimPedido fim;
    Roteiro().EsperaMensagem(Q("Número de Tabelas Insuficiente."));
    EstruturaTabelas.assign(126, {});
    int i = -1;
    DefineEstruturaTabelas(126, i);

    EXPECT_EQ(fim.vezes, 1);
    EXPECT_EQ(i, 126);
    EXPECT_EQ(EstruturaTabelas.back().TABELA, Q(TodasTabelasDefinidas()[125].tabela));
    EstruturaTabelas.clear();
}

class CatalogoDaTabela : public ::testing::TestWithParam<std::string> {};

TEST_P(CatalogoDaTabela, ColunasPosicoesTiposLargurasENaoNulosComoDefinidos) {
    const TEstruturaTabela tab = DefinicaoDe(QString::fromStdString(GetParam()));
    QStringList naoNulas = tab.NOTNULL;
    naoNulas << tab.CHAVE;
    for (std::size_t k = 0; k < QuantidadeChavesEstrangeiras; ++k)
        if (Q(ChavesEstrangeiras[k].tabela) == tab.TABELA && ChavesEstrangeiras[k].naoNulo)
            naoNulas << Q(ChavesEstrangeiras[k].campo);

    QSqlQuery q(BancoTeste().FDCon);
    ASSERT_TRUE(
        q.exec("select r.rdb$field_name, r.rdb$field_position, f.rdb$field_type, f.rdb$field_sub_type, "
               "f.rdb$character_length, f.rdb$segment_length, cs.rdb$character_set_name, "
               "r.rdb$field_source, coalesce(r.rdb$null_flag,0)+coalesce(f.rdb$null_flag,0) "
               "from rdb$relation_fields r join rdb$fields f on f.rdb$field_name=r.rdb$field_source "
               "left join rdb$character_sets cs on cs.rdb$character_set_id=f.rdb$character_set_id "
               "where r.rdb$relation_name='" +
               tab.TABELA + "' order by r.rdb$field_position"));
    QStringList nomes, tipos, naoNulasNoBanco;
    int posicao = 0;
    while (q.next()) {
        const QString nome = q.value(0).toString().trimmed();
        nomes << nome;
        EXPECT_EQ(q.value(1).toInt(), posicao++) << nome.toStdString();
        tipos << TipoDoCatalogo(q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt(),
                                q.value(5).toInt(), q.value(6).toString().trimmed(),
                                q.value(7).toString().trimmed());
        if (q.value(8).toInt() > 0) naoNulasNoBanco << nome;
    }
    QStringList tiposDefinidos, naoNulasDefinidas;
    for (qsizetype j = 0; j < tab.CAMPOS.size(); ++j) {
        tiposDefinidos << tab.TIPOS[j].toUpper();
        if (naoNulas.contains(tab.CAMPOS[j]) || tab.TIPOS[j] == QLatin1String("MOEDA"))
            naoNulasDefinidas << tab.CAMPOS[j];
    }
    EXPECT_EQ(nomes, tab.CAMPOS);
    EXPECT_EQ(tipos, tiposDefinidos);
    EXPECT_EQ(naoNulasNoBanco, naoNulasDefinidas);
}

INSTANTIATE_TEST_SUITE_P(TodasAsTabelas, CatalogoDaTabela, ::testing::ValuesIn(NomesDasTabelas()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(EstruturaBD, SegundaExecucaoSoConsulta) {
    TBdfb& bd = BancoTeste();
    const ModoDaExecucao comum(QString{});
    const QStringList log = LogSQLDe(bd, [] { EstruturaBD(); });

    ASSERT_GT(log.size(), 5);
    EXPECT_EQ(log.mid(0, 3), QStringList({"", "Inicio EstruturaBD", ""}));
    EXPECT_EQ(log.mid(log.size() - 2), QStringList({"Fim EstruturaBD", ""}));
    EXPECT_EQ(ComandosExecutados(log), QStringList());
    EXPECT_FALSE(RotulosDoLog(log).contains("ExecSQLList"));
    EXPECT_TRUE(EstruturaTabelas.empty());
}

TEST(EstruturaBD, ColunaAcrescentadaATabelaComLinhasRecebeSuaCarga) {
    TBdfb& bd = BancoTeste();
    const ModoDaExecucao comum(QString{});
    // Copies of every table that has a back-fill, without those columns and with two rows.
    std::vector<TEstruturaTabela> copias;
    for (const TabelaDefinida& definida : TodasTabelasDefinidas()) {
        TEstruturaTabela copia = ParaEstrutura(definida);
        if (std::all_of(copia.VALOR.begin(), copia.VALOR.end(), [](const QString& v) { return v.isEmpty(); }))
            continue;
        copia.TABELA = "TESTE_C_" + copia.TABELA;
        TEstruturaTabela reduzida = copia;
        reduzida.NOTNULL.clear();
        for (qsizetype j = reduzida.CAMPOS.size() - 1; j >= 0; --j)
            if (!reduzida.VALOR[j].isEmpty()) {
                reduzida.CAMPOS.removeAt(j);
                reduzida.TIPOS.removeAt(j);
                reduzida.VALOR.removeAt(j);
            }
        ApagaTabelaTeste(copia.TABELA);
        bd.CriarTabela(reduzida);
        const QString primeira = copia.CHAVE.isEmpty() ? reduzida.CAMPOS.first() : copia.CHAVE;
        for (const char* chave : {"1", "2"})
            ExecutaTeste("insert into " + copia.TABELA + "(" + primeira + ") values(" + chave + ")");
        copias.push_back(copia);
    }
    ASSERT_GE(copias.size(), 5u);

    EstruturaBD(static_cast<int>(copias.size()), [&](int, int& i) {
        for (const TEstruturaTabela& copia : copias)
            EstruturaTabelas[++i] = copia;
    });

    int cargas = 0;
    for (const TEstruturaTabela& copia : copias) {
        for (qsizetype j = 0; j < copia.CAMPOS.size(); ++j) {
            if (copia.VALOR[j].isEmpty()) continue;
            ++cargas;
            const QString coluna = copia.TABELA + "." + copia.CAMPOS[j];
            EXPECT_EQ(ValorTeste("select count(*) from " + copia.TABELA + " where " + copia.CAMPOS[j] + "='" +
                                 copia.VALOR[j] + "'")
                          .toInt(),
                      2)
                << coluna.toStdString() << " = " << copia.VALOR[j].toStdString();
            EXPECT_EQ(NaoNula(copia.TABELA, copia.CAMPOS[j]), copia.NOTNULL.contains(copia.CAMPOS[j]))
                << coluna.toStdString();
        }
        ApagaTabelaTeste(copia.TABELA);
    }
    EXPECT_GE(cargas, 8);
    EXPECT_EQ(DefinicaoDe("FMATERIAL").VALOR[DefinicaoDe("FMATERIAL").CAMPOS.indexOf("FM_REL_ESTRUTURA")],
              "N");
    EXPECT_EQ(DefinicaoDe("ITEMLP").VALOR[DefinicaoDe("ITEMLP").CAMPOS.indexOf("ILP_QUANT_S")], "0");
}

// Quantities of goods sold by weight: the columns an installed database holds as whole numbers become
// DOUBLE PRECISION through the upkeep, each keeping the value it had, and then take 2,5.
TEST(EstruturaBD, QuantidadeInteiraPassaAFracionariaComSeuValor) {
    TBdfb& bd = BancoTeste();
    const ModoDaExecucao comum(QString{});
    const QStringList colunas = {"INV_SALDO",      "DII_QUANT",      "LOP_QUANT",
                                 "ITN_IPC_QUANT",  "ITN_IPC_QUANT2", "ITN_IPC_QUANT_SIMULADO",
                                 "ICF_IPC_QUANT",  "ICF_IPC_QUANT2", "ICF_IPC_QUANT_SIMULADO",
                                 "IRE_QUANT",      "REQ_QUANT",      "IOC_QUANT",
                                 "IOC_QUANT_R",    "ITS_QUANT",      "IR_QUANT",
                                 "IR_QUANT_TROCA", "MAT_MINIMO"};
    // Copies of the tables holding them, each such column INTEGER with 7 in the one row.
    std::vector<TEstruturaTabela> copias;
    QStringList achadas;
    for (const TabelaDefinida& definida : TodasTabelasDefinidas()) {
        TEstruturaTabela copia = ParaEstrutura(definida);
        TEstruturaTabela antiga = copia;
        QStringList daTabela;
        for (qsizetype j = 0; j < copia.CAMPOS.size(); ++j)
            if (colunas.contains(copia.CAMPOS[j])) {
                EXPECT_EQ(copia.TIPOS[j], "DOUBLE PRECISION") << copia.CAMPOS[j].toStdString();
                antiga.TIPOS[j] = "INTEGER";
                daTabela << copia.CAMPOS[j];
            }
        if (daTabela.isEmpty()) continue;
        achadas << daTabela;
        copia.TABELA = antiga.TABELA = "TESTE_F_" + copia.TABELA;
        copia.NOTNULL.clear();
        antiga.NOTNULL.clear();
        ApagaTabelaTeste(copia.TABELA);
        bd.CriarTabela(antiga);
        const QString primeira = copia.CHAVE.isEmpty() ? copia.CAMPOS.first() : copia.CHAVE;
        ExecutaTeste("insert into " + copia.TABELA + "(" + primeira + "," + daTabela.join(',') +
                     ") values(1" + QString(",7").repeated(daTabela.size()) + ")");
        copias.push_back(copia);
    }
    // IOC_QUANT is in the purchase order's items and in their receipts.
    achadas.removeDuplicates();
    achadas.sort();
    QStringList esperadas = colunas;
    esperadas.sort();
    EXPECT_EQ(achadas, esperadas);

    EstruturaBD(static_cast<int>(copias.size()), [&](int, int& i) {
        for (const TEstruturaTabela& copia : copias)
            EstruturaTabelas[++i] = copia;
    });

    for (const TEstruturaTabela& copia : copias) {
        for (const QString& coluna : colunas) {
            if (!copia.CAMPOS.contains(coluna)) continue;
            SCOPED_TRACE((copia.TABELA + "." + coluna).toStdString());
            EXPECT_EQ(ValorTeste("select f.rdb$field_type from rdb$relation_fields r join rdb$fields f on "
                                 "f.rdb$field_name=r.rdb$field_source where r.rdb$relation_name='" +
                                 copia.TABELA + "' and r.rdb$field_name='" + coluna + "'")
                          .toInt(),
                      27); // DOUBLE PRECISION
            EXPECT_EQ(ValorTeste("select " + coluna + " from " + copia.TABELA).toDouble(), 7.0);
            ExecutaTeste("update " + copia.TABELA + " set " + coluna + "=2.5");
            EXPECT_EQ(ValorTeste("select " + coluna + " from " + copia.TABELA).toDouble(), 2.5);
        }
    }
    // Converted once: a second run finds nothing to do.
    const QStringList log = LogSQLDe(bd, [&] {
        EstruturaBD(static_cast<int>(copias.size()), [&](int, int& i) {
            for (const TEstruturaTabela& copia : copias)
                EstruturaTabelas[++i] = copia;
        });
    });
    EXPECT_EQ(ComandosExecutados(log), QStringList());
    for (const TEstruturaTabela& copia : copias)
        ApagaTabelaTeste(copia.TABELA);
}

TEST(EstruturaBD, DefinicaoErradaMostraSuaMensagemPedeOFimEParaAli) {
    TBdfb& bd = BancoTeste();
    const ModoDaExecucao comum(QString{});
    TEstruturaTabela certa;
    certa.TABELA = "TESTE_ERRO";
    certa.CHAVE = "ID";
    certa.CAMPOS = {"ID", "NOME"};
    certa.TIPOS = {"INTEGER", "VARCHAR(10)"};
    certa.VALOR = {"", ""};
    struct Caso {
        const char* mensagem;
        std::function<void(TEstruturaTabela&)> estraga;
    };
    const Caso casos[] = {
        {"Definir Nome Tabela.", [](TEstruturaTabela& t) { t = TEstruturaTabela{}; }},
        {"Definir Nome Tabela.", [](TEstruturaTabela& t) { t.TABELA = "  "; }},
        {"Corrigir Estrutura: TESTE_ERRO", [](TEstruturaTabela& t) { t.TIPOS.removeLast(); }},
        {"Corrigir Estrutura: TESTE_ERRO", [](TEstruturaTabela& t) { t.VALOR << ""; }},
        {"Chave definida não faz parte da tabela: TESTE_ERRO",
         [](TEstruturaTabela& t) { t.CHAVE = "CODIGO"; }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensagem);
        ApagaTabelaTeste("TESTE_ERRO_ANTES");
        ApagaTabelaTeste("TESTE_ERRO_DEPOIS");
        TEstruturaTabela antes = certa, errada = certa, depois = certa;
        antes.TABELA = "TESTE_ERRO_ANTES";
        depois.TABELA = "TESTE_ERRO_DEPOIS";
        caso.estraga(errada);
        const FimPedido fim;
        Roteiro().Limpa();
        Roteiro().EsperaMensagem(Q(caso.mensagem));

        const QStringList log = LogSQLDe(bd, [&] {
            EstruturaBD(3, [&](int, int& i) {
                EstruturaTabelas[++i] = antes;
                EstruturaTabelas[++i] = errada;
                EstruturaTabelas[++i] = depois;
            });
        });

        EXPECT_EQ(Roteiro().Mensagens(), QStringList{Q(caso.mensagem)});
        EXPECT_EQ(fim.vezes, 1);
        EXPECT_TRUE(bd.checa_tabela_existe("TESTE_ERRO_ANTES"));
        EXPECT_FALSE(bd.checa_tabela_existe("TESTE_ERRO_DEPOIS"));
        EXPECT_FALSE(RotulosDoLog(log).contains("Fim EstruturaBD"));
        EXPECT_TRUE(EstruturaTabelas.empty());
    }
    ApagaTabelaTeste("TESTE_ERRO_ANTES");
}

TEST(EstruturaBD, SobrasSoRelatadasComSegundoParametroESoApagadasComLimpaESim) {
    TBdfb& bd = BancoTeste();
    const QString tabelaAMais = "TESTE_SOBRA_T";
    const QString colunaAMais = Q("Campo a mais: \rCMSG -> TESTE_SOBRA_C");
    struct Caso {
        const char* parametro;
        bool sim;
        bool mantidas;
    };
    for (const Caso& caso : {Caso{"", false, true}, Caso{"S", false, true}, Caso{"LIMPA", false, true},
                             Caso{"LIMPA", true, false}}) {
        SCOPED_TRACE(std::string("'") + caso.parametro + (caso.sim ? "' sim" : "'"));
        RecriaTabelaTeste(tabelaAMais, "ID integer");
        if (!bd.checa_campo_existe("CMSG", "TESTE_SOBRA_C"))
            ExecutaTeste("alter table CMSG add TESTE_SOBRA_C integer");
        // Whatever else the tests of this binary left in the database is an extra table too.
        QStringList sobras;
        QSqlQuery q(bd.FDCon);
        q.exec("select rdb$relation_name from rdb$relations where rdb$system_flag=0");
        while (q.next())
            sobras << q.value(0).toString().trimmed();
        for (const TabelaDefinida& t : TodasTabelasDefinidas())
            sobras.removeAll(Q(t.tabela));
        sobras.sort();

        const ModoDaExecucao modo(Q(caso.parametro));
        const bool limpa = QLatin1String(caso.parametro) == QLatin1String("LIMPA");
        Roteiro().Limpa();
        if (limpa) Roteiro().RespondeSN(false, Q("Recriar índices?"));
        for (const QString& sobra : sobras) {
            const QString texto = "Tabela a mais: " + sobra;
            if (limpa)
                Roteiro().RespondeSN(caso.sim && sobra == tabelaAMais, texto + "\r\rDeseja apaga-la?");
            else if (*caso.parametro)
                Roteiro().EsperaMensagem(texto);
        }
        if (limpa)
            Roteiro().RespondeSN(caso.sim, colunaAMais + "\r\rDeseja apaga-lo?");
        else if (*caso.parametro)
            Roteiro().EsperaMensagem(colunaAMais);
        if (limpa) Roteiro().EsperaMensagem("Parametro de limpeza ativado.");
        const Encerramentos encerramentos(bd);

        EstruturaBD();

        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(bd.checa_tabela_existe(tabelaAMais), caso.mantidas);
        EXPECT_EQ(bd.checa_campo_existe("CMSG", "TESTE_SOBRA_C"), caso.mantidas);
        EXPECT_EQ(encerramentos.codigos, limpa ? std::vector<int>{0} : std::vector<int>{});
        for (const PedidoDialogo& p : Roteiro().Mostrados()) {
            if (p.tipo == TipoDialogo::PerguntaSN) {
                EXPECT_EQ(BotaoEmFoco(p), "Não") << p.texto.toStdString();
            }
            if (p.texto == QLatin1String("Parametro de limpeza ativado.")) {
                EXPECT_EQ(p.segundos, 2000);
            }
        }
    }
    ApagaTabelaTeste(tabelaAMais);
    if (bd.checa_campo_existe("CMSG", "TESTE_SOBRA_C")) ExecutaTeste("alter table CMSG drop TESTE_SOBRA_C");
}

TEST(EstruturaBD, TextoAcentuadoVoltaIgualDasColunasComConjuntoDeCaracteres) {
    TBdfb& bd = BancoTeste();
    for (const char* limpeza :
         {"delete from NOTAS_CCE where CCE_ID=9101", "delete from NOTAS_WS_LOG where NWS_ID=9101",
          "delete from NOTAS_PAG where NPG_ID=9101", "delete from NOTAS where NOT_ID=9101",
          "delete from DFE where DFE_NSU=9101"})
        ExecutaTeste(Q(limpeza));
    for (const char* linha :
         {"insert into DFE(DFE_NSU) values(9101)", "insert into NOTAS(NOT_ID,NOT_UF) values(9101,'SP')",
          "insert into NOTAS_CCE(CCE_ID,NOT_ID,CCE_NUM_OCOR,CCE_PROTOOLO,CCE_DH_P) "
          "values(9101,9101,1,'1','now')",
          "insert into NOTAS_WS_LOG(NWS_ID,NOT_ID) values(9101,9101)",
          "insert into NOTAS_PAG(NPG_ID,NOT_ID) values(9101,9101)"})
        ExecutaTeste(Q(linha));

    const QString texto = Q("Razão social: Açúcar & Pão Ltda.\n<xMotivo>Autorizado – protocolo nº 5</xMotivo>"
                            "\r\n“ótimo” 5€ ü");
    const QStringList linhas = texto.split(QRegularExpression("\r\n|\n"));
    struct Caso {
        const char* tabela;
        const char* chave;
        const char* coluna;
        const char* conjunto;
    };
    const Caso casos[] = {
        {"DFE", "DFE_NSU", "DFE_XML", "WIN1252"},           {"NOTAS", "NOT_ID", "NOT_XML", "UTF8"},
        {"NOTAS", "NOT_ID", "NOT_XML_PEDIDO", "UTF8"},      {"NOTAS_CCE", "CCE_ID", "CCE_TEXTO", "UTF8"},
        {"NOTAS_WS_LOG", "NWS_ID", "NWS_RETWS", "WIN1252"}, {"NOTAS_PAG", "NPG_ID", "NPG_COM_TEF", "WIN1252"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.tabela) + "." + caso.coluna);
        EXPECT_TRUE(DefinicaoDe(Q(caso.tabela))
                        .TIPOS.at(DefinicaoDe(Q(caso.tabela)).CAMPOS.indexOf(Q(caso.coluna)))
                        .endsWith(QStringLiteral("CHARACTER SET ") + caso.conjunto));
        bd.SalvaTexto(Q(caso.tabela), Q(caso.chave), Q(caso.coluna), "9101", texto);
        QStringList lidas{"antes"};
        bd.CarregarTexto(Q(caso.tabela), Q(caso.chave), Q(caso.coluna), "9101", lidas);
        EXPECT_EQ(lidas, linhas);
        EXPECT_EQ(ValorTeste(QStringLiteral("select cast(%1 as varchar(200)) from %2 where %3=9101")
                                 .arg(Q(caso.coluna), Q(caso.tabela), Q(caso.chave)))
                      .toString(),
                  linhas.join("\r\n") + "\r\n");
    }
    for (const char* limpeza :
         {"delete from NOTAS_CCE where CCE_ID=9101", "delete from NOTAS_WS_LOG where NWS_ID=9101",
          "delete from NOTAS_PAG where NPG_ID=9101", "delete from NOTAS where NOT_ID=9101",
          "delete from DFE where DFE_NSU=9101"})
        ExecutaTeste(Q(limpeza));
}

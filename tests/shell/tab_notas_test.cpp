// The writers of note labels and messages, the web-service log, import-declaration items, production
// batch lines and payment-condition instalments, on the real schema.
#include "core/aborta.h"
#include "core/reivindica_registro.h"
#include "core/tab_notas.h"
#include "core/transacao_banco.h"
#include "tests/shell/escritores_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

constexpr int Nota = 8101;
constexpr int Item = 8101;
constexpr int OutroItem = 8102;
constexpr int Lote = 8101;

void PreparaNota() {
    BancoEscritores();
    ExecutaTodos({
        "delete from NOTAS where NOT_ID between 8100 and 8199",
        "insert into NOTAS(NOT_ID,NOT_UF)values(8101,'SP')",
        "insert into "
        "ITEMNS(ITN_ID,NOT_ID,ITN_PM,ITN_CFOP,ITN_BC_ICMS,ITN_ICMS_ST)values(8101,8101,'M',5102,0,0)",
        "insert into "
        "ITEMNS(ITN_ID,NOT_ID,ITN_PM,ITN_CFOP,ITN_BC_ICMS,ITN_ICMS_ST)values(8102,8101,'M',5102,0,0)",
    });
    Roteiro().Limpa();
}

QStringList Etiquetas(int item) {
    QStringList lista;
    QSqlQuery q(BancoTeste().FDCon);
    q.exec(QStringLiteral("select ITE_ETIQUETA from ITEMNS_ETIQUETA where ITN_ID=") + QString::number(item) +
           QStringLiteral(" order by ITE_ID"));
    while (q.next())
        lista << q.value(0).toString();
    return lista;
}

void PreparaLote() {
    BancoEscritores();
    ExecutaTodos({
        "delete from LOTEP where LOP_ID between 8100 and 8199",
        "insert into LOTEP(LOP_ID,MAT_ID)values(8101,'ESCRITOR-1')",
        "insert into LOTEP(LOP_ID,MAT_ID)values(8102,'ESCRITOR-1')",
    });
}

QString Linha(int ilp, const char* coluna) {
    return Coluna(QStringLiteral("select ") + coluna + QStringLiteral(" from ITEMLP where ILP_ID=") +
                  QString::number(ilp));
}

int Linhas(int lote) {
    return Inteiro(QStringLiteral("select count(*) from ITEMLP where LOP_ID=") + QString::number(lote));
}

} // namespace

// Labels

TEST(TTabItemnsEtiqueta, CadaEtiquetaNovaGravadaUmaVez) {
    PreparaNota();
    TTab_ITEMNS_ETIQUETA::Insert(Item, QStringLiteral("B"));
    TTab_ITEMNS_ETIQUETA::Insert(Item, QStringLiteral("A§B§A"));
    EXPECT_EQ(Etiquetas(Item), (QStringList{"B", "A"}));
    // The same text again, with one more label.
    TTab_ITEMNS_ETIQUETA::Insert(Item, QStringLiteral(" A § B §C "));
    EXPECT_EQ(Etiquetas(Item), (QStringList{"B", "A", "C"}));
    // Another item may have the same labels.
    TTab_ITEMNS_ETIQUETA::Insert(OutroItem, QStringLiteral("A"));
    EXPECT_EQ(Etiquetas(OutroItem), QStringList{"A"});
}

// Another workstation stores the same label on the item after this one's operation began: its count
// can't see it, and the database refuses the second row in the words of the key.
TEST(TTabItemnsEtiqueta, DuasEstacoesAMesmaEtiquetaNoItemGravadaUmaVez) {
    PreparaNota();
    SegundaEstacao outra;
    {
        TransacaoBanco t;
        outra.Faz([] { TTab_ITEMNS_ETIQUETA::Insert(Item, QStringLiteral("NS-77")); });
        Roteiro().EsperaMensagem(
            QStringLiteral("Essa etiqueta já está gravada nesse ítem. Nada foi gravado."));
        EXPECT_THROW(TTab_ITEMNS_ETIQUETA::Insert(Item, QStringLiteral("NS-78§NS-77")), AbortaSilencioso);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(Etiquetas(Item), QStringList{"NS-77"});
}

TEST(TTabItemnsEtiqueta, EtiquetasRecusadasOuAjustadas) {
    struct Caso {
        const char* texto;
        QStringList gravadas;
    };
    const Caso casos[] = {
        {"1234567890123456789012345678901234567890", {"123456789012345678901234567890"}},
        {"EV1234567890123", {}}, // the stock-entry tag the system makes itself
        {"EVABCDEFGHIJKLM", {"EVABCDEFGHIJKLM"}},
        {"EV12345678901234", {"EV12345678901234"}},
        {"EV123456789012", {"EV123456789012"}},
        {"ev1234567890123", {"ev1234567890123"}},
        {"X'Y§XY", {"XY"}},
        {"", {}},
        {" § § ", {}},
        {"§Z§", {"Z"}},
    };
    for (const Caso& caso : casos) {
        PreparaNota();
        TTab_ITEMNS_ETIQUETA::Insert(Item, QString::fromUtf8(caso.texto));
        EXPECT_EQ(Etiquetas(Item), caso.gravadas) << caso.texto;
    }
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

TEST(TTabItemnsEtiqueta, RetornaEtiquetasOrdenadasEQuantidade) {
    PreparaNota();
    EXPECT_EQ(TTab_ITEMNS_ETIQUETA::RetornaEtiquetas(Item, QStringLiteral(", ")), "");
    EXPECT_EQ(TTab_ITEMNS_ETIQUETA::RetornaQuantidadeEtiquetas(Item), 0);
    TTab_ITEMNS_ETIQUETA::Insert(Item, QStringLiteral("B§A"));
    EXPECT_EQ(TTab_ITEMNS_ETIQUETA::RetornaEtiquetas(Item, QStringLiteral(", ")), "A, B");
    EXPECT_EQ(TTab_ITEMNS_ETIQUETA::RetornaEtiquetas(Item), "A§B");
    EXPECT_EQ(TTab_ITEMNS_ETIQUETA::RetornaQuantidadeEtiquetas(Item), 2);
    EXPECT_EQ(TTab_ITEMNS_ETIQUETA::RetornaQuantidadeEtiquetas(OutroItem), 0);
}

// Message lines

TEST(LmsgNotas, MensagemLimpaECortadaA150) {
    PreparaNota();
    const QString longa = QStringLiteral("Devolução ") + QString(200, u'x');
    LMSG_NOTAS_Insert(Nota, longa);
    const int id = Inteiro("select max(LMN_ID) from LMSG_NOTAS where NOT_ID=8101");
    const QString gravada =
        Coluna(QStringLiteral("select LMN_MSG from LMSG_NOTAS where LMN_ID=") + QString::number(id));
    EXPECT_EQ(gravada.size(), 150);
    EXPECT_TRUE(gravada.startsWith("Devolucao x")) << gravada.toStdString();

    EXPECT_TRUE(EmTransacao(
        [&](TransacaoBanco& t) { LMSG_NOTAS_Update(t, id, gravada, QStringLiteral("Pedido 'urgente'")); }));
    EXPECT_EQ(Coluna(QStringLiteral("select LMN_MSG from LMSG_NOTAS where LMN_ID=") + QString::number(id)),
              "Pedido  urgente");
    EXPECT_TRUE(
        EmTransacao([&](TransacaoBanco& t) { LMSG_NOTAS_Delete(t, id, QStringLiteral("Pedido  urgente")); }));
    EXPECT_EQ(Inteiro("select count(*) from LMSG_NOTAS where NOT_ID=8101"), 0);
    EXPECT_TRUE(Roteiro().Mostrados().empty());
}

// A line changed (or removed) since it was read is neither changed nor removed: the person is told.
TEST(LmsgNotas, MensagemAlteradaDepoisDeLidaFicaComoEsta) {
    struct Caso {
        const char* nome;
        const char* depois; // the line as another workstation left it; null: removed
        bool altera;        // the change, else the removal
    };
    const Caso casos[] = {
        {"alterada, não muda", "TEXTO DA OUTRA ESTACAO", true},
        {"alterada, não sai", "TEXTO DA OUTRA ESTACAO", false},
        {"removida, não volta", nullptr, true},
        {"removida, nada a remover", nullptr, false},
    };
    for (const Caso& c : casos) {
        PreparaNota();
        Roteiro().Limpa();
        LMSG_NOTAS_Insert(Nota, QStringLiteral("TEXTO LIDO"));
        const int id = Inteiro("select max(LMN_ID) from LMSG_NOTAS where NOT_ID=8101");
        const QString linha = QStringLiteral("LMN_ID=") + QString::number(id);
        if (c.depois)
            ExecutaTeste(
                QStringLiteral("update LMSG_NOTAS set LMN_MSG='%1' where ").arg(QLatin1String(c.depois)) +
                linha);
        else
            ExecutaTeste(QStringLiteral("delete from LMSG_NOTAS where ") + linha);
        Roteiro().EsperaMensagem(QStringLiteral("A mensagem foi alterada ou removida em outra estação"));
        EXPECT_FALSE(EmTransacao([&](TransacaoBanco& t) {
            if (c.altera)
                LMSG_NOTAS_Update(t, id, QStringLiteral("TEXTO LIDO"), QStringLiteral("NOVO TEXTO"));
            else
                LMSG_NOTAS_Delete(t, id, QStringLiteral("TEXTO LIDO"));
        })) << c.nome;
        EXPECT_FALSE(Roteiro().Pendentes()) << c.nome;
        EXPECT_EQ(Coluna(QStringLiteral("select coalesce(max(LMN_MSG),'(nenhuma)') from LMSG_NOTAS where ") +
                         linha),
                  c.depois ? QString::fromLatin1(c.depois) : QStringLiteral("(nenhuma)"))
            << c.nome;
    }
}

// Web-service log

TEST(TTabNotasWsLog, EntradaComCarimboDoServidorETextos) {
    PreparaNota();
    const int antes = Inteiro("select gen_id(GEN_NOTAS_WS_LOG_NWS_ID,0) from rdb$database");
    TTab_NOTAS_WS_LOG::Insert(Nota, 100, QStringLiteral("Autorizacao"), QStringLiteral("135240000012345"),
                              QStringLiteral("2024-03-05T14:07:00-03:00"),
                              QStringLiteral("retorno da função"),
                              QStringLiteral("<retEnviNFe>\n<cStat>100</cStat>\n</retEnviNFe>"),
                              QStringLiteral("Autorizado o uso da NF-e"));
    const int chave = antes + 1;
    const QString onde = QStringLiteral(" from NOTAS_WS_LOG where NWS_ID=") + QString::number(chave);
    EXPECT_EQ(Inteiro(QStringLiteral("select NOT_ID") + onde), Nota);
    EXPECT_EQ(Inteiro(QStringLiteral("select NWS_CSTAT") + onde), 100);
    EXPECT_EQ(Coluna(QStringLiteral("select NWS_EVENTO") + onde), "Autorizacao");
    EXPECT_EQ(Coluna(QStringLiteral("select NWS_DH_PROTOCOLO") + onde), "2024-03-05T14:07:00-03:00");
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*)") + onde +
                      QStringLiteral(" and NWS_DH between current_timestamp-1 and current_timestamp")),
              1);
    EXPECT_TRUE(Coluna(QStringLiteral("select NWS_RETWS") + onde).contains("<cStat>100</cStat>"));
    EXPECT_TRUE(Coluna(QStringLiteral("select NWS_RESULTADO") + onde).contains("Autorizado o uso"));
    EXPECT_TRUE(Coluna(QStringLiteral("select NWS_RETORNO_FUNC") + onde).contains("retorno da função"));

    TTab_NOTAS_WS_LOG::Delete(chave);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*)") + onde), 0);
}

// A reply or message with a character the database can't keep (an emoji, Chinese) is logged with that
// character as its code: the entry used to be lost, told as "Erro ao armazenar texto.".
TEST(TTabNotasWsLog, CaractereQueOBancoNaoGuardaFicaComoCodigo) {
    PreparaNota();
    const int chave = Inteiro("select gen_id(GEN_NOTAS_WS_LOG_NWS_ID,0) from rdb$database") + 1;
    TTab_NOTAS_WS_LOG::Insert(Nota, 0, QStringLiteral("EnviaCCe2G"), {}, {},
                              QString::fromUtf8("Corrige o endereço 😀"),
                              QString::fromUtf8("<xMotivo>中</xMotivo>"), QStringLiteral("recusa"));
    EXPECT_FALSE(Roteiro().Pendentes());
    const QString onde = QStringLiteral(" from NOTAS_WS_LOG where NWS_ID=") + QString::number(chave);
    EXPECT_TRUE(Coluna(QStringLiteral("select NWS_RETORNO_FUNC") + onde)
                    .contains(QStringLiteral("Corrige o endereço U+1F600")));
    EXPECT_TRUE(Coluna(QStringLiteral("select NWS_RETWS") + onde)
                    .contains(QStringLiteral("<xMotivo>U+4E2D</xMotivo>")));
    TTab_NOTAS_WS_LOG::Delete(chave);
}

TEST(TTabNotasWsLog, LimpezaSoApagaSemProtocoloComMaisDe60Dias) {
    PreparaNota();
    ExecutaTodos({
        "insert into "
        "NOTAS_WS_LOG(NWS_ID,NOT_ID,NWS_DH,NWS_NRO_PROTOCOLO)values(8101,8101,current_timestamp-61,null)",
        "insert into "
        "NOTAS_WS_LOG(NWS_ID,NOT_ID,NWS_DH,NWS_NRO_PROTOCOLO)values(8102,8101,current_timestamp-61,'')",
        "insert into "
        "NOTAS_WS_LOG(NWS_ID,NOT_ID,NWS_DH,NWS_NRO_PROTOCOLO)values(8103,8101,current_timestamp-61,'1352')",
        "insert into "
        "NOTAS_WS_LOG(NWS_ID,NOT_ID,NWS_DH,NWS_NRO_PROTOCOLO)values(8104,8101,current_timestamp-59,null)",
    });
    TTab_NOTAS_WS_LOG::Delete_Sem_Protocolo();
    EXPECT_EQ(Inteiro("select count(*) from NOTAS_WS_LOG where NOT_ID=8101"), 2);
    EXPECT_EQ(Inteiro("select count(*) from NOTAS_WS_LOG where NWS_ID in(8103,8104)"), 2);
    TTab_NOTAS_WS_LOG::Delete_Todos(Nota);
    EXPECT_EQ(Inteiro("select count(*) from NOTAS_WS_LOG where NOT_ID=8101"), 0);
}

// Import-declaration items

TEST(TTabDiItem, ProdutoVazioGravaNulo) {
    BancoEscritores();
    ExecutaTodos({
        "delete from DI where DI_ID between 8100 and 8199",
        "insert into DI(DI_ID)values(8101)",
        "insert into DI_ADICAO(AD_ID,DI_ID)values(8101,8101)",
    });
    TTab_DI_ITEM::Insert(8101, QString(), QStringLiteral("Peça 'importada'"), 3, 12.5);
    TTab_DI_ITEM::Insert(8101, ProdutoEscritores, QString(120, u'd'), 1, 1);
    const int sem = Inteiro("select min(DII_ID) from DI_ITEM where AD_ID=8101");
    const int com = Inteiro("select max(DII_ID) from DI_ITEM where AD_ID=8101");
    const QString onde = QStringLiteral(" from DI_ITEM where DII_ID=");
    EXPECT_TRUE(Nula(QStringLiteral("select MAT_ID") + onde + QString::number(sem)));
    EXPECT_EQ(Coluna(QStringLiteral("select DII_DESCRICAO") + onde + QString::number(sem)),
              "Peca  importada");
    EXPECT_EQ(Coluna(QStringLiteral("select DII_VUCV") + onde + QString::number(sem)).toDouble(), 12.5);
    EXPECT_EQ(Coluna(QStringLiteral("select MAT_ID") + onde + QString::number(com)), ProdutoEscritores);
    EXPECT_EQ(Coluna(QStringLiteral("select DII_DESCRICAO") + onde + QString::number(com)).size(), 100);

    // Each change names the item as it was read.
    const auto lido = [](int dii) { return DI_ITEM_Lido(dii); };
    const auto altera = [](const std::function<void(TransacaoBanco&)>& grava) {
        EXPECT_TRUE(EmTransacao(grava));
    };
    // An empty code would refer to no product: the link is cleared instead.
    altera([&](TransacaoBanco& t) { TTab_DI_ITEM::Update(t, lido(com), QString()); });
    EXPECT_TRUE(Nula(QStringLiteral("select MAT_ID") + onde + QString::number(com)));
    altera([&](TransacaoBanco& t) { TTab_DI_ITEM::Update(t, lido(sem), ProdutoEscritores); });
    EXPECT_EQ(Coluna(QStringLiteral("select MAT_ID") + onde + QString::number(sem)), ProdutoEscritores);

    altera([&](TransacaoBanco& t) {
        TTab_DI_ITEM::Update(t, lido(sem), 100.25, Moeda::DeDouble(1.65), Moeda::DeDouble(7.6),
                             Moeda::DeDouble(0.0165), Moeda::DeDouble(0.076));
    });
    altera([&](TransacaoBanco& t) { TTab_DI_ITEM::Update(t, lido(sem), 4, 13.5); });
    for (const auto& [coluna, valor] :
         {std::pair{"DII_VALOR", "100.25"}, std::pair{"DII_PIS", "1.65"}, std::pair{"DII_COFINS", "7.6"},
          std::pair{"DII_PIS_ALIQ", "0.0165"}, std::pair{"DII_COFINS_ALIQ", "0.076"},
          std::pair{"DII_QUANT", "4"}, std::pair{"DII_VUCV", "13.5"}})
        EXPECT_EQ(Coluna(QStringLiteral("select ") + coluna + onde + QString::number(sem)), valor) << coluna;
    TTab_DI_ITEM::Update_AbreDi(8101);
    EXPECT_EQ(
        Inteiro("select count(*) from DI_ITEM where AD_ID=8101 and DII_VALOR is null and DII_PIS is null "
                "and DII_COFINS is null and DII_PIS_ALIQ=0.0165"),
        1);

    // Read before a change made elsewhere: refused in words, nothing written.
    const struct {
        const char* nome;
        const char* mudanca;
        QString mensagem;
    } casos[] = {
        {"alterado", "update DI_ITEM set DII_QUANT=9 where DII_ID=%1", MsgRegistroMudouOutraEstacao},
        {"apagado", "delete from DI_ITEM where DII_ID=%1", MsgRegistroApagadoOutraEstacao},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const DI_ITEM_Lido antes = lido(com);
        ExecutaTeste(QString::fromLatin1(c.mudanca).arg(com));
        const QString quant = Coluna(QStringLiteral("select count(*)||'/'||coalesce(max(DII_VUCV),0)") +
                                     onde + QString::number(com));
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_FALSE(EmTransacao([&](TransacaoBanco& t) { TTab_DI_ITEM::Update(t, antes, 2, 99); }));
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_FALSE(EmTransacao([&](TransacaoBanco& t) { TTab_DI_ITEM::Delete(t, antes); }));
        EXPECT_EQ(Coluna(QStringLiteral("select count(*)||'/'||coalesce(max(DII_VUCV),0)") + onde +
                         QString::number(com)),
                  quant);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    altera([&](TransacaoBanco& t) { TTab_DI_ITEM::Delete(t, lido(sem)); });
    EXPECT_EQ(Inteiro("select count(*) from DI_ITEM where AD_ID=8101"), 0);
}

// Production-batch lines

TEST(TTabItemlp, ChaveDaSequenciaECustoNulo) {
    PreparaLote();
    TTab_ITEMLP::Insert(ValorNulo, Lote, ProdutoEscritores, 10, 0, 0, ValorNulo, false);
    const int chave = Inteiro("select gen_id(GEN_ITEMLP_ILP_ID,0) from rdb$database");
    EXPECT_EQ(Inteiro("select LOP_ID from ITEMLP where ILP_ID=" + QString::number(chave)), Lote);
    EXPECT_TRUE(Nula("select ILP_CUSTO from ITEMLP where ILP_ID=" + QString::number(chave)));
    EXPECT_EQ(Linha(chave, "ILP_QUANT").toDouble(), 10);

    // Handed back: nothing is written until the caller's batch runs it.
    QStringList lote = {TTab_ITEMLP::Insert(8150, Lote, ProdutoEscritores, 2.5, 1, 0.5, 12.75, true)};
    EXPECT_TRUE(lote.first().startsWith("INSERT INTO ITEMLP(")) << lote.first().toStdString();
    EXPECT_EQ(Linhas(Lote), 1);
    ASSERT_TRUE(Bdfb->ExecSQLList(lote));
    EXPECT_EQ(Linha(8150, "ILP_CUSTO").toDouble(), 12.75);
    EXPECT_EQ(Linha(8150, "ILP_QUANT_S").toDouble(), 1);
    EXPECT_EQ(Linha(8150, "ILP_QUANT_R").toDouble(), 0.5);
    EXPECT_EQ(TTab_ITEMLP::Insert(8151, Lote, ProdutoEscritores, 1, 0, 0, 0, false), "");
    EXPECT_EQ(Linha(8151, "ILP_CUSTO"), "0");
}

TEST(TTabItemlp, ReservaESeparacao) {
    PreparaLote();
    TTab_ITEMLP::Insert(8150, Lote, ProdutoEscritores, 10, 3, 6, ValorNulo, false);
    TTab_ITEMLP::Insert(8151, Lote, OutroProdutoEscritores, 10, 2, 4, ValorNulo, false);
    TTab_ITEMLP::Insert(8152, 8102, ProdutoEscritores, 10, 5, 5, ValorNulo, false);
    const auto quantidades = [](int ilp) {
        return Linha(ilp, "ILP_QUANT_R") + "/" + Linha(ilp, "ILP_QUANT_S");
    };
    EXPECT_EQ(quantidades(8150), "6/3");

    // What was separated goes back to reserved, for the whole batch.
    TTab_ITEMLP::Update_Lote_Zera_Separacao(Lote);
    EXPECT_EQ(quantidades(8150), "9/0");
    EXPECT_EQ(quantidades(8151), "6/0");
    EXPECT_EQ(quantidades(8152), "5/5") << "outro lote";
    TTab_ITEMLP::Update_Zera_Reserva(Lote);
    EXPECT_EQ(quantidades(8150), "0/0");
    EXPECT_EQ(quantidades(8152), "5/5");
}

// A line's cost is written inside the operation that holds its lot, and only on a line of that lot: one
// removed meanwhile undoes the operation.
TEST(TTabItemlp, CustoDaLinhaDoLoteNaOperacao) {
    PreparaLote();
    TTab_ITEMLP::Insert(8150, Lote, ProdutoEscritores, 10, 0, 0, ValorNulo, false);
    EXPECT_TRUE(EmTransacao([](TransacaoBanco& t) { TTab_ITEMLP::Update_CUSTO(t, Lote, 8150, 3.25); }));
    EXPECT_EQ(Linha(8150, "ILP_CUSTO"), "3.25");
    Roteiro().EsperaMensagem("Um ítem do lote foi removido em outra estação. Nada foi gravado.");
    EXPECT_FALSE(EmTransacao([](TransacaoBanco& t) {
        TTab_ITEMLP::Update_CUSTO(t, Lote, 8150, 9);
        TTab_ITEMLP::Update_CUSTO(t, 8102, 8150, 7);
    }));
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Linha(8150, "ILP_CUSTO"), "3.25") << "nada da operação fica";
}

TEST(TTabItemlp, ExclusaoPorMaterialOuLote) {
    PreparaLote();
    TTab_ITEMLP::Insert(8150, Lote, ProdutoEscritores, 1, 0, 0, ValorNulo, false);
    TTab_ITEMLP::Insert(8151, Lote, OutroProdutoEscritores, 1, 0, 0, ValorNulo, false);
    TTab_ITEMLP::Insert(8152, Lote, OutroProdutoEscritores, 1, 0, 0, ValorNulo, false);
    TTab_ITEMLP::Insert(8153, 8102, ProdutoEscritores, 1, 0, 0, ValorNulo, false);
    TTab_ITEMLP::Delete(Lote, ProdutoEscritores);
    EXPECT_EQ(Linhas(Lote), 2);
    EXPECT_EQ(Linhas(8102), 1);
    TTab_ITEMLP::Delete_Todos(Lote);
    EXPECT_EQ(Linhas(Lote), 0);
    EXPECT_EQ(Linhas(8102), 1);
}

// Payment-condition instalments

TEST(ItemfpInsert, ParcelasNumLoteUnicoTemChavesSeguidas) {
    BancoEscritores();
    ExecutaTodos({
        "delete from FP where FP_ID between 8100 and 8199",
        "insert into FP(FP_ID,FP_DESCRICAO)values(8101,'30/60')",
    });
    QStringList lote = {ITEMFP_Insert(8101, 30, 50, true), ITEMFP_Insert(8101, 60, 50, true)};
    EXPECT_EQ(Inteiro("select count(*) from ITEMFP where FP_ID=8101"), 0);
    ASSERT_TRUE(Bdfb->ExecSQLList(lote));
    EXPECT_EQ(ITEMFP_Insert(8101, 90, 0.5), "");
    QStringList parcelas;
    QSqlQuery q(BancoTeste().FDCon);
    q.exec("select IFP_DIAS,IFP_PERCENTUAL from ITEMFP where FP_ID=8101 order by IFP_ID");
    while (q.next())
        parcelas << q.value(0).toString() + ':' + q.value(1).toString();
    EXPECT_EQ(parcelas, (QStringList{"30:50", "60:50", "90:0.5"}));
    EXPECT_EQ(Inteiro("select max(IFP_ID)-min(IFP_ID) from ITEMFP where FP_ID=8101"), 2);
}

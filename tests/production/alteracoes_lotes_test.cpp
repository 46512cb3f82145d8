// Changes of a lot after its creation: the two-line notes prompt, customer, notes, document, alpha code,
// validity and lot dates with their 370-day limit, label remarks shared through TEXTO, product with its
// serials, service cost and the confirmed-lot refusals.
#include "core/formularios.h"
#include "core/frmlocalizacli.h"
#include "core/frmlocalizamat.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "production/frm2obs.h"
#include "production/frmnslote.h"
#include "production/frmproducao1.h"
#include "production/lotes.h"
#include "production/lotes_alteracoes.h"
#include "production/lotes_cancelamento.h"
#include "stock/movimenta_estoque.h"
#include "taxrules/bloqueio_fiscal.h"
#include "tests/core/dialogos_qt_teste.h"
#include "tests/production/banco_producao.h"
#include "tests/production/roteiro_apoio.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

class AlteracoesLotes : public ::testing::Test {
protected:
    void SetUp() override {
        Limpa();
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(2, "C1", "PLACA");
        InsereMaterial(4, "PROD2", "OUTRO MONTADO");
        Executa("update materiais set mat_pm='S' where mat_pk in (1,4)");
        InserePessoa(8001, "ANA TESTE");
        direitosAntes_ = Direitos;
        Direitos.fill(QChar());
        hojeAntes_ = DataHoraServidor;
        DataHoraServidor = QDateTime(QDate(2024, 5, 20), QTime(10, 0));
        Roteiro().Limpa();
    }
    void TearDown() override {
        InstalaInterceptadorFormularios({});
        InstalaChecaInativoLotes({});
        Direitos = direitosAntes_;
        DataHoraServidor = hojeAntes_;
        Limpa();
        EXPECT_FALSE(Roteiro().Pendentes());
        Roteiro().Limpa();
    }
    static void Limpa() {
        Executa("delete from fluxo_novo");
        Executa("delete from materiais_saldo");
        EsvaziaProducao();
        Executa("delete from texto where txt_texto starting with 'ETQ '");
    }
    static void SomenteUsuario() {
        Direitos.fill(u'N');
        Direitos[18] = u'S';
    }
    // The column as text; "<null>" for NULL.
    static QString Coluna(int lote, const char* coluna) {
        return Valor(
            QStringLiteral("select coalesce(cast(%1 as varchar(60)),'<null>') from lotep where lop_id=%2")
                .arg(coluna)
                .arg(lote));
    }
    static void Valor_(double valor) { RespondeValor(valor); }
    static void Data(QDate data) {
        RespostaDialogo r;
        r.confirmado = true;
        r.data1 = QDateTime(data, QTime());
        Roteiro().Responde(TipoDialogo::PedeData, r);
    }
    // The next two-line prompt answered with these texts ("Seguir"), or cancelled.
    // `durante` runs while the prompt is up (another workstation acting).
    static void Responde2Obs(const QString& t1, const QString& t2, bool seguir = true,
                             QString* titulo = nullptr, std::function<void()> durante = {}) {
        InstalaInterceptadorFormularios([=](QDialog& d, const QString&) {
            auto& f = dynamic_cast<Tfrm2Obs&>(d);
            if (titulo) *titulo = f.lab->text();
            if (durante) durante();
            f.edtSenha->clear();
            QTest::keyClicks(f.edtSenha, t1);
            f.edt2->clear();
            QTest::keyClicks(f.edt2, t2);
            if (seguir)
                f.cmdOKClick();
            else
                f.cmdEsc->click();
            return 0;
        });
    }
    static void Abre(TfrmProducao1& f, int lote) {
        ASSERT_TRUE(f.LocalizaLote(lote));
        ASSERT_EQ(f.LoteSelecionado(), lote);
    }
    // "Alterar Data do Lote" of the lot open in `f`, the date asked answered with `dia`.
    static void Redata(TfrmProducao1& f, QDate dia) {
        Roteiro().RespondeSN(true, "data desse lote?");
        Data(dia);
        f.Item("Alterar Data do Lote")->trigger();
    }

private:
    std::array<QChar, QuantidadeDireitos> direitosAntes_;
    QDateTime hojeAntes_;
};

TEST_F(AlteracoesLotes, PromptDeDuasObservacoes) {
    QString a = "PRIMEIRA", b = "SEGUNDA", titulo;
    Responde2Obs("mudou", "", false, &titulo);
    EXPECT_FALSE(Pede2Obs("  ", a, b));
    EXPECT_EQ(titulo, "Digite a Observação:");
    EXPECT_EQ(a, "PRIMEIRA");
    EXPECT_EQ(b, "SEGUNDA");
    Responde2Obs("", "", true, &titulo);
    EXPECT_TRUE(Pede2Obs("Observações:", a, b));
    EXPECT_EQ(titulo, "Observações:");
    EXPECT_EQ(a, "");
    EXPECT_EQ(b, "");
    Responde2Obs("linha um", QString(120, u'x'));
    EXPECT_TRUE(Pede2Obs("Observações:", a, b));
    EXPECT_EQ(a, "LINHA UM");
    EXPECT_EQ(b, QString(100, u'X'));
}

TEST_F(AlteracoesLotes, ObservacoesDoLoteGravadasEmMaiusculas) {
    InsereLote({100, "C", "2024-05-20 09:00:00", "PROD1", 5, "lop_obs='VELHA'"});
    TfrmProducao1 f;
    Abre(f, 100);
    Responde2Obs("nova obs", "");
    f.Item("Observações do Lote de Produção")->trigger();
    EXPECT_EQ(Coluna(100, "lop_obs"), "NOVA OBS");
    EXPECT_EQ(Coluna(100, "coalesce(lop_obs2,'')"), "") << "a segunda, que não mudou, continua vazia";
    EXPECT_EQ(f.edtObs->text(), "NOVA OBS");
}

TEST_F(AlteracoesLotes, EtiquetasCompartilhamOTexto) {
    InsereLote({100, "E"});
    InsereLote({200, "E"});
    TfrmProducao1 f;
    Abre(f, 100);
    Responde2Obs("etq fragil", "etq lado");
    f.Item("Redefinir observações das etiquetas")->trigger();
    Abre(f, 200);
    Responde2Obs("ETQ FRAGIL", "");
    f.Item("Redefinir observações das etiquetas")->trigger();
    EXPECT_EQ(Contagem("select count(*) from texto where txt_texto starting with 'ETQ '"), 2);
    EXPECT_EQ(Coluna(100, "txt_id_etiq1"), Coluna(200, "txt_id_etiq1"));
    EXPECT_EQ(Coluna(200, "txt_id_etiq2"), "<null>");
    const EtiquetasLote lidas = LeEtiquetasLote(100);
    EXPECT_EQ(lidas.texto1, "ETQ FRAGIL");
    EXPECT_EQ(lidas.texto2, "ETQ LADO");
    // Clearing one lot's remark leaves the shared text.
    EXPECT_TRUE(GravaEtiquetasLote(100, lidas, "  ", lidas.texto2));
    EXPECT_EQ(Coluna(100, "txt_id_etiq1"), "<null>");
    EXPECT_EQ(Contagem("select count(*) from texto where txt_texto='ETQ FRAGIL'"), 1);
}

// Another workstation changes the lot's label remarks while the prompt is up: a remark this user changed
// is written only over the one it showed, both in one transaction (no text row is left behind by a
// refused change), and a remark this user left alone is not written back.
TEST_F(AlteracoesLotes, EtiquetasMudadasEmOutraEstacaoDuranteAPerguntaNaoSaoSobrescritas) {
    const struct {
        const char* caso;
        const char* texto1; // the user's answers
        const char* texto2;
        const char* daOutra;
        bool recusada;
        const char* etiq1; // the columns afterwards
        const char* etiq2;
    } casos[] = {
        {"a mesma observação", "etq nova", "ETQ B", "update lotep set txt_id_etiq1=9003 where lop_id=100",
         true, "9003", "9002"},
        {"a outra observação, as duas mudadas", "etq nova", "",
         "update lotep set txt_id_etiq2=null where "
         "lop_id=100",
         true, "9001", "<null>"},
        {"só a outra mudada aqui", "ETQ A", "etq nova", "update lotep set txt_id_etiq1=9003 where lop_id=100",
         false, "9003", "nova"},
    };
    SomenteUsuario();
    SegundaEstacao b;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Executa("delete from lotep");
        Executa("delete from texto where txt_texto starting with 'ETQ '");
        for (const auto& [id, texto] : {std::pair{9001, "ETQ A"}, {9002, "ETQ B"}, {9003, "ETQ C"}})
            Executa(QStringLiteral("insert into texto(txt_id,txt_texto) values(%1,'%2')").arg(id).arg(texto));
        InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 5, "txt_id_etiq1=9001,txt_id_etiq2=9002"});
        TfrmProducao1 f;
        Abre(f, 100);
        Responde2Obs(QString::fromUtf8(c.texto1), QString::fromUtf8(c.texto2), true, nullptr,
                     [&b, sql = QString(c.daOutra)] { b.Faz([sql] { Bdfb->ExecSQL(sql); }); });
        if (c.recusada) Roteiro().EsperaMensagem(MsgEtiquetasAlteradas);
        f.Item("Redefinir observações das etiquetas")->trigger();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Coluna(100, "txt_id_etiq1"), QString::fromLatin1(c.etiq1));
        if (QByteArray(c.etiq2) == "nova")
            EXPECT_EQ(Valor("select t.txt_texto from lotep l join texto t on t.txt_id=l.txt_id_etiq2 where "
                            "l.lop_id=100"),
                      "ETQ NOVA");
        else
            EXPECT_EQ(Coluna(100, "txt_id_etiq2"), QString::fromLatin1(c.etiq2));
        EXPECT_EQ(Contagem("select count(*) from texto where txt_texto='ETQ NOVA'"), c.recusada ? 0 : 1);
    }
}

TEST_F(AlteracoesLotes, ConfirmadoRecusadoSalvoAdministrador) {
    InsereLote({100, "C", "2024-05-20 09:00:00", "PROD1", 5, "lop_doc=77"});
    TfrmProducao1 f;
    Abre(f, 100);
    // Ordinary user: the message and nothing else.
    SomenteUsuario();
    for (const char* item : {"Definir Número do Documento / PCP", "Limpar Número do Documento / PCP",
                             "Redefinir Data de Validade", "Alterar Data do Lote", "Mudar Produto do Lote",
                             "Definir custo do serviço unitário"}) {
        SCOPED_TRACE(item);
        Roteiro().EsperaMensagem("Este lote já foi confirmado.");
        f.Item(QString::fromUtf8(item))->trigger();
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(Coluna(100, "lop_doc"), "77");

    // Administrator: the document after the same message, the dates without it.
    Direitos[0] = u'S';
    Roteiro().EsperaMensagem("Este lote já foi confirmado.");
    Valor_(1234.9);
    f.Item("Definir Número do Documento / PCP")->trigger();
    EXPECT_EQ(Coluna(100, "lop_doc"), "1234");
    EXPECT_EQ(f.edtDoc->text(), "1234");
    Roteiro().EsperaMensagem("Este lote já foi confirmado.");
    Roteiro().RespondeSN(true, "número do documento / PCP?");
    f.Item("Limpar Número do Documento / PCP")->trigger();
    EXPECT_EQ(Coluna(100, "lop_doc"), "<null>");
    Roteiro().RespondeSN(true, "data desse lote?");
    Data(QDate(2023, 7, 25)); // 300 days ago
    f.Item("Alterar Data do Lote")->trigger();
    EXPECT_TRUE(Coluna(100, "lop_data").startsWith("2023-07-25"));
    EXPECT_EQ(f.LoteSelecionado(), 100) << "a visão acompanha a nova data";
    // Still refused for everyone: product and service cost.
    Roteiro().EsperaMensagem("Este lote já foi confirmado.");
    f.Item("Definir custo do serviço unitário")->trigger();
}

// The lot confirmed on another workstation while the change was being asked: the changes refused for a
// confirmed lot are not written, and the user is told.
TEST_F(AlteracoesLotes, ConfirmadoEmOutraEstacaoDuranteAAlteracaoNadaMuda) {
    struct Caso {
        const char* item;
        std::function<void()> respostas; // the last queued dialog is where the other workstation acts
        const char* coluna;
        const char* antes;
    };
    const Caso casos[] = {
        {"Mudar Produto do Lote", [] { Roteiro().RespondeSN(true, "mantendo a estrutura"); }, "mat_id",
         "PROD1"},
        {"Definir custo do serviço unitário", [] { Valor_(12); }, "cast(lop_custo_serv_unit*100 as integer)",
         "350"},
        {"Alterar Data do Lote", [] { Roteiro().RespondeSN(true, "data desse lote?"); },
         "cast(lop_data as date)", "2024-05-01"},
    };
    SomenteUsuario();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.item);
        EsvaziaProducao();
        InsereMaterial(1, "PROD1", "PRODUTO MONTADO");
        InsereMaterial(4, "PROD2", "OUTRO MONTADO");
        Executa("update materiais set mat_pm='S' where mat_pk in (1,4)");
        InsereLote({100, "E", "2024-05-01 09:00:00", "PROD1", 2, "lop_custo_serv_unit=3.5"});
        TfrmProducao1 f;
        Abre(f, 100);
        SegundaEstacao b;
        c.respostas();
        Roteiro().Durante(
            [&b] { b.Faz([] { Bdfb->ExecSQL("update lotep set lop_situacao='C' where lop_id=100"); }); });
        const QString item = QString::fromUtf8(c.item);
        if (item == u"Alterar Data do Lote") Data(QDate(2024, 5, 10));
        if (item == u"Mudar Produto do Lote")
            AoAbrir<TfrmLocalizaMat>([](TfrmLocalizaMat* l) {
                QTest::keyClicks(l->edt1, "PROD2");
                l->cmdSeguir->click();
            });
        Roteiro().EsperaMensagem("Este lote já foi confirmado.");
        f.Item(QString::fromUtf8(c.item))->trigger();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Coluna(100, c.coluna), QString::fromLatin1(c.antes));
    }
}

// Another workstation changes the same field of the lot while this user is asked about it: the field is
// written only over the value the screen showed, else the user is told and the other's value stays.
TEST_F(AlteracoesLotes, CampoMudadoEmOutraEstacaoDuranteAPerguntaNaoESobrescrito) {
    struct Caso {
        const char* item;
        std::function<void()> respostas; // the last queued dialog is where the other workstation acts
        const char* daOutra;
        const char* coluna;
        const char* fica;
        bool administrador;
    };
    const Caso casos[] = {
        {"Limpar Definição do Cliente", [] { Roteiro().RespondeSN(true, "limpar a definição"); },
         "update lotep set p_id=8002 where lop_id=100", "p_id", "8002", false},
        {"Definir Número do Documento / PCP", [] { Valor_(500); },
         "update lotep set lop_doc=88 where lop_id=100", "lop_doc", "88", false},
        {"Limpar Número do Documento / PCP", [] { Roteiro().RespondeSN(true, "número do documento / PCP?"); },
         "update lotep set lop_doc=88 where lop_id=100", "lop_doc", "88", false},
        {"Redefinir Lote Alpha",
         [] { Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "NOVO", "Informe o Lote Alpha:"); },
         "update lotep set lop_alpha='DA OUTRA' where lop_id=100", "lop_alpha", "DA OUTRA", false},
        {"Alterar Data do Lote", [] { Roteiro().RespondeSN(true, "data desse lote?"); },
         "update lotep set lop_data='2024-05-15' where lop_id=100", "cast(lop_data as date)", "2024-05-15",
         true},
        {"Definir custo do serviço unitário", [] { Valor_(12); },
         "update lotep set lop_custo_serv_unit=7 where lop_id=100", "cast(lop_custo_serv_unit as integer)",
         "7", false},
    };
    InserePessoa(8002, "BRUNO OUTRO");
    SegundaEstacao b;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.item);
        SomenteUsuario();
        if (c.administrador) Direitos[0] = u'S';
        Executa("delete from lotep");
        InsereLote({100, "E", "2024-05-01 09:00:00", "PROD1", 2,
                    "p_id=8001,lop_doc=77,lop_alpha='VELHO',lop_custo_serv_unit=3.5"});
        TfrmProducao1 f;
        Abre(f, 100);
        c.respostas();
        Roteiro().Durante([&b, sql = QString(c.daOutra)] { b.Faz([sql] { Bdfb->ExecSQL(sql); }); });
        if (QByteArray(c.item) == "Alterar Data do Lote") Data(QDate(2024, 5, 10));
        Roteiro().EsperaMensagem("O lote foi alterado em outra estação. Nada foi gravado.");
        f.Item(QString::fromUtf8(c.item))->trigger();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Coluna(100, c.coluna), QString::fromLatin1(c.fica));
    }
}

TEST_F(AlteracoesLotes, DatasAte370DiasAtras) {
    EXPECT_TRUE(DataLoteAceita(QDate(2024, 5, 20).addDays(-369)));
    EXPECT_FALSE(DataLoteAceita(QDate(2024, 5, 20).addDays(-371)));
    EXPECT_FALSE(DataLoteAceita(QDate(2024, 5, 20).addDays(-370))) << "10:00";
    EXPECT_TRUE(DataLoteAceita(QDate(2030, 1, 1)));
    DataHoraServidor = QDateTime(QDate(2024, 5, 20), QTime(0, 0));
    EXPECT_TRUE(DataLoteAceita(QDate(2024, 5, 20).addDays(-370))) << "meia-noite";
    DataHoraServidor = QDateTime(QDate(2024, 5, 20), QTime(10, 0));

    InsereLote({100, "E"});
    TfrmProducao1 f;
    Abre(f, 100);
    Roteiro().RespondeSN(true, "data de validade desse lote?");
    Data(QDate(2023, 4, 15)); // 401 days ago
    Roteiro().EsperaMensagem("Data Inválida.");
    f.Item("Redefinir Data de Validade")->trigger();
    EXPECT_EQ(Coluna(100, "lop_dt_validade"), "<null>");
    Roteiro().RespondeSN(true);
    Data(QDate(2025, 12, 31));
    f.Item("Redefinir Data de Validade")->trigger();
    EXPECT_TRUE(Coluna(100, "lop_dt_validade").startsWith("2025-12-31"));
    Roteiro().RespondeSN(false);
    f.Item("Redefinir Data de Validade")->trigger();
    Roteiro().RespondeSN(true);
    Data(QDate(2023, 4, 15));
    Roteiro().EsperaMensagem("Data Inválida.");
    f.Item("Alterar Data do Lote")->trigger();
    EXPECT_TRUE(Coluna(100, "lop_data").startsWith("2024-05-20"));
}

// A confirmed lot of a closed month (in a filed K230) is neither redated, nor cancelled, nor
// unconfirmed: told before anything is asked. One of an open month is not moved into the closed one.
TEST_F(AlteracoesLotes, LoteConfirmadoDoMesFechadoNaoMuda) {
    Direitos.fill(u'S');
    Executa("insert into apuracao(apu_id,apu_mes,apu_ano) values(981801,4,2024)");
    InsereLote({100, "C", "2024-03-10 09:00:00", "PROD1", 5});
    InsereLote({101, "C", "2024-05-10 09:00:00", "PROD1", 5});
    InsereItemLote(90100, 100, "C1", 1);
    TfrmProducao1 f;
    Abre(f, 100);
    Roteiro().EsperaMensagem(QStringLiteral("está fechado."));
    f.Item("Alterar Data do Lote")->trigger();
    EXPECT_FALSE(Roteiro().Pendentes());
    for (const auto& escreve : {CancelaLoteConfirmado, DesconfirmaLoteConfirmado}) {
        Roteiro().EsperaMensagem(QStringLiteral("está fechado."));
        EXPECT_FALSE(escreve(100));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(Coluna(100, "lop_situacao"), "C");
    EXPECT_EQ(Coluna(100, "lop_data_c"), "<null>");
    EXPECT_TRUE(Coluna(100, "lop_data").startsWith("2024-03-10"));

    Abre(f, 101);
    Roteiro().RespondeSN(true, "data desse lote?");
    Data(QDate(2024, 4, 25));
    Roteiro().EsperaMensagem(QStringLiteral("está fechado."));
    f.Item("Alterar Data do Lote")->trigger();
    EXPECT_TRUE(Coluna(101, "lop_data").startsWith("2024-05-10"));
    Roteiro().RespondeSN(true, "data desse lote?");
    Data(QDate(2024, 5, 15));
    f.Item("Alterar Data do Lote")->trigger();
    EXPECT_TRUE(Coluna(101, "lop_data").startsWith("2024-05-15"));
    Executa("delete from apuracao where apu_id=981801");
}

// An administrator re-dating a confirmed lot moves its stock movements with it, in the same operation: the
// production (K230/K235, by the lot's date) and the ledger (K200, by the movements' dates) stay in one
// month, and the running balances are those of the movements in their new order.
TEST_F(AlteracoesLotes, LoteConfirmadoRedatadoLevaSeuMovimentoDeEstoque) {
    Executa("update or insert into estoques(est_id,est_nome) values(1,'ESTOQUE 1') matching(est_id)");
    Executa("update materiais set mat_prcom=10 where mat_pk in (1,2)");
    InsereLote({100, "C", "2024-05-20 00:00:00", "PROD1", 5});
    const auto move = [](const char* mat, int quant, int flu_tipo, int doc, const char* dia) {
        TransacaoBanco t;
        ASSERT_TRUE(TdmoB::Movimenta_Estoque(t, TdmoB::EstoqueNormal, QString::fromLatin1(mat), Moeda(quant),
                                             Moeda(), false, flu_tipo, doc, -1, -1,
                                             QString::fromLatin1(dia)));
        t.Confirma();
    };
    // Other documents around the lot, then the lot's own production on the 20th.
    move("PROD1", 10, TdmoB::FluxoTransferenciaInterna, 0, "01/05/2024");
    move("C1", 8, TdmoB::FluxoTransferenciaInterna, 0, "05/05/2024");
    move("PROD1", -3, TdmoB::FluxoTransferenciaInterna, 0, "10/05/2024");
    move("C1", -1, TdmoB::FluxoTransferenciaInterna, 0, "12/05/2024");
    move("PROD1", 5, FluxoProducao, 100, "20/05/2024");
    move("C1", -2, FluxoProducao, 100, "20/05/2024");
    // Day and running balance of each of a product's movements, in the ledger's order.
    const auto razao = [](int mat_pk) {
        return Valor(
            QStringLiteral("select list(d,' ') from(select extract(day from flu_data)||':'||"
                           "cast(flu_saldo_est as integer)||'/'||cast(flu_saldo_tot as integer) as d "
                           "from fluxo_novo where mat_pk=%1 order by flu_data,flu_id)")
                .arg(mat_pk));
    };
    ASSERT_EQ(razao(1), "1:10/10 10:7/7 20:12/12");
    ASSERT_EQ(razao(2), "5:8/8 12:7/7 20:5/5");

    Direitos[0] = u'S';
    TfrmProducao1 f;
    Abre(f, 100);
    Roteiro().RespondeSN(true, "data desse lote?");
    Data(QDate(2024, 5, 8));
    f.Item("Alterar Data do Lote")->trigger();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_TRUE(Coluna(100, "lop_data").startsWith("2024-05-08"));
    // PROD1: 10 on the 1st, then the lot's 5 (15), then the exit of 3 (12). C1: 8, the lot's 2 out (6),
    // then 1 out (5). The balances at the end don't change.
    EXPECT_EQ(razao(1), "1:10/10 8:15/15 10:12/12");
    EXPECT_EQ(razao(2), "5:8/8 8:6/6 12:5/5");
    EXPECT_EQ(TdmoB::fluxo_ultimo_saldo_antes_data(1, 1, QDateTime(QDate(2024, 5, 9), QTime())), Moeda(15));

    // And forward again, past the other movements.
    Roteiro().RespondeSN(true, "data desse lote?");
    Data(QDate(2024, 5, 15));
    f.Item("Alterar Data do Lote")->trigger();
    EXPECT_EQ(razao(1), "1:10/10 10:7/7 15:12/12");
    EXPECT_EQ(razao(2), "5:8/8 12:7/7 15:5/5");

    // Unconfirmed on another workstation while the date was asked: nothing moves.
    SegundaEstacao b;
    Roteiro().RespondeSN(true, "data desse lote?");
    Roteiro().Durante(
        [&b] { b.Faz([] { Bdfb->ExecSQL("update lotep set lop_situacao='E' where lop_id=100"); }); });
    Data(QDate(2024, 5, 2));
    Roteiro().EsperaMensagem("Este lote foi cancelado ou desconfirmado em outra estação. Nada foi gravado.");
    f.Item("Alterar Data do Lote")->trigger();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_TRUE(Coluna(100, "lop_data").startsWith("2024-05-15"));
    EXPECT_EQ(razao(1), "1:10/10 10:7/7 15:12/12");

    // A cancelled lot keeps its date: its reversal was made on its own day.
    Executa("update lotep set lop_situacao='C',lop_data_c='2024-05-18' where lop_id=100");
    Abre(f, 100);
    Roteiro().EsperaMensagem("Este lote foi cancelado. A data dele não pode ser alterada.");
    f.Item("Alterar Data do Lote")->trigger();
    EXPECT_TRUE(Coluna(100, "lop_data").startsWith("2024-05-15"));
}

// A lot re-dated to before an exit that had emptied the stock leaves that exit's remainder valued at the
// average cost after the lot, as the stock is valued (weighted average cost, Decreto 9.580/2018, art. 308),
// not at the lot's own unit cost.
TEST_F(AlteracoesLotes, LoteRedatadoAntesDeSaidaQueZerouOEstoqueDeixaOSaldoAoCustoMedio) {
    Executa("update or insert into estoques(est_id,est_nome) values(1,'ESTOQUE 1') matching(est_id)");
    Executa("update materiais set mat_prcom=5 where mat_pk=1");
    InsereLote({100, "C", "2024-05-10 00:00:00", "PROD1", 10});
    const auto move = [](int quant, int custo, int flu_tipo, int doc, const char* dia) {
        TransacaoBanco t;
        ASSERT_TRUE(TdmoB::Movimenta_Estoque(t, TdmoB::EstoqueNormal, QStringLiteral("PROD1"), Moeda(quant),
                                             Moeda(custo), custo > 0, flu_tipo, doc, -1, -1,
                                             QString::fromLatin1(dia)));
        t.Confirma();
    };
    move(10, 5, TdmoB::FluxoTransferenciaInterna, 0, "01/05/2024");
    move(-10, 0, TdmoB::FluxoTransferenciaInterna, 0, "05/05/2024");
    move(10, 5, TdmoB::FluxoTransferenciaInterna, 0, "07/05/2024");
    move(10, 7, FluxoProducao, 100, "10/05/2024");
    // Total balance and its value on a day of the ledger.
    const auto saldo = [](int dia) {
        return Valor(QStringLiteral("select cast(flu_saldo_tot as integer)||'/'||cast(flu_custo_tot as "
                                    "numeric(18,2)) from fluxo_novo where mat_pk=1 and flu_data='2024-05-%1'")
                         .arg(dia, 2, 10, QLatin1Char('0')));
    };
    // the 10 of the 7th at 5 and the lot's 10 at 7: 20 valued 120
    ASSERT_EQ(saldo(10), "20/120.00");

    Direitos[0] = u'S';
    TfrmProducao1 f;
    Abre(f, 100);
    Redata(f, QDate(2024, 5, 3));
    EXPECT_FALSE(Roteiro().Pendentes());
    // 1st: 10 at 5 = 50
    EXPECT_EQ(saldo(1), "10/50.00");
    // 3rd, the lot: 10 at 5 and 10 at 7, 20 valued 120 (average 6)
    EXPECT_EQ(saldo(3), "20/120.00");
    // 5th, 10 leave at the average 6: 10 valued 60
    EXPECT_EQ(saldo(5), "10/60.00");
    EXPECT_TRUE(saldo(7).startsWith("20/"));
}

TEST_F(AlteracoesLotes, LoteAlphaCortadoEm20) {
    InsereLote({100, "C", "2024-05-20 09:00:00", "PROD1", 5, "lop_alpha='VELHO'"});
    SomenteUsuario();
    Direitos[18] = u'N'; // no right needed
    TfrmProducao1 f;
    Abre(f, 100);
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "ABCDEFGHIJKLMNOPQRSTUV", "Informe o Lote Alpha:");
    f.Item("Redefinir Lote Alpha")->trigger();
    EXPECT_EQ(Roteiro().Mostrados().back().textoInicial, "VELHO");
    EXPECT_EQ(Coluna(100, "lop_alpha"), "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(AlteracoesLotes, ClienteInativoRecusado) {
    InsereLote({100, "E"});
    InserePessoa(8002, "BRUNO INATIVO");
    InstalaChecaInativoLotes([](int p_id) {
        if (p_id != 8002) return true;
        MostraMensagem("Esse cliente não pode ser selecionado pois está inativo.");
        return false;
    });
    TfrmProducao1 f;
    Abre(f, 100);
    for (const auto& [nome, gravado] :
         {std::pair{"BRUNO INATIVO", "<null>"}, std::pair{"ANA TESTE", "8001"}}) {
        Roteiro().RespondeSN(true, "redefinir o cliente");
        if (QString(nome).startsWith("BRUNO")) Roteiro().EsperaMensagem("inativo");
        AoAbrir<TfrmLocalizaCli>([nome = QString(nome)](TfrmLocalizaCli* l) {
            QTest::keyClicks(l->edt, nome);
            l->cmdSeguir->click();
        });
        f.Item("Redefinir Cliente")->trigger();
        EXPECT_EQ(Coluna(100, "p_id"), gravado);
    }
    Roteiro().RespondeSN(true, "limpar a definição do \rcliente");
    f.Item("Limpar Definição do Cliente")->trigger();
    EXPECT_EQ(Coluna(100, "p_id"), "<null>");
}

TEST_F(AlteracoesLotes, ProdutoMudaComSeusNumerosDeSerie) {
    InsereLote({100, "E", "2024-05-01 09:00:00", "PROD1", 2});
    InsereItemLote(1, 100, "C1", 1, 2);
    Executa("insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao) values(5001,1,'L',100,'PL')");
    Executa("insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao) values(5002,1,'N',100,'PL')");
    Executa("insert into ns_comp(nsc_id,mat_pk,nsc_e,ln_id_e,ns_situacao) values(6001,1,'L',100,'PL')");
    // Manufacturer serials: one the lot creates, one a note creates.
    Executa("insert into ns_fab(ns_pk,mat_pk,ns_id,ns_situacao,ns_tip,ns_doc,ns_defeito) "
            "values(7001,1,'FAB-A','0E','3',100,'N')");
    Executa("insert into ns_fab(ns_pk,mat_pk,ns_id,ns_situacao,ns_tip,ns_doc,ns_defeito) "
            "values(7002,1,'FAB-B','0E','1',100,'N')");
    TfrmProducao1 f;
    Abre(f, 100);
    Roteiro().RespondeSN(false, "mantendo a estrutura definida atualmente?");
    f.Item("Mudar Produto do Lote")->trigger();
    EXPECT_EQ(Coluna(100, "mat_id"), "PROD1");

    Roteiro().RespondeSN(true);
    AoAbrir<TfrmLocalizaMat>([](TfrmLocalizaMat* l) {
        QTest::keyClicks(l->edt1, "PROD2");
        l->cmdSeguir->click();
    });
    f.Item("Mudar Produto do Lote")->trigger();
    EXPECT_EQ(Coluna(100, "mat_id"), "PROD2");
    EXPECT_EQ(Coluna(100, "cast(lop_data as date)"), Valor("select current_date from rdb$database"));
    EXPECT_EQ(Valor("select mat_pk from ns_prod where nsp_id=5001"), "4");
    EXPECT_EQ(Valor("select mat_pk from ns_prod where nsp_id=5002"), "1") << "entrou por nota";
    EXPECT_EQ(Valor("select mat_pk from ns_comp where nsc_id=6001"), "4");
    EXPECT_EQ(Valor("select mat_pk from ns_fab where ns_pk=7001"), "4") << "criado pelo lote";
    EXPECT_EQ(Valor("select mat_pk from ns_fab where ns_pk=7002"), "1") << "criado por nota";
    EXPECT_EQ(Valor("select mat_id||'/'||cast(ilp_quant_r as integer) from itemlp where ilp_id=1"), "C1/2");
}

// A unit of the product that went out and comes back through the lot keeps its product and history:
// the change is refused, nothing moves.
TEST_F(AlteracoesLotes, ProdutoNaoMudaComRetornoDeSerieDoFabricante) {
    InsereLote({100, "E", "2024-05-01 09:00:00", "PROD1", 2});
    InsereItemLote(1, 100, "C1", 1, 2);
    Executa("insert into ns_prod(nsp_id,mat_pk,nsp_e,ln_id_e,ns_situacao) values(5001,1,'L',100,'PL')");
    Executa("insert into ns_fab(ns_pk,mat_pk,ns_id,ns_situacao,ns_tip,ns_doc,ns_defeito) "
            "values(7001,1,'FAB-A','SE','3',100,'N')");
    TfrmProducao1 f;
    Abre(f, 100);
    Roteiro().RespondeSN(true, "mantendo a estrutura definida atualmente?");
    AoAbrir<TfrmLocalizaMat>([](TfrmLocalizaMat* l) {
        QTest::keyClicks(l->edt1, "PROD2");
        l->cmdSeguir->click();
    });
    Roteiro().EsperaMensagem("retorno de números de série do fabricante");
    f.Item("Mudar Produto do Lote")->trigger();
    EXPECT_EQ(Coluna(100, "mat_id"), "PROD1");
    EXPECT_EQ(Valor("select mat_pk from ns_prod where nsp_id=5001"), "1");
    EXPECT_EQ(Valor("select mat_pk from ns_fab where ns_pk=7001"), "1");
}

TEST_F(AlteracoesLotes, CustoDoServicoUnitario) {
    InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 2, "lop_custo_serv_unit=3.5"});
    TfrmProducao1 f;
    Abre(f, 100);
    Valor_(12.3456);
    f.Item("Definir custo do serviço unitário")->trigger();
    EXPECT_EQ(Roteiro().Mostrados().back().valorInicial, 3.5);
    EXPECT_EQ(Roteiro().Mostrados().back().tipoNumero, u'F');
    EXPECT_EQ(Coluna(100, "cast(lop_custo_serv_unit*10000 as integer)"), "123456");
    // A cancelled prompt keeps the cost; a negative one is ignored.
    Roteiro().Cancela(TipoDialogo::PedeValor);
    f.Item("Definir custo do serviço unitário")->trigger();
    Valor_(-1);
    f.Item("Definir custo do serviço unitário")->trigger();
    EXPECT_EQ(Coluna(100, "cast(lop_custo_serv_unit*10000 as integer)"), "123456");
    EXPECT_EQ(f.LoteSelecionado(), 100);
}

TEST_F(AlteracoesLotes, ObservacoesDetalhadasSoLeituraSemDireito) {
    InsereLote({100, "C"});
    bool inserirOculto = false;
    InstalaInterceptadorFormularios([&](QDialog& d, const QString&) {
        inserirOculto = d.findChild<QPushButton*>("cmdInserir")->isHidden();
        return 0;
    });
    TfrmProducao1 f;
    Abre(f, 100);
    f.Item("Observações Detalhadas")->trigger();
    EXPECT_FALSE(inserirOculto);
    Direitos.fill(u'N');
    f.Item("Observações Detalhadas")->trigger();
    EXPECT_TRUE(inserirOculto);
}

// The lot's heading on the screen of the other materials breaks its lines as a label does.
TEST_F(AlteracoesLotes, OutrosMateriaisMostramOLoteEmTresLinhas) {
    InsereLote({100, "E", "2024-05-20 09:00:00", "PROD1", 5});
    RegistraFormulario(QStringLiteral("TfrmNsLote"), [] { return std::make_unique<TfrmNsLote>(); });
    QString rotulo;
    InstalaInterceptadorFormularios([&](QDialog& d, const QString& nome) {
        if (nome == "TfrmNsLote") rotulo = d.property("labMat").toString();
        return 0;
    });
    TfrmProducao1 f;
    Abre(f, 100);
    f.Item("Definir Outros Materiais Vinculados ao lote")->trigger();
    const QStringList linhas = rotulo.split(u'\n');
    ASSERT_EQ(linhas.size(), 3) << rotulo.toStdString();
    EXPECT_TRUE(linhas[0].startsWith("Lote: 100"));
    EXPECT_EQ(linhas[2], "Quantidade: 5");
    EXPECT_FALSE(rotulo.contains(u'\r'));
}

} // namespace

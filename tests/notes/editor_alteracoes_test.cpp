// Changes of items already entered on the note editor: removal with the totals, the order of the items
// and the tax detail opened from the grid.
#include "core/aborta.h"
#include "core/formularios.h"
#include "core/frmlocalizamat.h"
#include "core/tab_notas.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/frmitem_impostos.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmnotas_itens_alteracoes.h"
#include "notes/notas_itens_alteracoes.h"
#include "notes/notas_itens_entrada.h"
#include "taxrules/cfop.h"
#include "tests/notes/dialogos_nota_apoio.h"
#include "tests/notes/editor_apoio.h"
#include "tests/notes/formularios_valores.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

class EditorAlteracoes : public BancoEditor {
protected:
    static std::unique_ptr<TfrmNotaS_Itens> Editor(int nota) {
        auto f = std::make_unique<TfrmNotaS_Itens>();
        f->PreparaDaNota(nota);
        f->FormActivate();
        return f;
    }
    static void Seleciona(TfrmNotaS_Itens& f, int itn_id) {
        for (int l = 0; l < f.Linhas(); ++l)
            if (ChaveLinha(f, l) == itn_id) return f.grd->setCurrentIndex(f.grd->model()->index(l, 0));
        FAIL() << "item " << itn_id << " fora da grade";
    }
    static int ChaveLinha(TfrmNotaS_Itens& f, int linha) {
        f.grd->setCurrentIndex(f.grd->model()->index(linha, 0));
        return ChaveItemSelecionado(f);
    }
    static int Itens(int nota) {
        return ValorTeste(QStringLiteral("select count(*) from itemns where not_id=%1").arg(nota)).toInt();
    }
    // The items' unit prices in the note's order (the order of their keys).
    static std::vector<double> Ordem(int nota) {
        std::vector<double> precos;
        for (int id : {0, 1, 2}) {
            const QVariant v = ValorTeste(
                QStringLiteral("select itn_prven from itemns where not_id=%1 order by itn_id rows %2 to %2")
                    .arg(nota)
                    .arg(id + 1));
            if (v.isValid() && !v.isNull()) precos.push_back(v.toDouble());
        }
        return precos;
    }
    static QString Etiquetas(int itn_id) { return TTab_ITEMNS_ETIQUETA::RetornaEtiquetas(itn_id); }
    // The product TNALT1 of the alteration tests, without IPI.
    static void ProdutoAlterado() {
        ExecutaTeste("delete from ta_tipi where ncm='94032000'");
        if (ValorTeste("select count(*) from materiais where mat_id='TNALT1'").toInt() == 0)
            ExecutaTeste("insert into "
                         "materiais(mat_pk,mat_id,mat_descricao,mat_ncm,mat_origem,mat_cst_int,mat_cst_fora,"
                         "mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,mat_mva_fora,mat_prven,mat_"
                         "pm,mat_ativo)"
                         "values(gen_id(gen_materiais_mat_pk,1),'TNALT1','DESC "
                         "TNALT1','9403.20.00','0','00','00','41',"
                         "1,1,1,0,0,20,'N','S')");
    }
};

TEST_F(EditorAlteracoes, RemoverItemRecalculaTotaisELimpaIestNoUltimo) {
    Nota(7820, "not_frete=0,not_seguro=0,not_iest='123456'");
    const int primeiro = ItemEditorNota(7820, {.quant = 2, .prven = 100, .icms = 18});
    const int segundo = ItemEditorNota(7820, {.quant = 1, .prven = 50, .icms = 18});
    TTab_ITEMNS_ETIQUETA::Insert(primeiro, QStringLiteral("ET1"));
    auto f = Editor(7820);

    Seleciona(*f, primeiro);
    Roteiro().RespondeSN(false, "remover o ítem selecionado");
    f->cmdRI->click();
    EXPECT_EQ(Itens(7820), 2);

    Roteiro().RespondeSN(true, "remover o ítem selecionado");
    f->cmdRI->click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Itens(7820), 1);
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from itemns_etiqueta where itn_id=%1").arg(primeiro))
                  .toInt(),
              0);
    EXPECT_DOUBLE_EQ(ColunaNota(7820, "not_vp"), 50);
    EXPECT_EQ(f->edtVP->text(), "50,00");
    EXPECT_EQ(f->Linhas(), 1);
    EXPECT_EQ(Texto("select not_iest from notas where not_id=7820").trimmed(), "123456");

    Seleciona(*f, segundo);
    Roteiro().RespondeSN(true, "remover o ítem selecionado");
    f->cmdRI->click();
    EXPECT_EQ(Itens(7820), 0);
    EXPECT_DOUBLE_EQ(ColunaNota(7820, "not_vp"), 0);
    EXPECT_TRUE(Nulo("select not_iest from notas where not_id=7820"));
}

// The buyer's use chosen on the header: written to the note, and the item's ICMS base takes the IPI (use and
// consumption: 1.100,00 and 198,00) or leaves it out (resale, or the sale's CFOP: 1.000,00 and 180,00).
TEST_F(EditorAlteracoes, UsoDoDestinatarioRecalculaOIcmsDosItens) {
    Nota(7860, "not_vp=1000,not_frete=0,not_seguro=0,cf_ie='123'");
    const int item = ItemEditorNota(
        7860, {.quant = 1, .prven = 1000, .icms = 18, .vipi = 100, .bcIpi = 1000, .matIpi = 10});
    auto f = Editor(7860);
    EXPECT_EQ(f->cboUsoDest->currentIndex(), 0);
    const struct {
        int indice;
        const char* gravado;
        double base;
        const char* icms;
    } escolhas[] = {{2, "C", 1100, "198,00"}, {1, "R", 1000, "180,00"}, {0, "", 1000, "180,00"}};
    for (const auto& e : escolhas) {
        SCOPED_TRACE(e.indice);
        f->cboUsoDest->setCurrentIndex(e.indice);
        emit f->cboUsoDest->activated(e.indice);
        EXPECT_EQ(Texto("select coalesce(not_uso_dest,'') from notas where not_id=7860").trimmed(),
                  e.gravado);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_bc_icms"), e.base);
        EXPECT_EQ(f->edtVICMS->text(), e.icms);
    }
}

// Another workstation recorded a use meanwhile: nothing is written over it and the choice goes back.
TEST_F(EditorAlteracoes, UsoDoDestinatarioMudadoEmOutraEstacaoNaoESobrescrito) {
    Nota(7861, "not_vp=1000,not_frete=0,not_seguro=0,cf_ie='123'");
    ItemEditorNota(7861, {.quant = 1, .prven = 1000, .icms = 18, .vipi = 100, .bcIpi = 1000, .matIpi = 10});
    auto f = Editor(7861);
    AlteraNota(7861, "not_uso_dest='C'");
    Roteiro().EsperaMensagem("alterado em outra estação");
    f->cboUsoDest->setCurrentIndex(1);
    emit f->cboUsoDest->activated(1);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Texto("select not_uso_dest from notas where not_id=7861").trimmed(), "C");
    EXPECT_EQ(f->cboUsoDest->currentIndex(), 0);
}

TEST_F(EditorAlteracoes, AlterarDevolveOItemALinhaEEntradaOReinsereComAMesmaChave) {
    Nota(7825, "not_frete=0,not_seguro=0");
    ProdutoAlterado();
    ItemEditorNota(7825, {.quant = 1, .prven = 7, .mat = "TNALT1"});
    const int item =
        ItemEditorNota(7825, {.quant = 3, .prven = 20, .pis = 1.5, .cofins = 6.9, .mat = "TNALT1"});
    TTab_ITEMNS_ETIQUETA::Insert(item, QStringLiteral("EA§EB"));
    ExecutaTeste(QStringLiteral("update itemns set mat_descricao='DESC DO ITEM' where itn_id=%1").arg(item));
    auto f = Editor(7825);
    f->not_carregada_arq = true; // no stock question
    const QString ufAntes = UFEmpresa;
    UFEmpresa = QStringLiteral("BA");
    f->CalculaTotais(false, true, true);
    Seleciona(*f, item);
    f->cmdA->click();
    // The item stays until its replacement is written.
    EXPECT_EQ(Itens(7825), 2);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_quant"), 3);
    EXPECT_DOUBLE_EQ(ColunaNota(7825, "not_vp"), 67);
    EXPECT_EQ(f->ITN_ID_ALTERACAO_ITEM, item);
    EXPECT_EQ(f->edtM->text(), "TNALT1");
    EXPECT_EQ(f->edtDm->currentText(), "DESC DO ITEM");
    EXPECT_EQ(f->campo_inserindo_item_icms_cst, "000");
    EXPECT_EQ(f->edtQ->text(), "3");
    EXPECT_EQ(f->edtP->text(), "20,0000");
    EXPECT_EQ(f->etiqueta_vesko, "EA§EB");
    EXPECT_EQ(f->campo_inserindo_item_pis_valor, Moeda::DeDouble(1.5));
    EXPECT_EQ(f->campo_inserindo_item_cof_valor, Moeda::DeDouble(6.9));
    f->edtQ->setText("4");
    f->InsereItem();
    UFEmpresa = ufAntes;
    EXPECT_EQ(Itens(7825), 2);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_quant"), 4);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_prven"), 20);
    EXPECT_EQ(Etiquetas(item), "EA§EB");
    EXPECT_EQ(Texto(QStringLiteral("select mat_descricao from itemns where itn_id=%1").arg(item)),
              "DESC DO ITEM");
    EXPECT_DOUBLE_EQ(ColunaNota(7825, "not_vp"), 87);
}

// With "Tira IPI" the line shows the price with its IPI to four decimals, so entering it again takes
// the IPI out to the very price the item had, also for prices of a million.
TEST_F(EditorAlteracoes, AlterarComTiraIpiDevolveOMesmoPreco) {
    ProdutoAlterado();
    const QString ufAntes = std::exchange(UFEmpresa, QStringLiteral("BA"));
    const struct {
        double preco;
        const char* naLinha;
    } casos[] = {{1234.56, "1358,0160"}, {1000000, "1100000,0000"}, {909091.37, "1000000,5070"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.preco);
        ExecutaTeste("delete from itemns where not_id=7892");
        ExecutaTeste("delete from notas where not_id=7892");
        Nota(7892, "not_frete=0,not_seguro=0");
        const int item = ItemEditorNota(7892, {.quant = 1, .prven = c.preco, .matIpi = 10, .mat = "TNALT1"});
        ExecutaTeste(
            QStringLiteral("update itemns set mat_descricao='DESC TNALT1' where itn_id=%1").arg(item));
        auto f = Editor(7892);
        f->not_carregada_arq = true;
        ASSERT_TRUE(f->chbTiraIPI->isChecked());
        Seleciona(*f, item);
        f->cmdA->click();
        EXPECT_EQ(f->edtP->text(), c.naLinha);
        if (c.preco > 50000) {
            Roteiro().EsperaMensagem("superior a R$ 50.000,00");
            Roteiro().RespondeTexto(TipoDialogo::PedeSenha, "CONFIRMAR");
        }
        f->InsereItem();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_NEAR(ColunaItem(item, "itn_prven"), c.preco, 1e-6);
    }
    UFEmpresa = ufAntes;
}

TEST_F(EditorAlteracoes, AlteracaoAbandonadaDeixaOItemEOsTotais) {
    Nota(7826, "not_frete=0,not_seguro=0");
    ProdutoAlterado();
    const int item = ItemEditorNota(7826, {.quant = 3, .prven = 20, .mat = "TNALT1"});
    TTab_ITEMNS_ETIQUETA::Insert(item, QStringLiteral("EA"));
    {
        auto f = Editor(7826);
        f->not_carregada_arq = true;
        f->CalculaTotais(false, true, true);
        const QString ufAntes = UFEmpresa;
        UFEmpresa = QStringLiteral("BA");
        // Abandoned by emptying the line: the next entry is a new item, the altered one untouched.
        Seleciona(*f, item);
        f->cmdA->click();
        f->BitBtn3->click();
        EXPECT_EQ(f->ITN_ID_ALTERACAO_ITEM, 0);
        ExecutaTeste(QStringLiteral("set generator gen_itemns_itn_id to %1")
                         .arg(ValorTeste("select max(itn_id) from itemns").toInt()));
        f->edtM->setText("TNALT1");
        f->ProcuraProduto();
        f->edtQ->setText("1");
        f->edtP->setText("5");
        f->InsereItem();
        UFEmpresa = ufAntes;
        EXPECT_EQ(Itens(7826), 2);
        EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_quant"), 3);
        EXPECT_EQ(Etiquetas(item), "EA");
        EXPECT_DOUBLE_EQ(ColunaNota(7826, "not_vp"), 65);
        // Abandoned by leaving the editor in the middle of the entry.
        ExecutaTeste(QStringLiteral("delete from itemns where not_id=7826 and itn_id<>%1").arg(item));
        f->CalculaTotais(false, true, true);
        f->AbreItens(7826);
        Seleciona(*f, item);
        f->cmdA->click();
        f->edtQ->setText("9");
    }
    EXPECT_EQ(Itens(7826), 1);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_quant"), 3);
    EXPECT_DOUBLE_EQ(ColunaNota(7826, "not_vp"), 60);
}

TEST_F(EditorAlteracoes, FalhaNaSubstituicaoDoItemAlteradoORepoe) {
    Nota(7827, "not_frete=0,not_seguro=0");
    ProdutoAlterado();
    const int item = ItemEditorNota(7827, {.quant = 3, .prven = 12.5, .cst = "010", .icms = 12, .pis = 1.23});
    TTab_ITEMNS_ETIQUETA::Insert(item, QStringLiteral("E1§E2"));
    ItemInserido it;
    it.itn_id = item;
    it.mat_id = "TNALT1";
    it.descricao = "NOVA";
    it.cst = "000";
    it.cfop = 5102;
    it.quant = Moeda(7);
    it.preco = Moeda(2);
    it.etiquetas = "E9";
    EXPECT_THROW(InsereItemNota(7827, 5102, it, [] { throw AbortaSilencioso{}; }), AbortaSilencioso);
    EXPECT_EQ(Itens(7827), 1);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_quant"), 3);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "pis_valor"), 1.23);
    EXPECT_EQ(Texto(QStringLiteral("select cst_id from itemns where itn_id=%1").arg(item)), "010");
    EXPECT_EQ(Etiquetas(item), "E1§E2");
    // Written, it takes the same key and leaves one row.
    EXPECT_EQ(InsereItemNota(7827, 5102, it, {}), item);
    EXPECT_EQ(Itens(7827), 1);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_quant"), 7);
    EXPECT_EQ(Etiquetas(item), "E9");
    // A key of another note's item is never taken over.
    Nota(7828, "not_frete=0,not_seguro=0");
    ExecutaTeste(QStringLiteral("set generator gen_itemns_itn_id to %1")
                     .arg(ValorTeste("select max(itn_id) from itemns").toInt()));
    const int outra = InsereItemNota(7828, 5102, it, {});
    EXPECT_NE(outra, item);
    EXPECT_EQ(Itens(7827), 1);
    EXPECT_EQ(Itens(7828), 1);
}

TEST_F(EditorAlteracoes, FalhaNosTotaisDaRemocaoRepoeOItem) {
    Nota(7821, "not_frete=0,not_seguro=0,not_iest='99'");
    const int item = ItemEditorNota(7821, {.quant = 3, .prven = 12.5, .cst = "010", .icms = 12, .pis = 1.23});
    ExecutaTeste(QStringLiteral("update itemns set mat_descricao='DESCRICAO X' where itn_id=%1").arg(item));
    TTab_ITEMNS_ETIQUETA::Insert(item, QStringLiteral("E1§E2"));
    EXPECT_THROW(RemoveItemNota(7821, item, 5102, [] { throw AbortaSilencioso{}; }), AbortaSilencioso);
    EXPECT_EQ(Itens(7821), 1);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_quant"), 3);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_prven"), 12.5);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "pis_valor"), 1.23);
    EXPECT_EQ(Texto(QStringLiteral("select cst_id from itemns where itn_id=%1").arg(item)), "010");
    EXPECT_EQ(Texto(QStringLiteral("select mat_descricao from itemns where itn_id=%1").arg(item)),
              "DESCRICAO X");
    EXPECT_EQ(Etiquetas(item), "E1§E2");
    EXPECT_EQ(Texto("select not_iest from notas where not_id=7821").trimmed(), "99");
}

TEST_F(EditorAlteracoes, MoverItemTrocaAOrdemComAsEtiquetas) {
    struct Caso {
        const char* nome;
        int linha;
        bool paraCima;
        std::vector<double> ordem;
        int linhaFinal;
    };
    const Caso casos[] = {
        {"primeiro para cima fica", 0, true, {10, 20, 30}, 0},
        {"ultimo para baixo fica", 2, false, {10, 20, 30}, 2},
        {"segundo para cima", 1, true, {20, 10, 30}, 0},
        {"segundo para baixo", 1, false, {10, 30, 20}, 2},
    };
    Nota(7822, "not_frete=0,not_seguro=0");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("delete from itemns where not_id=7822");
        std::vector<int> chaves;
        for (double p : {10.0, 20.0, 30.0}) {
            chaves.push_back(ItemEditorNota(7822, {.prven = p}));
            TTab_ITEMNS_ETIQUETA::Insert(chaves.back(), QStringLiteral("P%1").arg(p));
        }
        auto f = Editor(7822);
        f->grd->setCurrentIndex(f->grd->model()->index(c.linha, 0));
        MoveItemSelecionado(*f, c.paraCima);
        EXPECT_EQ(Ordem(7822), c.ordem);
        EXPECT_EQ(f->LinhaAtual(), c.linhaFinal);
        // The keys stay the same three; each label still goes with its price.
        for (int k : chaves)
            EXPECT_EQ(Etiquetas(k), QStringLiteral("P%1").arg(ColunaItem(k, "itn_prven")));
        EXPECT_EQ(ValorTeste("select count(*) from itemns where not_id=7822").toInt(), 3);
    }
}

TEST_F(EditorAlteracoes, MoverPeloMenuDaGradeSoEmModoAlteracao) {
    Nota(7823, "not_frete=0,not_seguro=0");
    ItemEditorNota(7823, {.prven = 1});
    ItemEditorNota(7823, {.prven = 2});
    auto f = Editor(7823);
    QAction* cima = f->findChild<QAction*>(QStringLiteral("MoverParaCima1"));
    ASSERT_NE(cima, nullptr);
    ASSERT_NE(f->findChild<QAction*>(QStringLiteral("MoverParaBaixo1")), nullptr);
    f->grd->setCurrentIndex(f->grd->model()->index(1, 0));
    cima->trigger();
    EXPECT_EQ(Ordem(7823), (std::vector<double>{2, 1}));

    auto consulta = std::make_unique<TfrmNotaS_Itens>();
    consulta->ModoConsulta();
    consulta->PreparaDaNota(7823);
    consulta->FormActivate();
    consulta->grd->setCurrentIndex(consulta->grd->model()->index(1, 0));
    MoveItemSelecionado(*consulta, true);
    EXPECT_EQ(Ordem(7823), (std::vector<double>{2, 1}));
}

TEST_F(EditorAlteracoes, DuploCliqueAbreDetalheDoItemETotaisSeguem) {
    Nota(7824, "not_frete=0,not_seguro=0,not_vp=999");
    ItemEditorNota(7824, {.prven = 5});
    const int item = ItemEditorNota(7824, {.quant = 2, .prven = 40});
    auto f = Editor(7824);
    ExecutaTeste("update notas set not_vp=999 where not_id=7824");
    Seleciona(*f, item);
    RegistraFormulario("TfrmNotaS_Itens_it", [] { return std::make_unique<TfrmNotaS_Itens_it>(); });
    int aberto = 0;
    bool consulta = true;
    const auto antes = InstalaInterceptadorFormularios([&](QDialog& d, const QString&) {
        if (auto* it = qobject_cast<TfrmNotaS_Itens_it*>(&d)) {
            aberto = it->itn;
            consulta = it->so_consulta;
        }
        return 0;
    });
    emit f->grd->doubleClicked(f->grd->currentIndex());
    InstalaInterceptadorFormularios(antes);
    EXPECT_EQ(aberto, item);
    EXPECT_FALSE(consulta);
    EXPECT_DOUBLE_EQ(ColunaNota(7824, "not_vp"), 85);
    EXPECT_EQ(ChaveItemSelecionado(*f), item);
}

TEST_F(EditorAlteracoes, TrocarCfopDoItem) {
    enum Senha { SemSenha, SenhaErrada, SenhaCerta };
    struct Caso {
        const char* nome;
        const char* nota;  // the note's columns after opening
        const char* data;  // the editor's date field, empty as opened
        bool pergunta;     // the question comes
        bool sim;          // and its answer
        Senha senha;       // an administrator's authorization on a confirmed note
        double digitado;   // 0: the prompt does not come
        const char* aviso; // the refusal shown, if any
        int cfopItem;      // the item's CFOP afterwards
    } const casos[] = {
        {"aceito", "", "", true, true, SemSenha, 5101, nullptr, 5101},
        {"respondido não", "", "", true, false, SemSenha, 0, nullptr, 5102},
        {"período fechado", "", "15/01/2000", false, false, SemSenha, 0, "está fechado. Nada foi gravado.",
         5102},
        {"CFOP de industrialização", "fis_cfop=5901", "", false, false, SemSenha, 0,
         "Não é possível trocar esse CFOP.", 5102},
        {"outro grupo", "", "", true, true, SemSenha, 6102, "CFOP Inválido para este Ítem.", 5102},
        {"fora da lista", "", "", true, true, SemSenha, 5405, "CFOP Inválido para este Ítem.", 5102},
        // 2^32 + 5101, which a cast to int made 5101.
        {"além de int", "", "", true, true, SemSenha, 4294972397.0, "CFOP Inválido.", 5102},
        {"confirmada com NF-e", "not_situacao='N',not_status_xml='100'", "", true, true, SemSenha, 0,
         "Não é possível alterar NFe.", 5102},
        {"confirmada, senha errada", "not_situacao='N'", "", true, true, SenhaErrada, 0,
         "Login ou senha inválidos", 5102},
        {"confirmada, autorizada", "not_situacao='N'", "", true, true, SenhaCerta, 5101, nullptr, 5101},
    };
    int nota = 7840;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++nota;
        Nota(nota, "not_frete=0,not_seguro=0");
        const int item = ItemEditorNota(nota, {.quant = 2, .prven = 10});
        ItemEditorNota(nota, {.quant = 1, .prven = 5});
        auto f = Editor(nota);
        if (*c.nota) {
            AlteraNota(nota, QString::fromUtf8(c.nota));
            f->CFOP_ARMAZENADO =
                ValorTeste(QStringLiteral("select fis_cfop from notas where not_id=%1").arg(nota)).toInt();
            // A confirmed note is only consulted, as the note screen opens it.
            if (QString::fromUtf8(c.nota).contains("not_situacao='N'")) f->ModoConsulta();
        }
        if (*c.data) f->edtD->setText(QString::fromUtf8(c.data));
        const QString textoAntes = f->edtCFOP->text();
        Seleciona(*f, item);
        if (c.pergunta) Roteiro().RespondeSN(c.sim, "alterar o CFOP dessa Ítem?");
        if (c.digitado) {
            RespostaDialogo r;
            r.confirmado = true;
            r.valor = c.digitado;
            Roteiro().Responde(TipoDialogo::PedeValor, r, "Informe o novo CFOP desse Ítem:");
        }
        if (c.aviso) Roteiro().EsperaMensagem(QString::fromUtf8(c.aviso));
        {
            std::optional<AutorizacaoAutomatica> operador;
            if (c.senha != SemSenha) operador.emplace(c.senha == SenhaCerta);
            TrocaCfopItemSelecionado(*f);
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        if (c.pergunta) EXPECT_EQ(Roteiro().FocoDaPergunta("alterar o CFOP"), "Não");
        EXPECT_EQ(ColunaItem(item, "itn_cfop"), c.cfopItem);
        const bool trocou = c.cfopItem != 5102;
        EXPECT_EQ(f->MUDOU_CFOP, trocou);
        EXPECT_EQ(Texto(QStringLiteral("select fis_cfop from notas where not_id=%1").arg(nota)).toInt(),
                  QString::fromUtf8(c.nota).contains("5901") ? 5901 : 5102);
        if (trocou) {
            EXPECT_EQ(f->edtCFOP->text(), "5.101/5.102");
            EXPECT_EQ(
                Texto(QStringLiteral("select not_cfop_txt from notas where not_id=%1").arg(nota)).trimmed(),
                "5.101/5.102");
            EXPECT_DOUBLE_EQ(ColunaNota(nota, "not_vp"), 25);
        } else {
            EXPECT_EQ(f->edtCFOP->text(), textoAntes);
        }
        Roteiro().Limpa();
    }
}

TEST_F(EditorAlteracoes, TrocarCfopDaNota) {
    struct Caso {
        const char* nome;
        const char* nota;
        int digitado;      // 0: the prompt does not come
        const char* aviso; // the refusal shown, if any
        int fis, industrializado, comprado;
        const char* texto; // NOT_CFOP_TXT afterwards, empty: unchanged
    } const casos[] = {
        {"código de par", "", 5100, nullptr, 5100, 5101, 5102, "5.101/5.102"},
        {"código simples", "", 5101, nullptr, 5101, 5101, 5101, "5.101"},
        {"outro grupo", "", 6102, "CFOP Inválido para esta Nota.", 5102, 5102, 5102, ""},
        {"confirmada com NF-e", "not_situacao='N',not_status_xml='100'", 0, "Não é possível alterar NFe.",
         5102, 5102, 5102, ""},
    };
    // the pair's item made here takes the industry's CFOP only in an industrial company, whatever the test
    // before left in CONFIG
    const QString industrial = TextoChar(QStringLiteral("select pro_industrial from config"));
    ExecutaTeste("update config set pro_industrial='S'");
    int nota = 7875;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++nota;
        Nota(nota, "not_frete=0,not_seguro=0,not_cfop_txt='ANTES'");
        const int industrializado = ItemEditorNota(nota, {.quant = 2, .prven = 10});
        const int comprado = ItemEditorNota(nota, {.quant = 1, .prven = 5});
        ExecutaTeste(QStringLiteral("update itemns set itn_pm='S' where itn_id=%1").arg(industrializado));
        auto f = Editor(nota);
        if (*c.nota) AlteraNota(nota, QString::fromUtf8(c.nota));
        Roteiro().RespondeSN(true, "alterar o CFOP dessa Nota?");
        if (c.digitado) {
            RespostaDialogo r;
            r.confirmado = true;
            r.valor = c.digitado;
            Roteiro().Responde(TipoDialogo::PedeValor, r, "Informe nove CFOP dessa Nota:");
        }
        if (c.aviso) Roteiro().EsperaMensagem(QString::fromUtf8(c.aviso));
        f->cmdTC->click();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Roteiro().FocoDaPergunta("alterar o CFOP"), "Não");
        Roteiro().Limpa();
        EXPECT_EQ(Texto(QStringLiteral("select fis_cfop from notas where not_id=%1").arg(nota)).toInt(),
                  c.fis);
        EXPECT_EQ(ColunaItem(industrializado, "itn_cfop"), c.industrializado);
        EXPECT_EQ(ColunaItem(comprado, "itn_cfop"), c.comprado);
        const QString texto =
            Texto(QStringLiteral("select not_cfop_txt from notas where not_id=%1").arg(nota));
        EXPECT_EQ(texto.trimmed(), *c.texto ? QString::fromUtf8(c.texto) : QStringLiteral("ANTES"));
        EXPECT_EQ(f->CFOP_ARMAZENADO, c.fis);
        EXPECT_EQ(f->MUDOU_CFOP, *c.texto != 0);
        if (*c.texto) EXPECT_EQ(f->edtCFOP->text(), TCfopClass::acha_texto_cfop(c.fis));
    }
    ExecutaTeste(QStringLiteral("update config set pro_industrial=%1")
                     .arg(industrial.isEmpty() ? QStringLiteral("null") : u'\'' + industrial + u'\''));
}

TEST_F(EditorAlteracoes, IpiDevolvidoDoItem) {
    struct Caso {
        const char* nome;
        const char* nota;
        bool consulta;
        std::vector<double> digitados; // the percentage, then the value; -99 cancels
        const char* aviso;
        double pdevol, vipidevol; // afterwards (the item comes with 0 returned); -1: null
    } const casos[] = {
        {"percentual e valor no limite", "", false, {50, 70}, nullptr, 50, 70},
        {"valor acima de 35%", "", false, {50, 70.01}, "Valor inválido.", -1, 0},
        {"valor zero", "", false, {50, 0}, "Valor inválido.", -1, 0},
        {"percentual acima de 100", "", false, {100.01}, "Valor inválido.", -1, 0},
        {"percentual cancelado", "", false, {-99}, nullptr, -1, 0},
        {"percentual zero limpa", "", false, {0}, nullptr, -1, -1},
        {"nota com IPI", "not_vipi=10", false, {}, "Não é possível definir o IPI devolvido", -1, 0},
        {"consulta", "", true, {}, nullptr, -1, 0},
    };
    int nota = 7880;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++nota;
        Nota(nota, "fis_cfop=5202,not_frete=0,not_seguro=0,not_vipi=0");
        const int item = ItemEditorNota(nota, {.quant = 2, .prven = 100});
        if (QString::fromUtf8(c.nome) == "percentual zero limpa")
            ExecutaTeste(
                QStringLiteral("update itemns set itn_pdevol=20,itn_vipidevol=5 where itn_id=%1").arg(item));
        auto f = std::make_unique<TfrmNotaS_Itens>();
        if (c.consulta) f->ModoConsulta();
        f->PreparaDaNota(nota);
        f->FormActivate();
        if (*c.nota) AlteraNota(nota, QString::fromUtf8(c.nota));
        Seleciona(*f, item);
        for (double v : c.digitados) {
            if (v == -99) {
                Roteiro().Cancela(TipoDialogo::PedeValor);
                continue;
            }
            RespostaDialogo r;
            r.confirmado = true;
            r.valor = v;
            Roteiro().Responde(TipoDialogo::PedeValor, r, "devolvido da mercadoria selecionada:");
        }
        if (c.aviso) Roteiro().EsperaMensagem(QString::fromUtf8(c.aviso));
        f->InformarIpiDevolvido->trigger();
        EXPECT_FALSE(Roteiro().Pendentes());
        const auto coluna = [item](const char* nome) {
            const QVariant v =
                ValorTeste(QStringLiteral("select %1 from itemns where itn_id=%2").arg(nome).arg(item));
            return v.isNull() ? -1.0 : v.toDouble();
        };
        EXPECT_DOUBLE_EQ(coluna("itn_pdevol"), c.pdevol);
        EXPECT_DOUBLE_EQ(coluna("itn_vipidevol"), c.vipidevol);
        if (c.vipidevol > 0) {
            EXPECT_DOUBLE_EQ(ColunaNota(nota, "not_vipidevol"), c.vipidevol);
            EXPECT_EQ(ChaveItemSelecionado(*f), item);
        }
    }
}

TEST_F(EditorAlteracoes, IpiETotalTrocadosSoNaTela) {
    ExecutaTeste("delete from autorizacao_operacao");
    Nota(7890, "not_frete=0,not_seguro=0");
    ItemEditorNota(7890, {.quant = 2, .prven = 100});
    auto f = Editor(7890);
    f->CalculaTotais(false, true, true);
    ASSERT_EQ(f->edtVN->text(), "200,00");
    const auto responde = [](double v, const char* texto) {
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = v;
        Roteiro().Responde(TipoDialogo::PedeValor, r, texto);
    };
    {
        AutorizacaoAutomatica certa(true);
        responde(15, "Informe o Valor do IPI:");
        f->cmdIPI->click();
        EXPECT_EQ(f->edtVIPI->text(), "15,00");
        EXPECT_EQ(f->edtVN->text(), "215,00");
        responde(-1, "Informe o Valor do IPI:");
        Roteiro().EsperaMensagem("IPI Inválido.");
        f->cmdIPI->click();
        EXPECT_EQ(f->edtVIPI->text(), "15,00");
        responde(300, "Informe o Valor do Total:");
        f->cmdVT->click();
        EXPECT_EQ(f->edtVN->text(), "300,00");
        responde(-5, "Informe o Valor do Total:");
        Roteiro().EsperaMensagem("Valor Inválido.");
        f->cmdVT->click();
        EXPECT_EQ(f->edtVN->text(), "300,00");
        // Money has cents: a third decimal is refused, never kept or rounded unseen.
        responde(300.125, "Informe o Valor do Total:");
        Roteiro().EsperaMensagem(MensagemCentavos);
        f->cmdVT->click();
        EXPECT_EQ(f->edtVN->text(), "300,00");
        responde(15.005, "Informe o Valor do IPI:");
        Roteiro().EsperaMensagem(MensagemCentavos);
        f->cmdIPI->click();
        EXPECT_EQ(f->edtVIPI->text(), "15,00");
    }
    {
        AutorizacaoAutomatica errada(false);
        Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        f->cmdVT->click();
    }
    Direitos.fill(u'N');
    Roteiro().EsperaMensagem(MsgSemAcesso);
    f->cmdIPI->click();
    Direitos.fill(u'S');
    EXPECT_FALSE(Roteiro().Pendentes());
    // Stored only when the editor closes.
    EXPECT_DOUBLE_EQ(ColunaNota(7890, "not_vipi"), 0);
    // So are the two authorizations given: held by the editor for its write, none recorded yet.
    EXPECT_EQ(f->autorizacoesDaTela.size(), 2u);
    EXPECT_EQ(
        ValorTeste("select count(*) from autorizacao_operacao where auo_motivo containing '7890'").toInt(),
        0);
}

TEST_F(EditorAlteracoes, RedefinirLoteDoItem) {
    Nota(7895, "not_frete=0,not_seguro=0");
    const int item = ItemEditorNota(7895, {.prven = 10, .mat = "TNLOTE"});
    ItemEditorNota(7895, {.prven = 20, .mat = "TNLOTO"});
    ExecutaTeste("update materiais set mat_pm='S' where mat_id='TNLOTE'");
    ExecutaTeste("delete from lotep where lop_id between 78901 and 78904");
    ExecutaTeste("insert into lotep(lop_id,mat_id,lop_situacao)values(78901,'TNLOTE','C')");
    ExecutaTeste("insert into lotep(lop_id,mat_id,lop_situacao)values(78902,'TNLOTO','C')");
    ExecutaTeste(
        "insert into lotep(lop_id,mat_id,lop_situacao,lop_data_c)values(78903,'TNLOTE','C',current_date)");
    ExecutaTeste("insert into lotep(lop_id,mat_id,lop_situacao)values(78904,'TNLOTE','A')");
    struct Caso {
        const char* nome;
        int lote;          // typed; 0: no prompt
        const char* aviso; // message shown
        int pergunta;      // -1 none, else the answer to "continuar?"
        int loteFinal;     // the item's lot afterwards (0: none)
    } const casos[] = {
        {"lote cancelado", 78903, "Lote não está confirmado, está cancelado ou não existe.", -1, 0},
        {"lote não confirmado", 78904, "Lote não está confirmado, está cancelado ou não existe.", -1, 0},
        {"lote inexistente", 78999, "Lote não está confirmado, está cancelado ou não existe.", -1, 0},
        {"outro produto, não", 78902, "O produto do lote é diferente do ítem da nota.", 0, 0},
        {"do próprio produto", 78901, nullptr, -1, 78901},
        {"outro produto, sim", 78902, "O produto do lote é diferente do ítem da nota.", 1, 78902},
    };
    auto f = Editor(7895);
    QAction* menu = f->findChild<QAction*>(QStringLiteral("RedefinirLote1"));
    ASSERT_NE(menu, nullptr);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Seleciona(*f, item);
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = c.lote;
        Roteiro().Responde(TipoDialogo::PedeValor, r, "Digite o Número do Lote:");
        if (c.aviso) Roteiro().EsperaMensagem(QString::fromUtf8(c.aviso));
        if (c.pergunta >= 0) Roteiro().RespondeSN(c.pergunta == 1, "Tem certeza que deseja continuar?");
        menu->trigger();
        EXPECT_FALSE(Roteiro().Pendentes());
        if (c.pergunta >= 0) EXPECT_EQ(Roteiro().FocoDaPergunta("continuar"), "Não");
        Roteiro().Limpa();
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select coalesce(lop_id,0) from itemns where itn_id=%1").arg(item))
                .toInt(),
            c.loteFinal);
    }
    EXPECT_EQ(ChaveItemSelecionado(*f), item);
    // Only for a product the company makes, and with the right.
    Seleciona(*f, item + 1);
    Roteiro().EsperaMensagem("Este produto não é industrializado.");
    menu->trigger();
    Direitos.fill(u'N');
    Roteiro().EsperaMensagem(MsgSemAcesso);
    menu->trigger();
    Direitos.fill(u'S');
    EXPECT_FALSE(Roteiro().Pendentes());
    // The lots hold their products, the item its lot.
    ExecutaTeste("update itemns set lop_id=null where not_id=7895");
    ExecutaTeste("delete from lotep where lop_id between 78901 and 78904");
}

TEST_F(EditorAlteracoes, LoteDigitadoNaLinha) {
    Nota(7896);
    auto f = Editor(7896);
    const struct {
        const char* digitado;
        bool aceito;
        const char* fica;
    } casos[] = {{"", true, ""},
                 {"12", true, "12"},
                 {" 7 ", true, "7"},
                 {"abc", false, ""},
                 {"0", false, ""},
                 {"-3", false, ""},
                 // Read as every typed whole number is: a thousands point and zero decimals are no fault.
                 {"1.000", true, "1000"},
                 {"12,0", true, "12"},
                 {"2,5", false, ""},
                 {"99999999999", false, ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        f->edtLote->setText(QString::fromUtf8(c.digitado));
        if (!c.aceito) Roteiro().EsperaMensagem("Lote Inválido.");
        emit f->edtLote->returnPressed();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(f->edtLote->text(), QString::fromUtf8(c.fica));
    }
}

TEST_F(EditorAlteracoes, VisaoDosCamposDaGrade) {
    const auto visiveis = [](TfrmNotaS_Itens& f) {
        QStringList t;
        const QAbstractItemModel* m = f.grd->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (!f.grd->isColumnHidden(c)) t << m->headerData(c, Qt::Horizontal).toString();
        t.sort();
        return t;
    };
    const auto esperado = [](QStringList t) {
        t << "Código"
          << "Descrição Produto"
          << "Cfop"
          << "Valor  Total";
        t.sort();
        return t;
    };
    const struct {
        const char* visao;
        int cfop;
        QStringList colunas;
    } casos[] = {
        {"Geral", 5102, {"Ncm", "UN", "Quant.", "Valor Unitario"}},
        {"ICMS ST", 5102, {"S.T.", "MVA", "Red. BC ST%", "B.C. ST", "ICMS ST%", "Val. ICMS ST", "ST Pago"}},
        {"IPI", 5102, {"CST IPI", "B.C. IPI", "IPI%", "Valor IPI", "Total com IPI"}},
        {"IPI",
         5202,
         {"CST IPI", "B.C. IPI", "IPI%", "Valor IPI", "Total com IPI", "% Devolvido", "Valor IPI Devolvido"}},
        {"COFINS", 5102, {"CST COFINS", "BC COFINS", "Aliq. COFINS %", "Valor COFINS", "Isensão P/C"}},
        {"Outros", 5102, {"Lote P.", "Comp.", "Indust.", "Reservado", "N° Fluxo", "Despesa Ítem"}},
    };
    int nota = 7897;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.visao) + " " + std::to_string(c.cfop));
        ++nota;
        Nota(nota, QStringLiteral("fis_cfop=%1").arg(c.cfop));
        ItemEditorNota(nota, {.prven = 3});
        auto f = Editor(nota);
        // "Geral" until another view is chosen.
        EXPECT_EQ(visiveis(*f), esperado(casos[0].colunas));
        auto* botao = f->radVC->findChild<QRadioButton*>(QStringLiteral("radVC_") + c.visao);
        ASSERT_NE(botao, nullptr);
        botao->click();
        EXPECT_EQ(visiveis(*f), esperado(c.colunas));
        // A reopened grid keeps the view.
        f->AbreItens(nota);
        EXPECT_EQ(visiveis(*f), esperado(c.colunas));
    }
}

TEST_F(EditorAlteracoes, ProdutoDoItemEmTransito) {
    const struct {
        const char* id;
        const char* ncm;
        const char* ativo;
    } produtos[] = {{"TNTRA1", "8471.50.10", "S"},
                    {"TNTRA2", "8471.50.10", "S"},
                    {"TNTRA3", "8471.50.10", "N"},
                    {"TNTRA4", "9403.20.00", "S"}};
    for (const auto& p : produtos)
        ExecutaTeste(
            QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_ncm,mat_origem,mat_cst_int,"
                           "mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,"
                           "mat_mva_fora,mat_prven,mat_pm,mat_ativo)values(gen_id(gen_materiais_mat_pk,1),"
                           "'%1','DESC %1','%2','0','00','00','41',1,1,1,0,0,20,'N','%3')")
                .arg(p.id, p.ncm, p.ativo));
    Nota(7905, "not_posicao='T',not_situacao='N'");
    const int item = ItemEditorNota(7905, {.quant = 3, .prven = 20, .mat = "TNTRA1"});
    auto f = Editor(7905);
    QStringList oferecidos;
    const auto escolhe = [&oferecidos](FormulariosRoteiro& formularios, const QString& chave) {
        formularios.Produto(chave, oferecidos);
    };
    const auto produto = [item] {
        return ValorTeste(QStringLiteral("select mat_id from itemns where itn_id=%1").arg(item))
            .toString()
            .trimmed();
    };
    Seleciona(*f, item);
    Roteiro().RespondeSN(false, "trocar o código do ítem selecionado?");
    f->cmdTransito->click();
    EXPECT_EQ(Roteiro().FocoDaPergunta("trocar o código"), "Não");
    {
        FormulariosRoteiro formularios;
        escolhe(formularios, "");
        Roteiro().RespondeSN(true, "trocar o código do ítem selecionado?");
        f->cmdTransito->click();
        EXPECT_EQ(produto(), "TNTRA1");
        // Active products of the same NCM, the item's own left out.
        EXPECT_EQ(oferecidos, QStringList{"TNTRA2"});
        escolhe(formularios, "TNTRA2");
        Roteiro().RespondeSN(true, "trocar o código do ítem selecionado?");
        f->cmdTransito->click();
    }
    EXPECT_EQ(produto(), "TNTRA2");
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_quant"), 3);
    EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_prven"), 20);
    f->NOT_MODELO = 65;
    f->cmdTransito->click();
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(EditorAlteracoes, AlterarObservacoesDaNota) {
    Nota(7850, "not_obs='ANTES'");
    ItemEditorNota(7850, {.prven = 1});
    auto f = Editor(7850);
    QAction* menu = f->findChild<QAction*>(QStringLiteral("MenuItem2"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->text(), "Alterar Observaçoes");
    const auto obs = [] { return Texto("select not_obs from notas where not_id=7850").trimmed(); };

    Roteiro().Cancela(TipoDialogo::PedeTexto, "Observações:");
    menu->trigger();
    EXPECT_EQ(obs(), "ANTES");

    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, "  entregar pela manhã  ", "Observações:");
    menu->trigger();
    EXPECT_EQ(obs(), "ENTREGAR PELA MANHÃ");
    EXPECT_EQ(f->edtO->text(), "ENTREGAR PELA MANHÃ");

    // Longer than the column: cut, never refused by the database.
    Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QString(150, u'x'));
    menu->trigger();
    EXPECT_EQ(obs(), QString(100, u'X'));

    Direitos.fill(u'N');
    Roteiro().EsperaMensagem(MsgSemAcesso);
    menu->trigger();
    Direitos.fill(u'S');
    EXPECT_EQ(obs(), QString(100, u'X'));
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(EditorAlteracoes, ValoresDaNotaDigitadosSobreOsCampos) {
    struct Caso {
        const char* nome;
        const char* botao;  // the button beside the field
        const char* coluna; // NOTAS column written
        double digitado;    // -99: the prompt is cancelled
        bool aceito;
    } const casos[] = {
        {"desconto até a nota inteira", "cmdDesc", "not_desconto", 200, true},
        {"desconto um centavo acima", "cmdDesc", "not_desconto", 200.01, false},
        {"desconto negativo", "cmdDesc", "not_desconto", -1, false},
        {"seguro sem teto", "cmdS", "not_seguro", 5000, true},
        {"seguro negativo", "cmdS", "not_seguro", -0.01, false},
        {"frete", "cmdFre", "not_frete", 12.5, true},
        {"cancelado", "cmdS", "not_seguro", -99, false},
    };
    int nota = 7860;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++nota;
        Nota(nota, "not_frete=0,not_seguro=0,not_desconto=0");
        ItemEditorNota(nota, {.quant = 2, .prven = 100});
        auto f = Editor(nota);
        f->CalculaTotais(false, true, true);
        ASSERT_EQ(f->edtVN->text(), "200,00");
        if (c.digitado == -99) {
            Roteiro().Cancela(TipoDialogo::PedeValor, "Informe o Valor:");
        } else {
            RespostaDialogo r;
            r.confirmado = true;
            r.valor = c.digitado;
            Roteiro().Responde(TipoDialogo::PedeValor, r, "Informe o Valor:");
        }
        if (!c.aceito && c.digitado != -99) Roteiro().EsperaMensagem("Valor Inválido.");
        f->findChild<QPushButton*>(QString::fromUtf8(c.botao))->click();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_DOUBLE_EQ(ColunaNota(nota, c.coluna), c.aceito ? c.digitado : 0);
        // The totals follow the value at once.
        if (c.aceito && QString::fromUtf8(c.coluna) == "not_seguro") EXPECT_EQ(f->edtVN->text(), "5200,00");
        if (c.aceito && QString::fromUtf8(c.coluna) == "not_desconto")
            EXPECT_EQ(f->edtDesc->text(), "200,00");
    }
}

TEST_F(EditorAlteracoes, ValorDaNotaNaConsultaEPeriodoFechado) {
    Nota(7870, "not_frete=0,not_seguro=0,not_desconto=0");
    ItemEditorNota(7870, {.quant = 1, .prven = 100});
    auto f = std::make_unique<TfrmNotaS_Itens>();
    f->ModoConsulta();
    f->PreparaDaNota(7870);
    f->FormActivate();
    const auto seguro = [] { return ColunaNota(7870, "not_seguro"); };

    Direitos.fill(u'N');
    Roteiro().EsperaMensagem(MsgSemAcesso);
    f->cmdS->click();
    Direitos.fill(u'S');
    {
        AutorizacaoAutomatica errada(false);
        Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        f->cmdS->click();
    }
    EXPECT_EQ(seguro(), 0);
    {
        AutorizacaoAutomatica certa(true);
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = 7;
        Roteiro().Responde(TipoDialogo::PedeValor, r, "Informe o Valor:");
        f->cmdS->click();
    }
    EXPECT_EQ(seguro(), 7);
    EXPECT_EQ(f->edtS->text(), "7,00");

    f->edtD->setText("15/01/2000");
    Roteiro().EsperaMensagem("está fechado. Nada foi gravado.");
    f->cmdDesc->click();
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(EditorAlteracoes, DespesaExtraEMensagemPPB) {
    Nota(7871, "not_d_extra=0");
    ItemEditorNota(7871, {.prven = 1});
    auto f = Editor(7871);
    const auto extra = [] { return ColunaNota(7871, "not_d_extra"); };
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = -1;
    Roteiro().Responde(TipoDialogo::PedeValor, r, "Informe o Valor:");
    Roteiro().EsperaMensagem("Valor Inválido.");
    f->cmdDE->click();
    EXPECT_EQ(extra(), 0);
    r.valor = 30;
    Roteiro().Responde(TipoDialogo::PedeValor, r, "Informe o Valor:");
    f->cmdDE->click();
    EXPECT_EQ(extra(), 30);
    EXPECT_EQ(f->edtDE->text(), "30,00");
    // Nothing for an NFC-e.
    f->NOT_MODELO = 65;
    f->cmdDE->click();
    EXPECT_FALSE(Roteiro().Pendentes());

    const bool criouConfig = ValorTeste("select count(*) from config").toInt() == 0;
    if (criouConfig) ExecutaTeste("insert into config(pro_cnpj,pro_uf)values('11222333000181','BA')");
    ExecutaTeste("update config set pro_ppb=' PPB CONFORME PORTARIA 1 '");
    QAction* ppb = f->findChild<QAction*>(QStringLiteral("MenuItem1"));
    ASSERT_NE(ppb, nullptr);
    f->edtIC->setText(" INFO ");
    ppb->trigger();
    EXPECT_EQ(f->edtIC->text(), "INFO   PPB CONFORME PORTARIA 1"); // two blanks, then the stored text
    f->edtIC->setReadOnly(true);
    f->edtIC->setText("FIXO");
    ppb->trigger();
    EXPECT_EQ(f->edtIC->text(), "FIXO");
    if (criouConfig)
        ExecutaTeste("delete from config");
    else
        ExecutaTeste("update config set pro_ppb=null");
}

TEST_F(EditorAlteracoes, PisCofinsDoItemAlteradoZeradosSoNaExportacao) {
    struct Caso {
        const char* uf;
        int cfop;
        bool zera;
    } const casos[] = {
        {"EX", 7201, true},  {"EX", 3102, true},  {"EX", 7556, true}, {"EX", 7101, false},
        {"SP", 7201, false}, {"SP", 1102, false}, {"ex", 7553, true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(AlteracaoZeraPisCofins(c.uf, c.cfop), c.zera) << c.uf << " " << c.cfop;
}

// A confirmed note's CFOP and a consulted note's values change only with an administrator's authorization,
// which only the change's own write records: a wrong password, a value refused after it or a write that
// fails leave no record and the note as it was; the change made leaves one.
TEST_F(EditorAlteracoes, TrocarCfopEValorDeNotaConsultadaRegistramAutorizacaoSoComAEscrita) {
    constexpr int nota = 7898;
    enum class Fim { SenhaErrada, Recusada, Falhou, Feita };
    struct Operacao {
        OperacaoGuardada operacao;
        const char* tabela; // where its write fails
        const char* feita;  // the count, of the note's rows, that the change made makes 1
    } const operacoes[] = {
        {OperacaoGuardada::TrocarCfopDeNotaConfirmada, "ITEMNS",
         "select count(*) from itemns where not_id=%1 and itn_cfop=5101"},
        {OperacaoGuardada::AlterarNotaConsultada, "NOTAS",
         "select count(*) from notas where not_id=%1 and not_seguro=7"},
    };
    for (const Operacao& o : operacoes) {
        const QString nome = NomeOperacao(o.operacao);
        const bool cfop = o.operacao == OperacaoGuardada::TrocarCfopDeNotaConfirmada;
        for (const Fim fim : {Fim::SenhaErrada, Fim::Recusada, Fim::Falhou, Fim::Feita}) {
            const std::string caso = nome.toStdString() + " / " + std::to_string(int(fim));
            ExecutaTeste("delete from autorizacao_operacao");
            ExecutaTeste(QStringLiteral("delete from itemns where not_id=%1").arg(nota));
            ExecutaTeste(QStringLiteral("delete from notas where not_id=%1").arg(nota));
            Nota(nota, "not_frete=0,not_seguro=0");
            const int item = ItemEditorNota(nota, {.quant = 2, .prven = 10});
            // Confirmed, or only consulted, as the note screen opens it.
            auto f = std::make_unique<TfrmNotaS_Itens>();
            if (!cfop) f->ModoConsulta();
            f->PreparaDaNota(nota);
            f->FormActivate();
            if (cfop) {
                AlteraNota(nota, "not_situacao='N'");
                f->ModoConsulta();
            }
            Seleciona(*f, item);
            {
                AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
                std::optional<FalhaNaLinha> falha;
                if (cfop) Roteiro().RespondeSN(true, "alterar o CFOP dessa Ítem?");
                if (fim == Fim::SenhaErrada) {
                    Roteiro().EsperaMensagem(MsgAdministradorInvalido);
                } else {
                    RespostaDialogo r;
                    r.confirmado = true;
                    r.valor = fim == Fim::Recusada ? (cfop ? 6102 : -1) : (cfop ? 5101 : 7);
                    Roteiro().Responde(TipoDialogo::PedeValor, r,
                                       cfop ? "Informe o novo CFOP desse Ítem:" : "Informe o Valor:");
                    if (fim == Fim::Recusada)
                        Roteiro().EsperaMensagem(cfop ? "CFOP Inválido para este Ítem." : "Valor Inválido.");
                    if (fim == Fim::Falhou) {
                        falha.emplace(QString::fromLatin1(o.tabela), 1, QStringLiteral("update"));
                        Roteiro().EsperaMensagem();
                    }
                }
                if (cfop)
                    TrocaCfopItemSelecionado(*f);
                else
                    f->cmdS->click();
                EXPECT_EQ(administrador.operacoes, QStringList{nome}) << caso;
            }
            EXPECT_FALSE(Roteiro().Pendentes()) << caso;
            Roteiro().Limpa();
            const bool feita = fim == Fim::Feita;
            EXPECT_EQ(ValorTeste(QString::fromLatin1(o.feita).arg(nota)).toInt(), feita ? 1 : 0) << caso;
            EXPECT_EQ(RegistrosAutorizacao(nome, QString::number(nota)), feita ? 1 : 0) << caso;
            EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao").toInt(), feita ? 1 : 0) << caso;
        }
    }
}

} // namespace

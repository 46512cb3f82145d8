// Every menu item and button of the note screen and of the item editor reaches a handler, and none ends in
// the notice of what this version lacks: each is triggered on a quote and a note with items, every
// question answered no and every form refused.
#include "app/registro_telas.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/frmitem_impostos.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_itens.h"
#include "tests/notes/editor_apoio.h"
#include "tests/notes/notatela_apoio.h"
#include "tests/support/acoes_tela.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

// Actions only checked for a handler: run, they reach the authority's web service, the web order system
// and its FTP, the mail server, the payment terminal (whose answer file is waited for) or a second database
// server; their routines have their own tests against the loopback servers.
const QStringList AcoesDeFora = {
    QStringLiteral("Transmitir NFe"),
    QStringLiteral("Buscar NFe"),
    QStringLiteral("Verifica Status NFe"),
    QStringLiteral("Transmitir NFC-e(s) Off pendentes"),
    QStringLiteral("Identifica Denegadas"),
    QStringLiteral("Cancelar Nota Fiscal Selecionada"),
    QStringLiteral("Inutilizar Número"),
    QStringLiteral("Carta de Correção Eletrônica"),
    QStringLiteral("Gerar Retorno WebVesko"),
    QStringLiteral("Gerar Retorno WebVesko - Marketplace"),
    QStringLiteral("Upload NFe Webvesko - NF Selecionada"),
    QStringLiteral("Upload NFe Webvesko - Data"),
    QStringLiteral("Apaga arquivos FTP ZORB"),
    QStringLiteral("Enviar E-mail da NFe"),
    QStringLiteral("Opções Tef"),
    QStringLiteral("Transfere XMLs para Banco de Dados Secundário"),
    // Deletes the company's certificate file, which the sale tests of this binary sign with.
    QStringLiteral("Remover Certificado Digital"),
    // Sets item columns NOT NULL once no row is empty, for the whole test database.
    QStringLiteral("Preencher campos de impostos das notas antigas"),
};

// The notes of these tests, what the walk wrote on them and their "TN" products.
void LimpaProdutosTN() {
    ExecutaTeste("delete from fluxo_novo where mat_pk in (select mat_pk from materiais where mat_id starting "
                 "with 'TN')");
    for (const char* tabela : {"parcelanota", "itemns", "notas_dest", "notas"})
        ExecutaTeste(
            QStringLiteral("delete from %1 where not_id between 7000 and 7999").arg(QLatin1String(tabela)));
    ExecutaTeste("delete from materiais where mat_id starting with 'TN'");
}

QString Relatorio(const QStringList& mortas, const QStringList& efeitos) {
    return mortas.join(u'\n') + QStringLiteral("\n\nO que cada uma mostrou:\n") + efeitos.join(u'\n');
}

class AcoesTelaNotas : public TelaNotas {
protected:
    void SetUp() override {
        TelaNotas::SetUp();
        RegistraTelas();
        Escreve({7001, "O", {}, "2024-05-20 08:00:00", "p_id=8001"});
        Item(7001, {.quant = 2, .prven = 50, .mat = "TN1"});
        Escreve({7002, "N", 3, "2024-05-19 10:00:00", "p_id=8002,not_num=1234"});
        Item(7002, {.quant = 1, .prven = 80, .mat = "TN1"});
        Escreve(
            {7003, "N", 3, "2024-05-18 10:00:00", "p_id=8002,not_num=1233,not_dh_c='2024-05-18 11:00:00'"});
    }
    // The walk's rows and products go with the notes, so the other fixtures of this binary can empty theirs.
    void TearDown() override {
        LimpaProdutosTN();
        TelaNotas::TearDown();
    }
};

TEST_F(AcoesTelaNotas, NenhumItemOuBotaoDaTelaDeNotasEstaSemDestinoOuIndisponivel) {
    for (const TipoListaNotas tipo :
         {TipoListaNotas::Orcamentos, TipoListaNotas::Notas, TipoListaNotas::Canceladas}) {
        TfrmNotaS f;
        const auto naLista = [&f, tipo](int id) {
            f.cbo->setCurrentIndex(int(tipo));
            f.cboChange(f.cbo);
            if (id) f.Reposiciona(id);
        };
        naLista(0);
        ASSERT_GT(f.Linhas(), 0) << int(tipo);
        const int id = f.NotaSelecionada();
        EXPECT_GT(AcoesDaTela(f).size(), 90u);
        QStringList efeitos;
        const QStringList mortas = AcoesMortasDaTela(
            f, AcoesDeFora, [&] { naLista(id); }, &efeitos);
        EXPECT_TRUE(mortas.isEmpty()) << "lista " << int(tipo) << ":\n"
                                      << Relatorio(mortas, efeitos).toStdString();
    }
    Roteiro().Limpa();
}

class AcoesEditorItens : public BancoEditor {
protected:
    // A company of the notes' state, as the tax detail's rules need one.
    void SetUp() override {
        BancoEditor::SetUp();
        RegistraTelas();
        ufAntes_ = UFEmpresa;
        UFEmpresa = QStringLiteral("BA");
    }
    void TearDown() override {
        UFEmpresa = ufAntes_;
        LimpaProdutosTN();
        BancoEditor::TearDown();
    }
    QString ufAntes_;
};

TEST_F(AcoesEditorItens, NenhumItemOuBotaoDoEditorDeItensEstaSemDestinoOuIndisponivel) {
    Nota(7850, "not_vp=300,not_vtotal=300");
    const int item = ItemEditorNota(7850, {.quant = 3, .prven = 100, .mat = "TN1"});
    ItemEditorNota(7850, {.quant = 1, .prven = 20, .mat = "TN2"});
    for (const bool consulta : {false, true}) {
        TfrmNotaS_Itens f;
        if (consulta) f.ModoConsulta();
        f.PreparaDaNota(7850);
        ExecutaRecusando([&f] { f.FormActivate(); });
        EXPECT_GT(AcoesDaTela(f).size(), 10u);
        const auto primeiroItem = [&f] {
            if (f.grd->model() && f.grd->model()->rowCount() > 0)
                f.grd->setCurrentIndex(f.grd->model()->index(0, 0));
        };
        QStringList efeitos;
        const QStringList mortas = AcoesMortasDaTela(f, {}, primeiroItem, &efeitos);
        EXPECT_TRUE(mortas.isEmpty()) << (consulta ? "consulta" : "alteração") << ":\n"
                                      << Relatorio(mortas, efeitos).toStdString();
    }

    // The tax detail of one item, opened from the editor's grid.
    TfrmNotaS_Itens_it detalhe;
    detalhe.CarregaItem(item);
    ExecutaRecusando([&detalhe] { detalhe.FormActivate(); });
    EXPECT_GT(AcoesDaTela(detalhe).size(), 10u);
    QStringList efeitos;
    const QStringList mortas = AcoesMortasDaTela(detalhe, {}, {}, &efeitos);
    EXPECT_TRUE(mortas.isEmpty()) << "impostos do item:\n" << Relatorio(mortas, efeitos).toStdString();
    Roteiro().Limpa();
}

} // namespace

// Both EFD files of a closed month are made from what the month holds: a sale to an unregistered consumer
// in another state with its sharing row written with the note, an old one without its row, an entry in
// transit, a coupon with simulated figures and an own note without its access key. Each file is made,
// made again the same after the next month closes, and neither run writes a kept column.
#include "core/bdfb.h"
#include "core/varglobal.h"
#include "notes/partilha_icms.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"
#include "tests/support/banco_teste.h"
#include "tests/support/colunas_guardadas.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_contribuicoes_apoio.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int PartilhaGravada = 480201, PartilhaAntiga = 480202, Transito = 480203, SemChave = 480204;
constexpr int Fornecedor = 480201, Cupom = 480201, Impressora = 4802;

QByteArray Bytes(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ArquivosDoMesFechado : public ArquivoSpedFiscalTeste {
protected:
    void SetUp() override {
        PreparaArquivo(QDateTime(QDate(2048, 3, 10), QTime(9, 0)));
        ContasContribuicoesTeste({5102, 6108, 1102});
        etapas_ = EtapasFormSpedContribuicoes();
        EtapasFormSpedContribuicoes() = EtapasPadraoSpedContribuicoes();
        ExecutaTeste(QStringLiteral("delete from sped_0140 where spe_id<>1"));
        Limpa();
        InsereParticipante({.id = Fornecedor, .nome = QStringLiteral("Fornecedor Fechado")});
        InsereMaterialSped(4802001, QStringLiteral("PF48"), QStringLiteral("Produto Fechado"),
                           QStringLiteral("UN"), QStringLiteral("84011000"), QStringLiteral("0"));
        const QDate dia(2048, 2, 14);
        for (const int id : {PartilhaGravada, PartilhaAntiga}) {
            InsereNotaEfd({.id = id,
                           .data = dia,
                           .modelo = QStringLiteral("01"),
                           .uf = QStringLiteral("RJ"),
                           .cfop = 6108,
                           .numero = double(id - 480000),
                           .vtotal = 100,
                           .vp = 100,
                           .bcIcms = 100,
                           .vIcms = 7,
                           .extra = QStringLiteral("cf_ie='ISENTO'")});
            InsereItemEfd(id, {.matId = QStringLiteral("PF48"),
                               .cfop = 6108,
                               .prven = 100,
                               .bcIcms = 100,
                               .aliq = 7,
                               .vIcms = 7});
        }
        // Written with the note when it was confirmed; the older note never had one.
        GravaNotasC101(PartilhaGravada);
        InsereNotaEfd({.id = Transito,
                       .data = dia,
                       .es = QStringLiteral("E"),
                       .lanEmi = QStringLiteral("T"),
                       .cfop = 1102,
                       .pId = Fornecedor,
                       .numero = 203,
                       .vtotal = 50,
                       .vp = 50,
                       .extra = QStringLiteral("not_posicao='T'")});
        InsereItemEfd(Transito, {.matId = QStringLiteral("PF48"), .cfop = 1102, .prven = 50});
        InsereNotaEfd({.id = SemChave,
                       .data = dia,
                       .numero = 204,
                       .vtotal = 30,
                       .vp = 30,
                       .extra = QStringLiteral("not_status_xml=3")});
        InsereItemEfd(SemChave, {.matId = QStringLiteral("PF48"), .prven = 30});
        ExecutaTeste(QStringLiteral("update or insert into ecf_equip(num_equip,num_ns,modelo) values(%1,"
                                    "'BE4802','ECF-IF') matching(num_equip)")
                         .arg(Impressora));
        ExecutaTeste(
            QStringLiteral("insert into ecf_red_z(erz_id,erz_dt_doc,erz_cro,erz_crz,erz_num_coo_fin,"
                           "erz_gt_fin,erz_vl_brt,num_equip) values(%1,'2048-02-14',1,7,300,1000,40,%2)")
                .arg(Cupom)
                .arg(Impressora));
        ExecutaTeste(
            QStringLiteral("insert into ecf(cf_id,num_equip,cf_dh) values(%1,%2,'2048-02-14 10:00:00')")
                .arg(Cupom)
                .arg(Impressora));
        ExecutaTeste(
            QStringLiteral("insert into item_ecf(icf_id,cf_id,mat_id,icf_quant,icf_valor,icf_cst_pis_cof,"
                           "icf_bc_pis_cof,icf_pis,icf_cof,icf_ipc_quant_simulado) values(%1,%1,'PF48',2,"
                           "20,'01',40,0.66,3.04,1)")
                .arg(Cupom));
        InsereApuracaoEfd(2, 2048);
    }
    void TearDown() override {
        EtapasFormSpedContribuicoes() = etapas_;
        Limpa();
        ArquivoSpedFiscalTeste::TearDown();
    }
    static void Limpa() {
        for (const QString& t : {QStringLiteral("item_ecf where cf_id=%1").arg(Cupom),
                                 QStringLiteral("ecf where cf_id=%1").arg(Cupom),
                                 QStringLiteral("ecf_red_z where erz_id=%1").arg(Cupom),
                                 QStringLiteral("notas_c101 where not_id between 480200 and 480299"),
                                 QStringLiteral("itemns where not_id between 480200 and 480299"),
                                 QStringLiteral("notas where not_id between 480200 and 480299"),
                                 QStringLiteral("materiais where mat_pk=4802001"),
                                 QStringLiteral("cliente where p_id=%1").arg(Fornecedor)})
            ExecutaTeste(QStringLiteral("delete from ") + t);
    }

    // The ICMS/IPI file, then the contributions file, each as written.
    std::pair<QByteArray, QByteArray> Arquivos() {
        Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
        EXPECT_TRUE(Gera(2, 2048));
        const QByteArray icms = Bytes(arquivo_);
        QFile::remove(arquivoIcms_);
        QFile::copy(arquivo_, arquivoIcms_);
        QFile::remove(arquivo_);
        Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
        TfrmAF form;
        form.op = QStringLiteral("9");
        form.FormActivate();
        form.updA->setPosition(2048);
        form.updM->setPosition(2);
        form.cmdOkClick();
        return {icms, Bytes(arquivo_)};
    }

    EtapasSpedContribuicoes etapas_;
    const QString arquivoIcms_ = pasta_.filePath(QStringLiteral("icms.txt"));
};

TEST_F(ArquivosDoMesFechado, FeitosDoQueOMesGuardaEIguaisDepoisDoMesSeguinteFechar) {
    const QStringList guardado = ColunasGuardadasLidas();
    const auto [icms, contribuicoes] = Arquivos();
    ASSERT_FALSE(icms.isEmpty());
    ASSERT_FALSE(contribuicoes.isEmpty());
    EXPECT_EQ(TextoDasLinhas(ColunasGuardadasLidas()), TextoDasLinhas(guardado));

    const QStringList linhas = LeArquivoSped(arquivoIcms_);
    const std::optional<PartilhaIcms> gravada = PartilhaGuardada(PartilhaGravada);
    ASSERT_TRUE(gravada.has_value());
    // The stored row's line, once: the old note's row is missing and nothing made it.
    EXPECT_EQ(LinhasDoRegistro(linhas, QStringLiteral("C101")),
              QStringList({QStringLiteral("|C101|%1|%2|%3|")
                               .arg(SpedValor(gravada->fcp), SpedValor(gravada->destino),
                                    SpedValor(gravada->origem))}));
    EXPECT_FALSE(PartilhaGuardada(PartilhaAntiga).has_value());
    EXPECT_TRUE(PaginaDeAvisosContem(
        QStringLiteral("Nota ID: %1 com partilha do ICMS (C101) gravada diferente").arg(PartilhaAntiga)));
    EXPECT_TRUE(
        ValorTeste(QStringLiteral("select not_chave_nfe from notas where not_id=%1").arg(SemChave)).isNull());

    // March closes: February's files come out the same, byte for byte, and still write nothing.
    InsereApuracaoEfd(3, 2048);
    const QStringList depois = ColunasGuardadasLidas();
    const auto [icms2, contribuicoes2] = Arquivos();
    EXPECT_EQ(icms2, icms);
    EXPECT_EQ(contribuicoes2, contribuicoes);
    EXPECT_EQ(TextoDasLinhas(ColunasGuardadasLidas()), TextoDasLinhas(depois));
}

} // namespace

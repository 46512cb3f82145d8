// The C100 of both EFD files for the same notes: who pays the freight in the layout of the period, the
// series of a cancelled note written as a valid one's, and an item whose exempt share can't be worked out.
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_contribuicoes_c100.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_icms_c100.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_contribuicoes_apoio.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

constexpr int Material = 660001;

// Fields by their position in the line (1 the register).
constexpr int Ser = 7, NumDoc = 8, IndFrt = 17;

class C100DosDoisArquivos : public ArquivoSpedFiscalTeste {
protected:
    void SetUp() override {
        PreparaArquivo(QDateTime(QDate(2048, 5, 10), QTime(9, 0)));
        ContasContribuicoesTeste({5102});
        etapas_ = EtapasFormSpedContribuicoes();
        EtapasFormSpedContribuicoes() = EtapasPadraoSpedContribuicoes();
        ExecutaTeste(
            QStringLiteral("update or insert into unidade_m(un_id,un_nome) values('FRU','Unidade Frete') "
                           "matching(un_id)"));
        InsereMaterialSped(Material, QStringLiteral("FRT1"), QStringLiteral("Produto Frete"),
                           QStringLiteral("FRU"), QStringLiteral("84713012"), QStringLiteral("0"));
    }
    void TearDown() override {
        EtapasFormSpedContribuicoes() = etapas_;
        ExecutaTeste(QStringLiteral("delete from itemns where not_id between 660000 and 660999"));
        ExecutaTeste(QStringLiteral("delete from notas where not_id between 660000 and 660999"));
        ExecutaTeste(QStringLiteral("delete from materiais where mat_pk=%1").arg(Material));
        ExecutaTeste(QStringLiteral("delete from unidade_m where un_id='FRU'"));
        ArquivoSpedFiscalTeste::TearDown();
    }

    // A sale of one item of 100 without ICMS, its totals agreeing with the item.
    static void Venda(int id, QDate dia, int numero, const QString& extra) {
        InsereNotaEfd({.id = id,
                       .data = dia,
                       .serie = 1,
                       .numero = double(numero),
                       .vtotal = 100,
                       .vp = 100,
                       .extra = extra});
        InsereItemEfd(id, {.matId = QStringLiteral("FRT1"), .cst = QStringLiteral("040"), .prven = 100});
    }

    // The C100 lines of a file, by their document number.
    static QHash<QString, QString> C100PorNumero(const QStringList& linhas) {
        QHash<QString, QString> c100;
        for (const QString& l : linhas)
            if (RegistroDaLinha(l) == u"C100") c100[CampoSped(l, NumDoc)] = l;
        return c100;
    }

    QStringList GeraContribuicoes(int mes, int ano) {
        QFile::remove(arquivo_);
        TfrmAF form;
        form.op = QStringLiteral("9");
        form.FormActivate();
        form.updA->setPosition(ano);
        form.updM->setPosition(mes);
        form.cmdOkClick();
        return Linhas();
    }

    EtapasSpedContribuicoes etapas_;
};

// CIF is the issuer's freight and FOB the recipient's; the codes of the layout changed in 2012.
TEST_F(C100DosDoisArquivos, FreteNoCodigoDoLeiauteDoPeriodo) {
    struct Caso {
        const char* fpcT;
        const char* desde2012;
        const char* antes2012;
    };
    const Caso casos[] = {{"1", "0", "1"}, {"2", "1", "2"}, {"", "9", "9"}};
    int id = 660100;
    for (const Caso& c : casos) {
        for (const QDate dia : {QDate(2011, 11, 3), QDate(2048, 4, 3)}) {
            ++id;
            Venda(id, dia, id, QStringLiteral("not_fpc_t='%1',not_status_xml=1").arg(QLatin1String(c.fpcT)));
            const QString esperado = QLatin1String(dia.year() < 2012 ? c.antes2012 : c.desde2012);
            ExecucaoSpedFiscal icms;
            GeraC100Fiscal(id, icms);
            ASSERT_FALSE(icms.blocoC.isEmpty());
            EXPECT_EQ(CampoSped(icms.blocoC[0], IndFrt), esperado) << c.fpcT << " " << dia.year();
            ExecucaoSpedContribuicoes contribuicoes;
            CarregaContasCfop(contribuicoes);
            GeraC100Contribuicoes(id, contribuicoes);
            ASSERT_FALSE(contribuicoes.blocoC.isEmpty());
            EXPECT_EQ(CampoSped(contribuicoes.blocoC[0], IndFrt), esperado) << c.fpcT << " " << dia.year();
        }
    }
}

// A month with a CIF sale, a FOB sale, a sale without freight and a cancelled note of the same series: both
// files read back.
TEST_F(C100DosDoisArquivos, MesComFreteESerieDaCanceladaNosDoisArquivos) {
    InsereApuracaoEfd(4, 2048);
    const QDate dia(2048, 4, 6);
    Venda(660001, dia, 11, QStringLiteral("not_status_xml=3,not_fpc_t='1'"));
    Venda(660002, dia, 12, QStringLiteral("not_status_xml=3,not_fpc_t='2'"));
    Venda(660003, dia, 13, QStringLiteral("not_status_xml=3"));
    Venda(660004, dia, 14, QStringLiteral("not_status_xml=7,not_fpc_t='2',not_dh_c='2048-04-06 12:00:00'"));
    int dv = 0;
    const QString serie = TModNotaClass::Chave_Acesso_NFE(660001, dv, false).mid(22, 3);
    ASSERT_EQ(serie, QStringLiteral("001"));

    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(4, 2048));
    const QHash<QString, QString> icms = C100PorNumero(Linhas());
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    const QHash<QString, QString> contribuicoes = C100PorNumero(GeraContribuicoes(4, 2048));

    struct Caso {
        const char* numero;
        const char* indFrt; // empty: a cancelled note's C100 has none
    };
    for (const Caso& c : {Caso{"11", "0"}, Caso{"12", "1"}, Caso{"13", "9"}, Caso{"14", ""}}) {
        for (const auto* arquivo : {&icms, &contribuicoes}) {
            const QString nome =
                arquivo == &icms ? QStringLiteral("ICMS/IPI") : QStringLiteral("Contribuições");
            const QString linha = arquivo->value(QLatin1String(c.numero));
            ASSERT_FALSE(linha.isEmpty()) << c.numero << " " << nome.toStdString();
            EXPECT_EQ(CampoSped(linha, IndFrt), QLatin1String(c.indFrt)) << linha.toStdString();
            EXPECT_EQ(CampoSped(linha, Ser), serie) << linha.toStdString();
        }
    }
}

// A note the authority never received is no document: neither file counts it. One sent without an answer
// or being sent is not received either; an NFC-e issued off-line in contingency is a document already. A
// denied note and a voided number are no document either: both files state them by their situation alone
// (04 with the key, 05 without; Guia Prático EFD-Contribuições, C100: COD_SIT 04 and 05). The contributions'
// file left them out.
TEST_F(C100DosDoisArquivos, NotaNaoAutorizadaForaDosDoisArquivos) {
    InsereApuracaoEfd(7, 2048);
    const QDate dia(2048, 7, 6);
    struct Caso {
        int numero;
        const char* extra;
        const char* codSit; // in the ICMS/IPI file; empty when absent
        bool contribuicoes;
    };
    const Caso casos[] = {
        {31, "not_status_xml=3", "00", true},
        {32, "not_status_xml=1", "", false},
        {33, "not_status_xml=2", "", false},
        {34, "not_status_xml=4", "", false},
        {35, "not_status_xml=1,not_contingencia='S'", "", false},
        {36, "not_status_xml=2,not_contingencia='S',not_modelo='65'", "00", true},
        {37, "not_status_xml=8", "04", true},
        {38, "not_status_xml=9", "05", true},
        // Cancelled here as well (a voiding is how a note the authority never received is cancelled):
        // still no document, stated by its situation at the authority.
        {39, "not_status_xml=9,not_dh_c='2048-07-06 12:00:00'", "05", true},
        {40, "not_status_xml=8,not_dh_c='2048-07-06 12:00:00'", "04", true},
    };
    for (const Caso& c : casos)
        Venda(660300 + c.numero, dia, c.numero, QLatin1String(c.extra));

    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    ASSERT_TRUE(Gera(7, 2048));
    const QHash<QString, QString> icms = C100PorNumero(Linhas());
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    const QHash<QString, QString> contribuicoes = C100PorNumero(GeraContribuicoes(7, 2048));
    constexpr int CodSit = 6, ChvNfe = 9, VlDoc = 12;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.extra);
        const QString linha = icms.value(QString::number(c.numero));
        EXPECT_EQ(CampoSped(linha, CodSit), QLatin1String(c.codSit)) << linha.toStdString();
        if (QLatin1String(c.codSit) == u"04" || QLatin1String(c.codSit) == u"05") {
            EXPECT_EQ(CampoSped(linha, ChvNfe).isEmpty(), QLatin1String(c.codSit) == u"05");
            EXPECT_EQ(CampoSped(linha, VlDoc), QString()) << linha.toStdString();
            // the same short line in the contributions' file (the two layouts' C100 fields are the same)
            EXPECT_EQ(contribuicoes.value(QString::number(c.numero)), linha);
        }
        EXPECT_EQ(contribuicoes.contains(QString::number(c.numero)), c.contribuicoes);
    }
}

// An item of quantity zero with an exempt quantity has no share to split by: the file is not written.
TEST_F(C100DosDoisArquivos, ItemSemQuantidadeComQuantidadeIsentaNaoGeraArquivo) {
    const QDate dia(2048, 6, 6);
    Venda(660201, dia, 21, QStringLiteral("not_status_xml=3"));
    ExecutaTeste(QStringLiteral("update itemns set itn_quant=0,itn_ipc_quant=2,pis_cst='06',pis_bc=100,"
                                "pis_aliq=1.65,pis_valor=1.65,cof_cst='06',cof_bc=100,cof_aliq=7.6,"
                                "cof_valor=7.6 where not_id=660201"));
    const QString mensagem =
        QStringLiteral("Nota id 660201, item FRT1: quantidade zero com quantidade isenta "
                       "2.\nCorrija o item; o arquivo não será gerado.");
    ExecucaoSpedContribuicoes e;
    CarregaContasCfop(e);
    Roteiro().EsperaMensagem(mensagem);
    GeraC100Contribuicoes(660201, e);
    EXPECT_TRUE(e.interrompido);
    for (const QString& l : e.blocoC)
        EXPECT_LT(l.size(), 300) << l.toStdString();

    Roteiro().EsperaMensagem(mensagem);
    GeraContribuicoes(6, 2048);
    EXPECT_FALSE(QFile::exists(arquivo_));
    for (const PedidoDialogo& p : Roteiro().Mostrados())
        EXPECT_NE(p.texto, QStringLiteral("Arquivo gerado."));
}

} // namespace

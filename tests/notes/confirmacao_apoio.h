#pragma once
// The confirmation of a quote into a note, as its tests set it up: the company's certificate, the series
// of its products, a customer with credit, the authority's service status answered by the test.
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "notes/confirma_nota.h"
#include "notes/frmnotas.h"
#include "notes/numeros_nota.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/notes/series_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <functional>

inline const QString PerguntaTransmissao =
    QStringLiteral("Deseja transmitir agora esta nota fiscal eletrônica?");

class ConfirmacaoNota : public BancoSeriesNota {
protected:
    void SetUp() override {
        BancoSeriesNota::SetUp();
        // the company's certificate in its store: the notes are signed with it
        InstalaCertificadoEmpresaTeste();
        versaoAntes_ = DataVersao;
        PreparaEmissao();
        statusAntes_ = NotaS::StatusServicoNFe;
        NotaS::StatusServicoNFe = [this](const QString&) { return status_; };
        financeiroAntes_ = UsaFinanceiro;
        UsaFinanceiro = u'S';
        Pessoa(8090, "CLIENTE CONFIRMA", "p_ativo,p_limite", "'S',100000");
        ProdutoSerie("ENSP", "P");
        ProdutoSerie("ENSN", "N");
        ExecutaTeste(
            "insert into ta_ibpt(ibp_id,ibp_codigo,ibp_nac_fed,ibp_imp_fed,ibp_estadual,ibp_vigencia_ini,"
            "ibp_vigencia_fim,ibp_fonte)values((select coalesce(max(ibp_id),0)+1 from ta_ibpt),'84713012',"
            "10,12,18,'2024-01-01','2024-12-31','IBPT')");
        DefineSaldo(1, "ENSP", 10);
        DefineSaldo(1, "ENSN", 10);
    }
    void TearDown() override {
        EncerraSessaoNFe();
        NotaS::StatusServicoNFe = statusAntes_;
        UsaFinanceiro = financeiroAntes_;
        DataVersao = versaoAntes_;
        BancoSeriesNota::TearDown();
    }

    // A sale quote of 2 units of ENSP at 50 for customer 8090, place 1, one instalment in 30 days, with
    // its two serials chosen; the serials' keys.
    static QList<int> Venda(int id, const QString& extra = {}) {
        Nota(id, QStringLiteral("p_id=8090,est_id=1,not_vp=100,not_vtotal=100,not_obs='ENTREGAR CEDO'"));
        if (!extra.isEmpty()) AlteraNota(id, extra);
        Item(id, {.quant = 2, .prven = 50, .mat = "ENSP"});
        CompletaEmissao(id);
        ExecutaTeste(
            QStringLiteral("insert into parcelanota(pn_id,not_id,pn_dias,pn_percentual)values((select "
                           "coalesce(max(pn_id),0)+1 from parcelanota),%1,30,100)")
                .arg(id));
        return {SerieProduto("ENSP", id, true), SerieProduto("ENSP", id, true)};
    }
    static QString Campo(int id, const char* campo) {
        return TextoChar(
            QStringLiteral("select %1 from notas where not_id=%2").arg(QLatin1String(campo)).arg(id));
    }
    static int Contas(int id) {
        return ValorTeste(QStringLiteral("select count(*) from conta_pr where not_id=%1").arg(id)).toInt();
    }
    // The last number of the sales' model and series.
    static qint64 Gerador() { return UltimoNumeroNota(55, 1); }
    // The quote as it was before the confirmation started: still a quote, no number, no accounts, stock
    // untouched.
    void AindaOrcamento(int id) {
        EXPECT_EQ(Campo(id, "not_situacao"), "O");
        EXPECT_TRUE(Nulo(QStringLiteral("select not_num from notas where not_id=%1").arg(id)));
        EXPECT_EQ(Contas(id), 0);
        EXPECT_EQ(Saldo(1, "ENSP"), Moeda(10));
    }

    // The offer to send an issued note, declined: the last question of a confirmation that went through.
    static void NaoTransmite() { Roteiro().RespondeSN(false, PerguntaTransmissao); }

    QChar status_ = u'N';

private:
    std::function<QChar(const QString&)> statusAntes_;
    QChar financeiroAntes_;
    QDate versaoAntes_;
};

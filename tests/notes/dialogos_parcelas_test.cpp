#include "notes/frmparcelas.h"

#include "core/zorbdbgrid.h"
#include "tests/notes/dialogos_nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QPushButton>

namespace {

class DialogoParcelas : public BancoDialogos {
protected:
    static void Condicao(int fp, const QList<std::pair<int, double>>& linhas) {
        ExecutaTeste(
            QStringLiteral("insert into fp(fp_id,fp_descricao,fp_ativo)values(%1,'CP %1','S')").arg(fp));
        int i = 0;
        for (auto [dias, perc] : linhas)
            ExecutaTeste(
                QStringLiteral("insert into itemfp(ifp_id,fp_id,ifp_dias,ifp_percentual)values(%1,%2,%3,%4)")
                    .arg(fp * 100 + ++i)
                    .arg(fp)
                    .arg(dias)
                    .arg(perc));
    }
    // "dias/percentual" of the note's rows, ordered by days.
    static QStringList Linhas(int nota) {
        QStringList linhas;
        const int n = Conta(QStringLiteral("select count(*) from parcelanota where not_id=%1").arg(nota));
        for (int i = 1; i <= n; ++i)
            linhas << ValorTeste(QStringLiteral(
                                     "select pn_dias||'/'||cast(pn_percentual as integer) from parcelanota "
                                     "where not_id=%1 order by pn_dias rows %2 to %2")
                                     .arg(nota)
                                     .arg(i))
                          .toString();
        return linhas;
    }
};

TEST_F(DialogoParcelas, PrimeiraAberturaCopiaACondicaoUmaVezSo) {
    Condicao(760, {{60, 70}, {30, 30}});
    Condicao(761, {});
    struct Caso {
        const char* nome;
        QString condicao;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"duas linhas", "fp_id=760", {"30/30", "60/70"}},
        {"condicao sem linhas", "fp_id=761", {"0/100"}},
        {"sem condicao", {}, {"0/100"}},
    };
    int nota = 7600;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Nota(nota, c.condicao);
        for (int vez = 0; vez < 2; ++vez) {
            TfrmParcela f;
            f.NOT_ID = nota;
            f.FormActivate();
            EXPECT_EQ(f.Linhas(), c.esperado.size());
        }
        EXPECT_EQ(Linhas(nota), c.esperado);
        ++nota;
    }
    // A note with rows keeps them, even after its condition changed.
    AlteraNota(7601, "fp_id=760");
    EXPECT_FALSE(GeraParcelasNota(7601));
    EXPECT_EQ(Linhas(7601), QStringList{"0/100"});
}

// The days are whole (the dialog itself takes no fraction): a fraction, a negative count and a number past
// what an int holds are refused with the range, not cut or wrapped into another count.
TEST_F(DialogoParcelas, AlterarDiasAceitaZeroERecusaFracaoNegativoEForaDaFaixa) {
    Nota(7610);
    TfrmParcela f;
    f.NOT_ID = 7610;
    f.FormActivate();
    ASSERT_EQ(f.Linhas(), 1);
    struct Caso {
        double digitado;
        QString esperado;
        bool recusa;
    };
    // 12.7 was cut to 12; the prompt now refuses what is not a whole count of days
    const Caso casos[] = {{12, "12/100", false}, {12.7, "12/100", true}, {4294967297.0, "12/100", true},
                          {0, "0/100", false},   {-3, "0/100", true},    {999999999999.0, "0/100", true},
                          {10000, "0/100", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        Roteiro().Limpa();
        RespondeValor(c.digitado, "Digite o Número de Dias Desta Parcela:");
        if (c.recusa) Roteiro().EsperaMensagem("Número de Dias Inválido.\rO valor aceito vai de 0 a 9.999.");
        f.cmdAClick();
        EXPECT_EQ(Linhas(7610), QStringList{c.esperado});
    }
    Roteiro().Limpa();
    CancelaValor();
    f.cmdAClick();
    EXPECT_EQ(Linhas(7610), QStringList{"0/100"});
}

TEST_F(DialogoParcelas, SemAlterarDiasAindaGera) {
    Nota(7611, "not_situacao='N'");
    TfrmParcela f;
    f.NOT_ID = 7611;
    f.cmdA->hide();
    f.FormActivate();
    EXPECT_EQ(Linhas(7611), QStringList{"0/100"});
    EXPECT_EQ(f.grd->model()->headerData(2, Qt::Horizontal).toString(), "Dias");
}

} // namespace

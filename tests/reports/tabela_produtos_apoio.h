#pragma once
// The product table tests' fixture: places named "LUGAR n", every right granted, the listing window
// caught, and products of type 8 (only the tests' own are) with balances per place.
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/frmtp.h"
#include "reports/quadro_relatorios.h"
#include "tests/reports/banco_relatorios.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QListWidget>

class TabelaProdutos : public BancoListagens {
protected:
    void SetUp() override {
        BancoListagens::SetUp();
        Roteiro().Limpa();
        for (int est : {1, 2, 3, 4, 5, 6, 7, 9, 999})
            ExecutaTeste(QStringLiteral("update or insert into estoques(est_id,est_nome)values(%1,'LUGAR %1')"
                                        "matching(est_id)")
                             .arg(est));
        direitos_ = Direitos;
        Direitos.fill(u'S');
        // Only the products of these tests are of type 8, so the checklist keeps the others out.
        ExecutaTeste(QStringLiteral("update materiais set mat_tipop=null where mat_tipop='8'"));
    }
    void TearDown() override {
        Direitos = direitos_;
        Reservado.clear();
        QtdReservado = 0;
        EXPECT_FALSE(Roteiro().Pendentes());
        BancoListagens::TearDown();
    }

    static int Produto(const QString& id, double prcom = 0, double prven = 0) {
        Material(id, "8471.50.10", "DESC " + id, "N", 0, prcom);
        const int pk = ValorTeste("select mat_pk from materiais where mat_id=" + Aspas(id)).toInt();
        ExecutaTeste(QStringLiteral("delete from materiais_saldo where mat_pk=%1").arg(pk));
        ExecutaTeste(
            QStringLiteral("update materiais set mat_tipop='8',mat_ativo='S',mat_prven=%1 where mat_pk=%2")
                .arg(NumeroSQL(prven))
                .arg(pk));
        return pk;
    }
    // Only type 8 checked in the screen's checklist.
    static void SoTipo8(TfrmTP& tp) {
        tp.cboTP1->item(0)->setCheckState(Qt::Unchecked);
        for (int i = 1; i < tp.cboTP1->count(); ++i)
            tp.cboTP1->item(i)->setCheckState(i == 9 ? Qt::Checked : Qt::Unchecked);
        tp.radOClick();
    }
    static QStringList Comecando(const QStringList& linhas, const QString& prefixo) {
        QStringList r;
        for (const QString& l : linhas)
            if (l.startsWith(prefixo) || l.mid(21).startsWith(prefixo)) r << l;
        return r;
    }

private:
    decltype(Direitos) direitos_{};
};

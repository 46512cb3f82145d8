#include "tests/taxbooks/apuracao_saldos_apoio.h"

#include "core/formularios.h"
#include "core/frmlocaliza2.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include <gtest/gtest.h>

void InsereApuracaoTeste(const ApuracaoTeste& a) {
    ExecutaTeste(
        QStringLiteral(
            "insert into apuracao(apu_id,apu_mes,apu_ano,apu_ent_vc,apu_sai_vc,apu_ent_bc_icms,"
            "apu_sai_bc_icms,apu_ent_v_icms,apu_sai_v_icms,apu_ent_bc_ipi,apu_sai_bc_ipi,apu_ent_v_ipi,"
            "apu_sai_v_ipi,e110_vl_aj_debitos,e110_vl_tot_aj_debitos,e110_vl_estornos_cred,"
            "e110_vl_aj_creditos,e110_vl_tot_aj_creditos,e110_vl_estornos_deb,e110_vl_sld_credor_ant,"
            "e110_vl_sld_apurado,e110_vl_tot_ded,e110_vl_icms_recolher,e110_vl_sld_credor_transportar,"
            "e110_deb_esp,e520_vl_sd_ant_ipi,e520_vl_od_ipi,e520_vl_oc_ipi,e520_vl_sc_ipi,"
            "e520_vl_sd_ipi) values(%1,%2,%3,0,0,0,0,%4,%5,0,0,%6,%7,0,0,0,0,0,0,%8,0,0,0,0,0,%9,0,0,"
            "0,0)")
            .arg(a.id)
            .arg(a.mes)
            .arg(a.ano)
            .arg(a.entIcms)
            .arg(a.saiIcms)
            .arg(a.entIpi)
            .arg(a.saiIpi)
            .arg(a.credorAnt)
            .arg(a.ipiAnt));
}

Moeda ColunaApuracao(int apu_id, const QString& coluna) {
    const QVariant v =
        ValorTeste(QStringLiteral("select %1 from apuracao where apu_id=%2").arg(coluna).arg(apu_id));
    return Moeda::DeDouble(v.toDouble());
}

int ContaTeste(const QString& sql) {
    return ValorTeste(sql).toInt();
}

void SoDireitos(std::initializer_list<int> direitos) {
    Direitos.fill(u'N');
    for (int d : direitos)
        Direitos[d] = u'S';
}

void RestauraDireitos() {
    Direitos.fill(QChar());
}

void RespondeValor(double valor, const QString& contem) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = valor;
    Roteiro().Responde(TipoDialogo::PedeValor, r, contem);
}

void RespondeOpcao(int opcao, const QString& contem) {
    RespostaDialogo r;
    r.confirmado = opcao > 0;
    r.opcao = opcao;
    Roteiro().Responde(TipoDialogo::EscolheOpcao, r, contem);
}

BuscaApuracaoRoteiro::BuscaApuracaoRoteiro() {
    InstalaInterceptadorFormularios([this](QDialog& f, const QString&) -> int {
        auto* b = qobject_cast<TfrmLocaliza2*>(&f);
        if (!b || fila_.empty()) {
            ADD_FAILURE() << "unexpected form " << f.metaObject()->className();
            return int(QDialog::Rejected);
        }
        const QString chave = fila_.front();
        fila_.pop_front();
        titulo = b->lab->text();
        QAbstractItemModel* modelo = b->grd->model();
        while (modelo->canFetchMore(QModelIndex()))
            modelo->fetchMore(QModelIndex());
        auto* consulta = qobject_cast<QSqlQueryModel*>(modelo);
        const int coluna = consulta ? qMax(0, consulta->record().indexOf(b->campo)) : 0;
        const int mostrada = consulta ? qMax(0, consulta->record().indexOf(b->campoM)) : 0;
        ofertas.clear();
        for (int linha = 0; linha < modelo->rowCount(); ++linha)
            ofertas << b->grd->TextoCelula(modelo->index(linha, mostrada)).trimmed();
        if (!chave.isEmpty()) {
            for (int linha = 0; linha < modelo->rowCount(); ++linha) {
                if (b->grd->TextoCelula(modelo->index(linha, coluna)).trimmed() == chave) {
                    b->grd->setCurrentIndex(modelo->index(linha, 0));
                    b->Seguir();
                    return int(QDialog::Accepted);
                }
            }
            ADD_FAILURE() << "key not offered: " << chave.toStdString();
        }
        b->cmdCancelar->click();
        return int(QDialog::Rejected);
    });
}

BuscaApuracaoRoteiro::~BuscaApuracaoRoteiro() {
    InstalaInterceptadorFormularios({});
    EXPECT_TRUE(fila_.empty()) << "searches expected but not opened";
}

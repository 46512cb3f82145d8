// The back-fill of old notes' tax fields and the PIS/COFINS of an import declaration's items. Each step
// selects only what is still empty (or wrong by its rule), so both can run again at any time.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "notes/impostos_notas_antigas.h"
#include "stock/dmob_estoque.h"
#include "taxrules/cfop.h"

#include <QDateTime>
#include <QList>

namespace {

QString Id(int id) {
    return QString::number(id);
}

bool Vazios(const QString& coluna) {
    return Bdfb->SelectUmValor(QStringLiteral("select count(*) from itemns where ") + coluna +
                               QStringLiteral(" is null")) != QLatin1String("0");
}

void NaoNuloQuandoCheio(const QString& coluna) {
    if (!Vazios(coluna)) Bdfb->Ativa_Not_Null(QStringLiteral("itemns"), coluna);
}

QString Valor(double v) {
    return NumeroSQL(Arredonda(v).ParaDouble());
}

// The PIS/COFINS columns of one item: both situations `cst`, one base, each tax's rate and value.
void EscrevePisCofins(int itn_id, const QString& cst, double base, double pisAliq, double pisValor,
                      double cofAliq, double cofValor, bool limpaIsencao) {
    Bdfb->ExecSQL(QStringLiteral("update itemns set pis_cst=") + TextoSQL(cst) + QStringLiteral(",cof_cst=") +
                  TextoSQL(cst) + QStringLiteral(",pis_bc=") + Valor(base) + QStringLiteral(",cof_bc=") +
                  Valor(base) + QStringLiteral(",pis_aliq=") + NumeroSQL(pisAliq) +
                  QStringLiteral(",pis_valor=") + Valor(pisValor) + QStringLiteral(",cof_aliq=") +
                  NumeroSQL(cofAliq) + QStringLiteral(",cof_valor=") + Valor(cofValor) +
                  (limpaIsencao ? QStringLiteral(",itn_ipc_quant=null") : QString()) +
                  QStringLiteral(" where itn_id=") + Id(itn_id));
}

struct ItemImportacao {
    int itn_id = 0;
    QString di, numero, mat;
    QDate data;
    int idx = 0;
    double quant = 0, prven = 0;
};

// The prompt text of an import item; the question follows it.
QString TextoItemImportacao(const ItemImportacao& i) {
    return QStringLiteral("DI: ") + i.di + QStringLiteral("      Nota Fiscal: ") + i.numero +
           QStringLiteral("      Data: ") + FormataDataCurta(i.data) + QStringLiteral("\rÍtem: ") +
           Id(i.idx) + QStringLiteral("      Material: ") + i.mat + QStringLiteral(" - ") +
           PreencheDireita(CortaTexto(TdmoB::MATDESCRICAO(i.mat), 25), 25, u' ') +
           QStringLiteral("\rQuantidade: ") + QString::number(i.quant) + QStringLiteral("      Valor: ") +
           FormataValorVirgula(i.prven) + QStringLiteral("      Valor Total: ") +
           FormataValorVirgula(i.quant * i.prven) + QStringLiteral(".\r\r");
}

enum class Digitado { Valor, Pulado, Fim };

// The COFINS and then the PIS an operator types for an import item.
Digitado DigitaPisCofins(const ItemImportacao& i, double cofinsInicial, double aliqCofins, double& cofins,
                         double& pis) {
    const QString texto = TextoItemImportacao(i);
    const QString invalido = QStringLiteral("Valor inválido.");
    if (!PedeValorDouble(cofins, texto + QStringLiteral("Informe o valor do COFINS: (-1 para sair)"),
                         invalido, u'F', cofinsInicial))
        return Digitado::Pulado;
    if (cofins <= 0) return Digitado::Fim;
    const double pisInicial = TruncaCentavos(cofins / aliqCofins * 0.0165).ParaDouble();
    if (!PedeValorDouble(pis, texto + QStringLiteral("Informe o valor do PIS: (-1 para sair)"), invalido,
                         u'F', pisInicial))
        return Digitado::Pulado;
    return pis <= 0 ? Digitado::Fim : Digitado::Valor;
}

ItemImportacao LeItemImportacao(TNQuery& q) {
    ItemImportacao i;
    i.itn_id = q.FieldByName(QStringLiteral("ITN_ID")).AsInteger();
    i.di = q.FieldByName(QStringLiteral("NOT_DI")).AsString().trimmed();
    i.numero = q.FieldByName(QStringLiteral("NOT_NUM")).AsString().trimmed();
    i.data = q.FieldByName(QStringLiteral("NOT_DH")).AsDate();
    i.idx = q.FieldByName(QStringLiteral("ITN_IDX")).AsInteger();
    i.mat = q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed();
    i.quant = q.FieldByName(QStringLiteral("ITN_QUANT")).AsFloat();
    i.prven = q.FieldByName(QStringLiteral("ITN_PRVEN")).AsFloat();
    return i;
}

const QString CstSaidaOuEntrada = QStringLiteral("case when %1>=5000 then '49' else '98' end");

// Steps 1 to 12: IPI situation, ICMS, IPI base and substitution of the items.
void PreencheIcmsIpi() {
    if (Vazios(QStringLiteral("cst_ipi"))) {
        QList<std::pair<int, QString>> notas;
        {
            TNQuery q(QStringLiteral("select distinct n.not_id,n.not_es from notas n join itemns i on "
                                     "i.not_id=n.not_id where n.not_vipi=0 and i.cst_ipi is null"));
            for (; !q.Eof(); q.Next())
                notas << std::pair{q.Fields(0).AsInteger(), q.Fields(1).AsString().trimmed()};
        }
        for (const auto& [id, es] : notas)
            Bdfb->ExecSQL(QStringLiteral("update itemns set cst_ipi=") +
                          (es == QLatin1String("E") ? QStringLiteral("'02'") : QStringLiteral("'52'")) +
                          QStringLiteral(" where not_id=") + Id(id));
    }
    if (Vazios(QStringLiteral("cst_ipi")))
        Bdfb->ExecSQL(QStringLiteral(
            "update itemns i set cst_ipi=(select case when i.itn_vipi<>0 then (case when n.not_es='E' then "
            "'00' "
            "else '50' end) else (case when n.not_es='E' then '02' else '52' end) end from notas n where "
            "n.not_id=i.not_id) where i.cst_ipi is null and exists(select 1 from notas n where "
            "n.not_id=i.not_id "
            "and n.not_vipi>0)"));
    NaoNuloQuandoCheio(QStringLiteral("cst_ipi"));

    // a note without a tax gives all its items 0 of it
    const auto zeraNotasSem = [](const char* totalNota, const char* colunaVazia, const QString& atribuicao) {
        if (!Vazios(QLatin1String(colunaVazia))) return;
        QList<int> notas;
        {
            TNQuery q(
                QStringLiteral("select distinct n.not_id from notas n join itemns i on i.not_id=n.not_id "
                               "where n.%1=0 and i.%2 is null")
                    .arg(QLatin1String(totalNota), QLatin1String(colunaVazia)));
            for (; !q.Eof(); q.Next())
                notas << q.Fields(0).AsInteger();
        }
        for (int id : notas)
            Bdfb->ExecSQL(QStringLiteral("update itemns set ") + atribuicao +
                          QStringLiteral(" where not_id=") + Id(id));
    };
    zeraNotasSem("not_v_icms", "itn_vicms", QStringLiteral("itn_vicms=0"));
    {
        QList<int> notas;
        {
            TNQuery q(
                QStringLiteral("select distinct n.not_id from notas n join itemns i on i.not_id=n.not_id "
                               "where n.not_v_icms=0 and i.itn_vicms<>0"));
            for (; !q.Eof(); q.Next())
                notas << q.Fields(0).AsInteger();
        }
        for (int id : notas)
            Bdfb->ExecSQL(QStringLiteral("update itemns set itn_bc_icms=0,itn_vicms=0 where not_id=") +
                          Id(id));
    }
    // a cent apart in either direction (the margin keeps a binary 0.01 from falling short)
    Bdfb->ExecSQL(QStringLiteral("update itemns set itn_vicms=itn_bc_icms*itn_icms*0.01 where "
                                 "abs(itn_bc_icms*itn_icms*0.01-itn_vicms)>=0.0099999"));
    const auto calculaVazios = [](const char* coluna, const char* totalNota, const char* base,
                                  const char* aliq) {
        if (!Vazios(QLatin1String(coluna))) return;
        Bdfb->ExecSQL(
            QStringLiteral("update itemns i set %1=coalesce((select case when n.%2<>0 and i.%3<>0 and "
                           "i.%4<>0 then i.%3*i.%4*0.01 else 0 end from notas n where n.not_id=i.not_id),0) "
                           "where i.%1 is null")
                .arg(QLatin1String(coluna), QLatin1String(totalNota), QLatin1String(base),
                     QLatin1String(aliq)));
        NaoNuloQuandoCheio(QLatin1String(coluna));
    };
    calculaVazios("itn_vicms", "not_v_icms", "itn_bc_icms", "itn_icms");
    zeraNotasSem("not_vipi", "itn_bc_ipi", QStringLiteral("itn_bc_ipi=0"));
    if (Vazios(QStringLiteral("itn_bc_ipi"))) {
        Bdfb->ExecSQL(QStringLiteral(
            "update itemns i set itn_bc_ipi=coalesce((select case when n.not_vipi<>0 and i.mat_ipi<>0 then "
            "i.itn_quant*i.itn_prven else 0 end from notas n where n.not_id=i.not_id),0) where i.itn_bc_ipi "
            "is null"));
        NaoNuloQuandoCheio(QStringLiteral("itn_bc_ipi"));
    }
    if (Vazios(QStringLiteral("mat_rbc_st"))) {
        Bdfb->ExecSQL(QStringLiteral("update itemns set mat_rbc_st=0 where mat_rbc_st is null"));
        NaoNuloQuandoCheio(QStringLiteral("mat_rbc_st"));
    }
    zeraNotasSem("not_v_icms_s", "itn_vicms_st", QStringLiteral("itn_vicms_st=0"));
    calculaVazios("itn_vicms_st", "not_v_icms_s", "itn_bc_st", "itn_icms_st");
}

// Steps 13 to 15; false when the operator ended the run at a prompt.
bool PreenchePisCofins(bool importacoes) {
    if (Bdfb->SelectUmValor(
            QStringLiteral("select count(*) from itemns i join notas n on n.not_id=i.not_id join "
                           "cliente c on c.p_id=n.p_id where c.cli_distribuidor='S' and "
                           "i.itn_ipc_quant is not null")) != QLatin1String("0")) {
        const QString dosRevendedores = QStringLiteral(
            "exists(select 1 from itemns i join cliente c on c.p_id=n.p_id where i.not_id=n.not_id and "
            "c.cli_distribuidor='S' and i.itn_ipc_quant is not null)");
        Bdfb->ExecSQL(QStringLiteral("update notas n set not_vpis=null,not_vcofins=null where ") +
                      dosRevendedores);
        Bdfb->ExecSQL(
            QStringLiteral("update itemns i set pis_cst=null,cof_cst=null,itn_ipc_quant=null where "
                           "i.itn_ipc_quant is not null and exists(select 1 from notas n join cliente c on "
                           "c.p_id=n.p_id where n.not_id=i.not_id and c.cli_distribuidor='S')"));
    }
    const QString semPisCofins = QStringLiteral("(pis_cst is null or cof_cst is null)");
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from itemns where ") + semPisCofins) ==
        QLatin1String("0"))
        return true;
    {
        QList<int> cfops;
        {
            TNQuery q(QStringLiteral("select distinct itn_cfop from itemns where ") + semPisCofins);
            for (; !q.Eof(); q.Next())
                cfops << q.Fields(0).AsInteger();
        }
        for (int cfop : cfops) {
            if (TCfopClass::CFOP_Inside_Pis_Cofins(cfop)) continue;
            const QString cst = cfop >= 5000 ? QStringLiteral("'49'") : QStringLiteral("'98'");
            Bdfb->ExecSQL(
                QStringLiteral("update itemns set pis_cst=%1,cof_cst=%1,pis_bc=0,cof_bc=0,pis_aliq=0,"
                               "cof_aliq=0,pis_valor=0,cof_valor=0,itn_ipc_quant=null where itn_cfop=%2")
                    .arg(cst, Id(cfop)));
        }
    }
    TNQuery q(QStringLiteral(
                  "select i.itn_id,i.itn_cfop,i.itn_quant,i.itn_prven,i.itn_ipc_quant,i.itn_idx,i.mat_id,"
                  "n.not_dh_c,n.not_uf,n.not_es,n.not_frete,n.not_seguro,n.not_despesa,n.not_vp,n.not_di,"
                  "n.not_num,n.not_dh from itemns i join notas n on n.not_id=i.not_id where ") +
              QStringLiteral("(i.pis_cst is null or i.cof_cst is null) order by n.not_dh desc,i.itn_id"));
    for (; !q.Eof(); q.Next()) {
        const auto campo = [&q](const char* nome) { return q.FieldByName(QLatin1String(nome)); };
        const int itn = campo("ITN_ID").AsInteger();
        const int cfop = campo("ITN_CFOP").AsInteger();
        const bool saida = cfop >= 5000;
        const double quant = campo("ITN_QUANT").AsFloat();
        const double prven = campo("ITN_PRVEN").AsFloat();
        const double isentas = campo("ITN_IPC_QUANT").IsNull() ? 0 : campo("ITN_IPC_QUANT").AsFloat();
        const QString uf = campo("NOT_UF").AsString().trimmed();
        const QString es = campo("NOT_ES").AsString().trimmed();
        const double vp = campo("NOT_VP").AsFloat();
        const double vitem = quant * prven;
        const double share = vp > 0 ? vitem *
                                          (campo("NOT_FRETE").AsFloat() + campo("NOT_SEGURO").AsFloat() +
                                           campo("NOT_DESPESA").AsFloat()) /
                                          vp
                                    : 0;
        const auto geral = [&](const QString& cst, double base, double pis, double cof) {
            EscrevePisCofins(itn, cst, base, pis, base * pis / 100, cof, base * cof / 100, false);
        };
        if (!campo("NOT_DH_C").IsNull() || !TCfopClass::CFOP_Inside_Pis_Cofins(cfop)) {
            EscrevePisCofins(itn, saida ? QStringLiteral("49") : QStringLiteral("98"), 0, 0, 0, 0, 0, true);
        } else if (uf == QLatin1String("AM") &&
                   ((es == QLatin1String("E") && cfop != 2200 && cfop != 2201 && cfop != 2202) ||
                    (es == QLatin1String("S") && (cfop == 6201 || cfop == 6202)))) {
            geral(saida ? QStringLiteral("49") : QStringLiteral("56"), vitem + share, 1, 4.6);
        } else if (!(uf == QLatin1String("EX") && es == QLatin1String("E"))) {
            if (isentas == 0)
                geral(saida ? QStringLiteral("01") : QStringLiteral("56"), vitem + share, 1.65, 7.6);
            else if (quant > isentas)
                geral(saida ? QStringLiteral("02") : QStringLiteral("56"), prven * (quant - isentas) + share,
                      1.65, 7.6);
            else if (saida)
                EscrevePisCofins(itn, QStringLiteral("06"), vitem + share, 0, 0, 0, 0, false);
            else
                EscrevePisCofins(itn, QStringLiteral("98"), 0, 0, 0, 0, 0, false);
        } else if (importacoes) {
            double cofins = 0, pis = 0;
            switch (DigitaPisCofins(LeItemImportacao(q), 0, 0.076, cofins, pis)) {
            case Digitado::Fim:
                return false;
            case Digitado::Pulado:
                break;
            case Digitado::Valor:
                EscrevePisCofins(itn, QStringLiteral("56"), cofins / 0.076, 1.65, pis, 7.6, cofins, false);
                break;
            }
        }
    }
    return true;
}

// Steps 16 to 21.
void PreencheTotaisEItens() {
    Bdfb->ExecSQL(NotaS::TotaisPisCofins(
        QStringLiteral("(n.not_vpis is null or n.not_vcofins is null) and not exists(select 1 from itemns i "
                       "where i.not_id=n.not_id and (i.pis_valor is null or i.cof_valor is null))"),
        false));
    Bdfb->ExecSQL(
        QStringLiteral("update itemns i set itn_vipi=0 where i.itn_vipi<>0 and exists(select 1 from notas "
                       "n where n.not_id=i.not_id and n.not_vipi=0)"));
    Bdfb->ExecSQL(QStringLiteral("update itemns set itn_bc_ipi=0 where itn_vipi=0 and itn_bc_ipi<>0"));
    if (Vazios(QStringLiteral("itn_idx"))) {
        QList<std::pair<int, int>> itens;
        {
            TNQuery q(QStringLiteral(
                "select not_id,itn_id from itemns where itn_idx is null order by not_id,itn_id"));
            for (; !q.Eof(); q.Next())
                itens << std::pair{q.Fields(0).AsInteger(), q.Fields(1).AsInteger()};
        }
        int nota = -1, n = 0;
        for (const auto& [not_id, itn_id] : itens) {
            n = not_id == nota ? n + 1 : 1;
            nota = not_id;
            Bdfb->ExecSQL(QStringLiteral("update itemns set itn_idx=") + Id(n) +
                          QStringLiteral(" where itn_id=") + Id(itn_id));
        }
    }
    if (Vazios(QStringLiteral("itn_despesa"))) {
        Bdfb->ExecSQL(QStringLiteral(
            "update itemns i set itn_despesa=(select n.not_despesa*(i.itn_quant*i.itn_prven)/n.not_vp from "
            "notas n "
            "where n.not_id=i.not_id) where i.itn_despesa is null and exists(select 1 from notas n where "
            "n.not_id=i.not_id and n.not_despesa>0 and n.not_vp>0)"));
        Bdfb->ExecSQL(QStringLiteral("update itemns set itn_despesa=0 where itn_despesa is null"));
    }
    Bdfb->ExecSQL(
        QStringLiteral("update ecf c set cf_servico='S' where c.cf_servico is null and exists(select 1 "
                       "from item_ecf i where i.cf_id=c.cf_id and i.icf_st='S05,00%')"));
}

} // namespace

namespace NotaS {

void PreencheImpostosNotasAntigas() {
    const bool importacoes = PerguntaSN(QStringLiteral("Preencher importações?"), FocoNao);
    PreencheIcmsIpi();
    if (!PreenchePisCofins(importacoes)) return;
    PreencheTotaisEItens();
}

void xxxx1Click() {
    for (;;) {
        QString di;
        if (!PedeTexto(QStringLiteral("Informe a DI:"), di)) return;
        QList<ItemImportacao> itens;
        QList<bool> canceladas;
        QList<int> cfops;
        QList<double> cofinsAtual, aliqCofins;
        {
            TNQuery q(
                QStringLiteral("select i.itn_id,i.itn_cfop,i.itn_quant,i.itn_prven,i.itn_idx,i.mat_id,"
                               "i.cof_valor,i.cof_aliq,n.not_dh_c,n.not_di,n.not_num,n.not_dh from itemns i "
                               "join notas n on n.not_id=i.not_id where n.not_di=") +
                TextoSQL(di) + QStringLiteral(" order by i.itn_id"));
            for (; !q.Eof(); q.Next()) {
                itens << LeItemImportacao(q);
                canceladas << !q.FieldByName(QStringLiteral("NOT_DH_C")).IsNull();
                cfops << q.FieldByName(QStringLiteral("ITN_CFOP")).AsInteger();
                cofinsAtual << q.FieldByName(QStringLiteral("COF_VALOR")).AsFloat();
                aliqCofins << q.FieldByName(QStringLiteral("COF_ALIQ")).AsFloat();
            }
        }
        if (itens.isEmpty()) {
            MostraMensagem(QStringLiteral("DI não encontrada."));
            return;
        }
        for (int k = 0; k < itens.size(); ++k) {
            const ItemImportacao& i = itens.at(k);
            if (canceladas.at(k)) {
                EscrevePisCofins(i.itn_id, cfops.at(k) >= 5000 ? QStringLiteral("08") : QStringLiteral("70"),
                                 0, 0, 0, 0, 0, false);
                continue;
            }
            // without a stored COFINS rate the base can't be derived: the item is left for the operator
            if (aliqCofins.at(k) <= 0) continue;
            const double aliq = aliqCofins.at(k) / 100;
            double cofins = 0, pis = 0;
            const Digitado d = DigitaPisCofins(i, cofinsAtual.at(k), aliq, cofins, pis);
            if (d == Digitado::Fim) return;
            if (d == Digitado::Pulado) continue;
            const double base = cofins / aliq;
            // the stored COFINS rate is written back as it was
            EscrevePisCofins(i.itn_id, QStringLiteral("56"), base, 1.65, pis, aliqCofins.at(k), cofins,
                             false);
        }
        Bdfb->ExecSQL(TotaisPisCofins(QStringLiteral("n.not_di=") + TextoSQL(di), false));
    }
}

} // namespace NotaS

// The back-fill of old notes' tax fields and the PIS/COFINS of an import declaration's items. The
// back-fill only fills what is empty, and only in notes of the open fiscal period: what a closed period
// was apportioned with, and what an authorised document says, stay as they are. Both can run again at any
// time.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/impostos_notas_antigas.h"
#include "stock/dmob_estoque.h"
#include "taxrules/aliquotas_contribuicoes.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/cfop.h"
#include "taxrules/piscofins_itens.h"

#include <QDateTime>
#include <QList>
#include <QSet>

#include <map>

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

// The back-fill's notes: those of the open fiscal period (as n), the lock read once per run.
struct Abertas {
    QString desde; // the first day of the open period, as an SQL literal
    QString Nota(const QString& n = QStringLiteral("n")) const {
        return n + QStringLiteral(".not_dh>=") + desde;
    }
    // An item (as i) of such a note.
    QString Item() const {
        return QStringLiteral("exists(select 1 from notas n where n.not_id=i.not_id and ") + Nota() + u')';
    }
};

// The PIS/COFINS columns of one item (as i): both situations `cst`, one base, each tax's rate and value;
// written only while the item is still without them in a note of the open period, as it was read. False
// when another workstation filled it meanwhile.
bool EscrevePisCofins(const Abertas& abertas, int itn_id, const QString& cst, double base, double pisAliq,
                      double pisValor, double cofAliq, double cofValor) {
    TransacaoBanco t;
    const int linhas = t.Executa(
        QStringLiteral("update itemns i set pis_cst=") + TextoSQL(cst) + QStringLiteral(",cof_cst=") +
        TextoSQL(cst) + QStringLiteral(",pis_bc=") + Valor(base) + QStringLiteral(",cof_bc=") + Valor(base) +
        QStringLiteral(",pis_aliq=") + NumeroSQL(pisAliq) + QStringLiteral(",pis_valor=") + Valor(pisValor) +
        QStringLiteral(",cof_aliq=") + NumeroSQL(cofAliq) + QStringLiteral(",cof_valor=") + Valor(cofValor) +
        QStringLiteral(" where i.itn_id=") + Id(itn_id) +
        QStringLiteral(" and (i.pis_cst is null or i.cof_cst is null) and ") + abertas.Item());
    t.Confirma();
    return linhas > 0;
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
           DescricaoColuna(CortaTexto(TdmoB::MATDESCRICAO(i.mat), 25), 25, u' ') +
           QStringLiteral("\rQuantidade: ") + QString::number(i.quant) + QStringLiteral("      Valor: ") +
           FormataValorVirgula(i.prven) + QStringLiteral("      Valor Total: ") +
           FormataValorVirgula(i.quant * i.prven) + QStringLiteral(".\r\r");
}

enum class Digitado { Valor, Pulado, Fim };

// The COFINS and then the PIS an operator types for an import item; the PIS proposed at the import rate
// of the note's date.
Digitado DigitaPisCofins(const ItemImportacao& i, double cofinsInicial, double aliqCofins, double& cofins,
                         double& pis) {
    const QString texto = TextoItemImportacao(i);
    const QString invalido = QStringLiteral("Valor inválido.");
    Moeda digitado;
    if (!PedeCentavos(digitado, texto + QStringLiteral("Informe o valor do COFINS: (-1 para sair)"), invalido,
                      u'F', cofinsInicial))
        return Digitado::Pulado;
    cofins = digitado.ParaDouble();
    if (cofins <= 0) return Digitado::Fim;
    const double pisInicial =
        TruncaCentavos(cofins / aliqCofins * (AliquotaPisImportacao(i.data).ParaDouble() / 100)).ParaDouble();
    if (!PedeCentavos(digitado, texto + QStringLiteral("Informe o valor do PIS: (-1 para sair)"), invalido,
                      u'F', pisInicial))
        return Digitado::Pulado;
    pis = digitado.ParaDouble();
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

// Steps 1 to 12: IPI situation, ICMS, IPI base and substitution of the empty items.
void PreencheIcmsIpi(const Abertas& abertas) {
    if (Vazios(QStringLiteral("cst_ipi"))) {
        QList<std::pair<int, QString>> notas;
        {
            TNQuery q(QStringLiteral("select distinct n.not_id,n.not_es from notas n join itemns i on "
                                     "i.not_id=n.not_id where n.not_vipi=0 and i.cst_ipi is null and ") +
                      abertas.Nota());
            for (; !q.Eof(); q.Next())
                notas << std::pair{q.Fields(0).AsInteger(), q.Fields(1).AsString().trimmed()};
        }
        for (const auto& [id, es] : notas)
            Bdfb->ExecSQL(QStringLiteral("update itemns set cst_ipi=") +
                          (es == QLatin1String("E") ? QStringLiteral("'02'") : QStringLiteral("'52'")) +
                          QStringLiteral(" where cst_ipi is null and not_id=") + Id(id));
    }
    if (Vazios(QStringLiteral("cst_ipi")))
        Bdfb->ExecSQL(QStringLiteral(
                          "update itemns i set cst_ipi=(select case when i.itn_vipi<>0 then (case when "
                          "n.not_es='E' then '00' else '50' end) else (case when n.not_es='E' then '02' else "
                          "'52' end) end from notas n where n.not_id=i.not_id) where i.cst_ipi is null and "
                          "exists(select 1 from notas n where n.not_id=i.not_id and n.not_vipi>0 and ") +
                      abertas.Nota() + QStringLiteral(")"));
    NaoNuloQuandoCheio(QStringLiteral("cst_ipi"));

    // a note without a tax gives its empty items 0 of it
    const auto zeraNotasSem = [&abertas](const char* totalNota, const char* colunaVazia,
                                         const QString& atribuicao) {
        if (!Vazios(QLatin1String(colunaVazia))) return;
        QList<int> notas;
        {
            TNQuery q(
                QStringLiteral("select distinct n.not_id from notas n join itemns i on i.not_id=n.not_id "
                               "where n.%1=0 and i.%2 is null and ")
                    .arg(QLatin1String(totalNota), QLatin1String(colunaVazia)) +
                abertas.Nota());
            for (; !q.Eof(); q.Next())
                notas << q.Fields(0).AsInteger();
        }
        for (int id : notas)
            Bdfb->ExecSQL(QStringLiteral("update itemns set ") + atribuicao + QStringLiteral(" where ") +
                          QLatin1String(colunaVazia) + QStringLiteral(" is null and not_id=") + Id(id));
    };
    zeraNotasSem("not_v_icms", "itn_vicms", QStringLiteral("itn_vicms=0"));
    const auto calculaVazios = [&abertas](const char* coluna, const char* totalNota, const char* base,
                                          const char* aliq) {
        if (!Vazios(QLatin1String(coluna))) return;
        Bdfb->ExecSQL(
            QStringLiteral("update itemns i set %1=coalesce((select case when n.%2<>0 and i.%3<>0 and "
                           "i.%4<>0 then i.%3*i.%4*0.01 else 0 end from notas n where n.not_id=i.not_id),0) "
                           "where i.%1 is null and ")
                .arg(QLatin1String(coluna), QLatin1String(totalNota), QLatin1String(base),
                     QLatin1String(aliq)) +
            abertas.Item());
        NaoNuloQuandoCheio(QLatin1String(coluna));
    };
    calculaVazios("itn_vicms", "not_v_icms", "itn_bc_icms", "itn_icms");
    zeraNotasSem("not_vipi", "itn_bc_ipi", QStringLiteral("itn_bc_ipi=0"));
    if (Vazios(QStringLiteral("itn_bc_ipi"))) {
        Bdfb->ExecSQL(
            QStringLiteral("update itemns i set itn_bc_ipi=coalesce((select case when n.not_vipi<>0 and "
                           "i.mat_ipi<>0 then i.itn_quant*i.itn_prven else 0 end from notas n where "
                           "n.not_id=i.not_id),0) where i.itn_bc_ipi is null and ") +
            abertas.Item());
        NaoNuloQuandoCheio(QStringLiteral("itn_bc_ipi"));
    }
    if (Vazios(QStringLiteral("mat_rbc_st"))) {
        Bdfb->ExecSQL(QStringLiteral("update itemns i set mat_rbc_st=0 where mat_rbc_st is null and ") +
                      abertas.Item());
        NaoNuloQuandoCheio(QStringLiteral("mat_rbc_st"));
    }
    zeraNotasSem("not_v_icms_s", "itn_vicms_st", QStringLiteral("itn_vicms_st=0"));
    calculaVazios("itn_vicms_st", "not_v_icms_s", "itn_bc_st", "itn_icms_st");
}

// Steps 14 and 15 for the items without PIS/COFINS; false when the operator ended the run at a prompt.
// A reseller's exempt units are the operator's to mend: a filled field is never emptied here.
bool PreenchePisCofins(bool importacoes, const Abertas& abertas) {
    const QString semPisCofins =
        QStringLiteral("(i.pis_cst is null or i.cof_cst is null) and ") + abertas.Item();
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from itemns i where ") + semPisCofins) ==
        QLatin1String("0"))
        return true;
    {
        QList<int> cfops;
        {
            TNQuery q(QStringLiteral("select distinct i.itn_cfop from itemns i where ") + semPisCofins);
            for (; !q.Eof(); q.Next())
                cfops << q.Fields(0).AsInteger();
        }
        for (int cfop : cfops) {
            if (TCfopClass::CFOP_Inside_Pis_Cofins(cfop)) continue;
            const QString cst = cfop >= 5000 ? QStringLiteral("'49'") : QStringLiteral("'98'");
            Bdfb->ExecSQL(
                QStringLiteral("update itemns i set pis_cst=%1,cof_cst=%1,pis_bc=0,cof_bc=0,pis_aliq=0,"
                               "cof_aliq=0,pis_valor=0,cof_valor=0 where i.itn_cfop=%2 and ")
                    .arg(cst, Id(cfop)) +
                semPisCofins);
        }
    }
    // An empty item taxed by the company's own regime takes the system's one rule for notes
    // (Define_Pis_Cof_NF: the ICMS out of the base of sales, IN RFB 2.121/2022 art. 26, and since Law
    // 14.592/2023 of purchase credits; no credit in the cumulative regime; the discount and the exempt
    // units' share of the additions); the rates alone at the note's date once gave such items other figures.
    std::map<int, QSet<int>> pelaRegra; // note -> its empty items
    const auto aplicaRegra = [&pelaRegra] {
        for (const auto& [nota, itens] : pelaRegra)
            TdmoB::Define_Pis_Cof_NF_Itens(nota, itens);
        pelaRegra.clear();
    };
    TNQuery q(QStringLiteral(
                  "select i.itn_id,i.itn_cfop,i.itn_quant,i.itn_prven,i.itn_ipc_quant,i.itn_idx,i.mat_id,"
                  "n.not_dh_c,n.not_uf,n.not_es,n.not_frete,n.not_seguro,n.not_despesa,n.not_vp,n.not_di,"
                  "n.not_num,n.not_dh,n.not_id from itemns i join notas n on n.not_id=i.not_id where ") +
              QStringLiteral("(i.pis_cst is null or i.cof_cst is null) and ") + abertas.Nota() +
              QStringLiteral(" order by n.not_dh desc,i.itn_id"));
    for (; !q.Eof(); q.Next()) {
        const auto campo = [&q](const char* nome) { return q.FieldByName(QLatin1String(nome)); };
        const int itn = campo("ITN_ID").AsInteger();
        const int cfop = campo("ITN_CFOP").AsInteger();
        const bool saida = cfop >= 5000;
        const QString uf = campo("NOT_UF").AsString().trimmed();
        const QString es = campo("NOT_ES").AsString().trimmed();
        if (!campo("NOT_DH_C").IsNull() || !TCfopClass::CFOP_Inside_Pis_Cofins(cfop)) {
            EscrevePisCofins(abertas, itn, saida ? QStringLiteral("49") : QStringLiteral("98"), 0, 0, 0, 0,
                             0);
        } else if (!(uf == QLatin1String("EX") && es == QLatin1String("E"))) {
            pelaRegra[campo("NOT_ID").AsInteger()].insert(itn);
        } else if (importacoes) {
            // The import rates of the note's date.
            const ItemImportacao item = LeItemImportacao(q);
            const double aliqPis = AliquotaPisImportacao(item.data).ParaDouble();
            const double aliqCofins = AliquotaCofinsImportacao(item.data).ParaDouble();
            // from 2027 there is no COFINS-Importação to type: nothing to ask
            if (aliqCofins <= 0) continue;
            double cofins = 0, pis = 0;
            switch (DigitaPisCofins(item, 0, aliqCofins / 100, cofins, pis)) {
            case Digitado::Fim:
                aplicaRegra();
                return false;
            case Digitado::Pulado:
                break;
            case Digitado::Valor:
                EscrevePisCofins(abertas, itn, QStringLiteral("56"), cofins / (aliqCofins / 100), aliqPis,
                                 pis, aliqCofins, cofins);
                break;
            }
        }
    }
    aplicaRegra();
    return true;
}

// Steps 16, 19, 20 and 21: the empty note totals, item numbers and expense shares, and coupons.
void PreencheTotaisEItens(const Abertas& abertas) {
    Bdfb->ExecSQL(NotaS::TotaisPisCofins(
        QStringLiteral("(n.not_vpis is null or n.not_vcofins is null) and not exists(select 1 from itemns i "
                       "where i.not_id=n.not_id and (i.pis_valor is null or i.cof_valor is null)) and ") +
            abertas.Nota(),
        false));
    if (Vazios(QStringLiteral("itn_idx"))) {
        QList<std::pair<int, int>> itens;
        {
            TNQuery q(QStringLiteral("select i.not_id,i.itn_id from itemns i where i.itn_idx is null and ") +
                      abertas.Item() + QStringLiteral(" order by i.not_id,i.itn_id"));
            for (; !q.Eof(); q.Next())
                itens << std::pair{q.Fields(0).AsInteger(), q.Fields(1).AsInteger()};
        }
        int nota = -1, n = 0;
        for (const auto& [not_id, itn_id] : itens) {
            n = not_id == nota ? n + 1 : 1;
            nota = not_id;
            Bdfb->ExecSQL(QStringLiteral("update itemns set itn_idx=") + Id(n) +
                          QStringLiteral(" where itn_idx is null and itn_id=") + Id(itn_id));
        }
    }
    if (Vazios(QStringLiteral("itn_despesa"))) {
        Bdfb->ExecSQL(
            QStringLiteral("update itemns i set itn_despesa=(select n.not_despesa*(i.itn_quant*i.itn_prven)/"
                           "n.not_vp from notas n where n.not_id=i.not_id) where i.itn_despesa is null and "
                           "exists(select 1 from notas n where n.not_id=i.not_id and n.not_despesa>0 and "
                           "n.not_vp>0 and ") +
            abertas.Nota() + QStringLiteral(")"));
        Bdfb->ExecSQL(QStringLiteral("update itemns i set itn_despesa=0 where i.itn_despesa is null and ") +
                      abertas.Item());
    }
    Bdfb->ExecSQL(
        QStringLiteral("update ecf c set cf_servico='S' where c.cf_servico is null and exists(select 1 "
                       "from item_ecf i where i.cf_id=c.cf_id and i.icf_st='S05,00%') and c.cf_dh>=") +
        abertas.desde);
}

} // namespace

namespace NotaS {

void PreencheImpostosNotasAntigas() {
    if (!TestaDireito(0)) return;
    if (!PerguntaSN(QStringLiteral("Preencher os campos de impostos vazios das notas do período fiscal "
                                   "aberto?\r\rCampos já preenchidos e notas de períodos fechados não são "
                                   "alterados."),
                    FocoNao))
        return;
    const bool importacoes = PerguntaSN(QStringLiteral("Preencher importações?"), FocoNao);
    const Abertas abertas{DataSQL(TdmoB::DataBloqueioFiscal().date().addDays(1))};
    PreencheIcmsIpi(abertas);
    if (!PreenchePisCofins(importacoes, abertas)) return;
    PreencheTotaisEItens(abertas);
}

void xxxx1Click() {
    // What is filled here, and what a closed period was apportioned with, is not rewritten.
    if (!TestaDireito(0)) return;
    if (!PerguntaSN(QStringLiteral("Preencher o PIS e o COFINS vazios dos ítens de uma declaração de "
                                   "importação?\r\rÍtens já preenchidos e notas de períodos fechados não são "
                                   "alterados."),
                    FocoNao))
        return;
    const Abertas abertas{DataSQL(TdmoB::DataBloqueioFiscal().date().addDays(1))};
    for (;;) {
        QString di;
        if (!PedeTexto(QStringLiteral("Informe a DI:"), di)) return;
        const QString daDi = QStringLiteral("n.not_di=") + TextoSQL(di);
        if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from itemns i join notas n on "
                                               "n.not_id=i.not_id where ") +
                                daDi) == QLatin1String("0")) {
            MostraMensagem(QStringLiteral("DI não encontrada."));
            return;
        }
        QList<ItemImportacao> itens;
        QList<bool> canceladas;
        QList<int> cfops;
        QList<double> cofinsAtual, aliqCofins;
        {
            TNQuery q(
                QStringLiteral("select i.itn_id,i.itn_cfop,i.itn_quant,i.itn_prven,i.itn_idx,i.mat_id,"
                               "i.cof_valor,i.cof_aliq,n.not_dh_c,n.not_di,n.not_num,n.not_dh from itemns i "
                               "join notas n on n.not_id=i.not_id where ") +
                daDi + QStringLiteral(" and (i.pis_cst is null or i.cof_cst is null) and ") + abertas.Nota() +
                QStringLiteral(" order by i.itn_id"));
            for (; !q.Eof(); q.Next()) {
                itens << LeItemImportacao(q);
                canceladas << !q.FieldByName(QStringLiteral("NOT_DH_C")).IsNull();
                cfops << q.FieldByName(QStringLiteral("ITN_CFOP")).AsInteger();
                cofinsAtual << q.FieldByName(QStringLiteral("COF_VALOR")).AsFloat();
                aliqCofins << q.FieldByName(QStringLiteral("COF_ALIQ")).AsFloat();
            }
        }
        if (itens.isEmpty()) {
            MostraMensagem(
                QStringLiteral("Essa DI não tem ítens com PIS/COFINS vazios em notas do período fiscal "
                               "aberto."));
            continue;
        }
        int preenchidosFora = 0;
        const auto escreve = [&](bool escrito) { preenchidosFora += escrito ? 0 : 1; };
        const auto avisa = [&preenchidosFora] {
            if (preenchidosFora > 0)
                MostraMensagem(
                    QString::number(preenchidosFora) +
                    QStringLiteral(" ítem(ns) foi(ram) preenchido(s) em outra estação enquanto eram "
                                   "digitados e não foi(ram) alterado(s)."));
        };
        for (int k = 0; k < itens.size(); ++k) {
            const ItemImportacao& i = itens.at(k);
            if (canceladas.at(k)) {
                escreve(EscrevePisCofins(abertas, i.itn_id,
                                         cfops.at(k) >= 5000 ? QStringLiteral("08") : QStringLiteral("70"), 0,
                                         0, 0, 0, 0));
                continue;
            }
            // without a stored COFINS rate the base can't be derived: the item is left for the operator
            if (aliqCofins.at(k) <= 0) continue;
            const double aliq = aliqCofins.at(k) / 100;
            double cofins = 0, pis = 0;
            const Digitado d = DigitaPisCofins(i, cofinsAtual.at(k), aliq, cofins, pis);
            if (d == Digitado::Fim) return avisa();
            if (d == Digitado::Pulado) continue;
            const double base = cofins / aliq;
            // the stored COFINS rate is written back as it was; the PIS rate is the law's on the note's date
            escreve(EscrevePisCofins(abertas, i.itn_id, QStringLiteral("56"), base,
                                     AliquotaPisImportacao(i.data).ParaDouble(), pis, aliqCofins.at(k),
                                     cofins));
        }
        avisa();
        Bdfb->ExecSQL(TotaisPisCofins(daDi + QStringLiteral(" and ") + abertas.Nota(), false));
    }
}

} // namespace NotaS

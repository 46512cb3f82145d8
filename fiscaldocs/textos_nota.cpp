#include "fiscaldocs/textos_nota.h"
#include "taxrules/situacao_icms.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/leitura_preparada.h"
#include "core/numerosdatas.h"
#include "core/preco_unitario.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/xml_nota.h"
#include "taxrules/cfop_nota.h"

#include <map>
#include <memory>
#include <vector>

namespace {

QString Id(int chave) {
    return QString::number(chave);
}

QString TextoLimpo(const QString& texto) {
    return RemoveCaracteresEspeciais(texto).trimmed();
}

// "  Números de série: " lines of at most 151 characters.
void AdicionaSeries(const QString& inicio, const QStringList& series, bool virgulaNoFim, QStringList& lista) {
    QString linha = inicio;
    for (qsizetype i = 0; i < series.size(); ++i) {
        const QString sufixo = virgulaNoFim || i + 1 < series.size() ? QStringLiteral(", ") : QString{};
        if ((linha + series[i] + QStringLiteral(", ")).size() > 151) {
            lista << linha;
            linha = QStringLiteral("  ");
        }
        linha += series[i] + sufixo;
    }
    lista << linha;
}

} // namespace

QString FormataMoedaMilhar(Moeda valor) {
    QString texto = valor.Texto(2);
    const bool negativo = texto.startsWith(u'-');
    if (negativo) texto.remove(0, 1);
    const qsizetype ponto = texto.indexOf(u'.');
    QString inteiro = texto.left(ponto);
    const QString decimais = texto.mid(ponto + 1);
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, u'.');
    return (negativo ? QStringLiteral("-") : QString{}) + inteiro + u',' + decimais;
}

void TextoComposicaoLote(int lop_id, QStringList& lista) {
    lista.clear();
    const QString base =
        QStringLiteral("select M.MAT_DESCRICAO,M.MAT_DESC_N,I.ILP_QUANT from ITEMLP I join MATERIAIS M "
                       "on M.MAT_ID=I.MAT_ID where I.LOP_ID=") +
        Id(lop_id);
    const QString ordem = QStringLiteral(" order by M.MAT_DESCRICAO");
    auto q = std::make_unique<TNQuery>(base + QStringLiteral(" and coalesce(M.MAT_NS,\"\")<>\"N\"") + ordem);
    if (q->Eof()) q = std::make_unique<TNQuery>(base + ordem);
    if (q->Eof()) return;
    QString linha = QStringLiteral("Lote ") + Id(lop_id) + QStringLiteral(" Composicao:");
    for (; !q->Eof(); q->Next()) {
        QString descricao = q->FieldByName(QStringLiteral("MAT_DESC_N")).AsString();
        if (descricao.trimmed().isEmpty())
            descricao = q->FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString();
        const QString peca =
            q->FieldByName(QStringLiteral("ILP_QUANT")).AsString().trimmed() + u' ' + TextoLimpo(descricao);
        if (peca.size() + linha.size() + 1 > 125) {
            lista << QStringLiteral("  ") + linha;
            linha = peca + u';';
        } else {
            linha += u' ' + peca + u';';
        }
    }
    lista << QStringLiteral("  ") + linha;
}

void TextoNumerosSerieItem(int itn_id, QStringList& lista) {
    TNQuery item(QStringLiteral("select MAT_ID,NOT_ID,LOP_ID,ITN_QUANT from ITEMNS where ITN_ID=") +
                 Id(itn_id));
    if (item.Eof()) return;
    const int lop = item.FieldByName(QStringLiteral("LOP_ID")).AsInteger();
    if (lop <= 0) return;
    const qint64 quant = qRound64(item.FieldByName(QStringLiteral("ITN_QUANT")).AsFloat());
    const QString matPk =
        Bdfb->SelectUmValor(QStringLiteral("select MAT_PK from MATERIAIS where MAT_ID=") +
                            TextoSQL(item.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed()));
    const QString filtro = QStringLiteral(" from NS_PROD where MAT_PK=") + QString::number(matPk.toInt()) +
                           QStringLiteral(" and NSP_E=\"L\" and LN_ID_E=") + Id(lop) +
                           QStringLiteral(" and NSP_S=\"N\" and NOT_ID_S=") +
                           Id(item.FieldByName(QStringLiteral("NOT_ID")).AsInteger());
    const int contagem = Bdfb->SelectUmValor(QStringLiteral("select count(*)") + filtro).toInt();
    if (contagem <= 0 || contagem > quant) return;
    QStringList series;
    for (TNQuery q(QStringLiteral("select NSP_ID") + filtro + QStringLiteral(" order by NSP_ID")); !q.Eof();
         q.Next())
        series << QString::number(static_cast<qint64>(q.FieldByName(QStringLiteral("NSP_ID")).AsFloat()));
    AdicionaSeries(QStringLiteral("  Números de série: "), series, true, lista);
    QString ultima = lista.last();
    while (!ultima.isEmpty() && ultima.back().unicode() <= 32)
        ultima.chop(1);
    if (ultima.endsWith(u',')) ultima.back() = u' ';
    lista.last() = ultima;
}

void TextoEtiquetasItem(int itn_id, QStringList& lista) {
    QStringList etiquetas;
    for (TNQuery q(QStringLiteral("select ITE_ETIQUETA from ITEMNS_ETIQUETA where ITN_ID=") + Id(itn_id) +
                   QStringLiteral(" order by ITE_ETIQUETA"));
         !q.Eof(); q.Next())
        etiquetas << q.FieldByName(QStringLiteral("ITE_ETIQUETA")).AsString();
    if (etiquetas.isEmpty()) return;
    AdicionaSeries(QStringLiteral("  Número(s) de série: "), etiquetas, false, lista);
}

void TextoIPIDevolvido(int not_id, QStringList& lista) {
    TNQuery nota(QStringLiteral("select NOT_VIPIDEVOL from NOTAS where NOT_ID=") + Id(not_id));
    if (nota.Eof()) return;
    TextoIPIDevolvido(not_id, nota.FieldByName(QStringLiteral("NOT_VIPIDEVOL")).AsMoeda(), lista);
}

void TextoIPIDevolvido(int not_id, Moeda devolvido, QStringList& lista) {
    if (devolvido <= Moeda(0)) return;
    Moeda base;
    for (TNQuery q(QStringLiteral("select ITN_QUANT,ITN_PRVEN from ITEMNS where NOT_ID=") + Id(not_id) +
                   QStringLiteral(" and ITN_VIPIDEVOL>0"));
         !q.Eof(); q.Next())
        base += ValorDoItem(q.FieldByName(QStringLiteral("ITN_QUANT")).AsMoeda(),
                            q.FieldByName(QStringLiteral("ITN_PRVEN")).AsFloat());
    lista << QStringLiteral("IPI Devolvido: Base de Calculo ") + FormataMoedaMilhar(base) +
                 QStringLiteral(" Valor do IPI ") + FormataMoedaMilhar(devolvido);
}

void MensagensNota(int not_id, QStringList& lista) {
    for (LeituraPreparada q("select LMN_MSG from LMSG_NOTAS where NOT_ID=? order by LMN_ID", {not_id});
         !q.Eof(); q.Next())
        lista << TextoLimpo(q.Fields(0).AsString());
}

void TextoICMSSuspenso(int cfop, QStringList& lista, Moeda valorIcms, QDate dia) {
    if (valorIcms != Moeda(0)) return;
    if (const QString inciso = IncisoSuspensaoBA(UFEmpresa, cfop, dia); !inciso.isEmpty())
        lista << QStringLiteral(
                     "ICMS Suspenso Conforme Artigo 280 - Inciso %1 do Decreto 13.780 de 16/03/2012.")
                     .arg(inciso);
    else if (SuspensaoConsertoBA(UFEmpresa, cfop))
        lista << QStringLiteral(
            "ICMS Suspenso Conforme Artigo 627 - Inciso I do Decreto 6284 de 14/03/1997.");
}

void TextoReducaoICMS(int not_id, QStringList& lista, const QDateTime& dataNota) {
    if (UFEmpresa != QStringLiteral("BA")) return;
    const int reduzidos = Bdfb->SelectUmValor(QStringLiteral("select count(*) from ITEMNS where NOT_ID=") +
                                              Id(not_id) + QStringLiteral(" and trim(CST_ID) like \"%20\""))
                              .toInt();
    if (reduzidos <= 0) return;
    TextoCargaReduzidaICMS(lista, dataNota);
}

void TextoCargaReduzidaICMS(QStringList& lista, const QDateTime& dataNota) {
    if (UFEmpresa != QStringLiteral("BA")) return;
    const QDate dia = dataNota.date();
    if (dia >= QDate(2017, 2, 1))
        lista << QStringLiteral(
            "Carga tributaria de ICMS reduzida conforme decreto num. 17.304 de 27/12/2016");
    else if (dia >= QDate(2012, 3, 17))
        lista << QStringLiteral(
            "Carga tributaria de ICMS reduzida conforme decreto num. 13.780 de 16/03/2012");
    else if (dia >= QDate(2009, 4, 1))
        lista << QStringLiteral(
            "Carga tributaria de ICMS reduzida conforme decreto num. 11.470 de 18/03/2009");
    else if (dia >= QDate(2009, 2, 1))
        lista << QStringLiteral(
            "Carga tributaria de ICMS equivalente a 12% conforme decreto num. 11.396 de 31/12/2008");
    else
        lista << QStringLiteral(
            "Carga tributaria de ICMS reduzida conforme artigo 87 Inciso V do Dec. 6284/97");
}

void TextoDI(int not_id, QStringList& lista) {
    TNQuery q(QStringLiteral("select FIS_CFOP,NOT_DI,NOT_DATA_DI,NOT_V_ICMS from NOTAS where NOT_ID=") +
              Id(not_id));
    if (q.Eof()) return;
    // FIS_CFOP is a SMALLINT: its text is the number's
    TextoDI(q.FieldByName(QStringLiteral("FIS_CFOP")).AsInteger(),
            q.FieldByName(QStringLiteral("NOT_DI")).AsString(),
            q.FieldByName(QStringLiteral("NOT_DATA_DI")).AsDate(),
            q.FieldByName(QStringLiteral("NOT_V_ICMS")).AsMoeda(), lista);
}

void TextoDI(int cfop, const QString& di, const QDate& dataDi, Moeda valorIcms, QStringList& lista) {
    if (!QString::number(cfop).startsWith(u'3')) return;
    const QString texto =
        QStringLiteral("Conforme DI ") + di.trimmed() + QStringLiteral(" de ") + FormataData(dataDi);
    if (valorIcms != Moeda(0)) {
        lista << texto;
        return;
    }
    const QString registro = Bdfb->SelectUmValor(QStringLiteral("select PRO_HAB_DIFERIMENTO from CONFIG"));
    lista << texto +
                 (UFEmpresa == QStringLiteral("MG") ? QStringLiteral("  PTA: ")
                                                    : QStringLiteral("  Hab. Diferimento: ")) +
                 registro;
}

void TextoTotaisCFOP(int not_id, QStringList& lista) {
    QStringList cfops;
    TdmoB::CFOPs_NF(not_id, cfops);
    if (cfops.size() <= 1) return;
    TextoTotaisPorCFOP(not_id, lista);
}

void TextoTotaisPorCFOP(int not_id, QStringList& lista) {
    struct Totais {
        Moeda produtos, base, icms, ipi, st, total;
    };
    struct LinhaItem {
        int cfop = 0;
        bool produto = false;
        Moeda total;
    };
    std::map<int, Totais> porCfop;
    std::vector<LinhaItem> linhas;
    std::vector<ItemXML> produtos;
    for (TNQuery q(
             QStringLiteral("select I.ITN_ID,I.ITN_CFOP,I.ITN_QUANT,I.ITN_PRVEN,I.ITN_BC_ICMS,I.ITN_VICMS,"
                            "I.ITN_VIPI,I.ITN_VICMS_ST,I.ITN_DESPESA,M.MAT_PK from ITEMNS I left join "
                            "MATERIAIS M on M.MAT_ID=I.MAT_ID where I.NOT_ID=") +
             Id(not_id) + QStringLiteral(" order by I.ITN_ID"));
         !q.Eof(); q.Next()) {
        const auto m = [&q](const char* campo) { return q.FieldByName(QLatin1String(campo)).AsMoeda(); };
        LinhaItem l;
        l.cfop = q.FieldByName(QStringLiteral("ITN_CFOP")).AsInteger();
        l.produto = !q.FieldByName(QStringLiteral("MAT_PK")).IsNull();
        const double preco = q.FieldByName(QStringLiteral("ITN_PRVEN")).AsFloat();
        const Moeda valor = ValorDoItem(m("ITN_QUANT"), preco);
        l.total = valor + m("ITN_VIPI") + m("ITN_VICMS_ST") + m("ITN_DESPESA");
        Totais& t = porCfop[l.cfop];
        t.produtos += valor;
        t.base += m("ITN_BC_ICMS");
        t.icms += m("ITN_VICMS");
        t.ipi += m("ITN_VIPI");
        t.st += m("ITN_VICMS_ST");
        linhas.push_back(l);
        if (l.produto) {
            ItemXML i;
            i.itnId = q.FieldByName(QStringLiteral("ITN_ID")).AsInteger();
            i.quant = m("ITN_QUANT");
            i.preco = preco;
            produtos.push_back(i);
        }
    }
    // The note's freight, insurance and discount reach each CFOP's total by the shares its products carry
    // in the XML (vFrete, vSeg, vDesc), as they reach the note's total (vNF).
    NotaXML nota;
    if (const TNQuery q(
            QStringLiteral("select NOT_FRETE,NOT_SEGURO,NOT_DESCONTO,NOT_VP from NOTAS where NOT_ID=") +
            Id(not_id));
        !q.Eof()) {
        nota.frete = q.Fields(0).AsMoeda();
        nota.seguro = q.Fields(1).AsMoeda();
        nota.desconto = q.Fields(2).AsMoeda();
        nota.vp = q.Fields(3).AsMoeda();
    }
    const std::vector<ParcelasItem> partes = ParcelasDosProdutos(nota, produtos);
    size_t produto = 0;
    for (const LinhaItem& l : linhas) {
        Moeda total = l.total;
        if (l.produto) {
            const ParcelasItem& p = partes[produto++];
            total += p.frete + p.seguro - p.desconto;
        }
        porCfop[l.cfop].total += total;
    }
    // Aligned in 10 columns, never cut: a total from R$ 1.000.000,00 on is wider and keeps every digit.
    const auto v = [](Moeda valor) { return FormataMoedaMilhar(valor).rightJustified(10, u' '); };
    for (const auto& [cfop, t] : porCfop) {
        const QString codigo = QString::number(cfop);
        lista << codigo.left(1) + u'.' + codigo.mid(1) + QStringLiteral(" -> V.PRODUTOS=") + v(t.produtos) +
                     QStringLiteral("  B.C.ICMS=") + v(t.base) + QStringLiteral("  V.ICMS=") + v(t.icms) +
                     QStringLiteral("  V.IPI=") + v(t.ipi) + QStringLiteral("  V.ICMS ST=") + v(t.st) +
                     QStringLiteral("  V.TOTAL=") + v(t.total);
    }
}

void TextosItens(int not_id, QStringList& lista) {
    for (TNQuery q(QStringLiteral(
                       "select T.TXT_TEXTO from ITEMNS I join TEXTO T on T.TXT_ID=I.TXT_ID where I.NOT_ID=") +
                   Id(not_id) + QStringLiteral(" order by I.ITN_ID"));
         !q.Eof(); q.Next())
        lista << TextoLimpo(q.FieldByName(QStringLiteral("TXT_TEXTO")).AsString());
}

#include "taxbooks/apuracao.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/numerosdatas.h"
#include "core/periodo_fiscal_banco.h"
#include "core/registros_apuracao.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/dialogos_nota_apoio.h"
#include "notes/nota_vs_itens.h"
#include "notes/notas_estados.h"
#include "shell/inventario_fechamento.h"
#include "shell/periodo_fiscal_gatilhos.h"
#include "shell/regime_contribuicoes.h"
#include "stock/inventario_mensal.h"
#include "taxbooks/apuracao_cadeia.h"
#include "taxbooks/apuracao_difal.h"
#include "taxbooks/apuracao_fechamento.h"
#include "taxbooks/apuracao_fundo_proprio.h"
#include "taxbooks/apuracao_saldos.h"
#include "taxrules/aliquota_cupom.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/situacao_ipi.h"

#include <QMap>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace {

// Accounting value, ICMS base, ICMS, IPI base, IPI.
using Valores = std::array<Moeda, 5>;

void Soma(Valores& total, const Valores& parcela) {
    for (size_t i = 0; i < total.size(); ++i)
        total[i] += parcela[i];
}

Valores Arredondados(double vc, double bcIcms, double icms, double bcIpi, double ipi) {
    return {Arredonda(vc), Arredonda(bcIcms), Arredonda(icms), Arredonda(bcIpi), Arredonda(ipi)};
}

// One IPI line of register E510.
struct LinhaE510 {
    int cfop;
    QString cst;
    Moeda vc, bc, ipi;
};

// The IPI sums of register E510 before rounding: accounting value, IPI base, IPI.
struct SomaIpi {
    double vc = 0, bc = 0, ipi = 0;
};
// Items by CFOP, whether the item states a CST (one that states none sorts first, as the engine sorts
// nulls) and IPI CST; notes without items by whether they carry no IPI and their CFOP (null
// first). Ascending, as the lines are written.
using ChaveIpiItem = std::tuple<int, bool, QString>;
using ChaveIpiNota = std::pair<bool, std::optional<int>>;

struct Geracao {
    QDate inicio, fim;
    Valores entradas{}, saidas{};
    QMap<QString, Valores> cfops; // ascending text order, as the lines are written
    std::map<ChaveIpiItem, SomaIpi> ipiItens;
    std::map<ChaveIpiNota, SomaIpi> ipiNotasSemItens;
    CstIpiC170 situacaoIpi; // E510's CST of an item, the one its C170 states
    std::vector<LinhaE510> e510;
    QStringList conciliacao;
    // Closing the month: its mark is already committed, its row goes in with the figures taking the mark
    // away, and its own corrections of the month's documents run under the keeper's context for it.
    bool fechando = false;
    // Where the balances brought forward came from, checked again when the row is written.
    std::optional<int> anterior;
    // The buyer's difference of rates on the month's entries, the program's own debit adjustment.
    Moeda difal;
    // The own poverty fund the month's debits took (its returns' taken back) and the codes it is booked
    // apart under, when its state has them so.
    Moeda fundoProprio;
    std::optional<CodigosFundoProprio> codigosFundo;
};

// The fund the program books apart: none without the state's codes or when the returns passed the exits.
Moeda FundoAjustado(const Geracao& g) {
    return g.codigosFundo && g.fundoProprio > Moeda() ? g.fundoProprio : Moeda();
}

QString Periodo(const QString& campo, const Geracao& g) {
    return PeriodoSQL(campo, g.inicio, g.fim);
}

QString Num(const Moeda& valor) {
    return NumeroSQL(valor.ParaDouble());
}

// Told at once, or, inside an operation's transaction, after its commit: nobody waits on the month's rows
// while the user reads it.
void Diz(const QString& texto) {
    if (TransacaoBanco* t = TransacaoBanco::Aberta(*Bdfb))
        t->AposConfirmar([texto] { MostraMensagem(texto); });
    else
        MostraMensagem(texto);
}

// The position of a column of the result, looked up once: a walk reads the same columns on every row.
int Posicao(const TZorbQuery& q, QLatin1String nome) {
    for (int i = 0; i < q.FieldCount(); ++i)
        if (q.FieldName(i).compare(nome, Qt::CaseInsensitive) == 0) return i;
    throw ErroBanco(QStringLiteral("Campo não encontrado: ") + nome);
}

// The items' shares of freight, insurance and discount, over the month's notes: the ones its sums read.
// Notes of other months get theirs when their month is apportioned, so the work doesn't grow with the
// years kept.
bool RateiaFreteSeguro(const Geracao& g) {
    const QString mes = Periodo(QStringLiteral("n.not_dh"), g);
    // One read gives the items of the notes with freight, insurance or discount, and those of notes
    // without any that still hold a share; what is written runs once the read is closed, and nothing
    // is written when nothing changes. Read and written in one transaction, started over when another
    // workstation changed an item meanwhile: every share comes from the notes as they stand.
    return EmTransacaoRepetindo([&](TransacaoBanco& t) {
        QStringList comandos;
        bool zera = false;
        {
            TNQuery q(QStringLiteral(
                          "select i.itn_id,i.itn_quant,i.itn_prven,i.itn_fret_seg,n.not_frete,n.not_seguro,"
                          "n.not_desconto,n.not_vp,iif(n.not_frete=0 and n.not_seguro=0 and "
                          "n.not_desconto=0,1,0) sem_rateio from itemns i join notas n on n.not_id=i.not_id "
                          "where ") +
                      mes +
                      QStringLiteral(
                          " and ((n.not_frete>0 or n.not_seguro>0 or n.not_desconto<>0) and n.not_vp>0 or "
                          "n.not_frete=0 and n.not_seguro=0 and n.not_desconto=0) and (n.not_frete<>0 or "
                          "n.not_seguro<>0 or n.not_desconto<>0 or i.itn_fret_seg<>0 or i.itn_fret_seg is "
                          "null)"));
            const auto c = [&q](const char* nome) { return Posicao(q, QLatin1String(nome)); };
            const int item = c("ITN_ID"), quant = c("ITN_QUANT"), preco = c("ITN_PRVEN"),
                      parcela = c("ITN_FRET_SEG"), frete = c("NOT_FRETE"), seguro = c("NOT_SEGURO"),
                      desconto = c("NOT_DESCONTO"), produtos = c("NOT_VP"), semRateio = c("SEM_RATEIO");
            for (; !q.Eof(); q.Next()) {
                if (q.Fields(semRateio).AsInteger() == 1) {
                    zera = true;
                    continue;
                }
                const double rateio =
                    (q.Fields(frete).AsFloat() + q.Fields(seguro).AsFloat() - q.Fields(desconto).AsFloat()) *
                    (q.Fields(quant).AsFloat() * q.Fields(preco).AsFloat()) / q.Fields(produtos).AsFloat();
                if (Arredonda(rateio) != Arredonda(q.Fields(parcela).AsFloat()))
                    comandos << QStringLiteral("UPDATE itemns set itn_fret_seg=") + NumeroSQL(rateio) +
                                    QStringLiteral(" where itn_id=") +
                                    QString::number(q.Fields(item).AsInteger());
            }
        }
        // Joined from the month's notes to their items: an update with a correlated condition would read
        // the whole items table.
        if (zera)
            comandos << QStringLiteral(
                            "MERGE INTO itemns i USING (select n.not_id from notas n where n.not_frete=0 "
                            "and n.not_seguro=0 and n.not_desconto=0 and ") +
                            mes +
                            QStringLiteral(") n ON i.not_id=n.not_id WHEN MATCHED AND (i.itn_fret_seg<>0 or "
                                           "i.itn_fret_seg is null) THEN UPDATE SET i.itn_fret_seg=0");
        // The shares of a closed month's notes went into its return: recalculating never rewrites them.
        if (!comandos.isEmpty() && !g.fechando && PeriodoFiscalFechado(QDateTime(g.inicio, QTime())) &&
            !PeriodoFiscalLiberado::Liberado(*Bdfb, g.inicio.year(), g.inicio.month()))
            t.Recusa(MensagemPeriodoFiscalFechado(MesAnoFiscal(g.inicio)));
        if (!comandos.isEmpty()) t.Executa(comandos);
    });
}

// What the apportionment takes from one note: its header's values and its items' sums by CFOP.
struct NotaApurada {
    int id = 0;
    QString es, posicao;
    int fisCfop = 0;
    bool semBaseIpi = false;
    Valores cabecalho{};
    ConferenciaNota conferencia;
    // The items' accounting value, PIS, COFINS, ICMS base, ICMS, IPI base and IPI by CFOP, ascending.
    std::map<int, std::array<double, 7>> itens;
    // For register E510: linked notes stay out; a note without items counts by its header (when its
    // IPI is not null), one with items by its items.
    bool vinculada = false, semItem = false;
    std::optional<int> cfopCabecalho;
    std::optional<double> vipi;
    double vtotal = 0, vp = 0;
    double baseIpiItens = 0; // the items' IPI base, for a header without one
    // An item's IPI as read, its CST worked out once the fetch is over (it may read the registry).
    struct IpiItem {
        int cfop = 0;
        QString cstGuardado, produto;
        Moeda aliquota;
        SomaIpi soma;
    };
    std::vector<IpiItem> ipiItens;
    // The last item key read, and whether the items came out of key order.
    int ultimoItem = std::numeric_limits<int>::min();
    bool itensForaDeOrdem = false;
    // An own NF-e or NFC-e, its state, model and day: the poverty fund its items charged on their ICMS.
    bool propriaEletronica = false;
    Moeda fundo;
    QString uf;
    int modelo = 0;
    QDate dia;
};

const QString ColunasNota = QStringLiteral(
    "n.not_id,n.not_posicao,n.not_bc_ipi,n.fis_cfop,n.not_vinculada,n.not_modelo,n.not_dh,n.not_lan_emi,");
// The accounting value of register E510; the apportionment's adds the ICMS ST and the returned IPI.
const QString ColunasItemApurado = QStringLiteral(
    "i.not_id,i.itn_id,i.itn_cfop,i.cst_ipi,i.itn_bc_ipi,coalesce(i.itn_quant,0)*coalesce(i.itn_prven,0)"
    "+coalesce(i.itn_despesa,0)+coalesce(i.itn_vipi,0)+coalesce(i.itn_fret_seg,0) vc_ipi,i.mat_ipi "
    "aliq_ipi_e510,");

// A product's key as the engine compares it: trailing blanks don't count.
QString ChaveProduto(QString id) {
    while (id.endsWith(u' '))
        id.chop(1);
    return id;
}

// The products the registry marks for the poverty funds, read once for a walk of many items: any other is
// goods in general.
std::map<QString, FundoProduto> ProdutosMarcadosFundo() {
    std::map<QString, FundoProduto> marcados;
    for (TNQuery q(QStringLiteral(
             "select mat_id,mat_fundo_pobreza from materiais where mat_fundo_pobreza is not null"));
         !q.Eof(); q.Next()) {
        const FundoProduto fundo = FundoDoCadastro(q.Fields(1).AsString());
        if (fundo != FundoProduto::Geral) marcados.emplace(ChaveProduto(q.Fields(0).AsString()), fundo);
    }
    return marcados;
}

// A header read without its IPI base counts with its items' sum, in memory: the apportionment reads the
// month and writes only its own rows.
void PreencheBaseIpi(std::map<int, NotaApurada>& notas) {
    for (auto& [id, nota] : notas)
        if (nota.semBaseIpi) nota.cabecalho[3] = Arredonda(nota.baseIpiItens);
}

// The notes of `condicao` (on NOTAS, alias n) with one read for their headers and one for their items.
// Unless `ordena`, the items come in the engine's order and a note whose items did not come in key
// order is marked.
std::map<int, NotaApurada> LeNotas(const QString& condicao, bool ordena) {
    // Headers and items from one transaction: the same moment, and one start for the engine to write.
    const LeiturasJuntas leituras;
    std::map<int, NotaApurada> notas;
    {
        TNQuerySequencial n(QStringLiteral("select ") + ColunasNota +
                            ConferenciaNota::ColunasCabecalho(QStringLiteral("n.")) +
                            QStringLiteral(" from notas n where ") + condicao);
        const auto c = [&n](const char* nome) { return Posicao(n, QLatin1String(nome)); };
        const int id = c("NOT_ID"), es = c("NOT_ES"), posicao = c("NOT_POSICAO"), cfop = c("FIS_CFOP"),
                  vtotal = c("NOT_VTOTAL"), bcIcms = c("NOT_BC_ICMS"), icms = c("NOT_V_ICMS"),
                  bcIpi = c("NOT_BC_IPI"), ipi = c("NOT_VIPI"), vp = c("NOT_VP"), semItem = c("NOT_SEM_ITEM"),
                  vinculada = c("NOT_VINCULADA"), uf = c("NOT_UF"), modelo = c("NOT_MODELO"),
                  dh = c("NOT_DH"), emitente = c("NOT_LAN_EMI");
        for (; !n.Eof(); n.Next()) {
            const int chave = n.Fields(id).AsInteger();
            NotaApurada& a = notas[chave];
            a.id = chave;
            a.es = n.Fields(es).AsString().trimmed();
            a.posicao = n.Fields(posicao).AsString().trimmed();
            const TCampo cfopNota = n.Fields(cfop);
            a.fisCfop = cfopNota.AsInteger();
            if (!cfopNota.IsNull()) a.cfopCabecalho = a.fisCfop;
            const TCampo vipi = n.Fields(ipi);
            a.vtotal = n.Fields(vtotal).AsFloat();
            a.vp = n.Fields(vp).AsFloat();
            if (!vipi.IsNull()) a.vipi = vipi.AsFloat();
            const TCampo baseIpi = n.Fields(bcIpi);
            a.semBaseIpi = baseIpi.IsNull();
            a.cabecalho = Arredondados(a.vtotal, n.Fields(bcIcms).AsFloat(), n.Fields(icms).AsFloat(),
                                       baseIpi.AsFloat(), vipi.AsFloat());
            a.semItem = n.Fields(semItem).AsString().trimmed() == u"S";
            a.vinculada = !n.Fields(vinculada).IsNull();
            a.uf = n.Fields(uf).AsString().trimmed();
            a.modelo = ModeloNota(n.Fields(modelo).AsString().trimmed());
            a.dia = n.Fields(dh).AsDate();
            a.propriaEletronica =
                (a.modelo == 55 || a.modelo == 65) && n.Fields(emitente).AsString().trimmed() == u"E";
            a.conferencia.LeCabecalho(n);
        }
    }
    // Read before the items' fetch begins on the same connection.
    const bool comFundo =
        std::any_of(notas.begin(), notas.end(), [](const auto& n) { return n.second.propriaEletronica; });
    const std::map<QString, FundoProduto> marcados =
        comFundo ? ProdutosMarcadosFundo() : std::map<QString, FundoProduto>();
    TNQuerySequencial i(QStringLiteral("select ") + ColunasItemApurado +
                        ConferenciaNota::ColunasItem(QStringLiteral("i.")) +
                        QStringLiteral(" from itemns i join notas n on n.not_id=i.not_id where ") + condicao +
                        (ordena ? QStringLiteral(" order by i.not_id,i.itn_id") : QString()));
    const auto c = [&i](const char* nome) { return Posicao(i, QLatin1String(nome)); };
    const int nota = c("NOT_ID"), chaveItem = c("ITN_ID"), cfop = c("ITN_CFOP"), cst = c("CST_IPI"),
              vcIpi = c("VC_IPI"), st = c("ITN_VICMS_ST"), devolvido = c("ITN_VIPIDEVOL"),
              pis = c("PIS_VALOR"), cofins = c("COF_VALOR"), bcIcms = c("ITN_BC_ICMS"), icms = c("ITN_VICMS"),
              bcIpi = c("ITN_BC_IPI"), ipi = c("ITN_VIPI"), cstIcms = c("CST_ID"), produto = c("MAT_ID");
    const int aliqIpi = c("ALIQ_IPI_E510");
    const ConferenciaNota::PosicoesItem colunasConferencia(i);
    // The fund's points of a note's state, model and day for a kind of product, looked up once for the read.
    std::map<std::tuple<QString, int, QDate, FundoProduto>, Moeda> pontosFundo;
    for (; !i.Eof(); i.Next()) {
        const auto it = notas.find(i.Fields(nota).AsInteger());
        if (it == notas.end()) continue;
        NotaApurada& a = it->second;
        const int item = i.Fields(chaveItem).AsInteger();
        if (item < a.ultimoItem) a.itensForaDeOrdem = true;
        a.ultimoItem = item;
        a.conferencia.AnexaItem(i, colunasConferencia);
        const TCampo cfopItem = i.Fields(cfop);
        const double vc = i.Fields(vcIpi).AsFloat(), base = i.Fields(bcIpi).AsFloat(),
                     valorIpi = i.Fields(ipi).AsFloat();
        // E510's accounting value plus the ICMS ST and the returned IPI, added in the order the
        // statement used to add them: the same sums to the last bit.
        std::array<double, 7>& soma = a.itens[cfopItem.AsInteger()];
        soma[0] += vc + i.Fields(st).AsFloat() + i.Fields(devolvido).AsFloat();
        soma[1] += i.Fields(pis).AsFloat();
        soma[2] += i.Fields(cofins).AsFloat();
        soma[3] += i.Fields(bcIcms).AsFloat();
        soma[4] += i.Fields(icms).AsFloat();
        // The own fund is ICMS, a point added to the rate (ADCT art. 82 § 1º): the month's debit takes it
        // as the note's C190 does.
        if (a.propriaEletronica) {
            FundoProduto tipo = FundoProduto::Geral;
            if (!marcados.empty()) {
                const auto marca = marcados.find(ChaveProduto(i.Fields(produto).AsString()));
                if (marca != marcados.end()) tipo = marca->second;
            }
            const auto [pontos, novo] = pontosFundo.try_emplace({a.uf, a.modelo, a.dia, tipo});
            if (novo) pontos->second = PontosFundoProprio(UFEmpresa, a.uf, a.modelo, a.dia, tipo);
            const Moeda fundo = FundoProprioDosPontos(pontos->second, i.Fields(cstIcms).AsString(),
                                                      i.Fields(bcIcms).AsMoeda(), i.Fields(icms).AsMoeda());
            soma[4] += fundo.ParaDouble();
            a.cabecalho[2] += fundo;
            a.fundo += fundo;
        }
        soma[5] += base;
        soma[6] += valorIpi;
        a.baseIpiItens += base;
        if (cfopItem.IsNull()) continue;
        const int codigo = cfopItem.AsInteger();
        a.ipiItens.push_back({codigo,
                              i.Fields(cst).AsString(),
                              i.Fields(produto).AsString(),
                              Moeda::DeDouble(i.Fields(aliqIpi).AsFloat()),
                              {vc, base, valorIpi}});
    }
    PreencheBaseIpi(notas);
    return notas;
}

// One note into the IPI sums of register E510.
void SomaIpiNota(Geracao& g, const NotaApurada& n) {
    if (n.vinculada) return;
    for (const NotaApurada::IpiItem& item : n.ipiItens) {
        // the CST the item's C170 states: what it kept, else what its CFOP, IPI and NCM give
        const QString cst = g.situacaoIpi.Cst(item.cstGuardado, item.cfop, Moeda::DeDouble(item.soma.ipi),
                                              item.aliquota, item.produto);
        const SomaIpi& s = item.soma;
        SomaIpi& total = g.ipiItens[{item.cfop, !cst.isEmpty(), cst}];
        total.vc += s.vc;
        total.bc += s.bc;
        total.ipi += s.ipi;
    }
    if (!n.semItem || !n.vipi || *n.vipi < 0) return;
    SomaIpi& total = g.ipiNotasSemItens[{!(*n.vipi > 0), n.cfopCabecalho}];
    total.vc += n.vtotal;
    total.bc += n.vp;
    total.ipi += *n.vipi;
}

// One note into the month's sums.
void SomaNota(Geracao& g, const NotaApurada& n) {
    SomaIpiNota(g, n);
    if (n.posicao == u"T")
        Diz(QStringLiteral("A Nota ID ") + QString::number(n.id) + QStringLiteral(" está em trânsito."));
    Valores cabecalho = n.cabecalho;
    if (n.fisCfop == 3551) cabecalho[3] = cabecalho[4] = Moeda();
    Soma(n.es == u"E" ? g.entradas : g.saidas, cabecalho);
    g.fundoProprio += n.es == u"E" ? -n.fundo : n.fundo;
    // A note of one CFOP goes in whole under it; one of several, item by item.
    if (n.itens.size() < 2) {
        Soma(g.cfops[QString::number(n.itens.empty() ? n.fisCfop : n.itens.begin()->first)], cabecalho);
        return;
    }
    for (const auto& [cfop, s] : n.itens) {
        double vc = s[0];
        // Imports carry their PIS and COFINS in the accounting value.
        if (cfop > 3000 && cfop < 4000) vc += s[1] + s[2];
        const bool sem_ipi = cfop == 3551;
        Soma(g.cfops[QString::number(cfop)],
             Arredondados(vc, s[3], s[4], sem_ipi ? 0 : s[5], sem_ipi ? 0 : s[6]));
    }
}

// The month's valid notes in the order of their keys, read with one statement for the headers and one
// for the items.
void Notas(Geracao& g) {
    const QString filtro = Periodo(QStringLiteral("n.not_dh"), g) + QStringLiteral(" and ") +
                           NotaConfirmadaSQL(QStringLiteral("n.")) +
                           QStringLiteral(" and n.not_dh_c is null");
    std::map<int, NotaApurada> notas = LeNotas(filtro, false);
    // Sorting the month's items would cost more than reading again, sorted, the rare note whose items
    // the engine gave out of key order (the whole month when they are many): its sums are then added
    // in the same order as always.
    QStringList foraDeOrdem;
    for (const auto& [id, nota] : notas)
        if (nota.itensForaDeOrdem) foraDeOrdem << NumeroSQL(id);
    if (foraDeOrdem.size() > 100) {
        notas = LeNotas(filtro, true);
    } else if (!foraDeOrdem.isEmpty()) {
        std::map<int, NotaApurada> relidas =
            LeNotas(QStringLiteral("n.not_id in (") + foraDeOrdem.join(u',') + u')', true);
        for (const QString& texto : std::as_const(foraDeOrdem)) {
            const int id = texto.toInt();
            const auto relida = relidas.find(id);
            if (relida == relidas.end())
                notas.erase(id);
            else
                notas[id] = std::move(relida->second);
        }
    }
    for (const auto& [id, nota] : notas) {
        std::vector<EscritaNota> escritas;
        nota.conferencia.Avalia(id, g.conciliacao, escritas);
        // Rare: a correction changed the note, which is read again on its own.
        if (!GravaEscritas(escritas)) {
            SomaNota(g, nota);
            continue;
        }
        const std::map<int, NotaApurada> relida = LeNotas(QStringLiteral("n.not_id=") + NumeroSQL(id), true);
        if (!relida.empty()) SomaNota(g, relida.begin()->second);
    }
}

// The transport documents taken in the month.
void Conhecimentos(Geracao& g) {
    TNQuery q(QStringLiteral("select ctc_cfop,ctc_vt,ctc_bc_icms,ctc_v_icms from ctc where ") +
              Periodo(QStringLiteral("ctc_data"), g));
    for (; !q.Eof(); q.Next()) {
        const Valores v = Arredondados(q.FieldByName(QStringLiteral("CTC_VT")).AsFloat(),
                                       q.FieldByName(QStringLiteral("CTC_BC_ICMS")).AsFloat(),
                                       q.FieldByName(QStringLiteral("CTC_V_ICMS")).AsFloat(), 0, 0);
        Soma(g.entradas, v);
        Soma(g.cfops[q.FieldByName(QStringLiteral("CTC_CFOP")).AsString().trimmed()], v);
    }
}

// The month's coupons get their ICMS recomputed.
bool Cupons(const Geracao& g) {
    QList<int> cupons;
    {
        TNQuery q(QStringLiteral("select cf_id from ecf where ") + Periodo(QStringLiteral("cf_dh"), g) +
                  QStringLiteral(" and cf_servico is null"));
        for (; !q.Eof(); q.Next())
            cupons.append(q.FieldByName(QStringLiteral("CF_ID")).AsInteger());
    }
    for (const int id : std::as_const(cupons))
        if (!RecalculaIcmsCupom(id)) return false;
    return true;
}

// The Z reductions' totalisers. False (after a message) when a label is not valid.
bool ReducoesZ(Geracao& g) {
    Moeda tributado, substituicao, baseCupom, icmsCupom;
    TNQuery q(
        QStringLiteral("select t.ztp_totalizador,sum(t.ztp_valor) valor from ecf_red_z_tp t join ecf_red_z z "
                       "on z.erz_id=t.erz_id where ") +
        Periodo(QStringLiteral("z.erz_dt_doc"), g) +
        QStringLiteral(" and t.ztp_totalizador<>'Can-T' and t.ztp_totalizador<>'Can-S' "
                       "group by t.ztp_totalizador"));
    for (; !q.Eof(); q.Next()) {
        const QString rotulo = q.FieldByName(QStringLiteral("ZTP_TOTALIZADOR")).AsString().trimmed();
        const Moeda valor = q.FieldByName(QStringLiteral("VALOR")).AsMoeda();
        if (TotalizadorIssqn(rotulo)) continue;
        if (rotulo.startsWith(u'F')) {
            substituicao += valor;
            continue;
        }
        Moeda aliquota;
        if (!AliquotaTotalizador(rotulo, aliquota)) {
            MostraMensagem(QStringLiteral("Totalizador de redução Z inválido: ") + rotulo +
                           QStringLiteral("\rA apuração não foi gerada."));
            return false;
        }
        tributado += valor;
        if (aliquota > Moeda()) {
            baseCupom += valor;
            icmsCupom += Arredonda(valor * aliquota / Moeda(100));
        }
    }
    if (tributado > Moeda())
        Soma(g.cfops[QStringLiteral("5102")],
             {Arredonda(tributado), Arredonda(baseCupom), Arredonda(icmsCupom), Moeda(), Moeda()});
    if (substituicao > Moeda())
        // The shop sells goods whose tax was withheld before it: the substituted seller's 5405, as its C490.
        Soma(g.cfops[QStringLiteral("5405")], {Arredonda(substituicao), Moeda(), Moeda(), Moeda(), Moeda()});
    if (tributado > Moeda() || substituicao > Moeda()) {
        Soma(g.saidas, {Arredonda(tributado) + Arredonda(substituicao), Arredonda(baseCupom),
                        Arredonda(icmsCupom), Moeda(), Moeda()});
        Diz(QStringLiteral("Totais de Cupons Fiscais incluidos no CFOP 5.102:\r\rValor Contábil = ") +
            FormataValorMilhar(tributado) + QStringLiteral("\rBase de ICMS = ") +
            FormataValorMilhar(baseCupom) + QStringLiteral("\rValor de ICMS = ") +
            FormataValorMilhar(icmsCupom) + QStringLiteral("\r\rValor Contábil ST = ") +
            FormataValorMilhar(substituicao));
    }
    return true;
}

void AdicionaE510(Geracao& g, int cfop, const QString& cst, Moeda vc, Moeda bc, Moeda ipi, bool junta) {
    if (junta)
        for (LinhaE510& l : g.e510)
            if (l.cfop == cfop && l.cst == cst) {
                l.vc += vc;
                l.bc += bc;
                l.ipi += ipi;
                return;
            }
    g.e510.push_back({cfop, cst, vc, bc, ipi});
}

// The IPI lines, by item CFOP and the IPI CST each item's C170 states, and by the header of notes without
// items with the CST their one line states (Guia Prático EFD ICMS/IPI, E510: one line per CFOP and CST_IPI
// of the documents), from the sums the walk over the month's notes made (after its corrections). An
// imported fixed asset (CFOP 3551) keeps only its accounting value: its IPI is no credit (RIPI art. 226).
void LinhasE510(Geracao& g) {
    for (const auto& [chave, s] : g.ipiItens) {
        const auto& [cfop, comCst, cst] = chave;
        const bool semCredito = cfop == 3551;
        AdicionaE510(g, cfop, PreencheDireita(cst, 2, u' '), Arredonda(s.vc),
                     semCredito ? Moeda() : Arredonda(s.bc), semCredito ? Moeda() : Arredonda(s.ipi), false);
    }
    // The notes without items: those with IPI first, then those without.
    for (const auto& [chave, s] : g.ipiNotasSemItens) {
        const bool comIpi = !chave.first;
        const int cfop = chave.second.value_or(0);
        const IpiNotaSemItensSped ipi = IpiNotaSemItens(QString::number(cfop), s.bc, comIpi ? s.ipi : 0);
        AdicionaE510(g, cfop, ipi.cst, Arredonda(s.vc), comIpi ? Arredonda(s.bc) : Moeda(),
                     comIpi ? Arredonda(s.ipi) : Moeda(), true);
    }
}

// The E110 and E520 columns of a new month's row, in the insert's order, worked out with its figures (a
// new month has no adjustments but the program's own): an earlier month is closed once written, so they go in
// with it.
QString SaldosNovos(const Geracao& g, Moeda saldoIcms, Moeda saldoIpi) {
    ValoresSaldos v;
    v.saiIcms = Arredonda(g.saidas[2]);
    v.entIcms = Arredonda(g.entradas[2]);
    v.credorAnterior = Arredonda(saldoIcms);
    v.saiIpi = Arredonda(g.saidas[4]);
    v.entIpi = Arredonda(g.entradas[4]);
    v.ipiAnterior = Arredonda(saldoIpi);
    v.ajustes = {};
    v.ajustes[0] = g.difal;
    v.ajustes[3] = v.ajustes[5] = FundoAjustado(g);
    const SaldosApuracao s = CalculaSaldos(v);
    return QStringList{Num(s.ajDebitos),
                       Num(s.totAjDebitos),
                       Num(s.estornosCred),
                       Num(s.ajCreditos),
                       Num(s.totAjCreditos),
                       Num(s.estornosDeb),
                       Num(v.credorAnterior),
                       Num(s.sldApurado),
                       Num(s.totDed),
                       Num(s.icmsRecolher),
                       Num(s.sldCredorTransportar),
                       Num(s.debEsp),
                       Num(v.ipiAnterior),
                       Num(s.odIpi),
                       Num(s.ocIpi),
                       Num(s.scIpi),
                       Num(s.sdIpi)}
        .join(u',');
}

// Under the turn: a later month being closed (its mark) refuses changing `mes`/`ano` (told, `nada` after it);
// with `final`, so does a later month's row, unless the month is reopened for this operation.
void RecusaSeMesSeguinte(TransacaoBanco& t, int ano, int mes, bool final, const QString& nada) {
    const QString periodo = QString::number(ano * 12 + mes);
    const QString fechando = Bdfb->SelectUmValor(
        QStringLiteral("select first 1 lpad(apf_mes,2,'0')||'/'||apf_ano from apuracao_fechamento where "
                       "apf_ano*12+apf_mes>") +
        periodo + QStringLiteral(" order by apf_ano,apf_mes"));
    if (!fechando.isEmpty())
        t.Recusa(QStringLiteral("O mês ") + fechando +
                 QStringLiteral(" está sendo fechado em outra estação (ou o seu fechamento foi interrompido: "
                                "termine-o com \"Recalcular Mês\" de ") +
                 fechando + QStringLiteral("). ") + nada);
    if (final && !PeriodoFiscalLiberado::Liberado(*Bdfb, ano, mes) &&
        Bdfb->SelectUmValor(QStringLiteral("select count(*) from apuracao where apu_ano*12+apu_mes>") +
                            periodo)
                .toInt() > 0)
        t.Recusa(MensagemPeriodoFiscalFechado(MesAnoFiscal(QDate(ano, mes, 1))));
}

// Written: the row, its CFOP lines, its E510 rows and its balances in one transaction.
bool GravaApuracao(Geracao& g, int& apu_id, int ano, int mes, Moeda saldoIcms, Moeda saldoIpi) {
    const Valores& e = g.entradas;
    const Valores& s = g.saidas;
    const auto c = [](Moeda v) { return Num(Arredonda(v)); };
    QStringList comandos;
    const bool novo = apu_id == 0;
    const int id = novo ? Bdfb->novo_id(QStringLiteral("APURACAO"), QStringLiteral("APU_ID")) : apu_id;
    const QString chave = QString::number(id);
    if (novo) {
        comandos << QStringLiteral(
                        "INSERT INTO APURACAO(APU_ID,APU_MES,APU_ANO,APU_ENT_VC,APU_SAI_VC,APU_ENT_BC_ICMS,"
                        "APU_SAI_BC_ICMS,APU_ENT_V_ICMS,APU_SAI_V_ICMS,APU_ENT_BC_IPI,APU_SAI_BC_IPI,"
                        "APU_ENT_V_IPI,APU_SAI_V_IPI,E110_VL_AJ_DEBITOS,E110_VL_TOT_AJ_DEBITOS,"
                        "E110_VL_ESTORNOS_CRED,E110_VL_AJ_CREDITOS,E110_VL_TOT_AJ_CREDITOS,"
                        "E110_VL_ESTORNOS_DEB,E110_VL_SLD_CREDOR_ANT,E110_VL_SLD_APURADO,E110_VL_TOT_DED,"
                        "E110_VL_ICMS_RECOLHER,E110_VL_SLD_CREDOR_TRANSPORTAR,E110_DEB_ESP,"
                        "E520_VL_SD_ANT_IPI,E520_VL_OD_IPI,E520_VL_OC_IPI,E520_VL_SC_IPI,"
                        "E520_VL_SD_IPI)VALUES(") +
                        QStringList{chave,
                                    QString::number(mes),
                                    QString::number(ano),
                                    c(e[0]),
                                    c(s[0]),
                                    c(e[1]),
                                    c(s[1]),
                                    c(e[2]),
                                    c(s[2]),
                                    c(e[3]),
                                    c(s[3]),
                                    c(e[4]),
                                    c(s[4])}
                            .join(u',') +
                        u',' + SaldosNovos(g, saldoIcms, saldoIpi) + u')';
    } else {
        comandos << QStringLiteral("UPDATE APURACAO SET APU_ENT_VC=") + c(e[0]) +
                        QStringLiteral(",APU_SAI_VC=") + c(s[0]) + QStringLiteral(",APU_ENT_BC_ICMS=") +
                        c(e[1]) + QStringLiteral(",APU_SAI_BC_ICMS=") + c(s[1]) +
                        QStringLiteral(",APU_ENT_V_ICMS=") + c(e[2]) + QStringLiteral(",APU_SAI_V_ICMS=") +
                        c(s[2]) + QStringLiteral(",APU_ENT_BC_IPI=") + c(e[3]) +
                        QStringLiteral(",APU_SAI_BC_IPI=") + c(s[3]) + QStringLiteral(",APU_ENT_V_IPI=") +
                        c(e[4]) + QStringLiteral(",APU_SAI_V_IPI=") + c(s[4]) +
                        QStringLiteral(",E110_VL_SLD_CREDOR_ANT=") + c(saldoIcms) +
                        QStringLiteral(",E520_VL_SD_ANT_IPI=") + c(saldoIpi) +
                        // New totals make the computed adjustments and balances stale.
                        QStringLiteral(
                            ",E110_VL_AJ_DEBITOS=0,E110_VL_TOT_AJ_DEBITOS=0,E110_VL_ESTORNOS_CRED=0,"
                            "E110_VL_AJ_CREDITOS=0,E110_VL_TOT_AJ_CREDITOS=0,E110_VL_ESTORNOS_DEB=0,"
                            "E110_VL_SLD_APURADO=0,E110_VL_TOT_DED=0,E110_VL_ICMS_RECOLHER=0,"
                            "E110_VL_SLD_CREDOR_TRANSPORTAR=0,E110_DEB_ESP=0,E520_VL_OD_IPI=0,"
                            "E520_VL_OC_IPI=0,E520_VL_SC_IPI=0,E520_VL_SD_IPI=0 WHERE APU_ID=") +
                        chave
                 << QStringLiteral("DELETE FROM APURACAO_ITEM WHERE APU_ID=") + chave
                 << QStringLiteral("DELETE FROM APURACAO_SPED_E510 WHERE APU_ID=") + chave;
    }
    // The program's adjustment replaced, before the balances count the month's adjustments.
    comandos << ComandosAjusteDifalAdquirente(id, CodigoAjusteDifalAdquirente(UFEmpresa), g.difal)
             << ComandosAjusteFundoProprio(id, g.codigosFundo, FundoAjustado(g));
    const auto saldos = [&](TransacaoBanco& t) {
        // The balances with the figures, in their transaction: the adjustments kept count again.
        ValoresSaldos v;
        if (LeValoresSaldos(id, v)) t.Executa(TextoGravaSaldos(id, CalculaSaldos(v)));
    };
    for (auto it = g.cfops.cbegin(); it != g.cfops.cend(); ++it) {
        const Valores& v = it.value();
        if (!std::any_of(v.begin(), v.end(), [](Moeda m) { return m > Moeda(); })) continue;
        comandos << QStringLiteral(
                        "INSERT INTO APURACAO_ITEM(API_ID,APU_ID,API_CFOP,API_VC,API_BC_ICMS,API_V_ICMS,"
                        "API_BC_IPI,API_V_IPI)VALUES(") +
                        QStringList{SQLProximoId(QStringLiteral("APURACAO_ITEM"), QStringLiteral("API_ID")),
                                    chave,
                                    QString::number(it.key().toInt()),
                                    Num(v[0]),
                                    Num(v[1]),
                                    Num(v[2]),
                                    Num(v[3]),
                                    Num(v[4])}
                            .join(u',') +
                        u')';
    }
    for (const LinhaE510& l : g.e510)
        comandos << QStringLiteral(
                        "INSERT INTO APURACAO_SPED_E510(ASE_ID,APU_ID,CFOP,CST_IPI,VL_CONT_IPI,VL_BC_IPI,"
                        "VL_IPI)VALUES(") +
                        QStringList{
                            SQLProximoId(QStringLiteral("APURACAO_SPED_E510"), QStringLiteral("ASE_ID")),
                            chave,
                            QString::number(l.cfop),
                            TextoSQL(l.cst),
                            c(l.vc),
                            c(l.bc),
                            c(l.ipi)}
                            .join(u',') +
                        u')';
    // One row per month, which the database enforces as well: a workstation that met another's row of
    // the same month looks again, now seeing it, and is told; a rebuilt row must still be there.
    const QString doMes = ZerosEsquerda(mes, 2) + u'/' + QString::number(ano);
    bool jaApurado = false;
    const bool gravou = EmTransacaoRepetindo([&](TransacaoBanco& t) {
        TomaVezApuracao(t);
        // A new row closes its month in the year's regime, which no change may cross.
        if (novo) TravaRegimeDoAno(t, ano);
        ConfereSaldosAnteriores(t, ano, mes, g.anterior, saldoIcms, saldoIpi);
        // A rebuilt month that a later one closed or is closing meanwhile keeps the figures those carried.
        if (!g.fechando)
            RecusaSeMesSeguinte(t, ano, mes, !novo,
                                QStringLiteral("A apuração de ") + doMes +
                                    QStringLiteral(" não foi gravada."));
        if (novo) {
            jaApurado = Bdfb->SelectUmValor(QStringLiteral("select count(*)from APURACAO where APU_ANO=") +
                                            QString::number(ano) + QStringLiteral(" and APU_MES=") +
                                            QString::number(mes))
                            .toInt() > 0;
            if (jaApurado) return;
            t.Executa(comandos);
            // The month's inventory closes with it, from the ledger as the closing's transaction sees
            // it, the counts that differ recorded as adjustments.
            if (g.fechando) TdmoB::RefazInventarioDoMes(t, ano, mes);
            if (g.fechando)
                t.Reivindica(
                    TiraMarcaFechamento(ano, mes),
                    QStringLiteral("O mês ") + doMes +
                        QStringLiteral(" começou a ser apurado em outra estação. Nada foi gravado."));
            return;
        }
        t.Reivindica(comandos.first(),
                     QStringLiteral("A apuração de ") + doMes +
                         QStringLiteral(" foi apagada em outra estação. Nada foi gravado."));
        t.Executa(comandos.mid(1));
        saldos(t);
    });
    if (jaApurado)
        MostraMensagem(QStringLiteral("O mês ") + doMes +
                       QStringLiteral(" já foi apurado em outra estação. Nada foi gravado."));
    if (!gravou || jaApurado) return false;
    apu_id = id;
    return true;
}

} // namespace

bool TotalizadorIssqn(const QString& rotulo) {
    // ISSQN totalisers (LC 116/2003) stay out of the ICMS book: S0500 and, numbered, 01S0500; the
    // services' substitution, exempt and non-taxed FS1, IS1, NS1.
    qsizetype i = 0;
    while (i < rotulo.size() && rotulo.at(i).isDigit())
        ++i;
    const QStringView resto = QStringView(rotulo).mid(i);
    if (resto.startsWith(u'S')) return true;
    return resto.size() >= 2 && resto.at(1) == u'S' &&
           (resto.at(0) == u'F' || resto.at(0) == u'I' || resto.at(0) == u'N');
}

bool AliquotaTotalizador(const QString& rotulo, Moeda& aliquota) {
    aliquota = Moeda();
    QString digitos;
    if (rotulo.size() == 7)
        digitos = rotulo.mid(3, 4);
    else if (rotulo.size() == 5)
        digitos = rotulo.mid(1, 4);
    else
        return true;
    // The label keeps the rate's two decimals: T1750 is 17,50 %.
    const bool ok = digitos.size() == 4 &&
                    std::all_of(digitos.begin(), digitos.end(), [](QChar c) { return c.isDigit(); });
    if (ok) aliquota = Moeda(digitos.toInt()) / Moeda(100);
    return ok;
}

bool RecalculaIcmsCupom(int cf_id) {
    const QString cupom = QString::number(cf_id);
    return EmTransacaoRepetindo([&](TransacaoBanco& t) {
        // The coupon held before its items are read; one deleted meanwhile has nothing to recompute.
        if (t.Trava(QStringLiteral("UPDATE ECF SET CF_ID=CF_ID WHERE CF_ID=") + cupom) == 0) return;
        if (Bdfb->SelectUmValor(QStringLiteral("SELECT CF_CANCELADO FROM ECF WHERE CF_ID=") + cupom)
                .trimmed() == u"S") {
            t.Executa(QStringList{
                QStringLiteral("UPDATE ITEM_ECF SET ICF_AL_ICMS=0,ICF_BC_ICMS=0,ICF_V_ICMS=0 WHERE "
                               "CF_ID=") +
                    cupom,
                QStringLiteral("UPDATE ECF SET CF_BC_ICMS=0,CF_V_ICMS=0 WHERE CF_ID=") + cupom});
            return;
        }
        QStringList comandos;
        Moeda base, icms;
        {
            TNQuery q(
                QStringLiteral(
                    "select icf_id,icf_quant,icf_valor,icf_st,icf_cancelado from item_ecf where cf_id=") +
                cupom);
            for (; !q.Eof(); q.Next()) {
                // The rate by the one reading of a coupon's tax code the listings share.
                const double aliquota =
                    AliquotaIcmsCodigoCupom(q.FieldByName(QStringLiteral("ICF_ST")).AsString()).ParaDouble();
                const bool tributado =
                    aliquota > 0 &&
                    q.FieldByName(QStringLiteral("ICF_CANCELADO")).AsString().trimmed() != u"S";
                const double bc = tributado ? q.FieldByName(QStringLiteral("ICF_QUANT")).AsFloat() *
                                                  q.FieldByName(QStringLiteral("ICF_VALOR")).AsFloat()
                                            : 0;
                const double vicms = aliquota * bc / 100;
                comandos << QStringLiteral("UPDATE ITEM_ECF SET ICF_AL_ICMS=") + NumeroSQL(aliquota) +
                                QStringLiteral(",ICF_BC_ICMS=") + NumeroSQL(bc) +
                                QStringLiteral(",ICF_V_ICMS=") + NumeroSQL(vicms) +
                                QStringLiteral(" WHERE ICF_ID=") +
                                QString::number(q.FieldByName(QStringLiteral("ICF_ID")).AsInteger());
                base += Arredonda(bc);
                icms += Arredonda(vicms);
            }
        }
        comandos << QStringLiteral("UPDATE ECF SET CF_BC_ICMS=") + Num(base) + QStringLiteral(",CF_V_ICMS=") +
                        Num(icms) + QStringLiteral(" WHERE CF_ID=") + cupom;
        t.Executa(comandos);
    });
}

std::optional<std::pair<int, int>> AnoMesApuracao(int apu_id) {
    TNQuery q(QStringLiteral("select apu_ano,apu_mes from apuracao where apu_id=") + QString::number(apu_id));
    if (q.Eof()) return std::nullopt;
    return std::pair{q.Fields(0).AsInteger(), q.Fields(1).AsInteger()};
}

bool ApagaUltimaApuracao(int apu_id, const RegistroLido& lido, const QString& motivo) {
    const auto anoMes = AnoMesApuracao(apu_id);
    if (!anoMes) {
        MostraMensagem(MsgRegistroApagadoOutraEstacao);
        return false;
    }
    const auto [ano, mes] = *anoMes;
    // Deleting the latest month reopens it: an administrator authorizes it, the database lets this
    // transaction alone do it, and records the reopening with it.
    AutorizacaoPeriodoFiscal autorizacao;
    if (!autorizacao.Reabre(ano, mes, motivo)) return false;
    return EmTransacaoRepetindo([&](TransacaoBanco& t) {
        // Under the turn: a later month's closing waits for this deletion, or this one sees its mark.
        TomaVezApuracao(t);
        RecusaSeMesSeguinte(t, ano, mes, false, QStringLiteral("Nada foi apagado."));
        // A later month generated meanwhile would be left without the balance it was carried from.
        if (Bdfb->SelectUmValor(
                    QStringLiteral("select count(*) from apuracao a join apuracao b on "
                                   "b.apu_ano*12+b.apu_mes>a.apu_ano*12+a.apu_mes where a.apu_id=") +
                    QString::number(apu_id))
                .toInt() > 0)
            t.Recusa(QStringLiteral("Outra estação gerou uma apuração mais recente. Nada foi apagado."));
        APURACAO_Delete(t, lido);
    });
}

QStringList NotasNaoAutorizadas(int ano, int mes) {
    const QDate inicio(ano, mes, 1);
    TNQuery q(QStringLiteral("select n.not_modelo,n.not_serie,n.not_num from notas n where ") +
              PeriodoSQL(QStringLiteral("n.not_dh"), inicio, UltimoDiaMes(inicio)) +
              QStringLiteral(" and n.not_situacao||''='N' and n.not_dh_c is null and ") +
              NotaNaoAutorizadaSQL(QStringLiteral("n.")) +
              QStringLiteral(" order by n.not_modelo,n.not_serie,n.not_num,n.not_id"));
    QStringList notas;
    for (; !q.Eof(); q.Next()) {
        const QString modelo = q.Fields(0).AsString().trimmed();
        notas << (modelo == u"65" ? QStringLiteral("NFC-e") : QStringLiteral("NF-e")) +
                     QStringLiteral(" modelo ") + modelo + QStringLiteral(" série ") +
                     q.Fields(1).AsString().trimmed() + QStringLiteral(" número ") +
                     q.Fields(2).AsString().trimmed();
    }
    return notas;
}

namespace {

// A note the authority never received is no document yet: the user sends it or voids it first. False, told
// with the notes named.
bool TodasAutorizadas(int ano, int mes) {
    QStringList notas = NotasNaoAutorizadas(ano, mes);
    if (notas.isEmpty()) return true;
    constexpr int LinhasNaMensagem = 30;
    const qsizetype total = notas.size();
    if (total > LinhasNaMensagem) {
        notas.resize(LinhasNaMensagem);
        notas << QStringLiteral("e mais ") + QString::number(total - LinhasNaMensagem);
    }
    MostraMensagem(QStringLiteral("A apuração de ") + MesAnoFiscal(QDate(ano, mes, 1)) +
                   QStringLiteral(" não foi gerada: estas notas do mês não foram autorizadas pela SEFAZ nem "
                                  "emitidas em contingência, e não contam na apuração nem nos livros:\r\r") +
                   notas.join(u'\r') +
                   QStringLiteral("\r\rTransmita-as, ou cancele-as ou inutilize os seus números, e gere a "
                                  "apuração de novo."));
    return false;
}

} // namespace

bool MesApuravel(int ano, int mes) {
    if (!ModoDesenvolvedor && QDate(ano, mes, 1) >= PrimeiroDiaMes(DataHoraServidor.date())) {
        MostraMensagem(QStringLiteral("Só é possível gerar a apuração de um mês anterior ao mês atual."));
        return false;
    }
    return TodasAutorizadas(ano, mes);
}

namespace {

// The typed counts that stand for their items in the month's inventory, where the ledger says otherwise:
// the clerk sees them before the month closes with them.
void MostraDiferencasDasContagens(int ano, int mes) {
    const QStringList diferencas = DiferencasDasContagens(ano, mes);
    if (diferencas.isEmpty()) return;
    MostraMensagem(
        QStringLiteral("O inventário de ") + MesAnoFiscal(QDate(ano, mes, 1)) +
        QStringLiteral(" fecha com estas contagens digitadas, diferentes do estoque do último dia do "
                       "mês:\r\r") +
        diferencas.join(u'\r') +
        QStringLiteral("\r\rCada diferença entra no estoque como ajuste do último dia do mês. Os demais "
                       "itens entram com o estoque do último dia do mês."));
}

// The month's documents summed and its row written (apu_id; 0 for a new row); the row's key, 0 when
// the generation stopped (told).
int Gera(Geracao& g, int apu_id, Moeda saldoIcmsAnterior, Moeda saldoIpiAnterior) {
    // A failed statement was shown by the gateway and ends the generation.
    if (!RateiaFreteSeguro(g)) return 0;
    Notas(g);
    g.difal = DifalAdquirenteDoPeriodo(g.inicio, g.fim);
    g.codigosFundo = CodigosAjusteFundoProprio(UFEmpresa);
    Conhecimentos(g);
    if (!Cupons(g) || !ReducoesZ(g)) return 0;
    LinhasE510(g);
    if (!GravaApuracao(g, apu_id, g.inicio.year(), g.inicio.month(), saldoIcmsAnterior, saldoIpiAnterior))
        return 0;
    if (!g.conciliacao.isEmpty()) {
        if (TransacaoBanco* t = TransacaoBanco::Aberta(*Bdfb))
            t->AposConfirmar([linhas = g.conciliacao] { TdmoB::TelaRelatorioWeb(linhas); });
        else
            TdmoB::TelaRelatorioWeb(g.conciliacao);
    }
    return apu_id;
}

// The latest month apportioned (year * 12 + month), 0 with none.
int UltimoPeriodo() {
    return Bdfb->SelectUmValor(QStringLiteral("select coalesce(max(apu_ano*12+apu_mes),0) from apuracao"))
        .toInt();
}

} // namespace

int CalculaApuracao(int apu_id, int ano, int mes, Moeda saldoIcmsAnterior, Moeda saldoIpiAnterior,
                    std::optional<int> anterior) {
    Geracao g;
    g.anterior = anterior;
    g.inicio = QDate(ano, mes, 1);
    g.fim = UltimoDiaMes(g.inicio);
    if (!MesApuravel(ano, mes)) return 0;
    // A month followed by a later one is final: its figures went into the returns filed since.
    if (apu_id != 0 && !PeriodoFiscalLiberado::Liberado(*Bdfb, ano, mes) &&
        Bdfb->SelectUmValor(QStringLiteral("select count(*) from apuracao where apu_ano*12+apu_mes>") +
                            QString::number(ano * 12 + mes))
                .toInt() > 0) {
        MostraMensagem(MensagemPeriodoFiscalFechado(MesAnoFiscal(g.inicio)));
        return 0;
    }
    // An earlier month filled in, or a month rebuilt, is closed already: read and written in one
    // transaction, under the turn taken first, so a change of its documents (which takes it too) is either
    // read whole or waits for this one; the months after it carry its new balances in the same transaction.
    if (apu_id != 0 || ano * 12 + mes <= UltimoPeriodo()) {
        int gerado = 0;
        QStringList seguintes;
        const bool gravou = EmTransacaoRepetindo([&](TransacaoBanco& t) {
            TomaVezApuracao(t);
            Geracao esta = g;
            gerado = Gera(esta, apu_id, saldoIcmsAnterior, saldoIpiAnterior);
            if (gerado == 0) {
                t.Condena();
                return;
            }
            // Only a month rebuilt under an authorization has closed months after it to carry its balances.
            if (apu_id != 0) seguintes = RefazSaldosSeguintes(t, ano, mes);
        });
        if (!gravou) return 0;
        if (!seguintes.isEmpty()) Diz(MsgSeguintesRefeitas(MesAnoFiscal(g.inicio), seguintes));
        return gerado;
    }
    // Closing the month: its mark first, then every write checked before it waited for, then its row and
    // figures together.
    const QString doMes = MesAnoFiscal(g.inicio);
    if (!PodeFecharMes(doMes)) return 0;
    MostraDiferencasDasContagens(ano, mes);
    if (!TomaMes(ano, mes, anterior, saldoIcmsAnterior, saldoIpiAnterior)) return 0;
    int gerado = 0;
    try {
        // A note confirmed since the first check, before the mark, would be authorised later outside the
        // closed figures.
        if (EsperaEscritas(ano, mes) && TodasAutorizadas(ano, mes)) {
            // Its own corrections of the month's documents: the database lets this session write the
            // month, and the corrections that check the month first see it reopened for this operation.
            const ManutencaoEstrutura proprio(ano, mes);
            const PeriodoFiscalLiberado liberado(*Bdfb, ano, mes);
            g.fechando = true;
            gerado = Gera(g, 0, saldoIcmsAnterior, saldoIpiAnterior);
        }
    } catch (...) {
        DesfazFechamento(ano, mes);
        throw;
    }
    if (gerado == 0) DesfazFechamento(ano, mes);
    return gerado;
}

namespace {

// A closed month's facts changed under an administrator's authorization (a note cancelled or denied, an
// XML imported, a note sent again): inside the change's transaction, under the turn, its apportionment is
// rebuilt in place on the balances it brought forward, and the months after it carry its new balances; or
// nothing of the change is written. Told after the commit.
void RefazMesReaberto(TransacaoBanco& t, int ano, int mes) {
    const QString doMes = MesAnoFiscal(QDate(ano, mes, 1));
    TomaVezApuracao(t);
    RecusaSeMesSeguinte(t, ano, mes, false, QStringLiteral("Nada foi gravado."));
    int apu = 0;
    Moeda icmsAnterior, ipiAnterior;
    {
        TNQuery q(
            QStringLiteral("select apu_id,e110_vl_sld_credor_ant,e520_vl_sd_ant_ipi from apuracao where "
                           "apu_ano=") +
            QString::number(ano) + QStringLiteral(" and apu_mes=") + QString::number(mes));
        // A month closed without a row of its own (before the first apportionment): no figures to redo.
        if (q.Eof()) return;
        apu = q.Fields(0).AsInteger();
        icmsAnterior = q.Fields(1).AsMoeda();
        ipiAnterior = q.Fields(2).AsMoeda();
    }
    Geracao g;
    g.inicio = QDate(ano, mes, 1);
    g.fim = UltimoDiaMes(g.inicio);
    if (Gera(g, apu, icmsAnterior, ipiAnterior) == 0)
        t.Recusa(QStringLiteral("A apuração de ") + doMes +
                 QStringLiteral(" não pôde ser refeita com esta mudança. Nada foi gravado."));
    const QStringList seguintes = RefazSaldosSeguintes(t, ano, mes);
    RefazInventarios(t, ano, mes);
    t.AposConfirmar([doMes, seguintes] {
        MostraMensagem(QStringLiteral("A apuração de ") + doMes +
                       QStringLiteral(" foi refeita com os documentos do mês como estão agora.") +
                       (seguintes.isEmpty()
                            ? QString()
                            : QStringLiteral("\r\r") + MsgSeguintesRefeitas(doMes, seguintes)));
    });
}

const bool RefazInstalado = [] {
    AutorizacaoPeriodoFiscal::InstalaRefazMes(RefazMesReaberto);
    return true;
}();

} // namespace

#include "stock/custos.h"

#include "stock/custo_entrada.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/quantidade_por_unidade.h"
#include "core/textosql.h"
#include "core/varglobal.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

const QString ComprasA = QStringLiteral("1101,1102,2101,2102,3101,3102");
const QString ComprasB = QStringLiteral("1101,1102,1403,2101,2102,2403,3101,3102");
const QString ComprasC = QStringLiteral("1101,1102,1401,1403,2101,2102,2401,2403,3101,3102");
const QString OutrasEntradas =
    QStringLiteral("1902,2902,1151,1152,2151,2152,1551,2551,3551,1554,2554,3554,1556,2556,3556,1552,2552,"
                   "1910,2910,1905,2905");
const QString OutrasEntradasSemAtivo =
    QStringLiteral("1902,2902,1151,1152,2151,2152,1551,2551,3551,1556,2556,3556,1552,2552,1910,2910,1905,"
                   "2905");
// Returns of sales come back at the selling price: never a purchase.
const QString DevolucoesDeVenda = QStringLiteral(
    "1201,1202,1203,1204,1410,1411,1503,1504,2201,2202,2203,2204,2410,2411,2503,2504,3201,3202,"
    "3503");

// A product structure that leads back to itself would recurse for ever: past this depth it costs 0.
constexpr int ProfundidadeMaxima = 32;

// Walks the rows of a read; a failed read was shown and answers as empty.
void ParaCadaLinha(const QString& sql, const std::function<void(const TNQuery&)>& linha) {
    try {
        for (TNQuery q(sql); !q.Eof(); q.Next())
            linha(q);
    } catch (const ErroBanco& e) {
        MostraMensagem(e.Mensagem());
    }
}

Moeda PrimeiroValor(const QString& sql) {
    Moeda valor;
    bool lido = false;
    ParaCadaLinha(sql, [&](const TNQuery& q) {
        if (!lido) valor = q.Fields(0).AsMoeda();
        lido = true;
    });
    return valor;
}

QString Produto(const QString& campo, const QString& mat_id) {
    return CampoIgualTexto(campo, mat_id);
}

bool Fabricado(const QString& mat_id) {
    return Bdfb->SelectUmValor(QStringLiteral("select mat_pm from materiais where ") +
                               Produto(QStringLiteral("mat_id"), mat_id))
               .trimmed() == u"S";
}

bool ProdutoExiste(const QString& mat_id) {
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from materiais where ") +
                            Produto(QStringLiteral("mat_id"), mat_id)) != u"0")
        return true;
    MostraMensagem(QStringLiteral("Ítem não existe."));
    return false;
}

bool DataAceita(const QDateTime& dataMov) {
    const QDateTime amanha(DataHoraServidor.date().addDays(1), QTime(0, 0));
    if (dataMov <= amanha) return true;
    MostraMensagem(QStringLiteral("Data Inválida."));
    return false;
}

// Rows dated before it: up to the end of the day of `data`.
QString LimiteDoDia(const QDateTime& data) {
    return DataSQL(data.date().addDays(1));
}

QString UltimoLote(const QString& mat_id, const QString& limite) {
    return Bdfb->SelectUmValor(QStringLiteral("select first 1 lop_id from lotep where ") +
                               Produto(QStringLiteral("mat_id"), mat_id) +
                               QStringLiteral(" and lop_situacao =\"C\" and lop_data<") + limite +
                               QStringLiteral(" and lop_data_c is null order by lop_data desc"));
}

struct Componente {
    QString mat_id;
    QuantidadePorUnidade quant;
};

Moeda CustoNaData(const QString& mat_id, const QDateTime& dataMov, int profundidade);

// The lot's components costed at `dataMov`, each product rounded to four decimals as it is added.
Moeda CustoDosComponentes(const QString& lop_id, const QDateTime& dataMov, int profundidade) {
    std::vector<Componente> componentes;
    ParaCadaLinha(QStringLiteral("select mat_id,ilp_quant from itemlp where lop_id=") + lop_id,
                  [&](const TNQuery& q) {
                      componentes.push_back({q.Fields(0).AsString().trimmed(),
                                             QuantidadePorUnidade::Lida(q.Fields(1).Valor())});
                  });
    Moeda soma;
    for (const Componente& c : componentes)
        soma += c.quant * CustoNaData(c.mat_id, dataMov, profundidade + 1);
    return soma;
}

QString UltimoItemDeCompra(const QString& mat_id, const QString& limite, const QString& condicao);

// What the last purchase line really cost: its price less the taxes the company recovers, plus the charges
// and the taxes it can't (the gross price valued the stock and the goods made from it above their cost).
Moeda UltimaLinhaDeCompra(const QString& mat_id, const QString& limite, const QString& condicao) {
    const QString item = UltimoItemDeCompra(mat_id, limite, condicao);
    return item.isEmpty() ? Moeda() : Moeda::DeDouble(CustoUnitarioItemEntrada(item.toInt()));
}

Moeda CustoNaData(const QString& mat_id, const QDateTime& dataMov, int profundidade) {
    if (profundidade > ProfundidadeMaxima) return {};
    const QString limite = LimiteDoDia(dataMov);
    if (Fabricado(mat_id)) {
        const QString lote = UltimoLote(mat_id, limite);
        if (!lote.isEmpty()) {
            const Moeda soma = CustoDosComponentes(lote, dataMov, profundidade);
            if (soma > Moeda(0)) return soma;
        }
    }
    Moeda custo = UltimaLinhaDeCompra(mat_id, limite, QStringLiteral("a.fis_cfop in(") + ComprasA + u')');
    if (custo == Moeda(0))
        custo = UltimaLinhaDeCompra(mat_id, limite, QStringLiteral("a.fis_cfop in(") + OutrasEntradas + u')');
    // Last, the cost the product states; a sale's price is never a cost (the inventory would be valued at
    // selling price).
    if (custo == Moeda(0))
        custo = PrimeiroValor(QStringLiteral("select coalesce(mat_prcom,0) from materiais where ") +
                              Produto(QStringLiteral("mat_id"), mat_id));
    return custo;
}

// Division that gives 0 for a zero divisor (a line of quantity 0, a note without product total).
Moeda Divide(Moeda a, Moeda b) {
    return b == Moeda(0) ? Moeda() : a / b;
}

QString UltimoItemDeCompra(const QString& mat_id, const QString& limite, const QString& condicao) {
    return Bdfb->SelectUmValor(QStringLiteral("select first 1 b.itn_id from notas a,itemns b where "
                                              "a.not_id=b.not_id and ") +
                               condicao +
                               QStringLiteral("and a.not_situacao=\"N\" and a.not_dh_c is null and ") +
                               Produto(QStringLiteral("b.mat_id"), mat_id) + QStringLiteral(" and not_dh<") +
                               limite + QStringLiteral(" order by not_dh desc"));
}

void SemCompra(TdmoB::DadosUltimaCompra& c) {
    c.itn_cfopE = 0;
    c.itn_prvenE = c.Icms_ST_UniE = Moeda();
    c.not_numE = c.p_idE = c.itn_idxE = 0;
    c.not_dhE = TdmoB::DataSemCompra();
    c.p_nomeE.clear();
    c.p_cnpjE.clear();
    c.p_ufE.clear();
    c.cidadeE.clear();
    c.itn_cstE.clear();
    c.not_chaveE.clear();
    c.diE.clear();
}

int PrimeiraOrigem(const QString& mat_id, const QString& lista) {
    const QString cfop = Bdfb->SelectUmValor(
        QStringLiteral("select first 1 a.fis_cfop from notas a,itemns b where a.not_id=b.not_id and "
                       "a.fis_cfop in(") +
        lista + QStringLiteral(")and a.not_situacao=\"N\" and a.not_dh_c is null and ") +
        Produto(QStringLiteral("b.mat_id"), mat_id) + QStringLiteral(" order by not_dh desc"));
    return cfop.isEmpty() ? -1 : (cfop.toInt() > 3000 ? 1 : 0);
}

// The product's row replaced by one dated `data`, as the table stands when it is written: a row dated
// after it (another run wrote it from a newer document meanwhile) keeps its place, and the old row goes only
// together with its replacement. A failed write keeps the old row and ends the run (the gateway showed
// why).
void SubstituiLinha(const QString& mat_id, const QDateTime& data, const QString& colunas,
                    const QString& valores) {
    const QString produto = TextoSQL(mat_id);
    QStringList lote{QStringLiteral("delete from TEMP_ULTIMO_CUSTO where mat_id=") + produto +
                         QStringLiteral(" and (data is null or data<=") + DataHoraSQL(data) + u')',
                     QStringLiteral("INSERT INTO TEMP_ULTIMO_CUSTO(") + colunas + QStringLiteral(")SELECT ") +
                         valores +
                         QStringLiteral(" FROM RDB$DATABASE WHERE NOT EXISTS(SELECT 1 FROM TEMP_ULTIMO_CUSTO "
                                        "WHERE MAT_ID=") +
                         produto + u')'};
    if (!Bdfb->ExecSQLList(lote, 1)) throw AbortaSilencioso{};
}

// The manufactured product's row from its last lot; false when there is no lot or it costs nothing.
bool SalvaCustoDoLote(const QString& mat_id, const QString& descricao, const QString& ncm,
                      const QString& limite) {
    const QString lote = Bdfb->SelectUmValor(
        QStringLiteral("select first 1 lop_id from lotep where ") +
        Produto(QStringLiteral("mat_id"), mat_id) + QStringLiteral(" and lop_situacao=\"C\" and lop_data<") +
        limite + QStringLiteral(" and lop_data_c is null order by lop_data desc"));
    if (lote.isEmpty()) return false;
    QDateTime dataLote;
    std::vector<Componente> componentes;
    ParaCadaLinha(QStringLiteral("select a.lop_data,b.mat_id,b.ilp_quant from lotep a,itemlp b where "
                                 "a.lop_id=b.lop_id and a.lop_id=") +
                      lote,
                  [&](const TNQuery& q) {
                      if (componentes.empty()) dataLote = q.Fields(0).AsDateTime();
                      componentes.push_back({q.Fields(1).AsString().trimmed(),
                                             QuantidadePorUnidade::Lida(q.Fields(2).Valor())});
                  });
    Moeda total;
    for (const Componente& c : componentes) {
        Moeda unitario = PrimeiroValor(
            QStringLiteral("select custo_unit from temp_ultimo_custo where mat_id=") + TextoSQL(c.mat_id));
        if (unitario == Moeda(0)) unitario = TdmoB::busca_ultimo_custo(c.mat_id, DataHoraServidor);
        total += c.quant * unitario;
    }
    if (total <= Moeda(0)) return false;
    SubstituiLinha(mat_id, dataLote,
                   QStringLiteral("MAT_ID,MAT_DESCRICAO,MAT_NCM,CNPJ_ORIGEM,DATA,NUMERO,CFOP,UF,"
                                  "CUSTO_UNIT"),
                   TextoSQL(mat_id) + u',' + TextoSQL(descricao) + u',' + TextoSQL(ncm) + u',' +
                       TextoSQL(CNPJEmpresa) + u',' + DataSQL(dataLote) + u',' +
                       QString::number(lote.toInt()) + QStringLiteral(",0,") + TextoSQL(UFEmpresa) + u',' +
                       total.Texto(4));
    return true;
}

// The row of the product's last purchase, its parts costed by the rule of the entry's own cost: the same
// ICMS, PIS/COFINS and IPI credits by CFOP, regime and switches (the table once kept the ICMS of goods to
// industrialise and left out the IPI a reseller can't take).
void SalvaCustoDaCompra(const QString& mat_id, const QString& descricao, const QString& ncm,
                        const QString& limite) {
    const QString item = UltimoItemDeCompra(mat_id, limite, QStringLiteral("itn_cfop in(") + ComprasC + u')');
    if (item.isEmpty()) return;
    PartesCustoEntrada partes;
    if (!PartesCustoItemEntrada(item.toInt(), partes)) return;

    int numero = 0, cfop = 0;
    QString uf;
    QDateTime dataNota;
    bool achou = false;
    ParaCadaLinha(QStringLiteral("select a.not_num,a.not_uf,a.not_dh,b.itn_cfop from notas a,itemns b where "
                                 "a.not_id=b.not_id and b.itn_id=") +
                      item,
                  [&](const TNQuery& q) {
                      achou = true;
                      numero = q.Fields(0).AsInteger();
                      uf = q.Fields(1).AsString().trimmed();
                      dataNota = q.Fields(2).AsDateTime();
                      cfop = q.Fields(3).AsInteger();
                  });
    if (!achou) return;

    // A row dated after this purchase was written from a newer one; it stays.
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from temp_ultimo_custo where mat_id=") +
                            TextoSQL(mat_id) + QStringLiteral(" and data>") + DataHoraSQL(dataNota)) != u"0")
        return;
    const auto quatro = [](double valor) { return Moeda::DeDouble(valor).Texto(4); };
    SubstituiLinha(mat_id, dataNota,
                   QStringLiteral("MAT_ID,MAT_DESCRICAO,MAT_NCM,CNPJ_ORIGEM,DATA,NUMERO,CFOP,UF,VALOR_UNIT,"
                                  "PIS_COF_UNIT,ICMS_UNIT,ST_UNIT,DESPESA_UNIT,IPI_UNIT,CUSTO_UNIT"),
                   TextoSQL(mat_id) + u',' + TextoSQL(descricao) + u',' + TextoSQL(ncm) + u',' +
                       TextoSQL(CNPJEmpresa) + u',' + DataSQL(dataNota) + u',' + QString::number(numero) +
                       u',' + QString::number(cfop) + u',' + TextoSQL(uf) + u',' + quatro(partes.valor) +
                       u',' + quatro(partes.pisCofins) + u',' + quatro(partes.icms) + u',' +
                       quatro(partes.st) + u',' + quatro(partes.encargos) + u',' + quatro(partes.ipi) + u',' +
                       quatro(partes.Custo()));
}

} // namespace

namespace TdmoB {

QDateTime DataSemCompra() {
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0));
}

Moeda busca_ultimo_custo(const QString& mat_id, const QDateTime& dataMov) {
    if (!ProdutoExiste(mat_id) || !DataAceita(dataMov)) return {};
    return CustoNaData(mat_id, dataMov, 0);
}

int busca_ultima_compra(const QString& mat_id, const QDateTime& dataMov, DadosUltimaCompra& c) {
    c.fsdE = c.AliqICMS = c.ValICMS = c.ValIPI = c.ReducaoBaseICMS = Moeda();
    c.IcmsNaoInformado = false;
    if (!ProdutoExiste(mat_id) || !DataAceita(dataMov)) return 0;
    const QString limite = LimiteDoDia(dataMov);

    if (Fabricado(mat_id)) {
        const QString lote = UltimoLote(mat_id, limite);
        if (!lote.isEmpty()) {
            const Moeda custo =
                CustoDosComponentes(lote, dataMov, 0) +
                PrimeiroValor(QStringLiteral("select lop_custo_serv_unit from lotep where lop_id=") + lote);
            if (custo > Moeda(0)) {
                SemCompra(c);
                c.itn_prvenE = custo;
                return -1;
            }
        }
    }

    QString item = UltimoItemDeCompra(mat_id, limite, QStringLiteral("itn_cfop in(") + ComprasB + u')');
    if (item.isEmpty())
        item = UltimoItemDeCompra(mat_id, limite, QStringLiteral("itn_cfop in(") + OutrasEntradas + u')');
    if (item.isEmpty())
        item = UltimoItemDeCompra(mat_id, limite,
                                  QStringLiteral("a.not_es=\"E\" and b.itn_cfop not in(") +
                                      DevolucoesDeVenda + QStringLiteral(") "));
    if (item.isEmpty()) {
        SemCompra(c);
        return 0;
    }

    int nota = 0;
    Moeda prven;
    ParaCadaLinha(QStringLiteral("select not_id,itn_cfop,itn_prven,itn_quant,itn_vicms_st,itn_icms,itn_vicms,"
                                 "itn_despesa,cst_id,itn_idx,itn_vipi,mat_rbc_icms from itemns where "
                                 "itn_id=") +
                      item,
                  [&](const TNQuery& q) {
                      nota = q.FieldByName(QStringLiteral("NOT_ID")).AsInteger();
                      // Per unit of the quantity bought, fractions kept (2,6 kg is not 3).
                      const Moeda quant = q.FieldByName(QStringLiteral("ITN_QUANT")).AsMoeda();
                      prven = q.FieldByName(QStringLiteral("ITN_PRVEN")).AsMoeda();
                      c.itn_cfopE = q.FieldByName(QStringLiteral("ITN_CFOP")).AsInteger();
                      c.itn_prvenE = prven;
                      c.Icms_ST_UniE = Divide(q.FieldByName(QStringLiteral("ITN_VICMS_ST")).AsMoeda(), quant);
                      c.AliqICMS = q.FieldByName(QStringLiteral("ITN_ICMS")).AsMoeda();
                      c.ValICMS = Divide(q.FieldByName(QStringLiteral("ITN_VICMS")).AsMoeda(), quant);
                      c.IcmsNaoInformado = q.FieldByName(QStringLiteral("ITN_VICMS")).IsNull();
                      c.ReducaoBaseICMS = q.FieldByName(QStringLiteral("MAT_RBC_ICMS")).AsMoeda();
                      c.ValIPI = Divide(q.FieldByName(QStringLiteral("ITN_VIPI")).AsMoeda(), quant);
                      c.fsdE = Divide(q.FieldByName(QStringLiteral("ITN_DESPESA")).AsMoeda(), quant);
                      c.itn_idxE = q.FieldByName(QStringLiteral("ITN_IDX")).AsInteger();
                      c.itn_cstE = q.FieldByName(QStringLiteral("CST_ID")).AsString().trimmed();
                  });
    ParaCadaLinha(QStringLiteral("select not_num,not_dh,p_id,dest_xnome,not_uf,dest_cnpj_cpf,dest_xmun,"
                                 "not_chave_nfe,not_di,not_frete,not_vp,not_seguro from notas a left join "
                                 "notas_dest b on a.not_id=b.not_id where a.not_id=") +
                      QString::number(nota),
                  [&](const TNQuery& q) {
                      c.not_numE = q.FieldByName(QStringLiteral("NOT_NUM")).AsInteger();
                      c.not_dhE = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
                      c.p_idE = q.FieldByName(QStringLiteral("P_ID")).AsInteger();
                      c.p_nomeE = q.FieldByName(QStringLiteral("DEST_XNOME")).AsString().trimmed();
                      c.p_ufE = q.FieldByName(QStringLiteral("NOT_UF")).AsString().trimmed();
                      c.p_cnpjE = q.FieldByName(QStringLiteral("DEST_CNPJ_CPF")).AsString().trimmed();
                      c.cidadeE = q.FieldByName(QStringLiteral("DEST_XMUN")).AsString().trimmed();
                      c.not_chaveE = q.FieldByName(QStringLiteral("NOT_CHAVE_NFE")).AsString().trimmed();
                      c.diE = q.FieldByName(QStringLiteral("NOT_DI")).AsString().trimmed();
                      const Moeda frete = q.FieldByName(QStringLiteral("NOT_FRETE")).AsMoeda() +
                                          q.FieldByName(QStringLiteral("NOT_SEGURO")).AsMoeda();
                      c.fsdE += Divide(frete * prven, q.FieldByName(QStringLiteral("NOT_VP")).AsMoeda());
                  });
    return item.toInt();
}

int busca_ultima_origem(const QString& mat_id) {
    if (!ProdutoExiste(mat_id)) return 0;
    if (Fabricado(mat_id)) return 0;
    const int origem = PrimeiraOrigem(mat_id, ComprasA);
    if (origem >= 0) return origem;
    return PrimeiraOrigem(mat_id, OutrasEntradasSemAtivo) == 1 ? 1 : 0;
}

void Salva_Custo_ultima_compra() {
    struct ProdutoLido {
        QString mat_id, descricao, ncm;
        bool fabricado;
    };
    // Read whole first: the run writes between its reads.
    std::vector<ProdutoLido> produtos;
    ParaCadaLinha(
        QStringLiteral("select mat_id,mat_descricao,mat_ncm,mat_pm from materiais"), [&](const TNQuery& q) {
            produtos.push_back({q.Fields(0).AsString().trimmed(), q.Fields(1).AsString(),
                                q.Fields(2).AsString().trimmed(), q.Fields(3).AsString().trimmed() == u"S"});
        });
    const QString limite = DataSQL(DataHoraServidor.date().addDays(1));
    for (const ProdutoLido& p : produtos) {
        if (p.fabricado && SalvaCustoDoLote(p.mat_id, p.descricao, p.ncm, limite)) continue;
        SalvaCustoDaCompra(p.mat_id, p.descricao, p.ncm, limite);
    }
}

} // namespace TdmoB

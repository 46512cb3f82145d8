#include "reports/rel_notas.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/numerosdatas.h"
#include "core/planilha.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "taxrules/cfop.h"
#include "taxrules/cfop_nota.h"
#include "taxrules/divisao_cfop.h"
#include "taxrules/moeda_lista.h"

#include <functional>
#include <map>
#include <set>
#include <unordered_map>

namespace {

// What an unticked kind removes: operation codes, and for "Saída - Outras" also the note CFOPs.
struct ExclusaoTipo {
    const char* legenda;
    const char* codigos;
    const char* cfopsNota;
};

const ExclusaoTipo Exclusoes[] = {
    {"Entrada - Compra para Industrialização", "101", nullptr},
    {"Entrada - Compra para Comercialização", "102", nullptr},
    {"Entrada - Transferência para Industrialização", "103", nullptr},
    {"Entrada - Transferência para Comercialização", "104", nullptr},
    {"Entrada - Recebimento para Conserto", "105", nullptr},
    {"Entrada - Retorno de Envio para Conserto", "106", nullptr},
    {"Entrada - Devolução de Venda", "107,108,111", nullptr},
    {"Entrada - Retorno de Envio para Demonstração", "109", nullptr},
    {"Entrada - Retorno de Envio em Consignação", "112", nullptr},
    {"Entrada - Recebimento para Demonstração", "113", nullptr},
    {"Entrada - Outras", "110,114,115,116,117,118,119,120,121,122,123,124,125", nullptr},
    {"Saída - Venda de Produção", nullptr, nullptr},
    {"Saída - Revenda", nullptr, nullptr},
    {"Saída - Transferência", "205,206,218", nullptr},
    {"Saída - Envio para Conserto", "207", nullptr},
    {"Saída - Devolução de Recebimento para Conserto", "216", nullptr},
    {"Saída - Envio para Reposição de Material Defeituoso", "208", nullptr},
    {"Saída - Venda para Entrega Futura", "209,210,219,221,222,223", nullptr},
    {"Saída - Simples Remessa de Venda para Entrega Futura", "211", nullptr},
    {"Saída - Devolução de Compra para Industrialização", "212", nullptr},
    {"Saída - Devolução de Compra para Comercialização", "213", nullptr},
    {"Saída - Envio para Demonstração", "214", nullptr},
    {"Saída - Envio em Consignação", "224", nullptr},
    {"Saída - Devolução de Recebimento para Demonstração", "231", nullptr},
    {"Saída - Prestação de Serviços", "240", nullptr},
    {"Saída - Outras", "232,233,234,235,236,237,238,239", "5929,6929"},
};
constexpr int QuantidadeEntradas = 11;

const QStringList TextosVendaProducao = {"5.101", "6.101", "7.101", "6.107", "5.929", "6.929"};
const QStringList TextosRevenda = {"5.102", "6.102", "7.102", "6.108"};
const QList<int> CodigosVendaProducao = {5101, 6101, 7101, 6107};
const QList<int> CodigosRevenda = {5102, 6102, 7102, 6108};

QStringList Legendas(int de, int ate) {
    QStringList l;
    for (int i = de; i < ate; ++i)
        l << QString::fromUtf8(Exclusoes[i].legenda);
    return l;
}

// A one-CFOP note left out by the unticked sale kinds.
bool ExcluiTextoCfop(const OpcoesRelNotas& o, const QString& texto) {
    return (o.Desmarcado(TipoVendaProducao) && TextosVendaProducao.contains(texto)) ||
           (o.Desmarcado(TipoRevenda) && TextosRevenda.contains(texto));
}

// A part left out by the unticked sale kinds (5929 and 6929 stay).
bool ExcluiCodigoParte(const OpcoesRelNotas& o, int codigo) {
    return (o.Desmarcado(TipoVendaProducao) && CodigosVendaProducao.contains(codigo)) ||
           (o.Desmarcado(TipoRevenda) && CodigosRevenda.contains(codigo));
}

QString V(Moeda valor) {
    return FormataValorVirgula(valor);
}

// The nine values of a row, in the columns' order.
QStringList Valores(const TotaisNotas& t) {
    return {V(t.vp),      V(t.fsd),    V(t.bc),   V(t.vicms),  V(t.vipi),
            V(t.vicmsSt), V(t.vtotal), V(t.vpis), V(t.vcofins)};
}

void Soma(TotaisNotas& total, const TotaisNotas& t) {
    total.vp += t.vp;
    total.fsd += t.fsd;
    total.bc += t.bc;
    total.vicms += t.vicms;
    total.vipi += t.vipi;
    total.vicmsSt += t.vicmsSt;
    total.vtotal += t.vtotal;
    total.vpis += t.vpis;
    total.vcofins += t.vcofins;
}

// The nine values as listing columns: products 12, F+S+D and base 10, the others 12.
QString ColunasListagem(const TotaisNotas& t) {
    return ColunaValor(t.vp, 12) + u' ' + ColunaValor(t.fsd, 10) + u' ' + ColunaValor(t.bc, 10) + u' ' +
           ColunaValor(t.vicms, 12) + u' ' + ColunaValor(t.vipi, 12) + u' ' + ColunaValor(t.vicmsSt, 12) +
           u' ' + ColunaValor(t.vtotal, 12) + u' ' + ColunaValor(t.vpis, 12) + u' ' +
           ColunaValor(t.vcofins, 12);
}

// The spreadsheet's totals row over the columns H to P, from the heading row to the row count.
void LinhaTotaisPlanilha(TPlanilha& p) {
    p.AddLinha();
    const QString h = QString::number(p.NumeroLinhaCabecario());
    const QString n = QString::number(p.NumeroLinhas());
    QStringList celulas{{}, {}, {}, {}, {}, QStringLiteral("Totais"), {}};
    QStringList tipos(7, QStringLiteral("S"));
    for (QChar c = u'H'; c <= u'P'; c = QChar(c.unicode() + 1)) {
        celulas << QStringLiteral("=SUM(") + c + h + u':' + c + n + u')';
        tipos << QStringLiteral("F");
    }
    p.AddRegistro(celulas, tipos);
}

// The parts of a note with several CFOPs.
struct Parte {
    int cfop = 0;
    TotaisNotas valores;
};

std::vector<Parte> PartesDaNota(int not_id) {
    QStringList cfop, bc, vicms, outrasIcms, vp, fs, vipi, bcIpi, outrasIpi, vpis, vcofins, vt, aliq, cc,
        despesa, bcSt, vicmsSt;
    TdmoB::acha_divisao_impostos(not_id, cfop, bc, vicms, outrasIcms, vp, fs, vipi, bcIpi, outrasIpi, vpis,
                                 vcofins, vt, aliq, cc, despesa, bcSt, vicmsSt);
    std::vector<Parte> partes;
    for (int i = 0; i < cfop.size(); ++i) {
        Parte p;
        p.cfop = cfop[i].toInt();
        p.valores = {
            MoedaDaLista(vp.value(i)),     MoedaDaLista(fs.value(i)) + MoedaDaLista(despesa.value(i)),
            MoedaDaLista(bc.value(i)),     MoedaDaLista(vicms.value(i)),
            MoedaDaLista(vipi.value(i)),   MoedaDaLista(vicmsSt.value(i)),
            MoedaDaLista(vt.value(i)),     MoedaDaLista(vpis.value(i)),
            MoedaDaLista(vcofins.value(i))};
        partes.push_back(p);
    }
    return partes;
}

// The header values of a note read by the selects below, from `primeira` (NOT_VP) on.
TotaisNotas ValoresDaNota(const TZorbQuery& q) {
    TotaisNotas t;
    t.vp = q.FieldByName(QStringLiteral("NOT_VP")).AsMoeda();
    t.fsd = q.FieldByName(QStringLiteral("NOT_FRETE")).AsMoeda() +
            q.FieldByName(QStringLiteral("NOT_SEGURO")).AsMoeda() +
            q.FieldByName(QStringLiteral("NOT_DESPESA")).AsMoeda() -
            q.FieldByName(QStringLiteral("NOT_DESCONTO")).AsMoeda() +
            q.FieldByName(QStringLiteral("NOT_VIPIDEVOL")).AsMoeda();
    t.bc = q.FieldByName(QStringLiteral("NOT_BC_ICMS")).AsMoeda();
    t.vicms = q.FieldByName(QStringLiteral("NOT_V_ICMS")).AsMoeda();
    t.vipi = q.FieldByName(QStringLiteral("NOT_VIPI")).AsMoeda();
    t.vicmsSt = q.FieldByName(QStringLiteral("NOT_V_ICMS_S")).AsMoeda();
    t.vtotal = q.FieldByName(QStringLiteral("NOT_VTOTAL")).AsMoeda();
    t.vpis = q.FieldByName(QStringLiteral("NOT_VPIS")).AsMoeda();
    t.vcofins = q.FieldByName(QStringLiteral("NOT_VCOFINS")).AsMoeda();
    return t;
}

// The CFOPs of every note of `condicao` (over NOTAS, alias a) as CFOPs_NF gives them one note at a time:
// its items' in ascending order, its header's when it has none. One read for the whole selection.
class CfopsDasNotas {
public:
    explicit CfopsDasNotas(const QString& condicao) {
        TNQuerySequencial q(QStringLiteral("select a.not_id,i.itn_cfop from notas a join itemns i on "
                                           "i.not_id=a.not_id where ") +
                            condicao);
        for (; !q.Eof(); q.Next())
            itens_[q.Fields(0).AsInteger()].insert(q.Fields(1).AsInteger());
    }
    // The note's CFOP text; `fisCfop` is its header's column.
    QString Texto(int not_id, const TCampo& fisCfop) const {
        QStringList cfops;
        if (const auto it = itens_.find(not_id); it != itens_.end())
            for (const int cfop : it->second)
                cfops << QString::number(cfop);
        if (cfops.isEmpty()) cfops << fisCfop.AsString().trimmed();
        return TdmoB::TextoCfopsNF(cfops);
    }

private:
    std::unordered_map<int, std::set<int>> itens_;
};

const QString ColunasValores = QStringLiteral(
    "a.not_vp,a.not_vipi,a.not_frete,a.not_seguro,a.not_despesa,coalesce(a.not_vipidevol,0) as not_vipidevol,"
    "coalesce(a.not_desconto,0) as "
    "not_desconto,a.not_vs,a.not_bc_icms,a.not_v_icms,a.not_v_icms_s,a.not_vtotal,"
    "a.not_vpis,a.not_vcofins");

} // namespace

bool ExcluiTextoCfopRelNotas(const OpcoesRelNotas& o, const QString& textoCfop) {
    return ExcluiTextoCfop(o, textoCfop);
}

const QStringList& TiposNotaEntrada() {
    static const QStringList l = Legendas(0, QuantidadeEntradas);
    return l;
}

const QStringList& TiposNotaSaida() {
    static const QStringList l = Legendas(QuantidadeEntradas, static_cast<int>(std::size(Exclusoes)));
    return l;
}

bool OpcoesRelNotas::Desmarcado(const QString& tipo) const {
    for (const auto& [legenda, marcado] : tipos)
        if (legenda == tipo) return !marcado;
    return false;
}

bool OpcoesRelNotas::AlgumDesmarcado() const {
    for (const auto& t : tipos)
        if (!t.second) return true;
    return false;
}

int OpcoesRelNotas::CfopFiltro() const {
    bool ok = false;
    const int n = filtroCfop.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString CondicaoRelNotas(const OpcoesRelNotas& o, QStringList& descricao) {
    if (o.AlgumDesmarcado()) {
        descricao << QStringLiteral("Tipos de Notas Selecionadas:");
        for (int i = 0; i < o.tipos.size(); ++i)
            if (o.tipos[i].second)
                descricao << QStringLiteral("   ") + QString::number(i + 1) + u'.' + o.tipos[i].first;
    } else {
        descricao << QStringLiteral("Tipos de Notas Selecionadas: Todas as Entradas e Saídas");
    }
    QString c = NotaConfirmadaSQL(QStringLiteral("a.")) +
                QStringLiteral(" and (a.not_posicao<>\"T\" or a.not_es=\"S\" or "
                               "a.not_posicao is null) and a.not_dh_c is ") +
                (o.canceladas ? QStringLiteral("not null") : QStringLiteral("null"));
    if (o.p_id != 0) c += QStringLiteral(" and ") + CampoIgualNumero(QStringLiteral("a.p_id"), o.p_id);
    c += QStringLiteral(" and ") + PeriodoSQL(QStringLiteral("a.not_dh"), o.d1, o.d2);
    if (o.entradas && !o.saidas) c += QStringLiteral(" and a.not_es=\"E\"");
    if (o.saidas && !o.entradas) c += QStringLiteral(" and a.not_es=\"S\"");
    if (!o.AlgumDesmarcado()) return c;
    for (const ExclusaoTipo& e : Exclusoes) {
        if (!o.Desmarcado(QString::fromUtf8(e.legenda))) continue;
        // A note without an operation code or CFOP is kept: "not in" alone would drop it.
        if (e.codigos)
            c += QStringLiteral(" and (a.not_ct is null or a.not_ct not in(") + QLatin1String(e.codigos) +
                 QStringLiteral("))");
        if (e.cfopsNota)
            c += QStringLiteral(" and (a.fis_cfop is null or a.fis_cfop not in(") +
                 QLatin1String(e.cfopsNota) + QStringLiteral("))");
    }
    return c;
}

QStringList CabecalhoPlanilhaNotas(const OpcoesRelNotas& o) {
    QStringList c{"Série",      "Numero",     "Data",   "CFOP",      "CNPJ",    "Pessoa",
                  "UF",         "V.Produtos", "F+S+D",  "BC. ICMS",  "V. ICMS", "V. IPI",
                  "V. ICMS ST", "Valor Tot",  "V. PIS", "V. COFINS", "C.Final", "Desdob."};
    if (o.transportadora) c << QStringLiteral("Transportadora") << QStringLiteral("FPC");
    c << QStringLiteral("Ped/Req");
    if (o.di) c << QStringLiteral("Número DI") << QStringLiteral("Data DI");
    c << QStringLiteral("Chave NFe");
    return c;
}

QStringList TiposPlanilhaNotas(const OpcoesRelNotas& o) {
    QStringList t{"I", "I", "D", "S", "S", "S", "S"};
    for (int i = 0; i < 9; ++i)
        t << QStringLiteral("C");
    t << QStringLiteral("S") << QStringLiteral("S");
    while (t.size() < CabecalhoPlanilhaNotas(o).size())
        t << QStringLiteral("S");
    return t;
}

QString CabecalhoListagemNotas(const OpcoesRelNotas& o) {
    // The DI field of the data lines gets its own caption, so the columns after it stay aligned.
    return QStringLiteral(
               "   Numero Data     CFOP  CNPJ           Pessoa                           UF   V.Produtos "
               "     F+S+D   BC. ICMS      V. ICMS       V. IPI   V. ICMS ST    Valor Tot       V. PIS "
               "   V. COFINS CF  ") +
           (o.di ? QStringLiteral("Número DI      Data DI  ") : QString(24, u' ')) +
           (o.transportadora ? QStringLiteral(" Transportadora  FPC") : QString()) +
           QStringLiteral("   Ped/Req");
}

namespace {

// The entries' transport documents of the period (a CT-e is an entry of the books as much as a note), with
// the notes' person filter: each with its CFOP's code and text and its values.
void PercorreConhecimentos(
    const OpcoesRelNotas& o,
    const std::function<void(TNQuery&, int codigo, const QString& cfop, const TotaisNotas&)>& cada) {
    if (!o.entradas || !o.conhecimentos || o.canceladas) return;
    QString condicao = PeriodoSQL(QStringLiteral("a.ctc_data"), o.d1, o.d2);
    if (o.p_id != 0) condicao += QStringLiteral(" and ") + CampoIgualNumero(QStringLiteral("a.p_id"), o.p_id);
    TNQuery q(QStringLiteral("select a.ctc_serie,a.ctc_numero,a.ctc_data,a.ctc_cfop,a.ctc_chave,a.ctc_vt,"
                             "a.ctc_bc_icms,a.ctc_v_icms,a.vl_pis,a.vl_cofins,b.p_nome,b.p_cpf_cnpj,b.p_uf "
                             "from ctc a left join cliente b on b.p_id=a.p_id where ") +
              condicao + QStringLiteral(" order by a.ctc_data,a.ctc_numero,a.ctc_id"));
    for (; !q.Eof(); q.Next()) {
        const QString texto = q.FieldByName(QStringLiteral("CTC_CFOP")).AsString().trimmed();
        const int codigo = texto.toInt();
        TotaisNotas v;
        v.vtotal = q.FieldByName(QStringLiteral("CTC_VT")).AsMoeda();
        v.bc = q.FieldByName(QStringLiteral("CTC_BC_ICMS")).AsMoeda();
        v.vicms = q.FieldByName(QStringLiteral("CTC_V_ICMS")).AsMoeda();
        v.vpis = q.FieldByName(QStringLiteral("VL_PIS")).AsMoeda();
        v.vcofins = q.FieldByName(QStringLiteral("VL_COFINS")).AsMoeda();
        cada(q, codigo, codigo > 0 ? TCfopClass::acha_texto_cfop(codigo) : texto, v);
    }
}

// The listing's CT-e lines, with the notes' CFOP filter too.
void Conhecimentos(const OpcoesRelNotas& o, QStringList& lista, TPlanilha* planilha, TotaisNotas& totais) {
    const int filtro = o.CfopFiltro();
    PercorreConhecimentos(o, [&](TNQuery& q, int codigo, const QString& cfop, const TotaisNotas& v) {
        if (filtro != 0 && codigo != filtro) return;
        const auto texto = [&q](const char* c) {
            return q.FieldByName(QLatin1String(c)).AsString().trimmed();
        };
        Soma(totais, v);
        const QDate data = q.FieldByName(QStringLiteral("CTC_DATA")).AsDateTime().date();
        const QString numero = texto("CTC_NUMERO"), cnpj = texto("P_CPF_CNPJ"), nome = texto("P_NOME");
        if (planilha) {
            QStringList l{texto("CTC_SERIE"), numero, FormataData(data), cfop, cnpj, nome, texto("P_UF")};
            l << Valores(v) << QStringLiteral("Nao") << QStringLiteral("CT-e");
            if (o.transportadora) l << QString() << QString();
            l << QString();
            if (o.di) l << QString() << QString();
            l << texto("CTC_CHAVE");
            planilha->AddRegistro(l);
            return;
        }
        lista << AlinhaDireita(numero, 9) + u' ' + FormataDataCurta(data) + u' ' +
                     PreencheDireita(cfop, 5, u' ') + u' ' + PreencheDireita(cnpj, 14, u' ') + u' ' +
                     DescricaoColuna(nome, 32, u'.') + u' ' + PreencheDireita(texto("P_UF"), 2, u' ') + u' ' +
                     ColunasListagem(v) + QStringLiteral(" Nao ") + QString(24, u' ') + u' ' +
                     (o.transportadora ? QString(20, u' ') : QString()) + QStringLiteral(" CT-e");
    });
}

} // namespace

void MontaRelatorioNotas(const OpcoesRelNotas& o, QStringList& lista, TPlanilha* planilha,
                         TotaisNotas& totais) {
    totais = TotaisNotas();
    if (!o.TemPeriodo()) return;
    QStringList descricao;
    const QString condicao = CondicaoRelNotas(o, descricao);
    TNQuery q(
        QStringLiteral("select a.not_id,a.not_dh,a.not_serie,a.not_num,a.p_id,b.dest_xnome,b.dest_cnpj_cpf,"
                       "a.not_uf,") +
        ColunasValores +
        QStringLiteral(
            ",a.not_nome_t,a.not_fpc_t,a.not_pedido,a.not_di,a.not_data_di,a.not_chave_nfe,"
            "a.fis_cfop,c.cli_distribuidor from notas a left join notas_dest b on a.not_id=b.not_id "
            "left join cliente c on c.p_id=a.p_id where ") +
        condicao + QStringLiteral(" order by a.not_es,a.not_dh"));
    const CfopsDasNotas cfops(condicao);
    const int filtro = o.CfopFiltro();
    for (; !q.Eof(); q.Next()) {
        const int not_id = q.FieldByName(QStringLiteral("NOT_ID")).AsInteger();
        const QString nomeT = q.FieldByName(QStringLiteral("NOT_NOME_T")).AsString();
        const QString fpcT = q.FieldByName(QStringLiteral("NOT_FPC_T")).AsString();
        const QString textoT =
            o.transportadora ? QStringLiteral(" ") + DescricaoColuna(nomeT.trimmed(), 15, u'.') + u' ' + fpcT
                             : QString();
        const TCampo p_id = q.FieldByName(QStringLiteral("P_ID"));
        const QString distribuidor =
            p_id.IsNull() ? QStringLiteral("N")
                          : q.FieldByName(QStringLiteral("CLI_DISTRIBUIDOR")).AsString().trimmed();
        const QString consumidor =
            distribuidor == QLatin1String("N") ? QStringLiteral("Sim") : QStringLiteral("Nao");
        const QString textoCfop = cfops.Texto(not_id, q.FieldByName(QStringLiteral("FIS_CFOP")));
        const QString di = q.FieldByName(QStringLiteral("NOT_DI")).AsString().trimmed();
        const TCampo campoDataDi = q.FieldByName(QStringLiteral("NOT_DATA_DI"));
        const QString dataDi = campoDataDi.IsNull() ? QString() : FormataData(campoDataDi.AsDate());
        const QString textoDi = o.di && textoCfop.startsWith(u'3')
                                    ? PreencheDireita(di, 13, u' ') + u' ' + PreencheDireita(dataDi, 10, u' ')
                                    : QString(24, u' ');
        const QDateTime dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
        const QString num = QString::number(q.FieldByName(QStringLiteral("NOT_NUM")).AsLargeInt());
        const QString serie = q.FieldByName(QStringLiteral("NOT_SERIE")).AsString();
        const QString cnpj = q.FieldByName(QStringLiteral("DEST_CNPJ_CPF")).AsString();
        const QString nome = q.FieldByName(QStringLiteral("DEST_XNOME")).AsString();
        const QString uf = q.FieldByName(QStringLiteral("NOT_UF")).AsString();
        const QString pedido = q.FieldByName(QStringLiteral("NOT_PEDIDO")).AsString();
        const Moeda vs = q.FieldByName(QStringLiteral("NOT_VS")).AsMoeda();

        // One row; `letra` empty for a whole note.
        auto escreve = [&](const QString& cfop, const TotaisNotas& v, const QString& letra) {
            if (planilha) {
                QStringList l{
                    serie, num, FormataData(dh.date()), cfop, letra.isEmpty() ? cnpj : FormataCPFCNPJ(cnpj),
                    nome,  uf};
                l << Valores(v) << consumidor << letra;
                if (o.transportadora) l << nomeT << fpcT;
                l << pedido;
                if (o.di) l << di << dataDi;
                l << q.FieldByName(QStringLiteral("NOT_CHAVE_NFE")).AsString();
                lista.clear();
                lista << l;
                planilha->AddRegistro(lista);
                return;
            }
            lista << AlinhaDireita(num, 9) + u' ' + FormataDataCurta(dh.date()) + u' ' +
                         PreencheDireita(cfop, 5, u' ') + u' ' + PreencheDireita(cnpj.trimmed(), 14, u' ') +
                         u' ' + DescricaoColuna(nome.trimmed(), 32, u'.') + u' ' + uf + u' ' +
                         ColunasListagem(v) + u' ' + consumidor + u' ' + textoDi + u' ' + textoT +
                         (letra.isEmpty() ? QStringLiteral("   ") : u' ' + letra + u' ') +
                         AlinhaDireita(pedido, 7) + (letra.isEmpty() ? QString() : QStringLiteral(" "));
        };

        if (textoCfop.size() < 6) {
            if (ExcluiTextoCfop(o, textoCfop)) continue;
            if (filtro != 0 && SoNumeros(textoCfop).toInt() != filtro) continue;
            const TotaisNotas v = ValoresDaNota(q);
            escreve(textoCfop, v, {});
            Soma(totais, v);
            continue;
        }
        const std::vector<Parte> partes = PartesDaNota(not_id);
        for (size_t i = 0; i < partes.size(); ++i) {
            const Parte& p = partes[i];
            if (ExcluiCodigoParte(o, p.cfop)) continue;
            const QString cfop = TCfopClass::acha_texto_cfop(p.cfop);
            if (filtro != 0 && SoNumeros(cfop).toInt() != filtro) continue;
            TotaisNotas v = p.valores;
            // The row shows the services value with the part's total; the totals keep the part's own.
            v.vtotal += vs;
            escreve(cfop, v, QString(QChar(u'A' + static_cast<int>(i))));
            Soma(totais, p.valores);
        }
    }
    Conhecimentos(o, lista, planilha, totais);
    if (planilha) {
        LinhaTotaisPlanilha(*planilha);
        return;
    }
    lista << QString() << QString(69, u' ') + QStringLiteral("Totais ") + ColunasListagem(totais);
}

bool MontaListaNotasResumoCfop(const OpcoesRelNotas& o, QStringList& lista, TPlanilha* planilha,
                               TotaisNotas& totais) {
    totais = TotaisNotas();
    if (o.automatico) return false;
    if (!PerguntaSN(QStringLiteral("Deseja inserir o resumo por CFOP?"), FocoNao)) return false;
    if (!o.TemPeriodo()) return false;
    QStringList descricao;
    const QString condicao = CondicaoRelNotas(o, descricao);
    TNQuery q(QStringLiteral("select a.not_id,a.not_dh,a.not_num,a.fis_cfop,a.not_uf,") + ColunasValores +
              QStringLiteral(" from notas a where ") + condicao + QStringLiteral(" order by a.not_dh"));
    const CfopsDasNotas cfops(condicao);
    // Sorted by the CFOP text, as the output wants it.
    std::map<QString, TotaisNotas> somas;
    for (; !q.Eof(); q.Next()) {
        const int not_id = q.FieldByName(QStringLiteral("NOT_ID")).AsInteger();
        const QString textoCfop = cfops.Texto(not_id, q.FieldByName(QStringLiteral("FIS_CFOP")));
        if (textoCfop.size() < 6) {
            if (ExcluiTextoCfop(o, textoCfop)) continue;
            Soma(somas[textoCfop], ValoresDaNota(q));
            continue;
        }
        for (const Parte& p : PartesDaNota(not_id)) {
            if (ExcluiCodigoParte(o, p.cfop)) continue;
            Soma(somas[TCfopClass::acha_texto_cfop(p.cfop)], p.valores);
        }
    }
    // the CT-e listed among the entries are summed by their CFOP too
    PercorreConhecimentos(
        o, [&somas](TNQuery&, int, const QString& cfop, const TotaisNotas& v) { Soma(somas[cfop], v); });
    if (planilha) {
        planilha->AddLinha();
        planilha->Cabecario({{},
                             {},
                             {},
                             {},
                             {},
                             QStringLiteral("Totais por CFOP"),
                             {},
                             QStringLiteral("Produtos"),
                             QStringLiteral("F+S+D"),
                             QStringLiteral("BC. ICMS"),
                             QStringLiteral("V. ICMS"),
                             QStringLiteral("V. IPI"),
                             QStringLiteral("V. ICMS ST"),
                             QStringLiteral("Valor Tot"),
                             QStringLiteral("Val. Pis"),
                             QStringLiteral("Val. Cofins")});
        QStringList tipos(7, QStringLiteral("S"));
        for (int i = 0; i < 9; ++i)
            tipos << QStringLiteral("C");
        for (const auto& [chave, v] : somas)
            planilha->AddRegistro(QStringList{{}, {}, {}, {}, {}, chave, {}} + Valores(v), tipos);
        LinhaTotaisPlanilha(*planilha);
        return true;
    }
    lista << QStringLiteral("Totais por CFOP") + QString(65, u' ') +
                 QStringLiteral(
                     "Produtos      F+S+D   BC. ICMS      V. ICMS       V. IPI   V. ICMS ST    Valor Tot "
                     "    Val. Pis  Val. Cofins");
    for (const auto& [chave, v] : somas) {
        lista << chave + QString(71, u' ') + ColunasListagem(v);
        Soma(totais, v);
    }
    return true;
}

QString LinhaTotalResumoCfop(const TotaisNotas& t) {
    return QString(59, u' ') + QStringLiteral("Total..........  ") + ColunasListagem(t);
}

void PeriodoAutomaticoNotas(int modo, const QDateTime& servidor, QDate& d1, QDate& d2) {
    const QDate mes = SomaMeses(-modo, servidor.date());
    d1 = PrimeiroDiaMes(mes);
    d2 = UltimoDiaMes(mes);
}

QString ArquivoAutomaticoNotas(const QString& cnpj, QDate d1) {
    return QStringLiteral("c:\\tempzorb\\Arquivos_Automaticos\\Relatorio_Doc_Fiscal_") +
           NormalizaCPFCNPJ(cnpj) + u'_' + QString::number(d1.year()) + u'_' +
           d1.toString(QStringLiteral("MM"));
}

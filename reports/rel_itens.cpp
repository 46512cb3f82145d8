#include "reports/rel_itens.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/documentos.h"
#include "core/ncmestados.h"
#include "core/numerosdatas.h"
#include "core/planilha.h"
#include "core/preco_unitario.h"
#include "core/tab_notas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "notes/notas_estados.h"
#include "notes/notas_itens_totais.h"
#include "shell/instalacao.h"
#include "stock/custos.h"
#include "stock/quantidades.h"
#include "taxbooks/aliquotas_documentos.h"
#include "taxbooks/efd_contribuicoes_c100.h"
#include "taxrules/aliquota_documento.h"
#include "taxrules/aliquotas_contribuicoes.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/cfop.h"
#include "taxrules/consumidor_final.h"
#include "taxrules/tributacao_estados.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <optional>

namespace {

QString F(const char* campo) {
    return QString::fromLatin1(campo);
}

// A stored CFOP with the point after its first digit ("5.102").
QString CfopComPonto(int cfop) {
    QString s = QString::number(cfop);
    if (s.size() > 1) s.insert(1, u'.');
    return s;
}

// The value kept whole in the spreadsheet cell; the column's type shows two decimals.
QString C(Moeda v) {
    return FormataValor4Virgula(v);
}

QString Milhar(Moeda v) {
    return FormataValorMilhar(v);
}

QString Direita(const QString& texto, int largura) {
    return AlinhaDireita(texto, largura);
}

QString Esquerda(const QString& texto, int largura) {
    return PreencheDireita(texto, largura, u' ');
}

Moeda Porcento(Moeda valor, Moeda taxa) {
    return valor * taxa / Moeda(100);
}

// A rate as the document has it, with at least `casas` decimals: 20,5 and 3,25, 18 and 4,0.
QString TextoAliquota(Moeda aliquota, int casas) {
    QString texto = FormataMoedaCurta(aliquota);
    const qsizetype virgula = texto.indexOf(u',');
    const qsizetype decimais = virgula < 0 ? 0 : texto.size() - virgula - 1;
    if (casas > decimais)
        texto += (virgula < 0 ? QStringLiteral(",") : QString()) + QString(casas - decimais, u'0');
    return texto;
}

// The imported goods' interstate rate on the day when the CST's origin is theirs.
std::optional<Moeda> InterestadualImportado(const QString& cst, const QDateTime& dh) {
    return AliqIcmsInterestadualImportado(cst.isEmpty() ? QChar() : cst.at(0), dh.date());
}

// The billing CFOPs of "Só Faturamento".
QSet<int> CfopsFaturamento(bool remessaFutura) {
    QSet<int> s;
    const QStringList l =
        TCfopClass::Cfops_So_Faturamento(true, true, false, true, true, false, remessaFutura)
            .split(u',', Qt::SkipEmptyParts);
    for (const QString& c : l)
        s.insert(c.trimmed().toInt());
    return s;
}

const QString Selecao = QStringLiteral(
    "select a.not_id,b.itn_id,a.not_serie,a.not_num,a.not_es,a.not_dh,a.fis_cfop,b.itn_cfop,f.dest_xnome,"
    "f.dest_cnpj_cpf,a.cf_ie,b.mat_id,b.mat_descricao,c.mat_ncm,b.itn_quant,b.itn_prcom,b.itn_prven,"
    "b.mat_ipi,b.itn_vipi,b.cst_id,c.mat_origem,b.itn_icms,"
    "(a.not_frete+a.not_seguro-a.not_desconto+a.not_vipidevol) as fs,b.itn_despesa,a.not_despesa,a.not_vp,"
    "a.not_uf,a.not_pedido,b.itn_bc_icms,b.itn_vicms,a.not_bc_icms,a.not_v_icms,b.itn_bc_st,b.itn_vicms_st,"
    "b.pis_cst,b.pis_bc,b.pis_valor,b.cof_valor,b.pis_aliq,b.cof_aliq,b.itn_ipc_quant,"
    "b.itn_ipc_quant_simulado,a.not_di,a.not_data_di,a.not_vipi,a.not_bc_icms_s,a.not_v_icms_s,"
    "a.not_vtotal,a.not_vpis,a.not_vcofins,c.mat_ppb,c.mat_beneficio,b.itn_idx,a.not_chave_nfe,"
    "a.not_modelo,a.not_uso_dest,a.not_dh_emi "
    "from notas a left join notas_dest f on f.not_id=a.not_id left join itemns b on b.not_id=a.not_id "
    "left join materiais c on c.mat_id=b.mat_id where ");

LinhaRelItens LeLinha(const TZorbQuery& q) {
    auto m = [&](const char* c) { return q.FieldByName(F(c)).AsMoeda(); };
    auto s = [&](const char* c) { return q.FieldByName(F(c)).AsString(); };
    LinhaRelItens l;
    l.not_id = q.FieldByName(F("NOT_ID")).AsInteger();
    l.itn_id = q.FieldByName(F("ITN_ID")).AsInteger();
    l.itn_idx = q.FieldByName(F("ITN_IDX")).AsInteger();
    l.itn_cfop = q.FieldByName(F("ITN_CFOP")).AsInteger();
    l.serie = s("NOT_SERIE");
    l.num = QString::number(q.FieldByName(F("NOT_NUM")).AsLargeInt());
    l.es = s("NOT_ES");
    l.uf = s("NOT_UF");
    l.cfIe = s("CF_IE").trimmed();
    l.modelo = ModeloNota(s("NOT_MODELO"));
    l.usoDest = s("NOT_USO_DEST");
    l.nome = s("DEST_XNOME");
    l.cnpj = s("DEST_CNPJ_CPF");
    l.pedido = s("NOT_PEDIDO");
    l.di = s("NOT_DI");
    l.chave = s("NOT_CHAVE_NFE");
    l.ppb = s("MAT_PPB");
    l.beneficio = s("MAT_BENEFICIO");
    l.dh = q.FieldByName(F("NOT_DH")).AsDateTime();
    const TCampo dataDi = q.FieldByName(F("NOT_DATA_DI"));
    if (!dataDi.IsNull()) l.dataDi = dataDi.AsDateTime();
    const Moeda fs = q.FieldByName(F("FS")).IsNull() ? Moeda(0) : m("FS");
    const Moeda vp = m("NOT_VP");
    l.semItem = s("MAT_ID").trimmed().isEmpty();
    if (l.semItem) {
        const int fis = q.FieldByName(F("FIS_CFOP")).AsInteger();
        l.cfop = CfopComPonto(fis);
        l.produto = l.descricao = QStringLiteral("SEM_ITEM");
        l.ncm = QStringLiteral("00000000");
        l.quant = 1;
        l.preco = l.valor = vp;
        l.bcIcms = m("NOT_BC_ICMS");
        l.icms = m("NOT_V_ICMS");
        l.aliqIcms = AliquotaDosValores(l.bcIcms, l.icms);
        l.cst = l.icms > Moeda(0) && l.bcIcms > Moeda(0) ? QStringLiteral("000") : QStringLiteral("050");
        l.ipi = m("NOT_VIPI");
        l.aliqIpi = AliquotaDosValores(vp, l.ipi);
        l.bcSt = m("NOT_BC_ICMS_S");
        l.st = m("NOT_V_ICMS_S");
        l.fsd = fs + m("NOT_DESPESA");
        l.total = m("NOT_VTOTAL");
        l.pis = m("NOT_VPIS");
        l.cofins = m("NOT_VCOFINS");
        // CST, base and rates as the note's one line of the EFD-Contribuições file states them.
        NotaSemItensContribuicoes nota;
        nota.cfop = QString::number(fis);
        nota.es = l.es.trimmed();
        nota.uf = l.uf.trimmed();
        const TCampo emi = q.FieldByName(F("NOT_DH_EMI"));
        nota.dtDoc = DataDocumentoContribuicoes(nota.es, l.dh, emi.IsNull() ? QDateTime() : emi.AsDateTime(),
                                                emi.IsNull());
        nota.vtotal = l.total.ParaDouble();
        nota.vIcms = l.icms.ParaDouble();
        nota.vSt = l.st.ParaDouble();
        nota.vipi = l.ipi.ParaDouble();
        nota.vpis = l.pis.ParaDouble();
        nota.vcofins = l.cofins.ParaDouble();
        // the regime of the note's own year
        nota.cumulativo = EmpresaCumulativaContribuicoes(l.dh.date());
        const ContribuicaoSemItem pis = PisNotaSemItens(nota), cofins = CofinsNotaSemItens(nota);
        l.cstPC = pis.cst;
        l.basePC = pis.base;
        l.aliqPis = pis.aliquota;
        l.aliqCofins = cofins.aliquota;
        l.origem = QStringLiteral("NAC ");
        return l;
    }
    l.cfop = CfopComPonto(l.itn_cfop);
    l.produto = s("MAT_ID");
    l.descricao = s("MAT_DESCRICAO");
    l.ncm = s("MAT_NCM");
    l.quant = m("ITN_QUANT");
    l.custo = m("ITN_PRCOM");
    l.preco = m("ITN_PRVEN");
    l.bcIcms = m("ITN_BC_ICMS");
    l.icms = m("ITN_VICMS");
    l.aliqIcms = m("ITN_ICMS");
    l.cst = s("CST_ID");
    l.ipi = m("ITN_VIPI");
    l.aliqIpi = m("MAT_IPI");
    l.bcSt = m("ITN_BC_ST");
    l.st = m("ITN_VICMS_ST");
    // The price with its ten decimals: 5.000 × 0,0123456 is 61,73, never the 61,50 of l.preco's four.
    l.valor = ValorDoItem(l.quant, q.FieldByName(F("ITN_PRVEN")).AsFloat());
    const Moeda valor = l.valor;
    l.fsd = m("ITN_DESPESA");
    // The note's freight, insurance and discount shared by the item's part of the products value.
    if (fs != Moeda(0) && vp > Moeda(0)) l.fsd += fs * valor / vp;
    l.total = Arredonda(valor + l.ipi + l.fsd);
    l.cstPC = s("PIS_CST");
    l.basePC = m("PIS_BC");
    l.aliqPis = m("PIS_ALIQ");
    l.aliqCofins = m("COF_ALIQ");
    l.pis = m("PIS_VALOR");
    l.cofins = m("COF_VALOR");
    const QString origem = s("MAT_ORIGEM").trimmed();
    l.origem = (origem == u"0" || origem == u"4")   ? QStringLiteral("NAC ")
               : (origem == u"1" || origem == u"6") ? QStringLiteral("IMP ")
                                                    : QStringLiteral("NACZ");
    const TCampo ipc = q.FieldByName(F("ITN_IPC_QUANT"));
    const TCampo ipcSimulado = q.FieldByName(F("ITN_IPC_QUANT_SIMULADO"));
    l.ipcNulo = ipc.IsNull();
    l.ipcSimuladoNulo = ipcSimulado.IsNull();
    // Quantities that keep their fractions, as the item's own.
    if (!l.ipcNulo) l.ipc = ipc.AsMoeda();
    if (!l.ipcSimuladoNulo) l.ipcSimulado = ipcSimulado.AsMoeda();
    return l;
}

// The first column of the first row; nothing without a row or with a null.
std::optional<Moeda> ValorUnico(const QString& select) {
    TNQuery q(select);
    if (q.Eof() || q.Fields(0).IsNull()) return std::nullopt;
    return q.Fields(0).AsMoeda();
}

bool ExcluiVenda(const OpcoesRelNotas& o, const QString& cfop) {
    return ExcluiTextoCfopRelNotas(o, cfop);
}

QString LinhaListagem(const OpcoesRelItens& o, const LinhaRelItens& l, const QString& etiquetas) {
    QString s = Direita(l.num, 9) + u' ' + FormataDataCurta(l.dh.date()) + u' ' + Esquerda(l.cfop, 5) + u' ' +
                Esquerda(l.cnpj, 14) + u' ' + Esquerda(l.uf, 2) + u' ' + DescricaoColuna(l.nome, 17) +
                QStringLiteral("   ") + Esquerda(l.produto.trimmed(), 20) + u' ' +
                DescricaoColuna(l.descricao.trimmed(), 30) + u' ' + Esquerda(SoNumeros(l.ncm), 8) + u' ' +
                Direita(QuantidadeTexto(l.quant), 6) + u' ';
    if (o.custo) s += Direita(Milhar(l.custo), 10) + u' ';
    s += Direita(Milhar(l.preco), 10) + u' ' + Direita(TextoAliquota(l.aliqIcms, 0), 4) + u' ' +
         Direita(TextoAliquota(l.aliqIpi, 1), 5) + u' ' + Direita(l.cst, 3) + u' ' + Esquerda(l.origem, 4);
    for (Moeda v : {l.bcIcms, l.icms, l.ipi, l.bcSt, l.st, Arredonda(l.fsd)})
        s += u' ' + Direita(Milhar(v), 10);
    s += u' ' + Direita(Milhar(l.total), 12) + u' ' + Direita(l.cstPC, 7) + u' ' +
         Direita(Milhar(l.basePC), 12) + u' ' + Direita(Milhar(l.aliqPis), 8) + u' ' +
         Direita(Milhar(l.pis), 10) + u' ' + Direita(Milhar(l.aliqCofins), 11) + u' ' +
         Direita(Milhar(l.cofins), 10) + u' ' + QStringLiteral("      ") + Direita(l.pedido, 7) + u' ' +
         etiquetas;
    return s;
}

// The ten last-purchase cells of an exit row.
QStringList UltimaEntrada(const LinhaRelItens& l) {
    if (l.itn_cfop <= 5000) return QStringList(10, QString());
    TdmoB::DadosUltimaCompra c;
    if (TdmoB::busca_ultima_compra(l.produto, l.dh, c) == 0) c = TdmoB::DadosUltimaCompra();
    return {QString::number(c.not_numE),
            c.not_numE != 0 && c.not_dhE.isValid() ? FormataData(c.not_dhE.date()) : QString(),
            c.itn_cfopE != 0 ? QString::number(c.itn_cfopE) : QString(),
            c.p_nomeE,
            C(c.itn_prvenE),
            C(Arredonda(c.fsdE)),
            C(c.AliqICMS),
            C(c.ValICMS),
            C(c.Icms_ST_UniE),
            C(c.ValIPI)};
}

// `semTipi` gathers the items left without presumed IPI because their NCM has no TIPI row;
// `colunaSemMva` gets the column of the words "NCM sem MVA" when Sergipe has no margin for the NCM.
QStringList CelulasPlanilha(const OpcoesRelItens& o, const LinhaRelItens& l, const QString& etiquetas,
                            QStringList& semTipi, int& colunaSemMva) {
    QStringList c{QString::number(l.not_id),
                  l.semItem ? QString() : QString::number(l.itn_id),
                  FormataCPFCNPJ(CNPJEmpresa),
                  l.serie,
                  l.num,
                  FormataData(l.dh.date()),
                  l.cfop,
                  FormataCPFCNPJ(l.cnpj),
                  l.uf,
                  l.nome,
                  l.produto,
                  l.descricao,
                  l.ncm,
                  C(l.quant)};
    if (o.custo) c << C(l.custo);
    c << C(l.preco) << C(l.aliqIcms) << C(l.aliqIpi) << l.cst << l.origem << C(l.bcIcms) << C(l.icms)
      << C(l.ipi) << C(l.bcSt) << C(l.st) << C(Arredonda(l.fsd)) << C(l.total) << l.cstPC << C(l.basePC)
      << C(l.aliqPis) << C(l.pis) << C(l.aliqCofins) << C(l.cofins);
    if (o.recPC) {
        const RecalculoPC r = RecalculaPisCofins(l);
        c << C(r.icmsVirtual) << C(r.base) << C(r.pis) << C(r.cofins) << C(l.pis - r.pis)
          << C(l.cofins - r.cofins) << r.isencao;
    } else {
        c << l.pedido << etiquetas;
    }
    c << l.ppb << l.beneficio;
    if (o.notas.di) c << l.di << (l.dataDi.isValid() ? FormataData(l.dataDi.date()) : QString());
    c << (l.semItem ? QString() : QString::number(l.itn_idx)) << l.chave;
    if (o.recST) {
        const RecalculoST r = RecalculaSTSergipe(l);
        if (r.semMva) {
            colunaSemMva = int(c.size());
            c << QStringLiteral("NCM sem MVA") << QString() << QString() << QString();
        } else {
            c << C(r.mva) << C(r.base) << C(Arredonda(r.st)) << C(Arredonda(r.st - l.st));
        }
    }
    if (o.notas.entradas && FilialIpiPresumido() && !o.recPC) {
        const IpiPresumido p = CalculaIpiPresumido(l);
        c << C(p.percentual) << C(p.aliquota) << C(p.valor);
        if (p.semTipi)
            semTipi << QStringLiteral("Nota ") + l.num + QStringLiteral(", ítem ") +
                           QString::number(l.itn_idx) + QStringLiteral(", produto ") + l.produto +
                           QStringLiteral(", NCM ") + l.ncm;
    }
    if (o.notas.saidas && o.ultimaEntrada) c << UltimaEntrada(l);
    return c;
}

} // namespace

bool FilialIpiPresumido() {
    return InterruptorEmpresa(QStringLiteral("IpiPresumido"), CNPJEmpresa);
}

bool FilialRecalculoSTItens() {
    return InterruptorEmpresa(QStringLiteral("RecalculoST"), CNPJEmpresa);
}

std::function<void(const OpcoesRelItens&, TPlanilha&)>& BlocosPlanilhaItens() {
    static std::function<void(const OpcoesRelItens&, TPlanilha&)> blocos;
    return blocos;
}

RecalculoPC RecalculaPisCofins(const LinhaRelItens& l) {
    RecalculoPC r;
    r.isencao = QStringLiteral("N");
    if (l.basePC <= Moeda(0)) {
        r.base = 0;
    } else if (!l.ipcNulo || !l.ipcSimuladoNulo) {
        // The exemption rule was applied to the item: its base already leaves the ICMS out.
        r.base = l.basePC;
        r.isencao = QStringLiteral("S - ") + (l.ipcNulo ? QString() : FormataMoedaCurta(l.ipc)) +
                    QStringLiteral(" - ") +
                    (l.ipcSimuladoNulo ? QString() : FormataMoedaCurta(l.ipcSimulado));
    } else {
        r.isencao = QStringLiteral("N - ") + QStringLiteral(" - ");
        if (l.cfop == u"5.922" || l.cfop == u"6.922") {
            // Billing for future delivery carries no ICMS of its own: the one of the remittance counts.
            Moeda fcp, baseDifal;
            // Inside the state, its internal rate of the note's date.
            const Moeda aliq =
                l.uf != UFEmpresa ? InterestadualImportado(l.cst, l.dh)
                                        .value_or(TdmoB::AliqIcmsInterestadual(UFEmpresa, l.uf, l.dh))
                                  : TdmoB::AliqIcmsInterna(UFEmpresa, false, QString(), fcp, l.dh, baseDifal);
            const QString campo =
                l.cfop == u"5.922" ? QStringLiteral("mat_bc_int") : QStringLiteral("mat_bc_fora");
            // A row without a product (note without items) has no factor: nothing virtual.
            const Moeda fator =
                ValorUnico(QStringLiteral("select ") + campo +
                           QStringLiteral(" from materiais where mat_id=") + TextoSQL(l.produto))
                    .value_or(Moeda(0));
            r.icmsVirtual = Porcento(l.valor * fator, aliq);
            // The IPI enters the ICMS base when the buyer is its final consumer (CF art. 155 §2º XI).
            if (ConsumidorFinal(l.modelo, l.cfIe, l.usoDest, l.itn_cfop))
                r.icmsVirtual = r.icmsVirtual * (Moeda(1) + l.aliqIpi / Moeda(100));
        }
        r.base = Arredonda(l.fsd) + l.valor - l.icms - r.icmsVirtual;
    }
    r.pis = Porcento(r.base, l.aliqPis);
    r.cofins = Porcento(r.base, l.aliqCofins);
    return r;
}

RecalculoST RecalculaSTSergipe(const LinhaRelItens& l) {
    RecalculoST r;
    const QChar situacao = l.cst.size() > 1 ? l.cst.at(1) : QChar();
    if (situacao != u'0' && situacao != u'1') return r;
    if (l.semItem || l.itn_cfop <= 5000) return r;
    if (UFEmpresa != u"BA" || l.uf != u"SE") return r;
    if (SemInscricaoEstadual(l.cfIe)) return r;
    if (!FilialRecalculoSTItens()) return r;
    if (!NcmSubstituicaoSE(l.ncm)) return r;
    const Moeda aliqOperacao =
        InterestadualImportado(l.cst, l.dh).value_or(AliqIcmsInterestadualGeral(l.dh.date()));
    Moeda aliqInterna;
    const Moeda mva = TdmoB::MVA_Sergipe_novo(l.ncm, aliqOperacao, aliqInterna, l.dh);
    // -1 is "no margin row", not a margin.
    if (mva < Moeda()) {
        r.semMva = true;
        return r;
    }
    r.mva = mva;
    // The note's own base: the item's operation with its share of the note's freight, insurance and discount
    // as the note splits them. A row of an item its note no longer holds keeps its own total.
    const std::map<int, OperacaoItem> itens = OperacoesItens(l.not_id);
    const auto item = itens.find(l.itn_id);
    const Moeda operacao = item != itens.end() ? item->second.Valor() : l.total - l.ipi;
    r.base = BaseStMargem(operacao, l.ipi, r.mva, Moeda());
    // The whole own ICMS of the operation is deducted (LC 87/1996 art. 8º §5º).
    r.st = IcmsStRetido(r.base, aliqInterna, Porcento(l.bcIcms, aliqOperacao));
    return r;
}

IpiPresumido CalculaIpiPresumido(const LinhaRelItens& l) {
    IpiPresumido p;
    if ((l.cfop != u"1.101" && l.cfop != u"2.101") || l.ipi != Moeda(0)) return p;
    const std::optional<Moeda> aliquota =
        ValorUnico(QStringLiteral("select ipi from ta_tipi where ncm=") + TextoSQL(SoNumeros(l.ncm)));
    // Without a rate there is nothing to presume.
    if (!aliquota) {
        p.semTipi = true;
        return p;
    }
    p.percentual = l.uf == u"AM" ? Moeda(100) : Moeda(50);
    p.aliquota = *aliquota;
    p.valor = Arredonda(Porcento(Porcento(l.valor, p.aliquota), p.percentual));
    return p;
}

QStringList CabecalhoPlanilhaItens(const OpcoesRelItens& o) {
    QStringList c{"Id Nota", "Id Ítem", "CNPJ Unidade", "Série",   "Nota",      "Data", "CFOP",
                  "CNPJ",    "UF",      "Pessoa",       "Produto", "Descrição", "NCM",  "Quant"};
    if (o.custo) c << QStringLiteral("Pr.Custo");
    c << QStringList{"Valor",    "ICM%",       "IPI%",      "CST",       "Origem",      "BC ICMS",
                     "VAL ICMS", "VAL IPI",    "V.BASE ST", "V.ICMS ST", "F+S+D",       "TOTAL",
                     "CST P/C",  "BC PIS/COF", "Aliq.PIS",  "V. PIS",    "Aliq.COFINS", "V. COFINS"};
    if (o.recPC)
        c << QStringList{"V. ICMS Virtual",     "BC PIS/COF Recálculo", "V. PIS Recálculo",
                         "V. COFINS Recálculo", "V. PIS Diferença",     "V. COFINS Diferença",
                         "Isenção PIS/COF"};
    else
        c << QStringLiteral("Pedido/Req") << QStringLiteral("Etiqueta");
    c << QStringLiteral("PPB") << QStringLiteral("Benefício IOS");
    if (o.notas.di) c << QStringLiteral("Número DI") << QStringLiteral("Data DI");
    c << QStringLiteral("Num. Item") << QStringLiteral("Chave NFe");
    if (o.recST) c << QStringList{"MVA", "Recalculo BC ST", "Recalculo ST", "Diferença ST"};
    if (o.notas.entradas && FilialIpiPresumido() && !o.recPC)
        c << QStringList{"Percentual IPI Presumido", "Aliquota IPI Presumido", "Valor IPI Presumido"};
    if (o.notas.saidas && o.ultimaEntrada)
        c << QStringList{
            "Nota ENTRADA",       "Data ENTRADA",          "CFOP ENTRADA",      "Fornecedor ENTRADA",
            "Valor UNIT ENTRADA", "FRETE UNIT ENTRADA",    "ALIQ ICMS ENTRADA", "VALOR ICMS UNIT ENTRADA",
            "ST UNIT ENTRADA ",   "VALOR IPI UNIT ENTRADA"};
    return c;
}

QStringList TiposPlanilhaItens(const OpcoesRelItens& o) {
    QStringList t{"I", "I", "S", "I", "I", "D", "S", "S", "S", "S", "S", "S", "S", "Q"};
    if (o.custo) t << QStringLiteral("C");
    t << QStringList{"C", "C", "C", "S", "S", "C", "C", "C", "C",
                     "C", "C", "C", "S", "C", "C", "C", "C", "C"};
    if (o.recPC)
        t << QStringList{"C", "C", "C", "C", "C", "C", "S"};
    else
        t << QStringLiteral("S") << QStringLiteral("S");
    t << QStringLiteral("S") << QStringLiteral("S");
    if (o.notas.di) t << QStringLiteral("S") << QStringLiteral("S");
    t << QStringLiteral("I") << QStringLiteral("S");
    if (o.recST) t << QStringList(4, QStringLiteral("C"));
    if (o.notas.entradas && FilialIpiPresumido() && !o.recPC) t << QStringList(3, QStringLiteral("C"));
    if (o.notas.saidas && o.ultimaEntrada)
        t << QStringList{"I", "D", "S", "S"} << QStringList(6, QStringLiteral("C"));
    return t;
}

QString CabecalhoListagemItens(const OpcoesRelItens& o) {
    return QStringLiteral(
               "     Nota Data     CFOP  CNPJ           UF Pessoa              Produto              ") +
           QString(30, u' ') + QStringLiteral(" NCM       Quant ") +
           (o.custo ? QStringLiteral("  Pr.Custo ") : QString()) +
           QStringLiteral(
               "     Valor  ICM% IPI% CST Origem  BC ICMS   VAL ICMS    VAL IPI  V.BASE ST  V.ICMS ST "
               "     F+S+D        TOTAL CST P/C   BC PIS/COF Aliq.PIS     V. PIS Aliq.COFINS  V. COFINS ") +
           (o.notas.di ? QStringLiteral("Número DI      Data DI  ") : QString()) +
           QStringLiteral("      Ped/Req Etiqueta                         ");
}

void MontaRelatorioItens(const OpcoesRelItens& o, QStringList& lista, TPlanilha* planilha,
                         const std::function<void(int)>& progresso) {
    if (!o.notas.TemPeriodo()) return;
    QStringList descricao;
    QString condicao = CondicaoRelNotas(o.notas, descricao);
    if (!o.produto.isEmpty())
        condicao += QStringLiteral(" and ") + CampoIgualTexto(QStringLiteral("b.mat_id"), o.produto);
    const QString ordem = o.ordemProduto ? QStringLiteral(" order by b.mat_id,a.not_dh,a.not_id,b.itn_id")
                                         : QStringLiteral(" order by a.not_es,a.not_dh,a.not_id,b.itn_id");
    TNQuery q(Selecao + condicao + ordem);
    const QSet<int> faturamento = CfopsFaturamento(o.recPC);
    Moeda totalQuant, totalValor;
    QString custoUltima;
    int linhas = 0;
    QStringList semTipi;
    for (; !q.Eof(); q.Next()) {
        const LinhaRelItens l = LeLinha(q);
        if (ExcluiVenda(o.notas, l.cfop)) continue;
        const QString etiquetas =
            l.semItem ? QString() : TTab_ITEMNS_ETIQUETA::RetornaEtiquetas(l.itn_id, QStringLiteral(", "));
        if (planilha) {
            if (o.soFaturamento && !faturamento.contains(SoNumeros(l.cfop).toInt())) continue;
            lista.clear();
            int colunaSemMva = -1;
            lista << CelulasPlanilha(o, l, etiquetas, semTipi, colunaSemMva);
            if (colunaSemMva < 0) {
                planilha->AddRegistro(lista);
            } else {
                // The words "NCM sem MVA" and the empty figures stay text in the money columns.
                QStringList tipos = TiposPlanilhaItens(o);
                for (int k = colunaSemMva; k < colunaSemMva + 4; ++k)
                    tipos[k] = QStringLiteral("S");
                planilha->AddRegistro(lista, tipos);
            }
            if (progresso) progresso(++linhas);
        } else {
            lista << LinhaListagem(o, l, etiquetas);
        }
        if (!o.produto.isEmpty()) {
            totalQuant += l.quant;
            totalValor += l.valor + l.ipi;
            custoUltima = o.custo ? Direita(Milhar(l.custo), 10) + u' ' : QString();
        }
    }
    if (planilha && BlocosPlanilhaItens()) BlocosPlanilhaItens()(o, *planilha);
    if (planilha && !semTipi.isEmpty()) {
        planilha->AddLinha();
        planilha->AddLinha(QStringLiteral("Sem IPI presumido, o NCM não tem alíquota na tabela TIPI:"));
        planilha->AddLinhas(semTipi);
    }
    if (o.produto.isEmpty() || planilha) return;
    lista << QStringLiteral("<br>")
          << Direita(QStringLiteral("Total do Ítem:"), 89) + Direita(QuantidadeTexto(totalQuant), 6) + u' ' +
                 custoUltima + QString(64, u' ') + Direita(Milhar(totalValor), 10);
}

QStringList ResumoProdutosItens(const OpcoesRelNotas& o, const QString& produto) {
    QStringList linhas{
        QStringLiteral("Produto                        Descrição                                 "
                       "                     Quantidade         Valor Medio")};
    if (!o.TemPeriodo()) return linhas;
    QStringList descricao;
    QString condicao = CondicaoRelNotas(o, descricao);
    if (!produto.isEmpty())
        condicao += QStringLiteral(" and ") + CampoIgualTexto(QStringLiteral("b.mat_id"), produto);
    TNQuery q(
        QStringLiteral("select b.mat_id,c.mat_descricao,b.itn_quant,b.itn_prven from notas a join itemns b "
                       "on b.not_id=a.not_id left join materiais c on c.mat_id=b.mat_id where ") +
        condicao);
    struct Soma {
        Moeda quant, valor;
    };
    // Summed here in fixed point, ordered by product code and description.
    std::map<std::pair<QString, QString>, Soma> somas;
    for (; !q.Eof(); q.Next()) {
        const Moeda quant = q.FieldByName(F("ITN_QUANT")).AsMoeda();
        Soma& s = somas[{q.FieldByName(F("MAT_ID")).AsString().trimmed(),
                         q.FieldByName(F("MAT_DESCRICAO")).AsString().trimmed()}];
        s.quant += quant;
        s.valor += ValorDoItem(quant, q.FieldByName(F("ITN_PRVEN")).AsFloat());
    }
    for (const auto& [chave, s] : somas) {
        // A product whose quantities cancel out has no average: 0 is shown.
        const Moeda media = s.quant == Moeda(0) ? Moeda(0) : s.valor / s.quant;
        linhas << Esquerda(chave.first, 30) + u' ' + Esquerda(chave.second, 60) + u' ' +
                      Direita(QuantidadeTexto(s.quant), 12) + QString(11, u' ') + Direita(Milhar(media), 9);
    }
    return linhas;
}

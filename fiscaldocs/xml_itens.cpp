// The note XML's items: product data, the note's freight, insurance and discount split over them,
// and the item taxes.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/leitura_preparada.h"
#include "core/numerosdatas.h"
#include "core/preco_unitario.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/textos_nota.h"
#include "fiscaldocs/xml_importacao.h"
#include "fiscaldocs/xml_nota.h"
#include "shell/instalacao.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/cest_produto.h"
#include "taxrules/cfop.h"
#include "taxrules/cst_credito.h"
#include "taxrules/difal.h"
#include "taxrules/difal_devolucao.h"
#include "taxrules/piscofins_itens.h"
#include "taxrules/situacao_ipi.h"
#include "taxrules/tributacao_estados.h"

#include <QSet>
#include <QStringBuilder>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

using namespace xmlnota;

namespace {

const QString Homologacao =
    QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

Moeda Cem() {
    return Moeda(100);
}

QString Texto(const TZorbQuery& q, const char* coluna) {
    return TextoAparado(q.FieldByName(QLatin1String(coluna)));
}

// Without the blanks the database's trim() takes away: only spaces, on both sides.
QString SemEspacos(const QString& texto) {
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto[inicio] == u' ')
        ++inicio;
    while (fim > inicio && texto[fim - 1] == u' ')
        --fim;
    return texto.mid(inicio, fim - inicio);
}

} // namespace

namespace {

// The item rows' columns, each read by its place.
constexpr char ColunasItens[] =
    "I.ITN_ID,I.MAT_ID,I.ITN_QUANT,I.ITN_PRVEN,I.MAT_DESCRICAO,I.MAT_IPI,I.ITN_VIPI,I.CST_ID,I.LOP_ID,"
    "I.ITN_COMP,I.ITN_ICMS,I.ITN_CFOP,I.ITN_BC_ICMS,I.ITN_VICMS,I.MAT_RBC_ICMS,I.ITN_MVA,I.ITN_BC_ST,I.ITN_"
    "VICMS_ST,"
    "I.ITN_ICMS_ST,I.PIS_CST,I.PIS_BC,I.PIS_ALIQ,I.PIS_VALOR,I.COF_CST,I.COF_BC,I.COF_ALIQ,I.COF_VALOR,"
    "I.ITN_DESPESA,I.ITN_PDEVOL,I.ITN_VIPIDEVOL,I.ITN_BC_IPI,I.CST_IPI,I.CENQ_IPI,M.MAT_PK,M.MAT_NCM,M.MAT_"
    "UNID,M.MAT_"
    "UNID_TRIB,"
    "M.MAT_UNID_TRIB_EQ,M.MAT_EAN,M.MAT_FCI,M.MAT_PPB,M.MAT_CEST,M.MAT_FUNDO_POBREZA,T.TXT_ID,T.TXT_TEXTO,"
    "P.NCM as TIPI_NCM,P.IPI as TIPI_IPI";

consteval int Item(std::string_view coluna) {
    return PosicaoColuna(ColunasItens, coluna);
}

} // namespace

namespace {

// Goods whose ICMS the substitution withheld before the sale: CST 60, or CSOSN 500 under the Simples.
bool CstRetidoAnteriormente(const QString& cst) {
    return (cst.size() == 3 && cst.mid(1) == u"60") || (cst.size() == 4 && cst.mid(1) == u"500");
}

// The goods' last entry up to the note that withheld their substitution, per unit times the item's
// quantity (MOC 4.00 ICMS60 and ICMSSN500, NT 2016.002 and NT 2018.005); a quote or a cancelled entry is
// none.
std::optional<StRetidoAnteriormente> StRetidoNaUltimaEntrada(LeiturasPreparadas& leituras, int not_id,
                                                             const QString& matId, Moeda quant) {
    // built once: the prepared read is kept by its text's address
    static const QByteArray select =
        (QStringLiteral("select first 1 I.ITN_QUANT,I.ITN_BC_ST,I.ITN_VICMS_ST,I.ITN_VICMS,I.CST_ID,"
                        "I.ITN_VICMS_DESTACADO "
                        "from ITEMNS I join NOTAS N on N.NOT_ID=I.NOT_ID where N.NOT_ES='E' and ") +
         NotaConfirmadaSQL(QStringLiteral("N.")) +
         QStringLiteral(" and N.NOT_DH_C is null and I.MAT_ID=? and I.ITN_QUANT>0 and I.ITN_BC_ST>0 "
                        "and I.ITN_VICMS_ST>0 and N.NOT_ID<>? and N.NOT_DH<=(select NOT_DH from NOTAS where "
                        "NOT_ID=?) order by N.NOT_DH desc,I.ITN_ID desc"))
            .toUtf8();
    LeituraPreparada q(leituras, select.constData(), {matId, not_id, not_id});
    if (q.Eof()) return std::nullopt;
    const Moeda entrada = q.Fields(0).AsMoeda();
    const auto proporcional = [&](int coluna) {
        return Arredonda(q.Fields(coluna).AsMoeda() * quant / entrada);
    };
    StRetidoAnteriormente r{proporcional(1), proporcional(2), std::nullopt};
    // the substitute's own ICMS is what its document charged, which a substituted buyer keeps without the
    // credit; an entry kept without it credited it as the substitute's own sale (10, 70)
    if (q.Fields(5).AsMoeda() > Moeda()) {
        r.proprio = proporcional(5);
        return r;
    }
    const QString cst = SemEspacos(q.Fields(4).AsString()).right(2);
    if (cst == u"10" || cst == u"70") r.proprio = proporcional(3);
    return r;
}

// What the TIPI says of the item's NCM: the row joined to the item where the registry keeps the NCM as the
// join finds it, digits and dots; else read once for each NCM of the note (`lidos`).
TipiDoNcm TipiDoItem(const LeituraPreparada& q, QHash<QString, TipiDoNcm>& lidos) {
    QString ncm = q.Fields(Item("MAT_NCM")).AsString();
    const QString digitos = SoNumeros(ncm);
    if (digitos.isEmpty()) return {};
    ncm.remove(u'.');
    // digits, then nothing but the blanks the database ignores as it compares
    const QStringView resto = QStringView(ncm).sliced(digitos.size());
    if (!ncm.startsWith(digitos) || resto.count(u' ') != resto.size()) {
        const auto lido = lidos.constFind(digitos);
        return lido != lidos.cend() ? *lido : *lidos.insert(digitos, LeTipiDoNcm(digitos));
    }
    if (q.Fields(Item("TIPI_NCM")).IsNull()) return {};
    return TipiDaLinha(q.Fields(Item("TIPI_IPI")));
}

} // namespace

ItensNotaXML LeItensNotaXML(int not_id) {
    LeiturasPreparadas leituras;
    return LeItensNotaXML(leituras, not_id);
}

ItensNotaXML LeItensNotaXML(LeiturasPreparadas& leituras, int not_id) {
    ItensNotaXML itens;
    // Left joins: an item without a product (no MAT_PK) is no product of the document, but its text,
    // CST and CFOP still count. One pass: the rows are not kept.
    static const QByteArray select =
        (QStringLiteral("select ") + QLatin1StringView(ColunasItens) +
         QStringLiteral(" from ITEMNS I left join MATERIAIS M on M.MAT_ID=I.MAT_ID left join TEXTO T on "
                        "T.TXT_ID=I.TXT_ID left join TA_TIPI P on P.NCM=replace(M.MAT_NCM,'.','') where "
                        "I.NOT_ID=? order by I.ITN_ID"))
            .toUtf8();
    LeituraPreparada q(leituras, select.constData(), {not_id});
    const auto texto = [&q](int i) { return TextoAparado(q.Fields(i)); };
    const auto valor = [&q](int i) { return q.Fields(i).AsMoeda(); };
    std::set<std::optional<int>> cfops;
    QHash<QString, TipiDoNcm> tipis;
    for (; !q.Eof(); q.Next()) {
        ++itens.linhas;
        if (!q.Fields(Item("TXT_ID")).IsNull()) itens.textos << Limpo(q.Fields(Item("TXT_TEXTO")).AsString());
        const QString cst = q.Fields(Item("CST_ID")).AsString();
        if (SemEspacos(cst).endsWith(QLatin1String("20"))) itens.reducaoIcms = true;
        const TCampo cfop = q.Fields(Item("ITN_CFOP"));
        cfops.insert(cfop.IsNull() ? std::nullopt : std::optional<int>(cfop.AsInteger()));
        if (q.Fields(Item("MAT_PK")).IsNull()) continue;
        ItemXML i;
        i.itnId = q.Fields(Item("ITN_ID")).AsInteger();
        i.matId = texto(Item("MAT_ID"));
        i.quant = valor(Item("ITN_QUANT"));
        i.preco = q.Fields(Item("ITN_PRVEN")).AsFloat();
        i.descricao = texto(Item("MAT_DESCRICAO"));
        i.aliqIpi = valor(Item("MAT_IPI"));
        i.vIpi = valor(Item("ITN_VIPI"));
        i.cst = TextoAparado(cst).trimmed();
        i.lopId = q.Fields(Item("LOP_ID")).AsInteger();
        i.comp = texto(Item("ITN_COMP"));
        i.aliqIcms = valor(Item("ITN_ICMS"));
        i.cfop = cfop.AsInteger();
        i.bcIcms = valor(Item("ITN_BC_ICMS"));
        i.vIcms = valor(Item("ITN_VICMS"));
        i.rbcIcms = valor(Item("MAT_RBC_ICMS"));
        i.mva = valor(Item("ITN_MVA"));
        i.bcSt = valor(Item("ITN_BC_ST"));
        i.vIcmsSt = valor(Item("ITN_VICMS_ST"));
        i.aliqIcmsSt = valor(Item("ITN_ICMS_ST"));
        i.pisCst = texto(Item("PIS_CST")).trimmed();
        i.pisBc = valor(Item("PIS_BC"));
        i.pisAliq = valor(Item("PIS_ALIQ"));
        i.pisValor = valor(Item("PIS_VALOR"));
        i.cofCst = texto(Item("COF_CST")).trimmed();
        i.cofBc = valor(Item("COF_BC"));
        i.cofAliq = valor(Item("COF_ALIQ"));
        i.cofValor = valor(Item("COF_VALOR"));
        i.despesa = valor(Item("ITN_DESPESA"));
        i.pDevol = valor(Item("ITN_PDEVOL"));
        i.vIpiDevol = valor(Item("ITN_VIPIDEVOL"));
        i.bcIpi = valor(Item("ITN_BC_IPI"));
        i.cstIpi = texto(Item("CST_IPI")).trimmed();
        i.enqIpi = texto(Item("CENQ_IPI")).trimmed();
        i.ncm = texto(Item("MAT_NCM"));
        i.unid = texto(Item("MAT_UNID"));
        i.unidTrib = texto(Item("MAT_UNID_TRIB"));
        i.unidTribEq = q.Fields(Item("MAT_UNID_TRIB_EQ")).AsFloat();
        i.ean = texto(Item("MAT_EAN"));
        i.fci = texto(Item("MAT_FCI"));
        i.ppb = texto(Item("MAT_PPB")) == u"S";
        i.cest = texto(Item("MAT_CEST")).trimmed();
        i.fundo = FundoDoCadastro(texto(Item("MAT_FUNDO_POBREZA")));
        i.tipi = TipiDoItem(q, tipis);
        itens.produtos.push_back(std::move(i));
    }
    itens.cfops = static_cast<int>(cfops.size());
    for (ItemXML& i : itens.produtos)
        if (CstRetidoAnteriormente(i.cst))
            i.retido = StRetidoNaUltimaEntrada(leituras, not_id, i.matId, i.quant);
    return itens;
}

namespace {

// How a refusal names an item's product: its code and description.
QString RotuloProduto(const ItemXML& i) {
    return i.matId + (i.descricao.isEmpty() ? QString() : QStringLiteral(" - ") + i.descricao);
}

} // namespace

QString FaltaCestNosItens(const ItensNotaXML& itens) {
    const auto semCest = [](const ItemXML& i) { return i.cest.isEmpty() && CstComSubstituicao(i.cst); };
    QStringList ncms;
    for (const ItemXML& i : itens.produtos)
        if (semCest(i)) ncms << i.ncm;
    const QSet<QString> nosAnexos = NcmsNosAnexosCest(ncms);
    QStringList produtos;
    QSet<QString> vistos;
    for (const ItemXML& i : itens.produtos) {
        if (!semCest(i) || vistos.contains(i.matId) || !nosAnexos.contains(i.ncm)) continue;
        vistos.insert(i.matId);
        produtos << RotuloProduto(i) + QStringLiteral(" (NCM ") + i.ncm + u')';
    }
    if (produtos.isEmpty()) return {};
    return QStringLiteral(
               "A nota não pode ser numerada: um ítem com substituição tributária cujo NCM está nos "
               "anexos do Convênio ICMS 142/2018 leva o CEST do produto, e estes produtos não têm "
               "CEST no cadastro:\r\r") +
           produtos.join(QStringLiteral("\r")) +
           QStringLiteral("\r\rInforme o CEST no cadastro de cada produto e confirme a nota outra vez.");
}

QString FaltaNcmTipiNosItens(const ItensNotaXML& lidos) {
    // a table never loaded can't tell an NCM absent
    if (!TipiCarregada()) return {};
    QStringList produtos;
    QSet<QString> vistos;
    const bool contribuinte = EmpresaContribuinteIpi();
    for (const ItemXML& i : lidos.produtos) {
        // the CST kept at the item's insertion came from the same table: an absent NCM told nothing
        if (!ItemDeclaraIpi(contribuinte, i.vIpi) || vistos.contains(i.matId) || i.tipi.presente) continue;
        vistos.insert(i.matId);
        produtos << RotuloProduto(i) + QStringLiteral(" (NCM ") + i.ncm + u')';
    }
    if (produtos.isEmpty()) return {};
    return QStringLiteral("A nota não pode ser numerada: o NCM destes produtos não existe na Tabela do IPI "
                          "(TIPI), e sem ele a situação do IPI do ítem não pode ser dita:\r\r") +
           produtos.join(QStringLiteral("\r")) +
           QStringLiteral("\r\rConfira o NCM no cadastro de cada produto (ou atualize as tabelas) e confirme "
                          "a nota outra vez.");
}

QString FaltaEnquadramentoIpiNosItens(const ItensNotaXML& lidos) {
    QStringList itens;
    QSet<QString> vistos;
    const bool contribuinte = EmpresaContribuinteIpi();
    for (const ItemXML& i : lidos.produtos) {
        if (!ItemDeclaraIpi(contribuinte, i.vIpi)) continue;
        const QString cst = CstIpiDoItem(i.cstIpi, i.cfop, i.vIpi, i.aliqIpi, i.tipi);
        const QString falha = FalhaEnquadramentoIpi(cst, EnquadramentoIpiInformado(i.enqIpi, cst, i.cfop));
        const QString linha = RotuloProduto(i) + QStringLiteral(": ") + falha;
        if (falha.isEmpty() || vistos.contains(linha)) continue;
        vistos.insert(linha);
        itens << linha;
    }
    if (itens.isEmpty()) return {};
    return QStringLiteral("A nota não pode ser numerada: o CST do IPI destes ítens pede um código de "
                          "enquadramento legal da sua faixa (NT 2015.002):\r\r") +
           itens.join(QStringLiteral("\r")) +
           QStringLiteral("\r\rInforme o enquadramento legal do IPI nos impostos de cada ítem e confirme a "
                          "nota outra vez.");
}

namespace {

Moeda ValorItem(const ItemXML& i) {
    return ValorDoItem(i.quant, i.preco);
}

// Freight and insurance: proportional shares in cents, the rounding remainder on the first item.
void RateiaProporcional(const std::vector<Moeda>& valores, Moeda total, Moeda vp,
                        std::vector<ParcelasItem>& partes, Moeda ParcelasItem::*parte) {
    if (valores.empty() || total <= Moeda() || vp <= Moeda()) return;
    Moeda soma;
    for (size_t k = 0; k < valores.size(); ++k) {
        partes[k].*parte = Arredonda(total * valores[k] / vp);
        soma += partes[k].*parte;
    }
    const Moeda diferenca = Arredonda(total) - soma;
    if (diferenca >= Moeda::DeBruto(100) || diferenca <= Moeda::DeBruto(-100))
        partes.front().*parte += diferenca;
}

void RateiaDesconto(const std::vector<Moeda>& valores, Moeda desconto, Moeda vp,
                    std::vector<ParcelasItem>& partes) {
    if (valores.empty() || desconto <= Moeda() || vp <= Moeda()) return;
    QStringList textos;
    for (const Moeda& v : valores)
        textos << FormataValorVirgula(v * desconto / vp);
    // against the cents the totals group writes, so the shares always add up to it
    AjustaParcelas(textos, Arredonda(desconto));
    for (size_t k = 0; k < valores.size(); ++k) {
        Moeda parte;
        if (!Moeda::DeTexto(textos[static_cast<qsizetype>(k)], parte))
            throw ErroConversao(QStringLiteral("'") + textos[static_cast<qsizetype>(k)] +
                                QStringLiteral("' não é um valor válido."));
        partes[k].desconto = parte;
    }
}

// MOC 4.00 I18-I30: the declaration and the item's addition as the DI screen keeps them.
void GrupoDI(const AdicaoImportacao& a, QStringList& stl) {
    stl << QStringLiteral("<DI>");
    Tag(stl, QStringLiteral("nDI"), a.numeroDi);
    Tag(stl, QStringLiteral("dDI"), Data(QDateTime(a.dataDi, QTime(0, 0))));
    Tag(stl, QStringLiteral("xLocDesemb"), Limpo(a.local));
    Tag(stl, QStringLiteral("UFDesemb"), a.ufDesembaraco);
    Tag(stl, QStringLiteral("dDesemb"), Data(QDateTime(a.dataDesembaraco, QTime(0, 0))));
    Tag(stl, QStringLiteral("tpViaTransp"), QString::number(a.via));
    // I23a: the AFRMM is the maritime freight's
    if (a.via == 1) Tag(stl, QStringLiteral("vAFRMM"), Dinheiro(a.afrmm));
    Tag(stl, QStringLiteral("tpIntermedio"), QString::number(a.intermedio));
    if (a.intermedio != 1) {
        Tag(stl, QStringLiteral("CNPJ"), a.cnpjAdquirente);
        Tag(stl, QStringLiteral("UFTerceiro"), a.ufAdquirente);
    }
    Tag(stl, QStringLiteral("cExportador"), a.exportador);
    stl << QStringLiteral("<adi>");
    Tag(stl, QStringLiteral("nAdicao"), QString::number(a.numero));
    Tag(stl, QStringLiteral("nSeqAdic"), QString::number(a.sequencial));
    Tag(stl, QStringLiteral("cFabricante"), Limpo(a.fabricante));
    if (a.desconto > Moeda()) Tag(stl, QStringLiteral("vDescDI"), Dinheiro(a.desconto));
    TagNaoVazia(stl, QStringLiteral("nDraw"), a.drawback);
    stl << QStringLiteral("</adi>") << QStringLiteral("</DI>");
}

QDateTime DataLote(const QString& texto) {
    const QDateTime d = QDateTime::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (d.isValid()) return d;
    const QDateTime s = QDateTime::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!s.isValid())
        throw ErroConversao(QStringLiteral("'") + texto + QStringLiteral("' não é uma data válida."));
    return s;
}

void GrupoRastro(const ItemXML& i, QStringList& stl) {
    if (i.lopId <= 0 || !InterruptorEmpresa(QStringLiteral("RastroLote"), CNPJEmpresa)) return;
    TNQuery q(QStringLiteral("select LOP_ALPHA,LOP_DATA,LOP_DT_VALIDADE from LOTEP where LOP_ID=") +
              NumeroSQL(i.lopId));
    if (q.Eof()) return;
    const QString lote = Texto(q, "LOP_ALPHA");
    const QString validade = Texto(q, "LOP_DT_VALIDADE");
    if (lote.isEmpty() || validade.isEmpty()) return;
    stl << QStringLiteral("<rastro>");
    Tag(stl, QStringLiteral("nLote"), SemMarcacao(lote));
    // MOC 4.00 I81 qLote: the quantity of the item taken from the lot (it was the lot's whole, as typed)
    Tag(stl, QStringLiteral("qLote"), FormataValor3Ponto(i.quant));
    Tag(stl, QStringLiteral("dFab"), Data(DataLote(Texto(q, "LOP_DATA"))));
    Tag(stl, QStringLiteral("dVal"), Data(DataLote(validade)));
    stl << QStringLiteral("</rastro>");
}

// The poverty fund of the state the substituted goods go to (the partner's; none abroad) for the product,
// on the note's date: the item's ST rate is the whole load (internal rate and fund), of which the fund is
// stated apart.
Moeda FundoST(const NotaXML& n, const ItemXML& i) {
    if (n.Exterior() || i.bcSt <= Moeda() || i.vIcmsSt <= Moeda()) return Moeda();
    const Moeda p = FcpDoProduto(n.uf, n.dh.date(), i.fundo);
    return i.aliqIcmsSt > p ? p : Moeda();
}

// MOC 4.00 N18 modBCST: 4 (margem de valor agregado) only with the margin the base stood on, in pMVAST; a
// base kept without one was a figure given as it stands, the price the law lists or suggests (0).
void TagsModalidadeST(Moeda mva, QStringList& stl) {
    if (mva > Moeda()) {
        Tag(stl, QStringLiteral("modBCST"), QStringLiteral("4"));
        Tag(stl, QStringLiteral("pMVAST"), Percentual(mva));
    } else {
        Tag(stl, QStringLiteral("modBCST"), QStringLiteral("0"));
    }
}

void TagsST(const NotaXML& n, const ItemXML& i, QStringList& stl, TotaisXML& totais) {
    const Moeda pFundo = FundoST(n, i);
    const Moeda st = Arredonda(i.vIcmsSt);
    // vFCPST = vBCFCPST × pFCPST less the own vFCP; the rest of what the item withholds is the ICMS's own
    // (vICMSST).
    const Moeda fundo = FundoPobrezaSubstituicao(
        n.uf, n.dh.date(), i.fundo, i.aliqIcmsSt, i.bcSt, i.vIcmsSt,
        FundoProprioItem(UFEmpresa, n.uf, n.modelo, n.dh.date(), i.fundo, i.cst, i.bcIcms, i.vIcms));
    TagsModalidadeST(i.mva, stl);
    Tag(stl, QStringLiteral("vBCST"), Dinheiro(i.bcSt));
    totais.vBCST += Arredonda(i.bcSt);
    Tag(stl, QStringLiteral("pICMSST"), Dinheiro(i.aliqIcmsSt - pFundo));
    Tag(stl, QStringLiteral("vICMSST"), Dinheiro(st - fundo));
    if (pFundo > Moeda()) {
        Tag(stl, QStringLiteral("vBCFCPST"), Dinheiro(i.bcSt));
        Tag(stl, QStringLiteral("pFCPST"), Dinheiro(pFundo));
        Tag(stl, QStringLiteral("vFCPST"), Dinheiro(fundo));
        totais.vFCPST += fundo;
    }
}

// The issuer's poverty fund on its own ICMS of an operation inside its state (an NFC-e always is) for the
// product, on the note's date; between states the destination's fund goes in ICMSUFDest.
Moeda FundoProprio(const NotaXML& n, const ItemXML& i) {
    return PontosFundoProprio(UFEmpresa, n.uf, n.modelo, n.dh.date(), i.fundo);
}

// The Simples Nacional credit its rate gives on the item's base (LC 123/2006 art. 23 §1º).
Moeda CreditoSimplesItem(const ItemXML& i) {
    return Arredonda(i.aliqIcms * i.bcIcms / Cem());
}

// The rate the final consumer bears on goods whose ICMS was withheld before: the issuer's state's dated
// rate for the product on the note's date, its poverty fund included.
Moeda AliquotaConsumidorFinal(const NotaXML& n, const ItemXML& i) {
    Moeda fundo, fator;
    const Moeda interna = TdmoB::AliqIcmsInterna(UFEmpresa, i.ppb, i.ncm, fundo, n.dh, fator);
    return interna + FcpDoProduto(UFEmpresa, n.dh.date(), i.fundo);
}

// What the goods' last entry withheld; nothing where no entry did (the schema's group is optional, and
// zeros would state a withholding that never was).
void TagsRetidoAnteriormente(const NotaXML& n, const ItemXML& i, QStringList& stl) {
    if (!i.retido) return;
    Tag(stl, QStringLiteral("vBCSTRet"), Dinheiro(i.retido->base));
    Tag(stl, QStringLiteral("pST"), Dinheiro(AliquotaConsumidorFinal(n, i)));
    if (i.retido->proprio) Tag(stl, QStringLiteral("vICMSSubstituto"), Dinheiro(*i.retido->proprio));
    Tag(stl, QStringLiteral("vICMSSTRet"), Dinheiro(i.retido->st));
}

void IcmsSimples(const NotaXML& n, const ItemXML& i, QStringList& stl, TotaisXML& totais) {
    const QString csosn = i.cst.mid(1, 3);
    QString grupo = csosn;
    if (csosn == QStringLiteral("103") || csosn == QStringLiteral("300") || csosn == QStringLiteral("400"))
        grupo = QStringLiteral("102");
    else if (csosn == QStringLiteral("203"))
        grupo = QStringLiteral("202");
    const bool st =
        grupo == QStringLiteral("201") || grupo == QStringLiteral("202") || grupo == QStringLiteral("900");
    const bool credito =
        grupo == QStringLiteral("101") || grupo == QStringLiteral("201") || grupo == QStringLiteral("900");
    stl << QStringLiteral("<ICMSSN") + grupo + u'>';
    Tag(stl, QStringLiteral("orig"), i.cst.left(1));
    Tag(stl, QStringLiteral("CSOSN"), csosn);
    if (st) TagsST(n, i, stl, totais);
    if (grupo == u"500") TagsRetidoAnteriormente(n, i, stl);
    if (credito) {
        Tag(stl, QStringLiteral("pCredSN"), Dinheiro(i.aliqIcms));
        Tag(stl, QStringLiteral("vCredICMSSN"), Dinheiro(CreditoSimplesItem(i)));
    }
    stl << QStringLiteral("</ICMSSN") + grupo + u'>';
}

void IcmsNormal(const NotaXML& n, const ItemXML& i, QStringList& stl, TotaisXML& totais) {
    const QString cst = i.cst.mid(1, 2);
    const QChar digito = cst.isEmpty() ? QChar() : cst[0];
    const bool isento =
        cst == QStringLiteral("40") || cst == QStringLiteral("41") || cst == QStringLiteral("50");
    const QString grupo = isento ? QStringLiteral("40") : cst;
    stl << QStringLiteral("<ICMS") + grupo + u'>';
    Tag(stl, QStringLiteral("orig"), i.cst.left(1));
    Tag(stl, QStringLiteral("CST"), cst);
    if (digito == u'6') {
        TagsRetidoAnteriormente(n, i, stl);
    } else if (cst == QStringLiteral("30")) {
        // exempt with substitution: the schema's group carries only the substitution
        TagsST(n, i, stl, totais);
    } else if (!isento) {
        Tag(stl, QStringLiteral("modBC"), QStringLiteral("3"));
        if (digito == u'2' || digito == u'7') Tag(stl, QStringLiteral("pRedBC"), Percentual(i.rbcIcms));
        Tag(stl, QStringLiteral("vBC"), Dinheiro(i.bcIcms));
        totais.vBC += Arredonda(i.bcIcms);
        Tag(stl, QStringLiteral("pICMS"), Dinheiro(i.aliqIcms));
        // the item's ICMS as kept and filed in C170/C100, not worked again from the rounded base (a cent
        // apart: 0,608816 × 20,5 % is 0,12, 0,61 × 20,5 % 0,13)
        const Moeda vIcms = Arredonda(i.vIcms);
        Tag(stl, QStringLiteral("vICMS"), Dinheiro(vIcms));
        totais.vICMS += vIcms;
        if (const Moeda pFundo = FundoProprio(n, i);
            pFundo > Moeda() && vIcms > Moeda() && SituacaoComFundoProprio(cst)) {
            const Moeda fundo = Arredonda(i.bcIcms * pFundo / Cem());
            if (cst != u"00") Tag(stl, QStringLiteral("vBCFCP"), Dinheiro(i.bcIcms));
            Tag(stl, QStringLiteral("pFCP"), Dinheiro(pFundo));
            Tag(stl, QStringLiteral("vFCP"), Dinheiro(fundo));
            totais.vFCP += fundo;
        }
        if (digito == u'1' || digito == u'7' || digito == u'9') TagsST(n, i, stl, totais);
    }
    stl << QStringLiteral("</ICMS") + grupo + u'>';
}

// The tags of one tax's groups, made once: every item writes them.
struct TagsPisCofins {
    QString abre, fecha, p, v;
    QString abreGrupo[4], fechaGrupo[4]; // Aliq, NT, Outr, Qtde
};

TagsPisCofins FazTagsPisCofins(const QString& imposto) {
    TagsPisCofins t{
        u'<' + imposto + u'>', QStringLiteral("</") + imposto + u'>', u'p' + imposto, u'v' + imposto, {}, {}};
    const char16_t* grupos[] = {u"Aliq", u"NT", u"Outr", u"Qtde"};
    for (int g = 0; g < 4; ++g) {
        const QString grupo = imposto + QString::fromUtf16(grupos[g]);
        t.abreGrupo[g] = u'<' + grupo + u'>';
        t.fechaGrupo[g] = QStringLiteral("</") + grupo + u'>';
    }
    return t;
}

// PIS or COFINS, the two taxes of these groups.
const TagsPisCofins& TagsDe(const QString& imposto) {
    static const TagsPisCofins pis = FazTagsPisCofins(QStringLiteral("PIS"));
    static const TagsPisCofins cofins = FazTagsPisCofins(QStringLiteral("COFINS"));
    return imposto == u"PIS" ? pis : cofins;
}

void GrupoPisCofins(const QString& imposto, const QString& cst, Moeda bc, Moeda aliq, Moeda valor,
                    QStringList& stl) {
    const bool aliquota = cst == u"01" || cst == u"02";
    // 05, the contribution withheld by the substitute, is one of the schema's untaxed group too
    const bool naoTributado = !aliquota && (cst == u"04" || cst == u"05" || cst == u"06" || cst == u"07" ||
                                            cst == u"08" || cst == u"09");
    // 03, taxed by the unit of the product, has its own group: the schema's PISOutr refuses it
    const bool porUnidade = cst == u"03";
    const int grupo = aliquota ? 0 : naoTributado ? 1 : porUnidade ? 3 : 2;
    const TagsPisCofins& t = TagsDe(imposto);
    stl << t.abre << t.abreGrupo[grupo];
    Tag(stl, QStringLiteral("CST"), cst);
    if (porUnidade) {
        // the base is a quantity and the rate reais by unit, both of four decimals
        Tag(stl, QStringLiteral("qBCProd"), Quantidade(bc));
        Tag(stl, QStringLiteral("vAliqProd"), Quantidade(aliq));
        Tag(stl, t.v, Dinheiro(valor));
    } else if (!naoTributado) {
        Tag(stl, QStringLiteral("vBC"), Dinheiro(bc));
        Tag(stl, t.p, Dinheiro(aliq));
        Tag(stl, t.v, Dinheiro(valor));
    }
    stl << t.fechaGrupo[grupo] << t.fecha;
}

// Only an imported item (CFOP 3.xxx) is subject to the import duty: the group goes with it alone, with the
// customs value as its base (MOC 4.00 P02) and no IOF kept.
void GrupoII(const ItemXML& i, QStringList& stl) {
    if (i.cfop / 1000 != 3) return;
    stl << QStringLiteral("<II>");
    Tag(stl, QStringLiteral("vBC"), Dinheiro(i.valorAduaneiro));
    Tag(stl, QStringLiteral("vDespAdu"), Dinheiro(i.vDespAdu));
    Tag(stl, QStringLiteral("vII"), Dinheiro(i.vII));
    // the exchange paying for imported goods is exempt (Decreto 6.306/2007, art. 16, I): no IOF to state
    Tag(stl, QStringLiteral("vIOF"), QStringLiteral("0.00"));
    stl << QStringLiteral("</II>");
}

QString InfAdProd(const ItemXML& i) {
    if (i.comp.trimmed().isEmpty()) return {};
    QStringList linhas;
    TextoComposicaoLote(i.lopId, linhas);
    QString texto;
    for (const QString& l : linhas)
        texto += QStringLiteral("  ") + l.trimmed();
    if (texto.trimmed().isEmpty()) return {};
    return texto.left(500).trimmed();
}

} // namespace

void TModNotaClass::MontaICMSItem(const NotaXML& n, const ItemXML& item, QStringList& stl,
                                  TotaisXML& totais) {
    stl << QStringLiteral("<ICMS>");
    if (item.cst.size() == 4)
        IcmsSimples(n, item, stl, totais);
    else
        IcmsNormal(n, item, stl, totais);
    stl << QStringLiteral("</ICMS>");
}

void TModNotaClass::MontaIPIItem(const NotaXML& n, const ItemXML& item, QStringList& stl) {
    if (n.modelo == 65) return;
    // MOC 4.00 O01: only an item subject to IPI states the group; a company that makes no goods states it
    // where the item bears the tax
    if (!ItemDeclaraIpi(n.contribuinteIpi, item.vIpi)) {
        GrupoII(item, stl);
        return;
    }
    // the item's own CST, the one C170 states too
    const QString cst = CstIpiDoItem(item.cstIpi, item.cfop, item.vIpi, item.aliqIpi, item.tipi);
    stl << QStringLiteral("<IPI>");
    Tag(stl, QStringLiteral("cEnq"), EnquadramentoIpiDoItem(item.enqIpi, cst, item.cfop));
    if (CstIpiTributado(cst)) {
        stl << QStringLiteral("<IPITrib>");
        Tag(stl, QStringLiteral("CST"), cst);
        // the base the item was taxed on, its share of freight, charges and discount included
        const Moeda base = item.bcIpi > Moeda() ? item.bcIpi : Arredonda(ValorItem(item));
        Tag(stl, QStringLiteral("vBC"), Dinheiro(base));
        Tag(stl, QStringLiteral("pIPI"), Dinheiro(item.aliqIpi));
        Tag(stl, QStringLiteral("vIPI"), Dinheiro(item.vIpi));
        stl << QStringLiteral("</IPITrib>");
    } else {
        stl << QStringLiteral("<IPINT>");
        Tag(stl, QStringLiteral("CST"), cst);
        stl << QStringLiteral("</IPINT>");
    }
    stl << QStringLiteral("</IPI>");
    GrupoII(item, stl);
}

void TModNotaClass::MontaPISCOFINSItem(const ItemXML& item, QStringList& stl) {
    GrupoPisCofins(QStringLiteral("PIS"), item.pisCst, item.pisBc, item.pisAliq, item.pisValor, stl);
    GrupoPisCofins(QStringLiteral("COFINS"), item.cofCst, item.cofBc, item.cofAliq, item.cofValor, stl);
}

PartilhaIcmsItem CalculaPartilhaIcmsItem(const NotaXML& n, int itnId, bool ppb, FundoProduto fundo,
                                         const QString& ncm, Moeda base, Moeda aliqIcms) {
    if (const std::optional<VendaDevolvida> v = n.Entrada() ? VendaDaDevolucao(itnId) : std::nullopt) {
        NotaXML venda = n;
        venda.es = QStringLiteral("S");
        venda.dh = v->dia;
        PartilhaIcmsItem p = CalculaPartilhaIcmsItem(venda, 0, ppb, fundo, ncm, v->base, v->aliquota);
        p.base = v->Parte(p.base);
        p.fundo = v->Parte(p.fundo);
        p.destino = v->Parte(p.destino);
        p.origem = v->Parte(p.origem);
        return p;
    }
    PartilhaIcmsItem p;
    const QDateTime& dh = n.dh;
    EntradaDifal e{.uf = n.uf, .dia = dh.date(), .valor = base, .interestadual = aliqIcms};
    p.interna = TdmoB::AliqIcmsInterna(n.uf, ppb, ncm, dh, e.fator);
    p.pFundo = FcpDoProduto(n.uf, dh.date(), fundo);
    e.interna = p.interna;
    e.fcp = p.pFundo;
    // Without a rate of its own the item states the interstate rate between the two states.
    p.interestadual = aliqIcms == Moeda() ? TdmoB::AliqIcmsInterestadual(UFEmpresa, n.uf, dh) : aliqIcms;
    // The destination's share of the operation's own year.
    if (const int ano = dh.date().year(); ano >= 2016) p.parte = qRound(ParteDestinoPartilha(ano) * 100);
    e.parteDestino = p.parte / 100.0;
    const Difal d = CalculaDifal(e);
    // An item without a difference states its own base, and nothing due.
    p.base = d.devido ? d.base : Arredonda(base);
    p.fundo = d.fcp;
    p.destino = d.destino;
    p.origem = d.origem;
    return p;
}

void TModNotaClass::MontaICMSUFDest(const NotaXML& n, const ItemXML& item, QStringList& stl,
                                    TotaisXML& totais) {
    if (!n.PartilhaIcms()) return;
    const PartilhaIcmsItem p =
        CalculaPartilhaIcmsItem(n, item.itnId, item.ppb, item.fundo, item.ncm, item.bcIcms, item.aliqIcms);
    stl << QStringLiteral("<ICMSUFDest>");
    Tag(stl, QStringLiteral("vBCUFDest"), Dinheiro(p.base));
    if (p.pFundo > Moeda()) Tag(stl, QStringLiteral("vBCFCPUFDest"), Dinheiro(p.base));
    Tag(stl, QStringLiteral("pFCPUFDest"), Dinheiro(p.pFundo));
    Tag(stl, QStringLiteral("pICMSUFDest"), Dinheiro(p.interna));
    Tag(stl, QStringLiteral("pICMSInter"), Dinheiro(p.interestadual));
    Tag(stl, QStringLiteral("pICMSInterPart"), Dinheiro(Moeda(p.parte)));
    Tag(stl, QStringLiteral("vFCPUFDest"), Dinheiro(p.fundo));
    Tag(stl, QStringLiteral("vICMSUFDest"), Dinheiro(p.destino));
    Tag(stl, QStringLiteral("vICMSUFRemet"), Dinheiro(p.origem));
    stl << QStringLiteral("</ICMSUFDest>");
    totais.vFCPUFDest += p.fundo;
    totais.vICMSUFDest += p.destino;
    totais.vICMSUFRemet += p.origem;
}

std::vector<ParcelasItem> RateiaNotaNosItens(const std::vector<Moeda>& valores, Moeda frete, Moeda seguro,
                                             Moeda desconto, Moeda vp) {
    std::vector<ParcelasItem> partes(valores.size());
    if (vp <= Moeda()) return partes;
    RateiaProporcional(valores, frete, vp, partes, &ParcelasItem::frete);
    RateiaProporcional(valores, seguro, vp, partes, &ParcelasItem::seguro);
    RateiaDesconto(valores, desconto, vp, partes);
    return partes;
}

std::vector<ParcelasItem> ParcelasDosProdutos(const NotaXML& n, const std::vector<ItemXML>& produtos) {
    std::vector<Moeda> valores;
    for (const ItemXML& i : produtos)
        valores.push_back(ValorItem(i));
    return RateiaNotaNosItens(valores, n.frete, n.seguro, n.desconto, n.vp);
}

void TModNotaClass::MontaDet(const NotaXML& n, const ItensNotaXML& lidos, const DeclaracaoNota& declaracao,
                             QStringList& stl, TotaisXML& totais) {
    std::vector<ItemXML> itens = lidos.produtos;
    {
        const std::vector<ParcelasItem> partes = ParcelasDosProdutos(n, itens);
        for (size_t k = 0; k < itens.size(); ++k) {
            itens[k].frete = partes[k].frete;
            itens[k].seguro = partes[k].seguro;
            itens[k].desconto = partes[k].desconto;
        }
    }
    // a credit's CST as the revenue of the note's month ties it, as the EFD-Contribuições states it
    const auto cstCredito = CstCreditoDoMes(n.dh.date());
    for (ItemXML& i : itens) {
        i.pisCst = cstCredito(i.pisCst);
        i.cofCst = cstCredito(i.cofCst);
    }
    const bool importacao = n.Exterior() && n.Entrada();
    if (importacao)
        for (ItemXML& i : itens) {
            // the declaration's unit value holds the duty: vProd is the customs value, vNF adds vII
            const ImpostoImportacao ii = ImpostoDaLinha(declaracao, i.itnId, i.cfop, ValorItem(i));
            i.valorAduaneiro = ii.valorAduaneiro;
            i.vII = ii.ii;
            i.vDespAdu = Arredonda(i.despesa);
        }
    int numero = 0;
    for (const ItemXML& i : itens) {
        stl << QStringLiteral("<det nItem=\"%1\">").arg(++numero) << QStringLiteral("<prod>");
        const QString ean =
            i.ean.trimmed().isEmpty() ? QStringLiteral("SEM GTIN") : SemMarcacao(i.ean.trimmed());
        Tag(stl, QStringLiteral("cProd"), SemMarcacao(i.matId));
        Tag(stl, QStringLiteral("cEAN"), ean);
        Tag(stl, QStringLiteral("xProd"), n.Homologacao() ? Homologacao : Limpo(i.descricao));
        Tag(stl, QStringLiteral("NCM"), SoNumeros(i.ncm));
        // the product's own CEST, on the goods under substitution or anticipation (NT 2015.003) and on
        // every good of the annexes' list, whatever the operation (Convênio ICMS 142/2018, cl. 3ª)
        if (!i.cest.isEmpty() && (CstComSubstituicao(i.cst) || CestNaLista(i.cest)))
            Tag(stl, QStringLiteral("CEST"), i.cest);
        Tag(stl, QStringLiteral("CFOP"), QString::number(i.cfop));
        Tag(stl, QStringLiteral("uCom"), Limpo(i.unid.toUpper()));
        Tag(stl, QStringLiteral("qCom"), Quantidade(i.quant));
        const bool aduaneiro = i.vII > Moeda();
        // the unit price of the customs value, the duty apart
        const double preco =
            aduaneiro && i.quant > Moeda() ? i.valorAduaneiro.ParaDouble() / i.quant.ParaDouble() : i.preco;
        Tag(stl, QStringLiteral("vUnCom"), Preco(preco));
        const Moeda vProd = aduaneiro ? i.valorAduaneiro : Arredonda(ValorItem(i));
        totais.vII += i.vII;
        Tag(stl, QStringLiteral("vProd"), Dinheiro(vProd));
        totais.vProd += vProd;
        Tag(stl, QStringLiteral("cEANTrib"), ean);
        if (!i.unidTrib.trimmed().isEmpty()) {
            // a missing factor counts as one taxable unit per commercial unit
            const double eq = i.unidTribEq > 0 ? i.unidTribEq : 1.0;
            Tag(stl, QStringLiteral("uTrib"), Limpo(i.unidTrib));
            Tag(stl, QStringLiteral("qTrib"), Quantidade(i.quant * Moeda::DeDouble(eq)));
            Tag(stl, QStringLiteral("vUnTrib"), Preco(preco / eq));
        } else {
            Tag(stl, QStringLiteral("uTrib"), Limpo(i.unid.toUpper()));
            Tag(stl, QStringLiteral("qTrib"), Quantidade(i.quant));
            Tag(stl, QStringLiteral("vUnTrib"), Preco(preco));
        }
        if (i.frete > Moeda()) Tag(stl, QStringLiteral("vFrete"), Dinheiro(i.frete));
        if (i.seguro > Moeda()) Tag(stl, QStringLiteral("vSeg"), Dinheiro(i.seguro));
        if (n.desconto > Moeda() && n.vp > Moeda() && i.desconto > Moeda())
            Tag(stl, QStringLiteral("vDesc"), Dinheiro(i.desconto));
        if (Dinheiro(i.despesa) != QStringLiteral("0.00")) {
            Tag(stl, QStringLiteral("vOutro"), Dinheiro(i.despesa));
            totais.vOutro += Arredonda(i.despesa);
        }
        Tag(stl, QStringLiteral("indTot"), QStringLiteral("1"));
        if (importacao) GrupoDI(declaracao.adicoes.value(i.itnId), stl);
        TagNaoVazia(stl, QStringLiteral("xPed"), SemMarcacao(n.pedidoCompra));
        // the order's item the note keeps is one line's: a note of several can't say which of them it is
        if (n.itemPedidoCompra > 0 && itens.size() == 1)
            Tag(stl, QStringLiteral("nItemPed"), QString::number(n.itemPedidoCompra));
        if (i.aliqIcms == Moeda(4)) TagNaoVazia(stl, QStringLiteral("nFCI"), SemMarcacao(i.fci.trimmed()));
        GrupoRastro(i, stl);
        stl << QStringLiteral("</prod>") << QStringLiteral("<imposto>");
        MontaICMSItem(n, i, stl, totais);
        MontaIPIItem(n, i, stl);
        MontaPISCOFINSItem(i, stl);
        MontaICMSUFDest(n, i, stl, totais);
        stl << QStringLiteral("</imposto>");
        if (n.finNFe == 4 && n.Saida() && i.vIpiDevol > Moeda()) {
            stl << QStringLiteral("<impostoDevol>");
            Tag(stl, QStringLiteral("pDevol"), Dinheiro(i.pDevol));
            stl << QStringLiteral("<IPI>");
            Tag(stl, QStringLiteral("vIPIDevol"), Dinheiro(i.vIpiDevol));
            stl << QStringLiteral("</IPI>") << QStringLiteral("</impostoDevol>");
        }
        TagNaoVazia(stl, QStringLiteral("infAdProd"), SemMarcacao(InfAdProd(i)));
        stl << QStringLiteral("</det>");
    }
}

namespace {

// The substitution rate of a note without items: the dated internal rate, on the note's date, of the
// state the goods go to (the company's own for an entry), for the note's NCM.
Moeda AliquotaSTSemItens(const NotaXML& n) {
    const QString destino = n.Saida() && !n.Exterior() && !n.uf.trimmed().isEmpty() ? n.uf : UFEmpresa;
    Moeda fundo, fator;
    return TdmoB::AliqIcmsInterna(destino, false, n.ncmSemItem, fundo, n.dh, fator);
}

// The margin of the substitution in the sale a note without items completes, whose base is formed as that
// sale's was (MOC N18, N19): the one margin of the withholding items of the NF-e it refers to; none when
// it refers to no such note, or to several margins.
Moeda MargemSTSemItens(const NotaXML& n) {
    TNQuery q(QStringLiteral("select distinct i.itn_mva from notas_nfref r join itemns i on "
                             "i.not_id=r.ref_id_doc where r.ref_tipo='NFE' and i.itn_vicms_st<>0 and "
                             "r.not_id=") +
              NumeroSQL(n.notId));
    if (q.Eof()) return {};
    const Moeda margem = q.Fields(0).AsMoeda();
    q.Next();
    return q.Eof() ? margem : Moeda();
}

} // namespace

void TModNotaClass::MontaDetSemItens(const NotaXML& n, const DeclaracaoNota& declaracao, QStringList& stl,
                                     TotaisXML& totais) {
    const QString cfop = QString::number(n.cfop);
    stl << QStringLiteral("<det nItem=\"1\">") << QStringLiteral("<prod>");
    Tag(stl, QStringLiteral("cProd"), QStringLiteral("CFOP") + cfop);
    Tag(stl, QStringLiteral("cEAN"), QStringLiteral("SEM GTIN"));
    Tag(stl, QStringLiteral("xProd"), QStringLiteral("COMPLEMENTO"));
    Tag(stl, QStringLiteral("NCM"), n.ncmSemItem);
    Tag(stl, QStringLiteral("CFOP"), cfop);
    Tag(stl, QStringLiteral("uCom"), QStringLiteral("UN"));
    Tag(stl, QStringLiteral("qCom"), QStringLiteral("1"));
    Tag(stl, QStringLiteral("vUnCom"), Quantidade(n.vp));
    Tag(stl, QStringLiteral("vProd"), Dinheiro(n.vp));
    Tag(stl, QStringLiteral("cEANTrib"), QStringLiteral("SEM GTIN"));
    Tag(stl, QStringLiteral("uTrib"), QStringLiteral("UN"));
    Tag(stl, QStringLiteral("qTrib"), QStringLiteral("1"));
    Tag(stl, QStringLiteral("vUnTrib"), Quantidade(n.vp));
    if (n.frete > Moeda()) Tag(stl, QStringLiteral("vFrete"), Dinheiro(n.frete));
    if (n.seguro > Moeda()) Tag(stl, QStringLiteral("vSeg"), Dinheiro(n.seguro));
    // the single line carries the whole discount, as ICMSTot does
    if (n.desconto > Moeda()) Tag(stl, QStringLiteral("vDesc"), Dinheiro(n.desconto));
    if (Dinheiro(n.despesa) != QStringLiteral("0.00")) {
        Tag(stl, QStringLiteral("vOutro"), Dinheiro(n.despesa));
        totais.vOutro += Arredonda(n.despesa);
    }
    Tag(stl, QStringLiteral("indTot"), QStringLiteral("1"));
    if (n.Exterior() && n.Entrada()) GrupoDI(declaracao.adicoes.value(0), stl);
    stl << QStringLiteral("</prod>") << QStringLiteral("<imposto>") << QStringLiteral("<ICMS>");
    const bool proprio = n.vIcms != Moeda(), st = n.vIcmsS != Moeda();
    if (proprio || st) {
        const QString cst = CstIcmsNotaSemItens(proprio, st);
        stl << QStringLiteral("<ICMS") + cst + u'>';
        Tag(stl, QStringLiteral("orig"), QStringLiteral("0"));
        Tag(stl, QStringLiteral("CST"), cst);
        if (proprio) {
            Tag(stl, QStringLiteral("modBC"), QStringLiteral("3"));
            Tag(stl, QStringLiteral("vBC"), Dinheiro(n.bcIcms));
            totais.vBC += Arredonda(n.bcIcms);
            Tag(stl, QStringLiteral("pICMS"),
                Dinheiro(n.bcIcms > Moeda() ? Arredonda(n.vIcms * Cem() / n.bcIcms) : Moeda()));
            Tag(stl, QStringLiteral("vICMS"), Dinheiro(n.vIcms));
            totais.vICMS += Arredonda(n.vIcms);
        }
        if (st) {
            TagsModalidadeST(MargemSTSemItens(n), stl);
            Tag(stl, QStringLiteral("vBCST"), Dinheiro(n.bcIcmsS));
            totais.vBCST += Arredonda(n.bcIcmsS);
            Tag(stl, QStringLiteral("pICMSST"), Dinheiro(AliquotaSTSemItens(n)));
            Tag(stl, QStringLiteral("vICMSST"), Dinheiro(n.vIcmsS));
        }
        stl << QStringLiteral("</ICMS") + cst + u'>';
    } else {
        stl << QStringLiteral("<ICMS40>");
        Tag(stl, QStringLiteral("orig"), QStringLiteral("0"));
        Tag(stl, QStringLiteral("CST"), CstIcmsNotaSemItens(false, false));
        stl << QStringLiteral("</ICMS40>");
    }
    stl << QStringLiteral("</ICMS>");
    if (n.modelo != 65 && (n.contribuinteIpi || n.vIpi != Moeda())) {
        // the line's CST, base and rate as C170 states them
        const IpiNotaSemItensSped ipi = IpiNotaSemItens(QString::number(n.cfop), Arredonda(n.vp).ParaDouble(),
                                                        Arredonda(n.vIpi).ParaDouble());
        stl << QStringLiteral("<IPI>");
        // its CSTs (50, 99, 49, 01) belong to no group of codes
        Tag(stl, QStringLiteral("cEnq"), EnquadramentoIpiDoItem(QString(), ipi.cst, n.cfop));
        if (CstIpiTributado(ipi.cst)) {
            stl << QStringLiteral("<IPITrib>");
            Tag(stl, QStringLiteral("CST"), ipi.cst);
            Tag(stl, QStringLiteral("vBC"), Dinheiro(ipi.base));
            Tag(stl, QStringLiteral("pIPI"), Dinheiro(ipi.aliquota));
            Tag(stl, QStringLiteral("vIPI"), Dinheiro(ipi.valor));
            stl << QStringLiteral("</IPITrib>");
        } else {
            stl << QStringLiteral("<IPINT>");
            Tag(stl, QStringLiteral("CST"), ipi.cst);
            stl << QStringLiteral("</IPINT>");
        }
        stl << QStringLiteral("</IPI>");
    }
    if (n.modelo != 65) {
        ItemXML linha;
        linha.cfop = n.cfop;
        GrupoII(linha, stl);
    }
    const bool saida = n.cfop > 4999;
    // the line's, which ICMSTot sums (rejection 602), not the values typed
    const ContribuicoesSemItens c = ContribuicoesNotaSemItens(n.cfop, {.cfop = cfop,
                                                                       .es = n.es,
                                                                       .uf = n.uf,
                                                                       .dtDoc = n.dh.date(),
                                                                       .vIcms = n.vIcms.ParaDouble(),
                                                                       .vSt = n.vIcmsS.ParaDouble(),
                                                                       .vipi = n.vIpi.ParaDouble(),
                                                                       .vtotal = n.vTotal.ParaDouble()});
    totais.vPIS = c.pis;
    totais.vCOFINS = c.cofins;
    if (c.tributadas) {
        const QString cst = saida ? QStringLiteral("01") : CstCreditoDoMes(n.dh.date())(QStringLiteral("56"));
        GrupoPisCofins(QStringLiteral("PIS"), cst, c.base, c.aliqPis, c.pis, stl);
        GrupoPisCofins(QStringLiteral("COFINS"), cst, c.base, c.aliqCofins, c.cofins, stl);
    } else if (saida) {
        GrupoPisCofins(QStringLiteral("PIS"), QStringLiteral("08"), {}, {}, {}, stl);
        GrupoPisCofins(QStringLiteral("COFINS"), QStringLiteral("08"), {}, {}, {}, stl);
    } else {
        for (const char* imposto : {"PIS", "COFINS"}) {
            const QString nome = QLatin1String(imposto);
            stl << u'<' + nome + u'>' << u'<' + nome + QStringLiteral("Outr>");
            Tag(stl, QStringLiteral("CST"), QStringLiteral("70"));
            Tag(stl, QStringLiteral("vBC"), QStringLiteral("0"));
            Tag(stl, QStringLiteral("p") + nome, QStringLiteral("0"));
            Tag(stl, QStringLiteral("v") + nome, QStringLiteral("0"));
            stl << QStringLiteral("</") + nome + QStringLiteral("Outr>")
                << QStringLiteral("</") + nome + u'>';
        }
    }
    stl << QStringLiteral("</imposto>") << QStringLiteral("</det>");
    totais.vProd += Arredonda(n.vp);
}

#include "taxrules/situacao_ipi.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/documentos.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "taxrules/aliquota_documento.h"

#include <utility>

TipiDoNcm LeTipiDoNcm(const QString& ncm) {
    const QString digitos = SoNumeros(ncm);
    if (digitos.isEmpty()) return {};
    TNQuery q(QStringLiteral("select ipi from ta_tipi where ncm=") + TextoSQL(digitos));
    if (q.Eof()) return {};
    return TipiDaLinha(q.Fields(0));
}

TipiDoNcm TipiDaLinha(const TCampo& ipi) {
    if (ipi.IsNull()) return {true, true, Moeda()};
    return {true, false, Moeda::DeDouble(ipi.AsFloat())};
}

bool TipiCarregada() {
    return !Bdfb->SelectUmValor(QStringLiteral("select first 1 1 from ta_tipi")).isEmpty();
}

bool NcmNaTipi(const QString& ncm) {
    // An installation whose table was never loaded can't tell: the code is taken as typed.
    return !TipiCarregada() || LeTipiDoNcm(ncm).presente;
}

QString NcmDigitadoNaTipi(const QString& digitado, QString& motivo) {
    const QString oito = NcmDigitado(digitado);
    if (oito.isEmpty()) {
        motivo = QStringLiteral("NCM Inválido: \"") + digitado.trimmed() +
                 QStringLiteral("\". O NCM tem 8 dígitos, como 01012100 ou 0101.21.00.");
        return {};
    }
    if (!NcmNaTipi(oito)) {
        motivo =
            QStringLiteral("O NCM \"") + MascaraNCM(oito.toInt()) +
            QStringLiteral("\" não foi encontrado na Tabela do IPI (TIPI) e seria recusado na nota fiscal.");
        return {};
    }
    motivo.clear();
    return oito;
}

Moeda AliquotaDaTipi(const QString& ncm) {
    const TipiDoNcm tipi = LeTipiDoNcm(ncm);
    return tipi.presente ? tipi.aliquota : Moeda(-1);
}

namespace {

struct SuspensaoIpi {
    int operacao; // the CFOP's last three digits, whatever its first
    const char* codigo;
};

// RIPI (Decreto 7.212/2010) art. 43, each inciso with its code in NT 2015.002's table.
constexpr SuspensaoIpi SuspensoesIpi[] = {
    {901, "108"}, // VI: inputs sent for processing to order, the product coming back to the sender
    {924, "108"}, // VI: the same, on behalf of the buyer
    {902, "109"}, // VII: what was processed to order, going back to the one who ordered it
    {925, "109"}, // VII: the same, on behalf of the buyer
    // VII: the processing charged goes back with the product it made (the service and the processor's own
    // goods), to order or without passing through the buyer
    {124, "109"},
    {125, "109"},
    {905, "103"}, // III: to a closed deposit or a general warehouse
    {906, "103"}, // III: and what those return to the sender
    {914, "102"}, // II: to an exhibition or a fair
    // VI: what goes to be mended comes back to the sender mended (XIII, 115, is the parts of a warranty's
    // repair)
    {915, "108"},
};

} // namespace

QString EnquadramentoSuspensaoIpi(int cfop) {
    if (cfop >= 7000) return {};
    for (const SuspensaoIpi& s : SuspensoesIpi)
        if (cfop % 1000 == s.operacao) return QString::fromLatin1(s.codigo);
    return {};
}

QString CstIpiItem(int cfop, Moeda aliq, const QString& ncm) {
    // a rate of its own asks nothing of the table
    return CstIpiItem(cfop, aliq, aliq > Moeda(0) ? TipiDoNcm() : LeTipiDoNcm(ncm));
}

QString CstIpiItem(int cfop, Moeda aliq, const TipiDoNcm& tipi) {
    const bool saida = cfop >= 5000;
    if (aliq > Moeda(0)) return saida ? QStringLiteral("50") : QStringLiteral("00");
    // an "NT" product is outside the tax: nothing to suspend, exempt or rate
    if (tipi.naoTributado) return saida ? QStringLiteral("53") : QStringLiteral("03");
    if (!EnquadramentoSuspensaoIpi(cfop).isEmpty())
        return saida ? QStringLiteral("55") : QStringLiteral("05");
    // The TIPI's "0" is a zero rate, not an exemption.
    if (tipi.presente && tipi.aliquota == Moeda(0))
        return saida ? QStringLiteral("51") : QStringLiteral("01");
    return saida ? QStringLiteral("52") : QStringLiteral("02");
}

QString CstIpiEntradaSemIpi(const QString& cstSaida) {
    static const std::pair<const char*, const char*> pares[] = {
        {"50", "01"}, {"51", "01"}, {"52", "02"}, {"53", "03"}, {"54", "04"}, {"55", "05"}, {"99", "49"}};
    for (const auto& [saida, entrada] : pares)
        if (cstSaida.trimmed() == QLatin1String(saida)) return QLatin1String(entrada);
    return {};
}

QString CstIpiNoCusto(int cfop) {
    // IN RFB 1.009/2010, CST do IPI: 49 outras entradas; 02 is an exempt entry, which the supplier's was not
    return cfop > 4999 ? QStringLiteral("52") : QStringLiteral("49");
}

namespace {

bool CstGuardado(const QString& cst) {
    return cst.size() == 2 && SoNumeros(cst) == cst;
}

// `ncm`: the NCM, read from the TIPI only when needed, or what the TIPI says of it.
template <class Ncm>
QString CstDoItem(const QString& guardado, int cfop, Moeda vIpi, Moeda aliq, const Ncm& ncm) {
    const QString cst = guardado.trimmed();
    if (CstGuardado(cst)) return cst;
    return CstIpiItem(cfop, vIpi != Moeda() ? Moeda(1) : aliq, ncm);
}

} // namespace

QString CstIpiDoItem(const QString& guardado, int cfop, Moeda vIpi, Moeda aliq, const QString& ncm) {
    return CstDoItem(guardado, cfop, vIpi, aliq, ncm);
}

QString CstIpiDoItem(const QString& guardado, int cfop, Moeda vIpi, Moeda aliq, const TipiDoNcm& tipi) {
    return CstDoItem(guardado, cfop, vIpi, aliq, tipi);
}

bool ItemDeclaraIpi(bool contribuinte, Moeda vIpi) {
    return contribuinte || vIpi != Moeda();
}

bool EmpresaContribuinteIpi() {
    return Bdfb->SelectUmValor(QStringLiteral("select pro_industrial from config")).trimmed() != u"N";
}

QString CstIpiC170::Cst(const QString& guardado, int cfop, Moeda vIpi, Moeda aliq, const QString& matId) {
    const QString cst = guardado.trimmed();
    if (!contribuinte_) contribuinte_ = EmpresaContribuinteIpi();
    // the company's own exit says of the IPI what its NF-e says: nothing where it has no IPI group, whatever
    // the line kept
    if (!ItemDeclaraIpi(*contribuinte_, vIpi) && cfop >= 5000) return {};
    if (CstGuardado(cst)) return cst;
    if (!ItemDeclaraIpi(*contribuinte_, vIpi)) return {};
    const Moeda aliqItem = vIpi != Moeda() ? Moeda(1) : aliq;
    if (aliqItem > Moeda(0)) return CstIpiItem(cfop, aliqItem, TipiDoNcm{});
    // the product as the engine matches it, trailing blanks apart
    qsizetype fim = matId.size();
    while (fim > 0 && matId[fim - 1] == u' ')
        --fim;
    const QString produto = matId.left(fim);
    auto ncm = ncms_.constFind(produto);
    if (ncm == ncms_.cend()) {
        if (!porProduto_)
            porProduto_ = std::make_shared<TNQueryPreparada>(
                QStringLiteral("select mat_ncm from materiais where mat_id=?"));
        porProduto_->Executa({produto});
        ncm =
            ncms_.insert(produto, porProduto_->Eof() ? QString() : TCampo(porProduto_->Valor(0)).AsString());
    }
    auto tipi = tipi_.constFind(*ncm);
    if (tipi == tipi_.cend()) tipi = tipi_.insert(*ncm, LeTipiDoNcm(*ncm));
    return CstIpiItem(cfop, aliqItem, *tipi);
}

namespace {

struct GrupoEnquadramento {
    const char* entrada;
    const char* saida;
    int de, ate;
    const char* nome;
};

// NT 2015.002, table of the legal enquadramento codes of the IPI: each group's CSTs and range.
constexpr GrupoEnquadramento GruposEnquadramento[] = {
    {"04", "54", 1, 99, "imunidade"},
    {"05", "55", 101, 199, "suspensão"},
    {"02", "52", 301, 399, "isenção"},
};

const GrupoEnquadramento* GrupoDoCst(const QString& cst) {
    for (const GrupoEnquadramento& g : GruposEnquadramento)
        if (cst == QLatin1String(g.entrada) || cst == QLatin1String(g.saida)) return &g;
    return nullptr;
}

QString Codigo3(int n) {
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace

QString FalhaEnquadramentoIpi(const QString& cst, const QString& codigo) {
    const QString c = codigo.trimmed();
    const bool numero = c.size() == 3 && SoNumeros(c) == c;
    if (!c.isEmpty() && !numero)
        return QStringLiteral("O código de enquadramento legal do IPI tem três dígitos (\"") + c +
               QStringLiteral("\" não é um código).");
    const int n = numero ? c.toInt() : 0;
    if (const GrupoEnquadramento* g = GrupoDoCst(cst.trimmed())) {
        if (numero && n >= g->de && n <= g->ate) return {};
        return QStringLiteral("O CST do IPI ") + cst.trimmed() + QStringLiteral(" (") +
               QString::fromUtf8(g->nome) + QStringLiteral(") pede um código de enquadramento legal de ") +
               Codigo3(g->de) + QStringLiteral(" a ") + Codigo3(g->ate) +
               (c.isEmpty() ? QStringLiteral(", e o ítem não tem nenhum.")
                            : QStringLiteral(", e o ítem tem ") + c + u'.');
    }
    if (!numero || n == 999 || (n >= 601 && n <= 699)) return {};
    return QStringLiteral("O CST do IPI ") + cst.trimmed() +
           QStringLiteral(" pede o código de enquadramento legal 999 ou um de redução (601 a 699), e o ítem "
                          "tem ") +
           c + u'.';
}

QString EnquadramentoIpiInformado(const QString& guardado, const QString& cst, int cfop) {
    const QString c = guardado.trimmed();
    if (!c.isEmpty()) return c;
    const QString s = cst.trimmed();
    return s == u"05" || s == u"55" ? EnquadramentoSuspensaoIpi(cfop) : QString();
}

QString EnquadramentoIpiDoItem(const QString& guardado, const QString& cst, int cfop) {
    const QString c = EnquadramentoIpiInformado(guardado, cst, cfop);
    return c.isEmpty() ? QStringLiteral("999") : c;
}

bool CstIpiTributado(const QString& cst) {
    return cst == u"00" || cst == u"49" || cst == u"50" || cst == u"99";
}

IpiNotaSemItensSped IpiNotaSemItens(const QString& cfop, double vp, double vipi) {
    const bool saida = cfop.trimmed() >= u"5";
    const Moeda valor = Moeda::DeDouble(vipi);
    if (valor == Moeda())
        return {saida ? QStringLiteral("99") : QStringLiteral("01"), Moeda(), Moeda(), Moeda()};
    const Moeda base = Moeda::DeDouble(vp);
    return {saida ? QStringLiteral("50") : QStringLiteral("49"), base, AliquotaDosValores(base, valor),
            valor};
}

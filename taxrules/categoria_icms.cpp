#include "taxrules/categoria_icms.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/moeda.h"
#include "core/preco_unitario.h"
#include "core/textos.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/cfop_nota.h"
#include "taxrules/consumidor_final.h"
#include "taxrules/moeda_lista.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

bool Em(int valor, std::initializer_list<int> lista) {
    return std::find(lista.begin(), lista.end(), valor) != lista.end();
}

bool Em(const QString& valor, std::initializer_list<const char*> lista) {
    return std::any_of(lista.begin(), lista.end(), [&](const char* c) { return valor == QLatin1String(c); });
}

bool CfopKit(int cfop) {
    return Em(cfop, {5101, 5113, 6101, 6107, 6113, 5151, 6151, 5116, 6116, 6408, 6409, 5910, 6910});
}

// 6408 is own production for the stored category only, not for the split.
bool CfopProducaoPropria(int cfop, bool divisao) {
    if (cfop == 6408) return !divisao;
    return Em(cfop, {5101, 5113, 6101, 6107, 6113, 5151, 6151, 5116, 6116});
}

bool CfopRemessa(int cfop) {
    return Em(cfop, {5910, 6910, 5912, 6912, 5949, 6949});
}

struct ItemCategoria {
    int itn_id = 0;
    int cfop = 0;
    Moeda quant;
    qint64 unidades = 0; // the quantity as whole units, for the kit counts
    QString cst;
    QString pm;
    QString ncm; // digits only
    Moeda vipi, icms;
    double prvenExato = 0; // the price with its ten decimals, for the item's value
    Moeda bcIcms, vIcms;   // as the note states them
    QChar categoria;       // null while unset
};

QChar Origem(const ItemCategoria& it) {
    return it.cst.isEmpty() ? QChar() : it.cst.at(0);
}

QChar Situacao(const ItemCategoria& it) {
    return it.cst.size() > 1 ? it.cst.at(1) : QChar();
}

bool OrigemNacional(const ItemCategoria& it) {
    const QChar o = Origem(it);
    return o == u'0' || o == u'3' || o == u'4' || o == u'5';
}

bool OrigemEstrangeira(const ItemCategoria& it) {
    const QChar o = Origem(it);
    return o == u'1' || o == u'6';
}

bool Teclado(const QString& ncm) {
    return ncm == QLatin1String("84716052");
}
bool Mouse(const QString& ncm) {
    return ncm == QLatin1String("84716053");
}
bool Monitor(const QString& ncm) {
    return ncm.startsWith(QLatin1String("8471607")) ||
           Em(ncm, {"85284120", "85285120", "85284220", "85285200"});
}
bool CaixaSom(const QString& ncm) {
    return Em(ncm, {"85182100", "85182200", "85182900"});
}

ItemCategoria LeItem(const TNQuery& q) {
    ItemCategoria it;
    it.cfop = q.FieldByName(QStringLiteral("ITN_CFOP")).AsInteger();
    it.quant = q.FieldByName(QStringLiteral("ITN_QUANT")).AsMoeda();
    it.unidades = it.quant.Bruto() / Moeda::Escala;
    it.cst = q.FieldByName(QStringLiteral("CST_ID")).AsString().trimmed();
    it.pm = q.FieldByName(QStringLiteral("ITN_PM")).AsString().trimmed();
    it.ncm = SoNumeros(q.FieldByName(QStringLiteral("MAT_NCM")).AsString());
    return it;
}

// The category passes over the items in query order (NCM, then quantity).
void Classifica(std::vector<ItemCategoria>& itens, bool divisao) {
    qint64 processadores = 0;
    for (ItemCategoria& it : itens) {
        if (it.ncm == QLatin1String("84715010") && OrigemNacional(it) && CfopKit(it.cfop)) {
            it.categoria = u'1';
            processadores += it.unidades;
        }
    }
    for (ItemCategoria& it : itens) {
        if (!it.categoria.isNull()) continue;
        if ((it.ncm == QLatin1String("84713012") || it.ncm == QLatin1String("84713019")) &&
            OrigemNacional(it) && CfopKit(it.cfop))
            it.categoria = u'9';
    }
    if (processadores > 0) {
        const struct {
            bool (*grupo)(const QString&);
            QChar categoria;
        } kits[] = {{Teclado, u'2'}, {Mouse, u'3'}, {Monitor, u'4'}, {CaixaSom, u'5'}};
        for (const auto& kit : kits) {
            // From the last item, so the largest quantities of one NCM are tried first.
            qint64 usados = 0;
            for (auto it = itens.rbegin(); it != itens.rend(); ++it) {
                if (!it->categoria.isNull() || !kit.grupo(it->ncm)) continue;
                if (usados + it->unidades > processadores) continue;
                it->categoria = kit.categoria;
                usados += it->unidades;
            }
        }
    }
    for (ItemCategoria& it : itens) {
        if (!it.categoria.isNull()) continue;
        const QChar situacao = Situacao(it);
        if (OrigemEstrangeira(it))
            it.categoria = situacao == u'0' || situacao == u'2' ? u'7' : u'8';
        else if (CfopProducaoPropria(it.cfop, divisao))
            it.categoria = u'6';
        else if (CfopRemessa(it.cfop))
            it.categoria = it.pm == QLatin1String("S") ? u'6' : u'8';
        else
            it.categoria = u'8';
    }
}

// A credit rate as the listing reads it: one decimal at least ("12,0", "20,5").
QString TextoTaxaCredito(Moeda taxa) {
    const QString texto = TextoMoedaLista(taxa);
    return texto.contains(u',') ? texto : texto + QStringLiteral(",0");
}

// The presumed-credit code of a classified item of the split.
QString CodigoCredito(const ItemCategoria& it, bool isento, const QDate& dataNota) {
    const QChar situacao = Situacao(it);
    switch (it.categoria.unicode()) {
    case u'1':
    case u'2':
    case u'3':
    case u'4':
    case u'5':
    case u'9':
        return situacao == u'0' || situacao == u'1' || situacao == u'2' ? QStringLiteral("yyy")
                                                                        : QStringLiteral(".");
    case u'7':
        return isento ? QStringLiteral("iii") : QStringLiteral("xxx");
    case u'6':
        if (CfopProducaoPropria(it.cfop, true))
            return situacao == u'2' || situacao == u'0' ? QStringLiteral("yyy") : QStringLiteral("zzz");
        // Remittance of own production: with a reduced base the credit is Bahia's reduced load of its IT
        // goods on the note's day (RICMS/BA, Decreto 13.780/2012, art. 266, XIII, in the dated table).
        if (situacao == u'2') return TextoTaxaCredito(CargaReduzidaBA(dataNota));
        if (situacao == u'0') return TextoTaxaCredito(it.icms);
        return QStringLiteral("0,0");
    default:
        return QStringLiteral("zzz");
    }
}

struct Parte {
    int cfop = 0;
    QString cst, indus, credito;
    QChar categoria;
    Moeda bc, vicms, vp, fsd, vipi, vt, aliq;
};

} // namespace

namespace TdmoB {

namespace {

// The note's items with a material, classified (an item no rule reaches keeps a null category).
std::vector<ItemCategoria> ItensClassificados(const QString& id) {
    std::vector<ItemCategoria> itens;
    {
        TNQuery q(
            QStringLiteral("select a.itn_id,a.itn_cfop,a.itn_quant,a.cst_id,a.itn_pm,b.mat_ncm from itemns "
                           "a,materiais b where a.mat_id=b.mat_id and a.not_id=") +
            id + QStringLiteral(" order by b.mat_ncm,a.itn_quant"));
        for (; !q.Eof(); q.Next()) {
            ItemCategoria it = LeItem(q);
            it.itn_id = q.FieldByName(QStringLiteral("ITN_ID")).AsInteger();
            itens.push_back(it);
        }
    }
    Classifica(itens, false);
    return itens;
}

} // namespace

std::map<int, QChar> CategoriasIcmsItens(int not_id) {
    const QString id = QString::number(not_id);
    std::map<int, QChar> categorias;
    {
        TNQuery q(QStringLiteral("select not_dh_c from notas where not_id=") + id);
        if (q.Eof() || !q.Fields(0).IsNull()) return categorias;
    }
    for (TNQuery q(QStringLiteral("select itn_id from itemns where not_id=") + id); !q.Eof(); q.Next())
        categorias[q.Fields(0).AsInteger()] = u'0';
    for (const ItemCategoria& it : ItensClassificados(id))
        if (!it.categoria.isNull()) categorias[it.itn_id] = it.categoria;
    return categorias;
}

void Preenche_Categoria_ICMS(int not_id) {
    const QString id = QString::number(not_id);
    // Every item's category together, or none: a note half classified would split its ICMS wrongly. The
    // note is held first, so that its cancellation and items are read as they stand.
    EmTransacao([&](TransacaoBanco& t) {
        if (t.Trava(QStringLiteral("update notas set not_id=not_id where not_id=") + id) == 0) return;
        bool cancelada = false;
        {
            TNQuery q(QStringLiteral("select not_dh_c from notas where not_id=") + id);
            cancelada = !q.Fields(0).IsNull();
        }
        if (cancelada) {
            t.Executa(QStringLiteral("update itemns set itn_categoria_icms=null where not_id=") + id);
            return;
        }
        t.Executa(QStringLiteral("update itemns set itn_categoria_icms=\"0\" where not_id=") + id);
        for (const ItemCategoria& it : ItensClassificados(id))
            t.Executa(QStringLiteral("update itemns set itn_categoria_icms=\"") + it.categoria +
                      QStringLiteral("\" where itn_id=") + QString::number(it.itn_id));
    });
}

void acha_divisao_icms(int not_id, QStringList& cfop, QStringList& cst, QStringList& indus, QStringList& bc,
                       QStringList& vicms, QStringList& vp, QStringList& fsd, QStringList& vipi,
                       QStringList& vt, QStringList& aliq, QStringList& aliq_cr, QStringList& categoria) {
    const QString id = QString::number(not_id);
    QDate dataNota;
    bool isento = false, cancelada = false;
    Moeda fretes, notBc, notVicms, notVipi, notVp, notVtotal;
    {
        TNQuery q(QStringLiteral("select not_dh,cf_ie,coalesce(not_frete,0)+coalesce(not_seguro,0)+"
                                 "coalesce(not_despesa,0),not_bc_icms,not_v_icms,not_vipi,not_dh_c,not_vp,"
                                 "not_vtotal from notas where not_es=\"S\" and not_id=") +
                  id);
        if (q.Eof()) return;
        dataNota = q.Fields(0).AsDate();
        isento = SemInscricaoEstadual(q.Fields(1).AsString());
        fretes = q.Fields(2).AsMoeda();
        notBc = q.Fields(3).AsMoeda();
        notVicms = q.Fields(4).AsMoeda();
        notVipi = q.Fields(5).AsMoeda();
        cancelada = !q.Fields(6).IsNull();
        notVp = q.Fields(7).AsMoeda();
        notVtotal = q.Fields(8).AsMoeda();
    }
    CFOPs_NF(not_id, cfop);
    const QString primeiroCfop = cfop.value(0);
    cfop.clear();

    const auto umaParte = [&](const QString& indusParte, Moeda bcParte, Moeda vicmsParte, Moeda vpParte,
                              Moeda fsdParte, Moeda vipiParte, Moeda vtParte, const QString& credito) {
        cfop << primeiroCfop;
        cst << QStringLiteral("000");
        indus << indusParte;
        bc << TextoMoedaLista(bcParte);
        vicms << TextoMoedaLista(vicmsParte);
        vp << TextoMoedaLista(vpParte);
        fsd << TextoMoedaLista(fsdParte);
        vipi << TextoMoedaLista(vipiParte);
        vt << TextoMoedaLista(vtParte);
        aliq << QStringLiteral("0");
        aliq_cr << credito;
        categoria << QStringLiteral("8");
    };
    if (cancelada) {
        umaParte(QStringLiteral("S"), {}, {}, {}, {}, {}, {}, QStringLiteral("0"));
        return;
    }

    std::vector<ItemCategoria> itens;
    {
        TNQuery q(QStringLiteral("select a.itn_cfop,a.itn_quant,a.itn_prven,a.cst_id,a.itn_pm,a.itn_vipi,"
                                 "a.itn_bc_icms,a.itn_vicms,b.mat_ncm,a.itn_icms from itemns a,materiais b "
                                 "where a.mat_id=b.mat_id and a.not_id=") +
                  id + QStringLiteral(" order by b.mat_ncm,a.itn_quant"));
        for (; !q.Eof(); q.Next()) {
            ItemCategoria it = LeItem(q);
            it.prvenExato = q.FieldByName(QStringLiteral("ITN_PRVEN")).AsFloat();
            it.vipi = q.FieldByName(QStringLiteral("ITN_VIPI")).AsMoeda();
            it.bcIcms = q.FieldByName(QStringLiteral("ITN_BC_ICMS")).AsMoeda();
            it.vIcms = q.FieldByName(QStringLiteral("ITN_VICMS")).AsMoeda();
            it.icms = q.FieldByName(QStringLiteral("ITN_ICMS")).AsMoeda();
            itens.push_back(it);
        }
    }
    if (itens.empty()) {
        umaParte(QStringLiteral("N"), notBc, notVicms, notVp, fretes, notVipi, notVtotal,
                 QStringLiteral("zzz"));
        return;
    }
    Classifica(itens, true);

    std::vector<Parte> partes;
    for (const ItemCategoria& it : itens) {
        Parte p;
        p.cfop = it.cfop;
        p.cst = it.cst;
        p.indus = it.pm;
        p.credito = CodigoCredito(it, isento, dataNota);
        p.categoria = it.categoria;
        p.aliq = it.icms;
        p.vp = ValorDoItem(it.quant, it.prvenExato);
        if (notVp != Moeda()) p.fsd = fretes * p.vp / notVp;
        if (notVipi > Moeda()) p.vipi = it.vipi;
        p.vt = p.vp + p.fsd + p.vipi;
        // The ICMS the note states, which the month's apportionment adds up: worked out again here it
        // missed what the note's rules put in its base.
        p.bc = it.bcIcms;
        p.vicms = it.vIcms;

        auto igual = std::find_if(partes.begin(), partes.end(), [&](const Parte& o) {
            return o.cfop == p.cfop && o.cst == p.cst && o.indus == p.indus && o.credito == p.credito &&
                   o.categoria == p.categoria;
        });
        if (igual == partes.end()) {
            partes.push_back(p);
            continue;
        }
        igual->vp += p.vp;
        igual->fsd += p.fsd;
        igual->vipi += p.vipi;
        igual->vt += p.vt;
        igual->bc += p.bc;
        igual->vicms += p.vicms;
    }
    // A note of one CFOP goes into the apportionment with its header's figures: its parts add up to them.
    const bool umCfop = std::all_of(itens.begin(), itens.end(),
                                    [&](const ItemCategoria& it) { return it.cfop == itens.front().cfop; });
    if (umCfop) {
        Moeda bcItens, vicmsItens;
        for (const Parte& p : partes) {
            bcItens += p.bc;
            vicmsItens += p.vicms;
        }
        partes.front().bc += notBc - bcItens;
        partes.front().vicms += notVicms - vicmsItens;
    }
    for (const Parte& p : partes) {
        cfop << QString::number(p.cfop);
        cst << p.cst;
        indus << p.indus;
        bc << TextoMoedaLista(p.bc);
        vicms << TextoMoedaLista(p.vicms);
        vp << TextoMoedaLista(p.vp);
        fsd << TextoMoedaLista(p.fsd);
        vipi << TextoMoedaLista(p.vipi);
        vt << TextoMoedaLista(p.vt);
        aliq << TextoMoedaLista(p.aliq);
        aliq_cr << p.credito;
        categoria << QString(p.categoria);
    }
}

Moeda CargaEfetivaCreditoPresumido(Moeda aliquota) {
    return aliquota == Moeda(4) ? Moeda::DeBruto(100) : Moeda::DeBruto(350);
}

} // namespace TdmoB

#include "notes/aliquota_item.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/textosql.h"
#include "core/uf_emissora.h"
#include "core/varglobal.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/situacao_icms.h"
#include "taxrules/tributacao_estados.h"

#include <initializer_list>
#include <utility>

namespace {

using Faixas = std::initializer_list<std::pair<int, int>>;

bool Em(int ct, Faixas faixas) {
    for (const auto& [de, ate] : faixas)
        if (ct >= de && ct <= ate) return true;
    return false;
}

constexpr std::pair<int, int> F(int v) {
    return {v, v};
}

// Operations that carry no own ICMS inside the company's state.
bool ZeroMesmoEstado(bool bahia, int ct) {
    if (Em(ct, {F(105),
                F(106),
                F(109),
                F(110),
                F(113),
                F(114),
                F(117),
                F(118),
                {120, 123},
                F(125),
                F(207),
                {214, 216},
                F(219),
                F(221),
                F(231),
                F(232),
                {238, 240}}))
        return true;
    return bahia && Em(ct, {F(222), F(223), F(245)});
}

bool ZeroOutroEstado(int ct) {
    return Em(ct, {F(105),
                   F(106),
                   F(110),
                   F(114),
                   F(117),
                   F(118),
                   {120, 123},
                   F(125),
                   F(207),
                   F(209),
                   F(210),
                   F(215),
                   F(216),
                   F(219),
                   {221, 223},
                   F(232),
                   {238, 240}});
}

bool DozeOutroEstado(bool bahia, int ct) {
    if (Em(ct, {{107, 109},
                F(111),
                F(112),
                F(115),
                F(116),
                {201, 206},
                F(208),
                F(211),
                F(214),
                F(217),
                F(218),
                F(220),
                F(224),
                {233, 235},
                F(243)}))
        return true;
    return bahia ? ct == 245 : ct == 119;
}

bool TributadaExterior(int ct) {
    return Em(ct, {F(101), F(102), F(116), F(117), F(122), F(212), F(213), F(234), F(237), F(241), F(243)});
}

QChar Caracter(const QString& texto, int i) {
    return i < texto.size() ? texto[i] : QChar();
}

} // namespace

Moeda AliqInternaProdutoSE(const QString& mat_id, QDate data) {
    TNQuery q(QStringLiteral("select mat_st_cf,mat_ncm from materiais where mat_id=") +
              TextoSQL(mat_id.trimmed()));
    const QString codigo = q.Eof() ? QString() : q.Fields(0).AsString().trimmed();
    bool ok = false;
    if (codigo.size() == 4) {
        const int centesimos = codigo.toInt(&ok);
        if (ok && centesimos >= 0) {
            // A code the state's rules gave only says the rate of the day the product was saved: the sale
            // takes its own date's. Any other rate code stands (20,5 % is "2050").
            const Moeda taxa = Moeda(centesimos) / Moeda(100);
            bool daRegra = false;
            for (bool reduzida : {false, true})
                for (const Moeda t : TdmoB::TaxasInternasDoEstado(QStringLiteral("SE"), reduzida))
                    daRegra = daRegra || t == taxa;
            if (!daRegra) return taxa;
        }
    } else {
        const int aliquota = codigo.left(2).toInt(&ok);
        if (ok) return Moeda(aliquota);
    }
    // Without its own code the product takes the state's dated rate for its NCM.
    const QString ncm = q.Eof() ? QString() : q.Fields(1).AsString().trimmed();
    Moeda fcp, baseDifal;
    return TdmoB::AliqIcmsInterna(QStringLiteral("SE"), false, ncm, fcp, QDateTime(data, QTime(0, 0)),
                                  baseDifal);
}

Moeda AliqInternaProdutoBA(const QString& mat_id, QDate data) {
    const QString codigo = Bdfb->SelectUmValor(
        QStringLiteral("select mat_st_cf from materiais where mat_id=") + TextoSQL(mat_id.trimmed()));
    // Goods Lei 7.014/1996 art. 16 taxes by kind take that rate of the sale's date; any other code (the
    // general rate, a reduced load's, which the base reduction brings about) the state's general rate.
    if (const std::optional<Moeda> propria = AliqInternaDaMercadoria(QStringLiteral("BA"), codigo, data))
        return *propria;
    Moeda fcp, baseDifal;
    return TdmoB::AliqIcmsInterna(QStringLiteral("BA"), false, QString(), fcp, QDateTime(data, QTime(0, 0)),
                                  baseDifal);
}

Moeda AliqIcmsItemNota(const QString& uf, const QString& cst, int CT, const QString& mat_id, QChar incid_imp,
                       bool TEM_DIFERIMENTO, const QString& not_tipo, bool isento, QDate dataNota) {
    const QChar situacao = Caracter(cst, 1);
    if (SemIcmsProprio(cst) || situacao == u'6') return Moeda();
    if ((CT == 119 || CT == 233) && incid_imp == u'N') return Moeda();
    // A note without a date yet is one being made today.
    const QDate dia = dataNota.isValid() ? dataNota : DataHoraServidor.date();
    const std::optional<Moeda> importado = uf != UFEmpresa && uf != QLatin1String("EX")
                                               ? AliqIcmsInterestadualImportado(Caracter(cst, 0), dia)
                                               : std::nullopt;
    const bool bahia = UFEmpresa == QLatin1String("BA");
    if (!UFEmiteNotas(UFEmpresa)) {
        MostraMensagem(MsgNaoEmiteDaUF(UFEmpresa));
        return Moeda(-1);
    }
    const auto interna = [&] {
        return bahia ? AliqInternaProdutoBA(mat_id, dia) : AliqInternaProdutoSE(mat_id, dia);
    };
    if (uf == UFEmpresa) return ZeroMesmoEstado(bahia, CT) ? Moeda() : interna();
    if (uf == QLatin1String("EX")) return TributadaExterior(CT) && !TEM_DIFERIMENTO ? interna() : Moeda();
    if (ZeroOutroEstado(CT)) return Moeda();
    if (importado) return *importado;
    if (DozeOutroEstado(bahia, CT)) return AliqIcmsInterestadualGeral(dia);
    // The partner's state is the origin: a purchase from the south takes 7.
    return TdmoB::AliqIcmsInterestadual(uf, UFEmpresa, QDateTime(dia, QTime(0, 0)));
}

Moeda AliqIcmsInternaST(int cfop, const QString& cst, const QString& uf, QDate dataNota,
                        const QString& matId) {
    const QChar s = Caracter(cst, 1);
    const bool comST = cfop > 4999 ? (s == u'1' || s == u'3' || s == u'7')
                                   : (s == u'1' || s == u'3' || s == u'6' || s == u'7' || s == u'9');
    const QDate dia = dataNota.isValid() ? dataNota : DataHoraServidor.date();
    // The whole load the substitution charges: the state's internal rate and its poverty fund's points for
    // the product, which the XML states apart (pFCPST).
    if (!comST) return Moeda();
    // Bahia's own goods by kind bear their own rate there, as the company's own sale of them does.
    const Moeda interna = uf == QLatin1String("BA") && UFEmpresa == uf
                              ? AliqInternaProdutoBA(matId, dia)
                              : TdmoB::AliqIcmsInterestadual(uf, uf, QDateTime(dia, QTime(0, 0)));
    return interna + TdmoB::FcpDoItem(uf, matId, dia);
}

// Serial numbers of a note: the unit-by-unit check run before a note moves stock, and the list menu item
// of their definition.
#include "notes/nota_series.h"

#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "production/frmserie1.h"
#include "stock/movimenta_estoque.h"

#include <QStringList>
#include <vector>

std::function<void(int not_id)> RelNumerosSerieNota = [](int not_id) {
    const bool entrada = Bdfb->Select_Campo(QStringLiteral("NOT_ES"), QStringLiteral("NOTAS"),
                                            QStringLiteral("NOT_ID"), not_id) == QStringLiteral("E");
    TdmoB::DefineNS1(not_id, 0, u' ', u' ', entrada ? u'E' : u'S', true);
};

namespace {

constexpr int DireitoDefineSerie = 57; // USU_D_NS

const QString ComSerie = QStringLiteral("m.mat_ns in (\"C\",\"P\",\"F\")");

// Units of one item row (entry) or of one product (exit).
struct Unidades {
    int mat_pk = 0;
    qint64 restantes = 0;
};

// The whole units of a serial-controlled quantity; a fraction can't be matched by serials, so it marks
// the definition as inexact.
qint64 UnidadesInteiras(const QString& texto, bool& exato) {
    Moeda q;
    if (!Moeda::DeTexto(texto, q)) {
        exato = false;
        return 0;
    }
    if (q.Bruto() % Moeda::Escala != 0) exato = false;
    return q.Bruto() / Moeda::Escala;
}

QString MensagemItemRemovido(int mat_pk) {
    return QStringLiteral("Atenção. O ítem  \"") + TdmoB::mat_id(mat_pk) +
           QStringLiteral("\"  foi removido dessa nota, mas tinha Números de Série ") +
           QStringLiteral("vinculados a ele. Você deve adcioná-lo novamente a esta nota ") +
           QStringLiteral("para poder corrigir a definição de Números de Série.");
}

// A linked serial: its kind (C, P or F), key and product.
struct SerieLigada {
    QChar tipo;
    QString chave;
    int mat_pk = 0;
};

void LeSeries(QChar tipo, const QString& consulta, std::vector<SerieLigada>& series) {
    QStringList chaves, produtos;
    Bdfb->Consulta_Em_StringList(consulta, &chaves, &produtos);
    for (int i = 0; i < chaves.size(); ++i)
        series.push_back({tipo, chaves[i], produtos[i].toInt()});
}

std::vector<SerieLigada> SeriesDaNota(int not_id, bool entrada) {
    const QString nota = NumeroSQL(not_id);
    std::vector<SerieLigada> series;
    if (entrada) {
        LeSeries(u'C', "select nsc_id,mat_pk from ns_comp where nsc_e=\"N\" and ln_id_e=" + nota, series);
        LeSeries(u'P', "select nsp_id,mat_pk from ns_prod where nsp_e=\"N\" and ln_id_e=" + nota, series);
        LeSeries(u'F',
                 "select ns_pk,mat_pk from ns_fab where ns_situacao in (\"0E\",\"SE\") and ns_tip=\"1\" and "
                 "ns_doc=" +
                     nota,
                 series);
    } else {
        LeSeries(u'C', "select nsc_id,mat_pk from ns_comp where nsc_s=\"N\" and ln_id_s=" + nota, series);
        LeSeries(u'P', "select nsp_id,mat_pk from ns_prod where nsp_s=\"N\" and not_id_s=" + nota, series);
        LeSeries(u'F',
                 "select ns_pk,mat_pk from ns_fab where ns_situacao in (\"0S\",\"ES\") and ns_tip=\"1\" and "
                 "ns_doc=" +
                     nota,
                 series);
    }
    return series;
}

bool ConfereEntrada(int not_id) {
    QStringList produtos, quantidades;
    Bdfb->Consulta_Em_StringList(
        "select m.mat_pk,i.itn_quant from itemns i join materiais m on m.mat_id=i.mat_id where " + ComSerie +
            " and i.not_id=" + NumeroSQL(not_id) + " order by i.itn_idx,i.itn_id",
        &produtos, &quantidades);
    bool exato = true;
    std::vector<Unidades> itens;
    for (int i = 0; i < produtos.size(); ++i)
        itens.push_back({produtos[i].toInt(), UnidadesInteiras(quantidades[i], exato)});
    for (const SerieLigada& s : SeriesDaNota(not_id, true)) {
        auto it = std::find_if(itens.begin(), itens.end(),
                               [&](const Unidades& u) { return u.mat_pk == s.mat_pk && u.restantes > 0; });
        if (it == itens.end()) {
            MostraMensagem(MensagemItemRemovido(s.mat_pk));
            return false;
        }
        --it->restantes;
    }
    return exato &&
           std::all_of(itens.begin(), itens.end(), [](const Unidades& u) { return u.restantes == 0; });
}

bool ConfereSaida(int not_id) {
    QStringList produtos, quantidades;
    Bdfb->Consulta_Em_StringList(
        "select m.mat_pk,sum(i.itn_quant) from itemns i join materiais m on m.mat_id=i.mat_id where " +
            ComSerie + " and i.not_id=" + NumeroSQL(not_id) + " group by m.mat_pk",
        &produtos, &quantidades);
    bool exato = true;
    std::vector<Unidades> itens;
    for (int i = 0; i < produtos.size(); ++i)
        itens.push_back({produtos[i].toInt(), UnidadesInteiras(quantidades[i], exato)});
    bool sobra = false;
    for (const SerieLigada& s : SeriesDaNota(not_id, false)) {
        auto it =
            std::find_if(itens.begin(), itens.end(), [&](const Unidades& u) { return u.mat_pk == s.mat_pk; });
        if (it != itens.end() && it->restantes > 0) {
            --it->restantes;
            continue;
        }
        const QString produto = TdmoB::mat_id(s.mat_pk);
        if (it != itens.end()) {
            MostraMensagem(QStringLiteral("Números de Série do ítem ") + produto +
                           QStringLiteral(" sobrando.\r\rConfira a definição de Números de Série"));
            sobra = true;
            continue;
        }
        if (s.tipo == u'F') {
            MostraMensagem(MensagemItemRemovido(s.mat_pk));
            return false;
        }
        // A serial of a product taken off the note goes back to stock.
        // Only while it is still this note's: another workstation may have moved it meanwhile.
        if (s.tipo == u'C')
            Bdfb->ExecSQL("update ns_comp set nsc_s=null,ln_id_s=null,ns_situacao=\"E\" where nsc_id=" +
                          s.chave + " and ln_id_s=" + NumeroSQL(not_id));
        else
            Bdfb->ExecSQL("update ns_prod set nsp_s=null,not_id_s=null,ns_situacao=\"E\" where nsp_id=" +
                          s.chave + " and not_id_s=" + NumeroSQL(not_id));
        MostraMensagem(QStringLiteral("O NS ") + s.chave + QStringLiteral(" do ítem ") + produto +
                       QStringLiteral(" foi desvinculado dessa nota pois estava sobrando.") +
                       QStringLiteral("\r\r") + QStringLiteral("Confira os Números de Série."));
    }
    return exato && !sobra &&
           std::all_of(itens.begin(), itens.end(), [](const Unidades& u) { return u.restantes == 0; });
}

} // namespace

namespace NotaS {

bool ConfereNumerosSerieNota(int not_id, QChar es) {
    return es == u'E' ? ConfereEntrada(not_id) : ConfereSaida(not_id);
}

void DefinirNmerosdeSrie1Click(int not_id, TipoListaNotas tipo) {
    if (!TemDireito(DireitoDefineSerie)) {
        MostraMensagem(MsgSemAcesso);
        return;
    }
    if (not_id == 0) return;
    if (tipo == TipoListaNotas::Orcamentos) {
        if (Bdfb->Select_Campo(QStringLiteral("NOT_SITUACAO"), QStringLiteral("NOTAS"),
                               QStringLiteral("NOT_ID"), not_id) == QStringLiteral("N")) {
            MostraMensagem(QStringLiteral("Esta é uma nota já confirmada."));
            return;
        }
    } else if (tipo == TipoListaNotas::Canceladas ||
               Bdfb->Select_Campo(QStringLiteral("NOT_POSICAO"), QStringLiteral("NOTAS"),
                                  QStringLiteral("NOT_ID"), not_id) != QStringLiteral("T")) {
        RelNumerosSerieNota(not_id);
        return;
    }
    const int ct = Bdfb->Select_Campo(QStringLiteral("NOT_CT"), QStringLiteral("NOTAS"),
                                      QStringLiteral("NOT_ID"), not_id)
                       .toInt();
    static const QList<int> saidas = {201, 202, 203, 204, 205, 206, 208, 211, 214, 217, 218, 220, 224, 233};
    if (ct <= 104 || ct == 116 || ct == 119)
        TdmoB::DefineNS1(not_id, 0, u' ', u'0', u'E', false);
    else if (saidas.contains(ct))
        TdmoB::DefineNS1(not_id, 0, u'E', u'N', u'S', false);
}

} // namespace NotaS

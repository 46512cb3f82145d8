#include "production/lotes_alteracoes.h"

#include "core/bdfb.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "production/lotes_apoio.h"
#include "stock/dmob_estoque.h"

namespace {

constexpr int DiasDataLote = 370;

std::function<bool(int)>& ChecaInativo() {
    static std::function<bool(int)> checa;
    return checa;
}

QString TextoDaEtiqueta(const QString& id) {
    if (id.isEmpty()) return {};
    return Bdfb->Select_Campo(QStringLiteral("TXT_TEXTO"), QStringLiteral("TEXTO"), QStringLiteral("TXT_ID"),
                              id.toInt());
}

QString BuscaTexto(const QString& texto) {
    return Bdfb->SelectUmValor(QStringLiteral("select txt_id from texto where txt_texto=") + TextoSQL(texto));
}

} // namespace

std::function<bool(int)> InstalaChecaInativoLotes(std::function<bool(int)> checa) {
    std::swap(ChecaInativo(), checa);
    return checa;
}

bool ChecaInativoLotes(int p_id) {
    return !ChecaInativo() || ChecaInativo()(p_id);
}

QString SituacaoGravadaLote(int lop_id) {
    return Bdfb->Select_Campo(QStringLiteral("LOP_SITUACAO"), QStringLiteral("LOTEP"),
                              QStringLiteral("LOP_ID"), lop_id);
}

bool DataLoteAceita(QDate data) {
    return QDateTime(data, QTime(0, 0)) >= DataHoraServidor.addDays(-DiasDataLote);
}

int IdTextoEtiqueta(const QString& texto) {
    QString id = BuscaTexto(texto);
    if (id.isEmpty()) {
        Bdfb->ExecSQL(QStringLiteral("insert into texto(txt_id,txt_texto)values(") +
                      SQLProximoId(QStringLiteral("TEXTO"), QStringLiteral("TXT_ID")) + u',' +
                      TextoSQL(texto) + u')');
        id = BuscaTexto(texto);
    }
    return id.toInt();
}

void GravaEtiquetasLote(int lop_id, const QString& texto1, const QString& texto2) {
    const std::pair<const char*, const QString*> colunas[] = {{"txt_id_etiq1", &texto1},
                                                              {"txt_id_etiq2", &texto2}};
    for (const auto& [coluna, texto] : colunas) {
        const QString valor =
            texto->trimmed().isEmpty() ? QStringLiteral("null") : QString::number(IdTextoEtiqueta(*texto));
        Bdfb->ExecSQL(QStringLiteral("update lotep set %1=%2 where lop_id=%3")
                          .arg(QLatin1String(coluna), valor)
                          .arg(lop_id));
    }
}

void LeEtiquetasLote(int lop_id, QString& texto1, QString& texto2) {
    const QString lote = QString::number(lop_id);
    texto1 = TextoDaEtiqueta(
        Bdfb->SelectUmValor(QStringLiteral("select txt_id_etiq1 from lotep where lop_id=") + lote));
    texto2 = TextoDaEtiqueta(
        Bdfb->SelectUmValor(QStringLiteral("select txt_id_etiq2 from lotep where lop_id=") + lote));
}

bool MudaProdutoLote(int lop_id, const QString& mat_id) {
    const QString lote = QString::number(lop_id);
    const QString pk = QString::number(TdmoB::mat_pk(mat_id));
    // The product and its serials change together, or not at all, and only while the lot is open: one
    // confirmed on another workstation since it was read has moved the old product's stock.
    const QStringList lista = {
        QStringLiteral("update lotep set ") + CampoIgualTexto(QStringLiteral("mat_id"), mat_id.trimmed()) +
            QStringLiteral(",lop_data=\"TODAY\" where lop_id=") + lote,
        QStringLiteral("update ns_prod set mat_pk=") + pk +
            QStringLiteral(" where nsp_e=\"L\" and ln_id_e=") + lote,
        QStringLiteral("update ns_comp set mat_pk=") + pk +
            QStringLiteral(" where nsc_e=\"L\" and ln_id_e=") + lote,
    };
    return EmTransacao([&](TransacaoBanco& t) {
        ReivindicaLoteAberto(t, lop_id);
        t.Executa(lista);
    });
}

#include "production/lotes_alteracoes.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "production/lotes.h"
#include "production/lotes_apoio.h"
#include "production/numeros_serie.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"
#include "taxrules/bloqueio_fiscal.h"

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

// The key of the shared remark text, inside the operation: the lowest row with it, or a new row whose key
// the generator draws.
QString IdTextoEtiqueta(TransacaoBanco& t, const QString& texto) {
    const QString id = Bdfb->SelectUmValor(QStringLiteral("select min(txt_id) from texto where txt_texto=") +
                                           TextoSQL(texto));
    if (!id.isEmpty()) return id;
    const QString novo = QString::number(Bdfb->novo_id(QStringLiteral("TEXTO"), QStringLiteral("TXT_ID")));
    t.Executa(QStringLiteral("insert into texto(txt_id,txt_texto)values(") + novo + u',' + TextoSQL(texto) +
              u')');
    return novo;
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

bool LoteNoPeriodoAberto(int lop_id) {
    TNQuery q(QStringLiteral("select lop_situacao,lop_data from lotep where lop_id=") +
              QString::number(lop_id));
    if (q.Eof() || q.Fields(0).AsString().trimmed() != LoteCodigos::Confirmado) return true;
    return PeriodoFiscalAberto(q.Fields(1).AsDateTime());
}

bool DataLoteAceita(QDate data) {
    return QDateTime(data, QTime(0, 0)) >= DataHoraServidor.addDays(-DiasDataLote);
}

EtiquetasLote LeEtiquetasLote(int lop_id) {
    EtiquetasLote e;
    Bdfb->UmRegistro(QStringLiteral("select txt_id_etiq1,txt_id_etiq2 from lotep where lop_id=") +
                         QString::number(lop_id),
                     e.id1, e.id2);
    e.texto1 = TextoDaEtiqueta(e.id1);
    e.texto2 = TextoDaEtiqueta(e.id2);
    return e;
}

bool GravaEtiquetasLote(int lop_id, const EtiquetasLote& lidas, const QString& texto1,
                        const QString& texto2) {
    const struct {
        const char* coluna;
        const QString& id;
        const QString& lido;
        const QString& novo;
    } colunas[] = {{"txt_id_etiq1", lidas.id1, lidas.texto1, texto1},
                   {"txt_id_etiq2", lidas.id2, lidas.texto2, texto2}};
    // A text another workstation inserts at the same time is refused by its unique index: started over,
    // the operation finds that row.
    return EmTransacaoRepetindo([&](TransacaoBanco& t) {
        for (const auto& c : colunas) {
            if (c.novo.trimmed() == c.lido.trimmed()) continue;
            const QString valor =
                c.novo.trimmed().isEmpty() ? QStringLiteral("null") : IdTextoEtiqueta(t, c.novo);
            const QString comoLido = c.id.isEmpty() ? QStringLiteral(" is null") : u'=' + c.id;
            t.Reivindica(QStringLiteral("update lotep set %1=%2 where lop_id=%3 and %1%4")
                             .arg(QLatin1String(c.coluna), valor, QString::number(lop_id), comoLido),
                         MsgEtiquetasAlteradas);
        }
    });
}

void MovimentosAcompanhamDataLote(TransacaoBanco& t, int lop_id, QDate data) {
    t.Reivindica(QStringLiteral("update lotep set lop_situacao=lop_situacao where lop_id=") + Num(lop_id) +
                     QStringLiteral(" and lop_situacao=\"C\" and lop_data_c is null"),
                 MsgLoteNaoMaisConfirmado);
    TdmoB::RedataMovimentos(t, FluxoProducao, lop_id, data);
}

bool MudaProdutoLote(int lop_id, const QString& mat_id) {
    const QString lote = QString::number(lop_id);
    const QString pk = QString::number(TdmoB::mat_pk(mat_id));
    // The product and its serials change together, or not at all, and only while the lot is open: one
    // confirmed on another workstation since it was read has moved the old product's stock. A write of the
    // lot at the same instant only makes it start over.
    const QStringList lista = {
        QStringLiteral("update lotep set ") + CampoIgualTexto(QStringLiteral("mat_id"), mat_id.trimmed()) +
            QStringLiteral(",lop_data=") + DataSQL(HojeEmpresa()) + QStringLiteral(" where lop_id=") + lote,
        QStringLiteral("update ns_prod set mat_pk=") + pk +
            QStringLiteral(" where nsp_e=\"L\" and ln_id_e=") + lote,
        QStringLiteral("update ns_comp set mat_pk=") + pk +
            QStringLiteral(" where nsc_e=\"L\" and ln_id_e=") + lote,
        // The manufacturer serials the lot creates are made by it: they are the new product's too.
        QStringLiteral("update ns_fab set mat_pk=") + pk + QStringLiteral(" where ns_situacao=") +
            TextoSQL(SerieCodigos::FabCriandoEntrada) + QStringLiteral(" and ns_tip=") +
            TextoSQL(SerieCodigos::DocLote) + QStringLiteral(" and ns_doc=") + lote,
    };
    return EmTransacaoRepetindo([&](TransacaoBanco& t) {
        ReivindicaLoteAberto(t, lop_id);
        // A unit of the old product coming back through the lot keeps its product and its history.
        if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from ns_fab where ns_situacao=") +
                                TextoSQL(SerieCodigos::FabRetornando) + QStringLiteral(" and ns_tip=") +
                                TextoSQL(SerieCodigos::DocLote) + QStringLiteral(" and ns_doc=") + lote)
                .toInt() > 0)
            t.Recusa(MsgRetornoImpedeMudarProduto);
        t.Executa(lista);
    });
}

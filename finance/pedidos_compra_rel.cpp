#include "finance/pedidos_compra_rel.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "finance/pedidos_compra.h"

namespace PedidosCompra {

namespace {

QString Valor(Moeda v) {
    return FormataValorVirgula(v);
}

QString Data(const TCampo& c) {
    return c.IsNull() ? QString() : FormataData(c.AsDate());
}

QString Login(const TCampo& usuario) {
    if (usuario.IsNull()) return {};
    return Bdfb->Select_Campo(QStringLiteral("usu_login"), QStringLiteral("usuario"),
                              QStringLiteral("usu_id"), usuario.AsInteger());
}

void Parcelas(QStringList& stl, int oc_id, QDate faturamento) {
    TNQuery q(QStringLiteral("select * from ordcompra_cp where oc_id=") + QString::number(oc_id) +
              QStringLiteral(" order by occ_data"));
    bool primeira = true;
    for (; !q.Eof(); q.Next()) {
        const QDate dia = q.FieldByName(QStringLiteral("OCC_DATA")).AsDate();
        const qint64 dias = faturamento.isValid() ? faturamento.daysTo(dia) : 0;
        stl << (primeira ? QStringLiteral("Condicoes de Pagamento:") : QString(23, u' ')) +
                   QStringLiteral("     ") + AlinhaDireita(QString::number(dias), 4) +
                   QStringLiteral(" dias       ") + FormataData(dia) + QStringLiteral("  ") +
                   AlinhaDireita(Valor(q.FieldByName(QStringLiteral("OCC_VALOR")).AsMoeda()), 15);
        primeira = false;
    }
}

// The product title, one line per item of the select and the two total lines.
void Produtos(QStringList& stl, const QString& select, Moeda valorReais) {
    stl << QStringLiteral(
        "Produtos:                                                     Qtd         Unit       "
        "Valor    Receb");
    Moeda total;
    TNQuery q(select);
    for (; !q.Eof(); q.Next()) {
        const Moeda quant = q.FieldByName(QStringLiteral("IOC_QUANT")).AsMoeda();
        // The stored price has more than four decimals: printed and valued as the screen does.
        const double preco = q.FieldByName(QStringLiteral("IOC_PRCOM")).AsFloat();
        const Moeda valor = ValorItem(quant, preco);
        total += valor;
        stl << QStringLiteral("     ") +
                   PreencheDireita(q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(), 20, u' ') +
                   u' ' +
                   DescricaoColuna(q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString().trimmed(), 30) +
                   u' ' + AlinhaDireita(FormataMoedaCurta(quant), 8) + u' ' +
                   AlinhaDireita(FormataCincoCasas(preco), 12) + AlinhaDireita(Valor(valor), 12) + u' ' +
                   AlinhaDireita(FormataMoedaCurta(q.FieldByName(QStringLiteral("IOC_QUANT_R")).AsMoeda()),
                                 8);
    }
    stl << QString();
    stl << AlinhaDireita(QStringLiteral("Total:   ") + Valor(total), 90);
    stl << AlinhaDireita(QStringLiteral("Total em Real:   ") + Valor(valorReais), 90);
}

QDate PrevisaoRecebimento(const TZorbQuery& q) {
    const QDate fatur = q.FieldByName(QStringLiteral("OC_DATA_FATUR")).AsDate();
    return fatur.isValid() ? fatur.addDays(q.FieldByName(QStringLiteral("OC_PRAZO_ENT")).AsInteger())
                           : QDate();
}

} // namespace

QStringList LinhasOrdemCompra(int oc_id) {
    QStringList stl;
    const QString id = QString::number(oc_id);
    TNQuery q(
        QStringLiteral("select a.*,b.p_nome,c.p_nome as p_nome_trans from ordcompra a left join cliente c "
                       "on a.p_id_trans=c.p_id, cliente b where a.p_id=b.p_id and a.oc_id=") +
        id);
    if (q.Eof()) return stl;
    const QString rule(99, u'-');
    auto campo = [&q](const char* c) { return q.FieldByName(QLatin1String(c)); };
    auto texto = [&campo](const char* c) { return campo(c).AsString().trimmed(); };
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("ORDEM DE COMPRA            Numero ") + ZerosEsquerda(oc_id, 6) +
               QStringLiteral("  de   ") + Data(campo("OC_DATA"));
    stl << QString();
    const QString situacao = texto("OC_SITUACAO");
    stl << QStringLiteral("Situacao: ") + NomeSituacao(situacao.isEmpty() ? QChar(u'C') : situacao.at(0));
    stl << QStringLiteral("Criada por: ") + Login(campo("USU_ID")) + QStringLiteral("     Alterada por: ") +
               Login(campo("USU_ID_ALTER")) + QStringLiteral("     Aprovada por: ") +
               Login(campo("USU_ID_APRV"));
    stl << QString() << rule;
    stl << QStringLiteral("| Fornecedor: ") + texto("P_ID") + u'-' + texto("P_NOME") +
               QStringLiteral(" | Contato: ") + texto("OC_CONTATO")
        << rule;
    if (campo("P_ID_TRANS").IsNull())
        stl << QStringLiteral("| Transport.: Indefinida");
    else if (campo("P_ID_TRANS").AsInteger() == 0)
        stl << QStringLiteral("| Transport.: O mesmo");
    else
        stl << QStringLiteral("| Transport.: ") + texto("P_ID_TRANS") + u'-' + texto("P_NOME_TRANS");
    stl << rule;
    stl << QStringLiteral("| Frete: ") +
               (texto("OC_FRETE_CONTA") == u'1' ? QStringLiteral("Emitente(CIF)")
                                                : QStringLiteral("Destinatário(FOB)")) +
               QStringLiteral("   |   Vlr. Frete: ") + Valor(campo("OC_FRETE").AsMoeda()) +
               QStringLiteral("  |  Dt. Faturamento: ") + Data(campo("OC_DATA_FATUR"))
        << rule;
    stl << QStringLiteral("| Prazo Entrega: ") + texto("OC_PRAZO_ENT") +
               QStringLiteral(" dia(s)   |    Previsão Receb.: ") + FormataData(PrevisaoRecebimento(q))
        << rule;
    const QString moeda = texto("OC_MOEDA");
    const QString taxa = Valor(campo("OC_TX_CAMBIO").AsMoeda());
    stl << QStringLiteral("| Local Entrega:  ") + texto("OC_LENTREGA") + QStringLiteral("   |   Moeda:  ") +
               (moeda == u'R'   ? QStringLiteral("Real")
                : moeda == u'D' ? QStringLiteral("Dolar   |   Tx.Cambio:  ") + taxa
                                : QStringLiteral("Euro   |   Tx.Cambio:  ") + taxa)
        << rule;
    Parcelas(stl, oc_id, campo("OC_DATA_FATUR").AsDate());
    stl << rule;
    Produtos(stl,
             QStringLiteral("select * from ordcompra_item where oc_id=") + id +
                 QStringLiteral(" order by mat_id"),
             campo("OC_VALOR").AsMoeda());
    stl << rule;
    stl << QStringLiteral("Obs: ") + texto("OC_OBS") << rule;
    stl << QStringLiteral(
        "Recebimento:                   Qtd    Nota  Data        Observacao                     "
        "Usuario");
    TNQuery r(QStringLiteral(
                  "select a.*,b.mat_descricao from  ordcompra_rec a, materiais b where a.mat_id=b.mat_id "
                  "and a.oc_id=") +
              id + QStringLiteral(" order by ocr_data,ocr_id"));
    for (; !r.Eof(); r.Next()) {
        const TCampo nota = r.FieldByName(QStringLiteral("NOT_NUM"));
        stl << QStringLiteral("     ") +
                   PreencheDireita(r.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(), 20, u' ') +
                   u' ' +
                   AlinhaDireita(FormataMoedaCurta(r.FieldByName(QStringLiteral("IOC_QUANT")).AsMoeda()), 8) +
                   QStringLiteral("  ") +
                   AlinhaDireita(nota.IsNull() ? QString() : QString::number(qRound64(nota.AsFloat())), 6) +
                   QStringLiteral("  ") + Data(r.FieldByName(QStringLiteral("OCR_DATA"))) +
                   QStringLiteral("  ") +
                   DescricaoColuna(r.FieldByName(QStringLiteral("OCR_OBS")).AsString().trimmed(), 30) + u' ' +
                   Login(r.FieldByName(QStringLiteral("USU_ID")));
    }
    stl << QStringLiteral("<hr>");
    return stl;
}

QStringList LinhasFaturadas(QDate inicio, QDate fim) {
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    TNQuery q(QStringLiteral("select a.*,b.p_nome from ordcompra a,cliente b where a.p_id=b.p_id and ") +
              PeriodoSQL(QStringLiteral("a.oc_data_fatur"), inicio, fim) +
              QStringLiteral(" and oc_situacao in(\"F\",\"P\",\"R\")"));
    for (; !q.Eof(); q.Next()) {
        const int oc_id = q.FieldByName(QStringLiteral("OC_ID")).AsInteger();
        const QDate fatur = q.FieldByName(QStringLiteral("OC_DATA_FATUR")).AsDate();
        stl << QStringLiteral("<hr>");
        stl << QStringLiteral("| Número: ") + QString::number(oc_id) +
                   QStringLiteral(" |  Dt. Faturamento: ") + FormataData(fatur);
        stl << QStringLiteral("| Fornecedor: ") + q.FieldByName(QStringLiteral("P_ID")).AsString().trimmed() +
                   u'-' + q.FieldByName(QStringLiteral("P_NOME")).AsString().trimmed();
        stl << QStringLiteral("| Prazo Entega: ") +
                   q.FieldByName(QStringLiteral("OC_PRAZO_ENT")).AsString().trimmed() +
                   QStringLiteral(" dia(s)  |  Previsão Receb.: ") + FormataData(PrevisaoRecebimento(q));
        stl << QStringLiteral("<hr>");
        Parcelas(stl, oc_id, fatur);
        stl << QStringLiteral("<hr>");
        Produtos(stl,
                 QStringLiteral(
                     "select a.*,b.mat_descricao as mat_desc_cad from ordcompra_item a,materiais b where "
                     "a.mat_id=b.mat_id and oc_id=") +
                     QString::number(oc_id) + QStringLiteral(" order by mat_id"),
                 q.FieldByName(QStringLiteral("OC_VALOR")).AsMoeda());
        stl << QStringLiteral("<hr>");
    }
    return stl;
}

void MostraOrdemAtual(int oc_id) {
    const QStringList stl = LinhasOrdemCompra(oc_id);
    if (!stl.isEmpty()) TdmoB::TelaRelatorioWeb(stl);
}

void MostraListagemFaturadas() {
    QDateTime inicio(DataHoraServidor.date().addDays(-1), QTime(0, 0));
    QDateTime fim = inicio;
    if (!PedeIntervaloDatas(QStringLiteral("Defina o período de faturamento"), inicio, fim)) return;
    TdmoB::TelaRelatorioWeb(LinhasFaturadas(inicio.date(), fim.date()));
}

} // namespace PedidosCompra

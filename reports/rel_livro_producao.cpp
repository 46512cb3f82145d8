#include "reports/rel_livro_producao.h"

#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/preco_unitario.h"
#include "core/quantidade_por_unidade.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/listagem_apoio.h"
#include "reports/quadro_relatorios.h"
#include "stock/quantidades.h"
#include "taxrules/cfop.h"

#include <QHash>

#include <algorithm>

namespace {

// Fixed assets, use and consumption, and the return of goods sent for demonstration stay out of the book.
const QString CfopsForaDoLivro = QStringLiteral(
    "1551,1552,1553,1554,1555,2551,2552,2553,2554,2555,3551,3552,3553,3554,3555,5551,5552,5553,5554,5555,"
    "6551,6552,6553,6554,6555,7551,7552,7553,7554,7555,5922,6922,7922");

struct Movimento {
    int dia;
    bool entrada;
    Moeda quantidade; // what enters or leaves the balance, never negative; exact, as the documents say
    QString texto;    // the line without the running balance
};

Moeda Absoluto(Moeda valor) {
    return valor < Moeda() ? -valor : valor;
}

QString Quantidade(Moeda valor) {
    return FormataMoedaCurta(valor);
}

QString Direcao(bool entrada) {
    return entrada ? QStringLiteral("ENT ") : QStringLiteral("SAI ");
}

// The value and IPI columns of production lines.
QString ZeroValor() {
    return ColunaMilhar(Moeda(), 12);
}

} // namespace

void MontaLivroProducao(int mes, int ano, QStringList& linhas) {
    const QDate inicio(ano, mes, 1);
    const QDate fim = inicio.addMonths(1).addDays(-1);
    const QDate anterior = inicio.addMonths(-1);
    linhas << QStringLiteral("Livro de Produção                      Período: Mês ") + QString::number(mes) +
                  QStringLiteral(" de ") + QString::number(ano)
           << QStringLiteral("<hr>");

    QHash<QString, Moeda> saldosAnteriores;
    {
        TNQuery q(
            QStringLiteral("select mat_id,inv_saldo from inventario where inv_mes=%1 and inv_ano=%2 and "
                           "inv_propriedade=\"0\"")
                .arg(anterior.month())
                .arg(anterior.year()));
        for (; !q.Eof(); q.Next())
            saldosAnteriores[q.FieldByName(QStringLiteral("mat_id")).AsString().trimmed()] +=
                q.FieldByName(QStringLiteral("inv_saldo")).AsMoeda();
    }

    // The month's movements, read once and kept per product in the order read.
    QHash<QString, QList<Movimento>> movimentos;
    {
        TNQuery q(QStringLiteral("select i.mat_id,n.not_status_xml,n.not_serie,n.not_num,n.not_dh,i.itn_cfop,"
                                 "i.itn_quant,i.itn_prven,i.itn_vipi from itemns i join notas n on "
                                 "n.not_id=i.not_id where ") +
                  NotaConfirmadaSQL(QStringLiteral("n.")) +
                  QStringLiteral(" and coalesce(n.not_posicao,\"\")<>\"T\" and n.not_dh_c is null and "
                                 "coalesce(n.not_vinculada,\"\")=\"\" and i.itn_cfop not in (") +
                  CfopsForaDoLivro + QStringLiteral(") and ") +
                  PeriodoSQL(QStringLiteral("n.not_dh"), inicio, fim) +
                  QStringLiteral(" order by n.not_dh,i.not_id,i.itn_id"));
        for (; !q.Eof(); q.Next()) {
            const int cfop = q.FieldByName(QStringLiteral("itn_cfop")).AsInteger();
            const Moeda quant = q.FieldByName(QStringLiteral("itn_quant")).AsMoeda();
            const QDate dh = q.FieldByName(QStringLiteral("not_dh")).AsDate();
            // The direction follows the item's CFOP, not the note.
            const bool entrada = cfop <= 4999;
            const QString texto =
                (q.FieldByName(QStringLiteral("not_status_xml")).AsInteger() == 3
                     ? QStringLiteral("     NFE    ")
                     : QStringLiteral("     NF     ")) +
                CampoEsquerda(q.FieldByName(QStringLiteral("not_serie")).AsString(), 5) +
                QStringLiteral("  ") +
                AlinhaDireita(
                    QString::number(static_cast<qint64>(q.FieldByName(QStringLiteral("not_num")).AsFloat())),
                    9) +
                QStringLiteral("  ") + FormataData(dh) + QStringLiteral("  ") +
                TCfopClass::acha_texto_cfop(cfop) + QStringLiteral("  ") + Direcao(entrada) +
                AlinhaDireita(QuantidadeTexto(quant), 11) + QStringLiteral("  ") +
                ColunaMilhar(ValorDoItem(quant, q.FieldByName(QStringLiteral("itn_prven")).AsFloat()), 12) +
                QStringLiteral("  ") + ColunaMilhar(q.FieldByName(QStringLiteral("itn_vipi")).AsMoeda(), 12) +
                QStringLiteral("  ") + QString(14, u' ');
            movimentos[q.FieldByName(QStringLiteral("mat_id")).AsString().trimmed()]
                << Movimento{dh.day(), entrada, Absoluto(quant), texto};
        }
    }
    const QString lotesContados =
        QStringLiteral(
            "l.lop_situacao=\"C\" and coalesce(l.lop_posse,\"\")=\"\" and l.lop_data_c is null and ") +
        PeriodoSQL(QStringLiteral("l.lop_data"), inicio, fim);
    {
        TNQuery q(QStringLiteral("select l.lop_id,l.mat_id,l.lop_quant,l.lop_data from lotep l where ") +
                  lotesContados + QStringLiteral(" order by l.lop_data,l.lop_id"));
        for (; !q.Eof(); q.Next()) {
            const Moeda quant = q.FieldByName(QStringLiteral("lop_quant")).AsMoeda();
            const QDate data = q.FieldByName(QStringLiteral("lop_data")).AsDate();
            // A dismantling batch (negative quantity) takes the product out.
            const bool entrada = quant > Moeda();
            const QString texto = QStringLiteral("     PRODUC ") + QString(5, u' ') + QStringLiteral("  ") +
                                  AlinhaDireita(q.FieldByName(QStringLiteral("lop_id")).AsString(), 9) +
                                  QStringLiteral("  ") + FormataData(data) + QStringLiteral("  ") +
                                  QString(7, u' ') + Direcao(entrada) + AlinhaDireita(Quantidade(quant), 11) +
                                  QStringLiteral("  ") + ZeroValor() + QStringLiteral("  ") + ZeroValor() +
                                  QStringLiteral("  ") + QString(14, u' ');
            movimentos[q.FieldByName(QStringLiteral("mat_id")).AsString().trimmed()]
                << Movimento{data.day(), entrada, Absoluto(quant), texto};
        }
    }
    {
        TNQuery q(QStringLiteral(
                      "select l.lop_id,l.mat_id produto,l.lop_quant,l.lop_data,c.mat_id,c.ilp_quant from "
                      "itemlp c join lotep l on l.lop_id=c.lop_id where ") +
                  lotesContados + QStringLiteral(" order by l.lop_data,l.lop_id,c.ilp_id"));
        for (; !q.Eof(); q.Next()) {
            const Moeda quant =
                QuantidadePorUnidade::Lida(q.FieldByName(QStringLiteral("ilp_quant")).Valor()) *
                q.FieldByName(QStringLiteral("lop_quant")).AsMoeda();
            const QDate data = q.FieldByName(QStringLiteral("lop_data")).AsDate();
            // A dismantling batch gives the component back.
            const bool entrada = quant < Moeda();
            const QString texto =
                QStringLiteral("     PRODUC ") + QString(5, u' ') + QStringLiteral("  ") +
                AlinhaDireita(q.FieldByName(QStringLiteral("lop_id")).AsString(), 9) + QStringLiteral("  ") +
                FormataData(data) + QStringLiteral("  ") + QString(7, u' ') + Direcao(entrada) +
                AlinhaDireita(Quantidade(Absoluto(quant)), 11) + QStringLiteral("  ") + ZeroValor() +
                QStringLiteral("  ") + ZeroValor() + QStringLiteral("  ") +
                CampoEsquerda(q.FieldByName(QStringLiteral("produto")).AsString().trimmed(), 14);
            movimentos[q.FieldByName(QStringLiteral("mat_id")).AsString().trimmed()]
                << Movimento{data.day(), entrada, Absoluto(quant), texto};
        }
    }

    const int produtos = static_cast<int>(
        ValorRelatorio(QStringLiteral("select count(*) from materiais where mat_livro_prod is null"))
            .ParaDouble());
    AndamentoRelatorio andamento(QStringLiteral("Livro de Produção"), produtos);
    int passo = 0;
    TNQuery p(
        QStringLiteral("select mat_id,mat_descricao,mat_unid,mat_ncm from materiais where mat_livro_prod is "
                       "null order by mat_id"));
    for (; !p.Eof(); p.Next()) {
        andamento.Passo(++passo);
        const QString mat = p.FieldByName(QStringLiteral("mat_id")).AsString().trimmed();
        const Moeda saldoAnterior = saldosAnteriores.value(mat);
        QList<Movimento> linhasProduto = movimentos.value(mat);
        if (!(saldoAnterior > Moeda()) && linhasProduto.isEmpty()) continue;
        linhas << QStringLiteral("CÓDIGO: ") + CampoEsquerda(mat, 20) + QStringLiteral(" DESCRIÇÃO: ") +
                      DescricaoColuna(p.FieldByName(QStringLiteral("mat_descricao")).AsString().trimmed(),
                                      60) +
                      QStringLiteral(" UNIDADE: ") +
                      CampoEsquerda(p.FieldByName(QStringLiteral("mat_unid")).AsString().trimmed().toUpper(),
                                    2) +
                      QStringLiteral(" NCM: ") +
                      CampoEsquerda(p.FieldByName(QStringLiteral("mat_ncm")).AsString(), 10) +
                      QStringLiteral(" SALDO ANT:") + AlinhaDireita(Quantidade(saldoAnterior), 12);
        // Day order, entries before exits within a day, otherwise as read.
        std::stable_sort(linhasProduto.begin(), linhasProduto.end(),
                         [](const Movimento& a, const Movimento& b) {
                             if (a.dia != b.dia) return a.dia < b.dia;
                             return a.entrada && !b.entrada;
                         });
        Moeda entradas, saidas, saldo = saldoAnterior;
        if (!linhasProduto.isEmpty()) {
            linhas << QStringLiteral(
                "     ESP    SÉRIE     NÚMERO  DATA        CFOP   E/S  QUANTIDADE         VALOR"
                "           IPI  CONSUMIDO POR       SALDO");
            for (const Movimento& m : linhasProduto) {
                if (m.entrada) {
                    entradas += m.quantidade;
                    saldo += m.quantidade;
                } else {
                    saidas += m.quantidade;
                    saldo -= m.quantidade;
                }
                linhas << m.texto + QStringLiteral("  ") + AlinhaDireita(Quantidade(saldo), 9);
            }
            linhas << QString();
        }
        linhas << QStringLiteral("     SUB-TOTAL                            ENTRADAS: ") +
                      AlinhaDireita(Quantidade(entradas), 12)
               << QStringLiteral("                                          SAÍDAS:   ") +
                      AlinhaDireita(Quantidade(saidas), 12)
               << QString();
    }
}

void RelLivroProducao() {
    QDateTime mes = DataHoraServidor;
    if (!PedeMesAno(QStringLiteral("Informe o mês e ano:"), mes)) return;
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    MontaLivroProducao(mes.date().month(), mes.date().year(), linhas);
    MostraListagem(linhas);
}

// The comparisons of the product table with the company group's web system: this unit's stock balances
// and its web orders sold against what the web system holds, each saved as an HTML table (.xls). The
// reply of the web system is a text page between the lines "INICIO" and "FIM". They only read.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/gravaarquivo.h"
#include "core/numerosdatas.h"
#include "core/quantidade_por_unidade.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/web.h"
#include "platform/sistema.h"
#include "reports/frmtp.h"
#include "reports/quadro_relatorios.h"
#include "reports/tabela_produtos.h"
#include "shell/instalacao.h"
#include "shell/modulob_inicio.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"
#include "stock/quantidades.h"

#include <QHash>

#include <vector>

namespace {

QString Celulas(const QStringList& celulas) {
    QStringList texto;
    for (const QString& celula : celulas)
        texto << celula.toHtmlEscaped();
    return QStringLiteral("<tr><td align=\"Right\">") + texto.join(QStringLiteral("</td><td>")) +
           QStringLiteral("</td></tr>");
}

QStringList Campos(const QString& linha) {
    QStringList campos;
    SeparaTexto(linha, u';', campos);
    return campos;
}

// The reply's lines split once and indexed by their key, so each row of this system finds its line
// without going through the whole reply again. A line found is taken; the rest stay in the reply's order.
class LinhasResposta {
public:
    LinhasResposta(const QStringList& linhas, int colunasChave) : colunas_(colunasChave) {
        campos_.reserve(linhas.size());
        for (const QString& linha : linhas) {
            campos_ << Campos(linha);
            porChave_[Chave(campos_.last())].append(campos_.size() - 1);
        }
        tomada_.assign(static_cast<std::size_t>(campos_.size()), false);
    }
    // The first line not yet taken whose key columns are `chave`, taken now; null when there is none.
    const QStringList* Toma(const QStringList& chave) {
        const auto achado = porChave_.find(chave.join(u'\x1f'));
        if (achado == porChave_.end() || achado->isEmpty()) return nullptr;
        const qsizetype i = achado->takeFirst();
        tomada_[static_cast<std::size_t>(i)] = true;
        return &campos_[i];
    }
    // The lines never taken, in the reply's order.
    QList<QStringList> Restantes() const {
        QList<QStringList> restantes;
        for (qsizetype i = 0; i < campos_.size(); ++i)
            if (!tomada_[static_cast<std::size_t>(i)]) restantes << campos_[i];
        return restantes;
    }

private:
    QString Chave(const QStringList& c) const {
        QStringList chave;
        for (int i = 0; i < colunas_; ++i)
            chave << c.value(i);
        return chave.join(u'\x1f');
    }
    int colunas_;
    QList<QStringList> campos_;
    std::vector<bool> tomada_;
    QHash<QString, QList<qsizetype>> porChave_;
};

bool SalvaEAbre(const QString& arquivo, const QStringList& linhas) {
    if (!GravaArquivoRelatorio(arquivo, linhas)) return false;
    MostraArquivoGravado(arquivo);
    return true;
}

} // namespace

bool ConfereRespostaWebVesko(QStringList& linhas, const QString& endereco) {
    const QString sufixo = endereco.isEmpty() ? QString() : u'\r' + endereco;
    if (linhas.size() < 2) {
        MostraMensagem(QStringLiteral("Consulta WebVesko Vazia.") + sufixo);
        return false;
    }
    linhas.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
    for (const char* marca : {"INICIO", "FIM"}) {
        const bool inicio = qstrcmp(marca, "INICIO") == 0;
        if (linhas.isEmpty() || (inicio ? linhas.first() : linhas.last()) != QLatin1String(marca)) {
            MostraMensagem(
                QStringLiteral("Consulta WebVesko incompleta. Falta \"%1\"").arg(QLatin1String(marca)) +
                sufixo);
            return false;
        }
        if (inicio)
            linhas.removeFirst();
        else
            linhas.removeLast();
    }
    return true;
}

void TfrmTP::NotasEmTransito(QStringList& codigos, QStringList& quantidades, QStringList& notas) {
    if (!InterruptorEmpresa(QStringLiteral("NotasEmTransitoWebVesko"), CNPJEmpresa)) return;
    QString texto;
    if (!PedeTexto(QStringLiteral("Informe os IDs das notas\rseparados por vírgula:"), texto)) return;
    QList<qint64> ids;
    for (const QString& parte : texto.split(u',')) {
        bool ok = false;
        const qint64 id = parte.trimmed().toLongLong(&ok);
        if (ok && id > 0 && !ids.contains(id)) ids << id;
    }
    auto soma = [&](const QString& codigo, Moeda quantidade) {
        const qsizetype i = codigos.indexOf(codigo);
        if (i < 0) {
            codigos << codigo;
            quantidades << QuantidadeTexto(quantidade);
        } else {
            quantidades[i] = QuantidadeTexto(ValorDeTexto(quantidades[i]) + quantidade);
        }
    };
    for (const qint64 id : ids) {
        TNQuery n(
            QStringLiteral("select n.NOT_NUM,n.NOT_DH,d.DEST_CNPJ_CPF from notas n left join notas_dest d on "
                           "d.not_id=n.not_id where n.not_id=%1")
                .arg(id));
        if (n.Eof()) continue;
        notas << QStringLiteral("Id nota em trâsito: %1     Número: ").arg(id) + n.Fields(0).AsString() +
                     QStringLiteral("     Data: ") + FormataData(n.Fields(1).AsDate()) +
                     QStringLiteral("     Destinatário: ") + FormataCPFCNPJ(n.Fields(2).AsString()) +
                     QStringLiteral("<br>");
        // A note whose denial undid its confirmation has its goods back in the stock.
        TNQuery i(QStringLiteral(
                      "select i.MAT_ID,i.ITN_QUANT,i.LOP_ID from itemns i join notas n on n.not_id=i.not_id "
                      "where n.not_id=%1 and n.not_situacao=\"N\" and n.not_dh_c is null and "
                      "n.not_desfeita is null and n.not_es=\"S\"")
                      .arg(id));
        for (; !i.Eof(); i.Next()) {
            const Moeda quantidade = i.Fields(1).AsMoeda();
            if (i.Fields(2).IsNull() || i.Fields(2).AsString().trimmed().isEmpty()) {
                soma(i.Fields(0).AsString().trimmed(), quantidade);
                continue;
            }
            TNQuery c(QStringLiteral("select MAT_ID,ILP_QUANT from itemlp where lop_id=") +
                      QString::number(i.Fields(2).AsInteger()));
            for (; !c.Eof(); c.Next())
                soma(c.Fields(0).AsString().trimmed(),
                     quantidade * QuantidadePorUnidade::Lida(c.Fields(1).Valor()));
        }
    }
}

void TfrmTP::ComparativodesaldoWebvesko1Click() {
    QStringList codigos, quantidades, notas;
    NotasEmTransito(codigos, quantidades, notas);
    const QString arquivo = EscolheArquivoRelatorio(QStringLiteral("xls"), QStringLiteral("Planilha|*.xls"),
                                                    QStringLiteral("Compara_Saldo_Zorb_WebVesko_") +
                                                        CNPJEmpresa + QStringLiteral(".xls"));
    if (arquivo.isEmpty()) return;
    const QString endereco =
        TdmoB::Ip_WebVesko() +
        QStringLiteral(":8080/webvesko/servlet/ServletListarSaldoProdutoPorUnidade?unidade=") + CNPJEmpresa;
    QStringList dados;
    AbrePaginaWeb(endereco, false, dados);
    if (!ConfereRespostaWebVesko(dados, endereco)) return;
    QStringList pagina;
    pagina << QStringLiteral("<html><head><title>Comparativo de Saldo Zorb X WebVesko</title></head><body>")
           << QStringLiteral("Comparativo de Saldo Zorb X WebVesko em ") + FormataDataHora(AgoraEmpresa()) +
                  QStringLiteral("<br><br>");
    const bool todos = PerguntaSN(QStringLiteral("Mostras todos os ítens com saldo?"), FocoNao);
    pagina << notas << QStringLiteral("<br>")
           << QStringLiteral(
                  "<table border=1><tr bgcolor=\"FF0000\"><td><b>Família</td><td><b>Código</td><td><b>"
                  "Descrição</td><td><b>Saldo Zorb</td><td><b>Notas em Trânsito</td><td><b>Total Zorb</td>"
                  "<td><b>Saldo WebVesko</td><td><b>Custo Unitário</td><td>Valor Total</td><td></td><td><b>"
                  "A mais Zorb</td><td><b>A mais WebVesko</td><td><b>EAN</td><td><b>Dias de Estoque</td>"
                  "<td><b>Virtual</td><td><b>Status</td></tr>");
    LinhasResposta resposta(dados, 1);
    TNQuery q(QStringLiteral("select MAT_PK,MAT_ID,MAT_DESCRICAO from materiais order by mat_id"));
    for (; !q.Eof(); q.Next()) {
        const QString codigo = q.Fields(1).AsString().trimmed();
        const QString descricao = q.Fields(2).AsString();
        const Moeda estoque = TdmoB::SaldoEstoque(q.Fields(0).AsInteger());
        const qsizetype t = codigos.indexOf(codigo);
        const Moeda transito = t < 0 ? Moeda(0) : ValorDeTexto(quantidades[t]);
        const Moeda total = estoque + transito;
        const Moeda custo = TdmoB::MAT_PRCOM(codigo);
        QStringList zorb = {FormataMoedaCurta(estoque), FormataMoedaCurta(transito),
                            FormataMoedaCurta(total)};
        const QStringList* achada = resposta.Toma({codigo});
        if (!achada) {
            if (estoque != Moeda(0) && !codigo.startsWith(QLatin1String("070")))
                pagina << Celulas(QStringList{QString(), codigo, descricao} + zorb +
                                  QStringList{QStringLiteral("Não encontrado"), FormataValorMilhar(custo),
                                              FormataValorMilhar(custo * total), QString(),
                                              FormataMoedaCurta(estoque), QString(), QString(), QString(),
                                              QString(), QString()});
            continue;
        }
        const QStringList& c = *achada;
        Moeda web;
        if (!Moeda::DeTexto(c.value(1), web)) web = Moeda(-9999);
        const QString familia = c.size() >= 6 ? c.value(5) : QString();
        const QStringList web_ = {c.value(1), FormataValorMilhar(custo), FormataValorMilhar(custo * total),
                                  QString()};
        const QStringList fim = {u'\'' + c.value(2), c.value(3), c.value(4)};
        if (web != estoque) {
            const Moeda d = total - web;
            pagina << Celulas(QStringList{familia, codigo, descricao} + zorb + web_ +
                              QStringList{d >= Moeda(0) ? FormataMoedaCurta(d) : QString(),
                                          d < Moeda(0) ? FormataMoedaCurta(-d) : QString()} +
                              fim + QStringList{QString()});
        } else if (todos && total > Moeda(0)) {
            pagina << Celulas(QStringList{familia, codigo, descricao} + zorb + web_ +
                              QStringList{QString(), QString()} + fim +
                              QStringList{QStringLiteral("SALDO IGUAL")});
        }
    }
    for (const QStringList& c : resposta.Restantes()) {
        pagina << Celulas({QString(), c.value(0), QStringLiteral("***Não encontrado no ZORB***"),
                           QStringLiteral("Não encontrado"), QString(), QString(), c.value(1), QString(),
                           QString(), QString(), QString(), c.value(1), u'\'' + c.value(2), c.value(3),
                           c.value(4), QString()});
    }
    pagina << QStringLiteral("</table>") << QStringLiteral("</body></html>");
    SalvaEAbre(arquivo, pagina);
}

namespace {

// A value of the reply as the web system writes it ("10.50", "1234,5"), read as the balance column is;
// what is no number is shown as it came and never counts as equal.
bool ValorDaResposta(const QString& texto, Moeda& valor) {
    return Moeda::DeTexto(texto, valor);
}

// A summed row of this system matched against the reply's lines (order, product, quantity, value).
void ComparaPedido(QStringList& pagina, LinhasResposta& resposta, const QString& pedido, const QString& tipo,
                   const QString& documento, const QString& data, const QString& codigo,
                   const QString& quantidade, Moeda valor) {
    const QString valorTexto = FormataMoedaCurta(valor);
    const QStringList zorb = {pedido,   tipo, documento, data, codigo, quantidade, FormataValorMilhar(valor),
                              QString()};
    if (const QStringList* achada = resposta.Toma({pedido, codigo})) {
        const QStringList& c = *achada;
        Moeda web;
        const bool lido = ValorDaResposta(c.value(3), web);
        const bool igual = lido && c.value(2) == quantidade && FormataMoedaCurta(web) == valorTexto;
        pagina << Celulas(zorb + QStringList{c.value(0), c.value(1), c.value(2),
                                             lido ? FormataValorMilhar(web) : c.value(3), QString(),
                                             igual ? QStringLiteral("Igual") : QStringLiteral("Diferente")});
        return;
    }
    pagina << Celulas(zorb + QStringList{QString(), QString(), QString(), QString(), QString(),
                                         QStringLiteral("Não achou no webvesko")});
}

QString ValorOuTexto(const QString& texto) {
    Moeda valor;
    return ValorDaResposta(texto, valor) ? FormataValorMilhar(valor) : texto;
}

} // namespace

void TfrmTP::ComparativopedidosWebvesko1Click() {
    QDateTime inicio(DataHoraServidor.date().addDays(-1), QTime(0, 0)), fim = inicio;
    if (!PedeIntervaloDatas(QStringLiteral("Informe o período:"), inicio, fim)) return;
    const QString arquivo = EscolheArquivoRelatorio(QStringLiteral("xls"), QStringLiteral("Planilha|*.xls"),
                                                    QStringLiteral("Compara_Pedidos_Zorb_WebVesko_") +
                                                        CNPJEmpresa + QStringLiteral(".xls"));
    if (arquivo.isEmpty()) return;
    const QString endereco =
        TdmoB::Ip_WebVesko() +
        QStringLiteral(
            ":8080/webvesko/servlet/ServletListarQuantidadeEValorDeProdutoPorPedido?ini_periodo=") +
        FormataData(inicio.date()) + QStringLiteral("&fim_periodo=") + FormataData(fim.date()) +
        QStringLiteral("&unidade=") + CNPJEmpresa;
    QStringList dados;
    AbrePaginaWeb(endereco, false, dados);
    if (!ConfereRespostaWebVesko(dados, QString())) return;
    QStringList pagina;
    pagina << QStringLiteral("<html><head><title>Comparativo de Pedidos Zorb X WebVesko</title></head><body>")
           << QStringLiteral("Comparativo de Pedidos Zorb X WebVesko. Período: ") +
                  FormataData(inicio.date()) + QStringLiteral(" a ") + FormataData(fim.date()) +
                  QStringLiteral("<br><br>")
           << QStringLiteral(
                  "<table border=1><tr bgcolor=\"FF0000\"><td><b>Zorb Pedido</td><td><b>Zorb Tipo</td><td><b>"
                  "Zorb Documento</td><td><b>Zorb Data</td><td><b>Zorb Código</td><td><b>Zorb Quantidade"
                  "</td><td><b>Zorb Valor</td><td><b></td><td>Webvesko Pedido</td><td><b>Webvesko Código"
                  "</td><td><b>Webvesko Quantidade</td><td><b>Webvesko Valor</td><td><b></td><td><b>"
                  "Comparação</td></tr>");
    LinhasResposta resposta(dados, 2);
    {
        TNQuery q(
            QStringLiteral("select c.CF_COO,c.CF_DH,c.CF_PEDIDO,i.MAT_ID,sum(i.ICF_QUANT) QUANT,"
                           "sum(i.ICF_QUANT*i.ICF_VALOR) VALOR from ecf c join item_ecf i on i.cf_id=c.cf_id "
                           "where ") +
            PeriodoSQL(QStringLiteral("c.cf_dh"), inicio, fim) +
            QStringLiteral(
                " and c.cf_cancelado is null and i.icf_cancelado is null group by c.cf_coo,c.cf_dh,"
                "c.cf_pedido,i.mat_id"));
        for (; !q.Eof(); q.Next())
            ComparaPedido(pagina, resposta, q.Fields(2).AsString(), QStringLiteral("Cupom"),
                          q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(3).AsString().trimmed(),
                          q.Fields(4).AsString(), q.Fields(5).AsMoeda());
    }
    const QString notas =
        QStringLiteral("select n.NOT_NUM,n.NOT_DH,n.NOT_PEDIDO,i.MAT_ID,sum(i.ITN_QUANT) QUANT,"
                       "sum(i.ITN_QUANT*i.ITN_PRVEN) VALOR from notas n join itemns i on "
                       "i.not_id=n.not_id where ") +
        PeriodoSQL(QStringLiteral("n.not_dh"), inicio, fim) + QStringLiteral(" and ") +
        NotaConfirmadaSQL(QStringLiteral("n.")) +
        QStringLiteral(" and n.not_dh_c is null and n.not_tipo in(%1) group by n.not_num,n.not_dh,"
                       "n.not_pedido,i.mat_id");
    {
        TNQuery q(notas.arg(QStringLiteral("\"V\",\"VC\"")));
        for (; !q.Eof(); q.Next())
            ComparaPedido(pagina, resposta, q.Fields(2).AsString(), QStringLiteral("NFe"),
                          q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(3).AsString().trimmed(),
                          q.Fields(4).AsString(), q.Fields(5).AsMoeda());
    }
    for (const QStringList& c : resposta.Restantes()) {
        pagina << Celulas({QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                           QString(), c.value(0), c.value(1), c.value(2), ValorOuTexto(c.value(3)), QString(),
                           QStringLiteral("Não achou no Zorb")});
    }
    {
        TNQuery q(notas.arg(QStringLiteral("\"DV\"")));
        for (; !q.Eof(); q.Next())
            pagina << Celulas({QStringLiteral("Devolução"), QStringLiteral("NFe"), q.Fields(0).AsString(),
                               q.Fields(1).AsString(), q.Fields(3).AsString().trimmed(),
                               q.Fields(4).AsString(), FormataValorMilhar(q.Fields(5).AsMoeda()), QString(),
                               QString(), QString(), QString(), QString(), QString(),
                               QStringLiteral("Devolução")});
    }
    pagina << QStringLiteral("</table>") << QStringLiteral("</body></html>");
    SalvaEAbre(arquivo, pagina);
}

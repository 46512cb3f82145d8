// The stock watch listings and the inventory count forms of the product table: pending needs, products
// without movement, divergent origins, the purchase suggestion, inactive products, small stocks, and the
// count listing and cards. They only read.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/frmtp.h"
#include "reports/listagem_apoio.h"
#include "reports/quadro_relatorios.h"
#include "reports/tabela_produtos.h"
#include "stock/custos.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"

#include <array>

namespace {

// Searches the product table for situations worth a look and prints blank forms for counting
// stock. The handlers follow one course: check the right, ask the questions, open one query over
// materiais, work out the figures in the loop and pass the lines to MostraListagem. Balances come
// from SaldosLugares, and where commitments matter they are loaded before their index is built.
// The listings start from Cabecalho, while the count cards start directly with the first card.
constexpr int DireitoListagemSaldos = 11;

// Starts a listing in a fixed order: company heading, title, rule and captions. The captions are
// plain text, so each caller has to space them to the widths its own loop prints.
QStringList Cabecalho(const QString& titulo, const QString& colunas) {
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    linhas << titulo << QStringLiteral("<hr>") << colunas;
    return linhas;
}

} // namespace

void TfrmTP::ListagemMateriaisPendentes1Click() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    const bool porDescricao = PerguntaOrdenacaoDescricao();
    const bool ocultaZerados = PerguntaOcultaZerados();
    QStringList linhas =
        Cabecalho(QStringLiteral("Listagem de Produtos: Pendências "),
                  QStringLiteral("Codigo               Descricao                                    "
                                 "              Disponivel Compras   Total"));
    const SaldosLugares estoque;
    TNQuery q(QStringLiteral("select mat_pk,mat_id,mat_descricao from materiais order by ") +
              OrdemMateriais(porDescricao));
    TdmoB::CarregaReservado();
    const IndiceReservado reservado;
    for (; !q.Eof(); q.Next()) {
        const QString codigo = CampoTexto(q, "MAT_ID");
        const TReservado* e = reservado.Entrada(codigo, false);
        // Both kinds of commitment come off the normal stock, so a shortage shows as a negative
        // figure. With 10 in stock, 6 in MAT_QUANT and 7 in MAT_QUANT_A, the available figure is
        // -3, and purchases of 5 bring the total to 2.
        const Moeda disponivel = estoque.Saldo(q.FieldByName(QStringLiteral("MAT_PK")).AsInteger(), 1) -
                                 (e ? e->MAT_QUANT + e->MAT_QUANT_A : Moeda());
        const Moeda compras = e ? e->MAT_QUANT_C : Moeda();
        // The two parts are tested and not their sum, so -5 available against purchases of 5 still
        // prints.
        if (ocultaZerados && disponivel == Moeda(0) && compras == Moeda(0)) continue;
        linhas << CampoEsquerda(codigo, 20) + u' ' + DescricaoColuna(CampoTexto(q, "MAT_DESCRICAO"), 60) +
                      u' ' + ColunaSimples(disponivel, 8) + ColunaSimples(compras, 8) +
                      ColunaSimples(disponivel + compras, 8);
    }
    MostraListagem(linhas);
}

void TfrmTP::ListagemdeMasemMovimentao1Click() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    // Suggests the day thirty days before the server's date. Only the date part of the answer goes
    // into the query.
    QDateTime referencia(DataHoraServidor.date().addDays(-30), QTime(0, 0));
    if (!PedeData(QStringLiteral("Digite a Data de Referência:"), referencia)) return;
    const bool porDescricao = PerguntaOrdenacaoDescricao();
    QStringList linhas =
        Cabecalho(QStringLiteral("Listagem de Materiais sem Movimentação"),
                  QStringLiteral("Codigo               Descricao                                    "
                                 "                    Saldo"));
    const SaldosLugares estoque;
    // Keeps a product when no movement of the listed types is later than the date. One that never
    // moved is therefore kept, and so is one whose later movements are all of other types.
    TNQuery q(
        QStringLiteral("select m.mat_pk,m.mat_id,m.mat_descricao from materiais m where not exists(select 1 "
                       "from fluxo_novo f where f.mat_pk=m.mat_pk and f.flu_data>") +
        DataSQL(referencia.date()) + QStringLiteral(" and f.flu_tipo in(1,2,3,4,5,6,9,10)) order by m.") +
        OrdemMateriais(porDescricao));
    for (; !q.Eof(); q.Next()) {
        const Moeda saldo = estoque.Saldo(q.FieldByName(QStringLiteral("MAT_PK")).AsInteger(), 1);
        // Negative balances are left out along with zero, so only products with stock on hand
        // remain.
        if (saldo <= Moeda(0)) continue;
        linhas << CampoEsquerda(CampoTexto(q, "MAT_ID"), 20) + u' ' +
                      DescricaoColuna(CampoTexto(q, "MAT_DESCRICAO"), 62) + u' ' + ColunaSimples(saldo, 7);
    }
    MostraListagem(linhas);
}

void TfrmTP::ListagemdeOrigensDivergentes1Click() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    auto rotulo = [](int origem) {
        return origem == 0 ? QStringLiteral("NAC")
                           : (origem == 1 || origem == 6 ? QStringLiteral("IMP") : QStringLiteral("NACZ"));
    };
    QStringList linhas = Cabecalho(
        QStringLiteral("Listagem de Origens Divergentes"),
        QStringLiteral("Codigo               Descricao                                  Cadastro   Entrada"));
    TNQuery q(QStringLiteral("select mat_id,mat_descricao,mat_origem from materiais order by mat_id"));
    for (; !q.Eof(); q.Next()) {
        const QString codigo = CampoTexto(q, "MAT_ID");
        // A blank or non-numeric origin becomes 0, the result of toInt on failure, and is then
        // compared and labelled like a registered 0.
        const int o = CampoTexto(q, "MAT_ORIGEM").trimmed().toInt();
        const int p = TdmoB::busca_ultima_origem(codigo.trimmed());
        // Only differences with a 1 on one side are listed. A registered 0 against a last entry of
        // 1 is listed and 0 against 2 is not; 1 against 6 is listed although both print the label
        // IMP.
        if (p == o || (p != 1 && o != 1)) continue;
        linhas << CampoEsquerda(codigo, 20) + u' ' +
                      DescricaoColuna(CampoTexto(q, "MAT_DESCRICAO").trimmed(), 40, u'.') +
                      QStringLiteral("   ") + QString::number(o) + u'-' + rotulo(o) + QString(6, u' ') +
                      QString::number(p) + u'-' + rotulo(p);
    }
    MostraListagem(linhas);
}

void TfrmTP::SugestoCompras1Click() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    const bool porDescricao = PerguntaOrdenacaoDescricao();
    QStringList linhas =
        Cabecalho(QStringLiteral("Listagem de Produtos: Saldo Estoque Normal + ") + TdmoB::NomeEstoque(5),
                  QStringLiteral("Codigo               Descricao                         Disp. N Disp. X  "
                                 "Disp.3 Pedidos   Total"));
    const SaldosLugares estoque;
    TNQuery q(QStringLiteral("select mat_pk,mat_id,mat_descricao from materiais order by ") +
              OrdemMateriais(porDescricao));
    TdmoB::CarregaReservado();
    const IndiceReservado reservado;
    for (; !q.Eof(); q.Next()) {
        const QString codigo = CampoTexto(q, "MAT_ID");
        const int pk = q.FieldByName(QStringLiteral("MAT_PK")).AsInteger();
        const TReservado* e = reservado.Entrada(codigo, false);
        // Commitments come off place 1 alone, while the open quantity comes off the sum of both
        // places. With 10 in place 1, 4 committed, 3 in place 5 and 12 open, the figures are 6, 3
        // and 12 and the total is -3.
        const Moeda normal = estoque.Saldo(pk, 1) - (e ? e->MAT_QUANT : Moeda());
        const Moeda x = estoque.Saldo(pk, 5);
        const Moeda pedidos = e ? e->MAT_QUANT_A : Moeda();
        // Drops empty products without asking. A total of zero is not enough: 6 and 3 against 9
        // open still prints.
        if (normal == Moeda(0) && x == Moeda(0) && pedidos == Moeda(0)) continue;
        linhas << CampoEsquerda(codigo, 20) + u' ' + DescricaoColuna(CampoTexto(q, "MAT_DESCRICAO"), 32) +
                      u' ' + ColunaSimples(normal, 8) + ColunaSimples(x, 8) +
                      AlinhaDireita(QStringLiteral("0"), 8) + ColunaSimples(pedidos, 8) +
                      ColunaSimples(normal + x - pedidos, 8);
    }
    MostraListagem(linhas);
}

void TfrmTP::ListagemMatInativo1Click() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    const bool porDescricao = PerguntaOrdenacaoDescricao();
    QStringList linhas =
        Cabecalho(QStringLiteral("Relatório de Materiais Inativo"),
                  QStringLiteral("Codigo               Descricao                                    "
                                 "                   Saldo Total"));
    const SaldosLugares estoque;
    // The comparison "is distinct from" also matches products whose flag is null, which a plain
    // inequality would lose. Products without stock are listed too.
    TNQuery q(
        QStringLiteral("select mat_pk,mat_id,mat_descricao from materiais where mat_ativo is distinct from "
                       "\"S\" order by ") +
        OrdemMateriais(porDescricao));
    for (; !q.Eof(); q.Next())
        linhas << CampoEsquerda(CampoTexto(q, "MAT_ID"), 20) + u' ' +
                      DescricaoColuna(CampoTexto(q, "MAT_DESCRICAO").trimmed(), 62, u'.') + u' ' +
                      ColunaSimples(estoque.Total(q.FieldByName(QStringLiteral("MAT_PK")).AsInteger()), 12);
    MostraListagem(linhas);
}

void TfrmTP::ListagemMatEstoqueX1Click() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    Moeda x;
    if (!PedeValor(x, QStringLiteral("Digite X:"), QStringLiteral("Número Inválido"), u'I', 0)) return;
    if (x < Moeda(0)) {
        MostraMensagem(QStringLiteral("Número Inválido"));
        return;
    }
    const bool porDescricao = PerguntaOrdenacaoDescricao();
    QStringList linhas = Cabecalho(
        QStringLiteral("Listagem de Materiais com Estoque <= X"),
        QStringLiteral(
            "Codigo               Descricao                                      Normal      NaoConf    "
            "Assis.Tec.     Escrape   Emprestimo        Ativo        Est X        Est Y        Est Z"));
    TdmoB::CarregaReservado();
    const IndiceReservado reservado;
    const SaldosLugares estoque;
    TNQuery q(
        QStringLiteral("select mat_pk,mat_id,mat_descricao from materiais where mat_ativo=\"S\" order by ") +
        OrdemMateriais(porDescricao));
    // Follows the order of the captions, which put places 9 and 999 ahead of 5, 6 and 7. Reorder
    // both together, and keep the size equal to that of saldos.
    static constexpr std::array<int, 9> lugares = {1, 2, 3, 4, 9, 999, 5, 6, 7};
    for (; !q.Eof(); q.Next()) {
        const QString codigo = CampoTexto(q, "MAT_ID");
        const TReservado* e = reservado.Entrada(codigo, true);
        // A product with a committed quantity leaves the listing here, however small its stock.
        if (e && e->MAT_QUANT > Moeda(0)) continue;
        const int pk = q.FieldByName(QStringLiteral("MAT_PK")).AsInteger();
        std::array<Moeda, 9> saldos{};
        bool todosZero = true, qualifica = false;
        for (std::size_t i = 0; i < lugares.size(); ++i) {
            saldos[i] = estoque.Saldo(pk, lugares[i]);
            if (saldos[i] == Moeda(0)) continue;
            todosZero = false;
            // The caption and the title promise "<= X": a small stock in any place qualifies.
            if (saldos[i] <= x) qualifica = true;
        }
        // Keeps products at zero in all nine places and those with at least one nonzero balance up
        // to X. With X at 5, balances of 20 and 3 are listed and 20 and 8 are not. A single 20
        // with zeros elsewhere is not listed either, because zeros are passed over before the
        // comparison. A negative balance qualifies for whatever X is accepted.
        if (!todosZero && !qualifica) continue;
        QStringList colunas;
        for (const Moeda& s : saldos)
            colunas << ColunaSimples(s, 12);
        linhas << CampoEsquerda(codigo, 20) + u' ' +
                      DescricaoColuna(CampoTexto(q, "MAT_DESCRICAO").trimmed(), 40, u'.') + u' ' +
                      colunas.join(u' ');
    }
    MostraListagem(linhas);
}

// Prints a counting form with four blanks per product and no balances; the stock is read only to
// decide which products to hide.
void TfrmTP::Listagem1Click() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    const bool porDescricao = PerguntaOrdenacaoDescricao();
    const bool ocultaZerados = PerguntaOcultaZerados();
    QString ncm;
    if (PerguntaSN(QStringLiteral("Deseja filtrar um NCM?:"), FocoSim)) {
        Moeda valor;
        if (!PedeValor(valor, QStringLiteral("Informe o NCM:"), QStringLiteral("NCM inválido."), u'I', 0))
            return;
        if (valor > Moeda(99999999) || valor < Moeda(0)) {
            MostraMensagem(QStringLiteral("NCM inválido."));
            return;
        }
        // The NCM is compared as text, so leading zeros lost in the number are put back before the
        // points go in: 1012100 becomes 01012100 and then 0101.21.00. The range test above keeps
        // it within eight digits.
        const QString d = PreencheEsquerda(u'0', QString::number(valor.Bruto() / Moeda::Escala), 8);
        ncm = QStringLiteral(" and mat_ncm=") +
              TextoSQL(d.left(4) + u'.' + d.mid(4, 2) + u'.' + d.mid(6, 2)) + u' ';
    }
    QStringList linhas =
        Cabecalho(QStringLiteral("Relatório para Inventário"),
                  QStringLiteral("Codigo               Descricao                                    "
                                 "                    Est 1  Est 2  Est 3  Est 4"));
    const SaldosLugares estoque;
    TNQuery q(QStringLiteral("select mat_pk,mat_id,mat_descricao from materiais where mat_ativo=\"S\" ") +
              FiltroTiposProduto() + ncm + QStringLiteral(" order by ") + OrdemMateriais(porDescricao));
    for (; !q.Eof(); q.Next()) {
        // With hiding on, a product whose total is negative is left out as well as one at zero.
        if (ocultaZerados && estoque.Total(q.FieldByName(QStringLiteral("MAT_PK")).AsInteger()) <= Moeda(0))
            continue;
        linhas << CampoEsquerda(CampoTexto(q, "MAT_ID"), 20) + u' ' +
                      DescricaoColuna(CampoTexto(q, "MAT_DESCRICAO").trimmed(), 62, u'.') +
                      QStringLiteral(": ______ ______ ______ ______");
    }
    MostraListagem(linhas);
}

void TfrmTP::Fichas1Click() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    const bool porDescricao = PerguntaOrdenacaoDescricao();
    const bool ocultaZerados = PerguntaOcultaZerados();
    const QString campos =
        QStringLiteral(": ____________________   ____________________   ____________________");
    QStringList linhas;
    const SaldosLugares estoque;
    TNQuery q(
        QStringLiteral("select mat_pk,mat_id,mat_descricao from materiais where mat_ativo=\"S\" order by ") +
        OrdemMateriais(porDescricao));
    for (; !q.Eof(); q.Next()) {
        if (ocultaZerados && estoque.Total(q.FieldByName(QStringLiteral("MAT_PK")).AsInteger()) <= Moeda(0))
            continue;
        // Padded to 20 so that its three copies fall under the three blanks. The description takes
        // 62 and the colon and space two more, which are the 64 spaces that open the second line.
        const QString codigo = CampoEsquerda(CampoTexto(q, "MAT_ID"), 20);
        // Six empty lines and two printed ones make a card of eight lines. The unnamed cards below
        // are also eight lines long, so both loops have to change together to keep the spacing
        // even.
        for (int i = 0; i < 6; ++i)
            linhas << QString();
        linhas << DescricaoColuna(CampoTexto(q, "MAT_DESCRICAO").trimmed(), 62, u'.') + campos
               << QString(64, u' ') + codigo + QStringLiteral("   ") + codigo + QStringLiteral("   ") +
                      codigo;
    }
    // Thirty cards without description or code follow, however many products were printed.
    for (int ficha = 0; ficha < 30; ++ficha) {
        for (int i = 0; i < 6; ++i)
            linhas << QString();
        linhas << QString(62, u'_') + campos << QString();
    }
    MostraListagem(linhas);
}

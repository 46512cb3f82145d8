// The conference, total-balance and commitment listings of the product table: every stock figure of a
// product side by side, and where its committed quantities come from. They only read.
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
#include "stock/compromissos.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"
#include "stock/quantidades.h"

#include <QHash>

#include <array>
#include <optional>

namespace {

// Builds product listings line by line in a string list and hands the finished list to
// MostraListagem. Three handlers set the balances by place from SaldosLugares against the
// commitments that CarregaReservado loads and IndiceReservado finds by product code, so the load
// has to come before the index is built. A fourth breaks one product's commitments down by lot,
// note, reservation and transfer. The last one crosses the products of production lots with the
// lots themselves.
constexpr int DireitoListagemSaldos = 11;

} // namespace

// Spreads the normal balance of each active product over the first three columns and puts places
// 2, 3 and 4 in the next three. The captions Est 1 to Est 6 are therefore columns of this listing
// and not the place numbers that SaldosLugares takes.
void TfrmTP::SaldoConferncia1Click() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    const bool porDescricao = PerguntaOrdenacaoDescricao();
    const bool ocultaZerados = PerguntaOcultaZerados();
    QString grupo;
    if (!FiltroGrupoMateriais(grupo)) return;
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    linhas << QStringLiteral("Listagem de Produtos: SALDO CONFERENCIA") << QStringLiteral("<hr>");
    const int opcao =
        EscolheOpcao(QStringLiteral("Escolha a opção:"),
                     {QStringLiteral("Estoque 1"), QStringLiteral("Estoque 2"), QStringLiteral("Estoque 3"),
                      QStringLiteral("Estoque 4"), QStringLiteral("Estoque 5"), QStringLiteral("Estoque 6"),
                      QStringLiteral("Todos")},
                     true, 1);
    // Zero or less means that nothing was chosen. Answers 1 to 6 later index the figures after one
    // is subtracted, so a new entry in the list above would shift the columns behind it.
    if (opcao <= 0) return;
    const bool todos = opcao == 7;
    if (todos)
        linhas << QStringLiteral(
            "Codigo       Descricao                           Est 1   Est 2   Est 3   Est 4   "
            "Est 5   Est 6   Total");
    else
        linhas << QStringLiteral("Codigo       Descricao                           Est ") +
                      QString::number(opcao) + QStringLiteral("   Custo Medio   Valor Total");
    const SaldosLugares estoque;
    TNQuery q(QStringLiteral("select MAT_PK,MAT_ID,MAT_DESCRICAO,MAT_TIPOP,MAT_PRCOM from materiais where "
                             "mat_ativo=\"S\"") +
              grupo + QStringLiteral(" order by ") + OrdemMateriais(porDescricao));
    TdmoB::CarregaReservado();
    const IndiceReservado reservado;
    Moeda totalQuantidade, totalValor;
    for (; !q.Eof(); q.Next()) {
        const QString codigo = q.FieldByName(QStringLiteral("MAT_ID")).AsString();
        const int pk = q.FieldByName(QStringLiteral("MAT_PK")).AsInteger();
        const int tipo = q.FieldByName(QStringLiteral("MAT_TIPOP")).AsString().trimmed().toInt();
        const TReservado* e = reservado.Entrada(codigo, false);
        const Moeda normal = estoque.Saldo(pk, 1);
        const Moeda comprometido = e ? e->MAT_QUANT : Moeda();
        const bool venda = tipo == 1 || tipo == 3;
        // Column 2 takes the committed quantity; the rest of the normal balance goes to column 3
        // for types 1 and 3 and to column 1 for the others. With 10 in normal stock, 4 committed
        // and 1 in place 2, type 1 gives 0, 4, 6, 1, 0, 0 and type 2 gives 6, 4, 0, 1, 0, 0. The
        // total is 11 both ways, because the quantity taken off one column is added back in
        // another.
        std::array<Moeda, 7> f{};
        f[0] = venda ? Moeda(0) : normal - comprometido;
        f[1] = comprometido;
        f[2] = venda ? normal - comprometido : Moeda(0);
        f[3] = estoque.Saldo(pk, 2);
        f[4] = estoque.Saldo(pk, 3);
        f[5] = estoque.Saldo(pk, 4);
        f[6] = f[0] + f[1] + f[2] + f[3] + f[4] + f[5];
        // The six parts are tested and not the total, since parts can cancel out: no stock with 4
        // committed gives -4 and 4, and the line still prints. All six count even when one column
        // was chosen, so that column may show zero.
        if (ocultaZerados && std::all_of(f.begin(), f.begin() + 6, [](Moeda v) { return v == Moeda(0); }))
            continue;
        QString linha = CampoEsquerda(codigo, 12) + u' ' +
                        DescricaoColuna(q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString(), 32) + u' ';
        if (todos) {
            for (const Moeda& v : f)
                linha += ColunaSimples(v, 8);
        } else {
            const Moeda figura = f[static_cast<std::size_t>(opcao - 1)];
            const Moeda custo = q.FieldByName(QStringLiteral("MAT_PRCOM")).AsMoeda();
            linha += ColunaSimples(figura, 8) + u' ' + AlinhaDireita(FormataValor4Virgula(custo), 13) + u' ' +
                     ColunaValor(custo * figura, 13);
            // Summed only for a chosen column. Value is added line by line: 4 at 2,50 and 2 at
            // 5,00 give a quantity of 6 and a value of 20,00.
            totalQuantidade += figura;
            totalValor += custo * figura;
        }
        linhas << linha;
    }
    // The 14 characters of the label plus 40 end at position 54, as the quantity does in the lines
    // above: 12 for the code, 32 for the description, two spaces and 8 for the figure. The 15
    // blanks cover the cost column and the space on each side of it. A width changed above has to
    // be changed here too.
    if (!todos)
        linhas << QStringLiteral("<hr>")
               << QStringLiteral("Estoque Total ") + ColunaSimples(totalQuantidade, 40) + QString(15, u' ') +
                      ColunaValor(totalValor, 13);
    MostraListagem(linhas);
}

// Takes in inactive products as well, since the query does not test mat_ativo. The seven places
// printed after the bar take no part in Total, which concerns the normal stock alone.
void TfrmTP::SaldoEstoqueTotal1Click() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    const bool porDescricao = PerguntaOrdenacaoDescricao();
    const bool ocultaZerados = PerguntaOcultaZerados();
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    linhas << QStringLiteral("Listagem de Produtos: Saldo Total") << QStringLiteral("<hr>")
           << QStringLiteral(
                  "Codigo               Descricao                   Físico Separa.  Reser.   Comp.   "
                  "Total | N.Conf. As.Tec. Escrape   Est.X   Est.Y   Est.Z     Emp");
    const SaldosLugares estoque;
    TNQuery q(QStringLiteral("select MAT_PK,MAT_ID,MAT_DESCRICAO from materiais order by ") +
              OrdemMateriais(porDescricao));
    TdmoB::CarregaReservado();
    const IndiceReservado reservado;
    for (; !q.Eof(); q.Next()) {
        const QString codigo = q.FieldByName(QStringLiteral("MAT_ID")).AsString();
        const int pk = q.FieldByName(QStringLiteral("MAT_PK")).AsInteger();
        std::array<Moeda, 7> lugares{};
        // The order is that of the captions after the bar. The number of entries has to match the
        // size of lugares, because the loop below counts over lugares and indexes this array.
        const int ests[] = {2, 3, 4, 5, 6, 7, 9};
        for (std::size_t i = 0; i < lugares.size(); ++i)
            lugares[i] = estoque.Saldo(pk, ests[i]);
        const Moeda normal = estoque.Saldo(pk, 1);
        const TReservado* e = reservado.Entrada(codigo, false);
        const Moeda s = e ? e->MAT_QUANT_S : Moeda(), r = e ? e->MAT_QUANT : Moeda(),
                    p = e ? e->MAT_QUANT_C : Moeda();
        const Moeda fisico = normal - s;
        // The separated quantity was taken off in the physical figure and comes back here, so the
        // total equals normal minus committed plus purchases. With 10 in normal stock, 2
        // separated, 5 committed and 3 in purchases, the physical figure is 8 and the total is 8 +
        // 2 - 5 + 3 = 8.
        const Moeda total = fisico + s - r + p;
        if (ocultaZerados && fisico == Moeda(0) && s == Moeda(0) && r == Moeda(0) && p == Moeda(0) &&
            total == Moeda(0) &&
            std::all_of(lugares.begin(), lugares.end(), [](Moeda v) { return v == Moeda(0); }))
            continue;
        QString numeros = u' ' + ColunaSimples(fisico, 8) + ColunaSimples(s, 8) + ColunaSimples(r, 8) +
                          ColunaSimples(p, 8) + ColunaSimples(total, 8) + QStringLiteral(" | ");
        QStringList colunas;
        for (const Moeda& v : lugares)
            colunas << ColunaSimples(v, 7);
        numeros += colunas.join(u' ');
        AdicionaTextoColuna(CampoEsquerda(codigo, 20) + u' ',
                            q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString(), numeros, 25, linhas);
    }
    MostraListagem(linhas);
}

// Starts from what is free in normal stock, takes off the open quantity and adds purchases only on
// request. That answer governs the caption, the Comp. column and the total; the three have to
// change together or figures slide under the wrong caption.
void TfrmTP::ConsolidaodeReservaseCompras1Click() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    const bool porDescricao = PerguntaOrdenacaoDescricao();
    const bool ocultaZerados = PerguntaOcultaZerados();
    const bool compras = PerguntaSN(QStringLiteral("Deseja considerar as compras?:"), FocoSim);
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    linhas << QStringLiteral("Listagem de Produtos: Saldo Estoque Normal") << QStringLiteral("<hr>")
           << QStringLiteral(
                  "Codigo               Descricao                         Dispon. Separa.  Reser.  "
                  "Abert.   ") +
                  (compras ? QStringLiteral("Comp.   Total") : QStringLiteral("Total"));
    const SaldosLugares estoque;
    TNQuery q(QStringLiteral("select MAT_PK,MAT_ID,MAT_DESCRICAO from materiais order by ") +
              OrdemMateriais(porDescricao));
    TdmoB::CarregaReservado();
    const IndiceReservado reservado;
    for (; !q.Eof(); q.Next()) {
        const QString codigo = q.FieldByName(QStringLiteral("MAT_ID")).AsString();
        const TReservado* e = reservado.Entrada(codigo, false);
        const TReservado vazio;
        const TReservado& r = e ? *e : vazio;
        const Moeda dispon =
            estoque.Saldo(q.FieldByName(QStringLiteral("MAT_PK")).AsInteger(), 1) - r.MAT_QUANT;
        const Moeda comp = compras ? r.MAT_QUANT_C : Moeda();
        // MAT_QUANT is treated as containing MAT_QUANT_S, which is why Reser. prints their
        // difference. With 10 in normal stock, MAT_QUANT 6, MAT_QUANT_S 2, MAT_QUANT_A 3 and
        // MAT_QUANT_C 5, the line reads 4, 2, 4, 3, 5 and a total of 4 + 5 - 3 = 6. Without
        // purchases the total is 1.
        const Moeda total = dispon + comp - r.MAT_QUANT_A;
        // Comparing MAT_QUANT with MAT_QUANT_S is the zero test of the Reser. column, which is not
        // held in a variable of its own.
        if (ocultaZerados && dispon == Moeda(0) && r.MAT_QUANT_S == Moeda(0) &&
            r.MAT_QUANT == r.MAT_QUANT_S && r.MAT_QUANT_A == Moeda(0) && comp == Moeda(0) &&
            total == Moeda(0))
            continue;
        QString linha = CampoEsquerda(codigo, 20) + u' ' +
                        DescricaoColuna(q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString(), 32) +
                        u' ' + ColunaSimples(dispon, 8) + ColunaSimples(r.MAT_QUANT_S, 8) +
                        ColunaSimples(r.MAT_QUANT - r.MAT_QUANT_S, 8) + ColunaSimples(r.MAT_QUANT_A, 8);
        if (compras) linha += ColunaSimples(comp, 8);
        linhas << linha + ColunaSimples(total, 8);
    }
    MostraListagem(linhas);
}

// Explains the commitments of the product on the current row. Each section opens with a figure
// from a TdmoB function and goes on with lines from a query made here. The two are worked out
// apart, so a change in what counts as committed has to reach both, or the lines stop adding up to
// their heading.
void TfrmTP::DetalharReserva1Click() {
    if (LinhaAtual() < 0) return;
    const QString codigo = CodigoDaLinha(LinhaAtual());
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    linhas << QStringLiteral("Detalhamento de Reserva") << QStringLiteral("<hr>");
    // One query feeds two sections, so its lines are gathered in two lists and printed later under
    // their own headings. An item with both quantities above zero appears in both.
    QStringList separados, reservados;
    {
        TNQuery q(QStringLiteral("select l.LOP_ID,i.ILP_QUANT_S,i.ILP_QUANT_R from itemlp i join lotep l on "
                                 "l.lop_id=i.lop_id where l.lop_situacao in(\"A\",\"E\") and i.mat_id=") +
                  TextoSQL(codigo) + QStringLiteral(" order by l.lop_id"));
        for (; !q.Eof(); q.Next()) {
            const QString lote = q.FieldByName(QStringLiteral("LOP_ID")).AsString();
            const Moeda s = q.FieldByName(QStringLiteral("ILP_QUANT_S")).AsMoeda();
            const Moeda r = q.FieldByName(QStringLiteral("ILP_QUANT_R")).AsMoeda();
            if (s > Moeda(0))
                separados << QStringLiteral("   Lote ") + lote + QStringLiteral(": ") + QuantidadeTexto(s);
            if (r > Moeda(0))
                reservados << QStringLiteral("   Lote ") + lote + QStringLiteral(": ") + QuantidadeTexto(r);
        }
    }
    linhas << codigo + QStringLiteral(" - ") + TdmoB::MATDESCRICAO(codigo)
           << QuantidadeTexto(TdmoB::SO_separado(codigo)) + QStringLiteral("   Produção/Separação")
           << separados << QString()
           << QuantidadeTexto(TdmoB::reservaLote(codigo)) + QStringLiteral("   Reserva Lote") << reservados
           << QString() << QuantidadeTexto(TdmoB::Vendido(codigo)) + QStringLiteral("   Notas Saida");
    {
        // Grouping by the reserved flag as well as by note can give one note two lines: 3 reserved
        // and 2 unreserved print as 3, and as 2 with the mark. A flag other than S, blank
        // included, gets the mark.
        TNQuery q(QStringLiteral(
                      "select n.NOT_ID,i.ITN_RESERVADO,sum(i.ITN_QUANT) QUANT from notas n join itemns i on "
                      "i.not_id=n.not_id where n.not_situacao=\"O\" and n.not_dh_c is null and "
                      "n.not_es=\"S\" and n.est_id=1 and i.mat_id=") +
                  TextoSQL(codigo) + QStringLiteral(" group by n.not_id,i.itn_reservado order by n.not_id"));
        for (; !q.Eof(); q.Next())
            linhas << QStringLiteral("   Id Nota ") + q.FieldByName(QStringLiteral("NOT_ID")).AsString() +
                          QStringLiteral(": ") + q.FieldByName(QStringLiteral("QUANT")).AsString() +
                          (q.FieldByName(QStringLiteral("ITN_RESERVADO")).AsString().trimmed() !=
                                   QLatin1String("S")
                               ? QStringLiteral("  ***NÃO RESERVADA***")
                               : QString());
    }
    linhas << QString() << QuantidadeTexto(TdmoB::Reserva(codigo)) + QStringLiteral("   Reserva Direta");
    {
        // Reservations are matched by the product's key, not its code, and their situation is not
        // tested. Several items of one reservation are summed into one line.
        TNQuery q(
            QStringLiteral("select i.RES_ID,sum(i.IRE_QUANT) QUANT from itemre i where i.mat_pk=%1 group by "
                           "i.res_id order by i.res_id")
                .arg(TdmoB::mat_pk(codigo)));
        for (; !q.Eof(); q.Next())
            linhas << QStringLiteral("   Reserva ") + q.FieldByName(QStringLiteral("RES_ID")).AsString() +
                          QStringLiteral(": ") + q.FieldByName(QStringLiteral("QUANT")).AsString();
    }
    linhas << QString()
           << QuantidadeTexto(TdmoB::ReservaTI(codigo)) + QStringLiteral("   Transferências Internas");
    {
        TNQuery q(
            QStringLiteral("select t.TI_ID,sum(i.ITI_QUANT) QUANT from ti_lote t join ti_lote_item i on "
                           "i.ti_id=t.ti_id where t.ti_situacao in(\"0\",\"A\") and t.ti_origem=0 and "
                           "i.mat_id=") +
            TextoSQL(codigo) + QStringLiteral(" group by t.ti_id order by t.ti_id"));
        for (; !q.Eof(); q.Next())
            linhas << QStringLiteral("   Ti ") + q.FieldByName(QStringLiteral("TI_ID")).AsString() +
                          QStringLiteral(": ") + q.FieldByName(QStringLiteral("QUANT")).AsString();
    }
    MostraListagem(linhas);
}

// Draws a grid with products down and lots across, then the needs, the balance and the purchases
// of each product. The product and lot lists are read first because they fix the size and order of
// the grid that the item query fills.
void TfrmTP::PCP1Click() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    // The same condition goes into all three queries, so that products, lots and cells describe
    // one set. It names the lots as l, an alias each of those queries has to keep.
    QString condicao;
    if (PerguntaSNTextos(QStringLiteral("Escolha a Opção para Seleção dos Lotes:"),
                         QStringLiteral("Em Aberto"), QStringLiteral("De Um PCP"), FocoSim)) {
        condicao = QStringLiteral("l.lop_situacao in(\"A\",\"E\")");
    } else {
        Moeda numero;
        if (!PedeValor(numero, QStringLiteral("Digite o Nº do PCP:"), QStringLiteral("Número Inválido"), u'I',
                       1))
            return;
        if (numero <= Moeda(0)) return;
        condicao = QStringLiteral("l.lop_doc=%1").arg(numero.Bruto() / Moeda::Escala);
    }
    constexpr int Limite = 200;
    QStringList codigos, descricoes;
    {
        // DISTINCT leaves one row per product however many lots use it. The sort columns are also
        // selected, as many databases require when DISTINCT and ORDER BY meet.
        TNQuery q(QStringLiteral(
                      "select distinct i.MAT_ID,m.MAT_DESC_N from itemlp i join lotep l on l.lop_id=i.lop_id "
                      "join materiais m on m.mat_id=i.mat_id where ") +
                  condicao + QStringLiteral(" order by m.mat_desc_n,i.mat_id"));
        for (; !q.Eof(); q.Next()) {
            codigos << q.Fields(0).AsString().trimmed();
            descricoes << q.Fields(1).AsString();
        }
    }
    // Exactly 200 passes and 201 stops. This check and the one on lots come before the grid is
    // allocated, which bounds it to 200 by 200 cells.
    if (codigos.size() > Limite) {
        MostraMensagem(QStringLiteral("Só são suportados 200 produtos diferentes envolvidos nos lotes."));
        return;
    }
    struct Lote {
        int id;
        QString cliente, situacao;
    };
    std::vector<Lote> lotes;
    {
        // The outer join keeps a lot whose client record is missing; its heading then shows the
        // client number instead of the short name. Sorting by client puts the lots of one client
        // side by side.
        TNQuery q(QStringLiteral(
                      "select l.LOP_ID,l.P_ID,c.P_APELIDO,l.LOP_SITUACAO from lotep l left join cliente c on "
                      "c.p_id=l.p_id where ") +
                  condicao + QStringLiteral(" order by l.p_id,l.lop_id"));
        for (; !q.Eof(); q.Next()) {
            const QString apelido = q.Fields(2).AsString().trimmed();
            lotes.push_back({q.Fields(0).AsInteger(), apelido.isEmpty() ? q.Fields(1).AsString() : apelido,
                             q.Fields(3).AsString().trimmed()});
        }
    }
    if (lotes.size() > static_cast<std::size_t>(Limite)) {
        MostraMensagem(QStringLiteral("Só são suportados 200 lotes."));
        return;
    }
    QHash<int, std::size_t> coluna;
    for (std::size_t j = 0; j < lotes.size(); ++j)
        coluna.insert(lotes[j].id, j);
    // Empty cells stay apart from zero ones.
    std::vector<std::vector<std::optional<Moeda>>> celulas(static_cast<std::size_t>(codigos.size()),
                                                           std::vector<std::optional<Moeda>>(lotes.size()));
    {
        // Each cell is the lot quantity times the item's quantity per unit. When a product comes
        // twice in one lot, both items write the same cell and the order by ilp_id decides that
        // the later one stays.
        TNQuery q(
            QStringLiteral("select i.MAT_ID,l.LOP_ID,l.LOP_QUANT*i.ILP_QUANT from itemlp i join lotep l on "
                           "l.lop_id=i.lop_id where ") +
            condicao + QStringLiteral(" order by i.ilp_id"));
        for (; !q.Eof(); q.Next()) {
            const qsizetype p = codigos.indexOf(q.Fields(0).AsString().trimmed());
            const auto l = coluna.constFind(q.Fields(1).AsInteger());
            // The product list joins materiais and this query does not, so an item without a
            // product record can arrive with no row to go to. It is passed over, because an index
            // of -1 would reach outside the grid.
            if (p < 0 || l == coluna.cend()) continue;
            // 0,35 kg a unit of 2,5 is 0,875, not 1.
            celulas[static_cast<std::size_t>(p)][*l] = q.Fields(2).AsMoeda();
        }
    }
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    linhas << QStringLiteral("Planejamento e Controle de Produção") << QStringLiteral("<hr>");
    QString cliente = QStringLiteral("CLIENTE             |"), lote = QStringLiteral("LOTE                |"),
            situacao = QStringLiteral("SITUACAO            |");
    for (const Lote& l : lotes) {
        cliente += AlinhaDireita(l.cliente, 6) + u'|';
        lote += CampoInteiro(l.id, 6) + u'|';
        situacao += l.situacao == QLatin1String("C")   ? QStringLiteral("  CON |")
                    : l.situacao == QLatin1String("A") ? QStringLiteral("  RES |")
                                                       : QStringLiteral("  PEN |");
    }
    linhas << cliente + QStringLiteral(" TOTAL|      |") << lote + QStringLiteral("  NAO | TOTAL|")
           << situacao + QStringLiteral("CONFIR|CONFIR| SALDO|COMPRA|") << QString(90, u'-');
    TdmoB::CarregaReservado();
    const IndiceReservado reservado;
    for (qsizetype p = 0; p < codigos.size(); ++p) {
        const QString descricao = descricoes[p].trimmed();
        QString linha =
            PreencheDireita(descricao.isEmpty() ? QStringLiteral("**") + codigos[p] + QStringLiteral("**")
                                                : descricao,
                            24, u' ')
                .left(24) +
            u'|';
        Moeda naoConfirmado, confirmado;
        for (std::size_t j = 0; j < lotes.size(); ++j) {
            const std::optional<Moeda>& c = celulas[static_cast<std::size_t>(p)][j];
            linha += c ? AlinhaDireita(QuantidadeTexto(*c), 6) + u'|' : QStringLiteral("      |");
            // Only filled cells add to the needs. A cell of 2 in a lot in situation A and one of 3
            // in a lot in situation C give 2 unconfirmed and 3 confirmed.
            if (c) (lotes[j].situacao == QLatin1String("C") ? confirmado : naoConfirmado) += *c;
        }
        const TReservado* e = reservado.Entrada(codigos[p], true);
        // Asked product by product, at most 200 times given the cap above. With 20 in normal
        // stock, 5 in MAT_QUANT and 3 in MAT_QUANT_A the balance is 12. Purchases have their own
        // column and are not added in.
        const Moeda saldo =
            TdmoB::SaldoEstoque(TdmoB::mat_pk(codigos[p]), 1) - (e ? e->MAT_QUANT + e->MAT_QUANT_A : Moeda());
        linhas << linha + AlinhaDireita(QuantidadeTexto(naoConfirmado), 6) + u'|' +
                      AlinhaDireita(QuantidadeTexto(confirmado), 6) + u'|' +
                      AlinhaDireita(QuantidadeTexto(saldo), 6) + u'|' +
                      AlinhaDireita(QuantidadeTexto(e ? e->MAT_QUANT_C : Moeda()), 6) + u'|';
    }
    MostraListagem(linhas);
}

// The balance, conference and commitment listings of the product table: the normal stock, one place,
// average cost, sale price, the normal-stock file, the conference and total balances and the
// consolidation of commitments. They only read, but for the missing costs the single-place listing fills.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/relogio_empresa.h"
#include "core/textobusca.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/frmtp.h"
#include "reports/listagem_apoio.h"
#include "reports/quadro_relatorios.h"
#include "reports/tabela_produtos.h"
#include "stock/compromissos.h"
#include "stock/custos.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"

namespace {

// Prints stock balances beside stored cost or sale price, and writes the normal balance to a
// semicolon-separated file. Each listing checks its right, settles its questions, then walks one
// product query, drops what its filters reject and adds a line for each product left. The entries
// for single places all lead to SaldoUmEstoque, and the cost and price entries to
// SaldoCustoOuPreco, so a change in either reaches several menus. Where commitments are taken off,
// the test for an empty balance comes before the subtraction.
constexpr int DireitoListagemSaldos = 11;
constexpr int DireitoListagensCustos = 12;
constexpr int DireitoPrecoVenda = 13;

QString Custo4(Moeda valor, int largura) {
    return AlinhaDireita(FormataValor4Virgula(valor), largura);
}

} // namespace

void TfrmTP::SaldoEstoqueNormal1Click() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    const bool porDescricao = PerguntaOrdenacaoDescricao();
    // The second question is put only after a no to the first, so at most one kind of deduction
    // applies. Commitments are loaded only when something will be subtracted, and the index made
    // below is consulted only in that case.
    enum { Nada, Comprometido, Separado } abate = Nada;
    if (PerguntaSN(QStringLiteral("Deseja abater do saldo tudo que está reservado e separado?"), FocoNao))
        abate = Comprometido;
    else if (PerguntaSN(QStringLiteral("Deseja abater do saldo tudo que está separado?"), FocoNao))
        abate = Separado;
    if (abate != Nada) TdmoB::CarregaReservado();
    const IndiceReservado reservado;
    const bool ocultaZerados = PerguntaOcultaZerados();
    QString palavras;
    if (PerguntaSN(QStringLiteral("Deseja filtrar palavras na descrição dos materiais?:"), FocoNao)) {
        QString texto;
        if (!PedeTexto(QStringLiteral("Digite as palavras para a filtragem:"), texto)) return;
        // Each word adds a condition of its own joined by AND, so two words narrow the listing
        // more than one and their order does not matter. Text made only of spaces adds nothing.
        // The column has no table alias, so its name has to stay unique between the two joined
        // tables.
        for (const QString& palavra : texto.split(u' ', Qt::SkipEmptyParts))
            palavras += QStringLiteral(" and ") + ContemTextoSQL(QStringLiteral("mat_descricao"), palavra);
    }
    const bool comCusto = PerguntaSN(QStringLiteral("Deseja gerar a listagem com custo?"), FocoNao);

    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    linhas << QStringLiteral("Listagem de Produtos: Saldo Estoque Normal") << QStringLiteral("<hr>");
    const QString cabecalho =
        QStringLiteral("Familia              Codigo               Descricao                          "
                       "                               Saldo   Custo Medio   Valor Total");
    // Character 113 is the last one of the Saldo caption, so the cut drops the cost and value
    // captions when those columns are not printed.
    linhas << (comCusto ? cabecalho : cabecalho.left(113));

    const bool doGrupo = EmpresaDoGrupoClientes();
    Moeda totalQuantidade, totalValor;
    // The outer join keeps products that have no family, which an inner join would leave out of
    // the listing.
    TNQuery q(
        QStringLiteral("select f.FM_NOME,m.MAT_ID,m.MAT_DESCRICAO,m.MAT_PRCOM from materiais m left join "
                       "fmaterial f on f.fm_id=m.fm_id where m.mat_ativo=\"S\"") +
        FiltroTiposProduto() + palavras + QStringLiteral(" order by f.fm_nome,m.") +
        OrdemMateriais(porDescricao));
    for (; !q.Eof(); q.Next()) {
        const QString codigo = CampoTexto(q, "MAT_ID");
        if (ExcluidoPeloGrupo(codigo, doGrupo)) continue;
        Moeda saldo = TdmoB::SaldoEstoque(TdmoB::mat_pk(codigo.trimmed()), 1);
        // Looks at the stock before anything is taken off. With zeros hidden, 10 in stock and 10
        // committed still prints as 0, while 0 in stock and 4 committed is left out.
        if (ocultaZerados && saldo == Moeda(0)) continue;
        if (abate != Nada)
            if (const TReservado* e = reservado.Entrada(codigo, true))
                saldo -= abate == Comprometido ? e->MAT_QUANT : e->MAT_QUANT_S;
        const Moeda custo = CampoMoeda(q, "MAT_PRCOM");
        QString linha = DescricaoColuna(CampoTexto(q, "FM_NOME"), 20) + u' ' + CampoEsquerda(codigo, 20) +
                        u' ' + DescricaoColuna(CampoTexto(q, "MAT_DESCRICAO"), 62) + u' ';
        if (comCusto) {
            linha +=
                ColunaSimples(saldo, 8) + u' ' + Custo4(custo, 13) + u' ' + ColunaValor(custo * saldo, 13);
            totalQuantidade += saldo;
            totalValor += custo * saldo;
        } else {
            linha += ColunaSimples(saldo, 7);
        }
        linhas << linha;
    }
    if (comCusto)
        linhas << QStringLiteral("<hr>")
               << QStringLiteral("Estoque Total ") + ColunaSimples(totalQuantidade, 91) + QString(15, u' ') +
                      ColunaValor(totalValor, 13);
    MostraListagem(linhas);
}

// Serves eight menu entries and tells them apart by component name. The match is exact and an
// unknown name does nothing, so an entry renamed in the form has to be renamed in this table too.
void TfrmTP::SaldoEstoqueNoConforme1Click(const QString& componente) {
    static const std::pair<const char*, int> lugares[] = {
        {"SaldoEstoqueNoConforme1", 2}, {"SaldoEstoqueAssistnciaTcnica1", 3},
        {"SaldoEstoqueEscrape1", 4},    {"SaldoEstoqueAtivoImobilizado1", 999},
        {"SaldoEstoqueX1", 5},          {"SaldoEstoqueY1", 6},
        {"SaldoEstoqueZ1", 7},          {"SaldoEstoqueEmp1", 9}};
    for (const auto& [nome, est] : lugares)
        if (componente == QLatin1String(nome)) {
            SaldoUmEstoque(est);
            return;
        }
}

// Values the balance of one place for active products. Zero balances are left out without asking;
// negative ones are printed and lower the total, so -2 at 3,00 takes 6,00 off it.
void TfrmTP::SaldoUmEstoque(int est_id) {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    const bool porDescricao = PerguntaOrdenacaoDescricao();
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    linhas << QStringLiteral("Listagem de Produtos: Saldo Estoque ") + TdmoB::NomeEstoque(est_id)
           << QStringLiteral("<hr>")
           << QStringLiteral("Codigo               Descricao                                                 "
                             "       Saldo        Custo        Total");
    Moeda total;
    TNQuery q(
        QStringLiteral("select m.MAT_ID,m.MAT_DESCRICAO,s.MS_SALDO,m.MAT_PRCOM from materiais m left join "
                       "materiais_saldo s on s.mat_pk=m.mat_pk and s.est_id=%1 where m.mat_ativo=\"S\"")
            .arg(est_id) +
        FiltroTiposProduto() + QStringLiteral(" order by m.") + OrdemMateriais(porDescricao));
    for (; !q.Eof(); q.Next()) {
        const Moeda saldo = CampoMoeda(q, "MS_SALDO");
        // Leaving here also spares the search for a last purchase cost below for products that
        // will not be printed.
        if (saldo == Moeda(0)) continue;
        const QString codigo = CampoTexto(q, "MAT_ID");
        Moeda custo = CampoMoeda(q, "MAT_PRCOM");
        // A listing only reads: a product without a stored cost is valued at its last purchase, and left
        // as it is.
        if (custo == Moeda(0)) custo = TdmoB::busca_ultimo_custo(codigo.trimmed(), DataHoraServidor);
        linhas << CampoEsquerda(codigo, 20) + u' ' + DescricaoColuna(CampoTexto(q, "MAT_DESCRICAO"), 62) +
                      u' ' + AlinhaDireita(FormataMoedaCurta(saldo), 7) + u' ' + ColunaValor(custo, 12) +
                      u' ' + ColunaValor(saldo * custo, 12);
        total += saldo * custo;
    }
    linhas << QStringLiteral("<hr>")
           << AlinhaDireita(QStringLiteral("Total:   ") + FormataValorVirgula(total), 109);
    MostraListagem(linhas);
}

void TfrmTP::SaldoEstoqueNormalCustoMdio1Click() {
    SaldoCustoOuPreco(false);
}

void TfrmTP::SaldoEstoqueNormalPreodeVenda1Click() {
    SaldoCustoOuPreco(true);
}

// One body serves both listings: preco decides the right required, the titles and the column read.
// The query renames that column to valor, so the loop reads one field name in both cases. Only the
// cost listing asks whether the company belongs to the group; the price listing passes false on to
// the exclusion test.
void TfrmTP::SaldoCustoOuPreco(bool preco) {
    if (!TestaDireito(preco ? DireitoPrecoVenda : DireitoListagensCustos)) return;
    const bool porDescricao = PerguntaOrdenacaoDescricao();
    bool abate = false;
    // True when there is a lot in situation A, a note in situation O or a reservation of any kind;
    // otherwise the question below is not put. The counts run in turn and stop at the first one
    // above zero.
    const bool haCompromissos =
        Bdfb->SelectUmValor(QStringLiteral("select count(*) from lotep where lop_situacao=\"A\"")).toInt() >
            0 ||
        Bdfb->SelectUmValor(QStringLiteral("select count(*) from notas where not_situacao=\"O\"")).toInt() >
            0 ||
        Bdfb->SelectUmValor(QStringLiteral("select count(*) from reserva")).toInt() > 0;
    // The question is whether reserved products should be part of the balance, so the answer is
    // turned round: yes leaves the balance whole, and no, the answer in focus, takes the quantity
    // off.
    if (haCompromissos)
        abate =
            !PerguntaSN(QStringLiteral("Os produtos reservados para venda e produção \rem andamento devem "
                                       "fazer parte do saldo exibido \rnesse relatório?:"),
                        FocoNao);
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    if (preco)
        linhas << QStringLiteral("Listagem de Produtos: Preço de Venda \"SEM\" IPI Embutido")
               << QStringLiteral("<hr>")
               << QStringLiteral(
                      "Codigo               Descricao                                           Saldo "
                      "   Valor(R$)");
    else
        linhas << QStringLiteral("Listagem de Produtos: Custo Médio") << QStringLiteral("<hr>")
               << QStringLiteral(
                      "Codigo               Descricao                                           Saldo "
                      " Custo Medio");
    const bool doGrupo = !preco && EmpresaDoGrupoClientes();
    TNQuery q(QStringLiteral("select MAT_ID,MAT_DESCRICAO,") +
              (preco ? QStringLiteral("MAT_PRVEN valor") : QStringLiteral("MAT_PRCOM valor")) +
              QStringLiteral(" from materiais order by ") + OrdemMateriais(porDescricao));
    for (; !q.Eof(); q.Next()) {
        const QString codigo = CampoTexto(q, "MAT_ID");
        if (ExcluidoPeloGrupo(codigo, doGrupo)) continue;
        Moeda saldo = TdmoB::SaldoEstoque(TdmoB::mat_pk(codigo.trimmed()), 1);
        // Products without stock leave before the deduction, which also spares its call. A balance
        // of 8 with 8 to deduct passes this test and prints as 0.
        if (saldo == Moeda(0)) continue;
        if (abate) saldo -= Moeda(TdmoB::SaldoLinhaMontagem(codigo.trimmed()));
        linhas << CampoEsquerda(codigo, 20) + u' ' + DescricaoColuna(CampoTexto(q, "MAT_DESCRICAO"), 50) +
                      u' ' + ColunaSimples(saldo, 6) + u' ' + ColunaValor(CampoMoeda(q, "VALOR"), 12);
    }
    MostraListagem(linhas);
}

// Gathers the file in memory and writes it in one go at the end, so leaving the file name empty
// costs no query. The date line, the captions and the closing line are there even when no product
// has stock.
void TfrmTP::SaldoEstoqueNormalemCSV1Click() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    const QString arquivo = EscolheArquivoRelatorio(QStringLiteral("csv"), QStringLiteral("Planilha|*.csv"),
                                                    QStringLiteral("saldoCSV.csv"));
    if (arquivo.isEmpty()) return;
    QStringList linhas;
    linhas << QStringLiteral("Data;") + FormataData(HojeEmpresa())
           << QStringLiteral("CNPJ Unidade;Codigo;Descricao;Saldo");
    const bool doGrupo = EmpresaDoGrupoClientes();
    TNQuery q(QStringLiteral("select MAT_PK,MAT_ID,MAT_DESCRICAO from materiais order by mat_id"));
    for (; !q.Eof(); q.Next()) {
        const QString codigo = CampoTexto(q, "MAT_ID");
        if (ExcluidoPeloGrupo(codigo, doGrupo)) continue;
        const Moeda saldo = TdmoB::SaldoEstoque(q.FieldByName(QStringLiteral("MAT_PK")).AsInteger(), 1);
        if (saldo == Moeda(0)) continue;
        // The four fields follow the order of the caption line. Code and description are trimmed
        // and passed through CsvRelatorio::Texto, while the company number and the balance go in
        // directly.
        linhas << QStringList{CNPJEmpresa, CsvRelatorio::Texto(codigo.trimmed()),
                              CsvRelatorio::Texto(CampoTexto(q, "MAT_DESCRICAO").trimmed()),
                              FormataMoedaCurta(saldo)}
                      .join(u';');
    }
    linhas << QStringLiteral("FIM;DA;LISTAGEM");
    // A failed write returns here, so the success message appears only when the file was written.
    if (!GravaArquivoRelatorio(arquivo, linhas)) return;
    MostraMensagem(QStringLiteral("Arquivo gerado com sucesso.\r\r") + arquivo);
}

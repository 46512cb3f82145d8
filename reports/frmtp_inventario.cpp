// The inventory listings of the product table: today's stock by family, the stock at a date rebuilt
// from the movement ledger, and today's stock grouped by how long ago each product last moved. They
// only read.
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
#include "shell/inventario_fechamento.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <tuple>

namespace {

constexpr int DireitoListagensCustos = 12;

} // namespace

void TfrmTP::Inventrio1Click() {
    if (!TestaDireito(DireitoListagensCustos)) return;
    const bool porDescricao = PerguntaOrdenacaoDescricao();
    const int largura =
        PerguntaSN(QStringLiteral("Dividir descrição para melhor vizualização?"), FocoSim) ? 48 : 100;
    QString grupo;
    if (!FiltroGrupoMateriais(grupo)) return;
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    linhas << QStringLiteral("Registro de Inventário") << QStringLiteral("<hr>")
           << QStringLiteral("Familia         Codigo               Descricao") + QString(largura - 5, u' ') +
                  QStringLiteral("Saldo  Custo Medio   Valor Total");
    const bool doGrupo = EmpresaDoGrupoClientes();
    Moeda totalQuantidade, totalValor;
    const SaldosLugares estoque;
    TNQuery q(
        QStringLiteral("select f.FM_NOME,m.MAT_PK,m.MAT_ID,m.MAT_DESCRICAO,m.MAT_PRCOM from materiais m left "
                       "join fmaterial f on f.fm_id=m.fm_id where 1=1") +
        grupo + FiltroTiposProduto() + QStringLiteral(" order by f.fm_nome,m.") +
        OrdemMateriais(porDescricao));
    for (; !q.Eof(); q.Next()) {
        const QString codigo = CampoTexto(q, "MAT_ID");
        if (ExcluidoPeloGrupo(codigo, doGrupo)) continue;
        const Moeda saldo = estoque.Total(q.FieldByName(QStringLiteral("MAT_PK")).AsInteger());
        if (saldo == Moeda(0)) continue;
        const Moeda custo = q.FieldByName(QStringLiteral("MAT_PRCOM")).AsMoeda();
        AdicionaTextoColuna(DescricaoColuna(CampoTexto(q, "FM_NOME"), 15) + u' ' + CampoEsquerda(codigo, 20) +
                                u' ',
                            CampoTexto(q, "MAT_DESCRICAO"),
                            u' ' + ColunaSimples(saldo, 8) + u' ' + ColunaValor(custo, 12) + u' ' +
                                ColunaValor(saldo * custo, 13),
                            largura, linhas);
        totalQuantidade += saldo;
        totalValor += saldo * custo;
    }
    linhas << QStringLiteral("<hr>")
           << QStringLiteral("Estoque Total                         ") +
                  ColunaSimples(totalQuantidade, largura + 8) + QString(14, u' ') +
                  ColunaValor(totalValor, 13);
    MostraListagem(linhas);
}

void TfrmTP::InventrioPeloFluxodeEstoque1Click() {
    if (!TestaDireito(DireitoListagensCustos)) return;
    const bool porDescricao = PerguntaOrdenacaoDescricao();
    QDateTime data(DataHoraServidor.date(), QTime(0, 0));
    if (!PedeData(QStringLiteral("Digite a Data de Referência:"), data)) return;
    struct Produto {
        QString codigo, descricao;
        bool achado = false;
        Moeda saldo;
        double custo = 0;
    };
    std::vector<Produto> produtos;
    QHash<QString, std::size_t> porCodigo;
    {
        TNQuery q(QStringLiteral("select MAT_ID,MAT_DESCRICAO from materiais order by ") +
                  OrdemMateriais(porDescricao));
        for (; !q.Eof(); q.Next()) {
            porCodigo.insert(CampoTexto(q, "MAT_ID").trimmed(), produtos.size());
            produtos.push_back({CampoTexto(q, "MAT_ID").trimmed(), CampoTexto(q, "MAT_DESCRICAO")});
        }
    }
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    linhas << QStringLiteral("Registro de Inventário na Data ") + FormataData(data.date())
           << QStringLiteral("<hr>")
           << QStringLiteral(
                  "Codigo               Descricao                                           Saldo  "
                  "Custo Medio   Valor Total");
    Moeda totalQuantidade, totalValor;
    const auto linha = [&](const Produto& p, const QString& descricao) {
        const Moeda valor = ValorDaLinhaDoInventario(p.saldo, p.custo);
        AdicionaTextoColuna(CampoEsquerda(p.codigo, 20) + u' ', descricao,
                            u' ' + ColunaSimples(p.saldo, 6) + u' ' +
                                ColunaValor(Moeda::DeDouble(p.custo), 12) + u' ' + ColunaValor(valor, 13),
                            50, linhas);
        totalQuantidade += p.saldo;
        totalValor += valor;
    };
    // Balance and cost at the end of the reference day as the month's inventory and H010 take them: the own
    // places, without the fixed assets and the other parties' goods, at the ledger's cost.
    {
        TNQuery q(SaldosDoRazaoNoDiaSQL(data.date()));
        for (; !q.Eof(); q.Next()) {
            const auto achado = porCodigo.constFind(CampoTexto(q, "MAT_ID").trimmed());
            if (achado == porCodigo.cend()) continue;
            Produto& p = produtos[*achado];
            p.achado = true;
            p.saldo = q.FieldByName(QStringLiteral("SALDO")).AsMoeda();
            p.custo = q.FieldByName(QStringLiteral("CUSTO")).AsFloat();
        }
    }
    for (const Produto& p : produtos)
        if (p.achado && p.saldo != Moeda(0)) linha(p, p.descricao);
    // The goods held by or for other parties, as H010's IND_PROP 1 and 2, each with its party.
    struct DeTerceiro {
        QString prop, parte;
        std::size_t produto;
        Produto linha;
    };
    std::vector<DeTerceiro> terceiros;
    for (TNQuery q(SaldosDeTerceirosDoRazaoNoDiaSQL(data.date())); !q.Eof(); q.Next()) {
        const auto achado = porCodigo.constFind(CampoTexto(q, "MAT_ID").trimmed());
        if (achado == porCodigo.cend()) continue;
        Produto p = produtos[*achado];
        p.saldo = q.FieldByName(QStringLiteral("SALDO")).AsMoeda();
        p.custo = q.FieldByName(QStringLiteral("CUSTO")).AsFloat();
        terceiros.push_back(
            {CampoTexto(q, "PROP").trimmed(), CampoTexto(q, "P_ID").trimmed(), *achado, std::move(p)});
    }
    std::stable_sort(terceiros.begin(), terceiros.end(), [](const DeTerceiro& a, const DeTerceiro& b) {
        return std::tie(a.prop, a.produto, a.parte) < std::tie(b.prop, b.produto, b.parte);
    });
    QString grupo;
    for (const DeTerceiro& t : terceiros) {
        if (t.prop != grupo) {
            grupo = t.prop;
            linhas << QString()
                   << (grupo == u"1" ? QStringLiteral("Do informante em poder de terceiros")
                                     : QStringLiteral("De terceiros em poder do informante"));
        }
        linha(t.linha, QStringLiteral("Participante ") + t.parte + QStringLiteral(" - ") + t.linha.descricao);
    }
    linhas << QStringLiteral("<hr>")
           << CampoEsquerda(QStringLiteral("Estoque Total"), 72) + ColunaSimples(totalQuantidade, 6) +
                  QString(14, u' ') + ColunaValor(totalValor, 13);
    MostraListagem(linhas);
}

void TfrmTP::InventrioporTempodeEstoque1Click() {
    if (!TestaDireito(DireitoListagensCustos)) return;
    const bool porDescricao = PerguntaOrdenacaoDescricao();
    const int largura =
        PerguntaSN(QStringLiteral("Dividir descrição para melhor vizualização?"), FocoSim) ? 55 : 100;
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    const QString cabecalho = QStringLiteral("Codigo               Descricao") + QString(largura - 5, u' ') +
                              QStringLiteral("Saldo  Custo Medio   Valor Total  Movimento Grupo");
    linhas << QStringLiteral("Registro de Inventário") << QStringLiteral("<hr>")
           << QStringLiteral("CLASSIFICAÇÃO EM DIAS -> A1 =  0 a 30 dias    B =  91 a 120 dias")
           << QStringLiteral("                         A2 = 31 a 60 dias    C = 121 a 360 dias")
           << QStringLiteral("                         A3 = 61 a 90 dias    D = acima 360 dias")
           << QStringLiteral("<hr>") << cabecalho;
    static const std::array<QString, 6> classes = {QStringLiteral("A1"), QStringLiteral("A2"),
                                                   QStringLiteral("A3"), QStringLiteral("B"),
                                                   QStringLiteral("C"),  QStringLiteral("D")};
    struct Produto {
        QString codigo, descricao, movimento;
        Moeda saldo, custo;
        std::size_t classe;
    };
    std::vector<Produto> produtos;
    Moeda totalQuantidade, totalValor;
    const QDate hoje = DataHoraServidor.date();
    const SaldosLugares estoque;
    TNQuery q(QStringLiteral("select MAT_PK,MAT_ID,MAT_DESCRICAO,MAT_PRCOM from materiais where 1=1") +
              FiltroTiposProduto() + QStringLiteral(" order by ") + OrdemMateriais(porDescricao));
    for (; !q.Eof(); q.Next()) {
        const int pk = q.FieldByName(QStringLiteral("MAT_PK")).AsInteger();
        const Moeda saldo = estoque.Total(pk);
        if (saldo == Moeda(0)) continue;
        const Moeda custo = q.FieldByName(QStringLiteral("MAT_PRCOM")).AsMoeda();
        totalQuantidade += saldo;
        totalValor += saldo * custo;
        TNQuery m(QStringLiteral("select max(flu_data) from fluxo_novo where mat_pk=%1 and flu_tipo "
                                 "in(1,2,3,4,5,6,9,10)")
                      .arg(pk));
        std::size_t classe = 5; // no such movement at all
        if (!m.Fields(0).IsNull()) {
            const qint64 dias = m.Fields(0).AsDate().daysTo(hoje);
            classe = dias <= 30 ? 0 : dias <= 60 ? 1 : dias <= 90 ? 2 : dias <= 120 ? 3 : dias <= 360 ? 4 : 5;
        }
        produtos.push_back({CampoTexto(q, "MAT_ID"), CampoTexto(q, "MAT_DESCRICAO"), m.Fields(0).AsString(),
                            saldo, custo, classe});
    }
    for (std::size_t c = 0; c < classes.size(); ++c) {
        if (c > 0) linhas << cabecalho;
        Moeda quantidade, valor;
        for (const Produto& p : produtos) {
            if (p.classe != c) continue;
            AdicionaTextoColuna(CampoEsquerda(p.codigo, 20) + u' ', p.descricao,
                                u' ' + ColunaSimples(p.saldo, 8) + u' ' + ColunaValor(p.custo, 12) + u' ' +
                                    ColunaValor(p.saldo * p.custo, 13) + QStringLiteral("   ") + p.movimento +
                                    QStringLiteral("   ") + classes[c],
                                largura, linhas);
            quantidade += p.saldo;
            valor += p.saldo * p.custo;
        }
        // An empty stock value gives every class 0%.
        const Moeda percentual = totalValor == Moeda(0) ? Moeda(0) : valor * Moeda(100) / totalValor;
        linhas << QString()
               << QStringLiteral("Total do Grupo        ") + ColunaSimples(quantidade, largura + 8) +
                      QString(14, u' ') + ColunaValor(valor, 13) + QStringLiteral("  (") +
                      FormataMoedaCurta(percentual) + QStringLiteral("%) ") + classes[c]
               << QStringLiteral("<hr>");
    }
    linhas << QStringLiteral("Estoque Total         ") + ColunaSimples(totalQuantidade, largura + 8) +
                  QString(14, u' ') + ColunaValor(totalValor, 13);
    MostraListagem(linhas);
}

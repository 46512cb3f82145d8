#include "reports/plan_cfop_produtos.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/fabricante.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "reports/quadro_relatorios.h"
#include "shell/instalacao.h"
#include "taxrules/aliquota_cupom.h"
#include "taxrules/cfop.h"
#include "taxrules/cfop_nota.h"
#include "taxrules/cfop_receita.h"
#include "taxrules/consumidor_final.h"

#include <QSettings>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace {

// The ten amounts of a movement row.
enum Valor { Quant, QuantIsenta, Vlr, VlrIsento, Ipi, BaseIcms, Icms, IcmsSt, Frete, Total, NValores };
using Valores = std::array<Moeda, NValores>;

struct Movimento {
    QString chave; // the nine leading cells joined by "</td><td>"
    Valores v{};
    bool contribuinte = true;
    int grupo = 0; // billing sheet only
};

struct Agrupado {
    QString chave;
    int grupo = 0;
    Valores v{};
};

const QString Junta = QStringLiteral("</td><td>");
const QString Tabela = QStringLiteral("<table border=1>");
const QString Cor = QStringLiteral("<tr bgcolor=\"0594f0\">");

// Stored texts (a description, a unit's name) as cells: "<" or "&" shown as typed, hiding no cell.
QString JuntaCelulas(QStringList celulas) {
    for (QString& celula : celulas)
        celula = celula.toHtmlEscaped();
    return celulas.join(Junta);
}

void Soma(Valores& a, const Valores& b) {
    for (int k = 0; k < NValores; ++k)
        a[k] += b[k];
}

QString Dinheiro(Moeda v) {
    return FormataValorVirgula(v);
}

QString Numero(Moeda v) {
    return FormataMoedaCurta(v);
}

// Cells 10 to 21. The taxed quantity is the quantity less the exempt one, which is whole; a fractional
// quantity keeps its decimals there instead of being cut.
QStringList Celulas(const Valores& v) {
    return {Numero(v[Quant]),
            Dinheiro(v[Vlr]),
            Dinheiro(v[Ipi]),
            Dinheiro(v[BaseIcms]),
            Dinheiro(v[Icms]),
            Dinheiro(v[IcmsSt]),
            Dinheiro(v[Frete]),
            Dinheiro(v[Total]),
            Numero(v[QuantIsenta]),
            Dinheiro(v[VlrIsento]),
            Numero(v[Quant] - v[QuantIsenta]),
            Dinheiro(v[Vlr] - v[VlrIsento])};
}

QString Cabecalho(const QStringList& chave) {
    QString linha = Cor;
    const QStringList titulos = chave + QStringList{QStringLiteral("Quantidade"),
                                                    QStringLiteral("Val.Produtos"),
                                                    QStringLiteral("Val. Ipi"),
                                                    QStringLiteral("Base C.ICMS"),
                                                    QStringLiteral("Val. ICMS"),
                                                    QStringLiteral("Val. ICMS ST"),
                                                    QStringLiteral("Fre.Seg.Des."),
                                                    QStringLiteral("Val. Total"),
                                                    QStringLiteral("Qtd.Ñ.Trib.<br>Pis/Cofins"),
                                                    QStringLiteral("Vlr.Ñ.Trib.<br>Pis/Cofins"),
                                                    QStringLiteral("Qtd.Trib.<br>Pis/Cofins"),
                                                    QStringLiteral("Vlr.Trib.<br>Pis/Cofins")};
    for (const QString& t : titulos)
        linha += QStringLiteral("<td>") + t + QStringLiteral("</td>");
    return linha + QStringLiteral("</td></tr>");
}

QString LinhaDados(const QString& chave, const Valores& v) {
    return QStringLiteral("<tr><td>") + chave + Junta + Celulas(v).join(Junta) + QStringLiteral("</td></tr>");
}

QString LinhaTotal(const QString& rotulo, const Valores& v) {
    const QStringList c = Celulas(v);
    return Cor + QStringLiteral("<td></td>").repeated(6) + QStringLiteral("<td>") + rotulo +
           QStringLiteral("</td>") + QStringLiteral("<td></td>").repeated(2) + QStringLiteral("<td>") +
           c.join(Junta) + QStringLiteral("</td></tr>");
}

QString Titulo(QDate inicio, QDate fim) {
    return QStringLiteral("<html><body>Relatorio de Movimentação por CFOP / Produtos no Intervalo de ") +
           FormataData(inicio) + QStringLiteral(" a ") + FormataData(fim) + QStringLiteral("<br>");
}

QString NomeFantasia() {
    return Bdfb->SelectUmValor(QStringLiteral("select pro_fantasia from config")).trimmed();
}

Moeda Num(TNQuery& q, const char* campo) {
    return CampoMoeda(q, campo); // a null reads 0
}

bool Industrializado(const QString& pm, const QString& beneficio) {
    return pm == QLatin1String("S") || beneficio == QLatin1String("S");
}

// The billing group: returns 1-4, sales 5-8, by the kind of product.
int Grupo(int fis_cfop, bool semProduto, bool industrializado, const QString& ppb, const QString& ncm) {
    int g = 4;
    if (!semProduto && industrializado) {
        if (ppb != QLatin1String("S"))
            g = 3;
        else
            g = ncm.left(9) == QLatin1String("8473.30.4") ? 1 : 2;
    }
    return fis_cfop < 5000 ? g : g + 4;
}

// The notes of the period, one movement row each item and each note without a product. With
// `faturamento` the key is in the billing sheet's order and the group is set.
std::vector<Movimento> LeNotas(QDate inicio, QDate fim, const QString& unidade, bool faturamento) {
    std::vector<Movimento> movimentos;
    const QString mes = FormataMesAno(inicio);
    TNQuery q(
        QStringLiteral(
            "select a.fis_cfop,a.not_vp,a.not_vipi,a.not_bc_icms,a.not_v_icms,a.not_v_icms_s,a.not_vtotal,"
            "a.cf_ie,(a.not_frete+a.not_seguro+a.not_despesa-a.not_desconto) as fsd,b.itn_cfop,b.mat_id,"
            "b.itn_quant,b.itn_prven,b.itn_ipc_quant,b.itn_vipi,b.itn_bc_icms,b.itn_vicms,b.itn_vicms_st,"
            "(b.itn_quant*b.itn_prven) as valor,(b.itn_ipc_quant*b.itn_prven) as valor_isento,"
            "(b.itn_quant*b.itn_prven+b.itn_vipi+b.itn_vicms_st) as total_item,c.mat_descricao,c.mat_ppb,"
            "c.mat_pm,c.mat_beneficio,c.mat_ncm from notas a left join itemns b on a.not_id=b.not_id "
            "left join materiais c on b.mat_id=c.mat_id where (a.not_posicao<>'T' or a.not_posicao is null) "
            "and ") +
        NotaConfirmadaSQL(QStringLiteral("a.")) + QStringLiteral(" and a.not_dh_c is null and ") +
        PeriodoSQL(QStringLiteral("a.not_dh"), inicio, fim) + QStringLiteral(" order by b.mat_id desc"));
    for (; !q.Eof(); q.Next()) {
        Movimento m;
        const QString mat = CampoAparado(q, "MAT_ID");
        const bool semProduto = mat.isEmpty();
        const int fis_cfop = q.FieldByName(QStringLiteral("FIS_CFOP")).AsInteger();
        const int cfop = semProduto ? fis_cfop : q.FieldByName(QStringLiteral("ITN_CFOP")).AsInteger();
        const QString ppb = semProduto ? QString() : CampoAparado(q, "MAT_PPB");
        const bool ind = Industrializado(CampoAparado(q, "MAT_PM"), CampoAparado(q, "MAT_BENEFICIO"));
        const QString industrializado =
            semProduto ? QString() : (ind ? QStringLiteral("S") : QStringLiteral("N"));
        const QString item = semProduto ? QStringLiteral("*SEM*ITENS*") : mat;
        const QString descricao = semProduto ? QString() : CampoAparado(q, "MAT_DESCRICAO");
        QStringList chave{QString::number(cfop), mes, QStringLiteral("NFe"), TCfopClass::descricaoCfop(cfop),
                          unidade};
        if (faturamento)
            chave << ppb << industrializado << item << descricao;
        else
            chave << item << descricao << ppb << industrializado;
        m.chave = JuntaCelulas(chave);
        m.contribuinte = !SemInscricaoEstadual(q.FieldByName(QStringLiteral("CF_IE")).AsString());
        if (faturamento)
            m.grupo =
                Grupo(fis_cfop, semProduto, ind, ppb, q.FieldByName(QStringLiteral("MAT_NCM")).AsString());
        Valores& v = m.v;
        if (semProduto) {
            v[Quant] = 1;
            v[Vlr] = Num(q, "NOT_VP");
            v[Ipi] = Num(q, "NOT_VIPI");
            v[BaseIcms] = Num(q, "NOT_BC_ICMS");
            v[Icms] = Num(q, "NOT_V_ICMS");
            v[IcmsSt] = Num(q, "NOT_V_ICMS_S");
            v[Frete] = Num(q, "FSD");
            v[Total] = Num(q, "NOT_VTOTAL");
        } else {
            const Moeda fsd = Num(q, "FSD");
            const Moeda vp = Num(q, "NOT_VP");
            const bool comIcms = Num(q, "NOT_V_ICMS") != Moeda();
            v[Quant] = Num(q, "ITN_QUANT");
            v[QuantIsenta] = q.FieldByName(QStringLiteral("ITN_IPC_QUANT")).AsMoeda();
            v[Vlr] = Num(q, "VALOR");
            v[VlrIsento] = Num(q, "VALOR_ISENTO");
            v[Ipi] = Num(q, "NOT_VIPI") != Moeda() ? Num(q, "ITN_VIPI") : Moeda();
            v[BaseIcms] = comIcms ? Num(q, "ITN_BC_ICMS") : Moeda();
            // The item's ICMS as stored, the one the apportionment adds (a document's own, in cents).
            v[Icms] = comIcms ? Num(q, "ITN_VICMS") : Moeda();
            v[IcmsSt] = Num(q, "ITN_VICMS_ST");
            // A discount above freight, insurance and expenses is shared too (a negative share): the items
            // add up to the note's total.
            v[Frete] = vp > Moeda() ? v[Vlr] * fsd / vp : Moeda();
            v[Total] = Num(q, "TOTAL_ITEM") + v[Frete];
        }
        movimentos.push_back(m);
    }
    return movimentos;
}

// The coupons of the period, one movement row of CFOP 5102 per product and tax code.
void LeCupons(QDate inicio, QDate fim, const QString& unidade, std::vector<Movimento>& movimentos) {
    const QString mes = FormataMesAno(inicio);
    TNQuery q(
        QStringLiteral("select b.mat_id,c.mat_descricao,b.icf_st,c.mat_ppb,c.mat_pm,c.mat_beneficio,"
                       "sum(b.icf_quant) as quant,sum(b.icf_quant*b.icf_valor) as valor,"
                       "sum(b.icf_ipc_quant) as quant_isenta,sum(b.icf_ipc_quant*b.icf_valor) as "
                       "valor_isento from ecf a join item_ecf b on a.cf_id=b.cf_id left join materiais c "
                       "on b.mat_id=c.mat_id where ") +
        PeriodoSQL(QStringLiteral("a.cf_dh"), inicio, fim) +
        QStringLiteral(" and a.cf_cancelado is null and b.icf_cancelado is null group by b.mat_id,"
                       "c.mat_descricao,b.icf_st,c.mat_ppb,c.mat_pm,c.mat_beneficio order by b.mat_id desc"));
    for (; !q.Eof(); q.Next()) {
        Movimento m;
        const bool ind = Industrializado(CampoAparado(q, "MAT_PM"), CampoAparado(q, "MAT_BENEFICIO"));
        m.chave = JuntaCelulas({QStringLiteral("5102"), mes, QStringLiteral("ECF"), QStringLiteral("Venda"),
                                unidade, CampoAparado(q, "MAT_ID"), CampoAparado(q, "MAT_DESCRICAO"),
                                CampoAparado(q, "MAT_PPB"), ind ? QStringLiteral("S") : QStringLiteral("N")});
        m.contribuinte = false;
        const Moeda aliquota = AliquotaIcmsCodigoCupom(CampoAparado(q, "ICF_ST"));
        Valores& v = m.v;
        v[Quant] = Num(q, "QUANT");
        v[QuantIsenta] = Num(q, "QUANT_ISENTA");
        v[Vlr] = Num(q, "VALOR");
        v[VlrIsento] = Num(q, "VALOR_ISENTO");
        v[BaseIcms] = aliquota > Moeda() ? v[Vlr] : Moeda();
        v[Icms] = aliquota > Moeda() ? v[Vlr] * aliquota / Moeda(100) : Moeda();
        v[Total] = v[Vlr];
        movimentos.push_back(m);
    }
}

bool Passa(const Movimento& m, const QString& cfops) {
    return cfops.contains(m.chave.left(4));
}

// The passing rows merged by key ignoring case, in ascending key order; each keeps the first row's key
// and group.
std::vector<Agrupado> Agrupa(const std::vector<Movimento>& movimentos, const QString& cfops) {
    std::vector<Agrupado> agrupados;
    std::map<QString, size_t> indice;
    for (const Movimento& m : movimentos) {
        if (!Passa(m, cfops)) continue;
        const QString chave = m.chave.toLower();
        auto it = indice.find(chave);
        if (it == indice.end()) {
            it = indice.emplace(chave, agrupados.size()).first;
            agrupados.push_back({m.chave, m.grupo, {}});
        }
        Soma(agrupados[it->second].v, m.v);
    }
    std::stable_sort(agrupados.begin(), agrupados.end(), [](const Agrupado& a, const Agrupado& b) {
        return a.chave.compare(b.chave, Qt::CaseInsensitive) < 0;
    });
    return agrupados;
}

const QStringList ChaveMovimento{
    QStringLiteral("CFOP"),      QStringLiteral("Mês"),     QStringLiteral("Tipo"),
    QStringLiteral("Nat. Op."),  QStringLiteral("Unidade"), QStringLiteral("ITEM"),
    QStringLiteral("Descrição"), QStringLiteral("PPB"),     QStringLiteral("Industrializado")};
const QStringList ChaveFaturamento{QStringLiteral("CFOP"),
                                   QStringLiteral("Mês"),
                                   QStringLiteral("Tipo"),
                                   QStringLiteral("Nat. Op."),
                                   QStringLiteral("Unidade"),
                                   QStringLiteral("PPB"),
                                   QStringLiteral("Industrializado"),
                                   QStringLiteral("ITEM"),
                                   QStringLiteral("Descrição")};

const char* const TitulosGrupos[] = {" Devolução de Placas Mãe industrializadas com PPB",
                                     " Devolução de Computadores industrializados com PPB",
                                     " Devolução de industrializados sem PPB",
                                     " Devolução de não industrializados",
                                     " Venda de Placas Mãe industrializadas com PPB",
                                     " Venda de Computadores industrializados com PPB",
                                     " Venda de industrializados sem PPB",
                                     " Venda de não industrializados"};

// Period and file, as both sheets ask them; empty when the user gave up.
QString PedePeriodoEArquivo(QDateTime& inicio, QDateTime& fim) {
    inicio = DataHoraServidor.addDays(-30);
    fim = DataHoraServidor;
    if (!PedePeriodoRelatorio(2, inicio, fim)) return {};
    return EscolheArquivoRelatorio(QStringLiteral("xls"), QStringLiteral("Planilha|*.xls"),
                                   QStringLiteral("CFOP_Produtos.xls"));
}

// "Gerado." only for a file that was written: a failed write has already been told.
void Grava(const QString& arquivo, const QStringList& linhas) {
    if (GravaArquivoRelatorio(arquivo, linhas)) MostraMensagem(QStringLiteral("Gerado."));
}

} // namespace

QStringList MontaPlanCfopProdutos(QDate inicio, QDate fim, const QString& cfops) {
    const QString unidade = NomeFantasia();
    QStringList linhas{Titulo(inicio, fim)};
    std::vector<Movimento> movimentos = LeNotas(inicio, fim, unidade, false);
    LeCupons(inicio, fim, unidade, movimentos);
    const std::vector<Agrupado> agrupados = Agrupa(movimentos, cfops);

    Valores doCfop{}, entradas{}, saidas{};
    QString atual;
    auto subtotais = [&](bool ultimo) {
        Valores contribuinte{}, naoContribuinte{};
        for (const Movimento& m : movimentos)
            if (Passa(m, cfops) && m.chave.left(4) == atual)
                Soma(m.contribuinte ? contribuinte : naoContribuinte, m.v);
        linhas << QString() << Tabela << LinhaTotal(QStringLiteral("Total Contribuinte:"), contribuinte)
               << LinhaTotal(ultimo ? QStringLiteral("Total Não Contribuinte:")
                                    : QStringLiteral("Total Não Contribuinte"),
                             naoContribuinte)
               << LinhaTotal(QStringLiteral("Total:"), doCfop)
               << (ultimo ? QStringLiteral("</table><br>") : QStringLiteral("</table>"));
    };
    bool primeiro = true;
    for (const Agrupado& a : agrupados) {
        const QString cfop = a.chave.left(4);
        if (cfop != atual || primeiro) {
            if (!primeiro) subtotais(false);
            atual = cfop;
            doCfop = {};
            linhas << QStringLiteral("<br>") << Tabela << Cabecalho(ChaveMovimento)
                   << QStringLiteral("</table>");
        }
        primeiro = false;
        linhas << Tabela << LinhaDados(a.chave, a.v) << QStringLiteral("</table>");
        Soma(doCfop, a.v);
        const QChar c = a.chave.isEmpty() ? QChar() : a.chave[0];
        Soma(c == u'1' || c == u'2' || c == u'3' ? entradas : saidas, a.v);
    }
    subtotais(true);
    linhas << Tabela << LinhaTotal(QStringLiteral("Total de Entradas:"), entradas)
           << LinhaTotal(QStringLiteral("Total de Saidas:"), saidas) << QStringLiteral("</table>")
           << QStringLiteral("</body></html>");
    return linhas;
}

void PlanCfopProdutos() {
    QDateTime inicio, fim;
    const QString arquivo = PedePeriodoEArquivo(inicio, fim);
    if (arquivo.isEmpty()) return;
    QString cfops = TdmoB::EscolheCfops(inicio, fim);
    if (PerguntaSN(QStringLiteral("Incluir ECF"), FocoSim)) cfops += QStringLiteral(",5102 ");
    if (cfops.isEmpty()) return;
    Grava(arquivo, MontaPlanCfopProdutos(inicio.date(), fim.date(), cfops));
}

QString ListaCfopsFaturamento() {
    // The revenue as the books count it: a future delivery's billing once, never its later delivery too;
    // every sale's return the billing classes take, those of sales to the free-trade zone and abroad too.
    return CfopsReceitaVendaExportacao() + u',' +
           TCfopClass::Cfops_So_Faturamento(false, false, false, true, true, true, false).trimmed() +
           QStringLiteral(",3211 ");
}

QString NomeFilialFaturamento(const QString& cnpj, const QStringList& tabela) {
    for (const QString& linha : tabela) {
        const qsizetype p = linha.indexOf(u';');
        if (p > 0 && linha.left(p).trimmed() == cnpj) return linha.mid(p + 1).trimmed();
    }
    return {};
}

QStringList TabelaFiliaisFaturamento() {
    const std::unique_ptr<QSettings> arquivoInstalacao = AbreArquivoInstalacao();
    QSettings& ini = *arquivoInstalacao;
    ini.beginGroup(QStringLiteral("FiliaisFaturamento"));
    QStringList tabela;
    for (const QString& cnpj : ini.childKeys())
        tabela << cnpj + u';' + ini.value(cnpj).toString();
    return tabela;
}

QStringList MontaPlanCfopProdutosFaturamento(QDate inicio, QDate fim) {
    const QString cfops = ListaCfopsFaturamento();
    QString unidade = NomeFilialFaturamento(CNPJEmpresa, TabelaFiliaisFaturamento());
    if (unidade.isEmpty()) unidade = NomeFantasia();
    QStringList linhas{Titulo(inicio, fim)};
    const std::vector<Agrupado> agrupados = Agrupa(LeNotas(inicio, fim, unidade, true), cfops);
    for (int g = 1; g <= 8; ++g) {
        linhas << QStringLiteral("<br>Grupo ") + QString::number(g) + QString::fromUtf8(TitulosGrupos[g - 1])
               << Tabela << Cabecalho(ChaveFaturamento) << QStringLiteral("</table>");
        Valores total{};
        for (const Agrupado& a : agrupados) {
            if (a.grupo != g) continue;
            linhas << Tabela << LinhaDados(a.chave, a.v) << QStringLiteral("</table>");
            Soma(total, a.v);
        }
        linhas << Tabela << LinhaTotal(QStringLiteral("Total:"), total) << QStringLiteral("</table>");
    }
    linhas << QString() << QStringLiteral("</body></html>");
    return linhas;
}

void PlanCfopProdutosFaturamento() {
    QDateTime inicio, fim;
    const QString arquivo = PedePeriodoEArquivo(inicio, fim);
    if (arquivo.isEmpty()) return;
    Grava(arquivo, MontaPlanCfopProdutosFaturamento(inicio.date(), fim.date()));
}

#include "stock/inventario_tela.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/frmpedevalor.h"
#include "core/numerosdatas.h"
#include "core/pede_faixa.h"
#include "core/planilha.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "shell/autorizacao_administrador.h"
#include "shell/instalacao.h"
#include "stock/custos.h"
#include "stock/quantidades.h"
#include "taxrules/bloqueio_fiscal.h"

#include <QDate>
#include <QMap>

#include <functional>

namespace InventarioTela {

namespace {

// the years an inventory is counted for
constexpr int MenorAnoInventario = 2000;
constexpr int MaiorAnoInventario = 2100;

const QStringList Tipos = {QStringLiteral("0 - Matéria-Prima"),       QStringLiteral("1 - Material Revenda"),
                           QStringLiteral("2 - Prod. Intermediário"), QStringLiteral("3 - Produto Acabado"),
                           QStringLiteral("4 - Material Consumo"),    QStringLiteral("5 - Embalagem"),
                           QStringLiteral("6 - Ativo Imobilizado")};

QString Filtros(const Filtro& f) {
    QString s;
    if (f.propriedade == 0)
        s = QStringLiteral(" and (inv_propriedade=0 or inv_propriedade is null) ");
    else {
        s = QStringLiteral(" and inv_propriedade=") + QString::number(f.propriedade) + u' ';
        if (f.p_id > 0) s += QStringLiteral(" and a.p_id=") + QString::number(f.p_id) + u' ';
    }
    if (f.tipo > 0) s += QStringLiteral(" and c.mat_tipop=") + QString::number(f.tipo - 1) + u' ';
    if (f.soCustoZero) s += QStringLiteral(" and inv_custo=0 ");
    return s;
}

QString DoMes(const MesAno& m) {
    return QStringLiteral(" and inv_ano=") + QString::number(m.ano) + QStringLiteral(" and inv_mes=") +
           QString::number(m.mes);
}

// A balance of 0 or more, with the fractions of goods counted by weight or length ("2,5" kg).
bool SaldoValido(const QString& texto, Moeda& saldo) {
    return LeValorDigitado(texto, saldo) && saldo >= Moeda(0);
}

QString ColunaLivro() {
    return QStringLiteral("NCM      Codigo               Descricao                                          "
                          "        Quantidade Unid.     Unitário   Valor Total");
}

QString LinhaTotal(const QString& titulo, const Moeda& quant, const Moeda& valor) {
    return titulo + AlinhaDireita(QuantidadeTexto(quant), 69) + QString(20, u' ') +
           AlinhaDireita(FormataValorVirgula(valor), 13);
}

// The month's closing day and its header lines of the register book.
QString LinhaCnpj() {
    return QStringLiteral("CNPJ: ") + FormataCPFCNPJ(CNPJEmpresa) +
           QStringLiteral("    Inscrição Estadual: ") +
           Bdfb->SelectUmValor(QStringLiteral("select pro_ie from config"));
}

QString LinhaMesFechamento(const MesAno& mes) {
    return QStringLiteral("Registro de Inventário          Mes: ") + TextoMes(mes) +
           QStringLiteral("         Data Fechamento: ") +
           FormataData(UltimoDiaMes(QDate(mes.ano, mes.mes, 1)));
}

// A line's value: the balance with its fraction times the cost at its full precision, rounded once.
Moeda ValorLinha(Moeda saldo, double custo) {
    return Moeda::DeDouble(saldo.ParaDouble() * custo);
}

// The spreadsheets' quantities keep their fractions and the values stand as the book prints them.
const QStringList TiposListagem{"S", "S", "S", "Q", "C", "C"};
const QStringList TiposLivro{"S", "S", "S", "Q", "S", "C", "C"};

// Within each group the book lists the goods in the order of their classification (NCM), as its rule asks
// (Convênio SINIEF s/nº de 1970, art. 63, § 3º; RIPI, Decreto 7.212/2010, art. 466, § 2º).
constexpr int OrdemDoLivro = 5;

// The register book's rows of material type `t`: fixed assets stay out of it (the user is told when
// the month holds any) and zero balances are skipped.
void PercorreTipo(const MesAno& mes, int t, bool soCustoZero,
                  const std::function<void(TNQuery&, Moeda)>& linha) {
    Filtro f;
    f.mes = mes;
    f.tipo = t + 1;
    f.soCustoZero = soCustoZero;
    f.ordem = OrdemDoLivro;
    TNQuery q(SqlLista(f));
    if (t == Tipos.size() - 1) {
        if (!q.Eof())
            MostraMensagem(
                QStringLiteral("Os materiais do ativo imobilizado não devem fazer parte do inventário."));
        return;
    }
    for (; !q.Eof(); q.Next()) {
        const Moeda saldo = q.FieldByName(QStringLiteral("INV_SALDO")).AsMoeda();
        if (saldo != Moeda()) linha(q, saldo);
    }
}

// The goods the book lists apart (Convênio SINIEF s/nº de 1970, art. 63, § 1º; RIPI, Decreto 7.212/2010,
// art. 466, § 1º): holder 1, the company's goods held by other parties, and holder 2, other parties' goods
// held by the company, person by person. Fixed assets stay out, as in the company's own groups.
struct SecaoTerceiros {
    int propriedade;
    const char* titulo;
    const char* total;
};
const SecaoTerceiros SecoesTerceiros[] = {
    {1, "Mercadorias do Estabelecimento em Poder de Terceiros", "Valor Total em Poder de Terceiros"},
    {2, "Mercadorias de Terceiros em Poder do Estabelecimento", "Valor Total de Terceiros"},
};

// The section's rows with a balance; `pessoa` is called before the first row of each person.
void PercorreTerceiros(const MesAno& mes, int propriedade, bool soCustoZero,
                       const std::function<void(const QString&)>& pessoa,
                       const std::function<void(TNQuery&, Moeda)>& linha) {
    Filtro f;
    f.mes = mes;
    f.propriedade = propriedade;
    f.soCustoZero = soCustoZero;
    f.ordem = OrdemDoLivro;
    QString atual = QStringLiteral("\x01");
    for (TNQuery q(SqlLista(f)); !q.Eof(); q.Next()) {
        const Moeda saldo = q.FieldByName(QStringLiteral("INV_SALDO")).AsMoeda();
        if (saldo == Moeda() || q.FieldByName(QStringLiteral("MAT_TIPOP")).AsString().trimmed() ==
                                    QString::number(Tipos.size() - 1))
            continue;
        if (q.FieldByName(QStringLiteral("P_ID")).AsString() != atual) {
            atual = q.FieldByName(QStringLiteral("P_ID")).AsString();
            pessoa(QStringLiteral("Pessoa: ") + atual.trimmed() + QStringLiteral(" - ") +
                   q.FieldByName(QStringLiteral("P_NOME")).AsString().trimmed());
        }
        linha(q, saldo);
    }
}

// One line of the book: NCM, code, the description cut to lines of 60, quantity, unit, unit cost, value.
Moeda LinhaLivro(TNQuery& q, Moeda saldo, QStringList& stl) {
    const double custo = q.FieldByName(QStringLiteral("INV_CUSTO")).AsFloat();
    const Moeda vl = ValorLinha(saldo, custo);
    AdicionaTextoColuna(
        PreencheDireita(SoNumeros(q.FieldByName(QStringLiteral("MAT_NCM")).AsString()), 8, u' ') + u' ' +
            PreencheDireita(q.FieldByName(QStringLiteral("MAT_ID")).AsString(), 20, u' ') + u' ',
        q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString().trimmed(),
        u' ' + AlinhaDireita(QuantidadeTexto(saldo), 8) + QStringLiteral("  ") +
            PreencheDireita(q.FieldByName(QStringLiteral("MAT_UNID")).AsString(), 2, u' ') +
            QStringLiteral("   ") + AlinhaDireita(FormataValor4Virgula(custo), 12) + u' ' +
            AlinhaDireita(FormataValorVirgula(vl), 13),
        60, stl);
    return vl;
}

} // namespace

QString TextoMes(const MesAno& m) {
    return ZerosEsquerda(m.mes, 2) + QStringLiteral(" - ") + ZerosEsquerda(m.ano, 4);
}

std::vector<MesAno> Meses() {
    std::vector<MesAno> meses;
    for (TNQuery q(
             QStringLiteral("select distinct inv_ano,inv_mes from inventario order by inv_ano,inv_mes"));
         !q.Eof(); q.Next())
        meses.push_back({q.FieldByName(QStringLiteral("INV_ANO")).AsInteger(),
                         q.FieldByName(QStringLiteral("INV_MES")).AsInteger()});
    return meses;
}

QString SqlLista(const Filtro& f) {
    static const QStringList ordens = {QStringLiteral("a.mat_id"),
                                       QStringLiteral("mat_descricao"),
                                       QStringLiteral("INV_SALDO"),
                                       QStringLiteral("INV_CUSTO"),
                                       QStringLiteral("INV_SALDO*INV_CUSTO"),
                                       QStringLiteral("c.mat_ncm,a.mat_id")};
    return QStringLiteral("select inv_id,INV_ANO, INV_MES, a.MAT_ID,INV_SALDO, INV_CUSTO, INV_PROPRIEDADE, "
                          "c.mat_tipop, c.MAT_DESCRICAO, b.p_id,b.p_nome,c.mat_ncm,c.mat_unid, b.p_id||' - "
                          "'||b.p_nome as NOME, "
                          "cast(INV_SALDO*INV_CUSTO as numeric(18,2)) as VTOTAL from inventario a left join "
                          "cliente b on a.p_id=b.p_id,materiais c where a.mat_id=c.mat_id") +
           DoMes(f.mes) + Filtros(f) + QStringLiteral(" order by a.p_id,") +
           ordens.value(f.ordem, ordens.first());
}

Moeda Total(const Filtro& f) {
    Moeda t;
    Moeda::DeTexto(Bdfb->SelectUmValor(QStringLiteral("select sum(inv_saldo*inv_custo) from inventario a "
                                                      ",materiais c where a.mat_id=c.mat_id") +
                                       DoMes(f.mes) + Filtros(f)),
                   t);
    return t;
}

constexpr int CasasCusto = 6;

bool LeCusto(const QString& texto, QString& custo) {
    return LeDecimalDigitado(texto, CasasCusto, custo);
}

QString MensagemCustoInvalido(const QString& texto) {
    QString lido;
    const bool casasDemais = LeDecimalDigitado(texto, 15, lido) && CasasDigitadas(texto) > CasasCusto;
    return casasDemais ? QStringLiteral("Custo Inválido. ") + MensagemCasasDemais(CasasCusto)
                       : QStringLiteral("Custo Inválido.");
}

bool InventarioAberto(const MesAno& m, bool soCusto) {
    const QDate mes = soCusto && m.mes == 12 ? QDate(m.ano + 1, 2, 1) : QDate(m.ano, m.mes, 1);
    return PeriodoFiscalAberto(QDateTime(mes, QTime(0, 0)));
}

Confirmacao Confirma(Linha& l) {
    if (l.descricao.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Descrição Inválida."));
        return Confirmacao::Recusada;
    }
    Moeda saldo;
    if (!SaldoValido(l.saldo, saldo)) {
        MostraMensagem(QStringLiteral("Saldo Inválido."));
        return Confirmacao::Recusada;
    }
    if (l.custo.trimmed().isEmpty()) return Confirmacao::FaltaCusto;
    QString custo;
    if (!LeCusto(l.custo, custo) || custo.startsWith(u'-')) {
        MostraMensagem(MensagemCustoInvalido(l.custo));
        return Confirmacao::Recusada;
    }
    l.custo = QString(custo).replace(u'.', u',');
    // A line whose quantity stays is only valued.
    Moeda guardado;
    const bool soCusto =
        l.op == 'A' &&
        Moeda::DeTexto(Bdfb->SelectUmValor(QStringLiteral("select inv_saldo from inventario where inv_id=") +
                                           QString::number(l.inv_id)),
                       guardado) &&
        guardado == saldo;
    if (!InventarioAberto(l.mes, soCusto)) return Confirmacao::Recusada;
    if (l.op == 'A') {
        // A line the clerk confirmed is typed: its cost a valuation the closing keeps. Only a quantity
        // typed is a count, which the closing keeps over the ledger's; a line only valued takes the
        // ledger's quantity.
        const bool gravou = ReivindicaRegistroLido(
            l.lida, QStringLiteral("update inventario set INV_AUTOMATICO=null,INV_SALDO=") + saldo.Texto() +
                        QStringLiteral(",INV_CUSTO=") + custo +
                        (soCusto ? QString() : QStringLiteral(",INV_CONTADO='S'")));
        return gravou ? Confirmacao::Gravada : Confirmacao::Recusada;
    }
    QString existe = QStringLiteral("select count(*)from inventario where inv_ano=") +
                     QString::number(l.mes.ano) + QStringLiteral(" and inv_mes=") +
                     QString::number(l.mes.mes) + QStringLiteral(" and INV_PROPRIEDADE=") +
                     QString::number(l.propriedade) + QStringLiteral(" and mat_id=") + TextoSQL(l.mat_id);
    if (l.propriedade != 0) existe += QStringLiteral(" and p_id=") + QString::number(l.p_id);
    // The database refuses a second line of the product as well: a workstation that met another's line
    // of the same moment looks again, now seeing it, and is told like any repeat.
    bool repetido = false;
    const bool gravou = EmTransacaoRepetindo([&](TransacaoBanco& t) {
        repetido = Bdfb->SelectUmValor(existe).toInt() > 0;
        if (repetido) return;
        t.Executa(
            QStringLiteral("INSERT INTO INVENTARIO(INV_ID,INV_ANO,INV_MES,MAT_ID,INV_SALDO,INV_PROPRIEDADE,"
                           "p_id,INV_CUSTO,INV_CONTADO)VALUES(GEN_ID(GEN_INVENTARIO_INV_ID,1),") +
            QString::number(l.mes.ano) + u',' + QString::number(l.mes.mes) + u',' + TextoSQL(l.mat_id) +
            u',' + saldo.Texto() + u',' + QString::number(l.propriedade) + u',' +
            (l.propriedade == 0 ? QStringLiteral("null") : QString::number(l.p_id)) + u',' + custo +
            QStringLiteral(",'S')"));
    });
    if (repetido) {
        MostraMensagem(
            QStringLiteral("Esse ítem já faz parte desse inventário e não pode ser inserido novamente."));
        return Confirmacao::Recusada;
    }
    return gravou ? Confirmacao::Gravada : Confirmacao::Recusada;
}

bool ApagaMes(const MesAno& selecionado, const MesAno& ultimo) {
    if (selecionado.ano != ultimo.ano || selecionado.mes != ultimo.mes) {
        MostraMensagem(QStringLiteral("Só o último inventário pode ser apagado."));
        return false;
    }
    if (!InventarioAberto(selecionado, false)) return false;
    const bool soProprio = InterruptorEmpresa(InterruptorApagaSoProprio, CNPJEmpresa);
    const QString doMes = QStringLiteral(" from inventario where ") +
                          (soProprio ? QStringLiteral("inv_propriedade=0 and ") : QString()) +
                          QStringLiteral("INV_ANO=") + QString::number(selecionado.ano) +
                          QStringLiteral(" and INV_MES=") + QString::number(selecionado.mes);
    // The lines the question is about: the deletion takes those or nothing.
    const int lidas = Bdfb->SelectUmValor(QStringLiteral("select count(*)") + doMes).toInt();
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja remover todo o inventário desse mês"), FocoNao))
        return false;
    const QString mesAno = QString::number(selecionado.mes) + u'/' + QString::number(selecionado.ano);
    const auto autorizacao = PedeAutorizacao(OperacaoGuardada::ApagarInventarioDoMes, mesAno);
    if (!autorizacao) return false;
    // Still the last month: a later one written meanwhile keeps this one.
    const QString seguinte = QStringLiteral(" and not exists(select 1 from inventario p where "
                                            "p.inv_ano*12+p.inv_mes>") +
                             QString::number(selecionado.ano * 12 + selecionado.mes) + u')';
    const QString nada = QStringLiteral(" Nada foi apagado.");
    // Another workstation's deletion of the same lines met starts over, and finds them gone.
    return EmTransacaoRepetindo([&](TransacaoBanco& t) {
        const int apagadas = t.Executa(QStringLiteral("delete") + doMes + seguinte);
        if (apagadas == lidas && lidas > 0) return;
        if (apagadas == 0 && Bdfb->SelectUmValor(QStringLiteral("select count(*)") + doMes) == u"0")
            t.Recusa(QStringLiteral("O inventário de ") + mesAno +
                     QStringLiteral(" já foi apagado em outra estação.") + nada);
        if (apagadas == 0)
            t.Recusa(QStringLiteral("Só o último inventário pode ser apagado. Outra estação gravou o "
                                    "inventário de um mês seguinte.") +
                     nada);
        t.Recusa(QStringLiteral("O inventário de ") + mesAno +
                 QStringLiteral(" foi alterado em outra estação enquanto a remoção era confirmada.") + nada);
    });
}

RegistroLido LinhaLida(int inv_id) {
    return RegistroLido(QStringLiteral("INVENTARIO"), QStringLiteral("INV_ID"), QString::number(inv_id));
}

bool ApagaLinha(int inv_id) {
    const RegistroLido lida = LinhaLida(inv_id);
    {
        TNQuery q(QStringLiteral("select inv_ano,inv_mes from inventario where inv_id=") +
                  QString::number(inv_id));
        if (!q.Eof() && !InventarioAberto({q.Fields(0).AsInteger(), q.Fields(1).AsInteger()}, false))
            return false;
    }
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja remover diretamente esse produto do inventário?"),
                    FocoSim))
        return false;
    return ReivindicaRegistroLido(lida, QStringLiteral("delete from inventario"));
}

int Importa(const QStringList& linhas) {
    bool temLinhas = false;
    for (const QString& l : linhas)
        if (!l.trimmed().isEmpty()) temLinhas = true;
    if (!temLinhas) return 0;
    int mes = 0;
    if (!PedeInteiroNaFaixa(mes, QStringLiteral("Digite a Mês Inicial:"), QStringLiteral("Mês Inválido."), 1,
                            12, 1))
        return 0;
    int ano = 0;
    if (!PedeInteiroNaFaixa(ano, QStringLiteral("Digite a Ano Inicial:"), QStringLiteral("Ano Inválido."),
                            MenorAnoInventario, MaiorAnoInventario, 2005))
        return 0;
    if (!InventarioAberto({ano, mes}, false)) return 0;
    const QString doMes = QStringLiteral("select count(*)from inventario where inv_mes=") +
                          QString::number(mes) + QStringLiteral(" and inv_ano=") + QString::number(ano);
    if (Bdfb->SelectUmValor(doMes) != QStringLiteral("0") &&
        !PerguntaSN(QStringLiteral("Deseja acrescentar os registros ao inventário já cadastrado?"), FocoNao))
        return 0;
    const QDateTime fimMes(UltimoDiaMes(QDate(ano, mes, 1)), QTime(0, 0));
    QStringList lista;
    QStringList nesteLote; // a code twice in the memo is refused like one already in the month
    for (int n = 0; n < linhas.size(); ++n) {
        if (linhas[n].trimmed().isEmpty()) continue;
        const QStringList partes = linhas[n].split(u';');
        const QString codigo = partes.value(0).trimmed();
        const QString quantidade = partes.value(1).trimmed();
        const QString custoTexto = partes.value(2).trimmed();
        const QString prefixo =
            QStringLiteral("Linha ") + QString::number(n + 1) + QStringLiteral(" Inválida.");
        if (codigo.isEmpty() || quantidade.isEmpty()) {
            MostraMensagem(prefixo);
            continue;
        }
        if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from materiais where mat_id=") +
                                TextoSQL(codigo)) == QStringLiteral("0")) {
            MostraMensagem(prefixo + QStringLiteral(" Ítem não cadastrado"));
            continue;
        }
        if (nesteLote.contains(codigo) ||
            Bdfb->SelectUmValor(doMes + QStringLiteral(" and inv_propriedade=0 and mat_id=") +
                                TextoSQL(codigo)) != QStringLiteral("0")) {
            MostraMensagem(prefixo + QStringLiteral(" Ítem já cadastrado nesse inventário."));
            continue;
        }
        Moeda quant;
        if (!SaldoValido(quantidade, quant) || quant <= Moeda(0)) {
            MostraMensagem(prefixo + QStringLiteral(" Quantidade Inválida."));
            continue;
        }
        // A missing or zero cost takes the last one; one that is there but is no number, or is below 0,
        // is a typing error the user must see.
        QString custo;
        if (!custoTexto.isEmpty() && (!LeCusto(custoTexto, custo) || custo.startsWith(u'-'))) {
            MostraMensagem(prefixo + u' ' + MensagemCustoInvalido(custoTexto));
            continue;
        }
        if (custo.isEmpty() || custo.toDouble() == 0)
            custo = TdmoB::busca_ultimo_custo(codigo, fimMes).Texto();
        nesteLote << codigo;
        lista << QStringLiteral(
                     "INSERT INTO INVENTARIO(inv_id,INV_ANO,INV_MES,MAT_ID,INV_SALDO,INV_PROPRIEDADE,"
                     "INV_CUSTO,INV_CONTADO)VALUES(GEN_ID(GEN_INVENTARIO_INV_ID,1),") +
                     QString::number(ano) + u',' + QString::number(mes) + u',' + TextoSQL(codigo) + u',' +
                     quant.Texto() + QStringLiteral(",0,") + custo + QStringLiteral(",'S')");
    }
    if (lista.isEmpty()) return 0;
    const int inseridas = static_cast<int>(lista.size());
    return Bdfb->ExecSQLList(lista) ? inseridas : 0;
}

QStringList Listagem(const Filtro& f, const QString& textoP, const QString& textoT, int largura) {
    const QString coluna = QStringLiteral("NCM      Codigo               Descricao") +
                           QString(largura - 1, u' ') + QStringLiteral("Saldo  Custo Medio   Valor Total");
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("Registro de Inventário          Mes: ") + TextoMes(f.mes);
    stl << textoP + QStringLiteral("       Tipo de Material: ") + textoT;
    if (f.propriedade == 0) stl << QStringLiteral("<hr>") << coluna;
    Moeda quantTotal;
    QString pessoa = QStringLiteral("\x01");
    for (TNQuery q(SqlLista(f)); !q.Eof(); q.Next()) {
        if (f.propriedade != 0 && q.FieldByName(QStringLiteral("P_ID")).AsString() != pessoa) {
            pessoa = q.FieldByName(QStringLiteral("P_ID")).AsString();
            stl << QStringLiteral("<hr>")
                << QStringLiteral("Pessoa: ") + pessoa + QStringLiteral(" - ") +
                       q.FieldByName(QStringLiteral("P_NOME")).AsString().trimmed()
                << QString() << coluna;
        }
        const Moeda saldo = q.FieldByName(QStringLiteral("INV_SALDO")).AsMoeda();
        if (saldo == Moeda()) continue;
        const double custo = q.FieldByName(QStringLiteral("INV_CUSTO")).AsFloat();
        AdicionaTextoColuna(
            PreencheDireita(SoNumeros(q.FieldByName(QStringLiteral("MAT_NCM")).AsString()), 8, u' ') + u' ' +
                PreencheDireita(q.FieldByName(QStringLiteral("MAT_ID")).AsString(), 20, u' ') + u' ',
            q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString().trimmed(),
            u' ' + AlinhaDireita(QuantidadeTexto(saldo), 8) + u' ' +
                AlinhaDireita(FormataValorVirgula(Moeda::DeDouble(custo)), 12) + u' ' +
                AlinhaDireita(FormataValorVirgula(ValorLinha(saldo, custo)), 13),
            largura, stl);
        quantTotal += saldo;
    }
    stl << QStringLiteral("<hr>")
        << QStringLiteral("Estoque Total                    ") +
               AlinhaDireita(QuantidadeTexto(quantTotal), largura + 6) + QString(14, u' ') +
               AlinhaDireita(FormataValorMilhar(Total(f)), 13);
    return stl;
}

QStringList LivroRegistro(const MesAno& mes, bool soCustoZero) {
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << LinhaCnpj() << LinhaMesFechamento(mes);
    stl << QStringLiteral("<hr>");
    Moeda quantGeral, valorGeral;
    for (int t = 0; t < Tipos.size(); ++t) {
        stl << QStringLiteral("Tipo de Material: ") + Tipos[t] << QString() << ColunaLivro();
        Moeda quant, valor;
        PercorreTipo(mes, t, soCustoZero, [&](TNQuery& q, Moeda saldo) {
            valor += LinhaLivro(q, saldo, stl);
            quant += saldo;
        });
        stl << QString() << LinhaTotal(QStringLiteral("Valor Total Grupo             "), quant, valor)
            << QStringLiteral("<hr>");
        quantGeral += quant;
        valorGeral += valor;
    }
    stl << LinhaTotal(QStringLiteral("Valor Total Geral             "), quantGeral, valorGeral);
    for (const SecaoTerceiros& secao : SecoesTerceiros) {
        QStringList linhas;
        Moeda quant, valor;
        PercorreTerceiros(
            mes, secao.propriedade, soCustoZero,
            [&](const QString& pessoa) { linhas << QString() << pessoa << ColunaLivro(); },
            [&](TNQuery& q, Moeda saldo) {
                valor += LinhaLivro(q, saldo, linhas);
                quant += saldo;
            });
        if (linhas.isEmpty()) continue;
        stl << QStringLiteral("<hr>") << QString::fromUtf8(secao.titulo) << linhas << QString()
            << LinhaTotal(PreencheDireita(QString::fromUtf8(secao.total), 34, u' '), quant, valor);
    }
    return stl;
}

namespace {

QString CustoTexto(double custo) {
    return QString::number(custo, 'f', 6).replace(u'.', u',');
}

QString Zerada(const QString& titulo) {
    return titulo + PreencheEsquerda(u' ', QStringLiteral("0"), 69) + QString(20, u' ') +
           PreencheEsquerda(u' ', FormataValorVirgula(Moeda()), 13);
}

// The lines listed of the product, and only while still without a cost: another holder's line of the
// same product, or one costed meanwhile on another workstation, keeps its own.
QString AtualizaCusto(const QList<int>& linhas, double custo) {
    QStringList ids;
    for (int id : linhas)
        ids << QString::number(id);
    // A cost the clerk gave is a valuation the closing keeps; the quantity stays the ledger's.
    return QStringLiteral("update inventario set inv_automatico=null,inv_custo=") + NumeroSQL(custo) +
           QStringLiteral(" where inv_custo<=0 and inv_id in(") + ids.join(u',') + u')';
}

} // namespace

bool CustoUltimoLote(const QString& mat_id, Moeda& custo) {
    const QString lote =
        Bdfb->SelectUmValor(QStringLiteral("select first 1 lop_id from lotep where ") +
                            CampoIgualTexto(QStringLiteral("mat_id"), mat_id) +
                            QStringLiteral(" and lop_situacao =\"C\" and lop_data_c is null order "
                                           "by lop_data desc"));
    if (lote.isEmpty()) return false;
    TNQuery q(QStringLiteral("select sum(ilp_quant*ilp_custo)from itemlp where lop_id=") +
              QString::number(lote.toInt()));
    custo = q.Eof() ? Moeda() : q.Fields(0).AsMoeda();
    return true;
}

int BuscaCustos(const Filtro& f) {
    if (!InventarioAberto(f.mes, true)) return 0;
    QStringList semCusto;
    QMap<QString, QList<int>> linhas;
    for (TNQuery q(SqlLista(f)); !q.Eof(); q.Next())
        if (q.FieldByName(QStringLiteral("INV_CUSTO")).AsFloat() <= 0) {
            const QString codigo = q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed();
            if (!semCusto.contains(codigo)) semCusto << codigo;
            linhas[codigo] << q.FieldByName(QStringLiteral("INV_ID")).AsInteger();
        }
    const QDateTime fimMes(UltimoDiaMes(QDate(f.mes.ano, f.mes.mes, 1)), QTime(0, 0));
    QStringList custos;
    for (const QString& codigo : semCusto) {
        Moeda c = TdmoB::busca_ultimo_custo(codigo, fimMes);
        if (c == Moeda() && (!CustoUltimoLote(codigo, c) || c == Moeda())) continue;
        custos << AtualizaCusto(linhas.value(codigo), c.ParaDouble());
    }
    // Every cost found, or none: a half-costed month would look finished.
    const bool gravou = EmTransacao([&](TransacaoBanco& t) { t.Executa(custos); });
    return gravou ? static_cast<int>(custos.size()) : 0;
}

bool AjustaValor(const MesAno& mes) {
    if (!InventarioAberto(mes, true)) return false;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja ajustar o valor do inventário?"), FocoNao))
        return false;
    // The month's own lines (with or without the holder written): the ones summed and the ones scaled.
    const QString proprias = QStringLiteral(" where inv_ano=") + QString::number(mes.ano) +
                             QStringLiteral(" and inv_mes=") + QString::number(mes.mes) +
                             QStringLiteral(" and (inv_propriedade=0 or inv_propriedade is null)");
    const QString soma = QStringLiteral("select sum(inv_saldo*inv_custo) from inventario a") + proprias +
                         QStringLiteral(" and exists(select 1 from materiais c where c.mat_id=a.mat_id)");
    const QString mostrado = Bdfb->SelectUmValor(soma);
    Moeda lido;
    const double total = Moeda::DeTexto(mostrado, lido) ? lido.ParaDouble() : 0;
    double valor = 0;
    if (!PedeValorDouble(valor, QStringLiteral("Digite o Valor:"), QStringLiteral("Valor Inválido"), u'F',
                         total))
        return false;
    // Nothing to scale from.
    if (total == 0) return false;
    // The lines locked, then summed again: the scale holds only for the total the user was shown.
    return EmTransacao([&](TransacaoBanco& t) {
        t.Trava(QStringLiteral("update inventario a set inv_custo=inv_custo") + proprias);
        if (Bdfb->SelectUmValor(soma) != mostrado)
            t.Recusa(QStringLiteral("O inventário do mês foi alterado em outra estação enquanto o valor era "
                                    "informado. Nada foi ajustado."));
        // The scaled costs are the clerk's valuation: the closing keeps them, and the ledger's quantities.
        t.Executa(QStringLiteral("update inventario a set inv_automatico=null,inv_custo=inv_custo*") +
                  NumeroSQL(valor / total) + proprias);
    });
}

void ListagemPlanilha(const Filtro& f, const QString& textoP, const QString& textoT, TPlanilha& p) {
    const QStringList cabecalho{QStringLiteral("NCM"),         QStringLiteral("Codigo"),
                                QStringLiteral("Descricao"),   QStringLiteral("Saldo"),
                                QStringLiteral("Custo Médio"), QStringLiteral("Valor Total")};
    p.AddLinha(QStringLiteral("Registro de Inventário          Mes: ") + TextoMes(f.mes));
    p.AddLinha(textoP + QStringLiteral("       Tipo de Material: ") + textoT);
    p.AddLinha();
    p.Tipos(TiposListagem);
    if (f.propriedade == 0) p.Cabecario(cabecalho);
    QString pessoa = QStringLiteral("\x01");
    for (TNQuery q(SqlLista(f)); !q.Eof(); q.Next()) {
        if (f.propriedade != 0 && q.FieldByName(QStringLiteral("P_ID")).AsString() != pessoa) {
            pessoa = q.FieldByName(QStringLiteral("P_ID")).AsString();
            p.AddLinha();
            p.AddLinha(QStringLiteral("Pessoa: ") + pessoa + QStringLiteral(" - ") +
                       q.FieldByName(QStringLiteral("P_NOME")).AsString().trimmed());
            p.AddLinha();
            p.Cabecario(cabecalho);
        }
        const Moeda saldo = q.FieldByName(QStringLiteral("INV_SALDO")).AsMoeda();
        if (saldo == Moeda()) continue;
        const double custo = q.FieldByName(QStringLiteral("INV_CUSTO")).AsFloat();
        p.AddRegistro({q.FieldByName(QStringLiteral("MAT_NCM")).AsString().trimmed(),
                       q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(),
                       q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString().trimmed(),
                       QuantidadeTexto(saldo), CustoTexto(custo),
                       FormataValorVirgula(ValorLinha(saldo, custo))});
    }
    p.AddLinha();
    const QString ultima = QString::number(p.NumeroLinhas());
    p.AddRegistro({QString(), QString(), QStringLiteral("Estoque Total"),
                   QStringLiteral("=SUM(D5:D") + ultima + u')', QString(),
                   QStringLiteral("=SUM(F5:F") + ultima + u')'},
                  {"S", "S", "S", "F4", "S", "F"});
}

void LivroRegistroPlanilha(const MesAno& mes, bool soCustoZero, TPlanilha& p) {
    p.AddLinha(LinhaCnpj());
    p.AddLinha(LinhaMesFechamento(mes));
    p.AddLinha();
    p.Tipos(TiposLivro);
    const QStringList totais{"S", "S", "S", "F4", "S", "S", "F"};
    for (int t = 0; t < Tipos.size(); ++t) {
        p.AddLinha(QStringLiteral("Tipo de Material: ") + Tipos[t]);
        p.AddLinha();
        p.Cabecario({QStringLiteral("NCM"), QStringLiteral("Codigo"), QStringLiteral("Descricao"),
                     QStringLiteral("Quantidade"), QStringLiteral("Unid."), QStringLiteral("Unitário"),
                     QStringLiteral("Valor Total")});
        const int h = p.NumeroLinhas();
        PercorreTipo(mes, t, soCustoZero, [&](TNQuery& q, Moeda saldo) {
            const double custo = q.FieldByName(QStringLiteral("INV_CUSTO")).AsFloat();
            p.AddRegistro({q.FieldByName(QStringLiteral("MAT_NCM")).AsString().trimmed(),
                           q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(),
                           q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString().trimmed(),
                           QuantidadeTexto(saldo),
                           q.FieldByName(QStringLiteral("MAT_UNID")).AsString().trimmed(), CustoTexto(custo),
                           FormataValorVirgula(ValorLinha(saldo, custo))});
        });
        p.AddLinha();
        const int ultima = p.NumeroLinhas();
        p.AddRegistro({QString(), QString(), QStringLiteral("Valor Total Grupo"),
                       QStringLiteral("=SUM(D%1:D%2)").arg(h + 1).arg(ultima - 1), QString(), QString(),
                       QStringLiteral("=SUM(G%1:G%2)").arg(h + 1).arg(ultima - 1)},
                      totais);
        p.AddLinha();
    }
    // Every value stands in its line and in its group row: half the column is the grand total.
    const int ultima = p.NumeroLinhas();
    p.AddRegistro({QString(), QString(), QStringLiteral("Valor Total Geral"),
                   QStringLiteral("=0.5*SUM(D7:D%1)").arg(ultima - 1), QString(), QString(),
                   QStringLiteral("=0.5*SUM(G7:G%1)").arg(ultima - 1)},
                  totais);
    for (const SecaoTerceiros& secao : SecoesTerceiros) {
        int primeira = 0;
        PercorreTerceiros(
            mes, secao.propriedade, soCustoZero,
            [&](const QString& pessoa) {
                if (primeira == 0) {
                    p.AddLinha();
                    p.AddLinha(QString::fromUtf8(secao.titulo));
                    primeira = p.NumeroLinhas() + 1;
                }
                p.AddLinha();
                p.AddLinha(pessoa);
                p.Cabecario({QStringLiteral("NCM"), QStringLiteral("Codigo"), QStringLiteral("Descricao"),
                             QStringLiteral("Quantidade"), QStringLiteral("Unid."),
                             QStringLiteral("Unitário"), QStringLiteral("Valor Total")});
            },
            [&](TNQuery& q, Moeda saldo) {
                const double custo = q.FieldByName(QStringLiteral("INV_CUSTO")).AsFloat();
                p.AddRegistro({q.FieldByName(QStringLiteral("MAT_NCM")).AsString().trimmed(),
                               q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(),
                               q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString().trimmed(),
                               QuantidadeTexto(saldo),
                               q.FieldByName(QStringLiteral("MAT_UNID")).AsString().trimmed(),
                               CustoTexto(custo), FormataValorVirgula(ValorLinha(saldo, custo))});
            });
        if (primeira == 0) continue;
        // The section's headers are text, which the sums pass over.
        const int fim = p.NumeroLinhas();
        p.AddLinha();
        p.AddRegistro({QString(), QString(), QString::fromUtf8(secao.total),
                       QStringLiteral("=SUM(D%1:D%2)").arg(primeira).arg(fim), QString(), QString(),
                       QStringLiteral("=SUM(G%1:G%2)").arg(primeira).arg(fim)},
                      totais);
    }
}

QStringList LivroRegistroVazio(QDate mes) {
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << LinhaCnpj() << LinhaMesFechamento({mes.year(), mes.month()}) << QStringLiteral("<hr>");
    for (const QString& t : Tipos)
        stl << QStringLiteral("Tipo de Material: ") + t << QString() << ColunaLivro() << QString()
            << Zerada(QStringLiteral("Valor Total Grupo             ")) << QStringLiteral("<hr>");
    stl << Zerada(QStringLiteral("Valor Total Geral             "));
    return stl;
}

} // namespace InventarioTela

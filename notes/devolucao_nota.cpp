#include "notes/devolucao_nota.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/preco_unitario.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/devolucao_partilha.h"
#include "notes/notas_estados.h"
#include "notes/notas_itens_entrada.h"
#include "notes/notas_itens_totais.h"
#include "notes/trava_orcamento.h"
#include "stock/quantidades.h"
#include "taxrules/cfop.h"
#include "taxrules/piscofins_itens.h"
#include "taxrules/situacao_ipi.h"

#include <algorithm>
#include <set>

namespace {

// A note not cancelled (the alias given as "n.").
QString NaoCanceladaSQL(const QString& alias) {
    return u'(' + alias + QStringLiteral("not_dh_c is null and coalesce(") + alias +
           QStringLiteral("not_status_xml,0) not in(%1,%2))")
               .arg(NotaCodigos::StatusCancelada6)
               .arg(NotaCodigos::StatusCancelada);
}

struct CabecalhoNota {
    bool existe = false;
    QString es, tipo, chave;
    int pId = 0, cfop = 0;
    bool confirmada = false, cancelada = false;
    QString modelo, serie, numero, pessoa;
    QDate dia;
};

CabecalhoNota LeCabecalho(int not_id) {
    CabecalhoNota c;
    TNQuery q(
        QStringLiteral("select n.not_es,n.not_tipo,n.not_chave_nfe,n.p_id,n.fis_cfop,n.not_num,iif(") +
        NaoCanceladaSQL(QStringLiteral("n.")) + QStringLiteral(",0,1),iif(") +
        NotaConfirmadaSQL(QStringLiteral("n.")) +
        QStringLiteral(",1,0),n.not_modelo,n.not_serie,n.not_dh,coalesce(n.cf_nome,c.p_nome) from notas n "
                       "left join cliente c on c.p_id=n.p_id where n.not_id=") +
        QString::number(not_id));
    if (q.Eof()) return c;
    c.existe = true;
    c.es = q.Fields(0).AsString().trimmed();
    c.tipo = q.Fields(1).AsString().trimmed();
    c.chave = q.Fields(2).AsString().trimmed();
    c.pId = q.Fields(3).AsInteger();
    c.cfop = q.Fields(4).AsInteger();
    c.numero = QString::number(qint64(q.Fields(5).AsFloat()));
    c.cancelada = q.Fields(6).AsInteger() == 1;
    c.confirmada = q.Fields(7).AsInteger() == 1;
    c.modelo = q.Fields(8).AsString().trimmed();
    c.serie = q.Fields(9).AsString().trimmed();
    c.dia = q.Fields(10).AsDate();
    c.pessoa = q.Fields(11).AsString().trimmed();
    return c;
}

// A return counts from its number on, sent or not yet (the offer to send declined, off line, in
// contingency): until it is cancelled, denied or its number voided.
QString DevolucaoNumeradaSQL(const QString& alias) {
    return NaoCanceladaSQL(alias) + QStringLiteral(" and ") + alias + QStringLiteral("not_situacao=") +
           TextoSQL(NotaCodigos::SituacaoNota) + DocumentoVivoSQL(alias);
}

// The notes the return `devolucao` refers to, by their id or their access key, in the order of their keys.
std::vector<int> NotasReferidas(int devolucao) {
    std::vector<int> notas;
    for (TNQuery q(QStringLiteral("select distinct n.not_id from notas_nfref r join notas n on "
                                  "(r.ref_tipo in(\"NFE\",\"NF\") and n.not_id=r.ref_id_doc) or "
                                  "(r.ref_tipo=\"CHV\" and n.not_chave_nfe=r.ref_texto) where r.not_id=") +
                   QString::number(devolucao) + QStringLiteral(" and n.not_id<>r.not_id order by n.not_id"));
         !q.Eof(); q.Next())
        notas.push_back(q.Fields(0).AsInteger());
    return notas;
}

// Each product's units of the note, its items of a product summed; `sql`, when given, a condition the
// note (alias "n.") must meet for it to count.
std::map<QString, Moeda> UnidadesPorProduto(int not_id, const QString& sql = {}) {
    std::map<QString, Moeda> unidades;
    for (TNQuery q(QStringLiteral("select i.mat_id,sum(i.itn_quant) from itemns i join notas n on "
                                  "n.not_id=i.not_id where n.not_id=") +
                   QString::number(not_id) + (sql.isEmpty() ? QString() : QStringLiteral(" and ") + sql) +
                   QStringLiteral(" and i.mat_id is not null group by i.mat_id"));
         !q.Eof(); q.Next())
        unidades[q.Fields(0).AsString().trimmed()] = q.Fields(1).AsMoeda();
    return unidades;
}

// The return `devolucao` (naming the notes `proprias`) and every return numbered, neither cancelled nor
// denied, that shares units with it through the notes they name, with those notes: a return naming one of
// them and the notes it names, until none is added.
struct DevolucoesLigadas {
    std::map<int, std::vector<int>> referidas;        // each return and the notes it takes from
    std::map<int, std::map<QString, Moeda>> levadas;  // each return's units per product
    std::map<int, std::map<QString, Moeda>> vendidas; // each note's; none for one cancelled or a quote

    std::vector<int> Notas() const {
        std::vector<int> notas;
        for (const auto& [nota, unidades] : vendidas)
            notas.push_back(nota);
        return notas;
    }
    PartilhaDevolucoes Partilha(const QString& matId) const {
        PartilhaDevolucoes p;
        p.referidas = referidas;
        for (const auto& [nota, unidades] : vendidas)
            if (const auto u = unidades.find(matId); u != unidades.end()) p.notas[nota] = u->second;
        for (const auto& [devolucao, unidades] : levadas)
            if (const auto u = unidades.find(matId); u != unidades.end()) p.devolucoes[devolucao] = u->second;
        return p;
    }
};

DevolucoesLigadas Ligadas(int devolucao, const std::vector<int>& proprias) {
    DevolucoesLigadas l;
    l.referidas[devolucao] = proprias;
    l.levadas[devolucao] = UnidadesPorProduto(devolucao);
    const QString vendavel = NaoCanceladaSQL(QStringLiteral("n.")) + QStringLiteral(" and ") +
                             NotaConfirmadaSQL(QStringLiteral("n."));
    std::set<int> vistas(proprias.begin(), proprias.end());
    std::vector<int> novas(vistas.begin(), vistas.end());
    while (!novas.empty()) {
        QStringList ids;
        for (const int nota : novas) {
            l.vendidas[nota] = UnidadesPorProduto(nota, vendavel);
            ids << QString::number(nota);
        }
        const QString lista = ids.join(u',');
        std::vector<int> devolucoes;
        for (TNQuery q(QStringLiteral("select distinct n.not_id from notas_nfref r join notas n on "
                                      "n.not_id=r.not_id where n.not_id<>") +
                       QString::number(devolucao) + QStringLiteral(" and ") +
                       DevolucaoNumeradaSQL(QStringLiteral("n.")) +
                       QStringLiteral(" and (r.ref_tipo in(\"NFE\",\"NF\") and r.ref_id_doc in(") + lista +
                       QStringLiteral(") or r.ref_tipo=\"CHV\" and r.ref_texto in(select v.not_chave_nfe "
                                      "from notas v where v.not_id in(") +
                       lista + QStringLiteral("))) order by n.not_id"));
             !q.Eof(); q.Next())
            if (!l.referidas.contains(q.Fields(0).AsInteger())) devolucoes.push_back(q.Fields(0).AsInteger());
        novas.clear();
        for (const int outra : devolucoes) {
            l.referidas[outra] = NotasReferidas(outra);
            l.levadas[outra] = UnidadesPorProduto(outra);
            for (const int nota : l.referidas[outra])
                if (vistas.insert(nota).second) novas.push_back(nota);
        }
    }
    return l;
}

// The purpose the returned item's CFOP tells, as the item CFOP rule takes it: industrialisation (own
// production sold, goods bought to be processed), fixed assets, consumption, otherwise trade.
QChar FinalidadeDoCfop(int cfop) {
    switch (cfop % 1000) {
    case 101:
    case 107:
    case 401:
        return u'I';
    case 406:
    case 551:
        return u'A';
    case 407:
    case 556:
        return u'O';
    default:
        return u'C';
    }
}

} // namespace

int NotaPelaChave(const QString& chave) {
    if (chave.isEmpty()) return 0;
    return Bdfb
        ->SelectUmValor(QStringLiteral("select first 1 not_id from notas where not_chave_nfe=") +
                        TextoSQL(chave) + QStringLiteral(" order by not_id"))
        .toInt();
}

int NotaPeloNumero(int devolucao, int modelo, int serie, qint64 numero) {
    return Bdfb
        ->SelectUmValor(QStringLiteral("select first 1 n.not_id from notas n join notas d on d.not_id=") +
                        QString::number(devolucao) +
                        QStringLiteral(" and n.p_id=d.p_id and n.not_es<>d.not_es where n.not_modelo=") +
                        TextoSQL(QString::number(modelo)) + QStringLiteral(" and n.not_serie=") +
                        QString::number(serie) + QStringLiteral(" and n.not_num=") + QString::number(numero) +
                        QStringLiteral(" order by n.not_id"))
        .toInt();
}

namespace {

// Why the note `origem` can't be returned by the return `retorno`; empty when it can.
QString RecusaDaNota(const CabecalhoNota& retorno, const CabecalhoNota& origem) {
    if (!origem.existe) return QStringLiteral("A nota devolvida não foi encontrada.");
    if (origem.cancelada || !origem.confirmada)
        return QStringLiteral("A nota ") + origem.numero +
               QStringLiteral(" não pode ser devolvida: ela está cancelada ou não foi autorizada.");
    if (origem.es == retorno.es)
        return QStringLiteral("A nota ") + origem.numero +
               (retorno.es == QStringLiteral("E")
                    ? QStringLiteral(" não pode ser devolvida por esta nota: uma devolução de entrada "
                                     "devolve uma nota de saída.")
                    : QStringLiteral(" não pode ser devolvida por esta nota: uma devolução de saída "
                                     "devolve uma nota de entrada."));
    if (origem.pId != retorno.pId)
        return QStringLiteral("A nota ") + origem.numero +
               QStringLiteral(" é de outra pessoa: a devolução vai à mesma pessoa da nota devolvida.");
    return {};
}

// The notes the return `devolucao` names that it may take from, with their numbers.
std::map<int, QString> NotasProprias(const CabecalhoNota& retorno, int devolucao) {
    std::map<int, QString> proprias;
    for (const int referida : NotasReferidas(devolucao))
        if (const CabecalhoNota origem = LeCabecalho(referida); RecusaDaNota(retorno, origem).isEmpty())
            proprias[referida] = origem.numero;
    return proprias;
}

std::vector<int> Chaves(const std::map<int, QString>& notas) {
    std::vector<int> chaves;
    for (const auto& [nota, numero] : notas)
        chaves.push_back(nota);
    return chaves;
}

// The note `devolvida` as the return `devolucao`, whose header is `retorno`, may take it.
NotaDevolvida LeDevolvida(const CabecalhoNota& retorno, int devolucao, int devolvida) {
    NotaDevolvida nota;
    nota.notId = devolvida;
    const CabecalhoNota origem = LeCabecalho(devolvida);
    nota.recusa = RecusaDaNota(retorno, origem);
    if (!nota.recusa.isEmpty()) return nota;

    nota.chave = origem.chave;
    nota.modelo = origem.modelo;
    nota.serie = origem.serie;
    nota.numero = origem.numero;
    nota.dia = origem.dia;
    nota.pessoa = origem.pessoa;
    const std::map<int, OperacaoItem> operacoes = OperacoesItens(devolvida);
    // What the returns sharing this note's units leave of each product here, the one being made too:
    // a return that names other notes as well takes from them first.
    std::map<int, QString> proprias = NotasProprias(retorno, devolucao);
    proprias[devolvida] = origem.numero;
    const DevolucoesLigadas ligadas = Ligadas(devolucao, Chaves(proprias));
    for (const auto& [matId, vendida] : ligadas.vendidas.at(devolvida))
        nota.devolvidas[matId] = vendida - ligadas.Partilha(matId).RestaNaNota(devolvida);
    std::map<QString, Moeda> devolvido = nota.devolvidas;
    TNQuery q(
        QStringLiteral(
            "select i.itn_id,i.mat_id,i.mat_descricao,m.mat_ncm,i.cst_id,i.itn_cfop,i.itn_prven,"
            "i.itn_quant,i.mat_rbc_icms,i.itn_icms,i.itn_bc_icms,i.itn_vicms,i.itn_mva,i.mat_rbc_st,"
            "i.itn_icms_st,i.itn_bc_st,i.itn_vicms_st,i.mat_ipi,i.itn_bc_ipi,i.itn_vipi,"
            "i.itn_aicms_destacado,i.itn_vicms_destacado,i.itn_vprod from itemns i left join materiais m "
            "on m.mat_id=i.mat_id where i.not_id=") +
        QString::number(devolvida) + QStringLiteral(" and i.mat_id is not null order by i.itn_id"));
    for (; !q.Eof(); q.Next()) {
        ItemDevolvivel i;
        const auto m = [&q](int c) { return q.Fields(c).AsMoeda(); };
        i.itnId = q.Fields(0).AsInteger();
        i.matId = q.Fields(1).AsString().trimmed();
        i.descricao = q.Fields(2).AsString().trimmed();
        i.ncm = q.Fields(3).AsString().trimmed();
        i.cst = q.Fields(4).AsString().trimmed();
        i.cfop = q.Fields(5).AsInteger();
        i.preco = q.Fields(6).AsFloat();
        i.quantidade = m(7);
        i.rbc = m(8);
        i.aliqIcms = m(9);
        // an ICMS never worked out (-1) gives back nothing of it
        i.bcIcms = m(10) < Moeda() ? Moeda() : m(10);
        i.icms = m(11);
        i.mva = m(12);
        i.rbcSt = m(13);
        i.aliqSt = m(14);
        i.bcSt = m(15);
        i.st = m(16);
        i.aliqIpi = m(17);
        i.bcIpi = m(18);
        i.ipi = m(19);
        i.aliqIcmsDestacado = m(20);
        i.icmsDestacado = m(21);
        const auto op = operacoes.find(i.itnId);
        if (op != operacoes.end()) {
            i.produtos = Arredonda(op->second.valor);
            i.desconto = op->second.desconto;
            i.frete = op->second.frete;
            i.seguro = op->second.seguro;
            i.despesa = op->second.despesa;
        } else {
            i.produtos = Arredonda(ValorDoItem(i.quantidade, i.preco, ValorDoDocumento(q.Fields(22))));
        }
        // The product's returned units fill its lines in their order.
        Moeda& restante = devolvido[i.matId];
        i.devolvida = std::min(restante, i.quantidade);
        restante -= i.devolvida;
        nota.itens.push_back(i);
    }
    if (nota.itens.empty())
        nota.recusa =
            QStringLiteral("A nota ") + origem.numero + QStringLiteral(" não tem ítens a devolver.");
    return nota;
}

} // namespace

NotaDevolvida LeNotaDevolvida(int devolucao, int devolvida) {
    return LeDevolvida(LeCabecalho(devolucao), devolucao, devolvida);
}

namespace {

// "da nota 345", "das notas 345 e 346"
QString NomeDasNotas(const QStringList& numeros) {
    if (numeros.size() == 1) return QStringLiteral("da nota ") + numeros.front();
    return QStringLiteral("das notas ") + numeros.mid(0, numeros.size() - 1).join(QStringLiteral(", ")) +
           QStringLiteral(" e ") + numeros.back();
}

// The excess of the return `devolucao` over what the notes it names have left, with `ligadas` read.
QString Excesso(int devolucao, const std::map<int, QString>& proprias, const DevolucoesLigadas& ligadas) {
    for (const auto& [matId, levada] : ligadas.levadas.at(devolucao)) {
        PartilhaDevolucoes partilha = ligadas.Partilha(matId);
        QStringList numeros;
        Moeda naNota;
        for (const auto& [nota, numero] : proprias)
            if (const auto n = partilha.notas.find(nota); n != partilha.notas.end()) {
                numeros << numero;
                naNota += n->second;
            }
        if (numeros.isEmpty()) continue;
        const Moeda com = partilha.Maxima();
        partilha.devolucoes.erase(devolucao);
        const Moeda sem = partilha.Maxima();
        if (com - sem >= levada) continue;
        // what this return could take, every other return taking the most it can
        partilha.devolucoes[devolucao] = naNota;
        const Moeda resta = partilha.Maxima() - sem;
        const bool dessa = numeros.size() == 1;
        return QStringLiteral("Esta devolução leva ") + QuantidadeTexto(levada) +
               QStringLiteral(" do ítem ") + matId + u' ' + NomeDasNotas(numeros) +
               QStringLiteral(", mas resta devolver ") + QuantidadeTexto(resta) + QStringLiteral(" de ") +
               QuantidadeTexto(naNota) +
               (resta < naNota
                    ? (dessa ? QStringLiteral(": outras devoluções dessa nota já foram confirmadas.")
                             : QStringLiteral(": outras devoluções dessas notas já foram "
                                              "confirmadas."))
                    : QStringLiteral(".")) +
               QStringLiteral(" Corrija a quantidade antes de confirmar.");
    }
    return {};
}

} // namespace

QString ExcessoNaDevolucao(int devolucao) {
    const std::map<int, QString> proprias = NotasProprias(LeCabecalho(devolucao), devolucao);
    if (proprias.empty()) return {};
    return Excesso(devolucao, proprias, Ligadas(devolucao, Chaves(proprias)));
}

void ConfereDevolucaoNaConfirmacao(TransacaoBanco& t, int devolucao) {
    // Every note whose units this return shares with others, claimed in the order of their keys (so that
    // two returns of the same notes never hold one each): another return of them confirmed at the same
    // time waits for this one to end and then counts it.
    const std::map<int, QString> proprias = NotasProprias(LeCabecalho(devolucao), devolucao);
    std::set<int> notas;
    for (const int referida : NotasReferidas(devolucao))
        notas.insert(referida);
    for (const int nota : Ligadas(devolucao, Chaves(proprias)).Notas())
        notas.insert(nota);
    for (const int nota : notas)
        t.Trava(QStringLiteral("update notas set not_id=not_id where not_id=") + QString::number(nota));
    // read again: what was committed before the claims counts
    if (const QString excesso = ExcessoNaDevolucao(devolucao); !excesso.isEmpty()) t.Recusa(excesso);
}

void PreencheDevolucao(int devolucao, int devolvida, const std::map<int, Moeda>& quantidades) {
    TransacaoBanco t;
    ReivindicaOrcamento(t, devolucao);
    const CabecalhoNota retorno = LeCabecalho(devolucao);
    const NotaDevolvida nota = LeDevolvida(retorno, devolucao, devolvida);
    if (!nota.recusa.isEmpty()) t.Recusa(nota.recusa);
    const bool devolucaoDeCompra = retorno.es == QStringLiteral("S");
    Moeda frete, seguro, desconto;
    bool algum = false;
    for (const ItemDevolvivel& i : nota.itens) {
        const auto achada = quantidades.find(i.itnId);
        const Moeda q = achada == quantidades.end() ? Moeda() : achada->second;
        if (q == Moeda()) continue;
        if (q < Moeda() || q > i.Restante())
            t.Recusa(QStringLiteral("A quantidade devolvida do ítem ") + i.matId + QStringLiteral(" - ") +
                     i.descricao + QStringLiteral(" (") + QuantidadeTexto(q) +
                     QStringLiteral(") é maior que a que resta devolver da nota: ") +
                     QuantidadeTexto(i.Restante()) + QStringLiteral(" de ") + QuantidadeTexto(i.quantidade) +
                     QStringLiteral(". Nada foi incluído."));
        algum = true;
        const auto parte = [&](Moeda valor) { return ParteDevolvida(valor, i.quantidade, i.devolvida, q); };
        ItemInserido it;
        it.mat_id = i.matId;
        it.descricao = i.descricao;
        it.cst = i.cst;
        it.cfop = TCfopClass::acha_cfop_item(retorno.tipo, retorno.cfop, i.cst, FinalidadeDoCfop(i.cfop),
                                             devolucao);
        it.quant = q;
        it.preco = Moeda::DeDouble(i.preco);
        it.precoExato = TextoPrecoUnitario(i.preco);
        it.valorDocumento = parte(i.produtos);
        it.rbc = i.rbc;
        it.aliqIcms = i.aliqIcms;
        it.baseIcms = parte(i.bcIcms);
        it.valorIcms = parte(i.icms);
        it.mva = i.mva;
        it.rbcSt = i.rbcSt;
        it.aliqSt = i.aliqSt;
        it.baseSt = parte(i.bcSt);
        it.valorSt = parte(i.st);
        it.despesa = parte(i.despesa);
        it.pDevol = Arredonda(q * Moeda(100) / i.quantidade);
        it.aliqIcmsDest = i.aliqIcmsDestacado;
        it.icmsDest = parte(i.icmsDestacado);
        if (devolucaoDeCompra) {
            // The supplier's IPI goes back as IPI returned, not as IPI of this exit (NF-e manual, group
            // UA impostoDevol: pDevol the share of the goods returned, vIPIDevol its IPI).
            it.valorIpiDevol = parte(i.ipi);
        } else {
            it.aliqIpi = i.aliqIpi;
            it.baseIpi = parte(i.bcIpi);
            it.valorIpi = parte(i.ipi);
        }
        // the situation of this note's direction: an entry's from 00, an exit's from 50
        it.cstIpi = CstIpiItem(it.cfop, it.aliqIpi, i.ncm);
        frete += parte(i.frete);
        seguro += parte(i.seguro);
        desconto += parte(i.desconto);
        InsereItemNota(devolucao, retorno.cfop, it, {});
    }
    if (!algum) t.Recusa(QStringLiteral("Informe a quantidade devolvida de ao menos um ítem."));
    const QString nota_id = QString::number(devolucao);
    t.Executa(QStringLiteral("update notas set not_frete=coalesce(not_frete,0)+") + FormataValorPonto(frete) +
              QStringLiteral(",not_seguro=coalesce(not_seguro,0)+") + FormataValorPonto(seguro) +
              QStringLiteral(",not_desconto=coalesce(not_desconto,0)+") + FormataValorPonto(desconto) +
              QStringLiteral(" where not_id=") + nota_id);
    RecalculaPisCofinsNota(devolucao, retorno.cfop);
    t.Confirma();
}

#include "taxbooks/efd_contribuicoes_notas.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/preco_unitario.h"
#include "core/transacao_banco.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/lotes_notas.h"
#include "taxrules/cfop.h"
#include "taxrules/receita_isenta.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

namespace notas_contribuicoes {

bool Nulo(const QVariant& valor) {
    return !valor.isValid() || valor.isNull();
}

Numero NumeroDoValor(const QVariant& valor) {
    return Nulo(valor) ? Numero{} : Numero{valor.toDouble(), false};
}

QString Guardado(const Numero& n) {
    return n.nulo ? QString() : SpedReal(n.valor);
}

namespace {

QDateTime DataHoraDoValor(const QVariant& valor) {
    return TCampo(valor).AsDateTime();
}

// The columns a reader takes from every row, their places found once per query.
class LeitorDeColunas {
protected:
    template <std::size_t N> LeitorDeColunas(const TZorbQuery& q, const std::array<const char*, N>& nomes) {
        const std::array<int, N> posicoes = PosicoesColunas(q, nomes);
        posicoes_.assign(posicoes.begin(), posicoes.end());
    }

    // Null for a column the result lacks.
    QVariant Valor(const TZorbQuery& q, int c) const {
        return posicoes_[c] < 0 ? QVariant() : q.Valor(posicoes_[c]);
    }
    QString Texto(const TZorbQuery& q, int c) const { return TextoDoValor(Valor(q, c)).trimmed(); }
    Numero Num(const TZorbQuery& q, int c) const {
        if (posicoes_[c] < 0) return {};
        bool nulo = true;
        const double valor = q.Real(posicoes_[c], &nulo);
        return nulo ? Numero{} : Numero{valor, false};
    }
    double Real(const TZorbQuery& q, int c) const { return Num(q, c).valor; }
    int Inteiro(const TZorbQuery& q, int c) const {
        const QVariant v = Valor(q, c);
        return Nulo(v) ? 0 : v.toInt();
    }

private:
    std::vector<int> posicoes_;
};

class LeitorCabecalho : private LeitorDeColunas {
public:
    LeitorCabecalho(const TZorbQuery& q, const ::notas_contribuicoes::Colunas& c)
        : LeitorDeColunas(q, NomesPara(c)) {}

    Cabecalho Le(const TZorbQuery& q) const {
        Cabecalho c;
        const QVariant cfop = Valor(q, FisCfop);
        c.fisCfopNumero = Nulo(cfop) ? 0 : cfop.toInt();
        c.fisCfop = TextoDoValor(cfop).trimmed();
        const QVariant natOp = Valor(q, NatOpId);
        c.natOpId = Nulo(natOp) ? 0 : natOp.toInt();
        c.es = Texto(q, NotEs);
        c.uf = Texto(q, NotUf);
        c.lanEmi = Texto(q, NotLanEmi);
        c.modelo = Texto(q, NotModelo);
        c.chaveNfe = Texto(q, NotChaveNfe);
        c.serie = Texto(q, NotSerie);
        c.pId = Texto(q, PId);
        c.fpcT = Texto(q, NotFpcT);
        c.ic = TextoDoValor(Valor(q, NotIc));
        c.di = Texto(q, NotDi);
        c.cancelada = !Nulo(Valor(q, NotDhC));
        c.statusXml = !Nulo(Valor(q, NotStatusXml));
        c.dh = DataHoraDoValor(Valor(q, NotDh));
        const QVariant emi = Valor(q, NotDhEmi);
        c.emiNula = Nulo(emi);
        c.emi = DataHoraDoValor(emi);
        c.numero = NumeroDoValor(Valor(q, NotNum));
        c.vtotal = Real(q, NotVtotal);
        c.vp = Real(q, NotVp);
        c.bcIcms = Real(q, NotBcIcms);
        c.vIcms = Real(q, NotVIcms);
        c.bcSt = Real(q, NotBcIcmsS);
        c.vSt = Real(q, NotVIcmsS);
        c.vipi = Real(q, NotVipi);
        c.vpis = Real(q, Vpis);
        c.vcofins = Real(q, Vcofins);
        c.desconto = Real(q, NotDesconto);
        c.frete = Real(q, NotFrete);
        c.seguro = Real(q, NotSeguro);
        c.despesa = Real(q, NotDespesa);
        c.vipidevol = Real(q, NotVipidevol);
        c.ct = Inteiro(q, NotCt);
        return c;
    }

    ReceitaDaNota LeReceita(const TZorbQuery& q) const {
        ReceitaDaNota r;
        r.semItem = Texto(q, NotSemItem) == u"S";
        r.vinculada = !Nulo(Valor(q, NotVinculada));
        r.distribuidor = Inteiro(q, Distribuidor) != 0;
        r.vp = Num(q, NotVp);
        r.despesa = Num(q, NotDespesa);
        r.frete = Num(q, NotFrete);
        r.seguro = Num(q, NotSeguro);
        r.desconto = Num(q, NotDesconto);
        r.vtotal = Num(q, NotVtotal);
        return r;
    }
    // Whether the book may take the note: true where the result doesn't tell.
    bool Livro(const TZorbQuery& q) const {
        const QVariant v = Valor(q, NoLivro);
        return Nulo(v) || v.toInt() != 0;
    }

private:
    enum Coluna {
        FisCfop,
        NatOpId,
        NotEs,
        NotUf,
        NotLanEmi,
        NotModelo,
        NotChaveNfe,
        NotSerie,
        PId,
        NotFpcT,
        NotIc,
        NotDi,
        NotDhC,
        NotStatusXml,
        NotDh,
        NotDhEmi,
        NotNum,
        NotVtotal,
        NotVp,
        NotBcIcms,
        NotVIcms,
        NotBcIcmsS,
        NotVIcmsS,
        NotVipi,
        Vpis,
        Vcofins,
        NotDesconto,
        NotFrete,
        NotSeguro,
        NotDespesa,
        NotSemItem,
        NotVinculada,
        Distribuidor,
        NoLivro,
        NotCt,
        NotVipidevol,
        Colunas
    };
    static constexpr std::array<const char*, Colunas> Nomes = {
        "FIS_CFOP",      "NAT_OP_ID",      "NOT_ES",       "NOT_UF",        "NOT_LAN_EMI",  "NOT_MODELO",
        "NOT_CHAVE_NFE", "NOT_SERIE",      "P_ID",         "NOT_FPC_T",     "NOT_IC",       "NOT_DI",
        "NOT_DH_C",      "NOT_STATUS_XML", "NOT_DH",       "NOT_DH_EMI",    "NOT_NUM",      "NOT_VTOTAL",
        "NOT_VP",        "NOT_BC_ICMS",    "NOT_V_ICMS",   "NOT_BC_ICMS_S", "NOT_V_ICMS_S", "NOT_VIPI",
        "VPIS",          "VCOFINS",        "NOT_DESCONTO", "NOT_FRETE",     "NOT_SEGURO",   "NOT_DESPESA",
        "NOT_SEM_ITEM",  "NOT_VINCULADA",  "DISTRIBUIDOR", "NO_LIVRO",      "NOT_CT",       "NOT_VIPIDEVOL"};
    static std::array<const char*, Colunas> NomesPara(const ::notas_contribuicoes::Colunas& c) {
        auto nomes = Nomes;
        nomes[Vpis] = c.Nome("NOT_VPIS", "VPIS");
        nomes[Vcofins] = c.Nome("NOT_VCOFINS", "VCOFINS");
        return nomes;
    }
};

// The positions of the item columns, found once per query: a repeated name at its first place.
class LeitorItem : private LeitorDeColunas {
public:
    LeitorItem(const TZorbQuery& q, const ::notas_contribuicoes::Colunas& c)
        : LeitorDeColunas(q, NomesPara(c)),
          posicaoIpcReceita_(PosicoesColunas(q, std::array<const char*, 1>{"IPC_RECEITA"})[0] >= 0) {}

    // Into `i`, a new item.
    void Le(const TZorbQuery& q, Item& i) {
        i.ordem = Inteiro(q, ItnId);
        const QVariant cfop = Valor(q, ItnCfop);
        i.cfopNumero = Nulo(cfop) ? 0 : cfop.toInt();
        i.cfop = TextoCfop(cfop, i.cfopNumero);
        i.matIdLido = TextoDoValor(Valor(q, MatId));
        i.matId = i.matIdLido.trimmed();
        i.descricao = TextoDoValor(Valor(q, MatDescricao));
        i.cst = Texto(q, CstId);
        i.cstIpi = Texto(q, CstIpi);
        const QVariant pisCst = Valor(q, Pcst), cofCst = Valor(q, Ccst);
        i.pisCstNulo = Nulo(pisCst);
        i.pisCst = TextoDoValor(pisCst).trimmed();
        i.cofCstNulo = Nulo(cofCst);
        i.cofCst = TextoDoValor(cofCst).trimmed();
        i.quant = Num(q, ItnQuant);
        i.prven = Num(q, ItnPrven);
        i.ipc = Num(q, Ipc);
        i.aliqSt = Num(q, ItnIcmsSt);
        i.pisBc = Num(q, Pbc);
        i.pisAliq = Num(q, Paliq);
        i.pisValor = Num(q, Pvalor);
        i.cofBc = Num(q, Cbc);
        i.cofAliq = Num(q, Caliq);
        i.cofValor = Num(q, Cvalor);
        i.icms = Num(q, ItnIcms).valor;
        i.bcIcms = Num(q, ItnBcIcms).valor;
        i.vIcms = Num(q, ItnVicms).valor;
        i.bcSt = Num(q, ItnBcSt).valor;
        i.vSt = Num(q, ItnVicmsSt).valor;
        i.bcIpi = Num(q, ItnBcIpi).valor;
        i.vipi = Num(q, ItnVipi).valor;
        i.matIpi = Num(q, ItnAliqIpi).valor;
        i.rbcIcms = Num(q, MatRbcIcms).valor;
        i.icmsDestacado = Num(q, ItnVicmsDestacado).valor;
        i.despesas = Real(q, ItnDespesa) + Real(q, ItnFretSeg) + Real(q, ItnVipidevol);
        i.ipiCusto = Real(q, ItnVipiCusto);
        const Numero vprod = Num(q, ItnVprod);
        i.valor = ValorDoItem(Moeda::DeDouble(i.quant.valor), i.prven.valor,
                              vprod.nulo ? std::nullopt : std::optional(Moeda::DeDouble(vprod.valor)));
    }
    // The revenue's columns of the same item.
    void LeReceita(const TZorbQuery& q, Item& i) const {
        i.despesa = Num(q, ItnDespesa);
        i.ipcReceita = posicaoIpcReceita_ ? Num(q, IpcReceita) : i.ipc;
    }

private:
    enum Coluna {
        ItnId,
        ItnCfop,
        MatId,
        MatDescricao,
        CstId,
        CstIpi,
        Pcst,
        Ccst,
        ItnQuant,
        ItnPrven,
        Ipc,
        ItnIcmsSt,
        Pbc,
        Paliq,
        Pvalor,
        Cbc,
        Caliq,
        Cvalor,
        ItnIcms,
        ItnBcIcms,
        ItnVicms,
        ItnBcSt,
        ItnVicmsSt,
        ItnBcIpi,
        ItnVipi,
        MatRbcIcms,
        ItnAliqIpi,
        ItnDespesa,
        IpcReceita,
        ItnFretSeg,
        ItnVipidevol,
        ItnVicmsDestacado,
        ItnVipiCusto,
        ItnVprod,
        Colunas
    };
    static constexpr std::array<const char*, Colunas> Nomes = {"ITN_ID",
                                                               "ITN_CFOP",
                                                               "MAT_ID",
                                                               "MAT_DESCRICAO",
                                                               "CST_ID",
                                                               "CST_IPI",
                                                               "PCST",
                                                               "CCST",
                                                               "ITN_QUANT",
                                                               "ITN_PRVEN",
                                                               "IPC",
                                                               "ITN_ICMS_ST",
                                                               "PBC",
                                                               "PALIQ",
                                                               "PVALOR",
                                                               "CBC",
                                                               "CALIQ",
                                                               "CVALOR",
                                                               "ITN_ICMS",
                                                               "ITN_BC_ICMS",
                                                               "ITN_VICMS",
                                                               "ITN_BC_ST",
                                                               "ITN_VICMS_ST",
                                                               "ITN_BC_IPI",
                                                               "ITN_VIPI",
                                                               "MAT_RBC_ICMS",
                                                               "ITN_ALIQ_IPI",
                                                               "ITN_DESPESA",
                                                               "IPC_RECEITA",
                                                               "ITN_FRET_SEG",
                                                               "ITN_VIPIDEVOL",
                                                               "ITN_VICMS_DESTACADO",
                                                               "ITN_VIPI_CUSTO",
                                                               "ITN_VPROD"};
    static std::array<const char*, Colunas> NomesPara(const ::notas_contribuicoes::Colunas& c) {
        auto nomes = Nomes;
        nomes[Pvalor] = c.Nome("PIS_VALOR", "PVALOR");
        nomes[Cvalor] = c.Nome("COF_VALOR", "CVALOR");
        return nomes;
    }

    // A batch's few CFOPs written once each, their items sharing the text.
    QString TextoCfop(const QVariant& v, int numero) {
        if (Nulo(v) || (v.typeId() != QMetaType::Int && v.typeId() != QMetaType::LongLong))
            return TextoDoValor(v).trimmed();
        for (const auto& [n, texto] : cfops_)
            if (n == numero) return texto;
        return cfops_.emplace_back(numero, QString::number(numero)).second;
    }

    std::vector<std::pair<int, QString>> cfops_;
    bool posicaoIpcReceita_;
};

// The columns of a note's header and of its items, in the PIS/COFINS columns `c`.
QString ColunasCabecalho(const Colunas& c) {
    return QStringLiteral(
               "n.not_id,n.not_dh_emi,n.not_dh,n.not_lan_emi,n.not_status_xml,n.not_fpc_t,n.not_modelo,"
               "n.not_serie,n.not_nfe_versao,n.not_contingencia,n.not_xml_importado,n.not_cnf,n.not_ct,") +
           c.Outra("n.", "not_vpis", "vpis") + c.Outra("n.", "not_vcofins", "vcofins") +
           QStringLiteral("n.p_id,n.nat_op_id,n.fis_cfop,n.not_ic,n.not_di,n.not_chave_nfe,") +
           ConferenciaNota::ColunasCabecalho(QStringLiteral("n."));
}

QString ColunasItem(const Colunas& c) {
    // The comparison's columns bring the quantity, price, CST, rate, product, expense and most values.
    // The IPI rate is the item's own (the supplier's on an entry), not the product's registry.
    return QStringLiteral("a.not_id,a.itn_id,a.mat_descricao,a.") + c.c("itn_ipc_quant") +
           QStringLiteral(
               " as ipc,a.itn_cfop,a.itn_icms_st,a.cst_ipi,a.itn_bc_ipi,a.mat_ipi as itn_aliq_ipi,a.") +
           c.c("pis_cst") + QStringLiteral(" as pcst,a.") + c.c("pis_bc") + QStringLiteral(" as pbc,a.") +
           c.c("pis_aliq") + QStringLiteral(" as paliq,") + c.Outra("a.", "pis_valor", "pvalor") +
           QStringLiteral("a.") + c.c("cof_cst") + QStringLiteral(" as ccst,a.") + c.c("cof_bc") +
           QStringLiteral(" as cbc,a.") + c.c("cof_aliq") + QStringLiteral(" as caliq,") +
           c.Outra("a.", "cof_valor", "cvalor") +
           QStringLiteral("a.mat_rbc_icms,a.itn_vicms_destacado,a.itn_vipi_custo,") +
           ConferenciaNota::ColunasItem(QStringLiteral("a."));
}

// What an item takes from its product's registry: the unit, and the PIS/COFINS situation the registry
// keeps for the goods' sale.
struct DoCadastro {
    QString unidade, cstPisCofins;
};

DoCadastro CadastroDasColunas(const QVariant& unidade, const QVariant& cst) {
    return {TextoDoValor(unidade).trimmed(), TextoDoValor(cst).trimmed()};
}

// Each product's registry columns. A month's items name most of the registry's products: it is read once
// whole, one statement, rather than product by product (or by a look-up per item in the engine); a note on
// its own reads its few products by key.
class Unidades {
public:
    explicit Unidades(bool registro) {
        if (!registro) {
            porProduto_.emplace(QStringLiteral("mat_unid,mat_cst_pis_cofins"));
            return;
        }
        TNQuerySequencial q(QStringLiteral("select mat_id,mat_unid,mat_cst_pis_cofins from materiais"));
        for (; !q.Eof(); q.Next()) {
            // The first row of an id, as a look-up by key finds one.
            const QString id = ChaveProduto(q.Valor(0).toString());
            if (!id.isEmpty() && !registro_.contains(id))
                registro_.insert(id, CadastroDasColunas(q.Valor(1), q.Valor(2)));
        }
    }

    void Le(const QStringList& produtos) {
        if (porProduto_) porProduto_->Le(produtos);
    }
    // Null for an id with no product.
    const DoCadastro* Busca(const QString& id) {
        if (!porProduto_) {
            const auto it = registro_.constFind(ChaveProduto(id));
            return it == registro_.constEnd() ? nullptr : &*it;
        }
        const auto* cadastro = porProduto_->Busca(id);
        if (!cadastro) return nullptr;
        lida_ = CadastroDasColunas(cadastro->at(0), cadastro->at(1));
        return &lida_;
    }

private:
    // MAT_ID compares with its trailing blanks dropped, as the engine compares it.
    static QString ChaveProduto(const QString& id) {
        qsizetype fim = id.size();
        while (fim > 0 && id[fim - 1] == u' ')
            --fim;
        return fim == id.size() ? id : id.left(fim);
    }

    QHash<QString, DoCadastro> registro_;
    std::optional<MateriaisDoMes> porProduto_;
    DoCadastro lida_;
};

} // namespace

// The instant of a note's NOT_DH in whole milliseconds, from the engine: the same for equal instants and
// never smaller for a later one, whatever the machine's clock makes of a local time.
const QString InstanteNota =
    QStringLiteral(",datediff(millisecond from timestamp '1858-11-17 00:00' to n.not_dh)as instante_nota");

struct LeituraNotas::Leitores {
    Leitores(const LeituraDoMes& l)
        : leitura(l),
          cabecalhos(QStringLiteral("select ") + ColunasCabecalho(l.colunas) + InstanteNota +
                     ExtrasCabecalho(l) + QStringLiteral(" from notas n") + JuncaoCabecalho(l) +
                     QStringLiteral(" where ") + l.filtro + QStringLiteral(" order by n.not_dh,n.not_id")),
          // In the order of the date index alone: a sort of every wide row by the note's id too would cost
          // more than setting aside here the few items of notes of the same instant.
          itens(QStringLiteral("select ") + ColunasItem(l.colunas) + InstanteNota + ExtrasItem(l) +
                QStringLiteral(" from itemns a join notas n on n.not_id=a.not_id where ") + l.filtro +
                QStringLiteral(" order by n.not_dh")),
          leitorCabecalho(cabecalhos, l.colunas), leitorItem(itens, l.colunas), conferenciaItem(itens),
          colunaInstante(PosicoesColunas(cabecalhos, std::array<const char*, 1>{"INSTANTE_NOTA"})[0]),
          colunasItem(PosicoesColunas(itens, std::array<const char*, 2>{"NOT_ID", "INSTANTE_NOTA"})),
          colunasIsenta{Coluna(cabecalhos, "TEM_ISENTA"), Coluna(itens, "TEM_ISENTA")}, unidades(l.mes) {}

    static QString ExtrasCabecalho(const LeituraDoMes& l) {
        QString extras;
        if (!l.livro.isEmpty())
            extras +=
                QStringLiteral(",case when ") + l.livro + QStringLiteral(" then 1 else 0 end as no_livro");
        if (l.receitas) {
            extras += QStringLiteral(",n.not_vinculada");
            if (l.receitas->Distribuidores())
                extras +=
                    QStringLiteral(",case when c.cli_distribuidor='S' then 1 else 0 end as distribuidor");
        }
        if (l.isenta)
            extras += QStringLiteral(",case when exists(select 1 from notas_rec_isenta r where "
                                     "r.not_id=n.not_id) then 1 else 0 end as tem_isenta");
        return extras;
    }
    // With the notes joined to their recipients first: a look-up per note, not per item.
    static QString JuncaoCabecalho(const LeituraDoMes& l) {
        return l.receitas && l.receitas->Distribuidores()
                   ? QStringLiteral(" left join cliente c on c.p_id=n.p_id")
                   : QString();
    }
    static QString ExtrasItem(const LeituraDoMes& l) {
        QString extras;
        if (l.receitas && l.receitas->QuantIsenta() != l.colunas.c("itn_ipc_quant"))
            extras = QStringLiteral(",a.") + l.receitas->QuantIsenta() + QStringLiteral(" as ipc_receita");
        if (l.despesas) extras += QStringLiteral(",a.itn_fret_seg");
        if (l.isenta)
            extras += QStringLiteral(",case when ") + TdmoB::ItemComReceitaIsentaSQL(QStringLiteral("a.")) +
                      QStringLiteral(" then 1 else 0 end as tem_isenta");
        return extras;
    }
    static int Coluna(const TZorbQuery& q, const char* nome) {
        return PosicoesColunas(q, std::array<const char*, 1>{nome})[0];
    }

    // The current item row into `n`.
    void LeItem(NotaLida& n, QStringList& produtos) {
        // A note's few items in one allocation.
        if (n.itens.empty()) n.itens.reserve(8);
        Item& item = n.itens.emplace_back();
        leitorItem.Le(itens, item);
        if (leitura.receitas) leitorItem.LeReceita(itens, item);
        n.conferencia.AnexaItem(itens, conferenciaItem, item.ordem);
        if (colunasIsenta[1] >= 0 && itens.Valor(colunasIsenta[1]).toInt() != 0) n.isenta = true;
        n.cfopsItens.push_back(item.cfopNumero);
        produtos << item.matIdLido;
    }

    LeituraDoMes leitura;
    // Both statements in one transaction: what one reads, the other reads too.
    LeiturasJuntas juntas;
    TNQueryDireta cabecalhos, itens;
    LeitorCabecalho leitorCabecalho;
    LeitorItem leitorItem;
    ConferenciaNota::PosicoesItem conferenciaItem;
    int colunaInstante;
    std::array<int, 2> colunasItem;   // the note's id and instant
    std::array<int, 2> colunasIsenta; // in the header and in the item; -1 when not read
    Unidades unidades;
    NotaLida atual;
    // The items read before their note: of notes of the instant of the one being read, by note.
    struct Adiantados {
        qint64 instante = 0;
        NotaLida nota;
    };
    std::unordered_map<int, Adiantados> adiantados;
};

LeituraNotas::LeituraNotas(const LeituraDoMes& leitura) : d_(std::make_unique<Leitores>(leitura)) {}

LeituraNotas::~LeituraNotas() = default;

const NotaLida* LeituraNotas::Proxima() {
    Leitores& d = *d_;
    TNQueryDireta& h = d.cabecalhos;
    if (h.Eof()) return nullptr;
    NotaLida& n = d.atual;
    const int id = h.Valor(0).toInt();
    if (const auto adiantado = d.adiantados.find(id); adiantado != d.adiantados.end()) {
        n = std::move(adiantado->second.nota);
        d.adiantados.erase(adiantado);
    } else {
        n = NotaLida{};
    }
    n.id = id;
    n.colunas = d.leitura.colunas;
    n.cabecalho = d.leitorCabecalho.Le(h);
    n.conferencia.LeCabecalho(h);
    n.livro = d.leitorCabecalho.Livro(h);
    if (d.colunasIsenta[0] >= 0 && h.Valor(d.colunasIsenta[0]).toInt() != 0) n.isenta = true;
    if (d.leitura.receitas) n.receita = d.leitorCabecalho.LeReceita(h);
    // The key of the company's own electronic note; a cancelled one's only from 2012 on.
    const Cabecalho& c = n.cabecalho;
    if (n.livro && !TCfopClass::Eh_Cfop_Energia(c.fisCfopNumero) && c.statusXml &&
        (!c.cancelada || c.dh.date() >= QDate(2012, 1, 1)))
        n.chave = ChaveEletronicaSped(h, n.id, n.avisosChave);
    const qint64 instante = h.Valor(d.colunaInstante).toLongLong();
    h.Next();

    // Both statements run in one view of the month: every item of this note comes before the first item
    // of a later instant; those of other notes of its instant wait for theirs.
    TNQueryDireta& i = d.itens;
    QStringList produtos;
    for (; !i.Eof(); i.Next()) {
        const qint64 instanteItem = i.Valor(d.colunasItem[1]).toLongLong();
        if (instanteItem > instante) break;
        const int nota = i.Valor(d.colunasItem[0]).toInt();
        if (nota == n.id) {
            d.LeItem(n, produtos);
        } else {
            Leitores::Adiantados& adiantado = d.adiantados[nota];
            adiantado.instante = instanteItem;
            d.LeItem(adiantado.nota, produtos);
        }
    }
    // A note of an earlier instant was read before: items of none would be left over.
    std::erase_if(d.adiantados, [instante](const auto& a) { return a.second.instante < instante; });
    d.unidades.Le(produtos);
    // Unsorted by the engine, which would sort every wide row by one more key: each note's few here.
    const auto porNumero = [](const Item& a, const Item& b) { return a.ordem < b.ordem; };
    if (!std::is_sorted(n.itens.begin(), n.itens.end(), porNumero))
        std::sort(n.itens.begin(), n.itens.end(), porNumero);
    for (Item& item : n.itens)
        if (const DoCadastro* cadastro = d.unidades.Busca(item.matIdLido)) {
            item.unid = cadastro->unidade;
            item.cstProduto = cadastro->cstPisCofins;
        }
    // A note's few CFOPs, each once and ascending.
    std::sort(n.cfopsItens.begin(), n.cfopsItens.end());
    n.cfopsItens.erase(std::unique(n.cfopsItens.begin(), n.cfopsItens.end()), n.cfopsItens.end());
    for (const int cfop : n.cfopsItens)
        n.cfops << QString::number(cfop);
    if (n.cfops.isEmpty()) n.cfops << n.cabecalho.fisCfop;
    return &n;
}

} // namespace notas_contribuicoes

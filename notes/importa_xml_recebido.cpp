#include "notes/importa_xml_recebido.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documento_xml.h"
#include "core/documentos.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/utilnfe.h"
#include "notes/cadastro_central.h"
#include "notes/notas_itens_entrada.h"
#include "registries/pessoa_cadastro.h"
#include "shell/menuprincipal.h"
#include "taxrules/aliquotas_icms.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The note screen installs its own while it imports.
PedidoCompraGrupo& PedidoInstalado() {
    static PedidoCompraGrupo pedido;
    return pedido;
}

AtualizaProdutoCentral& AtualizaInstalado() {
    static AtualizaProdutoCentral atualiza = [](const QString& mat_id) {
        NotaS::AtualizaCadastroMateriais(mat_id);
    };
    return atualiza;
}

QString DescricaoSimples(const QString& xProd) {
    return RemoveAcentos(xProd.simplified()).trimmed();
}

// dhEmi "2024-05-20T10:00:00-03:00": characters 9-10, 6-7 and 1-4.
QString DataEmissao(const QString& dhEmi) {
    if (dhEmi.size() < 10) return {};
    return dhEmi.mid(8, 2) + u'/' + dhEmi.mid(5, 2) + u'/' + dhEmi.left(4);
}

TransporteRecebido LeTransporte(const ElementoXML* raiz) {
    TransporteRecebido t;
    const ElementoXML* transp = ProcuraXML(raiz, u"transp");
    if (!transp) return t;
    if (const ElementoXML* transporta = ProcuraXML(transp, u"transporta")) {
        t.cpfCnpj = ValorXML(transporta, u"CNPJ");
        if (t.cpfCnpj.isEmpty()) t.cpfCnpj = ValorXML(transporta, u"CPF");
        t.nome = ValorXML(transporta, u"xNome");
        t.ie = ValorXML(transporta, u"IE");
        t.endereco = ValorXML(transporta, u"xEnder");
        t.municipio = ValorXML(transporta, u"xMun");
        t.uf = ValorXML(transporta, u"UF");
    }
    t.placa = ValorXMLGrupo(transp, u"veicTransp", u"placa");
    t.ufPlaca = ValorXMLGrupo(transp, u"veicTransp", u"UF");
    std::vector<const ElementoXML*> volumes;
    TodosXML(*transp, u"vol", volumes);
    if (volumes.empty()) return t;
    t.especie = ValorXML(volumes.front(), u"esp");
    t.marca = ValorXML(volumes.front(), u"marca");
    t.numeracao = ValorXML(volumes.front(), u"nVol");
    Moeda quantidade, liquido, bruto;
    bool temQuantidade = false, temLiquido = false, temBruto = false;
    // the schema holds these to numbers with a decimal point
    const auto soma = [](const ElementoXML* vol, QStringView tag, Moeda& total, bool& tem) {
        Moeda v;
        if (!Moeda::DeTexto(ValorXML(vol, tag), v)) return;
        total += v;
        tem = true;
    };
    for (const ElementoXML* vol : volumes) {
        soma(vol, u"qVol", quantidade, temQuantidade);
        soma(vol, u"pesoL", liquido, temLiquido);
        soma(vol, u"pesoB", bruto, temBruto);
    }
    if (temQuantidade) t.quantidade = FormataMoedaCurta(quantidade);
    if (temLiquido) t.pesoLiquido = FormataMoedaCurta(liquido);
    if (temBruto) t.pesoBruto = FormataMoedaCurta(bruto);
    return t;
}

} // namespace

namespace {

struct ColunaTransporte {
    const char* coluna;
    const char* campo; // as the refusal names it
    QString valor;
    int largura;
    bool descritiva; // a name or address, cut to its column; a figure or code is never cut
};

std::vector<ColunaTransporte> TabelaTransporte(const TransporteRecebido& t) {
    return {
        {"NOT_CPF_CNPJ_T", "CNPJ/CPF da transportadora", NormalizaCPFCNPJ(t.cpfCnpj), 14, false},
        {"NOT_NOME_T", "nome da transportadora", t.nome, 43, true},
        {"NOT_IE_T", "inscrição estadual da transportadora", t.ie, 21, false},
        {"NOT_ENDERECO_T", "endereço da transportadora", t.endereco, 43, true},
        {"NOT_MUNIC_T", "município da transportadora", t.municipio, 25, true},
        {"NOT_UF2_T", "UF da transportadora", t.uf, 2, false},
        {"NOT_PV_T", "placa do veículo", t.placa, 10, false},
        {"NOT_UF1_T", "UF da placa", t.ufPlaca, 2, false},
        {"NOT_QUANT_T", "quantidade de volumes", t.quantidade, 15, false},
        {"NOT_ESP_T", "espécie dos volumes", t.especie, 18, true},
        {"NOT_MARC_T", "marca dos volumes", t.marca, 18, true},
        {"NOT_NUM_T", "numeração dos volumes", t.numeracao, 15, false},
        {"NOT_PL_T", "peso líquido", t.pesoLiquido, 15, false},
        {"NOT_PB_T", "peso bruto", t.pesoBruto, 15, false},
    };
}

bool NaoCabe(const ColunaTransporte& c) {
    return !c.descritiva && c.valor.trimmed().size() > c.largura;
}

QString MotivoTransporte(const ColunaTransporte& c) {
    return QStringLiteral("Transporte: %1 \"%2\" não cabe nas %3 posições da nota")
        .arg(QString::fromUtf8(c.campo), c.valor.trimmed())
        .arg(c.largura);
}

} // namespace

QStringList TransporteQueNaoCabe(const TransporteRecebido& t) {
    QStringList motivos;
    for (const ColunaTransporte& c : TabelaTransporte(t))
        if (NaoCabe(c)) motivos << MotivoTransporte(c);
    return motivos;
}

QList<std::pair<QString, QString>> ColunasTransporte(const TransporteRecebido& t) {
    QList<std::pair<QString, QString>> colunas;
    for (const ColunaTransporte& c : TabelaTransporte(t)) {
        const QString valor = c.valor.trimmed();
        if (valor.isEmpty()) continue;
        if (NaoCabe(c)) throw CampoNaoCabe(QString::fromUtf8(c.campo), valor, c.largura);
        colunas.append(
            {QLatin1String(c.coluna), TextoSQL(c.descritiva ? CortaTexto(valor, c.largura) : valor)});
    }
    return colunas;
}

PedidoCompraGrupo InstalaPedidoCompraGrupo(PedidoCompraGrupo pedido) {
    return std::exchange(PedidoInstalado(), std::move(pedido));
}

AtualizaProdutoCentral InstalaAtualizaProdutoCentral(AtualizaProdutoCentral atualiza) {
    return std::exchange(AtualizaInstalado(), std::move(atualiza));
}

bool PedidoCompraDoGrupo(const QString& cnpjEmitente, QStringList& codigos, QStringList& stPago) {
    return PedidoInstalado() && PedidoInstalado()(cnpjEmitente, codigos, stPago);
}

bool AtualizaProdutoDoCadastroCentral(const QString& mat_id) {
    if (!AtualizaInstalado()) return false;
    AtualizaInstalado()(mat_id);
    return true;
}

bool ValidaXMLRecebido(const QString& xml, const QString& arquivo, QString& mensagem) {
    // an authorised note comes wrapped with its protocol; a bare NF-e has only the note
    const ElementoXML documento = LeDocumentoXML(xml);
    const QString arquivoSchema =
        documento.nome == u"nfeProc" ? QStringLiteral("procNFe_v4.00.xsd") : QStringLiteral("nfe_v4.00.xsd");
    const TUtilNFe util;
    QString erros;
    if (util.ValidaXML(xml, PacoteSchemasNFe + arquivoSchema, erros)) return true;
    // a note issued before 2026 was written to the package of its day
    const QString dhEmi = ValorXMLGrupo(&documento, u"ide", u"dhEmi");
    QString errosAnterior;
    if (!dhEmi.isEmpty() && dhEmi.left(4) < u"2026" &&
        util.ValidaXML(xml, PacoteSchemasNFeAnterior + arquivoSchema, errosAnterior))
        return true;
    const QString primeiro = erros.section(u'\n', 0, 0).trimmed();
    const QString nome = arquivo.isEmpty() ? QStringLiteral("XML") : QFileInfo(arquivo).fileName();
    mensagem = QStringLiteral("O arquivo ") + nome +
               QStringLiteral(" não confere com o schema da NF-e:\r\r") +
               (primeiro.isEmpty() ? QStringLiteral("XML mal formado.") : primeiro);
    return false;
}

QString PagadorFreteNFe(const QString& modFrete) {
    static const QHash<QString, QString> pagadores{
        {QStringLiteral("0"), QStringLiteral("1")}, {QStringLiteral("1"), QStringLiteral("2")},
        {QStringLiteral("2"), QStringLiteral("2")}, {QStringLiteral("3"), QStringLiteral("1")},
        {QStringLiteral("4"), QStringLiteral("2")}, {QStringLiteral("9"), QStringLiteral(" ")}};
    return pagadores.value(modFrete.trimmed());
}

QString VirgulaDecimal(QString valor) {
    const qsizetype ponto = valor.indexOf(u'.');
    if (ponto >= 0) valor[ponto] = u',';
    return valor;
}

NFeRecebida LeNFeRecebida(const QString& xml) {
    NFeRecebida n;
    const ElementoXML documento = LeDocumentoXML(xml);
    const ElementoXML* raiz = &documento;
    const auto noGrupo = [raiz](const char* grupo, const char* tag) {
        return ValorXMLGrupo(raiz, QString::fromLatin1(grupo), QString::fromLatin1(tag));
    };
    // a person, a farmer for one, issues under the CPF (the schema's choice of CNPJ or CPF)
    n.destCnpj = noGrupo("dest", "CNPJ");
    if (n.destCnpj.isEmpty()) n.destCnpj = noGrupo("dest", "CPF");
    n.emitCnpj = noGrupo("emit", "CNPJ");
    if (n.emitCnpj.isEmpty()) n.emitCnpj = noGrupo("emit", "CPF");
    n.tpNF = noGrupo("ide", "tpNF");
    n.serie = noGrupo("ide", "serie");
    n.protocolo = ValorXML(raiz, u"nProt");
    n.protocoloDh = ValorXML(raiz, u"dhRecbto");
    n.protocoloStatus = ValorXMLGrupo(raiz, u"infProt", u"cStat");
    n.protocoloMotivo = ValorXMLGrupo(raiz, u"infProt", u"xMotivo");
    n.ambiente = noGrupo("ide", "tpAmb");
    const ElementoXML* infNFe = ProcuraXML(raiz, u"infNFe");
    n.chave = infNFe ? infNFe->Atributo(u"Id").mid(3) : QString();
    n.numero = noGrupo("ide", "nNF");
    DocumentoDaChave& daChave = n.documentoChave;
    daChave.cUF = noGrupo("ide", "cUF");
    daChave.dhEmi = noGrupo("ide", "dhEmi");
    daChave.emitente = n.emitCnpj;
    daChave.modelo = noGrupo("ide", "mod");
    daChave.serie = n.serie;
    daChave.numero = n.numero;
    daChave.chaveProtocolo = ValorXMLGrupo(raiz, u"protNFe", u"chNFe");
    n.emissao = DataEmissao(noGrupo("ide", "dhEmi"));
    n.vProd = VirgulaDecimal(noGrupo("ICMSTot", "vProd"));
    n.vIPI = VirgulaDecimal(noGrupo("total", "vIPI"));
    n.vNF = noGrupo("ICMSTot", "vNF");
    // the schema holds these totals to numbers with a decimal point
    if (!Moeda::DeTexto(noGrupo("ICMSTot", "vFrete"), n.frete)) n.frete = Moeda();
    if (!Moeda::DeTexto(noGrupo("ICMSTot", "vSeg"), n.seguro)) n.seguro = Moeda();
    if (!Moeda::DeTexto(noGrupo("ICMSTot", "vDesc"), n.desconto)) n.desconto = Moeda();
    n.pagadorFrete = PagadorFreteNFe(noGrupo("transp", "modFrete"));
    if (const ElementoXML* ide = ProcuraXML(raiz, u"ide")) {
        std::vector<const ElementoXML*> refs;
        TodosXML(*ide, u"refNFe", refs);
        for (const ElementoXML* r : refs)
            n.referenciadas << r->texto.trimmed();
    }
    n.transporte = LeTransporte(raiz);
    const auto total = [&noGrupo](const char* grupo, const char* tag) {
        Moeda v;
        return Moeda::DeTexto(noGrupo(grupo, tag), v) ? v : Moeda();
    };
    n.totalNF = total("ICMSTot", "vNF");
    n.outras = total("ICMSTot", "vOutro");
    n.icmsDesonerado = total("ICMSTot", "vICMSDeson");
    n.substituicao = total("ICMSTot", "vST") + total("ICMSTot", "vFCPST");
    n.somaTotal = total("ICMSTot", "vProd") - n.desconto + n.substituicao + n.frete + n.seguro +
                  total("ICMSTot", "vOutro") + total("ICMSTot", "vII") + total("ICMSTot", "vIPI") +
                  total("ICMSTot", "vIPIDevol") + total("ISSQNtot", "vServ");
    std::vector<const ElementoXML*> dets;
    TodosXML(documento, u"det", dets);
    for (int i = 1; i <= MaximoItensXMLRecebido; ++i) {
        const ElementoXML* det = nullptr;
        for (const ElementoXML* d : dets)
            if (d->Atributo(u"nItem") == QString::number(i)) {
                det = d;
                break;
            }
        const auto tag = [det](const char* nome) { return ValorXML(det, QString::fromLatin1(nome)); };
        ItemXMLRecebido it;
        it.codigo = tag("cProd");
        if (it.codigo.isEmpty()) break;
        it.descricao = DescricaoSimples(tag("xProd"));
        it.cfop = tag("CFOP");
        it.quant = VirgulaDecimal(tag("qCom"));
        it.valorUnit = VirgulaDecimal(tag("vUnCom"));
        it.ipi = VirgulaDecimal(tag("pIPI"));
        if (it.ipi.isEmpty()) it.ipi = QStringLiteral("0");
        // The item's ST is all the supplier retained on it, its FCP-ST too, as the total's vST + vFCPST:
        // the entry's value and its ST in the books hold both (EFD ICMS/IPI guide, C190's VL_OPR and
        // VL_ICMS_ST).
        Moeda st, fcpSt;
        if (!Moeda::DeTexto(tag("vFCPST"), fcpSt)) fcpSt = Moeda();
        if (Moeda::DeTexto(tag("vICMSST"), st)) {
            it.valorSt = (st + fcpSt).Texto(2);
            n.substituicaoItens += st + fcpSt;
        }
        it.baseSt = !it.valorSt.isEmpty() && st + fcpSt == Moeda(0) ? QString() : tag("vBCST");
        it.aliqSt = tag("pICMSST");
        // the ICMS group's own: an IPI's or PIS's vBC is no base of the ICMS
        it.aliqIcms = ValorXMLGrupo(det, u"ICMS", u"pICMS");
        it.valorIcms = ValorXMLGrupo(det, u"ICMS", u"vICMS");
        it.baseIcms = ValorXMLGrupo(det, u"ICMS", u"vBC");
        if (const QString credito = tag("vCredICMSSN"); !credito.isEmpty()) {
            it.creditoSimples = true;
            it.aliqIcms = tag("pCredSN");
            it.valorIcms = credito;
            it.baseIcms.clear();
        }
        if (const QString cst = ValorXMLGrupo(det, u"ICMS", u"CST"); !cst.isEmpty())
            it.cstDocumento = ValorXMLGrupo(det, u"ICMS", u"orig") + cst;
        it.outros = VirgulaDecimal(tag("vOutro"));
        it.baseIpi = ValorXMLGrupo(det, u"IPITrib", u"vBC");
        it.valorIpi = ValorXMLGrupo(det, u"IPITrib", u"vIPI");
        it.qUnidIpi = ValorXMLGrupo(det, u"IPITrib", u"qUnid");
        it.vUnidIpi = ValorXMLGrupo(det, u"IPITrib", u"vUnid");
        it.cstIpi = ValorXMLGrupo(det, u"IPI", u"CST");
        const auto valor = [&tag](const char* nome) {
            Moeda v;
            return Moeda::DeTexto(tag(nome), v) ? v : Moeda();
        };
        it.vProd = valor("vProd");
        it.operacao = it.vProd + valor("vFrete") + valor("vSeg") + valor("vOutro") - valor("vDesc");
        if (it.cfop.startsWith(u'3')) n.importacao = true;
        if (ValorXMLGrupo(det, u"veicProd", u"tpOp") == u"2") n.veiculosNovos = true;
        n.itens << it;
    }
    n.totalItens = SomaExataItens(n.itens);
    std::vector<const ElementoXML*> dups;
    TodosXML(documento, u"dup", dups);
    for (const ElementoXML* dup : dups) {
        ParcelaNota p;
        p.vencimento = QDate::fromString(ValorXML(dup, u"dVenc"), QStringLiteral("yyyy-MM-dd"));
        // the schema already holds dVenc to a date and vDup to a number with a decimal point
        if (!Moeda::DeTexto(ValorXML(dup, u"vDup"), p.valor) || !p.vencimento.isValid()) continue;
        if (p.valor <= Moeda()) continue; // an instalment of nothing is none
        n.totalDuplicatas += p.valor;
        n.duplicatas.push_back(p);
    }
    return n;
}

namespace {

// A number of the document as an integer of 10^-casas units; false when it isn't one or has more decimals.
bool Decimal(const QString& texto, int casas, __int128& valor, int* decimais = nullptr) {
    const QString t = texto.trimmed();
    const qsizetype virgula = std::max(t.indexOf(u'.'), t.indexOf(u','));
    const QString inteira = virgula < 0 ? t : t.left(virgula);
    const QString fracao = virgula < 0 ? QString() : t.mid(virgula + 1);
    if (inteira.isEmpty() || fracao.size() > casas || inteira.size() > 20) return false;
    __int128 v = 0;
    for (const QChar c : inteira + fracao.leftJustified(casas, u'0')) {
        if (!c.isDigit()) return false;
        v = v * 10 + c.digitValue();
    }
    valor = v;
    if (decimais) {
        QString f = fracao;
        while (f.endsWith(u'0'))
            f.chop(1);
        *decimais = static_cast<int>(f.size());
    }
    return true;
}

QString Item(int i, const ItemXMLRecebido& it) {
    return QStringLiteral("Ítem ") + QString::number(i + 1) + QStringLiteral(" (") + it.codigo +
           QStringLiteral(" - ") + it.descricao + QStringLiteral("): ");
}

// The layout's decimals of qCom and vUnCom.
constexpr int CasasQuantidade = 4;
constexpr int CasasPreco = 10;

} // namespace

std::optional<Moeda> SomaExataItens(const QList<ItemXMLRecebido>& itens) {
    // Each product below 10^21 × 10^14 (20 digits by 4 decimals, by 10), at most 990 of them: no wrap in 128
    // bits.
    __int128 soma = 0; // in 10^-14
    for (const ItemXMLRecebido& it : itens) {
        __int128 q = 0, v = 0;
        if (Decimal(it.quant, CasasQuantidade, q) && Decimal(it.valorUnit, CasasPreco, v)) soma += q * v;
    }
    // to cents, half away from zero, then in the type's ten-thousandths: a sum beyond them is no figure
    constexpr __int128 centavo = 1000000000000; // 10^12 units of 10^-14
    const __int128 centavos = (soma + centavo / 2) / centavo;
    if (centavos > Moeda::Maximo().Bruto() / 100) return std::nullopt;
    return Moeda::DeBruto(static_cast<std::int64_t>(centavos * 100));
}

bool ValoresDosItensConferem(const NFeRecebida& n) {
    Moeda vProd, soma;
    if (!Moeda::DeTexto(n.vProd, vProd)) return false;
    for (const ItemXMLRecebido& it : n.itens) {
        const std::optional<Moeda> calculado = SomaExataItens({it});
        if (!calculado) return false;
        const Moeda diferenca = it.vProd - *calculado;
        if (diferenca > Moeda::DeBruto(100) || diferenca < Moeda::DeBruto(-100)) return false;
        soma += it.vProd;
    }
    return soma == vProd;
}

QStringList ItensQueNaoEntram(const NFeRecebida& n, bool quantidadeFracionada) {
    QStringList motivos;
    for (int i = 0; i < n.itens.size(); ++i) {
        const ItemXMLRecebido& it = n.itens.at(i);
        const qsizetype antes = motivos.size();
        __int128 valor = 0;
        int decimais = 0;
        if (!Decimal(it.quant, CasasQuantidade, valor, &decimais) || valor <= 0)
            motivos << Item(i, it) + QStringLiteral("quantidade inválida (") + it.quant + u')';
        else if (decimais > 0 && !quantidadeFracionada)
            motivos << Item(i, it) + QStringLiteral("a quantidade ") + it.quant +
                           QStringLiteral(" tem frações e esta empresa não usa quantidades fracionadas");
        // The item keeps the price's ten decimals (vUnCom), so no price of the layout is refused for them.
        if (!Decimal(it.valorUnit, CasasPreco, valor) || valor <= 0)
            motivos << Item(i, it) + QStringLiteral("valor unitário inválido (") + it.valorUnit + u')';
        if (motivos.size() > antes) continue;
        // The item editor's own limits, told here before anything is written (the quote and the supplier
        // were once left behind when the editor refused the line).
        Moeda quantidade, preco;
        const QString limite = Moeda::DeTexto(it.quant, quantidade) && Moeda::DeTexto(it.valorUnit, preco)
                                   ? ValoresItemForaDoLimite(quantidade, preco)
                                   : QStringLiteral("quantidade ou valor unitário acima do maior valor que o "
                                                    "sistema guarda.");
        if (!limite.isEmpty()) motivos << Item(i, it) + limite;
    }
    if (motivos.isEmpty() && !n.totalItens)
        motivos << QStringLiteral(
            "A soma de quantidade × valor unitário dos ítens passa do maior valor que o "
            "sistema guarda.");
    return motivos;
}

std::optional<OperacaoXMLRecebido> RetornoDoXMLRecebido(const NFeRecebida& n) {
    if (n.itens.isEmpty()) return std::nullopt;
    const auto todos = [&n](std::initializer_list<const char*> operacoes) {
        return std::all_of(n.itens.cbegin(), n.itens.cend(), [&operacoes](const ItemXMLRecebido& it) {
            return std::any_of(operacoes.begin(), operacoes.end(),
                               [&it](const char* o) { return it.cfop.mid(1) == QLatin1String(o); });
        });
    };
    if (todos({"916"})) return OperacaoXMLRecebido{106, QStringLiteral("Retorno de Envio para Conserto")};
    // the processing charged alone returns nothing: its goods come back on a note of their own
    const bool mercadoriaVolta = std::any_of(n.itens.cbegin(), n.itens.cend(), [](const ItemXMLRecebido& it) {
        return it.cfop.mid(1) == QLatin1String("902");
    });
    if (mercadoriaVolta && todos({"902", "124", "125"}))
        return OperacaoXMLRecebido{114, QStringLiteral("Retorno de Envio para Industrialização")};
    return std::nullopt;
}

QString CfopEntradaDoRetorno(const QString& cfopEmitente) {
    if (cfopEmitente.startsWith(u'5')) return u'1' + cfopEmitente.mid(1);
    if (cfopEmitente.startsWith(u'6')) return u'2' + cfopEmitente.mid(1);
    return cfopEmitente;
}

namespace {

bool ItemDeRessarcimento(const ItemXMLRecebido& it) {
    return it.cfop.mid(1) == QLatin1String("603");
}

} // namespace

std::optional<OperacaoXMLRecebido> RessarcimentoDoXMLRecebido(const NFeRecebida& n) {
    if (n.itens.isEmpty() || !std::all_of(n.itens.cbegin(), n.itens.cend(), ItemDeRessarcimento))
        return std::nullopt;
    return OperacaoXMLRecebido{125,
                               QStringLiteral("Ressarcimento de ICMS Retido por Substituição Tributária")};
}

QString RessarcimentoMisturado(const NFeRecebida& n) {
    if (!std::any_of(n.itens.cbegin(), n.itens.cend(), ItemDeRessarcimento) || RessarcimentoDoXMLRecebido(n))
        return {};
    QStringList outros;
    for (int i = 0; i < n.itens.size(); ++i)
        if (!ItemDeRessarcimento(n.itens.at(i)))
            outros << Item(i, n.itens.at(i)) + QStringLiteral("CFOP ") + n.itens.at(i).cfop;
    return QStringLiteral("Essa nota não pode ser carregada: o ressarcimento de ICMS retido (CFOP 5.603 ou "
                          "6.603) entra sem estoque e sem crédito próprio, e estes ítens da mesma nota têm "
                          "outro CFOP:\r\r") +
           outros.join(u'\r');
}

QStringList ItensQueNaoSaoCompra(const NFeRecebida& n) {
    QStringList itens;
    for (int i = 0; i < n.itens.size(); ++i) {
        const ItemXMLRecebido& it = n.itens.at(i);
        const int operacao = it.cfop.mid(1).toInt();
        // x922 bills a sale for future delivery, x949 goes to the other entries
        const bool remessaOuRetorno = operacao >= 901 && operacao <= 925 && operacao != 922;
        if (remessaOuRetorno || operacao == 124 || operacao == 125)
            itens << Item(i, it) + QStringLiteral("CFOP ") + it.cfop;
    }
    return itens;
}

QStringList DivergenciasIpi(const NFeRecebida& n) {
    QStringList avisos;
    const Moeda tolerancia = Moeda::DeBruto(100); // one cent
    const auto diferente = [&](Moeda a, Moeda b) { return a - b > tolerancia || b - a > tolerancia; };
    for (int i = 0; i < n.itens.size(); ++i) {
        const ItemXMLRecebido& it = n.itens.at(i);
        Moeda valor, base, aliquota, unidades, porUnidade;
        if (!Moeda::DeTexto(it.valorIpi, valor)) continue;
        if (Moeda::DeTexto(it.baseIpi, base)) {
            if (Moeda::DeTexto(it.ipi, aliquota) && diferente(Arredonda(base * aliquota / Moeda(100)), valor))
                avisos << Item(i, it) + QStringLiteral("IPI de ") + FormataValorVirgula(valor) +
                              QStringLiteral(" não é a alíquota de ") + FormataMoedaCurta(aliquota) +
                              QStringLiteral("% sobre a base de ") + FormataValorVirgula(base);
            // at most the item's operation with whatever freight, insurance and charges the note adds
            const Moeda limite = it.operacao + n.frete + n.seguro + n.outras;
            if (it.operacao > Moeda() && base > limite + tolerancia)
                avisos << Item(i, it) + QStringLiteral("base do IPI de ") + FormataValorVirgula(base) +
                              QStringLiteral(" acima do valor da operação (") + FormataValorVirgula(limite) +
                              u')';
        } else if (Moeda::DeTexto(it.qUnidIpi, unidades) && Moeda::DeTexto(it.vUnidIpi, porUnidade) &&
                   diferente(Arredonda(unidades * porUnidade), valor)) {
            avisos << Item(i, it) + QStringLiteral("IPI de ") + FormataValorVirgula(valor) +
                          QStringLiteral(" não é ") + it.qUnidIpi + QStringLiteral(" unidades de ") +
                          it.vUnidIpi;
        }
    }
    return avisos;
}

QStringList CreditosSimplesRecusados(const NFeRecebida& n) {
    const QDate dia = QDate::fromString(n.emissao, QStringLiteral("dd/MM/yyyy"));
    QStringList recusas;
    for (int i = 0; i < n.itens.size(); ++i) {
        const ItemXMLRecebido& it = n.itens.at(i);
        Moeda aliquota;
        if (!it.creditoSimples || !Moeda::DeTexto(it.aliqIcms, aliquota)) continue;
        if (const QString motivo = CreditoSimplesAcimaDoMaximo(aliquota, dia); !motivo.isEmpty())
            recusas << Item(i, it) + motivo;
    }
    return recusas;
}

QStringList DivergenciasCreditoSimples(const NFeRecebida& n) {
    QStringList avisos;
    const Moeda tolerancia = Moeda::DeBruto(100); // one cent
    for (int i = 0; i < n.itens.size(); ++i) {
        const ItemXMLRecebido& it = n.itens.at(i);
        Moeda aliquota, credito;
        if (!it.creditoSimples || !Moeda::DeTexto(it.aliqIcms, aliquota) ||
            !Moeda::DeTexto(it.valorIcms, credito))
            continue;
        const Moeda calculado = Arredonda(it.operacao * aliquota / Moeda(100));
        if (credito - calculado > tolerancia || calculado - credito > tolerancia)
            avisos << Item(i, it) + QStringLiteral("crédito de ") + FormataValorVirgula(credito) +
                          QStringLiteral(" (vCredICMSSN) não é a alíquota de ") +
                          FormataMoedaCurta(aliquota) + QStringLiteral("% (pCredSN) sobre a operação de ") +
                          FormataValorVirgula(it.operacao) + QStringLiteral(", que dá ") +
                          FormataValorVirgula(calculado);
    }
    return avisos;
}

QString ProtocoloRecusado(const NFeRecebida& n, int ambienteEmpresa) {
    const QString recusa = QStringLiteral("Essa nota não pode ser carregada: ");
    if (ambienteEmpresa == 1 && n.ambiente == u"2")
        return recusa +
               QStringLiteral("foi emitida no ambiente de homologação da SEFAZ (tpAmb 2), de testes e "
                              "sem valor fiscal, e esta empresa emite em produção.");
    if (n.protocoloStatus.isEmpty()) return {};
    // MOC 7.0, the authorisation's answers: 100 authorised, 150 authorised out of time
    static const QStringList autorizada{QStringLiteral("100"), QStringLiteral("150")};
    // 110 Uso Denegado; 301, 302 and 303 the denials by the issuer's or the recipient's registration
    static const QStringList denegada{QStringLiteral("110"), QStringLiteral("301"), QStringLiteral("302"),
                                      QStringLiteral("303")};
    if (autorizada.contains(n.protocoloStatus)) return {};
    const QString situacao = QStringLiteral(" (cStat ") + n.protocoloStatus + QStringLiteral(" - ") +
                             n.protocoloMotivo + QStringLiteral(")");
    if (denegada.contains(n.protocoloStatus))
        return recusa + QStringLiteral("a SEFAZ denegou o seu uso") + situacao +
               QStringLiteral(". Uma NF-e denegada não é venda nem compra: a mercadoria não circula com ela, "
                              "e o seu número não pode ser usado de novo.");
    return recusa + QStringLiteral("o protocolo da SEFAZ não autoriza o seu uso") + situacao +
           QStringLiteral(". Só uma NF-e autorizada (cStat 100 ou 150) entra como nota.");
}

QString DivergenciaDoTotal(const NFeRecebida& n) {
    if (n.importacao) return {};
    for (const Moeda soma : {n.somaTotal, n.somaTotal - n.icmsDesonerado})
        if (n.totalNF == soma || (n.veiculosNovos && n.totalNF == soma - n.substituicao)) return {};
    return QStringLiteral("O valor total do XML (") + FormataValorVirgula(n.totalNF) +
           QStringLiteral(") não confere com a soma dos seus valores (") + FormataValorVirgula(n.somaTotal) +
           QStringLiteral("): produtos, menos o desconto, mais ST, frete, seguro, outras despesas, II, IPI e "
                          "serviços.");
}

QString DivergenciaDaSubstituicao(const NFeRecebida& n) {
    if (n.substituicaoItens == n.substituicao) return {};
    return QStringLiteral("O ICMS retido por substituição tributária dos ítens do XML (") +
           FormataValorVirgula(n.substituicaoItens) +
           QStringLiteral(") não confere com o do total da nota (vST + vFCPST: ") +
           FormataValorVirgula(n.substituicao) + QStringLiteral(").");
}

QStringList ItensComCfopDeOutroSentido(const NFeRecebida& n) {
    const QString sentido = n.tpNF == u"0" ? QStringLiteral("123") : QStringLiteral("567");
    QStringList itens;
    for (int i = 0; i < n.itens.size(); ++i)
        if (const ItemXMLRecebido& it = n.itens.at(i); it.cfop.isEmpty() || !sentido.contains(it.cfop.at(0)))
            itens << Item(i, it) + QStringLiteral("CFOP ") + it.cfop;
    return itens;
}

QString RessarcimentoProprioRecusado(const NFeRecebida& n) {
    QStringList itens;
    for (int i = 0; i < n.itens.size(); ++i)
        if (ItemDeRessarcimento(n.itens.at(i)))
            itens << Item(i, n.itens.at(i)) + QStringLiteral("CFOP ") + n.itens.at(i).cfop;
    if (itens.isEmpty()) return {};
    return QStringLiteral("Essa nota não pode ser carregada: a importação lança a NF-e própria como venda ou "
                          "outras saídas (CFOP x.949), e estes ítens são ressarcimento de ICMS retido por "
                          "substituição tributária, que não é venda:\r\r") +
           itens.join(u'\r');
}

bool ConferePessoaXMLNFe(const QString& xml, PessoaXMLRecebida& pessoa) {
    pessoa = {};
    const ElementoXML documento = LeDocumentoXML(xml);
    const ElementoXML* destinatario = ProcuraXML(&documento, u"dest");
    const ElementoXML* emissor = ProcuraXML(&documento, u"emit");
    QString dest = NormalizaCPFCNPJ(ValorXML(destinatario, u"CNPJ"));
    if (dest.isEmpty()) dest = NormalizaCPFCNPJ(ValorXML(destinatario, u"CPF"));
    QString emitente = NormalizaCPFCNPJ(ValorXML(emissor, u"CNPJ"));
    if (emitente.isEmpty()) emitente = NormalizaCPFCNPJ(ValorXML(emissor, u"CPF"));
    if (dest.isEmpty() || emitente.isEmpty()) {
        MostraMensagem(QStringLiteral("XML Inválido."));
        return false;
    }
    const QString empresa = NormalizaCPFCNPJ(CNPJEmpresa);
    QString id, papel;
    const ElementoXML* bloco = nullptr;
    if (dest != empresa) {
        if (emitente != empresa) {
            MostraMensagem(
                QStringLiteral("XML Inválido. Está unidade não é emitente nem destinatário dessa NFe."));
            return false;
        }
        id = dest;
        bloco = destinatario;
        papel = QStringLiteral("destinatário");
    } else {
        id = emitente;
        bloco = emissor;
        papel = QStringLiteral("emitente");
    }
    if (id.size() == 11) {
        if (!ValidaCPF(id)) {
            MostraMensagem(QStringLiteral("CPF Inválido."));
            return false;
        }
    } else if (!ValidaCNPJ(id)) {
        MostraMensagem(QStringLiteral("CNPJ Inválido. (") + id + u')');
        return false;
    }
    pessoa.documento = id;
    const QString existente =
        Bdfb->SelectUmValor(QStringLiteral("select first 1 p_id from cliente where p_cpf_cnpj=") +
                            TextoSQL(id) + QStringLiteral(" order by p_id"));
    const auto tag = [bloco](const char* nome) { return ValorXML(bloco, QString::fromLatin1(nome)); };
    pessoa.ufDocumento = tag("UF");
    if (!existente.trimmed().isEmpty()) {
        pessoa.p_id = existente.trimmed().toInt();
        TNQuery q(QStringLiteral("select p_nome,p_uf from cliente where p_id=") + NumeroSQL(pessoa.p_id));
        pessoa.nome = q.Fields(0).AsString().trimmed();
        pessoa.ufCadastro = q.Fields(1).AsString().trimmed();
        return true;
    }

    pessoa.uf = pessoa.ufDocumento;
    if (!UFValida(pessoa.uf)) {
        MostraMensagem(QStringLiteral("Estado inválido: ") + pessoa.uf);
        return false;
    }
    pessoa.ie = NormalizaIE(tag("IE"));
    bool numero = false;
    const qint64 ieNumero = pessoa.ie.toLongLong(&numero);
    if (pessoa.ie.isEmpty() || (numero && ieNumero == 0))
        pessoa.ie = QStringLiteral("ISENTO");
    else if (!ValidaIE(pessoa.ie, pessoa.uf, true))
        return false;
    pessoa.nome = tag("xNome");
    if (pessoa.nome.isEmpty()) {
        MostraMensagem(QStringLiteral("O nome do ") + papel + QStringLiteral(" não foi preenchido."));
        return false;
    }
    pessoa.cidade = tag("xMun");
    bool codigoOk = false;
    const qint64 codigo = tag("cMun").toLongLong(&codigoOk);
    if (codigoOk && codigo > 0) {
        const QString conhecida =
            Bdfb->SelectUmValor(QStringLiteral("select nome from ta_cidade where codigo=") +
                                NumeroSQL(codigo))
                .trimmed();
        if (!conhecida.isEmpty()) pessoa.cidade = conhecida;
    }
    pessoa.logradouro = tag("xLgr");
    pessoa.numero = tag("nro");
    pessoa.complemento = tag("xCpl");
    pessoa.bairro = tag("xBairro");
    pessoa.cep = tag("CEP");
    pessoa.fone = tag("fone");
    return true;
}

int GravaPessoaXMLNFe(const PessoaXMLRecebida& pessoa) {
    if (pessoa.p_id > 0) return pessoa.p_id;
    DadosPessoa p;
    p.nome = pessoa.nome;
    p.cpfCnpj = pessoa.documento;
    p.ie = pessoa.ie;
    p.endereco = pessoa.logradouro;
    p.nro = pessoa.numero;
    p.complemento = pessoa.complemento;
    p.bairro = pessoa.bairro;
    p.cidade = pessoa.cidade;
    p.uf = pessoa.uf;
    p.cep = pessoa.cep;
    p.tel = pessoa.fone;
    p.cliFor = QStringLiteral("CF");
    p.cadastro = p.abertura = DataHoraServidor;
    // another workstation may have registered it since the check: that one stands
    return CadastraPessoaUnica(p);
}

QString PerguntaUfDivergente(const PessoaXMLRecebida& pessoa) {
    if (pessoa.p_id <= 0 || pessoa.ufCadastro == pessoa.ufDocumento) return {};
    return QStringLiteral("%1 (CNPJ/CPF %2) está cadastrado no estado %3, e o XML informa o estado %4.\r\r"
                          "A nota será lançada no estado do documento, %4: dele vêm a alíquota "
                          "interestadual, o CFOP e a origem da antecipação parcial. O cadastro continua "
                          "com %3 até ser corrigido.\r\rDeseja continuar?")
        .arg(pessoa.nome, pessoa.documento, pessoa.ufCadastro, pessoa.ufDocumento);
}

int CadastraPessoaXMLNFe(const QString& xml) {
    PessoaXMLRecebida pessoa;
    if (!ConferePessoaXMLNFe(xml, pessoa)) return -1;
    try {
        return GravaPessoaXMLNFe(pessoa);
    } catch (const AbortaSilencioso&) {
        return -1; // the database's refusal was shown
    }
}

ItemXMLRecebido IpiComoDespesa(ItemXMLRecebido item) {
    Moeda outros, ipi;
    // the schema holds both to numbers; the item's vOutro was given a decimal comma
    if (!Moeda::DeTexto(item.outros, outros)) outros = Moeda();
    if (!Moeda::DeTexto(item.valorIpi, ipi)) ipi = Moeda();
    item.outros = (outros + ipi).Texto(2);
    item.ipiCusto = ipi;
    item.ipi = QStringLiteral("0");
    item.baseIpi.clear();
    item.valorIpi.clear();
    item.qUnidIpi.clear();
    item.vUnidIpi.clear();
    return item;
}

QString LinhaPedidoItemXML(const ItemXMLRecebido& item, const QString& codigoProprio, const QString& stPago) {
    const QChar s(0x00BF);
    return QStringList{QStringLiteral("M"),
                       codigoProprio,
                       QString(),
                       item.quant,
                       item.valorUnit,
                       item.ipi,
                       item.baseSt,
                       item.valorSt,
                       item.aliqIcms,
                       item.valorIcms,
                       item.outros,
                       stPago,
                       item.cfop,
                       QString(),
                       item.baseIpi,
                       item.valorIpi,
                       item.vProd.Texto(2),
                       item.creditoSimples ? QStringLiteral("S") : QString(),
                       item.cstDocumento,
                       item.aliqSt,
                       item.ipiCusto > Moeda() ? item.ipiCusto.Texto(2) : QString(),
                       item.baseIcms,
                       item.cstIpi}
        .join(s);
}

OperacaoXMLRecebido OperacaoDoXMLRecebido(bool entrada, const QString& cfopItem1, bool devolucao,
                                          bool mesmaRaiz) {
    const QString digitos = cfopItem1.mid(1, 3);
    if (entrada) {
        if (digitos == QLatin1String("949")) return {119, QStringLiteral("Outras Entradas")};
        if (digitos == QLatin1String("202") || devolucao) return {108, QStringLiteral("Devolução de Venda")};
        if (mesmaRaiz) return {103, QStringLiteral("Transferência")};
        return {101, QStringLiteral("Compra")};
    }
    if (digitos == QLatin1String("949")) return {233, QStringLiteral("Outras Saídas")};
    return {203, QStringLiteral("Venda")};
}

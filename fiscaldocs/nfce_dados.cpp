// What the NFC-e receipt shows, as drawing steps: the company header, the items, the totals and
// payments, the note's identification and key, the consumer, the QR code, the additional information
// and the card vouchers.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documento_xml.h"
#include "core/documentos.h"
#include "core/numerosdatas.h"
#include "core/preco_unitario.h"
#include "core/tab_notas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/nfce.h"
#include "fiscaldocs/nfce_enderecos.h"
#include "fiscaldocs/textos_nota.h"
#include "fiscaldocs/xml_nota.h"
#include "shell/instalacao.h"

namespace {

const QString LucidaSans = QStringLiteral("Lucida Sans");
const QString Typewriter = QStringLiteral("Lucida Sans Typewriter");
const QString Times = QStringLiteral("Times New Roman");

QString Coluna(const TNQuery& q, const char* coluna) {
    return TextoAparado(q, QLatin1String(coluna));
}

Moeda Valor(const TNQuery& q, const char* coluna) {
    return q.FieldByName(QLatin1String(coluna)).AsMoeda();
}

QString Limpo(const QString& texto) {
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    return RemoveCaracteresEspeciais(t).trimmed();
}

// The drawing state the steps carry along: the current font.
class Receita {
public:
    explicit Receita(std::vector<PassoNFCe>& passos) : passos_(passos) {}

    void Fonte(const QString& nome, double tamanho) {
        fonte_ = nome;
        tamanho_ = tamanho;
    }
    void Fonte(const QString& nome) { fonte_ = nome; }
    void Tamanho(double tamanho) { tamanho_ = tamanho; }

    void Texto(const QString& texto, QChar alinhamento, double esquerda = 0, bool mesmaLinha = false) {
        PassoNFCe p;
        p.texto = texto;
        p.fonte = fonte_;
        p.tamanho = tamanho_;
        p.alinhamento = alinhamento;
        p.esquerda = esquerda;
        p.largura = LarguraTextoNFCe - esquerda;
        p.mesmaLinha = mesmaLinha;
        passos_.push_back(p);
    }
    void Centro(const QString& texto) { Texto(texto, u'C'); }
    void Linhas(const QStringList& linhas, QChar alinhamento, double esquerda = 0) {
        for (const QString& l : linhas)
            Texto(l, alinhamento, esquerda);
    }
    // A label on the left and its value on the right of the same line.
    void Par(const QString& rotulo, const QString& valor) {
        Texto(rotulo, u'E', 0, true);
        Texto(valor, u'D');
    }
    void Regra() {
        PassoNFCe p;
        p.tipo = PassoNFCe::Regra;
        passos_.push_back(p);
    }
    void Espaco(double quanto) {
        PassoNFCe p;
        p.tipo = PassoNFCe::Espaco;
        p.espaco = quanto;
        passos_.push_back(p);
    }
    void Imagem() {
        PassoNFCe p;
        p.tipo = PassoNFCe::Imagem;
        passos_.push_back(p);
    }

private:
    std::vector<PassoNFCe>& passos_;
    QString fonte_ = LucidaSans;
    double tamanho_ = 8;
};

QStringList Quebra(const QString& texto, int largura) {
    QStringList linhas;
    QuebraTextoLinhas(texto, largura, linhas);
    return linhas;
}

struct Cabecalho {
    QString fantasia, abreviado, ie, cab1, cab2;
};

bool LeCabecalho(Cabecalho& c) {
    TNQuery q(QStringLiteral(
        "select PRO_FANTASIA,PRO_NOME_ABREVIADO,PRO_IE,NFCE_CABECARIO1,NFCE_CABECARIO2 from CONFIG"));
    if (!q.Eof()) {
        c.fantasia = Coluna(q, "PRO_FANTASIA").trimmed();
        c.abreviado = Coluna(q, "PRO_NOME_ABREVIADO").trimmed();
        c.ie = Coluna(q, "PRO_IE").trimmed();
        c.cab1 = Coluna(q, "NFCE_CABECARIO1").trimmed();
        c.cab2 = Coluna(q, "NFCE_CABECARIO2").trimmed();
    }
    const std::pair<const QString*, const char*> faltas[] = {
        {&c.fantasia, "Nome fantasia não definido."},
        {&c.abreviado, "Razão social abreviada não definida."},
        {&c.cab1, "Cabecario1 não definido."},
        {&c.cab2, "Cabecario2 não definido."}};
    for (const auto& [valor, mensagem] : faltas) {
        if (valor->isEmpty()) {
            MostraMensagem(QString::fromUtf8(mensagem));
            return false;
        }
    }
    return true;
}

// The items; answers the sum of quantity × price.
Moeda Itens(int not_id, Receita& r, int& quantidade) {
    TNQuery q(QStringLiteral("select I.ITN_ID,I.MAT_ID,I.MAT_DESCRICAO,I.ITN_QUANT,I.ITN_PRVEN,"
                             "M.MAT_UNID,M.MAT_NCM from ITEMNS I join MATERIAIS M on M.MAT_ID=I.MAT_ID "
                             "where I.NOT_ID=") +
              NumeroSQL(not_id) + QStringLiteral(" order by I.ITN_ID"));
    const bool etiquetas = InterruptorEmpresa(QStringLiteral("EtiquetasNFCe"), CNPJEmpresa);
    static const QStringList ncmsSerie{QStringLiteral("8471.50.10"), QStringLiteral("8471.30.12"),
                                       QStringLiteral("8471.30.19")};
    Moeda soma;
    quantidade = 0;
    for (; !q.Eof(); q.Next()) {
        ++quantidade;
        QString descricao = Coluna(q, "MAT_DESCRICAO");
        if (etiquetas) {
            const QString lista = TTab_ITEMNS_ETIQUETA::RetornaEtiquetas(
                q.FieldByName(QStringLiteral("ITN_ID")).AsInteger(), QStringLiteral(", "));
            if (!lista.isEmpty())
                descricao += (ncmsSerie.contains(Coluna(q, "MAT_NCM").trimmed()) ? QStringLiteral(" NS: ")
                                                                                 : QStringLiteral(" ET: ")) +
                             lista;
        }
        const Moeda quant = Valor(q, "ITN_QUANT");
        const Moeda preco = Valor(q, "ITN_PRVEN");
        const Moeda total = ValorDoItem(quant, q.FieldByName(QStringLiteral("ITN_PRVEN")).AsFloat());
        r.Texto(QStringLiteral("%1").arg(quantidade, 3, 10, QChar(u'0')), u'E', 0, true);
        r.Linhas(Quebra(Coluna(q, "MAT_ID").leftJustified(13, u' ') + u' ' + descricao, 38), u'E', 0.23);
        r.Texto(FormataMoedaCurta(quant) + u' ' + Coluna(q, "MAT_UNID").toUpper().leftJustified(2, u' ') +
                    QStringLiteral("  x ") + AlinhaDireita(FormataMoedaMilhar(preco), 12) + u' ' +
                    AlinhaDireita(FormataMoedaMilhar(total), 12),
                u'D');
        r.Espaco(0.1);
        soma += total;
    }
    return soma;
}

// The payments; card vouchers go to `comprovantes` and, for the Banese credential, also to `separado`.
void Pagamentos(int not_id, Moeda total, Receita& r, QStringList& comprovantes, QStringList& separado) {
    TNQuery q(QStringLiteral("select P.NPG_TPAG,P.NPG_VPAG,P.NPG_COM_TEF,C.CRE_NOME from NOTAS_PAG P left "
                             "join CREDEN_CARTAO C on C.CRE_ID=P.CRE_ID where P.NOT_ID=") +
              NumeroSQL(not_id) + QStringLiteral(" order by P.NPG_ID"));
    if (q.Eof()) {
        r.Par(QStringLiteral("Dinheiro:"), FormataMoedaMilhar(total));
        return;
    }
    for (; !q.Eof(); q.Next()) {
        const int codigo = q.FieldByName(QStringLiteral("NPG_TPAG")).AsInteger();
        r.Par(NomeFormaPagamentoNFCe(codigo), FormataMoedaMilhar(Valor(q, "NPG_VPAG")));
        const QString voucher = q.FieldByName(QStringLiteral("NPG_COM_TEF")).AsString();
        if ((codigo != 3 && codigo != 4) || voucher.trimmed().isEmpty()) continue;
        const QStringList linhas = LinhasDoTexto(voucher);
        comprovantes << QString() << linhas << QString();
        if (Coluna(q, "CRE_NOME").trimmed() == QStringLiteral("Banese"))
            separado << QString() << QString() << QString() << QString() << linhas;
    }
}

struct NotaNFCe {
    qint64 numero = 0;
    QString serie, protocolo, contingencia, ic, xml;
    QDateTime dh, dhProtocolo;
    Moeda total, acrescimo;
    int pedido = 0;
    QString documento, nome, lgr, nro, cpl, bairro, mun, uf;
};

bool LeNota(int not_id, NotaNFCe& n) {
    TNQuery q(QStringLiteral(
                  "select N.NOT_NUM,N.NOT_SERIE,N.NOT_DH,N.NOT_PROTOCOLO_NFE,N.NOT_PROTOCOLO_NFE_DH,"
                  "N.NOT_VTOTAL,N.NOT_FRETE,N.NOT_SEGURO,N.NOT_DESPESA,N.NOT_DESCONTO,N.NOT_CONTINGENCIA,"
                  "N.NOT_IC,N.NOT_PEDIDO,D.DEST_CNPJ_CPF,D.DEST_XNOME,D.DEST_XLGR,D.DEST_NRO,D.DEST_XCPL,"
                  "D.DEST_XBAIRRO,D.DEST_XMUN,D.DEST_UF from NOTAS N left join NOTAS_DEST D on "
                  "D.NOT_ID=N.NOT_ID where N.NOT_ID=") +
              NumeroSQL(not_id));
    if (q.Eof()) return false;
    n.numero = static_cast<qint64>(q.FieldByName(QStringLiteral("NOT_NUM")).AsFloat());
    n.serie = Coluna(q, "NOT_SERIE").trimmed();
    n.dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
    n.protocolo = Coluna(q, "NOT_PROTOCOLO_NFE").trimmed();
    n.dhProtocolo = q.FieldByName(QStringLiteral("NOT_PROTOCOLO_NFE_DH")).AsDateTime();
    n.total = Valor(q, "NOT_VTOTAL");
    n.acrescimo =
        Valor(q, "NOT_FRETE") + Valor(q, "NOT_SEGURO") + Valor(q, "NOT_DESPESA") - Valor(q, "NOT_DESCONTO");
    n.contingencia = Coluna(q, "NOT_CONTINGENCIA").trimmed();
    n.ic = Coluna(q, "NOT_IC");
    n.pedido = q.FieldByName(QStringLiteral("NOT_PEDIDO")).AsInteger();
    n.documento = NormalizaCPFCNPJ(Coluna(q, "DEST_CNPJ_CPF"));
    n.nome = Coluna(q, "DEST_XNOME");
    n.lgr = Coluna(q, "DEST_XLGR").trimmed();
    n.nro = Coluna(q, "DEST_NRO").trimmed();
    n.cpl = Coluna(q, "DEST_XCPL").trimmed();
    n.bairro = Coluna(q, "DEST_XBAIRRO").trimmed();
    n.mun = Coluna(q, "DEST_XMUN").trimmed();
    n.uf = Coluna(q, "DEST_UF").trimmed();
    QStringList xml;
    Bdfb->CarregarTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                        QString::number(not_id), xml);
    n.xml = xml.join(QStringLiteral("\r\n"));
    return true;
}

void Consumidor(const NotaNFCe& n, Receita& r) {
    r.Fonte(Times);
    if (n.documento.isEmpty()) {
        r.Centro(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"));
        return;
    }
    r.Centro(QStringLiteral("CONSUMIDOR: ") +
             (n.documento.size() == 11 ? QStringLiteral("CPF: ") : QStringLiteral("CNPJ: ")) +
             FormataCPFCNPJ(n.documento));
    r.Linhas(Quebra(Limpo(n.nome), 40), u'C');
    if (n.lgr.isEmpty()) return;
    QString endereco = n.lgr + QStringLiteral(", ");
    for (const QString* parte : {&n.nro, &n.cpl, &n.bairro})
        if (!parte->isEmpty()) endereco += *parte + QStringLiteral(", ");
    endereco += n.mun + QStringLiteral(", ") + n.uf;
    r.Linhas(Quebra(Limpo(endereco), 40), u'C');
}

} // namespace

QString NomeFormaPagamentoNFCe(int codigo) {
    switch (codigo) {
    case 1:
        return QStringLiteral("Dinheiro");
    case 2:
        return QStringLiteral("Cheque");
    case 3:
        return QStringLiteral("Cartão de Crédito");
    case 4:
        return QStringLiteral("Cartão de Débito");
    case 5:
        return QStringLiteral("Crédito Loja");
    case 10:
        return QStringLiteral("Vale Alimentação");
    case 11:
        return QStringLiteral("Vale Refeição");
    case 12:
        return QStringLiteral("Vale Presente");
    case 13:
        return QStringLiteral("Vale Combustível");
    case 15:
        return QStringLiteral("Boleto Bancário");
    case 16:
        return QStringLiteral("Depósito Bancário");
    case 17:
    case 20:
    case 23:
        return QStringLiteral("PIX");
    case 18:
    case 24:
        return QStringLiteral("Transferência Bancária");
    case 21:
        return QStringLiteral("Crédito em Loja");
    default:
        return QStringLiteral("Outros");
    }
}

QStringList DadosNFCe::Linhas() const {
    QStringList linhas;
    QString atual;
    bool continua = false;
    for (const PassoNFCe& p : passos) {
        if (p.tipo != PassoNFCe::Texto) continue;
        atual = continua ? atual + QStringLiteral(" | ") + p.texto : p.texto;
        continua = p.mesmaLinha;
        if (!continua) linhas << atual;
    }
    if (continua) linhas << atual;
    return linhas;
}

DadosNFCe DadosLinhasNFCe(const QStringList& linhas, double margem) {
    DadosNFCe d;
    d.margem = margem;
    d.titulo = QStringLiteral("Comprovante");
    Receita r(d.passos);
    r.Fonte(Times, 8);
    r.Linhas(linhas, u'E');
    return d;
}

bool MontaDadosNFCe(int not_id, bool geraArquivo, DadosNFCe& d) {
    d = DadosNFCe{};
    Cabecalho c;
    if (!LeCabecalho(c)) return false;
    NotaNFCe n;
    if (!LeNota(not_id, n)) return false;
    try {
        int dv = 0;
        d.chave = TModNotaClass::Chave_Acesso_NFE(not_id, dv, true);
    } catch (const ErroConversao& e) {
        MostraMensagem(e.Mensagem());
        return false;
    }
    d.margem = MargemNFCeConfigurada();
    if (geraArquivo && d.margem < 0.5) d.margem = 0.5;
    d.titulo = QStringLiteral("NFC-e ") + QString::number(n.numero);

    Receita r(d.passos);
    r.Fonte(LucidaSans, 12);
    r.Centro(c.fantasia);
    r.Tamanho(8);
    r.Centro(c.abreviado);
    r.Centro(QStringLiteral("CNPJ: ") + FormataCPFCNPJ(CNPJEmpresa) + QStringLiteral("  IE: ") + c.ie);
    r.Centro(c.cab1);
    r.Centro(c.cab2);
    r.Regra();
    r.Centro(QStringLiteral("DANFE NFC-e - DOCUMENTO AUXILIAR DA"));
    r.Centro(QStringLiteral("NOTA FISCAL DE CONSUMIDOR ELETRÔNICA"));
    r.Regra();

    r.Fonte(Typewriter);
    r.Texto(QStringLiteral("Item Código       Descrição"), u'E');
    r.Texto(QStringLiteral("Qtde Unid      Vlr Unit     Vlr Item"), u'D');
    r.Regra();
    int quantidade = 0;
    const Moeda soma = Itens(not_id, r, quantidade);
    r.Espaco(-0.1);
    r.Regra();
    r.Par(QStringLiteral("Qtde. Total de Itens"), QString::number(quantidade));
    r.Par(QStringLiteral("Valor Total R$"), FormataMoedaMilhar(soma));
    if (n.acrescimo > Moeda())
        r.Par(QStringLiteral("Acréscimo R$        "), FormataMoedaMilhar(n.acrescimo));
    else if (n.acrescimo < Moeda())
        r.Par(QStringLiteral("Desconto R$         "), FormataMoedaMilhar(Moeda() - n.acrescimo));
    r.Tamanho(10);
    r.Par(QStringLiteral("Valor a Pagar R$"), FormataMoedaMilhar(n.total));
    r.Tamanho(8);
    r.Par(QStringLiteral("FORMA PAGAMENTO"), QStringLiteral("Valor Pago"));
    QStringList comprovantes;
    Pagamentos(not_id, n.total, r, comprovantes, d.comprovanteSeparado);
    r.Regra();

    r.Fonte(LucidaSans);
    if (n.contingencia == QStringLiteral("S")) {
        r.Centro(QStringLiteral("EMITIDA EM CONTINGÊNCIA"));
        r.Regra();
    }
    const int ambiente = AmbienteNFe();
    if (ambiente == 2) {
        r.Centro(QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO"));
        r.Centro(QStringLiteral("SEM VALOR FISCAL"));
        r.Regra();
    }
    r.Centro(QStringLiteral("Número ") + QString::number(n.numero).rightJustified(9, u'0') +
             QStringLiteral("   Série ") + PreencheEsquerda(u'0', n.serie, 3));
    r.Centro(QStringLiteral("Emissão ") + FormataDataHora(n.dh));
    r.Regra();
    r.Centro(QStringLiteral("Consulte pela Chave de Acesso em:"));
    r.Fonte(Times);
    r.Centro(UrlConsultaChaveNFCe(UFEmpresa, QString::number(ambiente)));
    r.Centro(QStringLiteral("CHAVE DE ACESSO"));
    // In two lines of groups: in one, the narrow roll would cut its last digits.
    r.Centro(d.chave.left(29).trimmed());
    r.Centro(d.chave.mid(29).trimmed());
    r.Regra();

    if (!n.protocolo.isEmpty()) {
        r.Fonte(LucidaSans);
        r.Centro(QStringLiteral("Protocolo de Autorização:"));
        r.Centro(n.protocolo + u' ' + FormataDataHora(n.dhProtocolo));
        r.Regra();
    }
    Consumidor(n, r);
    r.Regra();

    const ElementoXML documento = LeDocumentoXML(n.xml);
    d.qrCode = ValorXMLGrupo(&documento, u"infNFeSupl", u"qrCode");
    r.Imagem();
    r.Regra();

    QStringList mensagens;
    MensagensNota(not_id, mensagens);
    r.Linhas(Quebra(Limpo(mensagens.join(u' ') + u' ' + n.ic), 45), u'E');
    // each shared text once, however many items carry it
    QStringList textosItens;
    TextosItens(not_id, textosItens);
    textosItens.removeDuplicates();
    for (const QString& texto : textosItens)
        r.Linhas(Quebra(Limpo(texto), 43), u'E');

    if (!comprovantes.isEmpty()) {
        r.Regra();
        r.Espaco(0.4);
        r.Linhas(comprovantes, u'E');
    } else if (n.pedido > 0) {
        r.Texto(QStringLiteral("Pedido: ") + QString::number(n.pedido), u'E');
    }
    PaginaNFCe(d);
    return true;
}

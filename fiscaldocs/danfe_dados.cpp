// What the DANFE shows: the note, its recipient copy, the issuer, the transport, the totals, the
// instalments, the body lines of the items with their sub-lines, and the complementary information.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/preco_unitario.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/danfe.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/pagamento_nota.h"
#include "fiscaldocs/textos_nota.h"
#include "fiscaldocs/xml_importacao.h"
#include "fiscaldocs/xml_nota.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/cfop.h"
#include "taxrules/tributacao_estados.h"

#include <algorithm>

namespace {

constexpr int LinhasPrimeiraPagina = 30;
constexpr int LinhasMaximas = 900;

QString Limpo(const QString& texto) {
    return RemoveCaracteresEspeciais(texto).trimmed();
}

// A printed value is never cut: one that fills its column or more widens the line, a space before it so
// that it never runs into the column on its left.
QString Direita(const QString& texto, int largura) {
    if (texto.size() >= largura) return u' ' + texto;
    return AlinhaDireita(texto, largura);
}

// A weight typed as text: a number with a comma or point, 1 when it can't be read.
QString Peso(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return {};
    Moeda peso;
    if (!Moeda::DeTexto(t, peso)) peso = Moeda(1);
    return FormataValorVirgula(peso);
}

QString Coluna(const TNQuery& q, const char* coluna) {
    return TextoAparado(q, QLatin1String(coluna));
}

Moeda Valor(const TNQuery& q, const char* coluna) {
    return q.FieldByName(QLatin1String(coluna)).AsMoeda();
}

// The note's instalments, as the note screen plans them (installed by the program).
void ParcelasNota(int not_id, QStringList& datas, QStringList& valores) {
    ParcelasNotaXML regra = InstalaParcelasNotaXML({});
    InstalaParcelasNotaXML(regra);
    if (regra) regra(not_id, datas, valores);
}

struct SomaPartilha {
    Moeda fundo, destino, origem;
};

// The ICMS of the destination state of one item, as two body lines.
void LinhasPartilha(const NotaXML& n, const TNQuery& item, Moeda base, Moeda aliqIcms, QStringList& linhas,
                    SomaPartilha& soma) {
    const PartilhaIcmsItem p = CalculaPartilhaIcmsItem(
        n, item.FieldByName(QStringLiteral("ITN_ID")).AsInteger(), Coluna(item, "MAT_PPB") == u"S",
        FundoDoCadastro(Coluna(item, "MAT_FUNDO_POBREZA")), Coluna(item, "MAT_NCM"), base, aliqIcms);
    soma.fundo += p.fundo;
    soma.destino += p.destino;
    soma.origem += p.origem;

    QString primeira = QStringLiteral("  Grupo ICMS UF Destino: Base ICMS: ") + FormataValorVirgula(base) +
                       QStringLiteral(";    F. C. Pobreza: ") + FormataMoedaCurta(p.pFundo) +
                       QStringLiteral("%;    ");
    if (p.pFundo > Moeda())
        primeira +=
            QStringLiteral("Val F. C. Pobreza: ") + FormataValorVirgula(p.fundo) + QStringLiteral(";    ");
    primeira += QStringLiteral("Al. ICMS Interestadual: ") + FormataMoedaCurta(p.interestadual) + u'%';
    QString segunda = QString(25, u' ') + QStringLiteral("Participação UF Destino: ") +
                      FormataMoedaCurta(Moeda(p.parte)) + QStringLiteral("%;    Al. ICMS UF Destino: ") +
                      FormataMoedaCurta(p.interna) + QStringLiteral("%;    Val ICMS UF Destino: ") +
                      FormataValorVirgula(p.destino) + QStringLiteral(";    ");
    if (p.parte < 100) segunda += QStringLiteral("Val ICMS UF Remetente: ") + FormataValorVirgula(p.origem);
    linhas << primeira << segunda;
}

// The item's lines as AdicionaTextoColuna made them, from body index `primeira` on, with each value apart
// for the drawing: the code on the first line, the description's share on each, the figures on the last.
void CelulasItem(const QString& matId, const QStringList& figuras, qsizetype larguraCodigo,
                 int larguraDescricao, int primeira, DadosDanfe& d) {
    const auto ultima = static_cast<int>(d.corpo.size()) - 1;
    for (int i = primeira; i <= ultima; ++i) {
        LinhaItemDanfe linha;
        linha.codigoLongo = larguraCodigo > 14;
        linha.valores << (i == primeira ? matId.trimmed() : QString())
                      << d.corpo[i].mid(larguraCodigo, larguraDescricao).trimmed();
        if (i == ultima) linha.valores << figuras;
        d.itens.insert(i, linha);
    }
}

// The item lines and sub-lines, in ITN_ID order. An import's lines show their customs value, as the XML's
// vProd: the duty they hold goes apart, and is given back.
Moeda CorpoItens(const NotaXML& n, DadosDanfe& d, SomaPartilha& soma) {
    QStringList& corpo = d.corpo;
    const bool partilha = n.PartilhaIcms();
    const bool importacao = n.Exterior() && n.Entrada();
    const DeclaracaoNota declaracao = importacao ? LeDeclaracaoNota(n.notId) : DeclaracaoNota();
    Moeda impostoImportacao;
    TNQuery q(
        QStringLiteral(
            "select I.ITN_ID,I.MAT_ID,I.MAT_DESCRICAO,I.ITN_QUANT,I.ITN_PRVEN,I.ITN_BC_ICMS,I.ITN_VICMS,"
            "I.ITN_VIPI,I.ITN_ICMS,I.MAT_IPI,I.CST_ID,I.ITN_CFOP,I.ITN_COMP,I.LOP_ID,I.TXT_ID,M.MAT_NCM,"
            "M.MAT_UNID,M.MAT_PPB,M.MAT_FUNDO_POBREZA,T.TXT_TEXTO,(select count(*) from ITEMNS_ETIQUETA E "
            "where E.ITN_ID=I.ITN_ID) as "
            "ETIQUETAS from ITEMNS I join MATERIAIS M on M.MAT_ID=I.MAT_ID left join TEXTO T on "
            "T.TXT_ID=I.TXT_ID where I.NOT_ID=") +
        NumeroSQL(n.notId) + QStringLiteral(" order by I.ITN_ID"));
    const QString separador = QStringLiteral("- ").repeated(80) + u'-';
    for (; !q.Eof(); q.Next()) {
        const int itnId = q.FieldByName(QStringLiteral("ITN_ID")).AsInteger();
        const QString matId = Coluna(q, "MAT_ID");
        const QString ncm = Coluna(q, "MAT_NCM");
        const Moeda quant = Valor(q, "ITN_QUANT");
        double preco = q.FieldByName(QStringLiteral("ITN_PRVEN")).AsFloat();
        Moeda valor = ValorDoItem(quant, preco);
        if (importacao) {
            const ImpostoImportacao ii = ImpostoDaLinha(
                declaracao, itnId, q.FieldByName(QStringLiteral("ITN_CFOP")).AsInteger(), valor);
            if (ii.ii > Moeda() && quant > Moeda()) {
                valor = ii.valorAduaneiro;
                preco = valor.ParaDouble() / quant.ParaDouble();
                impostoImportacao += ii.ii;
            }
        }
        const Moeda base = Valor(q, "ITN_BC_ICMS");
        const Moeda vIcms = Valor(q, "ITN_VICMS");
        const Moeda aliqIcms = Valor(q, "ITN_ICMS");

        const QStringList figuras{SoNumeros(ncm),
                                  Coluna(q, "CST_ID").trimmed(),
                                  Coluna(q, "ITN_CFOP"),
                                  Coluna(q, "MAT_UNID").toUpper(),
                                  FormataMoedaCurta(quant),
                                  TextoPrecoUnitario(preco, 4).replace(u'.', u','),
                                  FormataValorVirgula(valor),
                                  FormataValorVirgula(base),
                                  FormataValorVirgula(vIcms),
                                  FormataValorVirgula(Valor(q, "ITN_VIPI")),
                                  FormataMoedaCurta(aliqIcms),
                                  FormataMoedaCurta(Valor(q, "MAT_IPI"))};
        const QString colunas = u' ' + figuras[0] + u' ' + figuras[1] + u' ' + figuras[2] + u' ' +
                                figuras[3].leftJustified(2, u' ') + Direita(figuras[4], 7) +
                                Direita(figuras[5], 13) + Direita(figuras[6], 11) + Direita(figuras[7], 11) +
                                Direita(figuras[8], 10) + Direita(figuras[9], 9) + u' ' +
                                figuras[10].leftJustified(4, u' ') + Direita(figuras[11], 5);
        const bool codigoCurto = matId.size() < 14;
        const QString codigo =
            codigoCurto ? matId.leftJustified(13, u' ') + u' ' : matId.leftJustified(20, u' ') + u' ';
        const int larguraDescricao = codigoCurto ? 45 : 38;
        const auto primeira = static_cast<int>(corpo.size());
        AdicionaTextoColuna(codigo, Limpo(Coluna(q, "MAT_DESCRICAO")), colunas, larguraDescricao, corpo);
        CelulasItem(matId, figuras, codigo.size(), larguraDescricao, primeira, d);

        QStringList sublinhas;
        const bool etiquetas = q.FieldByName(QStringLiteral("ETIQUETAS")).AsInteger() > 0;
        if (!Coluna(q, "ITN_COMP").trimmed().isEmpty()) {
            QStringList composicao;
            TextoComposicaoLote(q.FieldByName(QStringLiteral("LOP_ID")).AsInteger(), composicao);
            sublinhas << composicao;
            if (!etiquetas && !composicao.join(QString()).trimmed().isEmpty())
                TextoNumerosSerieItem(itnId, sublinhas);
        }
        if (etiquetas) TextoEtiquetasItem(itnId, sublinhas);
        if (q.FieldByName(QStringLiteral("TXT_ID")).AsInteger() != 0)
            sublinhas << QStringLiteral("  ") + Coluna(q, "TXT_TEXTO");
        if (partilha && vIcms > Moeda()) LinhasPartilha(n, q, base, aliqIcms, sublinhas, soma);
        if (!sublinhas.isEmpty()) corpo << sublinhas << separador;
    }
    return impostoImportacao;
}

QString RotuloPedido(int rotina) {
    switch (rotina) {
    case 1:
        return QStringLiteral("Pedido");
    case 2:
        return QStringLiteral("Requisição");
    case 4:
        return QStringLiteral("Transferência RMA");
    case 8:
        return QStringLiteral("Documento de Remessa");
    case 11:
        return QStringLiteral("Baixa de sucata");
    case 12:
        return QStringLiteral("Empréstimo");
    case 16:
        return QStringLiteral("Devolução");
    default:
        return QStringLiteral("Pedido / Requisição");
    }
}

struct ExtrasNota {
    QDateTime cancelamento;
    QString protocolo;
    QDateTime dataProtocolo;
    int pedido = 0;
    int rotina = 0;
};

ExtrasNota LeExtras(int not_id) {
    ExtrasNota e;
    TNQuery q(QStringLiteral("select NOT_DH_C,NOT_PROTOCOLO_NFE,NOT_PROTOCOLO_NFE_DH,NOT_PEDIDO,NOT_ROTINA "
                             "from NOTAS where NOT_ID=") +
              NumeroSQL(not_id));
    if (q.Eof()) return e;
    if (!q.FieldByName(QStringLiteral("NOT_DH_C")).IsNull())
        e.cancelamento = q.FieldByName(QStringLiteral("NOT_DH_C")).AsDateTime();
    e.protocolo = Coluna(q, "NOT_PROTOCOLO_NFE").trimmed();
    e.dataProtocolo = q.FieldByName(QStringLiteral("NOT_PROTOCOLO_NFE_DH")).AsDateTime();
    e.pedido = q.FieldByName(QStringLiteral("NOT_PEDIDO")).AsInteger();
    e.rotina = q.FieldByName(QStringLiteral("NOT_ROTINA")).AsInteger();
    return e;
}

void LinhasAdicionais(const NotaXML& n, const ExtrasNota& e, const SomaPartilha& soma, QStringList& linhas) {
    MensagensNota(n.notId, linhas);
    TextoIPIDevolvido(n.notId, linhas);
    TextoICMSSuspenso(n.cfop, linhas, n.vIcms, n.dh.date());
    TextoReducaoICMS(n.notId, linhas, n.dh);
    TextoDI(n.notId, linhas);
    if (e.pedido > 0) linhas << RotuloPedido(e.rotina) + QStringLiteral(": ") + QString::number(e.pedido);
    TextoTotaisCFOP(n.notId, linhas);
    if (n.PartilhaIcms())
        linhas << QStringLiteral("Totais Grupo ICMS UF destino: Val F. C. Pobreza UF Destino: ") +
                      FormataValorVirgula(soma.fundo) + QStringLiteral(";    Val ICMS UF Destino: ") +
                      FormataValorVirgula(soma.destino) + QStringLiteral(";    Val ICMS UF Remetente: ") +
                      FormataValorVirgula(soma.origem);
}

void ParametrosEmitente(QMap<QString, QString>& p) {
    TNQuery q(QStringLiteral("select PRO_NOME,PRO_LOGRADOURO,PRO_NUMERO,PRO_COMPLEMENTO,PRO_BAIRRO,"
                             "PRO_MUNICIPIO,PRO_UF,PRO_CEP,PRO_TEL,PRO_IE from CONFIG"));
    if (q.Eof()) return;
    p[QStringLiteral("Nome")] = Coluna(q, "PRO_NOME").trimmed();
    p[QStringLiteral("End")] =
        Coluna(q, "PRO_LOGRADOURO") + u' ' + Coluna(q, "PRO_NUMERO") + u' ' + Coluna(q, "PRO_COMPLEMENTO");
    p[QStringLiteral("Bairro")] = Coluna(q, "PRO_BAIRRO");
    p[QStringLiteral("Mun")] = Coluna(q, "PRO_MUNICIPIO");
    p[QStringLiteral("UF")] = Coluna(q, "PRO_UF");
    p[QStringLiteral("CEP")] = Coluna(q, "PRO_CEP");
    p[QStringLiteral("Telefone")] = Coluna(q, "PRO_TEL");
    p[QStringLiteral("IE_IDE")] = Coluna(q, "PRO_IE");
}

void ParametrosNota(const NotaXML& n, QMap<QString, QString>& p) {
    p[QStringLiteral("IEST_IDE")] = n.iest;
    p[QStringLiteral("CNPJ_IDE")] = CNPJEmpresa;
    p[QStringLiteral("tpNF")] = n.Entrada() ? QStringLiteral("0") : QStringLiteral("1");
    p[QStringLiteral("nNF")] = QString::number(n.numero);
    p[QStringLiteral("Serie")] = n.serie.trimmed();
    p[QStringLiteral("natOp")] = Limpo(Bdfb->SelectUmValor(
        QStringLiteral("select NAT_OP_TEXTO from NOTAS_NAT_OPER where NAT_OP_ID=") + NumeroSQL(n.natOpId)));
    p[QStringLiteral("xNome_Emit")] = Limpo(n.destNome);
    p[QStringLiteral("CNPJ_Emit")] = n.destCnpjCpf;
    p[QStringLiteral("xLgr_Emit")] = Limpo(n.destLgr + QStringLiteral(", N ") + n.destNro + u' ' + n.destCpl);
    p[QStringLiteral("xBairro")] = Limpo(n.destBairro);
    p[QStringLiteral("xCEP")] = n.destCep;
    p[QStringLiteral("xMun_Emit")] = n.destMun;
    p[QStringLiteral("fone_Emit")] = n.destFone;
    p[QStringLiteral("IE_Emit")] = n.destIe;
    p[QStringLiteral("UF_Emit")] = n.uf;
    p[QStringLiteral("dEmi")] = FormataData(n.dh.date());

    p[QStringLiteral("xNome_Transporta")] = Limpo(n.nomeT);
    // The code the XML carries, so the printed form never contradicts the document it stands for.
    p[QStringLiteral("modFrete")] = n.ModFrete();
    p[QStringLiteral("placa_VeicTransp")] = SoLetrasNumeros(n.pvT).toUpper().left(8);
    p[QStringLiteral("UF_Veic_Transporta")] = n.uf1T;
    p[QStringLiteral("CNPJ_Transporta")] = n.cpfCnpjT;
    p[QStringLiteral("UF_Transporta")] = n.uf2T;
    p[QStringLiteral("IE_Transporta")] = n.ieT;
    p[QStringLiteral("xEnder_Transporta")] = Limpo(n.enderecoT);
    p[QStringLiteral("xMun_Transporta")] = Limpo(n.municT);
    p[QStringLiteral("qVol_Transporta")] = n.quantT;
    p[QStringLiteral("esp_Transporta")] = n.espT;
    p[QStringLiteral("marca_Transporta")] = n.marcT;
    p[QStringLiteral("num_Transporta")] = n.numT;
    p[QStringLiteral("pesoB")] = Peso(n.pbT);
    p[QStringLiteral("pesoL")] = Peso(n.plT);

    p[QStringLiteral("vBC_Icmstot")] = FormataValorVirgula(n.bcIcms);
    p[QStringLiteral("vICMS_Icmstot")] = FormataValorVirgula(n.vIcms);
    p[QStringLiteral("vBCST_Icmstot")] = FormataValorVirgula(n.bcIcmsS);
    p[QStringLiteral("vST_Icmstot")] = FormataValorVirgula(n.vIcmsS);
    p[QStringLiteral("vFrete_Icmstot")] = FormataValorVirgula(n.frete);
    p[QStringLiteral("vSeg_Icmstot")] = FormataValorVirgula(n.seguro);
    p[QStringLiteral("vDesc_ICMSTot")] = FormataValorVirgula(n.desconto);
    p[QStringLiteral("vOutro_Icmstot")] = FormataValorVirgula(n.despesa);
    p[QStringLiteral("vIPI")] = FormataValorVirgula(n.vIpi);
    p[QStringLiteral("vNF_Icmstot")] = FormataValorVirgula(n.vTotal);
}

} // namespace

namespace {

// `texto` in lines of up to 90 characters, each broken after its last word that fits.
QStringList LinhasDe90(const QString& texto) {
    constexpr qsizetype Largura = 90;
    QStringList linhas;
    for (qsizetype i = 0; i < texto.size();) {
        qsizetype fim = std::min(i + Largura, texto.size());
        if (fim < texto.size() && texto.at(fim) != u' ') {
            const qsizetype espaco = texto.lastIndexOf(u' ', fim - 1);
            if (espaco > i) fim = espaco + 1;
        }
        const QString linha = texto.mid(i, fim - i).trimmed();
        if (!linha.isEmpty()) linhas << linha;
        i = fim;
    }
    return linhas;
}

} // namespace

void InformacoesComplementaresDanfe(const QString& texto, DadosDanfe& d) {
    QMap<QString, QString>& p = d.parametros;
    int antiga = 1;
    while (p.remove(QStringLiteral("IC%1").arg(antiga)) > 0)
        ++antiga;
    // The note's own text, then its additional lines, each from a line of its own: the XML's infCpl.
    QStringList ic = LinhasDe90(Limpo(texto));
    for (const QString& adicional : d.adicionais)
        ic << LinhasDe90(adicional.trimmed());
    int linhas = 0;
    for (const QString& linha : ic)
        p[QStringLiteral("IC%1").arg(++linhas)] = linha;
    d.paginas = d.paginasCorpo + PaginasInformacoesDanfe(linhas);
    for (int k = 1; k <= 12; ++k)
        p[QStringLiteral("Folha%1").arg(k)] = QStringLiteral("Folha %1/%2").arg(k).arg(d.paginas);
}

QStringList DadosDanfe::InformacoesComplementares() const {
    QStringList linhas;
    for (int k = 1; parametros.contains(QStringLiteral("IC%1").arg(k)); ++k)
        linhas << parametros.value(QStringLiteral("IC%1").arg(k));
    return linhas;
}

int PaginasDanfe(int linhas) {
    if (linhas <= LinhasPrimeiraPagina) return 1;
    if (linhas <= 100) return 2;
    return 3 + (linhas - 101) / 80;
}

void LinhasPaginaDanfe(int pagina, int& primeira, int& quantidade) {
    if (pagina <= 1) {
        primeira = 0;
        quantidade = LinhasPrimeiraPagina;
    } else if (pagina == 2) {
        primeira = LinhasPrimeiraPagina;
        quantidade = 70;
    } else {
        primeira = 100 + (pagina - 3) * 80;
        quantidade = 80;
    }
}

QStringList TextoFaturaDanfe(qint64 numero, const QStringList& datas, const QStringList& valores) {
    const qsizetype total = std::min(datas.size(), valores.size());
    if (total == 0) return {};
    const auto vencimento = [&](qsizetype i) {
        return QDate::fromString(datas[i].trimmed(), QStringLiteral("dd/MM/yyyy"));
    };
    // Four to a line, every one of them: the box takes as many lines as there are.
    QStringList linhas(std::max<qsizetype>(3, (total + 3) / 4));
    for (qsizetype i = 0; i < total; ++i) {
        Moeda valor;
        if (!Moeda::DeTexto(valores[i].trimmed(), valor)) valor = Moeda();
        linhas[i / 4] += (QString::number(numero) + u'/' + QString::number(i + 1)).leftJustified(12, u' ') +
                         QStringLiteral("=> ") + FormataDataCurta(vencimento(i)) + QStringLiteral(" =>") +
                         Direita(FormataMoedaMilhar(valor), 10) + u' ';
    }
    return linhas;
}

bool MontaDadosDanfe(int not_id, bool espelho, bool pedeDTSaida, DadosDanfe& d) {
    d = DadosDanfe{};
    d.espelho = espelho;
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from NOTAS where NOT_ID=") + NumeroSQL(not_id))
            .toInt() == 0)
        return false;
    NotaXML n;
    TModNotaClass::LeNotaXML(not_id, n);
    if (n.modelo == 65) return false;
    const ExtrasNota extras = LeExtras(not_id);

    QString chave;
    if (!espelho) {
        try {
            int dv = 0;
            chave = TModNotaClass::Chave_Acesso_NFE(not_id, dv, false);
        } catch (const ErroConversao& e) {
            MostraMensagem(e.Mensagem());
            return false;
        }
    }

    SomaPartilha soma;
    const Moeda impostoImportacao = CorpoItens(n, d, soma);
    // Printed in the complementary information's box, as the XML carries them: not among the products.
    LinhasAdicionais(n, extras, soma, d.adicionais);
    const int linhas = static_cast<int>(d.corpo.size());
    if (linhas > LinhasMaximas && !ModoDesenvolvedor) {
        MostraMensagem(
            QStringLiteral("Não é possível gerar um danfe com mais de 900 linhas de ítens.\rTotal de linhas "
                           "igual a ") +
            QString::number(linhas) + QStringLiteral(". Reduza a diferença."));
        return false;
    }
    d.paginasCorpo = PaginasDanfe(linhas);

    QMap<QString, QString>& p = d.parametros;
    p[QStringLiteral("Danfe")] = espelho ? QStringLiteral("ESPELHO") : QStringLiteral("DANFE");
    if (!espelho) {
        if (AmbienteNFe() == 2)
            p[QStringLiteral("SemValor")] = QStringLiteral("SEM VALOR FISCAL");
        else if (extras.cancelamento.isValid())
            p[QStringLiteral("SemValor")] = QStringLiteral("NOTA CANCELADA");
        p[QStringLiteral("Danfe1")] = QStringLiteral("Documento Auxiliar da ");
        p[QStringLiteral("Danfe2")] = QStringLiteral("Nota Fiscal Eletrônica");
        p[QStringLiteral("Barcode")] = chave;
        p[QStringLiteral("chave_acesso")] = chave;
        p[QStringLiteral("protocolo")] =
            extras.protocolo + QStringLiteral("     ") + FormataDataHora(extras.dataProtocolo);
    }
    ParametrosEmitente(p);
    ParametrosNota(n, p);
    p[QStringLiteral("vProd_Icmstot")] = FormataValorVirgula(n.vp - impostoImportacao);
    p[QStringLiteral("vII_Icmstot")] = FormataValorVirgula(impostoImportacao);
    if (pedeDTSaida) {
        MostraMensagem(QStringLiteral("A data de saída será impressa."));
        p[QStringLiteral("dSaida")] = FormataData(n.dh.date());
    }
    if (espelho || OperacaoFaturada(n.modelo, n.ct, n.cfop)) {
        QStringList datas, valores;
        ParcelasNota(not_id, datas, valores);
        const QStringList fatura = TextoFaturaDanfe(n.numero, datas, valores);
        for (qsizetype k = 0; k < fatura.size(); ++k)
            if (!fatura[k].isEmpty()) p[QStringLiteral("Fatura%1").arg(k + 1)] = fatura[k];
    }
    InformacoesComplementaresDanfe(n.ic, d);
    for (qsizetype k = 0; k < d.corpo.size(); ++k)
        p[QStringLiteral("Corpo%1").arg(k + 1)] = d.corpo[k];
    return true;
}

#include "taxbooks/efd_linhas.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/documento_xml.h"
#include "core/documentos.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "fiscaldocs/modalidade_frete.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/xml_nota.h"
#include "taxrules/aliquota_documento.h"
#include "taxrules/aliquotas_icms.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

QString SpedValor(Moeda valor) {
    return FormataMoedaCurta(Arredonda(valor));
}

QString SpedValor(double valor) {
    return FormataMoedaCurta(Arredonda(valor));
}

TextoCurto SpedValorCurto(Moeda valor) {
    return MoedaCurtaEmTexto(Arredonda(valor));
}

TextoCurto SpedValorCurto(double valor) {
    return MoedaCurtaEmTexto(Arredonda(valor));
}

QString SpedValor4(Moeda valor) {
    return FormataMoedaCurta(valor);
}

QString SpedValor4(double valor) {
    return FormataMoedaCurta(Arredonda4(valor));
}

QString SpedDecimais(double valor, int casas) {
    QString texto = QString::number(ArredondaCasas(casas, valor), 'f', casas);
    if (texto.contains(u'.')) {
        while (texto.endsWith(u'0'))
            texto.chop(1);
        if (texto.endsWith(u'.')) texto.chop(1);
    }
    if (texto == u"-0") texto = QStringLiteral("0");
    return texto.replace(u'.', u',');
}

QString SpedReal(double valor) {
    // Whole quantities and rates, most of them, without the shortest-digits search.
    if (valor == std::trunc(valor) && std::abs(valor) < 1e15) return QString::number(qint64(valor));
    QString texto = QString::number(valor, 'f', QLocale::FloatingPointShortest);
    if (texto == u"-0") texto = QStringLiteral("0");
    return texto.replace(u'.', u',');
}

QString TelefoneSped(const QString& telefone) {
    return SoNumeros(telefone).right(11);
}

QString SpedData(QDate data) {
    if (!data.isValid()) return {};
    int ano = 0, mes = 0, dia = 0;
    data.getDate(&ano, &mes, &dia);
    // Written digit by digit: two dates on each note line; the date's own formatting is many times slower.
    if (ano < 1000 || ano > 9999) return data.toString(QStringLiteral("ddMMyyyy"));
    const char16_t texto[8] = {char16_t(u'0' + dia / 10),      char16_t(u'0' + dia % 10),
                               char16_t(u'0' + mes / 10),      char16_t(u'0' + mes % 10),
                               char16_t(u'0' + ano / 1000),    char16_t(u'0' + ano / 100 % 10),
                               char16_t(u'0' + ano / 10 % 10), char16_t(u'0' + ano % 10)};
    return QString(reinterpret_cast<const QChar*>(texto), 8);
}

QString SpedMes(QDate data) {
    return data.isValid() ? data.toString(QStringLiteral("MMyyyy")) : QString();
}

namespace {

// "|registro|campo|...|", sized once; whatever a field's origin, nothing in it opens a field or a line: the
// monthly files are made of hundreds of thousands of these.
template <class Campos> QString MontaLinhaSped(QStringView registro, const Campos& campos) {
    qsizetype tamanho = registro.size() + 2 + qsizetype(std::size(campos));
    for (const auto& campo : campos)
        tamanho += campo.size();
    QString linha(tamanho, Qt::Uninitialized);
    QChar* p = linha.data();
    const auto copia = [&p](QStringView texto) {
        for (const QChar c : texto)
            *p++ = QuebraLinhaSped(c) ? u' ' : c;
        *p++ = u'|';
    };
    *p++ = u'|';
    copia(registro);
    for (const auto& campo : campos)
        copia(campo);
    return linha;
}

} // namespace

QString LinhaSped(const QString& registro, const QStringList& campos) {
    return MontaLinhaSped(registro, campos);
}

QString LinhaSped(const QString& registro, std::initializer_list<QStringView> campos) {
    return MontaLinhaSped(registro, campos);
}

QString RegistroDaLinha(const QString& linha) {
    return linha.mid(1, 4);
}

int PosicaoColecao(const QStringList& colecao, const QString& valor) {
    // A value held as given is the only one of its letters: the exact search, much cheaper, decides.
    if (const qsizetype exato = colecao.indexOf(valor); exato >= 0) return int(exato + 1);
    for (int i = 0; i < colecao.size(); ++i)
        if (colecao[i].compare(valor, Qt::CaseInsensitive) == 0) return i + 1;
    return 0;
}

int AdicionaColecao(QStringList& colecao, const QString& valor) {
    if (const int posicao = PosicaoColecao(colecao, valor)) return posicao;
    colecao << valor;
    return int(colecao.size());
}

int PosicaoColecao(const ColecaoSped& colecao, const QString& valor) {
    // A list shortened or changed through the plain list is indexed again.
    if (colecao.size() < colecao.indexados_) colecao.Esquece();
    // Most values come again as they came before: found without folding them.
    if (const int posicao = colecao.exatos_.value(valor);
        posicao > 0 && posicao <= colecao.size() && colecao.at(posicao - 1) == valor)
        return posicao;
    for (; colecao.indexados_ < colecao.size(); ++colecao.indexados_) {
        // The first of equal values keeps its place.
        int& posicao = colecao.posicoes_[colecao.at(colecao.indexados_).toCaseFolded()];
        if (posicao == 0) posicao = int(colecao.indexados_ + 1);
    }
    const int posicao = colecao.posicoes_.value(valor.toCaseFolded());
    if (posicao == 0) return 0;
    if (colecao.at(posicao - 1).compare(valor, Qt::CaseInsensitive) == 0) {
        colecao.exatos_.insert(valor, posicao);
        return posicao;
    }
    // A value rewritten in place: the list alone can tell.
    colecao.Esquece();
    return PosicaoColecao(static_cast<const QStringList&>(colecao), valor);
}

int AdicionaColecao(ColecaoSped& colecao, const QString& valor) {
    if (const int posicao = PosicaoColecao(colecao, valor)) return posicao;
    colecao << valor;
    return int(colecao.size());
}

void AvisosIcmsItem(int notId, const QString& matId, const QString& cst, double reducao, double vIcms,
                    double aliqIcms, QStringList& avisos) {
    // Written only for a warning: most items have none.
    const auto aviso = [&](const QString& fim) {
        avisos << QStringLiteral("Nota ID: ") + QString::number(notId) + QStringLiteral(", item \"") + matId +
                      QStringLiteral("\" com CST ICMS= ") + cst + fim;
    };
    const QStringView tributacao = QStringView(cst).mid(1, 1);
    const QStringView c2 = QStringView(cst).mid(1, 2);
    if (reducao == 0 && (tributacao == u"2" || tributacao == u"7"))
        aviso(QStringLiteral(" e Redução da BC do ICMS = 0,00"));
    const bool semIcms = c2 == u"30" || c2 == u"40" || c2 == u"41" || c2 == u"50" || c2 == u"60";
    if (semIcms && vIcms == 0 && aliqIcms > 0)
        aviso(QStringLiteral(" e Aliquota de ICMS > 0,00"));
    else if (semIcms && vIcms > 0)
        aviso(QStringLiteral(" e Valor do ICMS > 0,00"));
    if ((c2 == u"00" || c2 == u"10" || c2 == u"20" || c2 == u"70") && vIcms == 0)
        aviso(QStringLiteral(" e Valor do ICMS = 0,00"));
}

QString ChaveEletronicaSped(const TZorbQuery& q, int notId, QStringList& avisos) {
    // the key the authority knows the note by, when it was kept; rebuilt only for an older note
    const QString guardada = q.FieldByName(QLatin1String("NOT_CHAVE_NFE")).AsString().trimmed();
    // an issuer's alphanumeric CNPJ keeps its letters in the key
    if (ChaveAcessoBemFormada(guardada)) return guardada;
    DadosChaveNFe d;
    d.uf = UFEmpresa;
    d.cnpj = CNPJEmpresa;
    d.notId = notId;
    LeDadosChaveNFe(q, d);
    try {
        int dv = 0;
        return MontaChaveAcesso(d, dv, false);
    } catch (const ErroConversao&) {
        avisos << QStringLiteral("Nota ID: ") + QString::number(notId) +
                      QStringLiteral(" com chave de acesso que não pôde ser montada");
        return {};
    }
}

QString IndicadorFreteSped(const QString& fpcT, QDate data) {
    const QString modalidade = ModalidadeFrete(fpcT);
    if (data >= QDate(2012, 1, 1) || modalidade == u"9") return modalidade;
    return modalidade == u"0" ? QStringLiteral("1") : QStringLiteral("2");
}

QString ModeloContaEnergiaSped(const QString& modeloGuardado) {
    const QString modelo = modeloGuardado.trimmed();
    return modelo == u"66" || modelo == u"55" ? modelo : QStringLiteral("06");
}

bool EnergiaNoC500Icms(const QString& modeloGuardado) {
    return ModeloContaEnergiaSped(modeloGuardado) != u"55";
}

QString SerieSped(const QString& chave, const QString& serieGuardada, bool eletronicaPropria) {
    if (chave.size() == 44) return chave.mid(22, 3);
    if (eletronicaPropria && !serieGuardada.isEmpty()) return serieGuardada.rightJustified(3, u'0');
    return serieGuardada;
}

namespace {

constexpr int CfopsDevolucaoSt[] = {1410, 1411, 1414, 1415, 1660, 1661, 1662,
                                    2410, 2411, 2414, 2415, 2660, 2661, 2662};
constexpr int CfopsRessarcimentoSt[] = {1603, 2603};

template <std::size_t N> bool Contem(const int (&lista)[N], int cfop) {
    return std::find(std::begin(lista), std::end(lista), cfop) != std::end(lista);
}

template <std::size_t N> QString ListaSQL(const int (&lista)[N]) {
    QStringList textos;
    for (int cfop : lista)
        textos << QString::number(cfop);
    return textos.join(u',');
}

} // namespace

CreditoStEntrada CreditoStDoCfop(int cfop) {
    if (Contem(CfopsDevolucaoSt, cfop)) return CreditoStEntrada::Devolucao;
    if (Contem(CfopsRessarcimentoSt, cfop)) return CreditoStEntrada::Ressarcimento;
    return CreditoStEntrada::Outros;
}

bool StDaEntradaEscriturado(bool entradaDeTerceiro, int cfop) {
    return !entradaDeTerceiro || CreditoStDoCfop(cfop) != CreditoStEntrada::Outros;
}

QString StDaEntradaEscrituradoSQL(const QString& cfop) {
    return QStringLiteral("(coalesce(n.not_lan_emi,'')<>'L' or ") + cfop + QStringLiteral(" in(") +
           ListaSQL(CfopsDevolucaoSt) + u',' + ListaSQL(CfopsRessarcimentoSt) + QStringLiteral("))");
}

const ElementoXML& XmlGuardadoSped::Raiz() {
    if (!raiz_) {
        QStringList linhas;
        Bdfb->CarregarTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                            QString::number(notId_), linhas);
        raiz_ =
            linhas.join(QString()).trimmed().isEmpty() ? ElementoXML() : LeDocumentoXML(linhas.join(u'\n'));
    }
    return *raiz_;
}

namespace {

// The XML the caller read for the note, else its own.
template <typename Nota>
const ElementoXML& XmlDaNota(const Nota& nota, std::optional<XmlGuardadoSped>& proprio) {
    if (nota.xml) return nota.xml->Raiz();
    return proprio.emplace(nota.id).Raiz();
}

// The payment a supplier's NF-e states (pag, MOC 7.0 YA01): "90" alone nothing paid; an instalment to come
// (indPag 1, tPag 91, a duplicate due after the issue) on credit; else at sight. None without its XML.
std::optional<PagamentoNota> PagamentoDaNotaRecebida(const NotaPagamentoSped& nota) {
    std::optional<XmlGuardadoSped> proprio;
    const ElementoXML& raiz = XmlDaNota(nota, proprio);
    std::vector<const ElementoXML*> detPags, dups;
    TodosXML(raiz, u"detPag", detPags);
    if (detPags.empty()) return std::nullopt;
    TodosXML(raiz, u"dup", dups);
    const QString emissao = ValorXMLGrupo(&raiz, u"ide", u"dhEmi").left(10);
    if (std::any_of(dups.begin(), dups.end(),
                    [&](const ElementoXML* d) { return ValorXML(d, u"dVenc") > emissao; }))
        return PagamentoNota::Prazo;
    bool semPagamento = true;
    for (const ElementoXML* d : detPags) {
        const QString tPag = ValorXML(d, u"tPag");
        if (ValorXML(d, u"indPag") == u"1" || tPag == u"91") return PagamentoNota::Prazo;
        semPagamento = semPagamento && tPag == u"90";
    }
    return semPagamento ? PagamentoNota::SemPagamento : PagamentoNota::Vista;
}

PagamentoNota PagamentoDaNotaPropria(const NotaPagamentoSped& nota) {
    NotaXML n;
    n.notId = nota.id;
    n.es = nota.es;
    n.modelo = nota.modelo;
    n.ct = nota.ct;
    n.cfop = nota.cfop;
    n.finNFe = FinalidadeNFe(nota.cfop, nota.temItens);
    n.vTotal = Moeda::DeDouble(nota.total);
    n.vp = Moeda::DeDouble(nota.produtos);
    n.dh = QDateTime(nota.dia, QTime());
    return PagamentoDaNota(n, nota.meios);
}

} // namespace

QString IndicadorPagamentoSped(const NotaPagamentoSped& nota) {
    std::optional<PagamentoNota> pagamento;
    if (nota.propria)
        pagamento = PagamentoDaNotaPropria(nota);
    else if (nota.modelo == 55) // a received paper note keeps no XML to read
        pagamento = PagamentoDaNotaRecebida(nota);
    if (!pagamento) return QStringLiteral("1");
    switch (*pagamento) {
    case PagamentoNota::SemPagamento:
        return nota.contribuicoes || !IndPgtoOutrosEfdIcms(nota.dia) ? QStringLiteral("9")
                                                                     : QStringLiteral("2");
    case PagamentoNota::Prazo:
        return QStringLiteral("1");
    case PagamentoNota::Vista:
        break;
    }
    return QStringLiteral("0");
}

namespace {

bool NotaRecebidaComplementar(const NotaComplementarSped& nota) {
    std::optional<XmlGuardadoSped> proprio;
    const ElementoXML& raiz = XmlDaNota(nota, proprio);
    return ValorXMLGrupo(&raiz, u"ide", u"finNFe").trimmed() == u"2";
}

} // namespace

bool DocumentoComplementarSped(const NotaComplementarSped& nota) {
    if (nota.codMod != u"55") return false;
    if (nota.indEmit == u"0") return FinalidadeNFe(nota.cfop, nota.temItens) == 2;
    return nota.es == u"E" && NotaRecebidaComplementar(nota);
}

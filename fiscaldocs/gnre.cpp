#include "fiscaldocs/gnre.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/gravaarquivo.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/localiza_documento.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/xml_nota.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/consumidor_final.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

#include <unistd.h>

using namespace xmlnota;

namespace {

constexpr int GuiasPorArquivo = 50;

const QString RaizLote =
    QStringLiteral("<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\"><guias>");
const QString FimLote = QStringLiteral("</guias></TLote_GNRE>");

PartilhaNotaGnre& Partilha() {
    static PartilhaNotaGnre partilha;
    return partilha;
}

// Every batch file of an earlier run beyond the `novos` just written, whatever its number: one left beside
// the new batch could be uploaded and paid twice. Only names go (unlink never reaches through a link).
void ApagaLotesAnteriores(const QString& pasta, int novos) {
    const QDir dir(pasta);
    for (const QString& nome : dir.entryList({QStringLiteral("xmlgnre_*.xml")}, QDir::Files | QDir::System)) {
        const QString numero = nome.mid(8, nome.size() - 12);
        bool soDigitos = !numero.isEmpty();
        for (const QChar c : numero)
            if (c < u'0' || c > u'9') soDigitos = false;
        if (soDigitos && (numero.size() > 6 || numero.toInt() > novos))
            ::unlink(QFile::encodeName(dir.filePath(nome)).constData());
    }
}

// The batch files, all or none: each written whole to a temporary of its own, and only when every one was
// written are they put in place. False (the earlier batch left as it was, no temporary behind) with the
// failing file's name in `falhou` and its cause kept for CausaFalhaGravacao.
bool GravaLote(const QList<QStringList>& arquivos, QString& falhou) {
    struct Temporario {
        int fd = -1;
        QString nome;
    };
    QList<Temporario> feitos;
    const auto desfaz = [&feitos] {
        for (const Temporario& t : feitos) {
            if (t.fd >= 0) ::close(t.fd);
            ::unlink(QFile::encodeName(t.nome).constData());
        }
    };
    ZeraCausaFalhaGravacao();
    for (int i = 0; i < arquivos.size(); ++i) {
        falhou = plataforma::MapeiaCaminho(ArquivoLoteGnre(i + 1));
        Temporario t;
        t.fd = CriaTemporarioAoLado(falhou, t.nome);
        if (t.fd < 0) {
            desfaz();
            return false;
        }
        feitos << t;
        const QByteArray bytes = BytesListaArquivo(arquivos[i]);
        if (!EscreveTudo(t.fd, bytes.constData(), bytes.size())) {
            desfaz();
            return false;
        }
    }
    for (int i = 0; i < feitos.size(); ++i) {
        falhou = plataforma::MapeiaCaminho(ArquivoLoteGnre(i + 1));
        const int fd = std::exchange(feitos[i].fd, -1);
        if (!ColocaDescritorNoLugar(fd, feitos[i].nome, falhou)) {
            // The files already placed belong to a batch that is not whole.
            for (int j = 0; j < i; ++j)
                ::unlink(QFile::encodeName(plataforma::MapeiaCaminho(ArquivoLoteGnre(j + 1))).constData());
            feitos = feitos.mid(i + 1);
            desfaz();
            return false;
        }
    }
    return true;
}

// identificacao with CPF for an 11-character document, CNPJ otherwise.
void Identificacao(QStringList& stl, const QString& documento) {
    stl << QStringLiteral("<identificacao>") +
               Tag(documento.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), documento) +
               QStringLiteral("</identificacao>");
}

void Destinatario(QStringList& stl, const NotaGnre& nota) {
    stl << QStringLiteral("<contribuinteDestinatario>");
    Identificacao(stl, nota.destDocumento);
    TagNaoVazia(stl, QStringLiteral("razaoSocial"),
                SemMarcacao(RemoveAcentos(nota.destNome)).trimmed().left(60));
    TagNaoVazia(stl, QStringLiteral("municipio"), nota.destMunicipio.mid(2).trimmed());
    stl << QStringLiteral("</contribuinteDestinatario>");
}

void DocumentoOrigem(QStringList& stl, const QString& tipo, const QString& valor) {
    stl << QStringLiteral("<documentoOrigem tipo=\"") + tipo + QStringLiteral("\">") + valor +
               QStringLiteral("</documentoOrigem>");
}

void Valor(QStringList& stl, const QString& tipo, Moeda valor) {
    stl << QStringLiteral("<valor tipo=\"") + tipo + QStringLiteral("\">") + Dinheiro(valor) +
               QStringLiteral("</valor>");
}

QStringList Cabeca(const NotaGnre& nota, const EmitenteGnre& e) {
    QStringList stl;
    stl << QStringLiteral("<TDadosGNRE versao=\"2.00\">");
    Tag(stl, QStringLiteral("ufFavorecida"), nota.uf);
    Tag(stl, QStringLiteral("tipoGnre"), QStringLiteral("0"));
    stl << QStringLiteral("<contribuinteEmitente>");
    Identificacao(stl, e.cnpj);
    TagNaoVazia(stl, QStringLiteral("razaoSocial"), e.razaoSocial);
    TagNaoVazia(stl, QStringLiteral("endereco"), e.endereco);
    TagNaoVazia(stl, QStringLiteral("municipio"), e.municipio);
    TagNaoVazia(stl, QStringLiteral("uf"), e.uf);
    TagNaoVazia(stl, QStringLiteral("cep"), e.cep);
    stl << QStringLiteral("</contribuinteEmitente>");
    stl << QStringLiteral("<itensGNRE><item>");
    return stl;
}

// The one code a state offers for what it asks: none when it asks nothing, the refusal's words when it
// offers none or several (the program can't choose for the user).
std::optional<QString> UmCodigo(bool exige, const QStringList& oferecidos, const QString& oque,
                                QString& recusa) {
    if (!exige) return QString();
    if (oferecidos.size() == 1) return oferecidos.first();
    recusa = QStringLiteral("o estado pede ") + oque +
             (oferecidos.isEmpty()
                  ? QStringLiteral(" e não oferece nenhum")
                  : QStringLiteral(" e oferece vários (") + oferecidos.join(QStringLiteral(", ")) +
                        QStringLiteral("), que o programa não escolhe"));
    return std::nullopt;
}

// The note as the state takes its document of origin: the access key (24 of any DF-e, 22 of an NF-e),
// else its number (10).
bool OrigemDaNota(QStringList& stl, const NotaGnre& nota, const ConfiguracaoReceitaGnre& c, QString& recusa) {
    if (!c.exigeDocumentoOrigem) return true;
    for (const char* tipo : {"24", "22"})
        if (c.tiposDocumentoOrigem.contains(QLatin1String(tipo))) {
            DocumentoOrigem(stl, QLatin1String(tipo), nota.chave);
            return true;
        }
    if (c.tiposDocumentoOrigem.contains(QStringLiteral("10"))) {
        DocumentoOrigem(stl, QStringLiteral("10"), QString::number(nota.numero));
        return true;
    }
    recusa = QStringLiteral("o estado não aceita a NF-e como documento de origem (tipos ") +
             c.tiposDocumentoOrigem.join(QStringLiteral(", ")) + u')';
    return false;
}

// The amounts as the state asks them: the principal (11, the fund's 12), the total (21, 22), both, or none
// when the state works it out; the fund only where the state takes it in this guide.
bool Valores(QStringList& stl, const ConfiguracaoReceitaGnre& c, Moeda principal, Moeda fundo,
             QString& recusa) {
    const QString exigido = c.valorExigido.left(1);
    if (exigido == u"N") return true;
    const bool principalPedido = exigido == u"P" || exigido == u"A";
    const bool totalPedido = exigido == u"T" || exigido == u"A";
    if (!principalPedido && !totalPedido) {
        recusa = QStringLiteral("o estado pede os valores de um modo que o programa não conhece (") +
                 c.valorExigido + u')';
        return false;
    }
    if (principalPedido && principal > Moeda()) Valor(stl, QStringLiteral("11"), principal);
    if (principalPedido && fundo > Moeda()) Valor(stl, QStringLiteral("12"), fundo);
    if (totalPedido && principal > Moeda()) Valor(stl, QStringLiteral("21"), principal);
    if (totalPedido && fundo > Moeda()) Valor(stl, QStringLiteral("22"), fundo);
    return true;
}

// The extra fields the state requires that the note answers: its access key, its date.
bool CamposExtras(QStringList& stl, const NotaGnre& nota, const ConfiguracaoReceitaGnre& c, QString& recusa) {
    QStringList campos;
    for (const CampoAdicionalGnre& campo : c.camposAdicionais) {
        if (!campo.obrigatorio) continue;
        QString valor;
        if (campo.titulo.toUpper().contains(QStringLiteral("CHAVE")))
            valor = nota.chave;
        else if (campo.tipo == u"D")
            valor = nota.dh.toString(QStringLiteral("yyyy-MM-dd"));
        if (valor.isEmpty()) {
            recusa = QStringLiteral("o estado pede o campo extra ") + campo.codigo + QStringLiteral(" (") +
                     campo.titulo + QStringLiteral("), que a nota não responde");
            return false;
        }
        campos << QStringLiteral("<campoExtra>") + Tag(QStringLiteral("codigo"), campo.codigo) +
                      Tag(QStringLiteral("valor"), valor) + QStringLiteral("</campoExtra>");
    }
    if (!campos.isEmpty())
        stl << QStringLiteral("<camposExtras>") + campos.join(QString()) + QStringLiteral("</camposExtras>");
    return true;
}

// One guide of the note for the revenue, its fund inside when given, as the state's configuration asks
// it; nothing, with the words, when the configuration asks what the note can't answer.
std::optional<QStringList> Guia(const NotaGnre& nota, const EmitenteGnre& e, const ConfiguracaoReceitaGnre& c,
                                Moeda principal, Moeda fundo, QDate pagamento, QString& recusa) {
    QStringList stl = Cabeca(nota, e);
    Tag(stl, QStringLiteral("receita"), c.receita);
    const std::optional<QString> detalhe =
        UmCodigo(c.exigeDetalhamento, c.detalhamentos, QStringLiteral("o detalhamento da receita"), recusa);
    if (!detalhe) return std::nullopt;
    TagNaoVazia(stl, QStringLiteral("detalhamentoReceita"), *detalhe);
    if (!OrigemDaNota(stl, nota, c, recusa)) return std::nullopt;
    const std::optional<QString> produto =
        UmCodigo(c.exigeProduto, c.produtos, QStringLiteral("o produto"), recusa);
    if (!produto) return std::nullopt;
    TagNaoVazia(stl, QStringLiteral("produto"), *produto);
    if (c.exigeReferencia || c.exigePeriodo) {
        // the operation's month, as a month (periodo 0)
        if (c.exigePeriodo && !c.periodos.contains(QStringLiteral("0"))) {
            recusa = QStringLiteral("o estado pede um período de apuração que não é o mês (") +
                     c.periodos.join(QStringLiteral(", ")) + u')';
            return std::nullopt;
        }
        stl << QStringLiteral("<referencia>");
        if (c.exigePeriodo) Tag(stl, QStringLiteral("periodo"), QStringLiteral("0"));
        Tag(stl, QStringLiteral("mes"), nota.dh.toString(QStringLiteral("MM")));
        Tag(stl, QStringLiteral("ano"), nota.dh.toString(QStringLiteral("yyyy")));
        stl << QStringLiteral("</referencia>");
    }
    // due as the goods leave (Convênio ICMS 236/2021, cláusula sexta; Convênio ICMS 142/2018, cláusula
    // décima quarta, II)
    if (c.exigeVencimento)
        Tag(stl, QStringLiteral("dataVencimento"), nota.dh.toString(QStringLiteral("yyyy-MM-dd")));
    if (!Valores(stl, c, principal, fundo, recusa)) return std::nullopt;
    if (c.convenio == u'O') {
        recusa = QStringLiteral("o estado pede o número de um convênio, que o programa não tem");
        return std::nullopt;
    }
    if (c.exigeDestinatario) Destinatario(stl, nota);
    if (!CamposExtras(stl, nota, c, recusa)) return std::nullopt;
    stl << QStringLiteral("</item></itensGNRE>");
    Tag(stl, QStringLiteral("valorGNRE"), Dinheiro(principal + fundo));
    if (c.exigePagamento)
        Tag(stl, QStringLiteral("dataPagamento"), pagamento.toString(QStringLiteral("yyyy-MM-dd")));
    stl << QStringLiteral("</TDadosGNRE>");
    return stl;
}

// What the note's items withhold by substitution, split as its XML states it: vICMSST and the fund inside
// (vFCPST).
void SubstituicaoDaNota(NotaGnre& n) {
    for (TNQuery q(QStringLiteral(
                       "select i.itn_icms_st,i.itn_bc_st,i.itn_vicms_st,m.mat_fundo_pobreza,n.not_modelo,"
                       "i.cst_id,i.itn_bc_icms,i.itn_vicms from itemns i join notas n on "
                       "n.not_id=i.not_id left join materiais m on m.mat_id=i.mat_id where "
                       "i.itn_vicms_st>0 and i.not_id=") +
                   QString::number(n.notId));
         !q.Eof(); q.Next()) {
        const Moeda retido = Arredonda(q.Fields(2).AsMoeda());
        const FundoProduto doCadastro = FundoDoCadastro(q.Fields(3).AsString());
        const Moeda fundo = FundoPobrezaSubstituicao(
            n.uf, n.dh.date(), doCadastro, q.Fields(0).AsMoeda(), q.Fields(1).AsMoeda(), retido,
            FundoProprioItem(UFEmpresa, n.uf, q.Fields(4).AsInteger(), n.dh.date(), doCadastro,
                             q.Fields(5).AsString(), q.Fields(6).AsMoeda(), q.Fields(7).AsMoeda()));
        n.st += retido - fundo;
        n.fundoSt += fundo;
    }
}

NotaGnre LeNota(const TNQuery& q) {
    NotaGnre n;
    n.notId = q.FieldByName(QStringLiteral("NOT_ID")).AsInteger();
    n.numero = static_cast<qint64>(q.FieldByName(QStringLiteral("NOT_NUM")).AsFloat());
    n.dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
    n.uf = TextoAparado(q, QStringLiteral("NOT_UF"));
    n.chave = TextoAparado(q, QStringLiteral("NOT_CHAVE_NFE"));
    n.temPartilha = !q.FieldByName(QStringLiteral("NOT_VL_FPC_UF_DEST")).IsNull();
    n.fundo = q.FieldByName(QStringLiteral("NOT_VL_FPC_UF_DEST")).AsMoeda();
    n.icms = q.FieldByName(QStringLiteral("NOT_VL_ICMS_UF_DEST")).AsMoeda();
    n.destNome = TextoAparado(q, QStringLiteral("DEST_XNOME"));
    n.destDocumento = TextoAparado(q, QStringLiteral("DEST_CNPJ_CPF")).trimmed();
    const TCampo mun = q.FieldByName(QStringLiteral("DEST_CMUN"));
    if (!mun.IsNull() && mun.AsInteger() != 0) n.destMunicipio = QString::number(mun.AsInteger());
    if (q.FieldByName(QStringLiteral("SUBSTITUICAO")).AsInteger() == 1) SubstituicaoDaNota(n);
    return n;
}

QList<NotaGnre> Selecao(const QString& filtro) {
    // an exit withholding for another state where the company has stated no IE-ST of its own (NF-e IEST)
    const QString substituicao = QStringLiteral("(N.NOT_ES=\"S\" and N.NOT_V_ICMS_S>0 and N.NOT_UF<>") +
                                 TextoSQL(UFEmpresa) +
                                 QStringLiteral(" and trim(coalesce(N.NOT_IEST,\"\"))=\"\")");
    TNQuery q(
        QStringLiteral("select N.NOT_ID,N.NOT_NUM,N.NOT_DH,N.NOT_UF,N.NOT_CHAVE_NFE,C.NOT_VL_FPC_UF_DEST,"
                       "C.NOT_VL_ICMS_UF_DEST,D.DEST_XNOME,D.DEST_CNPJ_CPF,D.DEST_CMUN,iif(") +
        substituicao +
        QStringLiteral(",1,0) SUBSTITUICAO from NOTAS N left join NOTAS_C101 C on C.NOT_ID=N.NOT_ID "
                       "left join NOTAS_DEST D on D.NOT_ID=N.NOT_ID where (") +
        SemInscricaoEstadualSQL(QStringLiteral("N.CF_IE")) + QStringLiteral(" or ") + substituicao + u')' +
        // a document only: an own note denied, voided or never authorised owes no state anything
        QStringLiteral(" and N.NOT_UF<>\"EX\" and N.NOT_DH_C is null and ") +
        NotaConfirmadaSQL(QStringLiteral("N.")) + filtro + QStringLiteral(" order by N.NOT_DH,N.NOT_ID"));
    QList<NotaGnre> notas;
    for (; !q.Eof(); q.Next())
        notas << LeNota(q);
    return notas;
}

} // namespace

QString ArquivoLoteGnre(int n) {
    return PastaGnre + QStringLiteral("xmlgnre_") + QString::number(n) + QStringLiteral(".xml");
}

PartilhaNotaGnre InstalaPartilhaNotaGnre(PartilhaNotaGnre partilha) {
    PartilhaNotaGnre anterior = std::move(Partilha());
    Partilha() = std::move(partilha);
    return anterior;
}

EmitenteGnre LeEmitenteGnre() {
    EmitenteGnre e;
    TNQuery q(QStringLiteral("select PRO_NOME,PRO_LOGRADOURO,PRO_NUMERO,PRO_COMPLEMENTO,PRO_BAIRRO,"
                             "PRO_MUNICIPIO,PRO_CEP from CONFIG"));
    if (q.Eof()) return e;
    auto campo = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsString().trimmed(); };
    e.cnpj = CNPJEmpresa;
    e.uf = UFEmpresa;
    e.razaoSocial = SemMarcacao(campo("PRO_NOME")).left(60).trimmed();
    // The parts kept apart, as the address reads: run together, street number and district are lost.
    QStringList partes;
    for (const char* c : {"PRO_LOGRADOURO", "PRO_NUMERO", "PRO_COMPLEMENTO", "PRO_BAIRRO"})
        if (const QString parte = SemMarcacao(campo(c)).trimmed(); !parte.isEmpty()) partes << parte;
    e.endereco = partes.join(QStringLiteral(", ")).left(60).trimmed();
    e.cep = campo("PRO_CEP");
    // The name as typed in the company's record; the table of municipalities keeps it in capitals.
    TNQuery m(QStringLiteral("select CODIGO from TA_CIDADE where UF=") + TextoSQL(UFEmpresa) +
              QStringLiteral(" and upper(NOME)=upper(") + TextoSQL(campo("PRO_MUNICIPIO")) + u')');
    if (!m.Eof()) {
        const int codigo = m.FieldByName(QStringLiteral("CODIGO")).AsInteger();
        if (codigo > 0) e.municipio = QString::number(codigo).mid(2);
    }
    return e;
}

QStringList EstadosSemGuiaGnre(const QString& cnpj) {
    static const char* const listas[] = {
        "SP,RJ,RS,SE,DF,AM,MG,MA,CE,PR,SC,PE,ES",
        "SP,RJ,RS,AM,MG,SC",
        "SP,RJ,RS,AM,MG,MA,SC,DF,ES",
    };
    for (int i = 0; i < 3; ++i)
        if (InterruptorEmpresa(QStringLiteral("GnreSemGuias") + QString::number(i + 1), cnpj))
            return QString::fromLatin1(listas[i]).split(u',');
    return {};
}

QList<QStringList> GuiasNotaGnre(const NotaGnre& nota, const EmitenteGnre& emitente, QDate pagamento,
                                 const ConfiguracaoGnre& configuracao, QStringList& recusas) {
    QList<QStringList> guias;
    const QString qual = QStringLiteral("Nota ") + QString::number(nota.numero) + QStringLiteral(" (") +
                         nota.uf + QStringLiteral("), receita ");
    const auto guia = [&](const ConfiguracaoReceitaGnre& c, Moeda principal, Moeda fundo) {
        QString recusa;
        if (std::optional<QStringList> g = Guia(nota, emitente, c, principal, fundo, pagamento, recusa))
            guias << *g;
        else
            recusas << qual + c.receita + QStringLiteral(": ") + recusa + u'.';
    };
    // A tax and the poverty fund of the same operation: one guide where the state takes the fund inside
    // the tax's (exigeValorFecp), else the fund's own guide (100129) where the state offers it.
    const auto par = [&](const QString& receita, Moeda principal, Moeda fundo) {
        if (principal <= Moeda() && fundo <= Moeda()) return;
        QString recusa;
        const ConfiguracaoReceitaGnre* c = configuracao(nota.uf, receita, recusa);
        if (!c && principal > Moeda()) {
            recusas << qual + receita + QStringLiteral(": ") + recusa + u'.';
            return;
        }
        if (c && fundo > Moeda() && (c->valorFecp == u'S' || c->valorFecp == u'O')) {
            guia(*c, principal, fundo);
            return;
        }
        if (c && principal > Moeda()) guia(*c, principal, Moeda());
        if (fundo <= Moeda()) return;
        const QString receitaFundo = QStringLiteral("100129");
        if (const ConfiguracaoReceitaGnre* f = configuracao(nota.uf, receitaFundo, recusa))
            guia(*f, fundo, Moeda());
        else
            recusas << qual + receitaFundo + QStringLiteral(": ") + recusa + u'.';
    };
    // ICMS Consumidor Final Não Contribuinte Outra UF por Operação (100102), and the substitution's
    // ICMS Substituição Tributária por Operação (100099)
    par(QStringLiteral("100102"), nota.icms, nota.fundo);
    par(QStringLiteral("100099"), nota.st, nota.fundoSt);
    return guias;
}

QList<QStringList> LotesGnre(const QList<QStringList>& guias) {
    QList<QStringList> arquivos;
    QStringList atual{RaizLote};
    int quantas = 0;
    for (const QStringList& guia : guias) {
        if (quantas == GuiasPorArquivo) {
            atual << FimLote;
            arquivos << atual;
            atual = QStringList{RaizLote};
            quantas = 0;
        }
        atual << guia;
        ++quantas;
    }
    atual << FimLote;
    arquivos << atual;
    // Accents and "&" would break the file, which carries no encoding declaration.
    for (QStringList& a : arquivos)
        RemoveAcentosLista(a);
    return arquivos;
}

void GeraXmlLoteGnre() {
    const QString pasta = plataforma::MapeiaCaminho(PastaGnre);

    const int modo =
        EscolheOpcao(QStringLiteral("Escolha a opção:"),
                     {QStringLiteral("Um período"), QStringLiteral("Uma nota fiscal")}, false, 1);
    if (modo <= 0) return;

    const QDateTime agora = AgoraEmpresa();
    QString filtro;
    DocumentoAchado achado;
    if (modo == 1) {
        QDateTime inicio(agora.date(), QTime(0, 0));
        QDateTime fim(agora.date(), QTime(23, 59, 59));
        if (!PedeDataHora(QStringLiteral("Determine a data INICIAL:"), inicio)) return;
        if (!PedeDataHora(QStringLiteral("Determine a data FINAL:"), fim)) return;
        filtro = QStringLiteral(" and N.NOT_DH>=") + DataHoraSQL(inicio) + QStringLiteral(" and N.NOT_DH<") +
                 DataHoraSQL(fim.addSecs(1));
        const QString uf = EscolheUF(QStringLiteral("Escolha o estado (cancelar para todos):"));
        if (!uf.isEmpty()) filtro += QStringLiteral(" and N.NOT_UF=") + TextoSQL(uf);
    } else {
        Moeda numero;
        if (!PedeValor(numero, QStringLiteral("Digite o Número da Nota:"), QStringLiteral("Número Inválido."),
                       u'I', 0))
            return;
        if (numero <= Moeda() || numero > Moeda::DeDouble(9999999999999.0)) {
            MostraMensagem(QStringLiteral("Número Inválido."));
            return;
        }
        // The company's own NF-e of that number, confirmed: an NFC-e or an entry of one number is
        // another document, and several are asked about by name.
        DocumentoProcurado p;
        p.numero = static_cast<qint64>(numero.ParaDouble());
        p.modelos = {QStringLiteral("55")};
        p.entradaSaida = QStringLiteral("S");
        p.emitente = EmitenteDocumento::Empresa;
        p.condicao = NotaConfirmadaSQL(QStringLiteral("n.")) + QStringLiteral(" and n.NOT_DH_C is null");
        QString recusa;
        const ResultadoBusca r = LocalizaDocumento(p, achado, true, recusa);
        if (r == ResultadoBusca::Desistiu) return;
        if (r != ResultadoBusca::Achado) {
            MostraMensagem(recusa);
            return;
        }
        filtro = QStringLiteral(" and N.NOT_ID=") + QString::number(achado.notId);
    }

    QList<NotaGnre> notas = Selecao(filtro);
    // An old note without its sharing row is guided by what its note gives; the row stays as it is.
    for (NotaGnre& n : notas)
        if (!n.temPartilha && Partilha())
            if (const std::optional<PartilhaGnre> p = Partilha()(n.notId)) {
                n.fundo = p->fundo;
                n.icms = p->icms;
            }

    const EmitenteGnre emitente = LeEmitenteGnre();
    const QStringList semGuia = EstadosSemGuiaGnre(CNPJEmpresa);
    const QDate hoje = agora.date();
    QList<NotaGnre> devidas;
    QList<const NotaGnre*> vencidas;
    for (const NotaGnre& n : notas)
        if (!semGuia.contains(n.uf) &&
            (n.icms > Moeda() || n.fundo > Moeda() || n.st > Moeda() || n.fundoSt > Moeda()))
            devidas << n;
    for (const NotaGnre& n : devidas)
        if (n.dh.date() < hoje) vencidas << &n;
    // Each guide was due as its goods left; paid later it owes the fine and interest of its state's law,
    // which the program doesn't work out: never made silently with today's payment, the user decides.
    QStringList recusas;
    bool fazVencidas = true;
    if (!vencidas.isEmpty()) {
        const NotaGnre& primeira = *vencidas.first();
        fazVencidas = PerguntaSN(
            QString::number(vencidas.size()) +
                QStringLiteral(
                    " nota(s) com guia vencida: a guia vence na saída (a nota %1, em %2) e, paga "
                    "em %3, leva multa e juros pela lei do estado, que o programa não calcula: "
                    "confira os acréscimos no portal GNRE antes de pagar.\r\rFazer essas guias com "
                    "o vencimento da saída e o pagamento em %3?")
                    .arg(QString::number(primeira.numero), primeira.dh.toString(QStringLiteral("dd/MM/yyyy")),
                         hoje.toString(QStringLiteral("dd/MM/yyyy"))),
            FocoNao);
        if (!fazVencidas)
            for (const NotaGnre* n : std::as_const(vencidas))
                recusas << QStringLiteral("Nota ") + QString::number(n->numero) + QStringLiteral(" (") +
                               n->uf + QStringLiteral("): guia vencida em ") +
                               n->dh.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(", não feita.");
    }
    QString certificado;
    if (!devidas.isEmpty() && CriaUtilNFe()) certificado = EscolheCertificado();
    ConfiguracoesGnre configuracoes(AmbienteNFe(), certificado);
    const ConfiguracaoGnre configuracao = [&configuracoes](const QString& uf, const QString& receita,
                                                           QString& recusa) {
        return configuracoes.Da(uf, receita, recusa);
    };
    QList<QStringList> guias;
    for (const NotaGnre& n : std::as_const(devidas)) {
        if (!fazVencidas && n.dh.date() < hoje) continue;
        guias << GuiasNotaGnre(n, emitente, hoje, configuracao, recusas);
    }

    const QList<QStringList> arquivos = LotesGnre(guias);
    // The earlier batch stays until the new one is whole: a refused write (read-only folder, full disk)
    // leaves it as it was and is told with its cause, never as "Gerado".
    if (!CriaPastas(pasta)) {
        AvisaPastaNaoCriada(pasta);
        return;
    }
    QString falhou;
    if (!GravaLote(arquivos, falhou)) {
        AvisaArquivoNaoGravado(falhou);
        return;
    }
    ApagaLotesAnteriores(pasta, int(arquivos.size()));
    MostraMensagem(
        QStringLiteral("Gerado na pasta \"") + QDir::toNativeSeparators(QDir(pasta).absolutePath()) +
        QDir::separator() + QStringLiteral("\"\r\rNúmero de arquivos: ") + QString::number(arquivos.size()) +
        (achado.notId ? QStringLiteral("\r") + DescreveDocumento(achado) : QString()) +
        (recusas.isEmpty() ? QString() : QStringLiteral("\r\rGuias não feitas:\r") + recusas.join(u'\r')));
}

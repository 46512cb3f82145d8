// The note XML's identification with its references, the issuer, the recipient and the authorised
// reader.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/fabricante.h"
#include "core/leitura_preparada.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/xml_nota.h"
#include "taxrules/cfop.h"
#include "taxrules/consumidor_final.h"

using namespace xmlnota;

namespace {

QString Um(const QString& sql) {
    return Bdfb->SelectUmValor(sql);
}

QString NomeMunicipio(const QString& nome) {
    return RemoveAcentos(RemoveAspas(nome.trimmed())).toUpper();
}

// The code of the one city of that name in the state; empty when there is none or more than one. The
// values as wide as any a document holds: a name longer than the table's is no city, not an error.
QString CodigoMunicipio(const QString& uf, const QString& nome) {
    LeituraPreparada q("select CODIGO from TA_CIDADE where UF=cast(? as varchar(10)) and "
                       "NOME=cast(? as varchar(200))",
                       {uf, nome});
    if (q.Eof()) return {};
    const QString codigo = TextoAparado(q.Fields(0));
    q.Next();
    return q.Eof() ? codigo : QString();
}

void RefNF(int notRef, QStringList& stl) {
    TNQuery q(
        QStringLiteral("select N.NOT_UF,N.NOT_DH,N.NOT_NUM,N.NOT_SERIE,N.NOT_LAN_EMI,D.DEST_CNPJ_CPF from "
                       "NOTAS N left join NOTAS_DEST D on D.NOT_ID=N.NOT_ID where N.NOT_ID=") +
        NumeroSQL(notRef));
    const QString uf = q.Eof() ? QString{} : q.FieldByName(QStringLiteral("NOT_UF")).AsString().trimmed();
    const QDateTime dh = q.Eof() ? QDateTime{} : q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
    const qint64 num = q.Eof() ? 0 : static_cast<qint64>(q.FieldByName(QStringLiteral("NOT_NUM")).AsFloat());
    // MOC, refNF: the CNPJ of the referenced note's issuer, the company's own when it issued it (its partner
    // is then the recipient), and that note's own series, zero for a single series
    const bool propria =
        !q.Eof() && q.FieldByName(QStringLiteral("NOT_LAN_EMI")).AsString().trimmed() == QStringLiteral("E");
    const QString cnpj = q.Eof()   ? QString{}
                         : propria ? CNPJEmpresa
                                   : q.FieldByName(QStringLiteral("DEST_CNPJ_CPF")).AsString().trimmed();
    const int serie = q.Eof() ? 0 : q.FieldByName(QStringLiteral("NOT_SERIE")).AsInteger();
    stl << QStringLiteral("<NFref>") << QStringLiteral("<refNF>");
    Tag(stl, QStringLiteral("cUF"), CodigoIBGEUF(uf));
    Tag(stl, QStringLiteral("AAMM"), dh.toString(QStringLiteral("yyMM")));
    Tag(stl, QStringLiteral("CNPJ"), SemMarcacao(cnpj));
    Tag(stl, QStringLiteral("mod"), QStringLiteral("01"));
    Tag(stl, QStringLiteral("serie"), QString::number(serie));
    Tag(stl, QStringLiteral("nNF"), QString::number(num));
    stl << QStringLiteral("</refNF>") << QStringLiteral("</NFref>");
}

void RefNFe(const QString& chave, QStringList& stl) {
    stl << QStringLiteral("<NFref>");
    Tag(stl, QStringLiteral("refNFe"), SemMarcacao(chave));
    stl << QStringLiteral("</NFref>");
}

void RefECF(int cfId, QStringList& stl) {
    TNQuery q(QStringLiteral("select NUM_EQUIP,CF_COO from ECF where CF_ID=") + NumeroSQL(cfId));
    stl << QStringLiteral("<NFref>") << QStringLiteral("<refECF>");
    Tag(stl, QStringLiteral("mod"), QStringLiteral("2D"));
    Tag(stl, QStringLiteral("nECF"),
        q.Eof() ? QString{} : q.FieldByName(QStringLiteral("NUM_EQUIP")).AsString());
    Tag(stl, QStringLiteral("nCOO"),
        q.Eof() ? QString{} : q.FieldByName(QStringLiteral("CF_COO")).AsString());
    stl << QStringLiteral("</refECF>") << QStringLiteral("</NFref>");
}

} // namespace

void TModNotaClass::MontaIde(const NotaXML& n, const QString& cMunFG, QStringList& stl) {
    const int tpEmis = TipoEmissaoNota(n.contingencia == QStringLiteral("S"), n.modelo);
    // any emission other than normal must say when and why it left the normal service
    const bool contingencia = tpEmis != 1;

    stl << QStringLiteral("<ide>");
    Tag(stl, QStringLiteral("cUF"), CodigoIBGEUF(UFEmpresa));
    Tag(stl, QStringLiteral("cNF"), n.cnf);
    Tag(stl, QStringLiteral("natOp"), Limpo(n.natOp));
    Tag(stl, QStringLiteral("mod"), QString::number(n.modelo));
    Tag(stl, QStringLiteral("serie"), n.serie);
    Tag(stl, QStringLiteral("nNF"), QString::number(n.numero));
    Tag(stl, QStringLiteral("dhEmi"), DataHora(n.dh));
    Tag(stl, QStringLiteral("tpNF"), n.Entrada() ? QStringLiteral("0") : QStringLiteral("1"));
    Tag(stl, QStringLiteral("idDest"), QString::number(n.IdDestino()));
    Tag(stl, QStringLiteral("cMunFG"), cMunFG);
    Tag(stl, QStringLiteral("tpImp"), n.modelo == 65 ? QStringLiteral("4") : QStringLiteral("1"));
    Tag(stl, QStringLiteral("tpEmis"), QString::number(tpEmis));
    Tag(stl, QStringLiteral("cDV"), QString::number(n.dv));
    Tag(stl, QStringLiteral("tpAmb"), QString::number(n.ambiente));
    Tag(stl, QStringLiteral("finNFe"), QString::number(n.finNFe));
    Tag(stl, QStringLiteral("indFinal"), n.ConsumidorFinal() ? QStringLiteral("1") : QStringLiteral("0"));
    const int indPres = n.IndicadorPresenca();
    Tag(stl, QStringLiteral("indPres"), QString::number(indPres));
    // NT 2020.006 B25c-10/B25c-20 (rejections 434, 435): stated for a sale away from the shop (indPres 2, 3,
    // 4, 9) and only then, 1 when a third party's platform took it
    if (indPres == 2 || indPres == 9)
        Tag(stl, QStringLiteral("indIntermed"),
            n.pedidoMarketplace ? QStringLiteral("1") : QStringLiteral("0"));
    Tag(stl, QStringLiteral("procEmi"), QStringLiteral("0"));
    Tag(stl, QStringLiteral("verProc"), DataVersao.toString(QStringLiteral("dd/MM/yyyy")));
    if (contingencia) {
        Tag(stl, QStringLiteral("dhCont"), DataHora(n.dh));
        Tag(stl, QStringLiteral("xJust"), QStringLiteral("SEFAZ FORA DO AR"));
    }
    MontaNFref(n, stl);
    stl << QStringLiteral("</ide>");
}

namespace {

// The notes that state the documents they stand on: a return, a complement, the note of a sale made by
// coupon (5.929/6.929) and a future sale's delivery, which names its billing note.
bool ReferenciaDocumentos(const NotaXML& n) {
    return TCfopClass::Eh_Cfop_Devolucao(n.cfop) || n.finNFe == 2 || n.cfop == 5929 || n.cfop == 6929 ||
           TCfopClass::Eh_Cfop_Remessa_Entrega_Futura(n.cfop);
}

} // namespace

int NotaXML::IdDestino() const {
    switch (QString::number(cfop).left(1).toInt()) {
    case 1:
    case 5:
        return 1;
    case 2:
    case 6:
        return 2;
    default:
        return 3;
    }
}

int NotaXML::IndicadorPresenca() const {
    if (finNFe == 2 || finNFe == 3) return 0;
    if (modelo != 65 && Saida() && (pedidoWeb || pedidoMarketplace)) return 2;
    // indPres is "the buyer's presence at the establishment at the time of the operation" (MOC B25b). A
    // consumer of another state buying at the counter makes an internal operation (CFOP 5, idDest 1: NT
    // 2015.003's exception to rejection 773 for the presential sale to a final consumer); so an interstate
    // sale to a consumer, the goods sent to its state, was made without the buyer there: 9, "não presencial,
    // outros", the channel (telephone, mail) unknown to the note.
    if (modelo != 65 && Saida() && IdDestino() == 2 && ConsumidorFinal()) return 9;
    return 1;
}

IntermediadorXML LeIntermediadorXML() {
    IntermediadorXML i;
    i.cnpj = SoNumeros(LeValorInstalacao(QStringLiteral("Intermediador/CNPJ")));
    i.identificacao = SemMarcacao(LeValorInstalacao(QStringLiteral("Intermediador/Identificacao")).trimmed());
    if (i.cnpj.size() != 14 || i.identificacao.size() < 2 || i.identificacao.size() > 60)
        i.falha = QStringLiteral("A nota é de um pedido de marketplace e deve dizer o intermediador da venda "
                                 "(NT 2020.006): informe o CNPJ dele (Intermediador/CNPJ) e a identificação "
                                 "da empresa na plataforma dele, de 2 a 60 caracteres "
                                 "(Intermediador/Identificacao), no arquivo de instalação. A nota não foi "
                                 "enviada.");
    return i;
}

QString FalhaSerieEmitente(int serie) {
    // NT 2018.001: an issuer with a CNPJ numbers its notes in series 0 to 889 (890 to 899 are the
    // authority's own notes, 900 to 999 those of contingencies and special regimes)
    constexpr int SerieMaximaCNPJ = 889;
    if (serie <= SerieMaximaCNPJ) return {};
    return QStringLiteral("A série %1 não é de um emitente com CNPJ, que numera as notas nas séries 0 a "
                          "%2 (NT 2018.001). Escolha outra série; a nota não foi numerada nem enviada.")
        .arg(serie)
        .arg(SerieMaximaCNPJ);
}

QString FalhaIdentificacaoXML(const NotaXML& n) {
    if (QString falha = FalhaSerieEmitente(n.serie.trimmed().toInt()); !falha.isEmpty()) return falha;
    // rejection 254: a complement names the note it completes
    if (n.finNFe == 2 &&
        TNQuery(QStringLiteral("select first 1 REF_ID from NOTAS_NFREF where NOT_ID=") + NumeroSQL(n.notId))
            .Eof())
        return QStringLiteral("A nota complementar deve referenciar a nota que complementa: informe-a em "
                              "Referências. A nota não foi enviada.");
    if (n.IndicadorPresenca() == 2 && n.pedidoMarketplace) return LeIntermediadorXML().falha;
    return {};
}

void TModNotaClass::MontaInfIntermed(const NotaXML& n, QStringList& stl) {
    if (n.IndicadorPresenca() != 2 || !n.pedidoMarketplace) return;
    const IntermediadorXML i = LeIntermediadorXML();
    stl << QStringLiteral("<infIntermed>");
    Tag(stl, QStringLiteral("CNPJ"), i.cnpj);
    Tag(stl, QStringLiteral("idCadIntTran"), i.identificacao);
    stl << QStringLiteral("</infIntermed>");
}

void TModNotaClass::MontaNFref(const NotaXML& n, QStringList& stl) {
    if (!ReferenciaDocumentos(n)) return;
    TNQuery q(QStringLiteral("select REF_TIPO,REF_ID_DOC,REF_TEXTO from NOTAS_NFREF where NOT_ID=") +
              NumeroSQL(n.notId) + QStringLiteral(" order by REF_ID"));
    for (; !q.Eof(); q.Next()) {
        const QString tipo = q.FieldByName(QStringLiteral("REF_TIPO")).AsString().trimmed();
        const int doc = q.FieldByName(QStringLiteral("REF_ID_DOC")).AsInteger();
        if (tipo == QStringLiteral("NF")) {
            RefNF(doc, stl);
        } else if (tipo == QStringLiteral("NFE")) {
            QString chave =
                Um(QStringLiteral("select NOT_CHAVE_NFE from NOTAS where NOT_ID=") + NumeroSQL(doc));
            if (chave.trimmed().isEmpty()) {
                int dv = 0;
                chave = Chave_Acesso_NFE(doc, dv, false);
            }
            RefNFe(chave.trimmed(), stl);
        } else if (tipo == QStringLiteral("ECF")) {
            RefECF(doc, stl);
        } else if (tipo == QStringLiteral("CHV")) {
            RefNFe(q.FieldByName(QStringLiteral("REF_TEXTO")).AsString().trimmed(), stl);
        }
    }
}

void TModNotaClass::MontaEmit(const NotaXML& n, const EmitenteXML& e, const QString& cMunFG,
                              QStringList& stl) {
    stl << QStringLiteral("<emit>");
    Tag(stl, QStringLiteral("CNPJ"), CNPJEmpresa);
    Tag(stl, QStringLiteral("xNome"), CortaTexto(SemMarcacao(e.nome), 60));
    TagNaoVazia(stl, QStringLiteral("xFant"), SemMarcacao(e.fantasia).trimmed());
    stl << QStringLiteral("<enderEmit>");
    Tag(stl, QStringLiteral("xLgr"), CortaTexto(SemMarcacao(e.logradouro), 60));
    // MOC 4.00 C08 nro is text: the number as kept ("120-A"), "S/N" where there is none (it was "0")
    const QString numero = SemMarcacao(e.numero).trimmed();
    Tag(stl, QStringLiteral("nro"), numero.isEmpty() ? QStringLiteral("S/N") : CortaTexto(numero, 60));
    TagNaoVazia(stl, QStringLiteral("xCpl"), SemMarcacao(e.complemento).trimmed());
    Tag(stl, QStringLiteral("xBairro"), SemMarcacao(e.bairro).trimmed());
    Tag(stl, QStringLiteral("cMun"), cMunFG);
    Tag(stl, QStringLiteral("xMun"), SemMarcacao(e.municipioEndereco).trimmed());
    Tag(stl, QStringLiteral("UF"), UFEmpresa);
    Tag(stl, QStringLiteral("CEP"), SemMarcacao(e.cep).trimmed());
    Tag(stl, QStringLiteral("cPais"), QStringLiteral("1058"));
    Tag(stl, QStringLiteral("xPais"), QStringLiteral("BRASIL"));
    // the schema's digits, every one of them: a mobile with its area code has eleven
    if (const QString fone = SoNumeros(e.telefone); fone.size() >= 6 && fone.size() <= 14)
        Tag(stl, QStringLiteral("fone"), fone);
    stl << QStringLiteral("</enderEmit>");
    Tag(stl, QStringLiteral("IE"), SemMarcacao(e.ie).trimmed());
    if (!n.iest.trimmed().isEmpty() && n.vIcmsS > Moeda())
        Tag(stl, QStringLiteral("IEST"), SemMarcacao(n.iest));
    Tag(stl, QStringLiteral("CRT"), SimplesNacional ? QStringLiteral("1") : QStringLiteral("3"));
    stl << QStringLiteral("</emit>");
}

namespace {

// The recipient's address is written (and its municipality needed).
bool TemEnderecoDestino(const NotaXML& n) {
    return !(n.modelo == 65 && (n.destCnpjCpf.isEmpty() || n.destLgr.trimmed().isEmpty()));
}

QString NomeMunicipioDestino(const NotaXML& n) {
    return n.Exterior() ? QStringLiteral("EXTERIOR") : NomeMunicipio(n.destMun);
}

} // namespace

MunicipiosXML LeMunicipiosXML(const NotaXML& n, const EmitenteXML& e) {
    MunicipiosXML m;
    const QString emitente = NomeMunicipio(e.municipio);
    m.emitente = CodigoMunicipio(UFEmpresa, emitente);
    if (!TemEnderecoDestino(n)) return m;
    // abroad the layout's own code, whatever the city table holds (MOC 4.00, E10 cMun: 9999999)
    if (n.Exterior()) {
        m.destino = QStringLiteral("9999999");
        return m;
    }
    const QString destino = NomeMunicipioDestino(n);
    if (destino.isEmpty()) return m;
    m.destino = n.uf == UFEmpresa && destino == emitente ? m.emitente : CodigoMunicipio(n.uf, destino);
    return m;
}

QString FalhaMunicipiosXML(const NotaXML& n, const QString& cMunFG, const QString& cMunDest) {
    const auto seteDigitos = [](const QString& codigo) {
        const QString c = codigo.trimmed();
        return c.size() == 7 && SoNumeros(c) == c && c != QLatin1String("0000000");
    };
    if (!seteDigitos(cMunFG))
        return QStringLiteral("Cidade inexistente.\r\rO município da empresa (\"") +
               Um(QStringLiteral("select PRO_MUNICIPIO from CONFIG")).trimmed() + QStringLiteral("\" em \"") +
               UFEmpresa +
               QStringLiteral("\") não tem código IBGE na tabela de cidades.\r\rEscolha o município "
                              "no cadastro da empresa antes de emitir a nota.");
    if (!TemEnderecoDestino(n) || n.Exterior()) return {};
    if (NomeMunicipio(n.destMun).isEmpty() || !seteDigitos(cMunDest))
        return QStringLiteral("Cidade inexistente.\r\rO município do destinatário (\"") +
               n.destMun.trimmed() + QStringLiteral("\" em \"") + n.uf +
               QStringLiteral("\") não tem código IBGE na tabela de cidades.\r\rCorrija o cadastro do "
                              "destinatário antes de emitir a nota.");
    return {};
}

bool TModNotaClass::MontaDest(const NotaXML& n, const QString& cMunDest, QStringList& stl, QString& falha) {
    if (n.modelo == 65 && n.destCnpjCpf.isEmpty()) return true;
    stl << QStringLiteral("<dest>");
    if (!n.Exterior()) {
        Tag(stl, n.destCnpjCpf.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"),
            SemMarcacao(n.destCnpjCpf));
    } else {
        Tag(stl, QStringLiteral("idEstrangeiro"), QString{});
    }
    Tag(stl, QStringLiteral("xNome"),
        n.Homologacao() ? QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")
                        : Limpo(DescricaoColuna(n.destNome, 60)));

    if (!(n.modelo == 65 && n.destLgr.trimmed().isEmpty())) {
        const QString municipio = NomeMunicipioDestino(n);
        if (municipio.isEmpty()) {
            falha = QStringLiteral("Cidade inexistente.");
            return false;
        }
        stl << QStringLiteral("<enderDest>");
        Tag(stl, QStringLiteral("xLgr"),
            n.destLgr.trimmed().size() >= 2 ? Limpo(DescricaoColuna(n.destLgr, 60)) : QStringLiteral(".."));
        Tag(stl, QStringLiteral("nro"), n.destNro.isEmpty() ? QStringLiteral("S/N") : Limpo(n.destNro));
        TagNaoVazia(stl, QStringLiteral("xCpl"), Limpo(DescricaoColuna(n.destCpl, 60)));
        Tag(stl, QStringLiteral("xBairro"),
            n.destBairro.trimmed().size() >= 2 ? Limpo(n.destBairro) : QStringLiteral(".."));
        Tag(stl, QStringLiteral("cMun"), cMunDest);
        Tag(stl, QStringLiteral("xMun"), SemMarcacao(municipio));
        Tag(stl, QStringLiteral("UF"), n.uf);
        if (!n.destCep.trimmed().isEmpty())
            // a CEP kept as a number lost its leading zeros (01310-100 as 1310100): they go back on the left
            Tag(stl, QStringLiteral("CEP"), PreencheEsquerda(u'0', SoNumeros(n.destCep), 8));
        if (n.Exterior()) {
            Tag(stl, QStringLiteral("cPais"), Limpo(n.destPais));
            Tag(stl, QStringLiteral("xPais"),
                SemMarcacao(Um(QStringLiteral("select P_PAIS from CLIENTE where P_ID=") + NumeroSQL(n.pId))));
        }
        const QString fone = SoNumeros(n.destFone);
        if (fone.size() >= 6 && fone.size() <= 14) Tag(stl, QStringLiteral("fone"), fone);
        stl << QStringLiteral("</enderDest>");
    }

    // No registration at all is an exempt recipient, as the registry keeps it.
    if (n.modelo != 65 && !SemInscricaoEstadual(n.destIe)) {
        // Billing a contributor as another would change the tax: a rejected registration stops the note.
        if (!ValidaIE(n.destIe, n.uf, false)) {
            falha = QStringLiteral("A Inscrição Estadual do destinatário (") + n.destIe +
                    QStringLiteral(") é inválida para ") + n.uf +
                    QStringLiteral(". Corrija o cadastro; a nota não foi enviada.");
            return false;
        }
        Tag(stl, QStringLiteral("indIEDest"), QStringLiteral("1"));
        // the schema takes digits only: the registration as typed may carry its dots and dash
        Tag(stl, QStringLiteral("IE"), SoNumeros(n.destIe));
    } else {
        Tag(stl, QStringLiteral("indIEDest"), QStringLiteral("9"));
    }
    stl << QStringLiteral("</dest>");
    return true;
}

void TModNotaClass::MontaAutXML(const QString& cpfContador, QStringList& stl) {
    // an empty CPF would make the whole document invalid: without an accountant there is no reader
    const QString cpf = cpfContador.trimmed();
    if (cpf.isEmpty()) return;
    stl << QStringLiteral("<autXML>");
    Tag(stl, QStringLiteral("CPF"), SemMarcacao(cpf));
    stl << QStringLiteral("</autXML>");
}

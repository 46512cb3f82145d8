#include "taxbooks/nfse_importacao.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/documento_xml.h"
#include "core/documentos.h"
#include "core/numerosdatas.h"
#include "core/registros_apuracao.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "taxbooks/aliquotas_documentos.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

struct ItemNfse {
    QString codigo, descricao;
    double valor = 0;
};

struct NotaNfse {
    QString numero, chave, situacao = QStringLiteral("00");
    QDateTime emissao;
    bool soData = false; // the second CSV layout carries the day only
    double valor = 0, iss = 0;
    QList<ItemNfse> itens;
};

// A file the import can't take as it is: where, and why.
struct ErroNfse {
    int linha = 0;
    QString motivo;
};

struct LeituraNfse {
    QList<NotaNfse> notas;
    std::optional<ErroNfse> erro;
    bool prestadorDiferente = false;
    QString prestador; // the provider's tax id read from an XML file
};

// yyyy-mm-ddThh:mm:ss, taken apart by position.
QDateTime DataXml(const QString& t) {
    bool ok[6];
    const int ano = t.mid(0, 4).toInt(&ok[0]), mes = t.mid(5, 2).toInt(&ok[1]),
              dia = t.mid(8, 2).toInt(&ok[2]);
    const int hora = t.mid(11, 2).toInt(&ok[3]), minuto = t.mid(14, 2).toInt(&ok[4]),
              segundo = t.mid(17, 2).toInt(&ok[5]);
    for (bool b : ok)
        if (!b) return {};
    const QDateTime d(QDate(ano, mes, dia), QTime(hora, minuto, segundo));
    return d.date().isValid() && d.time().isValid() ? d : QDateTime();
}

// dd/mm/yyyy, with hh:mm:ss after it when `comHora` (minutes and seconds may be missing).
QDateTime DataCsv(const QString& t, bool comHora) {
    bool ok[3];
    const QDate dia(t.mid(6, 4).toInt(&ok[2]), t.mid(3, 2).toInt(&ok[1]), t.mid(0, 2).toInt(&ok[0]));
    if (!ok[0] || !ok[1] || !ok[2] || !dia.isValid()) return {};
    if (!comHora) return QDateTime(dia, QTime(0, 0));
    bool okh = false;
    const int hora = t.mid(11, 2).toInt(&okh);
    const int minuto = t.mid(14, 2).toInt(), segundo = t.mid(17, 2).toInt();
    const QTime tempo(okh ? hora : 0, minuto, segundo);
    return tempo.isValid() ? QDateTime(dia, tempo) : QDateTime();
}

// XML values are written with a decimal point.
std::optional<double> NumeroXml(const QString& t) {
    Moeda valor;
    if (t.contains(u',') || !Moeda::DeTexto(t, valor)) return std::nullopt;
    return valor.ParaDouble();
}

// CSV values: thousands dots dropped, decimal comma.
std::optional<double> NumeroCsv(const QString& t) {
    Moeda valor;
    if (!Moeda::DeTexto(RemovePontos(t), valor)) return std::nullopt;
    return valor.ParaDouble();
}

// An item value the file writes oddly counts 0, as the municipal exports sometimes leave it blank.
double NumeroItem(const QString& t) {
    Moeda valor;
    QString texto = t;
    TrocaCaracter(texto, u'.', u',');
    return Moeda::DeTexto(texto, valor) ? valor.ParaDouble() : 0;
}

QString LeXml(const QString& arquivo) {
    QByteArray conteudo;
    if (!LeArquivoComum(arquivo, conteudo)) return {};
    return QString::fromUtf8(conteudo);
}

// The value of `tag` of a document: nullopt when the text is not a number written with a decimal point.
std::optional<double> ValorDoDocumento(const ElementoXML* documento, QStringView tag) {
    return NumeroXml(ValorXML(documento, tag));
}

// A fault at the line of the document's `tag`, or at the document's first line without one.
ErroNfse ErroNoDocumento(const ElementoXML* documento, const QString& motivo, QStringView tag = {}) {
    const ElementoXML* e = tag.isEmpty() ? nullptr : ProcuraXML(documento, tag);
    return ErroNfse{e ? e->linha : documento->linha, motivo};
}

// The text of an element and of everything inside it.
QString TextoInteiro(const ElementoXML* e) {
    if (!e) return {};
    QString t = e->texto;
    for (const ElementoXML& f : e->filhos)
        t += TextoInteiro(&f);
    return t;
}

// The file's tree; false with the fault's line when the text is not well-formed XML.
bool LeArvore(const QString& texto, ElementoXML& raiz, LeituraNfse& l) {
    ErroXML erro;
    raiz = LeDocumentoXML(texto, &erro);
    if (!raiz.nome.isEmpty()) return true;
    l.erro = ErroNfse{std::max(1, erro.linha), QStringLiteral("XML mal formado")};
    return false;
}

// The value and ISS of a document: a text that is not a number, or a negative one, refuses the file.
bool ValoresDoDocumento(const ElementoXML* d, const QString& issTag, NotaNfse& n, LeituraNfse& l,
                        const QString& invalido, const QString& issInvalido) {
    const auto valor = ValorDoDocumento(d, u"ValorServicos");
    if (!valor || *valor < 0) {
        l.erro = ErroNoDocumento(d, valor ? QStringLiteral("valor dos serviços negativo") : invalido,
                                 u"ValorServicos");
        return false;
    }
    const QString issTexto = ValorXML(d, issTag);
    const auto iss = issTexto.isEmpty() ? std::optional<double>(0) : NumeroXml(issTexto);
    if (!iss || *iss < 0) {
        l.erro = ErroNoDocumento(d, iss ? QStringLiteral("valor do ISS negativo") : issInvalido, issTag);
        return false;
    }
    n.valor = *valor;
    n.iss = *iss;
    return true;
}

LeituraNfse LeInfNfse(const QString& arquivo) {
    LeituraNfse l;
    ElementoXML raiz;
    if (!LeArvore(LeXml(arquivo), raiz, l)) return l;
    const auto prestador = [](const ElementoXML* e) {
        return NormalizaCPFCNPJ(ValorXMLGrupo(e, u"PrestadorServico", u"Cnpj"));
    };
    std::vector<const ElementoXML*> documentos;
    TodosXML(raiz, u"InfNfse", documentos);
    // every document of the file is the company's, not only the first
    l.prestador = prestador(&raiz);
    for (const ElementoXML* d : documentos)
        if (l.prestador == CNPJEmpresa) l.prestador = prestador(d);
    if (l.prestador != CNPJEmpresa) {
        l.prestadorDiferente = true;
        return l;
    }
    for (const ElementoXML* d : documentos) {
        NotaNfse n;
        n.numero = ValorXML(d, u"Numero");
        if (n.numero.isEmpty()) continue;
        n.chave = ValorXML(d, u"CodigoVerificacao");
        n.emissao = DataXml(ValorXML(d, u"DataEmissao"));
        if (!n.emissao.isValid()) {
            l.erro = ErroNoDocumento(d, QStringLiteral("data de emissão inválida"), u"DataEmissao");
            return l;
        }
        const QString issTag = ValorXML(d, u"ValorIss").isEmpty() ? QStringLiteral("ValorIssRetido")
                                                                  : QStringLiteral("ValorIss");
        if (!ValoresDoDocumento(d, issTag, n, l, QStringLiteral("valor dos serviços inválido"),
                                QStringLiteral("valor do ISS inválido")))
            return l;
        n.itens.append({ValorXML(d, u"ItemListaServico"),
                        RemoveCaracteresEspeciais(ValorXML(d, u"Discriminacao")), n.valor});
        l.notas << n;
    }
    return l;
}

LeituraNfse LeXmlNfse(const QString& arquivo) {
    LeituraNfse l;
    QString texto = LeXml(arquivo);
    for (const auto& [de, para] :
         {std::pair{"&#195;&#135;", "C"}, std::pair{"&#195;&#129;", "A"}, std::pair{"&#195;&#137;", "E"},
          std::pair{"&#195;&#149;", "O"}, std::pair{"&#195;&#148;", "O"}, std::pair{"&#195;&#154;", "U"},
          std::pair{"&#195;&#131;", "A"}, std::pair{"&#194;&#186;", " "}})
        texto = SubstituiTexto(texto, QLatin1String(de), QLatin1String(para));
    ElementoXML raiz;
    if (!LeArvore(texto, raiz, l)) return l;
    // The provider heads the list; a document that names its own must name the company too.
    const auto prestador = [](const ElementoXML* e) {
        return NormalizaCPFCNPJ(
            TextoInteiro(ProcuraXML(ProcuraXML(e, u"IdentificacaoPrestador"), u"CpfCnpj")));
    };
    std::vector<const ElementoXML*> documentos;
    TodosXML(raiz, u"Nfse", documentos);
    l.prestador = prestador(&raiz);
    for (const ElementoXML* d : documentos)
        if (l.prestador == CNPJEmpresa && ProcuraXML(d, u"IdentificacaoPrestador"))
            l.prestador = prestador(d);
    if (l.prestador != CNPJEmpresa) {
        l.prestadorDiferente = true;
        return l;
    }
    for (const ElementoXML* d : documentos) {
        NotaNfse n;
        n.numero = ValorXML(d, u"Numero");
        if (n.numero.isEmpty()) continue;
        n.chave = ValorXML(d, u"Id");
        n.emissao = DataXml(ValorXML(d, u"DataEmissao"));
        if (!n.emissao.isValid()) {
            l.erro = ErroNoDocumento(d, QStringLiteral("data de emissão inválida"), u"DataEmissao");
            return l;
        }
        if (!ValoresDoDocumento(d, QStringLiteral("ValorIss"), n, l, QStringLiteral("valor inválido"),
                                QStringLiteral("valor inválido")))
            return l;
        std::vector<const ElementoXML*> servicos;
        TodosXML(*d, u"Servicos", servicos);
        for (const ElementoXML* servico : servicos) {
            const QString codigo = ValorXML(servico, u"CodigoServicoMunicipal");
            if (codigo.isEmpty()) continue;
            const double valor =
                NumeroItem(ValorXML(servico, u"Quantidade")) * NumeroItem(ValorXML(servico, u"ValorServico"));
            if (valor < 0) {
                l.erro = ErroNoDocumento(servico, QStringLiteral("valor do serviço negativo"));
                return l;
            }
            n.itens.append({codigo, RemoveCaracteresEspeciais(ValorXML(servico, u"Descricao")), valor});
        }
        l.notas << n;
    }
    return l;
}

// The CSV layouts: one invoice per line of the company, read from the last line to the first.
LeituraNfse LeCsv(const QString& arquivo, bool primeiro) {
    LeituraNfse l;
    QStringList linhas;
    CarregaArquivoLista(arquivo, linhas);
    QStringList c;
    const int minimo = primeiro ? 53 : 36;
    for (qsizetype i = linhas.size() - 1; i >= 0; --i) {
        if (linhas[i].trimmed().isEmpty()) continue;
        SeparaTexto(linhas[i], u';', c);
        const int linha = int(i) + 1;
        if (NormalizaCPFCNPJ(c.value(primeiro ? 10 : 0)) != NormalizaCPFCNPJ(CNPJEmpresa))
            continue; // other providers, the header
        const auto erro = [&](const QString& motivo) { l.erro = ErroNfse{linha, motivo}; };
        if (c.size() < minimo) {
            erro(QStringLiteral("a linha tem %1 campos, são precisos %2").arg(c.size()).arg(minimo));
            return l;
        }
        NotaNfse n;
        n.numero = c[primeiro ? 1 : 18];
        if (n.numero.isEmpty()) continue;
        const auto valor = NumeroCsv(c[primeiro ? 26 : 25]);
        const auto iss =
            c[primeiro ? 30 : 28].isEmpty() ? std::optional<double>(0) : NumeroCsv(c[primeiro ? 30 : 28]);
        if (!valor || !iss) {
            erro(valor ? QStringLiteral("valor do ISS inválido") : QStringLiteral("valor inválido"));
            return l;
        }
        if (*valor < 0 || *iss < 0) {
            erro(*valor < 0 ? QStringLiteral("valor negativo") : QStringLiteral("valor do ISS negativo"));
            return l;
        }
        n.emissao = DataCsv(c[primeiro ? 2 : 19], primeiro);
        if (!n.emissao.isValid()) {
            erro(QStringLiteral("data de emissão inválida"));
            return l;
        }
        n.soData = !primeiro;
        if (primeiro) {
            n.chave = c[3];
            n.situacao = c[22] == u"C" || c[22] == u"S" ? QStringLiteral("02") : QStringLiteral("00");
        } else {
            n.situacao = c[31] == u"Normal" ? QStringLiteral("00") : QStringLiteral("02");
        }
        n.valor = *valor;
        n.iss = *iss;
        n.itens.append({primeiro ? c[28] : QStringLiteral("0107"), c[primeiro ? 52 : 35], n.valor});
        l.notas << n;
    }
    return l;
}

// Among the company's own invoices only: a service taken from a provider may carry the same number and day.
bool JaRegistrada(const NotaNfse& n) {
    QString sql = QStringLiteral("select count(*) from SPED_A100 where SPE_IND_OPER='1' and SPE_IND_EMIT='0' "
                                 "and SPE_DOC_NUM=") +
                  TextoSQL(n.numero);
    sql += n.soData ? QStringLiteral(" and SPE_DT_DOC=") + DataSQL(n.emissao.date())
                    : QStringLiteral(" and SPE_CHV_NFSE=") + TextoSQL(n.chave);
    return Bdfb->SelectUmValor(sql) != u"0";
}

// Writes the invoices not yet registered; answers how many.
int Grava(const QList<NotaNfse>& notas) {
    // Each figure once, in fixed point, as a service typed on the screen gets it.
    const auto percentual = [](double valor, Moeda aliquota) {
        return Arredonda(Moeda::DeDouble(valor) * aliquota / Moeda(100));
    };
    int gravadas = 0;
    // All the file's invoices at once, imports taking turns on the company's row: an invoice another
    // workstation registered meanwhile is then seen and skipped, not written twice.
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        gravadas = 0;
        t.Trava(QStringLiteral("update config set pro_cnpj=pro_cnpj"));
        for (const NotaNfse& n : notas) {
            if (JaRegistrada(n)) continue;
            // the rates of the regime of the invoice's own year
            const TdmoB::AliquotasPisCofins aliquotas = AliquotasContribuicoesDocumentos(n.emissao.date());
            const int id = Bdfb->novo_id(QStringLiteral("SPED_A100"), QStringLiteral("SPE_ID"));
            const QString data = n.soData ? DataSQL(n.emissao.date()) : DataHoraSQL(n.emissao);
            const QString valor = NumeroSQL(n.valor);
            Bdfb->ExecSQL(
                QStringLiteral(
                    "insert into sped_a100(spe_id,spe_ind_oper,spe_ind_emit,spe_cod_sit,spe_ser,spe_sub,"
                    "spe_doc_num,spe_chv_nfse,spe_dt_doc,spe_dt_exe_serv,spe_vl_doc,spe_ind_pgto,"
                    "spe_vl_desc,spe_vl_bc_pis,spe_vl_pis,spe_vl_bc_cofins,spe_vl_cofins,"
                    "spe_vl_pis_ret,spe_vl_cofins_ret,spe_vl_iss) values(") +
                NumeroSQL(id) + QStringLiteral(",'1','0',") + TextoSQL(n.situacao) +
                QStringLiteral(",'','',") + TextoSQL(n.numero) + u',' +
                TextoSQL(CortaTexto(LimpaTextoSped(n.chave).trimmed(), 44)) + u',' + data + u',' + data +
                u',' + valor + QStringLiteral(",'1',0,") + valor + u',' +
                FormataValorPonto(percentual(n.valor, aliquotas.pis)) + u',' + valor + u',' +
                FormataValorPonto(percentual(n.valor, aliquotas.cofins)) + QStringLiteral(",0,0,") +
                NumeroSQL(n.iss) + u')');
            int numero = 0;
            for (const ItemNfse& i : n.itens) {
                SPED_A170_Insert(id, ++numero, i.codigo, i.descricao, i.valor, 0, QString(), QString(),
                                 QStringLiteral("01"), i.valor, aliquotas.pis.ParaDouble(),
                                 percentual(i.valor, aliquotas.pis).ParaDouble(), QStringLiteral("01"),
                                 i.valor, aliquotas.cofins.ParaDouble(),
                                 percentual(i.valor, aliquotas.cofins).ParaDouble(), QString(), QString());
            }
            ++gravadas;
        }
    });
    return gravou ? gravadas : 0;
}

void AvisaPrestador(const QString& prestador) {
    MostraMensagem(QStringLiteral("CNPJ do prestador (") + FormataCPFCNPJ(prestador) +
                   QStringLiteral(") diferente do \n") + QStringLiteral("CNPJ da empresa (") +
                   FormataCPFCNPJ(CNPJEmpresa) + QStringLiteral(").\n\n") +
                   QStringLiteral("Arquivo não importado."));
}

void AvisaErro(const QString& arquivo, const ErroNfse& erro) {
    MostraMensagem(QStringLiteral("Arquivo ") + QFileInfo(arquivo).fileName() + QStringLiteral(", linha ") +
                   QString::number(erro.linha) + QStringLiteral(": ") + erro.motivo +
                   QStringLiteral(".\n\nNenhuma nota foi importada."));
}

const QString LembreteCanceladas =
    QStringLiteral("Informe as notas CANCELADAS.\nInforme as notas CANCELADAS.\nInforme as notas "
                   "CANCELADAS.\nInforme as notas "
                   "CANCELADAS.\nInforme as notas CANCELADAS.");

} // namespace

LeiauteNfse LeiauteDoMunicipio(const QString& municipio) {
    const QString m = municipio.trimmed();
    if (m == u"ARACAJU") return LeiauteNfse::InfNfsePasta;
    if (m == u"SALVADOR") return LeiauteNfse::CsvA;
    if (m == u"LAURO DE FREITAS") return LeiauteNfse::CsvB;
    if (m == u"ILHEUS") return LeiauteNfse::XmlNfse;
    if (m == u"FEIRA DE SANTANA") return LeiauteNfse::InfNfse;
    return LeiauteNfse::Nenhum;
}

int ImportaNfse(LeiauteNfse leiaute, const QString& arquivo) {
    QStringList arquivos, outros;
    if (leiaute == LeiauteNfse::InfNfsePasta)
        ListaArquivos(QFileInfo(plataforma::MapeiaCaminho(arquivo)).absolutePath(), arquivos, false, &outros);
    else
        arquivos << arquivo;
    if (!outros.isEmpty()) MostraMensagem(NomeiaIgnorados(outros).join(u'\r'));

    // Every file is read before anything is written: a file that can't be read imports nothing at all.
    QList<NotaNfse> notas;
    bool parouNoPrestador = false;
    QString prestador;
    for (const QString& a : arquivos) {
        LeituraNfse l;
        switch (leiaute) {
        case LeiauteNfse::InfNfse:
        case LeiauteNfse::InfNfsePasta:
            l = LeInfNfse(a);
            break;
        case LeiauteNfse::XmlNfse:
            l = LeXmlNfse(a);
            break;
        case LeiauteNfse::CsvA:
            l = LeCsv(a, true);
            break;
        case LeiauteNfse::CsvB:
            l = LeCsv(a, false);
            break;
        case LeiauteNfse::Nenhum:
            MostraMensagem(QStringLiteral("Modelo de XML não definido."));
            return -1;
        }
        if (l.erro) {
            AvisaErro(a, *l.erro);
            return -1;
        }
        if (l.prestadorDiferente) {
            // The folder's earlier files are still imported; this one and the later ones are not.
            parouNoPrestador = true;
            prestador = l.prestador;
            break;
        }
        notas << l.notas;
    }
    int gravadas = 0;
    if (!notas.isEmpty()) {
        TransacaoBanco transacao;
        gravadas = Grava(notas);
        transacao.Confirma();
    }
    if (parouNoPrestador) {
        AvisaPrestador(prestador);
        return -1;
    }
    switch (leiaute) {
    case LeiauteNfse::InfNfsePasta:
        MostraMensagem(QStringLiteral("Arquivos Importados."));
        MostraMensagem(LembreteCanceladas);
        break;
    case LeiauteNfse::InfNfse:
    case LeiauteNfse::XmlNfse:
        MostraMensagem(QStringLiteral("Arquivo Importado."));
        MostraMensagem(LembreteCanceladas);
        break;
    default:
        MostraMensagem(QStringLiteral("Arquivo Importado."));
        break;
    }
    return gravadas;
}

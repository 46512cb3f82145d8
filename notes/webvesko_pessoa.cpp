#include "notes/webvesko_pessoa.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documento_xml.h"
#include "core/documentos.h"
#include "core/moeda.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "registries/pessoa_cadastro.h"

#include <optional>

namespace {

// The seller named by the web order, among the sellers only: its key when the text is one, otherwise
// the seller of exactly that name. A customer or supplier of the same name is never taken; several
// sellers of the name are asked about, each named. 0: none; -1: the user gave up.
int VendedorDoPedido(const QString& texto) {
    bool numero = false;
    const qint64 chave = texto.toLongLong(&numero);
    QString filtro = QStringLiteral("upper(trim(p_nome))=") + TextoSQL(texto.trimmed().toUpper());
    if (numero && chave > 0 && chave <= 2147483647)
        filtro = QStringLiteral("(p_id=") + QString::number(chave) + QStringLiteral(" or ") + filtro + u')';
    TNQuery q(QStringLiteral("select p_id,p_nome,p_cpf_cnpj from cliente where p_vendedor=\"S\" and ") +
              filtro + QStringLiteral(" order by p_id"));
    QList<int> ids;
    QStringList nomes;
    for (; !q.Eof(); q.Next()) {
        const int id = q.FieldByName(QStringLiteral("P_ID")).AsInteger();
        // The key names its seller even when another seller's name is those digits.
        if (numero && id == chave) return id;
        ids << id;
        nomes << QString::number(id) + QStringLiteral(" - ") +
                     q.FieldByName(QStringLiteral("P_NOME")).AsString().trimmed() + QStringLiteral(" (") +
                     q.FieldByName(QStringLiteral("P_CPF_CNPJ")).AsString().trimmed() + u')';
    }
    if (ids.isEmpty()) return 0;
    if (ids.size() == 1) return ids.first();
    const int i = EscolheOpcao(QStringLiteral("Há mais de um vendedor com o nome \"") + texto +
                                   QStringLiteral("\". Escolha qual:"),
                               nomes, false, 0);
    return i > 0 && i <= ids.size() ? ids[i - 1] : -1;
}

bool RotinaDeFilial(int rotina) {
    return rotina == 2 || rotina == 4 || rotina == 8 || rotina == 11 || rotina == 12;
}

QString Simples(const QString& texto) {
    return RemoveCaracteresEspeciais(texto);
}

QString Maiusculo(const QString& texto, int largura) {
    return CortaTexto(Simples(texto).toUpper(), largura);
}

// A figure of the person as the document's reader takes the items' ("1500.00", "1.500,00"): none when
// empty, refused with its cause when it is no number, negative or above `maximo`, or a fraction where
// only whole ones go.
std::optional<Moeda> Numero(const QString& texto, const QString& refusa, Moeda maximo = Moeda(),
                            bool inteiro = false) {
    if (texto.isEmpty()) return Moeda();
    Moeda m;
    if (!Moeda::DeTexto(texto, m) || m < Moeda() || (maximo > Moeda() && m > maximo) ||
        (inteiro && m.Bruto() % Moeda::Escala != 0)) {
        MostraMensagem(refusa + QStringLiteral(": \"") + texto + QStringLiteral("\"."));
        return std::nullopt;
    }
    return m;
}

int CodigoCidade(const QString& uf, const QString& cidade) {
    const QString codigo =
        Bdfb->SelectUmValor(QStringLiteral("select codigo from ta_cidade where uf=") + TextoSQL(uf) +
                            QStringLiteral(" and nome=") + TextoSQL(cidade));
    bool ok = false;
    const int c = codigo.trimmed().toInt(&ok);
    return ok ? c : 0;
}

} // namespace

QString TdmoB::GrupoPessoaWebVesko(int rotina) {
    if (rotina == 1 || rotina == 16 || rotina == 18 || rotina == 23) return QStringLiteral("INF_CLIENTE");
    if (RotinaDeFilial(rotina)) return QStringLiteral("INF_UNIDADE_DESTINO");
    return QStringLiteral("INF_FORNECEDOR");
}

int TdmoB::CadastraPessoaXML_vesko(const QString& xml, int rotina, int not_id) {
    if (xml.trimmed().isEmpty()) return -1;
    const QString grupo = GrupoPessoaWebVesko(rotina);
    // From the parsed reply: a group in a comment or CDATA is no person, references come decoded.
    const ElementoXML resposta = LeDocumentoXML(xml);
    const auto valor = [&](const char* tag) {
        return ValorXMLGrupo(&resposta, grupo, QString::fromLatin1(tag));
    };

    const QString nome = Maiusculo(valor("NOME"), 100);
    if (not_id != 0 && nome.left(10) == QLatin1String("CONSUMIDOR")) return -1;
    const QString documento = NormalizaCPFCNPJ(valor("CPF_CNPJ"));
    if (documento.size() == 11) {
        if (!ValidaCPF(documento)) {
            MostraMensagem(QStringLiteral("CPF Inválido."));
            return -1;
        }
    } else if (!ValidaCNPJ(documento)) {
        MostraMensagem(QStringLiteral("CNPJ Inválido."));
        return -1;
    }
    const QString uf = valor("UF").toUpper();
    if (!RotinaDeFilial(rotina) && !UFValida(uf)) {
        MostraMensagem(QStringLiteral("Estado inválido: ") + uf);
        return -1;
    }
    QString ie = QStringLiteral("ISENTO");
    if (not_id == 0) {
        const QString normalizada = NormalizaIE(valor("IE"));
        bool numero = false;
        const qlonglong n = normalizada.toLongLong(&numero);
        if (!normalizada.isEmpty() && !(numero && n == 0)) {
            ie = normalizada;
            if (!RotinaDeFilial(rotina) && !ValidaIE(ie, uf, true)) return -1;
        }
    }
    if (not_id == 0 && nome.isEmpty()) {
        MostraMensagem(QStringLiteral("O nome do destinatário não foi preenchido."));
        return -1;
    }
    QString logradouro = Maiusculo(valor("LOGRADOURO"), 80);
    QString numeroEnd = valor("NUMERO");
    QString complemento = Maiusculo(valor("COMPLEMENTO"), 60);
    if (complemento == QLatin1String("-")) complemento.clear();
    QString bairro = Maiusculo(valor("BAIRRO"), 60);
    QString cidade = Maiusculo(RemoveAcentos(RemoveAspas(valor("CIDADE"))), 70);
    QString cep = SoNumeros(valor("CEP")).left(8);
    int codigoCidade = CodigoCidade(uf, cidade);
    if (not_id == 0 && codigoCidade == 0) {
        const QString daFaixa =
            Bdfb->SelectUmValor(QStringLiteral("select first 1 nome from ta_cep where cep_ini<=") +
                                TextoSQL(cep) + QStringLiteral(" and cep_fin>=") + TextoSQL(cep));
        if (!daFaixa.trimmed().isEmpty()) {
            cidade = Maiusculo(daFaixa.trimmed(), 70);
            codigoCidade = CodigoCidade(uf, cidade);
        }
        if (codigoCidade == 0) {
            MostraMensagemTempo(QStringLiteral("Cidade Inexistente.\r\r") + cidade, 10);
            return -1;
        }
    }
    QString telResidencial = Simples(valor("TEL_RESIDENCIAL"));
    const QString telComercial = Simples(valor("TEL_COMERCIAL"));
    const QString telCelular = Simples(valor("TEL_CELULAR"));
    const QString email = CortaTexto(Simples(valor("EMAIL")), 150);
    const QString fantasia = Simples(valor("NOME_FANTASIA"));
    const QString vendedor = Simples(valor("NOME_VENDEDOR"));

    if (not_id != 0) {
        if (codigoCidade == 0)
            MostraMensagem(
                QStringLiteral("A cidade \"") + cidade + QStringLiteral("\" não existe para o estado ") + uf +
                QStringLiteral("\r\r") + QStringLiteral("Cliente: ") + nome + QStringLiteral("\r\r") +
                QStringLiteral("Verifique se o nome está escrito corretamente ou") + QStringLiteral("\r") +
                QStringLiteral("se esta localidade é apenas um distrito de outra cidade.") +
                QStringLiteral("\r\r") + QStringLiteral("A NFC-e será gerada sem endereço."));
        QString ufNota = uf;
        if (uf != UFEmpresa || codigoCidade == 0) {
            logradouro.clear();
            numeroEnd.clear();
            complemento.clear();
            bairro.clear();
            cidade.clear();
            cep.clear();
            telResidencial.clear();
            codigoCidade = 0;
            ufNota = UFEmpresa;
        }
        const QString id = QString::number(not_id);
        const QString municipio = codigoCidade == 0 ? QStringLiteral("null") : QString::number(codigoCidade);
        // Into a quote only: a confirmed note keeps the recipient it was issued to.
        TransacaoBanco t;
        t.Reivindica(QStringLiteral("update notas set CF_CPF_CNPJ=") + TextoSQL(documento) +
                         QStringLiteral(",CF_NOME=") + TextoSQL(CortaTexto(nome, 60)) +
                         QStringLiteral(",CF_IE=\"ISENTO\" where not_id=") + id +
                         QStringLiteral(" and coalesce(NOT_SITUACAO,\"\")<>\"N\""),
                     QStringLiteral("Esta é uma nota confirmada e não pode ser alterada."));
        t.Executa(QStringLiteral("update or insert into notas_dest(NOT_ID,DEST_CNPJ_CPF,DEST_XNOME,DEST_XLGR,"
                                 "DEST_NRO,DEST_XCPL,DEST_XBAIRRO,DEST_CMUN,DEST_XMUN,DEST_UF,DEST_CEP,"
                                 "DEST_CPAIS,DEST_FONE,DEST_IE)values(") +
                  id + u',' + TextoSQL(documento) + u',' + TextoSQL(CortaTexto(nome, 60)) + u',' +
                  TextoSQL(CortaTexto(logradouro, 60)) + u',' + TextoSQL(CortaTexto(numeroEnd, 10)) + u',' +
                  TextoSQL(CortaTexto(complemento, 60)) + u',' + TextoSQL(CortaTexto(bairro, 60)) + u',' +
                  municipio + u',' + TextoSQL(CortaTexto(cidade, 60)) + u',' + TextoSQL(ufNota.left(2)) +
                  u',' + TextoSQL(cep) + QStringLiteral(",1058,") + TextoSQL(CortaTexto(telResidencial, 14)) +
                  QStringLiteral(",\"ISENTO\")matching(NOT_ID)"));
        t.Confirma();
        return 0;
    }

    const QString achado = Bdfb->SelectUmValor(
        QStringLiteral("select first 1 p_id from cliente where p_cpf_cnpj=") + TextoSQL(documento));
    bool existe = false;
    int p_id = achado.trimmed().toInt(&existe);
    if (RotinaDeFilial(rotina) && rotina != 11 && rotina != 12) {
        if (documento.left(8) != NormalizaCPFCNPJ(CNPJEmpresa).left(8)) {
            MostraMensagem(QStringLiteral("Destinatário da requisição não é uma filial.\rCnpj ") +
                           FormataCPFCNPJ(documento));
            return -1;
        }
        if (!existe) {
            MostraMensagem(QStringLiteral("Filial não cadastrada."));
            return -1;
        }
        return p_id;
    }
    if (rotina == 11) {
        if (documento != NormalizaCPFCNPJ(CNPJEmpresa)) {
            MostraMensagem(QStringLiteral("Destinatário da baixa de sucata não é a própria unidade.\rCnpj ") +
                           FormataCPFCNPJ(documento));
            return -1;
        }
        if (!existe) {
            MostraMensagem(QStringLiteral("Própria unidade não cadastrada."));
            return -1;
        }
        return p_id;
    }
    if (rotina == 12 || rotina == 23) {
        // These documents never register a person: it must be there already.
        if (!existe) {
            MostraMensagem(QStringLiteral("Pessoa não cadastrada: ") + nome + QStringLiteral("\rCnpj ") +
                           FormataCPFCNPJ(documento));
            return -1;
        }
        return p_id;
    }
    if (rotina != 1 && rotina != 10 && rotina != 16 && rotina != 18) return -1;
    if (existe && valor("ATUALIZAR_CADASTRO") == QLatin1String("N")) return p_id;
    const std::optional<Moeda> comissao =
        Numero(valor("COMISSAO_VENDEDOR"), QStringLiteral("Comissão do vendedor inválida"), Moeda(100));
    if (!comissao) return -1;
    const std::optional<Moeda> limite =
        Numero(valor("LIMITE_CREDITO"), QStringLiteral("Limite de crédito inválido"));
    if (!limite) return -1;
    const std::optional<Moeda> prazo =
        Numero(valor("PRAZO_DIAS"), QStringLiteral("Prazo em dias inválido"), Moeda(9999), true);
    if (!prazo) return -1;
    int idVendedor = ValorNulo;
    if (!vendedor.isEmpty()) {
        const int v = VendedorDoPedido(vendedor);
        if (v < 0) return -1;
        if (v > 0) idVendedor = v;
    }
    DadosPessoa p;
    p.nome = nome;
    p.apelido = fantasia;
    p.cpfCnpj = documento;
    p.ie = ie;
    p.endereco = logradouro;
    p.nro = numeroEnd;
    p.complemento = complemento;
    p.bairro = bairro;
    p.cidade = cidade;
    p.uf = uf;
    p.cep = cep;
    p.tel = telResidencial;
    p.fax = telComercial;
    p.cel = telCelular;
    p.email = email;
    p.idVendedor = idVendedor;
    p.comissao = comissao->ParaDouble();
    p.limite = limite->ParaDouble();
    p.prazo = int(prazo->Bruto() / Moeda::Escala);
    p.cadastro = p.abertura = DataHoraServidor;
    if (!existe) return CadastraPessoaUnica(p);
    p.p_id = p_id;
    TransacaoBanco t;
    GravaDadosPessoa(t, p, false);
    t.Confirma();
    return p_id;
}

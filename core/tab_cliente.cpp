#include "core/tab_cliente.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/errobanco.h"
#include "core/numerosdatas.h"
#include "core/reivindica_registro.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"

#include <vector>

namespace {

constexpr int CidadeExterior = 9999999;

QString Numero(int valor) {
    return QString::number(valor);
}

// ValorNulo stands for no value.
QString InteiroOuNulo(int valor) {
    return valor == ValorNulo ? QStringLiteral("NULL") : Numero(valor);
}

// A one-letter flag; an unset one is written as a blank, as the system always stored it.
QString Letra(QChar c) {
    return c.isNull() ? QStringLiteral(" ") : QString(c);
}

QChar SimNao(QChar c) {
    return c == u'S' ? u'S' : u'N';
}

QString SemBrancosDireita(const QString& texto) {
    qsizetype fim = texto.size();
    while (fim > 0 && texto.at(fim - 1).unicode() <= 32)
        --fim;
    return texto.left(fim);
}

QString Nome(const QString& texto, int largura) {
    return CortaTexto(RemoveCaracteresEspeciais(texto).toUpper(), largura);
}

// City and country names are compared with the reference tables, which hold them without accents.
QString NomeLugar(const QString& texto) {
    return Nome(RemoveAcentos(RemoveAspas(texto)), 60);
}

struct Telefone {
    QString ddd;
    QString numero;
};

Telefone SeparaTelefone(const QString& texto) {
    // Read as a number, so a zero typed before the area code disappears.
    const QString numero = QString::number(CortaTexto(SoNumeros(texto), 12).toLongLong());
    if (numero.size() >= 10) return {numero.left(2), numero.mid(2, 9)};
    if (numero.size() < 8) return {};
    return {QString(), numero};
}

} // namespace

bool ConfereTelefone(QString& ddd, QString& numero) {
    QString area = SoNumeros(ddd);
    QString fone = SoNumeros(numero);
    while (area.startsWith(u'0'))
        area.remove(0, 1);
    if (area.isEmpty() && (fone.size() == 10 || fone.size() == 11)) {
        area = fone.left(2);
        fone = fone.mid(2);
    }
    if (fone.isEmpty() && !area.isEmpty()) return false;
    if (!fone.isEmpty() && (fone.size() < 8 || fone.size() > 9)) return false;
    if (!area.isEmpty() && area.size() != 2) return false;
    ddd = area;
    numero = fone;
    return true;
}

namespace {

QString SubSelectPais(const QString& pais) {
    return QStringLiteral("(SELECT CODIGO FROM TA_PAIS WHERE NOME=") + TextoSQL(pais) + u')';
}

// The person as it is written: every text cleaned and every derived column worked out.
struct Pessoa {
    int id = 0;
    QString nome, apelido, pfpj, documento, ie, endereco, nro, complemento, bairro;
    int codCidade = ValorNulo;
    QString cidade, uf, cep, pais;
    Telefone tel, fax, cel;
    QString contato, email, im, transportadora, cliFor, vendedor;
    int idVend = ValorNulo;
    double comissao = 0, limite = 0;
    int prazo = 0;
    QString distribuidor;
    QDateTime dtCad, dtAber;
    QString ativo;
    // none: the stored nature stays (a new person has none)
    std::optional<QString> natRet;
};

int CodigoCidade(const QString& uf, const QString& cidade) {
    bool achou = false;
    const int codigo = Bdfb->SelectUmValor(QStringLiteral("SELECT CODIGO FROM TA_CIDADE WHERE UF=") +
                                           TextoSQL(uf) + QStringLiteral(" and nome=") + TextoSQL(cidade))
                           .toInt(&achou);
    return achou ? codigo : ValorNulo;
}

void DefineDocumentos(Pessoa& p) {
    if (p.uf == u"EX") {
        p.pais = NomeLugar(p.pais);
        p.codCidade = CidadeExterior;
        p.documento.clear();
        p.ie = QStringLiteral("ISENTO");
        p.pfpj = QStringLiteral("E");
        p.distribuidor = QStringLiteral("N");
        return;
    }
    p.pais = QStringLiteral("BRASIL");
    p.codCidade = CodigoCidade(p.uf, p.cidade);
    if (!ValidaCNPJ(p.documento) && !ValidaCPF(p.documento)) p.documento.clear();
    // The registration stays as the registry states it: a rural producer with a CPF is a contributor too.
    if (p.documento.size() == 14) {
        p.pfpj = QStringLiteral("J");
    } else {
        p.pfpj = QStringLiteral("F");
        p.distribuidor = QStringLiteral("N");
    }
}

void Insere(const Pessoa& p) {
    const QStringList valores = {
        Numero(p.id),
        TextoSQL(p.nome, QStringLiteral("P_NOME")),
        TextoSQL(p.apelido, QStringLiteral("P_APELIDO")),
        TextoSQL(p.pfpj, QStringLiteral("P_PFPJ")),
        TextoSQL(p.documento, QStringLiteral("P_CPF_CNPJ")),
        TextoSQL(p.ie, QStringLiteral("P_IE")),
        TextoSQL(p.endereco, QStringLiteral("P_ENDERECO")),
        TextoSQL(p.nro, QStringLiteral("P_NRO")),
        TextoSQL(p.complemento, QStringLiteral("P_COMPLEMENTO")),
        TextoSQL(p.bairro, QStringLiteral("P_BAIRRO")),
        InteiroOuNulo(p.codCidade),
        TextoSQL(p.cidade, QStringLiteral("P_CIDADE")),
        TextoSQL(p.uf, QStringLiteral("P_UF")),
        TextoSQL(p.cep, QStringLiteral("P_CEP")),
        SubSelectPais(p.pais),
        TextoSQL(p.pais, QStringLiteral("P_PAIS")),
        TextoSQL(p.tel.ddd, QStringLiteral("P_TEL_DDD")),
        TextoSQL(p.tel.numero, QStringLiteral("P_TEL_NUM")),
        TextoSQL(p.fax.ddd, QStringLiteral("P_FAX_DDD")),
        TextoSQL(p.fax.numero, QStringLiteral("P_FAX_NUM")),
        TextoSQL(p.cel.ddd, QStringLiteral("P_CEL_DDD")),
        TextoSQL(p.cel.numero, QStringLiteral("P_CEL_NUM")),
        TextoSQL(p.contato, QStringLiteral("CLI_CONTATO")),
        TextoSQL(p.email, QStringLiteral("P_EMAIL")),
        TextoSQL(p.im, QStringLiteral("P_IM")),
        TextoSQL(p.transportadora, QStringLiteral("P_TRANSPORTADORA")),
        TextoSQL(p.cliFor, QStringLiteral("P_CLI_FOR")),
        TextoSQL(p.vendedor, QStringLiteral("P_VENDEDOR")),
        InteiroOuNulo(p.idVend),
        NumeroSQL(p.comissao),
        NumeroSQL(p.limite),
        Numero(p.prazo),
        TextoSQL(p.distribuidor, QStringLiteral("CLI_DISTRIBUIDOR")),
        Numero(IdUsuario),
        Numero(IdUsuario),
        DataSQL(p.dtCad),
        // a birth date not given is none
        p.dtAber.isValid() ? DataSQL(p.dtAber) : QStringLiteral("NULL"),
        // A new person is active whatever the screen sent.
        TextoSQL(QStringLiteral("S")),
        QStringLiteral("1"),
        p.natRet && !p.natRet->isEmpty() ? TextoSQL(*p.natRet) : QStringLiteral("NULL"),
    };
    Bdfb->ExecSQL(
        QStringLiteral("INSERT INTO CLIENTE(P_ID,P_NOME,P_APELIDO,P_PFPJ,P_CPF_CNPJ,P_IE,P_ENDERECO,"
                       "P_NRO,P_COMPLEMENTO,P_BAIRRO,P_COD_CIDADE,P_CIDADE,P_UF,P_CEP,P_COD_PAIS,"
                       "P_PAIS,P_TEL_DDD,P_TEL_NUM,P_FAX_DDD,P_FAX_NUM,P_CEL_DDD,P_CEL_NUM,"
                       "CLI_CONTATO,P_EMAIL,P_IM,P_TRANSPORTADORA,P_CLI_FOR,P_VENDEDOR,P_ID_VEND,"
                       "P_COM_V,P_LIMITE,P_PRAZO,CLI_DISTRIBUIDOR,USU_ID_C,USU_ID_A,P_DT_CAD,"
                       "P_DT_ABER,P_ATIVO,VERSAO_REGISTRO,P_NAT_RET)VALUES(") +
        valores.join(u',') + u')');
}

// A column whose stored value differs from the new one, both as a person reads them.
struct Mudanca {
    QString coluna, antes, depois;
};

QString ComoNumero(const TCampo& campo) {
    return campo.IsNull() ? QStringLiteral("(vazio)") : campo.AsString().trimmed();
}

// The SET list of the columns whose stored value differs from the new one.
class Diferencas {
public:
    explicit Diferencas(const TNQuery& linha) : linha_(linha) {}

    void Texto(const QString& coluna, const QString& novo) {
        const QString antes = SemBrancosDireita(linha_.FieldByName(coluna).AsString());
        if (antes != SemBrancosDireita(novo)) Acrescenta(coluna, TextoSQL(novo, coluna), antes, novo);
    }
    // NULL on either side counts as ValorNulo; two NULLs are no change.
    void InteiroNulo(const QString& coluna, int novo) {
        const TCampo guardado = linha_.FieldByName(coluna);
        if (guardado.IsNull() && novo == ValorNulo) return;
        if ((guardado.IsNull() ? ValorNulo : guardado.AsInteger()) != novo)
            Acrescenta(coluna, InteiroOuNulo(novo), ComoNumero(guardado),
                       novo == ValorNulo ? QStringLiteral("(vazio)") : Numero(novo));
    }
    void Inteiro(const QString& coluna, int novo) {
        const TCampo guardado = linha_.FieldByName(coluna);
        if (guardado.AsInteger() != novo)
            Acrescenta(coluna, Numero(novo), ComoNumero(guardado), Numero(novo));
    }
    // Four decimals count, so noise below them writes nothing.
    void Valor(const QString& coluna, double novo) {
        const TCampo guardado = linha_.FieldByName(coluna);
        if (Arredonda4(guardado.AsFloat()) != Arredonda4(novo))
            Acrescenta(coluna, NumeroSQL(novo), ComoNumero(guardado), NumeroSQL(novo));
    }
    // Only the date counts.
    // An invalid date is stored as NULL.
    void Data(const QString& coluna, const QDateTime& novo) {
        const TCampo campo = linha_.FieldByName(coluna);
        const QString antes = campo.IsNull() ? QString() : DataSQL(campo.AsDateTime());
        const QString depois = novo.isValid() ? DataSQL(novo) : QString();
        if (antes != depois)
            Acrescenta(coluna, novo.isValid() ? depois : QStringLiteral("NULL"),
                       campo.IsNull() ? QStringLiteral("(vazio)") : FormataData(campo.AsDateTime().date()),
                       novo.isValid() ? FormataData(novo.date()) : QStringLiteral("(vazio)"));
    }
    void Pais(const QString& novo) {
        const QString antes = SemBrancosDireita(linha_.FieldByName(QStringLiteral("P_PAIS")).AsString());
        if (antes != novo) {
            lista_ += QStringLiteral("P_COD_PAIS=") + SubSelectPais(novo) + u',';
            Acrescenta(QStringLiteral("P_PAIS"), TextoSQL(novo), antes, novo);
        }
    }
    // An empty text is stored as NULL.
    void TextoNulo(const QString& coluna, const QString& novo) {
        const QString antes = linha_.FieldByName(coluna).AsString().trimmed();
        if (antes != novo)
            Acrescenta(coluna, novo.isEmpty() ? QStringLiteral("NULL") : TextoSQL(novo, coluna), antes, novo);
    }
    void Usuario() {
        const TCampo guardado = linha_.FieldByName(QStringLiteral("USU_ID_A"));
        if (guardado.IsNull() || guardado.AsInteger() != IdUsuario)
            lista_ += QStringLiteral("USU_ID_A=") + Numero(IdUsuario) + u',';
    }

    bool Vazia() const { return lista_.isEmpty(); }
    const QString& Lista() const { return lista_; }
    const std::vector<Mudanca>& Mudancas() const { return mudancas_; }

private:
    void Acrescenta(const QString& coluna, const QString& valor, const QString& antes,
                    const QString& depois) {
        lista_ += coluna + u'=' + valor + u',';
        mudancas_.push_back({coluna, antes, depois});
    }

    const TNQuery& linha_;
    QString lista_;
    std::vector<Mudanca> mudancas_;
};

void Compara(const Pessoa& p, Diferencas& d) {
    d.Texto(QStringLiteral("P_NOME"), p.nome);
    d.Texto(QStringLiteral("P_APELIDO"), p.apelido);
    d.Texto(QStringLiteral("P_PFPJ"), p.pfpj);
    d.Texto(QStringLiteral("P_CPF_CNPJ"), p.documento);
    d.Texto(QStringLiteral("P_IE"), p.ie);
    d.Texto(QStringLiteral("P_ENDERECO"), p.endereco);
    d.Texto(QStringLiteral("P_NRO"), p.nro);
    d.Texto(QStringLiteral("P_COMPLEMENTO"), p.complemento);
    d.Texto(QStringLiteral("P_BAIRRO"), p.bairro);
    d.InteiroNulo(QStringLiteral("P_COD_CIDADE"), p.codCidade);
    d.Texto(QStringLiteral("P_CIDADE"), p.cidade);
    d.Texto(QStringLiteral("P_UF"), p.uf);
    d.Texto(QStringLiteral("P_CEP"), p.cep);
    d.Pais(p.pais);
    d.Texto(QStringLiteral("P_TEL_DDD"), p.tel.ddd);
    d.Texto(QStringLiteral("P_TEL_NUM"), p.tel.numero);
    d.Texto(QStringLiteral("P_FAX_DDD"), p.fax.ddd);
    d.Texto(QStringLiteral("P_FAX_NUM"), p.fax.numero);
    d.Texto(QStringLiteral("P_CEL_DDD"), p.cel.ddd);
    d.Texto(QStringLiteral("P_CEL_NUM"), p.cel.numero);
    d.Texto(QStringLiteral("CLI_CONTATO"), p.contato);
    d.Texto(QStringLiteral("P_EMAIL"), p.email);
    d.Texto(QStringLiteral("P_IM"), p.im);
    d.Texto(QStringLiteral("P_TRANSPORTADORA"), p.transportadora);
    d.Texto(QStringLiteral("P_CLI_FOR"), p.cliFor);
    d.Texto(QStringLiteral("P_VENDEDOR"), p.vendedor);
    d.InteiroNulo(QStringLiteral("P_ID_VEND"), p.idVend);
    d.Valor(QStringLiteral("P_COM_V"), p.comissao);
    d.Valor(QStringLiteral("P_LIMITE"), p.limite);
    d.Inteiro(QStringLiteral("P_PRAZO"), p.prazo);
    d.Texto(QStringLiteral("CLI_DISTRIBUIDOR"), p.distribuidor);
    d.Data(QStringLiteral("P_DT_CAD"), p.dtCad);
    d.Data(QStringLiteral("P_DT_ABER"), p.dtAber);
    d.Texto(QStringLiteral("P_ATIVO"), p.ativo);
    if (p.natRet) d.TextoNulo(QStringLiteral("P_NAT_RET"), *p.natRet);
    if (d.Vazia()) return;
    d.Usuario();
}

// The row's version as read: every change through here counts it up, a row never changed has none.
int VersaoDe(const TNQuery& linha) {
    const TCampo versao = linha.FieldByName(QStringLiteral("VERSAO_REGISTRO"));
    return versao.IsNull() ? 0 : versao.AsInteger();
}

// The changed columns, claimed on the version the row was read with.
QString SQLAtualiza(const Pessoa& p, const Diferencas& d, int versaoLida) {
    return QStringLiteral("UPDATE CLIENTE SET ") + d.Lista() +
           QStringLiteral("VERSAO_REGISTRO=COALESCE(VERSAO_REGISTRO+1,1)WHERE P_ID=") + Numero(p.id) +
           QStringLiteral(" AND COALESCE(VERSAO_REGISTRO,0)=") + Numero(versaoLida);
}

// `versaoTela`: the version the caller showed the person with (-1: none), which the row must still have.
void Atualiza(const Pessoa& p, const TNQuery& linha, int versaoTela) {
    const int versao = VersaoDe(linha);
    if (versaoTela >= 0 && versao != versaoTela) {
        TransacaoBanco t;
        t.Recusa(MsgRegistroMudouOutraEstacao);
    }
    Diferencas d(linha);
    Compara(p, d);
    if (d.Vazia()) return;
    TransacaoBanco t;
    t.Reivindica(SQLAtualiza(p, d, versao), MsgRegistroMudouOutraEstacao);
    t.Confirma();
}

// A failed read was shown to the user; the caller's operation stops there.
[[noreturn]] void AbortaLeitura(const ErroBanco& erro) {
    MostraMensagem(erro.Mensagem());
    throw AbortaSilencioso{};
}

// The stored row, passed back in the form Insert_Update takes.
struct Argumentos {
    int id = 0;
    QString nome, apelido, documento, ie, endereco, nro, complemento, bairro, cidade, uf, cep, pais;
    QString tel, fax, cel, contato, email, im, cliFor;
    QChar transportadora, vendedor, distribuidor, ativo;
    int idVend = ValorNulo;
    double comissao = 0, limite = 0;
    int prazo = 0;
    QDateTime dtCad, dtAber;
    std::optional<QString> natRet;
};

QChar PrimeiraLetra(const TCampo& campo) {
    const QString texto = campo.AsString().trimmed();
    return texto.isEmpty() ? QChar(u' ') : texto.at(0);
}

Argumentos LeArgumentos(const TNQuery& q) {
    const auto texto = [&q](const char* coluna) {
        return q.FieldByName(QString::fromLatin1(coluna)).AsString();
    };
    const auto campo = [&q](const char* coluna) { return q.FieldByName(QString::fromLatin1(coluna)); };
    Argumentos a;
    a.id = campo("P_ID").AsInteger();
    a.nome = texto("P_NOME");
    a.apelido = texto("P_APELIDO");
    a.documento = texto("P_CPF_CNPJ");
    a.ie = texto("P_IE");
    a.endereco = texto("P_ENDERECO");
    a.nro = texto("P_NRO");
    a.complemento = texto("P_COMPLEMENTO");
    a.bairro = texto("P_BAIRRO");
    a.cidade = texto("P_CIDADE");
    a.uf = texto("P_UF");
    a.cep = texto("P_CEP");
    a.pais = texto("P_PAIS");
    // Area code and number together, so that the split is done again.
    a.tel = texto("P_TEL_DDD") + texto("P_TEL_NUM");
    a.fax = texto("P_FAX_DDD") + texto("P_FAX_NUM");
    a.cel = texto("P_CEL_DDD") + texto("P_CEL_NUM");
    a.contato = texto("CLI_CONTATO");
    a.email = texto("P_EMAIL");
    a.im = texto("P_IM");
    a.transportadora = PrimeiraLetra(campo("P_TRANSPORTADORA"));
    a.cliFor = texto("P_CLI_FOR");
    a.vendedor = PrimeiraLetra(campo("P_VENDEDOR"));
    a.idVend = campo("P_ID_VEND").IsNull() ? ValorNulo : campo("P_ID_VEND").AsInteger();
    a.comissao = campo("P_COM_V").AsFloat();
    a.limite = campo("P_LIMITE").AsFloat();
    a.prazo = campo("P_PRAZO").AsInteger();
    a.distribuidor = PrimeiraLetra(campo("CLI_DISTRIBUIDOR"));
    a.dtCad = campo("P_DT_CAD").AsDateTime();
    a.dtAber = campo("P_DT_ABER").AsDateTime();
    a.ativo = PrimeiraLetra(campo("P_ATIVO"));
    return a;
}

// The person as Insert_Update writes it: every field cleaned, every derived column worked out.
Pessoa Limpa(const Argumentos& a) {
    Pessoa p;
    p.id = a.id;
    p.nome = Nome(a.nome, 100);
    p.apelido = Nome(a.apelido, 60);
    p.documento = CortaTexto(NormalizaCPFCNPJ(a.documento), 14);
    // The column holds 14 characters; a longer registration can't be valid anyway.
    p.ie = CortaTexto(NormalizaIE(a.ie), 14);
    p.endereco = Nome(a.endereco, 80);
    p.nro = Nome(a.nro, 10);
    p.complemento = Nome(a.complemento, 60);
    p.bairro = Nome(a.bairro, 60);
    p.cidade = NomeLugar(a.cidade);
    p.uf = Nome(a.uf, 2);
    if (!UFValida(p.uf)) p.uf = UFEmpresa;
    const QString cep = PreencheDireita(SoNumeros(a.cep), 8, u'0');
    p.cep = cep.left(5) + u'-' + cep.mid(5, 3);
    p.pais = a.pais;
    p.distribuidor = Letra(a.distribuidor);
    DefineDocumentos(p);

    p.tel = SeparaTelefone(a.tel);
    p.fax = SeparaTelefone(a.fax);
    p.cel = SeparaTelefone(a.cel);

    p.contato = Nome(a.contato, 30);
    p.email = CortaTexto(RemoveCaracteresEspeciais(a.email), 150);
    p.im = CortaTexto(a.im, 20);
    p.transportadora = SimNao(a.transportadora);
    p.vendedor = SimNao(a.vendedor);
    p.cliFor = CortaTexto(a.cliFor, 2);
    if (p.cliFor != u"F" && p.cliFor != u"CF") p.cliFor = QStringLiteral("C");
    p.idVend = a.idVend;
    p.comissao = a.comissao;
    p.limite = a.limite;
    p.prazo = a.prazo;
    p.dtCad = a.dtCad;
    p.dtAber = a.dtAber;
    p.ativo = Letra(a.ativo);
    if (a.natRet) p.natRet = CortaTexto(a.natRet->trimmed(), 2);

    return p;
}

} // namespace

void TTab_CLIENTE::Insert_Update(int P_ID, const QString& P_NOME, const QString& P_APELIDO,
                                 const QString& P_CPF_CNPJ, const QString& P_IE, const QString& P_ENDERECO,
                                 const QString& P_NRO, const QString& P_COMPLEMENTO, const QString& P_BAIRRO,
                                 const QString& P_CIDADE, const QString& P_UF, const QString& P_CEP,
                                 const QString& P_PAIS, const QString& P_TEL_NUM, const QString& P_FAX_NUM,
                                 const QString& P_CEL_NUM, const QString& CLI_CONTATO, const QString& P_EMAIL,
                                 const QString& P_IM, QChar P_TRANSPORTADORA, const QString& P_CLI_FOR,
                                 QChar P_VENDEDOR, int P_ID_VEND, double P_COM_V, double P_LIMITE,
                                 int P_PRAZO, QChar CLI_DISTRIBUIDOR, const QDateTime& P_DT_CAD,
                                 const QDateTime& P_DT_ABER, QChar P_ATIVO, int versaoLida,
                                 const std::optional<QString>& P_NAT_RET) {
    Argumentos a;
    a.id = P_ID;
    a.nome = P_NOME;
    a.apelido = P_APELIDO;
    a.documento = P_CPF_CNPJ;
    a.ie = P_IE;
    a.endereco = P_ENDERECO;
    a.nro = P_NRO;
    a.complemento = P_COMPLEMENTO;
    a.bairro = P_BAIRRO;
    a.cidade = P_CIDADE;
    a.uf = P_UF;
    a.cep = P_CEP;
    a.pais = P_PAIS;
    a.tel = P_TEL_NUM;
    a.fax = P_FAX_NUM;
    a.cel = P_CEL_NUM;
    a.contato = CLI_CONTATO;
    a.email = P_EMAIL;
    a.im = P_IM;
    a.transportadora = P_TRANSPORTADORA;
    a.cliFor = P_CLI_FOR;
    a.vendedor = P_VENDEDOR;
    a.idVend = P_ID_VEND;
    a.comissao = P_COM_V;
    a.limite = P_LIMITE;
    a.prazo = P_PRAZO;
    a.distribuidor = CLI_DISTRIBUIDOR;
    a.dtCad = P_DT_CAD;
    a.dtAber = P_DT_ABER;
    a.ativo = P_ATIVO;
    a.natRet = P_NAT_RET;
    const Pessoa p = Limpa(a);
    // A registration the check rejects is refused in words, never stored as another.
    if (p.ie != u"ISENTO" && !ValidaIE(p.ie, p.uf, true)) throw AbortaSilencioso{};

    const QString quantos =
        Bdfb->SelectUmValor(QStringLiteral("SELECT COUNT(*)FROM CLIENTE WHERE P_ID=") + Numero(P_ID));
    // An unanswered count decides nothing: the gateway has shown why, and the save stops.
    if (quantos.isEmpty()) throw AbortaSilencioso{};
    // A person shown for changing and deleted meanwhile is not written again.
    const auto nova = [&] {
        if (versaoLida >= 0) {
            TransacaoBanco t;
            t.Recusa(MsgRegistroApagadoOutraEstacao);
        }
        Insere(p);
    };
    if (quantos == u"0") {
        nova();
        return;
    }
    try {
        const TNQuery linha(QStringLiteral("SELECT * FROM CLIENTE WHERE P_ID=") + Numero(P_ID));
        // Removed by another workstation since the count.
        if (linha.Eof()) {
            nova();
            return;
        }
        Atualiza(p, linha, versaoLida);
    } catch (const ErroBanco& erro) {
        AbortaLeitura(erro);
    }
}

bool TTab_CLIENTE::Delete(const RegistroLido& lido) {
    return ReivindicaRegistroLido(lido, QStringLiteral("DELETE FROM CLIENTE"));
}

void TTab_CLIENTE::Valida(int P_ID) {
    // Each person's cleaned row compared with the stored one: what would change is listed and asked
    // about once, then written all together, each row claimed as it was read.
    struct Alteracao {
        QString pessoa;
        QString comando;
        std::vector<Mudanca> mudancas;
    };
    std::vector<Alteracao> alteracoes;
    bool algum = false;
    try {
        TNQuery q(P_ID == 0 ? QStringLiteral("SELECT * FROM CLIENTE ORDER BY P_ID")
                            : QStringLiteral("SELECT * FROM CLIENTE WHERE P_ID=") + Numero(P_ID));
        for (; !q.Eof(); q.Next()) {
            algum = true;
            const Pessoa p = Limpa(LeArgumentos(q));
            Diferencas d(q);
            Compara(p, d);
            if (d.Mudancas().empty()) continue;
            // The stored values kept in the SQL log with the statement that replaces them.
            QStringList antes;
            for (const Mudanca& m : d.Mudancas())
                antes << m.coluna + u'=' + m.antes;
            alteracoes.push_back(
                {Numero(p.id) + QStringLiteral(" - ") +
                     SemBrancosDireita(q.FieldByName(QStringLiteral("P_NOME")).AsString()),
                 SQLAtualiza(p, d, VersaoDe(q)) + QStringLiteral(" /* antes: ") +
                     antes.join(QStringLiteral("; ")).replace(QStringLiteral("*/"), QStringLiteral("* /")) +
                     QStringLiteral(" */"),
                 d.Mudancas()});
        }
    } catch (const ErroBanco& erro) {
        AbortaLeitura(erro);
    }
    if (!algum) return;
    if (!alteracoes.empty()) {
        QStringList listagem;
        TdmoB::CabecarioEmpresa(listagem);
        listagem << QStringLiteral(
                        "Validação do cadastro de pessoas: alterações a fazer (valor atual -> novo)")
                 << QString(100, u'-');
        for (const Alteracao& a : alteracoes) {
            listagem << a.pessoa;
            for (const Mudanca& m : a.mudancas)
                listagem << QStringLiteral("    ") + m.coluna + QStringLiteral(": \"") + m.antes +
                                QStringLiteral("\" -> \"") + m.depois + u'"';
        }
        // Without the listing the user could not see what would be replaced: nothing is asked.
        if (TdmoB::TelaRelatorioWeb(listagem).isEmpty()) return;
        if (!PerguntaSN(QStringLiteral("A validação alterará ") +
                            Numero(static_cast<int>(alteracoes.size())) +
                            QStringLiteral(" cadastro(s), como mostra a listagem. Confirma as alterações?"),
                        FocoNao))
            return;
        const bool gravou = EmTransacao([&](TransacaoBanco& t) {
            for (const Alteracao& a : alteracoes)
                t.Reivindica(a.comando,
                             QStringLiteral("O cadastro ") + a.pessoa +
                                 QStringLiteral(" foi alterado em outra estação durante a validação. "
                                                "Nenhuma alteração foi gravada."));
        });
        if (!gravou) return;
    }
    MostraMensagem(QStringLiteral("Validação concluida."));
}

QString TTab_CLIENTE::PNOME(int p_id) {
    return Bdfb->SelectUmValor(QStringLiteral("SELECT P_NOME FROM CLIENTE WHERE P_ID=") + Numero(p_id))
        .trimmed();
}

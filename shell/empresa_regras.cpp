#include "shell/empresa_regras.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/documentos.h"
#include "core/formularios.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/uf_emissora.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"

#include <QDialog>
#include <algorithm>

namespace {

// A text that is not a whole number counts as -1, so that it fails every range.
int Inteiro(const QString& texto) {
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : -1;
}

// Blank or nothing but zeros, however many were typed.
bool SoZeros(const QString& texto) {
    const QString t = texto.trimmed();
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c == u'0'; });
}

bool Vazio(const QString& texto) {
    return texto.trimmed().isEmpty();
}

} // namespace

QString NomeCidadeLimpo(const QString& nome) {
    return RemoveAcentos(RemoveAspas(nome.trimmed())).toUpper();
}

QString CodigoCidadeEmpresa(const QString& uf, const QString& municipio) {
    const QString codigo = Bdfb->SelectUmValor(QStringLiteral("select CODIGO from TA_CIDADE where UF=") +
                                               TextoSQL(uf.trimmed()) + QStringLiteral(" and NOME=") +
                                               TextoSQL(NomeCidadeLimpo(municipio)))
                               .trimmed();
    return codigo.size() == 7 ? codigo : QString();
}

QStringList CidadesDaUF(const QString& uf) {
    QStringList cidades;
    Bdfb->Consulta_Em_StringList(QStringLiteral("select NOME from TA_CIDADE where UF=") +
                                     TextoSQL(uf.trimmed()) + QStringLiteral(" order by NOME"),
                                 &cidades);
    for (QString& c : cidades)
        c = c.trimmed();
    return cidades;
}

bool IdentidadeEmpresaValida(const QString& cnpj, const QString& ie, const QString& uf) {
    return ValidaCNPJ(cnpj) && ValidaIE(ie.trimmed(), uf, false);
}

const QString MsgSimplesNacionalNaoAtendido =
    QStringLiteral("Este programa não atende empresas do Simples Nacional: suas notas fiscais declaram o "
                   "regime normal (CRT 3), com CST, e não o do Simples Nacional (CRT 1), com CSOSN.");

QString FalhaRegimeContribuicoes(QChar regime, bool cumulativo) {
    if (regime != u'P' || cumulativo) return {};
    return QStringLiteral(
        "A empresa do lucro presumido está no regime cumulativo do PIS/COFINS, sem opção (Lei "
        "10.637/2002 art. 8º II; Lei 10.833/2003 art. 10 II). Escolha o regime CUMULATIVO; "
        "nada foi gravado.");
}

bool PropoeRegimeCumulativo(QChar regime) {
    return regime == u'P';
}

FalhaEmpresa ValidaEmpresa(const DadosEmpresa& d) {
    using C = CampoEmpresa;
    // No note of a company of another state could be issued: the state can't be changed here either.
    if (!UFEmiteNotas(d.uf)) return {C::UF, MsgEmpresaUFNaoEmite(d.uf)};
    if (d.regime == u'S') return {C::Regime, MsgSimplesNacionalNaoAtendido};
    if (Vazio(d.nome)) return {C::Nome, QStringLiteral("O Campo \"Empresa\" é obrigatório.")};
    if (!ValidaCNPJ(d.cnpj)) return {C::CNPJ, QStringLiteral("CNPJ Inválido.")};
    // The registration check shows its own message.
    if (!ValidaIE(d.ie.trimmed(), d.uf, true)) return {C::IE, QString()};
    if (Vazio(d.municipio)) return {C::Municipio, QStringLiteral("O Campo \"Município\" é obrigatório.")};
    // The notes carry the city's IBGE code, found by the stored name.
    if (CodigoCidadeEmpresa(d.uf, d.municipio).isEmpty())
        return {C::Municipio, QStringLiteral("Cidade \"") + NomeCidadeLimpo(d.municipio) +
                                  QStringLiteral("\" inexistente em \"") + d.uf.trimmed() +
                                  QStringLiteral("\".")};
    if (Vazio(d.logradouro)) return {C::Logradouro, QStringLiteral("O Campo \"Logradouro\" é obrigatório.")};
    if (SoZeros(d.numero) && Vazio(d.complemento))
        return {C::Numero, QStringLiteral("O número ou complemento deve ser preenchido.")};
    if (Inteiro(d.cep) < 1)
        return {C::Cep, QStringLiteral("O Campo \"CEP\" deve ser numérico e diferente de zero.")};
    if (Vazio(d.contato)) return {C::Contato, QStringLiteral("O Campo \"Nome do Contato\" é obrigatório.")};
    if (Vazio(d.telefone)) return {C::Telefone, QStringLiteral("O Campo \"Telefone\" é obrigatório.")};
    if (SoZeros(d.telefone)) return {C::Telefone, QStringLiteral("Telefone Inválido.")};
    const int codigo = Inteiro(d.codigoFiscal);
    if (codigo < 0 || codigo > 999) return {C::CodigoFiscal, QStringLiteral("Código no Prosoft inválido.")};
    // Series 0 is the company's single series: the NF-e and NFC-e without a series carry 0 (Ajuste SINIEF
    // 07/05, cláusula terceira, § 3º; MOC 7.0, field B07 "serie", schema pattern 0|[1-9][0-9]{0,2}).
    // A CNPJ issues in series 0 to 889 only: 890 to 999 belong to the notes issued on the authority's site
    // and by issuers with a CPF (MOC 7.0, rule B07; NT 2018.001), and the authority refuses them here.
    const QString reservada = QStringLiteral(
        "\r\rAs séries 890 a 999 são reservadas pelo Fisco; a empresa emite nas séries 0 a 889.");
    const int serie = Inteiro(d.serieNFe);
    if (serie < 0 || serie > 999) return {C::SerieNFe, QStringLiteral("Série da NFe inválida.")};
    if (serie > 889) return {C::SerieNFe, QStringLiteral("Série da NFe inválida.") + reservada};
    const int serieC = Inteiro(d.serieNFCe);
    if (serieC < 0 || serieC > 999) return {C::SerieNFCe, QStringLiteral("Série da NFCe inválida.")};
    if (serieC > 889) return {C::SerieNFCe, QStringLiteral("Série da NFCe inválida.") + reservada};
    const int filial = Inteiro(d.filial);
    if (filial < 0 || filial > 99) return {C::Filial, QStringLiteral("Número da filial inválido.")};
    return {};
}

namespace {

// How a field is stored: a text without quotes and outer blanks, or a whole number.
enum class FormaCampo { Texto, Numero };

// Each saved column, the screen's name for its field and the field's value as it would be stored.
struct CampoGravado {
    const char* coluna;
    const char* rotulo;
    FormaCampo forma;
    QString (*valor)(const DadosEmpresa&);
};

QString NumeroDe(const QString& texto) {
    return QString::number(Inteiro(texto));
}

const CampoGravado CamposGravados[] = {
    {"PRO_CNPJ", "CNPJ (MF)", FormaCampo::Texto,
     [](const DadosEmpresa& d) { return NormalizaCPFCNPJ(d.cnpj); }},
    {"PRO_IE", "Inscrição Estadual", FormaCampo::Texto, [](const DadosEmpresa& d) { return d.ie; }},
    {"PRO_NOME", "Empresa (Razão Social)", FormaCampo::Texto, [](const DadosEmpresa& d) { return d.nome; }},
    {"PRO_MUNICIPIO", "Município", FormaCampo::Texto,
     [](const DadosEmpresa& d) { return NomeCidadeLimpo(d.municipio); }},
    {"PRO_UF", "UF", FormaCampo::Texto, [](const DadosEmpresa& d) { return d.uf; }},
    {"PRO_LOGRADOURO", "Logradouro", FormaCampo::Texto, [](const DadosEmpresa& d) { return d.logradouro; }},
    {"PRO_NUMERO", "Número", FormaCampo::Texto, [](const DadosEmpresa& d) { return d.numero; }},
    {"PRO_COMPLEMENTO", "Complemento", FormaCampo::Texto,
     [](const DadosEmpresa& d) { return d.complemento; }},
    {"PRO_BAIRRO", "Bairro", FormaCampo::Texto, [](const DadosEmpresa& d) { return d.bairro; }},
    {"PRO_CEP", "Cep", FormaCampo::Texto, [](const DadosEmpresa& d) { return d.cep; }},
    {"PRO_CONTATO", "Nome do Contato", FormaCampo::Texto, [](const DadosEmpresa& d) { return d.contato; }},
    {"PRO_TEL", "Telefone", FormaCampo::Texto, [](const DadosEmpresa& d) { return d.telefone; }},
    {"PRO_FAX", "Fax", FormaCampo::Texto, [](const DadosEmpresa& d) { return d.fax; }},
    {"PRO_HAB_DIFERIMENTO", "Habilit. Diferimento", FormaCampo::Texto,
     [](const DadosEmpresa& d) { return d.diferimento; }},
    {"REAL_PRESUMIDO", "Regime de Apuração", FormaCampo::Texto,
     [](const DadosEmpresa& d) { return QString(d.regime); }},
    {"COD_PROSOFT", "Código no Sistema Fiscal", FormaCampo::Numero,
     [](const DadosEmpresa& d) { return NumeroDe(d.codigoFiscal); }},
    {"SERIE_NF", "Série NFe", FormaCampo::Texto, [](const DadosEmpresa& d) { return d.serieNFe; }},
    {"FILIAL", "N° Filial", FormaCampo::Numero, [](const DadosEmpresa& d) { return NumeroDe(d.filial); }},
    {"SERIE_NFC", "Série NFCe", FormaCampo::Texto, [](const DadosEmpresa& d) { return d.serieNFCe; }},
};

// The value as the column would keep it (TextoSQL drops quotes) and as LeEmpresaGravada reads it back.
QString ComoGravado(const CampoGravado& c, const DadosEmpresa& d) {
    const QString valor = c.valor(d);
    return c.forma == FormaCampo::Numero ? valor : RemoveAspas(valor).trimmed();
}

// The column still holding what was read: NULL reads as empty, blanks around a text don't count.
QString AindaComoLido(const CampoGravado& c, const QString& lido) {
    const QString coluna = QLatin1String(c.coluna);
    if (c.forma == FormaCampo::Numero)
        return lido.isEmpty() ? coluna + QStringLiteral(" is null")
                              : coluna + u'=' + NumeroSQL(lido.toLongLong());
    return QStringLiteral("coalesce(trim(") + coluna + QStringLiteral("),\"\")=") + TextoSQL(lido);
}

} // namespace

EmpresaGravada LeEmpresaGravada() {
    QStringList colunas;
    for (const CampoGravado& c : CamposGravados)
        colunas << QLatin1String(c.coluna);
    TNQuery q(QStringLiteral("select first 1 ") + colunas.join(u',') + QStringLiteral(" from config"));
    EmpresaGravada lida;
    if (q.Eof()) return lida;
    for (const QString& c : colunas)
        lida.insert(c, q.FieldByName(c).AsString().trimmed());
    return lida;
}

DadosEmpresa DadosEmpresaDe(const EmpresaGravada& lida) {
    const auto campo = [&lida](const char* coluna) { return lida.value(QLatin1String(coluna)); };
    DadosEmpresa d;
    d.cnpj = CNPJEmpresa.trimmed();
    d.ie = campo("PRO_IE");
    d.nome = campo("PRO_NOME");
    d.municipio = campo("PRO_MUNICIPIO");
    d.uf = campo("PRO_UF");
    d.logradouro = campo("PRO_LOGRADOURO");
    d.numero = campo("PRO_NUMERO");
    d.complemento = campo("PRO_COMPLEMENTO");
    d.bairro = campo("PRO_BAIRRO");
    d.cep = campo("PRO_CEP");
    d.contato = campo("PRO_CONTATO");
    d.telefone = campo("PRO_TEL");
    d.fax = campo("PRO_FAX");
    d.diferimento = campo("PRO_HAB_DIFERIMENTO");
    d.regime = campo("REAL_PRESUMIDO") == QLatin1String("R") ? u'R' : u'P';
    d.codigoFiscal = campo("COD_PROSOFT");
    d.serieNFe = campo("SERIE_NF");
    d.filial = campo("FILIAL");
    d.serieNFCe = campo("SERIE_NFC");
    return d;
}

DadosEmpresa LeDadosEmpresa() {
    return DadosEmpresaDe(LeEmpresaGravada());
}

std::vector<MudancaEmpresa> MudancasEmpresa(const EmpresaGravada& lida, const DadosEmpresa& dados) {
    std::vector<MudancaEmpresa> mudancas;
    for (const CampoGravado& c : CamposGravados) {
        const QString coluna = QLatin1String(c.coluna);
        const QString novo = ComoGravado(c, dados);
        const QString lido = lida.value(coluna);
        if (novo == lido) continue;
        const QString valor = c.forma == FormaCampo::Numero ? NumeroSQL(novo.toLongLong())
                                                            : TextoSQL(novo, QString::fromUtf8(c.rotulo));
        mudancas.push_back({coluna, QString::fromUtf8(c.rotulo),
                            QStringLiteral("update CONFIG set ") + coluna + u'=' + valor +
                                QStringLiteral(" where ") + AindaComoLido(c, lido)});
    }
    return mudancas;
}

QString MsgCampoEmpresaOutraEstacao(const QString& rotulo) {
    return QStringLiteral("O campo \"") + rotulo +
           QStringLiteral("\" foi alterado em outra estação enquanto era editado aqui. Nada foi gravado: "
                          "cancele a alteração para ver os dados atuais.");
}

bool GravaEmpresa(const EmpresaGravada& lida, const DadosEmpresa& dados) {
    const std::vector<MudancaEmpresa> mudancas = MudancasEmpresa(lida, dados);
    if (mudancas.empty()) return true;
    // Each claim stands on the value read, so a fresh start after another workstation's write of the
    // row (a person's registration locks it) decides the same way.
    return EmTransacaoRepetindo([&](TransacaoBanco& t) {
        for (const MudancaEmpresa& m : mudancas)
            t.Reivindica(m.comando, MsgCampoEmpresaOutraEstacao(m.rotulo));
    });
}

void RecarregaEmpresaSessao() {
    TNQuery q(QStringLiteral("select pro_uf,pro_cnpj from config"));
    UFEmpresa = q.FieldByName(QStringLiteral("pro_uf")).AsString();
    CNPJEmpresa = q.FieldByName(QStringLiteral("pro_cnpj")).AsString();
    EmpresaDoGrupo = LeDadosInstalacao().EhDoGrupo(CNPJEmpresa) ? u'S' : u'N';
}

bool VerificaEmpresaInicio() {
    if (ModoDesenvolvedor) return true;
    QString ie;
    {
        TNQuery q(QStringLiteral("select PRO_NOME,PRO_IE from config"));
        ie = q.FieldByName(QStringLiteral("PRO_IE")).AsString();
    }
    if (IdentidadeEmpresaValida(CNPJEmpresa, ie, UFEmpresa)) return true;
    const int resultado = AbreFormModal(QStringLiteral("TfrmEmp"));
    if (resultado != QDialog::Accepted) return false;
    // The rest of the start-up and the session work with the repaired identity.
    RecarregaEmpresaSessao();
    return true;
}

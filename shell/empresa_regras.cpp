#include "shell/empresa_regras.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/documentos.h"
#include "core/formularios.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"

#include <QDialog>

namespace {

// A text that is not a whole number counts as -1, so that it fails every range.
int Inteiro(const QString& texto) {
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : -1;
}

bool Vazio(const QString& texto) {
    return texto.trimmed().isEmpty();
}

QString Campo(const TNQuery& q, const char* coluna) {
    return q.FieldByName(QLatin1String(coluna)).AsString().trimmed();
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

DadosEmpresa LeDadosEmpresa() {
    TNQuery q(QStringLiteral("select * from config"));
    DadosEmpresa d;
    d.cnpj = CNPJEmpresa.trimmed();
    d.ie = Campo(q, "PRO_IE");
    d.nome = Campo(q, "PRO_NOME");
    d.municipio = Campo(q, "PRO_MUNICIPIO");
    d.uf = Campo(q, "PRO_UF");
    d.logradouro = Campo(q, "PRO_LOGRADOURO");
    d.numero = Campo(q, "PRO_NUMERO");
    d.complemento = Campo(q, "PRO_COMPLEMENTO");
    d.bairro = Campo(q, "PRO_BAIRRO");
    d.cep = Campo(q, "PRO_CEP");
    d.contato = Campo(q, "PRO_CONTATO");
    d.telefone = Campo(q, "PRO_TEL");
    d.fax = Campo(q, "PRO_FAX");
    d.diferimento = Campo(q, "PRO_HAB_DIFERIMENTO");
    d.regime = Campo(q, "REAL_PRESUMIDO") == QLatin1String("R") ? u'R' : u'P';
    d.codigoFiscal = Campo(q, "COD_PROSOFT");
    d.serieNFe = Campo(q, "SERIE_NF");
    d.filial = Campo(q, "FILIAL");
    d.serieNFCe = Campo(q, "SERIE_NFC");
    return d;
}

bool IdentidadeEmpresaValida(const QString& cnpj, const QString& ie, const QString& uf) {
    return ValidaCNPJ(cnpj) && ValidaIE(ie.trimmed(), uf, false);
}

FalhaEmpresa ValidaEmpresa(const DadosEmpresa& d) {
    using C = CampoEmpresa;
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
    if (PreencheEsquerda(u'0', d.numero.trimmed(), 5) == QLatin1String("00000") && Vazio(d.complemento))
        return {C::Numero, QStringLiteral("O número ou complemento deve ser preenchido.")};
    if (Inteiro(d.cep) < 1)
        return {C::Cep, QStringLiteral("O Campo \"CEP\" deve ser numérico e diferente de zero.")};
    if (Vazio(d.contato)) return {C::Contato, QStringLiteral("O Campo \"Nome do Contato\" é obrigatório.")};
    if (Vazio(d.telefone)) return {C::Telefone, QStringLiteral("O Campo \"Telefone\" é obrigatório.")};
    if (PreencheEsquerda(u'0', d.telefone.trimmed(), 12) == QLatin1String("000000000000"))
        return {C::Telefone, QStringLiteral("Telefone Inválido.")};
    const int codigo = Inteiro(d.codigoFiscal);
    if (codigo < 0 || codigo > 999) return {C::CodigoFiscal, QStringLiteral("Código no Prosoft inválido.")};
    const int serie = Inteiro(d.serieNFe);
    if (serie < 1 || serie > 999) return {C::SerieNFe, QStringLiteral("Série da NFe inválida.")};
    const int serieC = Inteiro(d.serieNFCe);
    if (serieC < 1 || serieC > 999) return {C::SerieNFCe, QStringLiteral("Série da NFCe inválida.")};
    const int filial = Inteiro(d.filial);
    if (filial < 0 || filial > 99) return {C::Filial, QStringLiteral("Número da filial inválido.")};
    return {};
}

QString ComandoGravaEmpresa(const DadosEmpresa& d) {
    QString digitos;
    for (QChar c : d.cnpj)
        if (c.isDigit()) digitos += c;
    return QStringLiteral("UPDATE CONFIG SET PRO_CNPJ=") + TextoSQL(digitos) + QStringLiteral(",PRO_IE=") +
           TextoSQL(d.ie) + QStringLiteral(",PRO_NOME=") + TextoSQL(d.nome) +
           QStringLiteral(",PRO_MUNICIPIO=") + TextoSQL(NomeCidadeLimpo(d.municipio)) +
           QStringLiteral(",PRO_UF=") + TextoSQL(d.uf) + QStringLiteral(",PRO_FAX=") + TextoSQL(d.fax) +
           QStringLiteral(",PRO_LOGRADOURO=") + TextoSQL(d.logradouro) + QStringLiteral(",PRO_NUMERO=") +
           TextoSQL(d.numero) + QStringLiteral(",PRO_COMPLEMENTO=") + TextoSQL(d.complemento) +
           QStringLiteral(",PRO_BAIRRO=") + TextoSQL(d.bairro) + QStringLiteral(",PRO_CEP=") +
           TextoSQL(d.cep) + QStringLiteral(",PRO_CONTATO=") + TextoSQL(d.contato) +
           QStringLiteral(",PRO_HAB_DIFERIMENTO=") + TextoSQL(d.diferimento) +
           QStringLiteral(",REAL_PRESUMIDO=") + TextoSQL(QString(d.regime)) +
           QStringLiteral(",COD_PROSOFT=") + NumeroSQL(Inteiro(d.codigoFiscal)) + QStringLiteral(",FILIAL=") +
           NumeroSQL(Inteiro(d.filial)) + QStringLiteral(",SERIE_NF=") + TextoSQL(d.serieNFe) +
           QStringLiteral(",SERIE_NFC=") + TextoSQL(d.serieNFCe) + QStringLiteral(",PRO_TEL=") +
           TextoSQL(d.telefone);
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

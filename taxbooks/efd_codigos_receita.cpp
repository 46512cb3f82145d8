#include "taxbooks/efd_codigos_receita.h"

#include "core/bdfb.h"
#include "core/fabricante.h"
#include "core/varglobal.h"

#include <QRegularExpression>

namespace {

QString Registro(ObrigacaoEfd obrigacao) {
    switch (obrigacao) {
    case ObrigacaoEfd::IcmsProprio:
        return QStringLiteral("E116");
    case ObrigacaoEfd::Substituicao:
        return QStringLiteral("E250");
    case ObrigacaoEfd::SubstituicaoFcp:
        return QStringLiteral("E250FCP");
    case ObrigacaoEfd::Partilha:
        return QStringLiteral("E316");
    case ObrigacaoEfd::PartilhaFcp:
        return QStringLiteral("E316FCP");
    case ObrigacaoEfd::DebitoEspecial:
        return QStringLiteral("E116DEBESP");
    }
    return {};
}

QString Descricao(ObrigacaoEfd obrigacao) {
    switch (obrigacao) {
    case ObrigacaoEfd::IcmsProprio:
        return QStringLiteral("do ICMS próprio do mês");
    case ObrigacaoEfd::Substituicao:
        return QStringLiteral("do ICMS da substituição tributária");
    case ObrigacaoEfd::SubstituicaoFcp:
        return QStringLiteral("do Fundo de Combate à Pobreza da substituição tributária");
    case ObrigacaoEfd::Partilha:
        return QStringLiteral("do ICMS da partilha interestadual");
    case ObrigacaoEfd::PartilhaFcp:
        return QStringLiteral("do Fundo de Combate à Pobreza da partilha interestadual");
    case ObrigacaoEfd::DebitoEspecial:
        return QStringLiteral("dos débitos especiais do mês");
    }
    return {};
}

// What another state is paid by GNRE, under the GNRE's table of revenues: by operation, or by the month's
// apportionment when the company is registered there as substitute.
QString CodigoGnre(ObrigacaoEfd obrigacao, bool inscrito) {
    switch (obrigacao) {
    case ObrigacaoEfd::IcmsProprio:
    case ObrigacaoEfd::DebitoEspecial:
        return {};
    case ObrigacaoEfd::Substituicao:
        // ICMS Substituição Tributária por Apuração / por Operação
        return inscrito ? QStringLiteral("100048") : QStringLiteral("100099");
    case ObrigacaoEfd::Partilha:
        // ICMS Consumidor Final Não Contribuinte Outra UF por Apuração / por Operação
        return inscrito ? QStringLiteral("100110") : QStringLiteral("100102");
    case ObrigacaoEfd::SubstituicaoFcp:
    case ObrigacaoEfd::PartilhaFcp:
        // ICMS Fundo Estadual de Combate à Pobreza por Apuração / por Operação
        return inscrito ? QStringLiteral("100137") : QStringLiteral("100129");
    }
    return {};
}

// The codes of the states whose tables we know, for what the company owes its own state; empty for any
// other state or obligation.
QString CodigoDaTabela(ObrigacaoEfd obrigacao, const QString& uf) {
    switch (obrigacao) {
    case ObrigacaoEfd::IcmsProprio:
        if (uf == u"SE") return QStringLiteral("0101");  // SE: its code of the month's ICMS
        if (uf == u"SP") return QStringLiteral("046-2"); // SP: GARE 046-2, ICMS of the periodic regime
        if (uf == u"BA") return QStringLiteral("0759");  // BA: DAE 0759, ICMS of the normal regime
        return {};
    case ObrigacaoEfd::Substituicao:
        if (uf == u"SE") return QStringLiteral("0102"); // SE: its code of the substitution
        if (uf == u"BA") return QStringLiteral("1006"); // BA: DAE 1006, ICMS withheld by the substitute
        return {};
    case ObrigacaoEfd::SubstituicaoFcp:
    case ObrigacaoEfd::Partilha:
    case ObrigacaoEfd::PartilhaFcp:
    case ObrigacaoEfd::DebitoEspecial:
        return {};
    }
    return {};
}

// A state's revenue code is letters and digits with its separators ("0759", "046-2", "1006.1"): anything
// else typed into the installation file would go raw into E116, E250 or E316.
bool FormaDeCodigoReceita(const QString& codigo) {
    static const QRegularExpression forma(QStringLiteral(R"(^[A-Za-z0-9]([A-Za-z0-9./-]{0,19})$)"));
    return forma.match(codigo).hasMatch();
}

// The installation's code of `chave`, empty when not set; one of another form is refused in words.
CodigoReceitaEfd Instalacao(const QString& chave) {
    const QString codigo = LeValorInstalacao(QStringLiteral("EFD/") + chave).trimmed();
    if (codigo.isEmpty() || FormaDeCodigoReceita(codigo)) return {codigo, {}};
    QString mostrado = codigo.left(40);
    for (QChar& c : mostrado)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) c = u' ';
    return {
        {},
        QStringLiteral("O arquivo não foi gerado: o código de receita \"") + mostrado.trimmed() +
            QStringLiteral("\" da chave ") + chave +
            QStringLiteral(" da seção [EFD] do arquivo de instalação ZORB_INSTALACAO.INI não é um código de "
                           "receita: só letras e algarismos, com hífen, ponto ou barra entre eles, até 20 "
                           "caracteres. Corrija a chave e gere o arquivo de novo.")};
}

} // namespace

CodigoReceitaEfd CodigoReceitaEfdDaUf(ObrigacaoEfd obrigacao, const QString& ufEmpresa,
                                      const QString& ufDestino, bool inscritoNoDestino) {
    const QString uf = ufEmpresa.trimmed().toUpper();
    const bool doMes = obrigacao == ObrigacaoEfd::IcmsProprio || obrigacao == ObrigacaoEfd::DebitoEspecial;
    const QString destino = doMes ? uf : ufDestino.trimmed().toUpper();
    const QString chave = QStringLiteral("CodRec") + Registro(obrigacao);
    if (!destino.isEmpty())
        if (CodigoReceitaEfd c = Instalacao(chave + u'_' + destino);
            !c.codigo.isEmpty() || !c.falta.isEmpty())
            return c;
    if (!destino.isEmpty() && destino != uf) return {CodigoGnre(obrigacao, inscritoNoDestino), {}};
    if (CodigoReceitaEfd c = Instalacao(chave); !c.codigo.isEmpty() || !c.falta.isEmpty()) return c;
    if (QString codigo = CodigoDaTabela(obrigacao, uf); !codigo.isEmpty()) return {codigo, {}};
    // The own state's share of the sharing (2016 to 2018) is the company's own ICMS, paid with it; so are
    // the special debits, unless a key of their own says.
    if (obrigacao == ObrigacaoEfd::Partilha || obrigacao == ObrigacaoEfd::PartilhaFcp ||
        obrigacao == ObrigacaoEfd::DebitoEspecial)
        return CodigoReceitaEfdDaUf(ObrigacaoEfd::IcmsProprio, uf);
    // The fund inside the substitution owed to the own state goes with it, unless a key of its own says.
    if (obrigacao == ObrigacaoEfd::SubstituicaoFcp)
        return CodigoReceitaEfdDaUf(ObrigacaoEfd::Substituicao, uf, destino);
    return {{},
            QStringLiteral("O arquivo não foi gerado: falta o código de receita ") + Descricao(obrigacao) +
                QStringLiteral(" (registro ") + Registro(obrigacao) + QStringLiteral(") da tabela ") +
                (uf.isEmpty() ? QStringLiteral("do estado da empresa") : QStringLiteral("de ") + uf) +
                QStringLiteral(". Preencha a chave ") + chave +
                QStringLiteral(" da seção [EFD] do arquivo de instalação ZORB_INSTALACAO.INI e gere o "
                               "arquivo de novo.")};
}

CodigoReceitaEfd CodigoReceitaEfdDaEmpresa(ObrigacaoEfd obrigacao, const QString& ufDestino,
                                           bool inscritoNoDestino) {
    return CodigoReceitaEfdDaUf(obrigacao, Bdfb->SelectUmValor(QStringLiteral("select pro_uf from config")),
                                ufDestino, inscritoNoDestino);
}

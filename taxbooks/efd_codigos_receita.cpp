#include "taxbooks/efd_codigos_receita.h"

#include "core/bdfb.h"
#include "core/fabricante.h"
#include "core/varglobal.h"

namespace {

QString Registro(ObrigacaoEfd obrigacao) {
    switch (obrigacao) {
    case ObrigacaoEfd::IcmsProprio:
        return QStringLiteral("E116");
    case ObrigacaoEfd::Substituicao:
        return QStringLiteral("E250");
    case ObrigacaoEfd::Partilha:
        return QStringLiteral("E316");
    }
    return {};
}

QString Descricao(ObrigacaoEfd obrigacao) {
    switch (obrigacao) {
    case ObrigacaoEfd::IcmsProprio:
        return QStringLiteral("do ICMS próprio do mês");
    case ObrigacaoEfd::Substituicao:
        return QStringLiteral("do ICMS da substituição tributária");
    case ObrigacaoEfd::Partilha:
        return QStringLiteral("do ICMS da partilha interestadual");
    }
    return {};
}

// The codes of the states whose tables we know; empty for any other state.
QString CodigoDaTabela(ObrigacaoEfd obrigacao, const QString& ufEmpresa, const QString& ufDestino) {
    if (ufEmpresa != u"BA" && ufEmpresa != u"SE" && ufEmpresa != u"SP") return {};
    switch (obrigacao) {
    case ObrigacaoEfd::IcmsProprio:
        if (ufEmpresa == u"SE") return QStringLiteral("0101");  // SE: its code of the month's ICMS
        if (ufEmpresa == u"SP") return QStringLiteral("046-2"); // SP: GARE 046-2, ICMS of the periodic regime
        return QStringLiteral("0759");                          // BA: DAE 0759, ICMS of the normal regime
    case ObrigacaoEfd::Substituicao:
        // SE's code of the substitution for what goes to SE; BA's DAE 1006 (withheld ICMS) otherwise.
        return ufDestino == u"SE" ? QStringLiteral("0102") : QStringLiteral("1006");
    case ObrigacaoEfd::Partilha:
        // BA's DAE 0759 for what goes to BA; the GNRE code 100080 for the other states.
        return ufDestino == u"BA" ? QStringLiteral("0759") : QStringLiteral("100080");
    }
    return {};
}

} // namespace

CodigoReceitaEfd CodigoReceitaEfdDaUf(ObrigacaoEfd obrigacao, const QString& ufEmpresa,
                                      const QString& ufDestino) {
    const QString uf = ufEmpresa.trimmed().toUpper();
    if (QString codigo = CodigoDaTabela(obrigacao, uf, ufDestino); !codigo.isEmpty()) return {codigo, {}};
    const QString chave = QStringLiteral("CodRec") + Registro(obrigacao);
    if (QString codigo = LeValorInstalacao(QStringLiteral("EFD/") + chave).trimmed(); !codigo.isEmpty())
        return {codigo, {}};
    return {{},
            QStringLiteral("O arquivo não foi gerado: falta o código de receita ") + Descricao(obrigacao) +
                QStringLiteral(" (registro ") + Registro(obrigacao) + QStringLiteral(") da tabela ") +
                (uf.isEmpty() ? QStringLiteral("do estado da empresa") : QStringLiteral("de ") + uf) +
                QStringLiteral(". Preencha a chave ") + chave +
                QStringLiteral(" da seção [EFD] do arquivo de instalação ZORB_INSTALACAO.INI e gere o "
                               "arquivo de novo.")};
}

CodigoReceitaEfd CodigoReceitaEfdDaEmpresa(ObrigacaoEfd obrigacao, const QString& ufDestino) {
    return CodigoReceitaEfdDaUf(obrigacao, Bdfb->SelectUmValor(QStringLiteral("select pro_uf from config")),
                                ufDestino);
}

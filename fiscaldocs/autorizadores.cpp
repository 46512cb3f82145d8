// The published tables of authorisers and addresses, read once from the text the build compiled in.
#include "fiscaldocs/autorizadores.h"

#include "fiscaldocs/autorizadores_tabelas.inc"

#include <QStringList>

#include <map>
#include <vector>

namespace {

// The service names of the published table and the ones the calls use.
const std::map<QString, QString>& ServicosPorNome() {
    static const std::map<QString, QString> servicos{
        {QStringLiteral("status_servico"), QStringLiteral("NFeStatusServico4")},
        {QStringLiteral("autorizacao"), QStringLiteral("NFeAutorizacao4")},
        {QStringLiteral("retorno_autorizacao"), QStringLiteral("NFeRetAutorizacao4")},
        {QStringLiteral("consulta_protocolo"), QStringLiteral("NFeConsultaProtocolo4")},
        {QStringLiteral("inutilizacao"), QStringLiteral("NFeInutilizacao4")},
        {QStringLiteral("recepcao_evento"), QStringLiteral("NFeRecepcaoEvento4")},
        {QStringLiteral("consulta_cadastro"), QStringLiteral("NFeConsultaCadastro4")},
    };
    return servicos;
}

// The rows of a table, heading left out, each split at its semicolons.
std::vector<QStringList> Linhas(const char* tabela) {
    std::vector<QStringList> linhas;
    const QStringList texto = QString::fromLatin1(tabela).split(u'\n');
    for (qsizetype i = 1; i < texto.size(); ++i)
        if (const QString linha = texto[i].trimmed(); !linha.isEmpty()) linhas.push_back(linha.split(u';'));
    return linhas;
}

QString Chave(const QString& a, int modelo, int ambiente, const QString& b) {
    return a + QStringLiteral("_%1_%2_").arg(modelo).arg(ambiente) + b;
}

// <state>_<model> → authoriser.
const std::map<QString, QString>& Autorizadores() {
    static const std::map<QString, QString> tabela = [] {
        std::map<QString, QString> t;
        for (const QStringList& c : Linhas(TabelaAutorizadores)) {
            if (c.size() != 3) continue;
            t[c[0] + QStringLiteral("_55")] = c[1];
            t[c[0] + QStringLiteral("_65")] = c[2];
        }
        return t;
    }();
    return tabela;
}

// <authoriser>_<model>_<environment>_<service> → address.
const std::map<QString, QString>& Enderecos() {
    static const std::map<QString, QString> tabela = [] {
        std::map<QString, QString> t;
        for (const QStringList& c : Linhas(TabelaEnderecos)) {
            if (c.size() != 6) continue;
            const auto servico = ServicosPorNome().find(c[3]);
            if (servico == ServicosPorNome().end()) continue;
            const int ambiente = c[2] == u"producao" ? 1 : 2;
            t[Chave(c[1], c[0].toInt(), ambiente, servico->second)] = c[5];
        }
        return t;
    }();
    return tabela;
}

} // namespace

QString AutorizadorDoEstado(const QString& uf, int modelo) {
    const auto it = Autorizadores().find(uf.trimmed().toUpper() + QStringLiteral("_%1").arg(modelo));
    return it == Autorizadores().end() ? QString() : it->second;
}

QString EnderecoPublicado(const QString& autorizador, int modelo, int ambiente, const QString& servico) {
    // the table names the contingency authorisers without the hyphen the program's codes carry
    QString nome = autorizador.trimmed().toUpper();
    nome.remove(u'-');
    const auto it = Enderecos().find(Chave(nome, modelo, ambiente == 1 ? 1 : 2, servico));
    return it == Enderecos().end() ? QString() : it->second;
}

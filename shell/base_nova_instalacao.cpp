#include "shell/base_nova_instalacao.h"

#include "core/documentos.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"

#include <QSettings>

namespace {

// A value with commas comes back from QSettings as a list unless the line quotes it.
QString Valor(const QSettings& ini, const QString& chave) {
    const QVariant v = ini.value(chave);
    const QString texto =
        v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", ")) : v.toString();
    return RemoveAspas(texto).trimmed();
}

struct Campo {
    const char* chave;
    const char* coluna;
    int largura;
    enum Tipo { Texto, Digitos, SimNao } tipo = Texto;
};

// One row of a table from the file's keys; false with `erro` for a value the column can't take.
bool LeCampos(const QSettings& ini, const QString& secao, std::initializer_list<Campo> campos,
              QStringList& colunas, QStringList& valores, QStringList& feito, QString& erro) {
    for (const Campo& c : campos) {
        const QString chave = secao + u'/' + QLatin1String(c.chave);
        QString v = Valor(ini, chave);
        if (v.isEmpty()) continue;
        if (c.tipo == Campo::Digitos) v = SoNumeros(v);
        if (c.tipo == Campo::SimNao) {
            v = v.toUpper();
            if (v != QLatin1String("S") && v != QLatin1String("N")) {
                erro = QStringLiteral("[%1] %2 deve ser S ou N.").arg(secao, QLatin1String(c.chave));
                return false;
            }
        }
        if (v.size() > c.largura) {
            erro = QStringLiteral("[%1] %2 tem mais de %3 caracteres.")
                       .arg(secao, QLatin1String(c.chave))
                       .arg(c.largura);
            return false;
        }
        colunas << QLatin1String(c.coluna);
        valores << TextoSQL(v);
        feito << QStringLiteral("%1 %2: %3").arg(secao, QLatin1String(c.chave), v);
    }
    return true;
}

} // namespace

bool LeInstalacaoBaseNova(InstalacaoBaseNova& resultado, QString& erro) {
    const QSettings ini(plataforma::ArquivoPastaExecutavel(ArquivoInstalacao), QSettings::IniFormat);
    resultado = {};

    QStringList colunas, valores;
    if (!LeCampos(ini, QStringLiteral("Empresa"),
                  {{"NFCe", "HABILITA_NFCE", 1, Campo::SimNao},
                   {"NomeFantasia", "PRO_FANTASIA", 40},
                   {"NomeAbreviado", "PRO_NOME_ABREVIADO", 50},
                   {"CabecalhoNFCe1", "NFCE_CABECARIO1", 50},
                   {"CabecalhoNFCe2", "NFCE_CABECARIO2", 50},
                   {"Industrial", "PRO_INDUSTRIAL", 1, Campo::SimNao}},
                  colunas, valores, resultado.feito, erro))
        return false;
    QStringList atribuicoes;
    for (int i = 0; i < colunas.size(); ++i)
        atribuicoes << colunas[i] + u'=' + valores[i];
    if (!atribuicoes.isEmpty())
        resultado.comandos << QStringLiteral("UPDATE CONFIG SET ") + atribuicoes.join(u',');

    colunas.clear();
    valores.clear();
    QStringList feito;
    if (!LeCampos(ini, QStringLiteral("Contabilista"),
                  {{"Nome", "NOME", 60},
                   {"CPF", "CPF", 11, Campo::Digitos},
                   {"CRC", "CRC", 15},
                   {"CNPJ", "CNPJ", 14, Campo::Digitos},
                   {"CEP", "CEP", 8, Campo::Digitos},
                   {"Endereco", "ENDERECO", 60},
                   {"Numero", "NUMERO", 7},
                   {"Complemento", "COMPLEMENTO", 60},
                   {"Bairro", "BAIRRO", 60},
                   {"Fone", "FONE", 10, Campo::Digitos},
                   {"Fax", "FAX", 10, Campo::Digitos},
                   {"Email", "EMAIL", 50},
                   {"CodigoMunicipio", "COD_MUNICIPIO", 7, Campo::Digitos}},
                  colunas, valores, feito, erro))
        return false;
    if (colunas.isEmpty()) return true;
    // The EFD's 0100 needs the name and a valid CPF; a CNPJ, when given, must be one too.
    const QString cpf = SoNumeros(Valor(ini, QStringLiteral("Contabilista/CPF")));
    const QString cnpj = SoNumeros(Valor(ini, QStringLiteral("Contabilista/CNPJ")));
    if (Valor(ini, QStringLiteral("Contabilista/Nome")).isEmpty() || !ValidaCPF(cpf)) {
        erro = QStringLiteral("[Contabilista] precisa de Nome e de um CPF válido.");
        return false;
    }
    if (!cnpj.isEmpty() && !ValidaCNPJ(cnpj)) {
        erro = QStringLiteral("[Contabilista] CNPJ inválido.");
        return false;
    }
    resultado.comandos << QStringLiteral("DELETE FROM CONTADOR")
                       << QStringLiteral("INSERT INTO CONTADOR(") + colunas.join(u',') +
                              QStringLiteral(")VALUES(") + valores.join(u',') + u')';
    resultado.feito << feito;
    return true;
}

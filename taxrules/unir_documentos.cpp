#include "taxrules/unir_documentos.h"

#include "core/arquivostexto.h"
#include "core/dialogos.h"
#include "core/gravaarquivo.h"
#include "core/textos.h"
#include "core/varglobal.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>

namespace {

bool CfopFaturamento(const QString& campo) {
    static const int faturamento[] = {1200, 1201, 1202, 1411, 2200, 2201, 2202, 2411, 5100, 5101,
                                      5102, 5113, 5124, 5403, 5405, 6100, 6101, 6102, 6113, 6118,
                                      6124, 6403, 6404, 6099, 6107, 6108, 5922, 6922};
    const QString digitos = SoNumeros(campo);
    if (digitos.isEmpty()) return false;
    const int cfop = digitos.toInt();
    return std::find(std::begin(faturamento), std::end(faturamento), cfop) != std::end(faturamento);
}

QDate DataDoCampo(const QString& campo) {
    const QString texto = campo.trimmed();
    QDate data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid()) data = QDate::fromString(texto, QStringLiteral("d/M/yyyy"));
    return data;
}

} // namespace

bool UneDocumentosFiscais(const QString& pasta, QDate inicio, QDate fim, bool soFaturamento) {
    const QString pastaResultado = pasta + QStringLiteral("/Uniao_Doc_Fiscais");
    const QString resultado = pastaResultado + QStringLiteral("/Resultado.csv");

    // Joined in memory and written once (a temporary, then the rename): a disk that fills up half way
    // leaves the earlier result as it was, never half a union under its name.
    QStringList uniao;
    QStringList arquivos, outros;
    ListaArquivos(pasta, arquivos, false, &outros);
    if (!outros.isEmpty()) MostraMensagem(NomeiaIgnorados(outros).join(u'\r'));
    QString semData;
    for (qsizetype n = 0; n < arquivos.size() && semData.isEmpty(); ++n) {
        const QString& arquivo = arquivos.at(n);
        if (!arquivo.toUpper().endsWith(QLatin1String(".CSV"))) continue;
        QStringList linhas;
        CarregaArquivoLista(arquivo, linhas);
        QStringList aceitas;
        if (n == 0 && !linhas.isEmpty()) aceitas << linhas.first();
        QStringList campos;
        for (qsizetype i = 1; i < linhas.size(); ++i) {
            // A blank line (the end of a file, often) holds no document.
            if (linhas.at(i).trimmed().isEmpty()) continue;
            SeparaTexto(linhas.at(i), u';', campos);
            const QDate data = DataDoCampo(campos.value(0));
            if (!data.isValid()) {
                semData = u'\'' + campos.value(0) + QStringLiteral("' não é uma data válida.\r\r") + arquivo +
                          QStringLiteral("\rLinha ") + QString::number(i + 1);
                break;
            }
            if (data < inicio || data > fim) continue;
            if (soFaturamento && !CfopFaturamento(campos.value(6))) continue;
            aceitas << linhas.at(i);
        }
        uniao += aceitas;
    }
    // Half a union would pass for the whole one: a line that stops it refuses it all, and the earlier
    // result stays as it was.
    if (!semData.isEmpty()) {
        MostraMensagem(semData + QStringLiteral("\r\rA união não foi gravada."));
        return false;
    }
    if (!CriaPastas(pastaResultado)) {
        AvisaArquivoNaoGravado(resultado);
        return false;
    }
    if (!SalvaListaArquivo(resultado, uniao)) {
        AvisaArquivoNaoGravado(resultado);
        return false;
    }
    if (!arquivos.isEmpty()) MostraMensagem(QStringLiteral("Arquivo gerado.\r\r") + resultado);
    return true;
}

namespace TdmoB {

void Unir_Doc_Fiscais_unidades() {
    QDateTime inicio = DataHoraServidor.addDays(-30);
    QDateTime fim = DataHoraServidor;
    if (!PedeIntervaloDatas(QStringLiteral("\r\rDetermine o período:"), inicio, fim)) return;
    QString arquivo;
    if (!EscolheArquivo(QStringLiteral("Abrir"), arquivo)) return;
    const bool soFaturamento = PerguntaSNTextos(
        QStringLiteral("Defina a opção:"), QStringLiteral("Só Faturamento"), QStringLiteral("Tudo"), FocoSim);
    UneDocumentosFiscais(QFileInfo(arquivo).absolutePath(), inicio.date(), fim.date(), soFaturamento);
}

} // namespace TdmoB

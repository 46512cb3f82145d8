#include "taxbooks/auditoria_transferencias.h"

#include "core/arquivostexto.h"
#include "core/dialogos.h"
#include "core/fabricante.h"
#include "core/numerosdatas.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"
#include "taxbooks/arquivos_exportacao.h"
#include "taxbooks/texto_colunas.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// A note of a transfer file and the establishment whose file holds it.
struct NotaTransferencia {
    QString dono, linha;
    int cfop() const { return ColunasTexto(linha, 1, 4).trimmed().toInt(); }
    QString outro() const { return ColunasTexto(linha, 6, 19).trimmed(); }
    QString numero() const { return ColunasTexto(linha, 21, 26).trimmed(); }
    QString textoData() const { return ColunasTexto(linha, 28, 35).trimmed(); }
    QString textoValor() const { return ColunasTexto(linha, 37, 51).trimmed(); }
    bool cancelada() const { return !ColunasTexto(linha, 53, 62).trimmed().isEmpty(); }
    QString requisicao() const { return ColunasTexto(linha, 73, 82).trimmed().leftJustified(10, u' '); }
    // A value that is not a number counts as 0.
    double valor() const {
        Moeda m;
        return Moeda::DeTexto(textoValor(), m) ? m.ParaDouble() : 0;
    }
};

// dd/mm/yy (notes) or dd/mm/yyyy (period); nothing when the text is not a date.
std::optional<QDate> LeData(const QString& texto) {
    QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid() && texto.size() == 8) {
        d = QDate::fromString(texto, QStringLiteral("dd/MM/yy"));
        if (d.isValid() && d.year() < 1950) d = d.addYears(100);
    }
    if (!d.isValid()) return std::nullopt;
    return d;
}

// The file of an establishment; the name's case may differ on a folder copied from Windows.
QStringList LeArquivo(const QString& caminho) {
    QStringList linhas;
    QString real = caminho;
    if (!QFileInfo::exists(real)) {
        const QFileInfo info(caminho);
        const QStringList achados = info.dir().entryList({info.fileName()}, QDir::Files);
        if (!achados.isEmpty()) real = info.dir().filePath(achados.first());
    }
    CarregaArquivoLista(real, linhas);
    while (!linhas.isEmpty() && linhas.last().trimmed().isEmpty())
        linhas.removeLast();
    return linhas;
}

QStringList CamposNota(const NotaTransferencia& n) {
    return {QStringLiteral("De"), u'\'' + n.dono, QString::number(n.cfop()),
            u'\'' + n.outro(),    n.numero(),     n.textoData(),
            n.textoValor(),       n.requisicao()};
}

} // namespace

QStringList EstabelecimentosAuditoria() {
    const std::unique_ptr<QSettings> arquivoInstalacao = AbreArquivoInstalacao();
    QSettings& ini = *arquivoInstalacao;
    QStringList lista = ini.value(QStringLiteral("AuditoriaTransferencias/Estabelecimentos")).toStringList();
    for (QString& c : lista)
        c = c.trimmed();
    lista.removeAll(QString());
    return lista;
}

QStringList ArquivosAuditoria(const QString& pasta, const QStringList& estabelecimentos) {
    QStringList arquivos;
    for (const QString& cnpj : estabelecimentos)
        arquivos << QDir(pasta).filePath(QStringLiteral("AT") + cnpj + QStringLiteral(".TXT"));
    return arquivos;
}

bool AuditaTransferencias(const QString& pasta, const QStringList& estabelecimentos, bool ocultaOk,
                          const std::function<void(int, int)>& progresso) {
    if (estabelecimentos.isEmpty()) {
        MostraMensagem(QStringLiteral("Os estabelecimentos da auditoria não estão definidos na instalação."));
        return false;
    }
    const QStringList caminhos = ArquivosAuditoria(pasta, estabelecimentos);
    std::vector<QStringList> arquivos;
    for (const QString& c : caminhos)
        arquivos.push_back(LeArquivo(c));
    if (arquivos[0].isEmpty()) {
        MostraMensagem(QStringLiteral("O arquivo da matriz 0001 está vazio."));
        return false;
    }
    const QString periodo = arquivos[0].first();
    if (periodo.size() != 20) {
        MostraMensagem(QStringLiteral("Linha do período inválida."));
        return false;
    }
    for (size_t i = 1; i < arquivos.size(); ++i)
        if (arquivos[i].isEmpty()) {
            MostraMensagem(QStringLiteral("O arquivo da filial ") + estabelecimentos[int(i)].mid(8, 4) +
                           QStringLiteral(" está vazio."));
            arquivos[i] << periodo;
        }
    for (const QStringList& a : arquivos)
        if (a.first() != periodo) {
            MostraMensagem(QStringLiteral("Linha do período diferente entre os arquivos."));
            return false;
        }
    const auto inicio = LeData(periodo.left(10)), fim = LeData(periodo.mid(10, 10));
    if (!inicio || !fim) {
        MostraMensagem(QStringLiteral("Data inválida na linha do período: ") + periodo);
        return false;
    }

    QList<NotaTransferencia> pool;
    for (size_t i = 0; i < arquivos.size(); ++i)
        for (int l = 1; l < arquivos[i].size(); ++l) {
            const NotaTransferencia n{estabelecimentos[int(i)], arquivos[i][l]};
            if (n.cancelada()) continue;
            if (!LeData(n.textoData())) {
                // A date the run cannot read stops it before anything is written.
                MostraMensagem(QStringLiteral("Data inválida: ") + n.textoData() + QStringLiteral(" (") +
                               caminhos[int(i)] + u')');
                return false;
            }
            pool << n;
        }

    QStringList saida{QStringLiteral(
        ";Emissor;CFOP Saída;Destinatário;Número;Data Saída;Valor "
        "Saída;Requisição;------>;;Destinatário;CFOP "
        "Entrada;Emissor;Número;Data Entrada;Valor Entrada;Requisição;Situação;Diferença Valor;Observação")};
    const QStringList vazios(8, QString());
    while (!pool.isEmpty()) {
        const NotaTransferencia a = pool.takeLast();
        const QDate dataA = *LeData(a.textoData());
        qsizetype achada = -1;
        for (qsizetype j = pool.size() - 1; j >= 0; --j) {
            if (progresso) progresso(int(pool.size()) + 1, int(j) + 1);
            const NotaTransferencia& b = pool[j];
            const bool sentidos =
                (a.cfop() > 5000 && b.cfop() < 5000) || (a.cfop() < 5000 && b.cfop() > 5000);
            if (b.numero() == a.numero() && b.outro() == a.dono && b.dono == a.outro() && sentidos) {
                achada = j;
                break;
            }
        }
        if (achada < 0) {
            if (dataA > *inicio && dataA < *fim) {
                if (a.cfop() > 5000)
                    saida << (CamposNota(a) + QStringList{QStringLiteral("->")} + vazios +
                              QStringList{QStringLiteral("Falta Entrada"), QString(), QString()})
                                 .join(u';');
                else
                    saida << (vazios + QStringList{QStringLiteral("->")} + CamposNota(a) +
                              QStringList{QStringLiteral("Falta Saída"), QString(), QString()})
                                 .join(u';');
            }
            continue;
        }
        const NotaTransferencia b = pool.takeAt(achada);
        const QDate dataB = *LeData(b.textoData());
        if ((dataA < *inicio && dataB < *inicio) || (dataA > *fim && dataB > *fim)) continue;
        const double diferenca = a.valor() - b.valor();
        const bool ok = std::abs(diferenca) <= 0.05 + 1e-9;
        if (ok && ocultaOk) continue;
        const NotaTransferencia& saidaNota = a.cfop() > 5000 ? a : b;
        const NotaTransferencia& entrada = a.cfop() > 5000 ? b : a;
        QString observacao;
        if (*LeData(saidaNota.textoData()) < *inicio)
            observacao = QStringLiteral("Saida Antes");
        else if (*LeData(entrada.textoData()) > *fim)
            observacao = QStringLiteral("Entrada Depois");
        saida << (CamposNota(saidaNota) + QStringList{QStringLiteral("->")} + CamposNota(entrada) +
                  QStringList{ok ? QStringLiteral("Ok") : QStringLiteral("Valor diferente =>"),
                              ok ? QString() : FormataValorVirgula(diferenca), observacao})
                     .join(u';');
    }
    const QString resultado = QDir(pasta).filePath(QStringLiteral("AUDITORIA.CSV"));
    if (!GravaListaArquivoCompleto(resultado, saida)) {
        AvisaArquivoNaoGravado(resultado);
        return false;
    }
    MostraMensagem(QStringLiteral("Arquivo gerado: \r\r") + resultado);
    return true;
}

#include "reports/quadro_relatorios.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/gravaarquivo.h"
#include "core/numerosdatas.h"
#include "core/planilha.h"
#include "core/preco_unitario.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "platform/codepage.h"
#include "shell/mensal_spedc.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

QString TextoOrigemProduto(int codigo) {
    static const char* const textos[] = {
        "0 - Nacional, exceto 3 a 5",
        "1 - Importação direta, exceto 6",
        "2 - Estrangeira - Adquirida no mercado interno, exceto 7",
        "3 - Nacional, Importação superior a 40%",
        "4 - Nacional PPB",
        "5 - Nacional, Importação inferior ou igual 40%",
        "6 - Importação direta, sem similar nacional",
        "7 - Estrangeira - Adquirida no mercado interno, sem similar nacional",
    };
    if (codigo < 0 || codigo > 7) return {};
    return QString::fromUtf8(textos[codigo]);
}

bool PedePeriodoRelatorio(int retornos, QDateTime& inicio, QDateTime& fim) {
    const QString titulo = QString(retornos, u'\r') + QStringLiteral("Determine o período:");
    for (;;) {
        if (!PedeIntervaloDatas(titulo, inicio, fim)) return false;
        if (fim.date() >= inicio.date()) return true;
        MostraMensagem(QStringLiteral("Intervalo inválido."));
    }
}

bool PedePeriodoMesPassado(int retornos, QDateTime& inicio, QDateTime& fim) {
    const QDate mes = SomaMeses(-1, DataHoraServidor).date();
    inicio = QDateTime(PrimeiroDiaMes(mes), QTime(0, 0));
    fim = QDateTime(UltimoDiaMes(mes), QTime(0, 0));
    return PedePeriodoRelatorio(retornos, inicio, fim);
}

bool PedeMesRelatorio(QDateTime& inicio, QDateTime& fim, const QString& titulo) {
    QDateTime mes = SomaMeses(-1, DataHoraServidor);
    if (!PedeMesAno(titulo.isEmpty() ? QStringLiteral("\rDetermine o mês:") : titulo, mes)) return false;
    inicio = QDateTime(PrimeiroDiaMes(mes.date()), QTime(0, 0));
    fim = QDateTime(UltimoDiaMes(mes.date()), QTime(0, 0));
    return true;
}

QString CampoTexto(const TNQuery& q, const char* campo) {
    return q.FieldByName(QLatin1String(campo)).AsString();
}
QString CampoAparado(const TNQuery& q, const char* campo) {
    return CampoTexto(q, campo).trimmed();
}
Moeda CampoMoeda(const TNQuery& q, const char* campo) {
    return q.FieldByName(QLatin1String(campo)).AsMoeda();
}

Moeda CampoValorItem(const TNQuery& q) {
    return ValorDoItem(CampoMoeda(q, "ITN_QUANT"), q.FieldByName(QStringLiteral("ITN_PRVEN")).AsFloat());
}

std::function<QString(const QString&, const QString&, const QString&)> EscolheArquivoRelatorio =
    [](const QString& extensao, const QString& filtro, const QString& proposto) {
        // The folder of the last file chosen is proposed again, as the shared dialog always did.
        static QString pasta;
        QString escolhido = pasta.isEmpty() ? proposto : QDir(pasta).filePath(proposto);
        if (!SalvaArquivo(filtro, extensao, escolhido)) return QString();
        pasta = QFileInfo(escolhido).absolutePath();
        return escolhido;
    };

Moeda ValorRelatorio(const QString& select) {
    QString texto;
    try {
        TNQuery q(select);
        // One row of one column, as a single value is; anything else counts as no value.
        if (!q.Eof() && q.FieldCount() == 1) {
            texto = q.Fields(0).AsString().trimmed();
            q.Next();
            if (!q.Eof()) texto.clear();
        }
    } catch (const ErroBanco& erro) {
        // A total that could not be read must not print as 0. Unattended, nobody would answer the
        // message: the step answers the failure and the monthly chain logs it and goes on.
        if (ExecucaoMensalEmCurso()) throw AbortaSilencioso();
        MostraMensagem(QStringLiteral("Não foi possível ler um valor do relatório. O relatório foi "
                                      "interrompido.\r\r") +
                       erro.Mensagem());
        throw AbortaSilencioso();
    }
    Moeda valor;
    if (texto.isEmpty() || !Moeda::DeTexto(texto, valor)) return Moeda();
    return valor;
}

QString GravaArquivoRelatorioSemAviso(const QString& arquivo, const QStringList& linhas) {
    QByteArray bytes;
    for (const QString& linha : linhas)
        bytes += plataforma::ParaWin1252(linha) + "\r\n";
    if (GravaArquivo(arquivo, bytes)) return {};
    return CausaFalhaGravacao();
}

bool GravaArquivoRelatorio(const QString& arquivo, const QStringList& linhas) {
    if (GravaArquivoRelatorioSemAviso(arquivo, linhas).isEmpty()) return true;
    AvisaArquivoNaoGravado(arquivo);
    return false;
}

bool GravaArquivoRelatorioAvisa(const QString& arquivo, const QStringList& linhas) {
    if (!GravaArquivoRelatorio(arquivo, linhas)) return false;
    MostraMensagem(QStringLiteral("Arquivo gerado com sucesso."));
    return true;
}

std::function<void(const QStringList&)> MostraListagem = [](const QStringList& linhas) {
    TdmoB::TelaRelatorioWeb(linhas);
};

QString ColunaValor(Moeda valor, int largura) {
    return AlinhaDireita(FormataValorVirgula(valor), largura);
}

Moeda ValorDeTexto(const QString& texto) {
    Moeda valor;
    if (!Moeda::DeTexto(texto.trimmed(), valor)) return Moeda();
    return valor;
}

TabelaHtmlRelatorio::TabelaHtmlRelatorio(const QString& titulo) {
    linhas_ << QStringLiteral("<html><head><title>") + titulo +
                   QStringLiteral("</title></head><body><table border=1>");
}

void TabelaHtmlRelatorio::Cabecalho(const QStringList& titulos, const QString& cor) {
    QString linha = QStringLiteral("<tr bgcolor=\"") + cor + QStringLiteral("\">");
    for (const QString& t : titulos)
        linha += QStringLiteral("<td><b>") + t + QStringLiteral("</td>");
    linhas_ << linha + QStringLiteral("</tr>");
}

void TabelaHtmlRelatorio::Registro(const QStringList& celulas) {
    linhas_ << TdmoB::LinhaTabelaHtml(celulas);
}

void TabelaHtmlRelatorio::LinhaVazia(int colunas) {
    Registro(QStringList(qMax(colunas, 1), QString()));
}

void TabelaHtmlRelatorio::Fecha() {
    linhas_ << QStringLiteral("</table></body></html>");
}

CsvRelatorio::CsvRelatorio(const QStringList& titulos) {
    linhas_ << titulos.join(u';');
}

void CsvRelatorio::Registro(const QStringList& valores) {
    linhas_ << valores.join(u';');
}

QString CsvRelatorio::Texto(const QString& texto) {
    QString limpo = RemoveCaracter(u';', texto);
    for (QChar& c : limpo)
        if (c == u'\r' || c == u'\n') c = u' ';
    return limpo;
}

std::unique_ptr<TPlanilha> CriaPlanilhaRelatorio() {
    auto planilha = std::make_unique<TPlanilha>(
        Bdfb->SelectUmValor(QStringLiteral("select k_planilha_libre from kernel")));
    if (!planilha->Excel_ou_Calc_Instalado()) return nullptr;
    return planilha;
}

void MostraPlanilhaRelatorio(const std::function<void(TPlanilha&)>& monta) {
    auto planilha = CriaPlanilhaRelatorio();
    if (!planilha) return;
    monta(*planilha);
    planilha->Mostrar();
}

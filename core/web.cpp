#include "core/web.h"
#include "core/arquivostexto.h"
#include "core/gravaarquivo.h"
#include "core/rotina_em_curso.h"

#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/fabricante.h"
#include "core/formularios.h"
#include "core/varglobal.h"
#include "core/web_interno.h"

#include "core/relogio_empresa.h"
#include "platform/caminhos.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A local file: "file:" addresses, absolute paths and drive paths (c:\...).
bool EnderecoLocal(const QString& endereco, QString& caminho) {
    static const QRegularExpression unidade(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    const QString e = endereco.trimmed();
    if (e.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        caminho = QUrl(e).toLocalFile();
        return true;
    }
    if (!e.startsWith(u'/') && !unidade.match(e).hasMatch()) return false;
    // Callers add a query ("?x=") to a local file as to any address.
    caminho = plataforma::MapeiaCaminho(e.left(e.indexOf(u'?')));
    return true;
}

// The file about to be replaced, kept once a day: streamed by the safe writer's copy, which opens the
// source without following a link or waiting on a pipe and takes regular files only; anything else at
// either name is told, never copied through.
void GuardaCopiaDoDia(const QString& caminho) {
    const QString programa = plataforma::PastaExecutavel();
    const QString pasta = programa + QStringLiteral("/Versoes_Anteriores/Ver_") +
                          HojeEmpresa().toString(QStringLiteral("yyyy_MM_dd"));
    // A link at Versoes_Anteriores or at the day's folder is refused before the copy's name is looked at:
    // the copy is written in the program's own folders only.
    if (!CriaPastas(pasta, programa)) {
        MostraMensagem(QStringLiteral("A cópia do dia de ") + caminho +
                       QStringLiteral(" não foi guardada: ") + CausaFalhaGravacao() + QStringLiteral(" (") +
                       pasta + u')');
        return;
    }
    const QString copia = pasta + u'/' + QFileInfo(caminho).fileName();
    const QFileInfo feita(copia);
    if (feita.exists() || feita.isSymLink()) {
        if (!feita.isFile() || feita.isSymLink())
            MostraMensagem(QStringLiteral("A cópia do dia não foi guardada: há outra coisa no lugar de ") +
                           copia + u'.');
        return;
    }
    if (!CopiaArquivo(caminho, copia))
        MostraMensagem(QStringLiteral("A cópia do dia de ") + caminho +
                       QStringLiteral(" não foi guardada: ") + CausaFalhaGravacao());
}

RespostaHttp PostaArquivo(const QString& url, const QString& arquivo) {
    OpcoesHttp opcoes;
    opcoes.agente = AgenteNavegador;
    return HttpPostArquivos(url, QStringLiteral("userfile"), {arquivo}, opcoes);
}

[[noreturn]] void Falha(const QString& url, const RespostaHttp& r) {
    throw ErroWeb(QStringLiteral("Falha na comunicação com ") + url + QStringLiteral("\r") + r.erro);
}

} // namespace

bool EhEnderecoLocal(const QString& endereco) {
    QString caminho;
    return EnderecoLocal(endereco, caminho);
}

RespostaHttp LeEndereco(const QString& endereco) {
    QString caminho;
    if (!EnderecoLocal(endereco, caminho)) return HttpGet(endereco);
    RespostaHttp r;
    // Only nothing at the name is "not found": a pipe, a link or a folder there is told by the reader as
    // such.
    const QFileInfo local(caminho);
    if (!local.exists() && !local.isSymLink()) {
        r.erro = QStringLiteral("Arquivo não encontrado: ") + caminho;
        return r;
    }
    if (!LeArquivoComum(caminho, r.corpo, &r.erro)) return r;
    r.transportou = true;
    r.status = 200;
    return r;
}

TfrmWeb::TfrmWeb(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("TfrmWeb"));
    web = new QTextBrowser(this);
    web->setObjectName(QStringLiteral("web"));
    // Links would take the window away from the page the caller asked for.
    web->setOpenLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(web);
    setWindowState(Qt::WindowMaximized);
}

void TfrmWeb::Navega() {
    fonte.clear();
    QByteArray corpo;
    QByteArray tipo;
    QString caminho;
    if (EnderecoLocal(url, caminho)) {
        if (!LeArquivoComum(caminho, corpo)) return;
    } else {
        const RespostaHttp r = HttpGet(url);
        if (!r.transportou) return;
        corpo = r.corpo;
        tipo = r.tipo;
    }
    fonte = LinhasDaPagina(corpo, tipo);
    if (CorpoHtml(corpo, tipo))
        web->setHtml(TextoDoCorpo(corpo, tipo));
    else
        web->setPlainText(fonte.join(u'\n'));
}

QString TfrmWeb::EnviarArquivos(const QString& URL, const QString& Campo, const QString& Arquivo1,
                                const QString& Arquivo2) {
    QStringList arquivos{Arquivo1};
    if (!Arquivo2.isEmpty()) arquivos << Arquivo2;
    const RespostaHttp r = HttpPostArquivos(URL, Campo, arquivos);
    if (!r.Sucesso()) {
        MostraMensagem(QStringLiteral("Erro ao enviar arquivos.\r\r") + URL + QStringLiteral("\r") +
                       Arquivo1 + QStringLiteral("\r") + Arquivo2 + QStringLiteral("\r\r") + r.erro);
        return {};
    }
    return TextoDoCorpo(r.corpo, r.tipo);
}

bool TfrmWeb::Upload_XML_NFE(const QString& arquivo) {
    const QString servidor = LeDadosFabricante().Servidor;
    // The shipped folder only publishes the reference tables: it receives nothing.
    if (servidor.isEmpty() || EhEnderecoLocal(servidor))
        throw ErroWeb(QStringLiteral("O servidor do fabricante não está configurado (ZORB_INSTALACAO.INI)."));
    // Ten equal upload scripts share the load.
    const QString url = servidor + QStringLiteral("/xml_nfe/upload") +
                        QString::number(QRandomGenerator::global()->bounded(10)) + QStringLiteral(".php");
    const RespostaHttp r = PostaArquivo(url, arquivo);
    if (!r.Sucesso()) Falha(url, r);
    return r.corpo == "S";
}

bool TfrmWeb::Upload_Zorb(const QString& link, const QString& arquivo) {
    const RespostaHttp r = PostaArquivo(link, arquivo);
    return r.Sucesso() && r.corpo == "S";
}

QString TfrmWeb::EnviaJSon(const QString& texto) {
    const QString endereco =
        Bdfb ? Bdfb->SelectUmValor(QStringLiteral("select ip_webvesko1 from config")) : QString();
    return EnviaJSonPara(endereco.trimmed(), texto);
}

QString EnviaJSonPara(const QString& endereco, const QString& texto, const OpcoesHttp& opcoes) {
    if (endereco.trimmed().isEmpty()) throw ErroWeb(QStringLiteral("Ip WebVesko não cadastrado."));
    const QString url =
        endereco.trimmed() + QStringLiteral(":8080/webvesko/servlet/ServletRecebeCustosProdutos");
    OpcoesHttp o = opcoes;
    o.agente = AgenteNavegador;
    const RespostaHttp r = HttpPostCorpo(url, texto.toUtf8(), "application/json; charset=UTF-8", o);
    if (!r.Sucesso()) Falha(url, r);
    return TextoDoCorpo(r.corpo, r.tipo);
}

void AbrePaginaWeb(const QString& endereco, bool mostrar, QStringList& linhas) {
    auto frm = std::make_unique<TfrmWeb>();
    frm->url = endereco;
    frm->mostrar = mostrar;
    frm->Navega();
    const QStringList fonte = frm->fonte;
    if (mostrar) AbreFormModal([&frm]() -> std::unique_ptr<QDialog> { return std::move(frm); });
    linhas += fonte;
}

bool BaixaArquivo(const QString& endereco, const QString& destino, int tamanhoKB, QProgressBar* progresso,
                  bool calaIndisponivel, SituacaoDownload* situacao) {
    const QString caminho = plataforma::MapeiaCaminho(destino);
    const qint64 minimo = std::max(0, tamanhoKB - 500) * qint64(1024);
    const qint64 bytesPorPonto = std::max(1, tamanhoKB / 100) * qint64(1024);
    OpcoesHttp opcoes;
    opcoes.agente = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    for (;;) {
        const QFileInfo anterior(caminho);
        const bool existia = anterior.exists() || anterior.isSymLink();
        // A folder in the file's place is no version to keep: the download tells it.
        if (existia && !anterior.isDir()) GuardaCopiaDoDia(caminho);
        int ponto = -1;
        auto avanca = [&](qint64 recebidos) {
            const int agora = static_cast<int>(std::min<qint64>(100, recebidos / bytesPorPonto));
            if (agora == ponto) return;
            ponto = agora;
            if (progresso) progresso->setValue(agora);
            ProcessaEventosDaRotina();
        };
        const ResultadoDownload r = HttpBaixaArquivo(endereco, caminho, minimo, avanca, opcoes);
        if (situacao) *situacao = r.situacao;
        if (r.situacao == SituacaoDownload::Baixado) {
            if (progresso) progresso->setValue(100);
            return true;
        }
        if (progresso) progresso->reset();
        // A file that can't be replaced now may be free later; a folder in its place never is.
        if (r.situacao == SituacaoDownload::DestinoBloqueado && existia && !QFileInfo(caminho).isDir()) {
            if (PerguntaSNTextos(
                    QStringLiteral("Não foi possível iniciar o download.\rO arquivo pode está sendo usado."),
                    QStringLiteral("Repetir"), QStringLiteral("Sair"), FocoNao))
                continue;
            PedeFimAplicacao();
            return false;
        }
        if ((r.situacao == SituacaoDownload::NaoPublicado || r.situacao == SituacaoDownload::SemConexao) &&
            calaIndisponivel)
            return false;
        // A folder or disk that refuses the file is told as such: trying again would not help.
        if (r.situacao == SituacaoDownload::NaoGravado || r.situacao == SituacaoDownload::DestinoBloqueado)
            MostraMensagem(QStringLiteral("Não foi possível gravar o arquivo ") +
                           QDir::toNativeSeparators(caminho) + QStringLiteral(".\r\r") + r.erro);
        else
            MostraMensagem(QStringLiteral("Erro ao fazer Download. Tente novamente.\r") + endereco +
                           QStringLiteral("\r\r") + r.erro);
        return false;
    }
}

#include "shell/modulob_inicio.h"

#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/fabricante.h"
#include "core/gravaarquivo.h"
#include "core/varglobal.h"
#include "core/web.h"

#include "platform/caminhos.h"

#include <QFileInfo>

namespace {

const QString SemEndereco = QStringLiteral("Ip WebVesko não cadastrado.");
const QString Atualizador = QStringLiteral("ZorbDownload.exe");

QString Configuracao(const char* coluna) {
    return Bdfb
        ->SelectUmValor(QStringLiteral("select ") + QLatin1String(coluna) + QStringLiteral(" from config"))
        .trimmed();
}

// The shipped folder has no web server behind it: the file is copied, whole or not at all.
bool CopiaDaPasta(const QString& origem, const QString& destino) {
    const RespostaHttp r = LeEndereco(origem);
    if (!r.transportou) return false;
    return GravaArquivo(destino, r.corpo);
}

} // namespace

QString TdmoB::Ip_WebVesko() {
    const QString ip = Configuracao("ip_webvesko1");
    if (ip.isEmpty()) MostraMensagem(SemEndereco);
    return ip;
}

QString TdmoB::Ip_WebVenda() {
    QString ip = Configuracao("ip_webvenda");
    if (ip.isEmpty()) ip = Configuracao("ip_webvesko1");
    if (ip.isEmpty()) MostraMensagem(SemEndereco);
    return ip;
}

QString TdmoB::TextoRetornoWeb(const QString& codigo) {
    if (codigo == u"1") return QStringLiteral("1  = Erro - Código da rotina não passado");
    if (codigo == u"2") return QStringLiteral("2  = Erro - Número do documento não passado");
    if (codigo == u"7") return QStringLiteral("7  = Erro  - Código da rotina inválido");
    if (codigo == u"8") return QStringLiteral("8  = Doc. não encontrado");
    return codigo + QStringLiteral(" = Erro não identificado");
}

namespace {

// Present, fetched, or why not: NaoPublicado when the server has none (a folder without the file too),
// SemConexao when it can't be reached; neither is told here.
SituacaoDownload ObtemAtualizador() {
    const QString destino = plataforma::ArquivoPastaExecutavel(Atualizador);
    if (QFileInfo::exists(destino)) return SituacaoDownload::Baixado;
    const QString servidor = LeDadosFabricante().Servidor;
    const QString caminho = QStringLiteral("/zorb/") + Atualizador;
    if (EhEnderecoLocal(servidor))
        return CopiaDaPasta(servidor + caminho, destino) ? SituacaoDownload::Baixado
                                                         : SituacaoDownload::NaoPublicado;
    SituacaoDownload situacao = SituacaoDownload::Falhou;
    BaixaArquivo(servidor + caminho, destino, 1000, nullptr, true, &situacao);
    return situacao;
}

} // namespace

bool TdmoB::BaixaAtualizador() {
    return ObtemAtualizador() == SituacaoDownload::Baixado;
}

QString TdmoB::MensagemSemAtualizacaoOnLine(const QString& servidor) {
    return QStringLiteral("Não há atualização on-line disponível: o servidor do fabricante (") + servidor +
           QStringLiteral(") não publica o programa de atualização ") + Atualizador +
           QStringLiteral(".\r\rPara atualizar, use a atualização pela rede local ou peça a nova versão ao "
                          "fabricante.");
}

bool TdmoB::AtualizadorDisponivel() {
    const SituacaoDownload situacao = ObtemAtualizador();
    if (situacao == SituacaoDownload::NaoPublicado)
        MostraMensagem(MensagemSemAtualizacaoOnLine(LeDadosFabricante().Servidor));
    if (situacao == SituacaoDownload::SemConexao)
        MostraMensagem(QStringLiteral("Não foi possível alcançar o servidor do fabricante (") +
                       LeDadosFabricante().Servidor +
                       QStringLiteral(") para buscar o programa de atualização.\r\rConfira a conexão com a "
                                      "internet e tente de novo."));
    return situacao == SituacaoDownload::Baixado;
}

void TdmoB::LembreteDesenvolvedor(const QString& texto, QDate depoisDe) {
    if (ModoDesenvolvedor && DataHoraServidor.date() > depoisDe) MostraMensagem(texto);
}

void TdmoB::LembretesFinaisDesenvolvedor() {
    LembreteDesenvolvedor(
        QStringLiteral("Removi tabela MATERIAL em 16/05/2020. Retirar do código tudo que faz referência a "
                       "ela.Tornar obrigatorio a recriação dos indices com o Parametro LIMPA."),
        QDate(2024, 5, 3));
}

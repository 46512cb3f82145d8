#include "core/dialogos.h"

#include "core/frmpedevalor.h"
#include "core/valor_digitado.h"

#include <QDate>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Without a screen provider (a command-line tool), messages go to the error output and
// every question is answered as cancelled.
class ProvedorConsole : public ProvedorDialogos {
public:
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override {
        std::fprintf(stderr, "%s\n", pedido.texto.toLocal8Bit().constData());
        return {};
    }
};

std::shared_ptr<ProvedorDialogos>& Provedor() {
    static std::shared_ptr<ProvedorDialogos> provedor = std::make_shared<ProvedorConsole>();
    return provedor;
}

RespostaDialogo Mostra(PedidoDialogo pedido) {
    return ProvedorAtual().Mostra(pedido);
}

PedidoDialogo Pedido(TipoDialogo tipo, const QString& texto) {
    PedidoDialogo p;
    p.tipo = tipo;
    p.texto = texto;
    return p;
}

} // namespace

QString NomeTipoDialogo(TipoDialogo tipo) {
    switch (tipo) {
    case TipoDialogo::Mensagem:
        return QStringLiteral("MostraMensagem");
    case TipoDialogo::PerguntaSN:
        return QStringLiteral("PerguntaSN");
    case TipoDialogo::Pergunta3Opcoes:
        return QStringLiteral("Pergunta3Opcoes");
    case TipoDialogo::EscolheOpcao:
        return QStringLiteral("EscolheOpcao");
    case TipoDialogo::EscolheUF:
        return QStringLiteral("EscolheUF");
    case TipoDialogo::PedeSenha:
        return QStringLiteral("PedeSenha");
    case TipoDialogo::PedeTexto:
        return QStringLiteral("PedeTexto");
    case TipoDialogo::PedeValor:
        return QStringLiteral("PedeValor");
    case TipoDialogo::PedeStringList:
        return QStringLiteral("PedeStringList");
    case TipoDialogo::PedeData:
        return QStringLiteral("PedeData");
    case TipoDialogo::PedeDataHora:
        return QStringLiteral("PedeDataHora");
    case TipoDialogo::PedeIntervaloDatas:
        return QStringLiteral("PedeIntervaloDatas");
    case TipoDialogo::PedeMesAno:
        return QStringLiteral("PedeMesAno");
    case TipoDialogo::PedeObs:
        return QStringLiteral("PedeObs");
    case TipoDialogo::EscolheArquivo:
        return QStringLiteral("EscolheArquivo");
    case TipoDialogo::SalvaArquivo:
        return QStringLiteral("SalvaArquivo");
    }
    return {};
}

std::shared_ptr<ProvedorDialogos> InstalaProvedorDialogos(std::shared_ptr<ProvedorDialogos> provedor) {
    if (!provedor) provedor = std::make_shared<ProvedorConsole>();
    return std::exchange(Provedor(), std::move(provedor));
}

ProvedorDialogos& ProvedorAtual() {
    return *Provedor();
}

class MensagensRetidas::Retencao : public ProvedorDialogos {
public:
    explicit Retencao(std::shared_ptr<ProvedorDialogos> anterior) : anterior_(std::move(anterior)) {}
    RespostaDialogo Mostra(const PedidoDialogo& pedido) override {
        if (pedido.tipo != TipoDialogo::Mensagem) return anterior_->Mostra(pedido);
        retidas.push_back(pedido);
        return {};
    }
    std::vector<PedidoDialogo> retidas;

private:
    std::shared_ptr<ProvedorDialogos> anterior_;
};

MensagensRetidas::MensagensRetidas() {
    retencao_ = std::make_shared<Retencao>(Provedor());
    anterior_ = InstalaProvedorDialogos(retencao_);
}

MensagensRetidas::~MensagensRetidas() {
    Solta();
    if (descartadas_) return;
    for (const PedidoDialogo& pedido : std::exchange(retencao_->retidas, {})) {
        try {
            ProvedorAtual().Mostra(pedido);
        } catch (...) {
            // a message that can't be shown now is not worth ending the routine for
        }
    }
}

void MensagensRetidas::Solta() {
    // Only the provider it installed is put back: one installed since stays.
    if (anterior_ && Provedor() == retencao_) InstalaProvedorDialogos(anterior_);
    anterior_.reset();
}

void MensagensRetidas::Descarta() {
    descartadas_ = true;
    retencao_->retidas.clear();
}

void MostraMensagem(const QString& texto) {
    MostraMensagemTempo(texto, 0);
}

void MostraMensagemTempo(const QString& texto, int segundos) {
    PedidoDialogo p = Pedido(TipoDialogo::Mensagem, texto);
    p.segundos = segundos > 0 ? segundos : 120;
    Mostra(p);
}

void MostraMensagemNumero(double numero) {
    MostraMensagem(QString::number(numero, 'g', 15).replace('.', ','));
}

bool PerguntaSN(const QString& texto, FocoSN padrao) {
    return PerguntaSNTextos(texto, QStringLiteral("Sim"), QStringLiteral("Não"), padrao);
}

bool PerguntaSNTextos(const QString& texto, const QString& sim, const QString& nao, FocoSN padrao) {
    PedidoDialogo p = Pedido(TipoDialogo::PerguntaSN, texto);
    p.opcoes = {sim, nao};
    p.padrao = padrao == FocoNao ? 1 : 0;
    return Mostra(p).confirmado;
}

bool PerguntaSNPosicao(const QString& texto, FocoSN padrao, int esquerda, int topo) {
    PedidoDialogo p = Pedido(TipoDialogo::PerguntaSN, texto);
    p.opcoes = {QStringLiteral("Sim"), QStringLiteral("Não")};
    p.padrao = padrao == FocoNao ? 1 : 0;
    p.posicionado = true;
    p.posicao = QPoint(esquerda, topo);
    return Mostra(p).confirmado;
}

int Pergunta3Opcoes(const QString& texto, const QString& op1, const QString& op2, const QString& op3,
                    int padrao) {
    PedidoDialogo p = Pedido(TipoDialogo::Pergunta3Opcoes, texto);
    p.opcoes = {op1, op2, op3};
    p.padrao = padrao;
    const int escolhida = Mostra(p).opcao;
    return escolhida >= 1 && escolhida <= 3 ? escolhida : 3;
}

QString BotaoEmFoco(const PedidoDialogo& pedido) {
    switch (pedido.tipo) {
    case TipoDialogo::PerguntaSN:
        return pedido.opcoes.value(pedido.padrao == 1 ? 1 : 0);
    case TipoDialogo::Pergunta3Opcoes:
        return pedido.opcoes.value(pedido.padrao == 0 || pedido.padrao == 1 ? pedido.padrao : 2);
    default:
        return {};
    }
}

namespace {

int EscolheDaLista(const QString& titulo, const QStringList& opcoes, bool numerar, int preSelecionada,
                   int alturaPorOpcao) {
    PedidoDialogo p = Pedido(TipoDialogo::EscolheOpcao, titulo);
    p.opcoes = opcoes;
    p.numerar = numerar;
    p.padrao = preSelecionada;
    p.alturaPorOpcao = alturaPorOpcao;
    const RespostaDialogo r = Mostra(p);
    if (!r.confirmado || r.opcao < 1 || r.opcao > opcoes.size()) return 0;
    return r.opcao;
}

} // namespace

int EscolheOpcao(const QString& titulo, const QStringList& opcoes, bool numerar, int preSelecionada) {
    return EscolheDaLista(titulo, opcoes, numerar, preSelecionada, 25);
}

int EscolheOpcaoStrings(const QString& titulo, const QStringList& opcoes, bool numerar, int preSelecionada) {
    return EscolheDaLista(titulo, opcoes, numerar, preSelecionada, 16);
}

QString EscolheUF(const QString& titulo) {
    const RespostaDialogo r = Mostra(Pedido(TipoDialogo::EscolheUF, titulo));
    return r.confirmado ? r.texto : QString();
}

QString PedeSenha(const QString& titulo, QChar mascara) {
    PedidoDialogo p = Pedido(TipoDialogo::PedeSenha, titulo);
    p.mascara = mascara;
    const RespostaDialogo r = Mostra(p);
    // An empty text cannot be confirmed.
    return r.confirmado ? r.texto.toUpper() : QString();
}

QString PedeSenhaExata(const QString& titulo, QChar mascara) {
    PedidoDialogo p = Pedido(TipoDialogo::PedeSenha, titulo);
    p.mascara = mascara;
    p.manterCaixa = true;
    const RespostaDialogo r = Mostra(p);
    return r.confirmado ? r.texto : QString();
}

bool PedeTexto(const QString& titulo, QString& texto) {
    PedidoDialogo p = Pedido(TipoDialogo::PedeTexto, titulo);
    p.textoInicial = texto;
    const RespostaDialogo r = Mostra(p);
    if (r.confirmado) texto = r.texto;
    return r.confirmado;
}

bool PedeTextoAte(const QString& titulo, int maximo, QString& texto) {
    for (;;) {
        if (!PedeTexto(titulo, texto)) return false;
        const qsizetype tamanho = texto.trimmed().size();
        if (tamanho <= maximo) return true;
        MostraMensagem(
            QStringLiteral("O texto tem %1 caracteres e cabem %2: encurte-o.").arg(tamanho).arg(maximo));
    }
}

namespace {

bool PedeNumero(double& valor, const PedidoDialogo& p) {
    const RespostaDialogo r = Mostra(p);
    if (r.confirmado) valor = r.valor;
    return r.confirmado;
}

PedidoDialogo PedidoValor(const QString& mensagem, const QString& mensagemInvalido, QChar tipo,
                          double inicial, int casas) {
    PedidoDialogo p = Pedido(TipoDialogo::PedeValor, mensagem);
    p.textoInvalido = mensagemInvalido;
    p.tipoNumero = tipo;
    p.valorInicial = inicial;
    p.casas = casas;
    return p;
}

// The screen's entry refuses it as typed; an answer from elsewhere is never kept or rounded unseen.
bool LidaNasCasas(double lido, int casas, const QString& casasDemais, Moeda& valor) {
    const Moeda lida = Moeda::DeDouble(lido);
    std::int64_t unidade = Moeda::Escala;
    for (int i = 0; i < casas; ++i)
        unidade /= 10;
    if (lida.Bruto() % unidade != 0) {
        MostraMensagem(casasDemais);
        return false;
    }
    valor = lida;
    return true;
}

} // namespace

bool PedeValorDouble(double& valor, const QString& mensagem, const QString& mensagemInvalido, QChar tipo,
                     double inicial, int casas) {
    return PedeNumero(valor, PedidoValor(mensagem, mensagemInvalido, tipo, inicial, casas));
}

bool PedeValor(Moeda& valor, const QString& mensagem, const QString& mensagemInvalido, QChar tipo,
               double inicial, int casas) {
    double lido = 0;
    casas = std::clamp(casas, 0, 4);
    if (!PedeValorDouble(lido, mensagem, mensagemInvalido, tipo, inicial, casas)) return false;
    return LidaNasCasas(lido, casas, MensagemCasasDemais(casas), valor);
}

bool PedeCentavos(Moeda& valor, const QString& mensagem, const QString& mensagemInvalido, QChar tipo,
                  double inicial) {
    PedidoDialogo p = PedidoValor(mensagem, mensagemInvalido, tipo, inicial, Centavos);
    p.centavos = true;
    double lido = 0;
    if (!PedeNumero(lido, p)) return false;
    return LidaNasCasas(lido, Centavos, MensagemCentavos, valor);
}

bool PedeStringList(const QString& titulo, QStringList& linhas) {
    PedidoDialogo p = Pedido(TipoDialogo::PedeStringList, titulo);
    p.linhas = linhas;
    const RespostaDialogo r = Mostra(p);
    if (r.confirmado) linhas = r.linhas;
    return r.confirmado;
}

namespace {

// On cancel the variables still receive the dates shown: a provider that leaves them
// empty means the dates shown were the ones passed in.
bool PedeDatas(TipoDialogo tipo, const QString& titulo, QDateTime& data1, QDateTime* data2) {
    PedidoDialogo p = Pedido(tipo, titulo);
    p.data1 = data1;
    if (data2) p.data2 = *data2;
    const RespostaDialogo r = Mostra(p);
    if (r.data1.isValid()) data1 = r.data1;
    if (data2 && r.data2.isValid()) *data2 = r.data2;
    return r.confirmado;
}

} // namespace

bool PedeIntervaloDatas(const QString& titulo, QDateTime& inicio, QDateTime& fim) {
    return PedeDatas(TipoDialogo::PedeIntervaloDatas, titulo, inicio, &fim);
}

bool PedeData(const QString& titulo, QDateTime& data) {
    return PedeDatas(TipoDialogo::PedeData, titulo, data, nullptr);
}

bool PedeDataHora(const QString& titulo, QDateTime& dataHora) {
    return PedeDatas(TipoDialogo::PedeDataHora, titulo, dataHora, nullptr);
}

bool PedeObs(const QString& explicacao, QString& texto) {
    PedidoDialogo p = Pedido(TipoDialogo::PedeObs, explicacao);
    p.textoInicial = texto;
    const RespostaDialogo r = Mostra(p);
    if (r.confirmado) texto = r.texto;
    return r.confirmado;
}

bool PedeMesAno(const QString& titulo, QDateTime& data) {
    const bool confirmado = PedeDatas(TipoDialogo::PedeMesAno, titulo, data, nullptr);
    if (data.isValid()) data = QDateTime(QDate(data.date().year(), data.date().month(), 1), QTime(0, 0));
    return confirmado;
}

bool SalvaArquivo(const QString& filtro, const QString& extensao, QString& arquivo) {
    PedidoDialogo p = Pedido(TipoDialogo::SalvaArquivo, filtro);
    p.textoInicial = arquivo;
    p.extensao = extensao;
    const RespostaDialogo r = Mostra(p);
    if (!r.confirmado || r.texto.trimmed().isEmpty()) return false;
    arquivo = r.texto;
    // The name's last part, whichever separator the path uses, without an extension of its own.
    const QString nome = arquivo.mid(std::max(arquivo.lastIndexOf(u'/'), arquivo.lastIndexOf(u'\\')) + 1);
    if (!extensao.isEmpty() && !nome.contains(u'.')) arquivo += u'.' + extensao;
    return true;
}

bool EscolheArquivo(const QString& titulo, QString& arquivo) {
    PedidoDialogo p = Pedido(TipoDialogo::EscolheArquivo, titulo);
    p.textoInicial = arquivo;
    const RespostaDialogo r = Mostra(p);
    // An empty name is a cancelled dialog whatever the provider says.
    if (!r.confirmado || r.texto.isEmpty()) return false;
    arquivo = r.texto;
    return true;
}

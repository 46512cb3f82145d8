#pragma once
// The dialog procedures every routine uses to talk to the user. They all go through one
// replaceable provider: the Qt screens in the program, a scripted queue in tests.
#include "core/moeda.h"

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

enum class TipoDialogo {
    Mensagem,
    PerguntaSN,
    Pergunta3Opcoes,
    EscolheOpcao,
    EscolheUF,
    PedeSenha,
    PedeTexto,
    PedeValor,
    PedeStringList,
    PedeData,
    PedeDataHora,
    PedeIntervaloDatas,
    PedeMesAno,
    PedeObs,
    EscolheArquivo,
    SalvaArquivo,
};

QString NomeTipoDialogo(TipoDialogo tipo);

// What a dialog shows. Fields not used by a kind stay empty.
struct PedidoDialogo {
    TipoDialogo tipo = TipoDialogo::Mensagem;
    QString texto;            // message, title or explanation
    QStringList opcoes;       // button captions or list options
    int padrao = 0;           // default button (PerguntaSN: 0 yes, 1 no) or preselected option
    int segundos = 0;         // message time-out
    bool numerar = false;     // EscolheOpcao: number the options
    QChar mascara;            // PedeSenha: the character shown for each typed one; null for plain text
    bool manterCaixa = false; // PedeSenha: what is typed keeps its case (a certificate's password)
    QChar tipoNumero;         // PedeValor: 'I' whole number, anything else decimal
    int casas = 4;            // PedeValor: the decimals the field keeps
    bool centavos = false;    // PedeValor: money, reais and centavos (PedeCentavos)
    QString textoInvalido;    // PedeValor: message for a bad value
    QString textoInicial;     // PedeTexto, PedeObs; the file proposed by EscolheArquivo and SalvaArquivo
    QString extensao;         // SalvaArquivo: added to a name typed without one ("xls")
    QStringList linhas;       // PedeStringList
    double valorInicial = 0;
    QDateTime data1, data2; // dates shown first
    bool posicionado = false;
    QPoint posicao; // PerguntaSNPosicao
    // EscolheOpcao: list height per option; the printer list uses 16 and scrolls.
    int alturaPorOpcao = 25;
};

// What the user did.
struct RespostaDialogo {
    bool confirmado = false;
    int opcao = 0;      // button 1..3, or option position 1..n (0 none)
    QString texto;      // typed text, or the chosen state
    QStringList linhas; // edited lines
    double valor = 0;
    QDateTime data1, data2;
};

class ProvedorDialogos {
public:
    virtual ~ProvedorDialogos() = default;
    virtual RespostaDialogo Mostra(const PedidoDialogo& pedido) = 0;
};

// Installs the provider; returns the one it replaces (so tests can restore it).
std::shared_ptr<ProvedorDialogos> InstalaProvedorDialogos(std::shared_ptr<ProvedorDialogos> provedor);
ProvedorDialogos& ProvedorAtual();

// Work that may be done over (a file made again from a fresh reading) tells what it found once: from
// its construction until Solta(), messages are held while every other dialog passes; when it ends they
// are shown, unless Descarta() was called because the work is done again.
class MensagensRetidas {
public:
    MensagensRetidas();
    ~MensagensRetidas();
    MensagensRetidas(const MensagensRetidas&) = delete;
    MensagensRetidas& operator=(const MensagensRetidas&) = delete;

    void Solta();
    void Descarta();

private:
    class Retencao;
    std::shared_ptr<Retencao> retencao_;
    std::shared_ptr<ProvedorDialogos> anterior_;
    bool descartadas_ = false;
};

// Message box.
void MostraMensagem(const QString& texto);
void MostraMensagemTempo(const QString& texto, int segundos);
void MostraMensagemNumero(double numero);

// The focused button of a yes/no question, the one Enter clicks (with own captions, FocoSim is the
// first): named at every call, so that a risky question visibly defaults to no.
enum FocoSN { FocoSim, FocoNao };

// Questions and choices.
bool PerguntaSN(const QString& texto, FocoSN padrao);
bool PerguntaSNTextos(const QString& texto, const QString& sim, const QString& nao, FocoSN padrao);
bool PerguntaSNPosicao(const QString& texto, FocoSN padrao, int esquerda, int topo);
int Pergunta3Opcoes(const QString& texto, const QString& op1, const QString& op2, const QString& op3,
                    int padrao);
int EscolheOpcao(const QString& titulo, const QStringList& opcoes, bool numerar, int preSelecionada);
int EscolheOpcaoStrings(const QString& titulo, const QStringList& opcoes, bool numerar, int preSelecionada);
QString EscolheUF(const QString& titulo);

// The caption of the button a question shows focused (PerguntaSN, Pergunta3Opcoes); empty for other kinds.
QString BotaoEmFoco(const PedidoDialogo& pedido);

// Value prompts.
QString PedeSenha(const QString& titulo, QChar mascara);
// As PedeSenha, keeping the case of what is typed: a password checked by someone else (a PKCS#12
// certificate's) is case-sensitive.
QString PedeSenhaExata(const QString& titulo, QChar mascara);
bool PedeTexto(const QString& titulo, QString& texto);
// PedeTexto for a column of `maximo` characters: a longer answer (trimmed) is told and asked again with what
// was typed, never cut unseen. False when cancelled.
bool PedeTextoAte(const QString& titulo, int maximo, QString& texto);
// `casas`: the decimals the field keeps; the prompt refuses more in words (a Moeda keeps four at most).
bool PedeValor(Moeda& valor, const QString& mensagem, const QString& mensagemInvalido, QChar tipo,
               double inicial, int casas = 4);
// An amount of money: reais and centavos, a fraction of a cent refused in words (MensagemCentavos) whoever
// answers; `tipo` as PedeValor's.
bool PedeCentavos(Moeda& valor, const QString& mensagem, const QString& mensagemInvalido, QChar tipo,
                  double inicial);
bool PedeValorDouble(double& valor, const QString& mensagem, const QString& mensagemInvalido, QChar tipo,
                     double inicial, int casas = 4);
bool PedeStringList(const QString& titulo, QStringList& linhas);
bool PedeIntervaloDatas(const QString& titulo, QDateTime& inicio, QDateTime& fim);
bool PedeData(const QString& titulo, QDateTime& data);
bool PedeDataHora(const QString& titulo, QDateTime& dataHora);
bool PedeObs(const QString& explicacao, QString& texto);
bool PedeMesAno(const QString& titulo, QDateTime& data);

// Open-file dialog (no filter); `arquivo` proposes a file or folder and gets the one chosen. False when
// cancelled.
bool EscolheArquivo(const QString& titulo, QString& arquivo);
// Save-file dialog, as the data module's save dialog: `filtro` as the system writes it ("Planilha|*.xls"),
// `extensao` added to a name typed without any ("xls"), an existing file replaced only after the dialog's
// question. `arquivo` proposes the name and gets the one typed or chosen. False when cancelled.
bool SalvaArquivo(const QString& filtro, const QString& extensao, QString& arquivo);

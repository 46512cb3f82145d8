#include "notes/tef_discado.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/documento_xml.h"
#include "core/gravaarquivo.h"
#include "core/moeda.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "fiscaldocs/nfce.h"

#include "core/relogio_empresa.h"
#include "platform/caminhos.h"
#include "shell/autorizacao_administrador.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <vector>

namespace NotaS {

TemposTefDiscado TemposTef;

namespace {

const QString Requisicao = QStringLiteral("REQ/INTPOS.001");
const QString Status = QStringLiteral("RESP/INTPOS.STS");
const QString Resposta = QStringLiteral("RESP/INTPOS.001");
const QString Pendencias = QStringLiteral("TEFZORB.TXT");
const QString FimMensagem = QStringLiteral("999-999 = 0");

// Diagnostic messages, asked for by a second command-line parameter.
void Diagnostico(const QString& texto) {
    if (!ParamStr(2).isEmpty()) MostraMensagem(texto);
}

void Pausa(int ms) {
    QThread::msleep(static_cast<unsigned long>(std::max(0, ms)));
}

void Apaga(const QString& caminho) {
    QFile::remove(caminho);
}

QStringList Linhas(const QString& caminho) {
    QStringList l;
    CarregaArquivoLista(caminho, l);
    return l;
}

bool TemTexto(const QStringList& linhas) {
    for (const QString& l : linhas)
        if (!l.trimmed().isEmpty()) return true;
    return false;
}

// Written whole under a temporary name and renamed: the terminal program never reads half a request.
// A file that could not be written is told with its cause.
bool Escreve(const QString& caminho, const QStringList& linhas) {
    if (CriaPastas(QFileInfo(caminho).absolutePath()) && SalvaListaArquivo(caminho, linhas)) return true;
    AvisaArquivoNaoGravado(caminho);
    return false;
}

bool Copia(const QString& origem, const QString& destino) {
    if (!QFileInfo(origem).isFile()) return false;
    return Escreve(destino, Linhas(origem));
}

// A copy of every answer read, one per minute.
void GuardaNoLog(const QString& arquivo) {
    const QString pasta = plataforma::PastaTemp() + QStringLiteral("/tef");
    QDir().mkpath(pasta);
    const QString copia = pasta + QStringLiteral("/INTPOS") +
                          AgoraEmpresa().toString(QStringLiteral("ddMMyyyyhhmm")) + QStringLiteral(".txt");
    if (!CopiaArquivo(arquivo, copia)) AvisaArquivoNaoGravado(copia);
}

int Numero(const QString& texto) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : -1;
}

void TrazJanelaParaFrente() {
    if (QWidget* janela = QApplication::activeWindow()) {
        janela->raise();
        janela->activateWindow();
    }
}

void EscrevePendencia(int numero) {
    Escreve(ArquivoTrabalhoTef(Pendencias),
            {CampoFixoEsquerda(u' ', QString::number(numero), 5, QStringLiteral("número")) +
             QStringLiteral("    A    T")});
}

} // namespace

QString ArquivoTefDial(const QString& relativo) {
    return plataforma::MapeiaCaminho(QStringLiteral("c:\\TEF_DIAL\\") + relativo);
}

QString ArquivoTrabalhoTef(const QString& nome) {
    return plataforma::PastaTemp() + u'/' + nome;
}

QString RespostaTef::Valor(int campo, bool* presente) const {
    for (qsizetype i = 0; i < campos.size(); ++i)
        if (campos.at(i) == campo) {
            if (presente) *presente = true;
            return valores.at(i);
        }
    if (presente) *presente = false;
    return {};
}

void PagamentosXML(int not_id, const QString& xml) {
    TransacaoBanco t;
    const ElementoXML pedido = LeDocumentoXML(xml);
    std::vector<const ElementoXML*> pagamentos;
    TodosXML(pedido, u"pag", pagamentos);
    for (const ElementoXML* pag : pagamentos) {
        const auto campo = [pag](QStringView tag) { return ValorXML(pag, tag); };
        QString tipo = campo(u"tPag");
        if (tipo == QLatin1String("98")) tipo = QStringLiteral("99");
        if (tipo.isEmpty()) continue;
        Moeda valor;
        if (!Moeda::DeTexto(RemovePontos(campo(u"vPag")).trimmed(), valor)) valor = Moeda();
        QString integracao, credenciadora = QStringLiteral("null"), bandeira = QStringLiteral("null");
        QString autorizacao;
        QStringList comprovante;
        const bool cartao = tipo == QLatin1String("03") || tipo == QLatin1String("04");
        if (cartao && campo(u"tpIntegra") == QLatin1String("2")) {
            integracao = QStringLiteral("2");
        } else if (cartao) {
            integracao = campo(u"tpIntegra");
            const QString nome = campo(u"nomeCred");
            const int cre_id = Numero(Bdfb->SelectUmValor(
                QStringLiteral("select cre_id from creden_cartao where cre_nome=") + TextoSQL(nome)));
            if (cre_id < 0) {
                MostraMensagem(QStringLiteral("Credenciadora não \"") + nome +
                               QStringLiteral("\" cadastrada."));
                continue;
            }
            credenciadora = QString::number(cre_id);
            const int codigoBandeira = Numero(campo(u"tBand"));
            bandeira = codigoBandeira < 0 ? QStringLiteral("null") : QString::number(codigoBandeira);
            autorizacao = campo(u"cAut");
            // BANESE's receipt says the authorisation in its text, "DOC: n AUTENT: ..."
            const QString recibo = campo(u"comprovanteTef");
            if (autorizacao.isEmpty() &&
                (recibo.contains(QStringLiteral("BANESE")) || nome.contains(QStringLiteral("BANESE"))))
                autorizacao = TextoEntre(recibo, QStringLiteral("DOC:"), QStringLiteral("AUTENT:")).trimmed();
            SeparaTexto(recibo, QChar(0x00A7), comprovante);
            for (QString& l : comprovante) {
                if (l.startsWith(u'"')) l[0] = u' ';
                if (l.endsWith(u'"')) l[l.size() - 1] = u' ';
                l = l.trimmed();
            }
            if (!TemTexto(comprovante)) {
                comprovante.clear();
                MostraMensagem(QStringLiteral("Comprovante não encontrado."));
            }
        }
        const int chave = Bdfb->GetGenerator(QStringLiteral("GEN_NOTAS_PAG_NPG_ID"), true);
        t.Executa(QStringLiteral("INSERT INTO NOTAS_PAG(NPG_ID,NOT_ID,NPG_TPAG,NPG_VPAG,NPG_TPINTEGRA,CRE_ID,"
                                 "NPG_TBAND,NPG_CAUT)VALUES(") +
                  QString::number(chave) + u',' + QString::number(not_id) + u',' + TextoSQL(tipo) + u',' +
                  NumeroSQL(valor.ParaDouble()) + u',' + TextoSQL(integracao) + u',' + credenciadora + u',' +
                  bandeira + u',' + TextoSQL(CortaTexto(autorizacao, 20)) + u')');
        if (!comprovante.isEmpty())
            Bdfb->SalvaTexto(QStringLiteral("NOTAS_PAG"), QStringLiteral("NPG_ID"),
                             QStringLiteral("NPG_COM_TEF"), QString::number(chave),
                             comprovante.join(QStringLiteral("\r\n")));
    }
    t.Confirma();
}

bool AguardaStatusTef(const QString& operacao, const QString& identificacao) {
    const QString arquivo = ArquivoTefDial(Status);
    for (int i = 0; i < TemposTef.leiturasStatus; ++i) {
        Pausa(TemposTef.pausaStatus);
        Diagnostico(arquivo);
        const QStringList linhas = Linhas(arquivo);
        if (!TemTexto(linhas)) continue;
        if (linhas.contains(QStringLiteral("000-000 = ") + operacao) &&
            linhas.contains(QStringLiteral("001-000 = ") + identificacao) && linhas.contains(FimMensagem)) {
            Apaga(arquivo);
            return true;
        }
    }
    return false;
}

bool LeRespostaTef(const QString& operacao, const QString& identificacao, RespostaTef& resposta,
                   const QString& arquivo) {
    for (int i = 0; i < TemposTef.leiturasResposta; ++i) {
        Pausa(TemposTef.pausaResposta);
        const QStringList linhas = Linhas(arquivo);
        if (!TemTexto(linhas)) continue;
        GuardaNoLog(arquivo);
        // A partial answer or one of another request is thrown away: the program writes it again.
        if ((!operacao.isEmpty() && !linhas.contains(QStringLiteral("000-000 = ") + operacao)) ||
            (!identificacao.isEmpty() && !linhas.contains(QStringLiteral("001-000 = ") + identificacao)) ||
            !linhas.contains(FimMensagem)) {
            Apaga(arquivo);
            continue;
        }
        resposta = {};
        resposta.linhas = linhas;
        for (const QString& l : linhas) {
            const int campo = Numero(l.mid(0, 3));
            const QString valor = l.mid(10);
            if (campo == 29) {
                resposta.comprovante << valor.mid(1, valor.size() - 2);
                continue;
            }
            resposta.campos << campo;
            resposta.indices << Numero(l.mid(4, 3));
            resposta.valores << valor;
        }
        TrazJanelaParaFrente();
        return true;
    }
    return false;
}

bool OperacaoTef(bool administrativa) {
    const QString operacao = administrativa ? QStringLiteral("ADM") : QStringLiteral("ATV");
    const QString identificacao = AgoraEmpresa().time().toString(QStringLiteral("hmmss"));
    if (administrativa) Diagnostico(QStringLiteral("inicio administrativa."));
    const QString trabalho = ArquivoTrabalhoTef(QStringLiteral("INTPOS.001"));
    if (!Escreve(trabalho, {QStringLiteral("000-000 = ") + operacao,
                            QStringLiteral("001-000 = ") + identificacao, FimMensagem}))
        return false;
    Apaga(ArquivoTefDial(Status));
    Apaga(ArquivoTefDial(Resposta));
    const bool pedida = Copia(trabalho, ArquivoTefDial(Requisicao));
    Apaga(trabalho);
    // A request that never reached the terminal's folder waits for no answer (the cause was told).
    if (!pedida) return false;
    if (!AguardaStatusTef(operacao, identificacao)) {
        if (!administrativa) {
            MostraMensagem(QStringLiteral("O Gerenciador Padrão não está ativo! (ATV)"));
            if (QWidget* janela = QApplication::activeWindow()) janela->repaint();
        }
        return false;
    }
    if (!administrativa) return true;

    RespostaTef r;
    if (!LeRespostaTef(operacao, identificacao, r, ArquivoTefDial(Resposta))) {
        MostraMensagem(QStringLiteral("Gerenciador Padrão não está ativo! (ADM)"));
        return false;
    }
    bool tem28 = false, tem30 = false;
    const QString status = r.Valor(9).trimmed();
    const QString linhas = r.Valor(28, &tem28).trimmed();
    const QString mensagem = r.Valor(30, &tem30);
    if (status == QLatin1String("FF") && !mensagem.trimmed().isEmpty()) {
        Apaga(ArquivoTefDial(Requisicao));
        MostraMensagem(mensagem);
    } else if (tem28) {
        if (status == QLatin1String("0") && linhas != QLatin1String("0")) {
            Copia(ArquivoTefDial(Resposta), ArquivoTrabalhoTef(QStringLiteral("INTPOS1000.001")));
            Apaga(ArquivoTefDial(Resposta));
            Escreve(ArquivoTrabalhoTef(QStringLiteral("CV_1000.TXT")), r.comprovante);
            EscrevePendencia(1000);
        } else if (!mensagem.trimmed().isEmpty()) {
            MostraMensagem(mensagem);
        }
    } else if (tem30) {
        MostraMensagem(mensagem);
    }
    bool confirmada = true;
    if (!r.comprovante.isEmpty()) {
        Imprime_na_ImpresoraNFCe(r.comprovante, false, true);
        confirmada = ConfirmaTransacaoTef();
        Apaga(ArquivoTrabalhoTef(QStringLiteral("CV_1000.TXT")));
    }
    if (confirmada) Apaga(ArquivoTrabalhoTef(QStringLiteral("INTPOS1000.001")));
    Apaga(ArquivoTrabalhoTef(QStringLiteral("CANCELA1000.001")));
    Diagnostico(QStringLiteral("fim administrativa."));
    // Cancelled or denied at the payment manager: nothing ran.
    return status != QLatin1String("FF");
}

int TransacaoTefPendente() {
    const QString arquivo = ArquivoTrabalhoTef(Pendencias);
    QStringList linhas = Linhas(arquivo);
    while (!linhas.isEmpty() && linhas.last().trimmed().isEmpty())
        linhas.removeLast();
    if (linhas.isEmpty()) {
        Apaga(arquivo);
        return 0;
    }
    const QString ultima = linhas.last();
    if (ultima.size() < 10 || ultima.at(9) != u'A') return 0;
    return std::max(0, Numero(ultima.left(5)));
}

void FechaTransacaoTef() {
    const QString arquivo = ArquivoTrabalhoTef(Pendencias);
    QStringList linhas = Linhas(arquivo);
    while (!linhas.isEmpty() && linhas.last().trimmed().isEmpty())
        linhas.removeLast();
    if (!linhas.isEmpty()) {
        QString& ultima = linhas.last();
        if (Numero(ultima.left(5)) > 999)
            linhas.removeLast();
        else if (ultima.size() >= 10)
            ultima[9] = u'C';
    }
    if (linhas.isEmpty())
        Apaga(arquivo);
    else
        Escreve(arquivo, linhas);
}

QStringList ConfirmacaoTef(const RespostaTef& resposta) {
    QStringList c{QStringLiteral("000-000 = CNF")};
    for (qsizetype i = 0; i < resposta.campos.size(); ++i) {
        const int campo = resposta.campos.at(i);
        if (campo != 1 && campo != 2 && campo != 10 && campo != 12 && campo != 27 && campo != 999) continue;
        c << CampoFixoEsquerda(u'0', QString::number(campo), 3, QStringLiteral("campo")) + u'-' +
                 CampoFixoEsquerda(u'0', QString::number(resposta.indices.at(i)), 3,
                                   QStringLiteral("índice")) +
                 QStringLiteral(" = ") + resposta.valores.at(i);
    }
    return c;
}

bool ConfirmaTransacaoTef() {
    const int numero = TransacaoTefPendente();
    if (numero == 0) return true;
    Diagnostico(QStringLiteral("inicio confirma tranzação."));
    const QString resposta =
        ArquivoTrabalhoTef(QStringLiteral("INTPOS") + QString::number(numero) + QStringLiteral(".001"));
    Diagnostico(resposta + QStringLiteral(" ") + QString::number(numero));
    // An answer that can't be kept leaves the transaction pending, not dropped (the cause was told).
    if (!QFileInfo::exists(resposta) && QFileInfo::exists(ArquivoTefDial(Resposta)) &&
        !Copia(ArquivoTefDial(Resposta), resposta))
        return false;
    if (!QFileInfo::exists(resposta)) {
        Apaga(ArquivoTrabalhoTef(Pendencias));
        return true;
    }
    RespostaTef r;
    if (!LeRespostaTef({}, {}, r, resposta)) return false;
    const QString trabalho = ArquivoTrabalhoTef(QStringLiteral("INTPOS.001"));
    // The transaction stays pending when the confirmation can't be written (the cause was told).
    if (!Escreve(trabalho, ConfirmacaoTef(r)) || !Copia(trabalho, ArquivoTefDial(Requisicao))) return false;
    const QString status = ArquivoTefDial(Status);
    bool reconhecida = false;
    for (int i = 1; i <= TemposTef.leiturasConfirmacao && !reconhecida; ++i) {
        Pausa(TemposTef.pausaConfirmacao);
        reconhecida = QFileInfo::exists(status);
        if (!reconhecida && i < TemposTef.leiturasConfirmacao && i % TemposTef.reenvioConfirmacao == 0)
            Copia(trabalho, ArquivoTefDial(Requisicao));
    }
    Apaga(trabalho);
    if (!reconhecida) {
        // The program never took the confirmation: the answer stays for the next one.
        Diagnostico(QStringLiteral("confirmação sem resposta."));
        MostraMensagem(QStringLiteral("O Gerenciador Padrão não respondeu à confirmação da transação TEF.\r"
                                      "A transação continua pendente; verifique o Gerenciador Padrão."));
        return false;
    }
    Apaga(status);
    const QString cancela =
        ArquivoTrabalhoTef(QStringLiteral("CANCELA") + QString::number(numero) + QStringLiteral(".001"));
    if (!CopiaArquivo(resposta, cancela)) AvisaArquivoNaoGravado(cancela);
    FechaTransacaoTef();
    Apaga(resposta);
    Apaga(ArquivoTefDial(Resposta));
    Diagnostico(QStringLiteral("fim confirma tranzação."));
    return true;
}

void VerificaseGerenciadorPadroestativo1Click() {
    if (OperacaoTef(false)) MostraMensagem(QStringLiteral("O Gerenciador Padrão está ativo!"));
}

void ff1Click() {
    // The operation runs at the payment manager and writes nothing here: recorded once it ran.
    auto autorizacao = PedeAutorizacao(OperacaoGuardada::OperacaoAdministrativaTef);
    if (autorizacao && OperacaoTef(true)) autorizacao->RegistraSo();
}

} // namespace NotaS

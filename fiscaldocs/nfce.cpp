// The NFC-e receipt and free lines sent to the receipt printer or written as PDF, and the workstation's
// choice of printers and margin.
#include "fiscaldocs/nfce.h"

#include "core/dialogos.h"
#include "core/gravaarquivo.h"
#include "core/numerosdatas.h"
#include "core/servicossistema.h"
#include "fiscaldocs/danfe.h"
#include "platform/caminhos.h"
#include "platform/configuracoes.h"
#include "platform/sistema.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

const QString ChaveZorb = QStringLiteral("\\Software\\ZORB\\");

QString Configuracao(const QString& nome) {
    return plataforma::LeConfiguracao(ChaveZorb, nome);
}

ListaImpressoras& Lista() {
    static ListaImpressoras lista;
    return lista;
}

// The receipt's pages on `info`'s printer; false when the print could not be made.
bool ImprimeEm(DadosNFCe& d, const QPrinterInfo& info) {
    QPrinter impressora(info, QPrinter::HighResolution);
    impressora.setFullPage(true);
    impressora.setPageLayout(LayoutPaginaNFCe(d, 1));
    impressora.setDocName(d.titulo);
    QPainter p;
    if (!p.begin(&impressora)) return false;
    for (int pagina = 1; pagina <= d.paginas; ++pagina) {
        if (pagina > 1) {
            impressora.setPageLayout(LayoutPaginaNFCe(d, pagina));
            if (!impressora.newPage()) {
                p.end();
                return false;
            }
        }
        DesenhaPaginaNFCe(p, d, pagina);
    }
    return p.end();
}

// The receipt on the printer named in `nomeConfiguracao`, or the default one when it names none that
// is installed. False, told with the printer's name, when the print could not be made.
bool ImprimeNaImpressora(DadosNFCe& d, const QString& nomeConfiguracao) {
    PaginaNFCe(d);
    const QString nome = Configuracao(nomeConfiguracao).trimmed();
    QPrinterInfo info = QPrinterInfo::printerInfo(nome);
    if (nome.isEmpty() || info.isNull()) info = QPrinterInfo::defaultPrinter();
    if (ImprimeEm(d, info)) return true;
    MostraMensagem(QStringLiteral("Não foi possível imprimir o Danfe na impressora \"") + info.printerName() +
                   QStringLiteral("\"."));
    return false;
}

bool HaImpressora() {
    if (Lista()) return !Lista()().isEmpty();
    return !QPrinterInfo::defaultPrinter().isNull() || !QPrinterInfo::availablePrinterNames().isEmpty();
}

// The PDF written anew and opened when asked; a failure told with its cause, and an earlier PDF of that
// name, kept whole until a whole new one takes its place, is then neither opened nor printed.
bool GravaEAbre(DadosNFCe& d, const QString& arquivo, bool mostra) {
    if (!PreparaPastaDoArquivo(arquivo)) return false;
    if (!GravaPdfNFCe(d, arquivo)) {
        AvisaArquivoNaoGravado(arquivo);
        return false;
    }
    if (mostra && !AbridorArquivos()(arquivo)) MostraMensagem(MsgDanfeSemLeitorPdf);
    return true;
}

void DefineImpressora(const QString& titulo, const QString& nomeConfiguracao) {
    const QStringList impressoras = ImpressorasInstaladas();
    const QString atual = Configuracao(nomeConfiguracao);
    const int escolha = EscolheOpcaoStrings(titulo, impressoras, false, impressoras.indexOf(atual) + 1);
    if (escolha < 1) return;
    const QString escolhida = impressoras.at(escolha - 1);
    // A choice that couldn't be kept was told with its cause.
    if (escolhida != atual && !GravaRegistro(ChaveZorb, nomeConfiguracao, escolhida)) return;
    MostraMensagem(QStringLiteral("Impressora definida:\r\r") + Configuracao(nomeConfiguracao));
}

} // namespace

QStringList ImpressorasInstaladas() {
    if (Lista()) return Lista()();
    return QPrinterInfo::availablePrinterNames();
}

ListaImpressoras InstalaListaImpressoras(ListaImpressoras lista) {
    ListaImpressoras anterior = std::move(Lista());
    Lista() = std::move(lista);
    return anterior;
}

QString ArquivoNFCe(int not_id, bool nomeChave, const QString& chaveFormatada) {
    return plataforma::MapeiaCaminho(
        nomeChave ? QStringLiteral("c:\\tempzorb\\") + chaveFormatada + QStringLiteral(".pdf")
                  : QStringLiteral("c:\\tempzorb\\nfc-e") + QString::number(not_id) + QStringLiteral(".pdf"));
}

double MargemNFCeConfigurada() {
    QString texto = Configuracao(QStringLiteral("MargemNFCe")).trimmed();
    texto.replace(u',', u'.');
    bool ok = false;
    const double margem = texto.toDouble(&ok);
    // a negative margin would push the receipt off the paper
    return ok && margem > 0 ? margem : 0;
}

void DanfeNFCeNF(int not_id, bool geraArquivo, bool mostra, bool nomeChave) {
    // Without a printer the receipt is kept as a PDF, and the user told where, to print it elsewhere.
    const bool semImpressora = !geraArquivo && !HaImpressora();
    DadosNFCe d;
    if (!MontaDadosNFCe(not_id, geraArquivo || semImpressora, d)) return;
    if (semImpressora) {
        const QString arquivo = ArquivoNFCe(not_id, true, d.chave);
        if (GravaEAbre(d, arquivo, false))
            MostraMensagem(
                QStringLiteral("Nenhuma impressora instalada: o DANFE da NFC-e não foi impresso.\r\rEle foi "
                               "gravado: instale uma impressora e use \"Gerar Danfe\" para imprimi-lo."));
    } else if (geraArquivo) {
        GravaEAbre(d, ArquivoNFCe(not_id, nomeChave, d.chave), mostra);
    } else {
        ImprimeNaImpressora(d, QStringLiteral("ImpressoraNFCe"));
    }
    // the voucher print is tried even when the receipt failed
    if (!d.comprovanteSeparado.isEmpty())
        Imprime_na_ImpresoraNFCe(d.comprovanteSeparado, geraArquivo, mostra);
}

void Imprime_na_ImpresoraNFCe(const QStringList& strLinhas, bool geraArquivo, bool mostra) {
    if (strLinhas.isEmpty()) return;
    DadosNFCe d = DadosLinhasNFCe(strLinhas, geraArquivo ? 0.5 : 0);
    if (geraArquivo) {
        GravaEAbre(d, plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\comprovante.pdf")), mostra);
        return;
    }
    if (!HaImpressora()) return;
    ImprimeNaImpressora(d, QStringLiteral("ImpressoraNFCe"));
}

void DefineImpressoraNFCe() {
    DefineImpressora(QStringLiteral("Defina a impressora de NFC-e:"), QStringLiteral("ImpressoraNFCe"));
}

void DefineImpressoraNFe() {
    DefineImpressora(QStringLiteral("Defina a impressora de NF-e:"), QStringLiteral("ImpressoraNFe"));
}

void DefineMargemNFCe() {
    const QString atual = Configuracao(QStringLiteral("MargemNFCe"));
    Moeda valor;
    if (!PedeValor(valor,
                   QStringLiteral("Digite a margem da NFC-e em centímetros:\r(Valor atual = ") + atual + u')',
                   QStringLiteral("Valor Inválido"), u'R', 0))
        return;
    if (valor < Moeda()) return;
    const QString texto = FormataMoedaCurta(valor);
    if (texto != atual && !GravaRegistro(ChaveZorb, QStringLiteral("MargemNFCe"), texto)) return;
    MostraMensagem(QStringLiteral("Margem definida:\r\r") + Configuracao(QStringLiteral("MargemNFCe")));
}

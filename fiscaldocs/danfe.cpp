// The DANFE routine: the data gathered, the PDF written in the work folder, then opened and/or printed.
#include "fiscaldocs/danfe.h"

#include "core/dialogos.h"
#include "core/gravaarquivo.h"
#include "platform/caminhos.h"
#include "platform/configuracoes.h"
#include "platform/sistema.h"

#include <QFile>
#include <QProcess>

QString ArquivoDanfe(int not_id, bool espelho, bool nomeChave, const QString& chave) {
    QString nome;
    if (espelho)
        nome = QStringLiteral("c:\\tempzorb\\espelho") + QString::number(not_id) + QStringLiteral(".pdf");
    else if (nomeChave)
        nome = QStringLiteral("c:\\tempzorb\\") + chave + QStringLiteral(".pdf");
    else
        nome = QStringLiteral("c:\\tempzorb\\danfe") + QString::number(not_id) + QStringLiteral(".pdf");
    return plataforma::MapeiaCaminho(nome);
}

namespace {

// The printer of the NF-e forms chosen on this workstation, else the default one.
bool ImprimePdf(const QString& arquivo) {
    QStringList argumentos;
    const QString impressora =
        plataforma::LeConfiguracao(QStringLiteral("\\Software\\ZORB"), QStringLiteral("ImpressoraNFe"))
            .trimmed();
    if (!impressora.isEmpty()) argumentos << QStringLiteral("-d") << impressora;
    argumentos << arquivo;
    return QProcess::startDetached(QStringLiteral("lp"), argumentos);
}

} // namespace

void Danfe(int not_id, bool espelho, bool abre, bool imprimi, bool pedeDTSaida, bool nomeChave) {
    DadosDanfe d;
    if (!MontaDadosDanfe(not_id, espelho, pedeDTSaida, d)) return;
    const QString arquivo =
        ArquivoDanfe(not_id, espelho, nomeChave, d.Parametro(QStringLiteral("chave_acesso")));
    if (!PreparaPastaDoArquivo(arquivo)) return;
    // An earlier DANFE of the note is replaced only by a whole new one; when writing fails it stays, and
    // the failure is told, so it never passes for this one.
    if (!GravaPdfDanfe(d, arquivo)) {
        AvisaArquivoNaoGravado(arquivo);
        return;
    }
    if (abre && !AbridorArquivos()(arquivo)) MostraMensagem(MsgDanfeSemLeitorPdf);
    if (imprimi && !ImprimePdf(arquivo)) MostraMensagem(MsgDanfeSemImpressao);
}

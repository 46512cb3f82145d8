#include "core/provedor_dialogos_qt.h"

#include "core/frm3op.h"
#include "core/frmid.h"
#include "core/frmmes_ano.h"
#include "core/frmmsgzorb.h"
#include "core/frmobs.h"
#include "core/frmpedevalor.h"
#include "core/frmpopcoes.h"
#include "core/frmsenha.h"
#include "core/frmsn.h"
#include "core/frmstringlist.h"
#include "core/frmuf.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLineEdit>

namespace {

QDateTime Meianoite(const QDate& data) {
    return QDateTime(data, QTime(0, 0));
}

// Qt's icons with the types in Portuguese.
class TiposEmPortugues : public QFileIconProvider {
public:
    QString type(const QFileInfo& arquivo) const override { return TipoArquivoEmPortugues(arquivo); }
};

// Both file dialogs show their type column through it; kept for the program's life.
void PoeTiposEmPortugues(QFileDialog& f) {
    static auto* tipos = new TiposEmPortugues;
    f.setIconProvider(tipos);
}

} // namespace

QString TipoArquivoEmPortugues(const QFileInfo& arquivo) {
    if (arquivo.isRoot()) return QStringLiteral("Unidade");
    if (arquivo.isDir()) return QStringLiteral("Pasta");
    const QString extensao = arquivo.suffix();
    return extensao.isEmpty() ? QStringLiteral("Arquivo") : QStringLiteral("Arquivo ") + extensao.toUpper();
}

QString FiltroArquivoQt(const QString& texto) {
    // "Arquivo XML|*.xml", as the system writes a filter, is "Arquivo XML (*.xml)" to Qt.
    const QStringList partes = texto.split(u'|');
    if (partes.size() == 2) return partes[0].trimmed() + QStringLiteral(" (") + partes[1].trimmed() + u')';
    if (texto.contains(QStringLiteral("(*."))) return texto;
    return {};
}

QString TituloEscolhaArquivo(const QString& texto) {
    const QString filtro = FiltroArquivoQt(texto);
    if (filtro.isEmpty()) return texto.trimmed().isEmpty() ? QStringLiteral("Escolha o arquivo") : texto;
    // The filter's name says what kind of file is wanted: "Arquivo XML" asks "Escolha o arquivo XML".
    const QString nome = filtro.left(filtro.indexOf(QStringLiteral(" ("))).trimmed();
    const QString tipo = QStringLiteral("Arquivo ");
    return QStringLiteral("Escolha o arquivo") +
           (nome.startsWith(tipo, Qt::CaseInsensitive) ? u' ' + nome.mid(tipo.size()).trimmed() : QString());
}

RespostaDialogo ProvedorDialogosQt::Mostra(const PedidoDialogo& p) {
    // Owned by the window in front, so that the dialog stays above it.
    QWidget* pai = QApplication::activeWindow();
    RespostaDialogo r;
    switch (p.tipo) {
    case TipoDialogo::Mensagem: {
        TfrmMsgZORB f(pai);
        f.Monta(p.texto, p.segundos);
        f.Mostra();
        r.confirmado = true;
        break;
    }
    case TipoDialogo::PerguntaSN: {
        TfrmSN f(pai);
        const bool posicionado = p.posicionado && p.posicao.x() != -1;
        f.Monta(p.texto, p.opcoes.value(0, QStringLiteral("Sim")), p.opcoes.value(1, QStringLiteral("Não")),
                p.padrao == 1 ? FocoNao : FocoSim, posicionado ? p.posicao.x() : -1,
                posicionado ? p.posicao.y() : -1);
        f.exec();
        r.confirmado = f.SN;
        break;
    }
    case TipoDialogo::Pergunta3Opcoes: {
        Tfrm3OP f(pai);
        f.Monta(p.texto, p.opcoes.value(0), p.opcoes.value(1), p.opcoes.value(2), p.padrao);
        f.exec();
        r.opcao = f.op;
        r.confirmado = f.op != 0;
        break;
    }
    case TipoDialogo::EscolheOpcao: {
        TfrmPOpcoes f(pai);
        f.Monta(p.texto, p.opcoes, p.numerar, p.padrao, p.alturaPorOpcao);
        f.exec();
        r.opcao = f.op;
        r.confirmado = f.op > 0;
        break;
    }
    case TipoDialogo::EscolheUF: {
        TfrmUF f(pai);
        f.Monta(p.texto);
        r.confirmado = f.exec() == QDialog::Accepted;
        r.texto = f.op;
        break;
    }
    case TipoDialogo::PedeSenha:
    case TipoDialogo::PedeTexto: {
        TfrmSenha f(pai);
        if (p.tipo == TipoDialogo::PedeSenha)
            f.MontaSenha(p.texto, p.mascara, !p.manterCaixa);
        else
            f.MontaTexto(p.texto, p.textoInicial);
        f.exec();
        r.confirmado = f.op == 'O';
        r.texto = f.edtSenha->text();
        break;
    }
    case TipoDialogo::PedeValor: {
        TfrmPedeValor f(pai);
        f.Monta(p.texto, p.textoInvalido, p.tipoNumero, p.valorInicial, p.casas);
        f.centavos = p.centavos;
        f.exec();
        r.confirmado = f.Valor(r.valor);
        break;
    }
    case TipoDialogo::PedeStringList: {
        TfrmStringList f(pai);
        f.Monta(p.texto, p.linhas);
        f.exec();
        r.confirmado = f.op == 'O';
        r.linhas = f.Linhas();
        break;
    }
    case TipoDialogo::PedeData:
    case TipoDialogo::PedeDataHora:
    case TipoDialogo::PedeIntervaloDatas: {
        TfrmID f(pai);
        if (p.tipo == TipoDialogo::PedeData)
            f.MontaData(p.texto, p.data1.date());
        else if (p.tipo == TipoDialogo::PedeDataHora)
            f.MontaDataHora(p.texto, p.data1);
        else
            f.MontaIntervalo(p.texto, p.data1.date(), p.data2.date());
        f.exec();
        r.confirmado = f.op;
        // The dates shown go back also when cancelled.
        r.data1 = p.tipo == TipoDialogo::PedeDataHora ? f.DataHora() : Meianoite(f.Data1());
        if (p.tipo == TipoDialogo::PedeIntervaloDatas) r.data2 = Meianoite(f.Data2());
        break;
    }
    case TipoDialogo::PedeMesAno: {
        TfrmMes_Ano f(pai);
        f.Monta(p.texto, p.data1.date());
        f.exec();
        r.confirmado = f.op;
        r.data1 = Meianoite(f.Data());
        break;
    }
    case TipoDialogo::PedeObs: {
        TfrmObs f(pai);
        f.Monta(p.texto, p.textoInicial);
        f.exec();
        r.confirmado = f.op == 'O';
        r.texto = f.edtSenha->text();
        break;
    }
    case TipoDialogo::EscolheArquivo: {
        const QString filtro = FiltroArquivoQt(p.texto);
        QFileDialog f(pai, TituloEscolhaArquivo(p.texto), p.textoInicial, filtro);
        // Qt's own dialog speaks the program's language; the desktop's may not.
        f.setOption(QFileDialog::DontUseNativeDialog);
        PoeTiposEmPortugues(f);
        f.setFileMode(QFileDialog::ExistingFile);
        r.confirmado = f.exec() == QDialog::Accepted && !f.selectedFiles().isEmpty();
        if (r.confirmado) r.texto = f.selectedFiles().constFirst();
        break;
    }
    case TipoDialogo::SalvaArquivo: {
        const QString filtro = FiltroArquivoQt(p.texto);
        QFileDialog f(pai, QString(), QString(), filtro.isEmpty() ? p.texto : filtro);
        f.setOption(QFileDialog::DontUseNativeDialog);
        PoeTiposEmPortugues(f);
        f.setAcceptMode(QFileDialog::AcceptSave);
        f.setFileMode(QFileDialog::AnyFile);
        f.setDefaultSuffix(p.extensao);
        // A bare proposed name starts in the user's folder.
        const QFileInfo proposto(p.textoInicial);
        f.setDirectory(proposto.isRelative() ? QDir::home() : proposto.dir());
        f.selectFile(proposto.fileName());
        r.confirmado = f.exec() == QDialog::Accepted && !f.selectedFiles().isEmpty();
        if (r.confirmado) r.texto = f.selectedFiles().constFirst();
        break;
    }
    }
    return r;
}

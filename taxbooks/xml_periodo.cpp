#include "taxbooks/xml_periodo.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/gravaarquivo.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "platform/caminhos.h"
#include "taxbooks/arquivos_exportacao.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

#include <utility>
#include <vector>

namespace {

QString ChaveOuVazio(int not_id) {
    int dv = 0;
    try {
        return TModNotaClass::Chave_Acesso_NFE(not_id, dv, false);
    } catch (const ErroConversao&) {
        return {};
    }
}

// The file of one note inside the month folder (a relative name) and its lines.
std::pair<QString, QStringList> ArquivoDaNota(int not_id, bool emitida) {
    QStringList xml;
    Bdfb->CarregarTexto(QStringLiteral("notas"), QStringLiteral("not_id"), QStringLiteral("not_xml"),
                        QString::number(not_id), xml);
    const bool guardado = !xml.join(QString()).trimmed().isEmpty();
    const QString chave = emitida || guardado ? ChaveOuVazio(not_id) : QString();
    const QString pasta = emitida ? QStringLiteral("Emitidas/") : QStringLiteral("Terceiros/");
    if (!emitida && !guardado) {
        xml.clear();
        int ambiente = 0;
        QString chaveMontada;
        TModNotaClass::MontaXML(not_id, xml, ambiente, chaveMontada);
        return {pasta + QStringLiteral("XML_ID_") + QString::number(not_id) + QStringLiteral(".xml"), xml};
    }
    // A note whose data make no key still gets its file, under its id.
    const QString nome = chave.isEmpty()
                             ? QStringLiteral("XML_ID_") + QString::number(not_id) + QStringLiteral(".xml")
                             : chave + QStringLiteral("-nfe.xml");
    return {pasta + nome, xml};
}

} // namespace

QString PastaXmlMes(const QString& pasta, int ano, int mes) {
    return QDir(pasta).filePath(QStringLiteral("Xml_") + QString::number(ano) + u'_' + ZerosEsquerda(mes, 2));
}

bool ExportaXmlPeriodo(TfrmAF& form) {
    const QString escolhido = EscolheArquivoExportacao()(
        QStringLiteral("arquivos.xml"), QStringLiteral("Arquivos XML|*.xml"), QStringLiteral("xml"));
    if (escolhido.isEmpty()) return false;
    const QDate ini(form.updA->Position(), form.updM->Position(), 1);
    const QDate fim = UltimoDiaMes(ini);
    const QString mes =
        PastaXmlMes(QFileInfo(plataforma::MapeiaCaminho(escolhido)).absolutePath(), ini.year(), ini.month());
    // A link there (even one pointing nowhere) holds the name as much as a folder does.
    if (QFileInfo::exists(mes) || QFileInfo(mes).isSymLink()) {
        MostraMensagem(QStringLiteral("A pasta \"") + mes +
                       QStringLiteral("\" já existe. Arquivos não gerados."));
        return false;
    }

    // The tree is made in a folder of its own (a random name, made exclusively) and takes the month's
    // name only when complete, so a failed run leaves nothing that a later run would take for done, and
    // nothing planted under a name the program would use is ever written into or emptied.
    const QString parcial = CriaPastaAoLado(mes);
    const auto naoCriada = [&mes] {
        MostraMensagem(QStringLiteral("Não foi possível criar a pasta ") + mes + QStringLiteral(".\r\r") +
                       CausaFalhaGravacao());
        return false;
    };
    if (parcial.isEmpty()) return naoCriada();
    for (const QString& pasta : {QStringLiteral("Emitidas"), QStringLiteral("Terceiros")})
        if (::mkdir(QFile::encodeName(parcial + u'/' + pasta).constData(), 0777) != 0) {
            GuardaCausaFalhaGravacao(errno);
            const QString causa = CausaFalhaGravacao();
            RemovePastaFeita(parcial);
            MostraMensagem(QStringLiteral("Não foi possível criar a pasta ") + mes + u'/' + pasta +
                           QStringLiteral(".\r\r") + causa);
            return false;
        }

    std::vector<std::pair<int, bool>> notas;
    for (TNQuery q(QStringLiteral(
                       "select not_id,not_lan_emi from notas where not_situacao='N' and (not_posicao<>'T' "
                       "or not_es='S' or not_posicao is null) and ") +
                   PeriodoSQL(QStringLiteral("not_dh"), ini, fim) +
                   QStringLiteral(
                       " and not_dh_c is null and (not_ct is null or not_ct<>240) order by not_dh,not_id"));
         !q.Eof(); q.Next())
        notas.emplace_back(q.Fields(0).AsInteger(), q.Fields(1).AsString().trimmed() == u"E");

    for (const auto& [id, emitida] : notas) {
        const auto [nome, linhas] = ArquivoDaNota(id, emitida);
        // The notes' XML declares UTF-8: written so, an accented name stays readable.
        if (!GravaListaArquivoCompleto(parcial + u'/' + nome, linhas, true)) {
            RemovePastaFeita(parcial);
            AvisaArquivoNaoGravado(mes + u'/' + nome);
            return false;
        }
    }
    if (!RenomeiaPastaFeita(parcial, mes)) {
        const QString causa = CausaFalhaGravacao();
        RemovePastaFeita(parcial);
        MostraMensagem(QStringLiteral("Não foi possível criar a pasta ") + mes + QStringLiteral(".\r\r") +
                       causa);
        return false;
    }
    MostraMensagem(QStringLiteral("Pasta \"") + mes + QStringLiteral("\" gerada."));
    return true;
}

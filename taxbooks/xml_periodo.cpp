#include "taxbooks/xml_periodo.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documento_xml.h"
#include "core/documentos.h"
#include "core/gravaarquivo.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "notes/xml_secundario.h"
#include "platform/caminhos.h"
#include "taxbooks/arquivos_exportacao.h"
#include "taxbooks/conhecimentos_importa.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

// The key the note is known by: the one stored with it (a received note's is its issuer's, never one
// made from this company's data), else the one its columns make; empty when none can be made.
QString ChaveDaNota(int not_id) {
    const TNQuery q(QStringLiteral("select ") + ColunasChaveNFe +
                    QStringLiteral(" from NOTAS where NOT_ID=") + NumeroSQL(not_id));
    if (q.Eof()) return {};
    QStringList semChave;
    return ChaveEletronicaSped(q, not_id, semChave);
}

// One note of the month: its file inside the month folder (a relative name) and its lines, or, when it
// has no real document to hand over, why it was left out.
struct ArquivoNota {
    QString nome, motivo;
    QStringList linhas;
};

// Only the document the note keeps: the authorised XML of an issued note, the supplier's XML of a received
// one, under the key the document itself states. Nothing is made up for a note that keeps none.
// The XML of a note moved to the secondary database is read from there; the connection is opened once,
// at the first such note.
struct XmlSecundario {
    std::optional<ConexaoBancoXML> conexao;
    bool aberto = false;
    QString Texto(int not_id) {
        if (!conexao) aberto = conexao.emplace().Abre(false);
        return aberto ? XMLNotaBancoSecundario(*conexao, not_id) : QString();
    }
};

ArquivoNota ArquivoDaNota(int not_id, bool emitida, XmlSecundario& secundario) {
    ArquivoNota r;
    Bdfb->CarregarTexto(QStringLiteral("notas"), QStringLiteral("not_id"), QStringLiteral("not_xml"),
                        QString::number(not_id), r.linhas);
    QString texto = r.linhas.join(u'\n').trimmed();
    if (texto.isEmpty()) {
        texto = secundario.Texto(not_id).trimmed();
        r.linhas = LinhasDoTexto(texto);
    }
    if (texto.isEmpty()) {
        r.motivo = QStringLiteral("o XML da nota não está guardado");
        return r;
    }
    const ElementoXML raiz = LeDocumentoXML(texto);
    const ElementoXML* infNFe = ProcuraXML(&raiz, u"infNFe");
    const QString id = infNFe ? infNFe->Atributo(u"Id") : QString();
    const QString chave = id.mid(3);
    if ((raiz.nome != u"nfeProc" && raiz.nome != u"NFe") || !id.startsWith(u"NFe") ||
        !ChaveAcessoBemFormada(chave)) {
        r.motivo = QStringLiteral("o XML guardado não é uma NF-e");
        return r;
    }
    if (emitida) {
        const QString cStat = ValorXMLGrupo(&raiz, u"protNFe", u"cStat");
        if (cStat != u"100" && cStat != u"150") {
            r.motivo = QStringLiteral("o XML guardado não traz a autorização de uso");
            return r;
        }
    }
    if (const QString daNota = ChaveDaNota(not_id); !daNota.isEmpty() && daNota != chave) {
        r.motivo = QStringLiteral("o XML guardado é de outra chave de acesso (") + chave + u')';
        return r;
    }
    r.nome = (emitida ? QStringLiteral("Emitidas/") : QStringLiteral("Terceiros/")) + chave +
             QStringLiteral("-nfe.xml");
    return r;
}

// The month's CT-e: each one's file (the XML it was imported from, under the key it states) or, for one
// typed in or whose XML is not its own, why it was left out.
struct ArquivoConhecimento {
    QString descricao, nome, motivo;
    QStringList linhas;
};

std::vector<ArquivoConhecimento> ConhecimentosDoMes(QDate ini, QDate fim) {
    std::vector<ArquivoConhecimento> conhecimentos;
    std::vector<std::pair<int, QString>> linhas; // the row and its key, read whole before each XML
    for (TNQuery q(QStringLiteral("select ctc_serie,ctc_numero,ctc_chave,ctc_id from ctc where ") +
                   PeriodoSQL(QStringLiteral("ctc_data"), ini, fim) +
                   QStringLiteral(" order by ctc_data,ctc_numero,ctc_id"));
         !q.Eof(); q.Next()) {
        const QString chave = q.Fields(2).AsString().trimmed();
        ArquivoConhecimento& c = conhecimentos.emplace_back();
        c.descricao = QStringLiteral("CT-e nº ") + q.Fields(1).AsString().trimmed() +
                      QStringLiteral(" série ") + q.Fields(0).AsString().trimmed() +
                      (chave.isEmpty() ? QString() : QStringLiteral(" chave ") + chave);
        linhas.emplace_back(q.Fields(3).AsInteger(), chave);
    }
    for (size_t i = 0; i < conhecimentos.size(); ++i) {
        ArquivoConhecimento& c = conhecimentos[i];
        const QString texto = XmlGuardadoDoConhecimento(linhas[i].first).trimmed();
        const ElementoXML raiz = LeDocumentoXML(texto);
        const ElementoXML* infCte = ProcuraXML(&raiz, u"infCte");
        const QString chave = infCte ? infCte->Atributo(u"Id").mid(3) : QString();
        if (texto.isEmpty())
            c.motivo = QStringLiteral("lançado pela digitação, sem XML guardado");
        else if ((raiz.nome != u"cteProc" && raiz.nome != u"CTe") || !ChaveAcessoBemFormada(chave))
            c.motivo = QStringLiteral("o XML guardado não é um CT-e");
        else if (chave != linhas[i].second)
            c.motivo = QStringLiteral("o XML guardado é de outra chave de acesso (") + chave + u')';
        else {
            c.nome = QStringLiteral("Terceiros/") + chave + QStringLiteral("-cte.xml");
            c.linhas = LinhasDoTexto(texto);
        }
    }
    return conhecimentos;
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

    struct Nota {
        int id;
        bool emitida;
        QString numero;
    };
    std::vector<Nota> notas;
    for (TNQuery q(QStringLiteral("select not_id,not_lan_emi,not_num from notas where ") +
                   NotaConfirmadaSQL(QString()) +
                   QStringLiteral(" and (not_posicao<>'T' "
                                  "or not_es='S' or not_posicao is null) and ") +
                   PeriodoSQL(QStringLiteral("not_dh"), ini, fim) +
                   QStringLiteral(
                       " and not_dh_c is null and (not_ct is null or not_ct<>240) order by not_dh,not_id"));
         !q.Eof(); q.Next())
        notas.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsString().trimmed() == u"E",
                         q.Fields(2).AsString().trimmed()});

    QStringList deixadas;
    XmlSecundario secundario;
    for (const Nota& n : notas) {
        const ArquivoNota a = ArquivoDaNota(n.id, n.emitida, secundario);
        if (a.nome.isEmpty()) {
            deixadas << (n.emitida ? QStringLiteral("Emitida") : QStringLiteral("Recebida")) +
                            QStringLiteral(" nº ") + n.numero + QStringLiteral(" (ID ") +
                            QString::number(n.id) + QStringLiteral("): ") + a.motivo + u'.';
            continue;
        }
        // The notes' XML declares UTF-8: written so, an accented name stays readable.
        if (!GravaListaArquivoCompleto(parcial + u'/' + a.nome, a.linhas, true)) {
            RemovePastaFeita(parcial);
            AvisaArquivoNaoGravado(mes + u'/' + a.nome);
            return false;
        }
    }
    QStringList conhecimentosDeixados;
    for (const ArquivoConhecimento& c : ConhecimentosDoMes(ini, fim)) {
        if (c.nome.isEmpty()) {
            conhecimentosDeixados << c.descricao + QStringLiteral(": ") + c.motivo + u'.';
            continue;
        }
        if (!GravaListaArquivoCompleto(parcial + u'/' + c.nome, c.linhas, true)) {
            RemovePastaFeita(parcial);
            AvisaArquivoNaoGravado(mes + u'/' + c.nome);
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
    MostraMensagem(
        QStringLiteral("Pasta \"") + mes + QStringLiteral("\" gerada.") +
        (deixadas.isEmpty() ? QString()
                            : QStringLiteral("\r\rNotas deixadas de fora, sem documento a entregar:\r") +
                                  deixadas.join(u'\r')) +
        (conhecimentosDeixados.isEmpty()
             ? QString()
             : QStringLiteral("\r\rConhecimentos de transporte (CT-e) do mês deixados de fora, sem documento "
                              "a entregar (peça o XML ao emitente ou baixe-o pela chave de acesso):\r") +
                   conhecimentosDeixados.join(u'\r')));
    return true;
}

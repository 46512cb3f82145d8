#include "notes/impressao_nota.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/email.h"
#include "core/fabricante.h"
#include "core/gravaarquivo.h"
#include "core/moeda.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "fiscaldocs/danfe.h"
#include "fiscaldocs/localiza_documento.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/nfce.h"
#include "notes/xml_secundario.h"
#include "platform/caminhos.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QXmlStreamReader>

std::function<void(int not_id)> ImprimeDanfeDaSequencia = [](int not_id) {
    Danfe(not_id, false, false, true, false, false);
};

std::function<void(int segundos)> EsperaEntreDanfes = [](int segundos) { Espera(Moeda(segundos)); };

namespace {

constexpr int DireitoImprimeNotas = 30;   // USU_IMPRI_NF
constexpr int DireitoPreveOrcamento = 32; // USU_PREV_ORC
constexpr int DireitoNotasSaida = 28;     // USU_IA_NF_S

QString CaixaFabricante(const QString& chave) {
    // The installation file as checked, never opened again by its name.
    return LeValorInstalacao(QStringLiteral("Fabricante/") + chave);
}

const QString StatusInadequadoDanfe =
    QStringLiteral("Essa Nota Fiscal não esta na situação necessária para gerar Danfe.\r\rStatus XML "
                   "diferente de \"3 - NFe AUTORIZADA\".");

// Authorised (3) or cancelled (6, 7).
bool StatusImprimivel(int status) {
    return status == 3 || status == 6 || status == 7;
}

struct NotaEmail {
    QString situacao, lanEmi, serie, numero, nomeDest, docDest, modelo, rotina, pedido;
    bool cancelada = false;
    int status = 0;
    int p_id = 0;
};

bool LeNotaEmail(int id, NotaEmail& n) {
    TNQuery q(QStringLiteral("select a.not_situacao,a.not_lan_emi,a.not_dh_c,a.not_status_xml,a.p_id,"
                             "a.NOT_serie,a.NOT_num,b.dest_xnome,b.dest_cnpj_cpf,a.NOT_modelo,not_rotina,"
                             "not_pedido from notas a left join notas_dest b on a.not_id=b.not_id where "
                             "a.not_id=") +
              QString::number(id));
    if (q.Eof()) return false;
    n.situacao = q.Fields(0).AsString().trimmed();
    n.lanEmi = q.Fields(1).AsString().trimmed();
    n.cancelada = !q.Fields(2).IsNull();
    n.status = q.Fields(3).AsInteger();
    n.p_id = q.Fields(4).AsInteger();
    n.serie = q.Fields(5).AsString().trimmed();
    n.numero = QString::number(q.Fields(6).AsLargeInt());
    n.nomeDest = q.Fields(7).AsString().trimmed();
    n.docDest = q.Fields(8).AsString().trimmed();
    n.modelo = q.Fields(9).AsString().trimmed();
    n.rotina = q.Fields(10).AsString().trimmed();
    n.pedido = q.Fields(11).AsString().trimmed();
    return true;
}

const QString SemEnvio =
    QStringLiteral("\rNão foi possível enviar o arquivo XML para o email do destinatário.");

// The address of the mail; empty after a message or when there is nothing to send.
QString EnderecoEmail(const NotaEmail& n, bool pedeEndereco, bool copiaArquivo) {
    if (copiaArquivo) return CaixaArquivoNFe();
    if (pedeEndereco) {
        QString texto;
        if (!PedeTexto(QStringLiteral("Informe o e-mail:"), texto)) return {};
        if (texto.trimmed().isEmpty())
            MostraMensagem(QStringLiteral("O endereço de email informádo é inválido.") + SemEnvio);
        return texto.trimmed();
    }
    if (n.p_id == 0) return {};
    const QString email = Bdfb->SelectUmValor(QStringLiteral("select p_email from cliente where p_id=") +
                                              QString::number(n.p_id))
                              .trimmed();
    if (email.isEmpty())
        MostraMensagem(QStringLiteral("O endereço de email do destinatário não foi definido no cadastro.") +
                       SemEnvio);
    return email;
}

QString CorpoEmail(const NotaEmail& n, const QString& endereco, const QString& chave, bool copiaArquivo) {
    const QString tabela =
        QStringLiteral("<TABLE border=1 cellSpacing=0 borderColor=#cccccc cellPadding=2 width=\"70%\">");
    QString c =
        QStringLiteral(
            "<html><head><style>body.hmmessage{font-size: 10px;font-family:Verdana}</style></head><body "
            "class='hmmessage'>Prezado cliente,<br><br>Esta mensagem refere-se a uma Nota Fiscal "
            "Eletrônica de mercadorias.<br><br>Emitente:<br>") +
        tabela + QStringLiteral("<tr><td>Razão Social:</td><td><b>");
    // Stored names and what was typed may hold "<" or "&": the mail shows them as they are.
    c += Bdfb->SelectUmValor(QStringLiteral("select pro_nome from config")).trimmed().toHtmlEscaped();
    c += QStringLiteral("</td></tr><tr><td>CNPJ:</td><td><b>") + FormataCPFCNPJ(CNPJEmpresa) +
         QStringLiteral("</td></tr></table><br><br>Destinatário:<br>") + tabela;
    c += QStringLiteral("<tr><td>Razão Social:</td><td><b>") + n.nomeDest.toHtmlEscaped() +
         QStringLiteral("</td></tr>");
    c += QStringLiteral("<tr><td>CNPJ / CPF:</td><td><b>") + FormataCPFCNPJ(n.docDest) +
         QStringLiteral("</td></tr>");
    c += QStringLiteral("<tr><td>e-Mail:</td><td><b>") + endereco.toHtmlEscaped() +
         QStringLiteral("</td></tr>");
    c += QStringLiteral("</table><br><br>Nota Fiscal:<br>") + tabela;
    c += QStringLiteral("<tr><td>Número da NFe</td><td><b>") + n.numero;
    if (n.cancelada) c += QStringLiteral(" <b><h2>NOTA FISCAL CANCELADA</h2></b>");
    c += QStringLiteral("</td></tr><tr><td>Série:</td><td><b>") + n.serie + QStringLiteral("</td></tr>");
    c += QStringLiteral("<tr><td>Chave de acesso:</td><td><b>") + chave + QStringLiteral("</b></td></tr>");
    if (copiaArquivo)
        c += QStringLiteral("<tr><td>Rotina:</td><td><b>") + n.rotina.toHtmlEscaped() +
             QStringLiteral("</b></td></tr><tr><td>Pedido:</td><td><b>") + n.pedido.toHtmlEscaped() +
             QStringLiteral("</b></td></tr>");
    c += QStringLiteral("</table><br><br>");
    if (!n.cancelada) c += QStringLiteral("Segue em anexo o arquivo XML dessa NFe.");
    c += QStringLiteral("<br><br><b>*NÃO RESPONDA A ESTE E-MAIL*</b><br><br>Esta é uma mensagem automática "
                        "enviada pelo sistema de faturamento.<br>Não responda a este e-mail, pois a resposta "
                        "não será encaminhada corretamente!</body></html>");
    return c;
}

// A file already in the archive folder is reused only when it is a whole XML of this note: an empty
// or cut one (a disk that filled up) must not be mailed for it.
bool XMLGuardadoInteiro(const QString& arquivo, const QString& chave) {
    QByteArray bytes;
    if (!LeArquivoComum(arquivo, bytes)) return false;
    if (bytes.trimmed().isEmpty() || !bytes.contains(chave.toLatin1())) return false;
    QXmlStreamReader leitor(bytes);
    while (!leitor.atEnd())
        leitor.readNext();
    return !leitor.hasError();
}

// The note's XML file, written from the database when the archive folder lacks a whole one. Empty after
// a message when it can't be written.
QString ArquivoXMLNota(int id, const QString& chave) {
    const QString arquivo =
        plataforma::MapeiaCaminho(TModNotaClass::PastaNFE(id) + chave + QStringLiteral("-nfe.xml"));
    if (XMLGuardadoInteiro(arquivo, chave)) return arquivo;
    QStringList linhas;
    Bdfb->CarregarTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                        QString::number(id), linhas);
    // A note without its XML must not go out with an empty file passing for it.
    if (linhas.join(QString()).trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("O XML dessa nota não está armazenado.") + SemEnvio);
        return {};
    }
    if (!GravaArquivoXML(arquivo, linhas.join(QStringLiteral("\r\n")))) {
        AvisaArquivoNaoGravado(arquivo);
        return {};
    }
    return arquivo;
}

} // namespace

QString CaixaArquivoNFe() {
    return CaixaFabricante(QStringLiteral("CaixaArquivoNFe"));
}

QString CaixaTesteNFe() {
    return CaixaFabricante(QStringLiteral("CaixaTesteNFe"));
}

namespace NotaS {

void GerarDanfe1Click(int not_id, bool dataSaida) {
    if (not_id <= 0 || !TestaDireito(DireitoImprimeNotas)) return;
    TNQuery q(
        QStringLiteral("select not_situacao,not_lan_emi,not_status_xml,not_modelo,not_contingencia from "
                       "notas where not_id=") +
        QString::number(not_id));
    if (q.Eof()) return;
    if (q.Fields(0).AsString().trimmed() == QLatin1String("O")) {
        MostraMensagem(QStringLiteral("Este registro é um Orçamento e seu Danfe não pode ser gerado."));
        return;
    }
    if (q.Fields(1).AsString().trimmed() == QLatin1String("L")) {
        MostraMensagem(QStringLiteral("Este registro é uma Nota de Entrada que foi lançada no sistema e seu "
                                      "Danfe não pode ser gerado."));
        return;
    }
    const QString modelo = q.Fields(3).AsString().trimmed();
    const bool nfceOffline =
        modelo == QLatin1String("65") && q.Fields(4).AsString().trimmed() == QLatin1String("S");
    if (!nfceOffline && !StatusImprimivel(q.Fields(2).AsInteger())) {
        MostraMensagem(StatusInadequadoDanfe);
        return;
    }
    try {
        if (modelo != QLatin1String("65")) {
            Danfe(not_id, false, true, false, dataSaida, false);
        } else {
            const bool visualizar =
                PerguntaSNTextos(QStringLiteral("Defina a opção:"), QStringLiteral("Visualizar"),
                                 QStringLiteral("Imprimir"), FocoSim);
            DanfeNFCeNF(not_id, visualizar, true, false);
        }
    } catch (...) {
        MostraMensagem(QStringLiteral("Não foi possível gerar Danfe."));
    }
}

void PreverNotaFiscal1Click(int not_id) {
    if (not_id <= 0 || !TestaDireito(DireitoPreveOrcamento)) return;
    Danfe(not_id, true, true, false, false, false);
}

void ImprimirSequnciadeDanfes1Click() {
    QStringList linhas;
    if (!PedeStringList(QStringLiteral("Informe a sequência de notas:"), linhas)) return;
    if (linhas.join(QString()).trimmed().isEmpty()) return;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString linha = linhas[i];
        const QString n = QString::number(i + 1);
        // A line is an NF-e's number or its access key: an NFC-e or another series' note of the number
        // is not printed in its place, and several NF-e of one number are asked about by name.
        bool ok = false;
        const QString texto = linha.trimmed();
        const qint64 numero = texto.size() == 44 ? 0 : texto.toLongLong(&ok);
        DocumentoProcurado p;
        if (texto.size() == 44 && SoNumeros(texto) == texto) {
            p.chave = texto;
        } else if (!ok || numero < 1) {
            MostraMensagem(QStringLiteral("Linha ") + n + QStringLiteral(" inválida:\r\r") + linha);
            continue;
        }
        p.numero = numero;
        p.modelos = {QStringLiteral("55")};
        p.emitente = EmitenteDocumento::Empresa;
        p.condicao = QStringLiteral("n.NOT_STATUS_XML=3 and n.NOT_SITUACAO=\"N\" and n.NOT_DH_C is null");
        DocumentoAchado achado;
        QString recusa;
        const ResultadoBusca r = LocalizaDocumento(p, achado, true, recusa);
        if (r == ResultadoBusca::Desistiu) continue;
        if (r != ResultadoBusca::Achado) {
            MostraMensagem(QStringLiteral("Linha ") + n +
                           QStringLiteral(" inválida. Não encontrada nota válida:\r\r") + linha);
            continue;
        }
        ImprimeDanfeDaSequencia(achado.notId);
        EsperaEntreDanfes(2);
    }
    MostraMensagem(QStringLiteral("Impressão concluida."));
}

void EnviaEmailXML(int not_id, bool pedeEndereco, bool copiaArquivo) {
    if (!TestaDireito(DireitoImprimeNotas)) return;
    NotaEmail n;
    if (!LeNotaEmail(not_id, n)) return;
    if (n.situacao == QLatin1String("O")) {
        MostraMensagem(QStringLiteral("Este registro é um Orçamento."));
        return;
    }
    if (n.lanEmi == QLatin1String("L")) {
        MostraMensagem(QStringLiteral("Este registro é uma Nota de Entrada que foi lançada no sistema."));
        return;
    }
    if (!StatusImprimivel(n.status)) {
        MostraMensagem(QStringLiteral("Essa Nota Fiscal não esta na situação necessária para o envio do "
                                      "Email.\r\rStatus XML diferente de \"3 - NFe AUTORIZADA\"."));
        return;
    }
    QString endereco = EnderecoEmail(n, pedeEndereco, copiaArquivo);
    if (endereco.isEmpty()) return;
    const QString ambiente = Bdfb->SelectUmValor(QStringLiteral("select amb_nfe from config")).trimmed();
    if (ambiente != QLatin1String("1")) {
        // A test note never reaches a customer: with no test mailbox set up nothing is sent.
        endereco = CaixaTesteNFe();
        if (endereco.isEmpty()) {
            if (!copiaArquivo)
                MostraMensagem(QStringLiteral("A caixa de e-mail de teste não está configurada.") + SemEnvio);
            return;
        }
    }
    endereco = endereco.toLower();
    int dv = 0;
    const QString chave = TModNotaClass::Chave_Acesso_NFE(not_id, dv, false);
    const QString assunto = copiaArquivo
                                ? QStringLiteral("NFe Cnpj ") + CNPJEmpresa + QStringLiteral(" Série ") +
                                      n.serie + QStringLiteral(" Número ") + n.numero
                                : QStringLiteral("NFe Nacional - NÃO RESPONDA A ESTE E-MAIL");
    const QString corpo = CorpoEmail(n, endereco, chave, copiaArquivo);
    QString xml;
    if (!n.cancelada) {
        xml = ArquivoXMLNota(not_id, chave);
        if (xml.isEmpty()) return;
    }
    QString pdf;
    if (n.modelo == QLatin1String("55")) {
        pdf = ArquivoDanfe(not_id, false, false, chave);
        if (n.cancelada || !QFile::exists(pdf)) Danfe(not_id, false, false, false, false, false);
    }
    EnviaEmail(endereco, assunto, corpo, xml, pdf,
               copiaArquivo ? QString() : QStringLiteral("Email enviado com sucesso!\r\r") + endereco,
               QStringLiteral("Atenção: não foi possível enviar o e-mail dessa nota eletrônica."));
}

void AlterarportaSmtp1Click() {
    if (!TestaDireito(DireitoNotasSaida)) return;
    bool ok = false;
    int atual = Bdfb->SelectUmValor(QStringLiteral("select smtp_porta from config")).trimmed().toInt(&ok);
    if (!ok) atual = 587;
    Moeda valor;
    if (!PedeValor(valor, QStringLiteral("Informe a nova porta (porta padrão 587):"),
                   QStringLiteral("Número inválido."), u'I', atual))
        return;
    const qint64 porta = qRound64(valor.ParaDouble());
    if (porta < 1 || porta > 65535) {
        MostraMensagem(QStringLiteral("Porta inválida."));
        return;
    }
    Bdfb->ExecSQL(QStringLiteral("update config set smtp_porta=") + QString::number(porta));
    MostraMensagem(QStringLiteral("Porta redefinida."));
}

} // namespace NotaS

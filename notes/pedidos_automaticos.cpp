#include "notes/pedidos_automaticos.h"

#include "core/arquivostexto.h"
#include "core/consulta.h"
#include "core/documentos.h"
#include "core/fabricante.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/web.h"
#include "notes/frmnotas.h"
#include "notes/notas_estados.h"
#include "platform/caminhos.h"
#include "stock/quantidades.h"

#include <QDir>

#include <QFileInfo>
#include <QRegularExpression>

ImportaDocumentoWeb& ImportacaoWebVesko() {
    static ImportaDocumentoWeb importa = [](TfrmNotaS& tela, QChar tipo, int rotina, const QString& endereco,
                                            bool automatico, int numero) {
        return tela.ImportaDocumentoWebVesko(tipo, rotina, endereco, automatico, numero);
    };
    return importa;
}

namespace PedidoAutomatico {

namespace {

QString BesideExe(const QString& nome) {
    return plataforma::ArquivoPastaExecutavel(nome);
}

} // namespace

Modo ModoPedidos(QString& pasta) {
    pasta = LeLinhaArquivo(BesideExe(CaminhoPedidos), 1);
    if (pasta.isEmpty()) return Modo::Local;
    if (pasta == QLatin1String("zorb")) return Modo::Servidor;
    return Modo::Pasta;
}

int NumeroPedidoLocal() {
    QStringList linhas;
    CarregaArquivoLista(PedidoLocal, linhas);
    bool ok = false;
    const int numero = linhas.join(QString()).trimmed().toInt(&ok);
    return ok ? numero : -1;
}

bool CodigosDoUsuario(const QString& usuario, QStringList& codigos) {
    codigos.clear();
    QStringList linhas;
    CarregaArquivoLista(BesideExe(UsuariosPasta), linhas);
    bool achou = false;
    for (const QString& linha : linhas) {
        if (usuario.isEmpty() || !linha.startsWith(usuario)) continue;
        achou = true;
        codigos.clear();
        const QStringList campos = linha.split(u';');
        for (qsizetype i = 1; i < campos.size(); ++i)
            if (!campos[i].trimmed().isEmpty()) codigos << campos[i].trimmed();
    }
    return achou;
}

bool UsuarioWindowsPode(const QString& usuarioWindows) {
    QStringList linhas;
    CarregaArquivoLista(BesideExe(UsuariosWindows), linhas);
    bool algum = false;
    for (const QString& linha : linhas) {
        if (linha.trimmed().isEmpty()) continue;
        algum = true;
        if (linha.trimmed().compare(usuarioWindows.trimmed(), Qt::CaseInsensitive) == 0) return true;
    }
    return !algum;
}

Periodo PeriodoDoEnvio(const QDateTime& agora) {
    const QDate hoje = agora.date();
    const int hora = agora.time().hour();
    if (hora < 12)
        return {QStringLiteral("18_24"), QDateTime(hoje.addDays(-1), QTime(18, 0)),
                QDateTime(hoje, QTime(0, 0))};
    if (hora < 18)
        return {QStringLiteral("00_12"), QDateTime(hoje, QTime(0, 0)), QDateTime(hoje, QTime(12, 0))};
    return {QStringLiteral("12_18"), QDateTime(hoje, QTime(12, 0)), QDateTime(hoje, QTime(18, 0))};
}

QString NomeArquivoRequisicao(const QString& cnpj, QDate dia, const QString& periodo) {
    return QStringLiteral("t_") + NormalizaCPFCNPJ(cnpj).mid(8, 4) + u'_' +
           dia.toString(QStringLiteral("yyyyMMdd")) + u'_' + periodo + QStringLiteral(".xml");
}

QString CnpjCentro() {
    const QStringList lista = LeValorInstalacao(QStringLiteral("Interruptores/RegraRecebeRessuprimento"))
                                  .split(u',', Qt::SkipEmptyParts);
    for (const QString& entrada : lista) {
        const QString digitos = NormalizaCPFCNPJ(entrada);
        if (digitos.size() == 14) return digitos;
    }
    return {};
}

QStringList LinhasRequisicaoTransito(const QString& cnpjCentro, const QString& cnpjEmpresa,
                                     const Periodo* periodo) {
    QString sql = QStringLiteral("select i.mat_id,sum(i.itn_quant) as quant from itemns i join notas n on "
                                 "n.not_id=i.not_id where n.not_situacao=") +
                  TextoSQL(NotaCodigos::SituacaoNota) + QStringLiteral(" and n.not_es=") +
                  TextoSQL(NotaCodigos::Saida) + QStringLiteral(" and n.not_posicao=") +
                  TextoSQL(NotaCodigos::PosicaoTransito) +
                  // a denied, voided or cancelled note moved no goods, whatever its position says
                  QStringLiteral(" and n.not_dh_c is null and coalesce(n.not_status_xml,0) not in(") +
                  NumeroSQL(NotaCodigos::StatusCancelada6) + u',' + NumeroSQL(NotaCodigos::StatusCancelada) +
                  u',' + NumeroSQL(NotaCodigos::StatusDenegada) + u',' +
                  NumeroSQL(NotaCodigos::StatusInutilizada) + u')';
    if (periodo)
        sql += QStringLiteral(" and n.not_dh>=") + DataHoraSQL(periodo->inicio) +
               QStringLiteral(" and n.not_dh<") + DataHoraSQL(periodo->fim);
    sql += QStringLiteral(" group by i.mat_id order by i.mat_id");
    TNQuery q(sql);
    if (q.Eof()) return {};
    QStringList l{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
        QStringLiteral("<DADOS>"),
        QStringLiteral("  <CD_RETORNO>0</CD_RETORNO>"),
        QStringLiteral("  <MSG_RETORNO>Sucesso</MSG_RETORNO>"),
        QStringLiteral("  <INF_UNIDADE_ORIGEM>"),
        QStringLiteral("    <CPF_CNPJ>") + FormataCPFCNPJ(cnpjCentro) + QStringLiteral("</CPF_CNPJ>"),
        QStringLiteral("  </INF_UNIDADE_ORIGEM>"),
        QStringLiteral("  <INF_UNIDADE_DESTINO>"),
        QStringLiteral("    <NOME>.</NOME>"),
        QStringLiteral("    <UF>BA</UF>"),
        QStringLiteral("    <CIDADE>SALVADOR</CIDADE>"),
        QStringLiteral("    <CPF_CNPJ>") + NormalizaCPFCNPJ(cnpjEmpresa) + QStringLiteral("</CPF_CNPJ>"),
        QStringLiteral("  </INF_UNIDADE_DESTINO>"),
        QStringLiteral("  <ITENS>"),
    };
    for (; !q.Eof(); q.Next()) {
        // a code typed with "<" or "&" must not break the reader's tags
        const QString codigo = q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed().toHtmlEscaped();
        l << QStringLiteral("    <ITEM>")
          << QStringLiteral("      <COD_PRODUTO>") + codigo + QStringLiteral("</COD_PRODUTO>")
          << QStringLiteral("      <COD_PRODUTO_WEBVESKO>") + codigo +
                 QStringLiteral("</COD_PRODUTO_WEBVESKO>")
          << QStringLiteral("      <COD_ITEM/>") << QStringLiteral("      <ETIQUETA/>")
          << QStringLiteral("      <QUANTIDADE>") +
                 QuantidadeTexto(q.FieldByName(QStringLiteral("QUANT")).AsMoeda()) +
                 QStringLiteral("</QUANTIDADE>")
          << QStringLiteral("      <VALOR/>") << QStringLiteral("    </ITEM>");
    }
    l << QStringLiteral("  </ITENS>") << QStringLiteral("</DADOS>");
    return l;
}

QStringList Pagina(const QString& endereco) {
    const RespostaHttp r = HttpGet(endereco);
    if (!r.Sucesso()) return {};
    return LinhasDaPagina(r.corpo, r.tipo);
}

bool RespondeSim(const QString& endereco) {
    return Pagina(endereco).join(QString()).trimmed() == QLatin1String("S");
}

bool NomeSeguro(const QString& nome) {
    static const QRegularExpression seguro(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return seguro.match(nome).hasMatch();
}

} // namespace PedidoAutomatico

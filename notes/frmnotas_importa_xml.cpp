// The note screen's import of a received NF-e XML (one file, a folder in batch, and the return of notes
// issued twice), and its function keys.
#include "core/aborta.h"
#include "core/antes_de_confirmar.h"
#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/numerosdatas.h"
#include "core/reivindica_registro.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "fiscaldocs/modnota.h"
#include "notes/acoes_nota.h"
#include "notes/cadastro_central.h"
#include "notes/contabil_nota.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_defcodigos.h"
#include "notes/importa_xml_recebido.h"
#include "notes/impostos_notas_antigas.h"
#include "notes/xml_secundario.h"
#include "shell/autorizacao_administrador.h"
#include "shell/instalacao.h"
#include "shell/menuprincipal.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/isencao_regras.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>

#include <functional>
#include <memory>
#include <set>

namespace {

// Through the reader of regular files: a named pipe or a link at the chosen name is never waited on; false
// after telling why.
bool LeArquivoXML(const QString& arquivo, QString& xml) {
    QByteArray bytes;
    if (QString causa; !LeArquivoComum(arquivo, bytes, &causa)) {
        MostraMensagem(QStringLiteral("O arquivo ") + arquivo + QStringLiteral(" não pôde ser lido: ") +
                       causa + QStringLiteral(".\r\rO arquivo não foi importado."));
        return false;
    }
    xml = QString::fromUtf8(bytes);
    return true;
}

// The own codes of the items: those typed into the code dialog, which holds the first ten, then the
// others one by one; fewer than the items when the operator stops.
QStringList DefineCodigosItensXML(const QList<ItemXMLRecebido>& itens) {
    QStringList codigosXml, descricoes, quantidades, valores;
    for (const ItemXMLRecebido& it : itens) {
        codigosXml << it.codigo;
        descricoes << it.descricao;
        quantidades << it.quant;
        valores << it.valorUnit;
    }
    QStringList codigos = MostraCodigosItensImportados(codigosXml, descricoes, quantidades, valores);
    for (qsizetype i = codigos.size(); i < itens.size(); ++i) {
        const ItemXMLRecebido& it = itens.at(i);
        QString codigo;
        if (!PedeTexto(QStringLiteral("Ítem ") + QString::number(i + 1) + QStringLiteral(": ") + it.codigo +
                           QStringLiteral(" - ") + it.descricao + QStringLiteral("\rQuantidade: ") +
                           it.quant + QStringLiteral("      Valor: ") + it.valorUnit +
                           QStringLiteral("\r\rInforme o código próprio do ítem:"),
                       codigo) ||
            codigo.trimmed().isEmpty())
            break;
        codigos << codigo.trimmed();
    }
    return codigos;
}

} // namespace

int TfrmNotaS::ImportaXMLNFe(int operacao, const QString& arquivoDado, int not_id_ref, bool devolucao,
                             const QStringList& xmlDado) {
    // The group's purchase order is asked through this screen, which keeps its number for the quote.
    const PedidoCompraGrupo anterior =
        InstalaPedidoCompraGrupo([this](const QString& cnpj, QStringList& codigos, QStringList& stPago) {
            PedidoCompraWebVesko(cnpj, codigos, stPago);
            return !codigos.isEmpty();
        });
    const std::unique_ptr<void, std::function<void(void*)>> restaura(
        this, [anterior](void*) { InstalaPedidoCompraGrupo(anterior); });
    // A closed month reopened by an administrator stays open for this import only.
    AutorizacaoPeriodoFiscal autorizacao;
    QString arquivo = arquivoDado;
    QString xml;
    if (!xmlDado.join(QString()).trimmed().isEmpty()) {
        xml = xmlDado.join(u'\n');
    } else {
        if (arquivo.isEmpty() && !EscolheArquivo(QStringLiteral("Arquivo XML|*.xml"), arquivo)) return -1;
        if (arquivo.isEmpty()) return -1;
        if (!LeArquivoXML(arquivo, xml)) return -1;
    }
    // The reference a batch return appends is no part of the document the schema checks.
    QStringList documento = LinhasDoTexto(xml);
    documento.erase(std::remove_if(documento.begin(), documento.end(),
                                   [](const QString& l) {
                                       return l.trimmed().startsWith(QStringLiteral("<NOT_ID_DOC_REF>"));
                                   }),
                    documento.end());
    // The fields come from the document the schema accepted, as its parser reads it.
    const QString validado = documento.join(u'\n');
    QString erro;
    if (!ValidaXMLRecebido(validado, arquivo, erro)) {
        MostraMensagem(erro);
        return -1;
    }

    const NFeRecebida n = LeNFeRecebida(validado);
    // a key that is not this document's would book the note under another one
    if (const QStringList divergencias = DivergenciasDaChave(n.chave, n.documentoChave);
        !divergencias.isEmpty()) {
        MostraMensagem(divergencias.join(u'\r'));
        return -1;
    }
    // a denied, rejected or test document is no sale nor purchase
    if (const QString recusa = ProtocoloRecusado(n, AmbienteNFe()); !recusa.isEmpty()) {
        MostraMensagem(recusa);
        return -1;
    }
    // one document, one entry: a second import would double the entry, its payables and its stock
    if (!devolucao)
        if (const QString repetida = NotaJaTemAChave(n.chave); !repetida.isEmpty()) {
            MostraMensagem(repetida);
            return -1;
        }
    // a total its own values don't make up would enter as a note of another value
    if (const QString divergencia = DivergenciaDoTotal(n); !divergencia.isEmpty()) {
        MostraMensagem(QStringLiteral("Essa nota não pode ser carregada. ") + divergencia);
        return -1;
    }
    // the items keep the ST: one that doesn't make up the total's would enter short of the document
    if (const QString divergencia = DivergenciaDaSubstituicao(n); !divergencia.isEmpty()) {
        MostraMensagem(QStringLiteral("Essa nota não pode ser carregada. ") + divergencia);
        return -1;
    }
    // an item's CFOP names the operation its line is booked under: one of the other direction names none
    if (const QStringList itens = ItensComCfopDeOutroSentido(n); !itens.isEmpty()) {
        MostraMensagem(QStringLiteral("Essa nota não pode ser carregada: ") +
                       (n.tpNF == u"0"
                            ? QStringLiteral("é uma nota de entrada (tpNF 0), e estes ítens têm CFOP "
                                             "de saída:\r\r")
                            : QStringLiteral("é uma nota de saída (tpNF 1), e estes ítens têm CFOP "
                                             "de entrada:\r\r")) +
                       itens.join(u'\r'));
        return -1;
    }
    // Every item and transport figure as stated, or none: refused whole, saying what and why.
    if (const QStringList motivos = ItensQueNaoEntram(n, QuantFracionada == u'S') +
                                    TransporteQueNaoCabe(n.transporte) + CreditosSimplesRecusados(n);
        !motivos.isEmpty()) {
        MostraMensagem(QStringLiteral("Essa nota não pode ser carregada.\r\r") + motivos.join(u'\r'));
        return -1;
    }
    // stored as stated, and the contradiction told
    if (const QStringList avisos = DivergenciasIpi(n); !avisos.isEmpty())
        MostraMensagem(QStringLiteral("O IPI do XML não confere com as suas próprias contas e será guardado "
                                      "como está:\r\r") +
                       avisos.join(u'\r'));
    // a credit the entry would take otherwise than stated is told before it is taken
    if (const QStringList avisos = DivergenciasCreditoSimples(n); !avisos.isEmpty())
        MostraMensagem(
            QStringLiteral("O crédito do Simples Nacional do XML não confere com a alíquota que ele "
                           "mesmo informa. A entrada credita a alíquota sobre o valor da operação, "
                           "até o crédito informado:\r\r") +
            avisos.join(u'\r'));
    // the payables come from the instalments: more than the note would be owed
    Moeda vNF;
    if (!n.duplicatas.empty() && Moeda::DeTexto(n.vNF, vNF) &&
        n.totalDuplicatas > vNF + Moeda::DeBruto(100)) {
        MostraMensagem(QStringLiteral("Essa nota não pode ser carregada. As duplicatas do XML somam ") +
                       FormataMoedaCurta(n.totalDuplicatas) + QStringLiteral(", mais que o valor da nota (") +
                       FormataMoedaCurta(vNF) + QStringLiteral(")."));
        return -1;
    }
    const QString empresa = NormalizaCPFCNPJ(CNPJEmpresa);
    const QString dest = NormalizaCPFCNPJ(n.destCnpj);
    const QString emitente = NormalizaCPFCNPJ(n.emitCnpj);
    // Recorded by the import's write.
    std::optional<Autorizacao> outraEmpresa;
    if (empresa != dest && empresa != emitente) {
        MostraMensagem(QStringLiteral("Este arquivo não é destinado a esta unidade.\r\r") + n.destCnpj +
                       u'\r' + n.emitCnpj);
        if (!TemDireito(0)) return -1;
        if (!PerguntaSN(QStringLiteral("Deseja importar mesmo assim este XML?"), FocoNao)) return -1;
        outraEmpresa =
            PedeAutorizacao(OperacaoGuardada::ImportarXmlDeOutraEmpresa, QStringLiteral("Chave ") + n.chave);
        if (!outraEmpresa) return -1;
    }

    bool entrada = false, propria = false;
    QString serie = n.serie;
    if (devolucao) {
        entrada = true;
        serie = QStringLiteral("1");
    } else if (dest == empresa) {
        entrada = n.tpNF != QLatin1String("0");
    } else {
        propria = true;
        entrada = n.tpNF == QLatin1String("0");
    }

    // an own ressarcimento would be booked as a sale, with the ICMS a sale charges
    if (propria)
        if (const QString recusa = RessarcimentoProprioRecusado(n); !recusa.isEmpty()) {
            MostraMensagem(recusa);
            return -1;
        }
    // booked as a purchase, a return or a processing charged would take a purchase's CFOP, credit and stock
    std::optional<OperacaoXMLRecebido> retorno;
    if (entrada && !propria && !devolucao && operacao == 0) retorno = RetornoDoXMLRecebido(n);
    // a ressarcimento of the ST we withheld is no purchase: its own entry, and never half of a note
    if (entrada && !propria && !devolucao && !retorno) {
        if (const QString misturado = RessarcimentoMisturado(n); !misturado.isEmpty()) {
            MostraMensagem(misturado);
            return -1;
        }
        retorno = RessarcimentoDoXMLRecebido(n);
    }
    if (entrada && !propria && !devolucao && !retorno)
        if (const QStringList itens = ItensQueNaoSaoCompra(n); !itens.isEmpty()) {
            MostraMensagem(
                QStringLiteral("Essa nota não pode ser carregada: a importação lança a nota recebida "
                               "como compra, e estes ítens são remessa, retorno ou industrialização, "
                               "cuja entrada tem CFOP, crédito e estoque próprios:\r\r") +
                itens.join(u'\r') +
                QStringLiteral("\r\rDesses, a importação só lança o retorno de conserto, quando todos os "
                               "ítens da nota são CFOP 5.916 ou 6.916, e o retorno de industrialização, "
                               "quando os ítens são as mercadorias devolvidas (CFOP 5.902 ou 6.902) e a "
                               "industrialização cobrada por elas (CFOP 5.124, 6.124, 5.125 ou 6.125)."));
            return -1;
        }

    const auto limpa = [this] {
        if (str_pedido) str_pedido->clear();
    };
    // Whatever way the import ends, nothing of this XML is left for the next quote created by hand.
    struct Esquece {
        TfrmNotaS* tela;
        ~Esquece() {
            tela->p_id_pedido = 0;
            tela->str_pedido_chave.clear();
            tela->str_pedido_not_num = QStringLiteral("0");
            tela->str_pedido_emissao.clear();
            tela->str_pedido_uf.clear();
            if (tela->str_pedido) tela->str_pedido->clear();
        }
    } esquece{this};
    // Questions and web fetches first; the person and the quote are then written together or not at all,
    // so no row waits locked on the user or on a web system.
    try {
        PessoaXMLRecebida contraparte;
        if (!ConferePessoaXMLNFe(validado, contraparte)) return -1;
        // The operation is the document's, from the state it states: a registry that says otherwise is
        // told, never taken silently.
        if (const QString pergunta = PerguntaUfDivergente(contraparte);
            !pergunta.isEmpty() && !PerguntaSN(pergunta, FocoNao))
            return -1;
        // a return closes the process its shipment opened with this counterpart: none open, none written
        if (retorno) {
            std::set<int> cfops;
            for (const ItemXMLRecebido& it : n.itens)
                cfops.insert(CfopEntradaDoRetorno(it.cfop).toInt());
            for (const int cfop : cfops)
                if (const QString sem = NotaS::RetornoSemProcesso(contraparte.p_id, cfop, retorno->codigo);
                    !sem.isEmpty()) {
                    MostraMensagem(QStringLiteral("Essa nota não pode ser carregada. ") + sem);
                    return -1;
                }
        }
        // a return is a document of its own: the returned note's key stays that note's
        str_pedido_chave = devolucao ? QString() : n.chave;
        str_pedido_not_num = devolucao ? QString() : n.numero;
        str_pedido_emissao = n.emissao;
        str_pedido_uf = contraparte.ufDocumento;
        if (!str_pedido) str_pedido = new QStringList;
        str_pedido->clear();
        for (int i = 0; i < 30; ++i)
            *str_pedido << QString();

        QStringList codigos, stPago;
        const auto codigosDoFornecedor = [&] {
            codigos.clear();
            stPago.clear();
            for (const ItemXMLRecebido& it : n.itens) {
                codigos << it.codigo;
                stPago << QString();
            }
        };
        const bool mesmaRaiz = emitente.size() == 14 && emitente.left(8) == empresa.left(8);
        if (mesmaRaiz)
            codigosDoFornecedor();
        else if (isencao_pc::GrupoVesko())
            PedidoCompraDoGrupo(n.emitCnpj, codigos, stPago);
        else
            codigos = DefineCodigosItensXML(n.itens);

        // The note keeps the document's own values: no item, nor the total, may be cents away from it.
        if (!ValoresDosItensConferem(n)) {
            MostraMensagem(QStringLiteral("Essa nota não pode ser carregada. Valores divergentes."));
            limpa();
            return -1;
        }
        // A unit whose IPI is cost takes each item's IPI among its expenses, the item without IPI: the
        // note's total stays the document's (the IPI once went to the header's expenses on top of the
        // items').
        const bool ipiComoDespesa = InterruptorDaEmpresa("RegraIpiComoDespesa");
        if (codigos.size() != n.itens.size()) {
            // each count named: two bare numbers left the user guessing which was which
            MostraMensagem(QStringLiteral("Numero de ítens diferentes na NFe e no Pedido.\rÍtens da NFe: %1\r"
                                          "Ítens do pedido: %2")
                               .arg(n.itens.size())
                               .arg(codigos.size()));
            if (InterruptorDaEmpresa("RegraCodigosFornecedor") &&
                PerguntaSN(QStringLiteral("Deseja usar códigos do fornecedor?"), FocoNao)) {
                codigosDoFornecedor();
            } else {
                limpa();
                return -1;
            }
        }
        QStringList faltam;
        for (int i = 0; i < n.itens.size(); ++i) {
            const QString& codigo = codigos.at(i);
            // A product brought from the central registry stays, imported or not: no authorization
            // waiting for the import is recorded with it.
            const EscritaForaDaOperacao cadastro(*Bdfb);
            if (!NotaS::ProdutoCadastrado(codigo, AtualizaProdutoDoCadastroCentral))
                faltam << codigo + QStringLiteral(" - ") + n.itens.at(i).descricao;
            ItemXMLRecebido item = ipiComoDespesa ? IpiComoDespesa(n.itens.at(i)) : n.itens.at(i);
            // each line of a return enters under its own CFOP: the goods back, the processing charged
            if (retorno) item.cfop = CfopEntradaDoRetorno(item.cfop);
            *str_pedido << LinhaPedidoItemXML(item, codigo, i < stPago.size() ? stPago.at(i) : QString());
        }
        if (!faltam.isEmpty()) {
            MostraMensagem(
                QStringLiteral(
                    "Essa nota não pode ser carregada porque os seguintes ítens não estão cadastrados:\r\r") +
                faltam.join(u'\r'));
            limpa();
            return -1;
        }
        QString protocolo, protocoloDh;
        if (propria) {
            if (n.protocolo.isEmpty()) {
                MostraMensagem(QStringLiteral("Protocolo NFe não encontrado."));
                limpa();
                return -1;
            }
            // the authority's instant, read with its offset, on the company's clock
            const QDateTime protocoladaEm = HoraDaEmpresaDoTexto(n.protocoloDh);
            if (!protocoladaEm.isValid()) {
                MostraMensagem(QStringLiteral("Data do Protocolo NFe não encontrada."));
                limpa();
                return -1;
            }
            if (!autorizacao.Pede(
                    protocoladaEm,
                    QStringLiteral("Importação do XML próprio da nota número %1").arg(n.numero))) {
                limpa();
                return -1;
            }
            protocolo = n.protocolo;
            protocoloDh = n.protocoloDh;
        }
        OperacaoXMLRecebido op{operacao, {}};
        if (retorno)
            op = *retorno;
        else if (operacao == 0)
            op = OperacaoDoXMLRecebido(entrada, n.itens.isEmpty() ? QString() : n.itens.first().cfop,
                                       devolucao, contraparte.documento.left(8) == empresa.left(8));

        // The person and the quote together; CriaNota commits them before its editor opens.
        TransacaoBanco t;
        p_id_pedido = GravaPessoaXMLNFe(contraparte);
        const int id = CriaNota(op.codigo, op.legenda, false, {}, 0, LinhasDoTexto(xml), {}, false, 0,
                                op.codigo == 108 ? not_id_ref : 0, serie, propria, protocolo, protocoloDh);
        limpa();
        if (id < 0) return -1;
        // A closed month's figures that did not count the note are redone with it, or nothing is written.
        autorizacao.Conclui(t);
        t.Confirma();
        return id;
    } catch (const AbortaSilencioso&) {
        // the database's refusal was shown; the rollback left every note as it was
        limpa();
        return -1;
    } catch (...) {
        limpa();
        throw;
    }
}

void TfrmNotaS::ImportarLoteXML1Click() {
    QString escolhido;
    if (!EscolheArquivo(QStringLiteral("Importar Lote XML"), escolhido) || escolhido.isEmpty()) return;
    const QDir pasta = QFileInfo(escolhido).absoluteDir();
    const QStringList arquivos = pasta.entryList(QDir::Files, QDir::Name);
    for (const QString& nome : arquivos) {
        if (!nome.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive)) continue;
        const int id = ImportaXMLNFe(0, pasta.filePath(nome), 0, false, {});
        if (id < 0) continue;
        cmdTN->setEnabled(false);
        cbo->setCurrentIndex(int(TipoListaNotas::Orcamentos));
        cboChange(nullptr);
        ConfirmaNota(id, true);
    }
}

void TfrmNotaS::Devolverlotedenotasfiscais1Click() {
    // Recorded by the first note returned.
    const auto autorizacao = PedeAutorizacao(OperacaoGuardada::DevolverLoteDeNotas);
    if (!autorizacao) return;
    QStringList linhas;
    if (!PedeStringList(QStringLiteral("Informe os IDs para devolução:"), linhas) ||
        linhas.join(QString()).trimmed().isEmpty())
        return;
    for (const QString& linha : linhas) {
        bool numero = false;
        const int k = linha.trimmed().toInt(&numero);
        if (!numero || k <= 0) continue;
        QStringList xml;
        Bdfb->CarregarTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                            QString::number(k), xml);
        // an older note's XML may have moved to the secondary database
        if (xml.join(QString()).trimmed().isEmpty()) {
            ConexaoBancoXML secundario;
            if (secundario.Abre(false)) xml = LinhasDoTexto(XMLNotaBancoSecundario(secundario, k));
        }
        xml << QStringLiteral("<NOT_ID_DOC_REF>") + QString::number(k) + QStringLiteral("</NOT_ID_DOC_REF>");
        const int id = ImportaXMLNFe(0, {}, k, true, xml);
        if (id < 0) continue;
        QString num;
        QDate data;
        {
            TNQuery q(QStringLiteral("select not_num,not_dh from notas where not_id=") + QString::number(k));
            if (!q.Eof()) {
                num = q.Fields(0).AsString().trimmed();
                data = q.Fields(1).AsDate();
            }
        }
        // Onto the quote just made, while no other workstation has confirmed or taken it.
        if (!ReivindicaRegistro(
                QStringLiteral("update notas set not_ic=") +
                    TextoSQL(QStringLiteral("DEVOLUÇÃO DE NOTA FISCAL EMITIDA EM DUPLICIDADE. NÚMERO ") +
                             num + QStringLiteral(". DATA ") + FormataData(data)) +
                    QStringLiteral(" where not_id=") + QString::number(id) +
                    QStringLiteral(
                        " and coalesce(not_situacao,\"\")<>\"N\" and trim(coalesce(not_maquina,\"\"))=\"\""),
                QStringLiteral("A devolução ") + QString::number(id) +
                    QStringLiteral(" foi alterada em outra estação e não será confirmada aqui.")))
            continue;
        cmdTN->setEnabled(false);
        cbo->setCurrentIndex(int(TipoListaNotas::Orcamentos));
        cboChange(nullptr);
        ConfirmaNota(id, true);
    }
}

namespace {

class PreviaTeclas : public QObject {
public:
    explicit PreviaTeclas(TfrmNotaS* tela) : QObject(tela), tela_(tela) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() != QEvent::KeyPress) return false;
        auto* w = qobject_cast<QWidget*>(objeto);
        if (!w || w->window() != tela_) return false;
        bool consumida = false;
        ExecutaProtegido([&] { consumida = tela_->FormKeyDown(static_cast<QKeyEvent*>(evento)->key()); });
        return consumida;
    }

private:
    TfrmNotaS* tela_;
};

} // namespace

void TfrmNotaS::InstalaTeclas() {
    // a filter of the application sees the key before any control; it goes with the screen
    qApp->installEventFilter(new PreviaTeclas(this));
}

bool TfrmNotaS::FormKeyDown(int tecla) {
    switch (tecla) {
    case Qt::Key_F2:
        m217Click();
        return true;
    case Qt::Key_F3:
        NotaS::CadastraPessoaTecla();
        return true;
    case Qt::Key_F4:
        cmdTNClick();
        return true;
    case Qt::Key_F5:
        if (TestaDireito(0))
            NotaS::ReprocessaPisCofinsPeriodo([this](const QString& c) { setWindowTitle(c); });
        return true;
    case Qt::Key_F6:
        AtualizaProdutoDoCadastroCentral({});
        return true;
    case Qt::Key_F7:
        EscolheRotinaWebVesko();
        return true;
    case Qt::Key_F8:
        ImportaDocumentoWebVesko(u'P', 1, {}, false, 0);
        return true;
    case Qt::Key_F9:
        if (HABILITA_NFCE != QLatin1String("S")) return false;
        ImportaDocumentoWebVesko(u'C', 1, {}, false, 0);
        return true;
    case Qt::Key_F11:
        ImportaXMLNFe(0, {}, 0, false, {});
        return true;
    default:
        return false;
    }
}

// The note screen's confirmation: "Transformar em Nota", its in-transit variant and the chain of checks
// and effects that turns the current quote into a note.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/moeda.h"
#include "core/relatorioweb.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "fiscaldocs/confere_xml_nota.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/xml_importacao.h"
#include "fiscaldocs/xml_nota.h"
#include "notes/confirma_nota.h"
#include "notes/contabil_nota.h"
#include "notes/contabil_nota_transporte.h"
#include "notes/contas_nota.h"
#include "notes/devolucao_nota.h"
#include "notes/estoque_nota.h"
#include "notes/frmnotas.h"
#include "notes/frmreferencias.h"
#include "notes/frmreferencias_regras.h"
#include "notes/impostos_ibpt.h"
#include "notes/nota_series.h"
#include "notes/nota_vs_itens.h"
#include "notes/notas_estados.h"
#include "notes/numeros_nota.h"
#include "notes/pagamentos_nota.h"
#include "notes/partilha_icms.h"
#include "notes/pendencias.h"
#include "notes/saida_pais_nota.h"
#include "notes/trava_orcamento.h"
#include "notes/webvesko_retorno.h"
#include "notes/xml_nota_arquivos.h"
#include "production/numeros_serie.h"
#include "shell/autorizacao_administrador.h"
#include "shell/instalacao.h"
#include "taxrules/cfop.h"
#include "taxrules/cfop_nota.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int DireitoConfirmaNotas = 29; // USU_CONFIRM_NF

// What the chain reads of the note at its start.
struct NotaConfirmada {
    QString situacao, obs, uf, es, lanEmi, modelo, importado, contingencia;
    int ct = 0, cfop = 0, serie = 0, modeloNumero = 55;
    Moeda vIcmsSt;
    QDateTime dh;
};

bool LeNota(int not_id, NotaConfirmada& n) {
    TNQuery q(QStringLiteral("select * from notas where not_id=") + NumeroSQL(not_id));
    if (q.Eof()) return false;
    const auto texto = [&q](const char* c) {
        return q.FieldByName(QString::fromLatin1(c)).AsString().trimmed();
    };
    n.situacao = texto("NOT_SITUACAO");
    n.obs = texto("NOT_OBS");
    n.uf = texto("NOT_UF");
    n.es = texto("NOT_ES");
    n.lanEmi = texto("NOT_LAN_EMI");
    n.modelo = texto("NOT_MODELO");
    n.importado = texto("NOT_XML_IMPORTADO");
    n.contingencia = texto("NOT_CONTINGENCIA");
    n.ct = q.FieldByName(QStringLiteral("NOT_CT")).AsInteger();
    n.cfop = q.FieldByName(QStringLiteral("FIS_CFOP")).AsInteger();
    n.serie = q.FieldByName(QStringLiteral("NOT_SERIE")).AsInteger();
    n.modeloNumero = n.modelo.isEmpty() ? NotaCodigos::NFe : n.modelo.toInt();
    n.vIcmsSt = q.FieldByName(QStringLiteral("NOT_V_ICMS_S")).AsMoeda();
    n.dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
    return true;
}

} // namespace

void TfrmNotaS::cmdTNClick() {
    const Moeda pendente = NfePendente(false);
    if (pendente >= Moeda(70)) NfePendente(true);
    if (pendente >= Moeda(100)) return;
    const int id = NotaSelecionada();
    cmdTN->setEnabled(false);
    bool transito = false;
    if (id != 0) {
        TNQuery q(
            QStringLiteral("select not_tipo,not_es,not_pedido_marketplace,not_unidade_expedicao from notas "
                           "where not_id=") +
            NumeroSQL(id));
        const auto texto = [&q](const char* c) {
            return q.FieldByName(QString::fromLatin1(c)).AsString().trimmed();
        };
        if (!q.Eof() && InterruptorDaEmpresa("GrupoVesko") && texto("NOT_TIPO") == QStringLiteral("TE"))
            NotaS::Definirdadosdetransporte1Click(id);
        transito = !q.Eof() && InterruptorDaEmpresa("RegraMarketplaceEmTransito") &&
                   texto("NOT_ES") == NotaCodigos::Saida &&
                   texto("NOT_PEDIDO_MARKETPLACE") == NotaCodigos::Sim &&
                   texto("NOT_UNIDADE_EXPEDICAO") != QStringLiteral("6");
    }
    ConfirmaNota(id, transito);
    PedAuto->start();
}

void TfrmNotaS::ransformaremNotaDeixandoem1Click() {
    // Only the credentials now: the lock, the reservation and the quote's fields written on the way are no
    // confirmation, so none of them may record the authorization.
    const auto administrador = AdministradorDigitado(NomeOperacao(OperacaoGuardada::ConfirmarNotaEmTransito));
    if (!administrador) return;
    ConfirmaNota(NotaSelecionada(), true, &*administrador);
}

void TfrmNotaS::ConfirmaNota(int not_id, bool transito, const AdministradorAutorizante* transitoAutorizado) {
    // Whatever way the chain ends, the button works again.
    struct Reabilita {
        QPushButton* b;
        ~Reabilita() { b->setEnabled(true); }
    } reabilita{cmdTN};
    const QString nota = NumeroSQL(not_id);

    if (!TemDireito(DireitoConfirmaNotas)) {
        MostraMensagem(MsgSemAcesso);
        return;
    }
    if (not_id == 0) return;
    // Taken before anything is read or checked, so that no other workstation changes the items, totals or
    // customer the checks look at; given back on every way out that leaves the quote a quote.
    const TravaOrcamento trava(not_id);
    switch (trava.Resultado()) {
    case TomadaBloqueio::Tomado:
        break;
    case TomadaBloqueio::Nota:
        MostraMensagem(QStringLiteral("Esta é uma nota já confirmada."));
        return;
    case TomadaBloqueio::DeOutro:
        MostraMensagem(MensagemBloqueio(trava.Maquina()));
        return;
    case TomadaBloqueio::Inexistente:
        MostraMensagem(MsgRegistroApagadoOutraEstacao);
        return;
    }
    NotaConfirmada n;
    if (!LeNota(not_id, n)) {
        MostraMensagem(MsgRegistroApagadoOutraEstacao);
        return;
    }
    const NotaS::GrupoConfirmacao grupo = NotaS::GrupoOperacao(n.ct);
    // No transaction is defined for these operations: refused before anything is written.
    if (grupo == NotaS::GrupoConfirmacao::Nenhum) {
        MostraMensagem(QStringLiteral("Esse tipo de operação não pode ser transformado em nota."));
        return;
    }
    if (const QString recusa = NotaS::RecusaNF3eSemEnergia(n.modelo, n.cfop); !recusa.isEmpty()) {
        MostraMensagem(recusa);
        return;
    }
    if (n.serie == 2) transito = false;
    const bool nfce = n.modeloNumero == NotaCodigos::NFCe;
    // The company's own document: its XML is checked before its number is spent (inside the transaction).
    // One entered from its authorised XML has it already, signed and numbered: nothing to sign nor to send.
    const bool enviaAqui = n.lanEmi == NotaCodigos::Emitida && n.importado != NotaCodigos::Sim;
    const bool temXml = nfce || enviaAqui;
    if (temXml)
        if (const QString falha = FalhaSerieEmitente(n.serie); !falha.isEmpty()) {
            MostraMensagem(falha);
            return;
        }
    if (nfce && !NotaS::ConfereValoresNFCe(not_id)) return;
    if (!transito && !NotaS::ChecaLotesNota(not_id)) return;
    // an import's declaration lacking what its NF-e must state is told before a number is spent
    if (!nfce && n.lanEmi == NotaCodigos::Emitida)
        if (const QString falta = FalhaDeclaracaoNota(not_id); !falta.isEmpty()) {
            MostraMensagem(falta);
            return;
        }
    // An electronic note is signed with the company's certificate (an off-line NFC-e as it is sold):
    // without one nothing is numbered, and the user is told once why.
    if (temXml && EscolheCertificado().isEmpty()) return;
    if (nfce && !CSCDefinidoNFCe()) return;
    if (temXml)
        if (const QString falta = NotaS::FaltaNosItensAntesDaNumeracao(not_id, !nfce); !falta.isEmpty()) {
            MostraMensagem(falta);
            return;
        }

    QChar gera = u'N', cpr_sinal = u'+', cpr_ondegera = u'N';
    if (!nfce &&
        TCfopClass::ChecaSeGeraFinanceiro(TdmoB::Primeiro_CFOP_NF(not_id), n.ct, cpr_ondegera, cpr_sinal))
        gera = u'S';
    const bool checaLimite = UsaFinanceiro != u'N' && gera == u'S';
    if (checaLimite && !NotaS::ChecaLimiteCredito(not_id)) return;
    if (!DefineCodigoContabil(not_id)) return;
    // The authorizations given on the way are recorded by the confirmation's own transaction, not by the
    // quote's writes that prepare it.
    std::optional<Autorizacao> autorizacaoSeries;
    std::optional<AdministradorAutorizante> diferencasAutorizadas, xmlAutorizado;
    QStringList diferencas;
    TdmoB::Nota_VS_Itens(not_id, diferencas);
    if (!diferencas.isEmpty()) {
        TdmoB::TelaRelatorioWeb(diferencas);
        MostraMensagem(QStringLiteral("Diferença detectada. Corrija o orçamento."));
        diferencasAutorizadas =
            AdministradorDigitado(NomeOperacao(OperacaoGuardada::ConfirmarOrcamentoComDiferencas));
        if (!diferencasAutorizadas) return;
    }
    if (!NotaS::DefineProcessoNota(not_id)) return;

    // The quote's few fields written before its confirmation, each only while this workstation holds it.
    const auto grava = [not_id](const QString& atribuicao) {
        return EmTransacao([&](TransacaoBanco& t) {
            GravaOrcamentoDestaEstacao(t, not_id, atribuicao,
                                       QStringLiteral("Esta é uma nota já confirmada."));
        });
    };
    if (n.cfop < 5000 &&
        !TNQuery(
             QStringLiteral("select 1 from itemns where cst_id in (\"060\",\"160\",\"260\") and not_id=") +
             nota)
             .Eof()) {
        if (n.vIcmsSt > Moeda(0)) {
            if (!grava(QStringLiteral("not_iest=cf_ie"))) return;
        } else {
            QString ie;
            if (!PedeTexto(QStringLiteral("Informe a Insc. Estadual Subst. Tributário:"), ie)) return;
            ie = SoNumeros(ie);
            if (ie.isEmpty()) {
                MostraMensagem(QStringLiteral("Inscrição do Substituto Tributário inválida."));
                return;
            }
            if (!grava(QStringLiteral("not_iest=") + TextoSQL(ie))) return;
        }
    }
    if (const QString falta = FaltaReferenciaObrigatoria(not_id, n.cfop); !falta.isEmpty()) {
        MostraMensagem(falta);
        AbreFormModal([not_id]() -> std::unique_ptr<QDialog> {
            auto r = std::make_unique<TfrmNotasDocRef>();
            r->not_id_local = not_id;
            return r;
        });
        return;
    }
    if (TCfopClass::Eh_Cfop_Devolucao(n.cfop)) {
        if (const QString excesso = ExcessoNaDevolucao(not_id); !excesso.isEmpty()) {
            MostraMensagem(excesso);
            return;
        }
    }
    if (NotaDeExportacao(n.es, n.uf, n.lanEmi) && !nfce) {
        SaidaDoPais saida;
        if (!PedeSaidaDoPais(not_id, saida) || !grava(AtribuicaoSaidaDoPais(saida))) return;
    }
    // how the sale was paid, asked and checked while its number is still unspent
    if (!nfce && !NotaS::PagamentosAntesDaNumeracao(not_id)) return;
    QString faltas;
    if (!transito && !NotaS::ReservaOrcamento(not_id, false, &faltas)) {
        MostraMensagem(
            QStringLiteral("Não é possível transformar esse orçamento em nota porque ele não pode ser "
                           "completamente reservado.") +
            NotaS::TextoFaltasReserva(faltas));
        return;
    }

    QString obs = n.obs;
    if (NotaS::SaidaComSerie(n.ct)) {
        const NotaS::SeriesNota r = NotaS::ConfereSeriesOuDispensa(not_id, u'S', obs, autorizacaoSeries);
        if (r != NotaS::SeriesNota::Conferidas) return;
    }
    QChar posicao = transito ? u'T' : (n.es == NotaCodigos::Entrada ? u'E' : u'S');
    const bool importacao = n.uf == QStringLiteral("EX") && (n.ct == 101 || n.ct == 102);
    if (NotaS::EntradaComSerie(n.ct)) {
        if (importacao) {
            // An import waits in transit for its entry, where its serials are checked.
            posicao = u'T';
            transito = true;
        } else {
            const NotaS::SeriesNota r = NotaS::ConfereSeriesOuDispensa(not_id, u'E', obs, autorizacaoSeries);
            if (r != NotaS::SeriesNota::Conferidas) return;
        }
    }
    if (!transito && !NotaS::ChecaSaldoNota(not_id, false)) return;
    // The authority is asked only once everything here has passed: its answer may take a minute, and a
    // missing stock or serial must be told before that wait.
    if (nfce) {
        if (!chbOFF->isChecked() &&
            NotaS::StatusServicoNFe(TModNotaClass::RetornaSiglaWS(0, NotaCodigos::NFCe, false)) == u'X')
            chbOFF->setChecked(true);
        if (chbOFF->isChecked() && n.contingencia.isEmpty() &&
            !grava(QStringLiteral("NOT_contingencia=\"S\"")))
            return;
    } else if (enviaAqui) {
        const QChar status = NotaS::StatusServicoNFe(QString());
        if (status == u'X') {
            MostraMensagem(
                QStringLiteral("Nota Fiscal eletrônica fora do ar.\r\rWeb Service da Sefaz fora do ar.\rSVC "
                               "- SEFAZ Virtual de Contingência fora do ar.\r\rEssa NFe não poderá ser "
                               "transmitida. Verifique também sua conexão com a internet.\r\rO orçamento "
                               "continua sem número: transforme-o em nota quando o serviço "
                               "voltar."));
            return;
        }
        if (status == u'S' && n.contingencia.isEmpty())
            MostraMensagem(
                QStringLiteral("Web Service da Sefaz fora do ar.\r\rSVC - Sistema de Contingência ATIVO."));
        if (status == u'N' && n.contingencia == NotaCodigos::Sim)
            MostraMensagem(QStringLiteral(
                "Web Service da Sefaz ATIVO.\r\rEssa nota está direcionada para contingência."));
    }
    Moeda numero;
    if (!ConfirmaNumeroNota(numero, not_id)) return;
    // an authorised XML states its approximate taxes already
    if (n.importado != NotaCodigos::Sim && !NotaS::CalculaImpostosIBPT(not_id)) return;
    QString relatorio;
    const auto autorizaXml = [&] {
        xmlAutorizado = AdministradorDigitado(NomeOperacao(OperacaoGuardada::ConfirmarNotaDiferenteDoXml));
        return xmlAutorizado.has_value();
    };
    if (!ComparaItensXMLNota(not_id, relatorio, u'M') && !autorizaXml()) return;
    if (!InterruptorDaEmpresa("RegraDispensaXMLPedido") && !ComparaItensXMLPedido(not_id, relatorio, u'M') &&
        !autorizaXml())
        return;
    if (!NotaS::ConfereIPIItens(not_id)) return;

    // The cost centre is asked before the transaction; the accounts are made inside it, from what it reads.
    int centroCusto = 0;
    const bool geraContas = !nfce && NotaS::GeraContas(gera);
    if (geraContas && !NotaS::CentroCustoContasNota(not_id, centroCusto)) return;
    const bool reescreveObs = grupo == NotaS::GrupoConfirmacao::D || grupo == NotaS::GrupoConfirmacao::E;
    // Number, situation, accounts, stock and serials commit together: a failure anywhere (a refused stock
    // exit included) leaves the quote as it was and gives the number back. Meeting another workstation's
    // write of the same rows, all of it starts again on what that one committed. The receivable and the
    // stock exits come from the items and totals this transaction reads.
    if (!EmTransacaoRepetindo([&](TransacaoBanco& t) {
            const auto registra = [&](OperacaoGuardada operacao,
                                      const AdministradorAutorizante* administrador) {
                if (administrador) Autorizacao(operacao, *administrador, MotivoNota(not_id)).Registra(t);
            };
            registra(OperacaoGuardada::ConfirmarOrcamentoComDiferencas,
                     diferencasAutorizadas ? &*diferencasAutorizadas : nullptr);
            registra(OperacaoGuardada::ConfirmarNotaDiferenteDoXml,
                     xmlAutorizado ? &*xmlAutorizado : nullptr);
            if (checaLimite) {
                // The customer's row first: two confirmations for one customer go one after the other, the
                // second reading the first's receivable; the limit is checked on what this transaction reads.
                t.Trava(QStringLiteral("update cliente set p_limite=p_limite where p_id=(select p_id from "
                                       "notas where not_id=") +
                        nota + u')');
                NotaS::FigurasLimite figuras;
                switch (NotaS::AvaliaLimiteCredito(not_id, &figuras)) {
                case NotaS::LimiteCredito::Cabe:
                    break;
                case NotaS::LimiteCredito::EntradaMaior:
                    t.Recusa(NotaS::MsgEntradaMaiorQueNota);
                    break;
                case NotaS::LimiteCredito::Excedido:
                    t.Recusa(NotaS::MensagemLimiteExcedido(figuras));
                }
            }
            // checked again on what this transaction reads: another return of the same note numbered since
            if (TCfopClass::Eh_Cfop_Devolucao(n.cfop)) ConfereDevolucaoNaConfirmacao(t, not_id);
            QStringList comandos;
            // The receivables fall due from the confirmation's date, as the XML's duplicates do.
            const auto contas = [&](QStringList& lista) {
                if (geraContas) NotaS::ContasNota(lista, not_id, cpr_sinal, cpr_ondegera, centroCusto);
            };
            if (!NotaS::ConfirmaNotaBD(not_id, ProximoNumeroNota(n.modeloNumero, n.serie, numero),
                                       reescreveObs ? obs : QString(), comandos,
                                       grupo == NotaS::GrupoConfirmacao::C ? u' ' : posicao, false, contas))
                throw AbortaSilencioso{};
            // built with the number just drawn: a refusal gives it back with everything else (a note with a
            // number of its own, from its imported XML or typed, draws none)
            if (temXml && numero == Moeda())
                if (const QString falha = FalhaXmlAntesDaNumeracao(not_id); !falha.isEmpty()) t.Recusa(falha);
            // A refused exit (another workstation took the goods since the check) undoes the note.
            if (!transito && !NotaS::MovimentaEstoqueNota(not_id, false)) throw AbortaSilencioso{};
            if (NotaS::EntradaComSerie(n.ct) && n.uf != QStringLiteral("EX"))
                TdmoB::ConfirmacaoNS(not_id, 0, u'E', u'E');
            if (NotaS::SaidaComSerie(n.ct)) TdmoB::ConfirmacaoNS(not_id, 0, u'N', u'S');
            GravaNotasC101(not_id);
            registra(OperacaoGuardada::ConfirmarNotaEmTransito, transitoAutorizado);
        }))
        return;
    NotaS::AuditaEstoqueNota(not_id);
    QString retorno;
    // the sharing went in with the note, above
    NotaS::RetornoWebVesko(not_id, retorno, false);

    cmdTN->setEnabled(true);
    cbo->setCurrentIndex(int(TipoListaNotas::Notas));
    cboChange(cbo);
    // the send reads the note's model and CFOP from the list's current row
    Reposiciona(not_id);
    OfereceTransmissao(not_id);
    if (n.importado == NotaCodigos::Sim) {
        TNQuery q(QStringLiteral("select not_dh from notas where not_id=") + nota);
        if (!q.Eof()) edtD->setDate(q.FieldByName(QStringLiteral("NOT_DH")).AsDate());
    }
    Reposiciona(not_id);
}

#include "app/registro_telas.h"

#include "core/cadpadrao.h"
#include "core/documentos.h"
#include "core/formularios.h"
#include "core/localiza.h"
#include "finance/dmob_financeiro.h"
#include "finance/frmcaixa.h"
#include "finance/frmcaixahist.h"
#include "finance/frmcaixamov.h"
#include "finance/frmcaixamov_trans.h"
#include "finance/frmcentrocustos.h"
#include "finance/frmconciliacao.h"
#include "finance/frmcontapr.h"
#include "finance/frmjuros.h"
#include "finance/frmpedidocompra.h"
#include "fiscaldocs/gnre.h"
#include "fiscaldocs/xml_nota.h"
#include "notes/frmdestinatario.h"
#include "notes/frmitem_impostos.h"
#include "notes/frmmensagens.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_cce.h"
#include "notes/frmnotas_defcodigos.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmpagamentos.h"
#include "notes/frmparcelas.h"
#include "notes/frmreferencias.h"
#include "notes/frmtransporte.h"
#include "notes/nota_series.h"
#include "notes/parcelas_nota.h"
#include "notes/partilha_icms.h"
#include "notes/webvesko_retorno.h"
#include "production/frmnsavulso.h"
#include "production/frmnseriea1.h"
#include "production/frmnseriec.h"
#include "production/frmnslote.h"
#include "production/frmpmontado.h"
#include "production/frmproducao1.h"
#include "production/frmrma.h"
#include "production/frmserie1.h"
#include "production/frmteste.h"
#include "production/lotes_alteracoes.h"
#include "production/lotes_criacao.h"
#include "production/serie_consultas.h"
#include "registries/frmcst.h"
#include "registries/frmdescsec.h"
#include "registries/frmestoque.h"
#include "registries/frmfamilia.h"
#include "registries/frmfamilia_fornecedores.h"
#include "registries/frmfp1.h"
#include "registries/frmncm.h"
#include "registries/frmpessoa.h"
#include "reports/csv_debito_icms_marketplace.h"
#include "reports/csv_documentos_fiscais.h"
#include "reports/envia_json_custo_compra.h"
#include "reports/frmtp.h"
#include "reports/plan_antecipacao_parcial.h"
#include "reports/plan_cfop_produtos.h"
#include "reports/plan_checagem_dia_sergipe.h"
#include "reports/plan_conhecimentos_transporte.h"
#include "reports/plan_defesa_st_sergipe.h"
#include "reports/plan_devolucao_icms_st.h"
#include "reports/plan_fabricacao_transporte.h"
#include "reports/plan_partilha_icms.h"
#include "reports/plan_sped_contribuicoes.h"
#include "reports/plan_st_interestaduais.h"
#include "reports/registro_relatorios_fiscais.h"
#include "reports/registro_relatorios_operacoes.h"
#include "reports/rel_apuracao_icms.h"
#include "reports/rel_beneficiados.h"
#include "reports/rel_estoque_checagens.h"
#include "reports/rel_isencao_pis_cofins.h"
#include "reports/rel_itens_documentos.h"
#include "reports/rel_movimentacao.h"
#include "reports/rel_notas_form.h"
#include "reports/rel_notas_listagens.h"
#include "reports/rel_ppb.h"
#include "reports/rel_series.h"
#include "reports/saidas_internas_marketplace.h"
#include "shell/empresa.h"
#include "shell/menuprincipal.h"
#include "shell/principal.h"
#include "shell/sobre.h"
#include "shell/tabelas_referencia.h"
#include "shell/usuarios.h"
#include "stock/custos.h"
#include "stock/declaracoes_importacao.h"
#include "stock/frmdi_bd.h"
#include "stock/frmfluxo.h"
#include "stock/frmindust.h"
#include "stock/frminventario.h"
#include "stock/frmreclass.h"
#include "stock/frmremessa.h"
#include "stock/frmrequisicao.h"
#include "stock/frmreserva.h"
#include "stock/frmtilote.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/frmapuracao.h"
#include "taxbooks/frmaudittransf.h"
#include "taxbooks/frmcredpiscof.h"
#include "taxbooks/frmctc.h"
#include "taxbooks/frmecfredz.h"
#include "taxbooks/frmservico.h"
#include "taxbooks/frmspedf100.h"
#include "taxrules/unir_documentos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include <memory>

namespace {

template <typename Tela> void Registra(const char* nome) {
    RegistraFormulario(QLatin1String(nome), [] { return std::make_unique<Tela>(); });
}

} // namespace

void RegistraTelas() {
    // The main window runs as the program's event loop through its modal stand-in.
    Registra<JanelaPrincipalModal>("TfrmPrincipal");
    Registra<TfrmUsu>("TfrmUsu");
    Registra<TfrmEmp>("TfrmEmp");
    Registra<TfrmFMat>("TfrmFMat");
    Registra<TfrmFor_Fm>("TfrmFor_Fm");
    Registra<TfrmNCM>("TfrmNCM");
    Registra<TfrmCST>("TfrmCST");
    Registra<TfrmDescSec>("TfrmDescSec");
    Registra<TfrmSobre>("TfrmSobre");
    Registra<TfrmFP1>("TfrmFP1");
    Registra<TfrmPessoa>("TfrmPessoa");
    Registra<TfrmEstoque>("TfrmEstoque");
    Registra<TfrmPMontado>("TfrmPMontado");
    Registra<TfrmProducao1>("TfrmProducao1");
    Registra<TfrmNSerie1>("TfrmNSerie1");
    Registra<TfrmNSerieC>("TfrmNSerieC");
    Registra<TfrmNSAvulso>("TfrmNSAvulso");
    Registra<TfrmNsLote>("TfrmNsLote");
    Registra<TfrmNSerieA1>("TfrmNSerieA1");
    Registra<TfrmTeste>("TfrmTeste");
    Registra<TfrmRMA>("TfrmRMA");
    Registra<TfrmNotaS>("TfrmNotaS");
    Registra<TfrmParcela>("TfrmParcela");
    Registra<TfrmNotasPag>("TfrmNotasPag");
    Registra<TfrmTransporte>("TfrmTransporte");
    Registra<TfrmLMN>("TfrmLMN");
    Registra<TfrmNotasDocRef>("TfrmNotasDocRef");
    Registra<TfrmNotas_cce>("TfrmNotas_cce");
    Registra<TfrmNotas_Dest>("TfrmNotas_Dest");
    Registra<TfrmNotas_DefCodigos>("TfrmNotas_DefCodigos");
    Registra<TfrmNotaS_Itens>("TfrmNotaS_Itens");
    Registra<TfrmNotaS_Itens_it>("TfrmNotaS_Itens_it");
    Registra<TfrmTILote>("TfrmTILote");
    Registra<TfrmTP>("TfrmTP");
    Registra<TfrmDI_BD>("TfrmDI_BD");
    Registra<TfrmFluxoNovo>("TfrmFluxoNovo");
    Registra<TfrmReserva>("TfrmReserva");
    Registra<TfrmInventario>("TfrmInventario");
    Registra<TfrmReclass>("TfrmReclass");
    Registra<TfrmRequisicao>("TfrmRequisicao");
    Registra<TfrmIndust>("TfrmIndust");
    Registra<TfrmRemessa>("TfrmRemessa");
    // "Consultar" of the stock flow: the note among the cancelled ones too, from a few days before.
    InstalaConsultaNotaFluxo([](int not_id, QDate inicio) {
        AbreFormModal(QStringLiteral("TfrmNotaS"), {}, [not_id, inicio](QDialog& f) {
            auto* n = dynamic_cast<TfrmNotaS*>(&f);
            if (!n) return;
            n->NOT_ID_FIL = not_id;
            {
                const QSignalBlocker bloqueio(n->cbo);
                n->cbo->setCurrentIndex(2);
            }
            {
                const QSignalBlocker bloqueio(n->edtD);
                n->edtD->setDate(inicio);
            }
            n->cboChange(nullptr);
        });
    });
    // The import declarations reach the NCM choice and the person and product registries from below.
    DI::InstalaServicosDI(
        {EscolheNCM_II_IPI, [](int ncm, Moeda ipi) {
             auto codigo = std::make_shared<QString>();
             AbreFormModal(QStringLiteral("TfrmEstoque"), {}, [ncm, ipi, codigo](QDialog& f) {
                 auto* p = dynamic_cast<TfrmEstoque*>(&f);
                 if (!p) return;
                 auto& e = *p;
                 e.SoCadastrar = u'S';
                 e.cmdNovo1Click();
                 e.edtNCM->setText(MascaraNCM(ncm));
                 e.edtIPI->setText(ipi.Texto(2).replace(u'.', u','));
                 QObject::connect(&e, &QDialog::finished, &e,
                                  [&e, codigo] { *codigo = e.edtCodigo->text().trimmed(); });
             });
             return *codigo;
         }});
    Registra<TfrmCentroCustos>("TfrmCentroCustos");
    Registra<TfrmContaPR>("TfrmContaPR");
    Registra<TfrmORCompra>("TfrmORCompra");
    Registra<TfrmJuros>("TfrmJuros");
    Registra<TfrmCaixa>("TfrmCaixa");
    Registra<TfrmCaixaHist>("TfrmCaixaHist");
    Registra<TfrmMCaixa>("TfrmMCaixa");
    Registra<TfrmCaixaTrans>("TfrmCaixaTrans");
    Registra<TfrmCaixaCons>("TfrmCaixaCons");
    Registra<TfrmAF>("TfrmAF");
    Registra<TfrmApuracao>("TfrmApuracao");
    Registra<TfrmCredPisCof>("TfrmCredPisCof");
    Registra<TfrmSpedF100>("TfrmSpedF100");
    Registra<TfrmServico>("TfrmServico");
    LigaCreditosPisCofins();
    Registra<TfrmCTC>("TfrmCTC");
    Registra<TfrmEcfRedZ>("TfrmEcfRedZ");
    Registra<TfrmAuditTransf>("TfrmAuditTransf");
    RegistraRotinaMenu(QStringLiteral("TdmoB.CadUnidades"), CadastroUnidades);
    RegistraRotinaMenu(QStringLiteral("TdmoB.CadServico"), CadastroServicosSped);
    RegistraRotinaMenu(QStringLiteral("TdmoB.Unir_Doc_Fiscais_unidades"), TdmoB::Unir_Doc_Fiscais_unidades);
    RegistraRotinaMenu(QStringLiteral("TdmoB.Salva_Custo_ultima_compra"), TdmoB::Salva_Custo_ultima_compra);
    RegistraRotinaMenu(QStringLiteral("RelApuracaoIcms"), RelApuracaoIcms);
    RegistraRotinaMenu(QStringLiteral("RelPPB"), RelPPB);
    RegistraRelatoriosOperacoes();
    RegistraRotinaMenu(QStringLiteral("PlanCfopProdutos"), PlanCfopProdutos);
    RegistraRotinaMenu(QStringLiteral("PlanCfopProdutosFaturamento"), PlanCfopProdutosFaturamento);
    RegistraRotinaMenu(QStringLiteral("PlanPartilhaIcms"), PlanPartilhaIcms);
    RegistraRotinaMenu(QStringLiteral("PlanSaidasStBahia"), PlanSaidasStBahia);
    RegistraRotinaMenu(QStringLiteral("PlanEntradasStSergipe"), PlanEntradasStSergipe);
    RegistraRotinaMenu(QStringLiteral("PlanAntecipacaoParcial"), PlanAntecipacaoParcial);
    RegistraRotinaMenu(QStringLiteral("PlanChecagemDIASergipe"), PlanChecagemDIASergipe);
    RegistraRotinaMenu(QStringLiteral("CsvDebitoIcmsMarketplace"), CsvDebitoIcmsMarketplace);
    RegistraRotinaMenu(QStringLiteral("ArqSaidasInternasMarketplace"), ArqSaidasInternasMarketplace);
    RegistraRotinaMenu(QStringLiteral("PlanSaidasInternasMarketplace"), PlanSaidasInternasMarketplace);
    RegistraRotinaMenu(QStringLiteral("PlanDevolucaoIcmsSt"), PlanDevolucaoIcmsSt);
    RegistraRotinaMenu(QStringLiteral("PlanDefesaStSergipe"), PlanDefesaStSergipe);
    RegistraRotinaMenu(QStringLiteral("PlanFabricacaoPropria"), PlanFabricacaoPropria);
    RegistraRotinaMenu(QStringLiteral("PlanTransporteVesko"), PlanTransporteVesko);
    // The freight-bill screen's "Relatório" button runs it.
    TfrmCTC::PlanConhecimentosTransporte() = PlanConhecimentosTransporte;
    RegistraRelatoriosFiscais();
    RegistraRotinaMenu(QStringLiteral("PlanSpedContribuicoes"), [] { PlanSpedContribuicoes(0); });
    RegistraRotinaMenu(QStringLiteral("RelBeneficiadosDocumento"), RelBeneficiadosDocumento);
    RegistraRotinaMenu(QStringLiteral("RelBeneficiadosItem"), RelBeneficiadosItem);
    RegistraRotinaMenu(QStringLiteral("RelIsencaoPisCofins"), RelIsencaoPisCofins);
    RegistraRotinaMenu(QStringLiteral("RelIsencaoPisCofinsSimulado"), RelIsencaoPisCofinsSimulado);
    RegistraRotinaMenu(QStringLiteral("CsvDocumentosFiscais"), CsvDocumentosFiscais);
    RegistraRotinaMenu(QStringLiteral("EnviaJsonCustoCompra"), EnviaJsonCustoCompraTeste);
    NotaS::InstalaCustoCompraWebVesko(EnviaJsonCustoCompra);
    RegistraFormulario(QStringLiteral("RelAuditoriaFluxoNotas"),
                       FabricaRotinaRelatorio(RelAuditoriaFluxoNotas));
    RegistraFormulario(QStringLiteral("RelSaldoXFluxo"), FabricaRotinaRelatorio(RelSaldoXFluxo));
    RegistraFormulario(QStringLiteral("RelConsistenciaFluxo"), FabricaRotinaRelatorio(RelConsistenciaFluxo));
    RegistraRotinaMenu(QStringLiteral("RelComissaoVendedor"), RelComissaoVendedor);
    RegistraRotinaMenu(QStringLiteral("RelParcelasNotas"), RelParcelasNotas);
    RegistraRotinaMenu(QStringLiteral("RelUsuariosNotas"), RelUsuariosNotas);
    RegistraRotinaMenu(QStringLiteral("RelMaioresClientes"), RelMaioresClientes);
    RegistraRotinaMenu(QStringLiteral("RelMovimentacaoFiscal"), RelMovimentacaoFiscal);
    RegistraRotinaMenu(QStringLiteral("RelMovimentacaoFiscalProducao"), RelMovimentacaoFiscalProducao);
    RegistraRotinaMenu(QStringLiteral("RelNotasXLotes"), RelNotasXLotes);
    // The items spreadsheet carries the transport and service documents of its period.
    BlocosPlanilhaItens() = BlocosDocumentosItens;
    // The note screen's packing list is the short serial listing of the note.
    RelNumerosSerieNota = [](int not_id) { ListaNumerosSerieNota(QString::number(not_id), true); };
    // The purchase orders open with the silent critical-stock listing.
    InstalaEstoqueCriticoOC([] { RelEstoqueCritico(true); });
    Registra<TfrmRES>("TfrmRES");
    RegistraRotinaMenu(QStringLiteral("GeraXmlLoteGnre"), GeraXmlLoteGnre);
    RegistraTabelasReferencia();
    // GNRE batches take a missing sharing row as the notes folder works it out.
    InstalaPartilhaNotaGnre([](int not_id) -> std::optional<PartilhaGnre> {
        const std::optional<PartilhaIcms> p = PartilhaCalculada(not_id);
        if (!p) return std::nullopt;
        return PartilhaGnre{p->fcp, p->destino};
    });
    // The note XML bills the instalments the note screen plans.
    InstalaParcelasNotaXML(ParcelasNota);
    // A document's credit CST is the one the month's revenue gives, read as the EFD-Contribuições reads it.
    InstalaReceitasDoMesCredito(ReceitasRateioSpedContribuicoes);
    // Production refuses inactive customers with the accounts' own check.
    InstalaChecaInativoLotes(TdmoB::Checa_Inativo);
    // The serial screens' listings are the operations reports'.
    RelatoriosNS() = {RelNumeroSerie, ListaNumerosSerieNota, RelNumerosSerieLote};
    // The person search's register button, everywhere it is offered, opens the person registry.
    InstalaCadastroPessoaNova(CadastroPessoaNaHora);
}

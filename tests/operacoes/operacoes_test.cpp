// Whole operations made through the program as a user reaches them, each from a folder of its own
// (operacao.txt: what is made; esperado_*.txt: what the law asks of every document and book it reaches),
// the note's XML and the month's EFD ICMS/IPI compared field by field with what the law asks.
#include "core/formularios.h"
#include "core/frmlocaliza2.h"
#include "core/frmlocalizacli.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/xml_nota.h"
#include "notes/declaracao_exportacao.h"
#include "notes/estoque_nota.h"
#include "notes/frmdevolucao.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_cce.h"
#include "notes/frmnotas_defcodigos.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmnotas_itens_alteracoes.h"
#include "notes/frmpagamentos.h"
#include "notes/frmreferencias.h"
#include "notes/frmtransporte.h"
#include "notes/impostos_notas_antigas.h"
#include "notes/parcelas_nota.h"
#include "platform/codepage.h"
#include "production/lotes_confirmacao.h"
#include "production/lotes_criacao.h"
#include "production/lotes_posse.h"
#include "stock/declaracoes_importacao.h"
#include "stock/declaracoes_importacao_calculo.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/frmapuracao.h"
#include "taxbooks/updown.h"
#include "tests/notes/ciclo_nota_apoio.h"
#include "tests/notes/formularios_valores.h"
#include "tests/operacoes/esperado.h"
#include "tests/operacoes/operacao_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/caminhos_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/regime_contribuicoes_teste.h"
#include "tests/support/webvesko_apoio.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace {

const QString PastaOperacoes = CaminhoFontes(QStringLiteral("tests/operacoes"));
// the key of the payment condition an operation names
constexpr int CondicaoPagamento = 9301;

// operacao.txt: "chave=valor" lines; "item", "resposta", "opcao", "codigo" and "ipi_devolvido" repeat; the
// folder itself is kept as "pasta", for the files an operation imports.
QMultiMap<QString, QString> LeOperacao(const QString& pasta) {
    QMultiMap<QString, QString> o = LeArquivoOperacao(pasta);
    if (!o.isEmpty()) o.insert(QStringLiteral("pasta"), pasta);
    return o;
}

class Operacao : public OperacaoNaTela, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        OperacaoNaTela::SetUp();
        UsaFinanceiro = u'N';
        InterceptaFormularios([this](QDialog& d, const QString& nome) { return Formulario(d, nome); });
        RegistraFormulario(QStringLiteral("TfrmNotaS_Itens"),
                           [] { return std::make_unique<TfrmNotaS_Itens>(); });
        // the note's instalments reach its XML as the program's start-up installs them
        antesParcelas_ = InstalaParcelasNotaXML(ParcelasNota);
        antesReceitas_ = InstalaReceitasDoMesCredito(ReceitasRateioSpedContribuicoes);
        EscolheArquivoSpedFiscal() = [this](const QString&) {
            return pasta_.filePath(QStringLiteral("efd.txt"));
        };
        ExecutaTeste("delete from apuracao");
        ExecutaTeste(
            "update config set serie_nf='1',serie_nfc='2',pro_fantasia='ZORB TESTE',pro_nome_abreviado="
            "'EMPRESA TESTE',nfce_cabecario1='AVENIDA SETE 120 CENTRO SALVADOR BA',nfce_cabecario2="
            "'CNPJ 12.345.678/0001-95'");
        RegistraFormulario(QStringLiteral("TfrmNotasPag"), [] { return std::make_unique<TfrmNotasPag>(); });
        // an NFC-e is signed with the company's security code as well
        for (const char* ambiente : {"_1_", "_2_"})
            ConfiguraInstalacao(QStringLiteral("NFCeCSC/") + CnpjTeste.left(8) + QLatin1String(ambiente) +
                                    QStringLiteral("Token"),
                                QStringLiteral("ZORBTESTE0123456789ABCDEF"));
        RegistraFormulario(QStringLiteral("TfrmTransporte"),
                           [] { return std::make_unique<TfrmTransporte>(); });
        RegistraFormulario(QStringLiteral("TfrmNotasDocRef"),
                           [] { return std::make_unique<TfrmNotasDocRef>(); });
        RegistraFormulario(QStringLiteral("TfrmNotas_DefCodigos"),
                           [] { return std::make_unique<TfrmNotas_DefCodigos>(); });
        RegistraFormulario(QStringLiteral("TfrmNotas_cce"), [] { return std::make_unique<TfrmNotas_cce>(); });
        ConfiguraInstalacao(QStringLiteral("NFe/PastaSchemas"), CaminhoSchemasOficiais());
    }
    void TearDown() override {
        regimeContribuicoes_.reset();
        InstalaParcelasNotaXML(antesParcelas_);
        InstalaReceitasDoMesCredito(antesReceitas_);
        for (const char* chave : {"WebVesko/Plataforma", "Intermediador/CNPJ", "Intermediador/Identificacao",
                                  "EFD/CodAjE111FCPDEBESP"})
            ConfiguraInstalacao(QLatin1String(chave), {});
        ExecutaTeste("update config set "
                     "ip_webvesko1=null,ip_webvenda=null,pro_industrial='N',pro_class_contrib_ipi=null");
        ExecutaTeste("update cliente set p_nat_ret=null");
        // The month reopened before its note goes: the database keeps a closed month's documents.
        ExecutaTeste("delete from apuracao");
        // the lot made between the notes, before the process its movements point at
        if (lote_ > 0) {
            ExecutaTeste(
                QStringLiteral("delete from fluxo_remessa where flu_tipo=3 and flu_doc=%1").arg(lote_));
            ExecutaTeste(QStringLiteral("delete from itemlp where lop_id=%1").arg(lote_));
            ExecutaTeste(QStringLiteral("delete from lotep where lop_id=%1").arg(lote_));
            ExecutaTeste(QStringLiteral("delete from itempm where mat_id_p=") +
                         TextoSQL(operacao_.value(QStringLiteral("producao")).section(u'|', 0, 0)));
        }
        for (const QString& linha : operacao_.values(QStringLiteral("instalacao")))
            ConfiguraInstalacao(
                QString(linha.section(u'|', 0, 0)).replace(QStringLiteral("<cnpj>"), CnpjTeste), {});
        // the second note first: it refers to the first
        for (auto n = notas_.crbegin(); n != notas_.crend(); ++n) {
            // a shipment for repair or processing opens a process whose items point at it
            for (const char* t : {"industrializacao", "industrializacao_trans"})
                ExecutaTeste(QStringLiteral("delete from %1 where %2 in(select ind_processo from "
                                            "industrializacao_pro where not_id=%3)")
                                 .arg(QLatin1String(t),
                                      QLatin1String(t == std::string_view("industrializacao") ? "ind_processo"
                                                                                              : "ind_id_o"))
                                 .arg(*n));
            ExecutaTeste(
                QStringLiteral("delete from conta_pr_baixa where cpr_id in(select cpr_id from conta_pr "
                               "where not_id=%1)")
                    .arg(*n));
            ExecutaTeste(QStringLiteral("delete from conta_pr where not_id=%1").arg(*n));
            for (const char* t : {"itemns", "notas_pag", "parcelanota", "lmsg_notas", "notas_ws_log",
                                  "notas_nfref", "notas_dest", "notas_cce", "notas"})
                ExecutaTeste(QStringLiteral("delete from %1 where not_id=%2").arg(QLatin1String(t)).arg(*n));
        }
        // the declaration names the supplier, which the note fixture deletes
        if (operacao_.contains(QStringLiteral("di")))
            ExecutaTeste(QStringLiteral("delete from di where di_id=") +
                         operacao_.value(QStringLiteral("di")).section(u'|', 0, 0));
        for (const QString& ncm : std::as_const(tipis_))
            ExecutaTeste(QStringLiteral("delete from ta_tipi where ncm=") + TextoSQL(ncm));
        ExecutaTeste(QStringLiteral("delete from itemfp where fp_id=%1").arg(CondicaoPagamento));
        ExecutaTeste(QStringLiteral("delete from fp where fp_id=%1").arg(CondicaoPagamento));
        OperacaoNaTela::TearDown();
    }

    // The screens the operation opens: the customer's search, and the item editor where the items are
    // typed and the quote closed.
    int Formulario(QDialog& d, const QString& nome) {
        abertos_ << nome;
        if (auto* busca = qobject_cast<TfrmLocalizaCli*>(&d)) {
            busca->op = u'L';
            busca->id = operacao_.value(QStringLiteral("cliente")).section(u'|', 0, 0).toInt();
            // without a customer of its own, the party of the first operation's note (its supplier)
            if (!operacao_.contains(QStringLiteral("cliente")) && notaPrimeira_ > 0)
                busca->id = Campo(notaPrimeira_, "p_id").toInt();
            d.done(QDialog::Accepted);
            return int(QDialog::Accepted);
        }
        if (const int comum = TelaComum(d, nome, operacao_); comum >= 0) return comum;
        // the correction letter's window, its text typed in the prompt "Criar Nova CC-e" opens
        if (auto* carta = qobject_cast<TfrmNotas_cce*>(&d)) {
            carta->CarregaLista();
            RespostaDialogo texto;
            texto.confirmado = true;
            texto.linhas = QStringList{operacao_.value(QStringLiteral("evento")).section(u'|', 2)};
            Roteiro().Responde(TipoDialogo::PedeStringList, texto, QStringLiteral("Digite o Texto da Carta"));
            Roteiro().EsperaMensagem();
            carta->Button1Click();
            EXPECT_EQ(carta->Linhas(), 1) << Visto();
            return int(QDialog::Accepted);
        }
        // the returned note's items offered once it is named: "devolve=<quantity>" returns that much of its
        // item, as the user types it in the window; without it the folder's own typed items are kept
        if (auto* devolvidos = qobject_cast<TfrmDevolucaoItens*>(&d)) {
            const QString devolve = operacao_.value(QStringLiteral("devolve"));
            if (devolve.isEmpty()) return int(QDialog::Rejected);
            devolvidos->grd->item(0, TfrmDevolucaoItens::ColDevolver)->setText(devolve);
            devolvidos->cmdConfirmarClick();
            return devolvidos->result();
        }
        // a return names the first operation's note by its key
        if (auto* r = qobject_cast<TfrmNotasDocRef*>(&d)) {
            Roteiro().Responde(TipoDialogo::PedeValor, Valor(notaPrimeira_),
                               QStringLiteral("Digite o ID da Nota Procurada:"));
            r->InformarIDnaNFe1Click();
            return int(QDialog::Accepted);
        }
        // an import's items come from its declaration, chosen in a search; a return of goods received for
        // processing names the process the first operation's note opened
        if (qobject_cast<TfrmLocaliza2*>(&d))
            return RespondeBusca(d, operacao_.contains(QStringLiteral("di")) || notaPrimeira_ == 0
                                        ? operacao_.value(QStringLiteral("di")).section(u'|', 0, 0)
                                        : Campo(notaPrimeira_, "ind_processo"));
        auto* e = qobject_cast<TfrmNotaS_Itens*>(&d);
        if (!e) {
            ADD_FAILURE() << "formulário inesperado " << nome.toStdString();
            return 0;
        }
        nota_ = e->Get_NotId();
        e->FormActivate();
        // "trocacfop=S": the note's CFOP exchanged on the editor's button, as the user does for an
        // operation the menu doesn't name (its question and the code typed are answers of their own)
        if (operacao_.value(QStringLiteral("trocacfop")) == u"S") e->cmdTC->click();
        // a return whose items come from the note it returns names it first, from the editor's references
        if (operacao_.contains(QStringLiteral("devolve"))) {
            e->cmdRefClick();
            EXPECT_TRUE(abertos_.contains(QStringLiteral("frmDevolucaoItens"))) << Visto();
        }
        const QList<QString> itens = operacao_.values(QStringLiteral("item"));
        for (const QString& item : itens) {
            e->edtM->setText(item.section(u'|', 0, 0));
            e->ProcuraProduto();
            e->edtQ->setText(item.section(u'|', 1, 1));
            e->edtP->setText(item.section(u'|', 2, 2));
            e->InsereItem();
        }
        // "ipi_devolvido=<percent>|<value>": the returned IPI the user states, item by item, from the
        // item's menu
        const QList<QString> devolvidos = operacao_.values(QStringLiteral("ipi_devolvido"));
        for (int i = 0; i < devolvidos.size(); ++i) {
            PosicionaItem(*e, ValorTeste(QStringLiteral("select itn_id from itemns where not_id=%1 order by "
                                                        "itn_id rows %2 to %2")
                                             .arg(nota_)
                                             .arg(i + 1))
                                  .toInt());
            Roteiro().Responde(TipoDialogo::PedeValor, Valor(devolvidos[i].section(u'|', 0, 0).toDouble()),
                               QStringLiteral("percentual (%) devolvido"));
            Roteiro().Responde(TipoDialogo::PedeValor, Valor(devolvidos[i].section(u'|', 1, 1).toDouble()),
                               QStringLiteral("valor do IPI devolvido"));
            e->InformarIpiDevolvido->trigger();
        }
        e->cmdFI->click();
        EXPECT_TRUE(e->FechaNota()) << Roteiro().Mensagens().join(" | ").toStdString();
        return int(QDialog::Accepted);
    }

    // The customer of the operation, as the registry keeps it:
    // "cliente=id|name|UF|CNPJ|IE|city code|city|CEP[|country code|country]" (Brazil unless named).
    void Cliente() {
        const QString cliente = operacao_.value(QStringLiteral("cliente"));
        if (cliente.count(u'|') < 7) return; // a consumer not named
        OperacaoNaTela::Cliente(cliente);
    }

    // An import's declaration, calculated as the DI screen calculates it:
    // "di=id|number|date|place of clearance|its UF|its date|route|AFRMM|R$ per US$" and one
    // "adicao=number|kg|II %|PIS|COFINS|PIS %|COFINS %|drawback act|product|quantity|US$ a unit" each,
    // the supplier of the operation its exporter.
    void Declaracao() {
        const QStringList d = operacao_.value(QStringLiteral("di")).split(u'|');
        if (d.size() < 9) return;
        const auto valor = [](const QString& texto) {
            Moeda m;
            EXPECT_TRUE(Moeda::DeTexto(texto, m)) << texto.toStdString();
            return m;
        };
        const QString fornecedor = operacao_.value(QStringLiteral("cliente")).section(u'|', 0, 0);
        ExecutaTeste(QStringLiteral("insert into di(di_id,di_numero,di_data,di_situacao,di_local_desemb,"
                                    "di_uf_desemb,di_data_desemb,di_via_transp,di_afrmm,di_intermedio)values("
                                    "%1,'%2','%3','A','%4','%5','%6',%7,%8,1)")
                         .arg(d[0], d[1], d[2], d[3], d[4], d[5], d[6], valor(d[7]).Texto()));
        Moeda peso, vmld, pis, cofins;
        for (const QString& adicao : operacao_.values(QStringLiteral("adicao"))) {
            const QStringList c = adicao.split(u'|');
            const QString ad = d[0] + c[0].rightJustified(2, u'0');
            ExecutaTeste(
                QStringLiteral("insert into di_adicao(ad_id,di_id,ad_numero,p_id,ad_ncm,ad_peso,ad_ii,"
                               "ad_ipi,ad_pis,ad_cofins,ad_pis_aliq,ad_cofins_aliq,ad_fabricante,"
                               "ad_drawback)values(%1,%2,%3,%4,(select cast(replace(mat_ncm,'.','') "
                               "as integer) from materiais where mat_id='%5'),%6,%7,0,%8,%9,%10,%11,"
                               "'FAB-%3',%12)")
                    .arg(ad, d[0], c[0], fornecedor, c[8])
                    .arg(valor(c[1]).Texto(), valor(c[2]).Texto(), valor(c[3]).Texto(), valor(c[4]).Texto(),
                         valor(c[5]).Texto(), valor(c[6]).Texto(),
                         c[7].isEmpty() ? QStringLiteral("null") : TextoSQL(c[7])));
            ExecutaTeste(
                QStringLiteral("insert into di_item(dii_id,ad_id,mat_id,dii_quant,dii_vucv)values(%1,"
                               "%1,'%2',%3,%4)")
                    .arg(ad, c[8], valor(c[9]).Texto(), valor(c[10]).Texto()));
            peso += valor(c[1]);
            vmld += valor(c[9]) * valor(c[10]);
            pis += valor(c[3]);
            cofins += valor(c[4]);
        }
        const DI::CamposDI campos{.numero = d[1],
                                  .data = QDate::fromString(d[2], Qt::ISODate),
                                  .peso = DI::TextoCampo(peso),
                                  .frete = QStringLiteral("0"),
                                  .seguro = QStringLiteral("0"),
                                  .vmld = DI::TextoCampo(vmld),
                                  .pis = DI::TextoCampo(pis),
                                  .cofins = DI::TextoCampo(cofins),
                                  .taxa = d[8],
                                  .capatazia = QStringLiteral("0"),
                                  .siscomex = QStringLiteral("0")};
        ASSERT_TRUE(
            DI::CalculaValores(d[0].toInt(), campos, operacao_.value(QStringLiteral("regime")) == u"R", {})
                .calculado)
            << Visto();
    }

    // The operation's note made as a user makes it, confirmed and sent; the instant it was made.
    QDateTime FazNota() {
        // "data" is the wall clock of the company's state, whatever the machine's zone.
        const QDateTime instante(
            QDateTime::fromString(operacao_.value(QStringLiteral("data")), Qt::ISODate).date(),
            QDateTime::fromString(operacao_.value(QStringLiteral("data")), Qt::ISODate).time(),
            QTimeZone(QByteArrayLiteral("America/Bahia")));
        EXPECT_TRUE(instante.isValid());
        if (!instante.isValid()) return instante;
        Agora(instante);
        CriaCertificadoTeste(QStringLiteral("empresa"), CnpjTeste, instante.addDays(-1),
                             instante.addYears(1));
        // "industrial=S": a company that makes goods, an IPI taxpayer of the class "00 Industrial -
        // Transformação" (the EFD's 0002); a reseller unless named
        const bool industrial = operacao_.value(QStringLiteral("industrial")) == u"S";
        ExecutaTeste(
            QStringLiteral("update config set real_presumido=%1,pro_industrial=%2,pro_class_contrib_ipi=%3")
                .arg(TextoSQL(operacao_.value(QStringLiteral("regime"), QStringLiteral("R"))),
                     industrial ? QStringLiteral("'S'") : QStringLiteral("'N'"),
                     industrial ? QStringLiteral("'00'") : QStringLiteral("null")));
        // "empresa=UF|city code|city|IE": a company of another state than Bahia's
        Empresa(operacao_.value(QStringLiteral("empresa")));
        // "cidade=code|UF|name": a city the party registered from its XML lives in, known to the city table
        for (const QString& cidade : operacao_.values(QStringLiteral("cidade")))
            ExecutaTeste(QStringLiteral("update or insert into TA_CIDADE(CODIGO,UF,NOME)values(%1,'%2','%3')"
                                        "matching(CODIGO)")
                             .arg(cidade.section(u'|', 0, 0), cidade.section(u'|', 1, 1),
                                  cidade.section(u'|', 2, 2).toUpper()));
        // the PIS/COFINS regime the company's screen keeps beside it: cumulative under "lucro presumido"
        regimeContribuicoes_.emplace(operacao_.value(QStringLiteral("regime")) == u"P");
        // a second operation goes on with the first one's party unless it names its own
        if (operacao_.value(QStringLiteral("cliente")) != clienteFeito_) {
            Cliente();
            clienteFeito_ = operacao_.value(QStringLiteral("cliente"));
        }
        // "natureza_retencao=<code>": who the customer is when it withholds PIS/COFINS at source, as its
        // registry states it (F600 field 02)
        if (const QString natureza = operacao_.value(QStringLiteral("natureza_retencao"));
            !natureza.isEmpty())
            ExecutaTeste(QStringLiteral("update cliente set p_nat_ret='%1' where p_id=%2")
                             .arg(natureza, operacao_.value(QStringLiteral("cliente")).section(u'|', 0, 0)));
        // "condicao=0|30": the sale's payment condition, its instalments in equal parts at those days, with
        // the accounts of the finance module
        if (const QString condicao = operacao_.value(QStringLiteral("condicao")); !condicao.isEmpty()) {
            UsaFinanceiro = u'S';
            ExecutaTeste(QStringLiteral("insert into fp(fp_id,fp_descricao,fp_ativo)values(%1,'%2','S')")
                             .arg(CondicaoPagamento)
                             .arg(QString(condicao).replace(u'|', u'/')));
            const QStringList dias = condicao.split(u'|');
            for (const QString& d : dias)
                ExecutaTeste(
                    QStringLiteral("insert into itemfp(ifp_id,fp_id,ifp_dias,ifp_percentual)values((select "
                                   "coalesce(max(ifp_id),0)+1 from itemfp),%1,%2,%3)")
                        .arg(CondicaoPagamento)
                        .arg(d.toInt())
                        .arg(100.0 / dias.size()));
        }
        // "produto=code|NCM|origin|CST inside the state|CST outside[|MVA inside, %[|CST from abroad[|MVA
        // outside, %]]]"
        // the stock the operation takes from ("estoque=", the first one unless named)
        for (const QString& produto : operacao_.values(QStringLiteral("produto")))
            Produto(produto, operacao_.value(QStringLiteral("estoque"), QStringLiteral("1")).toInt());
        // "tipi=NCM|rate": the TIPI's line of a good's NCM, as the company loads the table
        for (const QString& linha : operacao_.values(QStringLiteral("tipi"))) {
            ExecutaTeste(QStringLiteral("delete from ta_tipi where ncm=") +
                         TextoSQL(linha.section(u'|', 0, 0)));
            ExecutaTeste(QStringLiteral("insert into ta_tipi(ncm,ipi)values(%1,%2)")
                             .arg(TextoSQL(linha.section(u'|', 0, 0)), linha.section(u'|', 1, 1)));
            tipis_ << linha.section(u'|', 0, 0);
        }
        // "tipo=code|kind": the registry's kind of a product (6 fixed asset)
        for (const QString& tipo : operacao_.values(QStringLiteral("tipo")))
            ExecutaTeste(QStringLiteral("update materiais set mat_tipop=%1 where mat_id=%2")
                             .arg(TextoSQL(tipo.section(u'|', 1, 1)), TextoSQL(tipo.section(u'|', 0, 0))));
        // "piscofins=code|CST|nature": the goods' own situation of PIS/COFINS; by the operation unless named
        SituacoesPisCofins(operacao_.values(QStringLiteral("produto")),
                           operacao_.values(QStringLiteral("piscofins")));
        // "fundo=code|mark": the goods the state's poverty fund lists ("L") or leaves out ("I"); goods in
        // general unless named
        MarcaProdutos(operacao_, "mat_fundo_pobreza", "fundo");
        // "cupom=code|printer code": the registry's "Sit. Trib. Cupom" of a product (the rate of goods a
        // state taxes by kind, "2500"); none unless named
        MarcaProdutos(operacao_, "mat_st_cf", "cupom");
        // "fabricado=code": a product the company makes (the registry's "Tipo de Produto" PRODUÇÃO); bought
        // goods unless named
        MarcaProdutos(operacao_, "mat_pm", "fabricado", QStringLiteral("S"));
        Declaracao();
        if (::testing::Test::HasFatalFailure()) return instante;
        // "instalacao=key|value": a line of the installation file ("<cnpj>" the company's)
        for (const QString& linha : operacao_.values(QStringLiteral("instalacao")))
            ConfiguraInstalacao(
                QString(linha.section(u'|', 0, 0)).replace(QStringLiteral("<cnpj>"), CnpjTeste),
                linha.section(u'|', 1));
        // "resposta=S|question" or "resposta=N|question"; "#2|question" the second option of a choice; a
        // number answers a value asked for
        for (const QString& r : operacao_.values(QStringLiteral("resposta"))) {
            const QString resposta = r.section(u'|', 0, 0);
            if (resposta == u"S" || resposta == u"N")
                Roteiro().RespondeSN(resposta == u"S", r.section(u'|', 1));
            else if (resposta.startsWith(u'#'))
                Roteiro().Responde(TipoDialogo::EscolheOpcao,
                                   {.confirmado = true, .opcao = resposta.mid(1).toInt()},
                                   r.section(u'|', 1));
            else
                Roteiro().Responde(TipoDialogo::PedeValor, Valor(resposta.toDouble()), r.section(u'|', 1));
        }
        // "saida=UF|place of shipment|place of dispatch": an export's exit, asked at its confirmation
        if (const QString saida = operacao_.value(QStringLiteral("saida")); !saida.isEmpty()) {
            Roteiro().Responde(TipoDialogo::EscolheUF,
                               {.confirmado = true, .texto = saida.section(u'|', 0, 0)});
            Roteiro().RespondeTexto(TipoDialogo::PedeTexto, saida.section(u'|', 1, 1),
                                    QStringLiteral("local de embarque"));
            Roteiro().RespondeTexto(TipoDialogo::PedeTexto, saida.section(u'|', 2, 2),
                                    QStringLiteral("local de despacho"));
        }
        // "aviso": what the quote shows as it is made; "mensagem": what its confirmation shows
        for (const QString& aviso : operacao_.values(QStringLiteral("aviso")))
            Roteiro().EsperaMensagem(aviso);
        // "opcao=<position>|<question>": a choice among options
        for (const QString& r : operacao_.values(QStringLiteral("opcao"))) {
            RespostaDialogo escolha;
            escolha.confirmado = true;
            escolha.opcao = r.section(u'|', 0, 0).toInt();
            Roteiro().Responde(TipoDialogo::EscolheOpcao, escolha, r.section(u'|', 1));
        }

        TfrmNotaS f;
        f.chbAbrirDanfe->setChecked(false);
        std::optional<WebVeskoLocal> plataforma;
        nota_ = 0;
        // "importa=<file>": a supplier's NF-e of the folder, imported as the menu's item does it
        const QString importa = operacao_.value(QStringLiteral("importa"));
        if (!importa.isEmpty()) {
            f.ImportaXMLNFe(0, QDir(operacao_.value(QStringLiteral("pasta"))).filePath(importa), 0, false,
                            {});
        } else if (const QString pedido = operacao_.value(QStringLiteral("pedido")); !pedido.isEmpty()) {
            // "pedido=<number>": the sale made from that order of the order platform (F8, its number
            // typed), the platform played on a loopback address with the folder's pedido.xml as its reply
            plataforma.emplace();
            [&] { ASSERT_TRUE(plataforma->Ativo()) << plataforma->Falha().toStdString(); }();
            if (::testing::Test::HasFatalFailure()) return instante;
            QFile documento(
                QDir(operacao_.value(QStringLiteral("pasta"))).filePath(QStringLiteral("pedido.xml")));
            [&] { ASSERT_TRUE(documento.open(QIODevice::ReadOnly)) << "pedido.xml"; }();
            if (::testing::Test::HasFatalFailure()) return instante;
            // the confirmed note's numbers go back to the web system that took the order
            plataforma->Responde(QStringLiteral("ServletRecebimentoDadosZORB"), "OK GRAVADO");
            plataforma->Responde(QStringLiteral("num_documento=") + pedido, documento.readAll());
            ConfiguraInstalacao(QStringLiteral("WebVesko/Plataforma"),
                                QStringLiteral("http://%1:8080").arg(plataforma->Host()));
            ExecutaTeste(QStringLiteral("update config set ip_webvesko1='%1',ip_webvenda='%1'")
                             .arg(plataforma->Host()));
            Roteiro().Responde(TipoDialogo::PedeValor, Valor(pedido.toDouble()),
                               QStringLiteral("Digite o Número"));
            f.FormKeyDown(Qt::Key_F8);
        } else {
            QAction* menu = f.PopupMenu1->findChild<QAction*>(operacao_.value(QStringLiteral("menu")));
            [&] { ASSERT_NE(menu, nullptr) << operacao_.value(QStringLiteral("menu")).toStdString(); }();
            if (!menu) return instante;
            menu->trigger();
        }
        [&] {
            ASSERT_GT(nota_, 0) << Visto();
            notas_ << nota_;
            ASSERT_EQ(Campo(nota_, "not_situacao"), "O") << Visto();
        }();
        if (::testing::Test::HasFatalFailure()) return instante;

        // an entered document is only confirmed: it was authorised to its issuer
        if (!importa.isEmpty()) {
            for (const QString& mensagem : operacao_.values(QStringLiteral("mensagem")))
                Roteiro().EsperaMensagem(mensagem);
            f.ConfirmaNota(nota_, false);
            [&] { ASSERT_EQ(Campo(nota_, "not_situacao"), "N") << Visto(); }();
            return instante;
        }
        // "transmite=N": confirmed and never sent, a number the authority doesn't know
        if (operacao_.value(QStringLiteral("transmite")) == u"N") {
            Roteiro().RespondeSN(false, PerguntaTransmissao);
            f.ConfirmaNota(nota_, false);
            [&] { ASSERT_EQ(Campo(nota_, "not_status_xml"), "1") << Visto(); }();
            return instante;
        }
        sefaz().Responde("NFeAutorizacao4", RespostaSefaz::Sincrono(100, "Autorizado o uso da NF-e"));
        // a consumer's note is sent as it is confirmed
        if (operacao_.value(QStringLiteral("menu")) != u"VendaNFCe")
            Roteiro().RespondeSN(true, PerguntaTransmissao);
        Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
        for (const QString& mensagem : operacao_.values(QStringLiteral("mensagem")))
            Roteiro().EsperaMensagem(mensagem);
        f.ConfirmaNota(nota_, false);
        [&] { ASSERT_EQ(Campo(nota_, "not_status_xml"), "3") << Visto(); }();
        // "cancela=<reason>": the note cancelled from the note list the same day, the authority
        // registering the event
        if (const QString motivo = operacao_.value(QStringLiteral("cancela")); !motivo.isEmpty()) {
            sefaz().Responde("NFeConsultaProtocolo4",
                             RespostaSefaz::SituacaoNota(100, "Autorizado o uso da NF-e"));
            sefaz().Responde("NFeRecepcaoEvento4",
                             RespostaSefaz::Evento(135, "Evento registrado e vinculado a NF-e", "110111"));
            Roteiro().RespondeSN(true, QStringLiteral("prestes a cancelar"));
            Roteiro().RespondeTexto(TipoDialogo::PedeTexto, motivo,
                                    QStringLiteral("Justificativa do cancelamento"));
            Roteiro().RespondeTexto(TipoDialogo::PedeTexto, motivo, QStringLiteral("Observações:"));
            Roteiro().EsperaMensagem(QStringLiteral("Cancelamento Homologado."));
            Roteiro().RespondeSN(false, QStringLiteral("e-mail com o cancelamento"));
            f.CancelarNotaFiscal(nota_);
            [&] { ASSERT_EQ(Campo(nota_, "not_status_xml"), "7") << Visto(); }();
        }
        // "retencao=S": the buyer withheld PIS/COFINS from what it paid, marked from the note list's menu
        if (operacao_.value(QStringLiteral("retencao")) == u"S") {
            Roteiro().RespondeSN(true, QStringLiteral("Defina a situação dessa nota"));
            NotaS::MarcarnotacomretenodePiseCofins1Click(nota_);
            EXPECT_EQ(Campo(nota_, "not_retencao_pis_cof"), "S") << Visto();
        }
        return instante;
    }

    // "evento=<kind>|<instant>|<text>" made on the note from the note screen's menu at that instant of the
    // state's wall clock: "cancelamento" (the text its reason), "carta" (the correction letter's text) or
    // "inutilizacao" (the number voided, the text its reason); the message the authority received.
    QString FazEvento() {
        const QStringList e = operacao_.value(QStringLiteral("evento")).split(u'|');
        if (e.size() < 3) return {};
        const QDateTime lido = QDateTime::fromString(e[1], Qt::ISODate);
        Agora(QDateTime(lido.date(), lido.time(), QTimeZone(QByteArrayLiteral("America/Bahia"))));
        TfrmNotaS f;
        f.chbAbrirDanfe->setChecked(false);
        const QString texto = e.mid(2).join(u'|');
        if (e[0] == u"cancelamento") {
            sefaz().Responde("NFeConsultaProtocolo4",
                             RespostaSefaz::SituacaoNota(100, "Autorizado o uso da NF-e"));
            sefaz().Responde("NFeRecepcaoEvento4",
                             RespostaSefaz::Evento(135, "Evento registrado e vinculado a NF-e", "110111"));
            Roteiro().RespondeSN(true, QStringLiteral("prestes a cancelar"));
            Roteiro().RespondeTexto(TipoDialogo::PedeTexto, texto,
                                    QStringLiteral("Justificativa do cancelamento"));
            Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QString(), QStringLiteral("Observações:"));
            Roteiro().EsperaMensagem(QStringLiteral("Cancelamento Homologado."));
            Roteiro().RespondeSN(false, QStringLiteral("e-mail com o cancelamento"));
            f.CancelarNotaFiscal(nota_);
            EXPECT_EQ(Campo(nota_, "not_status_xml"), "7") << Visto();
            const auto m = sefaz().Mensagens("NFeRecepcaoEvento4");
            return m.empty() ? QString() : m.back();
        }
        if (e[0] == u"carta") {
            sefaz().Responde("NFeRecepcaoEvento4",
                             RespostaSefaz::Evento(135, "Evento registrado e vinculado a NF-e", "110110"));
            f.CartaCorrecao(nota_);
            EXPECT_TRUE(abertos_.contains(QStringLiteral("TfrmNotas_cce"))) << Visto();
            const auto m = sefaz().Mensagens("NFeRecepcaoEvento4");
            return m.empty() ? QString() : m.back();
        }
        sefaz().Responde("NFeInutilizacao4",
                         RespostaSefaz::Inutilizacao(102, "Inutilizacao de numero homologado"));
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, texto,
                                QStringLiteral("Justificativa da inutilização do número"));
        Roteiro().EsperaMensagem(QStringLiteral("Inutilizado"));
        f.InutilizarNumero(nota_);
        EXPECT_EQ(Campo(nota_, "not_status_xml"), "9") << Visto();
        const auto m = sefaz().Mensagens("NFeInutilizacao4");
        return m.empty() ? QString() : m.back();
    }

    // The month closed from the apportionment screen once the next one began, and its EFD ICMS/IPI made by
    // the fiscal files' form.
    QStringList EfdDoMes(const QDate& dia) {
        return OperacaoNaTela::EfdDoMes(dia, pasta_.filePath(QStringLiteral("efd.txt")));
    }
    // The month's EFD-Contribuições, made by the same form once the EFD ICMS/IPI is done.
    QStringList ContribuicoesDoMes(const QDate& dia) {
        return OperacaoNaTela::ContribuicoesDoMes(dia, pasta_.filePath(QStringLiteral("contribuicoes.txt")));
    }

    QStringList AntecipacaoDoMes(const QDate& dia) {
        return OperacaoNaTela::AntecipacaoDoMes(dia, pasta_.filePath(QStringLiteral("antecipacao")));
    }

    // "producao=product|quantity|instant|possession" with "estrutura=product|component|quantity a unit": a
    // lot of the structure made between the first operation's note and this one, to the order of the first
    // note's party ("P"), as the lot screen links it to the process that note opened and confirms it
    // through that process's stock.
    void ProduzPorEncomenda() {
        const QString producao = operacao_.value(QStringLiteral("producao"));
        if (producao.isEmpty()) return;
        for (const QString& p : operacao_.values(QStringLiteral("produto")))
            if (p.section(u'|', 0, 0) == producao.section(u'|', 0, 0)) Produto(p);
        QString produto;
        Moeda quant;
        ASSERT_TRUE(PreparaProducao(operacao_, produto, quant)) << producao.toStdString();
        lote_ = CriaLoteDaEstrutura(produto, quant, QStringLiteral("V1"));
        ASSERT_GT(lote_, 0) << Visto();
        const QString posse = producao.section(u'|', 3, 3);
        const int processo = Campo(notaPrimeira_, "ind_processo").toInt();
        const int pessoa = Campo(notaPrimeira_, "p_id").toInt();
        ASSERT_EQ(RecusaProcessoLote(processo, posse, pessoa), QString());
        ExecutaTeste(QStringLiteral("update lotep set lop_posse='%1',p_id=%2,ind_processo=%3 where lop_id=%4")
                         .arg(posse)
                         .arg(pessoa)
                         .arg(processo)
                         .arg(lote_));
        ASSERT_TRUE(EstoqueProcessoSuficiente(lote_, processo)) << Visto();
        Moeda custo;
        ASSERT_TRUE(ConfirmaComEstoque(
            lote_, posse, quant, QString(), QString(),
            [&custo](TransacaoBanco& t, int l) { return MovimentaConfirmacaoPosse(t, l, custo); }))
            << Visto();
    }

    // "data" is the wall clock of the company's state, whatever the machine's zone.
    QDateTime Instante() const {
        const QDateTime lido = QDateTime::fromString(operacao_.value(QStringLiteral("data")), Qt::ISODate);
        return QDateTime(lido.date(), lido.time(), QTimeZone(QByteArrayLiteral("America/Bahia")));
    }
    // The operation refused as the menu is chosen: its words, and no quote of its customer.
    void Recusada() {
        Agora(Instante());
        Cliente();
        Roteiro().EsperaMensagem(operacao_.value(QStringLiteral("recusa")));
        TfrmNotaS f;
        QAction* menu = f.PopupMenu1->findChild<QAction*>(operacao_.value(QStringLiteral("menu")));
        ASSERT_NE(menu, nullptr) << operacao_.value(QStringLiteral("menu")).toStdString();
        menu->trigger();
        EXPECT_EQ(nota_, 0) << Visto();
        EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from notas where p_id=") +
                             operacao_.value(QStringLiteral("cliente")).section(u'|', 0, 0))
                      .toInt(),
                  0);
    }

    QMultiMap<QString, QString> operacao_;
    int nota_ = 0;
    int notaPrimeira_ = 0;
    int lote_ = 0; // the lot "producao=" made between the notes
    QString clienteFeito_;
    QList<int> notas_;
    QStringList tipis_; // the TIPI lines the operation loaded
    QTemporaryDir pasta_;

private:
    ParcelasNotaXML antesParcelas_;
    ReceitasDoMesCredito antesReceitas_;
    std::optional<RegimeContribuicoesTeste> regimeContribuicoes_;
};

TEST_P(Operacao, DocumentosELivrosComoALeiPede) {
    const QString pasta = QDir(PastaOperacoes).filePath(QString::fromStdString(GetParam()));
    operacao_ = LeOperacao(pasta);
    ASSERT_FALSE(operacao_.isEmpty()) << "operacao.txt";
    // "recusa=": what the law leaves out, refused in words before any quote is written
    if (operacao_.contains(QStringLiteral("recusa"))) {
        Recusada();
        return;
    }
    QStringList diferencas;
    QList<ValorEsperado> esperados = LeEsperados(pasta, diferencas);
    ASSERT_FALSE(esperados.isEmpty());

    // "primeira=<folder>": that folder's operation is made first (a sale, then its return; a purchase, then
    // the resale), and its own first before it (a sale, its return in the next month, a sale in the month
    // after); each one's party, goods and regime go on unless the next names its own.
    std::vector<QMultiMap<QString, QString>> antes; // the earliest first
    for (QString primeira = operacao_.value(QStringLiteral("primeira")); !primeira.isEmpty();) {
        QMultiMap<QString, QString> anterior = LeOperacao(QDir(PastaOperacoes).filePath(primeira));
        ASSERT_FALSE(anterior.isEmpty()) << primeira.toStdString();
        primeira = anterior.value(QStringLiteral("primeira"));
        antes.insert(antes.begin(), std::move(anterior));
    }
    const auto herda = [](QMultiMap<QString, QString>& operacao,
                          const QMultiMap<QString, QString>& anterior) {
        for (const char* chave : {"cliente", "produto", "regime", "industrial", "estoque", "piscofins"})
            if (!operacao.contains(QLatin1String(chave))) {
                // the last inserted comes first: the file's order kept
                const QList<QString> valores = anterior.values(QLatin1String(chave));
                for (auto v = valores.crbegin(); v != valores.crend(); ++v)
                    operacao.insert(QLatin1String(chave), *v);
            }
    };
    if (!antes.empty()) {
        const QMultiMap<QString, QString> ultima = operacao_;
        for (std::size_t k = 0; k < antes.size(); ++k) {
            if (k > 0) herda(antes[k], operacao_);
            operacao_ = antes[k];
            FazNota();
            if (HasFatalFailure()) return;
            notaPrimeira_ = nota_;
        }
        const QMultiMap<QString, QString> anterior = operacao_;
        operacao_ = ultima;
        herda(operacao_, anterior);
        ProduzPorEncomenda();
        if (HasFatalFailure()) return;
        // the document before's access key, which this one names
        const QString chave = Campo(notaPrimeira_, "not_chave_nfe");
        for (ValorEsperado& v : esperados)
            v.valor.replace(QStringLiteral("<chave da primeira>"), chave);
    }
    const QDateTime instante = FazNota();
    if (HasFatalFailure()) return;
    // a number never sent has no authorised XML, and a counterpart's document is only booked
    const QString xml =
        operacao_.value(QStringLiteral("transmite")) == u"N" || operacao_.contains(QStringLiteral("importa"))
            ? QString()
            : XmlAutorizadoValido(nota_);
    // the note's own access key and number, which its event and its book lines name
    for (ValorEsperado& v : esperados) {
        v.valor.replace(QStringLiteral("<chave da nota>"), Campo(nota_, "not_chave_nfe"));
        v.valor.replace(QStringLiteral("<numero da nota>"), Campo(nota_, "cast(not_num as integer)"));
    }
    const QString evento = FazEvento();
    if (operacao_.contains(QStringLiteral("evento"))) EXPECT_FALSE(Roteiro().Pendentes()) << Visto();
    // "declaracao=IND_DOC|number|date|TP_CHC|bill of lading|its date|clearance": the export's declaration
    // typed on the note from the note screen's menu once the exporter has it
    if (const QString d = operacao_.value(QStringLiteral("declaracao")); !d.isEmpty()) {
        const QStringList c = d.split(u'|');
        ASSERT_EQ(c.size(), 7) << d.toStdString();
        const auto data = [](const QString& dia, const char* pergunta) {
            Roteiro().Responde(
                TipoDialogo::PedeData,
                {.confirmado = true, .data1 = QDateTime(QDate::fromString(dia, Qt::ISODate), QTime())},
                QString::fromUtf8(pergunta));
        };
        Roteiro().Responde(TipoDialogo::EscolheOpcao, {.confirmado = true, .opcao = c[0].toInt() + 1},
                           QStringLiteral("tipo da declaração"));
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, c[1], QStringLiteral("número da declaração"));
        data(c[2], "data da declaração");
        const QStringList tipos = TiposConhecimentoEmbarque();
        int posicao = 0;
        for (int i = 0; i < tipos.size(); ++i)
            if (tipos[i].startsWith(c[3] + u' ')) posicao = i + 1;
        Roteiro().Responde(TipoDialogo::EscolheOpcao, {.confirmado = true, .opcao = posicao},
                           QStringLiteral("tipo do conhecimento"));
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, c[4], QStringLiteral("número do conhecimento"));
        data(c[5], "data do conhecimento");
        data(c[6], "data da averbação");
        Roteiro().EsperaMensagem(QStringLiteral("Declaração de exportação gravada."));
        ASSERT_TRUE(PedeDeclaracaoExportacao(nota_)) << Visto();
    }
    // "entrada=S": goods bought abroad wait in transit until their entry is informed from the note screen
    if (operacao_.value(QStringLiteral("entrada")) == u"S") {
        Roteiro().RespondeSN(true, QStringLiteral("confirmar essa entrada"));
        ASSERT_TRUE(NotaS::InformarentradadeImportaoemTrnsito1Click(nota_, true)) << Visto();
    }

    // the day's GNRE batch, made as the goods leave, when the folder expects its guides
    QStringList gnre;
    if (std::any_of(esperados.cbegin(), esperados.cend(),
                    [](const ValorEsperado& v) { return v.fonte == u"GNRE"; })) {
        QString erros;
        // "lote=<instant>": the batch made then (a later day than the note's), else as the goods leave
        const QString lote = operacao_.value(QStringLiteral("lote"));
        const QDateTime quando = lote.isEmpty() ? instante
                                                : QDateTime(QDateTime::fromString(lote, Qt::ISODate).date(),
                                                            QDateTime::fromString(lote, Qt::ISODate).time(),
                                                            QTimeZone(QByteArrayLiteral("America/Bahia")));
        gnre = LoteGnreDoDia(instante.date(), quando, erros);
        if (!erros.isEmpty()) diferencas << QStringLiteral("GNRE: ") + erros;
    }

    const QStringList efd = EfdDoMes(instante.date());
    ASSERT_FALSE(efd.isEmpty()) << Roteiro().Mensagens().join(" | ").toStdString();
    QMap<QString, QStringList> livros{{QStringLiteral("EFD"), efd}, {QStringLiteral("GNRE"), gnre}};
    if (std::any_of(esperados.cbegin(), esperados.cend(),
                    [](const ValorEsperado& v) { return v.fonte == u"CONTRIB"; })) {
        livros.insert(QStringLiteral("CONTRIB"), ContribuicoesDoMes(instante.date()));
        if (livros.value(QStringLiteral("CONTRIB")).isEmpty())
            diferencas << QStringLiteral("EFD-Contribuições: arquivo não gerado (") +
                              QString::fromStdString(Visto()) + u')';
    }
    if (std::any_of(esperados.cbegin(), esperados.cend(),
                    [](const ValorEsperado& v) { return v.fonte == u"ANTECIPACAO"; }))
        livros.insert(QStringLiteral("ANTECIPACAO"), AntecipacaoDoMes(instante.date()));
    diferencas << Diferencas(esperados, xml, livros, evento);
    // A fault found and left to its mending: "falta=<where, as the differences name it: source, register or
    // group, field>|<the fault>", every difference naming it. Any
    // other difference fails; a fault no longer there fails too, so that its line goes.
    const QStringList faltas = TiraFaltasAnotadas(operacao_.values(QStringLiteral("falta")), diferencas);
    const QStringList duvidas = DuvidasAnotadas(pasta, diferencas);
    ASSERT_TRUE(diferencas.isEmpty()) << diferencas.join(u'\n').toStdString();
    if (!faltas.isEmpty() || !duvidas.isEmpty()) GTEST_SKIP() << Pendencias(faltas, duvidas);
}

INSTANTIATE_TEST_SUITE_P(Pastas, Operacao, ::testing::ValuesIn(PastasOperacoes(PastaOperacoes)),
                         [](const auto& info) { return info.param; });

} // namespace

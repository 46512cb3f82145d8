// A new shop's first NFC-e, from the installation file to the receipt: the file written beside the
// program turns the NFC-e and fractional quantities on when zorb-criabase makes the database; the
// company is registered by the company screen's rules; the certificate's mixed-case password is typed at
// its prompt; 1,5 kg is typed in the item editor of "Venda NFC-e"; the sale is confirmed off-line on a
// machine without printers, which keeps the receipt as a PDF and says where.
#include "app/registro_telas.h"
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/frmpedevalor.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/nfce.h"
#include "fiscaldocs/utilnfe.h"
#include "notes/confirma_nota.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmpagamentos.h"
#include "platform/caminhos.h"
#include "shell/empresa_regras.h"
#include "shell/instalacao.h"
#include "shell/mdmo.h"
#include "stock/movimenta_estoque.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/instalacao/empresa_nova_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/caminhos_teste.h"
#include "tests/support/criabase_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/servidores_locais.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace {

const QString CnpjLoja = QStringLiteral("11222333000181");
const QString SenhaLoja = QStringLiteral("Loja-Zorb2026");

QString Um(const QString& consulta) {
    return Bdfb->SelectUmValor(consulta).trimmed();
}

void Executa(const QString& comando) {
    QStringList comandos{comando};
    ASSERT_TRUE(Bdfb->ExecSQLList(comandos)) << comando.toStdString();
}

Moeda Valor(const QString& texto) {
    Moeda m;
    EXPECT_TRUE(LeValorDigitado(texto, m)) << texto.toStdString();
    return m;
}

class PrimeiroDiaNFCe : public SessaoNFe {
protected:
    void SetUp() override {
        SessaoNFe::SetUp();
        // The installation file as the README shows it, typed before the first start.
        {
            QFile ini(plataforma::ArquivoPastaExecutavel(ArquivoInstalacao));
            ASSERT_TRUE(ini.open(QIODevice::Append | QIODevice::Text));
            const QString servidor =
                QFileInfo(CaminhoPrograma(QStringLiteral("zorb-criabase"))).dir().filePath("servidor");
            ini.write(("\n[Fabricante]\nServidor=" + servidor + "\n").toUtf8());
            ini.write("[Empresa]\nNFCe=S\nNomeFantasia=LOJA ZORB\nNomeAbreviado=ZORB COMERCIO LTDA\n"
                      "CabecalhoNFCe1=\"AV SETE DE SETEMBRO, 120 - CENTRO\"\nCabecalhoNFCe2=SALVADOR - BA\n"
                      "QuantidadeFracionada=S\n"
                      "[NFCeCSC]\n11222333000181_2_Id=000001\n"
                      "11222333000181_2_Token=0123456789ABCDEF0123456789ABCDEF\n"
                      "11222333_1_Id=000002\n11222333_1_Token=FEDCBA9876543210FEDCBA9876543210\n");
        }
        const ExecucaoCriaBase criacao =
            RodaCriaBase(CaminhoPrograma(QStringLiteral("zorb-criabase")), {caminho(), QStringLiteral("BA")},
                         plataforma::PastaExecutavel());
        ASSERT_EQ(criacao.codigo, 0) << criacao.erros.toStdString();
        EXPECT_TRUE(criacao.saida.contains("QuantidadeFracionada: S")) << criacao.saida.toStdString();
        QString erro;
        conexao_ = AbreConexaoFirebird(caminho(), UsuarioBancoTeste, SenhaBancoTeste, erro);
        ASSERT_TRUE(conexao_.isOpen()) << erro.toStdString();
        gateway_ = std::make_unique<TBdfb>(conexao_, false);
        anterior_ = Bdfb;
        Bdfb = gateway_.get();
        // The session's reading of CONFIG, as the start-up does it.
        TNQuery q(QStringLiteral("select pro_uf,QUANT_FRAC,FINANCEIRO from config"));
        UFEmpresa = q.FieldByName(QStringLiteral("pro_uf")).AsString();
        const auto letra = [&q](const char* coluna) {
            const QString v = q.FieldByName(QLatin1String(coluna)).AsString().trimmed();
            return v.isEmpty() ? QChar(u'N') : v[0];
        };
        QuantFracionada = letra("QUANT_FRAC");
        UsaFinanceiro = letra("FINANCEIRO");
        IdUsuario = 1; // the administrator zorb-criabase made, with every right
        DataVersao = DataVersaoPrograma();
        Direitos.fill(u'S');
        DataHoraServidor = AgoraEmpresa();
        statusAntes_ = NotaS::StatusServicoNFe;
        NotaS::StatusServicoNFe = [](const QString&) { return u'N'; };
        impressorasAntes_ = InstalaListaImpressoras([] { return QStringList{}; });
        RegistraTelas();
    }
    void TearDown() override {
        InstalaListaImpressoras(impressorasAntes_);
        NotaS::StatusServicoNFe = statusAntes_;
        QuantFracionada = u'N';
        Direitos.fill(QChar());
        Bdfb = anterior_;
        gateway_.reset();
        FechaConexaoFirebird(conexao_);
        SessaoNFe::TearDown();
    }
    QString caminho() const { return pasta_.filePath(QStringLiteral("ZORB.FDB")); }

    QTemporaryDir pasta_;
    QSqlDatabase conexao_;
    std::unique_ptr<TBdfb> gateway_;
    TBdfb* anterior_ = nullptr;
    std::function<QChar(const QString&)> statusAntes_;
    ListaImpressoras impressorasAntes_;
};

} // namespace

// The process's time zone for one test.
class FusoDoProcesso {
public:
    explicit FusoDoProcesso(const char* fuso)
        : tinha_(qEnvironmentVariableIsSet("TZ")), antes_(qgetenv("TZ")) {
        qputenv("TZ", fuso);
        tzset();
    }
    ~FusoDoProcesso() {
        if (tinha_)
            qputenv("TZ", antes_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool tinha_;
    QByteArray antes_;
};

TEST_F(PrimeiroDiaNFCe, QuiloEMeioVendidoOffLineComCertificadoDeSenhaMista) {
    // Debian servers often run in UTC.
    const FusoDoProcesso utc("UTC");
    EXPECT_EQ(Um("select QUANT_FRAC||HABILITA_NFCE from CONFIG"), "SS");
    EXPECT_EQ(QuantFracionada, u'S');

    // The trial company of the README, checked and saved by the company screen's rules.
    GravaEmpresaNova(CnpjLoja, QStringLiteral("ZORB COMERCIO LTDA"));
    if (HasFatalFailure()) return;
    ASSERT_EQ(CNPJEmpresa, CnpjLoja);

    // Cheese sold by the kilo, with 10 kg in the normal place.
    ASSERT_EQ(Um("select IPI from TA_TIPI where NCM=\"04061010\""), "0");
    Executa(QStringLiteral(
        "insert into MATERIAIS(MAT_PK,MAT_ID,MAT_DESCRICAO,MAT_NCM,MAT_UNID,MAT_ORIGEM,MAT_CST_INT,"
        "MAT_CST_FORA,MAT_CST_EX,MAT_BC_INT,MAT_BC_FORA,MAT_BC_EX,MAT_MVA_INT,MAT_MVA_FORA,MAT_PRVEN,"
        "MAT_ATIVO)values(1,\"QJ01\",\"QUEIJO MUSSARELA\",\"0406.10.10\",\"KG\",\"0\",\"00\",\"00\","
        "\"41\",1,1,1,0,0,40,\"S\")"));
    TdmoB::Movimenta_Estoque(TdmoB::EstoqueNormal, QStringLiteral("QJ01"), Moeda(10), Moeda(25), true,
                             TdmoB::FluxoTransferenciaInterna, 0, -1, -1, QString());
    ASSERT_EQ(TdmoB::SaldoEstoque(1, 1), Moeda(10));

    // The shop's certificate, its password in mixed case, not yet chosen in this installation.
    CriaCertificadoTeste(QStringLiteral("loja"), CnpjLoja, QDateTime::currentDateTime().addDays(-1),
                         QDateTime::currentDateTime().addDays(365), SenhaLoja);

    // "Venda NFC-e" opens the item editor on the new quote: 1,5 kg typed, paid in cash.
    TfrmNotaS tela;
    tela.FormActivate();
    ASSERT_TRUE(tela.chbOFF->isVisibleTo(&tela));
    int nota = 0;
    QString quantidadeNaTela;
    const InterceptadorFormularios interceptadorAntes =
        InstalaInterceptadorFormularios([&](QDialog& d, const QString& nome) {
            if (auto* pag = qobject_cast<TfrmNotasPag*>(&d)) {
                pag->FormActivate();
                pag->cboFP->setCurrentIndex(pag->cboFP->findText(QStringLiteral("01"), Qt::MatchStartsWith));
                pag->GravaPagamento(); // the pending total, as proposed
                return int(QDialog::Accepted);
            }
            auto* e = qobject_cast<TfrmNotaS_Itens*>(&d);
            if (!e) {
                ADD_FAILURE() << "unexpected form " << nome.toStdString();
                return 0;
            }
            nota = e->Get_NotId();
            e->FormActivate(); // as its showing does
            e->edtM->setText(QStringLiteral("QJ01"));
            e->ProcuraProduto();
            e->edtQ->setText(QStringLiteral("1,5"));
            e->QuantidadeEnter();
            quantidadeNaTela = e->edtQ->text();
            e->edtP->setText(QStringLiteral("40"));
            e->InsereItem();
            e->cmdFIClick();
            EXPECT_TRUE(e->FechaNota());
            return int(QDialog::Accepted);
        });
    QAction* venda = tela.PopupMenu1->findChild<QAction*>(QStringLiteral("VendaNFCe"));
    ASSERT_NE(venda, nullptr);
    venda->trigger();
    InstalaInterceptadorFormularios(interceptadorAntes);
    ASSERT_NE(nota, 0) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(quantidadeNaTela, "1,5");
    const QString id = QString::number(nota);
    EXPECT_EQ(Um("select NOT_MODELO from NOTAS where NOT_ID=" + id), "65");
    EXPECT_EQ(Valor(Um("select ITN_QUANT from ITEMNS where NOT_ID=" + id)), Valor("1,5"));
    EXPECT_EQ(Valor(Um("select sum(NPG_VPAG) from NOTAS_PAG where NOT_ID=" + id)), Moeda(60));

    // The product has no IBPT line yet: the sale fetches the table from the installation's web server.
    ServidorHttpLocal ibpt([](const PedidoHttp& p) {
        RespostaTeste r;
        if (p.caminho == "/ibpt/versaoIBPT.txt") {
            r.corpo = "INICIO\r\n24.2.A\r\nFIM\r\n";
        } else if (p.caminho == "/ibpt/TabelaIBPTaxBA24.2.A.txt") {
            const QString validade = QDate::currentDate().addDays(-10).toString("dd/MM/yyyy") + u';' +
                                     QDate::currentDate().addDays(60).toString("dd/MM/yyyy");
            QStringList linhas{
                "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;"
                "vigenciainicio;vigenciafim;chave;versao;fonte"};
            linhas << "04061010;;0;Queijo;4,20;6,10;18,00;0,00;" + validade + ";A1B2C3;24.2.A;IBPT";
            // a table shorter than a state's is refused as cut off
            for (int i = 0; i < 11500; ++i)
                linhas << QString("%1;;0;Produto;13,45;15,45;17,00;0,00;").arg(10000000 + i) + validade +
                              ";A1B2C3;24.2.A;IBPT";
            r.corpo = linhas.join("\r\n").toUtf8();
        } else {
            r.status = 404;
        }
        return r;
    });
    ConfiguraInstalacao(QStringLiteral("Fabricante/Servidor"), ibpt.Endereco());

    // Confirmed off-line: the certificate is chosen and its password typed as it is, case kept.
    tela.chbOFF->setChecked(true);
    RespostaDialogo escolha;
    escolha.confirmado = true;
    escolha.opcao = 1;
    Roteiro().Responde(TipoDialogo::EscolheOpcao, escolha, QStringLiteral("Certificado Digital"));
    Roteiro().RespondeTexto(TipoDialogo::PedeSenha, SenhaLoja, QStringLiteral("Senha do certificado loja"));
    Roteiro().RespondeSN(true, QStringLiteral("não foi encontrado na tabela IBPT"));
    Roteiro().EsperaMensagem(QStringLiteral("Ambiente de homologação"));
    Roteiro().EsperaMensagem(QStringLiteral("Nenhuma impressora instalada"));
    tela.ConfirmaNota(nota, false);
    const QStringList mensagens = Roteiro().Mensagens();
    EXPECT_FALSE(Roteiro().Pendentes()) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(mensagens.join(u'|').contains("Senha do certificado digital inválida."));
    EXPECT_EQ(SenhaCertificado(QStringLiteral("loja")), SenhaLoja);

    EXPECT_EQ(Um("select NOT_SITUACAO||\"|\"||NOT_CONTINGENCIA||\"|\"||NOT_STATUS_XML from NOTAS "
                 "where NOT_ID=" +
                 id),
              "N|S|2");
    EXPECT_GT(Um("select NOT_NUM from NOTAS where NOT_ID=" + id).toLongLong(), 0);
    EXPECT_EQ(TdmoB::SaldoEstoque(1, 1), Valor("8,5"));

    // The signed XML kept for the later sending passes the shipped schema.
    const QString xml = Um("select NOT_XML from NOTAS where NOT_ID=" + id);
    EXPECT_TRUE(xml.contains("<mod>65</mod>"));
    EXPECT_TRUE(xml.contains("<qCom>1.5000</qCom>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<uCom>KG</uCom>"));
    EXPECT_TRUE(xml.contains("<SignatureValue>"));
    ConfiguraInstalacao(QStringLiteral("NFe/PastaSchemas"), CaminhoSchemasOficiais());
    TUtilNFe nfe;
    QString erros;
    EXPECT_TRUE(nfe.ValidaXML(xml, PacoteSchemasNFe + QStringLiteral("nfe_v4.00.xsd"), erros))
        << erros.toStdString();

    // Issued now, in Bahia's offset, though this machine's clock runs in UTC; stored as it was sent.
    const QString dhEmi = TextoEntre(xml, QStringLiteral("<dhEmi>"), QStringLiteral("</dhEmi>"));
    const QDateTime emitida = QDateTime::fromString(dhEmi, Qt::ISODate);
    EXPECT_TRUE(dhEmi.endsWith(QStringLiteral("-03:00"))) << dhEmi.toStdString();
    EXPECT_LE(std::abs(emitida.secsTo(QDateTime::currentDateTimeUtc())), 600) << dhEmi.toStdString();
    EXPECT_EQ(Um("select NOT_DH from NOTAS where NOT_ID=" + id),
              emitida.toOffsetFromUtc(-3 * 3600).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));

    // The receipt is kept as a PDF named by the key in the data root's scratch folder; the message says how
    // to print it, without the path.
    EXPECT_TRUE(mensagens.join(u'|').contains(QStringLiteral("use \"Gerar Danfe\"")))
        << mensagens.join(" | ").toStdString();
    const QString chave = TextoEntre(xml, QStringLiteral("Id=\"NFe"), QStringLiteral("\""));
    QString recibo;
    const QDir temporaria(plataforma::PastaTemp());
    for (const QString& nome : temporaria.entryList({QStringLiteral("*.pdf")}, QDir::Files))
        if (QString(nome).remove(u' ').contains(chave)) recibo = temporaria.filePath(nome);
    ASSERT_FALSE(recibo.isEmpty()) << chave.toStdString();
    QFile pdf(recibo);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << recibo.toStdString();
    EXPECT_EQ(pdf.read(4), "%PDF");
}

// A new installation's first month closed by its accountant: the database made by zorb-criabase as ./run
// makes it, with the accountant and the industrial flag given in the installation file the README
// documents, then an industrial sale, the month's apportionment from its screen and both EFD files from
// the fiscal-files form, read back.
#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/consulta.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "shell/empresa_regras.h"
#include "shell/mdmo.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/frmapuracao.h"
#include "taxbooks/updown.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/instalacao/empresa_nova_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/caminhos_teste.h"
#include "tests/support/criabase_teste.h"
#include "tests/support/desoneracao_roteiro.h"
#include "tests/support/dialogos_roteiro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString Um(const QString& consulta) {
    return Bdfb->SelectUmValor(consulta).trimmed();
}

void Executa(const QString& comando) {
    QStringList comandos{comando};
    ASSERT_TRUE(Bdfb->ExecSQLList(comandos)) << comando.toStdString();
}

QStringList LeLinhas(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList linhas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    while (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

QStringList DoRegistro(const QStringList& linhas, const QString& registro) {
    return linhas.filter(QRegularExpression(QStringLiteral("^\\|") + registro + QStringLiteral("\\|")));
}

void Responde(TipoDialogo tipo, double valor, const QString& contem) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = valor;
    Roteiro().Responde(tipo, r, contem);
}

class PrimeiroMes : public SessaoNFe {
protected:
    void SetUp() override {
        SessaoNFe::SetUp();
        // The installation file as the README shows it, beside a copy of the program's folder layout:
        // the shipped reference tables are where the program finds them.
        QSettings ini(pastaExe_.filePath(QStringLiteral("ZORB_INSTALACAO.INI")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Fabricante/Servidor"),
                     QFileInfo(CaminhoPrograma(QStringLiteral("zorb-criabase")))
                         .dir()
                         .filePath(QStringLiteral("servidor")));
        ini.setValue(QStringLiteral("Empresa/Industrial"), QStringLiteral("S"));
        ini.setValue(QStringLiteral("Contabilista/Nome"), QStringLiteral("MARIA CONTADORA"));
        ini.setValue(QStringLiteral("Contabilista/CPF"), QStringLiteral("111.444.777-35"));
        ini.setValue(QStringLiteral("Contabilista/CRC"), QStringLiteral("BA012345O8"));
        ini.setValue(QStringLiteral("Contabilista/CEP"), QStringLiteral("40060-001"));
        ini.setValue(QStringLiteral("Contabilista/Endereco"), QStringLiteral("RUA DA CONTABILIDADE"));
        ini.setValue(QStringLiteral("Contabilista/Numero"), QStringLiteral("10"));
        ini.setValue(QStringLiteral("Contabilista/Bairro"), QStringLiteral("CENTRO"));
        ini.setValue(QStringLiteral("Contabilista/Fone"), QStringLiteral("(71) 3333-4444"));
        ini.setValue(QStringLiteral("Contabilista/Email"), QStringLiteral("contadora@exemplo.com.br"));
        ini.setValue(QStringLiteral("Contabilista/CodigoMunicipio"), QStringLiteral("2927408"));
        ini.sync();
        criacao_ = RodaCriaBase(CaminhoPrograma(QStringLiteral("zorb-criabase")),
                                {caminho(), QStringLiteral("BA")}, pastaExe_.path());
        ASSERT_EQ(criacao_.codigo, 0) << criacao_.erros.toStdString();
        QString erro;
        conexao_ = AbreConexaoFirebird(caminho(), UsuarioBancoTeste, SenhaBancoTeste, erro);
        ASSERT_TRUE(conexao_.isOpen()) << erro.toStdString();
        gateway_ = std::make_unique<TBdfb>(conexao_, false);
        anterior_ = Bdfb;
        Bdfb = gateway_.get();
        TNQuery q(QStringLiteral("select pro_uf,FINANCEIRO from config"));
        UFEmpresa = q.FieldByName(QStringLiteral("pro_uf")).AsString();
        const QString financeiro = q.FieldByName(QStringLiteral("FINANCEIRO")).AsString().trimmed();
        UsaFinanceiro = financeiro.isEmpty() ? u'N' : financeiro[0];
        IdUsuario = 1;
        DataVersao = DataVersaoPrograma();
        Direitos.fill(u'S');
        DataHoraServidor = AgoraEmpresa();
        escolhaAntes_ = EscolheArquivoSpedFiscal();
        EscolheArquivoSpedFiscal() = [this](const QString& proposto) {
            return arquivos_.filePath(QFileInfo(proposto).fileName());
        };
    }
    void TearDown() override {
        EscolheArquivoSpedFiscal() = escolhaAntes_;
        Direitos.fill(QChar());
        Bdfb = anterior_;
        gateway_.reset();
        FechaConexaoFirebird(conexao_);
        SessaoNFe::TearDown();
    }
    QString caminho() const { return pasta_.filePath(QStringLiteral("ZORB.FDB")); }

    QTemporaryDir pasta_, pastaExe_, arquivos_;
    ExecucaoCriaBase criacao_;
    QSqlDatabase conexao_;
    std::unique_ptr<TBdfb> gateway_;
    TBdfb* anterior_ = nullptr;
    std::function<QString(const QString&)> escolhaAntes_;
};

} // namespace

TEST_F(PrimeiroMes, ContabilistaEIndustriaDoArquivoDeInstalacaoNosDoisArquivosEfd) {
    EXPECT_TRUE(criacao_.saida.contains(QStringLiteral("Do arquivo de instalação: Contabilista Nome: MARIA "
                                                       "CONTADORA")))
        << criacao_.saida.toStdString();
    EXPECT_EQ(Um("select PRO_INDUSTRIAL from CONFIG"), "S");

    // The company's data, as its screen saves them.
    GravaEmpresaNova(CnpjTeste, QStringLiteral("INDUSTRIA NOVA LTDA"));
    if (HasFatalFailure()) return;

    // Last month's industrial sale: 2 notebooks at 1.000, ICMS 18 %, IPI 15 %, authorised.
    const QDate mes = QDate::currentDate().addMonths(-1);
    const QDate dia(mes.year(), mes.month(), 10);
    Executa(
        QStringLiteral("insert into CLIENTE(P_ID,P_NOME,P_CLI_FOR,P_ATIVO,P_PFPJ,P_CPF_CNPJ,P_IE,P_UF,"
                       "P_CIDADE,P_COD_CIDADE,P_COD_PAIS,P_PAIS,P_ENDERECO,P_NRO,P_BAIRRO,P_CEP)values(1,"
                       "\"CLIENTE FEIRENSE LTDA\",\"C\",\"S\",\"J\",\"11222333000181\",\"94302770\",\"BA\","
                       "\"FEIRA DE SANTANA\",2910800,1058,\"BRASIL\",\"RUA DIREITA\",\"10\",\"CENTRO\","
                       "\"44001000\")"));
    Executa(QStringLiteral(
        "insert into MATERIAIS(MAT_PK,MAT_ID,MAT_DESCRICAO,MAT_NCM,MAT_UNID,MAT_ORIGEM,MAT_CST_INT,"
        "MAT_CST_FORA,MAT_CST_EX,MAT_BC_INT,MAT_BC_FORA,MAT_BC_EX,MAT_MVA_INT,MAT_MVA_FORA,MAT_ATIVO,MAT_IPI)"
        "values(1,\"NB01\",\"NOTEBOOK\",\"8471.30.12\",\"UN\",\"0\",\"000\",\"000\",\"041\",1,1,1,0,0,\"S\","
        "15)"));
    const QString chave = QStringLiteral("29") + dia.toString(QStringLiteral("yyMM")) + CnpjTeste +
                          QStringLiteral("550010000000011000000010");
    Executa(QStringLiteral("insert into NOTAS(NOT_ID,NOT_DH,NOT_DH_EMI,P_ID,EST_ID,NOT_SITUACAO,NOT_MODELO,"
                           "NOT_SERIE,NOT_NUM,NOT_UF,NOT_ES,NOT_TIPO,NOT_CT,FIS_CFOP,NOT_LAN_EMI,NOT_VP,"
                           "NOT_VTOTAL,NOT_BC_ICMS,NOT_V_ICMS,NOT_BC_IPI,NOT_VIPI,NOT_STATUS_XML,"
                           "NOT_CHAVE_NFE)values(1,") +
            DataSQL(dia) + u',' + DataSQL(dia) +
            QStringLiteral(",1,1,\"N\",\"55\",\"1\",1,\"BA\",\"S\",\"V\",203,5101,\"E\",2000,2300,2000,360,"
                           "2000,300,3,") +
            TextoSQL(chave) + u')');
    Executa(QStringLiteral(
        "insert into ITEMNS(ITN_ID,NOT_ID,MAT_ID,MAT_DESCRICAO,ITN_QUANT,ITN_PRVEN,ITN_IDX,"
        "ITN_PM,CST_ID,ITN_ICMS,ITN_BC_ICMS,ITN_VICMS,ITN_ICMS_ST,ITN_CFOP,CST_IPI,ITN_BC_IPI,MAT_IPI,"
        "ITN_VIPI,PIS_CST,PIS_BC,PIS_ALIQ,PIS_VALOR,COF_CST,COF_BC,COF_ALIQ,COF_VALOR)"
        "values(1,1,\"NB01\",\"NOTEBOOK\",2,1000,1,\"N\",\"000\",18,2000,360,0,5101,\"50\","
        "2000,15,300,\"01\",2000,1.65,33,\"01\",2000,7.6,152)"));

    // The month's apportionment from its screen: the first one asks the month and the balances.
    {
        TfrmApuracao f;
        f.FormActivate();
        Responde(TipoDialogo::PedeValor, mes.month(), QStringLiteral("Informe o mês:"));
        Responde(TipoDialogo::PedeValor, mes.year(), QStringLiteral("Informe o ano:"));
        Responde(TipoDialogo::PedeValor, 0, QStringLiteral("saldo credor anterior de ICMS"));
        Responde(TipoDialogo::PedeValor, 316.84, QStringLiteral("saldo credor anterior de IPI"));
        f.cmdGAClick();
        ASSERT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        Roteiro().Limpa();
    }

    // EFD ICMS/IPI: an industrial establishment declares its IPI class once (0002) and block E's IPI.
    RespostaDialogo classe;
    classe.confirmado = true;
    classe.opcao = 1;
    Roteiro().Responde(
        TipoDialogo::EscolheOpcao, classe,
        QStringLiteral("Escolha a classificação do estabelecimento industrial (registro 0002):"));
    Roteiro().EsperaMensagem(QStringLiteral("Opção escolhida: 00"));
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    {
        TfrmAF form;
        form.op = QStringLiteral("7");
        form.FormActivate();
        // the screen tells where block K is set
        EXPECT_TRUE(form.labK->text().contains(QStringLiteral("Industrial=S em [Empresa]")))
            << form.labK->text().toStdString();
        form.updA->setPosition(mes.year());
        form.updM->setPosition(mes.month());
        form.cmdOkClick();
    }
    const QStringList icms = [this] {
        const QStringList nomes = QDir(arquivos_.path()).entryList(QDir::Files);
        return nomes.isEmpty() ? QStringList() : LeLinhas(arquivos_.filePath(nomes.first()));
    }();
    ASSERT_FALSE(icms.isEmpty()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_TRUE(icms[0].endsWith(QStringLiteral("|0|"))) << icms[0].toStdString(); // IND_ATIV industrial
    EXPECT_EQ(DoRegistro(icms, QStringLiteral("0002")), QStringList{QStringLiteral("|0002|00|")});
    EXPECT_EQ(DoRegistro(icms, QStringLiteral("0100")).value(0).section(u'|', 2, 4),
              QStringLiteral("MARIA CONTADORA|11144477735|BA012345O8"));
    for (const char* registro : {"E500", "E510", "E520"})
        EXPECT_EQ(DoRegistro(icms, QLatin1String(registro)).size(), 1) << registro;
    // The law requires block K of an industrial establishment: it carries the month's stock and production.
    EXPECT_EQ(DoRegistro(icms, QStringLiteral("K001")), QStringList{QStringLiteral("|K001|0|")});
    EXPECT_EQ(DoRegistro(icms, QStringLiteral("K100")).size(), 1);
    EXPECT_EQ(DoRegistro(icms, QStringLiteral("E510")).value(0),
              QStringLiteral("|E510|5101|50|2300|2000|300|"));
    // IPI of the sale against the balance carried in.
    EXPECT_EQ(DoRegistro(icms, QStringLiteral("E520")).value(0).section(u'|', 2, 4),
              QStringLiteral("316,84|300|0"));
    Roteiro().Limpa();
    for (const QString& nome : QDir(arquivos_.path()).entryList(QDir::Files))
        QFile::remove(arquivos_.filePath(nome));

    // EFD-Contribuições: the industrial activity and the same accountant.
    RespondeDesoneracaoDoMes(false, mes);
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado."));
    {
        TfrmAF form;
        form.op = QStringLiteral("9");
        form.FormActivate();
        form.updA->setPosition(mes.year());
        form.updM->setPosition(mes.month());
        form.cmdOkClick();
    }
    const QStringList contribuicoes = LeLinhas(arquivos_.filePath(
        NomeArquivoSpedContribuicoes(CnpjTeste, QString::number(mes.year()), QString::number(mes.month()))));
    ASSERT_FALSE(contribuicoes.isEmpty()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(contribuicoes[0].section(u'|', 14, 14), QStringLiteral("0")) << contribuicoes[0].toStdString();
    EXPECT_EQ(DoRegistro(contribuicoes, QStringLiteral("0100")).value(0).section(u'|', 2, 4),
              QStringLiteral("MARIA CONTADORA|11144477735|BA012345O8"));
    EXPECT_EQ(DoRegistro(contribuicoes, QStringLiteral("C100")).size(), 1);
}

#include "tests/fiscaldocs/nfce_apoio.h"
#include "core/servicossistema.h"

#include "core/bdfb.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/nfce_enderecos.h"
#include "fiscaldocs/utilnfe.h"
#include "platform/configuracoes.h"
#include "tests/support/banco_teste.h"

#include <QFile>
#include <QRegularExpression>

void NFCeTeste::SetUp() {
    NotaXMLTeste::SetUp();
    for (const char* t : {"TEXTO", "ITEMNS_ETIQUETA"})
        ExecutaTeste(QStringLiteral("delete from ") + QLatin1String(t));
    ExecutaTeste("update CONFIG set PRO_FANTASIA='LOJA ZORB',PRO_NOME_ABREVIADO='EMPRESA TESTE LTDA',"
                 "NFCE_CABECARIO1='AV SETE DE SETEMBRO, 120 - CENTRO',"
                 "NFCE_CABECARIO2='SALVADOR - BA  (71) 3333-4444'");
    ConfiguraInstalacao(QStringLiteral("NFCeCSC/12345678_2_Token"), TokenTeste);
    Margem({});
    // a machine without printers, whatever this one has: the receipts become PDFs
    impressorasAnteriores_ = InstalaListaImpressoras([] { return QStringList{}; });
}

void NFCeTeste::TearDown() {
    InstalaListaImpressoras(impressorasAnteriores_);
    ConfiguraInstalacao(QStringLiteral("NFCeCSC/12345678_2_Token"), {});
    Margem({});
    NotaXMLTeste::TearDown();
}

void NFCeTeste::Margem(const QString& valor) {
    GravaRegistro(QStringLiteral("\\Software\\ZORB\\"), QStringLiteral("MargemNFCe"), valor);
}

void NFCeTeste::Venda(int not_id, qint64 numero, const QString& colunas, const QString& valores) {
    Nota(not_id,
         QStringLiteral("NOT_NFE_VERSAO,NOT_MODELO,NOT_SERIE,NOT_NUM,NOT_CT,FIS_CFOP,NAT_OP_ID,NOT_ES,NOT_VP,"
                        "NOT_DESCONTO,NOT_VTOTAL") +
             (colunas.isEmpty() ? QString() : u',' + colunas),
         QStringLiteral("'4','65',1,%1,201,5102,1,'S',1255.5,1,1254.5").arg(numero) +
             (valores.isEmpty() ? QString() : u',' + valores));
    Produto(QStringLiteral("P%1A").arg(not_id), "94036000");
    Produto(QStringLiteral("P%1B").arg(not_id), "8471.50.10");
    Item(not_id * 10 + 1, not_id, QStringLiteral("P%1A").arg(not_id), 2, 10.5, 5102, "041");
    Item(not_id * 10 + 2, not_id, QStringLiteral("P%1B").arg(not_id), 1, 1234.5, 5102, "041");
}

QString NFCeTeste::Assina(int not_id) {
    const QString xml = Monta(not_id);
    QString id, token, mensagem;
    RetornaCSC(CNPJEmpresa, AmbienteNFe(), id, token);
    const QString amb = QString::number(AmbienteNFe());
    TUtilNFe nfe;
    int codigo = 0;
    const QString assinado = nfe.AssinarNFCe(
        xml, QStringLiteral("empresa"), id, token, QStringLiteral("2"), UrlQRCodeNFCe(UFEmpresa, amb),
        UrlConsultaChaveNFCe(UFEmpresa, amb), QStringLiteral("1"), codigo, mensagem);
    EXPECT_EQ(codigo, CodigoNFe::AssinaturaOk) << mensagem.toStdString();
    Bdfb->SalvaTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML"),
                     QString::number(not_id), assinado);
    return assinado;
}

DadosNFCe NFCeTeste::Dados(int not_id, bool geraArquivo) {
    DadosNFCe d;
    EXPECT_TRUE(MontaDadosNFCe(not_id, geraArquivo, d));
    return d;
}

::testing::AssertionResult NFCeTeste::NaOrdem(const QStringList& linhas, const QStringList& esperadas) {
    qsizetype onde = 0;
    for (const QString& e : esperadas) {
        const qsizetype achou = linhas.indexOf(e, onde);
        if (achou < 0)
            return ::testing::AssertionFailure()
                   << "faltou \"" << e.toStdString() << "\" depois da linha " << onde << " em:\n"
                   << linhas.join(u'\n').toStdString();
        onde = achou + 1;
    }
    return ::testing::AssertionSuccess();
}

int NFCeTeste::PaginasDoPdf(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = f.readAll();
    if (!pdf.startsWith("%PDF-")) return -2;
    static const QRegularExpression pagina(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return static_cast<int>(QString::fromLatin1(pdf).count(pagina));
}

// The NFS-e import of the five municipal layouts, on small files each test writes.
#include "core/bdfb.h"
#include "core/varglobal.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/nfse_importacao.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/fifo_na_pasta.h"
#include "tests/support/regime_contribuicoes_teste.h"

#include <gtest/gtest.h>

namespace {

const QString Empresa = QStringLiteral("12345678000195");
const QString Lembrete =
    QStringLiteral("Informe as notas CANCELADAS.\nInforme as notas CANCELADAS.\nInforme as notas "
                   "CANCELADAS.\nInforme as notas CANCELADAS.\nInforme as notas CANCELADAS.");

class ImportacaoNfse : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        PreparaEmpresaEfd();
        Roteiro().Limpa();
        ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with 'T47'"));
    }
    void TearDown() override {
        ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with 'T47'"));
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    QString Escreve(const QString& nome, const QByteArray& conteudo) {
        const QString arquivo = pasta_.filePath(nome);
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return arquivo;
    }
    static int Documentos() {
        return ValorTeste(
                   QStringLiteral("select count(*) from sped_a100 where spe_doc_num starting with 'T47'"))
            .toInt();
    }
    // situation, value, ISS, PIS, COFINS, date and key of a document; its items as "code:value:pis:cofins".
    static QString Documento(const QString& numero) {
        return ValorTeste(QStringLiteral("select spe_ind_oper||'|'||spe_cod_sit||'|'||cast(spe_vl_doc as "
                                         "numeric(15,2))||'|'||cast(spe_vl_iss as numeric(15,2))||'|'||"
                                         "cast(spe_vl_pis as numeric(15,2))||'|'||cast(spe_vl_cofins as "
                                         "numeric(15,2))||'|'||cast(spe_dt_doc as varchar(24))||'|'||"
                                         "coalesce(spe_chv_nfse,'') from sped_a100 where spe_doc_num='") +
                          numero + u'\'')
            .toString();
    }
    static QStringList Itens(const QString& numero) {
        QStringList itens;
        const int n = ValorTeste(QStringLiteral(
                                     "select count(*) from sped_a170 b join sped_a100 a on a.spe_id=b.spe_id "
                                     "where a.spe_doc_num='") +
                                 numero + u'\'')
                          .toInt();
        for (int i = 1; i <= n; ++i)
            itens << ValorTeste(
                         QStringLiteral("select b.spe_cod_item||':'||cast(b.spe_vl_item as "
                                        "numeric(15,2))||':'||cast(b.spe_vl_pis as numeric(15,2))||':'||"
                                        "cast(b.spe_vl_cofins as numeric(15,2)) from sped_a170 b join "
                                        "sped_a100 a on a.spe_id=b.spe_id "
                                        "where a.spe_doc_num='") +
                         numero + QStringLiteral("' and b.spe_num_item=") + QString::number(i))
                         .toString();
        return itens;
    }
    QTemporaryDir pasta_;
};

QByteArray InfNfse(const QString& prestador, const QList<QByteArray>& grupos) {
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ConsultarNfseResposta>\n";
    for (const QByteArray& g : grupos)
        x += "<CompNfse><Nfse>\n<InfNfse Id=\"n\">\n" + g +
             "<PrestadorServico><IdentificacaoPrestador><Cnpj>" + prestador.toLatin1() +
             "</Cnpj></IdentificacaoPrestador></PrestadorServico>\n</InfNfse>\n</Nfse></CompNfse>\n";
    return x + "</ConsultarNfseResposta>\n";
}

QByteArray GrupoInf(const char* numero, const char* data, const char* valor, const char* iss,
                    bool issRetido = false) {
    return QByteArray("<Numero>") + numero + "</Numero>\n<CodigoVerificacao>V" + numero +
           "</CodigoVerificacao>\n<DataEmissao>" + data +
           "</DataEmissao>\n<Servico><Valores><ValorServicos>" + valor + "</ValorServicos>\n" +
           (issRetido ? QByteArray("<ValorIssRetido>") + iss + "</ValorIssRetido>"
                      : QByteArray("<ValorIss>") + iss + "</ValorIss>") +
           "\n</Valores><ItemListaServico>1.07</ItemListaServico>\n<Discriminacao>Suporte t\xc3\xa9"
           "cnico</Discriminacao></Servico>\n";
}

// A CSV line of the first layout (53 fields) or the second (36).
QByteArray LinhaCsv(bool primeiro, const QMap<int, QString>& campos) {
    QStringList c(primeiro ? 53 : 36);
    for (auto it = campos.cbegin(); it != campos.cend(); ++it)
        c[it.key()] = it.value();
    return c.join(u';').toLatin1() + "\r\n";
}

TEST_F(ImportacaoNfse, InfNfseComIssRetidoEReimportacaoSemDuplicar) {
    const QString arquivo =
        Escreve(QStringLiteral("notas.xml"),
                InfNfse(Empresa, {GrupoInf("T4701", "2026-05-03T14:30:15", "1000.00", "50.00"),
                                  GrupoInf("T4702", "2026-05-04T09:00:00", "200.50", "10.02", true)}));
    for (int vez = 0; vez < 2; ++vez) {
        Roteiro().EsperaMensagem(QStringLiteral("Arquivo Importado."));
        Roteiro().EsperaMensagem(Lembrete);
        EXPECT_EQ(ImportaNfse(LeiauteNfse::InfNfse, arquivo), vez == 0 ? 2 : 0);
        EXPECT_EQ(Documentos(), 2);
    }
    EXPECT_EQ(Documento(QStringLiteral("T4701")),
              QStringLiteral("1|00|1000.00|50.00|16.50|76.00|2026-05-03 14:30:15.0000|VT4701"));
    EXPECT_EQ(Documento(QStringLiteral("T4702")).section(u'|', 3, 3), QStringLiteral("10.02"));
    EXPECT_EQ(Itens(QStringLiteral("T4701")), QStringList({QStringLiteral("1.07:1000.00:16.50:76.00")}));
    // An NFS-e has no series (A100 field 06 is the document's own): none is stated, where '1' was.
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select count(*) from sped_a100 where spe_doc_num starting with 'T47' "
                                  "and coalesce(spe_ser,'')<>''"))
            .toInt(),
        0);
}

// The company taxed under the cumulative regime gets its own rates on this layout too (it got 1,65 and 7,6
// here, whatever its regime: a plainly wrong tax).
TEST_F(ImportacaoNfse, PastaParaNoArquivoDeOutroPrestador) {
    const RegimeContribuicoesTeste cumulativa(true);
    const QString primeiro = Escreve(
        QStringLiteral("a.xml"), InfNfse(Empresa, {GrupoInf("T4711", "2026-05-03T10:00:00", "1000", "0")}));
    Escreve(QStringLiteral("b.xml"),
            InfNfse(QStringLiteral("11222333000181"), {GrupoInf("T4712", "2026-05-03T10:00:00", "10", "0")}));
    Escreve(QStringLiteral("c.xml"), InfNfse(Empresa, {GrupoInf("T4713", "2026-05-03T10:00:00", "10", "0")}));
    Roteiro().EsperaMensagem(
        QStringLiteral("CNPJ do prestador (11.222.333/0001-81) diferente do \nCNPJ da empresa "
                       "(12.345.678/0001-95).\n\nArquivo não importado."));
    EXPECT_EQ(ImportaNfse(LeiauteNfse::InfNfsePasta, primeiro), -1);
    EXPECT_EQ(Documentos(), 1);
    EXPECT_EQ(Documento(QStringLiteral("T4711")).section(u'|', 4, 5), QStringLiteral("6.50|30.00"));
}

// A named pipe in the folder is named as skipped, never waited on; the folder's documents come in.
TEST_F(ImportacaoNfse, PastaComPipeIgnoraOPipeSemTravar) {
    const QString primeiro = Escreve(
        QStringLiteral("a.xml"), InfNfse(Empresa, {GrupoInf("T4731", "2026-05-03T10:00:00", "1000", "0")}));
    Escreve(QStringLiteral("c.xml"), InfNfse(Empresa, {GrupoInf("T4732", "2026-05-03T10:00:00", "10", "0")}));
    FifoNaPasta fifo(pasta_.filePath(QStringLiteral("b.xml")));
    ASSERT_TRUE(fifo.Criado());
    Roteiro().EsperaMensagem(QStringLiteral("Ignorado, não é um arquivo comum: ") +
                             QFileInfo(pasta_.filePath(QStringLiteral("b.xml"))).absoluteFilePath());
    Roteiro().EsperaMensagem(QStringLiteral("Arquivos Importados."));
    Roteiro().EsperaMensagem(Lembrete);
    EXPECT_EQ(ImportaNfse(LeiauteNfse::InfNfsePasta, primeiro), 2);
    EXPECT_EQ(Documentos(), 2);
    EXPECT_FALSE(fifo.Liberou()) << "a importação esperou pelo pipe";
    // 10,00 at 1,65 % is 0,165: the document and its item both round it up to 0,17 (the document's figure
    // once came truncated to 0,16 by the database's division).
    EXPECT_EQ(Documento(QStringLiteral("T4732")).section(u'|', 4, 5), QStringLiteral("0.17|0.76"));
    EXPECT_EQ(Itens(QStringLiteral("T4732")), QStringList({QStringLiteral("1.07:10.00:0.17:0.76")}));
}

TEST_F(ImportacaoNfse, NfseComDoisServicosEAliquotasDaCumulativa) {
    const RegimeContribuicoesTeste cumulativa(true);
    const QByteArray xml =
        "<ListaNfse><IdentificacaoPrestador><CpfCnpj><Cnpj>12345678000195</Cnpj></CpfCnpj></"
        "IdentificacaoPrestador>\n"
        "<Nfse>\n<Numero>T4721</Numero><Id>K4721</Id><DataEmissao>2026-05-10T08:15:00</DataEmissao>\n"
        "<ValorServicos>1000.00</ValorServicos><ValorIss>20.00</ValorIss>\n"
        "<Servicos><CodigoServicoMunicipal>0107</CodigoServicoMunicipal><Descricao>INSTALA&#195;&#135;AO</"
        "Descricao>"
        "<Quantidade>2</Quantidade><ValorServico>100.00</ValorServico></Servicos>\n"
        "<Servicos><CodigoServicoMunicipal></CodigoServicoMunicipal><Quantidade>9</Quantidade></Servicos>\n"
        "<Servicos><CodigoServicoMunicipal>0108</CodigoServicoMunicipal><Descricao>VISITA</Descricao>"
        "<Quantidade>1</Quantidade><ValorServico>50.00</ValorServico></Servicos>\n"
        "</Nfse>\n</ListaNfse>\n";
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo Importado."));
    Roteiro().EsperaMensagem(Lembrete);
    EXPECT_EQ(ImportaNfse(LeiauteNfse::XmlNfse, Escreve(QStringLiteral("ilheus.xml"), xml)), 1);
    EXPECT_EQ(Documento(QStringLiteral("T4721")),
              QStringLiteral("1|00|1000.00|20.00|6.50|30.00|2026-05-10 08:15:00.0000|K4721"));
    EXPECT_EQ(Itens(QStringLiteral("T4721")),
              QStringList({QStringLiteral("0107:200.00:1.30:6.00"), QStringLiteral("0108:50.00:0.33:1.50")}));
    EXPECT_EQ(ValorTeste(QStringLiteral("select b.spe_descr_compl from sped_a170 b join sped_a100 a on "
                                        "a.spe_id=b.spe_id where a.spe_doc_num='T4721' and b.spe_num_item=1"))
                  .toString(),
              QStringLiteral("INSTALACAO"));
}

TEST_F(ImportacaoNfse, CsvDosDoisLeiautesSituacaoEDuplicados) {
    QByteArray a = LinhaCsv(true, {{1, "Numero"}, {10, "CNPJ Prestador"}});
    a += LinhaCsv(true, {{1, "T4731"},
                         {2, "05/05/2026 10:20"},
                         {3, "K1"},
                         {10, "12.345.678/0001-95"},
                         {22, "N"},
                         {26, "1.500,00"},
                         {28, "0107"},
                         {30, "30,00"},
                         {52, "Consultoria"}});
    a += LinhaCsv(true, {{1, "T4732"},
                         {2, "06/05/2026 11:00:05"},
                         {3, "K2"},
                         {10, "12345678000195"},
                         {22, "S"},
                         {26, "100,00"},
                         {28, "0107"},
                         {30, "2,00"},
                         {52, "Visita"}});
    a += LinhaCsv(true, {{1, "T4733"}, {10, "99888777000166"}, {26, "1,00"}});
    a += "\r\n";
    const QString arquivoA = Escreve(QStringLiteral("salvador.csv"), a);
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo Importado."));
    EXPECT_EQ(ImportaNfse(LeiauteNfse::CsvA, arquivoA), 2);
    EXPECT_EQ(Documento(QStringLiteral("T4731")),
              QStringLiteral("1|00|1500.00|30.00|24.75|114.00|2026-05-05 10:20:00.0000|K1"));
    EXPECT_EQ(Documento(QStringLiteral("T4732")).section(u'|', 1, 1), QStringLiteral("02"));
    // The file is read from its end: the later line is the older key.
    EXPECT_LT(ValorTeste(QStringLiteral("select spe_id from sped_a100 where spe_doc_num='T4732'")).toInt(),
              ValorTeste(QStringLiteral("select spe_id from sped_a100 where spe_doc_num='T4731'")).toInt());

    QByteArray b = LinhaCsv(false, {{0, "12345678000195"},
                                    {18, "T4741"},
                                    {19, "07/05/2026"},
                                    {25, "300,00"},
                                    {28, "6,00"},
                                    {31, "Normal"},
                                    {35, "Reparo"}});
    b += LinhaCsv(false, {{0, "12345678000195"},
                          {18, "T4742"},
                          {19, "07/05/2026"},
                          {25, "50,00"},
                          {28, "0"},
                          {31, "Cancelada"},
                          {35, "Reparo"}});
    const QString arquivoB = Escreve(QStringLiteral("lauro.csv"), b);
    for (int vez = 0; vez < 2; ++vez) {
        Roteiro().EsperaMensagem(QStringLiteral("Arquivo Importado."));
        EXPECT_EQ(ImportaNfse(LeiauteNfse::CsvB, arquivoB), vez == 0 ? 2 : 0);
    }
    EXPECT_EQ(Documento(QStringLiteral("T4741")),
              QStringLiteral("1|00|300.00|6.00|4.95|22.80|2026-05-07 00:00:00.0000|"));
    EXPECT_EQ(Documento(QStringLiteral("T4742")).section(u'|', 1, 1), QStringLiteral("02"));
    EXPECT_EQ(Itens(QStringLiteral("T4741")), QStringList({QStringLiteral("0107:300.00:4.95:22.80")}));
}

// An own invoice was skipped as already registered when a service taken from a provider had its number
// and day: the run said "Arquivo Importado." and the invoice's PIS/COFINS was missing from the file.
TEST_F(ImportacaoNfse, PropriaAoLadoDeServicoTomadoDeMesmoNumeroEDia) {
    ExecutaTeste(QStringLiteral(
        "insert into sped_a100(spe_id,spe_ind_oper,spe_ind_emit,spe_cod_part,spe_cod_sit,spe_ser,spe_sub,"
        "spe_doc_num,spe_chv_nfse,spe_dt_doc,spe_dt_exe_serv,spe_vl_doc,spe_ind_pgto,spe_vl_desc,"
        "spe_vl_bc_pis,spe_vl_pis,spe_vl_bc_cofins,spe_vl_cofins,spe_vl_pis_ret,spe_vl_cofins_ret,"
        "spe_vl_iss) values(947001,'0','1',1,'00','1','','T4751','','2026-05-08','2026-05-08',80,'1',0,80,"
        "1.32,80,6.08,0,0,0)"));
    const QString arquivo =
        Escreve(QStringLiteral("lauro_tomado.csv"), LinhaCsv(false, {{0, "12345678000195"},
                                                                     {18, "T4751"},
                                                                     {19, "08/05/2026"},
                                                                     {25, "300,00"},
                                                                     {28, "6,00"},
                                                                     {31, "Normal"},
                                                                     {35, "Reparo"}}));
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo Importado."));
    EXPECT_EQ(ImportaNfse(LeiauteNfse::CsvB, arquivo), 1);
    EXPECT_EQ(ValorTeste(QStringLiteral("select cast(spe_vl_doc as numeric(15,2))||'|'||cast(spe_vl_pis as "
                                        "numeric(15,2))||'|'||cast(spe_vl_cofins as numeric(15,2)) from "
                                        "sped_a100 where spe_doc_num='T4751' and spe_ind_oper='1'")),
              QStringLiteral("300.00|4.95|22.80"));
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from sped_a100 where spe_doc_num='T4751'")),
              QStringLiteral("2"));
}

// A file with one line the layout can't take names that line and imports nothing, not even its good lines.
TEST_F(ImportacaoNfse, ArquivoMalFormadoDizALinhaENaoImportaNada) {
    struct Caso {
        LeiauteNfse leiaute;
        const char* nome;
        QByteArray conteudo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {LeiauteNfse::CsvA, "a.csv",
         LinhaCsv(true, {{1, "T4751"}, {2, "05/05/2026 10:20:00"}, {10, "12345678000195"}, {26, "10,00"}}) +
             LinhaCsv(true,
                      {{1, "T4752"}, {2, "05/05/2026 10:20:00"}, {10, "12345678000195"}, {26, "dez reais"}}),
         "Arquivo a.csv, linha 2: valor inválido."},
        {LeiauteNfse::CsvB, "b.csv",
         LinhaCsv(false, {{0, "12345678000195"}, {18, "T4753"}, {19, "31/02/2026"}, {25, "1,00"}}) +
             LinhaCsv(false, {{0, "12345678000195"}, {18, "T4754"}, {19, "01/02/2026"}, {25, "1,00"}}),
         "Arquivo b.csv, linha 1: data de emissão inválida."},
        {LeiauteNfse::CsvA, "curta.csv",
         LinhaCsv(true, {{1, "T4755"}, {2, "05/05/2026 10:20:00"}, {10, "12345678000195"}, {26, "10,00"}}) +
             "T4756;x;y;z;w;v;u;t;s;r;12345678000195;q\r\n",
         "Arquivo curta.csv, linha 2: a linha tem 12 campos, são precisos 53."},
        {LeiauteNfse::InfNfse, "inf.xml",
         InfNfse(Empresa, {GrupoInf("T4757", "2026-05-03T14:30:15", "10.00", "0"),
                           GrupoInf("T4758", "2026-05-03T14:30:15", "10,00", "0")}),
         "Arquivo inf.xml, linha 20: valor dos serviços inválido."},
        {LeiauteNfse::XmlNfse, "nfse.xml",
         "<ListaNfse><IdentificacaoPrestador><CpfCnpj>12345678000195</CpfCnpj></"
         "IdentificacaoPrestador>\n<Nfse><Numero>T4759"
         "</Numero>\n<DataEmissao>2026-13-01T00:00:00</DataEmissao></Nfse></ListaNfse>\n",
         "Arquivo nfse.xml, linha 3: data de emissão inválida."},
        {LeiauteNfse::InfNfse, "quebrado.xml",
         InfNfse(Empresa, {GrupoInf("T4760", "2026-05-03T14:30:15", "10.00", "0")}).replace("</Nfse>", ""),
         "Arquivo quebrado.xml, linha 14: XML mal formado."},
    };
    for (const Caso& c : casos) {
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem) +
                                 QStringLiteral("\n\nNenhuma nota foi importada."));
        EXPECT_EQ(ImportaNfse(c.leiaute, Escreve(QLatin1String(c.nome), c.conteudo)), -1) << c.nome;
        EXPECT_EQ(Documentos(), 0) << c.nome;
    }
}

// The documents come from the file's tree: a provider, or a whole document, inside a comment or a CDATA
// text is none; every document of the file must be the company's; a negative value refuses the file.
TEST_F(ImportacaoNfse, DocumentosLidosDaArvoreDoArquivo) {
    const QByteArray outro = "11222333000181";
    const QString avisoOutro =
        QStringLiteral("CNPJ do prestador (11.222.333/0001-81) diferente do \nCNPJ da empresa "
                       "(12.345.678/0001-95).\n\nArquivo não importado.");
    const QByteArray comentado = "<!-- <CompNfse><Nfse><InfNfse Id=\"c\">" +
                                 GrupoInf("T4769", "2026-05-03T10:00:00", "99999.00", "0") +
                                 "<PrestadorServico><Cnpj>12345678000195</Cnpj></PrestadorServico>"
                                 "</InfNfse></Nfse></CompNfse> -->\n";
    QByteArray segundoDeOutro = InfNfse(Empresa, {GrupoInf("T4764", "2026-05-03T10:00:00", "10.00", "0")});
    segundoDeOutro.replace(
        "</ConsultarNfseResposta>",
        InfNfse(QString::fromLatin1(outro), {GrupoInf("T4765", "2026-05-03T10:00:00", "20.00", "0")})
            .mid(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<ConsultarNfseResposta>\n")
                     .size()));
    const QByteArray ilheus =
        "<ListaNfse><IdentificacaoPrestador><CpfCnpj><Cnpj>12345678000195</Cnpj></CpfCnpj>"
        "</IdentificacaoPrestador>\n<Nfse><Numero>T4766</Numero><Id>K1</Id><DataEmissao>2026-05-10T08:15:00"
        "</DataEmissao>\n<ValorServicos>@V</ValorServicos></Nfse>\n@NFSE</ListaNfse>\n";
    struct Caso {
        const char* nome;
        LeiauteNfse leiaute;
        QByteArray conteudo;
        QString mensagem;    // the refusal; empty when imported
        QStringList numeros; // the documents imported
    };
    const Caso casos[] = {
        {"prestador da empresa só num comentário",
         LeiauteNfse::InfNfse,
         InfNfse(QString::fromLatin1(outro), {GrupoInf("T4761", "2026-05-03T10:00:00", "10.00", "0")})
             .replace("<ConsultarNfseResposta>",
                      "<ConsultarNfseResposta><!-- <PrestadorServico><Cnpj>12345678000195</Cnpj>"
                      "</PrestadorServico> -->"),
         avisoOutro,
         {}},
        {"prestador da empresa dentro de um CDATA",
         LeiauteNfse::InfNfse,
         InfNfse(QString::fromLatin1(outro), {GrupoInf("T4762", "2026-05-03T10:00:00", "10.00", "0")})
             .replace("<Discriminacao>Suporte t\xc3\xa9"
                      "cnico</Discriminacao>",
                      "<Discriminacao><![CDATA[<PrestadorServico><Cnpj>12345678000195</Cnpj>"
                      "</PrestadorServico>]]></Discriminacao>"),
         avisoOutro,
         {}},
        {"documento inteiro num comentário",
         LeiauteNfse::InfNfse,
         InfNfse(Empresa, {GrupoInf("T4763", "2026-05-03T10:00:00", "10.00", "0")})
             .replace("<ConsultarNfseResposta>\n", "<ConsultarNfseResposta>\n" + comentado),
         QStringLiteral("Arquivo Importado."),
         {"T4763"}},
        {"segundo documento de outro prestador", LeiauteNfse::InfNfse, segundoDeOutro, avisoOutro, {}},
        {"valor dos serviços negativo",
         LeiauteNfse::InfNfse,
         InfNfse(Empresa, {GrupoInf("T4767", "2026-05-03T10:00:00", "-1000.00", "0")}),
         QStringLiteral(
             "Arquivo x.xml, linha 8: valor dos serviços negativo.\n\nNenhuma nota foi importada."),
         {}},
        {"ISS negativo",
         LeiauteNfse::InfNfse,
         InfNfse(Empresa, {GrupoInf("T4768", "2026-05-03T10:00:00", "1000.00", "-5.00")}),
         QStringLiteral("Arquivo x.xml, linha 9: valor do ISS negativo.\n\nNenhuma nota foi importada."),
         {}},
        {"Nfse de outro prestador na mesma lista",
         LeiauteNfse::XmlNfse,
         QByteArray(ilheus)
             .replace("@V", "10.00")
             .replace("@NFSE",
                      "<Nfse><IdentificacaoPrestador><CpfCnpj><Cnpj>" + outro +
                          "</Cnpj></CpfCnpj></IdentificacaoPrestador><Numero>T4770</Numero>"
                          "<DataEmissao>2026-05-10T08:15:00</DataEmissao><ValorServicos>5.00</ValorServicos>"
                          "</Nfse>\n"),
         avisoOutro,
         {}},
        {"Nfse num comentário",
         LeiauteNfse::XmlNfse,
         QByteArray(ilheus)
             .replace("@V", "10.00")
             .replace("@NFSE",
                      "<!-- <Nfse><Numero>T4771</Numero><DataEmissao>2026-05-10T08:15:00</DataEmissao>"
                      "<ValorServicos>99999.00</ValorServicos></Nfse> -->\n"),
         QStringLiteral("Arquivo Importado."),
         {"T4766"}},
        {"Nfse com valor negativo",
         LeiauteNfse::XmlNfse,
         QByteArray(ilheus).replace("@V", "-1000.00").replace("@NFSE", ""),
         QStringLiteral(
             "Arquivo x.xml, linha 3: valor dos serviços negativo.\n\nNenhuma nota foi importada."),
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste(QStringLiteral("delete from sped_a100 where spe_doc_num starting with 'T47'"));
        Roteiro().EsperaMensagem(c.mensagem);
        if (c.mensagem == u"Arquivo Importado.") Roteiro().EsperaMensagem(Lembrete);
        EXPECT_EQ(ImportaNfse(c.leiaute, Escreve(QStringLiteral("x.xml"), c.conteudo)),
                  c.numeros.isEmpty() ? -1 : int(c.numeros.size()));
        QStringList numeros;
        Bdfb->Consulta_Em_StringList(
            QStringLiteral(
                "select spe_doc_num from sped_a100 where spe_doc_num starting with 'T47' order by 1"),
            &numeros);
        for (QString& n : numeros)
            n = n.trimmed();
        EXPECT_EQ(numeros, c.numeros);
        EXPECT_FALSE(Roteiro().Pendentes());
    }
}

TEST_F(ImportacaoNfse, MunicipiosComLeiaute) {
    EXPECT_EQ(LeiauteDoMunicipio(QStringLiteral(" ARACAJU ")), LeiauteNfse::InfNfsePasta);
    EXPECT_EQ(LeiauteDoMunicipio(QStringLiteral("FEIRA DE SANTANA")), LeiauteNfse::InfNfse);
    EXPECT_EQ(LeiauteDoMunicipio(QStringLiteral("ILHEUS")), LeiauteNfse::XmlNfse);
    EXPECT_EQ(LeiauteDoMunicipio(QStringLiteral("SALVADOR")), LeiauteNfse::CsvA);
    EXPECT_EQ(LeiauteDoMunicipio(QStringLiteral("LAURO DE FREITAS")), LeiauteNfse::CsvB);
    EXPECT_EQ(LeiauteDoMunicipio(QStringLiteral("Salvador")), LeiauteNfse::Nenhum);
    Roteiro().EsperaMensagem(QStringLiteral("Modelo de XML não definido."));
    EXPECT_EQ(ImportaNfse(LeiauteNfse::Nenhum, QStringLiteral("x")), -1);
}

} // namespace

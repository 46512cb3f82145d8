// A processor's NF-e returning the goods the company sent it for processing, with the processing it charges
// for them: imported as the return of the shipment, each line under its own CFOP, or refused in words before
// anything is written.
#include "notes/importa_xml_recebido.h"

#include "core/consulta.h"
#include "core/formularios.h"
#include "core/frmlocaliza2.h"
#include "notes/frmnotas.h"
#include "tests/notes/formularios_valores.h"
#include "tests/notes/importa_xml_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

namespace {

using namespace importa_xml_teste;

// An open process of the company with the processor (registered as person 8091): `tipo` "C" the processing it
// contracted, "R" another shipment (for repair).
void Processo(int processo, const char* tipo, int cfop) {
    ExecutaTeste(
        QStringLiteral("insert into industrializacao_pro(ind_processo,ind_tipo,ind_situacao,ind_cfop,"
                       "p_id)values(%1,'%2','A',%3,8091)")
            .arg(processo)
            .arg(QLatin1String(tipo))
            .arg(cfop));
}

void ApagaProcessos() {
    ExecutaTeste("update notas set ind_processo=null where ind_processo between 9400 and 9499");
    ExecutaTeste("delete from industrializacao_pro where ind_processo between 9400 and 9499");
}

const QString Icms12 = QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>30.00</"
                                      "vBC><pICMS>12.00</pICMS><vICMS>3.60</vICMS>"
                                      "</ICMS00>");

// The processor's note: 2 units back (2 × 50,00, ICMS suspended on the shipment) and the processing of
// both charged (2 × 15,00, with the ICMS group given: 12 % from São Paulo, 3,60, unless told), under the
// CFOPs given.
QString NotaDoIndustrializador(const QString& numero, const char* cfopPecas, const char* cfopServico,
                               const QString& icmsServico = Icms12) {
    XmlNFe x;
    x.nNF = numero;
    x.itens = {{"PC01", "PECA PINTADA", QLatin1String(cfopPecas), "2.0000", "50.0000", "100.00"},
               {"SV01", "PINTURA POR ENCOMENDA", QLatin1String(cfopServico), "2.0000", "15.0000", "30.00"}};
    x.vProd = QStringLiteral("130.00");
    QString texto = x.Texto();
    const QString tributado = QStringLiteral("<pICMS>18.00</pICMS><vICMS>1.80</vICMS></ICMS00>");
    const qsizetype pecas = texto.indexOf(QStringLiteral("<ICMS00>"));
    texto.replace(pecas, texto.indexOf(tributado, pecas) + tributado.size() - pecas,
                  QStringLiteral("<ICMS40><orig>0</orig><CST>50</CST></ICMS40>"));
    const qsizetype servico = texto.indexOf(QStringLiteral("<ICMS00>"));
    texto.replace(servico, texto.indexOf(tributado, servico) + tributado.size() - servico, icmsServico);
    return texto;
}

// The goods back enter under the return's CFOP without credit, the processing charged under its own with
// the credit of the ICMS its document states and no other, in the process the shipment opened; never as a
// purchase, never one CFOP for both.
TEST_F(ImportaXML, RetornoDeIndustrializacaoEntraComOCfopDeCadaItem) {
    Pessoa(8091, "FORNECEDOR SP LTDA", "p_ativo,p_uf,p_pfpj,p_cpf_cnpj,p_ie",
           QStringLiteral("'S','SP','J','%1','%2'").arg(Fornecedor, IeSP));
    const int processo = 9401;
    Processo(processo, "C", 6901);
    const InterceptadorFormularios daImportacao = InstalaInterceptadorFormularios({});
    InstalaInterceptadorFormularios([&](QDialog& d, const QString& nome) {
        if (qobject_cast<TfrmLocaliza2*>(&d)) return RespondeBusca(d, QString::number(processo));
        return daImportacao(d, nome);
    });
    struct Linha {
        const char* cfop;
        const char* cst;
        double aliquota, base, icms;
    };
    // CFOP 2.902: our goods back, the ICMS suspended on their shipment, nothing to credit
    const Linha pecas{"2902", "050", 0, 0, 0};
    const struct {
        const char* caso;
        QString icmsServico;
        Linha servico;
    } casos[] = {
        // CFOP 2.124, processing done by another company: the ICMS it charged is credited (LC 87/1996
        // art. 20), 30,00 × 12 % (Resolução do Senado 22/1989, São Paulo to Bahia) = 3,60
        {"industrializador do regime normal", Icms12, {"2124", "000", 12, 30, 3.6}},
        // a Simples Nacional processor that lets no credit (CSOSN 102): nothing credited (LC 123/2006
        // art. 23), the entry under the table's situation 90 (EFD guide, C170 field 10)
        {"industrializador do Simples sem crédito",
         QStringLiteral("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"),
         {"2124", "090", 0, 0, 0}},
    };
    int numero = 24000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Codigos({"TNX1", "TNX1"});
        carregaItens_ = true;
        Roteiro().EsperaMensagem("XML Armazenado.");
        Roteiro().EsperaMensagem(QStringLiteral("Processo %1 aceito.").arg(processo));
        TfrmNotaS f;
        const int id =
            f.ImportaXMLNFe(0,
                            Arquivo("retorno.xml", NotaDoIndustrializador(QString::number(++numero), "6902",
                                                                          "6124", c.icmsServico)),
                            0, false, {});
        ASSERT_GT(id, 0) << Roteiro().Mensagens().join(" | ").toStdString();
        // CFOP table: 2.902 the return of goods sent for processing, our operation 114
        EXPECT_EQ(Coluna(id, "not_ct"), "114");
        EXPECT_EQ(Coluna(id, "ind_processo"), QString::number(processo));
        const Linha esperadas[] = {pecas, c.servico};
        int linha = 0;
        for (TNQuery q(
                 QStringLiteral("select itn_cfop,cst_id,itn_icms,itn_bc_icms,itn_vicms from itemns where "
                                "not_id=%1 order by itn_id")
                     .arg(id));
             !q.Eof(); q.Next(), ++linha) {
            ASSERT_LT(linha, 2);
            const Linha& e = esperadas[linha];
            SCOPED_TRACE(e.cfop);
            EXPECT_EQ(q.Fields(0).AsString().trimmed(), QLatin1String(e.cfop));
            EXPECT_EQ(q.Fields(1).AsString().trimmed(), QLatin1String(e.cst));
            EXPECT_DOUBLE_EQ(q.Fields(2).AsFloat(), e.aliquota);
            EXPECT_DOUBLE_EQ(q.Fields(3).AsFloat(), e.base);
            EXPECT_DOUBLE_EQ(q.Fields(4).AsFloat(), e.icms);
        }
        EXPECT_EQ(linha, 2);
        EXPECT_FALSE(Roteiro().Pendentes());
        // the next case's import finds the process open again
        ExecutaTeste(QStringLiteral("update notas set ind_processo=null where not_id=%1").arg(id));
    }
    ApagaProcessos();
}

// A return the import can't book as the law asks is refused in words, naming why, before the person or the
// quote is written: one whose shipment has no open process with the processor, one that mixes the return
// with a purchase, and processing charged without the goods it was done on.
TEST_F(ImportaXML, RetornoDeIndustrializacaoSemProcessoOuMisturadoRecusado) {
    const QString semProcesso = QStringLiteral(
        "Essa nota não pode ser carregada. É o retorno de uma remessa (CFOP 2.902), e não há processo aberto "
        "de Contratação de Serviço de Industrialização com o emitente que ele feche. Lance primeiro a "
        "remessa "
        "que a nota devolve.");
    const auto naoSaoCompra = [](const QString& itens) {
        return QStringLiteral("Essa nota não pode ser carregada: a importação lança a nota recebida como "
                              "compra, e estes ítens são remessa, retorno ou industrialização, cuja entrada "
                              "tem CFOP, crédito e estoque próprios:\r\r") +
               itens;
    };
    const struct {
        const char* caso;
        bool registrado;          // the processor is already registered
        const char* tipoProcesso; // its open process; null none
        const char *cfopPecas, *cfopServico;
        QString recusa;
    } casos[] = {
        {"emitente novo, sem processo", false, nullptr, "6902", "6124", semProcesso},
        {"só um processo de conserto", true, "R", "6902", "6124", semProcesso},
        {"retorno com uma compra", true, "C", "6902", "6102",
         naoSaoCompra(QStringLiteral("Ítem 1 (PC01 - PECA PINTADA): CFOP 6902"))},
        {"industrialização sem as peças", true, "C", "6124", "6125",
         naoSaoCompra(QStringLiteral("Ítem 1 (PC01 - PECA PINTADA): CFOP 6124\rÍtem 2 (SV01 - PINTURA POR "
                                     "ENCOMENDA): CFOP 6125"))},
    };
    int numero = 24100;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ExecutaTeste(QStringLiteral("delete from cliente where p_cpf_cnpj='%1'").arg(Fornecedor));
        if (c.registrado)
            Pessoa(8091, "FORNECEDOR SP LTDA", "p_ativo,p_uf,p_pfpj,p_cpf_cnpj,p_ie",
                   QStringLiteral("'S','SP','J','%1','%2'").arg(Fornecedor, IeSP));
        if (c.tipoProcesso) Processo(9402, c.tipoProcesso, c.tipoProcesso == std::string("R") ? 6915 : 6901);
        const int notas = Notas();
        const int pessoas = Pessoas();
        Roteiro().Limpa();
        Roteiro().EsperaMensagem(c.recusa);
        TfrmNotaS f;
        EXPECT_EQ(f.ImportaXMLNFe(0,
                                  Arquivo("retorno.xml", NotaDoIndustrializador(QString::number(++numero),
                                                                                c.cfopPecas, c.cfopServico)),
                                  0, false, {}),
                  -1);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Notas(), notas);
        EXPECT_EQ(Pessoas(), pessoas);
        ApagaProcessos();
    }
}

} // namespace

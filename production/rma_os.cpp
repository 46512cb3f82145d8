// The service order of a repair order: the customer's receipt for the equipment and the delivery
// receipt, as text lines and as a PDF of those lines.
#include "production/rma.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "production/pdf_texto.h"

#include <QPageLayout>
#include <QPageSize>
#include <QRegularExpression>

namespace RMA {

namespace {

QString Ajusta(const QString& t, int n, QChar c = u' ') {
    return PreencheDireita(t, n, c);
}

QString Direita(const QString& t, int n) {
    return PreencheEsquerda(u' ', t, n);
}

QString DataHora(const TCampo& c) {
    return c.IsNull() ? QString() : c.AsDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

} // namespace

QStringList LinhasOS(int rma_id) {
    QStringList stl;
    TNQuery r(QStringLiteral(
                  "select r.*,cast(r.RMA_NS as bigint) NS,c.P_NOME,c.P_ENDERECO,c.P_BAIRRO,c.P_CIDADE,c.P_UF,"
                  "c.P_CEP,c.P_TEL_DDD,c.P_TEL_NUM,c.P_IE,c.P_CPF_CNPJ from RMA r left join CLIENTE c on "
                  "c.P_ID=r.P_ID where r.RMA_ID=%1")
                  .arg(rma_id));
    if (r.Eof()) return stl;
    auto f = [&r](const char* coluna) { return r.FieldByName(QLatin1String(coluna)).AsString(); };
    const QString regua(97, u'-');
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("ORDEM DE SERVICO: ") + f("RMA_ID");
    stl << QStringLiteral("SITUACAO: ") + TextoSituacao(f("RMA_SITUACAO")) + QString(16, u' ') +
               (f("RMA_GARANTIA").trimmed() == QStringLiteral("S")
                    ? QStringLiteral("EQUIPAMENTO EM GARANTIA     : ")
                    : QStringLiteral("EQUIPAMENTO FORA DA GARANTIA: "));
    stl << regua;
    stl << QStringLiteral("Cliente: ") + f("P_ID") + QStringLiteral(" - ") +
               DescricaoColuna(f("P_NOME"), 38) + QStringLiteral(" | CNPJ/CPF: ") + f("P_CPF_CNPJ");
    stl << QStringLiteral("Endereco: ") + Ajusta(f("P_ENDERECO"), 39) + QStringLiteral(" | Bairro: ") +
               Ajusta(f("P_BAIRRO"), 18) + QStringLiteral(" | CEP: ") + Ajusta(f("P_CEP"), 9);
    stl << QStringLiteral("Cidade: ") + Ajusta(f("P_CIDADE"), 27) + QStringLiteral(" | Fone: ") +
               Ajusta(f("P_TEL_DDD") + u' ' + f("P_TEL_NUM"), 19) + QStringLiteral(" | UF: ") + f("P_UF") +
               QStringLiteral(" | IE: ") + Direita(f("P_IE"), 16);
    stl << regua;
    stl << QStringLiteral("EQUIPAMENTO       : ") + f("MAT_ID").trimmed() + QStringLiteral(" - ") +
               f("RMA_EQUIPAMENTO").trimmed() + QStringLiteral("    -  Num Série: ") + f("NS");
    stl << QStringLiteral("DEFEITO INFORMADO : ") + f("RMA_DEFEITO_I");
    stl << QStringLiteral("DEFEITO CONSTATADO: ") + f("RMA_DEFEITO_C");
    stl << QString();
    const QString confirmacao = DataHora(r.FieldByName("RMA_DH_CONFIRM"));
    const QString entrega = DataHora(r.FieldByName("RMA_DH_ENTREGA"));
    if (!confirmacao.isEmpty() || !entrega.isEmpty()) {
        QString linha;
        if (!confirmacao.isEmpty())
            linha += QStringLiteral("DATA CONFIRMACAO : ") + confirmacao + QString(8, u' ');
        if (!entrega.isEmpty()) linha += QStringLiteral("DATA ENTREGA: ") + entrega;
        stl << linha << QString();
    }
    stl << regua << QStringLiteral("OBSERVACOES");
    for (int i = 1; i <= 7; ++i) {
        const QString obs = f(QStringLiteral("RMA_OBS%1").arg(i).toLatin1().constData());
        if (!obs.trimmed().isEmpty()) stl << QStringLiteral("%1. ").arg(i) + obs;
    }
    stl << regua;
    TNQuery itens(SqlItens(rma_id));
    if (!itens.Eof()) {
        stl << QStringLiteral("PECAS PARA TROCA EM GARANTIA");
        stl << QStringLiteral(
            "CODIGO- - - - - - - -DESCRICAO- - - - - - - - - - - - - - - - - - - - - - - - - - "
            "-QUANTIDADE");
        stl << QString();
        for (; !itens.Eof(); itens.Next()) {
            stl << Ajusta(itens.FieldByName("MAT_ID").AsString(), 20) + u' ' +
                       DescricaoColuna(itens.FieldByName("MAT_DESCRICAO").AsString().trimmed(), 61, u'.') +
                       u' ' + Direita(itens.FieldByName("IR_QUANT").AsString(), 10);
            const QString troca = itens.FieldByName("MAT_ID_TROCA").AsString().trimmed();
            if (!troca.isEmpty()) {
                stl << QStringLiteral("TROCA POR ") +
                           Ajusta(troca + u' ' + itens.FieldByName("DESC_TROCA").AsString().trimmed(), 64,
                                  u'-') +
                           u' ' + Direita(itens.FieldByName("IR_QUANT_TROCA").AsString(), 10);
                stl << QString();
            }
        }
    }
    stl << regua;
    stl << QStringLiteral(
        "Para sua seguranca, o equipamento constante nesta O.S. so sera devolvido mediante a "
        "apresentacao desta.");
    stl << QStringLiteral(
        "A garantia não cobre problemas relativos a softwares que não foram adquiridos legalmente na "
        "empresa.");
    stl << QStringLiteral(
        "Nao assumimos qualquer responsabilidade por softwares ou arquivos pessoais do cliente.");
    stl << QStringLiteral("Problemas intermitentespoderão ultrapassar o prazo de entrega estipulado.");
    stl << QStringLiteral("Garantia de mao-de-obra: 30 (trinta) dias.");
    stl << regua << QString();
    stl << QStringLiteral(
        "CLIENTE DE ACORDO: _______________________________      ATENDENTE_______________________________");
    stl << regua;
    stl << QStringLiteral("RECEBI DESTA EMPRESA O(S) EQUIPAMENTO(S) E/OU ");
    stl << QStringLiteral("SERVICO(S) DESCRITO(S) NESTA O.S.        DATA: ____/____/_______   CLIENTE: "
                          "___________________________");
    stl << regua;
    while (stl.size() < 66)
        stl << QString();
    return stl;
}

QString GravaPdfOS(int rma_id) {
    QStringList linhas = LinhasOS(rma_id);
    if (linhas.isEmpty()) return {};
    static const QRegularExpression marcacao(QStringLiteral("<[^>]*>"));
    for (QString& linha : linhas)
        linha.remove(marcacao);
    const QString arquivo = plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\os%1.pdf").arg(rma_id));
    plataforma::PastaTemp();
    FormatoPdfTexto formato;
    formato.pagina = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 10, 10, 10),
                                 QPageLayout::Millimeter);
    formato.fonte = QStringLiteral("DejaVu Sans Mono");
    formato.pontos = 7.5;
    formato.titulo = QStringLiteral("Ordem de Serviço %1").arg(rma_id);
    return GravaPdfTexto(arquivo, linhas, formato) ? arquivo : QString();
}

} // namespace RMA

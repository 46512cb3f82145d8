#include "taxrules/cfop.h"

#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/varglobal.h"
#include "shell/mdmo.h"
#include "taxrules/cfop_interno.h"

#include <QList>
#include <QStringList>

namespace {

// 0: the place does not allow the operation.
struct Operacao {
    int CT;
    int interno;
    int interestadual;
    int exterior;
    const char* nome; // null: no standard name
    const char* nomeExterior;
    const char* rotulo; // UTF-8
};

const Operacao operacoes[] = {
    {101, 1101, 2101, 3101, "COMPRAS", "IMPORTACAO", "Compra para Industrialização"},
    {102, 1102, 2102, 3102, "COMPRAS", "IMPORTACAO", "Compra para Comercialização"},
    {103, 1151, 2151, 0, "TRANSFERENCIA", nullptr, "Transferência para Industrialização"},
    {104, 1152, 2152, 0, "TRANSFERENCIA", nullptr, "Transferência para Comercialização"},
    {105, 1915, 2915, 0, "REMESSA PARA CONSERTO", nullptr, "Recebimento para Conserto"},
    {106, 1916, 2916, 3949, "DEVOLUCAO REMESSA CONSERTO", nullptr, "Retorno de Envio para Conserto"},
    {107, 1201, 2201, 3201, "DEVOLUCAO VENDA", nullptr, "Retorno Venda Produção Estabelecimento"},
    {108, 1202, 2202, 3202, "DEVOLUCAO VENDA", nullptr, "Retorno Venda de Mercadoria de Terceiros"},
    {109, 1913, 2913, 0, "RETORNO DEMONSTRACAO", nullptr, "Retorno de Envio para Demonstração"},
    {110, 1914, 2914, 0, "RETORNO EXPOSICAO", nullptr, "Retorno de Envio para Exposição"},
    {111, 1200, 2200, 3200, "DEVOLUCAO VENDA", nullptr, "Retorno Venda "},
    {112, 1918, 2918, 0, "RETORNO CONSIGNACAO", nullptr, "Retorno de Envio em Consignação"},
    {113, 1912, 2912, 0, "DEMONSTRACAO", nullptr, "Recebimento para Demonstração"},
    {114, 1902, 2902, 0, "RETORNO INDUSTRIALIZACAO", nullptr, "Retorno de Envio para Industrialização"},
    {115, 1949, 2949, 0, "RETORNO REMESSA TROCA", nullptr,
     "Retorno de Envio para Troca em Garantia de Venda"},
    {116, 1949, 2949, 3949, "RETORNO REMESSA TROCA", nullptr,
     "Retorno de Envio para Troca em Garantia de Compra"},
    {117, 1551, 2551, 3551, "COMPRA PARA ATIVO", nullptr, "Compra para Ativo Imobilizado"},
    {118, 1552, 2552, 0, "TRANSFERENCIA PARA ATIVO", nullptr, "Transferência para Ativo Imobilizado"},
    {119, 1949, 2949, 3949, "OUTRAS ENTRADAS", nullptr, "Outras Entradas"},
    {120, 1554, 2554, 0, "RETORNO DE LOCACAO", nullptr, "Retorno de Envio de Remessa para Locação"},
    {121, 1901, 2901, 0, "REMESSA INDUSTRIALIZACAO", nullptr, "Recebimento para Industrialização"},
    {122, 1556, 2556, 3556, "COMPRA PARA CONSUMO", nullptr, "Compra para Consumo"},
    {123, 1960, 2960, 3960, "ENTRADA CONTA E ORDEM", nullptr, "Entrada Conta Ordem"},
    {124, 1949, 2949, 3949, "RECEBIMENTO TROCA GARANTIA", nullptr, "Recebimento para Troca em Garantia"},
    {125, 1603, 2603, 0, "RESSARCIMENTO DE ICMS RETIDO", nullptr,
     "Ressarcimento de ICMS Retido por Substituição Tributária"},
    {201, 5101, 6101, 7101, "VENDA", "EXPORTACAO", "Venda Produção Estabelecimento"},
    {202, 5101, 6107, 7101, "VENDA", "EXPORTACAO", "Venda Produção Estabelecimento a não Contribuinte"},
    {203, 5102, 6102, 7102, "VENDA", "EXPORTACAO", "Venda de Mercadoria de Terceiros"},
    {204, 5102, 6108, 7102, "VENDA", "EXPORTACAO", "Venda Mercadoria Terceiros a não Contribuinte"},
    {205, 5151, 6151, 0, "TRANSFERENCIA", nullptr, "Transferência Produção Estabelecimento"},
    {206, 5152, 6152, 0, "TRANSFERENCIA", nullptr, "Transferência de Mercadoria de Terceiros"},
    {207, 5915, 6915, 7915, "REMESSA PARA CONSERTO", nullptr, "Envio para Conserto"},
    {208, 5949, 6949, 0, "REMESSA TROCA GARANTIA", nullptr, "Envio para Troca em Garantia de Venda"},
    {209, 5922, 6922, 0, "FATURAMENTO DE VENDA", nullptr,
     "Venda para Entrega Futura Produção Estabelecimento"},
    {210, 5922, 6922, 0, "FATURAMENTO DE VENDA", nullptr,
     "Venda para Entrega Futura Mercadorias de Terceiros"},
    // 211 and 227 by the production flag: these are the family codes of flag "A". The delivery's nature is
    // the expression RICMS/BA art. 338 III fixes, in its words.
    {211, 5098, 6098, 0, "Remessa - entrega futura", nullptr, "Remessa de Venda para Entrega Futura"},
    {212, 5201, 6201, 7201, "DEVOLUCAO COMPRAS", nullptr, "Devolução de Compras para Industrialização"},
    {213, 5202, 6202, 7202, "DEVOLUCAO COMPRAS", nullptr, "Devolução de Compras para Comercialização"},
    {214, 5912, 6912, 0, "DEMONSTRACAO", nullptr, "Envio para Demonstração"},
    {215, 5914, 6914, 0, "REMESSA EXPOSICAO", nullptr, "Envio para Exposição"},
    {216, 5916, 6916, 0, "DEVOLUCAO REMESSA CONSERTO", nullptr, "Devolução de Recebimento para Conserto"},
    {217, 5100, 6100, 7100, "VENDA", "EXPORTACAO", "Venda / Revenda"},
    {218, 5150, 6150, 0, "TRANSFERENCIA", nullptr, "Transferência"},
    {219, 5922, 6922, 0, "FATURAMENTO DE VENDA", nullptr, "Venda para Entrega Futura"},
    {220, 5100, 6099, 7100, "VENDA", "EXPORTACAO", "Venda / Revenda"},
    {221, 5922, 6922, 0, "FATURAMENTO DE VENDA", nullptr, "Venda para Entrega Futura"},
    {222, 5922, 6922, 0, "FATURAMENTO DE VENDA", nullptr,
     "Venda para Entrega Futura Produção Estabelecimento"},
    {223, 5922, 6922, 0, "FATURAMENTO DE VENDA", nullptr,
     "Venda para Entrega Futura Mercadorias de Terceiros"},
    {224, 5917, 6917, 0, "CONSIGNACAO", nullptr, "Envio em Consignação"},
    {225, 0, 0, 0, "VENDA REMETIDA EM CONSIGNACAO", nullptr, "Tipo não Identificado"},
    {226, 0, 0, 0, "VENDA REMETIDA EM CONSIGNACAO", nullptr, "Tipo não Identificado"},
    {227, 5097, 6097, 0, "VENDA REMETIDA EM CONSIGNACAO", nullptr, "Tipo não Identificado"},
    {228, 0, 0, 0, "VENDA REMETIDA EM CONSIGNACAO", nullptr, "Tipo não Identificado"},
    {229, 0, 0, 0, "VENDA REMETIDA EM CONSIGNACAO", nullptr, "Tipo não Identificado"},
    {230, 0, 0, 0, "VENDA REMETIDA EM CONSIGNACAO", nullptr, "Tipo não Identificado"},
    {231, 5913, 6913, 0, "RETORNO DEMONSTRACAO", nullptr, "Devolução de Recebimento para Demonstração"},
    {232, 5901, 6901, 0, "REMESSA INDUSTRIALIZACAO", nullptr, "Envio para Industrialização"},
    {233, 5949, 6949, 7949, "OUTRAS SAIDAS", nullptr, "Outras Saídas"},
    {234, 5949, 6949, 7949, "REMESSA TROCA GARANTIA", nullptr, "Envio para Troca em Garantia de Compra"},
    {235, 5551, 6551, 0, "VENDA DE ATIVO", nullptr, "Tipo não Identificado"},
    {236, 5552, 6552, 0, "TRANSFERENCIA DE ATIVO", nullptr, "Tipo não Identificado"},
    {237, 5553, 6553, 7553, "DEVOLUCAO COMPRAS ATIVO", nullptr, "Devolução de Compra para Ativo Imobilizado"},
    {238, 5554, 6554, 0, "REMESSA PARA LOCACAO", nullptr, "Envio Remessa para Locação"},
    {239, 5902, 6902, 0, "RETORNO INDUSTRIALIZACAO", nullptr,
     "Devolução de Recebimento para Industrialização"},
    {240, 5949, 6949, 7949, "PRESTACAO DE SERVICOS", nullptr, "Prestação de Serviços"},
    {241, 5556, 6556, 7556, "DEVOLUCAO COMPRAS CONSUMO", nullptr, "Devolução de Compra para Consumo"},
    {242, 0, 0, 0, nullptr, nullptr, "Tipo não Identificado"},
    {243, 5960, 6960, 7960, "SAIDA CONTA E ORDEM", nullptr, "Saida Conta Ordem"},
    {244, 5949, 6949, 7949, "DEVOLUCAO TROCA GARANTIA", nullptr,
     "Devolução de Recebimento para Troca em Garantia"},
    {245, 5124, 6124, 0, "INDUSTRIALIZAÇÃO EFETUADA PARA OUTRA EMPRESA", nullptr, "Tipo não Identificado"},
};

const Operacao* AchaOperacao(int CT) {
    for (const Operacao& op : operacoes)
        if (op.CT == CT) return &op;
    return nullptr;
}

// The operation code that matches the production flag (sale, return and transfer codes come in
// own-production, bought-goods and mixed versions).
int CodigoDoFlag(int CT, QChar flag) {
    struct Trio {
        int S, N, A;
    };
    static constexpr Trio trios[] = {{107, 108, 111}, {201, 203, 217}, {202, 204, 220}, {205, 206, 218}};
    for (const Trio& t : trios) {
        if (CT != t.S && CT != t.N && CT != t.A) continue;
        if (flag == u'N') return t.N;
        if (flag == u'A') return t.A;
        return t.S;
    }
    return CT;
}

// The own-production and bought-goods CFOPs of the codes that depend on the flag.
int CfopDoFlag(int CT, bool interno, QChar flag, int familia) {
    if (CT == 211) {
        if (flag == u'S') return interno ? 5116 : 6116;
        if (flag == u'N') return interno ? 5117 : 6117;
    } else if (CT == 227) {
        if (flag == u'S') return interno ? 5113 : 6113;
        if (flag == u'N') return interno ? 5114 : 6114;
    }
    return familia;
}

} // namespace

bool cfop_interno::NaoIndustrial() {
    return Bdfb->SelectUmValor(QStringLiteral("select pro_industrial from config")).trimmed() ==
           QLatin1String("N");
}

void cfop_interno::ErroGrave() {
    if (dmo) {
        dmo->ERRO_GRAVE();
        return;
    }
    // Tools that run without the first data module stop the same way.
    MostraMensagem(QStringLiteral("Erro Grave. Contate o Fabricante deste Software."));
    PedeFimAplicacao();
}

namespace {

// The stored CFOP of the operation, 0 when the table has none for the partner's place; no word to the user.
int CfopDaOperacao(int& CT, const QString& uf, QChar PM_OU_A, const QString& nome_menu) {
    QChar flag = PM_OU_A;
    if (cfop_interno::NaoIndustrial() || flag.isNull() || flag.isSpace()) flag = u'N';
    CT = CodigoDoFlag(CT, flag);

    const QString lugar = uf.trimmed();
    const bool interno = lugar == UFEmpresa.trimmed();
    const bool exterior = !interno && lugar == QLatin1String("EX");

    int cfop = 0;
    if (const Operacao* op = AchaOperacao(CT)) {
        cfop = interno ? op->interno : exterior ? op->exterior : op->interestadual;
        if (cfop != 0 && !exterior) cfop = CfopDoFlag(CT, interno, flag, cfop);
        if (cfop != 0 && ((CT == 114 && nome_menu == QLatin1String("m114_903")) ||
                          (CT == 239 && nome_menu == QLatin1String("m239_903"))))
            cfop += 1;
    }
    return cfop;
}

} // namespace

QString TCfopClass::RecusaCfop(int CT, const QString& uf, QChar PM_OU_A) {
    int codigo = CT;
    if (CfopDaOperacao(codigo, uf, PM_OU_A, {}) != 0) return {};
    const Operacao* op = AchaOperacao(codigo);
    if (!op)
        return QStringLiteral("A operação de código %1 não existe na tabela de operações e não tem CFOP.")
            .arg(codigo);
    const QString lugar = uf.trimmed();
    const QString onde = lugar == UFEmpresa.trimmed()   ? QStringLiteral("deste estado")
                         : lugar == QLatin1String("EX") ? QStringLiteral("do exterior")
                                                        : QStringLiteral("de outro estado");
    return QStringLiteral("A operação \"%1\" (%2) não tem CFOP para uma pessoa %3: a tabela de CFOP não "
                          "prevê essa operação com quem é %3. Escolha outra operação ou outra pessoa.")
        .arg(QString::fromUtf8(op->rotulo).trimmed())
        .arg(codigo)
        .arg(onde);
}

int TCfopClass::acha_cfop(int& CT, const QString& uf, QChar PM_OU_A, const QString& nome_menu) {
    const int pedido = CT;
    const int cfop = CfopDaOperacao(CT, uf, PM_OU_A, nome_menu);
    // The user's choice of operation and person: refused in words, the program goes on.
    if (cfop == 0) MostraMensagem(RecusaCfop(pedido, uf, PM_OU_A));
    return cfop;
}

QList<TCfopClass::CfopsDaOperacao> TCfopClass::TabelaOperacoes() {
    QList<CfopsDaOperacao> tabela;
    for (const Operacao& op : operacoes)
        tabela.append({op.CT, op.interno, op.interestadual, op.exterior});
    return tabela;
}

QString TCfopClass::acha_no_padrao(int cfop, int CT, const QString& uf) {
    if (cfop == 5903 || cfop == 6903) return QStringLiteral("RETORNO NÃO INDUSTRIALIZADO");
    const Operacao* op = AchaOperacao(CT);
    if (!op || !op->nome) {
        cfop_interno::ErroGrave();
        return {};
    }
    if (op->nomeExterior && uf.trimmed() == QLatin1String("EX")) return QString::fromUtf8(op->nomeExterior);
    return QString::fromUtf8(op->nome);
}

QString TCfopClass::natureza_guardada(const QString& texto) {
    const QString t = texto.trimmed();
    for (const Operacao& op : operacoes)
        for (const char* nome : {op.nome, op.nomeExterior})
            if (nome && t.compare(QString::fromUtf8(nome), Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(nome);
    return t.toUpper();
}

QString TCfopClass::texto_label_no(const QString& not_tipo, int CT) {
    struct RotuloTipo {
        const char* tipo;
        const char* rotulo;
    };
    static constexpr RotuloTipo porTipo[] = {
        {"V", "Venda"},
        {"VC", "Venda"},
        {"DV", "Retorno Venda"},
        {"T", "Transferência"},
        {"TE", "Transferência"},
        {"C", "Compra"},
        {"DC", "Devolução de Compra"},
        {"VIN", "Venda Vinculada a Cupom Fiscal"},
        {"RC", "Recebimento para Conserto"},
        {"DRC", "Devolução de Recebimento para Conserto"},
        {"EC", "Envio para Conserto"},
        {"REC", "Retorno de Envio para Conserto"},
    };
    const QString tipo = not_tipo.trimmed();
    for (const RotuloTipo& r : porTipo)
        if (tipo == QLatin1String(r.tipo)) return QString::fromUtf8(r.rotulo);
    if (const Operacao* op = AchaOperacao(CT)) return QString::fromUtf8(op->rotulo);
    return QStringLiteral("Tipo não Identificado");
}

namespace {

const QList<int>& CodigosOperacao(TCfopClass::Operacoes conjunto) {
    static const QList<int> venda{201, 202, 203, 204, 209, 210, 217, 219, 220, 221, 222, 223};
    static const QList<int> comFatura = venda + QList<int>{233, 245};
    static const QList<int> comissionada = venda + QList<int>{107, 108, 111};
    static const QList<int> compra{101, 102, 117, 122};
    switch (conjunto) {
    case TCfopClass::Operacoes::ComFatura:
        return comFatura;
    case TCfopClass::Operacoes::Comissionada:
        return comissionada;
    case TCfopClass::Operacoes::Compra:
        return compra;
    case TCfopClass::Operacoes::Venda:
        break;
    }
    return venda;
}

} // namespace

bool TCfopClass::OperacaoEh(Operacoes conjunto, int CT) {
    return CodigosOperacao(conjunto).contains(CT);
}

QString TCfopClass::CodigosOperacaoSQL(Operacoes conjunto) {
    QStringList lista;
    for (const int CT : CodigosOperacao(conjunto))
        lista << QString::number(CT);
    return lista.join(u',');
}

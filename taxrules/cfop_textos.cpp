// The official descriptions of the CFOPs the system uses.
#include "taxrules/cfop.h"

#include <initializer_list>

namespace {

struct Descricao {
    std::initializer_list<int> cfops;
    const char* texto; // UTF-8
};

// Twins of entries 1/2/3 and of exits 5/6/7 share a text.
const Descricao descricoes[] = {
    {{1101, 2101, 3101}, "Compra para industrialização"},
    {{1102, 2102, 3102}, "Compra para comercialização"},
    {{1151, 2151}, "Transferência para industrialização"},
    {{1152, 2152}, "Transferência para comercialização"},
    {{1201, 2201}, "Devolução de venda de produção do estabelecimento"},
    {{1202, 2202}, "Devolução de venda de mercadoria adquirida ou recebida de terceiros"},
    {{1401, 2401}, "Compra para industrialização com mercadoria sujeita a ST"},
    {{1403, 2403}, "Compra para comercialização com mercadoria sujeita a ST"},
    {{1409, 2409}, "Transferência para comercialização com mercadoria sujeita a ST"},
    {{1410, 2410}, "Devolução de venda de produção do estabelecimento com produto sujeito a ST"},
    {{1411, 2411}, "Devolução de venda de mercadoria adquirida com ítem sujeito a ST"},
    {{1551, 2551}, "Compra de bem para o ativo imobilizado"},
    {{1552, 2552, 5552, 6552}, "Transferência de bem do ativo imobilizado"},
    {{1555, 2555}, "Entrada de ativo imobilizado de terceiro, para uso no estabelecimento"},
    {{1556, 2556}, "Compra de material para uso ou consumo"},
    {{1557, 2557}, "Transferência de material para uso ou consumo"},
    {{1910, 2910}, "Entrada de bonificação, doação ou brinde"},
    {{1912, 2912}, "Entrada de mercadoria ou bem recebido para demonstração"},
    {{1913, 2913}, "Retorno de mercadoria ou bem remetido para demonstração"},
    {{1914, 2914}, "Retorno de mercadoria ou bem remetido para exposição ou feira"},
    {{1915, 2915}, "Entrada de mercadoria ou bem recebido para conserto ou reparo"},
    {{1916, 2916}, "Retorno de mercadoria ou bem remetido para conserto ou reparo"},
    {{1926, 5926}, "Lançamento para reclassificação de mercadoria, formação de kit ou desagregação"},
    {{1949, 2949, 3949}, "Outras entradas não especificadas"},
    {{5101, 6101, 7101}, "Venda de produção do estabelecimento"},
    {{5102, 6102, 7102}, "Venda de mercadoria adquirida ou recebida de terceiros"},
    {{6107}, "Venda de produção do estabelecimento, a não contribuinte"},
    {{6108}, "Venda de mercadoria adquirida ou recebida de terceiros, a não contribuinte"},
    {{5151, 6151}, "Transferência de produção do estabelecimento"},
    {{5152, 6152}, "Transferência de mercadoria adquirida ou recebida de terceiros"},
    {{5201, 6201}, "Devolução de compra para industrialização"},
    {{5202, 6202}, "Devolução de compra para comercialização"},
    {{5208, 6208}, "Devolução de mercadoria recebida em transferência para industrialização"},
    {{5209, 6209}, "Devolução de mercadoria recebida em transferência para comercialização"},
    {{5403, 6403},
     "Venda de mercadoria adquirida ou recebida de terceiros sujeita ao regime de substituição tributária na "
     "condição de contribuinte substituto"},
    {{5405},
     "Venda de mercadoria adquirida ou recebida de terceiros sujeita ao regime de substituição tributária na "
     "condição de contribuinte substituído"},
    {{6404},
     "Venda de mercadoria sujeita ao regime de substituição tributária, cujo imposto já tenha sido retido "
     "anteriormente"},
    {{5408, 6408}, "Transferência de produção do estabelecimento com produto sujeito a ST"},
    {{5409, 6409}, "Transferência de mercadoria adquirida com ítem sujeito a ST"},
    {{5557, 6557}, "Transferência de material de uso ou consumo"},
    {{5910, 6910}, "Remessa em bonificação, doação ou brinde"},
    {{5912, 6912}, "Remessa de mercadoria ou bem para demonstração"},
    {{5914, 6914}, "Remessa de mercadoria ou bem para exposição ou feira"},
    {{5915, 6915}, "Remessa de mercadoria ou bem para conserto ou reparo"},
    {{5916, 6916}, "Retorno de mercadoria ou bem recebido para conserto ou reparo"},
    {{5922, 6922},
     "Lançamento efetuado a título de simples faturamento decorrente de venda para entrega futura"},
    {{5927}, "Lançamento para baixa de estoque por de perda, roubo ou deterioração"},
    {{5929, 6929}, "Lançamento vinculado a emissão Cupom Fiscal – ECF"},
    {{5949, 6949, 7949}, "Outras saídas não especificadas"},
};

} // namespace

QString TCfopClass::descricaoCfop(int cfop) {
    for (const Descricao& d : descricoes)
        for (int c : d.cfops)
            if (c == cfop) return QString::fromUtf8(d.texto);
    return {};
}

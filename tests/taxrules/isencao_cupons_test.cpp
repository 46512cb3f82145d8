// The computer-goods exemption on fiscal-printer coupons: dates, cancelled items, kit words from the
// product registry and the reseller test at the end of every version.
#include "taxrules/isencao_cupons.h"

#include "taxrules/isencao_informatica.h"
#include "tests/support/banco_teste.h"
#include "tests/taxrules/isencao_apoio.h"

namespace {

void ConfereContagem(const QVariant& valor, int esperado) {
    if (esperado < 0)
        EXPECT_TRUE(valor.isNull()) << "esperava nulo, veio " << valor.toString().toStdString();
    else
        EXPECT_EQ(valor.isNull() ? -1 : valor.toInt(), esperado);
}

class IsencaoCupons : public BancoIsencao {};

TEST_F(IsencaoCupons, VersaoPelaDataDoCupom) {
    struct Caso {
        QDateTime dh;
        double preco;
        int real, simulado;
    };
    const Caso casos[] = {
        {Dia(31, 5, 2005, 23, 59), 2000, -1, 7}, {Dia(1, 6, 2005, 0, 0), 2400, 1, 7},
        {Dia(20, 10, 2005), 2000, -1, 7}, // a note of that day gets 0
        {Dia(7, 12, 2005, 0, 0), 2400, -1, 7},   {Dia(7, 12, 2005, 0, 0), 2000, 1, 7},
        {Dia(10, 6, 2010), 2000, 1, 7},          {Dia(31, 12, 2015, 23, 59), 2000, 1, 7},
        {Dia(2, 3, 2016), 2000, -1, 1},          {Dia(2, 3, 2016), 2000.01, -1, -1},
    };
    int id = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dh.toString("dd/MM/yyyy hh:mm").toStdString());
        Cupom(++id, c.dh);
        const int item = ItemCupom(id, Produto(NcmCpu), 1, c.preco);
        ExecutaTeste(
            QStringLiteral("update item_ecf set icf_ipc_quant=7,icf_ipc_quant_simulado=7 where icf_id=%1")
                .arg(item));
        TdmoB::aplicar_isencao_PC_cupom(id);
        ConfereContagem(IsentosCupom(item), c.real);
        ConfereContagem(IsentosCupomSimulado(item), c.simulado);
    }
}

TEST_F(IsencaoCupons, RevendedorEsvaziaDepoisDeContar) {
    Cliente(9901, true);
    Cliente(9902, false);
    Cupom(1, Dia(10, 6, 2010), 9901);
    Cupom(2, Dia(10, 6, 2010), 9902);
    const QString cpu = Produto(NcmCpu);
    const int revenda = ItemCupom(1, cpu, 1, 2000);
    const int consumidor = ItemCupom(2, cpu, 1, 2000);
    TdmoB::aplicar_isencao_PC_cupom(1);
    TdmoB::aplicar_isencao_PC_cupom(2);
    ConfereContagem(IsentosCupom(revenda), -1);
    ConfereContagem(IsentosCupom(consumidor), 1);

    TdmoB::aplicar_isencao_PC_cupom_periodo_simulado(1);
    TdmoB::aplicar_isencao_PC_cupom_periodo_simulado(2);
    ConfereContagem(IsentosCupomSimulado(revenda), -1);
    ConfereContagem(IsentosCupomSimulado(consumidor), 1);
    ConfereContagem(IsentosCupom(consumidor), 1);
}

TEST_F(IsencaoCupons, DiferencasDaNota) {
    struct ItemCupomCaso {
        QString ncm;
        double valor;
        int esperado;
        bool cancelado = false;
        QString cadastro = QStringLiteral("PRODUTO");
        bool ppb = true;
    };
    struct Caso {
        const char* nome;
        QDateTime dh;
        std::vector<ItemCupomCaso> itens;
    };
    const Caso casos[] = {
        {"tablet desde agosto de 2011", Dia(1, 9, 2011), {{NcmTablet, 2000, 1}}},
        {"CPU cancelada fora dos conjuntos na versao 3",
         Dia(10, 6, 2010),
         {{NcmCpu, 1500, -1, true}, {NcmCpu, 1000, 1}, {NcmNotebook, 1000, -1, true}}},
        {"modem cancelado ainda conta", Dia(10, 6, 2012), {{NcmModem, 100, 1, true}}},
        {"CPU cancelada conta na versao 2", Dia(1, 6, 2006), {{NcmCpu, 1500, 1, true}}},
        {"kit pela descricao do cadastro na versao 2",
         Dia(1, 6, 2006),
         {{NcmCpu, 2000, 1}, {NcmTeclado, 100, 1, false, "KIT TECLADO MOUSE"}}},
        {"teclado pela descricao do cadastro na versao 2",
         Dia(1, 6, 2006),
         {{NcmCpu, 2000, 1}, {NcmTeclado, 100, -1, false, "TECLADO ABNT"}}},
        {"mouse com teclado na versao 4",
         Dia(10, 6, 2014),
         {{NcmCpu, 2000, 1}, {NcmMouse, 100, 1, false, "Mouse e Teclado"}}},
        {"smartphone cancelado conta na versao 4",
         Dia(10, 6, 2014),
         {{NcmSmartphone, 1000, 1, true, "SMARTPHONE"}}},
    };
    int id = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Cupom(++id, c.dh);
        std::vector<int> itens;
        for (const ItemCupomCaso& i : c.itens)
            itens.push_back(ItemCupom(id, Produto(i.ncm, i.ppb, i.cadastro), 1, i.valor, i.cancelado));
        TdmoB::aplicar_isencao_PC_cupom(id);
        for (size_t k = 0; k < itens.size(); ++k) {
            SCOPED_TRACE(k);
            ConfereContagem(IsentosCupom(itens[k]), c.itens[k].esperado);
        }
    }
}

// The same tablet on a note of that day is not exempt: a note's tablets count only from April 2012.
TEST_F(IsencaoCupons, TabletDaNotaSoDesdeAbrilDe2012) {
    Nota(1, Dia(1, 9, 2011));
    const int item = Item(1, Produto(NcmTablet), 1, 2000);
    TdmoB::aplicar_isencao_PC_periodo(1, 5102);
    ConfereContagem(Isentos(item), -1);
}

TEST_F(IsencaoCupons, CupomInexistenteNadaFaz) {
    TdmoB::aplicar_isencao_PC_cupom(404);
    TdmoB::aplicar_isencao_PC_cupom_periodo_simulado(404);
}

} // namespace

// The two process screens: the fixed password, manual corrections, moves between processes, closing,
// the process report, substitutions, transfers to own stock and their return, avulse processes and the
// listings of the remittances screen.
#include "core/bdfb.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "stock/estoque_processos.h"
#include "stock/frmindust.h"
#include "stock/frmremessa.h"
#include "stock/movimenta_estoque.h"
#include "stock/processos_comum.h"
#include "stock/remessas.h"
#include "tests/stock/banco_estoque.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/interruptor_teste.h"
#include "tests/support/segunda_estacao.h"

#include <QComboBox>
#include <QSet>

#include <optional>

#include <gtest/gtest.h>

#include <utility>

namespace {

constexpr int Cliente = 601;
constexpr int Outro = 602;
constexpr int Distante = 603;
const QString Cnpj = QStringLiteral("44555666000177");

RespostaDialogo Numero(double v) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = v;
    return r;
}

int Conta(const QString& sql) {
    return ValorTeste(sql).toInt();
}

QString Texto(const QString& sql) {
    return ValorTeste(sql).toString().trimmed();
}

void Processo(int numero, const QString& tipo, int cfop, const QString& situacao = QStringLiteral("A"),
              int p_id = Cliente) {
    Executa(
        QStringLiteral("insert into industrializacao_pro(ind_processo,ind_tipo,p_id,ind_situacao,ind_cfop)"
                       "values(%1,'%2',%3,'%4',%5)")
            .arg(numero)
            .arg(tipo)
            .arg(p_id)
            .arg(situacao)
            .arg(cfop));
}

void NoProcesso(int numero, int mat_pk, double quant, double custo) {
    Executa(QStringLiteral("insert into industrializacao(ind_id,ind_processo,mat_pk,ind_quant,ind_quant_r,"
                           "ind_custo)values(gen_id(gen_industrializacao_ind_id,1),%1,%2,%3,0,%4)")
                .arg(numero)
                .arg(mat_pk)
                .arg(quant, 0, 'f', 4)
                .arg(custo, 0, 'f', 4));
}

// "quantity@cost" of the material in the process, "-" when it holds none.
QString Linha(int numero, int mat_pk) {
    const QString v = Texto(QStringLiteral("select cast(ind_quant as numeric(18,2))||'@'||cast(ind_custo as "
                                           "numeric(18,2)) from industrializacao where ind_processo=%1 and "
                                           "mat_pk=%2")
                                .arg(numero)
                                .arg(mat_pk));
    return v.isEmpty() ? QStringLiteral("-") : v;
}

QString Situacao(int numero) {
    return Texto(
        QStringLiteral("select ind_situacao from industrializacao_pro where ind_processo=%1").arg(numero));
}

double Saldo(int est_id, int mat_pk) {
    return ValorTeste(
               QStringLiteral("select coalesce(sum(ms_saldo),0) from materiais_saldo where est_id=%1 and "
                              "mat_pk=%2")
                   .arg(est_id)
                   .arg(mat_pk))
        .toDouble();
}

Processos::Processo Le(int numero) {
    return *Processos::LeProcesso(numero);
}

// A workstation of the race below: moves 3 of CH1 from process 80 to 81; "ok" or what it was told.
const bool movimentoRegistrado = RegistraAcaoEstacao("move_processo", [](int, const QString&) {
    IdUsuario = 7;
    CNPJEmpresa = Cnpj;
    UFEmpresa = QStringLiteral("SP");
    QuantFracionada = u'N';
    const auto origem = Processos::LeProcesso(80);
    const auto destino = Processos::LeProcesso(81);
    if (!origem || !destino) return QStringLiteral("sem processos");
    const bool moveu = Processos::MoveEntreProcessos(Remessas::MovimentoRemessa(*origem), *destino, "CH1",
                                                     Moeda(3), Moeda(4));
    const QStringList ditas = DialogosEstacao().Mensagens();
    return moveu ? QStringLiteral("ok") : QStringLiteral("recusa: ") + ditas.join(u'|');
});

class TelasProcessos : public ::testing::Test {
protected:
    void SetUp() override {
        Limpa();
        EsvaziaBanco();
        for (int est : {1, 2, 3})
            InsereEstoque(est, QStringLiteral("EST %1").arg(est));
        InserePessoa({Cliente, "CLIENTE DO PROCESSO"});
        InserePessoa({Outro, "OUTRA PESSOA"});
        PessoaTeste longe{Distante, "CLIENTE DE MINAS"};
        longe.uf = QStringLiteral("MG");
        InserePessoa(longe);
        InsereMaterial(1, "CH1", "CHAPA");
        InsereMaterial(2, "CH2", "CHAPA NOVA");
        InsereMaterial(3, "TB1", "TUBO");
        Executa("update materiais set mat_ncm='7208.10.00', mat_prcom=10");
        Executa("update or insert into usuario(usu_id,usu_nome,usu_login,usu_tipo,usu_dh_atualiza) "
                "values(7,'OPERADOR',"
                "'OPER',0,current_timestamp) "
                "matching(usu_id)");
        cnpjAntes_ = std::exchange(CNPJEmpresa, Cnpj);
        ufAntes_ = std::exchange(UFEmpresa, QStringLiteral("SP"));
        fracAntes_ = std::exchange(QuantFracionada, QChar(u'N'));
        usuarioAntes_ = std::exchange(IdUsuario, 7);
    }
    void TearDown() override {
        CNPJEmpresa = cnpjAntes_;
        UFEmpresa = ufAntes_;
        QuantFracionada = fracAntes_;
        IdUsuario = usuarioAntes_;
        EXPECT_FALSE(Roteiro().Pendentes());
        Limpa();
    }
    static void Limpa() {
        EsvaziaTabelas({"industrializacao_trans", "remessa_subs_dev", "remessa_subs", "fluxo_remessa",
                        "fluxo_novo", "industrializacao", "industrializacao_pro"});
    }

    QString cnpjAntes_, ufAntes_;
    QChar fracAntes_;
    int usuarioAntes_ = 0;
};

// A screen whose process changes an administrator already authorized.
static std::optional<Autorizacao> JaAutorizado() {
    return Autorizacao(OperacaoGuardada::AlterarProcessosDeIndustrializacao,
                       AdministradorAutorizante{8190, LoginAdministradorTeste});
}

TEST_F(TelasProcessos, AutorizacaoPedidaUmaVezPorAbertura) {
    std::optional<Autorizacao> autorizado;
    AutorizaAdministrador(false);
    EXPECT_FALSE(Processos::Autoriza(autorizado));
    EXPECT_FALSE(autorizado.has_value());
    Roteiro().Cancela(TipoDialogo::PedeTexto, "Login do administrador");
    EXPECT_FALSE(Processos::Autoriza(autorizado));
    AutorizaAdministrador();
    EXPECT_TRUE(Processos::Autoriza(autorizado));
    // Kept: not asked again.
    EXPECT_TRUE(Processos::Autoriza(autorizado));
    EXPECT_FALSE(Roteiro().Pendentes());
}

TEST_F(TelasProcessos, AdicionarRespeitaQuantidadeECusto) {
    Processo(10, "C", 5901);
    const Processos::Movimento m{Le(10), u'C'};
    const struct {
        double quant, custo;
        QString mensagem, resultado;
    } casos[] = {
        {0.5, 0, "Quantidade Inválida.", "-"}, // whole units only: at least 1
        {2, -1, "Custo Inválido.", "-"},
        // Without fractions 1,5 was once taken as it was typed.
        {1.5, 4, "Quantidade Inválida.", "-"},
        {2, 4, "", "2.00@4.00"},
    };
    for (const auto& c : casos) {
        Roteiro().Responde(TipoDialogo::PedeValor, Numero(c.quant), "Digite a Quantidade:");
        if (c.mensagem != "Quantidade Inválida.")
            Roteiro().Responde(TipoDialogo::PedeValor, Numero(c.custo), "Digite o Custo Unitário:");
        if (!c.mensagem.isEmpty()) Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_EQ(Processos::AdicionaMaterial(m, "CH1"), c.mensagem.isEmpty());
        EXPECT_EQ(Linha(10, 1), c.resultado);
    }
}

// Where the company sells by weight a process takes fractions, but never of goods counted by their serial
// numbers (half a serial-numbered part was once taken in, removed and moved).
TEST_F(TelasProcessos, FracaoSoDoQueNaoTemNumeroDeSerie) {
    QuantFracionada = u'S';
    Executa("update materiais set mat_ns='C' where mat_id='CH2'");
    Processo(12, "C", 5901);
    NoProcesso(12, 1, 3, 5);
    NoProcesso(12, 2, 3, 5);
    Processo(13, "C", 5901);
    const Processos::Movimento m{Le(12), u'C'};
    Processos::RegrasDestino regras;
    std::optional<Autorizacao> autorizado = JaAutorizado();

    Roteiro().Responde(TipoDialogo::PedeValor, Numero(0.25), "Digite a Quantidade:");
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(4), "Digite o Custo Unitário:");
    EXPECT_TRUE(Processos::AdicionaMaterial(m, "TB1"));
    EXPECT_EQ(Linha(12, 3), "0.25@4.00");
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(0.5), "Digite a Quantidade:");
    Roteiro().EsperaMensagem("Quantidade Inválida.");
    EXPECT_FALSE(Processos::AdicionaMaterial(m, "CH2"));

    Roteiro().RespondeSN(true, "remover diretamente");
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(1.5), "Digite a Quantidade:");
    Roteiro().EsperaMensagem("Quantidade Inválida.");
    EXPECT_FALSE(Processos::RemoveMaterial(m, "CH2", Moeda(3)));
    Roteiro().RespondeSN(true, "remover diretamente");
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(1.5), "Digite a Quantidade:");
    EXPECT_TRUE(Processos::RemoveMaterial(m, "CH1", Moeda(3)));
    EXPECT_EQ(Linha(12, 1), "1.50@5.00");

    Roteiro().RespondeSN(true, "transferir o material selecionado");
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(13), "Digite o Número do Processo de Destino:");
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(0.5), "Digite a Quantidade:");
    Roteiro().EsperaMensagem("Quantidade Inválida.");
    EXPECT_FALSE(Processos::TransfereMaterial(m, "CH2", Moeda(3), Moeda(5), regras));
    EXPECT_EQ(Linha(12, 2), "3.00@5.00");
    Roteiro().RespondeSN(true, "transferir o material selecionado");
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(13), "Digite o Número do Processo de Destino:");
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(0.75), "Digite a Quantidade:");
    EXPECT_TRUE(Processos::TransfereMaterial(m, "CH1", Moeda::DeBruto(15000), Moeda(5), regras));
    EXPECT_EQ(Roteiro().Mostrados().back().valorInicial, 1.5); // the row's quantity, fraction kept
    EXPECT_EQ(Linha(13, 1), "0.75@5.00");
}

TEST_F(TelasProcessos, RemoverTudoFechaOProcesso) {
    Processo(11, "P", 1901);
    NoProcesso(11, 1, 3, 5);
    const Processos::Movimento m{Le(11), u'P'};
    Roteiro().RespondeSN(false, "remover diretamente");
    EXPECT_FALSE(Processos::RemoveMaterial(m, "CH1", Moeda(3)));
    EXPECT_EQ(Roteiro().Mostrados().back().padrao, 1); // the focus on "Não"

    // More than held: the shortfall check refuses.
    Roteiro().RespondeSN(true);
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(4), "Digite a Quantidade:");
    Roteiro().EsperaMensagem("Não existe saldo suficiente no processo 11");
    EXPECT_FALSE(Processos::RemoveMaterial(m, "CH1", Moeda(3)));
    EXPECT_EQ(Linha(11, 1), "3.00@5.00");

    // Where the company sells by weight the industrialisation process takes a fraction out and proposes the
    // fraction left (it asked whole units only).
    QuantFracionada = u'S';
    Roteiro().RespondeSN(true);
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(0.5));
    EXPECT_TRUE(Processos::RemoveMaterial(m, "CH1", Moeda(3)));
    EXPECT_EQ(Linha(11, 1), "2.50@5.00");
    Roteiro().RespondeSN(true);
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(2.5));
    EXPECT_TRUE(Processos::RemoveMaterial(m, "CH1", Moeda::DeBruto(25000)));
    EXPECT_EQ(Roteiro().Mostrados().back().valorInicial, 2.5);
    EXPECT_EQ(Linha(11, 1), "-");
    EXPECT_EQ(Situacao(11), "F");
}

TEST_F(TelasProcessos, TransferenciaEntreProcessosConfereDestino) {
    Processo(20, "P", 1901);
    Processo(21, "P", 1901, "A", Outro);
    Processo(22, "C", 1901);
    Processo(23, "P", 2901);
    Processo(24, "P", 1901, "F"); // closed, same person, kind and CFOP
    NoProcesso(20, 1, 5, 8);
    const Processos::Movimento m{Le(20), u'P'};
    Processos::RegrasDestino regras;
    regras.mesmoTipo = true;
    std::optional<Autorizacao> autorizado = JaAutorizado();
    const struct {
        int destino;
        QString mensagem;
    } recusas[] = {
        {20, "Erro: processo de destino igual ao de origem."},
        {99, "O processo de destino não existe."},
        {22, "O tipo do processo de origem é diferente do de destino."},
        {21, "O processo informado não é de CLIENTE DO PROCESSO."},
        {23, "Cfop diferente entre os processos."},
    };
    for (const auto& r : recusas) {
        Roteiro().RespondeSN(true, "transferir o material selecionado");
        Roteiro().Responde(TipoDialogo::PedeValor, Numero(r.destino),
                           "Digite o Número do Processo de Destino:");
        Roteiro().EsperaMensagem(r.mensagem);
        EXPECT_FALSE(Processos::TransfereMaterial(m, "CH1", Moeda(5), Moeda(8), regras)) << r.destino;
    }
    // A number beyond a key's range is refused in words, never wrapped into another process (4294967320
    // used to land on process 24).
    for (const double fora : {4294967320.0, 0.0}) {
        Roteiro().RespondeSN(true, "transferir o material selecionado");
        Roteiro().Responde(TipoDialogo::PedeValor, Numero(fora), "Digite o Número do Processo de Destino:");
        Roteiro().EsperaMensagem("Processo Inválido\rO valor aceito vai de 1 a 2.147.483.647.");
        EXPECT_FALSE(Processos::TransfereMaterial(m, "CH1", Moeda(5), Moeda(8), regras)) << fora;
        EXPECT_FALSE(Roteiro().Pendentes()) << fora;
    }
    EXPECT_EQ(Conta("select count(*) from industrializacao_trans"), 0);
    // A quantity above the row's.
    Roteiro().RespondeSN(true);
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(24));
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(6), "Digite a Quantidade:");
    Roteiro().EsperaMensagem("Quantidade Inválida.");
    EXPECT_FALSE(Processos::TransfereMaterial(m, "CH1", Moeda(5), Moeda(8), regras));
    EXPECT_EQ(Conta("select count(*) from industrializacao_trans"), 0);

    Roteiro().RespondeSN(true);
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(24));
    Roteiro().Responde(TipoDialogo::PedeValor, Numero(2));
    EXPECT_TRUE(Processos::TransfereMaterial(m, "CH1", Moeda(5), Moeda(8), regras));
    EXPECT_EQ(Linha(20, 1), "3.00@8.00");
    EXPECT_EQ(Linha(24, 1), "2.00@8.00");
    EXPECT_EQ(Situacao(24), "A"); // reopened by the entry
    EXPECT_EQ(
        Texto("select ind_id_o||'>'||ind_id_d||':'||mat_id||':'||cast(ind_quant as integer)||':'||usu_id "
              "from industrializacao_trans"),
        "20>24:CH1:2:7");
}

TEST_F(TelasProcessos, FecharSoProcessosVazios) {
    Processo(30, "R", 1915);
    Processo(31, "R", 1915);
    Processo(32, "R", 1915);
    NoProcesso(30, 1, 1, 1);
    // 31 holds nothing but owes a transfer back; 32 is empty.
    Executa("insert into remessa_subs(rs_id,ind_processo,mat_pk,rs_quant,rs_quant_pen,rs_custo) "
            "values(1,31,1,2,2,1)");
    for (int p : {30, 31}) {
        Roteiro().EsperaMensagem("Esse processo não pode ser fechado.");
        EXPECT_FALSE(Processos::FechaProcesso(p));
    }
    Processos::FechaProcessosVazios();
    EXPECT_EQ(Situacao(30) + Situacao(31) + Situacao(32), "AAF");
}

TEST_F(TelasProcessos, RelatorioDoProcesso) {
    Processo(40, "P", 1901);
    Processo(41, "P", 1901);
    NoProcesso(40, 1, 2, 1.5);
    QStringList l = Processos::LinhasEstoqueProcesso(40);
    ASSERT_FALSE(l.isEmpty());
    EXPECT_TRUE(
        l.contains("Processo: 40      Tipo: Prestação de Serviço de Industrialização      Cfop: 1901      "
                   "Situacao: Aberto"));
    EXPECT_TRUE(l.contains("Pessoa:   601 - CLIENTE DO PROCESSO"));
    // Without notes, lots or moves the report ends after the stock.
    EXPECT_EQ(l.last(), Processos::LinhaMaterial("CH1", "CHAPA", Moeda(2), Moeda::DeDouble(1.5)));
    EXPECT_EQ(l.last(), "CH1                  CHAPA                                                       2 "
                        "          1,5000          3,00");

    // A confirmed note of the process lists its items under it; a cancelled one is left out.
    for (const auto& [nota, cancelada] : {std::pair{901, false}, std::pair{902, true}}) {
        Executa(
            QStringLiteral("insert into notas(not_id,not_num,not_situacao,not_dh,not_dh_c,fis_cfop,"
                           "not_vtotal,ind_processo,not_uf)values(%1,%1,'N','2024-03-05 10:00:00',%2,1901,"
                           "30,40,'SP')")
                .arg(nota)
                .arg(cancelada ? "'2024-03-06'" : "null"));
        Executa(QStringLiteral("insert into itemns(itn_id,not_id,mat_id,mat_descricao,itn_quant,itn_prven,"
                               "itn_pm,itn_cfop,itn_bc_icms,itn_icms_st)values(%1,%1,'CH1','CHAPA DA NOTA',3,"
                               "10,'N',1901,0,0)")
                    .arg(nota));
    }
    l = Processos::LinhasEstoqueProcesso(40);
    EXPECT_TRUE(l.contains("Notas Fiscais do Processo:"));
    EXPECT_TRUE(l.contains("ID Nota: 901     Num. Nota: 901     Data Nota: 05/03/2024     CFOP: 1901     "
                           "Valor Total: 30,00"));
    EXPECT_TRUE(l.contains(Processos::LinhaMaterial("CH1", "CHAPA DA NOTA", Moeda(3), Moeda(10))));
    EXPECT_FALSE(l.join(u'\n').contains("ID Nota: 902"));
    Executa("delete from itemns");
    Executa("delete from notas");

    Executa(
        "insert into industrializacao_trans(ind_trans,ind_id_o,ind_id_d,ind_dh,mat_id,ind_quant,ind_custo,"
        "usu_id) values(1,41,40,current_timestamp,'TB1',1,2,7)");
    l = Processos::LinhasEstoqueProcesso(40);
    EXPECT_TRUE(l.contains("Transferências entre processos - Entradas:"));
    EXPECT_FALSE(l.contains("Transferências entre processos - Saídas:"));
    EXPECT_TRUE(l.last().startsWith("             41  "));
    EXPECT_TRUE(Processos::LinhasEstoqueProcesso(99).isEmpty());
}

TEST_F(TelasProcessos, SubstituicaoDeBensDaEmpresaNaoMoveEstoqueProprio) {
    Processo(50, "R", 5915);
    NoProcesso(50, 1, 5, 4);
    const auto linha = Processos::LeMaterial(50, "CH1");
    ASSERT_TRUE(linha);
    const int rs = Remessas::CadastraSubstituicao(Le(50), *linha, 2, 0, 0, "CH2");
    ASSERT_GT(rs, 0);
    EXPECT_EQ(Linha(50, 1), "3.00@4.00");
    EXPECT_EQ(Linha(50, 2), "2.00@4.00");
    EXPECT_EQ(Texto("select coalesce(est_id,-9)||':'||cast(rs_quant_pen as integer) from remessa_subs"),
              "-9:0");
    EXPECT_EQ(Texto("select coalesce(est_id,-9)||':'||mat_pk from remessa_subs_dev"), "-9:2");
    EXPECT_EQ(Conta("select count(*) from fluxo_novo"), 0);
}

TEST_F(TelasProcessos, SubstituicaoDeTerceirosTrocaComEstoqueProprio) {
    Processo(51, "R", 1915);
    NoProcesso(51, 1, 5, 4);
    InsereSaldo(1, 2, 10);
    const auto linha = Processos::LeMaterial(51, "CH1");
    // The substitute is short in the origin place: nothing is written.
    Roteiro().EsperaMensagem();
    EXPECT_EQ(Remessas::CadastraSubstituicao(Le(51), *linha, 2, 2, 3, "CH2"), 0);
    EXPECT_EQ(Conta("select count(*) from remessa_subs"), 0);

    EXPECT_GT(Remessas::CadastraSubstituicao(Le(51), *linha, 2, 2, 1, "CH2"), 0);
    EXPECT_EQ(Linha(51, 1), "3.00@4.00");
    EXPECT_EQ(Linha(51, 2), "2.00@4.00");
    EXPECT_EQ(Saldo(2, 1), 2); // the leaving material into the destination place
    EXPECT_EQ(Saldo(1, 2), 8); // the substitute out of the origin place
    EXPECT_EQ(Conta("select count(*) from fluxo_novo where flu_tipo=17"), 2);
}

// Goods sold by weight: 2,5 kg of a third party's material taken into the own place and given back in
// two halves, each figure exact; the quantity prompt takes the fraction where the product does.
TEST_F(TelasProcessos, TransferenciaFracionadaParaProprioEDevolucaoExatas) {
    Processo(63, "R", 1915);
    NoProcesso(63, 1, 2.5, 4);
    QuantFracionada = u'S';
    Moeda quant;
    Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = 2.5},
                       "Informe a quantidade: (de 0,0001 a 2,5)");
    ASSERT_TRUE(Remessas::PedeQuantidade(Moeda::DeDouble(2.5), "CH1", quant));
    EXPECT_EQ(quant, Moeda::DeDouble(2.5));
    const int rs = Remessas::TransfereParaProprio(Le(63), *Processos::LeMaterial(63, "CH1"), quant, 2);
    ASSERT_GT(rs, 0);
    EXPECT_EQ(Linha(63, 1), "-");
    EXPECT_DOUBLE_EQ(Saldo(2, 1), 2.5);
    for (const double pendente : {1.25, 0.0}) {
        EXPECT_TRUE(Remessas::DevolveTransferencia(Le(63), rs, 2, "CH1", Moeda::DeDouble(1.25)));
        EXPECT_DOUBLE_EQ(
            ValorTeste(QStringLiteral("select rs_quant_pen from remessa_subs where rs_id=%1").arg(rs))
                .toDouble(),
            pendente);
    }
    EXPECT_EQ(Linha(63, 1), "2.50@4.00");
    EXPECT_DOUBLE_EQ(Saldo(2, 1), 0);
    // Whole numbers where fractions are off: 2,5 of 5 is refused with the range.
    QuantFracionada = u'N';
    Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = 2.5}, "Informe a quantidade:");
    Roteiro().EsperaMensagem("Quantidade Inválida.\rO valor aceito vai de 1 a 5.");
    EXPECT_FALSE(Remessas::PedeQuantidade(Moeda(5), "CH1", quant));
}

TEST_F(TelasProcessos, TransferenciaParaProprioEDevolucaoEmPartes) {
    Processo(60, "R", 5915);
    NoProcesso(60, 1, 5, 4);
    // Company goods: nothing happens.
    EXPECT_EQ(Remessas::TransfereParaProprio(Le(60), *Processos::LeMaterial(60, "CH1"), 5, 2), 0);
    EXPECT_FALSE(Remessas::DevolveTransferencia(Le(60), 1, 2, "CH1", 1));
    EXPECT_EQ(Linha(60, 1), "5.00@4.00");

    Processo(61, "R", 1915);
    NoProcesso(61, 1, 5, 4);
    const int rs = Remessas::TransfereParaProprio(Le(61), *Processos::LeMaterial(61, "CH1"), 5, 2);
    ASSERT_GT(rs, 0);
    EXPECT_EQ(Linha(61, 1), "-");
    EXPECT_EQ(Saldo(2, 1), 5);
    EXPECT_EQ(Situacao(61), "A"); // owes the transfer back
    Roteiro().EsperaMensagem("Esse processo não pode ser fechado.");
    EXPECT_FALSE(Processos::FechaProcesso(61));

    EXPECT_TRUE(Remessas::DevolveTransferencia(Le(61), rs, 2, "CH1", 2));
    EXPECT_EQ(
        Texto(
            QStringLiteral("select cast(rs_quant_pen as integer) from remessa_subs where rs_id=%1").arg(rs)),
        "3");
    // More than is pending (the place holds enough): refused with nothing written.
    Executa("update materiais_saldo set ms_saldo=ms_saldo+5 where est_id=2 and mat_pk=1");
    Roteiro().EsperaMensagem("Quantidade Inválida.");
    EXPECT_FALSE(Remessas::DevolveTransferencia(Le(61), rs, 2, "CH1", 4));
    EXPECT_EQ(Conta("select count(*) from remessa_subs_dev"), 1);

    EXPECT_TRUE(Remessas::DevolveTransferencia(Le(61), rs, 2, "CH1", 3));
    EXPECT_EQ(Linha(61, 1), "5.00@4.00");
    EXPECT_EQ(Saldo(2, 1), 5);
    EXPECT_EQ(Conta("select count(*) from remessa_subs where rs_quant_pen>0"), 0);
    Executa("delete from industrializacao where ind_processo=61");
    EXPECT_TRUE(Processos::FechaProcesso(61));
}

TEST_F(TelasProcessos, ProcessoAvulsoAdaptaOCfop) {
    const struct {
        int tipo, pessoa, cfop;
        QString ind_tipo;
    } casos[] = {
        {11, Distante, 6915, "R"}, // "Envio para conserto" to another state
        {3, Cliente, 1915, "R"},
        {10, Cliente, 1901, "P"},
        {19, Distante, 6901, "C"},
    };
    for (const auto& c : casos) {
        const int n = Remessas::CriaProcessoAvulso(c.tipo, c.pessoa);
        ASSERT_GT(n, 0);
        EXPECT_EQ(
            Texto(QStringLiteral("select ind_cfop||ind_tipo||ind_situacao||p_id from industrializacao_pro "
                                 "where ind_processo=%1")
                      .arg(n)),
            QString::number(c.cfop) + c.ind_tipo + "A" + QString::number(c.pessoa));
    }
    Roteiro().EsperaMensagem("É necessário filtrar um tipo de pocesso.");
    EXPECT_EQ(Remessas::CriaProcessoAvulso(2, Cliente), 0);
}

TEST_F(TelasProcessos, TransferirTodosFechaAOrigem) {
    Processo(70, "R", 1915);
    Processo(71, "R", 1915, "F");
    Processo(72, "R", 1915, "A", Outro);
    NoProcesso(70, 1, 1, 1);
    NoProcesso(70, 2, 2, 2);
    NoProcesso(70, 3, 3, 3);
    std::optional<Autorizacao> autorizado = JaAutorizado();
    Roteiro().EsperaMensagem("O processo informado não é de CLIENTE DO PROCESSO.");
    EXPECT_FALSE(Remessas::TransfereTodos(Le(70), 72));
    {
        // The switch lets the move go to another person's process, each move authorized by an
        // administrator.
        InterruptorTeste outraPessoa(TdmoB::InterruptorProcessosOutraPessoa, Cnpj);
        AutorizaAdministrador(false);
        EXPECT_FALSE(Remessas::TransfereTodos(Le(70), 72));
    }
    EXPECT_TRUE(Remessas::TransfereTodos(Le(70), 71));
    EXPECT_EQ(Conta("select count(*) from industrializacao_trans where ind_id_o=70 and ind_id_d=71"), 3);
    EXPECT_EQ(Linha(71, 3), "3.00@3.00");
    EXPECT_EQ(Situacao(70), "F");
    EXPECT_EQ(Situacao(71), "A");
}

// A move of every material to another person's process is authorized for that move alone and recorded
// with it: a wrong password, a destination refused after the authorization or a move failing in the
// database leave no record, nor does a later write of the screen. The screen's own authorization of manual
// changes, recorded already, is not recorded again; one still waiting is not recorded by a closing.
TEST_F(TelasProcessos, TransferenciaParaOutraPessoaRegistraAutorizacaoSoComOMovimento) {
    InterruptorTeste outraPessoa(TdmoB::InterruptorProcessosOutraPessoa, Cnpj);
    const QString operacao = NomeOperacao(OperacaoGuardada::AlterarProcessosDeIndustrializacao);
    const auto registros = [&operacao](const QString& motivo) {
        return Conta("select count(*) from autorizacao_operacao where auo_operacao='" + operacao +
                     "' and auo_motivo containing '" + motivo + "'");
    };
    enum class Fim { SenhaErrada, CfopDiferente, Falhou, Feita };
    for (const Fim fim : {Fim::SenhaErrada, Fim::CfopDiferente, Fim::Falhou, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        Limpa();
        Processo(79, "R", 1915);
        Processo(72, "R", 1915, "A", Outro);
        Processo(73, "R", 2915, "A", Outro);
        Processo(74, "R", 1915); // empty: closed by the screen afterwards
        NoProcesso(79, 1, 1, 1);
        NoProcesso(79, 2, 2, 2);
        TfrmRemessa f;
        f.cboT->setCurrentIndex(1);
        f.AtualizaProcessos(true);
        ASSERT_TRUE(f.ProcessoAtual());
        ASSERT_EQ(f.ProcessoAtual()->numero, 79);
        // The screen's manual changes were authorized and recorded by an earlier change.
        f.autorizado = JaAutorizado();
        f.autorizado->RegistraSo();
        Executa("delete from autorizacao_operacao");
        const int destino = fim == Fim::CfopDiferente ? 73 : 72;
        {
            AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
            Roteiro().RespondeSN(true, "transferir todos os materiais");
            Roteiro().Responde(TipoDialogo::PedeValor, Numero(destino),
                               "Digite o Número do Processo de Destino:");
            if (fim == Fim::SenhaErrada) Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            if (fim == Fim::CfopDiferente) Roteiro().EsperaMensagem("Cfop diferente entre os processos.");
            std::optional<FalhaNaLinha> falha;
            if (fim == Fim::Falhou) {
                falha.emplace("INDUSTRIALIZACAO_TRANS", 1, "insert");
                Roteiro().EsperaMensagem();
            }
            f.TransferirTodosClick();
            EXPECT_EQ(administrador.operacoes, QStringList{operacao});
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        const bool feita = fim == Fim::Feita;
        EXPECT_EQ(Conta("select count(*) from industrializacao_trans where ind_id_o=79"), feita ? 2 : 0);
        EXPECT_EQ(Linha(72, 2), feita ? "2.00@2.00" : "-");
        EXPECT_EQ(registros(QStringLiteral("Processo 79 para o processo %1, de outra pessoa").arg(destino)),
                  feita ? 1 : 0);
        EXPECT_EQ(Conta("select count(*) from autorizacao_operacao"), feita ? 1 : 0);
        // A later write of the screen records nothing that was left waiting.
        Executa("delete from autorizacao_operacao");
        f.FecharVaziosClick();
        EXPECT_EQ(Situacao(74), "F");
        EXPECT_EQ(Conta("select count(*) from autorizacao_operacao"), 0);
    }
    // The screen's authorization still waiting for its first manual change: closings don't record it.
    Processo(75, "R", 1915);
    TfrmRemessa f;
    f.autorizado = JaAutorizado();
    f.FecharVaziosClick();
    EXPECT_EQ(Situacao(75), "F");
    EXPECT_EQ(Conta("select count(*) from autorizacao_operacao"), 0);
    EXPECT_FALSE(f.autorizado->Registrada());
}

TEST_F(TelasProcessos, ListagensDaTelaDeRemessas) {
    Processo(80, "R", 1915);
    Processo(81, "R", 5915);
    NoProcesso(80, 1, 2, 3);
    NoProcesso(81, 3, 1, 100);
    const QStringList total = Remessas::LinhasEstoqueTotal(1, Remessas::Tipos()[1].texto, 0);
    EXPECT_TRUE(total.contains("Filtragem por TIPO: Todos de terceiros em poder da empresa"));
    EXPECT_TRUE(total.join('\n').contains("CH1"));
    EXPECT_FALSE(total.join('\n').contains("TB1"));
    EXPECT_TRUE(total.last().startsWith("Total:        "));
    EXPECT_TRUE(total.last().endsWith(" 6,00"));

    const QStringList umAUm = Remessas::LinhasProcessosUmAUm({80, 81});
    EXPECT_EQ(umAUm.filter("Processo: ").size(), 2);
    EXPECT_TRUE(umAUm.contains("Processo: 81      Tipo: Remessa      Cfop: 5915      Situacao: Aberto"));
    EXPECT_TRUE(Remessas::LinhasProcessosUmAUm({}).isEmpty());
}

TEST_F(TelasProcessos, TelaDeIndustrializacaoListaSoSeusCfops) {
    Processo(90, "P", 1901, "F");
    Processo(91, "R", 1915);
    Processo(92, "C", 5901);
    NoProcesso(92, 1, 4, 2);
    TfrmIndust f;
    f.cboS->setCurrentIndex(0);
    f.AtualizaProcessos();
    QStringList listados;
    for (int i = 0; i < f.grd->model()->rowCount(); ++i)
        listados << f.grd->model()->index(i, 0).data().toString();
    EXPECT_EQ(listados, (QStringList{"90", "92"}));
    ASSERT_TRUE(f.ProcessoAtual());
    EXPECT_EQ(f.ProcessoAtual()->numero, 92); // the newest selected
    EXPECT_EQ(f.MaterialAtual(), "CH1");
}

TEST_F(TelasProcessos, TelaDeRemessasFiltraPorTipoENota) {
    Processo(93, "R", 1915);
    Processo(94, "R", 5915);
    TfrmRemessa f;
    f.cboT->setCurrentIndex(1);
    f.AtualizaProcessos(true);
    ASSERT_TRUE(f.ProcessoAtual());
    EXPECT_EQ(f.ProcessosListados(), QList<int>{93});
    f.cboT->setCurrentIndex(0);
    f.not_num_fil = 12345; // no note with that number
    f.AtualizaProcessos(true);
    EXPECT_TRUE(f.ProcessosListados().isEmpty());
}

} // namespace

// Two workstations on the same process: what one took since the other read is refused as a whole.
TEST_F(TelasProcessos, SubstituicaoDuasEstacoesSubstitutoLevadoNadaFica) {
    Processo(52, "R", 1915);
    NoProcesso(52, 1, 5, 4);
    InsereSaldo(1, 2, 2);
    const auto linha = Processos::LeMaterial(52, "CH1");
    SegundaEstacao b;
    b.AntesDaEscrita([] {
        TdmoB::Movimenta_Estoque(1, "CH2", Moeda(-1), Moeda(), false, TdmoB::FluxoTransferenciaInterna, 999,
                                 -1, -1, QString());
    });
    Roteiro().EsperaMensagem("O ítem CH2 não tem saldo suficiente no estoque 1");
    EXPECT_EQ(Remessas::CadastraSubstituicao(Le(52), *linha, 2, 2, 1, "CH2"), 0);
    EXPECT_EQ(Conta("select count(*) from remessa_subs"), 0);
    EXPECT_EQ(Conta("select count(*) from remessa_subs_dev"), 0);
    EXPECT_EQ(Conta("select count(*) from fluxo_remessa"), 0);
    EXPECT_EQ(Linha(52, 1), "5.00@4.00");
    EXPECT_EQ(Linha(52, 2), "-");
    EXPECT_EQ(Saldo(2, 1), 0);
    EXPECT_EQ(Saldo(1, 2), 1); // only the other workstation's exit
}

TEST_F(TelasProcessos, DevolucaoDuasEstacoesProprioLevadoNadaFica) {
    Processo(62, "R", 1915);
    NoProcesso(62, 1, 5, 4);
    const int rs = Remessas::TransfereParaProprio(Le(62), *Processos::LeMaterial(62, "CH1"), 5, 2);
    ASSERT_GT(rs, 0);
    SegundaEstacao b;
    b.AntesDaEscrita([] {
        TdmoB::Movimenta_Estoque(2, "CH1", Moeda(-4), Moeda(), false, TdmoB::FluxoTransferenciaInterna, 999,
                                 -1, -1, QString());
    });
    Roteiro().EsperaMensagem("O ítem CH1 não tem saldo suficiente no estoque 2");
    EXPECT_FALSE(Remessas::DevolveTransferencia(Le(62), rs, 2, "CH1", 3));
    EXPECT_EQ(Conta(QStringLiteral("select rs_quant_pen from remessa_subs where rs_id=%1").arg(rs)), 5);
    EXPECT_EQ(Conta("select count(*) from remessa_subs_dev"), 0);
    EXPECT_EQ(Linha(62, 1), "-");
    EXPECT_EQ(Saldo(2, 1), 1);
}

TEST_F(TelasProcessos, TransferenciaDuasEstacoesOrigemLevadaNadaMove) {
    Processo(80, "R", 1915);
    Processo(81, "R", 1915);
    NoProcesso(80, 1, 5, 4);
    SegundaEstacao b;
    b.AntesDaEscrita([] {
        TdmoB::Movimenta_Est_Indust(0, u'R', 80, Cliente, "CH1", Moeda(-4), Moeda(),
                                    TdmoB::FluxoRemessaManual, 0);
    });
    Roteiro().EsperaMensagem("Não existe saldo suficiente no processo 80");
    EXPECT_FALSE(
        Processos::MoveEntreProcessos(Remessas::MovimentoRemessa(Le(80)), Le(81), "CH1", Moeda(3), Moeda(4)));
    EXPECT_EQ(Linha(80, 1), "1.00@4.00");
    EXPECT_EQ(Linha(81, 1), "-");
    EXPECT_EQ(Conta("select count(*) from industrializacao_trans"), 0);
}

TEST_F(TelasProcessos, FecharProcessoQueOutraEstacaoAbasteceuRecusado) {
    Processo(90, "R", 1915);
    SegundaEstacao b;
    b.AntesDaEscrita([] {
        TdmoB::Movimenta_Est_Indust(0, u'R', 90, Cliente, "CH1", Moeda(2), Moeda(3),
                                    TdmoB::FluxoRemessaManual, 0);
    });
    Roteiro().EsperaMensagem("Esse processo não pode ser fechado.");
    EXPECT_FALSE(Processos::FechaProcesso(90));
    EXPECT_EQ(Situacao(90), "A");
    EXPECT_EQ(Linha(90, 1), "2.00@3.00");
}

TEST_F(TelasProcessos, ProcessosAvulsosDeDuasEstacoesTemNumerosProprios) {
    int deB = 0;
    SegundaEstacao b;
    b.AntesDaEscrita([&deB] { deB = Remessas::CriaProcessoAvulso(3, Cliente); });
    const int deA = Remessas::CriaProcessoAvulso(3, Cliente);
    ASSERT_GT(deA, 0);
    ASSERT_GT(deB, 0);
    EXPECT_NE(deA, deB);
    EXPECT_EQ(Conta("select count(distinct ind_processo) from industrializacao_pro"), 2);
}

// A failure on any row of a move between processes leaves both as they were.
TEST_F(TelasProcessos, FalhaNoMeioDaTransferenciaEntreProcessosDesfazTudo) {
    Processo(73, "R", 1915);
    Processo(74, "R", 1915);
    NoProcesso(73, 1, 1, 1);
    NoProcesso(73, 2, 2, 2);
    NoProcesso(73, 3, 3, 3);
    const auto inalterados = [] {
        EXPECT_EQ(Linha(73, 1), "1.00@1.00");
        EXPECT_EQ(Linha(73, 3), "3.00@3.00");
        EXPECT_EQ(Conta("select count(*) from industrializacao where ind_processo=74"), 0);
        EXPECT_EQ(Conta("select count(*) from industrializacao_trans"), 0);
        EXPECT_EQ(Conta("select count(*) from fluxo_remessa"), 0);
        EXPECT_EQ(Situacao(73), "A");
    };
    {
        FalhaNaLinha falha("INDUSTRIALIZACAO_TRANS", 1, "insert");
        Roteiro().EsperaMensagem();
        EXPECT_FALSE(Processos::MoveEntreProcessos(Remessas::MovimentoRemessa(Le(73)), Le(74), "CH1",
                                                   Moeda(1), Moeda(1)));
        inalterados();
    }
    {
        FalhaNaLinha falha("INDUSTRIALIZACAO_TRANS", 3, "insert");
        std::optional<Autorizacao> autorizado = JaAutorizado();
        Roteiro().EsperaMensagem();
        EXPECT_FALSE(Remessas::TransfereTodos(Le(73), 74));
        inalterados();
    }
}

// Both workstations move from the same process row at one instant: one move only, never below zero.
TEST_F(TelasProcessos, MovimentoEntreProcessosDuasEstacoesNoMesmoInstante) {
    CorridaEstacoes corrida(QStringLiteral("move_processo"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    int rodadas = 0;
    QSet<QString> recusas;
    for (; rodadas < 50 && corrida.NoPrazo(); ++rodadas) {
        Limpa();
        Processo(80, "R", 1915);
        Processo(81, "R", 1915);
        NoProcesso(80, 1, 5, 4);
        const QStringList r = corrida.Rodada({QString(), QString()});
        ASSERT_EQ(r.size(), 2);
        EXPECT_EQ(r.count(QStringLiteral("ok")), 1) << r.join(" / ").toStdString();
        for (const QString& resposta : r)
            if (resposta != u"ok")
                EXPECT_TRUE(resposta.startsWith("recusa: ") && resposta.size() > 8) << resposta.toStdString();
        EXPECT_EQ(Linha(80, 1), "2.00@4.00") << "rodada " << rodadas;
        EXPECT_EQ(Linha(81, 1), "3.00@4.00") << "rodada " << rodadas;
        EXPECT_EQ(Conta("select count(*) from industrializacao_trans"), 1);
        EXPECT_EQ(Conta("select count(*) from fluxo_remessa"), 2);
        for (const QString& resposta : r)
            if (resposta != u"ok") recusas.insert(resposta.left(60));
        if (HasFailure()) break;
    }
    RecordProperty("rodadas", rodadas);
    RecordProperty("recusas", QStringList(recusas.begin(), recusas.end()).join(" | ").toStdString());
    ConfereRodadas(rodadas, 50);
}

// What a note gathers before it is confirmed: the accounting codes of its CFOPs, a silent reference to
// another note, the transport of a transfer note and the industrialisation process of a remittance.
#include "core/reivindica_registro.h"
#include "notes/contabil_nota.h"
#include "notes/contabil_nota_transporte.h"
#include "notes/frmreferencias_regras.h"
#include "tests/notes/estoque_nota_apoio.h"
#include "tests/notes/formularios_valores.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/segunda_estacao.h"

#include "core/varglobal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class DadosDaNota : public BancoEstoqueNota {
protected:
    void SetUp() override {
        BancoEstoqueNota::SetUp();
        for (const char* tabela : {"vesko_inf_transp_t", "vesko_inf_transp_mot"})
            ExecutaTeste(
                QStringLiteral("delete from %1 where nome starting with 'EN '").arg(QLatin1String(tabela)));
        ExecutaTeste("delete from vesko_inf_transp_vei where placa starting with 'EN'");
        Pessoa(8072, "CLIENTE PROCESSO");
        Pessoa(8073, "OUTRA EMPRESA");
    }
    void TearDown() override {
        for (const char* tabela : {"vesko_inf_transp_t", "vesko_inf_transp_mot"})
            ExecutaTeste(
                QStringLiteral("delete from %1 where nome starting with 'EN '").arg(QLatin1String(tabela)));
        ExecutaTeste("delete from vesko_inf_transp_vei where placa starting with 'EN'");
        BancoEstoqueNota::TearDown();
    }
    static void Codigo(int id, int cfop, int codigo, const QString& cnpj = {}) {
        ExecutaTeste(
            QStringLiteral("insert into cod_contabil(cc_id,cc_cfop,cc_cod,cc_descricao,cc_cnpj)values("
                           "%1,%2,%3,'CODIGO %3',%4)")
                .arg(id)
                .arg(cfop)
                .arg(codigo)
                .arg(cnpj.isEmpty() ? QStringLiteral("null") : "'" + cnpj + "'"));
    }
    // A quote with one item of each CFOP, for the partner `cnpj`.
    static void NotaComCfops(int id, std::initializer_list<int> cfops,
                             const QString& cnpj = "11222333000181") {
        Nota(id, "cc_cod2=99");
        for (int cfop : cfops) {
            const int item = Item(id, {.quant = 1, .mat = QString()});
            ExecutaTeste(QStringLiteral("update itemns set itn_cfop=%1 where itn_id=%2").arg(cfop).arg(item));
        }
        ExecutaTeste(
            QStringLiteral("insert into notas_dest(not_id,dest_cnpj_cpf)values(%1,'%2')").arg(id).arg(cnpj));
    }
    static QVariant Cod(int id, int n) {
        return ValorTeste(QStringLiteral("select cc_cod%1 from notas where not_id=%2").arg(n).arg(id));
    }
};

TEST_F(DadosDaNota, CodigoDoParceiroTomadoSemPergunta) {
    Codigo(7700, 5102, 11);
    Codigo(7701, 5102, 22, "11222333000181");
    NotaComCfops(7760, {5102});
    EXPECT_TRUE(DefineCodigoContabil(7760));
    EXPECT_EQ(Cod(7760, 1).toInt(), 22);
    // One CFOP: the second code stays as it was.
    EXPECT_EQ(Cod(7760, 2).toInt(), 99);

    // A CFOP without codes writes nothing.
    NotaComCfops(7761, {5405});
    EXPECT_TRUE(DefineCodigoContabil(7761));
    EXPECT_TRUE(Cod(7761, 1).isNull());
}

TEST_F(DadosDaNota, VariosCodigosEscolhidosPeloUsuario) {
    FormulariosRoteiro formularios;
    Codigo(7702, 5102, 11);
    Codigo(7703, 5102, 12);
    Codigo(7704, 6102, 33);
    NotaComCfops(7762, {6102, 5102}, "99888777000166");
    QString titulo;
    formularios.Busca("12", &titulo);
    EXPECT_TRUE(DefineCodigoContabil(7762));
    EXPECT_EQ(titulo, "Selecione o Código Contabil: 5102");
    EXPECT_EQ(Cod(7762, 1).toInt(), 12);
    EXPECT_EQ(Cod(7762, 2).toInt(), 33);

    // An abandoned choice gives false; the code written before it stays.
    Codigo(7705, 6102, 34);
    NotaComCfops(7763, {5102, 6102}, "99888777000166");
    formularios.Busca("11");
    formularios.Busca({});
    EXPECT_FALSE(DefineCodigoContabil(7763));
    EXPECT_EQ(Cod(7763, 1).toInt(), 11);
    EXPECT_EQ(Cod(7763, 2).toInt(), 99);
}

TEST_F(DadosDaNota, CodigosRetroativosDoPeriodo) {
    Codigo(7706, 5102, 44);
    NotaComCfops(7764, {5102});
    NotaComCfops(7765, {5102});
    NotaComCfops(7766, {5102});
    NotaComCfops(7767, {5102});
    AlteraNota(7765, "not_situacao='N'");
    AlteraNota(7766, "not_situacao='N',not_dh_c='2024-05-21 10:00:00'");
    AlteraNota(7767, "not_situacao='N',not_dh='2024-05-22 09:00:00'");

    RespostaDialogo periodo;
    periodo.confirmado = true;
    periodo.data1 = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    periodo.data2 = QDateTime(QDate(2024, 5, 21), QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeIntervaloDatas, periodo, "Determine o período:");
    NotaS::PreencherCdigosdeIntegraoContabilRetroativos1Click();
    EXPECT_EQ(Cod(7765, 1).toInt(), 44);
    for (int quieta : {7764, 7766, 7767})
        EXPECT_TRUE(Cod(quieta, 1).isNull()) << quieta;

    Roteiro().Cancela(TipoDialogo::PedeIntervaloDatas);
    NotaS::PreencherCdigosdeIntegraoContabilRetroativos1Click();
    EXPECT_TRUE(Cod(7767, 1).isNull());
}

TEST_F(DadosDaNota, ReferenciaSilenciosaNaoAvisa) {
    Nota(7768);
    Nota(7769, "not_situacao='N',not_num=77");
    ExecutaTeste("insert into notas_dest(not_id,dest_cnpj_cpf)values(7769,'52998224725')");
    // A paper note of a person, and a quote: refused without a word.
    EXPECT_FALSE(InsereNFrefNota(7768, 7769, true));
    EXPECT_FALSE(InsereNFrefNota(7768, 7768, true));
    EXPECT_FALSE(InsereNFrefNota(7768, 0, false));
    EXPECT_EQ(Numero("select count(*) from notas_nfref where not_id=7768"), 0);
}

// The transport dialog as the menu item fills it, answered by `responde`.
void EsperaTransporte(FormulariosRoteiro& formularios, std::function<void(TfrmInf_Transt&)> responde) {
    formularios.Espera([responde](QDialog& f) -> int {
        auto* t = qobject_cast<TfrmInf_Transt*>(&f);
        if (!t) {
            ADD_FAILURE() << "not the transport dialog: " << f.metaObject()->className();
            return int(QDialog::Rejected);
        }
        responde(*t);
        return t->result();
    });
}

TEST_F(DadosDaNota, TransporteDaTransferenciaGuardado) {
    FormulariosRoteiro formularios;
    for (const char* nome : {"EN TRANSP A", "EN TRANSP B"})
        ExecutaTeste(
            QStringLiteral("insert into vesko_inf_transp_t(nome)values('%1')").arg(QLatin1String(nome)));
    ExecutaTeste("insert into vesko_inf_transp_mot(nome,cpf)values('EN JOAO','12345678909')");
    ExecutaTeste("insert into vesko_inf_transp_vei(placa)values('ENA1B23')");
    Nota(7770, "not_tipo='TE'");
    ExecutaTeste("insert into notas_transp_transf(not_id,nome_transportadora,nome_motorista,cpf_motorista,"
                 "placa_veiculo)values(7770,'EN TRANSP B','EN SEM CADASTRO','11144477735','ENZ9Z99')");

    EsperaTransporte(formularios, [](TfrmInf_Transt& t) {
        EXPECT_EQ(t.lab->text(), "Informe os dados de transporte solicitados:");
        EXPECT_EQ(t.labT1->text(), "Nome da transportadora");
        EXPECT_EQ(t.labT2->text(), "Nome do motorista do caminhão");
        EXPECT_EQ(t.labT3->text(), "CPF motorista do caminhão");
        EXPECT_EQ(t.labT4->text(), "Placa do veículo");
        EXPECT_EQ(t.cboT1->currentText(), "EN TRANSP B");
        // A driver not in the list shows as typed; a plate not in the list is not selected.
        EXPECT_EQ(t.cboT2->currentText(), "EN SEM CADASTRO");
        EXPECT_EQ(t.cboT4->currentIndex(), -1);
        EXPECT_EQ(t.edtT3->text(), "11144477735");
        EXPECT_EQ(t.edtT3->maxLength(), 11);
        EXPECT_EQ(t.op, u'B');
        t.cboT1->setCurrentIndex(t.cboT1->findText("EN TRANSP A"));
        t.cboT2->setEditText("EN O'HARA");
        t.cboT4->setCurrentIndex(t.cboT4->findText("ENA1B23"));
        t.cmdSeguir->click();
    });
    NotaS::Definirdadosdetransporte1Click(7770);
    const QString linha = " from notas_transp_transf where not_id=7770";
    EXPECT_EQ(Texto("select nome_transportadora" + linha), "EN TRANSP A");
    EXPECT_EQ(Texto("select nome_motorista" + linha), "EN OHARA");
    EXPECT_EQ(Texto("select cpf_motorista" + linha), "11144477735");
    EXPECT_EQ(Texto("select placa_veiculo" + linha), "ENA1B23");

    // Cancelling writes nothing.
    EsperaTransporte(formularios, [](TfrmInf_Transt& t) {
        t.cboT1->setCurrentIndex(-1);
        t.cmdCancelar->click();
    });
    NotaS::Definirdadosdetransporte1Click(7770);
    EXPECT_EQ(Texto("select nome_transportadora" + linha), "EN TRANSP A");

    // Four empty values are stored and cleared away at once.
    Nota(7771, "not_tipo='TE'");
    EsperaTransporte(formularios, [](TfrmInf_Transt& t) {
        EXPECT_EQ(t.cboT1->currentIndex(), -1);
        t.cmdSeguir->click();
    });
    NotaS::Definirdadosdetransporte1Click(7771);
    EXPECT_EQ(Numero("select count(*) from notas_transp_transf where not_id=7771"), 0);

    // Another kind of note opens nothing.
    Nota(7772);
    NotaS::Definirdadosdetransporte1Click(7772);
    EXPECT_EQ(formularios.Abertos().size(), 3u);
}

// Another workstation writes the note's transport data while the dialog is open: its values stay and the
// person is told, whether the row was there when the dialog showed it or not.
TEST_F(DadosDaNota, TransporteGravadoEmOutraEstacaoNaoESobrescrito) {
    FormulariosRoteiro formularios;
    ExecutaTeste("insert into vesko_inf_transp_t(nome)values('EN TRANSP C')");
    Nota(7773, "not_tipo='TE'");
    Nota(7774, "not_tipo='TE'");
    ExecutaTeste("insert into notas_transp_transf(not_id,nome_transportadora,nome_motorista,cpf_motorista,"
                 "placa_veiculo)values(7773,'EN TRANSP C','EN JOSE','11144477735','ENA1B23')");
    const struct {
        int nota;
        const char* outraEstacao;
    } casos[] = {
        {7773, "update notas_transp_transf set nome_motorista='EN OUTRA' where not_id=7773"},
        {7774, "insert into notas_transp_transf(not_id,nome_transportadora,nome_motorista,cpf_motorista,"
               "placa_veiculo)values(7774,'EN TRANSP C','EN OUTRA','11144477735','ENA1B23')"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nota);
        EsperaTransporte(formularios, [&c](TfrmInf_Transt& t) {
            ExecutaTeste(QString::fromUtf8(c.outraEstacao));
            t.cboT2->setEditText("EN DESTA ESTACAO");
            t.cmdSeguir->click();
        });
        Roteiro().EsperaMensagem(MsgRegistroMudouOutraEstacao);
        NotaS::Definirdadosdetransporte1Click(c.nota);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(
            Texto(
                QStringLiteral("select nome_motorista from notas_transp_transf where not_id=%1").arg(c.nota)),
            "EN OUTRA");
    }
}

TEST_F(DadosDaNota, ProcessoNovoComONumeroSeguinte) {
    const int anterior = Processo(8073, "C", 5901);
    Nota(7775, "fis_cfop=5901,p_id=8072");
    Roteiro().RespondeSN(true, "Este é um novo processo de industrialização?");
    Roteiro().EsperaMensagem(
        QStringLiteral("Processo %1 criado.\r\rContratação de Serviço de Industrialização.")
            .arg(anterior + 1));
    EXPECT_TRUE(NotaS::DefineProcessoNota(7775));
    const QString proc = QStringLiteral(" from industrializacao_pro where ind_processo=%1").arg(anterior + 1);
    EXPECT_EQ(Numero("select ind_processo from notas where not_id=7775"), anterior + 1);
    EXPECT_EQ(TextoChar("select ind_tipo" + proc), "C");
    EXPECT_EQ(TextoChar("select ind_situacao" + proc), "A");
    EXPECT_EQ(Numero("select ind_cfop" + proc), 5901);
    EXPECT_EQ(Numero("select not_id" + proc), 7775);
    EXPECT_EQ(Numero("select p_id" + proc), 8072);

    // A quote that has its process is not asked again; a note of no remittance neither.
    EXPECT_TRUE(NotaS::DefineProcessoNota(7775));
    Nota(7776, "p_id=8072");
    EXPECT_TRUE(NotaS::DefineProcessoNota(7776));
    EXPECT_TRUE(Nulo("select ind_processo from notas where not_id=7776"));
}

TEST_F(DadosDaNota, ProcessoExistenteEscolhidoEConferido) {
    FormulariosRoteiro formularios;
    const int daPessoa = Processo(8072, "P", 1901);
    const int deOutra = Processo(8073, "P", 1901);
    const int outroTipo = Processo(8072, "C", 5901);
    const int outroCfop = Processo(8072, "P", 1949);

    // The person's open processes are offered.
    Nota(7777, "fis_cfop=5902,p_id=8072");
    formularios.Busca(QString::number(daPessoa));
    Roteiro().EsperaMensagem(
        QStringLiteral("Processo %1 aceito.\r\rPrestação de Serviço de Industrialização.").arg(daPessoa));
    EXPECT_TRUE(NotaS::DefineProcessoNota(7777));
    EXPECT_EQ(Numero("select ind_processo from notas where not_id=7777"), daPessoa);

    // Typed instead of chosen, each wrong process is refused with its reason.
    const struct {
        int numero;
        QString mensagem;
    } casos[] = {
        {deOutra, "O processo informado não é de CLIENTE PROCESSO."},
        {outroTipo, "O processo informado não é de Prestação de Serviço de Industrialização."},
        {outroCfop,
         QStringLiteral("Cfop do Processo %1 incompatível com o CFOP da nota. (1949 / 5902)").arg(outroCfop)},
        {99999, "O processo informado não existe."},
    };
    Nota(7778, "fis_cfop=5902,p_id=8072");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        formularios.Busca({});
        RespostaDialogo numero;
        numero.confirmado = true;
        numero.valor = c.numero;
        Roteiro().Responde(TipoDialogo::PedeValor, numero, "Informe o número do processo:");
        Roteiro().EsperaMensagem(c.mensagem);
        EXPECT_FALSE(NotaS::DefineProcessoNota(7778));
        EXPECT_TRUE(Nulo("select ind_processo from notas where not_id=7778"));
    }
    ASSERT_FALSE(Roteiro().Mostrados().empty());

    // Nothing chosen and nothing typed stops the caller.
    formularios.Busca({});
    Roteiro().Cancela(TipoDialogo::PedeValor);
    EXPECT_FALSE(NotaS::DefineProcessoNota(7778));
}

// What the choice was made on changed on another workstation before it was written: the other
// workstation's process or code stands, the caller is stopped and the user told.
TEST_F(DadosDaNota, DuasEstacoesProcessoOuCodigoDefinidoEmOutraEstacaoFica) {
    const int outro = Processo(8072, "C", 5901);
    Nota(7779, "fis_cfop=5901,p_id=8072");
    SegundaEstacao b;
    Roteiro().RespondeSN(true, "Este é um novo processo de industrialização?");
    Roteiro().Durante([&] {
        b.Faz([outro] {
            Bdfb->ExecSQL(QStringLiteral("update notas set ind_processo=%1 where not_id=7779").arg(outro));
        });
    });
    Roteiro().EsperaMensagem("A nota foi alterada em outra estação. O processo não foi definido.");
    EXPECT_FALSE(NotaS::DefineProcessoNota(7779));
    EXPECT_EQ(Numero("select ind_processo from notas where not_id=7779"), outro);
    EXPECT_EQ(Numero("select count(*) from industrializacao_pro where not_id=7779"), 0);

    FormulariosRoteiro formularios;
    Codigo(7707, 5102, 11);
    Codigo(7708, 5102, 12);
    NotaComCfops(7768, {5102}, "99888777000166");
    formularios.Busca("12");
    // its transaction still open while this one writes
    b.AbertaAntesDaEscrita({QStringLiteral("update notas set cc_cod1=11 where not_id=7768")},
                           QStringLiteral("update notas"));
    Roteiro().EsperaMensagem("A nota foi alterada em outra estação. Nada foi gravado.");
    EXPECT_FALSE(DefineCodigoContabil(7768));
    EXPECT_TRUE(b.Termina());
    EXPECT_EQ(Cod(7768, 1).toInt(), 11);
}

} // namespace

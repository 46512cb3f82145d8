// The lists of the transfer transport dialog: the driver's CPF, adding and removing behind the access
// code, the refresh from the maker's server (played by a loopback server) and leaving the dialog.
#include "core/dialogos.h"
#include "core/frmlocaliza.h"
#include "core/reivindica_registro.h"
#include "core/zorbdbgrid.h"
#include "notes/contabil_nota_transporte.h"
#include "notes/transporte_transf_listas.h"
#include "platform/caminhos.h"
#include "tests/notes/formularios_valores.h"
#include "tests/notes/nota_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/servidores_locais.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include <functional>
#include <map>
#include <optional>

namespace {

class TransporteTransf : public BancoNota {
protected:
    void SetUp() override {
        BancoNota::SetUp();
        Limpa();
    }
    void TearDown() override {
        Limpa();
        QFile::remove(plataforma::ArquivoPastaExecutavel("ZORB_INSTALACAO.INI"));
        BancoNota::TearDown();
    }
    static void Limpa() {
        ExecutaTeste("delete from vesko_inf_transp_t");
        ExecutaTeste("delete from vesko_inf_transp_mot");
        ExecutaTeste("delete from vesko_inf_transp_vei");
    }
    static int Conta(const QString& tabela, const QString& onde = QStringLiteral("1=1")) {
        return ValorTeste("select count(*) from " + tabela + " where " + onde).toInt();
    }
    static QString Cpf(const QString& nome) {
        return ValorTeste("select cpf from vesko_inf_transp_mot where nome='" + nome + "'")
            .toString()
            .trimmed();
    }
    static void Servidor(const QString& endereco) {
        QFile f(plataforma::ArquivoPastaExecutavel("ZORB_INSTALACAO.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[Fabricante]\nServidor=" + endereco + "\n").toUtf8());
    }
    // The dialog as its opener leaves it, lists loaded.
    static std::unique_ptr<TfrmInf_Transt> Dialogo() {
        auto t = std::make_unique<TfrmInf_Transt>();
        for (auto l :
             {ListaTransporte::Transportadoras, ListaTransporte::Motoristas, ListaTransporte::Placas})
            t->CarregaLista(l);
        return t;
    }
};

// The one-column pick list answered with the row reading `escolha`, or cancelled when empty; `antes` runs
// once the list is shown, before the choice.
void Escolhe(FormulariosRoteiro& formularios, const QString& titulo, const QString& escolha,
             std::function<void()> antes = {}) {
    formularios.Espera([titulo, escolha, antes](QDialog& f) -> int {
        auto* l = qobject_cast<TfrmLocaliza*>(&f);
        if (!l) return ADD_FAILURE() << "not a pick list", int(QDialog::Rejected);
        EXPECT_EQ(l->lab->text(), titulo);
        if (!escolha.isEmpty()) {
            while (l->Query1->canFetchMore())
                l->Query1->fetchMore();
            const int coluna = qMax(0, l->Query1->record().indexOf(l->campo));
            for (int linha = 0; linha < l->Query1->rowCount(); ++linha)
                if (l->Query1->index(linha, coluna).data().toString().trimmed() == escolha) {
                    if (antes) antes();
                    l->grd->setCurrentIndex(l->Query1->index(linha, 0));
                    l->Seguir();
                    return int(QDialog::Accepted);
                }
            ADD_FAILURE() << "not offered: " << escolha.toStdString();
        }
        l->cmdCancelar->click();
        return int(QDialog::Rejected);
    });
}

TEST_F(TransporteTransf, SemAutorizacaoOsBotoesNaoMudamNada) {
    ExecutaTeste("insert into vesko_inf_transp_t(nome)values('EN T1')");
    ExecutaTeste("insert into vesko_inf_transp_mot(nome,cpf)values('EN M1','11144477735')");
    ExecutaTeste("insert into vesko_inf_transp_vei(placa)values('ENA1B23')");
    auto t = Dialogo();
    for (QPushButton* b : {t->Button1, t->Button2, t->Button3, t->Button4, t->Button5, t->Button6}) {
        SCOPED_TRACE(b->objectName().toStdString());
        AutorizaAdministrador(false);
        b->click();
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(Conta("vesko_inf_transp_t"), 1);
    EXPECT_EQ(Conta("vesko_inf_transp_mot"), 1);
    EXPECT_EQ(Conta("vesko_inf_transp_vei"), 1);
    EXPECT_EQ(t->cboT1->count(), 1);
}

TEST_F(TransporteTransf, IncluirNasListas) {
    ExecutaTeste("insert into vesko_inf_transp_t(nome)values('EN T1')");
    ExecutaTeste("insert into vesko_inf_transp_mot(nome,cpf)values('EN M1','11144477735')");
    auto t = Dialogo();
    const struct {
        const char* caso;
        QPushButton* TfrmInf_Transt::*botao;
        std::vector<const char*> textos; // what the prompts get; nullptr cancels
        const char* mensagem;            // nullptr: none
        const char* tabela;
        int linhas;
    } casos[] = {
        {"transportadora nova", &TfrmInf_Transt::Button1, {"EN T2"}, "Inserida.", "vesko_inf_transp_t", 2},
        {"transportadora repetida",
         &TfrmInf_Transt::Button1,
         {"EN T1"},
         "Já existe.",
         "vesko_inf_transp_t",
         2},
        {"transportadora cancelada", &TfrmInf_Transt::Button1, {nullptr}, nullptr, "vesko_inf_transp_t", 2},
        {"motorista repetido antes do CPF",
         &TfrmInf_Transt::Button2,
         {"EN M1", "123"},
         "Já existe.",
         "vesko_inf_transp_mot",
         1},
        {"CPF inválido",
         &TfrmInf_Transt::Button2,
         {"EN M2", "123.456.789-00"},
         "CPF Inválido.",
         "vesko_inf_transp_mot",
         1},
        {"CPF cancelado", &TfrmInf_Transt::Button2, {"EN M2", nullptr}, nullptr, "vesko_inf_transp_mot", 1},
        {"motorista novo",
         &TfrmInf_Transt::Button2,
         {"EN M2", "123.456.789-09"},
         "Inserido.",
         "vesko_inf_transp_mot",
         2},
        {"placa nova", &TfrmInf_Transt::Button3, {"ENB2C34"}, "Inserido.", "vesko_inf_transp_vei", 1},
        {"placa repetida", &TfrmInf_Transt::Button3, {"ENB2C34"}, "Já existe.", "vesko_inf_transp_vei", 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        AutorizaAdministrador();
        for (const char* texto : c.textos) {
            if (texto)
                Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QString::fromUtf8(texto));
            else
                Roteiro().Cancela(TipoDialogo::PedeTexto);
        }
        if (c.mensagem) Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        (t.get()->*c.botao)->click();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(Conta(c.tabela), c.linhas);
    }
    EXPECT_EQ(t->cboT1->count(), 2);
    EXPECT_EQ(t->cboT1->currentText(), "EN T2");
    EXPECT_EQ(t->cboT2->currentText(), "EN M2");
    EXPECT_EQ(t->edtT3->text(), "12345678909");
    EXPECT_EQ(Cpf("EN M2"), "12345678909");
    EXPECT_EQ(t->cboT4->currentText(), "ENB2C34");
}

// The authorization to change a list is recorded with the change: an inclusion abandoned, refused as
// repeated or failing in the database leaves no record.
TEST_F(TransporteTransf, AutorizacaoRegistradaSoComAListaAlterada) {
    ExecutaTeste("insert into vesko_inf_transp_t(nome)values('EN T1')");
    auto t = Dialogo();
    const auto registros = [] {
        return ValorTeste("select count(*) from autorizacao_operacao where auo_operacao="
                          "'Alterar as listas de transporte'")
            .toInt();
    };
    const struct {
        const char* caso;
        const char* texto; // nullptr cancels
        const char* mensagem;
        bool falha;
        int registros, linhas;
    } casos[] = {
        {"cancelada", nullptr, nullptr, false, 0, 1},
        {"repetida", "EN T1", "Já existe.", false, 0, 1},
        {"falha ao gravar", "EN T3", "", true, 0, 1},
        {"incluída", "EN T2", "Inserida.", false, 1, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ExecutaTeste("delete from autorizacao_operacao");
        AutorizaAdministrador();
        if (c.texto)
            Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QString::fromUtf8(c.texto));
        else
            Roteiro().Cancela(TipoDialogo::PedeTexto);
        if (c.mensagem) Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        {
            std::optional<FalhaNaLinha> falha;
            if (c.falha) falha.emplace(QStringLiteral("VESKO_INF_TRANSP_T"), 1, QStringLiteral("insert"));
            t->Button1->click();
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(registros(), c.registros);
        EXPECT_EQ(Conta("vesko_inf_transp_t"), c.linhas);
    }
}

// A name is listed once (the database keeps it unique), so removing it leaves none behind.
TEST_F(TransporteTransf, RemoverTiraALinhaDoTexto) {
    ExecutaTeste("insert into vesko_inf_transp_t(nome)values('EN T1')");
    ExecutaTeste("insert into vesko_inf_transp_t(nome)values('EN T2')");
    ExecutaTeste("insert into vesko_inf_transp_mot(nome,cpf)values('EN M1','11144477735')");
    ExecutaTeste("insert into vesko_inf_transp_vei(placa)values('ENA1B23')");
    auto t = Dialogo();
    t->cboT2->setCurrentIndex(0);
    t->cboT2Change();
    EXPECT_EQ(t->edtT3->text(), "11144477735");
    FormulariosRoteiro formularios;

    AutorizaAdministrador();
    Escolhe(formularios, "Escolha a transportadora a ser removida:", {});
    t->Button4->click();
    EXPECT_EQ(Conta("vesko_inf_transp_t"), 2);

    AutorizaAdministrador();
    Escolhe(formularios, "Escolha a transportadora a ser removida:", "EN T1");
    Roteiro().EsperaMensagem("\"EN T1\" removida.");
    t->Button4->click();
    EXPECT_EQ(Conta("vesko_inf_transp_t"), 1);
    EXPECT_EQ(t->cboT1->count(), 1);

    AutorizaAdministrador();
    Escolhe(formularios, "Escolha o motorista a ser removido:", "EN M1");
    Roteiro().EsperaMensagem("\"EN M1\" removido.");
    t->Button5->click();
    EXPECT_EQ(Conta("vesko_inf_transp_mot"), 0);
    EXPECT_EQ(t->edtT3->text(), "");

    AutorizaAdministrador();
    Escolhe(formularios, "Escolha a placa a ser removida:", "ENA1B23");
    Roteiro().EsperaMensagem("\"ENA1B23\" removida.");
    t->Button6->click();
    EXPECT_EQ(Conta("vesko_inf_transp_vei"), 0);
    EXPECT_FALSE(Roteiro().Pendentes());
}

// A removal records its authorization with the line it removed: a wrong password, a line removed on
// another workstation while the list was up, or a removal failing in the database leave no record.
TEST_F(TransporteTransf, RemocaoRegistraAutorizacaoSoComALinhaRemovida) {
    const QString operacao = NomeOperacao(OperacaoGuardada::AlterarListasDeTransporte);
    auto t = Dialogo();
    FormulariosRoteiro formularios;
    enum class Fim { SenhaErrada, RemovidaEmOutraEstacao, Falhou, Feita };
    for (const Fim fim : {Fim::SenhaErrada, Fim::RemovidaEmOutraEstacao, Fim::Falhou, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        Limpa();
        ExecutaTeste("delete from autorizacao_operacao");
        ExecutaTeste("insert into vesko_inf_transp_t(nome)values('EN T1')");
        ExecutaTeste("insert into vesko_inf_transp_t(nome)values('EN T2')");
        AutorizaAdministrador(fim != Fim::SenhaErrada);
        if (fim != Fim::SenhaErrada)
            Escolhe(formularios, "Escolha a transportadora a ser removida:", "EN T1", [fim] {
                if (fim == Fim::RemovidaEmOutraEstacao)
                    ExecutaTeste("delete from vesko_inf_transp_t where nome='EN T1'");
            });
        if (fim == Fim::RemovidaEmOutraEstacao) Roteiro().EsperaMensagem(MsgRegistroApagadoOutraEstacao);
        if (fim == Fim::Falhou) Roteiro().EsperaMensagem();
        if (fim == Fim::Feita) Roteiro().EsperaMensagem("\"EN T1\" removida.");
        {
            std::optional<FalhaNaLinha> falha;
            if (fim == Fim::Falhou)
                falha.emplace(QStringLiteral("VESKO_INF_TRANSP_T"), 1, QStringLiteral("delete"));
            t->Button4->click();
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        const bool feita = fim == Fim::Feita;
        EXPECT_EQ(Conta("vesko_inf_transp_t", "nome='EN T1'"),
                  fim == Fim::SenhaErrada || fim == Fim::Falhou ? 1 : 0);
        EXPECT_EQ(Conta("vesko_inf_transp_t", "nome='EN T2'"), 1);
        EXPECT_EQ(Conta("autorizacao_operacao", "auo_operacao='" + operacao + "'"), feita ? 1 : 0);
        EXPECT_EQ(Conta("autorizacao_operacao"), feita ? 1 : 0);
    }
}

TEST_F(TransporteTransf, CpfDoMotoristaPeloNome) {
    ExecutaTeste("insert into vesko_inf_transp_mot(nome,cpf)values('EN M1','11144477735')");
    ExecutaTeste("insert into vesko_inf_transp_mot(nome,cpf)values('EN DUPLO','12345678909')");
    EXPECT_EQ(CpfDoMotorista("EN M1"), "11144477735");
    EXPECT_EQ(CpfDoMotorista("EN DUPLO"), "12345678909");
    EXPECT_EQ(CpfDoMotorista("EN NINGUEM"), "");
    EXPECT_EQ(CpfDoMotorista(""), "");
    auto t = Dialogo();
    t->edtT3->setText("99");
    t->cboT2->setEditText("");
    t->cboT2Change();
    EXPECT_EQ(t->edtT3->text(), "");
    EXPECT_TRUE(t->edtT3->isReadOnly());
}

TEST_F(TransporteTransf, AtualizaTabelasDoServidor) {
    std::map<QByteArray, QByteArray> arquivos;
    ServidorHttpLocal servidor([&arquivos](const PedidoHttp& p) {
        const auto a = arquivos.find(p.caminho);
        if (a == arquivos.end()) return RespostaTeste{404, "text/plain", ""};
        return RespostaTeste{200, "text/plain", a->second};
    });
    Servidor(servidor.Endereco());
    const QByteArray mot = "/zorb/ta_vesko_inf_transp_mot.txt";
    const QByteArray vei = "/zorb/ta_vesko_inf_transp_vei.txt";
    ExecutaTeste("insert into vesko_inf_transp_mot(nome,cpf)values('EN ANTIGO','11144477735')");
    ExecutaTeste("insert into vesko_inf_transp_mot(nome,cpf)values('EN MESMO','12345678909')");
    ExecutaTeste("insert into vesko_inf_transp_vei(placa)values('ENA1B23')");
    const struct {
        const char* caso;
        QByteArray motoristas, veiculos;
        const char* mensagem;
        int pedidos, linhasMot, linhasVei;
    } casos[] = {
        {"sem FIM nos motoristas", "INICIO\nEN NOVO|529.982.247-25\n", "INICIO\nENZ9Z99\nFIM\n",
         "FIM não encontrado", 1, 2, 1},
        {"sem INICIO", "EN NOVO|52998224725\nFIM\n", "", "INICIO não encontrado", 1, 2, 1},
        {"veículos sem INICIO", "INICIO\nFIM\n", "ENZ9Z99\nFIM", "INICIO não encontrado", 2, 2, 1},
        {"completo",
         "INICIO\n EN NOVO | 529.982.247-25 \nEN OUTRO NOME|111.444.777-35\nEN MESMO|98765432100\nFIM\n",
         "INICIO\nENA1B23\n ENZ9Z99 \nFIM\n", nullptr, 2, 3, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        arquivos = {{mot, c.motoristas}, {vei, c.veiculos}};
        const size_t antes = servidor.Pedidos().size();
        if (c.mensagem) Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        auto t = Dialogo();
        t->Button7->click();
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(servidor.Pedidos().size() - antes, size_t(c.pedidos));
        EXPECT_EQ(Conta("vesko_inf_transp_mot"), c.linhasMot);
        EXPECT_EQ(Conta("vesko_inf_transp_vei"), c.linhasVei);
    }
    // A CPF already listed keeps its name, and a name already listed keeps its CPF: a name is one driver,
    // which the database keeps unique.
    EXPECT_EQ(Cpf("EN NOVO"), "52998224725");
    EXPECT_EQ(Conta("vesko_inf_transp_mot", "nome='EN OUTRO NOME'"), 0);
    EXPECT_EQ(Cpf("EN ANTIGO"), "11144477735");
    EXPECT_EQ(Conta("vesko_inf_transp_mot", "nome='EN MESMO'"), 1);
    auto t = Dialogo();
    t->cboT2->setCurrentIndex(t->cboT2->findText("EN NOVO"));
    AutorizaAdministrador(false);
    t->Button2->click();
    // The refresh needs no authorization and keeps the driver shown.
    t->Button7->click();
    EXPECT_EQ(t->cboT2->currentText(), "EN NOVO");
    EXPECT_EQ(t->edtT3->text(), "52998224725");
    t->cboT2->setCurrentIndex(t->cboT2->findText("EN MESMO"));
    t->cboT2Change();
    EXPECT_EQ(t->edtT3->text(), "12345678909");

    // A download that fails ends silently.
    Servidor(QStringLiteral("http://127.0.0.1:%1").arg(PortaFechada()));
    t->Button7->click();
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Conta("vesko_inf_transp_mot"), 3);
}

TEST_F(TransporteTransf, SeguirSemTransportadoraForaDoModoLivre) {
    ExecutaTeste("insert into vesko_inf_transp_t(nome)values('EN T1')");
    auto t = Dialogo();
    t->op = u'X';
    t->cboT1->setCurrentIndex(-1);
    Roteiro().EsperaMensagem("O preenchimento do campo é obrigatório .");
    t->cmdSeguir->click();
    EXPECT_EQ(t->op, u'X');
    EXPECT_EQ(t->result(), int(QDialog::Rejected));
    t->cboT1->setCurrentIndex(0);
    t->cmdSeguir->click();
    EXPECT_EQ(t->op, u'O');

    auto livre = Dialogo();
    livre->cboT1->setCurrentIndex(-1);
    livre->cmdSeguir->click();
    EXPECT_EQ(livre->op, u'O');

    auto cancelado = Dialogo();
    cancelado->cboT1->setCurrentIndex(0);
    cancelado->cmdCancelar->click();
    EXPECT_EQ(cancelado->op, u'C');
    EXPECT_EQ(cancelado->cboT1->currentText(), "");
    EXPECT_FALSE(Roteiro().Pendentes());
}

} // namespace

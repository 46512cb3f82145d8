// The creation of a quote from the operation menus: the header row, the recipient copy, the refusals and
// the item editor opened on the new quote.
#include "notes/orcamento_novo.h"

#include "core/formularios.h"
#include "core/frmlocaliza2.h"
#include "core/frmlocalizacli.h"
#include "core/frmtopo.h"
#include "core/localiza.h"
#include "core/servicossistema.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "fiscaldocs/modnota.h"
#include "notes/frmentrada.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_itens.h"
#include "notes/notas_estados.h"
#include "registries/frmpessoa.h"
#include "tests/notes/notatela_apoio.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/relogio_fixo.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <optional>

namespace {

const QString Fornecedor = QStringLiteral("11222333000181");
const QString CnpjEmpresaTeste = QStringLiteral("11444777000161");
const QString Filial = QStringLiteral("11444777000242");
const QString IeSP = QStringLiteral("110042490114");
// Model 55, issuer 11222333000181 in SP, number 12345.
const QString Chave = QStringLiteral("35240511222333000181550010000123451123456786");

struct EditorAberto {
    bool aberto = false;
    int nota = 0;
    QString caption;
    QString ie;
    QString natureza;
    int modelo = 0;
    bool mudouCfop = false;
    QString maquina;
    bool conexaoPropria = false; // the lock records this workstation's server connection
};

class OrcamentoNovoTeste : public TelaNotas {
protected:
    void SetUp() override {
        TelaNotas::SetUp();
        geradorInicial_ = Gerador();
        ExecutaTeste("delete from cliente where p_id between 8010 and 8019");
        ExecutaTeste("delete from fp where fp_id between 7901 and 7902");
        criouConfig_ = ValorTeste("select count(*) from config").toInt() == 0;
        if (criouConfig_) ExecutaTeste("insert into config(pro_cnpj,pro_uf)values('11444777000161','BA')");
        serieNf_ = ValorTeste("select serie_nf from config");
        serieNfc_ = ValorTeste("select serie_nfc from config");
        industrial_ = ValorTeste("select pro_industrial from config");
        // the menus' own operations, whatever company an earlier test left behind (a reseller's turns 217
        // into 203)
        ExecutaTeste("update config set serie_nf='1',serie_nfc='3',pro_industrial=null");
        cnpjAntes_ = CNPJEmpresa;
        ufAntes_ = UFEmpresa;
        financeiroAntes_ = UsaFinanceiro;
        CNPJEmpresa = CnpjEmpresaTeste;
        UFEmpresa = QStringLiteral("BA");
        UsaFinanceiro = u'N';
        Pessoa(8011, "VENDEDOR TESTE", "p_ativo", "'S'");
        // the register button as the program wires it
        cadastroAnterior_ = InstalaCadastroPessoaNova(CadastroPessoaNaHora);
        RegistraFormulario("TfrmNotaS_Itens", [] { return std::make_unique<TfrmNotaS_Itens>(); });
        anterior_ = InstalaInterceptadorFormularios([this](QDialog& d, const QString& nome) {
            if (auto* cli = qobject_cast<TfrmLocalizaCli*>(&d)) {
                condicoes_ << cli->whereLocal;
                cli->op = pessoa_ ? u'L' : u'A';
                cli->id = pessoa_;
                if (!respostasBusca_.isEmpty()) cli->op = respostasBusca_.takeFirst();
                d.done(QDialog::Accepted);
                return int(QDialog::Accepted);
            }
            if (auto* dois = qobject_cast<TfrmLocaliza2*>(&d)) {
                dois->op = u'L';
                dois->id = QString::number(condicao_);
                d.done(QDialog::Accepted);
                return int(QDialog::Accepted);
            }
            if (auto* credito = qobject_cast<TfrmLCredito*>(&d)) {
                credito->edtE->setText(entrada_);
                return int(QDialog::Accepted);
            }
            if (nome == QStringLiteral("TfrmPessoa") && aoCadastrar_) {
                aoCadastrar_();
                return 0;
            }
            auto* e = qobject_cast<TfrmNotaS_Itens*>(&d);
            if (!e) {
                ADD_FAILURE() << "unexpected form " << nome.toStdString();
                return 0;
            }
            editor_.aberto = true;
            editor_.nota = e->Get_NotId();
            editor_.caption = e->labCT->text();
            editor_.ie = e->edtIE->text();
            editor_.natureza = e->edtNo->text();
            editor_.modelo = e->NOT_MODELO;
            editor_.mudouCfop = e->MUDOU_CFOP;
            editor_.maquina = TextoChar(
                QStringLiteral("select not_maquina from notas where not_id=%1").arg(e->Get_NotId()));
            editor_.conexaoPropria =
                ValorTeste(QStringLiteral("select count(*) from notas where not_id=%1 and "
                                          "not_conexao=current_connection")
                               .arg(e->Get_NotId()))
                    .toInt() == 1;
            return 0;
        });
    }
    void TearDown() override {
        InstalaInterceptadorFormularios(anterior_);
        InstalaCadastroPessoaNova(std::move(cadastroAnterior_));
        // The quotes drew their keys from the generator, outside the fixture's range.
        for (const char* tabela : {"parcelanota", "lmsg_notas", "notas_dest", "notas"})
            ExecutaTeste(QStringLiteral("delete from %1 where not_id>%2")
                             .arg(QLatin1String(tabela))
                             .arg(geradorInicial_));
        if (criouConfig_)
            ExecutaTeste("delete from config");
        else
            ExecutaTeste(QStringLiteral("update config set serie_nf=%1,serie_nfc=%2,pro_industrial=%3")
                             .arg(serieNf_.isNull() ? "null" : "'" + serieNf_.toString() + "'",
                                  serieNfc_.isNull() ? "null" : "'" + serieNfc_.toString() + "'",
                                  industrial_.isNull() ? "null" : "'" + industrial_.toString() + "'"));
        ExecutaTeste("delete from fp where fp_id between 7901 and 7902");
        CNPJEmpresa = cnpjAntes_;
        UFEmpresa = ufAntes_;
        UsaFinanceiro = financeiroAntes_;
        EXPECT_FALSE(Roteiro().Pendentes());
        TelaNotas::TearDown();
    }

    // A company of SP with a valid registration.
    static void Empresa(int id, const QString& nome, const QString& cnpj, const QString& ativo = "S") {
        Pessoa(id, nome, "p_ativo,p_uf,p_pfpj,p_cpf_cnpj,p_ie,p_com_v,p_id_vend",
               QStringLiteral("'%1','SP','J','%2','%3',5,8011").arg(ativo, cnpj, IeSP));
    }
    static void Aciona(TfrmNotaS& f, const char* nome) {
        QAction* a = f.PopupMenu1->findChild<QAction*>(QLatin1String(nome));
        ASSERT_NE(a, nullptr) << nome;
        a->trigger();
    }
    // The answers of a supplier's document entered by its access key, issued on 15/05/2024.
    static void RespondeCompraPelaChave(const QString& chave) {
        Roteiro().RespondeSN(true, "lançada nesse sistema ou emitida");
        Roteiro().RespondeSN(true, "nota fiscal eletrônica");
        Roteiro().RespondeSN(false, "importar o XML dessa NFe");
        Roteiro().RespondeTexto(TipoDialogo::PedeObs, chave, "chave de acesso");
        Roteiro().Responde(TipoDialogo::PedeData,
                           {.confirmado = true, .data1 = QDateTime(QDate(2024, 5, 15), QTime(0, 0))},
                           "data de emissão");
    }
    static int Gerador() { return ValorTeste("select gen_id(gen_notas_not_id,0) from rdb$database").toInt(); }
    static int Notas() { return ValorTeste("select count(*) from notas").toInt(); }
    static QString Coluna(int id, const QString& coluna) {
        return TextoChar(QStringLiteral("select %1 from notas where not_id=%2").arg(coluna).arg(id));
    }
    static QString Natureza(int id) {
        return TextoChar(QStringLiteral("select b.nat_op_texto from notas a join notas_nat_oper b on "
                                        "a.nat_op_id=b.nat_op_id where a.not_id=%1")
                             .arg(id));
    }

    int pessoa_ = 0;
    QList<QChar> respostasBusca_; // the search's answers before the usual one
    std::function<void()> aoCadastrar_;
    std::function<int()> cadastroAnterior_;
    int condicao_ = 0;
    QString entrada_ = "-1";
    QStringList condicoes_;
    EditorAberto editor_;

private:
    InterceptadorFormularios anterior_;
    QVariant serieNf_, serieNfc_, industrial_;
    bool criouConfig_ = false;
    int geradorInicial_ = 0;
    QString cnpjAntes_, ufAntes_;
    QChar financeiroAntes_;
};

TEST_F(OrcamentoNovoTeste, VendaGravaCabecalhoCopiaDoDestinatarioEAbreOEditor) {
    Empresa(8010, "CLIENTE SP LTDA", Fornecedor);
    pessoa_ = 8010;
    TfrmNotaS f;
    Aciona(f, "m217");
    ASSERT_TRUE(editor_.aberto);
    const int id = editor_.nota;
    EXPECT_EQ(id, Gerador());
    EXPECT_EQ(condicoes_, QStringList{QString()}); // a sale lists every person
    EXPECT_EQ(Coluna(id, "not_situacao"), "O");
    EXPECT_EQ(Coluna(id, "not_es"), "S");
    EXPECT_EQ(Coluna(id, "not_tipo"), "V");
    EXPECT_EQ(Coluna(id, "not_ct"), "217");
    EXPECT_EQ(Coluna(id, "not_lan_emi"), "E");
    EXPECT_EQ(Coluna(id, "not_modelo"), "55");
    EXPECT_EQ(Coluna(id, "not_serie"), "1");
    EXPECT_EQ(Coluna(id, "not_uf"), "SP");
    EXPECT_EQ(Coluna(id, "p_id"), "8010");
    EXPECT_EQ(Coluna(id, "p_id_vend"), "8011");
    EXPECT_EQ(Coluna(id, "p_com_v"), "5");
    EXPECT_EQ(Coluna(id, "fp_id"), "0"); // the finance module is off
    EXPECT_EQ(Coluna(id, "not_entrada"), "0");
    EXPECT_EQ(Coluna(id, "not_nfe_versao"), "4");
    EXPECT_TRUE(Nulo(QStringLiteral("select not_num from notas where not_id=%1").arg(id)));
    EXPECT_TRUE(Nulo(QStringLiteral("select not_dh_emi from notas where not_id=%1").arg(id)));
    EXPECT_EQ(Coluna(id, "fis_cfop").left(1), "6"); // a sale to another state
    EXPECT_FALSE(Natureza(id).isEmpty());
    EXPECT_EQ(Natureza(id), editor_.natureza);
    EXPECT_EQ(TextoChar(QStringLiteral("select dest_xnome from notas_dest where not_id=%1").arg(id)),
              "CLIENTE SP LTDA");
    EXPECT_EQ(Coluna(id, "cf_cpf_cnpj"), Fornecedor);
    // Born locked for this workstation, free again once the editor closed.
    EXPECT_EQ(editor_.maquina, MaquinaBloqueio(NomeComputador()).trimmed());
    // With its connection, so that a crash while typing leaves a lock the others take over.
    EXPECT_TRUE(editor_.conexaoPropria);
    EXPECT_EQ(Coluna(id, "coalesce(not_maquina,'')"), "");
    EXPECT_EQ(editor_.caption, "Venda");
    EXPECT_EQ(editor_.ie, IeSP);
    EXPECT_FALSE(editor_.mudouCfop);
    EXPECT_EQ(f.NotaSelecionada(), id);
}

// A customer registered from the sale's search is the sale's customer: the sale goes on with it.
TEST_F(OrcamentoNovoTeste, PessoaCadastradaNaBuscaSegueNaVenda) {
    RegistraFormulario("TfrmPessoa", [] { return std::make_unique<QDialog>(); });
    respostasBusca_ = {u'C'};
    aoCadastrar_ = [] { Empresa(8012, "CLIENTE NOVO SP LTDA", Fornecedor); };
    pessoa_ = 8012;
    TfrmNotaS f;
    Aciona(f, "m217");
    ASSERT_TRUE(editor_.aberto);
    EXPECT_EQ(Coluna(editor_.nota, "p_id"), QStringLiteral("8012"));
    EXPECT_EQ(condicoes_.size(), 2);
}

// With several persons listed, the search that follows the registration stands on the person just
// registered, not on the first row: Enter goes on with it, for a sale and for a purchase.
TEST_F(OrcamentoNovoTeste, BuscaAposCadastroFicaNaPessoaCadastrada) {
    RegistraFormulario("TfrmPessoa", [] { return std::make_unique<TfrmPessoa>(); });
    Empresa(8013, "AAA PRIMEIRA DA LISTA", "45997418000153");
    Empresa(8014, "CLIENTE NOVO SP LTDA", "00000000000191"); // another of the same name
    Empresa(8015, "ZZZ ULTIMA DA LISTA", "11444777000242");
    int cadastradaNoRegistro = 0;
    for (const auto& [menu, nova] : {std::pair{"m217", 8016}, std::pair{"m101", 8017}}) {
        SCOPED_TRACE(menu);
        int buscas = 0;
        QString linhaAoAbrir;
        const InterceptadorFormularios usual = InstalaInterceptadorFormularios({});
        InstalaInterceptadorFormularios([&](QDialog& d, const QString& nome) {
            if (auto* cli = qobject_cast<TfrmLocalizaCli*>(&d)) {
                if (buscas++ == 0) {
                    cli->op = u'C';
                    d.done(QDialog::Accepted);
                    return int(QDialog::Accepted);
                }
                cli->FormActivate();
                const QModelIndex atual = cli->grd->currentIndex();
                if (atual.isValid())
                    linhaAoAbrir = cli->Query1->data(cli->Query1->index(atual.row(), 0)).toString();
                QTest::keyClick(cli->edt, Qt::Key_Return);
                return cli->result();
            }
            if (auto* pessoa = qobject_cast<TfrmPessoa*>(&d)) {
                Empresa(nova, "CLIENTE NOVO SP LTDA", Fornecedor);
                emit pessoa->PessoaCadastrada(nova);
                cadastradaNoRegistro = pessoa->panInsert->isHidden() ? -1 : 1;
                return int(QDialog::Accepted);
            }
            return usual(d, nome);
        });
        editor_ = {};
        if (QLatin1String(menu) == QLatin1String("m101")) {
            Roteiro().RespondeSN(true, "lançada nesse sistema ou emitida");
            Roteiro().RespondeSN(true, "nota fiscal eletrônica");
            Roteiro().RespondeSN(false, "importar o XML dessa NFe");
            Roteiro().RespondeTexto(TipoDialogo::PedeObs, Chave, "chave de acesso");
            Roteiro().Responde(TipoDialogo::PedeData,
                               {.confirmado = true, .data1 = QDateTime(QDate(2024, 5, 15), QTime(0, 0))},
                               "data de emissão");
            Roteiro().Cancela(TipoDialogo::EscolheArquivo, "Arquivo XML");
        }
        TfrmNotaS f;
        Aciona(f, menu);
        InstalaInterceptadorFormularios(usual);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_EQ(cadastradaNoRegistro, 1) << "o cadastro abre no painel de inserção";
        EXPECT_EQ(buscas, 2);
        EXPECT_EQ(linhaAoAbrir, QString::number(nova));
        ASSERT_TRUE(editor_.aberto) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(Coluna(editor_.nota, "p_id"), QString::number(nova));
        Roteiro().Limpa();
    }
}

TEST_F(OrcamentoNovoTeste, CabecalhoDatadoPeloRelogioDoEstadoComAMaquinaEmUTC) {
    // 01:30 of the 15th in UTC is 22:30 of the 14th in SE: the quote's header says the 14th.
    RelogioFixo relogio(InstanteVirada);
    DataHoraServidor = AgoraEmpresa();
    Empresa(8010, "CLIENTE SP LTDA", Fornecedor);
    pessoa_ = 8010;
    TfrmNotaS f;
    Aciona(f, "m217");
    ASSERT_TRUE(editor_.aberto);
    EXPECT_EQ(Coluna(editor_.nota, "cast(not_dh as date)"), "2026-12-14");
    EXPECT_EQ(Coluna(editor_.nota, "extract(hour from not_dh)"), "22");
}

TEST_F(OrcamentoNovoTeste, VendaAIsentoViraOperacao220) {
    Pessoa(8012, "JOAO CPF", "p_ativo,p_uf,p_pfpj,p_cpf_cnpj", "'S','SP','F','52998224725'");
    pessoa_ = 8012;
    TfrmNotaS f;
    Aciona(f, "m217");
    ASSERT_TRUE(editor_.aberto);
    EXPECT_EQ(Coluna(editor_.nota, "not_ct"), "220");
    EXPECT_EQ(editor_.ie, "ISENTO");
}

TEST_F(OrcamentoNovoTeste, CompraLancadaTomaNumeroDaChaveDaNFe) {
    Empresa(8010, "FORNECEDOR SP LTDA", Fornecedor);
    pessoa_ = 8010;
    TfrmNotaS f;
    RespondeCompraPelaChave(Chave);
    // the supplier's XML is asked for at once; cancelled, the note goes on without it
    Roteiro().Cancela(TipoDialogo::EscolheArquivo, "Arquivo XML");
    Aciona(f, "m101");
    ASSERT_TRUE(editor_.aberto);
    const int id = editor_.nota;
    EXPECT_EQ(Coluna(id, "not_es"), "E");
    EXPECT_EQ(Coluna(id, "not_tipo"), "C");
    EXPECT_EQ(Coluna(id, "not_lan_emi"), "L");
    EXPECT_EQ(Coluna(id, "not_num"), "12345");
    EXPECT_EQ(Coluna(id, "not_chave_nfe"), Chave);
    EXPECT_EQ(Coluna(id, "not_modelo"), "55");
    EXPECT_EQ(Coluna(id, "cast(not_dh_emi as date)"), "2024-05-15");
    EXPECT_EQ(Coluna(id, "fis_cfop").left(1), "2");
    EXPECT_EQ(editor_.caption, "Compra");
    EXPECT_EQ(Roteiro().Focos(), QStringList({"Lançada", "Não", "Sim"}));
}

// The distributor's NF3e (model 66) enters by its key as the electricity bill it is: the note keeps model
// 66 and the key for the books' C500, takes the key's number, and no NF-e XML is asked for.
TEST_F(OrcamentoNovoTeste, ContaDeEnergiaLancadaPelaChaveDaNF3eGuardaOModelo66) {
    Empresa(8010, "DISTRIBUIDORA SP LTDA", Fornecedor);
    pessoa_ = 8010;
    const QString d43 = QStringLiteral("3524051122233300018166001000012346101234567");
    const QString chave = d43 + QString::number(DigitoChaveAcesso(d43));
    TfrmNotaS f;
    RespondeCompraPelaChave(chave);
    Aciona(f, "m101");
    ASSERT_TRUE(editor_.aberto);
    EXPECT_FALSE(Roteiro().Pendentes());
    const int id = editor_.nota;
    EXPECT_EQ(Coluna(id, "not_lan_emi"), "L");
    EXPECT_EQ(Coluna(id, "not_num"), "12346");
    EXPECT_EQ(Coluna(id, "not_chave_nfe"), chave);
    EXPECT_EQ(Coluna(id, "not_modelo"), "66");
    // The bill's way is named in the questions that lead to its key: Sim, then Não.
    const auto& perguntas = Roteiro().Mostrados();
    const auto texto = [&perguntas](const char* inicio) {
        for (const PedidoDialogo& p : perguntas)
            if (p.texto.startsWith(QString::fromUtf8(inicio))) return p.texto;
        return QString();
    };
    EXPECT_TRUE(texto("Esse lançamento é de uma nota fiscal eletrônica?")
                    .contains("Conta de energia elétrica com chave NF3e: responda Sim e depois Não"));
    EXPECT_TRUE(
        texto("Deseja importar o XML dessa NFe?").contains("Conta de energia elétrica (NF3e): responda Não"));
}

TEST_F(OrcamentoNovoTeste, NumeroJaLancadoDaPessoaPerguntaComFocoNoNao) {
    Empresa(8010, "FORNECEDOR SP LTDA", Fornecedor);
    pessoa_ = 8010;
    Escreve({.id = 7990, .atribuicoes = "not_num=12345,not_lan_emi='L'"});
    ExecutaTeste("insert into notas_dest(not_id,dest_cnpj_cpf)values(7990,'" + Fornecedor + "')");
    TfrmNotaS f;
    Roteiro().RespondeSN(true, "lançada nesse sistema ou emitida");
    Roteiro().RespondeSN(true, "nota fiscal eletrônica");
    Roteiro().RespondeSN(false, "importar o XML dessa NFe");
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, Chave, "chave de acesso");
    Roteiro().RespondeSN(false, "Já foi lançada outra nota fiscal com esse número (12345)");
    Aciona(f, "m101");
    EXPECT_FALSE(editor_.aberto);
    EXPECT_EQ(Roteiro().FocoDaPergunta("Já foi lançada outra nota"), "Não");
}

// The number goes again only with an administrator's authorization, which only the quote's own write
// records: a wrong password or a quote that fails leave no record, though the new nature of operation
// written before the quote stays; the quote made leaves one.
TEST_F(OrcamentoNovoTeste, RepetirNumeroDeNotaRegistraAutorizacaoSoComOOrcamento) {
    Empresa(8010, "FORNECEDOR SP LTDA", Fornecedor);
    pessoa_ = 8010;
    Escreve({.id = 7990, .atribuicoes = "not_num=12345,not_lan_emi='L'"});
    ExecutaTeste("insert into notas_dest(not_id,dest_cnpj_cpf)values(7990,'" + Fornecedor + "')");
    const QString nome = NomeOperacao(OperacaoGuardada::RepetirNumeroDeNota);
    enum class Fim { SenhaErrada, Falhou, Feita };
    for (const Fim fim : {Fim::SenhaErrada, Fim::Falhou, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        ExecutaTeste("delete from autorizacao_operacao");
        // the purchase's nature is written anew, on its own, before the quote
        ExecutaTeste("delete from notas_nat_oper n where not exists(select 1 from notas a where "
                     "a.nat_op_id=n.nat_op_id)");
        const int notas = Notas();
        editor_ = EditorAberto{};
        TfrmNotaS f;
        {
            AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
            std::optional<FalhaNaLinha> falha;
            Roteiro().RespondeSN(true, "lançada nesse sistema ou emitida");
            Roteiro().RespondeSN(true, "nota fiscal eletrônica");
            Roteiro().RespondeSN(false, "importar o XML dessa NFe");
            Roteiro().RespondeTexto(TipoDialogo::PedeObs, Chave, "chave de acesso");
            Roteiro().RespondeSN(true, "Já foi lançada outra nota fiscal com esse número (12345)");
            if (fim == Fim::SenhaErrada) {
                Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            } else {
                Roteiro().Responde(TipoDialogo::PedeData,
                                   {.confirmado = true, .data1 = QDateTime(QDate(2024, 5, 15), QTime(0, 0))},
                                   "data de emissão");
                if (fim == Fim::Falhou) {
                    falha.emplace(QStringLiteral("NOTAS_DEST"), 1, QStringLiteral("insert"));
                    Roteiro().EsperaMensagem(QStringLiteral("TESTE_FALHA_NOTAS_DEST"));
                } else {
                    Roteiro().Cancela(TipoDialogo::EscolheArquivo, "Arquivo XML");
                }
            }
            Aciona(f, "m101");
            EXPECT_EQ(administrador.operacoes, QStringList{nome});
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        const bool feita = fim == Fim::Feita;
        EXPECT_EQ(editor_.aberto, feita);
        EXPECT_EQ(Notas(), notas + (feita ? 1 : 0));
        if (feita) EXPECT_EQ(Coluna(editor_.nota, "not_num"), "12345");
        EXPECT_EQ(ValorTeste("select count(*) from autorizacao_operacao").toInt(), feita ? 1 : 0);
        EXPECT_EQ(
            ValorTeste(QStringLiteral("select count(*) from autorizacao_operacao where auo_operacao='%1' "
                                      "and auo_motivo='Número 12345'")
                           .arg(nome))
                .toInt(),
            feita ? 1 : 0);
    }
}

TEST_F(OrcamentoNovoTeste, ChaveDeNFeInvalidaNaoGravaNada) {
    Empresa(8010, "FORNECEDOR SP LTDA", Fornecedor);
    pessoa_ = 8010;
    QString digitoErrado = Chave;
    digitoErrado[43] = u'0';
    // an NFC-e is never an entry's document: its key is refused by its model, named
    const QString nfce = Chave.left(20) + QStringLiteral("65") + Chave.mid(22, 21);
    const struct {
        QString chave;
        const char* mensagem;
    } casos[] = {
        {Chave.left(40), "Tamanha da chave diferente de 44 dígitos."},
        {digitoErrado, "Chave inválida. Dígito verificador não confere."},
        {nfce + QString::number(DigitoChaveAcesso(nfce)),
         "Chave inválida. O modelo da chave é 65 (NFC-e): uma entrada se lança com a chave de uma NF-e "
         "(modelo 55) ou de uma conta de energia elétrica NF3e (modelo 66)."},
    };
    TfrmNotaS f;
    const int gerador = Gerador();
    for (const auto& c : casos) {
        Roteiro().RespondeSN(true, "lançada nesse sistema ou emitida");
        Roteiro().RespondeSN(true, "nota fiscal eletrônica");
        Roteiro().RespondeSN(false, "importar o XML dessa NFe");
        Roteiro().RespondeTexto(TipoDialogo::PedeObs, c.chave, "chave de acesso");
        Roteiro().EsperaMensagem(QString::fromUtf8(c.mensagem));
        Aciona(f, "m101");
    }
    EXPECT_FALSE(editor_.aberto);
    EXPECT_EQ(Notas(), 0);
    EXPECT_EQ(Gerador(), gerador);
}

TEST_F(OrcamentoNovoTeste, TransferenciaSoListaFiliaisENaoPerguntaPelaFilial) {
    Empresa(8013, "FILIAL SP", Filial);
    pessoa_ = 8013;
    TfrmNotaS f;
    Aciona(f, "m218");
    ASSERT_TRUE(editor_.aberto);
    ASSERT_EQ(condicoes_.size(), 1);
    EXPECT_TRUE(condicoes_[0].contains("P_uf<>\"EX\""));
    EXPECT_TRUE(condicoes_[0].contains("starting with '11444777'"));
    EXPECT_EQ(Coluna(editor_.nota, "not_tipo"), "T");
    EXPECT_EQ(Coluna(editor_.nota, "not_ct"), "218");
    EXPECT_EQ(Coluna(editor_.nota, "not_lan_emi"), "E");
}

TEST_F(OrcamentoNovoTeste, VendaNFCeSemPessoaNoEstadoDaEmpresa) {
    TfrmNotaS f;
    Aciona(f, "VendaNFCe");
    ASSERT_TRUE(editor_.aberto);
    const int id = editor_.nota;
    EXPECT_TRUE(condicoes_.isEmpty()); // no person search
    EXPECT_TRUE(Nulo(QStringLiteral("select p_id from notas where not_id=%1").arg(id)));
    EXPECT_EQ(Coluna(id, "not_modelo"), "65");
    EXPECT_EQ(Coluna(id, "not_tipo"), "VC");
    EXPECT_EQ(Coluna(id, "not_uf"), "BA");
    EXPECT_EQ(Coluna(id, "not_serie"), "3");
    EXPECT_EQ(Coluna(id, "fp_id"), "0");
    EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from notas_dest where not_id=%1").arg(id)).toInt(),
              0);
    EXPECT_EQ(editor_.modelo, 65);
    EXPECT_EQ(editor_.ie, "ISENTO");
    EXPECT_EQ(editor_.caption, "Venda NFC-e");
}

TEST_F(OrcamentoNovoTeste, CondicaoDePagamentoEEntradaDaVendaAPrazo) {
    UsaFinanceiro = u'S';
    Empresa(8010, "CLIENTE SP LTDA", Fornecedor);
    ExecutaTeste("update fp set fp_ativo='N' where fp_ativo='S'");
    ExecutaTeste("insert into fp(fp_id,fp_descricao,fp_ativo)values(7901,'A VISTA TESTE','S')");
    ExecutaTeste("insert into fp(fp_id,fp_descricao,fp_ativo)values(7902,'30 DIAS TESTE','S')");
    pessoa_ = 8010;
    condicao_ = 7902;
    entrada_ = "50";
    TfrmNotaS f;
    Aciona(f, "m217");
    ASSERT_TRUE(editor_.aberto);
    EXPECT_EQ(Coluna(editor_.nota, "fp_id"), "7902");
    EXPECT_EQ(Coluna(editor_.nota, "not_entrada"), "50");
}

// The only condition registered is asked about, "Não" focused: a sale meant at sight (an export) used to
// take its three instalments without a word.
TEST_F(OrcamentoNovoTeste, UnicaCondicaoCadastradaPerguntadaAntesDeValerParaAVenda) {
    UsaFinanceiro = u'S';
    Empresa(8010, "CLIENTE SP LTDA", Fornecedor);
    ExecutaTeste("update fp set fp_ativo='N' where fp_ativo='S'");
    ExecutaTeste("insert into fp(fp_id,fp_descricao,fp_ativo)values(7902,'30/60/90 TESTE','S')");
    pessoa_ = 8010;
    for (const bool aPrazo : {false, true}) {
        SCOPED_TRACE(aPrazo);
        editor_ = {};
        Roteiro().RespondeSN(aPrazo, "na condição de pagamento \"30/60/90 TESTE\"?");
        TfrmNotaS f;
        Aciona(f, "m217");
        ASSERT_TRUE(editor_.aberto);
        EXPECT_EQ(Roteiro().FocoDaPergunta("30/60/90 TESTE"), "Não");
        EXPECT_EQ(Coluna(editor_.nota, "fp_id"), aPrazo ? "7902" : "0");
    }
}

TEST_F(OrcamentoNovoTeste, RecusasNaoGravamNemAbremOEditor) {
    const struct {
        const char* nome;
        std::function<void()> prepara;
        const char* item;
        QString mensagem;
    } casos[] = {
        {"pessoa inativa", [] { Empresa(8010, "INATIVA SP LTDA", Fornecedor, "N"); }, "m217",
         "Esse cliente não pode ser selecionado pois está inativo."},
        {"sem direito de saída",
         [] {
             Empresa(8010, "CLIENTE SP LTDA", Fornecedor);
             Direitos[0] = u'N';
             Direitos[28] = u'N';
         },
         "m218", "Você não tem acesso a esta opção do sistema."},
        {"venda sem pedido",
         [] {
             Direitos[0] = u'N';
             Direitos[74] = u'N';
         },
         "m217", "Você não tem acesso a esta opção do sistema."},
        {"consumidor final", [] { Pessoa(8010, "CONSUMIDOR FINAL", "p_ativo,p_uf,p_pfpj", "'S','SP','F'"); },
         "m217", "Não é possível emitir notas fiscais em nome de CONSUMIDOR FINAL."},
        {"série não definida",
         [] {
             Empresa(8010, "CLIENTE SP LTDA", Fornecedor);
             ExecutaTeste("update config set serie_nf=null");
         },
         "m217", "Série da nota não definida."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaTeste("delete from cliente where p_id=8010");
        ExecutaTeste("update config set serie_nf='1'");
        Direitos.fill(u'S');
        c.prepara();
        pessoa_ = 8010;
        const int gerador = Gerador();
        TfrmNotaS f;
        Roteiro().EsperaMensagem(c.mensagem);
        Aciona(f, c.item);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_FALSE(editor_.aberto);
        EXPECT_EQ(Notas(), 0);
        EXPECT_EQ(Gerador(), gerador);
    }
    Direitos.fill(u'S');
}

TEST_F(OrcamentoNovoTeste, FalhaNaCopiaDoDestinatarioNaoDeixaOOrcamento) {
    Empresa(8010, "CLIENTE SP LTDA", Fornecedor);
    pessoa_ = 8010;
    TfrmNotaS f;
    {
        const FalhaNaLinha falha(QStringLiteral("NOTAS_DEST"), 1, QStringLiteral("insert"));
        Roteiro().EsperaMensagem(QStringLiteral("TESTE_FALHA_NOTAS_DEST"));
        Aciona(f, "m217");
    }
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_FALSE(editor_.aberto);
    EXPECT_EQ(Notas(), 0);
    // Nothing of it is left in the way of the next quote.
    Aciona(f, "m217");
    EXPECT_TRUE(editor_.aberto);
    EXPECT_EQ(Notas(), 1);
}

TEST_F(OrcamentoNovoTeste, FilialNumaVendaPerguntaAntes) {
    Empresa(8013, "FILIAL SP", Filial);
    pessoa_ = 8013;
    TfrmNotaS f;
    Roteiro().EsperaMensagem("Foi escolhida uma filial para uma nota que não é de TRANSFERÊNCIA.");
    Roteiro().RespondeSN(false, "em nome da filial?");
    Aciona(f, "m217");
    EXPECT_FALSE(editor_.aberto);
    EXPECT_EQ(Notas(), 0);
    EXPECT_EQ(Roteiro().FocoDaPergunta("em nome da filial?"), "Não");
}

TEST_F(OrcamentoNovoTeste, ProprioEstabelecimentoPerguntaComFocoNoNao) {
    Empresa(8015, "A PROPRIA EMPRESA", CnpjEmpresaTeste);
    pessoa_ = 8015;
    TfrmNotaS f;
    Roteiro().EsperaMensagem("A pessoa escolhida tem o mesmo CNPJ deste estabelecimento.");
    Roteiro().RespondeSN(false, "em nome do próprio estabelecimento?");
    Aciona(f, "m217");
    EXPECT_FALSE(editor_.aberto);
    EXPECT_EQ(Notas(), 0);
    EXPECT_EQ(Roteiro().FocoDaPergunta("próprio estabelecimento"), "Não");
}

TEST_F(OrcamentoNovoTeste, DrawbackSoEstrangeirosComCfop7127) {
    Pessoa(8014, "IMPORTER INC", "p_ativo,p_uf,p_pfpj", "'S','EX','J'");
    pessoa_ = 8014;
    TfrmNotaS f;
    Aciona(f, "m217d");
    ASSERT_TRUE(editor_.aberto);
    EXPECT_EQ(condicoes_, QStringList{"P_uf=\"EX\""});
    EXPECT_EQ(Coluna(editor_.nota, "fis_cfop"), "7127");
    EXPECT_EQ(Natureza(editor_.nota), "EXPORTACAO DRAWBACK");
    EXPECT_TRUE(editor_.mudouCfop);
}

// Operations the CFOP table has no code for abroad: refused in words, no key drawn, the program goes on.
TEST_F(OrcamentoNovoTeste, OperacaoSemCfopNoExteriorRecusadaAntesDoOrcamento) {
    Pessoa(8014, "IMPORTER INC", "p_ativo,p_uf,p_pfpj", "'S','EX','J'");
    pessoa_ = 8014;
    const struct {
        const char* item;
        const char* operacao;
    } casos[] = {
        {"m105", "\"Recebimento para Conserto\" (105)"},
        {"m113", "\"Recebimento para Demonstração\" (113)"},
        {"m214", "\"Envio para Demonstração\" (214)"},
        {"m218", "\"Transferência\" (218)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        const int gerador = Gerador();
        TfrmNotaS f;
        Roteiro().EsperaMensagem(QString::fromUtf8(c.operacao) +
                                 QStringLiteral(" não tem CFOP para uma pessoa do exterior"));
        Aciona(f, c.item);
        EXPECT_FALSE(Roteiro().Pendentes());
        EXPECT_FALSE(editor_.aberto);
        EXPECT_EQ(Notas(), 0);
        EXPECT_EQ(Gerador(), gerador);
    }
}

TEST_F(OrcamentoNovoTeste, NaturezaDeOperacaoReaproveitaOTexto) {
    const int a = NaturezaOperacaoId("  venda teste orcamento ");
    EXPECT_GT(a, 0);
    EXPECT_EQ(NaturezaOperacaoId("VENDA TESTE ORCAMENTO"), a);
    EXPECT_NE(NaturezaOperacaoId("OUTRA TESTE ORCAMENTO"), a);
    // the expression an act fixes keeps its words, however typed (RICMS/BA art. 338 III)
    const int entrega = NaturezaOperacaoId(" REMESSA - ENTREGA FUTURA ");
    EXPECT_EQ(NaturezaOperacaoId("Remessa - entrega futura"), entrega);
    EXPECT_EQ(
        ValorTeste(QStringLiteral("select nat_op_texto from notas_nat_oper where nat_op_id=%1").arg(entrega)),
        "Remessa - entrega futura");
}

TEST_F(OrcamentoNovoTeste, DigitoDaChaveDezOuOnzeViraZero) {
    EXPECT_EQ(DigitoChaveAcesso(Chave.left(43)), 6);
    EXPECT_EQ(DigitoChaveAcesso("3524051122233300018155001000012345100000004"), 0);
}

} // namespace

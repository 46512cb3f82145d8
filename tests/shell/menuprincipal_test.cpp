// The navigation tree: what each user and installation sees, and what each caption runs.
#include "core/frmmsgaguarda.h"
#include "shell/menuprincipal.h"
#include "shell/menuprincipal_itens.h"
#include "tests/shell/principal_apoio.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QSettings>
#include <QTreeWidget>

#include <algorithm>

using namespace principal_teste;

namespace {

int D(const char* coluna) {
    for (int k = 0; k < QuantidadeDireitos; ++k)
        if (QLatin1String(TabelaDireitos[k].Coluna) == QLatin1String(coluna)) return k;
    ADD_FAILURE() << coluna;
    return 0;
}

ContextoMenu Contexto(std::initializer_list<int> direitos, bool administrador = false) {
    ContextoMenu c;
    c.Direitos.fill(QChar('N'));
    if (administrador) c.Direitos[0] = QChar('S');
    for (int k : direitos)
        c.Direitos[k] = QChar('S');
    c.EmpresaDoGrupo = QChar('N');
    c.UsaFinanceiro = QChar('S');
    c.Cupons = true;
    c.UF = QStringLiteral("SE");
    c.CNPJ = QStringLiteral("11.222.333/0001-81");
    return c;
}

ContextoMenu Administrador() {
    return Contexto({}, true);
}

QStringList Rotulos(const std::vector<NoMenu>& nos) {
    QStringList r;
    for (const NoMenu& n : nos)
        r << n.Rotulo;
    return r;
}

// "level caption" lines, to compare whole trees.
QStringList Arvore(const std::vector<NoMenu>& nos) {
    QStringList r;
    for (const NoMenu& n : nos)
        r << QString::number(n.Nivel) + u' ' + n.Rotulo;
    return r;
}

QStringList Q(std::initializer_list<const char*> textos) {
    QStringList r;
    for (const char* t : textos)
        r << QString::fromUtf8(t);
    return r;
}

} // namespace

TEST(ArvoreDoUsuario, SemDireitosMostraOsGruposEOsItensLivres) {
    EXPECT_EQ(Arvore(ItensMenuPrincipal(Contexto({}))), Q({"0 Cadastros...",
                                                           "0 Estoque...",
                                                           "0 Notas Fiscais...",
                                                           "1 Prestação de Serviços",
                                                           "0 Financeiro...",
                                                           "1 Cálculo de Parcelamento",
                                                           "0 Relatórios...",
                                                           "1 Listagem Última Compra",
                                                           "1 Contri. Previdenciária s/ Receita Bruta",
                                                           "1 Relatório Transporte Vesko",
                                                           "1 Antecipação Parcial",
                                                           "1 Relatório PM",
                                                           "1 Relatório Fiscalização PC",
                                                           "0 Contabilidade...",
                                                           "1 Apuração de Impostos...",
                                                           "1 Livro de Produção",
                                                           "0 Kernel...",
                                                           "1 Atualizar Tabelas",
                                                           "1 Pad",
                                                           "1 Atualização On-line",
                                                           "1 Sobre",
                                                           "0 Sair do Programa"}));
}

TEST(ArvoreDoUsuario, PoucosDireitosContraAdministrador) {
    const QStringList poucos = Rotulos(ItensMenuPrincipal(Contexto({D("USU_C_CLI"), D("USU_BACKUP")})));
    const QStringList adm = Rotulos(ItensMenuPrincipal(Administrador()));
    EXPECT_TRUE(poucos.contains("Clientes / Fornecedores"));
    EXPECT_TRUE(poucos.contains("Backup"));
    for (const QString& item : poucos)
        EXPECT_TRUE(adm.contains(item)) << item.toStdString();
    for (const char* soAdm :
         {"Produtos", "Empresa", "Fluxo de Estoque", "Entrada e Saída", "Caixas", "Usuários", "Apuração ICMS",
          "Sped", "Notas de Saída", "Parcelas das Notas Fiscais"}) {
        EXPECT_FALSE(poucos.contains(QString::fromUtf8(soAdm))) << soAdm;
        EXPECT_TRUE(adm.contains(QString::fromUtf8(soAdm))) << soAdm;
    }
    EXPECT_EQ(adm.size(), 79);
}

TEST(ArvoreDoUsuario, TodosOsDireitosMenosAdministradorNaoDaoOsItensDoAdministrador) {
    ContextoMenu c = Administrador();
    c.Direitos.fill(QChar('S'));
    c.Direitos[0] = QChar('N');
    const QStringList quase = Rotulos(ItensMenuPrincipal(c));
    QStringList faltam = Rotulos(ItensMenuPrincipal(Administrador()));
    faltam.removeIf([&](const QString& r) { return quase.contains(r); });
    EXPECT_EQ(faltam, Q({"Caixas", "Centros de Custo", "Parcelas das Notas Fiscais",
                         "Usuários das Notas Fiscais", "Salva custo última Compra", "Usuários"}));
}

TEST(ArvoreDoUsuario, CadaDireitoAbreSeusItens) {
    const struct {
        std::initializer_list<const char*> direitos;
        std::initializer_list<const char*> itens;
    } casos[] = {
        {{"USU_C_MAT"}, {"Produtos", "Unidades de Medida", "Serviços Sped"}},
        {{"USU_TAB_PROD"}, {"Tabela de Produtos", "Reserva de Materiais"}},
        {{"USU_REQUISICAO"}, {"Requisição Interna"}},
        {{"USU_SEPARACAO"}, {"Requisição Interna"}},
        {{"USU_C_NF_S"}, {"Entrada e Saída", "Reduções Z"}},
        {{"USU_C_NF_E"}, {"Entrada e Saída", "Ordens de Compra", "Conhecimentos Transporte"}},
        {{"USU_C_CR"}, {"Contas a Receber"}},
        {{"USU_R_ENT"}, {"Notas de Entrada", "Movimentação Fiscal", "Movimentação Fiscal Grupos"}},
        {{"USU_R_SAI"}, {"Notas de Saída", "Cupons", "Cupons Resumo", "PPB", "Apuração ICMS"}},
        {{"USU_SINTEGRA"}, {"Inventários", "Integração Prosoft", "Sped Contribuições"}},
        {{"USU_ES_TER"}, {"Industrialização por Encomenda"}},
    };
    for (const auto& caso : casos) {
        std::vector<int> ks;
        for (const char* d : caso.direitos)
            ks.push_back(D(d));
        ContextoMenu c = Contexto({});
        for (int k : ks)
            c.Direitos[k] = QChar('S');
        const QStringList com = Rotulos(ItensMenuPrincipal(c));
        const QStringList sem = Rotulos(ItensMenuPrincipal(Contexto({})));
        for (const char* item : caso.itens) {
            EXPECT_TRUE(com.contains(QString::fromUtf8(item))) << *caso.direitos.begin() << " → " << item;
            EXPECT_FALSE(sem.contains(QString::fromUtf8(item))) << item;
        }
    }
}

TEST(ArvoreDoUsuario, ConfiguracaoEInstalacaoDecidemGruposEItens) {
    struct Caso {
        const char* descricao;
        std::function<void(ContextoMenu&)> muda;
        std::initializer_list<const char*> aparecem;
        std::initializer_list<const char*> somem;
    };
    const Caso casos[] = {
        {"sem financeiro",
         [](ContextoMenu& c) { c.UsaFinanceiro = QChar('N'); },
         {},
         {"Financeiro...", "Caixas", "Contas a Pagar", "Cálculo de Parcelamento"}},
        {"sem cupons",
         [](ContextoMenu& c) { c.Cupons = false; },
         {},
         {"Reduções Z", "Cupons", "Cupons Resumo"}},
        {"desenvolvedor",
         [](ContextoMenu& c) { c.Desenvolvedor = true; },
         {"JONSON", "Mercado Livre", "STSE"},
         {}},
        {"grupo",
         [](ContextoMenu& c) { c.Instalacao.Grupo = "11222333"; },
         {"Auditoria Transferências...", "Gerar Arquivo", "Módulo de Auditoria", "Duplicidade Notas",
          "Planilha Integrador", "Relatório Débito Icms Marketplace", "XML Lote GNRE"},
         {"Saídas Interestaduais de Ítens com ST BA"}},
        {"grupo na BA",
         [](ContextoMenu& c) {
             c.Instalacao.Grupo = "11222333";
             c.Instalacao.Integrador = "Hub";
             c.UF = "BA";
         },
         {"Saídas Interestaduais de Ítens com ST BA", "Planilha Hub"},
         {"Entradas Interestaduais de Ítens com ST SE", "Planilha Integrador"}},
        {"grupo em SE",
         [](ContextoMenu& c) { c.Instalacao.Grupo = "11.222.333"; },
         {"Entradas Interestaduais de Ítens com ST SE"},
         {}},
        {"outro grupo",
         [](ContextoMenu& c) { c.Instalacao.Grupo = "99888777"; },
         {},
         {"Auditoria Transferências...", "Gerar Arquivo"}},
        {"a empresa do RMA",
         [](ContextoMenu& c) { c.Instalacao.Empresa = "11222333000181"; },
         {"Controle de RMA"},
         {}},
        {"primeira filial",
         [](ContextoMenu& c) { c.Instalacao.Filial1 = "11222333000181"; },
         {"Arquivo saídas internas Marketplace"},
         {"Rel. Saídas Internas Marketplace/Crédito CD"}},
        {"segunda filial",
         [](ContextoMenu& c) { c.Instalacao.Filial2 = "11222333000181"; },
         {"Rel. Saídas Internas Marketplace/Crédito CD"},
         {"Arquivo saídas internas Marketplace"}},
    };
    const QStringList base = Rotulos(ItensMenuPrincipal(Administrador()));
    for (const Caso& caso : casos) {
        ContextoMenu c = Administrador();
        caso.muda(c);
        const QStringList itens = Rotulos(ItensMenuPrincipal(c));
        for (const char* item : caso.aparecem) {
            EXPECT_TRUE(itens.contains(QString::fromUtf8(item))) << caso.descricao << ": " << item;
            EXPECT_FALSE(base.contains(QString::fromUtf8(item))) << caso.descricao << ": " << item;
        }
        for (const char* item : caso.somem)
            EXPECT_FALSE(itens.contains(QString::fromUtf8(item))) << caso.descricao << ": " << item;
    }
}

TEST(ArvoreDoUsuario, MenuReduzidoDaEmpresaDoGrupo) {
    ContextoMenu adm = Administrador();
    adm.EmpresaDoGrupo = QChar('S');
    adm.Desenvolvedor = true;
    EXPECT_EQ(Arvore(ItensMenuPrincipal(adm)), Q({"0 JONSON",
                                                  "0 Mercado Livre",
                                                  "0 STSE",
                                                  "0 Cadastros...",
                                                  "1 Clientes / Fornecedores",
                                                  "1 Produtos",
                                                  "1 Empresa",
                                                  "1 Condições de Pagamento",
                                                  "1 Unidades de Medida",
                                                  "0 Notas Fiscais...",
                                                  "1 Entrada e Saída",
                                                  "0 Relatórios...",
                                                  "1 Notas de Entrada",
                                                  "1 Notas de Saída",
                                                  "1 Inventários",
                                                  "0 Kernel...",
                                                  "1 Atualizar Tabelas",
                                                  "1 Usuários",
                                                  "1 Backup",
                                                  "1 Pad",
                                                  "1 Atualização On-line",
                                                  "1 Sobre",
                                                  "0 Sair do Programa"}));

    // Inventories for every user, rights or not.
    ContextoMenu nenhum = Contexto({});
    nenhum.EmpresaDoGrupo = QChar('S');
    EXPECT_EQ(Arvore(ItensMenuPrincipal(nenhum)),
              Q({"0 Cadastros...", "0 Notas Fiscais...", "0 Relatórios...", "1 Inventários", "0 Kernel...",
                 "1 Atualizar Tabelas", "1 Pad", "1 Atualização On-line", "1 Sobre", "0 Sair do Programa"}));
}

class MenuSessao : public SessaoTeste {};

TEST_F(MenuSessao, ArvoreDaSessaoLeCupomDoBancoEAninhaPorNivel) {
    Direitos.fill(QChar('S'));
    QTreeWidget tree;
    QList<QPixmap> imagens;
    for (int i = 0; i < 6; ++i) {
        QPixmap p(8, 8);
        p.fill(QColor(i * 40, 0, 0));
        imagens << p;
    }
    const struct {
        QString cupom;
        bool reducoes;
    } casos[] = {{"N", false}, {"S", true}, {"", true}, {QString(), true}};
    for (const auto& caso : casos) {
        CupomTeste(caso.cupom);
        MontaMenuPrincipal(&tree, imagens);
        EXPECT_EQ(!tree.findItems("Reduções Z", Qt::MatchExactly | Qt::MatchRecursive).isEmpty(),
                  caso.reducoes)
            << caso.cupom.toStdString();
    }
    const auto apuracao = tree.findItems("Apuração ICMS", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(apuracao.size(), 1);
    ASSERT_NE(apuracao[0]->parent(), nullptr);
    EXPECT_EQ(apuracao[0]->parent()->text(0), "Apuração de Impostos...");
    ASSERT_NE(apuracao[0]->parent()->parent(), nullptr);
    EXPECT_EQ(apuracao[0]->parent()->parent()->text(0), "Contabilidade...");
    EXPECT_EQ(tree.topLevelItem(tree.topLevelItemCount() - 1)->text(0), "Sair do Programa");
    // Each level its own picture.
    const auto cor = [](QTreeWidgetItem* i) { return i->icon(0).pixmap(8, 8).toImage().pixelColor(0, 0); };
    EXPECT_EQ(cor(apuracao[0]), QColor(160, 0, 0));
    EXPECT_EQ(cor(apuracao[0]->parent()), QColor(80, 0, 0));
    EXPECT_EQ(cor(apuracao[0]->parent()->parent()), QColor(0, 0, 0));
}

namespace {

// A stand-in screen: its own caption, and the boxes TfrmRES has.
std::unique_ptr<QDialog> TelaFalsa() {
    auto d = std::make_unique<QDialog>();
    d->setWindowTitle("Legenda própria");
    auto* entradas = new QCheckBox(d.get());
    entradas->setObjectName("chkEntradas");
    auto* saidas = new QCheckBox(d.get());
    saidas->setObjectName("chkSaidas");
    auto* conhecimentos = new QCheckBox(d.get());
    conhecimentos->setObjectName("chkCTC");
    return d;
}

struct Aberta {
    QString nome, legenda, pr, op;
    bool entradas = false, saidas = false, conhecimentos = false;
};

} // namespace

class Despacho : public SessaoTeste {
protected:
    void SetUp() override {
        SessaoTeste::SetUp();
        for (const char* nome :
             {"TfrmPessoa", "TfrmContaPR", "TfrmRES", "TfrmAF", "TfrmSobre", "TfrmAuditTransf"})
            RegistraFormulario(nome, TelaFalsa);
        InstalaInterceptadorFormularios([this](QDialog& form, const QString& nome) {
            Aberta a{nome, form.windowTitle(), form.property("pr").toString(),
                     form.property("op").toString()};
            a.entradas = form.findChild<QCheckBox*>("chkEntradas")->isChecked();
            a.saidas = form.findChild<QCheckBox*>("chkSaidas")->isChecked();
            a.conhecimentos = form.findChild<QCheckBox*>("chkCTC")->isChecked();
            abertas.push_back(a);
            return int(QDialog::Accepted);
        });
    }
    std::vector<Aberta> abertas;
};

TEST_F(Despacho, CadaLegendaAbreSuaTelaNoSeuModo) {
    const QString titulo = "Filial Aracaju";
    const struct {
        const char* item;
        const char* tela;
        const char* legenda;
        const char* pr;
        const char* op;
        bool entradas, saidas;
        bool conhecimentos = false;
    } casos[] = {
        {"Clientes / Fornecedores", "TfrmPessoa", "Filial Aracaju", "", "", false, false},
        {"Contas a Pagar", "TfrmContaPR", "Legenda própria", "P", "", false, false},
        {"Contas a Receber", "TfrmContaPR", "Legenda própria", "R", "", false, false},
        // The month's transport documents are entries too.
        {"Notas de Entrada", "TfrmRES", "Filial Aracaju", "", "", true, false, true},
        {"Notas de Saída", "TfrmRES", "Filial Aracaju", "", "", false, true},
        {"Integração Prosoft", "TfrmAF", "Filial Aracaju", "", "1", false, false},
        {"Sped", "TfrmAF", "Filial Aracaju", "", "7", false, false},
        {"Integração por XML", "TfrmAF", "Filial Aracaju", "", "8", false, false},
        {"Sped Contribuições", "TfrmAF", "Filial Aracaju", "", "9", false, false},
        {"Sobre", "TfrmSobre", "Legenda própria", "", "", false, false},
        {"Módulo de Auditoria", "TfrmAuditTransf", "Legenda própria", "", "", false, false},
    };
    for (const auto& c : casos) {
        abertas.clear();
        ExecutaItemMenu(QString::fromUtf8(c.item), titulo);
        ASSERT_EQ(abertas.size(), 1u) << c.item;
        EXPECT_EQ(abertas[0].nome, c.tela) << c.item;
        EXPECT_EQ(abertas[0].legenda, QString::fromUtf8(c.legenda)) << c.item;
        EXPECT_EQ(abertas[0].pr, c.pr) << c.item;
        EXPECT_EQ(abertas[0].op, c.op) << c.item;
        EXPECT_EQ(abertas[0].entradas, c.entradas) << c.item;
        EXPECT_EQ(abertas[0].saidas, c.saidas) << c.item;
        EXPECT_EQ(abertas[0].conhecimentos, c.conhecimentos) << c.item;
    }
}

TEST_F(Despacho, SoALegendaExataDespacha) {
    int rodou = 0;
    RegistraRotinaMenu("RelPPB", [&] { ++rodou; });
    for (const char* item :
         {"produtos", "Clientes / fornecedores", "Clientes / Fornecedores ", " PPB", "ppb", "Cadastros...",
          "Apuração de Impostos...", "Backup", "Sair do Programa", "", "Nada"})
        ExecutaItemMenu(QString::fromUtf8(item), "T");
    EXPECT_TRUE(abertas.empty());
    EXPECT_EQ(rodou, 0);
    EXPECT_TRUE(Roteiro().Mostrados().empty());
    ExecutaItemMenu("PPB", "T");
    EXPECT_EQ(rodou, 1);
}

TEST_F(Despacho, ItemSemTelaOuRotinaAvisaPeloNome) {
    for (const char* item : {"Fluxo de Estoque", "Usuários das Notas Fiscais", "Unidades de Medida",
                             "Venda Produtos Beneficiados", "Atualizar Tabelas"})
        Roteiro().EsperaMensagem(QString::fromUtf8(item) + " ainda não disponível nesta versão.");
    for (const char* item : {"Fluxo de Estoque", "Usuários das Notas Fiscais", "Unidades de Medida",
                             "Venda Produtos Beneficiados", "Atualizar Tabelas"})
        ExecutaItemMenu(QString::fromUtf8(item), "T");
    EXPECT_TRUE(abertas.empty());
}

TEST_F(Despacho, EscolhaDeDuasVersoesRodaARotinaDoBotao) {
    QStringList rodadas;
    RegistraRotinaMenu("RelCupons", [&] { rodadas << "RelCupons"; });
    RegistraRotinaMenu("RelCuponsLista", [&] { rodadas << "RelCuponsLista"; });
    Roteiro().RespondeSN(true, "Escolha a versão do relatório:");
    Roteiro().RespondeSN(false, "Escolha a versão do relatório:");
    ExecutaItemMenu("Cupons", "T");
    ExecutaItemMenu("Cupons", "T");
    EXPECT_EQ(rodadas, QStringList({"RelCupons", "RelCuponsLista"}));
    const PedidoDialogo& pergunta = Roteiro().Mostrados().front();
    EXPECT_EQ(pergunta.opcoes, QStringList({"Normal", "Lista"}));
    EXPECT_EQ(BotaoEmFoco(pergunta), "Lista");
    RegistraRotinaMenu("RelCuponsLista", {});
    Roteiro().RespondeSN(false);
    Roteiro().EsperaMensagem("Cupons ainda não disponível nesta versão.");
    ExecutaItemMenu("Cupons", "T");
    RegistraRotinaMenu("RelCupons", {});
}

TEST_F(Despacho, AtualizarTabelasRodaTodasEmOrdemComACaixaDeEsperaEFecha) {
    QStringList vistos;
    const QStringList rotinas = {"TdmoB.AtualizaTabelaPais",
                                 "TdmoB.AtualizaTabelaCidade",
                                 "TdmoB.AtualizaTabelaCep",
                                 "TdmoB.AtualizaTabelaTipiCest",
                                 "TdmoB.AtualizaTabelaMvaSe",
                                 "TdmoB.AtualizaTabelaUnidades",
                                 "TdmoB.AtualizaTabelaFormasPagamento",
                                 "TdmoB.AtualizaTabelaIBPT"};
    for (const QString& r : rotinas)
        RegistraRotinaMenu(r, [&vistos, r] {
            vistos << r + " | " + (frmMsgAguarda ? frmMsgAguarda->labM->text() : QString("sem caixa"));
        });
    // the IBPT step fails on a new installation and says so; the run still closes with its message
    Roteiro().EsperaMensagem("Atualização das tabelas encerrada.");
    ExecutaItemMenu("Atualizar Tabelas", "T");
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(vistos,
              Q({"TdmoB.AtualizaTabelaPais | Aguarde a atualização de PAÍSES.",
                 "TdmoB.AtualizaTabelaCidade | Aguarde a atualização de CIDADES.",
                 "TdmoB.AtualizaTabelaCep | Aguarde a atualização de CEPs.",
                 "TdmoB.AtualizaTabelaTipiCest | Aguarde a atualização. TIPI e CEST.",
                 "TdmoB.AtualizaTabelaMvaSe | Aguarde a atualização. MVASE.",
                 "TdmoB.AtualizaTabelaUnidades | Aguarde a atualização de UNIDADES.",
                 "TdmoB.AtualizaTabelaFormasPagamento | Aguarde a atualização de FORMAS DE PAGAMENTO.",
                 "TdmoB.AtualizaTabelaIBPT | sem caixa"}));
    EXPECT_TRUE(frmMsgAguarda.isNull());

    // One missing: none runs.
    vistos.clear();
    RegistraRotinaMenu("TdmoB.AtualizaTabelaCep", {});
    Roteiro().EsperaMensagem("Atualizar Tabelas ainda não disponível nesta versão.");
    ExecutaItemMenu("Atualizar Tabelas", "T");
    EXPECT_TRUE(vistos.isEmpty());
    for (const QString& r : rotinas)
        RegistraRotinaMenu(r, {});
}

TEST_F(Despacho, PadIniciaOProgramaAoLadoDoExecutavelOuDizQueNaoPode) {
    // said in words, with neither a folder nor another system's program name
    Roteiro().EsperaMensagem("O programa auxiliar Pad não está instalado junto com o Zorb neste computador.");
    ExecutaItemMenu("Pad", "T");
    EXPECT_FALSE(Roteiro().Mensagens().constLast().contains(".exe"));
    EXPECT_FALSE(Roteiro().Mensagens().constLast().contains(plataforma::PastaExecutavel()));

    const QString sinal = plataforma::ArquivoPastaExecutavel("pad_rodou");
    QFile::remove(sinal);
    ArquivoExe pad("pad", ScriptQueMarca(sinal), true);
    ExecutaItemMenu("Pad", "T");
    EXPECT_TRUE(EsperaArquivo(sinal));
    QFile::remove(sinal);
}

TEST_F(Despacho, AtualizacaoOnLineFechaAConexaoIniciaOAtualizadorEEncerra) {
    CriaMarcaInstancia();
    const QString pergunta = "Tem certeza que deseja fazer a atualização on-line do sistema Zorb?";

    // "Não": nothing happens.
    Roteiro().RespondeSN(false, pergunta);
    ExecutaItemMenu("Atualização On-line", "T");
    EXPECT_TRUE(dmo->FDCon.isOpen());
    EXPECT_EQ(BotaoEmFoco(Roteiro().Mostrados().back()), "Sim");

    // No updater: the session goes on.
    Roteiro().RespondeSN(true, pergunta);
    Roteiro().EsperaMensagem("ZorbDownload.exe");
    ExecutaItemMenu("Atualização On-line", "T");
    EXPECT_TRUE(dmo->FDCon.isOpen());
    EXPECT_EQ(PedidosDeFim, 0);
    EXPECT_TRUE(QFileInfo::exists(ArquivoMarcaInstancia()));

    const QString sinal = plataforma::ArquivoPastaExecutavel("download_rodou");
    QFile::remove(sinal);
    ArquivoExe atualizador("ZorbDownload.exe", ScriptQueMarca(sinal), true);
    Roteiro().RespondeSN(true, pergunta);
    ExecutaItemMenu("Atualização On-line", "T");
    EXPECT_FALSE(dmo->FDCon.isOpen());
    EXPECT_FALSE(QFileInfo::exists(ArquivoMarcaInstancia()));
    EXPECT_EQ(PedidosDeFim, 1);
    EXPECT_TRUE(EsperaArquivo(sinal));
    QFile::remove(sinal);
}

TEST_F(Despacho, InstalacaoVemDoArquivoAoLadoDoExecutavel) {
    {
        QSettings ini(plataforma::ArquivoPastaExecutavel(ArquivoInstalacao), QSettings::IniFormat);
        ini.setValue("Empresas/Grupo", "11.222.333");
        ini.setValue("Empresas/Integrador", "Plugg");
        ini.setValue("Desenvolvimento/Computador", "ESTACAO9");
    }
    const DadosInstalacao dados = LeDadosInstalacao();
    QFile::remove(plataforma::ArquivoPastaExecutavel(ArquivoInstalacao));
    EXPECT_TRUE(dados.EhDoGrupo("11222333000999"));
    EXPECT_FALSE(dados.EhDoGrupo("11222334000181"));
    EXPECT_FALSE(dados.EhEmpresa("11222333000999"));
    EXPECT_EQ(dados.ComputadorDesenvolvedor, "ESTACAO9");

    int rodou = 0;
    RegistraRotinaMenu("PlanRegrasIntegrador", [&] { ++rodou; });
    ExecutaItemMenu("Planilha Integrador", "T"); // the default caption once the file is gone
    EXPECT_EQ(rodou, 1);
    RegistraRotinaMenu("PlanRegrasIntegrador", {});
}

// An item whose caption starts "Apuração ICMS" opens the month's assessment: the extemporaneous-credit sheet,
// captioned "Apuração ICMS Crédito Extemporâneo" and cut short in the tree, read as the month's credits.
TEST(MenuPrincipalItens, SoAApuracaoDoMesSeChamaApuracaoICMS) {
    const DadosInstalacao dados = LeDadosInstalacao();
    for (const ItemMenu& item : TabelaItensMenu(dados))
        if (item.Rotulo.startsWith(QStringLiteral("Apuração ICMS")))
            EXPECT_EQ(item.Alvo, "RelApuracaoIcms") << item.Rotulo.toStdString();
    bool extemporaneo = false;
    for (const ItemMenu& item : TabelaItensMenu(dados))
        if (item.Alvo == u"PlanCreditoExtemporaneo") {
            extemporaneo = true;
            EXPECT_TRUE(item.Rotulo.startsWith(QStringLiteral("Crédito Extemporâneo")))
                << item.Rotulo.toStdString();
        }
    EXPECT_TRUE(extemporaneo);
}

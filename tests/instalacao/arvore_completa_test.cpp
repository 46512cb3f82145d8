// The whole navigation tree as the program registers it: every item reaches a screen or a routine of this
// version, every screen is created and opened through the form opener, and every item each kind of
// company sees does something when clicked.
#include "app/registro_telas.h"
#include "core/formularios.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/estrutura_bd.h"
#include "shell/instalacao.h"
#include "shell/menuprincipal.h"
#include "shell/menuprincipal_itens.h"
#include "tests/support/acoes_tela.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/estrutura_teste.h"

#include <QDialog>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

const bool preparado = (RegistraPreparoBancoTeste([] {
                            const ModoDaExecucao comum(QString{});
                            EstruturaBD();
                        }),
                        true);

bool Registrado(const QString& alvo) {
    return FormularioRegistrado(alvo) || RotinaMenuRegistrada(alvo);
}

class ArvoreCompleta : public ::testing::Test {
protected:
    void SetUp() override {
        BancoTeste();
        RegistraTelas();
    }
};

TEST_F(ArvoreCompleta, TodoItemChegaAUmaTelaOuRotinaRegistrada) {
    QStringList faltam;
    int alvos = 0;
    for (const ItemMenu& item : TabelaItensMenu(LeDadosInstalacao())) {
        for (const QString& alvo : {item.Alvo, item.Alvo2}) {
            if (alvo.isEmpty()) continue;
            ++alvos;
            if (!Registrado(alvo))
                faltam << item.Rotulo + QStringLiteral(" -> ") + alvo;
        }
    }
    EXPECT_GT(alvos, 80);
    EXPECT_TRUE(faltam.isEmpty()) << faltam.join(u'\n').toStdString();
}

// Each screen of the tree is made and handed to the opener, as a click on its item does; the opener's
// own refusal ("could not be created") or a failure in a constructor shows here.
TEST_F(ArvoreCompleta, TodaTelaDaArvoreEhCriadaPeloAbridor) {
    QStringList abertas, falharam;
    const InterceptadorFormularios anterior =
        InstalaInterceptadorFormularios([&abertas](QDialog&, const QString& nome) {
            abertas << nome;
            return int(QDialog::Rejected);
        });
    for (const ItemMenu& item : TabelaItensMenu(LeDadosInstalacao())) {
        if (item.Tipo != TipoItem::Tela) continue;
        const qsizetype antes = abertas.size();
        AbreFormModal(item.Alvo, item.Rotulo, item.Prepara);
        if (abertas.size() == antes) falharam << item.Rotulo + QStringLiteral(" -> ") + item.Alvo;
    }
    InstalaInterceptadorFormularios(anterior);
    EXPECT_TRUE(falharam.isEmpty()) << falharam.join(u'\n').toStdString();
    EXPECT_FALSE(abertas.isEmpty());
    Roteiro().Limpa();
}

// The kinds of company the tree tells apart: by the installation file (group, the RMA company, the two
// marketplace branches, the integrator's caption), by the state and by the reduced menu of a group company.
struct VarianteEmpresa {
    const char* descricao;
    const char* uf;
    const char* grupo;
    const char* empresa;
    const char* filial1;
    const char* filial2;
    const char* integrador;
    bool reduzido;
    const char* itemProprio; // an item the variant's tree shows, so the walk is known to have reached it
};

const char* const CNPJ = "11222333000181";

const VarianteEmpresa Variantes[] = {
    {"empresa fora do grupo", "SE", "", "", "", "", "", false, "Reduções Z"},
    {"empresa do grupo em Sergipe", "SE", "11222333", "", "", "", "", false,
     "Entradas Interestaduais de Ítens com ST SE"},
    {"empresa do grupo na Bahia, com integrador", "BA", "11.222.333", "", "", "", "Hub", false,
     "Saídas Interestaduais de Ítens com ST BA"},
    {"empresa do controle de RMA", "SE", "", CNPJ, "", "", "", false, "Controle de RMA"},
    {"primeira filial do marketplace", "SE", "11222333", "", CNPJ, "", "", false,
     "Arquivo saídas internas Marketplace"},
    {"segunda filial do marketplace", "SE", "11222333", "", "", CNPJ, "", false,
     "Rel. Saídas Internas Marketplace/Crédito CD"},
    {"empresa do grupo no menu reduzido", "SE", "11222333", "", "", "", "", true, "Inventários"},
};

// The items the main window handles itself, before the tree's dispatch.
const QStringList ItensDaJanela = {QStringLiteral("Backup"), QStringLiteral("Sair do Programa")};

// The installation file beside the executable, as the dispatch reads it, removed at the end.
class InstalacaoDaVariante {
public:
    explicit InstalacaoDaVariante(const VarianteEmpresa& v) {
        QSettings ini(arquivo_, QSettings::IniFormat);
        ini.setValue("Empresas/Grupo", v.grupo);
        ini.setValue("Empresas/Empresa", v.empresa);
        ini.setValue("Empresas/Filial1", v.filial1);
        ini.setValue("Empresas/Filial2", v.filial2);
        ini.setValue("Empresas/Integrador", v.integrador);
    }
    ~InstalacaoDaVariante() { QFile::remove(arquivo_); }
    InstalacaoDaVariante(const InstalacaoDaVariante&) = delete;
    InstalacaoDaVariante& operator=(const InstalacaoDaVariante&) = delete;

private:
    QString arquivo_ = plataforma::ArquivoPastaExecutavel(ArquivoInstalacao);
};

// A user with every right, in developer mode, on the company of the variant; the session's globals put
// back afterwards.
class SessaoDaVariante {
public:
    explicit SessaoDaVariante(const VarianteEmpresa& v)
        : direitos_(Direitos), desenvolvedor_(ModoDesenvolvedor), grupo_(EmpresaDoGrupo),
          financeiro_(UsaFinanceiro), uf_(UFEmpresa), cnpj_(CNPJEmpresa) {
        Direitos.fill(QChar('S'));
        ModoDesenvolvedor = true;
        EmpresaDoGrupo = v.reduzido ? QChar('S') : QChar('N');
        UsaFinanceiro = QChar('S');
        UFEmpresa = QLatin1String(v.uf);
        CNPJEmpresa = QLatin1String(CNPJ);
    }
    ~SessaoDaVariante() {
        Direitos = direitos_;
        ModoDesenvolvedor = desenvolvedor_;
        EmpresaDoGrupo = grupo_;
        UsaFinanceiro = financeiro_;
        UFEmpresa = uf_;
        CNPJEmpresa = cnpj_;
    }
    SessaoDaVariante(const SessaoDaVariante&) = delete;
    SessaoDaVariante& operator=(const SessaoDaVariante&) = delete;

    ContextoMenu Contexto() const {
        ContextoMenu c = ContextoDaSessao();
        c.Cupons = true; // the coupon items too, whatever CONFIG says
        return c;
    }

private:
    std::array<QChar, QuantidadeDireitos> direitos_;
    bool desenvolvedor_;
    QChar grupo_, financeiro_;
    QString uf_, cnpj_;
};

// The routines of the installation's tree, each swapped for one that only says it ran: a click must reach
// them, but the reports themselves have their own tests.
void RotinasQueSoRegistram(const DadosInstalacao& instalacao, QStringList& rodadas) {
    QStringList nomes;
    for (const ItemMenu& item : TabelaItensMenu(instalacao))
        if (item.Tipo == TipoItem::Rotina || item.Tipo == TipoItem::Escolha) nomes << item.Alvo << item.Alvo2;
    for (const PassoAtualizacao& passo : PassosAtualizaTabelas())
        nomes << passo.Rotina;
    for (const QString& nome : nomes)
        if (!nome.isEmpty() && RotinaMenuRegistrada(nome))
            RegistraRotinaMenu(nome, [&rodadas, nome] { rodadas << nome; });
}

// Each kind of company, with every right and in developer mode: every item its tree shows, clicked as the
// user clicks it, opens a screen, runs a routine or asks something, and none ends in the notice.
TEST_F(ArvoreCompleta, CadaItemDeCadaEmpresaLevaAAlgumLugar) {
    for (const VarianteEmpresa& v : Variantes) {
        const InstalacaoDaVariante instalacao(v);
        const SessaoDaVariante sessao(v);
        const ContextoMenu contexto = sessao.Contexto();
        ASSERT_EQ(contexto.Instalacao.Grupo, QLatin1String(v.grupo)) << v.descricao;
        QStringList rodadas;
        RotinasQueSoRegistram(contexto.Instalacao, rodadas);
        const std::vector<ItemMenu> tabela = TabelaItensMenu(contexto.Instalacao);
        QStringList problemas, clicados;
        for (const NoMenu& no : ItensMenuPrincipal(contexto)) {
            const auto item = std::find_if(tabela.begin(), tabela.end(),
                                           [&](const ItemMenu& i) { return i.Rotulo == no.Rotulo; });
            if (item != tabela.end() && item->Tipo == TipoItem::Grupo) continue;
            if (ItensDaJanela.contains(no.Rotulo)) continue;
            clicados << no.Rotulo;
            rodadas.clear();
            const EfeitoAcao efeito =
                ExecutaRecusando([&] { ExecutaItemMenu(no.Rotulo, QStringLiteral("T")); });
            const QStringList tudo = efeito.dialogos + efeito.telas + efeito.janelas + rodadas;
            if (tudo.isEmpty()) problemas << no.Rotulo + QStringLiteral(": nada acontece");
            for (const QString& texto : efeito.dialogos)
                if (EhAvisoIndisponivel(texto)) problemas << no.Rotulo + QStringLiteral(": ") + texto;
        }
        EXPECT_GT(clicados.size(), 10) << v.descricao;
        EXPECT_TRUE(clicados.contains(QString::fromUtf8(v.itemProprio))) << v.descricao;
        EXPECT_TRUE(problemas.isEmpty()) << v.descricao << ":\n" << problemas.join(u'\n').toStdString();
        RegistraTelas(); // the real routines back
    }
    Roteiro().Limpa();
}

} // namespace

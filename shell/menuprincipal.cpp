#include "shell/menuprincipal.h"

#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/frmmsgaguarda.h"
#include "core/servicossistema.h"
#include "platform/caminhos.h"
#include "shell/marcainstancia.h"
#include "shell/mdmo.h"
#include "shell/menuprincipal_itens.h"
#include "shell/modulob_inicio.h"

#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QTreeWidget>

#include <algorithm>

namespace {

QHash<QString, RotinaMenu>& Rotinas() {
    static QHash<QString, RotinaMenu> rotinas;
    return rotinas;
}

const QString RotuloRelatorios = QStringLiteral("Relatórios...");
const QString RotuloInventarios = QStringLiteral("Inventários");

// Runs the routine, or tells the user it is missing.
void ExecutaRotina(const QString& rotina, const QString& item) {
    const auto achada = Rotinas().constFind(rotina);
    if (achada == Rotinas().constEnd() || !achada.value()) {
        AvisaItemIndisponivel(item);
        return;
    }
    const RotinaMenu copia = achada.value(); // the routine may register others
    copia();
}

void AbreTela(const ItemMenu& item, const QString& titulo) {
    if (!FormularioRegistrado(item.Alvo)) {
        AvisaItemIndisponivel(item.Rotulo);
        return;
    }
    AbreFormModal(item.Alvo, item.Titulado ? titulo : QString(), item.Prepara);
}

void Escolhe(const ItemMenu& item) {
    if (!RotinaMenuRegistrada(item.Alvo) && !RotinaMenuRegistrada(item.Alvo2)) {
        AvisaItemIndisponivel(item.Rotulo);
        return;
    }
    const bool primeira = PerguntaSNTextos(item.Pergunta, item.Botao1, item.Botao2, FocoNao);
    ExecutaRotina(primeira ? item.Alvo : item.Alvo2, item.Rotulo);
}

void AtualizaTabelas(const QString& item) {
    const auto& passos = PassosAtualizaTabelas();
    // All or none: a partial refresh would leave the tables out of step with each other.
    for (const PassoAtualizacao& passo : passos)
        if (!RotinaMenuRegistrada(passo.Rotina)) {
            AvisaItemIndisponivel(item);
            return;
        }
    {
        AguardeAberto aguarde(passos.front().Texto);
        for (const PassoAtualizacao& passo : passos) {
            if (passo.Texto.isEmpty()) break;
            MostraAguarde(passo.Texto);
            ExecutaRotina(passo.Rotina, item);
        }
    }
    for (const PassoAtualizacao& passo : passos)
        if (passo.Texto.isEmpty()) ExecutaRotina(passo.Rotina, item);
    // Each step reports its own failure; the user still learns that the run is over (not that it
    // succeeded).
    MostraMensagem(QStringLiteral("Atualização das tabelas encerrada."));
}

// The auxiliary program beside the executable, under this machine's name for it; what went wrong said in
// words of the user's, no folder of the system's.
void ExecutaPad() {
    const QString pad = plataforma::ArquivoPastaExecutavel(QStringLiteral("pad"));
    if (!QFileInfo::exists(pad)) {
        MostraMensagem(QStringLiteral("O programa auxiliar Pad não está instalado junto com o Zorb neste "
                                      "computador."));
        return;
    }
    if (!ExecutaPrograma(pad, QString(), 0))
        MostraMensagem(QStringLiteral("O programa auxiliar Pad não pôde ser iniciado neste computador."));
}

void AtualizacaoOnLine() {
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja fazer a atualização on-line do sistema Zorb?"),
                    FocoSim))
        return;
    const QString atualizador = plataforma::ArquivoPastaExecutavel(QStringLiteral("ZorbDownload.exe"));
    // Without the updater (fetched now when missing; why not, told) the session goes on: ending it would
    // leave nothing to update with.
    if (!TdmoB::AtualizadorDisponivel()) return;
    if (dmo) dmo->FDCon.close();
    if (!ExecutaPrograma(atualizador, QString(), 1))
        MostraMensagem(QStringLiteral("O atualizador do Zorb não pôde ser iniciado neste computador."));
    ApagaMarcaInstancia();
    PedeFimAplicacao();
}

} // namespace

ContextoMenu ContextoDaSessao() {
    ContextoMenu c;
    c.Direitos = Direitos;
    c.EmpresaDoGrupo = EmpresaDoGrupo;
    c.Desenvolvedor = ModoDesenvolvedor;
    c.UsaFinanceiro = UsaFinanceiro;
    c.Cupons = !Bdfb || Bdfb->SelectUmValor(QStringLiteral("select CUPOM from config")) != QLatin1String("N");
    c.UF = UFEmpresa;
    c.CNPJ = CNPJEmpresa;
    c.Instalacao = LeDadosInstalacao();
    return c;
}

std::vector<NoMenu> ItensMenuPrincipal(const ContextoMenu& contexto) {
    const bool reduzido = contexto.EmpresaDoGrupo == QChar('S');
    std::vector<NoMenu> nos;
    int nivelOculto = -1; // children of a hidden group are skipped
    for (const ItemMenu& item : TabelaItensMenu(contexto.Instalacao)) {
        if (nivelOculto >= 0 && item.Nivel > nivelOculto) continue;
        nivelOculto = -1;
        const bool mostra = (!reduzido || item.Reduzido) && (!item.Mostra || item.Mostra(contexto));
        if (!mostra) {
            if (item.Tipo == TipoItem::Grupo) nivelOculto = item.Nivel;
            continue;
        }
        nos.push_back({item.Nivel, item.Rotulo});
    }
    if (reduzido) {
        // The reduced menu still lists the inventories, for every user, at the end of the reports.
        auto relatorios = std::find(nos.begin(), nos.end(), NoMenu{0, RotuloRelatorios});
        if (relatorios != nos.end()) {
            auto fim = std::find_if(relatorios + 1, nos.end(), [](const NoMenu& n) { return n.Nivel == 0; });
            nos.insert(fim, NoMenu{1, RotuloInventarios});
        }
    }
    return nos;
}

void MontaMenuPrincipal(QTreeWidget* tree, const QList<QPixmap>& imagens) {
    const std::vector<NoMenu> nos = ItensMenuPrincipal(ContextoDaSessao());
    const bool atualiza = tree->updatesEnabled();
    tree->setUpdatesEnabled(false);
    tree->clear();
    std::vector<QTreeWidgetItem*> ultimoDoNivel;
    for (const NoMenu& no : nos) {
        QTreeWidgetItem* item = nullptr;
        if (no.Nivel == 0 || ultimoDoNivel.size() < std::size_t(no.Nivel))
            item = new QTreeWidgetItem(tree, QStringList{no.Rotulo});
        else
            item = new QTreeWidgetItem(ultimoDoNivel[no.Nivel - 1], QStringList{no.Rotulo});
        ultimoDoNivel.resize(no.Nivel + 1);
        ultimoDoNivel[no.Nivel] = item;
        const int imagem = 2 * std::min(no.Nivel, 2);
        if (imagens.size() > imagem + 1) {
            QIcon icone(imagens[imagem]);
            icone.addPixmap(imagens[imagem + 1], QIcon::Selected);
            icone.addPixmap(imagens[imagem + 1], QIcon::Normal, QIcon::On);
            item->setIcon(0, icone);
        }
    }
    tree->setUpdatesEnabled(atualiza);
}

void ExecutaItemMenu(const QString& item, const QString& titulo) {
    const std::vector<ItemMenu> tabela = TabelaItensMenu(LeDadosInstalacao());
    const auto achado =
        std::find_if(tabela.begin(), tabela.end(), [&](const ItemMenu& i) { return i.Rotulo == item; });
    if (achado == tabela.end()) return;
    switch (achado->Tipo) {
    case TipoItem::Grupo:
    case TipoItem::Janela:
        return;
    case TipoItem::Tela:
        AbreTela(*achado, titulo);
        return;
    case TipoItem::Rotina:
        ExecutaRotina(achado->Alvo, achado->Rotulo);
        return;
    case TipoItem::Escolha:
        Escolhe(*achado);
        return;
    case TipoItem::AtualizaTabelas:
        AtualizaTabelas(achado->Rotulo);
        return;
    case TipoItem::Pad:
        ExecutaPad();
        return;
    case TipoItem::AtualizacaoOnLine:
        AtualizacaoOnLine();
        return;
    }
}

void RegistraRotinaMenu(const QString& nome, RotinaMenu rotina) {
    Rotinas().insert(nome, std::move(rotina));
}

bool RotinaMenuRegistrada(const QString& nome) {
    const auto achada = Rotinas().constFind(nome);
    return achada != Rotinas().constEnd() && achada.value();
}

void AvisaItemIndisponivel(const QString& item) {
    MostraMensagem(item + QStringLiteral(" ainda não disponível nesta versão."));
}

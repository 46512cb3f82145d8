#include "shell/estrutura_bd.h"

#include "shell/senhas_usuario.h"
#include "shell/series_fabricante.h"

#include "core/bdfb.h"
#include "core/conexao.h"
#include "core/dialogos.h"
#include "core/resposta_motor.h"
#include "core/retrato_catalogo.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/chaves_indices.h"
#include "shell/dominio_moeda.h"
#include "shell/estacoes_anteriores.h"
#include "shell/estrutura_conferencia.h"
#include "shell/estrutura_reserva.h"
#include "shell/estrutura_tabelas.h"
#include "shell/inventario_fechamento.h"
#include "shell/periodo_fiscal_gatilhos.h"
#include "shell/regime_contribuicoes.h"

#include <QSqlDatabase>

std::vector<TEstruturaTabela> EstruturaTabelas;

namespace {

// Every connection this program opens says its level (core/conexao.h).
[[maybe_unused]] const bool nivelDasConexoes = (NivelEstruturaDasConexoes = NivelEstruturaPrograma, true);

bool ModoLimpeza() {
    return ParamStr(2) == QLatin1String("LIMPA");
}

// The database's own tables and views, as the connection lists them.
QStringList TabelasDoBanco() {
    QStringList nomes = Bdfb->FDCon.tables(QSql::TableType(QSql::Tables | QSql::Views));
    for (QString& nome : nomes)
        nome = nome.trimmed();
    nomes.sort();
    return nomes;
}

// A definition the program can't work with: nothing further may touch the database.
void Interrompe(const QString& texto) {
    MostraMensagem(texto);
    PedeFimAplicacao();
}

// The definitions live only while the run does, however it ends.
struct DefinicoesDaExecucao {
    ~DefinicoesDaExecucao() { EstruturaTabelas.clear(); }
};

// Only in the reporting mode; with "LIMPA" each one may be dropped.
void TabelasAMais(QStringList tabelas) {
    for (const TEstruturaTabela& tab : EstruturaTabelas)
        tabelas.removeAll(tab.TABELA);
    for (const QString& nome : tabelas) {
        const QString texto = QStringLiteral("Tabela a mais: ") + nome;
        if (!ModoLimpeza())
            MostraMensagem(texto);
        else if (PerguntaSN(texto + QStringLiteral("\r\rDeseja apaga-la?"), FocoNao))
            Bdfb->ExecSQL(QStringLiteral("drop table ") + nome);
    }
}

// Only forward: a newer program may have recorded its own level since. With the level's version date, which
// the copies of the releases before the level read. Why the database refused it, in words; empty when
// recorded.
QString RegistraNivelEstrutura() {
    const QString nivel = QString::number(NivelEstruturaPrograma);
    const QString data = DataSQL(DataDoNivelPrograma());
    const QString abaixo = QStringLiteral(" where K_NIVEL_ESTRUTURA is null or K_NIVEL_ESTRUTURA<") + nivel;
    // The second run only reads.
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from KERNEL") + abaixo) == QLatin1String("0"))
        return {};
    QString erro;
    if (Bdfb->ExecSQLCalado({QStringLiteral("update KERNEL set K_NIVEL_ESTRUTURA=") + nivel +
                             QStringLiteral(",K_DH_EXE=iif(K_DH_EXE is null or K_DH_EXE<") + data + u',' +
                             data + QStringLiteral(",K_DH_EXE)") + abaixo},
                            erro))
        return {};
    return QStringLiteral("o nível da estrutura não foi registrado, pois ") +
           MotivoRecusaEstrutura(erro, QStringLiteral("KERNEL"), QStringLiteral("K_NIVEL_ESTRUTURA"));
}

// The back-fills a run that died between a column and its values left owed.
QStringList PreenchimentosDevidos() {
    QStringList marcas;
    if (Bdfb->checa_campo_existe(QStringLiteral("ESTRUTURA_PASSO"), QStringLiteral("EP_PASSO")))
        Bdfb->Consulta_Em_StringList(
            QStringLiteral("select EP_PASSO from ESTRUTURA_PASSO where EP_PASSO starting with 'PREENCHE '"),
            &marcas);
    return marcas;
}

// The tables whose back-fill `devidos` still owes ("PREENCHE TABELA.COLUNA").
QStringList TabelasComPreenchimentoDevido(const QStringList& devidos) {
    QStringList tabelas;
    for (const QString& marca : devidos)
        tabelas << marca.mid(marca.indexOf(u' ') + 1).section(u'.', 0, 0);
    return tabelas;
}

// What the inventory's steps read: the lines, the ledger and the months closed.
const QStringList TabelasDoInventario = {
    QStringLiteral("INVENTARIO"),       QStringLiteral("FLUXO_NOVO"),
    QStringLiteral("FLUXO_REMESSA"),    QStringLiteral("MATERIAIS"),
    QStringLiteral("MATERIAIS_SALDO"),  QStringLiteral("NOTAS"),
    QStringLiteral("INDUSTRIALIZACAO"), QStringLiteral("INDUSTRIALIZACAO_PRO"),
    QStringLiteral("APURACAO"),         QStringLiteral("CONFIG")};

// Typed inventory lines of an older version are told counts or valuations before any closing reads them;
// then a month closed before its inventory was saved gets it. Neither runs on lines a back-fill left half
// told (a trigger in the way, another workstation holding a line), nor the second without the first: the
// ledger's quantity would go over a closed month's typed count for good.
bool PassosDoInventario() {
    const QStringList devidas = TabelasComPreenchimentoDevido(PreenchimentosDevidos());
    QStringList esperam;
    for (const QString& tabela : TabelasDoInventario)
        if (devidas.contains(tabela)) esperam << tabela;
    const QString separacao = QStringLiteral("as linhas de inventário digitadas antes desta versão não foram "
                                             "separadas em contagens e valorações");
    const QString fechados =
        QStringLiteral("o inventário dos meses fechados antes dele não foi tirado do fluxo de estoque");
    if (!esperam.isEmpty()) {
        const QString porque = QStringLiteral(", pois os valores novos da tabela ") +
                               esperam.join(QStringLiteral(", ")) +
                               QStringLiteral(" não ficaram todos gravados");
        Bdfb->FaltasEstrutura << separacao + porque << fechados + porque;
        return false;
    }
    if (!ClassificaLinhasAnteriores()) {
        Bdfb->FaltasEstrutura << fechados + QStringLiteral(", pois depende dessa separação");
        return false;
    }
    return InventariosDosMesesFechados() == 0;
}

QString MsgEstruturaIncompleta(const QStringList& faltas) {
    return QStringLiteral(
               "A estrutura do banco de dados não ficou completa para esta versão do programa:\r\r- ") +
           faltas.join(QStringLiteral("\r- ")) +
           QStringLiteral(
               "\r\rEla não foi dada por atualizada: a próxima abertura do programa tenta de novo o "
               "que faltou.");
}

} // namespace

int NivelEstruturaDoBanco() {
    if (!Bdfb->checa_campo_existe(QStringLiteral("KERNEL"), QStringLiteral("K_NIVEL_ESTRUTURA"))) return 0;
    return Bdfb->SelectUmValor(QStringLiteral("select K_NIVEL_ESTRUTURA from KERNEL")).toInt();
}

QDate DataDoNivelPrograma() {
    const DataDoNivel& d = DatasDosNiveis[std::size(DatasDosNiveis) - 1];
    return QDate(d.ano, d.mes, d.dia);
}

int QuantidadeTabelas() {
    return 137;
}

void DefineEstruturaTabelas(int capacidade, int& i) {
    if (static_cast<int>(EstruturaTabelas.size()) < capacidade) EstruturaTabelas.resize(capacidade);
    for (const TabelaDefinida& definida : TodasTabelasDefinidas()) {
        ++i;
        if (capacidade < i + 1) {
            MostraMensagem(QStringLiteral("Número de Tabelas Insuficiente."));
            PedeFimAplicacao();
            return;
        }
        EstruturaTabelas[i] = ParaEstrutura(definida);
    }
}

void EstruturaBD() {
    EstruturaBD(QuantidadeTabelas(), DefineEstruturaTabelas, true);
}

void EstruturaBD(int quantidade, const std::function<void(int capacidade, int& i)>& define,
                 bool registraNivel) {
    TBdfb& bd = *Bdfb;
    if (bd.LogSQL) AnexaLogSQL(QStringLiteral("Inicio EstruturaBD"));

    const DefinicoesDaExecucao definicoes;
    // Held until the level is recorded: another workstation's start waits meanwhile.
    const ReservaEstrutura reserva(bd);
    if (reserva.Resultado() != ReservaEstrutura::Desfecho::Reservada) {
        Interrompe(reserva.Mensagem());
        return;
    }
    // The run waited for did it all.
    const bool feitaPorOutra =
        registraNivel && reserva.EsperouOutra() && NivelEstruturaDoBanco() >= NivelEstruturaPrograma;
    if (!feitaPorOutra) {
        // A workstation of an older program would go on writing by the structure it knows: none may be
        // connected while this one changes it, nor start meanwhile.
        const EstruturaEmCurso emCurso;
        if (const QStringList anteriores = EstacoesDeVersaoAnterior(); !anteriores.isEmpty()) {
            Interrompe(MsgEstacoesDeVersaoAnterior(anteriores));
            return;
        }
        // Its own session may write every month until the structure is up to date, and no longer: the
        // end of the run is the last thing its log shows.
        const ManutencaoEstrutura manutencao;
        EstruturaTabelas.assign(quantidade, {});
        int i = -1;
        define(quantidade, i);
        // The run sees the columns as they are at its first look-up.
        bd.Descarrega_Campos();
        // One catalogue read serves every look-up of the run, until a statement changes the database.
        RetratoCatalogo retrato(bd);
        bd.FaltasEstrutura.clear();
        {
            const LeiturasJuntas leituras(bd);
            bd.PreenchimentosPendentes = PreenchimentosDevidos();
            retrato.Colunas(QStringLiteral("KERNEL"));
        }

        if (ModoLimpeza() && PerguntaSN(QStringLiteral("Recriar índices?"), FocoNao)) ApagaIndices();
        CriaDominioMoeda();

        QStringList tabelas = TabelasDoBanco();
        if (MensagensInformativas()) {
            TabelasAMais(tabelas);
            tabelas = TabelasDoBanco();
        }

        for (const TEstruturaTabela& tab : EstruturaTabelas) {
            if (tab.TABELA.trimmed().isEmpty()) {
                Interrompe(QStringLiteral("Definir Nome Tabela."));
                return;
            }
            if (tab.CAMPOS.size() != tab.TIPOS.size() || tab.CAMPOS.size() != tab.VALOR.size()) {
                Interrompe(QStringLiteral("Corrigir Estrutura: ") + tab.TABELA);
                return;
            }
            if (!tab.CHAVE.trimmed().isEmpty() && !tab.CAMPOS.contains(tab.CHAVE, Qt::CaseInsensitive)) {
                Interrompe(QStringLiteral("Chave definida não faz parte da tabela: ") + tab.TABELA);
                return;
            }
            if (tabelas.contains(tab.TABELA, Qt::CaseInsensitive))
                bd.ConferirEstrutura(tab);
            else
                bd.CriarTabela(tab);
        }
        const std::vector<TEstruturaTabela> definidas = std::move(EstruturaTabelas);
        EstruturaTabelas.clear();

        // Each step says what it could not do; one whose input another step left unmade waits for the
        // next start, told with the rest. A unique key left out for repeated rows is tried again at the
        // next start, as its message promises.
        bool feitos = CriaChavesIndices();
        // After the keys: the triggers read APURACAO by its month.
        feitos = CriaGatilhosFiscais() && feitos;
        // The regime every month was read under, from the installation file, kept by year from now on.
        feitos = GuardaRegimeDaInstalacao() && feitos;
        // Passwords of an older version, kept as typed, become hashes now that the column holds one.
        feitos = ConverteSenhasUsuarios() >= 0 && feitos;
        // No installation keeps the password the older versions gave every new one.
        feitos = RetiraSenhaDeFabrica() >= 0 && feitos;
        feitos = SeparaMontagensFabricante() >= 0 && feitos;
        feitos = PassosDoInventario() && feitos;
        // Last, once every step is done and the database is found as defined: what a run left undone,
        // the next start tries again.
        QStringList faltas = bd.FaltasEstrutura;
        if (registraNivel) {
            // One read of the catalogue as the steps left it, instead of one per table changed since.
            RetratoCatalogo depois(bd);
            const LeiturasJuntas leituras(bd);
            faltas += ConfereEstrutura(depois, definidas);
        }
        bd.FaltasEstrutura.clear();
        bd.PreenchimentosPendentes.clear();
        if (registraNivel && feitos && faltas.isEmpty())
            if (const QString recusa = RegistraNivelEstrutura(); !recusa.isEmpty()) faltas << recusa;
        if (!faltas.isEmpty()) MostraMensagem(MsgEstruturaIncompleta(faltas));
    }
    if (bd.LogSQL) AnexaLogSQL(QStringLiteral("Fim EstruturaBD"));

    if (ModoLimpeza()) {
        MostraMensagemTempo(QStringLiteral("Parametro de limpeza ativado."), 2000);
        bd.EncerraPrograma(0);
    }
}

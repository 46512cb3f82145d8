// The quote lock between workstations through the server: a quote edited while another workstation
// confirms it, the list of numbers to void read while another numbers a note, a refused confirmation and
// a killed workstation that must not keep the quote from the others.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/formularios.h"
#include "core/servicossistema.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "fiscaldocs/modnota.h"
#include "fiscaldocs/utilnfe.h"
#include "notes/confirma_nota.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_itens.h"
#include "notes/notas_estados.h"
#include "notes/notas_itens_alteracoes.h"
#include "notes/notas_itens_entrada.h"
#include "notes/notas_itens_totais.h"
#include "notes/numeros_nota.h"
#include "notes/trava_orcamento.h"
#include "shell/chaves_indices.h"
#include "tests/fiscaldocs/nfe_apoio.h"
#include "tests/notes/series_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/corrida_estacoes.h"
#include "tests/support/dialogos_roteiro.h"

#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <iostream>

namespace {

constexpr int Cliente = 8092;
const QString Produto = QStringLiteral("ENSORCAMENTO");

void SessaoDaEstacao() {
    static bool feita = false;
    if (feita) return;
    feita = true;
    DataHoraServidor = QDateTime(QDate(2024, 5, 20), QTime(9, 30));
    Direitos.fill(u'S');
    MsgSemAcesso = QStringLiteral("Você não tem acesso a esta opção do sistema.");
    CNPJEmpresa = QStringLiteral("11222333000181");
    IdUsuario = 8170;
    UsaFinanceiro = u'S';
    NotaS::StatusServicoNFe = [](const QString&) { return u'N'; };
    InstalaCertificadoEmpresaTeste();
}

void TotaisDoEditor(int not_id) {
    TotaisNota t;
    CalculaTotaisNota(not_id, 5102, false, true, true, t);
}

// "ok" when the action went through, else the messages it showed; after "|".
QString Resposta(bool feito) {
    const QStringList mensagens = DialogosEstacao().Mensagens();
    return (feito ? QStringLiteral("ok") : QStringLiteral("recusado")) + u'|' + mensagens.join(u'|');
}

// "confirma ID", "remove ID ITEM" (the editor's removal under the lock it holds), "abre_remove ID ITEM"
// (the lock taken as "Alterar" takes it, the item removed, the lock given back), "altera ID ITEM" (the
// item's quantity made 3), "lista N" (the list of numbers to void read N times), "trava ID" (the lock
// taken, then the workstation dies at its next call).
const bool registrada = RegistraAcaoEstacao("orcamento", [](int, const QString& pedido) {
    SessaoDaEstacao();
    DialogosEstacao().Mensagens();
    const QStringList partes = pedido.split(u' ');
    const QString acao = partes.value(0);
    const int id = partes.value(1).toInt();
    const int item = partes.value(2).toInt();
    static TfrmNotaS* tela = new TfrmNotaS;
    // The edit starts anywhere along the other's confirmation, so that either may come first.
    if (acao != QLatin1String("confirma") && acao != QLatin1String("lista") && acao != QLatin1String("trava"))
        QThread::msleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(0, 120)));
    bool feito = false;
    try {
        if (acao == QLatin1String("confirma")) {
            tela->ConfirmaNota(id, false);
            feito = Bdfb->SelectUmValor(QStringLiteral("select not_situacao from notas where not_id=") +
                                        QString::number(id))
                        .trimmed() == QLatin1String("N");
        } else if (acao == QLatin1String("remove")) {
            RemoveItemNota(id, item, 5102, [id] { TotaisDoEditor(id); });
            feito = true;
        } else if (acao == QLatin1String("abre_remove")) {
            const TravaOrcamento trava(id, true);
            if (trava.Tomada()) {
                RemoveItemNota(id, item, 5102, [id] { TotaisDoEditor(id); });
                feito = true;
            } else {
                MostraMensagem(trava.Resultado() == TomadaBloqueio::Nota
                                   ? QStringLiteral("Esta é uma nota confirmada.")
                                   : MensagemBloqueio(trava.Maquina()));
            }
        } else if (acao == QLatin1String("altera")) {
            ItemInserido it;
            it.itn_id = item;
            it.mat_id = Produto;
            it.descricao = QStringLiteral("PRODUTO ALTERADO");
            it.cst = QStringLiteral("040");
            it.cfop = 5102;
            it.quant = Moeda(3);
            it.preco = Moeda(50);
            InsereItemNota(id, 5102, it, [id] { TotaisDoEditor(id); });
            feito = true;
        } else if (acao == QLatin1String("lista")) {
            QStringList vistas;
            for (int i = 0; i < partes.value(1).toInt(); ++i) {
                vistas << NumerosSemNota(55, 1).join(u',');
                QThread::msleep(3);
            }
            return vistas.join(u';');
        } else if (acao == QLatin1String("trava")) {
            const TravaOrcamento trava(id);
            ArmaMorte();
            Bdfb->SelectUmValor(QStringLiteral("select 1 from rdb$database"));
            return Resposta(trava.Tomada());
        }
    } catch (const AbortaSilencioso&) {
    }
    return Resposta(feito);
});

class CorridaOrcamento : public BancoCorridaVendas {
protected:
    CorridaOrcamento() : BancoCorridaVendas(Cliente, "CLIENTE ORCAMENTO", Produto) {}

    // A sale quote, operation `ct`, of two items of one unit at 50 and one instalment, its down payment
    // already written (so the confirmation's checks write nothing before the lock); the items' keys.
    static std::pair<int, int> Orcamento(int id, int ct = 203, const QString& atribuicoes = {}) {
        Nota(id, QStringLiteral("p_id=%1,est_id=1,not_ct=%2,not_vp=100,not_vtotal=100,not_serie=1,"
                                "not_frete=0,not_seguro=0,not_entrada=0")
                     .arg(Cliente)
                     .arg(ct));
        if (!atribuicoes.isEmpty()) AlteraNota(id, atribuicoes);
        const int a = Item(id, {.quant = 1, .prven = 50, .mat = Produto});
        const int b = Item(id, {.quant = 1, .prven = 50, .idx = 2, .mat = Produto});
        CompletaEmissao(id);
        ExecutaTeste(QStringLiteral("insert into parcelanota(pn_id,not_id,pn_dias,pn_percentual)values("
                                    "gen_id(gen_parcelanota_pn_id,1),%1,30,100)")
                         .arg(id));
        return {a, b};
    }

    static QString Situacao(int id) {
        return TextoChar(QStringLiteral("select not_situacao from notas where not_id=%1").arg(id));
    }
    static double Num(const QString& consulta) { return ValorTeste(consulta).toDouble(); }

    // The loser's words are the system's own, never the engine's.
    static bool MensagemPropria(const QString& resposta) {
        const QString m = resposta.section(u'|', 1);
        return !m.isEmpty() && !m.contains(QStringLiteral("QSqlError")) &&
               !m.contains(QStringLiteral("violation")) && !m.contains(QStringLiteral("update conflicts")) &&
               !m.contains(QStringLiteral("deadlock")) && !m.contains(QStringLiteral("SQL"));
    }

    // Waits until the server lets the connection go.
    static void EsperaConexaoSair(const QVariant& conexao) {
        if (conexao.isNull()) return;
        QElapsedTimer espera;
        espera.start();
        while (
            ValorTeste("select count(*) from mon$attachments where mon$attachment_id=" + conexao.toString())
                    .toInt() > 0 &&
            espera.elapsed() < 10000)
            QThread::msleep(50);
    }

private:
};

// Each round a quote of two items (50 each) is edited by one workstation while the other confirms it.
// Whatever the order, a confirmed note's items, total, stock exits and receivable agree, or the edit
// happened and the note is still a quote; an edit reported done is in the note; the loser is told why.
TEST_F(CorridaOrcamento, DuasEstacoesEditamEConfirmamOMesmoOrcamento) {
    struct Caso {
        const char* nome;
        const char* acao;
        bool travaDoEditor;  // the quote starts locked by the editor's computer name (no connection recorded)
        double quantEditada; // the units of the note when the edit went in
    };
    const Caso casos[] = {
        {"item removido pelo editor que abre o orçamento", "abre_remove", false, 1},
        {"item removido pelo editor aberto", "remove", true, 1},
        {"item alterado pelo editor aberto", "altera", true, 4},
    };
    CorridaEstacoes corrida(QStringLiteral("orcamento"), 2);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    const QString minha = MaquinaBloqueio(NomeComputador());
    int id = 7000;
    for (const Caso& c : casos) {
        int rodadas = 0, confirmadas = 0, editadas = 0, ambas = 0;
        QStringList recusas; // why the confirmation lost, once each
        // The race's budget shared by its cases.
        const PrazoRodadas prazo(2 * PrazoCorridaMs / int(std::size(casos)));
        for (int r = 0; r < 50 && prazo.Continua(r); ++r, ++rodadas, ++id) {
            const std::string onde = std::string(c.nome) + " rodada " + std::to_string(r);
            DefineSaldo(1, Produto, 1000);
            ExecutaTeste("update itemns set itn_reservado='N' where not_id in(select not_id from notas where "
                         "not_id between 7000 and 7999 and not_situacao='O')");
            const auto [a, b] = Orcamento(
                id, 203, c.travaDoEditor ? QStringLiteral("not_maquina='%1'").arg(minha) : QString());
            (void)a;
            const QString nid = QString::number(id);
            const QStringList respostas = corrida.Rodada(
                {QStringLiteral("%1 %2 %3").arg(QLatin1String(c.acao), nid).arg(b), "confirma " + nid});
            ASSERT_EQ(respostas.size(), 2);
            const QString& edicao = respostas[0];
            const QString& confirmacao = respostas[1];
            const bool editou = edicao.startsWith(QStringLiteral("ok"));
            const bool confirmou = Situacao(id) == "N";
            const double quant = Num("select sum(itn_quant) from itemns where not_id=" + nid);
            const double itens = Num("select sum(itn_quant*itn_prven) from itemns where not_id=" + nid);
            const double total = Num("select not_vtotal from notas where not_id=" + nid);
            EXPECT_DOUBLE_EQ(itens, total) << onde;
            // The edit reported done is in the note; one refused left it as it was.
            EXPECT_DOUBLE_EQ(quant, editou ? c.quantEditada : 2) << onde << ": " << edicao.toStdString();
            if (confirmou) {
                EXPECT_TRUE(confirmacao.startsWith("ok")) << onde;
                EXPECT_DOUBLE_EQ(Num("select sum(cpr_valor) from conta_pr where not_id=" + nid), total)
                    << onde << ": " << edicao.toStdString();
                EXPECT_EQ(Saldo(1, Produto), Moeda(1000 - quant)) << onde;
                EXPECT_FALSE(Nulo("select not_num from notas where not_id=" + nid)) << onde;
            } else {
                EXPECT_EQ(ValorTeste("select count(*) from conta_pr where not_id=" + nid).toInt(), 0) << onde;
                EXPECT_EQ(Saldo(1, Produto), Moeda(1000)) << onde;
                EXPECT_TRUE(MensagemPropria(confirmacao)) << onde << ": " << confirmacao.toStdString();
                if (!recusas.contains(confirmacao.section(u'|', 1))) recusas << confirmacao.section(u'|', 1);
            }
            if (!editou) EXPECT_TRUE(MensagemPropria(edicao)) << onde << ": " << edicao.toStdString();
            // No lock taken in the round outlives it.
            if (confirmou || !c.travaDoEditor)
                EXPECT_EQ(TextoChar("select coalesce(not_maquina,'') from notas where not_id=" + nid), "")
                    << onde;
            confirmadas += confirmou;
            editadas += editou;
            ambas += confirmou && editou;
        }
        std::cout << "edição e confirmação, " << c.nome << ": " << rodadas << " rodadas, " << confirmadas
                  << " confirmadas, " << editadas << " edições, " << ambas
                  << " com as duas; recusas: " << recusas.join(" / ").toStdString() << "\n";
        ConfereRodadas(rodadas, 50, c.nome);
    }
}

// One workstation reads the numbers to void while the other numbers notes: a number a committed note
// holds is never offered. Numbers skipped by hand (the counter moved past them) make the gaps the list
// must show: one behind a numbered note before the race, one more before each round's note.
TEST_F(CorridaOrcamento, DuasEstacoesListaDeInutilizacaoEnquantoOutraNumera) {
    CorridaEstacoes corrida(QStringLiteral("orcamento"), 2, {}, PrazoCorridaMs);
    if (!corrida.Pronta()) GTEST_SKIP() << corrida.Motivo().toStdString();
    const QString contador =
        QStringLiteral("update notas_numeracao set nnu_ultimo=nnu_ultimo+1 where nnu_id=55001");
    ExecutaTeste(
        "update or insert into notas_numeracao(nnu_id,nnu_ultimo)values(55001,"
        "(select coalesce(max(nnu_ultimo),0) from notas_numeracao where nnu_id=55001))matching(nnu_id)");
    const qint64 numerada = UltimoNumeroNota(55, 1) + 1;
    Orcamento(7998);
    AlteraNota(7998, QStringLiteral("not_situacao='N',not_num=%1").arg(numerada));
    ExecutaTeste(
        QStringLiteral("update notas_numeracao set nnu_ultimo=%1 where nnu_id=55001").arg(numerada + 1));
    QList<qint64> saltados{numerada + 1};
    int rodadas = 0, listas = 0, numeros = 0;
    for (int r = 0; r < 50 && corrida.NoPrazo(); ++r, ++rodadas) {
        const std::string onde = "rodada " + std::to_string(r);
        const int id = 7000 + r;
        DefineSaldo(1, Produto, 1000);
        ExecutaTeste("update itemns set itn_reservado='N' where not_id in(select not_id from notas where "
                     "not_id between 7000 and 7999 and not_situacao='O')");
        Orcamento(id);
        ExecutaTeste(contador);
        saltados << UltimoNumeroNota(55, 1);
        const QStringList respostas = corrida.Rodada({"lista 40", "confirma " + QString::number(id)});
        ASSERT_EQ(respostas.size(), 2);
        EXPECT_EQ(Situacao(id), "N") << onde << ": " << respostas[1].toStdString();
        for (const QString& lista : respostas[0].split(u';')) {
            ++listas;
            QList<qint64> vistos;
            for (const QString& faixa : lista.split(u',', Qt::SkipEmptyParts)) {
                const QString de = faixa.section(u'-', 0, 0);
                const QString ate = faixa.contains(u'-') ? faixa.section(u'-', 1, 1) : de;
                ++numeros;
                for (qint64 n = de.toLongLong(); n <= ate.toLongLong() && n - de.toLongLong() < 1000; ++n)
                    vistos << n;
                EXPECT_EQ(ValorTeste(QStringLiteral("select count(*) from notas where not_situacao='N' and "
                                                    "not_lan_emi='E' and not_serie=1 and not_num between %1 "
                                                    "and %2 and trim(coalesce(not_modelo,'')) in('','55')")
                                         .arg(de, ate))
                              .toInt(),
                          0)
                    << onde << ": " << faixa.toStdString();
            }
            // Every number skipped so far was there when the list was read, before or after the note.
            for (qsizetype k = 0; k < saltados.size(); ++k)
                EXPECT_TRUE(vistos.contains(saltados[k]))
                    << onde << ": " << saltados[k] << " fora da lista " << lista.toStdString();
        }
    }
    std::cout << "inutilização: " << rodadas << " rodadas, " << listas << " listas lidas, " << numeros
              << " faixas conferidas\n";
    ConfereRodadas(rodadas, 50, "inutilização");
    // A race whose lists held nothing checked nothing.
    EXPECT_GT(numeros, 0) << "nenhuma faixa conferida";
}

// The screen standing on the quote, the editor's opening seen through the form opener.
class AberturaOutraEstacao {
public:
    AberturaOutraEstacao() {
        RegistraFormulario("TfrmNotaS_Itens", [] { return std::make_unique<TfrmNotaS_Itens>(); });
        anterior_ = InstalaInterceptadorFormularios([this](QDialog& d, const QString& nome) {
            auto* e = qobject_cast<TfrmNotaS_Itens*>(&d);
            if (nome != "TfrmNotaS_Itens" || !e) return -1;
            aberta_ = e->Get_NotId();
            alteracao_ = e->ModoAlteracao();
            return 0;
        });
    }
    ~AberturaOutraEstacao() { InstalaInterceptadorFormularios(anterior_); }
    // Opens the quote for change or to look at; the note opened (0: none) and whether for change.
    std::pair<int, bool> Abre(int id, bool consulta) {
        aberta_ = 0;
        alteracao_ = false;
        TfrmNotaS f;
        f.cbo->setCurrentIndex(int(TipoListaNotas::Orcamentos));
        f.cboChange(nullptr);
        if (!Bdfb->Posiciona_Registro(*f.grd, "NOT_ID", QString::number(id), u'D')) return {-1, false};
        (consulta ? f.ConsultaSelecionado : f.mnuA)->trigger();
        return {aberta_, alteracao_};
    }

private:
    InterceptadorFormularios anterior_;
    int aberta_ = 0;
    bool alteracao_ = false;
};

// A confirmation refused after the lock was taken (operation 207 without stock) leaves the quote free:
// another workstation, while the first stays connected, opens it and, the stock in, confirms it.
TEST_F(CorridaOrcamento, OutraEstacaoAbreEConfirmaOrcamentoDeConfirmacaoRecusada) {
    DefineSaldo(1, Produto, 0);
    Orcamento(7900, 207);
    CorridaEstacoes estacao(QStringLiteral("orcamento"), 1);
    if (!estacao.Pronta()) GTEST_SKIP() << estacao.Motivo().toStdString();
    const QString recusa = estacao.Rodada({QStringLiteral("confirma 7900")})[0];
    ASSERT_EQ(Situacao(7900), "O") << recusa.toStdString();
    EXPECT_TRUE(MensagemPropria(recusa)) << recusa.toStdString();
    EXPECT_EQ(TextoChar("select coalesce(not_maquina,'') from notas where not_id=7900"), "");
    AberturaOutraEstacao abertura;
    EXPECT_EQ(abertura.Abre(7900, false), std::make_pair(7900, true));
    EXPECT_EQ(abertura.Abre(7900, true), std::make_pair(7900, false));
    DefineSaldo(1, Produto, 10);
    Roteiro().RespondeSN(false, "transmitir");
    TfrmNotaS f;
    f.ConfirmaNota(7900, false);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Situacao(7900), "N");
    EXPECT_EQ(Saldo(1, Produto), Moeda(8));
}

// A workstation killed while it holds a quote's lock: once the server has let its connection go, another
// opens the quote for change and to look at, as its confirmation would.
TEST_F(CorridaOrcamento, OutraEstacaoAbreOrcamentoDeEstacaoMorta) {
    struct Caso {
        const char* nome;
        bool consulta;
    };
    for (const Caso c : {Caso{"Alterar", false}, Caso{"Consultar", true}}) {
        SCOPED_TRACE(c.nome);
        const int id = c.consulta ? 7911 : 7910;
        Orcamento(id);
        {
            CorridaEstacoes estacao(QStringLiteral("orcamento"), 1, {CorridaEstacoes::MorteNaChamada(1)});
            if (!estacao.Pronta()) GTEST_SKIP() << estacao.Motivo().toStdString();
            ASSERT_EQ(estacao.Rodada({QStringLiteral("trava %1").arg(id)})[0], "morta");
        }
        const QVariant conexao =
            ValorTeste(QStringLiteral("select not_conexao from notas where not_id=%1").arg(id));
        ASSERT_FALSE(conexao.isNull());
        // As another computer's lock, which the name alone would keep.
        AlteraNota(id, "not_maquina='ESTACAO MORTA'");
        EsperaConexaoSair(conexao);
        AberturaOutraEstacao abertura;
        EXPECT_EQ(abertura.Abre(id, c.consulta), std::make_pair(id, !c.consulta));
        EXPECT_FALSE(Roteiro().Pendentes());
        // The lock taken over for the change is given back when the editor closes.
        EXPECT_EQ(
            TextoChar(QStringLiteral("select coalesce(not_maquina,'') from notas where not_id=%1").arg(id)),
            c.consulta ? QStringLiteral("ESTACAO MORTA") : QString());
    }
}

} // namespace

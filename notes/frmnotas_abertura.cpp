// The note screen's opening of a row in the item editor, the deletion of quotes and the note lock.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_itens.h"
#include "notes/notas_estados.h"
#include "notes/trava_orcamento.h"
#include "production/numeros_serie.h"
#include "shell/autorizacao_administrador.h"

#include <QAction>
#include <QComboBox>
#include <QSqlRecord>

namespace {

constexpr int DireitoNotasEntrada = 27; // USU_IA_NF_E
constexpr int DireitoNotasSaida = 28;   // USU_IA_NF_S

int DireitoDaOperacao(int notCt) {
    return notCt >= 200 ? DireitoNotasSaida : DireitoNotasEntrada;
}

bool Em(int v, std::initializer_list<int> lista) {
    for (int x : lista)
        if (x == v) return true;
    return false;
}

// The serial numbers a withdrawn quote had created or taken.
void DevolveNumerosSerie(int not_id, int notCt) {
    if (notCt >= 101 && notCt <= 104) {
        TdmoB::DesistenciaNS(not_id, 0, u' ', u'E');
    } else if (Em(notCt, {201, 202, 203, 204, 205, 206, 208, 211, 214, 217, 218, 220, 224, 233})) {
        TdmoB::DesistenciaNS(not_id, 0, u'E', u'S');
    }
}

} // namespace

void TfrmNotaS::DesbloqueiaNota(int not_id) {
    LiberaBloqueioOrcamento(not_id);
}

void TfrmNotaS::CONSULTAR_ALTERAR(QObject* Sender) {
    if (Linhas() == 0) return;
    bool consulta = Sender == ConsultaSelecionado;
    const int id = NotaSelecionada();
    if (id == 0) return;
    const int notCt = qG->record(grd->currentIndex().row()).value(QStringLiteral("NOT_CT")).toInt();
    EstadoNota estado;
    if (!LeEstadoNota(id, estado)) {
        MostraMensagem(QStringLiteral("Nota não encontrada."));
        return;
    }
    if (!consulta) {
        if (!TestaDireito(DireitoDaOperacao(notCt))) return;
        // Another workstation may have confirmed it meanwhile: notes are never changed here.
        if (estado.EhNota()) consulta = true;
    }
    if (consulta) {
        if (BloqueioImpedeAbertura(estado, NomeComputador(), DataHoraServidor)) {
            MostraMensagem(MensagemBloqueio(estado.maquina));
            return;
        }
        if (AbreEditorItens(id, true, windowTitle()).mudouCfop) Reposiciona(id);
        return;
    }
    // Held until the editor closes, whatever way it ends.
    const TravaOrcamento trava(id, true);
    if (trava.Resultado() == TomadaBloqueio::Inexistente) {
        MostraMensagem(QStringLiteral("Nota não encontrada."));
        return;
    }
    if (trava.Resultado() == TomadaBloqueio::DeOutro) {
        MostraMensagem(MensagemBloqueio(trava.Maquina()));
        return;
    }
    // Confirmed by another workstation since it was read: opened to look at.
    const bool confirmada = trava.Resultado() == TomadaBloqueio::Nota;
    if (!confirmada) qG->clear();
    const auto voltaAosOrcamentos = [this, id] {
        cbo->setCurrentIndex(int(TipoListaNotas::Orcamentos));
        cboChange(nullptr);
        Bdfb->Posiciona_Registro(*grd, QStringLiteral("NOT_ID"), QString::number(id), u'D');
        qGAfterScroll();
    };
    if (confirmada) {
        if (AbreEditorItens(id, true, windowTitle()).mudouCfop) Reposiciona(id);
        return;
    }
    try {
        AbreEditorItens(id, false, windowTitle());
    } catch (...) {
        voltaAosOrcamentos();
        throw;
    }
    voltaAosOrcamentos();
}

bool TfrmNotaS::ApagaOrcamento(int not_id, bool silencioso) {
    const int notCt = Bdfb->Select_Campo(QStringLiteral("NOT_CT"), QStringLiteral("NOTAS"),
                                         QStringLiteral("NOT_ID"), not_id)
                          .toInt();
    if (!TestaDireito(DireitoDaOperacao(notCt))) return false;
    EstadoNota estado;
    if (!LeEstadoNota(not_id, estado)) return false;
    if (estado.EhNota()) {
        if (!silencioso) MostraMensagem(QStringLiteral("Esta é uma nota confirmada e não pode ser apagada."));
        return false;
    }
    if (!silencioso &&
        !PerguntaSN(QStringLiteral("Tem certeza que deseja apagar o orçamento selecionado?"), FocoNao))
        return false;
    const TravaOrcamento trava(not_id);
    if (trava.Resultado() == TomadaBloqueio::DeOutro) {
        MostraMensagem(MensagemBloqueio(trava.Maquina()));
        return false;
    }
    if (trava.Resultado() == TomadaBloqueio::Nota) {
        if (!silencioso) MostraMensagem(QStringLiteral("Esta é uma nota confirmada e não pode ser apagada."));
        return false;
    }
    if (!trava.Tomada()) return false;
    // The four deletes and the serials given back go together: a refused one must not leave a header
    // without its items, nor serials held by a quote that is gone.
    const QString id = NumeroSQL(not_id);
    QStringList comandos{
        QStringLiteral("delete from itemNS WHERE not_ID=") + id,
        QStringLiteral("delete from NotaS WHERE not_ID=") + id + OrcamentoDestaEstacaoSQL(),
        QStringLiteral("delete from Parcelanota WHERE not_ID=") + id,
        QStringLiteral("delete from itemNS_serv WHERE not_ID=") + id,
    };
    if (!EmTransacao([&](TransacaoBanco& t) {
            t.Executa(comandos[0]);
            if (t.Executa(comandos[1]) == 0)
                t.Recusa(QStringLiteral("O orçamento foi alterado em outra estação e não foi apagado."));
            t.Executa(comandos.mid(2));
            DevolveNumerosSerie(not_id, notCt);
        }))
        throw AbortaSilencioso{};
    return true;
}

void TfrmNotaS::mnuEClick() {
    if (Linhas() == 0) return;
    const int id = NotaSelecionada();
    if (id == 0) return;
    try {
        ApagaOrcamento(id, false);
    } catch (...) {
        cbo->setCurrentIndex(int(TipoListaNotas::Orcamentos));
        cboChange(nullptr);
        throw;
    }
    cbo->setCurrentIndex(int(TipoListaNotas::Orcamentos));
    cboChange(nullptr);
}

void TfrmNotaS::mnuETodosClick() {
    if (Linhas() == 0) return;
    // Recorded by the first quote removed.
    const auto autorizacao = PedeAutorizacao(OperacaoGuardada::ExcluirTodosOrcamentos);
    if (!autorizacao) return;
    // The rows as the list shows them, filters included, walked from the last.
    QList<int> ids;
    for (int i = Linhas() - 1; i >= 0; --i)
        ids << qG->record(i).value(QStringLiteral("NOT_ID")).toInt();
    const auto reconstroi = [this] {
        cbo->setCurrentIndex(int(TipoListaNotas::Orcamentos));
        cboChange(nullptr);
    };
    try {
        for (int id : ids)
            ApagaOrcamento(id, true);
    } catch (...) {
        // The list must not keep showing quotes that were already deleted.
        reconstroi();
        throw;
    }
    reconstroi();
}

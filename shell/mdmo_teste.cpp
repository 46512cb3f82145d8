// The periodic database test: date formats, the server's clock and the version stamp.
#include "shell/mdmo.h"

#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/rotina_em_curso.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/estrutura_bd.h"
#include "shell/mdmo_interno.h"

#include <QSqlQuery>
#include <QTimer>

namespace {

const QString SondaDataHora = QStringLiteral("31/12/2001 23:59:59");

// Every date text of the program comes from its own routines, never from the machine's locale, so the
// probe that once caught a wrong Windows setting now checks those routines: read and written back.
bool FormatosDataHoraValidos(QString& encontrado) {
    encontrado = FormataDataHora(QDateTime::fromString(SondaDataHora, QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    return encontrado == SondaDataHora;
}

} // namespace

QDate DataDoCarimbo(const QString& carimbo) {
    const QString texto = carimbo.trimmed();
    QDate data = QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy HH:mm:ss")).date();
    if (!data.isValid()) data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    return data;
}

void GravaCarimboVersao() {
    // Only ever forward: another copy may have stamped a newer version since this one read the stamp.
    const QString comando = QStringLiteral("UPDATE KERNEL SET K_DH_EXE=") + DataSQL(DataVersao) +
                            QStringLiteral(" WHERE K_DH_EXE IS NULL OR K_DH_EXE<") + DataSQL(DataVersao);
    if (Bdfb->LogSQL) AnexaLogSQL(QStringLiteral("ExecSQL"), LinhasDoComando(comando));
    QSqlDatabase conexao = Bdfb->FDCon;
    if (!conexao.transaction()) return;
    bool gravou = false;
    {
        QSqlQuery consulta(conexao);
        gravou = consulta.exec(comando);
    }
    if (!gravou || !conexao.commit()) conexao.rollback();
}

bool Tdmo::Termina() {
    CodigoSaida = SaidaFalha;
    PedeFimAplicacao();
    return false;
}

bool Tdmo::TestaDataBase(bool mostraprimeira) {
    timU->stop();

    QString encontrado;
    if (!FormatosDataHoraValidos(encontrado)) {
        MostraMensagem(
            QStringLiteral("Os formatos de data e hora definidos nas configurações \rregionais de seu "
                           "windows são inválidos. \r\rAltere-os para os formatos das seguintes data e "
                           "hora: 31/12/2003 23:59:59.\rNa configuração atual o formato é o seguinte: ") +
            encontrado + u'.');
        return Termina();
    }

    QString carimbo;
    int nivel = 0;
    {
        const LeiturasJuntas leituras;
        DataHoraServidor = AgoraEmpresa();
        // A lost connection: the gateway has ended the program.
        if (!DataHoraServidor.isValid()) return false;
        // The timer's reads must not count as activity, or the idle rule would never end a session.
        carimbo = Bdfb->SelectUmValor_nao_atualiza_ocio(QStringLiteral("select K_DH_EXE from KERNEL"));
        // A database older than the column (a start with "N") has no level to pass this program's.
        if (Bdfb->SelectUmValor_nao_atualiza_ocio(QStringLiteral(
                "select count(*) from rdb$relation_fields where rdb$relation_name='KERNEL' and "
                "rdb$field_name='K_NIVEL_ESTRUTURA'")) == QLatin1String("1"))
            nivel =
                Bdfb->SelectUmValor_nao_atualiza_ocio(QStringLiteral("select K_NIVEL_ESTRUTURA from KERNEL"))
                    .toInt();
    }

    if (ModoDesenvolvedor && DataHoraServidor.date() > QDate(2024, 7, 1))
        for (int i = 0; i < 3; ++i)
            MostraMensagemTempo(QStringLiteral("Atualizar Tabela IBPT."), 5);
    const QDate versaoBanco = DataDoCarimbo(carimbo);
    // On every test, not only the first: a newer program's upkeep may have changed the structure since this
    // session began, and what this one would write follows the structure it knows. Told once, unless the
    // self-update below ends the program.
    if (nivel > NivelEstruturaPrograma && Bdfb->EscritasRecusadas().isEmpty()) {
        Bdfb->RecusaEscritas(MsgEstruturaMaisNovaNaoGrava);
        if (!(mostraprimeira && versaoBanco > DataVersao)) MostraMensagem(MsgEstruturaMaisNovaNaoGrava);
    }
    const bool atrasado = !versaoBanco.isValid() || DataVersao > versaoBanco;
    if (atrasado) {
        if (TipoInstalacao == 'C') {
            MostraMensagem(MsgAtualizarPrimeiroNoServidor);
            return Termina();
        }
        GravaCarimboVersao();
    } else if (mostraprimeira && versaoBanco > DataVersao) {
        MostraMensagem(MsgAtualizadoEmOutraMaquina);
        AtualizaSistema();
        return false;
    }

    timU->start();
    return true;
}

void Tdmo::timUTimer() {
    // The backup keeps the connection closed for its copy: the next tick reads again.
    if (Bdfb && Bdfb->FechadaPeloPrograma()) return;
    // Its reads, its stamp's write and its messages wait for the routine under way to end.
    if (RotinaEmCurso()) return;
    TestaDataBase(false);
    LiberaMemoria();
}

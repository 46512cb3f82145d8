// The adjustment actions of the apportionment screen's summary pages.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/registros_apuracao.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "taxbooks/apuracao.h"
#include "taxbooks/apuracao_saldos.h"
#include "taxrules/bloqueio_fiscal.h"

namespace {

// Which stored adjustment row the user picks for removal; 0 when abandoned.
int EscolheAjuste(const QString& sql) {
    int ase_id = 0;
    if (Localiza2(ase_id, Bdfb->FDCon, QStringLiteral("ASE_ID"), QStringLiteral("AJUSTE"), sql,
                  QStringLiteral("Escolha o ajuste a ser removido:"), false) != u'L')
        return 0;
    return ase_id;
}

const QString OutroCodigoAjusteE111 = QStringLiteral("Outro código da tabela 5.1.1 do estado...");

} // namespace

bool PodeAlterarApuracao(int apu_id, AutorizacaoPeriodoFiscal& reaberto) {
    if (!TestaDireito(DireitoApuracao)) return false;
    if (apu_id == 0) return false;
    if (EhUltimaApuracao(apu_id)) return true;
    const auto anoMes = AnoMesApuracao(apu_id);
    if (!anoMes) {
        MostraMensagem(MsgApuracaoApagadaOutraEstacao);
        return false;
    }
    // A month followed by a later one is closed: an administrator reopens it, on the record, for this
    // action only.
    return reaberto.Reabre(anoMes->first, anoMes->second,
                           QStringLiteral("Ajuste da apuração de ") +
                               MesAnoFiscal(QDate(anoMes->first, anoMes->second, 1)));
}

bool InsereAjusteIcms(int apu_id) {
    AutorizacaoPeriodoFiscal reaberto;
    if (!PodeAlterarApuracao(apu_id, reaberto)) return false;
    QStringList codigos;
    CodigosAjusteE111(UFEmpresa, codigos);
    // the state publishes codes the list doesn't hold yet (and some states have none here)
    codigos << OutroCodigoAjusteE111;
    const int escolha = EscolheOpcao(QStringLiteral("Escolha o código do ajuste:"), codigos, false, 1);
    if (escolha < 1 || escolha > codigos.size()) return false;
    QString linha = codigos.at(escolha - 1);
    if (escolha == codigos.size()) {
        QString codigo;
        if (!PedeObs(QStringLiteral("Código do ajuste, como a tabela 5.1.1 do estado o publica (") +
                         UFEmpresa + QStringLiteral(" e seis dígitos):"),
                     codigo))
            return false;
        linha = codigo.trimmed().toUpper();
        if (!CodigoAjusteE111NaForma(UFEmpresa, linha)) {
            MostraMensagem(QStringLiteral("O código \"") + linha +
                           QStringLiteral("\" não é um código de ajuste da apuração do ICMS de ") +
                           UFEmpresa +
                           QStringLiteral(": são as duas letras do estado seguidas de seis dígitos (o "
                                          "terceiro o tipo de apuração, o quarto a utilização), como ") +
                           UFEmpresa + QStringLiteral("030012."));
            return false;
        }
    }
    QString descricao;
    if (!PedeObs(linha + u':', descricao)) return false;
    descricao = descricao.trimmed().toUpper();
    if (descricao.isEmpty()) return false;
    Moeda valor;
    if (!PedeCentavos(valor, QStringLiteral("Imforme o valor do ajuste:"), QStringLiteral("Valor inválido"),
                      u'D', 0))
        return false;
    if (valor < Moeda()) {
        MostraMensagem(QStringLiteral("Valor inválido."));
        return false;
    }
    return GravaAjusteIcms(apu_id, linha.left(8), descricao, valor);
}

bool RemoveAjusteIcms(int apu_id) {
    AutorizacaoPeriodoFiscal reaberto;
    if (!PodeAlterarApuracao(apu_id, reaberto)) return false;
    const int ase_id = EscolheAjuste(
        QStringLiteral("select ase_id,cod_aj_apur||\" - \"||descr_compl_aj as ajuste from apuracao_sped_e111 "
                       "where apu_id=") +
        QString::number(apu_id));
    if (ase_id == 0) return false;
    return ApagaAjuste(apu_id, false, ase_id);
}

bool InsereAjusteIpi(int apu_id) {
    AutorizacaoPeriodoFiscal reaberto;
    if (!PodeAlterarApuracao(apu_id, reaberto)) return false;
    const QChar indAj =
        PerguntaSNTextos(QStringLiteral("Indicador do tipo de ajuste:"), QStringLiteral("0 - A Débito"),
                         QStringLiteral("1 - A Crédito"), FocoSim)
            ? u'0'
            : u'1';
    Moeda valor;
    if (!PedeCentavos(valor, QStringLiteral("Valor do ajuste"), QStringLiteral("Valor Inválido"), u'D', 0))
        return false;
    if (valor <= Moeda()) {
        MostraMensagem(QStringLiteral("Valor Inválido"));
        return false;
    }
    const QStringList codigos = CodigosAjusteE530(indAj);
    const int escolha = EscolheOpcao(QString(), codigos, false, 1);
    if (escolha < 1 || escolha > codigos.size()) return false;
    const int codAj = codigos.at(escolha - 1).section(u'-', 0, 0).trimmed().toInt();
    const QStringList documentos = TiposDocumentoE530();
    const int documento = EscolheOpcao(QString(), documentos, false, 1);
    if (documento < 1 || documento > documentos.size()) return false;
    QString numero, descricao;
    if (!PedeObs(
            QStringLiteral(
                "Número do documento / processo / declaração ao qual o ajuste está vinculado, se houver:"),
            numero))
        return false;
    if (!PedeObs(QStringLiteral("Descrição resumida do ajuste:"), descricao)) return false;
    return GravaAjusteIpi(apu_id, indAj, codAj, valor, IndDocDaLinha(documento), numero.trimmed().toUpper(),
                          descricao.trimmed().toUpper());
}

bool RemoveAjusteIpi(int apu_id) {
    AutorizacaoPeriodoFiscal reaberto;
    if (!PodeAlterarApuracao(apu_id, reaberto)) return false;
    const int ase_id = EscolheAjuste(
        QStringLiteral(
            "select ase_id,cod_aj||\" - \"||descr_aj as ajuste from apuracao_sped_e530 where apu_id=") +
        QString::number(apu_id));
    if (ase_id == 0) return false;
    return ApagaAjuste(apu_id, true, ase_id);
}

bool GravaAjusteIcms(int apu_id, const QString& codigo, const QString& descricao, Moeda valor) {
    return RecalculaSaldosApuracao(apu_id, [&](TransacaoBanco& t) {
        t.Executa(TextoAPURACAO_SPED_E111_Insert(apu_id, codigo, descricao, valor));
    });
}

bool GravaAjusteIpi(int apu_id, QChar indAj, int codAj, Moeda valor, int indDoc, const QString& numero,
                    const QString& descricao) {
    return RecalculaSaldosApuracao(apu_id, [&](TransacaoBanco& t) {
        t.Executa(TextoAPURACAO_SPED_E530_Insert(apu_id, indAj, codAj, valor, indDoc, numero, descricao));
    });
}

bool ApagaAjuste(int apu_id, bool ipi, int ase_id) {
    // The row chosen may have been removed on another workstation while the list was up.
    return RecalculaSaldosApuracao(apu_id, [&](TransacaoBanco& t) {
        if (ipi)
            APURACAO_SPED_E530_Delete(t, apu_id, ase_id);
        else
            APURACAO_SPED_E111_Delete(t, apu_id, ase_id);
    });
}

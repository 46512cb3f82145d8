#pragma once
// Quality control by product serial: assembly, test, packaging and rework stamped per serial of a lot
// with the user and the server's time (NS_PROD_TESTE), the lot's progress and per-user totals, the
// administrator's erasures and the period report per user and NCM. Every stage write claims the stage
// still empty, so two workstations never both record the same stage of a serial.
#include <QDate>
#include <QString>
#include <QStringList>

namespace ControleQualidade {

struct Lote {
    int lop_id = 0;
    QString mat_id, descricao, quantidade;
    QStringList estrutura; // the "Estrutura" tab
};
// The lot choice: false after "Lote não existe." or when its product is not of the product series.
bool EscolheLote(int lop_id, Lote& lote);

// "MONTAGEM", "TESTE", "EMBALAGEM", "RE-TRABALHO".
// Enter in "NS Produto": records the function's stage of `serie` for the lot, asking conformity and
// remark; refusals are told. True when something was written.
bool RegistraEtapa(const QString& funcao, const Lote& lote, const QString& serie);

struct Resumo {
    int montadas = 0, testadas = 0, embaladas = 0, retrabalhadas = 0;
    QStringList linhas;   // "Resumo"
    QStringList usuarios; // per-user totals
};
Resumo AtualizaResumo(int lop_id);

enum class Apaga { Tudo, TesteEmbalagem, Embalagem, Retrabalho };
// Administrator only (else MsgSemAcesso); `linha` a line of "Resumo".
bool ApagaEtapas(Apaga qual, const QString& linha);

// The period report's lines (company header first).
QStringList Relatorio(QDate inicio, QDate fim);

} // namespace ControleQualidade

#include "reports/rel_estoque_checagens.h"

#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "stock/auditoria_fluxo.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"

#include <QDialog>
#include <QLocale>

#include <utility>

namespace {

// "Listagem Saldos Estoques".
constexpr int DireitoListagemSaldos = 11;

QString Esquerda(const QString& texto, int largura) {
    return PreencheDireita(texto, largura, u' ');
}
QString Direita(const QString& texto, int largura) {
    return AlinhaDireita(texto, largura);
}

QString Relogio() {
    const QDateTime agora = AgoraEmpresa();
    const QLocale local;
    return local.toString(agora.date(), QLocale::ShortFormat) + u' ' +
           local.toString(agora.time(), QLocale::LongFormat);
}

const QString SelectProdutos =
    QStringLiteral("select mat_pk,mat_id,mat_descricao from materiais order by mat_id");

class RotinaComoTela : public QDialog {
public:
    explicit RotinaComoTela(std::function<void()> rotina) : rotina_(std::move(rotina)) {}
    int exec() override {
        if (rotina_) rotina_();
        return QDialog::Accepted;
    }

private:
    std::function<void()> rotina_;
};

} // namespace

FabricaFormulario FabricaRotinaRelatorio(std::function<void()> rotina) {
    return [rotina]() -> std::unique_ptr<QDialog> { return std::make_unique<RotinaComoTela>(rotina); };
}

void MontaAuditoriaFluxoNotas(QDate inicio, QDate fim, QStringList& linhas) {
    linhas << Relogio();
    TNQuery q(QStringLiteral("select not_id from notas where not_situacao=\"N\" and ") +
              PeriodoSQL(QStringLiteral("not_dh"), inicio, fim) + QStringLiteral(" order by not_id"));
    for (; !q.Eof(); q.Next())
        TdmoB::AuditoriaFluxo(q.FieldByName(QStringLiteral("not_id")).AsInteger(), linhas);
    linhas << Relogio();
}

void RelAuditoriaFluxoNotas() {
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    QDateTime inicio(DataHoraServidor.date(), QTime(0, 0));
    QDateTime fim = inicio.addDays(30);
    if (!PedePeriodoRelatorio(1, inicio, fim)) return;
    MontaAuditoriaFluxoNotas(inicio.date(), fim.date(), linhas);
    MostraListagem(linhas);
}

void MontaSaldoXFluxo(QStringList& linhas) {
    linhas << QStringLiteral(
                  "Listagem de Produtos: Comparação do Saldo do Estoque Normal com o Fluxo de Estoque")
           << QStringLiteral("<hr>")
           << QStringLiteral(
                  "Codigo               Descricao                                                    "
                  "    Saldo   Fluxo");
    TNQuery q(SelectProdutos);
    for (; !q.Eof(); q.Next()) {
        const int pk = q.FieldByName(QStringLiteral("mat_pk")).AsInteger();
        const Moeda saldo = TdmoB::SaldoEstoque(pk, TdmoB::EstoqueNormal);
        const Moeda fluxo = TdmoB::fluxo_ultimo_saldo(pk, TdmoB::EstoqueNormal);
        if (saldo == fluxo) continue;
        linhas << Esquerda(q.FieldByName(QStringLiteral("mat_id")).AsString(), 20) + u' ' +
                      DescricaoColuna(q.FieldByName(QStringLiteral("mat_descricao")).AsString(), 62) + u' ' +
                      Direita(FormataMoedaCurta(saldo), 7) + u' ' + Direita(FormataMoedaCurta(fluxo), 7);
    }
}

void RelSaldoXFluxo() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    MontaSaldoXFluxo(linhas);
    MostraListagem(linhas);
}

void MontaConsistenciaFluxo(QDate referencia, QStringList& linhas) {
    linhas << QStringLiteral("Listagem de Produtos: Consistência do fluxo em relação a uma data")
           << QStringLiteral("<hr>")
           << QStringLiteral(
                  "Codigo               Descricao                                                    "
                  "    Fluxo Antes   Fluxo Depois      Saldo ");
    const QDateTime data(referencia, QTime(0, 0));
    TNQuery q(SelectProdutos);
    for (; !q.Eof(); q.Next()) {
        const int pk = q.FieldByName(QStringLiteral("mat_pk")).AsInteger();
        const Moeda antes = TdmoB::fluxo_ultimo_saldo_antes_data(pk, TdmoB::EstoqueNormal, data);
        bool semFluxo = true;
        const Moeda depois =
            TdmoB::fluxo_primeiro_saldo_depois_data(pk, TdmoB::EstoqueNormal, data, semFluxo);
        if (depois == antes) continue;
        const QString inicio =
            Esquerda(q.FieldByName(QStringLiteral("mat_id")).AsString(), 20) + u' ' +
            DescricaoColuna(q.FieldByName(QStringLiteral("mat_descricao")).AsString(), 62) + u' ' +
            Direita(FormataMoedaCurta(antes), 9) + u' ' + Direita(FormataMoedaCurta(depois), 9);
        if (semFluxo) {
            const Moeda saldo = TdmoB::SaldoEstoque(pk, TdmoB::EstoqueNormal);
            if (saldo == antes) continue;
            linhas << inicio + u' ' + Direita(FormataMoedaCurta(saldo), 9) +
                          QStringLiteral(" Sem Fluxo Depois - Comparação com saldo");
        } else {
            linhas << inicio + u' ' + QString(9, u' ') +
                          QStringLiteral(" Com Fluxo Depois - Comparação com fluxo");
        }
    }
}

void RelConsistenciaFluxo() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    QDateTime data(DataHoraServidor.date(), QTime(0, 0));
    if (!PedeData(QStringLiteral("Informe a data de referência:"), data)) return;
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    MontaConsistenciaFluxo(data.date(), linhas);
    MostraListagem(linhas);
}

int MontaEstoqueCritico(bool porDescricao, QStringList& linhas) {
    linhas << QStringLiteral("Listagem de Materiais com Estoque Critico") << QStringLiteral("<hr>")
           << QStringLiteral("Codigo               Descricao                         Dispon. Separa.  Reser. "
                             "Compras  Minimo");
    TdmoB::CarregaReservado();
    int listados = 0;
    TNQuery q(QStringLiteral("select mat_id,Mat_minimo from materiais where Mat_minimo>0 order by ") +
              (porDescricao ? QStringLiteral(" mat_descricao ") : QStringLiteral(" mat_id ")));
    for (; !q.Eof(); q.Next()) {
        const QString mat = q.FieldByName(QStringLiteral("mat_id")).AsString();
        const Moeda minimo = q.FieldByName(QStringLiteral("mat_minimo")).AsMoeda();
        const int pk = TdmoB::mat_pk(mat);
        TReservado r;
        for (const TReservado& e : Reservado)
            if (!e.MAT_ID.trimmed().isEmpty() &&
                e.MAT_ID.trimmed().compare(mat.trimmed(), Qt::CaseInsensitive) == 0) {
                r = e;
                break;
            }
        // Exact, fractions kept: 4,7 kg against a minimum of 4,5 is not critical.
        const Moeda saldo = TdmoB::SaldoEstoque(pk, TdmoB::EstoqueNormal) + TdmoB::SaldoEstoque(pk, 6);
        const Moeda disponivel = saldo - r.MAT_QUANT;
        if (disponivel >= minimo) continue;
        linhas << Esquerda(mat, 20) + u' ' + DescricaoColuna(TdmoB::MATDESCRICAO(pk), 32) + u' ' +
                      Direita(FormataMoedaCurta(disponivel), 8) +
                      Direita(FormataMoedaCurta(r.MAT_QUANT_S), 8) +
                      Direita(FormataMoedaCurta(r.MAT_QUANT - r.MAT_QUANT_S), 8) +
                      Direita(FormataMoedaCurta(r.MAT_QUANT_C), 8) + Direita(FormataMoedaCurta(minimo), 8);
        ++listados;
    }
    return listados;
}

void RelEstoqueCritico(bool silencioso) {
    if (silencioso ? !TemDireito(DireitoListagemSaldos) : !TestaDireito(DireitoListagemSaldos)) return;
    const bool porDescricao =
        !silencioso && !PerguntaSNTextos(QStringLiteral("Escolha a Ordenação:"), QStringLiteral("Código"),
                                         QStringLiteral("Descrição"), FocoSim);
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    const int listados = MontaEstoqueCritico(porDescricao, linhas);
    if (silencioso && listados == 0) return;
    MostraListagem(linhas);
}

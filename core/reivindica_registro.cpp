#include "core/reivindica_registro.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/textosql.h"
#include "core/varglobal.h"

#include <utility>

bool ReivindicaRegistroLido(const QString& comando, const QString& contaPelaChave) {
    return EmTransacao([&](TransacaoBanco& t) {
        if (t.Executa(comando) > 0) return;
        t.Recusa(Bdfb->SelectUmValor(contaPelaChave).toInt() > 0 ? MsgRegistroMudouOutraEstacao
                                                                 : MsgRegistroApagadoOutraEstacao);
    });
}

bool ReivindicaRegistro(const QString& comando, const QString& recusa) {
    return EmTransacao([&](TransacaoBanco& t) { t.Reivindica(comando, recusa); });
}

namespace {

std::function<void()>& ProximaLeitura() {
    static std::function<void()> acao;
    return acao;
}

// Every stored column of the table (computed ones follow from them), in order.
QStringList ColunasGuardadas(const QString& tabela) {
    TNQuery q(QStringLiteral("select trim(rf.RDB$FIELD_NAME) from RDB$RELATION_FIELDS rf "
                             "join RDB$FIELDS f on f.RDB$FIELD_NAME=rf.RDB$FIELD_SOURCE "
                             "where rf.RDB$RELATION_NAME=") +
              Aspas(tabela.toUpper()) +
              QStringLiteral(" and f.RDB$COMPUTED_BLR is null order by rf.RDB$FIELD_POSITION"));
    QStringList colunas;
    for (; !q.Eof(); q.Next())
        colunas << q.Fields(0).AsString();
    return colunas;
}

// The values themselves: a digest of them let ordinary changes ("CABO 2A" -> "CABO 31") pass unseen.
bool Iguais(const QVariant& lido, const QVariant& agora) {
    if (lido.isNull() || agora.isNull()) return lido.isNull() == agora.isNull();
    return lido == agora;
}

} // namespace

void RegistroLido::AntesDaProximaLeitura(std::function<void()> acao) {
    ProximaLeitura() = std::move(acao);
}

RegistroLido::RegistroLido(const QString& tabela, const QString& chave, const QString& valorChave)
    : tabela_(tabela), chave_(chave), valorChave_(valorChave) {
    if (auto antes = std::exchange(ProximaLeitura(), {})) antes();
    colunas_ = ColunasGuardadas(tabela);
    if (colunas_.isEmpty()) return;
    TNQuery q(QStringLiteral("select ") + colunas_.join(u',') + QStringLiteral(" from ") + tabela +
              QStringLiteral(" where ") + PelaChave());
    existe_ = !q.Eof();
    if (!existe_) return;
    for (int i = 0; i < colunas_.size(); ++i)
        valores_ << q.Valor(i);
}

QString RegistroLido::PelaChave() const {
    return chave_ + u'=' + valorChave_;
}

EstadoLido RegistroLido::Confere(TransacaoBanco& t) const {
    // Nothing was read (a row never shown): nothing to claim.
    if (tabela_.isEmpty() || colunas_.isEmpty()) return EstadoLido::Apagado;
    QVariantList agora;
    if (!t.LeTravando(QStringLiteral("select ") + colunas_.join(u',') + QStringLiteral(" from ") + tabela_ +
                          QStringLiteral(" where ") + PelaChave() + QStringLiteral(" with lock"),
                      agora))
        return EstadoLido::Apagado;
    // A row that was not there when read is another workstation's.
    if (!existe_ || agora.size() != valores_.size()) return EstadoLido::Mudou;
    for (int i = 0; i < valores_.size(); ++i)
        if (!Iguais(valores_[i], agora[i])) return EstadoLido::Mudou;
    return EstadoLido::ComoLido;
}

void ReivindicaRegistroLido(TransacaoBanco& t, const RegistroLido& lido) {
    switch (lido.Confere(t)) {
    case EstadoLido::ComoLido:
        return;
    case EstadoLido::Mudou:
        t.Recusa(MsgRegistroMudouOutraEstacao);
    case EstadoLido::Apagado:
        t.Recusa(MsgRegistroApagadoOutraEstacao);
    }
}

void ReivindicaRegistroLido(TransacaoBanco& t, const RegistroLido& lido, const QString& comando) {
    ReivindicaRegistroLido(t, lido);
    t.Reivindica(comando + QStringLiteral(" where ") + lido.PelaChave(), MsgRegistroApagadoOutraEstacao);
}

bool ReivindicaRegistroLido(const RegistroLido& lido, const QString& comando) {
    return EmTransacao([&](TransacaoBanco& t) { ReivindicaRegistroLido(t, lido, comando); });
}

#include "core/reivindica_registro.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/textosql.h"
#include "core/varglobal.h"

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

QStringList ResumosDasColunas(const QString& tabela) {
    // Every stored column (computed ones follow from them), each hashed on its own: hashes folded into one
    // let two columns that change alike cancel each other out. The name goes in front so that two columns
    // trading values still differ; a NULL differs from any text.
    TNQuery q(QStringLiteral("select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE from RDB$RELATION_FIELDS rf "
                             "join RDB$FIELDS f on f.RDB$FIELD_NAME=rf.RDB$FIELD_SOURCE "
                             "where rf.RDB$RELATION_NAME=") +
              Aspas(tabela.toUpper()) +
              QStringLiteral(" and f.RDB$COMPUTED_BLR is null order by rf.RDB$FIELD_POSITION"));
    QStringList partes;
    for (; !q.Eof(); q.Next()) {
        const QString coluna = q.Fields(0).AsString();
        // Texts (CHAR 14, VARCHAR 37) and blobs (261) as they are, whatever their length; the rest through
        // the engine's text of it.
        const int tipo = q.Fields(1).AsInteger();
        const QString valor = tipo == 14 || tipo == 37 || tipo == 261
                                  ? coluna
                                  : QStringLiteral("cast(%1 as varchar(60))").arg(coluna);
        partes << QStringLiteral("hash(\"%1:\"||coalesce(%2,\"\\x01\"))").arg(coluna, valor);
    }
    return partes;
}

RegistroLido::RegistroLido(const QString& tabela, const QString& chave, const QString& valorChave)
    : tabela_(tabela), chave_(chave), valorChave_(valorChave) {
    resumos_ = ResumosDasColunas(tabela);
    if (resumos_.isEmpty()) return;
    TNQuery q(QStringLiteral("select ") + resumos_.join(u',') + QStringLiteral(" from ") + tabela +
              QStringLiteral(" where ") + PelaChave());
    existe_ = !q.Eof();
    if (!existe_) return;
    for (int i = 0; i < resumos_.size(); ++i)
        resumos_[i] += u'=' + q.Fields(i).AsString();
}

QString RegistroLido::PelaChave() const {
    return chave_ + u'=' + valorChave_;
}

QString RegistroLido::Condicao() const {
    // A row never read matches nothing.
    if (!existe_) return QStringLiteral("1=0");
    return PelaChave() + QStringLiteral(" and ") + resumos_.join(QStringLiteral(" and "));
}

void ReivindicaRegistroLido(TransacaoBanco& t, const RegistroLido& lido, const QString& comando) {
    // Nothing was read (a row never shown): nothing to claim.
    if (lido.Tabela().isEmpty()) t.Recusa(MsgRegistroApagadoOutraEstacao);
    if (t.Executa(comando + QStringLiteral(" where ") + lido.Condicao()) > 0) return;
    const bool aindaExiste = Bdfb->SelectUmValor(QStringLiteral("select count(*) from ") + lido.Tabela() +
                                                 QStringLiteral(" where ") + lido.PelaChave())
                                 .toInt() > 0;
    t.Recusa(aindaExiste ? MsgRegistroMudouOutraEstacao : MsgRegistroApagadoOutraEstacao);
}

bool ReivindicaRegistroLido(const RegistroLido& lido, const QString& comando) {
    return EmTransacao([&](TransacaoBanco& t) { ReivindicaRegistroLido(t, lido, comando); });
}

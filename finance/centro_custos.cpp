#include "finance/centro_custos.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/reivindica_registro.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"

namespace CentroCustos {

namespace {

const QString CodigoInvalido = QStringLiteral("Código inválido.");
const QString PaiNaoExiste = QStringLiteral("O Centro de Custos Pai do código informado não existe.");
constexpr int TamanhoNome = 100;

// The key of the centre with exactly this code; 0 when there is none.
int IdDoCodigo(const QString& cod) {
    return Bdfb
        ->SelectUmValor(QStringLiteral("select CC_ID from CENTRO_CUSTO where ") +
                        CampoIgualTexto(QStringLiteral("CC_COD"), cod))
        .toInt();
}

bool SegmentosValidos(const QString& cod, std::initializer_list<std::pair<int, int>> segmentos,
                      std::initializer_list<int> pontos) {
    for (int ponto : pontos)
        if (cod.at(ponto) != u'.') return false;
    for (auto [inicio, largura] : segmentos)
        if (ValorSegmento(cod.mid(inicio, largura)) <= 0) return false;
    return true;
}

} // namespace

int LarguraSegmento(const QString& codPai) {
    switch (codPai.length()) {
    case 0:
        return 2;
    case ComprimentoNivel1:
        return 3;
    case ComprimentoNivel2:
        return 4;
    default:
        return 0;
    }
}

int ValorSegmento(const QString& texto) {
    // Digits only: a sign or a blank would otherwise end up inside a stored code.
    if (texto.isEmpty() || texto.length() > 9) return 0;
    for (QChar c : texto)
        if (c < u'0' || c > u'9') return 0;
    int valor = 0;
    return LeInteiroDigitado(texto, valor) ? valor : 0;
}

bool ExisteCodigo(const QString& cod) {
    return IdDoCodigo(cod) != 0;
}

namespace {

// The condition on rows of alias `d` that depend on the centre of code `cod`.
QString SQLDependentes(const QString& cod) {
    return QStringLiteral("d.CC_COD starting with ") + TextoSQL(cod) + QStringLiteral(" and d.CC_COD<>") +
           TextoSQL(cod);
}

const QString MsgTemDependentes = QStringLiteral(
    "Esse centro de custos não pode ser apagado porque existe algum outro cadastrado dependente dele");

} // namespace

namespace {

// The code of the parent of a second or third level code; empty for the first level.
QString CodigoPai(const QString& cod) {
    if (cod.length() == ComprimentoNivel2) return cod.left(ComprimentoNivel1);
    if (cod.length() == ComprimentoNivel3) return cod.left(ComprimentoNivel2);
    return {};
}

bool ExisteId(const QString& id) {
    return Bdfb->SelectUmValor(QStringLiteral("select count(*) from CENTRO_CUSTO where CC_ID=") + id)
               .toInt() > 0;
}

} // namespace

bool TemDependentes(const QString& cod) {
    if (cod.trimmed().isEmpty()) return false;
    return Bdfb->SelectUmValor(QStringLiteral("select count(*) from CENTRO_CUSTO d where ") +
                               SQLDependentes(cod))
               .toInt() > 0;
}

ResultadoInsercao Insere(const QString& codPai, const QString& digitado, const QString& descricao) {
    ResultadoInsercao r;
    const int largura = LarguraSegmento(codPai);
    const int valor = ValorSegmento(digitado.trimmed());
    if (largura == 0 || valor <= 0 || QString::number(valor).length() > largura) {
        MostraMensagem(CodigoInvalido);
        r.foco = FocoEntrada::Codigo;
        return r;
    }
    r.segmento = QString::number(valor).rightJustified(largura, u'0');
    r.codigo = codPai.isEmpty() ? r.segmento : codPai + u'.' + r.segmento;
    if (ExisteCodigo(r.codigo)) {
        MostraMensagem(QStringLiteral("Já existe outro Centro de Custos com esse código."));
        r.foco = FocoEntrada::Codigo;
        return r;
    }
    if (descricao.trimmed().isEmpty()) {
        r.foco = FocoEntrada::Descricao;
        return r;
    }
    r.cc_id = Bdfb->novo_id(QStringLiteral("CENTRO_CUSTO"), QStringLiteral("CC_ID"));
    r.gravado = EmTransacao([&](TransacaoBanco& t) {
        // The parent claimed with the insert: deleted on another workstation meanwhile, no orphan stays.
        if (!codPai.isEmpty())
            t.Reivindica(QStringLiteral("update CENTRO_CUSTO set CC_COD=CC_COD where ") +
                             CampoIgualTexto(QStringLiteral("CC_COD"), codPai),
                         PaiNaoExiste);
        t.Executa(QStringLiteral("insert into CENTRO_CUSTO(CC_ID,CC_NOME,CC_COD) values(") +
                  QString::number(r.cc_id) + u',' + TextoSQL(descricao.left(TamanhoNome)) + u',' +
                  TextoSQL(r.codigo) + u')');
    });
    return r;
}

bool Renomeia(int cc_id, const QString& nomeAtual) {
    QString nome = nomeAtual;
    if (!PedeTexto(QStringLiteral("Defina a nova descrição:"), nome)) return false;
    const QString id = QString::number(cc_id);
    return EmTransacao([&](TransacaoBanco& t) {
        // The prompt takes up to 200 characters; the column holds 100. Claimed with the description the
        // prompt started from: another workstation's rename meanwhile is not overwritten unseen.
        if (t.Executa(QStringLiteral("update CENTRO_CUSTO set CC_NOME=") +
                      TextoSQL(nome.trimmed().left(TamanhoNome)) + QStringLiteral(" where CC_ID=") + id +
                      QStringLiteral(" and coalesce(CC_NOME,'')=") + TextoSQL(nomeAtual)) > 0)
            return;
        t.Recusa(ExisteId(id) ? MsgRegistroAlteradoOutraEstacao : MsgRegistroApagadoOutraEstacao);
    });
}

QString ConfereNovoCodigo(int cc_id, const QString& novo) {
    const int n = novo.length();
    if (n != ComprimentoNivel1 && n != ComprimentoNivel2 && n != ComprimentoNivel3) return CodigoInvalido;
    if (ExisteCodigo(novo)) return QStringLiteral("Código já existe.");
    if (n == ComprimentoNivel1) return ValorSegmento(novo) > 0 ? QString() : CodigoInvalido;
    const bool valido = n == ComprimentoNivel2 ? SegmentosValidos(novo, {{0, 2}, {3, 3}}, {2})
                                               : SegmentosValidos(novo, {{0, 2}, {3, 3}, {7, 4}}, {2, 6});
    if (!valido) return CodigoInvalido;
    // A centre can't be put under itself.
    const int pai = IdDoCodigo(CodigoPai(novo));
    if (pai == 0 || pai == cc_id) return PaiNaoExiste;
    return {};
}

bool Recodifica(int cc_id, const QString& codAtual) {
    const QString MsgDependentes =
        QStringLiteral("O código desse centro de custos não pode ser modificado porque existe algum outro "
                       "cadastrado dependente dele");
    if (TemDependentes(codAtual)) {
        MostraMensagem(MsgDependentes);
        return false;
    }
    QString novo;
    if (!PedeTexto(QStringLiteral("Digite o novo código:"), novo)) return false;
    const QString erro = ConfereNovoCodigo(cc_id, novo);
    if (!erro.isEmpty()) {
        MostraMensagem(erro);
        return false;
    }
    const QString id = QString::number(cc_id);
    const QString pai = CodigoPai(novo);
    return EmTransacao([&](TransacaoBanco& t) {
        // The new parent locked as an insert under it does: deleted meanwhile, no orphan is made.
        if (!pai.isEmpty())
            t.Reivindica(QStringLiteral("update CENTRO_CUSTO set CC_COD=CC_COD where CC_ID<>") + id +
                             QStringLiteral(" and ") + CampoIgualTexto(QStringLiteral("CC_COD"), pai),
                         PaiNaoExiste);
        // What was checked, claimed: the code as read and still without dependants (the unique index on
        // the code refuses a code taken meanwhile).
        const QString comoLido =
            codAtual.trimmed().isEmpty()
                ? QStringLiteral(" and coalesce(CC_COD,'')=''")
                : QStringLiteral(" and ") + CampoIgualTexto(QStringLiteral("CC_COD"), codAtual) +
                      QStringLiteral(" and not exists(select 1 from CENTRO_CUSTO d where ") +
                      SQLDependentes(codAtual) + u')';
        if (ExisteCodigo(novo)) t.Recusa(QStringLiteral("Código já existe."));
        if (t.Executa(QStringLiteral("update CENTRO_CUSTO set CC_COD=") + TextoSQL(novo) +
                      QStringLiteral(" where CC_ID=") + id + comoLido) > 0)
            return;
        if (TemDependentes(codAtual)) t.Recusa(MsgDependentes);
        t.Recusa(ExisteId(id) ? MsgRegistroAlteradoOutraEstacao : MsgRegistroApagadoOutraEstacao);
    });
}

bool Apaga(int cc_id, const QString& cod) {
    const QString id = QString::number(cc_id);
    // The centre as it was when asked about: changed or deleted on another workstation meanwhile, it stays.
    const RegistroLido lido(QStringLiteral("CENTRO_CUSTO"), QStringLiteral("CC_ID"), id);
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar o centro de custos selecionado?"), FocoNao))
        return false;
    if (TemDependentes(cod)) {
        MostraMensagem(MsgTemDependentes);
        return false;
    }
    return EmTransacao([&](TransacaoBanco& t) {
        // Accounts pointing to the centre keep it: told plainly, not by the engine's refusal.
        if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from CONTA_PR where CC_ID=") + id).toInt() >
            0)
            t.Recusa(QStringLiteral(
                "Este centro de custos não pode ser apagado porque existem lançamentos ligados a ele."));
        // The CFOP mapping has no foreign key: a centre deleted under it made every later note of that
        // CFOP fail writing its accounts, whose key to the centre the database does hold.
        if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from CENTRO_CUSTO_PARAM1 where CC_ID=") + id)
                .toInt() > 0)
            t.Recusa(QStringLiteral("Este centro de custos não pode ser apagado porque está ligado a CFOPs, "
                                    "de onde as notas fiscais tiram o centro de custo de suas contas."));
        // The dependants test and the delete in one statement: a dependant registered meanwhile keeps
        // the centre, and so does a change of its code.
        const QString comoLido =
            cod.trimmed().isEmpty()
                ? QString()
                : QStringLiteral(" and ") + CampoIgualTexto(QStringLiteral("CC_COD"), cod) +
                      QStringLiteral(" and not exists(select 1 from CENTRO_CUSTO d where ") +
                      SQLDependentes(cod) + u')';
        switch (lido.Confere(t)) {
        case EstadoLido::ComoLido:
            break;
        case EstadoLido::Mudou:
            t.Recusa(MsgRegistroAlteradoOutraEstacao);
        case EstadoLido::Apagado:
            t.Recusa(MsgRegistroApagadoOutraEstacao);
        }
        if (t.Executa(QStringLiteral("delete from CENTRO_CUSTO where ") + lido.PelaChave() + comoLido) > 0)
            return;
        t.Recusa(MsgTemDependentes);
    });
}

} // namespace CentroCustos

#include "production/estruturas.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/pede_faixa.h"
#include "core/reivindica_registro.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "stock/quantidades.h"

namespace EstruturaProduto {

namespace {

// `tabela`: the alias the columns are named with, with its dot.
QString DaVersao(const QString& produto, const QString& versao, const QString& tabela = {}) {
    return QStringLiteral(" where ") + CampoIgualTexto(tabela + QStringLiteral("mat_id_p"), produto) +
           QStringLiteral(" and ") + CampoIgualTexto(tabela + QStringLiteral("ipm_versao"), versao);
}

QString ApagaComponente(const QString& produto, const QString& versao, const QString& componente) {
    return QStringLiteral("delete from itempm") + DaVersao(produto, versao) + QStringLiteral(" and ") +
           CampoIgualTexto(QStringLiteral("mat_id_c"), componente);
}

void ComandosComponente(const QString& produto, const QString& versao, const Linha& l, QStringList& stl) {
    stl << ApagaComponente(produto, versao, l.componente)
        << QStringLiteral("insert into itempm(mat_id_p,mat_id_c,ipm_versao,ipm_quant) values(") +
               TextoSQL(produto) + u',' + TextoSQL(l.componente) + u',' + TextoSQL(versao) + u',' +
               l.quant.SQL() + u')';
}

QList<Linha> LeLinhas(const QString& select) {
    QList<Linha> linhas;
    TNQuery q(select);
    for (; !q.Eof(); q.Next())
        linhas.append({q.Fields(0).AsString().trimmed(), QuantidadePorUnidade::Lida(q.Fields(1).Valor())});
    return linhas;
}

} // namespace

bool QuantidadeFracionada() {
    return QuantidadesFracionadas() ||
           Bdfb->SelectUmValor(QStringLiteral("select first 1 pro_ntc from config")).trimmed() ==
               QStringLiteral("S");
}

std::optional<QuantidadePorUnidade> PorUnidadeNaFaixa(double valor) {
    // Checked before the conversion: beyond what the value holds it would become another number.
    if (!(valor > 0 && valor <= MaiorQuantidadeLote)) return std::nullopt;
    const QuantidadePorUnidade q = QuantidadePorUnidade::DeDouble(valor);
    if (q <= QuantidadePorUnidade()) return std::nullopt;
    return q;
}

bool PedeQuantidadePorUnidade(QuantidadePorUnidade& quant, const QString& mensagemInvalido, double inicial) {
    const bool fracionada = QuantidadeFracionada();
    const QString invalida = fracionada ? mensagemInvalido : mensagemInvalido + MsgSoInteiros;
    double valor = 0;
    if (!PedeValorDouble(valor, QStringLiteral("Digite a Quantidade:"), invalida, fracionada ? u'F' : u'I',
                         inicial, fracionada ? 5 : 0))
        return false;
    const std::optional<QuantidadePorUnidade> lida = PorUnidadeNaFaixa(valor);
    if (!lida) {
        MostraMensagem(mensagemInvalido + u'\r' + MsgFaixaPorUnidade(fracionada));
        return false;
    }
    // The prompt refuses it on screen; whatever answered, a fraction never goes in as a whole number.
    if (!fracionada && !lida->SemFracao()) {
        MostraMensagem(invalida);
        return false;
    }
    quant = *lida;
    return true;
}

QStringList Versoes(const QString& produto) {
    QStringList versoes;
    Bdfb->Consulta_Em_StringList(QStringLiteral("select distinct ipm_versao from itempm where ") +
                                     CampoIgualTexto(QStringLiteral("mat_id_p"), produto) +
                                     QStringLiteral(" order by 1"),
                                 &versoes);
    return versoes;
}

QString SelectComponentes(const QString& produto, const QString& versao) {
    return QStringLiteral("select a.ipm_versao,a.mat_id_c,b.mat_descricao,a.ipm_quant from itempm a left "
                          "join materiais b on b.mat_id=a.mat_id_c where ") +
           CampoIgualTexto(QStringLiteral("a.mat_id_p"), produto) + QStringLiteral(" and ") +
           CampoIgualTexto(QStringLiteral("a.ipm_versao"), versao) + QStringLiteral(" order by a.mat_id_c");
}

QList<Linha> Linhas(const QString& produto, const QString& versao) {
    return LeLinhas(QStringLiteral("select mat_id_c,ipm_quant from itempm") + DaVersao(produto, versao) +
                    QStringLiteral(" order by mat_id_c"));
}

QList<Linha> LinhasLote(int lop_id) {
    // A structure keeps one row per component: a component on two lines of the lot is their sum, not the
    // last of them.
    return LeLinhas(QStringLiteral("select mat_id,sum(ilp_quant)from itemlp where lop_id=") +
                    QString::number(lop_id) + QStringLiteral(" group by mat_id order by mat_id"));
}

QList<Linha> SemOProduto(const QList<Linha>& linhas, const QString& produto) {
    QList<Linha> resto;
    for (const Linha& l : linhas)
        if (l.componente.compare(produto.trimmed(), Qt::CaseInsensitive) != 0) resto.append(l);
    return resto;
}

bool GravaComponente(const QString& produto, const QString& versao, const QString& componente,
                     QuantidadePorUnidade quant) {
    return GravaLinhas(produto, versao, {{componente.trimmed(), quant}}, false);
}

bool GravaLinhas(const QString& produto, const QString& versao, const QList<Linha>& linhas, bool limpa) {
    QStringList stl;
    if (limpa) stl << QStringLiteral("delete from itempm") + DaVersao(produto, versao);
    for (const Linha& l : linhas)
        ComandosComponente(produto, versao, l, stl);
    if (stl.isEmpty()) return true;
    return Bdfb->ExecSQLList(stl, 1);
}

RegistroLido LeComponente(const QString& produto, const QString& versao, const QString& componente) {
    return RegistroLido(QStringLiteral("itempm"),
                        QStringLiteral("mat_id_p||\"|\"||ipm_versao||\"|\"||mat_id_c"),
                        TextoSQL(produto + u'|' + versao + u'|' + componente.trimmed()));
}

bool RemoveComponente(const RegistroLido& lido) {
    return ReivindicaRegistroLido(lido, QStringLiteral("delete from itempm"));
}

bool EhComponente(const QString& produto, const QString& versao, const QString& componente) {
    return Bdfb->SelectUmValor(QStringLiteral("select count(*) from itempm") + DaVersao(produto, versao) +
                               QStringLiteral(" and ") +
                               CampoIgualTexto(QStringLiteral("mat_id_c"), componente.trimmed()))
               .toInt() > 0;
}

bool TrocaComponente(const QString& produto, const QString& versao, const QString& antigo,
                     const QString& novo) {
    return EmTransacao([&](TransacaoBanco& t) {
        const int trocados = t.Executa(
            QStringLiteral("update itempm set ") + CampoIgualTexto(QStringLiteral("mat_id_c"), novo) +
            DaVersao(produto, versao) + QStringLiteral(" and ") +
            CampoIgualTexto(QStringLiteral("mat_id_c"), antigo.trimmed()) +
            QStringLiteral(" and not exists(select 1 from itempm o") +
            DaVersao(produto, versao, QStringLiteral("o.")) + QStringLiteral(" and ") +
            CampoIgualTexto(QStringLiteral("o.mat_id_c"), novo) + u')');
        if (trocados == 0)
            t.Recusa(EhComponente(produto, versao, novo) ? MsgJaComponente : MsgRegistroApagadoOutraEstacao);
    });
}

QString NomeNovaVersao(const QString& digitado, const QStringList& existentes, QString& erro) {
    erro.clear();
    const QString nome = digitado.trimmed().toUpper();
    if (nome.isEmpty()) return {};
    if (nome.size() > 10) {
        erro = QStringLiteral("Tamanho máximo igual a dez caracteres.");
        return {};
    }
    if (existentes.contains(nome)) {
        erro = QStringLiteral("Versão já existe.");
        return {};
    }
    return nome;
}

QList<Linha> LeListaDigitada(const QStringList& texto, QStringList& erros) {
    QList<Linha> boas;
    QStringList pedacos;
    for (const QString& linha : texto) {
        if (linha.trimmed().isEmpty()) continue;
        // A list copied from a spreadsheet comes apart by tabs.
        SeparaTexto(linha, linha.contains(u';') ? u';' : u'\t', pedacos);
        if (pedacos.size() < 2) {
            erros << QStringLiteral("Linha \"") + linha.trimmed() +
                         QStringLiteral("\" sem código e quantidade separados por \";\" ou tabulação.");
            continue;
        }
        const QString& codigo = pedacos[0];
        double lido = -1;
        if (!LeValorDigitado(pedacos[1], lido, 5)) lido = -1;
        const std::optional<QuantidadePorUnidade> quant = PorUnidadeNaFaixa(lido);
        if (!quant) {
            erros << QStringLiteral("Quantidade \"") + pedacos[1] +
                         QStringLiteral("\" inválida para o item \"") + codigo + QStringLiteral("\". ") +
                         MsgFaixaPorUnidade(true);
            continue;
        }
        if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from materiais where ") +
                                CampoIgualTexto(QStringLiteral("mat_id"), codigo))
                .toInt() != 1) {
            erros << QStringLiteral("Ítem \"") + codigo + QStringLiteral("\" não cadastrado.");
            continue;
        }
        boas.append({codigo, *quant});
    }
    return boas;
}

} // namespace EstruturaProduto

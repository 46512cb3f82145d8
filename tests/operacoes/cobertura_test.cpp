// The trails' coverage, kept in cobertura.txt beside them, checked against the program's own tables: every
// operation code of the operation table at each place it allows, every product kind of the registry, every
// state the company sells to, both issuing states, each block K book with each possession of a lot, and the
// variations of a document and kinds of receiver the law treats apart. Each case names the trails that make
// it, or why none does: the README's "doesn't do", a reason, a known fault whose mending brings the trail
// (pendente), or a case no trail makes yet (lacuna), counted on every run. A case the program gains without
// a row fails here.
#include "core/uf_emissora.h"
#include "production/lotes.h"
#include "registries/frmestoque.h"
#include "taxrules/cfop.h"
#include "taxrules/tabela_aliquotas.h"
#include "tests/support/banco_teste.h"
#include "tests/support/caminhos_teste.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <iostream>

#include <gtest/gtest.h>

namespace {

const QString PastaOperacoes = CaminhoFontes(QStringLiteral("tests/operacoes"));
const QString ArquivoReadme = CaminhoFontes(QStringLiteral("README.md"));

// The folders a trail lives in, under tests/.
const QStringList RaizesTrilhas = {
    QStringLiteral("operacoes"),       QStringLiteral("entradas"),      QStringLiteral("fechamento"),
    QStringLiteral("notas_sem_itens"), QStringLiteral("cupons"),        QStringLiteral("servicos"),
    QStringLiteral("consumo"),         QStringLiteral("conhecimentos"),
};

// How many fields name the case, by its first one: "operacao|217|interno", "tipo|0|MATÉRIA-PRIMA",
// "bloco_k|completo|Próprio", "estado|SE"...
int CamposDaChave(const QString& dimensao) {
    if (dimensao == u"operacao" || dimensao == u"tipo" || dimensao == u"bloco_k") return 3;
    if (dimensao == u"estado" || dimensao == u"emitente" || dimensao == u"variacao" ||
        dimensao == u"destinatario")
        return 2;
    return 0;
}

// The places of the operation table, as the rows name them.
QStringList CasosDasOperacoes(const QList<TCfopClass::CfopsDaOperacao>& tabela) {
    QStringList casos;
    for (const auto& op : tabela) {
        const std::pair<int, const char*> lugares[] = {
            {op.interno, "interno"}, {op.interestadual, "interestadual"}, {op.exterior, "exterior"}};
        for (const auto& [cfop, lugar] : lugares)
            if (cfop != 0) casos << QStringLiteral("operacao|%1|%2").arg(op.CT).arg(QLatin1String(lugar));
    }
    return casos;
}

// The registry's product kinds, MAT_TIPOP being the position in its list.
QStringList CasosDosTipos(const QStringList& tipos) {
    QStringList casos;
    for (int i = 0; i < tipos.size(); ++i)
        casos << QStringLiteral("tipo|%1|%2").arg(i).arg(tipos.at(i));
    return casos;
}

// The states of the ICMS rates table, each with its general rate: where a sale can go, and whose guide
// (GNRE) it may need.
QStringList CasosDosEstados() {
    QSet<QString> ufs;
    for (const LinhaTabelaAliquotas& l : TabelaAliquotasIcms())
        if (QLatin1String(l.regra) == u"geral" && QLatin1String(l.uf) != u"BR") ufs << QLatin1String(l.uf);
    QStringList casos;
    for (const QString& uf : ufs)
        casos << QStringLiteral("estado|") + uf;
    casos.sort();
    return casos;
}

// The cases no single table of the program lists: the book kinds of block K (LeiauteBlocoK) with each
// possession of a lot, the issuing states, the variations of a document and the receivers the law treats
// apart.
QStringList CasosFixos() {
    QStringList casos;
    casos << QStringLiteral("bloco_k|restrito|saldos");
    for (const char* livro : {"simplificado", "completo"})
        for (const QString& posse : {QString(), LoteCodigos::PosseContratacao, LoteCodigos::PossePrestacao,
                                     LoteCodigos::PossePrestacaoVirtual})
            casos << QStringLiteral("bloco_k|%1|%2").arg(QLatin1String(livro), TextoPosse(posse));
    for (const QString& uf : UFsEmissoras())
        casos << QStringLiteral("emitente|") + uf;
    for (const char* v : {"frete", "seguro", "desconto", "outras_despesas", "ipi", "st", "fundo",
                          "nota_sem_itens", "varios_itens_com_resto", "devolucao_parcial"})
        casos << QStringLiteral("variacao|") + QLatin1String(v);
    for (const char* d : {"contribuinte", "nao_contribuinte", "isento", "orgao_publico_com_retencao"})
        casos << QStringLiteral("destinatario|") + QLatin1String(d);
    return casos;
}

// Blanks and line breaks as one space: the README's lines wrap where they will.
QString Corrido(const QString& texto) {
    return texto.simplified();
}

// The README's section "What it doesn't do", run together.
QString SecaoNaoFaz(const QString& readme) {
    const qsizetype inicio = readme.indexOf(QStringLiteral("## What it doesn't do"));
    if (inicio < 0) return {};
    const qsizetype fim = readme.indexOf(QStringLiteral("\n## "), inicio + 1);
    return Corrido(readme.mid(inicio, fim < 0 ? -1 : fim - inicio));
}

// A trail's folder under tests/: one of the trails' roots, with its operacao.txt (or its steps' folders,
// each with one).
bool PastaDeTrilha(const QDir& testes, const QString& pasta) {
    if (!RaizesTrilhas.contains(pasta.section(u'/', 0, 0)) || pasta.count(u'/') != 1) return false;
    const QDir d(testes.filePath(pasta));
    if (!d.exists()) return false;
    if (d.exists(QStringLiteral("operacao.txt"))) return true;
    for (const QString& passo : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFile::exists(d.filePath(passo + QStringLiteral("/operacao.txt")))) return true;
    return false;
}

// What is wrong with the table `linhas` (cobertura.txt's lines) for the program's `casos`: each case without
// a row; each row for no case of the program, repeated, naming a folder that is no trail, with neither trail
// nor reason, or saying the system doesn't do what the README's section doesn't say.
QStringList FaltasDaCobertura(const QStringList& casos, const QStringList& linhas, const QDir& testes,
                              const QString& naoFaz) {
    QStringList faltas;
    QSet<QString> vistos;
    const QSet<QString> doPrograma(casos.cbegin(), casos.cend());
    for (int n = 0; n < linhas.size(); ++n) {
        const QString linha = linhas.at(n).trimmed();
        if (linha.isEmpty() || linha.startsWith(u'#')) continue;
        const QString onde = QStringLiteral("cobertura.txt:%1: ").arg(n + 1);
        const QStringList campos = linha.split(u'|');
        const int nChave = CamposDaChave(campos.first());
        if (nChave == 0 || campos.size() <= nChave) {
            faltas << onde + QStringLiteral("linha fora do formato: ") + linha;
            continue;
        }
        const QString chave = campos.mid(0, nChave).join(u'|');
        if (!doPrograma.contains(chave)) faltas << onde + chave + QStringLiteral(" não é caso do programa");
        if (vistos.contains(chave)) faltas << onde + chave + QStringLiteral(" repetido");
        vistos << chave;
        bool coberto = false;
        for (const QString& campo : campos.mid(nChave)) {
            const QString nome = campo.section(u'=', 0, 0);
            const QString valor = campo.section(u'=', 1).trimmed();
            if (valor.isEmpty()) {
                faltas << onde + chave + QStringLiteral(": campo vazio ") + campo;
            } else if (nome == u"trilhas") {
                for (const QString& pasta : valor.split(u' ', Qt::SkipEmptyParts))
                    if (!PastaDeTrilha(testes, pasta))
                        faltas << onde + chave + QStringLiteral(": a trilha ") + pasta +
                                      QStringLiteral(" não existe");
                coberto = true;
            } else if (nome == u"nao_faz") {
                // what the system doesn't do is said in the README, in its own words
                if (!naoFaz.contains(Corrido(valor)))
                    faltas << onde + chave + QStringLiteral(": o README não diz que não faz \"") + valor +
                                  u'"';
                coberto = true;
            } else if (nome == u"motivo" || nome == u"pendente" || nome == u"lacuna") {
                coberto = true;
            } else {
                faltas << onde + chave + QStringLiteral(": campo desconhecido ") + campo;
            }
        }
        if (!coberto) faltas << onde + chave + QStringLiteral(": nem trilha nem motivo");
    }
    for (const QString& caso : casos)
        if (!vistos.contains(caso)) faltas << caso + QStringLiteral(": sem linha na tabela de cobertura");
    return faltas;
}

QString LeTexto(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(f.readAll());
}

class Cobertura : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The registry's kinds as its screen offers them.
        BancoTeste();
        TfrmEstoque tela;
        QStringList tipos;
        for (int i = 0; i < tela.cboTP->count(); ++i)
            tipos << tela.cboTP->itemText(i);
        tipos_ = new QStringList(tipos);
    }
    static void TearDownTestSuite() {
        delete tipos_;
        tipos_ = nullptr;
    }
    static QStringList Casos(const QList<TCfopClass::CfopsDaOperacao>& operacoes, const QStringList& tipos) {
        return CasosDasOperacoes(operacoes) + CasosDosTipos(tipos) + CasosDosEstados() + CasosFixos();
    }
    static QStringList Linhas() {
        return LeTexto(PastaOperacoes + QStringLiteral("/cobertura.txt")).split(u'\n');
    }
    static QDir Testes() { return QDir(PastaOperacoes + QStringLiteral("/..")); }
    static QString NaoFaz() { return SecaoNaoFaz(LeTexto(ArquivoReadme)); }
    static inline QStringList* tipos_ = nullptr;
};

TEST_F(Cobertura, CadaCasoDoProgramaTemTrilhaOuMotivo) {
    ASSERT_FALSE(NaoFaz().isEmpty()) << ArquivoReadme.toStdString();
    ASSERT_GE(tipos_->size(), 9);
    const QStringList faltas =
        FaltasDaCobertura(Casos(TCfopClass::TabelaOperacoes(), *tipos_), Linhas(), Testes(), NaoFaz());
    EXPECT_TRUE(faltas.isEmpty()) << faltas.join(u'\n').toStdString();
    // What is still without a trail shows in every run, by kind of row.
    QMap<QString, int> porCampo;
    for (const QString& linha : Linhas())
        if (!linha.startsWith(u'#') && linha.contains(u'|'))
            for (const char* campo : {"trilhas=", "lacuna=", "pendente=", "motivo=", "nao_faz="})
                if (linha.contains(u'|' + QLatin1String(campo))) ++porCampo[QLatin1String(campo).chopped(1)];
    QStringList resumo;
    for (auto c = porCampo.cbegin(); c != porCampo.cend(); ++c)
        resumo << QStringLiteral("%1 %2").arg(c.key()).arg(c.value());
    std::cout << "cobertura.txt: " << resumo.join(QStringLiteral(", ")).toStdString() << '\n';
}

// The check itself: a code or kind the program gains, a stale row, a folder that is no trail, a row with
// nothing, a "doesn't do" the README doesn't say, each named.
TEST_F(Cobertura, AcusaCadaFaltaPeloNome) {
    struct Caso {
        const char* nome;
        QList<TCfopClass::CfopsDaOperacao> operacoes;
        QStringList tipos;
        QStringList linhasExtras;
        QStringList esperadas;
    };
    const auto operacoes = TCfopClass::TabelaOperacoes();
    const QStringList linhaCt246 = {
        QStringLiteral("operacao|246|interno|trilhas=operacoes/01_venda_interna_ba")};
    const Caso casos[] = {
        {"uma operação nova sem linha",
         operacoes + QList<TCfopClass::CfopsDaOperacao>{{246, 5949, 0, 0}},
         *tipos_,
         {},
         {QStringLiteral("operacao|246|interno: sem linha na tabela de cobertura")}},
        {"um lugar novo de uma operação",
         [&] {
             auto t = operacoes;
             for (auto& op : t)
                 if (op.CT == 105) op.exterior = 3949;
             return t;
         }(),
         *tipos_,
         {},
         {QStringLiteral("operacao|105|exterior: sem linha na tabela de cobertura")}},
        {"um tipo de produto novo sem linha",
         operacoes,
         *tipos_ + QStringList{QStringLiteral("SUBPRODUTO")},
         {},
         {QStringLiteral("tipo|%1|SUBPRODUTO: sem linha na tabela de cobertura").arg(tipos_->size())}},
        {"uma linha de operação que o programa não tem",
         operacoes,
         *tipos_,
         linhaCt246,
         {QStringLiteral("operacao|246|interno não é caso do programa")}},
        {"uma pasta que não existe",
         operacoes + QList<TCfopClass::CfopsDaOperacao>{{246, 5949, 0, 0}},
         *tipos_,
         {QStringLiteral("operacao|246|interno|trilhas=operacoes/99_nao_existe")},
         {QStringLiteral("operacao|246|interno: a trilha operacoes/99_nao_existe não existe")}},
        {"uma pasta fora das trilhas",
         operacoes + QList<TCfopClass::CfopsDaOperacao>{{246, 5949, 0, 0}},
         *tipos_,
         {QStringLiteral("operacao|246|interno|trilhas=support/roda_testes")},
         {QStringLiteral("operacao|246|interno: a trilha support/roda_testes não existe")}},
        {"nem trilha nem motivo",
         operacoes + QList<TCfopClass::CfopsDaOperacao>{{246, 5949, 0, 0}},
         *tipos_,
         {QStringLiteral("operacao|246|interno|trilhas=")},
         {QStringLiteral("operacao|246|interno: campo vazio trilhas="),
          QStringLiteral("operacao|246|interno: nem trilha nem motivo")}},
        {"o que o README não diz",
         operacoes + QList<TCfopClass::CfopsDaOperacao>{{246, 5949, 0, 0}},
         *tipos_,
         {QStringLiteral("operacao|246|interno|nao_faz=uma venda a prazo em camelos")},
         {QStringLiteral(
             "operacao|246|interno: o README não diz que não faz \"uma venda a prazo em camelos\"")}},
    };
    for (const Caso& c : casos) {
        const QStringList faltas =
            FaltasDaCobertura(Casos(c.operacoes, c.tipos), Linhas() + c.linhasExtras, Testes(), NaoFaz());
        QStringList semLinha;
        for (const QString& f : faltas)
            semLinha << QString(f).remove(QRegularExpression(QStringLiteral("^cobertura\\.txt:\\d+: ")));
        EXPECT_EQ(semLinha, c.esperadas) << c.nome;
    }
}

} // namespace

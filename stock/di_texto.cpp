#include "stock/di_texto.h"

#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/tab_notas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "platform/codepage.h"
#include "stock/declaracoes_importacao.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// A line of the text, trimmed, with its number in the pasted text (from 1).
struct Linha {
    QString t;
    int n = 0;
};
using Linhas = std::vector<Linha>;

double Numero(const QString& texto) {
    return std::round(TextoParaNumero(texto) * 10000.0) / 10000.0;
}

QString UltimaPalavra(const QString& linha) {
    const QStringList p = linha.split(u' ', Qt::SkipEmptyParts);
    return p.isEmpty() ? QString() : p.last();
}

// First line from `de` on holding `marcador`; -1 for none.
int Procura(const Linhas& l, int de, const QString& marcador, bool maiusculas = false) {
    for (int i = std::max(de, 0); i < static_cast<int>(l.size()); ++i)
        if ((maiusculas ? l[i].t.toUpper() : l[i].t).contains(marcador)) return i;
    return -1;
}

int ComecaCom(const Linhas& l, int de, int ate, const QString& inicio) {
    for (int i = std::max(de, 0); i <= ate && i < static_cast<int>(l.size()); ++i)
        if (l[i].t.startsWith(inicio)) return i;
    return -1;
}

// Backwards from `ate` down to `de`: the first line accepted by `aceita`.
template <typename F> int ProcuraAtras(const Linhas& l, int de, int ate, F aceita) {
    for (int i = std::min(ate, static_cast<int>(l.size()) - 1); i >= de; --i)
        if (aceita(l[i].t)) return i;
    return -1;
}

QString Trecho(const Linhas& l, int i, int inicio, int tamanho) {
    return i >= 0 && i < static_cast<int>(l.size()) ? l[i].t.mid(inicio, tamanho) : QString();
}

bool Malformada(const Linha& l, const QString& motivo, QString& erro) {
    erro = QStringLiteral("Linha ") + QString::number(l.n) + QStringLiteral(" do texto da DI inválida (") +
           motivo + QStringLiteral("):\r") + l.t + QStringLiteral("\rNada foi importado.");
    MostraMensagem(erro);
    return false;
}

const QRegularExpression NumeroInteiro(QStringLiteral("^\\d+(,\\d+)?$"));
const QRegularExpression NumeroDecimal(QStringLiteral("^\\d+(,\\d+)?$"));

// One addition block, lines b to a (inclusive); false for a malformed line; `pula` when its NCM prompt was
// cancelled.
bool LeAdicao(const Linhas& l, int b, int a, DI::AdicaoTexto& ad, bool& pula, QString& erro) {
    pula = false;
    const int exp = ComecaCom(l, b, a, QStringLiteral("Exportador"));
    if (exp >= 0) {
        ad.exportador = Trecho(l, exp + 1, 5, 50).trimmed();
        b = exp + 2;
    }
    QString ncm;
    if (const int i = ComecaCom(l, b, a, QStringLiteral("NCM")); i >= 0) {
        ncm = SoNumeros(Trecho(l, i, 4, 10));
        if (ncm.isEmpty()) ncm = SoNumeros(Trecho(l, i + 1, 0, 20));
        b = i + 1;
    }
    if (ncm.isEmpty())
        if (const int i = ComecaCom(l, b, a, QStringLiteral("NBM ")); i >= 0) {
            ncm = SoNumeros(Trecho(l, i, 4, 10));
            b = i + 1;
        }
    if (ncm.isEmpty())
        if (const int i = ComecaCom(l, b, a, QStringLiteral("NBCM ")); i >= 0) {
            ncm = SoNumeros(Trecho(l, i, 5, 10));
            b = i + 1;
        }
    if (ncm.isEmpty()) {
        Moeda valor;
        if (!PedeValor(valor, QStringLiteral("Digite o NCM da Adição ") + QString::number(ad.numero) + u':',
                       QStringLiteral("NCM Inválido."), u'I', 0)) {
            pula = true;
            return true;
        }
        if (valor < Moeda(10000000) || valor > Moeda(99999999)) {
            MostraMensagem(QStringLiteral("NCM Inválido."));
            valor = Moeda();
        }
        ncm = QString::number(valor.Bruto() / Moeda::Escala);
    }
    ad.ncm = ncm.left(9).toInt();

    for (int i = std::max(b, 0); i <= a; ++i)
        if (l[i].t.left(23) == QStringLiteral("Peso Líquido da Adição:")) {
            ad.peso = Numero(l[i].t.mid(24, 30));
            if (ad.peso == 0) ad.peso = Numero(Trecho(l, i + 1, 0, 10));
            b = i + 2;
            break;
        }
    const auto taxaValor = [&](const QString& rotulo, double& aliq, double& valor) {
        const int i = ProcuraAtras(l, b, a, [&](const QString& t) { return t == rotulo; });
        if (i < 0) return;
        aliq = Numero(Trecho(l, i + 1, 20, 30));
        valor = Numero(Trecho(l, i + 3, 20, 30));
        a = i - 1;
    };
    taxaValor(QStringLiteral("Cofins"), ad.cofinsAliq, ad.cofins);
    taxaValor(QStringLiteral("Pis/Pasep"), ad.pisAliq, ad.pis);
    const auto aliquota = [&](const QString& marca, int tamanho) {
        return ProcuraAtras(
            l, b, a, [&](const QString& t) { return RemoveAcentos(t.left(tamanho)).toUpper() == marca; });
    };
    if (const int i = aliquota(QStringLiteral("ALIQUOTA ADVALOREM (TIPI)"), 25); i >= 0) {
        ad.ipi = Numero(Trecho(l, i + 1, 17, 30)) != 0 ? Numero(l[i].t.mid(24, 30)) : 0;
        a = i - 3;
    }
    if (const int i = aliquota(QStringLiteral("ALIQUOTA ADVALOREM (TEC)"), 24); i >= 0) {
        ad.ii = Numero(l[i].t.mid(25, 30));
        a = i - 3;
    }

    std::vector<Linha> resto;
    for (int i = std::max(b, 0); i <= a; ++i)
        if (l[i].t != QStringLiteral("Descrição Detalhada da Mercadoria") && l[i].t.size() >= 10)
            resto.push_back(l[i]);
    double vucv = 0;
    std::vector<DI::ItemTexto> itens;
    for (int i = static_cast<int>(resto.size()) - 1; i >= 0; --i) {
        if (!resto[i].t.startsWith(QStringLiteral("Qtde:"))) continue;
        const QStringList p = resto[i].t.split(u' ', Qt::SkipEmptyParts);
        const QString quant = p.value(1).remove(u'.');
        if (!NumeroInteiro.match(quant).hasMatch())
            return Malformada(resto[i], QStringLiteral("quantidade ilegível"), erro);
        for (int w = 3; w <= 5; ++w)
            if (p.value(w).toUpper() == QStringLiteral("VUCV:")) {
                const QString v = p.value(w + 1).remove(u'.');
                if (!NumeroDecimal.match(v).hasMatch())
                    return Malformada(resto[i], QStringLiteral("VUCV ilegível"), erro);
                vucv = Numero(v);
                break;
            }
        // More than an item's count holds is no quantity of it: it would wrap to a negative one.
        const double quantidade = std::round(TextoParaNumero(quant));
        if (!(quantidade <= std::numeric_limits<int>::max()))
            return Malformada(resto[i], QStringLiteral("quantidade ilegível"), erro);
        if (i + 1 >= static_cast<int>(resto.size()))
            return Malformada(resto[i], QStringLiteral("sem a descrição da mercadoria"), erro);
        itens.push_back({static_cast<int>(quantidade), vucv, resto[i + 1].t});
    }
    ad.itens = std::move(itens);
    return true;
}

} // namespace

namespace DI {

QStringList LeArquivoWindows1252(const QString& arquivo) {
    QFile f(plataforma::MapeiaCaminho(arquivo));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString texto = plataforma::DeWin1252(f.readAll());
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (texto.endsWith(u'\n')) texto.chop(1);
    return texto.split(u'\n');
}

bool LeTextoDI(const QStringList& texto, DeclaracaoTexto& di, QString& erro) {
    erro.clear();
    di = DeclaracaoTexto{};
    Linhas l;
    for (int i = 0; i < texto.size(); ++i) {
        const QString t = texto[i].trimmed();
        if (!t.isEmpty()) l.push_back({t, i + 1});
    }
    if (l.empty()) return false;

    const QString marcaDI = QStringLiteral("Declaração: ");
    if (const int i = Procura(l, 0, marcaDI); i >= 0) {
        const qsizetype p = l[i].t.indexOf(marcaDI);
        di.nova = true;
        di.numero = l[i].t.mid(p + 12, 12);
        const qsizetype d = l[i].t.indexOf(QStringLiteral("Data do Registro: "));
        if (d >= 0) di.data = QDate::fromString(l[i].t.mid(d + 18, 10), QStringLiteral("dd/MM/yyyy"));
        // Page headers repeat the declaration's line.
        const QString cabecalho = (marcaDI + di.numero).left(24);
        Linhas sem;
        for (const Linha& x : l)
            if (x.t.left(24) != cabecalho) sem.push_back(x);
        l = std::move(sem);
    }

    int r = 0, ultimo = -1;
    const auto valor = [&](const QString& marca, int tamanho, std::optional<double>& campo,
                           bool ultimaPalavra) {
        const int i = Procura(l, r, marca);
        if (i < 0) return;
        const QString t = l[i].t;
        campo = Numero(ultimaPalavra ? UltimaPalavra(t) : t.mid(t.indexOf(marca) + marca.size(), tamanho));
        r = i + 1;
        ultimo = i;
    };
    valor(QStringLiteral("Peso Líquido: "), 30, di.peso, false);
    valor(QStringLiteral("Frete: "), 100, di.frete, false);
    valor(QStringLiteral("Seguro: "), 100, di.seguro, false);
    valor(QStringLiteral("VMLD: "), 100, di.vmld, false);
    valor(QStringLiteral("Pis/Pasep:"), 0, di.pis, true);
    valor(QStringLiteral("Cofins:"), 0, di.cofins, true);
    if (const int i = Procura(l, ultimo + 1, QStringLiteral("TAXA"), true); i >= 0)
        di.taxa = Numero(UltimaPalavra(l[i].t));
    if (const int i = Procura(l, 0, QStringLiteral("CAPATAZIA"), true); i >= 0)
        di.capatazia = Numero(UltimaPalavra(l[i].t));
    if (const int i = Procura(l, 0, QStringLiteral("SISCOMEX"), true); i >= 0)
        di.siscomex = Numero(UltimaPalavra(l[i].t));

    // Addition blocks after the header values.
    const QString marcaAd = QStringLiteral("Adição: ") + di.numero;
    std::vector<int> inicios;
    for (int i = ultimo + 1; i < static_cast<int>(l.size()); ++i)
        if (l[i].t.contains(marcaAd)) inicios.push_back(i);
    for (std::size_t k = 0; k < inicios.size(); ++k) {
        const int b = inicios[k];
        const int a = k + 1 < inicios.size() ? inicios[k + 1] - 1 : static_cast<int>(l.size()) - 1;
        const QString numero = l[b].t.mid(l[b].t.indexOf(marcaAd) + 23, 3);
        if (!QRegularExpression(QStringLiteral("^\\d{3}$")).match(numero).hasMatch())
            return Malformada(l[b], QStringLiteral("número da adição"), erro);
        AdicaoTexto ad;
        ad.numero = numero.toInt();
        bool pula = false;
        if (!LeAdicao(l, b, a, ad, pula, erro)) return false;
        if (!pula) di.adicoes.push_back(std::move(ad));
    }
    return true;
}

bool InsereAdicoesTexto(int di_id, const std::vector<AdicaoTexto>& adicoes) {
    // The statements below join the transaction that claimed the declaration open.
    return GravaNaDIAberta(QString::number(di_id), [&](TransacaoBanco&) {
        for (const AdicaoTexto& ad : adicoes) {
            const int ad_id = Bdfb->novo_id(QStringLiteral("DI_ADICAO"), QStringLiteral("AD_ID"));
            Bdfb->ExecSQL(
                QStringLiteral("INSERT INTO DI_ADICAO(AD_ID,DI_ID,AD_NUMERO,P_ID,AD_NCM,AD_PESO,AD_II,AD_IPI,"
                               "AD_PIS,AD_COFINS,AD_PIS_ALIQ,AD_COFINS_ALIQ,AD_EXPORTADOR)VALUES(") +
                QString::number(ad_id) + u',' + QString::number(di_id) + u',' + QString::number(ad.numero) +
                QStringLiteral(",null,") + QString::number(ad.ncm) + u',' + NumeroSQL(ad.peso) + u',' +
                NumeroSQL(ad.ii) + u',' + NumeroSQL(ad.ipi) + u',' + NumeroSQL(ad.pis) + u',' +
                NumeroSQL(ad.cofins) + u',' + NumeroSQL(ad.pisAliq) + u',' + NumeroSQL(ad.cofinsAliq) + u',' +
                TextoSQL(ad.exportador.left(50)) + u')');
            for (const ItemTexto& i : ad.itens)
                TTab_DI_ITEM::Insert(ad_id, QString(), i.descricao.left(100), i.quant, i.vucv);
        }
    });
}

} // namespace DI

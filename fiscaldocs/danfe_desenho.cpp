// The DANFE laid out on A4 portrait in millimetres: the receipt stub, the issuer and key block, the
// recipient, invoice, tax, transport, item and additional-information boxes, then the pages that continue
// the additional information. The body is drawn in a monospaced font; an item line's values each in their
// own column, apart from their neighbours whatever their size.
#include "core/gravaarquivo.h"
#include "core/textos.h"
#include "fiscaldocs/danfe.h"
#include "fiscaldocs/modnota.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <iterator>

namespace {

constexpr double Margem = 7;
constexpr double Largura = 196; // 210 − 2 margins
constexpr double AlturaCampo = 7;
constexpr double AlturaTitulo = 3.2;
constexpr double AlturaLinhaCorpo = 2.55;
constexpr double FimPagina = Margem + 283;

// The heights of the page's blocks, a box's with the gap and title above it.
constexpr double AlturaCanhoto = 20;
constexpr double AlturaCabecalho = 34 + 2 * AlturaCampo;
constexpr double AntesDaCaixa = 0.8 + AlturaTitulo;
constexpr double AlturaDestinatario = AntesDaCaixa + 3 * AlturaCampo;
constexpr double AlturaFatura = AntesDaCaixa + 10;
constexpr double AlturaImposto = AntesDaCaixa + 2 * AlturaCampo;
constexpr double AlturaTransporte = AntesDaCaixa + 3 * AlturaCampo;
constexpr double AlturaItens(int linhas) {
    return AntesDaCaixa + 3.6 + linhas * AlturaLinhaCorpo + 1;
}

// The complementary-information box: its caption, then one line of up to 90 characters every 2.9 mm.
constexpr double RotuloInformacoes = 3.2;
constexpr double AlturaLinhaInformacoes = 2.9;
constexpr double LarguraInformacoesPrimeiraPagina = 136; // the rest is the tax authority's

int LinhasNaCaixa(double alto) {
    return static_cast<int>((alto - RotuloInformacoes) / AlturaLinhaInformacoes);
}

// Where each box of complementary information starts: below the first page's items, below a
// continuation page's header.
double CaixaInformacoesPrimeiraPagina() {
    int primeira = 0, linhas = 0;
    LinhasPaginaDanfe(1, primeira, linhas);
    return Margem + AlturaCanhoto + AlturaCabecalho + AlturaDestinatario + AlturaFatura + AlturaImposto +
           AlturaTransporte + AlturaItens(linhas) + AntesDaCaixa;
}
constexpr double CaixaInformacoesContinuacao = Margem + AlturaCabecalho + AntesDaCaixa;

// The products box's columns in characters of the body's 161. The figures take the room the fixed-width
// lines leave at their end, and one character of the description's, so that a quantity of ten characters
// keeps the 5 points the products box asks at least (Manual de Orientação do Contribuinte, DANFE, 7.7.2);
// a code of 14 characters or more takes 7 of the description's, as in the lines.
struct ColunaItens {
    const char* titulo;
    int largura;
    Qt::Alignment alinhamento;
};
constexpr ColunaItens ColunasItens[] = {
    {"CÓDIGO", 14, Qt::AlignLeft},   {"DESCRIÇÃO DO PRODUTO / SERVIÇO", 44, Qt::AlignLeft},
    {"NCM/SH", 9, Qt::AlignLeft},    {"CST", 4, Qt::AlignLeft},
    {"CFOP", 5, Qt::AlignLeft},      {"UN", 3, Qt::AlignLeft},
    {"QUANT", 10, Qt::AlignRight},   {"V.UNITÁRIO", 13, Qt::AlignRight},
    {"V.TOTAL", 13, Qt::AlignRight}, {"BC ICMS", 13, Qt::AlignRight},
    {"V.ICMS", 12, Qt::AlignRight},  {"V.IPI", 11, Qt::AlignRight},
    {"ICMS", 5, Qt::AlignRight},     {"IPI", 5, Qt::AlignRight},
};
constexpr int CodigoLongoAlem = 7;
// Room kept clear on each side of a value inside its column.
constexpr double FolgaCelula = 0.35;

struct Campo {
    const char* rotulo;
    QString valor;
    double largura; // mm; the last field of a row takes what is left
    Qt::Alignment alinhamento = Qt::AlignLeft;
};

class Folha {
public:
    Folha(QPainter& p, const DadosDanfe& d) : p_(p), d_(d) {
        const QPaintDevice* dev = p.device();
        k_ = dev->logicalDpiX() / 25.4;
        fonteCorpo_ = QFont(QStringLiteral("DejaVu Sans Mono"));
        fonteCorpo_.setStyleHint(QFont::Monospace);
        // 161 characters across the page
        fonteCorpo_.setPointSizeF(6);
        const double largura161 = QFontMetricsF(fonteCorpo_, dev).horizontalAdvance(QString(161, u'M')) / k_;
        fonteCorpo_.setPointSizeF(6 * (Largura - 1) / largura161);
    }

    void Pagina(int pagina) {
        if (pagina > d_.paginasCorpo) {
            ContinuacaoInformacoes(pagina);
            MarcaDagua(150);
            return;
        }
        double y = Margem;
        if (pagina == 1) y = Canhoto(y);
        y = Cabecalho(y, pagina);
        if (pagina == 1) {
            y = Destinatario(y);
            y = Fatura(y);
            y = Imposto(y);
            y = Transporte(y);
        }
        int primeira = 0, quantidade = 0;
        LinhasPaginaDanfe(pagina, primeira, quantidade);
        const double fimItens = Itens(y, primeira, quantidade);
        if (pagina == 1) Adicionais(fimItens);
        MarcaDagua(pagina == 1 ? 150 : 130);
    }

private:
    QRectF R(double x, double y, double w, double h) const { return QRectF(x * k_, y * k_, w * k_, h * k_); }

    QFont Fonte(double pontos, bool negrito = false) const {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(pontos);
        f.setBold(negrito);
        return f;
    }

    void Caixa(double x, double y, double w, double h) {
        p_.setPen(QPen(Qt::black, 0.2 * k_));
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(R(x, y, w, h));
    }

    void Texto(double x, double y, double w, double h, const QString& texto, const QFont& fonte,
               Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter) {
        // a value longer than its box is drawn smaller rather than cut
        QFont ajustada = fonte;
        const double largura = QFontMetricsF(fonte, p_.device()).horizontalAdvance(texto) / k_;
        if (largura > w && largura > 0) ajustada.setPointSizeF(fonte.pointSizeF() * w / largura * 0.98);
        p_.setFont(ajustada);
        p_.setPen(Qt::black);
        p_.drawText(R(x, y, w, h), static_cast<int>(alinhamento | Qt::TextSingleLine), texto);
    }

    // A labelled box: small caption above, the value below.
    void CampoEm(double x, double y, double w, const Campo& c) {
        Caixa(x, y, w, AlturaCampo);
        Texto(x + 0.6, y + 0.2, w - 1.2, 2.4, QString::fromUtf8(c.rotulo), Fonte(4.5),
              Qt::AlignLeft | Qt::AlignTop);
        Texto(x + 0.8, y + 2.6, w - 1.6, 4.2, c.valor, Fonte(7.5, true), c.alinhamento | Qt::AlignVCenter);
    }

    double Linha(double y, const std::vector<Campo>& campos) {
        double x = Margem;
        for (size_t i = 0; i < campos.size(); ++i) {
            const double w = i + 1 == campos.size() ? Margem + Largura - x : campos[i].largura;
            CampoEm(x, y, w, campos[i]);
            x += w;
        }
        return y + AlturaCampo;
    }

    double Titulo(double y, const QString& titulo) {
        Texto(Margem, y, Largura, AlturaTitulo, titulo, Fonte(5.5, true));
        return y + AlturaTitulo;
    }

    QString P(const char* nome) const { return d_.Parametro(QString::fromUtf8(nome)); }

    double Canhoto(double y) {
        const double w = Largura - 40;
        Caixa(Margem, y, w, 16);
        Texto(Margem + 1, y + 0.5, w - 2, 7,
              QStringLiteral("RECEBEMOS DE ") + P("Nome") +
                  QStringLiteral(
                      " OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL ELETRÔNICA INDICADA AO LADO"),
              Fonte(5.5), Qt::AlignLeft | Qt::AlignVCenter);
        Caixa(Margem, y + 8, 40, 8);
        Texto(Margem + 0.6, y + 8.2, 38, 2.4, QStringLiteral("DATA DE RECEBIMENTO"), Fonte(4.5),
              Qt::AlignLeft | Qt::AlignTop);
        Caixa(Margem + 40, y + 8, w - 40, 8);
        Texto(Margem + 40.6, y + 8.2, w - 41, 2.4, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"),
              Fonte(4.5), Qt::AlignLeft | Qt::AlignTop);
        Caixa(Margem + w, y, 40, 16);
        Texto(Margem + w, y + 1, 40, 5, QStringLiteral("NF-e"), Fonte(9, true), Qt::AlignCenter);
        Texto(Margem + w, y + 6, 40, 4, QStringLiteral("Nº ") + P("nNF"), Fonte(8, true), Qt::AlignCenter);
        Texto(Margem + w, y + 10.5, 40, 4, QStringLiteral("SÉRIE ") + P("Serie"), Fonte(8, true),
              Qt::AlignCenter);
        const double corte = y + 18;
        p_.setPen(QPen(Qt::black, 0.2 * k_, Qt::DashLine));
        p_.drawLine(QPointF(Margem * k_, corte * k_), QPointF((Margem + Largura) * k_, corte * k_));
        return y + AlturaCanhoto;
    }

    void CodigoBarras(double x, double y, double w, double h) {
        const QString chave = P("Barcode");
        if (chave.isEmpty()) return;
        const QString modulos = ModulosCode128(SimbolosCode128Chave(chave));
        const double modulo = w / modulos.size();
        p_.setPen(Qt::NoPen);
        p_.setBrush(Qt::black);
        for (qsizetype i = 0; i < modulos.size();) {
            qsizetype fim = i;
            while (fim < modulos.size() && modulos[fim] == modulos[i])
                ++fim;
            if (modulos[i] == u'1') p_.drawRect(R(x + i * modulo, y, (fim - i) * modulo, h));
            i = fim;
        }
        p_.setBrush(Qt::NoBrush);
    }

    double Cabecalho(double y, int pagina) {
        const double alto = 34;
        // issuer
        const double wEmit = 80;
        Caixa(Margem, y, wEmit, alto);
        Texto(Margem + 1, y + 1, wEmit - 2, 2.6, QStringLiteral("IDENTIFICAÇÃO DO EMITENTE"), Fonte(4.5),
              Qt::AlignLeft | Qt::AlignTop);
        p_.setFont(Fonte(9, true));
        p_.drawText(R(Margem + 2, y + 4, wEmit - 4, 11), Qt::AlignCenter | Qt::TextWordWrap, P("Nome"));
        const QStringList endereco{P("End"), P("Bairro") + QStringLiteral(" - CEP ") + P("CEP"),
                                   P("Mun") + QStringLiteral(" - ") + P("UF"),
                                   QStringLiteral("Fone: ") + P("Telefone")};
        for (qsizetype i = 0; i < endereco.size(); ++i)
            Texto(Margem + 2, y + 16 + i * 4, wEmit - 4, 4, endereco[i], Fonte(6.5), Qt::AlignCenter);
        // form name, direction, number, series and sheet
        const double xMeio = Margem + wEmit, wMeio = 36;
        Caixa(xMeio, y, wMeio, alto);
        Texto(xMeio, y + 1, wMeio, 6, P("Danfe"), Fonte(12, true), Qt::AlignCenter);
        Texto(xMeio, y + 7, wMeio, 3, P("Danfe1"), Fonte(5.5), Qt::AlignCenter);
        Texto(xMeio, y + 10, wMeio, 3, P("Danfe2"), Fonte(5.5), Qt::AlignCenter);
        Texto(xMeio + 2, y + 13.5, 22, 3, QStringLiteral("0 - ENTRADA"), Fonte(5.5));
        Texto(xMeio + 2, y + 16.5, 22, 3, QStringLiteral("1 - SAÍDA"), Fonte(5.5));
        Caixa(xMeio + 26, y + 13.5, 6, 6);
        Texto(xMeio + 26, y + 13.5, 6, 6, P("tpNF"), Fonte(9, true), Qt::AlignCenter);
        Texto(xMeio, y + 21, wMeio, 4, QStringLiteral("Nº ") + P("nNF"), Fonte(8, true), Qt::AlignCenter);
        Texto(xMeio, y + 25, wMeio, 4, QStringLiteral("SÉRIE ") + P("Serie"), Fonte(8, true),
              Qt::AlignCenter);
        Texto(xMeio, y + 29, wMeio, 4, QStringLiteral("Folha %1/%2").arg(pagina).arg(d_.paginas), Fonte(7),
              Qt::AlignCenter);
        // bar code and key
        const double xChave = xMeio + wMeio, wChave = Margem + Largura - xChave;
        Caixa(xChave, y, wChave, alto);
        CodigoBarras(xChave + 4, y + 2, wChave - 8, 12);
        Caixa(xChave, y + 15, wChave, 8);
        Texto(xChave + 0.6, y + 15.2, wChave - 1.2, 2.4, QStringLiteral("CHAVE DE ACESSO"), Fonte(4.5),
              Qt::AlignLeft | Qt::AlignTop);
        Texto(xChave, y + 17.6, wChave, 5, FormataChaveAcesso(P("chave_acesso")), Fonte(7.5, true),
              Qt::AlignCenter);
        p_.setFont(Fonte(6.5));
        p_.drawText(R(xChave + 2, y + 24, wChave - 4, 9), Qt::AlignCenter | Qt::TextWordWrap,
                    d_.espelho
                        ? QStringLiteral("Espelho de nota fiscal ainda não emitida")
                        : QStringLiteral("Consulta de autenticidade no portal nacional da NF-e "
                                         "www.nfe.fazenda.gov.br/portal ou no site da Sefaz Autorizadora"));
        y += alto;
        y = Linha(y, {{"NATUREZA DA OPERAÇÃO", P("natOp"), 116},
                      {"PROTOCOLO DE AUTORIZAÇÃO DE USO", P("protocolo"), 0, Qt::AlignCenter}});
        return Linha(y, {{"INSCRIÇÃO ESTADUAL", P("IE_IDE"), 65},
                         {"INSC. ESTADUAL DO SUBST. TRIBUTÁRIO", P("IEST_IDE"), 65},
                         {"CNPJ", P("CNPJ_IDE"), 0}});
    }

    double Destinatario(double y) {
        y = Titulo(y + 0.8, QStringLiteral("DESTINATÁRIO / REMETENTE"));
        y = Linha(y, {{"NOME / RAZÃO SOCIAL", P("xNome_Emit"), 120},
                      {"CNPJ / CPF", P("CNPJ_Emit"), 46},
                      {"DATA DA EMISSÃO", P("dEmi"), 0, Qt::AlignCenter}});
        y = Linha(y, {{"ENDEREÇO", P("xLgr_Emit"), 100},
                      {"BAIRRO / DISTRITO", P("xBairro"), 46},
                      {"CEP", P("xCEP"), 20},
                      {"DATA DA SAÍDA/ENTRADA", P("dSaida"), 0, Qt::AlignCenter}});
        return Linha(y, {{"MUNICÍPIO", P("xMun_Emit"), 80},
                         {"FONE / FAX", P("fone_Emit"), 40},
                         {"UF", P("UF_Emit"), 12, Qt::AlignCenter},
                         {"INSCRIÇÃO ESTADUAL", P("IE_Emit"), 0}});
    }

    double Fatura(double y) {
        y = Titulo(y + 0.8, QStringLiteral("FATURA"));
        const double alto = 10;
        Caixa(Margem, y, Largura, alto);
        int linhas = 3;
        while (!d_.Parametro(QStringLiteral("Fatura%1").arg(linhas + 1)).isEmpty())
            ++linhas;
        // More than three lines of instalments share the box in a smaller type: none is left out.
        const double escala = 3.0 / linhas;
        QFont f = fonteCorpo_;
        f.setPointSizeF(fonteCorpo_.pointSizeF() * 1.1 * escala);
        for (int k = 1; k <= linhas; ++k)
            Texto(Margem + 1, y + 0.4 + (k - 1) * 3.1 * escala, Largura - 2, 3.1 * escala,
                  d_.Parametro(QStringLiteral("Fatura%1").arg(k)), f);
        return y + alto;
    }

    double Imposto(double y) {
        y = Titulo(y + 0.8, QStringLiteral("CÁLCULO DO IMPOSTO"));
        const Qt::Alignment d = Qt::AlignRight;
        y = Linha(y, {{"BASE DE CÁLCULO DO ICMS", P("vBC_Icmstot"), 32.6, d},
                      {"VALOR DO ICMS", P("vICMS_Icmstot"), 32.6, d},
                      {"BASE DE CÁLC. ICMS S.T.", P("vBCST_Icmstot"), 32.6, d},
                      {"VALOR DO ICMS SUBST.", P("vST_Icmstot"), 32.6, d},
                      {"V. IMP. IMPORTAÇÃO", P("vII_Icmstot"), 32.6, d},
                      {"VALOR TOTAL DOS PRODUTOS", P("vProd_Icmstot"), 0, d}});
        return Linha(y, {{"VALOR DO FRETE", P("vFrete_Icmstot"), 32.6, d},
                         {"VALOR DO SEGURO", P("vSeg_Icmstot"), 32.6, d},
                         {"DESCONTO", P("vDesc_ICMSTot"), 32.6, d},
                         {"OUTRAS DESPESAS", P("vOutro_Icmstot"), 32.6, d},
                         {"VALOR TOTAL DO IPI", P("vIPI"), 32.6, d},
                         {"VALOR TOTAL DA NOTA", P("vNF_Icmstot"), 0, d}});
    }

    double Transporte(double y) {
        y = Titulo(y + 0.8, QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"));
        y = Linha(y, {{"RAZÃO SOCIAL", P("xNome_Transporta"), 76},
                      {"FRETE POR CONTA", TextoFreteDanfe(P("modFrete")), 30},
                      {"PLACA DO VEÍCULO", P("placa_VeicTransp"), 28},
                      {"UF", P("UF_Veic_Transporta"), 12, Qt::AlignCenter},
                      {"CNPJ / CPF", P("CNPJ_Transporta"), 0}});
        y = Linha(y, {{"ENDEREÇO", P("xEnder_Transporta"), 106},
                      {"MUNICÍPIO", P("xMun_Transporta"), 28},
                      {"UF", P("UF_Transporta"), 12, Qt::AlignCenter},
                      {"INSCRIÇÃO ESTADUAL", P("IE_Transporta"), 0}});
        return Linha(y, {{"QUANTIDADE", P("qVol_Transporta"), 28},
                         {"ESPÉCIE", P("esp_Transporta"), 34},
                         {"MARCA", P("marca_Transporta"), 34},
                         {"NUMERAÇÃO", P("num_Transporta"), 34},
                         {"PESO BRUTO", P("pesoB"), 33, Qt::AlignRight},
                         {"PESO LÍQUIDO", P("pesoL"), 0, Qt::AlignRight}});
    }

    // The values of a line, each in its column across the products box with a gap on either side, so that
    // none runs into its neighbour however wide: Texto draws a wider one smaller, never cut.
    void Colunas(double y, double h, const QStringList& valores, bool codigoLongo, const QFont& fonte) {
        const double caractere = (Largura - 1) / 161;
        double x = Margem + 0.5;
        for (qsizetype i = 0; i < qsizetype(std::size(ColunasItens)); ++i) {
            int largura = ColunasItens[i].largura;
            if (codigoLongo && i < 2) largura += i == 0 ? CodigoLongoAlem : -CodigoLongoAlem;
            const double w = largura * caractere;
            if (i < valores.size() && !valores[i].isEmpty())
                Texto(x + FolgaCelula, y, w - 2 * FolgaCelula, h, valores[i], fonte,
                      ColunasItens[i].alinhamento | Qt::AlignVCenter);
            x += w;
        }
    }

    double Itens(double y, int primeira, int quantidade) {
        y = Titulo(y + 0.8, QStringLiteral("DADOS DOS PRODUTOS / SERVIÇOS"));
        const double alto = 3.6 + quantidade * AlturaLinhaCorpo + 1;
        Caixa(Margem, y, Largura, alto);
        QFont negrito = fonteCorpo_;
        negrito.setBold(true);
        QStringList titulos;
        for (const ColunaItens& c : ColunasItens)
            titulos << QString::fromUtf8(c.titulo);
        Colunas(y + 0.3, 3, titulos, false, negrito);
        p_.setPen(QPen(Qt::black, 0.15 * k_));
        p_.drawLine(QPointF(Margem * k_, (y + 3.5) * k_), QPointF((Margem + Largura) * k_, (y + 3.5) * k_));
        for (int i = 0; i < quantidade && primeira + i < d_.corpo.size(); ++i) {
            const double yLinha = y + 3.8 + i * AlturaLinhaCorpo;
            const auto item = d_.itens.constFind(primeira + i);
            if (item != d_.itens.cend()) {
                Colunas(yLinha, AlturaLinhaCorpo, item->valores, item->codigoLongo, fonteCorpo_);
                continue;
            }
            QString linha = d_.corpo[primeira + i];
            for (QChar& c : linha)
                if (c.unicode() < 32) c = u' ';
            Texto(Margem + 0.5, yLinha, Largura - 1, AlturaLinhaCorpo, linha, fonteCorpo_);
        }
        return y + alto;
    }

    // A box of complementary information from `y` down to the page's end, with `quantas` lines from
    // `primeira` on: as many as the page counts on it.
    void CaixaInformacoes(double y, double w, int primeira, int quantas, const QString& rotulo) {
        const double alto = FimPagina - y;
        Caixa(Margem, y, w, alto);
        Texto(Margem + 0.6, y + 0.2, w - 1.2, 2.4, rotulo, Fonte(4.5), Qt::AlignLeft | Qt::AlignTop);
        QFont f = fonteCorpo_;
        f.setPointSizeF(fonteCorpo_.pointSizeF() * 1.15);
        const QStringList ic = d_.InformacoesComplementares();
        for (int i = 0; i < quantas && primeira + i < ic.size(); ++i)
            Texto(Margem + 1, y + 3 + i * AlturaLinhaInformacoes, w - 2, AlturaLinhaInformacoes,
                  ic[primeira + i], f);
    }

    void Adicionais(double y) {
        y = Titulo(y + 0.8, QStringLiteral("DADOS ADICIONAIS"));
        QString rotulo = QStringLiteral("INFORMAÇÕES COMPLEMENTARES");
        if (d_.paginas > d_.paginasCorpo)
            rotulo += QStringLiteral(" (CONTINUA NA FOLHA %1)").arg(d_.paginasCorpo + 1);
        CaixaInformacoes(y, LarguraInformacoesPrimeiraPagina, 0, LinhasInformacoesPrimeiraPagina(), rotulo);
        Caixa(Margem + LarguraInformacoesPrimeiraPagina, y, Largura - LarguraInformacoesPrimeiraPagina,
              FimPagina - y);
        Texto(Margem + LarguraInformacoesPrimeiraPagina + 0.6, y + 0.2,
              Largura - LarguraInformacoesPrimeiraPagina - 1.2, 2.4, QStringLiteral("RESERVADO AO FISCO"),
              Fonte(4.5), Qt::AlignLeft | Qt::AlignTop);
    }

    // A page after the body's: the header, then the complementary information the earlier boxes didn't hold.
    void ContinuacaoInformacoes(int pagina) {
        double y = Cabecalho(Margem, pagina);
        y = Titulo(y + 0.8, QStringLiteral("DADOS ADICIONAIS (CONTINUAÇÃO)"));
        const int continuacao = pagina - d_.paginasCorpo - 1;
        QString rotulo = QStringLiteral("INFORMAÇÕES COMPLEMENTARES");
        if (pagina < d_.paginas) rotulo += QStringLiteral(" (CONTINUA NA FOLHA %1)").arg(pagina + 1);
        const int porPagina = LinhasInformacoesContinuacao();
        CaixaInformacoes(y, Largura, LinhasInformacoesPrimeiraPagina() + continuacao * porPagina, porPagina,
                         rotulo);
    }

    // "SEM VALOR FISCAL" or "NOTA CANCELADA" across the items.
    void MarcaDagua(double centroY) {
        const QString marca = P("SemValor");
        if (marca.isEmpty()) return;
        p_.save();
        p_.translate((Margem + Largura / 2) * k_, centroY * k_);
        p_.rotate(-30);
        QFont f = Fonte(44, true);
        p_.setFont(f);
        p_.setPen(QColor(0, 0, 0, 60));
        p_.drawText(R(-100, -15, 200, 30), Qt::AlignCenter, marca);
        p_.restore();
    }

    QPainter& p_;
    const DadosDanfe& d_;
    double k_ = 1;
    QFont fonteCorpo_;
};

} // namespace

int LinhasInformacoesPrimeiraPagina() {
    return LinhasNaCaixa(FimPagina - CaixaInformacoesPrimeiraPagina());
}

int LinhasInformacoesContinuacao() {
    return LinhasNaCaixa(FimPagina - CaixaInformacoesContinuacao);
}

int PaginasInformacoesDanfe(int linhas) {
    const int resto = linhas - LinhasInformacoesPrimeiraPagina();
    if (resto <= 0) return 0;
    return (resto + LinhasInformacoesContinuacao() - 1) / LinhasInformacoesContinuacao();
}

QString TextoFreteDanfe(const QString& modFrete) {
    static const QMap<QString, QString> textos{{QStringLiteral("0"), QStringLiteral("0-EMITENTE")},
                                               {QStringLiteral("1"), QStringLiteral("1-DESTINATÁRIO")},
                                               {QStringLiteral("2"), QStringLiteral("2-TERCEIROS")},
                                               {QStringLiteral("9"), QStringLiteral("9-SEM FRETE")}};
    return textos.value(modFrete, modFrete);
}

void DesenhaPaginaDanfe(QPainter& p, const DadosDanfe& d, int pagina) {
    Folha(p, d).Pagina(pagina);
}

namespace {

bool EscrevePdfDanfe(const DadosDanfe& d, QIODevice& destino) {
    QPdfWriter pdf(&destino);
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    pdf.setTitle(d.espelho ? QStringLiteral("Espelho") : QStringLiteral("DANFE"));
    pdf.setCreator(QStringLiteral("Zorb"));
    QPainter p;
    if (!p.begin(&pdf)) return false;
    for (int pagina = 1; pagina <= d.paginas; ++pagina) {
        if (pagina > 1 && !pdf.newPage()) {
            p.end();
            return false;
        }
        DesenhaPaginaDanfe(p, d, pagina);
    }
    return p.end();
}

} // namespace

bool GravaPdfDanfe(const DadosDanfe& d, const QString& arquivo) {
    return GravaArquivoPorDispositivo(arquivo,
                                      [&d](QIODevice& destino) { return EscrevePdfDanfe(d, destino); });
}

QImage ImagemPaginaDanfe(const DadosDanfe& d, int pagina, int dpi) {
    const double k = dpi / 25.4;
    QImage imagem(qRound(210 * k), qRound(297 * k), QImage::Format_RGB32);
    imagem.setDotsPerMeterX(qRound(dpi / 0.0254));
    imagem.setDotsPerMeterY(qRound(dpi / 0.0254));
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    DesenhaPaginaDanfe(p, d, pagina);
    p.end();
    return imagem;
}

// The checks a product passes before it is saved, and every tax decision of the registry: the new
// product's defaults, the Bahia and Sergipe rewrites, the software flag and the situation-code pickers.
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/formularios.h"
#include "core/frmpedevalor.h"
#include "core/ncmestados.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "registries/frmcst.h"
#include "registries/frmestoque.h"
#include "registries/produto_estados.h"
#include "shell/instalacao.h"
#include "taxrules/aliquota_ipi.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/cest_produto.h"
#include "taxrules/piscofins_produto.h"
#include "taxrules/situacao_ipi.h"
#include "taxrules/tributacao_estados.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <utility>

namespace {

// None, the rules' codes (rates first, then "FF" and "II"), then the ones only a user picks.
const QStringList& CodigosST() {
    static const QStringList codigos = [] {
        QStringList c{QString()};
        c << TdmoB::CodigosCupomRegras() << QStringLiteral("NN") << QStringLiteral("S05,00%");
        return c;
    }();
    return codigos;
}

QString LegendaST_CF(const QString& codigo) {
    if (codigo.isEmpty()) return QStringLiteral("   ");
    if (codigo == u"FF") return QStringLiteral("S - Sub. Trib.");
    if (codigo == u"II") return QStringLiteral("I - Isento");
    if (codigo == u"NN") return QStringLiteral("N - Não Incid.");
    if (codigo == u"S05,00%") return QStringLiteral("05,00% - ISS");
    return codigo.left(2) + u',' + codigo.mid(2) + u'%';
}

} // namespace

QString CodigoST_CF(int posicao) {
    return CodigosST().value(posicao);
}

int PosicaoST_CF(const QString& codigo) {
    return CodigosST().indexOf(codigo);
}

QStringList LegendasST_CF() {
    QStringList legendas;
    for (const QString& c : CodigosST())
        legendas << LegendaST_CF(c);
    return legendas;
}

bool LeMoedaTela(const QString& texto, Moeda& valor) {
    return LeValorDigitado(texto, valor);
}

bool LeEstoqueMinimo(const QString& texto, Moeda& minimo, bool& vazio) {
    minimo = Moeda();
    vazio = texto.trimmed().isEmpty();
    return vazio || (LeValorDigitado(texto, minimo, 4) && minimo >= Moeda(0));
}

bool NcmDeMidia(const QString& ncm) {
    const QString prefixo = SoNumeros(ncm).left(5);
    return prefixo == QLatin1String("85232") || prefixo == QLatin1String("85234");
}

QString TfrmEstoque::CodigoST_CF() const {
    return ::CodigoST_CF(cboST->currentIndex());
}

bool TfrmEstoque::ProdutoDoEstabelecimento() const {
    return cboTP->currentIndex() == 3 || cboTI->currentIndex() == 1;
}

bool TfrmEstoque::ValidaProduto() {
    if (edtDe->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("O preenchimento do campo Descrição é obrigatório. "), edtDe);
    Moeda ipi;
    if (!LeMoedaTela(edtIPI->text(), ipi) || ipi < Moeda(0) || ipi > AliquotaIpiMaxima())
        return Recusa(QStringLiteral("IPI Inválido."), edtIPI, pag2);
    if (InterruptorEmpresa(InterruptorSemIPISaida, CNPJEmpresa) && ipi > Moeda(0)) {
        edtIPI->setText(QStringLiteral("0"));
        return Recusa(QStringLiteral("O IPI % de Saída não pode ser definido para esta empresa."), edtIPI,
                      pag2);
    }
    Moeda minimo;
    bool semMinimo = false;
    if (!LeEstoqueMinimo(edtMin->text(), minimo, semMinimo))
        return Recusa(QStringLiteral("Estoque Mínimo Inválido."), edtMin, pag3);
    if (edtU->text().trimmed().isEmpty()) edtU->setText(UnidadePadrao);
    if (cboTP->currentIndex() < 0) return Recusa(QStringLiteral("Defina o Tipo de Produto."), cboTP);
    if (cboO->currentIndex() < 0) return Recusa(QStringLiteral("Defina a origem do produto."), cboO, pag2);
    int caixa = 0;
    if (!LeInteiroDigitado(edtQT_CX->text(), caixa) || caixa <= 0)
        return Recusa(QStringLiteral("Quantidade por Embalagem Inválida."), edtQT_CX, pag3);
    if (!edtNCM->hasAcceptableInput()) return Recusa(QStringLiteral("NCM Inválido."), edtNCM, pag1);
    if (!NcmNaTipi(edtNCM->text()))
        return Recusa(QStringLiteral("O NCM \"") + edtNCM->text() +
                          QStringLiteral("\" não existe na Tabela do IPI (TIPI) e seria recusado na nota "
                                         "fiscal.\r\rConfira o código do produto."),
                      edtNCM, pag1);
    if (const QString cest = edtCest->text().trimmed();
        !cest.isEmpty() && !CestDoNcm(SoNumeros(cest), edtNCM->text()))
        return Recusa(
            QStringLiteral("O CEST \"") + cest +
                QStringLiteral("\" não é um código da tabela CEST (Convênio ICMS 142/2018) para o NCM \"") +
                edtNCM->text() + QStringLiteral("\".\r\rO CEST tem 7 dígitos; confira o código do produto."),
            edtCest, pag1);
    if (const QString recusa = RecusaSituacaoPisCofinsProduto(CstPisCofinsDaTela(), edtNatRec->text());
        !recusa.isEmpty())
        return Recusa(recusa, edtNatRec, pag2);
    Moeda peso;
    if (!LeMoedaTela(edtPeso->text(), peso)) peso = Moeda(-1);
    if (peso < Moeda(0)) return Recusa(QStringLiteral("Peso Inválido."), edtPeso, pag3);

    edtIEST->setText(SoNumeros(edtIEST->text()));
    const bool temST = edtSt_int->text().trimmed() == QLatin1String("60") ||
                       edtSt_fora->text().trimmed() == QLatin1String("60") ||
                       edtSt_ex->text().trimmed() == QLatin1String("60");
    if (!temST)
        edtIEST->clear();
    else if (edtIEST->text().isEmpty())
        return Recusa(
            QStringLiteral("Inscrição estadual do substituto tributário inválida.\r\rA situação "
                           "tributária 60 (ICMS cobrado anteriormente por substituição) pede a "
                           "inscrição estadual do substituto tributário, a do fornecedor que reteve "
                           "o ICMS: preencha o campo \"Inscrição Estadual Substituto Tributário\" "
                           "da página \"Situação Tributária\"."),
            edtIEST, pag2);

    if (UFEmpresa == QLatin1String("BA")) {
        if (!NcmDeMidia(edtNCM->text())) {
            const QChar reduzida = NcmCargaReduzidaBA(edtNCM->text(), edtDe->text(), DataHoraServidor,
                                                      QDateTime(DataInicioMidiaBA, {}));
            if (reduzida == u'N' && edtSt_int->text() == QLatin1String("20"))
                return Recusa(
                    QStringLiteral("Esse NCM não tem redução de base de cálculo de ICMS pois não faz parte do"
                                   "\rArtigo 266."),
                    cmdST_int, pag2);
            if (reduzida == u'S' && edtSt_int->text() == QLatin1String("00"))
                return Recusa(QStringLiteral(
                                  "Esse NCM tem redução de base de cálculo de ICMS pois está no Artigo 266."),
                              cmdST_int, pag2);
        } else if (cboSoftware->currentIndex() == 1) {
            // Taxed in full: the code of the state's rate of today.
            Moeda fcp, baseDifal;
            const Moeda geral = TdmoB::AliqIcmsInterna(QStringLiteral("BA"), false, QString(), fcp,
                                                       DataHoraServidor, baseDifal);
            edtSt_int->setText(QStringLiteral("00"));
            edtBC_int->setText(QStringLiteral("100"));
            cboST->setCurrentIndex(PosicaoST_CF(TdmoB::CodigoAliquotaCupom(geral)));
        } else {
            edtSt_int->setText(QStringLiteral("41"));
            edtBC_int->setText(QStringLiteral("0"));
            cboST->setCurrentIndex(PosicaoST_CF(QStringLiteral("II")));
        }
    } else if (UFEmpresa == QLatin1String("SE")) {
        QString cst, stcf, cstFora;
        double bc = 0, bcFora = 0, ipiTipi = 0;
        TdmoB::TributaSE(edtNCM->text(), cst, bc, stcf, cstFora, bcFora, cboSoftware->currentIndex() == 0,
                         ipiTipi, ProdutoDoEstabelecimento());
        // A substitution the shop withholds itself (10, 30, 70, with its margin) or one withheld before it
        // bought the goods (60) stands as chosen; any other code follows the state's rule, and the user is
        // told whenever it replaces the one chosen.
        QStringList trocados;
        const auto regra = [&](QLineEdit* codigo, QLineEdit* base, const QString& legal, double baseLegal,
                               const char* linha) {
            const QString escolhido = codigo->text().trimmed();
            if (CstSergipeMantido(escolhido, legal, ProdutoDoEstabelecimento()) == escolhido) {
                // a 60 the rule doesn't give has no own ICMS, as the rule's 60 has none
                if (!CodigoPedeMargem(escolhido))
                    base->setText(FormataMoedaCurta(Moeda::DeDouble(escolhido == legal ? baseLegal : 0)));
                return;
            }
            if (!escolhido.isEmpty())
                trocados << QString::fromUtf8(linha) + QStringLiteral(": ") + escolhido +
                                QStringLiteral(" → ") + legal;
            codigo->setText(legal);
            base->setText(FormataMoedaCurta(Moeda::DeDouble(baseLegal)));
        };
        regra(edtSt_int, edtBC_int, cst, bc, "Op. Interna");
        regra(edtSt_fora, edtBC_fora, cstFora, bcFora, "Op. Interestatual");
        // The substitution inside the state takes Sergipe's margin for the NCM where its table has one,
        // instead of leaving it to the user.
        Moeda mvaTela;
        if (CodigoPedeMargem(edtSt_int->text()) &&
            !(LeMoedaTela(edtMva_int->text(), mvaTela) && mvaTela > Moeda(0))) {
            QString versao;
            if (const std::optional<Moeda> mva =
                    TdmoB::MvaInternaSE(edtNCM->text(), DataHoraServidor, versao)) {
                edtMva_int->setText(FormataMoedaCurta(*mva));
                trocados << QStringLiteral("MVA da Op. Interna: ") + FormataMoedaCurta(*mva) +
                                QStringLiteral("%, da tabela de margens de Sergipe (TA_MVA_SE, ") + versao +
                                u')';
            }
        }
        if (!trocados.isEmpty()) {
            const QString ato = TdmoB::AtoRegraSE(edtNCM->text());
            MostraMensagem(
                QStringLiteral("A situação tributária foi definida pela regra de Sergipe para o NCM ") +
                edtNCM->text() + (ato.isEmpty() ? QString() : QStringLiteral(" (") + ato + u')') +
                QStringLiteral(":\r\r") + trocados.join(u'\r'));
        }
        // the consumer's receipt prints a 60 kept as chosen as substitution, as the rule's own 60
        if (edtSt_int->text().trimmed() == QLatin1String("60")) stcf = QStringLiteral("FF");
        const int pos = PosicaoST_CF(stcf);
        if (pos > 0) cboST->setCurrentIndex(pos);
    }

    // The codes as they will be stored (the states' rules above may have rewritten them).
    const struct {
        QLineEdit* codigo;
        QLineEdit* margem;
        const char* linha;
    } margens[] = {{edtSt_int, edtMva_int, "Op. Interna"}, {edtSt_fora, edtMva_fora, "Op. Interestatual"}};
    for (const auto& m : margens) {
        Moeda mva;
        if (!CodigoPedeMargem(m.codigo->text()) || (LeMoedaTela(m.margem->text(), mva) && mva > Moeda(0)))
            continue;
        return Recusa(QStringLiteral("Informe o MVA (%) da linha \"") + QString::fromUtf8(m.linha) +
                          QStringLiteral("\": a situação tributária ") + m.codigo->text().trimmed() +
                          QStringLiteral(" pede a margem de valor agregado da substituição tributária."),
                      m.margem, pag2);
    }

    if (!edtEAN->text().trimmed().isEmpty() && !ValidaGTIN(edtEAN->text().trimmed()))
        return Recusa(QStringLiteral("Código EAN inválido."), edtEAN, pag3);
    if (edtUT->text().trimmed().isEmpty()) {
        edtUTF->clear();
        return true;
    }
    Moeda fator;
    if (!LeMoedaTela(edtUTF->text(), fator)) fator = Moeda(0);
    if (fator <= Moeda(0))
        return Recusa(QStringLiteral("Fator de conversão da Unidade Tributável inválido."), edtUTF, pag2);
    return true;
}

void TfrmEstoque::DefaultsTributarios() {
    edtBC_int->setText(QStringLiteral("100"));
    edtBC_fora->setText(QStringLiteral("100"));
    edtBC_ex->setText(QStringLiteral("0"));
    edtSt_fora->setText(QStringLiteral("00"));
    edtSt_ex->setText(QStringLiteral("41"));
    edtMva_int->setText(QStringLiteral("0"));
    edtMva_fora->setText(QStringLiteral("0"));
    edtSt_int->setText(QStringLiteral("00"));
    const bool reducao =
        Bdfb->SelectUmValor(QStringLiteral("select pro_com_reducao from config")).left(1) == u'S';
    if (!reducao) return;
    // The 12 % load over the state's general rate of today.
    if (UFEmpresa == QLatin1String("BA") || UFEmpresa == QLatin1String("SP")) {
        edtSt_int->setText(QStringLiteral("20"));
        edtBC_int->setText(FormataMoedaCurta(Moeda::DeDouble(TdmoB::BaseDaCarga(UFEmpresa, 12))));
    }
}

void TfrmEstoque::BaseBahiaNaGravacao(bool naAlteracao) {
    if (UFEmpresa != QLatin1String("BA") || edtSt_int->text() != QLatin1String("20")) return;
    if (naAlteracao && NcmDeMidia(edtNCM->text())) return;
    // Derived at every save from the rate of the day: Bahia's next change reaches the base with it.
    edtBC_int->setText(FormataMoedaCurta(Moeda::DeDouble(TdmoB::BaseDaCargaBA(12))));
    if (CodigoST_CF() == u"0700") cboST->setCurrentIndex(PosicaoST_CF(QStringLiteral("1200")));
}

QString TfrmEstoque::SoftwareNaGravacao() {
    if (cboSoftware->currentIndex() != 0) return {};
    if (NcmDeMidia(edtNCM->text())) return QStringLiteral("S");
    MostraMensagem(QStringLiteral("Só é possível definir Software para os NCMs \"8523.2\" e \"8523.4\"."));
    cboSoftware->setCurrentIndex(1);
    return {};
}

namespace {

// The picker's answer outlives the form, which the opener frees.
struct RespostaCST {
    QString CST;
    Moeda BC;
    Moeda MVA;
};

class TfrmCSTResposta : public TfrmCST {
public:
    explicit TfrmCSTResposta(RespostaCST& destino) : destino_(destino) {}
    ~TfrmCSTResposta() override { destino_ = {CST, BC, MVA}; }

private:
    RespostaCST& destino_;
};

} // namespace

void TfrmEstoque::MargensPelosCodigos() {
    // browsing: every field stays as the browse state left it
    if (edtDe->isReadOnly()) return;
    for (const auto& [codigo, margem] :
         {std::pair{edtSt_int, edtMva_int}, std::pair{edtSt_fora, edtMva_fora}})
        SomenteLeitura(margem, !CodigoPedeMargem(codigo->text()));
}

void TfrmEstoque::EscolheST(QLineEdit* codigo, QLineEdit* base, QLineEdit* margem, bool exterior) {
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja mudar a situaçao tributária desse ítem?"),
                    FocoSim))
        return;
    RespostaCST resposta;
    Moeda bc(-1), mva(-1);
    if (!exterior) {
        LeMoedaTela(base->text(), bc);
        LeMoedaTela(margem->text(), mva);
    }
    const QString atual = QString::number(cboO->currentIndex()) + codigo->text().trimmed();
    AbreFormModal([&] {
        auto f = std::make_unique<TfrmCSTResposta>(resposta);
        f->CST = atual;
        f->Simples = SimplesNacional;
        f->BC = bc;
        f->MVA = mva;
        return f;
    });
    if (resposta.CST.isEmpty()) return;
    const int origem = resposta.CST.left(1).toInt();
    const QString novo = resposta.CST.mid(1).trimmed();
    if (!exterior) {
        base->setText(FormataMoedaCurta(resposta.BC));
        margem->setText(FormataMoedaCurta(resposta.MVA));
    } else {
        const QChar primeiro = novo.isEmpty() ? QChar() : novo[0];
        if (primeiro == u'1' || primeiro == u'3' || primeiro == u'6' || primeiro == u'7') {
            MostraMensagem(QStringLiteral("Código Bloqueado."));
            return;
        }
        if (primeiro == u'2') {
            MostraMensagem(QStringLiteral("Esse código não pode ser definido para operações EXTERNAS."));
            return;
        }
        base->setText(FormataMoedaCurta(resposta.BC));
    }
    cboO->setCurrentIndex(origem);
    codigo->setText(novo);
}

void TfrmEstoque::cmdST_intClick() {
    EscolheST(edtSt_int, edtBC_int, edtMva_int, false);
}

void TfrmEstoque::cmdST_foraClick() {
    EscolheST(edtSt_fora, edtBC_fora, edtMva_fora, false);
}

void TfrmEstoque::cmdST_exClick() {
    EscolheST(edtSt_ex, edtBC_ex, nullptr, true);
}

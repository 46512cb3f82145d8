// The buttons of the item tax detail: each asks, recomputes on screen and stores.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/aliquota_item.h"
#include "notes/frmitem_impostos.h"
#include "notes/notas_estados.h"
#include "notes/notas_itens_totais.h"
#include "registries/frmcst.h"
#include "shell/autorizacao_administrador.h"
#include "taxrules/aliquotas_contribuicoes.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/piscofins_itens.h"
#include "taxrules/situacao_ipi.h"
#include "taxrules/tributacao_estados.h"

#include <QLineEdit>

#include <QPushButton>
#include <algorithm>

namespace {

const Moeda Cem = Moeda(100);
const QString Invalido = QStringLiteral("Valor Inválido.");

Moeda Pct(Moeda base, Moeda aliq) {
    return Arredonda4((base * aliq / Cem).ParaDouble());
}

// As the notes' recomputation figures it, to the field's four places.
Moeda StRetido(Moeda baseSt, Moeda aliqSt, Moeda icmsProprio) {
    return Arredonda4(IcmsStRetido(baseSt, aliqSt, icmsProprio).ParaDouble());
}

// The CST picker hands its choice back as it is freed.
class CstDevolvido : public TfrmCST {
public:
    explicit CstDevolvido(QString& destino) : destino_(destino) {}
    ~CstDevolvido() override { destino_ = CST; }

private:
    QString& destino_;
};

const QStringList& IpiEntrada() {
    static const QStringList l = {QStringLiteral("00 - Entrada com recuperação de crédito"),
                                  QStringLiteral("01 - Entrada tributada com alíquota zero"),
                                  QStringLiteral("02 - Entrada isenta"),
                                  QStringLiteral("03 - Entrada não-tributada"),
                                  QStringLiteral("04 - Entrada imune"),
                                  QStringLiteral("05 - Entrada com suspensão"),
                                  QStringLiteral("49 - Outras entradas")};
    return l;
}

const QStringList& IpiSaida() {
    static const QStringList l = {
        QStringLiteral("50 -\tSaída tributada"), QStringLiteral("51 -\tSaída tributada com alíquota zero"),
        QStringLiteral("52 -\tSaída isenta"),    QStringLiteral("53 -\tSaída não-tributada"),
        QStringLiteral("54 -\tSaída imune"),     QStringLiteral("55 -\tSaída com suspensão"),
        QStringLiteral("99 -\tOutras saídas")};
    return l;
}

const QStringList& PisCofEntrada() {
    static const QStringList l = {
        QStringLiteral(
            "50 Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado "
            "Interno."),
        QStringLiteral(
            "51 Operação com Direito a Crédito – Vinculada Exclusivamente a Receita Não Tributada no "
            "Mercado Interno."),
        QStringLiteral(
            "52 Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação."),
        QStringLiteral(
            "53 Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no "
            "Mercado Interno."),
        QStringLiteral(
            "54 Operação com Direito a Crédito - Vinculada a Receitas Tributadas no Mercado Interno e de "
            "Exportação."),
        QStringLiteral(
            "55 Operação com Direito a Crédito - Vinculada a Receitas Não-Tributadas no Mercado Interno e "
            "de Exportação."),
        QStringLiteral(
            "56 Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no "
            "Mercado Interno, e de Exportação."),
        QStringLiteral(
            "60 Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Tributada no "
            "Mercado Interno."),
        QStringLiteral("61 Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita "
                       "Não-Tributada no Mercado Interno."),
        QStringLiteral("62 Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita de "
                       "Exportação."),
        QStringLiteral("63 Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e "
                       "Não-Tributadas no Mercado Interno."),
        QStringLiteral(
            "64 Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas no Mercado "
            "Interno e de Exportação."),
        QStringLiteral(
            "65 Crédito Presumido - Operação de Aquisição Vinculada a Receitas Não-Tributadas no Mercado "
            "Interno e de Exportação."),
        QStringLiteral("66 Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e "
                       "Não-Tributadas no Mercado Interno, e de Exportação."),
        QStringLiteral("67 Crédito Presumido - Outras Operações."),
        QStringLiteral("70 Operação de Aquisição sem Direito a Crédito."),
        QStringLiteral("71 Operação de Aquisição com Isenção."),
        QStringLiteral("72 Operação de Aquisição com Suspensão."),
        QStringLiteral("73 Operação de Aquisição a Alíquota Zero."),
        QStringLiteral("74 Operação de Aquisição sem Incidência da Contribuição."),
        QStringLiteral("75 Operação de Aquisição por Substituição Tributária."),
        QStringLiteral("98 Outras Operações de Entrada."),
        QStringLiteral("99 Outras Operações.")};
    return l;
}

const QStringList& PisCofSaida() {
    static const QStringList l = {
        QStringLiteral("01 Operação Tributável com Alíquota Básica."),
        QStringLiteral("02 Operação Tributável com Alíquota Diferenciada."),
        QStringLiteral("03 Operação Tributável com Alíquota por Unidade de Medida de "
                       "Produto."),
        QStringLiteral("04 Operação Tributável Monofásica - Revenda a Alíquota Zero."),
        QStringLiteral("05 Operação Tributável por Substituição Tributária."),
        QStringLiteral("06 Operação Tributável a Alíquota Zero."),
        QStringLiteral("07 Operação Isenta da Contribuição."),
        QStringLiteral("08 Operação sem Incidência da Contribuição."),
        QStringLiteral("09 Operação com Suspensão da Contribuição."),
        QStringLiteral("49 Outras Operações de Saída."),
        QStringLiteral("99 Outras Operações.")};
    return l;
}

// The 1-based position of the entry beginning with `codigo`; 0 when none does.
int Posicao(const QStringList& lista, const QString& codigo) {
    if (codigo.size() == 2)
        for (int i = 0; i < lista.size(); ++i)
            if (lista.at(i).startsWith(codigo)) return i + 1;
    return 0;
}

// A stored figure as the gateway gives it: "12,5", or "1E-5" for one beyond Moeda's text.
Moeda MoedaDoTexto(const QString& texto) {
    Moeda m;
    return Moeda::DeTexto(texto.trimmed(), m) ? m : Moeda::DeDouble(NumeroDoTexto(texto));
}

} // namespace

TfrmNotaS_Itens_it::Coluna TfrmNotaS_Itens_it::Num(const char* coluna, const QLineEdit* campo) const {
    return {QLatin1String(coluna), NumeroSQL(Le(campo).ParaDouble())};
}

TfrmNotaS_Itens_it::Coluna TfrmNotaS_Itens_it::Din(const char* coluna, const QLineEdit* campo) const {
    return {QLatin1String(coluna), FormataValorPonto(Arredonda(Le(campo)))};
}

bool TfrmNotaS_Itens_it::PodeAlterar() {
    if (data_.isValid() && TdmoB::DataBloqueioFiscal().date().addDays(1) > data_) {
        MostraMensagem(MsgPeriodoFiscalFechado(data_));
        return false;
    }
    return !so_consulta;
}

bool TfrmNotaS_Itens_it::PedeNovo(QLineEdit* campo, QChar tipo, const std::function<bool(Moeda)>& aceito,
                                  Moeda& valor, int casas) {
    if (!PodeAlterar()) return false;
    valor = Le(campo);
    const bool lido =
        casas == Dinheiro
            ? PedeCentavos(valor, QStringLiteral("Informe o Valor:"), Invalido, tipo, valor.ParaDouble())
            : PedeValor(valor, QStringLiteral("Informe o Valor:"), Invalido, tipo, valor.ParaDouble(), casas);
    if (!lido) return false;
    valor = Arredonda4(valor.ParaDouble());
    if (!aceito(valor)) {
        MostraMensagem(Invalido);
        return false;
    }
    return true;
}

std::vector<QLineEdit*> TfrmNotaS_Itens_it::CamposEditaveis() const {
    return {edtCST,         edtICMS_RBC,   edtICMS_BC,      edtICMS_Aliq,     edtICMS_Valor, edtMVA,
            edtICMS_RBC_ST, edtICMS_BC_ST, edtICMS_Aliq_ST, edtICMS_Valor_ST, edtIPI_CST,    edtIPI_Enq,
            edtIPI_BC,      edtIPI_Aliq,   edtIPI_Valor,    edtPIS_CST,       edtPIS_BC,     edtPIS_Aliq,
            edtPIS_Valor,   edtCOF_CST,    edtCOF_BC,       edtCOF_Aliq,      edtCOF_Valor};
}

std::vector<QString> TfrmNotaS_Itens_it::Tela() const {
    std::vector<QString> t;
    for (const QLineEdit* e : CamposEditaveis())
        t.push_back(e->text());
    return t;
}

void TfrmNotaS_Itens_it::RestauraTela(const std::vector<QString>& textos) {
    const auto campos = CamposEditaveis();
    for (size_t i = 0; i < campos.size() && i < textos.size(); ++i)
        campos[i]->setText(textos[i]);
    AjustaVisibilidade();
}

bool TfrmNotaS_Itens_it::ColunaDeCodigo(const QString& coluna) {
    return coluna.contains(QLatin1String("CST")) || coluna == QLatin1String("CENQ_IPI");
}

QString TfrmNotaS_Itens_it::ComoLido(const QString& coluna, const QString& literal) {
    // Codes as text; values at the four decimals they are kept with (a NULL reads as 0).
    if (ColunaDeCodigo(coluna))
        return QStringLiteral("coalesce(") + coluna + QStringLiteral(",\"\")=") + literal;
    return QStringLiteral("round(coalesce(") + coluna + QStringLiteral(",0),4)=round(") + literal +
           QStringLiteral(",4)");
}

void TfrmNotaS_Itens_it::Grava(const std::vector<Coluna>& colunas, const std::vector<QString>& telaAntes) {
    QStringList novos, comoLidas;
    for (const auto& c : colunas) {
        novos << c.first + u'=' + c.second;
        comoLidas << comoLido_.value(c.first, QStringLiteral("1=0"));
    }
    // The note as the opener holds it, the item as this dialog showed it, and the totals after it: together
    // or not at all. Another workstation's write of them met here starts it all again on what that one
    // committed, where the claims tell what changed.
    for (int vez = 1;; ++vez) {
        try {
            TransacaoBanco t;
            t.RepeteEmConflito(vez < 6);
            if (ReivindicaNota) ReivindicaNota(t);
            t.Reivindica(
                QStringLiteral("UPDATE ITEMNS SET ") + novos.join(u',') + QStringLiteral(" WHERE ITN_ID=") +
                    QString::number(itn) + QStringLiteral(" and NOT_ID=") + QString::number(not_id_) +
                    QStringLiteral(" and ") + comoLidas.join(QStringLiteral(" and ")),
                QStringLiteral("O ítem foi alterado ou removido em outra estação. Nada foi gravado."));
            try {
                if (RecalculaTotais) RecalculaTotais();
            } catch (const ConflitoTransacao&) {
                throw;
            } catch (...) {
                t.Condena();
                RestauraTela(telaAntes);
                MostraMensagem(QStringLiteral(
                    "Os totais da nota não puderam ser recalculados; o item ficou como estava."));
                return;
            }
            t.Confirma();
            break;
        } catch (const ConflitoTransacao&) {
            continue;
        } catch (const AbortaSilencioso&) {
            RestauraTela(telaAntes);
            return;
        }
    }
    for (const auto& c : colunas)
        comoLido_.insert(c.first, ComoLido(c.first, c.second));
    alterou_ = true;
}

Moeda TfrmNotaS_Itens_it::BaseIcmsDoTotal(Moeda reducao) const {
    const Moeda total = Le(edtTotal) + (consumidorFinal ? Le(edtIPI_Valor) : Moeda(0));
    return Arredonda4((total * (Cem - reducao) / Cem).ParaDouble());
}

Moeda TfrmNotaS_Itens_it::AliquotaItem() const {
    return AliqIcmsItemNota(UF, edtCST->text().trimmed(), CT, mat_id_, incid_imp, TEM_DIFERIMENTO,
                            NOT_TIPO_LOCAL, isento, data_);
}

Moeda TfrmNotaS_Itens_it::StDoItem(Moeda baseSt, Moeda aliqSt, Moeda icms) const {
    const int modelo = ModeloNota(Bdfb->SelectUmValor(
        QStringLiteral("select not_modelo from notas where not_id=") + QString::number(not_id_)));
    const Moeda fundo = FundoProprioItem(UFEmpresa, UF, modelo, data_, TdmoB::FundoPobreza_item(mat_id_),
                                         edtCST->text(), Le(edtICMS_BC), icms);
    return StRetido(baseSt, aliqSt, icms + fundo);
}

// Value from base and rate, and the substitution left after the own ICMS and fund.
void TfrmNotaS_Itens_it::RecalculaValores() {
    const Moeda valor = Mostrado(edtICMS_Valor) ? Pct(Le(edtICMS_BC), Le(edtICMS_Aliq)) : Moeda(0);
    Poe4(edtICMS_Valor, valor);
    Poe4(edtICMS_Valor_ST, StDoItem(Le(edtICMS_BC_ST), Le(edtICMS_Aliq_ST), valor));
}

void TfrmNotaS_Itens_it::RecalculaAliqDaBase() {
    Moeda aliq;
    if (Mostrado(edtICMS_Aliq) && Le(edtICMS_BC) > Moeda(0)) aliq = AliquotaItem();
    Poe2(edtICMS_Aliq, aliq);
    RecalculaValores();
}

void TfrmNotaS_Itens_it::RecalculaBaseDaReducao() {
    const Moeda reducao = Le(edtICMS_RBC);
    Poe4(edtICMS_BC, Mostrado(edtICMS_BC) && reducao > Moeda(0) ? BaseIcmsDoTotal(reducao) : Moeda(0));
    RecalculaAliqDaBase();
}

void TfrmNotaS_Itens_it::cmdICMS_RBCClick() {
    const QChar d = DigitoCst();
    Moeda v;
    if (!PedeNovo(
            edtICMS_RBC, u'F',
            [d](Moeda m) {
                return m >= Moeda(0) && m <= Cem && !(m == Moeda(0) && (d == u'2' || d == u'7'));
            },
            v))
        return;
    const auto antes = Tela();
    Poe4(edtICMS_RBC, v);
    RecalculaBaseDaReducao();
    Grava({Num("MAT_RBC_ICMS", edtICMS_RBC), Din("ITN_BC_ICMS", edtICMS_BC), Num("ITN_ICMS", edtICMS_Aliq),
           Din("ITN_VICMS", edtICMS_Valor), Din("ITN_VICMS_ST", edtICMS_Valor_ST)},
          antes);
}

void TfrmNotaS_Itens_it::cmdICMS_BCClick() {
    const QChar d = DigitoCst();
    const bool semZero = d == u'0' || d == u'1' || d == u'2' || d == u'7';
    Moeda v;
    if (!PedeNovo(
            edtICMS_BC, u'F', [semZero](Moeda m) { return m > Moeda(0) || (m == Moeda(0) && !semZero); }, v,
            Dinheiro))
        return;
    const auto antes = Tela();
    Poe4(edtICMS_BC, v);
    RecalculaAliqDaBase();
    Grava({Din("ITN_BC_ICMS", edtICMS_BC), Num("ITN_ICMS", edtICMS_Aliq), Din("ITN_VICMS", edtICMS_Valor),
           Din("ITN_VICMS_ST", edtICMS_Valor_ST)},
          antes);
}

void TfrmNotaS_Itens_it::cmdICMS_AliqClick() {
    const QChar d = DigitoCst();
    const bool semZero = d == u'0' || d == u'1' || d == u'2' || d == u'7';
    Moeda v;
    if (!PedeNovo(
            edtICMS_Aliq, u'F',
            [semZero](Moeda m) { return m >= Moeda(0) && m <= Moeda(50) && !(m == Moeda(0) && semZero); }, v,
            2))
        return;
    const auto antes = Tela();
    Poe2(edtICMS_Aliq, v);
    RecalculaValores();
    Grava({Num("ITN_ICMS", edtICMS_Aliq), Din("ITN_VICMS", edtICMS_Valor),
           Din("ITN_VICMS_ST", edtICMS_Valor_ST)},
          antes);
}

void TfrmNotaS_Itens_it::cmdICMS_BC_STClick() {
    const QChar d = DigitoCst();
    const bool semZero = d == u'1' || d == u'3' || d == u'7';
    Moeda v;
    if (!PedeNovo(
            edtICMS_BC_ST, u'F', [semZero](Moeda m) { return m > Moeda(0) || (m == Moeda(0) && !semZero); },
            v, Dinheiro))
        return;
    const auto antes = Tela();
    Poe4(edtICMS_BC_ST, v);
    Moeda aliqSt;
    if (Mostrado(edtICMS_Aliq_ST) && v > Moeda(0))
        aliqSt = AliqIcmsInternaST(CfopItem(), edtCST->text().trimmed(), UF, data_, mat_id_);
    Poe2(edtICMS_Aliq_ST, aliqSt);
    Poe4(edtICMS_Valor_ST, StDoItem(v, aliqSt, Le(edtICMS_Valor)));
    Grava({Din("ITN_BC_ST", edtICMS_BC_ST), Num("ITN_ICMS_ST", edtICMS_Aliq_ST),
           Din("ITN_VICMS_ST", edtICMS_Valor_ST)},
          antes);
}

void TfrmNotaS_Itens_it::cmdICMS_Aliq_STClick() {
    Moeda v;
    // States' internal rates have halves (20,5 BA and PE, 19,5 PR and RO, 22,5 PI); the note states two
    // decimals.
    if (!PedeNovo(
            edtICMS_Aliq_ST, u'F', [](Moeda m) { return m >= Moeda(0) && m <= Moeda(50); }, v, 2))
        return;
    const auto antes = Tela();
    Poe2(edtICMS_Aliq_ST, v);
    Poe4(edtICMS_Valor_ST, StDoItem(Le(edtICMS_BC_ST), v, Le(edtICMS_Valor)));
    Grava({{QStringLiteral("ITN_ICMS_ST"), FormataValorPonto(Arredonda(v))},
           Din("ITN_VICMS_ST", edtICMS_Valor_ST)},
          antes);
}

void TfrmNotaS_Itens_it::cmdICMS_Valor_STClick() {
    Moeda v;
    if (!PedeNovo(
            edtICMS_Valor_ST, u'F', [](Moeda m) { return m >= Moeda(0); }, v, Dinheiro))
        return;
    const auto antes = Tela();
    Poe4(edtICMS_Valor_ST, v);
    Grava({Din("ITN_VICMS_ST", edtICMS_Valor_ST)}, antes);
}

void TfrmNotaS_Itens_it::cmdIPI_BCClick() {
    Moeda v;
    if (!PedeNovo(
            edtIPI_BC, u'F', [](Moeda m) { return m > Moeda(0); }, v, Dinheiro))
        return;
    const auto antes = Tela();
    Poe4(edtIPI_BC, v);
    Poe4(edtIPI_Valor, Pct(v, Le(edtIPI_Aliq)));
    Grava({Din("ITN_BC_IPI", edtIPI_BC), Din("ITN_VIPI", edtIPI_Valor)}, antes);
}

void TfrmNotaS_Itens_it::cmdIPI_AliqClick() {
    Moeda v;
    if (!PedeNovo(
            edtIPI_Aliq, u'F', [](Moeda m) { return m > Moeda(0) && m <= Moeda(50); }, v, 2))
        return;
    const auto antes = Tela();
    Poe2(edtIPI_Aliq, v);
    Poe4(edtIPI_Valor, Pct(Le(edtIPI_BC), v));
    Grava({Num("MAT_IPI", edtIPI_Aliq), Din("ITN_VIPI", edtIPI_Valor)}, antes);
}

void TfrmNotaS_Itens_it::cmdPIS_BCClick() {
    Moeda v;
    if (!PedeNovo(
            edtPIS_BC, u'F', [](Moeda m) { return m > Moeda(0); }, v, Dinheiro))
        return;
    const auto antes = Tela();
    Poe4(edtPIS_BC, v);
    Poe4(edtPIS_Valor, Pct(v, Le(edtPIS_Aliq)));
    Grava({Din("PIS_BC", edtPIS_BC), Din("PIS_VALOR", edtPIS_Valor)}, antes);
}

void TfrmNotaS_Itens_it::cmdCOF_BCClick() {
    Moeda v;
    if (!PedeNovo(
            edtCOF_BC, u'F', [](Moeda m) { return m > Moeda(0); }, v, Dinheiro))
        return;
    const auto antes = Tela();
    Poe4(edtCOF_BC, v);
    Poe4(edtCOF_Valor, Pct(v, Le(edtCOF_Aliq)));
    Grava({Din("COF_BC", edtCOF_BC), Din("COF_VALOR", edtCOF_Valor)}, antes);
}

void TfrmNotaS_Itens_it::cmdCof_AliqClick() {
    Moeda v;
    if (!PedeNovo(
            edtCOF_Aliq, u'F', [](Moeda m) { return m > Moeda(0) && m <= Moeda(50); }, v, 2))
        return;
    const auto antes = Tela();
    Poe2(edtCOF_Aliq, v);
    Poe4(edtCOF_Valor, Pct(Le(edtCOF_BC), v));
    Grava({Num("COF_ALIQ", edtCOF_Aliq), Din("COF_VALOR", edtCOF_Valor)}, antes);
}

void TfrmNotaS_Itens_it::cmdCSTClick() {
    if (data_.isValid() && TdmoB::DataBloqueioFiscal().date().addDays(1) > data_) {
        MostraMensagem(MsgPeriodoFiscalFechado(data_));
        return;
    }
    const bool autorizadaAgora = so_consulta;
    if (so_consulta) {
        if (NotaEnviadaAAutoridade(not_id_)) return;
        autorizacaoConsulta =
            PedeAutorizacao(OperacaoGuardada::AlterarCstDeNotaConsultada, MotivoNota(not_id_));
        if (!autorizacaoConsulta) return;
        so_consulta = false;
    }
    QString cst;
    const QString atual = edtCST->text().trimmed();
    const int cfop = CfopItem();
    AbreFormModal([&cst, atual, cfop]() -> std::unique_ptr<QDialog> {
        auto f = std::make_unique<CstDevolvido>(cst);
        f->CST = atual;
        f->BC = Moeda(-1);
        f->MVA = Moeda(-1);
        f->CFOP = cfop;
        f->Simples = SimplesNacional;
        return f;
    });
    cst = cst.trimmed();
    if (cst.isEmpty()) {
        // No CST chosen: the authorization just given was for nothing, and the item is only consulted again.
        if (autorizadaAgora) {
            autorizacaoConsulta.reset();
            so_consulta = true;
        }
        return;
    }
    if (cst.size() >= 3 && HojeEmpresa() < QDate(2013, 1, 1)) {
        const QChar o = cst.at(0);
        if (o == u'3' || o == u'4' || o == u'5')
            cst[0] = u'0';
        else if (o == u'6')
            cst[0] = u'1';
        else if (o == u'7')
            cst[0] = u'2';
    }
    // An entry (not a sale return) records the substitution as already paid.
    if (cst.size() >= 3 && cfop < 5000 && NOT_TIPO_LOCAL != QLatin1String("DV")) {
        const QString t = cst.mid(1, 2);
        if (t == QLatin1String("10") || t == QLatin1String("30") || t == QLatin1String("70")) cst[1] = u'6';
    }
    const auto antes = Tela();
    edtCST->setText(cst);
    AjustaVisibilidade();
    const QChar d = DigitoCst();
    const bool semCalculo = d == u'6' || d == u'9' || Tributacao() == QLatin1String("51");
    auto calcula = [&](QLineEdit* campo) { return Mostrado(campo) && !semCalculo; };
    const QString produto = TextoSQL(mat_id_);
    Moeda reducao;
    if (calcula(edtICMS_RBC)) {
        TNQuery m(QStringLiteral("select MAT_RBC_ICMS,MAT_NCM from Materiais where MAT_ID=") + produto);
        reducao = ReducaoBaseIcmsItem(UFEmpresa, UF, cst, CfopItem(), SoNumeros(m.Fields(1).AsString()),
                                      data_.isValid() ? data_ : DataHoraServidor.date(),
                                      MoedaDoTexto(m.Fields(0).AsString()));
    }
    Poe4(edtICMS_RBC, reducao);
    Poe4(edtICMS_BC, calcula(edtICMS_BC) ? BaseIcmsDoTotal(reducao) : Moeda(0));
    Poe2(edtICMS_Aliq, calcula(edtICMS_Aliq) ? AliquotaItem() : Moeda(0));
    const Moeda valor = calcula(edtICMS_Valor) ? Pct(Le(edtICMS_BC), Le(edtICMS_Aliq)) : Moeda(0);
    Poe4(edtICMS_Valor, valor);
    Moeda mva;
    if (calcula(edtMVA)) {
        const QString coluna = UF != UFEmpresa ? QStringLiteral("FORA") : QStringLiteral("INT");
        mva = Arredonda4((Cem * MoedaDoTexto(Bdfb->SelectUmValor(
                                    QStringLiteral("select MAT_MVA_") + coluna +
                                    QStringLiteral(" from materiais where mat_id=") + produto)))
                             .ParaDouble());
    }
    Poe4(edtMVA, mva);
    Poe4(edtICMS_RBC_ST, Moeda(0));
    const Moeda baseSt =
        calcula(edtICMS_BC_ST)
            ? Arredonda4(((Le(edtTotal) + Le(edtIPI_Valor)) * (Cem + mva) / Cem).ParaDouble())
            : Moeda(0);
    Poe4(edtICMS_BC_ST, baseSt);
    const Moeda aliqSt =
        calcula(edtICMS_Aliq_ST) ? AliqIcmsInternaST(cfop, cst, UF, data_, mat_id_) : Moeda(0);
    Poe2(edtICMS_Aliq_ST, aliqSt);
    Poe4(edtICMS_Valor_ST, calcula(edtICMS_Valor_ST) ? StDoItem(baseSt, aliqSt, valor) : Moeda(0));
    Grava({{QStringLiteral("CST_ID"), TextoSQL(cst)},
           Num("MAT_RBC_ICMS", edtICMS_RBC),
           Din("ITN_BC_ICMS", edtICMS_BC),
           Num("ITN_ICMS", edtICMS_Aliq),
           Din("ITN_VICMS", edtICMS_Valor),
           Num("ITN_MVA", edtMVA),
           Num("MAT_RBC_ST", edtICMS_RBC_ST),
           Din("ITN_BC_ST", edtICMS_BC_ST),
           Num("ITN_ICMS_ST", edtICMS_Aliq_ST),
           Din("ITN_VICMS_ST", edtICMS_Valor_ST)},
          antes);
}

void TfrmNotaS_Itens_it::cmdIPI_CSTClick() {
    if (!PodeAlterar()) return;
    const bool entrada = CfopItem() < 5000;
    const QStringList& lista = entrada ? IpiEntrada() : IpiSaida();
    // The current code's position in either list: an entry code preselects the exit code beside it.
    const QString atual = edtIPI_CST->text().trimmed();
    int pre = Posicao(IpiEntrada(), atual);
    if (pre == 0) pre = Posicao(IpiSaida(), atual);
    // An empty or unknown code starts on the first entry.
    if (pre == 0) pre = 1;
    const int escolha =
        EscolheOpcao(QStringLiteral("Defina a Situação Tributária do IPI:"), lista, false, pre);
    if (escolha < 1) return;
    const auto antes = Tela();
    edtIPI_CST->setText(lista.at(escolha - 1).left(2));
    AjustaVisibilidade();
    const bool mostra = Mostrado(edtIPI_BC);
    const Moeda base = mostra ? Le(edtTotal) : Moeda(0);
    const Moeda aliq =
        mostra ? MoedaDoTexto(Bdfb->SelectUmValor(
                     QStringLiteral("select MAT_IPI from materiais where mat_id=") + TextoSQL(mat_id_)))
               : Moeda(0);
    Poe4(edtIPI_BC, base);
    Poe2(edtIPI_Aliq, aliq);
    Poe4(edtIPI_Valor, Pct(base, aliq));
    // a code of the old CST's group doesn't go with the new one: left to be filled
    if (!FalhaEnquadramentoIpi(edtIPI_CST->text(), edtIPI_Enq->text()).isEmpty()) edtIPI_Enq->clear();
    Grava({{QStringLiteral("CST_IPI"), TextoSQL(edtIPI_CST->text())},
           {QStringLiteral("CENQ_IPI"), TextoSQL(edtIPI_Enq->text())},
           Din("ITN_BC_IPI", edtIPI_BC),
           {QStringLiteral("MAT_IPI"), NumeroSQL(aliq.ParaDouble())},
           Din("ITN_VIPI", edtIPI_Valor)},
          antes);
}

void TfrmNotaS_Itens_it::cmdIPI_EnqClick() {
    if (!PodeAlterar()) return;
    QString codigo = edtIPI_Enq->text().trimmed();
    if (!PedeTexto(QStringLiteral("Informe o código de enquadramento legal do IPI:"), codigo)) return;
    codigo = codigo.trimmed();
    // without a CST of its own the item states the one its CFOP, IPI and NCM give
    const QString cst =
        CstIpiDoItem(edtIPI_CST->text(), CfopItem(), Le(edtIPI_Valor), Le(edtIPI_Aliq), edtNCM->text());
    if (const QString falha = FalhaEnquadramentoIpi(cst, codigo); !falha.isEmpty()) {
        MostraMensagem(falha);
        return;
    }
    const auto antes = Tela();
    edtIPI_Enq->setText(codigo);
    Grava({{QStringLiteral("CENQ_IPI"), TextoSQL(codigo)}}, antes);
}

void TfrmNotaS_Itens_it::cmdCOF_CSTClick() {
    if (!PodeAlterar()) return;
    const QStringList& lista = CfopItem() < 5000 ? PisCofEntrada() : PisCofSaida();
    const int escolha = EscolheOpcao(QStringLiteral("Defina a Situação Tributária do PIS/COFINS:"), lista,
                                     false, std::max(1, Posicao(lista, edtCOF_CST->text().trimmed())));
    if (escolha < 1) return;
    const QString codigo = lista.at(escolha - 1).left(2);
    const auto antes = Tela();
    edtCOF_CST->setText(codigo);
    edtPIS_CST->setText(codigo);
    AjustaVisibilidade();
    auto preenche = [&](QLineEdit* base, QLineEdit* aliq, QLineEdit* valor, Moeda a01, Moeda a02) {
        const Moeda b = Mostrado(base) ? Le(edtTotal) : Moeda(0);
        Moeda a;
        if (Mostrado(aliq))
            a = codigo == QLatin1String("01") ? a01 : codigo == QLatin1String("02") ? a02 : Moeda(0);
        Poe4(base, b);
        Poe2(aliq, a);
        Poe4(valor, Mostrado(valor) ? Pct(b, a) : Moeda(0));
    };
    // CST "01" takes the company's basic rates (the cumulative ones for Lucro Presumido), "02" those of
    // the free-trade zone of Manaus; both of the note's date.
    const TdmoB::AliquotasPisCofins basicas = TdmoB::AliquotasBasicasPisCofins(data_);
    preenche(edtCOF_BC, edtCOF_Aliq, edtCOF_Valor, basicas.cofins, AliquotaCofinsZonaFranca(data_));
    preenche(edtPIS_BC, edtPIS_Aliq, edtPIS_Valor, basicas.pis, AliquotaPisZonaFranca(data_));
    Grava({{QStringLiteral("PIS_CST"), TextoSQL(codigo)},
           Din("PIS_BC", edtPIS_BC),
           Num("PIS_ALIQ", edtPIS_Aliq),
           Din("PIS_VALOR", edtPIS_Valor),
           {QStringLiteral("COF_CST"), TextoSQL(codigo)},
           Din("COF_BC", edtCOF_BC),
           Num("COF_ALIQ", edtCOF_Aliq),
           Din("COF_VALOR", edtCOF_Valor)},
          antes);
}

// The registry's side menu: the small registries around a product, the state checks' handlers and the
// partner company's sheet and code lookup.
#include "registries/produto_planilhas.h"

#include "core/bdfb.h"
#include "core/cadpadrao.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/planilha.h"
#include "core/relatorioweb.h"
#include "core/textobusca.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "registries/frmdescsec.h"
#include "registries/frmestoque.h"
#include "registries/frmfamilia.h"
#include "registries/produto_estados.h"
#include "taxrules/tributacao_estados.h"

#include <QLineEdit>

#include <algorithm>

QString GeraPlanilhaParceiro(bool mostrar) {
    TPlanilha p(Bdfb->SelectUmValor(QStringLiteral("select k_planilha_libre from kernel")));
    if (!p.Excel_ou_Calc_Instalado()) return {};
    const DadosParceiro parceiro = LeDadosParceiro();
    p.Cabecario({QStringLiteral("CODIGO"),       QStringLiteral("DESCRICAO"),
                 QStringLiteral("MODELO"),       QStringLiteral("PART NUMBER"),
                 QStringLiteral("TIPO"),         QStringLiteral("UM"),
                 QStringLiteral("ARMAZEM"),      QStringLiteral("GRUPO"),
                 QStringLiteral("SUBGRUPO"),     QStringLiteral("PPB"),
                 QStringLiteral("CONTA"),        QStringLiteral("IMPORTADO"),
                 QStringLiteral("NCM"),          QStringLiteral("ALIQ IPI"),
                 QStringLiteral("ORIGEM"),       QStringLiteral("GRUP TRIB"),
                 QStringLiteral("SERIALIZAVEL"), QStringLiteral("RASTREAVEL"),
                 QStringLiteral("SEPARA OP"),    QStringLiteral("ENDERECA"),
                 QStringLiteral("EQUIVALENCIA"), QStringLiteral("COMP. IMP. ETQ"),
                 QStringLiteral("CEST")});
    p.Tipos(QStringList(23, QStringLiteral("S")));
    TNQuery q(
        QStringLiteral(
            "select "
            "a.fm_id,mat_id,mat_descricao,mat_unid,mat_ppb,mat_origem,mat_ncm,mat_ipi,fm_sigla,mat_cest "
            "from materiais a,fmaterial b where a.fm_id=b.fm_id and fm_nome like ") +
        TextoSQL(parceiro.PrefixoFamilia + u'%'));
    const QString s = QStringLiteral("S"), n = QStringLiteral("N");
    for (; !q.Eof(); q.Next()) {
        const auto t = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsString(); };
        const int familia = q.FieldByName(QStringLiteral("FM_ID")).AsInteger();
        const bool acabado = std::find(parceiro.FamiliasAcabados.begin(), parceiro.FamiliasAcabados.end(),
                                       familia) != parceiro.FamiliasAcabados.end();
        const QString origem = t("MAT_ORIGEM").trimmed();
        // the last column, the product's own CEST: never one guessed from its NCM
        p.AddRegistro({t("MAT_ID"),
                       t("MAT_DESCRICAO"),
                       QString(),
                       t("MAT_ID"),
                       acabado ? QStringLiteral("PA") : QStringLiteral("MP"),
                       t("MAT_UNID").toUpper(),
                       parceiro.Armazem,
                       t("FM_SIGLA"),
                       QString(),
                       t("MAT_PPB") == s ? s : n,
                       QString(),
                       origem == u'1' || origem == u'6' ? s : n,
                       SoNumeros(t("MAT_NCM")),
                       FormataMoedaCurta(q.FieldByName(QStringLiteral("MAT_IPI")).AsMoeda()),
                       origem,
                       QString(),
                       acabado ? s : n,
                       acabado ? s : n,
                       s,
                       n,
                       n,
                       n,
                       t("MAT_CEST").trimmed()});
    }
    return p.Gerar(QString(), mostrar);
}

void ProcuraCodigosParceiro(const QStringList& linhas, QStringList& codigos, QStringList& descricoes) {
    codigos.clear();
    descricoes.clear();
    for (const QString& bruta : linhas) {
        const QString linha = bruta.trimmed();
        if (linha.isEmpty()) continue;
        QStringList codigo, descricao;
        Bdfb->Consulta_Em_StringList(
            QStringLiteral("select first 1  a.mat_id,a.dii_descricao from di_item a where ") +
                ComecaComTextoSQL(QStringLiteral("a.dii_descricao"), linha + QStringLiteral(" -")),
            &codigo, &descricao);
        codigos << codigo.value(0);
        descricoes << descricao.value(0);
    }
}

void TfrmEstoque::FamliasdeProdutos1Click() {
    AbreFormModal([] { return std::make_unique<TfrmFMat>(); }, windowTitle());
}

void TfrmEstoque::Componentes1Click() {
    const QString codigo = edtCodigo->text().trimmed();
    if (codigo.isEmpty()) return;
    if (Bdfb->SelectUmValor(QStringLiteral("select mat_pm from materiais where mat_id=") +
                            TextoSQL(codigo)) != u'S')
        return;
    const QString descricao = edtDe->text();
    AbreFormModal(QStringLiteral("TfrmPMontado"), QString(), [&](QDialog& f) {
        if (auto* e = f.findChild<QLineEdit*>(QStringLiteral("edtCodigo"))) e->setText(codigo);
        if (auto* e = f.findChild<QLineEdit*>(QStringLiteral("edtDe"))) e->setText(descricao);
    });
}

void TfrmEstoque::GruposdeMateriais1Click() {
    CadastroGrupos();
}

void TfrmEstoque::DescriesSecundrias1Click() {
    if (edtCodigo->text().trimmed().isEmpty()) return;
    DescricoesSecundarias(edtCodigo->text().trimmed(), edtDe->text());
}

void TfrmEstoque::PlanilhaParceiro1Click() {
    GeraPlanilhaParceiro(true);
}

void TfrmEstoque::PlanilhaParceiroCadastro1Click() {
    QStringList linhas;
    if (!PedeStringList(QStringLiteral("Informe o texto:"), linhas)) return;
    if (linhas.join(QString()).trimmed().isEmpty()) return;
    QStringList codigos, descricoes;
    ProcuraCodigosParceiro(linhas, codigos, descricoes);
    MostraMensagem(codigos.join(u'\r'));
    MostraMensagem(descricoes.join(u'\r'));
}

void TfrmEstoque::VerificatributaoSergipe1Click() {
    const auto corrige = AutorizaCorrecoesSilencioso();
    TdmoB::TelaRelatorioWeb(VerificaTributacaoSergipe(corrige.has_value()));
}

void TfrmEstoque::VerificamovimentaaoSergipe1Click() {
    const auto corrige = AutorizaCorrecoesSilencioso();
    TdmoB::TelaRelatorioWeb(VerificaMovimentacaoSergipe(corrige.has_value()));
}

void TfrmEstoque::VerificatributaoBahia1Click() {
    const auto corrige = AutorizaCorrecoesSilencioso();
    TdmoB::TelaRelatorioWeb(VerificaTributacaoBahia(corrige.has_value()));
}

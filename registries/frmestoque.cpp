// The product registry's states: consult, stepping, insert and change, and the pickers of the form.
#include "registries/frmestoque.h"

#include "core/bdfb.h"
#include "core/cadpadrao.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/fabricante.h"
#include "core/frmtopo.h"
#include "core/localiza.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "registries/frmncm.h"
#include "shell/instalacao.h"
#include "stock/dmob_estoque.h"
#include "stock/mdmob.h"
#include "stock/quantidades.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/piscofins_produto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>

#include <utility>

namespace {

constexpr int DireitoIncluiMaterial = 5; // USU_IA_MAT
const QColor Prata(0xC0, 0xC0, 0xC0);

QString Chave(const QString& codigo) {
    return QStringLiteral(" where mat_id=") + TextoSQL(codigo.trimmed());
}

// Why the save of a product, the row locked as shown, changed nothing: imported meanwhile, or made inactive
// with stock.
QString RecusaGravacao(const QString& codigo) {
    TNQuery q(QStringLiteral("select mat_atualizado from materiais") + Chave(codigo));
    if (q.Eof()) return MsgRegistroApagadoOutraEstacao;
    if (!q.Fields(0).IsNull())
        return QStringLiteral("Este cadastro é importado do Maker e não pode ser alterado no Zorb.");
    return QStringLiteral("Esse ítem tem saldo em algum dos estoques e não pode ser colocado como inativo.");
}

// A column as the screen names its field, for the words of a refusal.
QString NomeDoCampo(const QString& coluna) {
    static const QMap<QString, QString> nomes = {
        {QStringLiteral("MAT_DESCRICAO"), QStringLiteral("Descrição")},
        {QStringLiteral("MAT_DESC_N"), QStringLiteral("Descrição Genérica")},
        {QStringLiteral("MAT_DESC_CF"), QStringLiteral("Descrição NFC-e")},
        {QStringLiteral("MAT_PM"), QStringLiteral("Tipo de Produto")},
        {QStringLiteral("MAT_IPI"), QStringLiteral("IPI % de Saída")},
        {QStringLiteral("MAT_UNID"), QStringLiteral("Unidade")},
        {QStringLiteral("MAT_NCM"), QStringLiteral("Código NCM")},
        {QStringLiteral("GMAT_ID"), QStringLiteral("Grupo de Materiais")},
        {QStringLiteral("MAT_QT_CX"), QStringLiteral("Qtd. por Embalagem")},
        {QStringLiteral("MAT_OBS"), QStringLiteral("Observação")},
        {QStringLiteral("MAT_LOCALIZACAO"), QStringLiteral("Localização")},
        {QStringLiteral("MAT_EAN"), QStringLiteral("Código EAN")},
        {QStringLiteral("FM_ID"), QStringLiteral("Família")},
        {QStringLiteral("FAB_ID"), QStringLiteral("Fabricante")},
        {QStringLiteral("MAT_NS"), QStringLiteral("Numeração de Série")},
        {QStringLiteral("MAT_REPET_NS"), QStringLiteral("Repete NS")},
        {QStringLiteral("MAT_PPB"), QStringLiteral("Tem PPB")},
        {QStringLiteral("MAT_FUNDO_POBREZA"), QStringLiteral("Fundo de Combate à Pobreza")},
        {QStringLiteral("MAT_LIVRO_PROD"), QStringLiteral("Livro Produção")},
        {QStringLiteral("MAT_TIPOP"), QStringLiteral("Tipo de Entrada")},
        {QStringLiteral("MAT_MINIMO"), QStringLiteral("Estoq. Mínimo")},
        {QStringLiteral("MAT_PNUMBER"), QStringLiteral("Part Number")},
        {QStringLiteral("MAT_ATIVO"), QStringLiteral("Situação")},
        {QStringLiteral("MAT_ST_CF"), QStringLiteral("Sit. Trib. Cupom")},
        {QStringLiteral("MAT_PESO"), QStringLiteral("Peso Liq.(Kg)")},
        {QStringLiteral("MAT_ORIGEM"), QStringLiteral("Origem do Produto")},
        {QStringLiteral("MAT_CST_INT"), QStringLiteral("Código Situação Tributaria (Op. Interna)")},
        {QStringLiteral("MAT_CST_FORA"), QStringLiteral("Código Situação Tributaria (Op. Interestatual)")},
        {QStringLiteral("MAT_CST_EX"), QStringLiteral("Código Situação Tributaria (Op. Exterior)")},
        {QStringLiteral("MAT_RBC_ICMS"), QStringLiteral("Base ICMS (%) (Op. Interna)")},
        {QStringLiteral("MAT_BC_INT"), QStringLiteral("Base ICMS (%) (Op. Interna)")},
        {QStringLiteral("MAT_BC_FORA"), QStringLiteral("Base ICMS (%) (Op. Interestatual)")},
        {QStringLiteral("MAT_BC_EX"), QStringLiteral("Base ICMS (%) (Op. Exterior)")},
        {QStringLiteral("MAT_MVA_INT"), QStringLiteral("MVA (%) (Op. Interna)")},
        {QStringLiteral("MAT_MVA_FORA"), QStringLiteral("MVA (%) (Op. Interestatual)")},
        {QStringLiteral("MAT_IEST"), QStringLiteral("Inscrição Estadual Substituto Tributário")},
        {QStringLiteral("MAT_BENEFICIO"), QStringLiteral("Benefício IOS")},
        {QStringLiteral("MAT_MSG_NF"), QStringLiteral("Mensagem Nota Fiscal")},
        {QStringLiteral("MAT_EH_SOFTWARE"), QStringLiteral("É Software")},
        {QStringLiteral("MAT_FCI"), QStringLiteral("Número da FCI")},
        {QStringLiteral("MAT_CEST"), QStringLiteral("CEST")},
        {QStringLiteral("MAT_CST_PIS_COFINS"), QStringLiteral("PIS/COFINS na venda")},
        {QStringLiteral("MAT_NAT_REC"), QStringLiteral("Natureza da Receita")},
        {QStringLiteral("MAT_UNID_TRIB"), QStringLiteral("Unidade Tributária")},
        {QStringLiteral("MAT_UNID_TRIB_EQ"), QStringLiteral("Fator Unid. Trib.")},
    };
    return u'"' + nomes.value(coluna, coluna) + u'"';
}

// A stored value of `coluna` against the one read when the product was shown. A unit filled in with the
// default by another workstation's save is the one that was shown: nobody changed it.
bool Iguais(const QString& coluna, const QVariant& lido, const QVariant& agora) {
    if (coluna == u"MAT_UNID") return UnidadeDoProduto(lido) == UnidadeDoProduto(agora);
    if (lido.isNull() || agora.isNull()) return lido.isNull() == agora.isNull();
    return lido == agora;
}

} // namespace

QString UnidadeDoProduto(const QVariant& guardada) {
    const QString unidade = guardada.toString().trimmed().toUpper();
    return unidade.isEmpty() ? UnidadePadrao : unidade;
}

DadosParceiro LeDadosParceiro() {
    const std::unique_ptr<QSettings> arquivoInstalacao = AbreArquivoInstalacao();
    QSettings& ini = *arquivoInstalacao;
    DadosParceiro d;
    d.Nome = ini.value(QStringLiteral("Produtos/Parceiro")).toString().trimmed();
    d.PrefixoFamilia = ini.value(QStringLiteral("Produtos/PrefixoFamilia")).toString().trimmed();
    for (const QString& f : ini.value(QStringLiteral("Produtos/FamiliasAcabados")).toStringList()) {
        bool ok = false;
        const int n = f.trimmed().toInt(&ok);
        if (ok) d.FamiliasAcabados.push_back(n);
    }
    d.Armazem = ini.value(QStringLiteral("Produtos/Armazem")).toString().trimmed();
    return d;
}

QString ComputadorCadastroProdutos() {
    const std::unique_ptr<QSettings> arquivoInstalacao = AbreArquivoInstalacao();
    QSettings& ini = *arquivoInstalacao;
    return ini.value(QStringLiteral("Produtos/Computador")).toString().trimmed();
}

void TfrmEstoque::Pinta(QWidget* w, bool prata) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, prata ? Prata : QColor(Qt::white));
    p.setColor(QPalette::Button, prata ? Prata : QColor(Qt::white));
    w->setPalette(p);
}

void TfrmEstoque::SomenteLeitura(QLineEdit* e, bool somente) {
    e->setReadOnly(somente);
    Pinta(e, somente);
}

void TfrmEstoque::Desabilita(bool Value) {
    panForm1->setVisible(!Value);
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget())) SomenteLeitura(e, Value);
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b != cmdOk1 && b != cmdC1) b->setVisible(Value);
    for (auto& [painel, combo] : paineis_) {
        Pinta(combo, Value);
        painel->setEnabled(!Value);
    }
    cmdOk1->setVisible(!Value);
    cmdC1->setVisible(!Value);
}

void TfrmEstoque::LimpaCampos() {
    acao = u' ';
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget())) e->clear();
    Desabilita(true);
}

void TfrmEstoque::MostraPickers(bool mostra) {
    for (QPushButton* b : {cmdU, cmdNCM, cmdFab, cmdFam, cmdGM})
        b->setVisible(mostra);
}

void TfrmEstoque::MostraPickersST(bool mostra) {
    for (QPushButton* b : {cmdST_int, cmdST_fora, cmdST_ex})
        b->setVisible(mostra);
}

void TfrmEstoque::PosicionaRNS(bool visivel) {
    panRNS->setVisible(visivel);
    labRNS->setVisible(visivel);
}

bool TfrmEstoque::Recusa(const QString& mensagem, QWidget* foco, QWidget* pagina) {
    MostraMensagem(mensagem);
    if (pagina) pg->setCurrentWidget(pagina);
    if (foco) foco->setFocus();
    return false;
}

// Rights and the one-computer switch; false ends the action (the refusal was told, if at all).
bool TfrmEstoque::PodeCadastrar() {
    if (!TestaDireito(DireitoIncluiMaterial)) return false;
    if (InterruptorEmpresa(InterruptorCadastroUmComputador, CNPJEmpresa) &&
        NomeComputador().compare(ComputadorCadastroProdutos(), Qt::CaseInsensitive) != 0)
        return false;
    return true;
}

void TfrmEstoque::cmdConsClick() {
    if (!consultar()) return;
    acao = u'C';
    panForm1->show();
}

bool TfrmEstoque::consultar() {
    QString codigo;
    if (!Mat_Consulta.isEmpty()) {
        codigo = Mat_Consulta;
    } else {
        const QString filtro = frmTopo->chb->isChecked() ? QStringLiteral("b.MAT_ATIVO=\"S\"") : QString();
        if (LocalizaMaterial(codigo, filtro, QString(), false, edtCodigo->text(), 0) == u'A') return false;
    }
    Mat_Consulta.clear();
    ConsultaCodigo(codigo);
    panPB->setEnabled(false);
    Pinta(chkPB, true);
    MostraPickers(false);
    if (SoCadastrar == u'S') close();
    return true;
}

namespace {
std::function<void()>& AcaoAposLer() {
    static std::function<void()> acao;
    return acao;
}
} // namespace

void TfrmEstoque::AposLerProduto(std::function<void()> acao) {
    AcaoAposLer() = std::move(acao);
}

void TfrmEstoque::ConsultaCodigo(const QString& codigo) {
    edtCodigo->setText(codigo.trimmed());
    TNQuery q(QStringLiteral("select * from materiais") + Chave(codigo));
    if (auto acao = std::exchange(AcaoAposLer(), nullptr)) acao();
    const auto texto = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsString(); };
    const auto numero = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsMoeda(); };
    edtDe->setText(texto("MAT_DESCRICAO").trimmed());
    edtDeG->setText(texto("MAT_DESC_N").trimmed());
    edtDeCF->setText(texto("MAT_DESC_CF").trimmed());
    edtIPI->setText(FormataMoedaCurta(numero("MAT_IPI")));
    cboTP->setCurrentIndex(texto("MAT_TIPOP").toInt());
    cboTI->setCurrentIndex(texto("MAT_PM") == u'S' ? 1 : 0);
    cboA->setCurrentIndex(texto("MAT_ATIVO") == u'S' ? 0 : 1);
    cboSoftware->setCurrentIndex(texto("MAT_EH_SOFTWARE") == u'S' ? 0 : 1);
    cboO->setCurrentIndex(texto("MAT_ORIGEM").toInt());
    edtSt_int->setText(texto("MAT_CST_INT").trimmed());
    edtSt_fora->setText(texto("MAT_CST_FORA").trimmed());
    edtSt_ex->setText(QStringLiteral("41"));
    MostraPickersST(false);
    const auto percentual = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsFloat() * 100; };
    edtBC_int->setText(QString::number(percentual("MAT_BC_INT"), 'g', 15).replace(u'.', u','));
    edtBC_fora->setText(FormataMoedaCurta(Moeda::DeDouble(percentual("MAT_BC_FORA"))));
    edtBC_ex->setText(FormataMoedaCurta(Moeda::DeDouble(percentual("MAT_BC_EX"))));
    edtMva_int->setText(FormataMoedaCurta(Moeda::DeDouble(percentual("MAT_MVA_INT"))));
    edtMva_fora->setText(FormataMoedaCurta(Moeda::DeDouble(percentual("MAT_MVA_FORA"))));
    edtIEST->setText(texto("MAT_IEST"));
    edtU->setText(texto("MAT_UNID").toUpper().trimmed());
    edtUT->setText(texto("MAT_UNID_TRIB"));
    edtUTF->setText(texto("MAT_UNID_TRIB_EQ"));
    edtNCM->setText(texto("MAT_NCM"));
    edtMsgNf->setText(texto("MAT_MSG_NF"));
    // A quantity with its fraction; empty when none was ever set.
    edtMin->setText(q.FieldByName(QStringLiteral("MAT_MINIMO")).IsNull()
                        ? QString()
                        : QuantidadeTexto(q.FieldByName(QStringLiteral("MAT_MINIMO")).AsMoeda()));
    gm_id = q.FieldByName(QStringLiteral("GMAT_ID")).AsInteger();
    edtGM->setText(Bdfb->Select_Campo(QStringLiteral("GMAT_NOME"), QStringLiteral("GRUPO_MATERIAL"),
                                      QStringLiteral("GMAT_ID"), gm_id));
    PosicionaRNS(false);
    const QString ns = texto("MAT_NS");
    const int posNS = ns == u'N' ? 0 : ns == u'C' ? 1 : ns == u'P' ? 2 : ns == u'F' ? 3 : 4;
    cboNS->setCurrentIndex(posNS < cboNS->count() ? posNS : -1);
    if (posNS == 3) {
        cboNSChange();
        cboRNS->setCurrentIndex(texto("MAT_REPET_NS") == u'S' ? 1 : 0);
    }
    cboPPB->setCurrentIndex(texto("MAT_PPB") == u'S' ? 0 : 1);
    cboFundo->setCurrentIndex(static_cast<int>(FundoDoCadastro(texto("MAT_FUNDO_POBREZA"))));
    cboLP->setCurrentIndex(texto("MAT_LIVRO_PROD") == u'N' ? 1 : 0);
    fm_id = q.FieldByName(QStringLiteral("FM_ID")).AsInteger();
    edtF->setText(Bdfb->Select_Campo(QStringLiteral("FM_NOME"), QStringLiteral("FMATERIAL"),
                                     QStringLiteral("FM_ID"), fm_id));
    if (!q.FieldByName(QStringLiteral("FAB_ID")).IsNull()) {
        fab_id = q.FieldByName(QStringLiteral("FAB_ID")).AsInteger();
        edtFab->setText(Bdfb->Select_Campo(QStringLiteral("FAB_NOME"), QStringLiteral("FABRICANTE"),
                                           QStringLiteral("FAB_ID"), fab_id));
    } else {
        fab_id = 0;
        edtFab->clear();
    }
    chkPB->setChecked(texto("MAT_BENEFICIO") == u'S');
    edtPN->setText(texto("MAT_PNUMBER"));
    edtPeso->setText(FormataMoedaCurta(numero("MAT_PESO")));
    edtFci->setText(texto("MAT_FCI"));
    edtCest->setText(texto("MAT_CEST").trimmed());
    cboPisCofins->setCurrentIndex(0);
    for (int i = 0; i < SituacoesPisCofinsProduto().size(); ++i)
        if (texto("MAT_CST_PIS_COFINS").trimmed() == QLatin1String(SituacoesPisCofinsProduto()[i].cst))
            cboPisCofins->setCurrentIndex(i);
    edtNatRec->setText(texto("MAT_NAT_REC").trimmed());
    const int posST = PosicaoST_CF(texto("MAT_ST_CF"));
    if (posST >= 0) cboST->setCurrentIndex(posST);
    edtQT_CX->setText(texto("MAT_QT_CX"));
    edtL->setText(texto("MAT_LOCALIZACAO").trimmed());
    edtEAN->setText(texto("MAT_EAN").trimmed());
    edtObs->setText(texto("MAT_OBS").trimmed());
    const auto usuario = [](const QString& id) {
        if (id.isEmpty()) return QString();
        return id + QStringLiteral(" - ") +
               Bdfb->Select_Campo(QStringLiteral("USU_LOGIN"), QStringLiteral("USUARIO"),
                                  QStringLiteral("USU_ID"), id.toInt());
    };
    labUsuC->setText(QStringLiteral("Usuário que cadastrou: ") + usuario(texto("USU_ID_C")));
    labUsuA->setText(QStringLiteral("Usuário que alterou: ") + usuario(texto("USU_ID_A")));
    GuardaLido(&q);
}

void TfrmEstoque::cmdAClick() {
    const QString ativos = frmTopo->chb->isChecked() ? QStringLiteral(" and mat_ativo=\"S\"") : QString();
    Mat_Consulta = Bdfb->SelectUmValor(QStringLiteral("select max(mat_id) from materiais where mat_id<") +
                                       TextoSQL(edtCodigo->text().trimmed()) + ativos);
    if (Mat_Consulta.trimmed().isEmpty()) {
        Mat_Consulta.clear();
        return;
    }
    cmdConsClick();
}

void TfrmEstoque::cmdPClick() {
    const QString ativos = frmTopo->chb->isChecked() ? QStringLiteral(" and mat_ativo=\"S\"") : QString();
    Mat_Consulta = Bdfb->SelectUmValor(QStringLiteral("select min(mat_id) from materiais where mat_id>") +
                                       TextoSQL(edtCodigo->text().trimmed()) + ativos);
    if (Mat_Consulta.trimmed().isEmpty()) {
        Mat_Consulta.clear();
        return;
    }
    cmdConsClick();
}

void TfrmEstoque::cmdNovo1Click() {
    if (!PodeCadastrar()) return;
    LimpaCampos();
    // The coupon's tax code, the PIS/COFINS situation and the other choices of the product shown before
    // were kept into the new one.
    for (auto& [combo, indice] : escolhasIniciais_)
        combo->setCurrentIndex(indice);
    Desabilita(false);
    acao = u'I';
    edtCodigo->setFocus();
    cmdO->hide();
    edtIPI->setText(QStringLiteral("0"));
    edtMin->setText(QStringLiteral("0"));
    edtPeso->setText(QStringLiteral("0"));
    edtQT_CX->setText(QStringLiteral("1"));
    edtU->setText(UnidadePadrao);
    MostraPickers(true);
    cboTP->setCurrentIndex(-1);
    cboTI->setCurrentIndex(-1);
    cboO->setCurrentIndex(-1);
    cboNS->setCurrentIndex(0);
    edtNCM->setText(QStringLiteral("0000.00.00"));
    gm_id = 0;
    edtGM->clear();
    panTi->setEnabled(false);
    Pinta(cboTI, true);
    for (QLineEdit* e : {edtF, edtFab, edtU})
        SomenteLeitura(e, true);
    cboA->setCurrentIndex(0);
    panA->setEnabled(false);
    Pinta(cboA, true);
    panPB->setEnabled(true);
    chkPB->setChecked(false);
    chkPB->setPalette(palette());
    MostraPickersST(true);
    fm_id = 0;
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from fmaterial")) != QLatin1String("0"))
        cmdFamClick();
    DefaultsTributarios();
    for (QLineEdit* e : {edtBC_int, edtBC_fora, edtBC_ex, edtMva_int, edtMva_fora, edtDescNcm})
        SomenteLeitura(e, true);
    MargensPelosCodigos();
    cboPPB->setCurrentIndex(1);
    cboFundo->setCurrentIndex(0);
    cboPisCofins->setCurrentIndex(0);
    edtNatRec->clear();
    cboLP->setCurrentIndex(0);
}

QString TfrmEstoque::LeMatNS() const {
    switch (cboNS->currentIndex()) {
    case 0:
        return QStringLiteral("N");
    case 1:
        return QStringLiteral("C");
    case 2:
        return QStringLiteral("P");
    case 3:
        return QStringLiteral("F");
    default:
        return QStringLiteral("A");
    }
}

QString TfrmEstoque::LeRepetNS() const {
    return cboNS->currentIndex() == 3 && cboRNS->currentIndex() == 1 ? QStringLiteral("S")
                                                                     : QStringLiteral("N");
}

namespace {

// Percent on the screen, fraction in the table.
QString Fracao(const QLineEdit* e) {
    Moeda v;
    LeMoedaTela(e->text(), v);
    return NumeroSQL(v.ParaDouble() * 0.01);
}

QString Numero(const QLineEdit* e) {
    Moeda v;
    LeMoedaTela(e->text(), v);
    return NumeroSQL(v.ParaDouble());
}

QString Reducao(const QLineEdit* e) {
    Moeda v;
    LeMoedaTela(e->text(), v);
    return NumeroSQL((Moeda(100) - v).ParaDouble());
}

QString TextoOuNulo(const QString& t) {
    return t.isEmpty() ? QStringLiteral("null") : TextoSQL(t);
}

// A whole number of the screen through the typed reader; empty when it is none (the checks refused it).
QString Inteiro(const QLineEdit* e) {
    int v = 0;
    return LeInteiroDigitado(e->text(), v) ? NumeroSQL(v) : QString();
}

// The minimum stock as typed, fraction kept; null when left empty.
QString EstoqueMinimo(const QLineEdit* e) {
    Moeda minimo;
    bool vazio = false;
    if (!LeEstoqueMinimo(e->text(), minimo, vazio) || vazio) return QStringLiteral("null");
    return minimo.Texto(4);
}

} // namespace

std::vector<std::pair<QString, QString>> TfrmEstoque::ColunasDaTela(const QString& software) const {
    const QString pm = cboTI->currentIndex() == 1 ? QStringLiteral("S") : QStringLiteral("N");
    const QString ppb = cboPPB->currentIndex() == 0 ? QStringLiteral("S") : QString();
    Moeda fator;
    const bool temUT = !edtUT->text().trimmed().isEmpty() && LeMoedaTela(edtUTF->text(), fator) && fator > 0;
    std::vector<std::pair<QString, QString>> c = {
        {"MAT_DESCRICAO", TextoSQL(edtDe->text().trimmed())},
        {"MAT_DESC_N", TextoSQL(edtDeG->text().trimmed())},
        {"MAT_DESC_CF", TextoSQL(edtDeCF->text().trimmed())},
        {"MAT_PM", TextoSQL(pm)},
        {"MAT_IPI", Numero(edtIPI)},
        {"MAT_UNID", TextoSQL(edtU->text().trimmed())},
        {"MAT_NCM", TextoSQL(edtNCM->text())},
        {"GMAT_ID", QString::number(gm_id)},
        {"MAT_QT_CX", Inteiro(edtQT_CX)},
        {"MAT_OBS", TextoSQL(edtObs->text().trimmed())},
        {"MAT_LOCALIZACAO", TextoSQL(edtL->text().trimmed())},
        {"MAT_EAN", TextoSQL(edtEAN->text().trimmed())},
        {"FM_ID", QString::number(fm_id)},
        {"FAB_ID", fab_id > 0 ? QString::number(fab_id) : QStringLiteral("null")},
        {"MAT_NS", TextoSQL(LeMatNS())},
        {"MAT_REPET_NS", TextoSQL(LeRepetNS())},
        {"MAT_PPB", TextoSQL(ppb)},
        {"MAT_FUNDO_POBREZA", MarcaFundo()},
        {"MAT_LIVRO_PROD",
         cboLP->currentIndex() == 1 ? TextoSQL(QStringLiteral("N")) : QStringLiteral("null")},
        {"MAT_TIPOP", TextoSQL(QString::number(cboTP->currentIndex()))},
        {"MAT_MINIMO", EstoqueMinimo(edtMin)},
        {"MAT_PNUMBER", TextoSQL(edtPN->text().trimmed())},
        {"MAT_ATIVO", TextoSQL(cboA->currentIndex() != 0 ? QStringLiteral("N") : QStringLiteral("S"))},
        {"MAT_ST_CF", TextoSQL(CodigoST_CF())},
        {"MAT_PESO", Numero(edtPeso)},
        {"MAT_ORIGEM", TextoSQL(QString::number(cboO->currentIndex()))},
        {"MAT_CST_INT", TextoSQL(edtSt_int->text().trimmed())},
        {"MAT_CST_FORA", TextoSQL(edtSt_fora->text().trimmed())},
        {"MAT_CST_EX", TextoSQL(QStringLiteral("41"))},
        {"MAT_RBC_ICMS", Reducao(edtBC_int)},
        {"MAT_BC_INT", Fracao(edtBC_int)},
        {"MAT_BC_FORA", Fracao(edtBC_fora)},
        {"MAT_BC_EX", Fracao(edtBC_ex)},
        {"MAT_MVA_INT", Fracao(edtMva_int)},
        {"MAT_MVA_FORA", Fracao(edtMva_fora)},
        {"MAT_IEST", TextoSQL(edtIEST->text())},
        {"MAT_BENEFICIO", TextoSQL(chkPB->isChecked() ? QStringLiteral("S") : QStringLiteral("N"))},
        {"MAT_MSG_NF", TextoSQL(edtMsgNf->text().trimmed())},
        {"MAT_EH_SOFTWARE", TextoOuNulo(software)},
        {"MAT_FCI", TextoSQL(edtFci->text().trimmed())},
        {"MAT_CEST", TextoOuNulo(SoNumeros(edtCest->text()))},
        {"MAT_CST_PIS_COFINS", TextoOuNulo(CstPisCofinsDaTela())},
        {"MAT_NAT_REC", NaturezaReceitaDaTela()},
    };
    // An empty tax unit keeps the stored one.
    if (temUT) {
        c.emplace_back(QStringLiteral("MAT_UNID_TRIB"), TextoSQL(edtUT->text().trimmed()));
        c.emplace_back(QStringLiteral("MAT_UNID_TRIB_EQ"), NumeroSQL(fator.ParaDouble()));
    }
    return c;
}

QString TfrmEstoque::MarcaFundo() const {
    switch (cboFundo->currentIndex()) {
    case static_cast<int>(FundoProduto::Listado):
        return TextoSQL(QStringLiteral("L"));
    case static_cast<int>(FundoProduto::ForaDoFundo):
        return TextoSQL(QStringLiteral("I"));
    default:
        return QStringLiteral("null");
    }
}

QString TfrmEstoque::CstPisCofinsDaTela() const {
    const int i = cboPisCofins->currentIndex();
    return i > 0 && i < SituacoesPisCofinsProduto().size() ? QLatin1String(SituacoesPisCofinsProduto()[i].cst)
                                                           : QString();
}

QString TfrmEstoque::NaturezaReceitaDaTela() const {
    return CstPisCofinsDaTela().isEmpty() ? QStringLiteral("null") : TextoOuNulo(edtNatRec->text().trimmed());
}

QString TfrmEstoque::SoftwareDaTela() const {
    return cboSoftware->currentIndex() == 0 && NcmDeMidia(edtNCM->text()) ? QStringLiteral("S") : QString();
}

void TfrmEstoque::GuardaLido(const TZorbQuery* mostrado) {
    const QString software = SoftwareDaTela();
    telaLida_.clear();
    valorLido_.clear();
    QStringList colunas = {QStringLiteral("MAT_UNID_TRIB"), QStringLiteral("MAT_UNID_TRIB_EQ")};
    for (const auto& [coluna, valor] : ColunasDaTela(software)) {
        telaLida_.insert(coluna, valor);
        if (!colunas.contains(coluna)) colunas << coluna;
    }
    // The values themselves: the engine's digest of a text takes "CABO 2A" for "CABO 31". They come from
    // the reading the screen was filled from: a second reading would take another workstation's save
    // made in between for what this user saw.
    if (mostrado) {
        if (mostrado->Eof()) return;
        for (int c = 0; c < mostrado->FieldCount(); ++c) {
            const QString nome = mostrado->FieldName(c).trimmed().toUpper();
            if (colunas.contains(nome) && !valorLido_.contains(nome))
                valorLido_.insert(nome, mostrado->Valor(c));
        }
        return;
    }
    TNQuery q(QStringLiteral("select ") + colunas.join(u',') + QStringLiteral(" from materiais") +
              Chave(edtCodigo->text()));
    if (q.Eof()) return;
    for (int i = 0; i < colunas.size(); ++i)
        valorLido_.insert(colunas[i], q.Valor(i));
}

bool TfrmEstoque::inserir() {
    const QString codigo = edtCodigo->text().trimmed();
    if (codigo.isEmpty())
        return Recusa(QStringLiteral("É necessário atribuir um código a esse produto."), edtCodigo);
    for (QChar c : codigo)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'/' || c == u'.' || c == u'-'))
            return Recusa(QStringLiteral("O código de um produto só pode ser composto por \"letras\", "
                                         "\"números\", \"/\", \".\" e \"-\"."),
                          edtCodigo);
    if (TdmoB::mat_pk(codigo) != -1)
        return Recusa(QStringLiteral("Já existe um ítem cadastrado com esse código. Defina outro código."),
                      edtCodigo);
    if (!ValidaProduto()) return false;

    const QString pm = cboTI->currentIndex() == 1 ? QStringLiteral("S") : QStringLiteral("N");
    const QString fab = fab_id > 0 ? QString::number(fab_id) : QStringLiteral("null");
    const QString beneficio = chkPB->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    const QString ppb = cboPPB->currentIndex() == 0 ? QStringLiteral("S") : QString();
    const QString livro = cboLP->currentIndex() == 1 ? TextoSQL(QStringLiteral("N")) : QStringLiteral("null");
    const QString software = SoftwareNaGravacao();
    BaseBahiaNaGravacao(false);
    Moeda fator;
    const bool temUT = !edtUT->text().trimmed().isEmpty() && LeMoedaTela(edtUTF->text(), fator) && fator > 0;

    QStringList comandos;
    if (Bdfb->checa_tabela_existe(QStringLiteral("MATERIAL")))
        comandos << QStringLiteral("insert into material(mat_id,mat_descricao)values(") + TextoSQL(codigo) +
                        u',' + TextoSQL(edtDe->text().trimmed()) + u')';
    const QStringList valores = {
        QStringLiteral("GEN_ID(GEN_MATERIAIS_MAT_PK,1)"),
        TextoSQL(codigo),
        TextoSQL(edtDe->text().trimmed()),
        TextoSQL(edtDeG->text().trimmed()),
        TextoSQL(edtDeCF->text().trimmed()),
        QStringLiteral("0"),
        QStringLiteral("0"),
        Numero(edtIPI),
        TextoSQL(pm),
        TextoSQL(edtU->text().trimmed()),
        TextoSQL(edtObs->text().trimmed()),
        TextoSQL(edtSt_int->text().trimmed()),
        Fracao(edtBC_int),
        Reducao(edtBC_int),
        TextoSQL(edtSt_fora->text().trimmed()),
        Fracao(edtBC_fora),
        TextoSQL(QStringLiteral("41")),
        QStringLiteral("0"),
        Fracao(edtMva_int),
        Fracao(edtMva_fora),
        TextoSQL(edtIEST->text()),
        Inteiro(edtQT_CX),
        TextoSQL(edtL->text().trimmed()),
        TextoSQL(edtEAN->text().trimmed()),
        EstoqueMinimo(edtMin),
        QString::number(gm_id),
        TextoSQL(LeMatNS()),
        TextoSQL(LeRepetNS()),
        TextoSQL(edtNCM->text()),
        TextoSQL(QString::number(cboTP->currentIndex())),
        TextoSQL(QStringLiteral("S")),
        fab,
        TextoSQL(beneficio),
        TextoSQL(edtPN->text().trimmed()),
        TextoSQL(CodigoST_CF()),
        TextoSQL(ppb),
        livro,
        Numero(edtPeso),
        TextoSQL(QString::number(cboO->currentIndex())),
        QString::number(IdUsuario),
        TextoSQL(edtMsgNf->text().trimmed()),
        QString::number(fm_id),
        TextoOuNulo(software),
        temUT ? TextoSQL(edtUT->text().trimmed()) : QStringLiteral("null"),
        temUT ? NumeroSQL(fator.ParaDouble()) : QStringLiteral("null"),
        TextoSQL(edtFci->text().trimmed()),
        TextoOuNulo(SoNumeros(edtCest->text())),
        MarcaFundo(),
        TextoOuNulo(CstPisCofinsDaTela()),
        NaturezaReceitaDaTela(),
    };
    comandos
        << QStringLiteral(
               "insert into materiais(MAT_PK,MAT_ID,MAT_DESCRICAO,MAT_DESC_N,MAT_DESC_CF,MAT_PRCOM,MAT_PRVEN,"
               "MAT_IPI,MAT_PM,MAT_UNID,MAT_OBS,MAT_CST_INT,MAT_BC_INT,MAT_RBC_ICMS,MAT_CST_FORA,MAT_BC_FORA,"
               "MAT_CST_EX,MAT_BC_EX,MAT_MVA_INT,MAT_MVA_FORA,MAT_IEST,MAT_QT_CX,MAT_LOCALIZACAO,MAT_EAN,"
               "MAT_MINIMO,GMAT_ID,MAT_NS,MAT_REPET_NS,MAT_NCM,MAT_TIPOP,MAT_ATIVO,FAB_ID,MAT_BENEFICIO,"
               "MAT_PNUMBER,MAT_ST_CF,MAT_PPB,MAT_LIVRO_PROD,MAT_PESO,MAT_ORIGEM,USU_ID_C,MAT_MSG_NF,FM_ID,"
               "MAT_EH_SOFTWARE,MAT_UNID_TRIB,MAT_UNID_TRIB_EQ,MAT_FCI,MAT_CEST,MAT_FUNDO_POBREZA,MAT_CST_"
               "PIS_COFINS,"
               "MAT_NAT_REC)values(") +
               valores.join(u',') + u')';
    bool codigoTomado = false;
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        // The code is unique in the table: another workstation that registered it since it was checked
        // above wins, and this one is told so in words.
        t.RepeteEmConflito(true);
        try {
            t.Executa(comandos);
        } catch (const ConflitoTransacao&) {
            codigoTomado = true;
            t.Recusa(MsgCodigoOutraEstacao);
        }
    });
    if (!gravou) {
        if (!codigoTomado) MostraMensagem(QStringLiteral("Erro ao inserir material."));
        return false;
    }
    TdmoB::atualiza_materiais();
    GuardaLido();
    panPB->setEnabled(false);
    Pinta(chkPB, true);
    if (pm == u'S') Componentes1Click();
    if (SoCadastrar == u'S') close();
    return true;
}

void TfrmEstoque::cmdModificar1Click() {
    if (!PodeCadastrar()) return;
    bool pode = true;
    if (acao == u' ') {
        pode = consultar();
        // The consulted product is on display, whether or not it may change.
        if (pode) {
            acao = u'C';
            panForm1->show();
        }
    }
    if (pode && !edtCodigo->text().isEmpty() &&
        !Bdfb->SelectUmValor(QStringLiteral("select mat_atualizado from materiais") +
                             Chave(edtCodigo->text()))
             .trimmed()
             .isEmpty()) {
        MostraMensagem(QStringLiteral("Este cadastro é importado do Maker e não pode ser alterado no Zorb."));
        pode = false;
    }
    if (pode) {
        Desabilita(false);
        acao = u'A';
        edtDe->setFocus();
    }
    edtDe->setCursorPosition(0);
    SomenteLeitura(edtCodigo, true);
    MostraPickers(true);
    panTi->setEnabled(false);
    Pinta(cboTI, true);
    SomenteLeitura(edtGM, true);
    const int pk = TdmoB::mat_pk(edtCodigo->text());
    QString tabelaNS;
    switch (cboNS->currentIndex()) {
    case 1:
        tabelaNS = QStringLiteral("NS_COMP");
        break;
    case 2:
        tabelaNS = QStringLiteral("NS_PROD");
        break;
    case 3:
        tabelaNS = QStringLiteral("NS_FAB");
        break;
    default:
        break;
    }
    if (!tabelaNS.isEmpty() && pk > 0 &&
        Bdfb->SelectUmValor(QStringLiteral("select count(*) from ") + tabelaNS +
                            QStringLiteral(" where mat_pk=") + QString::number(pk))
                .toInt() > 0) {
        panNS->setEnabled(false);
        Pinta(cboNS, true);
    }
    panPB->setEnabled(true);
    chkPB->setPalette(palette());
    for (QLineEdit* e :
         {edtF, edtFab, edtU, edtBC_int, edtBC_fora, edtBC_ex, edtMva_int, edtMva_fora, edtDescNcm})
        SomenteLeitura(e, true);
    MargensPelosCodigos();
    MostraPickersST(true);
    // Browsing again (nothing shown, or the product may not change): no edit state to offer.
    if (!pode) {
        MostraPickers(false);
        MostraPickersST(false);
    }
}

bool TfrmEstoque::alterar() {
    // What the user left on the screen, before the checks fill in their defaults (the unit "PC" of a
    // product stored without one) and the save works out its own columns (the Bahia base of the day):
    // only the columns the user changed are claimed on the value read.
    QMap<QString, QString> doUsuario;
    for (const auto& [coluna, valor] : ColunasDaTela(SoftwareDaTela()))
        doUsuario.insert(coluna, valor);
    if (!ValidaProduto()) return false;
    const QString codigo = edtCodigo->text().trimmed();
    const bool inativa = cboA->currentIndex() != 0;
    if (inativa && TdmoB::SaldoEstoque(TdmoB::mat_pk(codigo)) != Moeda(0)) {
        MostraMensagem(QStringLiteral(
            "Esse ítem tem saldo em algum dos estoques e não pode ser colocado como inativo."));
        return false;
    }
    const QString software = SoftwareNaGravacao();
    BaseBahiaNaGravacao(true);
    // Only what changed on the screen is written, each column the user changed claimed on its value as
    // shown, so another workstation's change of another field meanwhile stays; a column the save works
    // out itself is written as worked out, never claimed.
    QStringList sets, mudadas;
    bool mudaDescricao = false;
    for (const auto& [coluna, valor] : ColunasDaTela(software)) {
        if (telaLida_.value(coluna) == valor) continue;
        const bool doUsuarioMudou = doUsuario.value(coluna) != telaLida_.value(coluna);
        // The unit left empty gets the default only where the row still has none: another workstation's
        // unit chosen meanwhile stays.
        if (coluna == u"MAT_UNID" && !doUsuarioMudou) {
            sets << QStringLiteral("MAT_UNID=coalesce(nullif(trim(m.mat_unid),\"\"),") + valor + u')';
            continue;
        }
        sets << coluna + u'=' + valor;
        mudaDescricao = mudaDescricao || coluna == u"MAT_DESCRICAO";
        if (!doUsuarioMudou) continue;
        if (!valorLido_.contains(coluna)) {
            MostraMensagem(MsgRegistroApagadoOutraEstacao);
            return false;
        }
        mudadas << coluna;
    }
    if (sets.isEmpty()) {
        panPB->setEnabled(false);
        Pinta(chkPB, true);
        return true;
    }
    sets << QStringLiteral("USU_ID_A=") + QString::number(IdUsuario);
    // One transaction, so the obsolete table never keeps a description the product didn't take. The row
    // is locked and each changed column compared with what was shown, before anything is written; then
    // claimed as the checks above found it: not imported meanwhile and, when it is made inactive, without
    // stock. Another workstation's save of the row committed while this one waited for it starts the
    // transaction over, so that its columns are compared as stored now.
    const bool tabelaAntiga = Bdfb->checa_tabela_existe(QStringLiteral("MATERIAL"));
    if (!EmTransacaoRepetindo([&](TransacaoBanco& tr) {
            QVariantList agora;
            if (!tr.LeTravando(QStringLiteral("select ") +
                                   (mudadas.isEmpty() ? QStringLiteral("mat_pk") : mudadas.join(u',')) +
                                   QStringLiteral(" from materiais") + Chave(codigo) +
                                   QStringLiteral(" with lock"),
                               agora))
                tr.Recusa(MsgRegistroApagadoOutraEstacao);
            QStringList tomados;
            for (int i = 0; i < mudadas.size(); ++i)
                if (!Iguais(mudadas[i], valorLido_.value(mudadas[i]), agora.value(i)))
                    tomados << NomeDoCampo(mudadas[i]);
            tomados.removeDuplicates();
            if (!tomados.isEmpty())
                tr.Recusa(
                    (tomados.size() == 1
                         ? QStringLiteral("O campo ") + tomados.first() +
                               QStringLiteral(", alterado aqui, foi alterado em outra estação enquanto era "
                                              "editado.")
                         : QStringLiteral("Os campos ") + tomados.join(QStringLiteral(", ")) +
                               QStringLiteral(", alterados aqui, foram alterados em outra estação enquanto "
                                              "eram editados.")) +
                    QStringLiteral(" Nada foi gravado: cancele a alteração para ver os dados atuais."));
            if (tabelaAntiga && mudaDescricao)
                tr.Executa(QStringLiteral("update material set ") +
                           CampoIgualTexto(QStringLiteral("mat_descricao"), edtDe->text().trimmed()) +
                           Chave(codigo));
            if (tr.Executa(QStringLiteral("update materiais m set ") + sets.join(u',') + Chave(codigo) +
                           QStringLiteral(" and m.mat_atualizado is null") +
                           (inativa ? QStringLiteral(" and not exists(select 1 from materiais_saldo s "
                                                     "where s.mat_pk=m.mat_pk and s.est_id<>999 and "
                                                     "s.ms_saldo<>0)")
                                    : QString())) == 0)
                tr.Recusa(RecusaGravacao(codigo));
        }))
        return false;
    // The product as stored now, the other workstation's changes included.
    ConsultaCodigo(codigo);
    panPB->setEnabled(false);
    Pinta(chkPB, true);
    return true;
}

void TfrmEstoque::cmdOk1Click() {
    if (acao == u'I') {
        if (!inserir()) return;
    } else if (acao == u'A') {
        if (!alterar()) return;
    }
    Desabilita(true);
    panForm1->show();
    acao = u'C';
    if (edtDe->isReadOnly()) MostraPickersST(false);
    MostraPickers(false);
}

void TfrmEstoque::cmdC1Click() {
    Desabilita(true);
    LimpaCampos();
    if (SoCadastrar == u'S') close();
}

void TfrmEstoque::cmdFClick() {
    reject();
}

void TfrmEstoque::cmdOClick() {
    mnu->popup(mapToGlobal(QPoint(320, 90)));
}

void TfrmEstoque::cboTPClick() {
    const int p = cboTP->currentIndex();
    cboTI->setCurrentIndex(p == 2 || p == 3 ? 1 : 0);
}

void TfrmEstoque::cboNSChange() {
    const bool fabricante = cboNS->currentIndex() == 3;
    PosicionaRNS(fabricante);
    if (fabricante) cboRNS->setCurrentIndex(0);
}

void TfrmEstoque::edtNCMChange() {
    const QString digitos = SoNumeros(edtNCM->text());
    if (digitos.size() != 8) {
        edtDescNcm->clear();
        return;
    }
    // The list loaded from the TIPI keeps codes and rates only: the short description, else the TIPI's,
    // else what the list says of the code, so the field never stands empty with a code typed.
    const TNQuery q(QStringLiteral("select NCM_DESCRICAO,NCM_DESCRICAOTIPI from NCM where NCM_ID=") +
                    QString::number(digitos.toInt()));
    QString descricao = QStringLiteral("(fora da lista da TIPI: confira o código)");
    if (!q.Eof()) {
        descricao = q.FieldByName(QStringLiteral("NCM_DESCRICAO")).AsString().trimmed();
        if (descricao.isEmpty())
            descricao = q.FieldByName(QStringLiteral("NCM_DESCRICAOTIPI")).AsString().trimmed();
        if (descricao.isEmpty()) descricao = QStringLiteral("(sem descrição cadastrada)");
    }
    edtDescNcm->setText(descricao);
    // its start shown, not its end
    edtDescNcm->setCursorPosition(0);
}

void TfrmEstoque::cmdUClick() {
    QString id;
    const RetornoLocaliza r = Localiza2Texto(
        id, Bdfb->FDCon, QStringLiteral("UN_ID"), QStringLiteral("UN_NOME"),
        QStringLiteral("select * from unidade_m"), QStringLiteral("Selecione a Unidade de Medida:"), true);
    if (r == u'C') CadastroUnidades();
    if (!id.isEmpty() && id != QLatin1String("0")) edtU->setText(id);
}

void TfrmEstoque::cmdFamClick() {
    int id = 0;
    Localiza2(id, Bdfb->FDCon, QStringLiteral("fm_ID"), QStringLiteral("fm_NOME"),
              QStringLiteral("select fm_id,fm_nome from fmaterial"),
              QStringLiteral("Selecione a Família de Materiais"), false);
    if (id == 0) return;
    fm_id = id;
    edtF->setText(Bdfb->Select_Campo(QStringLiteral("FM_NOME"), QStringLiteral("FMATERIAL"),
                                     QStringLiteral("FM_ID"), id));
}

void TfrmEstoque::cmdGMClick() {
    if (edtDe->isReadOnly()) return;
    // Chosen by its key: two groups of one name are two groups.
    int id = 0;
    Localiza2(id, Bdfb->FDCon, QStringLiteral("GMAT_ID"), QStringLiteral("GMAT_NOME"),
              QStringLiteral("select GMAT_ID,GMAT_NOME from GRUPO_MATERIAL"),
              QStringLiteral("Escolha o Grupo de Materiais:"), false);
    if (id <= 0) return;
    gm_id = id;
    edtGM->setText(Bdfb->Select_Campo(QStringLiteral("GMAT_NOME"), QStringLiteral("GRUPO_MATERIAL"),
                                      QStringLiteral("GMAT_ID"), id));
}

void TfrmEstoque::cmdFabClick() {
    int id = 0;
    Localiza2(id, Bdfb->FDCon, QStringLiteral("fab_ID"), QStringLiteral("fab_NOME"),
              QStringLiteral("select fab_id,fab_nome from fabricante"),
              QStringLiteral("Selecione o Fabricante"), false);
    if (id == 0) return;
    fab_id = id;
    edtFab->setText(Bdfb->Select_Campo(QStringLiteral("FAB_NOME"), QStringLiteral("FABRICANTE"),
                                       QStringLiteral("FAB_ID"), id));
}

void TfrmEstoque::cmdNCMClick() {
    if (edtNCM->isReadOnly()) return;
    int ncm = 0;
    if (EscolheNCM(ncm)) edtNCM->setText(MascaraNCM(ncm));
}

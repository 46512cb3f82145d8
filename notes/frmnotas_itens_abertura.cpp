// The item editor's opening sequence and the two loaders of a new note.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/tab_notas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "finance/dmob_financeiro.h"
#include "notes/dialogos_nota_apoio.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmnotas_itens_alteracoes.h"
#include "notes/notas_estados.h"
#include "notes/notas_itens_entrada.h"
#include "notes/notas_itens_lote.h"
#include "shell/instalacao.h"
#include "shell/menuprincipal.h"
#include "stock/movimenta_estoque.h"
#include "taxrules/cfop.h"
#include "taxrules/cfop_nota.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace {

bool Importacao(int cfop) {
    return cfop > 3000 && cfop < 4000;
}

QString Campo(const QStringList& campos, int i) {
    return i < campos.size() ? campos.at(i) : QString();
}

// Fields 6 to 10 of a carried-over line use a decimal point.
bool LePonto(const QString& texto, Moeda& valor) {
    const QString t = texto.trimmed();
    return !t.isEmpty() && Moeda::DeTexto(t, valor);
}

// One item's share in cents of an addition's PIS or COFINS, taken on the addition's running sum (`acumulado`,
// its exact shares so far): the items then add up to the declaration's figure, where three shares of
// 33,3333 rounded one by one would state 99,99.
Moeda CentavosDaParte(Moeda& acumulado, Moeda parte) {
    const Moeda antes = Arredonda(acumulado);
    acumulado += parte;
    return Arredonda(acumulado) - antes;
}

// Every digit of a declaration's value, with a decimal comma: its arithmetic is kept unrounded.
QString TextoCompleto(double valor) {
    return QString::number(valor, 'g', 15).replace(u'.', u',');
}

// The loaders turn off the confirmation of high values while they drive the entry; it comes back
// also when an item aborts the load.
class SemSenhaValorAlto {
public:
    explicit SemSenhaValorAlto(bool& pede) : pede_(pede) { pede_ = false; }
    ~SemSenhaValorAlto() { pede_ = true; }
    SemSenhaValorAlto(const SemSenhaValorAlto&) = delete;
    SemSenhaValorAlto& operator=(const SemSenhaValorAlto&) = delete;

private:
    bool& pede_;
};

// The note's CFOP while one line enters under its own (none: 0), given back however the line ends.
class CfopDaLinha {
public:
    CfopDaLinha(int& cfopDaNota, int daLinha) : cfop_(cfopDaNota), daNota_(cfopDaNota), troca_(daLinha != 0) {
        if (troca_) cfop_ = daLinha;
    }
    ~CfopDaLinha() {
        if (troca_) cfop_ = daNota_;
    }
    CfopDaLinha(const CfopDaLinha&) = delete;
    CfopDaLinha& operator=(const CfopDaLinha&) = delete;

private:
    int& cfop_;
    const int daNota_;
    const bool troca_;
};

} // namespace

LinhaItemPedido LeLinhaItemPedido(const QString& linha) {
    const QStringList f = linha.split(QChar(0x00BF));
    LinhaItemPedido l;
    l.mat_id = Campo(f, 1).trimmed();
    QString etiquetas = Campo(f, 2);
    if (etiquetas.startsWith(u'|')) etiquetas[0] = u' ';
    if (etiquetas.endsWith(u'|')) etiquetas[etiquetas.size() - 1] = u' ';
    l.etiquetas = etiquetas.trimmed();
    l.quant = Campo(f, 3).trimmed();
    l.preco = Campo(f, 4).trimmed().remove(u'.');
    l.ipi = Campo(f, 5).trimmed();
    if (!LePonto(Campo(f, 6), l.baseSt)) l.baseSt = Moeda(-1);
    if (!LePonto(Campo(f, 7), l.icmsSt)) l.icmsSt = Moeda(-1);
    if (!LePonto(Campo(f, 8), l.aliqIcmsDest)) l.aliqIcmsDest = Moeda(0);
    if (!LePonto(Campo(f, 9), l.icmsDest)) l.icmsDest = Moeda(0);
    if (!LePonto(Campo(f, 10), l.despesa)) l.despesa = Moeda(0);
    l.stPago = Campo(f, 11).trimmed();
    l.cfop = Campo(f, 12).trimmed();
    l.requisicao = Campo(f, 13).trimmed();
    if (!LePonto(Campo(f, 14), l.ipiDocumento.base)) l.ipiDocumento.base = Moeda(-1);
    if (!LePonto(Campo(f, 15), l.ipiDocumento.valor)) l.ipiDocumento.valor = Moeda(-1);
    if (!LePonto(Campo(f, 16), l.valorDocumento)) l.valorDocumento = Moeda(-1);
    l.creditoSimples = Campo(f, 17).trimmed() == u"S";
    l.cstDocumento = Campo(f, 18).trimmed();
    if (!LePonto(Campo(f, 19), l.aliqSt)) l.aliqSt = Moeda(-1);
    if (!LePonto(Campo(f, 20), l.ipiCusto)) l.ipiCusto = Moeda(0);
    if (!LePonto(Campo(f, 21), l.baseIcms)) l.baseIcms = Moeda(-1);
    l.ipiDocumento.cst = Campo(f, 22).trimmed();
    return l;
}

qint64 DiasParcelaPedido(QDate vencimento, const QDateTime& agora) {
    const double dias = QDateTime(vencimento, QTime(0, 0)).msecsTo(agora) / -86400000.0;
    return static_cast<qint64>(std::trunc(dias + 1));
}

QStringList PartesMensagemPedido(const QString& texto) {
    QStringList partes{texto.left(150)};
    if (texto.size() > 150) partes << texto.mid(150, 150);
    if (texto.size() > 300) partes << texto.mid(300, 150);
    return partes;
}

void TfrmNotaS_Itens::PreparaDaNota(int not_id) {
    Set_NotId(not_id);
    TNQuery q(QStringLiteral("select a.*,b.nat_op_texto,c.dest_xnome,c.dest_ie,d.p_nome as nome_est_ter from "
                             "notas a left join notas_nat_oper b on a.nat_op_id=b.nat_op_id left join "
                             "notas_dest c on a.not_id=c.not_id left join cliente d on "
                             "a.p_id_est_ter=d.p_id where a.not_id=") +
              QString::number(not_id));
    if (q.Eof()) return;
    auto c = [&q](const char* nome) { return q.FieldByName(QLatin1String(nome)); };
    auto s = [&c](const char* nome) { return c(nome).AsString().trimmed(); };
    auto dinheiro = [&c](const char* nome) { return FormataValorVirgula(c(nome).AsMoeda()); };
    NOT_CT = c("NOT_CT").AsInteger();
    NOT_TIPO = s("NOT_TIPO");
    NOT_MODELO = ModeloNota(s("NOT_MODELO"));
    const QString lanEmi = s("NOT_LAN_EMI");
    LE = lanEmi.isEmpty() ? QChar() : lanEmi.at(0);
    FP_ID = c("FP_ID").AsInteger();
    CFOP_ARMAZENADO = c("FIS_CFOP").AsInteger();
    NOT_POSICAO = s("NOT_POSICAO");
    NOT_CANCELADA = !c("NOT_DH_C").IsNull();
    MUDOU_CFOP = s("NOT_MUDOU_CFOP") == QStringLiteral("S");
    NOT_USO_DEST = s("NOT_USO_DEST");
    cboUsoDest->setCurrentIndex(IndiceUsoDestinatario(NOT_USO_DEST));
    // An NFC-e's buyer is always the final consumer.
    labUsoDest->setVisible(NOT_MODELO != 65);
    cboUsoDest->setVisible(NOT_MODELO != 65);
    QString titulo = TCfopClass::texto_label_no(NOT_TIPO, NOT_CT);
    if (NOT_CT == 123)
        titulo += QStringLiteral("   Estoque terceiros: ") + s("P_ID_EST_TER") + u'-' +
                  DescricaoColuna(s("NOME_EST_TER"), 15);
    labCT->setText(titulo);
    edtD->setText(FormataData(c("NOT_DH").AsDate()));
    edtN->setText(s("NOT_NUM"));
    edtNo->setText(s("NAT_OP_TEXTO"));
    edtCFOP->setText(TdmoB::acha_texto_cfop_NF(not_id));
    if (NOT_MODELO == 65) {
        edtNC->setText(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"));
    } else {
        edtPes->setText(s("P_ID"));
        // A note without its recipient copy yet shows the name kept on the header.
        edtNC->setText(c("DEST_XNOME").IsNull() ? s("CF_NOME") : s("DEST_XNOME"));
        edtIE->setText(c("DEST_IE").IsNull() ? s("CF_IE") : s("DEST_IE"));
    }
    edtUF->setText(s("NOT_UF"));
    const std::pair<QLineEdit*, const char*> totais[] = {
        {edtVP, "NOT_VP"},          {edtVIPI, "NOT_VIPI"},      {edtDes, "NOT_DESPESA"},
        {edtF, "NOT_FRETE"},        {edtS, "NOT_SEGURO"},       {edtDesc, "NOT_DESCONTO"},
        {edtVN, "NOT_VTOTAL"},      {edtBCICMS, "NOT_BC_ICMS"}, {edtVICMS, "NOT_V_ICMS"},
        {edtBC_S, "NOT_BC_ICMS_S"}, {edtV_S, "NOT_V_ICMS_S"},   {edtPis, "NOT_VPIS"},
        {edtCof, "NOT_VCOFINS"},
    };
    for (const auto& [campo, coluna] : totais)
        campo->setText(dinheiro(coluna));
    edtII->setText(FormataValorVirgula(Moeda(0)));
    edtIC->setText(s("NOT_IC"));
    edtO->setText(s("NOT_OBS"));
    edtDE->setText(FormataValorMilhar(c("NOT_D_EXTRA").AsMoeda()));
    const bool estrangeiro = s("NOT_UF") == QStringLiteral("EX");
    if (estrangeiro && (NOT_TIPO == QStringLiteral("C") || NOT_CT == 106 || NOT_CT == 119 || NOT_CT == 123)) {
        panDI->show();
        edtDI->setText(s("NOT_DI"));
        if (!c("NOT_DATA_DI").IsNull()) edtDDI->setText(FormataData(c("NOT_DATA_DI").AsDate()));
    }
}

RetornoEditorItens AbreEditorItens(int not_id, bool consulta, const QString& titulo,
                                   const std::function<void(TfrmNotaS_Itens&)>& contexto) {
    RetornoEditorItens retorno;
    retorno.resultado = AbreFormModal(QStringLiteral("TfrmNotaS_Itens"), titulo, [&](QDialog& f) {
        auto* editor = qobject_cast<TfrmNotaS_Itens*>(&f);
        if (!editor) return;
        if (consulta) editor->ModoConsulta();
        editor->PreparaDaNota(not_id);
        if (contexto) contexto(*editor);
        editor->AoLiberar = [&retorno](const TfrmNotaS_Itens& e) { retorno.mudouCfop = e.MUDOU_CFOP; };
    });
    return retorno;
}

void TfrmNotaS_Itens::PerguntaFinalidade() {
    QString prefixo;
    if (NOT_TIPO == QStringLiteral("C"))
        prefixo = QStringLiteral("Compra para ");
    else if (NOT_TIPO == QStringLiteral("TE"))
        prefixo = QStringLiteral("Transferência para ");
    else if (NOT_TIPO == QStringLiteral("DC"))
        prefixo = QStringLiteral("Devolução de Compra para ");
    else
        return;
    QStringList opcoes;
    for (const QString& f : {QStringLiteral("Industrialização"), QStringLiteral("Comercialização"),
                             QStringLiteral("Ativo Imobilizado"), QStringLiteral("Consumo")})
        opcoes << prefixo + f;
    const int escolha =
        EscolheOpcao(QStringLiteral("Defina a finalidade principal dessa nota:"), opcoes, true, 1);
    cboF->setCurrentIndex(escolha >= 1 && escolha <= 4 ? escolha - 1 : 0);
    labF->show();
    cboF->show();
}

void TfrmNotaS_Itens::PerguntaIncidencia(int quantItens, const QString& serie) {
    if (quantItens == 0) {
        if (serie == QStringLiteral("2"))
            incid_imp = u'N';
        else
            incid_imp =
                PerguntaSN(QStringLiteral("Haverá incidência de impostos nessa Nota Fiscal?"), FocoNao)
                    ? u'S'
                    : u'N';
    } else {
        const QString soma = Bdfb->SelectUmValor(
            QStringLiteral("select sum(itn_icms)from itemns where not_id=") + QString::number(Get_NotId()));
        incid_imp = soma == QStringLiteral("0") ? u'N' : u'S';
    }
}

void TfrmNotaS_Itens::EsqueceValoresDoDocumento() {
    baseST_ent = Moeda(-1);
    IcmsST_ent = Moeda(-1);
    AIcmsDest_ent = Moeda(0);
    IcmsDest_ent = Moeda(0);
    Ipi_ent = {};
    ipiCusto_ent = Moeda(0);
    vProd_ent = Moeda(-1);
    creditoSimples_ent = false;
    cstDocumento_ent.clear();
    aliqSt_ent = Moeda(-1);
    baseIcms_ent = Moeda(-1);
}

void TfrmNotaS_Itens::FormActivate() {
    const QString nota = QString::number(Get_NotId());
    if (Get_NotId() == 0) MostraMensagem(QStringLiteral("erro"));
    EsqueceValoresDoDocumento();
    AbreItens(Get_NotId());
    if (!TCfopClass::PodeTrocarCFOP(CFOP_ARMAZENADO)) cmdTC->hide();
    const bool alteracao = ModoAlteracao();
    if (alteracao) PerguntaFinalidade();

    edtFP->setText(Bdfb->SelectUmValor(QStringLiteral("select fp_descricao from fp where fp_id=") +
                                       QString::number(FP_ID)));
    Moeda variacao;
    FP_VARIACAO_PRECO =
        LeValorDigitado(Bdfb->SelectUmValor(QStringLiteral("select fp_variacao_preco from fp where fp_id=") +
                                            QString::number(FP_ID)),
                        variacao)
            ? variacao
            : Moeda(0);
    QString notXmlImportado, notSerie, notStatusXml, vinculada, carregada, pid;
    {
        TNQuery q(QStringLiteral("select p_id,not_vinculada,not_carregada_arq,not_xml_importado,not_serie,"
                                 "not_status_xml,not_entrada from notas where not_id=") +
                  nota);
        if (!q.Eof()) {
            P_ID = q.FieldByName(QStringLiteral("P_ID")).AsInteger();
            vinculada = q.FieldByName(QStringLiteral("NOT_VINCULADA")).AsString().trimmed();
            carregada = q.FieldByName(QStringLiteral("NOT_CARREGADA_ARQ")).AsString().trimmed();
            notXmlImportado = q.FieldByName(QStringLiteral("NOT_XML_IMPORTADO")).AsString().trimmed();
            notSerie = q.FieldByName(QStringLiteral("NOT_SERIE")).AsString().trimmed();
            notStatusXml = q.FieldByName(QStringLiteral("NOT_STATUS_XML")).AsString().trimmed();
            edtEnt->setText(FormataValorMilhar(q.FieldByName(QStringLiteral("NOT_ENTRADA")).AsMoeda()));
        }
    }
    not_vinculada = vinculada == QStringLiteral("S");
    not_carregada_arq = carregada == QStringLiteral("S");
    const int quantItens = Linhas();

    if (alteracao) {
        cmdNovoClick();
        if (LE == u'L' && NOT_CT != 105 && NOT_CT != 106) cmdIPI->show();
        if (InterruptorEmpresa(QStringLiteral("IpiTotalManual"), CNPJEmpresa)) {
            cmdIPI->show();
            cmdVT->show();
        }
    } else if (quantItens == 0 && notStatusXml.isEmpty()) {
        AlterarNotaSemItem->setVisible(true);
    }
    if (NOT_POSICAO != QStringLiteral("T")) {
        cmdTransito->hide();
        cmdDE->hide();
    }
    if (NOT_CT > 200 && NOT_CT != 212 && NOT_CT != 213 && NOT_CT != 231)
        chbTiraIPI->setChecked(notXmlImportado != QStringLiteral("S"));
    if (Bdfb->SelectUmValor(QStringLiteral("select not_mudou_cfop from notas where not_id=") + nota) ==
        QStringLiteral("S"))
        MUDOU_CFOP = true;
    if (alteracao && Importacao(CFOP_ARMAZENADO)) {
        if (quantItens == 0)
            TEM_DIFERIMENTO =
                PerguntaSN(QStringLiteral("Os produtos dessa nota tem ICMS diferido?"), FocoSim);
        else
            TEM_DIFERIMENTO =
                Bdfb->SelectUmValor(QStringLiteral("select sum(itn_icms)from itemns where not_id=") + nota) ==
                QStringLiteral("0");
    }
    incid_imp = u'S';
    if (alteracao && (NOT_CT == 119 || NOT_CT == 233) && rotina_local != 11)
        PerguntaIncidencia(quantItens, notSerie);
    if (Importacao(CFOP_ARMAZENADO)) AlteracoesIcms->setVisible(true);
    if (alteracao && quantItens == 0 && Importacao(CFOP_ARMAZENADO)) {
        CarregaItensDI();
        FechaCarga(true);
        return;
    }
    LIMITEDIS = TdmoB::Total_CR_Cliente(P_ID);
    {
        Moeda limite;
        if (!LeValorDigitado(Bdfb->SelectUmValor(QStringLiteral("select p_limite from cliente where p_id=") +
                                                 QString::number(P_ID)),
                             limite))
            limite = Moeda(0);
        LIMITEDIS = limite - LIMITEDIS;
    }
    if (NOT_CT < 200)
        edtCD->hide();
    else
        edtCD->setText(FormataValorMilhar(LIMITEDIS));
    CarregaItensPedido();
    // the means a note is paid with at sight: the NFC-e's payments and the NF-e's payment group
    cmdPag->show();
    if (NOT_MODELO == 65)
        for (QWidget* w : std::initializer_list<QWidget*>{cmdTC, chbTiraIPI, edtAliqIPI, cmdT, cmdRef, edtDE})
            w->hide();
    if (!notStatusXml.isEmpty())
        for (QPushButton* b : {cmdDesc, cmdFre, cmdS, cmdD, cmdTC})
            b->hide();
    InformarIpiDevolvido->setVisible(TCfopClass::Eh_Cfop_Devolucao(CFOP_ARMAZENADO) &&
                                     CFOP_ARMAZENADO > 5000);
    FechaCarga(true);
    if (alteracao && notXmlImportado == QStringLiteral("S") && notSerie == QStringLiteral("2")) {
        cmdFI->click();
        cmdF->click();
    }
}

void TfrmNotaS_Itens::FechaCarga(bool confirma) {
    const std::function<void(bool)> fecha = std::exchange(fechaCarga, {});
    if (!fecha) return;
    const auto fechaEditor = [this] {
        // nothing of the import stayed: there is no quote to edit
        QMetaObject::invokeMethod(
            this, [this] { QDialog::done(QDialog::Rejected); }, Qt::QueuedConnection);
    };
    try {
        fecha(confirma);
    } catch (const AbortaSilencioso&) {
        fechaEditor(); // the refusal was shown
        throw;
    }
    if (!confirma) fechaEditor();
}

void TfrmNotaS_Itens::CarregaItensDI() {
    if (!PerguntaSN(QStringLiteral("Deseja carregar os produtos de uma conversão de DI?"), FocoSim)) return;
    int di = Bdfb->SelectUmValor(QStringLiteral("select max(di_id) from di")).toInt();
    const QChar r = Localiza2(
        di, Bdfb->FDCon, QStringLiteral("DI_ID"), QStringLiteral("XXX"),
        QStringLiteral(
            "select di_id,di_numero ||\"     de      \"||extract(DAY from di_data)||\"/\"||extract(MONTH "
            "from di_data)||\"/\"|| extract(YEAR from di_data)||case di_situacao when \"F\" then "
            "\"      FECHADA\" ELSE \"      ABERTA\" END as xxx from di"),
        QStringLiteral("Escolha a DI: "), false);
    if (r != u'L' || di <= 0) return;
    TNQuery q(
        QStringLiteral("select * from di a,di_adicao b,di_item c where a.di_id=b.di_id and b.ad_id=c.ad_id "
                       "and a.di_id=") +
        QString::number(di) + QStringLiteral(" and p_id=") + QString::number(P_ID) +
        QStringLiteral(" order by dii_id"));
    if (q.Eof()) {
        MostraMensagem(QStringLiteral("Nenhum ítem encontrado para esse fornecedor."));
        return;
    }
    auto c = [&q](const char* nome) { return q.FieldByName(QLatin1String(nome)); };
    edtDI->setText(c("DI_NUMERO").AsString().trimmed());
    edtDDI->setText(FormataData(c("DI_DATA").AsDate()));
    const Moeda totalDI = c("DI_TOTAL_PRODUTOS").AsMoeda();
    const Moeda siscomex = c("DI_SISCOMEX").AsMoeda();
    // the merchant navy's surcharge is a customs charge too, in the import ICMS base (LC 87/1996 art. 13 V e)
    const Moeda afrmm = c("DI_AFRMM").AsMoeda();
    // the DI's weight, by which the freight and its AFRMM go to each addition
    Moeda pesoDI;
    LeValorDigitado(Bdfb->SelectUmValor(QStringLiteral("select sum(ad_peso) from di_adicao where di_id=") +
                                        QString::number(di)),
                    pesoDI);
    QMap<int, Moeda> pesoAdicao; // the note's additions
    {
        const SemSenhaValorAlto semSenha(FPedeSenhaValorAlto);
        QHash<int, std::pair<Moeda, Moeda>> acumulados; // per addition: PIS and COFINS so far
        for (; !q.Eof(); q.Next()) {
            pesoAdicao[c("AD_ID").AsInteger()] = c("AD_PESO").AsMoeda();
            auto& [pis, cofins] = acumulados[c("AD_ID").AsInteger()];
            edtM->setText(c("MAT_ID").AsString().trimmed());
            ProcuraProduto();
            edtQ->setText(TextoCompleto(c("DII_QUANT").AsFloat()));
            edtAliqIPI->setText(TextoCompleto(c("AD_IPI").AsFloat()));
            edtP->setText(TextoCompleto(c("DII_VALOR").AsFloat()));
            campo_inserindo_item_pis_valor = CentavosDaParte(pis, c("DII_PIS").AsMoeda());
            campo_inserindo_item_cof_valor = CentavosDaParte(cofins, c("DII_COFINS").AsMoeda());
            campo_inserindo_item_pis_aliq = c("DII_PIS_ALIQ").AsMoeda();
            campo_inserindo_item_cof_aliq = c("DII_COFINS_ALIQ").AsMoeda();
            campo_inserindo_item_dii = c("DII_ID").AsInteger();
            InsereItem();
        }
    }
    const TotaisNota tela = TotaisDaTela();
    // A declaration without a products total shares nothing.
    const auto parteDaNota = [&](Moeda v) {
        return totalDI == Moeda(0) ? Moeda(0) : v * tela.produtos / totalDI;
    };
    // The AFRMM is 25 % of the freight (Lei 10.893/2004, art. 6º, II), and each good's freight the DI's
    // share by its net weight (Regulamento Aduaneiro, Decreto 6.759/2009, art. 78, I): each addition's part
    // by its weight, then by its lines' values; a DI without weights shares it by value as the fee.
    QMap<int, Moeda> afrmmAdicao;
    Moeda afrmmNota;
    if (pesoDI > Moeda(0))
        for (auto a = pesoAdicao.cbegin(); a != pesoAdicao.cend(); ++a)
            afrmmNota += afrmmAdicao[a.key()] = Arredonda(afrmm * a.value() / pesoDI);
    else
        afrmmNota = Arredonda(parteDaNota(afrmm));
    const Moeda taxa = Arredonda(parteDaNota(siscomex));
    const Moeda despesa = taxa + afrmmNota;
    edtDes->setText(FormataValorVirgula(despesa));
    edtIC->setText(QStringLiteral("PIS: R$ ") + edtPis->text() + QStringLiteral("; COFINS: R$ ") +
                   edtCof->text() + QStringLiteral(";           OUTRAS DESPESAS: TAXA SISCOMEX = R$ ") +
                   FormataValorVirgula(taxa) + QStringLiteral("; AFRMM = R$ ") +
                   FormataValorVirgula(afrmmNota));
    // The fee and the AFRMM shared by the items in cents, the note's expense and its totals together, on the
    // quote still held; the header's expense is the sum of the items' (CalculaTotais).
    GravaNoEditor(*this, [&](TransacaoBanco& t) {
        const bool semRateio = afrmmAdicao.isEmpty();
        if (!SomaDespesaItensEmCentavos(t, Get_NotId(), semRateio ? despesa : taxa))
            t.Recusa(MsgDespesaSemItensComValor);
        for (auto a = afrmmAdicao.cbegin(); a != afrmmAdicao.cend(); ++a)
            if (!SomaDespesaItensDaAdicaoEmCentavos(t, Get_NotId(), a.key(), a.value()))
                t.Recusa(MsgDespesaSemItensComValor);
        CalculaTotais(false, true, false);
    });
    AbreItens(Get_NotId());
}

void TfrmNotaS_Itens::CarregaItensPedido() {
    if (!ModoAlteracao() || str_pedido.size() <= 9) return;
    const QString nota = QString::number(Get_NotId());
    // The order goes into the quote once: its mark and its messages together, on the quote still held.
    if (!GravaNoEditor(*this, [&](TransacaoBanco& t) {
            t.Reivindica(QStringLiteral("update notas set not_carregada_arq=\"S\" where not_id=") + nota +
                             QStringLiteral(" and coalesce(not_carregada_arq,\"\")<>\"S\""),
                         QStringLiteral("Este pedido já foi carregado na nota. Nada foi carregado de novo."));
            for (int i = 25; i <= 28 && i < str_pedido.size(); ++i)
                if (!str_pedido.at(i).trimmed().isEmpty())
                    for (const QString& parte : PartesMensagemPedido(str_pedido.at(i)))
                        LMSG_NOTAS_Insert(Get_NotId(), parte);
        })) {
        str_pedido.clear();
        return;
    }
    not_carregada_arq = true;
    Moeda frete;
    LeValorDigitado(Bdfb->SelectUmValor(QStringLiteral("select not_frete from notas where not_id=") + nota),
                    frete);
    edtF->setText(FormataValorVirgula(frete));

    std::optional<SemSenhaValorAlto> semSenha(std::in_place, FPedeSenhaValorAlto);
    bool usouCusto = false;
    QString requisicoes;
    QStringList parcelas, observacoes;
    int n = 0;
    for (int i = 30; i < str_pedido.size(); ++i) {
        const QString& linha = str_pedido.at(i);
        if (linha.startsWith(u'F')) parcelas << linha;
        if (linha.startsWith(u'O')) observacoes << linha;
        if (!linha.startsWith(u'M')) continue;
        ++n;
        const LinhaItemPedido l = LeLinhaItemPedido(linha);
        // A returned document's line states the CFOP it enters under (the goods back, the processing
        // charged): its situation, credit and stock follow that CFOP; a purchase's line states its issuer's.
        const int cfopDaLinha = l.cfop.toInt();
        const CfopDaLinha daLinha(CFOP_ARMAZENADO,
                                  cfopDaLinha > 1000 && cfopDaLinha < 5000 ? cfopDaLinha : 0);
        edtM->setText(l.mat_id);
        ProcuraProduto();
        edtQ->clear();
        edtP->clear();
        etiqueta_vesko = l.etiquetas;
        edtQ->setText(l.quant);
        if (CFOP_ARMAZENADO < 5000) edtAliqIPI->setText(l.ipi.isEmpty() ? QStringLiteral("0") : l.ipi);
        edtP->setText(l.preco);
        baseST_ent = l.baseSt;
        IcmsST_ent = l.icmsSt;
        AIcmsDest_ent = l.aliqIcmsDest;
        IcmsDest_ent = l.icmsDest;
        Ipi_ent = l.ipiDocumento;
        vProd_ent = l.valorDocumento;
        creditoSimples_ent = l.creditoSimples;
        cstDocumento_ent = l.cstDocumento;
        aliqSt_ent = l.aliqSt;
        baseIcms_ent = l.baseIcms;
        despesaItem_ent = l.despesa;
        ipiCusto_ent = l.ipiCusto;
        if (rotina_local > 1) {
            const QString ncm = Bdfb->SelectUmValor(
                QStringLiteral("select mat_ncm from materiais where mat_id=") + TextoSQL(l.mat_id));
            if (ncm == QStringLiteral("8517.13.00") || ncm == QStringLiteral("8517.14.31") ||
                ncm == QStringLiteral("8523.52.00"))
                edtP->clear();
        }
        // The document's price keeps its ten decimals; the item takes them at its insertion.
        Moeda preco = PrecoDigitado(edtP->text());
        if (preco == Moeda(0)) {
            chbTiraIPI->setChecked(false);
            usouCusto = true;
            preco = TdmoB::MAT_PRCOM(l.mat_id);
            if (preco == Moeda(0)) {
                Moeda digitado;
                if (!PedeValor(digitado,
                               QStringLiteral("Informe o valor unitário para o item\r\"") + l.mat_id +
                                   QStringLiteral(" - ") + edtDm->currentText() + u'"',
                               QStringLiteral("Valor inválido."), u'F', 0))
                    digitado = Moeda(0);
                preco = digitado;
            }
            edtP->setText(FormataMoedaCurta(preco));
        }
        edtDespesaI->setText(FormataMoedaCurta(despesaItem_ent));
        edtStPago->setText(l.stPago);
        if (Bdfb->SelectUmValor(QStringLiteral("select not_xml_importado from notas where not_id=") + nota) ==
            QStringLiteral("S"))
            CFOP_ARMAZENADO = l.cfop.toInt();
        if (!l.requisicao.isEmpty())
            requisicoes += QStringLiteral("Item ") + QString::number(n) + QStringLiteral(" -> Requisição ") +
                           l.requisicao + QStringLiteral(" / ");
        InsereItem();
        LimpaCamposItem();
        edtM->setFocus();
    }
    semSenha.reset();
    // A line typed after the load states nothing of the document: the last loaded line's ST and ICMS went
    // with it once.
    EsqueceValoresDoDocumento();
    if (usouCusto) EmbuteIcmsItens(Get_NotId());

    Moeda totalNota;
    if (LeValorDigitado(edtVN->text(), totalNota) && totalNota > Moeda(0) && !parcelas.isEmpty())
        GravaNoEditor(*this, [&](TransacaoBanco& t) {
            for (const QString& linha : parcelas) {
                const QStringList f = linha.split(u';');
                const QDate vencimento =
                    QDate::fromString(Campo(f, 1).trimmed(), QStringLiteral("dd/MM/yyyy"));
                Moeda valor;
                if (!vencimento.isValid() || !LeValorDigitado(Campo(f, 2).trimmed(), valor)) continue;
                const qint64 dias = DiasParcelaPedido(vencimento, DataHoraServidor);
                t.Executa(
                    QStringLiteral("INSERT INTO PARCELANOTA(PN_ID, NOT_ID, PN_PERCENTUAL, PN_DIAS)VALUES(") +
                    SQLProximoId(QStringLiteral("PARCELANOTA"), QStringLiteral("PN_ID")) + u',' + nota +
                    u',' + NumeroSQL((valor * Moeda(100) / totalNota).ParaDouble()) + u',' +
                    QString::number(dias) + u')');
            }
        });
    QString ic = edtIC->text();
    for (QString obs : observacoes) {
        if (obs.size() > 2) obs = obs.mid(2);
        ic += u' ' + obs;
    }
    if (!requisicoes.isEmpty()) ic += u' ' + requisicoes;
    edtIC->setText(ic);
    if (str_pedido.size() > 23 && !str_pedido.at(23).trimmed().isEmpty()) {
        Moeda despesa;
        if (Moeda::DeTexto(str_pedido.at(23).trimmed(), despesa)) {
            edtDes->setText(FormataValorVirgula(despesa));
            // Spread over the items, on top of their own: the header's expense is their sum (CalculaTotais),
            // so an expense left on the header alone was lost at once.
            GravaNoEditor(*this, [&](TransacaoBanco& t) {
                if (!SomaDespesaItensEmCentavos(t, Get_NotId(), despesa))
                    t.Recusa(MsgDespesaSemItensComValor);
                CalculaTotais(false, true, false);
            });
            AbreItens(Get_NotId());
        }
    }
    str_pedido.clear();
    // the quote and everything the order brought, committed together
    FechaCarga(true);
    if (pedidoAutomatico) {
        cmdFI->click();
        cmdF->click();
    }
}

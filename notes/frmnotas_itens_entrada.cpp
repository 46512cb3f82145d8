// The entry line of the item editor: the product look-up, the quantity, the insertion of an item with
// its taxes, the product search, "Finalizar Ítens", the freight button and the totals kept on screen.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/preco_unitario.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "notes/aliquota_item.h"
#include "notes/dialogos_nota_apoio.h"
#include "notes/estoque_nota.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmnotas_itens_alteracoes.h"
#include "notes/frmreferencias_regras.h"
#include "notes/notas_itens_entrada.h"
#include "notes/notas_itens_lote.h"
#include "notes/notas_itens_totais.h"
#include "notes/pagamentos_nota.h"
#include "production/frmserie1.h"
#include "registries/frmestoque.h"
#include "stock/declaracoes_importacao.h"
#include "stock/movimenta_estoque.h"
#include "taxrules/aliquota_ipi.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/cfop.h"
#include "taxrules/drawback.h"
#include "taxrules/situacao_icms.h"
#include "taxrules/situacao_ipi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <algorithm>

namespace {

const Moeda Cem = Moeda(100);

Moeda LeCampo(const QLineEdit* e, Moeda seInvalido) {
    Moeda m;
    return LeValorDigitado(e->text().trimmed(), m) ? m : seInvalido;
}

// Refuses with a message and the focus on the field named.
void Recusa(const QString& mensagem, QWidget* foco) {
    MostraMensagem(mensagem);
    if (foco) foco->setFocus();
}

bool NcmTelefoneMidia(const QString& ncm) {
    return ncm == QStringLiteral("8517.13.00") || ncm == QStringLiteral("8517.14.31") ||
           ncm == QStringLiteral("8523.52.00");
}

} // namespace

ContextoEntrada TfrmNotaS_Itens::ContextoDaEntrada() const {
    ContextoEntrada c;
    c.not_id = Get_NotId();
    c.cfop = CFOP_ARMAZENADO;
    c.CT = NOT_CT;
    c.tipo = NOT_TIPO.trimmed();
    c.modelo = NOT_MODELO;
    c.ufEmpresa = UFEmpresa;
    c.ufParceiro = edtUF->text().trimmed();
    c.ie = edtIE->text();
    c.p_id = InteiroDigitado(edtPes->text());
    if (c.p_id == 0) c.p_id = P_ID;
    c.diferimento = TEM_DIFERIMENTO;
    c.incidImp = incid_imp;
    c.variacaoPreco = FP_VARIACAO_PRECO;
    // The rates of the note's date; a note without one yet is being made now.
    const QDate dataNota = QDate::fromString(edtD->text().trimmed().left(10), QStringLiteral("dd/MM/yyyy"));
    c.data = dataNota.isValid() ? QDateTime(dataNota, DataHoraServidor.time()) : DataHoraServidor;
    LeGrupoEntrada(c, CNPJEmpresa);
    return c;
}

void TfrmNotaS_Itens::LigaEntrada() {
    for (QLineEdit* e : {edtQ, edtP, edtDespesaI, edtStPago})
        connect(e, &QLineEdit::textChanged, this, [this] { AtualizaTotalLinha(); });
    connect(edtM, &QLineEdit::editingFinished, this, [this] {
        if (edtM->text().trimmed().isEmpty() && !edtM->hasFocus()) LimpaCamposItem();
    });
    connect(edtBCICMS, &QLineEdit::textChanged, this,
            [this] { ExecutaProtegido([this] { edtBCICMSChange(); }); });
    for (QLineEdit* e : {edtVIPI, edtCof})
        connect(e, &QLineEdit::textChanged, this, [this] { ExecutaProtegido([this] { edtVIPIChange(); }); });
}

bool TfrmNotaS_Itens::TeclaEntrada(QObject* objeto, int tecla) {
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    if (objeto == edtM) {
        // A new key means a new product: the line can only be inserted after a new look-up.
        edtDm->clear();
        edtDm->clearEditText();
        if (enter) ProcuraProduto();
        return enter;
    }
    if (!enter) return false;
    if (objeto == edtQ || objeto == edtDespesaI || objeto == edtStPago) {
        QuantidadeEnter();
        return true;
    }
    if (objeto == edtP) {
        InsereItem();
        return true;
    }
    return false;
}

void TfrmNotaS_Itens::ProcuraProduto() {
    if (edtM->text().trimmed().isEmpty()) {
        cmdLClick();
        return;
    }
    edtM->setText(edtM->text().trimmed());
    ProdutoEntrada p;
    if (!LeProdutoEntrada(edtM->text(), p)) {
        const QString doSerie = ProdutoDoNumeroSerie(edtM->text());
        edtM->setFocus();
        if (!doSerie.isEmpty()) {
            edtM->setText(doSerie);
            ProcuraProduto();
        } else {
            cmdLClick();
        }
        return;
    }
    ContextoEntrada c = ContextoDaEntrada();
    if (const QString ato = IsencaoAmostraGratis(c.ufEmpresa, c.cfop, c.data.date()); !ato.isEmpty())
        c.amostraIsenta = PerguntaSN(
            QStringLiteral(
                "A amostra grátis de \"%1\" é de diminuto ou nenhum valor comercial, distribuída "
                "gratuitamente com a gratuidade impressa em destaque e em quantidade de até 20% da "
                "menor embalagem de venda do produto (%2; Convênio ICMS 29/90)?\r\rSim: o ICMS é "
                "isento. Não: o ICMS é tributado.")
                .arg(p.descricao, ato),
            FocoNao);
    const PreparoItem r = PreparaItem(c, p);
    const bool loteVisivel = !c.NFCe() && p.pm == QStringLiteral("S");
    edtLote->clear();
    edtLote->setVisible(loteVisivel);
    for (QLabel* l : panItens->findChildren<QLabel*>())
        if (l->buddy() == edtLote) l->setVisible(loteVisivel);
    if (!r.recusa.isEmpty()) {
        if (r.limpaCodigo) {
            edtM->clear();
            edtM->setFocus();
        }
        if (r.limpaDescricao) {
            edtDm->clear();
            edtDm->clearEditText();
            edtAliqIPI->setText(QStringLiteral("0"));
        }
        MostraMensagem(r.recusa);
        return;
    }
    edtDm->clear();
    edtDm->addItem(r.descricao);
    QStringList outras;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select mde_descricao from materiais_descricoes where mat_pk=") +
            QString::number(p.pk) + QStringLiteral(" order by 1"),
        &outras);
    edtDm->addItems(outras);
    edtDm->setCurrentIndex(0);
    edtAliqIPI->setText(FormataMoedaCurta(r.ipi));
    edtP->setText(r.preco == Moeda(0) ? QStringLiteral("0") : FormataValorVirgula(r.preco));
    PRECO = r.preco;
    campo_inserindo_item_icms_cst = r.cst;
    campo_inserindo_item_icms_rbc = r.rbc;
    mvaSt_Destino = r.mva;
    aliqSt_Destino = r.aliqSt;
    pkProduto_ = p.pk;
    edtQ->setFocus();
    ITN_ID_ALTERACAO_ITEM = 0;
}

void TfrmNotaS_Itens::cmdLClick() {
    int processo = 0;
    QString tipo;
    QChar remOuDev, novoOuPede;
    TCfopClass::ChecaTipoRemessa(CFOP_ARMAZENADO, NOT_CT, tipo, remOuDev, novoOuPede);
    if (remOuDev == u'D')
        processo = Bdfb->SelectUmValor(QStringLiteral("select ind_processo from notas where not_id=") +
                                       QString::number(Get_NotId()))
                       .toInt();
    QString codigo;
    QChar r = LocalizaMaterial(codigo, QStringLiteral("mat_ativo=\"S\""), QString(),
                               NOT_CT >= 101 && NOT_CT <= 104, edtM->text(), processo);
    if (r == u'C') {
        if (Direitos[0] != u'S' && Direitos[5] != u'S') {
            MostraMensagem(MsgSemAcesso);
            return;
        }
        cmdNovoClick();
        codigo.clear();
        AbreFormModal(QStringLiteral("TfrmEstoque"), {}, [&codigo](QDialog& f) {
            if (auto* e = qobject_cast<TfrmEstoque*>(&f)) {
                e->SoCadastrar = u'S';
                e->cboTI->setCurrentIndex(0);
                e->panTi->setEnabled(false);
                QObject::connect(e, &QDialog::finished, e,
                                 [e, &codigo] { codigo = e->edtCodigo->text().trimmed(); });
            }
        });
        if (codigo.isEmpty()) r = u'A';
    }
    if (r == u'A' || codigo.isEmpty() || codigo == QStringLiteral("0")) return;
    edtM->setText(codigo);
    ProcuraProduto();
    if (processo != 0 && pkProduto_ != 0) {
        const QString onde = QStringLiteral(" from industrializacao where ind_processo=") +
                             QString::number(processo) + QStringLiteral(" and mat_pk=") +
                             QString::number(pkProduto_);
        edtQ->setText(Bdfb->SelectUmValor(QStringLiteral("select ind_quant") + onde));
        edtP->setText(Bdfb->SelectUmValor(QStringLiteral("select ind_custo") + onde));
    }
}

void TfrmNotaS_Itens::QuantidadeEnter() {
    const QString digitado = edtQ->text();
    edtQ->setText(QuantidadeDigitada(digitado, QuantFracionada == u'S'));
    Moeda q;
    if (!LeValorDigitado(edtQ->text(), q) || q <= Moeda(0)) {
        MostraMensagem(QStringLiteral("Quantidade inválida.\r\r") + digitado);
        edtQ->setFocus();
        edtQ->clear();
        return;
    }
    const ContextoEntrada c = ContextoDaEntrada();
    if (c.grupo && !c.filialC)
        edtP->setFocus();
    else if (!edtLote->isHidden())
        edtLote->setFocus();
    else
        edtP->setFocus();
}

void TfrmNotaS_Itens::AtualizaTotalLinha() {
    const Moeda q = LeCampo(edtQ, Moeda(0));
    const QString p = PrecoDigitadoExato(edtP->text());
    edtVT->setText(FormataMoedaCurta(ValorDoItem(q, p.isEmpty() ? 0.0 : p.toDouble())));
}

void TfrmNotaS_Itens::InsereItem() {
    const ContextoEntrada c = ContextoDaEntrada();
    const QString codigo = edtM->text().trimmed();
    if (edtDm->currentText().trimmed().isEmpty() || codigo.isEmpty() ||
        campo_inserindo_item_icms_cst.trimmed().isEmpty())
        return Recusa(QStringLiteral("Escolha o ítem."), edtM);
    const bool fracionada = QuantFracionada == u'S';
    const Moeda quant = QuantidadeInsercao(edtQ->text(), fracionada);
    // A refused entry stays as typed, for the operator to see what was refused.
    if (quant <= Moeda(0)) return Recusa(QStringLiteral("Quantidade inválida."), edtQ);
    edtQ->setText(fracionada ? FormataMoedaCurta(quant) : QString::number(quant.Bruto() / Moeda::Escala));
    Moeda preco = PrecoDigitado(edtP->text());
    if (preco <= Moeda(0)) return Recusa(QStringLiteral("Preço inválido."), edtP);
    // The price the item keeps, with every decimal typed or stated (to ten); a price made here below
    // (without IPI, a lot's) is a four-decimal one again.
    QString precoExato = PrecoDigitadoExato(edtP->text());
    const auto precoDoItem = [&] {
        return precoExato.isEmpty() ? preco.ParaDouble() : precoExato.toDouble();
    };
    if (const QString limite = ValoresItemForaDoLimite(quant, preco); !limite.isEmpty())
        return Recusa(limite, quant > Moeda(999999999) ? edtQ : edtP);
    if (FPedeSenhaValorAlto) {
        const QString aviso = AvisoValorAlto(NOT_CT, quant, preco);
        if (!aviso.isEmpty()) {
            MostraMensagem(aviso);
            if (PedeSenha(QStringLiteral("Para confirmar o valor, digite a palavra \"CONFIRMAR\":"), QChar())
                    .trimmed()
                    .toUpper() != QStringLiteral("CONFIRMAR")) {
                edtP->setFocus();
                return;
            }
        }
    }
    // Purpose and produced flag.
    QString cst = campo_inserindo_item_icms_cst;
    const QString cstDocumento = cst;
    const bool comLote = !edtLote->isHidden();
    QChar produzido = comLote ? u'S' : u'N';
    QChar finalidade = comLote ? u'I' : u'C';
    if (c.tipo == QStringLiteral("C") || c.tipo == QStringLiteral("TE") || c.tipo == QStringLiteral("DC")) {
        static const QChar finalidades[] = {u'I', u'C', u'A', u'O'};
        const int i = cboF->currentIndex();
        if (i >= 0 && i < 4) finalidade = finalidades[i];
        if ((finalidade == u'A' || finalidade == u'O') && !cst.isEmpty())
            cst = cst.left(1) + QStringLiteral("90");
    }
    if (finalidade == u'I' && c.grupo && !c.filialC) finalidade = u'C';
    // A Simples Nacional supplier's credit is no ICMS of the operation: the entry's situation is 90, its
    // rate the one the document states (LC 123/2006 art. 23 § 2º; the EFD guide's C170 field 10)
    const bool creditoSimples = creditoSimples_ent && c.cfop < 5000 && !cst.isEmpty();
    if (creditoSimples) cst = cst.left(1) + QStringLiteral("90");
    // a ressarcimento of ST enters under the situation and the ST its document states: nothing is made again
    const bool ressarcimentoSt = TCfopClass::Eh_Cfop_Ressarcimento_St(c.cfop);
    if (ressarcimentoSt && cstDocumento_ent.size() == 3) cst = cstDocumento_ent;
    const bool xmlImportado =
        Bdfb->SelectUmValor(QStringLiteral("select not_xml_importado from notas where not_id=") +
                            QString::number(c.not_id))
            .trimmed() == QStringLiteral("S");
    // the company's own note entered from its authorised XML was issued already: its situation and ICMS rate
    // are the document's, not worked out again from the registry
    const bool emitidaDoXml = xmlImportado && c.cfop > 5000 && cstDocumento_ent.size() == 3;
    if (emitidaDoXml) cst = cstDocumento_ent;
    // The processing a processor charges on its return (x124, x125) credits the ICMS its document stated
    // (LC 87/1996 art. 20), though the return's operation charges none on the goods coming back; a document
    // that states none lets none be credited, under situation 90.
    const bool industrializacaoCobrada = c.cfop < 5000 && (c.cfop % 1000 == 124 || c.cfop % 1000 == 125);
    if (industrializacaoCobrada && AIcmsDest_ent <= Moeda(0) && !cst.isEmpty())
        cst = cst.left(1) + QStringLiteral("90");
    // A document received from its XML credits the tax it charged, at its rate and on its base (LC 87/1996
    // arts. 20 and 23; RICMS/BA art. 309 I), never one worked out again from the registry's state of the
    // supplier (the 4 % of imported goods, Resolução do Senado 13/2012, stays 4 %); an item the company
    // doesn't credit stays without credit.
    const bool icmsDoDocumento = c.cfop < 5000 && cstDocumento_ent.size() == 3 && IcmsDest_ent > Moeda(0) &&
                                 !creditoSimples && !industrializacaoCobrada && !ressarcimentoSt;
    // A purchase the supplier deferred (ICMS51) is a deferred entry for the buyer, who takes the tax on,
    // whatever the registry's situation for selling the goods (the EFD guide's C170 field 10)
    if (!creditoSimples && cstDocumento_ent.endsWith(QLatin1String("51")) && c.cfop < 5000 &&
        !cst.isEmpty() && finalidade != u'A' && finalidade != u'O')
        cst = cst.left(1) + QStringLiteral("51");
    // Goods bought for resale whose substitution the supplier withheld (its 10 or 70, with the ST charged)
    // enter with the tax paid before, whatever the registry says of selling them: 60, CFOP 1.403, no
    // own-ICMS credit (Convênio s/nº de 1970, CFOP group 1.400; Convênio ICMS 142/2018 cláusula décima
    // terceira). An input of the company's production is no such goods: the product it goes into is taxed
    // at its exit, so the supplier's own ICMS is credited (LC 87/1996 art. 20) and the ST, withheld on a
    // sale the regime leaves out (Convênio ICMS 142/2018 cláusula nona: raw material, intermediate product
    // and packaging sold to an industry), stays in the goods' cost.
    const bool stRetidoNoDocumento =
        (cstDocumento_ent.endsWith(QLatin1String("10")) || cstDocumento_ent.endsWith(QLatin1String("70"))) &&
        IcmsST_ent > Moeda(0);
    if (!creditoSimples && stRetidoNoDocumento && c.tipo == QLatin1String("C") && !cst.isEmpty() &&
        finalidade == u'C')
        cst = cst.left(1) + QStringLiteral("60");
    // An addition under a drawback act enters exempt of ICMS, its IPI and contributions suspended.
    const bool drawback = c.cfop < 5000 && !AtoDrawbackDoItemDI(campo_inserindo_item_dii).isEmpty();
    if (drawback && !cst.isEmpty()) {
        cst = cst.left(1) + SituacaoIcmsDrawback;
        edtAliqIPI->setText(QStringLiteral("0"));
    }
    // IPI.
    const Moeda aliqDigitada = LeCampo(edtAliqIPI, Moeda(-1));
    if (aliqDigitada < Moeda(0) || aliqDigitada > AliquotaIpiMaxima())
        return Recusa(QStringLiteral("IPI Inválido."), edtAliqIPI);
    const IpiItem ipi = CalculaIpiItem(c, finalidade, quant, precoDoItem(), aliqDigitada,
                                       LeCampo(edtDespesaI, Moeda(0)), chbTiraIPI->isChecked(), Ipi_ent);
    if (ipi.despesaDoIpi) {
        ipiCusto_ent = Arredonda(ipi.ipiNaDespesa);
        edtDespesaI->setText(FormataMoedaCurta(ipi.despesa));
        edtAliqIPI->setText(QStringLiteral("0"));
    }
    if (ipi.precoSemIpi) {
        preco = ipi.preco;
        precoExato.clear();
        edtP->setText(FormataMoedaCurta(preco));
    }
    const Moeda despesa = LeCampo(edtDespesaI, Moeda(-1));
    if (despesa < Moeda(0)) return Recusa(QStringLiteral("Outras despesas do ítem inválida."), edtDespesaI);

    // Production lot.
    int lote = 0;
    bool componentes = false;
    ProdutoEntrada p;
    if (!LeProdutoEntrada(codigo, p)) return Recusa(QStringLiteral("Escolha o ítem."), edtM);
    if ((c.grupo && !c.filialC) || !comLote) {
        edtLote->clear();
    } else {
        QString textoLote = edtLote->text().trimmed();
        if (textoLote.isEmpty() && p.ns.startsWith(u'P')) {
            QStringList etiquetas = etiqueta_vesko.split(u'§');
            if (!etiquetas.isEmpty() && SoNumeros(etiquetas.last()).isEmpty()) etiquetas.removeLast();
            const QString serie = etiquetas.isEmpty() ? QString() : SoNumeros(etiquetas.last());
            if (!serie.isEmpty()) {
                textoLote =
                    Bdfb->SelectUmValor(QStringLiteral("select LN_ID_E from ns_prod where nsp_id=") + serie)
                        .trimmed();
                if (!textoLote.isEmpty() && c.tipo == QStringLiteral("T")) {
                    Moeda prvenLote;
                    if (!LeValorDigitado(
                            Bdfb->SelectUmValor(QStringLiteral("select lop_prven from lotep where lop_id=") +
                                                TextoSQL(textoLote)),
                            prvenLote))
                        prvenLote = Moeda(0);
                    if (prvenLote > Moeda(0)) {
                        preco = c.ufParceiro == QStringLiteral("BA") ? prvenLote * Moeda::DeBruto(7000)
                                                                     : TdmoB::MAT_PRCOM(codigo);
                        precoExato.clear();
                        edtP->setText(FormataMoedaCurta(preco));
                    }
                }
            }
        }
        if (textoLote.isEmpty()) {
            Moeda pedido;
            if (PedeValor(pedido,
                          QStringLiteral("Informe o número do lote de produção para o ítem ") + codigo + u':',
                          QStringLiteral("Lote inválido."), u'I', 0) &&
                pedido > Moeda(0))
                textoLote = QString::number(pedido.Bruto() / Moeda::Escala);
        }
        edtLote->setText(textoLote);
        if (!textoLote.isEmpty()) {
            // Only a lot the note's confirmation will take: an open one is refused now, not at the end.
            if (!LeInteiroDigitado(textoLote, lote)) lote = 0;
            const QString recusa = NotaS::RecusaLoteItem(lote, codigo);
            if (!recusa.isEmpty()) return Recusa(recusa, edtLote);
            const QString dono = Bdfb->SelectUmValor(QStringLiteral("select P_id from lotep where lop_id=") +
                                                     QString::number(lote))
                                     .trimmed();
            if (!dono.isEmpty() && dono.toInt() != c.p_id &&
                !PerguntaSN(QStringLiteral(
                                "Atenção. Este Lote de Produção foi definido para outro cliente.\r\rDeseja "
                                "mesmo assim selecioná-lo para esta Nota Fiscal?"),
                            FocoNao))
                return edtLote->setFocus();
            const QString loteNota =
                Bdfb->SelectUmValor(QStringLiteral("select LOTE_NOTA from config")).trimmed();
            if (loteNota.startsWith(u'T'))
                componentes = true;
            else if (loteNota.startsWith(u'S'))
                componentes = PerguntaSN(
                    QStringLiteral(
                        "Deseja que os componentes desse produto\rsejam impressos na Nota Fiscal?"),
                    FocoNao);
        } else {
            MostraMensagem(QStringLiteral("Lote de produção não definido para o ítem ") + codigo);
        }
    }

    // Stock of exits.
    bool reservado = false;
    if (ChecaEstoqueItem(c, not_carregada_arq)) {
        if (quant > DisponivelItem(p, ITN_ID_ALTERACAO_ITEM)) {
            if (!PerguntaSN(MsgSemEstoque + QStringLiteral(" este ítem.\r\rDeseja mesmo assim inseri-lo?"),
                            FocoNao)) {
                edtM->setFocus();
                LimpaCamposItem();
                return;
            }
        } else {
            reservado = true;
        }
    }

    // Tax substitution.
    Moeda mva, aliqSt, baseSt, valorSt, rbcSt;
    const QChar digito = cst.size() >= 2 ? cst.at(1) : QChar(u' ');
    if (!ressarcimentoSt && (digito == u'1' || digito == u'3' || digito == u'7')) {
        if (mvaSt_Destino != Moeda(-1)) {
            mva = mvaSt_Destino;
            aliqSt = aliqSt_Destino;
        } else {
            mva = (c.NoEstado() ? p.mvaInt : p.mvaFora) * Cem;
            aliqSt = AliqIcmsInternaST(c.cfop, cst, c.ufParceiro, c.data.date(), p.id);
        }
        rbcSt = ReducaoBaseSt(c, p);
        baseSt =
            BaseStItem(despesa, ValorDoItem(quant, precoDoItem()), LeCampo(edtAliqIPI, Moeda(0)), mva, rbcSt);
    } else if (baseST_ent != Moeda(-1)) {
        baseSt = baseST_ent;
        valorSt = IcmsST_ent;
        // the ressarcimento's ST is booked, with the rate it was withheld at (EFD C170 field 17)
        if (ressarcimentoSt && aliqSt_ent >= Moeda(0)) aliqSt = aliqSt_ent;
    }

    // Labels asked at entry.
    const QString etiquetaAtual = etiqueta_vesko.trimmed();
    if (!xmlImportado && !pedidoAutomatico && c.cfop > 5000 && c.cfop != 5927 && c.grupo && !c.filialA &&
        !c.filialC && (etiquetaAtual.isEmpty() || etiquetaAtual == QStringLiteral("00000000"))) {
        etiqueta_vesko.clear();
        QString resposta;
        const bool computador = p.ncm == QStringLiteral("8471.50.10") ||
                                p.ncm == QStringLiteral("8471.30.12") ||
                                p.ncm == QStringLiteral("8471.30.19");
        if (PedeTexto(computador ? QStringLiteral("Informe o Número de Série:")
                                 : QStringLiteral("Informe a Etiqueta:"),
                      resposta))
            etiqueta_vesko = CortaTexto(resposta, 30);
    }

    // PIS and COFINS of imports.
    ItemInserido it;
    it.diItem = campo_inserindo_item_dii;
    it.importacao = ItemPisCofinsImportacao(c);
    if (it.importacao && drawback) {
        it.cstPis = CstPisCofinsDrawback;
    } else if (it.importacao) {
        Moeda pisAliq = campo_inserindo_item_pis_aliq, cofAliq = campo_inserindo_item_cof_aliq;
        Moeda pisValor = campo_inserindo_item_pis_valor, cofValor = campo_inserindo_item_cof_valor;
        if (cofValor == Moeda(0)) {
            // The rates of the law on the entry's date; the second one with the extra COFINS point.
            const DI::AliquotasPisCofins aliq = DI::AliquotasPorData(c.data.date());
            pisAliq = aliq.pis;
            cofAliq = PerguntaSNTextos(QStringLiteral("Defina a alíquota da COFINS:"), aliq.texto1,
                                       aliq.texto2, FocoSim)
                          ? aliq.cofins1
                          : aliq.cofins2;
            Moeda digitado;
            if (!PedeCentavos(digitado, QStringLiteral("Digite o Valor do COFINS do Ítem:"),
                              QStringLiteral("Valor Inválido."), u'F', 0))
                return;
            cofValor = digitado;
            digitado = PisPropostoImportacao(cofValor, pisAliq, cofAliq);
            if (!PedeCentavos(digitado, QStringLiteral("Digite o Valor do PIS do Ítem:"),
                              QStringLiteral("Valor Inválido."), u'F', digitado.ParaDouble()))
                return;
            pisValor = digitado;
        }
        it.cstPis = c.cfop >= 5000 ? QStringLiteral("49") : QStringLiteral("56");
        it.pisBase = it.cofBase = BasePisCofinsImportacao(cofValor, cofAliq);
        it.pisAliq = pisAliq;
        it.cofAliq = cofAliq;
        it.pisValor = pisValor;
        it.cofValor = cofValor;
    }

    // ICMS rate.
    Moeda aliqIcms;
    if (!(digito == u'6' || (digito == u'9' && c.cfop < 5000))) {
        aliqIcms = AliqIcmsItemNota(c.ufParceiro, cst, c.CT, codigo, c.incidImp, c.diferimento, c.tipo,
                                    c.NaoContribuinte(), c.data.date());
        // The rate's own message was shown; an item is never stored with the rate -1.
        if (aliqIcms < Moeda(0)) return edtM->setFocus();
    }
    if (creditoSimples) aliqIcms = AIcmsDest_ent;
    if (industrializacaoCobrada && AIcmsDest_ent > Moeda(0)) aliqIcms = AIcmsDest_ent;
    if (emitidaDoXml) aliqIcms = AIcmsDest_ent;
    const bool creditaODocumento = icmsDoDocumento && aliqIcms > Moeda(0);
    if (creditaODocumento) aliqIcms = AIcmsDest_ent;

    it.txt_id = TextoProdutoNota(c.tipo, codigo);
    if (!(c.CT <= 200 && !NcmTelefoneMidia(p.ncm))) edtStPago->setText(QStringLiteral("0"));
    const Moeda aliqIpi = LeCampo(edtAliqIPI, Moeda(0));
    it.itn_id = ITN_ID_ALTERACAO_ITEM;
    it.mat_id = codigo;
    it.descricao = edtDm->currentText();
    it.cst = cst;
    // The counter's NFC-e asks no lot, yet a product the company makes is its own production (5.101).
    const QChar finalidadeCfop = c.NFCe() && p.pm == QStringLiteral("S") ? QChar(u'I') : finalidade;
    it.cfop = TCfopClass::acha_cfop_item(c.tipo, c.cfop, cst, finalidadeCfop, c.not_id);
    if (drawback) it.cfop = CfopImportacaoDrawback(it.cfop);
    it.quant = quant;
    it.preco = preco;
    it.precoExato = precoExato;
    it.rbc = campo_inserindo_item_icms_rbc;
    it.aliqIcms = aliqIcms;
    if (creditaODocumento && baseIcms_ent >= Moeda(0)) {
        it.baseIcms = baseIcms_ent;
        it.valorIcms = IcmsDest_ent;
    }
    it.mva = mva;
    it.rbcSt = rbcSt;
    it.baseSt = baseSt;
    it.aliqSt = aliqSt;
    it.valorSt = valorSt;
    it.cstIpi = CstIpiItem(c.cfop, ipi.aliq, p.ncm);
    // A received document that charged no IPI states its situation: the entry's is the same seen from the
    // entry, not the registry's guess from the TIPI (a product missing from it read as exempt).
    if (c.cfop < 5000 && ipi.valor == Moeda())
        if (const QString doDocumento = CstIpiEntradaSemIpi(Ipi_ent.cst); !doDocumento.isEmpty())
            it.cstIpi = doDocumento;
    it.baseIpi = ipi.base;
    it.aliqIpi = aliqIpi;
    it.valorIpi = ipi.valor;
    it.lote = lote;
    it.componentes = componentes;
    it.produzido = produzido;
    it.reservado = reservado;
    it.despesa = despesa;
    // an expense typed over after the IPI moved into it holds no more IPI than it shows
    it.ipiCusto = std::min(ipiCusto_ent, despesa);
    if (it.ipiCusto > Moeda() && c.cfop < 5000) it.cstIpi = CstIpiNoCusto(c.cfop);
    if (drawback) it.cstIpi = CstIpiDrawback;
    it.aliqIcmsDest = AIcmsDest_ent;
    it.icmsDest = IcmsDest_ent;
    // a typed line has no document's ICMS: the one its supplier charged is worked out
    if (IcmsDest_ent <= Moeda(0))
        if (const Moeda icms = IcmsDoDocumentoDigitado(ipi, finalidade, ValorDoItem(quant, precoDoItem()),
                                                       campo_inserindo_item_icms_rbc, aliqIcms);
            icms > Moeda(0)) {
            it.aliqIcmsDest = aliqIcms;
            it.icmsDest = icms;
        }
    // Bought for fixed assets or consumption the item takes no ICMS credit (x90), yet the supplier's
    // document charged it: kept as charged where no XML told it, for what is figured without it (the
    // PIS/COFINS credit base of an electricity bill). A line its received XML gave keeps what the XML
    // charged, none when the supplier deferred or exempted it.
    if (cst != cstDocumento && it.icmsDest == Moeda(0) && c.cfop < 5000 && cstDocumento_ent.isEmpty()) {
        const Moeda aliqDocumento =
            AliqIcmsItemNota(c.ufParceiro, cstDocumento, c.CT, codigo, c.incidImp, c.diferimento, c.tipo,
                             c.NaoContribuinte(), c.data.date());
        if (aliqDocumento > Moeda(0)) {
            it.aliqIcmsDest = aliqDocumento;
            it.icmsDest = IcmsDaOperacao(ValorDoItem(quant, preco.ParaDouble()), Moeda(), aliqDocumento);
        }
    }
    it.stPago = LeCampo(edtStPago, Moeda(0));
    it.valorDocumento = vProd_ent;
    it.etiquetas = etiqueta_vesko;
    InsereItemNota(c.not_id, c.cfop, it, [this] { CalculaTotais(false, true, true); });
    etiqueta_vesko.clear();
    ITN_ID_ALTERACAO_ITEM = 0;
    AbreItens(c.not_id);
    edtM->setFocus();
    LimpaCamposItem();

    // Serial numbers of the lot.
    if (lote <= 0) return;
    QStringList lista;
    const QChar ns = p.ns.isEmpty() ? QChar() : p.ns.at(0);
    if (ns == u'C') {
        lista << QStringLiteral("C");
        Bdfb->Consulta_Em_StringList(
            QStringLiteral("select nsc_id as ns from ns_comp where nsc_e=\"L\" and ln_id_e=") +
                QString::number(lote) + QStringLiteral(" order by nsc_id"),
            &lista);
    } else if (ns == u'P') {
        lista << QStringLiteral("P");
        Bdfb->Consulta_Em_StringList(
            QStringLiteral("select nsp_id as ns from ns_prod where nsp_e=\"L\" and ln_id_e=") +
                QString::number(lote) + QStringLiteral(" order by nsp_id"),
            &lista);
    } else {
        return;
    }
    const int ct = c.CT;
    if (ct <= 104) {
        TdmoB::DefineNS1(c.not_id, 0, u' ', u'0', u'E', false, lista);
    } else if (SaidaSerieDoLote(ct)) {
        Moeda quantLote;
        if (LeValorDigitado(Bdfb->SelectUmValor(QStringLiteral("select lop_quant from lotep where lop_id=") +
                                                QString::number(lote)),
                            quantLote) &&
            quantLote == quant) {
            TdmoB::DefineNS1(c.not_id, 0, u'E', u'N', u'S', false, lista);
        }
    }
}

void TfrmNotaS_Itens::cmdFIClick() {
    panItens->hide();
    pan1->show();
    const QString nota = QString::number(Get_NotId());
    auto moeda = [](const QString& t) {
        Moeda m;
        return LeValorDigitado(t.trimmed(), m) ? m : Moeda(0);
    };
    if (NOT_MODELO == 65 &&
        moeda(
            Bdfb->SelectUmValor(QStringLiteral("select sum(npg_vpag)from notas_pag where not_id=") + nota)) !=
            moeda(Bdfb->SelectUmValor(QStringLiteral("select not_vtotal from notas where not_id=") + nota))) {
        cmdPagClick();
    } else {
        // an NF-e sale with a part paid now asks how, as an NFC-e does
        if (Linhas() > 0 && !pedidoAutomatico &&
            NotaS::ConferePagamentosNota(Get_NotId()) != NotaS::PagamentosNota::Conferem)
            cmdPagClick();
        if (LE == u'E' && Linhas() > 0 &&
            Bdfb->SelectUmValor(QStringLiteral("select not_xml_importado from notas where not_id=") + nota)
                    .trimmed() != QStringLiteral("S") &&
            !pedidoAutomatico && NOT_TIPO.trimmed() != QStringLiteral("DV"))
            cmdTClick();
    }
    const bool devolucao = TCfopClass::Eh_Cfop_Devolucao_Armazenado(CFOP_ARMAZENADO) ||
                           NOT_TIPO.trimmed() == QLatin1String("DV") ||
                           NOT_TIPO.trimmed() == QLatin1String("DC");
    // a return names what it returns, a future sale's delivery its billing: asked as the items are done
    const bool semReferencia =
        devolucao
            ? Bdfb->SelectUmValor(QStringLiteral("select count(*) from notas_nfref where not_id=") + nota) ==
                  QStringLiteral("0")
            : !FaltaReferenciaObrigatoria(Get_NotId(), CFOP_ARMAZENADO).isEmpty();
    if (semReferencia) cmdRefClick();
}

void TfrmNotaS_Itens::cmdFreClick() {
    AlteraValorNota(*this, edtF, QStringLiteral("not_frete"), std::nullopt);
}

void TfrmNotaS_Itens::edtBCICMSChange() {
    if (!Bdfb || Get_NotId() == 0) return;
    Moeda v;
    if (!LeValorDigitado(
            Bdfb->SelectUmValor(
                QStringLiteral("select sum(itn_icms*itn_bc_icms*0.01)from itemns as a where not_id=") +
                QString::number(Get_NotId())),
            v))
        v = Moeda(0);
    edtVICMS->setText(FormataValorVirgula(Arredonda(v)));
}

void TfrmNotaS_Itens::edtVIPIChange() {
    static bool recalculando = false;
    // Silver and read-only as designed; only an editable IPI total recomputes.
    if (recalculando || edtVIPI->isReadOnly() || Get_NotId() == 0) return;
    recalculando = true;
    try {
        CalculaTotais(false, true, false);
    } catch (...) {
        recalculando = false;
        throw;
    }
    recalculando = false;
}

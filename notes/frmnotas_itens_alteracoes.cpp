#include "notes/frmnotas_itens_alteracoes.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/preco_unitario.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/tab_notas.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/dialogos_nota_apoio.h"
#include "notes/estoque_nota.h"
#include "notes/frmitem_impostos.h"
#include "notes/frmnotas_itens.h"
#include "notes/notas_estados.h"
#include "notes/notas_itens_alteracoes.h"
#include "notes/notas_itens_entrada.h"
#include "notes/notas_itens_totais.h"
#include "notes/trava_orcamento.h"
#include "shell/autorizacao_administrador.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/cfop.h"
#include "taxrules/consumidor_final.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace {

// The grid model's column of an item field, shown or hidden (the grid shows the item query through a
// formatting proxy that keeps its columns).
int ColunaCampo(const TfrmNotaS_Itens& f, const QString& campo) {
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(f.grd->model());
    const auto* q = qobject_cast<const QSqlQueryModel*>(proxy ? proxy->sourceModel() : f.grd->model());
    return q ? q->record().indexOf(campo) : -1;
}

int ChaveDaLinha(const TfrmNotaS_Itens& f, int linha) {
    const int c = ColunaCampo(f, QStringLiteral("ITN_ID"));
    if (c < 0 || linha < 0 || linha >= f.Linhas()) return 0;
    return f.grd->model()->index(linha, c).data(Qt::EditRole).toInt();
}

} // namespace

void PosicionaItem(TfrmNotaS_Itens& f, int itn_id) {
    for (int l = 0; l < f.Linhas(); ++l)
        if (ChaveDaLinha(f, l) == itn_id) {
            const QModelIndex atual = f.grd->currentIndex();
            f.grd->setCurrentIndex(f.grd->model()->index(l, atual.isValid() ? atual.column() : 0));
            return;
        }
}

bool PeriodoDaNotaFechado(const TfrmNotaS_Itens& f) {
    const QDate data = QDate::fromString(f.edtD->text().trimmed().left(10), QStringLiteral("dd/MM/yyyy"));
    return data.isValid() && !PeriodoFiscalAberto(QDateTime(data, QTime()));
}

Moeda ValorDoCampo(const QLineEdit* campo) {
    Moeda m;
    return LeValorDigitado(campo->text().trimmed(), m) ? m : Moeda(0);
}

bool ConsultaAutorizada(const TfrmNotaS_Itens& f, std::optional<Autorizacao>& autorizacao) {
    if (f.ModoAlteracao()) return true;
    if (NotaEnviadaAAutoridade(f.Get_NotId()) || !TestaDireito(0)) return false;
    autorizacao = PedeAutorizacao(OperacaoGuardada::AlterarNotaConsultada, MotivoNota(f.Get_NotId()));
    return autorizacao.has_value();
}

namespace {

const QString MsgValorMudouOutraEstacao =
    QStringLiteral("O valor foi alterado em outra estação. Nada foi gravado.");

// A confirmed note changes its CFOP only without an electronic document, for a user with right 74 whom
// an administrator authorizes.
bool CfopDaNotaConfirmadaLiberado(int not_id, std::optional<Autorizacao>& autorizacao) {
    const QString id = QString::number(not_id);
    if (Bdfb->SelectUmValor(QStringLiteral("select not_situacao from notas where not_id=") + id).trimmed() !=
        QStringLiteral("N"))
        return true;
    if (!Bdfb->SelectUmValor(QStringLiteral("select not_status_xml from notas where not_id=") + id)
             .trimmed()
             .isEmpty()) {
        MostraMensagem(QStringLiteral("Não é possível alterar NFe."));
        return false;
    }
    if (!TestaDireito(74)) return false;
    autorizacao = PedeAutorizacao(OperacaoGuardada::TrocarCfopDeNotaConfirmada, MotivoNota(not_id));
    return autorizacao.has_value();
}

// The common steps before a new CFOP is asked: the fiscal lock, a CFOP that may be exchanged, the
// question (no focused) and the conditions of a confirmed note.
bool CfopPodeSerTrocado(const TfrmNotaS_Itens& f, const QString& pergunta,
                        std::optional<Autorizacao>& autorizacao) {
    if (PeriodoDaNotaFechado(f)) return false;
    if (!TCfopClass::PodeTrocarCFOP(f.CFOP_ARMAZENADO)) {
        MostraMensagem(QStringLiteral("Não é possível trocar esse CFOP."));
        return false;
    }
    if (!PerguntaSN(pergunta, FocoNao)) return false;
    return CfopDaNotaConfirmadaLiberado(f.Get_NotId(), autorizacao);
}

// The code typed, accepted when the note's stored CFOP may be exchanged for it today.
bool NovoCfop(const TfrmNotaS_Itens& f, const QString& texto, int atual, const QString& recusa, int& cfop) {
    Moeda digitado;
    if (!PedeValor(digitado, texto, QStringLiteral("CFOP Inválido."), u'I', atual)) return false;
    // Four digits: a larger number would wrap into some other CFOP.
    if (digitado < Moeda(1000) || digitado > Moeda(9999)) {
        MostraMensagem(QStringLiteral("CFOP Inválido."));
        return false;
    }
    cfop = static_cast<int>(digitado.Bruto() / Moeda::Escala);
    if (TCfopClass::TrocaCfop(f.CFOP_ARMAZENADO, cfop, QDateTime(HojeEmpresa(), QTime()))) return true;
    MostraMensagem(recusa);
    return false;
}

struct VisaoCampos {
    const char* nome;
    std::vector<const char*> titulos;
};

const VisaoCampos Visoes[] = {
    {"Geral", {"Ncm", "UN", "Quant.", "Valor Unitario"}},
    {"ICMS",
     {"S.T.", "Red. BC %", "B.C. ICMS", "ICMS %", "Valor ICMS", "%. ICMS Destacado", "V. ICMS Destacado"}},
    {"ICMS ST", {"S.T.", "MVA", "Red. BC ST%", "B.C. ST", "ICMS ST%", "Val. ICMS ST", "ST Pago"}},
    {"IPI", {"CST IPI", "B.C. IPI", "IPI%", "Valor IPI", "Total com IPI"}},
    {"PIS", {"CST PIS", "BC PIS", "Aliq. PIS %", "Valor PIS", "Isensão P/C"}},
    {"COFINS", {"CST COFINS", "BC COFINS", "Aliq. COFINS %", "Valor COFINS", "Isensão P/C"}},
    {"Outros", {"Lote P.", "Comp.", "Indust.", "Reservado", "N° Fluxo", "Despesa Ítem"}},
};

// The radio buttons of the views, built once in the group the form leaves empty.
std::vector<QRadioButton*> BotoesVisao(TfrmNotaS_Itens& f) {
    std::vector<QRadioButton*> botoes;
    for (QRadioButton* b : f.radVC->findChildren<QRadioButton*>())
        botoes.push_back(b);
    if (!botoes.empty()) return botoes;
    TfrmNotaS_Itens* p = &f;
    for (const VisaoCampos& v : Visoes) {
        auto* b = new QRadioButton(QString::fromUtf8(v.nome), f.radVC);
        b->setObjectName(QStringLiteral("radVC_") + QString::fromUtf8(v.nome));
        f.radVC->layout()->addWidget(b);
        QObject::connect(b, &QRadioButton::toggled, &f, [p](bool marcado) {
            if (marcado) ExecutaProtegido([p] { AplicaVisaoCampos(*p); });
        });
        botoes.push_back(b);
    }
    QSignalBlocker quieto(botoes.front());
    botoes.front()->setChecked(true);
    return botoes;
}

} // namespace

void ReivindicaNotaDoEditor(TransacaoBanco& t, const TfrmNotaS_Itens& f) {
    if (f.ModoAlteracao()) return ReivindicaOrcamento(t, f.Get_NotId());
    // A note only consulted: sent to the authority, cancelled or un-cancelled meanwhile, or gone, it is left
    // as it is.
    t.Reivindica(QStringLiteral("update notas set not_dh_c=not_dh_c where not_id=") +
                     QString::number(f.Get_NotId()) + QStringLiteral(" and ") + NotaForaDaAutoridadeSQL(),
                 MsgNotaComAAutoridade);
    t.Reivindica(QStringLiteral("update notas set not_dh_c=not_dh_c where not_id=") +
                     QString::number(f.Get_NotId()) +
                     (f.NOT_CANCELADA ? QStringLiteral(" and not_dh_c is not null")
                                      : QStringLiteral(" and not_dh_c is null")),
                 QStringLiteral("A nota foi cancelada, descancelada ou apagada em outra estação. Nada foi "
                                "alterado."));
}

bool GravaNoEditor(const TfrmNotaS_Itens& f, const std::function<void(TransacaoBanco&)>& grava) {
    return EmTransacao([&](TransacaoBanco& t) {
        ReivindicaNotaDoEditor(t, f);
        grava(t);
    });
}

int ChaveItemSelecionado(const TfrmNotaS_Itens& f) {
    return ChaveDaLinha(f, f.LinhaAtual());
}

void RemoveItemSelecionado(TfrmNotaS_Itens& f) {
    const int item = ChaveItemSelecionado(f);
    if (f.Linhas() == 0 || item == 0) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja remover o ítem selecionado?"), FocoNao)) return;
    const int nota = f.Get_NotId();
    try {
        RemoveItemNota(nota, item, f.CFOP_ARMAZENADO, [&f] { f.CalculaTotais(false, true, true); });
    } catch (...) {
        f.AbreItens(nota);
        throw;
    }
    f.AbreItens(nota);
}

void AlteraItemSelecionado(TfrmNotaS_Itens& f) {
    const int item = ChaveItemSelecionado(f);
    if (f.Linhas() == 0 || item == 0) return;
    const int linha = f.LinhaAtual();
    const auto valor = [&f, linha](const char* campo) {
        const int c = ColunaCampo(f, QLatin1String(campo));
        return c < 0 ? QVariant() : f.grd->model()->index(linha, c).data(Qt::EditRole);
    };
    const auto moeda = [&valor](const char* campo) { return Moeda::DeDouble(valor(campo).toDouble()); };
    // The product looked up as if typed, then the line as the item held it.
    f.edtM->setText(valor("MAT_ID").toString().trimmed());
    f.ProcuraProduto();
    f.edtDm->setEditText(valor("MAT_DESCRICAO").toString());
    f.campo_inserindo_item_icms_cst = valor("CST_ID").toString();
    f.campo_inserindo_item_icms_rbc = moeda("MAT_RBC_ICMS");
    f.campo_inserindo_item_dii = valor("DII_ID").toInt();
    const Moeda ipi = moeda("MAT_IPI");
    f.edtAliqIPI->setText(FormataMoedaCurta(ipi));
    f.edtDespesaI->setText(FormataValorVirgula(moeda("ITN_DESPESA")));
    f.edtQ->setText(FormataMoedaCurta(moeda("ITN_QUANT")));
    const double preco = valor("ITN_PRVEN").toDouble();
    f.edtP->setText(TextoPrecoUnitario(preco, 4).replace(u'.', u','));
    f.edtLote->setText(valor("LOP_ID").isNull() ? QString() : valor("LOP_ID").toString());
    f.edtStPago->setText(FormataValorVirgula(moeda("ITN_ST_PAGO")));
    // A supplier's document's IPI stays the item's while its goods stay as the document states them.
    if (NotaComIpiDoDocumento(f.Get_NotId()))
        f.Ipi_ent = {moeda("ITN_BC_IPI"), moeda("ITN_VIPI"),
                     Arredonda(ValorDoItem(moeda("ITN_QUANT"), preco))};
    f.ipiCusto_ent = moeda("ITN_VIPI_CUSTO");
    f.etiqueta_vesko = TTab_ITEMNS_ETIQUETA::RetornaEtiquetas(item, QStringLiteral("§"));
    // Entry takes the IPI out of the price again.
    if (f.chbTiraIPI->isChecked())
        f.edtP->setText(FormataValor4Virgula(Moeda::DeDouble(preco * (1 + ipi.ParaDouble() / 100))));
    if (AlteracaoZeraPisCofins(f.ContextoDaEntrada().ufParceiro, f.CFOP_ARMAZENADO)) {
        f.campo_inserindo_item_pis_valor = Moeda(0);
        f.campo_inserindo_item_cof_valor = Moeda(0);
    } else {
        f.campo_inserindo_item_pis_valor = moeda("PIS_VALOR");
        f.campo_inserindo_item_cof_valor = moeda("COF_VALOR");
    }
    f.edtP->setFocus();
    f.AtualizaTotalLinha();
    // The row stays until entry writes its replacement under the same key.
    f.ITN_ID_ALTERACAO_ITEM = item;
    f.edtQ->setFocus();
}

void MoveItemSelecionado(TfrmNotaS_Itens& f, bool paraCima) {
    if (!f.ModoAlteracao()) return;
    const int linha = f.LinhaAtual();
    const int a = ChaveDaLinha(f, linha);
    if (a == 0) return;
    const int vizinha = paraCima ? linha - 1 : linha + 1;
    const int b = (vizinha >= 0 && vizinha < f.Linhas()) ? ChaveDaLinha(f, vizinha) : a;
    if (b == 0) return;
    if (!GravaNoEditor(f, [&](TransacaoBanco& t) { TrocaOrdemItens(t, f.Get_NotId(), a, b); })) return;
    f.AbreItens(f.Get_NotId());
    PosicionaItem(f, b);
}

void DetalheImpostosItem(TfrmNotaS_Itens& f) {
    const int item = ChaveItemSelecionado(f);
    if (f.Linhas() == 0 || item == 0) return;
    const bool consulta = !f.ModoAlteracao();
    bool alterou = false;
    AbreFormModal(QStringLiteral("TfrmNotaS_Itens_it"), {}, [&](QDialog& d) {
        auto* it = qobject_cast<TfrmNotaS_Itens_it*>(&d);
        if (!it) return;
        it->CarregaItem(item);
        it->TEM_DIFERIMENTO = f.TEM_DIFERIMENTO;
        it->incid_imp = f.incid_imp;
        it->so_consulta = consulta;
        it->ReivindicaNota = [&f](TransacaoBanco& t) { ReivindicaNotaDoEditor(t, f); };
        // Each stored change of the dialog is seen here, also after an authorisation unlocked it.
        auto totais = it->RecalculaTotais;
        it->RecalculaTotais = [totais, &alterou] {
            if (totais) totais();
            alterou = true;
        };
    });
    if (consulta && !alterou) return;
    GravaNoEditor(f, [&f](TransacaoBanco&) { f.CalculaTotais(false, false, true); });
    f.AbreItens(f.Get_NotId());
    PosicionaItem(f, item);
}

void TrocaCfopItemSelecionado(TfrmNotaS_Itens& f) {
    const int item = ChaveItemSelecionado(f);
    if (f.Linhas() == 0 || item == 0) return;
    std::optional<Autorizacao> autorizacao;
    if (!CfopPodeSerTrocado(f, QStringLiteral("Tem certeza que deseja alterar o CFOP dessa Ítem?"),
                            autorizacao))
        return;
    const int nota = f.Get_NotId();
    const int atual = Bdfb->SelectUmValor(QStringLiteral("select itn_cfop from itemns where itn_id=") +
                                          QString::number(item))
                          .toInt();
    int cfop = 0;
    if (!NovoCfop(f, QStringLiteral("Informe o novo CFOP desse Ítem:"), atual,
                  QStringLiteral("CFOP Inválido para este Ítem."), cfop))
        return;
    QString texto;
    const bool gravou = GravaNoEditor(f, [&](TransacaoBanco& t) {
        texto = GravaCfopItem(t, nota, item, atual, cfop);
        f.CalculaTotais(false, true, true);
    });
    f.AbreItens(nota);
    if (!gravou) return;
    f.MUDOU_CFOP = true;
    f.edtCFOP->setText(texto);
}

void TrocaCfopNota(TfrmNotaS_Itens& f) {
    std::optional<Autorizacao> autorizacao;
    if (!CfopPodeSerTrocado(f, QStringLiteral("Tem certeza que deseja alterar o CFOP dessa Nota?"),
                            autorizacao))
        return;
    int cfop = 0;
    if (!NovoCfop(f, QStringLiteral("Informe nove CFOP dessa Nota:"), f.CFOP_ARMAZENADO,
                  QStringLiteral("CFOP Inválido para esta Nota."), cfop))
        return;
    const int lido = f.CFOP_ARMAZENADO;
    const int nota = f.Get_NotId();
    const bool gravou = GravaNoEditor(f, [&](TransacaoBanco& t) {
        GravaCfopNota(t, nota, lido, cfop);
        f.CFOP_ARMAZENADO = cfop;
        f.CalculaTotais(false, true, true);
    });
    f.AbreItens(nota);
    if (!gravou) {
        f.CFOP_ARMAZENADO = lido;
        return;
    }
    f.edtCFOP->setText(TCfopClass::acha_texto_cfop(cfop));
    f.MUDOU_CFOP = true;
}

void AlteraObservacoesNota(TfrmNotaS_Itens& f) {
    if (!TestaDireito(29)) return;
    const int nota = f.Get_NotId();
    if (!NotaNoPeriodoAberto(nota)) return;
    const QString lido = Bdfb->SelectUmValor(QStringLiteral("select not_obs from notas where not_id=") +
                                             QString::number(nota));
    QString texto = lido;
    if (!PedeTexto(QStringLiteral("Observações:"), texto)) return;
    QString obs;
    if (!GravaNoEditor(f, [&](TransacaoBanco& t) { obs = GravaObservacoesNota(t, nota, lido, texto); }))
        return;
    f.edtO->setText(obs);
}

void AlteraValorNota(TfrmNotaS_Itens& f, QLineEdit* campo, const QString& coluna, std::optional<Moeda> teto) {
    if (PeriodoDaNotaFechado(f)) return;
    std::optional<Autorizacao> autorizacao;
    if (!ConsultaAutorizada(f, autorizacao)) return;
    const Moeda lido = ValorDoCampo(campo);
    Moeda valor = lido;
    if (!PedeCentavos(valor, QStringLiteral("Informe o Valor:"), QStringLiteral("Valor Inválido."), u'F',
                      valor.ParaDouble()))
        return;
    if (valor < Moeda(0) || (teto && valor > *teto)) {
        MostraMensagem(QStringLiteral("Valor Inválido."));
        return;
    }
    const int nota = f.Get_NotId();
    const QString mostrado = campo->text();
    // The value as the field showed it; the totals read it from the field. A consulted note keeps its
    // total.
    if (!GravaNoEditor(f, [&](TransacaoBanco& t) {
            t.Reivindica(QStringLiteral("update notas set ") + coluna + u'=' + NumeroSQL(valor.ParaDouble()) +
                             QStringLiteral(" where not_id=") + QString::number(nota) +
                             QStringLiteral(" and round(coalesce(") + coluna + QStringLiteral(",0),2)=") +
                             NumeroSQL(lido.ParaDouble()),
                         MsgValorMudouOutraEstacao);
            campo->setText(FormataValorVirgula(valor));
            if (f.ModoAlteracao()) f.CalculaTotais(false, true, true);
        })) {
        campo->setText(mostrado);
        return;
    }
    if (f.ModoAlteracao()) f.AbreItens(nota);
}

namespace {

// NOT_USO_DEST of each choice, in the combo box's order.
const QString UsosDestinatario[] = {QString(), UsoRevendaIndustrializacao, UsoConsumoAtivo};

} // namespace

QStringList OpcoesUsoDestinatario() {
    return {QStringLiteral("Pelo CFOP"), QStringLiteral("Revenda ou Industrialização"),
            QStringLiteral("Uso, Consumo ou Ativo Imobilizado")};
}

int IndiceUsoDestinatario(const QString& uso) {
    for (int i = 0; i < static_cast<int>(std::size(UsosDestinatario)); ++i)
        if (UsosDestinatario[i] == uso.trimmed()) return i;
    return 0;
}

void AlteraUsoDestinatario(TfrmNotaS_Itens& f) {
    const int indice = f.cboUsoDest->currentIndex();
    const QString uso = indice >= 0 && indice < static_cast<int>(std::size(UsosDestinatario))
                            ? UsosDestinatario[indice]
                            : QString();
    const auto volta = [&f] {
        const QSignalBlocker bloqueio(f.cboUsoDest);
        f.cboUsoDest->setCurrentIndex(IndiceUsoDestinatario(f.NOT_USO_DEST));
    };
    if (uso == f.NOT_USO_DEST) return;
    if (!f.ModoAlteracao()) return volta();
    if (!GravaNoEditor(f, [&](TransacaoBanco& t) {
            t.Reivindica(QStringLiteral("update notas set not_uso_dest=") +
                             (uso.isEmpty() ? QStringLiteral("null") : TextoSQL(uso)) +
                             QStringLiteral(" where not_id=") + QString::number(f.Get_NotId()) +
                             QStringLiteral(" and coalesce(not_uso_dest,\"\")=") + TextoSQL(f.NOT_USO_DEST),
                         MsgValorMudouOutraEstacao);
            f.CalculaTotais(false, true, false);
        }))
        return volta();
    f.NOT_USO_DEST = uso;
    f.AbreItens(f.Get_NotId());
}

void RedefineDespesaExtra(TfrmNotaS_Itens& f) {
    if (f.NOT_MODELO == 65) return;
    const Moeda lido = ValorDoCampo(f.edtDE);
    Moeda valor = lido;
    if (!PedeCentavos(valor, QStringLiteral("Informe o Valor:"), QStringLiteral("Valor Inválido."), u'F',
                      valor.ParaDouble()))
        return;
    if (valor < Moeda(0)) {
        MostraMensagem(QStringLiteral("Valor Inválido."));
        return;
    }
    if (!GravaNoEditor(f, [&](TransacaoBanco& t) {
            t.Reivindica(QStringLiteral("update notas set not_d_extra=") + NumeroSQL(valor.ParaDouble()) +
                             QStringLiteral(" where not_id=") + QString::number(f.Get_NotId()) +
                             QStringLiteral(" and round(coalesce(not_d_extra,0),2)=") +
                             NumeroSQL(lido.ParaDouble()),
                         MsgValorMudouOutraEstacao);
        }))
        return;
    f.edtDE->setText(FormataValorVirgula(valor));
}

void AcrescentaMensagemPPB(TfrmNotaS_Itens& f) {
    if (f.edtIC->isReadOnly()) return;
    const QString ppb = Bdfb->SelectUmValor(QStringLiteral("select PRO_PPB from config"));
    f.edtIC->setText((f.edtIC->text().trimmed() + QStringLiteral("  ") + ppb).trimmed());
}

void InformaIpiDevolvido(TfrmNotaS_Itens& f) {
    const int item = ChaveItemSelecionado(f);
    if (f.Linhas() == 0 || item == 0) return;
    if (PeriodoDaNotaFechado(f) || !f.ModoAlteracao()) return;
    const int nota = f.Get_NotId();
    Moeda ipiNota;
    if (!LeValorDigitado(Bdfb->SelectUmValor(QStringLiteral("select not_vipi from notas where not_id=") +
                                             QString::number(nota)),
                         ipiNota))
        ipiNota = Moeda(-1);
    if (ipiNota != Moeda(0)) {
        MostraMensagem(QStringLiteral(
            "Não é possível definir o IPI devolvido pois esta nota já tem tributação de IPI."));
        return;
    }
    const QString id = QString::number(item);
    Moeda percentual, valor, total;
    {
        TNQuery q(
            QStringLiteral("select itn_pdevol,itn_vipidevol,itn_quant,itn_prven from itemns where itn_id=") +
            id);
        if (q.Eof()) return;
        percentual = q.Fields(0).AsMoeda();
        valor = q.Fields(1).AsMoeda();
        total = ValorDoItem(q.Fields(2).AsMoeda(), q.Fields(3).AsFloat());
    }
    // The item of this note with the returned IPI it had when asked.
    const QString comoLido = QStringLiteral(" and round(coalesce(itn_pdevol,0),4)=") + percentual.Texto(4) +
                             QStringLiteral(" and round(coalesce(itn_vipidevol,0),4)=") + valor.Texto(4);
    const QString mudou =
        QStringLiteral("O ítem foi alterado ou removido em outra estação. Nada foi alterado.");
    if (percentual == Moeda(0)) percentual = Moeda(100);
    const QString invalido = QStringLiteral("Valor inválido.");
    if (!PedeValor(percentual,
                   QStringLiteral("Imforme o percentual (%) devolvido da mercadoria selecionada:"), invalido,
                   u'F', percentual.ParaDouble()))
        return;
    if (percentual < Moeda(0) || percentual > Moeda(100)) {
        MostraMensagem(invalido);
        return;
    }
    if (percentual == Moeda(0)) {
        if (!GravaNoEditor(f, [&](TransacaoBanco& t) {
                t.Reivindica(
                    QStringLiteral("update itemns set itn_pdevol=null,itn_vipidevol=null where itn_id=") +
                        id + QStringLiteral(" and not_id=") + QString::number(nota) + comoLido,
                    mudou);
                f.CalculaTotais(false, true, true);
            }))
            return;
    } else {
        if (!PedeCentavos(valor,
                          QStringLiteral("Imforme o valor do IPI devolvido da mercadoria selecionada:"),
                          invalido, u'F', valor.ParaDouble()))
            return;
        // At most 35% of the item's value.
        if (valor <= Moeda(0) || valor > total * Moeda::DeBruto(3500)) {
            MostraMensagem(invalido);
            return;
        }
        if (!GravaNoEditor(f, [&](TransacaoBanco& t) {
                t.Reivindica(QStringLiteral("update itemns set itn_pdevol=") + FormataValorPonto(percentual) +
                                 QStringLiteral(",itn_vipidevol=") + FormataValorPonto(valor) +
                                 QStringLiteral(" where itn_id=") + id + QStringLiteral(" and not_id=") +
                                 QString::number(nota) + comoLido,
                             mudou);
                f.CalculaTotais(false, true, true);
            }))
            return;
    }
    f.AbreItens(nota);
    PosicionaItem(f, item);
}

void AlteraIpiNaTela(TfrmNotaS_Itens& f) {
    if (!TestaDireito(0)) return;
    auto autorizacao = PedeAutorizacao(OperacaoGuardada::AlterarIpiDaNota, MotivoNota(f.Get_NotId()));
    if (!autorizacao) return;
    const Moeda antigo = ValorDoCampo(f.edtVIPI);
    Moeda novo = antigo;
    if (!PedeCentavos(novo, QStringLiteral("Informe o Valor do IPI:"), QStringLiteral("IPI Inválido."), u'F',
                      antigo.ParaDouble()))
        return;
    if (novo < Moeda(0)) {
        MostraMensagem(QStringLiteral("IPI Inválido."));
        return;
    }
    f.edtVN->setText(FormataValorVirgula(ValorDoCampo(f.edtVN) - antigo + novo));
    f.edtVIPI->setText(FormataValorVirgula(novo));
    f.autorizacoesDaTela.push_back(std::move(*autorizacao));
}

void AlteraTotalNaTela(TfrmNotaS_Itens& f) {
    if (!TestaDireito(0)) return;
    auto autorizacao = PedeAutorizacao(OperacaoGuardada::AlterarTotalDaNota, MotivoNota(f.Get_NotId()));
    if (!autorizacao) return;
    Moeda total = ValorDoCampo(f.edtVN);
    if (!PedeCentavos(total, QStringLiteral("Informe o Valor do Total:"), QStringLiteral("Valor Inválido."),
                      u'F', total.ParaDouble()))
        return;
    if (total < Moeda(0)) {
        MostraMensagem(QStringLiteral("Valor Inválido."));
        return;
    }
    f.edtVN->setText(FormataValorVirgula(total));
    f.autorizacoesDaTela.push_back(std::move(*autorizacao));
}

void RedefineLoteItem(TfrmNotaS_Itens& f) {
    if (!TestaDireito(29)) return;
    const int item = ChaveItemSelecionado(f);
    if (f.Linhas() == 0 || item == 0) return;
    const QString id = QString::number(item);
    const QString produto =
        Bdfb->SelectUmValor(QStringLiteral("select mat_id from itemns where itn_id=") + id).trimmed();
    if (Bdfb->SelectUmValor(QStringLiteral("select mat_pm from materiais where mat_id=") + TextoSQL(produto))
            .trimmed() != QStringLiteral("S")) {
        MostraMensagem(QStringLiteral("Este produto não é industrializado."));
        return;
    }
    Moeda digitado;
    const int atual =
        Bdfb->SelectUmValor(QStringLiteral("select lop_id from itemns where itn_id=") + id).toInt();
    if (!PedeValor(digitado, QStringLiteral("Digite o Número do Lote:"), QStringLiteral("Número Inválido"),
                   u'I', atual))
        return;
    const QString lote = QString::number(digitado.Bruto() / Moeda::Escala);
    TNQuery q(QStringLiteral("select mat_id from lotep where ") + NotaS::CondicaoLoteUtilizavel +
              QStringLiteral(" and lop_id=") + lote);
    if (q.Eof()) {
        MostraMensagem(QStringLiteral("Lote não está confirmado, está cancelado ou não existe."));
        return;
    }
    if (q.Fields(0).AsString().trimmed() != produto) {
        MostraMensagem(QStringLiteral("O produto do lote é diferente do ítem da nota."));
        if (!PerguntaSN(QStringLiteral("Tem certeza que deseja continuar?"), FocoNao)) return;
    }
    // The lot as it was checked: still confirmed and not cancelled.
    if (!GravaNoEditor(f, [&](TransacaoBanco& t) {
            t.Reivindica(QStringLiteral("update itemns set lop_id=") + lote +
                             QStringLiteral(" where itn_id=") + id +
                             QStringLiteral(" and exists(select 1 from lotep where ") +
                             NotaS::CondicaoLoteUtilizavel + QStringLiteral(" and lop_id=") + lote + u')',
                         QStringLiteral("O lote foi cancelado ou alterado em outra estação. O ítem não foi "
                                        "alterado."));
        }))
        return;
    f.AbreItens(f.Get_NotId());
    PosicionaItem(f, item);
}

void LoteDigitado(TfrmNotaS_Itens& f) {
    const QString texto = f.edtLote->text().trimmed();
    if (texto.isEmpty()) {
        f.edtP->setFocus();
        return;
    }
    int lote = 0;
    const bool numero = LeInteiroDigitado(texto, lote);
    f.edtLote->setText(QString::number(numero ? lote : 0));
    if (numero && lote > 0) {
        f.edtP->setFocus();
        return;
    }
    MostraMensagem(QStringLiteral("Lote Inválido."));
    f.edtLote->setFocus();
    f.edtLote->clear();
}

void AplicaVisaoCampos(TfrmNotaS_Itens& f) {
    const std::vector<QRadioButton*> botoes = BotoesVisao(f);
    const VisaoCampos* visao = &Visoes[0];
    for (size_t i = 0; i < botoes.size(); ++i)
        if (botoes[i]->isChecked()) visao = &Visoes[i];
    QStringList mostrar = {QStringLiteral("Código"), QStringLiteral("Descrição Produto"),
                           QStringLiteral("Cfop"), QStringLiteral("Valor  Total")};
    for (const char* t : visao->titulos)
        mostrar << QString::fromUtf8(t);
    if (visao == &Visoes[3] && f.CFOP_ARMAZENADO > 5000 && TCfopClass::Eh_Cfop_Devolucao(f.CFOP_ARMAZENADO))
        mostrar << QStringLiteral("% Devolvido") << QStringLiteral("Valor IPI Devolvido");
    if (const QAbstractItemModel* m = f.grd->model())
        for (int c = 0; c < m->columnCount(); ++c)
            f.grd->setColumnHidden(c, !mostrar.contains(m->headerData(c, Qt::Horizontal).toString()));
    f.radVC->raise();
}

void TrocaProdutoEmTransito(TfrmNotaS_Itens& f) {
    f.grd->raise(); // the options panel goes behind the grid
    if (f.NOT_MODELO == 65) return;
    if (!TestaDireito(29)) return;
    const int item = ChaveItemSelecionado(f);
    if (f.Linhas() == 0 || item == 0) return;
    if (!NotaNoPeriodoAberto(f.Get_NotId())) return;
    EstadoNota estado;
    if (LeEstadoNota(f.Get_NotId(), estado) && estado.EhEmitida() && NotaComAAutoridade(estado)) {
        MostraMensagem(MsgTrocaProdutoNotaAutorizada);
        return;
    }
    if (!PerguntaSN(QStringLiteral("Esta é uma Nota Fiscal confirmada que está em trânsito.\rTem certeza que "
                                   "deseja trocar o código do ítem selecionado?"),
                    FocoNao))
        return;
    const QString id = QString::number(item);
    const QString codigo =
        Bdfb->SelectUmValor(QStringLiteral("select mat_id from itemns where itn_id=") + id).trimmed();
    const QString ncm =
        Bdfb->SelectUmValor(QStringLiteral("select mat_ncm from materiais where MAT_ID=") + TextoSQL(codigo));
    QString escolhido;
    if (LocalizaMaterial(escolhido,
                         QStringLiteral("mat_ativo=\"S\" and mat_id<>") + TextoSQL(codigo) +
                             QStringLiteral(" and mat_ncm=") + TextoSQL(ncm),
                         QString(), false, QString(), 0) != u'L' ||
        escolhido.isEmpty() || escolhido == QStringLiteral("0"))
        return;
    // The stock of a note in transit moves with its items when it leaves transit or is cancelled: the
    // product is swapped only on a note still in transit, confirmed, not cancelled, not sent by us to the
    // authority (its signed XML names the product), and on the item still of the product read. The note's
    // own row is claimed in that state first, so that another workstation taking the note out of transit,
    // cancelling or sending it is waited for; then all starts again on what it left.
    const QString nota = QString::number(f.Get_NotId());
    if (!EmTransacaoRepetindo([&](TransacaoBanco& t) {
            t.Reivindica(QStringLiteral("update notas set not_id=not_id where not_id=") + nota +
                             QStringLiteral(" and not_posicao=") + TextoSQL(NotaCodigos::PosicaoTransito) +
                             QStringLiteral(" and not_situacao=") + TextoSQL(NotaCodigos::SituacaoNota) +
                             QStringLiteral(" and not_dh_c is null") + DocumentoVivoSQL(QString()) +
                             QStringLiteral(" and (coalesce(not_lan_emi,\"\")<>") +
                             TextoSQL(NotaCodigos::Emitida) + QStringLiteral(" or ") +
                             NotaForaDaAutoridadeSQL(QString()) + u')',
                         MsgTrocaProdutoRecusada);
            t.Reivindica(QStringLiteral("update itemNS set MAT_ID=") + TextoSQL(escolhido) +
                             QStringLiteral(" where itn_ID=") + id + QStringLiteral(" and not_id=") + nota +
                             QStringLiteral(" and MAT_ID=") + TextoSQL(codigo),
                         MsgTrocaProdutoRecusada);
        }))
        return;
    f.AbreItens(f.Get_NotId());
}

void LigaGradeAlteracoes(TfrmNotaS_Itens& f) {
    TfrmNotaS_Itens* p = &f;
    QObject::connect(f.grd, &QAbstractItemView::doubleClicked, &f,
                     [p] { ExecutaProtegido([p] { DetalheImpostosItem(*p); }); });
    if (auto* menu = f.findChild<QMenu*>(QStringLiteral("popGrd"))) {
        menu->addSeparator();
        QAction* cima = menu->addAction(QStringLiteral("Mover Para Cima"));
        cima->setObjectName(QStringLiteral("MoverParaCima1"));
        QAction* baixo = menu->addAction(QStringLiteral("Mover Para Baixo"));
        baixo->setObjectName(QStringLiteral("MoverParaBaixo1"));
        QObject::connect(cima, &QAction::triggered, &f,
                         [p] { ExecutaProtegido([p] { MoveItemSelecionado(*p, true); }); });
        QObject::connect(baixo, &QAction::triggered, &f,
                         [p] { ExecutaProtegido([p] { MoveItemSelecionado(*p, false); }); });
        QAction* lote = menu->addAction(QStringLiteral("Redefinir Lote"));
        lote->setObjectName(QStringLiteral("RedefinirLote1"));
        QObject::connect(lote, &QAction::triggered, &f,
                         [p] { ExecutaProtegido([p] { RedefineLoteItem(*p); }); });
        QAction* cfop = menu->addAction(QStringLiteral("Trocar CFOP Ítem"));
        cfop->setObjectName(QStringLiteral("rocarCFOPtem1"));
        QObject::connect(cfop, &QAction::triggered, &f,
                         [p] { ExecutaProtegido([p] { TrocaCfopItemSelecionado(*p); }); });
    }
    const auto liga = [p](QPushButton* b, std::function<void(TfrmNotaS_Itens&)> h) {
        QObject::connect(b, &QPushButton::clicked, p, [p, h] { ExecutaProtegido([p, h] { h(*p); }); });
    };
    liga(f.cmdDesc, [](TfrmNotaS_Itens& e) {
        // At most the whole note: the current discount plus the current total.
        AlteraValorNota(e, e.edtDesc, QStringLiteral("not_desconto"),
                        ValorDoCampo(e.edtDesc) + ValorDoCampo(e.edtVN));
    });
    liga(f.cmdS,
         [](TfrmNotaS_Itens& e) { AlteraValorNota(e, e.edtS, QStringLiteral("not_seguro"), std::nullopt); });
    liga(f.cmdDE, RedefineDespesaExtra);
    QObject::connect(f.cboUsoDest, &QComboBox::activated, &f,
                     [p] { ExecutaProtegido([p] { AlteraUsoDestinatario(*p); }); });
    liga(f.cmdTC, TrocaCfopNota);
    liga(f.cmdTransito, TrocaProdutoEmTransito);
    liga(f.cmdIPI, AlteraIpiNaTela);
    liga(f.cmdVT, AlteraTotalNaTela);
    QObject::connect(f.InformarIpiDevolvido, &QAction::triggered, &f,
                     [p] { ExecutaProtegido([p] { InformaIpiDevolvido(*p); }); });
    // The complementary information's pop-up menu.
    auto* popIC = new QMenu(&f);
    popIC->setObjectName(QStringLiteral("popIC"));
    QAction* ppb = popIC->addAction(QStringLiteral("Mensagem PPB"));
    ppb->setObjectName(QStringLiteral("MenuItem1"));
    QObject::connect(ppb, &QAction::triggered, &f,
                     [p] { ExecutaProtegido([p] { AcrescentaMensagemPPB(*p); }); });
    f.edtIC->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(f.edtIC, &QWidget::customContextMenuRequested, &f,
                     [p, popIC](QPoint ponto) { popIC->popup(p->edtIC->mapToGlobal(ponto)); });
    QObject::connect(f.edtLote, &QLineEdit::returnPressed, &f,
                     [p] { ExecutaProtegido([p] { LoteDigitado(*p); }); });
    // Enter in the secondary description or the IPI rate goes on to the quantity.
    QObject::connect(f.edtAliqIPI, &QLineEdit::returnPressed, p->edtQ, [p] { p->edtQ->setFocus(); });
    if (QLineEdit* descricao = f.edtDm->lineEdit())
        QObject::connect(descricao, &QLineEdit::returnPressed, p->edtQ, [p] { p->edtQ->setFocus(); });
    // A purpose chosen: on to the first of code, quantity and price still blank.
    QObject::connect(f.cboF, &QComboBox::activated, &f, [p] {
        if (p->edtM->text().trimmed().isEmpty())
            p->edtM->setFocus();
        else if (p->edtQ->text().trimmed().isEmpty())
            p->edtQ->setFocus();
        else
            p->edtP->setFocus();
    });
    // The observations field's own pop-up menu.
    auto* popO = new QMenu(&f);
    popO->setObjectName(QStringLiteral("popO"));
    QAction* obs = popO->addAction(QStringLiteral("Alterar Observaçoes"));
    obs->setObjectName(QStringLiteral("MenuItem2"));
    QObject::connect(obs, &QAction::triggered, &f,
                     [p] { ExecutaProtegido([p] { AlteraObservacoesNota(*p); }); });
    f.edtO->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(f.edtO, &QWidget::customContextMenuRequested, &f,
                     [p, popO](QPoint ponto) { popO->popup(p->edtO->mapToGlobal(ponto)); });
}

void LigaAlteracoesItens(TfrmNotaS_Itens& f) {
    TfrmNotaS_Itens* p = &f;
    QObject::connect(f.cmdA, &QPushButton::clicked, &f,
                     [p] { ExecutaProtegido([p] { AlteraItemSelecionado(*p); }); });
    QObject::connect(f.cmdRI, &QPushButton::clicked, &f,
                     [p] { ExecutaProtegido([p] { RemoveItemSelecionado(*p); }); });
}

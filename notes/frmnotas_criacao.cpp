// The note screen's operation menus and the creation of a quote, which ends in the item editor.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/contabil_nota.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_itens.h"
#include "notes/orcamento_novo.h"
#include "notes/trava_orcamento.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlRecord>

#include <algorithm>
#include <optional>

namespace {

constexpr int DireitoVendaSemPedido = 74; // USU_VENDA_SEM_PED

struct ItemOperacao {
    const char* caption;
    const char* nome;
};

const ItemOperacao Entradas[] = {
    {"Compra", "m101"},
    {"Transferência", "m103"},
    {"Recebimento para Conserto", "m105"},
    {"Recebimento para Troca em Garantia", "m124"},
    {"Recebimento para Demonstração", "m113"},
    {"Recebimento para Industrialização", "m121"},
    {"Entrada por Conta e Ordem de Terceiros", "m123"},
    {"Outras Entradas", "m119"},
    {"Retorno de Venda", "m111"},
    {"Retorno de Envio para Conserto", "m106"},
    {"Retorno de Envio para Troca em Garantia de Compra", "m116"},
    {"Retorno de Envio para Troca em Garantia de Venda", "m115"},
    {"Retorno de Envio para Demonstração", "m109"},
    {"Retorno de Envio para Exposição", "m110"},
    {"Retorno de Envio em Consignação", "m112"},
    {"Retorno de Envio para Industrialização", nullptr},
    {"Retorno de Envio para Locação", "m120"},
};
const ItemOperacao RetornoIndustrializacao[] = {
    {"Mercadoria Utilizada na Industrialização (CFOP e.902)", "m114_902"},
    {"Mercadoria Não Aplicada na Industrialização (CFOP e.903)", "m114_903"},
};
const ItemOperacao Saidas[] = {
    {"Venda", "m217"},
    {"Venda NFC-e", "VendaNFCe"},
    {"Transferência", "m218"},
    {"Envio para Conserto", "m207"},
    {"Envio para Troca em Garantia de Compra", "m234"},
    {"Envio para Troca em Garantia de Venda", "m208"},
    {"Venda para Entrega Futura", "m219"},
    {"Simples Remessa de Venda para Entrega Futura", "m211"},
    {"Envio para Demonstração", "m214"},
    {"Envio para Exposição", "m215"},
    {"Envio em Consignação", "m224"},
    {"Venda Mercadoria Remetida em Consignação", "m227"},
    {"Envio para Industrialização", "m232"},
    {"Envio para Locação", "m238"},
    {"Exportação Drawback", "m217d"},
    {"Saída por Conta e Ordem de Terceiros", "m243"},
    {"Outras Saídas", "m233"},
    {"Devolução de Compra", "m212"},
    {"Devolução de Recebimento para Conserto", "m216"},
    {"Devolução de Recebimento para Troca em Garantia", "m244"},
    {"Devolução de Recebimento para Demonstração", "m231"},
    {"Devolução de Recebimento para Industrialização", nullptr},
};
const ItemOperacao DevolucaoIndustrializacao[] = {
    {"Mercadoria Utilizada na Industrialização (CFOP s.902)", "m239_902"},
    {"Mercadoria Não Aplicada na Industrialização (CFOP s.903)", "m239_903"},
    {"Industrialização efetuada para outra empresa (CFOP s.124)", "m245"},
};

// Items the screen shows or hides by caption (see MontaMenus).
bool ItemPorCaption(const QString& nome) {
    return nome == QLatin1String("VendaNFCe") || nome == QLatin1String("m110") ||
           nome == QLatin1String("m215") || nome == QLatin1String("m227");
}

} // namespace

void TfrmNotaS::MontaMenusOperacoes(QMenu* menu) {
    const auto submenu = [this](QMenu* pai, const char* caption) {
        QMenu* s = pai->addMenu(QString::fromUtf8(caption));
        itens_.insert(QString::fromUtf8(caption), s->menuAction());
        return s;
    };
    const auto item = [this](QMenu* m, const ItemOperacao& op) {
        const QString nome = QString::fromLatin1(op.nome);
        QAction* a = ItemPorCaption(nome) ? Acao(m, QString::fromUtf8(op.caption))
                                          : m->addAction(QString::fromUtf8(op.caption));
        a->setObjectName(nome);
        connect(a, &QAction::triggered, this, [this, a, nome] {
            ExecutaProtegido([&] {
                if (nome == QLatin1String("m217"))
                    m217Click();
                else if (nome == QLatin1String("VendaNFCe"))
                    VendaNFCeClick();
                else
                    NOVA_NOTA2(a);
            });
        });
    };
    const auto monta = [&](QMenu* m, const auto& itens, const auto& sub, const char* captionSub) {
        for (const ItemOperacao& op : itens) {
            if (op.nome) {
                item(m, op);
                continue;
            }
            QMenu* s = m->addMenu(QString::fromUtf8(captionSub));
            for (const ItemOperacao& o : sub)
                item(s, o);
        }
    };
    monta(submenu(menu, "E N T R A D A"), Entradas, RetornoIndustrializacao,
          "Retorno de Envio para Industrialização");
    monta(submenu(menu, "S A I D A"), Saidas, DevolucaoIndustrializacao,
          "Devolução de Recebimento para Industrialização");
}

void TfrmNotaS::NOVA_NOTA2(QAction* Sender) {
    const QString nome = Sender->objectName();
    CriaNota(nome.mid(1, 3).toInt(), QString(Sender->text()).remove(u'&'), nome == QLatin1String("m217d"),
             nome, 0, {}, {}, false, 0, 0, {}, false, {}, {});
}

void TfrmNotaS::m217Click() {
    if (!TestaDireito(DireitoVendaSemPedido)) return;
    CriaNota(217, QStringLiteral("Venda"), false, {}, 0, {}, {}, false, 0, 0, {}, false, {}, {});
}

void TfrmNotaS::VendaNFCeClick() {
    if (!TestaDireito(DireitoVendaSemPedido)) return;
    CriaNota(217, QStringLiteral("Venda NFC-e"), false, QStringLiteral("NFC-e"), 0, {}, {}, false, 0, 0, {},
             false, {}, {});
}

int TfrmNotaS::CriaNota(int CT, const QString& legenda, bool drawback, const QString& nome_menu, int rotina,
                        const QStringList& lista, const QString& xml_pedido, bool pedido_automatico,
                        int not_id, int not_id_ref, const QString& serie, bool xml_proprio,
                        const QString& protocolo, const QString& protocolo_dh) {
    const PedidoOrcamento pedido{CT,    legenda,     drawback,          nome_menu,   rotina,
                                 lista, xml_pedido,  pedido_automatico, not_id,      not_id_ref,
                                 serie, xml_proprio, protocolo,         protocolo_dh};
    CamposPedidoTela campos{p_id_pedido,
                            numero_pedido,
                            str_pedido ? *str_pedido : QStringList(),
                            str_pedido_not_num,
                            str_pedido_emissao,
                            str_pedido_chave,
                            NCX_ID,
                            str_pedido_uf};
    // The screen fields are read and reset even when the creation stops.
    const auto devolve = [&] {
        p_id_pedido = campos.p_id_pedido;
        numero_pedido = campos.numero_pedido;
        str_pedido_not_num = campos.str_pedido_not_num;
        str_pedido_chave = campos.str_pedido_chave;
        str_pedido_uf.clear();
    };
    OrcamentoNovo o;
    try {
        o = CriaOrcamento(pedido, campos);
    } catch (...) {
        devolve();
        throw;
    }
    devolve();
    // Every way to a supplier's NF-e ends in the import that reads its items.
    if (o.importaXML) return ImportaXMLNFe(0, {}, 0, false, {});
    if (o.not_id < 0) return -1;
    // A caller's rows for this quote (an import's person) are stored with it: nothing may stay open across
    // the modal editor, where the user types. An import's document is entered by the editor's opening and
    // committed with the quote and its mark once its items are in, so that a stop halfway leaves nothing.
    TransacaoBanco* aberta = TransacaoBanco::Aberta(*Bdfb);
    const bool comItens =
        str_pedido && std::any_of(str_pedido->cbegin() + std::min<qsizetype>(30, str_pedido->size()),
                                  str_pedido->cend(), [](const QString& l) { return l.startsWith(u'M'); });
    if (aberta && !comItens) aberta->Confirma();
    const auto fechaCarga = [aberta, comItens](bool confirma) {
        if (!aberta || !comItens) return;
        if (confirma)
            aberta->Confirma();
        else
            aberta->Condena();
    };
    const int key = o.not_id;
    // Born locked for this workstation and its connection; held through the editor and given back on every
    // way out, so that a crash while typing leaves a lock the others see abandoned.
    std::optional<TravaOrcamento> trava(std::in_place, key);

    QString caption = legenda;
    if (o.CT == 123) {
        const QString terceiro = Bdfb->SelectUmValor(
            QStringLiteral("select p_nome from cliente where p_id=") + QString::number(o.p_id_est_ter));
        caption += QStringLiteral("   Estoque terceiros: ") + QString::number(o.p_id_est_ter) + u'-' +
                   DescricaoColuna(terceiro.trimmed(), 15, u' ');
    }
    const bool mudouCfop =
        drawback || o.nome_menu == QLatin1String("m114_902") || o.nome_menu == QLatin1String("m114_903") ||
        o.nome_menu == QLatin1String("m239_902") || o.nome_menu == QLatin1String("m239_903");
    const QStringList copiaPedido = str_pedido ? *str_pedido : QStringList();

    qG->clear();
    cbo->setCurrentIndex(int(TipoListaNotas::Orcamentos));
    cboChange(nullptr);
    if (Linhas() > 0) grd->setCurrentIndex(qG->index(Linhas() - 1, 0));
    NotaS::DefineProcessoNota(NotaSelecionada());
    const auto volta = [this, key, &trava] {
        if (str_pedido) str_pedido->clear();
        trava.reset();
        cbo->setCurrentIndex(int(TipoListaNotas::Orcamentos));
        cboChange(nullptr);
        Bdfb->Posiciona_Registro(*grd, QStringLiteral("NOT_ID"), QString::number(key), u'A');
        qGAfterScroll();
    };
    try {
        AbreEditorItens(key, false, windowTitle(), [&](TfrmNotaS_Itens& e) {
            e.pedidoAutomatico = pedido_automatico;
            e.NOT_MODELO = o.modelo;
            e.NOT_TIPO = o.tipo;
            e.NOT_CT = o.CT;
            e.labCT->setText(caption);
            e.edtD->setText(FormataData(DataHoraServidor.date()));
            e.edtIE->setText(o.ie);
            e.edtPes->setText(o.p_id == 0 ? QString() : QString::number(o.p_id));
            e.edtNC->setText(o.nome);
            e.edtNo->setText(o.natureza);
            e.edtUF->setText(o.uf);
            e.CFOP_ARMAZENADO = o.cfop;
            e.edtCFOP->setText(o.textoCfop);
            e.LE = o.lanEmi.isEmpty() ? QChar(u'E') : o.lanEmi.at(0);
            if (!o.numero.isEmpty()) e.edtN->setText(o.numero);
            e.FP_ID = o.fp_id;
            e.edtIC->setText(o.infComplementar.left(200).trimmed());
            e.edtO->setText(o.observacao.left(100).trimmed());
            e.rotina_local = rotina;
            e.MUDOU_CFOP = mudouCfop;
            e.nome_menu = o.nome_menu;
            e.str_pedido = copiaPedido;
            e.fechaCarga = fechaCarga;
        });
    } catch (...) {
        volta();
        throw;
    }
    // an editor that never reached the items leaves the quote as created
    try {
        fechaCarga(true);
    } catch (...) {
        volta();
        throw;
    }
    // The row is born locked for this workstation; the lock ends with the editor.
    volta();
    if (pedido_automatico && NotaSelecionada() == key) cmdTNClick();
    return key;
}

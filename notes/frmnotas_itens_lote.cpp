#include "notes/frmnotas_itens_lote.h"

#include "core/aborta.h"
#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/pede_faixa.h"
#include "core/preco_unitario.h"
#include "core/reivindica_registro.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmnotas_itens_alteracoes.h"
#include "notes/notas_estados.h"
#include "notes/notas_itens_lote.h"
#include "notes/orcamento_novo.h"
#include "production/frmserie1.h"
#include "shell/autorizacao_administrador.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

QString Id(int v) {
    return QString::number(v);
}

enum class Recalculo { Nenhum, Completo, MantemIcms, SoImpostos };

// The operation's writes and the note's totals in one transaction; `escreve` false refuses it and
// nothing stays. On a failure the totals panel shows again what it showed, the grid is reread and the
// failure goes on to the handler's wrapper.
bool OperacaoItens(TfrmNotaS_Itens& f, const std::function<bool(TransacaoBanco&)>& escreve, Recalculo forma,
                   int posiciona = 0) {
    QLineEdit* const campos[] = {f.edtVP,    f.edtVIPI, f.edtDes, f.edtVN,  f.edtBCICMS,
                                 f.edtVICMS, f.edtBC_S, f.edtV_S, f.edtPis, f.edtCof};
    QStringList antes;
    for (QLineEdit* c : campos)
        antes << c->text();
    const int nota = f.Get_NotId();
    try {
        TransacaoBanco t;
        ReivindicaNotaDoEditor(t, f);
        if (!escreve(t)) return false;
        switch (forma) {
        case Recalculo::Completo:
            f.CalculaTotais(false, true, true);
            break;
        case Recalculo::MantemIcms:
            f.CalculaTotais(false, false, true);
            break;
        case Recalculo::SoImpostos:
            f.CalculaTotais(true, true, true);
            break;
        case Recalculo::Nenhum:
            break;
        }
        t.Confirma();
    } catch (...) {
        for (int i = 0; i < antes.size(); ++i)
            campos[i]->setText(antes.at(i));
        f.AbreItens(nota);
        if (posiciona) PosicionaItem(f, posiciona);
        throw;
    }
    f.AbreItens(nota);
    if (posiciona) PosicionaItem(f, posiciona);
    return true;
}

// The operations of a changed note that need items to work on.
bool ComItensEmAlteracao(const TfrmNotaS_Itens& f) {
    return f.ModoAlteracao() && f.Linhas() > 0 && ChaveItemSelecionado(f) != 0;
}

// The item's values of `colunas`, read at once; 0 for each when the item is gone.
QList<double> ColunasItem(int itn_id, const QStringList& colunas) {
    TNQuery q(QStringLiteral("select ") + colunas.join(u',') + QStringLiteral(" from itemns where itn_id=") +
              Id(itn_id));
    QList<double> valores;
    for (qsizetype i = 0; i < colunas.size(); ++i)
        valores << (q.Eof() ? 0 : q.Fields(int(i)).AsFloat());
    return valores;
}

double ColunaItem(int itn_id, const QString& coluna) {
    return ColunasItem(itn_id, {coluna}).first();
}

// Enter on the code, the quantity and the price, as if typed; `antesDoPreco` between the quantity and the
// price.
// A line whose product or quantity was refused goes no further: its message was shown.
void EntraItem(TfrmNotaS_Itens& f, const QString& codigo, const QString& quant, const QString& preco,
               const std::function<void()>& antesDoPreco) {
    f.LimpaCamposItem();
    f.edtM->setText(codigo);
    f.ProcuraProduto();
    if (f.edtDm->currentText().trimmed().isEmpty()) return f.LimpaCamposItem();
    f.edtQ->setText(quant);
    if (antesDoPreco) antesDoPreco();
    f.QuantidadeEnter();
    if (f.edtQ->text().trimmed().isEmpty()) return f.LimpaCamposItem();
    f.edtP->setText(preco);
    f.InsereItem();
}

QString TextoNumero(double v) {
    return QString::number(v, 'g', 15).replace(u'.', u',');
}

// The import-note ICMS changes: in consultation mode only with right 33, an administrator's authorization,
// and never on a note that went to the authority.
// The authorization, kept in `autorizacao`, is recorded by the change's write.
bool AlteracaoIcmsLiberada(const TfrmNotaS_Itens& f, std::optional<Autorizacao>& autorizacao) {
    if (f.Linhas() == 0 || ChaveItemSelecionado(f) == 0) return false;
    if (f.ModoAlteracao()) return true;
    if (NotaEnviadaAAutoridade(f.Get_NotId()) || !TestaDireito(33)) return false;
    autorizacao = PedeAutorizacao(OperacaoGuardada::AlterarIcmsDeNotaConsultada, MotivoNota(f.Get_NotId()));
    return autorizacao.has_value();
}

// A rate with its decimals (Bahia's 20,5 %), as the note keeps it.
bool PedeAliquotaIcms(double atual, Moeda& aliquota) {
    if (!PedeValor(aliquota, QStringLiteral("Digite a nova alíquota:"), QStringLiteral("Alíquota Inválida."),
                   u'F', atual))
        return false;
    if (aliquota < Moeda(0) || aliquota > Moeda(30)) {
        MostraMensagem(QStringLiteral("Alíquota Inválida."));
        return false;
    }
    return true;
}

bool PedeBaseIcms(double atual, Moeda teto, Moeda& base) {
    if (!PedeCentavos(base, QStringLiteral("Digite a base de cálculo:"),
                      QStringLiteral("Base de cálculo Inválida."), u'F', atual))
        return false;
    if (base < Moeda(0) || base > teto) {
        MostraMensagem(QStringLiteral("Base de cálculo Inválida."));
        return false;
    }
    return true;
}

void Liga(QAction* a, TfrmNotaS_Itens& f, std::function<void(TfrmNotaS_Itens&)> acao) {
    TfrmNotaS_Itens* p = &f;
    QObject::connect(a, &QAction::triggered, &f, [p, acao] { ExecutaProtegido([p, acao] { acao(*p); }); });
}

QAction* Entrada(QMenu* menu, const char* nome, const QString& texto, TfrmNotaS_Itens& f,
                 std::function<void(TfrmNotaS_Itens&)> acao) {
    QAction* a = menu->addAction(texto);
    a->setObjectName(QLatin1String(nome));
    Liga(a, f, std::move(acao));
    return a;
}

} // namespace

void MultiplicaTodosValores(TfrmNotaS_Itens& f) {
    if (!ComItensEmAlteracao(f)) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja multiplicar todos os valores por um número?"),
                    FocoNao))
        return;
    Moeda k;
    if (!PedeValor(k, QStringLiteral("Digite o número:"), QStringLiteral("Número Inválido."), u'F', 1))
        return;
    if (k <= Moeda(0)) {
        MostraMensagem(QStringLiteral("Número Inválido"));
        return;
    }
    const int nota = f.Get_NotId();
    OperacaoItens(
        f,
        [nota, k](TransacaoBanco& t) {
            MultiplicaValoresItens(t, nota, k.ParaDouble());
            return true;
        },
        Recalculo::Completo, ChaveItemSelecionado(f));
}

void SomaSubtraiValorRateando(TfrmNotaS_Itens& f) {
    if (!ComItensEmAlteracao(f)) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja alterar o valor da nota?"), FocoNao)) return;
    Moeda valor;
    if (!PedeCentavos(valor, QStringLiteral("Digite o valor a ser alterado:"),
                      QStringLiteral("Valor Inválido."), u'F', 0))
        return;
    RateiaValorItens(f, valor);
}

void RateiaValorItens(TfrmNotaS_Itens& f, Moeda valor) {
    if (valor == Moeda(0)) return;
    const std::optional<double> fator = FatorRateio(valor, ValorDoCampo(f.edtVP));
    // Nothing to share it by, or a subtraction that would leave the items without value or below it.
    if (!fator || *fator <= 0) {
        MostraMensagem(QStringLiteral("Valor Inválido."));
        return;
    }
    const int nota = f.Get_NotId();
    const double k = *fator;
    OperacaoItens(
        f,
        [nota, k](TransacaoBanco& t) {
            MultiplicaValoresItens(t, nota, k);
            return true;
        },
        Recalculo::Completo, ChaveItemSelecionado(f));
}

void TruncaValoresUnitarios(TfrmNotaS_Itens& f, int casas) {
    if (!ComItensEmAlteracao(f)) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja truncar todos os valores unitários?"), FocoNao))
        return;
    const int nota = f.Get_NotId();
    OperacaoItens(
        f,
        [nota, casas](TransacaoBanco& t) {
            TruncaPrecosItens(t, nota, casas);
            return true;
        },
        Recalculo::Completo);
}

void TruncaPisCofins(TfrmNotaS_Itens& f) {
    if (PeriodoDaNotaFechado(f)) return;
    const int nota = f.Get_NotId();
    OperacaoItens(
        f,
        [nota](TransacaoBanco& t) {
            ArredondaPisCofinsNota(t, nota);
            return true;
        },
        Recalculo::Nenhum);
}

void ZeraDespesa(TfrmNotaS_Itens& f) {
    std::optional<Autorizacao> autorizacao;
    if (PeriodoDaNotaFechado(f) || !ConsultaAutorizada(f, autorizacao)) return;
    const int nota = f.Get_NotId();
    OperacaoItens(
        f,
        [nota](TransacaoBanco& t) {
            ZeraDespesasItens(t, nota);
            return true;
        },
        Recalculo::Completo);
}

void AdicionaDespesa(TfrmNotaS_Itens& f) {
    std::optional<Autorizacao> autorizacao;
    if (PeriodoDaNotaFechado(f) || !ConsultaAutorizada(f, autorizacao)) return;
    Moeda valor;
    if (!PedeCentavos(valor, QStringLiteral("Informe o Valor a ser adicionado:"),
                      QStringLiteral("Valor Inválido."), u'F', 0))
        return;
    const Moeda produtos = ValorDoCampo(f.edtVP);
    // A note without products has nothing to share the expense by.
    if (valor == Moeda(0) || produtos == Moeda(0)) {
        MostraMensagem(QStringLiteral("Valor Inválido."));
        return;
    }
    const int nota = f.Get_NotId();
    if (!OperacaoItens(
            f, [&](TransacaoBanco& t) { return RateiaDespesaItens(t, nota, valor, produtos); },
            Recalculo::Completo))
        MostraMensagem(QStringLiteral(
            "Não é possível subtrair esse valor rateando. Despesa de algum ítem insuficiente."));
}

void CarregaMateriaisOutraNota(TfrmNotaS_Itens& f) {
    if (f.panItens->isHidden()) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja carregar os materiais a partir de outra nota?"),
                    FocoNao))
        return;
    int origem = 0;
    if (!PedeInteiroNaFaixa(origem, QStringLiteral("Digite o ID da nota de origem:"),
                            QStringLiteral("ID Inválido."), 1, MaiorNumeroChave, 0))
        return;
    const bool ipiDaOrigem =
        PerguntaSN(QStringLiteral("Deseja adotar o padrão de ipi da nota copiada?"), FocoNao);
    f.chbTiraIPI->setChecked(false);
    struct Linha {
        QString codigo;
        double quant, ipi, preco;
        int cfop;
        Moeda pis, cofins, pisAliq, cofAliq;
    };
    std::vector<Linha> linhas;
    for (TNQuery q(QStringLiteral("select mat_id,itn_quant,mat_ipi,itn_prven,itn_cfop,pis_valor,cof_valor,"
                                  "pis_aliq,cof_aliq from itemns where not_id=") +
                   Id(origem) + QStringLiteral(" order by itn_id"));
         !q.Eof(); q.Next())
        linhas.push_back({q.Fields(0).AsString().trimmed(), q.Fields(1).AsFloat(), q.Fields(2).AsFloat(),
                          q.Fields(3).AsFloat(), q.Fields(4).AsInteger(), q.Fields(5).AsMoeda(),
                          q.Fields(6).AsMoeda(), q.Fields(7).AsMoeda(), q.Fields(8).AsMoeda()});
    static const int importacoes[] = {3101, 3102, 3551, 3556, 7201, 7202, 7553, 7556};
    // The whole load stands or falls together; a refused line is only skipped.
    OperacaoItens(
        f,
        [&](TransacaoBanco&) {
            for (const Linha& l : linhas) {
                EntraItem(f, l.codigo, TextoNumero(l.quant), TextoPrecoUnitario(l.preco).replace(u'.', u','),
                          [&f, &l, ipiDaOrigem] {
                              if (ipiDaOrigem) f.edtAliqIPI->setText(TextoNumero(l.ipi));
                              const bool importacao =
                                  std::find(std::begin(importacoes), std::end(importacoes), l.cfop) !=
                                  std::end(importacoes);
                              f.campo_inserindo_item_pis_valor = importacao ? l.pis : Moeda(0);
                              f.campo_inserindo_item_cof_valor = importacao ? l.cofins : Moeda(0);
                              f.campo_inserindo_item_pis_aliq = importacao ? l.pisAliq : Moeda(0);
                              f.campo_inserindo_item_cof_aliq = importacao ? l.cofAliq : Moeda(0);
                          });
            }
            return true;
        },
        Recalculo::Nenhum);
}

void CarregaMateriaisArquivo(TfrmNotaS_Itens& f) {
    QString arquivo;
    if (!EscolheArquivo(QStringLiteral("Carregar materiais a partir de arquivo"), arquivo) ||
        arquivo.trimmed().isEmpty())
        return;
    CarregaMateriaisDoArquivo(f, arquivo);
}

void CarregaMateriaisDoArquivo(TfrmNotaS_Itens& f, const QString& arquivo) {
    // Items go only into a note being changed, never into one only consulted.
    if (f.panItens->isHidden()) return;
    QStringList linhas;
    CarregaArquivoLista(arquivo, linhas);
    f.not_carregada_arq = true;
    struct Volta {
        TfrmNotaS_Itens& f;
        ~Volta() { f.not_carregada_arq = false; }
    } volta{f};
    // The whole load stands or falls together; a refused line is only skipped.
    OperacaoItens(
        f,
        [&](TransacaoBanco&) {
            for (const QString& linha : linhas) {
                if (linha.trimmed().isEmpty()) continue;
                QStringList campos;
                SeparaTexto(linha, u';', campos);
                // Without a price the line can't be entered as typed.
                if (campos.size() < 3) {
                    MostraMensagem(QStringLiteral("Linha inválida no arquivo:\r\r") + linha);
                    continue;
                }
                campos << QString();
                const QString descricao = campos.at(3);
                EntraItem(f, campos.at(0), campos.at(1), campos.at(2), [&f, &descricao] {
                    if (!descricao.trimmed().isEmpty()) f.edtDm->setEditText(descricao);
                });
            }
            return true;
        },
        Recalculo::Nenhum);
}

void CarregaNumerosSerieLote(TfrmNotaS_Itens& f) {
    if (!ComItensEmAlteracao(f)) return;
    const int lote = static_cast<int>(ColunaItem(ChaveItemSelecionado(f), QStringLiteral("lop_id")));
    if (lote <= 0) return;
    QStringList lista = {QStringLiteral("C")};
    Bdfb->Consulta_Em_StringList(QStringLiteral("select nsc_id from ns_lote where lop_id=") + Id(lote) +
                                     QStringLiteral(" order by nsc_id"),
                                 &lista);
    if (f.NOT_CT <= 104)
        TdmoB::DefineNS1(f.Get_NotId(), 0, u' ', u'0', u'E', false, lista);
    else if (SaidaSerieDoLote(f.NOT_CT))
        TdmoB::DefineNS1(f.Get_NotId(), 0, u'E', u'N', u'S', false, lista);
}

void AlternaIndustrializadoAdquirido(TfrmNotaS_Itens& f) {
    if (!ComItensEmAlteracao(f)) return;
    const auto autorizacao =
        PedeAutorizacao(OperacaoGuardada::AlternarIndustrializadoAdquirido, MotivoNota(f.Get_NotId()));
    if (!autorizacao) return;
    const int item = ChaveItemSelecionado(f);
    const int nota = f.Get_NotId();
    OperacaoItens(
        f,
        [&](TransacaoBanco& t) {
            AlternaIndustrializadoItem(t, nota, item, f.NOT_TIPO, f.CFOP_ARMAZENADO);
            return true;
        },
        Recalculo::Nenhum, item);
}

void AplicaDiferimentoTodos(TfrmNotaS_Itens& f) {
    if (!ComItensEmAlteracao(f)) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja aplicar o Diferimento??"), FocoNao)) return;
    const auto autorizacao = PedeAutorizacao(OperacaoGuardada::AplicarDiferimento, MotivoNota(f.Get_NotId()));
    if (!autorizacao) {
        f.edtP->setFocus();
        return;
    }
    const int nota = f.Get_NotId();
    OperacaoItens(
        f,
        [nota](TransacaoBanco& t) {
            AplicaDiferimentoItens(t, nota);
            return true;
        },
        Recalculo::Completo, ChaveItemSelecionado(f));
}

void AlteraAliquotaIcmsNota(TfrmNotaS_Itens& f) {
    std::optional<Autorizacao> autorizacao;
    if (!AlteracaoIcmsLiberada(f, autorizacao)) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja alterar a alíquota de ICMS dos ítens dessa nota?"),
                    FocoNao))
        return;
    const int item = ChaveItemSelecionado(f);
    Moeda r;
    if (!PedeAliquotaIcms(ColunaItem(item, QStringLiteral("itn_icms")), r)) return;
    const int nota = f.Get_NotId();
    OperacaoItens(
        f,
        [nota, r](TransacaoBanco& t) {
            AliquotaIcmsItens(t, nota, r);
            return true;
        },
        Recalculo::SoImpostos, item);
}

void AlteraAliquotaIcmsSelecionado(TfrmNotaS_Itens& f) {
    std::optional<Autorizacao> autorizacao;
    if (!AlteracaoIcmsLiberada(f, autorizacao)) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja alterar a alíquota de ICMS desse ítem?"), FocoNao))
        return;
    const int item = ChaveItemSelecionado(f);
    Moeda r;
    if (!PedeAliquotaIcms(ColunaItem(item, QStringLiteral("itn_icms")), r)) return;
    const int nota = f.Get_NotId();
    OperacaoItens(
        f,
        [nota, item, r](TransacaoBanco& t) {
            AliquotaIcmsItem(t, nota, item, r);
            return true;
        },
        Recalculo::SoImpostos, item);
}

void AlteraBaseIcmsSelecionado(TfrmNotaS_Itens& f) {
    std::optional<Autorizacao> autorizacao;
    if (!AlteracaoIcmsLiberada(f, autorizacao)) return;
    const int item = ChaveItemSelecionado(f);
    const QList<double> v =
        ColunasItem(item, {QStringLiteral("itn_icms"), QStringLiteral("itn_quant*itn_prven"),
                           QStringLiteral("itn_vipi"), QStringLiteral("itn_bc_icms")});
    if (v.at(0) == 0) {
        MostraMensagem(QStringLiteral("Alíquota de ICMS igual a zero."));
        return;
    }
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja redefinir a base de calculo de ICMS desse ítem?"),
                    FocoNao))
        return;
    const Moeda teto = Moeda::DeDouble(2 * (v.at(1) + v.at(2)));
    Moeda base;
    if (!PedeBaseIcms(v.at(3), teto, base)) return;
    const int nota = f.Get_NotId();
    OperacaoItens(
        f,
        [nota, item, base](TransacaoBanco& t) {
            BaseIcmsItem(t, nota, item, base);
            return true;
        },
        Recalculo::SoImpostos, item);
}

void AlteraBaseIcmsNota(TfrmNotaS_Itens& f) {
    std::optional<Autorizacao> autorizacao;
    if (!AlteracaoIcmsLiberada(f, autorizacao)) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja redefinir a base de calculo de ICMS da Nota?"),
                    FocoNao))
        return;
    Moeda base;
    if (!PedeBaseIcms(ValorDoCampo(f.edtBCICMS).ParaDouble(), ValorDoCampo(f.edtVN) * Moeda(2), base)) return;
    const int nota = f.Get_NotId();
    if (!OperacaoItens(
            f, [&](TransacaoBanco& t) { return BaseIcmsNota(t, nota, base); }, Recalculo::SoImpostos,
            ChaveItemSelecionado(f)))
        MostraMensagem(QStringLiteral("Base de cálculo Inválida."));
}

void AlteraGrauIsencaoPisCofins(TfrmNotaS_Itens& f) {
    if (!TestaDireito(0)) return;
    const QDate data = QDate::fromString(f.edtD->text().trimmed().left(10), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid() || data >= QDate(2016, 1, 1) || f.ModoAlteracao()) return;
    if (f.Linhas() == 0) return;
    const int item = ChaveItemSelecionado(f);
    if (item == 0) return;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja alterar o grau de isenção de Pis/Cofins?"),
                    FocoNao))
        return;
    // The exempt quantity keeps the item's fractions (goods sold by weight).
    const Moeda lido = Moeda::DeDouble(ColunaItem(item, QStringLiteral("itn_ipc_quant")));
    Moeda n;
    if (!PedeValor(n, QStringLiteral("Digite o número:"), QStringLiteral("Número Inválido."), u'F',
                   lido.ParaDouble()))
        return;
    if (n < Moeda(0) || n > Moeda::DeDouble(ColunaItem(item, QStringLiteral("itn_quant")))) {
        MostraMensagem(QStringLiteral("Número Inválido"));
        return;
    }
    const int nota = f.Get_NotId();
    if (!GravaNoEditor(f, [&](TransacaoBanco& t) { GrauIsencaoItem(t, nota, item, lido, n); })) return;
    f.AbreItens(f.Get_NotId());
    PosicionaItem(f, item);
}

void TransformaIpiEmDespesa(TfrmNotaS_Itens& f, bool notaToda) {
    if (!TestaDireito(33)) return;
    const int item = notaToda ? 0 : ChaveItemSelecionado(f);
    if (!notaToda && (f.Linhas() == 0 || item == 0)) return;
    const int nota = f.Get_NotId();
    if (!Bdfb->SelectUmValor(QStringLiteral("select not_status_xml from notas where not_id=") + Id(nota))
             .trimmed()
             .isEmpty()) {
        MostraMensagem(notaToda ? QStringLiteral("Não é possível alterar NFe.")
                                : QStringLiteral("Não é possível alterar NFe emitida."));
        return;
    }
    if (!PerguntaSN(notaToda
                        ? QStringLiteral("Tem certeza que deseja alterar o IPI dessa nota, transformando em "
                                         "despesa?")
                        : QStringLiteral("Tem certeza que deseja alterar o IPI desse ítem, transformando em "
                                         "despesa?"),
                    FocoNao))
        return;
    const auto autorizacao =
        PedeAutorizacao(OperacaoGuardada::TransformarIpiEmDespesa, MotivoNota(f.Get_NotId()));
    if (!autorizacao) return;
    const int cfop = f.CFOP_ARMAZENADO;
    OperacaoItens(
        f,
        [nota, item, cfop](TransacaoBanco& t) {
            IpiEmDespesa(t, nota, item, cfop);
            return true;
        },
        Recalculo::Completo, item);
}

void DefineItemProduzido(TfrmNotaS_Itens& f) {
    const int item = ChaveItemSelecionado(f);
    if (f.Linhas() == 0 || item == 0 || f.CFOP_ARMAZENADO >= 5000) return;
    QString codigo;
    if (LocalizaMaterial(codigo, QStringLiteral("mat_pm=\"S\""), QStringLiteral("Defina o produto:"), false,
                         QString(), 0) != u'L' ||
        codigo.isEmpty() || codigo == QStringLiteral("0"))
        return;
    const int nota = f.Get_NotId();
    if (!GravaNoEditor(f, [&](TransacaoBanco& t) {
            t.Reivindica(QStringLiteral("update itemns set mat_id_producao=") + TextoSQL(codigo) +
                             QStringLiteral(" where itn_id=") + Id(item) + QStringLiteral(" and not_id=") +
                             Id(nota),
                         QStringLiteral("O ítem foi removido em outra estação. Nada foi alterado."));
        }))
        return;
    MostraMensagem(QStringLiteral("Ítem ") + codigo + QStringLiteral(" definido."));
}

void ExportaGradeExcel(TfrmNotaS_Itens& f) {
    f.grd->ParaPlanilha(Bdfb->SelectUmValor(QStringLiteral("select k_planilha_libre from kernel")));
}

void AlteraNotaSemItem(TfrmNotaS_Itens& f) {
    const auto autorizacao =
        PedeAutorizacao(OperacaoGuardada::AlterarNotaSemItens, MotivoNota(f.Get_NotId()));
    if (!autorizacao) return;
    const int nota = f.Get_NotId();
    // the note as it stood when its totals were asked: another workstation's change meanwhile refuses these
    const RegistroLido lida(QStringLiteral("notas"), QStringLiteral("not_id"), Id(nota));
    if (!f.PedeTotaisSemItens()) return;
    const auto v = [](const QLineEdit* e) { return NumeroSQL(ValorDoCampo(e).ParaDouble()); };
    // A new nature of operation is registered with the note's values.
    TransacaoBanco t;
    const QString recusa = QStringLiteral(
        "A nota foi alterada, recebeu ítens ou foi transmitida em outra estação. Nada foi alterado.");
    // Compared before this editor's own claim touches the row.
    if (lida.Confere(t) != EstadoLido::ComoLido) t.Recusa(recusa);
    ReivindicaNotaDoEditor(t, f);
    // The values typed are the note's own while it still has no items nor electronic document, and is as
    // it was read.
    t.Reivindica(
        QStringLiteral("UPDATE NOTAS SET NAT_OP_ID=") + Id(NaturezaOperacaoId(f.edtNo->text().trimmed())) +
            QStringLiteral(",NOT_BC_ICMS_S=") + v(f.edtBC_S) + QStringLiteral(",NOT_V_ICMS_S=") +
            v(f.edtV_S) + QStringLiteral(",NOT_DESPESA=") + v(f.edtDes) + QStringLiteral(",NOT_DESCONTO=") +
            v(f.edtDesc) + QStringLiteral(",NOT_VPIS=") + v(f.edtPis) + QStringLiteral(",NOT_VCOFINS=") +
            v(f.edtCof) + QStringLiteral(",NOT_VIPI=") + v(f.edtVIPI) + QStringLiteral(",NOT_BC_ICMS=") +
            v(f.edtBCICMS) + QStringLiteral(",NOT_V_ICMS=") + v(f.edtVICMS) + QStringLiteral(",NOT_VP=") +
            v(f.edtVP) + QStringLiteral(",NOT_VTOTAL=") + v(f.edtVN) + QStringLiteral(",USU_ID_A=") +
            Id(IdUsuario) + QStringLiteral(" WHERE ") + lida.PelaChave() +
            QStringLiteral(" and not_status_xml is null and not exists(select 1 from itemns where not_id=") +
            Id(nota) + u')',
        recusa);
    t.Confirma();
}

void EmbuteIcmsNosItens(TfrmNotaS_Itens& f, int not_id) {
    std::optional<QString> recusado;
    if (!OperacaoItens(
            f,
            [&](TransacaoBanco& t) {
                recusado = EmbuteIcmsNota(t, not_id);
                return !recusado;
            },
            Recalculo::Completo))
        MostraMensagem(QStringLiteral("Não é possível embutir o ICMS nos preços: o ítem ") + *recusado +
                       QStringLiteral(" não tem valor ou tem ICMS igual ao seu valor."));
}

void LigaOperacoesLote(TfrmNotaS_Itens& f) {
    auto* menu = f.findChild<QMenu*>(QStringLiteral("popGrd"));
    if (!menu) return;
    menu->addSeparator();
    Entrada(menu, "Multiplicartodososvaloresporumnmero1",
            QStringLiteral("Multiplicar todos os valores por um número."), f, MultiplicaTodosValores);
    Entrada(menu, "SomarSubtrairValorRateandonostens1",
            QStringLiteral("Somar / Subtrair Valor Rateando nos Itens"), f, SomaSubtraiValorRateando);
    QMenu* truncar = menu->addMenu(QStringLiteral("Truncar valores unitários"));
    Entrada(truncar, "Emduascasasdecimais1", QStringLiteral("Em duas casas decimais"), f,
            [](TfrmNotaS_Itens& e) { TruncaValoresUnitarios(e, 2); });
    Entrada(truncar, "Emquatrocasasdecimais1", QStringLiteral("Em quatro casas decimais"), f,
            [](TfrmNotaS_Itens& e) { TruncaValoresUnitarios(e, 4); });
    Entrada(menu, "runcarvaloresdePisCofinsdostens1",
            QStringLiteral("Truncar valores de Pis/Cofins dos ítens"), f, TruncaPisCofins);
    Entrada(menu, "Carregarmateriaisapartirdeoutranota1",
            QStringLiteral("Carregar materiais a partir de outra nota"), f, CarregaMateriaisOutraNota);
    Entrada(menu, "Carregarmateriaisapartirdearquivo1",
            QStringLiteral("Carregar materiais a partir de arquivo"), f, CarregaMateriaisArquivo);
    Entrada(menu, "CarregarNmerosdeSrieVinculadosaoLote1",
            QStringLiteral("Carregar Números de Série Vinculados ao Lote"), f, CarregaNumerosSerieLote);
    Entrada(menu, "AlterarGraudeIsenodePisCofins1", QStringLiteral("Alterar Grau de Isenção de Pis/Cofins"),
            f, AlteraGrauIsencaoPisCofins);
    QMenu* ipi = menu->addMenu(QStringLiteral("Transformar IPI Lançado em Despesa"));
    Entrada(ipi, "Detodaanota1", QStringLiteral("De toda a nota"), f,
            [](TfrmNotaS_Itens& e) { TransformaIpiEmDespesa(e, true); });
    Entrada(ipi, "Dotemselecionado1", QStringLiteral("Do ítem selecionado"), f,
            [](TfrmNotaS_Itens& e) { TransformaIpiEmDespesa(e, false); });
    Entrada(menu, "AplicarDiferimentodeICMSemtodosostens1",
            QStringLiteral("Aplicar Diferimento de ICMS em todos os ítens"), f, AplicaDiferimentoTodos);
    Entrada(menu, "ExportarparaExcel1", QStringLiteral("Exportar para Excel"), f, ExportaGradeExcel);

    // The entries the opening shows or hides.
    Liga(f.DefinirItemProduzido, f, DefineItemProduzido);
    Liga(f.AlternarIndustrializado, f, AlternaIndustrializadoAdquirido);
    Liga(f.AlterarNotaSemItem, f, AlteraNotaSemItem);
    if (auto* icms = f.findChild<QMenu*>(QStringLiteral("AlteracoesdeICMS1"))) {
        Entrada(icms, "AlteraralquotadeICMSdetodosostensdanota1",
                QStringLiteral("Alterar alíquota de ICMS de todos os ítens da nota"), f,
                AlteraAliquotaIcmsNota);
        Entrada(icms, "AlterarbasedecalculodeICMStotaldaNota1",
                QStringLiteral("Alterar base de calculo de ICMS total da Nota"), f, AlteraBaseIcmsNota);
        Entrada(icms, "AlteraralquotadeICMSdotemselecionado1",
                QStringLiteral("Alterar alíquota de ICMS do ítem selecionado"), f,
                AlteraAliquotaIcmsSelecionado);
        Entrada(icms, "AlterarbasedeCalculodeICMSdotemselecionado1",
                QStringLiteral("Alterar base de calculo de ICMS do ítem selecionado"), f,
                AlteraBaseIcmsSelecionado);
    }

    // The expense menu just below its button.
    auto* despesa = new QMenu(&f);
    despesa->setObjectName(QStringLiteral("popDespesa"));
    Entrada(despesa, "AdicionarDespesa1", QStringLiteral("Somar / Subtrair Despesa Rateando nos Ítens"), f,
            AdicionaDespesa);
    Entrada(despesa, "ZerarDespesa1", QStringLiteral("Zerar Despesa"), f, ZeraDespesa);
    TfrmNotaS_Itens* p = &f;
    QObject::connect(f.cmdD, &QPushButton::clicked, &f, [p, despesa] {
        const QPoint canto = p->cmdD->mapToGlobal(QPoint(3, p->cmdD->height()));
        despesa->popup(canto);
    });
}

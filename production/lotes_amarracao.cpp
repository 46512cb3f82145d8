// Binding file, component serial substitution and the binding screens' openers.
#include "production/lotes_amarracao.h"

#include "core/aborta.h"
#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/numerosdatas.h"
#include "core/quantidade_por_unidade.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "production/frmnseriea1.h"
#include "production/frmproducao1.h"
#include "production/lotes.h"
#include "production/lotes_alteracoes.h"
#include "production/lotes_apoio.h"
#include "production/lotes_quantidade.h"
#include "production/serie_amarracao.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"
#include "stock/quantidades.h"

#include <QDialog>
#include <QLabel>

namespace {

constexpr int DireitoDefineNS = 57; // USU_D_NS

// The lot's product serials as whole-number texts, in `ordem`.
QStringList SeriesProdutoLote(int lop_id, bool ordenadas) {
    QStringList s;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select cast(nsp_id as bigint)from ns_prod where nsp_e=\"L\" and ln_id_e=") +
            Num(lop_id) + (ordenadas ? QStringLiteral(" order by nsp_id") : QString()),
        &s);
    for (QString& t : s)
        t = t.trimmed();
    return s;
}

bool EhNumeroSerie(const QString& texto, qint64& numero) {
    return LeInteiroDigitado(texto, numero) && numero > 0;
}

QString NaoVinculada(const QString& componente, const QString& maquina) {
    return QStringLiteral("O numero de série ") + componente +
           QStringLiteral(" não foi vinculada á máquina ") + maquina;
}

// A list item with a blank or a comma between double quotes, as a comma text writes it.
QString ItemVirgula(const QString& item) {
    return item.contains(u' ') || item.contains(u',') ? u'"' + item + u'"' : item;
}

struct LoteSerie {
    bool existe = false;
    QString produto;
    Moeda quant;
    QString situacao;
};

LoteSerie LeLote(int lop_id) {
    LoteSerie l;
    TNQuery q(QStringLiteral("select mat_id,lop_quant,lop_situacao from lotep where lop_id=") + Num(lop_id));
    if (q.Eof()) return l;
    l.existe = true;
    l.produto = q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed();
    l.quant = q.FieldByName(QStringLiteral("LOP_QUANT")).AsMoeda();
    l.situacao = q.FieldByName(QStringLiteral("LOP_SITUACAO")).AsString().trimmed();
    return l;
}

} // namespace

bool CarregaArquivoAmarracao(int lop_id, const QStringList& linhas) {
    if (linhas.size() < 2) return false;
    if (linhas[0].left(16).trimmed() != Num(lop_id)) {
        MostraMensagem(QStringLiteral("Esse arquivo não é desse lote."));
        return false;
    }
    QStringList maquinas;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QString m = linhas[i].left(16).trimmed();
        if (!maquinas.contains(m)) maquinas << m;
    }
    QStringList seriesLote = SeriesProdutoLote(lop_id, false);
    const QStringList todasDoLote = seriesLote;
    for (qsizetype i = 0; i < seriesLote.size();) {
        const qsizetype achou = maquinas.indexOf(seriesLote[i]);
        if (achou >= 0) {
            maquinas.removeAt(achou);
            seriesLote.removeAt(i);
        } else {
            ++i;
        }
    }
    const LoteSerie l = LeLote(lop_id);
    const int sobras = int(maquinas.size() + seriesLote.size());
    if (l.quant < Moeda(sobras)) {
        MostraMensagemNumero(l.quant.ParaDouble());
        MostraMensagemNumero(sobras);
        MostraMensagem(QStringLiteral("Número de máquinas do arquivo maior que do lote."));
        return false;
    }
    if (!maquinas.isEmpty()) {
        QStringList itens;
        for (const QString& m : maquinas)
            itens << ItemVirgula(m);
        MostraMensagem(
            QStringLiteral("A seguintes máquinas não existem ou não estão vinculadas a esse lote:") + u'\r' +
            itens.join(u','));
        return false;
    }
    QStringList materiaisLote;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select distinct mat_id from itemlp where lop_id=") + Num(lop_id), &materiaisLote);
    for (QString& m : materiaisLote)
        m = m.trimmed();

    // Every line checked first: a file half bound would leave machines half built.
    struct Ligacao {
        qint64 componente;
        qint64 maquina;
        QString texto;
    };
    std::vector<Ligacao> ligacoes;
    QStringList recusas;
    QList<qint64> usados;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QString maquina = linhas[i].left(16).trimmed();
        const QString componente = linhas[i].mid(16, 16).trimmed();
        qint64 nc = 0, nm = 0;
        const bool numeros = EhNumeroSerie(componente, nc) && EhNumeroSerie(maquina, nm);
        QStringList situacao, pk;
        if (numeros)
            Bdfb->Consulta_Em_StringList(
                QStringLiteral("select ns_situacao,mat_pk from ns_comp where nsc_id=") + Num(nc), &situacao,
                &pk);
        if (!numeros || situacao.isEmpty() || situacao[0].trimmed() != u"E" || usados.contains(nc)) {
            recusas << NaoVinculada(componente, maquina) + QStringLiteral(" porque não está no estoque.");
            continue;
        }
        const QString material = TdmoB::mat_id(pk[0].toInt()).trimmed();
        if (!materiaisLote.contains(material)) {
            recusas << NaoVinculada(componente, maquina) + QStringLiteral(" porque é do ítem \"") + material +
                           QStringLiteral("\" e este não faz parte a estrutura da máquina.");
            continue;
        }
        usados << nc;
        ligacoes.push_back({nc, nm, componente});
    }
    if (!recusas.isEmpty()) {
        MostraMensagem(recusas.join(u'\r') +
                       QStringLiteral("\r\rArquivo não carregado: nenhum número de série foi vinculado."));
        return false;
    }
    try {
        TransacaoBanco t;
        for (const Ligacao& g : ligacoes)
            t.Reivindica(QStringLiteral("update ns_comp set nsc_s=\"L\",ln_id_s=") + Num(g.maquina) +
                             QStringLiteral(",ns_situacao=\"L\" where ns_situacao=\"E\" and nsc_id=") +
                             Num(g.componente),
                         QStringLiteral("O numero de série ") + g.texto +
                             QStringLiteral(" saiu do estoque em outra estação.\rArquivo não carregado."));
        t.Confirma();
    } catch (const AbortaSilencioso&) {
        return false;
    }
    MostraMensagem(QStringLiteral("Arquivo carregado."));
    return true;
}

void CarregarArquivoAmarracao(TfrmProducao1& f) {
    if (f.Linhas() == 0) return;
    QString arquivo;
    if (!EscolheArquivo(QString(), arquivo)) return;
    QStringList linhas;
    CarregaArquivoLista(arquivo, linhas);
    CarregaArquivoAmarracao(f.LoteSelecionado(), linhas);
}

bool SubstituiNumeroSerieLote(int lop_id) {
    const QStringList produtos = SeriesProdutoLote(lop_id, false);
    MostraMensagem(produtos.join(u'\r'));
    if (produtos.isEmpty()) {
        MostraMensagem(QStringLiteral("Este lote não é controlado por número de série."));
        return false;
    }
    QString substituido;
    if (!PedeTexto(QStringLiteral("Informe o Número de série") + u'\r' + QStringLiteral("a ser substituido:"),
                   substituido))
        return false;
    substituido = substituido.trimmed();
    qint64 numero = 0;
    const bool numerico = EhNumeroSerie(substituido, numero);
    QString produto, material;
    bool componente = false;
    for (const QString& p : produtos) {
        MostraMensagem(p);
        if (numerico) {
            material =
                Bdfb->SelectUmValor(QStringLiteral("select b.mat_id from ns_comp a join materiais b on "
                                                   "b.mat_pk=a.mat_pk where a.nsc_s=\"L\" and a.ln_id_s=") +
                                    p + QStringLiteral(" and a.nsc_id=") + Num(numero))
                    .trimmed();
            if (!material.isEmpty()) {
                componente = true;
                produto = p;
                break;
            }
        }
        material =
            Bdfb->SelectUmValor(
                    QStringLiteral("select first 1 b.mat_id from ns_fab a join materiais b on "
                                   "b.mat_pk=a.mat_pk where a.ns_id=") +
                    TextoSQL(substituido.left(30)) +
                    QStringLiteral(" and exists(select 1 from ns_fab_mov m where m.ns_pk=a.ns_pk "
                                   "and(m.ns_tip=\"5\" or m.ns_tip=\"4\" and m.ns_es=\"E\")and m.ns_doc=") +
                    p + u')')
                .trimmed();
        if (!material.isEmpty()) {
            produto = p;
            break;
        }
    }
    if (produto.isEmpty()) {
        MostraMensagem(QStringLiteral("O NS \"") + substituido +
                       QStringLiteral("\" não foi encontrado no lote."));
        return false;
    }
    MostraMensagem(QStringLiteral("Produto ") + produto + QStringLiteral("\rmat_id_ns ") + material + u'\r' +
                   (componente ? QStringLiteral("Componente") : QStringLiteral("Fabricante")));
    QString substituto;
    if (!PedeTexto(QStringLiteral("Informe o Número de série") + u'\r' + QStringLiteral("substituto:"),
                   substituto))
        return false;
    substituto = substituto.trimmed();
    const QString indisponivel =
        QStringLiteral("O NS \"") + substituto + QStringLiteral("\" não disponível para a substituição.");
    if (!componente) {
        const QString m2 =
            Bdfb->SelectUmValor(QStringLiteral("select first 1 b.mat_id from ns_fab a join materiais b on "
                                               "b.mat_pk=a.mat_pk where a.ns_situacao=\"E\" and a.ns_id=") +
                                TextoSQL(substituto.left(30)) +
                                // The same text of another product is no substitute when this product has it.
                                QStringLiteral(" order by iif(b.mat_id=") + TextoSQL(material) +
                                QStringLiteral(",0,1)"))
                .trimmed();
        if (m2.isEmpty()) {
            MostraMensagem(indisponivel);
            return false;
        }
        MostraMensagem(QStringLiteral("mat_id_ns ") + m2 + QStringLiteral("\rFabricante"));
        // Manufacturer serials only learn whether the exchange is possible; nothing is written.
        MostraMensagem(m2 != material ? QStringLiteral("O código do NS substituto é diferente.")
                                      : QStringLiteral("A troca pode ser feita."));
        return false;
    }
    qint64 numeroSubstituto = 0;
    QString m2;
    if (EhNumeroSerie(substituto, numeroSubstituto))
        m2 = Bdfb->SelectUmValor(
                     QStringLiteral("select b.mat_id from ns_comp a join materiais b on b.mat_pk=a.mat_pk "
                                    "where a.nsc_s is null and a.ln_id_s is null and "
                                    "a.ns_situacao=\"E\" and a.nsc_id=") +
                     Num(numeroSubstituto))
                 .trimmed();
    if (m2.isEmpty()) {
        MostraMensagem(indisponivel);
        return false;
    }
    MostraMensagem(QStringLiteral("mat_id_ns_subs ") + m2 + QStringLiteral("\rComponente"));
    if (m2 != material) {
        MostraMensagem(QStringLiteral("O código do NS substituto é diferente."));
        return false;
    }
    MostraMensagem(QStringLiteral("A troca pode ser feita."));
    try {
        TransacaoBanco t;
        t.Reivindica(
            QStringLiteral("update ns_comp set nsc_s=null,ln_id_s=null,ns_situacao=\"E\" where nsc_s=\"L\" "
                           "and ln_id_s=") +
                produto + QStringLiteral(" and nsc_id=") + Num(numero),
            QStringLiteral("O NS \"") + substituido + QStringLiteral("\" não foi encontrado no lote."));
        t.Reivindica(QStringLiteral("update ns_comp set nsc_s=\"L\",ln_id_s=") + produto +
                         QStringLiteral(",ns_situacao=\"L\" where nsc_s is null and ln_id_s is null and "
                                        "ns_situacao=\"E\" and nsc_id=") +
                         Num(numeroSubstituto),
                     indisponivel);
        t.Executa(
            QStringLiteral("insert into lotep_substituicao(ls_id,lop_id,ls_data,mat_id,mat_id_subs,ns_id,"
                           "ns_id_subs,ls_obs,usu_id)values(") +
            SQLProximoId(QStringLiteral("lotep_substituicao"), QStringLiteral("ls_id")) + u',' + Num(lop_id) +
            QStringLiteral(",") + DataSQL(HojeEmpresa()) + QStringLiteral(",") + TextoSQL(material) + u',' +
            TextoSQL(m2) + u',' + TextoSQL(substituido.left(30)) + u',' + TextoSQL(substituto.left(30)) +
            QStringLiteral(",\"\",") + Num(IdUsuario) + u')');
        t.Confirma();
        return true;
    } catch (const AbortaSilencioso&) {
        return false;
    }
}

bool EntradasAmarracao(int lop_id, QStringList& mat, QStringList& descricoes, QStringList& quant,
                       QStringList& tipos, QStringList& entradas) {
    for (TNQuery q(
             QStringLiteral("select a.mat_id,a.ilp_quant,b.mat_descricao,b.mat_ns from itemlp a join "
                            "materiais b on b.mat_id=a.mat_id where b.mat_ns in(\"C\",\"F\") and a.lop_id=") +
             Num(lop_id) + QStringLiteral(" order by a.mat_id,a.ilp_id"));
         !q.Eof(); q.Next()) {
        const QString codigo = q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed();
        const QString descricao = q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString().trimmed();
        const QString tipo = q.FieldByName(QStringLiteral("MAT_NS")).AsString().trimmed();
        const QuantidadePorUnidade quantidade =
            QuantidadePorUnidade::Lida(q.FieldByName(QStringLiteral("ILP_QUANT")).Valor());
        if (!quantidade.SemFracao()) {
            MostraMensagem(
                QStringLiteral("Erro na estrutura do Lote.\r\rO ítem ") + codigo +
                QStringLiteral(" é controlado por número de série e está com quantidade fracionária na "
                               "estrutura."));
            return false;
        }
        const qint64 unidades = quantidade.Bruto() / QuantidadePorUnidade::Escala;
        mat << codigo;
        descricoes << descricao;
        quant << Num(unidades);
        tipos << tipo;
        for (qint64 i = 0; i < unidades; ++i)
            entradas << PreencheDireita(codigo, 20, u' ') + QStringLiteral(" - ") +
                            DescricaoColuna(descricao, 50, u'.') + QStringLiteral(" - ") + tipo +
                            QStringLiteral(" -.");
    }
    return true;
}

void AbreAmarracaoNS(int lop_id, QChar modo) {
    // Read once, here: nothing opens without product serials or bindable lines, and the screen takes
    // what was read.
    SerieAmarracao::Amarracao lido;
    if (!SerieAmarracao::Prepara(lop_id, lido)) return;
    AbreFormModal(QStringLiteral("TfrmNSerieA1"), QString(), [&](QDialog& d) {
        d.setProperty("lop_id", lop_id);
        d.setProperty("TLIMITADA", QString(modo));
        if (auto* f = qobject_cast<TfrmNSerieA1*>(&d)) f->Usa(lido, QString(modo));
    });
}

void AmarracaoProdutoComponentes(TfrmProducao1& f) {
    if (f.Linhas() == 0 || !TestaDireito(DireitoDefineNS)) return;
    if (f.LinhasItens() == 0) return;
    const int lote = f.LoteSelecionado();
    if (LeLote(lote).quant > Moeda()) AbreAmarracaoNS(lote, u'N');
}

void AmarracaoProdutoComponentesLimitada(TfrmProducao1& f) {
    if (f.Linhas() == 0 || !f.ItensCarregados() || f.LinhasItens() == 0) return;
    const int lote = f.LoteSelecionado();
    const LoteSerie l = LeLote(lote);
    if (l.existe && l.situacao != LoteCodigos::Confirmado && l.quant > Moeda()) AbreAmarracaoNS(lote, u'S');
}

void OutrosMateriaisVinculadosAoLote(TfrmProducao1& f) {
    if (f.Linhas() == 0 || !TestaDireito(DireitoDefineNS)) return;
    const int lote = f.LoteSelecionado();
    const LoteSerie l = LeLote(lote);
    if (!l.existe) return;
    const QString rotulo = QStringLiteral("Lote: ") + Num(lote) + QStringLiteral("             Produto: ") +
                           l.produto + u'\n' + TdmoB::MATDESCRICAO(l.produto) + u'\n' +
                           QStringLiteral("Quantidade: ") + QuantidadeTexto(l.quant);
    AbreFormModal(QStringLiteral("TfrmNsLote"), f.windowTitle(), [&](QDialog& d) {
        d.setProperty("lop_id", lote);
        d.setProperty("labMat", rotulo);
        if (auto* lab = d.findChild<QLabel*>(QStringLiteral("labMat"))) lab->setText(rotulo);
    });
}

void SubstituirNumeroSerie(TfrmProducao1& f) {
    if (f.Linhas() == 0 || f.LinhasItens() == 0) return;
    const int lote = f.LoteSelecionado();
    if (LeLote(lote).quant < Moeda(1)) return;
    SubstituiNumeroSerieLote(lote);
}

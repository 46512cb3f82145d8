#include "finance/pedidos_compra.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/frmpedevalor.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "stock/quantidades.h"

#include <QStringList>

#include <optional>

namespace PedidosCompra {

namespace {

QString Id(int id) {
    return QString::number(id);
}

// A number typed in the local format ("1.234,56", "0", "5,2"); false when unreadable or ambiguous ("1.5").
bool LeNumeroLocal(const QString& texto, Moeda& valor) {
    return LeValorDigitado(texto, valor);
}

QString MensagemSituacao(QChar situacao) {
    return QStringLiteral("A situação dessa ordem de compra foi alterada para \"") + NomeSituacao(situacao) +
           QStringLiteral("\".");
}

// The state changed from `lida`, the one the action read and asked about, to `nova`; the message after
// it was stored. Another workstation's change meanwhile is told instead.
bool MudaSituacao(int oc_id, const QString& atribuicoes, QChar lida, QChar nova) {
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        const QChar agora = TravaOrdem(t, oc_id);
        if (agora != lida) t.Recusa(MsgSituacaoMudou(agora));
        t.Reivindica(QStringLiteral("update ordcompra set oc_situacao=") + TextoSQL(QString(nova)) +
                         atribuicoes + QStringLiteral(" where oc_id=") + Id(oc_id) +
                         QStringLiteral(" and oc_situacao=") + TextoSQL(QString(lida)),
                     MsgSituacaoMudou(agora));
    });
    if (gravou) MostraMensagem(MensagemSituacao(nova));
    return gravou;
}

QString ChaveOuNulo(int id) {
    return id < 0 ? QStringLiteral("null") : Id(id);
}

} // namespace

QString NomeSituacao(QChar situacao) {
    switch (situacao.unicode()) {
    case u'0':
        return QStringLiteral("EM ABERTO");
    case u'A':
        return QStringLiteral("APROVADA");
    case u'F':
        return QStringLiteral("FATURADA");
    case u'P':
        return QStringLiteral("RECEBIDA PARCIAL");
    case u'R':
        return QStringLiteral("RECEBIDA");
    default:
        return QStringLiteral("CANCELADA");
    }
}

QChar Situacao(int oc_id) {
    const QString s =
        Bdfb->SelectUmValor(QStringLiteral("select oc_situacao from ordcompra where oc_id=") + Id(oc_id));
    return s.trimmed().isEmpty() ? QChar() : s.trimmed().at(0);
}

QChar TravaOrdem(TransacaoBanco& t, int oc_id) {
    t.Trava(QStringLiteral("update ordcompra set oc_situacao=oc_situacao where oc_id=") + Id(oc_id));
    return Situacao(oc_id);
}

QString MsgSituacaoMudou(QChar agora) {
    if (agora.isNull()) return MsgRegistroApagadoOutraEstacao;
    return QStringLiteral("A situação dessa ordem de compra foi alterada em outra estação para \"") +
           NomeSituacao(agora) + QStringLiteral("\". A operação não foi confirmada.");
}

int QuantidadeItens(int oc_id) {
    return Bdfb->SelectUmValor(QStringLiteral("select count(*) from ordcompra_item where oc_id=") + Id(oc_id))
        .toInt();
}

QString FormataCincoCasas(double valor) {
    const QString t = QString::number(valor, 'f', 5);
    const qsizetype ponto = t.indexOf(u'.');
    QString inteiro = t.left(ponto);
    const bool negativo = inteiro.startsWith(u'-');
    if (negativo) inteiro.remove(0, 1);
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, u'.');
    return (negativo ? QStringLiteral("-") : QString()) + inteiro + u',' + t.mid(ponto + 1);
}

Moeda ValorItem(Moeda quant, double preco) {
    return Moeda::DeDouble(quant.ParaDouble() * preco);
}

QString LinhaParcela(const Parcela& parcela) {
    return FormataData(parcela.data) + QStringLiteral("  ") +
           FormataValorVirgula(parcela.valor).rightJustified(15, u' ');
}

bool LeLinhaParcela(const QString& linha, Parcela& parcela) {
    const QDate dia = QDate::fromString(linha.left(10), QStringLiteral("dd/MM/yyyy"));
    Moeda valor;
    if (!dia.isValid() || !LeNumeroLocal(linha.mid(10), valor)) return false;
    parcela = {dia, valor};
    return true;
}

CampoRecusado ConfereCabecalho(const Cabecalho& c) {
    Moeda frete;
    // The freight is money: reais and centavos, a fraction of a cent told in words.
    if (const bool lido = LeCentavosDigitados(c.frete, frete); !lido || frete < Moeda()) {
        const QString invalido = QStringLiteral("Frete Inválido.");
        MostraMensagem(lido ? invalido : MotivoCentavosRecusados(c.frete, invalido));
        return CampoRecusado::Frete;
    }
    int prazo = 0;
    if (!LeInteiroDigitado(c.prazo, prazo) || prazo < 0) {
        MostraMensagem(QStringLiteral("Prazo de entrega inválido."));
        return CampoRecusado::Prazo;
    }
    return CampoRecusado::Nenhum;
}

QString SQLRecalculaValor(int oc_id) {
    return QStringLiteral("update ordcompra set oc_valor=oc_tx_cambio*coalesce((select "
                          "cast(sum(ioc_quant*ioc_prcom) as numeric(18,4)) from ordcompra_item where "
                          "oc_id=%1),0) where oc_id=%1")
        .arg(oc_id);
}

int GravaOrdem(int oc_id, const Cabecalho& c, bool gravaParcelas, const QList<Parcela>& parcelas) {
    if (ConfereCabecalho(c) != CampoRecusado::Nenhum) return 0;
    Moeda frete, taxa;
    LeNumeroLocal(c.frete, frete);
    // A rate that is not a number of zero or more is stored as null, and so is the order's value.
    const QString taxaSQL = LeNumeroLocal(c.taxa, taxa) && taxa >= Moeda() ? NumeroSQL(taxa.ParaDouble())
                                                                           : QStringLiteral("null");
    int prazo = 0;
    LeInteiroDigitado(c.prazo, prazo);
    const QString modalidade =
        c.modalidade.isNull() ? QStringLiteral("null") : TextoSQL(QString(c.modalidade));
    QStringList lote;
    QString cabecalho; // a change's header, claimed as read
    const bool novo = oc_id == 0;
    if (novo) {
        oc_id = Bdfb->novo_id(QStringLiteral("ordcompra"), QStringLiteral("oc_id"));
        lote << QStringLiteral("insert into ordcompra(oc_id,p_id,oc_valor,oc_lentrega,oc_obs,oc_data,"
                               "oc_situacao,oc_contato,p_id_trans,oc_frete_conta,oc_frete,oc_data_fatur,"
                               "oc_prazo_ent,oc_moeda,oc_tx_cambio,oc_modalidade,usu_id_alter,usu_id) "
                               "values(") +
                    Id(oc_id) + u',' + Id(c.p_id) + QStringLiteral(",0,") + TextoSQL(c.lentrega.left(60)) +
                    u',' + TextoSQL(c.obs.toUpper().left(50)) + QStringLiteral(",") + DataSQL(HojeEmpresa()) +
                    QStringLiteral(",\"0\",") + TextoSQL(c.contato.left(30)) + u',' +
                    ChaveOuNulo(c.p_id_trans) + u',' + TextoSQL(QString(c.freteConta)) + u',' +
                    NumeroSQL(frete.ParaDouble()) + u',' + DataSQL(c.dataFatur) + u',' + Id(prazo) + u',' +
                    TextoSQL(QString(c.moeda)) + u',' + taxaSQL + u',' + modalidade + u',' + Id(IdUsuario) +
                    u',' + Id(IdUsuario) + u')';
    } else {
        cabecalho =
            QStringLiteral("update ordcompra set p_id=") + Id(c.p_id) + QStringLiteral(",oc_lentrega=") +
            TextoSQL(c.lentrega.left(60)) + QStringLiteral(",oc_obs=") + TextoSQL(c.obs.toUpper().left(50)) +
            QStringLiteral(",oc_contato=") + TextoSQL(c.contato.left(30)) + QStringLiteral(",p_id_trans=") +
            ChaveOuNulo(c.p_id_trans) + QStringLiteral(",oc_frete_conta=") + TextoSQL(QString(c.freteConta)) +
            QStringLiteral(",oc_frete=") + NumeroSQL(frete.ParaDouble()) + QStringLiteral(",oc_data_fatur=") +
            DataSQL(c.dataFatur) + QStringLiteral(",oc_prazo_ent=") + Id(prazo) +
            QStringLiteral(",oc_moeda=") + TextoSQL(QString(c.moeda)) + QStringLiteral(",oc_modalidade=") +
            modalidade + QStringLiteral(",usu_id_alter=") + Id(IdUsuario) + QStringLiteral(",oc_tx_cambio=") +
            taxaSQL;
        lote << SQLRecalculaValor(oc_id);
    }
    if (gravaParcelas) {
        lote << QStringLiteral("delete from ordcompra_cp where oc_id=") + Id(oc_id);
        for (const Parcela& p : parcelas)
            lote << QStringLiteral("insert into ordcompra_cp(occ_id,oc_id,occ_data,occ_valor) values(") +
                        SQLProximoId(QStringLiteral("ordcompra_cp"), QStringLiteral("occ_id")) + u',' +
                        Id(oc_id) + u',' + DataSQL(p.data) + u',' + NumeroSQL(p.valor.ParaDouble()) + u')';
    }
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        if (!novo) {
            // Changed only in a state the panel offers it (instalments only while open): another
            // workstation's approval, invoicing or deletion meanwhile is told.
            const QChar agora = TravaOrdem(t, oc_id);
            if (gravaParcelas ? agora != u'0' : agora != u'0' && agora != u'A')
                t.Recusa(MsgSituacaoMudou(agora));
            ReivindicaRegistroLido(t, c.lido, cabecalho);
        }
        t.Executa(lote);
    });
    return gravou ? oc_id : 0;
}

Remocao ApagaOuCancela(int oc_id, QChar vista) {
    if (!TestaDireito(DireitoIA)) return Remocao::Nada;
    const QChar s = Situacao(oc_id);
    // Listed in one state and found in another that offers nothing: another workstation moved it.
    if (!vista.isNull() && s != vista && s != u'0' && s != u'A' && s != u'F') {
        MostraMensagem(MsgSituacaoMudou(s));
        return Remocao::Nada;
    }
    if (s == u'0' || s == u'A') {
        if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar essa ordem de compra?"), FocoNao))
            return Remocao::Nada;
        // Items, instalments and receipts go with the order (cascading keys); only in the state asked
        // about.
        const bool apagou = EmTransacao([&](TransacaoBanco& t) {
            const QChar agora = TravaOrdem(t, oc_id);
            if (agora != s) t.Recusa(MsgSituacaoMudou(agora));
            t.Reivindica(QStringLiteral("delete from Ordcompra where oc_id=") + Id(oc_id) +
                             QStringLiteral(" and oc_situacao=") + TextoSQL(QString(s)),
                         MsgSituacaoMudou(agora));
        });
        return apagou ? Remocao::Apagada : Remocao::Nada;
    }
    if (s == u'F') {
        if (!PerguntaSN(QStringLiteral("Tem certeza que deseja cancelar essa ordem de compra?"), FocoNao))
            return Remocao::Nada;
        return MudaSituacao(oc_id, QStringLiteral(",usu_id_aprv=") + Id(IdUsuario), s, u'C')
                   ? Remocao::Cancelada
                   : Remocao::Nada;
    }
    return Remocao::Nada;
}

namespace {

// Locks the order and checks it is still open (and of the kind read, when given): items change only on
// an open order. Another workstation's approval, change or deletion meanwhile is told.
void ClamaOrdemAberta(TransacaoBanco& t, int oc_id, const std::optional<QString>& modalidadeLida = {}) {
    const QChar agora = TravaOrdem(t, oc_id);
    if (agora != u'0') t.Recusa(MsgSituacaoMudou(agora));
    if (modalidadeLida &&
        Bdfb->SelectUmValor(QStringLiteral("select oc_modalidade from ordcompra where oc_id=") + Id(oc_id))
                .trimmed() != *modalidadeLida)
        t.Recusa(MsgRegistroAlteradoOutraEstacao);
}

bool GravaItemClamando(int oc_id, const QString& mat_id, const QString& descricao, Moeda quant, double preco,
                       const std::optional<QString>& modalidadeLida) {
    return EmTransacao([&](TransacaoBanco& t) {
        ClamaOrdemAberta(t, oc_id, modalidadeLida);
        t.Executa(QStringLiteral("insert into ordcompra_item(oci_id,oc_id,mat_id,mat_descricao,ioc_quant,"
                                 "ioc_prcom,ioc_quant_r) values(") +
                  SQLProximoId(QStringLiteral("ordcompra_item"), QStringLiteral("oci_id")) + u',' +
                  Id(oc_id) + u',' + (mat_id.isEmpty() ? QStringLiteral("null") : TextoSQL(mat_id)) + u',' +
                  TextoSQL(descricao.left(100)) + u',' + quant.Texto(4) + u',' + NumeroSQL(preco) +
                  QStringLiteral(",0)"));
        t.Executa(SQLRecalculaValor(oc_id));
    });
}

} // namespace

bool GravaItem(int oc_id, const QString& mat_id, const QString& descricao, Moeda quant, double preco) {
    return GravaItemClamando(oc_id, mat_id, descricao, quant, preco, std::nullopt);
}

bool InsereItem(int oc_id, const std::function<QString()>& escolheMaterial) {
    if (!TestaDireito(DireitoIA) || oc_id <= 0) return false;
    const QString modalidade =
        Bdfb->SelectUmValor(QStringLiteral("select oc_modalidade from ordcompra where oc_id=") + Id(oc_id))
            .trimmed();
    // Only fixed assets and consumption may buy what has no product registration.
    const bool cadastrado =
        modalidade.isEmpty() ||
        PerguntaSNTextos(QStringLiteral("Escolha a opção de lançamento do ítem:"),
                         QStringLiteral("Cadastrado"), QStringLiteral("Sem Cadastro"), FocoNao);
    QString mat_id, descricao;
    if (cadastrado) {
        mat_id = escolheMaterial ? escolheMaterial().trimmed() : QString();
        if (mat_id.isEmpty() || mat_id == u'0') return false;
        descricao = Bdfb->Select_Campo(QStringLiteral("mat_descricao"), QStringLiteral("materiais"),
                                       QStringLiteral("mat_id"), mat_id)
                        .trimmed();
    } else {
        if (!PedeTexto(QStringLiteral("Digite a descrição do ítem:"), descricao)) return false;
        descricao = descricao.trimmed();
    }
    // An item without registration is bought by weight too where the company sells so.
    Moeda quant;
    if (!PedeQuantidade(quant, QStringLiteral("Digite a Quantidade:"), QStringLiteral("Quantidade Inválida."),
                        mat_id.isEmpty() ? QuantFracionada == u'S' : QuantidadeFracionavel(mat_id),
                        Moeda(MaiorQuantidadeItem), Moeda(1)))
        return false;
    double preco = 0;
    if (!PedeValorDouble(preco, QStringLiteral("Digite o Valor:"), QStringLiteral("Valor Inválido."), u'F',
                         0) ||
        preco <= 0) {
        MostraMensagem(QStringLiteral("Valor Inválido."));
        return false;
    }
    // The kind decided whether a product was required: claimed with the order's state.
    return GravaItemClamando(oc_id, mat_id, descricao, quant, preco, modalidade);
}

bool RemoveItem(int oc_id, int oci_id) {
    if (!TestaDireito(DireitoIA) || oc_id <= 0 || oci_id <= 0) return false;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja remover o ítem selecionado?"), FocoNao))
        return false;
    return EmTransacao([&](TransacaoBanco& t) {
        ClamaOrdemAberta(t, oc_id);
        t.Reivindica(QStringLiteral("delete from ordcompra_item where oci_id=") + Id(oci_id) +
                         QStringLiteral(" and oc_id=") + Id(oc_id),
                     MsgRegistroApagadoOutraEstacao);
        t.Executa(SQLRecalculaValor(oc_id));
    });
}

bool Aprova(int oc_id) {
    if (!TestaDireito(DireitoAprova) || oc_id <= 0) return false;
    if (QuantidadeItens(oc_id) == 0) {
        MostraMensagem(QStringLiteral("Os ítens não foram definidos."));
        return false;
    }
    if (Situacao(oc_id) != u'0') {
        MostraMensagem(QStringLiteral("Esta Ordem de Compra não está em aberto."));
        return false;
    }
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja aprovar esta Ordem de Compra?"), FocoNao))
        return false;
    // Items, instalments and value compared with the order locked: every write of them locks it too, so
    // what is approved is what was compared.
    const bool aprovou = EmTransacao([&](TransacaoBanco& t) {
        const QChar agora = TravaOrdem(t, oc_id);
        if (agora != u'0') t.Recusa(MsgSituacaoMudou(agora));
        if (QuantidadeItens(oc_id) == 0) t.Recusa(QStringLiteral("Os ítens não foram definidos."));
        Moeda parcelas, valor;
        {
            TNQuery q(QStringLiteral("select sum(occ_valor) from ordcompra_cp where oc_id=") + Id(oc_id));
            if (!q.Eof()) parcelas = Arredonda(q.Fields(0).AsMoeda());
        }
        {
            TNQuery q(QStringLiteral("select oc_valor from ordcompra where oc_id=") + Id(oc_id));
            if (!q.Eof()) valor = Arredonda(q.Fields(0).AsMoeda());
        }
        const Moeda diferenca = parcelas > valor ? parcelas - valor : valor - parcelas;
        if (diferenca > Moeda::DeBruto(100))
            t.Recusa(QStringLiteral("Condições de pagamento não conferem com o valor total."));
        t.Reivindica(QStringLiteral("update ordcompra set oc_situacao=\"A\",usu_id_aprv=") + Id(IdUsuario) +
                         QStringLiteral(" where oc_id=") + Id(oc_id) +
                         QStringLiteral(" and oc_situacao=\"0\""),
                     MsgSituacaoMudou(agora));
    });
    if (aprovou) MostraMensagem(MensagemSituacao(u'A'));
    return aprovou;
}

bool RemoveAprovacao(int oc_id) {
    if (!TestaDireito(DireitoAprova) || oc_id <= 0) return false;
    if (Situacao(oc_id) != u'A') {
        MostraMensagem(QStringLiteral("Esta Ordem de Compra não está aprovada."));
        return false;
    }
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja remover a aprovação desta Ordem de Compra?"),
                    FocoNao))
        return false;
    return MudaSituacao(oc_id, QStringLiteral(",usu_id_aprv=null"), u'A', u'0');
}

bool Fatura(int oc_id) {
    if (!TestaDireito(DireitoIA) || oc_id <= 0 || QuantidadeItens(oc_id) == 0) return false;
    if (Situacao(oc_id) != u'A') {
        MostraMensagem(QStringLiteral("Esta Ordem de Compra não está aprovada."));
        return false;
    }
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja faturar esta Ordem de Compra?"), FocoNao))
        return false;
    QDateTime dia(DataHoraServidor.date(), QTime(0, 0));
    if (!PedeData(QStringLiteral("Defina a Data de Faturamento:"), dia)) return false;
    return MudaSituacao(oc_id,
                        QStringLiteral(",oc_data_fatur=") + DataSQL(dia.date()) +
                            QStringLiteral(",usu_id_alter=") + Id(IdUsuario),
                        u'A', u'F');
}

bool PodeDefinirTransportadora(int oc_id, QString& atual) {
    if (oc_id <= 0) return false;
    atual = Bdfb->SelectUmValor(QStringLiteral("select p_id_trans from ordcompra where oc_id=") + Id(oc_id));
    // A carrier once set is changed only by the administrator.
    return atual.isEmpty() ? TestaDireito(DireitoIA) : TestaDireito(0);
}

bool DefineTransportadora(int oc_id, int p_id_trans, const QString& atual) {
    if (p_id_trans < 0) return false;
    // Only over the carrier the right was tested on: one set on another workstation while the search was
    // open is not replaced.
    return EmTransacao([&](TransacaoBanco& t) {
        if (t.Executa(QStringLiteral("update ordcompra set p_id_trans=") + Id(p_id_trans) +
                      QStringLiteral(" where oc_id=") + Id(oc_id) +
                      QStringLiteral(" and p_id_trans is not distinct from ") +
                      (atual.isEmpty() ? QStringLiteral("null") : Id(atual.toInt()))) > 0)
            return;
        t.Recusa(
            Situacao(oc_id).isNull()
                ? MsgRegistroApagadoOutraEstacao
                : QStringLiteral("A transportadora dessa ordem de compra foi definida em outra estação."));
    });
}

} // namespace PedidosCompra
